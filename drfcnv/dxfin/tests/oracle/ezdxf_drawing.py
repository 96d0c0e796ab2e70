# Writes a DXF drawing of lines, arcs, circles, points, polylines and nested,
# rotated, scaled and mirrored INSERTs with ezdxf, and the records a reader
# should find in it, read back by ezdxf (INSERTs through virtual_entities):
# one line a record, kind letter and WCS values.
# Usage: ezdxf_drawing.py R2000|R12 file.dxf records.txt
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
ver, path, out = sys.argv[1], sys.argv[2], sys.argv[3]
doc = ezdxf.new(ver)
msp = doc.modelspace()
c = doc.blocks.new("LEAF", base_point=(1, 1))
c.add_line((1, 1), (3, 2))
c.add_arc((2, 2), 1.5, 20, 160)
c.add_circle((0, 0), 0.5)
b = doc.blocks.new("MID")
b.add_blockref("LEAF", (5, 0), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 30})
b.add_line((0, 0), (0, 4))
msp.add_line((0, 0), (10, 5))
msp.add_arc((5, 5), 3, 10, 100)
msp.add_arc((20, 5), 2, 300, 45)
msp.add_circle((7, 8), 2.5)
msp.add_point((3, 4))
if ver == "R12":
    msp.add_polyline2d([(0, 0), (4, 0), (4, 3)])
    msp.add_polyline2d([(10, 10), (14, 10), (14, 13)], close=True)
else:
    msp.add_lwpolyline([(0, 0), (4, 0), (4, 3)], close=False)
    msp.add_lwpolyline([(10, 10), (14, 10), (14, 13)], close=True)
msp.add_polyline2d([(20, 0), (25, 1), (30, 0)])
msp.add_polyline3d([(0, 20, 1), (5, 22, 2), (9, 20, 3)], close=True)
msp.add_blockref("LEAF", (50, 50), dxfattribs={"rotation": 45, "xscale": 1.5, "yscale": 1.5})
msp.add_blockref("LEAF", (60, 50), dxfattribs={"xscale": -1, "yscale": 1})
msp.add_blockref("MID", (70, 20), dxfattribs={"rotation": 90})
doc.saveas(path)
rows = []
def emit(e):
    t = e.dxftype()
    if t == "INSERT":
        for v in e.virtual_entities():
            emit(v)
    elif t == "LINE":
        rows.append(("L", [e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y]))
    elif t == "ARC":
        s, en = e.start_point, e.end_point
        a, b2 = sorted([(s.x, s.y), (en.x, en.y)])
        rows.append(("A", [a[0], a[1], b2[0], b2[1]]))
    elif t == "CIRCLE":
        cc = e.ocs().to_wcs(e.dxf.center)
        rows.append(("C", [cc.x, cc.y, e.dxf.radius]))
    elif t == "POINT":
        rows.append(("P", [e.dxf.location.x, e.dxf.location.y]))
    elif t in ("LWPOLYLINE", "POLYLINE"):
        pts = [(p[0], p[1]) for p in (e.get_points("xy") if t == "LWPOLYLINE" else [v.dxf.location for v in e.vertices])]
        if (e.closed if t == "LWPOLYLINE" else e.is_closed) and pts[0] != pts[-1]:
            pts.append(pts[0])
        rows.append(("Y", [v for p in pts for v in p]))
for e in ezdxf.readfile(path).modelspace():
    emit(e)
with open(out, "w") as f:
    for k, v in rows:
        f.write(k + " " + " ".join(repr(x) for x in v) + "\n")
