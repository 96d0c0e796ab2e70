// The same calls through both builds of the stand-in library: the SFC file
// and the P21 file they write hold the same drawing (each passes the
// independent checker, and the pair passes its comparison), one case per
// feature kind gives the SFC block and the P21 instances, the P21 example of
// the format comes out up to ids, refusals are logged, a full disk
// removes either file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <regex>
#include <vector>

#include "karvo_testing/host_root.h"
#include "sfc_checker.h"
#include "sxflib/sxf_records.h"
#include "win/files.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;

// One build of the library, opened on one file.
struct Library {
    // The loaded build; the five pointers below are looked up from it in the constructor body, and
    // Both records a failure and skips the build when open or close comes back null.
    win::Module module;
    SxfOpenFn open = nullptr;
    SxfWriteTableFn table = nullptr;
    SxfWriteAssemblyNameFn assembly = nullptr;
    SxfWriteNextFeatureFn feature = nullptr;
    SxfCloseFn close = nullptr;
    // The P21 build is "common_lib_AP202", and its functions carry the suffix "_AP202", e.g.
    // "SXFwrite_table_AP202"; the SFC build's table, assembly and feature functions have no
    // suffix.
    explicit Library(bool p21) : module(p21 ? "common_lib_AP202" : "common_lib") {
        const std::string s = p21 ? "_AP202" : "";
        // Open and close don't follow the suffix rule, because the SFC build names them with
        // "_part21", so both names are spelled out.
        open = module.function<SxfOpenFn>(p21 ? "SXFopen_AP202" : "SXFopen_part21");
        close = module.function<SxfCloseFn>(p21 ? "SXFclose_AP202" : "SXFclose_part21");
        table = module.function<SxfWriteTableFn>(("SXFwrite_table" + s).c_str());
        assembly = module.function<SxfWriteAssemblyNameFn>(("SXFwrite_assembly_name" + s).c_str());
        feature = module.function<SxfWriteNextFeatureFn>(("SXFwrite_next_feature" + s).c_str());
    }
    // The function type takes a non-const char* name, so the literal is cast to match; every case
    // passes a literal kind such as "LINE".
    int Feature(const char* name, void* record) { return feature(const_cast<char*>(name), record); }
};

// Zeroes the whole field before copying at most sizeof name − 1 bytes, so the name is terminated
// even when it is cut; a string as long as the field or longer loses its tail, e.g. a 300-byte
// string in a 257-byte field keeps 256 bytes.
template <typename R>
void Name(R& r, const std::string& s) {
    std::memset(r.name, 0, sizeof r.name);
    s.copy(r.name, std::min(s.size(), sizeof r.name - 1));
}

// Fills a dimension text with flag 1 and a fixed placement: (5, 6), height 3.5, width 10.5, base
// point 1, direction 1. This is why the expected dimension blocks end in
// '1','1',\'…\','5.000000','6.000000','3.500000','10.500000'. Font defaults to 1, the one font
// Basics defines, and the refusal test passes 2 to name an undefined font.
void Text(SxfDimText& t, const std::string& s, int font = 1) {
    t.flag = 1, t.font = font;
    std::memset(t.str, 0, sizeof t.str);
    // The buffer was zeroed first, so the copied bytes end in a terminator, since copy writes
    // none.
    s.copy(t.str, s.size());
    t.text_x = 5, t.text_y = 6, t.height = 3.5, t.width = 10.5, t.spc = 0, t.angle = 0, t.slant = 0, t.b_pnt = 1,
    t.direction = 1;
}

// Reads the whole file in binary mode so the CRLF line ends stay as written; a file that cannot be
// opened reads as an empty string, so the find checks then fail instead of stopping the test.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An instance with its id and references blanked and its numbers at six
// decimals, line breaks inside complex instances removed.
std::string Normal(std::string s) {
    // Line breaks and the spaces around them become one space, then the spaces just inside
    // parentheses go: "(\nLENGTH_UNIT()\nNAMED_UNIT(*)\n)" ends as "(LENGTH_UNIT()
    // NAMED_UNIT(*))".
    s = std::regex_replace(s, std::regex(R"(\s*\n\s*)"), " ");
    s = std::regex_replace(s, std::regex(R"(\(\s+)"), "(");
    s = std::regex_replace(s, std::regex(R"(\s+\))"), ")");
    // Every reference loses its number, so two files that number their instances differently
    // compare equal: "LINE(' ',#50,#80)" becomes "LINE(' ',#,#)".
    s = std::regex_replace(s, std::regex(R"(#\d+)"), "#");
    std::string out;
    // Only numbers with a decimal point are rewritten; integers such as the degree 3 in
    // BEZIER_CURVE stay as they are.
    std::regex number(R"(-?\d+\.\d+)");
    auto it = std::sregex_iterator(s.begin(), s.end(), number);
    // at marks the end of the previous match; the text between matches is copied unchanged.
    size_t at = 0;
    for (; it != std::sregex_iterator(); ++it) {
        out += s.substr(at, it->position() - at);
        char buf[64];
        // Each decimal is read back and printed at six places, e.g. "1.5707963" becomes "1.570796"
        // and "2.0" becomes "2.000000".
        std::snprintf(buf, sizeof buf, "%.6f", std::stod(it->str()));
        out += buf;
        at = it->position() + it->length();
    }
    // The text after the last number is kept as well.
    return out + s.substr(at);
}

