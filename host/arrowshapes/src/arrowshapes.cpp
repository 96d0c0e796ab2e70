// The arrow-shape library: head figures built around the ends of a line and
// handed out one primitive at a time. Heads are drawn from the arrowhead angle
// of ARROW_DEVP_HIGH and the size of the definition; nothing is drawn for a
// line shorter than 1e-9.
#include "arrowshapes/arrowshapes.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// One queued entry of a definition; `fill` is true only on the empty entry that closes a filled
// figure, and ARROW_DEVP_RTN_EX hands it out as `dofill`.
struct Out {
    arrow_prim_rec prim;
    bool fill;
};

// Shared by every call in the process: `queue` holds the current definition, `next` is the index
// of the next entry to hand out, and `angle` carries over from one definition to the next until
// ARROW_DEVP_HIGH changes it.
struct State {
    double angle = 0.26179938779914946;  // 15 degrees
    std::vector<Out> queue;
    size_t next = 0;
};
State& state() {
    static State s;
    return s;
}

arrow_prim_rec Line(double xs, double ys, double xe, double ye) {
    arrow_prim_rec p{};
    p.PRIM_KIND = 2;
    p.line = {xs, ys, xe, ye};
    return p;
}

arrow_prim_rec Circle(double x, double y, double r) {
    arrow_prim_rec p{};
    p.PRIM_KIND = 4;
    p.circle = {x, y, r};
    return p;
}

void Put(const arrow_prim_rec& p) { state().queue.push_back({p, false}); }
void EndFigure() { state().queue.push_back({arrow_prim_rec{}, true}); }

// One head with its tip at (tx, ty); (ux, uy) the unit vector from the tip
// along which the head's wings lie.
void Head(int32_t kind, double size, double tx, double ty, double ux, double uy) {
    // w is the half width of the head's base. Example: size 2 at 45 degrees gives w = 2; for a tip
    // at (10, 0) with (ux, uy) = (-1, 0), the base middle is (8, 0) and the wings are (8, 2) and
    // (8, -2).
    const double w = size * std::tan(state().angle);
    const double bx = tx + ux * size, by = ty + uy * size;  // the middle of the head's base
    // (nx, ny) is (ux, uy) turned a quarter turn and scaled to w, so the wings sit on either side
    // of the axis.
    const double nx = -uy * w, ny = ux * w;
    const double w1x = bx + nx, w1y = by + ny, w2x = bx - nx, w2y = by - ny;
    switch (kind) {
        case 1:
            Put(Line(tx, ty, w1x, w1y));
            Put(Line(tx, ty, w2x, w2y));
            break;
        case 2:
            Put(Circle(tx, ty, size / 2));
            EndFigure();
            break;
        // Kinds 3 and 4 draw the same three edges; only kind 3 closes them with an EndFigure
        // entry, which is what makes it filled.
        case 3:
            Put(Line(tx, ty, w1x, w1y));
            Put(Line(w1x, w1y, w2x, w2y));
            Put(Line(w2x, w2y, tx, ty));
            EndFigure();
            break;
        case 4:
            Put(Line(tx, ty, w1x, w1y));
            Put(Line(w1x, w1y, w2x, w2y));
            Put(Line(w2x, w2y, tx, ty));
            break;
        case 5: {
            // A slash across the end at 45 degrees to the line.
            const double dx = (ux - uy) * size / 2 / std::sqrt(2.0),
                         dy = (uy + ux) * size / 2 / std::sqrt(2.0);
            // The tick's length equals size whatever the line's direction: for (1, 0) and size 2,
            // dx = dy = 0.707, so it runs from (tx-0.707, ty-0.707) to (tx+0.707, ty+0.707).
            Put(Line(tx - dx, ty - dy, tx + dx, ty + dy));
            break;
        }
        case 6: {
            // The notch point lies 0.6 of the size back from the tip, short of the base at 1.0, so
            // the outline bends inward and has four edges, the kMaxFigureElements limit.
            const double mx = tx + ux * size * 0.6, my = ty + uy * size * 0.6;
            Put(Line(tx, ty, w1x, w1y));
            Put(Line(w1x, w1y, mx, my));
            Put(Line(mx, my, w2x, w2y));
            Put(Line(w2x, w2y, tx, ty));
            EndFigure();
            break;
        }
        // Kinds 7 and 9 draw the same circle; they differ only in KindShortening, which cuts the
        // line for kind 9.
        case 7:
        case 9:
            Put(Circle(tx, ty, size / 2));
            break;
        // Unknown kinds add nothing, so the definition holds only the line.
        default:
            break;
    }
}

}  // namespace

namespace arrowshapes {
bool KindIsFilled(int32_t kind) { return kind == 2 || kind == 3 || kind == 6; }
double KindShortening(int32_t kind, double size) { return kind == 2 || kind == 9 ? size / 2 : 0.0; }
}  // namespace arrowshapes

void ARROW_DEVP_HIGH(double angle) {
    // NaN, values at or below 1e-9 and values at or above pi/2 (where tan grows without bound) are
    // ignored, keeping the previous angle.
    if (std::isfinite(angle) && angle > 1e-9 && angle < M_PI / 2) state().angle = angle;
}

