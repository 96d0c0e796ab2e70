// LEADER and DIMENSION entities and the "*D" blocks behind the dimensions:
// leader groups, the arrowless length dimension, flags per version, shared
// and restarted block numbers, collinear angle dimensions, SOLID corners and
// dot arrowheads, and the arcs of angle dimensions whose heads are dots or
// circles; the blocks read back through the unit's reader.
#include <algorithm>
#include <cmath>

#include "dxfoprm_fixture.h"

using namespace dxfoprm_test;

namespace {

// std::stod skips leading spaces, so padded integer groups such as "     3" parse too; text that
// is not a number throws, and the test fails with an exception rather than a mismatch.
double Num(const std::string& s) { return std::stod(s); }

// Keeps every value of the code in written order, so comparing with a vector checks both how many
// groups there are and their order.
std::vector<double> Nums(const Groups& g, int code) {
    std::vector<double> v;
    for (const std::string& s : ValuesOf(g, code)) v.push_back(Num(s));
    return v;
}

// The dimension blocks written so far, through the reader.
Groups DimBlocks() {
    Groups g;
    std::string code, value;
    // Each DIMENSIONBLOCKGET yields one code line and one value line; std::stoi accepts padded
    // codes like "  8". GETFINISH must follow every GETINIT, also when the loop reads nothing.
    DIMENSIONBLOCKGETINIT();
    while (DIMENSIONBLOCKGET(code, value)) g.emplace_back(std::stoi(code), value);
    DIMENSIONBLOCKGETFINISH();
    return g;
}

shape_measure Measure(int16_t arwk, int16_t arwp, double xs, double ys, double xe, double ye) {
    // Length dimension with text size 2.0 from (xs, ys) to (xe, ye); arwk and arwp are the arrow
    // kind and position that the leader tests show must both be nonzero for arrows.
    return shape_measure{Head(PKD_SZLine), Solid(), arwk, arwp, 2.0, xs, ys, xe, ye};
}

shape_ameasure Angle(int16_t arwk, int16_t arwp, double xs, double ys, double xt, double yt, double xe,
                     double ye) {
    // Angle dimension from (xs, ys) to (xe, ye) through (xt, yt); the tests pick three points on
    // one circle, so the arc's centre follows from them, and three collinear points give none.
    return shape_ameasure{Head(PKD_CSZLine), Solid(), arwk, arwp, 2.0, xs, ys, xt, yt, xe, ye};
}

// The entities of the block body between BLOCK and ENDBLK, as (kind, groups).
std::vector<std::pair<std::string, Groups>> Entities(const Groups& g) {
    // Groups before the first code 0 belong to no entity and are dropped; each code 0 opens a new
    // entry named by its value, so BLOCK and ENDBLK appear as entries of their own.
    std::vector<std::pair<std::string, Groups>> out;
    for (const auto& [code, value] : g) {
        if (code == 0) {
            out.push_back({value, {}});
        } else if (!out.empty()) {
            out.back().second.emplace_back(code, value);
        }
    }
    return out;
}

TEST(DxfLeaders, GroupsOfALeader) {
    Fixture f;
    f.Start(14);
    // Pen 3, solid line, arrow kind 3 with position 0, text size 2.5; the 3 passed to PUTS is the
    // vertex count that reappears as group 76.
    shape_dragline d{Head(PKD_PCLine, 1, 3), Solid(), 3, 0, 2.5};
    PKD_PCLINE_PUTS(f.cb, d, 3, f.rtn);
    // Vertices (0,0), (5,2.5) and (10,5): y is half of x, which the adjacency check below relies
    // on.
    for (double x : {0.0, 5.0, 10.0}) PKD_PCLINE_PUTM(f.cb, d, x, x / 2, f.rtn);
    PKD_PCLINE_PUTE(f.cb, 3, f.rtn);
    Groups g = f.Written();
    EXPECT_EQ(ValuesOf(g, 0), std::vector<std::string>{"LEADER"});
    EXPECT_EQ(ValuesOf(g, 100), (std::vector<std::string>{"AcDbEntity", "AcDbLeader"}));
    EXPECT_EQ(ValuesOf(g, 3), std::vector<std::string>{"STANDARD"});
    EXPECT_EQ(ValuesOf(g, 71), std::vector<std::string>{"     0"});  // arrow kind set, no position
    EXPECT_EQ(ValuesOf(g, 76), std::vector<std::string>{"     3"});
    EXPECT_EQ(ValuesOf(g, 40), std::vector<std::string>{"     0"});
    EXPECT_EQ(ValuesOf(g, 41), std::vector<std::string>{"     0"});
    EXPECT_EQ(Nums(g, 10), (std::vector<double>{0, 5, 10}));
    // Every vertex is written in 2D, so each z is zero.
    EXPECT_EQ(ValuesOf(g, 30), (std::vector<std::string>{"0.000000", "0.000000", "0.000000"}));
    EXPECT_EQ(ValuesOf(g, 77), std::vector<std::string>{"     3"});
    // Groups 10, 20 and 30 of a vertex follow one another.
    std::string text;
    // Joining all groups into one string lets a single search prove that 10, 20 and 30 of the
    // middle vertex are adjacent and in that order.
    for (auto& [c, v] : g) text += std::to_string(c) + "=" + v + ";";
    EXPECT_NE(text.find("10=5.000000;20=2.500000;30=0.000000;"), std::string::npos) << text;
}

// Group 77 is the colour of the leader's pen as the colour table gives it,
// for every pen number: with the 256 pens of the fixture's draft, pen 0 is
// pen 256 and pen 260 is pen 4.
TEST(DxfLeaders, DimensionLineColourOfEveryPen) {
    const struct {
        int16_t pen;
        const char* colour;
    } cases[] = {{3, "     3"}, {256, "   256"}, {0, "   256"}, {260, "     4"}};
    // Each case gets its own fixture, so no pen mapping leaks from one case into the next.
    for (const auto& c : cases) {
        Fixture f;
        f.Start(14);
        shape_dragline d{Head(PKD_PCLine, 1, c.pen), Solid(), 3, 1, 2.5};
        PKD_PCLINE_PUTS(f.cb, d, 2, f.rtn);
        for (double x : {0.0, 5.0}) PKD_PCLINE_PUTM(f.cb, d, x, x, f.rtn);
        // The pen goes to PUTE as well, and group 77 is checked only after it, so the colour is
        // written when the leader ends.
        PKD_PCLINE_PUTE(f.cb, c.pen, f.rtn);
        EXPECT_EQ(ValuesOf(f.Written(), 77), std::vector<std::string>{c.colour}) << c.pen;
    }
}

TEST(DxfLeaders, ArrowFlagNeedsKindAndPosition) {
    const struct {
        int16_t arwk, arwp;
        const char* flag;
    } cases[] = {{3, 2, "     1"}, {3, 0, "     0"}, {0, 3, "     0"}, {1, 1, "     1"}};
    for (const auto& c : cases) {
        Fixture f;
        f.Start(13);
        // Only PUTS is called, so group 71 is already written at the start, before any vertex.
        PKD_PCLINE_PUTS(f.cb, shape_dragline{Head(PKD_PCLine), Solid(), c.arwk, c.arwp, 2.5}, 2, f.rtn);
        EXPECT_EQ(ValuesOf(f.Written(), 71), std::vector<std::string>{c.flag}) << c.arwk << c.arwp;
    }
}

TEST(DxfDimensions, ArrowlessLengthDimensionIsALine) {
    Fixture f;
    f.Start(14);
    DIMENSIONBLOCKINIT();
    // Arrow position 0 means no arrows, so a plain LINE is written instead of a DIMENSION and no
    // block goes to the block file; the reader then counts zero lines.
    PKD_SZLINE_PUT(f.cb, Measure(1, 0, 0, 0, 10, 0), f.rtn);
    Groups g = f.Written();
    EXPECT_EQ(ValuesOf(g, 0), std::vector<std::string>{"LINE"});
    EXPECT_EQ(DIMENSIONBLOCKGETLINECOUNT(), 0);
    EXPECT_TRUE(DimBlocks().empty());
    DIMENSIONBLOCKFINISH();
}

TEST(DxfDimensions, FlagsPerVersionAndSharedRestartedNumbers) {
    for (int16_t version : {12, 13, 14}) {
        Fixture f;
        f.Start(version);
        DIMENSIONBLOCKINIT();
        PKD_SZLINE_PUT(f.cb, Measure(1, 3, 0, 0, 10, 0), f.rtn);
        PKD_CSZLINE_PUT(f.cb, Angle(1, 3, 10, 0, 0, 10, -10, 0), f.rtn);
        // The collinear angle has no circle, so nothing is written, yet its number *D2 is used up;
        // the next length dimension becomes *D3, not *D2.
        PKD_CSZLINE_PUT(f.cb, Angle(1, 3, 0, 0, 5, 0, 10, 0), f.rtn);  // collinear: nothing, a number taken
        PKD_SZLINE_PUT(f.cb, Measure(3, 1, 0, 5, 10, 5), f.rtn);
        Groups g = f.Written();
        EXPECT_EQ(ValuesOf(g, 0), (std::vector<std::string>{"DIMENSION", "DIMENSION", "DIMENSION"}))
            << version;
        EXPECT_EQ(ValuesOf(g, 2), (std::vector<std::string>{"*D0", "*D1", "*D3"})) << version;
        if (version == 12) {
            // Version 12 writes 1 for a length and 5 for an angle, with no group 1 text and no
            // subclass markers.
            EXPECT_EQ(ValuesOf(g, 70), (std::vector<std::string>{"     1", "     5", "     1"}));
            EXPECT_TRUE(ValuesOf(g, 1).empty());
            EXPECT_TRUE(ValuesOf(g, 100).empty());
        } else {
            // From version 13 each flag gains 32 (1+32=33, 5+32=37), and group 1 holds a single
            // space.
            EXPECT_EQ(ValuesOf(g, 70), (std::vector<std::string>{"    33", "    37", "    33"}));
            EXPECT_EQ(ValuesOf(g, 1), (std::vector<std::string>{" ", " ", " "}));
            EXPECT_EQ(CountOf(g, 100, "AcDbAlignedDimension"), 2);
            EXPECT_EQ(CountOf(g, 100, "AcDb3PointAngularDimension"), 1);
            EXPECT_EQ(CountOf(g, 100, "AcDbDimension"), 3);
        }
        // Length: 10 the end, 11 the middle, 13 start, 14 end; angle: 10 and
        // 11 the arc point, 15 the vertex.
        EXPECT_EQ(Nums(g, 10), (std::vector<double>{10, 0, 10}));
        EXPECT_EQ(Nums(g, 11), (std::vector<double>{5, 0, 5}));
        // The angle's start (10,0) and end (-10,0) fill 13 and 14 too; its vertex, group 15, is
        // the centre (0,0).
        EXPECT_EQ(Nums(g, 13), (std::vector<double>{0, 10, 0}));
        EXPECT_EQ(Nums(g, 14), (std::vector<double>{10, -10, 10}));
        EXPECT_EQ(Nums(g, 15), (std::vector<double>{0}));
        EXPECT_EQ(Nums(g, 25), (std::vector<double>{0}));
        // The blocks: three written, named as the entities name them.
        Groups b = DimBlocks();
        EXPECT_EQ(ValuesOf(b, 2), (std::vector<std::string>{"*D0", "*D1", "*D3"}));
        // Every dimension block carries flag 65.
        EXPECT_EQ(ValuesOf(b, 70), (std::vector<std::string>{"    65", "    65", "    65"}));
        EXPECT_EQ(CountOf(b, 0, "ENDBLK"), 3);
        for (auto& [kind, groups] : Entities(b)) {
            if (kind == "BLOCK" || kind == "ENDBLK") continue;
            // Definition points go on layer DEFPOINTS, all other block entities on layer 0, with
            // colour 0; handles (group 5) appear only from version 13.
            EXPECT_EQ(ValuesOf(groups, 8), std::vector<std::string>{kind == "POINT" ? "DEFPOINTS" : "0"})
                << kind;
            EXPECT_EQ(ValuesOf(groups, 62), std::vector<std::string>{"     0"}) << kind;
            EXPECT_EQ(ValuesOf(groups, 5).size(), version == 12 ? 0u : 1u) << kind;
        }
        // The next conversion starts again at 0.
        DIMENSIONBLOCKINIT();
        std::string name;
        // DIM_BLOCK_PUT writes the block directly and returns its name, so after the new INIT the
        // first name is *D0 again.
        DIM_BLOCK_PUT(f.cb, Measure(1, 3, 0, 0, 10, 0), name);
        EXPECT_EQ(name, "*D0");
        DIMENSIONBLOCKFINISH();
    }
}

TEST(DxfDimensions, LengthBlockHoldsLineArrowsAndDefinitionPoints) {
    Fixture f;
    f.Start(14);
    DIMENSIONBLOCKINIT();
    std::string name;
    DIM_BLOCK_PUT(f.cb, Measure(1, 3, 0, 0, 10, 0), name);
    auto e = Entities(DimBlocks());
    std::vector<std::string> kinds;
    for (auto& [k, g] : e) kinds.push_back(k);
    // Five LINEs (the dimension line and the lines of the two arrowheads), then three definition
    // points.
    EXPECT_EQ(kinds, (std::vector<std::string>{"BLOCK", "LINE", "LINE", "LINE", "LINE", "LINE", "POINT",
                                               "POINT", "POINT", "ENDBLK"}));
    // The dimension line takes the block's line type, the arrows solid lines.
    EXPECT_EQ(ValuesOf(e[1].second, 6), std::vector<std::string>{"BYBLOCK"});
    EXPECT_EQ(ValuesOf(e[2].second, 6), std::vector<std::string>{"CONTINUOUS"});
    // The points are the start, the end and the end again: x 0, 10, 10.
    EXPECT_EQ(Nums(e[6].second, 10), std::vector<double>{0});
    EXPECT_EQ(Nums(e[7].second, 10), std::vector<double>{10});
    EXPECT_EQ(Nums(e[8].second, 10), std::vector<double>{10});
    // The BLOCK header's group 1 is present but empty.
    EXPECT_EQ(ValuesOf(e[0].second, 1), std::vector<std::string>{""});
    DIMENSIONBLOCKFINISH();
}

TEST(DxfDimensions, SolidCornersAndTooFewCorners) {
    const struct {
        int corners;
        std::vector<double> xs;  // groups 10..13 (x); empty: no SOLID
    } cases[] = {{4, {1, 2, 4, 3}}, {3, {1, 2, 3, 3}}, {5, {1, 2, 4, 3}}, {2, {}}, {0, {}}};
    for (const auto& c : cases) {
        Fixture f;
        f.Start(14);
        std::string text;
        DIM_FILL_POLYS(text);
        for (int i = 1; i <= c.corners; ++i) DIM_FILL_POLYM(text, i, 10 * i);
        DIM_FILL_POLYE(text);
        Groups g = ToGroups(text);
        if (c.xs.empty()) {
            EXPECT_TRUE(g.empty()) << c.corners;
            continue;
        }
        EXPECT_EQ(ValuesOf(g, 0), std::vector<std::string>{"SOLID"});
        EXPECT_EQ(CountOf(g, 100, "AcDbTrace"), 1);
        std::vector<double> xs;
        // at(0) throws if a group is missing, so a missing corner fails the case loudly.
        for (int code = 10; code <= 13; ++code) xs.push_back(Nums(g, code).at(0));
        EXPECT_EQ(xs, c.xs) << c.corners;
        // Group 23 is the y of the fourth corner, 10 times its x because of how the corners are
        // placed.
        EXPECT_EQ(Nums(g, 23).at(0), 10 * c.xs[3]);
    }
}

TEST(DxfDimensions, DotsPerVersion) {
    for (int16_t version : {12, 13, 14}) {
        Fixture f;
        f.Start(version);
        std::string text;
        // Dot centred at (10,5) with width 2: two vertices at x 9 and 11, each with bulge 1 (a
        // half circle), make a closed ring whose width fills it into a disc of radius 1.
        DIM_FILL_DOT(text, 10, 5, 2);
        Groups g = ToGroups(text);
        if (version == 14) {
            // Version 14 writes one LWPOLYLINE (90 the vertex count, 70=1 closed, 43 the constant
            // width); earlier versions write POLYLINE, two VERTEXes and SEQEND, with 40 the start
            // width and handles only in version 13.
            EXPECT_EQ(ValuesOf(g, 0), std::vector<std::string>{"LWPOLYLINE"});
            EXPECT_EQ(ValuesOf(g, 90), std::vector<std::string>{"     2"});
            EXPECT_EQ(ValuesOf(g, 70), std::vector<std::string>{"     1"});
            EXPECT_EQ(Nums(g, 43), std::vector<double>{2});
        } else {
            EXPECT_EQ(ValuesOf(g, 0), (std::vector<std::string>{"POLYLINE", "VERTEX", "VERTEX", "SEQEND"}));
            EXPECT_EQ(Nums(g, 40), std::vector<double>{2});
            EXPECT_EQ(ValuesOf(g, 5).size(), version == 13 ? 4u : 0u);
        }
        std::vector<double> xs = Nums(g, 10);
        if (version != 14) xs.erase(xs.begin());  // the polyline's own 0.0
        EXPECT_EQ(xs, (std::vector<double>{9, 11}));
        EXPECT_EQ(ValuesOf(g, 42), (std::vector<std::string>{"1.000000", "1.000000"}));
    }
}

TEST(DxfDimensions, DotAndCircleHeadsMoveTheArcButNotTheHeads) {
    // The angle a chord of 1 cuts from radius 10: 2·asin(0.05) ≈ 5.73 degrees.
    const double half = 2 * std::asin(0.5 / 10) * 180 / M_PI;  // a chord of 1 on radius 10
    // Kinds 2 and 9 are the dot and circle heads; each is tried with the arc drawn in both
    // directions.
    for (int16_t kind : {2, 9}) {
        for (bool ccw : {true, false}) {
            Fixture f;
            f.Start(14);
            DIMENSIONBLOCKINIT();
            std::string name;
            double cx = 0, cy = 0;
            const double t = std::sqrt(50.0);
            // All three points lie on the circle of radius 10 about the origin, so the returned
            // centre must be (0,0).
            shape_ameasure a = ccw ? Angle(kind, 3, 10, 0, t, t, 0, 10) : Angle(kind, 3, 0, 10, t, t, 10, 0);
            DIMARC_BLOCK_PUT(f.cb, a, name, cx, cy);
            EXPECT_NEAR(cx, 0, 1e-12);
            auto e = Entities(DimBlocks());
            ASSERT_GE(e.size(), 3u);
            ASSERT_EQ(e[1].first, "ARC");
            EXPECT_NEAR(Nums(e[1].second, 50)[0], half, 1e-5) << kind << ccw;
            // Either way the ARC runs counterclockwise from about 5.73 to about 84.27 degrees:
            // each end is pulled in by one chord of the head.
            EXPECT_NEAR(Nums(e[1].second, 51)[0], 90 - half, 1e-5) << kind << ccw;
            // Heads centred on the unmoved ends.
            std::vector<double> centre_x;
            for (auto& [k, g] : e) {
                // A dot's centre is the midpoint of its two vertices; a circle head's centre is
                // its group 10.
                if (k == "LWPOLYLINE") centre_x.push_back((Nums(g, 10)[0] + Nums(g, 10)[1]) / 2);
                if (k == "CIRCLE") centre_x.push_back(Nums(g, 10)[0]);
            }
            std::sort(centre_x.begin(), centre_x.end());
            EXPECT_EQ(centre_x, (std::vector<double>{0, 10})) << kind << ccw;
            // Definition points at the moved ends: start, end, end.
            std::vector<double> dx;
            for (auto& [k, g] : e)
                if (k == "POINT") dx.push_back(Nums(g, 10)[0]);
            ASSERT_EQ(dx.size(), 3u);
            const double moved_x = 10 * std::cos(half * M_PI / 180),
                         moved_near0 = 10 * std::sin(half * M_PI / 180);
            // Moving (10,0) along the arc gives x = 10·cos(5.73°) ≈ 9.95; moving (0,10) gives x =
            // 10·sin(5.73°) ≈ 1.0; which one is the start depends on direction.
            EXPECT_NEAR(dx[0], ccw ? moved_x : moved_near0, 1e-5);
            EXPECT_NEAR(dx[1], ccw ? moved_near0 : moved_x, 1e-5);
            EXPECT_EQ(dx[1], dx[2]);
            DIMENSIONBLOCKFINISH();
        }
    }
}

TEST(DxfDimensions, OpenHeadsOfAnAngleDimensionLieAlongTheArc) {
    // Counterclockwise quarter from (10, 0) to (0, 10): the head at the start
    // opens upwards (along the arc), the one at the end opens to the right.
    for (bool ccw : {true, false}) {
        Fixture f;
        f.Start(13);
        DIMENSIONBLOCKINIT();
        std::string name;
        double cx = 0, cy = 0;
        const double t = std::sqrt(50.0);
        // Kind 1 heads are drawn as LINEs starting at the arc ends; with the clockwise points
        // swapped, the same geometric checks must still hold.
        DIMARC_BLOCK_PUT(f.cb, ccw ? Angle(1, 3, 10, 0, t, t, 0, 10) : Angle(1, 3, 0, 10, t, t, 10, 0), name,
                         cx, cy);
        for (auto& [k, g] : Entities(DimBlocks())) {
            if (k != "LINE") continue;
            const double xs = Nums(g, 10)[0], ys = Nums(g, 20)[0], xe = Nums(g, 11)[0], ye = Nums(g, 21)[0];
            // A head at (10,0) must run up the arc (y beyond 1), and one at (0,10) must run
            // rightwards (x beyond 1), whichever end is the start.
            if (std::fabs(xs - 10) < 1e-9 && std::fabs(ys) < 1e-9) {
                EXPECT_GT(ye, 1.0) << "start head";
            }
            if (std::fabs(xs) < 1e-9 && std::fabs(ys - 10) < 1e-9) {
                EXPECT_GT(xe, 1.0) << "end head";
            }
        }
        DIMENSIONBLOCKFINISH();
    }
}

TEST(DxfDimensions, ReaderCutsLongLinesToEightyCharacters) {
    Fixture f;
    f.Start(14);
    DIMENSIONBLOCKINIT();
    std::string dir;
    TEMPDIRECTORYGET(dir);
    // One code line and one value line longer than 80 bytes: the wide character that crosses the
    // limit is not kept in part, and nothing after it survives.
    BLOCKFILE_APPEND(dir + "DIMBLOCK.WFP", "  1\r\n" + std::string(79, 'a') + "測x\r\n");
    std::string code, value;
    DIMENSIONBLOCKGETINIT();
    // The file has two lines, so one pair is read and the next GET fails.
    EXPECT_EQ(DIMENSIONBLOCKGETLINECOUNT(), 2);
    ASSERT_TRUE(DIMENSIONBLOCKGET(code, value));
    EXPECT_EQ(value, std::string(79, 'a'));
    EXPECT_FALSE(DIMENSIONBLOCKGET(code, value));
    DIMENSIONBLOCKGETFINISH();
    DIMENSIONBLOCKFINISH();
    // DIMENSIONBLOCKFINISH removes the temporary block file.
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(dir + "DIMBLOCK.WFP")));
}

