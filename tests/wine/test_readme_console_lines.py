"""Every tallisk-check line README.txt shows (an indented line whose first
word is tallisk-check), taken from docs/release-readme.txt and run under
Wine with the 64-bit build, on the sample machine with a sound setup
record of a later release, code 390, beside it.

A line whose result README.txt states as its examples of later releases do
("checks ASPENPLUS<code> as LABEL", "usage error (status 2): ...") is held
to that statement. The lines of the options' summary describe what each
option does in prose; the table below says what each must then print. A
tallisk-check line in README.txt that this suite does not run fails it, and
so does an entry here for a line README.txt no longer shows.

Its table of the output forms is held to what each form prints: every line
end CR LF, or every one LF.

What README.txt says about finding a later release's code is followed here
too: the "unknownRecords" it quotes is what the run it gives for that prints
for the record placed here, whose code its --release examples use.
"""

import json
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / 'scripts'))
sys.path.insert(0, str(REPO / 'tests' / 'release'))
from release_version import release_version  # noqa: E402
from wine_session import BUILD, WineRun, bin64, shared_session, wine_command  # noqa: E402

sys.path.insert(0, str(REPO / 'tests' / 'wine'))
from catalogue import KEY_PATH, LABELS, VALUE_NAMES  # noqa: E402
from sample_fixture import PlacedSample, require_built  # noqa: E402
sys.path.insert(0, str(REPO / 'tests' / 'contracts'))
import contracts  # noqa: E402

README = REPO / 'docs' / 'release-readme.txt'
CHECK64 = bin64('tallisk-check.exe')
LATER_CODE = 390
LATER_RECORD = f'HKLM\\{KEY_PATH.format(LATER_CODE)}'
UNKNOWN_BLOCK = (f'Setup record ASPENPLUS{LATER_CODE} (32-bit view) is of a release this tool does not know:'
                 ' not checked\r\n\r\n').encode()
# On the sample machine (tests/wine/test_console.py says which record is
# where): the releases --installed checks.
INSTALLED = ['7.2', '7.3', '7.3.2', '8.0', '8.2', '8.4', '8.6']

LINE = re.compile(r'^ {4}(tallisk-check(?: \S+)*)(?: {2,}(.*))?$')
CHECKS = re.compile(r'checks ASPENPLUS(\d+) as (\S+)$')
USAGE_ERROR = re.compile(r'usage error \(status 2\): (.*)$')
RELEASE_NAME = re.compile(r'\b[Vv]?\d+(?:\.\d+)+\b')


def readme_lines():
    """(command, its stated result or '') for every tallisk-check line."""
    found = []
    for line in README.read_text(encoding='ascii').splitlines():
        match = LINE.match(line)
        if match:
            found.append((match.group(1), (match.group(2) or '').strip()))
    return found


def headings(stdout):
    return re.findall(r'^Checking Version (\S+)\r$', stdout.decode('utf-8'), re.MULTILINE)


