"""The version of tallisk-check.exe and of the release package, read from
console/identity/version.h, where it is written once as four numbers."""

import re
from pathlib import Path

VERSION_HEADER = Path(__file__).resolve().parents[2] / 'console' / 'identity' / 'version.h'
PARTS = ['MAJOR', 'MINOR', 'PATCH', 'BUILD']


def release_numbers(header=VERSION_HEADER):
    """(major, minor, patch, build) as the header defines them."""
    text = Path(header).read_text()
    numbers = []
    for part in PARTS:
        found = re.findall(rf'^#define TALLISK_CHECK_VERSION_{part} (\d+)$', text, re.MULTILINE)
        if len(found) != 1:
            raise AssertionError(f'{header} does not define TALLISK_CHECK_VERSION_{part} once as a number')
        numbers.append(int(found[0]))
    return tuple(numbers)


def release_version(header=VERSION_HEADER):
    """The version text, "1.1.0.0"."""
    return '.'.join(map(str, release_numbers(header)))
