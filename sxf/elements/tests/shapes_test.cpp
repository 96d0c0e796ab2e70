// The plain shape converters on records built in the test: what each writes
// (the feature records themselves, caught before the library), under plain,
// rotated and unequal scales, with and without back notes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "draftdb/draftdb.h"
#include "draftreader/draftreader.h"
#include "drfcnv/seat.h"
#include "elements/CadShapes.h"
#include "elements/tests/element_fixture.h"
#include "sxf/SxfConverter.h"
#include "sxf_test_util.h"

namespace {

namespace fs = std::filesystem;
using sxf_element_test::Scales;
using sxfgeom::Point;

// Its Convert calls collect each written feature record, with its name, into `out`, and Report
// reads a key from the report file. Add also attaches an SXF note to the record.
class ShapesTest : public sxf_element_test::ElementTest {
protected:
    // Adds a record with its rest and its extended data of kind -5.
    int32_t Add(const shape_rec& r, const void* rest = nullptr, size_t n = 0, const void* note = nullptr,
                size_t note_size = 0) {
        // AddRecord returns the record number, and the note is attached to that number.
        const int32_t number = AddRecord(r, rest, n);
        if (note) DB_PUT_PRIM_EXDATA(cb, number, EXPNTAG_SXFDATA, note, static_cast<int32_t>(note_size));
        return number;
    }
};

// Builds a circle record on layer 1 from its centre and radius.
shape_rec Circle(double x, double y, double r) {
    shape_rec s{};
    s.circle.h = {PKD_Circle, 1, 1, 1};
    s.circle.X = x, s.circle.y = y, s.circle.R = r;
    return s;
}

// Builds a three-point arc from its start, a point on the arc, and its end.
shape_rec Arc3(Point a, Point b, Point c) {
    shape_rec s{};
    s.arc.h = {PKD_Arch, 1, 1, 1};
    s.arc.xs = a.x, s.arc.ys = a.y, s.arc.xt = b.x, s.arc.yt = b.y, s.arc.xe = c.x, s.arc.ye = c.y;
    return s;
}

// Builds an ellipse centred at (5, 6), with angles in radians and `dir` as the direction byte.
shape_rec Ellipse(double ra, double rb, double rot, double start, double end, uint8_t dir) {
    shape_rec s{};
    s.ellipse.h = {PKD_ELLIPSE, 1, 1, 1};
    s.ellipse.X = 5, s.ellipse.y = 6, s.ellipse.rx = ra, s.ellipse.ry = rb;
    s.ellipse.ang = rot, s.ellipse.angs = start, s.ellipse.ange = end, s.ellipse.dir = dir;
    return s;
}

// ---- points, lines, polylines ---------------------------------------------------------

TEST_F(ShapesTest, PointAndLineUnderAGroupTransform) {
    shape_rec p{};
    p.point.h = {PKD_Point, 0, 1, 1};  // a point on layer 0 is written too
    p.point.X = 3, p.point.y = 4;
    shape_rec l{};
    l.line.h = {PKD_Line, 1, 1, 1};
    l.line.lt.lno = -5;  // a line symbol, but no sheet is open: the plain line
    l.line.xs = 1, l.line.ys = 2, l.line.xe = 3, l.line.ye = 5;
    // x' = 2x + 10 and y' = 3y + 20. The point (3, 4) goes to (16, 32), and the line ends (1, 2)
    // and (3, 5) go to (12, 26) and (16, 35).
    AffineTransform f = sxfgeom::MakeTransform(10, 20, 2, 3, 0);
    Convert(Add(p), f);
    Convert(Add(l), f);
    ASSERT_EQ(out.size(), 2u);
    auto pm = out[0].As<SxfPointMarkerFeature>();
    EXPECT_EQ(out[0].name, "POINT_MARKER");
    EXPECT_DOUBLE_EQ(pm.start_x, 16);
    EXPECT_DOUBLE_EQ(pm.start_y, 32);
    // A plain point is written as marker code 3 at angle 0 and scale 1.
    EXPECT_EQ(pm.marker_code, 3);
    EXPECT_EQ(pm.rotate_angle, 0);
    EXPECT_EQ(pm.scale, 1.0);
    auto ln = out[1].As<SxfLineFeature>();
    EXPECT_EQ(out[1].name, "LINE");
    EXPECT_DOUBLE_EQ(ln.start_x, 12);
    EXPECT_DOUBLE_EQ(ln.start_y, 26);
    EXPECT_DOUBLE_EQ(ln.end_x, 16);
    EXPECT_DOUBLE_EQ(ln.end_y, 35);
}

TEST_F(ShapesTest, DimensionBlockOfALineIsRead) {
    shape_rec l{};
    l.line.h = {PKD_Line, 1, 1, 1};
    l.line.xe = 1;
    int32_t with = Add(l);
    // The full block is 23 bytes holding 1 to 23. The 22-byte block is one byte short and must not
    // be read as present.
    unsigned char block[23];
    for (int i = 0; i < 23; ++i) block[i] = static_cast<unsigned char>(i + 1);
    DB_PUT_PRIM_EXDATA(cb, with, EXPNTAG_DIMLPNT, block, sizeof block);
    int32_t short_block = Add(l);
    DB_PUT_PRIM_EXDATA(cb, short_block, EXPNTAG_DIMLPNT, block, 22);
    int32_t without = Add(l);
    struct Case {
        int32_t record;
        bool present;
    };
    for (const Case& k : {Case{with, true}, Case{short_block, false}, Case{without, false}}) {
        // A copy of the handle is moved to the record, the record is read back, and CadLine::Read
        // then parses it together with its rest.
        DBCB h = cb;
        db_seek(h, k.record);
        shape_rec rec{};
        ASSERT_EQ(db_read_ex2(h, rec), 0);
        CadLine line(2);
        line.SetConverter(conv.get());
        line.Read(h, rec, k.record, PointSource::RecordRest);
        // Only the full 23-byte block sets has_dimension_data, and its bytes are kept unchanged.
        EXPECT_EQ(line.has_dimension_data, k.present) << k.record;
        if (k.present) { EXPECT_EQ(std::memcmp(line.dimension_data.data(), block, 23), 0); }
    }
}

// A three-point polyline noted as a small arc: restored when its points
// still agree with the note within 1e-12 after the transform.
TEST_F(ShapesTest, PolylineArcNoteRestoredWithinTolerance) {
    struct Case {
        double moved;  // how far the middle point lies from the note's
        int16_t mode;  // [CAD_BACKNOTE] MODE: the polyline note is used whatever it is
        const char* feature;
    };
    // The middle point is moved by 0, 0.5e-12 and 5e-12. Only moves within 1e-12 restore an ARC,
    // and the second case restores one even with MODE 0.
    const Case cases[] = {{0, 1, "ARC"}, {0.5e-12, 0, "ARC"}, {5e-12, 1, "POLYLINE"}};
    int restored = 0;
    for (const Case& k : cases) {
        out.clear();
        conv->MutableSettings().back_note = k.mode != 0;
        coord_rec pts[3] = {{1, 0}, {0.7071067811865476, 0.7071067811865476}, {0, 1}};
        // The note is 92 bytes: five doubles at offset 0 (centre 100, 200; radius 1.5; angles 10
        // and 80), a direction int at 40, and three points as six doubles from 44 to 92.
        unsigned char note[92] = {};
        double head[5] = {100, 200, 1.5, 10, 80};
        int32_t dir = 0;
        double np[6] = {1, 0, 0.7071067811865476 + k.moved, 0.7071067811865476, 0, 1};
        std::memcpy(note, head, sizeof head);
        std::memcpy(note + 40, &dir, 4);
        std::memcpy(note + 44, np, sizeof np);
        shape_rec r{};
        r.poly.h = {PKD_POLY, 1, 1, 1};
        // The polyline's points sit on the unit circle at 0, 45 and 90 degrees, matching the
        // note's points unless the middle one was moved.
        Convert(Add(r, pts, sizeof pts, note, sizeof note));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].name, k.feature) << k.moved;
        // A restored arc takes the note's numbers unchanged, and each restore adds a numbered
        // ARCH_ key to the report.
        if (out[0].name == "ARC") {
            ++restored;
            auto a = out[0].As<SxfArcFeature>();
            EXPECT_EQ(a.center_x, 100);  // the note's values as stored
            EXPECT_EQ(a.center_y, 200);
            EXPECT_EQ(a.radius, 1.5);
            EXPECT_EQ(a.start_angle, 10);
            EXPECT_EQ(a.end_angle, 80);
            EXPECT_EQ(
                Report("DEVELOPER", "ARCH_" + std::to_string(restored)),
                "ポリライン(1.0000)(0.0000)-(0.7071)(0.7071)-(0.0000)(1.0000)を微小円弧に復元しました。");
        } else {
            // When the arc is not restored, the polyline keeps all three of its points.
            EXPECT_EQ(out[0].xs.size(), 3u);
        }
    }
    // There were two restores, so no third key exists.
    EXPECT_FALSE(Report("DEVELOPER", "ARCH_3"));
}

