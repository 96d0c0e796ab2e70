// Module DXFITRAN: the reader's three coordinate transformations: object to
// world (the DXF arbitrary-axis rule), the insert of a block, and world to
// draft (offset and scale, or the draft's own conversion of a layer). It
// reports no errors; angle normalising never loops on huge file values.
#include <cmath>
#include <numbers>

#include "draftdb/draftdb.h"
#include "drfcnv/geom.h"
#include "dxfin.h"

namespace {

constexpr double PI = std::numbers::pi;
constexpr double PI2 = 2 * PI;
// Beyond this size an angle is first reduced with fmod, so the ±2π loops below
// keep their exact results for ordinary values and always end.
constexpr double ANGLE_REDUCE_FROM = 1e6;

struct tran_state {
    int16_t TRAN_MODE = 0;
    int16_t TRAN_LAYNO = 0;
    double TRAN_SCALE = 1.0, TRAN_XOFF = 0, TRAN_YOFF = 0;
    double INS_PNT[3] = {}, INS_BASE[3] = {}, INS_SCALE[3] = {1, 1, 1};
    double INS_ROT = 0;
    double INS_COS = 1, INS_SIN = 0;  // of INS_ROT, taken once per insert
    bool OCS_ON = false;
    double OCS_MTRX[3][3] = {};  // columns: object x axis, object y axis, extrusion
};
tran_state T;

void INSERT_TRAN_ROTATE(double& c, double& s) {
    const double x = T.INS_SCALE[0] * (c * T.INS_COS - s * T.INS_SIN);
    const double y = T.INS_SCALE[1] * (c * T.INS_SIN + s * T.INS_COS);
    c = x;
    s = y;
}

}  // namespace

double DXFIN_ANGLE_REDUCE(double a) {
    if (!std::isfinite(a)) return 0;
    if (std::fabs(a) > ANGLE_REDUCE_FROM) a = std::fmod(a, PI2);
    while (a < 0) a += PI2;
    while (a > PI2) a -= PI2;
    return a;
}

arc_sweep DXF_ARC_SWEEP(double start, double end) {
    constexpr double TOL = 0.00001;
    if (!std::isfinite(start) || !std::isfinite(end)) return arc_sweep::part;
    const double s = start / 180.0 * PI, e = end / 180.0 * PI;
    if (std::fabs(e - s) < TOL) return arc_sweep::none;
    const double d = std::fabs(DXFIN_ANGLE_REDUCE(e) - DXFIN_ANGLE_REDUCE(s));
    return d < TOL || std::fabs(d - PI2) < TOL ? arc_sweep::whole : arc_sweep::part;
}

void TRAN_PARAM_SET(int16_t mode, int16_t layno, double scale, double xoff, double yoff) {
    T.TRAN_MODE = mode;
    T.TRAN_LAYNO = layno;
    T.TRAN_SCALE = scale;
    T.TRAN_XOFF = xoff;
    T.TRAN_YOFF = yoff;
}

void TRAN_POINT(DBCB& cb, double& x, double& y) {
    if (T.TRAN_MODE == 1) {
        double xo = 0, yo = 0;
        TRNEP(cb, T.TRAN_LAYNO, x, y, xo, yo);
        x = xo;
        y = yo;
    } else {
        x = (x + T.TRAN_XOFF) * T.TRAN_SCALE;
        y = (y + T.TRAN_YOFF) * T.TRAN_SCALE;
    }
}

void TRAN_LENGTH(DBCB& cb, double& len) {
    if (T.TRAN_MODE == 1) {
        double x0 = 0, y0 = 0, x1 = len, y1 = 0;
        TRAN_POINT(cb, x0, y0);
        TRAN_POINT(cb, x1, y1);
        len = std::hypot(x1 - x0, y1 - y0);
    } else {
        len *= T.TRAN_SCALE;
    }
}

void TRAN_ANGLE(DBCB& cb, double& ang) {
    double x0 = 0, y0 = 0, x1 = std::cos(ang), y1 = std::sin(ang);
    TRAN_POINT(cb, x0, y0);
    TRAN_POINT(cb, x1, y1);
    GM_LANG(x0, y0, x1, y1, ang);
}

double TRAN_SCALE_GET() { return T.TRAN_SCALE; }

