// Tests of the line-symbol expansion: a line drawn with a symbol of the
// line-symbol seat (written into the test root's seat folder) becomes the
// symbol's figure repeated every width and cut at the line's end, each piece
// an entity of the line's layer and pen with a solid line type.
#include <cmath>

#include "drfcnv/seat.h"
#include "dxfoprm_fixture.h"

namespace {

using namespace dxfoprm_test;

// One written entity: its type and its numbers of groups 10, 20, 11, 21
// (points), 40 (radius), 50 and 51 (angles), in the order written.
struct Piece {
    std::string type;
    std::vector<double> nums;
};

// Splits the written groups into entities: each group 0 starts a new piece, typed by its value.
// Number groups are parsed with std::stod; any that come before the first group 0 are dropped, and
// all other codes are ignored.
std::vector<Piece> Pieces(const Groups& g) {
    std::vector<Piece> pieces;
    for (const auto& [code, value] : g) {
        if (code == 0) {
            pieces.push_back({value, {}});
        } else if (!pieces.empty() && (code == 10 || code == 20 || code == 11 || code == 21 || code == 40 ||
                                       code == 50 || code == 51)) {
            pieces.back().nums.push_back(std::stod(value));
        }
    }
    return pieces;
}

// Prints one piece per line, its type and then its numbers, so a failed comparison shows
// everything that was written.
std::string Show(const std::vector<Piece>& pieces) {
    std::ostringstream s;
    for (const Piece& p : pieces) {
        s << p.type;
        for (double v : p.nums) s << " " << v;
        s << "\n";
    }
    return s.str();
}

// Writes the given entries as the seat files named LSYMSEAT into test folder 72, where the
// expansion looks for them. The ASSERT_TRUE only returns from this helper, so a caller carries on
// after a failed write.
void WriteLineSeat(const std::vector<seat::Entry>& entries) {
    std::string folder;
    DRIVETESTDIRECTORY(72, folder);
    ASSERT_TRUE(seat::WriteFiles(folder, "LSYMSEAT", seat::MakeFiles(entries)));
}

// The symbol number goes into the line type negated, so symbol 4 becomes lno -4. Head layer 1 and
// pen 5 are the values the layer-and-pen test expects back as ROAD and colour 5.
shape_line SymbolLine(int16_t symno, double xs, double ys, double xe, double ye) {
    ltype lt{};
    lt.lno = static_cast<int16_t>(-symno);
    return shape_line{Head(PKD_Line, 1, 5), lt, xs, ys, xe, ye};
}

// Expands the line with a seat of the one symbol (number 4) in version 14.
std::vector<Piece> Expand(Fixture& f, const seat::Entry& symbol, const shape_line& line) {
    // The seat must be on disk before LSYMBOL_INIT opens it. After LSYMBOL_FINISH the symbol is no
    // longer found, so the expansion has to run between the two.
    WriteLineSeat({symbol});
    f.Start(14);
    LSYMBOL_INIT();
    EXPECT_TRUE(LSYMBOL_FOUND(4));
    CHANGE_PKD_LSYMBOL(f.cb, line, f.rtn);
    LSYMBOL_FINISH();
    return Pieces(f.Written());
}

// One table row: the symbol's width, height and primitives, the drawn line, and the pieces
// expected in written order.
struct ExpansionCase {
    const char* what;
    float width, height;
    std::vector<seat_prm_rec> prims;
    double xs, ys, xe, ye;  // the drawn line
    std::vector<Piece> want;
};

TEST(DxfLineSymbols, TheFigureRepeatsEveryWidthAndIsCutAtTheLinesEnd) {
    using seat::Arc;
    using seat::Circle;
    using seat::Line;
    using seat::Point;
    // For the circle at (9, 0) with radius 1.5, the end line x = 10 meets it at y = ±sqrt(1.25) ≈
    // ±1.118.
    const double cut = std::sqrt(1.5 * 1.5 - 1.0);         // where x = 10 crosses the circle (9, 0) r 1.5
    // atan2(1.118, 1) ≈ 48.19 degrees. The returning arc keeps the parts with x ≤ 10: from 48.19
    // to 90 degrees and from 270 to 311.81 degrees.
    const double deg = std::atan2(cut, 1.0) * 180 / M_PI;  // its angle seen from the centre
    // clang-format off
    const ExpansionCase cases[] = {
        {"width 3: the last copy cut at the end",
         3, 1, {Line(0, 0, 2, 0)}, 0, 0, 10, 0,
         {{"LINE", {0, 0, 2, 0}}, {"LINE", {3, 0, 5, 0}}, {"LINE", {6, 0, 8, 0}}, {"LINE", {9, 0, 10, 0}}}},
        {"width 5: an end on the end line is kept",
         5, 1, {Line(0, 0, 5, 0)}, 0, 0, 10, 0,
         {{"LINE", {0, 0, 5, 0}}, {"LINE", {5, 0, 10, 0}}}},
        {"height 0 still cuts",
         3, 0, {Line(0, 0, 2, 0)}, 0, 0, 10, 0,
         {{"LINE", {0, 0, 2, 0}}, {"LINE", {3, 0, 5, 0}}, {"LINE", {6, 0, 8, 0}}, {"LINE", {9, 0, 10, 0}}}},
        {"a turned line turns the figure",
         3, 1, {Line(0, 0, 2, 0)}, 5, 5, 5, 15,
         {{"LINE", {5, 5, 5, 7}}, {"LINE", {5, 8, 5, 10}}, {"LINE", {5, 11, 5, 13}}, {"LINE", {5, 14, 5, 15}}}},
        {"all copies of the first primitive before the second; a point beyond the end is dropped",
         4, 1, {Line(0, 0, 1, 0), Point(3, 1)}, 0, 0, 10, 0,
         {{"LINE", {0, 0, 1, 0}}, {"LINE", {4, 0, 5, 0}}, {"LINE", {8, 0, 9, 0}},
          {"POINT", {3, 1}}, {"POINT", {7, 1}}}},
        {"a point on the end line is kept",
         5, 1, {Point(5, 0)}, 0, 0, 10, 0,
         {{"POINT", {5, 0}}, {"POINT", {10, 0}}}},
        {"only the end cuts: parts behind the start and beside the line stay",
         5, 1, {Line(-1, 2, 0, 2)}, 0, 0, 10, 0,
         {{"LINE", {-1, 2, 0, 2}}, {"LINE", {4, 2, 5, 2}}}},
        {"a crossed circle becomes the arc through its rearmost point",
         4, 1, {Circle(2, 0, 1.5f)}, 0, 0, 10, 0,
         {{"CIRCLE", {2, 0, 1.5}}, {"CIRCLE", {6, 0, 1.5}}, {"ARC", {10, 0, 1.5, 90, 270}}}},
        {"a circle wholly beyond the end disappears",
         10, 1, {Circle(5, 0, 0.5f)}, 0, 0, 4, 0,
         {}},
        {"a returning arc gives two arcs, the returning piece first",
         10, 1, {Arc(9, -1.5f, 10.5f, 0, 9, 1.5f)}, 0, 0, 10, 0,
         {{"ARC", {9, 0, 1.5, deg, 90}}, {"ARC", {9, 0, 1.5, 270, 360 - deg}}}},
        {"an arc running out over the end is cut there",
         10, 1, {Arc(9, 0, 10, 1, 11, 0)}, 0, 0, 10, 0,
         {{"ARC", {10, 0, 1, 90, 180}}}},
        {"an arc wholly before the end is kept whole",
         10, 1, {Arc(1, 0, 2, 1, 3, 0)}, 0, 0, 10, 0,
         {{"ARC", {2, 0, 1, 0, 180}}}},
        {"a line of length 0 gives nothing",
         3, 1, {Line(0, 0, 2, 0), Circle(0, 0, 1)}, 7, 7, 7, 7,
         {}},
    };
    // clang-format on
    for (const ExpansionCase& c : cases) {
        // Tags every failure inside this iteration with the case's description.
        SCOPED_TRACE(c.what);
        // A fresh fixture per case, so neither written groups nor seat state carry over into the
        // next case.
        Fixture f;
        const std::vector<Piece> got =
            Expand(f, {4, "SYM", c.width, c.height, c.prims}, SymbolLine(4, c.xs, c.ys, c.xe, c.ye));
        // Stops on a count mismatch, so the index loop below never reads past the expected list.
        ASSERT_EQ(got.size(), c.want.size()) << Show(got);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, c.want[i].type) << Show(got);
            ASSERT_EQ(got[i].nums.size(), c.want[i].nums.size()) << Show(got);
            for (size_t k = 0; k < got[i].nums.size(); ++k)
                EXPECT_NEAR(got[i].nums[k], c.want[i].nums[k], 1e-5) << i << "/" << k << "\n" << Show(got);
        }
    }
}

