// The shared helpers of PtAttr and PtAttr2: character counts, label cuts that
// never split a double-byte character, the CAD data folder read at full size,
// bounded number formatting and rounding of huge and non-finite values.
#include "ptattr/attrcommon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"

namespace {

TEST(CountHalfWidth, CountsByLeadBytes) {
    struct Case {
        const char* text;
        int dbl, sgl;
    } const cases[] = {
        {"", 0, 0},
        {"X=", 0, 2},
        {"座標X", 2, 1},
        {"ｱｲｳ", 0, 3},   // half-width katakana are single bytes
        {"\x81", 1, 0},  // a lead byte at the end still counts
        {"ab\x83\x5C"
         "c",
         1, 3},  // "ソ": its 0x5C trail byte is not counted
    };
    for (const Case& c : cases) {
        int dbl = -1, sgl = -1;
        ptattr::CountHalfWidth(c.text, dbl, sgl);
        EXPECT_EQ(dbl, c.dbl) << c.text;
        EXPECT_EQ(sgl, c.sgl) << c.text;
    }
}

TEST(CutLabel, CutsAtTheLastWholeCharacterWithinNineBytes) {
    struct Case {
        std::string in, out;
    } const cases[] = {
        {"X=", "X="},
        {"ＡＢＣＤ", "ＡＢＣＤ"},    // 8 bytes
        {"ＡＢＣＤＥ", "ＡＢＣＤ"},  // 10 bytes: the fifth does not fit
        {"aＡＢＣＤ", "aＡＢＣＤ"},  // exactly 9
        {"abＡＢＣＤ", "abＡＢＣ"},  // the 9th byte would be a lead byte
        {"123456789012", "123456789"},
    };
    for (const Case& c : cases) EXPECT_EQ(ptattr::CutLabel(c.in), c.out);
    char buf[10];
    std::memset(buf, 'x', sizeof buf);
    ptattr::StoreLabel(buf, sizeof buf, "abＡＢＣＤ");
    EXPECT_STREQ(buf, "abＡＢＣ");
}

TEST(CadDataFolder, ReadsTheFullPathAndRefusesATruncatedOne) {
    karvo_testing::TempHostRoot root;
    std::string folder;
    ASSERT_TRUE(ptattr::CadDataFolder("\\Karvo\\System\\CadData", folder));
    EXPECT_EQ(folder, "\\Karvo\\System\\CadData");

    // 100 bytes: longer than the 60 a short read would take, and used whole.
    const std::string longer = "D:\\" + std::string(97, 'd');
    XWRITEPRIVATEPROFILESTRING("Path", "CadData", longer.c_str());
    ASSERT_TRUE(ptattr::CadDataFolder("\\Karvo\\System\\CadData", folder));
    EXPECT_EQ(folder, longer);
    EXPECT_EQ(ptattr::PlotMarkFile(), longer + "\\SDB.PMF");

    XWRITEPRIVATEPROFILESTRING("Path", "CadData", ("D:\\" + std::string(300, 'd')).c_str());
    EXPECT_FALSE(ptattr::CadDataFolder("\\Karvo\\System\\CadData", folder));
    EXPECT_EQ(folder, "");
    EXPECT_EQ(ptattr::PlotMarkFile(), "");
}

TEST(FormatFixed, BoundedForHugeAndNonFiniteValues) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        int width, decimals;
        std::string out;
    } const cases[] = {
        {12.3456, 9, 3, "   12.346"},   {-0.5, 1, 0, "-0"},  // printf rounds halves to even
        {std::nan(""), 6, 2, "   NaN"}, {inf, 2, 2, "INF"}, {-inf, 6, 2, "  -INF"},
    };
    for (const Case& c : cases) EXPECT_EQ(ptattr::FormatFixed(c.v, c.width, c.decimals), c.out) << c.v;
    const std::string huge = ptattr::FormatFixed(1e300, 305, 3);
    EXPECT_EQ(huge.size(), 305u);
    EXPECT_EQ(huge.substr(0, 2), "10");
    EXPECT_EQ(huge.substr(huge.size() - 4), ".000");
}

TEST(RoundValue, RoundsHalvesAwayFromZeroAndLeavesHugeValues) {
    EXPECT_DOUBLE_EQ(ptattr::RoundValue(1.2345, 3), 1.235);
    EXPECT_DOUBLE_EQ(ptattr::RoundValue(-1.2345, 3), -1.235);
    EXPECT_DOUBLE_EQ(ptattr::RoundValue(2.5, 0), 3.0);
    EXPECT_EQ(ptattr::RoundValue(1e300, 4), 1e300);
    EXPECT_TRUE(std::isnan(ptattr::RoundValue(std::nan(""), 3)));
    EXPECT_TRUE(std::isinf(ptattr::RoundValue(std::numeric_limits<double>::infinity(), 3)));
}

TEST(GetFontName, ReadsFontNameDizWithTheDefaultForMissingEntries) {
    karvo_testing::TempHostRoot root;
    root.WriteFile("drives/c/KARVO/SYSTEM/FONTNAME.DIZ",
                   "[STR_NAMEID]\r\n0=ＭＳ 明朝\r\n1=" + std::string(200, 'f') + "\r\n");
    char name[128];
    ptattr::GetFontName(0, name);
    EXPECT_STREQ(name, "ＭＳ 明朝");
    ptattr::GetFontName(1, name);
    EXPECT_EQ(std::string(name), std::string(127, 'f'));
    ptattr::GetFontName(5, name);
    EXPECT_STREQ(name, "ＭＳ ゴシック");
}

}  // namespace