TEST_F(ShapesTest, PolylineOfOnePointWritesNothing) {
    shape_rec r{};
    r.poly.h = {PKD_POLY, 1, 1, 1};
    coord_rec one{4, 5};
    // Neither a single point nor an empty point list produces any feature.
    Convert(Add(r, &one, sizeof one));
    shape_rec none{};
    none.poly.h = {PKD_POLY, 1, 1, 1};
    Convert(Add(none));
    EXPECT_TRUE(out.empty());
}

// ---- circles, arcs, ellipses ------------------------------------------------------------

TEST_F(ShapesTest, CircleOnUnequalScalesBecomesEllipseWithOneReportPerRun) {
    // f = Scales(2, 1) with a uniform u of 2 stretches only x, so radius 5 becomes 10 by 5 and
    // centre x 1 becomes 2. Equal scales of 3 keep a circle, of radius 15.
    int32_t a = Add(Circle(1, 1, 5)), b = Add(Circle(2, 2, 5));
    Convert(a, Scales(2, 1), Scales(2, 2));
    Convert(b, Scales(2, 1), Scales(2, 2));
    Convert(a, Scales(3, 3), Scales(3, 3));
    ASSERT_EQ(out.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(out[static_cast<size_t>(i)].name, "ELLIPSE");
        auto e = out[static_cast<size_t>(i)].As<SxfEllipseFeature>();
        EXPECT_DOUBLE_EQ(e.radius_x, 10);
        EXPECT_DOUBLE_EQ(e.radius_y, 5);
        EXPECT_EQ(e.rotation_angle, 0);
    }
    EXPECT_DOUBLE_EQ(out[0].As<SxfEllipseFeature>().center_x, 2);
    ASSERT_EQ(out[2].name, "CIRCLE");
    EXPECT_DOUBLE_EQ(out[2].As<SxfCircleFeature>().radius, 15);
    // Two replacements still give only one DIFSCALE report line.
    EXPECT_EQ(Report("USER", "DIFSCALE_1"), "異縮尺層グループ上の円を楕円に置換しました。");
    EXPECT_FALSE(Report("USER", "DIFSCALE_2"));
}

