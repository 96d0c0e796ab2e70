// Tests of the output of exploded primitives on small drafts: the fill
// palette, arrow half-angles in the mode information, lines and arcs with
// arrows in both breakdown modes, and the attributes of what is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "karvo_testing/host_root.h"
#include "primsplit/calc.h"
#include "primsplit/vo.h"

namespace {

using primsplit::kHalfPi;
using primsplit::kPi;

// Returns its argument by value, so a record field reaches the EXPECT macros, which bind their
// arguments by reference, as a plain copy.
template <typename T>
T V(T v) {
    return v;
}

constexpr int16_t kPen = 3;
constexpr DB_RGBX kPenColour{10, 20, 30, 0};
const float kSegs[10] = {1.5f, 0.5f};

struct Written {
    prm_rec rec;
    std::vector<fill_dat> items;
};

class VoOut : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    DBCB cb{};
    void SetUp() override {
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\VOOUT.DRF", 32000), 0);
        ASSERT_TRUE(DB_PUT_COLORINFO(cb, kPen, kPenColour));
        VO_INIT(cb);  // as every walk starts
    }
    void TearDown() override {
        // The breakdown mode is set without a draft handle, so it outlives the draft; putting it
        // back to 0 keeps later tests independent.
        VO_MODE_SET(0);
        DB_CLOSE(cb);
    }
    // At the end of the draft DB_RTN reports the number the next record would get, so this returns
    // the last record's number and Count() + 1 is where new output starts.
    int32_t Count() {
        DB_EOF(cb);
        int32_t n = 0;
        DB_RTN(cb, n);
        return n - 1;
    }
    void PutFill(int16_t kind, int16_t colour, int16_t pattern) {
        fill2_rec r{};
        r.pkd = kind;
        r.layer = 1;
        r.faid = ATT_FACE(cb, colour, pattern);
        DB_EOF(cb);
        // A PKD_FILL record is stored at the shorter fill_rec size, and the other kinds at the
        // full fill2_rec size.
        DB_PUT(cb, &r, kind == PKD_FILL ? sizeof(fill_rec) : sizeof r);
        DB_SKP(cb);
    }
    // The live records from number `from` on, with the boundary items of fills.
    std::vector<Written> ReadFrom(int32_t from) {
        std::vector<Written> out;
        for (int32_t n = from;; ++n) {
            DB_SEEK(cb, n);
            int32_t at = 0;
            const int16_t rtn = DB_RTN(cb, at);
            // A result of 1 means past the last record and ends the scan; any other nonzero
            // result, as for a deleted record, is skipped so the records after it are still read.
            if (rtn == 1) break;
            if (rtn != 0) continue;
            Written w{};
            int32_t rest = 0;
            DB_REST_RECORD(cb, rest);
            // Reads at most 112 bytes, and never more than the record holds.
            DB_GET(cb, w.rec.bytes, std::min<int32_t>(rest, 112));
            if (w.rec.prm_kind == PKD_FILL) {
                // A fill is read again from its start so that, after its fill_rec header, the
                // position sits on the first boundary item; items are then taken while at least 50
                // bytes remain.
                DB_SEEK(cb, n);
                DB_GET(cb, w.rec.bytes, sizeof(fill_rec));
                for (DB_REST_RECORD(cb, rest); rest >= 50; DB_REST_RECORD(cb, rest)) {
                    fill_dat item{};
                    DB_GET(cb, &item, sizeof item);
                    w.items.push_back(item);
                }
            }
            out.push_back(w);
        }
        return out;
    }
    void LineWithArrows(int16_t k1, int16_t f1, int16_t k2, int16_t f2) {
        // Layer 7, pen kPen, line kind 2 with the kSegs segments, from (0, 0) to (10, 0); both
        // ends get an arrow of size 2 with the given kind and flag, placed at (0, 0) and (10, 0).
        VO_LINE_ARROWS(cb, 7, kPen, 2, 2, kSegs, k1, f1, 2, 0, 0, k2, f2, 2, 10, 0, 0, 0, 10, 0);
    }
};

