"""The recipes README.txt hands an administrator, taken from the text users
copy (docs/release-readme.txt, which the package carries with only its
version filled in), not from a copy of it kept here.

Deploying: the lines of "Deploying", "Upgrading" and "Uninstalling" run
through Wine's cmd, in order, as a batch file in an unpacked release folder
holding the 32-bit release tallisk-check.exe, on a machine where a user has
made C:\\ProgramData\\Tallisk first; then the scheduled task's command, as
its shipped definition gives it, runs through cmd too. Nothing may be
written into the planted folder, and the task's command may not point
there.

Wine's icacls and schtasks only pretend: they set no rights and schedule
nothing. So the icacls lines and every schtasks line are checked by reading
alone (which folder each names, /f on every schtasks /create but XP's,
whose schtasks has none, the task's command quoted), never run; the tasks'
definitions (UTF-16 Task Scheduler XML, as the zip holds them) are parsed,
and each setting the recipe promises is checked there: a start-up trigger
with its delay, the schedule with a random delay, a missed start made up,
runs on battery, SYSTEM; README.txt's word on how old a result can get is
checked against them. What runs is every mkdir, copy, move, rmdir and del
line (a recipe that moved a folder into place would show here what a move
into a planted folder does) and the task's own command.
"""

import json
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parents[1]
sys.path.insert(0, str(REPO / 'scripts'))
sys.path.insert(0, str(REPO / 'tests' / 'release'))
from release_version import release_version  # noqa: E402
from sample_fixture import require_built  # noqa: E402
from wine_session import bin32, shared_session, wine_command, wow64_problem  # noqa: E402
from windows_argv import windows_argv  # noqa: E402
from task_definitions import NS, command, minutes, parse, shipped  # noqa: E402

README = REPO / 'docs' / 'release-readme.txt'
RELEASE_CHECK = bin32('tallisk-check.exe')
# Where an ordinary user may create a folder before an administrator
# deploys: the trap the recipe must stay out of.
PLANTED = ('ProgramData', 'Tallisk')
PROTECTED = 'C:\\Program Files\\'
COMMANDS = ('mkdir', 'copy', 'icacls', 'schtasks', 'rmdir', 'del', 'move')
# What Wine's cmd really does; the rest is read, not run (see above).
RUNNABLE = ('mkdir', 'copy', 'move', 'rmdir', 'del')


def sections(text):
    """{heading: body} for every heading underlined with - or =."""
    lines = text.splitlines()
    found, title, body, index = {}, None, [], 0
    while index < len(lines):
        line = lines[index]
        following = lines[index + 1] if index + 1 < len(lines) else ''
        if line.strip() and len(following) == len(line) and following.strip('-=') == '':
            found[title] = '\n'.join(body)
            title, body = line, []
            index += 2
            continue
        body.append(line)
        index += 1
    found[title] = '\n'.join(body)
    return found


def cmd_words(line):
    """The words cmd's own commands (mkdir, copy, icacls as given) see: a
    quoted part is one word, its quotes dropped."""
    return [quoted or bare for quoted, bare in re.findall(r'"([^"]*)"|(\S+)', line)]


def command_lines(body):
    """The command lines of a section's indented blocks, a line that ends in
    cmd's ^ joined with the next, in the order given."""
    commands, pending = [], ''
    for line in body.splitlines():
        if not line.startswith('    '):
            pending = ''
            continue
        text = pending + line.strip()
        if text.endswith('^'):
            pending = text[:-1]
            continue
        pending = ''
        if text.split(' ', 1)[0].lower() in COMMANDS:
            commands.append(text)
    return commands


# Each task, the definition its schtasks /create /xml line names, and how
# often its schedule runs it, in minutes.
TASKS = [('Tallisk check', 'tallisk-check-task.xml', 24 * 60),
         ('Tallisk metrics', 'tallisk-metrics-task.xml', 60)]
# Task Scheduler starts a missed start this long after the machine is back
# (StartWhenAvailable's documented default delay).
MISSED_START_DELAY = 10


def task_command(schtasks_line):
    arguments = windows_argv(schtasks_line)
    return arguments[arguments.index('/tr') + 1]


def output_path(command):
    arguments = windows_argv(command)
    return arguments[arguments.index('--output') + 1]