class ReadmeConsoleLines(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        require_built(CHECK64)
        cls.session = shared_session()
        cls.sample = PlacedSample(cls.session, 'readme-lines')
        try:
            for name in VALUE_NAMES:
                cls.reg('add', LATER_RECORD, '/v', name.format(LATER_CODE), '/t', 'REG_SZ', '/d', 'C:\\windows',
                        '/reg:32', '/f')
        except BaseException:
            cls.tearDownClass()
            raise
        cls.scratch = Path(tempfile.mkdtemp(prefix='readme-lines-', dir=BUILD))

    @classmethod
    def tearDownClass(cls):
        try:
            cls.reg('delete', 'HKLM\\' + KEY_PATH.format(LATER_CODE).rsplit('\\', 1)[0], '/reg:32', '/f')
        finally:
            cls.sample.remove()
            shutil.rmtree(getattr(cls, 'scratch', ''), ignore_errors=True)

    @classmethod
    def reg(cls, *args):
        result = subprocess.run(wine_command('reg', *args), env=cls.session.env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=60)
        if result.returncode != 0:
            raise AssertionError(f'reg {" ".join(args)} failed:\n' + WineRun.of(result).transcript())

    def run_line(self, command, output=None):
        """The line run as typed, "[...]" left out and FILE a scratch file."""
        words = [word for word in command.split()[1:] if word != '[...]']
        return self.session.run(CHECK64, *(self.session.winpath(output) if word == 'FILE' else word
                                           for word in words))

    def one_explaining_line(self, result):
        text = result.stderr.decode('utf-8')
        self.assertTrue(text.startswith('tallisk-check: ') and text.count('\n') == 1, result.transcript())
        return text

    # -- the summary of options: what each line must print ---------------------

    def plain(self):
        return self.sample.expected_all + UNKNOWN_BLOCK

    def summary_every_release(self, result):
        self.assertEqual((result.returncode, result.stdout), (1, self.plain()))

    def summary_these_releases(self, result):
        self.assertEqual(result.stdout, self.sample.expected['7.2'] + b'\r\n' + self.sample.expected['8.6'] + b'\r\n')

    def summary_installed(self, result):
        self.assertEqual(headings(result.stdout), INSTALLED)
        self.assertTrue(result.stdout.endswith(UNKNOWN_BLOCK), result.stdout)

    def summary_later_release(self, result):
        self.assertEqual(headings(result.stdout), LABELS + ['12.1'])
        self.assertTrue(result.stdout.endswith(b'Checking Version 12.1\r\nNo problems found.\r\n\r\n'), result.stdout)

    def summary_json(self, result):
        document = contracts.json_document(result.stdout)
        self.assertEqual([release['label'] for release in document['releases']], LABELS)

    def summary_nagios(self, result):
        self.assertRegex(result.stdout.decode('ascii'), r'\ATALLISK CRITICAL - [^\n]* \| problems=6;;0;0 [^\n]*\n\Z')

    def summary_prometheus(self, result):
        self.assertIn(b'\ntallisk_verdict 2\n', result.stdout)

    def summary_junit(self, result):
        contracts.check_junit(result.stdout)

    def summary_timeout(self, result):
        self.assertEqual((result.returncode, result.stdout), (1, self.plain()))

    def summary_event_log(self, result):
        # The event itself is test_console_event_log's: the run is the same.
        self.assertEqual((result.returncode, result.stdout), (1, self.plain()))
        self.one_explaining_line(result)

    def summary_help(self, result):
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b'Usage: tallisk-check '), result.stdout)

    def summary_version(self, result):
        self.assertEqual((result.returncode, result.stdout), (0, f'tallisk-check {release_version()}\r\n'.encode()))

    def summary_finding_the_code(self, result):
        document = contracts.json_document(result.stdout)
        self.assertEqual(document['unknownRecords'], self.quoted_unknown_records())

    SUMMARY = {
        'tallisk-check': summary_every_release,
        'tallisk-check 7.2 V8.6': summary_these_releases,
        'tallisk-check --installed [...]': summary_installed,
        'tallisk-check --release 12.1=390': summary_later_release,
        'tallisk-check --json [...]': summary_json,
        'tallisk-check --format nagios [...]': summary_nagios,
        'tallisk-check --format prometheus': summary_prometheus,
        'tallisk-check --format junit': summary_junit,
        'tallisk-check --output FILE [...]': None,  # below: what it writes is in FILE
        'tallisk-check --timeout 20 [...]': summary_timeout,
        'tallisk-check --event-log [...]': summary_event_log,
        'tallisk-check --help': summary_help,
        'tallisk-check --version': summary_version,
        'tallisk-check --installed --json': summary_finding_the_code,
    }

    def quoted_unknown_records(self):
        """The "unknownRecords" README.txt quotes where it says how to find a
        later release's code, as JSON."""
        text = README.read_text(encoding='ascii').split('\nReleases and their codes\n', 1)[-1]
        match = re.search(r'^ +"unknownRecords": (\[\n(?: .*\n)*? +\])\n', text, re.MULTILINE)
        self.assertIsNotNone(match, 'README.txt quotes no "unknownRecords"')
        return json.loads(match.group(1))

    def test_each_form_ends_its_lines_as_the_table_of_forms_says(self):
        rows = re.findall(r'^ {4}(text \(the default\)|--json|--format \w+) +(CR LF|LF) ',
                          README.read_text(encoding='ascii'), re.MULTILINE)
        self.assertEqual(sorted(form for form, _ in rows),
                         sorted(['text (the default)', '--json', '--format nagios', '--format prometheus',
                                 '--format junit']))
        for form, ends in rows:
            with self.subTest(form=form):
                stdout = self.session.run(CHECK64, *([] if form.startswith('text') else form.split())).stdout
                line_ends = re.findall(rb'\r?\n', stdout)
                self.assertTrue(stdout.endswith(b'\n') and line_ends, stdout)
                self.assertEqual(set(line_ends), {b'\r\n' if ends == 'CR LF' else b'\n'}, stdout)
                self.assertNotIn(b'\r', stdout.replace(b'\r\n', b''))

    def test_every_line_is_run(self):
        stated = [command for command, result in readme_lines() if CHECKS.match(result) or USAGE_ERROR.match(result)]
        self.assertEqual(sorted({command for command, _ in readme_lines()} - set(stated)), sorted(self.SUMMARY))

    def test_the_summary_lines_do_what_they_say(self):
        for command, _ in readme_lines():
            if command not in self.SUMMARY:
                continue
            with self.subTest(line=command):
                if self.SUMMARY[command] is None:
                    written = self.scratch / 'report.txt'
                    result = self.run_line(command, output=written)
                    self.assertEqual((result.returncode, result.stdout), (1, b''), result.transcript())
                    self.assertEqual(written.read_bytes(), self.plain())
                    continue
                self.SUMMARY[command](self, self.run_line(command))

    def test_the_stated_results_hold(self):
        examples = [(command, result) for command, result in readme_lines()
                    if CHECKS.match(result) or USAGE_ERROR.match(result)]
        self.assertTrue(examples, 'README.txt shows no example with a stated result')
        for command, stated in examples:
            with self.subTest(line=command):
                result = self.run_line(command)
                checks = CHECKS.match(stated)
                if checks:
                    code, label = int(checks.group(1)), checks.group(2)
                    self.assertEqual(code, LATER_CODE)
                    self.assertEqual((result.returncode, result.stdout.decode('utf-8')),
                                     (0, f'Checking Version {label}\r\nNo problems found.\r\n'), result.transcript())
                    document = contracts.json_document(self.run_line(command + ' --json').stdout)
                    self.assertEqual([(r['label'], r['code']) for r in document['releases']], [(label, code)])
                else:
                    self.assertEqual((result.returncode, result.stdout), (2, b''), result.transcript())
                    line = self.one_explaining_line(result)
                    for name in RELEASE_NAME.findall(USAGE_ERROR.match(stated).group(1)):
                        self.assertIn(name, line)



if __name__ == '__main__':
    unittest.main()
