// Tests of the double-byte text helpers and the maker font table.
#include <gtest/gtest.h>

#include <string>

#include "dbcstext/dbcstext.h"

namespace {

TEST(Dbcstext, HalfAndFullWidthCounts) {
    struct Case {
        std::string text;
        int16_t half, full;
    };
    const Case cases[] = {{"abc", 3, 0},
                          {"a\x82\xa0" "b", 2, 1},
                          {"\x83\x81\x83\x81", 0, 2},
                          {"a\x82", 2, 0},  // a lead byte alone at the end
                          {std::string(79, 'x') + "\x82\xa0", 80, 0}};  // cut at 80 bytes
    for (const auto& c : cases) {
        int16_t h = -1, f = -1;
        GETCOUNTHANZENSTRING(c.text, h, f);
        EXPECT_EQ(h, c.half) << c.text;
        EXPECT_EQ(f, c.full) << c.text;
    }
}

TEST(Dbcstext, SearchMatchesAtCharacterStartsOnly) {
    EXPECT_EQ(POSCAHRSTRING("\\", "ソ\\"), 3);
    EXPECT_EQ(POSCAHRSTRING(" ", "ab c"), 3);
    EXPECT_EQ(POSCAHRSTRING("x", "abc"), 0);
    EXPECT_EQ(POSCAHRSTRING("", "abc"), 0);
    EXPECT_EQ(POSCAHRLONGSTRING("　", "a　b"), 2);
    // The short form sees 80 bytes only.
    EXPECT_EQ(POSCAHRSTRING("x", std::string(80, 'a') + "x"), 0);
    EXPECT_EQ(POSCAHRLONGSTRING("x", std::string(80, 'a') + "x"), 81);
}

TEST(Dbcstext, CopyEndsOnACharacterBoundary) {
    std::string d;
    STRINGCOPY2("ABC表", 1, 4, d);
    EXPECT_EQ(d, "ABC");
    STRINGCOPY2("ABC表", 1, 5, d);
    EXPECT_EQ(d, "ABC表");
    STRINGCOPY2("ABC", 2, 9, d);
    EXPECT_EQ(d, "BC");
    STRINGCOPY2("ABC", 9, 1, d);
    EXPECT_EQ(d, "");
}

TEST(Dbcstext, MakerFonts) {
    int16_t hankaku = -1;
    std::string n1, n2;
    EXPECT_EQ(GETQOBFONTINFOMATION(101, hankaku, n1, n2), 0);
    EXPECT_EQ(n1, "ＭＳ ゴシック");
    EXPECT_EQ(hankaku, 1);
    EXPECT_EQ(GETQOBFONTINFOMATION(2, hankaku, n1, n2), 0);
    EXPECT_EQ(n1, "高品位体");
    EXPECT_EQ(GETQOBFONTINFOMATION(5, hankaku, n1, n2), 1);
}

}  // namespace
