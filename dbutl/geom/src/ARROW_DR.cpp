// Module ARROW_DR: arrow-head outlines as lines, arcs and circles, trimming
// of the base line or arc that a head covers, and the outline list that
// module VO reads. Pure geometry: no draft is touched here.
#include "primsplit/arrow_dr.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "drfcnv/geom.h"
#include "primsplit/calc.h"

using primsplit::kTwoPi;

namespace {

// Entries before base are the base line or arc pieces; each head follows them, closed by a
// separator. cursor is the read position that ARROW_LIST_NEXT and ARROW_LIST_GET share, and
// in_fill is the filledness of the entry delivered last.
struct OutlineList {
    std::vector<ARROW_ENTRY> entries;
    size_t base = 0;
    size_t cursor = 0;
    bool in_fill = false;
};
// A single module-wide list: every build or trim rewrites it, so a reader must finish walking one
// result before the next build starts.
OutlineList g_list;
// Half-angle that AttHeads passes to ARROW_OUTLINE; ARROW_DEFAULT_SET replaces it.
double g_default_half = 0.261799;

struct Vec {
    double x, y;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y}; }
// Rotates a quarter turn counter-clockwise: (1, 0) becomes (0, 1).
Vec Left(Vec v) { return {-v.y, v.x}; }

// A filled line is stored as kind -2, which is how ARROW_LIST_NEXT later tells a fill change.
ARROW_ENTRY Line(Vec a, Vec b, bool filled) {
    ARROW_ENTRY e{};
    e.kind = filled ? -2 : 2;
    e.line = {a.x, a.y, b.x, b.y};
    return e;
}
ARROW_ENTRY Circle(Vec c, double r, bool filled) {
    ARROW_ENTRY e{};
    e.kind = filled ? -4 : 4;
    e.circle = {c.x, c.y, r};
    return e;
}
// Always kind 3, never negative: arcs through three points carry no fill mark.
ARROW_ENTRY Arc3(Vec a, Vec b, Vec c) {
    ARROW_ENTRY e{};
    e.kind = 3;
    e.arc3 = {a.x, a.y, b.x, b.y, c.x, c.y};
    return e;
}
ARROW_ENTRY ArcByCentre(double cx, double cy, double r, double angs, double ange, bool ccw) {
    ARROW_ENTRY e{};
    e.kind = 30;
    e.arc = {cx, cy, r, angs, ange, static_cast<uint8_t>(ccw ? 1 : 0)};
    return e;
}
// A zero-initialised entry whose kind is 0, the value that ends a head.
ARROW_ENTRY Separator() { return ARROW_ENTRY{}; }

// Position of p on a -> b (0 at a, 1 at b) on the coordinate in which the
// line extends more; the caller guarantees a line longer than 1e-5.
double Position(Vec a, Vec b, Vec p) {
    // Only one coordinate of p is used, so p is taken to lie on the line. Example: a (0,0), b
    // (10,2), p (4,5): |dx| 10 wins, giving 0.4.
    const double dx = b.x - a.x, dy = b.y - a.y;
    return std::fabs(dx) >= std::fabs(dy) ? (p.x - a.x) / dx : (p.y - a.y) / dy;
}

// Returns what GM_LANG leaves in a, starting from 0; callers feed it to ANG_DIFF as an angle.
double AngleFrom(double cx, double cy, double x, double y) {
    double a = 0;
    GM_LANG(cx, cy, x, y, a);
    return a;
}

Vec OnCircle(double cx, double cy, double r, double a) {
    return {cx + r * std::cos(a), cy + r * std::sin(a)};
}

// Used to drop arc pieces covered by a cutting head. Kinds 2 and 9 test the first circle entry.
// Other kinds need TRI_SIGN to be non-negative against every line entry, and a head with no line
// entries never contains p.
bool PointInArrow(const ARROW_ENTRY* head, int16_t count, int16_t kind, Vec p) {
    const int k = std::abs(kind);
    if (k == 2 || k == 9) {
        for (int i = 0; i < count; ++i) {
            if (std::abs(head[i].kind) != 4) continue;
            const auto& c = head[i].circle;
            // Returns at the first circle. For kind 9 that is the outer s/2 circle, because
            // ARROW_OUTLINE writes it before the s/4 one.
            return std::hypot(p.x - c.cx, p.y - c.cy) <= c.r + 1e-5;
        }
        return false;
    }
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (std::abs(head[i].kind) != 2) continue;
        any = true;
        const auto& l = head[i].line;
        if (TRI_SIGN(l.x1, l.y1, l.x2, l.y2, p.x, p.y) < 0) return false;
    }
    return any;
}

