"""tallisk-check --event-log under Wine: one event per run, whatever the
outcome, and nothing else changed.

Wine's RegisterEventSourceW and ReportEventW are stubs that succeed and keep
nothing; with WINEDEBUG=fixme+advapi,+eventlog they print ReportEventW's
arguments on one advapi line and each insertion string (its opening: Wine
cuts long ones) on the eventlog channel, trace for information, warn for a
warning and err for an error. Over a machine whose one setup record is of a
release the tool does not know, a table of runs (sound, a problem, a usage
error, something not checked, the output not written) proves the event's
ID, type and opening text, and that standard output, standard error, the
output file and the exit status are those of the same run without the
option. The whole strings, their cut and the failures are the unit tests'
(tests/unit/console_event_test.cpp).

README.txt's lines that register the source run through Wine's cmd and reg
as a batch file, and must leave EventMessageFile naming the installed exe
(the one the shipped task runs) and TypesSupported; its uninstall line must
remove them again.
"""

import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / 'tests' / 'wine'))
from catalogue import KEY_PATH  # noqa: E402
from task_definitions import command, parse, shipped  # noqa: E402
from test_console_records import CHECK32, CHECK64, NOT_CHECKED_390, RecordsMachine  # noqa: E402
from test_readme_recipes import README, sections  # noqa: E402
from wine_session import shared_session, wine_command  # noqa: E402
from windows_argv import windows_argv  # noqa: E402

SOURCE_KEY = 'HKLM\\SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tallisk'

EVENT_CHANNELS = {'WINEDEBUG': 'fixme+advapi,+eventlog'}
# ReportEventW (handle,type,category,event ID,SID,strings,data size,...)
REPORT_LINE = re.compile(r'^[0-9a-f]+:fixme:advapi:ReportEventW \((\w+),0x(\w+),0x(\w+),0x(\w+),\w+,0x(\w+),',
                         re.MULTILINE)
STRING_LINE = re.compile(r'^[0-9a-f]+:(trace|warn|err):eventlog:ReportEventW L"(.*)"$', re.MULTILINE)
INFORMATION, WARNING, ERROR = 4, 2, 1
CHANNEL_OF = {INFORMATION: 'trace', WARNING: 'warn', ERROR: 'err'}


def unescaped(text):
    """A string as Wine's debugstr_w printed it."""
    return re.sub(r'\\(.)', lambda m: {'r': '\r', 'n': '\n', 't': '\t'}.get(m.group(1), m.group(1)), text)


def events(wine_log):
    """[(event ID, type, [strings])] as Wine printed them."""
    log = wine_log.decode('utf-8', 'replace')
    strings = STRING_LINE.findall(log)
    found = []
    for match in REPORT_LINE.finditer(log):
        count = int(match.group(5), 16)
        mine, strings = strings[:count], strings[count:]
        kind = int(match.group(2), 16)
        if any(channel != CHANNEL_OF.get(kind) for channel, _ in mine):
            raise AssertionError(f'strings of a type {kind} event on other channels: {mine}')
        found.append((int(match.group(4), 16), kind, [unescaped(text) for _, text in mine]))
    return found


CHECK_TIME = re.compile(rb'(tallisk_last_check_timestamp_seconds) [0-9]+')


def without_check_time(run):
    """A run's (status, stdout, stderr, file) with the metrics' time of the
    check left out."""
    status, stdout, stderr, written = run
    return status, CHECK_TIME.sub(rb'\1 T', stdout), stderr, written


