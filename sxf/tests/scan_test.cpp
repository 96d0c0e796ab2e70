// The read phase and the tables on small drafts built in the test: sheet
// sizes, layers and layer groups, the 32-bit layer of extended data, the
// layer table's shared and generated names and its limit, the colour, width,
// line-type and font tables, and the sub-figure names. The SXF side is the
// stand-in library's call trace.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "draftdb/draftdb.h"
#include "sxf/SxfConverter.h"
#include "sxf_test_util.h"

namespace {

namespace fs = std::filesystem;

constexpr lay_trans kPaper{0, 0, 1000, 1000, 0, 1, 1, 0, 0};

class ScanTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    std::string report = (root.DriveC() / "report.ini").string();
    DBCB cb{};

    void SetUp() override {
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\T.DRF", 0), 0);
        SET_PFRAME(cb, 0, 0, 420, 297);
    }
    void Line(int16_t layer, int16_t lno = 0, std::vector<float> pitches = {}) {
        DB_EOF(cb);
        shape_rec r{};
        r.line.h = {PKD_Line, layer, 1, 1};
        r.line.lt.lno = lno;
        r.line.lt.segcnt = static_cast<uint8_t>(pitches.size());
        for (size_t i = 0; i < pitches.size(); ++i) r.line.lt.segs[i] = pitches[i];
        r.line.xs = 1, r.line.ys = 2, r.line.xe = 3, r.line.ye = 4;
        DB_WRITE_EX(cb, r);
    }
    // A triangle filled with paint `paint` of colour `rgb`, on layer 1.
    void Fill(int16_t paint, DB_RGBX rgb) {
        ASSERT_TRUE(DB_PUT_FILLCLRINFO(cb, paint, rgb)) << paint;
        Fill(paint);
    }
    // A triangle filled with paint `paint`, on layer 1.
    void Fill(int16_t paint) {
        DB_EOF(cb);
        shape_rec r{};
        r.poly.h = {PKD_FILL, 1, 1, 1};
        r.poly.inkno = paint;
        DB_WRITE_EX(cb, r);
        coord_rec pts[3] = {{0, 0}, {1, 0}, {0, 1}};
        DB_PUT(cb, pts, sizeof pts);
    }
    int32_t LastRecord() {
        DB_EOF(cb);
        int32_t n = 0;
        DB_RTN(cb, n);
        return n - 1;
    }
    // Saves the draft and runs both phases; the trace of the SXF file.
    std::string Convert(SxfConverter& c, int& read, int& write,
                        const std::function<void(SxfConverter&)>& between = nullptr) {
        EXPECT_EQ(DB_SAVE_LONG(cb), 0);
        DB_CLOSE(cb);
        read = c.ReadDraft();
        if (between) between(c);
        write = read == 0 ? c.WriteSxf() : -1;
        return sxf_test::ReadTrace();
    }
    std::string Convert(SxfConverter& c, const std::function<void(SxfConverter&)>& between = nullptr) {
        int read = 0, write = 0;
        std::string trace = Convert(c, read, write, between);
        EXPECT_EQ(read, 0);
        EXPECT_EQ(write, 0);
        return trace;
    }
    std::optional<std::string> User(const std::string& key) {
        return sxf_test::ReportValue(report, "USER", key);
    }
    static size_t Count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(ScanTest, SheetSizes) {
    struct Case {
        double w, h;
        int16_t free;
        int type, orient, width, height;
    };
    const Case cases[] = {
        {420, 297, 0, 3, 1, 0, 0},         {297, 420, 0, 3, 0, 0, 0},           {1189, 841, 0, 0, 1, 0, 0},
        {210, 297.00001, 0, 4, 0, 0, 0},   {420.00002, 297, 0, 9, 0, 420, 297}, {400, 300, 0, 9, 0, 400, 300},
        {400.7, 300.2, 0, 9, 0, 400, 300}, {420, 297, 1, 9, 0, 420, 297},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.w);
        DBCB d{};
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(d, "C:\\P.DRF", 0), 0);
        SET_PFRAME(d, 10, 20, 10 + k.w, 20 + k.h);
        PUT_MODE_INF(d, 1740, &k.free, 2);
        ASSERT_EQ(DB_SAVE_LONG(d), 0);
        DB_CLOSE(d);
        SxfConverter c(nullptr, "C:\\P.DRF", "C:\\P.SFC", 1, "", "");
        ASSERT_EQ(c.ReadDraft(), 0);
        EXPECT_EQ(c.Sheet().type, k.type);
        EXPECT_EQ(c.Sheet().orient, k.orient);
        EXPECT_EQ(c.Sheet().width, k.width);
        EXPECT_EQ(c.Sheet().height, k.height);
    }
}

