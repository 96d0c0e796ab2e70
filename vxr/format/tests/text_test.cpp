// The shared text helpers, the arrow-end flags and the SLN name tables.
#include "vxr/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"

namespace {

// The cases fix DelStr's rules: `count` bytes go from `pos` ("ABCDEF", 1, 2 drops "BC" and leaves
// "ADEF"), a count past the end cuts to the end ("ABCDEF", 4, 10 gives "ABCD"), and a position at
// the end or below zero leaves the string unchanged.
TEST(TextHelpers, DelStrCutSpaceAndPrefix) {
    struct Case {
        const char* in;
        int pos, count;
        const char* out;
    } cases[] = {
        {"ABCDEF", 1, 2, "ADEF"}, {"ABCDEF", 4, 10, "ABCD"}, {"ABC", 3, 1, "ABC"}, {"ABC", -1, 1, "ABC"}};
    for (const Case& c : cases) {
        char buf[16];
        std::strcpy(buf, c.in);
        DelStr(buf, c.pos, c.count);
        EXPECT_STREQ(buf, c.out) << c.in << " " << c.pos << " " << c.count;
    }
    // CutSpace removes every single-byte blank, runs of blanks included, and keeps each
    // double-byte character whole.
    char s[32] = " A B  漢 C ";
    CutSpace(s);
    EXPECT_STREQ(s, "AB漢C");
    char line[6] = "LINE";
    // AddPrefixP puts 'P' in front and returns 1 only when the result and its terminator fit the
    // size given. "LINE" grows to 5 bytes plus the terminator, exactly the 6 of `line`. A second
    // 'P' would need 7.
    EXPECT_EQ(AddPrefixP(line, sizeof line), 1);
    EXPECT_STREQ(line, "PLINE");
    EXPECT_EQ(AddPrefixP(line, sizeof line), 0);  // no room: unchanged
    EXPECT_STREQ(line, "PLINE");
}

// HanToZen writes at most the buffer's size, terminator included. Each full-width character takes
// 2 bytes, so a 6-byte buffer holds two (4 bytes plus the terminator), and the third one of
// "ABCDE" is cut.
TEST(TextHelpers, HanToZenIsBoundedByTheBuffer) {
    char s[32] = "A1 \xB6\xDE\xCA\xDF\"";  // A 1 blank ｶﾞ ﾊﾟ "
    EXPECT_EQ(HanToZen(s, sizeof s), 1);
    EXPECT_STREQ(s, "Ａ１\x81\x40ガパ\x81\x68");
    char small[6] = "ABCDE";
    HanToZen(small, sizeof small);  // room for two full-width characters only
    EXPECT_STREQ(small, "ＡＢ");
}

// The counters start at -1, so the empty case also shows that CountZenHan writes both outputs.
// Here two double-byte characters count as wide, and the three single bytes count as narrow.
TEST(TextHelpers, CountZenHan) {
    int wide = -1, narrow = -1;
    CountZenHan("漢字ab\xB1", &wide, &narrow);
    EXPECT_EQ(wide, 2);
    EXPECT_EQ(narrow, 3);
    CountZenHan("", &wide, &narrow);
    EXPECT_EQ(wide + narrow, 0);
}

// A lead byte with no trail byte at the end is dropped. A lone byte that starts no pair stays. A
// `length` of 3 cuts before a two-byte character rather than through it.
TEST(TextHelpers, ChgMojiGaiji) {
    struct Case {
        std::string in;
        size_t length;
        std::string out;
    } cases[] = {
        {"A\xF0\xD6" "B", 127, "A\x87\x75" "B"},
        {"\xF0\xD6\xF0\xD6", 127, "\x87\x75\x87\x75"},
        {"\x82\xA0\xF0", 127, "\x82\xA0"},      // a lead byte at the end is dropped
        {"\xD6\xF0\xD6", 127, "\xD6\x87\x75"},  // a single byte stays
        {"AB\x82\xA0", 3, "AB"},                 // cut at a character boundary
        {"", 127, ""},
    };
    for (const Case& c : cases) {
        char buf[128];
        std::snprintf(buf, sizeof buf, "%s", c.in.c_str());
        ChgMojiGaiji(buf, c.length);
        EXPECT_EQ(std::string(buf), c.out) << c.in;
    }
}

// Checks every flag byte against the rule. Bit 0 gives kind 2. Otherwise bits 1 and 2 together
// give 3, or 4 with bit 3 too, and either one alone gives 1. For example, 14 gives 4. The line
// mode is 1 while bit 5 is clear, else 3 with bit 6 and 2 without it (0x60 gives 3).
TEST(TextHelpers, ArrowFlagsOverEveryByte) {
    for (int f = 0; f < 256; ++f) {
        int kind = 0;
        if (f & 1)
            kind = 2;
        else if ((f & 6) == 6)
            kind = (f & 8) ? 4 : 3;
        else if (f & 6)
            kind = 1;
        EXPECT_EQ(ArwFlgToYkind(static_cast<uint8_t>(f)), kind) << f;
        const int mode = !(f & 0x20) ? 1 : (f & 0x40) ? 3 : 2;
        EXPECT_EQ(ArwFlgToLnMode(static_cast<uint8_t>(f)), mode) << f;
    }
}

// The expected names show a remark going to number a*16+b+1 of the last "[a:b]" before it. Before
// any bracket it goes to 1, [1:2] gives 19 and [0:5] gives 6. A later remark at the same number
// replaces the earlier one.
TEST(NameTable, PositionsAndRemarks) {
    MakeTblc t;
    t.Read(
        "REMARK:\"FIRST\"\n[1:2]\nREMARK:\"ABC\"\n[99:0]\nREMARK:\"OUTSIDE\"\n[0:5]\nREMARK:\"SIX\"\n"
        "REMARK:\"SIX AGAIN\"\n[0:7]\nREMARK:\"NO LF\"");
    EXPECT_STREQ(t.GetName(1), "FIRST");
    EXPECT_STREQ(t.GetName(19), "ABC");
    EXPECT_STREQ(t.GetName(6), "SIX AGAIN");
    EXPECT_STREQ(t.GetName(8), "未定義");  // its last line has no LF
    EXPECT_STREQ(t.GetName(0), "未定義");
    EXPECT_STREQ(t.GetName(256), "未定義");  // 256 is 0 as an 8-bit number
    // No other number is set, so the remark under [99:0] is dropped rather than wrapped into the
    // 256 entries.
    for (unsigned n = 1; n <= 256; ++n)
        if (n != 1 && n != 19 && n != 6) {
            EXPECT_STREQ(t.Entry(n), "未定義") << n;
        }
}

// Of the 127 bytes kept, `REMARK:"` takes 8, leaving 119 of the 200 N's and no closing quote.
TEST(NameTable, LongLinesAreCutAt127Bytes) {
    MakeTblc t;
    std::string name(200, 'N');
    t.Read("[0:3]\nREMARK:\"" + name + "\"\n");
    EXPECT_EQ(std::string(t.GetName(4)), std::string(127 - 8, 'N'));
}

TEST(NameTable, FromTheSystemFolderAndTheSlnSetting) {
    karvo_testing::TempHostRoot root;
    hostenv::Reset();
    ASSERT_TRUE(hostenv::EnsureHostFolders());
    root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/SDB1000.SLN", "[0:1]\r\nREMARK:\"境界線\"\r\n");
    // With no SlnFile setting, GetSlnFileName gives SDB.SLN. The setting 2 selects SDB1000.SLN and
    // 1 selects SDB500.SLN.
    EXPECT_EQ(GetSlnFileName(), "SDB.SLN");
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("CadCmd", "SlnFile", 2));
    EXPECT_EQ(GetSlnFileName(), "SDB1000.SLN");
    XWRITEPRIVATEPROFILEINT("CadCmd", "SlnFile", 1);
    EXPECT_EQ(GetSlnFileName(), "SDB500.SLN");
    // The table is read by name from the system CADDATA folder, and its CR LF line ends are
    // accepted. A file that cannot be found leaves every name undefined.
    MakeTblc t("SDB1000.SLN");
    EXPECT_STREQ(t.GetName(2), "境界線");
    MakeTblc missing("NONE.SLN");
    EXPECT_STREQ(missing.GetName(2), "未定義");
}

}  // namespace
