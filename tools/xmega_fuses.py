# SPDX-License-Identifier: GPL-3.0-or-later
"""The named fuse bytes of the XMEGA chips, read from avr-libc 2.2.1's device headers (iox*.h).

The header's fuse section gives the bytes (NVM_FUSES_struct: FUSEBYTE0..6 and what each one is), their
fields (NVM_FUSES_<field>_gm/_gp, or _bm/_bp for a single bit, under "NVM_FUSES.FUSEBYTE<n> bit masks
and bit positions"), the values a field may take (the *_enum groups, BOD_SAMPLED_gc = (0x01<<0)
/* BOD enabled in sampled mode */) and the lock byte (NVM_LOCKBITS_<field>_gm under
"NVM_LOCKBITS.LOCKBITS", its enums NVM_LB_enum or FUSE_LB_enum). The enums are not always named after
their field: BODPD takes the BOD enum, the watchdog periods WD or WDP, and one enum may serve two fields
at different bit positions (BOD for BODPD and BODACT, WD for WDWP and WDP in the older headers). A
field's values are then the enum's numbers taken relative to the enum's own shift, and each must fit the
field. Anything that does not hold together raises HeaderError: a field outside its byte or sharing a
bit, a value outside its field or given twice, an enum of the fuse section no field takes, a value whose
name and caption name different voltages.

The headers carry no factory bytes: they come from avrdude v8.2's part table (tools/avrdude-8.2/), and
every field must lie inside its byte's bitmask there. What the older headers get wrong, and the chips
without a header, are in CORRECTIONS and STAND_INS below, each with its source. Standard library only.
"""

import pathlib
import re

import avrdude_conf
import named_fuses

HeaderError = named_fuses.HeaderError

AVRDUDE_82_TAG = "v8.2"
AVRDUDE_82_COMMIT = "65dd419fdde8a018f718a07351c674121edba2cd"

# The enums a field's values may come from, in the order tried; the first the header has is taken.
FIELD_ENUMS = {
    "BOOTRST": ["BOOTRST"],
    "TOSCSEL": ["TOSCSEL"],
    "BODPD": ["BODPD", "BOD"],
    "BODACT": ["BODACT", "BOD"],
    "WDWP": ["WDWP", "WD"],
    "WDP": ["WDP", "WD"],
    "SUT": ["SUT"],
    "BODLVL": ["BODLVL"],
}
# Fields that hold a number, not a choice: the JTAG user ID, the E5's fault state of the port pins.
NUMBER_FIELDS = {"JTAGUSERID", "USERID", "VALUE"}
# The lock fields' enums: NVM_BLBB_enum in the older headers, FUSE_BLBB_enum in the newer ones.
LOCK_ENUMS = ["NVM_", "FUSE_"]

# The enums of the fuse and lock bits; one of these that no field takes stops the generator.
FUSE_ENUM_NAMES = {name for names in FIELD_ENUMS.values() for name in names}

STRUCT_RE = re.compile(r"typedef struct NVM_FUSES_struct\s*\{(.*?)\}\s*NVM_FUSES_t;", re.DOTALL)
VOLTS_NAME_RE = re.compile(r"^(\d)V(\d)$")
VOLTS_CAPTION_RE = re.compile(r"^(\d+(?:\.\d+)?) V$")


def all_enums(header, text):
    """Enum name -> (caption, [(value, value name, caption, shift)]) of the whole header; an enum defined twice
    with other values stops the generator."""
    found = {}
    for match in named_fuses.ENUM_RE.finditer(text):
        values = [(int(v.group(2), 16), v.group(1), v.group(4), int(v.group(3)))
                  for v in named_fuses.ENUM_VALUE_RE.finditer(match.group(3))]
        entries = re.findall(r"\w+_gc\s*=", match.group(3))
        if len(values) != len(entries):
            raise HeaderError(f"{header}: enum {match.group(2)}_enum: {len(entries)} entries, {len(values)} read")
        entry = (match.group(1), values)
        if found.setdefault(match.group(2), entry) != entry:
            raise HeaderError(f"{header}: enum {match.group(2)}_enum defined twice")
    return found


