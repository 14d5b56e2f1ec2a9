"""tallisk-check over every setup record on the machine, under Wine.

Records are placed with Wine's reg.exe in the 32-bit or the 64-bit registry
view (reg writes them as any installer's tool would), and a key that no one
may read with tallisk-fixture.exe's deny-read (Wine enforces a key's DACL).
Shown end to end: a machine whose only record is a later release's broken
one is never OK (text, JSON and the monitoring line, from the 32-bit release
exe as well as the 64-bit build); a known release whose record sits in the
64-bit view only, a product key without Destinations and an unreadable
record are checked by --installed and reported as problems; a Products key
that cannot be listed leaves the run not checked; --release makes a later
release known, under its label exactly as given; and its usage errors.
"""

import json
import subprocess
import sys
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / 'scripts'))
from wine_session import WineRun, bin32, bin64, shared_session, wine_command  # noqa: E402

sys.path.insert(0, str(REPO / 'tests' / 'wine'))
from catalogue import KEY_PATH, LABEL_LIST, RELEASES, VALUE_NAMES  # noqa: E402
from sample_fixture import require_built, run_fixture  # noqa: E402
sys.path.insert(0, str(REPO / 'tests' / 'contracts'))
import contracts  # noqa: E402

CHECK64 = bin64('tallisk-check.exe')
CHECK32 = bin32('tallisk-check.exe')

PRODUCTS = 'SOFTWARE\\AspenTech\\Setup\\Products'
VENDOR = 'SOFTWARE\\AspenTech'

UNKNOWN_390 = 'Setup record ASPENPLUS390 (32-bit view) is of a release this tool does not know: not checked\r\n'
NOT_CHECKED_390 = 'not checked: setup record ASPENPLUS390 (32-bit view) of a release this tool does not know'


def missing_block(label, code):
    """The dialog's block for a release whose key did not open."""
    return (f'Checking Version {label}\r\nUnable to open registry key {KEY_PATH.format(code)}\r\n'
            + ''.join(f'{template.format(code)} not found in registry\r\n' for template in VALUE_NAMES))


def explanation(stderr):
    """The one line a non-zero exit writes to standard error, without its CR LF."""
    text = stderr.decode('utf-8')
    if not (text.startswith('tallisk-check: ') and text.endswith('\r\n') and text.count('\n') == 1):
        raise AssertionError(f'not one explaining line on standard error: {text!r}')
    return text[len('tallisk-check: '):-2]


class RecordsMachine(unittest.TestCase):
    """A Wine registry holding only what a test class places: setUpClass
    empties both views' AspenTech keys, then calls place(); tearDownClass
    empties them again."""

    # (view, key path below HKLM, keys to deny reading) placed by place().
    DENIED = []

    @classmethod
    def setUpClass(cls):
        require_built(CHECK64, CHECK32)
        cls.session = shared_session()
        try:
            cls.empty()
            cls.place()
            for view, path in cls.DENIED:
                status = run_fixture(cls.session, 'deny-read', view, path).decode().strip()
                # Wine enforces a key's DACL as Windows does: an open for
                # reading is refused (ERROR_ACCESS_DENIED).
                if status != '5':
                    raise AssertionError(f'reading {path} was not denied: status {status}')
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.empty()

    @classmethod
    def place(cls):
        pass

    @classmethod
    def empty(cls):
        for view, path in cls.DENIED:
            run_fixture(cls.session, 'delete-key', view, path)
        for view in ('32', '64'):
            # Nothing there to delete is fine; what is there must go.
            cls.reg('delete', 'HKLM\\' + VENDOR, f'/reg:{view}', '/f', check=False)
            if cls.reg('query', 'HKLM\\' + VENDOR, f'/reg:{view}', check=False).returncode == 0:
                raise AssertionError(f'HKLM\\{VENDOR} is still there in the {view}-bit view')

    @classmethod
    def reg(cls, *args, check=True):
        result = subprocess.run(wine_command('reg', *args), env=cls.session.env, stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=60)
        if check and result.returncode != 0:
            raise AssertionError(f'reg {" ".join(args)} failed:\n' + WineRun.of(result).transcript())
        return result

    @classmethod
    def add_key(cls, view, path):
        cls.reg('add', 'HKLM\\' + path, f'/reg:{view}', '/f')

    @classmethod
    def add_value(cls, view, path, name, kind, data):
        cls.reg('add', 'HKLM\\' + path, '/v', name, '/t', kind, '/d', data, f'/reg:{view}', '/f')

    def check(self, *args, exe=CHECK64):
        return self.session.run(exe, *args, timeout=180 if exe == CHECK32 else 60)


