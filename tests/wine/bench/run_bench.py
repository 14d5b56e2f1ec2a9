#!/usr/bin/env python3
"""Runs the benchmarks and the repetition check in one Wine session and prints
their figures; scripts/bench.sh is the way in (it builds first).

Each part is measured on its own and prints its detail as it goes; a part
that cannot be measured says why and the others still run. Then a summary:
one line per figure, "name=value", its goal and whether it was met:

    check_all_ratio=1.021  goal <= 1.05  met

A figure that could not be measured reads "name=n/a ... not measured". Exits
non-zero when a figure could not be measured or a leak was seen; a timing or
size that misses its goal is printed as missed and does not fail the run.

    run_bench.py [--quick]
"""

import argparse
import os
import shutil
import sys
import tempfile
import time
from pathlib import Path
from typing import Callable, NamedTuple

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[2] / 'scripts'))
sys.path.insert(0, str(HERE))
from wine_session import BUILD, WineSession, bin32, bin64  # noqa: E402
from bench_figures import LEAK_LIMITS, BenchError  # noqa: E402
import bench_figures  # noqa: E402
from deadline_overrun import measure as deadline_overrun_ms  # noqa: E402

BENCH = bin64('tallisk-bench.exe')
FIXTURE = bin64('tallisk-fixture.exe')
APP64 = bin64('Tallisk.exe')
BASELINE64 = bin64('tallisk-minimal-dialog.exe')
RELEASE32 = bin32('Tallisk.exe')
CONSOLE32 = bin32('tallisk-check.exe')


class Settings(NamedTuple):
    check_all_repetitions: int
    launches: int        # start-ups of each program
    leak_runs: int       # Check All runs in one process
    copies: int          # clipboard hand-overs in one process
    deadline_runs: int   # console runs past a folder that never answers


FULL = Settings(check_all_repetitions=1000, launches=40, leak_runs=2000, copies=500, deadline_runs=7)
QUICK = Settings(check_all_repetitions=100, launches=5, leak_runs=300, copies=100, deadline_runs=3)


class Goal(NamedTuple):
    text: str                       # printed beside the figure
    holds: Callable[[float], bool]
    # A leak fails the run; a timing or size beyond its goal is only missed.
    fails_run: bool = False


def at_most(limit):
    return Goal(f'<= {limit:g}', lambda value: value <= limit)


# Every figure of the summary, in the order it is printed.
GOALS = {
    'check_all_ratio': at_most(1.05),
    'startup_ratio': at_most(1.05),
    'exe_kib': at_most(128),
    'console_kib': at_most(128),
    'deadline_overrun_ms': Goal('< 300', lambda value: value < 300),
    'deadline_output_overrun_ms': Goal('< 300', lambda value: value < 300),
    'deadline_output_written_percent': Goal('= 100', lambda value: value == 100),
}


def leak_names(run):
    """The summary's leak figures of one repetition run."""
    return tuple(f'leak_{run}_{limit.suffix}' for limit in LEAK_LIMITS)


for _run in ('check_all', 'clipboard'):
    GOALS.update({name: Goal(limit.goal, limit.holds, fails_run=True)
                  for name, limit in zip(leak_names(_run), LEAK_LIMITS)})


def load():
    """The load averages and the number of processors, as one note."""
    one, five, _ = os.getloadavg()
    return f'load average {one:.2f} (1 min), {five:.2f} (5 min) on {os.cpu_count()} cores'


def require_built(*exes):
    for exe in exes:
        if not exe.is_file():
            raise BenchError(f'{exe} is not built (scripts/build.sh)')


