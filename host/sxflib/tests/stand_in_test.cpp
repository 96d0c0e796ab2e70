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

#include "karvo_testing/host_root.h"
#include "../src/sfc_format.h"
#include "sxflib/sxf_records.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;

class StandInTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    win::Module lib{"common_lib"};
    fs::path out = root.DriveC() / "t.sfc";
    fs::path before = fs::current_path();
    SxfWriteTableFn table = nullptr;
    SxfWriteAssemblyNameFn assembly = nullptr;
    SxfWriteNextFeatureFn feature = nullptr;
    SxfCloseFn close = nullptr;

    void SetUp() override {
        ASSERT_TRUE(lib.loaded());
        ASSERT_EQ(::chdir(root.path().c_str()), 0);  // where the log goes
        ::setenv("KARVO_SXFLIB_TRACE", (root.path() / "trace.txt").c_str(), 1);
        win::SetClockOverride(win::MakeTime(2024, 4, 1, 9, 0, 0));
        auto open = lib.function<SxfOpenFn>("SXFopen_part21");
        table = lib.function<SxfWriteTableFn>("SXFwrite_table");
        assembly = lib.function<SxfWriteAssemblyNameFn>("SXFwrite_assembly_name");
        feature = lib.function<SxfWriteNextFeatureFn>("SXFwrite_next_feature");
        close = lib.function<SxfCloseFn>("SXFclose_part21");
        ASSERT_TRUE(open && table && assembly && feature && close);
        std::string file = out.string();
        char empty[kSxfTextSize] = {};
        ASSERT_EQ(open(file.data(), 1, 1e-6, 1e-5, 0.3, 2, 1, empty, empty, empty, empty), 0);
    }
    void TearDown() override {
        ::unsetenv("KARVO_SXFLIB_TRACE");
        win::SetClockOverride(std::nullopt);
        if (::chdir(before.c_str()) != 0) ADD_FAILURE() << "cannot return to " << before;
    }
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    template <typename R>
    static void Name(R& r, const std::string& s) {
        std::memset(r.name, 0, sizeof r.name);
        s.copy(r.name, std::min(s.size(), sizeof r.name - 1));
    }
};

TEST_F(StandInTest, TablesGetTheirCodes) {
    SxfLayerRecord layer{};
    Name(layer, "境界");
    layer.lflag = 1;
    EXPECT_EQ(table(SXF_TABLE_LAYER, &layer), 1);
    EXPECT_EQ(table(SXF_TABLE_LAYER, &layer), -106);  // a name defined twice
    Name(layer, "注記");
    EXPECT_EQ(table(SXF_TABLE_LAYER, &layer), 2);
    SxfPredefColourRecord blue{};
    Name(blue, "blue");
    EXPECT_EQ(table(SXF_TABLE_PREDEF_COLOUR, &blue), 4);
    EXPECT_EQ(table(SXF_TABLE_PREDEF_COLOUR, &blue), 4);  // its code again, no second record
    SxfUserColourRecord user{10, 20, 30};
    EXPECT_EQ(table(SXF_TABLE_USER_COLOUR, &user), 17);
    SxfPredefLineTypeRecord dotted{};
    Name(dotted, "dotted");
    EXPECT_EQ(table(SXF_TABLE_PREDEF_LINETYPE, &dotted), 7);
    SxfLineWidthRecord w013{0.13}, w3{3.0};
    EXPECT_EQ(table(SXF_TABLE_LINE_WIDTH, &w013), 1);
    EXPECT_EQ(table(SXF_TABLE_LINE_WIDTH, &w3), 11);
    EXPECT_EQ(table(SXF_TABLE_LINE_WIDTH, &w3), 11);
    SxfTextFontRecord font{};
    Name(font, "ＭＳ ゴシック");
    EXPECT_EQ(table(SXF_TABLE_TEXT_FONT, &font), 1);
    SxfSheetRecord sheet{};
    Name(sheet, "図面");
    sheet.type = 3;
    sheet.orient = 1;
    EXPECT_EQ(assembly(SXF_ASSEMBLY_SHEET, &sheet), 0);
    EXPECT_EQ(close(), 0);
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
    SxfFigureRecord figure{};
    Name(figure, "部分図");
    figure.flag = 1;
    SxfFigureLocateFeature locate{};
    Name(locate, "部分図");
    locate.ratio_x = locate.ratio_y = 1;
    EXPECT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &locate), -103);  // placed before it is defined
    ASSERT_EQ(assembly(SXF_ASSEMBLY_FIGURE, &figure), 0);
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &line), 0);
    SxfLineFeature undefined_colour{1, 3, 1, 1, 0, 0, 10, 10};
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &undefined_colour), -103);
    SxfLineFeature undefined_layer{2, 2, 1, 1, 0, 0, 10, 10};
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &undefined_layer), -103);
    SxfLineFeature no_type{1, 2, 0, 1, 0, 0, 10, 10};  // 0 only inside a composite curve
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &no_type), -103);
    SxfLineFeature nan_line{1, 2, 1, 1, std::nan(""), 0, 10, 10};
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &nan_line), -101);
    SxfCircleFeature inf_circle{1, 2, 1, 1, 0, 0, std::numeric_limits<double>::infinity()};
    EXPECT_EQ(feature(const_cast<char*>("CIRCLE"), &inf_circle), -101);

    EXPECT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &locate), -103);  // not inside itself
    SxfSheetRecord sheet{};
    Name(sheet, "S");
    sheet.type = 3;
    sheet.orient = 1;
    ASSERT_EQ(assembly(SXF_ASSEMBLY_SHEET, &sheet), 0);
    EXPECT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &locate), 0);
    EXPECT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &locate), -106);  // a partial drawing is placed once

    SxfTextFontRecord font{};
    Name(font, std::string(255, 'a') + "\x82");  // ends in half a character
    EXPECT_EQ(table(SXF_TABLE_TEXT_FONT, &font), -102);
    std::memset(font.name, 'a', sizeof font.name);  // no terminator within 257 bytes
    EXPECT_EQ(table(SXF_TABLE_TEXT_FONT, &font), -102);
    Name(font, std::string(256, 'a'));
    EXPECT_EQ(table(SXF_TABLE_TEXT_FONT, &font), 1);

    EXPECT_EQ(feature(const_cast<char*>("NO_SUCH_FEATURE"), &line), -104);
    EXPECT_EQ(table(99, &layer), -104);
    EXPECT_EQ(close(), 0);
    std::string log = Read(root.path() / "out.log");
    EXPECT_NE(log.find("error -103: figure \"部分図\" placed before it is defined"), std::string::npos);
    EXPECT_NE(log.find("error -101: LINE"), std::string::npos);
}

TEST_F(StandInTest, CallsAfterCloseAreRefused) {
    EXPECT_EQ(close(), 0);
    SxfLayerRecord layer{};
    Name(layer, "L");
    EXPECT_EQ(table(SXF_TABLE_LAYER, &layer), -1);
    EXPECT_EQ(close(), -1);
}

}  // namespace
