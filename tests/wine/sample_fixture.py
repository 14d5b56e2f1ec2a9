"""The sample machine (sound and broken records of all eight releases) placed
in the shared Wine session's registry, with its folders below a temporary
root in build/, and the report texts tallisk-fixture.exe says it must give."""

import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'scripts'))
from wine_session import BUILD, bin64  # noqa: E402

from catalogue import LABELS  # noqa: E402

FIXTURE = bin64('tallisk-fixture.exe')


def require_built(*exes):
    for exe in exes:
        if not Path(exe).is_file():
            raise AssertionError(f'{exe} is not built (ninja -C {Path(exe).parent.parent})')


def run_fixture(session, *args):
    """tallisk-fixture.exe's standard output; a failure fails the test."""
    result = session.run(FIXTURE, *args)
    if result.returncode != 0:
        raise AssertionError(f'tallisk-fixture {" ".join(args)} failed:\n' + result.transcript())
    return result.stdout


class PlacedSample:
    """expected_all and expected[label] are UTF-8 bytes, CR LF kept."""

    def __init__(self, session, name):
        require_built(FIXTURE)
        self.session = session
        self.root_dir = Path(tempfile.mkdtemp(prefix=f'{name}-sample-', dir=BUILD))
        self.root = session.winpath(self.root_dir)
        try:
            run_fixture(session, 'apply-sample', self.root)
            self.expected_all = run_fixture(session, 'expected-all', self.root)
            self.expected = {label: run_fixture(session, 'expected', label, self.root) for label in LABELS}
        except BaseException:
            self.remove()
            raise

    def remove(self):
        try:
            run_fixture(self.session, 'clear')
        finally:
            shutil.rmtree(self.root_dir, ignore_errors=True)
