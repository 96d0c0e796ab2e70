// Helpers of the metafile and transform tests: a white memory DC, the record
// types of a metafile, playing a metafile on a DC, and a picture that uses every
// call a recording DC turns into a record (objects, lines, polylines, shapes,
// arcs, a text, world transforms and a mapping mode).
#pragma once
#include <vector>

#include "gdi/dc.h"
#include "win/emf.h"

namespace gdi_testing {

// A white memory DC of the given size; cleans up after itself.
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp;
    HGDIOBJ old;
    Canvas(int width, int height)
        : bmp(CreateCompatibleBitmap(nullptr, width, height)), old(SelectObject(dc, bmp)) {
        RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    const gdi::Raster& pixels() const { return *gdi::DcPixels(dc); }
    bool Black(int x, int y) const { return pixels().Get(x, y) == RGB(0, 0, 0); }
};

// The type of each record a walk hands out, in order.
inline std::vector<DWORD> RecordTypes(HENHMETAFILE emf) {
    std::vector<DWORD> out;
    EnumEnhMetaFile(nullptr, emf,
                    [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) {
                        reinterpret_cast<std::vector<DWORD>*>(p)->push_back(r->iType);
                        return 1;
                    },
                    &out, nullptr);
    return out;
}

// Plays every record of the metafile on the DC.
inline void PlayOn(HDC dc, HENHMETAFILE emf) {
    EnumEnhMetaFile(dc, emf,
                    [](HDC d, HANDLETABLE* t, const ENHMETARECORD* r, int n, LPARAM) {
                        PlayEnhMetaFileRecord(d, t, r, static_cast<UINT>(n));
                        return 1;
                    },
                    nullptr, nullptr);
}

inline void DrawEmfPicture(HDC dc) {
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HFONT font = CreateFont(20, 0, 0, 0, FW_BOLD, TRUE, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ 明朝");
    HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, brush), old_font = SelectObject(dc, font);
    MoveToEx(dc, 5, 5, nullptr);
    LineTo(dc, 60, 10);
    const POINT line[3] = {{10, 20}, {30, 40}, {50, 20}};
    Polyline(dc, line, 3);
    const POINT shape[3] = {{60, 40}, {80, 20}, {100, 40}};
    Polygon(dc, shape, 3);
    const POINT lists[5] = {{5, 45}, {25, 55}, {45, 45}, {5, 58}, {45, 58}};
    const DWORD counts[2] = {3, 2};
    PolyPolyline(dc, lists, counts, 2);
    Rectangle(dc, 70, 5, 110, 30);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, 120, 5, 160, 45);
    Arc(dc, 5, 60, 45, 100, 45, 80, 5, 80);
    Chord(dc, 50, 60, 90, 100, 90, 80, 50, 80);
    SelectObject(dc, brush);
    Pie(dc, 95, 60, 135, 100, 135, 80, 115, 60);
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    SetTextColor(dc, RGB(0, 128, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 100, 130, "測量ABC", 7);
    SaveDC(dc);
    SetGraphicsMode(dc, GM_ADVANCED);
    const XFORM turn{0, 1, -1, 0, 190, 100};
    SetWorldTransform(dc, &turn);
    Rectangle(dc, 10, 10, 50, 30);
    const XFORM half{0.5f, 0, 0, 0.5f, 0, 0};
    ModifyWorldTransform(dc, &half, MWT_LEFTMULTIPLY);
    Ellipse(dc, 0, 0, 40, 40);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    RestoreDC(dc, -1);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 10, 10, nullptr);
    SetViewportExtEx(dc, 20, 20, nullptr);
    SetViewportOrgEx(dc, 0, 150, nullptr);
    Rectangle(dc, 0, 0, 20, 10);
    SetMapMode(dc, MM_TEXT);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_font);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteObject(font);
}

}  // namespace gdi_testing
