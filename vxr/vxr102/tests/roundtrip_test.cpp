// Write, read back and write again: a drawing of the figures the reader reads
// gives the same file twice, byte for byte, and the same drawing twice.
#include <iconv.h>

#include <cmath>
#include <cstdio>

#include "drawing/layermap.h"
#include "drawing/sample.h"
#include "hostenv/control.h"
#include "image_fixture.h"
#include "writer_test_util.h"

namespace {

class RoundTripTest : public vxrtest::WriterTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        rect = RECTX(0, 0, 400, 280);
        // The reader's mapping files carry the same table as the writer's.
        const std::string table = SxfCadInfo::DefaultWriterText();
        for (const char* name : {"CADOUT.DIZ", "SXFOUT.DIZ", "CADIN.DIZ", "SXFIN.DIZ"})
            root.WriteFile(std::string("drives/c/KARVO/SYSTEM/CADDATA/") + name, table);
    }

    // Writes `drawing` to C:\OUT\T.VXR and returns the bytes.
    std::string WriteOf(ZUMEN& drawing, int mode) {
        // The caller passes the drawing's own paper matrix.
        MTRX to_paper = drawing.GetXPSW()->HasPageMtrx() ? drawing.GetXPSW()->PageMtrx() : paper;
        EXPECT_EQ(VXR102WRITEFILE(&drawing, 1, rect, out, to_paper, nullptr, mode, nullptr), 0);
        return Bytes();
    }

    // Reads the bytes into a new drawing through the reader export.
    std::unique_ptr<ZUMEN> ReadOf(const std::string& bytes, int mode) {
        root.WriteFile("drives/c/OUT/IN.VXR", bytes);
        VXRJKN_READ cond;
        cond.path = "C:\\OUT\\IN.VXR";
        EXPECT_TRUE(cond.Save());
        auto d = ZUMEN::Make(1);
        // The symbol database of the drawing read into knows plot mark 3.
        d->GetSDB()->SetMk(kSampleMarkBlock, 18);
        PAPERSET set{"A3"};
        EXPECT_EQ(VXR102READFILE(d.get(), 1, &set, nullptr, mode, nullptr), 0);
        return d;
    }
};

