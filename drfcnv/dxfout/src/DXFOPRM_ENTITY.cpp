// The DXF writer's geometry entities (unit DXFOPRM): POINT, LINE, ARC, CIRCLE,
// ELLIPSE (or its segmented polyline for version 12), polylines (LWPOLYLINE or
// POLYLINE/VERTEX/SEQEND), fit-point SPLINEs of contours and control-point
// SPLINEs of Bezier curves (or their polyline for version 12). Which draft
// records reach these writers is the main flow's choice (DXFOMAIN).
#include <algorithm>
#include <cmath>

#include "curvegeom/curvegeom.h"
#include "draftdb/draftdb.h"
#include "drfcnv/geom.h"
#include "dxfoprm.h"
#include "dxfout.h"

namespace {
// A Bezier SPLINE started with fewer than four control points: its points and
// end write nothing either.
bool g_bezier_skipped = false;

// Whether points, lengths and angles are converted to entity coordinates: in entity mode and only
// while NON_COORD_TRAN is off. Otherwise the three helpers below leave their paper values
// untouched.
bool Convert() { return ENTITY_MODE(); }

// Converts in place, so callers pass copies of the packed record's fields.
void Point(DBCB& cb, int16_t lay, double& x, double& y) {
    if (Convert()) COORD_TRANS(cb, lay, x, y);
}

void Length(DBCB& cb, int16_t lay, double& len) {
    if (Convert()) LENGTH_TRANS(cb, lay, len);
}

void Angle(DBCB& cb, int16_t lay, double& ang) {
    if (Convert()) ANGLE_TRANS(cb, lay, ang);
}

// Entity head, layer, marker, colour and line type: the order shared by the
// line-like entities of versions above 12.
void LineHead(DBCB& cb, int16_t pkd, int16_t marker, const shape_head& h, const ltype& lt, int16_t& RTN) {
    // The subclass marker is written between the layer and the colour. It is passed apart from the
    // kind so that an arc can open with the circle's marker and add its own after the radius.
    PKD_PUT(pkd, RTN);
    LAYNO_PUT(cb, h.layno, RTN);
    CLASSSEPPUT(marker, RTN);
    PENNO_PUT(true, h.penno, RTN);
    LNO_PUT(lt, RTN);
}

// Head, layer, colour, line type and then the marker (ELLIPSE and SPLINE).
void CurveHead(DBCB& cb, int16_t pkd, const shape_head& h, const ltype& lt, int16_t& RTN) {
    // Writes no subclass marker. Each caller writes it after the line type, either as a literal
    // group 100 or through CLASSSEPPUT.
    PKD_PUT(pkd, RTN);
    LAYNO_PUT(cb, h.layno, RTN);
    PENNO_PUT(true, h.penno, RTN);
    LNO_PUT(lt, RTN);
}

// Closes a POLYLINE's VERTEX sequence. It takes a handle like any entity, and CLASSSEPPUT writes
// nothing for version 12.
void SeqEnd(int16_t& RTN) {
    GRP_PUT(0, "SEQEND", RTN);
    HANDLENOPUT();
    CLASSSEPPUT(0, RTN);
}

// The extrusion direction (0, 0, 1). Its z is given as fixed text, so it does not follow the
// drawing's decimal count.
void Extrusion(int16_t& RTN) {
    COORD_PUT(210, 220, 0.0, 0.0, RTN);
    GRP_PUT(230, "1.0", RTN);
}

// Version-12 polyline start and vertex of the Bezier polyline (the vertex
// carries an elevation of 0).
void PolyStart12(DBCB& cb, const shape_head& h, const ltype& lt, int16_t& RTN) {
    // Group 66 set to 1 announces that VERTEX entities follow, and SEQEND ends them.
    LineHead(cb, PKD_POLY, PKD_POLY, h, lt, RTN);
    GRP6_PUT(66, 1, RTN);
    GRP6_PUT(70, 128, RTN);
}

// Converts the point itself, so callers pass stored coordinates, not converted ones.
void PolyVertex12(DBCB& cb, int16_t lay, double x, double y, int16_t& RTN) {
    PKD_PUT(PKD_VERTEX, RTN);
    LAYNO_PUT(cb, lay, RTN);
    CLASSSEPPUT(PKD_VERTEX, RTN);
    Point(cb, lay, x, y);
    COORD_PUT(10, 20, x, y, RTN);
    REAL_PUT(30, 0.0, RTN);
}

// A polyline record that carries the head and line type of another shape. Its other fields are
// zero.
shape_poly PolyOf(const shape_head& h, const ltype& lt) {
    shape_poly p{};
    p.h = h;
    p.h.pkd = PKD_POLY;
    p.lt = lt;
    return p;
}
}  // namespace

