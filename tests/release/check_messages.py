#!/usr/bin/env python3
"""The Event Log message table of a built tallisk-check.exe, read without
running it.

    python3 tests/release/check_messages.py <path to tallisk-check.exe>

Event Viewer and the collectors find an event's text by its ID in the
message table of the file registered as the source's EventMessageFile: so
the exe must hold one table, English (United States), with exactly one
message for each event ID 4000 to 4004, each the text console/
event_messages.mc gives it, with both insertion strings. Each check prints
one line, the last line is "N passed, N failed", and the exit status is 1
when any check failed.
"""
import struct
import sys
from pathlib import Path

from check_report import Report
from pe_image import RT_MESSAGETABLE, PeError, decode_message_table, load, resources

MESSAGES = Path(__file__).resolve().parents[2] / 'console' / 'event_messages.mc'
EVENT_IDS = range(4000, 4005)
LANG_EN_US = 0x0409


def source_messages():
    """{message ID: text} as event_messages.mc writes them: each message's
    lines from its Language line to the line holding only a period."""
    found, message_id, body = {}, None, None
    for line in MESSAGES.read_text(encoding='ascii').splitlines():
        if body is not None:
            if line == '.':
                found[message_id], body = '\r\n'.join(body), None
            else:
                body.append(line)
        elif line.startswith('MessageId='):
            message_id = int(line.split('=', 1)[1])
        elif line.startswith('Language='):
            body = []
    return found


def run(path):
    r = Report()
    try:
        tables = {key: data for key, data in resources(load(path)).items() if key[0] == RT_MESSAGETABLE}
    except PeError as e:
        r.check('readable PE file', False, str(e))
        return r
    if not r.check('one message table, English (United States)', list(tables) == [(RT_MESSAGETABLE, 1, LANG_EN_US)],
                   f'found {sorted(tables, key=str)}'):
        return r
    try:
        messages = decode_message_table(next(iter(tables.values())))
    except (PeError, struct.error, UnicodeDecodeError) as e:
        r.check('the message table decodes', False, str(e))
        return r
    ids = [message_id for message_id, _ in messages]
    r.check('one message per event ID 4000 to 4004, and no other', sorted(ids) == list(EVENT_IDS), f'IDs {ids}')
    expected = source_messages()
    r.check('event_messages.mc gives each event ID its text', sorted(expected) == list(EVENT_IDS),
            f'IDs {sorted(expected)}')
    for message_id, text in messages:
        r.check(f'message {message_id} is its text in event_messages.mc', text == expected.get(message_id),
                f'got {text!r}, want {expected.get(message_id)!r}')
        r.check(f'message {message_id} inserts the summary and the report', '%1' in text and '%2' in text, text)
    return r


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: check_messages.py <path to tallisk-check.exe>')
    r = run(sys.argv[1])
    print(f'{r.passed} passed, {r.failed} failed')
    return 1 if r.failed else 0


if __name__ == '__main__':
    sys.exit(main())
