// Fuzz target of the SXF converter's two phases: the sample draft, changed
// byte by byte as the input says (pairs of a 32-bit offset and a byte), is
// read, scanned and written into the stand-in SXF library. An input whose
// length is one above a multiple of five starts with a byte that picks the
// draft: even the sample draft, odd the SXF sample draft (fill areas and
// extended fills with holes). Both name a raster image, which stands in the
// root as a small monochrome TIFF. Whatever the draft holds, the run must end
// with a result code, never crash or hang.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <string>
#include <vector>

#include <tiffio.h>

#include "draftdb/builder.h"
#include "karvo_testing/host_root.h"
#include "sxf/SxfConverter.h"
#include "sxf/SxfLibrary.h"

namespace {

karvo_testing::TempHostRoot& Root() {
    static karvo_testing::TempHostRoot root;
    return root;
}

// A 64 x 32 monochrome image at 100 dpi at the samples' raster path.
void WriteRaster() {
    const auto file = Root().DriveC() / "IMAGES" / "PHOTO.TIF";
    std::filesystem::create_directories(file.parent_path());
    TIFF* t = TIFFOpen(file.c_str(), "w");
    if (!t) return;
    const uint32_t w = 64, h = 32;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 100.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 100.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<unsigned char> row(w / 8, 0x81);
    for (uint32_t y = 0; y < h; ++y) TIFFWriteScanline(t, row.data(), y, 0);
    TIFFClose(t);
}

std::string ReadDraftFile(const char* name) {
    std::ifstream in(Root().DriveC() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string& Sample(bool sxf) {
    static const std::string plain = [] {
        WriteRaster();
        draftdb::WriteSample("C:\\SAMPLE.DRF", 0);
        return ReadDraftFile("SAMPLE.DRF");
    }();
    static const std::string cases = [] {
        draftdb::WriteSxfSample("C:\\SXFCASES.DRF");
        return ReadDraftFile("SXFCASES.DRF");
    }();
    return sxf ? cases : plain;
}

}  // namespace

// The converter opens and closes the stand-in SXF library on every run; the
// fuzzer keeps counters inside that library, so it must never be unmapped:
// one reference held for the whole process, never closed.
void KeepLibraryLoaded() {
    static const bool kept = [] {
        const auto file = SxfLibrary::FindLibrary(1);
        return !file.empty() && ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) != nullptr;
    }();
    (void)kept;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Root();
    KeepLibraryLoaded();
    const bool pick = size % 5 == 1;
    std::string draft = Sample(pick && (data[0] & 1) != 0);
    if (draft.empty()) return 0;
    if (pick) {
        ++data;
        --size;
    }
    for (size_t i = 0; i + 5 <= size; i += 5) {
        uint32_t offset = 0;
        std::memcpy(&offset, data + i, 4);
        draft[offset % draft.size()] = static_cast<char>(data[i + 4]);
    }
    {
        std::ofstream out(Root().DriveC() / "F.DRF", std::ios::binary | std::ios::trunc);
        out << draft;
    }
    SxfConverter c(nullptr, "C:\\F.DRF", "C:\\F.SFC", 1, "", "C:\\F.INI");
    // A lower bound on the run's output, so that a draft that expands (nested
    // parts written member by member) reaches it within the target's time.
    c.SetOutputBound({100000, int64_t{16} << 20, 400000});
    if (c.ReadDraft() == 0) c.WriteSxf();
    return 0;
}
