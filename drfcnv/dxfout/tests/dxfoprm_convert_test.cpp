// Whole conversions through the DXF writer's main flow: a draft with points,
// lines, arcs, circles, ellipses, polylines, curves, clothoids and Bezier
// curves is read back by Debian's DXF readers (python3-ezdxf audits it and
// gives its entities and coordinates; GDAL's ogrinfo opens it) for versions
// AC1009, AC1012 and AC1014, and empty drafts equal checked-in golden files.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include "drfcnv/convmods.h"
#include "drfcnv/seat.h"
#include "drfcnv/xdrfcnv.h"
#include "dxfoprm_fixture.h"

using namespace dxfoprm_test;

namespace {
const std::filesystem::path kTests = std::filesystem::path(KARVO_TEST_DIR) / "tests";  // goldens

bool HaveProgram(const char* path) { return std::filesystem::exists(path); }

// The clothoid's end point for parameter 100 from straight to radius 100.
void ClothoidEnd(double& x, double& y) {
    double tau = 0;
    CLOTHOID_CALC(100, 1, 100, x, y, tau);
}

void BuildDraft(DBCB& cb) {
    shape_rec r{};
    r.point = {Head(PKD_Point), 1, 2};
    Add(cb, r);
    r.line = {Head(PKD_Line), Solid(), 0, 0, 10, 5};
    Add(cb, r);
    r.arc = {Head(PKD_Arch), Solid(), 21, 0, 20, 1, 19, 0};
    Add(cb, r);
    r.circle = {Head(PKD_Circle), Solid(), 30, 30, 5};
    Add(cb, r);
    r.ellipse = {Head(PKD_ELLIPSE), Solid(), 40, 10, 6, 3, 0, 0, drfcnv::kTwoPi, 1};
    Add(cb, r);
    r.poly = {Head(PKD_POLY), Solid(), 0, 0};
    coord_rec poly[3] = {{0, 50}, {10, 55}, {20, 50}};
    Add(cb, r, poly, sizeof poly);
    r.conta = {Head(PKD_CONTA), Solid()};
    conta_point_rec curve[3] = {{0, 70, 0.4, 0, 1}, {10, 75, 0, 0, 1}, {20, 70, -0.4, 0, 1}};
    Add(cb, r, curve, sizeof curve);
    conta_point_rec oval[17];
    for (int k = 0; k < 17; ++k) {
        double t = drfcnv::kTwoPi * (k % 16) / 16;
        oval[k] = {60 + 8 * std::cos(t), 10 + 4 * std::sin(t), std::atan2(4 * std::cos(t), -8 * std::sin(t)), 0, 1};
    }
    Add(cb, r, oval, sizeof oval);
    double ex = 0, ey = 0;
    ClothoidEnd(ex, ey);
    r.clothoid = {Head(PKD_CLOTHOID), Solid(), 100, 100, 0, 0, 0, 100 + ex, ey, 100, 0, 0, 0, 0, 0};
    Add(cb, r);
    r.bezier = {Head(PKD_BEZIER), Solid(), 4, 1, 0};
    coord_rec bezier[4] = {{0, 90}, {5, 100}, {15, 100}, {20, 90}};
    Add(cb, r, bezier, sizeof bezier);
    coord_rec short_bezier[3] = {{0, 0}, {1, 1}, {2, 0}};  // no whole segment: nothing
    r.bezier.count = 3;
    Add(cb, r, short_bezier, sizeof short_bezier);
}

struct Expected {
    std::string type;
    int numbers;                                  // how many; -1 any
    std::vector<std::pair<int, double>> checks;   // index (negative: from the end), value
};

std::vector<Expected> ExpectedEntities(int16_t version) {
    const double tp = drfcnv::kTwoPi;
    double ex = 0, ey = 0;
    ClothoidEnd(ex, ey);
    const std::string poly = version == 14 ? "LWPOLYLINE" : "POLYLINE";
    std::vector<Expected> e = {
        {"POINT", 2, {{0, 1}, {1, 2}}},
        {"LINE", 4, {{0, 0}, {1, 0}, {2, 10}, {3, 5}}},
        {"ARC", 5, {{0, 20}, {1, 0}, {2, 1}, {3, 0}, {4, 180}}},
        {"CIRCLE", 3, {{0, 30}, {1, 30}, {2, 5}}},
    };
    if (version == 12) {
        e.push_back({"POLYLINE", 66, {{0, 46}, {1, 10}, {-2, 46}, {-1, 10}}});
    } else {
        e.push_back({"ELLIPSE", 7, {{0, 40}, {1, 10}, {2, 6}, {3, 0}, {4, 0.5}, {5, 0}, {6, tp}}});
    }
    e.push_back({poly, 6, {{0, 0}, {1, 50}, {2, 10}, {3, 55}, {4, 20}, {5, 50}}});
    if (version == 12) {
        e.push_back({"POLYLINE", -1, {{0, 0}, {1, 70}, {-2, 20}, {-1, 70}}});
        e.push_back({"POLYLINE", -1, {{0, 68}, {1, 10}, {-2, 68}, {-1, 10}}});
    } else {
        e.push_back({"SPLINE:fit", 6, {{0, 0}, {1, 70}, {2, 10}, {3, 75}, {4, 20}, {5, 70}}});
        e.push_back({"ELLIPSE", 7, {{0, 60}, {1, 10}, {2, 8}, {3, 0}, {4, 0.5}, {5, 0}, {6, tp}}});
    }
    e.push_back({poly, 36, {{0, 100}, {1, 0}, {-2, 100 + ex}, {-1, ey}}});
    if (version == 12) {
        e.push_back({"POLYLINE", 22, {{0, 0}, {1, 90}, {-2, 20}, {-1, 90}}});
    } else {
        e.push_back({"SPLINE:control", 8, {{0, 0}, {1, 90}, {2, 5}, {3, 100}, {4, 15}, {5, 100}, {6, 20}, {7, 90}}});
    }
    return e;
}

// Converts the fixture's draft with the flow; the DXF file's Linux path.
std::filesystem::path Convert(Fixture& f, int16_t version, const char* name) {
    DXFOUTJOKEN j{version, 0, 0, 0, 0, 0};
    EXPECT_EQ(DXFOUTJOKENWRITE(j), 0);
    int32_t rtn = -1;
    std::string target = std::string("C:\\DXFTEST\\") + name;
    DXFOUTCONVERTMAIN(f.cb, target, false, COORD_PAPER, rtn);
    EXPECT_EQ(rtn, 0);
    return win::MapPath(target);
}

// The golden text with its counter handles moved by `offset` (the golden
// files were made by the first conversion of a process, counter at 100).
std::string ShiftHandles(const std::string& text, int32_t offset) {
    std::vector<std::string> lines = Lines(text);
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string& code = lines[i];
        // (DIMSTYLE's group 5 is an empty block name, not a handle.)
        if ((code != "  5" && code != "105" && code != "340") || lines[i + 1].empty()) continue;
        int32_t h = static_cast<int32_t>(std::stol(lines[i + 1], nullptr, 16));
        if (h < 0x65) continue;  // the OBJECTS section's fixed handles
        HANDLENOTO16STR(h + offset, lines[i + 1]);
    }
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    return out;
}

