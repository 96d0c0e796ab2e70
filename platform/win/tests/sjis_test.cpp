// Tests of the Shift-JIS helpers: boundaries around 0x5C trail bytes ("ソ",
// "表"), cuts, searches at character starts, widths and the UTF-8 conversion.
// Literals are compiled to CP932, so "ソ" is the two bytes 83 5C here.
#include <gtest/gtest.h>

#include "win/sjis.h"

namespace {

constexpr auto npos = std::string_view::npos;

TEST(Sjis, LiteralsAreCp932WithBackslashTrailBytes) {
    EXPECT_EQ(std::string("ソ"), std::string("\x83\x5C"));
    EXPECT_EQ(std::string("表"), std::string("\x95\x5C"));
    EXPECT_EQ(std::string("ｱ"), std::string("\xB1"));
}

TEST(Sjis, LeadBytes) {
    struct Case { unsigned char c; bool lead; };
    const Case cases[] = {{0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false}, {0xA1, false},
                          {0xDF, false}, {0xE0, true}, {0xFC, true}, {0xFD, false}, {0x5C, false}};
    for (const auto& c : cases) EXPECT_EQ(sjis::IsLead(c.c), c.lead) << std::hex << int(c.c);
}

TEST(Sjis, CharacterStarts) {
    const std::string s = "aソ\\表";  // 61 83 5C 5C 95 5C
    EXPECT_TRUE(sjis::IsCharStart(s, 0));
    EXPECT_TRUE(sjis::IsCharStart(s, 1));
    EXPECT_FALSE(sjis::IsCharStart(s, 2));
    EXPECT_TRUE(sjis::IsCharStart(s, 3));
    EXPECT_TRUE(sjis::IsCharStart(s, 4));
    EXPECT_FALSE(sjis::IsCharStart(s, 5));
    EXPECT_TRUE(sjis::IsCharStart(s, 6));
    EXPECT_EQ(sjis::CharLen(s, 1), 2u);
    // A lead byte as the last byte is a broken one-byte character.
    EXPECT_EQ(sjis::CharLen("a\x83", 1), 1u);
}

// A lead byte pairs only with a byte that can follow it (0x40-0x7E,
// 0x80-0xFC); before any other byte, "/" among them, it is a broken
// character of its own and the next byte starts the next character.
TEST(Sjis, ALeadBytePairsOnlyWithATrailByte) {
    struct Case {
        unsigned char next;
        bool pairs;
    };
    const Case cases[] = {{0x00, false}, {0x2F, false}, {0x3F, false}, {0x40, true},
                          {0x5C, true},  {0x7E, true},  {0x7F, false}, {0x80, true},
                          {0xA0, true},  {0xFC, true},  {0xFD, false}, {0xFF, false}};
    for (unsigned char lead : {0x81, 0x9F, 0xE0, 0xFC}) {
        for (const Case& c : cases) {
            const std::string s = {static_cast<char>(lead), static_cast<char>(c.next), 'x'};
            SCOPED_TRACE(testing::Message() << std::hex << int(lead) << " " << int(c.next));
            EXPECT_EQ(sjis::IsTrail(c.next), c.pairs);
            EXPECT_EQ(sjis::CharLen(s, 0), c.pairs ? 2u : 1u);
            EXPECT_EQ(sjis::IsCharStart(s, 1), !c.pairs);
            EXPECT_EQ(sjis::CharCount(s), c.pairs ? 2u : 3u);
            EXPECT_EQ(sjis::Find(s, static_cast<char>(c.next), 1), c.pairs ? npos : 1u);
        }
    }
    // The byte after the broken character is converted, not lost with it.
    EXPECT_EQ(sjis::ToUtf8("\x88/x"), "?/x");
}

// A lead byte that ends the text without its trail: what follows the text
// would be read as that trail. Lead bytes that pair up end no text broken.
TEST(Sjis, ALoneLeadByteAtTheEndIsABrokenLastCharacter) {
    struct Case {
        std::string text;
        bool broken;
    } cases[] = {
        {"", false},          {"ab", false},         {"測量", false},       {"表", false},
        {"a\x83", true},      {"\x91", true},        {"表\x91", true},       {"\x82\x82", false},
        {"\x82\x82\x82", true}, {"ｱ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(sjis::EndsInLoneLead(c.text), c.broken) << sjis::ToUtf8(c.text);
}

TEST(Sjis, CutNeverSplitsACharacter) {
    struct Case { std::string text; size_t max; std::string want; };
    const Case cases[] = {
        {"表示", 3, "表"},          {"表示", 4, "表示"}, {"表示", 1, ""},     {"a表", 2, "a"},
        {"abc", 10, "abc"},         {"ソｱ", 2, "ソ"},    {"ソｱ", 3, "ソｱ"},   {"", 5, ""},
        {std::string("a\x83"), 2, std::string("a\x83")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sjis::Cut(c.text, c.max), c.want) << c.max;
        EXPECT_EQ(sjis::CutPoint(c.text, c.max), c.want.size());
    }
}

TEST(Sjis, SearchesMatchAtCharacterStartsOnly) {
    const std::string path = "C:\\ソフト\\表.txt";
    // The 5C trail bytes of "ソ" and "表" are not separators.
    EXPECT_EQ(sjis::Find(path, '\\'), 2u);
    EXPECT_EQ(sjis::Find(path, '\\', 3), 9u);
    EXPECT_EQ(sjis::ReverseFind(path, '\\'), 9u);
    EXPECT_EQ(sjis::Find(path, '\\', 10), npos);
    EXPECT_EQ(sjis::ReverseFind("表", '\\'), npos);
    EXPECT_EQ(sjis::Find("表", '\\'), npos);
    // "\x5C\x95" occurs inside "ソ表" (83 5C 95 5C) only across a boundary.
    EXPECT_EQ(sjis::Find("ソ表", std::string_view("\x5C\x95")), npos);
    EXPECT_EQ(sjis::Find("ソ表", "表"), 2u);
    EXPECT_EQ(sjis::Find("ab表ab", "ab", 1), 4u);
    EXPECT_EQ(sjis::Find("abc", ""), 0u);
}

TEST(Sjis, WidthsAndCounts) {
    EXPECT_EQ(sjis::HalfWidthCount("aｱ表"), 4u);
    EXPECT_EQ(sjis::CharCount("aｱ表"), 3u);
    EXPECT_EQ(sjis::HalfWidthCount(""), 0u);
}

TEST(Sjis, AsciiCaseFoldingLeavesDoubleByteCharactersAlone) {
    // "ａ" is 82 81: its trail byte 0x81 is not touched; "ソ" keeps 5C.
    EXPECT_EQ(sjis::UpperAscii("abcソxyz"), std::string("ABCソXYZ"));
    // 0x83 0x61 is a double-byte character whose trail is 'a'.
    EXPECT_EQ(sjis::UpperAscii(std::string("\x83\x61" "a")), std::string("\x83\x61" "A"));
    EXPECT_TRUE(sjis::EqualsNoCase("Section", "SECTION"));
    EXPECT_FALSE(sjis::EqualsNoCase(std::string("\x83\x61"), std::string("\x83\x41")));
    EXPECT_FALSE(sjis::EqualsNoCase("ab", "abc"));
}

TEST(Sjis, Utf8Conversion) {
    EXPECT_EQ(sjis::ToUtf8("交換情報"), "\xE4\xBA\xA4\xE6\x8F\x9B\xE6\x83\x85\xE5\xA0\xB1");
    EXPECT_EQ(sjis::FromUtf8("\xE3\x82\xBD"), "ソ");
    EXPECT_EQ(sjis::ToUtf8("ｱ"), "\xEF\xBD\xB1");
    // A cut character and an invalid UTF-8 byte become '?'.
    EXPECT_EQ(sjis::ToUtf8(std::string("ab\x83")), "ab?");
    EXPECT_EQ(sjis::FromUtf8("a\xFF" "b"), "a?b");
    EXPECT_EQ(sjis::FromUtf8("a\xE3\x82" "b"), "a?b");
}

TEST(Sjis, CodePointsThatCodePage932Holds) {
    struct Case {
        char32_t cp;
        bool held;
        std::string bytes;
    };
    const Case cases[] = {
        {0x5730, true, "地"},      {0x756A, true, "番"},   {0xFF71, true, "ｱ"},
        {0x0041, true, "A"},       {0x2460, true, "①"},    {0x00B0, true, "°"},
        {0x2205, false, ""},       {0x20AC, false, ""},    {0x00A5, false, ""},
        {0x203E, false, ""},       {0xD800, false, ""},    {0x110000, false, ""},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(sjis::FromCodePoint(c.cp, out), c.held) << std::hex << static_cast<uint32_t>(c.cp);
        EXPECT_EQ(out, c.held ? c.bytes : std::string("untouched")) << std::hex << static_cast<uint32_t>(c.cp);
    }
}

}  // namespace
