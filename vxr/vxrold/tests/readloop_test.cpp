// The reading loop's lines and fields: commas split fields at character
// starts until the first double quote, from which the rest of the line is one
// field; fields are cut at a character boundary; a block's lines end at line
// feeds, one carriage return dropped, 255 bytes kept.
#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

#include "vxr/vxrold.h"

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
