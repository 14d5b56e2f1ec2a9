#!/usr/bin/env python3
"""Wine, Xvfb and a throw-away prefix for running the Windows builds on Linux.

The one place that knows how Wine is set up here; the run command, the test
suites and the benchmarks all go through it.

- A template prefix is booted once (build/wine/template) and reused while it
  stays valid; every session copies it to a fresh prefix of its own
  (build/wine/<name>/prefix), so each run starts from a clean registry. The
  copy is left behind after the session for inspection.
- A persistent wineserver keeps Wine warm between the programs of a session
  (a warm start costs a tenth of a cold one).
- 64-bit exes run under wine64; 32-bit (PE32) ones run through the same loader
  in Wine's WoW64 mode, which needs the i386 Wine loader and its qemu
  binfmt_misc route (scripts/install-deps.sh test).
- Every Wine program starts with address-space randomisation off (see
  NO_RANDOMIZATION), and with Wine's errors on; run() returns what Wine
  printed apart from the program's own standard error, and transcript()
  puts both with the exit status into a failure message.

Nothing is written outside build/ but Xvfb's lock file and socket in /tmp
(the wineserver's socket folder is moved below build/ through TMPDIR).

CLI:
    wine_session.py template            create (or validate) the template prefix
    wine_session.py exec EXE [ARGS...]  run one program in a fresh session
"""

import atexit
import ctypes
import fcntl
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

import waits

REPO = Path(__file__).resolve().parent.parent
BUILD = REPO / 'build'

WINE_ROOT = BUILD / 'wine'
TEMPLATE = WINE_ROOT / 'template'
# Written beside the template once it is complete; holds the Wine version it
# was made with, so an upgraded Wine gets a new template.
TEMPLATE_STAMP = WINE_ROOT / 'template.ready'
# Held exclusively while the template is made, shared while it is copied.
TEMPLATE_LOCK = WINE_ROOT / 'template.lock'

WINE_LIB = Path('/usr/lib/wine')
WINE64 = WINE_LIB / 'wine64'
# /usr/bin/wine prefers the 32-bit loader once wine32 is installed and then
# cannot start 64-bit exes, so the 64-bit loader is always named directly.
WINE32 = WINE_LIB / 'wine'
# The plain 'wineserver' is a wrapper that forces a zero linger time.
WINESERVER = WINE_LIB / 'wineserver64'

# Every Wine program starts with address-space randomisation off. Debian's
# Wine has no preloader, the part of Wine that holds the addresses Windows
# programs expect at fixed places before anything else can take them; so
# the loader's own heap (the loader is a non-PIE program at 0x7d000000) lies
# wherever the kernel puts it. Linux 6.9 and later put it anywhere in the
# 1 GiB above the program, a range that holds the shared user data page at
# 0x7ffe0000: a few starts in 100,000 the heap covers that page and Wine
# ends the program with status 1 before any of its code runs, saying why
# only on its err channel ("failed to map the shared user data"). Without
# randomisation the heap starts right after the loader, far below the page.
# Processes Wine starts itself inherit the setting.
NO_RANDOMIZATION = ['setarch', os.uname().machine, '--addr-no-randomize']
BINFMT_I386 = Path('/proc/sys/fs/binfmt_misc/tallisk-i386')

# Keeps Wine from offering to install Mono and Gecko, and from writing menu
# entries and file associations into the home folder.
DLL_OVERRIDES = 'mscoree,mshtml=;winemenubuilder.exe=d'

# What Wine itself reports about every program it runs: its errors (a
# program that Wine fails to start or ends says why only here) and the
# exceptions it dispatches. run() keeps these lines apart from the program's
# own standard error. TALLISK_WINEDEBUG replaces the setting, for example
# with "+pid,+process,+server" while hunting a start-up problem.
WINE_DEBUG_CHANNELS = 'fixme-all,err+all,warn+seh'

# A line Wine prints, not the program: its debug channels ("0024:err:...",
# with "+pid" "0020:0024:err:...", before the first thread exists
# "err:..."), and the loader's and the server connection's own messages.
_WINE_LINE = re.compile(rb'^(?:[0-9a-f]{4,8}:){0,2}(?:err|warn|fixme|trace):'
                        rb'|^wine(?: client error)?:|^wineserver:|^preloader:')

# (key, value name, type, data) set in every template prefix.
TEMPLATE_SETTINGS = [
    # No window manager runs under Xvfb; a managed window costs 2 s to close.
    (r'HKCU\Software\Wine\X11 Driver', 'Managed', 'REG_SZ', 'N'),
    # A crashing program must end, not wait on Wine's crash dialog.
    (r'HKCU\Software\Wine\WineDbg', 'ShowCrashDialog', 'REG_DWORD', '0'),
]


