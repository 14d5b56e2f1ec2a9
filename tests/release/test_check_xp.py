"""The XP load check itself: it must refuse what XP's loader refuses.

Run with `python3 -m unittest discover -s tests/release` after the build.
late_import_fixture.exe is a real 32-bit build whose own code is XP-clean
but which links a static library importing GetTickCount64 (Vista), as a
runtime piece built for a later Windows would; the cases below it are
executable facts written out by hand.
"""
import contextlib
import io
import unittest
from pathlib import Path

from check_xp import EXPORTS, Report, check_image, read_lists, run

REPO = Path(__file__).resolve().parents[2]
FIXTURE = REPO / 'build' / 'win-i686' / 'bin' / 'late_import_fixture.exe'
I386 = 0x014C

SOUND = {
    'name': 'sound.exe', 'machine': I386, 'os_version': (5, 1), 'subsystem_version': (4, 0),
    'imports': [('KERNEL32.dll', 'SetErrorMode', False), ('USER32.dll', 'WinHelpW', False),
                ('msvcrt.dll', 'malloc', False)],
}


def checked(facts, lists):
    """(failed lines, Report) of check_image over facts."""
    r, out = Report(), io.StringIO()
    with contextlib.redirect_stdout(out):
        check_image(r, facts, lists)
    return [line for line in out.getvalue().splitlines() if line.startswith('FAIL')], r


class XpImportCheck(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.lists = read_lists(EXPORTS)

    def test_the_lists_leave_out_the_import_that_kept_xp_from_loading_the_tool(self):
        self.assertIn('SetErrorMode', self.lists['kernel32.dll'])
        self.assertNotIn('GetErrorMode', self.lists['kernel32.dll'])

    def test_a_sound_image_passes(self):
        failed, r = checked(SOUND, self.lists)
        self.assertEqual(failed, [])
        self.assertGreater(r.passed, 0)

    def test_each_fault_is_refused_with_what_is_wrong(self):
        cases = [
            ('a function XP lacks', {'imports': [('KERNEL32.dll', 'GetErrorMode', False)]},
             'not exported on XP SP3: GetErrorMode'),
            ('a delay-loaded function XP lacks', {'imports': [('ADVAPI32.dll', 'RegGetValueW', True)]},
             'not exported on XP SP3: RegGetValueW'),
            ('DLL names in any case', {'imports': [('kernel32.DLL', 'GetTickCount64', False)]},
             'not exported on XP SP3: GetTickCount64'),
            ('a DLL without a list', {'imports': [('COMCTL32.dll', 'InitCommonControlsEx', False)]},
             'COMCTL32.dll has an XP SP3 export list'),
            ('an import by ordinal', {'imports': [('SHELL32.dll', 680, False)]}, 'imported by ordinal: 680'),
            ('no imports at all', {'imports': []}, 'the import table is empty'),
            ('a Vista operating system version', {'os_version': (6, 0)}, 'operating system version 6.0'),
            ('a Windows 7 subsystem version', {'subsystem_version': (6, 1)}, 'subsystem version 6.1'),
            ('a 64-bit image', {'machine': 0x8664}, 'machine is i386'),
        ]
        for what, change, expected in cases:
            with self.subTest(what):
                failed, _ = checked({**SOUND, **change}, self.lists)
                self.assertEqual(len(failed), 1, failed)
                self.assertIn(expected, failed[0])

    def test_a_runtime_piece_with_a_later_import_fails_the_whole_check(self):
        self.assertTrue(FIXTURE.is_file(), f'{FIXTURE} is not built (scripts/build.sh)')
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            r = run([FIXTURE], EXPORTS)
        failed = [line for line in out.getvalue().splitlines() if line.startswith('FAIL')]
        self.assertEqual(len(failed), 1, out.getvalue())
        self.assertIn('KERNEL32.dll', failed[0])
        self.assertTrue(failed[0].endswith('not exported on XP SP3: GetTickCount64'), failed[0])
        self.assertEqual(r.failed, 1)


if __name__ == '__main__':
    unittest.main()
