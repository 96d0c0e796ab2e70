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

#include "emf_testing.h"
#include "gdi/dc.h"
#include "karvo_testing/host_root.h"
#include "win/emf.h"

namespace {

const RECT kFrame{0, 0, 5000, 5000};
// Two strings split by NUL and closed by the literal's own NUL, 16 characters in all, as the
// header test expects.
const char kDescription[] = "NARV32\0CLIPCMD\0";

// Records the shared test picture, in memory when file is null; it gives null when the recording
// DC cannot be created.
HENHMETAFILE Record(LPCSTR file = nullptr) {
    HDC dc = CreateEnhMetaFile(nullptr, file, &kFrame, kDescription);
    if (!dc) return nullptr;
    gdi_testing::DrawEmfPicture(dc);
    return CloseEnhMetaFile(dc);
}

using gdi_testing::Canvas;
using gdi_testing::RecordTypes;

TEST(EmfRecord, EachCallBecomesItsRecord) {
    HENHMETAFILE emf = Record();
    ASSERT_NE(emf, nullptr);
    const DWORD sel = EMR_SELECTOBJECT;
    // Each object creation is followed by its selection, and the final three selections put the
    // stock pen, brush and font back before EOF.
    EXPECT_EQ(RecordTypes(emf),
              (std::vector<DWORD>{EMR_HEADER, EMR_CREATEPEN, sel, EMR_CREATEBRUSHINDIRECT, sel,
                                  EMR_EXTCREATEFONTINDIRECTW, sel, EMR_MOVETOEX, EMR_LINETO, EMR_POLYLINE16, EMR_POLYGON16,
                                  EMR_POLYPOLYLINE16, EMR_RECTANGLE, sel, EMR_ELLIPSE, EMR_ARC, EMR_CHORD, sel, EMR_PIE,
                                  EMR_SETTEXTALIGN, EMR_SETTEXTCOLOR, EMR_SETBKMODE, EMR_EXTTEXTOUTW, EMR_SAVEDC,
                                  EMR_SETWORLDTRANSFORM, EMR_RECTANGLE, EMR_MODIFYWORLDTRANSFORM, EMR_ELLIPSE,
                                  EMR_MODIFYWORLDTRANSFORM, EMR_RESTOREDC, EMR_SETMAPMODE, EMR_SETWINDOWEXTEX,
                                  EMR_SETVIEWPORTEXTEX, EMR_SETVIEWPORTORGEX, EMR_RECTANGLE, EMR_SETMAPMODE, sel, sel,
                                  sel, EMR_EOF}));
    // Selections: the new objects by their table slots, stock ones by index.
    std::vector<DWORD> selected;
    // A lambda that captures nothing converts to the plain callback; returning 1 keeps the walk
    // going.
    EnumEnhMetaFile(nullptr, emf,
                    [](HDC, HANDLETABLE*, const ENHMETARECORD* r, int, LPARAM p) {
                        if (r->iType == EMR_SELECTOBJECT)
                            reinterpret_cast<std::vector<DWORD>*>(p)->push_back(
                                reinterpret_cast<const EMRSELECTOBJECT*>(r)->ihObject);
                        return 1;
                    },
                    &selected, nullptr);
    const DWORD stock = ENHMETA_STOCK_OBJECT;
    // New objects take table slots 1, 2 and 3 in the order they are created; stock objects carry
    // ENHMETA_STOCK_OBJECT ORed with their index, and the brush in slot 2 is selected again after
    // the null brush.
    EXPECT_EQ(selected, (std::vector<DWORD>{1, 2, 3, stock | NULL_BRUSH, 2, stock | BLACK_PEN, stock | WHITE_BRUSH,
                                            stock | SYSTEM_FONT}));
    DeleteEnhMetaFile(emf);
}

TEST(EmfRecord, HeaderCarriesHandlesDescriptionBoundsAndFrame) {
    HENHMETAFILE emf = Record();
    ASSERT_NE(emf, nullptr);
    // The first call with a null buffer gives the size, and the second fills the string.
    std::string bytes(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
    GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    ENHMETAHEADER h{};
    GetEnhMetaFileHeader(emf, sizeof h, &h);
    EXPECT_EQ(h.dSignature, ENHMETA_SIGNATURE);
    EXPECT_EQ(h.nVersion, 0x10000u);
    EXPECT_EQ(h.nBytes, bytes.size());
    EXPECT_EQ(h.nRecords, RecordTypes(emf).size());
    // Slot 0 is reserved, so three objects make a table of 4 handles.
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
    // The description is stored as UTF-16 and keeps both NULs, 16 units.
    EXPECT_EQ(text, std::u16string(u"NARV32\0CLIPCMD\0\0", 16));
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // The header's device size is taken from the screen DC.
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
    // When nothing is drawn the bounds are the empty rectangle (0, 0, -1, -1).
    const Case cases[] = {{"a rectangle", true, {10, 20, 110, 70}}, {"nothing drawn", false, {0, 0, -1, -1}}};
    HDC screen = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // Hundredths of a millimetre per pixel: HORZSIZE in millimetres times 100, divided by HORZRES
    // in pixels.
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
            // Without a given frame, the frame is the bounds converted to 0.01 mm, for example 10
            // pixels times xs; the tolerance of 1 allows for rounding.
            EXPECT_NEAR(h.rclFrame.left, 10 * xs, 1);
            EXPECT_NEAR(h.rclFrame.bottom, 70 * ys, 1);
        }
        DeleteEnhMetaFile(emf);
    }
    // Closing a null DC gives no metafile.
    EXPECT_EQ(CloseEnhMetaFile(nullptr), nullptr);
}

