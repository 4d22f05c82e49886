#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compares the XMEGA chips' committed fuse facts (src/fuses/facts/ATxmega*.json) with avrdude's part tables.

For every XMEGA part of the installed avrdude (7.1, /etc/avrdude.conf) it checks that
  - a facts file names the part, and its bytes are exactly the part's fuse and lock memories;
  - each byte's factory value is avrdude 8.2's initval for that memory (tools/avrdude-8.2/xmega-fuses.txt);
  - each field lies inside avrdude 8.2's bitmask for its byte.
It prints every difference and the counts, and exits 1 when there is any. --self-test plants one fault of
each kind into a copy of the facts (and four into a small header the reader must refuse) and checks that
each is found.

usage: check_xmega.py [--facts DIR] [--conf FILE] [--quiet] [--self-test]
"""

import argparse
import copy
import glob
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.dont_write_bytecode = True  # no __pycache__ in the checkout
sys.path.insert(0, HERE)
import avrdude_conf  # noqa: E402
import xmega_fuses  # noqa: E402

KINDS = ("missing", "memories", "factory", "bitmask")


def load_facts(folder):
    """avrdude code -> facts of every PDI chip in the folder."""
    result = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        with open(path, encoding="utf-8") as file:
            facts = json.load(file)
        if facts.get("interface") == "PDI":
            result[facts["avrdude"]] = facts
    return result


def compare(facts_by_code, parts, extract):
    """Differences by kind: [text]."""
    out = {kind: [] for kind in KINDS}
    codes = sorted(code for code, part in parts.items() if not code.startswith(".") and "PM_PDI" in part["prog_modes"])
    for code in codes:
        facts = facts_by_code.get(code)
        if facts is None:
            out["missing"].append(f"{code}: no facts file")
            continue
        theirs = sorted(m for m in parts[code]["memories"] if re.fullmatch(r"fuse\d|lock", m))
        ours = sorted(byte["memory"] for byte in facts["namedFuses"])
        if ours != theirs:
            out["memories"].append(f"{facts['device']}: bytes {', '.join(ours)}, avrdude 7.1 has {', '.join(theirs)}")
        for byte in facts["namedFuses"]:
            initval, bitmask = extract.get(code, {}).get(byte["memory"], (None, 0xFF))
            factory = int(byte["factory"], 16)
            if factory != initval:
                out["factory"].append(f"{facts['device']} {byte['name']}: factory 0x{factory:02X}, avrdude 8.2's "
                                      f"initval {'none' if initval is None else f'0x{initval:02X}'}")
            for field in byte["fields"]:
                mask = int(field["mask"], 16)
                if mask & ~bitmask:
                    out["bitmask"].append(f"{facts['device']} {byte['name']}.{field['name']}: mask 0x{mask:02X} "
                                          f"outside avrdude 8.2's bitmask 0x{bitmask:02X}")
    return out, len(codes)


# A header as small as the reader takes: one fuse byte with a two-bit field and its enum, the lock bits.
FIXTURE = """
/* Fuses */
typedef struct NVM_FUSES_struct
{
    register8_t FUSEBYTE0;  /* Test Byte */
} NVM_FUSES_t;

/* BOD operation */
typedef enum BOD_enum
{
    BOD_SAMPLED_gc = (0x01<<0),  /* BOD enabled in sampled mode */
    BOD_DISABLED_gc = (0x03<<0),  /* BOD Disabled */
} BOD_t;

/* Brown Out Detection Voltage Level */
typedef enum BODLVL_enum
{
    BODLVL_1V6_gc = (0x01<<4),  /* 1.6 V */
} BODLVL_t;

/* Lock bits */
typedef enum NVM_LB_enum
{
    NVM_LB_NOLOCK_gc = (0x03<<0),  /* No locks */
} NVM_LB_t;

/* NVM_FUSES.FUSEBYTE0  bit masks and bit positions */
#define NVM_FUSES_BODPD_gm  0x03  /* BOD Operation in Power-Down Mode group mask. */
#define NVM_FUSES_BODPD_gp  0  /* BOD Operation in Power-Down Mode group position. */
#define NVM_FUSES_BODLVL_gm  0x70  /* Brown Out Detection Voltage Level group mask. */
#define NVM_FUSES_BODLVL_gp  4  /* Brown Out Detection Voltage Level group position. */

