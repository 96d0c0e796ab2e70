// The host's road alignment TRoute: a run of points along the route. Main
// points carry the kind of the part that starts at them (low 4 bits: 1
// straight, 2 circular arc, 4 clothoid, 8 another part) and, for arcs, the
// signed radius; other points mark places along a part (16-128) or where a
// hidden stretch begins (256) and ends (512). A clothoid part keeps its own
// point list with kinds of the same meaning.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "drawing/planegeom.h"

struct ROUTEPT {
    uint16_t kind = 0;
    PT p;
    double r = 0.0;              // arcs: signed radius
    std::vector<ROUTEPT> cloth;  // clothoids: the curve's own points
};

class TRoute {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    void Add(const ROUTEPT& p) { pts_.push_back(p); }
    size_t Count() const { return pts_.size(); }
    const ROUTEPT& operator[](size_t i) const { return pts_[i]; }

    // Points per part the curves are divided into when drawn.
    void SetDivision(int n) { div_ = n; }
    int Division() const { return div_; }
    // Which side of the line arcs turn to: set, every radius counts negated.
    bool arc_side = false;

    // Points (clothoid points too) through the matrix; radii scale with it.
    TRoute& operator*=(const MTRX& m);
    // Keeps the parts inside the rectangle: 4 when every point is inside
    // (the route is left as it is), 1 when the route was cut, 0 when nothing
    // of it is inside (no visible range). Straight, arc and clothoid parts are
    // cut where they cross the rectangle's sides: what lies outside becomes a
    // hidden stretch (kinds 256 and 512 at the crossings; in a clothoid's own
    // points a crossing where the curve comes back in is written after the
    // 512 that ends the hidden stretch), and the visible range runs from the
    // first to the last part with something inside.
    int Remove(const RECTX& r);
    // The visible main points: the first, the last and whether the route
    // starts hidden. False when nothing is visible.
    bool GetVisibleRange(bool* hidden_start, size_t* first, size_t* last) const;
    // The next main point after i; npos when there is none.
    size_t NextMain(size_t i) const;

private:
    std::vector<ROUTEPT> pts_;
    int div_ = 16;
    size_t first_ = 0, last_ = npos;
    bool removed_ = false;
    bool hidden_start_ = false;
};
