// Across the generations: the bundled sample and a file written by
// VXR102WRITEFILE in mode 2, read through the current reader VXR102READFILE,
// the 1.01 reader VxrReadFile and the oldest reader VxrRead, give the same
// figures for the records all three read alike; a table lists the records
// they read differently and shows each difference. A text with a double
// quote written by either earlier writer reads back whole through all three.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "drawing/sample.h"
#include "drawing/transferopts.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/test_folders.h"
#include "owl/scripted_user.h"
#include "vxr/vxr102.h"
#include "vxr/vxrfile.h"
#include "vxr/vxrlib.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

// A figure as the three readers can be compared: lines (polylines taken
// apart into their segments), arcs by their ends and centre, circles; with
// the layer and colour. Coordinates rounded to micrometres.
std::vector<std::string> Figures(const DEM& dem) {
    std::vector<std::string> out;
    auto r = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.4f", std::fabs(v) < 5e-5 ? 0.0 : v);
        return std::string(b);
    };
    auto pt = [&](const PT& p) { return r(p.x) + "," + r(p.y); };
    for (size_t i = 1; i <= dem.BlockCount(); ++i) {
        const DEMBLOCK* b = dem.Block(static_cast<uint16_t>(i));
        if (!b || b->deleted) continue;
        for (const DEMELM& e : b->elems) {
            const std::string attr =
                " L" + std::to_string(e.attr.layer) + " C" + std::to_string(e.attr.color);
            if (e.code == ELM_LINE || e.code == ELM_POLYLINE) {
                for (size_t k = 1; k < e.pts.size(); ++k)
                    out.push_back("LINE " + pt(e.pts[k - 1]) + " " + pt(e.pts[k]) + attr);
            } else if (e.code == ELM_ARC) {
                const ARC a = ARC::From3(e.pts[0], e.pts[1], e.pts[2]);
                out.push_back("ARC " + pt(e.pts[0]) + " " + pt(e.pts[2]) + " c" + pt(a.c) + attr);
            } else if (e.code == ELM_CIRCLE || e.code == ELM_FCIRCLE) {
                out.push_back((e.code == ELM_CIRCLE ? "CIR " : "FCIR ") + pt(e.pts[0]) + " r" + r(e.r) +
                              attr);
            } else {
                out.push_back("OTHER " + std::to_string(e.code));
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

class GenerationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        CreateDirectory("C:\\OUT");
    }

    void Store(const std::string& bytes) {
        ASSERT_TRUE(win::WriteFileAtomic("C:\\OUT\\IN.VXR", bytes));
        VXRJKN_READ cond;
        cond.path = "C:\\OUT\\IN.VXR";
        ASSERT_TRUE(cond.Save());
    }
    // The drawings each reader makes of the bytes: current, 1.01, oldest.
    std::vector<decltype(ZUMEN::Make(1))> ReadEach(const std::string& bytes) {
        Store(bytes);
        PAPERSET paper{"A3"};
        std::vector<decltype(ZUMEN::Make(1))> d;
        for (int i = 0; i < 3; ++i) d.push_back(ZUMEN::Make(1));
        EXPECT_EQ(VXR102READFILE(d[0].get(), 1, &paper, nullptr, 2, nullptr), 0);
        EXPECT_NE(VxrReadFile(d[1].get(), 1, &paper), 0);
        char path[] = "C:\\OUT\\IN.VXR";
        oldest_rc = VxrRead(*d[2]->GetXPSW(), *d[2]->GetDEM(), *d[2]->GetDEMDRW(), path, 1, &paper);
        return d;
    }
    // The figures each reader makes of the bytes.
    std::vector<std::vector<std::string>> ReadAll(const std::string& bytes) {
        const auto d = ReadEach(bytes);
        return {Figures(*d[0]->GetDEM()), Figures(*d[1]->GetDEM()), Figures(*d[2]->GetDEM())};
    }

    karvo_testing::TempHostRoot root;
    int oldest_rc = -1;  // the oldest reader's result of the last ReadEach
};

// The records all three generations read alike; the others are the table's.
std::string Alike(const std::string& bytes) {
    static const char* kAlike[] = {"ZUMEN", "LAY", "SOU", "PEN", "LINE", "ARC", "CIR", "POLYS", "POLYE"};
    std::string out;
    bool in_poly = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = bytes.substr(pos, end - pos + 1);
        pos = end + 1;
        const std::string key = line.substr(0, line.find_first_of(",\r\n"));
        bool keep = in_poly;
        for (const char* k : kAlike) keep = keep || key == k;
        // The current reader keeps no figure on layer 0: the table's.
        if (key == "SOU" && std::atoi(line.c_str() + 4) == 0) keep = false;
        if (key == "POLYS") in_poly = true;
        if (key == "POLYE") in_poly = false;
        if (keep) out += line;
    }
    return out;
}

