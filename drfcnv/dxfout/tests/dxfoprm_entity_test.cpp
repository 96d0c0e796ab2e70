// Entity writers: points, lines, three-point arcs, circles, stored and
// recognised ellipses, polylines of each version, contour and Bezier splines
// (and the version-12 Bezier polyline), and clothoids as polylines.
#include <cmath>

#include "dxfoprm_fixture.h"

using namespace dxfoprm_test;

namespace {
double Num(const std::string& s) { return std::stod(s); }

std::vector<double> Nums(const Groups& g, int code) {
    std::vector<double> v;
    for (const std::string& s : ValuesOf(g, code)) v.push_back(Num(s));
    return v;
}

std::vector<std::string> Names(const Groups& g) { return ValuesOf(g, 0); }

shape_poly Poly(int16_t layno = 1) { return shape_poly{Head(PKD_POLY, layno), Solid(), 0, 0}; }
}  // namespace

// Each writer call appends one entity to a version-12 work file, and the lines are compared as one
// "|"-joined string. The point's pen 3 becomes colour group 62 3. LINE and CIRCLE take group 6
// CONTINUOUS from Solid(), while POINT has no group 6. Version 12 writes no handles and no group
// 100 markers.
TEST(DxfEntities, PointLineCircleGroups) {
    Fixture f;
    f.Start(12);
    PKD_POINT_PUT(f.cb, shape_point{Head(PKD_Point, 1, 3), 1.5, 2.5}, f.rtn);
    PKD_LINE_PUT(f.cb, shape_line{Head(PKD_Line, 1, 2), Solid(), 0, 0, 10, 5}, f.rtn);
    PKD_CIRCLE_PUT(f.cb, shape_circle{Head(PKD_Circle), Solid(), 4, 4, 2.25}, f.rtn);
    std::string text;
    // The separator goes only between lines, so the first line gets no leading "|".
    for (const std::string& line : Lines(f.Text())) text += (text.empty() ? "" : "|") + line;
    EXPECT_EQ(text,
              "  0|POINT|  8|LAYER001| 62|3| 10|1.500000| 20|2.500000|"
              "  0|LINE|  8|LAYER001| 62|2|  6|CONTINUOUS| 10|0.000000| 20|0.000000| 11|10.000000| 21|5.000000|"
              "  0|CIRCLE|  8|LAYER001| 62|1|  6|CONTINUOUS| 10|4.000000| 20|4.000000| 40|2.250000");
}

TEST(DxfEntities, ThreePointArcs) {
    // These are the cosine and sine of 10 degrees. The "across angle 0" case puts its ends at 350
    // and 10 degrees on a radius-2 circle around (5, 5), with (7, 5) at angle 0 between them.
    const double c = std::cos(10 * drfcnv::kPi / 180), s = std::sin(10 * drfcnv::kPi / 180);
    const struct {
        const char* what;
        double p[6];
        double cx, cy, r, a0, a1;
    } cases[] = {
        {"counterclockwise half", {1, 0, 0, 1, -1, 0}, 0, 0, 1, 0, 180},
        {"clockwise half", {-1, 0, 0, 1, 1, 0}, 0, 0, 1, 0, 180},
        {"across angle 0", {5 + 2 * c, 5 - 2 * s, 7, 5, 5 + 2 * c, 5 + 2 * s}, 5, 5, 2, 350, 370},
        // A start a hair below angle 0 is written as 0 (not "360.000000"),
        // so an arc read back and written again keeps its groups.
        {"starting a hair below angle 0", {10, -1e-12, 0, 10, -10, 0}, 0, 0, 10, 0, 180},
    };
    // Each case uses its own fixture, so the written text holds exactly one entity.
    for (const auto& k : cases) {
        Fixture f;
        f.Start(14);
        // The arc is given by its start, middle and end points, and the expected groups are
        // centre, radius and start/end angles in degrees. The clockwise half expects the same 0 to
        // 180 as the counterclockwise one, so the ends are written counterclockwise. The end angle
        // may pass 360, as 370 does when the arc crosses angle 0.
        shape_arc a{Head(PKD_Arch), Solid(), k.p[0], k.p[1], k.p[2], k.p[3], k.p[4], k.p[5]};
        PKD_ARC_PUT(f.cb, a, f.rtn);
        Groups g = f.Written();
        EXPECT_EQ(Names(g), std::vector<std::string>{"ARC"}) << k.what;
        // Version 14 marks the entity with its three subclass names in group 100.
        EXPECT_EQ(ValuesOf(g, 100), (std::vector<std::string>{"AcDbEntity", "AcDbCircle", "AcDbArc"})) << k.what;
        EXPECT_NEAR(Nums(g, 10)[0], k.cx, 1e-6) << k.what;
        EXPECT_NEAR(Nums(g, 20)[0], k.cy, 1e-6) << k.what;
        EXPECT_NEAR(Nums(g, 40)[0], k.r, 1e-6) << k.what;
        EXPECT_NEAR(Nums(g, 50)[0], k.a0, 1e-6) << k.what;
        EXPECT_NEAR(Nums(g, 51)[0], k.a1, 1e-6) << k.what;
    }
}

