// The SXF sample draft (draftdb::WriteSxfSample) through both phases with a
// line-symbol sheet in the symbol folder: the SFC and the P21 file pass the
// independent checker and describe one drawing, and the special cases come
// out as they should.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include <fstream>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "drfcnv/seat.h"
#include "karvo_testing/python.h"
#include "sfc_checker.h"
#include "sxf/SxfConverter.h"
#include "sxf_test_util.h"
#include "win/runtime.h"

extern const unsigned char kSxfSampleSfc[];
extern const size_t kSxfSampleSfcSize;
extern const unsigned char kSxfSampleP21[];
extern const size_t kSxfSampleP21Size;

namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class SxfSampleTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    std::string report = (root.DriveC() / "report.ini").string();

    void SetUp() override {
        root.WriteFile("programs/DRAWLINK.INI", "[DrawLink]\r\nQOB_SYMBOL_D=C:\\SYM\\\r\n");
        fs::create_directories(root.DriveC() / "SYM");
        // Line symbol 1: pitch 10, width 2, a dash of 6 and a dot.
        seat::Files f = seat::MakeFiles({{1, "dash", 10, 2, {seat::Line(0, 0, 6, 0), seat::Point(8, 0)}}});
        std::ofstream(root.DriveC() / "SYM" / "Lsymseat.idx", std::ios::binary) << f.idx;
        std::ofstream(root.DriveC() / "SYM" / "Lsymseat.dat", std::ios::binary) << f.dat;
        seat::Files symbols = seat::MakeFiles(seat::DefaultSymbols());
        std::ofstream(root.DriveC() / "SYM" / "Symbseat.idx", std::ios::binary) << symbols.idx;
        std::ofstream(root.DriveC() / "SYM" / "Symbseat.dat", std::ios::binary) << symbols.dat;
        // Patterns 1 (a colour), 2 (single hatching, 0 degrees, spacing 2)
        // and 3 (cross hatching, 30 degrees, spacing 3): kind, angle, width, spacing.
        std::string patterns;
        for (auto [kind, angle, spacing] : {std::tuple{1, 0.0, 0.0}, {2, 0.0, 2.0}, {3, 0.5235987755982988, 3.0}}) {
            std::string r(25, '\0');
            const double width = 0.25;
            r[0] = static_cast<char>(kind);
            std::memcpy(r.data() + 1, &angle, 8);
            std::memcpy(r.data() + 9, &width, 8);
            std::memcpy(r.data() + 17, &spacing, 8);
            patterns += r;
        }
        std::ofstream(root.DriveC() / "SYM" / "PPATTERN.FIL", std::ios::binary) << patterns;
        ASSERT_EQ(draftdb::WriteSxfSample("C:\\X.DRF"), 0);
    }
};

// The composite figures of the sample: each definition once, placed as its
// kind allows (the checker runs in the test above).
TEST_F(SxfSampleTest, CompositeFiguresAreDefinedAndPlaced) {
    SxfConverter c(nullptr, "C:\\X.DRF", "C:\\X.SFC", 1, "", report);
    ASSERT_EQ(c.ReadDraft(), 0);
    ASSERT_EQ(c.WriteSxf(), 0);
    const std::string trace = sxf_test::ReadTrace();
    struct Case {
        const char* name;
        int flag;
        size_t placed;
    };
    const Case cases[] = {
        {"INNER", 3, 1},        {"OUTER", 3, 1},       {"X", 3, 1},           {"X001", 3, 1},
        {"Group", 3, 1},        {"MARK012_001", 3, 1}, {"MARK012_002", 3, 1}, {"MARK099_001", 3, 1},
        {"SYMBOL_001", 3, 1},   {"PART-A", 4, 3},      {"NEST", 4, 1},        {"Parts", 4, 1},
        {"$$CONTOUR$$12.500000$$002", 3, 1},           {"$$CONTOUR$$15.000000$$003", 3, 1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Count(trace, std::string("ASSEMBLY sfig_org name=\"") + k.name + "\" flag=" + std::to_string(k.flag) + "\n"), 1u)
            << k.name;
        EXPECT_EQ(Count(trace, std::string(" name=\"") + k.name + "\" at="), k.placed) << k.name;
    }
    // Symbols 6000 to 6006 as point markers of codes 1 to 7.
    for (int code : {1, 2, 4, 5, 6, 7}) EXPECT_EQ(Count(trace, "code=" + std::to_string(code) + " angle="), 1u) << code;
    EXPECT_EQ(Count(trace, "x=670.000000 y=500.000000 code=3 angle=0.000000 scale=0.800000"), 1u);
    // The temporary parts on the layer group of unequal scales is kept (MODE 0).
    EXPECT_EQ(Count(trace, "ASSEMBLY sfig_org name=\"異縮尺部分図上仮部品\" flag=4"), 1u);
}

