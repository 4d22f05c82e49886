#!/bin/sh
# Tells the program whether the parallel port can be used for programming.
# On Linux the port is driven through the kernel's ppdev module and a
# /dev/parportN device node. Prints a line containing "ok." when a port device
# is readable and writable by this user, or when the machine has no parallel
# port at all (nothing to install); otherwise a line saying what is missing.
# It only looks at files: it never waits, prompts or asks for privileges.
#
# QELTA_DRIVER_ROOT, when set, is a folder used in place of "/" (for tests).

root="${QELTA_DRIVER_ROOT:-}"

# A usable port device: nothing more to do.
found_device=""
for dev in "$root"/dev/parport[0-9]*; do
    [ -e "$dev" ] || continue
    [ -n "$found_device" ] || found_device="${dev#"$root"}"
    if [ -r "$dev" ] && [ -w "$dev" ]; then
        echo "parallel port device ${dev#"$root"} is usable: ok."
        exit 0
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
    exit 0
fi

if [ -n "$found_device" ]; then
    echo "parallel port present but $found_device is not accessible to this user (check its group, usually lp)"
elif [ ! -d "$root/sys/module/ppdev" ]; then
    echo "parallel port present but ppdev not loaded"
else
    echo "parallel port present but no /dev/parport device exists"
fi
exit 0