TEST_F(VoOut, PaletteFindsEqualColoursAndFillsFromTheTop) {
    // Every entry starts as (i, i, 0), so none is empty; entries 5 and 9 then both get the colour
    // twice.
    for (int i = 0; i < 256; ++i) {
        const uint8_t c = static_cast<uint8_t>(i);
        DB_PUT_FILLCLRINFO(cb, static_cast<int16_t>(i), DB_RGBX{c, c, 0, 0});
    }
    const DB_RGBX twice{1, 2, 3, 0};
    DB_PUT_FILLCLRINFO(cb, 5, twice);
    DB_PUT_FILLCLRINFO(cb, 9, twice);
    line_rec gone{PKD_Line, 1, 0, 1, 0, 0, 1, 1};
    DB_EOF(cb);
    DB_PUT(cb, &gone, sizeof gone);
    DB_SKP(cb);
    DB_IDDEL(cb, 1);  // a deleted record does not end the scan
    // Colours 250 to 255 are used by fills of both kinds; the member fill below keeps entry 9 in
    // use, while the hatched fill leaves 249 free.
    for (int16_t c = 250; c <= 255; ++c) PutFill(c % 2 ? PKD_FILL : PKD_FILL2, c, 1);
    PutFill(PKD_FILL + PKD_MEMBER_OFFSET, 9, 200);
    PutFill(PKD_FILL2, 249, 300);  // a hatch pattern does not hold its colour
    VO_INIT(cb);

    // An equal colour is found at its lowest entry, 5 before 9; a new colour takes the highest
    // free entry, 249, and the next new one takes 248.
    EXPECT_EQ(VO_FILLCOLOR_GET(cb, twice), 5);
    EXPECT_EQ(VO_FILLCOLOR_GET(cb, DB_RGBX{250, 250, 0, 0}), 250);
    const DB_RGBX fresh{200, 100, 50, 0};
    EXPECT_EQ(VO_FILLCOLOR_GET(cb, fresh), 249);
    DB_RGBX stored{};
    ASSERT_TRUE(DB_GET_FILLCLRINFO(cb, 249, stored));
    EXPECT_EQ(V(stored.R), 200);
    EXPECT_EQ(V(stored.B), 50);
    EXPECT_EQ(VO_FILLCOLOR_GET(cb, fresh), 249);  // found again, not stored twice
    EXPECT_EQ(VO_FILLCOLOR_GET(cb, DB_RGBX{200, 100, 51, 0}), 248);

    // The remaining free entries (0..247 but the used 9) fill up, then 0.
    int16_t last = -1;
    // 0 to 247 without 9 leaves 247 free entries, so 247 new colours use them all, the last
    // landing on 0; entry 5, free though it held the twice colour, is overwritten along the way.
    for (int i = 0; i < 247; ++i) last = VO_FILLCOLOR_GET(cb, DB_RGBX{static_cast<uint8_t>(i), 0, 77, 0});
    EXPECT_EQ(last, 0);
    EXPECT_EQ(VO_FILLCOLOR_GET(cb, DB_RGBX{7, 7, 7, 0}), 0);
    ASSERT_TRUE(DB_GET_FILLCLRINFO(cb, 0, stored));
    EXPECT_EQ(V(stored.R), 246);  // the last free entry, not overwritten by the refused colour
    // Entry 9 is held by the member fill, so it still has the twice colour.
    ASSERT_TRUE(DB_GET_FILLCLRINFO(cb, 9, stored));
    EXPECT_EQ(V(stored.R), 1);
}

