// The DXF reader's modules on their own: the group-value buffer and its
// collectors, the coordinate transformations (the object transformation
// against python3-ezdxf's OCS when installed), size checks, text chains,
// mesh outlines and the input-condition file "DXFIN.XXX".
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "dbcstext/dbcstext.h"
#include "drfcnv/str_srv.h"
#include "dxfin_test_support.h"
#include "win/sjis.h"
#include "karvo_testing/python.h"

namespace {

using namespace dxfin_test;

constexpr double PI = 3.14159265358979323846;

// ---- numbers --------------------------------------------------------------------------

// A number of the common form, read without the library, is the value VALREAL
// gives, bit for bit; every other text goes to VALREAL.
TEST(Numbers, TheCommonFormReadsAsTheLibraryReadsIt) {
    const auto same = [](const std::string& t) {
        const double a = DXF_REAL(t), b = VALREAL(t);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << t << ": " << a << " against " << b;
    };
    for (const char* t : {"0", "-0", "0.0", "-0.0", "1.5", "-1.5", "10", "007", "0.1", "0.3", "2270.000000000001",
                          "9007199254740992", "9007199254740993", "1234567890123456789", "12345678901234567890",
                          "0.0000000000000000000001", "0.00000000000000000000001", "1.", ".5", "-.5", "1e5",
                          "1.5E-3", "+2", " 3", "3 ", "1.2.3", "1-2", "-", "", ".", "inf", "nan", "0x10",
                          "4.9406564584124654e-324", "179769313486231570000000000000000000000.0", "12abc"})
        same(t);
    std::mt19937_64 rng(74);
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + static_cast<int>(rng() % 19);
        std::string t = rng() % 2 ? "-" : "";
        for (int d = 0; d < digits; ++d) t += static_cast<char>('0' + rng() % 10);
        const auto point = rng() % (digits + 1);
        if (point > 0 && static_cast<int>(point) < digits) t.insert(t.size() - point, ".");
        same(t);
    }
}

// ---- group-value buffer -------------------------------------------------------------

class Buffer : public Reader {
protected:
    void SetUp() override {
        Reader::SetUp();
        PARA_BUFF_HEAP_INIT(cb_);
        TABLES_BUFF_INIT();
        DXFINJOKENSET(cb_);
        DXFINJOKENWORKDELETE();
        PARAM_BUFF_INIT();
    }
    void TearDown() override {
        PARA_BUFF_HEAP_FINISH();
        Reader::TearDown();
    }
    void Put(const std::vector<std::pair<int, std::string>>& groups) {
        for (const auto& [c, v] : groups) PARAM_BUFF_PUT(static_cast<int16_t>(c), v);
    }
    std::vector<vertex_rec> Points() {
        std::vector<vertex_rec> out;
        for (int32_t i = 1; i <= POLY_POINT_BUFFER_MAX(); ++i) {
            vertex_rec p;
            POLY_POINT_BUFFER_GET(i, p);
            out.push_back(p);
        }
        return out;
    }
    // Sets the spline-polyline option as the conditions would.
    void Spoly(int8_t value) {
        dxfin_joken_rec rec;
        rec.ChgPrm[_SPOLY] = value;
        std::ofstream(cond_dir_ / "DXFIN.XXX", std::ios::binary) << DXFINJOKENBYTES(rec);
        TABLES_BUFF_INIT();
        DXFINJOKENSET(cb_);
        DXFINJOKENWORKDELETE();
        PARAM_BUFF_INIT();
    }
};

TEST_F(Buffer, SlotsConvertByCodeAndTheLastValueWins) {
    Put({{8, "WALL"},
         {10, "1.5"},
         {10, "2.5"},
         {62, "70000"},
         {90, "70000"},
         {210, "0.5"},
         {1000, "x y"},
         {100, "AcDbLine"},
         {330, "1F"},
         {1071, "7"}});
    EXPECT_EQ(GET_PARA_STR(8), "WALL");
    EXPECT_DOUBLE_EQ(GET_PARA_REAL(10), 2.5);
    EXPECT_EQ(GET_PARA60_79(62), static_cast<int16_t>(70000 & 0xFFFF));
    EXPECT_EQ(GET_PARA90_99(90), 70000);
    EXPECT_DOUBLE_EQ(GET_PARA_REAL(210), 0.5);
    EXPECT_EQ(GET_PARA_STR(1000), "x y");
    EXPECT_EQ(GET_PARA_INT(1071), 7);
    EXPECT_EQ(GET_PARA60_79(80), 0);
    EXPECT_EQ(GET_PARA_STR(100), "");
    PARAM_BUFF_INIT();
    EXPECT_EQ(GET_PARA_STR(8), "");
    EXPECT_EQ(GET_PARA90_99(90), 0);
}

TEST_F(Buffer, VertexFlagsDropFramePointsAsTheSplineOptionSays) {
    struct Case {
        int8_t spoly;
        const char* flag;
        size_t kept;  // of two vertices, the second carrying the flag
    };
    const Case cases[] = {{0, "16", 1}, {1, "16", 2}, {1, "1", 1}, {1, "8", 1},
                          {0, "1", 2},  {0, "8", 2},  {0, "9", 2}, {1, "9", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.spoly) + " " + c.flag);
        Spoly(c.spoly);
        Put({{0, "POLYLINE"}, {8, "P"}, {62, "1"}});
        PARAM_VERTEX_START();
        Put({{8, "V"}, {10, "1"}, {20, "2"}, {30, "3"}, {42, "0.5"}, {70, "0"}});
        PARAM_VERTEX_START();
        Put({{62, "5"}, {10, "4"}, {20, "5"}, {42, "0.25"}, {70, c.flag}});
        EXPECT_EQ(Points().size(), c.kept);
        EXPECT_EQ(GET_PARA_STR(8), "P") << "a vertex's layer never replaces the polyline's";
        EXPECT_EQ(GET_PARA60_79(62), 5);
        if (c.spoly == 1 && std::string(c.flag) == "1") {
            EXPECT_EQ(Points()[0].bulige, 0.0);
        }
        if (c.kept == 2) {
            EXPECT_EQ(Points()[1].z, 0.0) << "each vertex record starts afresh";
        }
    }
}

// A polyline of 40,000 vertices is kept whole; a point past the table's
// limit is refused and fails the conversion (content lost), never dropped
// silently.
TEST_F(Buffer, PointsAreKeptWholeUpToTheTableLimit) {
    PARAM_LWPOLY_START();
    for (int i = 0; i < 40000; ++i) Put({{10, std::to_string(i)}, {20, "1"}});
    EXPECT_EQ(POLY_POINT_BUFFER_MAX(), 40000);
    vertex_rec last;
    POLY_POINT_BUFFER_GET(40000, last);
    EXPECT_EQ(last.X, 39999.0);
    EXPECT_FALSE(DXFIN_CONTENT_WAS_LOST());
    POLY_POINT_BUFFER_INIT();
    for (int32_t i = 0; i < PNT_BUFF_MAX; ++i) ASSERT_TRUE(POLY_POINT_BUFFER_PUT(vertex_rec{1, 1, 0, 0}));
    EXPECT_FALSE(POLY_POINT_BUFFER_PUT(vertex_rec{2, 2, 0, 0}));
    EXPECT_EQ(POLY_POINT_BUFFER_MAX(), PNT_BUFF_MAX);
    EXPECT_TRUE(DXFIN_CONTENT_WAS_LOST());
    POLY_POINT_BUFFER_INIT();
}

