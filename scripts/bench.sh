#!/usr/bin/env bash
# Builds what the benchmarks need and prints their figures under Wine:
# check_all_ratio=, startup_ratio=, exe_kib= and the leak figures, each on a
# line of its own after the detail of every part.
#   bench.sh             the full run (about a minute and a half)
#   bench.sh --quick     fewer repetitions: a smoke run with noisier figures
#   bench.sh --size-map  also link the 32-bit Tallisk.exe with a linker map in
#                        build/size-probe/map and rank what fills it
# Timings are wall-clock medians: say how loaded the machine was (the run
# prints its load average) when quoting them.
set -euo pipefail
cd "$(dirname "$0")/.."

size_map=no
args=()
for arg in "$@"; do
    case $arg in
        --size-map) size_map=yes ;;
        *) args+=("$arg") ;;
    esac
done

scripts/install-deps.sh test
# A tree configured before the benchmark folder existed does not know its
# targets yet.
if [ -f build/win-x86_64/build.ninja ] && ! grep -q 'tallisk-bench' build/win-x86_64/build.ninja; then
    ninja --quiet -C build/win-x86_64 rebuild_cache >/dev/null
fi
scripts/build.sh

if [ $size_map = yes ]; then
    probe=build/size-probe/map
    [ -f $probe/build.ninja ] || cmake -S . -B $probe -G Ninja -DTALLISK_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-Map=Tallisk.map" >/dev/null
    ninja --quiet -C $probe Tallisk
    python3 tests/wine/bench/rank_map.py $probe/Tallisk.map
fi

python3 tests/wine/bench/run_bench.py ${args[@]+"${args[@]}"}
