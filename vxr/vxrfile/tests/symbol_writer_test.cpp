// The VXR 1.01 writer's symbols, plot marks, special lines and name tables:
// the pattern section with its prefixes, symbols written as one record or
// expanded, plot marks, the special-line forms, the name tables, the depth
// limit of symbols inside symbols and a round trip through the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../src/vxrwrite101.h"
#include "drawing/transferopts.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/text_lines.h"
#include "owl/scripted_user.h"
#include "vxr/vxr102.h"
#include "vxr/vxrfile.h"
#include "win/files.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

namespace w = vxrfile101;

constexpr const char* kOut = "C:\\DATA\\DRAW.VXR";
constexpr const char* kNameFolder = "drives/c/KARVO/SYSTEM/CADDATA/";

std::vector<std::string> FileLines(const char* path) {
    std::string bytes;
    win::ReadWholeFile(path, bytes);
    return karvo_testing::CrlfLines(bytes);
}

// The lines from the first one equal to `first` up to and including the
// first one equal to `last` after it (empty when `first` is absent).
std::vector<std::string> Between(const std::vector<std::string>& lines, const std::string& first,
                                 const std::string& last) {
    auto b = std::find(lines.begin(), lines.end(), first);
    if (b == lines.end()) return {};
    auto e = std::find(b, lines.end(), last);
    return std::vector<std::string>(b, e == lines.end() ? e : e + 1);
}

// A special line's naming datum for index k, and one point datum.
std::vector<uint8_t> SlnName(uint8_t k) {
    std::vector<uint8_t> d(34, 0);
    const uint16_t id = 101;
    std::memcpy(d.data(), &id, sizeof id);
    d[2] = k;
    return d;
}
std::vector<uint8_t> SlnPoint(double x, double y) {
    std::vector<uint8_t> d(16);
    std::memcpy(d.data(), &x, 8);
    std::memcpy(d.data() + 8, &y, 8);
    return d;
}

// The elements of a drawing as two readers can be compared: kind, symbol
// code, size and angle of references, points and radius rounded to
// micrometres; sorted.
std::vector<std::string> Dump(const DEM& dem) {
    auto r = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
        return std::string(b);
    };
    std::vector<std::string> out;
    for (size_t i = 1; i <= dem.BlockCount(); ++i) {
        const DEMBLOCK* b = dem.Block(static_cast<uint16_t>(i));
        if (!b || b->deleted || b->referee) continue;
        for (const DEMELM& e : b->elems) {
            std::string d = std::to_string(e.code);
            if (e.code == ELM_REF)
                d += " #" + std::to_string(e.refcode) + " s" + r(e.size) + " a" + r(e.Angle());
            if (e.code == ELM_CIRCLE) d += " r" + r(e.r);
            for (const PT& p : e.pts) d += " " + r(p.x) + "," + r(p.y);
            out.push_back(d);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

class SymbolWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        CreateDirectory("C:\\DATA");
        z = Drawing();
        Conditions([](VXRJKN_WRITE&) {});
    }

    // A drawing on page 1 whose symbol database knows symbol 300 (entry 44,
    // 10 x 5, a circle and a polyline; its neighbour entry 45 is 1 x 1),
    // symbol 40 (2 x 1, one line) and plot mark code 17 on reference code 1
    // (a line).
    static std::unique_ptr<ZUMEN> Drawing() {
        std::unique_ptr<ZUMEN> d = ZUMEN::Make(1);
        DEM* dem = d->GetDEM();
        SDB* sdb = d->GetSDB();
        dem->Cur().page = 1;
        sdb->Extents()[44] = SDBEXTENT{-5000, -2500, 5000, 2500};
        sdb->DefBlocks()[44] = 300;
        sdb->Extents()[45] = SDBEXTENT{0, 0, 1000, 1000};
        const uint16_t big = dem->AppendDefBlk(300);
        dem->AppendCrcl(big, CRCL(PT(0, 0), 1));
        POLY poly;
        for (PT p : {PT(0, 0), PT(1, 1)}) poly.Add(p);
        dem->AppendPolyline(big, poly);
        sdb->Extents()[40] = SDBEXTENT{0, 0, 2000, 1000};
        sdb->DefBlocks()[40] = 40;
        dem->Append(dem->AppendDefBlk(40), LN(0, 0, 1, 0));
        sdb->SetMk(1, 17);
        dem->Append(dem->AppendDefBlk(1), LN(0, 0, 0, 1));
        return d;
    }

    template <typename F>
    void Conditions(F edit) {
        VXRJKN_WRITE cond;
        cond.path = kOut;
        cond.clip = false;
        edit(cond);
        ASSERT_TRUE(cond.Save());
    }

    // A block of the symbol group (152), or of another group.
    uint16_t Block(uint16_t group = 152) {
        z->GetDEM()->Cur().group = group;
        return z->GetDEM()->AppendBlk(0);
    }
    void Ref(uint16_t blk, uint16_t code, PT at, double size, double angle = 0.0) {
        z->GetDEM()->Append(blk, code, at, size, angle);
    }

    int Write(ZUMEN* d = nullptr) { return VxrWriteFile(d ? d : z.get(), 1, rect, page, paper); }

    // The figure lines: after the last LAY line (and after the pattern
    // section), END excluded.
    std::vector<std::string> Figures() {
        const std::vector<std::string> lines = FileLines(kOut);
        auto it = std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("LAY,17,", 0) == 0; });
        std::vector<std::string> out(it + 1, lines.end() - 1);
        const auto last_pattern = std::find(out.rbegin(), out.rend(), "SYMBE");
        if (last_pattern != out.rend()) out.erase(out.begin(), last_pattern.base());
        return out;
    }

    karvo_testing::TempHostRoot root;
    std::unique_ptr<ZUMEN> z;
    RECTX rect{0, 0, 100, 100};
    MTRX page, paper;
};