def parent(windows_path):
    return windows_path.rstrip('\\').rsplit('\\', 1)[0]


class RecipeText(unittest.TestCase):
    """The lines only reading can check, and what the run below relies on."""

    @classmethod
    def setUpClass(cls):
        cls.text = README.read_text(encoding='ascii')
        cls.sections = sections(cls.text)
        cls.deploying = command_lines(cls.sections['Deploying (Windows Vista and later)'])

    def creates(self):
        return [line for line in command_lines(self.text) if line.startswith('schtasks /create')]

    def test_every_task_is_created_from_its_definition_with_f_but_on_xp(self):
        from_xml = [line for line in self.creates() if '/xml' in line]
        self.assertEqual(len(from_xml), 3, from_xml)  # the daily task, the metrics task, the account
        for line in from_xml:
            with self.subTest(line=line):
                arguments = windows_argv(line)
                self.assertIn('/f', arguments)
                name = arguments[arguments.index('/tn') + 1]
                self.assertEqual(arguments[arguments.index('/xml') + 1], dict(
                    (task, definition) for task, definition, _ in TASKS)[name])
        # XP's schtasks has no /xml and no /f, and wants the time with seconds.
        (xp,) = [line for line in self.creates() if '/xml' not in line]
        arguments = windows_argv(xp)
        self.assertNotIn('/f', arguments)
        self.assertRegex(arguments[arguments.index('/st') + 1], r'^\d\d:\d\d:\d\d$')
        self.assertEqual(arguments[arguments.index('/ru') + 1], 'System')
        self.assertEqual(task_command(xp), command(parse(shipped('tallisk-check-task.xml'))))

    def test_readme_shows_each_tasks_command_on_a_line_of_its_own(self):
        lines = [line.strip() for line in self.text.splitlines()]
        for _, definition, _ in TASKS:
            with self.subTest(definition=definition):
                self.assertIn(command(parse(shipped(definition))), lines)

    def test_nothing_is_made_where_a_user_could_have_made_it_first(self):
        # A check for the folder followed by a move leaves a window, and a
        # move into an existing folder lands inside it.
        self.assertFalse([line for line in self.deploying if line.startswith('move')])
        self.assertNotIn('if exist', '\n'.join(self.deploying).lower())
        for line in self.deploying:
            with self.subTest(line=line):
                self.assertNotIn('ProgramData', line)
                words = cmd_words(line)
                if words[0] in ('mkdir', 'icacls'):
                    self.assertTrue(words[1].startswith(PROTECTED), line)
                if words[0] == 'copy':
                    self.assertTrue(words[-1].startswith(PROTECTED), line)

    def test_the_task_writes_into_the_folder_the_recipe_makes_and_locks(self):
        task = command(parse(shipped('tallisk-check-task.xml')))
        self.assertTrue(windows_argv(task)[0].startswith(PROTECTED), task)
        self.assertNotIn('ProgramData', task)
        results = parent(output_path(task))
        made = [cmd_words(line)[1] for line in self.deploying if line.startswith('mkdir')]
        self.assertIn(results, made)
        (lock,) = [cmd_words(line) for line in self.deploying
                   if line.startswith('icacls') and '/inheritance:r' in line]
        self.assertEqual(lock[1], results)
        # Users (S-1-5-32-545) read; only SYSTEM and Administrators write.
        grants = lock[lock.index('/grant:r') + 1:]
        self.assertEqual(sorted(grants), sorted(['*S-1-5-18:(OI)(CI)F', '*S-1-5-32-544:(OI)(CI)F',
                                                 '*S-1-5-32-545:(OI)(CI)RX']))
        # A dedicated account is granted that same folder, nothing wider.
        (account,) = [cmd_words(line) for line in self.deploying
                      if line.startswith('icacls') and '/inheritance:r' not in line]
        self.assertEqual(account[1], results)

    def test_the_metrics_go_to_the_collectors_own_folder(self):
        self.assertEqual(parent(output_path(command(parse(shipped('tallisk-metrics-task.xml'))))),
                         'C:\\Program Files\\windows_exporter\\textfile_inputs')


