// Leaders, dimension lines, arc dimensions and their terminators.
#include <algorithm>
#include <cmath>

#include "reader_test_util.h"

namespace {

using vxrtest::ReaderTest;
using vxrtest::Vxr;

// Counts the elements whose code equals `code`, so a test can check how many lines or circles a
// terminator gave whatever order they were appended in.
size_t Count(const std::vector<const DEMELM*>& e, uint16_t code) {
    return static_cast<size_t>(
        std::count_if(e.begin(), e.end(), [&](const DEMELM* x) { return x->code == code; }));
}

bool HasLine(const std::vector<const DEMELM*>& e, PT a, PT b) {
    // Points closer than 1e-9 count as equal, which absorbs rounding from the rotation that places
    // a terminator along its line.
    auto near = [](PT p, PT q) { return F_LENGTH(p, q) < 1e-9; };
    // True when some line element joins a and b in either direction, because a terminator side may
    // be stored from tip to base or from base to tip.
    return std::any_of(e.begin(), e.end(), [&](const DEMELM* x) {
        return x->code == ELM_LINE &&
               ((near(x->pts[0], a) && near(x->pts[1], b)) || (near(x->pts[0], b) && near(x->pts[1], a)));
    });
}

// With YSIZE 2 each closed arrow is three lines: two sides from the tip back 2 along the dimension
// and 0.5 to each side, and the base joining them. Two ends, six lines and the dimension line make
// 7.
TEST_F(ReaderTest, DimensionWithClosedArrowsAtBothEnds) {
    RunReader(Vxr({"YKIND,4", "YPOS,3", "YSIZE,2", "SUNPO,0,0,10,0"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[0]->pts[0], PT(0, 0));
    EXPECT_EQ(e[0]->pts[1], PT(10, 0));
    // The first three rows are the arrow at (0,0), with its base at x=2; the last three are the
    // arrow at (10,0), with its base at x=8.
    const PT lines[][2] = {{{0, 0}, {2, 0.5}},  {{0, 0}, {2, -0.5}},  {{2, 0.5}, {2, -0.5}},
                           {{10, 0}, {8, 0.5}}, {{10, 0}, {8, -0.5}}, {{8, 0.5}, {8, -0.5}}};
    for (const auto& l : lines) EXPECT_TRUE(HasLine(e, l[0], l[1])) << l[1].x << "," << l[1].y;
}

// YPOS 1 puts a dot at the start only: a circle of radius YSIZE/2 = 1 at (0,0). The dimension line
// then starts at the dot's edge, (1,0), and the undotted end stays at (10,0).
TEST_F(ReaderTest, DotTerminatorShortensTheDimension) {
    RunReader(Vxr({"YKIND,2", "YPOS,1", "YSIZE,2", "SUNPO,0,0,10,0"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->pts[0], PT(1, 0));
    EXPECT_EQ(e[0]->pts[1], PT(10, 0));
    EXPECT_EQ(e[1]->code, ELM_CIRCLE);
    EXPECT_EQ(e[1]->pts[0], PT(0, 0));
    EXPECT_DOUBLE_EQ(e[1]->r, 1);
}

// Expected pieces at one end (YPOS 2) for each YKIND. Kinds 0 and 10 add nothing.
TEST_F(ReaderTest, TerminatorKinds) {
    struct Case {
        int kind;
        size_t lines, circles;
    } cases[] = {{1, 1, 0}, {2, 0, 1}, {3, 2, 0}, {4, 3, 0}, {5, 1, 0}, {6, 2, 0},
                 {7, 3, 0}, {8, 6, 0}, {9, 0, 2}, {0, 0, 0}, {10, 0, 0}};
    for (const Case& c : cases) {
        // A fresh drawing for each case, so the counts of one kind do not add to the next.
        z = ZUMEN::Make(1);
        RunReader(Vxr({"YKIND," + std::to_string(c.kind), "YPOS,2", "YSIZE,4", "SUNPO,0,0,10,0"}));
        std::vector<const DEMELM*> e = Elements();
        EXPECT_EQ(Count(e, ELM_LINE), c.lines + 1) << c.kind;  // and the dimension line
        EXPECT_EQ(Count(e, ELM_CIRCLE), c.circles) << c.kind;
    }
}

// Kind 5 at one end adds a single line, so there are two elements. It runs from the tip (10,0)
// back YSIZE 4 along the line and 1 to the side, ending at (6,1).
TEST_F(ReaderTest, MirroredHalfArrowSwapsSides) {
    // YPOS 2 mirrors kinds 5 to 7 at the end; YPOS 3 mirrors every end kind.
    RunReader(Vxr({"YKIND,5", "YPOS,2", "YSIZE,4", "SUNPO,0,0,10,0"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 2u);
    // At (10,0) towards (0,0): B1 lies below (left of the line going -x), mirrored above.
    EXPECT_TRUE(HasLine(e, {10, 0}, {6, 1}));
}

// SEN sets line type 1. Four elements are the dimension line and the three lines of kind 4 at one
// end. The terminator lines are drawn with type 0, and the current attribute is 1 again after the
// read.
TEST_F(ReaderTest, TerminatorKeepsTheLineType) {
    RunReader(Vxr({"SEN,1,2,1", "YKIND,4", "YPOS,1", "YSIZE,2", "SUNPO,0,0,10,0"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0]->attr.lntype, 1);  // the dimension line keeps its type, undashed
    for (size_t i = 1; i < e.size(); ++i) EXPECT_EQ(e[i]->attr.lntype, 0);
    EXPECT_EQ(z->GetDEM()->Cur().lntype, 1);
}

TEST_F(ReaderTest, LeaderPoints) {
    struct Case {
        std::vector<std::string> lines;
        std::vector<PT> leader;
    } cases[] = {
        {{"YKIND,0", "HIKI,0,0,5,0,5,0"}, {{0, 0}, {5, 0}}},          // third point equal to the second
        {{"YKIND,0", "HIKI,0,0,5,0,5,5"}, {{0, 0}, {5, 0}, {5, 5}}},  // three points
        {{"YKIND,0", "HIKI,0,0,5,0"}, {{0, 0}, {5, 0}}},              // four fields
        {{"YKIND,2", "YSIZE,2", "HIKI,0,0,5,0"}, {{1, 0}, {5, 0}}},   // starts at the dot's edge
    };
    // Each case rebuilds the leader's point path from its line elements.
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        RunReader(Vxr(c.lines));
        std::vector<const DEMELM*> e = Elements();
        std::vector<PT> got;
        for (const DEMELM* x : e)
            if (x->code == ELM_LINE) {
                // Only the first line's start is taken; every later line is assumed to start where
                // the one before it ended.
                if (got.empty()) got.push_back(x->pts[0]);
                got.push_back(x->pts[1]);
            }
        EXPECT_EQ(got, c.leader) << c.lines.back();
    }
}

TEST_F(ReaderTest, ArcDimensionTerminatorsPointAlongTheArc) {
    // The three points lie on the circle of radius 10 about the origin. The tangent there is
    // vertical, so each 2-long arrow side ends at y=2.
    RunReader(Vxr({"YKIND,3", "YPOS,3", "YSIZE,2", "ASUNPO,10,0,0,10,-10,0"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(Count(e, ELM_ARC), 1u);
    ASSERT_EQ(Count(e, ELM_LINE), 4u);
    // Both arrows open towards the arc's middle (y > 0).
    for (const DEMELM* x : e) {
        if (x->code == ELM_LINE) {
            EXPECT_NEAR(x->pts[1].y, 2, 1e-9);
        }
    }

    z = ZUMEN::Make(1);
    // With a dot at both ends, the arc is pulled back to each dot's edge: 1 from the end points,
    // still 10 from the centre and on the upper half.
    RunReader(Vxr({"YKIND,2", "YPOS,3", "YSIZE,2", "ASUNPO,10,0,0,10,-10,0"}));
    e = Elements();
    ASSERT_EQ(Count(e, ELM_ARC), 1u);
    const DEMELM* arc = e[0];
    EXPECT_NEAR(F_LENGTH(arc->pts[0], {10, 0}), 1, 1e-9);  // pulled back to the dot's edge
    EXPECT_NEAR(F_LENGTH(arc->pts[2], {-10, 0}), 1, 1e-9);
    EXPECT_NEAR(F_LENGTH(arc->pts[0], {0, 0}), 10, 1e-9);
    EXPECT_GT(arc->pts[0].y, 0);
    EXPECT_EQ(Count(e, ELM_CIRCLE), 2u);

    z = ZUMEN::Make(1);
    // Three collinear points define no arc, so the record becomes one polyline.
    RunReader(Vxr({"YKIND,0", "ASUNPO,0,0,1,0,2,0"}));  // no arc: a polyline
    e = Elements();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->code, ELM_POLYLINE);
}

TEST_F(ReaderTest, IsInCrcl3) {
    const CRCL c({0, 0}, 2);
    // All three points lie within radius 2 of the origin; in the next call (3,0) lies outside it.
    EXPECT_TRUE(VxrRead102::IsInCrcl3({0, 0}, {1, 0}, {0, 1}, c));
    EXPECT_FALSE(VxrRead102::IsInCrcl3({0, 0}, {3, 0}, {0, 1}, c));
}

}  // namespace
