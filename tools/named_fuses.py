# SPDX-License-Identifier: GPL-3.0-or-later
"""The named fuse bytes of the UPDI and TPI chips, read from avr-libc 2.2.1's device headers.

For a UPDI chip (tinyAVR 0/1/2, megaAVR 0, AVR DA/DB/DD/EA) the header's FUSE module gives every
fuse byte (FUSE_struct: name, place, what it is), every field of it (FUSE_<field>_gm/_gp, or _bm/_bp
for a single bit, under "FUSE.<byte> bit masks and bit positions"), the values a field may take with
their names and meanings (the enums of the FUSE module, FREQSEL_20MHZ_gc = (0x02<<0) /* 20 MHz */),
the factory bytes (FUSE_<byte>_DEFAULT), the lock byte (LOCKBIT or LOCK module, LOCKBITS_DEFAULT),
the signature and the memory sizes. Everything parsed is checked: each field within its byte, no two
fields sharing a bit, each value within its field, every factory byte and the lock's within their
memories; anything unexpected raises HeaderError.

A reduced-core tiny's header (ATtiny102/104) names its configuration bits like a classic chip's
fuses ((unsigned char)~_BV(n), programmed at 0); the ATtiny4/5/9/10/20/40 headers name none, and
fuse_facts.TPI_NO_FUSE_BITS gives them. Standard library only.
"""

import re

MODULE_RE = re.compile(r"^-{20,}\n(\w+) - (.*?)\n-{20,}$", re.MULTILINE)
STRUCT_RE = re.compile(r"typedef struct (\w+)_struct\s*\{(.*?)\}\s*\w+_t;", re.DOTALL)
REGISTER_RE = re.compile(r"^\s*(register8_t|_DWORDREGISTER)\s*\(?\s*(\w+)\s*\)?\s*(?:\[(\d+)\])?\s*;\s*(?:/\*\s*(.*?)\s*\*/)?\s*$")
ENUM_RE = re.compile(r"/\*\s*([^*]*?)\s*\*/\s*typedef enum (\w+)_enum\s*\{(.*?)\}\s*\w+_t;", re.DOTALL)
ENUM_VALUE_RE = re.compile(r"(\w+)_gc\s*=\s*\((0x[0-9A-Fa-f]+)<<(\d+)\),?\s*/\*\s*(.*?)\s*\*/")
MASK_HEADING_RE = re.compile(r"^/\*\s*(\w+)\.(\w+)\s+bit masks and bit positions\s*\*/\s*$")
MASK_RE = re.compile(r"^#define\s+(\w+)_(gm|gp|bm|bp)\s+\(?\s*(0x[0-9A-Fa-f]+|\d+)\s*\)?\s*(?:/\*\s*(.*?)\s*\*/)?\s*$")


class HeaderError(Exception):
    pass


def number(header, text, name):
    match = re.search(rf"^\s*#\s*define\s+{name}\s+\(?\s*(0x[0-9A-Fa-f]+|\d+)U?\s*\)?", text, re.MULTILINE)
    if not match:
        raise HeaderError(f"{header}: no {name}")
    return int(match.group(1), 0)


def modules(text):
    """Module name -> its text, from its heading to the next module's."""
    found = list(MODULE_RE.finditer(text))
    result = {}
    for index, match in enumerate(found):
        end = found[index + 1].start() if index + 1 < len(found) else len(text)
        result.setdefault(match.group(1), text[match.end():end])
    return result


def struct_registers(header, module_text, struct):
    """[(offset, name, caption, size)] of a module's struct, reserved gaps counted."""
    match = next((m for m in STRUCT_RE.finditer(module_text) if m.group(1) == struct), None)
    if not match:
        raise HeaderError(f"{header}: no {struct}_struct")
    registers = []
    offset = 0
    for line in match.group(2).splitlines():
        if not line.strip():
            continue
        reg = REGISTER_RE.match(line)
        if not reg:
            raise HeaderError(f"{header}: cannot read the line '{line.strip()}' of {struct}_struct")
        size = 4 if reg.group(1) == "_DWORDREGISTER" else 1
        count = int(reg.group(3) or 1)
        if not reg.group(2).startswith("reserved"):
            if count != 1:
                raise HeaderError(f"{header}: {struct}.{reg.group(2)} is an array")
            registers.append((offset, reg.group(2), reg.group(4) or "", size))
        offset += size * count
    return registers


def enums(module_text):
    """Enum name -> (caption, [(value, value name, caption, shift)])."""
    result = {}
    for match in ENUM_RE.finditer(module_text):
        values = [(int(v.group(2), 16), v.group(1), v.group(4), int(v.group(3)))
                  for v in ENUM_VALUE_RE.finditer(match.group(3))]
        entries = re.findall(r"\w+_gc\s*=", match.group(3))
        if len(values) != len(entries):
            raise HeaderError(f"enum {match.group(2)}_enum: {len(entries)} entries, {len(values)} read")
        result[match.group(2)] = (match.group(1), values)
    return result


