// Clothoids as polylines: sampling by arc length, the reversed branch, the
// mirror image by sign, degenerate clothoids and precisions without a step.
// Expected points come from integrating the clothoid's tangent directly.
#include <cmath>
#include <fstream>

#include "drfcnv/convmods.h"
#include "drfcnv/xdrfcnv.h"
#include "dxfoprm_fixture.h"

using namespace dxfoprm_test;

namespace {
// The clothoid of parameter a from its point of zero curvature: the point at
// arc length l, by Simpson's rule over the tangent angle s^2 / (2 a^2).
void Integrated(double a, double l, double& x, double& y) {
    const int n = 2000;
    double h = l / n, sx = 0, sy = 0;
    for (int i = 0; i <= n; ++i) {
        double s = i * h, t = s * s / (2 * a * a);
        double w = (i == 0 || i == n) ? 1 : (i % 2 ? 4 : 2);
        sx += w * std::cos(t);
        sy += w * std::sin(t);
    }
    x = sx * h / 3;
    y = sy * h / 3;
}

shape_clothoid Clothoid(double a, double sx, double sy, double sr, double ex, double ey, double er) {
    shape_clothoid c{};
    c.h = Head(PKD_CLOTHOID, 1, 2);
    c.param = a;
    c.sx = sx, c.sy = sy, c.sr = sr, c.ex = ex, c.ey = ey, c.er = er;
    return c;
}

struct Written {
    std::vector<double> xs, ys;
    std::vector<std::string> count;
};

Written Write(const shape_clothoid& c, int16_t seido = 6) {
    Fixture f;
    f.Start(14);
    CHANGE_PKD_CLOTHOID(f.cb, c, seido, f.rtn);
    Groups g = f.Written();
    Written w;
    for (const std::string& s : ValuesOf(g, 10)) w.xs.push_back(std::stod(s));
    for (const std::string& s : ValuesOf(g, 20)) w.ys.push_back(std::stod(s));
    w.count = ValuesOf(g, 90);
    return w;
}

// Side of point p relative to the chord s -> e (+1 left, -1 right).
int Side(double sx, double sy, double ex, double ey, double px, double py) {
    double cross = (ex - sx) * (py - sy) - (ey - sy) * (px - sx);
    return cross > 0 ? 1 : -1;
}
}  // namespace

TEST(DxfClothoid, SeriesMatchesTheIntegratedCurve) {
    for (double l : {0.0, 6.0, 50.0, 100.0, 150.0}) {
        double x = 0, y = 0, tau = 0, ix = 0, iy = 0;
        CLOTHOID_CALC(100, 1, l, x, y, tau);
        Integrated(100, l, ix, iy);
        EXPECT_NEAR(x, ix, 1e-7) << l;
        EXPECT_NEAR(y, iy, 1e-7) << l;
        EXPECT_NEAR(tau, l * l / 20000, 1e-12) << l;
    }
}

TEST(DxfClothoid, SampledEverySixUnitsFromStartToEnd) {
    double ex = 0, ey = 0;
    Integrated(100, 100, ex, ey);
    // Moved and turned: the polyline follows the draft's start and end.
    const double rot = 0.7, c = std::cos(rot), s = std::sin(rot);
    shape_clothoid rec = Clothoid(100, 5, 7, 0, 5 + c * ex - s * ey, 7 + s * ex + c * ey, 100);
    EXPECT_EQ(CLOTHOIDTOPOLYPOINTCOUNT(rec, 6), 18);
    Written w = Write(rec);
    ASSERT_EQ(w.xs.size(), 18u);
    EXPECT_EQ(w.count, std::vector<std::string>{"    18"});
    for (size_t i = 0; i < w.xs.size(); ++i) {
        double l = i < 17 ? 6.0 * i : 100.0, x = 0, y = 0;
        Integrated(100, l, x, y);
        EXPECT_NEAR(w.xs[i], 5 + c * x - s * y, 1e-6) << i;
        EXPECT_NEAR(w.ys[i], 7 + s * x + c * y, 1e-6) << i;
    }
}