class Bench:
    """What the parts share: the run's settings, one Wine session and the
    sample machine in it. Each is set up when a part first needs it; a
    failure to set it up is kept and given to every part that needs it."""

    def __init__(self, settings):
        self.settings = settings
        self._session = None
        self._sample_dir = None
        self._sample_root = None
        self._failed = {}  # what could not be set up: why

    def _once(self, what, make):
        if what in self._failed:
            raise BenchError(self._failed[what])
        try:
            return make()
        except Exception as error:
            self._failed[what] = f'{what} could not be set up: {describe(error)}'
            raise BenchError(self._failed[what]) from error

    def session(self):
        if self._session is None:
            def start():
                session = WineSession('bench', display=True)
                session.start()
                return session
            self._session = self._once('the Wine session', start)
        return self._session

    def sample_root(self):
        """The Windows path under which the sample machine is applied."""
        if self._sample_root is None:
            session = self.session()

            def apply():
                require_built(FIXTURE)
                self._sample_dir = Path(tempfile.mkdtemp(prefix='bench-sample-', dir=BUILD))
                root = session.winpath(self._sample_dir)
                fixture(session, 'apply-sample', root)
                return root
            self._sample_root = self._once('the sample machine', apply)
        return self._sample_root

    def run(self, *args):
        """tallisk-bench's figures; its detail is printed once it ends."""
        require_built(BENCH)
        session = self.session()
        began = time.monotonic()
        print(f'# tallisk-bench {" ".join(map(str, args))}; {load()}', flush=True)
        result = session.run(BENCH, *map(str, args), timeout=900)
        figures = bench_figures.parse(result)
        for line in result.stdout.decode().splitlines():
            if '=' in line:
                print(line.rstrip('\r'))
        print(f'# took {time.monotonic() - began:.1f} s; {load()}', flush=True)
        return figures

    def close(self):
        try:
            if self._sample_root is not None:
                try:
                    fixture(self._session, 'clear')
                except Exception as error:
                    # The session's prefix is thrown away at its next start.
                    print(f'run_bench: the sample machine was not cleared: {describe(error)}', file=sys.stderr)
        finally:
            if self._session is not None:
                self._session.stop()
            if self._sample_dir is not None:
                shutil.rmtree(self._sample_dir, ignore_errors=True)


def fixture(session, *args):
    result = session.run(FIXTURE, *args)
    if result.returncode != 0:
        raise BenchError(f'tallisk-fixture {" ".join(args)} failed:\n' + result.transcript())


def describe(error):
    return str(error) if isinstance(error, BenchError) else f'{type(error).__name__}: {error}'


def pick(figures, *names):
    missing = [name for name in names if name not in figures]
    if missing:
        raise BenchError('tallisk-bench printed no ' + ', '.join(missing))
    return {name: figures[name] for name in names}


# -- the parts: each gives its summary figures as {name: text} -------------

def check_all(bench):
    figures = bench.run('check-all', bench.sample_root(), bench.settings.check_all_repetitions)
    return pick(figures, 'check_all_ratio')


def startup(bench):
    require_built(APP64, BASELINE64)
    session = bench.session()
    figures = bench.run('startup', session.winpath(APP64), session.winpath(BASELINE64), bench.settings.launches)
    return pick(figures, 'startup_ratio')


def kib(exe):
    require_built(exe)
    return f'{exe.stat().st_size / 1024:.1f}'


def exe_size(bench):
    return {'exe_kib': kib(RELEASE32)}


def console_size(bench):
    return {'console_kib': kib(CONSOLE32)}


def leak_figures(figures, prefix):
    return pick(figures, *(prefix + limit.suffix for limit in LEAK_LIMITS))


def repeated_check_all(bench):
    figures = bench.run('leaks', bench.sample_root(), bench.settings.leak_runs)
    # Runs that gave another text did other work than the one meant.
    if figures.get('leak_check_all_text_mismatches') != '0':
        raise BenchError('Check All did not give the sample machine\'s text on every run '
                         f'(leak_check_all_text_mismatches={figures.get("leak_check_all_text_mismatches")})')
    return leak_figures(figures, 'leak_check_all_')


