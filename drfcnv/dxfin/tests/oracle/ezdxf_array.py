# Writes with ezdxf an R2000 drawing of arrays of inserts (MINSERT: column
# and row counts, groups 70/71, and spacings, 44/45) and prints every LINE
# ezdxf makes of them, one "xs ys xe ye" a line: each insert expanded into
# its copies (multi_insert) and each copy into its block's entities
# (virtual_entities), through nested blocks.
# - a 3 x 2 array of block A, rotated 30 degrees and scaled 2;
# - block B holding a 2 x 2 array of A (rotated 90 degrees) and a LINE,
#   inserted rotated 45 degrees;
# - a 4 x 3 array of A whose columns have no spacing: ezdxf draws each
#   place once.
# Usage: ezdxf_array.py file.dxf
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
path = sys.argv[1]
doc = ezdxf.new("R2000")
a = doc.blocks.new("A", base_point=(1, 0))
a.add_line((1, 0), (3, 1))
b = doc.blocks.new("B")
b.add_line((0, 0), (0, 5))
b.add_blockref("A", (2, 3), dxfattribs={"rotation": 90}).grid(size=(2, 2), spacing=(4, 3))
msp = doc.modelspace()
msp.add_blockref("A", (10, 20), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2}).grid(
    size=(2, 3), spacing=(7, 5))
msp.add_blockref("B", (100, 0), dxfattribs={"rotation": 45})
msp.add_blockref("A", (0, -50)).grid(size=(3, 4), spacing=(6, 0))
doc.saveas(path)


def lines(entity):
    if entity.dxftype() == "LINE":
        yield entity
    elif entity.dxftype() == "INSERT":
        for copy in entity.multi_insert():
            for v in copy.virtual_entities():
                yield from lines(v)


for e in ezdxf.readfile(path).modelspace():
    for line in lines(e):
        s, t = line.dxf.start, line.dxf.end
        print("%.6f %.6f %.6f %.6f" % (s.x, s.y, t.x, t.y))