TEST_F(Buffer, LightweightElevationLeaderHookAndLineTypeCollectors) {
    Put({{38, "0.000001"}});
    PARAM_LWPOLY_START();
    Put({{10, "1"}, {20, "2"}, {42, "0.5"}, {10, "3"}, {20, "4"}});
    auto p = Points();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].z, 0.0);
    EXPECT_EQ(p[0].bulige, 0.5);
    EXPECT_TRUE(POLY_ARCH_ARI());

    PARAM_BUFF_INIT();
    PARAM_LEADER_START();
    Put({{10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {41, "2"}, {74, "1"}, {75, "1"}});
    bool dir = false, line = false;
    double wide = 0;
    PARAM_LEADER_HOOK(dir, line, wide);
    EXPECT_TRUE(dir);
    EXPECT_TRUE(line);
    EXPECT_EQ(wide, 2.0);

    PARAM_BUFF_INIT();
    PARAM_LTYPE_START();
    Put({{2, std::string(100, 'L')}});
    for (int i = 0; i < 12; ++i) Put({{49, std::to_string(i + 1)}});
    EXPECT_EQ(LTYPE_NAME_GET(), std::string(80, 'L'));
    EXPECT_EQ(LTYPE_COUNT_GET(), 12);
    EXPECT_EQ(LTYPE_LENGTH_GET(10), 10.0);
    EXPECT_EQ(GET_PARA_STR(2), "");
}

TEST_F(Buffer, PolylineDeletionAndHeaderExtentsRule) {
    for (int i = 1; i <= 3; ++i) POLY_POINT_BUFFER_PUT(vertex_rec{double(i), 0, 0, 0});
    POLY_POINT_BUFFER_DEL(1);
    auto p = Points();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].X, 2.0);
    EXPECT_EQ(p[1].X, 3.0);

    struct Case {
        bool min, max;
        double x0, y0, x1, y1;
        bool ok;
    };
    const Case cases[] = {{true, true, 0, 0, 4, 1, true},   {true, false, 0, 0, 4, 1, false},
                          {false, true, 0, 0, 4, 1, false}, {true, true, 1e20, 1e20, -1e20, -1e20, false},
                          {true, true, 0, 5, 4, 1, false},  {true, true, 5, 5, 5, 5, true}};
    for (const auto& c : cases) {
        HEADERS_BUFF_INIT();
        if (c.min) {
            PARAM_BUFF_INIT();
            Put({{10, std::to_string(c.x0)}, {20, std::to_string(c.y0)}});
            HEADER_BUFF_PUT(EXTMIN);
        }
        if (c.max) {
            PARAM_BUFF_INIT();
            Put({{10, std::to_string(c.x1)}, {20, std::to_string(c.y1)}});
            HEADER_BUFF_PUT(EXTMAX);
        }
        EXPECT_EQ(HEADER_EXTENTS_OK(), c.ok) << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1;
    }
}

// ---- transformations ------------------------------------------------------------------

TEST(Transform, InsertAngleAndLength) {
    struct Case {
        double sx, sy, rot_deg, ang, want;
    };
    const Case cases[] = {{1, 1, 90, 30, 120}, {-1, 1, 90, 30, 240}, {1, 1, 0, 30, 30}, {2, 5, 0, 0, 0}};
    for (const auto& c : cases) {
        INSERT_TRAN_SET(0, 0, 0, 10, 20, 0, c.sx, c.sy, 1, c.rot_deg * PI / 180);
        double a = c.ang;
        INSERT_TRAN_ANGLE(a);
        EXPECT_NEAR(a, c.want, 1e-9) << c.sx << " " << c.rot_deg;
    }
    INSERT_TRAN_SET(0, 0, 0, 10, 20, 0, -3, 7, 9, 0.3);
    double len = 2;
    INSERT_TRAN_LENGTH(len);
    EXPECT_NEAR(len, 6, 1e-12);
    // Huge or non-finite rotations end at once with an angle in range.
    for (double rot : {1e20, -1e300, std::numeric_limits<double>::infinity()}) {
        INSERT_TRAN_SET(0, 0, 0, 0, 0, 0, -1, 1, 1, rot);
        double a = 30;
        INSERT_TRAN_ANGLE(a);
        EXPECT_GE(a, 0.0);
        EXPECT_LE(a, 360.0);
    }
    double x = 1, y = 0, z = 0;
    INSERT_TRAN_SET(1, 0, 0, 5, 5, 0, 1, 1, 1, PI / 2);
    x = 2;
    INSERT_TRAN_POINT(x, y, z);
    EXPECT_NEAR(x, 5, 1e-12);
    EXPECT_NEAR(y, 6, 1e-12);
}

TEST(Transform, OffsetAndScaleMode) {
    DBCB cb{};
    TRAN_PARAM_SET(0, 0, 2, 3, 4);
    double x = 0, y = 0;
    TRAN_POINT(cb, x, y);
    EXPECT_EQ(x, 6.0);
    EXPECT_EQ(y, 8.0);
    double len = 5;
    TRAN_LENGTH(cb, len);
    EXPECT_EQ(len, 10.0);
    double ang = -PI / 2;
    TRAN_ANGLE(cb, ang);
    EXPECT_NEAR(ang, 1.5 * PI, 1e-12);
}

