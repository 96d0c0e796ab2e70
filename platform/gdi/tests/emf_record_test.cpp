// Recording metafiles: the records a drawing gives, the header (handles,
// description, bounds, frame), the file written through the file layer, and a
// recorded drawing played back giving the very pixels of the drawing itself.
// Debian's printemf and emf2svg read the recorded files where installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gdi/dc.h"
#include "karvo_testing/host_root.h"
#include "win/emf.h"

namespace {

// One picture that uses every recorded call, drawn on any DC.
void Draw(HDC dc) {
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

const RECT kFrame{0, 0, 5000, 5000};
const char kDescription[] = "NARV32\0CLIPCMD\0";

HENHMETAFILE Record(LPCSTR file = nullptr) {
    HDC dc = CreateEnhMetaFile(nullptr, file, &kFrame, kDescription);
    if (!dc) return nullptr;
    Draw(dc);
    return CloseEnhMetaFile(dc);
}

std::vector<DWORD> Types(HENHMETAFILE emf) {
    std::vector<DWORD> out;
    EnumEnhMetaFile(nullptr, emf,
                    [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) {
                        reinterpret_cast<std::vector<DWORD>*>(p)->push_back(r->iType);
                        return 1;
                    },
                    &out, nullptr);
    return out;
}

// A fresh 200 x 200 white memory DC.
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(nullptr, 200, 200);
    HGDIOBJ old = SelectObject(dc, bmp);
    Canvas() {
        RECT all{0, 0, 200, 200};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    const gdi::Raster& pixels() const { return *gdi::DcPixels(dc); }
};

TEST(EmfRecord, EachCallBecomesItsRecord) {
    HENHMETAFILE emf = Record();
    ASSERT_NE(emf, nullptr);
    const DWORD sel = EMR_SELECTOBJECT;
    EXPECT_EQ(Types(emf),
              (std::vector<DWORD>{EMR_HEADER, EMR_CREATEPEN, sel, EMR_CREATEBRUSHINDIRECT, sel,
                                  EMR_EXTCREATEFONTINDIRECTW, sel, EMR_MOVETOEX, EMR_LINETO, EMR_POLYLINE, EMR_POLYGON,
                                  EMR_POLYPOLYLINE, EMR_RECTANGLE, sel, EMR_ELLIPSE, EMR_ARC, EMR_CHORD, sel, EMR_PIE,
                                  EMR_SETTEXTALIGN, EMR_SETTEXTCOLOR, EMR_SETBKMODE, EMR_EXTTEXTOUTW, EMR_SAVEDC,
                                  EMR_SETWORLDTRANSFORM, EMR_RECTANGLE, EMR_MODIFYWORLDTRANSFORM, EMR_ELLIPSE,
                                  EMR_MODIFYWORLDTRANSFORM, EMR_RESTOREDC, EMR_SETMAPMODE, EMR_SETWINDOWEXTEX,
                                  EMR_SETVIEWPORTEXTEX, EMR_SETVIEWPORTORGEX, EMR_RECTANGLE, EMR_SETMAPMODE, sel, sel,
                                  sel, EMR_EOF}));
    // Selections: the new objects by their table slots, stock ones by index.
    std::vector<DWORD> selected;
    EnumEnhMetaFile(nullptr, emf,
                    [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) {
                        if (r->iType == EMR_SELECTOBJECT)
                            reinterpret_cast<std::vector<DWORD>*>(p)->push_back(
                                reinterpret_cast<const EMRSELECTOBJECT*>(r)->ihObject);
                        return 1;
                    },
                    &selected, nullptr);
    const DWORD stock = ENHMETA_STOCK_OBJECT;
    EXPECT_EQ(selected, (std::vector<DWORD>{1, 2, 3, stock | NULL_BRUSH, 2, stock | BLACK_PEN, stock | WHITE_BRUSH,
                                            stock | SYSTEM_FONT}));
    DeleteEnhMetaFile(emf);
}

TEST(EmfRecord, HeaderCarriesHandlesDescriptionBoundsAndFrame) {
    HENHMETAFILE emf = Record();
    ASSERT_NE(emf, nullptr);
    std::string bytes(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
    GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(emf, sizeof h, &h);
    EXPECT_EQ(h.dSignature, ENHMETA_SIGNATURE);
    EXPECT_EQ(h.nVersion, 0x10000u);
    EXPECT_EQ(h.nBytes, bytes.size());
    EXPECT_EQ(h.nRecords, Types(emf).size());
    EXPECT_EQ(h.nHandles, 4);  // pen, brush and font, after the reserved slot 0
    // Bounds in device pixels: the map-mode rectangle at the left, the first
    // line at the top, the turned ellipse at the right, the rectangle at the bottom.
    EXPECT_EQ(h.rclBounds.left, 0);
    EXPECT_EQ(h.rclBounds.top, 5);
    EXPECT_EQ(h.rclBounds.right, 190);
    EXPECT_EQ(h.rclBounds.bottom, 170);
    EXPECT_EQ(h.rclFrame.right, 5000);
    ASSERT_EQ(h.nDescription, 16u);
    ASSERT_LE(h.offDescription + h.nDescription * 2, h.nSize);
    std::u16string text(h.nDescription, u'\0');
    std::memcpy(text.data(), bytes.data() + h.offDescription, h.nDescription * 2);
    EXPECT_EQ(text, std::u16string(u"NARV32\0CLIPCMD\0\0", 16));
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    EXPECT_EQ(h.szlDevice.cx, GetDeviceCaps(screen, HORZRES));
    EXPECT_EQ(h.szlMillimeters.cy, GetDeviceCaps(screen, VERTSIZE));
    DeleteDC(screen);
    DeleteEnhMetaFile(emf);
}

TEST(EmfRecord, FrameFollowsTheDrawingWhenNoneIsGiven) {
    struct Case {
        const char* what;
        bool draw;
        RECTL bounds;
    };
    const Case cases[] = {{"a rectangle", true, {10, 20, 110, 70}}, {"nothing drawn", false, {0, 0, -1, -1}}};
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    const double xs = GetDeviceCaps(screen, HORZSIZE) * 100.0 / GetDeviceCaps(screen, HORZRES);
    const double ys = GetDeviceCaps(screen, VERTSIZE) * 100.0 / GetDeviceCaps(screen, VERTRES);
    DeleteDC(screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC dc = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        if (c.draw) Rectangle(dc, 10, 20, 110, 70);
        HENHMETAFILE emf = CloseEnhMetaFile(dc);
        ASSERT_NE(emf, nullptr);
        ENHMETAHEADER h{};
        GetEnhMetaFileHeader(emf, sizeof h, &h);
        EXPECT_EQ(h.nDescription, 0u);
        EXPECT_EQ(h.rclBounds.left, c.bounds.left);
        EXPECT_EQ(h.rclBounds.bottom, c.bounds.bottom);
        if (c.draw) {
            EXPECT_NEAR(h.rclFrame.left, 10 * xs, 1);
            EXPECT_NEAR(h.rclFrame.bottom, 70 * ys, 1);
        }
        DeleteEnhMetaFile(emf);
    }
    EXPECT_EQ(CloseEnhMetaFile(nullptr), nullptr);
}

TEST(EmfRecord, PlayedBackItIsTheSameDrawing) {
    Canvas direct;
    Draw(direct.dc);
    HENHMETAFILE emf = Record();
    ASSERT_NE(emf, nullptr);
    Canvas played;
    const int objects = gdi::LiveObjectCount();
    EnumEnhMetaFile(played.dc, emf,
                    [](HDC dc, HANDLETABLE* t, const ENHMETARECORD* r, int n, LPARAM) {
                        PlayEnhMetaFileRecord(dc, t, r, static_cast<UINT>(n));
                        return 1;
                    },
                    nullptr, nullptr);
    DeleteEnhMetaFile(emf);
    EXPECT_EQ(gdi::LiveObjectCount(), objects);
    ASSERT_EQ(played.pixels().width(), direct.pixels().width());
    int differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) differ += played.pixels().Get(x, y) != direct.pixels().Get(x, y);
    EXPECT_EQ(differ, 0);
    // Something was drawn: the pie's blue brush, the turned rectangle's outline.
    EXPECT_EQ(played.pixels().Get(118, 75), RGB(0, 0, 255));
    EXPECT_EQ(played.pixels().Get(160, 130), RGB(255, 0, 0));
}

TEST(EmfRecord, NamedFileIsWrittenThroughTheFileLayer) {
    karvo_testing::TempHostRoot root;
    std::filesystem::create_directories(root.DriveC() / "META");
    HENHMETAFILE emf = Record("C:\\meta\\Drawing.emf");
    ASSERT_NE(emf, nullptr);
    std::ifstream in(root.DriveC() / "META" / "Drawing.emf", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string bytes(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
    GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    EXPECT_EQ(file, bytes);
    HENHMETAFILE again = GetEnhMetaFile("C:\\META\\DRAWING.EMF");
    EXPECT_NE(again, nullptr);
    DeleteEnhMetaFile(again);
    DeleteEnhMetaFile(emf);
    // A folder that does not exist: no metafile, and the DC is gone all the same.
    const int dcs = gdi::LiveDcCount();
    EXPECT_EQ(Record("C:\\NOWHERE\\X.EMF"), nullptr);
    EXPECT_EQ(gdi::LiveDcCount(), dcs);
}

}  // namespace
