// Module NEWOSGEX: the clip area of a hatched area and the cutting of hatch
// lines into the pieces inside it (even-odd over all loops, so inner loops are
// holes). A line through a boundary vertex is moved 0.001 to its left and cut
// again. Also the window clipping of the loop being built against a
// quadrilateral, read back a primitive at a time; the splitting of single
// curves by a rectangle is not here (nothing calls it).
#include "primsplit/newosgex.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "curvegeom/curvegeom.h"
#include "primsplit/calc.h"
#include "primsplit/vo.h"

namespace {

// Tolerance used throughout for coincident points, angle offsets and parameter ends.
constexpr double kTol = 1e-5;
constexpr double kTwoPi = primsplit::kTwoPi;

struct Point {
    double x, y;
};

// One crossing of the working line with a boundary primitive: kind 0 inside
// the primitive, 1 at its start point, 2 at its end point.
struct Crossing {
    uint8_t kind;
    double x, y;
};

// State shared by every entry point below, so only one clip area can be built or used at a time.
// The order of calls is CLIP_AREA_START, then for each loop CLIP_AREA_BLOCK_START,
// CLIP_AREA_PRIM_SET for each primitive and CLIP_AREA_BLOCK_END. After that, for each hatch line,
// CROSS_LINE_CLIP_AREA followed by CROSS_LINE_CLIP_AREA_REP until it returns false, and finally
// CLIP_AREA_END.
struct State {
    // Finished loops, each holding only line (2), arc (30), ellipse (26) and Bezier (27)
    // primitives after the conversions in CLIP_AREA_PRIM_SET.
    std::vector<std::vector<BND_PRIM>> blocks;
    std::vector<BND_PRIM> open;
    bool chain = false;  // the previous primitive was a polyline vertex
    Point chain_point{0, 0};
    // Area box from AreaBox, used by CROSS_LINE_CLIP_AREA to extend each hatch line across the
    // area.
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    std::vector<double> crossings;  // grows as needed
    // Flat list of interval ends produced by Pair, read two at a time.
    std::vector<double> kept;
    // Read cursor into kept for CROSS_LINE_CLIP_AREA_REP; it advances by two.
    size_t read = 0;
    size_t get = 0;  // the next primitive of the open loop CLIP_AREA_PRIM_GET gives
};

State g;

// Line parameter record: a line and the position of points on it.
struct LinePar {
    double sx, sy, ex, ey, dx, dy;
    // dx and dy are taken once from the two ends, so At needs no recomputation.
    LinePar(double x1, double y1, double x2, double y2)
        : sx(x1), sy(y1), ex(x2), ey(y2), dx(x2 - x1), dy(y2 - y1) {}
    // Returns the position of a point assumed to lie on the line, dividing by the larger of dx and
    // dy so a nearly axis-parallel line is not divided by a tiny component. For example, the line
    // (0,0)-(10,2) and the point (5,1) give 5/10 = 0.5. A point within kTol of the start returns
    // exactly 0.
    double At(double x, double y) const {
        if (std::fabs(x - sx) <= kTol && std::fabs(y - sy) <= kTol) return 0;
        return std::fabs(dx) > std::fabs(dy) ? (x - sx) / dx : (y - sy) / dy;
    }
};

bool Near(double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) <= kTol && std::fabs(y1 - y2) <= kTol;
}

// Kind 2 line with its start in values 0-1 and its end in values 2-3.
BND_PRIM MakeLine(double x1, double y1, double x2, double y2) {
    BND_PRIM p{};
    p.kind = 2;
    p.SetValue(0, x1);
    p.SetValue(1, y1);
    p.SetValue(2, x2);
    p.SetValue(3, y2);
    return p;
}

// Kind 30 arc: centre in values 0-1, radius in 2, start and end angles in 3-4, and the
// counter-clockwise flag in slot 5.
void MakeArc(BND_PRIM& p, double cx, double cy, double r, double s, double e, bool ccw) {
    p = BND_PRIM{};
    p.kind = 30;
    p.SetValue(0, cx);
    p.SetValue(1, cy);
    p.SetValue(2, r);
    p.SetValue(3, s);
    p.SetValue(4, e);
    p.SetFlag(5, ccw);
}