def repeated_copy(bench):
    figures = bench.run('clipboard-leaks', bench.settings.copies)
    # A copy that never reached the clipboard handed nothing over.
    if figures.get('leak_clipboard_open_failures') != '0' or figures.get('leak_clipboard_text_intact') != '1':
        raise BenchError('the copies did not all reach the clipboard (leak_clipboard_open_failures='
                         f'{figures.get("leak_clipboard_open_failures")}, leak_clipboard_text_intact='
                         f'{figures.get("leak_clipboard_text_intact")})')
    return leak_figures(figures, 'leak_clipboard_')


def deadline_overrun(bench):
    runs = bench.settings.deadline_runs
    overrun, output_overrun, written = deadline_overrun_ms(runs)
    print(f'# --output on the local disk with a folder that never answers: {written} of {runs} runs wrote it')
    return {'deadline_overrun_ms': str(round(overrun)), 'deadline_output_overrun_ms': str(round(output_overrun)),
            'deadline_output_written_percent': str(round(100 * written / runs))}


# A part is a function of the Bench that gives its summary figures; each of
# them needs a goal in GOALS. A failure anywhere in it leaves just its own
# figures unmeasured.
class Part(NamedTuple):
    name: str
    measure: Callable[[Bench], dict]
    figures: tuple   # the summary figures it gives


PARTS = (
    Part('Check All against the bare calls', check_all, ('check_all_ratio',)),
    Part('start-up against a bare dialog', startup, ('startup_ratio',)),
    Part('size of Tallisk.exe', exe_size, ('exe_kib',)),
    Part('size of tallisk-check.exe', console_size, ('console_kib',)),
    Part('repeated Check All', repeated_check_all, leak_names('check_all')),
    Part('repeated Copy', repeated_copy, leak_names('clipboard')),
    Part('console output past its deadline', deadline_overrun,
         ('deadline_overrun_ms', 'deadline_output_overrun_ms', 'deadline_output_written_percent')),
)


def measure(part, bench):
    """The part's summary figures, or None (having said why) when it could
    not be measured."""
    print(f'# {part.name}', flush=True)
    try:
        figures = part.measure(bench)
        if set(figures) != set(part.figures):
            raise BenchError(f'gave {sorted(figures)}, not {sorted(part.figures)}')
        for value in figures.values():
            float(value)  # a figure that is no number was not measured
        return figures
    except Exception as error:  # one part's failure must not stop the others
        print(f'run_bench: {part.name}: not measured: {describe(error)}', file=sys.stderr, flush=True)
        return None


def verdict(name, value):
    """'met', 'missed' or 'LEAK' for a measured figure."""
    goal = GOALS[name]
    if goal.holds(float(value)):
        return 'met'
    return 'LEAK' if goal.fails_run else 'missed'


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--quick', action='store_true', help='fewer repetitions (a smoke run, noisier figures)')
    args = parser.parse_args(argv)
    settings = QUICK if args.quick else FULL

    began = time.monotonic()
    summary = {}       # name: value text, for the figures measured
    unmeasured = []    # names of the parts that could not be measured
    bench = Bench(settings)
    try:
        for part in PARTS:
            figures = measure(part, bench)
            if figures is None:
                unmeasured.append(part.name)
            else:
                summary.update(figures)
    finally:
        bench.close()

    print(f'# summary of the {"quick" if args.quick else "full"} run ({time.monotonic() - began:.0f} s); {load()}')
    width = max(len(name) for name in GOALS) + 8
    verdicts = {}
    for name, goal in GOALS.items():
        value = summary.get(name)
        verdicts[name] = verdict(name, value) if value is not None else 'not measured'
        line = f'{name}={value if value is not None else "n/a"}'
        print(f'{line:<{width}} goal {goal.text:<8}  {verdicts[name]}')
    leaks = [name for name, said in verdicts.items() if said == 'LEAK']
    missed = [name for name, said in verdicts.items() if said == 'missed']
    print(f'# not measured: {", ".join(unmeasured) or "none"}; leaks: {", ".join(leaks) or "none"}; '
          f'goals missed: {", ".join(missed) or "none"}', flush=True)
    return 1 if unmeasured or leaks else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
