# Reads a DXF file with ezdxf (Debian's python3-ezdxf), audits it and prints,
# for the DXF writer's tests, one line "AUDIT <errors> <fixes>", one line per
# audit error, then one line per model-space entity: its type and numbers
# (TEXT with its bytes in hexadecimal, DIMENSION and INSERT with whether their
# block exists, HATCH with its boundary paths).
import sys

import ezdxf

doc = ezdxf.readfile(sys.argv[1], encoding="cp932")
auditor = doc.audit()
print("AUDIT", len(auditor.errors), len(auditor.fixes))
for error in auditor.errors:
    print("ERROR", error.code, error.message)


def xy(points):
    return [c for p in points for c in (p[0], p[1])]


for e in doc.modelspace():
    t = e.dxftype()
    d = e.dxf
    if t == "POINT":
        nums = xy([d.location])
    elif t == "LINE":
        nums = xy([d.start, d.end])
    elif t == "ARC":
        nums = xy([d.center]) + [d.radius, d.start_angle, d.end_angle]
    elif t == "CIRCLE":
        nums = xy([d.center]) + [d.radius]
    elif t == "ELLIPSE":
        nums = xy([d.center, d.major_axis]) + [d.ratio, d.start_param, d.end_param]
    elif t == "LWPOLYLINE":
        nums = xy(e.get_points("xy"))
    elif t == "POLYLINE":
        nums = xy([v.dxf.location for v in e.vertices])
    elif t == "SPLINE":
        if len(e.control_points):
            t, nums = "SPLINE:control", xy(e.control_points)
        else:
            t, nums = "SPLINE:fit", xy(e.fit_points)
    elif t == "TEXT":
        # The string as the file's code page bytes, in hexadecimal.
        t, nums = "TEXT:" + d.text.encode("cp932").hex(), xy([d.insert])
    elif t == "LEADER":
        nums = xy(e.vertices)
    elif t == "DIMENSION":
        # Whether the block it names is defined, and that block's entity count.
        block = doc.blocks.get(d.geometry)
        t = "DIMENSION:%d" % (block is not None)
        nums = [len(block)] if block is not None else []
    elif t == "HATCH":
        # Whether it is solid, its number of boundary paths and each path's edges.
        paths = list(e.paths)
        nums = [d.solid_fill, len(paths)] + [len(p.edges) for p in paths]
    elif t == "INSERT":
        # Whether the block it names is defined, and that block's entity count.
        block = doc.blocks.get(d.name)
        t = "INSERT:%d" % (block is not None)
        nums = [len(block)] if block is not None else []
    else:
        nums = []
    print(t, " ".join("%.9f" % v for v in nums))
