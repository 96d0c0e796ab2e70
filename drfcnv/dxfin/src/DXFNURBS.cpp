// Module DXFNURBS: the control points, weights and knots of a SPLINE while
// its groups are read, and the curve evaluated from them by the de Boor-Cox
// recursion, ten points a knot span, each with its exact tangent direction.
#include <cmath>
#include <vector>

#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/geom.h"
#include "drfcnv/str_srv.h"
#include "dxfin.h"

namespace {

// Each knot span is cut into 9 equal steps, so i = 0..9 gives ten points a span; a span from 0 to
// 1 is sampled at 0, 1/9, ..., 1.
constexpr int DIV_SEGMENT = 9;
// Sizes the basis tables; an order k of ORDER_MAX or more is refused before evaluation, so the
// tables always have room.
constexpr int ORDER_MAX = 10;

struct ctl_point {
    double X = 0, Y = 0, Z = 0, Weight = 1.0;
};
// One spline's worth of input; cleared by NURBS_INIT and reset whole by NURBS_FINISH.
struct nurbs_state {
    std::vector<ctl_point> ctl;
    std::vector<double> weights;  // weights given apart from their points
    std::vector<double> knots;
    // tmp and fx/fy hold the point being read: it is complete only once both group 10 and group 20
    // have arrived.
    double tmp[3] = {};
    bool fx = false, fy = false;
};
nurbs_state N;

// A weight from the separate list overrides the point's own weight at the same index.
double Weight(size_t i) {
    if (i < N.weights.size()) return N.weights[i];
    return N.ctl[i].Weight;
}

// Basis values of the segment's local knots u[0..2k-1] at t: B[q][j] for
// order q (1..k) and index j. False when t lies in no span.
bool DE_BOOR_COX(const double* u, int k, double t, double B[ORDER_MAX + 1][ORDER_MAX + 2]) {
    // Only the segment's own span (u[k-1]..u[k]) and the one after it are tried; the first
    // non-empty one holding t within 0.00001 is used.
    int m = -1;
    for (int c = k - 1; c <= k && c + 1 <= 2 * k - 1; ++c)
        if (u[c] < u[c + 1] && u[c] - 0.00001 < t && t < u[c + 1] + 0.00001) {
            m = c;
            break;
        }
    if (m < 0) return false;
    for (int q = 0; q <= ORDER_MAX; ++q)
        for (int j = 0; j < ORDER_MAX + 2; ++j) B[q][j] = 0;
    // Order 1 is 1 on span m and 0 elsewhere; each higher order is built from the one below.
    B[1][m] = 1;
    // Indices past the last local knot read that knot, so the recursion never reads outside the 2k
    // knots.
    auto U = [&](int i) { return i <= 2 * k - 1 ? u[i] : u[2 * k - 1]; };
    for (int q = 2; q <= k; ++q)
        for (int j = std::max(0, m - q + 1); j <= m; ++j) {
            double v = 0;
            const double d1 = U(j + q - 1) - U(j), d2 = U(j + q) - U(j + 1);
            // A zero-width knot interval drops its term, taking 0/0 as 0.
            if (std::fabs(d1) > 0.00001) v += (t - U(j)) / d1 * B[q - 1][j];
            if (std::fabs(d2) > 0.00001 && j + 1 <= ORDER_MAX) v += (U(j + q) - t) / d2 * B[q - 1][j + 1];
            B[q][j] = v;
        }
    return true;
}

// Each point is written once its successor is known, with both params set to twice the chord to
// that successor; the last point gets 0. For (0,0), (3,4), (6,8) the params are 10, 10 and 0.
struct window {
    std::vector<conta_point_rec>& out;
    conta_point_rec w[3] = {};
    int count = 0;
    void Put(int i, double chord) {
        conta_point_rec r = w[i];
        r.params = r.parame = static_cast<float>(chord);
        out.push_back(r);
    }
    double Twice(int i) { return 2 * std::hypot(w[i + 1].X - w[i].X, w[i + 1].y - w[i].y); }
    void Add(const conta_point_rec& p) {
        if (count < 3) {
            w[count++] = p;
            if (count == 3) {
                Put(0, Twice(0));
                Put(1, Twice(1));
            }
            return;
        }
        // Only after the first three points is a point within 0.00001 of the previous one dropped.
        if (std::fabs(p.X - w[2].X) <= 0.00001 && std::fabs(p.y - w[2].y) <= 0.00001) return;
        w[0] = w[1];
        w[1] = w[2];
        w[2] = p;
        Put(1, Twice(1));
    }
    void End() {
        if (count >= 3) {
            Put(2, 0);
        } else if (count == 2) {
            // Two points are a spline of one chord; fewer are none.
            Put(0, Twice(0));
            Put(1, 0);
        }
    }
};

}  // namespace