void INSERT_TRAN_SET(double basex, double basey, double basez, double insx, double insy, double insz,
                     double sclx, double scly, double sclz, double rot) {
    T.INS_BASE[0] = basex;
    T.INS_BASE[1] = basey;
    T.INS_BASE[2] = basez;
    T.INS_PNT[0] = insx;
    T.INS_PNT[1] = insy;
    T.INS_PNT[2] = insz;
    T.INS_SCALE[0] = sclx;
    T.INS_SCALE[1] = scly;
    T.INS_SCALE[2] = sclz;
    T.INS_ROT = rot;
    T.INS_COS = std::cos(rot);
    T.INS_SIN = std::sin(rot);
}

void INSERT_TRAN_POINT(double& x, double& y, double& z) {
    x = T.INS_PNT[0] + (x - T.INS_BASE[0]) * T.INS_SCALE[0];
    y = T.INS_PNT[1] + (y - T.INS_BASE[1]) * T.INS_SCALE[1];
    z = T.INS_PNT[2] + (z - T.INS_BASE[2]) * T.INS_SCALE[2];
    // GM_PLOT about the insertion point, with the rotation's cosine and sine
    // taken once per insert: the same operations in the same order.
    const double dx = x - T.INS_PNT[0], dy = y - T.INS_PNT[1];
    x = T.INS_PNT[0] + T.INS_COS * dx - T.INS_SIN * dy;
    y = T.INS_PNT[1] + T.INS_SIN * dx + T.INS_COS * dy;
}

void INSERT_TRAN_XY(double& x, double& y) {
    double z = 0;
    INSERT_TRAN_POINT(x, y, z);
}

void INSERT_TRAN_LENGTH(double& len) {
    double x0 = 0, y0 = 0, x1 = len, y1 = 0;
    INSERT_TRAN_XY(x0, y0);
    INSERT_TRAN_XY(x1, y1);
    len = std::hypot(x1 - x0, y1 - y0);
}

void INSERT_TRAN_ANGLE(double& ang) {
    const double a0 = ang * PI / 180.0;
    double c = std::cos(a0), s = std::sin(a0);
    INSERT_TRAN_ROTATE(c, s);
    double a = GM_ATN2(s, c);
    if (T.INS_SCALE[0] * T.INS_SCALE[1] < 0) a += 2 * T.INS_ROT;
    ang = DXFIN_ANGLE_REDUCE(a) * 180.0 / PI;
}

void OCS_MATRIX_INIT() {
    T.OCS_ON = false;
    for (auto& row : T.OCS_MTRX)
        for (double& v : row) v = 0;
}

void OCS_MATRIX_SET(double nx, double ny, double nz) {
    if (std::fabs(nx) < 0.00001 && std::fabs(ny) < 0.00001 && std::fabs(nz) < 0.00001) return;
    double ax[3], ay[3];
    if (std::fabs(nx) < 1.0 / 64 && std::fabs(ny) < 1.0 / 64) {
        ax[0] = nz, ax[1] = 0, ax[2] = -nx;  // (0, 1, 0) x N
    } else {
        ax[0] = -ny, ax[1] = nx, ax[2] = 0;  // (0, 0, 1) x N
    }
    ay[0] = ny * ax[2] - nz * ax[1];
    ay[1] = nz * ax[0] - nx * ax[2];
    ay[2] = nx * ax[1] - ny * ax[0];
    for (double* v : {ax, ay}) {
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (len > 0.00001)
            for (int i = 0; i < 3; ++i) v[i] /= len;
    }
    const double n[3] = {nx, ny, nz};
    for (int i = 0; i < 3; ++i) {
        T.OCS_MTRX[i][0] = ax[i];
        T.OCS_MTRX[i][1] = ay[i];
        T.OCS_MTRX[i][2] = n[i];
    }
    T.OCS_ON = true;
}

void OCS_MATRIX_RESET() { T.OCS_ON = false; }

void OCS_TO_WCS(double& x, double& y, double& z) {
    if (!T.OCS_ON) return;
    const auto& m = T.OCS_MTRX;
    const double xo = m[0][0] * x + m[0][1] * y + m[0][2] * z;
    const double yo = m[1][0] * x + m[1][1] * y + m[1][2] * z;
    x = xo;
    y = yo;
}