class OnlyALaterReleasesBrokenRecord(RecordsMachine):
    """The fleet's case: the machine's one record is release 390's, broken
    (a REG_DWORD value, a dead network path), and the tool knows no 390."""

    @classmethod
    def place(cls):
        cls.add_value('32', KEY_PATH.format(390), 'APRSYS390_ENGXEQ', 'REG_DWORD', '1')
        cls.add_value('32', KEY_PATH.format(390), 'APRSYS390_ENG', 'REG_SZ', '\\\\nohost\\share\\x')

    TEXT = 'No known release is installed.\r\n\r\n' + UNKNOWN_390 + '\r\n'
    NAGIOS = ('TALLISK WARNING - ' + NOT_CHECKED_390 + ' | problems=0;;0;0 checked=0;;;0 unchecked=1;0;;0\n')

    def test_installed_is_not_checked_in_every_form_from_both_builds(self):
        for exe in (CHECK64, CHECK32):
            with self.subTest(exe=exe.parent.parent.name):
                text = self.check('--installed', exe=exe)
                self.assertEqual(text.stdout.decode('utf-8'), self.TEXT, text.transcript())
                self.assertEqual((text.returncode, explanation(text.stderr)), (4, NOT_CHECKED_390))

                result = self.check('--installed', '--json', exe=exe)
                self.assertEqual(result.returncode, 4)
                document = contracts.json_document(result.stdout)
                self.assertEqual(document['schema'], 5)
                self.assertEqual(document['recordList'], {'state': 'listed'})
                self.assertEqual((document['verdict'], document['problems'], document['releases']),
                                 ('not checked', False, []))
                self.assertEqual(document['unknownRecords'],
                                 [{'code': 390, 'view': 32, 'keyPath': KEY_PATH.format(390)}])
                self.assertEqual(list(document)[-3:], ['releases', 'recordList', 'unknownRecords'])

                nagios = self.check('--installed', '--format', 'nagios', exe=exe)
                self.assertEqual(nagios.stdout.decode('ascii'), self.NAGIOS)
                self.assertEqual((nagios.returncode, explanation(nagios.stderr)), (1, NOT_CHECKED_390))

    def test_every_release_is_a_problem_and_the_record_is_still_named(self):
        result = self.check()
        blocks = [missing_block(label, code) for label, code in RELEASES]
        self.assertEqual(result.stdout.decode('utf-8'), ''.join(b + '\r\n' for b in blocks) + UNKNOWN_390 + '\r\n')
        self.assertEqual(result.returncode, 1)
        self.assertEqual(explanation(result.stderr),
                         f'problems found in 8 of 8 releases checked: {LABEL_LIST}; {NOT_CHECKED_390}')

    def test_a_named_release_reports_that_release_alone(self):
        result = self.check('--json', '--installed', '8.6')
        document = contracts.json_document(result.stdout)
        self.assertEqual((result.returncode, document['verdict'], document['unknownRecords']), (0, 'ok', []))

    def test_release_makes_it_known_and_checks_it(self):
        def block(label):
            return (f'Checking Version {label}\r\n'
                    'APRSYS390_ENGXEQ not found in registry\r\n'
                    'APRSYS390_ENG = \\\\nohost\\share\\x Not a directory\r\n'
                    'APRSYS390_GUI not found in registry\r\n'
                    'ASPENPLUS390_GUIFORMS not found in registry\r\n')
        text = self.check('--installed', '--release', 'V12.1=390')
        self.assertEqual(text.stdout.decode('utf-8'), block('V12.1') + '\r\n', text.transcript())
        self.assertEqual((text.returncode, explanation(text.stderr)),
                         (1, 'problems found in 1 of 1 release checked: V12.1'))

        named = self.check('12.1', '--release=12.1=390')
        self.assertEqual((named.returncode, named.stdout.decode('utf-8')), (1, block('12.1')))

        document = contracts.json_document(self.check('--json', '--installed', '--release', '12.1=390').stdout)
        self.assertEqual(document['unknownRecords'], [])
        [release] = document['releases']
        self.assertEqual((release['label'], release['code'], release['record'], release['installed']),
                         ('12.1', 390, 'present', True))
        engine, eng = release['values'][:2]
        self.assertEqual((engine['detail'], engine['type']), ('wrong type', 'REG_DWORD'))
        self.assertEqual((eng['state'], eng['path']), ('not a directory', '\\\\nohost\\share\\x'))
        self.assertIn(eng['detail'], ('missing', 'unreachable', 'error'), eng)

    def test_a_label_is_kept_as_given_and_names_its_release(self):
        text = self.check('--release', 'Vienna=500', 'Vienna')
        self.assertEqual(text.stdout.decode('utf-8'), missing_block('Vienna', 500), text.transcript())
        self.assertEqual((text.returncode, explanation(text.stderr)),
                         (1, 'problems found in 1 of 1 release checked: Vienna'))

        document = json.loads(self.check('--json', '--release', 'Vienna=500', 'Vienna').stdout)
        self.assertEqual([(release['label'], release['code']) for release in document['releases']],
                         [('Vienna', 500)])
        nagios = self.check('--format=nagios', '--release', 'Vienna=500', 'Vienna')
        self.assertTrue(nagios.stdout.startswith(b'TALLISK CRITICAL - Vienna: '), nagios.transcript())

    def test_release_usage_errors_exit_2_with_one_line(self):
        cases = [
            (['--release'], '--release needs a value: LABEL=CODE'),
            (['--release', '12.1'], '--release "12.1" is not LABEL=CODE'),
            (['--release', '12 1=390'], '--release label "12 1" is not 1 to 16 of 0-9 A-Z a-z . _ -'),
            (['--release', 'x' * 17 + '=390'], f'--release label "{"x" * 17}" is not 1 to 16 of 0-9 A-Z a-z . _ -'),
            (['--release', '12.1=100000'], '--release code "100000" is not a whole number from 1 to 99999'),
            (['--release', '12.1=0'], '--release code "0" is not a whole number from 1 to 99999'),
            (['--release', 'V8.6=390'], '--release label "V8.6" is taken already, by 8.6'),
            (['--release', '12.1=320'], '--release code "320" is taken already, by 8.6'),
            (['--release', '12.1=390', '--release', '13=390'], '--release code "390" is taken already, by 12.1'),
            # Only a name that is no release is answered with the releases there are.
            (['12.1'], f'unknown release "12.1"; releases are {LABEL_LIST}'),
            (['12.2', '--release', '12.1=390'], f'unknown release "12.2"; releases are {LABEL_LIST}, 12.1'),
        ]
        for args, error in cases:
            with self.subTest(args=args):
                result = self.check(*args)
                self.assertEqual((result.returncode, result.stdout), (2, b''))
                self.assertEqual(result.stderr.decode('utf-8'), f'tallisk-check: {error}; see --help\r\n')
        nagios = self.check('--format=nagios', '--release', '12.1')
        self.assertEqual((nagios.returncode, nagios.stdout),
                         (3, b'TALLISK UNKNOWN - --release "12.1" is not LABEL=CODE\n'))