def bin64(name):
    return BUILD / 'win-x86_64' / 'bin' / name


def bin32(name):
    return BUILD / 'win-i686' / 'bin' / name


class WineError(RuntimeError):
    pass


def wow64_problem():
    """Why a PE32 exe cannot start here, or None when it can."""
    if not WINE32.exists():
        return f'{WINE32} is missing: install wine32:i386 (scripts/install-deps.sh test)'
    if not BINFMT_I386.exists():
        return f'{BINFMT_I386} is not registered: run scripts/install-deps.sh test as root'
    if BINFMT_I386.read_text().splitlines()[0].strip() != 'enabled':
        return f'{BINFMT_I386} is disabled'
    return None


def _is_pe32(exe):
    """Whether exe is a 32-bit x86 Windows program."""
    with open(exe, 'rb') as file:
        header = file.read(4096)
    if header[:2] != b'MZ' or len(header) < 0x40:
        return False
    pe = int.from_bytes(header[0x3C:0x40], 'little')
    return header[pe:pe + 4] == b'PE\0\0' and header[pe + 4:pe + 6] == b'\x4c\x01'


def wine_command(*args):
    """The command line that runs wine64 with args (see NO_RANDOMIZATION)."""
    return [*NO_RANDOMIZATION, str(WINE64), *map(str, args)]


def wine_version():
    return waits.run(wine_command('--version'), 120, 'wine64 --version', capture_output=True, text=True,
                     check=True).stdout.strip()


def _template_problem(version):
    """Why the template cannot be reused, or None."""
    if not TEMPLATE_STAMP.exists() or TEMPLATE_STAMP.read_text().strip() != version:
        return 'no template for ' + version
    for needed in ('system.reg', 'user.reg', 'drive_c/windows/system32/kernel32.dll',
                   # Empty when the prefix was made before the 32-bit route existed.
                   'drive_c/windows/syswow64/kernel32.dll'):
        if not (TEMPLATE / needed).exists():
            return f'template lacks {needed}'
    user_reg = (TEMPLATE / 'user.reg').read_text(errors='replace')
    if '"Managed"="N"' not in user_reg or '"ShowCrashDialog"=dword:00000000' not in user_reg:
        return 'template lacks its settings'
    return None


class _FileLock:
    """An advisory lock on a file below build/wine, held until released."""

    # Making the template takes a minute or two; a session is held for a
    # whole test run.
    LIMIT_SECONDS = 1800

    def __init__(self, path, waiting_note, shared=False):
        self.path = path
        self.waiting_note = waiting_note
        self.mode = fcntl.LOCK_SH if shared else fcntl.LOCK_EX
        self.handle = None

    def acquire(self):
        self.path.parent.mkdir(parents=True, exist_ok=True)
        self.handle = open(self.path, 'a')
        try:
            fcntl.flock(self.handle, self.mode | fcntl.LOCK_NB)
        except BlockingIOError:
            print(f'wine_session: {self.waiting_note}, waiting...', file=sys.stderr)
            try:
                waits.until(self._taken, self.LIMIT_SECONDS, f'the lock {self.path} ({self.waiting_note})',
                            interval=0.5)
            except waits.WaitExpired:
                self.release()
                raise

    def _taken(self):
        try:
            fcntl.flock(self.handle, self.mode | fcntl.LOCK_NB)
        except BlockingIOError:
            return False
        return True

    def release(self):
        if self.handle:
            self.handle.close()
            self.handle = None

    def __enter__(self):
        self.acquire()
        return self

    def __exit__(self, *exc):
        self.release()


def _wine_env(prefix, display=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith('WINE')}
    env.update(WINEPREFIX=str(prefix), WINELOADER=str(WINE64), WINESERVER=str(WINESERVER),
               WINEDEBUG=os.environ.get('TALLISK_WINEDEBUG', WINE_DEBUG_CHANNELS),
               WINEDLLOVERRIDES=DLL_OVERRIDES)
    # The server keeps its socket in a folder below TMPDIR; beside the prefix
    # it stays inside build/. Every process of a prefix must agree on it.
    server_dir = Path(prefix).parent / 'server'
    server_dir.mkdir(parents=True, exist_ok=True)
    env['TMPDIR'] = str(server_dir)
    env.pop('DISPLAY', None)
    if display:
        env['DISPLAY'] = display
    return env


def _server(env, *args, check=False):
    # A server inherits whatever stdio it is given and keeps it open for its
    # whole life, which would hold a caller's pipe open: never give it any.
    return waits.run([str(WINESERVER), *args], 120, f'wineserver {" ".join(args)} to end', env=env,
                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=check)


