// The host's road: `karvo draft sample`, seat files holding its user symbol
// and its line symbol, and `karvo convert draft2dxf` in each version, with
// and without --explode-dimensions; every kind of the sample that has a DXF
// form is found in that form (a table below), the line drawn with the line
// symbol as the symbol's pieces, nothing is logged as left out;
// python3-ezdxf audits the file and finds every point, line and circle of the
// sample draft at its stored place, its texts with their bytes, its leaders'
// points and a defined block for every dimension and insert; GDAL's ogrinfo
// opens it. A draft of texts, leaders and dimensions of every arrow kind goes
// the same road, and so do solid HATCHes made by python3-ezdxf and read into
// a draft (written back in version 14, told left out before).
#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>

#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/seat.h"
#include "drivecheck/drivecheck.h"
#include "dxfoprm_fixture.h"
#include "karvo_run.h"

namespace {
namespace fs = std::filesystem;
using dxfoprm_test::BuildAnnotations;
using dxfoprm_test::EzdxfRead;
using dxfoprm_test::Hex;
using dxfoprm_test::kTexts;
using dxfoprm_test::ReadEntity;
using dxfoprm_test::RunTool;

// The draft's texts (as the readback's TEXT: type with the bytes in
// hexadecimal) and leaders (LEADER with their points) on layer 1.
std::vector<ReadEntity> DraftAnnotations(const fs::path& draft) {
    std::vector<ReadEntity> want;
    DBCB cb{};
    EXPECT_EQ(DB_OPEN_LONG(cb, draft.string()), 0);
    DB_HEAD(cb);
    int32_t n = 0;
    for (int16_t st = DB_RTN(cb, n); st != 1; DB_SKP(cb), st = DB_RTN(cb, n)) {
        shape_rec r{};
        if (st != 0 || DB_READ_EX(cb, r) != 0 || r.head.layno != 1) continue;
        if (r.prm_kind == PKD_STRING) {
            std::string text;
            DB_STR_READ(cb, text);
            want.push_back({"TEXT:" + Hex(text), {}});
        }
        if (r.prm_kind == PKD_PCLine) {
            int32_t rest = 0;
            DB_REST_RECORD(cb, rest);
            std::vector<coord_rec> pts(static_cast<size_t>(rest / 16));
            DB_GET(cb, pts.data(), static_cast<int32_t>(pts.size() * 16));
            if (r.dragline.arwp == 2) std::reverse(pts.begin(), pts.end());
            ReadEntity e{"LEADER", {}};
            for (const coord_rec& p : pts) e.nums.insert(e.nums.end(), {p.X, p.y});
            want.push_back(e);
        }
    }
    DB_CLOSE(cb);
    return want;
}

// The draft's points, lines and circles as the readback prints them.
std::vector<ReadEntity> DraftGeometry(const fs::path& draft) {
    std::vector<ReadEntity> want;
    DBCB cb{};
    EXPECT_EQ(DB_OPEN_LONG(cb, draft.string()), 0);
    DB_HEAD(cb);
    int32_t n = 0;
    for (int16_t st = DB_RTN(cb, n); st != 1; DB_SKP(cb), st = DB_RTN(cb, n)) {
        shape_rec r{};
        if (st != 0 || DB_READ_EX(cb, r) != 0 || r.head.layno != 1) continue;
        if (r.prm_kind == PKD_Point) want.push_back({"POINT", {r.point.X, r.point.y}});
        // (A line drawn with a line symbol is written as the symbol's pieces.)
        if (r.prm_kind == PKD_Line && r.line.lt.lno >= 0)
            want.push_back({"LINE", {r.line.xs, r.line.ys, r.line.xe, r.line.ye}});
        if (r.prm_kind == PKD_Circle) want.push_back({"CIRCLE", {r.circle.X, r.circle.y, r.circle.R}});
    }
    DB_CLOSE(cb);
    return want;
}

bool Matches(const ReadEntity& a, const ReadEntity& b) {
    if (a.type != b.type || a.nums.size() != b.nums.size()) return false;
    for (size_t i = 0; i < a.nums.size(); ++i)
        if (std::fabs(a.nums[i] - b.nums[i]) > 1e-6) return false;
    return true;
}

// The line symbol of the test's seat: a dash of 3 and a point beside it,
// every 4 units.
constexpr int16_t kLineSymbol = 1;
constexpr double kSymbolWidth = 4, kDash = 3, kDotX = 3.5, kDotY = 0.5;

// The seats: the sample's user symbol 12 and the line symbol.
void WriteSeats() {
    std::string folder;
    DRIVETESTDIRECTORY(72, folder);
    const std::vector<seat::Entry> symbols = {
        {12, "SYM12", 0, 0, {seat::Circle(0, 0, 1), seat::Line(-1, 0, 1, 0)}}};
    const std::vector<seat::Entry> line_symbols = {
        {kLineSymbol,
         "DASHDOT",
         static_cast<float>(kSymbolWidth),
         1,
         {seat::Line(0, 0, static_cast<float>(kDash), 0),
          seat::Point(static_cast<float>(kDotX), static_cast<float>(kDotY))}}};
    ASSERT_TRUE(seat::WriteFiles(folder, "SYMBSEAT", seat::MakeFiles(symbols)));
    ASSERT_TRUE(seat::WriteFiles(folder, "LSYMSEAT", seat::MakeFiles(line_symbols)));
}

// The pieces the line-symbol lines of the draft become: per copy a dash
// (cut at the line's end) and a point (dropped beyond it).
std::vector<ReadEntity> LineSymbolPieces(const fs::path& draft, int& lines) {
    std::vector<ReadEntity> want;
    lines = 0;
    DBCB cb{};
    EXPECT_EQ(DB_OPEN_LONG(cb, draft.string()), 0);
    DB_HEAD(cb);
    int32_t n = 0;
    for (int16_t st = DB_RTN(cb, n); st != 1; DB_SKP(cb), st = DB_RTN(cb, n)) {
        shape_rec r{};
        if (st != 0 || DB_READ_EX(cb, r) != 0 || r.prm_kind != PKD_Line || r.line.lt.lno != -kLineSymbol)
            continue;
        ++lines;
        const shape_line& l = r.line;
        const double len = std::hypot(l.xe - l.xs, l.ye - l.ys);
        const double ux = (l.xe - l.xs) / len, uy = (l.ye - l.ys) / len;
        auto at = [&](double along, double left) {
            return std::vector<double>{l.xs + along * ux - left * uy, l.ys + along * uy + left * ux};
        };
        std::vector<ReadEntity> points;
        for (double d = 0; d < len; d += kSymbolWidth) {
            std::vector<double> dash = at(d, 0), end = at(std::min(d + kDash, len), 0);
            dash.insert(dash.end(), end.begin(), end.end());
            want.push_back({"LINE", dash});
            if (d + kDotX <= len) points.push_back({"POINT", at(d + kDotX, kDotY)});
        }
        want.insert(want.end(), points.begin(), points.end());
    }
    DB_CLOSE(cb);
    return want;
}

// Whether the draft holds a live record of the kind.
bool DraftHolds(const fs::path& draft, int16_t kind) {
    DBCB cb{};
    EXPECT_EQ(DB_OPEN_LONG(cb, draft.string()), 0);
    DB_HEAD(cb);
    int32_t n = 0;
    bool found = false;
    for (int16_t st = DB_RTN(cb, n); st != 1 && !found; DB_SKP(cb), st = DB_RTN(cb, n)) {
        shape_rec r{};
        found = st == 0 && DB_READ_EX(cb, r) == 0 && r.prm_kind == kind;
    }
    DB_CLOSE(cb);
    return found;
}

using Param = std::tuple<const char*, bool>;  // DXF version, dimensions exploded
class DxfKarvo : public KarvoRun, public ::testing::WithParamInterface<Param> {};
}  // namespace