TEST_F(GenerationsTest, SampleAndWrittenFilesGiveTheSameFigures) {
    std::ifstream in(std::string(karvo_test_source_dir()) + "/vxr/samples/sample.vxr", std::ios::binary);
    const std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(sample.empty());

    auto z = ZUMEN::Make(1);
    BuildSampleDrawing(*z, SampleKind::Readable);
    VXRJKN_WRITE w;
    w.path = "C:\\OUT\\W.VXR";
    ASSERT_TRUE(w.Save());
    RECTX rect(0, 0, 400, 280);
    MTRX out, paper;
    ASSERT_EQ(VXR102WRITEFILE(z.get(), 1, rect, out, paper, nullptr, 2, nullptr), 0);
    std::string written;
    ASSERT_TRUE(win::ReadWholeFile("C:\\OUT\\W.VXR", written));

    for (const std::string* file : std::vector<const std::string*>{&sample, &written}) {
        const auto figures = ReadAll(Alike(*file));
        EXPECT_NE(oldest_rc, 0);
        ASSERT_GT(figures[0].size(), 5u);
        EXPECT_EQ(figures[1], figures[0]);
        EXPECT_EQ(figures[2], figures[0]);
    }
}

// Records the generations read differently, each with what every reader
// makes of it: the figures of the current, the 1.01 and the oldest reader.
TEST_F(GenerationsTest, DifferencesBetweenTheGenerations) {
    struct Row {
        const char* why;
        std::vector<std::string> lines;
        size_t current, v101, oldest;
        bool oldest_whole = true;  // false: the oldest read answers 0 (it left a figure out)
    } rows[] = {
        // The current reader truncates a terminator size to whole millimetres
        // (1.3 gives 1); the earlier ones keep 1.3.
        {"terminator size", {"YKIND,2", "YPOS,1", "YSIZE,1.3", "SUNPO,0,0,10,0"}, 2, 2, 2},
        // The oldest reader knows no filled circle record, and says so.
        {"filled circle", {"PCIR,0,0,5"}, 1, 1, 0, false},
        // The earlier readers dash in their own pattern; the oldest never does.
        {"dashed line", {"SEN,1,2,1", "LINE,0,0,30,0"}, 11, 11, 1},
        // Layer 0: the current reader stores nothing on it, the earlier ones
        // take it as layer 1.
        {"layer 0", {"SOU,0", "LINE,0,0,1,1"}, 0, 1, 1},
        // A pen the 1.01 reader converts to 0 hides the figures that follow.
        {"pen skip", {"PEN,0", "LINE,0,0,1,1"}, 1, 0, 1},
    };
    for (const Row& row : rows) {
        std::string bytes;
        for (const std::string& l : row.lines) bytes += l + "\r\n";
        const auto f = ReadAll(bytes);
        EXPECT_EQ(f[0].size(), row.current) << row.why;
        EXPECT_EQ(f[1].size(), row.v101) << row.why;
        EXPECT_EQ(f[2].size(), row.oldest) << row.why;
        EXPECT_EQ(oldest_rc != 0, row.oldest_whole) << row.why;
    }
    // The terminator's radius shows the size each generation takes.
    const auto f = ReadAll("YKIND,2\r\nYPOS,1\r\nYSIZE,1.3\r\nSUNPO,0,0,10,0\r\n");
    EXPECT_NE(oldest_rc, 0);
    auto radius = [](const std::vector<std::string>& v) {
        for (const std::string& s : v)
            if (s.rfind("CIR ", 0) == 0)
                return s.substr(s.find(" r") + 2, s.find(' ', s.find(" r") + 1) - s.find(" r") - 2);
        return std::string();
    };
    EXPECT_EQ(radius(f[0]), "0.5000");
    EXPECT_EQ(radius(f[1]), "0.6500");
    EXPECT_EQ(radius(f[2]), "0.6500");
}

