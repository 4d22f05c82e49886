#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A pretend STK500 v1 programmer with an ATmega8 behind it, served on a TCP port so that a real avrdude
can talk to it with "-c stk500v1 -P net:127.0.0.1:PORT". Used to record avrdude's own messages for the
chip-level failures no hardware is at hand for.

Usage: stk500_target.py PORT MODE
       stk500_target.py PORT slow CLOCK_FILE
       stk500_target.py PORT line CHIPS_FILE [FAILING]
  good       an ATmega8 that keeps what is written
  nochip     every answer from the chip reads 0x00 (nothing connected)
  nochipff   every answer from the chip reads 0xff
  othersig   an ATmega88 instead (signature 1e 93 0a)
  noprog     the programmer cannot put the chip into programming mode
  badverify  writes are lost: everything reads back 0xff
  m328p      a factory-fresh ATmega328P that keeps what is written
  t85        a factory-fresh ATtiny85 that keeps what is written
  slow       an ATmega328P running on its 128 kHz oscillator: it answers (reads 0x00 otherwise) only
             when the programming clock is below a quarter of that, an SCK period of at least
             31.25 us. avrdude's stk500v1 does not pass its -B on to the programmer, so the period
             in microseconds is read from CLOCK_FILE at each connection (none: the fastest clock);
             a stand-in for avrdude writes there the -B it was given

PORT 0 takes a free port, prints it after "ready" and serves connection after connection, the chip
keeping what was written (an adapter a chip stays on); otherwise one connection is served.

