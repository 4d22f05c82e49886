# SPDX-License-Identifier: GPL-3.0-or-later
"""avrdude's part table (avrdude.conf), as far as gen_parts.py checks facts against it.

Each part with its parents resolved: its id, description, programming modes, signature and its
memories by name (aliases resolved to the memory they name), each with size, offset and page size.
Standard library only.
"""

import re

PART_RE = re.compile(r'^part(?:\s+parent\s+"([^"]+)")?\s*$')
MEMORY_RE = re.compile(r'^\s*memory\s+"([^"]+)"\s*(=\s*NULL\s*)?;?\s*$')
VALUE_RE = re.compile(r'^\s*(\w+)\s*=\s*(.*?)\s*;\s*(?:#.*)?$')
ALIAS_RE = re.compile(r'^\s*alias\s+"([^"]+)"\s*;')


class ConfError(Exception):
    pass


def _number(text):
    return int(text, 0)


def read_parts(path="/etc/avrdude.conf"):
    """id -> part: {"desc", "prog_modes", "signature", "memories": {name: {...}}} with parents resolved."""
    raw = {}  # id -> (parent id, values, memories: name -> dict or None for removed)
    part = None
    memory = None
    for line in open(path, encoding="latin-1").read().splitlines():
        stripped = line.split("#", 1)[0].rstrip() if not line.lstrip().startswith("desc") else line.rstrip()
        if not stripped.strip():
            continue
        if part is None:
            match = PART_RE.match(stripped)
            if match:
                part = {"parent": match.group(1), "values": {}, "memories": {}}
            continue
        if memory is not None:
            if stripped.strip() == ";":
                memory = None
                continue
            if (match := ALIAS_RE.match(stripped)):
                memory["alias"] = match.group(1)
            elif (match := VALUE_RE.match(stripped)):
                memory[match.group(1)] = match.group(2)
            continue
        if stripped.strip() == ";":
            ident = part["values"].get("id", "").strip('"')
            if not ident:
                raise ConfError(f"{path}: a part without an id")
            raw[ident] = part
            part = None
            continue
        if (match := MEMORY_RE.match(stripped)):
            if match.group(2):
                part["memories"][match.group(1)] = None
            else:
                memory = part["memories"].setdefault(match.group(1), {})
                if memory is None:
                    memory = part["memories"][match.group(1)] = {}
            continue
        if (match := VALUE_RE.match(stripped)):
            part["values"][match.group(1)] = match.group(2)

    resolved = {}

    def resolve(ident):
        if ident in resolved:
            return resolved[ident]
        entry = raw[ident]
        if entry["parent"]:
            base = resolve(entry["parent"])
            values = dict(base["values"])
            memories = {name: dict(memory) for name, memory in base["memories"].items()}
        else:
            values, memories = {}, {}
        values.update(entry["values"])
        for name, memory in entry["memories"].items():
            if memory is None:
                memories.pop(name, None)
            else:
                memories.setdefault(name, {}).update(memory)
        resolved[ident] = {"values": values, "memories": memories}
        return resolved[ident]

    parts = {}
    for ident in raw:
        entry = resolve(ident)
        values = entry["values"]
        memories = {}
        for name, memory in entry["memories"].items():
            target = memory
            seen = {name}
            while "alias" in target:
                if target["alias"] in seen or target["alias"] not in entry["memories"]:
                    raise ConfError(f"{path}: part {ident}: memory {name} is an alias of nothing")
                seen.add(target["alias"])
                target = entry["memories"][target["alias"]]
            memories[name] = {key: _number(target[key]) for key in ("size", "offset", "page_size", "initval", "bitmask")
                              if key in target}
            if "alias" in memory:
                memories[name]["aliasOf"] = memory["alias"]
        signature = values.get("signature")
        parts[ident] = {
            "desc": values.get("desc", "").strip('"'),
            "prog_modes": values.get("prog_modes", ""),
            "signature": int("".join(f"{_number(byte):02X}" for byte in signature.split()), 16) if signature else None,
            "memories": memories,
            "bootSectionSize": _number(values["boot_section_size"]) if "boot_section_size" in values else None,
        }
    return parts