// The DATA section's instances, normalised, sorted.
std::vector<std::string> Instances(const std::string& file) {
    std::vector<std::string> out;
    // The section runs from the first "DATA;" to the next "ENDSEC;", and the five characters of
    // "DATA;" are skipped.
    size_t at = file.find("DATA;");
    size_t end = file.find("ENDSEC;", at);
    std::string data = file.substr(at + 5, end - at - 5);
    // Carriage returns are removed so that the CRLF files and the LF example both end each
    // instance in ";\n".
    data.erase(std::remove(data.begin(), data.end(), '\r'), data.end());
    // The lazy match stops at the first ";\n", so a complex instance spread over lines,
    // "#10=(\n…\n);\n", is one match, and a semicolon inside an instance with no line break after
    // it doesn't end the match. Only the body after "=" is captured, so ids drop out.
    std::regex inst(R"(#\d+=([\s\S]*?);\n)");
    for (auto it = std::sregex_iterator(data.begin(), data.end(), inst); it != std::sregex_iterator(); ++it)
        out.push_back(Normal((*it)[1].str()));
    // Sorting makes the comparison independent of the order the instances were written in;
    // duplicates still count.
    std::sort(out.begin(), out.end());
    return out;
}

// Each test gets a fresh temporary root, and both builds write fixed names on its drive C, so
// every call of Both overwrites the files of the call before.
class FormsTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    // Taken when the fixture is built, before SetUp changes directory, so TearDown can go back.
    fs::path before = fs::current_path();
    fs::path sfc = root.DriveC() / "t.sfc";
    fs::path p21 = root.DriveC() / "t.p21";

    void SetUp() override {
        // The logs and the checker output are read from root.path() afterwards, so the libraries'
        // working directory must be the root.
        ASSERT_EQ(::chdir(root.path().c_str()), 0);
        // A fixed clock keeps the timestamp in each file header the same on every run.
        win::SetClockOverride(win::MakeTime(2024, 4, 1, 9, 0, 0));
    }
    void TearDown() override {
        // Cleared so that neither the fixed clock nor the working directory carries over to later
        // tests.
        win::SetClockOverride(std::nullopt);
        // Recorded rather than asserted, since TearDown cannot stop the test it follows.
        if (::chdir(before.c_str()) != 0) ADD_FAILURE() << "cannot return to " << before;
    }
    // Runs `calls` against both builds; each writes its own file. Returns the
    // close results (SFC, P21).
    std::pair<int, int> Both(const std::function<void(Library&)>& calls) {
        // A build whose open or close is missing is skipped after the failure is recorded, and its
        // result stays 0.
        int results[2] = {0, 0};
        // p 0 is the SFC build writing t.sfc and p 1 the P21 build writing t.p21; each Library
        // lives for one pass and goes out of scope after its close.
        for (int p = 0; p < 2; ++p) {
            Library lib(p == 1);
            EXPECT_TRUE(lib.module.loaded() && lib.open && lib.close);
            if (!lib.open) continue;
            std::string file = (p ? p21 : sfc).string();
            char empty[kSxfTextSize] = {};
            // The trace in the other tests names these values mode, tolerance, angle_tolerance,
            // division, level and format; format is p + 1, so 1 for SFC and 2 for P21, and the
            // four text arguments are empty.
            EXPECT_EQ(lib.open(file.data(), 1, 1e-6, 1e-5, 0.3, 2, p + 1, empty, empty, empty, empty), 0);
            // The calls run between open and close and check their own return codes.
            calls(lib);
            results[p] = lib.close();
        }
        return {results[0], results[1]};
    }
    // Both files pass the checker, each alone and as a pair.
    void ExpectCheckedPair() { EXPECT_EQ(sxflib_test::PairCheckerFaults(sfc, p21, root.path() / "check.txt"), ""); }
};

// Tables every case uses: layer "L" (1), red (2), continuous (1), 0.25 (3),
// font "F" (1), a closed composite curve (1); then the sheet is opened.
void Basics(Library& lib) {
    // The codes in the comment above are the ones these calls return in the other tests. They
    // aren't checked here, but every case record uses layer 1, colour 2, type 1 and width 3 and
    // depends on them.
    SxfLayerRecord l{};
    Name(l, "L");
    l.lflag = 1;
    lib.table(SXF_TABLE_LAYER, &l);
    SxfPredefColourRecord c{};
    Name(c, "red");
    lib.table(SXF_TABLE_PREDEF_COLOUR, &c);
    SxfPredefLineTypeRecord t{};
    Name(t, "continuous");
    lib.table(SXF_TABLE_PREDEF_LINETYPE, &t);
    SxfLineWidthRecord w{0.25};
    lib.table(SXF_TABLE_LINE_WIDTH, &w);
    SxfTextFontRecord f{};
    Name(f, "F");
    lib.table(SXF_TABLE_TEXT_FONT, &f);
    // The first curve assembly gets number 1, which is the curve that out_id 1 names in the hatch
    // and tile cases.
    SxfCurveRecord curve{2, 1, 3, 1};
    lib.assembly(SXF_ASSEMBLY_CURVE, &curve);
    // Static because the polyline record keeps pointers to these arrays; the 0..10 square closes
    // by repeating its first vertex as the fifth.
    static const double x[] = {0, 10, 10, 0, 0}, y[] = {0, 0, 10, 10, 0};
    // Layer, colour, type and width are zero, which is accepted only inside a composite curve; the
    // feature follows the curve's assembly call, so it becomes the curve's member.
    SxfPolylineFeature boundary{0, 0, 0, 0, 5, x, y};
    lib.Feature("POLYLINE", &boundary);
    // The sheet is opened last, so the features each case writes after Basics belong to it.
    SxfSheetRecord sheet{};
    Name(sheet, "S");
    sheet.type = 3, sheet.orient = 1;
    lib.assembly(SXF_ASSEMBLY_SHEET, &sheet);
}