class EventPerOutcome(RecordsMachine):

    @classmethod
    def place(cls):
        cls.add_value('32', KEY_PATH.format(390), 'APRSYS390_ENG', 'REG_SZ', 'C:\\windows')

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix='event-log-', dir=self.session.root))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def run_both(self, exe, args, output=None):
        """(with --event-log, without): each run's status, stdout, stderr,
        output file's bytes (None when there is none), and events."""
        runs = []
        for extra in (['--event-log'], []):
            if output:
                output.unlink(missing_ok=True)
            result = self.session.run(exe, *extra, *args, env=EVENT_CHANNELS, timeout=180 if exe == CHECK32 else 60)
            written = output.read_bytes() if output and output.exists() else None
            runs.append(((result.returncode, result.stdout, result.stderr, written), events(result.wine_log),
                         result))
        return runs

    def test_one_event_per_outcome_and_nothing_else_changes(self):
        written = self.folder / 'report.txt'
        unwritable = self.folder / 'no such folder' / 'report.txt'
        cases = [
            # what, arguments, output file, event ID, type, summary, report's opening
            ('sound', ['--output', self.session.winpath(written), '8.6', '--installed'], written, 4000,
             INFORMATION, 'none of the named releases is installed', 'None of the named releases is installed.\r\n'),
            ('a problem', ['--format', 'nagios', '7.2'], None, 4001, ERROR, '7.2: 5 problems',
             'Checking Version 7.2\r\nUnable to open registry key '),
            ('a usage error', ['--json', '--bogus'], None, 4002, ERROR, 'unknown option "--bogus"',
             'tallisk-check: unknown option "--bogus"; see --help\r\n'),
            ('not checked', ['--installed', '--format', 'prometheus'], None, 4004, WARNING, NOT_CHECKED_390,
             'No known release is installed.\r\n\r\nSetup record ASPENPLUS390 (32-bit view) is of a release'),
            ('the output not written', ['--output', self.session.winpath(unwritable), '7.2'], unwritable, 4003,
             ERROR, f'could not write "{self.session.winpath(unwritable)}": ', 'Checking Version 7.2\r\n'),
        ]
        for what, args, output, event_id, kind, summary, opening in cases:
            with self.subTest(what):
                (seen, logged, result), (plain, unlogged, _) = self.run_both(CHECK64, args, output)
                # The two runs may fall in different seconds: the metrics'
                # time of the check is all that may differ between them.
                self.assertEqual(without_check_time(seen), without_check_time(plain), result.transcript())
                self.assertEqual(unlogged, [])
                self.assertEqual(len(logged), 1, result.transcript())
                got_id, got_kind, strings = logged[0]
                self.assertEqual((got_id, got_kind, len(strings)), (event_id, kind, 2), result.transcript())
                self.assertTrue(strings[0].startswith(summary), strings[0])
                self.assertTrue(strings[1].startswith(opening), strings[1])
                self.assertEqual(seen[3] is not None, output is written)

    def test_the_32_bit_release_exe_reports_its_event_too(self):
        (seen, logged, result), (plain, _, _) = self.run_both(CHECK32, ['7.2'])
        self.assertEqual(seen, plain, result.transcript())
        self.assertEqual([(event_id, kind) for event_id, kind, _ in logged], [(4001, ERROR)], result.transcript())
        self.assertEqual(logged[0][2][0], '7.2: 5 problems')


def reg_lines(section):
    """The indented reg lines of one of README.txt's sections."""
    body = sections(README.read_text(encoding='ascii'))[section]
    return [line.strip() for line in body.splitlines() if line.startswith('    reg ')]


class SourceRegistration(unittest.TestCase):

    def setUp(self):
        self.session = shared_session()
        self.folder = Path(tempfile.mkdtemp(prefix='event-source-', dir=self.session.root))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.addCleanup(self.reg, 'delete', SOURCE_KEY, '/f')

    def reg(self, *args):
        return subprocess.run(wine_command('reg', *args), env=self.session.env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)

    def through_cmd(self, lines):
        """Runs lines as a batch file, so that cmd reads their quotes."""
        batch = self.folder / 'lines.cmd'
        batch.write_bytes(''.join(f'{line}\r\n' for line in ['@echo off', *lines]).encode('ascii'))
        result = subprocess.run(wine_command('cmd', '/c', self.session.winpath(batch)), env=self.session.env,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result)

    def values(self):
        """{value name: (type, data)} of the source's key as reg query shows
        it; None when there is no such key."""
        result = self.reg('query', SOURCE_KEY)
        if result.returncode != 0:
            return None
        rows = re.findall(r'^ +(\S+) +(REG_\w+) +(.*?)\r?$', result.stdout.decode('utf-8', 'replace'),
                          re.MULTILINE)
        return {name: (kind, data) for name, kind, data in rows}

    def test_readmes_lines_register_the_installed_exe_and_uninstalling_removes_it(self):
        registering = reg_lines('The Windows Event Log')
        self.assertEqual(len(registering), 2, registering)
        self.through_cmd(registering)
        installed = windows_argv(command(parse(shipped('tallisk-check-task.xml'))))[0]
        self.assertEqual(self.values(), {'EventMessageFile': ('REG_EXPAND_SZ', installed),
                                         'TypesSupported': ('REG_DWORD', '0x7')})
        # Run again (an exe moved, an upgrade): the same values.
        self.through_cmd(registering)
        self.assertEqual(self.values()['TypesSupported'], ('REG_DWORD', '0x7'))

        (removing,) = reg_lines('Uninstalling')
        self.through_cmd([removing])
        self.assertIsNone(self.values())


if __name__ == '__main__':
    unittest.main()
