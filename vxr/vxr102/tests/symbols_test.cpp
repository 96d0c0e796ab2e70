// Symbols, groups, polylines, contour lines and filled areas: replay of the
// file's own definitions (nested, self-referencing, too deep, their state
// ending with them, figures they take past the range of numbers), database
// symbols, contour cuts and closing, filled areas and long polylines.
#include <algorithm>
#include <cmath>

#include "reader_test_util.h"
#include "vxr/figure.h"
#include "vxr/readbound.h"

namespace {

using vxrtest::ReaderTest;
using vxrtest::Vxr;

TEST_F(ReaderTest, DefinitionIsReplayedAtTheSymbolPoint) {
    VxrRead102& r = RunReader(Vxr({"SYMBS,5,\"A\"", "BPOINT,0,0", "BRECT,1,1", "PSYMBSIZE,9", "PLINE,0,0,1,0",
                                   "SYMBE", "SYMBSIZE,2", "SYMB,5,10,20", "SYMB,5,0,0", "LINE,7,7,8,8"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 3u);
    // The second placement sees SYMBSIZE 2 again: the definition's own
    // state records are undone when its replay ends.
    const double want[][4] = {{10, 20, 12, 20}, {0, 0, 2, 0}, {7, 7, 8, 8}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(e[i]->code, ELM_LINE);
        EXPECT_DOUBLE_EQ(e[i]->pts[0].x, want[i][0]);
        EXPECT_DOUBLE_EQ(e[i]->pts[0].y, want[i][1]);
        EXPECT_DOUBLE_EQ(e[i]->pts[1].x, want[i][2]);
        EXPECT_DOUBLE_EQ(e[i]->pts[1].y, want[i][3]);
    }
    EXPECT_EQ(r.Get_Error(nullptr), 0);
    ASSERT_EQ(r.SymbTable().size(), 1u);
    EXPECT_EQ(r.SymbTable()[0].number, 5);
    EXPECT_EQ(r.ReplayDepth(), 0u);
}

TEST_F(ReaderTest, SymbolTransformScalesByTheReferenceSizeAndMovesByTheBase) {
    struct Case {
        const char* brect;
        const char* bpoint;
        double x1, x2, y;
    } cases[] = {
        {"BRECT,4,4", "BPOINT,0,0", 10, 10.5, 20},  // k = 2 / 4
        {"BRECT,4,0", "BPOINT,0,0", 10, 12, 20},    // size 0: k = SYMBSIZE
        {"BRECT,1,1", "BPOINT,3,1", 7, 9, 19},      // the base point is not scaled
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        RunReader(Vxr(
            {"SYMBS,5,\"A\"", c.bpoint, c.brect, "PLINE,0,0,1,0", "SYMBE", "SYMBSIZE,2", "SYMB,5,10,20"}));
        std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), 1u) << c.brect;
        EXPECT_DOUBLE_EQ(e[0]->pts[0].x, c.x1) << c.brect;
        EXPECT_DOUBLE_EQ(e[0]->pts[1].x, c.x2) << c.brect;
        EXPECT_DOUBLE_EQ(e[0]->pts[0].y, c.y) << c.brect;
    }
}

// A nested group inside a definition carries a base point of its own
// ("PBPOINT"): only the definition's unprefixed BPOINT places the symbol.
TEST_F(ReaderTest, NestedGroupsBasePointDoesNotMoveTheDefinition) {
    RunReader(Vxr({"SYMBS,5,\"X\"", "BPOINT,0.00000,0.00000", "BRECT,1.00000,1.00000",
                   "PLINE,0.00000,0.00000,1.00000,0.00000", "PSETS,0,\"sub\"", "PBPOINT,3.00000,4.00000",
                   "PCIRC,3.00000,4.00000,0.50000", "PSETE", "SYMBE", "SOU,1", "SYMBSIZE,1.00000",
                   "SYMB,5,10.00000,20.00000"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->code, ELM_LINE);
    EXPECT_EQ(e[0]->pts[0], PT(10, 20));
    EXPECT_EQ(e[0]->pts[1], PT(11, 20));
    EXPECT_EQ(e[1]->code, ELM_CIRCLE);
    EXPECT_EQ(e[1]->pts[0], PT(13, 24));
}

// Contour points written with the pattern prefix in front ("P0.2,...") by
// earlier writers still read as numbers.
TEST_F(ReaderTest, PrefixedCoordinateLinesOfAPatternReadAsNumbers) {
    RunReader(Vxr({"SYMBS,5,\"X\"", "BPOINT,0,0", "BRECT,1,1", "PCONTAS", "P0.20000,0.30000,0.0,0.1,0.1",
                   "P-0.50000,0.60000,0.0,0.1,0.1", "PCONTAE", "SYMBE", "SYMBSIZE,2", "SYMB,5,50,50"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->code, ELM_CONTOUR);
    ASSERT_EQ(e[0]->pts.size(), 2u);
    EXPECT_DOUBLE_EQ(e[0]->pts[0].x, 50.4);
    EXPECT_DOUBLE_EQ(e[0]->pts[0].y, 50.6);
    EXPECT_DOUBLE_EQ(e[0]->pts[1].x, 49);
    EXPECT_DOUBLE_EQ(e[0]->pts[1].y, 51.2);
}

// A plot mark inside a replayed definition is scaled with the symbol, as
// its lines and texts are.
TEST_F(ReaderTest, PlotMarkInAReplayIsScaledWithTheSymbol) {
    RunReader(Vxr({"SYMBS,5,\"X\"", "BRECT,1,1", "PPMK,6", "PPMSIZE,1.5", "PMARK,1,0", "SYMBE", "SYMBSIZE,4",
                   "SYMB,5,10,20", "PMK,6", "PMSIZE,1.5", "MARK,0,0"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->code, ELM_REF);
    EXPECT_EQ(e[0]->pts[0], PT(14, 20));
    EXPECT_DOUBLE_EQ(e[0]->size, 6);
    EXPECT_DOUBLE_EQ(e[1]->size, 1.5);  // outside a replay as written
}

TEST_F(ReaderTest, DefinitionsDrawNothingOnFirstReading) {
    for (const char* line :
         {"PLINE,0,0,1,0", "LINE,0,0,1,0", "PCIRC,0,0,1", "MOJI,0,0,1,0,\"A\"", "MARK,0,0"}) {
        z = ZUMEN::Make(1);
        VxrRead102& r = RunReader(Vxr({"SYMBS,1,\"A\"", "BRECT,1,1", line, "SYMBE"}));
        EXPECT_TRUE(Elements().empty()) << line;
        EXPECT_EQ(r.SymbTable().size(), 1u);
    }
}

TEST_F(ReaderTest, DatabaseSymbolTakesItsScaleFromItsHeight) {
    // Symbol n is the reference code n + 255, the block of database entry
    // n - 1, whose height the writer sized the record by; its neighbour
    // entry n has another height.
    z->GetSDB()->Extents()[4] = SDBEXTENT{0, 0, 1000, 2000};
    z->GetSDB()->Extents()[5] = SDBEXTENT{0, 0, 1000, 8000};
    RunReader(Vxr({"SYMBSIZE,4", "SYMBANG,0.5", "SYMB,5,1,2", "SYMB,6,1,2"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->code, ELM_REF);
    EXPECT_EQ(e[0]->refcode, 260);
    EXPECT_DOUBLE_EQ(e[0]->size, 2);
    EXPECT_DOUBLE_EQ(e[0]->Angle(), 0.5);
    EXPECT_EQ(e[1]->refcode, 261);
    EXPECT_DOUBLE_EQ(e[1]->size, 0.5);
    EXPECT_EQ(z->GetDEM()->Block(1)->kind, 152);

    // Without a database the record is ignored, also with a definition.
    z = ZUMEN::Make(1);
    RunReader(Vxr({"SYMBS,5,\"A\"", "PLINE,0,0,1,0", "SYMBE", "SYMB,5,1,2"}), 4);
    EXPECT_TRUE(Elements().empty());
}

// Nested and self-referencing definitions end; each refusal is counted and
// the read reports figures left out.
TEST_F(ReaderTest, NestedReplaysKeepAStack) {
    struct Case {
        std::vector<std::string> lines;
        size_t elements;
        size_t refused;
    } cases[] = {
        // 1 holds a line and symbol 2 at (1, 0); 2 holds a line up.
        {{"SYMBS,1,\"A\"", "PLINE,0,0,1,0", "PSYMB,2,1,0", "SYMBE", "SYMBS,2,\"B\"", "PLINE,0,0,0,1", "SYMBE",
          "SYMBSIZE,1", "SYMB,1,10,10", "LINE,0,0,5,5"},
         3,
         0},
        // self reference
        {{"SYMBS,1,\"A\"", "PLINE,0,0,1,0", "PSYMB,1,0,0", "SYMBE", "SYMBSIZE,1", "SYMB,1,0,0"}, 1, 1},
        // 1 -> 2 -> 1
        {{"SYMBS,1,\"A\"", "PLINE,0,0,1,0", "PSYMB,2,0,0", "SYMBE", "SYMBS,2,\"B\"", "PLINE,0,0,0,1",
          "PSYMB,1,0,0", "SYMBE", "SYMBSIZE,1", "SYMB,1,0,0"},
         2,
         1},
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        VxrRead102& r = RunReader(Vxr(c.lines));
        EXPECT_EQ(Elements().size(), c.elements) << c.lines.size();
        EXPECT_EQ(r.RefusedReplays(), c.refused);
        EXPECT_EQ(r.Get_Error(nullptr), c.refused ? 3 : 0);
    }
    // The nested one in place: 2 at (1, 0) of 1, placed at (10, 10).
    z = ZUMEN::Make(1);
    RunReader(Vxr(cases[0].lines));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[1]->pts[0], PT(11, 10));
    EXPECT_EQ(e[1]->pts[1], PT(11, 11));
    EXPECT_EQ(e[2]->pts[1], PT(5, 5));  // reading goes on after the outer symbol
}

TEST_F(ReaderTest, ReplayDepthIsLimited) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 10; ++i) {
        lines.push_back("SYMBS," + std::to_string(i) + ",\"S\"");
        lines.push_back("PLINE,0,0,1,0");
        lines.push_back("PSYMB," + std::to_string(i + 1) + ",0,0");
        lines.push_back("SYMBE");
    }
    lines.push_back("SYMBSIZE,1");
    lines.push_back("SYMB,1,0,0");
    VxrRead102& r = RunReader(Vxr(lines));
    EXPECT_EQ(Elements().size(), VxrRead102::kMaxReplayDepth);
    EXPECT_EQ(r.RefusedReplays(), 1u);
}

// A definition's own SEN record ends with its replay, as its other state
// records do: a line after the symbol is drawn as the state outside says (a
// plain line here), never taken for a special line and lost.
TEST_F(ReaderTest, ASpecialLineOfADefinitionEndsWithItsReplay) {
    z->GetSDB()->SlnTable()[2] = RECTX(0, 0, 2, 1);
    VxrRead102& r = RunReader(Vxr({"SYMBS,5,\"S\"", "BPOINT,0,0", "BRECT,1,1", "PSEN,-3", "PLINE,0,0,1,0",
                                   "SYMBE", "SYMBSIZE,1", "SYMB,5,10,10", "LINE,0,0,5,5"}));
    const std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 3u);  // the special line (a line and its data), then the line
    EXPECT_EQ(e[0]->code, ELM_LINE);
    EXPECT_EQ(e[0]->pts[0], PT(10, 10));
    EXPECT_EQ(e[1]->code, ELM_VDATA);
    EXPECT_EQ(e[2]->code, ELM_LINE);
    EXPECT_EQ(e[2]->pts[1], PT(5, 5));
    EXPECT_EQ(r.Get_Error(nullptr), 0);
}

// A definition replayed at a scale of 1e200 takes a coordinate or size of
// 1e120 past the range of numbers: each such figure is left out and counted
// (result 3, the log, VXR102LASTREAD), never stored, and a block left with
// nothing to draw goes with it; a figure that stays finite, however large,
// is kept, and so are the figures around.
TEST_F(ReaderTest, ReplayedFiguresPastTheRangeOfNumbersAreLeftOut) {
    const std::string e120 = "1" + std::string(120, '0');
    // Symbol 5 of size 1e-100 holding `body`, placed at (7, 7) at size 1e100;
    // then a line.
    auto file = [](const std::vector<std::string>& body) {
        std::vector<std::string> lines = {"SYMBS,5,\"S\"", "BPOINT,0,0",
                                          "BRECT,1,0." + std::string(99, '0') + "1"};
        lines.insert(lines.end(), body.begin(), body.end());
        for (const std::string& l : {std::string("SYMBE"), "SYMBSIZE,1" + std::string(100, '0'),
                                     std::string("SYMB,5,7,7"), std::string("LINE,1,1,2,2")})
            lines.push_back(l);
        return Vxr(lines);
    };
    struct Case {
        const char* what;
        std::vector<std::string> body;
        size_t left_out, kept;  // the figures of the definition
    } cases[] = {
        {"line", {"PLINE,0,0," + e120 + ",0"}, 1, 0},
        {"circle", {"PCIR,0,0," + e120}, 1, 0},
        {"text", {"PMOJI," + e120 + ",0,0,0,\"t\""}, 1, 0},
        {"mark of that size", {"PPMK,6", "PPMSIZE," + e120, "PMARK,0,0"}, 1, 0},
        {"polyline", {"PPOLYS", "P0,0", "P" + e120 + ",0", "PPOLYE"}, 1, 0},
        {"special line", {"PSEN,-3", "PLINE,0,0," + e120 + ",0"}, 1, 0},
        {"two of three lines", {"PLINE,0,0," + e120 + ",0", "PLINE,0,0,1,1", "PLINE,0,0,0," + e120}, 2, 1},
        {"large but finite", {"PLINE,0,0,1,0"}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z = ZUMEN::Make(1);
        z->GetSDB()->SlnTable()[2] = RECTX(0, 0, 2, 1);
        testing::internal::CaptureStderr();
        VxrRead102& r = RunReader(file(c.body));
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(r.NonFiniteFigures(), c.left_out);
        EXPECT_EQ(r.Get_Error(nullptr), c.left_out ? 3 : 0);
        const std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), c.kept + 1);
        for (const DEMELM* d : e) EXPECT_TRUE(vxr::FiniteFigure(*d, MTRX())) << d->code;
        EXPECT_EQ(e.back()->code, ELM_LINE);
        EXPECT_EQ(e.back()->pts[0], PT(1, 1));
        EXPECT_EQ(e.back()->pts[1], PT(2, 2));
        if (c.kept > 0) {
            EXPECT_GT(e[0]->pts[1].x, 1e199);
        }
        const std::string told =
            "VXR102READFILE: " + std::to_string(c.left_out) +
            " figures are left out: a coordinate or size of theirs is not a finite number "
            "(result 3)";
        EXPECT_EQ(log.find(told) != std::string::npos, c.left_out > 0) << log;
        // No block is left that draws nothing.
        const DEM& dem = *z->GetDEM();
        for (size_t i = 1; i <= dem.BlockCount(); ++i) {
            const DEMBLOCK* b = dem.Block(static_cast<uint16_t>(i));
            const bool draws = std::any_of(b->elems.begin(), b->elems.end(),
                                           [](const DEMELM& d) { return !d.deleted && d.code != ELM_VDATA; });
            EXPECT_TRUE(b->deleted || draws) << "block " << i;
        }
    }
    // Through the export: the count and the result's message.
    z = ZUMEN::Make(1);
    char msg[64] = {};
    EXPECT_EQ(ReadExport(file({"PLINE,0,0," + e120 + ",0"}), 1, 2, msg), 3);
    EXPECT_STREQ(msg, vxr::kMsgTruncated);
    VXR102READCOUNTS counts;
    VXR102LASTREAD(&counts);
    EXPECT_EQ(counts.non_finite_figures, 1u);
    EXPECT_EQ(counts.truncated_figures, 0u);
}

// A symbol reference whose number neither the file nor the symbol database
// defines draws nothing: it is left out, counted and told (result 3, the log
// with its numbers, VXR102LASTREAD), also inside a replay and in a drawing
// without a symbol database; the figures around it are read. A reference
// the database or the file defines, and one after SOU,0, count for nothing.
TEST_F(ReaderTest, SymbolsOfNoDefinitionAreCountedAndTold) {
    const std::vector<std::string> def5 = {"SYMBS,5,\"A\"", "BRECT,1,1", "PLINE,0,0,1,0", "SYMBE",
                                           "SYMBSIZE,1"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> lines = def5;
        lines.insert(lines.end(), tail.begin(), tail.end());
        lines.push_back("LINE,7,7,8,8");
        return lines;
    };
    // Twelve numbers, one of them twice.
    std::vector<std::string> twelve;
    for (int n = 20; n < 32; ++n) twelve.push_back("SYMB," + std::to_string(n) + ",1,1");
    twelve.push_back("SYMB,20,2,2");
    twelve.push_back("LINE,7,7,8,8");
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        unsigned short type;
        size_t left_out, drawn;  // drawn: elements besides the closing line
        const char* numbers;     // as the log names them
    } cases[] = {
        {"two numbers", with({"SYMB,1,50,50", "SYMB,7,60,50", "SYMB,5,0,0"}), 1, 2, 1, "1, 7"},
        {"number 0", with({"SYMB,0,50,50"}), 1, 1, 0, "0"},
        {"inside a replay",
         {"SYMBS,6,\"B\"", "BRECT,1,1", "PLINE,0,0,0,1", "PSYMB,9,0,0", "SYMBE", "SYMBSIZE,1", "SYMB,6,3,3",
          "SYMB,6,4,4", "LINE,7,7,8,8"},
         1,
         2,
         2,
         "9"},
        {"the numbers the log names", twelve, 1, 13, 0, "20, 21, 22, 23, 24, 25, 26, 27, 28, 29, ..."},
        {"defined in the file", with({"SYMB,5,0,0"}), 1, 0, 1, nullptr},
        {"defined in the database", with({"SYMB,3,0,0"}), 1, 0, 1, nullptr},
        {"not to be read", with({"SOU,0", "SYMB,1,50,50", "SOU,1"}), 1, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z = ZUMEN::Make(c.type);
        z->GetSDB()->Extents()[2] = SDBEXTENT{0, 0, 1000, 1000};
        testing::internal::CaptureStderr();
        char msg[64] = {};
        const int rc = ReadExport(Vxr(c.lines), c.type, 2, msg);
        const std::string log = testing::internal::GetCapturedStderr();
        VXR102READCOUNTS counts;
        VXR102LASTREAD(&counts);
        EXPECT_EQ(counts.undefined_symbols, c.left_out);
        EXPECT_EQ(counts.refused_symbols, 0u);
        EXPECT_EQ(rc, c.left_out ? 3 : 0);
        EXPECT_STREQ(msg, c.left_out ? vxr::kMsgTruncated : vxr::kMsgOk);
        EXPECT_EQ(log, c.numbers ? "VXR102READFILE: " + std::to_string(c.left_out) +
                                       " symbol references are left out: neither the file nor the symbol "
                                       "database defines their number (SYMB " +
                                       c.numbers + ") (result 3)\n"
                                 : "");
        const std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), c.drawn + 1);
        EXPECT_EQ(e.back()->pts[1], PT(8, 8));
    }
    // A drawing without a symbol database places no symbol: each is left out.
    z = ZUMEN::Make(1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ReadExport(Vxr(with({"SYMB,5,0,0", "SYMB,7,0,0"})), 4, 2), 3);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "VXR102READFILE: 2 symbol references are left out: the drawing has no symbol database (SYMB 5, 7) "
        "(result 3)\n");
    VXR102READCOUNTS counts;
    VXR102LASTREAD(&counts);
    EXPECT_EQ(counts.undefined_symbols, 2u);
}

TEST_F(ReaderTest, FileEndingInsideADefinitionDrawsNothing) {
    VxrRead102& r = RunReader(Vxr({"LINE,0,0,1,1", "SYMBS,1,\"A\"", "PLINE,0,0,1,0", "SYMB,1,0,0"}));
    EXPECT_EQ(Elements().size(), 1u);
    EXPECT_TRUE(r.SymbTable().empty());
}

// ---- contour lines --------------------------------------------------------------------

std::string ContPt(double x, double y, double d) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.5f,%.5f,%.10f,0,0", x, y, d);
    return buf;
}

