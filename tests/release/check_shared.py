"""check/ holds what both programs share: every source it builds is linked
into both Tallisk.exe and tallisk-check.exe, as their link maps show.

  check_shared.py TALLISK_MAP CONSOLE_MAP

Exits 1 naming each check/ source a map does not show."""
import re
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]


def check_sources():
    """The sources check/CMakeLists.txt builds, Windows-only ones included."""
    text = (REPO / 'check' / 'CMakeLists.txt').read_text()
    return sorted(set(re.findall(r'([A-Za-z0-9_]+\.cpp)', text)))


def linked(map_text):
    """The check/ objects a link map took from the check library (or its
    copy built without exceptions, which tallisk-check.exe links)."""
    return set(re.findall(r'libtallisk_check(?:_noexcept)?\.a\(([A-Za-z0-9_]+\.cpp)\.obj\)', map_text))


def missing(sources, maps):
    """Each 'source: map' pair of a source that map does not link."""
    return [f'{source}: not linked into {name}' for name, text in maps.items()
            for source in sources if source not in linked(text)]


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    maps = {Path(m).name.removesuffix('.map'): Path(m).read_text(errors='replace') for m in argv}
    faults = missing(check_sources(), maps)
    for fault in faults:
        print(f'check_shared: check/{fault}: what only one program uses belongs beside it', file=sys.stderr)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
