#!/usr/bin/env python3
"""Runs the benchmarks and the repetition check in one Wine session and prints
their figures; scripts/bench.sh is the way in (it builds first).

Prints every figure tallisk-bench gives, then a summary of one name=value per
line: check_all_ratio, startup_ratio, exe_kib (Tallisk.exe), console_kib
(tallisk-check.exe) and the leak figures. Exits
non-zero only when something could not be measured or a leak was seen;
missing a performance target is reported, not failed.

    run_bench.py [--quick]
"""

import argparse
import os
import shutil
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[2] / 'scripts'))
sys.path.insert(0, str(HERE))
from wine_session import BUILD, WineSession, bin32, bin64  # noqa: E402
import bench_figures  # noqa: E402

BENCH = bin64('tallisk-bench.exe')
FIXTURE = bin64('tallisk-fixture.exe')
APP64 = bin64('Tallisk.exe')
BASELINE64 = bin64('tallisk-minimal-dialog.exe')
RELEASE32 = bin32('Tallisk.exe')
CONSOLE32 = bin32('tallisk-check.exe')

TARGETS = {'check_all_ratio': 1.15, 'startup_ratio': 1.10, 'exe_kib': 128, 'console_kib': 128}


def load():
    """The 1-minute load average and the number of processors, as one note."""
    one, five, _ = os.getloadavg()
    return f'load average {one:.2f} (1 min), {five:.2f} (5 min) on {os.cpu_count()} cores'


def run(session, *args, timeout=900):
    began = time.monotonic()
    print(f'# tallisk-bench {" ".join(map(str, args))}; {load()}', flush=True)
    result = session.run(BENCH, *args, timeout=timeout)
    figures = bench_figures.parse(result)
    for line in result.stdout.decode().splitlines():
        if '=' in line:
            print(line.rstrip('\r'))
    print(f'# took {time.monotonic() - began:.1f} s; {load()}', flush=True)
    return figures


def fixture(session, *args):
    result = session.run(FIXTURE, *args)
    if result.returncode != 0:
        raise bench_figures.BenchError(f'tallisk-fixture {" ".join(args)} failed:\n' + result.transcript())


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--quick', action='store_true', help='fewer repetitions (a smoke run, noisier figures)')
    args = parser.parse_args(argv)
    repetitions, launches, leak_runs, copies = (100, 5, 300, 100) if args.quick else (1000, 40, 2000, 500)

    for exe in (BENCH, FIXTURE, APP64, BASELINE64, RELEASE32, CONSOLE32):
        if not exe.is_file():
            print(f'run_bench: {exe} is not built (scripts/build.sh)', file=sys.stderr)
            return 1

    summary = {}
    leaks = []
    root_dir = Path(tempfile.mkdtemp(prefix='bench-sample-', dir=BUILD))
    try:
        with WineSession('bench', display=True) as session:
            root = session.winpath(root_dir)
            fixture(session, 'apply-sample', root)
            try:
                figures = run(session, 'check-all', root, repetitions)
                summary['check_all_ratio'] = figures['check_all_ratio']

                figures = run(session, 'startup', session.winpath(APP64), session.winpath(BASELINE64), launches)
                summary['startup_ratio'] = figures['startup_ratio']

                figures = run(session, 'leaks', root, leak_runs)
                leaks += [f'Check All: {p}' for p in bench_figures.leak_problems(figures, 'leak_check_all_')]
                if figures['leak_check_all_text_mismatches'] != '0':
                    leaks.append('Check All: the text changed between runs')
                for name in ('handle_growth', 'private_growth_kib', 'committed_private_growth_kib',
                             'heap_busy_growth_bytes'):
                    summary['leak_' + name] = figures['leak_check_all_' + name]

                figures = run(session, 'clipboard-leaks', copies)
                leaks += [f'Copy: {p}' for p in bench_figures.leak_problems(figures, 'leak_clipboard_')]
                for name in ('handle_growth', 'committed_private_growth_kib', 'heap_busy_growth_bytes'):
                    summary['clipboard_' + name] = figures['leak_clipboard_' + name]
            finally:
                fixture(session, 'clear')
    except bench_figures.BenchError as error:
        print(f'run_bench: {error}', file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(root_dir, ignore_errors=True)

    summary['exe_kib'] = f'{RELEASE32.stat().st_size / 1024:.1f}'
    summary['console_kib'] = f'{CONSOLE32.stat().st_size / 1024:.1f}'
    summary['leaks'] = 'none' if not leaks else 'FOUND'

    print('# summary (targets: ' + ', '.join(f'{k} <= {v}' for k, v in TARGETS.items())
          + '; leaks: no handle growth, heap growth <= '
          + f'{bench_figures.HEAP_GROWTH_LIMIT_BYTES} bytes, private growth < '
          + f'{bench_figures.PRIVATE_GROWTH_LIMIT_KIB} KiB)')
    for name in TARGETS:
        print(f'{name}={summary[name]}')
        if float(summary[name]) > TARGETS[name]:
            print(f'# {name} is over its target of {TARGETS[name]}')
    for name, value in summary.items():
        if name not in TARGETS:
            print(f'{name}={value}')
    for problem in leaks:
        print(f'# leak: {problem}')
    return 1 if leaks else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