TEST_F(SymbolWriterTest, LargeSymbolIsOneRecordAndSmallSymbolIsExpanded) {
    root.WriteFile(std::string(kNameFolder) + "SDB.SLN", "[2:12]\nREMARK:\"杭\"\n");
    const uint16_t b = Block();
    Ref(b, 300, PT(50, 50), 2.0, 0.5);
    Ref(b, 300, PT(60, 60), 2.0, 0.5);
    Ref(b, 40, PT(20, 30), 1.0);
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> lines = FileLines(kOut);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SYMBS,45,\"杭\""), 1);
    // One pattern per entry placed: entry 40 (number 41), then entry 44 (45).
    const std::vector<std::string> pattern40 = {
        "SYMBS,41,\"未定義\"",
        "BPOINT,         0.00000,         0.00000",
        "BRECT,         2.00000,         1.00000",
        "PSEN,0",
        "PLINE,0.00000,0.00000,1.00000,0.00000",
        "SYMBE",
    };
    EXPECT_EQ(Between(lines, "SYMBS,41,\"未定義\"", "SYMBE"), pattern40);
    const std::vector<std::string> pattern44 = {
        "SYMBS,45,\"杭\"",
        "BPOINT,         0.00000,         0.00000",
        "BRECT,        10.00000,         5.00000",
        "PCIRC,0.00000,0.00000,1.00000",
        "PPOLYS",
        "0.00000,0.00000",
        "1.00000,1.00000",
        "PPOLYE",
        "SYMBE",
    };
    EXPECT_EQ(Between(lines, "SYMBS,45,\"杭\"", "SYMBE"), pattern44);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SYMBE"), 2);
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.rfind("PSOU", 0) == 0 || l.rfind("PPEN", 0) == 0; }),
              0);
    // The figures start with fresh state records.
    const std::vector<std::string> figures = {
        "SOU,1",
        "PEN,1",
        "SEN,0",
        "SYMBSIZE,10.00000",
        "SYMBANG,0.5000000000",
        "SYMB,45,50.00000,50.00000",
        "SYMB,45,60.00000,60.00000",
        "BPOINT,20.00000,30.00000",
        "LINE,20.00000,30.00000,21.00000,30.00000",
    };
    EXPECT_EQ(Figures(), figures);
}

