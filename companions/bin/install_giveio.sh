#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the parallel port usable for programming on Linux by loading the
# kernel's port drivers (parport_pc for the PC port, ppdev for /dev/parportN).
# Loading modules needs root; for anyone else this does nothing and asks for
# nothing. Its output is not shown by the program.

if [ "$(id -u 2>/dev/null)" != "0" ]; then
    echo "not running as root: ppdev not loaded"
    exit 0
fi

PATH="$PATH:/sbin:/usr/sbin"
if ! command -v modprobe >/dev/null 2>&1; then
    echo "modprobe not found: ppdev not loaded"
    exit 0
fi

modprobe -q parport_pc </dev/null >/dev/null 2>&1
if modprobe -q ppdev </dev/null >/dev/null 2>&1; then
    echo "ppdev loaded"
else
    echo "ppdev could not be loaded"
fi
exit 0
