"""How the tests start Windows programs under Wine, and what a failure says.

A Windows-side helper that Wine fails to start, or that Wine ends, prints
nothing of its own: only Wine's lines say what happened, so every run keeps
them apart from the program's own standard error.
"""

import os
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'scripts'))
import waits  # noqa: E402
from wine_session import WINE64, WineRun, bin64, shared_session, split_wine_output, wine_command  # noqa: E402

FIXTURE = bin64('tallisk-fixture.exe')
DRIVER = bin64('dialog_driver.exe')

# The personality flag that turns address-space randomisation off.
ADDR_NO_RANDOMIZE = 0x0040000


class WineOutput(unittest.TestCase):

    def test_wine_lines_are_kept_apart_from_the_programs_own(self):
        cases = [
            # (standard error as written, the program's part, Wine's part)
            (b'tallisk-fixture: no sample release labelled 9.9\r\n',
             b'tallisk-fixture: no sample release labelled 9.9\r\n', b''),
            (b'0024:err:module:import_dll Library X.dll not found\n',
             b'', b'0024:err:module:import_dll Library X.dll not found\n'),
            # Before the first thread exists there is no thread number.
            (b'err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018\n',
             b'', b'err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018\n'),
            # +pid puts the process number first.
            (b'0020:0024:warn:seh:dispatch_exception code=c0000005\nown line\n',
             b'own line\n', b'0020:0024:warn:seh:dispatch_exception code=c0000005\n'),
            (b'wine: could not load kernel32.dll, status c0000135\n', b'',
             b'wine: could not load kernel32.dll, status c0000135\n'),
            (b'wine client error:24: read: Bad file descriptor\n', b'',
             b'wine client error:24: read: Bad file descriptor\n'),
            # A program's text that merely mentions Wine stays the program's.
            (b'error: wine: is not a channel\nusing wine\n', b'error: wine: is not a channel\nusing wine\n', b''),
            # A last line without its line end is still a line.
            (b'own\n0024:fixme:ntdll:x y', b'own\n', b'0024:fixme:ntdll:x y'),
        ]
        for stderr, own, wine in cases:
            with self.subTest(stderr=stderr):
                self.assertEqual(split_wine_output(stderr), (own, wine))

    def test_the_transcript_says_the_status_both_outputs_and_wine(self):
        run = WineRun(wine_command('/w/tallisk-fixture.exe', 'clear'), 1, b'', b'',
                      b'err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018\n')
        text = run.transcript()
        self.assertIn('tallisk-fixture.exe ended with status 1', text)
        self.assertIn('--- stdout ---\n--- stderr ---\n--- Wine ---\nerr:virtual:', text)


class Starting(unittest.TestCase):

    def test_a_helpers_failure_gives_its_status_and_its_own_message(self):
        result = shared_session().run(FIXTURE, 'expected', '9.9', 'Z:\\nowhere')
        self.assertEqual(result.returncode, 2, result.transcript())
        self.assertEqual(result.stderr, b'tallisk-fixture: no sample release labelled 9.9\r\n', result.transcript())
        self.assertIn('ended with status 2', result.transcript())

    def test_programs_run_without_address_space_randomisation(self):
        # With it, the loader's heap now and then takes the address of the
        # shared user data and Wine ends the program before it runs.
        session = shared_session()
        # Looks for a dialog that is not there, so it runs long enough to be seen.
        waiting = session.launch(DRIVER, '--caption', 'no such dialog', '--timeout', '20000', 'wait')
        proc = Path(f'/proc/{waiting.process.pid}')
        try:
            # The process is setarch until it has set the flag and started Wine.
            deadline = time.monotonic() + 20
            while os.readlink(proc / 'exe') != str(WINE64) and time.monotonic() < deadline:
                time.sleep(0.01)
            self.assertEqual(os.readlink(proc / 'exe'), str(WINE64), waiting.transcript())
            personality = int((proc / 'personality').read_text(), 16)
        finally:
            waits.end(waiting.process)
        self.assertEqual(personality & ADDR_NO_RANDOMIZE, ADDR_NO_RANDOMIZE, hex(personality))


if __name__ == '__main__':
    unittest.main()
