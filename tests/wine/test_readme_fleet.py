"""What README.txt (docs/release-readme.txt) tells a fleet's administrator
that no Wine run can show, checked by reading.

Versions: the table of what Explorer and PowerShell show for each
executable's version is held to the version blocks of the built 32-bit
release executables, read with python3-pefile: Explorer's File version and
PowerShell's FileVersionRaw are the block's fixed numbers, Explorer's
Product version and PowerShell's FileVersion and ProductVersion its text.

Upgrading from 1.1.0.0: the old results folder may have been made by a
user, and Wine keeps no owners (and has no PowerShell), so the lines that
remove it are read: the owner is read as a SID and only Administrators or
SYSTEM let the removal go on; a link is refused; only named files are
deleted, each by a call that deletes a file alone, and the folder by one
that removes an empty folder alone; no line of the section deletes
recursively.
"""

import re
import sys
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / 'scripts'))
sys.path.insert(0, str(REPO / 'tests' / 'release'))
from pe_image import load, version_info  # noqa: E402
from release_version import release_version  # noqa: E402
from sample_fixture import require_built  # noqa: E402
from test_readme_recipes import README, sections  # noqa: E402
from wine_session import bin32  # noqa: E402

EXES = {'Tallisk.exe': bin32('Tallisk.exe'), 'tallisk-check.exe': bin32('tallisk-check.exe')}
ADMINISTRATORS_AND_SYSTEM = {'S-1-5-32-544', 'S-1-5-18'}
# Whatever deletes a tree, in cmd or in PowerShell.
RECURSIVE = [r'\b(rmdir|rd|del|erase)\b[^\n]*\s/s\b', r'-Recurse\b', r'\bRemove-Item\b', r'\bri\b',
             r'Directory\]::Delete\([^)]*,', r'\bDeleteSubdirectories\b']


def readme():
    return sections(README.read_text(encoding='ascii'))


def fixed(ms, ls):
    return f'{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}'


class VersionFields(unittest.TestCase):

    def test_each_field_shows_what_the_built_version_block_holds(self):
        body = readme()['What the programs read and write'].replace('@VERSION@', release_version())
        rows = re.findall(r'^ {4}(Explorer|PowerShell)[^\n]*?  +(File version|Product version|FileVersionRaw|'
                          r'FileVersion|ProductVersion) +(\S+) +(\S+)$', body, re.MULTILINE)
        self.assertEqual(sorted(field for _, field, *_ in rows),
                         sorted(['File version', 'Product version', 'FileVersion', 'ProductVersion',
                                 'FileVersionRaw']))
        require_built(*EXES.values())
        for column, name in enumerate(EXES):
            block = version_info(load(EXES[name]))
            numbers = block['fixed']
            (text,) = block['tables'].values()
            shown = {'File version': fixed(numbers['FileVersionMS'], numbers['FileVersionLS']),
                     'FileVersionRaw': fixed(numbers['FileVersionMS'], numbers['FileVersionLS']),
                     'Product version': text['ProductVersion'], 'FileVersion': text['FileVersion'],
                     'ProductVersion': text['ProductVersion']}
            for _, field, *values in rows:
                with self.subTest(exe=name, field=field):
                    self.assertEqual(values[column], shown[field])


class UpgradeFrom110(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.section = readme()['Upgrading']
        match = re.search(r"^ {4}\$old = '(.*)'\n((?: {4}.*\n)+)", cls.section + '\n', re.MULTILINE)
        if not match:
            raise AssertionError('Upgrading shows no lines that remove the old folder')
        cls.folder, cls.script = match.group(1), match.group(2)

    def test_it_is_the_old_recipes_folder(self):
        self.assertEqual(self.folder, 'C:\\ProgramData\\Tallisk')

    def test_no_line_deletes_recursively(self):
        lines = '\n'.join(line for line in self.section.splitlines() if line.startswith('    '))
        for pattern in RECURSIVE:
            with self.subTest(pattern=pattern):
                self.assertIsNone(re.search(pattern, lines, re.IGNORECASE))

    def test_the_owner_is_read_as_a_sid_and_only_administrators_or_system_go_on(self):
        self.assertIn('(Get-Acl -Path $old).GetOwner([System.Security.Principal.SecurityIdentifier]).Value',
                      self.script)
        condition = self.script[self.script.index('if (('):self.script.index('{', self.script.index('if (('))]
        self.assertEqual(set(re.findall(r'S-1-[0-9-]+', condition)), ADMINISTRATORS_AND_SYSTEM)
        self.assertIn("-notcontains $owner", condition)
        # A link, or a file where the folder should be, is refused too.
        self.assertIn('[IO.FileAttributes]::ReparsePoint', condition)
        self.assertIn('-not $folder.PSIsContainer', condition)

    def test_deletions_come_only_after_the_refusal_and_delete_one_thing_each(self):
        refusal = self.script.index('"Not removed: $old is owned by $owner')
        go_on = self.script.index('} else {', refusal)
        deletions = [match.start() for match in re.finditer(r'::Delete\(', self.script)]
        self.assertTrue(deletions)
        self.assertTrue(all(at > go_on for at in deletions), self.script)
        # Files by name, each only when it is a file; the folder only empty.
        self.assertIn("foreach ($name in 'last.json', 'last.json.tallisk-tmp')", self.script)
        self.assertIn('if (Test-Path -LiteralPath $file -PathType Leaf) { [IO.File]::Delete($file) }', self.script)
        self.assertEqual(re.findall(r'\[IO\.Directory\]::Delete\([^)]*\)', self.script),
                         ['[IO.Directory]::Delete($old)'])

    def test_a_refusal_says_what_to_check(self):
        after = self.section[self.section.index(self.script) + len(self.script):]
        self.assertIn('dir /a /q C:\\ProgramData\\Tallisk', after)


if __name__ == '__main__':
    unittest.main()
