// Tests of the insert transform stack: composition of nested levels, the
// transform mode, lengths, angles, text boxes, the guard at 16 levels, and the
// record and item readers on a small draft.
#include "primsplit/votrans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "draftdb/draftdb.h"
#include "karvo_testing/host_root.h"
#include "primsplit/calc.h"

namespace {

using primsplit::kHalfPi;
using primsplit::kTwoPi;

// Closes every level a test left open, so tests stay independent.
struct Levels {
    // Forty closes exceed the sixteen levels the stack holds, and a close with nothing open does
    // nothing, so this empties the stack.
    ~Levels() {
        for (int i = 0; i < 40; ++i) VO_TRANSTERM();
    }
};

template <typename T>
T V(T v) {
    return v;
}

TEST(VoTrans, NothingOpenIsIdentity) {
    Levels guard;
    // With no level open every routine leaves its input alone, and VO_TRANSFORM reports the
    // identity matrix with no move.
    double x = 3, y = -4, len = 2.5, ang = 7.0;
    VO_TRANSCOORD(x, y);
    VO_TRANSLENGTH(len);
    VO_TRANSANGLE(ang);
    EXPECT_EQ(VO_TRANSMODE(), 0);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -4);
    EXPECT_EQ(len, 2.5);
    EXPECT_EQ(ang, 7.0);  // not even brought into range
    double a11, a12, a21, a22, tx, ty;
    VO_TRANSFORM(a11, a12, a21, a22, tx, ty);
    EXPECT_EQ(a11, 1);
    EXPECT_EQ(a22, 1);
    EXPECT_EQ(a12 + a21 + tx + ty, 0);
    // Even a text box that a transform would call degenerate stays as it is.
    double sx = 1, sy = 1, ex = 1, ey = 1, size = 2.5, ratio = 0.8;
    VO_TRANSSYMB(BPNT_CC, 0, sx, sy, ex, ey, size, ratio);
    EXPECT_EQ(size, 2.5);
    EXPECT_EQ(ratio, 0.8);
}

TEST(VoTrans, ModeFollowsTheScales) {
    // The mode is 0 with no level open, 1 when the scales count as equal, and 2 otherwise. A
    // difference of 1e-6 still counts as equal, 1e-5 does not, and a mirrored -1 against 1 is
    // non-uniform.
    struct Case {
        double sx, sy;
        int16_t mode;
    } cases[] = {{2, 1, 2}, {2, 2.000001, 1}, {1, 1, 1}, {-1, 1, 2}, {3, 3.00001, 2}};
    for (const auto& c : cases) {
        Levels guard;
        VO_TRANSINIT(0, 0, 0.3, c.sx, c.sy);
        EXPECT_EQ(VO_TRANSMODE(), c.mode) << c.sx << " " << c.sy;
    }
    // One non-uniform level makes the whole composition non-uniform.
    Levels guard;
    VO_TRANSINIT(0, 0, 0, 1, 2);
    VO_TRANSINIT(0, 0, 0, 1, 1);
    EXPECT_EQ(VO_TRANSMODE(), 2);
    VO_TRANSTERM();
    VO_TRANSTERM();
    // Once both levels are closed, a uniform level alone gives mode 1 again.
    VO_TRANSINIT(0, 0, 0, 1, 1);
    EXPECT_EQ(VO_TRANSMODE(), 1);
}