"line" is a production line: every connection is a new chip (a jig that swaps chips), good but
for the chip numbers FAILING lists ("3,5": those lose their writes); after each connection one
JSON line goes to CHIPS_FILE with the chip's number, its EEPROM's first 64 bytes, whether its
FLASH holds anything and its fuse bytes.
"""
import json
import socket
import sys

OK, FAILED, NODEVICE, INSYNC, EOP = 0x10, 0x11, 0x13, 0x14, 0x20
PARAMS = {0x80: 2, 0x81: 1, 0x82: 18, 0x84: 50, 0x85: 50, 0x86: 1, 0x87: 1, 0x89: 1, 0x90: 3, 0x98: 0}


def serve(port, mode, chips_file=None, failing=(), clock_file=None):
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    print("ready %d" % server.getsockname()[1] if port == 0 else "ready", flush=True)
    if chips_file is None:
        chip = None
        while True:
            conn, _ = server.accept()
            chip = session(conn, mode, clock_file, chip)
            conn.close()
            if port != 0:
                return
    number = 0
    while True:
        conn, _ = server.accept()
        number += 1
        chip = session(conn, "badverify" if number in failing else "good")
        conn.close()
        with open(chips_file, "a") as out:
            out.write(json.dumps({"chip": number, "eeprom": chip["E"][:64].hex(),
                                  "flash": any(b != 0xFF for b in chip["F"]), "fuses": chip["fuses"]}) + "\n")


# signature, FLASH and EEPROM bytes, factory fuse and lock bytes (avr-libc's device headers)
CHIPS = {
    "ATmega8": ([0x1E, 0x93, 0x07], 8192, 512, {"l": 0xE1, "h": 0xD9, "e": 0xFF, "lock": 0x3F}),
    "ATmega88": ([0x1E, 0x93, 0x0A], 8192, 512, None),
    "ATmega328P": ([0x1E, 0x95, 0x0F], 32768, 1024, {"l": 0x62, "h": 0xD9, "e": 0xFF, "lock": 0xFF}),
    "ATtiny85": ([0x1E, 0x93, 0x0B], 8192, 512, {"l": 0x62, "h": 0xDF, "e": 0xFF, "lock": 0xFF}),
}
CHIP_OF_MODE = {"othersig": "ATmega88", "m328p": "ATmega328P", "slow": "ATmega328P", "t85": "ATtiny85"}

# A chip at 128 kHz answers an SCK period of at least 4 / 128 kHz.
SLOW_CHIP_LEAST_SCK_US = 31.25


def sck_period_us(clock_file):
    try:
        with open(clock_file) as f:
            return float(f.read().strip() or 0)
    except (OSError, ValueError):
        return 0.0


def session(conn, mode, clock_file=None, chip_state=None):
    sig, flash_size, eeprom_size, factory = CHIPS[CHIP_OF_MODE.get(mode, "ATmega8")]
    # "othersig" only answers with another signature: the rest stays the ATmega8's.
    fuses = dict(CHIPS["ATmega8"][3] if mode == "othersig" else factory)
    memory = {"F": bytearray(b"\xff" * flash_size), "E": bytearray(b"\xff" * eeprom_size)}
    if chip_state:
        fuses, memory = chip_state["fuses"], {"F": chip_state["F"], "E": chip_state["E"]}
    params = dict(PARAMS)
    too_fast = mode == "slow" and sck_period_us(clock_file) < SLOW_CHIP_LEAST_SCK_US
    address = 0
    buf = bytearray()

    def need(n):
        while len(buf) < n:
            data = conn.recv(4096)
            if not data:
                raise EOFError
            buf.extend(data)

    def take(n):
        need(n)
        out = bytes(buf[:n])
        del buf[:n]
        return out

    def answer(*payload):
        conn.sendall(bytes([INSYNC, *payload, OK]))

    def chip(byte):
        if mode == "nochip" or too_fast:
            return 0x00
        if mode == "nochipff":
            return 0xFF
        return byte

    def universal(b):
        nonlocal memory
        if b[0] == 0x30:
            return chip(sig[b[2] & 3])
        if b[0] == 0x50 and b[1] == 0x00:
            return chip(fuses["l"])
        if b[0] == 0x58 and b[1] == 0x08:
            return chip(fuses["h"])
        if b[0] == 0x50 and b[1] == 0x08:
            return chip(fuses["e"])
        if b[0] == 0x58 and b[1] == 0x00:
            return chip(fuses["lock"])
        if b[0] == 0x38:
            return chip(0xA5)
        if b[0] == 0xAC and mode != "badverify":
            if b[1] == 0x80:
                memory = {"F": bytearray(b"\xff" * flash_size), "E": bytearray(b"\xff" * eeprom_size)}
            elif b[1] == 0xA0:
                fuses["l"] = b[3]
            elif b[1] == 0xA8:
                fuses["h"] = b[3]
            elif b[1] == 0xA4:
                fuses["e"] = b[3]
            elif b[1] >= 0xE0:
                fuses["lock"] = b[3] | 0xC0
        return chip(0x00)

    try:
        while True:
            cmd = take(1)[0]
            if cmd == 0x30 or cmd == 0x50 or cmd == 0x51 or cmd == 0x52 or cmd == 0x75 or cmd == 0x31:
                take(1)
                if cmd == 0x50 and mode == "noprog":
                    conn.sendall(bytes([INSYNC, NODEVICE]))
                elif cmd == 0x75:
                    answer(*[chip(s) for s in sig])
                elif cmd == 0x31:
                    answer(*b"AVR STK")
                else:
                    answer()
            elif cmd == 0x41:
                param = take(2)[0]
                answer(params.get(param, 0))
            elif cmd == 0x40:
                param, value, _ = take(3)
                params[param] = value
                answer()
            elif cmd == 0x42:
                take(21)
                answer()
            elif cmd == 0x45:
                length = take(1)[0]
                take(length)
                answer()
            elif cmd == 0x55:
                lo, hi, _ = take(3)
                address = lo | hi << 8
            elif cmd == 0x56:
                b = take(5)
                answer(universal(b))
            elif cmd == 0x64:
                hi, lo, kind = take(3)
                n = hi << 8 | lo
                data = take(n + 1)[:n]
                if mode != "badverify":
                    start = address * (2 if kind == ord("F") else 1)
                    memory[chr(kind)][start:start + n] = data
                answer()
            elif cmd == 0x74:
                hi, lo, kind, _ = take(4)
                n = hi << 8 | lo
                start = address * (2 if kind == ord("F") else 1)
                data = memory[chr(kind)][start:start + n]
                answer(*[chip(x) for x in data])
            else:
                conn.sendall(bytes([0x12]))
            if cmd == 0x55:
                answer()
    except (EOFError, ConnectionResetError, BrokenPipeError):
        pass
    return {"F": memory["F"], "E": memory["E"], "fuses": fuses}


if __name__ == "__main__":
    if len(sys.argv) > 3 and sys.argv[2] == "slow":
        serve(int(sys.argv[1]), "slow", clock_file=sys.argv[3])
    elif len(sys.argv) > 3:
        serve(int(sys.argv[1]), sys.argv[2], sys.argv[3],
              {int(n) for n in sys.argv[4].split(",") if n} if len(sys.argv) > 4 else set())
    else:
        serve(int(sys.argv[1]), sys.argv[2])
