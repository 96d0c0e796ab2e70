// Group lines, number formats, the shared entity groups and the paper to
// entity conversion of the DXF writer's group services.
#include <cmath>
#include <limits>

#include "dxfoprm_fixture.h"

using namespace dxfoprm_test;

TEST(DxfGroupFormat, CodesRightAlignedInThreeAndValuesInSix) {
    const struct {
        int32_t n;
        const char* three;
        const char* six;
    } cases[] = {{0, "  0", "     0"},     {8, "  8", "     8"},         {62, " 62", "    62"},
                 {100, "100", "   100"},   {-1, " -1", "    -1"},        {1001, "1001", "  1001"},
                 {128, "128", "   128"},   {1234567, "1234567", "1234567"}};
    for (const auto& c : cases) {
        std::string s3, s6;
        GRPSTR3(s3, c.n);
        GRPSTR6(s6, c.n);
        EXPECT_EQ(s3, c.three) << c.n;
        EXPECT_EQ(s6, c.six) << c.n;
    }
}

// Each case gives a value, the digits after the point (keta) and the exact text. Halves round away
// from zero: 2.5 gives "3", -2.5 gives "-3", and -1.25 at one digit gives "-1.3". The whole part
// is printed in full even past 64-bit range, so 1e19 still comes out as twenty digits.
TEST(DxfGroupFormat, RealsFixedPointHalfAwayFromZeroOverTheWholeRange) {
    const struct {
        double v;
        int16_t keta;
        const char* text;
    } cases[] = {
        {12.5, 6, "12.500000"},
        {3.14159265, 6, "3.141593"},
        {-0.0000004, 6, "0.000000"},  // rounds to zero and loses its sign
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.0, 6, "0.000000"},
        {-1.25, 1, "-1.3"},
        {6.283185307179586, 9, "6.283185307"},
        {0.70710678, 5, "0.70711"},
        {2147483647.25, 2, "2147483647.25"},
        {2147483648.5, 1, "2147483648.5"},      // beyond a 32-bit integer part
        {-3000000000.0, 6, "-3000000000.000000"},
        {1e19, 2, "10000000000000000000.00"},    // beyond a 64-bit integer part
        {-1.5e20, 0, "-150000000000000000000"},
        // Whole parts of one to nine digits and fractions of every length.
        {9.5, 0, "10"},
        {0.125, 2, "0.13"},
        {-99.875, 2, "-99.88"},
        {1234567.0625, 3, "1234567.063"},
        {10.0, 7, "10.0000000"},
        {99999999.0, 0, "99999999"},
        {12345678.5, 1, "12345678.5"},
        {100000000.25, 2, "100000000.25"},
        {99999999.9999996, 6, "100000000.000000"},  // the rounding carries into a ninth digit
        {0.000000001, 9, "0.000000001"},
        {-0.5, 8, "-0.50000000"},
    };
    // Both value and digit count go into the failure message, so a failing row can be told apart
    // from its neighbours.
    for (const auto& c : cases) EXPECT_EQ(DXFREALSTR(c.v, c.keta), c.text) << c.v << " / " << c.keta;
}

// 1e100 in fixed point with six digits would need 108 characters. Holding the text to 72
// characters therefore takes another form, and std::stod must still give back exactly the same
// double.
TEST(DxfGroupFormat, HugeRealsStayReadableWithinOneLine) {
    for (double v : {1e100, -2.5e250, std::numeric_limits<double>::max()}) {
        std::string s = DXFREALSTR(v, 6);
        EXPECT_LE(s.size(), 72u) << s;
        EXPECT_EQ(std::stod(s), v) << s;
    }
}

// NaN and both infinities are written as zero with the requested number of digits, and each one
// raises NONFINITE_COUNT. The second PUT_SRV_INIT shows that initialisation sets the count back to
// 0.
TEST(DxfGroupFormat, NonFiniteValuesAreWrittenAsZeroAndLogged) {
    karvo_testing::TempHostRoot root;
    LOGOUTINIT();
    int16_t rtn = 0;
    PUT_SRV_INIT(COORD_PAPER, rtn);
    EXPECT_EQ(DXFREALSTR(std::nan(""), 6), "0.000000");
    EXPECT_EQ(DXFREALSTR(-std::numeric_limits<double>::infinity(), 9), "0.000000000");
    EXPECT_EQ(DXFREALSTR(std::numeric_limits<double>::infinity(), 0), "0");
    EXPECT_EQ(NONFINITE_COUNT(), 3);
    LOGOUTEND();
    // The log is read only after LOGOUTEND; it must not be empty once the three values have been
    // reported.
    std::string log = ReadBytes(win::MapPath(LOG_FILE_NAME()));
    EXPECT_FALSE(log.empty());
    PUT_SRV_INIT(COORD_PAPER, rtn);
    EXPECT_EQ(NONFINITE_COUNT(), 0);
}