void ARROW_DEVP_DEF_EX(int32_t position, int32_t kind, double size, double xs, double ys, double xe,
                       double ye, bool& isfill) {
    State& s = state();
    // Starting over drops whatever the previous definition still had queued, read or not.
    s.queue.clear();
    s.next = 0;
    isfill = arrowshapes::KindIsFilled(kind);
    const double len = std::hypot(xe - xs, ye - ys);
    // A position other than ±1, ±2 or ±3 sets neither end, so only the line is queued.
    const bool at_start = position == 1 || position == 3 || position == -1 || position == -3;
    const bool at_end = position == 2 || position == 3 || position == -2 || position == -3;
    const bool reversed = position < 0;
    // A degenerate line or size still queues the line alone; isfill has already been set from the
    // kind.
    if (len < 1e-9 || !std::isfinite(size) || size <= 0) {
        Put(Line(xs, ys, xe, ye));
        return;
    }
    const double ux = (xe - xs) / len, uy = (ye - ys) / len;
    // The line stops at the edge of a head drawn around its end, when it is
    // long enough to.
    const double cut = arrowshapes::KindShortening(kind, size);
    // Both cuts are applied only when together they are shorter than the line. Example: kind 9 at
    // both ends, size 2, length 1.5: cut 1 and total 2, which is not below 1.5, so the line stays
    // whole.
    const double total = cut * ((at_start ? 1 : 0) + (at_end ? 1 : 0));
    double lxs = xs, lys = ys, lxe = xe, lye = ye;
    if (cut > 0 && total < len) {
        if (at_start) lxs += ux * cut, lys += uy * cut;
        if (at_end) lxe -= ux * cut, lye -= uy * cut;
    }
    Put(Line(lxs, lys, lxe, lye));
    // The start head's wings run along +u and the end head's along -u, both back along the line; a
    // negative position flips them past the end. On (0,0)-(10,0) with size 2, position -2 puts the
    // wings at x = 12.
    const double dir = reversed ? -1.0 : 1.0;
    if (at_start) Head(kind, size, xs, ys, ux * dir, uy * dir);
    if (at_end) Head(kind, size, xe, ye, -ux * dir, -uy * dir);
}

void ARROW_DEVP_RTN_EX(arrow_prim_rec& prim, bool& dofill, bool& more) {
    State& s = state();
    // Once the queue is used up, every further call returns an empty primitive with dofill and
    // more false, until the next definition.
    if (s.next >= s.queue.size()) {
        prim = arrow_prim_rec{};
        dofill = false;
        more = false;
        return;
    }
    prim = s.queue[s.next].prim;
    dofill = s.queue[s.next].fill;
    more = true;
    ++s.next;
}

// ---- plot marks ---------------------------------------------------------------
namespace {

// Mark definitions keep their own list, so defining a mark does not disturb an arrow definition
// being read, nor the reverse.
struct MarkState {
    std::vector<arrow_prim_rec> prims;
    size_t next = 0;
};
MarkState& marks() {
    static MarkState s;
    return s;
}

arrow_prim_rec PointAt(double x, double y) {
    arrow_prim_rec p{};
    p.PRIM_KIND = 1;
    p.point = {x, y};
    return p;
}

// The closed outline through the corners (h: half the size).
void Outline(std::vector<arrow_prim_rec>& out, const std::vector<std::pair<double, double>>& corners) {
    // The modulo joins the last corner back to the first, so n corners give n edges; an empty list
    // gives none.
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % corners.size()];
        out.push_back(Line(a.first, a.second, b.first, b.second));
    }
}

}  // namespace

void MARK_DEVP_DEF(int32_t mkno, double size, double, int32_t) {
    MarkState& m = marks();
    m.prims.clear();
    m.next = 0;
    // Every coordinate and radius lies within ±h. Example: size 4 gives h = 2, so mark 2 is a
    // circle of radius 2.
    const double h = size / 2;
    std::vector<arrow_prim_rec>& o = m.prims;
    const auto plus = [&] {
        o.push_back(Line(-h, 0, h, 0));
        o.push_back(Line(0, -h, 0, h));
    };
    const auto cross = [&] {
        o.push_back(Line(-h, -h, h, h));
        o.push_back(Line(-h, h, h, -h));
    };
    const auto square = [&] { Outline(o, {{-h, -h}, {h, -h}, {h, h}, {-h, h}}); };
    // With s = 1 the apex points up at (0, h) over a base at y = -h; s = -1 mirrors it, giving
    // mark 12's downward triangle.
    const auto triangle = [&](double s) { Outline(o, {{-h, -s * h}, {h, -s * h}, {0, s * h}}); };
    switch (mkno) {
        case 1: o.push_back(PointAt(0, 0)); break;
        case 2: o.push_back(Circle(0, 0, h)); break;
        case 3: plus(); break;
        case 4: cross(); break;
        case 5: square(); break;
        case 6: triangle(1); break;
        case 7: Outline(o, {{0, -h}, {h, 0}, {0, h}, {-h, 0}}); break;
        case 8:
            o.push_back(Circle(0, 0, h));
            o.push_back(PointAt(0, 0));
            break;
        case 9:
            o.push_back(Circle(0, 0, h));
            plus();
            break;
        case 10:
            o.push_back(Circle(0, 0, h));
            o.push_back(Circle(0, 0, h / 2));
            break;
        case 11:
            square();
            cross();
            break;
        case 12: triangle(-1); break;
        case 13:
            plus();
            cross();
            break;
        case 14:
            o.push_back(Circle(0, 0, h));
            cross();
            break;
        case 15:
            square();
            o.push_back(Circle(0, 0, h / 2));
            break;
        // An unknown number leaves the list empty, so the first MARK_DEVP_RTN already reports more
        // false.
        default: break;
    }
}

void MARK_DEVP_RTN(arrow_prim_rec& prim, bool& more) {
    MarkState& m = marks();
    if (m.next >= m.prims.size()) {
        prim = arrow_prim_rec{};
        more = false;
        return;
    }
    prim = m.prims[m.next++];
    more = true;
}
