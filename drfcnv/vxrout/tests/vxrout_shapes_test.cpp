// The VXR writer's curves, filled and hatched areas, symbol patterns and line
// symbols with the bound on what they expand to, and the lines of line
// symbols the seat lacks, left out and counted.
#include <algorithm>
#include <cmath>

#include "drfcnv/convmods.h"
#include "drfcnv/geom.h"
#include "drfcnv/seat.h"
#include "drfcnv/xdrfcnv.h"
#include "drivecheck/drivecheck.h"
#include "vxrout_fixture.h"

namespace {

using Lines = std::vector<std::string>;

size_t Vertices(const Lines& lines) {
    size_t n = 0;
    for (const auto& l : lines)
        if (!l.empty() && (l[0] == '-' || (l[0] >= '0' && l[0] <= '9'))) ++n;
    return n;
}

TEST_F(VxrOutDraft, EllipseDivisionsFollowTheChordAndStopAt900) {
    const int16_t laid = Line(1, 0);
    const struct {
        double rx, ry, angs, ange;
        uint8_t dir;
        int32_t divisions;
    } cases[] = {
        {10, 5, 0, drfcnv::kHalfPi, 1, 79},     // round(10 x 1.5708 / 0.2)
        {100, 100, 0, drfcnv::kTwoPi, 1, 900},  // round(3141.6) is above 900
        {5, 10, 0, drfcnv::kHalfPi, 0, 236},    // clockwise: the other three quarters
        {0.01, 0.01, 0, 0.5, 1, 2},             // at least 2
    };
    for (const auto& c : cases) {
        const int32_t p =
            Put(ellipse_rec{PKD_ELLIPSE, 1, 1, laid, 0, 0, c.rx, c.ry, 0, c.angs, c.ange, c.dir});
        const Lines lines = Groups({p});
        EXPECT_EQ(VXROUT_LAST_DIVISIONS(), c.divisions) << c.rx;
        EXPECT_EQ(Starting(lines, "POLYS").size(), 1u);
        EXPECT_EQ(Vertices(lines), static_cast<size_t>(c.divisions) + 1) << c.rx;
    }
}

TEST_F(VxrOutDraft, BezierSegmentsShareThe900Points) {
    const int16_t laid = Line(1, 0);
    const coord_rec pts[] = {{0, 0},      {100, 200}, {200, 200}, {300, 0},   {400, -200},
                             {500, -200}, {600, 0},   {700, 200}, {800, 200}, {900, 0}};
    const int32_t p = Put(bezier_rec{PKD_BEZIER, 1, 1, laid, 10, 1, 0}, pts, sizeof pts);  // 160 bytes
    const Lines lines = Groups({p});
    EXPECT_EQ(VXROUT_BEZIER_LIMIT(), 270);  // round(900 / (160 / 48))
    // Three segments of 271 points each; the two joints are written once.
    EXPECT_EQ(Vertices(lines), 3u * 271u - 2u);
    const int32_t short_one = Put(bezier_rec{PKD_BEZIER, 1, 1, laid, 3, 1, 0}, pts, 3 * sizeof(coord_rec));
    EXPECT_EQ(Groups({short_one}), Lines{"SOU,1"}) << "fewer than 64 bytes: nothing";
}

class VxrOutHatch : public VxrOutDraft {
protected:
    // A hatched area whose block has `lines` line members and the arcs.
    int32_t Hatch(int32_t lines, const std::vector<ellipse_rec>& arcs) {
        std::vector<int32_t> m;
        for (int32_t i = 0; i < lines; ++i) {
            const double y = i;
            m.push_back(Put(line_rec{PKD_Line + 50, 1, 1, 0, 0, y, 1, y}));
        }
        for (const auto& e : arcs) m.push_back(Put(e));
        const int32_t block = Put(block_rec{PKD_BLOCK, 0, static_cast<int32_t>(m.size()), 0, 0, 1, 1},
                                  m.data(), m.size() * sizeof(int32_t));
        fill_dat own{};
        own.bound_kind = 4;
        own.circle = {0, 0, 1};
        return Put(fill2_rec{PKD_FILL2, 1, 1, 0, ATT_FACE(cb_, 3, 1), 0, 0, block}, &own, sizeof own);
    }
};

TEST_F(VxrOutHatch, AreasOfMoreThan999ElementsWriteOnlyTheirAttributes) {
    const Lines lines = Groups({Hatch(1000, {})});
    EXPECT_TRUE(Starting(lines, "FILLS").empty());
    EXPECT_EQ(Starting(lines, "PCOL"), Lines{"PCOL,3"});
}

TEST_F(VxrOutHatch, AnAreaWithoutItsBlockWritesOnlyItsAttributes) {
    fill_dat own{};
    own.bound_kind = 4;
    own.circle = {5, 5, 3};
    auto area = [&](int32_t block) {
        return Put(fill2_rec{PKD_FILL2, 1, 1, 0, ATT_FACE(cb_, 3, 1), 0, 0, block}, &own, sizeof own);
    };
    const int32_t deleted = Put(block_rec{PKD_BLOCK, 0, 0, 0, 0, 1, 1});
    ASSERT_EQ(DB_IDDEL(cb_, deleted), 0);
    const int32_t not_a_block = PutLine(Line(1, 0), 0, 0, 1, 1);
    struct Case {
        const char* what;
        int32_t block;
    };
    for (const Case c :
         {Case{"missing", 99}, Case{"deleted", deleted}, Case{"not a block", not_a_block}, Case{"none", 0}}) {
        const Lines lines = Groups({area(c.block)});
        EXPECT_TRUE(Starting(lines, "FILL").empty()) << c.what;
        EXPECT_EQ(Starting(lines, "PCOL"), Lines{"PCOL,3"}) << c.what;
    }
}

TEST_F(VxrOutHatch, CurvesShareWhatTheLinesLeaveOf999) {
    const ellipse_rec arc{PKD_ELLIPSE + 50, 1, 1, 0, 0, 0, 10, 5, 0, 0, drfcnv::kHalfPi, 1};
    const Lines lines = Groups({Hatch(990, {arc, arc, arc})});
    // dividecnt (999 - 993) div 3 = 2: three points, two lines per arc.
    EXPECT_EQ(Starting(lines, "FILL_").size(), 1u + 990u + 3u * 2u);
    EXPECT_EQ(Starting(lines, "FILL_CIR"), Lines{"FILL_CIR,0.00000,0.00000,1.00000"});
    EXPECT_EQ(lines.back(), "FILLE");
}

TEST_F(VxrOutHatch, TheChordOfARotatedEllipticArcIsRotated) {
    // 997 lines and one arc: dividecnt 1, so the arc is its chord.
    const ellipse_rec arc{PKD_ELLIPSE + 50, 1, 1, 0, 0, 0, 10, 5, drfcnv::kPi, 0, drfcnv::kHalfPi, 1};
    const Lines lines = Groups({Hatch(997, {arc})});
    ASSERT_EQ(Starting(lines, "FILL_").size(), 1u + 997u + 1u);
    EXPECT_EQ(Starting(lines, "FILL_LINE").back(), "FILL_LINE,-10.00000,0.00000,0.00000,-5.00000");
}

TEST_F(VxrOutDraft, FilledAreasSkipEmptyAndUnknownElements) {
    std::vector<fill_dat> els(4);
    els[0].bound_kind = 2;
    els[0].line = {1, 1, 1, 1};  // zero length
    els[1].bound_kind = 3;
    els[1].arc = {0, 0, 0, 0, 10, 0};  // its middle repeats its start
    els[2].bound_kind = 9;             // unknown
    els[3].bound_kind = 4;
    els[3].circle = {1, 2, 3};
    const int32_t p =
        Put(fill_rec{PKD_FILL, 1, 1, 0, ATT_FACE(cb_, 3, 1)}, els.data(), els.size() * sizeof(fill_dat));
    const Lines lines = Groups({p});
    EXPECT_EQ(Starting(lines, "FILL"), (Lines{"FILLS", "FILL_LINE,0.00000,0.00000,10.00000,0.00000",
                                              "FILL_CIR,1.00000,2.00000,3.00000", "FILLE"}));
}

class VxrOutSeats : public VxrOutDraft {
protected:
    void SetUp() override {
        VxrOutDraft::SetUp();
        DRIVETESTDIRECTORY(72, seat_);
        using seat::Entry;
        ASSERT_TRUE(
            seat::WriteFiles(seat_, "SYMBSEAT",
                             seat::MakeFiles({
                                 Entry{5, "CIRCLE", 0.5f, 0.25f, {seat::Circle(1, 1, 2), seat::Point(9, 9)}},
                                 Entry{6, "ARC", 0, 0, {seat::Arc(1, 0, 0, 1, -0.6f, -0.8f)}},
                                 Entry{7, "DOT", 0, 0, {seat::Point(1, 1)}},
                             })));
        ASSERT_TRUE(seat::WriteFiles(
            seat_, "LSYMSEAT",
            seat::MakeFiles({
                Entry{1, "柵", 5, 1, {seat::Line(1, 0, 4, 0), seat::Point(3, 0)}},
                Entry{2, "ZERO", 0, 1, {seat::Line(1, 0, 4, 0)}},
                Entry{3, "ARC", 5, 1, {seat::Arc(10, 0, 11, 1, 12, 0), seat::Circle(11, 0, 2)}},
            })));
    }
    int32_t Symbol(int16_t symno) {
        return Put(usymbol_rec{PKD_USymbol, 1, 1, ATT_SYMB(cb_, 1, -1, 2.0), symno, 10, 20, 0});
    }
    Lines Patterns() {
        std::string out;
        VXROUT_CAPTURE(&out);
        ENHSYMBOLPATTERNGETWRITE(cb_, PKD_USymbol);
        VXROUT_CAPTURE(nullptr);
        return Split(out);
    }
    std::string seat_;
};

TEST_F(VxrOutSeats, SymbolPatternsOncePerNumberWithTheirBoxes) {
    Symbol(5);
    Symbol(9);  // not in the seat: no pattern
    Symbol(5);
    Symbol(7);
    Symbol(6);
    const Lines lines = Patterns();
    ASSERT_EQ(Starting(lines, "SYMBS"), (Lines{"SYMBS,5,\"CIRCLE\"", "SYMBS,7,\"DOT\"", "SYMBS,6,\"ARC\""}));
    EXPECT_EQ(lines[1], "BPOINT,0.50000,0.25000");
    EXPECT_EQ(lines[2], "BRECT,4.00000,4.00000");
    EXPECT_EQ(lines[3], "PCIRC,1.00000,1.00000,2.00000");
    EXPECT_EQ(lines[4], "SYMBE");                  // the point is neither in the box nor written
    EXPECT_EQ(lines[7], "BRECT,0.00000,0.00000");  // nothing to box
    // The arc adds the quadrant points (0, 1) and (-1, 0): 2 wide (a hair
    // below prints as 1.99999), 1.8 high.
    const std::string arc_box = Starting(lines, "BRECT").back();
    EXPECT_TRUE(arc_box == "BRECT,2.00000,1.80000" || arc_box == "BRECT,1.99999,1.80000") << arc_box;
    EXPECT_EQ(Starting(lines, "PARC"), Lines{"PARC,1.00000,0.00000,0.00000,1.00000,-0.60000,-0.80000"});
    // Any other kind opens no seat and writes nothing.
    std::string out;
    VXROUT_CAPTURE(&out);
    EXPECT_EQ(ENHSYMBOLPATTERNGETWRITE(cb_, PKD_Line), 0);
    VXROUT_CAPTURE(nullptr);
    EXPECT_TRUE(out.empty());
}

TEST_F(VxrOutSeats, LineSymbolsRepeatTheirPatternAndCutItAtTheEnd) {
    const int16_t kind2 = Line(1, 2, {1, 1});
    const int32_t before = PutLine(kind2, 0, 0, 1, 0);
    const int32_t p = PutLine(Line(1, -1), 0, 0, 12, 0);
    const Lines lines = Groups({before, p});
    const Lines group(std::find(lines.begin(), lines.end(), "SETS,2,\"柵\""), lines.end());
    EXPECT_EQ(group, (Lines{"SETS,2,\"柵\"", "BPOLYS", "0.00000,0.00000", "12.00000,0.00000", "BPOLYE",
                            "SEN,0", "SENEX,\"\",0", "LINE,1.00000,0.00000,4.00000,0.00000",
                            "LINE,6.00000,0.00000,9.00000,0.00000", "LINE,11.00000,0.00000,12.00000,0.00000",
                            "DOWN,3.00000,0.00000", "DOWN,8.00000,0.00000", "SETE"}));
    EXPECT_FALSE(IS_SETPRM_WRITING());
    // Along a line upwards, the pattern turns with it.
    const Lines up = Groups({PutLine(Line(1, -1), 0, 0, 0, 12)});
    EXPECT_EQ(Starting(up, "LINE").front(), "LINE,0.00000,1.00000,0.00000,4.00000");
}

TEST_F(VxrOutSeats, LineSymbolsOfWidthZeroOrUnknownNumbers) {
    const Lines zero = Groups({PutLine(Line(1, -2), 0, 0, 12, 0)});
    EXPECT_EQ(Starting(zero, "LINE"), Lines{"LINE,1.00000,0.00000,4.00000,0.00000"}) << "written once";
    const size_t logged = Log().size();
    EXPECT_EQ(Groups({PutLine(Line(1, -8), 0, 0, 12, 0)}), Lines{"SOU,1"}) << "not in the seat: left out";
    EXPECT_NE(Log().find("VXR: line symbol 8 is not in the line-symbol seat: its lines are left out", logged),
              std::string::npos)
        << Log();
}

// The lines of line symbols the seat lacks are left out of the file: each
// symbol's reason is logged once, and the conversion's count of what it left
// out at its end; the rest of the file is whole and the conversion succeeds.
TEST_F(VxrOutSeats, LinesWhoseLineSymbolTheSeatLacksAreCounted) {
    PutLine(Line(1, -8), 0, 0, 12, 0);
    PutLine(Line(1, 0), 0, 10, 100, 10);
    PutLine(Line(1, -8), 0, 20, 12, 20);
    PutLine(Line(1, -9), 0, 30, 12, 30);
    const size_t logged = Log().size();
    int32_t rtn = -1;
    VXROUTCONVERTMAIN(cb_, "C:\\OUT\\L.VXR", rtn);
    ASSERT_EQ(rtn, 0);
    std::string bytes;
    win::ReadWholeFile("C:\\OUT\\L.VXR", bytes);
    EXPECT_EQ(Starting(Split(bytes), "LINE"), Lines{"LINE,0.00000,10.00000,100.00000,10.00000"});
    const std::string log = Log().substr(logged);
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("VXR: line symbol 8 is not in the line-symbol seat"), 1u) << log;
    EXPECT_EQ(count("VXR: line symbol 9 is not in the line-symbol seat"), 1u) << log;
    EXPECT_EQ(count("VXR: kind 2 not written: 3\r\n"), 1u) << log;
}