TEST_F(ShapesTest, ArcByCentreDirectionByte) {
    struct Case {
        uint8_t byte;
        int direction;
    };
    // Bytes 1 and 7 both give direction 0 and byte 0 gives 1, so every non-zero byte counts the
    // same.
    for (const Case& k : {Case{1, 0}, Case{0, 1}, Case{7, 0}}) {
        out.clear();
        shape_rec s{};
        s.arc2.h = {PKD_ARCH2, 1, 1, 1};
        s.arc2.X = 1, s.arc2.y = 2, s.arc2.R = 3;
        s.arc2.angs = 30 * sxfgeom::kDegToRad, s.arc2.ange = 120 * sxfgeom::kDegToRad, s.arc2.dir = k.byte;
        int32_t n = Add(s);
        Convert(n);
        // Doubling only y turns the arc into an elliptic arc with radius_y 3 × 2 = 6, while the
        // angles stay 30 to 120 degrees.
        Convert(n, Scales(1, 2), Scales(1, 1));
        ASSERT_EQ(out.size(), 2u);
        auto a = out[0].As<SxfArcFeature>();
        EXPECT_EQ(a.direction, k.direction) << int(k.byte);
        EXPECT_NEAR(a.start_angle, 30, 1e-9);
        EXPECT_NEAR(a.end_angle, 120, 1e-9);
        EXPECT_DOUBLE_EQ(a.radius, 3);
        ASSERT_EQ(out[1].name, "ELLIPSE_ARC");
        auto e = out[1].As<SxfEllipseArcFeature>();
        EXPECT_EQ(e.direction, k.direction);
        EXPECT_NEAR(e.start_angle, 30, 1e-9);
        EXPECT_DOUBLE_EQ(e.radius_y, 6);
    }
    // The loop makes three replacements, yet only DIFSCALE_1 is written.
    EXPECT_EQ(Report("USER", "DIFSCALE_1"), "異縮尺層グループ上の円弧を楕円弧に置換しました。");
}

// The note's written values replace the computed ones only where the
// computed ones agree with its compared values within 1e-12.
TEST_F(ShapesTest, ArcBackNoteReplacesWithinTolerance) {
    struct Case {
        double centre_off, radius_off, angle_off;
        bool mode;
        bool centre, radius, angle;  // replaced
    };
    // The offsets are 0.5e-12, which replaces all three groups; 3e-12, which replaces none; and 0
    // with back notes off, which also replaces none.
    const Case cases[] = {{0.5e-12, 0.5e-12, 0.5e-12, true, true, true, true},
                          {3e-12, 3e-12, 3e-12, true, false, false, false},
                          {0, 0, 0, false, false, false, false}};
    // Through (10, 0), (0, 10), (-10, 0): centre 0, radius 10, 0 to 180 degrees.
    for (const Case& k : cases) {
        out.clear();
        conv->MutableSettings().back_note = k.mode;
        // The note holds five written values (centre 0.25, -0.25; radius 10.5; angles 1.5 and
        // 178.5), then five compared values: centre, radius and the two angles, each offset from
        // the computed 0, 0, 10, 0 and 180.
        double note[10] = {0.25,         -0.25,
                           10.5,         1.5,
                           178.5,        k.centre_off,
                           k.centre_off, 10 + k.radius_off,
                           k.angle_off,  180 + k.angle_off};
        Convert(Add(Arc3({10, 0}, {0, 10}, {-10, 0}), nullptr, 0, note, sizeof note));
        ASSERT_EQ(out.size(), 1u);
        auto a = out[0].As<SxfArcFeature>();
        // A group is replaced only when its compared values agree with the computed ones within
        // 1e-12.
        EXPECT_EQ(a.center_x == 0.25, k.centre) << k.centre_off;
        EXPECT_EQ(a.center_y == -0.25, k.centre);
        EXPECT_EQ(a.radius == 10.5, k.radius);
        EXPECT_EQ(a.start_angle == 1.5, k.angle);
        EXPECT_EQ(a.end_angle == 178.5, k.angle);
        if (!k.centre) { EXPECT_NEAR(a.center_x, 0, 1e-9); }
        // This arc runs counter-clockwise, which is written as direction 0.
        EXPECT_EQ(a.direction, 0);
    }
}

// Three points on one line define no arc: the line from the first to the
// last point stands for it; nothing undefined is written.
TEST_F(ShapesTest, CollinearArcWritesALine) {
    // The three points are collinear, so a LINE from (0, 0) to (3, 3) is written.
    Convert(Add(Arc3({0, 0}, {1, 1}, {3, 3})));
    // Three collinear points write the line to the last point. Three identical points write
    // nothing, so only two features appear in total.
    CadArc::WriteTemporary(conv.get(), 1, 1, {0, 0}, {2, 0}, {4, 0}, sxfgeom::kIdentity, sxfgeom::kIdentity);
    CadArc::WriteTemporary(conv.get(), 1, 1, {1, 1}, {1, 1}, {1, 1}, sxfgeom::kIdentity, sxfgeom::kIdentity);
    ASSERT_EQ(out.size(), 2u);
    auto a = out[0].As<SxfLineFeature>();
    EXPECT_EQ(out[0].name, "LINE");
    EXPECT_EQ(a.end_x, 3);
    EXPECT_EQ(out[1].name, "LINE");
    EXPECT_EQ(out[1].As<SxfLineFeature>().end_x, 4);
}