void AppendHead(const ARROW_ENTRY* head, int16_t count) {
    // An empty head adds no separator either, so separators only close real heads.
    if (count <= 0) return;
    g_list.entries.insert(g_list.entries.end(), head, head + count);
    g_list.entries.push_back(Separator());
}

void StartList(const ARROW_ENTRY& base) {
    // base = 1 makes the single entry visible to the trim routines.
    g_list.entries.assign(1, base);
    g_list.base = 1;
    g_list.cursor = 0;
    g_list.in_fill = false;
}

// Base entries are those before base; the heads follow.
void FinishBase() {
    // Everything in the list, including any heads appended earlier, becomes base.
    g_list.base = g_list.entries.size();
    g_list.cursor = 0;
    g_list.in_fill = false;
}

// Puts new base entries in place of the old ones, keeping the heads.
void ReplaceBase(std::vector<ARROW_ENTRY> base) {
    // Example: one base entry plus a 2-entry head and its separator gives heads = 3. A new base of
    // two pieces then makes 5 entries with base = 2.
    const size_t heads = g_list.entries.size() - g_list.base;
    base.insert(base.end(), g_list.entries.end() - static_cast<std::ptrdiff_t>(heads), g_list.entries.end());
    g_list.entries = std::move(base);
    g_list.base = g_list.entries.size() - heads;
}

// Ends the base and appends both heads, each with its separator.
void AppendHeads(const ARROW_ENTRY* h1, int16_t n1, const ARROW_ENTRY* h2, int16_t n2) {
    FinishBase();
    AppendHead(h1, n1);
    AppendHead(h2, n2);
}

// With limit, -12 and 12 become 0 (no head) while 7 stays 7.
int16_t AttKind(int16_t kind, bool limit) { return limit && std::abs(kind) > 9 ? 0 : kind; }

// The heads of an arrow attribute at the two ends of a path, each with the
// direction in which the path leaves (start) or arrives (end).
void AttHeads(Vec s, Vec sdir, Vec e, Vec edir, int16_t kind, int16_t placement, double size, bool limit,
              bool& filled) {
    // The end head's kind is negated. ARROW_OUTLINE then puts its wings back along the arriving
    // path, as the start head's lie forward along the leaving path.
    int16_t k1 = 0, k2 = 0;
    const int p = std::abs(placement);
    if (p == 1 || p == 3) k1 = AttKind(kind, limit);
    if (p == 2 || p == 3) k2 = static_cast<int16_t>(-AttKind(kind, limit));
    // A negative placement flips both signs again, moving each head's wings to the other side of
    // its tip.
    if (placement < 0) k1 = static_cast<int16_t>(-k1), k2 = static_cast<int16_t>(-k2);
    ARROW_ENTRY h1[kArrowHeadMax], h2[kArrowHeadMax];
    int16_t n1 = 0, n2 = 0;
    bool f1 = false, f2 = false;
    // Only the direction of sdir matters, since ARROW_OUTLINE normalises it. A zero-length path
    // leaves only circle kinds drawn.
    ARROW_OUTLINE(s.x, s.y, s.x + sdir.x, s.y + sdir.y, s.x, s.y, k1, size, g_default_half, n1, h1, f1);
    ARROW_OUTLINE(e.x, e.y, e.x + edir.x, e.y + edir.y, e.x, e.y, k2, size, g_default_half, n2, h2, f2);
    // A filled kind that produced no entries does not count.
    filled = (f1 && n1 > 0) || (f2 && n2 > 0);
    // No trimming: the heads follow the single base entry directly.
    AppendHeads(h1, n1, h2, n2);
}

void LineBuildAtt(double xs, double ys, double xe, double ye, int16_t kind, int16_t placement, double size,
                  bool limit, bool& filled) {
    StartList(Line({xs, ys}, {xe, ye}, false));
    const Vec d = Vec{xe, ye} - Vec{xs, ys};
    AttHeads({xs, ys}, d, {xe, ye}, d, kind, placement, size, limit, filled);
}

