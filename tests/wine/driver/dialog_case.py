"""A test case base for the dialog suites: the sample machine placed below
a temporary root in build/, its expected texts, and programs that are
stopped when each test ends."""

import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[3] / 'scripts'))
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from catalogue import LABELS  # noqa: E402
from sample_fixture import PlacedSample, require_built  # noqa: E402,F401
from wine_session import bin64, shared_session  # noqa: E402

from driver_client import Driver, RunningProgram  # noqa: E402

TALLISK = bin64('Tallisk.exe')
DRIVER = bin64('dialog_driver.exe')

# The list shows the catalogue's labels, sorted, then "Check All".
CHECK_ALL_INDEX = len(LABELS)


class SampleMachineCase(unittest.TestCase):
    """The sample machine's records are in the registry for the whole class;
    expected_all and expected[label] are its texts as the dialog must show
    them (str, CR LF kept)."""

    @classmethod
    def setUpClass(cls):
        require_built(TALLISK, DRIVER)
        cls.session = shared_session()
        cls.driver = Driver(cls.session, DRIVER)
        cls.sample = PlacedSample(cls.session, 'dialog')
        cls.expected_all = cls.sample.expected_all.decode('utf-8')
        cls.expected = {label: text.decode('utf-8') for label, text in cls.sample.expected.items()}

    @classmethod
    def tearDownClass(cls):
        cls.sample.remove()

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