TEST_F(SymbolWriterTest, LargeSymbolsAsGroupsAreExpandedInsideSets) {
    Conditions([](VXRJKN_WRITE& c) { c.symb_as_figure = true; });
    const uint16_t b = Block();
    Ref(b, 300, PT(50, 50), 2.0, F_PI / 2);
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> figures = {
        "SOU,1",
        "PEN,1",
        "SEN,0",
        "SETS,45,\"未定義\"",
        "BPOINT,50.00000,50.00000",
        "CIR,50.00000,50.00000,2.00000",
        "POLYS",
        "50.00000,50.00000",
        "48.00000,52.00000",
        "POLYE",
        "SETE",
    };
    EXPECT_EQ(Figures(), figures);
}

TEST_F(SymbolWriterTest, PlotMarks) {
    struct Case {
        const char* name;
        double size;
        bool size0;
        bool as_group;
        bool empty_definition;
        std::vector<std::string> figures;
    };
    const std::vector<Case> cases = {
        {"sized",
         1.5,
         false,
         false,
         false,
         {"SOU,1", "PEN,1", "SEN,0", "PMK,2", "PMSIZE,1.50000", "MARK,10.00000,10.00000"}},
        {"zero size left out", 0.0, false, false, false, {}},
        {"zero size written when asked",
         0.0,
         true,
         false,
         false,
         {"SOU,1", "PEN,1", "SEN,0", "PMK,2", "PMSIZE,0.00000", "MARK,10.00000,10.00000"}},
        {"as a group",
         1.0,
         false,
         true,
         false,
         {"SOU,1", "PEN,1", "SEN,0", "SETS,2,\"ﾌﾟﾛｯﾄNo:2\"", "BPOINT,10.00000,10.00000",
          "LINE,10.00000,10.00000,10.00000,11.00000", "SETE"}},
        {"as a group without elements", 1.0, false, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z = Drawing();
        if (c.empty_definition) z->GetDEM()->Block(z->GetDEM()->GetReferee(1))->elems.clear();
        Conditions([&](VXRJKN_WRITE& w) {
            w.mark_size0 = c.size0;
            w.mark_as_figure = c.as_group;
        });
        Ref(Block(), 1, PT(10, 10), c.size);
        ASSERT_EQ(Write(), 1);
        EXPECT_EQ(Figures(), c.figures);
        // Plot marks have no pattern.
        const std::vector<std::string> lines = FileLines(kOut);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "SYMBE"), 0);
    }
}

TEST_F(SymbolWriterTest, SmallSymbolWithNothingToDrawLeavesNoLoneBasePoint) {
    // Reference code 2 has no definition block, code 7 an empty one, code 8
    // only a deleted element; symbol 40 is expanded as always.
    DEM* dem = z->GetDEM();
    dem->AppendDefBlk(7);
    const uint16_t gone = dem->AppendDefBlk(8);
    dem->Append(gone, LN(0, 0, 1, 1));
    dem->Block(gone)->elems.back().deleted = true;
    const uint16_t b = Block();
    for (uint16_t code : {2, 7, 8}) Ref(b, code, PT(30, 30), 1.0);
    Ref(b, 40, PT(20, 30), 1.0);
    testing::internal::CaptureStderr();
    ASSERT_EQ(Write(), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    const std::vector<std::string> figures = {"BPOINT,20.00000,30.00000", "SOU,1", "PEN,1", "SEN,0",
                                              "LINE,20.00000,30.00000,21.00000,30.00000"};
    EXPECT_EQ(Figures(), figures);
    // Code 2, whose definition the drawing does not hold, is told as left
    // out (error 2); the empty definitions draw nothing by themselves.
    EXPECT_EQ(VxrError(), 2);
    EXPECT_EQ(
        log,
        "VxrWriteFile: 1 symbol or plot-mark references are left out: the drawing holds no definition for "
        "them (error 2)\n");
}

TEST_F(SymbolWriterTest, PlotMarkReadIntoADrawingThatDoesNotKnowItCopiesTheSameTwice) {
    // Written from a drawing whose symbol database knows plot mark code 17 on
    // block 1, read back into a fresh drawing that knows no plot mark (the
    // reader's reference to block 1 is then a small symbol without
    // definition), written again, and once more: the second and third files
    // are the same, without a base point left from the mark, and the write
    // tells that it left the mark out.
    const uint16_t b = Block();
    Ref(b, 1, PT(70, 20), 1.5);
    z->GetDEM()->Cur().group = 0;
    z->GetDEM()->Append(Block(0), LN(1, 1, 5, 5));
    ASSERT_EQ(Write(), 1);
    {
        const std::vector<std::string> first = FileLines(kOut);
        EXPECT_NE(std::find(first.begin(), first.end(), "MARK,70.00000,20.00000"), first.end());
    }
    auto copy = [&]() {
        std::unique_ptr<ZUMEN> into = ZUMEN::Make(1);
        into->GetDEM()->Cur().page = 1;
        VXRJKN_READ rc;
        rc.path = kOut;
        EXPECT_TRUE(rc.Save());
        PAPERSET ps{"A3"};
        EXPECT_NE(VxrReadFile(into.get(), 1, &ps), 0);
        EXPECT_EQ(Write(into.get()), 1);
        return FileLines(kOut);
    };
    testing::internal::CaptureStderr();
    const std::vector<std::string> second = copy();
    // The mark the drawing does not know is left out, and told (error 2).
    EXPECT_EQ(VxrError(), 2);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find(
            "VxrWriteFile: 1 symbol or plot-mark references are left out: the drawing holds no definition"),
        std::string::npos);
    EXPECT_EQ(copy(), second);
    EXPECT_EQ(std::count_if(second.begin(), second.end(),
                            [](const std::string& l) { return l.rfind("BPOINT", 0) == 0; }),
              0);
    EXPECT_NE(std::find(second.begin(), second.end(), "LINE,1.00000,1.00000,5.00000,5.00000"), second.end());
}

