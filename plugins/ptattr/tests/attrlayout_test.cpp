// Where PtAttr writes one point's annotation: the block position by HKFlag and
// number of lines, the common value field, label padding with and without the
// half-width rule, and texts of huge and non-finite coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "drawing/symbolbank.h"
#include "karvo_testing/host_root.h"
#include "ptattr/PtAttr.h"
#include "win/winapi.h"

namespace {

// Switches the half-width rule by adding or removing the HANKAKU_ACTION atom. HalfWidthRule also
// needs HANKAKU_SLEEP to be absent, which this fixture never adds.
class HalfWidth : public ::testing::Test {
protected:
    // The atom is global, so it is removed after every test or the rule would stay on for the
    // tests that follow.
    void TearDown() override { Rule(false); }
    void Rule(bool on) {
        if (on && !atom_) atom_ = GlobalAddAtom("HANKAKU_ACTION");
        if (!on && atom_) {
            GlobalDeleteAtom(atom_);
            atom_ = 0;
        }
    }
    karvo_testing::TempHostRoot root;
    ATOM atom_ = 0;
};

ZAHYOU_REC Rec(double x, double y, double z, const char* name) {
    ZAHYOU_REC r;
    r.x = x;
    r.y = y;
    r.z = z;
    // At most sizeof name - 1 bytes are copied; the last byte stays as the record's own
    // initialisation set it.
    std::strncpy(r.name, name, sizeof r.name - 1);
    return r;
}

using AttachLabelTest = HalfWidth;

TEST_F(AttachLabelTest, PadsToTheWidthOnEitherSide) {
    struct Case {
        bool rule;
        int side;
        unsigned width;
        const char* label;
        const char* out;
    } const cases[] = {
        {false, 1, 4, "X=", "X=12.000"},     {false, 2, 4, "X=", "12.000X="},
        {false, 1, 6, "X=", "X= 12.000"},  // one space fills two columns
        {false, 2, 6, "X=", "12.000X= "},    {false, 1, 7, "X=", "X=  12.000"},  // an odd column rounds up
        {true, 1, 5, "X=", "X=　 12.000"},  // full-width, then half-width
        {true, 2, 6, "X=", "12.000X=　　"},  {true, 1, 2, "X=", "X=12.000"},
        {true, 1, 0, "", "12.000"},          {false, 2, 0, "", "12.000"},
        {false, 1, 4, "座標", "座標12.000"},
    };
    // Rule changes the atom only when the wanted state differs, so each case runs under its own
    // rule. Side 1 puts the label in front of the value and side 2 after it.
    for (const Case& c : cases) {
        Rule(c.rule);
        std::string text = "12.000";
        AttachLabel(c.side, text, c.width, c.label);
        EXPECT_EQ(text, c.out) << c.rule << " " << c.side << " " << c.width << " " << c.label;
    }
}

TEST_F(AttachLabelTest, LabelWidthCountsColumnsByTheRule) {
    Rule(false);
    // The widest label decides. "座標X" gives 3 × 2 = 6 columns with the rule off and 2 × 2 + 1 = 5
    // with it on, both more than "X=".
    EXPECT_EQ(LabelWidth("X=", "座標X", ""), 6u);  // two columns per character
    Rule(true);
    EXPECT_EQ(LabelWidth("X=", "座標X", ""), 5u);  // half-width characters count one
    EXPECT_EQ(LabelWidth("", "", ""), 0u);
}

TEST(ValueFormat, FieldIsDigitsPlusDecimalsPlusPoint) {
    // Field width is digits plus decimals plus one for the point, so 5 + 3 + 1 = 9; with no
    // decimals the point is dropped and the width is 5.
    EXPECT_EQ(ValueFormat(5, 3), "%9.3f");
    EXPECT_EQ(ValueFormat(5, 0), "%5.0f");  // no fraction, no point
    EXPECT_EQ(ValueFormat(1, 4), "%6.4f");
}

TEST(ValueDigits, LargestOfTheSwitchedValues) {
    AttrSettings s;
    // Only switched-on values count. 12345.679 needs 5 digits; -0.5 needs 1; -123 needs 4 with its
    // sign; with X off, -10.5 needs 3; with all three off the result is 0; and 1e300 needs 301.
    EXPECT_EQ(ValueDigits(s, 12345.679, -0.5, 3.0), 5);
    EXPECT_EQ(ValueDigits(s, -0.5, -0.25, 0.0), 1);  // point position 0 plus the sign
    EXPECT_EQ(ValueDigits(s, 0.0, 0.0, 0.0), 1);
    EXPECT_EQ(ValueDigits(s, -123.0, 5.0, 5.0), 4);
    s.XSw = 0;
    EXPECT_EQ(ValueDigits(s, 12345.679, -0.5, 3.0), 1);
    EXPECT_EQ(ValueDigits(s, 12345.679, -10.5, 3.0), 3);
    s.YSw = s.ZSw = 0;
    EXPECT_EQ(ValueDigits(s, 12345.679, -0.5, 3.0), 0);
    EXPECT_EQ(ValueDigits(AttrSettings(), 1e300, 0, 0), 301);
}

using LayoutTest = HalfWidth;

// Block positions for h = 2, K = 3 at paper (100, 50): n = 5 all switches
// (D = 5, w = 10), n = 3 number, name and X (w = 10), n = 1 the number only
// (D = 0, w = 5).
TEST_F(LayoutTest, BlockPositionByFlagAndLines) {
    struct Case {
        int lines;
        int flag;
        double x, y;
    } const cases[] = {
        {5, 0, 102, 53}, {5, 1, 102, 46}, {5, 2, 90, 46},  {5, 3, 80, 46},  {5, 4, 80, 53}, {5, 5, 80, 60},
        {5, 6, 90, 60},  {5, 7, 102, 60}, {5, 8, 100, 50}, {3, 0, 102, 51}, {3, 2, 90, 46}, {3, 5, 80, 56},
        {3, 7, 102, 56}, {1, 0, 102, 49}, {1, 1, 102, 46}, {1, 2, 95, 46},  {1, 3, 90, 46}, {1, 4, 90, 49},
        {1, 5, 90, 52},  {1, 6, 95, 52},  {1, 7, 102, 52}, {1, 8, 100, 50},
    };
    // The same record serves every case; only HKFlag and the switches that set the line count
    // change.
    const ZAHYOU_REC rec = Rec(12345.6789, -0.5, 3.0, "P1");
    for (const Case& c : cases) {
        AttrSettings s;
        s.HKFlag = c.flag;
        // Three lines drop Y and Z; one line also drops the name and X, which leaves only the
        // number.
        if (c.lines <= 3) s.YSw = s.ZSw = 0;
        if (c.lines == 1) s.NameSw = s.XSw = 0;
        const std::vector<AttrLine> lines = LayoutAttributes(s, 7, rec, PT(100, 50));
        ASSERT_EQ(static_cast<int>(lines.size()), c.lines);
        EXPECT_NEAR(lines[0].paper.x, c.x, 1e-9) << c.lines << " " << c.flag;
        EXPECT_NEAR(lines[0].paper.y, c.y, 1e-9) << c.lines << " " << c.flag;
        for (size_t i = 1; i < lines.size(); ++i) {
            EXPECT_NEAR(lines[i].paper.x, c.x, 1e-9);
            // Every following line keeps the first line's x and sits one text height, 2.0, lower
            // than the line before.
            EXPECT_NEAR(lines[i].paper.y, c.y - 2.0 * i, 1e-9);
        }
    }
}

TEST_F(LayoutTest, TextsAreRightAlignedInACommonField) {
    AttrSettings s;
    const std::vector<AttrLine> lines = LayoutAttributes(s, 7, Rec(12345.6789, -0.5, 3.0, "P1"), PT(0, 0));
    ASSERT_EQ(lines.size(), 5u);
    // Number and name are not padded; the coordinates share the 9-character field of "%9.3f", so
    // -0.5 becomes "   -0.500".
    EXPECT_EQ(lines[0].text, "7");
    EXPECT_EQ(lines[1].text, "P1");
    EXPECT_EQ(lines[2].text, "12345.679");
    EXPECT_EQ(lines[3].text, "   -0.500");
    EXPECT_EQ(lines[4].text, "    3.000");

    // With KETA 0 the field is "%5.0f", and values are rounded before formatting, so -0.5 gives -1
    // where printf alone would print "-0".
    s.KETA = 0;
    const std::vector<AttrLine> whole = LayoutAttributes(s, 7, Rec(12345.6789, -0.5, 3.0, "P1"), PT(0, 0));
    EXPECT_EQ(whole[2].text, "12346");
    EXPECT_EQ(whole[3].text, "   -1");  // -0.5 rounds away from zero first
    EXPECT_EQ(whole[4].text, "    3");
}

TEST_F(LayoutTest, EmptyNameGivesNoLineAndLabelsWidenTheBlock) {
    AttrSettings s;
    char x[10] = "X=", y[10] = "Y=", z[10] = "Z=";
    s.XMonji = x;
    s.YMonji = y;
    s.ZMonji = z;
    s.MjFlag = 1;
    s.HKFlag = 3;
    // The empty name adds no line, so four lines remain.
    const std::vector<AttrLine> lines = LayoutAttributes(s, 1, Rec(1.0, 2.0, 3.0, ""), PT(100, 50));
    ASSERT_EQ(lines.size(), 4u);  // number, X, Y, Z
    EXPECT_EQ(lines[1].text, "X=1.000");
    // W = 4 columns: w = 4 * 0.5 + 2 + 3 + 1 = 8 text heights.
    EXPECT_NEAR(lines[0].paper.x, 100 - 8 * 2.0, 1e-9);
    Rule(true);
    // Under the rule: w = 2 * 0.5 + 2 + (3 + 1) * 0.5 = 5.
    EXPECT_NEAR(LayoutAttributes(s, 1, Rec(1.0, 2.0, 3.0, ""), PT(100, 50))[0].paper.x, 100 - 5 * 2.0, 1e-9);

    // With every label empty and BAFlag 2, the text is the bare value.
    x[0] = y[0] = z[0] = '\0';
    s.BAFlag = 2;
    EXPECT_EQ(LayoutAttributes(s, 1, Rec(1.0, 2.0, 3.0, ""), PT(0, 0))[1].text, "1.000");
}

TEST_F(LayoutTest, HugeAndNonFiniteCoordinatesFormatWithoutOverrun) {
    AttrSettings s;
    s.NoSw = s.NameSw = 0;
    const double inf = std::numeric_limits<double>::infinity();
    // With number and name off, X, Y and Z remain. The field is 301 digits + 3 decimals + 1 point
    // = 305, and NaN and -INF are padded to the same width.
    const std::vector<AttrLine> lines = LayoutAttributes(s, 1, Rec(1e300, std::nan(""), -inf, ""), PT(0, 0));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text.size(), 301u + 4u);
    EXPECT_EQ(lines[0].text.substr(0, 2), "10");
    EXPECT_EQ(lines[1].text, std::string(301 + 4 - 3, ' ') + "NaN");
    EXPECT_EQ(lines[2].text, std::string(301 + 4 - 4, ' ') + "-INF");
}

