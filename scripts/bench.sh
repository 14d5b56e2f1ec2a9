#!/usr/bin/env bash
# Builds what the benchmarks need and prints their figures under Wine: the
# detail of every part as it is measured, then a summary of one line per
# figure with its goal and whether it was met (check_all_ratio=,
# startup_ratio=, exe_kib= and console_kib= for the two 32-bit release exes,
# and the leak figures). A part that cannot be measured says why and the
# others still run. Fails when a figure could not be measured or a leak was
# seen; a timing or size that misses its goal is only printed as missed.
#   bench.sh             the full run (about two minutes)
#   bench.sh --quick     fewer repetitions: a smoke run with noisier figures,
#                        run by scripts/test.sh
#   bench.sh --size-map  also build both 32-bit release exes in
#                        build/size-probe/functions and rank what fills them
#                        from their link maps, our code by function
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
    # A tree of its own, where the code compiled at link time gets a section
    # per function and datum, so that its map (written beside each exe, as in
    # every tree) ranks our code by function; the padding between them makes
    # this .text a few hundred bytes larger than the release's.
    probe=build/size-probe/functions
    [ -f $probe/build.ninja ] || cmake -S . -B $probe -G Ninja -DTALLISK_WERROR=ON \
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_EXE_LINKER_FLAGS=-ffunction-sections -fdata-sections" >/dev/null
    ninja --quiet -C $probe Tallisk tallisk-check
    for target in Tallisk tallisk-check; do
        echo "# $target.exe"
        python3 tests/wine/bench/rank_map.py $probe/bin/$target.exe.map --functions 30
    done
fi

python3 tests/wine/bench/run_bench.py ${args[@]+"${args[@]}"}
