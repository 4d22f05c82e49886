#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Generate the part descriptions in companions/part/ and the fuse facts in src/fuses/facts/.

Usage: gen_parts.py [INCLUDE_DIR] [--out OUT_DIR] [--facts-out FACTS_DIR] [--list-out LIST_FILE]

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
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # no __pycache__ in the checkout
import fuse_facts  # noqa: E402

# The program's device list, in its order, with the avr-libc header and the
# avrdude part code of each device: read from the program's own device table
# so the two never drift.
DEVICE_TABLE = pathlib.Path(__file__).resolve().parent.parent / "src" / "base" / "Devices.cpp"
DEVICE_ROW_RE = re.compile(
    r'^\s*\{\s*"(\w+)",\s*"(\w+)",\s*"([\w.]*)",\s*0x([0-9A-Fa-f]{6}),\s*(?:true|false)\s*\},\s*$')


def read_devices(table=DEVICE_TABLE):
    """(name, header, avrdude code, signature) of every row of the device table, in list order."""
    rows = [DEVICE_ROW_RE.match(line) for line in table.read_text(encoding="utf-8").splitlines()]
    devices = [(m.group(1), m.group(3), m.group(2), int(m.group(4), 16)) for m in rows if m]
    if not devices:
        raise SystemExit(f"gen_parts.py: no device rows found in {table}")
    return devices


DEVICES = read_devices()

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


def parse_device(path):
    """The fuse and lock facts of one device header."""
    if isinstance(path, NoHeader):
        return parse_no_header(path)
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
    origin = f"avr-libc's avr/{header}" if header else "tools/fuse_facts.py (avr-libc has no header for it)"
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


def build_facts(device, header, code, path, signature, pool):
    """The facts of one device: avr-libc's bit positions, descriptions and factory bytes with the
    datasheet facts. Both the facts file and the part description are written from them."""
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
    in_header = header_signature(path, device)
    if in_header != signature and device not in fuse_facts.SIGNATURE_NOT_FROM_HEADER:
        raise HeaderError(f"{path}: signature 0x{in_header:06X}, the device table says 0x{signature:06X}")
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
            **({"header": f"avr-libc avr/{header}: bit positions, factory bytes, signature and sizes"} if header
               else {"header": "none in avr-libc", **fuse_facts.NO_HEADER[device]["sources"]}),
            "datasheet": typed["datasheet"],
            "facts": "tools/fuse_facts.py",
            **({"signature": fuse_facts.SIGNATURE_NOT_FROM_HEADER[device]}
               if device in fuse_facts.SIGNATURE_NOT_FROM_HEADER else {}),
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


def format_json(value, indent=0):
    """JSON with one line per clock value, fuse byte or lock mode, so that a diff shows what changed."""
    flat = json.dumps(value, ensure_ascii=False)
    if not isinstance(value, (dict, list)) or indent >= 2:
        return flat
    inner = " " * (indent + 1)
    if isinstance(value, dict):
        items = [f"{inner}{json.dumps(key)}: {format_json(item, indent + 1)}" for key, item in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [inner + format_json(item, indent + 1) for item in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write_facts(target, facts):
    target.write_bytes((format_json(facts) + "\n").encode("utf-8"))


def write_list(target, devices):
    """The CMake list of the devices written, so the build names every file it uses."""
    lines = ["# SPDX-License-Identifier: GPL-3.0-or-later",
             "# Written by tools/gen_parts.py: the devices it writes a part description",
             "# (companions/part/<device>sl.xml) and fuse facts (src/fuses/facts/<device>.json) for.",
             "set(QELTA_PART_DEVICES"]
    lines += [f"    {device}" for device in devices]
    lines.append(")")
    target.write_bytes(("\n".join(lines) + "\n").encode("utf-8"))


def main(argv):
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
    args = parser.parse_args(argv)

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
            facts = build_facts(device, header, code, path, signature, pool)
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
        list_target = pathlib.Path(args.list_out)
        write_list(list_target, [device for device, _, _, _ in DEVICES])
        print(f"{list_target}")
    except HeaderError as error:
        print(f"gen_parts.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
