// The reader's quick path for plain numbers gives the very real VALREAL reads
// of the field, or leaves the field to the general reader; a line of a pair
// of them gives both or nothing.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>

#include "drfcnv/str_srv.h"
#include "vxrin.h"

namespace {

TEST(VxrInNumbers, PlainFieldsReadAsVALREALReadsThem) {
    const struct {
        const char* field;
        bool plain;
    } cases[] = {
        {"0", true},
        {"-0", true},
        {"7", true},
        {"12345678", true},
        {"123456789", true},
        {"1234567890123456", false},  // sixteen digits: the general reader
        {"123456789012345", true},
        {"12345.12345", true},
        {"-98765.43210", true},
        {"0.000000000000001", false},  // sixteen digits
        {"0.00000000000001", true},
        {"1234567.12345678", true},
        {".5", true},
        {"5.", true},
        {"-.25", true},
        {"-", false},
        {"", false},
        {".", false},
        {"1e5", false},
        {"1.2.3", false},
        {" 1", false},
        {"1 ", false},
        {"+1", false},
        {"12345678/", false},
        {"1234567:", false},
        {"０", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        double v = -1;
        EXPECT_EQ(VXRI_PLAIN_REAL(c.field, v), c.plain);
        if (c.plain) EXPECT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(VALREAL(c.field)));
        else EXPECT_EQ(v, -1);
    }
}

TEST(VxrInNumbers, RandomPlainFieldsReadAsVALREALReadsThem) {
    std::mt19937_64 random(74);
    for (int i = 0; i < 200000; ++i) {
        const auto digits = static_cast<int>(random() % 15) + 1;
        const auto point = static_cast<int>(random() % (digits + 1));
        std::string field = random() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0) field += '.';
            field += static_cast<char>('0' + random() % 10);
        }
        double v = 0;
        ASSERT_TRUE(VXRI_PLAIN_REAL(field, v)) << field;
        ASSERT_EQ(std::bit_cast<uint64_t>(v), std::bit_cast<uint64_t>(VALREAL(field))) << field;
    }
}

// Fields of the forms a VXR file holds and of odd ones (leading zeros, long
// digit runs, signs, points without digits, exponent-like text, blanks):
// the field reader gives what VALREAL reads of the field, bit for bit,
// whether the quick path takes the field or not, and leaves the line after
// the field's comma.
TEST(VxrInNumbers, FieldReaderReadsAsVALREALReads) {
    std::mt19937_64 random(82);
    const std::string alphabet = "0123456789.-+eE ";
    for (int i = 0; i < 100000; ++i) {
        std::string field;
        if (random() % 2) {
            // A decimal of up to 18 digits with leading zeros, its point
            // anywhere or missing, perhaps signed.
            if (random() % 2) field += '-';
            const int digits = static_cast<int>(random() % 19);
            const int point = static_cast<int>(random() % (digits + 2)) - 1;
            for (int d = 0; d < digits; ++d) {
                if (d == point) field += '.';
                field += static_cast<char>('0' + (random() % 3 == 0 ? 0 : random() % 10));
            }
            if (point == digits) field += '.';
        } else {
            const int n = static_cast<int>(random() % 12);
            for (int k = 0; k < n; ++k) field += alphabet[random() % alphabet.size()];
        }
        // (A field of blanks alone is passed over for the next one.)
        if (field.find_first_not_of(' ') == std::string::npos) continue;
        std::string line = field + ",7";
        double got = -1;
        ASSERT_TRUE(LONGREAL_VALUE_RTN(line, got)) << field;
        double want = VALREAL(field);
        if (!std::isfinite(want)) want = 0;
        ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want)) << field;
        ASSERT_EQ(line, "7") << field;
    }
}

// The reals of several fields read at once are those the field reader gives
// one field at a time, and what is left of the line is the same: lines of
// fewer fields than asked, empty and blank fields, fields of text.
TEST(VxrInNumbers, FieldsReadAtOnceAsOneByOne) {
    std::mt19937_64 random(74);
    const char* const fields[] = {"1.5", "-2", "", " ", "  7.25 ", "abc", "1e3", "-.5", "\"x\"", "12345.12345"};
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        const int n = static_cast<int>(random() % 7);
        for (int k = 0; k < n; ++k) {
            if (k > 0 || random() % 4 == 0) line += ',';
            line += fields[random() % std::size(fields)];
        }
        if (random() % 3 == 0) line += "   ";
        double a[4] = {-1, -1, -1, -1}, b[4] = {-1, -1, -1, -1};
        std::string one = line, all = line;
        bool ok_one = true;
        for (double& v : a) {
            double r = 0;
            if (!LONGREAL_VALUE_RTN(one, r)) {
                ok_one = false;
                break;
            }
            v = r;
        }
        const bool ok_all = LONGREAL_VALUES_RTN(all, {&b[0], &b[1], &b[2], &b[3]});
        ASSERT_EQ(ok_all, ok_one) << line;
        ASSERT_EQ(all, one) << line;
        for (int k = 0; k < 4; ++k) ASSERT_EQ(std::bit_cast<uint64_t>(b[k]), std::bit_cast<uint64_t>(a[k])) << line;
    }
}

TEST(VxrInNumbers, LinesOfAPairOfPlainNumbers) {
    const struct {
        const char* line;
        bool pair;
        double x, y;
    } cases[] = {
        {"12345.12345,-67890.12345", true, 12345.12345, -67890.12345},
        {"123456789.5,0", true, 123456789.5, 0},
        {"1,2,3", false, 0, 0},
        {"1,", false, 0, 0},
        {",1", false, 0, 0},
        {"1 ,2", false, 0, 0},
        {"12345678", false, 0, 0},
        {"1.5;2", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        double x = 0, y = 0;
        EXPECT_EQ(VXRI_PLAIN_PAIR(c.line, x, y), c.pair) << c.line;
        if (c.pair) {
            EXPECT_EQ(x, c.x) << c.line;
            EXPECT_EQ(y, c.y) << c.line;
        }
    }
    // A line of no bytes at all, not even where they would be.
    double x = 0, y = 0;
    EXPECT_FALSE(VXRI_PLAIN_PAIR(std::string_view{}, x, y));
}

}  // namespace