TEST_F(FormsTest, EachFeatureKindGivesItsBlockAndInstances) {
    // Shared by the polyline, label and balloon cases; static because the case lambdas capture
    // nothing and can only name static locals, and because the records keep these pointers.
    static const double vx[] = {0, 20, 30}, vy[] = {0, 10, 10};
    struct Case {
        const char* name;
        std::function<int(Library&)> call;
        const char* block;                // the SFC record
        std::vector<const char*> entities;  // P21 instances it must bring, normalised
    };
    // In the expected SFC blocks, lengths have six decimals, angles use the fifteen-digit form (90
    // gives '90.0000000000000'), and strings sit in \'…\' quotes; the P21 entries are normalised
    // before comparison, so they are written with bare # references.
    const Case cases[] = {
        {"point marker",
         [](Library& lib) {
             SxfPointMarkerFeature r{1, 2, 1, 2, 3, 0, 1};
             return lib.Feature("POINT_MARKER", &r);
         },
         "point_marker_feature('1','2','1.000000','2.000000','3','0.00000000000000','1.00000000000000')",
         {"PRE_DEFINED_POINT_MARKER_SYMBOL('dot')", "DEFINED_SYMBOL(' ',#,#)"}},
        {"line",
         [](Library& lib) {
             SxfLineFeature r{1, 2, 1, 3, 0, 0, 10, 0};
             return lib.Feature("LINE", &r);
         },
         "line_feature('1','2','1','3','0.000000','0.000000','10.000000','0.000000')",
         {"LINE(' ',#,#)", "TRIMMED_CURVE(' ',#,(#),(#),.T.,.CARTESIAN.)"}},
        {"polyline",
         [](Library& lib) {
             SxfPolylineFeature r{1, 2, 1, 3, 3, vx, vy};
             return lib.Feature("POLYLINE", &r);
         },
         "polyline_feature('1','2','1','3','3','(0.000000,20.000000,30.000000)','(0.000000,10.000000,10.000000)')",
         {"POLYLINE(' ',(#,#,#))"}},
        {"circle",
         [](Library& lib) {
             SxfCircleFeature r{1, 2, 1, 3, 5, 5, 2};
             return lib.Feature("CIRCLE", &r);
         },
         "circle_feature('1','2','1','3','5.000000','5.000000','2.000000')",
         {"CIRCLE(' ',#,2.000000)", "AXIS2_PLACEMENT_2D(' ',#,$)"}},
        {"arc",
         [](Library& lib) {
             // The arc runs from 0 to 90 degrees; P21 trims by parameter in radians, and 90° gives
             // 1.570796. The field after the radius is 1 here, and the trimmed curve is expected
             // with .F.
             SxfArcFeature r{1, 2, 1, 3, 5, 5, 2, 1, 0, 90};
             return lib.Feature("ARC", &r);
         },
         "arc_feature('1','2','1','3','5.000000','5.000000','2.000000','1','0.00000000000000','90.0000000000000')",
         {"TRIMMED_CURVE(' ',#,(PARAMETER_VALUE(0.000000)),(PARAMETER_VALUE(1.570796)),.F.,.PARAMETER.)"}},
        {"ellipse",
         [](Library& lib) {
             // A rotation of 90° gives the axis direction (cos 90°, sin 90°), which normalises to
             // (0.000000,1.000000).
             SxfEllipseFeature r{1, 2, 1, 3, 5, 5, 4, 2, 90};
             return lib.Feature("ELLIPSE", &r);
         },
         "ellipse_feature('1','2','1','3','5.000000','5.000000','4.000000','2.000000','90.0000000000000')",
         {"ELLIPSE(' ',#,4.000000,2.000000)", "DIRECTION(' ',(0.000000,1.000000))"}},
        {"ellipse arc",
         [](Library& lib) {
             // From 0 to 180 degrees gives the parameter 3.141593; with 0 in the field after the
             // rotation, the trimmed curve is expected with .T.
             SxfEllipseArcFeature r{1, 2, 1, 3, 5, 5, 4, 2, 0, 0, 0, 180};
             return lib.Feature("ELLIPSE_ARC", &r);
         },
         "ellipse_arc_feature('1','2','1','3','5.000000','5.000000','4.000000','2.000000','0','0.00000000000000',"
         "'0.00000000000000','180.000000000000')",
         {"TRIMMED_CURVE(' ',#,(PARAMETER_VALUE(0.000000)),(PARAMETER_VALUE(3.141593)),.T.,.PARAMETER.)"}},
        {"spline",
         [](Library& lib) {
             static const double x[] = {0, 1, 2, 3}, y[] = {0, 1, 1, 0};
             // Four control points give a Bézier curve of degree 3.
             SxfSplineFeature r{1, 2, 1, 3, 1, 4, x, y};
             return lib.Feature("SPLINE", &r);
         },
         "spline_feature('1','2','1','3','1','4','(0.000000,1.000000,2.000000,3.000000)',"
         "'(0.000000,1.000000,1.000000,0.000000)')",
         {"BEZIER_CURVE(' ',3,(#,#,#,#),.UNSPECIFIED.,.F.,.F.)"}},
        {"text",
         [](Library& lib) {
             // Height 3.5 and width 7 come back as PLANAR_EXTENT(' ',7.000000,3.500000), width
             // first. Base point 5 is expected as 'middleline centre', while Text()'s base point 1
             // in the dimension cases is expected as 'baseline left'.
             SxfTextFeature r{1, 2, 1, "AB", 1, 2, 3.5, 7, 0.5, 0, 0, 5, 1};
             return lib.Feature("TEXT", &r);
         },
         "text_string_feature('1','2','1',\\'AB\\','1.000000','2.000000','3.500000','7.000000','0.500000',"
         "'0.00000000000000','0.00000000000000','5','1')",
         {"TEXT_LITERAL_WITH_EXTENT('$$SXF_middleline centre','AB',#,'middleline centre',.RIGHT.,#,#)",
          "EXTERNALLY_DEFINED_TEXT_FONT(IDENTIFIER('F'),#)", "PLANAR_EXTENT(' ',7.000000,3.500000)"}},
        {"linear dimension",
         [](Library& lib) {
             // Zero-initialised, so the fields not set below, such as sun_x1, are written as
             // zeros.
             SxfLinearDimFeature r{};
             r.layer = 1, r.color = 2, r.type = 1, r.line_width = 3, r.sun_x1 = 0, r.sun_y1 = 5, r.sun_x2 = 10,
             r.sun_y2 = 5;
             // The first value of each projection group comes out as an integer and the other six
             // as lengths: ho1 gives '1','0.000000',…,'6.000000'.
             r.ho1 = {1, 0, 0, 0, 1, 0, 6};
             r.ho2 = {0, 1, 1, 1, 1, 1, 1};
             r.arr1 = {6, 1, 0, 5, 1};
             r.arr2 = {6, 1, 10, 5, 1};
             // The text "10" sits on a dimension whose ends, (0,5) and (10,5), are ten apart.
             Text(r.text, "10");
             return lib.Feature("LINEAR_DIMENSION", &r);
         },
         "linear_dim_feature('1','2','1','3','0.000000','5.000000','10.000000','5.000000','1','0.000000',"
         "'0.000000','0.000000','1.000000','0.000000','6.000000','0','1.000000','1.000000','1.000000','1.000000',"
         "'1.000000','1.000000','6','1','0.000000','5.000000','1.00000000000000','6','1','10.000000','5.000000',"
         "'1.00000000000000','1','1',\\'10\\','5.000000','6.000000','3.500000','10.500000','0.000000',"
         "'0.00000000000000','0.00000000000000','1','1')",
         {"LINEAR_DIMENSION(' ',(#,#,#,#,#))", "PROJECTION_CURVE('$$SXF_prj_1',(#),#)",
          "DIMENSION_CURVE_TERMINATOR('$$SXF_arw_1',(#),#,#,.ORIGIN.)",
          "PRE_DEFINED_TERMINATOR_SYMBOL('filled arrow')", "DEFINED_SYMBOL('outward',#,#)",
          "TEXT_LITERAL_WITH_EXTENT('dimension value','10',#,'baseline left',.RIGHT.,#,#)"}},
        {"angular dimension",
         [](Library& lib) {
             SxfAngularDimFeature r{};
             // An arc of radius 5 from 0 to 45 degrees about the origin; 45° appears as 0.785398
             // in the trimmed curve.
             r.layer = 1, r.color = 2, r.type = 1, r.line_width = 3, r.center_x = 0, r.center_y = 0, r.radius = 5,
             r.start_angle = 0, r.end_angle = 45;
             r.arr1 = {9, 2, 5, 0, 1};
             r.arr2 = {1, 0, 1, 1, 1};  // no second arrow
             // With flag 0 and Text() not called, the text fields keep their zeros, and the block
             // writes '0','0',\'\' and zero placements.
             r.text.flag = 0;
             return lib.Feature("ANGULAR_DIMENSION", &r);
         },
         "angular_dim_feature('1','2','1','3','0.000000','0.000000','5.000000','0.00000000000000',"
         "'45.0000000000000','0','0.000000','0.000000','0.000000','0.000000','0.000000','0.000000','0','0.000000',"
         "'0.000000','0.000000','0.000000','0.000000','0.000000','9','2','5.000000','0.000000','1.00000000000000',"
         "'1','0','1.000000','1.000000','1.00000000000000','0','0',\\'\\','0.000000','0.000000','0.000000',"
         "'0.000000','0.000000','0.00000000000000','0.00000000000000','0','0')",
         {"ANGULAR_DIMENSION(' ',(#,#))", "DEFINED_SYMBOL('inward',#,#)",
          "TRIMMED_CURVE(' ',#,(PARAMETER_VALUE(0.000000)),(PARAMETER_VALUE(0.785398)),.T.,.PARAMETER.)"}},
        {"radius dimension",
         [](Library& lib) {
             SxfRadiusDimFeature r{};
             // sun_x1 and sun_y1 stay 0, so the dimension runs from the origin to (3,4), which is
             // 5 long and matches the text "R5".
             r.layer = 1, r.color = 2, r.type = 1, r.line_width = 3, r.sun_x2 = 3, r.sun_y2 = 4;
             r.arr = {6, 1, 3, 4, 1};
             Text(r.text, "R5");
             return lib.Feature("RADIUS_DIMENSION", &r);
         },
         "radius_dim_feature('1','2','1','3','0.000000','0.000000','3.000000','4.000000','6','1','3.000000',"
         "'4.000000','1.00000000000000','1','1',\\'R5\\','5.000000','6.000000','3.500000','10.500000','0.000000',"
         "'0.00000000000000','0.00000000000000','1','1')",
         {"RADIUS_DIMENSION(' ',(#,#,#))", "DIMENSION_CURVE_TERMINATOR('$$SXF_arw_2',(#),#,#,.TARGET.)"}},
        {"diameter dimension",
         [](Library& lib) {
             SxfDiameterDimFeature r{};
             // The dimension spans (−5,0)–(5,0), which is 10 long and matches "D10"; the y values
             // stay 0.
             r.layer = 1, r.color = 2, r.type = 1, r.line_width = 3, r.sun_x1 = -5, r.sun_x2 = 5;
             r.arr1 = {6, 1, -5, 0, 1};
             r.arr2 = {6, 1, 5, 0, 1};
             Text(r.text, "D10");
             return lib.Feature("DIAMETER_DIMENSION", &r);
         },
         "diameter_dim_feature('1','2','1','3','-5.000000','0.000000','5.000000','0.000000','6','1','-5.000000',"
         "'0.000000','1.00000000000000','6','1','5.000000','0.000000','1.00000000000000','1','1',\\'D10\\',"
         "'5.000000','6.000000','3.500000','10.500000','0.000000','0.00000000000000','0.00000000000000','1','1')",
         {"DIAMETER_DIMENSION(' ',(#,#,#,#))"}},
        {"label",
         [](Library& lib) {
             // The text member is value-initialised in the aggregate and filled by Text()
             // afterwards; the three vertices give the three references in
             // LEADER_DIRECTED_CALLOUT.
             SxfLabelFeature r{1, 2, 1, 3, 3, vx, vy, 9, 1, {}};
             Text(r.text, "No.1");
             return lib.Feature("LABEL", &r);
         },
         "label_feature('1','2','1','3','3','(0.000000,20.000000,30.000000)','(0.000000,10.000000,10.000000)',"
         "'9','1.00000000000000','1','1',\\'No.1\\','5.000000','6.000000','3.500000','10.500000','0.000000',"
         "'0.00000000000000','0.00000000000000','1','1')",
         {"LEADER_DIRECTED_CALLOUT('$$SXF_label',(#,#,#))", "LEADER_CURVE(' ',(#),#)",
          "LEADER_TERMINATOR(' ',(#),#,#)", "PRE_DEFINED_TERMINATOR_SYMBOL('open arrow')"}},
        {"balloon",
         [](Library& lib) {
             // The balloon circle's radius 4 gives CIRCLE(' ',#,4.000000); the refusal test shows
             // that a radius of 0 is refused.
             SxfBalloonFeature r{1, 2, 1, 3, 3, vx, vy, 34, 10, 4, 6, 1, {}};
             Text(r.text, "A");
             return lib.Feature("BALLOON", &r);
         },
         "balloon_feature('1','2','1','3','3','(0.000000,20.000000,30.000000)','(0.000000,10.000000,10.000000)',"
         "'34.000000','10.000000','4.000000','6','1.00000000000000','1','1',\\'A\\','5.000000','6.000000',"
         "'3.500000','10.500000','0.000000','0.00000000000000','0.00000000000000','1','1')",
         {"LEADER_DIRECTED_CALLOUT('$$SXF_balloon',(#,#,#,#))", "CIRCLE(' ',#,4.000000)"}},
        {"colour fill",
         [](Library& lib) {
             // A colour fill on curve 1 from Basics with no inner boundaries: count 0 and a null
             // list are written as '0','()'.
             SxfCompositeCurveFeature r{1, 2, 1, 0, nullptr};
             return lib.Feature("FILL_AREA_STYLE_COLOUR", &r);
         },
         "fill_area_style_colour_feature('1','2','1','0','()')",
         {"ANNOTATION_FILL_AREA(' ',(#))", "FILL_AREA_STYLE_COLOUR(' ',#)", "FILL_AREA_STYLE(' ',(#))",
          "COMPOSITE_CURVE(' ',(#),.T.)", "COMPOSITE_CURVE_SEGMENT(.CONTINUOUS.,.T.,#)"}},
        {"hatching",
         [](Library& lib) {
             SxfFillHatchFeature r{};
             r.layer = 1, r.number = 2;
             // Two patterns, the second turned 90° from the first, at 45 and 135 degrees; the case
             // only requires the one at 45°, which is 0.785398 radians.
             for (int i = 0; i < 2; ++i) {
                 r.hatch_color[i] = 2, r.hatch_type[i] = 1, r.hatch_line_width[i] = 3, r.hatch_start_x[i] = 0,
                 r.hatch_start_y[i] = 0, r.hatch_spacing[i] = 2, r.hatch_angle[i] = 45 + 90 * i;
             }
             // Curve 1 is the composite curve Basics made.
             r.out_id = 1;
             return lib.Feature("FILL_AREA_STYLE_HATCHING", &r);
         },
         "fill_area_style_hatching_feature('1','2','(2,1,3,0.000000,0.000000,2.000000,45.0000000000000)',"
         "'(2,1,3,0.000000,0.000000,2.000000,135.000000000000)','1','0','()')",
         {"FILL_AREA_STYLE_HATCHING(' ',#,#,#,#,0.785398)", "ONE_DIRECTION_REPEAT_FACTOR(' ',#)",
          "FILL_AREA_STYLE(' ',(#,#))"}},
        {"tiles",
         [](Library& lib) {
             SxfFillTilesFeature r{};
             r.layer = 1;
             // The tile style is named through the record's name field, and the P21 file refers to
             // it by that name as an externally defined style.
             Name(r, "sxf_hatch_style_7_symbol");
             r.hatch_color = 2, r.hatch_pattern_x = 1, r.hatch_pattern_y = 1, r.hatch_pattern_vector1 = 5,
             r.hatch_pattern_vector1_angle = 0, r.hatch_pattern_vector2 = 5, r.hatch_pattern_vector2_angle = 90,
             r.hatch_pattern_scale_x = 1, r.hatch_pattern_scale_y = 1, r.hatch_pattern_angle = 0, r.out_id = 1;
             return lib.Feature("FILL_AREA_STYLE_TILES", &r);
         },
         "fill_area_style_tiles_feature('1',\\'sxf_hatch_style_7_symbol\\','2','1.000000','1.000000','5.000000',"
         "'0.00000000000000','5.000000','90.0000000000000','1.00000000000000','1.00000000000000',"
         "'0.00000000000000','1','0','()')",
         {"FILL_AREA_STYLE_TILES(' ',#,(#),1.000000)", "TWO_DIRECTION_REPEAT_FACTOR(' ',#,#)",
          "EXTERNALLY_DEFINED_TILE_STYLE(IDENTIFIER('sxf_hatch_style_7_symbol'),#,' ')"}},
    };
    // Every case starts again from Basics and overwrites both files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures c by reference; the lambda runs inside Both while the files are open.
        auto [s, p] = Both([&](Library& lib) {
            Basics(lib);
            EXPECT_EQ(c.call(lib), 0);
        });
        // An ASSERT leaves the whole test, so the later cases don't run after a close fails.
        ASSERT_EQ(s, 0);
        ASSERT_EQ(p, 0);
        // The block must appear whole, after " = " and before the CRLF, so a block that is only
        // the start of a longer one fails.
        EXPECT_NE(Read(sfc).find(std::string(" = ") + c.block + "\r\n"), std::string::npos) << Read(sfc);
        std::vector<std::string> instances = Instances(Read(p21));
        // Each expected entry is normalised like the file, so the # placeholders and six-decimal
        // numbers line up.
        for (const char* e : c.entities)
            EXPECT_NE(std::find(instances.begin(), instances.end(), Normal(e)), instances.end()) << e << "\n" << Read(p21);
        ExpectCheckedPair();
    }
}

