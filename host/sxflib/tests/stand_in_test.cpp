// Tests of the SXF library stand-in: the SFC file and call trace it writes, the
// codes it gives the tables, and the checks it makes (codes and names defined
// before use, finite numbers, texts of at most 256 bytes without a split
// character, ranges and placements a strict reader demands).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "karvo_testing/host_root.h"
#include "../src/sfc_format.h"
#include "sfc_checker.h"
#include "sxflib/sxf_records.h"
#include "win/files.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;

// Opens the SFC build on t.sfc in SetUp, so every test starts with an open file and closes it
// itself; the trace file and the log go to the temporary root.
class StandInTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    // Loaded when the fixture is built; SetUp asserts that it loaded before looking anything up.
    win::Module lib{"common_lib"};
    fs::path out = root.DriveC() / "t.sfc";
    // Taken before SetUp changes directory, so TearDown can go back.
    fs::path before = fs::current_path();
    SxfWriteTableFn table = nullptr;
    SxfWriteAssemblyNameFn assembly = nullptr;
    SxfWriteNextFeatureFn feature = nullptr;
    SxfCloseFn close = nullptr;

    void SetUp() override {
        ASSERT_TRUE(lib.loaded());
        ASSERT_EQ(::chdir(root.path().c_str()), 0);  // where the log goes
        ::setenv("KARVO_SXFLIB_TRACE", (root.path() / "trace.txt").c_str(), 1);
        // A fixed clock keeps the FILE_NAME timestamp the same on every run, which the full-file
        // comparison below depends on.
        win::SetClockOverride(win::MakeTime(2024, 4, 1, 9, 0, 0));
        // open is needed only here, so it stays local.
        auto open = lib.function<SxfOpenFn>("SXFopen_part21");
        table = lib.function<SxfWriteTableFn>("SXFwrite_table");
        assembly = lib.function<SxfWriteAssemblyNameFn>("SXFwrite_assembly_name");
        feature = lib.function<SxfWriteNextFeatureFn>("SXFwrite_next_feature");
        close = lib.function<SxfCloseFn>("SXFclose_part21");
        // An ASSERT in SetUp stops the test before its body, so no test body runs with a null
        // pointer.
        ASSERT_TRUE(open && table && assembly && feature && close);
        std::string file = out.string();
        char empty[kSxfTextSize] = {};
        // These values reappear in the trace as mode=1 tolerance=0.000001 angle_tolerance=0.000010
        // division=0.300000 level=2 format=1, with the text arguments empty.
        ASSERT_EQ(open(file.data(), 1, 1e-6, 1e-5, 0.3, 2, 1, empty, empty, empty, empty), 0);
    }
    void TearDown() override {
        ::unsetenv("KARVO_SXFLIB_TRACE");
        // Cleared so the fixed clock doesn't carry over to later tests.
        win::SetClockOverride(std::nullopt);
        if (::chdir(before.c_str()) != 0) ADD_FAILURE() << "cannot return to " << before;
    }
    // Binary mode keeps the CRLF line ends, which the expected file texts spell out.
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // An empty result means the checker exited with status 0; otherwise the result holds the
    // status and the checker's fault lines.
    std::string Checked(const fs::path& file) {
        return sxflib_test::SfcCheckerFaults(file, root.path() / "check.txt");
    }
    // Zeroes the field, then copies at most sizeof name − 1 bytes, so the name is always
    // terminated and a longer one is cut.
    template <typename R>
    static void Name(R& r, const std::string& s) {
        std::memset(r.name, 0, sizeof r.name);
        s.copy(r.name, std::min(s.size(), sizeof r.name - 1));
    }
};

