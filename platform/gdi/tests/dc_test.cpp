// The DC layer: recorded calls, deterministic text metrics, Japanese glyphs
// drawn with a real font, printer pages, DIB transfer, PNG output and handle
// checks.
#include <gtest/gtest.h>
#include <png.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "gdi/dc.h"
#include "gdi/text.h"
#include "win/gdi.h"

namespace {

// Turns each call recorded on the DC into its text form, in the order the calls were made.
std::vector<std::string> Calls(HDC dc) {
    std::vector<std::string> out;
    for (const auto& c : gdi::RecordedCalls(dc)) out.push_back(c.ToString());
    return out;
}

TEST(Dc, RecordsEveryCallWithItsArguments) {
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Drops anything recorded while the DC was being created, so the count below covers only the
    // eight drawing calls of this test.
    gdi::ClearRecordedCalls(dc);
    SelectObject(dc, GetStockObject(NULL_PEN));
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, 1, 2, 30, 40);
    MoveToEx(dc, 0, 0, nullptr);
    LineTo(dc, 5, 6);
    TextOut(dc, 4, 5, "abc", 3);
    RECT r{0, 0, 100, 20};
    DrawText(dc, "mid", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    const auto calls = Calls(dc);
    // The eight calls are SelectObject, SetTextColor, SetBkMode, Rectangle, MoveToEx, LineTo,
    // TextOut and DrawText; indexes 0 and 4 are not checked by text.
    ASSERT_EQ(calls.size(), 8u);
    // RGB puts red in the low byte: 1 + 2 * 256 + 3 * 65536 = 197121.
    EXPECT_EQ(calls[1], "SetTextColor(197121)");
    EXPECT_EQ(calls[2], "SetBkMode(1)");
    EXPECT_EQ(calls[3], "Rectangle(1,2,30,40)");
    EXPECT_EQ(calls[5], "LineTo(5,6)");
    EXPECT_EQ(calls[6], "TextOut(4,5,\"abc\")");
    // DrawText records the rectangle and then the flags, DT_CENTER 1 | DT_VCENTER 4 |
    // DT_SINGLELINE 32 = 37; a length of -1 takes the whole string.
    EXPECT_EQ(calls[7], "DrawText(0,0,100,20,37,\"mid\")");
    EXPECT_EQ(gdi::DcPixels(dc), nullptr);  // a screen DC only records
    DeleteDC(dc);
}

TEST(Dc, TextMetricsAreDeterministic) {
    HDC dc = CreateCompatibleDC(nullptr);
    SIZE s{};
    ASSERT_TRUE(GetTextExtentPoint32(dc, "abcd", 4, &s));  // system font: 16 high, 8 wide
    // Four characters of 8 pixels each give 32.
    EXPECT_EQ(s.cx, 32);
    EXPECT_EQ(s.cy, 16);
    // The height is given as -20, and the metrics below report 20.
    HFONT f = CreateFont(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ 明朝");
    HGDIOBJ old = SelectObject(dc, f);
    const std::string jp = "測量ab";  // two double-byte characters and two single-byte
    ASSERT_TRUE(GetTextExtentPoint32(dc, jp.data(), static_cast<int>(jp.size()), &s));
    // Ten units per byte: each double-byte character is twice as wide as a single-byte one, so 2 *
    // 20 + 2 * 10 = 60.
    EXPECT_EQ(s.cx, 6 * 10);
    EXPECT_EQ(s.cy, 20);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 20);
    // The average width is half of the 20-pixel height.
    EXPECT_EQ(tm.tmAveCharWidth, 10);
    char face[LF_FACESIZE];
    GetTextFace(dc, sizeof face, face);
    EXPECT_EQ(std::string(face), "ＭＳ 明朝");
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(f));
    DeleteDC(dc);
}

