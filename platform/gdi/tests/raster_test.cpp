// Pixel primitives through the GDI calls on a memory DC: ROP2 mixing, XOR
// drawing undone by a second draw, flood fill, clipping and BitBlt.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gdi/dc.h"
#include "win/gdi.h"

namespace {

// A memory DC with a white 64x48 bitmap selected; cleans up after itself.
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    // Members initialise in declaration order, so dc already exists when the bitmap is made from
    // it; the bitmap is only selected in the constructor body.
    HBITMAP bmp = CreateCompatibleBitmap(dc, 64, 48);
    HGDIOBJ old = nullptr;
    Canvas() {
        // old keeps what the DC held before, so the destructor can put it back before bmp is
        // deleted.
        old = SelectObject(dc, bmp);
        RECT all{0, 0, 64, 48};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() {
        // Deselecting first means bmp is no longer in the DC when it is deleted, and the DC itself
        // goes last.
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    // Returns a copy of the DC's raster, so a snapshot such as `before` stays fixed while drawing
    // goes on.
    gdi::Raster pixels() const { return *gdi::DcPixels(dc); }
};

TEST(Rop2, TruthTablesMatchWindows) {
    struct Case { int rop; COLORREF pen, dst, want; };
    // Each row is a ROP2 code, a pen colour, a destination colour and the expected result on the
    // 24 colour bits; R2_XORPEN gives 0x0000FF ^ 0x0000F0 = 0x00000F, and R2_NOTXORPEN inverts
    // that to 0xFFFFF0, with the top byte left zero.
    const Case cases[] = {
        {R2_COPYPEN, 0x00FF00, 0x123456, 0x00FF00}, {R2_XORPEN, 0x0000FF, 0x0000F0, 0x00000F},
        {R2_NOT, 0x000000, 0x0F0F0F, 0xF0F0F0},     {R2_NOTXORPEN, 0x0000FF, 0x0000F0, 0xFFFFF0},
        {R2_MERGEPEN, 0x0000F0, 0x00000F, 0x0000FF}, {R2_MASKPEN, 0x0000F0, 0x0000FF, 0x0000F0},
        {R2_BLACK, 0xFFFFFF, 0xFFFFFF, 0x000000},   {R2_WHITE, 0, 0, 0xFFFFFF},
        {R2_NOP, 0xFFFFFF, 0x123456, 0x123456},     {R2_NOTCOPYPEN, 0x00FF00, 0, 0xFF00FF},
    };
    for (const Case& c : cases) EXPECT_EQ(gdi::MixRop2(c.rop, c.pen, c.dst), c.want) << "rop " << c.rop;
}

TEST(Raster, XorDrawingTwiceLeavesPixelsUnchanged) {
    Canvas c;
    // Some content under the rubber band.
    HBRUSH red = CreateSolidBrush(RGB(200, 30, 30));
    RECT r{5, 5, 30, 20};
    FillRect(c.dc, &r, red);
    const gdi::Raster before = c.pixels();

    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 100, 50));
    HGDIOBJ old_pen = SelectObject(c.dc, pen);
    HGDIOBJ old_brush = SelectObject(c.dc, GetStockObject(HOLLOW_BRUSH));
    // Each of these codes undoes itself: XOR with the pen twice, NOT twice, and ~(p ^ ~(p ^ d)) =
    // d; since every pass must end on `before`, the next code starts from the same pixels.
    for (int rop : {R2_XORPEN, R2_NOT, R2_NOTXORPEN}) {
        SetROP2(c.dc, rop);
        auto draw = [&] {
            MoveToEx(c.dc, 2, 40, nullptr);
            LineTo(c.dc, 60, 3);
            Rectangle(c.dc, 10, 10, 50, 40);
            Ellipse(c.dc, 0, 0, 63, 47);
            Arc(c.dc, 8, 8, 40, 40, 40, 24, 8, 24);
            const POINT tri[] = {{3, 3}, {60, 10}, {20, 45}};
            Polygon(c.dc, tri, 3);
        };
        draw();
        // The first pass must change something, or the equality after the second would prove
        // nothing.
        EXPECT_NE(c.pixels(), before) << "rop " << rop << " drew nothing";
        draw();
        EXPECT_EQ(c.pixels(), before) << "rop " << rop;
    }
    SelectObject(c.dc, old_pen);
    SelectObject(c.dc, old_brush);
    DeleteObject(pen);
    DeleteObject(red);
}