TEST_F(StandInTest, TablesGetTheirCodes) {
    SxfLayerRecord layer{};
    // Layer codes follow the order of definition: the first layer gets 1, and the refused
    // duplicate uses no code, so the next layer still gets 2.
    Name(layer, "境界");
    layer.lflag = 1;
    EXPECT_EQ(table(SXF_TABLE_LAYER, &layer), 1);
    EXPECT_EQ(table(SXF_TABLE_LAYER, &layer), -106);  // a name defined twice
    Name(layer, "注記");
    EXPECT_EQ(table(SXF_TABLE_LAYER, &layer), 2);
    SxfPredefColourRecord blue{};
    Name(blue, "blue");
    // A predefined colour's code comes with its name, not its order: blue is the first colour here
    // and gets 4, while the format example gives black 1 and red 2. Defining it again returns the
    // same code and adds a trace line, but no record.
    EXPECT_EQ(table(SXF_TABLE_PREDEF_COLOUR, &blue), 4);
    EXPECT_EQ(table(SXF_TABLE_PREDEF_COLOUR, &blue), 4);  // its code again, no second record
    SxfUserColourRecord user{10, 20, 30};
    // The first user-defined colour here gets 17.
    EXPECT_EQ(table(SXF_TABLE_USER_COLOUR, &user), 17);
    SxfPredefLineTypeRecord dotted{};
    Name(dotted, "dotted");
    // Predefined line types work the same way: dotted gets 7 here, and continuous gets 1 in the
    // other tests.
    EXPECT_EQ(table(SXF_TABLE_PREDEF_LINETYPE, &dotted), 7);
    SxfLineWidthRecord w013{0.13}, w3{3.0};
    // A width's code comes with its value: 0.13 gives 1 and 3.0 gives 11, while 0.25 and 0.35 give
    // 3 and 4 in the other tests; a repeated width gives its code again and no second record.
    EXPECT_EQ(table(SXF_TABLE_LINE_WIDTH, &w013), 1);
    EXPECT_EQ(table(SXF_TABLE_LINE_WIDTH, &w3), 11);
    EXPECT_EQ(table(SXF_TABLE_LINE_WIDTH, &w3), 11);
    SxfTextFontRecord font{};
    Name(font, "ＭＳ ゴシック");
    // Text fonts are numbered in order of definition, and the first gets 1.
    EXPECT_EQ(table(SXF_TABLE_TEXT_FONT, &font), 1);
    SxfSheetRecord sheet{};
    Name(sheet, "図面");
    sheet.type = 3;
    sheet.orient = 1;
    // Assemblies answer 0 rather than a code; type 3 with orient 1 is written as 420 by 297.
    EXPECT_EQ(assembly(SXF_ASSEMBLY_SHEET, &sheet), 0);
    EXPECT_EQ(close(), 0);
    // There is one trace line per accepted call, the repeated colour and width included, but none
    // for the refused duplicate layer; the sheet line adds x=0 y=0, which the record left at zero.
    EXPECT_EQ(Read(root.path() / "trace.txt"),
              "SXF-STANDIN SFC\n"
              "OPEN mode=1 tolerance=0.000001 angle_tolerance=0.000010 division=0.300000 level=2 format=1 "
              "author=\"\" organization=\"\" application=\"\"\n"
              "TABLE layer code=1 name=\"境界\" lflag=1\n"
              "TABLE layer code=2 name=\"注記\" lflag=1\n"
              "TABLE pre_defined_colour code=4 name=\"blue\"\n"
              "TABLE pre_defined_colour code=4 name=\"blue\"\n"
              "TABLE user_defined_colour code=17 rgb=10,20,30\n"
              "TABLE pre_defined_font code=7 name=\"dotted\"\n"
              "TABLE width code=1 width=0.130000\n"
              "TABLE width code=11 width=3.000000\n"
              "TABLE width code=11 width=3.000000\n"
              "TABLE text_font code=1 name=\"ＭＳ ゴシック\"\n"
              "ASSEMBLY sheet name=\"図面\" type=3 orient=1 x=0 y=0\n"
              "CLOSE\n");
    auto block = [](int id, const std::string& body) {
        return "\r\n/*SXF\r\n#" + std::to_string(id) + " = " + body + "\r\nSXF*/\r\n";
    };
    // Nine records, numbered 10 to 90 in steps of 10: the repeated colour and width write nothing,
    // names sit in \'…\' quotes, and FILE_NAME holds just 't.sfc'.
    EXPECT_EQ(Read(out), "ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SCADEC level2 feature_mode'),\r\n"
                         "        '2;1');\r\nFILE_NAME('t.sfc',\r\n        '2024-4-1T9:0:0',\r\n        (''),\r\n"
                         "        (''),\r\n        'SCADEC_API_Ver3.30$$2.0',\r\n        '',\r\n        '');\r\n"
                         "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\nDATA;\r\n" +
                             block(10, "layer_feature(\\'境界\\','1')") + block(20, "layer_feature(\\'注記\\','1')") +
                             block(30, "pre_defined_colour_feature(\\'blue\\')") +
                             block(40, "user_defined_colour_feature('10','20','30')") +
                             block(50, "pre_defined_font_feature(\\'dotted\\')") +
                             block(60, "width_feature('0.130000')") + block(70, "width_feature('3.000000')") +
                             block(80, "text_font_feature(\\'ＭＳ ゴシック\\')") +
                             block(90, "drawing_sheet_feature(\\'図面\\','3','1','420','297')") +
                             "ENDSEC;\r\nEND-ISO-10303-21;\r\n");
    // The log ends with record counts by kind in alphabetical order, then the total: 1 + 2 + 1 + 1
    // + 1 + 1 + 2 = 9. drawing_sheet_feature sorts first, so the substring covers the whole
    // summary.
    std::string log = Read(root.path() / "out.log");
    EXPECT_NE(log.find("error -106: layer \"境界\" defined twice\n"), std::string::npos);
    EXPECT_EQ(log.substr(log.find("  drawing_sheet_feature")),
              "  drawing_sheet_feature: 1\n  layer_feature: 2\n  pre_defined_colour_feature: 1\n"
              "  pre_defined_font_feature: 1\n  text_font_feature: 1\n  user_defined_colour_feature: 1\n"
              "  width_feature: 2\nclose: 9 records\n");
}

