#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what QELTA needs on Debian (only what is missing), builds it, and
# then either starts the program or runs the whole test suite.
#
#   tools/setup.sh run    install, build the program (and only what it needs),
#                         start QELTA
#   tools/setup.sh test   install, build everything (the program, the tests,
#                         the benchmarks), run every test: the test suite in a
#                         normal build (run as root, the tests that need an
#                         ordinary user again as "nobody"), the Debian
#                         package built and checked, the suite again with
#                         AddressSanitizer and UndefinedBehaviorSanitizer,
#                         then every fuzzer over its committed inputs and a
#                         fixed-seed run of mutations (the same each time)
#
# Run it from anywhere inside the checkout, as root or as yourself: an
# ordinary user needs sudo only when Debian packages are missing; building,
# starting and testing run as that user.
set -eu

mode=${1:-run}
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QELTA_BUILD_DIR:-"$top/build"}

packages="g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n
    libgl-dev libfontconfig-dev avrdude fonts-wqy-microhei"
if [ "$mode" = test ]; then
    packages="$packages xvfb xauth xdotool imagemagick libbenchmark-dev python3 avr-libc gcc-avr clang libclang-rt-14-dev"
    # The Debian package and its checks.
    packages="$packages dpkg-dev file lintian desktop-file-utils appstream"
fi

missing=""
for p in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $p" ;;
    esac
done
if [ -n "$missing" ]; then
    as_root=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            echo "setup.sh: missing Debian packages:$missing; install them as root (apt-get install$missing), or install sudo, then run this again" >&2
            exit 1
        fi
        as_root="sudo"
    fi
    echo "Installing:$missing"
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    # shellcheck disable=SC2086
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

# CI builds treat warnings as errors.
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELTA_WERROR=$werror
# The first window should not wait for the test programs, benchmarks and fuzz
# targets: "run" builds the program's own target, which brings the libraries
# and the companions (bin/, part/) it needs.
if [ "$mode" = run ]; then
    cmake --build "$build" --parallel --target qelta
else
    cmake --build "$build" --parallel
fi

case "$mode" in
    run)
        exec "$build/qelta"
        ;;
    test)
        # avr-libc 2.2.1's headers, for the test that regenerates the UPDI, TPI and XMEGA facts; without
        # deb.debian.org that test is skipped.
        libc="$build/avr-libc-2.2.1"
        if [ ! -f "$libc/include/avr/iox128a3u.h" ]; then
            rm -rf "$libc.download"
            if include=$(python3 "$top/tools/gen_parts.py" --fetch-avr-libc "$libc.download"); then
                rm -rf "$libc" && mkdir -p "$libc" && mv "$include" "$libc/include"
            fi
            rm -rf "$libc.download"
        fi
        [ -f "$libc/include/avr/iox128a3u.h" ] && export QELTA_AVR_LIBC_221_INCLUDE="$libc/include"
        (cd "$build" && ctest --output-on-failure --parallel 2 --timeout 600)

        # Root reads any file whatever its mode, so these two skip the cases
        # that take a permission away. As root (CI), they run again as nobody.
        if [ "$(id -u)" = 0 ]; then
            echo "== the tests that need an ordinary user, as nobody"
            as_nobody="setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env"
            if ! $as_nobody test -x "$build/tests/tst_fusereadback" -a -r "$top/companions/bin/status_giveio.sh"; then
                echo "nobody cannot reach $build and $top: use a checkout and build folder others may read" >&2
                exit 1
            fi
            for t in tst_fusereadback tst_driverscripts; do
                $as_nobody env TMPDIR=/tmp LANG=C.UTF-8 LC_ALL=C.UTF-8 "$build/tests/$t"
            done
        fi

        echo "== the Debian package"
        "$top/tools/package.sh" "$build"

        echo "== the tests again, with AddressSanitizer and UndefinedBehaviorSanitizer"
        sanitize="$build-sanitize"
        cmake -S "$top" -B "$sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQELTA_SANITIZE=ON \
            -DQELTA_BUILD_BENCH=OFF -DQELTA_WERROR=$werror
        cmake --build "$sanitize" --parallel
        (cd "$sanitize" &&
            ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
            UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
            LSAN_OPTIONS="suppressions=$top/tools/lsan.supp:print_suppressions=0" \
            ctest --output-on-failure --parallel 2 --timeout 600)

        if [ -x "$top/tools/fuzz.sh" ]; then
            echo "== every fuzzer: the committed inputs, then fixed-seed mutations"
            "$top/tools/fuzz.sh" check
        fi
        ;;
    *)
        echo "usage: $0 run|test" >&2
        exit 2
        ;;
esac
