// Module DXFIDMCL: a DIMENSION entity rebuilt as the draft's own dimension.
// Its definition points are parked while the entity is read; when it is
// complete they pass the insert and drawing transforms, group 70 gives the
// kind (rotated or aligned linear, angle of two lines or three points,
// diameter, radius) and the dimension line or arc with its extension lines
// goes to the layout of DXFIDMSV.
#include <cmath>

#include "drfcnv/geom.h"
#include "dxfin.h"

using namespace dxfin_dim;

namespace {

constexpr double PI = drfcnv::kPi;
constexpr double PI2 = drfcnv::kTwoPi;

// Holds one DIMENSION entity from DIMENSDATAPUT, which fills it while the entity is read, until
// DIMENSIONPRIMITIVEPUT lays it out; a dimmode below zero means nothing is waiting.
struct pending_dim {
    int16_t dimmode = -1;
    double X[7] = {}, Y[7] = {};  // points 10..16
    double DIMANG = 0;
    int16_t DIMFONT = 0;
    double DIMSTSIZ = 0;
    std::string dimstr;
};
// There is only one: a second DIMENSDATAPUT before the layout overwrites the first entity, and a
// layout call without new data does nothing because the layout resets dimmode.
pending_dim PD;

// Accepts the bare group 70 kind or that kind with 32 or 160 added; any other sum, such as 65,
// matches no kind, so that dimension writes nothing.
bool IsKind(int16_t mode, int16_t base) { return mode == base || mode == base + 32 || mode == base + 160; }

void Foot(double px, double py, double x1, double y1, double x2, double y2, double& fx, double& fy) {
    double d = 0;
    GM_PRLN(px, py, x1, y1, x2, y2, fx, fy, d);
}

// Slides each end along the start-to-end direction, the start by len1 and the end by len2; a zero
// or non-numeric length leaves both as they are. From (0,0)-(10,0) with 2 and 3 it gives
// (2,0)-(13,0).
void LINE_OFFSET_CALC(double& xs, double& ys, double& xe, double& ye, double len1, double len2) {
    const double d = std::hypot(xe - xs, ye - ys);
    if (!(d > 0)) return;
    const double ux = (xe - xs) / d, uy = (ye - ys) / d;
    xs += ux * len1;
    ys += uy * len1;
    xe += ux * len2;
    ye += uy * len2;
}

// A line with the flag clear or of zero length is not buffered, and a full buffer drops it without
// notice.
void DIMENSION_ASSIST_LINE_MAKE(double xs, double ys, double xe, double ye, bool putok) {
    if (!putok || !(std::hypot(xe - xs, ye - ys) > 0)) return;
    shap_dev p;
    p.prm_kind = PKD_Line;
    p.x[0] = xs;
    p.y[0] = ys;
    p.x[2] = xe;
    p.y[2] = ye;
    bool ok = true;
    DIMENSIONBUFFPUT(p, ok);
}

// Runs from the definition point toward its foot on the dimension line: the start moves length_l2
// toward the foot and the end goes length_l1 past it.
void Assist(double sx, double sy, double fx, double fy, const dim_mode_rec& dm) {
    LINE_OFFSET_CALC(sx, sy, fx, fy, dm.mode2.length_l2, dm.mode2.length_l1);
    DIMENSION_ASSIST_LINE_MAKE(sx, sy, fx, fy, dm.mode1.assist.flg);
}

// The dimension line passes through point 10 (X[0]), along DIMANG when rotated and parallel to
// 13→14 when aligned, and its ends are the feet of 13 and 14. With 13 at (0,0), 14 at (10,0), 10
// at (5,3) and angle 0, the line runs (0,3)-(10,3).
void Linear(DBCB& cb, int16_t vfno, int16_t layno, int16_t penno, const dim_mode_rec& dm, bool rotated) {
    const double sx = PD.X[3], sy = PD.Y[3], ex = PD.X[4], ey = PD.Y[4], kx = PD.X[0], ky = PD.Y[0];
    const double k2x = rotated ? kx + std::cos(PD.DIMANG) : kx + (ex - sx);
    const double k2y = rotated ? ky + std::sin(PD.DIMANG) : ky + (ey - sy);
    double fsx = 0, fsy = 0, fex = 0, fey = 0;
    Foot(sx, sy, kx, ky, k2x, k2y, fsx, fsy);
    Foot(ex, ey, kx, ky, k2x, k2y, fex, fey);
    // Feet that coincide, as when a rotated line is square to 13→14, leave nothing to measure.
    if (GSAM_PNT(fsx, fsy, fex, fey)) return;
    DIMENSIONBUFFINIT();
    DIMENSIONLINEPUT(cb, DIM_2PNT, fsx, fsy, fex, fey, PD.DIMFONT, PD.dimstr, dm,
                     SET_SIDE(kx, ky, fsx, fsy, fex, fey));
    Assist(sx, sy, fsx, fsy, dm);
    Assist(ex, ey, fex, fey, dm);
    DIMENSIONDBWRITE(cb, vfno, layno, penno, PD.DIMFONT);
}

// The radius is the centre-to-t distance, and each measured point is pushed along its ray onto
// that circle; only a point off it by more than 1e-5 gets an extension line. With centre (0,0), p1
// (5,0) and t (0,10), r is 10 and q1 is (10,0).
void ThreePoint(DBCB& cb, int16_t vfno, int16_t layno, int16_t penno, const dim_mode_rec& dm, double cx,
                double cy, double p1x, double p1y, double p2x, double p2y, double tx, double ty) {
    DIMENSIONBUFFINIT();
    double r = std::hypot(tx - cx, ty - cy);
    const double r1 = std::hypot(p1x - cx, p1y - cy), r2 = std::hypot(p2x - cx, p2y - cy);
    // A radius too small for an arc writes nothing.
    if (r <= 0.00001 || r1 <= 0.00001 || r2 <= 0.00001) return;
    const bool ext1 = std::fabs(r1 - r) > 0.00001, ext2 = std::fabs(r2 - r) > 0.00001;
    const double q1x = cx + r * (p1x - cx) / r1, q1y = cy + r * (p1y - cy) / r1;
    const double q2x = cx + r * (p2x - cx) / r2, q2y = cy + r * (p2y - cy) / r2;
    double rad = 0, angs = 0, ange = 0;
    ARCPARAMCALC(q1x, q1y, q2x, q2y, cx, cy, tx, ty, rad, angs, ange);
    // A negative rad is passed on as a negative radius, which makes DIMENSIONARCHPUT swap the
    // arc's ends.
    if (rad < 0) r = -r;
    DIMENSIONARCHPUT(cb, DIM_LENG, tx, ty, cx, cy, r, q1x, q1y, q2x, q2y, angs, ange, PD.DIMFONT, PD.dimstr,
                     dm);
    if (ext1) Assist(p1x, p1y, q1x, q1y, dm);
    if (ext2) Assist(p2x, p2y, q2x, q2y, dm);
    DIMENSIONDBWRITE(cb, vfno, layno, penno, PD.DIMFONT);
}

double LineAng(double sx, double sy, double ex, double ey) {
    double a = 0;
    GM_LANG(sx, sy, ex, ey, a);
    return DXFIN_ANGLE_REDUCE(a);
}

// Line one runs 10→15 and line two 13→14, while 16 places the arc; parallel lines (flag 0) write
// nothing. A line is turned half round the crossing when its opposite direction lies nearer in
// angle to 16, and its end farther from the crossing becomes the arc's reference point.
void TwoLines(DBCB& cb, int16_t vfno, int16_t layno, int16_t penno, const dim_mode_rec& dm) {
    double s1x = PD.X[0], s1y = PD.Y[0], e1x = PD.X[5], e1y = PD.Y[5];
    double s2x = PD.X[3], s2y = PD.Y[3], e2x = PD.X[4], e2y = PD.Y[4];
    const double tx = PD.X[6], ty = PD.Y[6];
    int32_t flag = 0;
    double cx = 0, cy = 0, t1 = 0, t2 = 0;
    GM_LNLN(s1x, s1y, e1x, e1y, s2x, s2y, e2x, e2y, flag, cx, cy, t1, t2);
    if (flag == 0) return;
    // Puts an angle above π into the negative half, so 350° and 5° compare as -10° and 5°.
    auto wrap = [](double a) { return a > PI ? a - PI2 : a; };
    const double a = wrap(LineAng(cx, cy, tx, ty));
    auto turn = [&](double& sx, double& sy, double& ex, double& ey) {
        const double a1 = LineAng(cx, cy, sx, sy);
        const double b1 = wrap(DXFIN_ANGLE_REDUCE(a1 + PI));
        if (std::fabs(b1 - a) < std::fabs(wrap(a1) - a)) {
            GM_PLOT(cx, cy, sx, sy, PI);
            GM_PLOT(cx, cy, ex, ey, PI);
        }
        if (std::hypot(ex - cx, ey - cy) < std::hypot(sx - cx, sy - cy)) {
            std::swap(sx, ex);
            std::swap(sy, ey);
        }
    };
    turn(s1x, s1y, e1x, e1y);
    turn(s2x, s2y, e2x, e2y);
    ThreePoint(cb, vfno, layno, penno, dm, cx, cy, e1x, e1y, e2x, e2y, tx, ty);
}

void DiamRad(DBCB& cb, int16_t vfno, int16_t layno, int16_t penno, const dim_mode_rec& dm, bool diam) {
    const double sx = PD.X[0], sy = PD.Y[0], ex = PD.X[5], ey = PD.Y[5];
    if (GSAM_PNT(sx, sy, ex, ey)) return;
    DIMENSIONBUFFINIT();
    DIMENSIONLINEPUT(cb, diam ? DIM_DIAM : DIM_RADI, sx, sy, ex, ey, PD.DIMFONT, PD.dimstr, dm, SIDE_C);
    DIMENSIONDBWRITE(cb, vfno, layno, penno, PD.DIMFONT);
}

}  // namespace