void Arc3BuildAtt(double x1, double y1, double x2, double y2, double x3, double y3, int16_t kind,
                  int16_t placement, double size, bool limit, bool& filled) {
    double cx = 0, cy = 0, r = 0;
    ARC_CENTER_R(x1, y1, x2, y2, x3, y3, cx, cy, r);
    // ARC_CENTER_R gives r = 0 for collinear points; NaN and infinite radii also fall back to the
    // straight line.
    if (!(r > 0) || !std::isfinite(r)) {
        LineBuildAtt(x1, y1, x3, y3, kind, placement, size, limit, filled);
        return;
    }
    // An exactly zero TSIGN_FLAG is treated as counter-clockwise.
    const bool ccw = TSIGN_FLAG(x1, y1, x2, y2, x3, y3) >= 0;
    // The arc runs from P1's angle to P3's angle; P2 only fixes the centre and the turning sense.
    StartList(ArcByCentre(cx, cy, r, AngleFrom(cx, cy, x1, y1), AngleFrom(cx, cy, x3, y3), ccw));
    // The direction of travel along the arc at each end.
    const double sign = ccw ? 1 : -1;
    // Example: centre (0,0), P1 (1,0), counter-clockwise: Left gives (0,1), so travel starts
    // upward.
    const Vec t1 = sign * Left(Vec{x1 - cx, y1 - cy}), t3 = sign * Left(Vec{x3 - cx, y3 - cy});
    AttHeads({x1, y1}, t1, {x3, y3}, t3, kind, placement, size, limit, filled);
}

}  // namespace

double ANG_NORMALIZE(double angle) {
    // Non-finite angles are returned unchanged, which keeps the loops below from running forever.
    if (!std::isfinite(angle)) return angle;
    // fmod keeps the sign, so the loops only have to cover one turn. Examples: 7.0 gives 0.7168
    // and -1 gives 5.2832.
    if (std::fabs(angle) > 1e6) angle = std::fmod(angle, kTwoPi);
    while (angle >= kTwoPi) angle -= kTwoPi;
    while (angle < 0) angle += kTwoPi;
    return angle;
}

// The counter-clockwise sweep from a to b. Example: a 6, b 0.5 gives -5.5 + 2pi = 0.7832.
double ANG_DIFF(double a, double b) { return ANG_NORMALIZE(b - a); }

