"""The release check against a real (Wine) registry, in both builds.

check_wine_test.exe places every check case and the sample machine in the
registry itself and compares the report blocks; here it is run as the 64-bit
build and as the 32-bit build (PE32, through Wine's WoW64 route), and the
sample machine is set up and torn down with tallisk-fixture.exe, with the
result read back through Wine's own reg.exe and the Linux file system.
"""

import re
import shutil
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'scripts'))
from wine_session import bin32, bin64, shared_session, wow64_problem  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent))
from catalogue import KEY_PATH, LABELS  # noqa: E402

CHECK64 = bin64('check_wine_test.exe')
CHECK32 = bin32('check_wine_test.exe')
FIXTURE = bin64('tallisk-fixture.exe')

SUMMARY = re.compile(r'(\d+) passed, (\d+) failed')
KEY = 'HKLM\\' + KEY_PATH


def transcript(result):
    return result.transcript()


def require_built(test, exe):
    test.assertTrue(exe.is_file(), f'{exe} is not built (cmake/ninja the {exe.parent.parent.name} tree)')


class CheckAgainstTheRegistry(unittest.TestCase):
    """check_wine_test.exe must end with its summary, no failures, rc 0."""

    def run_check_test(self, exe, timeout):
        require_built(self, exe)
        result = shared_session().run(exe, timeout=timeout)
        lines = result.stdout.decode('utf-8', 'replace').splitlines()
        # A crash under Wine may still end with status 0: the summary line,
        # printed last, is what proves the program ran to its end.
        summary = SUMMARY.fullmatch(lines[-1]) if lines else None
        self.assertIsNotNone(summary, 'no summary line at the end\n' + transcript(result))
        self.assertEqual(summary[2], '0', 'cases failed\n' + transcript(result))
        self.assertGreater(int(summary[1]), 0, transcript(result))
        self.assertEqual(result.returncode, 0, transcript(result))
        self.assertEqual(result.stderr, b'', transcript(result))

    def test_64_bit_build(self):
        self.run_check_test(CHECK64, timeout=120)

    def test_32_bit_build_through_wow64(self):
        problem = wow64_problem()
        self.assertIsNone(problem, problem)
        self.run_check_test(CHECK32, timeout=180)


