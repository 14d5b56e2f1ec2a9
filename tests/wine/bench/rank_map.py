#!/usr/bin/env python3
"""Ranks what fills an executable, from the GNU ld map of its link (-Wl,-Map).

Every input section the linker kept is charged to its object file (for an
archive, to the archive member), then totalled per member and per group:
our own code, libstdc++ by area, the C runtime, the import stubs, resources.
Sizes are the kept sections before file alignment, so they add up to a
little less than the file. With link-time optimisation our code arrives as
one object compiled at link time; --functions ranks it by function and
datum instead (the input sections -ffunction-sections and -fdata-sections
give it, named through the MinGW c++filt when it is installed).

    rank_map.py MAP [--top N] [--sections] [--functions N]
"""

import argparse
import collections
import re
import shutil
import subprocess
import sys
from pathlib import PurePosixPath

# An input section line: " .text  0x00401000  0x4f0 /path/lib.a(member.o)".
# Long section names put the address, size and file on the following line.
_ENTRY = re.compile(r'^ (\.\S+|COMMON)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.+)$')
_NAME_ONLY = re.compile(r'^ (\.\S+|COMMON)$')
_CONTINUED = re.compile(r'^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.+)$')
_OUTPUT = re.compile(r'^(\.\S+)\s+0x[0-9a-f]+')
# Our own code when link-time optimisation compiled it, in a temporary folder.
_LTRANS = re.compile(r'\.ltrans\d+\.ltrans\.o$')

# libstdc++ members by what they implement; first match wins.
_LIBSTDCXX_AREAS = [
    ('demangler (verbose terminate)', ('cp-demangle', 'vterminate')),
    ('exceptions and RTTI', ('eh_', 'tinfo', 'class_type_info', 'si_class', 'vmi_class', 'pbase_type',
                             'pointer_type', 'fundamental_type', 'functexcept', 'stdexcept', 'bad_alloc',
                             'new_handler', 'guard', 'cxx11-stdexcept', 'pure', 'del_', 'new_op',
                             'atexit_thread', 'cow-stdexcept', 'system_error')),
    ('locale and iostreams', ('locale', 'ios', 'stream', 'codecvt', 'ctype', 'c++locale', 'messages',
                              'monetary', 'numeric', 'time_members', 'collate', 'globals_io')),
    ('strings', ('string', 'wstring', 'cow-', 'snprintf_lite')),
]


def _group(path):
    """(group, member) for an input file named in the map."""
    match = re.match(r'(.*?)\((.*)\)$', path)
    archive, member = (match.group(1), match.group(2)) if match else (path, None)
    library = PurePosixPath(archive).name
    if member is None:
        if path == 'dll stuff':
            return 'base relocations (linker)', path
        if library.endswith('.res'):
            return 'resources', library
        if _LTRANS.search(archive):
            return 'our code', 'our code, compiled at link time'
        if '/CMakeFiles/' in archive or archive.startswith(('ui/', 'check/', 'console/', 'runtime/')):
            return 'our code', library
        return 'C runtime start-up', library
    if library in ('libtallisk_framework.a', 'libtallisk_check.a', 'libtallisk_console_core.a'):
        return 'our code', f'{library}({member})'
    if library == 'libstdc++.a':
        for area, stems in _LIBSTDCXX_AREAS:
            if any(stem in member for stem in stems):
                return f'libstdc++: {area}', member
        return 'libstdc++: other', member
    if library in ('libgcc.a', 'libgcc_eh.a'):
        return 'libgcc (unwinder, helpers)', f'{library}({member})'
    if library in ('libmingw32.a', 'libmingwex.a', 'libmsvcrt.a', 'libmoldname.a'):
        # Import stubs of msvcrt are tiny members named like the function.
        return 'C runtime (mingw, msvcrt)', f'{library}({member})'
    return 'system import stubs', library


