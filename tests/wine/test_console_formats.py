"""tallisk-check's Prometheus and JUnit forms and --output, end to end under
Wine on the sample machine.

The metrics must pass `promtool check metrics` and be read back by
python3-prometheus-client; the JUnit XML by python3-junitparser (both run by
Debian's own Python through format_readers.py). What they read is checked
against the report blocks tallisk-fixture.exe says each release must give.
--output must replace a file whole, leave it untouched on a usage error,
fail with the system's reason when its folder is missing, and leave no
temporary file behind; a temporary a killed run left is removed.
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / 'scripts'))
from wine_session import BUILD, bin32, bin64, shared_session, wine_command  # noqa: E402

sys.path.insert(0, str(REPO / 'tests' / 'wine'))
from catalogue import LABELS, RELEASES, VALUE_NAMES  # noqa: E402
from sample_fixture import PlacedSample, require_built  # noqa: E402
sys.path.insert(0, str(REPO / 'tests' / 'contracts'))
import contracts  # noqa: E402
from test_console import INSTALLED, SAMPLE_DETAILS  # noqa: E402

CHECK64 = bin64('tallisk-check.exe')
CHECK32 = bin32('tallisk-check.exe')
READERS = REPO / 'tests' / 'wine' / 'format_readers.py'
DEBIAN_PYTHON = '/usr/bin/python3'

SOUND = [label for label, details in SAMPLE_DETAILS.items() if not details]
# Installed in the metric's sense: the record's key opens in the 32-bit view.
# 8.2's record is in the 64-bit view only, so --installed checks it (and finds
# its problem) while its key does not open.
KEY_OPENS = [label for label in INSTALLED if label != '8.2']
BROKEN_VALUES = {name for details in SAMPLE_DETAILS.values() for name in details}


def read_with(kind, *args, stdin=None):
    result = subprocess.run([DEBIAN_PYTHON, str(READERS), kind, *args], input=stdin, capture_output=True,
                            timeout=120)
    if result.returncode != 0:
        raise AssertionError(f'{kind} reader failed:\n{result.stderr.decode(errors="replace")}')
    return json.loads(result.stdout)


def explanation(stderr):
    text = stderr.decode('utf-8')
    if not (text.startswith('tallisk-check: ') and text.endswith('\r\n') and text.count('\n') == 1):
        raise AssertionError(f'not one explaining line on standard error: {text!r}')
    return text[len('tallisk-check: '):-2]


def without_time(output):
    """Prometheus or JUnit output without the time of the check and its
    duration, which differ run to run."""
    output = re.sub(rb'\ntallisk_last_check_timestamp_seconds \d+\n', b'\n', output)
    return re.sub(rb' (timestamp|time)="[^"]*"', b'', output)


class FormatsOnTheSampleMachine(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        require_built(CHECK64, CHECK32)
        cls.session = shared_session()
        cls.sample = PlacedSample(cls.session, 'formats')
        cls.expected = cls.sample.expected
        cls.computer = subprocess.run(wine_command('cmd', '/c', 'echo %COMPUTERNAME%'), env=cls.session.env,
                                      stdin=subprocess.DEVNULL, capture_output=True, check=True,
                                      timeout=60).stdout.decode().strip()

    @classmethod
    def tearDownClass(cls):
        cls.sample.remove()

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix='formats-out-', dir=BUILD))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def check(self, *args, exe=CHECK64):
        return self.session.run(exe, *args, timeout=120)

    # -- prometheus -----------------------------------------------------------

    def test_prometheus_passes_promtool_and_reads_back_as_the_sample_machine(self):
        before = time.time()
        result = self.check('--format', 'prometheus')
        after = time.time()
        self.assertEqual(result.returncode, 1, result.stderr)
        text = result.stdout
        self.assertNotIn(b'\r', text)
        self.assertFalse(text.startswith(b'\xef\xbb\xbf'))
        self.assertTrue(text.endswith(b'\n'))
        lint = subprocess.run(['promtool', 'check', 'metrics'], input=text, capture_output=True, timeout=120)
        self.assertEqual(lint.returncode, 0, lint.stdout + lint.stderr)

        families = read_with('prometheus', stdin=text)
        self.assertEqual(set(families), {
            'tallisk_verdict', 'tallisk_release_problem', 'tallisk_release_installed', 'tallisk_value_ok',
            'tallisk_unknown_records', 'tallisk_values_not_checked', 'tallisk_record_list_error',
            'tallisk_last_check_timestamp_seconds'})
        self.assertTrue(all(family['type'] == 'gauge' and family['help'] for family in families.values()))

        def single(name):
            [[_, labels, value]] = families[name]['samples']
            self.assertEqual(labels, {})
            return value

        self.assertEqual(single('tallisk_verdict'), 2)
        self.assertEqual(single('tallisk_unknown_records'), 0)
        self.assertEqual(single('tallisk_values_not_checked'), 0)
        self.assertEqual(single('tallisk_record_list_error'), 0)
        self.assertLessEqual(int(before) - 1, single('tallisk_last_check_timestamp_seconds'))
        self.assertLessEqual(single('tallisk_last_check_timestamp_seconds'), after + 1)

        def by_release(name):
            return {labels['release']: (labels['code'], value) for _, labels, value in families[name]['samples']}

        self.assertEqual(by_release('tallisk_release_problem'),
                         {label: (str(code), 0 if label in SOUND else 1) for label, code in RELEASES})
        self.assertEqual(by_release('tallisk_release_installed'),
                         {label: (str(code), 1 if label in KEY_OPENS else 0) for label, code in RELEASES})
        values = {(labels['release'], labels['value']): value for _, labels, value in families['tallisk_value_ok']['samples']}
        self.assertEqual(values, {(label, template.format(code)): 0 if template.format(code) in BROKEN_VALUES else 1
                                  for label, code in RELEASES for template in VALUE_NAMES})

    def test_prometheus_with_installed_and_with_nothing_checked(self):
        installed = self.check('--installed', '--format=prometheus')
        self.assertEqual(installed.returncode, 1)
        families = read_with('prometheus', stdin=installed.stdout)
        self.assertEqual([labels['release'] for _, labels, _ in families['tallisk_release_installed']['samples']],
                         INSTALLED)
        # 2006.5 has no record: nothing is checked, and that is sound.
        none = self.check('--installed', '--format', 'prometheus', '2006.5')
        self.assertEqual((none.returncode, none.stderr), (0, b''))
        lint = subprocess.run(['promtool', 'check', 'metrics'], input=none.stdout, capture_output=True, timeout=120)
        self.assertEqual(lint.returncode, 0, lint.stdout + lint.stderr)
        families = read_with('prometheus', stdin=none.stdout)
        self.assertNotIn('tallisk_release_problem', families)
        self.assertEqual(families['tallisk_verdict']['samples'][0][2], 0)

    # -- junit ----------------------------------------------------------------

    def read_junit(self, xml):
        contracts.check_junit(xml)
        path = self.folder / 'report.xml'
        path.write_bytes(xml)
        [suite] = read_with('junit', str(path))
        return suite

    def test_junit_has_a_case_per_release_failed_with_its_report_block(self):
        result = self.check('--format', 'junit')
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertTrue(result.stdout.startswith(b'<?xml version="1.0" encoding="UTF-8"?>\n'))
        suite = self.read_junit(result.stdout)
        self.assertEqual((suite['name'], suite['hostname']), ('tallisk', self.computer))
        # UTC, in the form without a zone designator.
        self.assertRegex(suite['timestamp'], r'^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$')
        self.assertEqual((suite['tests'], suite['failures'], suite['errors']), (8, 6, 0))
        self.assertEqual([case['name'] for case in suite['cases']], LABELS)
        for case in suite['cases']:
            with self.subTest(release=case['name']):
                self.assertEqual(case['classname'], 'tallisk.' + self.computer)
                if case['name'] in SOUND:
                    self.assertEqual(case['results'], [])
                    continue
                [failure] = case['results']
                self.assertEqual((failure['tag'], failure['type']), ('failure', 'problem'))
                self.assertRegex(failure['message'], r'^\d+ problems?$')
                # CR LF line ends survive the parser's line-end rule.
                self.assertEqual(failure['text'], self.expected[case['name']].decode('utf-8'))

    def test_junit_that_checked_nothing_passes_one_case_saying_so(self):
        result = self.check('--installed', '--format', 'junit', '2006.5')
        self.assertEqual(result.returncode, 0, result.stderr)
        suite = self.read_junit(result.stdout)
        self.assertEqual((suite['tests'], suite['failures'], suite['errors']), (1, 0, 0))
        self.assertEqual([(case['name'], case['results']) for case in suite['cases']],
                         [('none of the named releases is installed', [])])

    def test_the_32_bit_release_exe_writes_the_same_forms(self):
        for form in ['prometheus', 'junit']:
            with self.subTest(form=form):
                ours = self.check('--format', form, '7.3', '8.6', exe=CHECK32)
                theirs = self.check('--format', form, '7.3', '8.6')
                self.assertEqual(ours.returncode, 1, ours.stderr)
                self.assertEqual(without_time(ours.stdout), without_time(theirs.stdout))
                if form == 'junit':
                    contracts.check_junit(ours.stdout)

    # -- --output -------------------------------------------------------------

    def test_output_replaces_the_file_with_what_standard_output_would_hold(self):
        target = self.folder / 'tallisk.prom'
        target.write_bytes(b'last good result\n')
        for args, status in [(['--format', 'prometheus'], 1), (['--json', '7.2'], 0), (['8.6', '7.3'], 1),
                             (['--format', 'nagios', '--installed'], 2), (['--format', 'junit'], 1)]:
            with self.subTest(args=args):
                result = self.check(*args, '--output', self.session.winpath(target))
                plain = self.check(*args)
                self.assertEqual((result.returncode, result.stdout), (status, b''), result.stderr)
                self.assertEqual(result.stderr, plain.stderr)
                written = target.read_bytes()
                if '--json' in args:
                    self.assertEqual(contracts.json_document(written)['releases'],
                                     contracts.json_document(plain.stdout)['releases'])
                else:
                    if '--format' in args and args[args.index('--format') + 1] == 'junit':
                        contracts.check_junit(written)
                    self.assertEqual(without_time(written), without_time(plain.stdout))
                self.assertEqual(os.listdir(self.folder), ['tallisk.prom'])

    def test_output_is_untouched_by_a_usage_error(self):
        target = self.folder / 'last.json'
        target.write_bytes(b'{"last": "good"}')
        for args in [['--output', self.session.winpath(target), '9.9'],
                     ['--format', 'nagios', '--output', self.session.winpath(target), '--bogus'],
                     ['--output', self.session.winpath(target), '--output', 'x.json']]:
            with self.subTest(args=args):
                result = self.check(*args)
                self.assertIn(result.returncode, (2, 3))
                explanation(result.stderr)
                self.assertEqual(target.read_bytes(), b'{"last": "good"}')
                self.assertEqual(os.listdir(self.folder), ['last.json'])

    def test_output_in_a_missing_folder_fails_with_the_reason_and_leaves_nothing(self):
        target = self.folder / 'missing' / 'tallisk.prom'
        for args, status, first in [(['--format', 'prometheus'], 3, b''),
                                    (['--format', 'nagios'], 3, b'TALLISK UNKNOWN - could not write "')]:
            with self.subTest(args=args):
                result = self.check(*args, '--output', self.session.winpath(target))
                self.assertEqual(result.returncode, status)
                self.assertTrue(result.stdout.startswith(first), result.stdout)
                line = explanation(result.stderr)
                self.assertTrue(line.startswith(f'could not write "{self.session.winpath(target)}": '), line)
                self.assertTrue(line.endswith(' (error 3); the file is unchanged'), line)
                self.assertEqual(os.listdir(self.folder), [])

    def test_output_names_a_folder_in_the_way_and_leaves_it(self):
        target = self.folder / 'b.json'
        shown = self.session.winpath(target)
        for folder, said in [(target, f'could not write "{shown}": it is a folder; the file is unchanged'),
                             (self.folder / 'b.json.tallisk-tmp',
                              f'could not write "{shown}": the folder "{shown}.tallisk-tmp" stands where its '
                              'temporary file goes; the file is unchanged')]:
            with self.subTest(folder=folder.name):
                folder.mkdir()
                try:
                    for args, status in [(['--json'], 3), (['--format', 'nagios'], 3)]:
                        result = self.check(*args, '--output', shown)
                        self.assertEqual((result.returncode, explanation(result.stderr)), (status, said))
                        self.assertEqual(os.listdir(self.folder), [folder.name])
                        self.assertTrue(folder.is_dir())
                finally:
                    folder.rmdir()

    def test_output_removes_the_temporary_file_a_killed_run_left(self):
        target = self.folder / 'tallisk.json'
        left = self.folder / 'tallisk.json.tallisk-tmp'
        left.write_bytes(b'{"half": ')
        result = self.check('--json', '8.6', '--output', self.session.winpath(target))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(contracts.json_document(target.read_bytes())['verdict'], 'ok')
        self.assertEqual(os.listdir(self.folder), ['tallisk.json'])


if __name__ == '__main__':
    unittest.main()
