"""tallisk-check.exe end to end under Wine, and both builds as files.

The sample machine's records (sound and broken ones) are written by
tallisk-fixture.exe, which also prints the report text each selection must
give. What the console prints is compared with that byte for byte; its JSON
is read with Python's json module and checked against the same expectations
and against the folders on disk. A record with non-ASCII folder names shows
that redirected output is UTF-8 and console output wide text; the release
artifacts are read for their subsystem, imports and resources.
"""

import fnmatch
import json
import os
import pty
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / 'scripts'))
sys.path.insert(0, str(REPO / 'tests' / 'release'))
from check_pe import (RT_MANIFEST, RT_VERSION, SYSTEM_DLLS, PeFile, decode_version,  # noqa: E402
                      local_name, version_text)
from wine_session import BUILD, WineRun, bin32, bin64, shared_session, wine_command  # noqa: E402

sys.path.insert(0, str(REPO / 'tests' / 'wine'))
from sample_fixture import RELEASES, PlacedSample, require_built, run_fixture  # noqa: E402

CHECK64 = bin64('tallisk-check.exe')
CHECK32 = bin32('tallisk-check.exe')

VALUE_NAMES = ['APRSYS{}_ENGXEQ', 'APRSYS{}_ENG', 'APRSYS{}_GUI', 'ASPENPLUS{}_GUIFORMS']
KEY_PATH = 'SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS{}\\Destinations'
USAGE_LABELS = '2006.5, 7.2, 7.3, 7.3.2, 8.0, 8.2, 8.4, 8.6'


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
        self.assertEqual(result.stderr, b'')
        self.assertEqual(result.returncode, 1)

    def test_check_all_text_is_every_block_followed_by_an_empty_line(self):
        # Ties the fixture's Check All text to its single blocks, so that the
        # comparison above does not rest on one expectation alone.
        self.assertEqual(self.expected_all, b''.join(self.expected[label] + b'\r\n' for label, _ in RELEASES))

    def test_a_single_label_prints_exactly_its_block(self):
        for label, _ in RELEASES:
            with self.subTest(label=label):
                result = self.check(label)
                self.assertEqual(result.stdout, self.expected[label])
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
                             (broken[:1], 1), (sound + broken[-1:], 1), (['--json'], 1)]:
            with self.subTest(args=args):
                self.assertEqual(self.check(*args).returncode, status)

    def test_usage_errors_exit_2_with_one_line_and_no_report(self):
        cases = [
            (['9.9'], 'unknown release "9.9"'),
            (['7.2', '8'], 'unknown release "8"'),
            (['--bogus'], 'unknown option "--bogus"'),
            (['--json', '/x'], 'unknown option "/x"'),
            (['7.2', '--help'], 'stray argument "7.2" beside --help'),
            (['--version', '8.6'], 'stray argument "8.6" beside --version'),
            ([''], 'stray argument ""'),
        ]
        for args, problem in cases:
            with self.subTest(args=args):
                result = self.check(*args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b'')
                self.assertEqual(result.stderr.decode('utf-8'),
                                 f'tallisk-check: {problem}; releases are {USAGE_LABELS}; see --help\r\n')

    def test_help_and_version_exit_0(self):
        help_text = self.check('--help')
        self.assertEqual(help_text.returncode, 0)
        self.assertIn(b'Usage: tallisk-check [--json] [RELEASE...]\r\n', help_text.stdout)
        self.assertIn(USAGE_LABELS.encode(), help_text.stdout)
        version = self.check('--version')
        self.assertEqual((version.returncode, version.stdout), (0, b'tallisk-check 1.0.3.0\r\n'))

    # -- JSON -----------------------------------------------------------------

    def test_json_agrees_with_the_expected_reports_and_the_disk(self):
        result = self.check('--json')
        self.assertEqual(result.returncode, 1)
        self.assertTrue(all(b < 0x80 for b in result.stdout), 'the JSON document is not plain ASCII')
        document = json.loads(result.stdout.decode('ascii'))

        self.assertEqual(sorted(document), ['problems', 'releases'])
        self.assertIs(document['problems'], True)
        self.assertEqual([(r['label'], r['code']) for r in document['releases']], RELEASES)
        for release, (label, code) in zip(document['releases'], RELEASES):
            with self.subTest(label=label):
                key_opened, states = states_from_block(self.expected[label], code)
                self.assertEqual(release['keyPath'], KEY_PATH.format(code))
                self.assertIs(release['keyOpened'], key_opened)
                self.assertIs(release['problems'], self.expected[label] != sound_block(label))
                self.assertEqual([v['name'] for v in release['values']],
                                 [template.format(code) for template in VALUE_NAMES])
                for value in release['values']:
                    state, shown_path = states[value['name']]
                    self.assertEqual(value['state'], state, value['name'])
                    if state == 'not found':
                        self.assertIsNone(value['path'], value['name'])
                    elif state == 'not a directory':
                        self.assertEqual(value['path'], shown_path, value['name'])
                    else:
                        self.assertTrue(self.names_folder(value['path']), value)

    def test_json_for_a_selection_holds_only_those_releases(self):
        sound = self.sound_labels()
        document = json.loads(self.check('--json', *reversed(sound)).stdout)
        self.assertIs(document['problems'], False)
        self.assertEqual([r['label'] for r in document['releases']], sound)
        self.assertTrue(all(v['state'] == 'ok' for r in document['releases'] for v in r['values']))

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
        seen = b''
        try:
            while True:
                try:
                    chunk = os.read(main, 4096)
                except OSError:  # the other end closed
                    break
                if not chunk:
                    break
                seen += chunk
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