TEST(DxfDimensions, ReaderSplitsLinesAtLfAndPairsAnOddLastLineWithAnEmptyValue) {
    Fixture f;
    f.Start(14);
    DIMENSIONBLOCKINIT();
    std::string dir;
    TEMPDIRECTORYGET(dir);
    // LF alone and CR LF end lines alike; an empty line is a line; the last
    // line has no LF.
    BLOCKFILE_APPEND(dir + "DIMBLOCK.WFP", "  8\nA\r\n\r\n  1\r\nlast");
    DIMENSIONBLOCKGETINIT();
    EXPECT_EQ(DIMENSIONBLOCKGETLINECOUNT(), 5);
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string code, value;
    while (DIMENSIONBLOCKGET(code, value)) pairs.emplace_back(code, value);
    DIMENSIONBLOCKGETFINISH();
    // The reader pairs lines in turn, without checking them: the empty line becomes a code and
    // shifts the pairs after it, and the odd last line gets an empty value.
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{"  8", "A"}, {"", "  1"}, {"last", ""}}));
    DIMENSIONBLOCKFINISH();
}

// ---- composite-string blocks ---------------------------------------------------------------
Groups CstrBlocks() {
    Groups g;
    std::string code, value;
    CSTRINGBLOCKGETINIT();
    while (CSTRINGBLOCKGET(code, value)) g.emplace_back(std::stoi(code), value);
    CSTRINGBLOCKGETFINISH();
    return g;
}