TEST_F(ScanTest, LayersAndGroups) {
    lay_trans own{0.1, 0.1, 500, 500, 0, 1, 1, 0, 0};
    DEF_LAYER_EX(cb, 1, "Paper", 1, 0, 0, kPaper);
    DEF_LAYER_EX(cb, 2, "Moved", 1, 0, 1, own);  // group 0 with a system of its own
    DEF_LAYER_EX(cb, 3, "G5a", 1, 5, 1, own);
    DEF_LAYER_EX(cb, 4, "G5b", 1, 5, 0, kPaper);  // other system in the same group
    SET_GNAME_EX(cb, 0, "Sheet one");
    struct Case {
        bool zero_trans;
        int zahyokei;
        int32_t group_of_2;
        int kind_of_5;
        bool moved_report;
    };
    const Case cases[] = {{false, 0, 0, 2, true}, {true, 0, 1, 2, false}, {false, 1, 0, 1, true}};
    ASSERT_EQ(DB_SAVE_LONG(cb), 0);
    DB_CLOSE(cb);
    for (const Case& k : cases) {
        fs::remove(report);
        fs::path settings = root.DriveC() / "s.ini";
        std::ofstream(settings) << "[CAD_LAYER]\nUSE_ZEROTRANS=" << (k.zero_trans ? 1 : 0)
                                << "\nZAHYOKEI=" << k.zahyokei << "\n";
        SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "C:\\s.ini", report);
        ASSERT_EQ(c.ReadDraft(), 0);
        EXPECT_EQ(c.Sheet().name, "Sheet one");
        ASSERT_GE(c.Layers().size(), 4u);
        EXPECT_EQ(c.Layers()[1].group, k.group_of_2);
        const LayerGroupEntry* g5 = nullptr;
        for (const auto& g : c.LayerGroups()) {
            if (g.number == 5) g5 = &g;
        }
        ASSERT_NE(g5, nullptr);
        EXPECT_EQ(g5->kind, k.kind_of_5);
        EXPECT_EQ(g5->name, "LayerGroup005");
        EXPECT_DOUBLE_EQ(g5->system.SXF, 500);  // the first layer's system stays
        bool moved = false, replaced = false;
        for (int i = 1; i <= 3; ++i) {
            auto v = User("LAYER_" + std::to_string(i));
            if (!v) continue;
            moved |= v->find("用紙上の層｢2｣") != std::string::npos;
            replaced |= *v == "層｢4｣は座標系が異なります。座標系を置き換えます。";
        }
        EXPECT_EQ(moved, k.moved_report);
        EXPECT_TRUE(replaced);
    }
}

TEST_F(ScanTest, ExtendedLayerOfARecord) {
    DEF_LAYER_EX(cb, 1, "One", 1, 0, 0, kPaper);
    DEF_LAYER_EX(cb, 1200, "Ext", 1, 0, 0, kPaper);
    Line(32765);
    int32_t with = LastRecord();
    int32_t layer = 1200;
    DB_PUT_PRIM_EXDATA(cb, with, EXPNTAG_EXLAYNO, &layer, 4);
    Line(32765);
    int32_t without = LastRecord();
    Line(0);  // not a valid layer: skipped
    int32_t zero = LastRecord();
    SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "", report);
    std::string trace = Convert(c);
    EXPECT_EQ(c.Index().Entry(with)->layer, 1200);
    EXPECT_EQ(c.Index().Entry(without)->layer, 0);
    EXPECT_EQ(c.Index().Entry(zero)->id, 0);
    EXPECT_NE(trace.find("TABLE layer code=1 name=\"Ext\""), std::string::npos);
    EXPECT_EQ(trace.find("name=\"One\""), std::string::npos);  // not used
}

TEST_F(ScanTest, LayerTableNames) {
    DEF_LAYER_EX(cb, 1, "Road", 1, 0, 0, kPaper);
    DEF_LAYER_EX(cb, 2, "Road", 1, 0, 0, kPaper);
    DEF_LAYER_EX(cb, 3, "", 1, 0, 0, kPaper);
    DEF_LAYER_EX(cb, 4, "", 1, 0, 0, kPaper);
    DEF_LAYER_EX(cb, 5, "SXF_ZERO_LAYER", 1, 0, 0, kPaper);
    for (int16_t l = 1; l <= 5; ++l) Line(l);
    SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "", report);
    std::string trace = Convert(c);
    EXPECT_EQ(Count(trace, "TABLE layer "), 3u);
    EXPECT_NE(trace.find("TABLE layer code=2 name=\"Layer001\""), std::string::npos);
    EXPECT_NE(trace.find("TABLE layer code=3 name=\"Layer001001\""), std::string::npos);
    EXPECT_EQ(c.GetLayerCode(1), 1);
    EXPECT_EQ(c.GetLayerCode(2), 1);
    EXPECT_EQ(c.GetLayerCode(5), 0);
    EXPECT_EQ(User("LAYER_1"), "名称無し層｢3｣を｢Layer001｣の名称で追加しました。");
    EXPECT_EQ(User("LAYER_2"), "名称無し層｢4｣を｢Layer001001｣の名称で追加しました。");
}