void PKD_POINT_PUT(DBCB& cb, const shape_point& rec, int16_t& RTN) {
    double x = rec.X, y = rec.y;
    Point(cb, rec.h.layno, x, y);
    PKD_PUT(PKD_Point, RTN);
    LAYNO_PUT(cb, rec.h.layno, RTN);
    CLASSSEPPUT(PKD_Point, RTN);
    PENNO_PUT(true, rec.h.penno, RTN);
    COORD_PUT(10, 20, x, y, RTN);
}

void PKD_LINE_PUT(DBCB& cb, const shape_line& rec, int16_t& RTN) {
    double xs = rec.xs, ys = rec.ys, xe = rec.xe, ye = rec.ye;
    Point(cb, rec.h.layno, xs, ys);
    Point(cb, rec.h.layno, xe, ye);
    LineHead(cb, PKD_Line, PKD_Line, rec.h, rec.lt, RTN);
    COORD_PUT(10, 20, xs, ys, RTN);
    COORD_PUT(11, 21, xe, ye, RTN);
}

// The centre, radius and angles come from the converted points.
void PKD_ARC_PUT(DBCB& cb, const shape_arc& rec, int16_t& RTN) {
    double xs = rec.xs, ys = rec.ys, xt = rec.xt, yt = rec.yt, xe = rec.xe, ye = rec.ye;
    Point(cb, rec.h.layno, xs, ys);
    Point(cb, rec.h.layno, xt, yt);
    Point(cb, rec.h.layno, xe, ye);
    double xc = 0, yc = 0, rad = 0, angs = 0, ange = 0;
    bool cross = false;
    ARC_KEISAN(xs, ys, xt, yt, xe, ye, xc, yc, rad, angs, ange, cross);
    // Collinear points give no circle. The stored points are handed on because PKD_LINE_PUT
    // converts them again.
    if (!cross) {
        // Collinear: the two chords, converted by the line writer.
        shape_line line{};
        line.h = rec.h;
        line.h.pkd = PKD_Line;
        line.lt = rec.lt;
        line.xs = rec.xs, line.ys = rec.ys, line.xe = rec.xt, line.ye = rec.yt;
        PKD_LINE_PUT(cb, line, RTN);
        line.xs = rec.xt, line.ys = rec.yt, line.xe = rec.xe, line.ye = rec.ye;
        PKD_LINE_PUT(cb, line, RTN);
        return;
    }
    // AcDbCircle goes before the centre and radius, and AcDbArc comes after them.
    LineHead(cb, PKD_Arch, PKD_Circle, rec.h, rec.lt, RTN);
    COORD_PUT(10, 20, xc, yc, RTN);
    REAL_PUT(40, rad, RTN);
    CLASSSEPPUT(PKD_Arch, RTN);
    // A start a hair below a whole turn would be written as 360 degrees (it
    // rounds there, half away from zero): it is the turn's start, 0, and the
    // end goes with it.
    static constexpr double kHalfUnit[] = {0.5, 0.05, 5e-3, 5e-4, 5e-5, 5e-6, 5e-7, 5e-8, 5e-9, 5e-10};
    double a0 = RAD_TO_DEG(angs), a1 = RAD_TO_DEG(ange);
    // The example takes 3 decimals, so the half unit is 5e-4. A start of 359.9996 is at least
    // 359.9995, which makes a0 = -0.0004, and that prints as 0.000. An end of 90 becomes -270.
    // Both angles move by one whole turn, so the sweep stays the same.
    if (a0 >= 360.0 - kHalfUnit[std::clamp<int16_t>(GETDXFREALKETA(), 0, 9)]) {
        a0 -= 360.0;
        a1 -= 360.0;
    }
    REAL_PUT(50, a0, RTN);
    REAL_PUT(51, a1, RTN);
}

