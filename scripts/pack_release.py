#!/usr/bin/env python3
"""Packs a staged release folder into its zip, the same bytes every time.

    pack_release.py STAGE VERSION ZIP

STAGE holds Tallisk.exe and tallisk-check.exe. The text files are written
beside them from their sources (README.txt from docs/release-readme.txt with
the version filled in, CHANGES.txt, LICENSE.txt, THIRD-PARTY-NOTICES.txt,
the JSON Schema of tallisk-check's --json document and the Prometheus alert
rules) as ASCII with CR LF line ends, and the two scheduled tasks'
definitions as UTF-16 with CR LF line ends; then SHA256SUMS over all ten, in
sha256sum's format. The zip holds the one folder named like STAGE with those
eleven files, in a fixed order, each stored as it is (not compressed, so
the bytes depend on no compressor), with the same time stamp and plain
attributes, so that it depends on the files' bytes alone: not on when,
where or by whom it was made.
"""

import hashlib
import sys
import zipfile
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent

PROGRAMS = ['Tallisk.exe', 'tallisk-check.exe']
# Each text file of the package and its source in the repository.
TEXTS = {
    'README.txt': REPO / 'docs' / 'release-readme.txt',
    'CHANGES.txt': REPO / 'docs' / 'changes.txt',
    'LICENSE.txt': REPO / 'LICENSE.txt',
    'THIRD-PARTY-NOTICES.txt': REPO / 'docs' / 'third-party-notices.txt',
    'tallisk-check.schema.json': REPO / 'docs' / 'tallisk-check.schema.json',
    'tallisk-alerts.yml': REPO / 'docs' / 'tallisk-alerts.yml',
}
# Task Scheduler definitions for schtasks /create /xml, the one exception to
# ASCII: written in the form Task Scheduler's own export writes, and so
# reads back on every version, UTF-16 little endian with a byte order mark.
# Their sources say UTF-8, so that they diff as text.
TASKS = {
    'tallisk-check-task.xml': REPO / 'docs' / 'tallisk-check-task.xml',
    'tallisk-metrics-task.xml': REPO / 'docs' / 'tallisk-metrics-task.xml',
}
SOURCE_DECLARATION = '<?xml version="1.0" encoding="UTF-8"?>'
SHIPPED_DECLARATION = '<?xml version="1.0" encoding="UTF-16"?>'
SUMMED = sorted(PROGRAMS + list(TEXTS) + list(TASKS))
ENTRIES = PROGRAMS + list(TEXTS) + list(TASKS) + ['SHA256SUMS']

# The earliest time a zip entry can carry; an entry's time must not be the
# time it was packed.
ENTRY_TIME = (1980, 1, 1, 0, 0, 0)
# Made on MS-DOS/Windows (0), so extractors apply no Unix owner or mode bits.
MADE_ON_DOS = 0
FILE_ATTRIBUTE_DIRECTORY = 0x10
FILE_ATTRIBUTE_ARCHIVE = 0x20


def crlf(text):
    return text.replace('\r\n', '\n').replace('\n', '\r\n')


def windows_text(source, version):
    text = source.read_text(encoding='utf-8').replace('@VERSION@', version)
    # Plain ASCII reads the same in every Windows code page.
    return crlf(text).encode('ascii')


def task_definition(source):
    text = source.read_text(encoding='ascii')
    if not text.startswith(SOURCE_DECLARATION):
        raise ValueError(f'{source} does not open with {SOURCE_DECLARATION}')
    return b'\xff\xfe' + crlf(SHIPPED_DECLARATION + text[len(SOURCE_DECLARATION):]).encode('utf-16-le')


def sums(stage):
    lines = [f'{hashlib.sha256((stage / name).read_bytes()).hexdigest()}  {name}\n' for name in SUMMED]
    return ''.join(lines).encode('ascii')


def entry(name, directory=False):
    info = zipfile.ZipInfo(name, ENTRY_TIME)
    info.create_system = MADE_ON_DOS
    info.external_attr = FILE_ATTRIBUTE_DIRECTORY if directory else FILE_ATTRIBUTE_ARCHIVE
    info.compress_type = zipfile.ZIP_STORED
    return info


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    stage, version, out = Path(argv[0]), argv[1], Path(argv[2])
    for name, source in TEXTS.items():
        (stage / name).write_bytes(windows_text(source, version))
    for name, source in TASKS.items():
        (stage / name).write_bytes(task_definition(source))
    (stage / 'SHA256SUMS').write_bytes(sums(stage))
    folder = stage.name
    with zipfile.ZipFile(out, 'w') as package:
        package.writestr(entry(folder + '/', directory=True), b'')
        for name in ENTRIES:
            package.writestr(entry(f'{folder}/{name}'), (stage / name).read_bytes())
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
