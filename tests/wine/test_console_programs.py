"""The console's Windows pieces, each run by a test program of its own
(tests/wine/console), 64-bit:

- system_call_seams.exe defines the import slots of CreateProcessW and of
  the clocks, so that it sees how the helper is started (the creation flags
  HelperStartFor gives, the command line, the folder, the handles) and can
  set the wall clock back and forward under a running deadline;
- helper_places_test.exe takes the places of waiting helpers from threads:
  four at most, an ended holder frees its place, and a name another owner
  made first lifts the bound instead of stopping the run.
"""

import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'scripts'))
from wine_session import bin64, shared_session  # noqa: E402

SUMMARY = re.compile(r'(\d+) passed, (\d+) failed')


class ConsoleTestPrograms(unittest.TestCase):
    def run_program(self, name):
        exe = bin64(name)
        self.assertTrue(exe.is_file(), f'{exe} is not built')
        result = shared_session().run(exe, timeout=60)
        lines = result.stdout.decode('utf-8', 'replace').splitlines()
        # The summary, printed last, proves the program ran to its end.
        summary = SUMMARY.fullmatch(lines[-1]) if lines else None
        self.assertIsNotNone(summary, result.transcript())
        self.assertEqual(summary[2], '0', result.transcript())
        self.assertGreater(int(summary[1]), 0, result.transcript())
        self.assertEqual(result.returncode, 0, result.transcript())

    def test_system_call_seams(self):
        self.run_program('system_call_seams.exe')

    def test_helper_places(self):
        self.run_program('helper_places_test.exe')


if __name__ == '__main__':
    unittest.main()
