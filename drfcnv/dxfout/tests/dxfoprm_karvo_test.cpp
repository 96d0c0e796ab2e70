// The host's road: `karvo draft sample` and `karvo convert draft2dxf` in each
// version; python3-ezdxf audits the file and finds every point, line and
// circle of the sample draft at its stored place, its texts with their bytes,
// its leaders' points and a defined block for every dimension; GDAL's ogrinfo
// opens it. A draft of texts, leaders and dimensions of every arrow kind
// goes the same road.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "draftdb/draftdb.h"
#include "dxfoprm_fixture.h"
#include "karvo_run.h"

namespace {
namespace fs = std::filesystem;
using dxfoprm_test::EzdxfRead;
using dxfoprm_test::ReadEntity;
using dxfoprm_test::BuildAnnotations;
using dxfoprm_test::Hex;
using dxfoprm_test::kTexts;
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
        if (r.prm_kind == PKD_Line) want.push_back({"LINE", {r.line.xs, r.line.ys, r.line.xe, r.line.ye}});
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

class DxfKarvo : public KarvoRun, public ::testing::WithParamInterface<const char*> {};
}  // namespace

TEST_P(DxfKarvo, SampleDraftConvertsToAFileThePeerReadersAccept) {
    const std::string version = GetParam();
    const fs::path draft = root_.path() / "sample.drf", dxf = root_.path() / ("sample" + version + ".dxf");
    ASSERT_EQ(Run({"draft", "sample", draft.string()}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2dxf", draft.string(), dxf.string(), "--dxf-version", version}), 0) << out_;

    if (fs::exists("/usr/bin/ogrinfo")) {
        std::string info;
        EXPECT_EQ(RunTool({"/usr/bin/ogrinfo", "-ro", "-al", "-so", dxf.string()}, info), 0) << info;
        EXPECT_NE(info.find("using driver `DXF' successful"), std::string::npos) << info;
    } else {
        std::cout << "[ SKIPPED ogrinfo ] GDAL's ogrinfo is not installed (package gdal-bin)\n";
    }
    if (!dxfoprm_test::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed (/usr/bin/python3 -c 'import ezdxf' fails)";
    std::string out;
    std::vector<ReadEntity> read;
    ASSERT_TRUE(EzdxfRead(dxf, read, out)) << out;
    std::vector<ReadEntity> want = DraftGeometry(draft);
    ASSERT_FALSE(want.empty());
    for (const ReadEntity& w : want) {
        bool found = false;
        for (const ReadEntity& r : read) found = found || Matches(w, r);
        EXPECT_TRUE(found) << w.type << " " << w.nums[0] << " " << w.nums[1] << "\n" << out;
    }
    // Texts decode to the draft's bytes, leaders keep their points (versions
    // 13 and 14), every dimension names a block that is defined.
    for (const ReadEntity& w : DraftAnnotations(draft)) {
        if (w.type == "LEADER" && version == "12") continue;
        bool found = false;
        for (const ReadEntity& r : read) found = found || (r.type == w.type && (w.type != "LEADER" || Matches(w, r)));
        EXPECT_TRUE(found) << w.type << "\n" << out;
    }
    auto count = [&](const std::string& type) {
        int n = 0;
        for (const ReadEntity& r : read) n += r.type == type;
        return n;
    };
    EXPECT_GE(count("ARC"), 1) << out;
    EXPECT_GE(count(version == "14" ? "LWPOLYLINE" : "POLYLINE"), 1) << out;
    EXPECT_EQ(count("ELLIPSE") >= 1, version != "12") << out;
    EXPECT_EQ(count("SPLINE:control") >= 1, version != "12") << out;
    EXPECT_GE(count("DIMENSION:1"), 2) << out;
    EXPECT_EQ(count("DIMENSION:0"), 0) << out;
    EXPECT_EQ(count("LEADER") >= 1, version != "12") << out;
    // Composite string, plot mark 15 and user symbol 12 are INSERTs of
    // defined blocks with content; fills are HATCHes of version 14 only.
    EXPECT_EQ(count("INSERT:0"), 0) << out;
    EXPECT_GE(count("INSERT:1"), 3) << out;
    for (const ReadEntity& r : read) {
        if (r.type == "INSERT:1") {
            EXPECT_TRUE(!r.nums.empty() && r.nums[0] >= 1) << out;
        }
    }
    EXPECT_EQ(count("HATCH") >= 1, version == "14") << out;
    for (const char* name : {"QOB-PLOTMK15", "QOB-SYMBOL12", "QOB-CSTRNG0"})
        EXPECT_NE(dxfoprm_test::ReadBytes(dxf).find(std::string("  2\r\n") + name + "\r\n"), std::string::npos) << name;
}

TEST_P(DxfKarvo, TextsLeadersAndDimensionsOfEveryArrowKindReachThePeerReaders) {
    const std::string version = GetParam();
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
    ASSERT_EQ(Run({"convert", "draft2dxf", draft.string(), dxf.string(), "--dxf-version", version}), 0) << out_;
    if (fs::exists("/usr/bin/ogrinfo")) {
        std::string info;
        EXPECT_EQ(RunTool({"/usr/bin/ogrinfo", "-ro", "-al", "-so", dxf.string()}, info), 0) << info;
        EXPECT_NE(info.find("using driver `DXF' successful"), std::string::npos) << info;
    } else {
        std::cout << "[ SKIPPED ogrinfo ] GDAL's ogrinfo is not installed (package gdal-bin)\n";
    }
    if (!dxfoprm_test::HaveEzdxf()) GTEST_SKIP() << "python3-ezdxf is not installed (/usr/bin/python3 -c 'import ezdxf' fails)";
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

INSTANTIATE_TEST_SUITE_P(Versions, DxfKarvo, ::testing::Values("12", "13", "14"),
                         [](const auto& info) { return std::string("R") + info.param; });
