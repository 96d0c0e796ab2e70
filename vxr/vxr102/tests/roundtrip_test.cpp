// Write, read back and write again: a drawing of the figures the reader reads
// gives the same file twice, byte for byte, and the same drawing twice.
#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "drawing/layermap.h"
#include "drawing/sample.h"
#include "hostenv/control.h"
#include "image_fixture.h"
#include "vxr/format.h"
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

// What a read legitimately turns into pieces or leaves out, by record: the
// first file's records of these kinds come back as other figures (or none)
// at their place in the second file.
enum class Piecework {
    kNone,
    kSymbol,       // symbols: the receiving symbol database does not know the
                   // file's symbols, so they are replayed from the file's
                   // patterns into their figures, and no pattern is written
    kTerminator,   // terminators and leaders: drawn by the reader as lines,
                   // circles and polylines
    kSpecialLine,  // a special line by number: the receiving database does
                   // not define it, so the reader draws nothing
    kDash,         // plain files: the reader draws every broken line type
                   // itself, as dashes
    kPolyline,     // plain files: without a mapping table the reader takes
                   // polylines apart into their segments
    kFill,         // plain files: filled areas are skipped
};

// Sorts the lines of a file into the kinds above.
std::vector<Piecework> SortRecords(const std::vector<std::string>& lines, int mode) {
    std::vector<Piecework> out;
    bool pattern = false, poly = false, fill = false;
    int sen = 0;
    for (const std::string& l : lines) {
        const std::string key = l.substr(0, l.find(','));
        Piecework w = Piecework::kNone;
        if (pattern || key == "SYMBS") {
            w = Piecework::kSymbol;
            pattern = key != "SYMBE";
        } else if (key == "SYMBSIZE" || key == "SYMBANG" || key == "SYMB") {
            w = Piecework::kSymbol;
        } else if (key == "YSIZE" || key == "YPOS" || key == "YKIND" || key == "SUNPO" || key == "HIKI") {
            w = Piecework::kTerminator;
        } else if (key == "SEN") {
            const int now = std::atoi(l.c_str() + 4);
            if (now < 0 || sen < 0)
                w = Piecework::kSpecialLine;
            else if (mode == 2 && (now != 0 || sen != 0))
                w = Piecework::kDash;
            sen = now;
        } else if (mode == 2 && (poly || key == "POLYS")) {
            w = Piecework::kPolyline;
            poly = key != "POLYE";
        } else if (mode == 2 && (fill || key == "FILLS")) {
            w = Piecework::kFill;
            fill = key != "FILLE";
        } else if (key == "LINE" || key == "ARC" || key == "CIR" || key == "POLYS" || key == "MOJI") {
            if (sen < 0) w = Piecework::kSpecialLine;
            if (sen > 0 && mode == 2) w = Piecework::kDash;
        }
        out.push_back(w);
    }
    return out;
}

// The first file with the records of `sorted` kinds taken out, in runs: the
// second file holds every run whole and in order, with only the pieces of
// what was taken out between them.
::testing::AssertionResult HoldsTheRestInPlace(const std::vector<std::string>& first,
                                               const std::vector<Piecework>& sorted,
                                               const std::vector<std::string>& second) {
    std::vector<std::vector<std::string>> runs(1);
    for (size_t i = 0; i < first.size(); ++i) {
        if (sorted[i] == Piecework::kNone)
            runs.back().push_back(first[i]);
        else if (!runs.back().empty())
            runs.emplace_back();
    }
    size_t at = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const std::vector<std::string>& run = runs[r];
        if (run.empty()) continue;
        size_t found = at;
        while (found + run.size() <= second.size() &&
               !std::equal(run.begin(), run.end(), second.begin() + found))
            ++found;
        if (found + run.size() > second.size())
            return ::testing::AssertionFailure()
                   << "run " << r << " from \"" << run.front() << "\" (" << run.size()
                   << " lines) is not in the second file after line " << at;
        if (r == 0 && found != 0 && sorted.front() == Piecework::kNone)
            return ::testing::AssertionFailure() << "the second file starts otherwise";
        at = found + run.size();
    }
    if (at != second.size() && sorted.back() == Piecework::kNone)
        return ::testing::AssertionFailure() << "the second file goes on after the last run";
    return ::testing::AssertionSuccess();
}

