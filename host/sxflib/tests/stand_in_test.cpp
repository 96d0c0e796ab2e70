// Tests of the SXF library stand-in: its text records, the codes it gives the
// tables, and the checks it makes (codes and names defined before use, finite
// numbers, texts of at most 256 bytes without a split character).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "karvo_testing/host_root.h"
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
    EXPECT_EQ(table(SXF_TABLE_LAYER, &layer), 2);
    SxfPredefColourRecord blue{};
    Name(blue, "blue");
    EXPECT_EQ(table(SXF_TABLE_PREDEF_COLOUR, &blue), 4);
    SxfUserColourRecord user{10, 20, 30};
    EXPECT_EQ(table(SXF_TABLE_USER_COLOUR, &user), 17);
    SxfPredefLineTypeRecord dotted{};
    Name(dotted, "dotted");
    EXPECT_EQ(table(SXF_TABLE_PREDEF_LINETYPE, &dotted), 7);
    SxfLineWidthRecord w013{0.13}, w3{3.0};
    EXPECT_EQ(table(SXF_TABLE_LINE_WIDTH, &w013), 1);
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
    EXPECT_EQ(Read(out),
              "SXF-STANDIN SFC\n"
              "OPEN mode=1 tolerance=0.000001 angle_tolerance=0.000010 division=0.300000 level=2 format=1 "
              "author=\"\" organization=\"\" application=\"\"\n"
              "TABLE layer code=1 name=\"境界\" lflag=1\n"
              "TABLE layer code=2 name=\"境界\" lflag=1\n"
              "TABLE pre_defined_colour code=4 name=\"blue\"\n"
              "TABLE user_defined_colour code=17 rgb=10,20,30\n"
              "TABLE pre_defined_font code=7 name=\"dotted\"\n"
              "TABLE width code=1 width=0.130000\n"
              "TABLE width code=11 width=3.000000\n"
              "TABLE text_font code=1 name=\"ＭＳ ゴシック\"\n"
              "ASSEMBLY sheet name=\"図面\" type=3 orient=1 x=0 y=0\n"
              "CLOSE\n");
    EXPECT_EQ(Read(root.path() / "out.log"), "SXF stand-in library (SFC)\nopen " + out.string() + "\nclose: 12 records\n");
}

TEST_F(StandInTest, ChecksWhatItIsGiven) {
    SxfLayerRecord layer{};
    Name(layer, "L");
    ASSERT_EQ(table(SXF_TABLE_LAYER, &layer), 1);
    SxfPredefColourRecord red{};
    Name(red, "red");
    ASSERT_EQ(table(SXF_TABLE_PREDEF_COLOUR, &red), 2);

    SxfLineFeature line{1, 2, 0, 0, 0, 0, 10, 10};
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &line), 0);
    SxfLineFeature undefined_colour{1, 3, 0, 0, 0, 0, 10, 10};
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &undefined_colour), -103);
    SxfLineFeature undefined_layer{2, 2, 0, 0, 0, 0, 10, 10};
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &undefined_layer), -103);
    SxfLineFeature nan_line{1, 2, 0, 0, std::nan(""), 0, 10, 10};
    EXPECT_EQ(feature(const_cast<char*>("LINE"), &nan_line), -101);
    SxfCircleFeature inf_circle{1, 2, 0, 0, 0, 0, std::numeric_limits<double>::infinity()};
    EXPECT_EQ(feature(const_cast<char*>("CIRCLE"), &inf_circle), -101);

    SxfFigureLocateFeature locate{};
    Name(locate, "部分図");
    locate.ratio_x = locate.ratio_y = 1;
    EXPECT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &locate), -103);  // placed before it is defined
    SxfFigureRecord figure{};
    Name(figure, "部分図");
    figure.flag = 1;
    ASSERT_EQ(assembly(SXF_ASSEMBLY_FIGURE, &figure), 0);
    EXPECT_EQ(feature(const_cast<char*>("SFIG_LOCATE"), &locate), 0);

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
