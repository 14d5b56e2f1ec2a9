"""tallisk-check's run meeting a failure it cannot go on from, as the exe
has it: built without exceptions, the failure is met where it happens and
ends the process with the status and lines the run's boundaries give.

failures_without_exceptions.exe is that run (the console's code built as
tallisk-check.exe builds it) over this machine, with a registry read or a
write that runs out of memory or meets a library error where the case says.
"""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'scripts'))
from wine_session import bin64, shared_session  # noqa: E402

FAILURES = bin64('failures_without_exceptions.exe')

# case and arguments, then status, standard output and standard error.
CASES = [
    # Before the verdict: the status line (nagios) and the error line.
    (['registry-out-of-memory', '--format', 'nagios', 'V8.6'], 3,
     b'TALLISK UNKNOWN - out of memory\n', b'tallisk-check: out of memory\r\n'),
    (['registry-out-of-memory', '--json', '--installed'], 3, b'', b'tallisk-check: out of memory\r\n'),
    (['registry-library-error', 'V8.6'], 3, b'', b'tallisk-check: the check could not be completed\r\n'),
    (['registry-library-error', '--format', 'nagios', 'V8.6'], 3,
     b'TALLISK UNKNOWN - the check could not be completed\n',
     b'tallisk-check: the check could not be completed\r\n'),
    # After it: the report stands, and so does its status.
    (['explanation-out-of-memory', 'V8.6'], 1, None, b''),
    # Outside the run: the failure status, nothing written.
    (['before-the-run', 'V8.6'], 3, b'', b''),
]


class FailuresWithoutExceptions(unittest.TestCase):
    def test_each_failure_ends_the_run_as_its_boundary_says(self):
        self.assertTrue(FAILURES.is_file(), f'{FAILURES} is not built')
        session = shared_session()
        for args, status, out, err in CASES:
            with self.subTest(args=' '.join(args)):
                result = session.run(FAILURES, *args, timeout=60)
                self.assertEqual(result.returncode, status, result.transcript())
                self.assertEqual(result.stderr, err, result.transcript())
                if out is None:
                    self.assertTrue(result.stdout.startswith(b'Checking Version 8.6\r\n'), result.transcript())
                    self.assertIn(b'Unable to open registry key', result.stdout, result.transcript())
                else:
                    self.assertEqual(result.stdout, out, result.transcript())


if __name__ == '__main__':
    unittest.main()