void NURBS_INIT() {
    N.ctl.clear();
    N.weights.clear();
    N.knots.clear();
}

void NURBS_INIT_FOR_PARA() {
    N.tmp[0] = N.tmp[1] = N.tmp[2] = 0;
    N.fx = N.fy = false;
}

void NURBS_FINISH() { N = nurbs_state{}; }

void PARAM_BUFF_PUT_NURBS(int16_t code, std::string_view data, bool& rtn) {
    rtn = true;
    // Any group other than 10, 20, 30 or 41 ends the current point, so a later 41 goes to the
    // separate weight list.
    if (N.fx && N.fy && code != 10 && code != 20 && code != 30 && code != 41) N.fx = N.fy = false;
    switch (code) {
        case 10:
        case 20:
            // A 10 or 20 after a complete point starts the next one.
            if (N.fx && N.fy) N.fx = N.fy = false;
            (code == 10 ? N.tmp[0] : N.tmp[1]) = DXF_REAL(data);
            (code == 10 ? N.fx : N.fy) = true;
            if (N.fx && N.fy) {
                if (N.ctl.size() >= static_cast<size_t>(NURBS_CTL_MAX)) {
                    DXFIN_CAP_REACHED("control points of a SPLINE past 2500 dropped (the last kept)");
                    // Past the cap, each new point overwrites the last kept one.
                    N.ctl.back() = {N.tmp[0], N.tmp[1], 0, 1.0};
                } else {
                    N.ctl.push_back({N.tmp[0], N.tmp[1], 0, 1.0});
                }
            }
            break;
        case 30:
            N.tmp[2] = DXF_REAL(data);
            if (N.fx && N.fy && !N.ctl.empty()) N.ctl.back().Z = N.tmp[2];
            break;
        case 41:
            // A 41 right after a point is that point's weight; otherwise it is appended to the
            // list, silently capped.
            if (N.fx && N.fy && !N.ctl.empty())
                N.ctl.back().Weight = DXF_REAL(data);
            else if (N.weights.size() < static_cast<size_t>(NURBS_CTL_MAX))
                N.weights.push_back(DXF_REAL(data));
            break;
        case 40:
            if (N.knots.size() >= static_cast<size_t>(NURBS_KNOT_MAX)) {
                DXFIN_CAP_REACHED("knots of a SPLINE past 2650 dropped (the last kept)");
                N.knots.back() = DXF_REAL(data);
            } else {
                N.knots.push_back(DXF_REAL(data));
            }
            break;
        default:
            rtn = false;
            break;
    }
}

bool CHECK_CAN_WRITE_NURBS() {
    // The order k is group 71 (the degree) plus 1; at least k control points and 2k knots are
    // needed.
    const int k = GET_PARA_INT(71) + 1;
    return k > 0 && N.ctl.size() >= static_cast<size_t>(k) && N.knots.size() >= static_cast<size_t>(2 * k);
}

int16_t GET_NURBS_CTL_POINT_MAX() { return static_cast<int16_t>(N.ctl.size()); }

void GET_NURBS_CTL_POINT(int16_t index, double& X, double& Y, double& Z) {
    // Indices are 1-based; outside the range the outputs are left unchanged.
    if (index < 1 || static_cast<size_t>(index) > N.ctl.size()) return;
    X = N.ctl[index - 1].X;
    Y = N.ctl[index - 1].Y;
    Z = N.ctl[index - 1].Z;
}

void PUT_NURBS_CTL_POINT(int16_t index, double X, double Y, double Z) {
    if (index < 1 || static_cast<size_t>(index) > N.ctl.size()) return;
    N.ctl[index - 1].X = X;
    N.ctl[index - 1].Y = Y;
    N.ctl[index - 1].Z = Z;
}

