#!/usr/bin/env bash
# Builds the 32-bit release from this checkout's commit and packs it for
# download as dist/tallisk-<version>.zip, with its checksum beside it in
# dist/tallisk-<version>.zip.sha256 (sha256sum's format). The zip holds one
# folder tallisk-<version>/ with Tallisk.exe, tallisk-check.exe, README.txt,
# CHANGES.txt, LICENSE.txt, THIRD-PARTY-NOTICES.txt and SHA256SUMS.
#   release.sh          unsigned; the same commit gives the same bytes
#   release.sh --sign   Authenticode-signs both exes (SHA-256) first, with the
#                       PKCS#12 file named by TALLISK_SIGN_PFX and its password
#                       in TALLISK_SIGN_PASSWORD, time-stamped (RFC 3161) by
#                       TALLISK_TIMESTAMP_URL when that is set
# Everything packed comes from the commit itself (git archive HEAD, extracted
# into a temporary folder): the version console/identity/version.h writes there, the
# text files, and the exes, built from those sources in a tree configured
# from scratch; so do the scripts it runs (install-deps.sh, build.sh, the
# time-stamp probe and the packer): only this script is the work tree's.
# docs/changes.txt must open with the version, and the checkout must have no
# uncommitted changes. With --sign, the password is proven to open the
# PKCS#12 file, and the time-stamp authority to answer, before anything is
# built. A failure ends with one line on stderr and leaves no package in
# dist/.
set -euo pipefail

# The password leaves the environment before anything else starts, so that
# no program this script runs (git, apt, the compilers, python) inherits it.
# It stays in one shell variable, never exported, until openssl and
# osslsigncode read it from a pipe; while it is held no process of this run
# dumps core.
sign_password=
have_password=no
if [ -n "${TALLISK_SIGN_PASSWORD+set}" ]; then
    ulimit -c 0
    sign_password=$TALLISK_SIGN_PASSWORD
    have_password=yes
fi
unset TALLISK_SIGN_PASSWORD

cd "$(dirname "$0")/.."

fail() { echo "release: $*" >&2; exit 1; }

sign=no
case "${1:-}" in
    '') ;;
    --sign) sign=yes ;;
    *) echo "usage: scripts/release.sh [--sign]" >&2; exit 2 ;;
