// Texts between two points and centred texts with the half-width rule, the
// vertical marker, the anchor table, the character replacement, and plot
// marks from the database or drawn from their shapes.
#include <cmath>

#include "reader_test_util.h"
#include "win/winapi.h"

namespace {

using vxrtest::ReaderTest;
using vxrtest::Vxr;

// The two atoms of the half-width rule, removed again on scope exit.
class Atoms {
public:
    // Adds a global atom only for each flag that is set. An unset flag, or a failed add, leaves
    // the handle at 0, so the destructor skips it.
    Atoms(bool action, bool sleep)
        : action_(action ? GlobalAddAtom("HANKAKU_ACTION") : 0),
          sleep_(sleep ? GlobalAddAtom("HANKAKU_SLEEP") : 0) {}
    // Deleting the atoms on scope exit keeps one case's atoms from carrying into the next case or
    // the next test.
    ~Atoms() {
        if (action_) GlobalDeleteAtom(action_);
        if (sleep_) GlobalDeleteAtom(sleep_);
    }

private:
    ATOM action_, sleep_;
};

TEST_F(ReaderTest, TextSpacingByTheHalfWidthRule) {
    struct Case {
        bool action, sleep;
        double spacing;
    } cases[] = {{true, false, (10.0 - 6) / 3 / 2},
                 {true, true, (10.0 - 8) / 3 / 2},
                 {false, false, (10.0 - 8) / 3 / 2}};
    for (const Case& c : cases) {
        // The atoms live inside the loop body, so each case starts with only its own atoms
        // present.
        Atoms atoms(c.action, c.sleep);
        // A fresh drawing per case means Elements holds only this case's text.
        z = ZUMEN::Make(1);
        RunReader(Vxr({"MOJISIZE,2", "MOJI,0,0,10,0,\"あいab\""}));
        std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0]->code, ELM_STR);
        EXPECT_NEAR(e[0]->Str().Space(), c.spacing, 1e-12) << c.action << c.sleep;
        EXPECT_DOUBLE_EQ(e[0]->Str().Hight(), 2);
        EXPECT_EQ(e[0]->Str().DCode(), 0);
        EXPECT_EQ(e[0]->pts[0], PT(0, 0));
    }
}

// The text runs from (0,0) to (0,10), so its points give the angle π/2. The two MOJIANG values
// near π/2 set the vertical marker 0x18 and add the given angle to π/2. Other nonzero angles set
// 0x20 and keep π/2, and zero sets no marker. A size of 0.05 yields no element at all.
TEST_F(ReaderTest, VerticalMarkerAndSizeLimit) {
    struct Case {
        const char* ang;
        const char* size;
        size_t count;
        uint8_t ctrl;
        double angle;
    } cases[] = {
        {"MOJIANG,1.5708", "MOJISIZE,2", 1, 0x18, F_PI / 2 + 1.5708},
        {"MOJIANG,1.5707963267", "MOJISIZE,2", 1, 0x18, F_PI / 2 + 1.5707963267},
        // Any other angle marks a rotated text; its angle is still its points'.
        {"MOJIANG,1.5", "MOJISIZE,2", 1, 0x20, F_PI / 2},
        {"MOJIANG,5.7595865316", "MOJISIZE,2", 1, 0x20, F_PI / 2},
        {"MOJIANG,0.0000000000", "MOJISIZE,2", 1, 0x00, F_PI / 2},
        {"MOJIANG,0", "MOJISIZE,0.05", 0, 0, 0},
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        RunReader(Vxr({c.ang, c.size, "MOJI,0,0,0,10,\"AB\""}));
        std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), c.count) << c.ang;
        // Skips the checks for the case that yields no element.
        if (!c.count) continue;
        // Only the low six bits are compared, so higher bits of the control value do not affect
        // the result.
        EXPECT_EQ(e[0]->Str().Ctrl() & 0x3F, c.ctrl) << c.ang;
        EXPECT_NEAR(e[0]->Str().Angle(), c.angle, 1e-12) << c.ang;
    }
}

