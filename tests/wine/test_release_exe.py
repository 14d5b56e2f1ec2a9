"""The release artifact, the 32-bit Tallisk.exe, under Wine's WoW64 route.

Slow to start, so this stays focused: its version block, one run of the
dialog on the sample machine (list, Check All, Escape), driven by the
64-bit dialog_driver.exe across the process boundary, and one monitoring
run of the 32-bit tallisk-check.exe over the records it finds installed.
"""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / 'driver'))
from dialog_case import CHECK_ALL_INDEX, SampleMachineCase, require_built  # noqa: E402
from catalogue import CODES, LABELS  # noqa: E402
from driver_client import CHECK, COPY, RESULTS, keys  # noqa: E402
from wine_session import bin32, wow64_problem  # noqa: E402

RELEASE_EXE = bin32('Tallisk.exe')
RELEASE_CHECK = bin32('tallisk-check.exe')
VFT_APP = 1
VS_FFI_SIGNATURE = 0xFEEF04BD

VERSION_STRINGS = {
    'CompanyName': 'Verrin Systems, Inc.',
    'FileDescription': 'Install requirements checker for Aspen Plus',
    'FileVersion': '1.0.3.0',
    'InternalName': 'Tallisk.exe',
    'OriginalFilename': 'Tallisk.exe',
    'ProductName': 'Tallisk',
    'ProductVersion': '1.0.3.0',
}


class ReleaseExe(SampleMachineCase):

    @classmethod
    def setUpClass(cls):
        require_built(RELEASE_EXE, RELEASE_CHECK)
        problem = wow64_problem()
        if problem:
            raise AssertionError(problem)
        super().setUpClass()

    def test_version_block(self):
        version = self.driver('version', self.session.winpath(RELEASE_EXE))
        fixed = version['fixed']
        self.assertEqual(fixed['signature'], VS_FFI_SIGNATURE)
        # The fixed versions and the version strings differ on purpose.
        self.assertEqual((fixed['fileVersion'], fixed['productVersion']), ('1.0.2.0', '1.0.2.0'))
        self.assertEqual(fixed['fileType'], VFT_APP)
        # English (United States), code page 1252.
        self.assertEqual(version['translations'], ['040904e4'])
        strings = version['strings']['040904e4']
        self.assertEqual({name: strings.get(name) for name in VERSION_STRINGS}, VERSION_STRINGS)

    def test_one_run_lists_checks_all_and_closes_on_escape(self):
        program = self.start(RELEASE_EXE)
        state = self.driver.state()
        self.assertEqual(state['list']['entries'],
                         [{'text': label, 'data': code} for label, code in zip(LABELS, CODES)]
                         + [{'text': 'Check All', 'data': -1}])
        self.assertEqual(state['list']['selection'], CHECK_ALL_INDEX)
        self.assertEqual(state['results'], '')
        self.assertFalse(self.enabled(state, COPY))

        # The same records and the same text as the 64-bit build.
        self.driver('click', CHECK)
        self.assertEqual(self.driver.results(), self.expected_all)

        self.driver('focus', RESULTS)
        keys(self.session, state, 'Escape')
        self.assert_closes_by_itself(program)

    def test_installed_releases_as_a_monitoring_line(self):
        # Without a view flag the PE32 build reads Wow6432Node, where six
        # sample releases are; 8.2's record is in the 64-bit view alone,
        # which it lists too, and 2006.5 has none.
        result = self.session.run(RELEASE_CHECK, '--installed', '--format', 'nagios', timeout=180)
        self.assertEqual(result.stdout, b'TALLISK CRITICAL - 7.3: 1 problem, 7.3.2: 1 problem, 8.0: 2 problems, '
                                        b'8.2: 5 problems, 8.4: 1 problem | problems=5;;0;0 checked=7;;;0 '
                                        b'unchecked=0;0;;0\n')
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stderr, b'tallisk-check: problems found in 5 of 7 releases checked: '
                                        b'7.3, 7.3.2, 8.0, 8.2, 8.4\r\n')


if __name__ == '__main__':
    unittest.main()