esac
[ $# -le 1 ] || { echo "usage: scripts/release.sh [--sign]" >&2; exit 2; }

# A release is a commit: what is not committed could not be built again.
# The commit's own files are what gets built and packed, so that an edit git
# status does not show (skip-worktree, assume-unchanged, an ignored file)
# cannot reach the package.
command -v git >/dev/null || fail "git is needed to build the release from the checkout's commit"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tallisk-release.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
source=$scratch/source probe=$scratch/probe
mkdir "$source" "$probe"
commit=$(git rev-parse --verify -q HEAD 2>&1) || fail "the checkout has no commit to build a release from"
git archive --format=tar "$commit" | tar -x -C "$source" ||
    fail "could not extract commit $commit into $source"

version_part() {  # MAJOR, MINOR, PATCH or BUILD
    sed -n "s/^#define TALLISK_CHECK_VERSION_$1 \([0-9]\{1,5\}\)\$/\1/p" "$source/console/identity/version.h"
}
version=$(version_part MAJOR).$(version_part MINOR).$(version_part PATCH).$(version_part BUILD)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    fail "console/identity/version.h does not define TALLISK_CHECK_VERSION_MAJOR, _MINOR, _PATCH and _BUILD as numbers"
name=tallisk-$version
zip=dist/$name.zip

# Whatever happens next, no package of this version from an earlier run
# may pass for this one's.
mkdir -p dist
rm -f "$zip" "$zip.sha256" "$zip.partial" "$zip.sha256.partial"
trap 'rm -rf "$scratch"; rm -f "$zip.partial" "$zip.sha256.partial"' EXIT

changes=$(git status --porcelain --untracked-files=normal 2>&1) ||
    fail "git status failed, and a release is built only from a commit: $(head -n 1 <<<"$changes")"
[ -z "$changes" ] ||
    fail "the checkout has uncommitted changes (see git status): commit them first"

newest=$(sed -n 's/^Version \([0-9.]*\)$/\1/p' "$source/docs/changes.txt" | head -n 1)
[ "$newest" = "$version" ] ||
    fail "docs/changes.txt opens with version ${newest:-(none)}, not $version: add this release to it"

if [ $sign = yes ]; then
    # Said when the authority gives no time stamp, before the build or after.
    no_stamp="no time stamp from TALLISK_TIMESTAMP_URL ${TALLISK_TIMESTAMP_URL:-}"
    [ -n "${TALLISK_SIGN_PFX:-}" ] || fail "--sign needs TALLISK_SIGN_PFX, the PKCS#12 file to sign with"
    [ -f "$TALLISK_SIGN_PFX" ] && [ -r "$TALLISK_SIGN_PFX" ] ||
        fail "the PKCS#12 file TALLISK_SIGN_PFX names does not exist or cannot be read: $TALLISK_SIGN_PFX"
    [ $have_password = yes ] || fail "--sign needs TALLISK_SIGN_PASSWORD, the PKCS#12 file's password"
    # The password must open the file before minutes go into a build. It
    # reaches openssl through a pipe from the shell's own printf, as it does
    # osslsigncode later.
    command -v openssl >/dev/null || fail "--sign needs openssl to read the PKCS#12 file"
    if ! opened=$(printf '%s\n' "$sign_password" |
            openssl pkcs12 -in "$TALLISK_SIGN_PFX" -passin stdin -noout 2>&1); then
        if grep -qi 'mac verify' <<<"$opened"; then
            fail "wrong TALLISK_SIGN_PASSWORD for $TALLISK_SIGN_PFX"
        fi
        fail "$TALLISK_SIGN_PFX is not a PKCS#12 file with a key and certificate"
    fi
    # So must the time-stamp authority answer: one query for the digest of
    # nothing, sent as osslsigncode sends its own, must come back granted.
    if [ -n "${TALLISK_TIMESTAMP_URL:-}" ]; then
        query=$probe/query.tsq reply=$probe/reply.tsr
        openssl ts -query -data /dev/null -sha256 -cert -out "$query" 2>/dev/null ||
            fail "openssl could not make a time-stamp query"
        answered=$(/usr/bin/python3 -I "$source/scripts/time_stamp_probe.py" \
                "$TALLISK_TIMESTAMP_URL" "$query" "$reply" 2>&1) || fail "$no_stamp: $answered"
        status=$(openssl ts -reply -in "$reply" -text 2>/dev/null | sed -n 's/^Status: //p')
        [ "$status" = Granted. ] || fail "$no_stamp: the authority's answer is ${status:-not a time-stamp reply}"
    fi
fi

# The commit's own scripts, so that a script edited in the work tree and
# hidden from git status cannot reach the package either.
"$source/scripts/install-deps.sh" build >/dev/null
tree=build/release/win-i686
"$source/scripts/build.sh" release "$source" "$PWD/$tree"

stage=build/release/stage/$name
rm -rf build/release/stage
mkdir -p "$stage"
cp "$tree/bin/Tallisk.exe" "$tree/bin/tallisk-check.exe" "$stage/"

sign_exe() {  # file name in the stage
    local log=build/release/sign.log
    local args=(sign -pkcs12 "$TALLISK_SIGN_PFX" -readpass /dev/stdin -h sha256 -n Tallisk)
    [ -z "${TALLISK_TIMESTAMP_URL:-}" ] || args+=(-ts "$TALLISK_TIMESTAMP_URL")
    # The password goes through a pipe from the shell's own printf: it is on
    # no command line and in no file.
    if ! printf '%s' "$sign_password" |
            osslsigncode "${args[@]}" -in "$stage/$1" -out "$stage/$1.signed" >"$log" 2>&1; then
        if grep -qi 'mac verify failure' "$log"; then
            fail "signing $1 failed: wrong TALLISK_SIGN_PASSWORD for $TALLISK_SIGN_PFX"
        elif grep -qi 'PKCS#12' "$log"; then
            fail "signing $1 failed: $TALLISK_SIGN_PFX is not a PKCS#12 file with a key and certificate"
        elif [ -n "${TALLISK_TIMESTAMP_URL:-}" ] && grep -qi 'timestamp' "$log"; then
            fail "signing $1 failed: $no_stamp"
        fi
        fail "signing $1 failed: $(grep -v '^\s*$' "$log" | head -n 1)"
    fi
    mv "$stage/$1.signed" "$stage/$1"
}
if [ $sign = yes ]; then
    sign_exe Tallisk.exe
    sign_exe tallisk-check.exe
fi
sign_password=
unset sign_password

# Debian's own Python, isolated from the caller's settings, packs the zip.
/usr/bin/python3 -I "$source/scripts/pack_release.py" "$stage" "$version" "$zip.partial"
sum=$(sha256sum <"$zip.partial")
printf '%s  %s\n' "${sum%% *}" "$name.zip" >"$zip.sha256.partial"
mv "$zip.partial" "$zip"
mv "$zip.sha256.partial" "$zip.sha256"
echo "$zip ($( [ $sign = yes ] && echo signed || echo unsigned ))"
cat "$zip.sha256"