// The tip is T. d is the unit direction, and b is d for a positive kind or -d for a negative one.
// Wing ends B1 and B2 lie s along b, t = s·tan(half_angle) to either side. Example: T (0,0), d
// (1,0), s 2, half_angle pi/4, kind 3: B1 (2,2), B2 (2,-2).
void ARROW_OUTLINE(double dx1, double dy1, double dx2, double dy2, double tx, double ty, int16_t kind,
                   double size, double half_angle, int16_t& count, ARROW_ENTRY (&entries)[kArrowHeadMax],
                   bool& filled) {
    // count is 0 for kind 0 and for any case that returns early.
    count = 0;
    const int K = std::abs(kind);
    filled = primsplit::ArrowFilled(K);
    const Vec T{tx, ty};
    const double s = size;
    // No case writes more than four entries (kinds 8, 11 and 13), within kArrowHeadMax.
    auto put = [&](const ARROW_ENTRY& e) { entries[count++] = e; };
    auto line = [&](Vec a, Vec b) { put(Line(a, b, filled)); };
    // Circle kinds need no direction, so a zero-length direction still draws them. Kind 9 adds a
    // quarter-size inner circle.
    if (K == 2 || K == 9 || K == 12 || K == 15) {
        put(Circle(T, s / 2, filled));
        if (K == 9) put(Circle(T, s / 4, filled));
        return;
    }
    const double len = std::hypot(dx2 - dx1, dy2 - dy1);
    // Every other kind needs a direction; a direction shorter than 1e-5 leaves count at 0.
    if (len <= 1e-5) return;
    const Vec d{(dx2 - dx1) / len, (dy2 - dy1) / len};
    const Vec b = kind > 0 ? d : -1.0 * d;
    const double t = s * std::tan(half_angle);
    const Vec B1 = T + s * b + t * Left(b), B2 = T + s * b - t * Left(b);
    // Kinds 7 and 8 span A to A + s·d. For a negative kind this is the stretch that ends at the
    // tip.
    const Vec A = kind > 0 ? T : T - s * d;
    // Ld follows d, not b, so the box kinds keep their side when the sign changes.
    const Vec Ld = Left(d);
    const double h = s / 2;
    switch (K) {
        case 1:
            line(B1, T);
            break;
        case 3:
            line(B1, T), line(T, B2);
            break;
        case 4:
        case 10:
        case 14:
            line(B1, T), line(T, B2), line(B2, B1);
            break;
        // Both branches put the wing on the Ld side. For a negative kind, B2 = T - s·d + t·Ld.
        case 5:
            if (kind < 0)
                line(T, B2);
            else
                line(B1, T);
            break;
        case 6:
            if (kind < 0)
                line(T, B2), line(B2, T + s * b);
            else
                line(B1, T), line(T + s * b, B1);
            break;
        case 7:
            // An open box of height t on the Ld side: it has three sides, and the side along the
            // path is missing.
            line(A, A + t * Ld), line(A + t * Ld, A + s * d + t * Ld), line(A + s * d + t * Ld, A + s * d);
            break;
        case 8:
        case 11:
        case 13: {
            // Kind 8 starts the box at A. Kinds 11 and 13 centre it on the tip, from T - s/2·d to
            // T + s/2·d, with width 2t.
            const Vec O = K == 8 ? A : T - h * d;
            const Vec p1 = O + t * Ld, p2 = O - t * Ld, p3 = O + s * d - t * Ld, p4 = O + s * d + t * Ld;
            line(p1, p2), line(p2, p3), line(p3, p4), line(p4, p1);
            break;
        }
        case 16: {
            // Two quarter circles of radius s/2, centred s/2 behind and s/2 ahead of the tip along
            // d, meet at the tip as an S. Each middle point lies at 45 degrees.
            const double r2 = std::sqrt(2.0);
            const Vec c1 = T - h * d, c2 = T + h * d;
            put(Arc3(c1 - h * Ld, c1 + (h / r2) * (d - Ld), T));
            put(Arc3(T, c2 + (h / r2) * (Ld - d), c2 + h * Ld));
            break;
        }
        case 17:
            // A slash through the tip at 45 degrees to d, reaching h·(d + Ld) each way.
            line(T - h * d - h * Ld, T + h * d + h * Ld);
            break;
        // Kinds 1 to 17 that are not listed here, and 0, produce no entries.
        default:
            break;
    }
}

void ARROW_OUTLINE_AT(double dx1, double dy1, double dx2, double dy2, int16_t kind, double size,
                      double half_angle, double tx, double ty, int16_t& count,
                      ARROW_ENTRY (&entries)[kArrowHeadMax], bool& filled) {
    ARROW_OUTLINE(dx1, dy1, dx2, dy2, tx, ty, kind, size, half_angle, count, entries, filled);
}

void LINE_TRIM_BY_ARROW(int16_t kind, double size, double tx, double ty) {
    // Kind 0 leaves the list untouched, without even a ReplaceBase.
    if (kind == 0) return;
    const int K = std::abs(kind);
    const Vec T{tx, ty};
    std::vector<ARROW_ENTRY> out;
    for (size_t i = 0; i < g_list.base; ++i) {
        const ARROW_ENTRY& e = g_list.entries[i];
        // Only unfilled lines (kind 2) are cut; other base entries are copied, and degenerate
        // lines are dropped.
        if (e.kind != 2) {
            out.push_back(e);
            continue;
        }
        const Vec A{e.line.x1, e.line.y1}, B{e.line.x2, e.line.y2};
        const double len = std::hypot(B.x - A.x, B.y - A.y);
        if (len <= 1e-5) continue;
        const Vec d = (1 / len) * (B - A);
        // A cutting head removes the stretch it covers. Example: line (0,0)-(10,0), kind 2, size
        // 2, tip (10,0): C1 gives 0.9 and C2 gives 1.1, so only (0,0)-(9,0) is kept.
        if (primsplit::ArrowCutsBase(K)) {
            Vec C1 = T - (size / 2) * d, C2 = T + (size / 2) * d;
            if (kind == 10) C1 = T, C2 = T + size * d;
            if (kind == -10) C1 = T - size * d, C2 = T;
            const double p1 = Position(A, B, C1), p2 = Position(A, B, C2);
            if (p1 < 1 - 1e-5 && p2 > 1e-5) {
                if (p1 > 1e-5) out.push_back(Line(A, C1, false));
                if (p2 < 1) out.push_back(Line(C2, B, false));
            } else {
                // A head entirely off the line leaves the line whole.
                out.push_back(e);
            }
        } else {
            // Other kinds split the line at the tip so each piece meets it; a tip at either end
            // keeps the line whole.
            const double p = Position(A, B, T);
            if (p > 1e-5 && p < 1 - 1e-5) {
                out.push_back(Line(A, T, false));
                out.push_back(Line(T, B, false));
            } else {
                out.push_back(e);
            }
        }
    }
    ReplaceBase(std::move(out));
}

