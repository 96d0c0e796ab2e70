// Module DXFOLSYM: lines drawn with a line symbol. DXF has no such line type,
// so the symbol's figure (points, lines, arcs and circles in its own system:
// origin at the start of one copy, x along the line, y to its left) is laid
// along the line once per symbol width, everything that reaches beyond the
// line's end is cut at the end line (the perpendicular through the line's
// end point), and every piece is written as an entity of its own with the
// line's layer and pen and a solid line type. The line itself is not written.
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/seat.h"
#include "dxfoprm.h"
#include "dxfout.h"

namespace {

SSCB Lscb{};
bool LSEAT_OPEN = false;

// The working values of one expansion.
struct expansion {
    double LINEANG = 0, LINELONG = 0;
    double BASE_X = 0, BASE_Y = 0;
    // The end line: through the line's end point along the line's left
    // normal. It has unit length whatever the symbol's height, so that a
    // symbol of height 0 is still cut (the line is taken as unbounded).
    double END_SX = 0, END_SY = 0, END_EX = 0, END_EY = 0;
    shape_head head{};
};

// Which side of the end line a point lies on: -1 before it (kept), 1 beyond
// the line's end, 0 on it.
int32_t Side(const expansion& x, double px, double py) {
    return TRI_SIGN(x.END_SX, x.END_SY, px, py, x.END_EX, x.END_EY);
}

double HYPOTENUSE(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// A point of the symbol placed on the current copy: turned by the line's
// direction and moved to the copy's origin (not scaled).
void GRP_XY(const expansion& x, double x0, double y0, double& zx, double& zy) {
    const double r = HYPOTENUSE(x0, y0);
    const double a = P_ATAN(x0, y0) + x.LINEANG;
    zx = x.BASE_X + r * std::cos(a);
    zy = x.BASE_Y + r * std::sin(a);
}

// The crossing of the line through Z1 and Z2 with the end line. The end line
// is the perpendicular of the drawn line, so the crossing is where the
// projection on the line's direction reaches the end point; that form also
// serves a segment too short for the crossing routine's tolerance.
void EndCrossing(const expansion& x, double z1x, double z1y, double z2x, double z2y, double& cx, double& cy) {
    double t = 0, s = 0;
    bool ok = false;
    CRS4TEN(z1x, z1y, z2x, z2y, x.END_SX, x.END_SY, x.END_EX, x.END_EY, cx, cy, t, s, ok);
    if (ok) return;
    const double ux = std::cos(x.LINEANG), uy = std::sin(x.LINEANG);
    const double along = (z2x - z1x) * ux + (z2y - z1y) * uy;
    if (along == 0) {
        cx = z1x, cy = z1y;
        return;
    }
    t = ((x.END_SX - z1x) * ux + (x.END_SY - z1y) * uy) / along;
    cx = z1x + t * (z2x - z1x);
    cy = z1y + t * (z2y - z1y);
}

// Cuts the segment Z1-Z2 at the end line; false when it lies wholly beyond.
bool LINE_TRANS(const expansion& x, double& z1x, double& z1y, double& z2x, double& z2y) {
    const int32_t s1 = Side(x, z1x, z1y), s2 = Side(x, z2x, z2y);
    if (s1 != 1 && s2 != 1) return true;
    if (s1 == 1 && s2 == 1) return false;
    double cx = 0, cy = 0;
    EndCrossing(x, z1x, z1y, z2x, z2y, cx, cy);
    if (s1 == 1) {
        z1x = cx, z1y = cy;
    } else {
        z2x = cx, z2y = cy;
    }
    return true;
}

struct arc_pts {
    double x1, y1, x2, y2, x3, y3;
};

// The middle point of the counterclockwise arc Z1 -> Z3 around (cx, cy).
void CHANGE_TZ(arc_pts& a, double cx, double cy, double R) {
    const double a1 = P_ATAN(a.x1 - cx, a.y1 - cy);
    double a3 = P_ATAN(a.x3 - cx, a.y3 - cy);
    if (a1 > a3) a3 += drfcnv::kTwoPi;
    const double m = (a1 + a3) / 2;
    a.x2 = cx + R * std::cos(m);
    a.y2 = cy + R * std::sin(m);
}

// A crossing strictly inside the arc (not at its start).
bool CHECK_CRS(double u) { return u > 1e-5 && u < 1; }

void PutArc(DBCB& cb, const expansion& x, const arc_pts& a, int16_t& rtn) {
    shape_arc s{x.head, ltype{}, a.x1, a.y1, a.x2, a.y2, a.x3, a.y3};
    s.h.pkd = PKD_Arch;
    PKD_ARC_PUT(cb, s, rtn);
}

// Cuts the arc Z1, Z2, Z3 at the end line; false when nothing of it is kept.
// An arc that starts before the end line, runs beyond it and comes back has
// its returning piece written here at once.
bool ARC_TRANS(DBCB& cb, const expansion& x, arc_pts& a, int16_t& rtn) {
    if (TRI_SIGN(a.x1, a.y1, a.x2, a.y2, a.x3, a.y3) == -1) {
        SWAP(a.x1, a.x3);
        SWAP(a.y1, a.y3);
    }
    const int32_t mid_side = Side(x, a.x2, a.y2);
    double p1x = 0, p1y = 0, p2x = 0, p2y = 0, u1 = 0, u2 = 0, t1 = 0, t2 = 0;
    bool crosses = false;
    CRS_TAL(a.x1, a.y1, a.x2, a.y2, a.x3, a.y3, x.END_SX, x.END_SY, x.END_EX, x.END_EY, p1x, p1y, p2x, p2y,
            u1, u2, t1, t2, crosses);
    const bool in1 = crosses && CHECK_CRS(u1), in2 = crosses && CHECK_CRS(u2);
    if (!in1 && !in2) return mid_side == -1;
    double cx = 0, cy = 0;
    bool ok = false;
    A_CENTER(a.x1, a.y1, a.x2, a.y2, a.x3, a.y3, cx, cy, ok);
    if (!ok) return mid_side == -1;
    const double R = HYPOTENUSE(a.x1 - cx, a.y1 - cy);
    const int32_t start_side = Side(x, a.x1, a.y1);
    if (in1 && in2) {
        if (start_side == -1) {
            arc_pts back = a;
            back.x1 = p2x, back.y1 = p2y;
            CHANGE_TZ(back, cx, cy, R);
            PutArc(cb, x, back, rtn);
            a.x3 = p1x, a.y3 = p1y;
        } else {
            a.x1 = p1x, a.y1 = p1y;
            a.x3 = p2x, a.y3 = p2y;
        }
    } else {
        const double px = in1 ? p1x : p2x, py = in1 ? p1y : p2y;
        if (start_side == -1) {
            a.x3 = px, a.y3 = py;
        } else {
            a.x1 = px, a.y1 = py;
        }
    }
    CHANGE_TZ(a, cx, cy, R);
    return true;
}

// Cuts the circle at the end line: a crossed circle becomes the arc through
// its rearmost point, written here at once (false); an uncrossed one is kept
// when its centre lies before the end line.
bool CIRCLE_TRANS(DBCB& cb, const expansion& x, double zx, double zy, double R, int16_t& rtn) {
    double p1x = 0, p1y = 0, p2x = 0, p2y = 0, t1 = 0, t2 = 0;
    bool crosses = false;
    CRS_LC(x.END_SX, x.END_SY, x.END_EX, x.END_EY, zx, zy, R, p1x, p1y, p2x, p2y, t1, t2, crosses);
    // A circle that only touches the end line has no piece to cut off.
    if (crosses && HYPOTENUSE(p2x - p1x, p2y - p1y) > 1e-5) {
        const double back = x.LINEANG - drfcnv::kPi;
        arc_pts a{p1x, p1y, zx + R * std::cos(back), zy + R * std::sin(back), p2x, p2y};
        PutArc(cb, x, a, rtn);
        return false;
    }
    return Side(x, zx, zy) == -1;
}

// One copy of a seat primitive at the current base.
void PutPrimitive(DBCB& cb, const expansion& x, const seat_prm_rec& prim, int16_t& rtn) {
    // (The seat record is packed: its values are taken by copy.)
    float v[6];
    std::memcpy(v, reinterpret_cast<const char*>(&prim) + offsetof(seat_prm_rec, v), sizeof v);
    shape_rec s{};
    switch (prim.kind) {
        case 1: {
            double zx = 0, zy = 0;
            GRP_XY(x, v[0], v[1], zx, zy);
            double z2x = zx, z2y = zy;
            if (!LINE_TRANS(x, zx, zy, z2x, z2y)) break;
            s.point = shape_point{x.head, zx, zy};
            s.point.h.pkd = PKD_Point;
            PKD_POINT_PUT(cb, s.point, rtn);
            break;
        }
        case 2: {
            double z1x = 0, z1y = 0, z2x = 0, z2y = 0;
            GRP_XY(x, v[0], v[1], z1x, z1y);
            GRP_XY(x, v[2], v[3], z2x, z2y);
            if (!LINE_TRANS(x, z1x, z1y, z2x, z2y)) break;
            s.line = shape_line{x.head, ltype{}, z1x, z1y, z2x, z2y};
            s.line.h.pkd = PKD_Line;
            PKD_LINE_PUT(cb, s.line, rtn);
            break;
        }
        case 3: {
            arc_pts a{};
            GRP_XY(x, v[0], v[1], a.x1, a.y1);
            GRP_XY(x, v[2], v[3], a.x2, a.y2);
            GRP_XY(x, v[4], v[5], a.x3, a.y3);
            if (ARC_TRANS(cb, x, a, rtn)) PutArc(cb, x, a, rtn);
            break;
        }
        case 4: {
            double zx = 0, zy = 0;
            GRP_XY(x, v[0], v[1], zx, zy);
            const double R = v[2];
            if (!CIRCLE_TRANS(cb, x, zx, zy, R, rtn)) break;
            s.circle = shape_circle{x.head, ltype{}, zx, zy, R};
            s.circle.h.pkd = PKD_Circle;
            PKD_CIRCLE_PUT(cb, s.circle, rtn);
            break;
        }
        default:
            break;  // no entity of this kind
    }
}

void SolidLine(DBCB& cb, shape_line rec, int16_t& rtn) {
    rec.lt = ltype{};
    PKD_LINE_PUT(cb, rec, rtn);
}

}  // namespace

void SWAP(double& A, double& B) { REALSWAP(A, B); }

void LSYMBOL_INIT() {
    if (LSEAT_OPEN) LSYMSEAT_CLOSE(Lscb);
    Lscb = SSCB{};
    LSYMSEAT_OPEN(Lscb, "********", 0);
    LSEAT_OPEN = true;
}

void LSYMBOL_FINISH() {
    if (LSEAT_OPEN) LSYMSEAT_CLOSE(Lscb);
    LSEAT_OPEN = false;
}

bool LSYMBOL_FOUND(int16_t symbno) {
    if (!LSEAT_OPEN) return false;
    std::string name;
    double w = 0, h = 0;
    int16_t count = 0;
    bool err = true;
    LSYMSEAT_FIND(Lscb, symbno, name, w, h, count, err);
    return !err;
}

void CHANGE_PKD_LSYMBOL(DBCB& cb, shape_line rec, int16_t& rtn) {
    if (!LSEAT_OPEN) return;
    const int16_t symno = static_cast<int16_t>(-rec.lt.lno);
    std::string name;
    double w = 0, h = 0;
    int16_t n = 0;
    bool err = true;
    LSYMSEAT_FIND(Lscb, symno, name, w, h, n, err);
    if (err) return;
    (void)h;  // the end line has unit length whatever the symbol's height
    expansion x;
    const double dx = rec.xe - rec.xs, dy = rec.ye - rec.ys;
    x.LINELONG = HYPOTENUSE(dx, dy);
    x.LINEANG = P_ATAN(dx, dy);
    x.head = rec.h;
    // A symbol without width never moves along the line, and one far too
    // narrow for the line (or of too many primitives) would write pieces
    // without end: the line is drawn solid instead (logged once per symbol).
    if (x.LINELONG > 0 && (!(w > 1e-5) || std::ceil(x.LINELONG / w) * n > LSYMBOL_PIECE_MAX)) {
        const std::string entry = "DXF: line symbol " + std::to_string(symno) + " of width " +
                                  std::to_string(w) + " drawn as a solid line";
        if (DXFOUT_STATE().SKIPPED.insert(entry).second) DOUT(entry);
        SolidLine(cb, rec, rtn);
        return;
    }
    const double ux = std::cos(x.LINEANG), uy = std::sin(x.LINEANG);
    x.END_SX = rec.xs + x.LINELONG * ux;
    x.END_SY = rec.ys + x.LINELONG * uy;
    x.END_EX = x.END_SX - uy;
    x.END_EY = x.END_SY + ux;
    SETCLASSSEPFLAG(false);
    for (int16_t i = 0; i < n; ++i) {
        seat_prm_rec prim{};
        LSYMSEAT_GETPRIM(Lscb, prim);
        x.BASE_X = rec.xs, x.BASE_Y = rec.ys;
        double ENDLONG = 0;
        for (int32_t DRAWCNT = 0; ENDLONG < x.LINELONG;) {
            PutPrimitive(cb, x, prim, rtn);
            ++DRAWCNT;
            ENDLONG = w * DRAWCNT;
            x.BASE_X = rec.xs + ENDLONG * ux;
            x.BASE_Y = rec.ys + ENDLONG * uy;
        }
    }
    SETCLASSSEPFLAG(true);
}