// CMOJISIZE 4 yields height 2 for full-width text. Half-width text gets height 2 only when the
// action atom is present; without it, "abcd" gets height 1. An empty text yields no element. The
// angle −1 comes back as 2π−1, and the anchor bits hold 5, the midpoint code of the anchor table,
// at the given point (3,4).
TEST_F(ReaderTest, CentredTextHeight) {
    struct Case {
        bool rule;
        const char* text;
        size_t count;
        double height;
    } cases[] = {{false, "あい", 1, 2}, {true, "abcd", 1, 2}, {false, "abcd", 1, 1}, {false, "", 0, 0}};
    for (const Case& c : cases) {
        Atoms atoms(c.rule, false);
        z = ZUMEN::Make(1);
        RunReader(Vxr({"CMOJISIZE,4", "CMOJIANG,-1", std::string("CMOJI,3,4,\"") + c.text + "\""}));
        std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), c.count) << c.text;
        if (!c.count) continue;
        EXPECT_DOUBLE_EQ(e[0]->Str().Hight(), c.height);
        EXPECT_EQ(e[0]->Str().DCode(), 1);
        EXPECT_EQ(e[0]->Str().Ctrl() & 0x0F, 5);
        EXPECT_NEAR(e[0]->Str().Angle(), 2 * F_PI - 1, 1e-12);
        EXPECT_EQ(e[0]->pts[0], PT(3, 4));
    }
}

// The two-byte code between A and B is replaced by another two-byte code, and the letters on
// either side are kept.
TEST_F(ReaderTest, SquareMetreSignReplacesItsPrivateCode) {
    // The literal is split after \xD6 because a hex escape would otherwise swallow the following
    // B.
    RunReader(
        Vxr({"MOJI,0,0,10,0,\"A\xF0\xD6"
             "B\""}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 1u);
    // The same split applies here: \x75 followed directly by B would read as one escape.
    EXPECT_EQ(e[0]->Text(),
              "A\x87\x75"
              "B");
}

// For horizontal text, anchors 0, 1 and 2 step along the line (x 0, 5, 10), and adding 4 or 8
// moves the point down by half or all of the height 2. For vertical text, 0, 1 and 2 step across
// by half or all of the width 3 (x 0, 1.5, 3), and 4 or 8 move the point from the line's end
// (0,−10) to its middle and then to its start.
TEST_F(ReaderTest, AnchorsOfTheInsertionPoint) {
    // Horizontal text on (0,0)-(10,0), vertical text on (0,0)-(0,-10); height
    // 2, character width 3. A horizontal reference line lies above a text
    // anchored in the middle or at the top.
    struct Case {
        uint8_t anchor;
        PT horizontal, vertical;
    } cases[] = {
        {0, {0, 0}, {0, -10}}, {1, {5, 0}, {1.5, -10}}, {2, {10, 0}, {3, -10}},
        {4, {0, -1}, {0, -5}}, {5, {5, -1}, {1.5, -5}}, {6, {10, -1}, {3, -5}},
        {8, {0, -2}, {0, 0}},  {9, {5, -2}, {1.5, 0}},  {10, {10, -2}, {3, 0}},
    };
    for (const Case& c : cases) {
        // The arguments are the vertical flag, the two line points, the anchor, the height 2 and
        // the width 3.
        const PT h = VxrRead102::MojiBasePt(false, {0, 0}, {10, 0}, c.anchor, 2, 3);
        const PT v = VxrRead102::MojiBasePt(true, {0, 0}, {0, -10}, c.anchor, 2, 3);
        EXPECT_NEAR(h.x, c.horizontal.x, 1e-12) << int(c.anchor);
        EXPECT_NEAR(h.y, c.horizontal.y, 1e-12) << int(c.anchor);
        EXPECT_NEAR(v.x, c.vertical.x, 1e-12) << int(c.anchor);
        EXPECT_NEAR(v.y, c.vertical.y, 1e-12) << int(c.anchor);
    }
}

// Under VER,1.03, MOJIPNT 5 sets the anchor bits, MOJISIZEHI 1.50 sets the width, and the I1 of
// FONTFLAG sets the italic bit 0x10. The point (5,−1) agrees with anchor 5 in the anchor table.
TEST_F(ReaderTest, ExtensionTextTakesItsAnchorRatioAndItalic) {
    RunReader(Vxr({"VER,1.03", "MOJISIZE,2", "MOJISIZEHI,1.50", "FONTFLAG,B0I1U0", "MOJIPNT,5",
                   "MOJI,0,0,10,0,\"AB\""}),
              1, 0);
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->Str().Ctrl() & 0x3F, 5);
    EXPECT_DOUBLE_EQ(e[0]->Str().Width(), 1.5);
    EXPECT_EQ(e[0]->Str().Font() & 0x30, 0x10);
    EXPECT_EQ(e[0]->pts[0], PT(5, -1));  // half a height below the reference line's middle
}

