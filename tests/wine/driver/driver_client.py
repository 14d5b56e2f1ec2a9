"""The Python side of dialog_driver.exe, shared by the dialog suites.

- Driver runs one driver command in the Wine session and returns its JSON;
  a command that does not end with the driver's ok line is a failure. Its
  commands go to one dialog_driver --serve per session and program, a line
  each (a program start under Wine costs a tenth of a second, and the suites
  send hundreds); one that has ended, as a restarted Wine server ends it,
  is started again.
- RunningProgram starts a GUI program, waits for its dialog and makes sure
  the process is gone afterwards.
- Holder keeps the clipboard open from another process until released.
- keys() and click_at() are real X input through xdotool.
"""

import json
import re
import subprocess
import tempfile
import time
import weakref
from pathlib import Path

from wine_session import split_wine_output

import waits

CAPTION = 'Verrin Systems - Tallisk'
OK_LINE = b'dialog_driver: ok'
FAILED_LINE = b'dialog_driver: failed'

# Generous: Wine on a busy machine can be slow, and nothing here is timed.
WAIT_MS = 30000

# Control IDs of the Tallisk dialog: Windows' own, and ours as the header
# the exe is built from defines them.
IDOK, IDCANCEL = 1, 2
RESOURCE_HEADER = Path(__file__).resolve().parents[3] / 'res' / 'resource.h'
_DEFINED = {name: int(value, 0)
            for name, value in re.findall(r'^#define (\w+) (\w+)$', RESOURCE_HEADER.read_text(), re.MULTILINE)}
CHECK, LIST, RESULTS, COPY = (_DEFINED[name] for name in ('IDC_CHECK', 'IDC_VERSION', 'IDC_RESULTS', 'IDC_COPY'))

VK_RETURN, VK_ESCAPE, VK_F1 = 0x0D, 0x1B, 0x70


class DriverFailed(AssertionError):
    """The driver ran but could not do what it was asked."""


def parse_lines(lines, context, transcript):
    """(progress lines, JSON document, ok) of a driver command's output
    lines; transcript() says what happened when they are not a result and a
    status line."""
    if len(lines) < 2 or lines[-1] not in (OK_LINE, FAILED_LINE):
        raise AssertionError(f'dialog_driver {context} gave no result and status line:\n' + transcript())
    return lines[:-2], json.loads(lines[-2]), lines[-1] == OK_LINE


def parse_output(result, context):
    """parse_lines of a finished driver run (a WineRun)."""
    lines = result.stdout.split(b'\n')
    if lines and lines[-1] == b'':
        lines.pop()
    return parse_lines(lines, context, result.transcript)


def document_of(document, ok, context):
    """The document of a command that did what it was asked (ok); DriverFailed
    with the driver's error otherwise."""
    if not ok:
        raise DriverFailed(f'dialog_driver {context}: {document.get("error")}')
    return document


class _ServingDriver:
    """One dialog_driver --serve: a command line in, its lines out."""

    def __init__(self, session, exe):
        self.session = session
        self.exe = exe
        self.process = None
        self.errors = None

    def _running(self):
        if self.process is not None and self.process.poll() is None:
            return self.process
        self._end()
        self.errors = tempfile.TemporaryFile(dir=self.session.root)
        self.process = self.session.popen(self.exe, '--serve', stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                          stderr=self.errors, bufsize=0)
        return self.process

    def _end(self):
        if self.process is not None:
            waits.end(self.process)
            self.process = None
        if self.errors is not None:
            self.errors.close()
            self.errors = None

    def _what_it_printed(self):
        self.errors.seek(0)
        stderr, wine_log = split_wine_output(self.errors.read())
        return f'--- standard error ---\n{stderr.decode(errors="replace")}--- Wine ---\n' \
               f'{wine_log.decode(errors="replace")}'

    def ask(self, arguments, timeout, context):
        """The command's output lines, up to its status line."""
        if any('\t' in argument or '\n' in argument for argument in arguments):
            raise ValueError(f'dialog_driver {context}: an argument holds a tab or a line end')
        process = self._running()
        try:
            process.stdin.write('\t'.join(arguments).encode() + b'\n')
            lines = []
            while not lines or lines[-1] not in (OK_LINE, FAILED_LINE):
                line = waits.read_line(process.stdout.fileno(), timeout, f'dialog_driver {context} to answer')
                if not line.endswith(b'\n'):
                    raise AssertionError(f'dialog_driver {context}: the driver ended (status {process.wait(30)}) '
                                         f'after {b"".join(lines) + line!r}\n{self._what_it_printed()}')
                lines.append(line[:-1])
            return lines
        except BaseException:
            # What it was doing is unknown: the next command starts afresh.
            self._end()
            raise


# {session: {exe: _ServingDriver}}
_SERVING = weakref.WeakKeyDictionary()