class RecordsInEitherView(RecordsMachine):
    """Known releases recorded where the tool used not to look, records of
    unknown releases in both views, and keys that are not records."""

    @classmethod
    def place(cls):
        # 8.6 complete, but in the 64-bit view only; 7.2's product key
        # without Destinations; 8.4 sound enough to open.
        for template in VALUE_NAMES:
            cls.add_value('64', KEY_PATH.format(320), template.format(320), 'REG_SZ', 'C:\\windows')
        cls.add_key('32', PRODUCTS + '\\ASPENPLUS240')
        for template in VALUE_NAMES:
            cls.add_value('32', KEY_PATH.format(300), template.format(300), 'REG_SZ', 'C:\\windows')
        # Records of releases the tool does not know: codes below 100 and
        # above 999 as the key template prints them, in either view.
        cls.add_key('64', KEY_PATH.format(' 99'))
        cls.add_key('32', KEY_PATH.format(1234))
        cls.add_key('32', KEY_PATH.format(390))
        cls.add_key('64', KEY_PATH.format(390))
        # Not records: other spellings and other products.
        for name in ('ASPENPLUS099', 'ASPENPLUS99', 'ASPENPLUS0390', 'ASPENPLUS390 x', 'HYSYS', 'APRSYS390'):
            cls.add_key('32', PRODUCTS + '\\' + name)

    UNKNOWN = ('Setup record ASPENPLUS 99 (64-bit view) is of a release this tool does not know: not checked\r\n'
               + UNKNOWN_390 +
               'Setup record ASPENPLUS390 (64-bit view) is of a release this tool does not know: not checked\r\n'
               'Setup record ASPENPLUS1234 (32-bit view) is of a release this tool does not know: not checked\r\n')

    def test_installed_checks_misplaced_and_incomplete_records_and_names_the_unknown(self):
        result = self.check('--installed')
        self.assertEqual(result.stdout.decode('utf-8'),
                         missing_block('7.2', 240) + '\r\n' + 'Checking Version 8.4\r\nNo problems found.\r\n\r\n'
                         + missing_block('8.6', 320) + '\r\n' + self.UNKNOWN + '\r\n', result.transcript())
        self.assertEqual(result.returncode, 1)
        self.assertTrue(explanation(result.stderr).startswith('problems found in 2 of 3 releases checked: 7.2, 8.6; '
                                                              'not checked: setup record ASPENPLUS 99 (64-bit view)'))

    def test_json_says_where_each_record_is(self):
        for exe in (CHECK64, CHECK32):
            with self.subTest(exe=exe.parent.parent.name):
                result = self.check('--json', exe=exe)
                document = contracts.json_document(result.stdout)
                self.assertEqual(result.returncode, 1)
                records = {r['label']: (r['record'], r['installed']) for r in document['releases']}
                self.assertEqual(records, {
                    '2006.5': ('absent', False), '7.2': ('incomplete', False), '7.3': ('absent', False),
                    '7.3.2': ('absent', False), '8.0': ('absent', False), '8.2': ('absent', False),
                    '8.4': ('present', True), '8.6': ('64-bit view only', False)})
                self.assertEqual([(r['code'], r['view']) for r in document['unknownRecords']],
                                 [(99, 64), (390, 32), (390, 64), (1234, 32)])
                self.assertEqual(document['unknownRecords'][0]['keyPath'],
                                 'SOFTWARE\\AspenTech\\Setup\\Products\\ASPENPLUS 99\\Destinations')

    def test_the_monitoring_line_is_critical_and_counts_the_unknown(self):
        result = self.check('--installed', '--format', 'nagios')
        line = result.stdout.decode('ascii')
        self.assertTrue(line.startswith('TALLISK CRITICAL - 7.2: 5 problems, 8.6: 5 problems; not checked: '), line)
        self.assertTrue(line.endswith(' | problems=2;;0;0 checked=3;;;0 unchecked=4;0;;0\n'), line)
        self.assertEqual(result.returncode, 2)


