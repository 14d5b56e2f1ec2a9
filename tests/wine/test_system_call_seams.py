"""The console's Windows pieces with their system calls replaced at link time.

system_call_seams.exe (64-bit) defines the import slots of CreateProcessW
and of the clocks, so that it sees how the helper is started (the creation
flags HelperStartFor gives, the command line, the folder, the handles) and
can set the wall clock back and forward under a running deadline.
"""

import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'scripts'))
from wine_session import bin64, shared_session  # noqa: E402

SEAMS = bin64('system_call_seams.exe')
SUMMARY = re.compile(r'(\d+) passed, (\d+) failed')


class SystemCallSeams(unittest.TestCase):
    def test_every_case_passes(self):
        self.assertTrue(SEAMS.is_file(), f'{SEAMS} is not built')
        result = shared_session().run(SEAMS, timeout=60)
        lines = result.stdout.decode('utf-8', 'replace').splitlines()
        # The summary, printed last, proves the program ran to its end.
        summary = SUMMARY.fullmatch(lines[-1]) if lines else None
        self.assertIsNotNone(summary, result.transcript())
        self.assertEqual(summary[2], '0', result.transcript())
        self.assertGreater(int(summary[1]), 0, result.transcript())
        self.assertEqual(result.returncode, 0, result.transcript())


if __name__ == '__main__':
    unittest.main()