TEST_F(ScanTest, LayerLimit) {
    for (int16_t l = 1; l <= 257; ++l) {
        DEF_LAYER_EX(cb, l, "L" + std::to_string(l), 1, 0, 0, kPaper);
        Line(l);
    }
    SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "", report);
    std::string trace = Convert(c);
    EXPECT_EQ(Count(trace, "TABLE layer "), 256u);
    EXPECT_EQ(c.GetLayerCode(257), 1);
    EXPECT_EQ(User("LAYER_1"),
              "レイヤの最大登録件数を超える為、レイヤを登録できません。｢L257｣の層の要素は｢1."
              "L1｣のレイヤで出力します。");
}

TEST_F(ScanTest, AttributeTableLimits) {
    DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
    Line(1);
    struct Settings {
        const char* ini;
        std::vector<std::string> present, absent;
        std::vector<std::pair<std::string, std::string>> reports;
    };
    const Settings cases[] = {
        {"[CAD_LINE]\nEASY_MODE=0\n",
         {"name=\"~type1\" segment=2 pitch=(5.000000,2.000000)",
          "name=\"~type2\" segment=2 pitch=(0.250000,1.500000)"},
         {},
         {{"LINETYPE_1", "名称無し線種｢2.破線:(5.00)(2.00)｣をユーザー線種｢~type1｣の名称で追加しました。"}}},
        {"[CAD_LINE]\nEASY_MODE=1\n", {"pre_defined_font code=2 name=\"dashed\""}, {"~type"}, {}},
        {"[CAD_LINE]\nEASY_MODE=1\n2=dashed dotted\n", {"name=\"dashed dotted\""}, {"~type"}, {}},
    };
    for (const Settings& k : cases) {
        SCOPED_TRACE(k.ini);
        fs::remove(report);
        std::ofstream(root.DriveC() / "s.ini") << k.ini;
        DBCB copy{};
        (void)copy;
        SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "C:\\s.ini", report);
        ASSERT_EQ(DB_SAVE_LONG(cb), 0);
        ASSERT_EQ(c.ReadDraft(), 0);
        ltype_ex2 b{};
        b.lno = 2;
        b.segcnt = 2;
        b.segs[0] = 5, b.segs[1] = 2;
        c.RegisterLineType(b);
        b.lno = 1;
        b.segs[0] = 1, b.segs[1] = 1;
        if (std::string(k.ini).find("EASY_MODE=0") != std::string::npos) c.RegisterLineType(b);
        ASSERT_EQ(c.WriteSxf(), 0);
        std::string trace = sxf_test::ReadTrace();
        for (const auto& p : k.present) EXPECT_NE(trace.find(p), std::string::npos) << p;
        for (const auto& a : k.absent) EXPECT_EQ(trace.find(a), std::string::npos) << a;
        for (const auto& [key, text] : k.reports) EXPECT_EQ(User(key), text);
    }
}

TEST_F(ScanTest, UserLimitsOfWidthsColoursLineTypesAndFonts) {
    DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
    Line(1);
    std::ofstream(root.DriveC() / "s.ini") << "[CAD_LINE]\nEASY_MODE=0\n";
    SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "C:\\s.ini", report);
    std::string trace = Convert(c, [](SxfConverter& k) {
        for (int i = 1; i <= 7; ++i) k.RegisterLineWidth(0.4 + i * 0.01);
        for (int i = 0; i < 17; ++i) {
            ltype_ex2 b{};
            b.lno = 2;
            b.segcnt = 2;
            b.segs[0] = 4.0f + i, b.segs[1] = 1;
            k.RegisterLineType(b);
        }
        k.RegisterFont(0);
        k.RegisterFont(101);
    });
    EXPECT_EQ(Count(trace, "TABLE width code=1 width=0.130000"), 1u);  // the seventh user width
    EXPECT_EQ(c.GetLineWidthCodeByValue(0.47), 1);
    EXPECT_EQ(User("LINEWIDTH_1"),
              "ユーザ定義線幅の最大登録件数を超える為、ユーザ定義線幅を登録できません。｢0.470000｣の線幅は｢1."
              "0.13｣の線幅で出力します。");
    EXPECT_EQ(Count(trace, "user_defined_font"), 16u);
    EXPECT_EQ(User("LINETYPE_17"),
              "ユーザ定義線種の最大登録件数を超える為、ユーザ定義線種を登録できません。｢2.破線:(20.00)(1.00)"
              "｣の線種は｢1.continuous｣の線種で出力します。");
    bool replaced0 = false, replaced101 = false;
    for (int i = 1; i <= 3; ++i) {
        auto v = User("FONT_" + std::to_string(i));
        replaced0 |= v == "フォント｢0.標準体｣を｢ＭＳ 明朝｣に置換しました。";
        replaced101 |= v && v->find("｢101.") != std::string::npos;
    }
    EXPECT_TRUE(replaced0);
    EXPECT_FALSE(replaced101);
    EXPECT_EQ(c.GetFontCode(0), 1);
    EXPECT_EQ(c.GetFontCode(101), 2);
}

