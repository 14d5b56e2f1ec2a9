"""Waits that end. Every wait of the test harnesses (for a process, its
pipes, a thread, a lock, a condition polled for) goes through here with a
limit, so that a program that never ends, or a helper process that keeps a
pipe open after the program has gone, fails the test that waited, with a
message saying what it waited for, instead of hanging the whole test
command.
"""

import os
import select
import subprocess
import time

# How long a killed process gets to end and let go of its pipes before the
# caller gives up on it: a process killed in the middle of a file system
# lookup ends only when the lookup returns, which may be never.
GRACE_SECONDS = 10


class WaitExpired(RuntimeError):
    """A bounded wait ran out; the text says what was awaited."""

    def __init__(self, what, seconds, detail=''):
        super().__init__(f'gave up after {seconds:g} s waiting for {what}' + (f': {detail}' if detail else ''))
        self.what = what
        self.seconds = seconds


def _named(command):
    return ' '.join(map(str, command)) if isinstance(command, (list, tuple)) else str(command)


def run(command, timeout, what=None, **popen_args):
    """subprocess.run with a limit; WaitExpired (naming what, or else the
    command) when it is still running then."""
    try:
        return subprocess.run(command, timeout=timeout, **popen_args)
    except subprocess.TimeoutExpired:
        raise WaitExpired(what or f'{_named(command)} to end', timeout) from None


def communicate(process, timeout, what, input=None):
    """process.communicate(input) with a limit on the process's end and the
    close of its pipes. When it runs out, the process is killed, its pipes
    closed without waiting for them, and WaitExpired raised."""
    try:
        return process.communicate(input, timeout=timeout)
    except subprocess.TimeoutExpired:
        end(process)
        raise WaitExpired(what, timeout) from None


def wait(process, timeout, what):
    """process.wait() with a limit; when it runs out the process is killed
    and WaitExpired raised. Returns the exit status."""
    try:
        return process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        end(process)
        raise WaitExpired(what, timeout) from None


def end(process):
    """Kills process and gives it GRACE_SECONDS to end, then closes this
    side of its pipes without reading them: never blocks for longer,
    whatever a child it left behind holds open."""
    if process.poll() is None:
        process.kill()
        try:
            process.wait(timeout=GRACE_SECONDS)
        except subprocess.TimeoutExpired:
            pass
    for pipe in (process.stdin, process.stdout, process.stderr):
        if pipe is not None:
            try:
                pipe.close()
            except OSError:
                pass


def join(thread, timeout, what):
    """thread.join() with a limit; WaitExpired when it is still alive."""
    thread.join(timeout)
    if thread.is_alive():
        raise WaitExpired(what, timeout)


def until(condition, timeout, what, interval=0.05):
    """Calls condition() until it gives a true value, which it returns;
    WaitExpired when none came within timeout seconds."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise WaitExpired(what, timeout)
        time.sleep(interval)


def read_line(fd, timeout, what):
    """Bytes read from file descriptor fd up to and including the first
    newline, or up to its end; WaitExpired when neither came in time."""
    deadline = time.monotonic() + timeout
    data = b''
    while not data.endswith(b'\n'):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise WaitExpired(what, timeout, f'read so far {data!r}')
        chunk = os.read(fd, 1)
        if not chunk:
            break
        data += chunk
    return data


def read_all(fd, timeout, what):
    """Bytes read from file descriptor fd until its end (an error reading
    counts as the end, as when a terminal's other side closes);
    WaitExpired when it did not end in time."""
    deadline = time.monotonic() + timeout
    data = b''
    while True:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise WaitExpired(what, timeout, f'read so far {data!r}')
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            return data
        if not chunk:
            return data
        data += chunk