void PKD_CIRCLE_PUT(DBCB& cb, const shape_circle& rec, int16_t& RTN) {
    double x = rec.X, y = rec.y, r = rec.R;
    Point(cb, rec.h.layno, x, y);
    Length(cb, rec.h.layno, r);
    LineHead(cb, PKD_Circle, PKD_Circle, rec.h, rec.lt, RTN);
    COORD_PUT(10, 20, x, y, RTN);
    REAL_PUT(40, r, RTN);
}

// Puts the major radius first. With rx=2, ry=5 and ang=0 the result is rx=5, ry=2 and ang=-π/2.
// Each parameter angle then grows by π/2 because it is measured from the new axis. When dir is
// false the start and end are exchanged, so the arc runs counterclockwise.
void ELLIPSE_MAJOR_FIRST(double& rx, double& ry, double& ang, double& angs, double& ange, bool dir) {
    if (rx < ry) {
        std::swap(rx, ry);
        ang -= drfcnv::kHalfPi;
        angs += drfcnv::kHalfPi;
        ange += drfcnv::kHalfPi;
    }
    if (!dir) std::swap(angs, ange);
}

void PKD_ELLIPSE_PUT_EX(DBCB& cb, const shape_ellipse& rec, int16_t& RTN) {
    double x = rec.X, y = rec.y, rx = rec.rx, ry = rec.ry, ang = rec.ang, angs = rec.angs, ange = rec.ange;
    ELLIPSE_MAJOR_FIRST(rx, ry, ang, angs, ange, rec.dir != 0);
    int16_t lay = rec.h.layno;
    if (GETDXFVERSION() <= 12) {
        // Segmented on the stored values; the vertex writer converts. After
        // the exchange above the arc runs counterclockwise from angs.
        SGM_ANALYZE_START();
        int n = 0;
        // Points are taken by index 1 to n. A point that SGM_GET_POINT does not return is left
        // out.
        SGM_ANALYZE_ELLIPSE(x, y, rx, ry, ang, angs, ange, true, 32, n);
        shape_poly poly = PolyOf(rec.h, rec.lt);
        PKD_POLY_PUTS(cb, poly, n, RTN);
        for (int i = 1; i <= n; ++i) {
            double px = 0, py = 0;
            if (SGM_GET_POINT(i, px, py)) PKD_POLY_PUTM(cb, poly, px, py, RTN);
        }
        PKD_POLY_PUTE(cb, poly, RTN);
        SGM_ANALYZE_END();
        return;
    }
    // Centre, both radii and the axis angle are converted one by one. The parameter angles 41 and
    // 42 stay in radians and are not converted.
    Point(cb, lay, x, y);
    Length(cb, lay, rx);
    Length(cb, lay, ry);
    Angle(cb, lay, ang);
    CurveHead(cb, PKD_ELLIPSE_ENT, rec.h, rec.lt, RTN);
    GRP_PUT(100, "AcDbEllipse", RTN);
    COORD_PUT(10, 20, x, y, RTN);
    // The endpoint of the major axis, relative to the centre.
    COORD_PUT(11, 21, rx * std::cos(ang), rx * std::sin(ang), RTN);
    Extrusion(RTN);
    // The minor-to-major ratio. A major radius below 1e-5 is replaced by 0.001, so the division
    // never is by zero.
    REAL_PUT(40, ry / (std::fabs(rx) < 1e-5 ? 0.001 : rx), RTN);
    ANGRAD_PUT(41, angs, RTN);
    ANGRAD_PUT(42, ange, RTN);
}