TEST_F(StandInTest, ChecksWhatItIsGiven) {
    SxfLayerRecord layer{};
    Name(layer, "L");
    // These are the tables every check below relies on: layer 1, red 2, continuous 1, and width
    // 0.13 as 1.
    ASSERT_EQ(table(SXF_TABLE_LAYER, &layer), 1);
    SxfPredefColourRecord red{};
    Name(red, "red");
    ASSERT_EQ(table(SXF_TABLE_PREDEF_COLOUR, &red), 2);
    SxfPredefLineTypeRecord continuous{};
    Name(continuous, "continuous");
    ASSERT_EQ(table(SXF_TABLE_PREDEF_LINETYPE, &continuous), 1);
    SxfLineWidthRecord thin{0.13};
    ASSERT_EQ(table(SXF_TABLE_LINE_WIDTH, &thin), 1);

    SxfLineFeature line{1, 2, 1, 1, 0, 0, 10, 10};
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &line), -106);  // no assembly to hold it yet
    // The figure is named but not yet defined, so placing it first fails with -103 and a log line.
    SxfFigureRecord figure{};
    Name(figure, "部分図");
    figure.flag = 1;
    SxfFigureLocateFeature locate{};
    Name(locate, "部分図");
    locate.ratio_x = locate.ratio_y = 1;
    EXPECT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &locate), -103);  // placed before it is defined
    // Features after this call belong to the figure until the next assembly call, so the line is
    // now accepted.
    ASSERT_EQ(assembly(SXF_ASSEMBLY_FIGURE, &figure), 0);
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &line), 0);
    // Colour 3 and layer 2 were never defined, and both are refused with -103.
    SxfLineFeature undefined_colour{1, 3, 1, 1, 0, 0, 10, 10};
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &undefined_colour), -103);
    SxfLineFeature undefined_layer{2, 2, 1, 1, 0, 0, 10, 10};
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &undefined_layer), -103);
    SxfLineFeature no_type{1, 2, 0, 1, 0, 0, 10, 10};  // 0 only inside a composite curve
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &no_type), -103);
    // A NaN coordinate and an infinite radius are refused with -101, and the log names the feature
    // kind.
    SxfLineFeature nan_line{1, 2, 1, 1, std::nan(""), 0, 10, 10};
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &nan_line), -101);
    SxfCircleFeature inf_circle{1, 2, 1, 1, 0, 0, std::numeric_limits<double>::infinity()};
    EXPECT_EQ(feature(const_cast<char*>("CIRCLE"), &inf_circle), -101);

    EXPECT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &locate), -103);  // not inside itself
    SxfSheetRecord sheet{};
    Name(sheet, "S");
    sheet.type = 3;
    sheet.orient = 1;
    // Opening the sheet ends the figure, so the figure can now be placed on it.
    ASSERT_EQ(assembly(SXF_ASSEMBLY_SHEET, &sheet), 0);
    EXPECT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &locate), 0);
    EXPECT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &locate), -106);  // a partial drawing is placed once

    SxfTextFontRecord font{};
    // The name is 256 bytes, within the limit, so the refusal comes from the split character and
    // not the length.
    Name(font, std::string(255, 'a') + "\x82");  // ends in half a character
    EXPECT_EQ(table(SXF_TABLE_TEXT_FONT, &font), -102);
    std::memset(font.name, 'a', sizeof font.name);  // no terminator within 257 bytes
    EXPECT_EQ(table(SXF_TABLE_TEXT_FONT, &font), -102);
    // Exactly 256 bytes is accepted, and it still gets code 1, since the two refused calls used
    // none.
    Name(font, std::string(256, 'a'));
    EXPECT_EQ(table(SXF_TABLE_TEXT_FONT, &font), 1);

    // An unknown feature kind and the unknown table type 99 both give -104.
    EXPECT_EQ(feature(const_cast<char*>("NO_SUCH_FEATURE"), &line), -104);
    EXPECT_EQ(table(99, &layer), -104);
    // The refusals above don't stop the run: close still returns 0.
    EXPECT_EQ(close(), 0);
    std::string log = Read(root.path() / "out.log");
    EXPECT_NE(log.find("error -103: figure \"部分図\" placed before it is defined"), std::string::npos);
    EXPECT_NE(log.find("error -101: LINE"), std::string::npos);
}

TEST_F(StandInTest, CallsAfterCloseAreRefused) {
    // After close, every call returns -1, a second close included.
    EXPECT_EQ(close(), 0);
    SxfLayerRecord layer{};
    Name(layer, "L");
    EXPECT_EQ(table(SXF_TABLE_LAYER, &layer), -1);
    EXPECT_EQ(close(), -1);
}

TEST(SfcFormat, NumbersAndHeaderStrings) {
    // Angles keep fifteen significant digits, e.g. 90 gives "90.0000000000000". Below 1 they show
    // fourteen decimals, cut from fifteen rather than rounded again: 4/15 rounds to
    // 0.266666666666667 and keeps "0.26666666666666". 359.99999999999997 rounds to 360 at fifteen
    // digits and prints as "360.000000000000".
    struct Case {
        double value;
        const char* angle;
    } cases[] = {{0, "0.00000000000000"},       {1, "1.00000000000000"},   {90, "90.0000000000000"},
                 {180, "180.000000000000"},     {0.05, "0.05000000000000"}, {4.0 / 15, "0.26666666666666"},
                 {0.3, "0.30000000000000"},     {359.99999999999997, "360.000000000000"},
                 {-45.5, "-45.5000000000000"}};
    for (const auto& c : cases) EXPECT_EQ(sxflib::Angle(c.value), c.angle) << c.value;
    // Lengths are rounded to six decimals: 5742.0688764 gives 5742.068876, and −0.0000001 rounds
    // to zero and loses its sign.
    EXPECT_EQ(sxflib::Length(5742.0688764), "5742.068876");
    EXPECT_EQ(sxflib::Length(-0.0000001), "0.000000");
    // "ＭＳ ゴシック" in CP932, a quote and a backslash
    EXPECT_EQ(sxflib::HeaderString("\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e"),
              "\\X2\\FF2DFF33\\X0\\ \\X2\\30B430B730C330AF\\X0\\");
    // A quote is doubled and so is a backslash: it's a\b becomes it''s a\\b.
    EXPECT_EQ(sxflib::HeaderString("it's a\\b"), "it''s a\\\\b");
    EXPECT_FALSE(sxflib::HasStringBound("\x83\x5C'"));  // ソ then an apostrophe: the 0x5C is a trail byte
    // An ASCII backslash followed by a quote is the string bound, and texts that contain it are
    // refused.
    EXPECT_TRUE(sxflib::HasStringBound("a\\'b"));
}

