// The id map (blocks, not-found answers, widening min/max, refused ids), the
// preset colour pairs, and the point buffers (ceilings, pages, contour
// interpolation).
#include <gtest/gtest.h>

#include <cmath>

#include "drfcnv/pidbuff.h"
#include "drfcnv/pnt_buf.h"

namespace {

// An id s maps to table (s-1)/1365+1 and entry (s-1)%1365+1, so 1366 gives table 2, entry 1. The
// last valid id is 2048 × 1365 = 2795520. Ids 0, -5 and 2795521 give table 0, entry 0.
TEST(IdMap, LocationRuleAndBlocks) {
    IB_OPN();
    struct { int32_t s; int16_t table, entry; } cases[] = {
        {1, 1, 1}, {1365, 1, 1365}, {1366, 2, 1}, {2795520, 2048, 1365}, {0, 0, 0}, {-5, 0, 0}, {2795521, 0, 0}};
    for (const auto& c : cases) {
        int16_t t = -1, e = -1;
        IB_CLC(c.s, t, e);
        EXPECT_EQ(t, c.table) << c.s;
        EXPECT_EQ(e, c.entry) << c.s;
    }
    int32_t out = 0;
    // A look-up before any definition answers NOT_FOUND without allocating a block.
    IP_REP(500, out);
    EXPECT_EQ(out, NOT_FOUND);
    EXPECT_EQ(IB_BLOCKS(), 0) << "a look-up allocates nothing";
    // Ids 1 and 1365 share block 1, and id 1366 opens block 2.
    EXPECT_TRUE(IB_DEF(1, 10));
    EXPECT_TRUE(IB_DEF(1365, 11));
    EXPECT_EQ(IB_BLOCKS(), 1);
    EXPECT_TRUE(IB_DEF(1366, 12));
    EXPECT_EQ(IB_BLOCKS(), 2);
    // Id 2 lies in an allocated block but was never defined, so it is still NOT_FOUND.
    IP_REP(2, out);
    EXPECT_EQ(out, NOT_FOUND);
    IP_REP(1366, out);
    EXPECT_EQ(out, 12);
    // Closing and reopening drops every block.
    IB_CLS();
    IB_OPN();
    EXPECT_EQ(IB_BLOCKS(), 0);
}

TEST(IdMap, RedefinitionOverwritesAndMinMaxOnlyWiden) {
    IB_OPN();
    // Both bounds read -1 while nothing is defined.
    EXPECT_EQ(IB_MIN(), -1);
    EXPECT_EQ(IB_MAX(), -1);
    IB_DEF(500, 1);
    EXPECT_EQ(IB_MIN(), 500);
    EXPECT_EQ(IB_MAX(), 500);
    IB_DEF(100, 2);
    IB_DEF(900, 3);
    // Defining 500 again overwrites its value. The bounds only widen, so they end at 100 and 900.
    IB_DEF(500, 4);
    int32_t out = 0;
    IP_REP(500, out);
    EXPECT_EQ(out, 4);
    EXPECT_EQ(IB_MIN(), 100);
    EXPECT_EQ(IB_MAX(), 900);
    IB_CLS();
}

TEST(IdMap, IdsOutsideTheRangeAreRefusedNotFolded) {
    IB_OPN();
    // 2795520 - 1364 = 2794156 = 2047 × 1365 + 1, so it is entry 1 of table 2048.
    ASSERT_TRUE(IB_DEF(2795520 - 1364, 7));  // the first id of table 2048
    // Ids out of range are refused with false, are not folded into some table, and leave IB_MAX
    // unchanged.
    EXPECT_FALSE(IB_DEF(2795521, 99));
    EXPECT_FALSE(IB_DEF(0, 99));
    EXPECT_FALSE(IB_DEF(-1365, 99));
    int32_t out = 0;
    IP_REP(2795520 - 1364, out);
    EXPECT_EQ(out, 7);
    IP_REP(2795521, out);
    EXPECT_EQ(out, NOT_FOUND);
    IP_REP(0, out);
    EXPECT_EQ(out, NOT_FOUND);
    EXPECT_EQ(IB_MAX(), 2795520 - 1364);
    IB_CLS();
}

TEST(PresetColours, PairsBothWaysAndTheSixteenPresets) {
    // The eight paint colours pair with presets 9 to 16. X is ignored when matching, the preset's
    // X reads 0, and converting back restores the paint colour.
    const RGBX paint[8] = {{168, 0, 115, 0},   {205, 137, 0, 0}, {255, 115, 0, 0},   {137, 205, 137, 0},
                           {0, 115, 255, 0},   {115, 0, 255, 0}, {204, 204, 204, 0}, {127, 127, 127, 0}};
    for (int i = 0; i < 8; ++i) {
        RGBX c = paint[i];
        c.X = 9;  // ignored in the comparison
        ASSERT_TRUE(PAINTRGB_TO_PRERGB(c)) << i;
        RGBX preset{};
        GET_PRERGB(static_cast<int16_t>(9 + i), preset);
        EXPECT_EQ(c.R, preset.R) << i;
        EXPECT_EQ(c.G, preset.G) << i;
        EXPECT_EQ(c.B, preset.B) << i;
        EXPECT_EQ(preset.X, 0);
        ASSERT_TRUE(PRERGB_TO_PAINTRGB(c)) << i;
        EXPECT_EQ(c.R, paint[i].R);
        EXPECT_EQ(c.G, paint[i].G);
        EXPECT_EQ(c.B, paint[i].B);
    }
    // For example, paint (205, 137, 0) becomes preset (192, 128, 64), which is preset 10.
    RGBX c{205, 137, 0, 0};
    ASSERT_TRUE(PAINTRGB_TO_PRERGB(c));
    EXPECT_EQ(c.R, 192);
    EXPECT_EQ(c.G, 128);
    EXPECT_EQ(c.B, 64);
    // An unpaired colour makes both directions return false and leaves the value unchanged.
    RGBX none{1, 2, 3, 0};
    EXPECT_FALSE(PAINTRGB_TO_PRERGB(none));
    EXPECT_FALSE(PRERGB_TO_PAINTRGB(none));
    EXPECT_EQ(none.R, 1);
    RGBX p{};
    // Preset 2 has R 255 and G 0, and preset 8 has B 255.
    GET_PRERGB(2, p);
    EXPECT_EQ(p.R, 255);
    EXPECT_EQ(p.G, 0);
    GET_PRERGB(8, p);
    EXPECT_EQ(p.B, 255);
}

class PointBuffers : public ::testing::Test {
protected:
    // Closing the point heap and both contour buffers gives every test a start with no pages;
    // TearDown repeats this.
    void SetUp() override {
        POINTBUFFERHEEPCLOSE();
        CONTA_POINT_BUFFER_INIT();
        CONTA_POINT_BUFFER_FINISH();
    }
    void TearDown() override { SetUp(); }
};

// Pages hold 3000 records and the ceiling is 30000, so 30005 puts leave 30000 records in 10 pages.
// Indexes are 1-based: 0 and -1 leave r untouched.
TEST_F(PointBuffers, CeilingAndPages) {
    POINT_BUFFER_INIT();
    for (int i = 1; i <= 3000; ++i) POINT_BUFFER_PUT(coord_rec{double(i), 0});
    EXPECT_EQ(POINT_BUFFER_PAGES(), 1);
    POINT_BUFFER_PUT(coord_rec{3001, 0});
    EXPECT_EQ(POINT_BUFFER_PAGES(), 2) << "record 3001 starts page 2";
    for (int i = 3002; i <= 30005; ++i) POINT_BUFFER_PUT(coord_rec{double(i), 0});
    EXPECT_EQ(POINT_BUFFER_MAX(), 30000);
    EXPECT_EQ(POINT_BUFFER_PAGES(), 10);
    coord_rec r{-1, -1};
    POINT_BUFFER_GET(30000, r);
    EXPECT_EQ(r.X, 30000.0);
    r = coord_rec{-1, -1};
    POINT_BUFFER_GET(0, r);
    EXPECT_EQ(r.X, -1.0);
    POINT_BUFFER_GET(-1, r);
    EXPECT_EQ(r.X, -1.0);
    // POINT_BUFFER_INIT empties the buffer but keeps the pages; only POINTBUFFERHEEPCLOSE frees
    // them.
    POINT_BUFFER_INIT();
    EXPECT_EQ(POINT_BUFFER_MAX(), 0);
    EXPECT_EQ(POINT_BUFFER_PAGES(), 10) << "pages are kept for the next polyline";
    POINT_BUFFER_GET(1, r);
    EXPECT_EQ(r.X, -1.0);
    POINTBUFFERHEEPCLOSE();
    EXPECT_EQ(POINT_BUFFER_PAGES(), 0);
}

TEST_F(PointBuffers, StraightContourOfTwoVerticesGivesElevenPoints) {
    POINT_BUFFER_INIT();
    // Two vertices 10 apart give the first vertex, nine interpolated points and the second vertex,
    // that is 11 points at X = 0 to 10.
    CONTA_POINT_BUFFER_PUT(conta_point_rec{0, 0, 0, 0, 0});
    CONTA_POINT_BUFFER_PUT(conta_point_rec{10, 0, 0, 0, 0});
    ASSERT_EQ(POINT_BUFFER_MAX(), 11);
    for (int i = 1; i <= 11; ++i) {
        coord_rec r{};
        POINT_BUFFER_GET(static_cast<int16_t>(i), r);
        EXPECT_NEAR(r.X, i - 1, 1e-9) << i;
        EXPECT_NEAR(r.y, 0.0, 1e-9) << i;
    }
}

TEST_F(PointBuffers, RepeatedVertexSkipsInterpolationButKeepsTheVertex) {
    POINT_BUFFER_INIT();
    // Equal vertices add no interpolated points, but both vertices are still stored.
    CONTA_POINT_BUFFER_PUT(conta_point_rec{5, 5, 0, 0, 0});
    CONTA_POINT_BUFFER_PUT(conta_point_rec{5, 5, 0, 0, 0});
    EXPECT_EQ(POINT_BUFFER_MAX(), 2);
}

TEST_F(PointBuffers, InterpolationStopsAtTheCeiling) {
    POINT_BUFFER_INIT();
    // After the vertex and 29994 plain points the buffer holds 29995. The next vertex, 10 away,
    // can add only 5 points, at 101 to 105; the vertex at 110 itself is dropped.
    CONTA_POINT_BUFFER_PUT(conta_point_rec{100, 0, 0, 0, 0});  // the contour's first vertex
    for (int i = 0; i < 29994; ++i) POINT_BUFFER_PUT(coord_rec{0, double(i)});
    ASSERT_EQ(POINT_BUFFER_MAX(), 29995);
    CONTA_POINT_BUFFER_PUT(conta_point_rec{110, 0, 0, 0, 0});
    EXPECT_EQ(POINT_BUFFER_MAX(), 30000);
    coord_rec last{};
    POINT_BUFFER_GET(30000, last);
    EXPECT_NEAR(last.X, 105.0, 1e-9) << "five interpolated points, then nothing more";
}

TEST_F(PointBuffers, ContourRecordsNeedAParameterFirstAndDistinctPointsAfter) {
    CONTA_POINT_BUFFER_INIT();
    // Records are dropped until one arrives with a nonzero last field; the first two here are
    // dropped.
    CONTA_POINT_BUFFER_PUT_ONLY(conta_point_rec{1, 1, 0, 0, 0});
    CONTA_POINT_BUFFER_PUT_ONLY(conta_point_rec{1, 1, 0, -1, 0});
    EXPECT_EQ(CONTA_POINT_BUFFER_COUNT(), 0);
    CONTA_POINT_BUFFER_PUT_ONLY(conta_point_rec{1, 1, 0, 0, 0.5f});
    // 1.000005 counts as the same point as (1, 1) and is dropped, and 2 is kept, which gives a
    // count of 2.
    CONTA_POINT_BUFFER_PUT_ONLY(conta_point_rec{1.000005, 1, 0, 0, 0});
    CONTA_POINT_BUFFER_PUT_ONLY(conta_point_rec{2, 1, 0, 0, 0});
    EXPECT_EQ(CONTA_POINT_BUFFER_COUNT(), 2);
    conta_point_rec p{-1, -1, 0, 0, 0};
    // Indexes are 1-based. 0 and 3 return false and leave p as it was.
    EXPECT_FALSE(CONTA_POINT_BUFFER_GET_ONLY(0, p));
    EXPECT_FALSE(CONTA_POINT_BUFFER_GET_ONLY(3, p));
    EXPECT_EQ(p.X, -1.0);
    ASSERT_TRUE(CONTA_POINT_BUFFER_GET_ONLY(2, p));
    EXPECT_EQ(p.X, 2.0);
}

TEST_F(PointBuffers, ContourRecordBufferHoldsThirtyThousand) {
    CONTA_POINT_BUFFER_INIT();
    // 30010 puts stop at the 30000-record ceiling in ten 3000-record pages. Index i holds X = i -
    // 1 across page edges, and CONTA_POINT_BUFFER_FINISH frees every page.
    for (int i = 0; i < 30010; ++i) CONTA_POINT_BUFFER_PUT_ONLY(conta_point_rec{double(i), 0, 0, 1, 1});
    EXPECT_EQ(CONTA_POINT_BUFFER_COUNT(), 30000);
    EXPECT_EQ(CONTA_POINT_BUFFER_PAGES(), 10);
    conta_point_rec p{};
    for (uint16_t i : {uint16_t(1), uint16_t(3000), uint16_t(3001), uint16_t(30000)}) {
        ASSERT_TRUE(CONTA_POINT_BUFFER_GET_ONLY(i, p));
        EXPECT_EQ(p.X, double(i - 1));
    }
    CONTA_POINT_BUFFER_FINISH();
    EXPECT_EQ(CONTA_POINT_BUFFER_PAGES(), 0);
}

}  // namespace
