"""--output on every ordinary target, end to end under Wine: the devices
(NUL, nul.txt in any folder: their full path is \\\\.\\NAME) are written
directly, with no temporary beside them; a name of 255 characters, whose
temporary would pass the limit of one name, gets a shorter temporary; a
path past MAX_PATH is written through the \\\\?\\ form. CON is the run's own
console: this session has none, so the run says so, and never as a file
that was not found. (Wine ignores MAX_PATH, so the long path shows only
that the \\\\?\\ form works; the unit tests hold the forms exactly.)
"""

import shutil
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / 'scripts'))
from wine_session import BUILD, bin64, shared_session  # noqa: E402
sys.path.insert(0, str(REPO / 'tests' / 'wine'))
from sample_fixture import require_built  # noqa: E402

CHECK64 = bin64('tallisk-check.exe')
# A clean prefix has no release: the check is quick and its verdict ok.
REPORT = b'TALLISK OK - no known release is installed | problems=0;;0;0 checked=0;;;0 unchecked=0;0;;0\n'


class OutputTargets(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        require_built(CHECK64)
        cls.session = shared_session()

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix='targets-', dir=BUILD))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def write(self, target, cwd=None):
        return self.session.run(CHECK64, '--installed', '--format', 'nagios', '--output', target,
                                cwd=cwd or self.folder, timeout=120)

    def test_every_ordinary_target(self):
        deep = self.folder.joinpath(*['d' * 100] * 3)
        deep.mkdir(parents=True)
        long_name = 'n' * 255
        cases = [
            # (target, where it is written, or None for a device)
            ('NUL', None),
            (self.session.winpath(self.folder) + '\\nul.txt', None),
            (self.session.winpath(self.folder / long_name), self.folder / long_name),
            (self.session.winpath(deep / 'r.txt'), deep / 'r.txt'),
        ]
        for target, written in cases:
            with self.subTest(target=target[-40:]):
                result = self.write(target)
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b'', b''),
                                 result.transcript())
                if written:
                    self.assertEqual(written.read_bytes(), REPORT)
                    self.assertEqual(list(written.parent.glob('*tallisk-tmp')), [])
        # Nothing beside the files: no device's temporary, no leftover.
        self.assertEqual(sorted(path.name for path in self.folder.iterdir()), sorted(['d' * 100, long_name]))

    def test_con_is_the_runs_console_never_a_file(self):
        result = self.write('CON')
        self.assertEqual(result.returncode, 3, result.transcript())
        self.assertNotIn(b'(error 2)', result.stderr)
        self.assertIn(b'(error 6); the file is unchanged', result.stderr, result.transcript())
        self.assertEqual(list(self.folder.iterdir()), [])


if __name__ == '__main__':
    unittest.main()
