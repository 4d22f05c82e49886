#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Generate the part descriptions in companions/part/ and the fuse facts in src/fuses/facts/.

Usage: gen_parts.py [INCLUDE_DIR] [--out OUT_DIR] [--facts-out FACTS_DIR] [--list-out LIST_FILE]
                    [--table-out TABLE_FILE] [--named-include DIR] [--avrdude-conf FILE] [--classic-only]

The device list is tools/devices.txt joined with avrdude's part table (tools/device_table.py); it is
written as TABLE_FILE (default src/base/DeviceTable.inc), the table the program is built with.

The UPDI and TPI chips (the list's chips avrdude reaches over UPDI or TPI) are written from
avr-libc 2.2.1's headers, downloaded from Debian 13 unless --named-include names an extracted copy,
and checked against avrdude's part table: see build_named_facts and tools/named_fuses.py.

INCLUDE_DIR is avr-libc's include folder (default /usr/lib/avr/include); the
device headers are read from its avr/ subfolder. OUT_DIR defaults to
companions/part/ of this checkout, FACTS_DIR to src/fuses/facts/. LIST_FILE
(default tools/parts.cmake) names the devices written, for the build: it embeds
the facts files and copies the part descriptions by that list.

What a device has and what its bits are called comes from the header's fuse
section: FUSE_MEMORY_SIZE, the FUSE_<name> bit definitions under the
"Low/High/Extended Fuse Byte" comments and the LFUSE/HFUSE/EFUSE_DEFAULT
expressions. The lock bits come from the __LOCK_BITS_EXIST and
__BOOT_LOCK_BITS_{0,1}_EXIST macros. A bit's description is the comment on its
definition; the older headers carry none, so the text most other headers use
for the same bit name is taken instead.

The fuse facts (one JSON file per device, embedded in the program) join the
header's bit positions, bit descriptions, factory bytes, signature and memory
sizes with what the fields and lock modes mean, typed from the datasheets in
tools/fuse_facts.py. Each device's facts are built once and the part
description is written from them, so the two files cannot tell different
stories.
A header that includes another chip's header is read together with it, and
only the branches of "#if defined(__AVR_<device>__)" that apply are used. Bits
some headers call SUT_CKSEL0..5 get the datasheets' names CKSEL0..3 and
SUT0..1 (SUT where there is one start-up bit). A factory byte or signature that
fuse_facts.py corrects is written with both values and the source. The
generator refuses a device whose header names a bit the datasheet facts do not
cover, or the other way round, and one whose signature is not the device
table's. A chip avr-libc has no header for (an empty header in the device
table) is described by fuse_facts.NO_HEADER instead, with the source of each fact.

