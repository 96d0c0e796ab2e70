// Clothoid output of the DXF writer (unit DXFOCLTH): the clothoid series, the
// mapping of a draft clothoid onto its start and end points, and its output as
// a polyline sampled at a fixed arc-length step. DXF has no clothoid entity;
// the polyline itself is written by the polyline writers of DXFOPRM.
#include <cmath>
#include <string>

#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/xdrfcnv.h"
#include "dxfoprm.h"
#include "dxfout.h"

namespace {
constexpr double kEps = 1e-5;

// The clothoid of a record mapped onto its draft points.
struct Mapping {
    bool degenerate = false;  // no chord or no length: a straight line S-E
    double A = 0, LS = 0, LE = 0, DL = 0, DW = 0;
    int16_t sign = 1;
    double p0x = 0, p0y = 0, cosr = 1, sinr = 0;
};

double Step(int16_t seido) { return 9.0 - seido / 2.0; }

Mapping Map(const shape_clothoid& rec) {
    Mapping m;
    double A = rec.param;
    double LS = std::fabs(rec.sr) > kEps ? A * A / std::fabs(rec.sr) : 0.0;
    double LE = std::fabs(rec.er) > kEps ? A * A / std::fabs(rec.er) : 0.0;
    if (LE < LS) {
        LS = -LS;
        LE = -LE;
        m.sign = -1;
    }
    if (rec.sr + rec.er < 0) A = -A;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, t = 0;
    CLOTHOID_CALC(A, m.sign, LS, x0, y0, t);
    CLOTHOID_CALC(A, m.sign, LE, x1, y1, t);
    double chord = std::hypot(x1 - x0, y1 - y0);
    double target = std::hypot(rec.ex - rec.sx, rec.ey - rec.sy);
    if (!(chord > kEps) || !std::isfinite(target)) {
        m.degenerate = true;
        return m;
    }
    double k = target / chord;
    A *= k;
    LS *= k;
    LE *= k;
    CLOTHOID_CALC(A, m.sign, LS, x0, y0, t);
    CLOTHOID_CALC(A, m.sign, LE, x1, y1, t);
    m.A = A;
    m.LS = LS;
    m.LE = LE;
    m.DW = rec.ew - rec.sw;
    m.DL = LE - LS;
    if (!(std::fabs(m.DL) > kEps) || !std::isfinite(m.DL)) {
        m.degenerate = true;
        return m;
    }
    double rho = INCLUDED_ANGLE(0, 0, x1 - x0, y1 - y0, rec.ex - rec.sx, rec.ey - rec.sy);
    m.p0x = x0;
    m.p0y = y0;
    m.cosr = std::cos(rho);
    m.sinr = std::sin(rho);
    return m;
}

int32_t POINT_LIMIT = kClothoidPointLimit;

// How many arc lengths LS, LS + step, LS + 2 step, ... are not beyond LE; -1
// when that many points (with the end point) would pass the point limit.
int64_t LoopCount(const Mapping& m, double step) {
    if (!(m.LS <= m.LE)) return 0;
    const double span = std::floor((m.LE - m.LS) / step);
    if (!(span < static_cast<double>(POINT_LIMIT))) return -1;  // also an infinite span
    auto n = static_cast<int64_t>(span) + 1;
    while (m.LS + static_cast<double>(n) * step <= m.LE) ++n;
    while (n > 0 && !(m.LS + static_cast<double>(n - 1) * step <= m.LE)) --n;
    return n + 1 > POINT_LIMIT ? -1 : n;
}

void DraftPoint(const shape_clothoid& rec, const Mapping& m, double L, double& px, double& py) {
    double x = 0, y = 0, a = 0;
    CLOTHOID_CALC(m.A, m.sign, L, x, y, a);
    a *= m.sign;
    double w = rec.sw + m.DW * (L - m.LS) / m.DL;
    double qx = x - w * std::sin(a) - m.p0x;
    double qy = y + w * std::cos(a) - m.p0y;
    px = m.cosr * qx - m.sinr * qy + rec.sx;
    py = m.sinr * qx + m.cosr * qy + rec.sy;
}
}  // namespace

double INCLUDED_ANGLE(double x0, double y0, double x1, double y1, double x2, double y2) {
    double a = P_ATAN(x2 - x0, y2 - y0) - P_ATAN(x1 - x0, y1 - y0);
    if (a < 0) a += drfcnv::kTwoPi;
    return a;
}