void SPLINE_PRIMITIVE_DBPUT_FROM_NURB(DBCB& cb, std::vector<conta_point_rec>& out, int16_t& rtn) {
    const int k = GET_PARA_INT(71) + 1;
    const int n = static_cast<int>(N.ctl.size()), K = static_cast<int>(N.knots.size());
    // Only spans whose knots were all given are evaluated.
    const int spans = std::min(n - k + 1, K - 2 * k + 1);
    // Orders 3..9 (degrees 2..8) are accepted; knots falling by more than 0.00001 also mark the
    // data broken.
    bool broken = k <= 2 || k >= ORDER_MAX;
    if (!broken) {
        int c = k - 1;
        for (int s = 1; s <= spans; ++s) {
            const double a = N.knots[s + k - 2], b = N.knots[s + k - 1];
            if (b >= a) c = 0;
            ++c;
            if (a - b > 0.00001 || c >= k) {
                broken = true;
                break;
            }
        }
    }
    if (broken) {
        DXFIN_RESULT(rtn, NURBS_ERROR_DXFDATA_BROKEN);
        LOGOUT(NURBS_ERROR_DXFDATA_BROKEN, "ｽﾌﾟﾗｲﾝﾃﾞｰﾀが壊れている為変換できません。");
        // Buffers are cleared on failure as well as on success.
        NURBS_FINISH();
        return;
    }
    window win{out};
    double B[ORDER_MAX + 1][ORDER_MAX + 2];
    for (int s = 1; s <= spans; ++s) {
        // Span s uses the 2k knots from knots[s-1] and the k control points from index s-1.
        const double* u = &N.knots[s - 1];
        const double a = u[k - 1], b = u[k], step = (b - a) / DIV_SEGMENT;
        // A span of repeated knots has no length and adds no points.
        if (step <= 0.00001) continue;
        for (int i = 0; i <= DIV_SEGMENT; ++i) {
            // Clamps the last sample to b against rounding.
            const double t = std::min(a + i * step, b);
            if (!DE_BOOR_COX(u, k, t, B)) continue;
            double X = 0, Y = 0, W = 0;
            double Q[ORDER_MAX][3];
            // Homogeneous form: the weighted points Q = (wX, wY, w) summed with the order-k basis.
            for (int j = 0; j < k; ++j) {
                const auto& p = N.ctl[s - 1 + j];
                const double w = Weight(s - 1 + j);
                Q[j][0] = w * p.X;
                Q[j][1] = w * p.Y;
                Q[j][2] = w;
                X += B[k][j] * Q[j][0];
                Y += B[k][j] * Q[j][1];
                W += B[k][j] * w;
            }
            if (std::fabs(W) <= 0.00001) continue;
            // The derivative of the homogeneous curve, then of the rational.
            double R[ORDER_MAX][3] = {};
            double D1[3] = {};
            // Derivative of the homogeneous curve: (k-1)/(u[j+k-1]-u[j]) times the difference of
            // neighbouring Q, summed with the order k-1 basis; a zero-width interval repeats the
            // previous difference.
            for (int j = 1; j < k; ++j) {
                const double d = u[j + k - 1] - u[j];
                for (int c = 0; c < 3; ++c) {
                    R[j][c] = std::fabs(d) > 0.00001 ? (k - 1) / d * (Q[j][c] - Q[j - 1][c]) : R[j - 1][c];
                    D1[c] += B[k - 1][j] * R[j][c];
                }
            }
            const double ww = W * W;
            if (std::fabs(W) < 0.00001 || std::fabs(ww) < 0.00001) continue;
            // Quotient rule (W·C' − W'·C)/W²; only the direction is kept, through GM_ATN2.
            const double dx = (W * D1[0] - D1[2] * X) / ww, dy = (W * D1[1] - D1[2] * Y) / ww;
            conta_point_rec r{X / W, Y / W, GM_ATN2(dy, dx), 0, 0};
            if (!std::isfinite(r.X) || !std::isfinite(r.y) || !std::isfinite(r.dang)) continue;
            // Points are moved into draft coordinates before the window, so duplicates and chords
            // are measured in draft units.
            TRAN_POINT(cb, r.X, r.y);
            TRAN_ANGLE(cb, r.dang);
            win.Add(r);
        }
    }
    win.End();
    NURBS_FINISH();
}
