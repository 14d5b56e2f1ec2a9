"""check_shared.py finds a check/ source that a program's link map lacks."""
import unittest

from check_shared import check_sources, missing

MAP_LINE = '.text  0x00401000  0x10 /b/check/libtallisk_check.a({}.obj)\n'


def link_map(*sources):
    return ''.join(MAP_LINE.format(source) for source in sources)


class Missing(unittest.TestCase):
    def test_a_source_one_program_lacks_is_named_with_that_program(self):
        cases = [
            ('both link both', {'A.exe': link_map('a.cpp', 'b.cpp'), 'B.exe': link_map('b.cpp', 'a.cpp')}, []),
            ('one lacks one', {'A.exe': link_map('a.cpp'), 'B.exe': link_map('a.cpp', 'b.cpp')},
             ['b.cpp: not linked into A.exe']),
            ('the copy built without exceptions counts',
             {'A.exe': link_map('a.cpp', 'b.cpp'),
              'B.exe': ''.join(f'/b/check/libtallisk_check_noexcept.a({s}.obj)\n' for s in ('a.cpp', 'b.cpp'))}, []),
            ('another library does not count', {'A.exe': link_map('a.cpp') + 'libother.a(b.cpp.obj)\n',
                                                'B.exe': link_map('a.cpp', 'b.cpp')},
             ['b.cpp: not linked into A.exe']),
        ]
        for what, maps, expected in cases:
            with self.subTest(what):
                self.assertEqual(missing(['a.cpp', 'b.cpp'], maps), expected)

    def test_the_sources_are_read_from_the_library_definition(self):
        sources = check_sources()
        self.assertIn('release_check.cpp', sources)
        self.assertIn('win32_system_access.cpp', sources)


if __name__ == '__main__':
    unittest.main()
