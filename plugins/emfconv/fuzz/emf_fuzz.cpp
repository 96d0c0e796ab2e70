// Fuzz target for the metafile reader: any bytes are either refused or walked
// by the record player and the converter into a drawing, without a crash.
#include <cstddef>
#include <cstdint>

#include "emfconv/EmfConv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(size), data);
    if (!emf) return 0;
    DEM dem;
    XPSW page;
    uint16_t block = 0;
    {
        TEnhMetaRecordDem conv(&dem, &page, emf, RECTX(0, 0, 400, 300), 1, &block);
        HDC dc = CreateCompatibleDC(nullptr);
        const RECT bounds{0, 0, 400, 300};
        conv.Enumerate(dc, &bounds);
        DeleteDC(dc);
    }
    DeleteEnhMetaFile(emf);
    return 0;
}
