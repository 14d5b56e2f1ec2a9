#!/usr/bin/env python3
"""scripts/release.sh end to end.

Reproducible: the checkout is copied twice (the tracked and the new files,
no build tree), once to a path with a space in it, and each copy builds its
release from scratch, at a different time, in a time zone a day apart from
the other's, with another locale and umask. The two exes and the two zips
must be the same bytes. The package is then read back: its one folder, the
entries' order, times and attributes, README.txt's CR LF lines, SHA256SUMS
against sha256sum -c, and the version against the exes' version blocks.

Signing: a throw-away self-signed code-signing certificate made with
openssl signs a release (--sign), time-stamped by a throw-away RFC 3161
authority on 127.0.0.1; osslsigncode verifies both signatures and their
time stamps with those certificates as the trusted roots, the signed exes
pass the structural
checks, and the signed tallisk-check.exe prints the sample machine's report
under Wine. A missing file, a wrong password and a failed signature each end
with one line naming the cause and leave no zip; the password shows up in no
output and no file.

    python3 tests/release/test_release.py    (scripts/test.sh runs it)

Prints unittest's verbose report, the zip's SHA-256 from both copies and the
time spent; exits non-zero unless everything passed.
"""

import hashlib
import io
import os
import secrets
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
from local_tsa import LocalTimeStampAuthority, self_signed_certificate  # noqa: E402
from wine_session import WineSession  # noqa: E402
from sample_fixture import PlacedSample  # noqa: E402
# As a module, so that this file's test run does not pick up its tests too.
import test_console  # noqa: E402

WORK = REPO / 'build' / 'release-test'
PROGRAMS = ['Tallisk.exe', 'tallisk-check.exe']
# (folder, TZ, LC_ALL, umask): 26 hours apart, so the two builds fall on
# different calendar days wherever a local time could leak in.
COPIES = [('one', 'Etc/GMT+12', 'C', 0o022), ('two words', 'Pacific/Kiritimati', 'C.UTF-8', 0o077)]


def product_version():
    for line in (REPO / 'res' / 'product_version.h').read_text().splitlines():
        if line.startswith('#define TALLISK_VERSION_TEXT '):
            return line.split('"')[1]
    raise AssertionError('res/product_version.h defines no TALLISK_VERSION_TEXT')


VERSION = product_version()
# Lines for the end of the run: what the reproducibility test measured.
FIGURES = []
FOLDER = f'tallisk-{VERSION}'
ZIP_NAME = f'{FOLDER}.zip'


def copy_checkout(dest):
    """The checkout's tracked and new (not ignored) files, as a fresh clone
    of the working tree would hold them: no build/, no dist/."""
    listed = subprocess.run(['git', 'ls-files', '-z', '--cached', '--others', '--exclude-standard'],
                            cwd=REPO, check=True, capture_output=True).stdout.split(b'\0')
    for name in filter(None, (n.decode() for n in listed)):
        source = REPO / name
        if source.is_file():
            (dest / name).parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(source, dest / name)


def release_env(tz='UTC', lc_all='C', **settings):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith('TALLISK_') and k != 'SOURCE_DATE_EPOCH'}
    env.update(TZ=tz, LC_ALL=lc_all, **settings)
    return env


def run_release(checkout, *args, env=None, umask=0o022):
    return subprocess.run(['scripts/release.sh', *args], cwd=checkout, env=env or release_env(),
                          capture_output=True, timeout=1800, preexec_fn=lambda: os.umask(umask))


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def version_strings(exe_bytes):
    """The version block's one string table, {name: text}."""
    (table,) = pe_image.version_info(pe_image.pefile.PE(data=exe_bytes))['tables'].values()
    return table


class ReleaseTestCase(unittest.TestCase):
    """Builds the two copies once for every test of the module."""

    copies = {}       # folder -> checkout path
    zips = {}         # folder -> zip bytes of the unsigned release
    exes = {}         # folder -> {program: bytes}
    build_seconds = {}

    @classmethod
    def setUpClass(cls):
        if ReleaseTestCase.copies:
            return
        shutil.rmtree(WORK, ignore_errors=True)
        for folder, tz, lc_all, umask in COPIES:
            checkout = WORK / folder / 'tallisk'
            copy_checkout(checkout)
            began = time.monotonic()
            result = run_release(checkout, env=release_env(tz, lc_all), umask=umask)
            ReleaseTestCase.build_seconds[folder] = time.monotonic() - began
            if result.returncode != 0:
                raise AssertionError(f'release.sh failed in {checkout} (rc {result.returncode}):\n'
                                     + result.stdout.decode(errors='replace')
                                     + result.stderr.decode(errors='replace'))
            ReleaseTestCase.copies[folder] = checkout
            ReleaseTestCase.zips[folder] = (checkout / 'dist' / ZIP_NAME).read_bytes()
            ReleaseTestCase.exes[folder] = {name: (checkout / 'build' / 'win-i686' / 'bin' / name).read_bytes()
                                            for name in PROGRAMS}

    def first(self):
        return self.copies[COPIES[0][0]]


