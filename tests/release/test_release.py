#!/usr/bin/env python3
"""scripts/release.sh end to end.

Reproducible: the checkout is copied twice (the tracked and the new files,
no build tree) and committed in each copy, once at a path with a space in
it, and each copy builds its release from scratch, at a different time, in
a time zone a day apart from the other's, with another locale and umask;
the second over a stale release build tree, with another python3 first on
its PATH, and with four changes git status does not show (edits hidden by
skip-worktree in the licence and in the build script, one hidden by
assume-unchanged, a file hidden by .git/info/exclude), each of which would
change the package or break its build if it were built, packed or run. The
second copy's release is the signed one (below): a third build from scratch
would prove nothing the second does not. The two builds' exes must be the
same bytes, and so must the two zips but for what signing changes: each
signed exe is the built one with its signature appended (the header's
checksum and signature entry aside), and SHA256SUMS differs in those two
lines only. The unsigned package is then read back: its one folder, the
entries' order, times, attributes and storage, the text files' ASCII CR LF
lines, SHA256SUMS against sha256sum -c, the zip's .sha256 beside it, the
version against the exes' version blocks and CHANGES.txt, and the
third-party notices against the link maps of the release build. A checkout
with uncommitted changes, or a version that CHANGES.txt does not open with,
gives one line and no zip.

Deploying: the scheduled task's command, as the packed task definition
gives it (and README.txt shows it), runs through Wine's cmd with the released
tallisk-check.exe in C:\\Program Files\\Tallisk and writes its result to
C:\\Program Files\\Tallisk\\results; the same command unquoted fails and writes
nothing. (icacls and schtasks only pretend under Wine: not run here.)

Signing: a throw-away self-signed code-signing certificate made with
openssl signs the second copy's release (--sign), time-stamped by a
throw-away RFC 3161 authority on 127.0.0.1; osslsigncode verifies both
signatures and their time stamps with those certificates as the trusted
roots, the signed exes pass the structural checks, and the signed
tallisk-check.exe prints the sample machine's report under Wine. A missing
file, a wrong password, an authority that does not answer and a failed
signature each end with one line naming the cause and leave no zip, and
every failure but the signature's comes before the build (the signature's
is shown with a stand-in for the build that places the exes already built,
and an authority that fails after its first answer); the password shows up
in no output and no file, and in the environment of no program release.sh
starts (each program on its PATH is wrapped to record its environment and
its core dump limit), while osslsigncode runs with core dumps off.

    python3 tests/release/test_release.py    (scripts/test.sh runs it)

Prints unittest's verbose report, the zip's SHA-256 from both copies and the
time spent; exits non-zero unless everything passed.
"""

import hashlib
import io
import json
import os
import secrets
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / 'scripts'))
sys.path.insert(0, str(REPO / 'tests' / 'release'))
sys.path.insert(0, str(REPO / 'tests' / 'wine'))
import pe_image  # noqa: E402
from check_notices import linked_from_outside  # noqa: E402
from release_version import release_version  # noqa: E402
from local_tsa import LocalTimeStampAuthority, self_signed_certificate  # noqa: E402
from task_definitions import command, parse  # noqa: E402
from wine_session import WineSession, wine_command  # noqa: E402
from sample_fixture import PlacedSample  # noqa: E402
# As a module, so that this file's test run does not pick up its tests too.
import test_console  # noqa: E402

WORK = REPO / 'build' / 'release-test'
PROGRAMS = ['Tallisk.exe', 'tallisk-check.exe']
TEXTS = ['README.txt', 'CHANGES.txt', 'LICENSE.txt', 'THIRD-PARTY-NOTICES.txt', 'tallisk-check.schema.json',
         'tallisk-alerts.yml']
# The one exception to ASCII: Task Scheduler XML, UTF-16 with its byte
# order mark, as schtasks /create /xml reads it.
TASKS = ['tallisk-check-task.xml', 'tallisk-metrics-task.xml']
# Where release.sh builds the exes it packs, in a checkout.
RELEASE_BIN = Path('build') / 'release' / 'win-i686' / 'bin'
# (folder, TZ, LC_ALL, umask): 26 hours apart, so the two builds fall on
# different calendar days wherever a local time could leak in.
COPIES = [('one', 'Etc/GMT+12', 'C', 0o022), ('two words', 'Pacific/Kiritimati', 'C.UTF-8', 0o077)]


VERSION = release_version()
# The dialog keeps its own version block whatever the package's version.
DIALOG_VERSION = '1.0.3.0'
# Lines for the end of the run: what the reproducibility test measured.
FIGURES = []
FOLDER = f'tallisk-{VERSION}'
ZIP_NAME = f'{FOLDER}.zip'


def git(checkout, *args):
    return subprocess.run(['git', '-c', 'user.name=Release Test', '-c', 'user.email=release-test@invalid', *args],
                          cwd=checkout, check=True, capture_output=True, text=True, timeout=120).stdout


