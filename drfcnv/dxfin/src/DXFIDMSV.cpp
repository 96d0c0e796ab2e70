// Module DXFIDMSV: lays out one dimension in the draft's own terms (JIS1,
// JIS2 or ANSI): its text, the dimension line or arc with its arrows and the
// short arrow lines outside it, buffered with the extension lines and
// written as draft primitives grouped under one set.
#include <cmath>
#include <cstring>
#include <vector>

#include "dbcstext/dbcstext.h"
#include "draftdb/draftdb.h"
#include "drfcnv/geom.h"
#include "dxfin.h"

using namespace dxfin_dim;

namespace {

constexpr double PI = drfcnv::kPi;
constexpr double PI2 = drfcnv::kTwoPi;
// Capacity of one dimension: at most 100 pieces and 2048 units, where each piece costs its
// PieceLength plus one.
constexpr int32_t DEVDAT_SIZE = 2048, DEVIDX_MAX = 100;

// Pieces of the dimension being laid out, in write order, with the units they use; they stay
// shared by every function here until DIMENSIONBUFFINIT.
struct dim_buffer {
    std::vector<shap_dev> pieces;
    int32_t used = 0;
};
dim_buffer DB;

// Only text grows with its code, so the text 12.5 costs 51 + 4, and DIMENSIONBUFFPUT adds one
// more.
int32_t PieceLength(const shap_dev& p) {
    switch (p.prm_kind) {
        case PKD_Line:
            return 34;
        case PKD_STRING:
            return 51 + static_cast<int32_t>(p.code.size());
        case PKD_SZLine:
            return 46;
        default:
            return 62;
    }
}

// A straight size line from s to e with the configured arrow kind and size. arwp 1 and 2 belong to
// one end each, since Reverse swaps them along with the ends.
shap_dev Measure(double xs, double ys, double xe, double ye, int16_t arwp, const dim_mode_rec& dm) {
    shap_dev p;
    p.prm_kind = PKD_SZLine;
    p.arwk = dm.mode1.dim_arrow.arw_kind;
    p.arwp = arwp;
    p.arws = dm.mode1.dim_arrow.arw_size;
    p.x[0] = xs;
    p.y[0] = ys;
    p.x[2] = xe;
    p.y[2] = ye;
    return p;
}

void Reverse(shap_dev& p) {
    std::swap(p.x[0], p.x[2]);
    std::swap(p.y[0], p.y[2]);
    if (p.arwp == 1)
        p.arwp = 2;
    else if (p.arwp == 2)
        p.arwp = 1;
}

// The middle of the arc that runs by rising angle from angs to ange, wrapping through 0; for
// example 300° to 40° gives 350°.
double MidAng(double angs, double ange) {
    if (angs < 0) angs += PI2;
    ange = DXFIN_ANGLE_REDUCE(ange);
    angs = DXFIN_ANGLE_REDUCE(angs);
    if (ange < angs) ange += PI2;
    double m = angs + (ange - angs) / 2;
    if (m > PI2) m -= PI2;
    return m;
}

// The text piece: from m + n*dc + d*ds along d for the text's width.
shap_dev TextPiece(double mx, double my, double nx, double ny, double dx, double dy, double dc, double ds,
                   double W, double h, const std::string& text) {
    shap_dev t;
    t.prm_kind = PKD_STRING;
    t.size = h;
    t.x[0] = mx + nx * dc + dx * ds;
    t.y[0] = my + ny * dc + dy * ds;
    t.x[2] = t.x[0] + dx * W;
    t.y[2] = t.y[0] + dy * W;
    t.code = text.substr(0, 80);
    return t;
}

// Buffers the text first, then the dimension line, then the two outer pieces, and skips null ones.
void Append(const shap_dev* text, const shap_dev* main, const shap_dev* start, const shap_dev* end) {
    bool ok = true;
    for (const shap_dev* p : {text, main, start, end})
        if (p) DIMENSIONBUFFPUT(*p, ok);
}

}  // namespace

void DIMENSIONBUFFINIT() {
    DB.pieces.clear();
    DB.used = 0;
}