TEST(EmfRecord, PlayedBackItIsTheSameDrawing) {
    Canvas direct(200, 200);
    gdi_testing::DrawEmfPicture(direct.dc);
    HENHMETAFILE emf = Record();
    ASSERT_NE(emf, nullptr);
    Canvas played(200, 200);
    // The count is taken after both canvases exist, so equal counts afterwards mean that playback
    // freed every object it created.
    const int objects = gdi::LiveObjectCount();
    gdi_testing::PlayOn(played.dc, emf);
    DeleteEnhMetaFile(emf);
    EXPECT_EQ(gdi::LiveObjectCount(), objects);
    // Every pixel of the played canvas is compared with the directly drawn one, and any difference
    // counts.
    ASSERT_EQ(played.pixels().width(), direct.pixels().width());
    int differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) differ += played.pixels().Get(x, y) != direct.pixels().Get(x, y);
    EXPECT_EQ(differ, 0);
    // Something was drawn: the pie's blue brush, the turned rectangle's outline.
    EXPECT_EQ(played.pixels().Get(118, 75), RGB(0, 0, 255));
    EXPECT_EQ(played.pixels().Get(160, 130), RGB(255, 0, 0));
}

TEST(EmfRecord, ClipRectanglesAndPixelsPlayBackAsDrawn) {
    // The black rectangle is clipped to 10..30; the exclusion then removes the upper half, leaving
    // gray only in rows 20..30; the clip is cleared before the red pixel.
    auto draw = [](HDC dc) {
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        IntersectClipRect(dc, 10, 10, 30, 30);
        Rectangle(dc, 0, 0, 50, 50);
        ExcludeClipRect(dc, 10, 10, 30, 20);
        SelectObject(dc, GetStockObject(GRAY_BRUSH));
        Rectangle(dc, 0, 0, 50, 50);
        SelectClipRgn(dc, nullptr);
        SetPixel(dc, 45, 45, RGB(255, 0, 0));
    };
    Canvas direct(60, 60);
    draw(direct.dc);
    HDC rec = CreateEnhMetaFile(nullptr, nullptr, nullptr, nullptr);
    draw(rec);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    ASSERT_NE(emf, nullptr);
    // Clearing the clip region is recorded as EMR_EXTSELECTCLIPRGN, and SetPixel as EMR_SETPIXELV.
    EXPECT_EQ(RecordTypes(emf),
              (std::vector<DWORD>{EMR_HEADER, EMR_SELECTOBJECT, EMR_INTERSECTCLIPRECT, EMR_RECTANGLE,
                                  EMR_EXCLUDECLIPRECT, EMR_SELECTOBJECT, EMR_RECTANGLE, EMR_EXTSELECTCLIPRGN,
                                  EMR_SETPIXELV, EMR_EOF}));
    Canvas played(60, 60);
    gdi_testing::PlayOn(played.dc, emf);
    DeleteEnhMetaFile(emf);
    EXPECT_TRUE(played.pixels() == direct.pixels());
    EXPECT_EQ(played.pixels().Get(15, 15), RGB(0, 0, 0));        // clipped first, then excluded from the gray
    EXPECT_EQ(played.pixels().Get(15, 25), RGB(128, 128, 128));
    EXPECT_EQ(played.pixels().Get(5, 5), RGB(255, 255, 255));    // outside the clip
    EXPECT_EQ(played.pixels().Get(45, 45), RGB(255, 0, 0));      // the clip was removed before the pixel
}

TEST(EmfRecord, NamedFileIsWrittenThroughTheFileLayer) {
    karvo_testing::TempHostRoot root;
    // The folder is made upper case while the recording names "meta" in lower case, so the file
    // layer must match names regardless of case.
    std::filesystem::create_directories(root.DriveC() / "META");
    HENHMETAFILE emf = Record("C:\\meta\\Drawing.emf");
    ASSERT_NE(emf, nullptr);
    std::ifstream in(root.DriveC() / "META" / "Drawing.emf", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string bytes(GetEnhMetaFileBits(emf, 0, nullptr), '\0');
    GetEnhMetaFileBits(emf, static_cast<UINT>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
    EXPECT_EQ(file, bytes);
    // Opening it again by an all upper-case name finds the same file.
    HENHMETAFILE again = GetEnhMetaFile("C:\\META\\DRAWING.EMF");
    EXPECT_NE(again, nullptr);
    DeleteEnhMetaFile(again);
    DeleteEnhMetaFile(emf);
    // A folder that does not exist: no metafile, and the DC is gone all the same.
    const int dcs = gdi::LiveDcCount();
    // The recording DC cannot write into a missing folder, so Record gives null.
    EXPECT_EQ(Record("C:\\NOWHERE\\X.EMF"), nullptr);
    EXPECT_EQ(gdi::LiveDcCount(), dcs);
}

}  // namespace