// A whole ellipse is given by its centre, a major-axis vector and a ratio. This is written as an
// ELLIPSE entity whatever the DXF version.
void PKD_DAEN_PUT(DBCB& cb, const shape_conta& rec, double cx, double cy, double dx, double dy, double hiritu,
                  int16_t& RTN) {
    int16_t lay = rec.h.layno;
    if (Convert()) {
        COORD_TRANS(cb, lay, cx, cy);
        // The vector is split into a length and an angle, each is converted, and the vector is
        // rebuilt from them. The ratio is written as given.
        double len = std::hypot(dx, dy), ang = 0;
        GM_LANG(0, 0, dx, dy, ang);
        LENGTH_TRANS(cb, lay, len);
        ANGLE_TRANS(cb, lay, ang);
        dx = len * std::cos(ang);
        dy = len * std::sin(ang);
    }
    CurveHead(cb, PKD_ELLIPSE_ENT, rec.h, rec.lt, RTN);
    CLASSSEPPUT(PKD_ELLIPSE_ENT, RTN);
    COORD_PUT(10, 20, cx, cy, RTN);
    COORD_PUT(11, 21, dx, dy, RTN);
    Extrusion(RTN);
    REAL_PUT(40, hiritu, RTN);
    ANGRAD_PUT(41, 0.0, RTN);
    ANGRAD_PUT(42, drfcnv::kTwoPi, RTN);
}

// The calls must come in order: PUTS, then PUTM once per point, then PUTE. Versions above 13 write
// an LWPOLYLINE whose group 90 holds pcount, so the number of PUTM calls must match it. Older
// versions write a POLYLINE header whose vertices follow as entities of their own.
void PKD_POLY_PUTS(DBCB& cb, const shape_poly& rec, int32_t pcount, int16_t& RTN) {
    if (GETDXFVERSION() > 13) {
        CurveHead(cb, PKD_POLY, rec.h, rec.lt, RTN);
        CLASSSEPPUT(PKD_POLY, RTN);
        GRP6_PUT(90, pcount, RTN);
        GRP6_PUT(70, 128, RTN);
        return;
    }
    LineHead(cb, PKD_POLY, PKD_POLY, rec.h, rec.lt, RTN);
    GRP6_PUT(66, 1, RTN);
    GRP6_PUT(70, 128, RTN);
}

void PKD_POLY_PUTM(DBCB& cb, const shape_poly& rec, double X, double y, int16_t& RTN) {
    int16_t lay = rec.h.layno;
    Point(cb, lay, X, y);
    // Up to version 13 each point is its own VERTEX entity with a handle and a layer. Above 13 it
    // is only a coordinate pair inside the LWPOLYLINE.
    if (GETDXFVERSION() <= 13) {
        PKD_PUT(PKD_VERTEX, RTN);
        LAYNO_PUT(cb, lay, RTN);
        CLASSSEPPUT(PKD_VERTEX, RTN);
    }
    COORD_PUT(10, 20, X, y, RTN);
}

void PKD_POLY_PUTE(DBCB& cb, const shape_poly& rec, int16_t& RTN) {
    if (GETDXFVERSION() <= 13) SeqEnd(RTN);
}

// Written with VECTOR_KETA decimals, not the drawing's count.
void VECTOR_PUT(int32_t xcod, int32_t ycod, double xvec, double yvec, int16_t& RTN) {
    GRP_PUT(xcod, DXFREALSTR(xvec, VECTOR_KETA), RTN);
    GRP_PUT(ycod, DXFREALSTR(yvec, VECTOR_KETA), RTN);
}

// Group 74 gives the number of fit points, and groups 12 and 13 give the start and end tangents.
// These tangents are unit vectors built from sang and eang, and they are not converted to entity
// coordinates.
void PKD_CONTA_PUTS(DBCB& cb, const shape_conta& rec, int32_t pcount, double sang, double eang, int16_t& RTN) {
    CurveHead(cb, PKD_CONTA, rec.h, rec.lt, RTN);
    GRP_PUT(100, "AcDbSpline", RTN);
    GRP6_PUT(70, 8, RTN);
    GRP6_PUT(71, 3, RTN);
    GRP6_PUT(74, pcount, RTN);
    VECTOR_PUT(12, 22, std::cos(sang), std::sin(sang), RTN);
    VECTOR_PUT(13, 23, std::cos(eang), std::sin(eang), RTN);
}

