// Tests of the shared VXR format: keyword search with the "P" prefix, field
// splitting with quotes and limits, locale-free numbers and names.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "vxr/format.h"
#include "win/sjis.h"

namespace {

std::vector<std::string> Split(const std::string& line) {
    char fields[vxr::kMaxFields][vxr::kFieldBufBytes] = {};
    size_t n = vxr::DivLine(line, fields);
    return std::vector<std::string>(fields, fields + n);
}

TEST(VxrFormat, KeywordSearchWithPrefix) {
    struct Case {
        const char* word;
        int code;
    } cases[] = {
        {"ZUMEN", 1},      {"LINE", 101},   {"PLINE", 10101}, {"PCIR", 116},     {"PCIRC", 10103},
        {"CIRC", 10116},   {"PPCIRC", 20103}, {"FILL_ARC", 65}, {"MOJISIZEHI", 1206}, {"line", -1},
        {"", -1},          {"P", -1},       {"ZUMENKIND", -1}, {"PSYMBS", 11308},
    };
    for (const Case& c : cases) EXPECT_EQ(SrchKeyword(c.word), c.code) << c.word;
    EXPECT_EQ(SrchKeyword(nullptr), -1);
    // Every keyword of the table as itself and prefixed (unless that is a
    // keyword of its own), and with a letter more (none is a keyword).
    auto exact = [](const std::string& w) {
        for (const vxr::Keyword& k : vxr::kKeywords)
            if (w == k.word) return k.code;
        return -1;
    };
    for (const vxr::Keyword& k : vxr::kKeywords) {
        const std::string w = k.word;
        EXPECT_EQ(SrchKeyword(w.c_str()), k.code) << w;
        const int own = exact("P" + w);
        EXPECT_EQ(SrchKeyword(("P" + w).c_str()), own != -1 ? own : k.code + vxr::VXR_PREFIX) << w;
        if (exact(w + "X") == -1) {
            EXPECT_EQ(SrchKeyword((w + "X").c_str()), -1) << w;
        }
    }
    EXPECT_STREQ(vxr::KeywordText(1209), "CONTAH");
}

TEST(VxrFormat, FieldSplittingFollowsTheQuoteRules) {
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    } cases[] = {
        {"LINE,1,2,3,4", {"LINE", "1", "2", "3", "4"}},
        {"MOJI,0,0,1,0,\"a,b\"", {"MOJI", "0", "0", "1", "0", "a,b"}},
        {"SETS,x\"ab\"y,2", {"SETS", "ab", "2"}},
        {"SETS,\"ab\"\"cd\"", {"SETS", ""}},
        {"SETS,\"open,to,end", {"SETS", "open,to,end"}},
        {"END", {"END"}},
        {"A,,", {"A", "", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(Split(c.line), c.fields) << c.line;
}

TEST(VxrFormat, FieldLimitsAreEnforced) {
    // 40 fields: only 32 are kept.
    std::string many = "K";
    for (int i = 1; i < 40; ++i) many += "," + std::to_string(i);
    std::vector<std::string> f = Split(many);
    ASSERT_EQ(f.size(), 32u);
    EXPECT_EQ(f[31], "31");

    // A 200-byte field is cut at 127 bytes; a double-byte character that would
    // straddle the cut is left out whole.
    std::string field = std::string(126, 'x') + "あ" + std::string(72, 'y');
    f = Split("MOJI,\"" + field + "\"");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[1], std::string(126, 'x'));

    // Unquoted, the same cut.
    f = Split("LINE," + field + ",2");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[1], std::string(126, 'x'));
    EXPECT_EQ(f[2], "2");

    // Bytes past 255 are not looked at.
    std::string longline = "LINE," + std::string(300, '1');
    f = Split(longline);
    EXPECT_EQ(f[1].size(), vxr::kMaxFieldBytes);
}

// The splitting rules byte by byte: a comma outside quotes ends a field, an
// opening quote restarts it, text after a closing quote is dropped up to the
// next comma outside quotes; at most
// 32 fields of at most 127 bytes (cut at a character boundary) from the
// first 255 bytes.
std::vector<std::string> ByTheRules(std::string_view line) {
    line = line.substr(0, vxr::kMaxLineBytes);
    std::vector<std::string> out;
    std::string field;
    bool quoted = false, closed = false;
    auto finish = [&] {
        if (out.size() < vxr::kMaxFields) out.push_back(field.substr(0, sjis::CutPoint(field, vxr::kMaxFieldBytes)));
        field.clear();
    };
    for (char c : line) {
        if (c == '"' && !quoted) {
            field.clear();
            quoted = true;
        } else if (c == '"') {
            quoted = false;
            closed = true;
        } else if (c == ',' && !quoted) {
            finish();
            closed = false;
        } else if (!closed) {
            field += c;
        }
    }
    finish();
    return out;
}

TEST(VxrFormat, FieldSplittingOfManyLinesFollowsTheRules) {
    // Lines of commas, quotes, digits, blanks and two-byte characters (a
    // lead byte may stand last or before a comma), up to 300 bytes, with
    // fields around the 127-byte cut and more than 32 fields.
    std::mt19937 random(74);
    const std::string bytes = "0123456789.-, ,,\"AZ\x81\x82\xE0\x40\x9F";
    char fields[vxr::kMaxFields][vxr::kFieldBufBytes];
    for (int n = 0; n < 200000; ++n) {
        std::string line;
        const size_t size = random() % 301;
        const bool quotes = random() % 4 == 0;
        const size_t run = random() % 8 == 0 ? 140 : 12;  // bytes between commas
        while (line.size() < size) {
            char c = bytes[random() % bytes.size()];
            if (c == '"' && !quotes) c = 'Q';
            if (c == ',' && random() % run != 0) c = '7';
            line += c;
        }
        if (random() % 16 == 0) line = std::string(random() % 200, ',') + line;
        const size_t count = vxr::DivLine(line, fields);
        const std::vector<std::string> want = ByTheRules(line);
        ASSERT_EQ(count, want.size()) << line;
        for (size_t i = 0; i < count; ++i) ASSERT_EQ(std::string(fields[i]), want[i]) << line << " field " << i;
    }
}

TEST(VxrFormat, NumbersIgnoreTheLocaleAndRejectJunk) {
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // no effect when not installed
    struct Real {
        const char* text;
        double v;
    } reals[] = {{"1.5", 1.5},  {"-2.25x", -2.25}, {"", 0},     {"abc", 0},    {"inf", 0},      {"nan", 0},
                 {"0x10", 0},   {"1e5", 1},        {"+3", 3},   {".5", 0.5},   {"  7.25", 7.25}, {"1,5", 1}};
    for (const Real& r : reals) EXPECT_EQ(vxr::AtoD(r.text), r.v) << r.text;
    EXPECT_EQ(vxr::AtoD(std::string(400, '9').c_str()), 0.0);
    EXPECT_EQ(vxr::AtoL("2147483647"), 2147483647);
    EXPECT_EQ(vxr::AtoL("-3"), -3);
    EXPECT_EQ(vxr::AtoL("12.9"), 12);
    EXPECT_EQ(vxr::AtoL("99999999999999999999"), INT64_MAX);
    EXPECT_EQ(vxr::AtoL("-99999999999999999999"), INT64_MIN);
    EXPECT_EQ(vxr::Fixed(1.5, 5), "1.50000");
    EXPECT_EQ(vxr::Fixed(1.5707963267, 10), "1.5707963267");
    EXPECT_EQ(vxr::Fixed(1.0 / 0.0, 2), "0.00");
    std::setlocale(LC_NUMERIC, "C");
}

// A number read is the exact conversion's, bit for bit: every count of digits
// and places on both sides of the 15 digits read by integers, signs, a
// negative zero, and numbers with nothing before or after the point.
TEST(VxrFormat, AtoDIsTheExactConversion) {
    auto exact = [](const std::string& text) {
        const char* first = text.c_str() + (text[0] == '+' ? 1 : 0);
        double v = 0;
        std::from_chars(first, text.c_str() + text.size(), v, std::chars_format::fixed);
        return v;
    };
    std::vector<std::string> texts = {"-0.000", "0", "-0", "12.", ".5", "-.25", "+7.125", "0.1", "0.3",
                                      "999999999999999", "9999999999999999", "1234567890.12345",
                                      "1234567890.123456", "0.000000000000001", "0.0000000000000001"};
    uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const int digits = 1 + static_cast<int>((seed >> 33) % 18);
        const int places = static_cast<int>((seed >> 40) % static_cast<uint64_t>(digits + 1));
        std::string t = (seed >> 20) & 1 ? "-" : "";
        uint64_t r = seed;
        for (int d = 0; d < digits; ++d) {
            if (d == digits - places) t += '.';
            r = r * 6364136223846793005ull + 1;
            t += static_cast<char>('0' + (r >> 59) % 10);
        }
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        const double got = vxr::AtoD(t.c_str()), want = exact(t);
        EXPECT_EQ(std::signbit(got), std::signbit(want)) << t;
        EXPECT_EQ(got, want) << t;
    }
}