// Width 5 on a line of length 10 gives two copies of each of the two primitives. That makes four
// entities, and each must carry layer ROAD, colour 5 and CONTINUOUS.
TEST(DxfLineSymbols, PiecesTakeTheLinesLayerAndPenAndASolidLineType) {
    Fixture f;
    f.DefineLayer(1, "ROAD", 0, 0);
    WriteLineSeat({{4, "SYM", 5, 1, {seat::Line(1, 0, 4, 0), seat::Circle(2, 0, 0.5f)}}});
    f.Start(14, COORD_PAPER, 1);
    LSYMBOL_INIT();
    CHANGE_PKD_LSYMBOL(f.cb, SymbolLine(4, 0, 0, 10, 0), f.rtn);
    LSYMBOL_FINISH();
    const Groups g = f.Written();
    EXPECT_EQ(CountOf(g, 0, "LINE"), 2);
    EXPECT_EQ(CountOf(g, 0, "CIRCLE"), 2);
    EXPECT_EQ(ValuesOf(g, 8), std::vector<std::string>(4, "ROAD"));
    EXPECT_EQ(ValuesOf(g, 62), std::vector<std::string>(4, "5"));
    EXPECT_EQ(ValuesOf(g, 6), std::vector<std::string>(4, "CONTINUOUS"));
}

