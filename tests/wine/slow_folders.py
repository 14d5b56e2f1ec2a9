#!/usr/bin/python3
"""A stand-in for a slow file server: a FUSE file system whose folders
answer a lookup only after a given time, or never.

Imported, it gives SlowFolders, which mounts one below a folder of the
caller's and takes it down again however the caller ends. Run as a script
(by Debian's own /usr/bin/python3, which has python3-fusepy), it is that file
system:

    slow_folders.py MOUNTPOINT LOG NAME=SECONDS[:KIND] [...]

Each NAME is a folder in the root of the mount holding one slow entry,
NAME/entry (SlowFolders.path(NAME)): a folder, or with KIND "file" a file,
or with KIND "missing" a name that is not there (left out of the listing).
Nothing can be written. (A slow rename cannot be stood in for here: Wine
renames in its server process, which a rename held here would hold for
every program of the session.)
Every lookup of the entry or of its attributes waits SECONDS first ("never":
until the file system is taken down, which fails the lookup); everything
else answers at once. Each slow entry has a folder of its own because the
kernel lets only one lookup at a time run in a folder of this file system
(it does not ask for parallel lookups): a lookup that never ends would hold
up every later one beside it. Nothing is cached by the kernel, so every
query reaches the file system. Each slow lookup is logged to LOG as one JSON
line {"name", "began", "ended"} (time.monotonic(), seconds), so that a test
can tell which lookups overlapped. One folder query from Windows costs
several lookups.
"""

import errno
import json
import os
import stat
import subprocess
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'scripts'))
import waits  # noqa: E402

DEBIAN_PYTHON = '/usr/bin/python3'
NEVER = 'never'
FOLDER, FILE, MISSING = 'folder', 'file', 'missing'
ENTRY = 'entry'
KINDS = (FOLDER, FILE, MISSING)
RELEASE_HUNG = '.release-hung'
HANG_AGAIN = '.hang-again'



def _serve(mountpoint, log_path, delays):
    from fusepy import FUSE, FuseOSError, Operations  # Debian's python3-fusepy

    log_lock = threading.Lock()
    # A folder that never answers waits on the current event until the file
    # system is taken down, or until a lookup of RELEASE_HUNG fails every
    # lookup waiting and every one after it (a program may have many
    # queued), until a lookup of HANG_AGAIN.
    never = [threading.Event()]

    def waited(name):
        began = time.monotonic()
        delay, _ = delays[name]
        if delay is None:
            never[0].wait()
        else:
            time.sleep(delay)
        with log_lock, open(log_path, 'a') as log:
            log.write(json.dumps({'name': name, 'began': began, 'ended': time.monotonic()}) + '\n')

    now = time.time()
    common = {'st_uid': os.getuid(), 'st_gid': os.getgid(), 'st_atime': now, 'st_mtime': now, 'st_ctime': now}
    attributes = {
        FOLDER: {**common, 'st_mode': stat.S_IFDIR | 0o755, 'st_nlink': 2, 'st_size': 0},
        FILE: {**common, 'st_mode': stat.S_IFREG | 0o644, 'st_nlink': 1, 'st_size': 0},
    }

    class Slow(Operations):
        def getattr(self, path, fh=None):
            if path == '/' + RELEASE_HUNG:
                never[0].set()
                raise FuseOSError(errno.ENOENT)
            if path == '/' + HANG_AGAIN:
                never[0] = threading.Event()
                raise FuseOSError(errno.ENOENT)
            parts = path.strip('/').split('/') if path != '/' else []
            if not parts or (len(parts) == 1 and parts[0] in delays):
                return attributes[FOLDER]
            if len(parts) == 2 and parts[0] in delays and parts[1] == ENTRY:
                waited(parts[0])
                kind = delays[parts[0]][1]
                if kind in attributes:
                    return attributes[kind]
            raise FuseOSError(errno.ENOENT)

        def readdir(self, path, fh):
            if path == '/':
                return ['.', '..', *delays]
            name = path.strip('/')
            if name in delays:
                return ['.', '..'] + ([] if delays[name][1] == MISSING else [ENTRY])
            raise FuseOSError(errno.ENOENT)

    FUSE(Slow(), mountpoint, foreground=True, nothreads=False, attr_timeout=0, entry_timeout=0,
         negative_timeout=0)


def _parse_delays(specs):
    """{name: (seconds or None for never, kind)}"""
    delays = {}
    for spec in specs:
        name, _, answer = spec.partition('=')
        seconds, _, kind = answer.partition(':')
        kind = kind or FOLDER
        if not name or '/' in name or not seconds or kind not in KINDS:
            raise SystemExit(f'slow_folders: not NAME=SECONDS[:KIND]: {spec!r}')
        delays[name] = (None if seconds == NEVER else float(seconds), kind)
    return delays