TEST(VoTrans, NestedLevelsApplyTheOutermostLast) {
    Levels guard;
    // The outer level turns a quarter and then moves by (10, 0); the inner level moves by (1, 0).
    // The inner is applied first: (0, 1) goes to (1, 1), turns to (-1, 1), then moves to (9, 1).
    VO_TRANSINIT(10, 0, kHalfPi, 1, 1);
    VO_TRANSINIT(1, 0, 0, 1, 1);
    struct Case {
        double x, y, ex, ey;
    } cases[] = {{0, 0, 10, 1}, {1, 0, 10, 2}, {0, 1, 9, 1}};
    for (const auto& c : cases) {
        double x = c.x, y = c.y;
        VO_TRANSCOORD(x, y);
        EXPECT_NEAR(x, c.ex, 1e-12) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.ey, 1e-12) << c.x << "," << c.y;
    }
    double ang = 0;
    // Only the rotation changes angles, and the inner level has none, so 0 becomes pi/2.
    VO_TRANSANGLE(ang);
    EXPECT_NEAR(ang, kHalfPi, 1e-15);
    // Closing the inner level leaves the outer alone: (0, 0) goes to (10, 0).
    VO_TRANSTERM();
    double x = 0, y = 0;
    VO_TRANSCOORD(x, y);
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
}

TEST(VoTrans, LengthsUseTheXScaleAndAnglesWrap) {
    // Lengths scale by the x scale whatever y is, and -1.5 with x scale 2 comes out as 3. Angles
    // gain the rotation and wrap into [0, 2pi), so 6 + 1 becomes 7 - 2pi and 0.5 - 1 becomes 0.5 -
    // 1 + 2pi. The move by (7, 8) touches neither.
    struct Case {
        double ang, sx, sy, in_len, len, in_ang, out_ang;
    } cases[] = {
        {0, 2, 3, 1, 2, 0.5, 0.5},
        {1.0, 1, 1, 4, 4, 6.0, 7.0 - kTwoPi},
        {kHalfPi, 2, 5, -1.5, 3, 5.0, 5.0 + kHalfPi - kTwoPi},
        {-1.0, 1, 1, 0, 0, 0.5, 0.5 - 1.0 + kTwoPi},
    };
    for (const auto& c : cases) {
        Levels guard;
        VO_TRANSINIT(7, 8, c.ang, c.sx, c.sy);
        double len = c.in_len, ang = c.in_ang;
        VO_TRANSLENGTH(len);
        VO_TRANSANGLE(ang);
        EXPECT_NEAR(len, c.len, 1e-12) << c.ang;
        EXPECT_NEAR(ang, c.out_ang, 1e-12) << c.ang;
        EXPECT_GE(ang, 0);
        EXPECT_LT(ang, kTwoPi);
    }
}

TEST(VoTrans, SeventeenthLevelIsIgnoredAndItsCloseKeepsLevelSixteen) {
    Levels guard;
    // Each level moves by 1 in x, so sixteen levels move (0, 0) to (16, 0).
    for (int i = 0; i < kVoTransMaxLevels; ++i) VO_TRANSINIT(1, 0, 0, 1, 1);
    // The refused levels would have made the mode 2 and moved x by 100; neither happens.
    VO_TRANSINIT(100, 0, 0, 2, 1);  // refused
    VO_TRANSINIT(100, 0, 0, 2, 1);  // refused
    double x = 0, y = 0;
    VO_TRANSCOORD(x, y);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(VO_TRANSMODE(), 1);
    VO_TRANSTERM();
    // These two closes pair with the two refused opens and pop nothing.
    VO_TRANSTERM();
    x = 0, y = 0;
    VO_TRANSCOORD(x, y);
    EXPECT_EQ(x, 16) << "closing a refused level popped a real one";
    VO_TRANSTERM();
    x = 0, y = 0;
    VO_TRANSCOORD(x, y);
    EXPECT_EQ(x, 15);
    for (int i = 0; i < 15; ++i) VO_TRANSTERM();
    EXPECT_EQ(VO_TRANSMODE(), 0);
    VO_TRANSTERM();  // one close too many does nothing
    EXPECT_EQ(VO_TRANSMODE(), 0);
}