// Pens the draft does not know (0 and below) register neither a colour nor a
// width: a colour no feature can name, or a width of 0 mm the library refuses.
// A pen the draft does not know (0 and below, past its table, the 256 that a
// DXF file's BYLAYER and BYBLOCK become) neither loses its element nor
// registers a colour of its own: the element is drawn in its layer's colour
// and the thinnest width, and the report says so once.
TEST_F(ScanTest, ElementsOfPensTheDraftDoesNotKnowTakeTheirLayersColour) {
    DB_ADD_LWIDTHINFO(cb, 0.25f, 1);
    DB_PUT_COLORINFO(cb, 1, {0, 0, 255, 0});
    DB_PUT_COLORINFO(cb, 5, {255, 0, 0, 0});
    DEF_LAYER_EX(cb, 1, "A", 5, 0, 0, kPaper);
    struct Case {
        int16_t pen;
        const char* colour;  // predefined name of the code the element gets
        const char* width;
    };
    const Case cases[] = {{1, "blue", "0.250000"},
                          {0, "red", "0.130000"},
                          {-3, "red", "0.130000"},
                          {999, "red", "0.130000"},
                          {256, "red", "0.130000"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        shape_rec r{};
        r.line.h = {PKD_Line, 1, 1, cases[i].pen};
        r.line.xs = 1, r.line.ys = static_cast<double>(i), r.line.xe = 3, r.line.ye = static_cast<double>(i);
        DB_EOF(cb);
        DB_WRITE_EX(cb, r);
    }
    shape_rec t{};
    t.string = {{PKD_STRING, 1, 1, 0}, 5, 3, 1, 0, 0, 0, 0, 10, 0, 0};
    DB_EOF(cb);
    DB_WRITE_EX(cb, t);
    DB_STR_WRITE(cb, "T");
    SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "", report);
    std::string trace = Convert(c);
    // The code a table record was given, by what the trace says of it.
    auto code_of = [&](const std::string& table) {
        size_t at = trace.find(table);
        if (at == std::string::npos) return std::string("(none)");
        size_t code = trace.rfind("code=", at);
        return trace.substr(code + 5, trace.find(' ', code) - code - 5);
    };
    const std::string red = code_of("name=\"red\"");
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].pen);
        char at[80];
        std::snprintf(at, sizeof at, " start=1.000000,%.6f end=3.000000", static_cast<double>(i));
        const size_t end = trace.find(at);
        ASSERT_NE(end, std::string::npos) << trace;
        const size_t start = trace.rfind("FEATURE LINE", end);
        EXPECT_EQ(trace.substr(start, end - start),
                  "FEATURE LINE layer=1 color=" + code_of("name=\"" + std::string(cases[i].colour) + "\"") +
                      " type=1 width=" + code_of(std::string("width=") + cases[i].width));
    }
    EXPECT_NE(trace.find("FEATURE TEXT layer=1 color=" + red + " "), std::string::npos) << trace;
    EXPECT_EQ(Count(trace, "TABLE width"), 2u) << trace;
    EXPECT_EQ(User("COLOR_1"), "ペンが定義されていない図形は、層の色(層が無い時は｢1.black｣)で出力します。");
    EXPECT_FALSE(User("COLOR_2"));
    EXPECT_EQ(User("LINEWIDTH_1"), "線幅が定義されていないペンの線幅は｢1.0.13｣の線幅で出力します。");
    EXPECT_FALSE(User("REFUSED_1"));
    EXPECT_FALSE(sxf_test::ReportValue(report, "DEVELOPER", "TABLE_1"));
}