class TaskDefinitions(unittest.TestCase):
    """Each task as the zip ships it: run at start-up once the network is
    up and on its schedule with a random delay, one task with both
    triggers; a missed start made up as soon as possible; on battery too;
    as SYSTEM. Parsed, since Wine's schtasks only pretends."""

    @staticmethod
    def tasks():
        return [(definition, parse(shipped(definition)), period) for _, definition, period in TASKS]

    def test_written_as_utf16_with_its_byte_order_mark_and_cr_lf(self):
        for _, definition, _ in TASKS:
            with self.subTest(definition=definition):
                data = shipped(definition)
                self.assertTrue(data.startswith(b'\xff\xfe'))
                text = data[2:].decode('utf-16-le')
                self.assertTrue(text.startswith('<?xml version="1.0" encoding="UTF-16"?>\r\n'))
                self.assertEqual(text.count('\n'), text.count('\r\n'), 'a line ends in a bare LF')

    def test_start_up_and_schedule_in_one_task(self):
        for definition, task, period in self.tasks():
            with self.subTest(definition=definition):
                self.assert_start_up_and_schedule(task, period)

    def assert_start_up_and_schedule(self, task, period):
        # Task Scheduler 1.2 is Windows Vista's: no later element.
        self.assertEqual(task.get('version'), '1.2')
        triggers = list(task.find('t:Triggers', NS))
        self.assertEqual(len(triggers), 2, [t.tag for t in triggers])
        boot = task.find('t:Triggers/t:BootTrigger', NS)
        self.assertIsNotNone(boot)
        # Delayed, so that a run as SYSTEM finds the network up.
        self.assertEqual(minutes(boot.findtext('t:Delay', namespaces=NS)), 5)
        (scheduled,) = [t for t in triggers if t is not boot]
        self.assertGreater(minutes(scheduled.findtext('t:RandomDelay', namespaces=NS)), 0)
        self.assertEqual(self.period(scheduled), period)
        for trigger in triggers:
            self.assertNotEqual(trigger.findtext('t:Enabled', namespaces=NS), 'false')

    def period(self, trigger):
        if trigger.tag == f'{{{NS["t"]}}}CalendarTrigger':
            self.assertTrue(trigger.findtext('t:StartBoundary', namespaces=NS).endswith('T07:00:00'))
            return int(trigger.findtext('t:ScheduleByDay/t:DaysInterval', namespaces=NS)) * 24 * 60
        self.assertEqual(trigger.tag, f'{{{NS["t"]}}}TimeTrigger')
        # Repeated without end: no Duration.
        self.assertIsNone(trigger.find('t:Repetition/t:Duration', NS))
        return minutes(trigger.findtext('t:Repetition/t:Interval', namespaces=NS))

    def test_catches_up_runs_on_battery_as_system(self):
        for definition, task, _ in self.tasks():
            with self.subTest(definition=definition):
                self.assert_catches_up_runs_on_battery_as_system(task)

    def assert_catches_up_runs_on_battery_as_system(self, task):
        settings = task.find('t:Settings', NS)
        for name, value in [('StartWhenAvailable', 'true'), ('DisallowStartIfOnBatteries', 'false'),
                            ('StopIfGoingOnBatteries', 'false')]:
            self.assertEqual(settings.findtext(f't:{name}', namespaces=NS), value, name)
        self.assertNotEqual(settings.findtext('t:Enabled', namespaces=NS), 'false')
        self.assertEqual(task.findtext('t:Principals/t:Principal/t:UserId', namespaces=NS), 'S-1-5-18')

    def test_readme_says_how_old_a_result_can_get(self):
        # On a machine that is on: the schedule's period and its random
        # delay; after start-up or waking, until the start-up run or the
        # missed start has ended.
        words = ' '.join(README.read_text(encoding='ascii').split())
        for definition, task, period in self.tasks():
            scheduled = [t for t in task.find('t:Triggers', NS) if t.find('t:RandomDelay', NS) is not None]
            hours, mins = divmod(period + minutes(scheduled[0].findtext('t:RandomDelay', namespaces=NS)), 60)
            back = max(minutes(task.findtext('t:Triggers/t:BootTrigger/t:Delay', namespaces=NS)),
                       MISSED_START_DELAY)
            said = (rf'at most {hours} hours? {mins} minutes old(?: \([^)]*\))?, but for the first {back} '
                    'minutes after start-up or waking')
            with self.subTest(definition=definition):
                self.assertTrue(re.search(said, words), f'README.txt does not say: {said}')