TEST(VoTrans, BoundaryItems) {
    Levels guard;
    // Scale 2, quarter turn, move by (1, 2): (1, 0) scales to (2, 0), turns to (0, 2) and moves to
    // (1, 4), while (0, 1) ends at (-1, 2).
    VO_TRANSINIT(1, 2, kHalfPi, 2, 2);
    fill_dat line{}, circle{}, other{};
    line.bound_kind = 2;
    line.line = {1, 0, 0, 1};
    circle.bound_kind = 4;
    // Circle centre (1, 0), radius 3: the centre follows the points and the radius doubles to 6.
    circle.circle = {1, 0, 3};
    // Kind 7 is neither line (2), arc (3) nor circle (4).
    other.bound_kind = 7;
    other.line = {1, 0, 0, 1};
    VO_TRANSFILLBOUND(line);
    VO_TRANSFILLBOUND(circle);
    VO_TRANSFILLBOUND(other);
    fill_dat arc{};
    arc.bound_kind = 3;
    arc.arc = {1, 0, 0, 1, -1, 0};
    VO_TRANSFILLBOUND(arc);
    // The arc's points (0, 1) and (-1, 0) go to (-1, 2) and (1, 0) by the same steps.
    EXPECT_NEAR(arc.arc.axt, -1, 1e-12);
    EXPECT_NEAR(arc.arc.ayt, 2, 1e-12);
    EXPECT_NEAR(arc.arc.axe, 1, 1e-12);
    EXPECT_NEAR(arc.arc.aye, 0, 1e-12);
    EXPECT_NEAR(line.line.lxs, 1, 1e-12);
    EXPECT_NEAR(line.line.lys, 4, 1e-12);
    EXPECT_NEAR(line.line.lxe, -1, 1e-12);
    EXPECT_NEAR(line.line.lye, 2, 1e-12);
    EXPECT_NEAR(circle.circle.cr, 6, 1e-12);
    EXPECT_NEAR(circle.circle.cyc, 4, 1e-12);
    EXPECT_EQ(V(other.line.lxs), 1);  // unknown items stay
}

TEST(VoTrans, TextBoxes) {
    // The box points move as plain points, so (1, 1) under y scale 2 and a move of (10, 20) lands
    // at (11, 22). Size and ratio go from (1, 1) to (2, 0.5) for a horizontal text under y scale
    // 2, keeping size times ratio at 1. A vertical text under x scale 2 goes to (1, 2), and equal
    // points give size 0 and ratio 1.
    struct Case {
        const char* what;
        double X, Y, ang, sx, sy;
        uint8_t bpnt;
        double dir, x1, y1, x2, y2, size, ratio;
        double ex1, ey1, ex2, ey2, esize, eratio;
    } cases[] = {
        // Left top under y scale 2: the corner stays where the transform puts
        // it, the height doubles and the width per height halves.
        {"top left, y x2", 10, 20, 0, 1, 2, BPNT_LT, 0, 1, 1, 5, 1, 1, 1, 11, 22, 15, 22, 2, 0.5},
        {"centre, y x2", 0, 0, 0, 1, 2, BPNT_CC, 0, 0, 0, 4, 0, 1, 1, 0, 0, 4, 0, 2, 0.5},
        {"uniform x2", 1, 1, 0, 2, 2, BPNT_LB, 0, 0, 0, 4, 0, 1, 0.8, 1, 1, 9, 1, 2, 0.8},
        // A vertical text: its character width lies along x.
        {"vertical, x x2", 0, 0, 0, 2, 1, BPNT_LB, kHalfPi, 0, 0, 0, 4, 1, 1, 0, 0, 0, 4, 1, 2},
        {"empty baseline", 0, 0, 0, 1, 2, BPNT_LB, 0, 3, 3, 3, 3, 1, 0.7, 3, 6, 3, 6, 0, 1},
    };
    for (const auto& c : cases) {
        Levels guard;
        VO_TRANSINIT(c.X, c.Y, c.ang, c.sx, c.sy);
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2, size = c.size, ratio = c.ratio;
        VO_TRANSSYMB(c.bpnt, c.dir, x1, y1, x2, y2, size, ratio);
        EXPECT_NEAR(x1, c.ex1, 1e-9) << c.what;
        EXPECT_NEAR(y1, c.ey1, 1e-9) << c.what;
        EXPECT_NEAR(x2, c.ex2, 1e-9) << c.what;
        EXPECT_NEAR(y2, c.ey2, 1e-9) << c.what;
        EXPECT_NEAR(size, c.esize, 1e-9) << c.what;
        EXPECT_NEAR(ratio, c.eratio, 1e-9) << c.what;
    }
}