// Finds where the foot of t falls on s→e, measured from each end in units of the line's length.
// For s (0,0), e (10,0) and t (12,5) the foot is (12,0), with ps 1.2 and pe 0.2, which gives
// SIDE_E; t at (-2,5) gives SIDE_S, and a foot between the ends gives SIDE_C.
int16_t SET_SIDE(double tx, double ty, double sx, double sy, double ex, double ey) {
    double fx = 0, fy = 0;
    Foot(tx, ty, sx, sy, ex, ey, fx, fy);
    const double L = std::hypot(ex - sx, ey - sy);
    if (!(L > 0)) return SIDE_C;
    const double ps = std::hypot(sx - fx, sy - fy) / L, pe = std::hypot(ex - fx, ey - fy) / L;
    if (ps > 1.00001 || pe > 1.00001) return ps >= 1.00001 ? SIDE_E : SIDE_S;
    return SIDE_C;
}

// The radius is the centre-to-start distance, negated when TRI_SIGN gives -1 for s, t, e; callers
// use that sign to swap the arc's ends.
void ARCPARAMCALC(double xs, double ys, double xe, double ye, double xc, double yc, double xt, double yt,
                  double& rad, double& angs, double& ange) {
    const int32_t sign = TRI_SIGN(xs, ys, xt, yt, xe, ye);
    angs = LineAng(xc, yc, xs, ys);
    ange = LineAng(xc, yc, xe, ye);
    rad = std::hypot(xc - xs, yc - ys);
    if (sign == -1) rad = -rad;
}