TEST(DxfClothoid, EndsAtStartAndEndInEveryBranchAndSide) {
    double ex = 0, ey = 0;
    Integrated(100, 100, ex, ey);
    const struct {
        const char* what;
        double a, sr, er;
        int side;  // of the middle point relative to the chord S-E
    } cases[] = {
        {"radius shrinking", 100, 0, 100, 1},
        // The other branch, walked from its curved end, turns the other way.
        {"radius growing (other branch)", 100, 100, 0, -1},
        {"negative parameter: mirrored", -100, 0, 100, -1},
        {"negative radii: mirrored", 100, 0, -100, -1},
        {"both negative: as positive", -100, 0, -100, 1},
    };
    int first_side = 0;
    for (const auto& c : cases) {
        shape_clothoid rec = Clothoid(c.a, 0, 0, c.sr, ex, ey, c.er);
        Written w = Write(rec);
        ASSERT_EQ(w.xs.size(), 18u) << c.what;
        EXPECT_NEAR(w.xs.front(), 0, 1e-6) << c.what;
        EXPECT_NEAR(w.ys.front(), 0, 1e-6) << c.what;
        EXPECT_NEAR(w.xs.back(), ex, 1e-6) << c.what;
        EXPECT_NEAR(w.ys.back(), ey, 1e-6) << c.what;
        int side = Side(0, 0, ex, ey, w.xs[8], w.ys[8]);
        if (first_side == 0) first_side = side;
        EXPECT_EQ(side, first_side * c.side) << c.what;
    }
}

TEST(DxfClothoid, OffsetsMoveThePolylineSideways) {
    double ex = 0, ey = 0;
    Integrated(100, 100, ex, ey);
    shape_clothoid rec = Clothoid(100, 0, 0, 0, ex, ey, 100);
    rec.sw = 2;
    rec.ew = 2;
    Written w = Write(rec);
    ASSERT_EQ(w.xs.size(), 18u);
    for (size_t i = 0; i < w.xs.size(); ++i) {
        double l = i < 17 ? 6.0 * i : 100.0, x = 0, y = 0;
        Integrated(100, l, x, y);
        double t = l * l / 20000;  // tangent angle: the offset is to its left
        EXPECT_NEAR(w.xs[i], x - 2 * std::sin(t), 1e-6) << i;
        EXPECT_NEAR(w.ys[i], y + 2 * std::cos(t), 1e-6) << i;
    }
}

TEST(DxfClothoid, DegenerateClothoidsAreStraightPolylines) {
    const struct {
        const char* what;
        double a, sr, er;
    } cases[] = {
        {"no curvature at either end", 100, 0, 0},
        {"equal radii", 100, 50, 50},
        {"no parameter", 0, 20, 100},
    };
    for (const auto& c : cases) {
        shape_clothoid rec = Clothoid(c.a, 1, 2, c.sr, 31, 42, c.er);
        EXPECT_EQ(CLOTHOIDTOPOLYPOINTCOUNT(rec, 6), 2) << c.what;
        Written w = Write(rec);
        EXPECT_EQ(w.xs, (std::vector<double>{1, 31})) << c.what;
        EXPECT_EQ(w.ys, (std::vector<double>{2, 42})) << c.what;
        EXPECT_EQ(w.count, std::vector<std::string>{"     2"}) << c.what;
    }
}

TEST(DxfClothoid, PrecisionWithoutAPositiveStepIsRefused) {
    double ex = 0, ey = 0;
    Integrated(100, 100, ex, ey);
    shape_clothoid rec = Clothoid(100, 0, 0, 0, ex, ey, 100);
    for (int16_t seido : {18, 19, 100}) {
        EXPECT_EQ(CLOTHOIDTOPOLYPOINTCOUNT(rec, seido), 0) << seido;
        EXPECT_TRUE(Write(rec, seido).xs.empty()) << seido;
    }
    // Precision 17: a step of 0.5, 201 lengths from 0 to 100 and the end.
    EXPECT_EQ(CLOTHOIDTOPOLYPOINTCOUNT(rec, 17), 202);
    EXPECT_EQ(Write(rec, 17).xs.size(), 202u);
}