// The plain decimal reader against the exact conversion: what it takes is
// the longest prefix digits[.digits] of 1 to 15 digits, read as
// std::from_chars reads it, bit for bit; anything else it refuses. Both
// ways of ending the text: at e, and at a byte no number takes (the NUL
// after the text); and an e that cuts into the number.
TEST(VxrFormat, PlainDecimalIsTheExactConversionOfItsPrefix) {
    struct Want {
        bool taken = false;
        size_t length = 0;
        double v = 0;
    };
    auto expected = [](std::string_view t) {
        size_t i = 0, digits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
        if (i < t.size() && t[i] == '.') {
            ++i;
            while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
        }
        Want w;
        if (digits == 0 || digits > 15) return w;
        w.taken = true;
        w.length = i;
        const auto r = std::from_chars(t.data(), t.data() + i, w.v, std::chars_format::fixed);
        EXPECT_EQ(r.ptr, t.data() + i) << t;
        return w;
    };
    auto check = [&](const std::string& t) {
        // Every cut of the text, the whole text ended by its NUL.
        for (size_t cut = 0; cut <= t.size(); ++cut) {
            const Want w = expected(std::string_view(t).substr(0, cut));
            double v = -7;
            const char* end = vxr::ReadPlainDecimal(t.data(), t.data() + cut, v);
            ASSERT_EQ(end != nullptr, w.taken) << t << " cut at " << cut;
            if (!w.taken) {
                EXPECT_EQ(v, -7) << t;
                continue;
            }
            EXPECT_EQ(static_cast<size_t>(end - t.data()), w.length) << t << " cut at " << cut;
            EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(w.v)) << t << " cut at " << cut;
        }
        const Want w = expected(t);
        double v = -7;
        const char* end = vxr::ReadPlainDecimal<true>(t.c_str(), nullptr, v);
        ASSERT_EQ(end != nullptr, w.taken) << t;
        if (w.taken) {
            EXPECT_EQ(static_cast<size_t>(end - t.c_str()), w.length) << t;
            EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(w.v)) << t;
        }
    };
    const char* const table[] = {
        "", ".", "..", "0", "00", "000.000", "0.", ".0", "5.", ".5", "12.5", "12.5.3", "1e5", "1.5e-3", "e5",
        "-1", "+1", " 1", "1 ", "1,2", "12345.12345,6", "0000000000000001", "000000000000001",
        "999999999999999", "9999999999999999", "99999999999999.9", "9999999999999.99", "99999999999999.99",
        "0.000000000000001", "0.00000000000001", ".000000000000001", "123456789012345.", "1234567890123456.",
        "18446744073709551616", "184467440737095516160000.5", "9007199254740993", "900719925474099.3",
        "0.1", "0.2", "0.3", "1189.00000", "-200.89601", "307.87783", "0.2500000000", "1.5707963267",
        "1:", "1/", "9\xff", "/", ":",
    };
    for (const char* t : table) check(t);
    check(std::string(400, '9'));
    check(std::string(300, '0') + "1.5");
    // Texts of the forms a VXR field takes and some it should not: digit
    // runs of every length with leading zeros, points with and without
    // digits about them, signs, exponent letters and blanks in between.
    std::mt19937_64 random(82);
    const std::string alphabet = "0123456789.-+e ,";
    for (int i = 0; i < 20000; ++i) {
        std::string t;
        const int shape = static_cast<int>(random() % 3);
        if (shape == 0) {
            // A decimal of up to 18 digits, the point anywhere or missing.
            const int digits = static_cast<int>(random() % 19);
            const int point = static_cast<int>(random() % (digits + 2)) - 1;
            for (int d = 0; d < digits; ++d) {
                if (d == point) t += '.';
                t += static_cast<char>('0' + (random() % 4 == 0 ? 0 : random() % 10));
            }
            if (point == digits) t += '.';
        } else if (shape == 1) {
            // A decimal with something after it.
            t = std::to_string(random() % 100000) + "." + std::to_string(random() % 100000);
            t += alphabet[random() % alphabet.size()];
            t += std::to_string(random() % 1000);
        } else {
            const int n = static_cast<int>(random() % 20);
            for (int k = 0; k < n; ++k) t += alphabet[random() % alphabet.size()];
        }
        check(t);
    }
}