def split_wine_output(stderr):
    """(the program's own standard error, what Wine printed) of one run."""
    own, wine = [], []
    for line in stderr.splitlines(keepends=True):
        (wine if _WINE_LINE.match(line) else own).append(line)
    return b''.join(own), b''.join(wine)


def _transcript(command, status, stdout, stderr, wine_log):
    def text(data):
        data = data.decode('utf-8', 'replace')
        return data if not data or data.endswith('\n') else data + '\n'
    command = [str(part) for part in command]
    program = command[command.index(str(WINE64)) + 1:] if str(WINE64) in command else command
    name = Path(program[0]).name if program else ' '.join(command)
    return (f'{name} {status}\n--- stdout ---\n{text(stdout)}--- stderr ---\n{text(stderr)}'
            f'--- Wine ---\n{text(wine_log) or "(nothing)"}')


class WineRun(subprocess.CompletedProcess):
    """A finished program: stderr is its own standard error, wine_log what
    Wine printed for the run (see WINE_DEBUG_CHANNELS)."""

    def __init__(self, args, returncode, stdout, stderr, wine_log=b''):
        super().__init__(args, returncode, stdout, stderr)
        self.wine_log = wine_log

    @classmethod
    def of(cls, completed):
        """The WineRun of a subprocess.run() of a Wine program."""
        return cls(completed.args, completed.returncode, completed.stdout,
                   *split_wine_output(completed.stderr or b''))

    def transcript(self):
        """Exit status, standard output and error, and Wine's lines: what a
        failure message needs to say what happened."""
        return _transcript(self.args, f'ended with status {self.returncode}', self.stdout, self.stderr,
                           self.wine_log)


class WineTimeout(subprocess.TimeoutExpired):
    """A program still running when its time was up (it has been killed)."""

    def __init__(self, command, timeout, stdout, stderr, wine_log):
        super().__init__(command, timeout, output=stdout, stderr=stderr)
        self.wine_log = wine_log

    def __str__(self):
        return _transcript(self.cmd, f'was still running after {self.timeout} s and was killed',
                           self.output or b'', self.stderr or b'', self.wine_log)


def _run_to_end(command, env, scratch, timeout, input=None, cwd=None):
    """Runs command and waits for the process itself, not for the end of its
    output: Wine's background processes may inherit the output handles and
    keep them open long after the program has gone, so output goes to files
    (in scratch, below build/) rather than pipes."""
    scratch.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryFile(dir=scratch) as out, tempfile.TemporaryFile(dir=scratch) as err, \
            tempfile.TemporaryFile(dir=scratch) as stdin:
        if input is not None:
            stdin.write(input)
            stdin.seek(0)
        process = subprocess.Popen(command, env=env, cwd=cwd, stdout=out, stderr=err,
                                   stdin=subprocess.DEVNULL if input is None else stdin)
        timed_out = False
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            timed_out = True
            waits.end(process)
        out.seek(0)
        err.seek(0)
        stdout, stderr = out.read(), err.read()
    stderr, wine_log = split_wine_output(stderr)
    if timed_out:
        raise WineTimeout(command, timeout, stdout, stderr, wine_log)
    return WineRun(command, process.returncode, stdout, stderr, wine_log)


def _quiet_wine(env, scratch, *args, timeout=120):
    result = _run_to_end(wine_command(*args), env, scratch, timeout)
    if result.returncode != 0:
        raise WineError(f'wine64 {" ".join(args)} failed:\n' + result.transcript())
    return result


def ensure_template():
    """Creates the template prefix unless a valid one exists; returns seconds spent."""
    problem = wow64_problem()
    if problem:
        raise WineError('the template needs the 32-bit Wine route first: ' + problem)
    version = wine_version()
    with _FileLock(TEMPLATE_LOCK, 'another process is creating the template'):
        if _template_problem(version) is None:
            return 0.0
        began = time.monotonic()
        staging = WINE_ROOT / f'template.new-{os.getpid()}'
        shutil.rmtree(staging, ignore_errors=True)
        env = _wine_env(staging)
        try:
            _quiet_wine(env, WINE_ROOT, 'wineboot', '-i', timeout=300)
            for key, name, kind, data in TEMPLATE_SETTINGS:
                _quiet_wine(env, WINE_ROOT, 'reg', 'add', key, '/v', name, '/t', kind, '/d', data, '/f')
            # The registry reaches user.reg only when the server ends.
            _server(env, '-w')
        except BaseException:
            _server(env, '-k')
            shutil.rmtree(staging, ignore_errors=True)
            raise
        TEMPLATE_STAMP.unlink(missing_ok=True)
        shutil.rmtree(TEMPLATE, ignore_errors=True)
        staging.rename(TEMPLATE)
        TEMPLATE_STAMP.write_text(version + '\n')
        problem = _template_problem(version)
        if problem:
            raise WineError('the new template is unusable: ' + problem)
        return time.monotonic() - began