TEST(Raster, FloodFillStopsAtTheBorderAndFillsTheSurface) {
    Canvas c;
    // old_brush holds the brush from before the hollow one, so restoring it at the end also takes
    // green out of the DC before blue and green are deleted.
    HGDIOBJ old_brush = SelectObject(c.dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(c.dc, 10, 10, 30, 30);  // black outline, white inside
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(c.dc, blue);
    // Surface mode repaints the white pixels joined to (20,20); the black outline is not white, so
    // the fill stops there.
    ASSERT_TRUE(ExtFloodFill(c.dc, 20, 20, RGB(255, 255, 255), FLOODFILLSURFACE));
    EXPECT_EQ(GetPixel(c.dc, 11, 11), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(c.dc, 28, 28), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(c.dc, 10, 10), RGB(0, 0, 0));    // the outline stays
    EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(255, 255, 255)); // outside untouched
    // Border mode: fill the outside up to the black outline.
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    SelectObject(c.dc, green);
    // Border mode spreads from (0,0) over every colour but black, so the blue inside, walled off
    // by the outline, keeps its colour.
    ASSERT_TRUE(FloodFill(c.dc, 0, 0, RGB(0, 0, 0)));
    EXPECT_EQ(GetPixel(c.dc, 63, 47), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(c.dc, 20, 20), RGB(0, 0, 255));
    // A start pixel that does not qualify fails.
    EXPECT_FALSE(ExtFloodFill(c.dc, 10, 10, RGB(255, 255, 255), FLOODFILLSURFACE));
    SelectObject(c.dc, old_brush);
    DeleteObject(blue);
    DeleteObject(green);
}

TEST(Raster, ClippingAndVisibility) {
    Canvas c;
    EXPECT_EQ(IntersectClipRect(c.dc, 10, 10, 20, 20), SIMPLEREGION);
    RECT inside{12, 12, 14, 14}, outside{30, 30, 40, 40};
    EXPECT_TRUE(RectVisible(c.dc, &inside));
    EXPECT_FALSE(RectVisible(c.dc, &outside));
    RECT all{0, 0, 64, 48};
    // Only the 10..20 square gets painted; the rest keeps the constructor's white, which shows
    // once the clip is dropped.
    FillRect(c.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(c.dc, 15, 15), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(c.dc, 5, 5), CLR_INVALID);  // outside the clip
    SaveDC(c.dc);
    // A null region removes the clip; RestoreDC(-1) then brings back the state SaveDC kept, clip
    // included.
    SelectClipRgn(c.dc, nullptr);
    EXPECT_EQ(GetPixel(c.dc, 5, 5), RGB(255, 255, 255));
    RestoreDC(c.dc, -1);
    EXPECT_EQ(GetPixel(c.dc, 5, 5), CLR_INVALID);
    // Excluding a whole side trims the clip.
    ExcludeClipRect(c.dc, 0, 0, 64, 12);
    RECT box;
    // Removing rows 0..11 across the full width cuts rows 10 and 11 off the 10..20 clip, leaving
    // top 12 and bottom 20.
    GetClipBox(c.dc, &box);
    EXPECT_EQ(box.top, 12);
    EXPECT_EQ(box.bottom, 20);
}

TEST(Raster, FarOffCoordinatesDrawOnlyTheVisiblePart) {
    Canvas c;
    // The endpoints are 4,000,000,000 apart, more than an int holds, yet each of the 64 columns of
    // row 10 must come out black and row 11 untouched.
    MoveToEx(c.dc, -2000000000, 10, nullptr);
    LineTo(c.dc, 2000000000, 10);
    for (int x = 0; x < 64; ++x) ASSERT_EQ(GetPixel(c.dc, x, 10), RGB(0, 0, 0)) << x;
    EXPECT_EQ(GetPixel(c.dc, 5, 11), RGB(255, 255, 255));
    MoveToEx(c.dc, 3, -1000000000, nullptr);
    LineTo(c.dc, 3, 1000000000);
    EXPECT_EQ(GetPixel(c.dc, 3, 40), RGB(0, 0, 0));
    // A huge rectangle's outline lies outside; its brush fills the canvas.
    SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
    Rectangle(c.dc, -1000000000, -1000000000, 1000000000, 1000000000);
    EXPECT_EQ(GetPixel(c.dc, 30, 30), RGB(128, 128, 128));
    Ellipse(c.dc, -1000000000, -1000000000, 1000000000, 1000000000);
    // WHITENESS over a span as wide as the rectangle's must still reach the far corner pixel.
    EXPECT_TRUE(PatBlt(c.dc, -1000000000, -1000000000, 2000000000, 2000000000, WHITENESS));
    EXPECT_EQ(GetPixel(c.dc, 63, 47), RGB(255, 255, 255));
    // A 2^20 by 2^20 bitmap is 2^40 pixels; the call must return null.
    EXPECT_EQ(CreateCompatibleBitmap(c.dc, 1 << 20, 1 << 20), nullptr);  // refused, not allocated
}