// The fixed-point text is the exact conversion's, byte for byte, on its fast
// path and off it: ties and near-ties of every place, negative values and a
// negative zero, values past the fast path's range, and a sweep of magnitudes.
TEST(VxrFormat, FixedIsTheExactConversion) {
    auto exact = [](double v, int decimals) {
        char buf[400];
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
        return std::string(buf, r.ptr);
    };
    const double cases[] = {0.0,      -0.0,        0.000005,    0.000015,     -0.000005,     2.5e-6,
                            1.000005, 123.456785,  0.1 + 0.2,   1.2000000000000002, 0.4 * 3, 99999.999995,
                            -1e-9,    1e11 + 0.25, 1e300,       -4503599627370497.0, 12345678.123455,
                            0.5,      1.5,         2.5,         1e-5,         6.283185307179586};
    for (double v : cases)
        for (int d = 0; d <= 10; ++d) EXPECT_EQ(vxr::Fixed(v, d), exact(v, d)) << v << " " << d;
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 200000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const double unit = static_cast<double>(x >> 11) / 9007199254740992.0;  // [0, 1)
        const double v = (unit - 0.5) * std::pow(10.0, static_cast<double>(i % 16) - 6);
        const int d = i % 2 ? 5 : 10;
        ASSERT_EQ(vxr::Fixed(v, d), exact(v, d)) << v << " " << d;
        // Values of a grid of a hundred-thousandth, off by a hair: the
        // roundings a file of coordinates meets most.
        const double g = static_cast<double>(static_cast<int64_t>(x % 2000000000) - 1000000000) / 1e5;
        ASSERT_EQ(vxr::Fixed(g, 5), exact(g, 5)) << g;
        ASSERT_EQ(vxr::Fixed(g + 5e-6, 5), exact(g + 5e-6, 5)) << g;
    }
}