TEST_F(ShapesTest, EllipseCases) {
    const double two_pi = sxfgeom::kTwoPi;
    struct Case {
        const char* what;
        double ra, rb, rot, start, end;
        uint8_t dir;
        AffineTransform f, u;
        const char* feature;
        double rx, ry, rotation;
    };
    // A rotation of 0.5 rad is 28.6479 degrees. A span within 1e-15 of a full turn counts as full,
    // one 3e-15 beyond does not, and a reversed 2pi-to-0 span is full too. Scales of (1, 2) make
    // radii 4 and 2 both 4, so the ellipse becomes a circle and its arc becomes an arc.
    const Case cases[] = {
        {"plain full", 4, 2, 0.5, 0, two_pi, 1, Scales(1, 1), Scales(1, 1), "ELLIPSE", 4, 2,
         28.64788975654116},
        {"span 2pi + 1e-15", 4, 2, 0, 0, two_pi + 1e-15, 1, Scales(1, 1), Scales(1, 1), "ELLIPSE", 4, 2, 0},
        {"span 2pi - 1e-15", 4, 2, 0, 0, two_pi - 1e-15, 1, Scales(1, 1), Scales(1, 1), "ELLIPSE", 4, 2, 0},
        {"span 2pi + 3e-15", 4, 2, 0, 0, two_pi + 3e-15, 1, Scales(1, 1), Scales(1, 1), "ELLIPSE_ARC", 4, 2,
         0},
        {"reversed full", 4, 2, 0, two_pi, 0, 0, Scales(1, 1), Scales(1, 1), "ELLIPSE", 4, 2, 0},
        {"round on scales 1, 2", 4, 2, 0, 0, two_pi, 1, Scales(1, 2), Scales(1, 1), "CIRCLE", 4, 4, 0},
        {"round arc on scales 1, 2", 4, 2, 0, 0.5, 2, 1, Scales(1, 2), Scales(1, 1), "ARC", 4, 4, 0},
        {"aligned on scales 2, 1", 4, 2, 0, 0, two_pi, 1, Scales(2, 1), Scales(2, 2), "ELLIPSE", 8, 2, 0},
        {"doubled", 4, 2, 0, 0, 1, 0, Scales(2, 2), Scales(2, 2), "ELLIPSE_ARC", 8, 4, 0},
    };
    for (const Case& k : cases) {
        out.clear();
        Convert(Add(Ellipse(k.ra, k.rb, k.rot, k.start, k.end, k.dir)), k.f, k.u);
        ASSERT_EQ(out.size(), 1u) << k.what;
        ASSERT_EQ(out[0].name, k.feature) << k.what;
        if (out[0].name == "ELLIPSE") {
            auto e = out[0].As<SxfEllipseFeature>();
            EXPECT_DOUBLE_EQ(e.radius_x, k.rx) << k.what;
            EXPECT_DOUBLE_EQ(e.radius_y, k.ry) << k.what;
            EXPECT_NEAR(e.rotation_angle, k.rotation, 1e-9) << k.what;
        } else if (out[0].name == "ELLIPSE_ARC") {
            auto e = out[0].As<SxfEllipseArcFeature>();
            EXPECT_DOUBLE_EQ(e.radius_x, k.rx) << k.what;
            EXPECT_DOUBLE_EQ(e.radius_y, k.ry) << k.what;
            // The direction byte maps inversely: non-zero gives 0 and zero gives 1.
            EXPECT_EQ(e.direction, k.dir != 0 ? 0 : 1) << k.what;
            EXPECT_NEAR(e.start_angle, k.start * sxfgeom::kRadToDeg, 1e-9) << k.what;
        } else if (out[0].name == "CIRCLE") {
            EXPECT_DOUBLE_EQ(out[0].As<SxfCircleFeature>().radius, k.rx) << k.what;
        } else {
            auto a = out[0].As<SxfArcFeature>();
            EXPECT_DOUBLE_EQ(a.radius, k.rx) << k.what;
            EXPECT_NEAR(a.start_angle, 0.5 * sxfgeom::kRadToDeg, 1e-9);
            EXPECT_NEAR(a.end_angle, 2 * sxfgeom::kRadToDeg, 1e-9);
        }
    }
    // One report line is written for each kind replaced, the full ellipse and the elliptic arc,
    // and no third line.
    EXPECT_EQ(Report("USER", "DIFSCALE_1"), "異縮尺層グループ上の楕円を円に置換しました。");
    EXPECT_EQ(Report("USER", "DIFSCALE_2"), "異縮尺層グループ上の楕円弧を円弧に置換しました。");
    EXPECT_FALSE(Report("USER", "DIFSCALE_3"));
}

// An ellipse whose axes do not follow the unequal scales writes nothing here
// (it is not in a layer group's index, so it cannot move to the sheet).
TEST_F(ShapesTest, RotatedEllipseOnUnequalScalesWritesNothingOutsideAGroup) {
    Convert(Add(Ellipse(4, 2, sxfgeom::kPi, 0, sxfgeom::kTwoPi, 1)), Scales(2, 1), Scales(2, 2));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(Report("USER", "DIFSCALE_1"));
}