// Bounds a loop and stores the box, widened by 5 on each side, in g. An empty loop leaves any
// false and gives the box -5..5 around the origin.
void AreaBox(const std::vector<BND_PRIM>& block) {
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto add = [&](double x, double y) {
        if (!any) {
            x0 = x1 = x;
            y0 = y1 = y;
            any = true;
        }
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    };
    for (const BND_PRIM& p : block) {
        switch (p.kind) {
            case 2:
                add(p.Value(0), p.Value(1));
                add(p.Value(2), p.Value(3));
                break;
            case 30:
            case 26: {
                // An ellipse is bounded by the square of its larger semi-axis, which covers it at
                // any rotation angle.
                const double r = p.kind == 30 ? p.Value(2) : std::max(p.Value(2), p.Value(3));
                add(p.Value(0) - r, p.Value(1) - r);
                add(p.Value(0) + r, p.Value(1) + r);
                break;
            }
            case 27:
                // A Bezier curve lies inside the hull of its four control points, so those points
                // bound it.
                for (int i = 0; i < 4; ++i) add(p.Value(2 * i), p.Value(2 * i + 1));
                break;
            case 1:
                add(p.Value(0), p.Value(1));
                break;
            default:
                break;
        }
    }
    g.xmin = x0 - 5.0, g.ymin = y0 - 5.0, g.xmax = x1 + 5.0, g.ymax = y1 + 5.0;
}

// Classifies a point of an arc or ellipse at angle a: 1 at the start, 2 at
// the end, 0 inside, -1 off the arc.
int ClassifyOnArc(double a, double start, double end, bool ccw) {
    // For a clockwise arc the ends are exchanged, so a return of 1 then marks its given end angle
    // and 2 its given start angle.
    if (!ccw) std::swap(start, end);
    ADJUST_ANG(start);
    ADJUST_ANG(end);
    double sweep = end;
    ADJUST_ANG_UNIT(start, sweep);
    ADJUST_ANG_UNIT(start, a);
    // From here a and sweep are compared as offsets from start. An offset within kTol of 0 is the
    // start, one within kTol of sweep is the end, one between them is inside, and any other is off
    // the arc.
    if (a <= kTol) return 1;
    if (std::fabs(a - sweep) <= kTol) return 2;
    if (a < sweep) return 0;
    return -1;
}

