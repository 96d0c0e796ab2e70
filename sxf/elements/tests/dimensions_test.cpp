// The straight dimension converters on records built in the test: the end
// routines and predicates over LINEAR_DIMENSION records, the classification,
// chaining, merging and direction arranging of dimension pieces, and whole
// DIMLINE, DIMRADIUS and DIMDIAMETAR sets and single dimension lines read
// from a draft and written into a caught feature list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

#include "draftdb/draftdb.h"
#include "draftreader/draftreader.h"
#include "elements/CadDimensions.h"
#include "elements/tests/element_fixture.h"
#include "sxf/SxfConverter.h"
#include "sxf/SxfRecords.h"
#include "sxf_test_util.h"

namespace {

using sxfgeom::Point;

SxfLinearDimFeature Dim(Point s, Point e) {
    SxfLinearDimFeature r;
    InitLinearDimRecord(r);
    r.sun_x1 = s.x;
    r.sun_y1 = s.y;
    r.sun_x2 = e.x;
    r.sun_y2 = e.y;
    r.arr1 = SxfArrow{1, 0, s.x, s.y, 1.0};
    // Both arrows start with code 1 and direction 0, the pair these tests use for "no arrow", each
    // placed on its own end with scale 1, so each case sets only the arrows it needs.
    r.arr2 = SxfArrow{1, 0, e.x, e.y, 1.0};
    return r;
}
// The arguments follow the field order of SxfArrow: code, direction, x, y, scale. Direction 0 is
// read throughout as no arrow in that slot.
SxfArrow Arrow(int code, int direction, Point at, double size = 1.0) {
    return SxfArrow{code, direction, at.x, at.y, size};
}
// The flag is always 1, so the returned line counts as present. The base point comes first, then
// the start and end of the drawn line.
SxfProjectionLine Proj(Point base, Point s, Point e) {
    return SxfProjectionLine{1, base.x, base.y, s.x, s.y, e.x, e.y};
}

// ---- the ends of a straight dimension ---------------------------------------------------

TEST(DimensionEnds, NormaliseProjectionLine) {
    // Each row gives the flag and the base, start and end points, then the values the three points
    // must have afterwards. Worked row: base (3,2) off the line x=0 drops to its foot (0,2); the
    // ends stay as they are because the foot is 2 from the start and 8 from the end.
    struct Case {
        const char* what;
        int flag;
        Point b, s, e;
        Point want_b, want_s, want_e;
    } cases[] = {
        {"no line", 0, {5, 5}, {0, 0}, {0, 10}, {5, 5}, {0, 0}, {0, 10}},
        {"base on the line at the start", 1, {0, 0}, {0, 0}, {0, 10}, {0, 0}, {0, 0}, {0, 10}},
        {"base off the line: moved to its foot", 1, {3, 2}, {0, 0}, {0, 10}, {0, 2}, {0, 0}, {0, 10}},
        {"base nearer the end: ends exchanged", 1, {0, 8}, {0, 0}, {0, 10}, {0, 8}, {0, 10}, {0, 0}},
        {"base on the end point: kept, ends exchanged",
         1,
         {0, 10},
         {0, 0},
         {0, 10},
         {0, 10},
         {0, 10},
         {0, 0}},
        {"shorter than the tolerance: unchanged", 1, {5, 5}, {0, 0}, {0, 1e-7}, {5, 5}, {0, 0}, {0, 1e-7}},
    };
    // The points are copied into locals because the routine changes them in place through its
    // reference arguments.
    for (const Case& c : cases) {
        double bx = c.b.x, by = c.b.y, sx = c.s.x, sy = c.s.y, ex = c.e.x, ey = c.e.y;
        // The first argument, 1e-6, is the length tolerance. The last row's line is 1e-7 long,
        // below it, and must come back untouched, base and all.
        NormaliseProjectionLine(1e-6, c.flag, bx, by, sx, sy, ex, ey);
        // The base may be computed as a foot, so it is compared within a margin. The ends are only
        // ever exchanged, never recomputed, so they are compared exactly.
        EXPECT_NEAR(bx, c.want_b.x, 1e-9) << c.what;
        EXPECT_NEAR(by, c.want_b.y, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(sx, c.want_s.x) << c.what;
        EXPECT_DOUBLE_EQ(sy, c.want_s.y) << c.what;
        EXPECT_DOUBLE_EQ(ex, c.want_e.x) << c.what;
        EXPECT_DOUBLE_EQ(ey, c.want_e.y) << c.what;
        // A line shorter than the tolerance must not leave the base as NaN or infinity.
        EXPECT_TRUE(std::isfinite(bx) && std::isfinite(by)) << c.what;
    }
}

// The rows show the rule. A side with no arrow (code 1, direction 0) matches anything. Differing
// codes or sizes refuse. A symmetric code ignores direction. Otherwise two arrows in the same slot
// must share a direction, and arrows in different slots must point opposite ways: code 9,
// direction 1 in slot 2 matches code 9, direction 2 in slot 1.
TEST(DimensionEnds, ArrowCodesAndCompatibility) {
    struct Case {
        int code_a, dir_a;
        double size_a;
        int slot_a, code_b, dir_b;
        double size_b;
        int slot_b;
        bool want;
    } cases[] = {
        {1, 0, 1, 1, 5, 1, 9, 2, true},     // no arrow on one side
        {2, 1, 1, 1, 3, 1, 1, 1, false},    // codes differ
        {2, 1, 1, 1, 2, 1, 1.1, 1, false},  // sizes differ
        {2, 1, 1, 1, 2, 2, 1, 1, true},     // symmetric code
        {1, 1, 1, 1, 1, 1, 1, 1, true},     // same slot, same direction
        {6, 1, 1, 1, 6, 2, 1, 1, false},    // same slot, other direction
        {9, 1, 1, 2, 9, 2, 1, 1, true},     // other slot, turned
        {11, 2, 1, 2, 11, 2, 1, 1, false},  // other slot, same direction
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            ArrowsCompatible(c.code_a, c.dir_a, c.size_a, c.slot_a, c.code_b, c.dir_b, c.size_b, c.slot_b),
            c.want)
            << c.code_a << " " << c.dir_a << " / " << c.code_b << " " << c.dir_b;
    // Over codes 1 to 11, every code except 1, 6, 9 and 11 counts as symmetric, only 1 counts as
    // blanked, and only 2 and 3 count as a blanked box or dot.
    for (int code = 1; code <= 11; ++code) {
        EXPECT_EQ(IsSymmetricArrow(code), code != 1 && code != 6 && code != 9 && code != 11) << code;
        EXPECT_EQ(IsBlankedArrowCode(code), code == 1) << code;
        EXPECT_EQ(IsBlankedBoxOrDotCode(code), code == 2 || code == 3) << code;
    }
    // SwapArrows exchanges the slots and turns the direction. Code 3 with size 2 at x 0 and
    // direction 1 ends in slot 2 with direction 2, at the same place and size. Slot 1 is left with
    // direction 0.
    SxfLinearDimFeature r = Dim({0, 0}, {10, 0});
    r.arr1 = Arrow(3, 1, {0, 0}, 2);
    r.arr2 = Arrow(1, 0, {10, 0});
    SwapArrows(r);
    EXPECT_EQ(r.arr1.direction, 0);
    EXPECT_EQ(r.arr2.code, 3);
    EXPECT_EQ(r.arr2.direction, 2);
    EXPECT_DOUBLE_EQ(r.arr2.x, 0);
    EXPECT_DOUBLE_EQ(r.arr2.scale, 2);
}

TEST(DimensionEnds, PointPredicates) {
    // A point on the line's extension, past the end at x 20, counts for IsOnLineOf; 0.001 off the
    // line does not.
    EXPECT_TRUE(IsOnLineOf({20, 0}, {0, 0}, {10, 0}));
    EXPECT_FALSE(IsOnLineOf({5, 0.001}, {0, 0}, {10, 0}));
    // IsOnDimensionSegment keeps to the segment itself but allows a small overrun: 5e-6 past the
    // end at x 10 still counts.
    EXPECT_FALSE(IsOnDimensionSegment({20, 0}, {0, 0}, {10, 0}));
    EXPECT_TRUE(IsOnDimensionSegment({10.000005, 0}, {0, 0}, {10, 0}));
    // IsOnSegment includes the end points. The second check uses the end (10,0) exactly.
    EXPECT_TRUE(IsOnSegment({0, 0}, {10, 0}, {5, 0}));
    EXPECT_TRUE(IsOnSegment({0, 0}, {10, 0}, {10, 0}));
    EXPECT_FALSE(IsOnSegment({0, 0}, {10, 0}, {12, 0}));
    // Output point, written by IntersectSegmentLines only when it reports a crossing.
    Point at;
    // The two segments are parallel, so there is no crossing.
    EXPECT_FALSE(IntersectSegmentLines({0, 0}, {10, 0}, {0, 1}, {10, 1}, at));
    // The crossing is taken on the lines through the segments: (3,5)-(3,1) never reaches y 0, yet
    // (3,0) is returned.
    ASSERT_TRUE(IntersectSegmentLines({0, 0}, {10, 0}, {3, 5}, {3, 1}, at));
    EXPECT_DOUBLE_EQ(at.x, 3);
    EXPECT_DOUBLE_EQ(at.y, 0);
}

// ArrangeDimensionEnds puts arrows and projection lines into slots that follow the dimension's own
// direction. Every row uses a dimension from (0,0) to (10,0).
TEST(DimensionEnds, ArrangeDimensionEnds) {
    struct Case {
        const char* what;
        SxfArrow a1, a2;
        SxfProjectionLine l1, l2;
        // Expected: arrow 1 direction and x, arrow 2 direction, line 1 x (-1: none), member indexes.
        int want_d1;
        double want_a1x;
        int want_d2;
        double want_l1x;
        int want_i1, want_i2;
    };
    // Value-initialised, so its flag is 0 and it stands for an empty slot.
    const SxfProjectionLine none{};
    // Projection lines hanging below the dimension at its start (x 0) and its end (x 10), with the
    // base on the dimension line.
    const SxfProjectionLine at0 = Proj({0, 0}, {0, -1}, {0, -10});
    const SxfProjectionLine at10 = Proj({10, 0}, {10, -1}, {10, -10});
    // First row, traced: arrow 1 is at x 10 and arrow 2 at x 0, which is against the direction 0
    // to 10. They change places: arrow 1 ends at x 0 with direction 1, and arrow 2 keeps direction
    // 2. No line moves, so the indexes stay 10 and 11.
    const Case cases[] = {
        {"two arrows in the wrong order exchanged", Arrow(2, 1, {10, 0}), Arrow(2, 2, {0, 0}), none, none, 1,
         0, 2, -1, 10, 11},
        {"one arrow in slot 1 at the end moves to slot 2", Arrow(2, 1, {10, 0}), Arrow(1, 0, {10, 0}), none,
         none, 0, 10, 2, -1, 10, 11},
        {"the line of arrow 2 in slot 1 moves to slot 2", Arrow(2, 1, {0, 0}), Arrow(2, 2, {10, 0}), at10,
         none, 1, 0, 2, -1, 11, 10},
        {"lines ordered along the dimension with the one arrow", Arrow(2, 1, {10, 0}), Arrow(1, 0, {10, 0}),
         at10, at0, 0, 10, 2, 0, 11, 10},
        {"one line, one arrow, same slot, arrow off the line", Arrow(2, 1, {0, 0}), Arrow(1, 0, {10, 0}),
         at10, none, 1, 0, 0, -1, 11, 10},
        {"both in place", Arrow(2, 1, {0, 0}), Arrow(2, 2, {10, 0}), at0, at10, 1, 0, 2, 0, 10, 11},
    };
    for (const Case& c : cases) {
        SxfLinearDimFeature r = Dim({0, 0}, {10, 0});
        r.arr1 = c.a1;
        r.arr2 = c.a2;
        r.ho1 = c.l1;
        r.ho2 = c.l2;
        // The member indexes of the lines in slots 1 and 2. Whenever the routine moves a line to
        // the other slot, the index must follow it, so the caller still knows which member fills
        // which slot.
        int i1 = 10, i2 = 11;
        // No member-use list is passed here. Every row expects the return value 1.
        EXPECT_EQ(ArrangeDimensionEnds(r, nullptr, i1, i2), 1) << c.what;
        EXPECT_EQ(r.arr1.direction, c.want_d1) << c.what;
        // The position of arrow 1 is checked only when that slot is expected to hold an arrow.
        if (c.want_d1) {
            EXPECT_DOUBLE_EQ(r.arr1.x, c.want_a1x) << c.what;
        }
        EXPECT_EQ(r.arr2.direction, c.want_d2) << c.what;
        // A negative want_l1x means slot 1 must end empty. Otherwise it must hold the line whose
        // start lies at that x.
        if (c.want_l1x < 0) {
            EXPECT_EQ(r.ho1.flag, 0) << c.what;
        } else {
            EXPECT_EQ(r.ho1.flag, 1) << c.what;
            EXPECT_DOUBLE_EQ(r.ho1.start_x, c.want_l1x) << c.what;
        }
        EXPECT_EQ(i1, c.want_i1) << c.what;
        EXPECT_EQ(i2, c.want_i2) << c.what;
    }
}

TEST(DimensionEnds, StrayProjectionLines) {
    // A line that misses the dimension line is given up and its member freed.
    {
        SxfLinearDimFeature r = Dim({0, 0}, {10, 0});
        // The line runs down x 20 from y 5 to y 1. That is past the end at x 10, and it never
        // reaches y 0.
        r.ho1 = Proj({20, 5}, {20, 5}, {20, 1});
        // Both members start marked as used. Member 1 is the stray line, since i1 is 1.
        std::vector<DimMemberUse> use{{2, 1}, {2, 1}};
        int i1 = 1, i2 = -1;
        // A rejected line is removed from its slot, its member's used mark is cleared so the
        // member can be written by itself, and its index becomes -1.
        RejectStrayProjectionLines(r, &use, i1, i2);
        EXPECT_EQ(r.ho1.flag, 0);
        EXPECT_EQ(use[1].used, 0);
        EXPECT_EQ(use[0].used, 1);
        EXPECT_EQ(i1, -1);
    }
    // Without arrows a single line moves to the slot of its nearer end.
    {
        SxfLinearDimFeature r = Dim({0, 0}, {10, 0});
        // The line at x 9 lies 1 from the end and 9 from the start, so with no arrows it is moved
        // to slot 2 and its index 4 goes with it.
        r.ho1 = Proj({9, -1}, {9, -1}, {9, -10});
        int i1 = 4, i2 = -1;
        RejectStrayProjectionLines(r, nullptr, i1, i2);
        EXPECT_EQ(r.ho1.flag, 0);
        EXPECT_EQ(r.ho2.flag, 1);
        EXPECT_EQ(i2, 4);
    }
    // A line moved to the other slot keeps its own crossing: near the
    // start, it takes slot 1 again with the arrow moving to slot 2.
    {
        // The line at x 110 lies 10 from the start (100) and 90 from the end (200). The arrow at
        // 190 lies near the end.
        SxfLinearDimFeature r = Dim({100, 0}, {200, 0});
        r.arr1 = Arrow(2, 1, {190, 0});
        r.ho1 = Proj({110, -1}, {110, -1}, {110, -10});
        int i1 = 3, i2 = -1;
        RejectStrayProjectionLines(r, nullptr, i1, i2);
        // The line ends back in slot 1, where it started, while the arrow is turned into slot 2 at
        // the same x.
        ASSERT_EQ(r.ho1.flag, 1);
        EXPECT_DOUBLE_EQ(r.ho1.start_x, 110);
        EXPECT_EQ(r.ho2.flag, 0);
        EXPECT_EQ(r.arr1.direction, 0);
        EXPECT_EQ(r.arr2.direction, 2);
        EXPECT_DOUBLE_EQ(r.arr2.x, 190);
        EXPECT_EQ(i1, 3);
    }
}

// Each piece is merged into a record from (0,0) to (10,0) with arrow 1 at x 0 and direction 1. A
// merged record keeps its own direction. It grows to cover the piece, and the piece's arrows land
// in the slots of the ends they sit on.
TEST(DimensionEnds, MergePiece) {
    struct Case {
        const char* what;
        SxfLinearDimFeature piece;
        bool want;
        double want_x1, want_x2;
        int want_d1, want_d2;
    };
    // Both arrows use code 2 at the piece's own ends. A direction of 0 leaves that end without an
    // arrow.
    auto piece = [](Point s, Point e, int d1, int d2) {
        SxfLinearDimFeature p = Dim(s, e);
        p.arr1 = Arrow(2, d1, s);
        p.arr2 = Arrow(2, d2, e);
        return p;
    };
    // The first two rows give the same result from either drawing direction. Piece 5→20 or 20→5
    // extends the record to 0→20, and the arrow at x 20 becomes arrow 2 with direction 1. In the
    // third row, piece -5→3 extends the start to -5 and adds no arrow.
    const Case cases[] = {
        {"overlap to the right", piece({5, 0}, {20, 0}, 0, 1), true, 0, 20, 1, 1},
        {"drawn the other way", piece({20, 0}, {5, 0}, 1, 0), true, 0, 20, 1, 1},
        {"overlap to the left", piece({-5, 0}, {3, 0}, 0, 0), true, -5, 10, 1, 0},
        {"at another angle", piece({0, 0}, {10, 10}, 0, 0), false, 0, 10, 1, 0},
        {"apart on the same line", piece({20, 0}, {30, 0}, 0, 0), false, 0, 10, 1, 0},
        {"an arrow incompatible with the one it meets",
         [] {
             // A code 3 arrow at x 0 meets the record's code 2 arrow there, and ArrowsCompatible
             // refuses differing codes.
             SxfLinearDimFeature p = Dim({0, 0}, {10, 0});
             p.arr1 = Arrow(3, 1, {0, 0});
             return p;
         }(),
         false, 0, 10, 1, 0},
    };
    for (const Case& c : cases) {
        SxfLinearDimFeature r = Dim({0, 0}, {10, 0});
        r.arr1 = Arrow(2, 1, {0, 0});
        // When MergePiece refuses, only the result is checked; the record's state afterwards is
        // not looked at.
        EXPECT_EQ(MergePiece(r, c.piece), c.want) << c.what;
        if (!c.want) continue;
        EXPECT_DOUBLE_EQ(r.sun_x1, c.want_x1) << c.what;
        EXPECT_DOUBLE_EQ(r.sun_x2, c.want_x2) << c.what;
        EXPECT_EQ(r.arr1.direction, c.want_d1) << c.what;
        EXPECT_EQ(r.arr2.direction, c.want_d2) << c.what;
    }
}

TEST(DimensionEnds, ArrangeMergedDimension) {
    // One arrow nearer the end moves to slot 2 with its direction turned.
    SxfLinearDimFeature r = Dim({0, 0}, {10, 0});
    // Arrow 1 stands at x 10, the dimension's end, with slot 2 empty.
    r.arr1 = Arrow(4, 1, {10, 0});
    ArrangeMergedDimension(r);
    EXPECT_EQ(r.arr1.direction, 0);
    EXPECT_EQ(r.arr2.code, 4);
    EXPECT_EQ(r.arr2.direction, 2);
    // Two arrows against the dimension's direction exchange slots; the only
    // line, at arrow 2's new place, follows it.
    r = Dim({0, 0}, {10, 0});
    // Arrow 1 at x 10 and arrow 2 at x 0 are against the direction 0 to 10. The projection line
    // below is at x 10.
    r.arr1 = Arrow(4, 1, {10, 0});
    r.arr2 = Arrow(4, 2, {0, 0});
    r.ho1 = Proj({10, 1}, {10, 1}, {10, -10});
    ArrangeMergedDimension(r);
    EXPECT_DOUBLE_EQ(r.arr1.x, 0);
    EXPECT_EQ(r.arr1.direction, 1);
    EXPECT_DOUBLE_EQ(r.arr2.x, 10);
    EXPECT_EQ(r.ho1.flag, 0);
    EXPECT_EQ(r.ho2.flag, 1);
}

// DecodeDimensionArrows fills the start and end arrows and their sides from the draft's arrow kind
// and placement. A kind of 0 gives no arrows, whatever the placement. Placement 1 gives the start
// arrow, 2 the end arrow and 3 both, each with side 1 and code equal to the kind (5). Placement -3
// gives both with side 2. Placements 0 and 7 give none.
TEST(DimensionEnds, DecodedArrowPlacements) {
    struct Case {
        int16_t kind, placement;
        int16_t start, start_side, end, end_side;
    } cases[] = {
        {0, 3, 0, 0, 0, 0}, {5, 0, 0, 0, 0, 0},  {5, 1, 5, 1, 0, 0}, {5, 2, 0, 0, 5, 1},
        {5, 3, 5, 1, 5, 1}, {5, -3, 5, 2, 5, 2}, {5, 7, 0, 0, 0, 0},
    };
    // The size passed, 2.5, is not checked here. Only the arrow codes and sides are.
    for (const Case& c : cases) {
        LinearDimData d;
        DecodeDimensionArrows(c.kind, c.placement, 2.5, d);
        EXPECT_EQ(d.start_arrow, c.start) << c.placement;
        EXPECT_EQ(d.start_side, c.start_side) << c.placement;
        EXPECT_EQ(d.end_arrow, c.end) << c.placement;
        EXPECT_EQ(d.end_side, c.end_side) << c.placement;
    }
}

// ---- sets and single dimensions read from a draft ----------------------------------------

// Dimension data of a piece: role 0 and the slots of its start and end arrow.
struct Slots {
    // These bytes go to offsets 1 and 2 of the 23-byte block. Values 1 and 2 put the start or end
    // arrow into that slot of the finished dimension; {2, 1} exchanges them.
    uint8_t start = 0, end = 0;
};

// The fixture writes draft records through the ElementTest helpers. ReadDraft is called once,
// after every record a test needs has been added; each record or set is then converted. Run's
// result is compared with the names of the features written, in order, and out holds the features
// themselves.
class DimSetsTest : public sxf_element_test::ElementTest {
protected:
    // The array reference fixes the block at 23 bytes when the code is compiled, so every block
    // attached under EXPNTAG_DIMLPNT has that size.
    void DimData(int32_t record, const unsigned char (&block)[23]) {
        DB_PUT_PRIM_EXDATA(cb, record, EXPNTAG_DIMLPNT, block, sizeof block);
    }
    // A dimension piece; `placement` as the draft's arrow attribute.
    int32_t AddPiece(Point s, Point e, int16_t placement, const Slots* slots = nullptr, int16_t arrow = 3) {
        // The record carries the arrow type (3 by default), the placement and 2.0 before the two
        // ends. With no slots the piece gets no dimension data. Classification refuses a piece
        // without data ("without data" below), and sets of such pieces can then only be merged.
        shape_rec r{};
        r.measure = {{PKD_SZLine, 1, 1, 1}, {}, arrow, placement, 2.0, s.x, s.y, e.x, e.y};
        int32_t n = AddRecord(r);
        if (slots) {
            unsigned char block[23] = {0, slots->start, slots->end};
            DimData(n, block);
        }
        return n;
    }
    // A line; with `role` 1 or 2 it carries dimension data with its base point.
    int32_t AddLine(Point s, Point e, int role = -1, Point base = {}) {
        // With a role of 0 or more, a data block is attached: the role goes in byte 0, and the
        // base x and y are copied as raw doubles into bytes 1 to 8 and 9 to 16. The default -1
        // gives a plain line with no block.
        shape_rec r{};
        r.line = {{PKD_Line, 1, 1, 1}, {}, s.x, s.y, e.x, e.y};
        int32_t n = AddRecord(r);
        if (role >= 0) {
            unsigned char block[23] = {static_cast<unsigned char>(role)};
            std::memcpy(block + 1, &base.x, 8);
            std::memcpy(block + 9, &base.y, 8);
            DimData(n, block);
        }
        return n;
    }
    // The string has to follow its record, so the record is written by hand instead of through
    // AddRecord. Its number is then taken from Last().
    int32_t AddText(const std::string& text, Point s, Point e) {
        shape_rec r{};
        r.string = {{PKD_STRING, 1, 1, 1}, 5, 5.0, 1.0, 0, 0, s.x, s.y, e.x, e.y, 0};
        DB_EOF(cb);
        DB_WRITE_EX(cb, r);
        DB_STR_WRITE(cb, text);
        return Last();
    }
    // The set name is 16 blanks. The kind is stored with its length in the first byte of set_msg.
    // The member record numbers follow the record as 4-byte entries, so members.size() * 4 bytes
    // are written.
    int32_t AddSet(const std::string& kind, std::vector<int32_t> members) {
        set_rec s{};
        s.pkd = PKD_SETPRM;
        std::memset(s.set_name, ' ', 16);
        s.set_msg[0] = static_cast<char>(kind.size());
        std::memcpy(s.set_msg + 1, kind.data(), kind.size());
        DB_EOF(cb);
        DB_PUT(cb, &s, sizeof s);
        DB_PUT(cb, members.data(), static_cast<int32_t>(members.size() * 4));
        return Last();
    }
};

using Written = std::vector<std::string>;

// One piece per placement, all from (0,0) to (30,0), converted outside any set. Placement 1 gives
// only arrow 1, 2 only arrow 2, 3 both in direction 1, and -3 both in direction 2. No projection
// line or text is added to a single piece.
TEST_F(DimSetsTest, SingleDimensionLines) {
    struct Case {
        int16_t placement;
        int want_d1, want_d2;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 1}, {-3, 2, 2}};
    std::vector<int32_t> records;
    // Every record is added before ReadDraft, because the draft is read only once.
    for (const Case& c : cases) records.push_back(AddPiece({0, 0}, {30, 0}, c.placement));
    ReadDraft();
    for (size_t k = 0; k < records.size(); ++k) {
        ASSERT_EQ(Run(records[k]), Written{"LINEAR_DIMENSION"}) << cases[k].placement;
        auto r = out[0].As<SxfLinearDimFeature>();
        EXPECT_DOUBLE_EQ(r.sun_x1, 0);
        EXPECT_DOUBLE_EQ(r.sun_x2, 30);
        EXPECT_EQ(r.arr1.direction, cases[k].want_d1) << cases[k].placement;
        EXPECT_EQ(r.arr2.direction, cases[k].want_d2) << cases[k].placement;
        if (cases[k].want_d1) {
            EXPECT_EQ(r.arr1.code, 9);  // draft arrow 3: open arrow
        }
        EXPECT_EQ(r.ho1.flag, 0);
        EXPECT_EQ(r.text.flag, 0);
    }
}

TEST_F(DimSetsTest, LinearSets) {
    // as_given keeps the start arrow in slot 1 and the end arrow in slot 2. swapped gives the
    // start arrow slot 2 and the end arrow slot 1.
    const Slots as_given{1, 2}, swapped{2, 1};
    // Two chained pieces, start arrow on the first, end arrow on the second.
    int32_t chain =
        AddSet("DIMLINE", {AddPiece({0, 0}, {10, 0}, 1, &as_given), AddPiece({10, 0}, {25, 0}, 2, &as_given),
                           AddLine({0, 5}, {0, -10}, 1, {0, 5}), AddLine({25, 5}, {25, -10}, 2, {25, 5}),
                           AddText("25", {5, 1}, {15, 1})});
    // The same two pieces as the chain above, but with the slot bytes exchanged.
    int32_t turned =
        AddSet("DIMLINE", {AddPiece({0, 0}, {10, 0}, 1, &swapped), AddPiece({10, 0}, {25, 0}, 2, &swapped)});
    // A third arrow (at the joint as well): not a chain, and merging cannot
    // hold three arrows either, so each piece is written by itself.
    int32_t third = AddSet(
        "DIMLINE", {AddPiece({0, 0}, {10, 0}, 3, &as_given), AddPiece({10, 0}, {25, 0}, 2, &as_given)});
    // Overlapping pieces without data.
    int32_t merged = AddSet("DIMLINE", {AddPiece({0, 0}, {15, 0}, 1), AddPiece({10, 0}, {25, 0}, 2)});
    // A piece at another angle: nothing can be assembled.
    int32_t askew = AddSet("DIMLINE", {AddPiece({0, 0}, {10, 0}, 1), AddPiece({10, 0}, {20, 10}, 2),
                                       AddLine({0, 5}, {0, -10}), AddText("X", {5, 1}, {15, 1})});
    // Two texts: the second is written by itself.
    int32_t texts = AddSet("DIMLINE", {AddPiece({0, 0}, {10, 0}, 3, &as_given), AddText("A", {1, 1}, {3, 1}),
                                       AddText("B", {5, 1}, {7, 1})});
    // A later line of the same role takes the slot: the first is written as a LINE.
    int32_t displaced =
        AddSet("DIMLINE", {AddPiece({0, 0}, {10, 0}, 3, &as_given), AddLine({0, 5}, {0, -10}, 1, {0, 5}),
                           AddLine({0, 6}, {0, -9}, 1, {0, 6})});
    // All seven sets are in the draft before it is read. Each Run below converts one of them.
    ReadDraft();

    // The chain becomes one dimension from 0 to 25 with both arrows in direction 1. The role 1
    // line fills slot 1 at x 0, the role 2 line fills slot 2 at x 25, and the text "25" is
    // attached.
    ASSERT_EQ(Run(chain), Written{"LINEAR_DIMENSION"});
    auto r = out[0].As<SxfLinearDimFeature>();
    EXPECT_DOUBLE_EQ(r.sun_x1, 0);
    EXPECT_DOUBLE_EQ(r.sun_x2, 25);
    EXPECT_EQ(r.arr1.direction, 1);
    EXPECT_DOUBLE_EQ(r.arr1.x, 0);
    EXPECT_EQ(r.arr2.direction, 1);
    EXPECT_DOUBLE_EQ(r.arr2.x, 25);
    EXPECT_EQ(r.ho1.flag, 1);
    EXPECT_DOUBLE_EQ(r.ho1.start_x, 0);
    EXPECT_EQ(r.ho2.flag, 1);
    EXPECT_DOUBLE_EQ(r.ho2.start_x, 25);
    EXPECT_EQ(r.text.flag, 1);
    EXPECT_STREQ(r.text.str, "25");

    ASSERT_EQ(Run(turned), Written{"LINEAR_DIMENSION"});
    r = out[0].As<SxfLinearDimFeature>();
    // Slot bytes exchanged: each arrow sits in the other slot, turned; the
    // end routine then puts them back in order along the line.
    EXPECT_EQ(r.arr1.direction, 1);
    EXPECT_DOUBLE_EQ(r.arr1.x, 0);
    EXPECT_EQ(r.arr2.direction, 1);
    EXPECT_DOUBLE_EQ(r.arr2.x, 25);

    // The first piece stays 0→10 and the second 10→25, written in set order.
    ASSERT_EQ(Run(third), (Written{"LINEAR_DIMENSION", "LINEAR_DIMENSION"}));
    EXPECT_DOUBLE_EQ(out[0].As<SxfLinearDimFeature>().sun_x2, 10);
    EXPECT_DOUBLE_EQ(out[1].As<SxfLinearDimFeature>().sun_x1, 10);

    // With no data the pieces cannot chain. Merging the overlapping 0→15 and 10→25 still gives one
    // dimension 0→25, with arrows at both ends.
    ASSERT_EQ(Run(merged), Written{"LINEAR_DIMENSION"});
    r = out[0].As<SxfLinearDimFeature>();
    EXPECT_DOUBLE_EQ(r.sun_x1, 0);
    EXPECT_DOUBLE_EQ(r.sun_x2, 25);
    EXPECT_EQ(r.arr1.direction, 1);
    EXPECT_EQ(r.arr2.direction, 1);
    EXPECT_DOUBLE_EQ(r.arr2.x, 25);

    // Nothing is assembled, so each member is written by itself in set order: the two pieces, then
    // the plain line, then the text.
    EXPECT_EQ(Run(askew), (Written{"LINEAR_DIMENSION", "LINEAR_DIMENSION", "LINE", "TEXT"}));

    // Only the first text, "A", is attached; "B" follows as its own TEXT.
    ASSERT_EQ(Run(texts), (Written{"LINEAR_DIMENSION", "TEXT"}));
    EXPECT_STREQ(out[0].As<SxfLinearDimFeature>().text.str, "A");

    // The later role 1 line, with base y 6, holds slot 1. The earlier one, starting at y 5, comes
    // after as a LINE.
    ASSERT_EQ(Run(displaced), (Written{"LINEAR_DIMENSION", "LINE"}));
    r = out[0].As<SxfLinearDimFeature>();
    EXPECT_EQ(r.ho1.flag, 1);
    EXPECT_DOUBLE_EQ(r.ho1.base_y, 6);
    EXPECT_DOUBLE_EQ(out[1].As<SxfLineFeature>().start_y, 5);
}

TEST_F(DimSetsTest, StrayLinesOnlyUnderTheCheck) {
    const Slots as_given{1, 2};
    // The plain line at x 30 lies 20 past the end of the 0→10 dimension.
    int32_t set = AddSet("DIMLINE", {AddPiece({0, 0}, {10, 0}, 3, &as_given), AddLine({30, 5}, {30, -10})});
    ReadDraft();
    struct Case {
        bool check;
        Written want;
        int flag;
    } cases[] = {{false, {"LINEAR_DIMENSION"}, 1}, {true, {"LINEAR_DIMENSION", "LINE"}, 0}};
    for (const Case& c : cases) {
        // The setting is changed after ReadDraft and still changes the output, so it is read when
        // the set is converted.
        conv->MutableSettings().errhojo_toline = c.check;
        ASSERT_EQ(Run(set), c.want) << c.check;
        auto r = out[0].As<SxfLinearDimFeature>();
        // Unchecked, the far line is still taken as a projection line, so one flag is set.
        // Checked, it is written as a LINE and no flag is set.
        EXPECT_EQ(r.ho1.flag + r.ho2.flag, c.flag) << c.check;
    }
}

TEST_F(DimSetsTest, ArrangedDirections) {
    // The second piece is drawn the other way: its start arrow is the
    // finished dimension's slot 2.
    const Slots first{1, 2}, backwards{2, 1};
    // The first piece runs 25→10 and the second 0→10, so both are drawn toward the joint at x 10.
    // Each has only a start arrow (placement 1), at 25 and at 0.
    int32_t set =
        AddSet("DIMLINE", {AddPiece({25, 0}, {10, 0}, 1, &first), AddPiece({0, 0}, {10, 0}, 1, &backwards)});
    ReadDraft();
    // The same set is converted with arrange_dir off and on. The result must not depend on it for
    // this input.
    for (bool arrange : {false, true}) {
        conv->MutableSettings().arrange_dir = arrange;
        ASSERT_EQ(Run(set), Written{"LINEAR_DIMENSION"}) << arrange;
        auto r = out[0].As<SxfLinearDimFeature>();
        // Chained after turning, merged without: one dimension from the
        // first piece's start over the whole length, an arrow at each end.
        EXPECT_DOUBLE_EQ(r.sun_x1, 25) << arrange;
        EXPECT_DOUBLE_EQ(r.sun_x2, 0) << arrange;
        EXPECT_EQ(r.arr1.direction, 1) << arrange;
        EXPECT_DOUBLE_EQ(r.arr1.x, 25) << arrange;
        EXPECT_EQ(r.arr2.direction, 1) << arrange;
        EXPECT_DOUBLE_EQ(r.arr2.x, 0) << arrange;
    }
}

TEST(DimensionPieces, ArrangeDirectionsTurnsPiecesWithArrowsAndSlots) {
    // Pieces use arrow kind 3 and always carry dimension data, with the start and end slot bytes
    // at indexes 1 and 2.
    auto piece = [](Point s, Point e, int16_t placement, uint8_t start_slot, uint8_t end_slot) {
        auto p = std::make_unique<CadLinearDim>();
        p->data.start = s;
        p->data.end = e;
        DecodeDimensionArrows(3, placement, 2.0, p->data);
        p->data.has_dimension_data = true;
        p->data.dimension_data[1] = start_slot;
        p->data.dimension_data[2] = end_slot;
        return p;
    };
    // Kept as they are: a piece at another angle.
    DimMembers askew;
    // Two pieces meeting at (10,0) at different angles. Arranging refuses, and the second piece
    // keeps its start at x 10.
    askew.push_back(piece({0, 0}, {10, 0}, 1, 1, 2));
    askew.push_back(piece({10, 0}, {20, 5}, 1, 1, 2));
    EXPECT_FALSE(ArrangePieceDirections(askew));
    EXPECT_DOUBLE_EQ(static_cast<CadLinearDim&>(*askew[1]).data.start.x, 10);
    // Kept as they are: pieces that do not touch.
    DimMembers apart;
    // The pieces lie on one line but leave a gap from 10 to 20. Arranging refuses, and the second
    // piece stays drawn from x 30.
    apart.push_back(piece({0, 0}, {10, 0}, 1, 1, 2));
    apart.push_back(piece({30, 0}, {20, 0}, 1, 1, 2));
    EXPECT_FALSE(ArrangePieceDirections(apart));
    EXPECT_DOUBLE_EQ(static_cast<CadLinearDim&>(*apart[1]).data.start.x, 30);

    // The second piece runs the other way and belongs before the first.
    DimMembers members;
    // Piece 10→25 with an end arrow, a plain line member, then piece 10→0 with a start arrow at x
    // 10 and slot bytes 2, 1.
    members.push_back(piece({10, 0}, {25, 0}, 2, 1, 2));
    // A member that is not a piece. Its kind() is 2, and it must keep its place in the list.
    members.push_back(std::make_unique<CadLine>(2));
    members.push_back(piece({10, 0}, {0, 0}, 1, 2, 1));
    ASSERT_TRUE(ArrangePieceDirections(members));
    // Only the pieces change places: the reversed 10→0 piece moves in front as 0→10, and the line
    // stays at index 1.
    EXPECT_EQ(members[1]->kind(), 2);
    auto& a = static_cast<CadLinearDim&>(*members[0]);
    auto& b = static_cast<CadLinearDim&>(*members[2]);
    EXPECT_DOUBLE_EQ(a.data.start.x, 0);
    EXPECT_DOUBLE_EQ(a.data.end.x, 10);
    EXPECT_DOUBLE_EQ(b.data.start.x, 10);
    EXPECT_DOUBLE_EQ(b.data.end.x, 25);
    // The turned piece's start arrow is now its end arrow, slot and all.
    EXPECT_EQ(a.data.start_arrow, 0);
    EXPECT_EQ(a.data.end_arrow, 3);
    EXPECT_EQ(a.data.end_side, 1);
    EXPECT_EQ(a.data.dimension_data[1], 1);
    EXPECT_EQ(a.data.dimension_data[2], 2);
    // After arranging, the members pass classification with at most two arrows: two pieces and one
    // line.
    std::vector<DimMemberUse> use;
    int pieces = 0, lines = 0;
    EXPECT_TRUE(ClassifyDimMembers(2, members, pieces, lines, use));
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(lines, 1);
}

TEST(DimensionPieces, Classification) {
    // Each piece uses arrow kind 3. data and role set has_dimension_data and byte 0 of the block,
    // where 0 marks a piece of the dimension line.
    auto piece = [](Point s, Point e, int16_t placement, bool data = true, uint8_t role = 0) {
        auto p = std::make_unique<CadLinearDim>();
        p->data.start = s;
        p->data.end = e;
        DecodeDimensionArrows(3, placement, 2.0, p->data);
        p->data.has_dimension_data = data;
        p->data.dimension_data[0] = role;
        return p;
    };
    // limit is the largest number of arrows accepted: 1 in the radius rows, 2 in the others.
    struct Case {
        const char* what;
        int limit;
        std::vector<std::tuple<Point, Point, int16_t, bool, uint8_t>> pieces;
        bool want;
    } cases[] = {
        {"one piece, no arrow", 1, {{{0, 0}, {10, 0}, 0, true, 0}}, true},
        {"one piece, one arrow, radius", 1, {{{0, 0}, {10, 0}, 1, true, 0}}, true},
        {"one piece, two arrows, radius", 1, {{{0, 0}, {10, 0}, 3, true, 0}}, false},
        {"one piece, two arrows", 2, {{{0, 0}, {10, 0}, 3, true, 0}}, true},
        {"without data", 2, {{{0, 0}, {10, 0}, 3, false, 0}}, false},
        {"a role that is not the dimension line", 2, {{{0, 0}, {10, 0}, 3, true, 1}}, false},
        {"chained", 2, {{{0, 0}, {10, 0}, 1, true, 0}, {{10, 0}, {20, 0}, 2, true, 0}}, true},
        {"joint arrows count once", 2, {{{0, 0}, {10, 0}, 2, true, 0}, {{10, 0}, {20, 0}, 0, true, 0}}, true},
        {"three arrows", 2, {{{0, 0}, {10, 0}, 3, true, 0}, {{10, 0}, {20, 0}, 2, true, 0}}, false},
        {"a gap", 2, {{{0, 0}, {10, 0}, 1, true, 0}, {{11, 0}, {20, 0}, 2, true, 0}}, false},
        {"a bend", 2, {{{0, 0}, {10, 0}, 1, true, 0}, {{10, 0}, {20, 1}, 2, true, 0}}, false},
    };
    for (const Case& c : cases) {
        DimMembers members;
        // Each tuple gives start, end, placement, the data flag and the role of one piece.
        for (const auto& [s, e, placement, data, role] : c.pieces)
            members.push_back(piece(s, e, placement, data, role));
        // Collects one use entry per member. Here every member is a piece, so any entry must show
        // role 1 and be marked used.
        std::vector<DimMemberUse> use;
        int pieces = 0, lines = 0;
        // Every piece is counted even when classification refuses, as pieces is compared with the
        // number given in every row. The gap (10 to 11) and the bend (to y 1) show that touching
        // and lying on one line are both required.
        EXPECT_EQ(ClassifyDimMembers(c.limit, members, pieces, lines, use), c.want) << c.what;
        EXPECT_EQ(pieces, static_cast<int>(c.pieces.size())) << c.what;
        // The sum role * 10 + used equals 11 only for role 1 and a used mark of 1.
        for (const DimMemberUse& u : use) EXPECT_EQ(u.role * 10 + u.used, 11) << c.what;
    }
}

TEST_F(DimSetsTest, RadiusAndDiameter) {
    // Both slot bytes are the same, so whichever arrow a radius piece has goes to that slot.
    const Slots slot1{1, 1}, slot2{2, 2};
    // The plain line and the text sit beside the radius piece, which has a start arrow (placement
    // 1) at x 0.
    int32_t in_slot1 = AddSet("DIMRADIUS", {AddPiece({0, 0}, {10, 0}, 1, &slot1), AddLine({0, 0}, {0, 5}),
                                            AddText("R10", {2, 1}, {6, 1})});
    int32_t in_slot2 = AddSet("DIMRADIUS", {AddPiece({0, 0}, {10, 0}, 2, &slot2)});
    // Placement 3 gives two arrows, one more than a radius can hold.
    int32_t two = AddSet("DIMRADIUS", {AddPiece({0, 0}, {10, 0}, 3, &slot1)});
    const Slots ends{1, 2};
    // The set name is spelled as the converter expects it. The diameter piece has arrows at both
    // ends, with slots in drawing order.
    int32_t diameter = AddSet("DIMDIAMETAR", {AddPiece({0, 0}, {20, 0}, 3, &ends), AddLine({0, 0}, {0, 5})});
    ReadDraft();
    // The plain line is not taken into the radius and follows as a LINE. The text "R10" is
    // attached.
    ASSERT_EQ(Run(in_slot1), (Written{"RADIUS_DIMENSION", "LINE"}));
    auto r = out[0].As<SxfRadiusDimFeature>();
    EXPECT_EQ(r.arr.direction, 2);  // turned from slot 1
    EXPECT_DOUBLE_EQ(r.arr.x, 0);
    EXPECT_EQ(r.arr.code, 9);
    EXPECT_STREQ(r.text.str, "R10");
    // The end arrow, in slot 2, stays at x 10 in direction 1.
    ASSERT_EQ(Run(in_slot2), Written{"RADIUS_DIMENSION"});
    r = out[0].As<SxfRadiusDimFeature>();
    EXPECT_EQ(r.arr.direction, 1);
    EXPECT_DOUBLE_EQ(r.arr.x, 10);
    // Two arrows are no radius: the piece is written by itself.
    EXPECT_EQ(Run(two), Written{"LINEAR_DIMENSION"});
    // Both arrows are kept in direction 1 at x 0 and x 20, and the line is written by itself.
    ASSERT_EQ(Run(diameter), (Written{"DIAMETER_DIMENSION", "LINE"}));
    auto d = out[0].As<SxfDiameterDimFeature>();
    EXPECT_EQ(d.arr1.direction, 1);
    EXPECT_DOUBLE_EQ(d.arr1.x, 0);
    EXPECT_EQ(d.arr2.direction, 1);
    EXPECT_DOUBLE_EQ(d.arr2.x, 20);
}

TEST_F(DimSetsTest, SingleAngularDimensions) {
    // Half of pi, so by_centre can give angles in radians.
    constexpr double kHalfPi = 1.5707963267948966;
    // d is 10 / sqrt 2, about 7.071, so (d, d) lies on the circle of radius 10 at 45 degrees and
    // serves as the middle point of a quarter arc.
    const double d = 10 / std::sqrt(2.0);
    // An arc through three points: a, the middle point c, then b, with arrow kind 3.
    auto three = [&](Point a, Point c, Point b, int16_t placement) {
        shape_rec r{};
        r.ameasure = {{PKD_CSZLine, 1, 1, 1}, {}, 3, placement, 2.0, a.x, a.y, c.x, c.y, b.x, b.y};
        return AddRecord(r);
    };
    // An arc by centre: centre (0,0), radius 10, angles a and b in radians, then the direction
    // flag.
    auto by_centre = [&](double a, double b, uint8_t flag, int16_t placement) {
        shape_rec r{};
        r.adim2 = {{PKD_ARCDIM2, 1, 1, 1}, {}, 3, placement, 2.0, 0, 0, 10, a, b, flag};
        return AddRecord(r);
    };
    struct Case {
        const char* what;
        int32_t record;
        bool written;
        double start, end;  // degrees
        int d1, d2;         // arrow directions
        Point a1, a2;       // positions of the arrows present
    };
    // Flag clear, traced: clockwise from a = 0 to b = 90 degrees is the long way round, so the
    // dimension is written counter-clockwise from 90 to 0. The start arrow at a, (10,0), now sits
    // at the written end and goes to slot 2 in direction 2. An end arrow at b, (0,10), goes to
    // slot 1 in direction 2, as the last row shows.
    const Case cases[] = {
        {"counter-clockwise, start arrow",
         three({10, 0}, {d, d}, {0, 10}, 1),
         true,
         0,
         90,
         1,
         0,
         {10, 0},
         {}},
        {"clockwise: angles exchanged, the start arrow in slot 2",
         three({0, 10}, {d, d}, {10, 0}, 1),
         true,
         0,
         90,
         0,
         2,
         {},
         {0, 10}},
        {"clockwise with both arrows",
         three({0, 10}, {d, d}, {10, 0}, 3),
         true,
         0,
         90,
         2,
         2,
         {10, 0},
         {0, 10}},
        {"three points on one line: nothing", three({0, 0}, {5, 0}, {10, 0}, 1), false, 0, 0, 0, 0, {}, {}},
        {"by centre, flag set: counter-clockwise from a to b",
         by_centre(0, kHalfPi, 1, 1),
         true,
         0,
         90,
         1,
         0,
         {10, 0},
         {}},
        {"by centre, flag clear: clockwise from a to b",
         by_centre(0, kHalfPi, 0, 1),
         true,
         90,
         0,
         0,
         2,
         {},
         {10, 0}},
        {"by centre, flag clear, end arrow", by_centre(0, kHalfPi, 0, 2), true, 90, 0, 2, 0, {0, 10}, {}},
    };
    ReadDraft();
    for (const Case& c : cases) {
        // Convert adds to out, so out is emptied before each record.
        out.clear();
        Convert(c.record);
        if (!c.written) {
            EXPECT_TRUE(out.empty()) << c.what;
            continue;
        }
        // Names() lists what has been written so far. With out emptied above, that is this
        // record's output only.
        ASSERT_EQ(Names(), Written{"ANGULAR_DIMENSION"}) << c.what;
        auto r = out[0].As<SxfAngularDimFeature>();
        EXPECT_NEAR(r.center_x, 0, 1e-9) << c.what;
        EXPECT_NEAR(r.radius, 10, 1e-9) << c.what;
        EXPECT_NEAR(r.start_angle, c.start, 1e-9) << c.what;
        EXPECT_NEAR(r.end_angle, c.end, 1e-9) << c.what;
        EXPECT_EQ(r.arr1.direction, c.d1) << c.what;
        EXPECT_EQ(r.arr2.direction, c.d2) << c.what;
        if (c.d1) {
            EXPECT_NEAR(r.arr1.x, c.a1.x, 1e-9) << c.what;
            EXPECT_NEAR(r.arr1.y, c.a1.y, 1e-9) << c.what;
        }
        if (c.d2) {
            EXPECT_NEAR(r.arr2.x, c.a2.x, 1e-9) << c.what;
            EXPECT_NEAR(r.arr2.y, c.a2.y, 1e-9) << c.what;
        }
        // A single angular record never brings projection lines with it.
        EXPECT_EQ(r.ho1.flag + r.ho2.flag, 0) << c.what;
    }
}

TEST_F(DimSetsTest, AngularOnAGroupOfUnequalScalesMovesToTheSheetWithoutReport) {
    // The group and layer are set up so that layer 3 lies in group 2. The record below is placed
    // on layer 3.
    SET_GNAME_EX(cb, 2, "異縮尺");
    DEF_LAYER_EX(cb, 3, "異縮尺", 2, 2, 0, {0, 0, 500, 1000, 0, 1, 1, 0, 0});
    shape_rec r{};
    r.adim2 = {{PKD_ARCDIM2, 3, 1, 1}, {}, 3, 1, 2.0, 0, 0, 10, 0, 1.5707963267948966, 1};
    int32_t record = AddRecord(r);
    ReadDraft();
    // The index entry shows the record's group after reading. It must be at least 1 before the
    // write.
    const ElementIndexEntry* e = conv->Index().Entry(record);
    ASSERT_NE(e, nullptr);
    ASSERT_GE(e->group, 1);
    // The element is built directly and written with a non-identity transform, as it would be
    // inside its group.
    std::unique_ptr<CadElement> element = Element(record);
    ASSERT_TRUE(element);
    element->Write(sxfgeom::MakeTransform(0, 0, 2, 1, 0), sxfgeom::kIdentity, 0, 0);
    // Nothing is written on the group. The entry's group is set to 0 instead, so the record moves
    // to the sheet, and unlike the angular sets further down, no DIFSCALE_1 report line appears.
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(e->group, 0);
    EXPECT_FALSE(sxf_test::ReportValue(report, "USER", "DIFSCALE_1"));
    // On the sheet it is written.
    Convert(record);
    EXPECT_EQ(Names(), Written{"ANGULAR_DIMENSION"});
}

TEST_F(DimSetsTest, ReplacedArrowsReportedOncePerTypeUpTo17) {
    std::vector<int32_t> records;
    // Five pieces with arrow types 1, 1, 5, 18 and 20, each with both arrows and no dimension
    // data.
    for (int16_t arrow : {1, 1, 5, 18, 20}) records.push_back(AddPiece({0, 0}, {10, 0}, 3, nullptr, arrow));
    ReadDraft();
    for (int32_t n : records) Convert(n);
    // Replacing an arrow type never stops a piece from being written.
    EXPECT_EQ(Names().size(), records.size());
    // One report line per replaced type: type 1 appears once although two pieces use it, and 5
    // gets the next key.
    EXPECT_EQ(sxf_test::ReportValue(report, "USER", "ARROW_1"), "矢印｢1｣を｢10.slash｣に置換しました。");
    EXPECT_EQ(sxf_test::ReportValue(report, "USER", "ARROW_2"), "矢印｢5｣を｢9.open arrow｣に置換しました。");
    // No third line appears, although 18 and 20 are replaced too. Only types up to 17 are
    // reported.
    EXPECT_FALSE(sxf_test::ReportValue(report, "USER", "ARROW_3"));
    // Above 17 the arrow is replaced all the same.
    EXPECT_EQ(out.back().As<SxfLinearDimFeature>().arr1.code, 9);
}

TEST(ArcEnds, WithinArcAndCrossings) {
    // The quarter arc of radius 10 from 0 to 90 degrees about the origin.
    const Point c{0, 0}, s{10, 0}, e{0, 10};
    // d places the middle point (d, d) at 45 degrees on the quarter arc.
    const double d = 10 / std::sqrt(2.0);
    const Point m{d, d};
    struct Within {
        Point p;
        bool want;
    } within[] = {{{5, 0}, true}, {{0, 3}, true}, {{3, 3}, true}, {{-3, 3}, false}, {{3, -3}, false}};
    // IsWithinArc only tests the angle from the centre, not the distance. (5,0) and (0,3) on the
    // bounding rays count, while (-3,3) and (3,-3) lie outside 0 to 90 degrees.
    for (const Within& w : within) EXPECT_EQ(IsWithinArc(w.p, c, s, e), w.want) << w.p.x << "," << w.p.y;
    struct Cross {
        const char* what;
        Point s1, s2;
        bool want;
        Point at;
    } crossings[] = {
        {"a radial line through the arc", {0, 0}, {d * 2, d * 2}, true, {d, d}},
        {"drawn short of the arc: the crossing within it", {0, 0}, {1, 1}, true, {d, d}},
        {"a line that misses the circle", {20, 0}, {20, 5}, false, {}},
        {"touching at the end point", {10, -5}, {10, 5}, true, {10, 0}},
    };
    // The arc is given by its start, middle and end points. The crossing is taken on the line
    // through the segment, so (0,0)-(1,1) still finds (d, d). Touching at the end (10,0) counts,
    // and a line that misses the circle gives false.
    for (const Cross& k : crossings) {
        Point at;
        ASSERT_EQ(CrossingOnArc(k.s1, k.s2, s, m, e, at), k.want) << k.what;
        if (!k.want) continue;
        EXPECT_NEAR(at.x, k.at.x, 1e-7) << k.what;
        EXPECT_NEAR(at.y, k.at.y, 1e-7) << k.what;
    }
}

TEST_F(DimSetsTest, DamagedNumbersLeaveTheMembersByThemselves) {
    const Slots as_given{1, 2};
    const double inf = std::numeric_limits<double>::infinity();
    int32_t set = AddSet("DIMLINE", {AddPiece({0, 0}, {inf, 0}, 3, &as_given), AddLine({0, 5}, {0, -10}),
                                     AddText("X", {5, 1}, {15, 1})});
    ReadDraft();
    // No dimension of numbers that are none; the line and the text are kept.
    EXPECT_EQ(Run(set), (Written{"LINE", "TEXT"}));
}

// ---- angular dimension sets -----------------------------------------------------------------

Point OnArc(double degrees, double radius = 10) {
    // Degrees are turned into radians before the point on the circle is computed.
    const double a = degrees * sxfgeom::kDegToRad;
    return Point{radius * std::cos(a), radius * std::sin(a)};
}

// An angle difference in degrees wrapped into (-180, 180].
double Turn(double degrees) {
    // The library call wraps the value in place, and the wrapped copy is returned.
    sxfgeom::NormalizeDegreesSigned(degrees);
    return degrees;
}

// InitAngularDimRecord fills the defaults. Only the radius and the two angles, in degrees, are set
// here; the centre keeps its default.
SxfAngularDimFeature ArcDim(double start, double end, double radius = 10) {
    SxfAngularDimFeature r;
    InitAngularDimRecord(r);
    r.radius = radius;
    r.start_angle = start;
    r.end_angle = end;
    return r;
}

// A radial projection line at `degrees` from radius 3 (its base) to 12.
SxfProjectionLine Radial(double degrees) {
    // The base is the start point, so the line runs outward from radius 3 to 12 along one ray.
    const Point s = OnArc(degrees, 3), e = OnArc(degrees, 12);
    return Proj(s, s, e);
}

// The arc counterpart of ArrangeDimensionEnds. Every row starts from the arc 0→90 degrees with
// radius 10, and slot 1 belongs at the start angle.
TEST(ArcEnds, ArrangeArcDimensionEnds) {
    struct Case {
        const char* what;
        SxfArrow a1, a2;
        SxfProjectionLine l1, l2;
        int want_d1, want_d2;
        Point want_at;            // the position of the one arrow (or arrow 1)
        double want_l1, want_l2;  // the lines' angles in degrees; -1: none
        int want_i1, want_i2;
    };
    const SxfProjectionLine none{};
    // Third row, traced: the one arrow sits in slot 1 at 90 degrees, and the lines are given as 90
    // then 0. The arrow moves to slot 2 with direction 2, the lines are reordered to 0 in slot 1
    // and 90 in slot 2, and the indexes swap to 11 and 10.
    const Case cases[] = {
        {"two arrows against the arc exchanged", Arrow(2, 1, OnArc(90)), Arrow(2, 2, OnArc(0)), none, none, 1,
         2, OnArc(0), -1, -1, 10, 11},
        {"one arrow in slot 1 at the end moves to slot 2", Arrow(2, 1, OnArc(90)), Arrow(1, 0, OnArc(90)),
         none, none, 0, 2, OnArc(90), -1, -1, 10, 11},
        {"lines given in the wrong order with the one arrow", Arrow(2, 1, OnArc(90)), Arrow(1, 0, {}),
         Radial(90), Radial(0), 0, 2, OnArc(90), 0, 90, 11, 10},
        {"the line of arrow 2 in slot 1 moves to slot 2", Arrow(2, 1, OnArc(0)), Arrow(2, 2, OnArc(90)),
         Radial(90), none, 1, 2, OnArc(0), -1, 90, 11, 10},
        {"one line and one arrow in one slot, the arrow off the line", Arrow(2, 1, OnArc(0)), Arrow(1, 0, {}),
         Radial(90), none, 1, 0, OnArc(0), -1, 90, 11, 10},
        {"both in place", Arrow(2, 1, OnArc(0)), Arrow(2, 2, OnArc(90)), Radial(0), Radial(90), 1, 2,
         OnArc(0), 0, 90, 10, 11},
    };
    // The angle of a line's end seen from the centre, in degrees. For a radial line it tells which
    // ray, and so which line, fills a slot.
    auto angle = [](const SxfProjectionLine& l) {
        return sxfgeom::Direction(0, 0, l.end_x, l.end_y) * sxfgeom::kRadToDeg;
    };
    for (const Case& c : cases) {
        SxfAngularDimFeature r = ArcDim(0, 90);
        r.arr1 = c.a1;
        r.arr2 = c.a2;
        r.ho1 = c.l1;
        r.ho2 = c.l2;
        int i1 = 10, i2 = 11;
        EXPECT_EQ(ArrangeArcDimensionEnds(r, nullptr, i1, i2), 1) << c.what;
        EXPECT_EQ(r.arr1.direction, c.want_d1) << c.what;
        EXPECT_EQ(r.arr2.direction, c.want_d2) << c.what;
        // The expected position belongs to arrow 1 when it is present, otherwise to arrow 2.
        const SxfArrow& a = c.want_d1 ? r.arr1 : r.arr2;
        EXPECT_NEAR(a.x, c.want_at.x, 1e-9) << c.what;
        EXPECT_NEAR(a.y, c.want_at.y, 1e-9) << c.what;
        // A negative expected angle means the slot must be empty.
        EXPECT_EQ(r.ho1.flag, c.want_l1 < 0 ? 0 : 1) << c.what;
        EXPECT_EQ(r.ho2.flag, c.want_l2 < 0 ? 0 : 1) << c.what;
        if (c.want_l1 >= 0) {
            EXPECT_NEAR(angle(r.ho1), c.want_l1, 1e-9) << c.what;
        }
        if (c.want_l2 >= 0) {
            EXPECT_NEAR(angle(r.ho2), c.want_l2, 1e-9) << c.what;
        }
        EXPECT_EQ(i1, c.want_i1) << c.what;
        EXPECT_EQ(i2, c.want_i2) << c.what;
    }
}

TEST(ArcEnds, StrayArcProjectionLines) {
    struct Case {
        const char* what;
        SxfArrow a1, a2;
        SxfProjectionLine l1, l2;
        int want_d1, want_d2;
        double want_l1, want_l2;  // the lines' angles in degrees; -1: none
        int want_i1, want_i2;
        uint8_t want_used1, want_used2;  // the used marks of members 0 and 1
    };
    const SxfProjectionLine none{};
    // A vertical line at x 20, outside the circle of radius 10.
    const SxfProjectionLine off_circle = Proj({20, -5}, {20, -5}, {20, 5});
    // Crosses the circle at 180 degrees, outside the 0 to 90 arc.
    const SxfProjectionLine off_arc = Radial(180);
    // The two used marks belong to members 0 and 1. A dropped line clears its member's mark. In
    // the third row, member 1 keeps its mark although slot 2 held no line.
    const Case cases[] = {
        {"a line that misses the circle is dropped", Arrow(1, 0, {}), Arrow(1, 0, {}), off_circle, Radial(90),
         0, 0, -1, 90, -1, 1, 0, 1},
        {"a line that crosses the circle off the arc is dropped", Arrow(2, 1, OnArc(0)), Arrow(1, 0, {}),
         Radial(0), off_arc, 1, 0, 0, -1, 0, -1, 1, 0},
        {"a line off arrow 1 with arrow 2 present is dropped", Arrow(2, 1, OnArc(0)), Arrow(2, 2, OnArc(90)),
         Radial(45), none, 1, 2, -1, -1, -1, -1, 0, 1},
        {"a line off the only arrow moves to the other slot", Arrow(2, 1, OnArc(0)), Arrow(1, 0, {}),
         Radial(90), none, 1, 0, -1, 90, -1, 0, 1, 1},
        {"arrow 1 after line 2 along the arc: both change slots", Arrow(2, 1, OnArc(90)), Arrow(1, 0, {}),
         none, Radial(10), 0, 2, 10, -1, 1, -1, 1, 1},
        {"no arrow, lines in the wrong order", Arrow(1, 0, {}), Arrow(1, 0, {}), Radial(80), Radial(10), 0, 0,
         10, 80, 1, 0, 1, 1},
        {"no arrow, one line nearer the end", Arrow(1, 0, {}), Arrow(1, 0, {}), Radial(80), none, 0, 0, -1,
         80, -1, 0, 1, 1},
        {"no arrow, one line nearer the start", Arrow(1, 0, {}), Arrow(1, 0, {}), none, Radial(10), 0, 0, 10,
         -1, 1, -1, 1, 1},
    };
    auto angle = [](const SxfProjectionLine& l) {
        return sxfgeom::Direction(0, 0, l.end_x, l.end_y) * sxfgeom::kRadToDeg;
    };
    for (const Case& c : cases) {
        SxfAngularDimFeature r = ArcDim(0, 90);
        r.arr1 = c.a1;
        r.arr2 = c.a2;
        r.ho1 = c.l1;
        r.ho2 = c.l2;
        std::vector<DimMemberUse> use{{2, 1}, {2, 1}};
        // A line in slot 1 is member 0 and a line in slot 2 is member 1; an empty slot gets -1.
        int i1 = c.l1.flag ? 0 : -1, i2 = c.l2.flag ? 1 : -1;
        // Every row expects the return value 1.
        EXPECT_EQ(RejectStrayArcProjectionLines(r, &use, i1, i2), 1) << c.what;
        EXPECT_EQ(r.arr1.direction, c.want_d1) << c.what;
        EXPECT_EQ(r.arr2.direction, c.want_d2) << c.what;
        EXPECT_EQ(r.ho1.flag, c.want_l1 < 0 ? 0 : 1) << c.what;
        EXPECT_EQ(r.ho2.flag, c.want_l2 < 0 ? 0 : 1) << c.what;
        if (c.want_l1 >= 0) {
            EXPECT_NEAR(angle(r.ho1), c.want_l1, 1e-9) << c.what;
        }
        if (c.want_l2 >= 0) {
            EXPECT_NEAR(angle(r.ho2), c.want_l2, 1e-9) << c.what;
        }
        EXPECT_EQ(i1, c.want_i1) << c.what;
        EXPECT_EQ(i2, c.want_i2) << c.what;
        EXPECT_EQ(use[0].used, c.want_used1) << c.what;
        EXPECT_EQ(use[1].used, c.want_used2) << c.what;
    }
}

// Every case merges into the arc 0→45 with arrow 1 at 0 degrees and direction 1.
TEST(ArcEnds, MergeArcPiece) {
    struct Case {
        const char* what;
        SxfAngularDimFeature piece;
        bool want;
        double want_start, want_end;
        int want_d1, want_d2;
    };
    // Arrows use code 2 on the piece's own end angles, and a direction of 0 leaves an end bare.
    auto piece = [](double start, double end, int d1, int d2, double radius = 10) {
        SxfAngularDimFeature p = ArcDim(start, end, radius);
        p.arr1 = Arrow(2, d1, OnArc(start));
        p.arr2 = Arrow(2, d2, OnArc(end));
        return p;
    };
    // Second row, traced: piece 300→0 meets the record's start at 0, so the span becomes 300→45,
    // wrapping through 0. The piece's end arrow at 0 in the third row is in slot 2 with direction
    // 2; it meets the record's slot 1 arrow turned, so the two agree and one arrow in direction 1
    // remains.
    const Case cases[] = {
        {"going on at the end", piece(45, 90, 0, 1), true, 0, 90, 1, 1},
        {"coming before the start", piece(300, 0, 0, 0), true, 300, 45, 1, 0},
        {"an arrow at the record's arrow that agrees with it", piece(300, 0, 0, 2), true, 300, 45, 1, 0},
        {"a start arrow taking the free slot 2, turned", piece(45, 90, 2, 0), true, 0, 90, 1, 1},
        {"a gap", piece(50, 90, 0, 1), false, 0, 0, 0, 0},
        {"another radius", piece(45, 90, 0, 1, 10.001), false, 0, 0, 0, 0},
        {"an arrow that disagrees with the one it meets",
         [] {
             // A code 3 arrow at 0 degrees against the record's code 2 arrow there.
             SxfAngularDimFeature p = ArcDim(300, 0);
             p.arr2 = Arrow(3, 1, OnArc(0));
             return p;
         }(),
         false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh record, since a merge changes the record in place.
        SxfAngularDimFeature r = ArcDim(0, 45);
        r.arr1 = Arrow(2, 1, OnArc(0));
        EXPECT_EQ(MergeArcPiece(r, c.piece), c.want) << c.what;
        if (!c.want) continue;
        EXPECT_NEAR(r.start_angle, c.want_start, 1e-9) << c.what;
        EXPECT_NEAR(r.end_angle, c.want_end, 1e-9) << c.what;
        EXPECT_EQ(r.arr1.direction, c.want_d1) << c.what;
        EXPECT_EQ(r.arr2.direction, c.want_d2) << c.what;
    }
}

TEST(ArcEnds, ArrangeMergedArcDimension) {
    // One arrow beyond the middle of an arc across 0 degrees moves to slot 2,
    // turned; the line on it follows.
    SxfAngularDimFeature r = ArcDim(300, 60);
    // The arc 300→60 spans 120 degrees, so its middle is at 0. An arrow at 50 lies past the
    // middle, and one at 310 before it.
    r.arr1 = Arrow(4, 1, OnArc(50));
    r.ho1 = Radial(50);
    ArrangeMergedArcDimension(r);
    EXPECT_EQ(r.arr1.direction, 0);
    EXPECT_EQ(r.arr2.code, 4);
    EXPECT_EQ(r.arr2.direction, 2);
    EXPECT_EQ(r.ho1.flag, 0);
    EXPECT_EQ(r.ho2.flag, 1);
    // Before the middle it stays.
    r = ArcDim(300, 60);
    // 310 degrees lies 10 past the start and before the middle at 0.
    r.arr1 = Arrow(4, 1, OnArc(310));
    ArrangeMergedArcDimension(r);
    EXPECT_EQ(r.arr1.direction, 1);
    // Two arrows against the arc exchange slots.
    r = ArcDim(0, 90);
    r.arr1 = Arrow(4, 1, OnArc(90));
    r.arr2 = Arrow(4, 2, OnArc(0));
    ArrangeMergedArcDimension(r);
    // After the exchange, arrow 1 is at 0 degrees, so x is 10, and arrow 2 is at 90 degrees, so y
    // is 10.
    EXPECT_NEAR(r.arr1.x, 10, 1e-9);
    EXPECT_EQ(r.arr1.direction, 1);
    EXPECT_NEAR(r.arr2.y, 10, 1e-9);
}

// Pieces by centre on the circle of radius 10 about the origin, built in
// the test; angles in degrees.
std::unique_ptr<CadAngularDim> CentrePiece(double a, double b, uint8_t flag) {
    // A centre-form piece. The points a and b are set from the same angles, so the stored angles
    // and points agree. The centre is left as the constructor gives it.
    auto p = std::make_unique<CadAngularDim>(12);
    p->data.centre_form = true;
    p->data.radius = 10;
    p->data.angle_a = a * sxfgeom::kDegToRad;
    p->data.angle_b = b * sxfgeom::kDegToRad;
    p->data.flag = flag;
    p->data.a = OnArc(a);
    p->data.b = OnArc(b);
    return p;
}

std::unique_ptr<CadAngularDim> PointPiece(double from, double to) {
    // A three-point piece whose middle point is at the mean of the two angles, so 90→45 passes
    // through 67.5 degrees.
    auto p = std::make_unique<CadAngularDim>(12);
    p->data.a = OnArc(from);
    p->data.c = OnArc((from + to) / 2);
    p->data.b = OnArc(to);
    return p;
}

// The direction flag of the centre form is read one way everywhere: set,
// counter-clockwise from a to b; clear, clockwise from a to b. The start
// point is at angle a in both.
TEST(ArcPieces, DirectionFlagReading) {
    // Continuing: the first piece must end (counter-clockwise) where the next starts.
    struct Continue {
        const char* what;
        std::unique_ptr<CadAngularDim> piece, next;
        bool want;
    };
    // Fourth row, traced: 90→45 clockwise is counter-clockwise from 45 to 90, so its
    // counter-clockwise end is 90. The next piece, 45→0 clockwise, runs counter-clockwise from 0.
    // It does not start at 90, so the answer is false.
    Continue continues[] = {
        {"both counter-clockwise", CentrePiece(0, 45, 1), CentrePiece(45, 90, 1), true},
        {"by centre then by three points", CentrePiece(0, 45, 1), PointPiece(45, 90), true},
        {"the next runs clockwise from 45 to 90, the long way", CentrePiece(0, 45, 1), CentrePiece(45, 90, 0),
         false},
        {"both clockwise", CentrePiece(90, 45, 0), CentrePiece(45, 0, 0), false},
        {"another radius", CentrePiece(0, 45, 1),
         [] {
             auto p = CentrePiece(45, 90, 1);
             p->data.radius = 10.001;
             return p;
         }(),
         false},
    };
    for (const Continue& c : continues) EXPECT_EQ(ArcPiecesContinue(*c.piece, *c.next), c.want) << c.what;

    // The turning sense and the span.
    EXPECT_EQ(CentrePiece(0, 45, 1)->Sense(), 1);
    // Sense is 1 for counter-clockwise and -1 for clockwise. A flag-clear piece from 45 to 0 turns
    // clockwise.
    EXPECT_EQ(CentrePiece(45, 0, 0)->Sense(), -1);
    // Three points from 45 through 22.5 to 0 also turn clockwise.
    EXPECT_EQ(PointPiece(45, 0)->Sense(), -1);
    Point c;
    double radius = 0, start = 0, end = 0;
    // Span always reports the counter-clockwise span in radians. Clockwise from 90 to 45 becomes
    // 45 to 90.
    ASSERT_TRUE(CentrePiece(90, 45, 0)->Span(c, radius, start, end));
    EXPECT_NEAR(start * sxfgeom::kRadToDeg, 45, 1e-9);
    EXPECT_NEAR(end * sxfgeom::kRadToDeg, 90, 1e-9);

    // Touching pieces are found by their stored angles (start at a) whatever the flag.
    std::unique_ptr<CadAngularDim> held[] = {CentrePiece(0, 45, 1), CentrePiece(45, 90, 0),
                                             CentrePiece(90, 135, 1)};
    const std::vector<CadAngularDim*> pieces{held[0].get(), held[1].get(), held[2].get()};
    // Piece 0 is marked as taken, so no search may return it.
    const std::vector<bool> none(3, false), first_taken{true, false, false};
    double gap = 0;
    // At 45 degrees with 2, piece 1 is found: its a lies there, and piece 0, whose b lies there,
    // is taken.
    EXPECT_EQ(FindTouchingArcPiece(pieces, none, first_taken, {0, 0}, 45 * sxfgeom::kDegToRad, 2, gap), 1);
    // At 90 degrees with 1, piece 1 is found again, by its b. Piece 2, whose a lies at 90, is not
    // returned.
    EXPECT_EQ(FindTouchingArcPiece(pieces, none, first_taken, {0, 0}, 90 * sxfgeom::kDegToRad, 1, gap), 1);
    // No piece has an end at 60 degrees, so the result is -1. The gap output is not checked.
    EXPECT_EQ(FindTouchingArcPiece(pieces, none, first_taken, {0, 0}, 60 * sxfgeom::kDegToRad, 2, gap), -1);
    // Marked for reversing, a piece's ends are exchanged.
    EXPECT_EQ(FindTouchingArcPiece(pieces, {false, true, false}, first_taken, {0, 0}, 90 * sxfgeom::kDegToRad,
                                   2, gap),
              1);
}

TEST(ArcPieces, ArrangeArcPieceDirections) {
    // A clockwise piece by centre (flag clear) and a counter-clockwise one by
    // three points: the first is reversed and put behind the second.
    DimMembers members;
    // Clockwise from 90 to 45, flag clear. Its start arrow at 90 has the slot bytes 2, 1.
    members.push_back(CentrePiece(90, 45, 0));
    auto* by_centre = static_cast<CadAngularDim*>(members.back().get());
    by_centre->data.arrows.start_arrow = 3;
    by_centre->data.arrows.has_dimension_data = true;
    by_centre->data.arrows.dimension_data[1] = 2;
    by_centre->data.arrows.dimension_data[2] = 1;
    // A plain line between the pieces, which must keep its index.
    members.push_back(std::make_unique<CadLine>(2));
    members.push_back(PointPiece(0, 45));
    auto* by_points = static_cast<CadAngularDim*>(members.back().get());
    ASSERT_TRUE(ArrangeArcPieceDirections(members));
    // The counter-clockwise three-point piece 0→45 moves to the front.
    EXPECT_EQ(members[0].get(), by_points);
    EXPECT_EQ(members[1]->kind(), 2);
    ASSERT_EQ(members[2].get(), by_centre);
    // Reversing rewrites the piece as counter-clockwise: flag 1, angles 45 to 90 and point a at 45
    // degrees. Its start arrow becomes its end arrow, the slot bytes swap to 1, 2, and Sense turns
    // to 1.
    EXPECT_EQ(by_centre->data.flag, 1);
    EXPECT_NEAR(by_centre->data.angle_a * sxfgeom::kRadToDeg, 45, 1e-9);
    EXPECT_NEAR(by_centre->data.angle_b * sxfgeom::kRadToDeg, 90, 1e-9);
    EXPECT_NEAR(by_centre->data.a.x, OnArc(45).x, 1e-9);
    EXPECT_EQ(by_centre->data.arrows.end_arrow, 3);
    EXPECT_EQ(by_centre->data.arrows.start_arrow, 0);
    EXPECT_EQ(by_centre->data.arrows.dimension_data[1], 1);
    EXPECT_EQ(by_centre->data.arrows.dimension_data[2], 2);
    EXPECT_EQ(by_centre->Sense(), 1);

    // Pieces on different circles, or with a gap between them, stay as they are.
    auto unchanged = [](DimMembers m) {
        // The member pointers are recorded before arranging, and the order after is compared with
        // them.
        std::vector<CadElement*> before;
        for (const auto& e : m) before.push_back(e.get());
        // DimMembers is taken by value, so each case moves its own list in.
        const bool arranged = ArrangeArcPieceDirections(m);
        for (size_t k = 0; k < m.size(); ++k) EXPECT_EQ(m[k].get(), before[k]);
        return !arranged;
    };
    DimMembers other_circle;
    other_circle.push_back(CentrePiece(90, 45, 0));
    other_circle.push_back(CentrePiece(45, 0, 0));
    // Moving one centre to (1,0) puts the two pieces on different circles.
    static_cast<CadAngularDim*>(other_circle.back().get())->data.centre = Point{1, 0};
    EXPECT_TRUE(unchanged(std::move(other_circle)));
    DimMembers apart;
    apart.push_back(CentrePiece(90, 45, 0));
    // 90→45 and 0→30 leave a gap from 30 to 45 degrees.
    apart.push_back(PointPiece(0, 30));
    EXPECT_TRUE(unchanged(std::move(apart)));
}

class ArcSetsTest : public DimSetsTest {
protected:
    // A piece through three points from `from` to `to` degrees.
    int32_t AddArc(double from, double to, int16_t placement, const Slots* slots = nullptr,
                   double radius = 10, int16_t layer = 1) {
        // The middle point is at the mean angle, on the same radius as the ends.
        const Point a = OnArc(from, radius), c = OnArc((from + to) / 2, radius), b = OnArc(to, radius);
        shape_rec r{};
        r.ameasure = {{PKD_CSZLine, layer, 1, 1}, {}, 3, placement, 2.0, a.x, a.y, c.x, c.y, b.x, b.y};
        return WithSlots(AddRecord(r), slots);
    }
    int32_t AddArcByCentre(double a, double b, uint8_t flag, int16_t placement,
                           const Slots* slots = nullptr) {
        // Centre (0,0) and radius 10. The angles are given in degrees and stored in radians.
        shape_rec r{};
        r.adim2 = {{PKD_ARCDIM2, 1, 1, 1}, {},  3, placement, 2.0, 0, 0, 10, a * sxfgeom::kDegToRad,
                   b * sxfgeom::kDegToRad, flag};
        return WithSlots(AddRecord(r), slots);
    }
    // Attaches a block only when slots are given. Byte 0 stays 0, which marks a piece.
    int32_t WithSlots(int32_t n, const Slots* slots) {
        if (slots) {
            unsigned char block[23] = {0, slots->start, slots->end};
            DimData(n, block);
        }
        return n;
    }
    // A radial line at `degrees` from radius `from` (its base) to 12.
    int32_t AddRadial(double degrees, int role = -1, double from = 3) {
        // The base and the start are the same point, at radius `from`.
        return AddLine(OnArc(degrees, from), OnArc(degrees, 12), role, OnArc(degrees, from));
    }
    // at() fails loudly when fewer than k + 1 features were written.
    SxfAngularDimFeature Angular(size_t k = 0) const { return out.at(k).As<SxfAngularDimFeature>(); }
};

TEST_F(ArcSetsTest, ChainedMergedOrLeftAsMembers) {
    const Slots as_given{1, 2}, swapped{2, 1};
    struct Case {
        const char* what;
        int32_t set;
        Written want;
        // For a dimension: its span, the arrows' directions (at 0 and 90
        // degrees) and which projection lines it holds.
        double start, end;
        int d1, d2;
        bool l1, l2;
        const char* text;
    };
    // Rows that list only a name and names leave end at 0, which the loop reads as no dimension to
    // check. Their text pointer is then null, and it is never read.
    const Case cases[] = {
        {"two pieces chained with their data",
         AddSet("DIMARC", {AddArc(0, 45, 1, &as_given), AddArc(45, 90, 2, &as_given), AddRadial(0, 1),
                           AddRadial(90, 2), AddText("90", {5, 5}, {7, 5})}),
         {"ANGULAR_DIMENSION"}, 0, 90, 1, 1, true, true, "90"},
        {"slot bytes exchanged: the arrows are put back in order",
         AddSet("DIMARC", {AddArc(0, 45, 1, &swapped), AddArc(45, 90, 2, &swapped)}), {"ANGULAR_DIMENSION"}, 0,
         90, 1, 1, false, false, ""},
        {"the same pieces without data merged",
         AddSet("DIMARC", {AddArc(0, 45, 1), AddArc(45, 90, 2), AddRadial(0), AddText("90", {5, 5}, {7, 5})}),
         {"ANGULAR_DIMENSION"}, 0, 90, 1, 1, true, false, "90"},
        {"merged from the end back", AddSet("DIMARC", {AddArc(45, 90, 2), AddArc(0, 45, 1)}), {"ANGULAR_DIMENSION"},
         0, 90, 1, 1, false, false, ""},
        {"three arrows refuse the chain, and the merge too",
         AddSet("DIMARC", {AddArc(0, 45, 3, &as_given), AddArc(45, 90, 2, &as_given)}),
         {"ANGULAR_DIMENSION", "ANGULAR_DIMENSION"}},
        {"radii differing by more than 1e-5",
         AddSet("DIMARC", {AddArc(0, 45, 1, &as_given), AddArc(45, 90, 2, &as_given, 10.0001), AddRadial(0, 1),
                           AddText("90", {5, 5}, {7, 5})}),
         {"ANGULAR_DIMENSION", "ANGULAR_DIMENSION", "LINE", "TEXT"}},
        {"a line of role 3 is written as a line",
         AddSet("DIMARC", {AddArc(0, 90, 3, &as_given), AddRadial(0, 1), AddRadial(45, 3)}),
         {"ANGULAR_DIMENSION", "LINE"}, 0, 90, 1, 1, true, false, ""},
        {"a line displaced by a later one of its role is written as a line",
         AddSet("DIMARC", {AddArc(0, 90, 3, &as_given), AddRadial(0, 1), AddRadial(0, 1, 4)}),
         {"ANGULAR_DIMENSION", "LINE"}, 0, 90, 1, 1, true, false, ""},
        {"a piece on three points of one line: the members by themselves",
         [&] {
             shape_rec r{};
             r.ameasure = {{PKD_CSZLine, 1, 1, 1}, {}, 3, 3, 2.0, 0, 0, 5, 0, 10, 0};
             return AddSet("DIMARC", {WithSlots(AddRecord(r), &as_given), AddRadial(0, 1),
                                      AddText("90", {5, 5}, {7, 5})});
         }(),
         {"LINE", "TEXT"}},
    };
    // Every set in the table was added while the table was built, so the draft is read only now.
    ReadDraft();
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.set), c.want) << c.what;
        // A row with end 0 wrote no angular dimension worth inspecting.
        if (c.end == 0) continue;  // no dimension
        const SxfAngularDimFeature r = Angular();
        EXPECT_NEAR(r.center_x, 0, 1e-9) << c.what;
        EXPECT_NEAR(r.radius, 10, 1e-9) << c.what;
        // Turn takes the difference modulo 360, so a written angle of 360 still matches 0.
        EXPECT_NEAR(Turn(r.start_angle - c.start), 0, 1e-9) << c.what;
        EXPECT_NEAR(Turn(r.end_angle - c.end), 0, 1e-9) << c.what;
        EXPECT_EQ(r.arr1.direction, c.d1) << c.what;
        EXPECT_EQ(r.arr2.direction, c.d2) << c.what;
        // Arrow 1 sits at 0 degrees, where x is 10, and arrow 2 at 90 degrees, where y is 10.
        if (c.d1) {
            EXPECT_NEAR(r.arr1.x, 10, 1e-9) << c.what;
        }
        if (c.d2) {
            EXPECT_NEAR(r.arr2.y, 10, 1e-9) << c.what;
        }
        EXPECT_EQ(r.ho1.flag, c.l1 ? 1 : 0) << c.what;
        EXPECT_EQ(r.ho2.flag, c.l2 ? 1 : 0) << c.what;
        // A radial line at 0 degrees lies on the x axis, so its start y is 0. The one at 90
        // degrees has start x 0.
        if (c.l1) {
            EXPECT_NEAR(r.ho1.start_y, 0, 1e-9) << c.what;
        }
        if (c.l2) {
            EXPECT_NEAR(r.ho2.start_x, 0, 1e-9) << c.what;
        }
        EXPECT_EQ(r.text.flag, c.text[0] ? 1 : 0) << c.what;
        EXPECT_STREQ(r.text.str, c.text) << c.what;
    }
    // The first set again: the bases of the role 1 and role 2 lines sit at radius 3 on their rays.
    ASSERT_EQ(Run(cases[0].set), Written{"ANGULAR_DIMENSION"});
    EXPECT_NEAR(Angular().ho1.base_x, 3, 1e-9);
    EXPECT_NEAR(Angular().ho2.base_y, 3, 1e-9);
    // The displaced line is the first one.
    ASSERT_EQ(Run(cases[7].set), (Written{"ANGULAR_DIMENSION", "LINE"}));
    // The later role 1 line starts at radius 4 and keeps the slot. The first, from radius 3, comes
    // out as the LINE.
    EXPECT_NEAR(Angular().ho1.base_x, 4, 1e-9);
    EXPECT_NEAR(out[1].As<SxfLineFeature>().start_x, 3, 1e-9);
}

