"""run_bench.py's verdicts, against a stand-in for the Wine session: every
figure is printed with its goal; a part that cannot be measured says so and
the others still print; the run fails for an unmeasured figure or a leak,
never for a timing or size that misses its goal.
"""

import contextlib
import io
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path
from unittest import mock

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import run_bench  # noqa: E402
from wine_session import WineRun  # noqa: E402

# What tallisk-bench prints for each of its modes on a sound machine.
SOUND = {
    'check-all': {'check_all_ratio': '1.020', 'check_all_median_us': '900.0'},
    'startup': {'startup_ratio': '1.010'},
    'leaks': {'leak_check_all_text_mismatches': '0', 'leak_check_all_handle_growth': '0',
              'leak_check_all_heap_busy_growth_bytes': '0', 'leak_check_all_private_growth_kib': '0.0',
              'leak_check_all_committed_private_growth_kib': '0.0'},
    'clipboard-leaks': {'leak_clipboard_open_failures': '0', 'leak_clipboard_text_intact': '1',
                        'leak_clipboard_handle_growth': '0', 'leak_clipboard_heap_busy_growth_bytes': '0',
                        'leak_clipboard_private_growth_kib': '0.0',
                        'leak_clipboard_committed_private_growth_kib': '0.0'},
}

SUMMARY_LINE = re.compile(r'^(\w+)=(\S+)\s+goal (.+?)\s{2,}(met|missed|LEAK|not measured)$')


# In place of a mode's figures: the run did not end in time.
HANGS = 'hangs'


class FakeSession:
    """Answers tallisk-bench and tallisk-fixture runs from a table: each
    mode's figures, a crash (None: status 5, no closing line) or HANGS."""

    def __init__(self, printed, start_error=None):
        self.printed = printed
        self.start_error = start_error
        self.starts = 0
        self.runs = []

    def __call__(self, name, display):
        return self

    def start(self):
        self.starts += 1
        if self.start_error:
            raise self.start_error
        return self

    def stop(self):
        pass

    def winpath(self, path):
        return 'Z:' + str(path).replace('/', '\\')

    def run(self, exe, *args, timeout=60):
        self.runs.append(args)
        command = ['wine64', str(exe), *args]
        if exe != run_bench.BENCH:
            return WineRun(command, 0, b'', b'')
        figures = self.printed[args[0]]
        if figures == HANGS:
            raise subprocess.TimeoutExpired(command, timeout)
        if figures is None:
            return WineRun(command, 5, b'', b'wine: Unhandled page fault\n')
        out = ''.join(f'{name}={value}\n' for name, value in figures.items()) + 'tallisk-bench: done\n'
        return WineRun(command, 0, out.encode(), b'')


