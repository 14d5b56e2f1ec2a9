"""The bounded waits of scripts/waits.py, which every harness wait goes
through: a program that never ends, a helper that keeps a pipe open after
its parent has gone, a thread, a condition and a pipe that stay silent each
fail within the limit (plus the grace a killed process gets), with the
message naming what was awaited; what comes in time is returned. Needs no
Wine."""

import os
import signal
import subprocess
import sys
import threading
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'scripts'))
import waits  # noqa: E402

LIMIT = 0.5
# The limit, the grace a killed process gets, and room for a loaded machine.
ENDS_WITHIN = LIMIT + waits.GRACE_SECONDS + 20


class BoundedWaits(unittest.TestCase):

    def started(self, script, **popen_args):
        """A shell running script in a process group of its own, ended with
        everything it started when the test ends."""
        process = subprocess.Popen(['sh', '-c', script], start_new_session=True, stdin=subprocess.DEVNULL,
                                   **popen_args)

        def end_group():
            try:
                os.killpg(process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            waits.end(process)
        self.addCleanup(end_group)
        return process

    def assert_expires(self, call, what):
        began = time.monotonic()
        with self.assertRaises(waits.WaitExpired) as raised:
            call()
        self.assertLess(time.monotonic() - began, ENDS_WITHIN)
        self.assertIn(what, str(raised.exception))
        self.assertIn(f'after {LIMIT:g} s', str(raised.exception))

    def test_a_helper_that_keeps_the_pipe_open_fails_communicate_in_time(self):
        # The shell ends at once; the sleep it leaves behind holds the pipe.
        process = self.started('sleep 300 & echo started', stdout=subprocess.PIPE)
        self.assert_expires(lambda: waits.communicate(process, LIMIT, 'the helper output to close'),
                            'the helper output to close')
        self.assertTrue(process.stdout.closed)

    def test_a_program_that_never_ends_is_killed_and_named(self):
        process = self.started('exec sleep 300')
        self.assert_expires(lambda: waits.wait(process, LIMIT, 'the sleeper to end'), 'the sleeper to end')
        self.assertEqual(process.returncode, -signal.SIGKILL)
        self.assert_expires(lambda: waits.run(['sleep', '300'], LIMIT), 'sleep 300 to end')

    def test_a_thread_a_condition_and_a_silent_pipe_fail_in_time(self):
        release = threading.Event()
        thread = threading.Thread(target=release.wait, daemon=True)
        thread.start()
        self.addCleanup(release.set)
        self.assert_expires(lambda: waits.join(thread, LIMIT, 'the worker thread'), 'the worker thread')
        self.assert_expires(lambda: waits.until(lambda: None, LIMIT, 'a file to appear'), 'a file to appear')
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, read_end)
        self.addCleanup(os.close, write_end)
        os.write(write_end, b'half a line')
        self.assert_expires(lambda: waits.read_line(read_end, LIMIT, 'the display number'), 'the display number')

    def test_what_comes_in_time_is_returned(self):
        process = self.started('echo out', stdout=subprocess.PIPE)
        self.assertEqual(waits.communicate(process, 60, 'echo'), (b'out\n', None))
        self.assertEqual(waits.wait(self.started('exit 3'), 60, 'exit 3'), 3)
        calls = iter([None, 0, 'ready'])
        self.assertEqual(waits.until(lambda: next(calls), 60, 'ready', interval=0), 'ready')
        read_end, write_end = os.pipe()
        self.addCleanup(os.close, read_end)
        os.write(write_end, b'42\nmore')
        os.close(write_end)
        self.assertEqual(waits.read_line(read_end, 60, 'a line'), b'42\n')
        self.assertEqual(waits.read_line(read_end, 60, 'the rest'), b'more')


if __name__ == '__main__':
    unittest.main()