TEST_F(ShapesTest, EllipseNoteByTolerance) {
    struct Case {
        double off;
        bool mode, replaced;
    };
    for (const Case& k : {Case{0.5e-5, true, true}, Case{5e-5, true, false}, Case{0, false, false}}) {
        out.clear();
        conv->MutableSettings().back_note = k.mode;
        // The offsets apply to the note values checked against end angle, centre x and radius x.
        // The end value is 1 rad in degrees, matching the ellipse's end angle of 1.
        double note[6] = {0, 57.29577951308232 + k.off, 5 + k.off, 6, 4 + k.off, 2};
        Convert(Add(Ellipse(4, 2, 0, 0, 1, 1), nullptr, 0, note, sizeof note));
        ASSERT_EQ(out.size(), 1u);
        auto e = out[0].As<SxfEllipseArcFeature>();
        // The tolerance here is wider than for arcs: an offset of 0.5e-5 is replaced and 5e-5 is
        // not. With offset 0 the computed and noted values are equal anyway.
        EXPECT_EQ(e.center_x == 5 + k.off, k.replaced || k.off == 0);
        EXPECT_EQ(e.radius_x == 4 + k.off, k.replaced || k.off == 0);
        EXPECT_EQ(e.end_angle == 57.29577951308232 + k.off, k.replaced || k.off == 0);
    }
}

// ---- clothoids ----------------------------------------------------------------------------

double Simpson(const std::function<double(double)>& f, double a, double b, int n) {
    // Composite Simpson's rule; n must be even, and the tests below use 2000 steps.
    double h = (b - a) / n, sum = f(a) + f(b);
    for (int i = 1; i < n; ++i) sum += f(a + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

TEST(Clothoid, FresnelPointAgreesWithSimpsonIntegration) {
    // The clothoid of parameter a at length s: x = integral of cos(t^2 / 2a^2).
    for (double a : {40.0, 100.0}) {
        for (double s : {1.0, 8.0, 16.0, 30.0}) {
            // tau is the tangent angle at length s, (s/a)^2 / 2; for example 0.02 for a = 40 and s
            // = 8.
            double tau = (s / a) * (s / a) / 2;
            Point p = clothoid::FresnelPoint(tau, a);
            double x = Simpson([&](double t) { return std::cos(t * t / (2 * a * a)); }, 0, s, 2000);
            double y = Simpson([&](double t) { return std::sin(t * t / (2 * a * a)); }, 0, s, 2000);
            EXPECT_NEAR(p.x, x, 1e-10) << a << " " << s;
            EXPECT_NEAR(p.y, y, 1e-10) << a << " " << s;
        }
    }
}

TEST(Clothoid, AngleFunctions) {
    // 2pi stays 2pi, and -1 wraps to 2pi - 1.
    EXPECT_EQ(clothoid::WrapRadians(sxfgeom::kTwoPi), sxfgeom::kTwoPi);
    EXPECT_NEAR(clothoid::WrapRadians(-1), sxfgeom::kTwoPi - 1, 1e-15);
    // A direction vector this short gives 0, and (0, -1) points at 3pi/2.
    EXPECT_EQ(clothoid::DirectionAngle(1e-6, -1e-6), 0);
    EXPECT_NEAR(clothoid::DirectionAngle(0, -1), 1.5 * sxfgeom::kPi, 1e-15);
    // Angles are measured counter-clockwise about the first point, from the second point's
    // direction to the third's: pi/2 to 0 gives 3pi/2, and 0 to pi/2 gives pi/2.
    EXPECT_NEAR(clothoid::AngleBetween({0, 0}, {0, 1}, {1, 0}), 1.5 * sxfgeom::kPi, 1e-15);
    EXPECT_NEAR(clothoid::AngleBetween({1, 1}, {2, 1}, {1, 2}), 0.5 * sxfgeom::kPi, 1e-15);
}

std::unique_ptr<CadClothoid> MakeClothoid(double A, double r1, double r2, Point s, Point e) {
    auto c = std::make_unique<CadClothoid>(18);
    // The parameter, start point and radius, and end point and radius go at the positions shown;
    // every other value is zero.
    double v[13] = {A, s.x, s.y, r1, 0, e.x, e.y, r2, 0};
    std::copy(std::begin(v), std::end(v), c->values);
    return c;
}

TEST(Clothoid, SamplesEveryEightUnitsAndTheEndTwice) {
    double angle = 0;
    // The end lies at length 16 along a curve that starts straight, so samples fall at lengths 0,
    // 8 and 16, plus the end again at 16.
    Point end = clothoid::ClothoidPoint(40, 1, 16, angle);
    // Start radius 0 and end radius 100 give 40^2 / 100 = 16, the length the end point was
    // computed for.
    std::vector<Point> p = MakeClothoid(40, 0, 100, {0, 0}, end)->Sample();
    ASSERT_EQ(p.size(), 4u);
    const double lengths[] = {0, 8, 16, 16};
    for (size_t i = 0; i < 4; ++i) {
        Point q = clothoid::ClothoidPoint(40, 1, lengths[i], angle);
        EXPECT_NEAR(p[i].x, q.x, 1e-9) << i;
        EXPECT_NEAR(p[i].y, q.y, 1e-9) << i;
    }
}

TEST(Clothoid, CountsAndDegenerateCurves) {
    constexpr size_t kAny = 0, kCapped = 1;
    struct Case {
        const char* what;
        double A, r1, r2;
        size_t points;  // kAny: only bounded; kCapped: at the cap
        double length;  // above 0: the stored end points lie this long a curve apart (k = 1)
    };
    // A^2 / R: 40^2 / 320 = 5 (L2 - L1 = 5 gives two points).
    const Case cases[] = {
        {"span 5", 40, 0, 320, 2, 5},
        {"start radius smaller", 40, 80, 0, 4, 20},
        {"equal radii", 40, 100, 100, 2, 0},
        {"both infinite", 40, 0, 0, 2, 0},
        {"parameter 0", 0, 0, 100, 2, 0},
        {"series beyond its range", 1e7, 0, 1e-3, kAny, 0},
        {"longer than the cap allows", 1e6, 0, 1e6, kCapped, 1e6},
    };
    // With start radius 80, 40^2 / 80 = 20, so samples fall at 0, 8, 16 and 20. Equal radii, two
    // infinite radii and parameter 0 give only the two stored end points.
    for (const Case& k : cases) {
        Point s{10, 20}, e{30, 25};
        if (k.length > 0) {
            double angle = 0;
            Point q = clothoid::ClothoidPoint(k.A, 1, k.length, angle);
            // The stored end lies straight along x, at the chord length of a curve that long, so
            // the sampled end must land on it.
            e = Point{s.x + sxfgeom::Hypot(q.x, q.y), s.y};
        }
        std::vector<Point> p = MakeClothoid(k.A, k.r1, k.r2, s, e)->Sample();
        // Every case stays within kClothoidMaxSamples, and the capped case comes within two of it.
        EXPECT_LE(p.size(), static_cast<size_t>(kClothoidMaxSamples)) << k.what;
        if (k.points == kCapped) {
            EXPECT_GE(p.size(), static_cast<size_t>(kClothoidMaxSamples - 2)) << k.what;
        } else if (k.points != kAny) {
            EXPECT_EQ(p.size(), k.points) << k.what;
        }
        ASSERT_GE(p.size(), 2u) << k.what;
        // With offsets 0 the curve runs from the stored start to the stored end.
        EXPECT_NEAR(p.front().x, s.x, 1e-6) << k.what;
        EXPECT_NEAR(p.front().y, s.y, 1e-6) << k.what;
        // The end tolerance grows with the size of the coordinate, to cover the long cases.
        EXPECT_NEAR(p.back().x, e.x, 1e-6 * std::max(1.0, std::fabs(e.x))) << k.what;
        EXPECT_NEAR(p.back().y, e.y, 1e-6 * std::max(1.0, std::fabs(e.y))) << k.what;
        // No sample may be NaN or infinite, even where the series runs beyond its range.
        for (const Point& q : p) ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y)) << k.what;
    }
}

