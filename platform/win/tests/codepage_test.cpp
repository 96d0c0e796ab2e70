// Tests of the Windows code pages read into Unicode: the tables of the
// single-byte pages against the C library's own converters of those pages
// (an implementation of its own), the double-byte pages by known characters,
// and what becomes of a byte that is no character.
#include "win/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace {

// One byte of a page through iconv, or U+FFFD when iconv takes it for no
// character.
char32_t ByIconv(unsigned cp, unsigned char byte) {
    iconv_t cd = iconv_open("UTF-32LE", ("CP" + std::to_string(cp)).c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* src = in;
    char* dst = reinterpret_cast<char*>(out);
    size_t left = 1, room = sizeof out;
    size_t r = iconv(cd, &src, &left, &dst, &room);
    // Pages with combining marks hold a letter back until the end.
    if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &dst, &room);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || sizeof out - room != 4) return U'\xFFFD';
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

TEST(CodePage, SingleBytePagesAgreeWithTheLibrarysConverters) {
    for (unsigned cp : {874u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u}) {
        ASSERT_TRUE(codepage::Readable(cp)) << cp;
        std::string all;
        for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
        std::u32string got;
        ASSERT_TRUE(codepage::ToUnicode(cp, all, got));
        ASSERT_EQ(got.size(), 256u);
        for (int b = 0; b < 0x80; ++b) EXPECT_EQ(got[b], static_cast<char32_t>(b));
        for (int b = 0x80; b < 256; ++b)
            EXPECT_EQ(got[b], ByIconv(cp, static_cast<unsigned char>(b))) << cp << " byte " << b;
    }
}

TEST(CodePage, KnownCharacters) {
    struct Case {
        unsigned cp;
        std::string in;
        std::u32string out;
    };
    const Case cases[] = {
        {1252, "\x80\xB0\xB2\xD7\xD8\x85\x97", U"€°²×Ø…—"},
        {1252, "A\x81\x42", U"A\uFFFDB"},  // 0x81 is no character of the page
        {1251, "\xC4\xE0", U"Да"},
        {874, "\xA1", U"ก"},
        {936, "\xD6\xD0\xCE\xC4 1", U"中文 1"},
        {949, "\xC7\xD1\xB1\xDB", U"한글"},
        {950, "\xA4\xA4\xA5\\", U"中功"},  // a second byte of 0x5C
        {936, "A\xD6", U"A\xFFFD"},        // a first byte without its second
    };
    for (const Case& c : cases) {
        std::u32string got;
        EXPECT_TRUE(codepage::ToUnicode(c.cp, c.in, got));
        EXPECT_EQ(got, c.out) << c.cp;
    }
}

TEST(CodePage, PagesThatAreNotRead) {
    for (unsigned cp : {0u, 850u, 932u, 1200u, 65001u}) {
        EXPECT_FALSE(codepage::Readable(cp)) << cp;
        std::u32string got;
        EXPECT_FALSE(codepage::ToUnicode(cp, "abc", got));
        EXPECT_TRUE(got.empty());
    }
}

}  // namespace