def copy_checkout(dest):
    """The checkout's tracked and new (not ignored) files, as a fresh clone
    of the working tree would hold them (no build/, no dist/), committed in
    a repository of their own: release.sh builds only a commit."""
    listed = subprocess.run(['git', 'ls-files', '-z', '--cached', '--others', '--exclude-standard'],
                            cwd=REPO, check=True, capture_output=True, timeout=120).stdout.split(b'\0')
    for name in filter(None, (n.decode() for n in listed)):
        source = REPO / name
        if source.is_file():
            (dest / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source, dest / name)
    git(dest, 'init', '-q')
    git(dest, 'add', '-A')
    git(dest, 'commit', '-q', '-m', 'the checkout under test')


def hide_changes(checkout):
    """Changes to the committed checkout that git status does not show, each
    of which would change the package, or break its build, if it were built,
    packed or run: edits hidden by skip-worktree of the licence and of the
    build script (its release build appends to tallisk-check.exe), a dialog
    source that no longer compiles hidden by assume-unchanged, and a header
    that would shadow check/'s for the dialog's sources, untracked and
    hidden by .git/info/exclude."""
    licence = checkout / 'LICENSE.txt'
    licence.write_text(licence.read_text() + 'An edit git status does not show.\n')
    build = checkout / 'scripts' / 'build.sh'
    script = build.read_text()
    start = 'set -euo pipefail\n'
    if start not in script:
        raise AssertionError(f'{build} has no line "{start.strip()}" to plant the hidden edit after')
    build.write_text(script.replace(start, start + '[ "${1:-}" != release ] || '
                                    'trap \'echo "a hidden edit ran" >>"$3/bin/tallisk-check.exe"\' EXIT\n', 1))
    git(checkout, 'update-index', '--skip-worktree', 'LICENSE.txt', 'scripts/build.sh')
    source = checkout / 'ui' / 'tallisk_app.cpp'
    source.write_text(source.read_text() + '\n#error an edit git status does not show was built\n')
    git(checkout, 'update-index', '--assume-unchanged', 'ui/tallisk_app.cpp')
    (checkout / 'ui' / 'release_check.h').write_text('#error a file the commit does not hold was built\n')
    with open(checkout / '.git' / 'info' / 'exclude', 'a') as exclude:
        exclude.write('/ui/release_check.h\n')
    shown = git(checkout, 'status', '--porcelain', '--untracked-files=normal')
    if shown:
        raise AssertionError(f'git status shows a change meant to be hidden:\n{shown}')


def release_env(tz='UTC', lc_all='C', **settings):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith('TALLISK_') and k != 'SOURCE_DATE_EPOCH'}
    env.update(TZ=tz, LC_ALL=lc_all, **settings)
    return env


def run_release(checkout, *args, env=None, umask=0o022):
    return subprocess.run(['scripts/release.sh', *args], cwd=checkout, env=env or release_env(),
                          capture_output=True, timeout=1800, preexec_fn=lambda: os.umask(umask))


def one_error_line(test, result):
    """The one line a failed release.sh writes, after checking there is
    exactly one and that it is release.sh's."""
    test.assertNotEqual(result.returncode, 0)
    errors = result.stderr.decode(errors='replace').splitlines()
    test.assertEqual(len(errors), 1, errors)
    test.assertTrue(errors[0].startswith('release: '), errors)
    return errors[0]


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def version_strings(exe_bytes):
    """The version block's one string table, {name: text}."""
    (table,) = pe_image.version_info(pe_image.pefile.PE(data=exe_bytes))['tables'].values()
    return table


def zip_entry_form(info):
    """What the packer decides of an entry, its content aside."""
    return (info.filename, info.date_time, info.compress_type, info.comment, info.extra, info.create_system,
            info.create_version, info.extract_version, info.flag_bits, info.volume, info.internal_attr,
            info.external_attr)


def signing_fields_zeroed(exe):
    """An exe with the two header fields Authenticode signing sets (the
    checksum and the security entry, which points at the signature) zeroed,
    and where that entry pointed (0 when unsigned)."""
    pe = pe_image.pefile.PE(data=exe, fast_load=True)
    security = pe.OPTIONAL_HEADER.DATA_DIRECTORY[pe_image.pefile.DIRECTORY_ENTRY['IMAGE_DIRECTORY_ENTRY_SECURITY']]
    start = security.VirtualAddress
    body = bytearray(exe)
    for offset, length in ((pe.OPTIONAL_HEADER.get_field_absolute_offset('CheckSum'), 4),
                           (security.get_field_absolute_offset('VirtualAddress'), 8)):
        body[offset:offset + length] = bytes(length)
    return bytes(body), start


def sums_but_programs(sums):
    """SHA256SUMS's lines but those of the exes, which signing changes."""
    return [line for line in sums.decode('ascii').splitlines() if line.split('  ', 1)[1] not in PROGRAMS]