// The constructed P21 example of the format: a red continuous 0.25 mm
// line on layer L1, directly on an A3 landscape sheet.
TEST_F(FormsTest, ReproducesTheP21Example) {
    // No Basics here: there is no font and no curve, and the line is drawn straight on the sheet.
    Both([](Library& lib) {
        SxfLayerRecord l{};
        Name(l, "L1");
        l.lflag = 1;
        lib.table(SXF_TABLE_LAYER, &l);
        SxfPredefColourRecord c{};
        Name(c, "red");
        lib.table(SXF_TABLE_PREDEF_COLOUR, &c);
        SxfPredefLineTypeRecord t{};
        Name(t, "continuous");
        lib.table(SXF_TABLE_PREDEF_LINETYPE, &t);
        SxfLineWidthRecord w{0.25};
        lib.table(SXF_TABLE_LINE_WIDTH, &w);
        SxfSheetRecord sheet{};
        Name(sheet, "図面1");
        sheet.type = 3, sheet.orient = 1;
        lib.assembly(SXF_ASSEMBLY_SHEET, &sheet);
        // From (10,10) to (110,10); the expected DIRECTION holds the unnormalised difference
        // (100,0) with a VECTOR of magnitude 1, and LINE and TRIMMED_CURVE reuse the start point.
        SxfLineFeature line{1, 2, 1, 3, 10, 10, 110, 10};
        EXPECT_EQ(lib.Feature("LINE", &line), 0);
    });
    // Ids step by 10 as the writer numbers them, but they drop out in Instances, so only the
    // content and the count must match; the A3 landscape sheet appears as PLANAR_BOX 420 × 297.
    const char* example =
        "DATA;\n#10=(\nLENGTH_UNIT()\nNAMED_UNIT(*)\nSI_UNIT(.MILLI.,.METRE.)\n);\n"
        "#20=DRAUGHTING_PRE_DEFINED_COLOUR('red');\n#30=DRAUGHTING_PRE_DEFINED_CURVE_FONT('continuous');\n"
        "#40=LENGTH_MEASURE_WITH_UNIT(POSITIVE_LENGTH_MEASURE(0.250000),#10);\n"
        "#50=CARTESIAN_POINT(' ',(10.000000,10.000000));\n#60=CARTESIAN_POINT(' ',(110.000000,10.000000));\n"
        "#70=DIRECTION(' ',(100.000000,0.000000));\n#80=VECTOR(' ',#70,1.000000);\n#90=LINE(' ',#50,#80);\n"
        "#100=TRIMMED_CURVE(' ',#90,(#50),(#60),.T.,.CARTESIAN.);\n#110=CURVE_STYLE(' ',#30,#40,#20);\n"
        "#120=PRESENTATION_STYLE_ASSIGNMENT((#110));\n#130=(\nANNOTATION_CURVE_OCCURRENCE()\n"
        "ANNOTATION_OCCURRENCE()\nDRAUGHTING_ANNOTATION_OCCURRENCE()\nGEOMETRIC_REPRESENTATION_ITEM()\n"
        "REPRESENTATION_ITEM(' ')\nSTYLED_ITEM((#120),#100)\n);\n#140=DRAWING_DEFINITION(' ',' ');\n"
        "#150=DRAUGHTING_DRAWING_REVISION('01',#140,' ');\n"
        "#160=DRAUGHTING_TITLE((#150),'JAPANESE','\\X2\\56F39762\\X0\\1');\n"
        "#170=DIRECTION(' ',(1.000000,0.000000));\n#180=CARTESIAN_POINT(' ',(0.000000,0.000000));\n"
        "#190=AXIS2_PLACEMENT_2D(' ',#180,#170);\n#200=PLANAR_BOX(' ',420.000000,297.000000,#190);\n"
        "#210=(\nNAMED_UNIT(*)\nPLANE_ANGLE_UNIT()\nSI_UNIT($,.RADIAN.)\n);\n"
        "#220=(\nGEOMETRIC_REPRESENTATION_CONTEXT(2)\nGLOBAL_UNIT_ASSIGNED_CONTEXT((#210,#10))\n"
        "REPRESENTATION_CONTEXT('ID1','2D')\n);\n"
        "#230=DRAWING_SHEET_REVISION('A3_horizontal',(#130,#200),#220,'01');\n"
        "#240=DRAWING_SHEET_REVISION_USAGE(#230,#150,'01');\n#250=PRESENTATION_SIZE(#230,#200);\n"
        "#260=PRESENTATION_LAYER_ASSIGNMENT('L1',' ',(#130));\n#270=PRESENTATION_LAYER_USAGE(#260,#230);\n"
        "ENDSEC;\n";
    // The DATA section must hold exactly these instances, with nothing added or missing.
    EXPECT_EQ(Instances(Read(p21)), Instances(example)) << Read(p21);
    // rfind from position 0 can only match at the start, so this checks that the file begins with
    // this header prefix.
    EXPECT_EQ(Read(p21).rfind("ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SCADEC level2 AP202_mode'),\r\n", 0), 0u);
    ExpectCheckedPair();
}