// The test draft on layer 1, converted in the version.
std::filesystem::path ConvertTestDraft(Fixture& f, int16_t version) {
    f.DefineLayer(1, "ROAD", 0, 0);
    BuildDraft(f.cb);
    return Convert(f, version, "SAMPLE.DXF");
}

class DxfConversion : public ::testing::TestWithParam<int16_t> {};
}  // namespace

TEST_P(DxfConversion, EzdxfAuditsAndReadsBackEntitiesAndCoordinates) {
    if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed (/usr/bin/python3 -c 'import ezdxf' fails)";
    const int16_t version = GetParam();
    Fixture f;
    std::filesystem::path dxf = ConvertTestDraft(f, version);
    std::string out;
    std::vector<ReadEntity> read;
    ASSERT_TRUE(EzdxfRead(dxf, read, out)) << out;
    std::vector<Expected> expected = ExpectedEntities(version);
    ASSERT_EQ(read.size(), expected.size()) << out;
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [type, nums] = read[i];
        EXPECT_EQ(type, expected[i].type) << i;
        if (expected[i].numbers >= 0) {
            EXPECT_EQ(static_cast<int>(nums.size()), expected[i].numbers) << i << " " << type;
        }
        for (const auto& [at, value] : expected[i].checks) {
            int k = at < 0 ? static_cast<int>(nums.size()) + at : at;
            ASSERT_TRUE(k >= 0 && k < static_cast<int>(nums.size())) << i << " " << type;
            EXPECT_NEAR(nums[k], value, 1e-6) << i << " " << type << " [" << at << "]";
        }
    }
}

