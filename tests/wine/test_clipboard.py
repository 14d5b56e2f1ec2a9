"""Copy in the Tallisk dialog (64-bit build) under Wine: what lands on the
clipboard, read back by another program, and what happens while another
program keeps the clipboard open."""

import shutil
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / 'driver'))
from dialog_case import CHECK_ALL_INDEX, SampleMachineCase  # noqa: E402
from catalogue import LABELS  # noqa: E402
from sample_fixture import run_fixture  # noqa: E402
from wine_session import BUILD  # noqa: E402
from driver_client import CHECK, COPY, RESULTS, Holder, keys  # noqa: E402

CF_UNICODETEXT = 13
SCREENSHOT = BUILD / 'artifacts' / 'dialog-unicode-line-ends.png'
ERROR_TEXT = 'Error opening Clipboard\r\nUnable to copy text.'


class Copy(SampleMachineCase):

    def check(self, index):
        self.driver('select', index)
        self.driver('click', CHECK)
        return self.driver.results()

    def assert_clipboard_holds(self, text):
        clipboard = self.driver('clipboard')
        self.assertIn(CF_UNICODETEXT, clipboard['formats'])
        unicode = clipboard['unicode']
        self.assertIsNotNone(unicode, clipboard)
        self.assertEqual(unicode['text'], text)
        # The text and one terminating zero unit, nothing more.
        self.assertTrue(unicode['terminated'], unicode)
        self.assertEqual(unicode['blockBytes'], (len(text.encode('utf-16-le')) // 2 + 1) * 2)
        self.assertEqual(clipboard['ownerCaption'], self.driver.caption)
        return clipboard

    def test_copy_places_the_results_text_exactly(self):
        self.start()
        for index, expected in ((CHECK_ALL_INDEX, self.expected_all),
                                (LABELS.index('7.3'), self.expected['7.3']),
                                (LABELS.index('8.0'), self.expected['8.0'])):
            with self.subTest(index=index):
                shown = self.check(index)
                self.assertEqual(shown, expected)
                self.driver('click', COPY)
                self.assert_clipboard_holds(shown)
                self.assertTrue(shown.endswith('\r\n'))

    def test_each_copy_hands_its_block_to_the_clipboard(self):
        # Wine keeps the block it was given and frees it when the clipboard
        # is next emptied, so a block the dialog also frees, and then
        # allocates again for the same text, is gone by the next copy.
        self.start()
        shown = self.check(LABELS.index('7.3'))
        for copy in range(1, 5):
            with self.subTest(copy=copy):
                self.driver('click', COPY)
                self.assert_clipboard_holds(shown)

    def test_copy_of_an_empty_results_box_places_empty_text(self):
        self.start()
        self.check(CHECK_ALL_INDEX)
        self.driver('click', COPY)
        self.driver('select', 1)
        self.assertEqual(self.driver.results(), '')
        self.driver('click', COPY)
        self.assert_clipboard_holds('')

    def test_a_held_clipboard_gives_the_error_box_and_keeps_the_earlier_text(self):
        self.start()
        self.check(CHECK_ALL_INDEX)
        self.driver('click', COPY)
        earlier = self.assert_clipboard_holds(self.expected_all)
        single = self.check(1)

        holder = Holder(self.driver)
        try:
            self.driver('click', COPY, '--post')
            box = self.driver('messagebox')
            self.driver('close-messagebox')
        finally:
            holder.release()
        self.assertEqual(box['caption'], 'Tallisk')
        self.assertEqual(box['text'], ERROR_TEXT)
        self.assertEqual(box['icon'], {'present': True, 'kind': 'error'})
        self.assertEqual([button['text'] for button in box['buttons']], ['OK'])
        self.assertFalse(box['ownerEnabled'], 'the box is not modal to the dialog')

        after = self.driver('clipboard')
        self.assertEqual(after['unicode'], earlier['unicode'])
        self.assertEqual(after['sequence'], earlier['sequence'])
        # Once the clipboard is free, Copy works again.
        self.assertEqual(self.driver.results(), single)
        self.driver('click', COPY)
        self.assert_clipboard_holds(single)

    def test_a_short_hold_is_ridden_out(self):
        program = self.start()
        shown = self.check(CHECK_ALL_INDEX)
        # Clicks Copy while holding and lets go 40 ms after the dialog is seen
        # waiting for the clipboard, well inside its retries.
        self.driver('hold-clipboard', 40, '--click', COPY)
        self.driver('wait')
        owned = [window for window in self.driver('toplevel')['windows']
                 if window['owner'] == program.window['hwnd']]
        self.assertEqual(owned, [], 'a message box came up')
        self.assert_clipboard_holds(shown)

    def test_a_linux_program_pastes_the_report(self):
        if not shutil.which('xclip'):
            self.skipTest('xclip is not installed')
        self.start()
        shown = self.check(CHECK_ALL_INDEX)
        self.driver('click', COPY)
        pasted = subprocess.run(['xclip', '-o', '-selection', 'clipboard'], env=self.session.env,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
        self.assertEqual(pasted.returncode, 0, pasted.stderr)
        # Wine hands X the text with LF line ends.
        self.assertIn(pasted.stdout.decode('utf-8'), (shown, shown.replace('\r\n', '\n')))


if __name__ == '__main__':
    unittest.main()


class UnicodeLineEnds(SampleMachineCase):
    """Release 7.2 with stored values holding U+2028, U+2029 and U+0085,
    which common line splitters (Python's splitlines, JavaScript) end a line
    at: the results box and the pasted report keep one line per problem."""

    CASE = 'Unicode line ends in stored text are shown as U+FFFD'

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        case_root = cls.sample.root_dir / 'unicode-line-ends'
        case_root.mkdir()
        cls.expected_case = run_fixture(cls.session, 'apply-case', cls.CASE,
                                        cls.session.winpath(case_root)).decode('utf-8')

    def test_the_results_and_the_copy_show_them_as_u_fffd(self):
        self.start()
        self.driver('select', LABELS.index('7.2'))
        self.driver('click', CHECK)
        shown = self.driver.results()
        self.assertEqual(shown, self.expected_case)
        self.assertEqual(len(shown.splitlines()), 4, shown)
        # The end of the first value's line, where its U+FFFD shows.
        self.driver('focus', RESULTS)
        keys(self.session, self.driver.state(), 'ctrl+Home', 'Down', 'End')
        SCREENSHOT.parent.mkdir(parents=True, exist_ok=True)
        self.session.screenshot(SCREENSHOT)
        self.driver('click', COPY)
        self.assertEqual(self.driver('clipboard')['unicode']['text'], self.expected_case)

