// The road alignment's points, its matrix and the part inside a rectangle.
#include "drawing/route.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsMain(uint16_t kind) { return (kind & 0x0F) != 0; }

// Kinds of the points a cut adds: a hidden stretch begins, ends; a place
// written along a clothoid.
constexpr uint16_t kHide = 256, kShow = 512, kPlace = 16;

ROUTEPT Marker(uint16_t kind, const PT& p) {
    ROUTEPT m;
    m.kind = kind;
    m.p = p;
    return m;
}

bool AllInside(const std::vector<ROUTEPT>& pts, const RECTX& r) {
    for (const ROUTEPT& p : pts)
        if (!ISIN(p.p, r) || !AllInside(p.cloth, r)) return false;
    return true;
}

// A stretch of a part from a to b: straight, or along an arc (counter-
// clockwise, or clockwise when `ccw` is clear).
struct Stretch {
    PT a, b;
    const ARC* arc = nullptr;
    bool ccw = true;
    double from = 0, span = 0;  // arcs: the angle at a and the angle turned to b

    Stretch(const PT& pa, const PT& pb, const ARC* circle, bool counter)
        : a(pa), b(pb), arc(circle), ccw(counter) {
        if (!arc) return;
        from = std::atan2(a.y - arc->c.y, a.x - arc->c.x);
        const double to = std::atan2(b.y - arc->c.y, b.x - arc->c.x);
        span = F_C_ANGLE(ccw ? to - from : from - to);
    }
    bool Empty() const { return arc ? span <= 0 : F_LENGTH(a, b) <= 0; }
    PT At(double f) const {
        if (!arc) return a + (b - a) * f;
        const double t = from + (ccw ? f : -f) * span;
        return PT(arc->c.x + arc->r * std::cos(t), arc->c.y + arc->r * std::sin(t));
    }
    // 0, the fractions where the stretch meets the lines of the rectangle's
    // sides, 1: in order.
    std::vector<double> Cuts(const RECTX& r) const {
        std::vector<double> f = {0.0, 1.0};
        auto add = [&](double t) {
            if (t > 1e-12 && t < 1 - 1e-12) f.push_back(t);
        };
        const double sides[2][2] = {{r.x1, r.x2}, {r.y1, r.y2}};
        for (int axis = 0; axis < 2; ++axis) {
            for (const double v : sides[axis]) {
                if (!arc) {
                    const double d = axis == 0 ? b.x - a.x : b.y - a.y;
                    if (d != 0) add((v - (axis == 0 ? a.x : a.y)) / d);
                    continue;
                }
                const double off = v - (axis == 0 ? arc->c.x : arc->c.y);
                if (std::fabs(off) > arc->r) continue;
                const double across = std::sqrt(arc->r * arc->r - off * off);
                for (const double side : {-across, across}) {
                    const double t = axis == 0 ? std::atan2(side, off) : std::atan2(off, side);
                    add(F_C_ANGLE(ccw ? t - from : from - t) / span);
                }
            }
        }
        std::sort(f.begin(), f.end());
        return f;
    }
};

// The walk of a route's parts, writing the cut route: `hidden` follows the
// route's own hidden stretches as a writer would; `shut` is whether a writer
// of the cut route is hidden at the point reached (-1 until the first
// stretch decides it, which also gives the route's start in `start_hidden`).
struct Cutter {
    const RECTX& rect;
    std::vector<ROUTEPT> out;
    bool hidden = false;
    int shut = -1;
    bool start_hidden = false;

    // Whether a writer of the cut route is hidden here; the first call only
    // settles it.
    bool Shut(bool want) {
        if (shut < 0) {
            shut = want;
            start_hidden = want;
        }
        return shut == 1;
    }

