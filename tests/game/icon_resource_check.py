#!/usr/bin/env python3
"""Checks the window icon compiled into Quintorella.exe: icon group 101 exists and holds the six
sizes 16, 24, 32, 48, 64 and 256, each present as an icon resource of the size the group names.

  icon_resource_check.py Quintorella.exe
"""

import struct
import sys

RT_ICON, RT_GROUP_ICON = 3, 14
GROUP_ID = 101
SIZES = [16, 24, 32, 48, 64, 256]


def resources(pe):
    """{(type, id): bytes} of every resource with numeric type and id (first language)."""
    pe_offset = struct.unpack_from("<I", pe, 0x3C)[0]
    if pe[pe_offset:pe_offset + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections = struct.unpack_from("<H", pe, pe_offset + 6)[0]
    optional_size = struct.unpack_from("<H", pe, pe_offset + 20)[0]
    optional = pe_offset + 24
    magic = struct.unpack_from("<H", pe, optional)[0]
    directories = optional + (112 if magic == 0x20B else 96)
    resource_rva = struct.unpack_from("<I", pe, directories + 2 * 8)[0]
    if resource_rva == 0:
        return {}
    table = optional + optional_size
    spans = []
    for i in range(sections):
        size, rva, raw_size, raw = struct.unpack_from("<IIII", pe, table + 40 * i + 8)
        spans.append((rva, max(size, raw_size), raw))

    def file_offset(rva):
        for start, size, raw in spans:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"RVA {rva:#x} is in no section")

    base = file_offset(resource_rva)

    def entries(directory):
        named, ids = struct.unpack_from("<HH", pe, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", pe, base + directory + 16 + 8 * i)
            yield name, target

    found = {}
    for type_id, type_dir in entries(0):
        for res_id, res_dir in entries(type_dir & 0x7FFFFFFF):
            _, leaf = next(entries(res_dir & 0x7FFFFFFF))
            data_rva, size = struct.unpack_from("<II", pe, base + leaf)
            start = file_offset(data_rva)
            found[(type_id, res_id)] = pe[start:start + size]
    return found


def main():
    with open(sys.argv[1], "rb") as f:
        found = resources(f.read())
    group = found.get((RT_GROUP_ICON, GROUP_ID))
    if group is None:
        print(f"FAILED: no icon group {GROUP_ID}")
        return 1
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    sizes, problems = [], []
    for i in range(count):
        width, height, _, _, _, bits, size, icon_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        width, height = width or 256, height or 256
        sizes.append(width)
        icon = found.get((RT_ICON, icon_id))
        if width != height or bits != 32:
            problems.append(f"image {i}: {width}x{height}, {bits} bits")
        if icon is None or len(icon) != size:
            problems.append(f"image {i}: icon resource {icon_id} missing or not {size} bytes")
    if (reserved, kind) != (0, 1):
        problems.append("the group is not an icon group")
    if sorted(sizes) != SIZES:
        problems.append(f"sizes {sorted(sizes)}, expected {SIZES}")
    for problem in problems:
        print("FAILED:", problem)
    if not problems:
        print(f"icon group {GROUP_ID}: sizes {sorted(sizes)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