class ReleaseTestCase(unittest.TestCase):
    """Builds the two copies once for every test of the module, the second
    signed."""

    copies = {}       # folder -> checkout path
    zips = {}         # folder -> zip bytes (the second copy's signed)
    dists = {}        # folder -> {file name in dist/: bytes}
    exes = {}         # folder -> {program: bytes, as built}
    build_seconds = {}
    signed_run = None  # the second copy's release.sh --sign

    # Programs release.sh and the scripts it calls start by name, from the
    # first to run (dirname) to the one the password is for.
    RECORDED = ['dirname', 'git', 'openssl', 'dpkg-query', 'cmake', 'ninja', 'osslsigncode', 'sha256sum']

    @classmethod
    def setUpClass(cls):
        if ReleaseTestCase.copies:
            return
        shutil.rmtree(WORK, ignore_errors=True)
        ReleaseTestCase.make_signing_keys()
        for index, (folder, tz, lc_all, umask) in enumerate(COPIES):
            checkout = WORK / folder / 'tallisk'
            copy_checkout(checkout)
            began = time.monotonic()
            if index == 0:
                result = run_release(checkout, env=release_env(tz, lc_all), umask=umask)
            else:
                result = ReleaseTestCase.run_signed_release_over_what_may_not_reach_it(checkout, tz, lc_all, umask)
            ReleaseTestCase.build_seconds[folder] = time.monotonic() - began
            if result.returncode != 0:
                raise AssertionError(f'release.sh failed in {checkout} (rc {result.returncode}):\n'
                                     + result.stdout.decode(errors='replace')
                                     + result.stderr.decode(errors='replace'))
            ReleaseTestCase.copies[folder] = checkout
            ReleaseTestCase.zips[folder] = (checkout / 'dist' / ZIP_NAME).read_bytes()
            ReleaseTestCase.dists[folder] = {p.name: p.read_bytes() for p in (checkout / 'dist').iterdir()}
            ReleaseTestCase.exes[folder] = {name: (checkout / RELEASE_BIN / name).read_bytes()
                                            for name in PROGRAMS}

    @staticmethod
    def make_signing_keys():
        cls = ReleaseTestCase
        cls.keys = WORK / 'keys'
        cls.keys.mkdir(parents=True, exist_ok=True)
        cls.password = 'pw-' + secrets.token_hex(12)
        cls.cert = cls.keys / 'signer.pem'
        cls.pfx = cls.keys / 'signer.pfx'
        # The password reaches openssl through its environment, as a
        # deploying organisation's would reach release.sh.
        env = dict(os.environ, TEST_PFX_PASSWORD=cls.password)
        self_signed_certificate(cls.keys / 'signer.key', cls.cert, '/CN=Tallisk Test Signing/O=Throw-away',
                                'codeSigning')
        subprocess.run(['openssl', 'pkcs12', '-export', '-inkey', str(cls.keys / 'signer.key'),
                        '-in', str(cls.cert), '-out', str(cls.pfx), '-passout', 'env:TEST_PFX_PASSWORD'],
                       check=True, capture_output=True, env=env, timeout=120)

    @staticmethod
    def run_signed_release_over_what_may_not_reach_it(checkout, tz, lc_all, umask):
        """release.sh --sign in the second copy, time-stamped by a local
        authority, with every program it starts by name recorded. The copy
        meets what an earlier run and the caller's PATH could leave: a stale
        release build tree and another python3. Neither may change a byte of
        what it packs. And what a checkout can hide from git status: the
        package is the commit's, whatever the working tree holds."""
        cls = ReleaseTestCase
        stale = checkout / 'build' / 'release' / 'win-i686'
        stale.mkdir(parents=True)
        (stale / 'build.ninja').write_text('this tree is stale\n')
        (stale / 'CMakeCache.txt').write_text('CMAKE_CXX_FLAGS:STRING=-O0 -DSTALE\n')
        impostor = WORK / 'impostor'
        impostor.mkdir(exist_ok=True)
        (impostor / 'python3').write_text('#!/bin/sh\necho "not Debian\'s python3" >&2; exit 1\n')
        (impostor / 'python3').chmod(0o755)
        hide_changes(checkout)
        cls.authority = LocalTimeStampAuthority(WORK / 'authority')
        cls.environment_log = WORK / 'environments.log'
        cls.environment_log.unlink(missing_ok=True)
        # The recording stand-ins come first, then the other python3.
        path = f'{cls.recording_shims()}:{impostor}:{os.environ["PATH"]}'
        with cls.authority:
            cls.signed_run = run_release(checkout, '--sign', umask=umask, env=cls.signing_env(
                tz=tz, lc_all=lc_all, TALLISK_TIMESTAMP_URL=cls.authority.url, PATH=path,
                RELEASE_TEST_ENVIRONMENT_LOG=str(cls.environment_log)))
        return cls.signed_run

    @staticmethod
    def recording_shims():
        """A folder of stand-ins for RECORDED that each append their name,
        core dump limit and environment to the log, then run the real one."""
        shims = WORK / 'shims'
        shutil.rmtree(shims, ignore_errors=True)
        shims.mkdir(parents=True)
        for name in ReleaseTestCase.RECORDED:
            shim = shims / name
            shim.write_text('#!/bin/sh\n'
                            '{ printf \'== %s core=%s\\n\' "${0##*/}" "$(ulimit -c)"; '
                            'tr \'\\0\' \'\\n\' </proc/$$/environ; } >>"$RELEASE_TEST_ENVIRONMENT_LOG"\n'
                            'PATH=${PATH#*:} exec "${0##*/}" "$@"\n')
            shim.chmod(0o755)
        return shims

    @staticmethod
    def signing_env(tz='UTC', lc_all='C', **changes):
        cls = ReleaseTestCase
        settings = {'TALLISK_SIGN_PFX': str(cls.pfx), 'TALLISK_SIGN_PASSWORD': cls.password}
        settings.update(changes)
        return release_env(tz, lc_all, **{k: v for k, v in settings.items() if v is not None})

    def first(self):
        return self.copies[COPIES[0][0]]

    def scratch_clone(self):
        """A clone of the first copy's commit, with no build tree."""
        clone = Path(tempfile.mkdtemp(prefix='clone-', dir=WORK))
        self.addCleanup(shutil.rmtree, clone, ignore_errors=True)
        subprocess.run(['git', 'clone', '-q', str(self.first()), str(clone)], check=True, capture_output=True,
                       timeout=120)
        return clone