TEST(Transform, ObjectAxesFollowTheArbitraryAxisRule) {
    struct Case {
        double nx, ny, nz, x, y, wx, wy;
    };
    const Case cases[] = {{0, 0, 1, 3, 4, 3, 4}, {0, 0, -1, 3, 4, -3, 4}};
    for (const auto& c : cases) {
        OCS_MATRIX_INIT();
        OCS_MATRIX_SET(c.nx, c.ny, c.nz);
        double x = c.x, y = c.y, z = 0;
        OCS_TO_WCS(x, y, z);
        EXPECT_NEAR(x, c.wx, 1e-12);
        EXPECT_NEAR(y, c.wy, 1e-12);
    }
    // Below 1/64 the world y axis gives the object x axis: (nz, 0, -nx).
    OCS_MATRIX_SET(0.01, 0, 1);
    double x = 1, y = 0, z = 0;
    OCS_TO_WCS(x, y, z);
    EXPECT_NEAR(x, 1 / std::hypot(1, 0.01), 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    OCS_MATRIX_SET(0.02, 0, 1);
    x = 1, y = 0;
    OCS_TO_WCS(x, y, z);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
    // A zero direction changes nothing; reset takes the matrix out of force.
    OCS_MATRIX_SET(0, 0, 0);
    x = 1, y = 0;
    OCS_TO_WCS(x, y, z);
    EXPECT_NEAR(y, 1, 1e-12);
    OCS_MATRIX_RESET();
    x = 1, y = 0;
    OCS_TO_WCS(x, y, z);
    EXPECT_EQ(y, 0.0);
}

TEST(Transform, ObjectTransformEqualsEzdxfForRandomExtrusions) {
    const char* python = "/usr/bin/python3";
    if (!fs::exists(python)) GTEST_SKIP() << "no python3";
    const fs::path dir = fs::temp_directory_path() / ("dxfin_ocs_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::mt19937_64 rng(46);
    std::uniform_real_distribution<double> u(-1, 1);
    struct Row {
        double n[3], p[3], x, y;
    };
    std::vector<Row> rows;
    for (int i = 0; i < 200; ++i) {
        Row r{};
        double len = 0;
        do {
            for (double& v : r.n) v = u(rng);
            // Some directions close to the z axis, to take the other branch.
            if (i % 4 == 0) r.n[0] *= 0.01, r.n[1] *= 0.01;
            len = std::sqrt(r.n[0] * r.n[0] + r.n[1] * r.n[1] + r.n[2] * r.n[2]);
        } while (len < 0.1);
        for (double& v : r.n) v /= len;
        for (double& v : r.p) v = u(rng) * 100;
        OCS_MATRIX_INIT();
        OCS_MATRIX_SET(r.n[0], r.n[1], r.n[2]);
        r.x = r.p[0];
        r.y = r.p[1];
        double z = r.p[2];
        OCS_TO_WCS(r.x, r.y, z);
        rows.push_back(r);
    }
    {
        std::ofstream in(dir / "in.txt");
        in.precision(17);
        for (const auto& r : rows)
            in << r.n[0] << ' ' << r.n[1] << ' ' << r.n[2] << ' ' << r.p[0] << ' ' << r.p[1] << ' ' << r.p[2]
               << '\n';
        std::ofstream(dir / "ocs.py")
            << "import sys\ntry:\n    from ezdxf.math import OCS\nexcept ImportError:\n"
               "    sys.exit(77)\nfor line in open(sys.argv[1]):\n"
               "    v = [float(t) for t in line.split()]\n"
               "    w = OCS(v[0:3]).to_wcs(v[3:6])\n"
               "    print(repr(w.x), repr(w.y))\n";
    }
    const std::string cmd = karvo_testing::ShellQuoted(karvo_testing::Python3()) + " " +
                            karvo_testing::ShellQuoted((dir / "ocs.py").string()) + " " +
                            karvo_testing::ShellQuoted((dir / "in.txt").string()) + " > " +
                            karvo_testing::ShellQuoted((dir / "out.txt").string());
    const int status = std::system(cmd.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (code == 77) {
        fs::remove_all(dir);
        GTEST_SKIP() << "python3-ezdxf is not installed";
    }
    ASSERT_EQ(code, 0);
    std::ifstream out(dir / "out.txt");
    for (const auto& r : rows) {
        double x = 0, y = 0;
        ASSERT_TRUE(out >> x >> y);
        EXPECT_NEAR(r.x, x, 1e-12);
        EXPECT_NEAR(r.y, y, 1e-12);
    }
    fs::remove_all(dir);
}

// ---- size checks, chains, meshes -----------------------------------------------------

TEST(SizeChecks, DegenerateShapesAreRefused) {
    struct Case {
        const char* name;
        shape_rec s;
        bool ok;
    };
    auto line = [](double len) {
        shape_rec s{};
        s.line = {{PKD_Line, 1, 1, 1}, {}, 0, 0, len, 0};
        return s;
    };
    auto arc = [](double yt) {
        shape_rec s{};
        s.arc = {{PKD_Arch, 1, 1, 1}, {}, 0, 0, 1, yt, 2, 0};
        return s;
    };
    auto circle = [](double r) {
        shape_rec s{};
        s.circle = {{PKD_Circle, 1, 1, 1}, {}, 0, 0, r};
        return s;
    };
    shape_rec text{};
    text.string.h.pkd = PKD_STRING;
    text.string.size = 2.5;
    text.string.ex = 0.00005;
    shape_rec other{};
    other.head.pkd = PKD_POLY;
    const Case cases[] = {{"line 0.001", line(0.001), true},
                          {"line 0.00005", line(0.00005), false},
                          {"arc", arc(1), true},
                          {"collinear arc", arc(0), false},
                          {"circle", circle(0.001), true},
                          {"circle 0.00005", circle(0.00005), false},
                          {"text on a point", text, false},
                          {"polyline", other, true}};
    for (const auto& c : cases) EXPECT_EQ(DB_SHAPE_OK(c.s), c.ok) << c.name;
}

TEST_F(Buffer, PolylinePointsTooCloseAfterTransformationAreThinned) {
    TRAN_PARAM_SET(0, 0, 1, 0, 0);
    for (double x : {0.0, 0.00005, 1.0, 1.00002, 2.0}) POLY_POINT_BUFFER_PUT(vertex_rec{x, 0, 0, 0});
    DBCB copy = cb_;
    EXPECT_TRUE(POLY_SHAPE_OK(copy, false));
    auto p = Points();
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[1].X, 1.0);
    POLY_POINT_BUFFER_INIT();
    POLY_POINT_BUFFER_PUT(vertex_rec{0, 0, 0, 0});
    POLY_POINT_BUFFER_PUT(vertex_rec{0.00001, 0, 0, 0});
    EXPECT_FALSE(POLY_SHAPE_OK(copy, false));
}

TEST_F(Buffer, LeaderHookLengthensTheLastSegment) {
    dim_mode_rec dim;
    GETDIMENSIONDXFINJOKEN(dim);
    PARAM_LEADER_START();
    Put({{10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {41, "2"}, {75, "1"}});
    POLY_LEADER_HOOK_CALC();
    vertex_rec last;
    POLY_POINT_BUFFER_GET(2, last);
    EXPECT_NEAR(last.X, 12 + dim.mode1.dim_arrow.str_size * dim.mode2.length_s2 / 10, 1e-12);
}

struct Chunk {
    std::string text;
    double xs, xe;
};

std::vector<Chunk> Chain(const std::string& text, double length = 1000, double size = 1) {
    STR_BUFF_PUT(1, false, false, false, 1, 1, 1, size, 1, 0, 0, 0, length, 0, text);
    std::vector<Chunk> out;
    int16_t font = 0;
    double sz = 0, ratio = 0, slant = 0, xs = 0, ys = 0, xe = 0, ye = 0;
    std::string s;
    for (int16_t i = 1; STR_BUFF_GET(i, font, sz, ratio, slant, xs, ys, xe, ye, s); ++i)
        out.push_back({s, xs, xe});
    return out;
}

TEST(TextChain, PiecesEndOnCharacterBoundaries) {
    const std::string me = "\x83\x81";  // "メ": its trail byte lies in the lead range
    const std::string a = "\x82\xa0";   // "あ"
    // 79 single bytes then "メ": the character would take bytes 80 and 81.
    auto p = Chain(std::string(79, 'x') + me + "yz");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].text, std::string(79, 'x'));
    EXPECT_EQ(p[1].text, me + "yz");
    // 78 single bytes then "メ": the 80th byte is "メ"'s trail byte, which
    // looks like a lead byte; the character stays whole in the first chunk.
    p = Chain(std::string(78, 'x') + me + "yz");
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].text, std::string(78, 'x') + me);
    // 200 single bytes: 80, 80, 40 along the base line.
    p = Chain(std::string(200, 'c'), 200);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[2].text.size(), 40u);
    EXPECT_NEAR(p[2].xe, 200, 1e-9);
    // The worst case of 8,000 bytes: "A" + 39 x "あ", then ("あ" + "A" + 38 x
    // "あ") repeated, makes 79-byte chunks: more than 100 chunks, none split.
    std::string worst = "A";
    for (int i = 0; i < 39; ++i) worst += a;
    while (worst.size() < 8000) {
        worst += a + "A";
        for (int i = 0; i < 38; ++i) worst += a;
    }
    worst.resize(8000);
    p = Chain(worst + "beyond");
    EXPECT_GT(p.size(), 100u);
    std::string joined;
    for (const auto& x : p) {
        EXPECT_LE(x.text.size(), 80u);
        EXPECT_EQ(sjis::CutPoint(x.text, x.text.size()), x.text.size());
        joined += x.text;
    }
    EXPECT_EQ(joined.size(), 8000u);
    // One character: the gap count is 1 and the spacing what the line leaves.
    p = Chain("Q", 10, 2);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NEAR(p[0].xe, 2, 1e-12);
    // A lead byte alone at the end becomes a blank.
    p = Chain(std::string("ab") + "\x82");
    EXPECT_EQ(p[0].text, "ab ");
}

class Mesh : public Buffer {
protected:
    std::vector<double> Outline() {
        std::vector<double> xs;
        for (const auto& p : Points()) xs.push_back(p.X);
        POLY_POINT_BUFFER_INIT();
        return xs;
    }
    // Vertices numbered 1..n at x = their number.
    void Vertices(int n) {
        POLY_POINT_BUFFER_INIT();
        for (int i = 1; i <= n; ++i) POLY_POINT_BUFFER_PUT(vertex_rec{double(i), 0, 0, 0});
        POINTBUFFERSUBCOPY();
    }
};