TEST_F(ShapesTest, ClothoidWritesOnePolyline) {
    double angle = 0;
    Point end = clothoid::ClothoidPoint(40, 1, 16, angle);
    shape_rec r{};
    r.clothoid.h = {PKD_CLOTHOID, 1, 1, 1};
    r.clothoid.param = 40;
    r.clothoid.er = 100;
    r.clothoid.ex = end.x, r.clothoid.ey = end.y;
    // The curve is shifted 100 in x. Its length of 16 gives four points, the first at x = 100.
    Convert(Add(r), sxfgeom::MakeTransform(100, 0, 1, 1, 0));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "POLYLINE");
    ASSERT_EQ(out[0].xs.size(), 4u);
    EXPECT_DOUBLE_EQ(out[0].xs[0], 100);
    EXPECT_NEAR(out[0].xs[3], 100 + end.x, 1e-9);
}

// ---- contour curves and Bezier curves -----------------------------------------------------

struct Node {
    // Each node is laid out as three doubles followed by two floats, 32 bytes in all, and is
    // passed raw as the record's rest.
    double x, y, direction;
    float length, unused;
};

TEST_F(ShapesTest, ContourCurveAsPolylineOrSpline) {
    struct Case {
        int mode;
        std::vector<Node> nodes;
        const char* feature;  // nullptr: nothing
        std::vector<double> xs;
    };
    // Mode 1 writes a polyline sampled every unit, 11 points over length 10. Mode 0 writes a
    // spline whose control points lie at 10/3 and 20/3, a third of each node's length 10 along
    // direction 0. One node gives nothing in mode 0 and a one-point polyline in mode 1; no nodes
    // give nothing.
    const Case cases[] = {
        {1, {{0, 0, 0, 10, 0}, {10, 0, 0, 10, 0}}, "POLYLINE", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {0, {{0, 0, 0, 10, 0}, {10, 0, 0, 10, 0}}, "SPLINE", {0, 10.0 / 3, 20.0 / 3, 10}},
        {0, {{0, 0, 0, 10, 0}}, nullptr, {}},
        {1, {{4, 5, 0, 10, 0}}, "POLYLINE", {4}},
        {1, {}, nullptr, {}},
        {0, {}, nullptr, {}},
    };
    for (const Case& k : cases) {
        out.clear();
        conv->MutableSettings().curve_mode = k.mode;
        shape_rec r{};
        r.conta.h = {PKD_CONTA, 1, 1, 1};
        Convert(Add(r, k.nodes.data(), k.nodes.size() * sizeof(Node)));
        if (!k.feature) {
            EXPECT_TRUE(out.empty()) << k.mode << " " << k.nodes.size();
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].name, k.feature);
        ASSERT_EQ(out[0].xs.size(), k.xs.size());
        for (size_t i = 0; i < k.xs.size(); ++i) {
            EXPECT_NEAR(out[0].xs[i], k.xs[i], 1e-12) << i;
            // All directions are 0, so every point keeps the first node's y.
            EXPECT_NEAR(out[0].ys[i], k.nodes[0].y, 1e-12) << i;
        }
        if (out[0].name == "SPLINE") { EXPECT_EQ(out[0].As<SxfSplineFeature>().open_close, 1); }
    }
}