// A draft without a colour table (as one made from a DXF file): pen n is
// DXF colour n, a predefined colour where it is one (1 red, 7 white) and a
// user colour where not (12, 250); pen 256 takes its layer's colour number
// as a DXF colour (3 green), and a layer of colour 0 gives black, told; a
// paint colour is its DXF colour in the same way.
TEST_F(ScanTest, PensWithoutAColourTableTakeTheirDxfColours) {
    DEF_LAYER_EX(cb, 1, "A", 3, 0, 0, kPaper);
    DEF_LAYER_EX(cb, 2, "B", 0, 0, 0, kPaper);
    const struct {
        int16_t pen, layer;
        const char* colour;  // the colour table record of the code the element gets
    } cases[] = {{1, 1, "name=\"red\""},   {7, 1, "name=\"white\""},   {12, 1, "rgb=204,0,0"},
                 {250, 1, "rgb=51,51,51"}, {256, 1, "name=\"green\""}, {256, 2, "name=\"black\""}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        shape_rec r{};
        r.line.h = {PKD_Line, cases[i].layer, 1, cases[i].pen};
        r.line.xs = 1, r.line.ys = static_cast<double>(i), r.line.xe = 3, r.line.ye = static_cast<double>(i);
        DB_EOF(cb);
        DB_WRITE_EX(cb, r);
    }
    // Filled areas of paint colour 5 (DXF blue) and 256 (none: black).
    for (int16_t paint : {5, 256}) Fill(paint);
    SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "", report);
    std::string trace = Convert(c);
    auto code_of = [&](const std::string& table) {
        size_t at = trace.find(table);
        if (at == std::string::npos) return std::string("(none)");
        size_t code = trace.rfind("code=", at);
        return trace.substr(code + 5, trace.find(' ', code) - code - 5);
    };
    EXPECT_EQ(c.GetColourCodeByNumber(-5), std::stoi(code_of("name=\"blue\"")));
    EXPECT_EQ(c.GetColourCodeByNumber(-256), std::stoi(code_of("name=\"black\"")));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].pen);
        char at[80];
        std::snprintf(at, sizeof at, " start=1.000000,%.6f end=3.000000", static_cast<double>(i));
        const size_t end = trace.find(at);
        ASSERT_NE(end, std::string::npos) << trace;
        const size_t start = trace.rfind("FEATURE LINE", end);
        EXPECT_EQ(
            trace.substr(start, trace.find(" type=", start) - start),
            "FEATURE LINE layer=" + std::to_string(cases[i].layer) + " color=" + code_of(cases[i].colour));
    }
    EXPECT_EQ(User("COLOR_1"), "ペンが定義されていない図形は、層の色(層が無い時は｢1.black｣)で出力します。");
    EXPECT_EQ(
        User("COLOR_2"),
        "色が定義されていないペン｢1,7,12,250｣の図形は、ペン番号をDXFの色番号として、その色で出力します。");
    EXPECT_EQ(User("COLOR_3"),
              "色が定義されていない層の色｢3｣は、色番号をDXFの色番号として、その色で出力します。");
    EXPECT_EQ(User("COLOR_4"),
              "色が定義されていない塗り色｢5｣は、色番号をDXFの色番号として、その色で出力します。");
    EXPECT_EQ(User("COLOR_5"), "色が定義されていない塗り色｢256｣は、｢1.black｣の色で出力します。");
    EXPECT_EQ(User("COLOR_6"),
              "層｢2｣の色｢0｣が定義されていない為、その層の色の図形は｢1.black｣の色で出力します。");
    EXPECT_FALSE(User("COLOR_7"));
}

// A table record the library refuses (here a name holding the string bound
// of the SFC form, or a width past what it takes) leaves its elements the
// code of a record the file holds: the first layer written (a generated one
// before any), the 0.13 mm width, the first font ("ＭＳ 明朝" before any).
TEST_F(ScanTest, RefusedTableRecordsLeaveCodesTheFileDefines) {
    DB_CLOSE(cb);  // each case has a draft of its own
    struct Case {
        const char* what;
        const char* layer;
        float width;
        const char* face;  // of the text's font, through the settings; "" keeps the draft's
        const char* table;
        const char* stand_in;
        const char* line;  // the line's codes
    };
    const Case cases[] = {
        {"layer", "A\\'B", 0.25f, "", "レイヤ", "TABLE layer code=1 name=\"Layer001\" lflag=1",
         "layer=1 color=1 type=1 width=3 "},
        {"width", "A", 1e20f, "", "線幅", "TABLE width code=1 width=0.130000",
         "layer=1 color=1 type=1 width=1 "},
        {"font", "A", 0.25f, "A\\'B", "フォント", "TABLE text_font code=1 name=\"ＭＳ 明朝\"",
         "layer=1 color=1 type=1 width=3 "},
    };
    const std::string settings = (root.DriveC() / "S.INI").string();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove(report);
        std::ofstream(settings, std::ios::binary | std::ios::trunc) << "[CAD_FONT]\r\n5=" << k.face << "\r\n";
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\T.DRF", 0), 0);
        SET_PFRAME(cb, 0, 0, 420, 297);
        DB_ADD_LWIDTHINFO(cb, k.width, 1);
        DB_PUT_COLORINFO(cb, 1, {0, 0, 0, 0});  // pen 1 black, the first colour code
        DEF_LAYER_EX(cb, 1, k.layer, 1, 0, 0, kPaper);
        Line(1);
        shape_rec t{};
        t.string = {{PKD_STRING, 1, 1, 1}, 5, 3, 1, 0, 0, 0, 0, 10, 0, 0};
        DB_EOF(cb);
        DB_WRITE_EX(cb, t);
        DB_STR_WRITE(cb, "T");
        SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "C:\\S.INI", report);
        std::string trace = Convert(c);
        EXPECT_NE(trace.find(k.stand_in), std::string::npos) << trace;
        EXPECT_NE(trace.find(std::string("FEATURE LINE ") + k.line), std::string::npos) << trace;
        EXPECT_NE(trace.find("FEATURE TEXT layer=1 color=1 font=1 "), std::string::npos) << trace;
        const std::string developer = sxf_test::ReportValue(report, "DEVELOPER", "TABLE_1").value_or("");
        EXPECT_EQ(developer.rfind(std::string("SXFライブラリが") + k.table + "の登録を拒否しました(", 0), 0u)
            << developer;
        EXPECT_NE(developer.find("。コード1で出力します。"), std::string::npos) << developer;
        // The refused record is the only refusal.
        EXPECT_EQ(User("REFUSED_1"),
                  "SXFライブラリが1件のデータの書き込みを拒否しました。詳細は[LIBRARY]を参照してください。");
    }
}

