"""The scheduled tasks' definitions as the package ships them (UTF-16 Task
Scheduler XML, written by scripts/pack_release.py), read with ElementTree:
Wine's schtasks only pretends, so what a task does is proven by reading it."""

import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / 'scripts'))
from pack_release import TASKS, task_definition  # noqa: E402

NS = {'t': 'http://schemas.microsoft.com/windows/2004/02/mit/task'}


def shipped(name):
    """The definition's bytes as the zip holds them."""
    return task_definition(TASKS[name])


def parse(data):
    return ET.fromstring(data)


def command(task):
    """The command line the task starts: its program, then its arguments."""
    (exec_,) = task.findall('t:Actions/t:Exec', NS)
    return f"{exec_.findtext('t:Command', namespaces=NS)} {exec_.findtext('t:Arguments', namespaces=NS)}"


def minutes(duration):
    """An xs:duration of days, hours and minutes (P1D, PT1H30M), in minutes."""
    match = re.fullmatch(r'P(?:(\d+)D)?(?:T(?:(\d+)H)?(?:(\d+)M)?)?', duration or '')
    if not match or not any(match.groups()):
        raise ValueError(f'not a duration in days, hours and minutes: {duration!r}')
    days, hours, mins = (int(part or 0) for part in match.groups())
    return (days * 24 + hours) * 60 + mins
