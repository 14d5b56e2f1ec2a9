"""The C++ library support the release exes link in place of the library's
own (runtime/), in both builds: the library's logic errors reach the
catch-all boundaries as a failure, allocation failures as std::bad_alloc
(the "Out of memory." box, the console's failure exit), also when they unwind
through the std::string members compiled there; and an exception that
escapes ends the process quietly.
"""

import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'scripts'))
from wine_session import bin32, bin64, shared_session, wow64_problem  # noqa: E402

BUILDS = [('64-bit', bin64('runtime_test.exe')), ('32-bit', bin32('runtime_test.exe'))]
SUMMARY = re.compile(r'(\d+) passed, (\d+) failed')
ABORTED = 3  # the status Wine gives a process that called abort()


class Runtime(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        for _, exe in BUILDS:
            if not exe.is_file():
                raise AssertionError(f'{exe} is not built (scripts/build.sh)')
        problem = wow64_problem()
        if problem:
            raise AssertionError(problem)
        cls.session = shared_session()

    def test_errors_and_allocation_failures_reach_the_boundaries_as_before(self):
        for build, exe in BUILDS:
            with self.subTest(build=build):
                result = self.session.run(exe, timeout=120)
                out = result.stdout.decode(errors='replace')
                lines = out.splitlines()
                # The summary, printed last, proves the program ran to its end.
                summary = SUMMARY.fullmatch(lines[-1]) if lines else None
                self.assertIsNotNone(summary, out)
                self.assertEqual((summary[2], result.returncode), ('0', 0), out)
                self.assertGreater(int(summary[1]), 0, out)

    def test_an_escaping_exception_aborts_without_a_message(self):
        for build, exe in BUILDS:
            with self.subTest(build=build):
                result = self.session.run(exe, 'uncaught', timeout=120)
                self.assertEqual(result.returncode, ABORTED)
                self.assertEqual((result.stdout, result.stderr), (b'', b''))


if __name__ == '__main__':
    unittest.main()
