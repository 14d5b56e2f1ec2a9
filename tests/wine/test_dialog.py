"""The Tallisk dialog (64-bit build) under Wine, driven from outside.

dialog_driver.exe reads and operates the running dialog through window
messages, as another program on the desktop could; keys and mouse clicks
that must arrive as real input go through xdotool. The sample machine's
records are in the registry, and tallisk-fixture.exe gives the report text
each selection must show.
"""

import re
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / 'driver'))
from dialog_case import CHECK_ALL_INDEX, TALLISK, SampleMachineCase, require_built  # noqa: E402
from catalogue import CODES, LABELS  # noqa: E402
from driver_client import (CHECK, COPY, IDCANCEL, IDOK, LIST, RESULTS, Listening, click_at, keys,  # noqa: E402
                           xdotool)
from wine_session import BUILD, bin64  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / 'release'))
from pe_image import RT_GROUP_ICON, load, resources  # noqa: E402

PROBE = bin64('framework_probe.exe')
CAPTION_LIBRARY = bin64('tallisk-language-caption.dll')
STRINGS_ONLY_LIBRARY = bin64('tallisk-language-strings-only.dll')
PROBE_LIBRARY = bin64('framework-probe-language.dll')
SCREENSHOT = BUILD / 'artifacts' / 'dialog-check-all.png'
FORGED_LINE_SCREENSHOT = BUILD / 'artifacts' / 'dialog-line-break-in-value.png'

# Window and control style bits.
WS_POPUP, WS_CHILD, WS_VISIBLE = 0x80000000, 0x40000000, 0x10000000
WS_CAPTION, WS_BORDER, WS_SYSMENU, WS_THICKFRAME = 0xC00000, 0x800000, 0x80000, 0x40000
WS_VSCROLL, WS_HSCROLL, WS_TABSTOP = 0x200000, 0x100000, 0x10000
WS_MINIMIZEBOX, WS_MAXIMIZEBOX = 0x20000, 0x10000
DS_MODALFRAME, DS_SETFONT, DS_FIXEDSYS = 0x80, 0x40, 0x8
WS_EX_APPWINDOW, WS_EX_CLIENTEDGE = 0x40000, 0x200
CBS_DROPDOWNLIST, CBS_TYPEMASK, CBS_SORT, CBS_OWNERDRAW = 0x3, 0x3, 0x100, 0x30
ES_MULTILINE, ES_AUTOHSCROLL, ES_READONLY, ES_WANTRETURN = 0x4, 0x80, 0x800, 0x1000
BS_TYPEMASK, BS_PUSHBUTTON, BS_DEFPUSHBUTTON = 0xF, 0x0, 0x1

# The controls in tab order: (ID, class, text). -1 is a static without ID.
CONTROLS_IN_ORDER = [
    (LIST, 'ComboBox', 'Check All'),
    (CHECK, 'Button', 'C&heck'),
    (COPY, 'Button', '&Copy'),
    (-1, 'Static', 'Results'),
    (RESULTS, 'Edit', ''),
    (-1, 'Static', 'Aspen Version'),
    (IDOK, 'Button', 'Exit'),
    (IDCANCEL, 'Button', 'Cancel'),
]

# Runtime styles differ from the template's bits (the system adds and moves
# some), so each control is checked for the bits that make its behaviour:
# (ID, bits that must be set, bits that must be clear, (type mask, type), visible).
CONTROL_STYLES = [
    (LIST, WS_TABSTOP | CBS_SORT, CBS_OWNERDRAW, (CBS_TYPEMASK, CBS_DROPDOWNLIST), True),
    (CHECK, WS_TABSTOP, 0, (BS_TYPEMASK, BS_PUSHBUTTON), True),
    (COPY, WS_TABSTOP, 0, (BS_TYPEMASK, BS_PUSHBUTTON), True),
    (RESULTS, WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | WS_HSCROLL | WS_VSCROLL, ES_WANTRETURN,
     (0, 0), True),
    (IDOK, WS_TABSTOP, 0, (BS_TYPEMASK, BS_DEFPUSHBUTTON), False),
    (IDCANCEL, WS_TABSTOP, 0, (BS_TYPEMASK, BS_PUSHBUTTON), False),
]

