// The bound of one read: elements by the size of the file, capped for every
// file, counted from where the read started in the element store.
#include "vxr/readbound.h"

#include <gtest/gtest.h>

#include "drawing/elemstore.h"

namespace {

TEST(ReadBound, ElementsByTheSizeOfTheFileUpToTheCap) {
    struct Case {
        uint64_t bytes, limit;
    } cases[] = {
        {0, 10000}, {1000, 74000}, {62343, 4000000 - 48}, {62344, 4000000}, {uint64_t{1} << 40, 4000000},
    };
    for (const Case& c : cases) EXPECT_EQ(vxr::ReadElementLimit(c.bytes), c.limit) << c.bytes;
}

TEST(ReadBound, CountsWhatTheReadMadeFromItsStart) {
    DEM dem;
    const uint16_t b = dem.AppendBlk(0);
    for (int i = 0; i < 5; ++i) dem.Append(b, LN(0, 0, 1, 1));  // held before the read
    vxr::ReadBound bound;
    bound.Start(dem, 0);
    EXPECT_EQ(bound.Limit(), 10000u);
    for (int i = 0; i < 9999; ++i) dem.Append(b, LN(0, 0, 1, 1));
    EXPECT_EQ(bound.Made(dem), 9999u);
    EXPECT_FALSE(bound.Reached(dem));
    EXPECT_FALSE(bound.BytesReached(dem));
    dem.Append(b, LN(0, 0, 1, 1));
    EXPECT_TRUE(bound.Reached(dem));
    EXPECT_FALSE(bound.BytesReached(dem));
}

// The store counts what appending takes: the element's slot as its block
// grows and what the element holds.
TEST(ReadBound, StoreCountsTheMemoryOfWhatIsAppended) {
    DEM dem;
    const uint16_t b = dem.AppendBlk(0);
    POLY p(1000);
    for (int i = 0; i < 1000; ++i) p.Add(PT(i, 0));
    dem.AppendPolyline(b, p);
    EXPECT_EQ(dem.AppendedCount(), 1u);
    EXPECT_GE(dem.AppendedBytes(), sizeof(DEMELM) + 1000 * sizeof(PT));
    const uint64_t one = dem.AppendedBytes();
    dem.DelElm(b, 0);  // deleting gives nothing back
    EXPECT_EQ(dem.AppendedBytes(), one);
    for (int i = 0; i < 100; ++i) dem.Append(b, LN(0, 0, 1, 1));
    EXPECT_EQ(dem.AppendedCount(), 101u);
    EXPECT_GE(dem.AppendedBytes() - one, 100 * (sizeof(DEMELM) + 2 * sizeof(PT)));
}

}  // namespace
