"""Repetition leaves nothing behind: 2,000 Check All runs through CheckRelease
in one process, and the Copy command's clipboard hand-over repeated, end with
the process holding what it held after the first run.

tallisk-bench.exe does the runs and prints the figures (its handle-table
entries, the live bytes in its heaps, its committed private memory, and
PrivateUsage, which Wine leaves at 0). Each kind of leak is also put in on
purpose, to show that these figures catch it.
"""

import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / 'scripts'))
sys.path.insert(0, str(HERE / 'bench'))
from wine_session import bin64, shared_session  # noqa: E402
from sample_fixture import PlacedSample, require_built  # noqa: E402
import bench_figures  # noqa: E402

BENCH = bin64('tallisk-bench.exe')

CHECK_ALL_RUNS = 2000
COPIES = 500
# Enough for an injected fault to pile up well past the limits.
FAULT_RUNS = 300


def bench(session, *args):
    return bench_figures.parse(session.run(BENCH, *map(str, args), timeout=600))


class RepeatedCheckAll(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        require_built(BENCH)
        cls.session = shared_session()
        cls.sample = PlacedSample(cls.session, 'leaks')
        cls.root = cls.sample.root

    @classmethod
    def tearDownClass(cls):
        cls.sample.remove()

    def test_two_thousand_runs_hold_nothing_more_than_the_first(self):
        figures = bench(self.session, 'leaks', self.root, CHECK_ALL_RUNS)
        self.assertEqual(figures['leak_check_all_runs'], str(CHECK_ALL_RUNS))
        # The sample machine opens six keys per run: a handle table that
        # shows none of them would prove nothing.
        self.assertGreater(bench_figures.number(figures, 'leak_check_all_handles_after_first'), 0)
        self.assertEqual(bench_figures.leak_problems(figures, 'leak_check_all_'), [])
        self.assertEqual(figures['leak_check_all_handle_growth'], '0')
        # Every run gave the sample machine's text, the first and the last.
        self.assertEqual(figures['leak_check_all_text_mismatches'], '0')

    def test_a_key_left_open_is_caught(self):
        figures = bench(self.session, 'leaks', self.root, FAULT_RUNS, '--inject=key')
        # Six opened keys per run, after the first run.
        self.assertEqual(figures['leak_check_all_handle_growth'], str(6 * (FAULT_RUNS - 1)))
        self.assertTrue(bench_figures.leak_problems(figures, 'leak_check_all_'))

    def test_a_memory_block_never_freed_is_caught(self):
        figures = bench(self.session, 'leaks', self.root, FAULT_RUNS, '--inject=block')
        self.assertGreaterEqual(bench_figures.number(figures, 'leak_check_all_heap_busy_block_growth'),
                                6 * (FAULT_RUNS - 1))
        problems = bench_figures.leak_problems(figures, 'leak_check_all_')
        self.assertTrue(any('heap' in problem for problem in problems), problems)


class RepeatedCopy(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        if not BENCH.is_file():
            raise AssertionError(f'{BENCH} is not built')
        cls.session = shared_session()

    def test_handing_blocks_to_the_clipboard_holds_nothing_more(self):
        figures = bench(self.session, 'clipboard-leaks', COPIES)
        self.assertEqual(figures['leak_clipboard_open_failures'], '0')
        # The last copy is what the clipboard holds.
        self.assertEqual(figures['leak_clipboard_text_intact'], '1')
        self.assertEqual(bench_figures.leak_problems(figures, 'leak_clipboard_'), [])

    def test_a_block_never_handed_over_is_caught(self):
        figures = bench(self.session, 'clipboard-leaks', FAULT_RUNS, '--inject=block')
        problems = bench_figures.leak_problems(figures, 'leak_clipboard_')
        self.assertTrue(any('heap' in problem for problem in problems), problems)


if __name__ == '__main__':
    unittest.main()
