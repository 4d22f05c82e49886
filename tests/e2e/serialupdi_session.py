#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The real avrdude 7.1 programs the pretend SerialUPDI chip (tests/data/avrdude/serialupdi_target.py)
over a pseudo-terminal, as it would a chip behind a SerialUPDI adapter: "-c serialupdi -p PART -P
/dev/pts/N -b 115200".

First the target's part table is checked against avrdude's own (avrdude -p PART/S): the chip must sit
at the addresses avrdude uses. Then, for every part in the table, one chip goes through a session of
separate avrdude runs, each judged by avrdude's exit code and words and by the chip's saved state:
signature, every fuse by its name, EEPROM, Flash from Intel HEX (with avrdude's chip erase) and its
verify in a later run, a fuse write, the user row, the lock, the locked chip refusing, and the chip
erase that unlocks it. Last, the failures: no chip behind the adapter, writes that are lost, and the
same chip reached through avrdude's "net:" port.

Every avrdude run is bounded by a timeout, so a protocol fault fails the test instead of hanging it.
Exit 77 (skipped) when the avrdude given is not 7.1, the version the target follows.
Python standard library only.
"""

import argparse
import importlib.util
import json
import os
import random
import re
import select
import shutil
import subprocess
import sys

GUARD_SECONDS = 120   # bounds one avrdude run or a wait for the target; normally far sooner
STARTED = []          # every target started, ended at the latest when the test ends


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def intel_hex(sections):
    """Intel HEX with extended linear address records, 16 bytes a record."""
    lines, upper = [], None
    for address, data in sections:
        for offset in range(0, len(data), 16):
            a = address + offset
            if a >> 16 != upper:
                upper = a >> 16
                record = bytes([2, 0, 0, 4, upper >> 8, upper & 0xFF])
                lines.append(":" + record.hex().upper() + "%02X" % (-sum(record) & 0xFF))
            chunk = data[offset:offset + 16]
            record = bytes([len(chunk), a >> 8 & 0xFF, a & 0xFF, 0]) + chunk
            lines.append(":" + record.hex().upper() + "%02X" % (-sum(record) & 0xFF))
    lines.append(":00000001FF")
    return "\n".join(lines) + "\n"


def read_hex_bytes(path):
    """avrdude's ":h" output: 0x1e,0x94,0x22 (may span lines)."""
    with open(path) as f:
        return bytes(int(v, 16) for v in re.split(r"[,\s]+", f.read().strip()) if v)


class Target:
    """One pretend chip process; its standard error is kept for the "unexpected" check."""

    def __init__(self, script, work, part, mode="good", tcp=False):
        self.err_path = os.path.join(work, "target-%s-%s.err" % (part, mode))
        self.state = os.path.join(work, "state-%s-%s.json" % (part, mode))
        if os.path.exists(self.state):
            os.remove(self.state)
        args = [sys.executable, script, "--chip", part, "--mode", mode, "--state", self.state]
        if tcp:
            args += ["--tcp", "0"]
        self.err = open(self.err_path, "w")
        self.proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=self.err, text=True)
        STARTED.append(self)
        ready, _, _ = select.select([self.proc.stdout], [], [], GUARD_SECONDS)
        line = self.proc.stdout.readline() if ready else ""
        check(line.startswith("ready "), "the target for %s did not start: %r" % (part, line))
        where = line.split()[1]
        self.port = "net:127.0.0.1:" + where if tcp else where

    def saved(self):
        with open(self.state) as f:
            return json.load(f)

    def stop(self):
        """Ends the target and requires that it saw nothing unexpected."""
        self.close()
        with open(self.err_path) as f:
            unexpected = [line for line in f if line.startswith("target: unexpected")]
        check(not unexpected, "the target saw what avrdude 7.1 does not send: %s" % unexpected[:5])

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(GUARD_SECONDS)
        self.err.close()


class Session:
    def __init__(self, avrdude, work, part, port):
        self.avrdude, self.work, self.part, self.port = avrdude, work, part, port

    def run(self, *args, expect=0):
        cmd = [self.avrdude, "-c", "serialupdi", "-p", self.part, "-P", self.port, "-b", "115200", *args]
        try:
            out = subprocess.run(cmd, cwd=self.work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 text=True, timeout=GUARD_SECONDS)
        except subprocess.TimeoutExpired:
            raise Failure("avrdude hung (%ss): %s" % (GUARD_SECONDS, " ".join(cmd)))
        check(out.returncode == expect, "%s: exit %d, not %d:\n%s"
              % (" ".join(args), out.returncode, expect, out.stdout))
        return out.stdout

    def path(self, name):
        return os.path.join(self.work, "%s-%s" % (self.part, name))


