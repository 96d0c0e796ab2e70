// The DXF writer's fills (unit DXFOPRM): a painted area as a solid HATCH with
// one boundary path of line, arc and circle edges; a SOLID of three or four
// collected corners; a filled dot as a closed two-vertex polyline whose width
// equals its radius.
#include <cmath>
#include <utility>

#include "drfcnv/geom.h"
#include "dxfoprm.h"
#include "dxfout.h"

namespace {

// The point is converted through the layer's transform only in entity mode. Otherwise it is
// written as the record holds it.
void Convert(DBCB& cb, int16_t lay, double& x, double& y) {
    if (ENTITY_MODE()) COORD_TRANS(cb, lay, x, y);
}

// A length such as a radius goes through the same entity-mode rule, converted with LENGTH_TRANS
// instead of COORD_TRANS.
void ConvertLength(DBCB& cb, int16_t lay, double& len) {
    if (ENTITY_MODE()) LENGTH_TRANS(cb, lay, len);
}

// Centre, radius and directions (degrees) of the arc through three points,
// with the counterclockwise flag; false when the points are collinear.
bool ARC_CAL(double xs, double ys, double xt, double yt, double xe, double ye, double& cx, double& cy,
             double& r, double& sang, double& eang, int32_t& ccw) {
    // A false ok after A_CENTER means no centre was found. The caller then writes a straight edge
    // in place of the arc.
    bool ok = false;
    A_CENTER(xs, ys, xt, yt, xe, ye, cx, cy, ok);
    if (!ok) return false;
    // The radius is taken as the distance from the start point to the centre.
    r = std::hypot(xs - cx, ys - cy);
    sang = P_ATAN(xs - cx, ys - cy);
    eang = P_ATAN(xe - cx, ye - cy);
    ccw = 1;
    if (TRI_SIGN(xs, ys, xt, yt, xe, ye) <= 0) {
        // Clockwise: written mirrored, with the flag telling so.
        ccw = 0;
        // Mirroring maps an angle a to 2π − a. A start at 0.5 rad and an end at 2.0 rad become
        // about 5.78 and 4.28.
        sang = drfcnv::kTwoPi - sang;
        eang = drfcnv::kTwoPi - eang;
    }
    while (eang < sang) eang += drfcnv::kTwoPi;
    // The loop above leaves eang at or above sang, so the end angle can exceed 360. The example
    // above gives 4.28 + 2π ≈ 10.57 rad, which is about 331° to 606°.
    sang = RAD_TO_DEG(sang);
    eang = RAD_TO_DEG(eang);
    return true;
}

}  // namespace

// A hatch is written in this order: this call, then one PKD_FILL_PUTM per edge, then
// PKD_FILL_PUTE. The 93 group announces pcount edges. PKD_FILL_PUTM writes nothing for a bound
// kind other than line, arc or circle.
void PKD_FILL_PUTS(DBCB& cb, const shape_fill& rec, int16_t pcount, int16_t& RTN) {
    PKD_FILL_PUTS_PATHS(cb, rec, 1, RTN);
    PKD_FILL_PUT_PATH(pcount, RTN);
}

// The elevation point is 0,0 and the extrusion is 0,0,1 (groups 210/220 and 230). The pattern is
// SOLID, with solid-fill flag 70 = 1 and associativity 71 = 1. Group 91 gives the number of
// boundary paths.
void PKD_FILL_PUTS_PATHS(DBCB& cb, const shape_fill& rec, int32_t paths, int16_t& RTN) {
    PKD_PUT(PKD_FILL, RTN);
    LAYNO_PUT(cb, rec.h.layno, RTN);
    PENNO_PUT(false, rec.inkno, RTN);
    LNO_PUT(rec.lt, RTN);
    GRP_PUT(100, "AcDbHatch", RTN);
    COORD_PUT(10, 20, 0.0, 0.0, RTN);
    COORD_PUT(210, 220, 0.0, 0.0, RTN);
    GRP_PUT(230, "1.0", RTN);
    GRP_PUT(2, "SOLID", RTN);
    GRP6_PUT(70, 1, RTN);
    GRP6_PUT(71, 1, RTN);
    GRP6_PUT(91, paths, RTN);
}