TEST_F(Mesh, QuadsSharingAnEdgeMakeOneOutlineTrianglesTheirOwn) {
    POINTBUFFERMESHINIT();
    POINTBUFFERMESHPUT(1, 2, 3, 4);
    POINTBUFFERMESHPUT(4, 3, 5, 6);
    POINTBUFFERMESHPUT(7, 8, 9, 10);
    POINTBUFFERMESHPUT(-1, 7, 8, 0);  // a triangle (negative: an invisible edge)
    POINTBUFFERMESHPUT(2, 0, 99, 3);  // index 0 and one beyond the vertices
    Vertices(10);
    EXPECT_TRUE(POINTBUFFERKINDGET());
    ASSERT_TRUE(POINTBUFFERMESHCALCSET());
    EXPECT_EQ(Outline(), (std::vector<double>{1, 2, 3, 5, 6, 4, 1}));
    ASSERT_TRUE(POINTBUFFERMESHCALCSET());
    EXPECT_EQ(Outline(), (std::vector<double>{7, 8, 9, 10, 7}));
    ASSERT_TRUE(POINTBUFFERMESHCALCSET());
    EXPECT_EQ(Outline(), (std::vector<double>{1, 7, 8, 1}));
    ASSERT_TRUE(POINTBUFFERMESHCALCSET());
    EXPECT_EQ(Outline(), (std::vector<double>{2, 3, 2}));
    EXPECT_FALSE(POINTBUFFERMESHCALCSET());
}

TEST_F(Mesh, FaceRecordsEndWithTheIndicesTheyHaveAndTheStoreGrows) {
    // The polyface of ezdxf: vertices (flags 192), then face records (128)
    // of three indices.
    Put({{0, "POLYLINE"}, {70, "64"}});
    for (int i = 1; i <= 3; ++i) {
        PARAM_VERTEX_START();
        Put({{10, std::to_string(i)}, {20, "0"}, {30, "0"}, {70, "192"}});
    }
    PARAM_VERTEX_START();
    Put({{10, "0"}, {20, "0"}, {30, "0"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "3"}});
    PARAM_BUFF_PUT_END();
    EXPECT_EQ(POINTBUFFERMESHCOUNT(), 1);
    POINTBUFFERSUBCOPY();
    ASSERT_TRUE(POINTBUFFERMESHCALCSET());
    EXPECT_EQ(Outline(), (std::vector<double>{1, 2, 3, 1}));

    POINTBUFFERMESHINIT();
    for (int i = 0; i < MESH_FACE_MAX + 5; ++i) POINTBUFFERMESHPUT(1, 2, 3, 0);
    EXPECT_EQ(POINTBUFFERMESHCOUNT(), MESH_FACE_MAX);
    Vertices(3);
    int outlines = 0;
    while (POINTBUFFERMESHCALCSET()) {
        ++outlines;
        POLY_POINT_BUFFER_INIT();
    }
    EXPECT_EQ(outlines, MESH_FACE_MAX);
}

// ---- input conditions -----------------------------------------------------------------

std::string HexRows(const std::string& bytes) {
    std::string out;
    char line[128];
    for (size_t at = 0; at < bytes.size(); at += 16) {
        const size_t n = std::min<size_t>(16, bytes.size() - at);
        bool zero = true;
        for (size_t i = 0; i < n; ++i) zero = zero && bytes[at + i] == 0;
        if (zero) continue;
        std::snprintf(line, sizeof line, "%08zx:", at);
        out += line;
        for (size_t i = 0; i < n; ++i) {
            std::snprintf(line, sizeof line, " %02x",
                          static_cast<unsigned>(static_cast<uint8_t>(bytes[at + i])));
            out += line;
        }
        out += '\n';
    }
    return out;
}

TEST_F(Reader, ConditionFileMatchesItsGoldenHexdump) {
    DXFINJOKEN j{5};
    ASSERT_EQ(DXFINJOKENWRITE(j), 0);
    const std::string bytes = Bytes(cond_dir_ / "DXFIN.XXX");
    ASSERT_EQ(bytes.size(), 61576u);
    std::string golden = Bytes(fs::path(KARVO_TEST_DIR) / "tests" / "golden" / "dxfin_xxx.hex");
    golden.erase(0, golden.find('\n') + 1);  // the line saying how it was made
    EXPECT_EQ(HexRows(bytes), golden);
}

TEST_F(Reader, ConditionFileOfAnotherSizeGivesTheDefaults) {
    for (size_t size : {61575u, 61577u}) {
        std::string bytes = DXFINJOKENBYTES(dxfin_joken_rec{});
        bytes.resize(size, '\0');
        std::ofstream(cond_dir_ / "DXFIN.XXX", std::ios::binary) << bytes;
        DXFINJOKENREAD(cb_);
        std::vector<jkn_lknd> lknd;
        GETDXFINJOKENLKND(lknd);
        ASSERT_EQ(lknd.size(), 5u) << size;
        EXPECT_EQ(lknd[3].Lstyl, "CENTER2");
        EXPECT_EQ(GETDXFINJOKENLAYERCOUNT(), 1);
        jkn_layer layer;
        GETDXFINJOKENLAYER(layer, 1);
        EXPECT_EQ(layer.Gasou, "0");
        EXPECT_EQ(layer.layno, 1);
        int8_t prm[JKN_PRM_MAX];
        GETDXFINJOKENPRM(prm);
        const int8_t want[JKN_PRM_MAX] = {0, 0, 0, 1, 0, 1, 0, 1, 1};
        for (int i = 0; i < JKN_PRM_MAX; ++i) EXPECT_EQ(prm[i], want[i]) << i;
        std::vector<jkn_font> font;
        GETDXFINJOKENFONT(font);
        ASSERT_EQ(font.size(), 1u);
        EXPECT_EQ(font[0].Styl, "STANDARD");
        EXPECT_EQ(font[0].Han, "TXT");
        DXFINJOKENFINISH();
        DXFINJOKENWORKDELETE();
    }
    // After a condition export the file is read back whole: no line kinds,
    // layers or fonts.
    DXFINJOKEN j{1};
    ASSERT_EQ(DXFINJOKENWRITE(j), 0);
    DXFINJOKENREAD(cb_);
    std::vector<jkn_lknd> lknd;
    GETDXFINJOKENLKND(lknd);
    EXPECT_TRUE(lknd.empty());
    EXPECT_EQ(GETDXFINJOKENLAYERCOUNT(), 0);
    DXFINJOKENWORKDELETE();
}