// Each group is a code line and then a value line, each ending in CRLF. REAL_PUT writes six
// digits, ANGRAD_PUT nine (pi/2 gives 1.570796327), VECTOR_PUT five, and GRP6_PUT a six-wide
// integer.
TEST(DxfGroupWriting, GroupLinesAreJoinedByCrLf) {
    Fixture f;
    f.Start(14);
    REAL_PUT(40, 12.5, f.rtn);
    ANGRAD_PUT(50, drfcnv::kHalfPi, f.rtn);
    COORD_PUT(10, 20, 1.0, -2.0, f.rtn);
    VECTOR_PUT(12, 22, 0.0, 1.0, f.rtn);
    GRP6_PUT(70, 64, f.rtn);
    EXPECT_EQ(f.Text(),
              " 40\r\n12.500000\r\n 50\r\n1.570796327\r\n 10\r\n1.000000\r\n 20\r\n-2.000000\r\n"
              " 12\r\n0.00000\r\n 22\r\n1.00000\r\n 70\r\n    64\r\n");
}

// Each expected value is built with DXFREALSTR itself, so this test checks only how groups cross
// the writer's buffer boundaries, not how the numbers are formatted.
TEST(DxfGroupWriting, CoordinatePairsAcrossBufferFlushesAndWithLongValues) {
    Fixture f;
    f.Start(14);
    // Enough pairs to fill the line writer's buffer several times over, so
    // pairs fall on every position of it; then values too long to share one
    // line with their code.
    std::string expected;
    for (int i = 0; i < 6000; ++i) {
        const double x = i * 0.5 + 0.001, y = -i * 3.25;
        COORD_PUT(10, 20, x, y, f.rtn);
        expected += " 10\r\n" + DXFREALSTR(x, 6) + "\r\n 20\r\n" + DXFREALSTR(y, 6) + "\r\n";
    }
    for (double v : {1e40, -2.5e70}) {
        COORD_PUT(11, 21, v, -v, f.rtn);
        expected += " 11\r\n" + DXFREALSTR(v, 6) + "\r\n 21\r\n" + DXFREALSTR(-v, 6) + "\r\n";
    }
    EXPECT_EQ(f.rtn, 0);
    // This guards the test's premise: if BUF_MAX grows, 6000 pairs may no longer fill the buffer
    // three times over.
    EXPECT_GT(expected.size(), 3u * BUF_MAX);
    EXPECT_EQ(f.Text(), expected);
}

// With pen_mode false a negative pen is written as its magnitude (-5 gives 5). With pen_mode true
// a negative pen gives 0. Pen 0 gives 0 in both modes, and positive pens are written as they are.
TEST(DxfGroupWriting, ColourNumbers) {
    const struct {
        bool pen_mode;
        int16_t pen;
        const char* colour;
    } cases[] = {{false, -5, "5"}, {true, -5, "0"}, {true, 0, "0"}, {false, 0, "0"}, {true, 7, "7"}, {false, 3, "3"}};
    for (const auto& c : cases) {
        Fixture f;
        f.Start(14);
        PENNO_PUT(c.pen_mode, c.pen, f.rtn);
        EXPECT_EQ(f.Text(), std::string(" 62\r\n") + c.colour + "\r\n") << c.pen_mode << " " << c.pen;
    }
}