void PKD_FILL_PUT_PATH(int32_t edges, int16_t& RTN) {
    // The path type flag is 1, meaning an external path not stored as a polyline. Group 93 is its
    // edge count.
    GRP6_PUT(92, 1, RTN);
    GRP6_PUT(93, edges, RTN);
}

// Group 97 is the count of source boundary objects, and none are linked.
void PKD_FILL_PUT_PATH_END(int16_t& RTN) { GRP6_PUT(97, 0, RTN); }

void PKD_FILL_PUTM(DBCB& cb, const shape_fill& rec, const fill_dat& dat, int16_t& RTN) {
    const int16_t lay = rec.h.layno;
    switch (dat.bound_kind) {
        case PKD_Line: {
            double xs = dat.line.lxs, ys = dat.line.lys, xe = dat.line.lxe, ye = dat.line.lye;
            Convert(cb, lay, xs, ys);
            Convert(cb, lay, xe, ye);
            // Edge type 1 is a line from start to end, in layer-converted coordinates.
            GRP6_PUT(72, 1, RTN);
            COORD_PUT(10, 20, xs, ys, RTN);
            COORD_PUT(11, 21, xe, ye, RTN);
            break;
        }
        case PKD_Arch: {
            double xs = dat.arc.axs, ys = dat.arc.ays, xt = dat.arc.axt, yt = dat.arc.ayt, xe = dat.arc.axe,
                   ye = dat.arc.aye;
            Convert(cb, lay, xs, ys);
            Convert(cb, lay, xt, yt);
            Convert(cb, lay, xe, ye);
            double cx = 0, cy = 0, r = 0, sang = 0, eang = 0;
            int32_t ccw = 1;
            // Collinear points have no circle through them. The edge is written as a line from
            // start to end, and the middle point is dropped.
            if (!ARC_CAL(xs, ys, xt, yt, xe, ye, cx, cy, r, sang, eang, ccw)) {
                GRP6_PUT(72, 1, RTN);
                COORD_PUT(10, 20, xs, ys, RTN);
                COORD_PUT(11, 21, xe, ye, RTN);
                break;
            }
            // Edge type 2 is a circular arc: centre, radius, start and end angle in degrees, and
            // the counterclockwise flag in 73.
            GRP6_PUT(72, 2, RTN);
            COORD_PUT(10, 20, cx, cy, RTN);
            REAL_PUT(40, r, RTN);
            REAL_PUT(50, sang, RTN);
            REAL_PUT(51, eang, RTN);
            GRP6_PUT(73, ccw, RTN);
            break;
        }
        case PKD_Circle: {
            double cx = dat.circle.cxc, cy = dat.circle.cyc, r = dat.circle.cr;
            Convert(cb, lay, cx, cy);
            ConvertLength(cb, lay, r);
            // A circle is written as a full counterclockwise arc from 0 to 360 degrees. Its radius
            // is converted as a length.
            GRP6_PUT(72, 2, RTN);
            COORD_PUT(10, 20, cx, cy, RTN);
            REAL_PUT(40, r, RTN);
            REAL_PUT(50, 0.0, RTN);
            REAL_PUT(51, 360.0, RTN);
            GRP6_PUT(73, 1, RTN);
            break;
        }
        default:
            break;
    }
}

void PKD_FILL_PUTE(DBCB&, int16_t& RTN) {
    // The path is closed first. Then come hatch style 0, pattern type 1, one seed point (98) and
    // that seed at 0,0.
    PKD_FILL_PUT_PATH_END(RTN);
    GRP6_PUT(75, 0, RTN);
    GRP6_PUT(76, 1, RTN);
    GRP6_PUT(98, 1, RTN);
    COORD_PUT(10, 20, 0.0, 0.0, RTN);
}

// This resets the corner count and must precede the PKD_FILL_PUTM_SOLID calls for one SOLID.
void PKD_FILL_PUTS_SOLID(DBCB&, int16_t&) { GSOLIDPNTCNT = 0; }

void PKD_FILL_PUTM_SOLID(DBCB& cb, const shape_fill& rec, double X, double y, int16_t&) {
    if (GSOLIDPNTCNT >= 4) return;  // only the first four corners count
    Convert(cb, rec.h.layno, X, y);
    GSOLIDPNTS[GSOLIDPNTCNT++] = coord_rec{X, y};
}

