#!/usr/bin/env python3
"""Runs every tests/wine/test_*.py in this one Python process, so that all of
them share one Wine session (one prefix, one warm wineserver, one Xvfb).

Prints unittest's verbose report, then a last line "N passed, N failed"
(", N skipped" when any were skipped; errors count as failures) and exits
non-zero unless everything passed. A suite that cannot even be imported is
an error, not something to leave out.
"""

import sys
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / 'scripts'))
import wine_session  # noqa: E402


def main():
    began = time.monotonic()
    suite = unittest.defaultTestLoader.discover(str(HERE), pattern='test_*.py', top_level_dir=str(HERE))
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)

    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    passed = result.testsRun - failed - len(result.skipped) - len(result.expectedFailures)
    session = wine_session.started_shared_session()
    if session:
        spent = ', '.join(f'{what} {seconds:.1f} s' for what, seconds in session.timings.items())
        print(f'wine session: {spent}; {session.programs_run} programs run', file=sys.stderr)
    print(f'wine tests took {time.monotonic() - began:.1f} s', file=sys.stderr)
    summary = f'{passed} passed, {failed} failed'
    if result.skipped:
        summary += f', {len(result.skipped)} skipped'
    print(summary, flush=True)
    return 0 if failed == 0 and result.testsRun > 0 else 1


if __name__ == '__main__':
    sys.exit(main())
