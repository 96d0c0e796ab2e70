// The exported members of TEmfConv: recording an area of the drawing through
// the painter into a metafile, the clipboard in both directions and the file
// copy named by [LOCALMETA] FNAME. The record viewer is in TMetaRecDlg.cpp.
#include "emfconv/TEmfConv.h"

#include <cmath>
#include <string>
#include <vector>

#include "drawing/areafit.h"
#include "emfconv/TMetaRecDlg.h"
#include "hostenv/hostenv.h"
#include "win/clipboard.h"

namespace {

// [LOCALMETA] FNAME read whole: a file name is never cut.
std::string LocalMetaName() {
    std::vector<char> buf(261);
    for (;;) {
        const DWORD n = XGETPRIVATEPROFILESTRING("LOCALMETA", "FNAME", "", buf.data(), static_cast<DWORD>(buf.size()));
        if (n + 1 < buf.size()) return std::string(buf.data(), n);
        buf.resize(buf.size() * 2);
    }
}

}  // namespace

HENHMETAFILE TEmfConv::MakeData(owl::TDC& dc, const RECTX& given) {
    if (current) {
        DeleteEnhMetaFile(current);
        current = nullptr;
    }
    RECTX area = given;
    area.Sort();
    area = RECTX(area.x1 - 0.01, area.y1 - 0.01, area.x2 + 0.01, area.y2 + 0.01);
    const RECTX target(0, 0, 5 * area.Width(), 5 * area.Height());
    const int hres = GetDeviceCaps(dc, HORZRES), vres = GetDeviceCaps(dc, VERTRES);
    if (hres <= 0 || vres <= 0) return nullptr;
    // 0.01 mm per pixel of the reference device, in whole units as the
    // converter reads them back from the header.
    const long xres = GetDeviceCaps(dc, HORZSIZE) * 100L / hres;
    const long yres = GetDeviceCaps(dc, VERTSIZE) * 100L / vres;
    const RECT frame{0, 0, static_cast<LONG>(xres * target.x2), static_cast<LONG>(yres * target.y2)};
    HDC meta = CreateEnhMetaFile(dc, nullptr, &frame, kEmfConvDescription);
    if (!meta) return nullptr;
    MTRX m;
    GetMtrxArea2Area(area, target, &m);
    if (painter) {
        const uint8_t saved_page = painter->page;
        painter->page = static_cast<uint8_t>((page ? page->Page() : 0) + 1);
        painter->SetDrawRect(area);
        painter->BeginPaint(page ? page->DrawMtrx() : MTRX(), m, meta);
        double saved_setting = 0.0;
        if (painter->output) {
            saved_setting = painter->output->Get();
            painter->output->Set(0.1);
            for (int i = 0; i < 4; ++i) painter->output->rec[1][i] = painter->output->rec[0][i];
        }
        owl::TDC tdc(meta);
        MakePaint(tdc, owl::TRect(0, 0, static_cast<int>(target.x2), static_cast<int>(target.y2)), painter);
        if (painter->output) painter->output->Set(saved_setting);
        painter->EndPaint();
        painter->page = saved_page;
    } else {
        owl::TDC tdc(meta);
        MakePaint(tdc, owl::TRect(0, 0, static_cast<int>(target.x2), static_cast<int>(target.y2)), painter);
    }
    current = CloseEnhMetaFile(meta);
    return current;
}

bool TEmfConv::ToClipboard(owl::TDC& dc, const RECTX& area) {
    const std::string file = LocalMetaName();
    if (!MakeData(dc, area)) return false;
    if (!OpenClipboard(nullptr)) return false;
    bool ok = false;
    bool written = true;
    try {
        if (EmptyClipboard()) {
            HENHMETAFILE copy = CopyEnhMetaFile(current, nullptr);
            ok = copy && SetClipboardData(CF_ENHMETAFILE, copy) != nullptr;
            if (ok) SetClipboardData(CF_PALETTE, GetStockObject(DEFAULT_PALETTE));
            if (ok && !file.empty()) {
                // the file gets what the clipboard holds
                HENHMETAFILE onfile = CopyEnhMetaFile(
                    static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)), file.c_str());
                written = onfile != nullptr;
                if (onfile) DeleteEnhMetaFile(onfile);
            }
        }
    } catch (...) {
        ok = false;
    }
    CloseClipboard();
    // The clipboard holds the picture; the user asked for the file as well
    // and is told that it was not written.
    if (ok && !written)
        MessageBox(page && page->Parent() ? page->Parent()->GetHandle() : nullptr,
                   ("ファイルに保管できませんでした。\n" + file).c_str(), nullptr, MB_ICONSTOP);
    return ok;
}

HENHMETAFILE TEmfConv::FromClipboard() {
    if (current) {
        DeleteEnhMetaFile(current);
        current = nullptr;
    }
    if (!OpenClipboard(nullptr)) return nullptr;
    try {
        UINT f = 0;
        while ((f = EnumClipboardFormats(f)) != 0 && f != CF_ENHMETAFILE && f != CF_METAFILEPICT) {
        }
        if (f == CF_ENHMETAFILE && IsClipboardFormatAvailable(CF_ENHMETAFILE))
            current = CopyEnhMetaFile(static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)), nullptr);
        else if (f == CF_METAFILEPICT && IsClipboardFormatAvailable(CF_METAFILEPICT))
            current = EnhOfMetaFilePict(GetClipboardData(CF_METAFILEPICT));
    } catch (...) {
        CloseClipboard();
        MessageBox(page && page->Parent() ? page->Parent()->GetHandle() : nullptr, "例外エラー", nullptr, 0);
        return nullptr;
    }
    CloseClipboard();
    return current;
}
