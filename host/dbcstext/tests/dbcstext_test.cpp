// Tests of the double-byte text helpers and the maker font table.
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <string>

#include "dbcstext/dbcstext.h"

namespace {

// Each two-byte character counts once as full width and every other byte as half width. A lead
// byte with nothing after it counts as half width. Only the first 80 bytes are seen: in the last
// case the pair starts at byte 80, so its lead byte stands alone and the count is 80 half, 0 full.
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
        // Both start at -1 so a zero count proves the function wrote its outputs.
        int16_t h = -1, f = -1;
        GETCOUNTHANZENSTRING(c.text, h, f);
        EXPECT_EQ(h, c.half) << c.text;
        EXPECT_EQ(f, c.full) << c.text;
    }
}

TEST(Dbcstext, SearchMatchesAtCharacterStartsOnly) {
    // Positions are 1-based and 0 means no match. The backslash inside the two-byte character is
    // skipped, so the match is the lone backslash at byte 3.
    EXPECT_EQ(POSCAHRSTRING("\\", "ソ\\"), 3);
    EXPECT_EQ(POSCAHRSTRING(" ", "ab c"), 3);
    EXPECT_EQ(POSCAHRSTRING("x", "abc"), 0);
    // An empty pattern matches nowhere.
    EXPECT_EQ(POSCAHRSTRING("", "abc"), 0);
    EXPECT_EQ(POSCAHRLONGSTRING("　", "a　b"), 2);
    // The short form sees 80 bytes only.
    EXPECT_EQ(POSCAHRSTRING("x", std::string(80, 'a') + "x"), 0);
    EXPECT_EQ(POSCAHRLONGSTRING("x", std::string(80, 'a') + "x"), 81);
}

// The start is 1-based. A length of 4 would end inside the two-byte character at bytes 4–5, so the
// copy stops after "ABC". A length past the end stops at the end, and a start past the end gives
// an empty text.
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
    // The -1 shows whether the half-width flag was written.
    int16_t hankaku = -1;
    std::string n1, n2;
    EXPECT_EQ(GETQOBFONTINFOMATION(101, hankaku, n1, n2), 0);
    EXPECT_EQ(n1, "ＭＳ ゴシック");
    EXPECT_EQ(hankaku, 1);
    EXPECT_EQ(GETQOBFONTINFOMATION(2, hankaku, n1, n2), 0);
    EXPECT_EQ(n1, "高品位体");
    // An unknown number gives 1.
    EXPECT_EQ(GETQOBFONTINFOMATION(5, hankaku, n1, n2), 1);
}

}  // namespace

namespace {

TEST(Dbcstext, BackSearchFindsTheLastMatchAtACharacterStart) {
    EXPECT_EQ(BACKPOSCAHRSTRING(" ", "a b c"), 4);
    EXPECT_EQ(BACKPOSCAHRSTRING("^", "タ"), 0);  // 83 5E: the caret is a second byte
    EXPECT_EQ(BACKPOSCAHRSTRING("^", "タ^"), 3);
    EXPECT_EQ(BACKPOSCAHRSTRING("　", "　a　"), 4);
    // An empty pattern gives 0, as in the forward search.
    EXPECT_EQ(BACKPOSCAHRSTRING("", "abc"), 0);
    EXPECT_EQ(BACKPOSCAHRSTRING("x", "abc"), 0);
}

TEST(Dbcstext, LengthFollowsTheFontsHalfWidthRule) {
    struct Case {
        int16_t font;
        const char* text;
        double length;
    } cases[] = {
        {0, "AB", 10.0},      // single-byte characters full wide
        {10, "AB", 5.0},      // half-width font
        {10, "測量", 10.0},   // double-byte always full
        {101, "A測", 7.5},
        {5, "AB", 10.0},      // an unknown font draws full wide
    };
    // With size 5, a full-width character is 5 long and a half-width one 2.5. Font 101 draws "A"
    // half and the double-byte character full, so 2.5 + 5 = 7.5.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(GETSTRINGLENG(c.font, 0.3, 5.0, c.text), c.length) << c.text;
}

TEST(Dbcstext, CompositeStringTextIsCentredOnItsCircle) {
    double sx, sy, ex, ey, dir, size;
    // Centre (40, 20), diameter 10, direction 0, font 10. "AB" at size 5 is 5 long. It sits
    // centred on x = 40 with its line half a character (2.5) below the centre.
    GETCSTRINGINFO(40, 20, 10, 0, 10, "AB", sx, sy, ex, ey, dir, size);
    EXPECT_DOUBLE_EQ(size, 5.0);
    EXPECT_DOUBLE_EQ(ex - sx, GETSTRINGLENG(10, 0, size, "AB"));
    EXPECT_DOUBLE_EQ((sx + ex) / 2, 40.0);
    EXPECT_DOUBLE_EQ(sy, 17.5);
    EXPECT_DOUBLE_EQ(dir, 0.0);
    // Too long for the circle: smaller characters on 0.8 of the diameter.
    GETCSTRINGINFO(0, 0, 10, M_PI / 2, 0, "境界線", sx, sy, ex, ey, dir, size);
    EXPECT_NEAR(std::hypot(ex - sx, ey - sy), 8.0, 1e-12);
    EXPECT_NEAR(GETSTRINGLENG(0, 0, size, "境界線"), 8.0, 1e-12);
    EXPECT_NEAR((sy + ey) / 2, 0.0, 1e-12);
}

TEST(Dbcstext, ArrangementSpreadsCharactersFromStartToEnd) {
    double angle = -1;
    // The text runs from (0, 0) to (0, 10) at size 2, so the angle is the direction of that line.
    STRINGARRANGEINIT(0, 0, 2.0, "A測B", 0, 0, 0, 10, angle);
    EXPECT_DOUBLE_EQ(angle, M_PI / 2);
    std::string zen, org;
    double h, w, x, y;
    std::vector<std::pair<std::string, double>> got;
    // The call gives one character each time and returns false after the last.
    while (STRINGARRANGERTN(zen, org, h, w, x, y)) {
        EXPECT_NEAR(x, 0.0, 1e-12);
        got.emplace_back(org, y);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].first, "測");
    // Three characters of 2 leave 10 − 6 = 4 as two gaps of 2. The starts are therefore 0, 4 and
    // 8.
    EXPECT_NEAR(got[0].second, 0.0, 1e-12);
    EXPECT_NEAR(got[1].second, 4.0, 1e-12);  // gaps of (10 - 6) / 2
    EXPECT_NEAR(got[2].second + 2.0, 10.0, 1e-12);  // the last ends at the end point
}

}  // namespace
