"""tallisk-check.exe end to end under Wine, and both builds as files.

The sample machine's records (sound and broken ones) are written by
tallisk-fixture.exe, which also prints the report text each selection must
give. What the console prints is compared with that byte for byte; its JSON
is read with Python's json module and checked against the same expectations,
against the folders on disk, and for the computer name and the time against
what Wine itself says. --installed runs on the sample machine (six of eight
releases installed) and on one with no record at all; the monitoring line
and its exit status are checked on both. Cases of the shared case table are
placed one at a time to see the JSON detail of each kind of value, and a
report written to a full device, a closed handle or a pipe nobody reads
must exit 3 with the system's reason on standard error. A record with
non-ASCII folder names shows that redirected output is UTF-8 and console
output wide text; the release artifacts are read for their subsystem,
imports and resources.
"""

import datetime
import fnmatch
import json
import os
import pty
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / 'scripts'))
sys.path.insert(0, str(REPO / 'tests' / 'release'))
from check_pe import SYSTEM_DLLS  # noqa: E402
from pe_image import RT_MANIFEST, RT_VERSION, imported_dlls, load, local_name, resources, version_info  # noqa: E402
from release_version import release_numbers, release_version  # noqa: E402
import waits  # noqa: E402
from wine_session import BUILD, WineRun, bin32, bin64, shared_session, wine_command  # noqa: E402

sys.path.insert(0, str(REPO / 'tests' / 'wine'))
from catalogue import KEY_PATH, LABEL_LIST, RELEASES, VALUE_NAMES  # noqa: E402
from sample_fixture import PlacedSample, require_built, run_fixture  # noqa: E402

CHECK64 = bin64('tallisk-check.exe')
CHECK32 = bin32('tallisk-check.exe')

# The kinds of detail, by the state they explain.
REGISTRY_DETAILS = {'key missing', 'value missing', 'wrong type', 'too long', 'odd byte count', 'no terminator',
                    'unreadable'}
FOLDER_DETAILS = {'missing', 'is a file', 'not absolute', 'access denied', 'not ready', 'unreachable', 'error'}
# The sample machine's records as tallisk-check explains them: release ->
# {value name: detail}; values not named are ok.
SAMPLE_DETAILS = {
    '2006.5': {name.format(210): 'key missing' for name in VALUE_NAMES},
    '7.2': {},
    '7.3': {'ASPENPLUS250_GUIFORMS': 'missing'},
    '7.3.2': {'APRSYS260_ENG': 'wrong type'},
    # A line break in a path: no such name can be there.
    '8.0': {'APRSYS270_ENGXEQ': 'missing', 'APRSYS270_GUI': 'not absolute'},
    '8.2': {name.format(280): 'key missing' for name in VALUE_NAMES},
    '8.4': {'APRSYS300_ENGXEQ': 'not absolute'},
    '8.6': {},
}
# On the sample machine: every release with a record, 8.2's in the 64-bit
# view only.
INSTALLED = ['7.2', '7.3', '7.3.2', '8.0', '8.2', '8.4', '8.6']
NAGIOS_INSTALLED = ('TALLISK CRITICAL - 7.3: 1 problem, 7.3.2: 1 problem, 8.0: 2 problems, 8.2: 5 problems,'
                    ' 8.4: 1 problem | problems=5;;0;0 checked=7;;;0 unchecked=0;0;;0\n')


def explanation(stderr):
    """The one line a non-zero exit writes to standard error, without its CR LF."""
    text = stderr.decode('utf-8')
    if not (text.startswith('tallisk-check: ') and text.endswith('\r\n') and text.count('\n') == 1
            and text.count('\r') == 1):
        raise AssertionError(f'not one explaining line on standard error: {text!r}')
    return text[len('tallisk-check: '):-2]


def wine_says(session, *command):
    """What a Wine built-in program prints, as text."""
    result = subprocess.run(wine_command(*command), env=session.env, stdin=subprocess.DEVNULL,
                            capture_output=True, check=True, timeout=60)
    return result.stdout.decode('utf-8', 'replace').strip()


SEM_FAILCRITICALERRORS, SEM_NOOPENFILEERRORBOX = 0x0001, 0x8000


def utc_now():
    return datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)


def sound_block(label):
    return f'Checking Version {label}\r\nNo problems found.\r\n'.encode()


