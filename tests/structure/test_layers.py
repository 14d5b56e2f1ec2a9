"""The console's folders stand in layers: each includes only the folders
below it (and check/, which both programs share), never one above it or
one beside it that includes it back; and the run's time is read in one
place, the deadline's file, the only product code that calls GetTickCount.
A maintainer reads a folder with only the folders below it in mind."""
import re
import sys
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]

# Bottom first. console/CMakeLists.txt says what each holds.
LAYERS = ('text', 'identity', 'deadline', 'records', 'host', 'helper', 'model', 'command', 'formats', 'run')
DEADLINE_FILE = 'console/deadline/deadline.cpp'
PRODUCT_FOLDERS = ('check', 'console', 'runtime', 'ui', 'res')
SOURCE_SUFFIXES = {'.h', '.cpp', '.rc'}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path):
    """The layer a console file stands in: a folder of LAYERS, or the top
    (main.cpp and the resource script) as len(LAYERS)."""
    parts = Path(path).parts
    if len(parts) == 1:
        return len(LAYERS)
    if parts[0] not in LAYERS:
        raise ValueError(f'console/{path} is in no layer: add its folder to LAYERS')
    return LAYERS.index(parts[0])


def layer_faults(files):
    """Each include in files (console-relative path: text) that reaches up
    or sideways, as 'from -> to' lines. A quoted include names a console
    file by its folder; a bare name is a file of check/ or of the runtime,
    below every layer, unless it is a console file at the top."""
    faults = []
    for path, text in sorted(files.items()):
        own = layer_of(path)
        for included in INCLUDE.findall(text):
            if '/' not in included:
                if included in files:
                    faults.append(f'{path} -> {included} (the top)')
                continue
            if included not in files:
                continue
            other = layer_of(included)
            if other > own or (other == own and Path(included).parts[0] != Path(path).parts[0]):
                faults.append(f'{path} -> {included}')
    return faults


def tick_count_readers(files, deadline_file=DEADLINE_FILE):
    """The product files, other than the deadline's, that call GetTickCount."""
    return sorted(path for path, text in files.items()
                  if path != deadline_file and re.search(r'\bGetTickCount(64)?\s*\(', text))


def console_files():
    root = REPO / 'console'
    return {str(p.relative_to(root)): p.read_text(encoding='utf-8')
            for p in root.rglob('*') if p.suffix in SOURCE_SUFFIXES}


def product_files():
    return {str(p.relative_to(REPO)): p.read_text(encoding='utf-8', errors='replace')
            for folder in PRODUCT_FOLDERS for p in (REPO / folder).rglob('*') if p.suffix in SOURCE_SUFFIXES}


class TheRulesCatchWhatTheyMustCatch(unittest.TestCase):
    """The checks themselves, on planted trees."""

    def test_layer_faults(self):
        cases = [
            ('down is fine', {'run/a.cpp': '#include "model/b.h"\n#include "release_check.h"', 'model/b.h': ''}, []),
            ('within a folder is fine', {'model/a.cpp': '#include "model/b.h"', 'model/b.h': ''}, []),
            ('up', {'helper/a.h': '#include "run/b.h"', 'run/b.h': ''}, ['helper/a.h -> run/b.h']),
            ('mutual', {'host/a.cpp': '#include "formats/b.h"', 'formats/b.h': '#include "host/a.h"',
                        'host/a.h': ''}, ['host/a.cpp -> formats/b.h']),
            ('to the top', {'run/a.cpp': '#include "version.h"', 'version.h': ''}, ['run/a.cpp -> version.h (the top)']),
            ('the top includes anything', {'main.cpp': '#include "run/a.h"', 'run/a.h': ''}, []),
            ('spaced and indented', {'text/a.cpp': '  #  include "run/b.h"', 'run/b.h': ''}, ['text/a.cpp -> run/b.h']),
        ]
        for what, files, expected in cases:
            with self.subTest(what):
                self.assertEqual(layer_faults(files), expected)
        with self.assertRaises(ValueError):
            layer_faults({'attic/a.cpp': ''})

    def test_tick_count_readers(self):
        files = {
            DEADLINE_FILE: 'return GetTickCount();',
            'console/host/a.cpp': 'DWORD t = GetTickCount ();',
            'ui/b.cpp': 'ULONGLONG t = GetTickCount64();',
            'check/c.cpp': '// the tick count, as GetTickCountLike says',
        }
        self.assertEqual(tick_count_readers(files), ['console/host/a.cpp', 'ui/b.cpp'])


class TheTree(unittest.TestCase):
    def test_every_console_folder_includes_only_folders_below_it(self):
        self.assertEqual(layer_faults(console_files()), [])

    def test_only_the_deadline_reads_the_tick_count(self):
        files = product_files()
        self.assertIn(DEADLINE_FILE, files)
        self.assertRegex(files[DEADLINE_FILE], r'\bGetTickCount\s*\(')
        self.assertEqual(tick_count_readers(files), [])

    def test_every_folder_of_the_console_is_a_layer(self):
        folders = {p.name for p in (REPO / 'console').iterdir() if p.is_dir()}
        self.assertEqual(folders, set(LAYERS))


if __name__ == '__main__':
    sys.exit(unittest.main())