TEST_F(ScanTest, SubFigureNames) {
    lay_trans g{0.01, 0.01, 1000, 1000, 0, 1, 1, 0, 0};
    DEF_LAYER_EX(cb, 1, "a", 1, 1, 0, g);
    DEF_LAYER_EX(cb, 2, "b", 1, 2, 0, g);
    DEF_LAYER_EX(cb, 3, "c", 1, 3, 0, g);
    DEF_LAYER_EX(cb, 4, "d", 1, 4, 0, g);
    SET_GNAME_EX(cb, 1, "A");
    SET_GNAME_EX(cb, 2, "A");
    SET_GNAME_EX(cb, 3, "");
    SET_GNAME_EX(cb, 4, "");
    for (int16_t l = 1; l <= 3; ++l) Line(l);
    shape_rec t{};  // an empty text: group 4's only element writes nothing
    t.string = {{PKD_STRING, 4, 1, 1}, 5, 3, 1, 0, 0, 0, 0, 10, 0, 0};
    DB_EOF(cb);
    DB_WRITE_EX(cb, t);
    SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "", report);
    std::string trace = Convert(c);
    EXPECT_NE(trace.find("ASSEMBLY sfig_org name=\"A\" flag=1"), std::string::npos);
    EXPECT_NE(trace.find("ASSEMBLY sfig_org name=\"A001\""), std::string::npos);
    EXPECT_NE(trace.find("ASSEMBLY sfig_org name=\"Part1\""), std::string::npos);
    EXPECT_EQ(User("LAYGROUP_1"), "層グループ｢2:A｣を部分図｢A001｣へ名称を変更しました。");
    EXPECT_EQ(User("LAYGROUP_2"), "名称無し層グループ｢3｣を部分図｢Part1｣の名称で追加しました。");
    // The sub-figures that received a feature are defined and placed on the
    // sheet; the one that received none is neither (a reader rejects an
    // empty assembly), and its name is not told.
    EXPECT_EQ(trace.find("Part1001"), std::string::npos) << trace;
    EXPECT_EQ(Count(trace, "ASSEMBLY sfig_org"), 3u) << trace;
    EXPECT_FALSE(User("LAYGROUP_3"));
    for (const char* name : {"A", "A001", "Part1"})
        EXPECT_NE(trace.find(std::string("FEATURE SFIG_LOCATE layer=0 name=\"") + name + "\""),
                  std::string::npos)
            << name << trace;
}

}  // namespace