// The first file equals the second wherever the format allows: only the
// records a read turns into pieces or leaves out differ, and each of those
// kinds the test names is in the sample.
TEST_P(CompleteRoundTripTest, FirstAndSecondFilesAreEqualButForPieces) {
    const int mode = GetParam();
    BuildSampleDrawing(*z, SampleKind::Complete);
    const std::string first = WriteOf(*z, mode);
    const std::string second = WriteOf(*ReadOf(first, mode), mode);
    const std::vector<std::string> a = vxrtest::Lines(first), b = vxrtest::Lines(second);
    const std::vector<Piecework> sorted = SortRecords(a, mode);
    EXPECT_TRUE(HoldsTheRestInPlace(a, sorted, b));
    // A text changed, or a frame line lost, would show.
    for (const char* key : {"MOJI,", "LINE,10.00000,10.00000,390.00000,10.00000"}) {
        std::vector<std::string> changed = b;
        const auto it = std::find_if(changed.begin(), changed.end(),
                                     [&](const std::string& l) { return l.rfind(key, 0) == 0; });
        ASSERT_NE(it, changed.end()) << key;
        if (key[0] == 'M')
            it->back() = '#';
        else
            changed.erase(it);
        EXPECT_FALSE(HoldsTheRestInPlace(a, sorted, changed)) << key;
    }
    std::vector<Piecework> kinds = {Piecework::kSymbol, Piecework::kTerminator, Piecework::kSpecialLine};
    if (mode == 2) kinds.insert(kinds.end(), {Piecework::kDash, Piecework::kPolyline, Piecework::kFill});
    for (const Piecework w : kinds)
        EXPECT_NE(std::find(sorted.begin(), sorted.end(), w), sorted.end()) << static_cast<int>(w);
    // Nothing else: the kinds plain files alone take apart stay whole in the
    // extension modes.
    if (mode < 2) {
        for (const Piecework w : {Piecework::kDash, Piecework::kPolyline, Piecework::kFill})
            EXPECT_EQ(std::find(sorted.begin(), sorted.end(), w), sorted.end()) << static_cast<int>(w);
    }
}