TEST_F(SymbolWriterTest, SymbolDrawnFromTheFileDefinitionCopiesTheSameOnceLineTypesAreKept) {
    // Symbol 300 read into a drawing whose database does not know it is drawn
    // from the file's definition: its polyline is stored as a polyline and
    // written as POLYS. Read without keeping line types, POLYS comes back as
    // single lines, so that copy changes once more and is the same from then
    // on; read keeping line types, the copy of a copy is the same file.
    Ref(Block(), 300, PT(50, 50), 2.0);
    ASSERT_EQ(Write(), 1);
    std::string first;
    ASSERT_TRUE(win::ReadWholeFile(kOut, first));
    auto copy = [&](bool keep) {
        std::unique_ptr<ZUMEN> into = ZUMEN::Make(1);
        into->GetDEM()->Cur().page = 1;
        VXRJKN_READ rc;
        rc.path = kOut;
        rc.keep_lntype = keep;
        EXPECT_TRUE(rc.Save());
        PAPERSET ps{"A3"};
        EXPECT_NE(VxrReadFile(into.get(), 1, &ps), 0);
        EXPECT_EQ(Write(into.get()), 1);
        return FileLines(kOut);
    };
    auto has = [](const std::vector<std::string>& lines, const char* line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "line types kept" : "line types not kept");
        ASSERT_TRUE(win::WriteFileAtomic(kOut, first));
        const std::vector<std::string> second = copy(keep);
        EXPECT_TRUE(has(second, "POLYS"));
        const std::vector<std::string> third = copy(keep);
        if (keep) {
            EXPECT_EQ(third, second);
        } else {
            EXPECT_FALSE(has(third, "POLYS"));
            EXPECT_EQ(copy(keep), third);
        }
    }
}

TEST_F(SymbolWriterTest, PatternHandsAFilledCircleToTheArcWriter) {
    DEM* dem = z->GetDEM();
    dem->Block(dem->GetReferee(40))->elems.clear();
    dem->AppendFCrcl(dem->GetReferee(40), CRCL(PT(1, 1), 1));
    Ref(Block(), 40, PT(20, 30), 1.0);
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> pattern = Between(FileLines(kOut), "SYMBS,41,\"未定義\"", "SYMBE");
    const std::vector<std::string> expected = {
        "SYMBS,41,\"未定義\"",
        "BPOINT,         0.00000,         0.00000",
        "BRECT,         2.00000,         1.00000",
        "PSEN,0",
        "PARC,2.00000,1.00000,1.00000,2.00000,0.00000,1.00000",
        "PARC,0.00000,1.00000,1.00000,0.00000,2.00000,1.00000",
        "SYMBE",
    };
    EXPECT_EQ(pattern, expected);
    // In the figures the filled circle is written whole.
    EXPECT_EQ(Figures().back(), "PCIR,21.00000,31.00000,1.00000");
}