    // A straight or arc stretch: markers where being seen changes. A writer
    // draws no stretch to a point that only ends a hidden stretch (or marks
    // nothing): `drawn_to` is clear for those.
    bool Walk(const Stretch& s, bool drawn_to) {
        if (s.Empty()) return false;
        const std::vector<double> f = s.Cuts(rect);
        bool shown = false;
        for (size_t k = 0; k + 1 < f.size(); ++k) {
            const bool seen = drawn_to && !hidden && ISIN(s.At((f[k] + f[k + 1]) / 2), rect);
            const PT at = k == 0 ? s.a : s.At(f[k]);
            const bool was = Shut(!seen);
            if (seen && was) out.push_back(Marker(kShow, at));
            if (!seen && !was) out.push_back(Marker(kHide, at));
            shut = !seen;
            shown = shown || seen;
        }
        return shown;
    }

    // A clothoid's own points: the points written, cut where the curve
    // crosses the rectangle.
    std::vector<ROUTEPT> Cloth(const std::vector<ROUTEPT>& cloth, bool* shown) {
        struct Node {
            ROUTEPT p;
            bool written = false;  // by a writer of the uncut route
            bool linked = false;   // joined to the next node by the curve
        };
        std::vector<Node> nodes;
        bool broken = false;
        for (const ROUTEPT& q : cloth) {
            if (q.kind == kShow) {
                hidden = false;
                broken = true;
                continue;
            }
            if (!(q.kind & 0xFF) && q.kind != kHide) continue;
            if (!nodes.empty()) {
                const Node& prev = nodes.back();
                nodes.back().linked = prev.written && prev.p.kind != kHide && !broken;
            }
            nodes.push_back({q, !hidden, false});
            nodes.back().p.cloth.clear();
            if (q.kind == kHide) hidden = true;
            broken = false;
        }
        std::vector<ROUTEPT> pts;
        auto put = [&](const PT& p, uint16_t kind) {
            if (Shut(false)) pts.push_back(Marker(kShow, p));
            pts.push_back(Marker(kind, p));
            shut = kind == kHide;
            *shown = true;
        };
        bool before = false, prev_linked = false;
        for (size_t k = 0; k < nodes.size(); ++k) {
            const Node& n = nodes[k];
            std::vector<double> f;
            std::vector<bool> seen;
            if (n.linked) {
                const Stretch s(n.p.p, nodes[k + 1].p.p, nullptr, true);
                f = s.Cuts(rect);
                for (size_t j = 0; j + 1 < f.size(); ++j)
                    seen.push_back(ISIN(s.At((f[j] + f[j + 1]) / 2), rect));
            }
            const bool after = n.linked && seen.front();
            const bool alone = !prev_linked && !n.linked && n.written && ISIN(n.p.p, rect);
            if (before || after || alone) {
                const uint16_t own = (n.p.kind & 0xFF) ? static_cast<uint16_t>(n.p.kind & 0xFF) : kPlace;
                put(n.p.p, after ? own : kHide);
            }
            if (n.linked) {
                const Stretch s(n.p.p, nodes[k + 1].p.p, nullptr, true);
                for (size_t j = 1; j + 1 < f.size(); ++j)
                    if (seen[j - 1] || seen[j]) put(s.At(f[j]), seen[j] ? kPlace : kHide);
            }
            before = n.linked && seen.back();
            prev_linked = n.linked;
        }
        return pts;
    }
};

}  // namespace

TRoute& TRoute::operator*=(const MTRX& m) {
    const double k = m.D();
    for (ROUTEPT& p : pts_) {
        p.p = m.Apply(p.p);
        p.r *= k;
        for (ROUTEPT& c : p.cloth) c.p = m.Apply(c.p);
    }
    return *this;
}

