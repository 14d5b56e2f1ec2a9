#!/usr/bin/env python3
"""Can Windows XP SP3 load these executables? Read from the files alone.

    python3 tests/release/check_xp.py EXE... [--exports DIR]

XP's loader refuses an executable before any of its code runs when one
imported function is missing from its DLL, and Wine, which exports every
function of every Windows version, cannot show that. So, for each 32-bit
executable given:
  - every function it imports, by name, from the import or the delay-load
    table, is exported by that DLL on XP SP3 per the lists in DIR
    (windows-xp-exports/ beside this script; one file per DLL, one name a
    line); imports by ordinal are refused, no list vouches for them;
  - it imports from no DLL that has no list there;
  - its header asks for no later Windows: operating system and subsystem
    versions at most 5.1.
Whatever the static runtime (libstdc++, libgcc, the MinGW CRT) links in
lands in the same import table, so a newer import it brings fails here too.

Each check prints one line and each DLL's line lists the names it checked;
the last line is "N passed, N failed", and the exit status is 1 when any
check failed. When the shared copy of the lists (../shared/data/ beside the
checkout, where CI puts it) is present, the lists here must match it.
"""
import argparse
import sys
from pathlib import Path

from check_report import Report
from pe_image import PeError, imports, load

HERE = Path(__file__).resolve().parent
EXPORTS = HERE / 'windows-xp-exports'
SHARED_EXPORTS = HERE.parents[2] / 'shared' / 'data' / 'windows-xp-exports'

I386 = 0x014C
XP = (5, 1)


def read_lists(folder):
    """{dll name, lower case, with .dll: set of exported names}."""
    lists = {}
    for path in sorted(Path(folder).glob('*.txt')):
        lists[path.stem.lower() + '.dll'] = set(path.read_text(encoding='ascii').split())
    return lists


def facts_of(path):
    """What the checks need from one executable, as plain data."""
    pe = load(path)
    header = pe.OPTIONAL_HEADER
    return {
        'name': Path(path).name,
        'machine': pe.FILE_HEADER.Machine,
        'os_version': (header.MajorOperatingSystemVersion, header.MinorOperatingSystemVersion),
        'subsystem_version': (header.MajorSubsystemVersion, header.MinorSubsystemVersion),
        'imports': imports(pe),
    }


def check_image(r, facts, lists):
    """The checks of one executable's facts against the export lists."""
    name = facts['name']
    r.check(f'{name}: machine is i386', facts['machine'] == I386, f'machine {facts["machine"]:#06x}')
    for field, label in (('os_version', 'operating system'), ('subsystem_version', 'subsystem')):
        major, minor = facts[field]
        r.check(f'{name}: {label} version {major}.{minor} is at most 5.1', (major, minor) <= XP)

    by_dll = {}
    for dll, symbol, delayed in facts['imports']:
        by_dll.setdefault(dll, []).append((symbol, delayed))
    r.check(f'{name}: imports functions', bool(by_dll), 'the import table is empty')
    for dll, symbols in by_dll.items():
        exported = lists.get(dll.lower())
        if not r.check(f'{name}: {dll} has an XP SP3 export list', exported is not None,
                       f'no list for it among {sorted(lists)}'):
            continue
        ordinals = sorted(str(s) for s, _ in symbols if not isinstance(s, str))
        missing = sorted(s for s, _ in symbols if isinstance(s, str) and s not in exported)
        named = sorted(f'{s} (delay-loaded)' if delayed else s for s, delayed in symbols if isinstance(s, str))
        problems = []
        if missing:
            problems.append('not exported on XP SP3: ' + ', '.join(missing))
        if ordinals:
            problems.append('imported by ordinal: ' + ', '.join(ordinals))
        r.check(f'{name}: {dll}, {len(symbols)} imports checked against its list: ' + ', '.join(named),
                not problems, '; '.join(problems))
        if dll.lower() == 'kernel32.dll' and 'GetProcAddress' in (s for s, _ in symbols):
            # Not a failure: the names such code asks for are simply not in
            # any table, so they need an XP path of their own.
            print(f'note {name}: imports GetProcAddress; functions looked up at run time are not checked here')


def check_shared_copy(r, folder, shared):
    """The lists kept here against the shared copy they were taken from."""
    if not shared.is_dir() or Path(folder).resolve() == shared.resolve():
        return
    ours = {p.name: p.read_bytes() for p in Path(folder).glob('*') if p.is_file()}
    theirs = {p.name: p.read_bytes() for p in shared.glob('*') if p.is_file()}
    differing = sorted(n for n in ours.keys() | theirs.keys() if ours.get(n) != theirs.get(n))
    r.check(f'export lists match {shared}', not differing,
            f'differing files: {differing}; copy the shared lists here (with their README) and rerun')


def run(paths, folder):
    r = Report()
    lists = read_lists(folder)
    if not r.check(f'export lists found in {folder}', bool(lists)):
        return r
    check_shared_copy(r, folder, SHARED_EXPORTS)
    for path in paths:
        try:
            facts = facts_of(path)
        except PeError as e:
            r.check(f'{Path(path).name}: readable PE file', False, str(e))
            continue
        check_image(r, facts, lists)
    return r


def main():
    parser = argparse.ArgumentParser(description='Can Windows XP SP3 load these executables?')
    parser.add_argument('exe', nargs='+')
    parser.add_argument('--exports', default=str(EXPORTS), help='folder of the XP SP3 export lists')
    args = parser.parse_args()
    r = run(args.exe, args.exports)
    print(f'{r.passed} passed, {r.failed} failed')
    return 1 if r.failed else 0


if __name__ == '__main__':
    sys.exit(main())