TEST_F(ArcSetsTest, PiecesByCentreAndArrangedDirections) {
    const Slots as_given{1, 2}, swapped{2, 1};
    // Counter-clockwise pieces (flag set) chain as they are.
    int32_t forward =
        AddSet("DIMARC", {AddArcByCentre(0, 45, 1, 1, &as_given), AddArcByCentre(45, 90, 1, 2, &as_given)});
    // Clockwise pieces (flag clear) from 90 down to 0: the start arrow at 90
    // sits in slot 2, the end arrow at 0 in slot 1.
    int32_t backward =
        AddSet("DIMARC", {AddArcByCentre(90, 45, 0, 1, &swapped), AddArcByCentre(45, 0, 0, 2, &swapped)});
    // The same through three points.
    int32_t backward_points = AddSet("DIMARC", {AddArc(90, 45, 1, &swapped), AddArc(45, 0, 2, &swapped)});
    // The draft holds all three sets before it is read. Each Run picks one.
    ReadDraft();
    // Flag-set pieces continue counter-clockwise, so they chain without arranging. Both arrows
    // keep direction 1, at 0 and 90 degrees.
    ASSERT_EQ(Run(forward), Written{"ANGULAR_DIMENSION"});
    SxfAngularDimFeature r = Angular();
    EXPECT_NEAR(Turn(r.start_angle), 0, 1e-9);
    EXPECT_NEAR(Turn(r.end_angle - 90), 0, 1e-9);
    EXPECT_EQ(r.arr1.direction, 1);
    EXPECT_NEAR(r.arr1.x, 10, 1e-9);
    EXPECT_EQ(r.arr2.direction, 1);
    EXPECT_NEAR(r.arr2.y, 10, 1e-9);
    struct Case {
        int32_t set;
        bool arrange;
        int want_direction;  // of both arrows
    } cases[] = {
        // Not arranged: they do not continue counter-clockwise and are
        // merged, each arrow written turned in the slot of its end.
        {backward, false, 2},
        {backward_points, false, 2},
        // Arranged: reversed and chained, the arrows as drawn.
        {backward, true, 1},
        {backward_points, true, 1},
    };
    for (const Case& c : cases) {
        // The setting is changed before each Run. The written span is 0 to 90 in every case, and
        // only the arrow directions differ.
        conv->MutableSettings().arrange_dir = c.arrange;
        ASSERT_EQ(Run(c.set), Written{"ANGULAR_DIMENSION"}) << c.arrange;
        r = Angular();
        EXPECT_NEAR(Turn(r.start_angle), 0, 1e-9) << c.arrange;
        EXPECT_NEAR(Turn(r.end_angle - 90), 0, 1e-9) << c.arrange;
        EXPECT_EQ(r.arr1.direction, c.want_direction) << c.arrange;
        EXPECT_NEAR(r.arr1.x, 10, 1e-9) << c.arrange;
        EXPECT_EQ(r.arr2.direction, c.want_direction) << c.arrange;
        EXPECT_NEAR(r.arr2.y, 10, 1e-9) << c.arrange;
    }
}