TEST_F(ReaderTest, ContourGroupEndedByPolye) {
    std::vector<std::string> lines = {"VER,1.03", "SETS,0,\"等高線\"", "CONTAH,12.5"};
    for (int i = 0; i < 3; ++i) lines.push_back(ContPt(i, i * i, 0.1 * i));
    lines.push_back("POLYS");  // ignored inside the contour
    lines.push_back(ContPt(3, 9, 0.3));
    lines.push_back("POLYE");
    lines.push_back("SETE");
    for (int mode : {0, 2}) {
        z = ZUMEN::Make(1);
        RunReader(Vxr(lines), 1, mode);
        std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0]->code, ELM_CONTOUR);
        EXPECT_EQ(e[0]->pts.size(), 4u);
        EXPECT_FALSE(e[0]->closed);
        EXPECT_DOUBLE_EQ(e[0]->size, mode == 0 ? 12.5 : 0);  // the height only in extension mode
        EXPECT_EQ(e[0]->Split(), 20);
        EXPECT_NEAR(e[0]->Dirs()[0], 0, 1e-12);        // start
        EXPECT_NEAR(e[0]->Dirs()[1], 0.1, 1e-12);      // second
        EXPECT_NEAR(e[0]->Dirs()[2], 0.2, 1e-12);      // before the end
        EXPECT_NEAR(e[0]->Dirs()[3], 0.3, 1e-12);      // end
        EXPECT_EQ(z->GetDEM()->Block(1)->kind, 16);  // in the group's block
    }
}