// Offsets are measured counter-clockwise from angs, and every kept piece is written
// counter-clockwise. Arcs whose radius is under 1e-5 or is NaN are dropped.
void ARC_TRIM_BY_ARROW(const ARROW_ENTRY* head, int16_t count, double tx, double ty, int16_t kind) {
    const int K = std::abs(kind);
    std::vector<ARROW_ENTRY> out;
    for (size_t i = 0; i < g_list.base; ++i) {
        const ARROW_ENTRY& e = g_list.entries[i];
        if (e.kind != 30) {
            out.push_back(e);
            continue;
        }
        const auto& a = e.arc;
        if (!(a.r >= 1e-5)) continue;
        const double sweep = ANG_DIFF(a.angs, a.ange);
        auto keep_arc = [&](double from, double to) {
            out.push_back(
                ArcByCentre(a.cx, a.cy, a.r, ANG_NORMALIZE(a.angs + from), ANG_NORMALIZE(a.angs + to), true));
        };
        // The arc is split wherever a head line or circle crosses it, and pieces whose middle lies
        // inside the head are dropped.
        if (primsplit::ArrowCutsBase(K) && head && count > 0) {
            std::vector<double> rel{0, sweep};
            auto add = [&](double x, double y) {
                const double r = ANG_DIFF(a.angs, AngleFrom(a.cx, a.cy, x, y));
                // Offsets at or beyond the sweep's end are ignored; 0 and sweep already bound the
                // list.
                if (r < sweep - 1e-5) rel.push_back(r);
            };
            for (int j = 0; j < count; ++j) {
                const ARROW_ENTRY& h = head[j];
                bool ok = false;
                double xa = 0, ya = 0, xb = 0, yb = 0;
                if (std::abs(h.kind) == 2) {
                    double ta = 0, tb = 0;
                    CRS_LC(h.line.x1, h.line.y1, h.line.x2, h.line.y2, a.cx, a.cy, a.r, xa, ya, xb, yb, ta,
                           tb, ok);
                    if (!ok) continue;
                    // Only crossings whose ta or tb lies within [-1e-5, 1 + 1e-5] are used.
                    if (ta >= -1e-5 && ta <= 1 + 1e-5) add(xa, ya);
                    if (tb >= -1e-5 && tb <= 1 + 1e-5) add(xb, yb);
                } else if (std::abs(h.kind) == 4 && h.circle.r >= 1e-5) {
                    CRS_CIRC(a.cx, a.cy, a.r, h.circle.cx, h.circle.cy, h.circle.r, xa, ya, xb, yb, ok);
                    if (!ok) continue;
                    add(xa, ya);
                    add(xb, yb);
                }
            }
            // Example: radius 10, sweep 0 to pi/2, head circle of radius 1 at offset pi/2. The
            // crossing falls at 1.4708, so [0, 1.4708] is kept and [1.4708, 1.5708] is dropped as
            // inside.
            std::sort(rel.begin(), rel.end());
            for (size_t j = 0; j + 1 < rel.size(); ++j) {
                if (rel[j + 1] - rel[j] <= 1e-5) continue;
                const Vec mid = OnCircle(a.cx, a.cy, a.r, a.angs + (rel[j] + rel[j + 1]) / 2);
                if (!PointInArrow(head, count, kind, mid)) keep_arc(rel[j], rel[j + 1]);
            }
        } else {
            // Non-cutting kinds, or a missing head, split the arc at the tip's angle only.
            const double rho = ANG_DIFF(a.angs, AngleFrom(a.cx, a.cy, tx, ty));
            if (rho > 1e-5 && rho < sweep - 1e-5) {
                keep_arc(0, rho);
                keep_arc(rho, sweep);
            } else {
                out.push_back(e);
            }
        }
    }
    ReplaceBase(std::move(out));
}

