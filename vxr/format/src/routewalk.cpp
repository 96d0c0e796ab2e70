// The walk over a route's visible stretches that both VXR writers share.
#include "vxr/routewalk.h"

#include <vector>

namespace {

constexpr uint16_t kStretchEnds = 0x100;    // a visible stretch ends at this point
constexpr uint16_t kStretchStarts = 0x200;  // a visible stretch starts at this point

bool MainPoint(uint16_t kind) { return (kind & 0x0F) != 0; }

// A straight (arc null) or circular section from main point i to main point
// end: one LINE or ARC per visible stretch between its points.
int Section(const TRoute& route, size_t i, size_t end, const ARC* arc, bool ccw, bool& hidden,
            RouteRecords& out) {
    PT from = route[i].p;
    for (size_t j = i + 1; j <= end; ++j) {
        const ROUTEPT& q = route[j];
        // Places marked along the section neither draw nor start a stretch.
        if (!MainPoint(q.kind) && (q.kind & 0xF0)) continue;
        const bool drawn_to = MainPoint(q.kind) || q.kind == kStretchEnds;
        if (drawn_to && !hidden) {
            const int ok = !arc ? out.Line(from, q.p)
                                : out.Arc(ccw ? ARC::FromCentre(arc->c, arc->r, from, q.p)
                                              : ARC::FromCentre(arc->c, arc->r, q.p, from));
            if (!ok) return 0;
        }
        if (q.kind == kStretchEnds) hidden = true;
        if (q.kind == kStretchStarts) hidden = false;
        from = q.p;
    }
    return 1;
}

// A clothoid's division points: one POLYS group per visible stretch.
int Clothoid(const std::vector<ROUTEPT>& pts, bool& hidden, RouteRecords& out) {
    bool open = false;
    for (const ROUTEPT& q : pts) {
        if ((q.kind & 0xFF) || q.kind == kStretchEnds) {
            if (!hidden) {
                if (!open && !out.PolyStart()) return 0;
                open = true;
                if (!out.PolyPoint(q.p)) return 0;
            }
            if (q.kind == kStretchEnds) hidden = true;
        }
        if (q.kind == kStretchStarts) {
            if (open && !out.PolyEnd()) return 0;
            open = false;
            hidden = false;
        }
    }
    return open ? out.PolyEnd() : 1;
}

}  // namespace

int WriteRouteStretches(const TRoute& route, RouteRecords& out) {
    bool hidden = false;
    size_t i = 0, last = 0;
    if (!route.GetVisibleRange(&hidden, &i, &last)) return 1;
    while (i < last) {
        const size_t end = route.NextMain(i);
        if (end == TRoute::npos) break;
        const ROUTEPT& start = route[i];
        const uint16_t kind = start.kind & 0x0F;
        if (kind & 0x03) {
            // Straight before circular; an arc that cannot be made ends the route.
            double r = start.r;
            if (route.arc_side) r = -r;
            ARC arc;
            if (kind & 0x02) {
                arc = r > 0 ? ARC::FromChord(start.p, route[end].p, r)
                            : ARC::FromChord(route[end].p, start.p, -r);
                if (!arc.IsOK()) return 1;
            }
            if (!Section(route, i, end, (kind & 0x01) ? nullptr : &arc, r > 0, hidden, out)) return 0;
        } else if (kind & 0x04) {
            if (start.cloth.empty()) return 1;
            if (!Clothoid(start.cloth, hidden, out)) return 0;
        } else {
            return 1;
        }
        i = end;
    }
    return 1;
}
