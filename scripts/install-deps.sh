#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine, and only
# what is missing, so a second run costs a few dpkg queries.
#   install-deps.sh build   cross compilers, Wine and the signing tool (enough
#                           to build, run and release)
#   install-deps.sh test    everything, including the 32-bit Wine route
set -euo pipefail

want=${1:-test}
# Root only when there is something to install: a machine that has it all
# (a release built and signed as an ordinary user, say) needs no root.
need_root() {  # what needs installing
    [ "$(id -u)" = 0 ] || { echo "install-deps: $1 is missing: run as root to install it" >&2; exit 1; }
}

pkgs=(cmake ninja-build g++ g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools util-linux
      wine64 xvfb xdotool imagemagick python3 python3-pefile osslsigncode)
if [ "$want" = test ]; then
    # openssl makes the release test's throw-away signing certificate;
    # promtool (prometheus), python3-prometheus-client and python3-junitparser
    # read the console's metrics and JUnit XML back; libexpat1-dev is the XML
    # parser of the JUnit writer's fuzz target, nlohmann-json3-dev the JSON
    # parser of the console JSON's fuzz target; fuse3 and python3-fusepy
    # stand in for a slow file server in the console's deadline tests;
    # python3-jsonschema and xmllint (libxml2-utils) hold the JSON and JUnit
    # output to the schemas they are published under.
    pkgs+=(googletest libgtest-dev clang libclang-rt-14-dev nlohmann-json3-dev xclip openssl pyflakes3
           prometheus python3-prometheus-client python3-junitparser libexpat1-dev fuse3 python3-fusepy
           python3-jsonschema libxml2-utils)
fi

missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed' || missing+=("$p")
done

need_wine32=no
if [ "$want" = test ]; then
    dpkg-query -W -f='${Status}\n' wine32:i386 2>/dev/null | grep -q '^install ok installed' || need_wine32=yes
fi

export DEBIAN_FRONTEND=noninteractive
updated=no
apt_update() { [ $updated = yes ] || { apt-get update -qq; updated=yes; }; }

if [ $need_wine32 = yes ]; then
    need_root wine32:i386
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
    updated=no
    missing+=(wine32:i386)
fi
if [ ${#missing[@]} -gt 0 ]; then
    need_root "${missing[*]}"
    echo "install-deps: installing ${missing[*]}"
    apt_update
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The 32-bit Wine loader runs through qemu-user's static i386 emulator, which
# must come from bookworm-backports (qemu 7.2 cannot map Wine's shared data).
if [ "$want" = test ]; then
    qemu=/usr/local/lib/tallisk/qemu-i386
    if [ ! -x $qemu ]; then
        need_root "$qemu"
        # The archive that serves bookworm's main component, as apt itself
        # is configured (either source-file format); no other source is
        # guessed.
        uri=$(apt-get indextargets --format '$(REPO_URI)' 'Created-By: Packages' 'Release: bookworm' \
              'Component: main' | sed -n 1p || true)
        if [ -z "$uri" ]; then
            echo "install-deps: apt has no source for bookworm main configured, so bookworm-backports" \
                 "(for qemu-user) has no archive to come from; add the machine's Debian source and run again" >&2
            exit 1
        fi
        list=/etc/apt/sources.list.d/tallisk-backports.list
        [ -f $list ] || echo "deb $uri bookworm-backports main" > $list
        updated=no; apt_update
        tmp=$(mktemp -d)
        (cd "$tmp" && apt-get download -qq -t bookworm-backports qemu-user >/dev/null)
        dpkg-deb -x "$tmp"/qemu-user_*.deb "$tmp/x"
        install -D -m 755 "$tmp/x/usr/bin/qemu-i386" $qemu
        rm -rf "$tmp"
    fi
    # binfmt_misc lets Wine start its own further 32-bit processes too.
    bf=/proc/sys/fs/binfmt_misc
    [ -e $bf/register ] || { need_root "the binfmt_misc file system"; mount -t binfmt_misc binfmt_misc $bf; }
    if [ ! -e $bf/tallisk-i386 ]; then
        need_root "the binfmt_misc entry for $qemu"
        printf '%s' ':tallisk-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$qemu"':F' > $bf/register
    fi
fi
echo "install-deps: ready ($want)"