TEST_F(VoOut, ArrowAnglesComeFromTheModeInformation) {
    const double set = 0.3;
    const double nan = std::nan("");
    // A blank or zeroed slot yields the kind's default, which is then written into the slot; a set
    // value such as 0.3 is used as it stands; a NaN slot yields 0.261799 and is left as it was.
    struct Case {
        int16_t kind;
        std::string slot;  // 8 bytes put at the kind's slot first ("" for none)
        double angle;
        bool written;  // the slot afterwards holds the angle
    } cases[] = {
        {3, std::string(8, ' '), 0.165149, true},
        {16, std::string(8, '\0'), 0.785398, true},
        {13, std::string(8, ' '), 0.463648, true},
        {0, std::string(8, '\0'), 0.261799, true},
        {2, std::string(reinterpret_cast<const char*>(&set), 8), 0.3, true},
        {-14, std::string(8, ' '), 0.165149, true},
        {5, std::string(reinterpret_cast<const char*>(&nan), 8), 0.261799, false},
    };
    for (const auto& c : cases) {
        // Negative kinds use the slot of their absolute value, 8 bytes each from offset 1580.
        const int k = std::abs(c.kind);
        ASSERT_TRUE(PUT_MODE_INF(cb, 1580 + 8 * k, c.slot.data(), 8));
        double angle = -1;
        VO_ARROW_ANGLE(cb, c.kind, angle);
        EXPECT_DOUBLE_EQ(angle, c.angle) << "kind " << c.kind;
        double stored = 0;
        ASSERT_TRUE(GET_MODE_INF(cb, 1580 + 8 * k, &stored, 8));
        if (c.written)
            EXPECT_DOUBLE_EQ(stored, c.angle) << "kind " << c.kind;
        else
            EXPECT_TRUE(std::isnan(stored)) << "kind " << c.kind;
    }
    // Kinds past the 20-slot table use the default and leave the bytes
    // behind the table alone.
    const std::string sentinel(2048 - 1740, 'Z');
    // 1740 is 1580 + 8 * 20, the first byte after slot 19; the sentinel runs up to 2048.
    ASSERT_TRUE(PUT_MODE_INF(cb, 1740, sentinel.data(), static_cast<int32_t>(sentinel.size())));
    for (int16_t kind : {20, 25, 37, -30, 255}) {
        double angle = -1;
        VO_ARROW_ANGLE(cb, kind, angle);
        EXPECT_DOUBLE_EQ(angle, 0.261799) << "kind " << kind;
    }
    std::string after(sentinel.size(), '\0');
    ASSERT_TRUE(GET_MODE_INF(cb, 1740, after.data(), static_cast<int32_t>(after.size())));
    EXPECT_EQ(after, sentinel);
}

TEST_F(VoOut, LinesWithArrowsInBothModes) {
    // Mode 1 explodes every head; mode 2 keeps kinds 13 and 14 as one PKD_SZLine each but still
    // explodes kind 1; open heads of kind 3 give two lines each, and dots of kind 2 give one
    // circle each.
    struct Case {
        const char* what;
        int32_t mode;
        int16_t k1, f1, k2, f2;
        std::vector<int16_t> kinds;  // records written, in order
    } cases[] = {
        {"no arrows", 1, 0, 1, 0, 1, {PKD_Line}},
        {"open heads", 1, 3, 1, 3, 2, {PKD_Line, PKD_Line, PKD_Line, PKD_Line, PKD_Line}},
        {"filled head exploded", 1, 0, 1, 14, 2, {PKD_Line, PKD_FILL}},
        {"filled head kept", 2, 0, 1, 14, 2, {PKD_Line, PKD_SZLine}},
        {"half-length box kept", 2, 13, 1, 0, 1, {PKD_Line, PKD_SZLine}},
        {"open head in mode 2", 2, 1, 1, 0, 1, {PKD_Line, PKD_Line}},
        {"dots cut the line", 1, 2, 1, 2, 2, {PKD_Line, PKD_Circle, PKD_Circle}},
    };
    for (const auto& c : cases) {
        // Earlier cases' records stay in the draft, so each case reads only from the first record
        // it writes.
        const int32_t from = Count() + 1;
        VO_MODE_SET(c.mode);
        LineWithArrows(c.k1, c.f1, c.k2, c.f2);
        const std::vector<Written> w = ReadFrom(from);
        ASSERT_EQ(w.size(), c.kinds.size()) << c.what;
        for (size_t i = 0; i < w.size(); ++i) {
            EXPECT_EQ(V(w[i].rec.prm_kind), c.kinds[i]) << c.what << " #" << i;
            EXPECT_EQ(V(w[i].rec.line.layer), 7) << c.what;
            EXPECT_EQ(V(w[i].rec.line.vfno), 0) << c.what;
        }
    }
}