TEST_F(ReaderTest, LongContourIsCutEverySixtyPoints) {
    std::vector<std::string> lines = {"CONTAS"};
    for (int i = 0; i < 130; ++i) lines.push_back(ContPt(i, 0, 0));
    lines.push_back("CONTAE");
    RunReader(Vxr(lines));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 3u);
    const size_t sizes[] = {60, 60, 12};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(e[i]->pts.size(), sizes[i]);
        if (i > 0) {
            EXPECT_EQ(e[i]->pts.front(), e[i - 1]->pts.back());
        }
    }
    EXPECT_EQ(e[2]->pts.back(), PT(129, 0));
}

TEST_F(ReaderTest, ContourClosedWhenItsEndsMeet) {
    RunReader(Vxr({"CONTAS", ContPt(0, 0, 0), ContPt(1, 0, 0), ContPt(1, 1, 0), ContPt(0, 0, 0), "CONTAE",
                   "CONTAS", ContPt(5, 5, 0), "CONTAE"}));
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 1u);  // a one-point contour stores nothing
    EXPECT_TRUE(e[0]->closed);
    EXPECT_EQ(e[0]->pts.size(), 3u);
}

// ---- filled areas and polylines ------------------------------------------------------------

TEST_F(ReaderTest, FilledSquare) {
    const std::vector<std::string> lines = {"VER,1.03",          "FILLS",
                                            "FILL_CIR,1,1,2",    "FILL_LINE,0,0,2,0",
                                            "FILL_LINE,2,0,2,2", "FILL_LINE,2,2,0,2",
                                            "FILL_LINE,0,2,0,0", "FILLE"};
    RunReader(Vxr(lines), 1, 0);
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->code, ELM_FPOLYGON);
    const std::vector<PT> want = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    EXPECT_EQ(e[0]->pts, want);
    // The writer writes filled areas in plain files too: plain reading
    // (mode 2) and a file of version 1.01 read the same area.
    for (const auto& [version, mode] : {std::pair{"VER,1.03", 2}, std::pair{"VER,1.01", 0}}) {
        SCOPED_TRACE(std::string(version) + " in mode " + std::to_string(mode));
        std::vector<std::string> plain = lines;
        plain[0] = version;
        z = ZUMEN::Make(1);
        RunReader(Vxr(plain), 1, mode);
        e = Elements();
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0]->code, ELM_FPOLYGON);
        EXPECT_EQ(e[0]->pts, want);
    }
}

