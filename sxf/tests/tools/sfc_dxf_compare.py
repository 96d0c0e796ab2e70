# Compares the points, lines, circles, arcs and ellipses of an SFC file with
# those of a DXF file of the same draft read by ezdxf (Debian's python3-ezdxf):
# every entity of one must have its twin in the other within 1e-6 (lengths)
# and 1e-6 degrees (angles). Prints the entities without a twin; exit 1 then.
import math
import re
import sys

import ezdxf

TOL = 1e-6


def sfc_entities(path):
    out = []
    text = open(path, encoding="cp932", errors="replace").read()
    for kind, body in re.findall(r"= (\w+_feature)\((.*)\)", text):
        v = re.findall(r"'([^']*)'", body)
        f = lambda i: float(v[i])
        if kind == "point_marker_feature":
            out.append(("POINT", [f(2), f(3)]))
        elif kind == "line_feature":
            out.append(("LINE", [f(4), f(5), f(6), f(7)]))
        elif kind == "circle_feature":
            out.append(("CIRCLE", [f(4), f(5), f(6)]))
        elif kind == "arc_feature":
            s, e = f(8), f(9)
            if v[7] == "1":  # clockwise: the same arc counter-clockwise
                s, e = e, s
            out.append(("ARC", [f(4), f(5), f(6), s % 360, e % 360]))
        elif kind == "ellipse_feature":
            out.append(("ELLIPSE", [f(4), f(5), f(6), f(7), f(8) % 360]))
        elif kind == "ellipse_arc_feature":
            s, e = f(10), f(11)
            if v[8] == "1":
                s, e = e, s
            out.append(("ELLIPSE_ARC", [f(4), f(5), f(6), f(7), f(9) % 360, s % 360, e % 360]))
    return out


def dxf_entities(path):
    out = []
    doc = ezdxf.readfile(path, encoding="cp932")
    for e in doc.modelspace():
        t, d = e.dxftype(), e.dxf
        if t == "POINT":
            out.append(("POINT", [d.location[0], d.location[1]]))
        elif t == "LINE":
            out.append(("LINE", [d.start[0], d.start[1], d.end[0], d.end[1]]))
        elif t == "CIRCLE":
            out.append(("CIRCLE", [d.center[0], d.center[1], d.radius]))
        elif t == "ARC":
            out.append(("ARC", [d.center[0], d.center[1], d.radius, d.start_angle % 360, d.end_angle % 360]))
        elif t == "ELLIPSE":
            rx = math.hypot(d.major_axis[0], d.major_axis[1])
            rot = math.degrees(math.atan2(d.major_axis[1], d.major_axis[0])) % 360
            head = [d.center[0], d.center[1], rx, rx * d.ratio, rot]
            if abs((d.end_param - d.start_param) - 2 * math.pi) < 1e-9:
                out.append(("ELLIPSE", head))
            else:
                out.append(("ELLIPSE_ARC", head + [math.degrees(d.start_param) % 360,
                                                   math.degrees(d.end_param) % 360]))
    return out


def same(a, b):
    if a[0] != b[0] or len(a[1]) != len(b[1]):
        return False
    for x, y in zip(a[1], b[1]):
        d = abs(x - y)
        if d > TOL and abs(d - 360) > TOL:
            return False
    return True


def main(sfc, dxf):
    a, b = sfc_entities(sfc), dxf_entities(dxf)
    bad = 0
    for name, mine, theirs in (("SFC", a, b), ("DXF", b, a)):
        for e in mine:
            if not any(same(e, t) for t in theirs):
                print("only in", name, e[0], " ".join("%.9f" % x for x in e[1]))
                bad += 1
    print("compared", len(a), "SFC and", len(b), "DXF entities")
    return 1 if bad or not a else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