TEST(VoTrans, RectangleAndFrameHelpers) {
    double ax, ay, bx, by;
    // Both points are offset by 2 at right angles to the left of their direction, so (0, 0)-(4, 0)
    // gives (0, 2)-(4, 2).
    SYMB_RECT_GENERATE(0, 0, 4, 0, 2, ax, ay, bx, by);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(ay, 2);
    EXPECT_EQ(bx, 4);
    EXPECT_EQ(by, 2);
    SYMB_RECT_GENERATE(1, 1, 1, 1, 2, ax, ay, bx, by);  // no direction: no offset
    EXPECT_EQ(ax, 1);
    EXPECT_EQ(by, 1);
    double len, along, across;
    // From (1, 1) to (1, 5) with the point (0, 3): length 4, 2 along from the start and 1 across
    // the line. A zero-length segment gives 0 length and 0 across.
    M_HENKAN(1, 1, 1, 5, 0, 3, len, along, across);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(along, 2);
    EXPECT_EQ(across, 1);
    M_HENKAN(1, 1, 1, 1, 0, 3, len, along, across);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(across, 0);
}

class VoTransDraft : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    DBCB cb{};
    void SetUp() override { ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\VOTRANS.DRF", 32000), 0); }
    void TearDown() override { DB_CLOSE(cb); }
    // Returns the number the record is written under, read at the end of the draft before writing;
    // an optional tail is put into the same record before DB_SKP.
    int32_t Put(const void* rec, int32_t bytes, const void* tail = nullptr, int32_t tail_bytes = 0) {
        DB_EOF(cb);
        int32_t n = 0;
        DB_RTN(cb, n);
        DB_PUT(cb, rec, bytes);
        if (tail) DB_PUT(cb, tail, tail_bytes);
        DB_SKP(cb);
        return n;
    }
};

TEST_F(VoTransDraft, RecordsAreReadAndTransformedByKind) {
    Levels guard;
    line_rec line{PKD_Line, 1, 0, 1, 0, 0, 1, 1};
    arc_rec arc{PKD_Arch + PKD_MEMBER_OFFSET, 1, 0, 1, 1, 0, 0, 1, -1, 0};
    measure_rec dim{PKD_SZLine, 1, 0, 1, 2, 2, 1, 0, 3};
    image_rec image{};
    image.pkd = PKD_BITMAP;
    const int32_t nl = Put(&line, sizeof line), na = Put(&arc, sizeof arc), nd = Put(&dim, sizeof dim);
    const int32_t ni = Put(&image, sizeof image), nx = Put(&line, sizeof line);
    DB_IDDEL(cb, nx);

    VO_TRANSINIT(5, 0, 0, 2, 1);  // non-uniform: arcs stay, lines and dimensions move
    prm_rec rec;
    ASSERT_TRUE(VO_TRANSPRMREP(cb, nl, rec));
    // The line (0, 0)-(1, 1) has x doubled and then moved by 5, while y stays at scale 1.
    EXPECT_EQ(V(rec.line.xs), 5);
    EXPECT_EQ(V(rec.line.xe), 7);
    EXPECT_EQ(V(rec.line.ye), 1);
    // The arc keeps its member offset and all its points under non-uniform scales.
    ASSERT_TRUE(VO_TRANSPRMREP(cb, na, rec));
    EXPECT_EQ(V(rec.prm_kind), PKD_Arch + PKD_MEMBER_OFFSET);
    EXPECT_EQ(V(rec.arc.xs), 1);
    // The dimension's points (2, 1) and (0, 3) become (9, 1) and (5, 3): x doubled, then 5 added.
    ASSERT_TRUE(VO_TRANSPRMREP(cb, nd, rec));
    EXPECT_EQ(V(rec.measure.xs), 9);
    EXPECT_EQ(V(rec.measure.ys), 1);
    EXPECT_EQ(V(rec.measure.xe), 5);
    EXPECT_EQ(V(rec.measure.ye), 3);
    // A bitmap is not handled: the call returns false and the record's kind is cleared to 0.
    EXPECT_FALSE(VO_TRANSPRMREP(cb, ni, rec));
    EXPECT_EQ(V(rec.prm_kind), 0);
    EXPECT_FALSE(VO_TRANSPRMREP(cb, nx, rec));    // deleted
    EXPECT_FALSE(VO_TRANSPRMREP(cb, 9999, rec));  // past the end
    VO_TRANSTERM();
    VO_TRANSINIT(5, 0, 0, 2, 2);  // uniform: the arc moves too
    ASSERT_TRUE(VO_TRANSPRMREP(cb, na, rec));
    // Uniform scales: the arc start (1, 0) doubles to (2, 0) and moves to (7, 0).
    EXPECT_EQ(V(rec.arc.xs), 7);
    EXPECT_EQ(V(rec.arc.ye), 0);
}