TEST_F(ReaderTest, FillCircleOutsideAFillIsAFilledCircle) {
    RunReader(Vxr({"VER,1.03", "FILL_CIR,1,2,3"}), 1, 0);
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->code, ELM_FCIRCLE);
    EXPECT_DOUBLE_EQ(e[0]->r, 3);
}

TEST_F(ReaderTest, FillArcEdgesFollowTheArc) {
    struct Case {
        const char* arc;
        double ymid_sign;
    } cases[] = {
        {"FILL_ARC,5,0,0,5,-5,0", 1},    // counter-clockwise, over the top
        {"FILL_ARC,5,0,0,-5,-5,0", -1},  // clockwise, under the bottom
    };
    for (const Case& c : cases) {
        z = ZUMEN::Make(1);
        RunReader(Vxr({"VER,1.03", "FILLS", "FILL_LINE,-5,0,5,0", c.arc, "FILLE"}), 1, 0);
        std::vector<const DEMELM*> e = Elements();
        ASSERT_EQ(e.size(), 1u) << c.arc;
        const std::vector<PT>& p = e[0]->pts;
        ASSERT_EQ(p.size(), 182u) << c.arc;  // the line's 2, then 1 to 180 degrees
        EXPECT_EQ(p[0], PT(-5, 0));
        EXPECT_EQ(p[1], PT(5, 0));
        EXPECT_EQ(p.back(), PT(-5, 0));  // the arc's own end point
        EXPECT_GT(p[91].y * c.ymid_sign, 4.99) << c.arc;
        for (const PT& q : p) EXPECT_NEAR(F_LENGTH(q, {0, 0}), 5, 1e-9);
    }
}

