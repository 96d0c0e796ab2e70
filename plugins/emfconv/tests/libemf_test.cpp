// A metafile written by Debian's libEMF, an independent writer of the format,
// read and converted by EmfConv: the same element kinds and sizes as the
// byte-by-byte fixtures give. Skipped when libEMF was not there at build time.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emfconv/EmfConv.h"
#include "karvo_testing/host_root.h"
#include "win/runtime.h"

namespace {

TEST(LibEmfWriter, ConvertsWhatAnotherWriterMade) {
#ifndef LIBEMF_WRITER
    GTEST_SKIP() << "libEMF (libemf-dev) was not found at build time";
#else
    karvo_testing::TempHostRoot root;
    const auto file = root.path() / "libemf.emf";
    win::ProgramRun run;
    run.argv = {LIBEMF_WRITER, file.string()};
    ASSERT_EQ(win::RunProgram(run), 0);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
    ASSERT_NE(emf, nullptr);
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(emf, sizeof h, &h);
    EXPECT_EQ(h.nBytes, bytes.size());

    DEM dem;
    XPSW page;
    uint16_t block = 0;
    // Device rectangle of the frame's size in reference pixels: 1 logical unit
    // is one device pixel, a quarter millimetre on the paper.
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
    ASSERT_NE(b, nullptr);
    std::vector<uint16_t> codes;
    for (const DEMELM& e : b->elems) codes.push_back(e.code);
    EXPECT_EQ(codes, (std::vector<uint16_t>{ELM_FPOLYGON, ELM_FPOLYGON, ELM_CIRCLE, ELM_CIRCLE, ELM_LINE, ELM_ARC,
                                            ELM_POLYGON, ELM_STR, ELM_CIRCLE}));
    ASSERT_EQ(codes.size(), 9u);
    EXPECT_EQ(b->elems[0].pts.size(), 3u);
    EXPECT_EQ(b->elems[1].pts.size(), 4u);
    EXPECT_NEAR(b->elems[2].r, 50 * 0.25, 1e-9);
    EXPECT_NEAR(b->elems[3].r, 50 * 0.25, 1e-9);
    EXPECT_EQ(b->elems[7].text, "ABC");
    EXPECT_EQ(b->elems[7].str.Ctrl() & 0x0F, 5);
    EXPECT_EQ(b->elems[7].str.Font() & 0x30, 0x30);
    EXPECT_NEAR(b->elems[8].r, 20 * 0.25, 1e-9);
#endif
}

}  // namespace
