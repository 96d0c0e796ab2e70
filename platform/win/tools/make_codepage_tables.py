#!/usr/bin/env python3
# Writes platform/win/src/codepage_tables.cpp: for each single-byte Windows
# code page the platform reads (874 and 1250 to 1258), the Unicode character
# of every byte from 0x80 to 0xFF as Python's codecs of the page give it,
# 0xFFFD where the page defines none. Run from the top of the tree:
#   python3 platform/win/tools/make_codepage_tables.py > platform/win/src/codepage_tables.cpp
import sys

PAGES = [874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258]

out = sys.stdout
out.write("// The upper halves (bytes 0x80 to 0xFF) of the single-byte Windows code pages\n"
          "// the platform reads, as Unicode characters, 0xFFFD for a byte the page does\n"
          "// not define. Made by platform/win/tools/make_codepage_tables.py from\n"
          "// Python's codecs; not to be edited by hand.\n"
          "#include \"codepage_tables.h\"\n\n"
          "namespace codepage::tables {\n\n")
for cp in PAGES:
    out.write("const char16_t CP%d[128] = {\n" % cp)
    values = []
    for b in range(0x80, 0x100):
        try:
            ch = bytes([b]).decode("cp%d" % cp)
            assert len(ch) == 1
            values.append(ord(ch))
        except UnicodeDecodeError:
            values.append(0xFFFD)
    for row in range(0, 128, 8):
        out.write("    " + ", ".join("0x%04X" % v for v in values[row:row + 8]) + ",\n")
    out.write("};\n\n")
out.write("}  // namespace codepage::tables\n")