// Crossings of the infinite working line with one primitive.
void CrossPrimitive(const LinePar& w, const BND_PRIM& p, std::vector<Crossing>& out) {
    // Cleared on every call, so out holds only this primitive's crossings.
    out.clear();
    switch (p.kind) {
        case 2: {
            const double x1 = p.Value(0), y1 = p.Value(1), x2 = p.Value(2), y2 = p.Value(3);
            if (std::hypot(x2 - x1, y2 - y1) < kTol) return;
            double x, y;
            // An intersection that snaps to either end is reported as that end, so
            // CROSS_LINE_CLIP_AREA can tell a pass through a vertex. Other points count only when
            // strictly between the ends.
            if (!CRS4TEN_NEW(w.sx, w.sy, w.ex, w.ey, x1, y1, x2, y2, x, y)) return;
            if (Near(x, y, x1, y1)) {
                out.push_back({1, x1, y1});
            } else if (Near(x, y, x2, y2)) {
                out.push_back({2, x2, y2});
            } else {
                const double t = LinePar(x1, y1, x2, y2).At(x, y);
                if (t > 0 && t < 1) out.push_back({0, x, y});
            }
            return;
        }
        case 30: {
            const double cx = p.Value(0), cy = p.Value(1), r = p.Value(2);
            // Uses the foot of the perpendicular from the centre onto the working line. For
            // example, r = 5 at distance d = 3 gives a half chord of 4 and two points 4 units
            // either side of the foot.
            const double len2 = w.dx * w.dx + w.dy * w.dy;
            if (!(len2 > 0)) return;
            const double tf = ((cx - w.sx) * w.dx + (cy - w.sy) * w.dy) / len2;
            const double fx = w.sx + tf * w.dx, fy = w.sy + tf * w.dy;
            const double d = std::hypot(fx - cx, fy - cy);
            if (d - r > kTol) return;
            // A distance within kTol of the radius is treated as a tangent: the half chord becomes
            // 0, the two points coincide, and the check below drops them.
            const double half = std::fabs(d - r) <= kTol ? 0 : std::sqrt(r * r - d * d);
            const double len = std::sqrt(len2);
            const Point q[2] = {{fx - half * w.dx / len, fy - half * w.dy / len},
                                {fx + half * w.dx / len, fy + half * w.dy / len}};
            if (Near(q[0].x, q[0].y, q[1].x, q[1].y)) return;  // a touching line
            for (const Point& pt : q) {
                const int k = ClassifyOnArc(ATAN0(pt.x - cx, pt.y - cy), p.Value(3), p.Value(4), p.Flag(5));
                if (k >= 0) out.push_back({static_cast<uint8_t>(k), pt.x, pt.y});
            }
            return;
        }
        case 26: {
            int count = 0;
            double px1, py1, px2, py2, u1, u2, a1, a2;
            SGM_CROSS_ELLIPSE_LINE(p.Value(0), p.Value(1), p.Value(2), p.Value(3), p.Value(4), w.sx, w.sy,
                                   w.ex, w.ey, count, px1, py1, px2, py2, u1, u2, a1, a2);
            // A count of 0 or 1 (a touch) gives no crossing.
            if (count <= 1) return;
            const int k1 = ClassifyOnArc(a1, p.Value(5), p.Value(6), p.Flag(7));
            if (k1 >= 0) out.push_back({static_cast<uint8_t>(k1), px1, py1});
            const int k2 = ClassifyOnArc(a2, p.Value(5), p.Value(6), p.Flag(7));
            if (k2 >= 0) out.push_back({static_cast<uint8_t>(k2), px2, py2});
            return;
        }
        case 27: {
            double c[8];
            for (int i = 0; i < 8; ++i) c[i] = p.Value(i);
            int count = 0;
            double t[3];
            SGM_CROSS_BEZIER_LINE(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], w.sx, w.sy, w.ex, w.ey,
                                  count, t);
            // Two equal roots mean the line only touches the curve, so no crossing is reported.
            if (count == 2 && std::fabs(t[0] - t[1]) < kTol) return;  // a touch
            for (int i = 0; i < count; ++i) {
                double x = 0, y = 0;
                bool ok = false;
                SGM_BEZIER_POINT(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], t[i], x, y, ok);
                if (!ok) continue;
                if (Near(x, y, c[0], c[1]))
                    out.push_back({1, x, y});
                else if (Near(x, y, c[6], c[7]))
                    out.push_back({2, x, y});
                else if (t[i] > 0 && t[i] < 1)
                    out.push_back({0, x, y});
            }
            return;
        }
        default:
            return;
    }
}

// Keeps the inside intervals of the sorted crossings, cut to [ts, te].
void Pair(double ts, double te) {
    // The sorted crossings pair up by even-odd, so (v[0], v[1]), (v[2], v[3]) and so on lie inside
    // the area. Each pair is cut to [ts, te], the span of the given hatch line on the extended
    // line. For example, with ts 0.2, te 0.8 and crossings 0.1, 0.5, 0.6, 0.9, kept becomes 0.2,
    // 0.5, 0.6, 0.8. An unpaired last crossing ends the loop.
    const std::vector<double>& v = g.crossings;
    for (size_t i = 0; i < v.size(); i += 2) {
        const double p = v[i];
        if (ts - kTol < p && p < te + kTol) g.kept.push_back(p);
        if (i + 1 >= v.size()) break;
        const double t = v[i + 1];
        // The interval ends before ts, so it adds nothing.
        if (t - ts <= -kTol) continue;
        if (p - ts < -kTol) g.kept.push_back(ts);
        if (t - te < kTol)
            g.kept.push_back(t);
        else if (p - te < kTol)
            g.kept.push_back(te);
    }
}

// ---- window clipping ---------------------------------------------------------

