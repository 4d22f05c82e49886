#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A pretend UPDI chip behind a SerialUPDI adapter, for a real avrdude 7.1 to program with
"-c serialupdi -p PART -P PORT -b 115200". Served on a pseudo-terminal (the default: the slave's
path is printed after "ready") or on a local TCP port for avrdude's "net:HOST:PORT" (--tcp PORT; 0
takes a free port, printed after "ready"). The chip keeps what is written from one avrdude run to the
next for as long as this process lives, and with --state FILE also across processes: the file is read
at the start and written whenever the host lets go of the chip (avrdude's closing "UPDI disable"), so
a test that waits for avrdude to end finds the file up to date.

Usage: serialupdi_target.py [--chip PART] [--mode MODE] [--state FILE] [--tcp PORT] [--trace]
  PART       an avrdude part id from CHIPS below (default t1614)
  MODE good       a factory-fresh chip that keeps what is written
       nochip     the adapter echoes every byte (its TX and RX share the UPDI wire) but no chip
                  answers: avrdude's "UPDI link initialization failed"
       locked     the chip's lock byte is set: UPDI answers, the memories do not, until a chip
                  erase through the chip-erase key (avrdude's -e)
       badverify  the chip answers but every NVM write is lost
Anything on the wire that this model does not expect is reported on standard error as a line that
begins with "target: unexpected"; a test can require there be none.

How avrdude 7.1 talks to it (src/updi_link.c, updi_readwrite.c, updi_nvm.c, serialupdi.c at v7.1):
  - the link is half duplex: every byte the host sends comes back to it first (updi_physical_send
    reads back what it wrote), so every byte received is echoed, before any answer;
  - opening the port sends one 0x00 (updi_link_open); when the link check fails the host sends a
    "double break", two 0x00 at 300 baud (updi_physical_send_double_break). A 0x00 where an
    instruction should start, or any 0x00 while the line is set to 300 baud (read from the
    pseudo-terminal's settings), is taken as a break: the link starts again from its defaults;
  - every instruction starts with SYNCH 0x55: LDS/STS (0x00/0x40), LD/ST through the pointer
    (0x20/0x60), LDCS/STCS (0x80/0xC0), REPEAT (0xA0), KEY and SIB (0xE0), with the address and data
    sizes in the low bits (src/updi_constants.h);
  - with the "response signature disable" bit of CS CTRLA set (avrdude's STCS CTRLA 0x0E before a
    block write, updi_link_st_ptr_inc16_RSD) the chip sends no ACK (0x40) for stores;
  - keys are sent last byte first (updi_link_key); "NVMProg " gives NVM programming after a reset
    (ASI_RESET_REQ 0x59 then 0x00), "NVMErase" a chip erase at that reset, "NVMUs&te" the user row
    write of serialupdi_write_userrow, which avrdude 7.1 uses for every user row write;
  - the SIB's NVM version ("P:0" or "P:2") picks avrdude's NVM code and its 16- or 24-bit addresses
    (serialupdi_decode_sib).

What it models: the UPDI link (echo, break, SYNCH, LDS/STS, LD/ST with the pointer and REPEAT,
LDCS/STCS, ACKs and their suppression, KEY, the 32-byte SIB); the control and status registers
avrdude reads (STATUSA, ASI_KEY_STATUS, ASI_SYS_STATUS with LOCKSTATUS, NVMPROG, UROWPROG and
RSTSYS); the NVM controller's CTRLA commands, STATUS, ADDR and DATA for NVM version 0 (tinyAVR 0/1/2,
megaAVR 0) and version 2 (AVR DA/DB/DD); Flash, EEPROM, the user row, the fuses, the lock byte(s) and
the signature at the addresses of avrdude 7.1's part table; the lock (memories read as 0x00 and
writes are dropped while locked), chip erase (Flash and EEPROM, the EEPROM kept when SYSCFG0's
EESAVE bit is set, the lock back to "no locks", the user row kept) by the NVM controller or the key.

What it does not model:
  - timing: no baud rate, parity, inter-byte delay or guard time; every answer is immediate and the
    NVM controller is busy for exactly one STATUS read after each command;
  - the UPDI pin configuration fuses: a chip whose SYSCFG0 turns the UPDI pin into GPIO or RESET
    still answers (a real one would need a 12 V pulse);
  - the CRC check, the boot/application split, BOOTEND/APPEND and write protection of sections;
  - NVM version 3 and 5 (AVR EA, EB), the 128- and 256-bit keys, the OCD and the CPU: the chip runs
    no program, the reset request only changes the UPDI state;
  - the production signature row beyond the signature, serial number, calibration and temperature
    bytes, and SRAM and I/O registers other than NVMCTRL: they read as 0x00 and ignore writes;
  - errors of the NVM controller (STATUS WRERROR): a write with no or the wrong command is ignored;
  - what a locked chip exactly answers on the bus: here reads give 0x00 and stores are acknowledged
    and dropped; and whether a locked chip keeps its EEPROM under EESAVE at a chip erase through the
    key: here EESAVE is honoured as for an unlocked chip;
  - a SerialUPDI adapter's own faults (no echo, a wrong baud rate); "nochip" keeps the adapter's echo.
"""
import argparse
import json
import os
import select
import signal
import socket
import sys
import termios
import tty

SYNC, ACK = 0x55, 0x40

# Control and status space (updi_constants.h).
CS_STATUSA, CS_STATUSB, CS_CTRLA, CS_CTRLB = 0x00, 0x01, 0x02, 0x03
ASI_KEY_STATUS, ASI_RESET_REQ, ASI_CTRLA, ASI_SYS_CTRLA, ASI_SYS_STATUS = 0x07, 0x08, 0x09, 0x0A, 0x0B
CTRLA_RSD = 0x08                      # response signature disable: avrdude's 0x0E sets it, 0x06 clears it
CTRLB_UPDIDIS = 0x04                  # 1 << UPDI_CTRLB_UPDIDIS_BIT
KEY_CHIPERASE, KEY_NVMPROG, KEY_UROWWRITE = 1 << 3, 1 << 4, 1 << 5
SYS_LOCKSTATUS, SYS_UROWPROG, SYS_NVMPROG, SYS_RSTSYS = 1 << 0, 1 << 2, 1 << 3, 1 << 5
SYS_CTRLA_UROW_FINAL = 1 << 1
RESET_REQ_VALUE = 0x59
# UPDIREV in STATUSA: avrdude only requires a value other than 0 (updi_link_check); 0x10 stands in.
STATUSA_VALUE = 0x10
KEYS = {b"NVMProg ": KEY_NVMPROG, b"NVMErase": KEY_CHIPERASE, b"NVMUs&te": KEY_UROWWRITE}

# NVMCTRL registers from the part's nvm_base (0x1000 in avrdude.conf for all of these parts).
NVM_CTRLA, NVM_STATUS, NVM_DATAL, NVM_DATAH, NVM_ADDRL, NVM_ADDRH = 0x00, 0x02, 0x06, 0x07, 0x08, 0x09
STATUS_FBUSY, STATUS_EEBUSY = 0x01, 0x02
# NVMCTRL v0 CTRLA commands (updi_constants.h UPDI_V0_NVMCTRL_CTRLA_*).
V0_WRITE_PAGE, V0_ERASE_PAGE, V0_ERASE_WRITE_PAGE, V0_PAGE_BUFFER_CLR = 0x01, 0x02, 0x03, 0x04
V0_CHIP_ERASE, V0_ERASE_EEPROM, V0_WRITE_FUSE = 0x05, 0x06, 0x07
# NVMCTRL v2 CTRLA commands (updi_constants.h UPDI_V2_NVMCTRL_CTRLA_*, and avr-libc 2.2.1's
# ioavr128da48.h NVMCTRL_CMD_enum for EEWR 0x12).
V2_FLASH_WRITE, V2_FLASH_PAGE_ERASE, V2_EEPROM_WRITE, V2_EEPROM_ERASE_WRITE = 0x02, 0x08, 0x12, 0x13
V2_CHIP_ERASE, V2_EEPROM_ERASE = 0x20, 0x30

# The parts. Addresses, sizes, page sizes and signatures are avrdude 7.1's (/etc/avrdude.conf, Debian
# 12's avrdude 7.1+dfsg-3, parts ".avr8x", ".avr8x_tiny", ".avr8x_mega", ".avrdx" and each part's own
# entry; "avrdude -p PART/S" prints them resolved); the test checks this table against it. The fuse
# and lock factory values are FUSEn_DEFAULT and LOCKBITS_DEFAULT of avr-libc 2.2.1's device headers
# (Debian 13's avr-libc 1:2.2.1-1: iotn412.h, iotn1614.h, iotn3216.h, iotn1626.h, iom4809.h,
# ioavr128da48.h, ioavr128db48.h, ioavr64dd28.h); a fuse byte the header gives no default for
# (reserved, or TCD0CFG on a chip without TCD0) reads 0xFF here, a stand-in. The lock's "no locks"
# and "read and write lock" values are LB_NOLOCK_gc/LB_RWLOCK_gc (0xC5/0x3A) and
# LOCK_KEY_NOLOCK_gc/LOCK_KEY_RWLOCK_gc (0x5CC5C55C/0xA33A3AA3, stored low byte first) of those headers.
# The SIB is the part's family_id from avrdude.conf, "P:" with the NVM version avrdude picks its code
# by, and "D:", the debug version (0 for tinyAVR, 1 otherwise); the rest of the 32 bytes is a
# stand-in that says it comes from this model.
V0_FUSES = {0: 0x00, 1: 0x00, 2: 0x7E, 4: 0x00, 5: 0xF6, 6: 0xFF, 7: 0x00, 8: 0x00}
V0_FUSES_NO_TCD = {0: 0x00, 1: 0x00, 2: 0x7E, 5: 0xF6, 6: 0xFF, 7: 0x00, 8: 0x00}
V0_MAP = {"fuses": 0x1280, "fuse_count": 10, "lock": 0x128A, "userrow": 0x1300}
V2_MAP = {"fuses": 0x1050, "fuse_count": 16, "lock": 0x1040, "userrow": 0x1080}
NOLOCK = {0: bytes([0xC5]), 2: bytes.fromhex("5CC5C55C")[::-1]}
RWLOCK = {0: bytes([0x3A]), 2: bytes.fromhex("A33A3AA3")[::-1]}


def part(desc, family, nvm, debug, sig, flash_offset, flash_size, flash_page, eeprom_size, userrow_size,
         fuses):
    chip = dict(V0_MAP if nvm == 0 else V2_MAP)
    chip.update(desc=desc, family=family, nvm=nvm, debug=debug, signature=bytes(sig),
                flash_offset=flash_offset, flash_size=flash_size, flash_page=flash_page,
                eeprom=0x1400, eeprom_size=eeprom_size, userrow_size=userrow_size, fuse_defaults=fuses)
    return chip


CHIPS = {
    "t412": part("ATtiny412", "tinyAVR", 0, 0, [0x1E, 0x92, 0x23], 0x8000, 4096, 64, 128, 32, V0_FUSES),
    "t1614": part("ATtiny1614", "tinyAVR", 0, 0, [0x1E, 0x94, 0x22], 0x8000, 0x4000, 64, 256, 32, V0_FUSES),
    "t3216": part("ATtiny3216", "tinyAVR", 0, 0, [0x1E, 0x95, 0x21], 0x8000, 0x8000, 128, 256, 64, V0_FUSES),
    "t1626": part("ATtiny1626", "tinyAVR", 0, 0, [0x1E, 0x94, 0x29], 0x8000, 0x4000, 64, 256, 32,
                  V0_FUSES_NO_TCD),
    "m4809": part("ATmega4809", "megaAVR", 0, 1, [0x1E, 0x96, 0x51], 0x4000, 0xC000, 128, 256, 64,
                  V0_FUSES_NO_TCD),
    "avr128da48": part("AVR128DA48", "    AVR", 2, 1, [0x1E, 0x97, 0x08], 0x800000, 0x20000, 512, 512, 32,
                       {0: 0x00, 1: 0x00, 2: 0x00, 5: 0xC0, 6: 0x00, 7: 0x00, 8: 0x00}),
    "avr128db48": part("AVR128DB48", "AVR    ", 2, 1, [0x1E, 0x97, 0x0C], 0x800000, 0x20000, 512, 512, 32,
                       {0: 0x00, 1: 0x00, 2: 0x00, 5: 0xC0, 6: 0x08, 7: 0x00, 8: 0x00}),
    "avr64dd28": part("AVR64DD28", "AVR    ", 2, 1, [0x1E, 0x96, 0x1B], 0x800000, 0x10000, 512, 256, 32,
                      {0: 0x00, 1: 0x00, 2: 0x00, 5: 0xD0, 6: 0x08, 7: 0x00, 8: 0x00}),
}


def sib_of(chip):
    """32 bytes, NUL-padded. On a locked chip avrdude 7.1 copies all 32 (serialupdi_read_sib) into
    main.c's sib[AVR_SIBLEN + 1], AVR_SIBLEN being 16 (libavrdude.h), and prints it with %s under -v:
    the NULs end the text there instead of whatever follows the buffer."""
    text = "%-7.7s P:%dD:%d-3M2 (sim 0.0)" % (chip["family"], chip["nvm"], chip["debug"])
    return text.encode("ascii").ljust(32, b"\0")[:32]


class Chip:
    """The memories and the UPDI/NVM state of one chip."""

    def __init__(self, part_id, mode, state_file=None):
        self.id, self.mode, self.state_file = part_id, mode, state_file
        self.p = CHIPS[part_id]
        p = self.p
        self.flash = bytearray(b"\xff" * p["flash_size"])
        self.eeprom = bytearray(b"\xff" * p["eeprom_size"])
        self.userrow = bytearray(b"\xff" * p["userrow_size"])
        self.fuses = bytearray(p["fuse_defaults"].get(i, 0xFF) for i in range(p["fuse_count"]))
        self.lock = bytearray(RWLOCK[p["nvm"]] if mode == "locked" else NOLOCK[p["nvm"]])
        if state_file and os.path.exists(state_file):
            self.load(state_file)
        self.locked = self.lock_set()
        self.keys = 0
        self.nvmprog = self.urowprog = self.in_reset = False
        self.urow_buffer = {}
        self.page_buffer = {}
        self.command = 0
        self.busy_reads = 0
        self.nvm_addr = self.nvm_data = 0
        self.dirty = False

    # -- state file -------------------------------------------------------------------------------
    def load(self, path):
        with open(path) as f:
            s = json.load(f)
        if s.get("chip") != self.id:
            raise SystemExit("target: %s holds a %s, not a %s" % (path, s.get("chip"), self.id))
        for name in ("flash", "eeprom", "userrow", "fuses", "lock"):
            data = bytes.fromhex(s[name]) if name != "flash" else self.unpack_flash(s[name])
            getattr(self, name)[:] = data

    def unpack_flash(self, pages):
        flash = bytearray(b"\xff" * self.p["flash_size"])
        for start, data in pages.items():
            b = bytes.fromhex(data)
            flash[int(start, 16):int(start, 16) + len(b)] = b
        return flash

    def save(self):
        if not self.state_file:
            return
        page = self.p["flash_page"]
        flash = {"%06x" % a: self.flash[a:a + page].hex() for a in range(0, len(self.flash), page)
                 if any(b != 0xFF for b in self.flash[a:a + page])}
        state = {"chip": self.id, "signature": self.p["signature"].hex(), "fuses": self.fuses.hex(),
                 "lock": self.lock.hex(), "userrow": self.userrow.hex(), "eeprom": self.eeprom.hex(),
                 "flash": flash}
        tmp = self.state_file + ".tmp"
        with open(tmp, "w") as f:
            json.dump(state, f, indent=1)
        os.replace(tmp, self.state_file)
        self.dirty = False

    # -- chip-level behaviour ---------------------------------------------------------------------
    def lock_set(self):
        return bytes(self.lock) != NOLOCK[self.p["nvm"]]

    def eesave(self):
        return bool(self.fuses[5] & 0x01)   # SYSCFG0 (fuse5) bit 0, FUSE_EESAVE_bm in avr-libc's headers

    def chip_erase(self):
        if self.mode == "badverify":
            return
        self.flash[:] = b"\xff" * len(self.flash)
        if not self.eesave():
            self.eeprom[:] = b"\xff" * len(self.eeprom)
        self.lock[:] = NOLOCK[self.p["nvm"]]
        self.dirty = True

    def reset(self, value):
        """ASI_RESET_REQ: 0x59 holds the chip in reset, anything else releases it; keys act at release."""
        if value == RESET_REQ_VALUE:
            self.in_reset = True
            return
        if not self.in_reset:
            return
        self.in_reset = False
        if self.keys & KEY_CHIPERASE:
            self.chip_erase()
            self.keys &= ~KEY_CHIPERASE
        self.locked = self.lock_set()     # lock bits are read at reset
        self.nvmprog = bool(self.keys & KEY_NVMPROG) and not self.locked
        if self.keys & KEY_UROWWRITE:
            self.urowprog, self.urow_buffer = True, {}
        self.page_buffer, self.command = {}, 0

    def disable(self):
        """CTRLB UPDIDIS: UPDI lets go, the keys and programming modes end, the chip runs."""
        self.keys, self.nvmprog, self.urowprog, self.in_reset = 0, False, False, False
        self.locked = self.lock_set()
        self.page_buffer, self.command = {}, 0
        self.save()

    def sys_status(self):
        return ((SYS_LOCKSTATUS if self.locked else 0) | (SYS_NVMPROG if self.nvmprog else 0)
                | (SYS_UROWPROG if self.urowprog else 0) | (SYS_RSTSYS if self.in_reset else 0))

    def urow_final(self):
        if self.urowprog:
            if self.mode != "badverify":
                for offset, value in self.urow_buffer.items():
                    self.userrow[offset] = value
                self.dirty = True
            self.urowprog, self.urow_buffer = False, {}

    # -- the bus ----------------------------------------------------------------------------------
    def region(self, addr):
        """(memory, offset, kind) for an address in the NVM, or None."""
        p = self.p
        spans = [(p["flash_offset"], self.flash, "flash"), (p["eeprom"], self.eeprom, "eeprom"),
                 (p["userrow"], self.userrow, "userrow"), (p["fuses"], self.fuses, "fuse"),
                 (p["lock"], self.lock, "lock"), (0x1100, p["signature"], "signature")]
        for start, mem, kind in spans:
            if start <= addr < start + len(mem):
                return mem, addr - start, kind
        return None

    def read(self, addr):
        nvm = addr - 0x1000
        if 0 <= nvm < 0x40:
            if nvm == NVM_STATUS:
                if self.busy_reads:
                    self.busy_reads -= 1
                    return STATUS_FBUSY | STATUS_EEBUSY
                return 0
            if nvm == NVM_CTRLA:
                return self.command if self.p["nvm"] == 2 else 0
            return 0
        if self.locked:
            return 0x00
        r = self.region(addr)
        return r[0][r[1]] if r else 0x00

    def write(self, addr, value):
        nvm = addr - 0x1000
        if 0 <= nvm < 0x40:
            self.write_nvmctrl(nvm, value)
            return
        if self.locked:
            return
        r = self.region(addr)
        if r is None:
            return
        mem, offset, kind = r
        if self.urowprog and kind == "userrow":
            self.urow_buffer[offset] = value
        elif self.p["nvm"] == 0:
            if kind in ("flash", "eeprom", "userrow"):
                self.page_buffer[addr] = value
        else:
            self.write_v2(mem, offset, kind, value)

    def write_nvmctrl(self, reg, value):
        if reg == NVM_ADDRL:
            self.nvm_addr = (self.nvm_addr & 0xFF00) | value
        elif reg == NVM_ADDRH:
            self.nvm_addr = (self.nvm_addr & 0x00FF) | value << 8
        elif reg == NVM_DATAL:
            self.nvm_data = value
        elif reg == NVM_CTRLA:
            if self.p["nvm"] == 0:
                self.command_v0(value)
            else:
                self.command_v2(value)

    def effective(self):
        """NVM commands act only in NVM programming mode, and never in "badverify"."""
        return self.nvmprog and self.mode != "badverify"

    def command_v0(self, cmd):
        self.busy_reads = 1
        if cmd == V0_PAGE_BUFFER_CLR:
            self.page_buffer = {}
            return
        if not self.effective():
            self.page_buffer = {}
            return
        if cmd in (V0_WRITE_PAGE, V0_ERASE_PAGE, V0_ERASE_WRITE_PAGE):
            self.commit_page(erase=cmd != V0_WRITE_PAGE, write=cmd != V0_ERASE_PAGE)
        elif cmd == V0_CHIP_ERASE:
            self.chip_erase()
        elif cmd == V0_ERASE_EEPROM:
            self.eeprom[:] = b"\xff" * len(self.eeprom)
            self.dirty = True
        elif cmd == V0_WRITE_FUSE:
            r = self.region(self.nvm_addr)
            if r and r[2] in ("fuse", "lock"):
                r[0][r[1]] = self.nvm_data
                self.dirty = True
        elif cmd != 0:
            print("target: unexpected NVM v0 command 0x%02x" % cmd, file=sys.stderr, flush=True)
        self.page_buffer = {} if cmd != 0 else self.page_buffer

    def commit_page(self, erase, write):
        """The page buffer into its page: Flash erases a whole page, EEPROM and the user row only the
        bytes that were loaded; writing only clears bits (an unerased byte keeps its zeros)."""
        for addr, value in sorted(self.page_buffer.items()):
            mem, offset, kind = self.region(addr)
            if erase and kind == "flash":
                page = self.p["flash_page"]
                start = offset - offset % page
                mem[start:start + page] = b"\xff" * page
            elif erase:
                mem[offset] = 0xFF
        if write:
            for addr, value in self.page_buffer.items():
                mem, offset, _ = self.region(addr)
                mem[offset] &= value
        self.dirty = True

    def command_v2(self, cmd):
        self.command = cmd
        self.busy_reads = 1 if cmd else 0
        if not self.effective():
            return
        if cmd == V2_CHIP_ERASE:
            self.chip_erase()
        elif cmd == V2_EEPROM_ERASE:
            self.eeprom[:] = b"\xff" * len(self.eeprom)
            self.dirty = True
        elif cmd not in (0x00, 0x01, V2_FLASH_WRITE, V2_FLASH_PAGE_ERASE, V2_EEPROM_WRITE,
                         V2_EEPROM_ERASE_WRITE):
            print("target: unexpected NVM v2 command 0x%02x" % cmd, file=sys.stderr, flush=True)

    def write_v2(self, mem, offset, kind, value):
        """NVM version 2 has no page buffer: a store acts at once by the command in CTRLA."""
        if not self.effective():
            return
        cmd = self.command
        if kind in ("flash", "userrow") and cmd == V2_FLASH_WRITE:
            mem[offset] &= value
        elif kind in ("flash", "userrow") and cmd == V2_FLASH_PAGE_ERASE:
            page = self.p["flash_page"] if kind == "flash" else len(mem)
            start = offset - offset % page
            mem[start:start + page] = b"\xff" * page
        elif kind in ("eeprom", "fuse", "lock") and cmd == V2_EEPROM_ERASE_WRITE:
            mem[offset] = value
        elif kind in ("eeprom", "fuse", "lock") and cmd == V2_EEPROM_WRITE:
            mem[offset] &= value
        else:
            return
        self.busy_reads = 1
        self.dirty = True


class Link:
    """The UPDI link layer: takes the bytes the host sends, one at a time, and gives the bytes to send
    back (the echo first). The instruction decoder is a generator fed with each byte."""

    def __init__(self, chip, trace=False):
        self.chip, self.trace = chip, trace
        self.out = bytearray()
        self.restart()

    def restart(self):
        self.ctrla = 0
        self.enabled = True
        self.repeat = 1
        self.ptr = 0
        self.idle = True
        self.decoder = self.decode()
        next(self.decoder)

    def unexpected(self, what):
        print("target: unexpected %s" % what, file=sys.stderr, flush=True)

    def log(self, text):
        if self.trace:
            print("target: %s" % text, file=sys.stderr, flush=True)

    def feed(self, byte, slow_line=False):
        """One byte from the host; returns the bytes for the host."""
        self.out = bytearray([byte])             # the echo of the shared wire
        if self.chip.mode == "nochip":
            return bytes(self.out)
        if byte == 0x00 and (self.idle or slow_line):
            self.log("break")
            self.restart()
            return bytes(self.out)
        if not self.enabled:
            return bytes(self.out)
        self.decoder.send(byte)
        return bytes(self.out)

    def answer(self, data):
        self.out.extend(data)

    def ack(self):
        if not self.ctrla & CTRLA_RSD:
            self.out.append(ACK)

    def decode(self):
        chip = self.chip
        addr_bytes = {0: 1, 1: 2, 2: 3}
        while True:
            self.idle = True
            b = yield
            self.idle = False
            if b != SYNC:
                self.unexpected("byte 0x%02x where SYNCH was due" % b)
                continue
            op = yield
            repeat, self.repeat = self.repeat, 1
            kind = op & 0xE0
            if kind in (0x00, 0x40):                       # LDS / STS
                n = addr_bytes.get((op >> 2) & 3)
                size = (op & 3) + 1
                if n is None or size > 2:
                    self.unexpected("instruction 0x%02x" % op)
                    continue
                addr = 0
                for i in range(n):
                    addr |= (yield) << (8 * i)
                if kind == 0x00:
                    self.log("LDS 0x%06x" % addr)
                    self.answer(chip.read(addr + i) for i in range(size))
                else:
                    self.ack()
                    for i in range(size):
                        value = yield
                        chip.write(addr + i, value)
                    self.log("STS 0x%06x" % addr)
                    self.ack()
            elif kind == 0x20 or kind == 0x60:             # LD / ST through the pointer
                mode, size = (op >> 2) & 3, (op & 3) + 1
                if mode == 2 and kind == 0x60:             # ST ptr: the pointer itself
                    self.ptr = 0
                    for i in range(size):
                        self.ptr |= (yield) << (8 * i)
                    self.log("ST ptr 0x%06x" % self.ptr)
                    self.ack()
                    continue
                if mode == 2 or mode == 3 or size > 2:
                    self.unexpected("instruction 0x%02x" % op)
                    continue
                for _ in range(repeat):
                    if kind == 0x20:
                        self.answer(chip.read(self.ptr + i) for i in range(size))
                    else:
                        for i in range(size):
                            chip.write(self.ptr + i, (yield))
                        self.ack()
                    if mode == 1:
                        self.ptr += size
                self.log("%s *ptr%s x%d" % ("LD" if kind == 0x20 else "ST", "++" if mode else "", repeat))
            elif kind == 0x80:                             # LDCS
                reg = op & 0x0F
                value = {CS_STATUSA: STATUSA_VALUE, CS_CTRLA: self.ctrla, ASI_KEY_STATUS: chip.keys,
                         ASI_SYS_STATUS: chip.sys_status()}.get(reg, 0)
                self.log("LDCS 0x%02x = 0x%02x" % (reg, value))
                self.answer([value])
            elif kind == 0xC0:                             # STCS
                reg, value = op & 0x0F, (yield)
                self.log("STCS 0x%02x 0x%02x" % (reg, value))
                if reg == CS_CTRLA:
                    self.ctrla = value
                elif reg == CS_CTRLB and value & CTRLB_UPDIDIS:
                    chip.disable()
                    self.enabled = False
                elif reg == ASI_RESET_REQ:
                    chip.reset(value)
                elif reg == ASI_SYS_CTRLA and value & SYS_CTRLA_UROW_FINAL:
                    chip.urow_final()
                elif reg == ASI_KEY_STATUS:
                    chip.keys &= ~(value & (KEY_UROWWRITE | KEY_CHIPERASE | KEY_NVMPROG))
            elif kind == 0xA0:                             # REPEAT
                count = 0
                for i in range((op & 3) + 1):
                    count |= (yield) << (8 * i)
                self.repeat = count + 1
            elif kind == 0xE0:                             # KEY or SIB
                length = 8 << (op & 3)
                if op & 0x04:
                    self.log("SIB")
                    self.answer(sib_of(chip.p).ljust(length, b"\0")[:length])
                else:
                    key = bytearray()
                    for _ in range(length):
                        key.append((yield))
                    key = bytes(key[::-1])
                    self.log("KEY %r" % key)
                    if key in KEYS:
                        chip.keys |= KEYS[key]
                    else:
                        self.unexpected("key %r" % key)
            else:
                self.unexpected("instruction 0x%02x" % op)


def serve_fd(fd, link, slave_fd=None):
    """Serves one connection (TCP) or the pseudo-terminal for good (slave_fd given)."""
    while True:
        try:
            ready, _, _ = select.select([fd], [], [], 0.5)
        except InterruptedError:
            continue
        if not ready:
            continue
        try:
            data = os.read(fd, 4096)
        except OSError:
            data = b""
        if not data:
            if slave_fd is None:
                return
            continue
        slow = False
        if slave_fd is not None:
            slow = termios.tcgetattr(slave_fd)[4] == termios.B300
        out = bytearray()
        for byte in data:
            out.extend(link.feed(byte, slow))
        view = memoryview(bytes(out))
        while view:
            written = os.write(fd, view)
            view = view[written:]


def main():
    ap = argparse.ArgumentParser(description="A pretend SerialUPDI chip for avrdude 7.1.")
    ap.add_argument("--chip", default="t1614", choices=sorted(CHIPS))
    ap.add_argument("--mode", default="good", choices=["good", "nochip", "locked", "badverify"])
    ap.add_argument("--state", help="JSON file the chip is read from and saved to")
    ap.add_argument("--tcp", type=int, help="serve avrdude's net: on this local port (0: a free one)")
    ap.add_argument("--trace", action="store_true", help="every instruction on standard error")
    args = ap.parse_args()
    chip = Chip(args.chip, args.mode, args.state)
    link = Link(chip, args.trace)

    def stop(*_):
        chip.save()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if args.tcp is not None:
        server = socket.socket()
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        server.bind(("127.0.0.1", args.tcp))
        server.listen(1)
        print("ready %d" % server.getsockname()[1], flush=True)
        while True:
            conn, _ = server.accept()
            link.restart()
            serve_fd(conn.fileno(), link)
            conn.close()
            chip.save()
    master, slave = os.openpty()
    tty.setraw(slave)      # so that avrdude's saved and restored settings are raw ones too
    print("ready %s" % os.ttyname(slave), flush=True)
    serve_fd(master, link, slave)


if __name__ == "__main__":
    main()