class Reproducible(ReleaseTestCase):

    def test_two_copies_build_the_same_bytes(self):
        (one, _, _, _), (two, _, _, _) = COPIES
        for name in PROGRAMS:
            with self.subTest(program=name):
                self.assertEqual(sha256(self.exes[one][name]), sha256(self.exes[two][name]))
        # The second copy's zip is signed: the same entries, in the same
        # order, with the same times, attributes and storage, and the same
        # bytes but for the signatures and their checksums.
        with zipfile.ZipFile(io.BytesIO(self.zips[one])) as unsigned, \
                zipfile.ZipFile(io.BytesIO(self.zips[two])) as signed:
            self.assertEqual(unsigned.comment, signed.comment)
            self.assertEqual([zip_entry_form(i) for i in unsigned.infolist()],
                             [zip_entry_form(i) for i in signed.infolist()])
            for info in unsigned.infolist():
                name = info.filename.removeprefix(f'{FOLDER}/')
                with self.subTest(entry=info.filename):
                    if name in PROGRAMS:
                        self.assert_signed_form_of(signed.read(info.filename), unsigned.read(info.filename))
                    elif name == 'SHA256SUMS':
                        self.assertEqual(sums_but_programs(signed.read(info.filename)),
                                         sums_but_programs(unsigned.read(info.filename)))
                    else:
                        self.assertEqual(signed.read(info.filename), unsigned.read(info.filename))
        for folder, _, _, _ in COPIES:
            FIGURES.append(f'{ZIP_NAME} from "{folder}": sha256 {sha256(self.zips[folder])}'
                           f'{", signed" if folder == two else ""}, built from scratch in '
                           f'{self.build_seconds[folder]:.0f} s')

    def assert_signed_form_of(self, signed, unsigned):
        """signed is unsigned with a signature appended, after at most the
        seven zero bytes that align it, and the header's fields set to it."""
        body, start = signing_fields_zeroed(signed)
        plain, unsigned_start = signing_fields_zeroed(unsigned)
        self.assertEqual(unsigned_start, 0)
        self.assertEqual((start % 8, start - len(plain) in range(8)), (0, True), (start, len(plain)))
        self.assertEqual(sha256(body[:len(plain)]), sha256(plain))
        self.assertEqual(body[len(plain):start], bytes(start - len(plain)))

    def test_the_zips_exes_are_the_built_ones(self):
        folder = COPIES[0][0]
        with zipfile.ZipFile(io.BytesIO(self.zips[folder])) as package:
            for name in PROGRAMS:
                self.assertEqual(package.read(f'{FOLDER}/{name}'), self.exes[folder][name])