TEST_F(ReaderTest, LongPolylineGoesOnInANewElement) {
    std::vector<std::string> big = {"POLYS"};
    for (int i = 0; i < 5000; ++i) big.push_back(std::to_string(i) + ",0");
    big.push_back("POLYE");
    root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/CADIN.DIZ", "LTYPEREAL,0\r\n");
    VxrRead102& r = RunReader(Vxr(big), 1, 0);
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->pts.size(), 4000u);
    EXPECT_EQ(e[1]->pts.size(), 1001u);
    EXPECT_EQ(e[1]->pts.front(), PT(3999, 0));
    EXPECT_EQ(e[1]->pts.back(), PT(4999, 0));
    EXPECT_EQ(r.DroppedPoints(), 0u);
    EXPECT_EQ(r.Get_Error(nullptr), 0);
}

// A filled area is one element of every point its edges give, however many
// (the writers write them all): 4,004 edges make a polygon of 4,005 points.
TEST_F(ReaderTest, FilledAreaKeepsEveryPoint) {
    std::vector<std::string> big = {"VER,1.03", "FILLS", "FILL_CIR,0,0,1"};
    for (int i = 0; i < 4004; ++i)
        big.push_back("FILL_LINE," + std::to_string(i) + ",0," + std::to_string(i + 1) + "," +
                      std::to_string(i % 3));
    big.push_back("FILLE");
    VxrRead102& r = RunReader(Vxr(big), 1, 0);
    std::vector<const DEMELM*> e = Elements();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->code, ELM_FPOLYGON);
    ASSERT_EQ(e[0]->pts.size(), 4005u);
    EXPECT_EQ(e[0]->pts[0], PT(0, 0));  // the first edge's start, then every edge's end
    for (int i = 0; i < 4004; ++i) ASSERT_EQ(e[0]->pts[static_cast<size_t>(i) + 1], PT(i + 1, i % 3)) << i;
    EXPECT_EQ(r.DroppedPoints(), 0u);
    EXPECT_EQ(r.Get_Error(nullptr), 0);
}

// The points of a filled area count against the read's bound while they are
// collected: past it they are dropped and counted, the read stops there and
// reports figures left out, and the area is not stored.
TEST_F(ReaderTest, FilledAreaPointsCountAgainstTheReadBound) {
    struct Restore {
        ~Restore() { vxr::CapReadBound(0, 0); }
    } restore;
    vxr::CapReadBound(0, 100000);  // some 6,250 points of 16 bytes
    std::vector<std::string> big = {"VER,1.03", "FILLS", "FILL_CIR,0,0,1"};
    for (int i = 0; i < 8000; ++i)
        big.push_back("FILL_LINE," + std::to_string(i) + ",0," + std::to_string(i + 1) + ",1");
    big.push_back("FILLE");
    big.push_back("LINE,0,0,1,1");
    VxrRead102& r = RunReader(Vxr(big), 1, 0);
    EXPECT_TRUE(Elements().empty());
    EXPECT_EQ(r.DroppedPoints(), 1u);  // the point that reached the bound; reading stopped after its line
    EXPECT_EQ(r.Get_Error(nullptr), 3);
}

}  // namespace