/* NVM_LOCKBITS.LOCKBITS  bit masks and bit positions */
#define NVM_LOCKBITS_LB_gm  0x03  /* Lock Bits group mask. */
#define NVM_LOCKBITS_LB_gp  0  /* Lock Bits group position. */
"""

HEADER_FAULTS = [
    ("a value outside its field", "BOD_DISABLED_gc = (0x03<<0)", "BOD_DISABLED_gc = (0x04<<0)", "does not fit"),
    ("an enum no field takes", "/* Lock bits */",
     "/* Start-up Time */\ntypedef enum SUT_enum\n{\n    SUT_0MS_gc = (0x03<<2),  /* 0 ms */\n} SUT_t;\n\n/* Lock bits */",
     "no field takes"),
    ("a level captioned otherwise than named", "/* 1.6 V */", "/* 1.8 V */", "is called 1.8 V"),
    ("an enum at another bit than its field", "BODLVL_1V6_gc = (0x01<<4)", "BODLVL_1V6_gc = (0x01<<3)",
     "none of its fields is"),
]


def self_test(facts_by_code, parts, extract):
    """One planted fault of each kind, each of which the comparison or the header reader must find."""
    ok = True
    try:
        xmega_fuses.xmega_facts("fixture.h", FIXTURE)
    except xmega_fuses.HeaderError as error:
        print(f"self-test: the clean fixture header is refused: {error}")
        ok = False
    for what, old, new, message in HEADER_FAULTS:
        assert old in FIXTURE
        try:
            xmega_fuses.xmega_facts("fixture.h", FIXTURE.replace(old, new))
            print(f"self-test: {what}: not refused")
            ok = False
        except xmega_fuses.HeaderError as error:
            if message not in str(error):
                print(f"self-test: {what}: refused for another reason: {error}")
                ok = False

    def planted(kind, change):
        faulty = copy.deepcopy(facts_by_code)
        change(faulty)
        found, _ = compare(faulty, parts, extract)
        return len(found[kind]) == 1

    def factory(facts):  # ATxmega128A1's FUSEBYTE1: avrdude 8.2 says 0x00
        next(b for b in facts["x128a1"]["namedFuses"] if b["name"] == "FUSEBYTE1")["factory"] = "0x01"

    def bitmask(facts):  # DVSDON of the older headers, bit 7 of fuse2: outside 0x43
        byte = next(b for b in facts["x128a3"]["namedFuses"] if b["name"] == "FUSEBYTE2")
        byte["fields"].append({"name": "DVSDON", "caption": "Spike Detector Enable", "mask": "0x80", "shift": 7,
                               "values": []})

    def memories(facts):  # the E5's fault state byte, which avrdude 7.1 does not have
        facts["x8e5"]["namedFuses"].insert(4, {"name": "FUSEBYTE6", "memory": "fuse6", "offset": 6, "size": 1,
                                               "factory": "0xFF", "fields": []})

    def missing(facts):
        del facts["x16e5"]

    for kind, change in (("factory", factory), ("bitmask", bitmask), ("memories", memories), ("missing", missing)):
        if not planted(kind, change):
            print(f"self-test: a planted {kind} fault is not found")
            ok = False
    print("self-test: " + ("every planted fault found" if ok else "FAILED"))
    return 0 if ok else 1


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--facts", default=os.path.join(ROOT, "src", "fuses", "facts"))
    parser.add_argument("--conf", default="/etc/avrdude.conf")
    parser.add_argument("--quiet", action="store_true", help="print the counts only")
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args(argv)
    facts_by_code = load_facts(args.facts)
    parts = avrdude_conf.read_parts(args.conf)
    extract = xmega_fuses.read_extract()
    if args.self_test:
        return self_test(facts_by_code, parts, extract)
    found, count = compare(facts_by_code, parts, extract)
    for kind in KINDS:
        if not args.quiet:
            for line in found[kind]:
                print(f"{kind}: {line}")
    print(f"{count} XMEGA parts: " + ", ".join(f"{kind} {len(found[kind])}" for kind in KINDS))
    return 1 if any(found.values()) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