// A boundary primitive as a curve of t in [0, 1]: its point at t, and its
// part from t0 to t1 as a primitive of its kind.
class Curve {
public:
    // For arcs and ellipses, start_ is the given start angle and sweep_ is the angular length in
    // the direction of travel: from start to end when counter-clockwise, from end back to start
    // when clockwise. Angle(0) is then always the given start.
    explicit Curve(const BND_PRIM& p) : p_(p) {
        if (p.kind == 30 || p.kind == 26) {
            const int at = p.kind == 30 ? 3 : 5;  // start angle; end and direction follow
            double s = p_.Value(at), e = p_.Value(at + 1);
            ccw_ = p_.Flag(at + 2);
            ADJUST_ANG(s);
            ADJUST_ANG(e);
            start_ = s;
            sweep_ = ccw_ ? e : s;
            ADJUST_ANG_UNIT(ccw_ ? s : e, sweep_);
        }
    }
    bool Known() const { return p_.kind == 2 || p_.kind == 30 || p_.kind == 26 || p_.kind == 27; }
    // Kind 27 falls to the default branch and is evaluated as a Bezier at t.
    Point At(double t) const {
        switch (p_.kind) {
            case 2:
                return {p_.Value(0) + t * (p_.Value(2) - p_.Value(0)),
                        p_.Value(1) + t * (p_.Value(3) - p_.Value(1))};
            case 30: {
                const double a = Angle(t);
                return {p_.Value(0) + p_.Value(2) * std::cos(a), p_.Value(1) + p_.Value(2) * std::sin(a)};
            }
            case 26: {
                Point q{0, 0};
                SGM_ELLIPSE_POINT(p_.Value(0), p_.Value(1), p_.Value(2), p_.Value(3), p_.Value(4), Angle(t),
                                  q.x, q.y);
                return q;
            }
            default: {
                Point q{p_.Value(0), p_.Value(1)};
                bool ok = false;
                SGM_BEZIER_POINT(p_.Value(0), p_.Value(1), p_.Value(2), p_.Value(3), p_.Value(4), p_.Value(5),
                                 p_.Value(6), p_.Value(7), t, q.x, q.y, ok);
                return q;
            }
        }
    }
    // Where the curve meets the segment a-b (as values of t).
    void Cross(const Point& a, const Point& b, std::vector<double>& out) const {
        auto on_edge = [&](double x, double y) {
            const LinePar edge(a.x, a.y, b.x, b.y);
            const double u = edge.At(x, y);
            return u >= -kTol && u <= 1 + kTol;
        };
        switch (p_.kind) {
            case 2: {
                double x, y;
                if (!CRS4TEN_NEW(p_.Value(0), p_.Value(1), p_.Value(2), p_.Value(3), a.x, a.y, b.x, b.y, x,
                                 y))
                    return;
                // The t of a line can fall outside [0, 1] when the lines meet beyond the
                // primitive; CLIP_AREA clamps such values away.
                const double t = LinePar(p_.Value(0), p_.Value(1), p_.Value(2), p_.Value(3)).At(x, y);
                if (on_edge(x, y)) out.push_back(t);
                return;
            }
            case 30: {
                BND_PRIM circle{};
                std::vector<Crossing> found;
                // The full circle is crossed first, and AddAngle then keeps only the points on
                // this arc and turns them into t.
                MakeArc(circle, p_.Value(0), p_.Value(1), p_.Value(2), 0, kTwoPi, true);
                CrossPrimitive(LinePar(a.x, a.y, b.x, b.y), circle, found);
                for (const Crossing& c : found)
                    if (on_edge(c.x, c.y)) AddAngle(ATAN0(c.x - p_.Value(0), c.y - p_.Value(1)), out);
                return;
            }
            case 26: {
                int count = 0;
                double x1, y1, x2, y2, u1, u2, a1, a2;
                SGM_CROSS_ELLIPSE_LINE(p_.Value(0), p_.Value(1), p_.Value(2), p_.Value(3), p_.Value(4), a.x,
                                       a.y, b.x, b.y, count, x1, y1, x2, y2, u1, u2, a1, a2);
                if (count <= 1) return;  // none, or a touch
                if (on_edge(x1, y1)) AddAngle(a1, out);
                if (on_edge(x2, y2)) AddAngle(a2, out);
                return;
            }
            case 27: {
                int count = 0;
                double t[3];
                SGM_CROSS_BEZIER_LINE(p_.Value(0), p_.Value(1), p_.Value(2), p_.Value(3), p_.Value(4),
                                      p_.Value(5), p_.Value(6), p_.Value(7), a.x, a.y, b.x, b.y, count, t);
                for (int i = 0; i < count; ++i) {
                    const Point q = At(t[i]);
                    if (on_edge(q.x, q.y)) out.push_back(t[i]);
                }
                return;
            }
            default:
                return;
        }
    }
    BND_PRIM Part(double t0, double t1) const {
        // The whole primitive is returned unchanged, because rebuilding a full circle's angles
        // would normalise 0 and 2*pi to the same value.
        if (t0 <= 0 && t1 >= 1) return p_;  // the whole (a full circle keeps its angles)
        BND_PRIM q = p_;
        switch (p_.kind) {
            case 2: {
                const Point a = At(t0), b = At(t1);
                return MakeLine(a.x, a.y, b.x, b.y);
            }
            case 30:
            case 26: {
                // Only the angles change; the centre, radii and direction flag stay those of the
                // original.
                double s = Angle(t0), e = Angle(t1);
                ADJUST_ANG(s);
                ADJUST_ANG(e);
                const int at = p_.kind == 30 ? 3 : 5;
                q.SetValue(at, s);
                q.SetValue(at + 1, e);
                return q;
            }
            default: {
                double c[8], part[8];
                for (int i = 0; i < 8; ++i) c[i] = p_.Value(i);
                SGM_GET_BEZIER_SUBSET(c, t0, t1, part);
                for (int i = 0; i < 8; ++i) q.SetValue(i, part[i]);
                return q;
            }
        }
    }

private:
    // Moves forward from start_ when counter-clockwise and backward when clockwise.
    double Angle(double t) const { return ccw_ ? start_ + t * sweep_ : start_ - t * sweep_; }
    // The t of the point at angle `a` when it lies on the arc.
    void AddAngle(double a, std::vector<double>& out) const {
        // A zero or non-numeric sweep gives no t.
        if (!(sweep_ > 0)) return;
        double from = ccw_ ? start_ : a;
        double d = ccw_ ? a : start_;
        ADJUST_ANG_UNIT(from, d);
        if (d > sweep_ + kTol && d < kTwoPi - kTol) return;
        out.push_back(d >= kTwoPi - kTol ? 0.0 : d / sweep_);
    }