// A name in an unquoted field keeps the record's fields: commas and line ends
// are left out, a double quote (which would open a quoted field) becomes the
// full-width quotation mark; either is reported as a change.
TEST(VxrFormat, PlainNamesLoseWhatAReaderTakesAsSyntax) {
    const std::string q = vxr::kFullWidthQuote;
    struct Case {
        std::string name;
        size_t room;
        std::string want;
        bool cut, changed;
    } cases[] = {
        {"S-TXT", 127, "S-TXT", false, false},
        {"L\"01", 127, "L" + q + "01", false, true},
        {"a,b\r\nc", 127, "abc", false, true},
        {"ab\"", 3, "ab", true, false},  // the mark's two bytes do not fit
        {"\"\"", 127, q + q, false, true},
    };
    for (const Case& c : cases) {
        bool cut = true, changed = false;
        EXPECT_EQ(vxr::PlainFieldName(c.name, c.room, &cut, &changed), c.want) << c.name;
        EXPECT_EQ(cut, c.cut) << c.name;
        EXPECT_EQ(changed, c.changed) << c.name;
        EXPECT_EQ(Split("LAY,1," + c.want + ",2,3").size(), 5u) << c.name;
    }
}

TEST(VxrFormat, VersionsNamesAndFindStr) {
    EXPECT_EQ(vxr::VersionCode(1.03), 103);
    EXPECT_EQ(vxr::VersionCode(1.02), 102);
    EXPECT_EQ(vxr::VersionCode(1.995), 200);
    EXPECT_EQ(vxr::VersionCode(1e300), vxr::kUnreadableFrom);
    EXPECT_EQ(vxr::CombinedLineTypeName("Dashed"), "破線 <dashed>");
    EXPECT_EQ(vxr::CombinedLineTypeName("mine"), "mine");
    for (const vxr::LineTypeName& t : vxr::kSxfLineTypes) {
        EXPECT_EQ(vxr::EnglishLineTypeName(t.combined), t.english);
        EXPECT_EQ(vxr::CombinedLineTypeName(t.english), t.combined);
    }
    EXPECT_EQ(vxr::EnglishLineTypeName("一点鎖線 <CHAIN>"), "chain");
    EXPECT_EQ(FindStr("等高線", "ABC等高線"), 3);
    EXPECT_EQ(FindStr("", "abc"), -1);
    EXPECT_EQ(FindStr("abcd", "abc"), -1);
    EXPECT_EQ(FindStr("x", "abc"), -1);
}

}  // namespace