class SampleMachineFixture(unittest.TestCase):
    """tallisk-fixture.exe places the sample machine where the tool looks,
    and takes it away again."""

    @classmethod
    def setUpClass(cls):
        cls.wine = shared_session()
        cls.root = cls.wine.root / 'sample-machine'
        shutil.rmtree(cls.root, ignore_errors=True)
        cls.root.mkdir(parents=True)
        cls.winroot = cls.wine.winpath(cls.root)

    @classmethod
    def tearDownClass(cls):
        try:
            cleared = shared_session().run(FIXTURE, 'clear')
            if cleared.returncode != 0:
                raise AssertionError('tallisk-fixture clear failed:\n' + cleared.transcript())
        finally:
            shutil.rmtree(cls.root, ignore_errors=True)

    def setUp(self):
        require_built(self, FIXTURE)

    def fixture(self, *args):
        return self.wine.run(FIXTURE, *args)

    def reg_query(self, code, view):
        reg = self.wine.prefix / 'drive_c' / 'windows' / 'system32' / 'reg.exe'
        return self.wine.run(reg, 'query', KEY.format(code), f'/reg:{view}')

    def test_apply_then_clear(self):
        applied = self.fixture('apply-sample', self.winroot)
        self.assertEqual(applied.returncode, 0, transcript(applied))
        verified = self.fixture('verify-sample', self.winroot)
        self.assertEqual(verified.returncode, 0, transcript(verified))

        # Read through another program: 7.2 in the 32-bit view only, 8.2 in
        # the 64-bit view only, 2006.5 nowhere.
        for code, view, present in [(240, 32, True), (240, 64, False), (280, 32, False),
                                    (280, 64, True), (210, 32, False), (210, 64, False)]:
            with self.subTest(code=code, view=view):
                query = self.reg_query(code, view)
                self.assertEqual(query.returncode == 0, present, transcript(query))
        engine = self.reg_query(240, 32).stdout.decode('utf-8', 'replace')
        self.assertIn(f'{self.winroot}\\AspenTech\\7.2\\Engine\r\n', engine)

        self.assertTrue((self.root / 'AspenTech' / '7.2' / 'GUI' / 'Forms').is_dir())
        self.assertTrue((self.root / 'AspenTech' / '7.3' / 'Benutzeroberfläche').is_dir())
        self.assertFalse((self.root / 'AspenTech' / '7.3' / 'Benutzeroberfläche' / 'Formulare').exists())

        cleared = self.fixture('clear')
        self.assertEqual(cleared.returncode, 0, transcript(cleared))
        for code, view in [(240, 32), (280, 64)]:
            with self.subTest(code=code, view=view, after='clear'):
                self.assertNotEqual(self.reg_query(code, view).returncode, 0)
        gone = self.fixture('verify-sample', self.winroot)
        self.assertEqual(gone.returncode, 1, transcript(gone))
        self.assertIn(b'key missing in the 32-bit view', gone.stderr)

    def reg(self, *args):
        reg = self.wine.prefix / 'drive_c' / 'windows' / 'system32' / 'reg.exe'
        return self.wine.run(reg, *args)

    def test_clear_takes_the_records_and_nothing_beside_them(self):
        # Another product's key beside the records, and a key of its own
        # below a release's key: the fixture never placed them.
        others = [(r'HKLM\SOFTWARE\AspenTech\Licensing', 'Server'),
                  (r'HKLM\SOFTWARE\AspenTech\Setup\Products\ASPENPLUS240\Components', 'Engine')]
        applied = self.fixture('apply-sample', self.winroot)
        self.assertEqual(applied.returncode, 0, transcript(applied))
        for view in (32, 64):
            self.addCleanup(self.reg, 'delete', r'HKLM\SOFTWARE\AspenTech', '/f', f'/reg:{view}')
            for key, name in others:
                added = self.reg('add', key, '/v', name, '/t', 'REG_SZ', '/d', 'kept', f'/reg:{view}', '/f')
                self.assertEqual(added.returncode, 0, transcript(added))

        cleared = self.fixture('clear')
        self.assertEqual(cleared.returncode, 0, transcript(cleared))
        for view in (32, 64):
            for code in (240, 280):
                with self.subTest(view=view, code=code):
                    self.assertNotEqual(self.reg_query(code, view).returncode, 0)
            for key, name in others:
                with self.subTest(view=view, key=key):
                    kept = self.reg('query', key, '/v', name, f'/reg:{view}')
                    self.assertEqual(kept.returncode, 0, transcript(kept))
                    self.assertIn(b'kept', kept.stdout)

    def test_clear_leaves_no_empty_key_of_its_own(self):
        applied = self.fixture('apply-sample', self.winroot)
        self.assertEqual(applied.returncode, 0, transcript(applied))
        cleared = self.fixture('clear')
        self.assertEqual(cleared.returncode, 0, transcript(cleared))
        for view in (32, 64):
            with self.subTest(view=view):
                self.assertNotEqual(self.reg('query', r'HKLM\SOFTWARE\AspenTech', f'/reg:{view}').returncode, 0)

    def test_expected_texts(self):
        every = self.fixture('expected-all', self.winroot)
        self.assertEqual(every.returncode, 0, transcript(every))
        text = every.stdout.decode('utf-8')
        blocks = text.split('\r\n\r\n')
        self.assertEqual(blocks[-1], '', 'each block ends in an empty line')
        self.assertEqual([block.split('\r\n')[0] for block in blocks[:-1]],
                         ['Checking Version ' + label for label in LABELS])
        self.assertIn(f'ASPENPLUS250_GUIFORMS = {self.winroot}\\AspenTech\\7.3\\Benutzeroberfläche\\Formulare'
                      ' Not a directory\r\n', text)
        self.assertNotIn('{root}', text)

        one = self.fixture('expected', '7.3', self.winroot)
        self.assertEqual(one.returncode, 0, transcript(one))
        self.assertEqual(one.stdout.decode('utf-8'), blocks[2] + '\r\n')

        unknown = self.fixture('expected', '9.9', self.winroot)
        self.assertEqual(unknown.returncode, 2, transcript(unknown))


if __name__ == '__main__':
    unittest.main(verbosity=2)