// A symbol that another symbol's definition places by number has a pattern
// of its own, so a reader whose symbol database lacks both draws the inner
// one too; definitions that place one another get theirs once.
TEST_F(SymbolWriterTest, SymbolPlacedByNumberInsideAnotherHasItsPattern) {
    DEM* dem = z->GetDEM();
    SDB* sdb = z->GetSDB();
    // Symbol 301 (entry 45, 1 x 1): one line; placed at (1, 0) in symbol 300.
    sdb->DefBlocks()[45] = 301;
    const uint16_t inner = dem->AppendDefBlk(301);
    dem->Append(inner, LN(0, 0, 1, 0));
    Ref(dem->GetReferee(300), 301, PT(1, 0), 1.0);
    Ref(Block(), 300, PT(50, 50), 2.0);
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> lines = FileLines(kOut);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SYMBS,45,\"未定義\""), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SYMBS,46,\"未定義\""), 1);
    const std::vector<std::string> outer = Between(lines, "SYMBS,45,\"未定義\"", "SYMBE");
    EXPECT_NE(std::find(outer.begin(), outer.end(), "PSYMB,46,1.00000,0.00000"), outer.end());

    VXRJKN_READ rc;
    rc.path = kOut;
    ASSERT_TRUE(rc.Save());
    PAPERSET ps{"A3"};
    auto bare = ZUMEN::Make(1);
    ASSERT_EQ(VXR102READFILE(bare.get(), 1, &ps, nullptr, 2, nullptr), 0);
    // Symbol 300 at size 2: its circle and two-point polyline (a line), and
    // the inner line one unit to its right, twice as large (the file's x, y
    // are the drawing's y, x).
    const std::vector<std::string> expected = {"10 50.0000,50.0000 52.0000,52.0000",
                                               "10 50.0000,52.0000 50.0000,54.0000",
                                               "20 r2.0000 50.0000,50.0000"};
    EXPECT_EQ(Dump(*bare->GetDEM()), expected);

    // Symbol 301 placing 300 in turn: each pattern is still written once.
    Ref(inner, 300, PT(5, 5), 1.0);
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> again = FileLines(kOut);
    EXPECT_EQ(std::count(again.begin(), again.end(), "SYMBS,45,\"未定義\""), 1);
    EXPECT_EQ(std::count(again.begin(), again.end(), "SYMBS,46,\"未定義\""), 1);
}

// A filled circle of a symbol that a pattern expands goes to the arc writer
// too, so that a reader drawing the pattern draws it.
TEST_F(SymbolWriterTest, FilledCircleOfAnExpansionInAPatternIsItsArcs) {
    DEM* dem = z->GetDEM();
    dem->Block(dem->GetReferee(40))->elems.clear();
    dem->AppendFCrcl(dem->GetReferee(40), CRCL(PT(0, 0), 0.5));
    Ref(dem->GetReferee(300), 40, PT(1, 0), 1.0);
    Ref(Block(), 300, PT(50, 50), 2.0);
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> outer = Between(FileLines(kOut), "SYMBS,45,\"未定義\"", "SYMBE");
    EXPECT_EQ(
        std::count_if(outer.begin(), outer.end(), [](const std::string& l) { return l.find("PCIRC") == 1; }),
        0);
    const std::vector<std::string> arcs = {"PARC,1.50000,0.00000,1.00000,0.50000,0.50000,0.00000",
                                           "PARC,0.50000,0.00000,1.00000,-0.50000,1.50000,0.00000"};
    for (const std::string& a : arcs) EXPECT_NE(std::find(outer.begin(), outer.end(), a), outer.end()) << a;

    VXRJKN_READ rc;
    rc.path = kOut;
    ASSERT_TRUE(rc.Save());
    PAPERSET ps{"A3"};
    auto bare = ZUMEN::Make(1);
    ASSERT_EQ(VXR102READFILE(bare.get(), 1, &ps, nullptr, 2, nullptr), 0);
    const std::vector<std::string> elements = Dump(*bare->GetDEM());
    EXPECT_EQ(std::count_if(elements.begin(), elements.end(),
                            [](const std::string& e) { return e.rfind("21 ", 0) == 0; }),
              2);
}