def field_values(header, register, field, enum_name, enum, used_shifts, notes=None):
    """A field's values from an enum, each taken relative to the enum's own shift. A value whose caption
    names another voltage than its name ("BODLVL_1V9_gc ... 1.8 V") stops the generator, unless `notes`
    is given: then the name's voltage is taken and the change noted there."""
    mask, shift = int(field["mask"], 16), field["shift"]
    _, items = enum
    values = []
    for value, value_name, caption, value_shift in items:
        if not value_name.startswith(enum_name + "_"):
            raise HeaderError(f"{header}: {value_name}_gc is not named after {enum_name}")
        if (value << shift) & ~mask:
            raise HeaderError(f"{header}: {value_name}_gc = ({value:#x}<<{value_shift}) does not fit "
                              f"{register}.{field['name']}")
        name = value_name[len(enum_name) + 1:]
        if any(v["value"] == value or v["name"] == name for v in values):
            raise HeaderError(f"{header}: {register}.{field['name']} has the value {value:#x} or {name} twice")
        volts_name, volts_caption = VOLTS_NAME_RE.match(name), VOLTS_CAPTION_RE.match(caption)
        if volts_name and volts_caption and float(volts_caption.group(1)) != float(".".join(volts_name.groups())):
            if notes is None:
                raise HeaderError(f"{header}: {value_name}_gc is called {caption}")
            notes.append(f"{value_name}_gc: {'.'.join(volts_name.groups())} V as its name says (the header's "
                         f"caption: {caption})")
            caption = f"{'.'.join(volts_name.groups())} V"
        values.append({"value": value, "name": name, "caption": caption})
        used_shifts.setdefault(enum_name, set()).add(value_shift)
    return sorted(values, key=lambda v: v["value"])


def byte_fields(header, register, entries, enums, taken, used_shifts, enum_names, notes):
    """The fields of one byte from its bit mask section, with their values."""
    fields = []
    used = 0
    groups = {name for name, entry in entries.items() if "gm" in entry}
    for name, entry in entries.items():
        # XMEGA headers name a group's bits without an underscore: BODLVL0 of BODLVL.
        found = named_fuses.field_mask(header, register, name, entry, groups, r"(\w+?)(\d+)", 0xFF)
        if found is None:
            continue
        mask, shift = found
        if mask & used:
            raise HeaderError(f"{header}: {register}.{name} shares bits with another field")
        used |= mask
        field = {"name": name, "caption": entry.get("caption", ""), "mask": f"0x{mask:02X}", "shift": shift,
                 "values": []}
        # Where the header gives the values twice (NVM_LB_enum and FUSE_LB_enum), both must say the same.
        present = [e for e in enum_names(name) if e in enums]
        if name in NUMBER_FIELDS and not present:
            pass
        elif present:
            given = [field_values(header, register, field, e, enums[e], used_shifts, notes) for e in present]
            if any(values != given[0] for values in given[1:]):
                raise HeaderError(f"{header}: {' and '.join(present)} give {register}.{name} different values")
            field["values"] = given[0]
            taken.update(present)
        elif mask & (mask - 1):
            raise HeaderError(f"{header}: {register}.{name} is wider than a bit and no enum gives its values")
        else:
            # A fuse bit of an XMEGA is on when programmed (0).
            field["activeLow"] = True
        fields.append(field)
    return sorted(fields, key=lambda f: -f["shift"])