// rtn turns false, and the piece is left out, when 100 pieces are already held or its units would
// take the total past 2048.
void DIMENSIONBUFFPUT(const shap_dev& piece, bool& rtn) {
    const int32_t len = PieceLength(piece) + 1;
    rtn = static_cast<int32_t>(DB.pieces.size()) < DEVIDX_MAX && DB.used + len <= DEVDAT_SIZE;
    if (!rtn) return;
    DB.pieces.push_back(piece);
    DB.used += len;
}

const std::vector<shap_dev>& DIMENSIONBUFF() { return DB.pieces; }

// Turns the line to run left to right, or upward when it is vertical within 1e-5, and swaps SIDE_S
// and SIDE_E with it. kept records whether the given order stood; the radius arrows depend on it.
void DIMENSIONLINEPUT(DBCB&, int16_t subcmd, double xs, double ys, double xe, double ye, int16_t Font,
                      const std::string& DIMSTR, const dim_mode_rec& dm, int16_t side) {
    const bool run_up = std::fabs(xe - xs) < 0.00001 ? ye > ys : xe > xs;
    const bool kept = run_up;
    if (!run_up) {
        std::swap(xs, xe);
        std::swap(ys, ye);
        if (side == SIDE_S)
            side = SIDE_E;
        else if (side == SIDE_E)
            side = SIDE_S;
    }
    const double L = std::hypot(xe - xs, ye - ys);
    if (!(L > 0)) return;
    const double ux = (xe - xs) / L, uy = (ye - ys) / L;
    double mx = (xs + xe) / 2, my = (ys + ye) / 2;
    const auto& ar = dm.mode1.dim_arrow;
    const double h = ar.str_size, a = ar.arw_size, l3 = dm.mode2.length_l3, l4 = dm.mode2.length_l4;
    const double cs = dm.mode2.length_s1 * h;
    const double W = DIMSTR.empty() ? 0 : GETSTRINGLENG(Font, 0, h, DIMSTR);
    // main spans the measured length, and start and end are stubs l4 long that run outward from
    // each end.
    shap_dev main = Measure(xs, ys, xe, ye, 3, dm);
    shap_dev start = Measure(xs - ux * l4, ys - uy * l4, xs, ys, 2, dm);
    shap_dev end = Measure(xe, ye, xe + ux * l4, ye + uy * l4, 1, dm);
    bool on_main = false, on_start = false, on_end = false;
    // n points left of the running direction and d along it, so dc lifts the text off the line and
    // ds = -W/2 centres it on m.
    double nx = -uy, ny = ux, dx = ux, dy = uy, dc = 0;
    const double ds = -W / 2;
    int16_t style = ar.dim_kind;
    // A style outside the three draws as JIS1; so does a dimension without text.
    if (W < 0.00001 || style < 0 || style > 2) style = 0;
    bool inside = false;
    // JIS1 puts the text l3 above the middle of the line when side is SIDE_C and the text is
    // shorter than the line. If it fits but leaves no room for two arrows (W + 2a > L), the arrows
    // move to the outer pieces.
    if (style == 0) {
        on_main = true;
        dc = l3;
        inside = side == SIDE_C && W < L;
        if (inside) side = SIDE_E;
        if (inside && W + 2 * a > L) {
            on_start = on_end = true;
            main.arwp = 0;
        } else if (!inside) {
            on_start = on_end = true;
            main.arwp = 0;
            const double D = l4 + h * dm.mode2.length_s2 + W + a, Dm = l4 + a + W / 2;
            if (side == SIDE_S) {
                start.x[0] = xs - ux * D;
                start.y[0] = ys - uy * D;
                mx = xs - ux * Dm;
                my = ys - uy * Dm;
            } else {
                end.x[2] = xe + ux * D;
                end.y[2] = ye + uy * D;
                mx = xe + ux * Dm;
                my = ye + uy * Dm;
            }
        }
    } else {
        // JIS2 and ANSI set the text in a gap on the line, with dc = -h/2 centring its height.
        // ANSI keeps the text horizontal, and E is the length of line that a W-by-h box covers: at
        // 45° with h 3 and W 10, x is 3, so E is hypot(3,3) ≈ 4.24. A vertical line gives h.
        on_start = on_end = true;
        dc = -h / 2;
        double E = W;
        if (style == 2) {
            nx = 0;
            ny = 1;
            dx = 1;
            dy = 0;
            if (std::fabs(uy) >= 0.00001) {
                const double x = ux * h / uy;
                E = std::fabs(x) > W ? std::hypot(W, uy * W / ux) : std::hypot(x, h);
            }
        }
        // T is the whole gap: text, clearance cs on each side and one arrow on each side. The line
        // is split into halves ending G either side of the middle only when T < L.
        const double T = E + 2 * cs + 2 * a, G = E / 2 + cs;
        inside = side == SIDE_C && T < L;
        if (inside) {
            side = SIDE_E;
            start = Measure(xs, ys, mx - ux * G, my - uy * G, 1, dm);
            end = Measure(mx + ux * G, my + uy * G, xe, ye, 2, dm);
        } else {
            // When the text does not fit, the whole line shows without arrows, the outer pieces
            // carry them, and the text's middle goes G beyond the outer tip on its side.
            on_main = true;
            main.arwp = 0;
            if (side == SIDE_S) {
                mx = start.x[0] - ux * G;
                my = start.y[0] - uy * G;
            } else {
                mx = end.x[2] + ux * G;
                my = end.y[2] + uy * G;
            }
        }
    }
    shap_dev text = TextPiece(mx, my, nx, ny, dx, dy, dc, ds, W, h, DIMSTR);
    // arwp is chosen by kept so that, with 1 and 2 tied to ends, the radius arrow marks the same
    // given end whichever way the line was turned.
    if (subcmd == DIM_RADI) {
        if (kept) {
            main.arwp = 2;
            start.arwp = 0;
            end.arwp = 2;
        } else {
            main.arwp = 1;
            start.arwp = 1;
            end.arwp = 0;
        }
    }
    // For a radius or diameter with the text outside, only the outer piece at the second given end
    // stays, without arrows; a diameter's line gets arwp 3.
    if ((subcmd == DIM_RADI || subcmd == DIM_DIAM) && !inside) {
        if (kept)
            on_start = false;
        else
            on_end = false;
        if (subcmd == DIM_DIAM) main.arwp = 3;
        start.arwp = end.arwp = 0;
    }
    Append(DIMSTR.empty() ? nullptr : &text, on_main ? &main : nullptr, on_start ? &start : nullptr,
           on_end ? &end : nullptr);
}