def _die_with_parent():
    # Xvfb goes when this Python process goes, however it ends.
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


class _Xvfb:
    def __init__(self):
        self.process = None
        self.display = None

    def start(self):
        # Xvfb picks a free display itself and writes its number to the pipe.
        read_end, write_end = os.pipe()
        try:
            self.process = subprocess.Popen(
                ['Xvfb', '-displayfd', str(write_end), '-screen', '0', '1024x768x24', '-nolisten', 'tcp'],
                pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=subprocess.DEVNULL, preexec_fn=_die_with_parent)
            os.close(write_end)
            write_end = None
            number = waits.read_line(read_end, 60, 'Xvfb to write its display number')
        finally:
            for fd in (read_end, write_end):
                if fd is not None:
                    os.close(fd)
        if not number.strip().isdigit():
            self.stop()
            raise WineError('Xvfb did not start')
        self.display = ':' + number.strip().decode()

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                waits.end(self.process)
        self.process = None


class Launched:
    """A program started by WineSession.launch; process is its Popen."""

    def __init__(self, command, env, scratch, stdin):
        scratch.mkdir(parents=True, exist_ok=True)
        self._out = tempfile.TemporaryFile(dir=scratch)
        self._err = tempfile.TemporaryFile(dir=scratch)
        self.process = subprocess.Popen(command, env=env, stdin=stdin, stdout=self._out, stderr=self._err)

    def stdout(self):
        """What it has written to its standard output so far."""
        self._out.seek(0)
        return self._out.read()

    def result(self):
        """A WineRun of what it printed so far; returncode is None while it runs."""
        self._err.seek(0)
        stderr, wine_log = split_wine_output(self._err.read())
        return WineRun(self.process.args, self.process.poll(), self.stdout(), stderr, wine_log)

    def transcript(self):
        result = self.result()
        if result.returncode is None:
            return _transcript(result.args, 'is still running', result.stdout, result.stderr, result.wine_log)
        return result.transcript()


