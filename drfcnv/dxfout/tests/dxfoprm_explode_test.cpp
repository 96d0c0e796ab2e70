// Tests of exploded dimensions: a length or angle dimension written as its
// line or arc and arrowheads of simple entities (no DIMENSION, no block), the
// filled heads as HATCHes above version 12 and as SOLIDs or dots in version
// 12, and the arrowheads alone for the arrows of version-12 leaders.
#include <cmath>
#include <map>

#include "dxfoprm_fixture.h"

namespace {

using namespace dxfoprm_test;

// The entities of a written text, each as its groups from its group 0 on.
std::vector<Groups> Entities(const Groups& g) {
    std::vector<Groups> out;
    for (const auto& group : g) {
        if (group.first == 0) out.push_back({});
        if (!out.empty()) out.back().push_back(group);
    }
    return out;
}

std::string Type(const Groups& e) { return e.empty() ? "" : e.front().second; }

int Count(const std::vector<Groups>& es, const std::string& type) {
    int n = 0;
    for (const Groups& e : es) n += Type(e) == type;
    return n;
}

std::string Show(const std::vector<Groups>& es) {
    std::string s;
    for (const Groups& e : es) s += Type(e) + " ";
    return s;
}

// A dashed line type (line kind 2 with its pitches).
ltype Dashed() {
    ltype lt{};
    lt.lno = 2;
    lt.segcnt = 2;
    lt.segs[0] = 3;
    lt.segs[1] = 1;
    return lt;
}

struct KindCase {
    int16_t arwk;
    // Entities of a length dimension with heads at both ends, per version
    // group: version 12, versions 13 and 14.
    std::map<std::string, int> v12, v13;
};

TEST(DxfExplodedDimensions, LengthDimensionIsItsLineAndArrowheadsOfEveryKind) {
    // clang-format off
    const KindCase cases[] = {
        {0, {{"LINE", 1}}, {{"LINE", 1}}},
        {1, {{"LINE", 5}}, {{"LINE", 5}}},
        {2, {{"LINE", 1}, {"POLYLINE", 2}, {"VERTEX", 4}, {"SEQEND", 2}}, {{"LINE", 1}, {"HATCH", 2}}},
        {3, {{"LINE", 1}, {"SOLID", 2}}, {{"LINE", 1}, {"HATCH", 2}}},
        {4, {{"LINE", 7}}, {{"LINE", 7}}},
        {5, {{"LINE", 3}}, {{"LINE", 3}}},
        {6, {{"LINE", 1}, {"SOLID", 2}}, {{"LINE", 1}, {"HATCH", 2}}},
        {7, {{"LINE", 1}, {"CIRCLE", 2}}, {{"LINE", 1}, {"CIRCLE", 2}}},
    };
    // clang-format on
    for (const KindCase& c : cases) {
        for (int16_t version : {12, 13, 14}) {
            SCOPED_TRACE("kind " + std::to_string(c.arwk) + " version " + std::to_string(version));
            Fixture f;
            f.Start(version);
            const shape_measure m{Head(PKD_SZLine, 1, 3), Dashed(), c.arwk, 3, 2.0, 0, 0, 20, 0};
            CHANGE_PKD_MEASURE(f.cb, m, false, f.rtn);
            const std::vector<Groups> es = Entities(f.Written());
            std::map<std::string, int> got;
            for (const Groups& e : es) ++got[Type(e)];
            EXPECT_EQ(got, version == 12 ? c.v12 : c.v13) << Show(es);
            ASSERT_FALSE(es.empty());
            // The dimension line first, in the dimension's own line type; every
            // arrowhead solid. No dimension of any form.
            EXPECT_EQ(Type(es[0]), "LINE");
            const std::string dashed = ValuesOf(es[0], 6).at(0);
            EXPECT_NE(dashed, "CONTINUOUS");
            for (size_t i = 0; i < es.size(); ++i) {
                if (Type(es[i]) == "VERTEX" || Type(es[i]) == "SEQEND") continue;  // parts of a dot
                if (i > 0) {
                    EXPECT_EQ(ValuesOf(es[i], 6), std::vector<std::string>{"CONTINUOUS"}) << Type(es[i]);
                }
                EXPECT_EQ(ValuesOf(es[i], 8), std::vector<std::string>{"LAYER001"}) << Type(es[i]);
            }
        }
    }
}

TEST(DxfExplodedDimensions, ArrowsOnlyLeaveOutTheLineAndFillsTakeThePen) {
    Fixture f;
    f.Start(14);
    CHANGE_PKD_MEASURE(f.cb, shape_measure{Head(PKD_SZLine, 1, 3), Dashed(), 1, 3, 2.0, 0, 0, 20, 0}, true,
                       f.rtn);
    CHANGE_PKD_MEASURE(f.cb, shape_measure{Head(PKD_SZLine, 1, 3), Dashed(), 3, 2, 2.0, 0, 0, 20, 0}, true,
                       f.rtn);
    const std::vector<Groups> es = Entities(f.Written());
    EXPECT_EQ(Count(es, "LINE"), 4) << Show(es);
    EXPECT_EQ(Count(es, "HATCH"), 1) << Show(es);
    for (const Groups& e : es) EXPECT_EQ(ValuesOf(e, 6), std::vector<std::string>{"CONTINUOUS"}) << Type(e);
    // Every wing starts at a tip, at one of the line's ends.
    for (const Groups& e : es) {
        if (Type(e) != "LINE") continue;
        const double x = std::stod(ValuesOf(e, 10).at(0));
        EXPECT_TRUE(std::fabs(x) < 1e-9 || std::fabs(x - 20) < 1e-9) << x;
    }
    // The fill's colour is the dimension's pen.
    const Groups& hatch = es.back();
    EXPECT_EQ(Type(hatch), "HATCH");
    EXPECT_EQ(ValuesOf(hatch, 62), std::vector<std::string>{"3"});
    EXPECT_EQ(ValuesOf(hatch, 93), std::vector<std::string>{"     3"});
}

// The corners of the SOLIDs written (group 10 to 13 points).
std::vector<std::pair<double, double>> SolidCorners(const std::vector<Groups>& es) {
    std::vector<std::pair<double, double>> pts;
    for (const Groups& e : es) {
        if (Type(e) != "SOLID") continue;
        for (int k = 0; k < 4; ++k)
            pts.emplace_back(std::stod(ValuesOf(e, 10 + k).at(0)), std::stod(ValuesOf(e, 20 + k).at(0)));
    }
    return pts;
}

TEST(DxfExplodedDimensions, AngleDimensionArrowheadsPointIntoTheArcWhateverItsTurn) {
    // A quarter arc of radius 10 around the origin from (10, 0) to (0, 10),
    // counterclockwise, and the same arc given clockwise. Either way the
    // heads lie on the arc's side of its ends (x, y >= 0), one at each end.
    const double t = 10 / std::sqrt(2.0);
    struct Case {
        const char* what;
        double xs, ys, xe, ye;
    } cases[] = {{"counterclockwise", 10, 0, 0, 10}, {"clockwise", 0, 10, 10, 0}};
    for (const Case& c : cases) {
        for (bool arrow_only : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (arrow_only ? " arrows only" : ""));
            Fixture f;
            f.Start(12);
            const shape_ameasure a{
                Head(PKD_CSZLine, 1, 3), Dashed(), 3, 3, 2.0, c.xs, c.ys, t, t, c.xe, c.ye};
            CHANGE_PKD_AMEASURE(f.cb, a, arrow_only, f.rtn);
            const std::vector<Groups> es = Entities(f.Written());
            EXPECT_EQ(Count(es, "ARC"), arrow_only ? 0 : 1) << Show(es);
            EXPECT_EQ(Count(es, "SOLID"), 2) << Show(es);
            EXPECT_EQ(es.size(), arrow_only ? 2u : 3u) << Show(es);
            const auto corners = SolidCorners(es);
            int at_start = 0, at_end = 0;
            for (const auto& [x, y] : corners) {
                EXPECT_GE(x, -1e-9);
                EXPECT_GE(y, -1e-9);
                at_start += std::hypot(x - 10, y) < 1e-9;
                at_end += std::hypot(x, y - 10) < 1e-9;
            }
            EXPECT_GE(at_start, 1);
            EXPECT_GE(at_end, 1);
            if (!arrow_only) {
                // The arc keeps the dimension's line type and runs from 0 to 90 degrees.
                const Groups& arc = es.front();
                EXPECT_EQ(Type(arc), "ARC");
                EXPECT_NE(ValuesOf(arc, 6).at(0), "CONTINUOUS");
                EXPECT_EQ(ValuesOf(arc, 50), std::vector<std::string>{"0.000000"});
                EXPECT_EQ(ValuesOf(arc, 51), std::vector<std::string>{"90.000000"});
            }
        }
    }
}