void ARROW_LINE_BUILD(double xs, double ys, double xe, double ye, int16_t kind1, double size1, double half1,
                      double tx1, double ty1, int16_t kind2, double size2, double half2, double tx2,
                      double ty2) {
    ARROW_ENTRY h1[kArrowHeadMax], h2[kArrowHeadMax];
    int16_t n1 = 0, n2 = 0;
    bool f1 = false, f2 = false;
    // Both heads use the untrimmed direction xs to xe; the kind's sign picks the side.
    ARROW_OUTLINE(xs, ys, xe, ye, tx1, ty1, kind1, size1, half1, n1, h1, f1);
    ARROW_OUTLINE(xs, ys, xe, ye, tx2, ty2, kind2, size2, half2, n2, h2, f2);
    StartList(Line({xs, ys}, {xe, ye}, false));
    LINE_TRIM_BY_ARROW(kind1, size1, tx1, ty1);
    // The second trim works on the pieces left by the first.
    LINE_TRIM_BY_ARROW(kind2, size2, tx2, ty2);
    AppendHeads(h1, n1, h2, n2);
}

void ARROW_ARC_BUILD(double cx, double cy, double r, double angs, double ange, int16_t kind1, double size1,
                     double half1, double tx1, double ty1, int16_t kind2, double size2, double half2,
                     double tx2, double ty2) {
    ARROW_ENTRY h1[kArrowHeadMax], h2[kArrowHeadMax];
    int16_t n1 = 0, n2 = 0;
    bool f1 = false, f2 = false;
    // Each head looks along the clockwise tangent at its tip, kind negated.
    ARROW_OUTLINE(tx1, ty1, tx1 + (ty1 - cy), ty1 - (tx1 - cx), tx1, ty1, static_cast<int16_t>(-kind1), size1,
                  half1, n1, h1, f1);
    ARROW_OUTLINE(tx2, ty2, tx2 + (ty2 - cy), ty2 - (tx2 - cx), tx2, ty2, static_cast<int16_t>(-kind2), size2,
                  half2, n2, h2, f2);
    // The base arc is always stored counter-clockwise; the trims get the original, unnegated
    // kinds.
    StartList(ArcByCentre(cx, cy, r, angs, ange, true));
    ARC_TRIM_BY_ARROW(h1, n1, tx1, ty1, kind1);
    ARC_TRIM_BY_ARROW(h2, n2, tx2, ty2, kind2);
    AppendHeads(h1, n1, h2, n2);
}

// Only base entries are reversed; heads stay in place. Lines swap their ends, and arcs swap angles
// and flip ccw so the same curve is traced backwards. Circles and three-point arcs are only
// reordered.
void ARROW_LIST_REVERSE() {
    if (g_list.entries.empty() || g_list.base == 0) return;
    std::reverse(g_list.entries.begin(), g_list.entries.begin() + static_cast<std::ptrdiff_t>(g_list.base));
    for (size_t i = 0; i < g_list.base; ++i) {
        ARROW_ENTRY& e = g_list.entries[i];
        // Packed reals are swapped through copies.
        if (std::abs(e.kind) == 2) {
            const auto l = e.line;
            e.line = {l.x2, l.y2, l.x1, l.y1};
        } else if (e.kind == 30) {
            auto a = e.arc;
            e.arc = {a.cx, a.cy, a.r, a.ange, a.angs, static_cast<uint8_t>(a.ccw ? 0 : 1)};
        }
    }
}

