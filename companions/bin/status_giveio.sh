#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Tells the program whether the parallel port can be used for programming.
# On Linux the port is driven through the kernel's ppdev module and a
# /dev/parportN device node. The first line contains "ok." when a port device
# is readable and writable by this user, or when the machine has no parallel
# port at all (nothing to install); otherwise it says what is missing.
# The lines after it report what the program's failure hints look at: each
# port device and whether this user may write it, whether ppdev is loaded, and
# whether a udev rule lets users reach a USBasp (USB id 16c0:05dc). None of
# them ever contains "ok.", so only the first line decides.
# It only looks at files: it never waits, prompts or asks for privileges.
#
# QELTA_DRIVER_ROOT, when set, is a folder used in place of "/" (for tests).

root="${QELTA_DRIVER_ROOT:-}"

verdict() {
    # A usable port device: nothing more to do.
    found_device=""
    for dev in "$root"/dev/parport[0-9]*; do
        [ -e "$dev" ] || continue
        [ -n "$found_device" ] || found_device="${dev#"$root"}"
        if [ -r "$dev" ] && [ -w "$dev" ]; then
            echo "parallel port device ${dev#"$root"} is usable: ok."
            return
        fi
    done

    # Is there a parallel port at all? The parport driver lists the ports it
    # drives; without that driver loaded, the firmware (PnP ids PNP0400/PNP0401)
    # or a PCI parallel port card (class 0x0701) still shows one.
    has_port=""
    for port in "$root"/sys/class/parport/parport[0-9]*; do
        [ -e "$port" ] && has_port=yes && break
    done
    if [ -z "$has_port" ]; then
        for id in "$root"/sys/bus/pnp/devices/*/id; do
            [ -r "$id" ] || continue
            if grep -q -i -e 'PNP0400' -e 'PNP0401' "$id" 2>/dev/null; then
                has_port=yes
                break
            fi
        done
    fi
    if [ -z "$has_port" ]; then
        for class in "$root"/sys/bus/pci/devices/*/class; do
            [ -r "$class" ] || continue
            case "$(cat "$class" 2>/dev/null)" in
                0x0701*) has_port=yes; break ;;
            esac
        done
    fi

    if [ -z "$has_port" ]; then
        echo "no parallel port on this machine, nothing to install: ok."
    elif [ -n "$found_device" ]; then
        echo "parallel port present but $found_device is not accessible to this user (check its group, usually lp)"
    elif [ ! -d "$root/sys/module/ppdev" ]; then
        echo "parallel port present but ppdev not loaded"
    else
        echo "parallel port present but no /dev/parport device exists"
    fi
}

report() {
    any_device=""
    for dev in "$root"/dev/parport[0-9]*; do
        [ -e "$dev" ] || continue
        any_device=yes
        if [ -w "$dev" ]; then
            echo "parport device ${dev#"$root"}: present, writable"
        else
            echo "parport device ${dev#"$root"}: present, not writable by this user"
        fi
    done
    [ -n "$any_device" ] || echo "parport devices: none"

    # A module built into the kernel shows in /sys/module only.
    if [ -d "$root/sys/module/ppdev" ] || grep -q '^ppdev ' "$root/proc/modules" 2>/dev/null; then
        echo "ppdev: loaded"
    else
        echo "ppdev: not loaded"
    fi

    rule=""
    for dir in "$root/etc/udev/rules.d" "$root/lib/udev/rules.d" "$root/usr/lib/udev/rules.d"; do
        for file in "$dir"/*.rules; do
            [ -r "$file" ] || continue
            if grep -q -i -e '16c0.*05dc' -e '05dc.*16c0' "$file" 2>/dev/null; then
                rule=yes
                break 2
            fi
        done
    done
    if [ -n "$rule" ]; then
        echo "usbasp udev rule (16c0:05dc): installed"
    else
        echo "usbasp udev rule (16c0:05dc): not installed"
    fi
}

verdict
report
exit 0