TEST_F(VoOut, WrittenAttributesAndGeometry) {
    VO_MODE_SET(1);
    const int32_t from = Count() + 1;
    LineWithArrows(2, 1, 14, 2);
    const std::vector<Written> w = ReadFrom(from);
    ASSERT_EQ(w.size(), 3u);
    // The base line keeps its line type, cut by the dot at the start.
    int16_t pen = 0, kind = 0;
    uint8_t segcnt = 0;
    float segs[10] = {};
    // The dot's circle has radius 1, half its size of 2, and the base line starts at x = 1; the
    // filled head leaves the end at 10.
    EXPECT_EQ(V(w[0].rec.line.xs), 1);
    EXPECT_EQ(V(w[0].rec.line.xe), 10);
    EXPECT_EQ(GET_ATT_LINE_EX(cb, w[0].rec.line.laid, pen, kind, segcnt, segs), 0);
    EXPECT_EQ(pen, kPen);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(segcnt, 2);
    // The heads are solid lines in the same pen.
    EXPECT_EQ(V(w[1].rec.prm_kind), PKD_Circle);
    EXPECT_EQ(V(w[1].rec.circle.R), 1);
    EXPECT_EQ(GET_ATT_LINE_EX(cb, w[1].rec.circle.laid, pen, kind, segcnt, segs), 0);
    EXPECT_EQ(pen, kPen);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(segcnt, 0);
    // The filled triangle: a bounding circle, then its three sides, solid in
    // the pen's colour, which the palette now holds.
    const Written& fill = w[2];
    EXPECT_EQ(V(fill.rec.poly.laid), V(w[1].rec.circle.laid));
    int16_t colour = -1, pattern = -1;
    GET_ATT_FACE(cb, fill.rec.poly.faid, colour, pattern);
    EXPECT_EQ(pattern, PAT_FILL);
    DB_RGBX rgb{};
    ASSERT_TRUE(DB_GET_FILLCLRINFO(cb, colour, rgb));
    EXPECT_EQ(V(rgb.R), kPenColour.R);
    EXPECT_EQ(V(rgb.B), kPenColour.B);
    ASSERT_EQ(fill.items.size(), 4u);
    // Half-width of the head: its length 2 times the tangent of 0.165149, the half-angle the mode
    // information gives kind 14.
    const double t = 2 * std::tan(0.165149);
    EXPECT_EQ(V(fill.items[0].bound_kind), 4);
    EXPECT_NEAR(V(fill.items[0].circle.cxc), 9, 1e-12);
    EXPECT_NEAR(V(fill.items[0].circle.cyc), 0, 1e-12);
    EXPECT_NEAR(V(fill.items[0].circle.cr), 2, 1e-12);
    // Tip at (10, 0), base at x = 10 - 2 = 8; the sides run from the lower base corner to the tip,
    // on to the upper corner, and back down the base.
    const double sides[3][4] = {{8, -t, 10, 0}, {10, 0, 8, t}, {8, t, 8, -t}};
    for (int i = 0; i < 3; ++i) {
        const fill_dat& s = fill.items[i + 1];
        EXPECT_EQ(V(s.bound_kind), 2);
        EXPECT_NEAR(V(s.line.lxs), sides[i][0], 1e-12) << i;
        EXPECT_NEAR(V(s.line.lys), sides[i][1], 1e-12) << i;
        EXPECT_NEAR(V(s.line.lxe), sides[i][2], 1e-12) << i;
        EXPECT_NEAR(V(s.line.lye), sides[i][3], 1e-12) << i;
    }
}

TEST_F(VoOut, KeptArrowsAreShortDimensionLines) {
    // Each kept head is a PKD_SZLine from its end of the line inward: kind 14 spans the full size
    // 2, while kinds 13 and 15 span half of it.
    struct Case {
        int16_t kind, flag;
        double xs, xe;
    } cases[] = {{14, 2, 10, 8}, {13, 2, 10, 9}, {15, 1, 0, 1}, {14, 1, 0, 2}};
    VO_MODE_SET(2);
    for (const auto& c : cases) {
        const int32_t from = Count() + 1;
        // Only the end the flag names gets the arrow; the other end gets kind 0.
        LineWithArrows(c.flag == 1 ? c.kind : 0, 1, c.flag == 2 ? c.kind : 0, 2);
        const std::vector<Written> w = ReadFrom(from);
        ASSERT_EQ(w.size(), 2u) << c.kind;
        const measure_rec& m = w[1].rec.measure;
        ASSERT_EQ(V(m.pkd), PKD_SZLine);
        EXPECT_NEAR(V(m.xs), c.xs, 1e-12) << c.kind;
        EXPECT_NEAR(V(m.xe), c.xe, 1e-12) << c.kind;
        EXPECT_EQ(V(m.ys), 0);
        EXPECT_EQ(V(m.ye), 0);
        int16_t kind = 0, position = 0;
        double size = 0;
        GET_ATT_ARROW(cb, m.aaid, kind, position, size);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(position, 1);
        EXPECT_EQ(size, 2);
    }
}