TEST_F(SxfSampleTest, ConvertsToCheckedSfcAndToP21) {
    for (int format : {1, 2}) {
        const std::string out = format == 1 ? "C:\\X.SFC" : "C:\\X.P21";
        SxfConverter c(nullptr, "C:\\X.DRF", out, format, "", report);
        ASSERT_EQ(c.ReadDraft(), 0);
        ASSERT_EQ(c.WriteSxf(), 0) << format;
        const std::string trace = sxf_test::ReadTrace();
        // The line symbol along the line of 67.08: seven dashes (none cut
        // here) and six dots (the seventh lies beyond the end).
        EXPECT_NE(trace.find("start=153.665631,726.832816 end=159.032195,729.516097"), std::string::npos);
        // Six of them; the seventh is the point the sample's first set holds.
        EXPECT_EQ(Count(trace, "FEATURE POINT_MARKER layer=1 color=17"), 7u);
        // The small arc restored from its polyline.
        EXPECT_NE(trace.find("center=400.000000,600.000000 r=5.000000 direction=0 angles=0.000000,90.000000"),
                  std::string::npos);
        // On the layer group of unequal scales: the circle of radius 5 as an
        // ellipse 10 by 5, the arc as an elliptic arc.
        EXPECT_NE(trace.find("r=10.000000,5.000000 rotation=0.000000"), std::string::npos);
        EXPECT_NE(trace.find("FEATURE ELLIPSE_ARC"), std::string::npos);
        const size_t sheet = trace.find("ASSEMBLY sheet");
        ASSERT_NE(sheet, std::string::npos);
        EXPECT_NE(trace.find("center=150.000000,50.000000 r=8.000000,4.000000 rotation=180.000000", sheet),
                  std::string::npos)
            << trace.substr(sheet);
        // Texts: the long text whole, with the values its back note keeps;
        // the vertical and the slanted one; the circled texts as drawing
        // groups; the separated characters joined again; the leader set as
        // a LABEL with its text; one balloon set as a BALLOON, the other
        // (its leader does not point at its circle) as a LABEL and a CIRCLE.
        EXPECT_NE(trace.find("str=\"" + std::string(80, 'S') + std::string(20, 'T') +
                             "\" at=500.000000,100.000000 size=3.500000,200.000000 spc=0.252525"),
                  std::string::npos)
            << trace;
        EXPECT_NE(trace.find("at=500.000000,180.000000 size=20.000000,3.500000 spc=4.750000 angle=0.000000 "
                             "slant=0.000000 b_pnt=1 direction=2"),
                  std::string::npos);
        EXPECT_NE(trace.find("slant=17.188734 b_pnt=1 direction=1"), std::string::npos);
        EXPECT_NE(trace.find("ASSEMBLY sfig_org name=\"CTEXT001\" flag=3"), std::string::npos);
        EXPECT_NE(trace.find("ASSEMBLY sfig_org name=\"CTEXT002\" flag=3"), std::string::npos);
        // The empty one has no definition: its circle is written by itself.
        EXPECT_EQ(trace.find("CTEXT004"), std::string::npos);
        EXPECT_NE(trace.find("center=580.000000,200.000000 r=2.000000"), std::string::npos);
        EXPECT_NE(trace.find("str=\"ABCDE\" at=500.000000,300.000000 size=3.500000,25.000000 spc=4.062500"),
                  std::string::npos);
        EXPECT_EQ(Count(trace, "FEATURE BALLOON"), 1u);
        // The fill areas: four of each pattern (a circle, four joined lines,
        // lines with a gap, lines and an arc), each with its boundary curve.
        EXPECT_GE(Count(trace, "FEATURE FILL_AREA_STYLE_COLOUR"), 4u);
        // The extended fills: style 1 hatched with two holes and painted
        // with one, style 2 with two families and a hole, style 3 tiles of
        // both hatch symbols.
        EXPECT_EQ(Count(trace, "FEATURE FILL_AREA_STYLE_HATCHING"), 10u);
        // Single hatchings and style 1; cross hatchings and style 2.
        EXPECT_EQ(Count(trace, "FEATURE FILL_AREA_STYLE_HATCHING layer=1 patterns=1 out="), 5u);
        EXPECT_EQ(Count(trace, "FEATURE FILL_AREA_STYLE_HATCHING layer=1 patterns=2 out="), 5u);
        EXPECT_EQ(Count(trace, " holes=2\n"), 1u);
        EXPECT_EQ(Count(trace, " holes=1\n"), 2u);
        EXPECT_EQ(Count(trace, "FEATURE FILL_AREA_STYLE_TILES layer=1 name=\"sxf_hatch_style_7_symbol\""), 1u);
        EXPECT_EQ(Count(trace, "FEATURE FILL_AREA_STYLE_TILES layer=1 name=\"sxf_hatch_style_8_symbol\""), 1u);
        // Every fill feature has its outer curve and each hole its own; the
        // plain sample's extended fill keeps its curve without a hatching:
        // its one family, which names no line attribute and so takes the
        // element's pen, has no spacing, and is left out with a line for the
        // user instead of being refused by the library.
        EXPECT_EQ(Count(trace, "ASSEMBLY composite_curve_org"),
                  Count(trace, "FEATURE FILL_AREA_STYLE_COLOUR") + Count(trace, "FEATURE FILL_AREA_STYLE_HATCHING") +
                      Count(trace, "FEATURE FILL_AREA_STYLE_TILES") + 4 + 1);
        EXPECT_EQ(sxf_test::ReportValue(report, "USER", "HATCH_1"),
                  "間隔が0のハッチング線は出力できない為、無視しました。");
        // The library refuses nothing: no table entry, no feature.
        for (int i = 1; auto line = sxf_test::ReportValue(report, "LIBRARY", std::to_string(i)); ++i)
            EXPECT_EQ(line->find("error"), std::string::npos) << *line;
        EXPECT_FALSE(sxf_test::ReportValue(report, "DEVELOPER", "TABLE_1"));
        EXPECT_NE(trace.find("n=5 x=(840.000000,860.000000,860.000000,840.000000,840.000000)"), std::string::npos);
        EXPECT_NE(trace.find("n=3 x=(600.000000,620.000000,640.000000)"), std::string::npos);
        EXPECT_NE(trace.find("center=725.000000,350.000000 r=5.000000"), std::string::npos);
        // Dimensions: the single dimension line, the chained and the merged
        // DIMLINE sets; the angular ones by three points and by centre with
        // either flag (flag 0: clockwise from 0 to 90 degrees, written from
        // 90 to 0); the radius and the diameter sets, whose lines stay lines.
        // The base sample adds one dimension line and two angular ones.
        EXPECT_EQ(Count(trace, "FEATURE LINEAR_DIMENSION"), 4u);
        EXPECT_NE(trace.find("line=800.000000,220.000000,860.000000,220.000000 text=\"60\""), std::string::npos);
        EXPECT_NE(trace.find("line=800.000000,250.000000,870.000000,250.000000 text=\"70\""), std::string::npos);
        EXPECT_EQ(Count(trace, "FEATURE ANGULAR_DIMENSION"), 7u);
        EXPECT_NE(trace.find("center=850.000000,180.000000 r=15.000000 angles=0.000000,90.000000"), std::string::npos);
        EXPECT_NE(trace.find("center=850.000000,150.000000 r=15.000000 angles=90.000000,0.000000"), std::string::npos);
        // The DIMARC sets, chained with their data and merged without, each
        // one dimension over both pieces with its text.
        for (const char* centre : {"850.000000,300.000000", "850.000000,350.000000"}) {
            const std::string arc = std::string("center=") + centre + " r=20.000000 angles=0.000000,60.000000";
            EXPECT_EQ(Count(trace, arc + " text=\"60\""), 1u) << centre;
        }
        EXPECT_EQ(Count(trace, "FEATURE RADIUS_DIMENSION"), 1u);
        EXPECT_EQ(Count(trace, "FEATURE DIAMETER_DIMENSION"), 1u);
        EXPECT_NE(trace.find("start=900.000000,150.000000 end=900.000000,160.000000"), std::string::npos);
        // Every text of the file decodes as CP932.
        EXPECT_TRUE(sxf_test::DecodesAsCp932(
            sxf_test::ReadText(root.DriveC() / (format == 1 ? "X.SFC" : "X.P21"))));
        // The checker takes either form by its header.
        EXPECT_EQ(sxflib_test::SfcCheckerFaults(root.DriveC() / (format == 1 ? "X.SFC" : "X.P21"),
                                                root.DriveC() / "check.txt"),
                  "");
    }
    // Both files describe one drawing: the same layers, fonts, texts and
    // feature counts.
    EXPECT_EQ(
        sxflib_test::PairCheckerFaults(root.DriveC() / "X.SFC", root.DriveC() / "X.P21", root.DriveC() / "pair.txt"),
        "");
    EXPECT_TRUE(sxf_test::ReportValue(report, "DEVELOPER", "ARCH_1"));
    // The ellipse turned by 180 degrees left its group for the sheet.
    EXPECT_EQ(sxf_test::ReportValue(report, "USER", "DIFSCALE_4"),
              "異縮尺層グループ上の楕円を用紙定義に移行しました。");
    EXPECT_EQ(sxf_test::ReportValue(report, "USER", "DIFSCALE_2"),
              "異縮尺層グループ上の円を楕円に置換しました。");
    // The circled text on that group is defined on the sheet, reported first
    // (definitions are written before the sub-figures).
    EXPECT_EQ(sxf_test::ReportValue(report, "USER", "DIFSCALE_1"),
              "異縮尺層グループ上の円付き文字列を用紙定義に移行しました。");
}