// A file's name as the program was given it: typed in a terminal (UTF-8) or
// in CP932 (a Windows path), 表 is U+8868 and ソ U+30BD either way; a name
// that is not well-formed UTF-8 is read as CP932.
TEST(SfcFormat, HeaderFileNameOfUtf8AndCp932Names) {
    const struct {
        const char* name;
        const char* header;
    } cases[] = {
        {"plain.p21", "plain.p21"},
        {"\xE8\xA1\xA8\xE3\x82\xBD.p21", "\\X2\\886830BD\\X0\\.p21"},        // UTF-8 表ソ
        {"\x95\x5C\x83\x5C.p21", "\\X2\\886830BD\\X0\\.p21"},                // CP932 表ソ
        {"A\xE5\x87\xBA\xE5\x8A\x9B B.SFC", "A\\X2\\51FA529B\\X0\\ B.SFC"},  // UTF-8 出力
        {"\x82\xA0.p21", "\\X2\\3042\\X0\\.p21"},                            // CP932 あ
        {"\xC3\xA9'.p21", "\\X2\\00E9\\X0\\''.p21"},                         // UTF-8 é, a quote
    };
    // "plain.p21" comes back unchanged, non-ASCII runs become \X2\…\X0\, and a quote is doubled as
    // in HeaderString.
    for (const auto& c : cases) EXPECT_EQ(sxflib::HeaderFileName(c.name), c.header) << c.header;
    // IsUtf8Text holds only for well-formed UTF-8 with at least one multibyte character. Plain
    // ASCII fails, as do a CP932 lead byte, a cut sequence, an overlong encoding, a surrogate and
    // stray continuation bytes.
    EXPECT_TRUE(sxflib::IsUtf8Text("\xE8\xA1\xA8"));
    for (const char* not_utf8 : {"abc", "\x95\x5C", "\xE8\xA1", "\xC0\x80", "\xED\xA0\x80", "\xB1\xB1"})
        EXPECT_FALSE(sxflib::IsUtf8Text(not_utf8)) << not_utf8;
}

// The fixed-point and angle texts are those printf writes ("%.6f", "%.14f";
// "%.14e" read back, then "%.*f"), ties at the last decimal included (they
// go to the even digit), over values of every size and sign; a zero result
// has no sign.
TEST(SfcFormat, NumbersAsPrintfWritesThem) {
    // The reference for FixedChars is printf's fixed text, with the minus dropped when only zeros
    // remain, so −0.0000001 at six decimals gives "0.000000".
    auto printf_fixed = [](double v, int decimals) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
        std::string s = buf;
        if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
        return s;
    };
    auto printf_angle = [](double v) {
        // Values within 1e-14 of zero are moved up by 5e-15 first. −0.0 becomes 5e-15, which
        // prints as "0.000000000000005" at fifteen decimals; with its last digit dropped, that is
        // "0.00000000000000", with no sign.
        if (std::fabs(v) <= 1e-14) v += 5e-15;
        char buf[400];
        // The value is rounded to fifteen significant digits and read back, so the fixed text
        // below shows that rounded value.
        std::snprintf(buf, sizeof buf, "%.14e", v);
        double r = std::strtod(buf, nullptr);
        if (std::fabs(r) < 1) {
            std::snprintf(buf, sizeof buf, "%.15f", r);
            std::string s(buf);
            s.pop_back();
            return s;
        }
        // whole is the digit count before the point: 90 gives floor(log10 90) + 1 = 2, and so 13
        // decimals.
        int whole = static_cast<int>(std::floor(std::log10(std::fabs(r)))) + 1;
        // From 1e15 up there is no room for decimals, and %.0f writes no point, so one is added:
        // 1e15 gives "1000000000000000.".
        int decimals = whole >= 15 ? 0 : 15 - whole;
        std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
        return std::string(buf) + (decimals == 0 ? "." : "");
    };
    std::vector<double> values = {0.0078125, -0.0078125, 0.0000005, 2.5e-7, 1.5, 0.5e-6, 0.0000015, -1e-9, -0.0,
                                  1e-300, 123456789.0078125, 0x1p51 / 1e6, -0x1p51 / 1e6, 1e15, -3.5e18, 1e300,
                                  0.1, 0.3, 2.675, 1.0000005, 22.5, 0x1p-14, 1e-14, -1.5e-14};
    // Halves at the last decimal: k / 2^m for small m are exact and often tie.
    for (int m = 1; m <= 24; ++m) {
        // (2k + 1) / 2^m is exact in binary and its decimal expansion ends in a 5 at place m, so m
        // = 7 ties at the sixth decimal and m = 15 at the fourteenth; e.g. k = 0, m = 7 gives
        // 0.0078125, which must print as 0.007812.
        for (int k = -50; k <= 50; ++k) values.push_back(std::ldexp(k * 2 + 1, -m) + k);
    }
    uint64_t x = 88172645463325252ull;  // xorshift: values of every magnitude
    for (int i = 0; i < 200000; ++i) {
        // One xorshift step per value.
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        // The top 53 bits of x, scaled into [0, 1).
        const double mantissa = static_cast<double>(x >> 11) / 9007199254740992.0;
        // Binary exponents run from −40 to 39, and the low bit picks the sign.
        const int exponent = static_cast<int>(x % 80) - 40;
        values.push_back((x & 1 ? -1 : 1) * std::ldexp(mantissa, exponent));
    }
    for (double v : values) {
        // FixedChars returns the number of characters it wrote, so the text is taken by length and
        // no terminator is relied on.
        char buf[sxflib::kNumberChars];
        // ASSERT stops at the first mismatch instead of reporting one failure per remaining value.
        ASSERT_EQ(std::string(buf, sxflib::FixedChars(buf, v, 6)), printf_fixed(v, 6)) << v;
        ASSERT_EQ(std::string(buf, sxflib::FixedChars(buf, v, 14)), printf_fixed(v, 14)) << v;
        ASSERT_EQ(sxflib::Angle(v), printf_angle(v)) << v;
    }
}