def parse(map_text):
    """[(output section, input section, input file, size)] for every kept
    input section."""
    started = False
    output = None
    pending = None
    kept = []
    for line in map_text.splitlines():
        if not started:
            started = line.startswith('Linker script and memory map')
            continue
        if line.startswith(('/DISCARD/', 'OUTPUT(', 'LOAD ')):
            output = None if line.startswith('/DISCARD/') else output
            continue
        head = _OUTPUT.match(line)
        if head:
            output = head.group(1)
            continue
        if output is None:
            continue
        entry = _ENTRY.match(line)
        if entry:
            pending = None
            size = int(entry.group(3), 16)
            if size and entry.group(2) != '0' * len(entry.group(2)):
                kept.append((output, entry.group(1), entry.group(4).strip(), size))
            continue
        name_only = _NAME_ONLY.match(line)
        if name_only:
            pending = name_only.group(1)
            continue
        if pending:
            name, pending = pending, None
            more = _CONTINUED.match(line)
            if more and int(more.group(2), 16) and int(more.group(1), 16):
                kept.append((output, name, more.group(3).strip(), int(more.group(2), 16)))
    return kept


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('map')
    parser.add_argument('--top', type=int, default=25, help='members to list')
    parser.add_argument('--sections', action='store_true', help='split each group by output section')
    parser.add_argument('--functions', type=int, default=0, metavar='N',
                        help="also list our code's N largest functions and data")
    args = parser.parse_args(argv)

    with open(args.map, encoding='utf-8', errors='replace') as f:
        kept = parse(f.read())
    if not kept:
        print('rank_map: no kept sections found; is this a GNU ld map?', file=sys.stderr)
        return 1

    groups = collections.Counter()
    group_sections = collections.defaultdict(collections.Counter)
    members = collections.Counter()
    sections = collections.Counter()
    for output, _, path, size in kept:
        group, member = _group(path)
        groups[group] += size
        group_sections[group][output] += size
        members[(group, member)] += size
        sections[output] += size
    total = sum(groups.values())

    print(f'kept input sections: {total} bytes ({total / 1024:.1f} KiB)')
    print('by output section:')
    for output, size in sections.most_common():
        print(f'  {size:9d}  {size / total:6.1%}  {output}')
    print('by group:')
    for group, size in groups.most_common():
        print(f'  {size:9d}  {size / total:6.1%}  {group}')
        if args.sections:
            for output, part in group_sections[group].most_common():
                print(f'  {"":9s}  {"":6s}    {part:8d} {output}')
    print(f'largest {args.top} members:')
    for (group, member), size in members.most_common(args.top):
        print(f'  {size:9d}  {size / total:6.1%}  {member}  [{group}]')
    if args.functions:
        print_functions(kept, args.functions, total)
    return 0


def _demangled(names):
    """names demangled by the MinGW c++filt, or as they are without it."""
    tool = shutil.which('i686-w64-mingw32-c++filt') or shutil.which('x86_64-w64-mingw32-c++filt')
    if not tool or not names:
        return names
    # Section names carry the symbol without the 32-bit target's leading
    # underscore: -n keeps c++filt from stripping one more.
    out = subprocess.run([tool, '-n'], input='\n'.join(names), capture_output=True, text=True, check=True).stdout
    return out.splitlines()


def print_functions(kept, top, total):
    """Our code's largest input sections, by the function or datum each holds
    (.text$NAME, .rdata$NAME); sections without a name count as a whole."""
    symbols = collections.Counter()
    for output, section, path, size in kept:
        if _group(path)[0] != 'our code':
            continue
        _, dollar, name = section.partition('$')
        symbols[(output, name if dollar else f'(all of {section})')] += size
    ranked = symbols.most_common(top)
    names = _demangled([name for (_, name), _ in ranked])
    print(f'largest {top} functions and data of our code:')
    for ((output, _), size), name in zip(ranked, names):
        print(f'  {size:9d}  {size / total:6.1%}  {output:9s} {name}')


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