TEST_P(DxfKarvo, SampleDraftConvertsToAFileThePeerReadersAccept) {
    const std::string version = std::get<0>(GetParam());
    const bool explode = std::get<1>(GetParam());
    const fs::path draft = root_.path() / "sample.drf", dxf = root_.path() / ("sample" + version + ".dxf");
    WriteSeats();
    ASSERT_EQ(Run({"draft", "sample", draft.string()}), 0) << out_;
    std::vector<std::string> args = {"convert",    "draft2dxf",     draft.string(),
                                     dxf.string(), "--dxf-version", version};
    if (explode) args.push_back("--explode-dimensions");
    ASSERT_EQ(Run(args), 0) << out_;

    // Nothing of a kind with a DXF form is logged as left out (kinds without
    // one are passed over, each named once).
    const std::string log = dxfoprm_test::ReadBytes(win::MapPath(LOG_FILE_NAME()));
    for (const char* kind :
         {" kind 1 ", " kind 2 ", " kind 3 ", " kind 4 ", " kind 6 ", " kind 7 ", " kind 8 ", " kind 9 ",
          " kind 10 ", " kind 11 ", " kind 12 ", " kind 16 ", " kind 17 ", " kind 18 ", " kind 19 ",
          " kind 26 ", " kind 27 ", "line symbol", "block table"})
        EXPECT_EQ(log.find(kind), std::string::npos) << kind << "\n" << log;
    // karvo reads that log and removes it: what it printed is what the user
    // is told. The sample's painted area has no form before version 14, and
    // is told so in words.
    for (int kind : {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19, 26, 27}) {
        const std::string line = "not written: kind " + std::to_string(kind) + ": ";
        EXPECT_EQ(out_.find(line) != std::string::npos, kind == PKD_FILL && version != "14") << line << out_;
    }
    EXPECT_EQ(
        out_.find("cut or left out (1): painted areas (kind 16): fills are written in version 14 only\n") !=
            std::string::npos,
        version != "14")
        << out_;

    if (fs::exists("/usr/bin/ogrinfo")) {
        std::string info;
        EXPECT_EQ(RunTool({"/usr/bin/ogrinfo", "-ro", "-al", "-so", dxf.string()}, info), 0) << info;
        EXPECT_NE(info.find("using driver `DXF' successful"), std::string::npos) << info;
        EXPECT_NE(info.find("Feature Count: "), std::string::npos) << info;
        EXPECT_EQ(info.find("Feature Count: 0\n"), std::string::npos) << info;
    } else {
        std::cout << "[ SKIPPED ogrinfo ] GDAL's ogrinfo is not installed (package gdal-bin)\n";
    }
    if (!dxfoprm_test::HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed (/usr/bin/python3 -c 'import ezdxf' fails)";
    std::string out;
    std::vector<ReadEntity> read;
    ASSERT_TRUE(EzdxfRead(dxf, read, out)) << out;
    auto found = [&](const ReadEntity& w) {
        for (const ReadEntity& r : read)
            if (Matches(w, r)) return true;
        return false;
    };
    std::vector<ReadEntity> want = DraftGeometry(draft);
    ASSERT_FALSE(want.empty());
    for (const ReadEntity& w : want)
        EXPECT_TRUE(found(w)) << w.type << " " << w.nums[0] << " " << w.nums[1] << "\n" << out;
    // The line drawn with the line symbol: its pieces, not the line.
    int symbol_lines = 0;
    const std::vector<ReadEntity> pieces = LineSymbolPieces(draft, symbol_lines);
    ASSERT_GE(symbol_lines, 1) << "the sample draws a line with line symbol " << kLineSymbol;
    for (const ReadEntity& w : pieces)
        EXPECT_TRUE(found(w)) << w.type << " " << w.nums[0] << " " << w.nums[1] << "\n" << out;
    // Texts decode to the draft's bytes, leaders keep their points (versions
    // 13 and 14, dimensions and leaders kept whole). The sample's text is
    // spread over its span: the conditions' default writes it one TEXT per
    // character, which joined in the file's order give it again.
    std::string joined;
    for (const ReadEntity& r : read)
        if (r.type.rfind("TEXT:", 0) == 0) joined += r.type.substr(5);
    for (const ReadEntity& w : DraftAnnotations(draft)) {
        if (w.type.rfind("TEXT:", 0) == 0) {
            EXPECT_NE(joined.find(w.type.substr(5)), std::string::npos) << w.type << "\n" << out;
            continue;
        }
        if (w.type == "LEADER" && (version == "12" || explode)) continue;
        bool seen = false;
        for (const ReadEntity& r : read)
            seen = seen || (r.type == w.type && (w.type != "LEADER" || Matches(w, r)));
        EXPECT_TRUE(seen) << w.type << "\n" << out;
    }
    auto count = [&](const std::string& type) {
        int n = 0;
        for (const ReadEntity& r : read) n += r.type == type;
        return n;
    };
    const std::string poly = version == "14" ? "LWPOLYLINE" : "POLYLINE";
    // Every kind of the sample the writer has a DXF form for, in that form
    // ("" where the kind is written by none in this version and setting).
    // Placed parts and hatched areas are broken down before the walk.
    struct KindForm {
        int16_t kind;
        std::string type;
    };
    const std::vector<KindForm> forms = {
        {PKD_Point, "POINT"},
        {PKD_Line, "LINE"},
        {PKD_Arch, "ARC"},
        {PKD_Circle, "CIRCLE"},
        {PKD_POLY, poly},
        {PKD_STRING, "TEXT:" + Hex(std::string(kTexts[0], 2))},  // its first character
        {PKD_CSTRING, "INSERT:1"},
        {PKD_MARK, "INSERT:1"},
        {PKD_PCLine, explode           ? ""
                     : version == "12" ? "SOLID"
                                       : "LEADER"},
        {PKD_SZLine, explode ? "" : "DIMENSION:1"},
        {PKD_CSZLine, explode ? "" : "DIMENSION:1"},
        {PKD_FILL, version == "14" ? "HATCH" : ""},
        {PKD_CONTA, version == "12" ? "POLYLINE" : "ELLIPSE"},
        {PKD_CLOTHOID, poly},
        {PKD_USymbol, "INSERT:1"},
        {PKD_ELLIPSE, version == "12" ? "POLYLINE" : "ELLIPSE"},
        {PKD_BEZIER, version == "12" ? "POLYLINE" : "SPLINE:control"},
    };
    for (const KindForm& f : forms) {
        EXPECT_TRUE(DraftHolds(draft, f.kind)) << "the sample has no record of kind " << f.kind;
        if (!f.type.empty()) {
            EXPECT_GE(count(f.type), 1) << "kind " << f.kind << " as " << f.type << "\n" << out;
        }
    }
    // Forms that must not appear: dimensions when exploded, leaders in
    // version 12 or when broken down, fills before version 14, inserts of
    // undefined blocks.
    EXPECT_EQ(count("DIMENSION:0"), 0) << out;
    if (explode) {
        EXPECT_EQ(count("DIMENSION:1"), 0) << out;
    }
    EXPECT_EQ(count("LEADER") >= 1, version != "12" && !explode) << out;
    EXPECT_EQ(count("HATCH") >= 1, version == "14") << out;
    EXPECT_EQ(count("ELLIPSE") >= 1, version != "12") << out;
    EXPECT_GE(count("INSERT:1"), 3) << out;
    EXPECT_EQ(count("INSERT:0"), 0) << out;
    for (const ReadEntity& r : read) {
        if (r.type == "INSERT:1" || r.type == "DIMENSION:1") {
            EXPECT_TRUE(!r.nums.empty() && r.nums[0] >= 1) << r.type << " of an empty block\n" << out;
        }
    }
    const std::string bytes = dxfoprm_test::ReadBytes(dxf);
    std::vector<std::string> names = {"QOB-PLOTMK15", "QOB-SYMBOL12", "QOB-CSTRNG0"};
    if (!explode) names.push_back("*D0");
    for (const std::string& name : names)
        EXPECT_NE(bytes.find("  2\r\n" + name + "\r\n"), std::string::npos) << name;
    if (explode) {
        EXPECT_EQ(bytes.find("  2\r\n*D"), std::string::npos);
    }
}

TEST_P(DxfKarvo, TextsLeadersAndDimensionsOfEveryArrowKindReachThePeerReaders) {
    const std::string version = std::get<0>(GetParam());
    const bool explode = std::get<1>(GetParam());
    const fs::path draft = root_.path() / "annot.drf", dxf = root_.path() / ("annot" + version + ".dxf");
    int dimensions = 0;
    {
        DBCB cb{};
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, draft.string(), 0), 0);
        SET_PSIZE(cb, 0, 0, 420, 297);
        SET_PFRAME(cb, 10, 10, 410, 287);
        lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
        DEF_LAYER(cb, 1, "ROAD", 0, 0, t);
        BuildAnnotations(cb, dimensions);
        ASSERT_EQ(DB_CLOSE(cb), 0);
    }
    std::vector<std::string> args = {"convert",    "draft2dxf",     draft.string(),
                                     dxf.string(), "--dxf-version", version};
    if (explode) args.push_back("--explode-dimensions");
    ASSERT_EQ(Run(args), 0) << out_;
    if (fs::exists("/usr/bin/ogrinfo")) {
        std::string info;
        EXPECT_EQ(RunTool({"/usr/bin/ogrinfo", "-ro", "-al", "-so", dxf.string()}, info), 0) << info;
        EXPECT_NE(info.find("using driver `DXF' successful"), std::string::npos) << info;
    } else {
        std::cout << "[ SKIPPED ogrinfo ] GDAL's ogrinfo is not installed (package gdal-bin)\n";
    }
    if (!dxfoprm_test::HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed (/usr/bin/python3 -c 'import ezdxf' fails)";
    std::vector<ReadEntity> read;
    std::string out;
    ASSERT_TRUE(EzdxfRead(dxf, read, out)) << out;
    std::vector<std::string> texts;
    int resolved = 0, lines = 0;
    std::vector<std::vector<double>> leaders;
    for (const ReadEntity& e : read) {
        if (e.type.rfind("TEXT:", 0) == 0) texts.push_back(e.type.substr(5));
        if (e.type == "DIMENSION:1") {
            ++resolved;
            EXPECT_GE(e.nums.at(0), 3) << "a block without its definition points";
        }
        EXPECT_NE(e.type, "DIMENSION:0") << out;
        if (e.type == "LINE") ++lines;
        if (e.type == "LEADER") leaders.push_back(e.nums);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{Hex(kTexts[0]), Hex(kTexts[1])})) << out;
    if (explode) {
        // Dimensions and leaders as simple entities: no DIMENSION, no LEADER,
        // a line per length dimension at least and an arc per angle dimension
        // that has one.
        EXPECT_EQ(resolved, 0) << out;
        EXPECT_TRUE(leaders.empty()) << out;
        EXPECT_GE(lines, 12) << out;
        int arcs = 0;
        for (const ReadEntity& e : read) arcs += e.type == "ARC";
        EXPECT_GE(arcs, 2 * 11) << out;
        return;
    }
    // One angle dimension of each kind and turn is written; collinear ones none.
    EXPECT_EQ(resolved, dimensions) << out;
    EXPECT_EQ(lines, 1) << out;
    if (version == "12") {
        EXPECT_TRUE(leaders.empty());
    } else {
        ASSERT_EQ(leaders.size(), 2u) << out;
        const std::vector<double> first = {100, 10, 110, 15, 130, 15}, second = {130, 25, 110, 25, 100, 20};
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_NEAR(leaders[0].at(i), first[i], 1e-6);
            EXPECT_NEAR(leaders[1].at(i), second[i], 1e-6);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, DxfKarvo,
                         ::testing::Combine(::testing::Values("12", "13", "14"), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string("R") + std::get<0>(info.param) +
                                    (std::get<1>(info.param) ? "Exploded" : "");
                         });

