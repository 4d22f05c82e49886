#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A pretend STK500 v1 programmer with an ATmega8 behind it, served on a TCP port so that a real avrdude
can talk to it with "-c stk500v1 -P net:127.0.0.1:PORT". Used to record avrdude's own messages for the
chip-level failures no hardware is at hand for.

Usage: stk500_target.py PORT MODE
       stk500_target.py PORT line CHIPS_FILE [FAILING]
  good       an ATmega8 that keeps what is written
  nochip     every answer from the chip reads 0x00 (nothing connected)
  nochipff   every answer from the chip reads 0xff
  othersig   an ATmega88 instead (signature 1e 93 0a)
  noprog     the programmer cannot put the chip into programming mode
  badverify  writes are lost: everything reads back 0xff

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


def serve(port, mode, chips_file=None, failing=()):
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    print("ready", flush=True)
    if chips_file is None:
        conn, _ = server.accept()
        session(conn, mode)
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


def session(conn, mode):
    sig = [0x1E, 0x93, 0x0A] if mode == "othersig" else [0x1E, 0x93, 0x07]
    fuses = {"l": 0xE1, "h": 0xD9, "e": 0xFF, "lock": 0x3F}
    memory = {"F": bytearray(b"\xff" * 8192), "E": bytearray(b"\xff" * 512)}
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
        if mode == "nochip":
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
                memory = {"F": bytearray(b"\xff" * 8192), "E": bytearray(b"\xff" * 512)}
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
                answer(PARAMS.get(param, 0))
            elif cmd == 0x40:
                take(3)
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
    if len(sys.argv) > 3:
        serve(int(sys.argv[1]), sys.argv[2], sys.argv[3],
              {int(n) for n in sys.argv[4].split(",") if n} if len(sys.argv) > 4 else set())
    else:
        serve(int(sys.argv[1]), sys.argv[2])
