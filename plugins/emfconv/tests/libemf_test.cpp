// Metafiles written by independent writers of the format, Debian's libEMF and
// libUEMF, read and converted by EmfConv: the element kinds, sizes, places and
// text attributes that the byte-by-byte fixtures give. Each test skips when its
// library was not there at build time.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emfconv/EmfConv.h"
#include "karvo_testing/host_root.h"
#include "win/runtime.h"

namespace {

// The block a writer's metafile converts into. The device rectangle has the
// frame's size in reference pixels, so 1 logical unit is one device pixel: a
// quarter millimetre on the paper, y counted up from the sheet's top (297).
constexpr double kUnit = 0.25, kTop = 297;

// The writer programs, when their libraries were there at build time.
#ifdef LIBEMF_WRITER
constexpr const char* kLibEmfWriter = LIBEMF_WRITER;
#else
constexpr const char* kLibEmfWriter = nullptr;
#endif
#ifdef LIBUEMF_WRITER
constexpr const char* kLibUemfWriter = LIBUEMF_WRITER;
#else
constexpr const char* kLibUemfWriter = nullptr;
#endif

std::vector<DEMELM> ConvertWritten(const char* writer) {
    karvo_testing::TempHostRoot root;
    const auto file = root.path() / "written.emf";
    win::ProgramRun run;
    run.argv = {writer, file.string()};
    EXPECT_EQ(win::RunProgram(run), 0);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    EXPECT_NE(emf, nullptr);
    if (!emf) return {};
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(emf, sizeof h, &h);
    EXPECT_EQ(h.nBytes, bytes.size());

    DEM dem;
    XPSW page;
    uint16_t block = 0;
    const double xres = h.szlMillimeters.cx * 100 / h.szlDevice.cx;
    const double yres = h.szlMillimeters.cy * 100 / h.szlDevice.cy;
    const double w = (h.rclFrame.right - h.rclFrame.left) / xres, hh = (h.rclFrame.bottom - h.rclFrame.top) / yres;
    {
        TEnhMetaRecordDem conv(&dem, &page, emf, RECTX(0, 0, w, hh), 1, &block);
        HDC dc = CreateCompatibleDC(nullptr);
        conv.Enumerate(dc, nullptr);
        DeleteDC(dc);
    }
    DeleteEnhMetaFile(emf);
    const DEMBLOCK* b = dem.Block(block);
    EXPECT_NE(b, nullptr);
    return b ? b->elems : std::vector<DEMELM>{};
}

std::vector<uint16_t> Codes(const std::vector<DEMELM>& elems) {
    std::vector<uint16_t> codes;
    for (const DEMELM& e : elems) codes.push_back(e.code);
    return codes;
}

TEST(IndependentWriters, LibEmfMetafileConverts) {
    if (!kLibEmfWriter) GTEST_SKIP() << "libEMF (libemf-dev) was not found at build time";
    const std::vector<DEMELM> e = ConvertWritten(kLibEmfWriter);
    ASSERT_EQ(Codes(e), (std::vector<uint16_t>{ELM_FPOLYGON, ELM_FPOLYGON, ELM_CIRCLE, ELM_CIRCLE, ELM_LINE, ELM_ARC,
                                              ELM_POLYGON, ELM_STR, ELM_CIRCLE}));
    EXPECT_EQ(e[0].pts.size(), 3u);
    EXPECT_EQ(e[1].pts.size(), 4u);
    EXPECT_NEAR(e[2].r, 50 * kUnit, 1e-9);
    EXPECT_NEAR(e[3].r, 50 * kUnit, 1e-9);
    EXPECT_EQ(e[7].Text(), "ABC");
    EXPECT_EQ(e[7].Str().Ctrl() & 0x0F, 5);
    EXPECT_EQ(e[7].Str().Font() & 0x30, 0x30);
    EXPECT_NEAR(e[8].r, 20 * kUnit, 1e-9);
}

TEST(IndependentWriters, LibUemfMetafileConverts) {
    if (!kLibUemfWriter) GTEST_SKIP() << "libUEMF (libuemf-dev) was not found at build time";
    const std::vector<DEMELM> e = ConvertWritten(kLibUemfWriter);
    ASSERT_EQ(Codes(e), (std::vector<uint16_t>{ELM_POLYLINE, ELM_POLYLINE, ELM_CIRCLE, ELM_ARC, ELM_LINE, ELM_PIE,
                                              ELM_STR, ELM_FPOLYGON, ELM_POLYLINE, ELM_FCIRCLE, ELM_POLYLINE}));
    EXPECT_EQ(e[0].pts.size(), 3u);
    EXPECT_EQ(e[1].pts.size(), 2u);
    EXPECT_NEAR(e[2].r, 50 * kUnit, 1e-9);  // the ellipse's half width
    // The chord's line joins the arc's ends: (100,50) and (0,50).
    EXPECT_NEAR(e[4].pts[0].x, 100 * kUnit, 1e-9);
    EXPECT_NEAR(e[4].pts[1].x, 0, 1e-9);
    EXPECT_NEAR(e[4].pts[1].y, kTop - 50 * kUnit, 1e-9);
    const DEMELM& text = e[6];
    EXPECT_EQ(text.Text(), "測量AB");
    EXPECT_EQ(text.Str().Font(), 0x31);         // Mincho, italic
    EXPECT_EQ(text.Str().Ctrl() & 0x30, 0x10);  // vertical face
    EXPECT_EQ(text.Str().Ctrl() & 0x0F, 10);    // right, top
    EXPECT_EQ(e[7].pts.size(), 3u);
    // A quarter turn takes (10,10) to (-10,10).
    EXPECT_NEAR(e[8].pts[1].x, -10 * kUnit, 1e-9);
    EXPECT_NEAR(e[8].pts[1].y, kTop - 10 * kUnit, 1e-9);
    EXPECT_NEAR(e[9].r, 20 * kUnit, 1e-9);    // scaled twice by the left-multiplied transform
    // Window (100,100) ext 1000 onto viewport (4,8) ext (100,200).
    EXPECT_NEAR(e[10].pts[0].x, 4 * kUnit, 1e-9);
    EXPECT_NEAR(e[10].pts[0].y, kTop - 8 * kUnit, 1e-9);
    EXPECT_NEAR(e[10].pts[1].x, 14 * kUnit, 1e-9);
    EXPECT_NEAR(e[10].pts[1].y, kTop - 28 * kUnit, 1e-9);
}

}  // namespace
