// Old-style metafile pictures from the clipboard, recorded again as enhanced
// metafiles on the screen: the picture's mapping and extents are set, every
// record is played into the new metafile, and text records are drawn again
// with ExtTextOutA from their checked parameters.
#include <algorithm>
#include <vector>

#include "emfconv/TEmfConv.h"
#include "emfconv/TMetaRecDlg.h"
#include "win/wmf.h"

namespace {

// The device size the picture plays at on `dc`: for the scalable mappings
// the extents (0.01 mm) in device pixels, otherwise the extents themselves.
SIZE CalcPlaySize(HDC dc, const METAFILEPICT& pict) {
    if ((pict.mm == MM_ISOTROPIC || pict.mm == MM_ANISOTROPIC) && pict.xExt > 0 && pict.yExt > 0) {
        const int hs = GetDeviceCaps(dc, HORZSIZE), vs = GetDeviceCaps(dc, VERTSIZE);
        if (hs > 0 && vs > 0)
            return SIZE{MulDiv(pict.xExt, GetDeviceCaps(dc, HORZRES), hs * 100),
                        MulDiv(pict.yExt, GetDeviceCaps(dc, VERTRES), vs * 100)};
    }
    return SIZE{std::abs(pict.xExt), std::abs(pict.yExt)};
}

int Replay(HDC dc, HANDLETABLE* table, const METARECORD* r, int handles, LPARAM) {
    if (r->rdFunction != META_EXTTEXTOUT) {
        PlayMetaFileRecord(dc, table, r, static_cast<UINT>(handles));
        return 1;
    }
    // y, x, count, options, [rectangle when opaque or clipped], string
    const size_t words = r->rdSize >= 3 ? r->rdSize - 3 : 0;
    if (words < 4) return 1;
    const int y = static_cast<int16_t>(r->rdParm[0]), x = static_cast<int16_t>(r->rdParm[1]);
    const size_t count = r->rdParm[2];
    const UINT options = r->rdParm[3];
    size_t at = 4;
    RECT rect{};
    const RECT* prect = nullptr;
    if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
        if (words < at + 4) return 1;
        rect = RECT{static_cast<int16_t>(r->rdParm[4]), static_cast<int16_t>(r->rdParm[5]),
                    static_cast<int16_t>(r->rdParm[6]), static_cast<int16_t>(r->rdParm[7])};
        prect = &rect;
        at += 4;
    }
    if (count == 0 || (words - at) * 2 < count) return 1;  // the string must fit the record
    const char* text = reinterpret_cast<const char*>(&r->rdParm[at]);
    ExtTextOut(dc, x, y, options, prect, text, static_cast<UINT>(count), nullptr);
    return 1;
}

}  // namespace

HENHMETAFILE EnhOfMetaFilePict(HANDLE handle) {
    const auto* pict = static_cast<const METAFILEPICT*>(handle);
    if (!pict || !pict->hMF) return nullptr;
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    const SIZE play = CalcPlaySize(screen, *pict);
    const RECT frame{0, 0, pict->xExt, pict->yExt};
    HDC meta = CreateEnhMetaFile(screen, nullptr, &frame, kEmfConvDescription);
    if (!meta) {
        DeleteDC(screen);
        return nullptr;
    }
    if (pict->mm) SetMapMode(meta, pict->mm);
    if ((pict->mm == MM_ISOTROPIC || pict->mm == MM_ANISOTROPIC) && pict->xExt && pict->yExt) {
        SetWindowOrgEx(meta, 0, 0, nullptr);
        SetWindowExtEx(meta, pict->xExt, pict->yExt, nullptr);
        SetViewportOrgEx(meta, 0, 0, nullptr);
        SetViewportExtEx(meta, play.cx, play.cy, nullptr);
    }
    EnumMetaFile(meta, pict->hMF, Replay, 0);
    HENHMETAFILE emf = CloseEnhMetaFile(meta);
    DeleteDC(screen);
    return emf;
}