// A text whose characters end in the byte 0x5C: raw in SFC, as UCS-2 in P21,
// and the same text for the pair comparison.
TEST_F(FormsTest, TrailByteTextsSurviveInBothForms) {
    // Each character carries the trail byte 0x5C, which must not be taken as a backslash.
    const std::string kept = "ソ表能";
    Both([&](Library& lib) {
        Basics(lib);
        // The string member is value-initialised, so the copied bytes end in a terminator.
        SxfTextFeature text{1, 2, 1, {}, 1, 2, 3.5, 10.5, 0, 0, 0, 1, 1};
        kept.copy(text.str, kept.size());
        EXPECT_EQ(lib.Feature("TEXT", &text), 0);
    });
    // The SFC file keeps the bytes as given, inside \'…\' quotes.
    EXPECT_NE(Read(sfc).find("\\'" + kept + "\\'"), std::string::npos);
    EXPECT_NE(Read(p21).find("'\\X2\\30BD886880FD\\X0\\'"), std::string::npos);
    ExpectCheckedPair();
}

// What a strict reader would reject is refused with a negative code and a log
// line in either build; the run goes on and the files stay valid.
TEST_F(FormsTest, BadDimensionsLabelsAndFillsAreRefusedAndLogged) {
    struct Case {
        const char* name;
        std::function<int(Library&)> call;
        // code is the value the call must return, and log is a substring that both logs must hold.
        int code;
        const char* log;
    };
    // Two vertices: the balloon uses both and the label only the first.
    static const double vx[] = {0, 1}, vy[] = {0, 1};
    const Case cases[] = {
        {"text of an undefined font",
         [](Library& lib) {
             SxfLinearDimFeature r{};
             r.layer = 1, r.color = 2, r.type = 1, r.line_width = 3, r.sun_x2 = 1;
             // Basics defines font 1 alone, so font 2 is undefined and the linear dimension's text
             // is refused with -103.
             Text(r.text, "1", 2);
             return lib.Feature("LINEAR_DIMENSION", &r);
         },
         -103, "LINEAR_DIMENSION text"},
        {"arrow code 12",
         [](Library& lib) {
             SxfRadiusDimFeature r{};
             // Arrow code 12 in an otherwise complete record; the case expects -101.
             r.layer = 1, r.color = 2, r.type = 1, r.line_width = 3, r.sun_x2 = 1, r.arr = {12, 1, 0, 0, 1};
             return lib.Feature("RADIUS_DIMENSION", &r);
         },
         -101, "RADIUS_DIMENSION arrow"},
        {"balloon of radius 0",
         [](Library& lib) {
             SxfBalloonFeature r{1, 2, 1, 3, 2, vx, vy, 0, 0, 0, 6, 1, {}};
             return lib.Feature("BALLOON", &r);
         },
         -101, "BALLOON circle"},
        {"label with one vertex",
         [](Library& lib) {
             // A label with a single vertex; the log line starts with the code, "error -101:",
             // followed by the kind.
             SxfLabelFeature r{1, 2, 1, 3, 1, vx, vy, 6, 1, {}};
             return lib.Feature("LABEL", &r);
         },
         -101, "error -101: LABEL"},
        {"five hatch patterns",
         [](Library& lib) {
             SxfFillHatchFeature r{};
             // Five patterns, where the hatching case above gives two and is accepted.
             r.layer = 1, r.number = 5, r.out_id = 1;
             return lib.Feature("FILL_AREA_STYLE_HATCHING", &r);
         },
         -101, "pattern count"},
        {"tiles on an undefined curve",
         [](Library& lib) {
             SxfFillTilesFeature r{};
             r.layer = 1;
             Name(r, "T");
             // The chained assignments set both vectors and both scales to 1; out_id 7 names no
             // curve, since Basics made only curve 1.
             r.hatch_color = 2, r.hatch_pattern_vector1 = r.hatch_pattern_vector2 = 1;
             r.hatch_pattern_scale_x = r.hatch_pattern_scale_y = 1, r.out_id = 7;
             return lib.Feature("FILL_AREA_STYLE_TILES", &r);
         },
         -103, "curve 7 undefined"},
    };
    // Each case runs both builds afresh; a refused call must not end the run, so each close still
    // returns 0 and the files still pass the checker.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [s, p] = Both([&](Library& lib) {
            Basics(lib);
            EXPECT_EQ(c.call(lib), c.code);
        });
        // EXPECT rather than ASSERT, so every case runs even after one fails.
        EXPECT_EQ(s, 0);
        EXPECT_EQ(p, 0);
        // The SFC build logs to out.log and the P21 build to outAP202.log, and both logs must name
        // the refusal.
        EXPECT_NE(Read(root.path() / "out.log").find(c.log), std::string::npos);
        EXPECT_NE(Read(root.path() / "outAP202.log").find(c.log), std::string::npos);
        ExpectCheckedPair();
    }
}

// A full disk at close: either build answers the fatal write code and leaves
// no file behind; the P21 log ends with its summary.
TEST_F(FormsTest, FullDiskRemovesEitherFile) {
    // The plan is set at the end of each build's calls. The one set during the SFC pass is still
    // in force when the P21 build opens, and it is cleared only after both passes.
    auto [s, p] = Both([](Library& lib) {
        Basics(lib);
        win::FaultPlan plan;
        plan.disk_full = true;
        win::SetFaultPlan(plan);
    });
    // Cleared so the full disk doesn't reach later tests.
    win::ClearFaultPlan();
    EXPECT_EQ(s, kSxfFatalWrite);
    EXPECT_EQ(p, kSxfFatalWrite);
    // Neither half-written file may remain.
    EXPECT_FALSE(fs::exists(sfc));
    EXPECT_FALSE(fs::exists(p21));
    std::string log = Read(root.path() / "outAP202.log");
    // The summary counts records by kind, as two spaces then "kind: count"; Basics wrote one
    // composite curve, and the summary is written even though the write failed.
    EXPECT_NE(log.find("  composite_curve_org_feature: 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("error -10002: write failed"), std::string::npos) << log;
}

}  // namespace
