// PtAttr2's settings in [PtAttrII] and the texts of one picked place: integer
// digits (NaN, infinity, 1e300), label padding with and without the
// half-width rule, the block position table and the text width.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "ptattr/PtAttr2.h"
#include "win/winapi.h"

namespace {

// Fixture for the PtAttrII settings and the text helpers. It also owns the global atom
// HANKAKU_ACTION, whose presence switches the half-width rule on for FormatPointInfo and
// PointInfoTextWidth.
class PointInfoTest : public ::testing::Test {
protected:
    // The atom is global to the system, so it is deleted after every test; otherwise a later test
    // would inherit the rule.
    void TearDown() override { Rule(false); }
    // Adds the atom once and remembers its handle, and deletes only an atom this fixture added, so
    // repeated calls with the same value do nothing.
    void Rule(bool on) {
        if (on && !atom_) atom_ = GlobalAddAtom("HANKAKU_ACTION");
        if (!on && atom_) {
            GlobalDeleteAtom(atom_);
            atom_ = 0;
        }
    }
    std::string Ini(const char* key) {
        char buf[64] = {};
        XGETPRIVATEPROFILESTRING("PtAttrII", key, "<none>", buf, sizeof buf);
        return buf;
    }
    karvo_testing::TempHostRoot root;
    ATOM atom_ = 0;
};

// Load must overwrite every field, even ones holding junk, with the section defaults when nothing
// is stored. A save followed by a load must then give back each value as written, including
// out-of-range ones such as Keta -2 and PmkCode 200.
TEST_F(PointInfoTest, SectionDefaultsAndRoundTrip) {
    PointInfoSettings s;
    // Non-default values set before loading show that Load replaces them rather than leaving them
    // in place.
    s.PmkSw = 0;
    s.Keta = 9;
    s.StrSize = 5.0;
    std::strcpy(s.XMonji, "junk");
    LoadPointInfoSettings(s);
    EXPECT_EQ(s.QSw, 0);
    EXPECT_EQ(s.PmkSw, 1);
    EXPECT_EQ(s.PmkCode, 1);
    EXPECT_EQ(s.Layer, 1);
    EXPECT_EQ(s.Color, 1);
    EXPECT_EQ(s.HKFlag, 0);
    EXPECT_EQ(s.MjFlag, 0);
    EXPECT_EQ(s.BAFlag, 1);
    EXPECT_EQ(s.Keta, 3);
    EXPECT_EQ(s.StrSize, 2.0);
    EXPECT_EQ(s.PmkSize, 2.0);
    EXPECT_EQ(s.Font, 0);
    EXPECT_STREQ(s.XMonji, "X=");
    EXPECT_STREQ(s.YMonji, "Y=");

    s.QSw = 1;
    s.PmkCode = 200;
    s.Layer = 16;
    s.Color = 31;
    s.HKFlag = 7;
    s.MjFlag = 1;
    s.BAFlag = 2;
    s.Keta = -2;
    s.StrSize = 1.23456789012345;
    s.PmkSize = 7.5;
    s.Font = 6;
    std::strcpy(s.XMonji, "東=");
    SavePointInfoSettings(s);
    EXPECT_EQ(Ini("Keta"), "-2");
    EXPECT_EQ(Ini("StrSize"), "1.23456789");  // ten significant digits
    EXPECT_EQ(Ini("PmkSize"), "7.5");

    PointInfoSettings again;
    LoadPointInfoSettings(again);
    EXPECT_EQ(again.QSw, 1);
    EXPECT_EQ(again.PmkCode, 200);
    EXPECT_EQ(again.Layer, 16);
    EXPECT_EQ(again.Color, 31);
    EXPECT_EQ(again.HKFlag, 7);
    EXPECT_EQ(again.MjFlag, 1);
    EXPECT_EQ(again.BAFlag, 2);
    EXPECT_EQ(again.Keta, -2);
    // Only ten significant digits are stored, so the reloaded size equals the shortened
    // 1.23456789, not the value that was set.
    EXPECT_DOUBLE_EQ(again.StrSize, 1.23456789);
    EXPECT_EQ(again.PmkSize, 7.5);
    EXPECT_EQ(again.Font, 6);
    EXPECT_STREQ(again.XMonji, "東=");
}

// Stored labels longer than the field are cut. The digit label keeps nine characters, and the
// mixed label stops before the wide character that would not fit whole. A stored colour of 257
// keeps only its low byte: 257 & 0xFF = 1.
TEST_F(PointInfoTest, LabelsAreCutAtAWholeCharacterAndValuesKeepTheirLowByte) {
    XWRITEPRIVATEPROFILESTRING("PtAttrII", "XMonji", "abＡＢＣＤ");
    XWRITEPRIVATEPROFILESTRING("PtAttrII", "YMonji", "123456789012");
    XWRITEPRIVATEPROFILESTRING("PtAttrII", "Color", "257");
    XWRITEPRIVATEPROFILESTRING("PtAttrII", "StrSize", "junk");
    PointInfoSettings s;
    LoadPointInfoSettings(s);
    EXPECT_STREQ(s.XMonji, "abＡＢＣ");
    EXPECT_STREQ(s.YMonji, "123456789");
    EXPECT_EQ(s.Color, 1);
    EXPECT_EQ(s.StrSize, 0.0);  // atof of a broken value; the dialog's range applies
}

// IntegerDigits counts the digits of the larger integer part of x and y and adds one for a minus
// sign. For example, -12345.678 beside 99999 gives 5 + 1 = 6, NaN counts 1, -infinity counts 2,
// and 1e300 counts 301.
TEST(IntegerDigitsTest, LargerCountWithSignAndBounds) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double x, y;
        int digits;
    } const cases[] = {
        {-0.5, 0.0, 2},  // one for the position, one for the sign
        {0.0, 0.0, 1},          {12345.678, 1.0, 5}, {-12345.678, 99999.0, 6}, {0.001, 0.0, 1},
        {std::nan(""), 1.0, 1}, {-inf, 0.0, 2},      {1e300, 0.0, 301},
    };
    // On a failure, the case's x and y are printed beside the mismatch.
    for (const Case& c : cases) EXPECT_EQ(IntegerDigits(c.x, c.y), c.digits) << c.x << " " << c.y;
}