TEST_F(SymbolWriterTest, NameTablesAddressEntriesAndReachTheLast) {
    w::MakeTblc101 t;
    t.Read("[1:2]\nREMARK:\"ABC\"\n[15:15]\nREMARK:\"LAST\"\n[16:0]\nREMARK:\"OUT\"\n");
    EXPECT_STREQ(t.GetName(19), "ABC");    // entry 18
    EXPECT_STREQ(t.GetName(256), "LAST");  // entry 255
    EXPECT_STREQ(t.GetName(1), "未定義");
    EXPECT_STREQ(t.GetName(0), "未定義");
    EXPECT_STREQ(t.GetName(257), "未定義");
}

TEST_F(SymbolWriterTest, SpecialLinesAsNumberedLinesOrAsGroups) {
    root.WriteFile(std::string(kNameFolder) + "SDB.SLN",
                   "[0:2]\nREMARK:\"境界\"\n[15:15]\nREMARK:\"最後\"\n");
    auto build = [&](uint8_t k) {
        z = Drawing();
        DEM* dem = z->GetDEM();
        const uint16_t b = Block(149);
        dem->AppendData(b, SlnName(k));
        for (PT p : {PT(10, 10), PT(20, 10), PT(20, 20)}) dem->AppendData(b, SlnPoint(p.x, p.y));
        dem->Cur().layer = 2;
        dem->Append(b, LN(10, 10, 20, 20));
    };
    build(2);
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> numbered = {
        "SEN,-3",
        "LINE,10.00000,10.00000,20.00000,10.00000",
        "LINE,20.00000,10.00000,20.00000,20.00000",
    };
    EXPECT_EQ(Figures(), numbered);

    Conditions([](VXRJKN_WRITE& c) { c.sln_as_group = true; });
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> grouped = {
        "SETS,3,\"境界\"",
        "BPOLYS",
        "10.00000,10.00000",
        "20.00000,10.00000",
        "20.00000,20.00000",
        "BPOLYE",
        "SOU,2",
        "PEN,1",
        "SEN,0",
        "LINE,10.00000,10.00000,20.00000,20.00000",
        "SETE",
    };
    EXPECT_EQ(Figures(), grouped);

    // Index 255 is named by the file's last entry.
    build(255);
    ASSERT_EQ(Write(), 1);
    EXPECT_EQ(Figures().front(), "SETS,256,\"最後\"");
}

TEST_F(SymbolWriterTest, SpecialLinePiecesAreClippedButTheOutlineIsNot) {
    DEM* dem = z->GetDEM();
    const uint16_t b = Block(149);
    dem->AppendData(b, SlnName(0));
    for (PT p : {PT(10, 10), PT(150, 10)}) dem->AppendData(b, SlnPoint(p.x, p.y));
    dem->Append(b, LN(10, 20, 20, 20));
    for (bool group : {false, true}) {
        SCOPED_TRACE(group);
        Conditions([&](VXRJKN_WRITE& c) {
            c.clip = true;
            c.sln_as_group = group;
        });
        ASSERT_EQ(Write(), 1);
        const std::vector<std::string> numbered = {"SEN,-1", "LINE,10.00000,10.00000,100.00000,10.00000"};
        const std::vector<std::string> grouped = {"SETS,1,\"未定義\"",
                                                  "BPOLYS",
                                                  "10.00000,10.00000",
                                                  "150.00000,10.00000",
                                                  "BPOLYE",
                                                  "SOU,1",
                                                  "PEN,1",
                                                  "SEN,0",
                                                  "LINE,10.00000,20.00000,20.00000,20.00000",
                                                  "SETE"};
        EXPECT_EQ(Figures(), group ? grouped : numbered);
    }
}

TEST_F(SymbolWriterTest, DrawingTypeTwoTakesSymbolsOfEveryPageAndExpandsEveryLayer) {
    // Symbol 40 placed on page 2 only; its line lies on layer 17, which a
    // type-2 drawing writes inside a symbol's expansion all the same.
    DEM* dem = z->GetDEM();
    dem->Block(dem->GetReferee(40))->elems[0].attr.layer = 17;
    dem->Cur().page = 2;
    Ref(Block(), 40, PT(20, 30), 1.0);
    ASSERT_EQ(VxrWriteFile(z.get(), 2, rect, page, paper), 1);
    const std::vector<std::string> lines = FileLines(kOut);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "SYMBS,41,\"未定義\""), 1);
    EXPECT_EQ(Figures().back(), "LINE,20.00000,30.00000,21.00000,30.00000");
    // Type 1 writes page 1 alone: neither pattern nor reference.
    ASSERT_EQ(Write(), 1);
    EXPECT_TRUE(Figures().empty());
    const std::vector<std::string> page1 = FileLines(kOut);
    EXPECT_EQ(std::count(page1.begin(), page1.end(), "SYMBE"), 0);
}