TEST(DxfExplodedDimensions, CollinearAngleDimensionWritesNothingAndDotHeadsShortenTheArc) {
    Fixture f;
    f.Start(14);
    CHANGE_PKD_AMEASURE(f.cb, shape_ameasure{Head(PKD_CSZLine), Dashed(), 3, 3, 2.0, 0, 0, 5, 0, 10, 0},
                        false, f.rtn);
    // Arrow kind 2: the arc stops at the edge of the dots around its ends.
    CHANGE_PKD_AMEASURE(f.cb, shape_ameasure{Head(PKD_CSZLine), Dashed(), 2, 3, 2.0, 10, 0, 0, 10, -10, 0},
                        false, f.rtn);
    const std::vector<Groups> es = Entities(f.Written());
    ASSERT_EQ(Count(es, "ARC"), 1) << Show(es);
    EXPECT_EQ(Count(es, "HATCH"), 2) << Show(es);
    const double a = std::stod(ValuesOf(es.front(), 50).at(0)), b = std::stod(ValuesOf(es.front(), 51).at(0));
    const double cut = 2 * std::asin(0.1 / 2) * 180 / M_PI;  // a chord of 1 on a circle of radius 10
    EXPECT_NEAR(a, cut, 1e-4);
    EXPECT_NEAR(b, 180 - cut, 1e-4);
}