TEST_P(RoundTripTest, SameFileAndSameDrawing) {
    const int mode = GetParam();
    BuildSampleDrawing(*z, SampleKind::Readable);
    if (mode == 2) {
        // Without a mapping table the reader takes a polyline apart into its
        // segments, so the plain file is compared without them.
        for (uint16_t b = 1; b <= z->GetDEM()->BlockCount(); ++b)
            if (z->GetDEM()->Block(b)->kind == 4) z->GetDEM()->DelBlk(b);
    }
    const std::string first = WriteOf(*z, mode);
    std::unique_ptr<ZUMEN> d1 = ReadOf(first, mode);
    EXPECT_EQ(d1->GetDEM()->ElementCount(), z->GetDEM()->ElementCount());
    const std::string second = WriteOf(*d1, mode);
    EXPECT_EQ(second, first);
    std::unique_ptr<ZUMEN> d2 = ReadOf(second, mode);
    EXPECT_EQ(DumpDrawing(*d2), DumpDrawing(*d1));
    // Every kind of figure of the sample is in the file.
    for (const char* key : {"LINE,", "ARC,", "CIR,", "PCIR,", "POLYS"})
        EXPECT_EQ(first.find(std::string("\n") + key) != std::string::npos,
                  mode < 2 || key[0] != 'P' || key[1] == 'C')
            << key;
    if (mode < 2) {
        EXPECT_EQ(first.substr(0, 10), "VER,1.03\r\n");
        EXPECT_NE(first.find("\nCLRV,"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, RoundTripTest, ::testing::Values(0, 1, 2));

// Whether the bytes convert from CP932 as a whole (no byte left over, no
// double-byte character cut).
bool ConvertsFromCp932(const std::string& line) {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = line, out(line.size() * 4 + 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    const size_t rc = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    return rc != static_cast<size_t>(-1) && il == 0;
}

class CompleteRoundTripTest : public RoundTripTest {
protected:
    void SetUp() override {
        RoundTripTest::SetUp();
        // The default mapping table (set up by the base) lets images through.
        ASSERT_NE(SxfCadInfo::DefaultWriterText().find("IMAGESW,1"), std::string::npos);
        root.WriteFile(std::string("drives/c/BINDER/") + kSampleImage, vxrtest::Bmp(236, 236, 8, 0));
        hostenv::SetOpenBinder("C:\\BINDER", nullptr);
    }
    void TearDown() override { hostenv::SetOpenBinder("", nullptr); }
};

// The sample with every element kind: what the reader turns into pieces
// (dashes, replayed symbols, marks) comes back as pieces, so from the second
// file on the files and the drawings stay the same.
TEST_P(CompleteRoundTripTest, SecondAndThirdFilesAreEqual) {
    const int mode = GetParam();
    BuildSampleDrawing(*z, SampleKind::Complete);
    const std::string first = WriteOf(*z, mode);
    for (const char* key : {"\nMOJI,", "\nHIKI,", "\nSYMBS,", "\nSYMB,", "\nMARK,", "\nSEN,-5", "\nCONTAS",
                            "\nARC,", "\nPOLYS"})
        EXPECT_NE(first.find(key), std::string::npos) << key;
    EXPECT_EQ(first.find("\nPIMG,") != std::string::npos, mode < 2);
    EXPECT_EQ(first.find("\nSETS,0,\"等高線\"") != std::string::npos, mode < 2);
    std::unique_ptr<ZUMEN> d1 = ReadOf(first, mode);
    const std::string second = WriteOf(*d1, mode);
    std::unique_ptr<ZUMEN> d2 = ReadOf(second, mode);
    const std::string third = WriteOf(*d2, mode);
    EXPECT_EQ(third, second);
    std::unique_ptr<ZUMEN> d3 = ReadOf(third, mode);
    EXPECT_EQ(DumpDrawing(*d3), DumpDrawing(*d2));
    for (const std::string* f : {&first, &second, &third})
        for (const std::string& l : vxrtest::Lines(*f)) EXPECT_TRUE(ConvertsFromCp932(l)) << l;
}

INSTANTIATE_TEST_SUITE_P(Modes, CompleteRoundTripTest, ::testing::Values(0, 1, 2));

// A filled polygon the writer writes as a filled area reads back as the same
// polygon, closed; written again it gives the same file.
TEST_F(RoundTripTest, FilledAreaReadsBack) {
    DEM* dem = z->GetDEM();
    const uint16_t blk = dem->AppendBlk(7);
    POLY p(8);
    for (const PT& q : {PT(10, 10), PT(50, 10), PT(50, 40), PT(10, 40)}) p.Add(q);
    dem->AppendFPolygon(blk, p);
    const std::string first = WriteOf(*z, 0);
    ASSERT_NE(first.find("\nFILLS\r\n"), std::string::npos);
    std::unique_ptr<ZUMEN> d1 = ReadOf(first, 0);
    const DEMELM* e = nullptr;
    for (uint16_t b = 1; b <= d1->GetDEM()->BlockCount(); ++b)
        for (const DEMELM& x : d1->GetDEM()->Block(b)->elems)
            if (x.code == ELM_FPOLYGON) e = &x;
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->pts.size(), 5u);
    EXPECT_EQ(e->pts.front(), e->pts.back());
    EXPECT_EQ(WriteOf(*d1, 0), first);
}

using SampleTest = vxrtest::WriterTest;

TEST_F(SampleTest, EverySampleFigureWritesACompleteFile) {
    rect = RECTX(0, 0, 400, 280);
    BuildSampleDrawing(*z, SampleKind::Everything);
    ASSERT_EQ(Write(2), 0);
    const std::vector<std::string> l = vxrtest::Lines(Bytes());
    EXPECT_EQ(l.back(), "END");
    size_t polys = 0, fills = 0;
    bool open = false;
    for (const std::string& s : l) {
        EXPECT_LE(s.size(), 255u);
        ASSERT_FALSE(s.empty());
        const bool coord = std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '-';
        if (open) {
            // Inside a POLYS block only its coordinate lines stand.
            EXPECT_TRUE(coord || s == "POLYE") << s;
            open = s != "POLYE";
        } else {
            EXPECT_FALSE(coord) << s;
            open = s == "POLYS";
        }
        polys += s == "POLYS";
        fills += s == "FILLS";
    }
    EXPECT_FALSE(open);
    EXPECT_EQ(polys, 5u);  // rectangle, spline, closed polyline and the two polylines
    EXPECT_EQ(fills, 2u);
}

}  // namespace

namespace {

// A text keeps its height, width ratio, spacing, anchor and base point
// through the file: the outline the writer measures is the one the reader's
// spacing rule takes apart again.
TEST_F(RoundTripTest, TextSurvivesTheFile) {
    struct Case {
        uint8_t ctrl;
        int mode;
    };
    for (const Case& c : {Case{0x00, 0}, Case{0x01, 0}, Case{0x02, 0}, Case{0x00, 2}}) {
        SCOPED_TRACE(static_cast<int>(c.ctrl) * 10 + c.mode);
        z = ZUMEN::Make(1);
        z->GetDEM()->Cur().page = 1;
        GENESTR& s = z->GetDEM()->CurStr();
        s.Hight(2);
        s.Width(c.mode == 0 ? 0.8 : 1.0);
        s.Space(0.25);
        s.Ctrl(c.ctrl);
        z->GetDEM()->AppendStr(z->GetDEM()->AppendBlk(5), PT(50, 50), "ABC");
        std::unique_ptr<ZUMEN> d = ReadOf(WriteOf(*z, c.mode), c.mode);
        const DEMELM* e = nullptr;
        for (uint16_t b = 1; b <= d->GetDEM()->BlockCount(); ++b)
            for (const DEMELM& x : d->GetDEM()->Block(b)->elems)
                if (x.code == ELM_STR) e = &x;
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text, "ABC");
        EXPECT_NEAR(e->str.Hight(), 2, 1e-5);
        EXPECT_NEAR(e->str.Width(), s.Width(), 1e-5);
        EXPECT_NEAR(e->str.Space(), 0.25, 1e-5);
        if (c.mode == 0) {
            EXPECT_EQ(e->str.Ctrl() & 0x0F, c.ctrl);
        }
        // Written again, the same file: the base point came back too.
        EXPECT_EQ(WriteOf(*d, c.mode), WriteOf(*z, c.mode));
    }
}

// Every anchor of a horizontal, a turned and a vertical text: the text read
// back stands where it stood, with its height and anchor, and a second write
// gives the same file again (and again after a second read).
TEST_F(RoundTripTest, EveryAnchorKeepsItsPlace) {
    struct Kind {
        const char* name;
        uint8_t direction;
        double angle;
    };
    // "turned" stands at an angle without being a rotated text (MOJIANG 0);
    // a rotated text writes its angle and must keep it on every pass.
    const Kind kinds[] = {{"horizontal", 0x00, 0.0},
                          {"turned", 0x00, 0.5235987756},
                          {"rotated", 0x20, 0.5235987756},
                          {"rotated by nothing", 0x20, 0.0},
                          {"vertical", 0x10, 0.0}};
    const uint8_t anchors[] = {0x00, 0x01, 0x02, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0A};
    for (const Kind& k : kinds) {
        for (const uint8_t anchor : anchors) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(anchor));
            z = ZUMEN::Make(1);
            z->GetDEM()->Cur().page = 1;
            GENESTR& s = z->GetDEM()->CurStr();
            s.Hight(2);
            s.Width(0.8);
            s.Space(0.25);
            s.Angle(k.angle);
            s.Ctrl(static_cast<uint8_t>(k.direction | anchor));
            const PT at(50, 50);
            z->GetDEM()->AppendStr(z->GetDEM()->AppendBlk(5), at, "ABC");
            const std::string first = WriteOf(*z, 0);
            std::unique_ptr<ZUMEN> d = ReadOf(first, 0);
            const DEMELM* e = nullptr;
            for (uint16_t b = 1; b <= d->GetDEM()->BlockCount(); ++b)
                for (const DEMELM& x : d->GetDEM()->Block(b)->elems)
                    if (x.code == ELM_STR) e = &x;
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->text, "ABC");
            ASSERT_EQ(e->pts.size(), 1u);
            EXPECT_NEAR(e->pts[0].x, at.x, 1e-4);
            EXPECT_NEAR(e->pts[0].y, at.y, 1e-4);
            EXPECT_NEAR(e->str.Hight(), 2, 1e-5);
            EXPECT_NEAR(e->str.Width(), 0.8, 1e-5);
            EXPECT_NEAR(e->str.Space(), 0.25, 1e-5);
            // A column's angle comes back as the marker's 1.5707963267 less a
            // quarter turn: a hair below a full turn.
            EXPECT_NEAR(std::remainder(e->str.Angle() - k.angle, 2 * F_PI), 0, 1e-6);
            EXPECT_EQ(e->str.Ctrl() & 0x3F, k.direction | anchor);
            if (k.direction == 0x20) {
                const std::string mojiang = "MOJIANG," + vxr::Fixed(2 * F_PI - k.angle, 10) + "\r\n";
                EXPECT_NE(first.find(mojiang), std::string::npos) << first;
            }
            const std::string second = WriteOf(*d, 0);
            EXPECT_EQ(second, first);
            EXPECT_EQ(WriteOf(*ReadOf(second, 0), 0), first);
        }
    }
}