class SlowFolders:
    """Mounts the slow file system at mountpoint (created, below a folder of
    the caller's) with entries {name: seconds or NEVER, or 'seconds:kind'};
    stop() (or leaving the with block) unmounts it and ends its process,
    whatever is still waiting in it."""

    def __init__(self, mountpoint, delays, prefix):
        self.mountpoint = Path(mountpoint)
        self.prefix = prefix  # the Wine prefix whose runs use this file system
        self.log = self.mountpoint.with_name(self.mountpoint.name + '.log')
        self.delays = dict(delays)
        self.process = None

    def start(self, timeout=30):
        problem = problem_running_it()
        if problem:
            raise RuntimeError(problem)
        self.mountpoint.mkdir(parents=True, exist_ok=True)
        self.log.write_text('')
        specs = [f'{name}={seconds}' for name, seconds in self.delays.items()]
        self.process = subprocess.Popen([DEBIAN_PYTHON, __file__, str(self.mountpoint), str(self.log), *specs],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE)
        began = time.monotonic()
        while not os.path.ismount(self.mountpoint):
            if self.process.poll() is not None:
                _, error = waits.communicate(self.process, 30, 'the slow file system\'s error message')
                error = error.decode(errors='replace')
                self.stop()
                raise RuntimeError(f'the slow file system did not mount: {error}')
            if time.monotonic() - began > timeout:
                self.stop()
                raise RuntimeError(f'the slow file system was not mounted after {timeout} s')
            time.sleep(0.05)
        return self

    def stop(self):
        # Lazily: a lookup still waiting keeps the mount busy. Then the
        # process is killed outright (politely asked, it would wait for its
        # lookups that never end), which fails every lookup still waiting.
        if os.path.ismount(self.mountpoint):
            subprocess.run(['fusermount3', '-u', '-z', str(self.mountpoint)], stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=30)
        if self.process:
            if self.process.poll() is None:
                self.process.kill()
                waits.wait(self.process, 30, 'the killed slow file system process to end')
            waits.end(self.process)
            self.process = None

    def end_helpers(self):
        """Ends tallisk-check's helpers left waiting here, if any, so that
        every helper place is free again: every lookup of a NEVER entry
        fails until they have ended; then such lookups wait again."""
        if folder_helpers(self.prefix):
            (self.mountpoint / RELEASE_HUNG).exists()
            try:
                waits.until(lambda: not folder_helpers(self.prefix), 60, 'the helpers left waiting to end')
            finally:
                (self.mountpoint / HANG_AGAIN).exists()

    def path(self, name):
        """The slow entry of NAME."""
        return self.mountpoint / name / ENTRY

    def lookups(self):
        """Every lookup that has ended: [{'name', 'began', 'ended'}], in the order they ended."""
        return [json.loads(line) for line in self.log.read_text().splitlines() if line]

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


def folder_helpers(prefix):
    """The process ids of the helper processes of this checkout's
    tallisk-check builds that run in the Wine prefix PREFIX now: those of its
    two build trees (other checkouts' runs, the release test's copies and
    other Wine sessions' runs, such as the benchmark's, are not ours to
    count)."""
    build = 'Z:' + str(Path(__file__).resolve().parents[2] / 'build').replace('/', '\\')
    trees = [f'{build}\\{tree}\\'.encode() for tree in ('win-x86_64', 'win-i686')]
    session = b'\0WINEPREFIX=' + str(prefix).encode() + b'\0'
    found = []
    for entry in Path('/proc').iterdir():
        try:
            arguments = (entry / 'cmdline').read_bytes()
            if not (entry.name.isdigit() and b'\0--folder-helper\0' in arguments
                    and any(tree in arguments for tree in trees)):
                continue
            environment = b'\0' + (entry / 'environ').read_bytes()
        except OSError:
            continue
        if session in environment:
            found.append(int(entry.name))
    return found


def problem_running_it():
    """Why the slow file system cannot run here, or None."""
    if not os.path.exists('/dev/fuse'):
        return '/dev/fuse is missing'
    if not os.path.exists(DEBIAN_PYTHON):
        return f'{DEBIAN_PYTHON} is missing'
    found = waits.run([DEBIAN_PYTHON, '-c', 'import fusepy'], 60, capture_output=True)
    if found.returncode != 0:
        return 'python3-fusepy is not installed (scripts/install-deps.sh test)'
    if not any((Path(folder) / 'fusermount3').exists() for folder in ('/usr/bin', '/bin')):
        return 'fusermount3 is missing: install fuse3 (scripts/install-deps.sh test)'
    return None


if __name__ == '__main__':
    if len(sys.argv) < 4:
        raise SystemExit('usage: slow_folders.py MOUNTPOINT LOG NAME=SECONDS [NAME=SECONDS...]')
    _serve(sys.argv[1], sys.argv[2], _parse_delays(sys.argv[3:]))