int TRoute::Remove(const RECTX& r) {
    removed_ = true;
    first_ = 0;
    last_ = npos;
    hidden_start_ = false;
    size_t f = npos, l = npos;
    for (size_t i = 0; i < pts_.size(); ++i)
        if (IsMain(pts_[i].kind)) {
            if (f == npos) f = i;
            l = i;
        }
    if (f == npos || l == f) return 0;
    if (AllInside(pts_, r)) {
        first_ = f;
        last_ = l;
        hidden_start_ = (pts_[f].kind & 256) != 0;
        return 4;
    }

    Cutter cut{r, std::vector<ROUTEPT>(pts_.begin(), pts_.begin() + static_cast<std::ptrdiff_t>(f))};
    cut.hidden = (pts_[f].kind & 256) != 0;
    size_t first = npos, last = npos, i = f;
    bool ends_shown = false;  // the part just walked showed something
    bool stopped = false;
    while (i < l && !stopped) {
        const size_t end = NextMain(i);
        if (end == npos) break;
        const size_t at = cut.out.size();
        if (ends_shown) last = at;
        const int shut_at = cut.shut;
        ROUTEPT main = pts_[i];
        main.kind &= 0xFF;
        const uint16_t kind = main.kind & 0x0F;
        bool shown = false;
        // The part's kind as a writer takes it: straight before arc before
        // clothoid.
        if (kind & 3) {
            cut.out.push_back(main);
            ARC arc;
            double radius = pts_[i].r;
            if (arc_side) radius = -radius;
            if (kind & 2) {
                arc = radius > 0 ? ARC::FromChord(pts_[i].p, pts_[end].p, radius)
                                 : ARC::FromChord(pts_[end].p, pts_[i].p, -radius);
                stopped = !arc.IsOK();
            }
            PT from = pts_[i].p;
            for (size_t j = i + 1; j <= end && !stopped; ++j) {
                const ROUTEPT& q = pts_[j];
                // Places along the part neither draw nor start a stretch.
                if (!IsMain(q.kind) && (q.kind & 0xF0)) {
                    if (j < end) cut.out.push_back(q);
                    continue;
                }
                const bool drawn_to = IsMain(q.kind) || q.kind == kHide;
                const ARC* along = (kind & 1) ? nullptr : &arc;
                shown = cut.Walk(Stretch(from, q.p, along, radius > 0), drawn_to) || shown;
                if (j == end) break;
                if (q.kind == kHide) cut.hidden = true;
                if (q.kind == kShow) cut.hidden = false;
                from = q.p;
            }
        } else if (kind & 4) {
            main.cloth = cut.Cloth(pts_[i].cloth, &shown);
            cut.out.push_back(main);
            for (size_t j = i + 1; j < end; ++j) cut.out.push_back(pts_[j]);
        } else {
            stopped = true;
            cut.out.push_back(main);
        }
        if (shown && first == npos) {
            first = at;
            hidden_start_ = shut_at < 0 ? cut.start_hidden : shut_at == 1;
        }
        ends_shown = shown;
        // A writer ends the route at a part it cannot draw: the rest stays.
        if (stopped) break;
        i = end;
    }
    if (stopped) {
        cut.out.insert(cut.out.end(), pts_.begin() + static_cast<std::ptrdiff_t>(i) + 1, pts_.end());
    } else {
        if (ends_shown) last = cut.out.size();
        ROUTEPT main = pts_[i];
        main.kind &= 0xFF;
        cut.out.push_back(main);
        cut.out.insert(cut.out.end(), pts_.begin() + static_cast<std::ptrdiff_t>(i) + 1, pts_.end());
    }
    pts_ = std::move(cut.out);
    if (first == npos || last == npos) return 0;
    first_ = first;
    last_ = last;
    return 1;
}

bool TRoute::GetVisibleRange(bool* hidden_start, size_t* first, size_t* last) const {
    size_t f = first_, l = last_;
    if (!removed_) {
        f = npos, l = npos;
        for (size_t i = 0; i < pts_.size(); ++i)
            if (IsMain(pts_[i].kind)) {
                if (f == npos) f = i;
                l = i;
            }
    }
    if (f == npos || l == npos || l <= f) return false;
    if (hidden_start) *hidden_start = removed_ ? hidden_start_ : (pts_[f].kind & 256) != 0;
    if (first) *first = f;
    if (last) *last = l;
    return true;
}

size_t TRoute::NextMain(size_t i) const {
    for (size_t j = i + 1; j < pts_.size(); ++j)
        if (IsMain(pts_[j].kind)) return j;
    return npos;
}