void DIMENSDATAPUT(int16_t mode70, const double (&xy)[7][2], double ang50, int16_t Font, double size,
                   const std::string& MOJI) {
    PD.dimmode = mode70;
    for (int i = 0; i < 7; ++i) {
        PD.X[i] = xy[i][0];
        PD.Y[i] = xy[i][1];
    }
    // Into [0, 2π) without turning round a whole turn at a time.
    PD.DIMANG = DXFIN_ANGLE_REDUCE(ang50);
    PD.DIMFONT = Font;
    PD.DIMSTSIZ = size;
    PD.dimstr = MOJI.substr(0, 80);
}

// The insert transform comes before the drawing transform, and the angle crosses the insert
// transform in degrees. TRAN_POINT and TRAN_LENGTH get the points and the text size but not
// DIMANG.
void DIMENSIONPRIMITIVEPUT(DBCB& cb, int16_t vfno, int16_t layno, int16_t penno, bool insflg) {
    if (PD.dimmode < 0) return;
    dim_mode_rec dm;
    GETDIMENSIONDXFINJOKEN(dm);
    if (insflg) {
        for (int i = 0; i < 7; ++i) INSERT_TRAN_XY(PD.X[i], PD.Y[i]);
        INSERT_TRAN_LENGTH(PD.DIMSTSIZ);
        double deg = PD.DIMANG * 180.0 / PI;
        INSERT_TRAN_ANGLE(deg);
        PD.DIMANG = deg / 180.0 * PI;
    }
    for (int i = 0; i < 7; ++i) TRAN_POINT(cb, PD.X[i], PD.Y[i]);
    TRAN_LENGTH(cb, PD.DIMSTSIZ);
    // The entity's text height replaces the configured one only when str_flg is set and the height
    // is above 1e-5.
    if (PD.DIMSTSIZ > 0.00001 && dm.mode1.dim_arrow.str_flg) dm.mode1.dim_arrow.str_size = PD.DIMSTSIZ;
    // Kind 5 measures about point 15 as centre, from 13 to 14, with the arc through point 10; a
    // kind that none of these tests matches writes nothing.
    const int16_t m = PD.dimmode;
    if (IsKind(m, 0))
        Linear(cb, vfno, layno, penno, dm, true);
    else if (IsKind(m, 1))
        Linear(cb, vfno, layno, penno, dm, false);
    else if (IsKind(m, 2))
        TwoLines(cb, vfno, layno, penno, dm);
    else if (IsKind(m, 3) || IsKind(m, 4))
        DiamRad(cb, vfno, layno, penno, dm, IsKind(m, 3));
    else if (IsKind(m, 5))
        ThreePoint(cb, vfno, layno, penno, dm, PD.X[5], PD.Y[5], PD.X[3], PD.Y[3], PD.X[4], PD.Y[4], PD.X[0],
                   PD.Y[0]);
    // Cleared even when nothing was written, so a later call without new data returns at once.
    PD.dimmode = -1;
}