void CLOTHOID_CALC_TA(double tau, double A, double& X, double& Y) {
    double L = A * std::sqrt(2.0 * tau);
    double t2 = tau * tau;
    double term = 1.0;  // (-1)^n tau^(2n) / (2n)!
    double sx = 0, sy = 0;
    for (int n = 0; n < 10; ++n) {
        if (n > 0) term *= -t2 / ((2.0 * n - 1) * (2.0 * n));
        double xn = term / (4.0 * n + 1);
        sx += xn;
        sy += term / ((2.0 * n + 1) * (4.0 * n + 3));
        if (std::fabs(xn) < 1e-14) break;
    }
    X = L * sx;
    Y = L * tau * sy;
}

void CLOTHOID_CALC(double kls_a, int16_t l_sign, double kls_l, double& lkal_x, double& lkal_y, double& tau) {
    double x = 0, y = 0, t = 0;
    if (std::fabs(kls_l) > kEps && std::fabs(kls_a) > kEps) {
        t = 0.5 * (kls_l / kls_a) * (kls_l / kls_a);
        CLOTHOID_CALC_TA(t, std::fabs(kls_a), x, y);
    }
    if (kls_a < 0) {
        std::swap(x, y);
        t = drfcnv::kHalfPi - t;
    }
    if (l_sign < 0) {
        x = -x;
        y = -y;
        t = -t;
    }
    lkal_x = x;
    lkal_y = y;
    tau = t;
}

void CLOTHOID_POINT_LIMIT_SET(int32_t points) { POINT_LIMIT = points > 2 ? points : kClothoidPointLimit; }

bool CLOTHOID_REFUSED() { return DXFOUT_STATE().CLOTHOID_REFUSED != 0; }

int32_t CLOTHOIDTOPOLYPOINTCOUNT(const shape_clothoid& rec, int16_t seido) {
    double step = Step(seido);
    if (!(step > 0)) return 0;
    Mapping m = Map(rec);
    if (m.degenerate) return 2;
    const int64_t n = LoopCount(m, step);
    return n < 0 ? -1 : static_cast<int32_t>(n + 1);
}

void CHANGE_PKD_CLOTHOID(DBCB& cb, const shape_clothoid& rec, int16_t seido, int16_t& rtn) {
    double step = Step(seido);
    if (!(step > 0)) {
        // The sampling would never advance: the clothoid is left out.
        LOGOUT(0, "クロソイドの精度が範囲外のため出力しませんでした。");
        return;
    }
    shape_poly poly{};
    poly.h = rec.h;
    poly.h.pkd = PKD_POLY;
    poly.lt = rec.lt;
    Mapping m = Map(rec);
    if (m.degenerate) {
        PKD_POLY_PUTS(cb, poly, 2, rtn);
        PKD_POLY_PUTM(cb, poly, rec.sx, rec.sy, rtn);
        PKD_POLY_PUTM(cb, poly, rec.ex, rec.ey, rtn);
        PKD_POLY_PUTE(cb, poly, rtn);
        return;
    }
    int64_t n = LoopCount(m, step);
    if (n < 0) {
        // No surveyor's clothoid comes near the limit; one that passes it
        // (an arc length out of all proportion to its chord) is not cut short
        // but fails the conversion, the first one logged.
        dxfout_state& state = DXFOUT_STATE();
        if (state.CLOTHOID_REFUSED == 0) {
            state.CLOTHOID_REFUSED = state.PRM_CNT != 0 ? state.PRM_CNT : -1;
            LOGOUT(static_cast<int16_t>(XDRFCNV::DXFOUT_ERROR_BREAKDOWN),
                   "点数が多すぎるクロソイドがあるため変換を中止しました。");
            DOUT("DXF: the clothoid of record " + std::to_string(state.PRM_CNT) + " needs more than " +
                 std::to_string(POINT_LIMIT) + " points");
        }
        return;
    }
    PKD_POLY_PUTS(cb, poly, static_cast<int32_t>(n + 1), rtn);
    for (int64_t i = 0; i < n; ++i) {
        double x = 0, y = 0;
        DraftPoint(rec, m, m.LS + static_cast<double>(i) * step, x, y);
        PKD_POLY_PUTM(cb, poly, x, y, rtn);
    }
    double x = 0, y = 0;
    DraftPoint(rec, m, m.LE, x, y);
    PKD_POLY_PUTM(cb, poly, x, y, rtn);
    PKD_POLY_PUTE(cb, poly, rtn);
}
