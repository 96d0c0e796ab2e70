// Fuzz target for the old-style metafile reader: any bytes are either refused
// or replayed into an enhanced metafile, without a crash.
#include <cstddef>
#include <cstdint>

#include "emfconv/TMetaRecDlg.h"
#include "win/wmf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    METAFILEPICT pict{MM_ANISOTROPIC, 1000, 800, SetMetaFileBitsEx(static_cast<UINT>(size), data)};
    if (!pict.hMF) return 0;
    if (HENHMETAFILE emf = EnhOfMetaFilePict(&pict)) DeleteEnhMetaFile(emf);
    DeleteMetaFile(pict.hMF);
    return 0;
}
