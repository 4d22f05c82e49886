#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian package that tools/package.sh built, uses the installed
# program as root and as the user "nobody" (tests/e2e/installed_session.py
# against /usr: a fuse read, a fuse write, a read and Exit, each with a home of
# its own), purges the package, and then lists every path under /usr and /etc
# that is not as it was before the install. Fails when anything is left.
#
#   tools/package_install_check.sh [BUILD_DIR]      (default: build; as root)
#
# It changes the system for a moment: run it on a test machine, where no other
# qelta package is installed. Needs apt, Xvfb, xdotool, setpriv and Python 3.
set -eu

top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
if [ "$(id -u)" -ne 0 ]; then
    echo "package_install_check.sh: installing a package needs root" >&2
    exit 77
fi
if dpkg-query -W -f='${Status}' qelta 2>/dev/null | grep -q 'install ok installed'; then
    echo "package_install_check.sh: a qelta package is installed already; remove it first" >&2
    exit 1
fi
deb=$(ls "$build"/qelta_*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Everything under /usr and /etc, by name, type and link target.
snapshot() {
    find /usr /etc -xdev -printf '%p %y %l\n' 2>/dev/null | LC_ALL=C sort
}

snapshot > "$work/before"
echo "== installing $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
dpkg-query -W -f='${Package} ${Version} ${Status}\n' qelta

for user in root nobody; do
    echo "== the installed program as $user"
    python3 "$top/tests/e2e/installed_session.py" --installed /usr --user "$user" \
        --fake-avrdude "$build/tests/fakes/fake_avrdude" --work-dir "$work/shots-$user" \
        --xvfb "$(command -v Xvfb)" --xdotool "$(command -v xdotool)" --setpriv "$(command -v setpriv)"
done
echo "== what the installed copy holds now"
find /usr/lib/qelta /usr/share/qelta | LC_ALL=C sort

echo "== purging"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq qelta > "$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
snapshot > "$work/after"
echo "== paths under /usr and /etc not as before the install"
if diff "$work/before" "$work/after"; then
    echo "(none)"
    echo "package install check passed"
else
    echo "package install check FAILED: the lines above are left or gone" >&2
    exit 1
fi