TEST(DxfCompositeStrings, BlocksNumberedFromZeroWithTextsAndCircle) {
    for (int16_t version : {12, 14}) {
        for (int8_t method : {TEXT_CENTER, TEXT_DIV}) {
            Fixture f;
            dxfout_joken_rec rec;
            rec.Base.Version = version;
            // Both alignment fields take the same method, so each case tests one method only.
            rec.font = {{0, "MINCHO", "", "", method, method, 1.0}};
            f.StartWith(rec);
            CSTRINGBLOCKINIT();
            std::string a, b;
            // Size 10 at (40,20): the block's base point and the circle's centre come from this
            // position.
            CSTRING_BLOCK_PUT(f.cb, shape_cstring{Head(PKD_CSTRING), 0, 10.0, 40, 20, 0}, "境界", a);
            CSTRING_BLOCK_PUT(f.cb, shape_cstring{Head(PKD_CSTRING), 0, 8.0, 0, 0, 0}, "A", b);
            EXPECT_EQ(a, "QOB-CSTRNG0");
            EXPECT_EQ(b, "QOB-CSTRNG1");
            Groups g = CstrBlocks();
            auto e = Entities(g);
            std::vector<std::string> kinds;
            for (auto& [k, gr] : e) kinds.push_back(k);
            std::vector<std::string> want =
                method == TEXT_DIV ? std::vector<std::string>{"BLOCK", "TEXT", "TEXT",   "CIRCLE", "ENDBLK",
                                                              "BLOCK", "TEXT", "CIRCLE", "ENDBLK"}
                                   : std::vector<std::string>{"BLOCK", "TEXT", "CIRCLE", "ENDBLK",
                                                              "BLOCK", "TEXT", "CIRCLE", "ENDBLK"};
            EXPECT_EQ(kinds, want);
            // Base point = position; flags 64; the circle's diameter = size.
            EXPECT_EQ(ValuesOf(e[0].second, 70), std::vector<std::string>{"    64"});
            EXPECT_EQ(Nums(e[0].second, 10), std::vector<double>{40});
            EXPECT_EQ(Nums(e[0].second, 20), std::vector<double>{20});
            const auto& circle = e[method == TEXT_DIV ? 3 : 2].second;
            // Group 40 of a CIRCLE is its radius: 5 for size 10.
            EXPECT_EQ(Nums(circle, 40), std::vector<double>{5});
            EXPECT_EQ(Nums(circle, 10), std::vector<double>{40});
            // One group 7, after the last TEXT of the block; the second marker.
            const auto& last_text = e[method == TEXT_DIV ? 2 : 1].second;
            EXPECT_EQ(ValuesOf(last_text, 7), std::vector<std::string>{"MINCHO"});
            // One group 7 in each of the two blocks.
            EXPECT_EQ(CountOf(g, 7, "MINCHO"), 2);
            // From version 13 a TEXT carries the AcDbText marker twice; version 12 writes none.
            EXPECT_EQ(CountOf(last_text, 100, "AcDbText"), version == 12 ? 0 : 2);
            if (method == TEXT_DIV) {
                EXPECT_EQ(ValuesOf(e[1].second, 1), std::vector<std::string>{"境"});
                EXPECT_TRUE(ValuesOf(e[1].second, 7).empty());
            } else {
                EXPECT_EQ(ValuesOf(e[1].second, 1), std::vector<std::string>{"境界"});
                // Horizontal alignment 1 centres the text, so its alignment point 11 is the
                // circle's centre x.
                EXPECT_EQ(ValuesOf(e[1].second, 72), std::vector<std::string>{"     1"});
                // The text's middle is the circle's centre (x), below it by half the height.
                EXPECT_NEAR(Nums(e[1].second, 11)[0], 40, 1e-6);
            }
            // The next conversion starts from 0 again.
            CSTRINGBLOCKINIT();
            // After a new CSTRINGBLOCKINIT, numbering restarts at QOB-CSTRNG0.
            CSTRING_BLOCK_PUT(f.cb, shape_cstring{Head(PKD_CSTRING), 0, 8.0, 0, 0, 0}, "A", a);
            EXPECT_EQ(a, "QOB-CSTRNG0");
            CSTRINGBLOCKFINISH();
        }
    }
}

}  // namespace