TEST(Raster, WidePensPaintTheirSquareBrushAlongTheLine) {
    struct Case {
        const char* what;
        int width, style;
        POINT from, to;
    };
    const Case cases[] = {
        {"horizontal", 5, PS_SOLID, {4, 10}, {40, 10}},
        {"diagonal", 7, PS_SOLID, {4, 4}, {40, 30}},
        {"steep backwards", 4, PS_SOLID, {50, 44}, {45, 3}},
        {"dashed", 5, PS_DASH, {2, 20}, {60, 26}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Canvas c;
        HPEN pen = CreatePen(k.style, k.width, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(c.dc, pen);
        MoveToEx(c.dc, k.from.x, k.from.y, nullptr);
        LineTo(c.dc, k.to.x, k.to.y);
        // Expected: the brush square at every pen-down step of the line's pixels.
        gdi::Raster want(64, 48);
        // want is built with Bresenham's line: dx and dy hold the spans (dy negative) and err
        // their running balance; for (4,4) to (40,30) err starts at 36 - 26 = 10, and the first
        // step has e2 = 20, which moves both x and y.
        const int dx = std::abs(k.to.x - k.from.x), dy = -std::abs(k.to.y - k.from.y);
        const int sx = k.from.x < k.to.x ? 1 : -1, sy = k.from.y < k.to.y ? 1 : -1;
        int x = k.from.x, y = k.from.y, err = dx + dy, step = 0;
        // The loop stops on reaching the end point, so that pixel gets no square.
        while (!(x == k.to.x && y == k.to.y)) {
            // Dashes are 8 steps down and 4 up; the square starts at x - width/2 and runs width
            // pixels, so width 5 covers x-2..x+2, width 4 covers x-2..x+1, and Contains drops the
            // parts off the canvas.
            if (k.style == PS_SOLID || step % 12 < 8)
                for (int yy = y - k.width / 2; yy < y - k.width / 2 + k.width; ++yy)
                    for (int xx = x - k.width / 2; xx < x - k.width / 2 + k.width; ++xx)
                        if (want.Contains(xx, yy)) want.Set(xx, yy, RGB(0, 0, 0));
            ++step;
            const int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x += sx; }
            if (e2 <= dx) { err += dx; y += sy; }
        }
        EXPECT_TRUE(c.pixels() == want);
        SelectObject(c.dc, old);
        DeleteObject(pen);
    }
    // A pen far wider than the picture across a far line still ends, and paints it all.
    Canvas huge;
    // A width of 2^30 centred on row 5 covers all 48 rows; the draw must return and the far corner
    // must be black.
    HPEN pen = CreatePen(PS_SOLID, 1 << 30, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(huge.dc, pen);
    MoveToEx(huge.dc, -2000000000, 5, nullptr);
    LineTo(huge.dc, 2000000000, 5);
    EXPECT_EQ(GetPixel(huge.dc, 63, 47), RGB(0, 0, 0));
    SelectObject(huge.dc, old);
    DeleteObject(pen);
}

TEST(Raster, BitBltCopiesAndInverts) {
    Canvas src, dst;
    SetPixel(src.dc, 3, 4, RGB(10, 20, 30));
    // The source pixel (3,4) lands at (3+10, 4+10).
    ASSERT_TRUE(BitBlt(dst.dc, 10, 10, 8, 8, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 13, 14), RGB(10, 20, 30));
    // DSTINVERT uses no source, so a null one is accepted; each channel becomes 255 minus itself,
    // so 10,20,30 becomes 245,235,225.
    ASSERT_TRUE(BitBlt(dst.dc, 10, 10, 8, 8, nullptr, 0, 0, DSTINVERT));
    EXPECT_EQ(GetPixel(dst.dc, 13, 14), RGB(245, 235, 225));
    EXPECT_FALSE(BitBlt(dst.dc, 0, 0, 8, 8, nullptr, 0, 0, SRCCOPY));  // a source is needed
}

}  // namespace