class RecipeUnderWine(unittest.TestCase):
    """Deploying, the task's run, upgrading and uninstalling, in order, on a
    machine where C:\\ProgramData\\Tallisk was planted first."""

    @classmethod
    def setUpClass(cls):
        require_built(RELEASE_CHECK)
        problem = wow64_problem()
        if problem:
            raise AssertionError(problem)
        found = sections(README.read_text(encoding='ascii'))
        cls.steps = {name: command_lines(found[title]) for name, title in
                     [('deploy', 'Deploying (Windows Vista and later)'), ('upgrade', 'Upgrading'),
                      ('uninstall', 'Uninstalling')]}
        cls.task = command(parse(shipped('tallisk-check-task.xml')))

    def setUp(self):
        # The suites' one session; no other suite uses these folders, and
        # they go again at the end.
        self.session = shared_session()
        drive_c = self.session.prefix / 'drive_c'
        self.planted = drive_c.joinpath(*PLANTED)
        self.program_folder = drive_c / 'Program Files' / 'Tallisk'
        self.unpacked = Path(tempfile.mkdtemp(prefix='tallisk-release-', dir=self.session.root))
        for folder in (self.planted, self.program_folder, self.unpacked):
            self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.assertFalse(self.planted.exists() or self.program_folder.exists(), 'left by an earlier run')
        self.planted.mkdir(parents=True)
        self.results = drive_c.joinpath(*parent(output_path(self.task))[3:].split('\\'))
        (self.unpacked / 'tallisk-check.exe').write_bytes(RELEASE_CHECK.read_bytes())

    def through_cmd(self, *lines):
        """Runs lines as a batch file in the unpacked release folder, so that
        cmd, not Python or Wine's loader, reads their quotes."""
        batch = self.unpacked / 'recipe.cmd'
        batch.write_bytes(('@echo off\r\n' + f'cd /d "{self.session.winpath(self.unpacked)}"\r\n'
                           + ''.join(f'{line}\r\n' for line in lines)).encode('ascii'))
        return subprocess.run(wine_command('cmd', '/c', self.session.winpath(batch)), env=self.session.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=300)

    def runnable(self, step):
        return [line for line in self.steps[step] if line.split(' ', 1)[0] in RUNNABLE and '...' not in line]

    def assert_planted_folder_untouched(self):
        self.assertEqual(list(self.planted.iterdir()), [], 'something was written into the planted folder')

    def test_deploy_run_upgrade_and_uninstall_never_touch_a_planted_folder(self):
        deployed = self.through_cmd(*self.runnable('deploy'))
        self.assertEqual(deployed.returncode, 0, deployed)
        self.assertEqual(sorted(p.name for p in self.program_folder.iterdir()), ['results', 'tallisk-check.exe'])
        self.assert_planted_folder_untouched()

        # The task's command, as the scheduler would start it. A fresh
        # machine has no setup record: --installed answers OK.
        for run in ('first run', 'after the upgrade'):
            with self.subTest(run=run):
                ran = self.through_cmd(self.task)
                self.assertEqual(ran.returncode, 0, ran)
                self.assertEqual([p.name for p in self.results.iterdir()], ['last.json'])
                document = json.loads((self.results / 'last.json').read_bytes())
                self.assertEqual(document['tool'], {'name': 'tallisk-check', 'version': release_version()})
                self.assertEqual(document['verdict'], 'ok')
                self.assert_planted_folder_untouched()
                (self.results / 'last.json').unlink()
                upgraded = self.through_cmd(*self.runnable('upgrade'))
                self.assertEqual(upgraded.returncode, 0, upgraded)

        # The metrics file it names is not there: del says so and goes on.
        self.through_cmd(*self.runnable('uninstall'))
        self.assertFalse(self.program_folder.exists(), 'uninstalling left the program folder')
        self.assertTrue(self.planted.is_dir())
        self.assert_planted_folder_untouched()


if __name__ == '__main__':
    unittest.main()
