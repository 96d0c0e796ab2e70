// The contour crossings, the route's visible part and the text outline of
// the drawing stand-in.
#include <gtest/gtest.h>

#include "drawing/levelcurves.h"
#include "drawing/route.h"
#include "drawing/textoutline.h"

namespace {

std::vector<PT> Square() { return {PT(0, 0), PT(10, 0), PT(10, 10), PT(0, 10), PT(0, 0)}; }

TEST(ContCrscal, CrossingsInOrderAlongTheLine) {
    struct Case {
        const char* name;
        std::vector<PT> pts;
        bool closed;
        std::vector<std::pair<size_t, double>> want;  // segment, parameter
    };
    const Case cases[] = {
        {"in and out", {PT(5, -5), PT(5, 5), PT(5, 15)}, false, {{0, 0.5}, {1, 0.5}}},
        // A crossing at the end of a segment belongs to the next one only.
        {"through a vertex on the edge", {PT(-5, 5), PT(0, 5), PT(5, 5)}, false, {{1, 0.0}}},
        {"closed around a corner", {PT(8, 8), PT(12, 8), PT(12, 12), PT(8, 12)}, true, {{0, 0.5}, {3, 0.5}}},
        {"inside", {PT(1, 1), PT(2, 2)}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CONTLINE line;
        for (const PT& p : c.pts) line.Add(p);
        line.closed = c.closed;
        CONT_CRSCAL cr(line, Square());
        cr.Sort();
        ASSERT_EQ(cr.Count(), c.want.size());
        for (size_t i = 0; i < cr.Count(); ++i) {
            EXPECT_EQ(cr[i].seg, c.want[i].first);
            EXPECT_NEAR(cr[i].t, c.want[i].second, 1e-12);
        }
    }
}

TEST(ContLine, DirectionsAndLengths) {
    CONTLINE line;
    for (const PT& p : {PT(0, 0), PT(3, 0), PT(3, 6)}) line.Add(p);
    line.sdir = 0.5;
    line.edir = 1.5;
    double dir = 0, len = 0;
    ASSERT_TRUE(line.CalcDirLeng(0, &dir, &len));
    EXPECT_DOUBLE_EQ(dir, 0.5);
    EXPECT_DOUBLE_EQ(len, 1.0);
    ASSERT_TRUE(line.CalcDirLeng(1, &dir, &len));
    EXPECT_NEAR(dir, LN(PT(0, 0), PT(3, 6)).GetAng(), 1e-12);
    EXPECT_DOUBLE_EQ(len, 2.0);
    ASSERT_TRUE(line.CalcDirLeng(2, &dir, &len));
    EXPECT_DOUBLE_EQ(dir, 1.5);
    EXPECT_DOUBLE_EQ(len, 2.0);
    EXPECT_FALSE(line.CalcDirLeng(3, &dir, &len));
}

TEST(ContLine, ResetIsANewLineOfItsCapacity) {
    CONTLINE line(1000);
    for (int i = 0; i < 70; ++i) line.Add(PT(i, i));
    line.sdir = line.sdir2 = line.pdir = line.edir = 0.5;
    line.closed = true;
    line.height = 12;
    line.CurveSplitAuto(20);
    line.Reset(2);
    EXPECT_EQ(line.Count(), 0u);
    EXPECT_EQ(line.Capacity(), 2u);
    EXPECT_EQ(line.sdir + line.sdir2 + line.pdir + line.edir, 0.0);
    EXPECT_FALSE(line.closed);
    EXPECT_EQ(line.height, 0.0);
    EXPECT_EQ(line.Split(), 0);
    EXPECT_TRUE(line.Add(PT(1, 2)));
    EXPECT_TRUE(line.Add(PT(3, 4)));
    EXPECT_FALSE(line.Add(PT(5, 6)));  // full at its new capacity
    EXPECT_EQ(line.Points(), (std::vector<PT>{PT(1, 2), PT(3, 4)}));
}

ROUTEPT Main(uint16_t kind, double x, double y) {
    ROUTEPT p;
    p.kind = kind;
    p.p = PT(x, y);
    return p;
}

TEST(Route, RemoveCutsThePartsAtTheEdge) {
    struct Case {
        const char* name;
        std::vector<ROUTEPT> pts;
        int result;
        bool visible, hidden_start;
        size_t first, last;
        std::vector<ROUTEPT> after;  // kinds and places of the cut route
    };
    const Case cases[] = {
        {"inside", {Main(1, 1, 1), Main(1, 5, 5)}, 4, true, false, 0, 1, {Main(1, 1, 1), Main(1, 5, 5)}},
        // Coming in, the route starts hidden up to the edge; its own hidden
        // stretch from (2, 2) on runs past the rectangle to the end.
        {"partly",
         {Main(1, -5, 1), Main(1, 1, 1), Main(256, 2, 2), Main(1, 5, 5), Main(1, 20, 5)},
         1,
         true,
         true,
         0,
         4,
         {Main(1, -5, 1), Main(512, 0, 1), Main(1, 1, 1), Main(256, 2, 2), Main(1, 5, 5), Main(1, 20, 5)}},
        {"through",
         {Main(1, -5, 5), Main(1, 15, 5), Main(1, 15, 20)},
         1,
         true,
         true,
         0,
         3,
         {Main(1, -5, 5), Main(512, 0, 5), Main(256, 10, 5), Main(1, 15, 5), Main(1, 15, 20)}},
        {"outside",
         {Main(1, -5, 1), Main(1, -5, 20)},
         0,
         false,
         false,
         0,
         0,
         {Main(1, -5, 1), Main(1, -5, 20)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRoute r;
        for (const ROUTEPT& p : c.pts) r.Add(p);
        EXPECT_EQ(r.Remove(RECTX(0, 0, 10, 10)), c.result);
        ASSERT_EQ(r.Count(), c.after.size());
        for (size_t i = 0; i < r.Count(); ++i) {
            EXPECT_EQ(r[i].kind, c.after[i].kind) << i;
            EXPECT_NEAR(r[i].p.x, c.after[i].p.x, 1e-12) << i;
            EXPECT_NEAR(r[i].p.y, c.after[i].p.y, 1e-12) << i;
        }
        bool hidden = !c.hidden_start;
        size_t first = 0, last = 0;
        ASSERT_EQ(r.GetVisibleRange(&hidden, &first, &last), c.visible);
        if (!c.visible) continue;
        EXPECT_EQ(hidden, c.hidden_start);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

TEST(Route, RemoveCutsAClothoidIntoTheBlocksInside) {
    // A clothoid leaving the rectangle and coming back: its own points end
    // at the crossing out (written, then hidden), and start again after the
    // end of the hidden stretch at the crossing in; the straight part after
    // it starts with the end of a hidden stretch.
    TRoute r;
    ROUTEPT c = Main(4, 5, 2);
    for (const PT& q : {PT(5, 2), PT(8, 2), PT(12, 2), PT(12, 6), PT(8, 6)})
        c.cloth.push_back(Main(16, q.x, q.y));
    c.cloth.front().kind = 1;
    r.Add(c);
    r.Add(Main(1, 8, 6));
    r.Add(Main(1, 2, 6));
    EXPECT_EQ(r.Remove(RECTX(0, 0, 10, 10)), 1);
    ASSERT_EQ(r.Count(), 4u);
    EXPECT_EQ(r[2].kind, 512);
    EXPECT_EQ(r[2].p, PT(8, 6));
    const std::vector<ROUTEPT> want = {Main(1, 5, 2),    Main(16, 8, 2),  Main(256, 10, 2),
                                       Main(512, 10, 6), Main(16, 10, 6), Main(256, 8, 6)};
    ASSERT_EQ(r[0].cloth.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(r[0].cloth[i].kind, want[i].kind) << i;
        EXPECT_NEAR(r[0].cloth[i].p.x, want[i].p.x, 1e-12) << i;
        EXPECT_NEAR(r[0].cloth[i].p.y, want[i].p.y, 1e-12) << i;
    }
    bool hidden = true;
    size_t first = 9, last = 9;
    ASSERT_TRUE(r.GetVisibleRange(&hidden, &first, &last));
    EXPECT_FALSE(hidden);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(last, 3u);
}

TEST(StrType, ColumnCornersByAlignment) {
    // Two characters of height 2 in a column one character wide: anchored at
    // the bottom it hangs from the base point, at the top it stands on it.
    struct Case {
        uint8_t align;
        PT c0, c3;
    };
    const Case cases[] = {{0, PT(0, -4), PT(0, 0)},
                          {4, PT(0, -2), PT(0, 2)},
                          {8, PT(0, 0), PT(0, 4)},
                          {9, PT(-1, 0), PT(-1, 4)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        PT out[4];
        ASSERT_EQ(STRTYPE("AB", PT(0, 0), 1, 2, 0, 0, 0, c.align, 16, 1).Polygon(out, 0), 4);
        EXPECT_NEAR(out[0].x, c.c0.x, 1e-12);
        EXPECT_NEAR(out[0].y, c.c0.y, 1e-12);
        EXPECT_NEAR(out[3].x, c.c3.x, 1e-12);
        EXPECT_NEAR(out[3].y, c.c3.y, 1e-12);
        EXPECT_NEAR(out[1].x - out[0].x, 2, 1e-12);
    }
}

}  // namespace