void DIMENSIONARCHPUT(DBCB&, int16_t, double kx, double ky, double xc, double yc, double rad, double xs,
                      double ys, double xe, double ye, double angs, double ange, int16_t Font,
                      const std::string& DIMSTR, const dim_mode_rec& dm) {
    // After the swap and reduction, ange never lies below angs, so the arc runs by rising angle
    // from angs to ange.
    if (rad < 0) {
        std::swap(angs, ange);
        std::swap(xs, xe);
        std::swap(ys, ye);
        rad = -rad;
    }
    angs = DXFIN_ANGLE_REDUCE(angs);
    ange = DXFIN_ANGLE_REDUCE(ange);
    if (ange < angs) ange += PI2;
    const double mid = MidAng(angs, ange);
    double mx = xc + rad * std::cos(mid), my = yc + rad * std::sin(mid);
    const double L = std::hypot(xe - xs, ye - ys);
    int16_t side = SIDE_C;
    {
        // The side comes from the angle of k about the centre. Inside the arc it is SIDE_C;
        // otherwise it is SIDE_E within half the uncovered angle g past ange and SIDE_S beyond
        // that. For an arc of 0°–90°, g is 135°, so k at 200° gives SIDE_E and k at 300° gives
        // SIDE_S.
        double k = 0;
        GM_LANG(xc, yc, kx, ky, k);
        k = DXFIN_ANGLE_REDUCE(k);
        if (k < angs) k += PI2;
        if (!(k <= ange + 1e-12)) {
            const double g = (PI2 - (ange - angs)) / 2;
            side = (k - ange) > g ? SIDE_S : SIDE_E;
        }
    }
    const auto& ar = dm.mode1.dim_arrow;
    const double h = ar.str_size, l4 = dm.mode2.length_l4, cs = dm.mode2.length_s1 * h;
    const double W = DIMSTR.empty() ? 0 : GETSTRINGLENG(Font, 0, h, DIMSTR);
    shap_dev main;
    main.prm_kind = PKD_CSZLine;
    main.arwk = ar.arw_kind;
    main.arwp = 3;
    main.arws = ar.arw_size;
    main.x[0] = xs;
    main.y[0] = ys;
    main.x[1] = mx;
    main.y[1] = my;
    main.x[2] = xe;
    main.y[2] = ye;
    // Stubs l4 long start at each arc end and run along the tangent away from the arc: backward at
    // the start and onward at the end.
    shap_dev start = Measure(xs, ys, xs + std::sin(angs) * l4, ys - std::cos(angs) * l4, 1, dm);
    shap_dev end = Measure(xe, ye, xe - std::sin(ange) * l4, ye + std::cos(ange) * l4, 1, dm);
    bool on_main = false, on_start = false, on_end = false;
    double nx = std::cos(mid), ny = std::sin(mid), dx = std::sin(mid), dy = -std::cos(mid), dc = -h / 2,
           ds = -W / 2;
    // Only dim_kind 1 or 2 opens a gap in the arc; any other kind, or no text, puts the text cs
    // outside the middle of the arc.
    int16_t style = ar.dim_kind == 1 || ar.dim_kind == 2 ? 1 : 0;
    if (W < 0.00001) style = 0;
    if (style == 0) {
        on_main = true;
        dc = cs;
    } else {
        on_main = on_start = true;
        // The chord L decides the fit: text plus clearance wider than the chord sends the text
        // past the end.
        if (side == SIDE_C && W + 2 * cs > L) side = SIDE_E;
        if (side == SIDE_C) {
            start = main;
            main.arwp = 1;
            start.arwp = 2;
            // The gap's ends lie G either side of the middle radius, at distance r = sqrt(rad² −
            // G²) from the centre, so both sit on the circle. Each half's through-point then moves
            // to that half's own mid-angle.
            const double G = W / 2 + cs;
            const double root = rad * rad - G * G;
            const double r = root > 0 ? std::sqrt(root) : 0;
            mx = xc + r * nx;
            my = yc + r * ny;
            const double qx = -ny, qy = nx;
            main.x[2] = mx - G * qx;
            main.y[2] = my - G * qy;
            start.x[0] = mx + G * qx;
            start.y[0] = my + G * qy;
            const double a1 = GM_ATN2(main.y[2] - yc, main.x[2] - xc);
            const double m1 = MidAng(angs, a1);
            main.x[1] = xc + rad * std::cos(m1);
            main.y[1] = yc + rad * std::sin(m1);
            const double a2 = GM_ATN2(start.y[0] - yc, start.x[0] - xc);
            const double m2 = MidAng(a2, ange);
            start.x[1] = xc + rad * std::cos(m2);
            start.y[1] = yc + rad * std::sin(m2);
        } else {
            // The arc keeps no arrows, and the end stub is turned to run in toward the arc with
            // arwp 2. The text sits at the outer tip of the stub on its side, set square to that
            // end's radius.
            on_end = true;
            main.arwp = 0;
            if (side == SIDE_S) {
                mx = start.x[2];
                my = start.y[2];
                ds = cs;
                nx = std::cos(angs);
                ny = std::sin(angs);
                dx = std::sin(angs);
                dy = -std::cos(angs);
            } else {
                mx = end.x[2];
                my = end.y[2];
                ds = -(cs + W);
                nx = std::cos(ange);
                ny = std::sin(ange);
                dx = std::sin(ange);
                dy = -std::cos(ange);
            }
            std::swap(end.x[0], end.x[2]);
            std::swap(end.y[0], end.y[2]);
            end.arwp = 2;
        }
    }
    shap_dev text = TextPiece(mx, my, nx, ny, dx, dy, dc, ds, W, h, DIMSTR);
    if (dx < 0) {
        // Turned round to read from left to right.
        text.x[0] += dx * W - dy * h;
        text.y[0] += dy * W + dx * h;
        text.x[2] = text.x[0] - dx * W;
        text.y[2] = text.y[0] - dy * W;
    }
    // Arc pieces whose through-point angle lies in (30°, 180°] are reversed. With the text
    // outside, the straight stubs are reversed when the main arc's middle lies outside that range.
    auto in_range = [](double a) { return a > PI / 6 && a <= PI; };
    const double main_mid = DXFIN_ANGLE_REDUCE(GM_ATN2(main.y[1] - yc, main.x[1] - xc));
    auto arc_chg = [&](shap_dev& p) {
        if (p.prm_kind != PKD_CSZLine) return;
        if (in_range(DXFIN_ANGLE_REDUCE(GM_ATN2(p.y[1] - yc, p.x[1] - xc)))) Reverse(p);
    };
    auto centre_chk = [&](shap_dev& p) {
        if (!in_range(main_mid)) Reverse(p);
    };
    if (on_end) {
        arc_chg(main);
        centre_chk(start);
        centre_chk(end);
    } else {
        arc_chg(main);
        arc_chg(start);
    }
    Append(DIMSTR.empty() ? nullptr : &text, on_main ? &main : nullptr, on_start ? &start : nullptr,
           on_end ? &end : nullptr);
}