namespace {

TEST_F(ScanTest, BackgroundRasterThroughTheImageInformation) {
    DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
    Line(1);
    DB_BACKIMG_PUT(cb, "C:\\BACK.TIF", 5, 6, 1, 0, 0, 0);
    std::ofstream(root.DriveC() / "BACK.TIF") << "II*";
    struct Case {
        int type;
        bool ok;
        bool accepted;
        const char* report;
    };
    const Case cases[] = {
        {1, true, true, nullptr},
        {8, true, false, "ラスタファイル｢C:\\BACK.TIF｣はモノクロで無い為、無視しました。"},
        {1, false, false, "ラスタファイル｢C:\\BACK.TIF｣はファイル情報が取得できなかった為、無視しました。"},
    };
    ASSERT_EQ(DB_SAVE_LONG(cb), 0);
    DB_CLOSE(cb);
    for (const Case& k : cases) {
        fs::remove(report);
        SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "", report);
        c.SetImageInfo([&](const std::string& file, ImageInfo& out) {
            EXPECT_EQ(file, "C:\\BACK.TIF");
            out.type = k.type;
            out.sizes[0] = 3508, out.sizes[1] = 2480;
            out.resolutions[0] = out.resolutions[1] = 15748.0;
            return k.ok;
        });
        ASSERT_EQ(c.ReadDraft(), 0);
        EXPECT_EQ(c.BackRaster().accepted, k.accepted);
        EXPECT_EQ(User("RASTER_1"), k.report ? std::optional<std::string>(k.report) : std::nullopt);
        ASSERT_EQ(c.WriteSxf(), 0);
        std::string trace = sxf_test::ReadTrace();
        if (k.accepted) {
            EXPECT_DOUBLE_EQ(c.BackRaster().data.sizes[1], 2480);
            // The raster frame's attributes are written with the tables.
            EXPECT_NE(trace.find("TABLE layer code=2 name=\"RASTER\" lflag=1"), std::string::npos);
            EXPECT_NE(trace.find("name=\"blue\""), std::string::npos);
            EXPECT_NE(trace.find("name=\"continuous\""), std::string::npos);
            EXPECT_EQ(c.RasterLayerCode(), 2);
        } else {
            EXPECT_EQ(trace.find("RASTER"), std::string::npos);
        }
    }
}

// Pens of one colour that is no predefined colour make one user colour,
// whether their colour number lies among the first 16 or past them (a
// palette read from a VXR file may hold a colour under several numbers):
// the 240 user colours of a file are not spent twice on one colour.
TEST_F(ScanTest, PensOfOneUserColourShareItsRecord) {
    DB_ADD_LWIDTHINFO(cb, 0.25f, 1);
    const int16_t colours = 256;  // the draft's colour count (mode block, at 1536)
    ASSERT_TRUE(PUT_MODE_INF(cb, 1536, &colours, sizeof colours));
    DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
    const int16_t pens[] = {10, 20, 30};
    for (const int16_t pen : pens) {
        ASSERT_TRUE(DB_PUT_COLORINFO(cb, pen, {153, 76, 95, 0})) << pen;
        shape_rec r{};
        r.line.h = {PKD_Line, 1, 1, pen};
        r.line.xs = 1, r.line.ys = pen, r.line.xe = 3, r.line.ye = pen;
        DB_EOF(cb);
        DB_WRITE_EX(cb, r);
    }
    SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "", report);
    std::string trace = Convert(c);
    EXPECT_EQ(Count(trace, "user_defined_colour"), 1u) << trace;
    const int code = c.GetColourCodeByNumber(10);
    EXPECT_GT(code, 0);
    EXPECT_EQ(c.GetColourCodeByNumber(20), code);
    EXPECT_EQ(c.GetColourCodeByNumber(30), code);
}

// Past the 240 user colours, a colour the draft holds as a user colour but
// whose RGB is a predefined colour is written as that predefined colour, not
// black, and nothing is reported for it; any other colour is black, reported.
TEST_F(ScanTest, PastTheUserColourLimitAPredefinedRgbKeepsItsColour) {
    DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
    for (int16_t n = 1; n <= 240; ++n) Fill(n, {static_cast<uint8_t>(n), 1, 2, 0});
    Fill(241, {0, 0, 255, 0});
    Fill(242, {9, 9, 9, 0});
    SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "", report);
    std::string trace = Convert(c);
    EXPECT_EQ(Count(trace, "user_defined_colour"), 240u);
    EXPECT_NE(trace.find("name=\"blue\""), std::string::npos) << trace;
    EXPECT_GT(c.GetColourCodeByNumber(-241), 1);
    EXPECT_EQ(c.GetColourCodeByNumber(-242), 1);
    EXPECT_EQ(User("COLOR_1"),
              "ユーザ定義色の最大登録件数を超える為、ユーザ定義色を登録できません。｢9｣｢9｣｢9｣の色は｢1."
              "black｣の色で出力します。");
    for (int n = 1; n <= 5; ++n) {
        const auto line = User("COLOR_" + std::to_string(n));
        if (line) {
            EXPECT_EQ(line->find("｢0｣｢0｣｢255｣"), std::string::npos) << n;
        }
    }
}