TEST(Curves, HermiteAndControlPoints) {
    Cubic x, y;
    // The start is (1, 2), heading pi/2 with length 3, giving tangent (0, 3). The end is (5, 6),
    // heading 0 with length 4, giving tangent (4, 0).
    HermiteCoefficients(1, 2, sxfgeom::kPi / 2, 3, 5, 6, 0, 4, x, y);
    // Starts at N0 with tangent V0, ends at N1 with tangent V1.
    EXPECT_DOUBLE_EQ(x.At(0), 1);
    EXPECT_DOUBLE_EQ(y.At(0), 2);
    EXPECT_NEAR(x.At(1), 5, 1e-12);
    EXPECT_NEAR(y.At(1), 6, 1e-12);
    EXPECT_NEAR(x.c, 0, 1e-12);
    EXPECT_NEAR(y.c, 3, 1e-12);
    // The cubic's derivative at t = 1 is 3a + 2b + c, which must equal the end tangent (4, 0).
    EXPECT_NEAR(3 * x.a + 2 * x.b + x.c, 4, 1e-12);
    EXPECT_NEAR(3 * y.a + 2 * y.b + y.c, 0, 1e-12);
    Point p[4];
    BezierControlPoints(x, y, p);
    // The Bezier form of the same cubic agrees at t = 0.3.
    double t = 0.3, u = 1 - t;
    double bx = u * u * u * p[0].x + 3 * u * u * t * p[1].x + 3 * u * t * t * p[2].x + t * t * t * p[3].x;
    double by = u * u * u * p[0].y + 3 * u * u * t * p[1].y + 3 * u * t * t * p[2].y + t * t * t * p[3].y;
    EXPECT_NEAR(bx, x.At(t), 1e-12);
    EXPECT_NEAR(by, y.At(t), 1e-12);
    // Offsets of 6e-6 per axis count as coinciding; offsets of 8e-6 do not.
    EXPECT_TRUE(PointsCoincide({0, 0}, {6e-6, 6e-6}));
    EXPECT_FALSE(PointsCoincide({0, 0}, {8e-6, 8e-6}));
}

TEST_F(ShapesTest, BezierCurveWritesItsPointsAsASpline) {
    coord_rec pts[5] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
    shape_rec r{};
    r.bezier.h = {PKD_BEZIER, 1, 1, 1};
    r.bezier.open = 0;
    Convert(Add(r, pts, sizeof pts), sxfgeom::MakeTransform(0, 10, 1, 1, 0));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "SPLINE");
    // open = 0 gives open_close 0, and the points pass through unchanged apart from the move of 10
    // in y.
    EXPECT_EQ(out[0].As<SxfSplineFeature>().open_close, 0);
    EXPECT_EQ(out[0].xs, (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(out[0].ys, (std::vector<double>{10, 11, 10, 11, 10}));
}

// ---- line symbols ------------------------------------------------------------------------

TEST(LineSymbols, Placements) {
    struct Case {
        double length, pitch;
        int64_t placements;
    };
    // The results match ceil(length / pitch): 10/3 gives 4 and 9/3 gives 3. A pitch longer than
    // the line gives 1, zero length gives 0, and a zero, negative, NaN or infinite pitch gives 1.
    // More placements than the cap gives -1: 1e5 at pitch 1 still fits, and one more does not.
    const Case cases[] = {{10, 3, 4},     {9, 3, 3},        {10, 15, 1},     {0, 3, 0},
                          {10, 0, 1},     {10, -2, 1},      {10, NAN, 1},    {10, INFINITY, 1},
                          {10, 1e-9, -1}, {1e5, 1, 100000}, {1e5 + 1, 1, -1}};
    for (const Case& k : cases) {
        EXPECT_EQ(LineSymbolPlacements(k.length, k.pitch, kLineSymbolPlacementCap), k.placements)
            << k.length << " " << k.pitch;
    }
}

class LineSymbolTest : public ShapesTest {
protected:
    void SetUp() override {
        ShapesTest::SetUp();
        // Symbol 1: pitch 10, width 2, a line stroke of 6 along the line.
        // Symbol 2: width 2, a circle of radius 1 at (2, 1) and a point at (1, 0).
        // Symbol 3: pitch 0, width 0, a line stroke from (-1, 0) to (30, 0).
        // Symbol 4: pitch 1e-9 (too fine), a line stroke.
        // Symbol 5: an arc stroke (0, 1) (1, 0) (0, -1) crossing the end.
        std::vector<seat::Entry> entries = {
            {1, "dash", 10, 2, {seat::Line(0, 0, 6, 0)}},
            {2, "ring", 100, 2, {seat::Circle(2, 1, 1), seat::Point(1, 0), seat::Point(3, 0)}},
            {3, "long", 0, 0, {seat::Line(-1, 0, 30, 0)}},
            {4, "fine", 1e-9f, 2, {seat::Line(0, 0, 1, 0)}},
            {5, "bow", 100, 2, {seat::Arc(2, 1, 3, 0, 2, -1)}},
        };
        // The index and data files are written under C:\Lsymseat and opened as the line symbol
        // sheet.
        seat::Files f = seat::MakeFiles(entries);
        fs::path base = root.DriveC() / "Lsymseat";
        std::ofstream(base.string() + ".idx", std::ios::binary) << f.idx;
        std::ofstream(base.string() + ".dat", std::ios::binary) << f.dat;
        conv->OpenSymbolSheetsAt("", base.string());
        // The test stops here if the sheet did not open, because every test in this fixture needs
        // it.
        ASSERT_TRUE(conv->LineSymbolSheet());
    }
    void TearDown() override {
        // The sheets are closed before the base fixture's teardown runs.
        conv->CloseSymbolSheets();
        ShapesTest::TearDown();
    }
    void LineWithSymbol(int16_t number, Point a, Point b) {
        shape_rec l{};
        l.line.h = {PKD_Line, 1, 1, 1};
        // A negative line type number selects the symbol with that number.
        l.line.lt.lno = static_cast<int16_t>(-number);
        l.line.xs = a.x, l.line.ys = a.y, l.line.xe = b.x, l.line.ye = b.y;
        Convert(Add(l));
    }
};

TEST_F(LineSymbolTest, StrokesAreCutAtTheEndPerpendicular) {
    // Along the y axis: the stroke turns with the line.
    LineWithSymbol(1, {5, 0}, {5, 12});
    // A line of length 12 at pitch 10 gets two placements, with strokes from 0 to 6 and from 10 to
    // 16; the second is cut to 12.
    ASSERT_EQ(out.size(), 2u);
    auto first = out[0].As<SxfLineFeature>(), second = out[1].As<SxfLineFeature>();
    EXPECT_NEAR(first.start_x, 5, 1e-12);
    EXPECT_NEAR(first.start_y, 0, 1e-12);
    EXPECT_NEAR(first.end_y, 6, 1e-12);
    EXPECT_NEAR(second.start_y, 10, 1e-12);
    EXPECT_NEAR(second.end_y, 12, 1e-12);  // cut at the end
    EXPECT_NEAR(second.end_x, 5, 1e-12);
}

TEST_F(LineSymbolTest, OnePlacementPerPitchAndZeroLengthWritesNothing) {
    LineWithSymbol(1, {0, 0}, {10, 0});  // as long as the pitch: one placement
    EXPECT_EQ(out.size(), 1u);
    out.clear();
    // A zero-length line gets no placement and writes nothing.
    LineWithSymbol(1, {3, 3}, {3, 3});
    EXPECT_TRUE(out.empty());
}

TEST_F(LineSymbolTest, CircleCrossingTheEndWithinTheWidthLeavesItsStartSide) {
    // Symbol 2 has pitch 100, so it is placed once. The end line x = 2.5 meets the circle about
    // (2, 1) where cos = 0.5, at 60 and 300 degrees.
    LineWithSymbol(2, {0, 0}, {2.5, 0});
    // The circle gives an arc piece, the point before the end a marker, the
    // point beyond it nothing.
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[0].name, "ARC");
    auto a = out[0].As<SxfArcFeature>();
    EXPECT_NEAR(a.center_x, 2, 1e-9);
    EXPECT_NEAR(a.center_y, 1, 1e-9);
    EXPECT_NEAR(a.radius, 1, 1e-9);
    // From 60 to 300 degrees counter-clockwise (through 180, the start side).
    double lo = std::min(a.start_angle, a.end_angle), hi = std::max(a.start_angle, a.end_angle);
    EXPECT_NEAR(lo, 60, 1e-6);
    EXPECT_NEAR(hi, 300, 1e-6);
    // Whichever way the arc is stored, its counter-clockwise span starts at 60.
    EXPECT_EQ(a.direction == 0 ? a.start_angle : a.end_angle, lo);
    ASSERT_EQ(out[1].name, "POINT_MARKER");
    EXPECT_NEAR(out[1].As<SxfPointMarkerFeature>().start_x, 1, 1e-12);
}

