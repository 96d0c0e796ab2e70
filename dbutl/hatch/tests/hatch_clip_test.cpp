// Tests of the hatch clipping: pieces of hatch lines inside squares with
// holes, circles, ellipses, Bezier curves and polyline boundaries, the move
// at a vertex hit, and the guards (zero-length lines, many crossings, endless
// vertex hits). Where Debian's python3-shapely is installed the pieces are
// also checked against its own intersection of the same lines and areas.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "karvo_testing/host_root.h"
#include "primsplit/newosgex.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;

struct Piece {
    double x1, y1, x2, y2;
};
struct Line {
    double x1, y1, x2, y2;
};
using Ring = std::vector<std::pair<double, double>>;

BND_PRIM Prim(int16_t kind, std::initializer_list<double> values, int flag_at = -1, bool flag = false) {
    BND_PRIM p{};
    p.kind = kind;
    int i = 0;
    for (double v : values) p.SetValue(i++, v);
    if (flag_at >= 0) p.SetFlag(flag_at, flag);
    return p;
}

// A closed ring as line primitives.
std::vector<BND_PRIM> RingLines(const Ring& r) {
    std::vector<BND_PRIM> out;
    for (size_t i = 0; i < r.size(); ++i) {
        const auto& a = r[i];
        const auto& b = r[(i + 1) % r.size()];
        out.push_back(Prim(2, {a.first, a.second, b.first, b.second}));
    }
    return out;
}

void SetArea(const std::vector<std::vector<BND_PRIM>>& blocks) {
    CLIP_AREA_START();
    for (const auto& block : blocks) {
        CLIP_AREA_BLOCK_START();
        for (BND_PRIM p : block) CLIP_AREA_PRIM_SET(p);
        CLIP_AREA_BLOCK_END();
    }
}

std::vector<Piece> Cut(Line l) {
    std::vector<Piece> out;
    CROSS_LINE_CLIP_AREA(l.x1, l.y1, l.x2, l.y2);
    double t1, t2;
    while (CROSS_LINE_CLIP_AREA_REP(t1, t2))
        out.push_back({l.x1 + t1 * (l.x2 - l.x1), l.y1 + t1 * (l.y2 - l.y1), l.x1 + t2 * (l.x2 - l.x1),
                       l.y1 + t2 * (l.y2 - l.y1)});
    return out;
}

void ExpectPieces(const std::vector<Piece>& got, const std::vector<Piece>& want, double tol,
                  const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x1, want[i].x1, tol) << what << " piece " << i;
        EXPECT_NEAR(got[i].y1, want[i].y1, tol) << what << " piece " << i;
        EXPECT_NEAR(got[i].x2, want[i].x2, tol) << what << " piece " << i;
        EXPECT_NEAR(got[i].y2, want[i].y2, tol) << what << " piece " << i;
    }
}

const Ring kOuter = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const Ring kHole = {{3, 3}, {7, 3}, {7, 7}, {3, 7}};

TEST(HatchClip, PiecesInsideBoundaries) {
    const double c = std::sqrt(9 - 2.25);  // half chord of r 3 at distance 1.5
    const struct Case {
        const char* what;
        std::vector<std::vector<BND_PRIM>> blocks;
        Line line;
        std::vector<Piece> want;
    } cases[] = {
        {"square, line through", {RingLines(kOuter)}, {-20, 5, 20, 5}, {{0, 5, 10, 5}}},
        {"square, own ends inside", {RingLines(kOuter)}, {2, 5, 8, 5}, {{2, 5, 8, 5}}},
        {"square, short line extended", {RingLines(kOuter)}, {4, 5, 4.5, 5}, {{4, 5, 4.5, 5}}},
        // Pieces of at most 1e-6 of the extended line (35 long here) are dropped.
        {"square, piece too short", {RingLines(kOuter)}, {-20, 5, 1e-5, 5}, {}},
        {"square, piece just long enough", {RingLines(kOuter)}, {-20, 5, 1e-4, 5}, {{0, 5, 1e-4, 5}}},
        {"square with hole",
         {RingLines(kOuter), RingLines(kHole)},
         {-20, 5, 20, 5},
         {{0, 5, 3, 5}, {7, 5, 10, 5}}},
        {"square with hole, reversed",
         {RingLines(kOuter), RingLines(kHole)},
         {20, 5, -20, 5},
         {{10, 5, 7, 5}, {3, 5, 0, 5}}},
        {"square with hole, ends inside",
         {RingLines(kOuter), RingLines(kHole)},
         {1, 5, 8, 5},
         {{1, 5, 3, 5}, {7, 5, 8, 5}}},
        {"circle, tangent", {{Prim(4, {5, 5, 3})}}, {-20, 8, 20, 8}, {}},
        {"circle, chord", {{Prim(4, {5, 5, 3})}}, {-20, 6.5, 20, 6.5}, {{5 - c, 6.5, 5 + c, 6.5}}},
        {"arc through three points and a line",
         {{Prim(3, {10, 5, 5, 10, 0, 5}), Prim(2, {0, 5, 10, 5})}},
         {7, -20, 7, 20},
         {{7, 5, 7, 5 + std::sqrt(21.0)}}},
        {"ellipse",
         {{Prim(26, {5, 5, 4, 2, 0, 0, 2 * 3.1415926535897936}, 7, true)}},
         {-20, 6, 20, 6},
         {{5 - 4 * std::sqrt(0.75), 6, 5 + 4 * std::sqrt(0.75), 6}}},
        {"Bezier and line",
         {{Prim(27, {0, 10, 10, 10, 10, 0, 0, 0}), Prim(2, {0, 0, 0, 10})}},
         {-20, 5, 20, 5},
         {{0, 5, 7.5, 5}}},
        {"polyline vertices",
         {{Prim(6, {0, 0}), Prim(6, {10, 0}), Prim(6, {10, 10}), Prim(6, {0, 10}), Prim(6, {0, 0})}},
         {-20, 5, 20, 5},
         {{0, 5, 10, 5}}},
        // The chain is not closed for the caller: one crossing, no piece.
        {"open polyline",
         {{Prim(6, {0, 0}), Prim(6, {10, 0}), Prim(6, {10, 10}), Prim(6, {0, 10})}},
         {-20, 5, 20, 5},
         {}},
        {"no block", {}, {-20, 5, 20, 5}, {}},
    };
    for (const Case& k : cases) {
        SetArea(k.blocks);
        ExpectPieces(Cut(k.line), k.want, 1e-9, k.what);
        CLIP_AREA_END();
    }
}