TEST_F(ArcSetsTest, StrayLinesOnlyUnderTheCheck) {
    const Slots as_given{1, 2};
    // Members: an arc 0→90 with both arrows, a role 1 radial line at 0, a plain line at x 20 that
    // misses the circle, and a plain radial line at 180 degrees.
    int32_t set = AddSet(
        "DIMARC", {AddArc(0, 90, 3, &as_given), AddRadial(0, 1), AddLine({20, -5}, {20, 5}), AddRadial(180)});
    ReadDraft();
    // Unchecked, the first free line takes slot 2 and the last one is left over.
    ASSERT_EQ(Run(set), (Written{"ANGULAR_DIMENSION", "LINE"}));
    // The x 20 line sits in slot 2.
    EXPECT_EQ(Angular().ho2.flag, 1);
    // The left-over line is the one at 180 degrees, whose start at radius 3 has x -3.
    EXPECT_NEAR(out[1].As<SxfLineFeature>().start_x, -3, 1e-9);
    // Checked, the line that misses the circle is written as a line too.
    conv->MutableSettings().errhojo_toline = true;
    // Both free lines now come out as LINEs, slot 2 stays empty, and the x 20 line is written
    // first.
    ASSERT_EQ(Run(set), (Written{"ANGULAR_DIMENSION", "LINE", "LINE"}));
    EXPECT_EQ(Angular().ho1.flag, 1);
    EXPECT_EQ(Angular().ho2.flag, 0);
    EXPECT_DOUBLE_EQ(out[1].As<SxfLineFeature>().start_x, 20);
}