// A packed record gives back every argument as it was given, of the kind
// it was given as: the values that fit one byte and those just past it,
// negative zero (whose sign the writers keep), fractions and numbers too
// large for an integer.
TEST(SfcFormat, PackedRecordsGiveBackWhatTheyWereGiven) {
    // Values at and just past the one-byte bounds (127 and 128, −128 and −129, 255) and the 32-bit
    // extremes.
    const int ints[] = {0, 1, -1, 127, -128, 128, -129, 255, 100000, INT32_MIN, INT32_MAX};
    // Negative zero, the value one step above 1 (1 + 2^-52) and infinity are among them.
    const double reals[] = {0.0,  -0.0, 1.0,   -1.0, 127.0, -128.0, 128.0, -129.0, 0.5,
                            -0.5, 1e9,  1e300, 90.0, 1.0 + 0x1p-52, std::numeric_limits<double>::infinity()};
    sxflib::SfcRecord rec(sxflib::Keyword::Line);
    for (int v : ints) rec.Int(v);
    // Each real is added twice, first as a length and then as an angle, so the record holds 11 + 2
    // × 15 + 1 = 42 values.
    for (double v : reals) rec.Len(v).Ang(v);
    rec.Str("ab");
    sxflib::RecordStore store;
    const sxflib::RecordView view(store.Add(rec));
    ASSERT_EQ(view.Count(), std::size(ints) + 2 * std::size(reals) + 1);
    size_t at = 0;
    for (int v : ints) {
        // Integers come back with kind 'I' and can be read as doubles too.
        EXPECT_EQ(view.Kind(at), 'I') << v;
        EXPECT_EQ(view.I(at), v);
        EXPECT_EQ(view.D(at++), static_cast<double>(v));
    }
    for (double v : reals) {
        // Lengths come back as 'R' and angles as 'A', alternating in the order they were added.
        for (char kind : {'R', 'A'}) {
            EXPECT_EQ(view.Kind(at), kind) << v;
            const double back = view.D(at++);
            EXPECT_EQ(back, v);
            // The sign is checked apart from the value because −0.0 compares equal to 0.0.
            EXPECT_EQ(std::signbit(back), std::signbit(v)) << v;
        }
    }
    EXPECT_EQ(view.S(at), "ab");
}

