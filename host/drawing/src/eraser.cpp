// The element remover's area copy (mode 1 of RMVELMRECT) and the clean-up of
// converted metafile blocks, which the stand-in only counts.
#include "drawing/elempaint.h"
#include "drawing/elemstore.h"
#include "drawing/pageview.h"

namespace {

// Edges count as inside. The test assumes x1 <= x2 and y1 <= y2, which holds because RMVELMRECT
// sorts the area first.
bool Inside(const PT& p, const RECTX& r) { return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2; }

// An element with no points never counts. Every point must lie in the rectangle. A circle must
// also have its bounding box inside: centre (10,10) with r 5 needs both (5,5) and (15,15) inside.
bool WhollyInside(const DEMELM& e, const RECTX& r) {
    if (e.pts.empty()) return false;
    for (const PT& p : e.pts)
        if (!Inside(p, r)) return false;
    if (e.code == ELM_CIRCLE || e.code == ELM_FCIRCLE)
        return Inside(PT(e.pts[0].x - e.r, e.pts[0].y - e.r), r) &&
               Inside(PT(e.pts[0].x + e.r, e.pts[0].y + e.r), r);
    return true;
}

}  // namespace

// Only mode 1 with an existing target block does anything. Otherwise it returns 0 and leftOut
// stays 0.
int RMVELMRECT(XPSW&, DEM& dem, DEMDRW&, uint8_t pageNo, uint8_t firstGroup, uint8_t endGroup, int mode,
               const RECTX& area, uint16_t block, MTRX* m, DLLPROCDATA*, size_t* leftOut) {
    if (leftOut) *leftOut = 0;
    if (mode != 1 || !dem.Block(block)) return 0;
    RECTX r = area;
    // Sorting the corners lets the area be given in either corner order.
    r.Sort();
    std::vector<DEMELM> copies;
    for (uint16_t b = 1; b <= dem.BlockCount(); ++b) {
        const DEMBLOCK* blk = dem.Block(b);
        // Candidates come only from live blocks on pageNo, never from the target block itself.
        if (!blk || blk->deleted || b == block || blk->page != pageNo) continue;
        // endGroup is exclusive, so groups 2 to 5 take 2, 3 and 4.
        if (blk->group < firstGroup || blk->group >= endGroup) continue;
        for (const DEMELM& e : blk->elems)
            if (!e.deleted && WhollyInside(e, r)) copies.push_back(e);
    }
    DEMBLOCK* target = dem.Block(block);
    size_t copied = 0;
    for (DEMELM& e : copies) {
        // No more than the block's element numbers can tell apart.
        if (!dem.BlockHasRoom(block)) break;
        // The matrix applies only after the containment test, which uses the untransformed points.
        if (m)
            for (PT& p : e.pts) p = m->Apply(p);
        e.chosen = false;
        target->elems.push_back(std::move(e));
        ++copied;
    }
    // Candidates beyond the block's room are reported, not copied. With 10 candidates and room for
    // 7, it returns 7 and leftOut is 3.
    if (leftOut) *leftOut = copies.size() - copied;
    return static_cast<int>(copied);
}

int& RmvClipMetaBlkCalls() {
    static int n = 0;
    return n;
}

// Every call is counted, even for a missing block. It changes nothing and returns 1 only when the
// block exists.
int RMVCLIPMETABLK(XPSW&, DEM& dem, DEMDRW&, uint16_t block, const RECTX&) {
    ++RmvClipMetaBlkCalls();
    return dem.Block(block) ? 1 : 0;
}