def masks(text, module):
    """Register -> [(field, kind gm/bm, mask, position, caption)] of one module's bit mask section."""
    result = {}
    register = None
    for line in text.splitlines():
        heading = MASK_HEADING_RE.match(line.strip())
        if heading:
            register = heading.group(2) if heading.group(1) == module else None
            if register is not None:
                result.setdefault(register, {})
            continue
        if register is None:
            continue
        if line.startswith("/*"):
            register = None
            continue
        match = MASK_RE.match(line.strip())
        if not match or not match.group(1).startswith(module + "_"):
            continue
        name = match.group(1)[len(module) + 1:]
        entry = result[register].setdefault(name, {})
        entry[match.group(2)] = int(match.group(3), 0)
        if match.group(2) in ("gm", "bm"):
            entry["caption"] = re.sub(r"\s+(group|bit) mask\.?$", "", match.group(4) or "")
    return result


def field_mask(header, register, name, entry, groups, group_bit, width_mask):
    """A field's (mask, shift) from its bit mask entry; None for an entry without one, or for one
    bit of a group field (its name matching group_bit, the group's name first). Refuses a mask that
    is no run of bits starting at its position or does not fit the register's width."""
    if "gm" in entry:
        mask, shift = entry["gm"], entry.get("gp")
    elif "bm" in entry:
        bit = re.fullmatch(group_bit, name)
        if bit and bit.group(1) in groups:
            return None
        mask, shift = entry["bm"], entry.get("bp")
    else:
        return None
    if shift is None or mask == 0 or mask & ~width_mask or (mask >> shift) << shift != mask or not (mask >> shift) & 1:
        raise HeaderError(f"{header}: {register}.{name}: mask 0x{mask:X} and position {shift} do not fit")
    return mask, shift


def fields_of(header, register, entries, register_enums, width_mask):
    """The fields of one register from its bit mask section and the module's enums."""
    groups = {name for name, entry in entries.items() if "gm" in entry}
    fields = []
    used = 0
    for name, entry in entries.items():
        found = field_mask(header, register, name, entry, groups, r"(\w+)_(\d+)", width_mask)
        if found is None:
            continue
        mask, shift = found
        if mask & used:
            raise HeaderError(f"{header}: {register}.{name} shares bits with another field")
        used |= mask
        field = {"name": name, "caption": entry.get("caption", ""), "mask": f"0x{mask:02X}", "shift": shift}
        values = []
        if name in register_enums:
            caption, items = register_enums.pop(name)
            for value, value_name, value_caption, value_shift in items:
                if not value_name.startswith(name + "_"):
                    raise HeaderError(f"{header}: {value_name}_gc is not named after {name}")
                if value_shift != shift or (value << shift) & ~mask:
                    raise HeaderError(f"{header}: {value_name}_gc = ({value:#x}<<{value_shift}) does not fit {name}")
                if any(v["value"] == value for v in values):
                    raise HeaderError(f"{header}: {name} has the value {value:#x} twice")
                values.append({"value": value, "name": value_name[len(name) + 1:], "caption": value_caption})
            field["caption"] = field["caption"] or caption
        field["values"] = values
        fields.append(field)
    return fields


