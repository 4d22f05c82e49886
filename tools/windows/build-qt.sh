#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Qt's base module for 64-bit Windows from Debian's source
# package into $1 (the cache), once: a finished install is left alone.
#   build-qt.sh CACHE
set -eu
cache=$1
here=$(cd "$(dirname "$0")" && pwd)
prefix="$cache/qt"
[ -f "$prefix/.complete" ] && { echo "Qt for Windows: cached in $prefix"; exit 0; }

src="$cache/build/qtbase"
rm -rf "$src" "$cache/build/qtbase-build"
mkdir -p "$cache/build"
# dpkg-source unpacks the upstream tarball and applies Debian's patches.
(cd "$cache/build" && dpkg-source --no-check -x "$cache/src"/qt6-base_*.dsc qtbase >/dev/null)

# What QELTA uses: Core, Gui, Widgets, Xml, and Test for the test suite under
# Wine. No OpenGL (INPUT_opengl=no: FEATURE_opengl alone leaves dynamic GL
# on), no tablet events (Debian has no wintab.h), Direct2D without 1.1.
cmake -S "$src" -B "$cache/build/qtbase-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_opengl=OFF -DINPUT_opengl=no -DFEATURE_vulkan=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_direct2d1_1=OFF -DFEATURE_icu=OFF -DFEATURE_openssl=OFF \
    -DFEATURE_sql=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
    -DFEATURE_testlib=ON -DFEATURE_xml=ON -DFEATURE_widgets=ON
cmake --build "$cache/build/qtbase-build" --parallel "${QELTA_JOBS:-2}"
cmake --install "$cache/build/qtbase-build"
rm -rf "$src" "$cache/build/qtbase-build"
touch "$prefix/.complete"