// A double quote inside a text ends the text in a reader's eyes: each of the
// earlier writers writes it as the full-width quotation mark, so every
// reader keeps the whole text (its comma too) and only the mark differs.
TEST_F(GenerationsTest, DoubleQuoteInsideATextReadsBackWholeEverywhere) {
    const std::string mark = vxr::kFullWidthQuote;
    const std::vector<std::string> kept = {"ab" + mark + "cd,EF", mark + "Q" + mark};
    auto z = ZUMEN::Make(1);
    DEM& dem = *z->GetDEM();
    dem.Cur().page = 1;
    dem.CurStr().Hight(2.5);
    const uint16_t blk = dem.AppendBlk(0);
    dem.AppendStr(blk, PT(40, 40), "ab\"cd,EF");
    dem.AppendStr(blk, PT(40, 80), "\"Q\"");
    RECTX rect(0, 0, 400, 280);
    MTRX page, paper;
    // The 1.01 writer keeps half-width texts as they are only under the
    // half-width rule (otherwise it writes them full width).
    const ATOM half = GlobalAddAtom("HANKAKU_ACTION");
    VXRJKN_WRITE w;
    w.path = "C:\\OUT\\V101.VXR";
    ASSERT_TRUE(w.Save());
    testing::internal::CaptureStderr();
    ASSERT_EQ(VxrWriteFile(z.get(), 1, rect, page, paper), 1);
    GlobalDeleteAtom(half);
    char oldest[] = "C:\\OUT\\OLDEST.VXR", name[] = "A3";
    XWRITEPRIVATEPROFILESTRING("VXR", "KESLO", "2");
    EXPECT_EQ(VxrWrite2(rect, paper, page, dem, *z->GetDEMDRW(), oldest, name, 0, nullptr, nullptr), 1);
    XWRITEPRIVATEPROFILESTRING("VXR", "KESLO", "0");
    // The change is logged once a run, however many texts it touched.
    const std::string log = testing::internal::GetCapturedStderr();
    for (const std::string who : {"VxrWriteFile: ", "VxrWrite2: "}) {
        const std::string entry =
            who + "a double quote inside a text is written as the full-width quotation mark";
        const size_t at = log.find(entry);
        EXPECT_NE(at, std::string::npos) << log;
        EXPECT_EQ(log.find(entry, at + 1), std::string::npos) << log;
    }
    for (const char* file : {"C:\\OUT\\V101.VXR", "C:\\OUT\\OLDEST.VXR"}) {
        std::string bytes;
        ASSERT_TRUE(win::ReadWholeFile(file, bytes));
        for (const std::string& k : kept)
            EXPECT_NE(bytes.find("\"" + k + "\"\r\n"), std::string::npos) << file;
        const auto drawings = ReadEach(bytes);
        EXPECT_NE(oldest_rc, 0) << file;
        for (const auto& d : drawings) {
            std::vector<std::string> texts;
            for (size_t i = 1; i <= d->GetDEM()->BlockCount(); ++i)
                for (const DEMELM& e : d->GetDEM()->Block(static_cast<uint16_t>(i))->elems)
                    if (e.code == ELM_STR) texts.push_back(e.Text());
            EXPECT_EQ(texts, kept) << file;
        }
    }
}

}  // namespace