TEST(HatchClip, VertexHitMovesTheLineLeft) {
    // The diagonal runs through two corners: it is cut 0.001 to its left
    // (towards -x +y) and the piece is reported on the given line.
    SetArea({RingLines(kOuter)});
    const std::vector<Piece> got = Cut({-5, -5, 15, 15});
    ASSERT_EQ(got.size(), 1u);
    const double h = 0.001 / std::sqrt(2.0);
    ExpectPieces(got, {{h, h, 10 - h, 10 - h}}, 1e-9, "diagonal");
    // The circle's start point (angle 0) lies on y = 5.
    SetArea({{Prim(4, {5, 5, 3})}});
    const std::vector<Piece> mid = Cut({-20, 5, 20, 5});
    ASSERT_EQ(mid.size(), 1u);
    const double c = std::sqrt(9 - 1e-6);
    ExpectPieces(mid, {{5 - c, 5, 5 + c, 5}}, 1e-9, "circle start");
    CLIP_AREA_END();
}

TEST(HatchClip, Guards) {
    SetArea({RingLines(kOuter)});
    double x1 = 5, y1 = 5, x2 = 5, y2 = 5;
    EXPECT_EQ(CROSS_LINE_CLIP_AREA(x1, y1, x2, y2), 0);
    double t1 = 1, t2 = 1;
    EXPECT_FALSE(CROSS_LINE_CLIP_AREA_REP(t1, t2));

    // A comb of 800 teeth: 1600 crossings on one line, more than the old
    // fixed buffer held.
    std::vector<BND_PRIM> comb;
    Ring r = {{0, 0}};
    for (int i = 0; i < 800; ++i) {
        r.push_back({2.0 * i, 10});
        r.push_back({2.0 * i + 1, 10});
        r.push_back({2.0 * i + 1, 1});
        r.push_back({2.0 * i + 2, 1});
    }
    r.push_back({1600, 0});
    SetArea({RingLines(r)});
    const std::vector<Piece> teeth = Cut({-20, 5, 1700, 5});
    ASSERT_EQ(teeth.size(), 800u);
    EXPECT_NEAR(teeth[799].x1, 1598, 1e-9);
    EXPECT_NEAR(teeth[799].x2, 1599, 1e-9);

    // Vertices 0.001 apart across the line: every move hits the next one.
    // The restarts stop and the line is still cut.
    Ring stair;
    for (int k = 0; k < 100; ++k) stair.push_back({double(k), 5 + 0.001 * k});
    stair.push_back({99, 20});
    stair.push_back({0, 20});
    SetArea({RingLines(stair)});
    const std::vector<Piece> cut = Cut({-20, 5, 200, 5});
    EXPECT_LE(cut.size(), 1u);
    for (const Piece& p : cut) {
        EXPECT_GE(p.x1, -1e-6);
        EXPECT_LE(p.x2, 99 + 1e-6);
    }
    CLIP_AREA_END();
}

// ---- the same cuts by shapely -------------------------------------------------

const char* kPython = "/usr/bin/python3";

bool HaveShapely() {
    if (!fs::exists(kPython)) return false;
    win::ProgramRun run;
    run.argv = {kPython, "-c", "import shapely.geometry"};
    return win::RunProgram(run) == 0;
}