TEST_F(LineSymbolTest, ArcCrossingTheEndIsCut) {
    // The right half circle about (2, 0) crosses the line through the end
    // (x = 2.5) twice: the two pieces before it remain, 60 to 90 degrees
    // (written first) and 270 to 300 degrees.
    LineWithSymbol(5, {0, 0}, {2.5, 0});
    // Each remaining piece keeps the arc's own centre and radius.
    ASSERT_EQ(out.size(), 2u);
    const double spans[2][2] = {{60, 90}, {270, 300}};
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(out[i].name, "ARC");
        auto a = out[i].As<SxfArcFeature>();
        EXPECT_NEAR(a.center_x, 2, 1e-9);
        EXPECT_NEAR(a.center_y, 0, 1e-9);
        EXPECT_NEAR(a.radius, 1, 1e-9);
        double lo = std::min(a.start_angle, a.end_angle), hi = std::max(a.start_angle, a.end_angle);
        EXPECT_NEAR(lo, spans[i][0], 1e-6) << i;
        EXPECT_NEAR(hi, spans[i][1], 1e-6) << i;
    }
}

TEST_F(LineSymbolTest, BadPitchesAndUnknownSymbols) {
    struct Case {
        int16_t number;
        const char* feature;
        double end_x;
    };
    // Pitch 0 and width 0: placed once and cut at the line's length; a pitch
    // too fine for the line and an unknown symbol: the plain line.
    for (const Case& k : {Case{3, "LINE", 8}, Case{4, "LINE", 8}, Case{9, "LINE", 8}}) {
        // Symbol 3 has pitch 0 and is placed once. Symbol 4's pitch needs more placements than the
        // cap allows, like the 1e-9 case in the placement table. Symbol 9 is not in the sheet.
        // Each case writes one line ending at 8.
        out.clear();
        LineWithSymbol(k.number, {0, 0}, {8, 0});
        ASSERT_EQ(out.size(), 1u) << k.number;
        EXPECT_EQ(out[0].name, k.feature);
        auto l = out[0].As<SxfLineFeature>();
        EXPECT_NEAR(l.end_x, k.end_x, 1e-12) << k.number;
        // Symbol 3's stroke starts at -1, before the line's start, and is kept there; only its far
        // end is cut to 8.
        EXPECT_NEAR(l.start_x, k.number == 3 ? -1 : 0, 1e-12) << k.number;
    }
}

}  // namespace