TEST_F(ArcSetsTest, BackNote) {
    const Slots as_given{1, 2};
    auto chain = [&] {
        return AddSet("DIMARC", {AddArc(0, 45, 1, &as_given), AddArc(45, 90, 2, &as_given)});
    };
    // The nine values, in the order the checks below read them: centre x and y, radius, arrow 1 x
    // and y, arrow 2 x and y, start angle, end angle. sxf holds the values to write, and draft
    // holds the draft values they belong to.
    ArcBackNote unchanged;
    const double sxf[9] = {0.001, 0.002, 10.003, 10.004, 0.005, 0.006, 10.007, 0.008, 89.999};
    // These draft values match the sets built below: centre (0,0), radius 10, arrows at (10,0) and
    // (0,10), span 0 to 90.
    const double draft[9] = {0, 0, 10, 10, 0, 0, 10, 0, 90};
    std::memcpy(unchanged.sxf, sxf, sizeof sxf);
    std::memcpy(unchanged.draft, draft, sizeof draft);
    ArcBackNote moved = unchanged;
    moved.draft[2] = 11;  // the radius was changed since
    moved.draft[8] = 80;  // and the end angle
    // Three sets with the same pieces, so each can carry its own note.
    const int32_t with_note = chain(), with_moved = chain(), short_note = chain();
    DB_PUT_PRIM_EXDATA(cb, with_note, EXPNTAG_SXFDATA, &unchanged, sizeof unchanged);
    DB_PUT_PRIM_EXDATA(cb, with_moved, EXPNTAG_SXFDATA, &moved, sizeof moved);
    // One double (8 bytes) short, so the note is not whole.
    DB_PUT_PRIM_EXDATA(cb, short_note, EXPNTAG_SXFDATA, &unchanged, sizeof unchanged - 8);
    ReadDraft();
    struct Case {
        const char* what;
        int32_t set;
        bool setting;
        bool noted, radius_noted, end_noted;
    } cases[] = {
        {"unchanged: every noted value", with_note, true, true, true, true},
        {"changed radius and end angle: those computed", with_moved, true, true, false, false},
        {"a note that is not whole is not used", short_note, true, false, false, false},
        {"the setting off", with_note, false, false, false, false},
    };
    for (const Case& c : cases) {
        // back_note is switched per case, after the draft has been read.
        conv->MutableSettings().back_note = c.setting;
        ASSERT_EQ(Run(c.set), Written{"ANGULAR_DIMENSION"}) << c.what;
        const SxfAngularDimFeature r = Angular();
        // Noted values replace the computed ones only where the draft value in the note still
        // matches the record. In the moved note, the radius (11) and the end angle (80) no longer
        // match, so 10 and 90 are computed while the rest stay noted.
        EXPECT_NEAR(r.center_x, c.noted ? 0.001 : 0, 1e-9) << c.what;
        EXPECT_NEAR(r.center_y, c.noted ? 0.002 : 0, 1e-9) << c.what;
        EXPECT_NEAR(r.radius, c.radius_noted ? 10.003 : 10, 1e-9) << c.what;
        EXPECT_NEAR(r.arr1.x, c.noted ? 10.004 : 10, 1e-9) << c.what;
        EXPECT_NEAR(r.arr1.y, c.noted ? 0.005 : 0, 1e-9) << c.what;
        EXPECT_NEAR(r.arr2.x, c.noted ? 0.006 : 0, 1e-9) << c.what;
        EXPECT_NEAR(r.arr2.y, c.noted ? 10.007 : 10, 1e-9) << c.what;
        EXPECT_NEAR(Turn(r.start_angle - (c.noted ? 0.008 : 0)), 0, 1e-9) << c.what;
        EXPECT_NEAR(Turn(r.end_angle - (c.end_noted ? 89.999 : 90)), 0, 1e-9) << c.what;
    }
}