TEST_F(VoTransDraft, FixedBodiesFollowTheKindTable) {
    // A rotation by a quarter turn about (5, 0), scale 2 (uniform) or x 2,
    // y 1: the point (1, 0) goes to (5, 2), a length 1 to 2, an angle 0.5 to
    // 0.5 + pi/2. Fields that stay keep their values.
    enum What { kX, kLen, kAng, kStays };
    struct Case {
        int16_t kind;
        int32_t size;
        int offset;
        What what;
        bool uniform_only;
    } cases[] = {
        {PKD_Point, 24, 8, kX, false},
        {PKD_Line, 40, 24, kX, false},
        {PKD_Line + PKD_MEMBER_OFFSET, 40, 8, kX, false},
        {PKD_Arch, 56, 40, kX, true},
        {PKD_Circle, 32, 24, kLen, true},
        {PKD_PNTCRC, 34, 10, kX, false},
        {PKD_PNTCRC, 34, 26, kLen, false},
        {PKD_CSTRING, 34, 8, kX, false},
        {PKD_CSTRING, 34, 24, kStays, false},
        {PKD_MARK, 24, 8, kX, false},
        {PKD_SZLine, 42, 26, kX, false},
        {PKD_CSZLine, 58, 42, kX, true},
        {PKD_CLOTHOID, 112, 8, kLen, false},
        {PKD_CLOTHOID, 112, 48, kX, false},
        {PKD_CLOTHOID, 112, 72, kLen, false},
        {PKD_CLOTHOID, 112, 80, kStays, false},
        {PKD_USymbol, 34, 10, kX, false},
        {PKD_INSERT, 55, 15, kStays, false},
        {PKD_ELLIPSE, 65, 8, kX, true},
        {PKD_ELLIPSE, 65, 32, kLen, true},
        {PKD_ELLIPSE, 65, 40, kAng, true},
        {PKD_ELLIPSE, 65, 48, kStays, true},
        {PKD_ARCH2, 49, 24, kLen, true},
        {PKD_ARCH2, 49, 40, kAng, true},
        {PKD_ARCDIM2, 51, 10, kX, true},
        {PKD_ARCDIM2, 51, 42, kAng, true},
        {PKD_STRING, 50, 8, kStays, false},
    };
    // Indexed by What: a point's x, a length, an angle and an untouched value. Each value is
    // written alone into a zeroed record, so a point's y is 0.
    const double input[] = {1, 1, 0.5, 1};
    const double moved[] = {5, 2, 0.5 + kHalfPi, 1};
    for (bool uniform : {true, false}) {
        Levels guard;
        VO_TRANSINIT(5, 0, kHalfPi, 2, uniform ? 2 : 1);
        for (const auto& c : cases) {
            prm_rec in{};
            in.prm_kind = c.kind;
            // Writes the double at the case's byte offset; c.size bytes of the record are stored.
            std::memcpy(in.bytes + c.offset, &input[c.what], 8);
            const int32_t n = Put(&in, c.size);
            prm_rec out;
            ASSERT_TRUE(VO_TRANSPRMREP(cb, n, out)) << c.kind;
            double got = 0;
            std::memcpy(&got, out.bytes + c.offset, 8);
            // Kinds marked uniform_only are expected unchanged under the non-uniform scales.
            // Points and lengths of the others move both times, lengths by the x scale 2.
            const bool applies = c.what != kStays && (uniform || !c.uniform_only);
            EXPECT_NEAR(got, applies ? moved[c.what] : input[c.what], 1e-12)
                << "kind " << c.kind << " at " << c.offset << (uniform ? " uniform" : " non-uniform");
        }
    }
}

