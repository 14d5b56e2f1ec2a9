#!/usr/bin/env bash
# Builds the 32-bit release from this checkout and packs it for download as
# dist/tallisk-<version>.zip: one folder tallisk-<version>/ holding
# Tallisk.exe, tallisk-check.exe, README.txt and SHA256SUMS.
#   release.sh          unsigned; the same commit gives the same bytes
#   release.sh --sign   Authenticode-signs both exes (SHA-256) first, with the
#                       PKCS#12 file named by TALLISK_SIGN_PFX and its password
#                       in TALLISK_SIGN_PASSWORD, time-stamped (RFC 3161) by
#                       TALLISK_TIMESTAMP_URL when that is set
# The version is the product version in res/product_version.h. A failure
# ends with one line on stderr and leaves no package in dist/.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "release: $*" >&2; exit 1; }

sign=no
case "${1:-}" in
    '') ;;
    --sign) sign=yes ;;
    *) echo "usage: scripts/release.sh [--sign]" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "usage: scripts/release.sh [--sign]" >&2; exit 2; }

version=$(sed -n 's/^#define TALLISK_VERSION_TEXT "\([0-9.]*\)"$/\1/p' res/product_version.h)
[ -n "$version" ] || fail "no TALLISK_VERSION_TEXT in res/product_version.h"
name=tallisk-$version
zip=dist/$name.zip

# Whatever happens next, no package of this version from an earlier run
# may pass for this one's.
mkdir -p dist
rm -f "$zip" "$zip.partial"
trap 'rm -f "$zip.partial"' EXIT

if [ $sign = yes ]; then
    [ -n "${TALLISK_SIGN_PFX:-}" ] || fail "--sign needs TALLISK_SIGN_PFX, the PKCS#12 file to sign with"
    [ -f "$TALLISK_SIGN_PFX" ] && [ -r "$TALLISK_SIGN_PFX" ] ||
        fail "the PKCS#12 file TALLISK_SIGN_PFX names does not exist or cannot be read: $TALLISK_SIGN_PFX"
    [ -n "${TALLISK_SIGN_PASSWORD+set}" ] || fail "--sign needs TALLISK_SIGN_PASSWORD, the PKCS#12 file's password"
fi

scripts/install-deps.sh build >/dev/null
scripts/build.sh release

stage=build/release/$name
rm -rf build/release
mkdir -p "$stage"
cp build/win-i686/bin/Tallisk.exe build/win-i686/bin/tallisk-check.exe "$stage/"

sign_exe() {  # file name in the stage
    local log=build/release/sign.log
    local args=(sign -pkcs12 "$TALLISK_SIGN_PFX" -readpass /dev/stdin -h sha256 -n Tallisk)
    [ -z "${TALLISK_TIMESTAMP_URL:-}" ] || args+=(-ts "$TALLISK_TIMESTAMP_URL")
    # The password goes through a pipe from the shell's own printf: it is on
    # no command line and in no file.
    if ! printf '%s' "$TALLISK_SIGN_PASSWORD" |
            osslsigncode "${args[@]}" -in "$stage/$1" -out "$stage/$1.signed" >"$log" 2>&1; then
        if grep -qi 'mac verify failure' "$log"; then
            fail "signing $1 failed: wrong TALLISK_SIGN_PASSWORD for $TALLISK_SIGN_PFX"
        elif grep -qi 'PKCS#12' "$log"; then
            fail "signing $1 failed: $TALLISK_SIGN_PFX is not a PKCS#12 file with a key and certificate"
        elif [ -n "${TALLISK_TIMESTAMP_URL:-}" ] && grep -qi 'timestamp' "$log"; then
            fail "signing $1 failed: no time stamp from TALLISK_TIMESTAMP_URL $TALLISK_TIMESTAMP_URL"
        fi
        fail "signing $1 failed: $(grep -v '^\s*$' "$log" | head -n 1)"
    fi
    mv "$stage/$1.signed" "$stage/$1"
}
if [ $sign = yes ]; then
    sign_exe Tallisk.exe
    sign_exe tallisk-check.exe
fi

python3 scripts/pack_release.py "$stage" "$version" "$zip.partial"
mv "$zip.partial" "$zip"
echo "$zip ($( [ $sign = yes ] && echo signed || echo unsigned ))"
sha256sum "$zip"
