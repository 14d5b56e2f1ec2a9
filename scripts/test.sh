#!/usr/bin/env bash
# Builds everything and runs every test: native unit tests and bounded
# fuzzing under ctest, the release package (two builds from scratch compared
# byte for byte, and signing), the Windows-side suites under Wine, and last a
# quick benchmark run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
scripts/build.sh native

status=0
# Names a Python test script uses but never defines fail only when that line
# runs; catch them before anything runs.
pyflakes3 scripts tests res || status=1
ctest --test-dir build/native --output-on-failure || status=1
python3 tests/release/check_pe.py build/win-i686/bin/Tallisk.exe --arch i386 || status=1
python3 tests/release/check_pe.py build/win-x86_64/bin/Tallisk.exe --arch amd64 || status=1
# Windows XP SP3 can load both release executables; the check's own tests,
# and those of the third-party notices check (the release test runs it).
python3 tests/release/check_xp.py build/win-i686/bin/Tallisk.exe build/win-i686/bin/tallisk-check.exe || status=1
python3 -m unittest discover -s tests/release -p 'test_check_*.py' || status=1
python3 tests/release/test_release.py || status=1
python3 tests/wine/run_tests.py || status=1
# The benchmark, so that it cannot stop working unnoticed: a figure it cannot
# measure, or a leak, fails the run; a timing or size that misses its goal is
# only printed as missed.
python3 -m unittest discover -s tests/wine/bench -p 'test_*.py' || status=1
scripts/bench.sh --quick || status=1
exit $status
