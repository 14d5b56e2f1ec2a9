"""tallisk-check's deadline under Wine, against a stand-in for a slow file
server: a FUSE file system (slow_folders.py) mounted below the test root,
whose entries answer a lookup only after a set time, or never. Release 8.6's
record points into it.

Shown end to end: --timeout 3 ends in about 3 s with the unanswered value
"timed out" and the others checked, its output in a file and on a pipe that
closes on time while the helper process still waits; an answer that comes
inside the deadline counts; four slow values of one release cost one wait,
and their answers, arriving out of order, leave the report in its own
order; the default deadline gives a monitoring line in about 8 s with a
folder that never answers; a bad --timeout is a usage error. The 32-bit
release exe keeps the deadline too. The deadline covers the report file:
--output on the share that never answers ends about 0.3 s past the deadline
with status 3 and one line saying so (the file's helper left waiting), a
rename still waiting at the deadline is told as one that may yet replace the
file (in a build of tallisk-check whose renames wait: see
console/slow_renames.cpp for why not on the stand-in share), and a relative
--output name is the caller's folder's, not the helper's.

Times are asserted with wide margins: the machine may be loaded, and the
point is that a run ends near its deadline, never when the lookup would.

Standard error goes to a file whenever standard output is a pipe: Wine
starts every process with its parent's Linux standard error (where Wine
writes its own messages), whatever Windows handles it is given, so under
Wine a helper still waiting holds a caller's standard error pipe open.
Windows passes a process only the handles it inherits.
"""

import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / 'scripts'))
sys.path.insert(0, str(REPO / 'tests' / 'wine'))
import waits  # noqa: E402
from wine_session import (BUILD, bin32, bin64, shared_session, split_wine_output, wine_command,  # noqa: E402
                          wow64_problem)
from catalogue import KEY_PATH, VALUE_NAMES  # noqa: E402
from sample_fixture import require_built, run_fixture  # noqa: E402
sys.path.insert(0, str(REPO / 'tests' / 'contracts'))
import contracts  # noqa: E402
from slow_folders import NEVER, SlowFolders, folder_helpers  # noqa: E402

CHECK64 = bin64('tallisk-check.exe')
CHECK32 = bin32('tallisk-check.exe')
# tallisk-check with renames that wait 6 s (console/slow_renames.cpp).
SLOW_RENAMES = bin64('slow_renames_check.exe')

KEY = 'HKLM\\' + KEY_PATH.format(320)
NAMES = [template.format(320) for template in VALUE_NAMES]

# One Windows folder query costs several lookups (about six under this
# Wine), each waiting its entry's time.
SLOW_ENTRIES = {
    'never': NEVER,
    'quick': 0.1,
    # Four slow entries whose answers come in another order than the report's.
    'slow1': '0.5:file',
    'slow2': 0.4,
    'slow3': '0.3:missing',
    'slow4': 0.2,
}

# Beyond the deadline: the time Wine takes to start the program before its
# clock starts, and to end it, on a loaded machine.
MARGIN = 4.0

# Runs of each exe with every folder hung and a local report file, on a
# machine with both cores busy: the most helpers that wait at once, so that
# every run waits on its folders to the end.
LOADED_RUNS = 4
DEAD_SHARE_RUNS = 10


class BusyCores:
    """Two processes that keep both cores busy while the block runs."""

    def __enter__(self):
        self.processes = [subprocess.Popen([sys.executable, '-c', 'while True: pass'], stdin=subprocess.DEVNULL)
                          for _ in range(2)]
        return self

    def __exit__(self, *exc):
        for process in self.processes:
            process.kill()
            waits.wait(process, 30, 'a busy process to end')