namespace {
// A drawing as python3-ezdxf writes it: a closed frame and two solid HATCHes,
// one bounded by a polyline path of four corners, one by an edge path of a
// line and a half circle.
constexpr const char* kSolidHatches = R"(import sys
import ezdxf
doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (100, 0), (100, 50), (0, 50)], close=True)
square = msp.add_hatch(color=3)
square.paths.add_polyline_path([(10, 10), (40, 10), (40, 30), (10, 30)], is_closed=True)
half = msp.add_hatch(color=5)
edges = half.paths.add_edge_path()
edges.add_line((60, 10), (90, 10))
edges.add_arc((75, 10), 15, 0, 180)
doc.saveas(sys.argv[1])
)";

class DxfFillRoad : public KarvoRun, public ::testing::WithParamInterface<const char*> {};
}  // namespace

// The user's road for painted areas: a DXF of solid HATCHes read into a draft
// (two fills, kind 16) and written back. Version 14 writes them as solid
// HATCHes with their edges; versions 12 (the default, no conditions stored)
// and 13 have no HATCH for them: the fills are left out and karvo prints so,
// by kind and in words, while the frame is written in both.
TEST_P(DxfFillRoad, SolidHatchesReadIntoADraftAreWrittenOrToldLeftOut) {
    if (!dxfoprm_test::HaveEzdxf())
        GTEST_SKIP() << "python3-ezdxf is not installed (/usr/bin/python3 -c 'import ezdxf' fails)";
    const std::string version = GetParam();
    const fs::path script = root_.path() / "hatches.py", in = root_.path() / "hatches.dxf",
                   draft = root_.path() / "hatches.drf", back = root_.path() / "back.dxf";
    std::ofstream(script) << kSolidHatches;
    std::string out;
    ASSERT_EQ(RunTool({karvo_testing::Python3(), script.string(), in.string()}, out), 0) << out;
    ASSERT_EQ(Run({"convert", "dxf2draft", in.string(), draft.string()}), 0) << out_;
    ASSERT_TRUE(DraftHolds(draft, PKD_FILL)) << out_;

    std::vector<std::string> args = {"convert", "draft2dxf", draft.string(), back.string()};
    if (!version.empty()) args.insert(args.end(), {"--dxf-version", version});
    ASSERT_EQ(Run(args), 0) << out_;
    const bool hatches = version == "14";
    EXPECT_EQ(out_.find("not written: kind 16: 2\n") != std::string::npos, !hatches) << out_;
    EXPECT_EQ(
        out_.find("cut or left out (2): painted areas (kind 16): fills are written in version 14 only\n") !=
            std::string::npos,
        !hatches)
        << out_;
    if (hatches) {
        EXPECT_EQ(out_.find("kind 16"), std::string::npos) << out_;
    }

    std::vector<ReadEntity> read;
    ASSERT_TRUE(EzdxfRead(back, read, out)) << out;
    std::vector<std::vector<double>> fills;
    bool frame = false;
    for (const ReadEntity& e : read) {
        if (e.type == "HATCH") fills.push_back(e.nums);
        // The frame's corners (the readback gives x, y per vertex).
        frame = frame || ((e.type == "POLYLINE" || e.type == "LWPOLYLINE") && e.nums.size() >= 8 &&
                          e.nums[2] == 100 && e.nums[5] == 50);
        EXPECT_NE(e.type, "SOLID") << out;
    }
    EXPECT_TRUE(frame) << out;
    if (hatches) {
        // Solid, one path each: four line edges; a line and an arc.
        EXPECT_EQ(fills, (std::vector<std::vector<double>>{{1, 1, 4}, {1, 1, 2}})) << out;
    } else {
        EXPECT_TRUE(fills.empty()) << out;
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, DxfFillRoad, ::testing::Values("", "13", "14"),
                         [](const auto& info) { return std::string(*info.param ? info.param : "Default"); });