TEST(ZahyouTbl, KeepsTenThousandNumbersAndDropsTheRest) {
    ZAHYOU_TBL list(nullptr);
    // Five appends past the limit are dropped; the numbers kept stay in order, ending at 9999.
    for (uint16_t n = 0; n < 10005; ++n) list.Append(n);
    EXPECT_EQ(list.Count(), 10000);
    EXPECT_EQ(list.numbers.back(), 9999);
    EXPECT_FALSE(list.Append(1));
}

TEST(ZahyouMng, GetSrchAndNameCut) {
    ZAHYOU_MNG m;
    // Set refuses number 64000, and the test checks that it returns false.
    EXPECT_FALSE(m.Set(64000, 0, 0, 0, "x"));
    ASSERT_TRUE(m.Set(5, 10, 20, 1, "ＡＢＣＤＥＦＧＨＩＪ"));  // 20 bytes: the last does not fit
    ASSERT_TRUE(m.Set(9, 13, 24, 1, "B"));
    ZAHYOU_REC r;
    ASSERT_TRUE(m.Get(5, &r));
    EXPECT_STREQ(r.name, "ＡＢＣＤＥＦＧＨＩ");
    EXPECT_FALSE(m.Get(6, &r));
    // (12,23) is √2 ≈ 1.4 from number 9 at (13,24) and √13 ≈ 3.6 from number 5 at (10,20), so 9 is
    // returned. (5000,5000) is farther than 1000 from both, which gives kNone.
    EXPECT_EQ(m.Srch(PT(12, 23), 1000.0), 9);  // the nearer one
    EXPECT_EQ(m.Srch(PT(10, 20), 1000.0), 5);
    EXPECT_EQ(m.Srch(PT(5000, 5000), 1000.0), ZAHYOU_MNG::kNone);
}

}  // namespace