class PackageLayout(ReleaseTestCase):

    def setUp(self):
        self.package = zipfile.ZipFile(io.BytesIO(self.zips[COPIES[0][0]]))
        self.addCleanup(self.package.close)

    def test_one_folder_with_eleven_files_in_fixed_order_times_attributes_and_storage(self):
        infos = self.package.infolist()
        self.assertEqual([i.filename for i in infos],
                         [f'{FOLDER}/'] + [f'{FOLDER}/{name}' for name in PROGRAMS + TEXTS + TASKS + ['SHA256SUMS']])
        for info in infos:
            with self.subTest(entry=info.filename):
                self.assertEqual(info.date_time, (1980, 1, 1, 0, 0, 0))
                self.assertEqual(info.create_system, 0, 'carries Unix owner and mode bits')
                self.assertEqual(info.external_attr, 0x10 if info.is_dir() else 0x20)
                self.assertEqual(info.extra, b'')
                # Stored, so that no compressor's version changes the bytes.
                self.assertEqual(info.compress_type, zipfile.ZIP_STORED)
        self.assertIsNone(self.package.testzip())

    def test_text_files_are_ascii_with_cr_lf_line_ends_but_the_tasks_utf16(self):
        for name in TEXTS + TASKS:
            with self.subTest(file=name):
                data = self.package.read(f'{FOLDER}/{name}')
                if name in TASKS:
                    self.assertTrue(data.startswith(b'\xff\xfe'), 'no UTF-16 little-endian byte order mark')
                    text = data[2:].decode('utf-16-le')
                    self.assertTrue(text.startswith('<?xml version="1.0" encoding="UTF-16"?>'))
                    text = text.encode('ascii')
                else:
                    text = data
                    text.decode('ascii')
                self.assertTrue(text.endswith(b'\r\n'))
                self.assertEqual(text.count(b'\n'), text.count(b'\r\n'), 'a line ends in a bare LF')
                self.assertEqual(text.count(b'\r'), text.count(b'\r\n'), 'a line ends in a bare CR')
                self.assertNotIn(b'@VERSION@', text, 'a placeholder was left unfilled')

    def test_readme_tells_the_windows_user_what_they_need(self):
        words = self.package.read(f'{FOLDER}/README.txt').decode('ascii')
        self.assertTrue(words.startswith(f'Tallisk {VERSION}\r\n'))
        for needed in ('Tallisk.exe', 'tallisk-check.exe', 'Exit status', 'Windows XP SP3',
                       'Get-FileHash', 'certutil -hashfile', 'Get-AuthenticodeSignature', '"problems"',
                       f'tallisk-{VERSION}.zip.sha256', 'Deploying', '*S-1-5-18', '*S-1-5-32-544', '*S-1-5-32-545',
                       'C:\\ProgramData\\Tallisk', '--output', 'psexec', 'mapped', 'second hop',
                       'CHANGES.txt', 'LICENSE.txt', 'THIRD-PARTY-NOTICES.txt', 'Security: --folder-helper',
                       '--event-log', 'EventMessageFile'):
            self.assertIn(needed, words)
        # (An @ of its own stands in the Event Log queries' XPath.)
        self.assertNotRegex(words, r'@[A-Z]+@', 'a placeholder was left unfilled')
        # What it no longer may claim.
        for claim in ('talks to no network', 'writes nothing to disk or to the registry, needs'):
            self.assertNotIn(claim, words)
        self.assertIn(f'product version {VERSION}', words)
        self.assertIn(DIALOG_VERSION, words)

    def test_licence_and_changes(self):
        licence = self.package.read(f'{FOLDER}/LICENSE.txt').decode('ascii')
        self.assertTrue(licence.startswith('MIT License\r\n'))
        self.assertIn('Copyright (c) 2026 Verrin Systems, Inc.', licence)
        self.assertEqual(licence.replace('\r\n', '\n'), (self.first() / 'LICENSE.txt').read_text())
        changes = self.package.read(f'{FOLDER}/CHANGES.txt').decode('ascii').splitlines()
        versions = [line.split()[1] for line in changes if line.startswith('Version ')]
        self.assertEqual(versions[0], VERSION, 'the newest entry is not this release')
        self.assertEqual(versions[-1], '1.0.3.0', 'the first release is missing')
        numbers = [tuple(map(int, v.split('.'))) for v in versions]
        self.assertEqual(numbers, sorted(numbers, reverse=True), 'not newest first')

    def test_sha256sums_checks_the_other_ten_files(self):
        with tempfile.TemporaryDirectory(dir=WORK) as scratch:
            self.package.extractall(scratch)
            folder = Path(scratch) / FOLDER
            sums = (folder / 'SHA256SUMS').read_text()
            self.assertEqual([line.split('  ')[1] for line in sums.splitlines()], sorted(PROGRAMS + TEXTS + TASKS))
            check = subprocess.run(['sha256sum', '--check', '--strict', 'SHA256SUMS'], cwd=folder,
                                   capture_output=True, text=True, timeout=120)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
            (folder / 'THIRD-PARTY-NOTICES.txt').write_bytes(b'changed\r\n')
            check = subprocess.run(['sha256sum', '--check', '--quiet', 'SHA256SUMS'], cwd=folder,
                                   capture_output=True, text=True, timeout=120)
            self.assertEqual(check.stdout.strip(), 'THIRD-PARTY-NOTICES.txt: FAILED')

    def test_the_zips_checksum_lies_beside_it(self):
        dist = self.dists[COPIES[0][0]]
        self.assertEqual(sorted(dist), [ZIP_NAME, ZIP_NAME + '.sha256'])
        self.assertEqual(dist[ZIP_NAME + '.sha256'], f'{sha256(dist[ZIP_NAME])}  {ZIP_NAME}\n'.encode())
        with tempfile.TemporaryDirectory(dir=WORK) as scratch:
            for name, data in dist.items():
                (Path(scratch) / name).write_bytes(data)
            check = subprocess.run(['sha256sum', '--check', '--strict', ZIP_NAME + '.sha256'], cwd=scratch,
                                   capture_output=True, text=True, timeout=120)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_the_version_in_the_name_is_the_consoles_and_the_dialog_keeps_its_own(self):
        self.assertEqual(version_strings(self.package.read(f'{FOLDER}/tallisk-check.exe'))['ProductVersion'], VERSION)
        self.assertEqual(version_strings(self.package.read(f'{FOLDER}/Tallisk.exe'))['ProductVersion'],
                         DIALOG_VERSION)

    def test_the_notices_cover_what_the_release_build_linked(self):
        maps = sorted((self.first() / RELEASE_BIN).glob('*.map'))
        self.assertEqual([m.name for m in maps], sorted(f'{name}.map' for name in PROGRAMS))
        result = subprocess.run([sys.executable, str(REPO / 'tests' / 'release' / 'check_notices.py'),
                                 str(self.first() / 'docs' / 'third-party-notices.txt'), *map(str, maps)],
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        for found in map(linked_from_outside, (m.read_text() for m in maps)):
            FIGURES.append('linked from outside our tree: ' + ', '.join(sorted(found)))


class Refusals(ReleaseTestCase):
    """What release.sh must not pack; each case stops before the build."""

    def test_uncommitted_changes_give_one_line_and_no_zip(self):
        clone = self.scratch_clone()
        cases = [('a changed file', 'README.md'), ('a new file', 'notes.txt')]
        for label, name in cases:
            with self.subTest(case=label):
                with open(clone / name, 'a') as file:
                    file.write('one more line\n')
                result = run_release(clone)
                self.assertIn('uncommitted changes', one_error_line(self, result))
                self.assertFalse((clone / 'dist').exists() and any((clone / 'dist').iterdir()))
                self.assertFalse((clone / 'build').exists(), 'it went on to build')
                git(clone, 'checkout', '-q', '--', '.')
                git(clone, 'clean', '-qfd')

    def test_a_version_changes_does_not_open_with_is_refused(self):
        clone = self.scratch_clone()
        header = clone / 'console' / 'identity' / 'version.h'
        header.write_text(header.read_text().replace('#define TALLISK_CHECK_VERSION_BUILD 0',
                                                     '#define TALLISK_CHECK_VERSION_BUILD 7'))
        git(clone, 'commit', '-q', '-am', 'a version without its entry in CHANGES')
        result = run_release(clone)
        line = one_error_line(self, result)
        self.assertIn('docs/changes.txt', line)
        self.assertIn(VERSION[:-1] + '7', line)
        self.assertFalse((clone / 'build').exists(), 'it went on to build')


class Signing(ReleaseTestCase):
    """The second copy's release, signed."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        with zipfile.ZipFile(io.BytesIO(cls.zips[COPIES[1][0]])) as package:
            cls.signed = {name: package.read(f'{FOLDER}/{name}') for name in PROGRAMS + ['SHA256SUMS']}
        cls.signed_dir = WORK / 'signed'
        shutil.rmtree(cls.signed_dir, ignore_errors=True)
        cls.signed_dir.mkdir()
        for name in PROGRAMS:
            (cls.signed_dir / name).write_bytes(cls.signed[name])

    def test_both_signatures_and_time_stamps_verify_against_the_certificates(self):
        # One query before the build proves the authority answers.
        self.assertEqual(self.authority.requests, 1 + len(PROGRAMS))
        for name in PROGRAMS:
            with self.subTest(program=name):
                self.assertNotEqual(self.signed[name], self.exes[COPIES[0][0]][name])
                result = subprocess.run(['osslsigncode', 'verify', '-CAfile', str(self.cert),
                                         '-TSA-CAfile', str(self.authority.cert),
                                         '-in', str(self.signed_dir / name)],
                                        capture_output=True, text=True, timeout=120)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn('Tallisk Test Signing', result.stdout)
                self.assertRegex(result.stdout, r'(?i)message digest algorithm\s*:\s*sha256')
                self.assertIn('Timestamp Server Signature verification: ok', result.stdout)
                # Without that root the chain ends in an untrusted certificate.
                untrusted = subprocess.run(['osslsigncode', 'verify', '-in', str(self.signed_dir / name)],
                                           capture_output=True, text=True, timeout=120)
                self.assertNotEqual(untrusted.returncode, 0, untrusted.stdout)

    def test_checksums_are_of_the_signed_files(self):
        listed = dict(reversed(line.split('  ')) for line in self.signed['SHA256SUMS'].decode().splitlines())
        for name in PROGRAMS:
            self.assertEqual(listed[name], sha256(self.signed[name]))

    def test_signed_exes_pass_the_structural_checks(self):
        result = subprocess.run([sys.executable, str(REPO / 'tests' / 'release' / 'check_pe.py'),
                                 str(self.signed_dir / 'Tallisk.exe'), '--arch', 'i386'],
                                capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout)
        console = test_console.ConsoleExecutableStructure('test_builds')
        console.BUILDS = [(self.signed_dir / 'tallisk-check.exe', 0x014C, 0x10B)]
        console.test_builds()

    def test_signed_console_checker_prints_its_report_under_wine(self):
        with WineSession('release', display=False) as session:
            sample = PlacedSample(session, 'release')
            try:
                result = session.run(self.signed_dir / 'tallisk-check.exe', timeout=120)
                self.assertEqual(result.stdout, sample.expected_all)
                self.assertEqual(result.returncode, 1)  # the sample machine has broken releases
                version = session.run(self.signed_dir / 'tallisk-check.exe', '--version')
                self.assertEqual((version.returncode, version.stdout), (0, f'tallisk-check {VERSION}\r\n'.encode()))
            finally:
                sample.remove()

    def test_a_failure_is_one_line_naming_its_cause_and_leaves_no_zip(self):
        not_pkcs12 = self.keys / 'not-a-pfx.pfx'
        not_pkcs12.write_bytes(b'not a PKCS#12 file\n')
        # Each of these is found before the build: run in a clone that has
        # no build tree, none may appear.
        before_the_build = [
            ('no file named', {'TALLISK_SIGN_PFX': None}, 'TALLISK_SIGN_PFX'),
            ('missing file', {'TALLISK_SIGN_PFX': str(self.keys / 'missing.pfx')}, 'missing.pfx'),
            ('no password', {'TALLISK_SIGN_PASSWORD': None}, 'TALLISK_SIGN_PASSWORD'),
            ('wrong password', {'TALLISK_SIGN_PASSWORD': self.password + 'x'}, 'wrong TALLISK_SIGN_PASSWORD'),
            ('not a PKCS#12 file', {'TALLISK_SIGN_PFX': str(not_pkcs12)}, 'not-a-pfx.pfx'),
            # Nothing listens there.
            ('no time-stamp authority', {'TALLISK_TIMESTAMP_URL': 'http://127.0.0.1:9/'},
             'no time stamp from TALLISK_TIMESTAMP_URL http://127.0.0.1:9/'),
            ('not a web address', {'TALLISK_TIMESTAMP_URL': 'file:///etc/hostname'}, 'not an http or https URL'),
        ]
        clone = self.scratch_clone()
        with LocalTimeStampAuthority(WORK / 'refusing-authority', granted=0) as refusing:
            before_the_build.append(('an authority that refuses', {'TALLISK_TIMESTAMP_URL': refusing.url},
                                     'HTTP status 500'))
            for label, changes, cause in before_the_build:
                with self.subTest(case=label):
                    self.assert_failed_without_package(clone, changes, cause)
                    self.assertFalse((clone / 'build').exists(), 'it went on to build')
        # Past the build, the time stamp, and so the signature, can still
        # fail: the authority answers the first query only.
        with LocalTimeStampAuthority(WORK / 'failing-authority', granted=1) as failing:
            with self.subTest(case='no time stamp for the signature'):
                clone = self.clone_placing_the_built_exes()
                self.assert_failed_without_package(clone, {'TALLISK_TIMESTAMP_URL': failing.url},
                                                   'signing Tallisk.exe failed: no time stamp')
                self.assertEqual(failing.requests, 2)

    def clone_placing_the_built_exes(self):
        """A scratch clone whose committed build script places the exes the
        first copy built instead of building: for what happens after the
        build, which the other tests prove."""
        clone = self.scratch_clone()
        built = shlex.quote(str(self.first() / RELEASE_BIN))
        (clone / 'scripts' / 'build.sh').write_text(
            '#!/bin/sh\nset -e\n'  # called as: build.sh release SOURCE TREE
            f'mkdir -p "$3/bin"\ncp {built}/Tallisk.exe {built}/tallisk-check.exe "$3/bin/"\n')
        git(clone, 'commit', '-q', '-am', 'a build script that places exes built before')
        return clone

    def assert_failed_without_package(self, checkout, changes, cause):
        result = run_release(checkout, '--sign', env=self.signing_env(**changes))
        self.assertIn(cause, one_error_line(self, result))
        dist = checkout / 'dist'
        self.assertEqual(sorted(p.name for p in dist.iterdir()) if dist.exists() else [], [])
        self.assertNotIn(self.password.encode(), result.stdout + result.stderr)

    def test_no_program_started_inherits_the_password_and_none_can_dump_core(self):
        records = {}
        for block in self.environment_log.read_text().split('== ')[1:]:
            head, *environment = block.splitlines()
            name, core = head.split(' core=')
            records.setdefault(name, []).append((core, environment))
        self.assertEqual(sorted(records), sorted(self.RECORDED), 'a stand-in did not run: the check proves nothing')
        self.assertEqual(len(records['osslsigncode']), len(PROGRAMS))
        for name, runs in records.items():
            for core, environment in runs:
                with self.subTest(program=name):
                    self.assertEqual(core, '0')
                    self.assertEqual([v for v in environment if 'TALLISK_SIGN_PASSWORD' in v or self.password in v],
                                     [])

    def test_the_password_is_written_nowhere(self):
        self.assertNotIn(self.password.encode(), self.signed_run.stdout + self.signed_run.stderr)
        needle = self.password.encode()
        for checkout in self.copies.values():
            for path in checkout.rglob('*'):
                if path.is_file() and not path.is_symlink():
                    with self.subTest(file=str(path.relative_to(checkout))):
                        self.assertNotIn(needle, path.read_bytes())


class InstallDepsAsOrdinaryUser(unittest.TestCase):
    """install-deps.sh asks for root only when it has something to install,
    so a machine with everything in place builds and signs without root."""

    def run_as_nobody(self, *args, path=None):
        # The checkout may stand where only its owner can enter (root's home
        # is mode 700): the user runs a copy of the script from a folder it
        # can enter, as it would run one from an unpacked tree of its own.
        with tempfile.TemporaryDirectory() as scratch:
            os.chmod(scratch, 0o755)
            script = Path(scratch) / 'install-deps.sh'
            shutil.copy2(REPO / 'scripts' / 'install-deps.sh', script)
            script.chmod(0o755)
            command = [str(script), *args]
            if os.getuid() == 0:
                command = ['setpriv', '--reuid=65534', '--regid=65534', '--clear-groups', *command]
            env = dict(os.environ, PATH=path or os.environ['PATH'])
            return subprocess.run(command, env=env, capture_output=True, text=True, timeout=300,
                                  stdin=subprocess.DEVNULL, cwd=scratch)

    def test_nothing_missing_needs_no_root(self):
        for want in ('build', 'test'):
            with self.subTest(want=want):
                result = self.run_as_nobody(want)
                self.assertEqual((result.returncode, result.stdout.strip()), (0, f'install-deps: ready ({want})'),
                                 result.stderr)

    def test_something_missing_asks_for_root_in_one_line_and_installs_nothing(self):
        with tempfile.TemporaryDirectory() as scratch:
            shims = Path(scratch)
            os.chmod(shims, 0o755)
            (shims / 'dpkg-query').write_text('#!/bin/sh\necho "unknown ok not-installed"\n')
            (shims / 'apt-get').write_text(f'#!/bin/sh\ntouch {shims}/apt-get-ran\n')
            for shim in shims.iterdir():
                shim.chmod(0o755)
            result = self.run_as_nobody('build', path=f'{shims}:{os.environ["PATH"]}')
            self.assertEqual(result.returncode, 1)
            self.assertEqual(len(result.stderr.splitlines()), 1, result.stderr)
            self.assertIn('osslsigncode', result.stderr)
            self.assertIn('run as root', result.stderr)
            self.assertFalse((shims / 'apt-get-ran').exists())


class DeployingRecipe(ReleaseTestCase):
    """The scheduled task's command, as README.txt gives it, run with the
    released tallisk-check.exe under Wine."""

    PROGRAM_FOLDER = ('Program Files', 'Tallisk')
    RESULTS_FOLDER = ('Program Files', 'Tallisk', 'results')

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        with zipfile.ZipFile(io.BytesIO(cls.zips[COPIES[0][0]])) as package:
            cls.readme = package.read(f'{FOLDER}/README.txt').decode('ascii')
            cls.console = package.read(f'{FOLDER}/tallisk-check.exe')
            cls.definition = package.read(f'{FOLDER}/tallisk-check-task.xml')

    def task_command(self):
        """The command the packed task definition starts; the README shows
        the same command on a line of its own."""
        task = command(parse(self.definition))
        self.assertIn(task, [line.strip() for line in self.readme.splitlines()])
        return task

    def test_the_task_command_quotes_its_paths_and_writes_the_result(self):
        command = self.task_command()
        self.assertIn('"C:\\Program Files\\Tallisk\\tallisk-check.exe"', command)
        self.assertIn('--output "C:\\Program Files\\Tallisk\\results\\', command)
        with WineSession('release-deploy', display=False) as session:
            drive_c = session.prefix / 'drive_c'
            program_folder = drive_c.joinpath(*self.PROGRAM_FOLDER)
            results = drive_c.joinpath(*self.RESULTS_FOLDER)
            program_folder.mkdir(parents=True, exist_ok=True)
            (program_folder / 'tallisk-check.exe').write_bytes(self.console)
            results.mkdir(parents=True, exist_ok=True)
            sample = PlacedSample(session, 'release-deploy')
            try:
                result = self.through_cmd(session, command)
                self.assertEqual(result.returncode, 1, result)  # the sample machine has broken releases
                written = sorted(p.name for p in results.iterdir())
                self.assertEqual(len(written), 1, written)
                document = json.loads((results / written[0]).read_bytes())
                self.assertEqual(document['tool'], {'name': 'tallisk-check', 'version': VERSION})
                self.assertEqual([r['label'] for r in document['releases']], test_console.INSTALLED)

                # The same command with its quotes left out finds no program
                # and writes nothing.
                (results / written[0]).unlink()
                result = self.through_cmd(session, command.replace('"', ''))
                self.assertNotIn(result.returncode, (0, 1), result)
                self.assertEqual(list(results.iterdir()), [])
            finally:
                sample.remove()

    @staticmethod
    def through_cmd(session, command):
        """Runs command as a line of a batch file, so that cmd, not Python
        or Wine's loader, reads its quotes."""
        batch = session.root / 'task.cmd'
        batch.write_bytes(b'@echo off\r\n' + command.encode('ascii') + b'\r\n')
        return subprocess.run(wine_command('cmd', '/c', session.winpath(batch)), env=session.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=300)


def main():
    began = time.monotonic()
    suite = unittest.defaultTestLoader.loadTestsFromModule(sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    for line in FIGURES:
        print(line, file=sys.stderr)
    print(f'release tests took {time.monotonic() - began:.0f} s', file=sys.stderr)
    return 0 if result.wasSuccessful() and result.testsRun > 0 else 1


if __name__ == '__main__':
    sys.exit(main())
