# Compares the entities of two DXF files written by the DXF writer in
# consecutive rounds of draft -> DXF -> draft, written with the draft's own
# layer names: the LAYER tables' names in order, and each entity's type,
# layer, colour, coordinates (4 decimals), texts and block names byte for
# byte. Once a drawing has been read from DXF, a round changes nothing: its
# layer 0 comes back as "0", the draft's layer 0 as HOJOSO, and the frame
# polyline each new draft gets is the one the file holds on HOJOSO, not a
# second one. Prints what differs; exit 0 when nothing does.
# Usage: dxf_round_compare.py first.dxf second.dxf
import collections
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)

def key(e):
    vals = []
    for name in ("start", "end", "center", "insert", "location", "radius", "start_angle", "end_angle"):
        if e.dxf.hasattr(name):
            v = e.dxf.get(name)
            vals += [round(float(c), 4) for c in (v if hasattr(v, "__iter__") else [v])]
    if e.dxftype() == "LWPOLYLINE":
        vals += [round(c, 4) for p in e.get_points("xy") for c in p]
    if e.dxftype() == "POLYLINE":
        vals += [round(c, 4) for v in e.vertices for c in (v.dxf.location.x, v.dxf.location.y)]
    if e.dxftype() in ("SPLINE",):
        vals += [round(c, 4) for p in list(e.control_points) + list(e.fit_points) for c in (p[0], p[1])]
    if e.dxftype() in ("LEADER",):
        vals += [round(c, 4) for p in e.vertices for c in (p[0], p[1])]
    text = e.dxf.get("text", "") if e.dxf.hasattr("text") else ""
    if e.dxftype() == "INSERT":
        text = e.dxf.name
    return (e.dxftype(), e.dxf.layer, e.dxf.get("color", 256), tuple(vals), text)

def read(p):
    doc = ezdxf.readfile(p)
    return [key(e) for e in doc.modelspace()], [layer.dxf.name for layer in doc.layers]

(a, layers_a), (b, layers_b) = read(sys.argv[1]), read(sys.argv[2])
ca, cb = collections.Counter(a), collections.Counter(b)
extra = cb - ca
missing = ca - cb
ok = not missing and not extra and layers_a == layers_b
if not ok:
    print("layers", layers_a, layers_b)
    print("missing", missing)
    print("extra", extra)
print("entities", len(a), len(b))
sys.exit(0 if ok else 1)