// A rotated text at any angle and anchor: the rotated bit and its exact
// angle come back, so every pass writes the same MOJIANG. Its reference line
// keeps its place to the file's five decimals (a middle or top anchor is
// found again from the rounded line, which may move the last decimal once).
TEST_F(RoundTripTest, RotatedTextKeepsItsAngle) {
    const uint8_t anchors[] = {0x00, 0x01, 0x02, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0A};
    for (const double angle : {1.0, 2.5, 3.0, 4.0, 5.9}) {
        for (const uint8_t anchor : anchors) {
            SCOPED_TRACE(std::to_string(angle) + " " + std::to_string(anchor));
            z = ZUMEN::Make(1);
            z->GetDEM()->Cur().page = 1;
            GENESTR& s = z->GetDEM()->CurStr();
            s.Hight(2);
            s.Width(0.8);
            s.Space(0.25);
            s.Angle(angle);
            s.Ctrl(static_cast<uint8_t>(0x20 | anchor));
            z->GetDEM()->AppendStr(z->GetDEM()->AppendBlk(5), PT(50, 50), "ABC");
            const std::string first = WriteOf(*z, 0);
            std::unique_ptr<ZUMEN> d = ReadOf(first, 0);
            const DEMELM* e = nullptr;
            for (uint16_t b = 1; b <= d->GetDEM()->BlockCount(); ++b)
                for (const DEMELM& x : d->GetDEM()->Block(b)->elems)
                    if (x.code == ELM_STR) e = &x;
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->str.Ctrl() & 0x3F, 0x20 | anchor);
            EXPECT_NEAR(e->str.Angle(), angle, 1e-9);
            const std::string second = WriteOf(*d, 0);
            const std::string third = WriteOf(*ReadOf(second, 0), 0);
            auto line = [](const std::string& f, const char* key) {
                for (const std::string& l : vxrtest::Lines(f))
                    if (l.rfind(key, 0) == 0) return l;
                return std::string();
            };
            const std::string mojiang = "MOJIANG," + vxr::Fixed(2 * F_PI - angle, 10);
            EXPECT_EQ(line(first, "MOJIANG,"), mojiang);
            EXPECT_EQ(line(second, "MOJIANG,"), mojiang);
            EXPECT_EQ(line(third, "MOJIANG,"), mojiang);
            double a[4], b[4];
            ASSERT_EQ(std::sscanf(line(first, "MOJI,").c_str(), "MOJI,%lf,%lf,%lf,%lf", &a[0], &a[1], &a[2], &a[3]), 4);
            ASSERT_EQ(std::sscanf(line(third, "MOJI,").c_str(), "MOJI,%lf,%lf,%lf,%lf", &b[0], &b[1], &b[2], &b[3]), 4);
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1.5e-5) << i;
            if (anchor == 0) EXPECT_EQ(second, first);
        }
    }
}

}  // namespace