def updi_facts(header, text):
    """The named bytes, sizes and signature of a UPDI chip's header."""
    found = modules(text)
    if "FUSE" not in found:
        raise HeaderError(f"{header}: no FUSE module")
    fuse_enums = enums(found["FUSE"])
    fuse_masks = masks(text, "FUSE")
    fuse_base = number(header, text, r"FUSE\s+\(\*\(FUSE_t\s*\*\)")
    fuse_size = number(header, text, "FUSE_MEMORY_SIZE")
    named = []
    for offset, name, caption, size in struct_registers(header, found["FUSE"], "FUSE"):
        if size != 1 or offset >= fuse_size:
            raise HeaderError(f"{header}: fuse byte {name} at {offset} outside FUSE_MEMORY_SIZE {fuse_size}")
        factory = number(header, text, f"FUSE_{name}_DEFAULT")
        if number(header, text, f"FUSE{offset}_DEFAULT") != factory:
            raise HeaderError(f"{header}: FUSE{offset}_DEFAULT and FUSE_{name}_DEFAULT differ")
        if factory > 0xFF:
            raise HeaderError(f"{header}: FUSE_{name}_DEFAULT 0x{factory:X} is no byte")
        fields = fields_of(header, name, fuse_masks.get(name, {}), fuse_enums, 0xFF)
        named.append({"name": name, "caption": caption, "offset": offset, "address": fuse_base + offset,
                      "size": 1, "factory": factory, "fields": fields})
    if fuse_enums:
        raise HeaderError(f"{header}: FUSE enums that belong to no field: {sorted(fuse_enums)}")
    if set(fuse_masks) - {entry["name"] for entry in named}:
        raise HeaderError(f"{header}: bit masks of fuse bytes the struct does not have")

    # The lock: one byte (LOCKBIT, tinyAVR and megaAVR 0) or a 32-bit key (LOCK, AVR Dx and Ex).
    if "LOCKBIT" in found:
        module, struct, base = "LOCKBIT", "LOCKBIT", number(header, text, r"LOCK_BIT\s+\(\*\(LOCKBIT_t\s*\*\)")
    elif "LOCK" in found:
        module, struct, base = "LOCK", "LOCK", number(header, text, r"LOCK\s+\(\*\(LOCK_t\s*\*\)")
    else:
        raise HeaderError(f"{header}: no LOCKBIT or LOCK module")
    registers = struct_registers(header, found[module], struct)
    if len(registers) != 1:
        raise HeaderError(f"{header}: {struct}_struct has {len(registers)} registers, one expected")
    _, lock_register, lock_caption, lock_size = registers[0]
    lock_enums = {name[len(module) + 1:] if name.startswith(module + "_") else name: entry
                  for name, entry in enums(found[module]).items()}
    lock_masks = masks(text, module).get(lock_register, {})
    # The lock's values are named LB_NOLOCK_gc in a LOCKBIT module but LOCK_KEY_NOLOCK_gc in a LOCK one.
    lock_enums = {name: (caption, [(v, n[len(module) + 1:] if n.startswith(module + "_") else n, c, s)
                                   for v, n, c, s in values])
                  for name, (caption, values) in lock_enums.items()}
    width = (1 << (8 * lock_size)) - 1
    lock_fields = fields_of(header, lock_register, lock_masks, lock_enums, width)
    if lock_enums or not lock_fields:
        raise HeaderError(f"{header}: the lock's values and fields do not go together")
    for field in lock_fields:
        field["mask"] = f"0x{int(field['mask'], 16):0{2 * lock_size}X}"
    lock_factory = number(header, text, "LOCKBITS_DEFAULT")
    if lock_factory > width:
        raise HeaderError(f"{header}: LOCKBITS_DEFAULT 0x{lock_factory:X} does not fit {lock_size} bytes")
    named.append({"name": "LOCK", "caption": lock_caption, "offset": 0, "address": base, "size": lock_size,
                  "factory": lock_factory, "fields": lock_fields})

    for byte in named:
        for field in byte["fields"]:
            mask = int(field["mask"], 16)
            value = (byte["factory"] & mask) >> field["shift"]
            if value << field["shift"] & ~mask:
                raise HeaderError(f"{header}: factory value of {byte['name']}.{field['name']} does not fit")

    user_row = number(header, text, "USER_SIGNATURES_SIZE")
    return {
        "named": named,
        "flash": number(header, text, "PROGMEM_SIZE"),
        "flashPage": number(header, text, "PROGMEM_PAGE_SIZE"),
        "eeprom": number(header, text, "EEPROM_SIZE"),
        "userRow": user_row,
        "signature": (number(header, text, "SIGNATURE_0") << 16) | (number(header, text, "SIGNATURE_1") << 8)
        | number(header, text, "SIGNATURE_2"),
    }


TPI_BIT_RE = re.compile(r"^\s*#\s*define\s+FUSE_(\w+)\s+\(unsigned char\)~_BV\((\d)\)\s*(?:/\*\s*(.*?)\s*\*/)?\s*$",
                        re.MULTILINE)


def tpi_header_bits(header, text):
    """The configuration bits a reduced-core tiny's header names: [(name, bit, caption)], and its LFUSE_DEFAULT."""
    size = number(header, text, "FUSE_MEMORY_SIZE")
    bits = [(m.group(1), int(m.group(2)), m.group(3) or "") for m in TPI_BIT_RE.finditer(text)]
    if size == 0:
        if bits:
            raise HeaderError(f"{header}: FUSE_MEMORY_SIZE 0 but fuse bits")
        return [], None
    if size != 1 or not bits:
        raise HeaderError(f"{header}: FUSE_MEMORY_SIZE {size} with {len(bits)} bits")
    return bits, number(header, text, "LFUSE_DEFAULT")


def tpi_facts(header, text):
    """Sizes and signature of a reduced-core tiny's header: flash from FLASHEND, no EEPROM, no user row."""
    flash = number(header, text, "FLASHEND") + 1
    # None of them has EEPROM: E2END is 0 or missing.
    if re.search(r"^\s*#\s*define\s+E2END\b", text, re.MULTILINE) and number(header, text, "E2END") != 0:
        raise HeaderError(f"{header}: a reduced-core tiny with EEPROM")
    return {
        "flash": flash,
        "eeprom": 0,
        "userRow": 0,
        "signature": (number(header, text, "SIGNATURE_0") << 16) | (number(header, text, "SIGNATURE_1") << 8)
        | number(header, text, "SIGNATURE_2"),
    }