TEST_F(ArcSetsTest, SetOnAGroupOfUnequalScalesMovesToTheSheetWithAReport) {
    SET_GNAME_EX(cb, 2, "異縮尺");
    DEF_LAYER_EX(cb, 3, "異縮尺", 2, 2, 0, {0, 0, 500, 1000, 0, 1, 1, 0, 0});
    const Slots as_given{1, 2};
    // Both pieces sit on layer 3, in the group set up above.
    int32_t set = AddSet("DIMARC", {AddArc(0, 45, 1, &as_given, 10, 3), AddArc(45, 90, 2, &as_given, 10, 3)});
    int32_t second = AddSet("DIMARC", {AddArc(0, 90, 3, &as_given, 10, 3)});
    ReadDraft();
    for (int32_t n : {set, second}) {
        const ElementIndexEntry* e = conv->Index().Entry(n);
        ASSERT_NE(e, nullptr);
        ASSERT_GE(e->group, 1);
        std::unique_ptr<CadElement> element = Element(n);
        ASSERT_TRUE(element);
        // Written inside the group with a non-identity transform: nothing comes out, and the
        // entry's group becomes 0.
        element->Write(sxfgeom::MakeTransform(0, 0, 2, 1, 0), sxfgeom::kIdentity, 0, 0);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(e->group, 0);
    }
    // One report line for the run.
    EXPECT_EQ(sxf_test::ReportValue(report, "USER", "DIFSCALE_1"),
              "異縮尺層グループ上の角度寸法線を用紙定義に移行しました。");
    // Two sets moved, yet the report has only the one line.
    EXPECT_FALSE(sxf_test::ReportValue(report, "USER", "DIFSCALE_2"));
    // On the sheet it is written.
    EXPECT_EQ(Run(set), Written{"ANGULAR_DIMENSION"});
}

}  // namespace