// A symbol without width would never move along the line, and one far too
// narrow for it (or of too many primitives) would write pieces without end:
// the line is drawn solid instead, once logged per symbol.
TEST(DxfLineSymbols, ASymbolWithoutUsableWidthDrawsTheLineSolid) {
    // The five solid cases are: a width of zero, a negative width, a tiny width, a width far too
    // small for the line's length, and a symbol of 200 primitives. The last case, width 0.5 on
    // length 10, expands normally.
    struct Case {
        float width;
        double length;
        size_t points;  // primitives of the symbol
        bool solid;
    } cases[] = {{0, 10, 1, true},      {-2, 10, 1, true},   {1e-6f, 10, 1, true},
                 {1e-3f, 1e4, 1, true}, {1, 1e4, 200, true}, {0.5f, 10, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " " + std::to_string(c.length) + " " +
                     std::to_string(c.points));
        Fixture f;
        WriteLineSeat({{4, "SYM", c.width, 1, std::vector<seat_prm_rec>(c.points, seat::Point(0, 0))}});
        f.Start(12);
        LSYMBOL_INIT();
        // Two lines with the same symbol, so the log check below can show that the fallback is
        // logged only once per symbol.
        CHANGE_PKD_LSYMBOL(f.cb, SymbolLine(4, 0, 0, c.length, 0), f.rtn);
        CHANGE_PKD_LSYMBOL(f.cb, SymbolLine(4, 0, 5, c.length, 5), f.rtn);
        LSYMBOL_FINISH();
        const Groups g = f.Written();
        // Reads the run's log file, where the fallback leaves its entry.
        const std::string log = ReadBytes(win::MapPath(LOG_FILE_NAME()));
        if (c.solid) {
            EXPECT_EQ(CountOf(g, 0, "LINE"), 2);
            EXPECT_EQ(CountOf(g, 0, "POINT"), 0);
            EXPECT_EQ(ValuesOf(g, 6), std::vector<std::string>(2, "CONTINUOUS"));
            const std::string entry = "DXF: line symbol 4 of width";
            // The entry must appear, and a second search starting one byte past the first hit must
            // find nothing.
            ASSERT_NE(log.find(entry), std::string::npos) << log;
            EXPECT_EQ(log.find(entry, log.find(entry) + 1), std::string::npos) << log;
        } else {
            EXPECT_EQ(CountOf(g, 0, "LINE"), 0);
            // 10 / 0.5 = 20 copies of the single point on each of the two lines.
            EXPECT_EQ(CountOf(g, 0, "POINT"), 2 * 20);
            EXPECT_EQ(log.find("DXF: line symbol"), std::string::npos) << log;
        }
    }
}

// The seat holds symbols 4 and 9, and symbol 9 has no primitives. Lookups work only between
// LSYMBOL_INIT and LSYMBOL_FINISH.
TEST(DxfLineSymbols, TheSeatTellsWhichSymbolsItHolds) {
    Fixture f;
    WriteLineSeat({{4, "SYM", 5, 1, {seat::Point(0, 0)}}, {9, "OTHER", 2, 1, {}}});
    f.Start(14);
    EXPECT_FALSE(LSYMBOL_FOUND(4)) << "no seat open";
    LSYMBOL_INIT();
    EXPECT_TRUE(LSYMBOL_FOUND(4));
    EXPECT_TRUE(LSYMBOL_FOUND(9));
    EXPECT_FALSE(LSYMBOL_FOUND(5));
    // A symbol the seat lacks writes nothing.
    CHANGE_PKD_LSYMBOL(f.cb, SymbolLine(5, 0, 0, 10, 0), f.rtn);
    LSYMBOL_FINISH();
    EXPECT_FALSE(LSYMBOL_FOUND(4));
    // Symbol 5 is absent, so the whole run writes no groups at all.
    EXPECT_TRUE(f.Written().empty());
    double a = 1, b = 2;
    // SWAP exchanges the two doubles in place.
    SWAP(a, b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

}  // namespace