// After restart, fill_change is false until the first filled entry. Separators count as unfilled,
// so the separator after a filled head reports a change back. At the end the cursor stays put and
// has_entry is false.
void ARROW_LIST_NEXT(bool restart, ARROW_ENTRY& entry, bool& is_arrow, bool& fill_change, bool& has_entry) {
    if (restart) {
        g_list.cursor = 0;
        g_list.in_fill = false;
    }
    is_arrow = fill_change = false;
    has_entry = g_list.cursor < g_list.entries.size();
    if (!has_entry) return;
    entry = g_list.entries[g_list.cursor];
    const bool filled = entry.kind < 0;
    entry.kind = static_cast<int16_t>(std::abs(entry.kind));
    is_arrow = g_list.cursor >= g_list.base;
    fill_change = filled != g_list.in_fill;
    g_list.in_fill = filled;
    ++g_list.cursor;
}

void ARROW_LIST_NEXT_ARC3(bool restart, ARROW_ENTRY& entry, bool& is_arrow, bool& fill_change,
                          bool& has_entry) {
    ARROW_LIST_NEXT(restart, entry, is_arrow, fill_change, has_entry);
    if (!has_entry || entry.kind != 30) return;
    const auto a = entry.arc;
    const double from = a.ccw ? a.angs : a.ange, to = a.ccw ? a.ange : a.angs;
    // The middle point lies halfway along the arc's own turning sense. For a clockwise arc, from
    // is ange, so the middle falls on the clockwise stretch from angs to ange.
    const double mid = from + ANG_DIFF(from, to) / 2;
    entry = Arc3(OnCircle(a.cx, a.cy, a.r, a.angs), OnCircle(a.cx, a.cy, a.r, mid),
                 OnCircle(a.cx, a.cy, a.r, a.ange));
}

// Shares the cursor with ARROW_LIST_NEXT but keeps the kind's sign and leaves in_fill alone.
void ARROW_LIST_GET(bool restart, ARROW_ENTRY& entry, bool& has_entry) {
    if (restart) {
        g_list.cursor = 0;
        g_list.in_fill = false;
    }
    has_entry = g_list.cursor < g_list.entries.size();
    if (has_entry) entry = g_list.entries[g_list.cursor++];
}

void ARROW_LIST_APPEND(const ARROW_ENTRY* head, int16_t count) {
    // A null head, or a count of 0 or less, appends nothing; base is not moved.
    if (!head) return;
    AppendHead(head, count);
}

void ARROW_ARC_TRIM(const ARROW_ENTRY* head, int16_t count, double tx, double ty, int16_t kind) {
    // Other kinds leave the arcs as they are; FinishBase still runs and rewinds the cursor.
    if (primsplit::ArrowCutsBase(kind)) ARC_TRIM_BY_ARROW(head, count, tx, ty, kind);
    FinishBase();
}

void ARROW_DEFAULT_SET(double half_angle) { g_default_half = half_angle; }

void ARROW_LINE_BUILD_ATT(double xs, double ys, double xe, double ye, int16_t kind, int16_t placement,
                          double size) {
    bool filled = false;
    // The filled result is discarded, and kinds above 9 give no head.
    LineBuildAtt(xs, ys, xe, ye, kind, placement, size, true, filled);
}

void ARROW_LINE_BUILD_ATT(double xs, double ys, double xe, double ye, int16_t kind, int16_t placement,
                          double size, bool& filled) {
    // No kind limit: kinds 10 to 17 are drawn and filled is reported.
    LineBuildAtt(xs, ys, xe, ye, kind, placement, size, false, filled);
}

void ARROW_ARC3_BUILD_ATT(double x1, double y1, double x2, double y2, double x3, double y3, int16_t kind,
                          int16_t placement, double size) {
    bool filled = false;
    // As the line form: kinds above 9 dropped, filled discarded.
    Arc3BuildAtt(x1, y1, x2, y2, x3, y3, kind, placement, size, true, filled);
}

void ARROW_ARC3_BUILD_ATT(double x1, double y1, double x2, double y2, double x3, double y3, int16_t kind,
                          int16_t placement, double size, bool& filled) {
    // All kinds kept, filled reported; a degenerate arc reports for its fallback line.
    Arc3BuildAtt(x1, y1, x2, y2, x3, y3, kind, placement, size, false, filled);
}