// A figure handed out element by element: kinds, then the fill call.
struct Figure {
    std::vector<arrow_prim_rec> prims;
    size_t next = 0;
    bool Next(arrow_prim_rec& p, bool& dofill) {
        if (next > prims.size()) return false;
        dofill = next == prims.size();
        p = dofill ? arrow_prim_rec{} : prims[next];
        ++next;
        return true;
    }
};

arrow_prim_rec LineEl(double xs, double ys, double xe, double ye) {
    arrow_prim_rec p{};
    p.PRIM_KIND = 2;
    p.line = {xs, ys, xe, ye};
    return p;
}

arrow_prim_rec ArcEl() {
    arrow_prim_rec p{};
    p.PRIM_KIND = 3;
    p.arc = {1, 0, 0, 1, -1, 0};
    return p;
}

TEST(DxfExplodedDimensions, FilledFiguresNeedThreeCornersForASolidAndHoldAtMostFourElements) {
    struct Case {
        const char* what;
        int16_t version;
        std::vector<arrow_prim_rec> prims;
        std::string type;                // the one entity written, or "" for none
        std::vector<std::string> edges;  // group 93 of a HATCH
    };
    const std::vector<arrow_prim_rec> two = {LineEl(0, 0, 1, 0), LineEl(1, 0, 0, 1)};
    const std::vector<arrow_prim_rec> three = {LineEl(0, 0, 1, 0), LineEl(1, 0, 0, 1), LineEl(0, 1, 0, 0)};
    const std::vector<arrow_prim_rec> six = {LineEl(0, 0, 1, 0), LineEl(1, 0, 1, 1), LineEl(1, 1, 0, 1),
                                             LineEl(0, 1, 0, 0), LineEl(5, 5, 6, 6), LineEl(6, 6, 5, 5)};
    const Case cases[] = {
        {"two corners: no solid", 12, two, "", {}},
        {"three corners: a solid", 12, three, "SOLID", {}},
        {"an arc last: nothing in version 12", 12, {LineEl(0, 0, 1, 0), ArcEl()}, "", {}},
        {"two edges: a hatch above version 12", 14, two, "HATCH", {"     2"}},
        {"six elements: the first four", 13, six, "HATCH", {"     4"}},
        {"six elements: the first four corners", 12, six, "SOLID", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.Start(c.version);
        Figure fig{c.prims};
        EXPLODED_ARROWS_PUT(
            f.cb, Head(PKD_SZLine), true,
            [&](arrow_prim_rec& p, bool& dofill) { return fig.Next(p, dofill); }, f.rtn);
        const std::vector<Groups> es = Entities(f.Written());
        if (c.type.empty()) {
            EXPECT_TRUE(es.empty()) << Show(es);
            continue;
        }
        ASSERT_EQ(es.size(), 1u) << Show(es);
        EXPECT_EQ(Type(es[0]), c.type);
        if (c.type == "HATCH") {
            EXPECT_EQ(ValuesOf(es[0], 93), c.edges);
        }
        if (c.type == "SOLID" && c.prims.size() == 6) {
            // Corners 1, 2, 4, 3 of the square (DXF takes them crosswise).
            EXPECT_EQ(ValuesOf(es[0], 12), std::vector<std::string>{"0.000000"});
            EXPECT_EQ(ValuesOf(es[0], 22), std::vector<std::string>{"1.000000"});
            EXPECT_EQ(ValuesOf(es[0], 13), std::vector<std::string>{"1.000000"});
            EXPECT_EQ(ValuesOf(es[0], 23), std::vector<std::string>{"1.000000"});
        }
    }
}

}  // namespace