class AnUnreadableRecord(RecordsMachine):
    """8.4's Destinations key exists, and no one may read it."""

    DENIED = [('32', KEY_PATH.format(300))]

    @classmethod
    def place(cls):
        for template in VALUE_NAMES:
            cls.add_value('32', KEY_PATH.format(240), template.format(240), 'REG_SZ', 'C:\\windows')

    def test_it_is_checked_and_a_problem_with_its_error(self):
        result = self.check('--installed', '--json')
        document = contracts.json_document(result.stdout)
        self.assertEqual(result.returncode, 1)
        self.assertEqual([(r['label'], r['record'], r.get('error')) for r in document['releases']],
                         [('7.2', 'present', None), ('8.4', 'unreadable', 5)])
        self.assertEqual(document['unknownRecords'], [])
        text = self.check('--installed', '8.4')
        self.assertEqual((text.returncode, text.stdout.decode('utf-8')), (1, missing_block('8.4', 300)))


class AnUnlistableProductsKey(RecordsMachine):
    """7.2 is sound, and the 64-bit view's Products key may not be read, so
    the records there cannot be listed."""

    DENIED = [('64', PRODUCTS)]

    @classmethod
    def place(cls):
        for template in VALUE_NAMES:
            cls.add_value('32', KEY_PATH.format(240), template.format(240), 'REG_SZ', 'C:\\windows')

    def test_the_run_is_not_checked(self):
        result = self.check('--installed')
        self.assertEqual(result.stdout.decode('utf-8'),
                         'Checking Version 7.2\r\nNo problems found.\r\n\r\n'
                         'The setup records below HKEY_LOCAL_MACHINE\\SOFTWARE\\AspenTech\\Setup\\Products '
                         'could not be listed (error 5): not checked\r\n\r\n', result.transcript())
        self.assertEqual((result.returncode, explanation(result.stderr)),
                         (4, 'not checked: the list of setup records could not be read (error 5)'))
        nagios = self.check('--installed', '--format', 'nagios')
        self.assertEqual(nagios.returncode, 1)
        self.assertTrue(nagios.stdout.startswith(b'TALLISK WARNING - not checked: the list of setup records'))
        # A run that names its releases asks nothing of the list.
        named = self.check('--installed', '7.2')
        self.assertEqual((named.returncode, named.stderr), (0, b''))


if __name__ == '__main__':
    unittest.main()