// The point limit: a clothoid of exactly as many points as the limit is
// written whole; one point more and nothing is written, the refusal is kept
// for the conversion and logged.
TEST(DxfClothoid, PointLimitWritesWholeOrRefuses) {
    double ex = 0, ey = 0;
    Integrated(100, 100, ex, ey);
    const shape_clothoid rec = Clothoid(100, 0, 0, 0, ex, ey, 100);  // 18 points at precision 6
    const struct {
        int32_t limit;
        int32_t count;
        size_t written;
        bool refused;
    } cases[] = {{18, 18, 18, false}, {17, -1, 0, true}};
    for (const auto& c : cases) {
        CLOTHOID_POINT_LIMIT_SET(c.limit);
        EXPECT_EQ(CLOTHOIDTOPOLYPOINTCOUNT(rec, 6), c.count) << c.limit;
        Fixture f;
        f.Start(14);
        CHANGE_PKD_CLOTHOID(f.cb, rec, 6, f.rtn);
        EXPECT_EQ(CLOTHOID_REFUSED(), c.refused) << c.limit;
        EXPECT_EQ(ValuesOf(f.Written(), 10).size(), c.written) << c.limit;
    }
    CLOTHOID_POINT_LIMIT_SET(0);
}

// A clothoid scaled onto points ten kilometres apart on the sheet needs
// about 1.7 million points, past the default limit; one scaled to a length
// too large for any count is refused rather than overflowing the count.
TEST(DxfClothoid, FarTooLongIsRefusedNotCut) {
    const shape_clothoid spiral = Clothoid(1, 0, 0, 0, 1e7, 0, 1);
    EXPECT_EQ(CLOTHOIDTOPOLYPOINTCOUNT(spiral, 6), -1);
    // 100 metres, longer than any sheet, is still written whole.
    const shape_clothoid long_one = Clothoid(1, 0, 0, 0, 1e5, 0, 1);
    const int32_t count = CLOTHOIDTOPOLYPOINTCOUNT(long_one, 6);
    EXPECT_GT(count, 100000 / 6);
    EXPECT_EQ(Write(long_one).xs.size(), static_cast<size_t>(count));
    const shape_clothoid huge = Clothoid(1, 0, 0, 0, 1e300, 0, 1);  // scaled to a length near 1e300
    EXPECT_EQ(CLOTHOIDTOPOLYPOINTCOUNT(huge, 17), -1);
    Fixture f;
    f.Start(12);
    CHANGE_PKD_CLOTHOID(f.cb, spiral, 6, f.rtn);
    EXPECT_TRUE(CLOTHOID_REFUSED());
    EXPECT_TRUE(f.Written().empty());
}

// In a whole conversion the refused clothoid fails it with the breakdown's
// code and a log entry; the target keeps what it held.
TEST(DxfClothoid, RefusedClothoidFailsTheConversion) {
    Fixture f;
    f.DefineLayer(1, "ROAD", 0, 0);
    shape_rec r{};
    r.line = {Head(PKD_Line), Solid(), 0, 0, 10, 5};
    Add(f.cb, r);
    r.clothoid = {Head(PKD_CLOTHOID), Solid(), 1, 0, 0, 0, 0, 1e7, 0, 1, 0, 0, 0, 0, 0};
    Add(f.cb, r);
    DXFOUTJOKEN j{14, 0, 0, 0, 0, 0};
    ASSERT_EQ(DXFOUTJOKENWRITE(j), 0);
    const std::filesystem::path out = f.root_.DriveC() / "DXFTEST" / "SPIRAL.DXF";
    std::ofstream(out, std::ios::binary) << "OLD";
    int32_t rtn = 0;
    DXFOUTCONVERTMAIN(f.cb, "C:\\DXFTEST\\SPIRAL.DXF", false, COORD_PAPER, rtn);
    EXPECT_EQ(rtn, XDRFCNV::DXFOUT_ERROR_BREAKDOWN);
    EXPECT_EQ(ReadBytes(out), "OLD");
    const std::string log = ReadBytes(win::MapPath(LOG_FILE_NAME()));
    EXPECT_NE(log.find("CODE,Q915,1203\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("needs more than 1000000 points"), std::string::npos) << log;
}