namespace {

TEST(DxfBlocksSection, DimensionThenCompositeStringBlocksAreCopiedWhole) {
    Fixture f;
    dxfout_joken_rec rec;
    rec.Base.Version = 14;
    rec.font = {{0, "MINCHO", "", "", TEXT_LEFT, TEXT_LEFT, 1.0}};
    f.StartWith(rec);
    DIMENSIONBLOCKINIT();
    CSTRINGBLOCKINIT();
    std::string name;
    // Both files get one block each before any text is appended directly.
    CSTRING_BLOCK_PUT(f.cb, shape_cstring{Head(PKD_CSTRING), 0, 400.0, 0, 0, 0}, "測量", name);
    DIM_BLOCK_PUT(f.cb, Measure(1, 3, 0, 0, 10, 0), name);
    // An 80-byte text line in a block keeps all its bytes.
    const std::string long_text(80, 'x');
    std::string dir;
    TEMPDIRECTORYGET(dir);
    // An 80-byte value appended directly to the composite-string file checks that this copy keeps
    // long lines whole.
    BLOCKFILE_APPEND(dir + "CSTBLOCK.WFP", "  1\r\n" + long_text + "\r\n");
    // Dimension blocks are copied before composite-string blocks, both after the model and paper
    // space blocks.
    BLOCK_ADD_PUT(f.cb, f.rtn);
    Groups g = f.Written();
    EXPECT_EQ(ValuesOf(g, 2),
              (std::vector<std::string>{"*MODEL_SPACE", "*PAPER_SPACE", "*D0", "QOB-CSTRNG0"}));
    EXPECT_EQ(CountOf(g, 0, "ENDBLK"), 4);
    EXPECT_EQ(CountOf(g, 1, long_text), 1);
    EXPECT_EQ(CountOf(g, 1, "測量"), 1);
    CSTRINGBLOCKFINISH();
    DIMENSIONBLOCKFINISH();
    // The FINISH calls delete both temporary block files.
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(dir + "CSTBLOCK.WFP")));
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(dir + "DIMBLOCK.WFP")));
}

}  // namespace