// The constructed example of the format facts (a partial drawing with a
// boundary, a line, a circle, a text and a fill on an A3 sheet), call by call:
// the file holds the same blocks in the same order.
TEST_F(StandInTest, ReproducesTheFormatExample) {
    // Takes the record by value and passes its address, so a temporary such as
    // SxfLineWidthRecord{0.13} can be given.
    auto tbl = [&](int type, auto rec) { return table(type, &rec); };
    SxfPredefColourRecord c{};
    Name(c, "black");
    EXPECT_EQ(tbl(SXF_TABLE_PREDEF_COLOUR, c), 1);
    Name(c, "red");
    EXPECT_EQ(tbl(SXF_TABLE_PREDEF_COLOUR, c), 2);
    SxfPredefLineTypeRecord t{};
    Name(t, "continuous");
    EXPECT_EQ(tbl(SXF_TABLE_PREDEF_LINETYPE, t), 1);
    EXPECT_EQ(tbl(SXF_TABLE_LINE_WIDTH, SxfLineWidthRecord{0.13}), 1);
    // 0.35 gets code 4, the width that the line below uses.
    EXPECT_EQ(tbl(SXF_TABLE_LINE_WIDTH, SxfLineWidthRecord{0.35}), 4);
    SxfTextFontRecord f{};
    Name(f, std::string("ＭＳ ゴシック"));
    EXPECT_EQ(tbl(SXF_TABLE_TEXT_FONT, f), 1);
    SxfLayerRecord l{};
    Name(l, std::string("境界"));
    l.lflag = 1;
    EXPECT_EQ(tbl(SXF_TABLE_LAYER, l), 1);
    Name(l, std::string("注記"));
    EXPECT_EQ(tbl(SXF_TABLE_LAYER, l), 2);
    // Written as composite_curve_org_feature('2','1','4','1'); the first curve gets number 1.
    SxfCurveRecord curve{2, 1, 4, 1};
    EXPECT_EQ(assembly(SXF_ASSEMBLY_CURVE, &curve), 1);
    double bx[] = {0, 20000, 20000, 0, 0}, by[] = {0, 0, 15000, 15000, 0};
    // A closed 20000 by 15000 rectangle with zero attributes, which becomes the member of curve 1.
    SxfPolylineFeature boundary{0, 0, 0, 0, 5, bx, by};
    EXPECT_EQ(feature(const_cast<char*>("POLYLINE"), &boundary), 0);
    SxfFigureRecord fig{};
    Name(fig, std::string("部分図-1"));
    fig.flag = 1;
    EXPECT_EQ(assembly(SXF_ASSEMBLY_FIGURE, &fig), 0);
    SxfLineFeature line{1, 1, 1, 4, 0, 0, 20000, 15000};
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &line), 0);
    SxfCircleFeature circle{1, 2, 1, 1, 10000, 7500, 500};
    EXPECT_EQ(feature(const_cast<char*>("CIRCLE"), &circle), 0);
    // Zero-initialised, so the copied string ends in a terminator, and the unset spacing and
    // angles are written as zeros.
    SxfTextFeature text{};
    text.layer = 2, text.color = 1, text.font = 1;

    std::string str = std::string("基準点A");
    str.copy(text.str, str.size());
    text.text_x = 10000, text.text_y = 8200, text.height = 1750, text.width = 5250, text.b_pnt = 2, text.direction = 1;
    EXPECT_EQ(feature(const_cast<char*>("TEXT"), &text), 0);
    // A colour fill on curve 1 with no inner boundaries, written as '0','()'.
    SxfCompositeCurveFeature fill{1, 2, 1, 0, nullptr};
    EXPECT_EQ(feature(const_cast<char*>("FILL_AREA_STYLE_COLOUR"), &fill), 0);
    SxfSheetRecord sheet{};
    Name(sheet, std::string("図面1"));
    sheet.type = 3, sheet.orient = 1;
    EXPECT_EQ(assembly(SXF_ASSEMBLY_SHEET, &sheet), 0);
    // Placed unrotated at (50,50) with ratio 0.002 in both directions, so the 20000 by 15000
    // figure covers 40 by 30 on the sheet.
    SxfFigureLocateFeature loc{0, {}, 50, 50, 0, 0.002, 0.002};
    Name(loc, std::string("部分図-1"));
    EXPECT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &loc), 0);
    ASSERT_EQ(close(), 0);
    std::string file = Read(out);
    const char* bodies[] = {
        R"(pre_defined_colour_feature(\'black\'))",
        R"(pre_defined_colour_feature(\'red\'))",
        R"(pre_defined_font_feature(\'continuous\'))",
        R"(width_feature('0.130000'))",
        R"(width_feature('0.350000'))",
        R"(text_font_feature(\'ＭＳ ゴシック\'))",
        R"(layer_feature(\'境界\','1'))",
        R"(layer_feature(\'注記\','1'))",
        R"(polyline_feature('0','0','0','0','5','(0.000000,20000.000000,20000.000000,0.000000,0.000000)','(0.000000,0.000000,15000.000000,15000.000000,0.000000)'))",
        R"(composite_curve_org_feature('2','1','4','1'))",
        R"(line_feature('1','1','1','4','0.000000','0.000000','20000.000000','15000.000000'))",
        R"(circle_feature('1','2','1','1','10000.000000','7500.000000','500.000000'))",
        R"(text_string_feature('2','1','1',\'基準点A\','10000.000000','8200.000000','1750.000000','5250.000000','0.000000','0.00000000000000','0.00000000000000','2','1'))",
        R"(fill_area_style_colour_feature('1','2','1','0','()'))",
        R"(sfig_org_feature(\'部分図-1\','1'))",
        R"(sfig_locate_feature('0',\'部分図-1\','50.000000','50.000000','0.00000000000000','0.00200000000000','0.00200000000000'))",
        R"(drawing_sheet_feature(\'図面1\','3','1','420','297'))",
    };
    // Tables come in call order here (layers among them), so only the blocks
    // after the tables and the table set are compared in order.
    size_t at = file.find("DATA;\r\n");
    ASSERT_NE(at, std::string::npos);
    // Ids start at 10 and step by 10, one per expected block, 17 blocks in all.
    int id = 10;
    for (const char* body : bodies) {
        std::string want = "\r\n/*SXF\r\n#" + std::to_string(id) + " = " + body + "\r\nSXF*/\r\n";
        // The search starts after the previous match, so the blocks must come in this order; a
        // missing block leaves at unchanged, so the later blocks are still looked for.
        size_t found = file.find(want, at);
        EXPECT_NE(found, std::string::npos) << body;
        if (found != std::string::npos) at = found + want.size();
        id += 10;
    }
    // Nothing may follow the last block except the section end and the file end.
    EXPECT_EQ(file.substr(at), "ENDSEC;\r\nEND-ISO-10303-21;\r\n");
    EXPECT_EQ(Checked(out), "");
}