// A drawing of more user colours than the file holds whose user colours
// include predefined colours' RGB (a palette read from VXR marks every
// colour past the 16th as the user's): those are written as the predefined
// colours, wherever they come, and every other colour finds its place, none
// written black.
TEST_F(ScanTest, PredefinedRgbGivesWayToColoursOfNoOtherForm) {
    DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
    Fill(200, {0, 0, 255, 0});  // past paint 199: marked as the user's
    Fill(201, {255, 255, 0, 0});
    int16_t paint = 1;
    for (int n = 1; n <= 240; ++n, ++paint) {
        if (paint == 200) paint = 202;
        Fill(paint, {static_cast<uint8_t>(n), 1, 2, 0});
    }
    SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "", report);
    std::string trace = Convert(c);
    EXPECT_EQ(Count(trace, "user_defined_colour"), 240u);
    EXPECT_NE(trace.find("name=\"blue\""), std::string::npos) << trace;
    EXPECT_NE(trace.find("name=\"yellow\""), std::string::npos) << trace;
    for (int n = 1; n <= 5; ++n) {
        const auto line = User("COLOR_" + std::to_string(n));
        if (line) {
            EXPECT_EQ(line->find("ユーザ定義色の最大登録件数"), std::string::npos) << *line;
        }
    }
}

TEST_F(ScanTest, UserColourLimit) {
    DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, kPaper);
    for (int16_t n = 1; n <= 241; ++n) Fill(n, {static_cast<uint8_t>(n), 1, 2, 0});
    SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "", report);
    std::string trace = Convert(c);
    EXPECT_EQ(Count(trace, "user_defined_colour"), 240u);
    EXPECT_EQ(c.GetColourCodeByNumber(-241), 1);
    EXPECT_EQ(User("COLOR_1"),
              "ユーザ定義色の最大登録件数を超える為、ユーザ定義色を登録できません。｢241｣｢1｣｢2｣の色は｢1."
              "black｣の色で出力します。");
}

}  // namespace

namespace {

TEST_F(ScanTest, DimensionSetKeepsMembersLikeItsDimension) {
    DEF_LAYER_EX(cb, 5, "five", 1, 0, 0, kPaper);
    DEF_LAYER_EX(cb, 6, "six", 1, 0, 0, kPaper);
    DB_EOF(cb);
    shape_rec d{};
    d.measure.h = {PKD_SZLine, 5, 1, 1};
    d.measure.xe = 10;
    DB_WRITE_EX(cb, d);
    int32_t dim = LastRecord();
    Line(6);
    int32_t line = LastRecord();
    Line(5);
    int32_t same = LastRecord();
    DB_EOF(cb);
    set_rec s{};
    s.pkd = PKD_SETPRM;
    std::memcpy(s.set_name, "DIM             ", 16);
    s.set_msg[0] = 7;
    std::memcpy(s.set_msg + 1, "DIMLINE", 7);
    DB_PUT(cb, &s, sizeof s);
    int32_t members[3] = {line, dim, same};
    DB_PUT(cb, members, sizeof members);
    int32_t set = LastRecord();
    SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", 1, "", report);
    Convert(c);
    const ElementIndexEntry* e = c.Index().Entry(set);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->set_kind, 3);
    EXPECT_EQ(e->children, (std::vector<int32_t>{dim, same}));
    EXPECT_EQ(c.Index().Entry(line)->parent, 0);  // written on its own
    EXPECT_EQ(c.Index().Entry(dim)->parent, set);
    EXPECT_EQ(e->layer, 6);  // the first member with a layer
}

}  // namespace

namespace {

TEST_F(ScanTest, UserDefinedCharacterInALayerName) {
    DEF_LAYER_EX(cb, 1, "A\xF0\x40", 1, 0, 0, kPaper);
    Line(1);
    ASSERT_EQ(DB_SAVE_LONG(cb), 0);
    DB_CLOSE(cb);
    struct Case {
        int format;
        const char* ini;
        int result;
    };
    const Case cases[] = {
        {1, "", 32}, {1, "[CAD_CONVERT]\nGAIJI_CHK=0\n", 0}, {2, "[CAD_CONVERT]\nGAIJI_CHK=0\n", 32}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ini);
        std::ofstream(root.DriveC() / "s.ini") << k.ini;
        SxfConverter c(nullptr, "C:\\T.DRF", "C:\\T.SFC", k.format, "C:\\s.ini", report);
        ASSERT_EQ(c.ReadDraft(), 0);
        EXPECT_EQ(c.WriteSxf(), k.result);
        if (k.result == 32) {
            ASSERT_EQ(c.MessagesShown().size(), 1u);
            EXPECT_EQ(c.MessagesShown()[0].first, "外字チェック");
            EXPECT_EQ(c.MessagesShown()[0].second,
                      "層名称に外字が使用されています「A\xF0\x40」。禁則文字チェックを実行してください。");
        } else {
            EXPECT_TRUE(c.MessagesShown().empty());
        }
    }
    SetGaijiCheck(true);
}

}  // namespace