TEST_F(SymbolWriterTest, SymbolsInsideSymbolsWithinTheDepthLimit) {
    // 42 -> 41 -> 40: each level adds its own place.
    DEM* dem = z->GetDEM();
    Ref(dem->AppendDefBlk(41), 40, PT(1, 0), 1.0);
    Ref(dem->AppendDefBlk(42), 41, PT(0, 1), 1.0);
    Ref(Block(), 42, PT(10, 10), 1.0);
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> figures = {
        "BPOINT,10.00000,10.00000",
        "SOU,1",
        "PEN,1",
        "SEN,0",
        "BPOINT,10.00000,11.00000",
        "BPOINT,11.00000,11.00000",
        "LINE,11.00000,11.00000,12.00000,11.00000",
    };
    EXPECT_EQ(Figures(), figures);
}

TEST_F(SymbolWriterTest, SelfReferencingSymbolFailsTheRunWithItsCode) {
    // A symbol that places itself: the expansion stops at the depth limit,
    // the run fails with its code and a log line, and the old file stays.
    // Symbol 40 fails in the pattern section, plot mark 1 written as a group
    // (no pattern) in the figures.
    struct Case {
        uint16_t code;
        bool marks_as_groups;
    };
    for (const Case& c : {Case{40, false}, Case{1, true}}) {
        SCOPED_TRACE(c.code);
        z = Drawing();
        Conditions([&](VXRJKN_WRITE& w) { w.mark_as_figure = c.marks_as_groups; });
        root.WriteFile("drives/c/DATA/DRAW.VXR", "OLD\r\n");
        DEM* dem = z->GetDEM();
        Ref(dem->GetReferee(c.code), c.code, PT(1, 0), 1.0);
        Ref(Block(), c.code, PT(10, 10), 1.0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(Write(), 0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(VxrError(), w::kErrorSymbolDepth);
        const std::string line = "symbol " + std::to_string(c.code) + " is nested more than 16 deep";
        EXPECT_NE(log.find(line), std::string::npos) << log;
        std::string bytes;
        win::ReadWholeFile(kOut, bytes);
        EXPECT_EQ(bytes, "OLD\r\n");
    }
}

TEST_F(SymbolWriterTest, AngleOffsetTurnsRecordsAndExpansions) {
    // The angle offset counts only with clipping on.
    Conditions([](VXRJKN_WRITE& c) {
        c.clip = true;
        c.rot_offset = true;
        c.rot_angle = 0.5;
    });
    const uint16_t b = Block();
    Ref(b, 300, PT(50, 50), 2.0, 0.75);
    Ref(b, 40, PT(20, 30), 1.0, 0.5 + F_PI / 2);
    ASSERT_EQ(Write(), 1);
    const std::vector<std::string> figures = Figures();
    EXPECT_NE(std::find(figures.begin(), figures.end(), "SYMBANG,0.2500000000"), figures.end());
    EXPECT_EQ(figures.back(), "LINE,20.00000,30.00000,20.00000,31.00000");
}

TEST_F(SymbolWriterTest, ReferencesOutsideTheRectangleOrUnreadable) {
    Conditions([](VXRJKN_WRITE& c) { c.clip = true; });
    const uint16_t b = Block();
    Ref(b, 300, PT(150, 50), 1.0);  // outside: nothing
    ASSERT_EQ(Write(), 1);
    EXPECT_TRUE(Figures().empty());
    // A reference without its position cannot be read: the run fails, in
    // the pattern section (symbol group) or in the figures (another group).
    z->GetDEM()->Block(b)->elems[0].pts.clear();
    EXPECT_EQ(Write(), 0);
    z = Drawing();
    const uint16_t other = Block(0);
    Ref(other, 300, PT(50, 50), 1.0);
    z->GetDEM()->Block(other)->elems[0].pts.clear();
    EXPECT_EQ(Write(), 0);
}

TEST_F(SymbolWriterTest, RoundTripWithSymbolsAndPlotMarksIsStable) {
    const uint16_t b = Block();
    Ref(b, 300, PT(50, 50), 2.0, 0.25);
    Ref(b, 40, PT(20, 30), 1.0);
    Ref(b, 1, PT(70, 20), 1.5);
    z->GetDEM()->Cur().group = 0;
    z->GetDEM()->Append(Block(0), LN(1, 1, 5, 5));
    ASSERT_EQ(Write(), 1);

    auto readBack = [&](std::unique_ptr<ZUMEN>& into) {
        into = Drawing();
        into->GetDEM()->Cur().group = 152;  // symbols read into the symbol group
        VXRJKN_READ rc;
        rc.path = kOut;
        rc.keep_lntype = true;
        ASSERT_TRUE(rc.Save());
        PAPERSET ps{"A3"};
        ASSERT_NE(VxrReadFile(into.get(), 1, &ps), 0);
    };
    std::unique_ptr<ZUMEN> second, third;
    readBack(second);
    ASSERT_EQ(Write(second.get()), 1);
    const std::vector<std::string> secondFile = FileLines(kOut);
    readBack(third);
    ASSERT_EQ(Write(third.get()), 1);
    EXPECT_EQ(FileLines(kOut), secondFile);
    // Symbol 300 keeps its size 2: 10 high, read back by the entry that was
    // written (not by its neighbour's height).
    for (const char* line :
         {"SYMBSIZE,10.00000", "SYMB,45,50.00000,50.00000", "SYMBANG,0.2500000000", "PMK,2", "PMSIZE,1.50000",
          "MARK,70.00000,20.00000", "LINE,20.00000,30.00000,21.00000,30.00000"})
        EXPECT_NE(std::find(secondFile.begin(), secondFile.end(), line), secondFile.end()) << line;
    // The pattern of entry 44: SYMBS, BPOINT, BRECT, PSEN, PCIRC, PPOLYS, two
    // points, PPOLYE, SYMBE.
    EXPECT_EQ(Between(secondFile, "SYMBS,45,\"未定義\"", "SYMBE").size(), 10u);
}

TEST_F(SymbolWriterTest, CurrentReaderReadsTheSameElements) {
    DEM* dem = z->GetDEM();
    const uint16_t b = Block();
    Ref(b, 300, PT(50, 50), 2.0, 0.25);
    Ref(b, 40, PT(20, 30), 1.0);
    Ref(b, 1, PT(70, 20), 1.5);
    const uint16_t f = Block(0);
    dem->Append(f, LN(1, 1, 5, 5));
    dem->AppendCrcl(f, CRCL(PT(40, 40), 5));
    dem->AppendArc(f, ARC3(PT(60, 50), PT(50, 60), PT(40, 50)));
    POLY poly;
    for (PT p : {PT(10, 10), PT(20, 30), PT(30, 10)}) poly.Add(p);
    dem->AppendPolyline(f, poly);
    ASSERT_EQ(Write(), 1);

    VXRJKN_READ rc;
    rc.path = kOut;
    ASSERT_TRUE(rc.Save());
    PAPERSET ps{"A3"};
    std::unique_ptr<ZUMEN> earlier = Drawing(), current = Drawing();
    ASSERT_NE(VxrReadFile(earlier.get(), 1, &ps), 0);
    ASSERT_EQ(VXR102READFILE(current.get(), 1, &ps, nullptr, 2, nullptr), 0);
    const std::vector<std::string> elements = Dump(*earlier->GetDEM());
    EXPECT_EQ(Dump(*current->GetDEM()), elements);
    // The symbol and the plot mark come back as references, symbol 40 as its
    // line (both readers take the file's x, y as the drawing's y, x).
    ASSERT_EQ(elements.size(), 8u);
    for (const char* e : {"50 #300 s2.0000 a0.2500 50.0000,50.0000", "50 #1 s1.5000 a0.0000 20.0000,70.0000",
                          "10 30.0000,20.0000 30.0000,21.0000"})
        EXPECT_NE(std::find(elements.begin(), elements.end(), e), elements.end()) << e;
}

}  // namespace
