#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each (default 300), one after another,
# outside the test run: each starts from its committed seed corpus
# (tests/fuzz/corpus/<target>) and its regression inputs
# (tests/fuzz/regressions/<target>), and keeps what it finds in
# build/native/tests/fuzz/corpus/<target>. A finding ends that target with
# the input saved as build/native/tests/fuzz/<target>-crash-... and the run's
# status 1 (the other targets still run); mend the code (or the oracle, if it
# was wrong) and keep the input in tests/fuzz/regressions/<target>.
#   fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
case $seconds in
    '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac

build=build/native
[ -f $build/build.ninja ] || CXX=clang++ cmake -S . -B $build -G Ninja -DTALLISK_WERROR=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=$(cd tests/fuzz && ls -- *_fuzz.cpp | sed 's/\.cpp$//')
# shellcheck disable=SC2086
ninja --quiet -C $build $targets || { echo "fuzz: build failed in $build" >&2; exit 1; }

status=0
for target in $targets; do
    found=$build/tests/fuzz/corpus/$target
    mkdir -p "$found"
    regressions=tests/fuzz/regressions/$target
    [ -d "$regressions" ] || regressions=
    echo "fuzz: $target for ${seconds}s"
    # -print_final_stats gives the executions; the last status line the coverage.
    if ! $build/tests/fuzz/$target -max_total_time="$seconds" -rss_limit_mb=1024 -print_final_stats=1 \
            -artifact_prefix=$build/tests/fuzz/$target- "$found" "tests/fuzz/corpus/$target" $regressions \
            2>"$build/tests/fuzz/$target.log"; then
        status=1
        echo "fuzz: $target found a fault; see $build/tests/fuzz/$target.log" >&2
    fi
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units|^stat::peak_rss' "$build/tests/fuzz/$target.log" || true
done
exit $status