def _serving(session, exe):
    return _SERVING.setdefault(session, {}).setdefault(exe, _ServingDriver(session, exe))


class Driver:
    def __init__(self, session, exe, caption=CAPTION, timeout_ms=WAIT_MS):
        self.session = session
        self.exe = Path(exe)
        self.caption = caption
        self.timeout_ms = timeout_ms

    def arguments(self, command, *args):
        return ['--caption', self.caption, '--timeout', str(self.timeout_ms), command, *map(str, args)]

    def attempt(self, command, *args):
        """(ok, document) of one command; a failed command is not raised."""
        context = ' '.join([command, *map(str, args)])
        lines = _serving(self.session, self.exe).ask(self.arguments(command, *args),
                                                     self.timeout_ms / 1000 * 3 + 30, context)
        _, document, ok = parse_lines(lines, context, lambda: repr(lines))
        return ok, document

    def __call__(self, command, *args):
        ok, document = self.attempt(command, *args)
        return document_of(document, ok, ' '.join([command, *map(str, args)]))

    def with_caption(self, caption):
        return Driver(self.session, self.exe, caption, self.timeout_ms)

    # Shorthands for the commands the suites use most.
    def state(self):
        return self('state')

    def results(self):
        return self('results')['text']


class RunningProgram:
    """A GUI program started in the session; stop() kills it if it is still
    running and waits until its dialog is gone."""

    def __init__(self, session, driver, exe, *args):
        self.driver = driver
        self.launched = session.launch(exe, *args)
        self.process = self.launched.process
        self.window = None

    def wait(self):
        try:
            self.window = self.driver('wait')
        except AssertionError as error:
            # Often the program itself did not get as far as its dialog.
            raise AssertionError(f'{error}\n--- the program waited for ---\n{self.launched.transcript()}') from None
        if self.window['matches'] != 1:
            raise AssertionError(f'{self.window["matches"]} dialogs captioned "{self.driver.caption}": '
                                 'a leftover from an earlier test?')
        return self

    def ended(self, timeout=60):
        """Waits for the process to end by itself; its status, or None."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        waits.end(self.process)
        # The server destroys a killed program's windows soon after.
        self.driver('gone')


class Holder:
    """dialog_driver hold-clipboard in its own process: holds the clipboard
    open until release() (or hold_ms, as a safety net)."""

    def __init__(self, driver, hold_ms=120000):
        self.launched = driver.session.launch(driver.exe,
                                              *driver.arguments('hold-clipboard', hold_ms, '--release-on-stdin'),
                                              stdin=subprocess.PIPE)
        self.process = self.launched.process
        deadline = time.monotonic() + driver.timeout_ms / 1000
        while b'holding\n' not in self.launched.stdout():
            if self.process.poll() is not None or time.monotonic() > deadline:
                self.end()
                raise AssertionError('the clipboard holder did not start holding:\n' + self.launched.transcript())
            time.sleep(0.05)

    def end(self):
        if self.process.stdin and not self.process.stdin.closed:
            self.process.stdin.close()
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            waits.end(self.process)

    def release(self):
        """Lets go of the clipboard; the holder's result document."""
        self.end()
        _, document, ok = parse_output(self.launched.result(), 'hold-clipboard')
        return document_of(document, ok, 'hold-clipboard')


class Listening:
    """A driver command that runs in its own process while the test goes on:
    it says `ready` once it listens, and gives its document when it ends."""

    def __init__(self, driver, command, *args, ready=b'listening'):
        self.command = command
        self.launched = driver.session.launch(driver.exe, *driver.arguments(command, *args))
        self.process = self.launched.process
        deadline = time.monotonic() + driver.timeout_ms / 1000
        while ready + b'\n' not in self.launched.stdout():
            if self.process.poll() is not None or time.monotonic() > deadline:
                waits.end(self.process)
                raise AssertionError(f'dialog_driver {command} did not start listening:\n'
                                     + self.launched.transcript())
            time.sleep(0.05)

    def result(self, timeout=60):
        """Waits for the command to end (killing it after timeout); its document."""
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            waits.end(self.process)
        _, document, ok = parse_output(self.launched.result(), self.command)
        return document_of(document, ok, self.command)


def xdotool(session, *args):
    subprocess.run(['xdotool', *map(str, args)], env=session.env, stdin=subprocess.DEVNULL,
                   capture_output=True, check=True, timeout=30)


def keys(session, state, *names):
    """Presses X keys (xdotool names such as Return, Escape, alt+F4) with
    the pointer over the dialog: with no window manager the keyboard follows
    the pointer."""
    left, top, right, bottom = state['windowRect']
    xdotool(session, 'mousemove', (left + right) // 2, top + 8)
    for name in names:
        xdotool(session, 'key', name)


def click_at(session, x, y):
    xdotool(session, 'mousemove', x, y, 'click', 1)
