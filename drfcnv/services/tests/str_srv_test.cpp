// Tests of the converter's text and number-text services: the example and
// edge-case tables of the services, the boundary-aware code searches and the
// 64-bit integer parts of number texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "drfcnv/str_srv.h"
#include "win/sjis.h"

namespace {

TEST(StrSrv, CountsAndSearches) {
    EXPECT_EQ(BAILENGTHLONG("ａb"), 2);
    int16_t half = 0, all = 0;
    GETCOUNTHANZENLONGSTRING("ａb", half, all);
    EXPECT_EQ(half, 1);
    EXPECT_EQ(all, 1);
    EXPECT_EQ(BAILENGTHLONG(std::string("ab\x82", 3)), 3);  // a lone lead byte counts once
    EXPECT_EQ(BAILENGTHLONG(""), 0);
    EXPECT_EQ(POSCHARLONGSTRING("\\", "ソ\\"), 3);
    EXPECT_EQ(POSCHARLONGSTRING("x", "ソ\\"), 0);
    EXPECT_EQ(BAIPOS(3, "ab表c"), 3);
    EXPECT_EQ(BAIPOS(4, "ab表c"), 3);  // byte 4 is the second byte of the third character
    EXPECT_TRUE(STRSRV_ISSHIFTJIS_FIRSTCHAR(0x80));
    EXPECT_TRUE(STRSRV_ISSHIFTJIS_FIRSTCHAR(0xFD));
    EXPECT_FALSE(STRSRV_ISSHIFTJIS_FIRSTCHAR(0xA0));
}

TEST(StrSrv, Blanks) {
    std::string s = " \t a\tb  ";
    LONGSTRINGSPACEDEL(s);
    EXPECT_EQ(s, "ab");
    s = " \t\t ";
    LONGSTRINGSPACEDEL(s);
    EXPECT_EQ(s, "");
    EXPECT_TRUE(STRINGSPACECHECK(" \t　 "));
    EXPECT_TRUE(STRINGSPACECHECK(""));
    EXPECT_FALSE(STRINGSPACECHECK(" x "));
    s = " 1 2 ";
    SPACE_DEL(s);
    EXPECT_EQ(s, "12");
    s = "a b c";
    SSPCDEL(s);
    EXPECT_EQ(s, "abc");
}

// Blanks go from plain and double-byte texts alike; a long text is first
// cut to 255 (or 80) bytes.
TEST(StrSrv, BlanksByKindOfText) {
    struct Case {
        std::string in, long_del, space_del;
    };
    const Case cases[] = {
        {"  0", "0", "0"},
        {"LINE", "LINE", "LINE"},
        {"\t10.5 ", "10.5", "\t10.5"},
        {"\x95\x5c \x8e\xa6\t", "\x95\x5c\x8e\xa6", "\x95\x5c\x8e\xa6\t"},  // two double-byte characters
        {"\xb1 \xb2", "\xb1\xb2", "\xb1\xb2"},                              // single-byte kana
        {std::string(300, 'a'), std::string(255, 'a'), std::string(80, 'a')},
        {std::string(250, 'a') + "  " + std::string(10, 'b'), std::string(250, 'a') + "bbb",
         std::string(80, 'a')},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        LONGSTRINGSPACEDEL(s);
        EXPECT_EQ(s, c.long_del) << c.in;
        s = c.in;
        SPACE_DEL(s);
        EXPECT_EQ(s, c.space_del) << c.in;
    }
}

TEST(StrSrv, SpaceEditAndCut) {
    struct Case {
        int16_t kbn, len;
        std::string in, out;
    };
    const Case cases[] = {
        {0, 6, "AB", "    AB"}, {1, 6, "AB", "AB    "}, {1, 4, "ABC表", "ABC "}, {0, 4, "ABC表", " ABC"},
        {1, 2, "AB", "AB"},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        STRINGSPACEEDIT(c.kbn, c.len, s);
        EXPECT_EQ(s, c.out) << c.kbn << " " << c.len;
    }
    std::string d;
    BAISTCUT("AB表", 3, d);
    EXPECT_EQ(d, "AB");
    BAISTCUT("AB表", 4, d);
    EXPECT_EQ(d, "AB表");
    BAISTCUT("AB表", 0, d);
    EXPECT_EQ(d, "");
    std::string u = "abソz";
    UPCASE(u);
    EXPECT_EQ(u, "ABソZ");
}

TEST(StrSrv, LayerNamesAndPaths) {
    const std::pair<int16_t, const char*> names[] = {
        {5, "LAYER005"}, {42, "LAYER042"}, {1234, "LAYER1234"}, {0, "LAYER000"}, {-5, "LAYER0-5"}};
    for (const auto& [n, want] : names) {
        std::string g;
        MAKELAYERGASOUNAME(n, g);
        EXPECT_EQ(g, want);
    }
    std::string dir, name, base, ext;
    PATHSEP("C:\\DIR\\FILE.DXF", dir, name);
    EXPECT_EQ(dir, "C:\\DIR\\");
    EXPECT_EQ(name, "FILE.DXF");
    PATHSEP("ABCDEFGHIJKLMNOPQ", dir, name);  // 17 bytes without "\"
    EXPECT_EQ(name, "");
    PATHSEP("C:\\ソ\\X.DXF", dir, name);        // the trail byte 0x5C is no separator
    EXPECT_EQ(dir, "C:\\ソ\\");
    EXPECT_EQ(name, "X.DXF");
    FNAMESEP("C:\\WORK\\PLAN.DXF", base, ext);
    EXPECT_EQ(base, "C:\\WORK\\PLAN");
    EXPECT_EQ(ext, "DXF");
    FNAMESEP("NAME", base, ext);
    EXPECT_EQ(base, "NAME");
    EXPECT_EQ(ext, "");
}

TEST(StrSrv, Hanzen) {
    HANZENINIT();
    std::string d;
    HANZEN("A1 ", d);
    EXPECT_EQ(d, "Ａ１　");
    HANZEN("a表", d);
    EXPECT_EQ(d, "ａ表");
    HANZEN("\xB1", d);  // half-width katakana A
    EXPECT_EQ(d, "ア");
    HANZEN("\xFE", d);
    EXPECT_EQ(d, "ヰ");
    // Every entry is one valid double-byte character (checked through iconv).
    for (int b = 0; b < 256; ++b) {
        HANZEN(std::string(1, static_cast<char>(b)), d);
        ASSERT_EQ(d.size(), 2u) << b;
        std::string utf8 = sjis::ToUtf8(d);
        EXPECT_EQ(utf8.size(), 3u) << b;
        EXPECT_EQ(utf8.find('?'), std::string::npos) << b;
    }
    // Every digit and letter becomes its full-width form.
    for (char c : std::string("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) {
        HANZEN(std::string(1, c), d);
        std::string utf8 = sjis::ToUtf8(d);
        ASSERT_EQ(utf8.size(), 3u) << c;
        unsigned code = ((utf8[0] & 0x0F) << 12) | ((utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F);
        EXPECT_EQ(code, 0xFF00u + static_cast<unsigned>(c) - 0x20) << c;
    }
}

TEST(StrSrv, HanzenStopsBeforeACharacterThatDoesNotFit) {
    HANZENINIT();
    const std::string a = "Ａ", kanji = "表";
    auto times = [](const std::string& s, int n) {
        std::string r;
        for (int i = 0; i < n; ++i) r += s;
        return r;
    };
    struct Case {
        std::string src, dst;
    };
    const Case cases[] = {
        {std::string(200, 'A'), times(a, 127)},                  // 254 bytes: a 128th would pass 255
        {kanji + std::string(200, 'A'), kanji + times(a, 126)},  // the kept character counts
        {times(kanji, 127) + "x", times(kanji, 127)},            // 254 + 2 bytes do not fit
        {std::string(127, 'A'), times(a, 127)},                  // exactly what fits
    };
    for (const auto& c : cases) {
        std::string d;
        HANZEN(c.src, d);
        EXPECT_EQ(d, c.dst) << c.src.size();
        ASSERT_FALSE(d.empty());
        EXPECT_EQ(sjis::ToUtf8(d).find('?'), std::string::npos) << "a split character";
    }
}

TEST(StrSrv, NumberTexts) {
    struct Case {
        int16_t marume, syou;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, 3, 1.5, "1.500"},    {0, 0, 2.5, "3"},          {0, 2, -0.004, "0.00"},    {1, 2, 1.999, "1.99"},
        {0, 6, -12.5, "-12.500000"}, {0, 0, 0.5, "1"},      {0, 0, -0.5, "-1"},        {1, 0, -0.5, "0"},
        {0, 2, 123.0, "123.00"}, {1, 2, 1.99, "1.99"},      {0, 2, 0.125, "0.13"},     {1, 5, -0.000004, "0.00000"},
        // Integer parts beyond 32 bits are kept whole.
        {0, 1, 3000000000.25, "3000000000.3"}, {1, 0, -5000000000.0, "-5000000000"},
        // Six decimals of a value held just below its rounded digits.
        {0, 6, 3.14159265, "3.141593"}, {0, 6, 12.5, "12.500000"}, {0, 6, -0.0000004, "0.000000"},
        {1, 6, 2.0000019, "2.000001"}, {0, 9, 1.5707963267948966, "1.570796327"},
    };
    for (const auto& c : cases) {
        std::string s;
        REAL_TO_STR(c.marume, c.syou, c.value, s);
        EXPECT_EQ(s, c.text) << c.value;
    }
    double v = -2.5;
    MARUME_LONGREAL(0, 0, v);
    EXPECT_EQ(v, -3);
    v = -2.5;
    MARUME_LONGREAL(1, 0, v);
    EXPECT_EQ(v, -2);
    v = 0.125;
    MARUME_LONGREAL(1, 2, v);
    EXPECT_DOUBLE_EQ(v, 0.12);
    std::string s;
    REAL_TO_STR(0, 2, std::numeric_limits<double>::quiet_NaN(), s);
    EXPECT_EQ(s, "0.00");
    const std::tuple<double, int16_t, const char*> angles[] = {
        {-0.001, 2, "-0.00"}, {12.3456, 2, "12.34"}, {-0.5, 0, "-0"}, {4294967296.5, 1, "4294967296.5"}};
    for (const auto& [a, n, want] : angles) {
        ANG_TO_STR(a, n, s);
        EXPECT_EQ(s, want);
    }
    EXPECT_EQ(EXP10(0), 1);
    EXPECT_EQ(EXP10(9), 1000000000);
}

// Truncated number texts read back: a real read from a text of the written
// number of decimals is written as that text again (the real is often held
// just below the decimal), while a value truly below it is still cut.
TEST(StrSrv, TruncatedTextsReadBackUnchanged) {
    std::string s;
    for (int k = 0; k < 20000; ++k) {
        const int64_t n = (static_cast<int64_t>(k) * 7919 * 104729) % 100000000000;  // up to 6 + 5 digits
        const std::string five = (k % 3 == 0 ? "-" : "") + std::to_string(n / 100000) + "." +
                                 std::string(5 - std::to_string(n % 100000).size(), '0') +
                                 std::to_string(n % 100000);
        REAL_TO_STR(1, 5, VALREAL(five), s);
        EXPECT_EQ(s, five == "-0.00000" ? "0.00000" : five);
        const int64_t m = (static_cast<int64_t>(k) * 2654435761) % 10000000000;  // ten decimals of angles
        const std::string ten = (k % 2 == 1 ? "-" : "") + std::to_string(k % 7) + "." +
                                std::string(10 - std::to_string(m).size(), '0') + std::to_string(m);
        ANG_TO_STR(VALREAL(ten), 10, s);
        EXPECT_EQ(s, ten);
        if (HasFailure()) return;
    }
    const struct {
        int16_t marume, syou;
        double value;
        const char* text;
    } cases[] = {{1, 5, 0.1 + 0.2, "0.30000"},    {1, 5, 12.3456789, "12.34567"},
                 {1, 5, 1.999999, "1.99999"},     {1, 5, 99.999999, "99.99999"},
                 {1, 2, 2.999, "2.99"},           {1, 5, std::nextafter(0.3, 0.0), "0.29999"},
                 {1, 0, 28.999999999999996, "28"}};
    for (const auto& c : cases) {
        REAL_TO_STR(c.marume, c.syou, c.value, s);
        EXPECT_EQ(s, c.text) << c.value;
    }
    const std::tuple<double, const char*> angles[] = {{1.5707963267948966, "1.5707963267"},
                                                      {std::nextafter(0.5, 0.0), "0.4999999999"}};
    for (const auto& [a, want] : angles) {
        ANG_TO_STR(a, 10, s);
        EXPECT_EQ(s, want);
    }
}

// A 4-byte real is judged at its own precision: one read from a decimal text
// is written as that text again, though its 8-byte widening lies below it
// (1.26 as a 4-byte real is 1.2599999904...); one truly below the decimal is
// still cut. Every 2-decimal text from 0.00 to 99.99 (and its negative) reads
// back into a 4-byte real that writes it again.
TEST(StrSrv, ShortRealTextsReadBackUnchanged) {
    std::string s;
    for (int n = 0; n < 10000; ++n) {
        const std::string two =
            std::to_string(n / 100) + "." + (n % 100 < 10 ? "0" : "") + std::to_string(n % 100);
        for (const std::string& text : {two, "-" + two}) {
            SHORTREAL_TO_STR(1, 2, static_cast<float>(VALREAL(text)), s);
            EXPECT_EQ(s, text == "-0.00" ? "0.00" : text);
        }
        if (HasFailure()) return;
    }
    const struct {
        int16_t marume, syou;
        float value;
        const char* text;
    } cases[] = {
        {1, 2, 1.26f, "1.26"},
        {1, 2, 0.29f, "0.29"},
        {1, 2, std::nextafter(1.26f, 0.0f), "1.25"},
        {1, 5, 1e-5f, "0.00001"},
        {1, 5, 3.17f, "3.17000"},
        {0, 1, 0.25f, "0.3"},
        {1, 0, 126.99999f, "126"},
        {1, 2, std::numeric_limits<float>::infinity(), "0.00"},
    };
    for (const auto& c : cases) {
        SHORTREAL_TO_STR(c.marume, c.syou, c.value, s);
        EXPECT_EQ(s, c.text) << c.value;
    }
    // The 8-byte widening of 1.26 as a 4-byte real truncates to 1.25.
    REAL_TO_STR(1, 2, static_cast<double>(1.26f), s);
    EXPECT_EQ(s, "1.25");
}

// Truncated texts of up to five decimals are made from whole numbers for
// values below 2^31, and through the rounded real above: both give the same
// texts at the edges (2^31, signs and zeros, values held just below a
// decimal, decimals of nines).
TEST(StrSrv, TruncatedTextsAtTheEdgesOfTheWholeNumberPath) {
    const struct {
        int16_t syou;
        double value;
        const char* text;
    } cases[] = {
        {5, 2147483647.25, "2147483647.25000"},    {5, 2147483648.5, "2147483648.50000"},
        {5, -2147483647.999995, "-2147483647.99999"}, {5, 123456789.123456, "123456789.12345"},
        {5, 0.999999999999, "0.99999"},            {5, VALREAL("12.99999"), "12.99999"},
        {5, VALREAL("-999.99999"), "-999.99999"},  {5, -0.0, "0.00000"},
        {5, -1e-5, "-0.00001"},                    {5, 1e-5, "0.00001"},
        {2, 1e-300, "0.00"},                       {3, VALREAL("-5.0005"), "-5.000"},
        {1, 0.3, "0.3"},                           {4, std::nextafter(1.0, 0.0), "0.9999"},
        {5, 9999.999999, "9999.99999"},            {5, VALREAL("-10000.00001"), "-10000.00001"},
        {5, VALREAL("-123456.789"), "-123456.78900"}, {5, 12345678.5, "12345678.50000"},
        {5, VALREAL("99999999.99999"), "99999999.99999"}, {5, 100000000.0, "100000000.00000"},
        {3, VALREAL("10203040.5"), "10203040.500"},
    };
    for (const auto& c : cases) {
        std::string s;
        REAL_TO_STR(1, c.syou, c.value, s);
        EXPECT_EQ(s, c.text) << c.value;
    }
}

namespace {

// The text of v truncated to `syou` decimals by MARUME_LONGREAL and written
// with its digits kept (rounding them keeps them), without a sign when it
// cuts to zero: the text a truncating formatter must give.
std::string CutText(double v, int16_t syou) {
    MARUME_LONGREAL(1, syou, v);
    std::string text;
    REAL_TO_STR(0, syou, v, text);
    if (text.starts_with("-") && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

// TruncatedPairChars(x, y), checked to be TruncatedChars<5> of each value
// with a comma between and to write nothing past 2 * kRealChars + 1 bytes.
std::string CheckedPairText(double x, double y) {
    char want[2 * strsrv::kRealChars + 1];
    char* w = strsrv::TruncatedChars<5>(x, want);
    *w++ = ',';
    w = strsrv::TruncatedChars<5>(y, w);
    char text[2 * strsrv::kRealChars + 2];
    text[2 * strsrv::kRealChars + 1] = 'Z';
    const std::string got(text, strsrv::TruncatedPairChars(x, y, text));
    EXPECT_EQ(got, std::string(want, w)) << x << ", " << y;
    EXPECT_EQ(text[2 * strsrv::kRealChars + 1], 'Z');
    return got;
}

}  // namespace

// The in-line texts of coordinates (TruncatedChars, from whole numbers) are
// those of the general path: the value truncated by MARUME_LONGREAL, then
// written with its digits rounded (which keeps them), at the edges (signs and zeros, decimals of nines,
// values read from decimal texts and the reals next to them, whole parts of
// one to ten digits, 2^31 and beyond, values that are no number) and over a
// sweep of values of every size; nothing is written past kRealChars bytes.
TEST(StrSrv, InLineTruncatedTextsAreThoseOfRealToStr) {
    std::vector<double> values = {0.0, -0.0, 1e-300, -1e-5, 0.99999999, 9.999995, -99999.999999, 123456789.0,
                                  2147483647.999999, -2147483647.5, 2147483648.0, -2147483648.0, 1e15, -9.5e18, 1e300,
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()};
    for (const char* text : {"12.99999", "-999.99999", "0.30000", "1189.00000", "-10000.00001", "99999999.99999", "7.5"})
        for (double v = VALREAL(text), k = 0; k < 3; ++k, v = std::nextafter(v, 0.0)) values.push_back(v);
    for (int k = 0; k < 200000; ++k) {
        const uint64_t r = static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ull;
        values.push_back(std::ldexp(static_cast<double>(r >> 11), -53 + static_cast<int>(r % 36)) * (k % 2 ? -1 : 1));
    }
    const auto check = [](auto syou, double v) {
        constexpr int S = decltype(syou)::value;
        char text[strsrv::kRealChars + 1];
        text[strsrv::kRealChars] = 'Z';
        char* end = strsrv::TruncatedChars<S>(v, text);
        EXPECT_EQ(std::string(text, static_cast<size_t>(end - text)), CutText(v, S)) << S << " decimals of " << v;
        EXPECT_EQ(text[strsrv::kRealChars], 'Z');
    };
    for (const double v : values) {
        check(std::integral_constant<int, 1>{}, v);
        check(std::integral_constant<int, 2>{}, v);
        check(std::integral_constant<int, 5>{}, v);
        if (HasFailure()) return;
    }
}

// The text of a coordinate pair, whose two values are cut side by side, is
// that of each value cut on its own with a comma between: for pairs of the
// edge values above (nearness to the next unit, larger magnitudes and values
// that are no number taking each value its own way) and of a sweep of
// coordinates of a drawing sheet, both signs; nothing is written past
// 2 * kRealChars + 1 bytes.
TEST(StrSrv, PairTextIsTheTextOfEachValue) {
    std::vector<double> values = {0.0, -0.0, 1e-300, -1e-5, 0.99999999, 9.999995, -99999.999999, 1048575.999999,
                                  -1048576.0, 1048576.5, 123456789.0, 2147483648.0, -1e15, 1e300,
                                  std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::denorm_min()};
    for (const char* text : {"12.99999", "-999.99999", "0.30000", "1189.00000", "-10000.00001", "7.5"})
        for (double v = VALREAL(text), k = 0; k < 3; ++k, v = std::nextafter(v, 0.0)) values.push_back(v);
    const size_t edges = values.size();
    for (int k = 0; k < 100000; ++k) {
        const uint64_t r = static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ull;
        values.push_back(std::ldexp(static_cast<double>(r >> 11), -53 + static_cast<int>(r % 22)) * (k % 3 ? 1 : -1));
    }
    const auto check = [](double x, double y) { CheckedPairText(x, y); };
    for (size_t i = 0; i < edges; ++i)
        for (size_t j = 0; j < edges; ++j) check(values[i], values[j]);
    for (size_t i = 0; i < values.size(); ++i) {
        check(values[i], values[(i * 7919) % values.size()]);
        if (HasFailure()) return;
    }
}

// The text of a coordinate pair at every place where its text changes: for
// whole parts of every length (the table of short whole parts and the long
// path, up to 2^20 and past it) and decimals of every kind (zeros, nines,
// a first or last decimal 1, random), the value read from the text, the
// reals next to it and those whose cut-off part lies at the edge of the
// nearness to the next unit (0.0001 of a unit below it), each with both
// signs, and -0, values that are no number and large magnitudes. Each pair's
// text is that of each value cut on its own and that of the value truncated
// by MARUME_LONGREAL and written with its digits kept.
TEST(StrSrv, PairTextAtEveryCutIsTheTextOfTruncation) {
    std::vector<double> values = {0.0, -0.0, 5e-6, -9.9999e-6, 1e-5, -1e-5, 1048575.99999, -1048575.999999,
                                  1048576.0, -1048576.00001, 2147483648.5, -1e300,
                                  std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::denorm_min()};
    std::vector<uint32_t> wholes = {0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 10001, 99999, 100000, 999999,
                                    1000000, 1048575};
    std::vector<uint32_t> decimals = {0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 50000, 90000, 99990, 99999};
    for (uint32_t k = 1; k <= 40; ++k) {
        const uint64_t r = k * 0x9E3779B97F4A7C15ull;
        wholes.push_back(static_cast<uint32_t>(r >> 44));  // below 2^20
        decimals.push_back(static_cast<uint32_t>((r >> 7) % 100000));
    }
    for (const uint32_t w : wholes) {
        for (const uint32_t d : decimals) {
            char text[32];
            std::snprintf(text, sizeof text, "%u.%05u", w, d);
            const double v = VALREAL(text);
            const double unit = 1e-5;
            for (const double near : {v, std::nextafter(v, 0.0), std::nextafter(std::nextafter(v, 0.0), 0.0),
                                      std::nextafter(v, 2e6), v - 0.0001 * unit, v - 0.00009 * unit, v - 0.00011 * unit,
                                      v + 0.99989 * unit, v + 0.9999 * unit, v + 0.99991 * unit}) {
                values.push_back(near);
                values.push_back(-near);
            }
        }
    }
    const auto check = [](double x, double y) {
        const std::string text = CheckedPairText(x, y);
        if (std::isfinite(x) && std::isfinite(y)) {
            EXPECT_EQ(text, CutText(x, 5) + "," + CutText(y, 5)) << x << ", " << y;
        }
    };
    // Each value as x and as y, beside a neighbour and beside a value far off.
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t j = (i * 7919 + 1) % values.size();
        check(values[i], values[j]);
        check(values[j], values[i]);
        check(values[i], values[i ^ 1]);
        if (HasFailure()) return;
    }
}

TEST(StrSrv, NumbersFromText) {
    EXPECT_EQ(VALINT(" 1 2 "), 12);
    EXPECT_EQ(VALINT("70000"), 4464);
    EXPECT_EQ(VALINT("-3"), -3);
    EXPECT_EQ(VALINT32("1 234"), 1234);
    EXPECT_EQ(VALINT32("-70000"), -70000);
    EXPECT_EQ(VALINT("abc"), 0);
    EXPECT_DOUBLE_EQ(VALREAL("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(VALREAL("-0.25"), -0.25);
    EXPECT_DOUBLE_EQ(VALREAL(" 2 .5 "), 2.5);
    EXPECT_EQ(VALREAL("inf"), 0.0);
    EXPECT_EQ(VALREAL("1e999"), 0.0);
}

TEST(StrSrv, DxfControlCodes) {
    struct Case {
        std::string in, out;
        int16_t us, ue;
    };
    const Case cases[] = {
        {"%%%%c", "％%c", 0, 0},       {"100%%D", "100゜", 0, 0},   {"%%c10", "φ10", 0, 0},
        {"\\U+2205 5", "φ 5", 0, 0},   {"%%p0.1", "±0.1", 0, 0},    {"ab%%ucd%%uef", "abcdef", 3, 5},
        {"ab%%ucd", "abcd", 3, 4},     {"%%u", "", 1, 0},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        int16_t os = -1, oe = -1, us = -1, ue = -1;
        DXF_STR_CHANGE(s, os, oe, us, ue);
        EXPECT_EQ(s, c.out) << c.in;
        EXPECT_EQ(us, c.us) << c.in;
        EXPECT_EQ(ue, c.ue) << c.in;
        EXPECT_EQ(os, 0);
    }
    std::string s = "a%%ob%%o";
    int16_t os, oe, us, ue;
    DXF_STR_CHANGE(s, os, oe, us, ue);
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(os, 2);
    EXPECT_EQ(oe, 2);
}

TEST(StrSrv, MtextCodes) {
    struct Case {
        std::string in, out;
        int16_t arange;
    };
    const Case cases[] = {
        {"{\\fArial|b0;\\H2.5;ABC}\\PDEF", "ABC DEF", 0},
        {"\\A1;TEXT", "TEXT", 1},
        // Read left to right: an escaped backslash is one, and never starts
        // a code; a code letter without its ";" is text.
        {"a\\\\\\\\b", "a\\\\b", 0},
        {"資料 C:\\\\Kanri\\\\koji\\\\表.csv", "資料 C:\\Kanri\\koji\\表.csv", 0},
        {"\\\\\\\\server\\\\share", "\\\\server\\share", 0},
        {"ソ\\\\申\\\\A1;", "ソ\\申\\A1;", 0},
        {"x\\H2.5y\\A1", "x\\H2.5y\\A1", 0},
        {"\\\\\\A2;x", "\\x", 2},
        {"\\pxqc;段落\\Pa\\pb", "段落 a b", 0},
        {"a\\Nb\\Xc", "a bc", 0},
        {"50\\U+00B0 \\\\U+00B0 %%d", "50゜ \\U+00B0 ゜", 0},
        {"\\{a\\\\{b}\\}", "{a\\b}", 0},
        {"\\S1^2;", "12;", 0},
        {"\\Lunder\\l", "under", 0},
        // Strike-through on and off.
        {"取消\\K線\\k表示", "取消線表示", 0},
        // A 0x5C trail byte never starts a code: the characters survive.
        {"ソPソA1;ソ~ソL", "ソPソA1;ソ~ソL", 0},
        {"表K申k", "表K申k", 0},
        {"{ソ}\\{x\\}", "ソ{x}", 0},
    };
    for (const auto& c : cases) {
        std::string s = c.in;
        int16_t arange = -1;
        MULTITEXTSEP(s, arange);
        EXPECT_EQ(s, c.out) << sjis::ToUtf8(c.in);
        EXPECT_EQ(arange, c.arange) << sjis::ToUtf8(c.in);
    }
}

}  // namespace