def xmega_facts(header, text, notes=None):
    """The named bytes (FUSEBYTEn, LOCK last) of an XMEGA header; the factory bytes are left to the caller
    (the headers have none). With `notes` (a list), a value's voltage is taken from its name where its
    caption says another, and each such change is noted there."""
    match = STRUCT_RE.search(text)
    if not match:
        raise HeaderError(f"{header}: no NVM_FUSES_struct")
    registers = []
    offset = 0
    for line in match.group(1).splitlines():
        if not line.strip():
            continue
        reg = named_fuses.REGISTER_RE.match(line)
        if not reg or reg.group(1) != "register8_t" or reg.group(3):
            raise HeaderError(f"{header}: cannot read the line '{line.strip()}' of NVM_FUSES_struct")
        if not reg.group(2).startswith("reserved"):
            if reg.group(2) != f"FUSEBYTE{offset}":
                raise HeaderError(f"{header}: NVM_FUSES_struct has {reg.group(2)} at offset {offset}")
            registers.append((offset, reg.group(2), reg.group(4) or ""))
        offset += 1
    enums = all_enums(header, text)
    fuse_masks = named_fuses.masks(text, "NVM_FUSES")
    lock_masks = named_fuses.masks(text, "NVM_LOCKBITS")
    if set(fuse_masks) - {name for _, name, _ in registers}:
        raise HeaderError(f"{header}: bit masks of fuse bytes NVM_FUSES_struct does not have")
    if set(lock_masks) != {"LOCKBITS"}:
        raise HeaderError(f"{header}: no NVM_LOCKBITS.LOCKBITS bit masks")
    taken, used_shifts = set(), {}
    named = []
    for offset, name, caption in registers:
        fields = byte_fields(header, name, fuse_masks.get(name, {}), enums, taken, used_shifts,
                             lambda field: FIELD_ENUMS.get(field, [field]), notes)
        named.append({"name": name, "caption": caption, "offset": offset, "size": 1, "fields": fields})
    lock_fields = byte_fields(header, "LOCKBITS", lock_masks["LOCKBITS"], enums, taken, used_shifts,
                              lambda field: [prefix + field for prefix in LOCK_ENUMS], notes)
    if not lock_fields or any(not field["values"] for field in lock_fields):
        raise HeaderError(f"{header}: a lock field without values")
    named.append({"name": "LOCK", "caption": "Lock Bits", "offset": 0, "size": 1, "fields": lock_fields})
    left = sorted(name for name in enums if (name in FUSE_ENUM_NAMES or any(
        name.startswith(prefix) and name[len(prefix):] in lock_masks["LOCKBITS"] for prefix in LOCK_ENUMS))
        and name not in taken)
    if left:
        raise HeaderError(f"{header}: fuse or lock enums no field takes: {', '.join(left)}")
    # An enum serving two fields was written for one of them: its shift is that field's.
    for enum_name, shifts in used_shifts.items():
        field_shifts = {f["shift"] for byte in named for f in byte["fields"]
                        if f["values"] and enum_name in (FIELD_ENUMS.get(f["name"], [f["name"]])
                                                          + [p + f["name"] for p in LOCK_ENUMS])}
        if len(shifts) != 1 or not shifts & field_shifts:
            raise HeaderError(f"{header}: enum {enum_name}_enum is at bit {sorted(shifts)}, none of its fields is")

    return named


def header_sizes(header, text):
    """Flash, its page, EEPROM and the signature of an XMEGA header."""
    def num(name):
        return named_fuses.number(header, text, name)
    return {
        "flash": num("PROGMEM_SIZE"),
        # The older headers give the page as PROGMEM_PAGE_SIZE (SPM_PAGESIZE names it), the newer ones as
        # SPM_PAGESIZE alone.
        "flashPage": num("PROGMEM_PAGE_SIZE") if re.search(r"define\s+PROGMEM_PAGE_SIZE\b", text)
        else num("SPM_PAGESIZE"),
        "eeprom": num("EEPROM_SIZE"),
        "signature": (num("SIGNATURE_0") << 16) | (num("SIGNATURE_1") << 8) | num("SIGNATURE_2"),
    }


# ---------------------------------------------------------------------------
# What the headers lack or get wrong, each with its source. The older headers of the XMEGA A (non-U) and
# D chips come from early data sheet revisions: they name bits avrdude 8.2's bitmasks leave out and caption
# brown-out levels otherwise than the values' names.

A_MANUAL = "XMEGA A manual (Atmel 8077I-AVR-11/2012)"
BITMASK = f"avrdude {AVRDUDE_82_TAG}'s bitmask for"

# The older XMEGA A headers (A1, A3, A3B, A4 without U) and their corrections.
A_OLD_HEADERS = ["iox128a1.h", "iox128a3.h", "iox16a4.h", "iox192a3.h", "iox256a3.h", "iox256a3b.h",
                 "iox32a4.h", "iox64a1.h", "iox64a3.h"]
D_OLD_HEADERS = ["iox128d3.h", "iox16d4.h", "iox192d3.h", "iox256d3.h", "iox32d3.h", "iox32d4.h", "iox64d3.h"]

DVSDON_LEFT_OUT = ("FUSEBYTE2", "DVSDON", f"bit 7 is outside {BITMASK} fuse2 (0x43 on the XMEGA A, 0x63 on the "
                   "XMEGA D), and the family's newer avr-libc headers have no DVSDON")