// Post-fix grouping: features given after an assembly's call are written
// before its record; an empty figure and its placements, an empty curve and a
// fill on it are left out with log lines, and fills name the curves the file holds.
TEST_F(StandInTest, GroupsFeaturesBeforeTheirAssemblyAndLeavesOutEmptyOnes) {
    SxfLayerRecord l{};
    Name(l, "L");
    l.lflag = 1;
    ASSERT_EQ(table(SXF_TABLE_LAYER, &l), 1);
    SxfPredefColourRecord c{};
    Name(c, "red");
    ASSERT_EQ(table(SXF_TABLE_PREDEF_COLOUR, &c), 2);
    SxfPredefLineTypeRecord t{};
    Name(t, "continuous");
    ASSERT_EQ(table(SXF_TABLE_PREDEF_LINETYPE, &t), 1);
    SxfLineWidthRecord w{0.25};
    // 0.25 gets code 3.
    ASSERT_EQ(table(SXF_TABLE_LINE_WIDTH, &w), 3);
    // Curve 1 gets no members, because the second curve's call follows at once.
    SxfCurveRecord curve{2, 1, 3, 0};
    ASSERT_EQ(assembly(SXF_ASSEMBLY_CURVE, &curve), 1);  // stays empty
    // The polyline below becomes curve 2's member.
    ASSERT_EQ(assembly(SXF_ASSEMBLY_CURVE, &curve), 2);
    double x[] = {0, 10, 0}, y[] = {0, 0, 10};
    SxfPolylineFeature pl{0, 0, 0, 0, 3, x, y};
    ASSERT_EQ(feature(const_cast<char*>("POLYLINE"), &pl), 0);
    SxfLineFeature line{1, 2, 1, 3, 0, 0, 1, 1};
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &line), -106);  // not a member a composite curve takes
    SxfFigureRecord empty{}, part{};
    Name(empty, "E");
    // E gets no members, since P's assembly call follows at once.
    empty.flag = 4;
    ASSERT_EQ(assembly(SXF_ASSEMBLY_FIGURE, &empty), 0);
    Name(part, "P");
    part.flag = 4;
    ASSERT_EQ(assembly(SXF_ASSEMBLY_FIGURE, &part), 0);
    // Placed inside P, along with the line and both fills.
    SxfFigureLocateFeature locE{1, {}, 0, 0, 0, 1, 1};
    Name(locE, "E");
    ASSERT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &locE), 0);
    ASSERT_EQ(feature(const_cast<char*>("LINE"), &line), 0);
    SxfCompositeCurveFeature on_empty{1, 2, 1, 0, nullptr}, on_second{1, 2, 2, 0, nullptr};
    ASSERT_EQ(feature(const_cast<char*>("FILL_AREA_STYLE_COLOUR"), &on_empty), 0);
    // This fill names curve 2, but once the empty curve 1 is left out the file holds a single
    // curve, so the record is written with '1', as checked below.
    ASSERT_EQ(feature(const_cast<char*>("FILL_AREA_STYLE_COLOUR"), &on_second), 0);
    SxfCompositeCurveFeature unknown{1, 2, 3, 0, nullptr};
    // Curve 3 was never defined.
    EXPECT_EQ(feature(const_cast<char*>("FILL_AREA_STYLE_COLOUR"), &unknown), -103);
    SxfSheetRecord sheet{};
    Name(sheet, "S");
    // Type 4 with orient 0 is written as 210 by 297.
    sheet.type = 4, sheet.orient = 0;
    ASSERT_EQ(assembly(SXF_ASSEMBLY_SHEET, &sheet), 0);
    SxfFigureLocateFeature locP{1, {}, 5, 5, 30, 2, 2};
    Name(locP, "P");
    ASSERT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &locP), 0);
    ASSERT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &locP), 0);  // a part may be placed again
    // A second sheet is refused.
    ASSERT_EQ(assembly(SXF_ASSEMBLY_SHEET, &sheet), -106);
    ASSERT_EQ(close(), 0);
    std::string file = Read(out);
    std::vector<std::string> kinds;
    // Each kind is the text between " = " and the next "(", one per record.
    for (size_t at = file.find(" = "); at != std::string::npos; at = file.find(" = ", at + 1))
        kinds.push_back(file.substr(at + 3, file.find('(', at) - at - 3));
    // Curve 1, the fill on it, figure E and E's placement are missing, and each member comes
    // before its assembly's record.
    EXPECT_EQ(kinds, (std::vector<std::string>{"layer_feature", "pre_defined_colour_feature",
                                               "pre_defined_font_feature", "width_feature", "polyline_feature",
                                               "composite_curve_org_feature", "line_feature",
                                               "fill_area_style_colour_feature", "sfig_org_feature",
                                               "sfig_locate_feature", "sfig_locate_feature",
                                               "drawing_sheet_feature"}));
    EXPECT_NE(file.find("fill_area_style_colour_feature('1','2','1','0','()')"), std::string::npos);
    EXPECT_NE(file.find("drawing_sheet_feature(\\'S\\','4','0','210','297')"), std::string::npos);
    EXPECT_EQ(Checked(out), "");
    std::string log = Read(root.path() / "out.log");
    // Each left-out record must be named in the log.
    for (const char* line : {"empty composite curve 1 left out", "fill left out with its empty composite curve",
                             "empty composite figure \"E\" left out", "placement of figure \"E\" left out"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

// A text whose characters carry the trail byte 0x5C stays whole; a text with
// the string bound is refused and logged, and the run goes on.
TEST_F(StandInTest, TrailByteBackslashSurvivesAndTheBoundIsRefused) {
    SxfLayerRecord l{};
    Name(l, "L");
    l.lflag = 1;
    ASSERT_EQ(table(SXF_TABLE_LAYER, &l), 1);
    SxfPredefColourRecord c{};
    Name(c, "red");
    ASSERT_EQ(table(SXF_TABLE_PREDEF_COLOUR, &c), 2);
    SxfTextFontRecord f{};
    Name(f, "F");
    ASSERT_EQ(table(SXF_TABLE_TEXT_FONT, &f), 1);
    SxfSheetRecord sheet{};
    Name(sheet, "S");
    sheet.type = 3, sheet.orient = 1;
    ASSERT_EQ(assembly(SXF_ASSEMBLY_SHEET, &sheet), 0);
    SxfTextFeature text{};
    // A font and the sheet are defined above, so the text is checked only on its own bytes.
    text.layer = 1, text.color = 2, text.font = 1, text.height = 3.5, text.width = 7, text.b_pnt = 1,
    text.direction = 1;
    std::string kept = std::string("ソ表能");  // each ends in 0x5C
    kept.copy(text.str, kept.size());
    EXPECT_EQ(feature(const_cast<char*>("TEXT"), &text), 0);
    // Cleared so that no byte of the previous text follows the 4-byte "a\'b".
    std::memset(text.str, 0, sizeof text.str);
    std::string("a\\'b").copy(text.str, 4);
    // The string bound is refused with -102; the run goes on, and close still returns 0.
    EXPECT_EQ(feature(const_cast<char*>("TEXT"), &text), -102);
    ASSERT_EQ(close(), 0);
    // Bounded by commas, so the whole field must be the kept bytes in quotes.
    EXPECT_NE(Read(out).find(",\\'" + kept + "\\',"), std::string::npos);
    EXPECT_EQ(Checked(out), "");
    EXPECT_NE(Read(root.path() / "out.log").find("error -102: TEXT"), std::string::npos);
}

// A full disk at close: the library answers the fatal write code and removes
// the half-written file.
TEST_F(StandInTest, FullDiskAtCloseRemovesTheFile) {
    SxfSheetRecord sheet{};
    Name(sheet, "S");
    sheet.type = 3, sheet.orient = 1;
    // One record, so close has something to write.
    ASSERT_EQ(assembly(SXF_ASSEMBLY_SHEET, &sheet), 0);
    win::FaultPlan plan;
    plan.disk_full = true;
    // Set after the assembly call, so only close meets the full disk.
    win::SetFaultPlan(plan);
    EXPECT_EQ(close(), kSxfFatalWrite);
    // Cleared so the full disk doesn't reach later tests.
    win::ClearFaultPlan();
    EXPECT_FALSE(fs::exists(out));
    // The log is still written after the write failure.
    EXPECT_NE(Read(root.path() / "out.log").find("error -10002: write failed"), std::string::npos);
}

// With the fault setting "figure=-5", figure assemblies with flag 3 or 4 must answer -5 and log
// "figure refused", while flags 1 and 2 are accepted.
TEST_F(StandInTest, FigureFaultRefusesDrawingGroupsAndPartsOnly) {
    ::setenv("KARVO_SXFLIB_FAULT", "figure=-5", 1);
    struct Case {
        int flag;
        int result;
    };
    const Case cases[] = {{1, 0}, {2, 0}, {3, -5}, {4, -5}};
    for (const Case& c : cases) {
        SxfFigureRecord fig{};
        // Each figure gets its own name, F1 to F4, so none is refused as a duplicate.
        Name(fig, "F" + std::to_string(c.flag));
        fig.flag = c.flag;
        EXPECT_EQ(assembly(SXF_ASSEMBLY_FIGURE, &fig), c.result) << c.flag;
    }
    SxfSheetRecord sheet{};
    Name(sheet, "S");
    sheet.type = 3, sheet.orient = 1;
    // The sheet assembly is still accepted while the fault is set.
    EXPECT_EQ(assembly(SXF_ASSEMBLY_SHEET, &sheet), 0);
    ::unsetenv("KARVO_SXFLIB_FAULT");
    EXPECT_NE(Read(root.path() / "out.log").find("error -5: figure refused"), std::string::npos);
}

}  // namespace