NO_SELECTION_TEXT = 'Unable to get Aspen Plus version'

WM_COMMAND = 0x0111
VK_F1 = 0x70
CBN_SETFOCUS, CBN_KILLFOCUS, CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELENDCANCEL = 3, 4, 7, 8, 10


def user_software_sections(user_reg):
    """{section: [value lines]} of user.reg below Software, without Wine's
    own keys and without the timestamps Wine rewrites on every save."""
    sections, current = {}, None
    for line in user_reg.splitlines():
        header = re.match(r'^\[(.*)\] \d+$', line)
        if header:
            name = header.group(1)
            keep = name.lower().startswith('software\\\\') and not name.lower().startswith('software\\\\wine')
            current = sections.setdefault(name, []) if keep else None
        elif current is not None and line and not line.startswith('#time='):
            current.append(line)
    return sections


class OpeningState(SampleMachineCase):

    def test_opens_with_the_catalogue_and_check_all_selected(self):
        self.start()
        state = self.driver.state()
        self.assertEqual(state['list']['entries'],
                         [{'text': label, 'data': code} for label, code in zip(LABELS, CODES)]
                         + [{'text': 'Check All', 'data': -1}])
        self.assertEqual(state['list']['selection'], CHECK_ALL_INDEX)
        self.assertTrue(self.enabled(state, CHECK))
        self.assertFalse(self.enabled(state, COPY))
        self.assertEqual(state['results'], '')
        self.assertEqual(state['focusId'], LIST)

    def test_opens_centred_in_the_work_area(self):
        self.start()
        state = self.driver.state()
        left, top, right, bottom = state['windowRect']
        work_left, work_top, work_right, work_bottom = state['workArea']
        # Centred to the pixel, give or take the rounding of an odd difference.
        self.assertLessEqual(abs((left - work_left) - (work_right - right)), 1, state)
        self.assertLessEqual(abs((top - work_top) - (work_bottom - bottom)), 1, state)

    def test_window_and_controls_have_their_styles(self):
        self.start()
        state = self.driver.state()
        self.assertEqual([(c['id'], c['class'], c['text']) for c in state['controls']], CONTROLS_IN_ORDER)

        required = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS
        self.assertEqual(state['style'] & required, required, hex(state['style']))
        # Fixed size, no minimise or maximise box.
        self.assertEqual(state['style'] & (WS_CHILD | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0,
                         hex(state['style']))
        self.assertTrue(state['exStyle'] & WS_EX_APPWINDOW, hex(state['exStyle']))

        for control_id, set_bits, clear_bits, (type_mask, control_type), visible in CONTROL_STYLES:
            with self.subTest(control=control_id):
                control = self.control(state, control_id)
                style = control['style']
                self.assertEqual(style & set_bits, set_bits, hex(style))
                self.assertEqual(style & clear_bits, 0, hex(style))
                self.assertEqual(style & type_mask, control_type, hex(style))
                self.assertEqual(control['visible'], visible)
        results = self.control(state, RESULTS)
        self.assertTrue(results['style'] & WS_BORDER or results['exStyle'] & WS_EX_CLIENTEDGE, results)

    def test_arguments_change_nothing(self):
        def without_handle(state):
            return {key: value for key, value in state.items() if key != 'hwnd'}

        program = self.start()
        plain = without_handle(self.driver.state())
        program.stop()
        for args in (['/?'], ['8.6'], ['--check', 'Check All', r'C:\some where\file.txt']):
            with self.subTest(args=args):
                program = self.start(TALLISK, *args)
                self.assertEqual(without_handle(self.driver.state()), plain)
                self.driver('click', CHECK)
                self.assertEqual(self.driver.results(), self.expected_all)
                program.stop()


class Checking(SampleMachineCase):

    def test_check_all_shows_every_block_and_enables_copy(self):
        self.start()
        self.driver('click', CHECK)
        state = self.driver.state()
        self.assertEqual(state['results'], self.expected_all)
        self.assertTrue(self.enabled(state, COPY))
        self.assertEqual(state['list']['selection'], CHECK_ALL_INDEX)
        SCREENSHOT.parent.mkdir(parents=True, exist_ok=True)
        self.session.screenshot(SCREENSHOT)

    def test_a_single_release_shows_exactly_its_block(self):
        self.start()
        for index, label in enumerate(LABELS):
            with self.subTest(label=label):
                self.driver('select', index)
                self.driver('click', CHECK)
                state = self.driver.state()
                self.assertEqual(state['results'], self.expected[label])
                self.assertTrue(self.enabled(state, COPY))

    def test_a_stored_line_break_stays_inside_its_line(self):
        # 8.0's engine value holds CR LF and text of the report's own.
        self.start()
        self.driver('select', LABELS.index('8.0'))
        self.driver('click', CHECK)
        lines = self.driver.results().split('\r\n')
        self.assertEqual(len(lines), 4, lines)  # three lines and the end of the last
        self.assertRegex(lines[1], r'^APRSYS270_ENGXEQ = .*\\Xeq\ufffd\ufffdNo problems found\. Not a directory$')
        # The caret at the end of that line scrolls it into view for a look.
        self.driver('focus', RESULTS)
        keys(self.session, self.driver.state(), 'ctrl+Home', 'Down', 'End')
        FORGED_LINE_SCREENSHOT.parent.mkdir(parents=True, exist_ok=True)
        self.session.screenshot(FORGED_LINE_SCREENSHOT)

    def test_a_selection_change_empties_the_results_and_keeps_copy(self):
        self.start()
        self.driver('click', CHECK)
        for index in (3, CHECK_ALL_INDEX):
            with self.subTest(index=index):
                self.driver('select', index)
                state = self.driver.state()
                self.assertEqual(state['results'], '')
                self.assertTrue(self.enabled(state, COPY))
                self.assertTrue(self.enabled(state, CHECK))
        # Only a program can take the selection away; Check follows it.
        self.driver('select', -1)
        state = self.driver.state()
        self.assertEqual(state['list']['selection'], -1)
        self.assertFalse(self.enabled(state, CHECK))
        self.assertTrue(self.enabled(state, COPY))

    def test_only_a_selection_change_of_the_list_empties_the_results(self):
        # The list sends the dialog other notifications under the same
        # control ID (focus gained and lost, dropped down, closed up): none
        # of them may run the selection handler.
        self.start()
        self.driver('click', CHECK)
        self.driver('focus', LIST)
        self.driver('focus', CHECK)
        self.assertEqual(self.driver.results(), self.expected_all, 'after the list gained and lost the focus')
        # The dialog goes by the control ID and the code alone.
        for code in (CBN_SETFOCUS, CBN_KILLFOCUS, CBN_DROPDOWN, CBN_CLOSEUP, CBN_SELENDCANCEL):
            with self.subTest(code=code):
                self.driver('send', 0, WM_COMMAND, code << 16 | LIST)
                self.assertEqual(self.driver.results(), self.expected_all)

    def test_check_without_a_selection_says_so_and_leaves_copy(self):
        self.start()
        # Check stays enabled: the list loses its selection without telling.
        self.driver('select', -1, '--silent')
        self.driver('click', CHECK)
        state = self.driver.state()
        self.assertEqual(state['results'], NO_SELECTION_TEXT)
        self.assertFalse(self.enabled(state, COPY))


class Keyboard(SampleMachineCase):

    def test_enter_on_the_list_or_in_the_results_changes_nothing(self):
        # A multi-line edit that does not want Enter hands it to the dialog's
        # default button, the hidden Exit, and the focus goes with it: the
        # system's edit control does that, so only there the focus may move.
        for focus, may_change in ((LIST, set()), (RESULTS, {'focusId'})):
            with self.subTest(focus=focus):
                program = self.start()
                self.driver('focus', focus)
                before = self.driver.state()
                keys(self.session, before, 'Return')
                # The dialog reads the key as soon as X delivers it, long
                # before the driver has even started.
                self.driver('wait')
                after = self.driver.state()
                for key in may_change:
                    before.pop(key), after.pop(key)
                self.assertEqual(after, before)
                program.stop()

    def test_enter_on_check_runs_the_check(self):
        # Also shows that the keys of the test above reach the dialog.
        self.start()
        self.driver('focus', CHECK)
        keys(self.session, self.driver.state(), 'Return')
        self.wait_until(lambda: self.driver.results() == self.expected_all, 'the Check All text after Enter')

    def test_escape_closes_the_dialog_also_from_the_results_box(self):
        for focus in (RESULTS, LIST):
            with self.subTest(focus=focus):
                program = self.start()
                self.driver('click', CHECK)
                self.driver('focus', focus)
                keys(self.session, self.driver.state(), 'Escape')
                self.assert_closes_by_itself(program)


class Closing(SampleMachineCase):

    def close_button(self, state):
        self.assertIsNotNone(state['closeButton'], 'no close button on the caption')
        click_at(self.session, *state['closeButton'])

    def system_menu_close(self, state):
        self.driver('syscommand-close')

    def alt_f4(self, state):
        # From the Check button: Wine's combo box keeps Alt+F4 to itself
        # (Windows passes it on), so the list is no place to press it here.
        self.driver('focus', CHECK)
        keys(self.session, state, 'alt+F4')

    def test_the_close_button_system_menu_and_alt_f4_end_the_dialog(self):
        for close in (self.close_button, self.system_menu_close, self.alt_f4):
            with self.subTest(close=close.__name__):
                program = self.start()
                close(self.driver.state())
                self.assert_closes_by_itself(program)


class UserSettings(SampleMachineCase):

    def test_a_run_writes_nothing_below_the_user_software_key(self):
        user_reg = self.session.prefix / 'user.reg'
        self.session.flush_registry()
        before = user_software_sections(user_reg.read_text(errors='replace'))

        program = self.start()
        self.driver('click', CHECK)
        self.driver('click', COPY)
        self.driver('select', 1)
        self.driver('click', CHECK)
        self.driver('focus', RESULTS)
        keys(self.session, self.driver.state(), 'Escape')
        self.assert_closes_by_itself(program)

        self.session.flush_registry()
        after = user_software_sections(user_reg.read_text(errors='replace'))
        self.assertEqual(after, before)
        self.assertFalse([name for name in after if 'AppWizard' in name], after.keys())


class LanguageLibrary(SampleMachineCase):

    def copy_with_library(self, library, exe=TALLISK):
        require_built(library, exe)
        folder = Path(tempfile.mkdtemp(prefix='dialog-language-', dir=BUILD))
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        shutil.copy(exe, folder / exe.name)
        shutil.copy(library, folder / f'{exe.stem}LOC.dll')
        return folder / exe.name

    def test_a_library_beside_the_exe_supplies_the_dialog(self):
        exe = self.copy_with_library(CAPTION_LIBRARY)
        driver = self.driver.with_caption('Tallisk (language library)')
        self.start(exe, driver=driver)
        state = driver.state()
        self.assertEqual(state['caption'], 'Tallisk (language library)')
        self.assertEqual([entry['text'] for entry in state['list']['entries']], LABELS + ['Check All'])
        driver('click', CHECK)
        self.assertEqual(driver.results(), self.expected_all)

    def test_the_users_language_comes_before_loc(self):
        # Beside the exe: the user's language's library, with the dialog,
        # and a LOC library without one, which would end the run.
        language = self.driver('language')['abbreviation']
        exe = self.copy_with_library(CAPTION_LIBRARY)
        shutil.move(exe.parent / f'{exe.stem}LOC.dll', exe.parent / f'{exe.stem}{language}.dll')
        shutil.copy(STRINGS_ONLY_LIBRARY, exe.parent / f'{exe.stem}LOC.dll')
        driver = self.driver.with_caption('Tallisk (language library)')
        self.start(exe, driver=driver)
        self.assertEqual(driver.state()['caption'], 'Tallisk (language library)')

    def test_a_library_without_the_dialog_ends_the_run_quietly(self):
        exe = self.copy_with_library(STRINGS_ONLY_LIBRARY)
        # No window, no message box waiting for an answer: the run ends by
        # itself (a run still going when the time is up fails the test).
        self.session.run(exe, timeout=60)

    def test_the_library_that_supplies_the_template_supplies_its_controls_images(self):
        # The probe's library adds an icon static to the dialog; its icon is
        # in the library alone, so only a dialog created with the library's
        # instance can show it.
        icon_static, stm_geticon, icon = 205, 0x171, 300
        self.assertNotIn((RT_GROUP_ICON, icon), [key[:2] for key in resources(load(PROBE))])
        exe = self.copy_with_library(PROBE_LIBRARY, PROBE)
        driver = self.driver.with_caption('Framework probe (language library)')
        self.start(exe, driver=driver)
        self.assertNotEqual(driver('send', icon_static, stm_geticon)['result'], 0, 'the icon static shows no icon')


class Help(SampleMachineCase):

    def test_f1_asks_windows_help_and_the_dialog_survives(self):
        program = self.start()
        dialog = program.window
        help_file = self.session.winpath(TALLISK.with_suffix('.HLP')).lower()
        keys(self.session, self.driver.state(), 'F1')

        # Either Wine's help viewer answers (it cannot find the help file and
        # says which one it looked for), or the framework says it could not
        # start help at all.
        def answer():
            for window in self.driver('toplevel')['windows']:
                if window['owner'] == dialog['hwnd']:
                    return 'framework', window
                if window['pid'] != dialog['pid']:
                    return 'viewer', window
            return None

        kind, window = self.wait_until(answer, 'help or a message box after F1')
        if kind == 'framework':
            box = self.driver('messagebox')
            self.assertEqual((box['caption'], box['text']), ('Tallisk', 'Failed to launch help.'))
            self.driver('close-messagebox')
        else:
            self.addCleanup(self.driver.attempt, 'close-window', window['hwnd'])
            if window['class'] == '#32770':
                viewer = self.driver.with_caption(window['caption']).state()
                texts = ' '.join(control['text'] for control in viewer['controls']).lower()
                self.assertIn(help_file, texts)
            self.driver('close-window', window['hwnd'])

        state = self.driver.state()
        self.assertTrue(state['enabled'])
        self.assertEqual(state['list']['count'], len(LABELS) + 1)
        self.driver('focus', RESULTS)
        keys(self.session, state, 'Escape')
        self.assert_closes_by_itself(program)


class HelpQuit(SampleMachineCase):

    HELP_CONTEXT, HELP_QUIT = 0x1, 0x2

    def test_windows_help_hears_quit_from_the_dialog_before_it_is_destroyed(self):
        # The driver's stand-in for the help viewer records each request and
        # whether the window that made it still existed then.
        listener = Listening(self.driver, 'help-listener', 90000)
        program = self.start()
        dialog = program.window
        keys(self.session, self.driver.state(), 'F1')
        self.driver('wait')
        self.driver('focus', RESULTS)
        keys(self.session, self.driver.state(), 'Escape')
        self.assert_closes_by_itself(program)

        requests = listener.result()['requests']
        self.assertEqual([(r['command'], r['data']) for r in requests],
                         [(self.HELP_CONTEXT, 0x20000 + 102), (self.HELP_QUIT, 0)], requests)
        help_file = self.session.winpath(TALLISK.with_suffix('.HLP')).lower()
        self.assertEqual([(r['file'].lower(), r['asker']) for r in requests], [(help_file, dialog['hwnd'])] * 2)
        self.assertTrue(requests[1]['askerExists'], 'HELP_QUIT came after the dialog window was destroyed')


class HelpOnlyForPlainF1(SampleMachineCase):

    HELP_CONTEXT, HELP_QUIT = 0x1, 0x2

    def test_f1_with_shift_ctrl_or_alt_held_asks_no_help(self):
        # The stand-in help viewer records every request; a plain F1 last
        # shows that the keys before it reached the dialog and were refused.
        listener = Listening(self.driver, 'help-listener', 90000)
        program = self.start()
        # Alt alone turns F1 into a system key the dialog never sees as F1,
        # so a program sends it the plain key while Alt is held; the real
        # alt+F1 after it keeps Alt's release from opening the system menu.
        keys(self.session, self.driver.state())
        xdotool(self.session, 'keydown', 'alt')
        try:
            self.driver('key', VK_F1)
            xdotool(self.session, 'key', 'F1')
        finally:
            xdotool(self.session, 'keyup', 'alt')
        self.driver('wait')
        for chord in ('shift+F1', 'ctrl+F1', 'alt+F1', 'ctrl+alt+F1', 'ctrl+shift+F1', 'F1'):
            keys(self.session, self.driver.state(), chord)
            self.driver('wait')
        self.driver('focus', RESULTS)
        keys(self.session, self.driver.state(), 'Escape')
        self.assert_closes_by_itself(program)

        requests = listener.result()['requests']
        self.assertEqual([r['command'] for r in requests], [self.HELP_CONTEXT, self.HELP_QUIT], requests)


class OutOfMemory(SampleMachineCase):
    """framework_probe.exe: a dialog on the same framework whose Fail command
    runs out of memory before it changes anything."""

    PROBE_TEXT, FAIL, APPEND = 201, 202, 203

    def test_the_framework_reports_it_and_the_dialog_keeps_its_contents(self):
        require_built(PROBE)
        driver = self.driver.with_caption('Framework probe')
        program = self.start(PROBE, driver=driver)
        driver('click', self.FAIL, '--post')
        box = driver('messagebox')
        self.assertEqual((box['caption'], box['text']), ('framework_probe', 'Out of memory.'))
        self.assertTrue(box['icon']['present'])
        self.assertEqual([button['text'] for button in box['buttons']], ['OK'])
        self.assertFalse(box['ownerEnabled'], 'the box is not modal to the dialog')
        driver('close-messagebox')

        state = driver.state()
        self.assertEqual(self.control(state, self.PROBE_TEXT)['text'], 'before')
        # Still answering commands.
        driver('click', self.APPEND)
        self.assertEqual(self.control(driver.state(), self.PROBE_TEXT)['text'], 'before appended')
        driver('syscommand-close')
        self.assert_closes_by_itself(program, driver)


class ErrorMode(SampleMachineCase):

    SEM_FAILCRITICALERRORS, SEM_NOOPENFILEERRORBOX = 0x0001, 0x8000

    def test_start_up_makes_drive_errors_quiet(self):
        require_built(PROBE)
        driver = self.driver.with_caption('Framework probe')
        self.start(PROBE, driver=driver)
        mode = driver('send', 0, 0x8000 + 6)['result']  # WM_APP + 6: the probe's error mode
        quiet = self.SEM_FAILCRITICALERRORS | self.SEM_NOOPENFILEERRORBOX
        self.assertEqual(mode & quiet, quiet, hex(mode))


class NestedMessages(SampleMachineCase):
    """framework_probe.exe's Nested command: messages whose handlers send the
    dialog further messages while they run (as a WM_PAINT arrives while a
    handler's message box is up), and one whose handler fails."""

    PROBE_TEXT, NESTED = 201, 204

    def test_each_message_keeps_its_own_state_and_a_failed_one_answers_0(self):
        require_built(PROBE)
        driver = self.driver.with_caption('Framework probe')
        program = self.start(PROBE, driver=driver)
        driver('click', self.NESTED, '--post')
        box = driver('messagebox')
        self.assertEqual((box['caption'], box['text']), ('framework_probe', 'An unexpected error occurred.'))
        driver('close-messagebox')

        def shown():
            text = self.control(driver.state(), self.PROBE_TEXT)['text']
            return text if text.startswith('kept') else None

        # 42: the outer handler's result, though an inner one asked for the
        # system's default; 0: the outer asked for it, though an inner one
        # was handled. A failed handler answers 0; that the inner's 7 cannot
        # leak out in its place Wine cannot show, as its dialog manager
        # clears the result before each message the box sends the dialog.
        self.assertEqual(self.wait_until(shown, 'the Nested results'), 'kept 42, left 0, failed 0')
        driver('syscommand-close')
        self.assert_closes_by_itself(program, driver)


if __name__ == '__main__':
    unittest.main()