// The sample's images, whole and cropped, come back with their fields: the
// crop rectangle as placed, the paper rectangle within what the record's
// whole pixels and two-decimal scales carry.
TEST_P(CompleteRoundTripTest, ImagesKeepTheirFields) {
    const int mode = GetParam();
    BuildSampleDrawing(*z, SampleKind::Complete);
    std::vector<GDBIMAGE> placed;
    for (uint16_t b = 1; b <= z->GetDEM()->BlockCount(); ++b)
        for (const DEMELM& e : z->GetDEM()->Block(b)->elems)
            if (e.code == ELM_IMAGE) placed.push_back(e.Image());
    ASSERT_EQ(placed.size(), 2u);
    ASSERT_EQ(placed[1].kind, 1);
    const std::string first = WriteOf(*z, mode);
    std::unique_ptr<ZUMEN> d = ReadOf(first, mode);
    std::vector<GDBIMAGE> read;
    for (uint16_t b = 1; b <= d->GetDEM()->BlockCount(); ++b)
        for (const DEMELM& e : d->GetDEM()->Block(b)->elems)
            if (e.code == ELM_IMAGE) read.push_back(e.Image());
    if (mode == 2) {
        EXPECT_TRUE(read.empty());  // plain files carry no images
        return;
    }
    ASSERT_EQ(read.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const GDBIMAGE &w = placed[i], &r = read[i];
        EXPECT_STREQ(r.name, kSampleImage);
        EXPECT_EQ(r.kind, w.kind);
        EXPECT_EQ(r.crop, w.kind == 1 ? 1 : 0);
        EXPECT_EQ(r.crop_l, w.kind == 1 ? w.crop_l : 0);
        EXPECT_EQ(r.crop_t, w.kind == 1 ? w.crop_t : 0);
        EXPECT_EQ(r.crop_r, w.kind == 1 ? w.crop_r : 0);
        EXPECT_EQ(r.crop_b, w.kind == 1 ? w.crop_b : 0);
        EXPECT_NEAR(r.rect.x1, w.rect.x1, 0.1);
        EXPECT_NEAR(r.rect.y1, w.rect.y1, 0.1);
        EXPECT_NEAR(r.rect.x2, w.rect.x2, 0.1);
        EXPECT_NEAR(r.rect.y2, w.rect.y2, 0.1);
    }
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

// A filled polygon of more points than a polyline element holds is written
// edge by edge and read back whole, point for point; written again it gives
// the same file.
TEST_F(RoundTripTest, LargeFilledAreaReadsBackWhole) {
    DEM* dem = z->GetDEM();
    const uint16_t blk = dem->AppendBlk(7);
    constexpr int kPoints = 4500;
    POLY p(kPoints);
    for (int i = 0; i < kPoints; ++i) p.Add(PT(10 + i * 0.05, 10 + (i % 2) * 0.25 + (i == 0 ? 0 : 1)));
    dem->AppendFPolygon(blk, p);
    const std::string first = WriteOf(*z, 0);
    std::unique_ptr<ZUMEN> d1 = ReadOf(first, 0);
    std::vector<const DEMELM*> fills;
    for (uint16_t b = 1; b <= d1->GetDEM()->BlockCount(); ++b)
        for (const DEMELM& x : d1->GetDEM()->Block(b)->elems)
            if (x.code == ELM_FPOLYGON) fills.push_back(&x);
    ASSERT_EQ(fills.size(), 1u);
    const ElmPoints& got = fills[0]->pts;
    ASSERT_EQ(got.size(), static_cast<size_t>(kPoints) + 1);  // closed back to its first point
    // The matrix the reader builds from the layer records swaps the axes,
    // as for every figure it reads.
    for (int i = 0; i < kPoints; ++i) {
        ASSERT_NEAR(got[static_cast<size_t>(i)].x, p[static_cast<size_t>(i)].y, 1e-9) << i;
        ASSERT_NEAR(got[static_cast<size_t>(i)].y, p[static_cast<size_t>(i)].x, 1e-9) << i;
    }
    EXPECT_EQ(got.back(), got.front());
    EXPECT_EQ(WriteOf(*d1, 0), first);
}

// A double quote in a layer name of the mapping (an unquoted field) would
// open a quoted field running to the line's end, taking the transform with
// it: it is written as the full-width quotation mark, and logged, so the
// record keeps its fields and the drawing lands where it did, on its layer.
TEST_F(RoundTripTest, AQuoteInALayerNameKeepsTheLayerRecord) {
    std::string table = SxfCadInfo::DefaultWriterText();
    const size_t at = table.find("LAYER,1,L02\r\n");
    ASSERT_NE(at, std::string::npos);
    table.replace(at, 11, "LAYER,1,L\"01");
    for (const char* name : {"CADOUT.DIZ", "CADIN.DIZ"})
        root.WriteFile(std::string("drives/c/KARVO/SYSTEM/CADDATA/") + name, table);
    out.Zoom(0.5).Move(10, 5);
    DEM* dem = z->GetDEM();
    dem->Cur().layer = 2;
    dem->Append(dem->AppendBlk(0), LN(10, 10, 20, 20));
    ::testing::internal::CaptureStderr();
    const std::string bytes = WriteOf(*z, 0);
    const std::string log = ::testing::internal::GetCapturedStderr();
    const std::string name = "L" + std::string(vxr::kFullWidthQuote) + "01";
    EXPECT_NE(log.find("LAY: the name L\"01 is written as " + name), std::string::npos) << log;
    std::string lay;
    for (const std::string& l : vxrtest::Lines(bytes))
        if (l.rfind("LAY,", 0) == 0) lay = l;
    char fields[vxr::kMaxFields][vxr::kFieldBufBytes];
    ASSERT_EQ(vxr::DivLine(lay, fields), 10u) << lay;
    EXPECT_EQ(fields[2], name);
    EXPECT_STREQ(fields[3], "-20.00000");
    EXPECT_STREQ(fields[4], "-10.00000");
    std::unique_ptr<ZUMEN> d = ReadOf(bytes, 0);
    std::vector<const DEMELM*> lines;
    for (uint16_t b = 1; b <= d->GetDEM()->BlockCount(); ++b)
        for (const DEMELM& x : d->GetDEM()->Block(b)->elems) lines.push_back(&x);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(lines[0]->pts[0].x, 10, 1e-9);
    EXPECT_NEAR(lines[0]->pts[0].y, 10, 1e-9);
    EXPECT_NEAR(lines[0]->pts[1].x, 20, 1e-9);
    EXPECT_NEAR(lines[0]->pts[1].y, 20, 1e-9);
    // The reader finds the mapping layer by the name as it was written: the
    // line is back on its layer.
    EXPECT_EQ(lines[0]->attr.layer, 2);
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
        EXPECT_EQ(e->Text(), "ABC");
        EXPECT_NEAR(e->Str().Hight(), 2, 1e-5);
        EXPECT_NEAR(e->Str().Width(), s.Width(), 1e-5);
        EXPECT_NEAR(e->Str().Space(), 0.25, 1e-5);
        if (c.mode == 0) {
            EXPECT_EQ(e->Str().Ctrl() & 0x0F, c.ctrl);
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
            EXPECT_EQ(e->Text(), "ABC");
            ASSERT_EQ(e->pts.size(), 1u);
            EXPECT_NEAR(e->pts[0].x, at.x, 1e-4);
            EXPECT_NEAR(e->pts[0].y, at.y, 1e-4);
            EXPECT_NEAR(e->Str().Hight(), 2, 1e-5);
            EXPECT_NEAR(e->Str().Width(), 0.8, 1e-5);
            EXPECT_NEAR(e->Str().Space(), 0.25, 1e-5);
            // A column's angle comes back as the marker's 1.5707963267 less a
            // quarter turn: a hair below a full turn.
            EXPECT_NEAR(std::remainder(e->Str().Angle() - k.angle, 2 * F_PI), 0, 1e-6);
            EXPECT_EQ(e->Str().Ctrl() & 0x3F, k.direction | anchor);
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
            EXPECT_EQ(e->Str().Ctrl() & 0x3F, 0x20 | anchor);
            EXPECT_NEAR(e->Str().Angle(), angle, 1e-9);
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
            ASSERT_EQ(
                std::sscanf(line(first, "MOJI,").c_str(), "MOJI,%lf,%lf,%lf,%lf", &a[0], &a[1], &a[2], &a[3]),
                4);
            ASSERT_EQ(
                std::sscanf(line(third, "MOJI,").c_str(), "MOJI,%lf,%lf,%lf,%lf", &b[0], &b[1], &b[2], &b[3]),
                4);
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], 1.5e-5) << i;
            if (anchor == 0) {
                EXPECT_EQ(second, first);
            }
        }
    }
}

}  // namespace