    BND_PRIM p_;
    double start_ = 0, sweep_ = 0;
    bool ccw_ = true;
};

// Whether a point lies in the window or on its edge (even-odd for the inside).
bool InWindow(const Point (&w)[4], const Point& q) {
    bool in = false;
    for (int i = 0, j = 3; i < 4; j = i++) {
        const LinePar edge(w[j].x, w[j].y, w[i].x, w[i].y);
        const double len2 = edge.dx * edge.dx + edge.dy * edge.dy;
        if (len2 > 0) {
            const double u =
                std::clamp(((q.x - edge.sx) * edge.dx + (q.y - edge.sy) * edge.dy) / len2, 0.0, 1.0);
            if (Near(q.x, q.y, edge.sx + u * edge.dx, edge.sy + u * edge.dy)) return true;
        }
        if ((w[i].y > q.y) != (w[j].y > q.y) &&
            q.x < (w[j].x - w[i].x) * (q.y - w[i].y) / (w[j].y - w[i].y) + w[i].x)
            in = !in;
    }
    return in;
}

// A crossing point record: where the outline enters (1) or leaves (2) the
// window.
BND_PRIM CrossingPoint(const Point& q, uint8_t kind) {
    BND_PRIM p{};
    p.kind = 1;
    p.SetValue(0, q.x);
    p.SetValue(1, q.y);
    p.data[16] = kind;
    return p;
}

}  // namespace

// Clears everything before a new area. The box is left as it was and is recomputed when the first
// loop ends.
void CLIP_AREA_START() {
    g.blocks.clear();
    g.open.clear();
    g.chain = false;
    g.crossings.clear();
    g.kept.clear();
    g.read = 0;
    g.get = 0;
}

// Starts a new loop; any primitives still open are discarded.
void CLIP_AREA_BLOCK_START() {
    g.open.clear();
    g.chain = false;
    g.get = 0;
}