class WineSession:
    """A fresh copy of the template prefix with a warm wineserver (and Xvfb)."""

    # display: True for a private Xvfb, 'host' for the caller's own DISPLAY,
    # False for none.
    def __init__(self, name='run', display=True):
        self.name = name
        self.display = display
        self.root = WINE_ROOT / name
        self.prefix = self.root / 'prefix'
        self.env = {}
        self.timings = {}  # seconds: 'template', 'copy', 'start'
        self.programs_run = 0
        self._xvfb = _Xvfb()
        self._lock = _FileLock(WINE_ROOT / f'{name}.lock', f'session "{name}" is in use by another process')
        self._started = False

    # -- life cycle ---------------------------------------------------------

    def start(self):
        if self._started:
            return self
        began = time.monotonic()
        self.env = {}
        self.timings['template'] = ensure_template()
        self._lock.acquire()
        try:
            self._fresh_prefix()
            if self.display == 'host':
                display = os.environ.get('DISPLAY')
            elif self.display:
                self._xvfb.start()
                display = self._xvfb.display
            else:
                display = None
            self.env = _wine_env(self.prefix, display)
            self._start_server()
        except BaseException:
            if self.env:
                _server(self.env, '-k')
            self._xvfb.stop()
            self._lock.release()
            raise
        self._started = True
        self.timings['start'] = time.monotonic() - began
        return self

    def stop(self):
        if not self._started:
            return
        self._started = False
        _server(self.env, '-k')
        _server(self.env, '-w')
        self._xvfb.stop()
        self._lock.release()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def _fresh_prefix(self):
        if self.prefix.exists():
            # A session that died without stopping leaves its server running
            # on the old prefix; it would never see the new copy.
            old = _wine_env(self.prefix)
            _server(old, '-k')
            _server(old, '-w')
            shutil.rmtree(self.prefix)
        self.root.mkdir(parents=True, exist_ok=True)
        began = time.monotonic()
        with _FileLock(TEMPLATE_LOCK, 'the template is being made', shared=True):
            waits.run(['cp', '-a', str(TEMPLATE), str(self.prefix)], 600, 'the copy of the template prefix',
                      check=True)
        self.timings['copy'] = time.monotonic() - began

    def _start_server(self):
        _server(self.env, '-p', check=True)
        # Starts Wine's own background processes with no stdio of ours, so
        # that none of them holds a caller's pipe open later.
        _quiet_wine(self.env, self.root, 'cmd', '/c', 'exit')

    def flush_registry(self):
        """Ends every Wine process of the session so that system.reg and
        user.reg are written, then brings the warm server back."""
        self._require_started()
        _server(self.env, '-k')
        _server(self.env, '-w')
        self._start_server()

    # -- running programs ---------------------------------------------------

    def _command(self, exe, args):
        self._require_started()
        exe = Path(exe)
        # Wine reports a missing exe as rc 53 with a misleading message.
        if not exe.is_file():
            raise FileNotFoundError(f'no such program: {exe}')
        if _is_pe32(exe):
            problem = wow64_problem()
            if problem:
                raise WineError(f'cannot start the 32-bit {exe.name}: {problem}')
        self.programs_run += 1
        return wine_command(exe, *args)

    def run(self, exe, *args, timeout=60, input=None, cwd=None, env=None):
        """Runs a console program to its end: a WineRun (stdout, stderr and
        wine_log are bytes); WineTimeout if it is still running after timeout.
        env: variables to set for this run only, over the session's."""
        run_env = dict(self.env, **env) if env else self.env
        return _run_to_end(self._command(exe, args), run_env, self.root, timeout, input, cwd)

    def popen(self, exe, *args, **popen_args):
        """Starts a (GUI) program and returns at once; output is discarded
        unless stdout/stderr are given."""
        popen_args.setdefault('stdin', subprocess.DEVNULL)
        popen_args.setdefault('stdout', subprocess.DEVNULL)
        popen_args.setdefault('stderr', subprocess.DEVNULL)
        return subprocess.Popen(self._command(exe, args), env=self.env, **popen_args)

    def launch(self, exe, *args, stdin=subprocess.DEVNULL):
        """Starts a program that runs beside the caller (a dialog, a
        clipboard holder) and keeps what it and Wine print, for failure
        messages: a Launched."""
        return Launched(self._command(exe, args), self.env, self.root, stdin)

    def winpath(self, linux_path):
        """The Windows name of a Linux path: Z: is the Linux root."""
        return 'Z:' + os.path.abspath(linux_path).replace('/', '\\')

    def screenshot(self, png_path):
        self._require_started()
        if not self.display:
            raise WineError('this session has no display')
        subprocess.run(['import', '-window', 'root', str(png_path)], env=self.env,
                       stdin=subprocess.DEVNULL, capture_output=True, check=True, timeout=30)

    def _require_started(self):
        if not self._started:
            raise WineError(f'session "{self.name}" is not started')


_shared = None
_shared_guard = threading.Lock()
# The shared session's name, and so its prefix and lock below build/wine:
# processes that run suites at the same time each need one of their own.
_shared_name = 'tests'


def _stop_shared():
    if _shared:
        _shared.stop()


def _exit_on_sigterm(signum, frame):
    # Turns a polite kill into a normal exit, so that atexit stops the session.
    raise SystemExit(128 + signum)


def started_shared_session():
    """The shared session if this process has started it, else None."""
    return _shared


def name_shared_session(name):
    """Names the shared session before it starts (see _shared_name)."""
    global _shared_name
    with _shared_guard:
        if _shared is not None and _shared.name != name:
            raise WineError(f'the shared session has started as "{_shared.name}"')
        _shared_name = name


def shared_session():
    """The one started session of this Python process, stopped at exit."""
    global _shared
    with _shared_guard:
        if _shared is None:
            session = WineSession(_shared_name, display=True)
            session.start()
            _shared = session
            atexit.register(_stop_shared)
            if (threading.current_thread() is threading.main_thread()
                    and signal.getsignal(signal.SIGTERM) == signal.SIG_DFL):
                signal.signal(signal.SIGTERM, _exit_on_sigterm)
        return _shared


def _main(argv):
    usage = 'usage: wine_session.py template | exec EXE [ARGS...]'
    if not argv or argv[0] not in ('template', 'exec') or (argv[0] == 'exec' and len(argv) < 2):
        print(usage, file=sys.stderr)
        return 2
    if argv[0] == 'template':
        seconds = ensure_template()
        print(f'template {TEMPLATE} ' + (f'created in {seconds:.1f} s' if seconds else 'is valid'))
        return 0
    with WineSession('run', display=True) as session:
        result = session.run(argv[1], *argv[2:], timeout=None)
    sys.stdout.buffer.write(result.stdout)
    sys.stderr.buffer.write(result.stderr)
    return result.returncode


if __name__ == '__main__':
    sys.exit(_main(sys.argv[1:]))
