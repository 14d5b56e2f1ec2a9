"""The recipes README.txt hands an administrator, taken from the text users
copy (docs/release-readme.txt, which the package carries with only its
version filled in), not from a copy of it kept here.

Deploying: the lines of "Deploying", "Upgrading" and "Uninstalling" run
through Wine's cmd, in order, as a batch file in an unpacked release folder
holding the 32-bit release tallisk-check.exe, on a machine where a user has
made C:\\ProgramData\\Tallisk first; then the scheduled task's command, as
schtasks /tr hands it over, runs through cmd too. Nothing may be written
into the planted folder, and the task's command may not point there.

Wine's icacls and schtasks only pretend: they set no rights and schedule
nothing. So the icacls lines and every schtasks line are checked by reading
alone (which folder each names, /f on every schtasks /create, the task's
command quoted), never run. What runs is every mkdir, copy, move, rmdir
and del line (a recipe that moved a folder into place would show here what
a move into a planted folder does) and the task's own command.

Alerting: the Prometheus rules README.txt gives pass promtool check rules,
and promtool test rules shows them firing: the stale-check rule on an old
timestamp, and the absent() rule and the per-machine rule once the .prom
file's series disappear, while a machine that still reports stays silent.
"""

import json
import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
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

    def test_every_task_is_created_with_f(self):
        creates = [line for line in command_lines(self.text) if line.startswith('schtasks /create')]
        self.assertGreaterEqual(len(creates), 3, creates)  # the daily task, the metrics task, the account
        for line in creates:
            with self.subTest(line=line):
                self.assertIn(' /f', line)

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
        (daily,) = [line for line in self.deploying if line.startswith('schtasks /create') and '/ru SYSTEM' in line]
        command = task_command(daily)
        # The README shows the task's own command on a line of its own.
        self.assertIn(command, [line.strip() for line in self.text.splitlines()])
        self.assertTrue(windows_argv(command)[0].startswith(PROTECTED), command)
        self.assertNotIn('ProgramData', command)
        results = parent(output_path(command))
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
        (metrics,) = [line for line in command_lines(self.text) if '"Tallisk metrics"' in line
                      and line.startswith('schtasks /create')]
        self.assertEqual(parent(output_path(task_command(metrics))),
                         'C:\\Program Files\\windows_exporter\\textfile_inputs')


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
        (daily,) = [line for line in cls.steps['deploy'] if line.startswith('schtasks /create')
                    and '/ru SYSTEM' in line]
        cls.task = task_command(daily)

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


PROMETHEUS_TESTS = '''\
rule_files: [{rules}]
evaluation_interval: 1m
tests:
  # One machine reports for an hour, then its .prom file goes away; another
  # keeps reporting. Nothing fires while the series are there.
  - interval: 1m
    input_series:
      - series: 'up{{job="windows", instance="pc1:9182"}}'
        values: '1+0x600'
      - series: 'up{{job="windows", instance="pc2:9182"}}'
        values: '1+0x600'
      - series: 'tallisk_last_check_timestamp_seconds{{job="windows", instance="pc1:9182"}}'
        values: '0+0x59 stale'
      - series: 'tallisk_last_check_timestamp_seconds{{job="windows", instance="pc2:9182"}}'
        values: '0+60x600'
    alert_rule_test:
      - eval_time: 50m
        alertname: TalliskCheckMissing
        exp_alerts: []
      - eval_time: 4h
        alertname: TalliskCheckMissing
        exp_alerts:
          - exp_labels: {{job: windows, instance: "pc1:9182"}}
            exp_annotations: {{summary: {missing_pc1}}}
      - eval_time: 4h
        alertname: TalliskCheckAbsent
        exp_alerts: []
  # Every machine's series gone: absent() fires, after its 2 hours.
  - interval: 1m
    input_series:
      - series: 'tallisk_last_check_timestamp_seconds{{job="windows", instance="pc1:9182"}}'
        values: '0+0x59 stale'
    alert_rule_test:
      - eval_time: 50m
        alertname: TalliskCheckAbsent
        exp_alerts: []
      - eval_time: 2h
        alertname: TalliskCheckAbsent
        exp_alerts: []
      - eval_time: 4h
        alertname: TalliskCheckAbsent
        exp_alerts:
          - exp_labels: {{job: windows}}
            exp_annotations: {{summary: {absent}}}
  # A timestamp that stops moving: stale after 6 hours, not before. The
  # verdict alert waits its 2 hours.
  - interval: 1m
    input_series:
      - series: 'tallisk_last_check_timestamp_seconds{{job="windows", instance="pc1:9182"}}'
        values: '0+0x600'
      - series: 'tallisk_verdict{{job="windows", instance="pc1:9182"}}'
        values: '2+0x600'
    alert_rule_test:
      - eval_time: 5h
        alertname: TalliskCheckStale
        exp_alerts: []
      - eval_time: 7h
        alertname: TalliskCheckStale
        exp_alerts:
          - exp_labels: {{job: windows, instance: "pc1:9182"}}
            exp_annotations: {{summary: {stale_pc1}}}
      - eval_time: 1h
        alertname: AspenPlusSetupRecords
        exp_alerts: []
      - eval_time: 3h
        alertname: AspenPlusSetupRecords
        exp_alerts:
          - exp_labels: {{job: windows, instance: "pc1:9182"}}
            exp_annotations: {{summary: {verdict_pc1}}}
'''


class AlertRules(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        body = sections(README.read_text(encoding='ascii'))['Running the console checker']
        # The indented block that starts with groups:, up to the next prose.
        match = re.search(r'^( +)groups:\n(?:\1.*\n|\n)*', body + '\n', re.MULTILINE)
        if not match:
            raise AssertionError('README.txt has no Prometheus rule file')
        cls.rules = textwrap.dedent(match.group(0)).strip() + '\n'
        cls.scratch = Path(tempfile.mkdtemp(prefix='readme-rules-'))
        cls.addClassCleanup(shutil.rmtree, cls.scratch, ignore_errors=True)
        (cls.scratch / 'rules.yml').write_text(cls.rules)

    def promtool(self, *args):
        result = subprocess.run(['promtool', *args], cwd=self.scratch, capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        return result.stdout

    def summary(self, alert, instance=None):
        """The summary the rule gives, as Prometheus renders it, in YAML."""
        (text,) = re.findall(rf'- alert: {alert}\n(?:.*\n)*?\s*summary: "(.*)"', self.rules)
        return json.dumps(text.replace('{{ $labels.instance }}', instance or ''))

    def test_readme_md_gives_the_same_rules(self):
        markdown = (REPO / 'README.md').read_text()
        self.assertIn(textwrap.indent(self.rules, '    '), markdown)

    def test_the_rules_pass_promtool_check_rules(self):
        self.assertIn('SUCCESS: 4 rules found', self.promtool('check', 'rules', 'rules.yml'))

    def test_the_rules_fire_when_the_check_goes_stale_or_its_series_disappear(self):
        (self.scratch / 'tests.yml').write_text(PROMETHEUS_TESTS.format(
            rules='rules.yml', missing_pc1=self.summary('TalliskCheckMissing', 'pc1:9182'),
            absent=self.summary('TalliskCheckAbsent'), stale_pc1=self.summary('TalliskCheckStale', 'pc1:9182'),
            verdict_pc1=self.summary('AspenPlusSetupRecords', 'pc1:9182')))
        self.assertIn('SUCCESS', self.promtool('test', 'rules', 'tests.yml'))


if __name__ == '__main__':
    unittest.main()