class Reproducible(ReleaseTestCase):

    def test_two_copies_build_the_same_bytes(self):
        (one, _, _, _), (two, _, _, _) = COPIES
        for name in PROGRAMS:
            with self.subTest(program=name):
                self.assertEqual(sha256(self.exes[one][name]), sha256(self.exes[two][name]))
        self.assertEqual(sha256(self.zips[one]), sha256(self.zips[two]))
        for folder, _, _, _ in COPIES:
            FIGURES.append(f'{ZIP_NAME} from "{folder}": sha256 {sha256(self.zips[folder])}, '
                           f'built from scratch in {self.build_seconds[folder]:.0f} s')

    def test_the_zips_exes_are_the_built_ones(self):
        folder = COPIES[0][0]
        with zipfile.ZipFile(io.BytesIO(self.zips[folder])) as package:
            for name in PROGRAMS:
                self.assertEqual(package.read(f'{FOLDER}/{name}'), self.exes[folder][name])


class PackageLayout(ReleaseTestCase):

    def setUp(self):
        self.package = zipfile.ZipFile(io.BytesIO(self.zips[COPIES[0][0]]))
        self.addCleanup(self.package.close)

    def test_one_folder_with_four_files_in_fixed_order_times_and_attributes(self):
        infos = self.package.infolist()
        self.assertEqual([i.filename for i in infos],
                         [f'{FOLDER}/', f'{FOLDER}/Tallisk.exe', f'{FOLDER}/tallisk-check.exe',
                          f'{FOLDER}/README.txt', f'{FOLDER}/SHA256SUMS'])
        for info in infos:
            with self.subTest(entry=info.filename):
                self.assertEqual(info.date_time, (1980, 1, 1, 0, 0, 0))
                self.assertEqual(info.create_system, 0, 'carries Unix owner and mode bits')
                self.assertEqual(info.external_attr, 0x10 if info.is_dir() else 0x20)
                self.assertEqual(info.extra, b'')
        self.assertIsNone(self.package.testzip())

    def test_readme_is_ascii_text_with_cr_lf_line_ends(self):
        text = self.package.read(f'{FOLDER}/README.txt')
        self.assertTrue(text.endswith(b'\r\n'))
        self.assertEqual(text.count(b'\n'), text.count(b'\r\n'), 'a line ends in a bare LF')
        self.assertEqual(text.count(b'\r'), text.count(b'\r\n'), 'a line ends in a bare CR')
        words = text.decode('ascii')
        self.assertTrue(words.startswith(f'Tallisk {VERSION}\r\n'))
        for needed in ('Tallisk.exe', 'tallisk-check.exe', 'Exit status', 'Windows XP SP3',
                       'Get-FileHash', 'certutil -hashfile', 'Get-AuthenticodeSignature', '"problems"'):
            self.assertIn(needed, words)
        self.assertNotIn('@', words, 'a placeholder was left unfilled')

    def test_sha256sums_checks_the_other_three_files(self):
        with tempfile.TemporaryDirectory(dir=WORK) as scratch:
            self.package.extractall(scratch)
            folder = Path(scratch) / FOLDER
            sums = (folder / 'SHA256SUMS').read_text()
            self.assertEqual([line.split('  ')[1] for line in sums.splitlines()],
                             ['README.txt', 'Tallisk.exe', 'tallisk-check.exe'])
            check = subprocess.run(['sha256sum', '--check', '--strict', 'SHA256SUMS'], cwd=folder,
                                   capture_output=True, text=True)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
            (folder / 'README.txt').write_bytes(b'changed\r\n')
            check = subprocess.run(['sha256sum', '--check', '--quiet', 'SHA256SUMS'], cwd=folder,
                                   capture_output=True, text=True)
            self.assertEqual(check.stdout.strip(), 'README.txt: FAILED')

    def test_the_version_in_the_name_is_the_exes_product_version(self):
        for name in PROGRAMS:
            with self.subTest(program=name):
                self.assertEqual(version_strings(self.package.read(f'{FOLDER}/{name}'))['ProductVersion'], VERSION)