// Both files of the sample, every byte, at a fixed clock: what the formatters
// of either form write stays as it is (sxf/tests/golden/sample.sfc and .p21).
class SxfSampleGolden : public SxfSampleTest {
protected:
    void Compare(int format, const unsigned char* golden, size_t size) {
        const std::string file = format == 1 ? "X.SFC" : "X.P21";
        win::SetClockOverride(win::MakeTime(2024, 4, 1, 9, 0, 0));
        SxfConverter c(nullptr, "C:\\X.DRF", "C:\\" + file, format, "", report);
        ASSERT_EQ(c.ReadDraft(), 0);
        ASSERT_EQ(c.WriteSxf(), 0);
        win::SetClockOverride(std::nullopt);
        sxf_test::CompareWithGolden(sxf_test::ReadText(root.DriveC() / file), golden, size,
                                    "The " + file.substr(2) +
                                        " file of the SXF sample draft (draftdb::WriteSxfSample) with the symbol "
                                        "folder of sample_test, at 2024-04-01 09:00:00");
    }
};

TEST_F(SxfSampleGolden, Sfc) { Compare(1, kSxfSampleSfc, kSxfSampleSfcSize); }
TEST_F(SxfSampleGolden, P21) { Compare(2, kSxfSampleP21, kSxfSampleP21Size); }