TEST_F(Reader, ACorruptConditionFileIsClamped) {
    std::string bytes = DXFINJOKENBYTES(dxfin_joken_rec{});
    auto i16 = [&](size_t at, int16_t v) {
        bytes[at] = static_cast<char>(v & 0xFF);
        bytes[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    };
    i16(JKN_LKND_OFS, 30000);
    i16(JKN_LAYER_OFS, -5);
    i16(JKN_FONT_OFS, 32767);
    for (size_t at = JKN_LKND_OFS + 2; at < JKN_PEN_OFS; at += 43) bytes[at] = static_cast<char>(0xFF);
    for (size_t at = JKN_FONT_OFS + 2; at + 117 <= bytes.size(); at += 117)
        bytes[at] = static_cast<char>(0xFF);
    dxfin_joken_rec r;
    DXFINJOKENFROMBYTES(bytes, r);
    EXPECT_EQ(r.lknd.size(), 100u);
    EXPECT_TRUE(r.layer.empty());
    EXPECT_EQ(r.font.size(), 32u);
    for (const auto& e : r.lknd) EXPECT_LE(e.Lstyl.size(), 16u);
    for (const auto& f : r.font) EXPECT_LE(f.Styl.size(), 32u);
    // Through a whole conversion too.
    std::ofstream(cond_dir_ / "DXFIN.XXX", std::ios::binary) << bytes;
    Write(Text(Groups({{0, "SECTION"}, {2, "TABLES"}, {0, "ENDSEC"}, {0, "EOF"}})));
    EXPECT_EQ(Convert(), 0);
    EXPECT_EQ(FON_TABLE().size(), 32u);
}

TEST_F(Reader, AConditionFileThatCannotBeWrittenIsNeverSuccess) {
    std::ofstream(cond_dir_ / "DXFIN.XXX") << "old";
    fs::permissions(cond_dir_ / "DXFIN.XXX",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    DXFINJOKEN j{3};
    EXPECT_NE(DXFINJOKENWRITE(j), 0);
    EXPECT_EQ(Bytes(cond_dir_ / "DXFIN.XXX"), "old");
    fs::permissions(cond_dir_ / "DXFIN.XXX", fs::perms::owner_all);
    win::FaultPlan plan;
    plan.disk_full = true;
    win::SetFaultPlan(plan);
    EXPECT_NE(DXFINJOKENWRITE(j), 0);
    // A full disk that keeps the folder from being made is a full disk.
    fs::remove_all(cond_dir_);
    EXPECT_EQ(DXFINJOKENWRITE(j), static_cast<int32_t>(ERROR_DISK_FULL));
    win::ClearFaultPlan();
    // A condition folder that is no folder (it cannot be written into).
    std::ofstream(cond_dir_) << "a file";
    EXPECT_EQ(DXFINJOKENWRITE(j), static_cast<int32_t>(ERROR_PATH_NOT_FOUND));
    fs::remove(cond_dir_);
    fs::create_directories(cond_dir_);
}

TEST_F(Reader, TheKeptFontGoesIntoTheModeInformation) {
    struct Case {
        int16_t font, at688, at640, at690;
    };
    const Case cases[] = {{1, 0, 1, 0}, {5, 1, 0, 5}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        NewDraft();
        DXFINJOKEN j{c.font};
        ASSERT_EQ(DXFINJOKENWRITE(j), 0);
        EXPECT_EQ(DXFINJOKENKEPTFONT(), c.font);
        DXFINJOKENREAD(cb_);
        DXFINJOKENWORKDELETE();
        int16_t v688 = -1, v640 = -1, v690 = -1;
        GET_MODE_INF(cb_, 688, &v688, 2);
        GET_MODE_INF(cb_, 640, &v640, 2);
        GET_MODE_INF(cb_, 690, &v690, 2);
        EXPECT_EQ(v688, c.at688) << c.font;
        if (c.at688 == 0) {
            EXPECT_EQ(v640, c.at640) << c.font;
        }
        if (c.at688 == 1) {
            EXPECT_EQ(v690, c.at690) << c.font;
        }
    }
}

TEST_F(Reader, WorkFindUpperCasesSingleByteLettersOnly) {
    dxfin_joken_rec rec;
    rec.layer = {{"WALL", 7, "W"},
                 {"wall", 8, "X"},
                 {"\x82\x81"
                  "a",
                  9, "J"}};
    std::ofstream(cond_dir_ / "DXFIN.XXX", std::ios::binary) << DXFINJOKENBYTES(rec);
    DXFINJOKENREAD(cb_);
    int16_t layno = 0;
    std::string name;
    DXFINJOKENWORKFIND("wall", layno, name);
    EXPECT_EQ(layno, 7) << "the first equal entry wins";
    EXPECT_EQ(name, "W");
    DXFINJOKENWORKFIND(
        "\x82\x81"
        "A",
        layno, name);
    EXPECT_EQ(layno, 9);
    DXFINJOKENWORKFIND("", layno, name);
    EXPECT_EQ(layno, -1);
    const fs::path work = win::MapPath(DXFINJOKENWORKNAME());
    EXPECT_EQ(fs::file_size(work), 3u * 52u);
    DXFINJOKENWORKDELETE();
    EXPECT_FALSE(fs::exists(work));
}

// ---- block work files ----------------------------------------------------------------

// A work file's pairs as "no|code|value|code line|value line", or a single
// "(cannot open)"; `kept` tells whether they came from the bytes in memory.
std::vector<std::string> PairsOf(const std::string& path, bool keep, bool* kept = nullptr) {
    block_file_in in;
    if (!in.Open(path, keep)) return {"(cannot open)"};
    if (kept) *kept = in.FromMemory();
    std::vector<std::string> out;
    dxf_pair p;
    std::string cl, vl;
    while (in.Pair(p, &cl, &vl))
        out.push_back(std::to_string(p.no) + "|" + p.code + "|" + p.value + "|" + cl + "|" + vl);
    return out;
}

// A kept work file's pairs read without their lines ("no|code|value"): all
// of them, or (`mixed`) the first alone and the others with their lines as
// PairsOf gives them.
std::vector<std::string> PairsAlone(const std::string& path, bool mixed) {
    block_file_in in;
    if (!in.Open(path, true)) return {"(cannot open)"};
    std::vector<std::string> out;
    dxf_pair p;
    std::string cl, vl;
    for (bool first = true;; first = false) {
        const bool lines = mixed && !first;
        if (!(lines ? in.Pair(p, &cl, &vl) : in.Pair(p))) break;
        out.push_back(std::to_string(p.no) + "|" + p.code + "|" + p.value + (lines ? "|" + cl + "|" + vl : ""));
    }
    return out;
}

// A block's work file kept in memory reads exactly as the file does, line
// endings, blanks, long lines and stray lines included, and serves every
// later open without the file; its pairs read alone (as the INSERTs of a
// block read them, from the pairs kept after the first reading) are the
// same pairs.
TEST_F(Reader, AKeptBlockFileReadsAsTheFileDoes) {
    std::string path = "KEPT0001.WFP";
    TEMPFILENAMEMAKE(path);
    const std::string long_value(300, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<std::string> pairs;
    };
    const Case cases[] = {
        {"CR LF lines",
         "  0\r\nLINE\r\n 10\r\n1.5\r\n  0\r\nENDBLK\r\n",
         {"0|0|LINE|  0|LINE", "10|10|1.5| 10|1.5", "0|0|ENDBLK|  0|ENDBLK"}},
        {"LF lines, blanks, no last line end",
         "  8\nA B\n  1\n x y ",
         {"8|8|AB|  8|A B", "1|1| x y |  1| x y "}},
        {"a line past 255 bytes is read whole",
         "  1\r\n" + long_value + "\r\n",
         {"1|1|" + long_value + "|  1|" + long_value}},
        {"a lone CR is dropped, an escape decoded", "  1\r\nA\rB\\U+5730\r\n", {"1|1|AB地|  1|AB\\U+5730"}},
        {"a line that is no group code is skipped", "junk\r\n  0\r\nEOF\r\n", {"0|0|EOF|  0|EOF"}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        std::ofstream(win::MapPath(path), std::ios::binary) << c.bytes;
        BLOCK_FILES_FORGET();
        bool first = false, second = false;
        EXPECT_EQ(PairsOf(path, false), c.pairs) << c.what;
        EXPECT_EQ(PairsOf(path, true, &first), c.pairs) << c.what;
        EXPECT_EQ(PairsOf(path, true, &second), c.pairs) << c.what;
        EXPECT_TRUE(first && second) << c.what;
        std::vector<std::string> alone, mixed;
        for (const std::string& pair : c.pairs) {
            std::string without = pair;
            for (size_t at = 0, bars = 0; at < without.size(); ++at)
                if (without[at] == '|' && ++bars == 3) without.resize(at);
            alone.push_back(without);
            mixed.push_back(mixed.empty() ? without : pair);
        }
        EXPECT_EQ(PairsAlone(path, false), alone) << c.what;
        EXPECT_EQ(PairsAlone(path, false), alone) << c.what;
        EXPECT_EQ(PairsAlone(path, true), mixed) << c.what;
    }
    // The kept bytes serve without the file; a plain open still needs it.
    fs::remove(win::MapPath(path));
    EXPECT_EQ(PairsOf(path, true), std::vector<std::string>{});
    EXPECT_EQ(PairsOf(path, false), std::vector<std::string>{"(cannot open)"});
    // Writing the work file again forgets what was kept of it.
    {
        block_file_out out;
        ASSERT_TRUE(out.Open(path));
        out.Line("  0");
        out.Line("POINT");
        ASSERT_TRUE(out.Close());
    }
    EXPECT_EQ(PairsOf(path, true), std::vector<std::string>{"0|0|POINT|  0|POINT"});
    // A new conversion forgets every kept file.
    fs::remove(win::MapPath(path));
    BLOCK_FILES_FORGET();
    EXPECT_EQ(PairsOf(path, true), std::vector<std::string>{"(cannot open)"});
}

// The pairs of a kept block come with their notes, worked out once: what a
// code "0" begins or ends, and the number of a real group as DXF_REAL reads
// it; a file read as a stream gives its pairs without notes. Both give the
// pairs the rules give.
TEST_F(Reader, KeptBlockPairsCarryTheirNotes) {
    std::string path = "KEPT0002.WFP";
    TEMPFILENAMEMAKE(path);
    std::ofstream(win::MapPath(path), std::ios::binary)
        << "  0\r\nARC\r\n  8\r\nL1\r\n 10\r\n-1.25\r\n 40\r\n1e2\r\n 62\r\n3\r\n210\r\n0.5\r\n"
           "  0\r\nVERTEX\r\n  0\r\nENDSEC\r\n  0\r\nENDBLK\r\n";
    using N = dxf_pair_note;
    struct Want {
        const char* value;
        uint8_t what;
        int16_t kind;
        double number;
    };
    const Want want[] = {{"ARC", N::entity, dxfent::arc, 0},     {"L1", N::other, 0, 0},
                         {"-1.25", N::real, 0, -1.25},           {"1e2", N::real, 0, 100},
                         {"3", N::other, 0, 0},                  {"0.5", N::real, 0, 0.5},
                         {"VERTEX", N::entity, dxfent::VERTEX, 0}, {"ENDSEC", N::end, 0, 0},
                         {"ENDBLK", N::end, 0, 0}};
    BLOCK_FILES_FORGET();
    for (const bool keep : {true, true, false}) {
        block_file_in in;
        ASSERT_TRUE(in.Open(path, keep));
        dxf_pair held;
        const dxf_pair* p = nullptr;
        const dxf_pair_note* note = nullptr;
        size_t i = 0;
        for (; in.Pair(p, note, held); ++i) {
            ASSERT_LT(i, std::size(want));
            EXPECT_EQ(p->value, want[i].value);
            const dxf_pair_note n = DXF_PAIR_NOTE(*p);
            EXPECT_EQ(n.what, want[i].what) << i;
            EXPECT_EQ(n.kind, want[i].kind) << i;
            EXPECT_EQ(n.number, want[i].number) << i;
            if (!keep) {
                EXPECT_EQ(note, nullptr) << i;
                continue;
            }
            ASSERT_NE(note, nullptr) << i;
            EXPECT_EQ(note->what, n.what) << i;
            EXPECT_EQ(note->kind, n.kind) << i;
            EXPECT_EQ(note->number, n.number) << i;
        }
        EXPECT_EQ(i, std::size(want)) << keep;
    }
    fs::remove(win::MapPath(path));
    BLOCK_FILES_FORGET();
}

}  // namespace

// ---- text placement and bulge arcs ---------------------------------------------------

namespace {

using namespace dxfin_test;

constexpr double PI_ = 3.14159265358979323846;

class Placement : public Buffer {
protected:
    // A font that draws single-byte characters at half width, and one that
    // does not.
    int16_t HalfFont() { return DB_PUTQOBFONTINFOMATION(cb_, 1, "HALF", "HALF"); }
    int16_t FullFont() { return DB_PUTQOBFONTINFOMATION(cb_, 0, "FULL", "FULL"); }
};

// "AB" of height 2.5: the baseline's start and end by justification, flags,
// rotation, font and style.
TEST_F(Placement, TextIsPlacedByItsJustification) {
    const int16_t half = HalfFont(), full = FullFont();
    ASSERT_TRUE(DB_FONTHANKAKUOK(cb_, half));
    ASSERT_FALSE(DB_FONTHANKAKUOK(cb_, full));
    struct Case {
        const char* what;
        int16_t p71, p72, p73;
        bool half, tate;
        double rot;
        double in[4];  // insertion and alignment points
        double out[4];
    };
    const Case cases[] = {
        {"left", 0, 0, 0, false, false, 0, {10, 20, 0, 0}, {10, 20, 15, 20}},
        {"left, half width", 0, 0, 0, true, false, 0, {10, 20, 0, 0}, {10, 20, 12.5, 20}},
        {"left, mirrored", 2, 0, 0, false, false, 0, {10, 20, 0, 0}, {10, 20, 5, 20}},
        {"left, rotated 90", 0, 0, 0, false, false, PI_ / 2, {10, 20, 0, 0}, {10, 20, 10, 25}},
        {"right", 0, 2, 0, false, false, 0, {0, 0, 15, 20}, {10, 20, 15, 20}},
        {"right, mirrored", 2, 2, 0, false, false, 0, {0, 0, 15, 20}, {20, 20, 15, 20}},
        {"centre", 0, 1, 0, false, false, 0, {0, 0, 12.5, 20}, {10, 20, 15, 20}},
        {"middle", 0, 4, 0, false, false, 0, {0, 0, 12.5, 20}, {10, 20, 15, 20}},
        {"aligned stays", 0, 3, 0, false, false, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"fit stays", 0, 5, 0, false, false, 0, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"top left", 0, 0, 3, false, false, 0, {0, 0, 10, 20}, {10, 17.5, 15, 17.5}},
        {"top left, upside down", 4, 0, 3, false, false, 0, {0, 0, 10, 20}, {10, 22.5, 15, 22.5}},
        {"middle left", 0, 0, 2, false, false, 0, {0, 0, 10, 20}, {10, 18.75, 15, 18.75}},
        {"bottom left", 0, 0, 1, false, false, 0, {0, 0, 10, 20}, {10, 20, 15, 20}},
        {"vertical style", 0, 0, 0, true, true, 0, {10, 20, 0, 0}, {10, 20, 10, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PARAM_BUFF_INIT();
        Put({{71, std::to_string(c.p71)}, {72, std::to_string(c.p72)}, {73, std::to_string(c.p73)}});
        double siz = -2.5, sx = c.in[0], sy = c.in[1], ex = c.in[2], ey = c.in[3];
        STRING_HAITI(cb_, c.half ? half : full, c.rot, "AB", c.tate, 1.0, 1.0, siz, sx, sy, ex, ey);
        EXPECT_DOUBLE_EQ(siz, 2.5);
        EXPECT_NEAR(sx, c.out[0], 1e-9);
        EXPECT_NEAR(sy, c.out[1], 1e-9);
        EXPECT_NEAR(ex, c.out[2], 1e-9);
        EXPECT_NEAR(ey, c.out[3], 1e-9);
    }
}

// "ABCDE" of height 2 (a box of 10 by 2) at the origin: the baseline by
// attachment point and drawing direction.
TEST_F(Placement, MtextIsPlacedByItsAttachmentPoint) {
    const int16_t full = FullFont();
    struct Case {
        int16_t atach, drw;
        double dx, dy;  // direction vector
        double out[4];
        double dir;
    };
    const double keep = -7;  // a direction that stays as it came in
    const Case cases[] = {
        {1, 1, 1, 0, {0, -2, 10, -2}, 0},        {2, 1, 1, 0, {-5, -2, 5, -2}, 0},
        {3, 1, 1, 0, {-10, -2, 0, -2}, 0},       {4, 1, 1, 0, {0, -1, 10, -1}, 0},
        {5, 1, 1, 0, {-5, -1, 5, -1}, 0},        {6, 1, 1, 0, {-10, -1, 0, -1}, 0},
        {7, 1, 1, 0, {0, 0, 10, 0}, 0},          {8, 1, 1, 0, {-5, 0, 5, 0}, 0},
        {9, 1, 1, 0, {-10, 0, 0, 0}, 0},
        // An attachment point outside 1..9 hangs the text from its top left.
        {0, 1, 1, 0, {0, -2, 10, -2}, 0},        {12, 1, 1, 0, {0, -2, 10, -2}, 0},
        {1, 2, 1, 0, {10, 0, 0, 0}, PI_},        {1, 3, 1, 0, {0, 0, 0, -10}, PI_ / 2},
        {1, 4, 1, 0, {2, -10, 2, 0}, 3 * PI_ / 2}, {1, 5, 1, 0, {0, -2, 10, -2}, 0},
        // The direction vector turns the box about the insertion point.
        {1, 1, 0, 1, {2, 0, 2, 10}, 0},          {1, 6, 1, 0, {0, 0, 1, 0}, keep},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.atach << " " << c.drw << " " << c.dx << "," << c.dy);
        double dir = keep, sx = 0, sy = 0, ex = c.dx, ey = c.dy;
        MTEXTHAITI(cb_, "ABCDE", c.atach, c.drw, full, 2.0, 1.0, 1.0, false, dir, sx, sy, ex, ey);
        EXPECT_NEAR(sx, c.out[0], 1e-9);
        EXPECT_NEAR(sy, c.out[1], 1e-9);
        EXPECT_NEAR(ex, c.out[2], 1e-9);
        EXPECT_NEAR(ey, c.out[3], 1e-9);
        EXPECT_NEAR(dir, c.dir, 1e-9);
    }
    // Direction 5 follows the style: a vertical style writes downwards.
    double dir = 0, sx = 0, sy = 0, ex = 1, ey = 0;
    MTEXTHAITI(cb_, "ABCDE", 1, 5, full, 2.0, 1.0, 1.0, true, dir, sx, sy, ex, ey);
    EXPECT_NEAR(ey, -10, 1e-9);
    EXPECT_NEAR(dir, PI_ / 2, 1e-9);
}

// The middle point of a bulge arc: a half circle lies right of the chord for
// a positive bulge, left for a negative one; a quarter circle has its centre
// left of the chord.
TEST(BulgeArc, MiddlePointsBySignAndSize) {
    const double q = std::tan(PI_ / 8);
    struct Case {
        double bulge, xt, yt;
    };
    const Case cases[] = {
        {1, 1, -1}, {-1, 1, 1}, {q, 1, 1 - std::sqrt(2.0)}, {-q, 1, std::sqrt(2.0) - 1},
        // Three quarters of a circle counter-clockwise: the long way round.
        {std::tan(3 * PI_ / 8), 1, -1 - std::sqrt(2.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bulge);
        double xt = 0, yt = 0;
        BULGE_ARC_CALC(4 * std::atan(c.bulge), 0, 0, 2, 0, xt, yt);
        EXPECT_NEAR(xt, c.xt, 1e-12);
        EXPECT_NEAR(yt, c.yt, 1e-12);
    }
    // No chord: the middle is the point itself, never NaN.
    double xt = 0, yt = 0;
    BULGE_ARC_CALC(PI_, 3, 4, 3, 4, xt, yt);
    EXPECT_EQ(xt, 3);
    EXPECT_EQ(yt, 4);
}

// Fill edges from DXF arcs: a whole turn or no sweep is a circle; a
// clockwise arc has its middle opposite the counter-clockwise one; loops
// hold their edges and a read past the end finds nothing.
TEST_F(Buffer, FillEdgesFromArcsAndLoops) {
    FILL_BUFF_INIT();
    FILL_BUFF_PUT_START();
    using dxfin_fill::dxf_edge;
    using dxfin_fill::fill3d_rec;
    auto arc = [](double a0, double a1, int16_t dir) {
        dxf_edge e;
        e.pkd = PKD_Arch;
        e.axc = 1;
        e.ayc = 2;
        e.ar = 5;
        e.angs = a0;
        e.ange = a1;
        e.adir = dir;
        return e;
    };
    DXFFILLBUUFERPUT(arc(0, 2 * PI_, 1));
    DXFFILLBUUFERPUT(arc(1, 1, 1));
    DXFFILLBUUFERPUT(arc(0, PI_ / 2, 1));
    DXFFILLBUUFERPUT(arc(0, PI_ / 2, 0));
    FILL_BUFF_PUT_START();
    dxf_edge l;
    l.pkd = PKD_Line;
    l.lxe = 3;
    DXFFILLBUUFERPUT(l);
    dxf_edge other;
    other.pkd = 9;
    DXFFILLBUUFERPUT(other);
    ASSERT_EQ(FILL_BUFF_INDEX(), 2);
    ASSERT_EQ(FILL_BUFF_CNT(), 5);
    int16_t first = 0, count = 0;
    FILL_BUFF_INDEX_CNT(1, first, count);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(count, 4);
    FILL_BUFF_INDEX_CNT(2, first, count);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(count, 1);
    FILL_BUFF_INDEX_CNT(3, first, count);
    EXPECT_EQ(first + count, 0);
    fill3d_rec r;
    ASSERT_TRUE(FILL_BUFF_GET(1, r));
    EXPECT_EQ(+r.bound_kind, PKD_Circle);
    EXPECT_EQ(+r.circle.cr, 5);
    ASSERT_TRUE(FILL_BUFF_GET(2, r));
    EXPECT_EQ(+r.bound_kind, PKD_Circle);
    ASSERT_TRUE(FILL_BUFF_GET(3, r));
    EXPECT_EQ(+r.bound_kind, PKD_Arch);
    EXPECT_NEAR(r.arc.axs, 6, 1e-12);
    EXPECT_NEAR(r.arc.axt, 1 + 5 * std::cos(PI_ / 4), 1e-12);
    EXPECT_NEAR(r.arc.ayt, 2 + 5 * std::sin(PI_ / 4), 1e-12);
    EXPECT_NEAR(r.arc.aye, 7, 1e-12);
    ASSERT_TRUE(FILL_BUFF_GET(4, r));
    EXPECT_NEAR(r.arc.axt, 1 - 5 * std::cos(PI_ / 4), 1e-12);
    EXPECT_NEAR(r.arc.ayt, 2 - 5 * std::sin(PI_ / 4), 1e-12);
    EXPECT_FALSE(FILL_BUFF_GET(6, r));
    fill_dat d{};
    FILL_BUFF_GET(5, r);
    MOVEFILL3D_TO_2D(r, d);
    EXPECT_EQ(+d.bound_kind, PKD_Line);
    EXPECT_EQ(+d.line.lxe, 3);
    // No loop opened: an edge is refused.
    FILL_BUFF_INIT();
    EXPECT_FALSE(FILL_BUFF_PUT(r));
}

}  // namespace

// ---- dimension layouts -----------------------------------------------------------------

namespace {

using namespace dxfin_dim;

dim_mode_rec DimSettings(int16_t style) {
    dim_mode_rec dm;
    dm.mode1.dim_arrow.dim_kind = style;
    dm.mode1.dim_arrow.arw_kind = 4;
    dm.mode1.dim_arrow.arw_size = 1;
    dm.mode1.dim_arrow.str_size = 2;
    dm.mode2.length_l3 = 0.5;
    dm.mode2.length_l4 = 3;
    dm.mode2.length_s1 = 0.5;  // clearance 1
    dm.mode2.length_s2 = 0.5;
    return dm;
}

// A piece as text: kind, arrows and points rounded to 1e-6.
std::string Piece(const shap_dev& p) {
    std::ostringstream o;
    o << p.prm_kind << " " << p.arwp;
    for (int i : {0, 1, 2}) {
        if (i == 1 && p.prm_kind != PKD_CSZLine) continue;
        o << " (" << std::round(p.x[i] * 1e6) / 1e6 << "," << std::round(p.y[i] * 1e6) / 1e6 << ")";
    }
    if (p.prm_kind == PKD_STRING) o << " '" << p.code << "'";
    return o.str();
}

std::string Pieces() {
    std::string s;
    for (const auto& p : DIMENSIONBUFF()) s += Piece(p) + "\n";
    return s;
}

// Straight dimensions in the three styles: text, main line and the short
// lines outside, by fit and side; a line drawn backwards is turned round; an
// unknown style is JIS1; a radius has one arrow at the circle.
TEST_F(Placement, StraightDimensionLayouts) {
    const int16_t font = FullFont();
    const double W = GETSTRINGLENG(font, 0, 2, "10");
    ASSERT_NEAR(W, 4, 1e-12);  // two single-byte characters of height 2
    struct Case {
        const char* what;
        int16_t style, subcmd, side;
        double xs, ys, xe, ye;
        const char* text;
        const char* pieces;
    };
    const Case cases[] = {
        {"JIS1 inside", 0, DIM_2PNT, SIDE_C, 0, 0, 20, 0, "10", "7 0 (8,0.5) (12,0.5) '10'\n11 3 (0,0) (20,0)\n"},
        {"JIS1 backwards", 0, DIM_2PNT, SIDE_C, 20, 0, 0, 0, "10", "7 0 (8,0.5) (12,0.5) '10'\n11 3 (0,0) (20,0)\n"},
        {"JIS1 arrows outside", 0, DIM_2PNT, SIDE_C, 0, 0, 5, 0, "10",
         "7 0 (0.5,0.5) (4.5,0.5) '10'\n11 0 (0,0) (5,0)\n11 2 (-3,0) (0,0)\n11 1 (5,0) (8,0)\n"},
        {"JIS1 text beyond the end", 0, DIM_2PNT, SIDE_E, 0, 0, 20, 0, "10",
         "7 0 (24,0.5) (28,0.5) '10'\n11 0 (0,0) (20,0)\n11 2 (-3,0) (0,0)\n11 1 (20,0) (29,0)\n"},
        {"JIS1 text before the start", 0, DIM_2PNT, SIDE_S, 0, 0, 20, 0, "10",
         "7 0 (-8,0.5) (-4,0.5) '10'\n11 0 (0,0) (20,0)\n11 2 (-9,0) (0,0)\n11 1 (20,0) (23,0)\n"},
        {"JIS2 inside", 1, DIM_2PNT, SIDE_C, 0, 0, 20, 0, "10",
         "7 0 (8,-1) (12,-1) '10'\n11 1 (0,0) (7,0)\n11 2 (13,0) (20,0)\n"},
        {"JIS2 outside", 1, DIM_2PNT, SIDE_C, 0, 0, 6, 0, "10",
         "7 0 (10,-1) (14,-1) '10'\n11 0 (0,0) (6,0)\n11 2 (-3,0) (0,0)\n11 1 (6,0) (9,0)\n"},
        {"ANSI upright", 2, DIM_2PNT, SIDE_C, 0, 0, 0, 20, "10",
         "7 0 (-2,9) (2,9) '10'\n11 1 (0,0) (0,8)\n11 2 (0,12) (0,20)\n"},
        {"style 7 is JIS1", 7, DIM_2PNT, SIDE_C, 0, 0, 20, 0, "10", "7 0 (8,0.5) (12,0.5) '10'\n11 3 (0,0) (20,0)\n"},
        {"no text is JIS1 without text", 1, DIM_2PNT, SIDE_C, 0, 0, 20, 0, "", "11 3 (0,0) (20,0)\n"},
        {"radius", 0, DIM_RADI, SIDE_C, 0, 0, 10, 0, "10", "7 0 (3,0.5) (7,0.5) '10'\n11 2 (0,0) (10,0)\n"},
        {"radius drawn inwards", 0, DIM_RADI, SIDE_C, 10, 0, 0, 0, "10", "7 0 (3,0.5) (7,0.5) '10'\n11 1 (0,0) (10,0)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DIMENSIONBUFFINIT();
        DIMENSIONLINEPUT(cb_, c.subcmd, c.xs, c.ys, c.xe, c.ye, font, c.text, DimSettings(c.style), c.side);
        EXPECT_EQ(Pieces(), c.pieces);
    }
}

// Angular dimension arcs: JIS1 keeps the arc whole with the text outside it;
// JIS2 breaks the arc around the text; a point outside the sweep puts the
// text beyond an end; the arc's side and sense follow the signed radius.
TEST_F(Placement, ArcDimensionLayouts) {
    const int16_t font = FullFont();
    const double r = 10;
    struct Case {
        const char* what;
        int16_t style;
        double kx, ky, rad;
        const char* pieces;
    };
    const Case cases[] = {
        // The arc's middle lies past 30 degrees: it is written from its end.
        {"JIS1", 0, 5, 5, r, "7 0 (6.36396,9.19239) (9.19239,6.36396) '10'\n12 3 (0,10) (7.07107,7.07107) (10,0)\n"},
        {"JIS2 broken round the text", 1, 5, 5, r,
         "7 0 (4.62405,7.45248) (7.45248,4.62405) '10'\n12 1 (10,0) (9.71254,2.38045) (8.86669,4.62405)\n"
         "12 1 (0,10) (2.38045,9.71254) (4.62405,8.86669)\n"},
        {"JIS2 text beyond the end", 1, -5, -1, r,
         "7 0 (-8,9) (-4,9) '10'\n12 0 (0,10) (7.07107,7.07107) (10,0)\n11 1 (10,0) (10,-3)\n11 2 (-3,10) (0,10)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DIMENSIONBUFFINIT();
        DIMENSIONARCHPUT(cb_, DIM_LENG, c.kx, c.ky, 0, 0, c.rad, 10, 0, 0, 10, 0, M_PI / 2, font, "10",
                         DimSettings(c.style));
        EXPECT_EQ(Pieces(), c.pieces);
    }
    // The same arc given clockwise from its end: the same pieces.
    DIMENSIONBUFFINIT();
    DIMENSIONARCHPUT(cb_, DIM_LENG, 5, 5, 0, 0, -r, 0, 10, 10, 0, M_PI / 2, 0, font, "10", DimSettings(0));
    EXPECT_EQ(Pieces(), cases[0].pieces);
}

// The buffer holds at most 100 pieces in 2,048 bytes.
TEST(DimensionBuffer, PiecesBeyondTheBufferAreDropped) {
    DIMENSIONBUFFINIT();
    shap_dev line;
    line.prm_kind = PKD_Line;
    int accepted = 0;
    for (int i = 0; i < 120; ++i) {
        bool ok = false;
        DIMENSIONBUFFPUT(line, ok);
        accepted += ok;
    }
    EXPECT_EQ(accepted, 2048 / 35);
    DIMENSIONBUFFINIT();
    shap_dev text;
    text.prm_kind = PKD_STRING;
    text.code = "X";
    accepted = 0;
    for (int i = 0; i < 120; ++i) {
        bool ok = false;
        DIMENSIONBUFFPUT(text, ok);
        accepted += ok;
    }
    EXPECT_EQ(accepted, 2048 / 53);
}

}  // namespace
