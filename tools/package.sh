#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a configured and built tree and checks it:
# shows its contents, runs lintian with --pedantic (errors and warnings fail;
# info and pedantic tags are listed), and validates the menu entry and the
# AppStream data it installs (appstreamcli --pedantic). Nothing is installed:
# the package is unpacked into a temporary folder for the checks.
#
#   tools/package.sh [BUILD_DIR]      (default: build)
#
# Needs cpack (cmake), dpkg-dev and file (dependencies), lintian,
# desktop-file-utils and appstream.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)

rm -f "$build"/qelta_*.deb
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/qelta_*.deb)

echo "== $deb"
dpkg-deb --field "$deb" Package Version Depends Recommends
dpkg-deb --contents "$deb"

echo "== lintian --pedantic"
lintian --fail-on error,warning --pedantic --display-info "$deb"

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb --extract "$deb" "$unpacked"
echo "== desktop-file-validate"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
echo "== appstreamcli validate --pedantic"
appstreamcli validate --pedantic --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
echo "package checked: $deb"