// The same plain shapes written as SXF and, by the draft converter, as DXF
// read back with python3-ezdxf: every point, line, circle, arc and ellipse
// of one has its twin in the other within 1e-6.
TEST(SxfAgainstDxf, ShapesAgreeWithTheDraftConvertersDxf) {
    if (!karvo_testing::PythonHasModule("ezdxf")) GTEST_SKIP() << "python3-ezdxf is not installed";
    karvo_testing::TempHostRoot root;
    const fs::path dir = root.DriveC();
    {
        DBCB cb{};
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\SHAPES.DRF", 0), 0);
        SET_PFRAME(cb, 0, 0, 420, 297);
        DEF_LAYER_EX(cb, 1, "A", 1, 0, 0, {0, 0, 1000, 1000, 0, 1, 1, 0, 0});
        DB_ADD_LWIDTHINFO(cb, 0.13f, 1);
        auto add = [&](const shape_rec& r) {
            DB_EOF(cb);
            DB_WRITE_EX(cb, r);
        };
        shape_rec r{};
        r.point = {{PKD_Point, 1, 1, 1}, 3.25, 4.5};
        add(r);
        r = shape_rec{};
        r.line.h = {PKD_Line, 1, 1, 1};
        r.line.xs = 1, r.line.ys = 2, r.line.xe = 30.125, r.line.ye = 40;
        add(r);
        r = shape_rec{};
        r.circle.h = {PKD_Circle, 1, 1, 1};
        r.circle.X = 50, r.circle.y = 60, r.circle.R = 7.5;
        add(r);
        for (double sign : {1.0, -1.0}) {  // counter-clockwise and clockwise
            r = shape_rec{};
            r.arc.h = {PKD_Arch, 1, 1, 1};
            r.arc.xs = 110, r.arc.ys = 100, r.arc.xt = 100, r.arc.yt = 100 + 10 * sign, r.arc.xe = 90;
            r.arc.ye = 100;
            add(r);
        }
        struct E {
            double rot, start, end;
            uint8_t dir;
        };
        for (E e : {E{0.3, 0, 6.283185307179586, 1}, E{0, 0.5, 2.5, 1}}) {
            r = shape_rec{};
            r.ellipse.h = {PKD_ELLIPSE, 1, 1, 1};
            r.ellipse.X = 200, r.ellipse.y = 150, r.ellipse.rx = 20, r.ellipse.ry = 10;
            r.ellipse.ang = e.rot, r.ellipse.angs = e.start, r.ellipse.ange = e.end, r.ellipse.dir = e.dir;
            add(r);
        }
        ASSERT_EQ(DB_CLOSE(cb), 0);
    }
    SxfConverter c(nullptr, "C:\\SHAPES.DRF", "C:\\SHAPES.SFC", 1, "", "");
    ASSERT_EQ(c.ReadDraft(), 0);
    ASSERT_EQ(c.WriteSxf(), 0);
    win::ProgramRun dxf;
    dxf.argv = {(karvo_testing::BuildProgramDir() / "karvo").string(),
                "--root",
                root.path().string(),
                "convert",
                "draft2dxf",
                (dir / "SHAPES.DRF").string(),
                (dir / "SHAPES.DXF").string(),
                "--dxf-version",
                "14"};
    dxf.stdout_file = dir / "karvo.txt";
    ASSERT_EQ(win::RunProgram(dxf), 0) << sxf_test::ReadText(dir / "karvo.txt");
    win::ProgramRun compare;
    compare.argv = {karvo_testing::Python3(), std::string(KARVO_SOURCE_DIR) + "/sxf/tests/tools/sfc_dxf_compare.py",
                    (dir / "SHAPES.SFC").string(), (dir / "SHAPES.DXF").string()};
    compare.stdout_file = dir / "compare.txt";
    EXPECT_EQ(win::RunProgram(compare), 0) << sxf_test::ReadText(dir / "compare.txt");
    EXPECT_NE(sxf_test::ReadText(dir / "compare.txt").find("compared 7 SFC and 7 DXF entities"),
              std::string::npos)
        << sxf_test::ReadText(dir / "compare.txt");
}

}  // namespace
