"""Reading what tallisk-bench prints, and judging its leak figures.

Shared by scripts/bench.sh (through run_bench.py) and tests/wine/test_leaks.py.
"""

from typing import Callable, NamedTuple

DONE = 'tallisk-bench: done'

# After the first run, at most this much more may be held at the end.
HEAP_GROWTH_LIMIT_BYTES = 4096
PRIVATE_GROWTH_LIMIT_KIB = 64


class Limit(NamedTuple):
    """What one leak figure (growth from the first run to the last) may be."""
    suffix: str          # the figure's name after its run's prefix
    goal: str            # as printed beside the figure
    holds: Callable[[float], bool]
    excess: str          # what a figure beyond the goal means


LEAK_LIMITS = (
    Limit('handle_growth', '= 0', lambda n: n == 0, 'more handles after the last run than after the first'),
    Limit('heap_busy_growth_bytes', f'<= {HEAP_GROWTH_LIMIT_BYTES}', lambda n: n <= HEAP_GROWTH_LIMIT_BYTES,
          'more bytes in live heap blocks'),
    Limit('private_growth_kib', f'< {PRIVATE_GROWTH_LIMIT_KIB}', lambda n: n < PRIVATE_GROWTH_LIMIT_KIB,
          'KiB more private memory'),
    Limit('committed_private_growth_kib', f'< {PRIVATE_GROWTH_LIMIT_KIB}', lambda n: n < PRIVATE_GROWTH_LIMIT_KIB,
          'KiB more committed private memory'),
)


class BenchError(RuntimeError):
    pass


def parse(result):
    """{name: text} from a finished tallisk-bench run (a WineRun).

    A run counts as finished only with its closing line: under Wine a crashed
    program may still end with status 0.
    """
    out = result.stdout.decode('utf-8', errors='replace')
    lines = [line.rstrip('\r') for line in out.split('\n')]
    if result.returncode != 0 or DONE not in lines:
        raise BenchError(f'tallisk-bench {" ".join(map(str, result.args[2:]))} failed:\n'
                         + result.transcript())
    figures = {}
    for line in lines:
        name, equals, value = line.partition('=')
        if equals and name and ' ' not in name:
            figures[name] = value
    return figures


def number(figures, name):
    if name not in figures:
        raise BenchError(f'tallisk-bench printed no {name}')
    return float(figures[name])


def leak_problems(figures, prefix):
    """What the figures of one leak run show held beyond the first run;
    empty when nothing is."""
    problems = []
    for limit in LEAK_LIMITS:
        value = number(figures, prefix + limit.suffix)
        if not limit.holds(value):
            problems.append(f'{value:g} {limit.excess} (goal {prefix}{limit.suffix} {limit.goal})')
    return problems