// The lines of the line-symbol groups of a file, and their bytes with
// their line ends.
std::pair<int64_t, int64_t> Expanded(const Lines& lines) {
    int64_t n = 0, bytes = 0;
    bool in = false;
    for (const auto& l : lines) {
        in = in || l.rfind("SETS,2,", 0) == 0;
        if (!in) continue;
        ++n;
        bytes += static_cast<int64_t>(l.size()) + 2;
        in = l != "SETE";
    }
    return {n, bytes};
}

TEST_F(VxrOutSeats, LineSymbolsPastTheBoundOfOneConversionFailIt) {
    auto convert = [&](int lines, double length) {
        DB_CLOSE(cb_);
        std::filesystem::remove(root_.DriveC() / "T.DRF");
        EXPECT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\T.DRF", 32000), 0);
        DEF_LAYER(cb_, 1, "LAYER001", 1, 0, lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0});
        const int16_t laid = Line(1, -1);
        for (int i = 0; i < lines; ++i) PutLine(laid, 0, i, length, i);
        EXPECT_TRUE(win::WriteFileAtomic("C:\\OUT\\L.VXR", "old"));
        int32_t rtn = -1;
        VXROUTCONVERTMAIN(cb_, "C:\\OUT\\L.VXR", rtn);
        return rtn;
    };
    auto output = [] {
        std::string bytes;
        win::ReadWholeFile("C:\\OUT\\L.VXR", bytes);
        return bytes;
    };
    // Twenty lines of pattern 1 (W 5) and length 12: three copies each.
    ASSERT_EQ(convert(20, 12), 0);
    const std::string whole = output();
    ASSERT_EQ(Starting(Split(whole), "SETS,2,").size(), 20u);
    const auto [lines, bytes] = Expanded(Split(whole));
    struct Case {
        int64_t lines, bytes;
        int32_t code;
    };
    const Case cases[] = {
        {lines, 0, 0},  // just within: written whole
        {lines - 1, 0, XDRFCNV::DXFOUT_ERROR_BREAKDOWN},
        {0, bytes, 0},
        {0, bytes - 1, XDRFCNV::DXFOUT_ERROR_BREAKDOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, " + std::to_string(c.bytes) + " bytes");
        VXROUT_LIMITS_SET(c.lines, c.bytes);
        EXPECT_EQ(convert(20, 12), c.code);
        VXROUT_LIMITS_SET(0, 0);
        EXPECT_EQ(output(), c.code == 0 ? whole : "old");
    }
    // One line of 1e8 would be twenty million copies of each primitive: it
    // fails at once, before anything of it is written.
    EXPECT_EQ(convert(1, 1e8), XDRFCNV::DXFOUT_ERROR_BREAKDOWN);
    EXPECT_EQ(output(), "old");
}

TEST_F(VxrOutSeats, PatternArcsAndCirclesAreCutAtTheLineEnd) {
    // Arc from (10,0) over (11,1) to (12,0) and a circle about (11,0) of
    // radius 2, on a line of 11: both are cut at x = 11.
    const Lines lines = Groups({PutLine(Line(1, -3), 0, 0, 11, 0)});
    const Lines arcs = Starting(lines, "ARC");
    ASSERT_EQ(arcs.size(), 2u);
    // The clockwise arc runs counter-clockwise from (12, 0): the portion left of
    // the cut goes from the crossing (11, 1) to (10, 0).
    EXPECT_EQ(arcs[0], "ARC,11.00000,1.00000,10.29289,0.70710,10.00000,0.00000");
    // The left half of the circle, from its top over its leftmost point (the
    // bottom's y a hair above -2 is truncated).
    EXPECT_EQ(arcs[1], "ARC,11.00000,2.00000,9.00000,0.00000,11.00000,-1.99999");
    EXPECT_TRUE(Starting(lines, "CIR").empty());
}

}  // namespace