class ConsoleDeadline(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        require_built(CHECK64)
        cls.session = shared_session()
        cls.root_dir = Path(tempfile.mkdtemp(prefix='deadline-', dir=BUILD))
        (cls.root_dir / 'here').mkdir()
        cls.slow = SlowFolders(cls.root_dir / 'slow', SLOW_ENTRIES, cls.session.prefix)
        try:
            cls.slow.start()
            run_fixture(cls.session, 'clear')
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        try:
            cls.slow.stop()
            run_fixture(cls.session, 'clear')
        finally:
            shutil.rmtree(cls.root_dir, ignore_errors=True)

    # -- fixture ----------------------------------------------------------------

    def here(self):
        return self.session.winpath(self.root_dir / 'here')

    def slow_path(self, name):
        return self.session.winpath(self.slow.path(name))

    def record(self, *paths):
        """Release 8.6's record with these four folder texts, in the 32-bit view."""
        self.reg('delete', KEY, '/f', check=False)
        for name, path in zip(NAMES, paths):
            self.reg('add', KEY, '/v', name, '/t', 'REG_SZ', '/d', path, '/f')

    def reg(self, *args, check=True):
        result = subprocess.run(wine_command('reg', *args, '/reg:32'), env=self.session.env,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        if check and result.returncode != 0:
            self.fail(f'reg {" ".join(args)} failed: {result.stderr!r}')

    def setUp(self):
        self.started = time.monotonic()

    def tearDown(self):
        self.reg('delete', KEY, '/f', check=False)
        # Every test starts with every helper place free.
        self.slow.end_helpers()

    def timed(self, *args, exe=CHECK64):
        """(the run, seconds from start to its end); output in files."""
        began = time.monotonic()
        result = self.session.run(exe, *args, timeout=180)
        return result, time.monotonic() - began

    def piped(self, *args, exe=CHECK64):
        """(stdout, stderr, status, seconds until standard output closed and
        the process ended), with standard output read through a pipe as a
        monitoring agent reads it (standard error in a file: see above). A
        helper that held the pipe would keep it open until the file system
        is taken down."""
        with tempfile.TemporaryFile(dir=self.root_dir) as err:
            began = time.monotonic()
            process = subprocess.Popen(wine_command(exe, *args), env=self.session.env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=err)
            try:
                out, _ = waits.communicate(process, 120, f'tallisk-check {" ".join(args)} to end and close its output')
            except waits.WaitExpired as expired:
                self.fail(str(expired))
            seconds = time.monotonic() - began
            err.seek(0)
            own, _ = split_wine_output(err.read())
        return out, own, process.returncode, seconds

    def assert_near_deadline(self, seconds, deadline, what):
        # It waited for the answers, and stopped waiting at the deadline.
        self.assertGreaterEqual(seconds, deadline - 0.5, what)
        self.assertLess(seconds, deadline + MARGIN, what)

    # -- tests -------------------------------------------------------------------

    def test_timeout_3_ends_in_about_3_s_with_the_value_timed_out_and_the_others_checked(self):
        gui = self.slow_path('never')
        self.record(self.here(), self.here(), gui, self.here())
        expected = (f'Checking Version 8.6\r\nAPRSYS320_GUI = {gui} Not checked: no answer within 3 s\r\n').encode()
        explanation = b'tallisk-check: not checked: 1 folder query got no answer in time (8.6: APRSYS320_GUI)\r\n'

        result, seconds = self.timed('--timeout', '3', 'V8.6')
        self.assertEqual((result.stdout, result.stderr, result.returncode), (expected, explanation, 4),
                         result.transcript())
        self.assert_near_deadline(seconds, 3, 'output to files')

        out, err, status, seconds = self.piped('--timeout', '3', 'V8.6')
        self.assertEqual((out, err, status), (expected, explanation, 4))
        self.assert_near_deadline(seconds, 3, 'output on pipes')

        result, seconds = self.timed('--timeout=3', '--json', 'V8.6')
        document = contracts.json_document(result.stdout)
        self.assertEqual(document['verdict'], 'not checked')
        self.assertEqual([(value['state'], value['detail']) for value in document['releases'][0]['values']],
                         [('ok', None), ('ok', None), ('not checked', 'timed out'), ('ok', None)])
        self.assertEqual(document['releases'][0]['values'][2]['path'], gui)
        self.assert_near_deadline(seconds, 3, 'JSON')
        # The folder never answered: every run ended while its lookup waited.
        self.assertNotIn('never', {lookup['name'] for lookup in self.slow.lookups() if lookup['began'] >= self.started})

    def test_an_answer_inside_the_deadline_counts(self):
        self.record(self.here(), self.here(), self.slow_path('quick'), self.here())
        result, _ = self.timed('V8.6')
        self.assertEqual(result.stdout, b'Checking Version 8.6\r\nNo problems found.\r\n', result.transcript())
        self.assertEqual(result.returncode, 0)
        self.assertIn('quick', {lookup['name'] for lookup in self.slow.lookups()})

    def test_four_slow_values_cost_one_wait_and_keep_the_report_order(self):
        slow = [self.slow_path(f'slow{i}') for i in range(1, 5)]
        self.record(*slow)
        already = len(self.slow.lookups())
        result, seconds = self.timed('--timeout', '120', 'V8.6')
        self.assertEqual(result.stdout, (f'Checking Version 8.6\r\nAPRSYS320_ENGXEQ = {slow[0]} Not a directory\r\n'
                                         f'APRSYS320_GUI = {slow[2]} Not a directory\r\n').encode(),
                         result.transcript())
        self.assertEqual(result.returncode, 1)

        lookups = self.slow.lookups()[already:]
        spans = {}
        for lookup in lookups:
            began, ended = spans.get(lookup['name'], (lookup['began'], lookup['ended']))
            spans[lookup['name']] = (min(began, lookup['began']), max(ended, lookup['ended']))
        self.assertEqual(sorted(spans), ['slow1', 'slow2', 'slow3', 'slow4'])
        # All four were being looked up at one moment ...
        self.assertLess(max(began for began, _ in spans.values()), min(ended for _, ended in spans.values()))
        # ... so the run took less than the four waits one after another.
        self.assertLess(seconds, sum(ended - began for began, ended in spans.values()))
        # The answers did not come in report order.
        last_lookup = {name: ended for name, (_, ended) in spans.items()}
        arrival = sorted(last_lookup, key=last_lookup.get)
        self.assertNotEqual(arrival, sorted(arrival))

        document = contracts.json_document(self.timed('--json', 'V8.6')[0].stdout)
        self.assertEqual([value['detail'] for value in document['releases'][0]['values']],
                         ['is a file', None, 'missing', None])

    def test_the_default_deadline_gives_a_monitoring_line_in_about_8_s(self):
        self.record(self.here(), self.slow_path('never'), self.here(), self.here())
        out, err, status, seconds = self.piped('--format', 'nagios', 'V8.6')
        self.assertEqual(out, b'TALLISK WARNING - not checked: 1 folder query got no answer in time '
                              b'(8.6: APRSYS320_ENG) | problems=0;;0;0 checked=1;;;0 unchecked=1;0;;0\n')
        self.assertEqual(status, 1)
        self.assertTrue(err.startswith(b'tallisk-check: not checked: '), err)
        self.assert_near_deadline(seconds, 8, 'default deadline')
        # The margin for load cannot tell 8 s from 10 s; the text says which.
        text = self.timed('V8.6')[0]
        self.assertIn(b' Not checked: no answer within 8 s\r\n', text.stdout, text.transcript())

    def test_output_on_a_share_that_never_answers_ends_just_past_the_deadline(self):
        self.record(self.here(), self.here(), self.here(), self.here())
        # A file in the folder whose lookup never returns: creating its
        # temporary waits forever. The stand-in is read-only as well, so
        # nothing can be left part-written in it, however late the helper is.
        report = self.slow_path('never') + '\\report.txt'
        failure = f'could not write "{report}" within the deadline (3 s); the file is unchanged'.encode()
        for extra, expected_out in (([], b''), (['--format', 'nagios'], b'TALLISK UNKNOWN - ' + failure + b'\n')):
            out, err, status, seconds = self.piped('--timeout', '3', '--output', report, *extra, 'V8.6')
            self.assertEqual((out, err, status), (expected_out, b'tallisk-check: ' + failure + b'\r\n', 3), extra)
            self.assert_near_deadline(seconds, 3.3, f'--output {extra}')
        # The lookup is still waiting: the run ended without it.
        self.assertNotIn('never', {lookup['name'] for lookup in self.slow.lookups() if lookup['began'] >= self.started})

    def test_a_rename_the_server_has_not_finished_is_told_and_leaves_the_file_whole(self):
        # The renames of SLOW_RENAMES wait 6 s in its helper, as a file
        # server's can (the stand-in share cannot hold one: see the program).
        require_built(SLOW_RENAMES)
        self.record(self.here(), self.here(), self.here(), self.here())
        folder = self.root_dir / 'slow-renames'
        folder.mkdir()
        report = folder / 'report.txt'
        report.write_bytes(b'the last report\r\n')
        target = self.session.winpath(report)
        words = (f'could not write "{target}" within the deadline (3 s); the file may have been replaced by a '
                 'rename the file server had not finished').encode()
        out, err, status, seconds = self.piped('--timeout', '3', '--format', 'nagios', '--output', target, 'V8.6',
                                               exe=SLOW_RENAMES)
        self.assertEqual((out, err, status), (b'TALLISK UNKNOWN - ' + words + b'\n', b'tallisk-check: ' + words + b'\r\n', 3))
        self.assert_near_deadline(seconds, 3.3, 'a rename not finished')
        # Once the rename is done, the file is the new report, whole, and
        # nothing is left beside it.
        waits.until(lambda: sorted(path.name for path in folder.iterdir()) == ['report.txt'], 30,
                    'the rename to finish')
        self.assertTrue(report.read_bytes().startswith(b'TALLISK OK - 1 release checked, no problem found | '))

    def test_a_relative_output_name_is_the_callers_folder(self):
        self.record(self.here(), self.here(), self.here(), self.here())
        folder = self.root_dir / 'caller'
        folder.mkdir(exist_ok=True)
        result = self.session.run(CHECK64, '--output', 'report.txt', 'V8.6', cwd=folder, timeout=120)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b'', b''), result.transcript())
        self.assertEqual((folder / 'report.txt').read_bytes(), b'Checking Version 8.6\r\nNo problems found.\r\n')
        self.assertEqual(sorted(path.name for path in folder.iterdir()), ['report.txt'])

    def test_a_bad_timeout_is_a_usage_error(self):
        for args in (['--timeout'], ['--timeout', '0'], ['--timeout', '3601'], ['--timeout', '2.5'],
                     ['--timeout', '-1'], ['--timeout='], ['--timeout', 'ten', 'V8.6']):
            result = self.session.run(CHECK64, *args)
            self.assertEqual((result.returncode, result.stdout), (2, b''), result.transcript())
            self.assertTrue(result.stderr.startswith(b'tallisk-check: '), result.transcript())
            self.assertIn(b'timeout', result.stderr)

    def test_with_every_folder_hung_each_run_writes_its_local_file_on_a_loaded_machine(self):
        self.record(*[self.slow_path('never')] * 4)
        report = self.root_dir / 'here' / 'last.json'
        written = {}
        with BusyCores():
            for name, exe in (('64-bit', CHECK64), ('32-bit release', CHECK32)):
                written[name] = 0
                for _ in range(LOADED_RUNS):
                    report.unlink(missing_ok=True)
                    result, _ = self.timed('--timeout', '2', '--json', '--output', self.session.winpath(report),
                                           'V8.6', exe=exe)
                    self.assertIn(result.returncode, (3, 4), result.transcript())
                    if result.returncode == 4 and report.exists():
                        written[name] += 1
                        self.assertEqual(contracts.json_document(report.read_bytes())['verdict'], 'not checked')
                self.slow.end_helpers()  # before the other exe's runs
        print(''.join(f'\n  {name}: {count} of {LOADED_RUNS} runs wrote the file'
                      for name, count in written.items()), end=' ', flush=True)
        self.assertEqual(written, {name: LOADED_RUNS for name in written})

    def test_ten_runs_against_a_dead_share_leave_four_helpers_on_folders_and_four_on_writes(self):
        self.record(*[self.slow_path('never')] * 4)
        report = self.slow_path('never') + '\\report.txt'
        lines = []
        for _ in range(DEAD_SHARE_RUNS):
            result, _ = self.timed('--timeout', '1', '--output', report, 'V8.6')
            self.assertEqual(result.returncode, 3, result.transcript())
            lines.append(result.stderr)
        # A helper that found no place may take a moment to end after its answer.
        waits.until(lambda: len(folder_helpers(self.session.prefix)) <= 8, 30, 'the helpers without a place to end')
        left = folder_helpers(self.session.prefix)
        print(f'\n  {len(left)} helpers left after {DEAD_SHARE_RUNS} runs', end=' ', flush=True)
        self.assertEqual(len(left), 8)
        # The first four runs waited for the file; the others found no place
        # for their writes, and left nothing more.
        waited = b'within the deadline (1 s); the file is unchanged\r\n'
        no_place = b': four helpers of earlier runs still wait to write report files; the file is unchanged\r\n'
        self.assertTrue(all(line.endswith(waited) for line in lines[:4]), lines)
        self.assertTrue(all(line.endswith(no_place) for line in lines[4:]), lines)
        # Past its place, a run's folders are not checked, and it says why.
        result, _ = self.timed('--timeout', '1', 'V8.6')
        self.assertEqual(result.returncode, 4, result.transcript())
        self.assertIn(b'Not checked: four folder helpers of earlier runs still wait for a file server\r\n',
                      result.stdout)
        self.assertEqual(len(folder_helpers(self.session.prefix)), 8)

    def test_the_32_bit_release_exe_keeps_the_deadline(self):
        require_built(CHECK32)
        problem = wow64_problem()
        if problem:
            raise AssertionError(problem)
        self.record(self.here(), self.here(), self.slow_path('never'), self.here())
        # The emulated 32-bit route starts the program's clock late: measure
        # what a run costs it without any wait, and allow that on top.
        _, _, _, overhead = self.piped('--version', exe=CHECK32)
        out, err, status, seconds = self.piped('--timeout', '3', '--format', 'nagios', 'V8.6', exe=CHECK32)
        self.assertEqual(out, b'TALLISK WARNING - not checked: 1 folder query got no answer in time '
                              b'(8.6: APRSYS320_GUI) | problems=0;;0;0 checked=1;;;0 unchecked=1;0;;0\n', err)
        self.assertEqual(status, 1)
        self.assertLess(seconds, 3 + overhead + MARGIN)


if __name__ == '__main__':
    unittest.main()