def _a_corrections(header):
    fix = {
        "volts": f"{A_MANUAL} Table 9-2 \"Programmable BODLEVEL setting\": 1.6, 1.9, 2.1, 2.4, 2.6, 2.9, "
                 "3.2 and 3.4 V, as the values' names say",
        "extraValues": [("FUSEBYTE5", "BODLVL", {"value": 0, "name": "3V4", "caption": "3.4 V"},
                         f"{A_MANUAL} Table 9-2: BODLEVEL 000 is 3.4 V")],
        "leaveOut": [DVSDON_LEFT_OUT],
        "add": [("FUSEBYTE4", "RSTDISBL", "iox128a3u.h",
                 f"bit 4 is inside {BITMASK} fuse4 (0x1f); named and captioned as in the XMEGA AU headers")],
    }
    if header in ("iox128a1.h", "iox64a1.h"):
        # These two give BODACT bits 3:2 of FUSEBYTE2.
        fix["leaveOut"].append(("FUSEBYTE2", "BODACT", f"bits 3:2 are outside {BITMASK} fuse2 (0x43)"))
        fix["add"].append(("FUSEBYTE5", "BODACT", "iox128a3.h",
                           f"bits 5:4 are inside {BITMASK} fuse5 (0x3f), where the other XMEGA A headers have it"))
    return fix


def _d_corrections(header):
    fix = {"leaveOut": [DVSDON_LEFT_OUT]}
    if header in ("iox128d3.h", "iox16d4.h", "iox32d4.h", "iox64d3.h"):
        fix["volts"] = ("the values' names (1.9 V to 3.2 V), as iox192d3.h and iox256d3.h of the same family "
                        "caption them; the family's newer headers give 1.8 V to 3.0 V")
    if header not in ("iox32d3.h", "iox256d3.h"):
        fix["add"] = [("FUSEBYTE4", "RSTDISBL", "iox32d3.h",
                       f"bit 4 is inside {BITMASK} fuse4 (0x1e); as in iox32d3.h and iox256d3.h of the same family")]
    if header != "iox32d3.h":
        fix.setdefault("add", []).append(
            ("FUSEBYTE2", "TOSCSEL", "iox32d3.h",
             f"bit 5 is inside {BITMASK} fuse2 (0x63); as in iox32d3.h and the family's newer headers"))
    return fix


CORRECTIONS = {**{h: _a_corrections(h) for h in A_OLD_HEADERS}, **{h: _d_corrections(h) for h in D_OLD_HEADERS}}

AU_MANUAL = "XMEGA AU manual (Atmel 8331B-AVR-03/12) section 4.16, which gives one fuse layout for the AU chips"
# Chips avr-libc 2.2.1 has no header for, or whose header has no fuse section: the fuse section of a chip of
# the same family (its sizes and signature from the chip's own header where there is one, else from avrdude's
# part table).
STAND_INS = {
    "ATxmega128A1U": ("iox128a3u.h", f"iox128a1u.h has no fuse section; {AU_MANUAL}"),
    "ATxmega64A1U": ("iox64a3u.h", f"iox64a1u.h has no fuse section; {AU_MANUAL}"),
    "ATxmega128A1revD": ("iox128a1.h", "no header; the ATxmega128A1's (XMEGA A1)"),
    "ATxmega192A1": ("iox128a1.h", "no header; the ATxmega128A1's (XMEGA A1)"),
    "ATxmega256A1": ("iox128a1.h", "no header; the ATxmega128A1's (XMEGA A1)"),
    "ATxmega64A4": ("iox32a4.h", "no header; the ATxmega32A4's (XMEGA A4)"),
    "ATxmega128A4": ("iox32a4.h", "no header; the ATxmega32A4's (XMEGA A4)"),
    "ATxmega16E5": ("iox32e5.h", "no header; the ATxmega32E5's (XMEGA E5)"),
}

# Sizes a header gets wrong: (key, value, source).
SIZE_CORRECTIONS = {
    "ATxmega64A1U": ("flashPage", 256, "flash page 256 bytes, as avrdude 7.1's and 8.2's part tables (x64a1u) and "
                     "iox64a3u.h for the same flash size give it; iox64a1u.h's PROGMEM_PAGE_SIZE says 512"),
}


def _field(byte, name):
    return next((f for f in byte["fields"] if f["name"] == name), None)