// Counts the dark pixels of each 24x24 cell along a row.
std::vector<int> InkPerCell(const gdi::Raster& r, int cells) {
    // Red below 128 on the white background counts as ink; only the red channel is read.
    std::vector<int> ink(cells, 0);
    for (int c = 0; c < cells; ++c)
        for (int y = 0; y < 24; ++y)
            for (int x = c * 24; x < c * 24 + 24; ++x)
                if (GetRValue(r.Get(x, y)) < 128) ++ink[c];
    return ink;
}

TEST(Dc, JapaneseTextIsDrawnWithARealFont) {
    LOGFONT lf{};
    lf.lfHeight = 24;
    std::strcpy(lf.lfFaceName, "ＭＳ ゴシック");
    const std::string file = gdi::FontFileFor(lf);
    // The face is looked up as a font file, and the test runs only when that file's name contains
    // "ipa".
    if (file.find("ipa") == std::string::npos) GTEST_SKIP() << "no IPA font installed (fonts-ipafont-gothic)";
    HDC dc = CreateCompatibleDC(nullptr);
    // A width of 96 holds four 24-pixel cells, one for each character of the 24-high font.
    HBITMAP bmp = CreateCompatibleBitmap(dc, 96, 24);
    SelectObject(dc, bmp);
    RECT all{0, 0, 96, 24};
    // The white fill comes first so that only glyph pixels read dark, and the transparent mode
    // keeps the text background from painting over the cells.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT f = CreateFontIndirect(&lf);
    SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    const std::string text = "一口土　";  // few, medium and more strokes; then a blank
    TextOut(dc, 0, 0, text.data(), static_cast<int>(text.size()));
    const auto ink = InkPerCell(*gdi::DcPixels(dc), 4);
    // Glyphs, not boxes: each character has its own shape, and the blank none.
    EXPECT_GT(ink[0], 5);
    // Different ink counts in neighbouring cells tell real glyphs apart from identical boxes.
    EXPECT_NE(ink[0], ink[1]);
    EXPECT_NE(ink[1], ink[2]);
    EXPECT_EQ(ink[3], 0);
    // "一" is one horizontal stroke: its ink lies in a few rows only.
    int rows_with_ink = 0;
    for (int y = 0; y < 24; ++y) {
        int n = 0;
        for (int x = 0; x < 24; ++x) n += GetRValue(gdi::DcPixels(dc)->Get(x, y)) < 128;
        rows_with_ink += n > 0;
    }
    EXPECT_LE(rows_with_ink, 4);
    // The stock font goes back into the DC before f is deleted, because a selected object cannot
    // be deleted (shown for brushes below).
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
    DeleteDC(dc);
    DeleteObject(bmp);
}

TEST(Dc, PrinterDcKeepsEachPage) {
    // The page size is global and is read when the printer DC is created; the end of the test sets
    // it back to 794 x 1123 for later tests.
    gdi::SetPrinterPageSize(200, 100);
    HDC dc = CreateDC("WINSPOOL", "Printer", nullptr, nullptr);
    DOCINFO di{sizeof(DOCINFO), "doc", nullptr, nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    StartPage(dc);
    Rectangle(dc, 10, 10, 50, 50);
    EndPage(dc);
    StartPage(dc);
    EndPage(dc);
    EndDoc(dc);
    const auto pages = gdi::PrinterPages(dc);
    // Each StartPage/EndPage pair keeps one page, including the empty second one.
    ASSERT_EQ(pages.size(), 2u);
    // The rectangle's outline passes through its corner (10, 10), so that pixel is black on page
    // one and stays white on page two.
    EXPECT_EQ(pages[0].Get(10, 10), RGB(0, 0, 0));
    EXPECT_EQ(pages[1].Get(10, 10), RGB(255, 255, 255));
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 200);
    // A printer DC reports itself as a raster printer.
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    DeleteDC(dc);
    gdi::SetPrinterPageSize(794, 1123);
}

