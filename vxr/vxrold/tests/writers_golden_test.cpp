// The three VXR writers' files byte for byte: the complete sample drawing,
// the bulk drawing of the benchmarks and a drawing of dashed lines, filled
// polygons and many layers and pens, each written through VXR102WRITEFILE
// (modes 0 and 2), VxrWriteFile and VxrWrite2, with clipping on and off,
// compared with the files kept in golden/. Running the test program with
// KARVO_UPDATE_GOLDEN=1 writes the files anew (golden/README.txt).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "drawing/sample.h"
#include "drawing/transferopts.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/text_lines.h"
#include "owl/scripted_user.h"
#include "vxr/vxr102.h"
#include "vxr/vxrfile.h"
#include "vxr/vxrlib.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

constexpr const char* kOut = "C:\\OUT\\G.VXR";

std::string GoldenPath(const std::string& name) {
    return std::string(KARVO_SOURCE_DIR) + "/vxr/vxrold/tests/golden/" + name;
}

// Lines, arcs, circles, polylines and filled polygons over sixteen layers
// and eight colours, every tenth element dashed (the writer benchmark's
// drawing, smaller).
void MixedFigures(ZUMEN& z, long count) {
    DEM& dem = *z.GetDEM();
    dem.Cur().page = 1;
    const uint16_t blk = dem.AppendBlk(0);
    for (long i = 0; i < count; ++i) {
        const double x = static_cast<double>(i % 40) * 10.1, y = static_cast<double>(i / 40) * 7.3;
        dem.Cur().layer = static_cast<uint8_t>(1 + i % 16);
        dem.Cur().color = static_cast<uint8_t>(i % 8);
        dem.Cur().width = static_cast<uint8_t>(i % 3);
        dem.Cur().lntype = static_cast<uint8_t>(i % 10 == 0 ? 1 + (i / 10) % 7 : 0);
        switch (i % 5) {
            case 0:
            case 1:
                dem.Append(blk, LN(x, y, x + 13.25, y - 2.5));
                break;
            case 2:
                dem.AppendCrcl(blk, CRCL(PT(x, y), 4.125));
                break;
            case 3:
                dem.AppendArc(blk, ARC3(PT(x, y), PT(x + 3, y + 3), PT(x + 6, y)));
                break;
            default: {
                POLY p;
                for (PT q : {PT(x, y), PT(x + 5, y), PT(x + 5, y + 5), PT(x, y + 5)}) p.Add(q);
                if (i % 10 == 4)
                    dem.AppendPolyline(blk, p);
                else
                    dem.AppendFPolygon(blk, p);
            }
        }
    }
}

class WritersGolden : public ::testing::Test {
protected:
    void SetUp() override {
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        CreateDirectory("C:\\OUT");
    }
    void TearDown() override { XWRITEPRIVATEPROFILESTRING("VXR", "KESLO", "0"); }

    static void Conditions(bool clip) {
        VXRJKN_WRITE cond;
        cond.path = kOut;
        cond.clip = clip;
        ASSERT_TRUE(cond.Save());
    }

    // The drawing a builder makes, on page 1 of a type-1 drawing.
    static std::unique_ptr<ZUMEN> Drawing(const std::function<void(ZUMEN&)>& build) {
        auto z = ZUMEN::Make(1);
        z->GetDEM()->Cur().page = 1;
        build(*z);
        return z;
    }

    // The file written compared with golden/`name` (or written there when
    // the golden files are being made).
    static void Check(const std::string& name) {
        std::string bytes;
        ASSERT_TRUE(win::ReadWholeFile(kOut, bytes));
        const std::string path = GoldenPath(name);
        const char* update = std::getenv("KARVO_UPDATE_GOLDEN");
        if (update && std::string(update) == "1") {
            std::ofstream(path, std::ios::binary) << bytes;
            return;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        std::ostringstream want;
        want << in.rdbuf();
        if (bytes == want.str()) return;
        const auto got = karvo_testing::CrlfLines(bytes), exp = karvo_testing::CrlfLines(want.str());
        for (size_t i = 0; i < std::max(got.size(), exp.size()); ++i) {
            const std::string g = i < got.size() ? got[i] : "(none)", e = i < exp.size() ? exp[i] : "(none)";
            ASSERT_EQ(g, e) << name << ": line " << i + 1;
        }
        FAIL() << name << ": the line ends differ";
    }

    static void Current(ZUMEN& z, int mode, bool clip, const char* name) {
        Conditions(clip);
        RECTX rect(0, 0, 400, 280);
        MTRX out, paper;
        ASSERT_EQ(VXR102WRITEFILE(&z, 1, rect, out, paper, nullptr, mode, nullptr), 0);
        Check(name);
    }

    static void V101(ZUMEN& z, bool clip, const char* name) {
        Conditions(clip);
        RECTX rect(0, 0, 400, 280);
        MTRX page, paper;
        page.Zoom(2.0);
        ASSERT_EQ(VxrWriteFile(&z, 1, rect, page, paper), 1);
        Check(name);
    }

    // Plot mark 3 of the complete sample as a plot-mark record (filter
    // value 17), every other symbol expanded.
    static unsigned char Marks(unsigned short symbol, void*) { return symbol == kSampleMarkBlock ? 17 : 0; }

    static void Oldest(ZUMEN& z, int clip, const char* keslo, const char* name) {
        XWRITEPRIVATEPROFILESTRING("VXR", "KESLO", keslo);
        RECTX rect(0, 0, 400, 280);
        MTRX page, paper;
        page.Zoom(2.0);
        std::string path = kOut;
        char paper_name[] = "A3";
        ASSERT_EQ(VxrWrite2(rect, paper, page, *z.GetDEM(), *z.GetDEMDRW(), path.data(), paper_name, clip,
                            Marks, nullptr),
                  1);
        Check(name);
    }

    karvo_testing::TempHostRoot root;
};

void Complete(ZUMEN& z) { BuildSampleDrawing(z, SampleKind::Complete); }
void Bulk(ZUMEN& z) { BuildBulkDrawing(z, 140); }
void Mixed(ZUMEN& z) { MixedFigures(z, 200); }

TEST_F(WritersGolden, CurrentWriter) {
    Current(*Drawing(Complete), 2, false, "complete_102_mode2.vxr");
    Current(*Drawing(Complete), 2, true, "complete_102_mode2_clip.vxr");
    Current(*Drawing(Complete), 0, true, "complete_102_mode0_clip.vxr");
    Current(*Drawing(Bulk), 2, true, "bulk_102_mode2_clip.vxr");
    Current(*Drawing(Mixed), 0, false, "mixed_102_mode0.vxr");
}

TEST_F(WritersGolden, Writer101) {
    V101(*Drawing(Complete), false, "complete_101.vxr");
    V101(*Drawing(Complete), true, "complete_101_clip.vxr");
    V101(*Drawing(Bulk), true, "bulk_101_clip.vxr");
    V101(*Drawing(Mixed), true, "mixed_101_clip.vxr");
}

TEST_F(WritersGolden, OldestWriter) {
    Oldest(*Drawing(Complete), 0, "2", "complete_oldest.vxr");
    Oldest(*Drawing(Complete), 1, "2", "complete_oldest_clip.vxr");
    Oldest(*Drawing(Bulk), 1, "2", "bulk_oldest_clip.vxr");
    Oldest(*Drawing(Mixed), 0, "1", "mixed_oldest.vxr");
}

}  // namespace
