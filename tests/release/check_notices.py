#!/usr/bin/env python3
"""Do the release's third-party notices cover everything linked from outside
our tree?

    check_notices.py NOTICES MAP [MAP...]

NOTICES is docs/third-party-notices.txt; each MAP is the GNU ld link map the
build writes beside a release exe (NAME.exe.map). From each map it takes
what the link took from outside our tree: the archive members it pulled in
(listed under "Archive member included ...") and the object files it loaded
by absolute path (crt2u.o, crtbegin.o, ...). Our own objects and libraries
are named relative to the build tree, except the partitions link-time
optimisation compiles from them (NAME.ltrans0.ltrans.o), which the linker
loads from a temporary folder. The notices name the files they cover
on lines indented by four spaces ("    libstdc++.a   what it brings").

Checks, printed as "ok" or "FAIL" lines with a tally:
- every file linked from outside our tree is named by the notices;
- every file the notices name is linked into at least one exe (a notice for
  something no longer linked is stale);
- every quotation ("[Quoted from Debian 12's PATH]" ... "[End of
  quotation]") is found, word for word, in the Debian file it names.
Exits 1 if any check failed.
"""

import argparse
import re
import sys
from collections import defaultdict
from pathlib import Path

from check_report import Report

ARCHIVE_SECTION = 'Archive member included to satisfy reference by file (symbol)'
# The sections that follow the archive members in a GNU ld map.
AFTER_ARCHIVES = ('Allocating common symbols', 'Discarded input sections', 'Memory Configuration')
# "ARCHIVE(MEMBER)" at the start of a line; ld writes the file that needed
# it on the next line, or on the same one after two spaces or more when the
# member's name is short.
MEMBER_LINE = re.compile(r'^(\S.*?)\(([^()]+)\)(?:\s{2,}.*)?$')
LOAD_LINE = re.compile(r'^LOAD (/\S+\.o(?:bj)?)$')
# Our own code, compiled at link time into a temporary folder.
LTRANS_OBJECT = re.compile(r'\.ltrans\d+\.ltrans\.o$')
COVERED_LINE = re.compile(r'^    (\S+\.(?:a|o))(?:\s|$)')
QUOTE_START = re.compile(r"^\[Quoted from Debian 12's (/\S+)\]$")
QUOTE_END = '[End of quotation]'


def linked_from_outside(map_text):
    """{file name: sorted members} of what a link map shows was linked from
    outside the build tree; an object file loaded whole maps to []."""
    if ARCHIVE_SECTION not in map_text:
        raise ValueError('not a GNU ld link map: no archive member section')
    found = defaultdict(set)
    archives = map_text.split(ARCHIVE_SECTION, 1)[1]
    for line in archives.splitlines():
        if line.startswith(AFTER_ARCHIVES):
            break
        match = MEMBER_LINE.match(line)
        if match and match.group(1).startswith('/'):
            found[Path(match.group(1)).name].add(match.group(2))
    for line in map_text.splitlines():
        match = LOAD_LINE.match(line)
        if match and not LTRANS_OBJECT.search(match.group(1)):
            found.setdefault(Path(match.group(1)).name, set())
    return {name: sorted(members) for name, members in found.items()}


def covered_files(notices_text):
    return {m.group(1) for m in map(COVERED_LINE.match, notices_text.splitlines()) if m}


def quotations(notices_text):
    """[(Debian file, quoted text)] in the order they appear."""
    quotes, source, lines = [], None, []
    for line in notices_text.splitlines():
        if source is None:
            match = QUOTE_START.match(line)
            if match:
                source, lines = match.group(1), []
        elif line == QUOTE_END:
            quotes.append((source, '\n'.join(lines)))
            source = None
        else:
            lines.append(line)
    if source is not None:
        raise ValueError(f'a quotation from {source} has no "{QUOTE_END}"')
    return quotes


def words(text):
    return ' '.join(text.split())


def check(r, notices_text, maps, read_source=lambda path: Path(path).read_text()):
    """maps: {exe name: link map text}."""
    covered = covered_files(notices_text)
    r.check('the notices name the files they cover', bool(covered))
    linked_anywhere = set()
    for exe, map_text in maps.items():
        linked = linked_from_outside(map_text)
        linked_anywhere |= linked.keys()
        r.check(f'{exe}: the map shows what was linked from outside our tree', bool(linked))
        uncovered = {name: members for name, members in linked.items() if name not in covered}
        r.check(f'{exe}: the notices cover every file linked from outside our tree', not uncovered,
                '; '.join(f'{name} ({", ".join(members[:5]) or "whole"})' for name, members in sorted(uncovered.items())))
    stale = sorted(covered - linked_anywhere)
    r.check('every file the notices name is linked into a release exe', not stale, ', '.join(stale))
    for number, (source, quoted) in enumerate(quotations(notices_text), 1):
        try:
            original = read_source(source)
        except OSError as error:
            r.check(f'quotation {number} from {source} is Debian\'s text', False, str(error))
            continue
        r.check(f'quotation {number} from {source} is Debian\'s text', words(quoted) in words(original),
                f'not found there: {quoted[:60]!r}...')


def main():
    parser = argparse.ArgumentParser(description='Do the third-party notices cover what the release exes link?')
    parser.add_argument('notices', type=Path)
    parser.add_argument('maps', type=Path, nargs='+')
    args = parser.parse_args()
    r = Report()
    check(r, args.notices.read_text(), {m.name: m.read_text() for m in args.maps})
    print(f'{r.passed} passed, {r.failed} failed')
    return 1 if r.failed else 0


if __name__ == '__main__':
    sys.exit(main())