// Mark 6 has no mapping, so it is drawn from its shape at half the size 2: a circle of radius 1
// and two bars through (1,1). PMK,0 at (5,5) adds nothing, since only four elements come out in
// all. Mark 3 becomes a reference with code 2 and size 2, and block 1 ends up with kind 1.
TEST_F(ReaderTest, PlotMarks) {
    VXRJKN_READ cond;
    cond.mark[5] = 0;  // mark 6 has no mapping
    ASSERT_TRUE(cond.Save());
    RunReader(Vxr({"PMK,6", "PMSIZE,2", "MARK,1,1", "PMK,0", "MARK,5,5", "PMK,3", "MARK,2,2"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0]->code, ELM_CIRCLE);
    EXPECT_DOUBLE_EQ(e[0]->r, 1);
    EXPECT_EQ(e[0]->pts[0], PT(1, 1));
    EXPECT_EQ(e[1]->pts, (std::vector<PT>{{0, 1}, {2, 1}}));  // horizontal bar
    EXPECT_EQ(e[2]->pts, (std::vector<PT>{{1, 2}, {1, 0}}));  // vertical bar
    EXPECT_EQ(e[3]->code, ELM_REF);                           // mark 3 from the database
    EXPECT_EQ(e[3]->refcode, 2);
    EXPECT_DOUBLE_EQ(e[3]->size, 2);
    EXPECT_EQ(z->GetDEM()->Block(1)->kind, 1);
}

// Counts the lines, circles and polylines that each mark number draws at size 2. An unknown number
// such as 99 draws one circle, as mark 0 does.
TEST_F(ReaderTest, DrawMarkShapes) {
    struct Case {
        unsigned mark;
        size_t lines, circles, polylines;
    } cases[] = {{0, 0, 1, 0},  {1, 0, 1, 0},  {2, 0, 1, 0},  {3, 0, 2, 0},  {4, 1, 1, 0},  {5, 1, 1, 0},
                 {6, 2, 1, 0},  {7, 0, 3, 0},  {8, 0, 1, 1},  {9, 0, 1, 1},  {10, 0, 1, 1}, {11, 2, 0, 1},
                 {12, 2, 0, 1}, {13, 0, 1, 1}, {14, 2, 0, 1}, {15, 2, 0, 0}, {99, 0, 1, 0}};
    for (const Case& c : cases) {
        // A fresh store and block per case keeps the counts of one mark apart from the next.
        DEM dem;
        const uint16_t blk = dem.AppendBlk(1);
        VxrRead102::DrawMark(&dem, MTRX(), blk, c.mark, 2, {0, 0});
        size_t lines = 0, circles = 0, polys = 0;
        for (const DEMELM& x : dem.Block(blk)->elems) {
            // Each comparison adds 0 or 1 to its count.
            lines += x.code == ELM_LINE;
            circles += x.code == ELM_CIRCLE;
            polys += x.code == ELM_POLYLINE;
        }
        EXPECT_EQ(lines, c.lines) << c.mark;
        EXPECT_EQ(circles, c.circles) << c.mark;
        EXPECT_EQ(polys, c.polylines) << c.mark;
    }
    DEM dem;
    const uint16_t blk = dem.AppendBlk(1);
    VxrRead102::DrawMark(&dem, MTRX(), blk, 6, 0, {0, 0});
    EXPECT_TRUE(dem.Block(blk)->elems.empty());  // size 0 draws nothing
}

}  // namespace