def apply_corrections(header, named, fix, avr_dir):
    """Applies a header's corrections to its named bytes; returns the notes for the facts' sources."""
    notes = []
    by_name = {byte["name"]: byte for byte in named}
    for byte_name, field_name, source in fix.get("leaveOut", []):
        field = _field(by_name[byte_name], field_name)
        if field is None:
            raise HeaderError(f"{header}: no {byte_name}.{field_name} to leave out")
        by_name[byte_name]["fields"].remove(field)
        notes.append(f"{byte_name}.{field_name} left out: {source}")
    for byte_name, field_name, donor, source in fix.get("add", []):
        donor_named = xmega_facts(donor, (avr_dir / donor).read_text(encoding="latin-1"), [])
        field = _field(next(b for b in donor_named if b["name"] == byte_name), field_name)
        if field is None or _field(by_name[byte_name], field_name):
            raise HeaderError(f"{header}: {byte_name}.{field_name} is in {donor}'s and this header's fuses, "
                              "or in neither")
        by_name[byte_name]["fields"].append(field)
        notes.append(f"{byte_name}.{field_name} from {donor}: {source}")
    for byte_name, field_name, value, source in fix.get("extraValues", []):
        field = _field(by_name[byte_name], field_name)
        if field is None or any(v["value"] == value["value"] for v in field["values"]):
            raise HeaderError(f"{header}: {byte_name}.{field_name} has no place for the value {value['name']}")
        field["values"] = sorted(field["values"] + [value], key=lambda v: v["value"])
        notes.append(f"{byte_name}.{field_name} {value['name']}: {source}")
    for byte in named:
        used = 0
        for field in byte["fields"]:
            mask = int(field["mask"], 16)
            if mask & used:
                raise HeaderError(f"{header}: {byte['name']}.{field['name']} overlaps another field")
            used |= mask
        byte["fields"].sort(key=lambda f: -f["shift"])
    return notes


def build(device, code, family, header, avr_dir, package, part, extract, check_bitmask=True):
    """The facts of one XMEGA chip: its named bytes from the header (or a stand-in's), corrected where
    CORRECTIONS says, only the bytes avrdude 7.1's part has, the factory bytes from avrdude 8.2's table and
    every field inside avrdude 8.2's bitmask of its byte."""
    stand_in = STAND_INS.get(device)
    fuse_header = stand_in[0] if stand_in else header
    if not fuse_header:
        raise HeaderError(f"{device}: no header and no stand-in in tools/xmega_fuses.py STAND_INS")
    fix = CORRECTIONS.get(fuse_header, {})
    volt_notes = [] if "volts" in fix else None
    named = xmega_facts(fuse_header, (avr_dir / fuse_header).read_text(encoding="latin-1"), volt_notes)
    notes = apply_corrections(fuse_header, named, fix, avr_dir)
    if volt_notes:
        notes.insert(0, f"FUSEBYTE5.BODLVL captions from {fix['volts']}")
    sources = {}
    if header:
        sizes = header_sizes(header, (avr_dir / header).read_text(encoding="latin-1"))
        sources["header"] = f"{package} avr/{header}: signature, flash and its page size, EEPROM size"
        if device in SIZE_CORRECTIONS:
            key, value, source = SIZE_CORRECTIONS[device]
            sizes[key] = value
            notes.append(source)
    else:
        flash = part["memories"]["flash"]
        sizes = {"flash": flash["size"], "flashPage": flash["page_size"],
                 "eeprom": part["memories"].get("eeprom", {}).get("size", 0), "signature": part["signature"]}
        sources["header"] = f"none in {package}; signature and sizes from avrdude 7.1's part table, part {code}"
    sources["fuses"] = (f"{package} avr/{fuse_header}: fuse bytes (NVM_FUSES_struct), fields (NVM_FUSES_*_gm/_gp, "
                        "_bm/_bp), their values (the enums, each relative to its field's position), lock fields "
                        "(NVM_LOCKBITS_*) and their values"
                        + (f" ({stand_in[1]})" if stand_in else ""))
    if notes:
        sources["corrections"] = "; ".join(notes)
    kept = []
    left = []
    for byte in named:
        byte["memory"] = "lock" if byte["name"] == "LOCK" else f"fuse{byte['offset']}"
        (kept if byte["memory"] in part["memories"] else left).append(byte)
    if left:
        sources["bytesLeftOut"] = (f"{', '.join(b['name'] for b in left)}: avrdude 7.1's part {code} has no memory "
                                   f"{', '.join(b['memory'] for b in left)}")
    theirs = {name for name in part["memories"] if re.fullmatch(r"fuse\d|lock", name)}
    if theirs != {byte["memory"] for byte in kept}:
        raise HeaderError(f"{device}: avrdude 7.1's part {code} has {', '.join(sorted(theirs))}, the header gives "
                          f"{', '.join(sorted(b['memory'] for b in kept))}")
    ours = extract.get(code, {})
    for byte in kept:
        if byte["memory"] not in ours or ours[byte["memory"]][0] is None:
            raise HeaderError(f"{device}: avrdude 8.2's part {code} gives no initval for {byte['memory']}")
        byte["factory"], bitmask = ours[byte["memory"]]
        if check_bitmask:
            for field in byte["fields"]:
                mask = int(field["mask"], 16)
                if mask & ~bitmask:
                    raise HeaderError(f"{device}: {byte['name']}.{field['name']} (mask 0x{mask:02X}) is outside "
                                      f"avrdude 8.2's bitmask 0x{bitmask:02X} for {byte['memory']}")
    sources["factory"] = f"factory bytes: {EXTRACT_SOURCE}; every field checked to lie inside its byte's bitmask there"
    return {
        "device": device,
        "avrdude": code,
        "family": family,
        "interface": "PDI",
        "signature": f"0x{sizes['signature']:06X}",
        "flash": sizes["flash"],
        "flashPage": sizes["flashPage"],
        "eeprom": sizes["eeprom"],
        "userRow": 0,
        "sources": sources,
        "named": kept,
    }