def states_from_block(block, code):
    """(key opened, {value name: (state, path or None)}) read back from a report block."""
    lines = block.decode('utf-8').split('\r\n')
    key_opened = not any(line.startswith('Unable to open registry key ') for line in lines)
    states = {}
    for template in VALUE_NAMES:
        name = template.format(code)
        states[name] = ('ok', None)
        for line in lines:
            if line == name + ' not found in registry':
                states[name] = ('not found', None)
            elif line.startswith(name + ' = ') and line.endswith(' Not a directory'):
                states[name] = ('not a directory', line[len(name) + 3:-len(' Not a directory')])
    return key_opened, states



def shown_hour(time_text):
    """The hour of a time as cmd's %TIME% shows it: "13:02:05.12" or, in
    some locales, "1:02 PM"."""
    match = re.match(r'\s*(\d{1,2}):\d{2}\S*\s*([AaPp][Mm])?', time_text)
    if not match:
        raise AssertionError('not a time: %r' % time_text)
    hour = int(match.group(1))
    if match.group(2):
        hour = hour % 12 + (12 if match.group(2).upper() == 'PM' else 0)
    return hour

class ConsoleOnTheSampleMachine(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        require_built(CHECK64, CHECK32)
        cls.session = shared_session()
        cls.sample = PlacedSample(cls.session, 'console')
        cls.root = cls.sample.root
        cls.expected_all = cls.sample.expected_all
        cls.expected = cls.sample.expected

    @classmethod
    def tearDownClass(cls):
        cls.sample.remove()

    def check(self, *args, exe=CHECK64, timeout=60):
        return self.session.run(exe, *args, timeout=timeout)

    def sound_labels(self):
        labels = [label for label, _ in RELEASES if self.expected[label] == sound_block(label)]
        self.assertTrue(labels, 'the sample machine has no sound release')
        return labels

    def broken_labels(self):
        labels = [label for label, _ in RELEASES if self.expected[label] != sound_block(label)]
        self.assertTrue(labels, 'the sample machine has no broken release')
        return labels

    # -- report text ----------------------------------------------------------

    def test_no_arguments_prints_the_check_all_text(self):
        result = self.check()
        self.assertEqual(result.stdout, self.expected_all)
        self.assertEqual(explanation(result.stderr),
                         'problems found in 6 of 8 releases checked: 2006.5, 7.3, 7.3.2, 8.0, 8.2, 8.4')
        self.assertEqual(result.returncode, 1)

    def test_check_all_text_is_every_block_followed_by_an_empty_line(self):
        # Ties the fixture's Check All text to its single blocks, so that the
        # comparison above does not rest on one expectation alone.
        self.assertEqual(self.expected_all, b''.join(self.expected[label] + b'\r\n' for label, _ in RELEASES))

    def test_a_single_label_prints_exactly_its_block(self):
        for label, _ in RELEASES:
            with self.subTest(label=label):
                result = self.check(label)
                # The status and standard error tell a run that wrote nothing
                # from one that wrote something else.
                self.assertEqual(result.stdout, self.expected[label], (result.returncode, result.stderr))
                self.assertEqual(result.returncode, 0 if label in self.sound_labels() else 1)

    def test_several_labels_print_in_catalogue_order_once_each_with_spacing(self):
        broken = self.broken_labels()[0]
        sound = self.sound_labels()[-1]
        result = self.check(sound, broken, sound, '2006.5')
        chosen = {sound, broken, '2006.5'}
        self.assertEqual(result.stdout,
                         b''.join(self.expected[label] + b'\r\n' for label, _ in RELEASES if label in chosen))
        self.assertEqual(result.returncode, 1)

    # -- exit status ----------------------------------------------------------

    def test_exit_status_tells_whether_a_problem_was_found(self):
        sound = self.sound_labels()
        broken = self.broken_labels()
        for args, status in [(sound, 0), (sound + ['--json'], 0), (sound[:1], 0),
                             (broken[:1], 1), (sound + broken[-1:], 1), (['--json'], 1),
                             (['--installed'], 1), (['--installed', '--json'] + sound, 0),
                             (['--format', 'nagios'] + sound, 0), (['--format=nagios'], 2),
                             (['--format', 'nagios', '9.9'], 3)]:
            with self.subTest(args=args):
                result = self.check(*args)
                self.assertEqual(result.returncode, status)
                if status == 0:
                    self.assertEqual(result.stderr, b'')
                else:
                    explanation(result.stderr)

    def test_release_names_as_people_type_them(self):
        for name in ['V8.6', 'v8.6', ' 8.6 ', ' V8.6']:
            with self.subTest(name=name):
                result = self.check(name)
                self.assertEqual((result.returncode, result.stdout), (0, self.expected['8.6']))
        result = self.check('v7.3', 'V7.2')
        self.assertEqual(result.stdout, self.expected['7.2'] + b'\r\n' + self.expected['7.3'] + b'\r\n')

    def test_usage_errors_exit_2_with_one_line_and_no_report(self):
        # Only a name that is no release is answered with the releases there are.
        listed = f'; releases are {LABEL_LIST}'
        cases = [
            (['9.9'], 'unknown release "9.9"' + listed),
            (['7.2', '8'], 'unknown release "8"' + listed),
            (['--bogus'], 'unknown option "--bogus"'),
            (['--json', '/x'], 'unknown option "/x"'),
            (['7.2', '--help'], 'stray argument "7.2" beside --help'),
            (['--version', '8.6'], 'stray argument "8.6" beside --version'),
            ([''], 'stray argument ""'),
            (['V 8.6'], 'unknown release "V 8.6"' + listed),
            (['--format', 'xml'], 'unknown format "xml" (text, json, nagios, prometheus or junit)'),
            (['x' * 5000], 'unknown release "' + 'x' * 48 + '..."' + listed),
        ]
        for args, error in cases:
            with self.subTest(args=args):
                result = self.check(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b'')
                self.assertEqual(result.stderr.decode('utf-8'), f'tallisk-check: {error}; see --help\r\n')

    def test_help_and_version_exit_0(self):
        help_text = self.check('--help')
        self.assertEqual(help_text.returncode, 0)
        self.assertIn(b'Usage: tallisk-check [--installed] [--json | --format FORMAT] [--output FILE]\r\n'
                      b'         [--timeout SECONDS] [--release LABEL=CODE]... [RELEASE...]\r\n',
                      help_text.stdout)
        self.assertIn(LABEL_LIST.encode(), help_text.stdout)
        version = self.check('--version')
        self.assertEqual((version.returncode, version.stdout), (0, f'tallisk-check {release_version()}\r\n'.encode()))

    # -- JSON -----------------------------------------------------------------

    def test_json_agrees_with_the_expected_reports_and_the_disk(self):
        result = self.check('--json')
        self.assertEqual(result.returncode, 1)
        self.assertTrue(all(b < 0x80 for b in result.stdout), 'the JSON document is not plain ASCII')
        document = json.loads(result.stdout.decode('ascii'))

        self.assertEqual(list(document), ['schema', 'tool', 'computer', 'checkedAt', 'timeoutSeconds', 'verdict',
                                          'problems', 'releases', 'recordList', 'unknownRecords'])
        self.assertEqual(document['unknownRecords'], [])
        self.assertEqual(document['recordList'], {'state': 'listed'})
        self.assertEqual(document['schema'], 5)
        self.assertEqual(document['verdict'], 'problem')
        self.assertEqual(document['tool'], {'name': 'tallisk-check', 'version': release_version()})
        self.assertIs(document['problems'], True)
        self.assertEqual([(r['label'], r['code']) for r in document['releases']], RELEASES)
        for release, (label, code) in zip(document['releases'], RELEASES):
            with self.subTest(label=label):
                key_opened, states = states_from_block(self.expected[label], code)
                self.assertEqual(release['keyPath'], KEY_PATH.format(code))
                self.assertIs(release['keyOpened'], key_opened)
                self.assertIs(release['installed'], key_opened)
                self.assertIs(release['problems'], self.expected[label] != sound_block(label))
                self.assertEqual([v['name'] for v in release['values']],
                                 [template.format(code) for template in VALUE_NAMES])
                for value in release['values']:
                    state, shown_path = states[value['name']]
                    self.assertEqual(value['state'], state, value['name'])
                    self.assertEqual(value['detail'], SAMPLE_DETAILS[label].get(value['name']), value)
                    if state == 'not found':
                        self.assertIn(value['detail'], REGISTRY_DETAILS, value)
                    elif state == 'not a directory':
                        self.assertIn(value['detail'], FOLDER_DETAILS, value)
                    if state == 'not found':
                        self.assertIsNone(value['path'], value['name'])
                    elif state == 'not a directory':
                        # The report shows control characters and Unicode line
                        # ends as U+FFFD; the JSON keeps the stored text.
                        self.assertEqual(re.sub('[\x00-\x1f\x7f\x85\u2028\u2029]', '\ufffd', value['path']),
                                         shown_path, value['name'])
                    else:
                        self.assertTrue(self.names_folder(value['path']), value)

    def test_json_keeps_a_line_break_the_report_shows_as_u_fffd(self):
        engine = json.loads(self.check('--json', '8.0').stdout)['releases'][0]['values'][0]
        self.assertEqual(engine['name'], 'APRSYS270_ENGXEQ')
        self.assertTrue(engine['path'].endswith('\\Xeq\r\nNo problems found.'), engine)
        self.assertIn('Xeq\ufffd\ufffdNo problems found. Not a directory\r\n'.encode(), self.check('8.0').stdout)

    def test_json_for_a_selection_holds_only_those_releases(self):
        sound = self.sound_labels()
        document = json.loads(self.check('--json', *reversed(sound)).stdout)
        self.assertIs(document['problems'], False)
        self.assertEqual([r['label'] for r in document['releases']], sound)
        self.assertTrue(all(v['state'] == 'ok' for r in document['releases'] for v in r['values']))

    def test_json_names_the_computer_and_the_time_of_the_check(self):
        before = utc_now()
        document = json.loads(self.check('--json', '7.2').stdout)
        after = utc_now()
        self.assertEqual(document['computer'], wine_says(self.session, 'cmd', '/c', 'echo %COMPUTERNAME%'))
        self.assertRegex(document['checkedAt'], r'^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$')
        checked = datetime.datetime.strptime(document['checkedAt'], '%Y-%m-%dT%H:%M:%S%z')
        self.assertTrue(before <= checked <= after, (before, checked, after))

    def test_checked_at_is_utc_in_a_time_zone_far_from_it(self):
        # Fourteen hours east of UTC, so a local time would fall far outside
        # the window the check ran in. Wine takes its zone from TZ; cmd's
        # %TIME% shows that it did.
        zone = {'TZ': 'Pacific/Kiritimati'}
        cmd = self.session.prefix / 'drive_c' / 'windows' / 'system32' / 'cmd.exe'
        hours = {(utc_now().hour + 14) % 24}
        local = self.session.run(cmd, '/c', 'echo %TIME%', env=zone)
        hours.add((utc_now().hour + 14) % 24)
        self.assertIn(shown_hour(local.stdout.decode()), hours, 'Wine did not take the time zone:\n' + local.transcript())

        before = utc_now()
        result = self.session.run(CHECK64, '--json', '7.2', env=zone)
        after = utc_now()
        checked_at = json.loads(result.stdout)['checkedAt']
        checked = datetime.datetime.strptime(checked_at, '%Y-%m-%dT%H:%M:%SZ').replace(tzinfo=datetime.timezone.utc)
        self.assertTrue(before <= checked <= after, (before, checked_at, after))

    def test_start_up_makes_drive_errors_quiet(self):
        # Wine shows no drive error boxes, and tells no other process's
        # error mode; its relay log shows what the program asks for.
        result = self.session.run(CHECK64, '7.2', env={'WINEDEBUG': '+relay'}, timeout=180)
        log = (result.stderr + result.wine_log).decode('utf-8', 'replace')
        modes = [int(mode, 16) for mode in re.findall(r'Call KERNEL32\.SetErrorMode\(([0-9a-f]+)\)', log)]
        quiet = SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX
        self.assertTrue(modes, 'SetErrorMode was never called')
        self.assertEqual(modes[-1] & quiet, quiet, [hex(mode) for mode in modes])

    def test_json_details_give_the_type_and_the_windows_error(self):
        releases = {r['label']: r for r in json.loads(self.check('--json').stdout)['releases']}
        values = {v['name']: v for r in releases.values() for v in r['values']}
        self.assertEqual(values['APRSYS260_ENG']['type'], 'REG_DWORD')
        self.assertNotIn('error', values['APRSYS260_ENG'])
        # The forms folder's parent is there: the folder itself is not.
        self.assertEqual(values['ASPENPLUS250_GUIFORMS']['error'], 2)
        self.assertIn(values['APRSYS270_ENGXEQ']['error'], (2, 3, 123))
        for name in ['APRSYS270_GUI', 'APRSYS300_ENGXEQ', 'APRSYS210_ENG', 'APRSYS240_ENG']:
            self.assertEqual(set(values[name]) - {'name', 'state', 'path', 'detail'}, set(), values[name])

    # -- --installed and the monitoring line ----------------------------------

    def test_installed_checks_the_releases_with_a_record(self):
        result = self.check('--installed')
        self.assertEqual(result.stdout, b''.join(self.expected[label] + b'\r\n' for label in INSTALLED))
        self.assertEqual(result.returncode, 1)
        self.assertEqual(explanation(result.stderr),
                         'problems found in 5 of 7 releases checked: 7.3, 7.3.2, 8.0, 8.2, 8.4')

        sound = self.check('--installed', '2006.5', '7.2', '8.6')
        self.assertEqual((sound.returncode, sound.stderr), (0, b''))
        self.assertEqual(sound.stdout, self.expected['7.2'] + b'\r\n' + self.expected['8.6'] + b'\r\n')

    def test_installed_json_holds_only_the_installed_releases(self):
        result = self.check('--installed', '--json')
        document = json.loads(result.stdout)
        self.assertEqual([r['label'] for r in document['releases']], INSTALLED)
        self.assertEqual({r['label']: r['record'] for r in document['releases'] if r['record'] != 'present'},
                         {'8.2': '64-bit view only'})
        self.assertEqual([r['label'] for r in document['releases'] if not r['installed']], ['8.2'])
        self.assertIs(document['problems'], True)
        self.assertEqual(result.returncode, 1)

    def test_nagios_line_and_status(self):
        result = self.check('--installed', '--format', 'nagios')
        self.assertEqual(result.stdout.decode('ascii'), NAGIOS_INSTALLED)
        self.assertEqual(result.returncode, 2)
        explanation(result.stderr)

        sound = self.check('--format=nagios', '7.2', 'V8.6')
        self.assertEqual(sound.stdout, b'TALLISK OK - 2 releases checked, no problem found'
                                       b' | problems=0;;0;0 checked=2;;;0 unchecked=0;0;;0\n')
        self.assertEqual((sound.returncode, sound.stderr), (0, b''))

        unknown = self.check('--format', 'nagios', '--installed', '9.9')
        self.assertEqual(unknown.stdout, b'TALLISK UNKNOWN - unknown release "9.9"\n')
        self.assertEqual(unknown.returncode, 3)
        self.assertTrue(explanation(unknown.stderr).startswith('unknown release "9.9"'))

    # -- a report that cannot be written --------------------------------------

    def run_into(self, stdout, *args, stderr=None):
        """Runs the 64-bit build with stdout (and stderr) on the given files."""
        with tempfile.TemporaryFile(dir=BUILD) as err:
            process = self.session.popen(CHECK64, *args, stdout=stdout, stderr=stderr or err)
            status = process.wait(timeout=60)
            err.seek(0)
            return status, err.read()

    def test_a_report_written_to_a_full_device_exits_3_saying_why(self):
        for args in [['--installed'], ['--json'], ['--format', 'nagios'], ['--help']]:
            with self.subTest(args=args), open('/dev/full', 'wb') as full:
                status, stderr = self.run_into(full, *args)
                self.assertEqual(status, 3)
                self.assertRegex(explanation(stderr), r'^could not write to standard output: \S.* \(error 112\)$')

    def test_other_failed_writes_exit_3_saying_why(self):
        # A handle that was never open, and a pipe whose reader has gone.
        reader, writer = os.pipe()
        os.close(reader)
        try:
            status, stderr = self.run_into(writer, '7.2')
        finally:
            os.close(writer)
        self.assertEqual(status, 3)
        self.assertRegex(explanation(stderr), r'^could not write to standard output: .*\(error \d+\)$')

        with tempfile.TemporaryFile(dir=BUILD) as err:
            process = subprocess.Popen(['sh', '-c', 'exec "$@" >&-', 'sh', *wine_command(CHECK64, '7.2')],
                                       env=self.session.env, stdin=subprocess.DEVNULL, stderr=err)
            self.assertEqual(process.wait(timeout=60), 3)
            err.seek(0)
            self.assertRegex(explanation(err.read()), r'^could not write to standard output: .*\(error \d+\)$')

    def test_with_standard_error_gone_too_the_status_still_tells(self):
        with open('/dev/full', 'wb') as full, open('/dev/full', 'wb') as full_too:
            status, _ = self.run_into(full, '--installed', stderr=full_too)
        self.assertEqual(status, 3)
        with open(os.devnull, 'wb') as null, open('/dev/full', 'wb') as full:
            self.assertEqual(self.run_into(null, '8.4', stderr=full)[0], 1)

    def names_folder(self, windows_path):
        """Whether a path the tool found to be a folder is one, seen from Linux."""
        if windows_path.upper().startswith('Z:\\'):
            return os.path.isdir('/' + windows_path[3:].replace('\\', '/'))
        # Outside the Linux root (say C:\windows): trust Wine's answer, but it
        # must at least be a path.
        return bool(re.match(r'^[A-Za-z]:\\', windows_path))

    # -- other ends -----------------------------------------------------------

    def test_console_output_is_wide_text(self):
        # On a console the text goes through the console's wide API; bytes
        # written to it would be read in the console code page (437 here)
        # and a non-ASCII argument would come back garbled.
        main, secondary = pty.openpty()
        env = dict(self.session.env, LANG='C.UTF-8', LC_ALL='C.UTF-8')
        process = subprocess.Popen(wine_command(CHECK64, 'Ingeniería-用户'), env=env,
                                   stdin=secondary, stdout=secondary, stderr=secondary)
        os.close(secondary)
        try:
            seen = waits.read_all(main, 60, 'tallisk-check to close its console')
        except waits.WaitExpired:
            waits.end(process)
            raise
        finally:
            os.close(main)
        self.assertEqual(process.wait(timeout=60), 2)
        self.assertIn('tallisk-check: unknown release "Ingeniería-用户"'.encode(), seen)

    def test_the_32_bit_release_build_gives_the_same_text(self):
        # PE32 under WoW64 reads the 32-bit view without asking; one run,
        # as each costs seconds under emulation.
        result = self.check(exe=CHECK32, timeout=180)
        self.assertEqual(result.stdout, self.expected_all)
        self.assertEqual(result.returncode, 1)


class ConsoleOnNonAsciiPaths(unittest.TestCase):
    """A record whose folder names are not ASCII, written with Wine's reg.exe
    so that its text does not pass through the tool's own test code."""

    LABEL, CODE = '8.6', 320
    FOLDERS = {'APRSYS320_ENGXEQ': 'Ingeniería', 'APRSYS320_ENG': '用户界面'}
    MISSING = {'APRSYS320_GUI': 'Formulaire é 😀'}

    @classmethod
    def setUpClass(cls):
        cls.session = shared_session()
        cls.root_dir = Path(tempfile.mkdtemp(prefix='console-wide-', dir=BUILD))
        cls.root = cls.session.winpath(cls.root_dir)
        # Wine reads its command line in the Unix locale's character set.
        cls.env = dict(cls.session.env, LANG='C.UTF-8', LC_ALL='C.UTF-8')
        try:
            cls.run_fixture('clear')
            for name, folder in {**cls.FOLDERS, **cls.MISSING}.items():
                added = subprocess.run(wine_command('reg', 'add', 'HKLM\\' + KEY_PATH.format(cls.CODE), '/v', name,
                                                    '/t', 'REG_SZ', '/d', cls.path(folder), '/reg:32', '/f'),
                                       env=cls.env, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                if added.returncode != 0:
                    raise AssertionError('reg add failed:\n' + WineRun.of(added).transcript())
            for folder in cls.FOLDERS.values():
                (cls.root_dir / folder).mkdir()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.run_fixture('clear')
        shutil.rmtree(cls.root_dir, ignore_errors=True)

    @classmethod
    def run_fixture(cls, *args):
        run_fixture(cls.session, *args)

    @classmethod
    def path(cls, folder):
        return cls.root + '\\' + folder

    def test_redirected_text_is_utf8(self):
        result = self.session.run(CHECK64, self.LABEL)
        expected = (f'Checking Version {self.LABEL}\r\n'
                    f'APRSYS320_GUI = {self.path(self.MISSING["APRSYS320_GUI"])} Not a directory\r\n'
                    'ASPENPLUS320_GUIFORMS not found in registry\r\n')
        self.assertEqual(result.stdout.decode('utf-8'), expected)
        self.assertEqual(result.returncode, 1)

    def test_json_carries_the_same_paths(self):
        result = self.session.run(CHECK64, '--json', self.LABEL)
        self.assertTrue(all(b < 0x80 for b in result.stdout), 'the JSON document is not plain ASCII')
        values = {v['name']: (v['state'], v['path']) for v in json.loads(result.stdout)['releases'][0]['values']}
        self.assertEqual(values, {
            'APRSYS320_ENGXEQ': ('ok', self.path(self.FOLDERS['APRSYS320_ENGXEQ'])),
            'APRSYS320_ENG': ('ok', self.path(self.FOLDERS['APRSYS320_ENG'])),
            'APRSYS320_GUI': ('not a directory', self.path(self.MISSING['APRSYS320_GUI'])),
            'ASPENPLUS320_GUIFORMS': ('not found', None),
        })


class ConsoleWithoutAnyRecord(unittest.TestCase):
    """A machine on which no known release is installed."""

    @classmethod
    def setUpClass(cls):
        require_built(CHECK64)
        cls.session = shared_session()
        run_fixture(cls.session, 'clear')

    def check(self, *args):
        return self.session.run(CHECK64, *args)

    def test_installed_says_so_in_one_line_and_exits_0(self):
        result = self.check('--installed')
        self.assertEqual((result.returncode, result.stdout, result.stderr),
                         (0, b'No known release is installed.\r\n', b''))
        named = self.check('--installed', '7.2', 'V8.6')
        self.assertEqual((named.returncode, named.stdout), (0, b'None of the named releases is installed.\r\n'))

    def test_installed_json_and_nagios_check_nothing_and_exit_0(self):
        result = self.check('--installed', '--json')
        document = json.loads(result.stdout)
        self.assertEqual((document['releases'], document['problems'], result.returncode), ([], False, 0))
        nagios = self.check('--format', 'nagios', '--installed')
        self.assertEqual((nagios.returncode, nagios.stdout, nagios.stderr),
                         (0, b'TALLISK OK - no known release is installed | problems=0;;0;0 checked=0;;;0 unchecked=0;0;;0\n', b''))

    def test_without_installed_every_release_is_a_problem(self):
        result = self.check('--format', 'nagios')
        self.assertEqual(result.returncode, 2)
        self.assertTrue(result.stdout.endswith(b' | problems=8;;0;0 checked=8;;;0 unchecked=0;0;;0\n'), result.stdout)
        self.assertEqual(self.check().returncode, 1)


class ConsoleDetailsOfTheCaseTable(unittest.TestCase):
    """Cases of the shared case table placed one at a time in the real
    registry (exact bytes) and file system: the JSON says why each value is
    not ok, and the text stays the block the case expects."""

    LABEL = '7.2'
    ENGXEQ, ENG, GUI, FORMS = 'APRSYS240_ENGXEQ', 'APRSYS240_ENG', 'APRSYS240_GUI', 'ASPENPLUS240_GUIFORMS'
    # case name -> {value name: (detail, extra fields)}; values not named are ok.
    CASES = {
        'no record': {name: ('key missing', {}) for name in (ENGXEQ, ENG, GUI, FORMS)},
        'key without values': {name: ('value missing', {'error': 2}) for name in (ENGXEQ, ENG, GUI, FORMS)},
        'other value types are not found': {
            ENGXEQ: ('wrong type', {'type': 'REG_DWORD'}),
            ENG: ('wrong type', {'type': 'REG_BINARY'}),
            GUI: ('wrong type', {'type': 'REG_MULTI_SZ'}),
        },
        'data over 1,040 bytes is not found, 1,040 bytes is read': {
            ENGXEQ: ('too long', {'error': 234}),
            ENG: (None, None),  # 519 characters under C:\: whatever Wine says of such a name
        },
        'odd byte counts and missing terminators are not found': {
            ENGXEQ: ('no terminator', {}),
            ENG: ('odd byte count', {}),
            FORMS: ('odd byte count', {}),
        },
        'a file and a missing path are not folders': {
            ENGXEQ: ('is a file', {}),
            GUI: ('missing', {'error': 3}),
        },
        'texts that are not full paths are not folders': {
            ENGXEQ: ('not absolute', {}),
            ENG: ('not absolute', {}),
            FORMS: ('not absolute', {}),
        },
    }

    @classmethod
    def setUpClass(cls):
        require_built(CHECK64)
        cls.session = shared_session()
        cls.root_dir = Path(tempfile.mkdtemp(prefix='console-cases-', dir=BUILD))

    @classmethod
    def tearDownClass(cls):
        try:
            run_fixture(cls.session, 'clear')
        finally:
            shutil.rmtree(cls.root_dir, ignore_errors=True)

    def test_each_kind_of_value(self):
        for name, details in self.CASES.items():
            with self.subTest(case=name):
                root = self.root_dir / re.sub(r'[^a-z0-9]+', '-', name)
                root.mkdir()
                expected = run_fixture(self.session, 'apply-case', name, self.session.winpath(root))

                text = self.session.run(CHECK64, self.LABEL)
                self.assertEqual(text.stdout, expected)
                result = self.session.run(CHECK64, '--json', self.LABEL)
                self.assertEqual(result.returncode, text.returncode)
                release = json.loads(result.stdout)['releases'][0]
                self.assertIs(release['installed'], name != 'no record')
                for value in release['values']:
                    detail, extra = details.get(value['name'], ('ok', {}))
                    if detail is None:
                        self.assertIn(value['detail'], FOLDER_DETAILS, value)
                        continue
                    if detail == 'ok':
                        self.assertEqual((value['state'], value['detail']), ('ok', None), value)
                        continue
                    self.assertEqual(value['detail'], detail, value)
                    fields = {k: v for k, v in value.items() if k not in ('name', 'state', 'path', 'detail')}
                    self.assertEqual(fields, extra, value)
                    self.assertEqual(value['state'], 'not found' if detail in REGISTRY_DETAILS else 'not a directory')


    def test_unicode_line_ends_stay_in_the_json_and_out_of_the_text(self):
        # Python's splitlines, like JavaScript, ends a line at each of them.
        root = self.root_dir / 'unicode-line-ends'
        root.mkdir()
        winroot = self.session.winpath(root)
        expected = run_fixture(self.session, 'apply-case', 'Unicode line ends in stored text are shown as U+FFFD',
                               winroot)
        text = self.session.run(CHECK64, self.LABEL).stdout
        self.assertEqual(text, expected)
        self.assertEqual(len(text.decode('utf-8').splitlines()), 4, text)

        values = json.loads(self.session.run(CHECK64, '--json', self.LABEL).stdout)['releases'][0]['values']
        self.assertEqual([value['path'] for value in values[:3]],
                         [winroot + '\\engxeq\u2028No problems found.',
                          winroot + '\\eng\u2029APRSYS240_ENG not found in registry',
                          winroot + '\\gui\x85Checking Version 8.6'])


class ConsoleExecutableStructure(unittest.TestCase):
    """Both builds, read as files: a console program with its own version
    block and manifest, needing nothing beyond the system's DLLs."""

    BUILDS = [(CHECK32, 0x014C, 0x10B), (CHECK64, 0x8664, 0x20B)]  # exe, machine, optional-header magic
    VERSION_STRINGS = {
        'CompanyName': 'Verrin Systems, Inc.',
        'FileDescription': 'Console release checker for Aspen Plus',
        'FileVersion': release_version(),
        'InternalName': 'tallisk-check.exe',
        'LegalCopyright': 'Copyright (c) 2026 Verrin Systems, Inc.',
        'OriginalFilename': 'tallisk-check.exe',
        'ProductName': 'Tallisk',
        'ProductVersion': release_version(),
    }

    def test_builds(self):
        for exe, machine, magic in self.BUILDS:
            with self.subTest(exe=str(exe)):
                self.assertTrue(exe.is_file(), f'{exe} is not built')
                pe = load(exe)
                self.assertEqual((pe.FILE_HEADER.Machine, pe.OPTIONAL_HEADER.Magic), (machine, magic))
                self.assertEqual(pe.OPTIONAL_HEADER.Subsystem, 3, 'not a console (CUI) program')
                dlls = imported_dlls(pe)
                self.assertTrue(dlls)
                self.assertEqual([d for d in dlls if not any(fnmatch.fnmatch(d.lower(), p) for p in SYSTEM_DLLS)],
                                 [], 'imports from DLLs that are not the system\'s')
                found = resources(pe)
                self.assertEqual(sorted(found), [(RT_VERSION, 1, 0x0409), (RT_MANIFEST, 1, 0x0409)])
                self.check_manifest(found[(RT_MANIFEST, 1, 0x0409)])
                self.check_version(version_info(pe))

    def check_manifest(self, data):
        root = ET.fromstring(data.decode('utf-8-sig'))
        levels = [e.attrib for e in root.iter() if local_name(e.tag) == 'requestedExecutionLevel']
        self.assertEqual(levels, [{'level': 'asInvoker', 'uiAccess': 'false'}])

    def check_version(self, info):
        self.assertEqual(info['key'], 'VS_VERSION_INFO')
        fixed = info['fixed']
        self.assertEqual(fixed['Signature'], 0xFEEF04BD)
        # The console's own version, the same in the fixed part as in the text.
        major, minor, patch, build = release_numbers()
        most, least = major << 16 | minor, patch << 16 | build
        self.assertEqual((fixed['FileVersionMS'], fixed['FileVersionLS'], fixed['ProductVersionMS'],
                          fixed['ProductVersionLS']), (most, least, most, least))
        self.assertEqual(fixed['FileType'], 1)  # VFT_APP
        self.assertEqual({k.lower(): v for k, v in info['tables'].items()}, {'040904e4': self.VERSION_STRINGS})
        self.assertEqual(info['translations'], [(0x0409, 1252)])
        self.assertNotIn('other_vars', info)


if __name__ == '__main__':
    unittest.main()
