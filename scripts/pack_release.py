#!/usr/bin/env python3
"""Packs a staged release folder into its zip, the same bytes every time.

    pack_release.py STAGE VERSION ZIP

STAGE holds Tallisk.exe and tallisk-check.exe. README.txt is written beside
them from docs/release-readme.txt (the version filled in, CR LF line ends),
then SHA256SUMS over the three, in sha256sum's format. The zip holds the one
folder named like STAGE with those four files, in a fixed order, each with
the same time stamp and plain attributes, so that it depends on the files'
bytes alone: not on when, where or by whom it was made.
"""

import hashlib
import sys
import zipfile
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
README_SOURCE = REPO / 'docs' / 'release-readme.txt'

PROGRAMS = ['Tallisk.exe', 'tallisk-check.exe']
SUMMED = ['README.txt'] + PROGRAMS
ENTRIES = PROGRAMS + ['README.txt', 'SHA256SUMS']

# The earliest time a zip entry can carry; an entry's time must not be the
# time it was packed.
ENTRY_TIME = (1980, 1, 1, 0, 0, 0)
# Made on MS-DOS/Windows (0), so extractors apply no Unix owner or mode bits.
MADE_ON_DOS = 0
FILE_ATTRIBUTE_DIRECTORY = 0x10
FILE_ATTRIBUTE_ARCHIVE = 0x20


def readme(version):
    text = README_SOURCE.read_text(encoding='utf-8').replace('@VERSION@', version)
    # Plain ASCII reads the same in every Windows code page.
    return text.replace('\r\n', '\n').replace('\n', '\r\n').encode('ascii')


def sums(stage):
    lines = [f'{hashlib.sha256((stage / name).read_bytes()).hexdigest()}  {name}\n' for name in SUMMED]
    return ''.join(lines).encode('ascii')


def entry(name, directory=False):
    info = zipfile.ZipInfo(name, ENTRY_TIME)
    info.create_system = MADE_ON_DOS
    info.external_attr = FILE_ATTRIBUTE_DIRECTORY if directory else FILE_ATTRIBUTE_ARCHIVE
    if not directory:
        info.compress_type = zipfile.ZIP_DEFLATED
    return info


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    stage, version, out = Path(argv[0]), argv[1], Path(argv[2])
    (stage / 'README.txt').write_bytes(readme(version))
    (stage / 'SHA256SUMS').write_bytes(sums(stage))
    folder = stage.name
    with zipfile.ZipFile(out, 'w') as package:
        package.writestr(entry(folder + '/', directory=True), b'')
        for name in ENTRIES:
            package.writestr(entry(f'{folder}/{name}'), (stage / name).read_bytes(), compresslevel=9)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
