#!/usr/bin/env bash
# Configures (once) and builds the Windows trees, and with "native" also the
# Linux tree of unit tests and fuzzers.
#   build.sh            build/win-i686 (32-bit: the release exes and the
#                       programs the tests run as 32-bit builds) and
#                       build/win-x86_64 (tests)
#   build.sh native     the same plus build/native
#   build.sh release SOURCE TREE
#                       only the two release exes of the sources in SOURCE,
#                       in TREE, a tree configured from scratch on every
#                       call, so that no setting or object of an earlier
#                       build can reach a release (release.sh runs the
#                       copy of this script in the commit's files it gives
#                       as SOURCE, and names build/release/win-i686 of the
#                       checkout as TREE)
set -euo pipefail

source=.
configure() {  # dir, extra cmake arguments...
    local dir=$1; shift
    [ -f "$dir/build.ninja" ] || cmake -S "$source" -B "$dir" -G Ninja -DTALLISK_WERROR=ON "$@" >/dev/null
}

# Both folders as the caller names them, before any change of directory:
# this script may be a copy inside SOURCE, away from the checkout.
if [ "${1:-}" = release ]; then
    [ $# = 3 ] && [ -f "$2/CMakeLists.txt" ] || { echo "usage: scripts/build.sh release SOURCE TREE" >&2; exit 2; }
    source=$(realpath "$2")
    tree=$(realpath -m "$3")
    rm -rf "$tree"
    configure "$tree" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DTALLISK_RELEASE_EXES_ONLY=ON
    ninja --quiet -C "$tree" Tallisk tallisk-check || { echo "build failed in $tree" >&2; exit 1; }
    exit 0
fi

cd "$(dirname "$0")/.."
configure build/win-i686 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
configure build/win-x86_64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
if [ "${1:-}" = native ]; then
    CXX=clang++ configure build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi

# Of the 32-bit tree only what runs there: the release exes, the check's and
# the runtime's test programs (run under 32-bit Wine) and the XP check's
# fixture. The other test programs run as 64-bit builds.
ninja --quiet -C build/win-i686 Tallisk tallisk-check check_wine_test runtime_test late_import_fixture ||
    { echo "build failed in build/win-i686" >&2; exit 1; }
for dir in build/win-x86_64 ${1:+build/native}; do
    ninja --quiet -C "$dir" || { echo "build failed in $dir" >&2; exit 1; }
done
