#!/usr/bin/env python3
"""Packs files into one input for a harness that reads several parts
(fuzz_dbf: table, .dbt, .fpt; fuzz_xlsx_parts: workbook, shared strings,
sheet). Every part but the last is written as a 4-byte little-endian length
and its bytes, the last as it is. "-" stands for an empty part.

    fuzz/pack_input.py OUT PART...
"""
import struct
import sys


def main() -> int:
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    parts = []
    for name in sys.argv[2:]:
        if name == "-":
            parts.append(b"")
        else:
            with open(name, "rb") as f:
                parts.append(f.read())
    out = b"".join(struct.pack("<I", len(p)) + p for p in parts[:-1]) + parts[-1]
    with open(sys.argv[1], "wb") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
