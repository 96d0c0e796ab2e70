# Writes a DXF of SPLINEs (by control points, rational too, and by fit
# points) and ELLIPSEs with ezdxf, and the points a reader should find:
# one line a curve, "S" and x, y, tangent direction per point for a NURBS
# spline (ezdxf's BSpline at ten parameters a knot span), "E" and x, y per
# point for an ellipse (ezdxf's ConstructionEllipse at the parameters of
# 1 degree steps, or 22.5 degrees for a whole one), "C" for a circle.
# Usage: ezdxf_curves.py R2000|R12 file.dxf points.txt
import math
import sys
try:
    import ezdxf
    from ezdxf.math import BSpline, ConstructionEllipse
except ImportError:
    sys.exit(77)
ver, path, out = sys.argv[1], sys.argv[2], sys.argv[3]
doc = ezdxf.new(ver)
msp = doc.modelspace()
rows = []
splines = [
    ([(0, 0), (10, 10), (20, 0), (30, 10), (40, 0)], None),
    ([(0, 20), (5, 30), (15, 25), (25, 35)], [1, 2, 0.5, 1]),
]
for pts, w in splines:
    if w is None:
        s = msp.add_open_spline(pts, degree=3)
    else:
        s = msp.add_rational_spline(pts, w, degree=3)
    k = s.dxf.degree + 1
    knots = list(s.knots)
    ctl = [tuple(p) for p in s.control_points]
    bs = BSpline(ctl, order=k, knots=knots, weights=list(s.weights) if len(s.weights) else None)
    vals = []
    last = None
    for seg in range(len(ctl) - k + 1):
        a, b = knots[seg + k - 1], knots[seg + k]
        if (b - a) / 9 <= 1e-5:
            continue
        for i in range(10):
            t = min(a + i * (b - a) / 9, b)
            p, d = bs.derivative(t, n=1)
            if last is not None and abs(p.x - last[0]) <= 1e-5 and abs(p.y - last[1]) <= 1e-5:
                continue
            last = (p.x, p.y)
            vals += [p.x, p.y, math.atan2(d.y, d.x)]
    rows.append(("S", vals))
ellipses = [
    ((50, 50), (10, 0), 0.5, 0, 2 * math.pi),
    ((80, 50), (0, 8), 0.25, 0, math.pi / 2),
    ((110, 50), (6, 6), 0.5, 0.5, 4.0),
]
for c, major, ratio, s0, s1 in ellipses:
    msp.add_ellipse(c, major_axis=major, ratio=ratio, start_param=s0, end_param=s1)
    ce = ConstructionEllipse(center=c, major_axis=major, ratio=ratio, start_param=s0, end_param=s1)
    whole = abs(s1 - s0 - 2 * math.pi) < 1e-9
    pitch = math.pi / 8 if whole else math.pi / 180
    params = []
    t = s0
    while t <= s1 + 1e-12:
        params.append(t)
        t += pitch
    if s1 - params[-1] > 1e-5:
        params.append(s1)
    rows.append(("E", [v for p in ce.vertices(params) for v in (p.x, p.y)]))
msp.add_ellipse((140, 50), major_axis=(5, 0), ratio=1.0)
rows.append(("C", [140, 50, 5]))
doc.saveas(path)
with open(out, "w") as f:
    for k, v in rows:
        f.write(k + " " + " ".join(repr(x) for x in v) + "\n")