class ConsoleExecutableStructure(unittest.TestCase):
    """Both builds, read as files: a console program with its own version
    block and manifest, needing nothing beyond the system's DLLs."""

    BUILDS = [(CHECK32, 0x014C, 0x10B), (CHECK64, 0x8664, 0x20B)]  # exe, machine, optional-header magic
    VERSION_STRINGS = {
        'CompanyName': 'Verrin Systems, Inc.',
        'FileDescription': 'Console release checker for Aspen Plus',
        'FileVersion': '1.0.3.0',
        'InternalName': 'tallisk-check.exe',
        'OriginalFilename': 'tallisk-check.exe',
        'ProductName': 'Tallisk',
        'ProductVersion': '1.0.3.0',
    }

    def test_builds(self):
        for exe, machine, magic in self.BUILDS:
            with self.subTest(exe=str(exe)):
                self.assertTrue(exe.is_file(), f'{exe} is not built')
                pe = PeFile(exe.read_bytes())
                self.assertEqual((pe.machine, pe.magic), (machine, magic))
                self.assertEqual(pe.subsystem, 3, 'not a console (CUI) program')
                dlls = pe.imported_dlls()
                self.assertTrue(dlls)
                self.assertEqual([d for d in dlls if not any(fnmatch.fnmatch(d.lower(), p) for p in SYSTEM_DLLS)],
                                 [], 'imports from DLLs that are not the system\'s')
                resources = pe.resources()
                self.assertEqual(sorted(resources), [(RT_VERSION, 1, 0x0409), (RT_MANIFEST, 1, 0x0409)])
                self.check_manifest(resources[(RT_MANIFEST, 1, 0x0409)])
                self.check_version(resources[(RT_VERSION, 1, 0x0409)])

    def check_manifest(self, data):
        root = ET.fromstring(data.decode('utf-8-sig'))
        levels = [e.attrib for e in root.iter() if local_name(e.tag) == 'requestedExecutionLevel']
        self.assertEqual(levels, [{'level': 'asInvoker', 'uiAccess': 'false'}])

    def check_version(self, data):
        key, _, fixed, children = decode_version(data)
        self.assertEqual(key, 'VS_VERSION_INFO')
        (signature, _, file_ms, file_ls, product_ms, product_ls, _, _, _, file_type, _, _, _) = \
            struct.unpack('<13I', fixed)
        self.assertEqual(signature, 0xFEEF04BD)
        # The fixed version trails the text one, as in the dialog's block.
        self.assertEqual((file_ms, file_ls, product_ms, product_ls), (0x10000, 0x20000, 0x10000, 0x20000))
        self.assertEqual(file_type, 1)  # VFT_APP
        blocks = {k: c for k, _, _, c in children}
        tables = {k.lower(): c for k, _, _, c in blocks['StringFileInfo']}
        self.assertEqual(list(tables), ['040904e4'])
        self.assertEqual({k: version_text(v) for k, _, v, _ in tables['040904e4']}, self.VERSION_STRINGS)
        self.assertEqual({k: v for k, _, v, _ in blocks['VarFileInfo']},
                         {'Translation': struct.pack('<HH', 0x0409, 1252)})


if __name__ == '__main__':
    unittest.main()
