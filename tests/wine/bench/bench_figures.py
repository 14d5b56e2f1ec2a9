"""Reading what tallisk-bench prints, and judging its leak figures.

Shared by scripts/bench.sh (through run_bench.py) and tests/wine/test_leaks.py.
"""

DONE = 'tallisk-bench: done'

# After the first run, at most this much more may be held at the end.
HEAP_GROWTH_LIMIT_BYTES = 4096
PRIVATE_GROWTH_LIMIT_KIB = 64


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
    handles = number(figures, prefix + 'handle_growth')
    if handles != 0:
        problems.append(f'{handles:.0f} more handles after the last run than after the first')
    heap = number(figures, prefix + 'heap_busy_growth_bytes')
    if heap > HEAP_GROWTH_LIMIT_BYTES:
        problems.append(f'{heap:.0f} more bytes in live heap blocks (limit {HEAP_GROWTH_LIMIT_BYTES})')
    for name in ('private_growth_kib', 'committed_private_growth_kib'):
        kib = number(figures, prefix + name)
        if kib >= PRIVATE_GROWTH_LIMIT_KIB:
            problems.append(f'{name} {kib:.1f} KiB (limit {PRIVATE_GROWTH_LIMIT_KIB})')
    return problems
