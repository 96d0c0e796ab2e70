# Writes a DXF drawing of nested blocks with ezdxf: a leaf block of LINES
# lines, then one block per level holding COUNT inserts of the level below,
# and one insert of the top block in the model space; prints the number of
# lines ezdxf finds through the inserts (virtual_entities, level by level).
# Usage: ezdxf_nested.py R2000|R12 file.dxf LINES COUNT [COUNT ...]
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
ver, path, lines, counts = sys.argv[1], sys.argv[2], int(sys.argv[3]), [int(c) for c in sys.argv[4:]]
doc = ezdxf.new(ver)
leaf = doc.blocks.new("L0")
for i in range(lines):
    leaf.add_line((i, 0), (i, 1))
for level, count in enumerate(counts, 1):
    b = doc.blocks.new("L%d" % level)
    for i in range(count):
        b.add_blockref("L%d" % (level - 1), (0, 2.0 * i * level))
doc.modelspace().add_blockref("L%d" % len(counts), (0, 0))
doc.saveas(path)


def count(entities):
    n = 0
    for e in entities:
        if e.dxftype() == "LINE":
            n += 1
        elif e.dxftype() == "INSERT":
            n += count(e.virtual_entities())
    return n


print(count(ezdxf.readfile(path).modelspace()))