TEST(Dc, DibTransferAndBitmapConversion) {
    gdi::Dib dib;
    // RGBQUAD is stored as blue, green, red, so index 0 is red and index 1 is blue.
    ASSERT_TRUE(dib.Create(4, 2, 8, {RGBQUAD{0, 0, 255, 0}, RGBQUAD{255, 0, 0, 0}}));
    // Only pixel (1, 0) takes index 1 (blue); every other pixel keeps index 0 (red), as the two
    // Get calls check.
    dib.SetIndex(1, 0, 1);
    HBITMAP bmp = gdi::BitmapFromDib(dib);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(gdi::BitmapPixels(bmp)->Get(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(gdi::BitmapPixels(bmp)->Get(1, 0), RGB(0, 0, 255));
    // Converting back at 8 bits gives the same index bytes that went in.
    const gdi::Dib back = gdi::DibFromBitmap(bmp, 8);
    EXPECT_EQ(back.data, dib.data);
    BITMAP info{};
    ASSERT_EQ(GetObject(bmp, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmBitsPixel, 8);

    // StretchDIBits onto a memory DC from a BITMAPINFO with its colour table.
    struct { BITMAPINFOHEADER h; RGBQUAD colors[256]; } bi{};
    // The fields are header size 40, width 4, height 2, 1 plane, 8 bits, BI_RGB, and a used-colour
    // count of 2, so only the two copied table entries matter.
    bi.h = BITMAPINFOHEADER{40, 4, 2, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    bi.colors[0] = dib.colors[0];
    bi.colors[1] = dib.colors[1];
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP canvas = CreateCompatibleBitmap(dc, 8, 4);
    SelectObject(dc, canvas);
    // Stretching the 4 x 2 source to 8 x 4 doubles every pixel; the return value is the 2 source
    // scan lines.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 8, 4, 0, 0, 4, 2, dib.data.data(), reinterpret_cast<BITMAPINFO*>(&bi),
                            DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 255));  // source pixel (1,0) doubled
    EXPECT_EQ(GetPixel(dc, 0, 3), RGB(255, 0, 0));
    DeleteDC(dc);
    DeleteObject(canvas);
    DeleteObject(bmp);
}

TEST(Dc, PalettesSelectRealiseAndMatch) {
    // The entries follow the version and count inline, the layout LOGPALETTE has, so the local
    // struct can be cast to it.
    struct { WORD version, count; PALETTEENTRY e[3]; } lp{0x300, 3, {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}}};
    HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
    ASSERT_NE(pal, nullptr);
    // (10, 200, 20) lies nearest the pure green entry, index 1.
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(10, 200, 20)), 1u);
    HDC dc = CreateCompatibleDC(nullptr);
    HPALETTE old = SelectPalette(dc, pal, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    // Realising maps all 3 entries of the selected palette.
    EXPECT_EQ(RealizePalette(dc), 3u);
    EXPECT_FALSE(DeleteObject(pal));  // still selected
    SelectPalette(dc, old, FALSE);
    EXPECT_TRUE(DeleteObject(pal));
    HPALETTE half = CreateHalftonePalette(dc);
    // A null buffer with count 0 asks for the palette's size, 256 for the halftone palette.
    EXPECT_EQ(GetPaletteEntries(half, 0, 0, nullptr), 256u);
    PALETTEENTRY e[2];
    EXPECT_EQ(GetPaletteEntries(half, 215, 2, e), 2u);
    EXPECT_EQ(e[0].peRed, 255);  // the 6x6x6 cube ends in white
    lp.version = 0x200;
    // The same entries under version 0x200 are refused.
    EXPECT_EQ(CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp)), nullptr);
    DeleteObject(half);
    DeleteDC(dc);
}