class Signing(ReleaseTestCase):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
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
                       check=True, capture_output=True, env=env)

        checkout = cls.copies[COPIES[0][0]]
        cls.authority = LocalTimeStampAuthority(WORK / 'authority')
        with cls.authority:
            cls.signed_run = run_release(checkout, '--sign',
                                         env=cls.signing_env(TALLISK_TIMESTAMP_URL=cls.authority.url))
        cls.signed = {}
        if cls.signed_run.returncode == 0:
            with zipfile.ZipFile(checkout / 'dist' / ZIP_NAME) as package:
                cls.signed = {name: package.read(f'{FOLDER}/{name}') for name in PROGRAMS + ['SHA256SUMS']}
            cls.signed_dir = WORK / 'signed'
            shutil.rmtree(cls.signed_dir, ignore_errors=True)
            cls.signed_dir.mkdir()
            for name in PROGRAMS:
                (cls.signed_dir / name).write_bytes(cls.signed[name])

    @classmethod
    def signing_env(cls, **changes):
        settings = {'TALLISK_SIGN_PFX': str(cls.pfx), 'TALLISK_SIGN_PASSWORD': cls.password}
        settings.update(changes)
        return release_env(**{k: v for k, v in settings.items() if v is not None})

    def require_signed(self):
        run = self.signed_run
        self.assertEqual(run.returncode, 0, run.stdout.decode(errors='replace') + run.stderr.decode(errors='replace'))

    def test_both_signatures_and_time_stamps_verify_against_the_certificates(self):
        self.require_signed()
        self.assertEqual(self.authority.requests, len(PROGRAMS))
        for name in PROGRAMS:
            with self.subTest(program=name):
                self.assertNotEqual(self.signed[name], self.exes[COPIES[0][0]][name])
                result = subprocess.run(['osslsigncode', 'verify', '-CAfile', str(self.cert),
                                         '-TSA-CAfile', str(self.authority.cert),
                                         '-in', str(self.signed_dir / name)], capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn('Tallisk Test Signing', result.stdout)
                self.assertRegex(result.stdout, r'(?i)message digest algorithm\s*:\s*sha256')
                self.assertIn('Timestamp Server Signature verification: ok', result.stdout)
                # Without that root the chain ends in an untrusted certificate.
                untrusted = subprocess.run(['osslsigncode', 'verify', '-in', str(self.signed_dir / name)],
                                           capture_output=True, text=True)
                self.assertNotEqual(untrusted.returncode, 0, untrusted.stdout)

    def test_checksums_are_of_the_signed_files(self):
        self.require_signed()
        listed = dict(reversed(line.split('  ')) for line in self.signed['SHA256SUMS'].decode().splitlines())
        for name in PROGRAMS:
            self.assertEqual(listed[name], sha256(self.signed[name]))

    def test_signed_exes_pass_the_structural_checks(self):
        self.require_signed()
        result = subprocess.run([sys.executable, str(REPO / 'tests' / 'release' / 'check_pe.py'),
                                 str(self.signed_dir / 'Tallisk.exe'), '--arch', 'i386'],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stdout)
        console = test_console.ConsoleExecutableStructure('test_builds')
        console.BUILDS = [(self.signed_dir / 'tallisk-check.exe', 0x014C, 0x10B)]
        console.test_builds()

    def test_signed_console_checker_prints_its_report_under_wine(self):
        self.require_signed()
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
        cases = [
            ('no file named', {'TALLISK_SIGN_PFX': None}, 'TALLISK_SIGN_PFX'),
            ('missing file', {'TALLISK_SIGN_PFX': str(self.keys / 'missing.pfx')}, 'missing.pfx'),
            ('no password', {'TALLISK_SIGN_PASSWORD': None}, 'TALLISK_SIGN_PASSWORD'),
            ('wrong password', {'TALLISK_SIGN_PASSWORD': self.password + 'x'}, 'wrong TALLISK_SIGN_PASSWORD'),
            ('not a PKCS#12 file', {'TALLISK_SIGN_PFX': str(not_pkcs12)}, 'not-a-pfx.pfx'),
            # Nothing listens there: the time stamp, and so the signature, fails.
            ('no time stamp', {'TALLISK_TIMESTAMP_URL': 'http://127.0.0.1:9/'}, 'TALLISK_TIMESTAMP_URL'),
        ]
        checkout = self.first()
        for label, changes, cause in cases:
            with self.subTest(case=label):
                result = run_release(checkout, '--sign', env=self.signing_env(**changes))
                self.assertNotEqual(result.returncode, 0)
                errors = result.stderr.decode(errors='replace').splitlines()
                self.assertEqual(len(errors), 1, errors)
                self.assertTrue(errors[0].startswith('release: '), errors)
                self.assertIn(cause, errors[0])
                self.assertEqual(sorted(p.name for p in (checkout / 'dist').iterdir()), [])
                self.assertNotIn(self.password.encode(), result.stdout + result.stderr)

    def test_the_password_is_written_nowhere(self):
        self.require_signed()
        self.assertNotIn(self.password.encode(), self.signed_run.stdout + self.signed_run.stderr)
        needle = self.password.encode()
        for checkout in self.copies.values():
            for path in checkout.rglob('*'):
                if path.is_file() and not path.is_symlink():
                    with self.subTest(file=str(path.relative_to(checkout))):
                        self.assertNotIn(needle, path.read_bytes())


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
