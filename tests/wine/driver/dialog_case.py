"""A test case base for the dialog suites: the sample machine placed below
a temporary root in build/, its expected texts, and programs that are
stopped when each test ends."""

import shutil
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / 'scripts'))
from wine_session import BUILD, bin64, shared_session  # noqa: E402

from driver_client import Driver, RunningProgram  # noqa: E402

TALLISK = bin64('Tallisk.exe')
DRIVER = bin64('dialog_driver.exe')
FIXTURE = bin64('tallisk-fixture.exe')

# The catalogue as the list must show it, "Check All" last.
LABELS = ['2006.5', '7.2', '7.3', '7.3.2', '8.0', '8.2', '8.4', '8.6']
CODES = [210, 240, 250, 260, 270, 280, 300, 320]
CHECK_ALL_INDEX = len(LABELS)


def require_built(*exes):
    for exe in exes:
        if not Path(exe).is_file():
            raise AssertionError(f'{exe} is not built (ninja -C {Path(exe).parent.parent})')


class SampleMachineCase(unittest.TestCase):
    """The sample machine's records are in the registry for the whole class;
    expected_all and expected[label] are its texts as the dialog must show
    them (str, CR LF kept)."""

    @classmethod
    def setUpClass(cls):
        require_built(TALLISK, DRIVER, FIXTURE)
        cls.session = shared_session()
        cls.driver = Driver(cls.session, DRIVER)
        cls.root_dir = Path(tempfile.mkdtemp(prefix='dialog-sample-', dir=BUILD))
        root = cls.session.winpath(cls.root_dir)
        try:
            cls.fixture('apply-sample', root)
            cls.expected_all = cls.fixture('expected-all', root).decode('utf-8')
            cls.expected = {label: cls.fixture('expected', label, root).decode('utf-8') for label in LABELS}
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.fixture('clear')
        shutil.rmtree(cls.root_dir, ignore_errors=True)

    @classmethod
    def fixture(cls, *args):
        result = cls.session.run(FIXTURE, *args)
        if result.returncode != 0:
            raise AssertionError(f'tallisk-fixture {" ".join(args)} failed (rc {result.returncode}): '
                                 + result.stderr.decode(errors='replace'))
        return result.stdout

    def start(self, exe=TALLISK, *args, driver=None):
        """Starts exe, waits for its dialog, and stops it when the test ends."""
        driver = driver or self.driver
        program = RunningProgram(self.session, driver, exe, *args)
        self.addCleanup(program.stop)
        return program.wait()

    def wait_until(self, probe, what, timeout=60):
        """Asks probe() again until it gives something true; fails after timeout."""
        deadline = time.monotonic() + timeout
        while True:
            found = probe()
            if found:
                return found
            if time.monotonic() > deadline:
                self.fail(f'{what}: not within {timeout} s')
            time.sleep(0.1)

    def control(self, state, control_id):
        matches = [control for control in state['controls'] if control['id'] == control_id]
        self.assertEqual(len(matches), 1, f'control {control_id} in {state["controls"]}')
        return matches[0]

    def enabled(self, state, control_id):
        return self.control(state, control_id)['enabled']

    def assert_closes_by_itself(self, program, driver=None):
        (driver or self.driver)('gone')
        self.assertIsNotNone(program.ended(), 'the dialog went but the process is still running')