// With MjFlag on, labels go before the value (BAFlag 1) or after it (BAFlag 2), and the shorter
// label is padded to the longer one. Without the rule, each missing character costs one space: "Y"
// beside "座標X" gets two trailing spaces.
TEST_F(PointInfoTest, FormatPadsTheShorterLabel) {
    struct Case {
        bool rule;
        int ba;
        const char* xl;
        const char* yl;
        const char* xt;
        const char* yt;
    } const cases[] = {
        {true, 1, "Ｘ", "座標Y", "Ｘ　 1.000", "座標Y2.000"},  // 2 bytes beside 5
        {false, 1, "X=", "座標Y", "X= 1.000", "座標Y2.000"},   // one space per missing character
        {false, 2, "座標X", "Y", "1.000座標X", "2.000Y  "},
        {true, 2, "X=", "Y=", "1.000X=", "2.000Y="},
    };
    for (const Case& c : cases) {
        // The rule is set per case because FormatPointInfo reads the atom when it is called.
        Rule(c.rule);
        PointInfoSettings s;
        s.MjFlag = 1;
        s.BAFlag = c.ba;
        std::strcpy(s.XMonji, c.xl);
        std::strcpy(s.YMonji, c.yl);
        std::string x, y;
        FormatPointInfo(x, y, 5, s, PT(1.0, 2.0));
        EXPECT_EQ(x, c.xt);
        EXPECT_EQ(y, c.yt);
    }
    // Keta 0 with the width IntegerDigits(-0.4, 12.0) + 0 + 1 = 2 + 0 + 1 = 3: -0.4 rounds to "-0"
    // and is right-aligned to " -0".
    PointInfoSettings s;
    s.Keta = 0;
    std::string x, y;
    FormatPointInfo(x, y, IntegerDigits(-0.4, 12.0) + 0 + 1, s, PT(-0.4, 12.0));
    EXPECT_EQ(x, " -0");  // D + K + 1 also with no decimals
    EXPECT_EQ(y, " 12");
    // NaN and infinity are written as "NaN" and "INF", right-aligned in the given width of 4.
    FormatPointInfo(x, y, 4, s, PT(std::nan(""), std::numeric_limits<double>::infinity()));
    EXPECT_EQ(x, " NaN");
    EXPECT_EQ(y, " INF");
}

// HKFlag picks where the text goes around the point (100, 50), given the arguments 2 and 5.0.
// Flags 0 to 7 go round it starting at the right, with x taken from +2, -5 and -12 and y from -4,
// 0 and +4. Flag 8 leaves the point as it is.
TEST(PlacePointInfoTextTest, PositionTable) {
    struct Case {
        int flag;
        double x, y;
    } const cases[] = {{0, 102, 50}, {1, 102, 46}, {2, 95, 46},  {3, 88, 46}, {4, 88, 50},
                       {5, 88, 54},  {6, 95, 54},  {7, 102, 54}, {8, 100, 50}};
    for (const Case& c : cases) {
        PointInfoSettings s;
        s.HKFlag = c.flag;
        PT p(100, 50);
        PlacePointInfoText(s, p, 2, 5.0);
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.flag;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.flag;
    }
}

// Without the rule every character counts one: "X=12.000" measures 8. With the rule a narrow
// character counts one half and a wide one a whole: 8 / 2 = 4, and 2 + 3 / 2 = 3.5.
TEST_F(PointInfoTest, TextWidthByTheRule) {
    EXPECT_EQ(PointInfoTextWidth("X=12.000"), 8.0);
    EXPECT_EQ(PointInfoTextWidth("座標1.0"), 5.0);
    Rule(true);
    EXPECT_EQ(PointInfoTextWidth("X=12.000"), 4.0);
    EXPECT_EQ(PointInfoTextWidth("座標1.0"), 3.5);
}

}  // namespace
