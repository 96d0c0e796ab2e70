// The bound of one read: elements by the size of the file, capped for every
// file, counted from where the read started in the element store.
#include "vxr/readbound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// A capped bound (as the fuzz targets set it) holds for every later read,
// elements and store bytes both, never above the standard one; 0 restores it.
TEST(ReadBound, ACapLowersEveryLaterRead) {
    vxr::CapReadBound(20000, 4096);
    EXPECT_EQ(vxr::ReadElementLimit(0), 10000u);
    EXPECT_EQ(vxr::ReadElementLimit(1000), 20000u);
    EXPECT_EQ(vxr::ReadByteLimit(), 4096u);
    DEM dem;
    const uint16_t b = dem.AppendBlk(0);
    vxr::ReadBound bound;
    bound.Start(dem, 1000);
    EXPECT_EQ(bound.Limit(), 20000u);
    dem.AppendStr(b, PT(0, 0), std::string(5000, 'A'));
    EXPECT_TRUE(bound.BytesReached(dem));
    EXPECT_TRUE(bound.Reached(dem));
    vxr::CapReadBound(uint64_t{1} << 40, uint64_t{1} << 40);
    EXPECT_EQ(vxr::ReadElementLimit(uint64_t{1} << 40), vxr::kMaxReadElements);
    EXPECT_EQ(vxr::ReadByteLimit(), vxr::kMaxReadBytes);
    vxr::CapReadBound(0, 0);
    EXPECT_EQ(vxr::ReadElementLimit(1000), 74000u);
    EXPECT_EQ(vxr::ReadByteLimit(), vxr::kMaxReadBytes);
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
    // A line holds its two points in its slot: the slots are what it takes.
    for (int i = 0; i < 100; ++i) dem.Append(b, LN(0, 0, 1, 1));
    EXPECT_EQ(dem.AppendedCount(), 101u);
    EXPECT_GE(dem.AppendedBytes() - one, 100 * sizeof(DEMELM));
    // A text holds its string and styles besides (in a block of its own, so
    // that it takes a slot of its own).
    const uint64_t lines = dem.AppendedBytes();
    const std::string text(500, 'A');
    dem.AppendStr(dem.AppendBlk(5), PT(0, 0), text);
    EXPECT_GE(dem.AppendedBytes() - lines, sizeof(DEMELM) + sizeof(GENESTR) + text.size());
}

// A block grown past several megabytes (into memory advised for huge pages)
// keeps every element in order, and the store counts every slot the block
// took as it grew: lines hold nothing beyond their slots, so the bytes
// counted are the block's slots, used or not, exactly.
TEST(ReadBound, ALargeBlockKeepsItsElementsAndCountsItsGrowth) {
    DEM dem;
    const uint16_t b = dem.AppendBlk(0);
    const int n = 150000;  // past the 4 MB of slots at which growth is advised
    dem.SetBlockElementLimit(n);  // the block's memory, past what element numbers name
    for (int i = 0; i < n; ++i) dem.Append(b, LN(i, 0, i, 1));
    const DEMELMS& e = dem.Block(b)->elems;  // the store's own, not a copy
    ASSERT_EQ(e.size(), static_cast<size_t>(n));
    ASSERT_GE(e.capacity() * sizeof(DEMELM), size_t{8} << 20);
    for (int i = 0; i < n; i += 997) {
        ASSERT_EQ(e[static_cast<size_t>(i)].pts.size(), 2u);
        EXPECT_EQ(e[static_cast<size_t>(i)].pts[0], PT(i, 0));
        EXPECT_EQ(e[static_cast<size_t>(i)].pts[1], PT(i, 1));
    }
    EXPECT_EQ(e.back().pts[1], PT(n - 1, 1));
    EXPECT_GT(e.capacity(), e.size());
    EXPECT_EQ(dem.AppendedBytes(), e.capacity() * sizeof(DEMELM));
}

// Blocks just past a run take the whole next run: 100 blocks of 513 lines
// take 1,024 slots each, and the store counts all of them, so a read of such
// groups reaches its bound of memory, not twice it.
TEST(ReadBound, BlocksCountTheSlotsTheyTake) {
    struct Case {
        size_t blocks, per_block, slots;
    } cases[] = {{1, 1, 1}, {3, 16, 16}, {2, 17, 32}, {100, 513, 1024}, {1, 1025, 1536}};
    for (const Case& c : cases) {
        DEM dem;
        for (size_t k = 0; k < c.blocks; ++k) {
            const uint16_t b = dem.AppendBlk(16);
            for (size_t i = 0; i < c.per_block; ++i) dem.Append(b, LN(0, 0, 1, 1));
            ASSERT_EQ(dem.Block(b)->elems.capacity(), c.slots) << c.per_block;
        }
        EXPECT_EQ(dem.AppendedBytes(), c.blocks * c.slots * sizeof(DEMELM)) << c.per_block;
    }
}

}  // namespace