TEST(Dc, StaleAndForeignHandlesFailCleanly) {
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    ASSERT_TRUE(DeleteObject(pen));
    // Deleting a handle that is already freed fails, and a stock pen can never be deleted.
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_PEN)));
    HDC dc = CreateCompatibleDC(nullptr);
    // Selecting the freed pen fails and returns null instead of the previous pen.
    EXPECT_EQ(SelectObject(dc, pen), nullptr);
    HBRUSH b = CreateSolidBrush(0);
    SelectObject(dc, b);
    EXPECT_FALSE(DeleteObject(b));  // still selected
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_TRUE(DeleteDC(dc));
    // Once the DC is deleted its handle is stale: a second delete, drawing and reading all fail,
    // and GetPixel gives CLR_INVALID.
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(MulDiv(10, 3, 4), 8);  // 7.5 rounds away from zero
    // -7.5 also rounds away from zero, to -8.
    EXPECT_EQ(MulDiv(-10, 3, 4), -8);
    // A zero divisor gives -1 rather than a crash.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(Dc, PngFileHasThePixels) {
    gdi::Raster r(5, 3);
    r.Set(2, 1, RGB(10, 200, 30));
    // The process id in the name keeps runs at the same time from sharing one file.
    const auto path = std::filesystem::temp_directory_path() / ("karvo_gdi_png_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(gdi::WritePng(r, path.string()));
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
    // Asks libpng for packed 3-byte RGB pixels whatever the file stores.
    img.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
    EXPECT_EQ(img.width, 5u);
    EXPECT_EQ(img.height, 3u);
    // Pixel (2, 1) of a 5-wide RGB image starts at byte (1 * 5 + 2) * 3 = 21.
    const size_t at = (1 * 5 + 2) * 3;
    EXPECT_EQ(px[at], 10);
    EXPECT_EQ(px[at + 1], 200);
    EXPECT_EQ(px[at + 2], 30);
    std::filesystem::remove(path);
    // A default-constructed Raster cannot be written, and WritePng reports false.
    EXPECT_FALSE(gdi::WritePng(gdi::Raster(), path.string()));
}

}  // namespace

// Text metrics and text drawing with values a broken metafile can carry: the
// most negative sizes, and runs placed far outside the bitmap. Only the part
// of a run that meets the bitmap is drawn.
TEST(Dc, TextFarOffOrHugeDrawsOnlyItsVisiblePart) {
    LOGFONT huge{};
    // The absolute value of INT32_MIN does not fit in int, yet the cell size is bounded to 4096
    // each way.
    huge.lfHeight = INT32_MIN;
    huge.lfWidth = INT32_MIN;
    EXPECT_EQ(gdi::CellHeight(huge), 4096);
    EXPECT_EQ(gdi::CellWidth(huge), 4096);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 64, 32);
    SelectObject(dc, bmp);
    RECT all{0, 0, 64, 32};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    // 2000 characters are enough for a run that starts far to the left to reach across the bitmap.
    const std::string text(2000, 'W');
    auto dark = [&](int row) {
        int n = 0;
        for (int x = 0; x < 64; ++x) n += GetRValue(gdi::DcPixels(dc)->Get(x, row)) < 128;
        return n;
    };
    auto dark_total = [&] {
        int n = 0;
        for (int y = 0; y < 32; ++y) n += dark(y);
        return n;
    };

    HFONT big = CreateFontIndirect(&huge);
    SelectObject(dc, big);
    // A run starting next to INT32_MAX and INT32_MIN would overflow int for later characters; none
    // of it may land on the 64 x 32 bitmap.
    TextOut(dc, INT32_MAX - 10, INT32_MIN + 5, text.data(), static_cast<int>(text.size()));
    // This run starts a million pixels to the left and at y = 40, below the 32 rows, so again
    // nothing is visible.
    TextOut(dc, -1000000, 40, text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(dark_total(), 0);

    // A long underlined run that starts far to the left still underlines the
    // whole width of the bitmap.
    LOGFONT small{};
    small.lfHeight = 16;
    small.lfWidth = 8;
    small.lfUnderline = TRUE;
    HFONT under = CreateFontIndirect(&small);
    SelectObject(dc, under);
    // 2000 characters of 8 pixels span 16000 pixels, from -8000 to 8000, and that covers columns 0
    // to 63.
    TextOut(dc, -8000, 0, text.data(), static_cast<int>(text.size()));
    // The underline lies one row below the ascent, and all 64 pixels of that row must be dark.
    EXPECT_EQ(dark(gdi::TextAscent(small) + 1), 64);

    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(big);
    DeleteObject(under);
    DeleteDC(dc);
    DeleteObject(bmp);
}