// Version 12 writes only the group 0 type. From 13 on, a handle (group 5) and subclass markers
// (group 100) follow. A polyline is POLYLINE in 13 and LWPOLYLINE in 14.
TEST(DxfGroupWriting, EntityHeadsAndMarkersByVersion) {
    const struct {
        int16_t version;
        int16_t pkd;
        const char* text;  // "#" stands for the handle
    } cases[] = {
        {12, PKD_Line, "  0|LINE"},
        {13, PKD_Line, "  0|LINE|  5|#|100|AcDbEntity|100|AcDbLine"},
        {13, PKD_POLY, "  0|POLYLINE|  5|#|100|AcDbEntity|100|AcDb2dPolyline"},
        {14, PKD_POLY, "  0|LWPOLYLINE|  5|#|100|AcDbEntity|100|AcDbPolyline"},
        {12, PKD_VERTEX, "  0|VERTEX"},
        {14, PKD_VERTEX, "  0|VERTEX|  5|#|100|AcDbEntity|100|AcDbVertex|100|AcDb2dVertex"},
        {13, PKD_ELLIPSE_ENT, "  0|ELLIPSE|  5|#|100|AcDbEntity|100|AcDbEllipse"},
        {14, PKD_USymbol, "  0|INSERT|  5|#|100|AcDbEntity|100|AcDbBlockReference"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.Start(c.version);
        PKD_PUT(c.pkd, f.rtn);
        CLASSSEPPUT(c.pkd, f.rtn);
        std::string text;
        // The lines are joined with "|" so that a whole entity head compares as one short string.
        for (const std::string& line : Lines(f.Text())) text += (text.empty() ? "" : "|") + line;
        std::string handle;
        // NOWHANDLENOGET, read after writing, gives the handle the head just used. The version 12
        // rows have no "#", so nothing is replaced in them.
        HANDLENOTO16STR(NOWHANDLENOGET(), handle);
        std::string expected = c.text;
        if (auto at = expected.find('#'); at != std::string::npos) expected.replace(at, 1, handle);
        EXPECT_EQ(text, expected) << c.version << " / " << c.pkd;
    }
}

// Layer 3 is named by its number, zero-padded to three digits, and not by "ROAD". An undefined
// number such as -9999 gives "0", and layer 0 gives "HOJOSO".
TEST(DxfGroupWriting, LayerNames) {
    Fixture f;
    f.DefineLayer(3, "ROAD", 0, 0);
    f.Start(14);
    std::string name;
    LAYNAME(name, f.cb, -9999);
    EXPECT_EQ(name, "0");
    LAYNAME(name, f.cb, 3);
    EXPECT_EQ(name, "LAYER003");
    LAYNAME(name, f.cb, 0);
    EXPECT_EQ(name, "HOJOSO");
}

// Layer 1 has origin (100, 50) and scale 2, so (300, 150) becomes ((300-100)/2, (150-50)/2) =
// (100, 50). Layer 2 only shifts by (10, 10).
TEST(DxfCoordinates, PaperModeWritesStoredValuesEntityModeConverts) {
    const struct {
        int16_t mode;
        bool block_content;
        int16_t layer;
        double x, y;  // expected for the paper point (300, 150)
    } cases[] = {
        {COORD_PAPER, false, 1, 300, 150},
        {COORD_ENTITY, false, 1, 100, 50},   // (300 - 100) / 2, (150 - 50) / 2
        {COORD_ENTITY, false, 0, 100, 50},   // layer 0 takes layer 1's transform
        {COORD_ENTITY, false, -3, 100, 50},
        {COORD_ENTITY, false, 2, 290, 140},  // layer 2: shifted by (10, 10)
        {COORD_ENTITY, true, 1, 300, 150},   // block contents are never converted
    };
    for (const auto& c : cases) {
        Fixture f;
        f.DefineLayer(1, "A", 100, 50, 2.0);
        f.DefineLayer(2, "B", 10, 10);
        f.Start(14, c.mode);
        NON_COORD_TRAN = c.block_content;
        shape_point p{Head(PKD_Point, c.layer), 300, 150};
        PKD_POINT_PUT(f.cb, p, f.rtn);
        // NON_COORD_TRAN is a global, so it is cleared right after the write and no later case or
        // test inherits it.
        NON_COORD_TRAN = false;
        Groups g = f.Written();
        EXPECT_EQ(ValuesOf(g, 10), std::vector<std::string>{DXFREALSTR(c.x, 6)}) << c.mode << "/" << c.layer;
        EXPECT_EQ(ValuesOf(g, 20), std::vector<std::string>{DXFREALSTR(c.y, 6)}) << c.mode << "/" << c.layer;
    }
}

// With scale 2 and a turn of pi/2, length 10 becomes 5 and angle pi becomes pi/2. The layer's
// origin (100, 50) maps to (0, 0).
TEST(DxfCoordinates, LengthsAndAnglesFollowTheLayerTransform) {
    Fixture f;
    f.DefineLayer(1, "A", 100, 50, 2.0, drfcnv::kHalfPi);
    f.Start(14, COORD_ENTITY);
    double len = 10, ang = drfcnv::kPi, x = 100, y = 50;
    LENGTH_TRANS(f.cb, 1, len);
    ANGLE_TRANS(f.cb, 1, ang);
    COORD_TRANS(f.cb, 1, x, y);
    EXPECT_NEAR(len, 5.0, 1e-9);
    EXPECT_NEAR(ang, drfcnv::kHalfPi, 1e-9);
    EXPECT_NEAR(x, 0.0, 1e-9);
    EXPECT_NEAR(y, 0.0, 1e-9);
}

// With the vorsan setting at "1" and drawing number 2 set, COORD_TRANS on layer 1 uses layer 2's
// shift: 300-10 and 150-10. Both the setting and the number are set before Start.
TEST(DxfCoordinates, VorsanConvertsWithTheDrawingNumber) {
    Fixture f;
    f.root_.SetConfig("drivecheck", "vorsan", "1");
    f.DefineLayer(1, "A", 100, 50);
    f.DefineLayer(2, "B", 10, 10);
    DB_ZUBAN_SET(f.cb, 2);
    f.Start(14, COORD_ENTITY);
    double x = 300, y = 150;
    COORD_TRANS(f.cb, 1, x, y);
    EXPECT_DOUBLE_EQ(x, 290);
    EXPECT_DOUBLE_EQ(y, 140);
}