// Input: "R n" and n points per ring (first ring the outer one) or "C cx cy r",
// then "L x1 y1 x2 y2" per line. Output per line: "N k" and k pieces oriented
// along the line, in order along it.
const char* kShapelyScript = R"(
import sys
from shapely.geometry import LineString, Point, Polygon
rings, circle, lines = [], None, []
tok = open(sys.argv[1]).read().split()
i = 0
while i < len(tok):
    if tok[i] == 'R':
        n = int(tok[i + 1]); pts = [(float(tok[i + 2 + 2 * k]), float(tok[i + 3 + 2 * k])) for k in range(n)]
        rings.append(pts); i += 2 + 2 * n
    elif tok[i] == 'C':
        circle = tuple(float(v) for v in tok[i + 1:i + 4]); i += 4
    else:
        lines.append(tuple(float(v) for v in tok[i + 1:i + 5])); i += 5
area = Point(circle[0], circle[1]).buffer(circle[2], 4096) if circle else Polygon(rings[0], rings[1:])
out = []
for (x1, y1, x2, y2) in lines:
    dx, dy = x2 - x1, y2 - y1
    g = LineString([(x1, y1), (x2, y2)]).intersection(area)
    parts = [g] if g.geom_type == 'LineString' else [p for p in getattr(g, 'geoms', []) if p.geom_type == 'LineString']
    pieces = []
    for p in parts:
        if p.length <= 1e-9:
            continue
        a, b = p.coords[0], p.coords[-1]
        if (b[0] - a[0]) * dx + (b[1] - a[1]) * dy < 0:
            a, b = b, a
        pieces.append(((a[0] - x1) * dx + (a[1] - y1) * dy, a, b))
    pieces.sort()
    out.append('N %d' % len(pieces))
    out += ['%.12f %.12f %.12f %.12f' % (a[0], a[1], b[0], b[1]) for _, a, b in pieces]
open(sys.argv[2], 'w').write('\n'.join(out) + '\n')
)";

std::vector<std::vector<Piece>> ShapelyPieces(const karvo_testing::TempHostRoot& root,
                                              const std::string& area, const std::vector<Line>& lines) {
    std::ostringstream in;
    in.precision(17);
    in << area << "\n";
    for (const Line& l : lines) in << "L " << l.x1 << " " << l.y1 << " " << l.x2 << " " << l.y2 << "\n";
    const fs::path input = root.path() / "cut.in", output = root.path() / "cut.out";
    std::ofstream(input) << in.str();
    fs::remove(output);
    win::ProgramRun run;
    run.argv = {kPython, "-c", kShapelyScript, input.string(), output.string()};
    EXPECT_EQ(win::RunProgram(run), 0);
    std::ifstream got(output);
    std::vector<std::vector<Piece>> all;
    std::string tag;
    size_t n;
    while (got >> tag >> n) {
        std::vector<Piece> pieces(n);
        for (Piece& p : pieces) got >> p.x1 >> p.y1 >> p.x2 >> p.y2;
        all.push_back(pieces);
    }
    return all;
}

std::string RingText(const Ring& r) {
    std::ostringstream s;
    s << "R " << r.size();
    for (const auto& [x, y] : r) s << " " << x << " " << y;
    return s.str();
}

TEST(HatchClipWithShapely, SquareWithHoleAndCircleAgree) {
    if (!HaveShapely()) GTEST_SKIP() << "python3-shapely not installed";
    karvo_testing::TempHostRoot root;
    // Hatch lines at several angles across the square with a hole, none through
    // a corner and none along an edge.
    std::vector<Line> lines;
    for (int k = -6; k <= 6; ++k) {
        const double b = 5 + 1.37 * k;
        lines.push_back({-20, b - 0.3 * -20, 20, b - 0.3 * 20});    // slope -0.3
        lines.push_back({b + 0.11, -20, b + 0.11 + 0.5 * 40, 20});  // steep
    }
    lines.push_back({1.5, 5.2, 8.5, 5.1});  // ends inside the area and the hole
    SetArea({RingLines(kOuter), RingLines(kHole)});
    const auto want = ShapelyPieces(root, RingText(kOuter) + "\n" + RingText(kHole), lines);
    ASSERT_EQ(want.size(), lines.size());
    size_t through_hole = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        ExpectPieces(Cut(lines[i]), want[i], 1e-6, "square line " + std::to_string(i));
        through_hole += want[i].size() == 2;
    }
    EXPECT_GE(through_hole, 4u);  // some lines really cross the hole

    // A circle: a tangent line and chords (shapely's circle is a fine polygon).
    std::vector<Line> chords = {{-20, 8, 20, 8}, {-20, 2.2, 20, 2.2}, {1, -20, 7.5, 20}, {2, 7.9, 6, 7.9}};
    SetArea({{Prim(4, {5, 5, 3})}});
    const auto round = ShapelyPieces(root, "C 5 5 3", chords);
    ASSERT_EQ(round.size(), chords.size());
    EXPECT_TRUE(round[0].empty());
    for (size_t i = 0; i < chords.size(); ++i) ExpectPieces(Cut(chords[i]), round[i], 1e-4, "circle line");
    CLIP_AREA_END();
}

}  // namespace
