// Tests of the INSERT entities of composite texts, plot marks and symbols, the
// symbol and plot-mark blocks drawn from a fixture symbol seat and the mark
// shapes, and the HATCH, SOLID and dot fills.
#include <cmath>

#include "drfcnv/seat.h"
#include "dxfoprm_fixture.h"

namespace {

using namespace dxfoprm_test;

// The groups from the first group 0 with the value to the next group 0.
Groups EntityOf(const Groups& g, const std::string& type, int nth = 0) {
    // The post-decrement runs only on matching heads, because of && short-circuiting, so nth=1
    // skips the first match and returns the second. If there is no such entity, the result is
    // empty.
    for (size_t i = 0; i < g.size(); ++i) {
        if (g[i].first == 0 && g[i].second == type && nth-- == 0) {
            Groups e{g[i]};
            // The entity keeps its own group 0 and stops before the next group 0 or at the end.
            for (size_t k = i + 1; k < g.size() && g[k].first != 0; ++k) e.push_back(g[k]);
            return e;
        }
    }
    return {};
}

std::string ValueOf(const Groups& g, int code) {
    const auto v = ValuesOf(g, code);
    return v.empty() ? "<none>" : v.front();
}

// A missing code gives g.size(). A comparison such as IndexOf(x,100)+1 < IndexOf(x,62) then fails,
// because size()+1 can never be smaller.
size_t IndexOf(const Groups& g, int code) {
    for (size_t i = 0; i < g.size(); ++i)
        if (g[i].first == code) return i;
    return g.size();
}

TEST(DxfInserts, MarkRotationIsZeroInPaperModeAndTheLayersRotationInEntityMode) {
    for (int16_t mode : {COORD_PAPER, COORD_ENTITY}) {
        Fixture f;
        f.DefineLayer(1, "ROAD", 0, 0, 1.0, 0.5);  // turned by 0.5 radians
        f.Start(14, mode);
        PKD_MARK_PUT(f.cb, shape_mark{Head(PKD_MARK), 3, 2.0, 10, 20}, f.rtn);
        const Groups e = EntityOf(f.Written(), "INSERT");
        EXPECT_EQ(ValueOf(e, 2), "QOB-PLOTMK3");
        EXPECT_EQ(ValueOf(e, 41), ValueOf(e, 42));
        const double rot = std::stod(ValueOf(e, 50));
        if (mode == COORD_PAPER) {
            EXPECT_EQ(ValueOf(e, 50), "0.000000");
            EXPECT_EQ(ValueOf(e, 41), "2.000000");
        } else {
            // Entity coordinates are the paper's turned back by the layer's
            // 0.5 radians.
            EXPECT_NEAR(rot, 360.0 - 0.5 * 180 / M_PI, 1e-4) << rot;
            EXPECT_EQ(ValueOf(e, 41), "2.000000");
        }
    }
}

// CSTRINGBLOCKINIT restarts the composite-text block numbering, so this insert's block is
// QOB-CSTRNG0. CSTRINGBLOCKFINISH closes the same span at the end.
TEST(DxfInserts, SymbolScaleAndCompositeTextScaleRotationAndGroupOrder) {
    Fixture f;
    f.Start(14);
    // Block names count from the unit's start, whatever ran before.
    CSTRINGBLOCKINIT();
    PKD_USYMB_PUT(f.cb, shape_usymbol{Head(PKD_USymbol), 2.5, 12, 5, 6, 0}, f.rtn);
    PKD_CSTRING_PUT(f.cb, shape_cstring{Head(PKD_CSTRING), 0, 10.0, 40, 20, 0.3}, "境界", f.rtn);
    const Groups g = f.Written();
    const Groups sym = EntityOf(g, "INSERT", 0);
    EXPECT_EQ(ValueOf(sym, 2), "QOB-SYMBOL12");
    EXPECT_EQ(ValueOf(sym, 41), "2.500000");
    EXPECT_EQ(ValueOf(sym, 42), "2.500000");
    // The symbol: marker before colour; the composite text: colour, line
    // type, then the marker.
    EXPECT_LT(IndexOf(sym, 100) + 1, IndexOf(sym, 62));
    const Groups cs = EntityOf(g, "INSERT", 1);
    EXPECT_EQ(ValueOf(cs, 2), "QOB-CSTRNG0");
    EXPECT_EQ(ValueOf(cs, 41), "1.000000");
    EXPECT_EQ(ValueOf(cs, 42), "1.000000");
    EXPECT_EQ(ValueOf(cs, 50), "0.000000");
    EXPECT_LT(IndexOf(cs, 62), IndexOf(cs, 6));
    // The composite text has exactly two group 100 markers, and the one straight after its line
    // type is AcDbBlockReference.
    ASSERT_EQ(ValuesOf(cs, 100).size(), 2u);
    EXPECT_EQ(cs[IndexOf(cs, 6) + 1], (std::pair<int, std::string>{100, "AcDbBlockReference"}));
    CSTRINGBLOCKFINISH();
}

class DxfSeatBlocks : public ::testing::Test {
protected:
    // A seat holding symbol 12: base point (1.5, -2.25), a point, a line, a
    // primitive of an unknown kind, an arc and a circle.
    void WriteSeat() {
        std::string seat_dir, work_dir;
        DRIVETESTDIRECTORY(72, seat_dir);
        DRIVETESTDIRECTORY(3, work_dir);
        // The mapped seat folder is created before seat::WriteFiles writes into it. ASSERT_TRUE in
        // this void helper ends only the helper, not the test.
        std::filesystem::create_directories(win::MapPath(seat_dir));
        seat::Entry e;
        e.symno = 12;
        e.name = "KUI";
        e.x = 1.5f, e.y = -2.25f;
        seat_prm_rec odd = seat::Point(0, 0);
        odd.kind = 7;  // no DXF form
        e.prims = {seat::Point(1, 1), seat::Line(0, 0, 100, 0), odd, seat::Arc(1, 0, 0, 1, -1, 0),
                   seat::Circle(0, 0, 50)};
        ASSERT_TRUE(seat::WriteFiles(seat_dir, "SYMBSEAT", seat::MakeFiles({e})));
    }
};

TEST_F(DxfSeatBlocks, SymbolAndMarkBlocksFromTheSeatAndShapesUnconvertedInEntityMode) {
    for (int16_t version : {12, 14}) {
        Fixture f;
        WriteSeat();
        f.DefineLayer(1, "ROAD", 100, 100, 2.0);
        f.Start(version, COORD_ENTITY);
        std::string name;
        // Four blocks are queued: symbol 12 (in the seat), symbol 99 (not in it), mark 1 and mark
        // 20. BLOCK_ADD_PUT then writes them all in queue order.
        for (auto [kind, no] : {std::pair<int8_t, int16_t>{SYMBOL_KIND, 12}, {SYMBOL_KIND, 99}, {PLOTMK_KIND, 1},
                                {PLOTMK_KIND, 20}})
            BLOCK_BUFF_PUT(kind, no, name);
        BLOCK_ADD_PUT(f.cb, f.rtn);
        const Groups g = f.Written();
        // In versions above 12, two other BLOCKs come before the queued ones, so the index is
        // shifted by 2.
        auto block = [&](int nth) { return EntityOf(g, "BLOCK", nth + (version > 12 ? 2 : 0)); };
        const Groups sym = block(0);
        EXPECT_EQ(ValueOf(sym, 2), "QOB-SYMBOL12");
        EXPECT_EQ(ValueOf(sym, 70), "    64");
        // The base point is the seat's (1.5, -2.25) as stored, even though entity mode and layer
        // 1's scale of 2 and origin of (100, 100) are active.
        EXPECT_EQ(ValueOf(sym, 10), "1.500000");
        EXPECT_EQ(ValueOf(sym, 20), "-2.250000");
        EXPECT_EQ(ValueOf(sym, 30), "0.0");
        // The block head carries one handle in version 14 and none in 12.
        EXPECT_EQ(CountOf(sym, 5, ValueOf(sym, 5)), version > 12 ? 1 : 0);
        // Its contents: seat values as they are, the unknown kind left out.
        EXPECT_EQ(ValueOf(EntityOf(g, "LINE"), 11), "100.000000");
        EXPECT_EQ(ValueOf(EntityOf(g, "CIRCLE"), 40), "50.000000");
        EXPECT_EQ(ValueOf(EntityOf(g, "CIRCLE"), 8), "0");
        EXPECT_EQ(ValueOf(EntityOf(g, "CIRCLE"), 62), "0");
        EXPECT_FALSE(EntityOf(g, "POINT").empty());
        EXPECT_FALSE(EntityOf(g, "ARC").empty());
        // Symbol 99 is not in the seat, mark 20 has no shape: empty blocks.
        for (int nth : {1, 3}) {
            const Groups b = block(nth);
            EXPECT_EQ(ValueOf(b, 70), "    64");
            EXPECT_FALSE(EntityOf(g, "ENDBLK", nth + (version > 12 ? 2 : 0)).empty());
        }
        EXPECT_EQ(ValueOf(block(1), 2), "QOB-SYMBOL99");
        EXPECT_EQ(ValueOf(block(3), 2), "QOB-PLOTMK20");
        const Groups mark = block(2);
        EXPECT_EQ(ValueOf(mark, 2), "QOB-PLOTMK1");
        EXPECT_EQ(ValueOf(mark, 10), "0.0");
        EXPECT_EQ(ValueOf(mark, 20), "0.0");
        EXPECT_EQ(ValueOf(mark, 30), "0.0");
        // Exactly two POINTs appear: the seat's point in symbol 12 and the shape of mark 1.
        EXPECT_EQ(CountOf(g, 0, "POINT"), 2);  // the symbol's and mark 1's
        // Block writing must leave NON_COORD_TRAN false, or later entities would go out
        // unconverted.
        EXPECT_FALSE(NON_COORD_TRAN);
    }
}

// Each fill is started, given one boundary and ended. The circle becomes one path (93=1) with one
// arc edge (72=2) running from 0 to 360 degrees, counterclockwise (73=1).
TEST(DxfFills, HatchOfOneCircleAndOfAClockwiseArc) {
    Fixture f;
    f.Start(14);
    shape_fill rec{Head(PKD_FILL), Solid(), 3, 0};
    fill_dat circle{};
    circle.bound_kind = PKD_Circle;
    circle.circle = {5, 5, 2};
    PKD_FILL_PUTS(f.cb, rec, 1, f.rtn);
    PKD_FILL_PUTM(f.cb, rec, circle, f.rtn);
    PKD_FILL_PUTE(f.cb, f.rtn);
    fill_dat arc{};
    arc.bound_kind = PKD_Arch;
    arc.arc = {1, 0, 0, -1, -1, 0};
    PKD_FILL_PUTS(f.cb, rec, 1, f.rtn);
    PKD_FILL_PUTM(f.cb, rec, arc, f.rtn);
    PKD_FILL_PUTE(f.cb, f.rtn);
    const Groups g = f.Written();
    const Groups h1 = EntityOf(g, "HATCH", 0);
    EXPECT_EQ(ValueOf(h1, 2), "SOLID");
    EXPECT_EQ(ValueOf(h1, 93), "     1");
    EXPECT_EQ(ValueOf(h1, 72), "     2");
    EXPECT_EQ(ValueOf(h1, 50), "0.000000");
    EXPECT_EQ(ValueOf(h1, 51), "360.000000");
    EXPECT_EQ(ValueOf(h1, 73), "     1");
    const Groups h2 = EntityOf(g, "HATCH", 1);
    // The arc boundary is written from 360 to 540 degrees with 73=0 and radius 1.
    EXPECT_EQ(ValueOf(h2, 50), "360.000000");
    EXPECT_EQ(ValueOf(h2, 51), "540.000000");
    EXPECT_EQ(ValueOf(h2, 73), "     0");
    EXPECT_EQ(ValuesOf(h2, 40).front(), "1.000000");
}

// The corners are (i, i*i). Two corners write nothing, so only two SOLIDs appear. Three corners
// (0,0), (1,1), (2,4) repeat the third: 12 and 13 are both 2, and 23 is 4.
TEST(DxfFills, SolidOfThreeCornersRepeatsTheThirdAndFewerWriteNothing) {
    Fixture f;
    f.Start(14);
    shape_fill rec{Head(PKD_FILL), Solid(), 3, 0};
    for (int corners : {2, 3, 5}) {
        PKD_FILL_PUTS_SOLID(f.cb, f.rtn);
        for (int i = 0; i < corners; ++i) PKD_FILL_PUTM_SOLID(f.cb, rec, i, i * i, f.rtn);
        PKD_FILL_PUTE_SOLID(f.cb, rec, f.rtn);
    }
    const Groups g = f.Written();
    EXPECT_EQ(CountOf(g, 0, "SOLID"), 2);
    const Groups three = EntityOf(g, "SOLID", 0);
    EXPECT_EQ(ValueOf(three, 12), "2.000000");
    EXPECT_EQ(ValueOf(three, 13), "2.000000");
    EXPECT_EQ(ValueOf(three, 23), "4.000000");
    const Groups four = EntityOf(g, "SOLID", 1);  // corners 3 and 4 exchanged
    EXPECT_EQ(ValueOf(four, 12), "3.000000");
    EXPECT_EQ(ValueOf(four, 13), "2.000000");
}

// A dot at (10, 5) of width 2 becomes two vertices at x = 10-1 and 10+1, each with bulge 1 (a half
// circle), and is closed (70=1). Version 12 writes the same as a POLYLINE with two VERTEX entities
// and a SEQEND.
TEST(DxfFills, DotIsAClosedWidePolylineOfTwoHalfCircles) {
    for (int16_t version : {12, 14}) {
        Fixture f;
        f.Start(version);
        shape_fill rec{Head(PKD_FILL), Solid(), 3, 0};
        PKD_FILL_PUT_DOT(f.cb, rec, 10, 5, 2, f.rtn);
        const Groups g = f.Written();
        if (version == 14) {
            const Groups e = EntityOf(g, "LWPOLYLINE");
            EXPECT_EQ(ValueOf(e, 43), "2.000000");
            EXPECT_EQ(ValuesOf(e, 10), (std::vector<std::string>{"9.000000", "11.000000"}));
            EXPECT_EQ(ValuesOf(e, 42), (std::vector<std::string>{"1.000000", "1.000000"}));
            EXPECT_EQ(ValueOf(e, 70), "     1");
        } else {
            EXPECT_EQ(CountOf(g, 0, "VERTEX"), 2);
            EXPECT_EQ(ValueOf(EntityOf(g, "VERTEX", 1), 10), "11.000000");
            EXPECT_EQ(ValueOf(EntityOf(g, "POLYLINE"), 40), "2.000000");
            EXPECT_EQ(CountOf(g, 0, "SEQEND"), 1);
        }
    }
}

}  // namespace
