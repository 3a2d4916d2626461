#!/usr/bin/env python3
"""Prints the simple case folding of Unicode as the range table of platform/text.cpp.

Each row {first, last, delta, stride} folds first, first + stride, ... last to itself plus
delta; with a stride of 2 the code points in between fold to themselves. A code point folds as
Unicode's simple case folding (CaseFolding.txt, status C and S) says: Python's casefold() where
it gives one character, else lower() where that gives one, else the code point itself.
Run: /usr/bin/python3 tools/case_folding.py > rows.txt, and paste the rows into kFolding.
"""
import sys
import unicodedata


def fold(c):
    ch = chr(c)
    for f in (ch.casefold(), ch.lower()):
        if len(f) == 1:
            return ord(f)
    return c


def main():
    changes = {c: fold(c) - c for c in range(0x110000)
               if not 0xD800 <= c <= 0xDFFF and fold(c) != c}
    points = sorted(changes)
    rows, i = [], 0
    while i < len(points):
        c, d = points[i], changes[points[i]]
        one = i
        while (one + 1 < len(points) and points[one + 1] == points[one] + 1
               and changes[points[one + 1]] == d):
            one += 1
        two = i
        while (two + 1 < len(points) and points[two + 1] == points[two] + 2
               and changes[points[two + 1]] == d and points[two] + 1 not in changes):
            two += 1
        if two > one:
            rows.append((c, points[two], d, 2))
            i = two + 1
        else:
            rows.append((c, points[one], d, 1))
            i = one + 1
    print(f"// Unicode {unicodedata.unidata_version}: {len(changes)} code points in {len(rows)} rows.")
    for first, last, delta, stride in rows:
        print(f"    {{0x{first:04X}, 0x{last:04X}, {delta}, {stride}}},")
    return 0


if __name__ == "__main__":
    sys.exit(main())