TEST_F(VoOut, ArcsWithArrows) {
    VO_MODE_SET(1);
    // A clockwise quarter from the top to the right, written through three
    // points at the radius (from its lower angle on, as every arc).
    int32_t from = Count() + 1;
    VO_ARC_ARROWS(cb, 1, kPen, 0, 0, kSegs, 0, 1, 0, 0, 10, 0, 2, 0, 10, 0, 0, 0, 10, kHalfPi, 0, false);
    std::vector<Written> w = ReadFrom(from);
    ASSERT_EQ(w.size(), 1u);
    const arc_rec& a = w[0].rec.arc;
    ASSERT_EQ(V(a.pkd), PKD_Arch);
    // Start at angle 0, (10, 0); middle at pi/4, halfway between the angles; end at pi/2, (0, 10).
    EXPECT_NEAR(V(a.xs), 10, 1e-12);
    EXPECT_NEAR(V(a.ys), 0, 1e-12);
    EXPECT_NEAR(V(a.xt), 10 * std::cos(kPi / 4), 1e-12);
    EXPECT_NEAR(V(a.yt), 10 * std::sin(kPi / 4), 1e-12);
    EXPECT_NEAR(V(a.xe), 0, 1e-12);
    EXPECT_NEAR(V(a.ye), 10, 1e-12);

    // Kept heads on an arc run along its tangent into the arc.
    VO_MODE_SET(2);
    from = Count() + 1;
    VO_ARC_ARROWS(cb, 1, kPen, 0, 0, kSegs, 14, 1, 2, 10, 0, 14, 2, 2, 0, 10, 0, 0, 10, 0, kHalfPi, true);
    w = ReadFrom(from);
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(V(w[0].rec.prm_kind), PKD_Arch);
    const measure_rec& m1 = w[1].rec.measure;
    const measure_rec& m2 = w[2].rec.measure;
    // Each kept head runs 2 along the tangent from its end: from (10, 0) up to (10, 2), and from
    // (0, 10) across to (2, 10).
    EXPECT_NEAR(V(m1.xe), 10, 1e-12);
    EXPECT_NEAR(V(m1.ye), 2, 1e-12);
    EXPECT_NEAR(V(m2.xe), 2, 1e-12);
    EXPECT_NEAR(V(m2.ye), 10, 1e-12);
}

TEST(VoAngles, HelpersBringAnglesIntoOneTurn) {
    struct Case {
        double base, a, unit;
    } cases[] = {{0, -1, 2 * kPi - 1}, {0, 2 * kPi, 2 * kPi}, {1, 0.5, 2 * kPi - 0.5}, {0, 13, 13 - 4 * kPi}};
    // The cases show a - base moved by whole turns: base 1 and a 0.5 give -0.5 + 2pi, 13 loses two
    // turns, -1 becomes 2pi - 1, and 2pi stays 2pi.
    for (const auto& c : cases) {
        double a = c.a;
        ADJUST_ANG_UNIT(c.base, a);
        EXPECT_NEAR(a, c.unit, 1e-12) << c.a;
    }
    // The middle is taken going forward from 3pi/2 to 5pi/2.
    EXPECT_NEAR(VO_MID_ANGLE(3 * kHalfPi, kHalfPi), 2 * kPi, 1e-12);  // not brought back
    EXPECT_NEAR(VO_MID_ANGLE(0, kHalfPi), kPi / 4, 1e-12);
}

}  // namespace