// Converts each primitive into one of the four curve kinds and appends it to the open loop. Kinds
// 3 and 4 are rewritten in place, so the caller sees the converted record. Unlisted kinds are
// ignored.
void CLIP_AREA_PRIM_SET(BND_PRIM& prim) {
    // Only consecutive vertices (kind 6) chain into lines; any other kind breaks the chain.
    if (prim.kind != 6) g.chain = false;
    switch (prim.kind) {
        case 2:
        case 26:
        case 27:
        case 30:
            g.open.push_back(prim);
            return;
        case 3: {
            const double x1 = prim.Value(0), y1 = prim.Value(1), x2 = prim.Value(2), y2 = prim.Value(3),
                         x3 = prim.Value(4), y3 = prim.Value(5);
            const int8_t s = TSIGN_FLAG(x1, y1, x2, y2, x3, y3);
            double cx = 0, cy = 0, r = 0;
            if (s != 0) ARC_CENTER_R(x1, y1, x2, y2, x3, y3, cx, cy, r);
            // Collinear points, or a radius within kTol, become the chord from the first point to
            // the third.
            if (s == 0 || r <= kTol)
                prim = MakeLine(x1, y1, x3, y3);
            else
                MakeArc(prim, cx, cy, r, ATAN0(x1 - cx, y1 - cy), ATAN0(x3 - cx, y3 - cy), s > 0);
            g.open.push_back(prim);
            return;
        }
        case 4:
            MakeArc(prim, prim.Value(0), prim.Value(1), prim.Value(2), 0, kTwoPi, true);
            g.open.push_back(prim);
            return;
        case 6: {
            const Point v{prim.Value(0), prim.Value(1)};
            // The first vertex of a chain only records its point; each later vertex adds the line
            // from the previous vertex.
            if (g.chain) g.open.push_back(MakeLine(g.chain_point.x, g.chain_point.y, v.x, v.y));
            g.chain = true;
            g.chain_point = v;
            return;
        }
        default:
            return;
    }
}

void CLIP_AREA_BLOCK_END() {
    g.chain = false;
    // Once kMaxBlocks loops are held, further loops are dropped.
    if (static_cast<int>(g.blocks.size()) >= newosgex::kMaxBlocks) {
        g.open.clear();
        return;
    }
    // The moved-from vector is cleared so the next loop starts from a defined empty state.
    g.blocks.push_back(std::move(g.open));
    g.open.clear();
    // Only the first loop sets the area box.
    if (g.blocks.size() == 1) AreaBox(g.blocks.front());
}

// The ends are in-out values: on return they hold the line extended across the area box. The
// result is the count of kept interval ends, two per inside piece, as parameters on that extended
// line; CROSS_LINE_CLIP_AREA_REP reads them. A zero-length or non-finite direction returns 0.
int32_t CROSS_LINE_CLIP_AREA(double& x1, double& y1, double& x2, double& y2) {
    g.crossings.clear();
    g.kept.clear();
    g.read = 0;
    const double gx1 = x1, gy1 = y1, gx2 = x2, gy2 = y2;
    const double dx = x2 - x1, dy = y2 - y1;
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0)) return 0;

    // Extension across the area box; an end already beyond it stays.
    if (std::fabs(dx) > std::fabs(dy)) {
        auto yat = [&](double x) { return gy1 + dy * (x - gx1) / dx; };
        if (dx > 0) {
            if (x2 < g.xmax) x2 = g.xmax, y2 = yat(g.xmax);
            if (x1 > g.xmin) x1 = g.xmin, y1 = yat(g.xmin);
        } else {
            if (x1 < g.xmax) x1 = g.xmax, y1 = yat(g.xmax);
            if (x2 > g.xmin) x2 = g.xmin, y2 = yat(g.xmin);
        }
    } else {
        auto xat = [&](double y) { return gx1 + dx * (y - gy1) / dy; };
        if (dy > 0) {
            if (y2 < g.ymax) y2 = g.ymax, x2 = xat(g.ymax);
            if (y1 > g.ymin) y1 = g.ymin, x1 = xat(g.ymin);
        } else {
            if (y1 < g.ymax) y1 = g.ymax, x1 = xat(g.ymax);
            if (y2 > g.ymin) y2 = g.ymin, x2 = xat(g.ymin);
        }
    }
    const LinePar ext(x1, y1, x2, y2);
    const double length = std::hypot(ext.dx, ext.dy);
    if (!(length > 0) || !std::isfinite(length)) return 0;
    const double ts = ext.At(gx1, gy1), te = ext.At(gx2, gy2);
    const double tol = 0.001 / length;

    double sx = 0, sy = 0;
    std::vector<Crossing> found;
    // Any crossing at a primitive end restarts the whole pass on a line shifted further left. On
    // pass kMaxRestarts the end crossings are no longer a reason to restart and are simply left
    // out.
    for (int pass = 0;; ++pass) {
        const bool last_pass = pass == newosgex::kMaxRestarts;
        const LinePar w(x1 + sx, y1 + sy, x2 + sx, y2 + sy);
        g.crossings.clear();
        bool restart = false;
        for (const auto& block : g.blocks) {
            for (const BND_PRIM& p : block) {
                CrossPrimitive(w, p, found);
                const bool hit =
                    std::any_of(found.begin(), found.end(), [](const Crossing& c) { return c.kind != 0; });
                if (hit && !last_pass) {
                    restart = true;
                    break;
                }
                for (const Crossing& c : found) {
                    if (c.kind != 0) continue;
                    // Subtracting the shift maps each crossing back onto the unshifted extended
                    // line, so t matches ts and te.
                    const double t = ext.At(c.x - sx, c.y - sy);
                    if (t >= -kTol && t <= 1 + kTol) g.crossings.push_back(t);
                }
            }
            if (restart) break;
        }
        if (!restart) break;
        sx += tol * -ext.dy;
        sy += tol * ext.dx;
    }
    std::sort(g.crossings.begin(), g.crossings.end());
    Pair(ts, te);
    g.read = 0;
    return static_cast<int32_t>(g.kept.size());
}

