#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# A serial port with nothing on the other side that answers: a pseudo terminal whose far end
# reads and drops what avrdude sends ("drop"), or sends it straight back ("echo", a UPDI line
# whose TX and RX are joined through the resistor but no chip answers).
# Usage: silent_port.py MODE; prints "ready <device>" once the port can be opened.
import os
import pty
import sys
import tty

mode = sys.argv[1] if len(sys.argv) > 1 else "drop"
master, slave = pty.openpty()
tty.setraw(slave)
print("ready", os.ttyname(slave), flush=True)
try:
    while True:
        data = os.read(master, 4096)
        if not data:
            break
        if mode == "echo":
            os.write(master, data)
except OSError:
    pass
