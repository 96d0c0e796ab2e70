// The reading loop's lines and fields: commas split fields at character
// starts until the first double quote, from which the rest of the line is one
// field; fields are cut at a character boundary; a block's lines end at line
// feeds, one carriage return dropped, 255 bytes kept.
#include <gtest/gtest.h>

#include <cstring>

#include <random>
#include <string>
#include <vector>

#include "vxr/vxrold.h"
#include "win/sjis.h"

namespace {

std::vector<std::string> Fields(const std::string& line) {
    static char fields[vxrold::kMaxFields][vxrold::kFieldBufBytes];
    std::memset(fields, 'z', sizeof fields);  // what a line before left
    const size_t n = vxrold::DivFields(line.c_str(), fields);
    std::vector<std::string> out(fields, fields + n);
    for (size_t i = n; i < vxrold::kMaxFields; ++i) EXPECT_STREQ(fields[i], "") << line;
    return out;
}

TEST(ReadLoop, FieldsSplitUntilTheQuote) {
    const std::string kanji = "\x82\xa0";  // one double-byte character
    const std::string long_field = std::string(78, 'x') + kanji + "yy";
    struct Case {
        std::string line;
        std::vector<std::string> fields;
    } cases[] = {
        {"LINE,1,2,3,4", {"LINE", "1", "2", "3", "4"}},
        {"", {""}},
        {"A,,", {"A", "", ""}},
        {"MOJI,1,2,\"a,b\"c,d", {"MOJI", "1", "2", "\"a,b\"c,d"}},
        {"SETS,x\"ab\",2", {"SETS", "x\"ab\",2"}},
        // A comma or quote as a double-byte character's second byte splits nothing.
        {"K,\x81,A,\x81\"B", {"K", "\x81,A", "\x81\"B"}},
        // An unquoted field past 79 bytes is cut before the character across it.
        {"K," + long_field, {"K", std::string(78, 'x')}},
        {"K,\"" + long_field, {"K", "\"" + long_field}},
    };
    for (const Case& c : cases) EXPECT_EQ(Fields(c.line), c.fields) << c.line;
    std::string many = "K";
    for (int i = 1; i < 40; ++i) many += "," + std::to_string(i);
    const std::vector<std::string> f = Fields(many);
    ASSERT_EQ(f.size(), vxrold::kMaxFields);
    EXPECT_EQ(f.back(), "31");
}

// The same rules a character at a time: a lead byte with a byte after it
// takes that byte; commas split until the first quote, from which the rest
// is one field (cut at 255 bytes, an unquoted field at 79).
std::vector<std::string> ByTheRules(const std::string& line) {
    std::vector<std::string> out;
    size_t start = 0, i = 0;
    const auto length = [](const std::string& s, size_t at) {
        return sjis::IsLead(static_cast<unsigned char>(s[at])) && at + 1 < s.size() ? 2 : 1;
    };
    auto put = [&](size_t to, size_t limit) {
        if (out.size() < vxrold::kMaxFields) {
            const std::string f = line.substr(start, to - start);
            size_t cut = 0;
            while (cut < f.size() && cut + length(f, cut) <= limit) cut += length(f, cut);
            out.push_back(f.substr(0, cut));
        }
    };
    bool quoted = false;
    while (i < line.size() && out.size() < vxrold::kMaxFields) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == '"') {
            quoted = true;
            break;
        }
        if (c == ',') {
            put(i, vxrold::kFieldBytes);
            start = i + 1;
        }
        i += length(line, i);
    }
    put(line.size(), quoted ? vxrold::kFieldBufBytes - 1 : vxrold::kFieldBytes);
    return out;
}

TEST(ReadLoop, FieldsOfManyLinesFollowTheRules) {
    // Lines of digits, commas, quotes and two-byte characters (lead bytes
    // before commas, quotes and at the end), fields around the 79-byte cut,
    // more than 32 fields.
    std::mt19937 random(74);
    const std::string bytes = "0123456789.-, ,,\"AZ\x81\x82\xE0\x40\x9F\xA0";
    for (int n = 0; n < 100000; ++n) {
        std::string line;
        const size_t size = random() % 256;
        const bool quotes = random() % 4 == 0;
        const size_t run = random() % 8 == 0 ? 90 : 10;  // bytes between commas
        while (line.size() < size) {
            char c = bytes[random() % bytes.size()];
            if (c == '"' && !quotes) c = 'Q';
            if (c == ',' && random() % run != 0) c = '7';
            line += c;
        }
        if (random() % 16 == 0) line = std::string(random() % 60, ',') + line;
        ASSERT_EQ(Fields(line), ByTheRules(line)) << line;
    }
}

// SplitFieldsInPlace gives DivFields' fields, each a piece of the line.
TEST(ReadLoop, FieldsSplitWhereTheyStand) {
    const std::vector<std::string> lines = {"LINE,1.00000,2.00000,3.00000,4.00000", "0.00000,1.00000", "A,,", "",
                                            "MOJI,1,2,\"a,b\"c,d", "K,\x81,A,\x81\"B", "1234567,", "12345678,1",
                                            "K," + std::string(78, 'x') + "\x82\xa0yy,z"};
    for (const std::string& line : lines) {
        std::string copy = line;
        const char* at[vxrold::kMaxFields];
        const size_t n = vxrold::SplitFieldsInPlace(copy.data(), at);
        EXPECT_EQ(std::vector<std::string>(at, at + n), Fields(line)) << line;
        for (size_t i = 0; i < n; ++i) EXPECT_TRUE(at[i] >= copy.data() && at[i] <= copy.data() + copy.size()) << line;
    }
}

TEST(ReadLoop, BlockLines) {
    const std::string block = "A\r\nB\r\r\n\nC" + std::string(300, 'c') + "\nD";
    std::vector<std::string> lines;
    size_t pos = 0;
    char line[vxrold::kLineBufBytes];
    while (pos < block.size())
        if (vxrold::GetBlockLine(block.data(), block.size(), pos, line)) lines.push_back(line);
    const std::vector<std::string> want = {"A", "B\r", "C" + std::string(254, 'c'), "D"};
    EXPECT_EQ(lines, want);
}

}  // namespace