// Three collinear points have no circle through them, so the writer emits the two chords instead:
// (0,0)-(1,1) and (1,1)-(3,3).
TEST(DxfEntities, CollinearArcIsTwoLines) {
    Fixture f;
    f.Start(13);
    PKD_ARC_PUT(f.cb, shape_arc{Head(PKD_Arch), Solid(), 0, 0, 1, 1, 3, 3}, f.rtn);
    Groups g = f.Written();
    EXPECT_EQ(Names(g), (std::vector<std::string>{"LINE", "LINE"}));
    EXPECT_EQ(Nums(g, 10), (std::vector<double>{0, 1}));
    EXPECT_EQ(Nums(g, 11), (std::vector<double>{1, 3}));
}

// Every case is centred at (10, 20). In "longer axis second", ry 5 exceeds rx 2, so the major axis
// lies along y as (0, -5). Its ratio is 2/5 = 0.4, and both parameters shift by pi/2: 0 becomes
// 1.570796327 and 2pi becomes 7.853981634. In "clockwise arc", dir false exchanges the ends. In
// "rotated", the angle pi/2 turns the axis (3, 0) into (0, 3).
TEST(DxfEntities, StoredEllipses) {
    const double pi = drfcnv::kPi;
    const struct {
        const char* what;
        double rx, ry, ang, angs, ange;
        bool dir;
        const char *ax, *ay, *ratio, *p0, *p1;
    } cases[] = {
        {"longer axis second", 2, 5, 0, 0, 2 * pi, true, "0.000000", "-5.000000", "0.400000", "1.570796327",
         "7.853981634"},
        {"clockwise arc", 4, 2, 0, 0, pi / 2, false, "4.000000", "0.000000", "0.500000", "1.570796327",
         "0.000000000"},
        {"rotated", 3, 1.5, pi / 2, pi, 1.5 * pi, true, "0.000000", "3.000000", "0.500000", "3.141592654",
         "4.712388980"},
        {"no major radius", 0, 0, 0, 0, pi, true, "0.000000", "0.000000", "0.000000", "0.000000000",
         "3.141592654"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.Start(14);
        shape_ellipse e{Head(PKD_ELLIPSE), Solid(), 10, 20, c.rx, c.ry, c.ang, c.angs, c.ange, c.dir};
        PKD_ELLIPSE_PUT_EX(f.cb, e, f.rtn);
        Groups g = f.Written();
        EXPECT_EQ(Names(g), std::vector<std::string>{"ELLIPSE"}) << c.what;
        EXPECT_EQ(ValuesOf(g, 11), std::vector<std::string>{c.ax}) << c.what;
        EXPECT_EQ(ValuesOf(g, 21), std::vector<std::string>{c.ay}) << c.what;
        EXPECT_EQ(ValuesOf(g, 40), std::vector<std::string>{c.ratio}) << c.what;
        EXPECT_EQ(ValuesOf(g, 41), std::vector<std::string>{c.p0}) << c.what;
        EXPECT_EQ(ValuesOf(g, 42), std::vector<std::string>{c.p1}) << c.what;
        // Group 230 is written as the text "1.0" in every case.
        EXPECT_EQ(ValuesOf(g, 230), std::vector<std::string>{"1.0"}) << c.what;
    }
}

// Version 12 has no ELLIPSE entity, so the curve becomes a POLYLINE of 33 vertices. Although the
// arc is given clockwise from pi/2 to 0, the vertices run from parameter 0 to pi/2.
TEST(DxfEntities, Version12EllipseIsAPolylineOnTheCurve) {
    Fixture f;
    f.Start(12);
    // A clockwise quarter from parameter pi/2 down to 0 of a rotated ellipse.
    shape_ellipse e{Head(PKD_ELLIPSE), Solid(), 10, 20, 4, 2, drfcnv::kPi / 6, drfcnv::kHalfPi, 0, false};
    PKD_ELLIPSE_PUT_EX(f.cb, e, f.rtn);
    Groups g = f.Written();
    std::vector<std::string> names = Names(g);
    ASSERT_EQ(names.size(), 35u);  // POLYLINE, 33 vertices, SEQEND
    EXPECT_EQ(names.front(), "POLYLINE");
    EXPECT_EQ(names.back(), "SEQEND");
    EXPECT_EQ(CountOf(g, 0, "ELLIPSE"), 0);
    std::vector<double> xs = Nums(g, 10), ys = Nums(g, 20);
    ASSERT_EQ(xs.size(), 33u);
    const double ca = std::cos(drfcnv::kPi / 6), sa = std::sin(drfcnv::kPi / 6);
    for (size_t i = 0; i < xs.size(); ++i) {
        // (u, v) is the vertex moved to the centre and turned back by 30 degrees into the
        // ellipse's own axes, where the curve satisfies u²/16 + v²/4 = 1.
        double u = (xs[i] - 10) * ca + (ys[i] - 20) * sa, v = -(xs[i] - 10) * sa + (ys[i] - 20) * ca;
        EXPECT_NEAR(u * u / 16 + v * v / 4, 1.0, 1e-5) << i;
        EXPECT_GE(u, -1e-5) << i;  // the quarter between the two axes' ends
        EXPECT_GE(v, -1e-5) << i;
    }
    EXPECT_NEAR(xs.front(), 10 + 4 * ca, 1e-6);   // from parameter 0 ...
    EXPECT_NEAR(xs.back(), 10 - 2 * sa, 1e-6);    // ... to pi/2
}

// The expected groups put the fourth number, 3, in group 21 and the fifth, 0.25, in the ratio
// group 40. The parameters always span a full turn, from 0 to 2pi.
TEST(DxfEntities, RecognisedEllipse) {
    Fixture f;
    f.Start(13);
    PKD_DAEN_PUT(f.cb, shape_conta{Head(PKD_CONTA), Solid()}, 1, 2, 0, 3, 0.25, f.rtn);
    Groups g = f.Written();
    EXPECT_EQ(Names(g), std::vector<std::string>{"ELLIPSE"});
    EXPECT_EQ(ValuesOf(g, 41), std::vector<std::string>{"0.000000000"});
    EXPECT_EQ(ValuesOf(g, 42), std::vector<std::string>{"6.283185307"});
    EXPECT_EQ(ValuesOf(g, 40), std::vector<std::string>{"0.250000"});
    EXPECT_EQ(ValuesOf(g, 21), std::vector<std::string>{"3.000000"});
}

// Versions 12 and 13 write POLYLINE, one VERTEX per point and SEQEND, and version 13 gives each of
// these five entities a handle. Version 14 writes a single LWPOLYLINE with one handle and its
// vertex count 3 in group 90. Group 70 is 128 in every version.
TEST(DxfEntities, PolylinesByVersion) {
    const struct {
        int16_t version;
        std::vector<std::string> names;
        int handles;
    } cases[] = {
        {12, {"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}, 0},
        {13, {"POLYLINE", "VERTEX", "VERTEX", "VERTEX", "SEQEND"}, 5},
        {14, {"LWPOLYLINE"}, 1},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.Start(c.version);
        shape_poly p = Poly();
        PKD_POLY_PUTS(f.cb, p, 3, f.rtn);
        // The vertices are (i, i*i), that is (0,0), (1,1) and (2,4).
        for (int i = 0; i < 3; ++i) PKD_POLY_PUTM(f.cb, p, i, i * i, f.rtn);
        PKD_POLY_PUTE(f.cb, p, f.rtn);
        Groups g = f.Written();
        EXPECT_EQ(Names(g), c.names) << c.version;
        EXPECT_EQ(static_cast<int>(ValuesOf(g, 5).size()), c.handles) << c.version;
        EXPECT_EQ(Nums(g, 10), (std::vector<double>{0, 1, 2})) << c.version;
        EXPECT_EQ(Nums(g, 20), (std::vector<double>{0, 1, 4})) << c.version;
        EXPECT_EQ(ValuesOf(g, 70), std::vector<std::string>{"   128"}) << c.version;
        EXPECT_EQ(ValuesOf(g, 90), c.version == 14 ? std::vector<std::string>{"     3"} : std::vector<std::string>{});
        if (c.version == 13) {
            EXPECT_EQ(CountOf(g, 100, "AcDb2dVertex"), 3);
        }
        if (c.version == 12) {
            EXPECT_TRUE(ValuesOf(g, 100).empty());
        }
    }
}

// The spline has two fit points, a start tangent at angle pi/2 and an end tangent at angle pi.
// These give start direction (0, 1) in groups 12/22 and end x -1 in group 13. Group 74 counts the
// fit points, and no knots are written.
TEST(DxfEntities, ContourSplineTangents) {
    Fixture f;
    f.Start(14);
    shape_conta k{Head(PKD_CONTA), Solid()};
    PKD_CONTA_PUTS(f.cb, k, 2, drfcnv::kHalfPi, drfcnv::kPi, f.rtn);
    PKD_CONTA_PUTM(f.cb, k, 0, 0, f.rtn);
    PKD_CONTA_PUTM(f.cb, k, 5, 5, f.rtn);
    PKD_CONTA_PUTE(f.cb, f.rtn);
    Groups g = f.Written();
    EXPECT_EQ(Names(g), std::vector<std::string>{"SPLINE"});
    EXPECT_EQ(ValuesOf(g, 12), std::vector<std::string>{"0.00000"});
    EXPECT_EQ(ValuesOf(g, 22), std::vector<std::string>{"1.00000"});
    EXPECT_EQ(ValuesOf(g, 13), std::vector<std::string>{"-1.00000"});
    EXPECT_EQ(ValuesOf(g, 74), std::vector<std::string>{"     2"});
    EXPECT_EQ(Nums(g, 11), (std::vector<double>{0, 5}));
    EXPECT_TRUE(ValuesOf(g, 40).empty());
}

// n control points form (n-1)/3 cubic segments. The knots are four zeros, each inner segment
// boundary three times, then four copies of the segment count. For example, 7 points give 2
// segments and 11 knots: 0,0,0,0,1,1,1,2,2,2,2.
TEST(DxfEntities, BezierSplineKnots) {
    const struct {
        int32_t points;
        const char *knot_count, *point_count;
        std::vector<double> knots;
    } cases[] = {
        {4, "     8", "     4", {0, 0, 0, 0, 1, 1, 1, 1}},
        {7, "    11", "     7", {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
        {10, "    14", "    10", {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.Start(13);
        shape_bezier b{Head(PKD_BEZIER), Solid(), c.points, 1, 0};
        PKD_BEZIER_PUTS(f.cb, b, c.points, f.rtn);
        // The control points are (i, -i). Each control point also carries a z value in group 30.
        for (int i = 0; i < c.points; ++i) PKD_BEZIER_PUTM(f.cb, b, i, -i, f.rtn);
        PKD_BEZIER_PUTE(f.cb, f.rtn);
        Groups g = f.Written();
        EXPECT_EQ(ValuesOf(g, 72), std::vector<std::string>{c.knot_count});
        EXPECT_EQ(ValuesOf(g, 73), std::vector<std::string>{c.point_count});
        EXPECT_EQ(Nums(g, 40), c.knots);
        EXPECT_EQ(Nums(g, 10).size(), static_cast<size_t>(c.points));
        EXPECT_EQ(ValuesOf(g, 30).size(), static_cast<size_t>(c.points));
    }
}

// A Bezier record with its control points in the draft, positioned on them.
struct BezierDraft : Fixture {
    // This is the record as read back from the draft after writing, so the writers see the stored
    // bezier with its points following it.
    shape_rec rec{};
    // The record is stored with its point count, and the points are appended as its body. The
    // draft is then read again from record 1 to leave cb positioned on that record. If an ASSERT
    // fails, it returns early from this void helper only.
    void Write(const std::vector<coord_rec>& pts) {
        shape_rec w{};
        w.bezier = shape_bezier{Head(PKD_BEZIER), Solid(), static_cast<int32_t>(pts.size()), 1, 0};
        ASSERT_EQ(DB_WRITE_EX(cb, w), 0);
        for (const coord_rec& p : pts) DB_PUT(cb, &p, sizeof p);
        DB_SKP(cb);
        DB_SEEK(cb, 1);
        ASSERT_EQ(DB_READ_EX(cb, rec), 0);
    }
};

// With fewer than four points there is no cubic segment, so no version writes anything, not even
// an empty polyline or spline.
TEST(DxfEntities, BezierWithFewerThanFourPointsWritesNothing) {
    for (int16_t version : {12, 13, 14}) {
        BezierDraft f;
        f.Start(version);
        f.Write({{0, 0}, {1, 1}, {2, 0}});
        if (version == 12) {
            PKD_BEZIERPOLY_PUT(f.cb, f.rec.bezier, 3, f.rtn);
        } else {
            PKD_BEZIER_PUTS(f.cb, f.rec.bezier, 3, f.rtn);
            for (int i = 0; i < 3; ++i) PKD_BEZIER_PUTM(f.cb, f.rec.bezier, i, i, f.rtn);
            PKD_BEZIER_PUTE(f.cb, f.rtn);
        }
        EXPECT_EQ(f.Text(), "") << version;
    }
}

// Seven points make two cubic segments that share pts[3]. Each segment is sampled at t = 0, 0.1,
// ..., 1, and the shared point appears once, giving 1 + 2 × 10 = 21 vertices.
TEST(DxfEntities, Version12BezierPolylineRunsThroughTheCurve) {
    BezierDraft f;
    f.Start(12);
    const std::vector<coord_rec> pts = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {10, -10}, {20, -10}, {20, 0}};
    f.Write(pts);
    PKD_BEZIERPOLY_PUT(f.cb, f.rec.bezier, 7, f.rtn);
    Groups g = f.Written();
    std::vector<double> xs = Nums(g, 10), ys = Nums(g, 20);
    // The first control point, then ten more points per cubic segment.
    ASSERT_EQ(xs.size(), 21u);
    EXPECT_EQ(Names(g).front(), "POLYLINE");
    EXPECT_EQ(Names(g).back(), "SEQEND");
    EXPECT_EQ(ValuesOf(g, 30).size(), 21u);
    for (int seg = 0; seg < 2; ++seg) {
        // Segment 0 uses pts[0..3] and segment 1 uses pts[3..6].
        const coord_rec* p = &pts[3 * seg];
        for (int i = 0; i <= 10; ++i) {
            double t = i / 10.0, u = 1 - t;
            double bx = u * u * u * p[0].X + 3 * u * u * t * p[1].X + 3 * u * t * t * p[2].X + t * t * t * p[3].X;
            double by = u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y + t * t * t * p[3].y;
            // For i = 10 in segment 0 and i = 0 in segment 1 the index is 10 in both cases, so the
            // shared vertex is checked against both segments' formulas.
            EXPECT_NEAR(xs[seg * 10 + i], bx, 1e-6) << seg << "/" << i;
            EXPECT_NEAR(ys[seg * 10 + i], by, 1e-6) << seg << "/" << i;
        }
    }
}