// Gives the next inside interval, skipping pieces shorter than 1e-6 in t. When none remain, the
// cursor is set to the end and zeros are returned with false.
bool CROSS_LINE_CLIP_AREA_REP(double& t1, double& t2) {
    t1 = t2 = 0;
    while (g.read + 1 < g.kept.size()) {
        t1 = g.kept[g.read];
        t2 = g.kept[g.read + 1];
        g.read += 2;
        if (std::fabs(t2 - t1) > 1e-6) return true;
    }
    g.read = g.kept.size();
    t1 = t2 = 0;
    return false;
}

// Clips the open loop against the quadrilateral whose four corners are given in order. Each curve
// is split at its edge crossings, and a piece is kept when its midpoint is in the window. A cut
// inside the curve gets a crossing point on that side: 1 where the piece begins, 2 where it ends.
// The clipped list replaces the open loop, and the result tells whether any curve piece survived.
bool CLIP_AREA(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
    const Point w[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    double area = 0;
    // Shoelace sum: twice the signed area of the quadrilateral.
    for (int i = 0, j = 3; i < 4; j = i++) area += w[j].x * w[i].y - w[i].x * w[j].y;
    if (!(std::fabs(area) / 2 > kTol)) return false;  // no window (or not a number)
    std::vector<BND_PRIM> out;
    std::vector<double> ts;
    for (const BND_PRIM& p : g.open) {
        if (p.kind == 1) {
            // A crossing point of an earlier clipping stays while it is in the window.
            if (InWindow(w, {p.Value(0), p.Value(1)})) out.push_back(p);
            continue;
        }
        const Curve c(p);
        if (!c.Known()) continue;
        // 0 and 1 are added so the first and last pieces run to the curve's own ends.
        ts.assign({0.0, 1.0});
        for (int i = 0, j = 3; i < 4; j = i++) c.Cross(w[j], w[i], ts);
        std::sort(ts.begin(), ts.end());
        for (size_t k = 0; k + 1 < ts.size(); ++k) {
            // Crossings found beyond the curve are clamped to its ends, leaving zero-length pieces
            // that the test below skips.
            const double t0 = std::max(ts[k], 0.0), t1 = std::min(ts[k + 1], 1.0);
            if (!(t1 - t0 > 1e-9) || !InWindow(w, c.At((t0 + t1) / 2))) continue;
            if (t0 > 0) out.push_back(CrossingPoint(c.At(t0), 1));
            out.push_back(c.Part(t0, t1));
            if (t1 < 1) out.push_back(CrossingPoint(c.At(t1), 2));
        }
    }
    g.open = std::move(out);
    g.get = 0;
    return std::any_of(g.open.begin(), g.open.end(), [](const BND_PRIM& p) { return p.kind != 1; });
}

// Gives the open loop one primitive at a time from g.get; after CLIP_AREA this is the clipped
// loop.
bool CLIP_AREA_PRIM_GET(BND_PRIM& prim) {
    if (g.get >= g.open.size()) return false;
    prim = g.open[g.get++];
    return true;
}

// Releases the memory of the loops and crossings; the area box keeps its last value.
void CLIP_AREA_END() {
    g.blocks.clear();
    g.blocks.shrink_to_fit();
    g.open.clear();
    g.crossings.clear();
    g.crossings.shrink_to_fit();
    g.kept.clear();
}