def avrdude_part(avrdude, part):
    """The memories of avrdude's own part entry: {memory: {field: value}} and the part's fields."""
    out = subprocess.run([avrdude, "-p", part + "/S"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         text=True, timeout=GUARD_SECONDS).stdout
    top, memories, current = {}, {}, None
    for line in out.splitlines():
        m = re.match(r'\s*memory "(\w+)"', line)
        if m:
            current = memories.setdefault(m.group(1), {})
            continue
        if re.match(r"\s*;\s*$", line):
            current = None
            continue
        m = re.match(r'\s*(\w+)\s*=\s*(.*?);', line)
        if m:
            (current if current is not None else top)[m.group(1)] = m.group(2).strip()
    return top, memories


def check_table(avrdude, chips):
    """The target's addresses, sizes and signatures are avrdude's."""
    for part, chip in chips.items():
        top, mem = avrdude_part(avrdude, part)
        num = lambda memory, field: int(mem[memory][field], 0)
        sig = bytes(int(v, 16) for v in top["signature"].split())
        expected = {
            "signature": (chip["signature"], sig),
            "family": (chip["family"].strip(), top["family_id"].strip('"').strip()),
            "nvm_base": (0x1000, int(top["nvm_base"], 0)),
            "signature offset": (0x1100, num("signature", "offset")),
            "flash offset": (chip["flash_offset"], num("flash", "offset")),
            "flash size": (chip["flash_size"], num("flash", "size")),
            "flash page": (chip["flash_page"], num("flash", "page_size")),
            "eeprom offset": (chip["eeprom"], num("eeprom", "offset")),
            "eeprom size": (chip["eeprom_size"], num("eeprom", "size")),
            "userrow offset": (chip["userrow"], num("userrow", "offset")),
            "userrow size": (chip["userrow_size"], num("userrow", "size")),
            "fuses offset": (chip["fuses"], num("fuses", "offset")),
            "fuse5 offset": (chip["fuses"] + 5, num("fuse5", "offset")),
            "lock offset": (chip["lock"], num("lock", "offset")),
            "lock size": (4 if chip["nvm"] == 2 else 1, num("lock", "size")),
        }
        for what, (ours, theirs) in expected.items():
            check(ours == theirs, "%s %s: the target has %r, avrdude %r" % (part, what, ours, theirs))


# The fuse names avrdude 7.1 accepts for each fuse byte (aliases in /etc/avrdude.conf); the last
# two differ between tinyAVR/megaAVR 0 ("append", "bootend") and AVR Dx ("codesize", "bootsize").
FUSE_NAMES = {0: "wdtcfg", 1: "bodcfg", 2: "osccfg", 5: "syscfg0", 6: "syscfg1"}
LAST_FUSE_NAMES = {0: {7: "append", 8: "bootend"}, 2: {7: "codesize", 8: "bootsize"}}


def chip_session(args, target_module, part):
    chip = target_module.CHIPS[part]
    work = os.path.join(args.work_dir, part)
    os.makedirs(work)
    target = Target(args.target, work, part)
    chip_steps(args, target_module, part, chip, work, target)
    target.stop()


def chip_steps(args, target_module, part, chip, work, target):
    s = Session(args.avrdude, work, part, target.port)
    nolock, rwlock = target_module.NOLOCK[chip["nvm"]], target_module.RWLOCK[chip["nvm"]]
    rng = random.Random(part)

    # Detect: the signature, which avrdude also compares with its part.
    out = s.run("-U", "signature:r:%s:h" % s.path("sig.txt"))
    check("device signature = 0x%s" % chip["signature"].hex() in out, "signature line:\n" + out)
    check(read_hex_bytes(s.path("sig.txt")) == chip["signature"], "signature read")

    # Fuse Read: every fuse byte by the name avrdude gives it, the lock, and all of them as "fuses".
    names = {**FUSE_NAMES, **LAST_FUSE_NAMES[chip["nvm"]]}
    reads = []
    for number, name in sorted(names.items()):
        reads += ["-U", "%s:r:%s:h" % (name, s.path(name + ".txt"))]
    s.run(*reads, "-U", "lock:r:%s:h" % s.path("lock.txt"), "-U", "fuses:r:%s:h" % s.path("fuses.txt"))
    for number, name in names.items():
        check(read_hex_bytes(s.path(name + ".txt")) == bytes([chip["fuse_defaults"][number]]),
              "%s reads %s" % (name, read_hex_bytes(s.path(name + ".txt")).hex()))
    check(read_hex_bytes(s.path("lock.txt")) == nolock, "the lock of a fresh chip")
    fuses = read_hex_bytes(s.path("fuses.txt"))
    check(len(fuses) == 9 and all(fuses[n] == v for n, v in chip["fuse_defaults"].items()),
          "fuses read as one memory: %s" % fuses.hex())

    # EEPROM written; then Flash written from Intel HEX: avrdude erases the chip first, EEPROM too.
    eeprom_a = bytes(rng.randrange(256) for _ in range(min(100, chip["eeprom_size"])))
    with open(s.path("eeprom-a.hex"), "w") as f:
        f.write(intel_hex([(0, eeprom_a)]))
    s.run("-U", "eeprom:w:%s:i" % s.path("eeprom-a.hex"))
    check(bytes.fromhex(target.saved()["eeprom"]).startswith(eeprom_a), "EEPROM kept what was written")
    low = bytes(rng.randrange(256) for _ in range(chip["flash_page"] * 3 + 10))
    high_at = chip["flash_size"] - chip["flash_page"] - 40        # across the last page boundary
    high = bytes(rng.randrange(256) for _ in range(chip["flash_page"] // 2 + 40))
    with open(s.path("flash.hex"), "w") as f:
        f.write(intel_hex([(0, low), (high_at, high)]))
    out = s.run("-U", "flash:w:%s:i" % s.path("flash.hex"))
    check("erasing chip" in out and "bytes of flash verified" in out, "Program:\n" + out)
    saved = target.saved()
    flash = target_module.Chip(part, "good")
    flash.load(target.state)
    check(flash.flash[:len(low)] == low and flash.flash[high_at:high_at + len(high)] == high,
          "Flash holds the image at its addresses")
    check(all(b == 0xFF for b in flash.flash[len(low):high_at]), "Flash between the sections is erased")
    check(saved["eeprom"] == "ff" * chip["eeprom_size"], "the chip erase before Program erased EEPROM")

    # Verify in a run of its own: the chip kept the image between runs.
    out = s.run("-U", "flash:v:%s:i" % s.path("flash.hex"))
    check("%d bytes of flash verified" % (len(low) + len(high)) in out, "Verify:\n" + out)

    # A fuse write: SYSCFG0 with EESAVE (bit 0) set, read back in the next run.
    syscfg0 = chip["fuse_defaults"][5] | 0x01
    s.run("-U", "syscfg0:w:0x%02x:m" % syscfg0)
    s.run("-U", "fuse5:r:%s:h" % s.path("fuse5.txt"))
    check(read_hex_bytes(s.path("fuse5.txt")) == bytes([syscfg0]), "SYSCFG0 after its write")
    check(bytes.fromhex(target.saved()["fuses"])[5] == syscfg0, "the chip's SYSCFG0")

    # EEPROM and the user row written, read back in the next run.
    eeprom_b = bytes(rng.randrange(256) for _ in range(chip["eeprom_size"]))
    serial = b"QELTA-SN-%06d" % rng.randrange(10 ** 6)
    with open(s.path("eeprom-b.hex"), "w") as f:
        f.write(intel_hex([(0, eeprom_b)]))
    with open(s.path("userrow.hex"), "w") as f:
        f.write(intel_hex([(0, serial)]))
    s.run("-U", "eeprom:w:%s:i" % s.path("eeprom-b.hex"), "-U", "userrow:w:%s:i" % s.path("userrow.hex"))
    s.run("-U", "eeprom:r:%s:r" % s.path("eeprom.bin"), "-U", "userrow:r:%s:r" % s.path("userrow.bin"))
    with open(s.path("eeprom.bin"), "rb") as f:
        check(f.read() == eeprom_b, "EEPROM read back")
    with open(s.path("userrow.bin"), "rb") as f:
        check(f.read().rstrip(b"\xff") == serial, "user row read back")

    # The lock: written and verified in its run, it takes hold at the next.
    s.run("-U", "lock:w:%s:m" % ",".join("0x%02x" % b for b in rwlock))
    out = s.run("-U", "flash:r:%s:i" % s.path("locked.hex"), expect=1)
    check("unable to enter NVM programming mode: device is locked" in out
          and "unable to read signature data" in out
          and 'received FamilyID: "%s"' % chip["family"] in out, "a locked chip refuses:\n" + out)
    check(not os.path.exists(s.path("locked.hex")), "nothing read from a locked chip")

    # The chip erase through the key unlocks it: Flash erased, EEPROM kept by EESAVE, user row kept.
    out = s.run("-e")
    check("erasing chip" in out and "device signature = 0x%s" % chip["signature"].hex() in out,
          "-e on a locked chip:\n" + out)
    saved = target.saved()
    check(bytes.fromhex(saved["lock"]) == nolock, "unlocked by the chip erase")
    check(saved["flash"] == {}, "Flash erased by the chip erase")
    check(bytes.fromhex(saved["eeprom"]) == eeprom_b, "EEPROM kept under EESAVE")
    check(bytes.fromhex(saved["userrow"]).startswith(serial), "user row kept by the chip erase")
    s.run("-U", "lock:r:%s:h" % s.path("lock-after.txt"))
    check(read_hex_bytes(s.path("lock-after.txt")) == nolock, "the lock read after the chip erase")


def failure_sessions(args, target_module):
    work = os.path.join(args.work_dir, "failures")
    os.makedirs(work)
    # No chip behind the adapter: only the adapter's echo comes back.
    target = Target(args.target, work, "t1614", "nochip")
    out = Session(args.avrdude, work, "t1614", target.port).run("-U", "fuses:r:fuses.txt:h", expect=1)
    check("UPDI link initialization failed" in out and "initialization failed, rc=-1" in out,
          "no chip:\n" + out)
    target.stop()

    # Writes that are lost: Program fails at its verify.
    target = Target(args.target, work, "t1614", "badverify")
    with open(os.path.join(work, "small.hex"), "w") as f:
        f.write(intel_hex([(0, bytes(range(64)))]))
    out = Session(args.avrdude, work, "t1614", target.port).run("-U", "flash:w:small.hex:i", expect=1)
    check("verification mismatch" in out, "lost writes:\n" + out)
    target.stop()

    # A chip that comes locked: refused until the chip erase.
    target = Target(args.target, work, "avr128da48", "locked")
    s = Session(args.avrdude, work, "avr128da48", target.port)
    out = s.run("-U", "fuses:r:fuses.txt:h", expect=1)
    check("unable to enter NVM programming mode: device is locked" in out
          and 'received FamilyID: "    AVR"' in out, "locked AVR128DA48:\n" + out)
    s.run("-e")
    s.run("-U", "lock:r:lock.txt:h")
    check(read_hex_bytes(os.path.join(work, "lock.txt")) == target_module.NOLOCK[2], "unlocked AVR128DA48")
    target.stop()

    # The same chip through avrdude's net: port, kept from one connection to the next.
    target = Target(args.target, work, "t412", tcp=True)
    s = Session(args.avrdude, work, "t412", target.port)
    s.run("-U", "flash:w:small.hex:i")
    out = s.run("-U", "flash:v:small.hex:i")
    check("64 bytes of flash verified" in out, "net: verify:\n" + out)
    target.stop()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--avrdude", required=True)
    ap.add_argument("--target", required=True)
    ap.add_argument("--work-dir", required=True)
    ap.add_argument("--parts", help="comma-separated part ids (default: every part of the target)")
    args = ap.parse_args()

    version = subprocess.run([args.avrdude, "-?"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True, timeout=GUARD_SECONDS).stdout
    if not re.search(r"version 7\.1\b", version):
        print("skipped: the pretend SerialUPDI chip follows avrdude 7.1; %s is not it" % args.avrdude)
        return 77

    found = importlib.util.spec_from_file_location("serialupdi_target", args.target)
    target_module = importlib.util.module_from_spec(found)
    found.loader.exec_module(target_module)

    shutil.rmtree(args.work_dir, ignore_errors=True)
    os.makedirs(args.work_dir)
    parts = args.parts.split(",") if args.parts else sorted(target_module.CHIPS)
    failures = []
    try:
        check_table(args.avrdude, target_module.CHIPS)
        print("ok: the target's part table agrees with avrdude's", flush=True)
    except Failure as e:
        failures.append("part table: %s" % e)
        print("FAILED: part table: %s" % e, flush=True)
    for part in parts:
        try:
            chip_session(args, target_module, part)
            print("ok: %s" % part, flush=True)
        except Failure as e:
            failures.append("%s: %s" % (part, e))
            print("FAILED: %s: %s" % (part, e), flush=True)
    try:
        failure_sessions(args, target_module)
        print("ok: no chip, lost writes, a locked chip, net: port", flush=True)
    except Failure as e:
        failures.append("failures: %s" % e)
        print("FAILED: %s" % e, flush=True)
    if failures:
        print("%d of %d sessions failed" % (len(failures), len(parts) + 2))
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        code = main()
    finally:
        for started in STARTED:
            started.close()
    sys.exit(code)