// Nothing is written when the buffer is empty or when any piece has a non-finite coordinate. Each
// record carries the layer, view and pen, and a text record is followed by its string. The id
// DB_RTN gives for each record is kept; a kind outside the four gets no record.
void DIMENSIONDBWRITE(DBCB& cb, int16_t vfno, int16_t layno, int16_t penno, int16_t Font) {
    if (DB.pieces.empty()) return;
    for (const auto& p : DB.pieces)
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(p.x[i]) || !std::isfinite(p.y[i])) {
                DXFIN_CAP_REACHED("a record with a non-finite value is not written");
                return;
            }
    DB_EOF(cb);
    std::vector<int32_t> ids;
    for (const auto& p : DB.pieces) {
        shape_rec r{};
        r.head.pkd = p.prm_kind;
        r.head.layno = layno;
        r.head.vfno = vfno;
        r.head.penno = penno;
        switch (p.prm_kind) {
            case PKD_Line:
                r.line.xs = p.x[0];
                r.line.ys = p.y[0];
                r.line.xe = p.x[2];
                r.line.ye = p.y[2];
                break;
            case PKD_SZLine:
                r.measure.arwk = p.arwk;
                r.measure.arwp = p.arwp;
                r.measure.arws = p.arws;
                r.measure.xs = p.x[0];
                r.measure.ys = p.y[0];
                r.measure.xe = p.x[2];
                r.measure.ye = p.y[2];
                break;
            case PKD_CSZLine:
                r.ameasure.arwk = p.arwk;
                r.ameasure.arwp = p.arwp;
                r.ameasure.arws = p.arws;
                r.ameasure.xs = p.x[0];
                r.ameasure.ys = p.y[0];
                r.ameasure.xt = p.x[1];
                r.ameasure.yt = p.y[1];
                r.ameasure.xe = p.x[2];
                r.ameasure.ye = p.y[2];
                break;
            case PKD_STRING:
                r.string.font = Font;
                r.string.size = p.size;
                r.string.ratio = 1.0;
                r.string.sx = p.x[0];
                r.string.sy = p.y[0];
                r.string.ex = p.x[2];
                r.string.ey = p.y[2];
                r.string.dir = 0;
                break;
            default:
                continue;
        }
        DB_WRITE_EX(cb, r);
        if (p.prm_kind == PKD_STRING) DB_STR_WRITE(cb, p.code);
        int32_t id = 0;
        DB_RTN(cb, id);
        ids.push_back(id);
        DB_SKP(cb);
    }
    // A set record of kind 0, with a blank name and a zeroed message and followed by the collected
    // ids, groups the dimension's records.
    set_rec s{};
    s.pkd = PKD_SETPRM;
    s.set_kind = 0;
    std::memset(s.set_name, ' ', sizeof s.set_name);
    std::memset(s.set_msg, 0, sizeof s.set_msg);
    DB_PUT(cb, &s, sizeof s);
    DB_PUT(cb, ids.data(), static_cast<int32_t>(ids.size() * sizeof(int32_t)));
    DB_SKP(cb);
}
