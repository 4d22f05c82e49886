#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Windows program on Debian: a 64-bit build with MinGW-w64, laid out
# as a portable folder and zipped, with avrdude.exe for the program's adapters
# (USB through libusb, Microchip's HID tools through hidapi, serial and parallel
# ports). Everything comes from Debian: its packages, and its source packages
# for Qt, libusb, hidapi and avrdude.
#
#   tools/windows.sh build   install what is missing, build, lay out the folder and the zip
#   tools/windows.sh test    the same, then run the tests under Wine on Xvfb
#   tools/windows.sh check   CI: build and test only when the cross-built Qt is
#                            already cached; otherwise say so and stop
#
# The cross-built Qt, libusb and avrdude are kept in a cache outside the
# checkout ($QELTA_WIN_CACHE, default ~/.cache/qelta-win) and made only once;
# Qt takes most of an hour on two cores, the rest a few minutes. QELTA itself
# is built in build-win/ of the checkout; the result is in build-win/dist/.
set -eu

mode=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
here="$top/tools/windows"
cache=${QELTA_WIN_CACHE:-"${XDG_CACHE_HOME:-$HOME/.cache}/qelta-win"}
build=${QELTA_WIN_BUILD_DIR:-"$top/build-win"}
jobs=${QELTA_JOBS:-$(nproc)}
export QELTA_JOBS="$jobs"

if [ "$mode" = check ]; then
    if [ ! -f "$cache/qt/.complete" ]; then
        echo "== Windows program: skipped, no cross-built Qt in $cache (tools/windows.sh build makes it)"
        exit 0
    fi
    mode=test
fi
case "$mode" in build|test) ;; *) echo "usage: $0 build|test|check" >&2; exit 2 ;; esac

as_root=""
if [ "$(id -u)" -ne 0 ]; then
    as_root="sudo"
fi

# ---- Debian packages --------------------------------------------------------------------------
packages="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools
    cmake ninja-build pkg-config make dpkg-dev xz-utils bzip2 zip unzip flex bison
    qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
    libgl-dev fonts-wqy-microhei"
if [ "$mode" = test ]; then
    packages="$packages wine wine64 xvfb xauth xdotool imagemagick"
fi
missing=""
for p in $packages; do
    case "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" in
        *"install ok installed"*) ;;
        *) missing="$missing $p" ;;
    esac
done
if [ -n "$missing" ]; then
    if [ -n "$as_root" ] && ! command -v sudo >/dev/null 2>&1; then
        echo "windows.sh: missing Debian packages:$missing; install them as root, then run this again" >&2
        exit 1
    fi
    echo "Installing:$missing"
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

# ---- Debian source packages -------------------------------------------------------------------
# Fetched with a private source list and package lists in a temporary folder,
# so the machine's apt configuration is left as it was.
mkdir -p "$cache/src"
need_sources=""
for pattern in 'qt6-base_*.orig.tar.xz' 'libusb-1.0_*.orig.tar.bz2' 'hidapi_*.orig.tar.gz' 'avrdude_*.orig.tar.xz'; do
    # shellcheck disable=SC2086
    ls "$cache/src"/$pattern >/dev/null 2>&1 || need_sources=yes
done
if [ -n "$need_sources" ]; then
    apt_dir=$(mktemp -d)
    trap 'rm -rf "$apt_dir"' EXIT
    mkdir -p "$apt_dir/lists/partial"
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    mirror=$(grep -h -o -m1 -E 'https?://[^ ]+/debian/?( |$)' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
        head -n 1 | tr -d ' ')
    mirror=${mirror:-http://deb.debian.org/debian}
    {
        echo "deb-src [signed-by=$keyring] $mirror $codename main"
        echo "deb-src [signed-by=$keyring] $mirror $codename-updates main"
        echo "deb-src [signed-by=$keyring] ${mirror%/}-security $codename-security main"
    } >"$apt_dir/sources.list"
    apt_opts="-o Dir::Etc::SourceList=$apt_dir/sources.list -o Dir::Etc::SourceParts=/dev/null
        -o Dir::State::Lists=$apt_dir/lists -o APT::Sandbox::User=root"
    # shellcheck disable=SC2086
    $as_root apt-get $apt_opts update -qq
    # avrdude's Debian changes (its .debian.tar.xz) are not served; its
    # original tarball is what is built, so only that is fetched.
    # shellcheck disable=SC2086
    (cd "$cache/src" && $as_root apt-get $apt_opts source --download-only -qq qt6-base libusb-1.0 hidapi) 
    # shellcheck disable=SC2086
    (cd "$cache/src" && $as_root apt-get $apt_opts source --download-only -qq avrdude) || true
    ls "$cache/src"/avrdude_*.orig.tar.xz >/dev/null
    [ -z "$as_root" ] || $as_root chown -R "$(id -u):$(id -g)" "$cache/src"
fi

# ---- Qt, libusb, avrdude: cross-built once into the cache -------------------------------------
"$here/build-qt.sh" "$cache"
"$here/build-avrdude.sh" "$cache"

# ---- QELTA --------------------------------------------------------------------------------------
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S "$top" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" -DQELTA_WIN_PREFIX="$cache/qt" \
    -DCMAKE_PREFIX_PATH="$cache/qt" -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_BUILD_TYPE=Release -DQELTA_BUILD_BENCH=OFF -DQELTA_WERROR=$werror
cmake --build "$build" --parallel "$jobs"
"$here/layout.sh" "$top" "$build" "$cache"

if [ "$mode" = test ]; then
    "$here/test-wine.sh" "$top" "$build" "$cache"
fi
