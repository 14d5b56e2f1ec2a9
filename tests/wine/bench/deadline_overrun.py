#!/usr/bin/env python3
"""How far past its deadline tallisk-check closes its output when a folder
never answers: the 64-bit build, --timeout 2, release 8.6 with one value on
a slow file system (tests/wine/slow_folders.py) whose lookup never returns,
standard output read through a pipe as a monitoring agent reads it. The
time runs from starting the program until its standard output has closed
and it has ended; the overrun is that time less the 2 s deadline, the median
of the runs. (Standard error is not on a pipe: under Wine every process
starts with its parent's Linux standard error, whatever Windows handles it
is given, so the helper still waiting would hold that pipe open.)

The same runs with --timeout 3 and --output naming a file in the folder
that never answers: the report file gets 0.3 s past the deadline, so the
output overrun is the time less 3.3 s.

And as many runs with --timeout 2 and --output naming a file on the local
disk, the folder never answering: each must write the file, as the folders
leave it its reserve; the runs written are counted out of the runs tried.
The helpers left waiting are ended after every round, so that each run
finds a helper place free.

Prints the detail of each run, then the lines

    deadline_overrun_ms=N (goal < 300)
    deadline_output_overrun_ms=N (goal < 300)
    deadline_output_written=W/N (goal: every run)

and exits 0; exits non-zero, saying why, when it cannot measure (a run
that does not give the expected status line, or pipes still open after a
minute).

    deadline_overrun.py [--runs N]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[2] / 'scripts'))
sys.path.insert(0, str(HERE.parent))
import waits  # noqa: E402
from wine_session import BUILD, WineSession, bin64, wine_command  # noqa: E402
from slow_folders import NEVER, SlowFolders  # noqa: E402

CHECK64 = bin64('tallisk-check.exe')
DEADLINE_SECONDS = 2
OUTPUT_DEADLINE_SECONDS = 3
OUTPUT_GRACE_SECONDS = 0.3
GOAL_MS = 300
KEY = r'HKLM\SOFTWARE\AspenTech\Setup\Products\ASPENPLUS320\Destinations'
EXPECTED = (b'TALLISK WARNING - not checked: 1 folder query got no answer in time (8.6: APRSYS320_GUI) | '
            b'problems=0;;0;0 checked=1;;;0 unchecked=1;0;;0\n')


class CannotMeasure(RuntimeError):
    pass


def reg(session, *args):
    result = subprocess.run(wine_command('reg', *args, '/reg:32', '/f'), env=session.env,
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    if result.returncode != 0:
        raise CannotMeasure(f'reg {" ".join(args)} failed: {result.stderr.decode(errors="replace")}')


def one_run(session, output=None):
    """Seconds from start until its output closed and it ended; with output,
    the report goes to that file on the folder that never answers (it is
    never written)."""
    began = time.monotonic()
    deadline = OUTPUT_DEADLINE_SECONDS if output else DEADLINE_SECONDS
    extra = ['--output', output] if output else []
    process = subprocess.Popen(wine_command(CHECK64, '--timeout', str(deadline), *extra, '--format', 'nagios',
                                            'V8.6'),
                               env=session.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    try:
        out, _ = waits.communicate(process, 60, 'tallisk-check to end and close its output')
    except waits.WaitExpired as expired:
        raise CannotMeasure(str(expired)) from None
    closed = time.monotonic() - began
    expected, status = EXPECTED, 1
    if output:
        expected = (f'TALLISK UNKNOWN - could not write "{output}" within the deadline '
                    f'({OUTPUT_DEADLINE_SECONDS} s); the file is unchanged\n').encode()
        status = 3
    if out != expected or process.returncode != status:
        raise CannotMeasure(f'unexpected run: status {process.returncode}, output {out!r}')
    return closed


def written_run(session, local):
    """Whether a run with --output on the local disk wrote it. (No pipe is
    given to it: the helper left waiting would hold it open.)"""
    local.unlink(missing_ok=True)
    result = subprocess.run(wine_command(CHECK64, '--timeout', str(DEADLINE_SECONDS), '--format', 'nagios',
                                         '--output', session.winpath(local), 'V8.6'),
                            env=session.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, timeout=60)
    return result.returncode == 1 and local.is_file() and local.read_bytes() == EXPECTED


def measure(runs):
    if not CHECK64.is_file():
        raise CannotMeasure(f'{CHECK64} is not built')
    root = Path(tempfile.mkdtemp(prefix='deadline-bench-', dir=BUILD))
    try:
        (root / 'here').mkdir()
        with WineSession('bench-deadline', display=False) as session, \
                SlowFolders(root / 'slow', {'never': NEVER}, session.prefix) as slow:
            here = session.winpath(root / 'here')
            for name, path in (('APRSYS320_ENGXEQ', here), ('APRSYS320_ENG', here),
                               ('APRSYS320_GUI', session.winpath(slow.path('never'))),
                               ('ASPENPLUS320_GUIFORMS', here)):
                reg(session, 'add', KEY, '/v', name, '/t', 'REG_SZ', '/d', path)
            report = session.winpath(slow.path('never')) + '\\report.txt'
            one_run(session)  # warms Wine up; not counted
            overruns = []
            output_overruns = []
            written = 0
            for _ in range(runs):
                overrun = (one_run(session) - DEADLINE_SECONDS) * 1000
                print(f'# output closed {overrun:+.0f} ms from the deadline; load {os.getloadavg()[0]:.2f}',
                      flush=True)
                overruns.append(overrun)
                overrun = (one_run(session, report) - OUTPUT_DEADLINE_SECONDS - OUTPUT_GRACE_SECONDS) * 1000
                print(f'# --output: closed {overrun:+.0f} ms from the deadline and the file\'s 0.3 s; '
                      f'load {os.getloadavg()[0]:.2f}', flush=True)
                output_overruns.append(overrun)
                wrote = written_run(session, root / 'here' / 'report.txt')
                written += wrote
                print(f'# --output on the local disk: {"written" if wrote else "NOT written"}; '
                      f'load {os.getloadavg()[0]:.2f}', flush=True)
                slow.end_helpers()
            return statistics.median(overruns), statistics.median(output_overruns), written
    except RuntimeError as error:
        raise CannotMeasure(str(error)) from error
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--runs', type=int, default=7)
    args = parser.parse_args(argv)
    try:
        runs = max(1, args.runs)
        overrun, output_overrun, written = measure(runs)
    except CannotMeasure as error:
        print(f'deadline_overrun: not measured: {error}', file=sys.stderr)
        return 1
    print(f'deadline_overrun_ms={round(overrun)} (goal < {GOAL_MS})')
    print(f'deadline_output_overrun_ms={round(output_overrun)} (goal < {GOAL_MS})')
    print(f'deadline_output_written={written}/{runs} (goal: every run)')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