TEST_P(DxfConversion, OgrinfoOpensTheFile) {
    if (!HaveProgram("/usr/bin/ogrinfo")) GTEST_SKIP() << "GDAL's ogrinfo is not installed (package gdal-bin)";
    const int16_t version = GetParam();
    Fixture f;
    std::filesystem::path dxf = ConvertTestDraft(f, version);
    std::string out;
    ASSERT_EQ(RunTool({"/usr/bin/ogrinfo", "-ro", "-al", "-so", dxf.string()}, out), 0) << out;
    // GDAL's DXF driver reads SPLINEs through their control points only; the
    // contour curve's fit-point SPLINE (versions 13 and 14) is reported and
    // left out, every other entity is a feature.
    const bool fit_spline = version > 12;
    EXPECT_NE(out.find(fit_spline ? "Feature Count: 9\n" : "Feature Count: 10\n"), std::string::npos) << out;
    size_t errors = 0;
    for (size_t at = out.find("ERROR"); at != std::string::npos; at = out.find("ERROR", at + 1)) ++errors;
    EXPECT_EQ(errors, fit_spline ? 2u : 0u) << out;
}

// The golden files dxfoprm_golden/empty_<version>.dxf were written by this
// test (KARVO_UPDATE_GOLDEN=1) from the empty A3 draft of the fixture, in a
// fresh process, then read through by hand against the layout of the writer
// and loaded and audited with ezdxf 0.18.
TEST_P(DxfConversion, EmptyDraftEqualsGolden) {
    const int16_t version = GetParam();
    Fixture f;
    const int32_t offset = NOWHANDLENOGET() - 100;
    std::string text = ReadBytes(Convert(f, version, "EMPTY.DXF"));
    const char* ver = version == 12 ? "ac1009" : version == 13 ? "ac1012" : "ac1014";
    std::filesystem::path golden = kTests / "dxfoprm_golden" / (std::string("empty_") + ver + ".dxf");
    if (std::getenv("KARVO_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << ShiftHandles(text, -offset);
    }
    EXPECT_EQ(text, ShiftHandles(ReadBytes(golden), offset));
}

// A CR or LF in a draft text or layer name would end the value's line: it is
// written as a blank, so every line of the file ends with CR LF and Debian's
// readers read each text whole (before, ezdxf refused such a file and
// ogrinfo stopped at the line).
TEST_P(DxfConversion, LineEndsInTextsAndLayerNamesBecomeBlanks) {
    const int16_t version = GetParam();
    Fixture f;
    f.DefineLayer(1, "RO\nAD\r", 0, 0);
    shape_rec r{};
    double y = 0;
    for (const char* text : {"AB\rCD", "AB\nCD", "地番\r\n12"}) {
        r.string = {Head(PKD_STRING), 0, 5.0, 1.0, 0, 0, 0, y, 0, y, 0};
        r.string.ex = DB_GETSTRINGLENG(f.cb, 0, 0, 5.0, 1.0, text);
        DB_EOF(f.cb);
        ASSERT_EQ(DB_WRITE_EX(f.cb, r), 0);
        DB_STR_WRITE(f.cb, text);
        DB_SKP(f.cb);
        y += 10;
    }
    // A composite text goes into a block of its own through the block work file.
    r.cstring = {Head(PKD_CSTRING), 0, 5.0, 50, 50, 0};
    DB_EOF(f.cb);
    ASSERT_EQ(DB_WRITE_EX(f.cb, r), 0);
    DB_STR_WRITE(f.cb, "EF\rGH");
    DB_SKP(f.cb);
    DXFOUTJOKEN j{version, 1, 0, 0, 0, 0};  // DXF layers named by the draft's names
    ASSERT_EQ(DXFOUTJOKENWRITE(j), 0);
    int32_t rtn = -1;
    DXFOUTCONVERTMAIN(f.cb, "C:\\DXFTEST\\CRLF.DXF", false, COORD_PAPER, rtn);
    ASSERT_EQ(rtn, 0);
    const std::filesystem::path dxf = win::MapPath("C:\\DXFTEST\\CRLF.DXF");
    const std::string text = ReadBytes(dxf);
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\r') {
            ASSERT_TRUE(at + 1 < text.size() && text[at + 1] == '\n') << "a lone CR at byte " << at;
        } else if (text[at] == '\n') {
            ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "a lone LF at byte " << at;
        }
    }
    EXPECT_NE(text.find("\r\nAB CD\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nEF GH\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nRO AD \r\n"), std::string::npos);
    if (HaveEzdxf()) {
        std::vector<ReadEntity> read;
        std::string out;
        ASSERT_TRUE(EzdxfRead(dxf, read, out)) << out;
        std::vector<std::string> types;
        for (const auto& e : read) types.push_back(e.type);
        const auto hex = [](const std::string& t) {
            std::string h;
            for (unsigned char c : t) {
                const char* d = "0123456789abcdef";
                h += d[c >> 4];
                h += d[c & 15];
            }
            return "TEXT:" + h;
        };
        EXPECT_EQ(types, (std::vector<std::string>{hex("AB CD"), hex("AB CD"), hex("地番  12"), "INSERT:1"}))
            << out;
    }
    if (HaveProgram("/usr/bin/ogrinfo")) {
        std::string out;
        ASSERT_EQ(RunTool({"/usr/bin/ogrinfo", "-ro", "-al", "-so", dxf.string()}, out), 0) << out;
        // The three texts, and the composite text's block drawn: its text and circle.
        EXPECT_NE(out.find("Feature Count: 5\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    }
}

namespace {

// A raw record (fixed part and body) at the end of the draft; its number.
int32_t Raw(DBCB& cb, const void* head, size_t size, const void* body = nullptr, size_t body_size = 0) {
    DB_EOF(cb);
    int32_t n = 0;
    DB_RTN(cb, n);
    DB_PUT(cb, head, static_cast<int32_t>(size));
    if (body_size > 0) DB_PUT(cb, body, static_cast<int32_t>(body_size));
    DB_SKP(cb);
    return n;
}

int32_t Area(DBCB& cb, const std::vector<int32_t>& members) {
    const block_rec b{PKD_BLOCK, 0, static_cast<int32_t>(members.size()), 0, 0, 0, 0};
    return Raw(cb, &b, sizeof b, members.data(), members.size() * 4);
}

// A hatched area of a solid face (pattern 1) bounded by `area` (and
// `further`), with its bounding circle.
int32_t SolidFill2(DBCB& cb, int16_t kind, int16_t laid, int32_t area, const std::vector<int32_t>& further) {
    const fill2_rec r{kind, 1, 0, laid, ATT_FACE(cb, 3, 1), 0, 0, area};
    fill_dat bound{};
    bound.bound_kind = PKD_Circle;
    bound.circle = {5, 5, 8};
    std::string body(reinterpret_cast<const char*>(&bound), sizeof bound);
    body.append(reinterpret_cast<const char*>(further.data()), further.size() * 4);
    return Raw(cb, &r, sizeof r, body.data(), body.size());
}

constexpr int16_t M = PKD_MEMBER_OFFSET;

}  // namespace

// A solid-filled hatched area is no hatch for the breakdown to explode: it
// comes to the walk as its copy (its drawn outline as ordinary records) and
// is written as kind 16 fills are, a solid HATCH in version 14 with one
// boundary path per area (a polyline by its segments, an ellipse by its
// chords); versions 12 and 13 leave it out and count it. Before, the writer
// took the copy for a hatched area left whole and failed with 1203.
TEST_P(DxfConversion, ASolidFilledHatchedAreaIsWrittenAsASolidHatch) {
    const int16_t version = GetParam();
    Fixture f;
    f.DefineLayer(1, "ROAD", 0, 0);
    const float segs[10] = {};
    const int16_t laid = ATT_LINE_EX(f.cb, 1, 0, 0, segs);
    const line_rec side{PKD_Line + M, 1, 0, laid, 0, 0, 10, 0};
    const poly_rec poly{PKD_POLY + M, 1, 0, laid, 0};
    const coord_rec corners[3] = {{10, 0}, {10, 10}, {0, 10}};
    const arc_rec arc{PKD_Arch + M, 1, 0, laid, 0, 10, -2, 5, 0, 0};
    const int32_t outer = Area(f.cb, {Raw(f.cb, &side, sizeof side),
                                      Raw(f.cb, &poly, sizeof poly, corners, sizeof corners),
                                      Raw(f.cb, &arc, sizeof arc)});
    const circle_rec circle{PKD_Circle + M, 1, 0, laid, 3, 5, 1};
    const int32_t hole = Area(f.cb, {Raw(f.cb, &circle, sizeof circle)});
    const ellipse_rec ellipse{PKD_ELLIPSE + M, 1, 0, laid, 7, 5, 1.5, 1, 0, 0, drfcnv::kTwoPi, 1};
    const int32_t oval = Area(f.cb, {Raw(f.cb, &ellipse, sizeof ellipse)});
    // The outer boundary drawn, the holes not.
    const int32_t fill2 = SolidFill2(f.cb, PKD_FILL2, laid, outer, {-hole, -oval});
    // A painted area (kind 16) after it, whose first element is no edge.
    fill_dat edges[2] = {};
    edges[1].bound_kind = PKD_Circle;
    edges[1].circle = {30, 30, 2};
    shape_rec r{};
    r.poly = {Head(PKD_FILL), Solid(), 0, 0};
    Add(f.cb, r, edges, sizeof edges);

    const std::filesystem::path dxf = Convert(f, version, "FILL2.DXF");
    const std::string text = ReadBytes(dxf);
    const std::string log = ReadBytes(win::MapPath(LOG_FILE_NAME()));
    EXPECT_EQ(text.find("  0\r\nHATCH\r\n") != std::string::npos, version == 14);
    EXPECT_EQ(log.find("kind 29 not written: 1") != std::string::npos, version != 14) << log;
    EXPECT_EQ(log.find("kind 16 not written: 1") != std::string::npos, version != 14) << log;
    // And in words, for the user: what is missing and which version has it.
    EXPECT_EQ(log.find("DXF: 1 x hatched-area fills (kind 29): fills are written in version 14 only\r\n") !=
                  std::string::npos,
              version != 14)
        << log;
    EXPECT_EQ(log.find("DXF: 1 x painted areas (kind 16): fills are written in version 14 only\r\n") !=
                  std::string::npos,
              version != 14)
        << log;
    EXPECT_EQ(log.find("record " + std::to_string(fill2)), std::string::npos) << log;
    if (HaveEzdxf()) {
        std::vector<ReadEntity> read;
        std::string out;
        ASSERT_TRUE(EzdxfRead(dxf, read, out)) << out;
        std::map<std::string, int> types;
        std::vector<std::vector<double>> hatches;
        for (const auto& e : read) {
            ++types[e.type];
            if (e.type == "HATCH") hatches.push_back(e.nums);
        }
        const std::string poly_type = version == 14 ? "LWPOLYLINE" : "POLYLINE";
        std::map<std::string, int> want{{"LINE", 1}, {poly_type, 1}, {"ARC", 1}};
        if (version == 14) want["HATCH"] = 2;
        EXPECT_EQ(types, want) << out;
        if (version == 14) {
            // The painted area: one path of its circle. The hatched area's
            // copy (the breakdown appends it): solid; three paths: line, two
            // polyline segments and arc; the circle; 32 chords.
            EXPECT_EQ(hatches, (std::vector<std::vector<double>>{{1, 1, 1}, {1, 3, 4, 1, 32}})) << out;
        }
    }
    if (HaveProgram("/usr/bin/ogrinfo")) {
        std::string out;
        ASSERT_EQ(RunTool({"/usr/bin/ogrinfo", "-ro", "-al", "-so", dxf.string()}, out), 0) << out;
        const char* features = version == 14 ? "Feature Count: 5\n" : "Feature Count: 3\n";
        EXPECT_NE(out.find(features), std::string::npos) << out;
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    }
}

// A hatched area the breakdown has to leave whole (bounded by an area that
// holds the area itself) still fails the conversion with 1203: the file
// would lack it.
TEST(DxfConversionFaults, AHatchedAreaLeftWholeFailsTheConversion) {
    Fixture f;
    f.DefineLayer(1, "ROAD", 0, 0);
    const float segs[10] = {};
    const int16_t laid = ATT_LINE_EX(f.cb, 1, 0, 0, segs);
    const line_rec side{PKD_Line + M, 1, 0, laid, 0, 0, 10, 0};
    const int32_t line = Raw(f.cb, &side, sizeof side);
    const int32_t area = Area(f.cb, {line, 0});
    const int32_t inner = SolidFill2(f.cb, PKD_FILL2 + M, laid, area, {});
    DBCB c = f.cb;
    DB_SEEK(c, area);
    const block_rec head{PKD_BLOCK, 0, 2, 0, 0, 0, 0};
    const int32_t members[2] = {line, inner};
    DB_PUT(c, &head, sizeof head);
    DB_PUT(c, members, sizeof members);
    DB_SKP(c);
    SolidFill2(f.cb, PKD_FILL2, laid, area, {});
    DXFOUTJOKEN j{14, 0, 0, 0, 0, 0};
    ASSERT_EQ(DXFOUTJOKENWRITE(j), 0);
    int32_t rtn = 0;
    DXFOUTCONVERTMAIN(f.cb, "C:\\DXFTEST\\WHOLE.DXF", false, COORD_PAPER, rtn);
    EXPECT_EQ(rtn, XDRFCNV::DXFOUT_ERROR_BREAKDOWN);
    EXPECT_FALSE(std::filesystem::exists(win::MapPath("C:\\DXFTEST\\WHOLE.DXF")));
}

INSTANTIATE_TEST_SUITE_P(Versions, DxfConversion, ::testing::Values(12, 13, 14),
                         [](const auto& info) { return "R" + std::to_string(info.param); });

TEST(DxfConversionFaults, NonFiniteCoordinatesAreWrittenAsZeroAndLogged) {
    Fixture f;
    f.DefineLayer(1, "ROAD", 0, 0);
    shape_rec r{};
    r.line = {Head(PKD_Line), Solid(), 1, 2, std::nan(""), std::numeric_limits<double>::infinity()};
    Add(f.cb, r);
    std::string text = ReadBytes(Convert(f, 14, "NAN.DXF"));
    EXPECT_NE(text.find(" 10\r\n1.000000\r\n 20\r\n2.000000\r\n 11\r\n0.000000\r\n 21\r\n0.000000\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("nan"), std::string::npos);
    EXPECT_EQ(text.find("inf"), std::string::npos);
    EXPECT_EQ(NONFINITE_COUNT(), 2);
    EXPECT_NE(ReadBytes(win::MapPath(LOG_FILE_NAME())).find("有限でない実数値"), std::string::npos);
}

TEST(DxfConversionFaults, FullBlockTableWritesASymbolAsItsCircleAndSkipsAMarkLogged) {
    Fixture f;
    f.DefineLayer(1, "ROAD", 0, 0);
    std::string seat_dir;
    DRIVETESTDIRECTORY(72, seat_dir);
    std::filesystem::create_directories(win::MapPath(seat_dir));
    seat::Entry sym;
    sym.symno = 12;
    sym.name = "KUI";
    sym.prims = {seat::Circle(0, 0, 1)};
    ASSERT_TRUE(seat::WriteFiles(seat_dir, "SYMBSEAT", seat::MakeFiles({sym})));
    shape_rec r{};
    for (int16_t no = 1; no <= BLOCK_MAX; ++no) {
        r.mark = {Head(PKD_MARK), no, 1.0, 5, 5};
        Add(f.cb, r);
    }
    r.usymbol = {Head(PKD_USymbol), 3.0, 12, 40, 50, 0};
    Add(f.cb, r);
    r.mark = {Head(PKD_MARK), 600, 1.0, 5, 5};
    Add(f.cb, r);
    const std::string text = ReadBytes(Convert(f, 14, "FULL.DXF"));
    EXPECT_EQ(text.find("QOB-SYMBOL12"), std::string::npos);
    EXPECT_EQ(text.find("QOB-PLOTMK600"), std::string::npos);
    EXPECT_NE(text.find("\r\nQOB-PLOTMK512\r\n"), std::string::npos);
    EXPECT_NE(text.find("CIRCLE\r\n"), std::string::npos);
    EXPECT_NE(text.find(" 10\r\n40.000000\r\n 20\r\n50.000000\r\n"), std::string::npos);
    EXPECT_NE(text.find(" 40\r\n1.500000\r\n"), std::string::npos);
    const std::string log = ReadBytes(win::MapPath(LOG_FILE_NAME()));
    EXPECT_NE(log.find("symbol 12 written as a circle"), std::string::npos) << log;
    EXPECT_NE(log.find("plot mark 600 not written"), std::string::npos) << log;
    // Every INSERT names a defined block.
    if (!HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed";
    std::vector<ReadEntity> read;
    std::string out;
    ASSERT_TRUE(EzdxfRead(win::MapPath("C:\\DXFTEST\\FULL.DXF"), read, out)) << out;
    int inserts = 0;
    for (const ReadEntity& e : read) {
        EXPECT_NE(e.type, "INSERT:0");
        inserts += e.type == "INSERT:1";
    }
    EXPECT_EQ(inserts, BLOCK_MAX);
}
