#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds libusb-1.0 and hidapi (static) and avrdude for 64-bit Windows
# from Debian's source packages into CACHE/avrdude, once.
#   build-avrdude.sh CACHE
#
# avrdude.exe gets what the program's adapters need: USBasp through
# libusb-1.0 (WinUSB or libusbK bound with Zadig); Microchip's tools
# (Atmel-ICE, PICkit 4, MPLAB Snap, Xplained Mini, Curiosity Nano) through
# hidapi, on Windows' own HID driver; the serial port (Arduino as ISP,
# SerialUPDI, jtag2updi, AVRISP mkII clones on a COM port); and the parallel
# port as avrdude drives it on Windows (giveio or direct port access).
# Left out: libelf (ELF input files; the program passes Intel HEX) and libftdi
# (FTDI-based MPSSE adapters such as the avrftdi family; none of the listed
# adapters needs it: a USB-serial cable with an FTDI chip is a COM port).
set -eu
cache=$1
here=$(cd "$(dirname "$0")" && pwd)
prefix="$cache/avrdude"
[ -f "$prefix/.complete" ] && { echo "avrdude for Windows: cached in $prefix"; exit 0; }
jobs=${QELTA_JOBS:-2}
host=x86_64-w64-mingw32
work="$cache/build/avrdude"
rm -rf "$work" "$prefix"
mkdir -p "$work"

# libusb-1.0 with Debian's patches, static, so avrdude.exe needs no libusb DLL.
(cd "$work" && dpkg-source --no-check -x "$cache/src"/libusb-1.0_*.dsc libusb >/dev/null)
(cd "$work/libusb" &&
    ./configure --quiet --host=$host --prefix="$work/usb" --enable-static --disable-shared \
        CC=$host-gcc-posix >/dev/null &&
    make --quiet -j"$jobs" >/dev/null &&
    make --quiet install >/dev/null)

# hidapi with Debian's patches, static: its Windows backend talks to Windows'
# own HID driver (hid.dll, loaded when it runs; cfgmgr32 for the device list).
(cd "$work" && dpkg-source --no-check -x "$cache/src"/hidapi_*.dsc hidapi >/dev/null)
cmake -S "$work/hidapi" -B "$work/hidapi-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" -DQELTA_WIN_PREFIX="$work/usb" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$work/usb" \
    -DBUILD_SHARED_LIBS=OFF -DHIDAPI_WITH_TESTS=OFF -DHIDAPI_BUILD_HIDTEST=OFF >/dev/null
cmake --build "$work/hidapi-build" --parallel "$jobs" >/dev/null
cmake --install "$work/hidapi-build" >/dev/null

# avrdude from its original tarball.
mkdir -p "$work/avrdude"
tar -xf "$cache/src"/avrdude_*.orig.tar.xz -C "$work/avrdude" --strip-components=1
# avrdude 7.1's Windows parallel port code declares port_get() without the
# const its definition has, which GCC 12 refuses; the declaration is mended.
sed -i 's/^static unsigned short port_get(union filedescriptor \*fdp, int reg);/static unsigned short port_get(const union filedescriptor *fdp, int reg);/' \
    "$work/avrdude/src/ppiwin.c"
# Its avrdude.conf generator tests the options as if(${OPTION}), which under
# CMake's old CMP0012 behaviour takes "ON" for a variable name and drops the
# parallel port programmers; the script is run with the policy set.
sed -i '1i cmake_policy(SET CMP0012 NEW)' "$work/avrdude/src/configure.cmake"
cmake -S "$work/avrdude" -B "$work/avrdude-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" -DQELTA_WIN_PREFIX="$work/usb" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DHAVE_PARPORT=ON -DUSE_STATIC_LIBS=ON -DBUILD_DOC=OFF \
    -DCMAKE_C_FLAGS="-I$work/usb/include" \
    -DCMAKE_EXE_LINKER_FLAGS="-static -L$work/usb/lib" \
    -DCMAKE_C_STANDARD_LIBRARIES="-lcfgmgr32 -lsetupapi -lkernel32 -luser32 -ladvapi32" \
    -DHAVE_LIBELF=HAVE_LIBELF-NOTFOUND -DHAVE_LIBHIDAPI="$work/usb/lib/libhidapi.a" \
    -DHAVE_LIBFTDI=HAVE_LIBFTDI-NOTFOUND -DHAVE_LIBFTDI1=HAVE_LIBFTDI1-NOTFOUND \
    -DHAVE_LIBUSB=HAVE_LIBUSB-NOTFOUND -DHAVE_LIBUSB_WIN32=HAVE_LIBUSB_WIN32-NOTFOUND \
    -DHAVE_LIBUSB_1_0="$work/usb/lib/libusb-1.0.a" -DHAVE_LIBREADLINE=HAVE_LIBREADLINE-NOTFOUND
cmake --build "$work/avrdude-build" --parallel "$jobs"
mkdir -p "$prefix"
cp "$work/avrdude-build/src/avrdude.exe" "$work/avrdude-build/src/avrdude.conf" "$prefix/"
$host-strip "$prefix/avrdude.exe"
cp "$work/avrdude/COPYING" "$prefix/COPYING.avrdude"
cp "$work/libusb/COPYING" "$prefix/COPYING.libusb"
cat "$work/hidapi/LICENSE.txt" "$work/hidapi/LICENSE-bsd.txt" > "$prefix/COPYING.hidapi"
rm -rf "$work"
touch "$prefix/.complete"