class RunBenchVerdicts(unittest.TestCase):

    def setUp(self):
        scratch = tempfile.TemporaryDirectory()
        self.addCleanup(scratch.cleanup)
        self.dir = Path(scratch.name)
        # The programs need only exist; the release exes' sizes are figures.
        exes = {name: self.dir / f'{name}.exe' for name in ('BENCH', 'FIXTURE', 'APP64', 'BASELINE64')}
        for path in exes.values():
            path.write_bytes(b'MZ')
        exes['RELEASE32'] = self.exe('release', 100 * 1024)
        exes['CONSOLE32'] = self.exe('console', 90 * 1024)
        for name, path in exes.items():
            patcher = mock.patch.object(run_bench, name, path)
            patcher.start()
            self.addCleanup(patcher.stop)
        patcher = mock.patch.object(run_bench, 'BUILD', self.dir)
        patcher.start()
        self.addCleanup(patcher.stop)

    def exe(self, name, size):
        path = self.dir / f'{name}-32.exe'
        path.write_bytes(b'\0' * size)
        return path

    def bench(self, session):
        """(exit status, {figure: (value, goal, verdict)}, standard error)."""
        out, err = io.StringIO(), io.StringIO()

        # The deadline part runs its own Wine session; it fails as the
        # stand-in's would.
        def deadline_overrun_ms(runs):
            if session.start_error:
                raise session.start_error
            return 40.0, 60.0, runs

        with mock.patch.object(run_bench, 'WineSession', session), \
                mock.patch.object(run_bench, 'deadline_overrun_ms', deadline_overrun_ms), \
                contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            status = run_bench.main(['--quick'])
        summary = out.getvalue().split('# summary', 1)[1].splitlines()[1:]
        rows = {}
        for line in summary:
            match = SUMMARY_LINE.match(line)
            if match:
                rows[match[1]] = (match[2], match[3].strip(), match[4])
        return status, rows, err.getvalue()

    def test_a_sound_run_prints_every_figure_with_its_goal_and_passes(self):
        status, rows, err = self.bench(FakeSession(SOUND))
        self.assertEqual(status, 0, err)
        self.assertEqual(list(rows), list(run_bench.GOALS))
        # Each figure with a goal comes from exactly one part.
        self.assertEqual(sorted(name for part in run_bench.PARTS for name in part.figures), sorted(run_bench.GOALS))
        self.assertEqual(rows['check_all_ratio'], ('1.020', '<= 1.05', 'met'))
        self.assertEqual(rows['startup_ratio'], ('1.010', '<= 1.05', 'met'))
        self.assertEqual(rows['exe_kib'], ('100.0', '<= 128', 'met'))
        self.assertEqual(rows['console_kib'], ('90.0', '<= 128', 'met'))
        self.assertEqual(rows['leak_check_all_handle_growth'], ('0', '= 0', 'met'))
        self.assertEqual(rows['leak_clipboard_heap_busy_growth_bytes'], ('0', '<= 4096', 'met'))
        self.assertEqual(rows['deadline_overrun_ms'], ('40', '< 300', 'met'))
        self.assertEqual(rows['deadline_output_overrun_ms'], ('60', '< 300', 'met'))
        self.assertEqual(rows['deadline_output_written_percent'], ('100', '= 100', 'met'))

    def test_a_missed_timing_or_size_is_printed_and_does_not_fail_the_run(self):
        slow = dict(SOUND, **{'check-all': {'check_all_ratio': '1.060'}, 'startup': {'startup_ratio': '1.051'}})
        run_bench.CONSOLE32.write_bytes(b'\0' * (129 * 1024))
        status, rows, err = self.bench(FakeSession(slow))
        self.assertEqual(status, 0, err)
        self.assertEqual(rows['check_all_ratio'][2], 'missed')
        self.assertEqual(rows['startup_ratio'][2], 'missed')
        self.assertEqual(rows['console_kib'], ('129.0', '<= 128', 'missed'))
        self.assertEqual(rows['exe_kib'][2], 'met')

    def test_a_leak_fails_the_run(self):
        cases = [
            ('leaks', 'leak_check_all_handle_growth', '6'),
            ('leaks', 'leak_check_all_heap_busy_growth_bytes', '4097'),
            ('clipboard-leaks', 'leak_clipboard_committed_private_growth_kib', '64.0'),
        ]
        for mode, name, value in cases:
            with self.subTest(name=name):
                leaking = dict(SOUND, **{mode: dict(SOUND[mode], **{name: value})})
                status, rows, _ = self.bench(FakeSession(leaking))
                self.assertEqual(status, 1)
                self.assertEqual(rows[name][::2], (value, 'LEAK'))
                self.assertEqual([n for n, row in rows.items() if row[2] != 'met'], [name])

    def test_a_part_that_cannot_be_measured_fails_the_run_and_the_others_still_print(self):
        cases = [
            # The first part crashes: everything after it is still measured.
            ('check-all', None, ['check_all_ratio'], 'failed'),
            ('startup', {'startup_median_ms': '300'}, ['startup_ratio'], 'printed no startup_ratio'),
            ('startup', HANGS, ['startup_ratio'], 'timed out'),
            ('leaks', dict(SOUND['leaks'], leak_check_all_text_mismatches='3'),
             list(run_bench.leak_names('check_all')), "sample machine's text"),
            ('clipboard-leaks', dict(SOUND['clipboard-leaks'], leak_clipboard_open_failures='2'),
             list(run_bench.leak_names('clipboard')), 'did not all reach the clipboard'),
        ]
        for mode, printed, lost, why in cases:
            with self.subTest(mode=mode, why=why):
                status, rows, err = self.bench(FakeSession(dict(SOUND, **{mode: printed})))
                self.assertEqual(status, 1)
                self.assertIn(why, err)
                self.assertEqual(list(rows), list(run_bench.GOALS))
                for name, (value, _, verdict) in rows.items():
                    if name in lost:
                        self.assertEqual((value, verdict), ('n/a', 'not measured'), name)
                    else:
                        self.assertEqual(verdict, 'met', name)

    def test_without_wine_the_sizes_still_print_and_the_session_is_tried_once(self):
        session = FakeSession(SOUND, start_error=RuntimeError('wineserver would not start'))
        status, rows, err = self.bench(session)
        self.assertEqual(status, 1)
        self.assertEqual(session.starts, 1)
        self.assertEqual(err.count('wineserver would not start'), 5)  # each Wine part says why
        self.assertEqual({name for name, row in rows.items() if row[2] == 'met'}, {'exe_kib', 'console_kib'})

    def test_a_release_exe_not_built_loses_only_its_own_size(self):
        run_bench.RELEASE32.unlink()
        status, rows, err = self.bench(FakeSession(SOUND))
        self.assertEqual(status, 1)
        self.assertIn('is not built', err)
        self.assertEqual(rows['exe_kib'][2], 'not measured')
        self.assertEqual(rows['console_kib'][2], 'met')


if __name__ == '__main__':
    unittest.main()