void PKD_CONTA_PUTM(DBCB& cb, const shape_conta& rec, double X, double y, int16_t& RTN) {
    Point(cb, rec.h.layno, X, y);
    COORD_PUT(11, 21, X, y, RTN);
    REAL_PUT(31, 0.0, RTN);
}

// A SPLINE needs no closing entity.
void PKD_CONTA_PUTE(DBCB& cb, int16_t& RTN) {}

void PKD_BEZIER_PUTS(DBCB& cb, const shape_bezier& rec, int32_t ctrlPcnt, int16_t& RTN) {
    // Fewer than four control points make no cubic segment: no SPLINE at all.
    g_bezier_skipped = ctrlPcnt < 4;
    if (g_bezier_skipped) return;
    // The number of cubic segments. The knot vector repeats 0 four times, each inner knot three
    // times and s four times. With ctrlPcnt=7, s=2 and the knots are 0,0,0,0,1,1,1,2,2,2,2, which
    // is eleven knots, 3·3+2.
    int32_t s = (ctrlPcnt - 1) / 3;
    CurveHead(cb, PKD_CONTA, rec.h, rec.lt, RTN);
    GRP_PUT(100, "AcDbSpline", RTN);
    GRP6_PUT(70, 8, RTN);
    GRP6_PUT(71, 3, RTN);
    GRP6_PUT(72, 3 * (s + 1) + 2, RTN);
    GRP6_PUT(73, ctrlPcnt, RTN);
    for (int32_t i = 0; i <= s; ++i) {
        int times = (i == 0 || i == s) ? 4 : 3;
        for (int k = 0; k < times; ++k) REAL_PUT(40, i, RTN);
    }
}

// Each control point is written as three separate reals, not through COORD_PUT.
void PKD_BEZIER_PUTM(DBCB& cb, const shape_bezier& rec, double X, double y, int16_t& RTN) {
    if (g_bezier_skipped) return;
    Point(cb, rec.h.layno, X, y);
    REAL_PUT(10, X, RTN);
    REAL_PUT(20, y, RTN);
    REAL_PUT(30, 0.0, RTN);
}

// Clears the skip flag, so the next SPLINE starts fresh.
void PKD_BEZIER_PUTE(DBCB& cb, int16_t& RTN) { g_bezier_skipped = false; }

void PKD_BEZIERPOLY_PUT(DBCB& cb, const shape_bezier& rec, int32_t ctrlPcnt, int16_t& RTN) {
    // Returns before anything is read from the database.
    if (ctrlPcnt < 4) return;  // no whole cubic segment
    int32_t s = (ctrlPcnt - 1) / 3;
    int16_t lay = rec.h.layno;
    coord_rec p1{};
    // The control points are read here from the database cursor: the first point, then three for
    // each segment.
    DB_GET(cb, &p1, sizeof p1);
    PolyStart12(cb, rec.h, rec.lt, RTN);
    PolyVertex12(cb, lay, p1.X, p1.y, RTN);
    for (int32_t k = 1; k <= s; ++k) {
        coord_rec p[3]{};
        for (auto& q : p) DB_GET(cb, &q, sizeof q);
        SGM_ANALYZE_START();
        int n = 0;
        SGM_ANALYZE_BEZIER(p1.X, p1.y, p[0].X, p[0].y, p[1].X, p[1].y, p[2].X, p[2].y, 0.0, 1.0, 10, n);
        // Starts at 2 because point 1 is the previous segment's end, which is already written.
        for (int i = 2; i <= n; ++i) {
            double x = 0, y = 0;
            if (!SGM_GET_POINT(i, x, y)) break;
            PolyVertex12(cb, lay, x, y, RTN);
        }
        SGM_ANALYZE_END();
        // The next segment starts at this segment's last control point.
        p1 = p[2];
    }
    SeqEnd(RTN);
}
