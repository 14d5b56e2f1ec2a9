"""The notices check itself: it must refuse a release exe that links
something the third-party notices do not cover.

Run with `python3 -m unittest discover -s tests/release -p 'test_check_*.py'`.
The maps below are cut down from real GNU ld maps of the release build, in
both of the layouts ld writes a member line in; the real notices and the
maps of the current build are checked by the release test.
"""
import contextlib
import io
import unittest

from check_notices import check, linked_from_outside
from check_report import Report

GCC = '/usr/lib/gcc/i686-w64-mingw32/12-win32'
MINGW = '/usr/lib/gcc/i686-w64-mingw32/12-win32/../../../../i686-w64-mingw32/lib/../lib'

MAP = f'''Archive member included to satisfy reference by file (symbol)

ui/libtallisk_framework.a(app.cpp.obj)
                              ui/CMakeFiles/Tallisk.dir/tallisk_app.cpp.obj (fw::App::App())
c/libx.a(y.obj)               ui/CMakeFiles/Tallisk.dir/tallisk_app.cpp.obj (y())
{GCC}/libstdc++.a(eh_throw.o)
                              runtime/CMakeFiles/tallisk_runtime.dir/library_errors.cpp.obj (__cxa_throw)
{MINGW}/libkernel32.a(libkernel32s00135.o)
                              ui/libtallisk_framework.a(app.cpp.obj) (_imp__GetModuleFileNameW@12)
/l/libq.a(q.o)                ui/CMakeFiles/Tallisk.dir/tallisk_app.cpp.obj (q())

Discarded input sections

 .text          0x00000000        0x0 {GCC}/libstdc++.a(eh_throw.o)

Memory Configuration

Linker script and memory map

LOAD {MINGW}/crt2u.o
LOAD {GCC}/crtbegin.o
LOAD ui/CMakeFiles/Tallisk.dir/tallisk_app.cpp.obj
LOAD ui/libtallisk_framework.a
LOAD /tmp/ccX1y2Z3.ltrans0.ltrans.o
LOAD {GCC}/libstdc++.a
LOAD {MINGW}/libole32.a
'''

NOTICES = '''Notices

    libstdc++.a      C++ support
    libkernel32.a    calls into kernel32.dll
    libq.a           q
    crt2u.o          start-up
    crtbegin.o       frame tables

[Quoted from Debian 12's /doc/copyright]
Some   licence
text.
[End of quotation]
'''

DEBIAN = {'/doc/copyright': 'Header\n\nSome licence text.\nMore.\n'}


def failures(notices, maps, sources=DEBIAN):
    """The FAIL lines of the check over these notices and {exe: map text}."""
    r, out = Report(), io.StringIO()
    with contextlib.redirect_stdout(out):
        check(r, notices, maps, read_source=lambda path: sources[path])
    return [line for line in out.getvalue().splitlines() if line.startswith('FAIL')]


class NoticesCheck(unittest.TestCase):

    def test_what_comes_from_outside_our_tree_is_read_from_both_member_layouts_and_the_loads(self):
        # The link-time compiled partition is our own code, though loaded from a temporary folder.
        self.assertEqual(linked_from_outside(MAP), {
            'libstdc++.a': ['eh_throw.o'], 'libkernel32.a': ['libkernel32s00135.o'], 'libq.a': ['q.o'],
            'crt2u.o': [], 'crtbegin.o': []})

    def test_notices_covering_every_piece_pass(self):
        self.assertEqual(failures(NOTICES, {'Tallisk.exe.map': MAP}), [])

    def test_each_fault_is_refused_with_what_is_wrong(self):
        uncovered_member = MAP.replace('/l/libq.a(q.o)', f'{MINGW}/libwinpthread.a(thread.o)')
        cases = [
            ('a library the notices do not name', NOTICES, uncovered_member,
             'Tallisk.exe.map: the notices cover every file linked from outside our tree: '
             'libwinpthread.a (thread.o)'),
            ('a start-up object the notices do not name', NOTICES.replace('    crt2u.o', '    crt2.o'), MAP,
             'the notices cover every file linked from outside our tree: crt2u.o (whole)'),
            ('a notice for something no longer linked', NOTICES + '    libgcc_eh.a   unwinder\n', MAP,
             'every file the notices name is linked into a release exe: libgcc_eh.a'),
            ('a quotation that is not Debian\'s text', NOTICES.replace('Some   licence', 'Some other licence'), MAP,
             "quotation 1 from /doc/copyright is Debian's text"),
            ('a map that names nothing from outside', NOTICES, MAP.split('Archive member')[0] + 'Archive member '
             'included to satisfy reference by file (symbol)\n\nMemory Configuration\n',
             'Tallisk.exe.map: the map shows what was linked from outside our tree'),
        ]
        for label, notices, map_text, expected in cases:
            with self.subTest(case=label):
                found = failures(notices, {'Tallisk.exe.map': map_text})
                self.assertTrue(any(expected in line for line in found), found)

    def test_a_file_that_is_not_a_link_map_is_refused(self):
        with self.assertRaises(ValueError):
            linked_from_outside('MZ\x90\x00 not a map')


if __name__ == '__main__':
    unittest.main()
