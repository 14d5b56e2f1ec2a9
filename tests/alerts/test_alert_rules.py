"""The Prometheus alert rules the package ships (docs/tallisk-alerts.yml,
tallisk-alerts.yml in the zip) through promtool: they pass `promtool check
rules` as the zip holds them (ASCII, CR LF), and `promtool test rules` runs
the fleet's day of tallisk-alerts.test.yml beside this file: off overnight
then booted, asleep over a weekend and over lunch, a machine that discovery
dropped while it was off, a server without Tallisk, a task that stopped, a
problem, a run that is not checked, and metrics that went away. README.txt
shows the rules as the file holds them.

    python3 -m unittest discover -s tests/alerts    (scripts/test.sh runs it)
"""

import re
import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPO = HERE.parents[1]
sys.path.insert(0, str(REPO / 'scripts'))
from pack_release import TEXTS, windows_text  # noqa: E402

RULES = TEXTS['tallisk-alerts.yml']
CASES = HERE / 'tallisk-alerts.test.yml'
README = REPO / 'docs' / 'release-readme.txt'


def promtool(*args, cwd):
    return subprocess.run(['promtool', *args], cwd=cwd, capture_output=True, text=True, timeout=300)


def without_comments(text):
    """The rule file's lines from groups: on, its comment lines left out."""
    lines = text.splitlines()
    start = lines.index('groups:')
    return [line for line in lines[start:] if not line.lstrip().startswith('#')]


class AlertRules(unittest.TestCase):

    def test_the_shipped_file_passes_promtool_check_rules(self):
        with tempfile.TemporaryDirectory() as scratch:
            shipped = Path(scratch) / 'tallisk-alerts.yml'
            shipped.write_bytes(windows_text(RULES, '0.0.0.0'))
            result = promtool('check', 'rules', shipped.name, cwd=scratch)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn('SUCCESS: 5 rules found', result.stdout)

    def test_a_fleets_day_passes_promtool_test_rules(self):
        result = promtool('test', 'rules', CASES.name, cwd=HERE)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn('SUCCESS', result.stdout)

    def test_readme_shows_the_rules_as_the_file_holds_them(self):
        readme = README.read_text(encoding='ascii')
        # The indented block that starts with groups:, up to the next prose.
        match = re.search(r'^( +)groups:\n(?:\1.*\n|\n)*', readme, re.MULTILINE)
        self.assertIsNotNone(match, 'README.txt shows no rules')
        shown = textwrap.dedent(match.group(0)).strip().splitlines()
        self.assertEqual(shown, without_comments(RULES.read_text(encoding='ascii')))


if __name__ == '__main__':
    unittest.main()