Standard library only.
"""

import argparse
import collections
import json
import os
import pathlib
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
import avrdude_conf  # noqa: E402
import device_files  # noqa: E402
import device_table  # noqa: E402
import fuse_facts  # noqa: E402
import named_fuses  # noqa: E402
import xmega_fuses  # noqa: E402

def read_devices(conf):
    """The device list (tools/devices.txt joined with avrdude's part table, see device_table.py):
    (name, header, avrdude code, signature) of every classic (ISP) chip in list order, and (name,
    header, code, signature, family, interface) of every other chip, and the whole table."""
    table = device_table.load(conf)
    classic = [(d["name"], d["header"], d["code"], d["signature"]) for d in table if d["interface"] == "Isp"]
    named = [(d["name"], d["header"], d["code"], d["signature"], d["family"], d["interface"])
             for d in table if d["interface"] != "Isp"]
    return classic, named, table

# Fuse bytes in the order the program handles them: header section title,
# default macro, element name in the part description.
FUSE_BYTES = [
    ("Low", "LFUSE_DEFAULT", "LOW"),
    ("High", "HFUSE_DEFAULT", "HIGH"),
    ("Extended", "EFUSE_DEFAULT", "EXTENDED"),
]

# Lock bits in pairs: the macro telling that the pair exists, its bit numbers,
# the bits' names and what they guard. All lock bits leave the factory
# unprogrammed.
LOCK_PAIRS = [
    ("__LOCK_BITS_EXIST", (0, 1), ("LB1", "LB2"),
     "Memory lock bit: restricts further programming and verification of flash and EEPROM"),
    ("__BOOT_LOCK_BITS_0_EXIST", (2, 3), ("BLB01", "BLB02"),
     "Boot lock bit: restricts SPM and LPM access to the application section"),
    ("__BOOT_LOCK_BITS_1_EXIST", (4, 5), ("BLB11", "BLB12"),
     "Boot lock bit: restricts SPM and LPM access to the boot loader section"),
]

# Bits that no avr-libc header describes in a comment.
FALLBACK_DESCRIPTIONS = {
    "M103C": "ATmega103 compatibility mode",
    "S8515C": "AT90S4414/8515 compatibility mode",
    "S8535C": "AT90S4434/8535 compatibility mode",
    "M161C": "ATmega161 compatibility mode",
    "SPMEN": "Self-programming enable",
    "SUT": "Select start-up time",
    "ULPOSCSEL0": "Ultra low power oscillator frequency select",
    "ULPOSCSEL1": "Ultra low power oscillator frequency select",
    "ULPOSCSEL2": "Ultra low power oscillator frequency select",
    "BODACT0": "Brown-out detector mode when active",
    "BODACT1": "Brown-out detector mode when active",
    "BODPD0": "Brown-out detector mode when sleeping",
    "BODPD1": "Brown-out detector mode when sleeping",
    "CFD": "Disable clock failure detection",  # ATmega328PB DS40001906C Table 32-5
}

SECTION_RE = re.compile(r"^\s*/\*\s*(Low|High|Extended)\s+Fuse\s+Byte\s*\*/\s*$", re.IGNORECASE)
BIT_RE = re.compile(
    r"^\s*#\s*define\s+FUSE_(\w+)\s+(?:\(\s*unsigned\s+char\s*\)\s*)?~\s*_BV\s*\(\s*(\d)\s*\)\s*"
    r"(?:/\*\s*(.*?)\s*\*/)?\s*$")
DEFAULT_RE = re.compile(r"^\s*#\s*define\s+([LHE]FUSE_DEFAULT)\s+(.+?)\s*$")
SIZE_RE = re.compile(r"^\s*#\s*define\s+FUSE_MEMORY_SIZE\s+(\d+)\s*$")
MACRO_RE = re.compile(r"^\s*#\s*define\s+(__\w+_EXIST)\b")


class HeaderError(Exception):
    pass


INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([\w.]+)"', re.MULTILINE)


def read_text(path):
    """A header's text, followed by the texts of the headers it includes by quoted name (iom48a.h is
    iom48.h with a line added)."""
    text = path.read_text(encoding="latin-1")
    for name in INCLUDE_RE.findall(text):
        included = path.parent / name
        if included.is_file():
            text += "\n" + read_text(included)
    return text


def datasheet_name(name, names):
    """The bit name the datasheets use: some headers call CKSEL3..0 and SUT1..0 together
    SUT_CKSEL5..0; the chips with one start-up bit call it SUT."""
    match = re.fullmatch(r"SUT_CKSEL(\d)", name)
    if not match:
        return name
    number = int(match.group(1))
    if number < 4:
        return f"CKSEL{number}"
    if number == 4 and "SUT_CKSEL5" not in names:
        return "SUT"
    return f"SUT{number - 4}"


def description_pool(avr_dir):
    """Per bit name, the comment texts all headers give it, most used first."""
    counts = collections.defaultdict(collections.Counter)
    for header in sorted(avr_dir.glob("*.h")):
        for line in read_text(header).splitlines():
            match = BIT_RE.match(line)
            if match and match.group(3):
                counts[match.group(1)][" ".join(match.group(3).split())] += 1
    # Ties go to the alphabetically first text so that the output is stable.
    return {name: sorted(texts.items(), key=lambda item: (-item[1], item[0]))[0][0]
            for name, texts in counts.items()}


class NoHeader:
    """Stands for the header of a chip avr-libc has none for: its facts come from fuse_facts.NO_HEADER."""

    def __init__(self, device):
        self.device = device
        self.facts = fuse_facts.NO_HEADER[device]

    def __str__(self):
        return f"{self.device} (tools/fuse_facts.py NO_HEADER)"


def parse_no_header(chip):
    """What parse_device gives, from a NO_HEADER entry."""
    bits = {}
    masks = {}
    for section, names in chip.facts["bits"].items():
        bits[section] = {number: (name, None) for number, name in enumerate(names) if name}
        masks.update({name: (section, number) for number, name in enumerate(names) if name})
    defaults = {macro: f"0x{chip.facts['factory'][section]:02X}" for section, macro, _ in FUSE_BYTES
                if section in chip.facts["factory"]}
    return len(chip.facts["bits"]), bits, masks, defaults, set(chip.facts["lock"])


class FromDeviceFile:
    """Stands for the fuse part of the header of a chip whose fuse facts come from its device file alone
    (fuse_facts.py has no datasheet for it); its sizes are still read from its avr-libc header."""

    def __init__(self, device, header_path, atdf):
        self.device = device
        self.header = header_path
        self.atdf = atdf

    def __str__(self):
        return f"{self.atdf.name}.atdf"


def atdf_bit_names(name, width):
    """The bit names of a device file's fuse field, lowest first: SUT_CKSEL is CKSEL3..0 and SUT1..0 (SUT
    where there is one start-up bit), like the datasheets; other fields wider than a bit are numbered."""
    if width == 1:
        return [name]
    if name in ("SUT_CKSEL", "CKSEL_SUT", "CKSEL"):
        cksel = min(width, 4)
        sut = width - cksel
        return [f"CKSEL{i}" for i in range(cksel)] + (["SUT"] if sut == 1 else [f"SUT{i}" for i in range(sut)])
    return [f"{name}{i}" for i in range(width)]


def parse_device_file(chip):
    """What parse_device gives, from the chip's device file: its fuse registers' fields (captions as the
    bits' descriptions), factory bytes and lock fields."""
    sections = {"low": ("Low", "LFUSE_DEFAULT"), "high": ("High", "HFUSE_DEFAULT"), "ext": ("Extended", "EFUSE_DEFAULT")}
    bits, masks, defaults = {}, {}, {}
    for rname, (_, fields) in chip.atdf.registers.items():
        if rname not in sections:
            raise HeaderError(f"{chip}: fuse register {rname} is not a low, high or extended byte")
        section, macro = sections[rname]
        bits[section] = {}
        for fname, mask, caption, _ in fields:
            numbers = device_files.bits_of(mask)
            for number, name in zip(numbers, atdf_bit_names(fname, len(numbers))):
                bits[section][number] = (name, caption)
                masks[name] = (section, number)
        defaults[macro] = f"0x{device_files.factory(chip.atdf, rname):02X}"
    if [section for section, _, _ in FUSE_BYTES[:len(bits)]] != sorted(bits, key=["Low", "High", "Extended"].index):
        raise HeaderError(f"{chip}: fuse registers {', '.join(bits)} are not the first bytes")
    lock_macros = {"LB": "__LOCK_BITS_EXIST", "BLB0": "__BOOT_LOCK_BITS_0_EXIST", "BLB1": "__BOOT_LOCK_BITS_1_EXIST"}
    macros = {lock_macros[field[0]] for field in chip.atdf.lock_fields if field[0] in lock_macros}
    return len(bits), bits, masks, defaults, macros


def parse_device(path):
    """The fuse and lock facts of one device header."""
    if isinstance(path, NoHeader):
        return parse_no_header(path)
    if isinstance(path, FromDeviceFile):
        return parse_device_file(path)
    section = None
    fuse_size = None
    bits = {}       # section -> {bit number: (name, comment)}
    masks = {}      # bit name -> (section, bit number)
    defaults = {}   # default macro -> expression
    macros = set()
    text = read_text(path)
    header_names = set(re.findall(r"define\s+FUSE_(\w+)", text))
    for line in text.splitlines():
        if (match := SECTION_RE.match(line)):
            section = match.group(1).capitalize()
            bits.setdefault(section, {})
        elif (match := SIZE_RE.match(line)):
            fuse_size = fuse_size or int(match.group(1))
        elif (match := BIT_RE.match(line)):
            if section is None:
                raise HeaderError(f"{path}: FUSE_{match.group(1)} outside a fuse byte section")
            number = int(match.group(2))
            name = datasheet_name(match.group(1), header_names)
            if number in bits[section]:
                raise HeaderError(f"{path}: bit {number} of the {section} fuse byte defined twice")
            bits[section][number] = (name, match.group(3))
            masks[name] = (section, number)
            masks[match.group(1)] = (section, number)  # the default expressions use the header's name
        elif (match := DEFAULT_RE.match(line)):
            defaults.setdefault(match.group(1), match.group(2))
        elif (match := MACRO_RE.match(line)):
            macros.add(match.group(1))
    if fuse_size is None:
        raise HeaderError(f"{path}: no FUSE_MEMORY_SIZE")
    return fuse_size, bits, masks, defaults, macros


CONDITION_RE = re.compile(r"^\s*#\s*(if|elif)\s+(.*)$")


def device_text(path, device):
    """The header's text as the compiler sees it for this device: the branches of
    "#if defined(__AVR_ATmega328__)" (iom328p.h serves the ATmega328 too) that do not apply are
    left out; every other conditional is kept whole."""
    macro = f"__AVR_{device}__"
    kept = []
    stack = []  # per open conditional: (this branch applies, an earlier branch applied, decided by device)
    for line in read_text(path).splitlines():
        stripped = line.strip()
        match = CONDITION_RE.match(line)
        by_device = match and "__AVR_" in match.group(2)
        if match and match.group(1) == "if":
            applies = macro in re.findall(r"__AVR_\w+__", match.group(2)) if by_device else True
            stack.append([applies, applies, bool(by_device)])
            continue
        if match and stack and stack[-1][2]:
            applies = not stack[-1][1] and macro in re.findall(r"__AVR_\w+__", match.group(2))
            stack[-1][0] = applies
            stack[-1][1] |= applies
            continue
        if re.match(r"^#\s*(ifdef|ifndef)\b", stripped):
            stack.append([True, True, False])
            continue
        if re.match(r"^#\s*else\b", stripped) and stack:
            if stack[-1][2]:
                stack[-1][0] = not stack[-1][1]
            continue
        if re.match(r"^#\s*endif\b", stripped) and stack:
            stack.pop()
            continue
        if all(applies for applies, _, _ in stack):
            kept.append(line)
    return "\n".join(kept)


def header_number(path, macro, device=""):
    """The number a #define in the header (or one it includes) stands for; None when there is none."""
    match = re.search(rf"^\s*#\s*define\s+{macro}\s+\(?\s*(0x[0-9A-Fa-f]+|\d+)(\s*-\s*1)?",
                      device_text(path, device), re.MULTILINE)
    if not match:
        return None
    return int(match.group(1), 0) - (1 if match.group(2) else 0)


def header_signature(path, device):
    if isinstance(path, NoHeader):
        return path.facts["signature"]
    if isinstance(path, FromDeviceFile):
        path = path.header
    values = [header_number(path, f"SIGNATURE_{n}", device) for n in range(3)]
    if None in values:
        raise HeaderError(f"{path}: no SIGNATURE_0..2")
    return (values[0] << 16) | (values[1] << 8) | values[2]


def evaluate_default(path, section, expression, masks):
    """The byte an expression like (FUSE_SUT0 & FUSE_CKSEL3) or (0xFF) stands for."""
    value = 0xFF
    for term in expression.replace("(", " ").replace(")", " ").split("&"):
        term = term.strip()
        if term.startswith("FUSE_"):
            name = term[len("FUSE_"):]
            if masks.get(name, (None,))[0] != section:
                raise HeaderError(f"{path}: {term} is not a bit of the {section} fuse byte")
            value &= ~(1 << masks[name][1]) & 0xFF
        else:
            try:
                value &= int(term, 0)
            except ValueError:
                raise HeaderError(f"{path}: cannot evaluate '{term}' in a fuse default") from None
    return value


def add_bit(parent, tag, name, text, default):
    node = ET.SubElement(parent, tag)
    ET.SubElement(node, "NAME").text = name
    ET.SubElement(node, "TEXT").text = text
    ET.SubElement(node, "DEFAULT").text = default


def factory_byte(device, path, section, macro, defaults, masks):
    """The factory byte: avr-libc's default expression, unless the datasheet's fuse table gives
    another value (fuse_facts.FACTORY_FROM_DATASHEET)."""
    value = evaluate_default(path, section, defaults[macro], masks)
    corrected = fuse_facts.FACTORY_FROM_DATASHEET.get(device, {}).get(section.lower())
    return corrected[0] if corrected else value


def build_part(device, header, facts):
    """The part description of one device, written from its facts: the window and the write guard
    see the same bits, names, descriptions and factory bytes because both files come from one
    facts object."""
    root = ET.Element("PART", name=device)
    origin = (f"Microchip's device file tools/atdf/{device}.atdf" if "typed_facts" in facts["sources"]["facts"]
              else f"avr-libc's avr/{header}" if header else "tools/fuse_facts.py (avr-libc has no header for it)")
    root.append(ET.Comment(f" Generated by tools/gen_parts.py from {origin} "))
    fuse = ET.SubElement(root, "FUSE")
    defaults_found = {}
    for (_, _, tag), byte in zip(FUSE_BYTES, facts["bytes"]):
        if byte is None:
            continue
        defaults_found[tag] = byte["default"]
        add_bits(ET.SubElement(fuse, tag), "FUSE", byte)
    lock = facts["bytes"][len(FUSE_BYTES)]
    add_bits(ET.SubElement(root, "LOCKBIT"), "LOCKBIT", lock)
    return root, defaults_found


def add_bits(group, prefix, byte):
    """One node per named bit of a facts byte; DEFAULT is the factory value of the bit, "0" programmed."""
    for number, (name, text) in enumerate(zip(byte["bits"], byte["texts"])):
        if name:
            add_bit(group, f"{prefix}{number}", name, text, str((byte["default"] >> number) & 1))


def bit_text(path, name, comment, pool):
    """A bit's description: its own comment, else the text most headers give the bit, else ours."""
    text = " ".join(comment.split()) if comment else pool.get(name) or FALLBACK_DESCRIPTIONS.get(name)
    if not text:
        raise HeaderError(f"{path}: no description for FUSE_{name} anywhere")
    return text


# Bits that belong to a field the facts describe as a whole, not as single bits.
CLOCK_BITS = ["CKSEL0", "CKSEL1", "CKSEL2", "CKSEL3", "SUT", "SUT0", "SUT1"]
FIELD_BITS = set(CLOCK_BITS) | {"BODEN", "BODLEVEL", "BODLEVEL0", "BODLEVEL1", "BODLEVEL2", "BOOTSZ0", "BOOTSZ1"}
FACT_GROUPS = [("low", "Low", "LFUSE_DEFAULT"), ("high", "High", "HFUSE_DEFAULT"), ("ext", "Extended", "EFUSE_DEFAULT")]


def memory_sizes(path):
    """Flash and EEPROM bytes and the flash page size, from FLASHEND, E2END and SPM_PAGESIZE."""
    if isinstance(path, NoHeader):
        return path.facts["flash"], path.facts["eeprom"], path.facts["flashPage"]
    if isinstance(path, FromDeviceFile):
        # The ATtiny12 and ATtiny15 cannot write their own flash: no SPM_PAGESIZE, no page size.
        page = header_number(path.header, "SPM_PAGESIZE")
        return path.atdf.flash, path.atdf.eeprom, page or 0
    flash_end = header_number(path, "FLASHEND")
    eeprom_end = header_number(path, "E2END")
    page = header_number(path, "SPM_PAGESIZE")
    if flash_end is None or eeprom_end is None or page is None:
        raise HeaderError(f"{path}: no FLASHEND, E2END or SPM_PAGESIZE")
    return flash_end + 1, eeprom_end + 1, page


def boot_sizes(path, smallest_words, source):
    """The four BOOTSZ1..0 values, from the smallest boot section the datasheet gives: each step
    doubles it; the boot reset address is where the section starts (word address)."""
    flash, _, page = memory_sizes(path)
    sizes = []
    for value in range(4):
        words = smallest_words << (3 - value)
        sizes.append({"words": words, "pages": words * 2 // page, "reset": f"0x{flash // 2 - words:X}"})
    return {"sizes": sizes, "source": source}


def build_facts(device, header, code, path, signature, pool, boot_words=None):
    """The facts of one device: avr-libc's bit positions, descriptions and factory bytes with the
    datasheet facts. Both the facts file and the part description are written from them."""
    from_file = device not in fuse_facts.DATASHEETS and device not in fuse_facts.FAMILIES and \
        not isinstance(path, NoHeader)
    if from_file:
        # No datasheet typed into fuse_facts.py: every bit and meaning from the chip's device file.
        atdf = device_files.load(device)
        if atdf is None:
            raise HeaderError(f"{device}: neither datasheet facts in fuse_facts.py nor a device file "
                              f"tools/atdf/{device}.atdf")
        path = FromDeviceFile(device, path, atdf)
    fuse_size, bits, masks, defaults, macros = parse_device(path)
    if not 1 <= fuse_size <= len(FUSE_BYTES):
        raise HeaderError(f"{path}: unexpected FUSE_MEMORY_SIZE {fuse_size}")
    for index, (section, macro, _) in enumerate(FUSE_BYTES):
        if index < fuse_size and (section not in bits or macro not in defaults):
            raise HeaderError(f"{path}: no {section} fuse byte section or no {macro}")
        if index >= fuse_size and bits.get(section):
            raise HeaderError(f"{path}: {section} fuse bits beyond FUSE_MEMORY_SIZE")
    named_in_header = {name for section in bits.values() for name, _ in section.values()}
    clock_bits = [name for name in CLOCK_BITS if name in named_in_header]
    if from_file:
        try:
            typed = device_files.typed_facts(atdf, clock_bits, named_in_header, memory_sizes(path)[2], boot_words)
        except device_files.DeviceFileError as error:
            raise HeaderError(str(error)) from None
    else:
        typed = fuse_facts.facts(device, clock_bits, named_in_header)
    groups = []
    named = set()
    for index, (name, section, macro) in enumerate(FACT_GROUPS):
        if index >= fuse_size:
            groups.append(None)
            continue
        names = [""] * 8
        texts = [""] * 8
        for number, (bit, comment) in bits[section].items():
            names[number] = bit
            texts[number] = bit_text(path, bit, comment, pool)
            named.add(bit)
        groups.append({"name": name, "default": factory_byte(device, path, section, macro, defaults, masks),
                       "bits": names, "texts": texts})
    lock_names = [""] * 8
    lock_texts = [""] * 8
    for macro, numbers, names, text in LOCK_PAIRS:
        if macro in macros:
            for number, bit in zip(numbers, names):
                lock_names[number] = bit
                lock_texts[number] = text
    # All lock bits, used or not, leave the factory unprogrammed.
    groups.append({"name": "lock", "default": 0xFF, "bits": lock_names, "texts": lock_texts})

    flags = set(typed["flags"]["bits"])
    singles = named - FIELD_BITS
    if flags != singles:
        raise HeaderError(f"{path}: single bits {sorted(singles)} but datasheet facts for {sorted(flags)}")
    for bit in typed["bod"]["bits"] + ([typed["bod"]["enable"]] if typed["bod"]["enable"] else []):
        if bit not in named:
            raise HeaderError(f"{path}: no {bit} for the brown-out facts")
    has_boot = {"BOOTSZ0", "BOOTSZ1"} <= named
    if has_boot != (typed["boot"] is not None):
        raise HeaderError(f"{path}: boot size bits and boot facts do not go together")
    if any(entry is None for entry in typed["clock"]) or len(typed["clock"]) != 1 << len(clock_bits):
        raise HeaderError(f"{device}: the clock facts do not cover all values of {clock_bits}")
    if ("CKOPT" in named) != bool(typed["ckopt"]):
        raise HeaderError(f"{path}: CKOPT and its facts do not go together")
    if typed["boot"] is not None and "smallest" in typed["boot"]:
        typed["boot"] = boot_sizes(path, typed["boot"]["smallest"], typed["boot"]["source"])
    try:
        in_header = header_signature(path, device)
    except HeaderError:
        if not from_file:
            raise
        in_header = None
    signature_source = fuse_facts.SIGNATURE_NOT_FROM_HEADER.get(device)
    if in_header != signature and from_file and atdf.signature == signature:
        given = f"gives 0x{in_header:06X}" if in_header is not None else "gives none"
        signature_source = (f"avr-libc's avr/{header} {given}; 0x{signature:06X} from the installed avrdude's part "
                            f"table ({code}) and {atdf.source('SIGNATURE0..2')}")
    if in_header != signature and not signature_source:
        raise HeaderError(f"{path}: signature {in_header}, the device table says 0x{signature:06X}")
    flash, eeprom, page = memory_sizes(path)
    corrections = {section: {"avr-libc": f"0x{evaluate_default(path, section.capitalize(), defaults[macro], masks):02X}",
                             "datasheet": f"0x{value:02X}", "source": source}
                   for section, (value, source) in fuse_facts.FACTORY_FROM_DATASHEET.get(device, {}).items()
                   for _, sec, macro in FACT_GROUPS if sec.lower() == section}

    cksel_count = sum(1 for name in clock_bits if name.startswith("CKSEL"))
    return {
        "device": device,
        "avrdude": code,
        "signature": f"0x{signature:06X}",
        "flash": flash,
        "eeprom": eeprom,
        "flashPage": page,
        "sources": {
            **({"header": f"avr-libc avr/{header}: signature and sizes",
                "deviceFile": atdf.source("fuse fields, their captions, values and factory bytes, lock fields")}
               if from_file else
               {"header": f"avr-libc avr/{header}: bit positions, factory bytes, signature and sizes"} if header
               else {"header": "none in avr-libc", **fuse_facts.NO_HEADER[device]["sources"]}),
            "datasheet": typed["datasheet"],
            "facts": "tools/device_files.py typed_facts" if from_file else "tools/fuse_facts.py",
            **({"signature": signature_source} if signature_source else {}),
            **({"factory": corrections} if corrections else {}),
        },
        "bytes": groups,
        "clockBits": clock_bits,
        # One entry per value of the clock field, named by its CKSEL and SUT bits for the reader.
        "clock": [{"cksel": f"{index & ((1 << cksel_count) - 1):0{cksel_count}b}",
                   "sut": f"{index >> cksel_count:0{len(clock_bits) - cksel_count}b}", **entry}
                  for index, entry in enumerate(typed["clock"])],
        "ckopt": typed["ckopt"],
        "bod": typed["bod"],
        "boot": typed["boot"],
        "lock": typed["lock"],
        "flags": typed["flags"],
    }



# ---------------------------------------------------------------------------
# The UPDI and TPI chips: named fuse bytes from avr-libc 2.2.1's headers (Debian 13's avr-libc package,
# fetched by fetch_avr_libc), checked against the installed avrdude's part table.

AVR_LIBC_SUITE = "trixie"  # Debian 13
AVR_LIBC_VERSION = "1:2.2.1-1"
AVRDUDE_CONF = "/etc/avrdude.conf"


def fetch_avr_libc(work):
    """Downloads Debian 13's avr-libc package with a source list and package lists of its own in `work`
    (the machine's apt configuration is not touched), extracts it there and returns its include folder
    and the package version."""
    work = pathlib.Path(work)
    (work / "lists" / "partial").mkdir(parents=True, exist_ok=True)
    (work / "cache" / "archives" / "partial").mkdir(parents=True, exist_ok=True)
    keyring = "/usr/share/keyrings/debian-archive-keyring.gpg"
    (work / "sources.list").write_text(
        f"deb [signed-by={keyring}] http://deb.debian.org/debian {AVR_LIBC_SUITE} main\n", encoding="utf-8")
    options = ["-o", f"Dir::Etc::SourceList={work / 'sources.list'}", "-o", "Dir::Etc::SourceParts=-",
               "-o", f"Dir::State::Lists={work / 'lists'}", "-o", f"Dir::Cache={work / 'cache'}",
               "-o", "Debug::NoLocking=1"]
    if os.geteuid() == 0:
        options += ["-o", "APT::Sandbox::User=root"]  # the private folders are not the _apt user's
    for step in (["update", "-qq"], ["download", "-qq", f"avr-libc={AVR_LIBC_VERSION}"]):
        done = subprocess.run(["apt-get", *options, *step], cwd=work, capture_output=True, text=True)
        if done.returncode != 0:
            raise HeaderError(f"apt-get {step[0]} for Debian {AVR_LIBC_SUITE}'s avr-libc failed "
                              f"(is deb.debian.org reachable?): {done.stderr.strip() or done.stdout.strip()}")
    packages = sorted(work.glob("avr-libc_*.deb"))
    if len(packages) != 1:
        raise HeaderError(f"apt-get download left {len(packages)} avr-libc packages in {work}")
    version = subprocess.run(["dpkg-deb", "-f", str(packages[0]), "Version"], capture_output=True, text=True,
                             check=True).stdout.strip()
    if version != AVR_LIBC_VERSION:
        raise HeaderError(f"downloaded avr-libc {version}, expected {AVR_LIBC_VERSION}")
    subprocess.run(["dpkg-deb", "-x", str(packages[0]), str(work / "root")], check=True)
    return work / "root" / "usr" / "lib" / "avr" / "include", version


def conf_memory(part, name, code):
    memory = part["memories"].get(name)
    if memory is None:
        raise HeaderError(f"avrdude part {code} has no memory {name}")
    return memory


def memory_name(part, byte, code):
    """The avrdude memory a named byte is read and written with: the byte's own name where avrdude's
    table has it ("osccfg", "syscfg0", "append", "codesize"), else fuseN."""
    for name in (byte["name"].lower(), f"fuse{byte['offset']}"):
        if name in part["memories"]:
            return name
    raise HeaderError(f"avrdude part {code} has no memory for {byte['name']}")


def check_with_avrdude(device, code, facts, part):
    """Signature, sizes and every named byte's memory as avrdude's part table has them."""
    def fail(what, ours, theirs):
        raise HeaderError(f"{device}: {what} {ours}, avrdude's part {code} says {theirs}")
    if part["desc"] != device:
        fail("name", device, part["desc"])
    if part["signature"] != int(facts["signature"], 16):
        fail("signature", facts["signature"], f"0x{part['signature']:06X}")
    flash = conf_memory(part, "flash", code)
    if flash["size"] != facts["flash"]:
        fail("flash", facts["flash"], flash["size"])
    if "flashPage" in facts and flash.get("page_size") != facts["flashPage"]:
        fail("flash page", facts["flashPage"], flash.get("page_size"))
    for key, memory in (("eeprom", "eeprom"), ("userRow", "userrow")):
        theirs = part["memories"].get(memory, {}).get("size", 0)
        if theirs != facts[key]:
            fail(key, facts[key], theirs)
    for byte in facts["namedFuses"]:
        memory = conf_memory(part, byte["memory"], code)
        if memory["size"] != byte["size"]:
            fail(f"{byte['name']} size", byte["size"], memory["size"])
        if "address" in byte and memory.get("offset") != int(byte["address"], 16):
            fail(f"{byte['name']} address", byte["address"], hex(memory.get("offset", -1)))


def json_byte(byte):
    """One named byte as the facts file has it: numbers in hex where the datasheets write them so."""
    digits = 2 * byte["size"]
    out = {"name": byte["name"], "caption": byte["caption"], "memory": byte["memory"], "offset": byte["offset"]}
    if byte.get("address") is not None:
        out["address"] = f"0x{byte['address']:04X}"
    out.update({"size": byte["size"], "factory": f"0x{byte['factory']:0{digits}X}", "fields": []})
    for field in byte["fields"]:
        entry = {"name": field["name"], "caption": field["caption"],
                 "mask": f"0x{int(str(field['mask']), 0):0{digits}X}", "shift": field["shift"]}
        if field.get("activeLow"):
            entry["activeLow"] = True
        entry["values"] = [{"value": value["value"], "name": value["name"], "caption": value["caption"]}
                           for value in field["values"]]
        out["fields"].append(entry)
    return out


def tpi_field(name, bit, caption):
    return {"name": name, "caption": caption, "mask": 1 << bit, "shift": bit, "activeLow": True, "values": []}


def typed_field(field):
    return {"name": field["name"], "caption": field["caption"], "mask": field["mask"], "shift": field["shift"],
            "values": [{"value": v, "name": n, "caption": c} for v, n, c in field["values"]]}


def correct_named_fields(device, family, named, sources):
    """Puts in the fields the header leaves out and renames the ones it names otherwise than the data sheet
    (fuse_facts.UPDI_FIELDS_FROM_DATASHEET, UPDI_FIELD_NAMES), each with its source."""
    bytes_by_name = {byte["name"]: byte for byte in named}
    notes = []
    for byte_name, field, source in fuse_facts.UPDI_FIELDS_FROM_DATASHEET.get(device, []):
        byte = bytes_by_name[byte_name]
        mask = field["mask"]
        if any(int(f["mask"], 16) & mask for f in byte["fields"]):
            raise HeaderError(f"{device}: {byte_name}.{field['name']} from the data sheet overlaps a field the header has")
        byte["fields"].append({**field, "mask": f"0x{mask:02X}", "values": list(field["values"])})
        byte["fields"].sort(key=lambda f: f["shift"])
        notes.append(f"{byte_name}.{field['name']}: {source}")
    for (byte_name, field_name), (name, source) in fuse_facts.UPDI_FIELD_NAMES.get(family, {}).items():
        field = next((f for f in bytes_by_name[byte_name]["fields"] if f["name"] == field_name), None)
        if field is None:
            raise HeaderError(f"{device}: no {byte_name}.{field_name} to call {name}")
        field["name"] = name
        notes.append(f"{byte_name}.{name}: {source}")
    if notes:
        sources["corrections"] = "; ".join(notes)
        print(f"{device}: {sources['corrections']}")


def build_xmega_facts(device, header, code, signature, family, avr_dir, package, part, extract):
    """The facts of one XMEGA chip (tools/xmega_fuses.py), checked against avrdude 7.1's part table."""
    built = xmega_fuses.build(device, code, family, header, avr_dir, package, part, extract)
    if int(built["signature"], 16) != signature:
        raise HeaderError(f"{device}: signature {built['signature']}, the device table says 0x{signature:06X}")
    sources = built["sources"]
    sources["avrdude"] = (f"checked against avrdude 7.1's part table ({AVRDUDE_CONF}), part {code}: signature, "
                          "memory sizes, each byte's memory and its size")
    facts = {key: value for key, value in built.items() if key != "named"}
    facts["namedFuses"] = [json_byte(byte) for byte in built["named"]]
    check_with_avrdude(device, code, facts, part)
    return facts


def build_named_facts(device, header, code, signature, family, interface, avr_dir, version, part, extract=None):
    """The facts of one UPDI, TPI or PDI chip."""
    package = f"avr-libc {version} (Debian 13 package avr-libc)"
    if interface == "Pdi":
        return build_xmega_facts(device, header, code, signature, family, avr_dir, package, part,
                                 extract if extract is not None else xmega_fuses.read_extract())
    sources = {}
    if interface == "Updi":
        stand_in = fuse_facts.UPDI_NO_HEADER.get(device)
        if bool(stand_in) == bool(header):
            raise HeaderError(f"{device}: a header in the device table and a stand-in in fuse_facts.py, or neither")
        path = avr_dir / (stand_in["header"] if stand_in else header)
        parsed = named_fuses.updi_facts(path.name, path.read_text(encoding="latin-1"))
        if stand_in:
            flash = conf_memory(part, "flash", code)
            parsed.update({"signature": part["signature"], "flash": flash["size"], "flashPage": flash["page_size"],
                           "eeprom": conf_memory(part, "eeprom", code)["size"],
                           "userRow": conf_memory(part, "userrow", code)["size"]})
            sources["header"] = (f"none in {package}: fuse bytes, fields, values, factory bytes and lock from "
                                 f"avr/{stand_in['header']} ({stand_in['like']}, the same family and pin count)")
            sources["sizes"] = (f"avrdude 7.1's part table ({AVRDUDE_CONF}), part {code}: signature, flash and its "
                                "page size, EEPROM and user row sizes")
        else:
            sources["header"] = (f"{package} avr/{header}: fuse bytes (FUSE_struct), fields (_gm/_gp, _bm/_bp), "
                                 "values and their captions (FUSE enums), factory bytes (FUSE_<byte>_DEFAULT), lock "
                                 "(LOCKBITS_DEFAULT and its values), signature, flash, EEPROM and user row sizes")
        named = parsed["named"]
        correct_named_fields(device, family, named, sources)
        for byte in named:
            byte["memory"] = "lock" if byte["name"] == "LOCK" else memory_name(part, byte, code)
    else:
        path = avr_dir / header
        text = path.read_text(encoding="latin-1")
        parsed = named_fuses.tpi_facts(header, text)
        bits, default = named_fuses.tpi_header_bits(header, text)
        typed = fuse_facts.TPI_NO_FUSE_BITS.get(device)
        if bool(bits) == bool(typed):
            raise HeaderError(f"{header}: configuration bits in the header and in fuse_facts.py, or in neither")
        if bits:
            if default != fuse_facts.TPI_FACTORY["config"]:
                raise HeaderError(f"{header}: LFUSE_DEFAULT 0x{default:02X}")
            fields = [tpi_field(name, bit, fuse_facts.TPI_BIT_CAPTIONS.get(name, "")) for name, bit, _ in bits]
            sources["header"] = (f"{package} avr/{header}: configuration bits and their factory byte "
                                 "(FUSE_<bit>, LFUSE_DEFAULT), signature, flash size")
            sources["captions"] = fuse_facts.TPI_BIT_CAPTIONS_SOURCE
        else:
            fields = [tpi_field(*bit) for bit in typed["bits"]] + [typed_field(f) for f in typed["fields"]]
            sources["header"] = f"{package} avr/{header}: signature, flash size (it names no configuration bit)"
            sources["fuses"] = f"configuration bits: {typed['source']} (tools/fuse_facts.py TPI_NO_FUSE_BITS)"
            sources["factory"] = f"factory bytes: {fuse_facts.TPI_FACTORY['source']}"
        sources["lock"] = f"lock: {fuse_facts.TPI_LOCK['source']} (tools/fuse_facts.py TPI_LOCK)"
        used = 0
        for field in fields:
            if field["mask"] & used or field["mask"] > 0xFF:
                raise HeaderError(f"{device}: configuration field {field['name']} overlaps another")
            used |= field["mask"]
        named = [
            {"name": "CONFIG", "caption": "Configuration byte", "memory": "fuse", "offset": 0, "address": None,
             "size": 1, "factory": fuse_facts.TPI_FACTORY["config"], "fields": fields},
            {"name": "LOCK", "caption": "Lock bits", "memory": "lockbits", "offset": 0, "address": None, "size": 1,
             "factory": fuse_facts.TPI_FACTORY["lock"], "fields": [typed_field(fuse_facts.TPI_LOCK["field"])]},
        ]
    if parsed["signature"] != signature:
        if device not in fuse_facts.SIGNATURE_NOT_FROM_HEADER:
            raise HeaderError(f"{path}: signature 0x{parsed['signature']:06X}, the device table says "
                              f"0x{signature:06X}")
        sources["signature"] = fuse_facts.SIGNATURE_NOT_FROM_HEADER[device]
    sources["avrdude"] = (f"checked against avrdude 7.1's part table ({AVRDUDE_CONF}), part {code}: signature, "
                          "memory sizes, each byte's memory, its size and address")
    facts = {
        "device": device,
        "avrdude": code,
        "family": family,
        "interface": interface.upper(),
        "signature": f"0x{signature:06X}",
        "flash": parsed["flash"],
        **({"flashPage": parsed["flashPage"]} if "flashPage" in parsed else {}),
        "eeprom": parsed["eeprom"],
        "userRow": parsed["userRow"],
        "sources": sources,
        "namedFuses": [json_byte(byte) for byte in named],
    }
    check_with_avrdude(device, code, facts, part)
    return facts


def format_json(value, indent=0, flat_from=2):
    """JSON with one line per clock value, fuse byte or lock mode (per fuse field in a named-fuse
    file), so that a diff shows what changed."""
    flat = json.dumps(value, ensure_ascii=False)
    if not isinstance(value, (dict, list)) or indent >= flat_from or (flat_from > 2 and not value):
        return flat
    inner = " " * (indent + 1)
    if isinstance(value, dict):
        items = [f"{inner}{json.dumps(key)}: {format_json(item, indent + 1, flat_from)}" for key, item in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [inner + format_json(item, indent + 1, flat_from) for item in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write_facts(target, facts):
    target.write_bytes((format_json(facts, flat_from=4 if "namedFuses" in facts else 2) + "\n").encode("utf-8"))


def write_list(target, devices, named_devices):
    """The CMake lists of the devices written, so the build names every file it uses."""
    lines = ["# SPDX-License-Identifier: GPL-3.0-or-later",
             "# Written by tools/gen_parts.py: the devices it writes a part description",
             "# (companions/part/<device>sl.xml) and fuse facts (src/fuses/facts/<device>.json) for.",
             "set(QELTA_PART_DEVICES"]
    lines += [f"    {device}" for device in devices]
    lines.append(")")
    lines += ["# The UPDI and TPI chips: named fuse bytes, fuse facts only (src/fuses/facts/<device>.json).",
              "set(QELTA_NAMED_FUSE_DEVICES"]
    lines += [f"    {device}" for device in named_devices]
    lines.append(")")
    target.write_bytes(("\n".join(lines) + "\n").encode("utf-8"))


def main(argv):
    """Runs the generator; a chip added with --add that the generator refuses is taken off the list again."""
    before = device_table.LIST_FILE.read_bytes()
    result = generate(argv)
    if result != 0 and device_table.LIST_FILE.read_bytes() != before:
        device_table.LIST_FILE.write_bytes(before)
        print("gen_parts.py: the chip added is taken off tools/devices.txt again", file=sys.stderr)
    return result


def generate(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("include_dir", nargs="?", default="/usr/lib/avr/include",
                        help="avr-libc include folder (default: %(default)s)")
    parser.add_argument("--out", default=str(pathlib.Path(__file__).resolve().parent.parent / "companions" / "part"),
                        help="folder to write the part descriptions into (default: %(default)s)")
    parser.add_argument("--facts-out",
                        default=str(pathlib.Path(__file__).resolve().parent.parent / "src" / "fuses" / "facts"),
                        help="folder to write the fuse facts into (default: %(default)s)")
    parser.add_argument("--list-out",
                        default=str(pathlib.Path(__file__).resolve().parent / "parts.cmake"),
                        help="CMake file to write the list of devices into (default: %(default)s)")
    parser.add_argument("--table-out", default=str(device_table.TABLE_FILE),
                        help="the device table to write for the build, with DeviceCount.h beside it "
                             "(default: %(default)s)")
    parser.add_argument("--add", nargs=2, metavar=("CHIP", "FAMILY"),
                        help="add a chip at the end of tools/devices.txt first (avr-libc's header from avr/io.h; "
                             "a classic chip needs its device file in tools/atdf/), then regenerate")
    parser.add_argument("--named-include",
                        help="avr-libc 2.2.1's include folder for the UPDI and TPI chips (default: download "
                             f"Debian {AVR_LIBC_SUITE}'s avr-libc {AVR_LIBC_VERSION} into a temporary folder)")
    parser.add_argument("--avrdude-conf", default=AVRDUDE_CONF,
                        help="avrdude's part table the UPDI, TPI and PDI facts are checked against (default: %(default)s)")
    parser.add_argument("--xmega-extract", default=str(xmega_fuses.EXTRACT_FILE),
                        help="avrdude 8.2's XMEGA factory bytes and bitmasks (default: %(default)s)")
    parser.add_argument("--classic-only", action="store_true",
                        help="write the device table and the classic chips' files only (no download); the list file is left alone")
    parser.add_argument("--fetch-avr-libc", metavar="DIR",
                        help=f"only download Debian {AVR_LIBC_SUITE}'s avr-libc {AVR_LIBC_VERSION} into DIR and print its "
                             "include folder (for --named-include and the tests)")
    args = parser.parse_args(argv)

    if args.fetch_avr_libc:
        try:
            include, _ = fetch_avr_libc(args.fetch_avr_libc)
        except HeaderError as error:
            print(f"gen_parts.py: {error}", file=sys.stderr)
            return 1
        print(include)
        return 0
    try:
        if args.add:
            header = device_table.add(args.add[0], args.add[1], args.include_dir)
            print(f"tools/devices.txt: {args.add[0]} | {header} | {args.add[1]} added")
        DEVICES, NAMED_DEVICES, table = read_devices(args.avrdude_conf)
        classic_parts = avrdude_conf.read_parts(args.avrdude_conf)
    except (device_table.TableError, avrdude_conf.ConfError) as error:
        print(f"gen_parts.py: {error}", file=sys.stderr)
        return 1
    avr_dir = pathlib.Path(args.include_dir) / "avr"
    out_dir = pathlib.Path(args.out)
    facts_dir = pathlib.Path(args.facts_out)
    missing = [header or device for device, header, _, _ in DEVICES
               if not (header and (avr_dir / header).is_file()) and not (not header and device in fuse_facts.NO_HEADER)]
    if missing:
        print(f"gen_parts.py: missing in {avr_dir}: {', '.join(missing)}", file=sys.stderr)
        return 2
    out_dir.mkdir(parents=True, exist_ok=True)
    facts_dir.mkdir(parents=True, exist_ok=True)

    pool = description_pool(avr_dir)
    try:
        for device, header, code, signature in DEVICES:
            path = avr_dir / header if header else NoHeader(device)
            boot_bytes = classic_parts[code]["bootSectionSize"]
            facts = build_facts(device, header, code, path, signature, pool, boot_bytes // 2 if boot_bytes else None)
            atdf = device_files.load(device)
            if atdf is None:
                raise HeaderError(f"{device}: no device file tools/atdf/{device}.atdf")
            facts, changes = device_files.apply(device, facts, atdf)
            facts = device_files.add_clock_output(facts, atdf)
            for change in changes:
                print(f"{device}: {change}  [device file]")
            root, defaults = build_part(device, header, facts)
            ET.indent(root, space="  ")
            body = ET.tostring(root, encoding="unicode")
            target = out_dir / f"{device}sl.xml"
            target.write_bytes(('<?xml version="1.0" encoding="UTF-8"?>\n' + body + "\n").encode("utf-8"))
            summary = " ".join(f"{tag.lower()}=0x{value:02X}" for tag, value in defaults.items())
            print(f"{target}: {summary}")
            facts_target = facts_dir / f"{device}.json"
            write_facts(facts_target, facts)
            print(f"{facts_target}")
        # The table last, so that a chip the generator refuses leaves it as it was.
        device_table.write(args.table_out, table)
        print(args.table_out)
        if args.classic_only:
            return 0
        write_named(args, facts_dir, NAMED_DEVICES)
        list_target = pathlib.Path(args.list_out)
        write_list(list_target, [device for device, _, _, _ in DEVICES], [row[0] for row in NAMED_DEVICES])
        print(f"{list_target}")
    except (HeaderError, named_fuses.HeaderError, avrdude_conf.ConfError) as error:
        print(f"gen_parts.py: {error}", file=sys.stderr)
        return 1
    return 0


def write_named(args, facts_dir, NAMED_DEVICES):
    """The facts files of the UPDI, TPI and PDI chips."""
    parts = avrdude_conf.read_parts(args.avrdude_conf)
    extract = xmega_fuses.read_extract(args.xmega_extract)
    with tempfile.TemporaryDirectory(prefix="gen_parts-") as work:
        if args.named_include:
            include = pathlib.Path(args.named_include)
            version = AVR_LIBC_VERSION
        else:
            include, version = fetch_avr_libc(work)
        avr_dir = include / "avr"
        for device, header, code, signature, family, interface in NAMED_DEVICES:
            if code not in parts:
                raise HeaderError(f"{device}: avrdude's part table has no part {code}")
            if header and not (avr_dir / header).is_file():
                raise HeaderError(f"{device}: no {header} in {avr_dir}")
            facts = build_named_facts(device, header, code, signature, family, interface, avr_dir, version,
                                      parts[code], extract)
            target = facts_dir / f"{device}.json"
            write_facts(target, facts)
            print(f"{target}")
        modes = {"Updi": "PM_UPDI", "Tpi": "PM_TPI", "Pdi": "PM_PDI"}
        listed = {row[2] for row in NAMED_DEVICES}
        missing = sorted(code for code, part in parts.items() if not code.startswith(".")
                         and any(mode in part["prog_modes"] for mode in modes.values()) and code not in listed)
        if missing:
            raise HeaderError(f"UPDI, TPI or PDI parts of avrdude's table not in the device table: {', '.join(missing)}")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
