#!/usr/bin/env python3
"""Runs every tests/wine/test_*.py in this one Python process, so that all of
them share one Wine session (one prefix, one warm wineserver, one Xvfb).

    run_tests.py [--only SUITE]... [--without SUITE]... [--session NAME]

SUITE is a module name such as test_console_deadline: --only runs just
those suites, --without all but those (scripts/test.sh runs the deadline
suite in a process of its own, at a higher priority than the other work, as
it times its runs). NAME names the Wine session (its prefix, build/wine/NAME;
"tests" unless given): runs at the same time need a session each.

Prints unittest's verbose report, the suites' and the slowest tests' wall
times (where the run's time goes), then a last line "N passed, N failed"
(", N skipped" when any were skipped; errors count as failures) and exits
non-zero unless everything passed. A suite that cannot even be imported is
an error, not something to leave out.
"""

import argparse
import sys
import time
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / 'scripts'))
import wine_session  # noqa: E402


def each_test(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from each_test(item)
        else:
            yield item


def chosen(suite, only, without):
    """The tests of the suites asked for, in their order. A suite that could
    not be imported stays whatever was asked: its error must show."""
    def wanted(test):
        module = test.id().split('.')[0]
        if isinstance(test, unittest.loader._FailedTest):
            return True
        return (not only or module in only) and module not in without
    return unittest.TestSuite(test for test in each_test(suite) if wanted(test))


class TimedResult(unittest.TextTestResult):
    """unittest's verbose result, with each test's wall time kept (a class's
    set-up counts towards its first test)."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.seconds = {}
        self._began = time.monotonic()

    def stopTest(self, test):
        super().stopTest(test)
        now = time.monotonic()
        self.seconds[test.id()] = now - self._began
        self._began = now


def print_times(seconds, slowest=12):
    suites = {}
    for test, spent in seconds.items():
        suite = test.split('.')[0]
        suites[suite] = suites.get(suite, 0) + spent
    print('time per suite: ' + ', '.join(f'{suite} {spent:.1f} s'
                                         for suite, spent in sorted(suites.items(), key=lambda kv: -kv[1])),
          file=sys.stderr)
    print(f'slowest {slowest} tests:', file=sys.stderr)
    for test, spent in sorted(seconds.items(), key=lambda kv: -kv[1])[:slowest]:
        print(f'  {spent:6.1f} s  {test}', file=sys.stderr)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--only', action='append', default=[], metavar='SUITE')
    parser.add_argument('--without', action='append', default=[], metavar='SUITE')
    parser.add_argument('--session', metavar='NAME')
    args = parser.parse_args(argv)
    known = {path.stem for path in HERE.glob('test_*.py')}
    unknown = sorted(set(args.only + args.without) - known)
    if unknown:
        parser.error(f'no such suite: {", ".join(unknown)}')
    if args.session:
        wine_session.name_shared_session(args.session)
    began = time.monotonic()
    suite = chosen(unittest.defaultTestLoader.discover(str(HERE), pattern='test_*.py', top_level_dir=str(HERE)),
                   set(args.only), set(args.without))
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout, resultclass=TimedResult).run(suite)

    failed = len(result.failures) + len(result.errors) + len(result.unexpectedSuccesses)
    passed = result.testsRun - failed - len(result.skipped) - len(result.expectedFailures)
    print_times(result.seconds)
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
    sys.exit(main(sys.argv[1:]))