# ---------------------------------------------------------------------------
# avrdude v8.2's factory bytes and bitmasks (tools/avrdude-8.2/xmega-fuses.txt, extracted from its
# avrdude.conf.in by write_extract).

EXTRACT_FILE = pathlib.Path(__file__).resolve().parent / "avrdude-8.2" / "xmega-fuses.txt"
EXTRACT_SOURCE = (f"avrdude {AVRDUDE_82_TAG}'s src/avrdude.conf.in (github.com/avrdudes/avrdude, commit "
                  f"{AVRDUDE_82_COMMIT}), memory initval and bitmask with parents resolved; extract in "
                  "tools/avrdude-8.2/xmega-fuses.txt")


def write_extract(conf, parts, target=EXTRACT_FILE):
    """Writes the initval and bitmask of every fuse and lock memory of the given parts, as avrdude 8.2's
    avrdude.conf.in gives them (parents resolved; -1 where it gives none, its default)."""
    table = avrdude_conf.read_parts(conf)
    lines = [f"# avrdude {AVRDUDE_82_TAG} src/avrdude.conf.in (commit {AVRDUDE_82_COMMIT}), GPL-2.0-or-later:",
             "# the fuse and lock memories of the XMEGA parts, written by tools/xmega_fuses.py --extract.",
             "# part memory initval bitmask (-1: not given, avrdude's default, every bit)"]
    for code in parts:
        memories = table[code]["memories"]
        for name in sorted(m for m in memories if re.fullmatch(r"fuse\d|lock", m)):
            memory = memories[name]
            initval, bitmask = memory.get("initval", -1), memory.get("bitmask", -1)
            lines.append(f"{code} {name} {initval if initval < 0 else f'0x{initval:02x}'} "
                         f"{bitmask if bitmask < 0 else f'0x{bitmask:02x}'}")
    pathlib.Path(target).write_text("\n".join(lines) + "\n", encoding="utf-8")


def read_extract(path=EXTRACT_FILE):
    """part -> memory -> (initval or None, bitmask); a bitmask of -1 is every bit of the byte."""
    result = {}
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        if not line.strip() or line.startswith("#"):
            continue
        code, memory, initval, bitmask = line.split()
        initval, bitmask = int(initval, 0), int(bitmask, 0)
        result.setdefault(code, {})[memory] = (None if initval < 0 else initval, 0xFF if bitmask < 0 else bitmask)
    return result


if __name__ == "__main__":
    import argparse
    import sys
    parser = argparse.ArgumentParser(description="writes tools/avrdude-8.2/xmega-fuses.txt from avrdude 8.2's "
                                                 "avrdude.conf.in")
    parser.add_argument("--extract", metavar="AVRDUDE_CONF_IN", required=True,
                        help="avrdude.conf.in of avrdude v8.2 (git show v8.2:src/avrdude.conf.in)")
    args = parser.parse_args()
    installed = avrdude_conf.read_parts("/etc/avrdude.conf")
    write_extract(args.extract, sorted(code for code, part in installed.items()
                                       if not code.startswith(".") and "PM_PDI" in part["prog_modes"]))
    sys.exit(0)