void PKD_FILL_PUTE_SOLID(DBCB& cb, const shape_fill& rec, int16_t& RTN) {
    // Fewer than three corners make no area: nothing is written.
    if (GSOLIDPNTCNT < 3) return;
    // Versions above 12 add a handle and subclass markers.
    const bool v13 = GETDXFVERSION() > 12;
    GRP_PUT(0, "SOLID", RTN);
    if (v13) {
        HANDLENOPUT();
        GRP_PUT(100, "AcDbEntity", RTN);
    }
    LAYNO_PUT(cb, rec.h.layno, RTN);
    PENNO_PUT(false, rec.inkno, RTN);
    LNO_PUT(rec.lt, RTN);
    if (v13) GRP_PUT(100, "AcDbTrace", RTN);
    coord_rec c[4] = {GSOLIDPNTS[0], GSOLIDPNTS[1], GSOLIDPNTS[2], GSOLIDPNTS[3]};
    // With three corners the fourth repeats the third, giving a triangle. Corners A,B,C are
    // written as A,B,C,C. Four corners A,B,C,D are written as A,B,D,C.
    if (GSOLIDPNTCNT == 3) c[3] = c[2];
    // DXF takes the corners of a SOLID crosswise: the last two exchange.
    std::swap(c[2], c[3]);
    COORD_PUT(10, 20, c[0].X, c[0].y, RTN);
    COORD_PUT(11, 21, c[1].X, c[1].y, RTN);
    COORD_PUT(12, 22, c[2].X, c[2].y, RTN);
    COORD_PUT(13, 23, c[3].X, c[3].y, RTN);
}

// The dot is drawn from two vertices at X−R/2 and X+R/2, each with bulge 1 (a half circle), so
// together they trace a circle of diameter R. A width of R spreads R/2 to each side, which fills a
// disc of radius R. For R = 2, the vertices are at X−1 and X+1 and the disc reaches out to 2.
void PKD_FILL_PUT_DOT(DBCB& cb, const shape_fill& rec, double X, double y, double R, int16_t& RTN) {
    Convert(cb, rec.h.layno, X, y);
    ConvertLength(cb, rec.h.layno, R);
    // Versions above 13 get an LWPOLYLINE: 90 is the vertex count, 70 = 1 marks it closed and 43
    // is the constant width.
    if (GETDXFVERSION() > 13) {
        PKD_PUT(PKD_POLY, RTN);  // LWPOLYLINE
        LAYNO_PUT(cb, rec.h.layno, RTN);
        PENNO_PUT(false, rec.inkno, RTN);
        LNO_PUT(rec.lt, RTN);
        GRP_PUT(100, "AcDbPolyline", RTN);
        GRP6_PUT(90, 2, RTN);
        GRP6_PUT(70, 1, RTN);
        REAL_PUT(43, R, RTN);
        COORD_PUT(10, 20, X - R / 2, y, RTN);
        REAL_PUT(42, 1.0, RTN);
        COORD_PUT(10, 20, X + R / 2, y, RTN);
        REAL_PUT(42, 1.0, RTN);
        return;
    }
    // Older versions use a POLYLINE: 66 says vertices follow, 40 and 41 give start and end width
    // equal to R, and each VERTEX carries its own bulge.
    PKD_PUT(PKD_POLY, RTN);  // POLYLINE
    LAYNO_PUT(cb, rec.h.layno, RTN);
    CLASSSEPPUT(PKD_POLY, RTN);
    PENNO_PUT(false, rec.inkno, RTN);
    LNO_PUT(rec.lt, RTN);
    GRP6_PUT(66, 1, RTN);
    COORD_PUT(10, 20, 0.0, 0.0, RTN);
    GRP6_PUT(70, 1, RTN);
    REAL_PUT(40, R, RTN);
    REAL_PUT(41, R, RTN);
    for (double vx : {X - R / 2, X + R / 2}) {
        PKD_PUT(PKD_VERTEX, RTN);
        LAYNO_PUT(cb, rec.h.layno, RTN);
        CLASSSEPPUT(PKD_VERTEX, RTN);
        COORD_PUT(10, 20, vx, y, RTN);
        REAL_PUT(42, 1.0, RTN);
    }
    // SEQEND closes the vertex sequence. Its handle and marker follow the same version rules as
    // the entities above.
    GRP_PUT(0, "SEQEND", RTN);
    HANDLENOPUT();
    if (GETDXFVERSION() > 12) GRP_PUT(100, "AcDbEntity", RTN);
}
