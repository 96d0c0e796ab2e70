// The element remover's area copy: the elements wholly inside the area are
// copied into the target block as far as its element numbers reach, and the
// count of those it had no room for is told to the caller.
#include <gtest/gtest.h>

#include <memory>

#include "drawing/elempaint.h"
#include "drawing/zumen.h"

namespace {

TEST(Eraser, AnAreaCopyStopsAtTheBlocksElementLimitAndTellsWhatItLeftOut) {
    struct Case {
        const char* name;
        size_t limit;  // elements a block can number
        size_t held;   // elements the target holds before the copy
        int copied;    // of the three inside the area
        size_t left;
    } cases[] = {
        {"room for all", 10, 0, 3, 0},
        {"room for exactly all", 3, 0, 3, 0},
        {"room for two", 2, 0, 2, 1},
        {"a full block", 2, 2, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto z = ZUMEN::Make();
        DEM& dem = *z->GetDEM();
        dem.Cur().page = 1;
        const uint16_t src = dem.AppendBlk(1);
        dem.Append(src, LN(10, 10, 20, 10));
        dem.Append(src, LN(500, 500, 600, 500));  // outside the area
        dem.Append(src, LN(30, 30, 40, 40));
        dem.AppendCrcl(src, CRCL(PT(50, 50), 5));
        dem.SetBlockElementLimit(c.limit);
        const uint16_t target = dem.AppendBlk(16);
        for (size_t i = 0; i < c.held; ++i) ASSERT_NE(dem.AppendPoint(target, PT(0, 0)), DEM_NO_ELEMENT);
        size_t left = 99;
        EXPECT_EQ(RMVELMRECT(*z->GetXPSW(), dem, *z->GetDEMDRW(), 1, 0, 10, 1, RECTX(0, 0, 100, 100), target,
                             nullptr, nullptr, &left),
                  c.copied);
        EXPECT_EQ(left, c.left);
        const DEMBLOCK* t = dem.Block(target);
        ASSERT_EQ(t->elems.size(), c.held + static_cast<size_t>(c.copied));
        // the elements copied are the first ones inside the area, in order
        const PT firsts[] = {PT(10, 10), PT(30, 30), PT(50, 50)};
        for (int i = 0; i < c.copied; ++i)
            EXPECT_EQ(t->elems[c.held + static_cast<size_t>(i)].pts[0], firsts[i]);
        EXPECT_EQ(dem.Block(src)->elems.size(), 4u);  // the sources stay
    }
}

}  // namespace