TEST_F(VoTransDraft, ItemsOfTheVariablePart) {
    Levels guard;
    // A polygon whose variable part holds two coordinate items, (1, 1) and (2, 3).
    poly_rec poly{PKD_POLY, 1, 0, 1, 0};
    const coord_rec pts[2] = {{1, 1}, {2, 3}};
    const int32_t np = Put(&poly, sizeof poly, pts, sizeof pts);
    // Declared length against bytes present: 80 is read, 81 and 0 are refused, and 20 with only
    // five bytes present is refused.
    struct Text {
        int16_t len;
        std::string bytes;
        bool ok;
    } texts[] = {{80, std::string(80, 'A'), true},
                 {81, std::string(81, 'B'), false},
                 {0, "", false},
                 {20, std::string(5, 'C'), false}};
    VO_TRANSINIT(0, 10, 0, 1, 1);
    prm_rec rec;
    VO_ITEM item;
    ASSERT_TRUE(VO_TRANSPRMREP(cb, np, rec));
    // Each call reads and moves the next item, here by (0, 10), and returns false once the items
    // are used up.
    ASSERT_TRUE(VO_TRANSPRMREPUNLNG(cb, rec.prm_kind, item));
    EXPECT_EQ(V(item.point.y), 11);
    ASSERT_TRUE(VO_TRANSPRMREPUNLNG(cb, rec.prm_kind, item));
    EXPECT_EQ(V(item.point.X), 2);
    EXPECT_EQ(V(item.point.y), 13);
    EXPECT_FALSE(VO_TRANSPRMREPUNLNG(cb, rec.prm_kind, item));  // none left
    for (const auto& t : texts) {
        Symbol_rec s{PKD_STRING, 1, 0, 1, 0, 0, 8, 0, 0, t.len};
        const int32_t n = Put(&s, sizeof s, t.bytes.data(), static_cast<int32_t>(t.bytes.size()));
        ASSERT_TRUE(VO_TRANSPRMREP(cb, n, rec));
        // Reading the fixed part of a text sets smblng to 0.
        EXPECT_EQ(V(rec.symbol.smblng), 0);
        EXPECT_EQ(V(rec.symbol.ex), 8);  // texts are left to the caller
        ASSERT_EQ(VO_TRANSPRMREPUNLNG(cb, rec.prm_kind, item), t.ok) << t.len;
        if (!t.ok) continue;
        // A text that is read comes back with its length in byte 1 and its characters from byte 2.
        EXPECT_EQ(item.bytes[1], t.len);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(item.bytes + 2), t.len), t.bytes);
    }
    EXPECT_FALSE(VO_TRANSPRMREPUNLNG(cb, PKD_Line, item));  // lines have no items
}

}  // namespace
