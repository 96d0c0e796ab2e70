// The owner drawing of the plot-mark button, looked at in pixels: the raised
// and sunken frames, the focus frame inside them and the white mark face.
#include "ptattr/attrwidgets.h"

#include <gtest/gtest.h>

#include "gdi/dc.h"
#include "karvo_testing/host_root.h"
#include "win/gdi.h"

namespace {

struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 50, 50);
    HGDIOBJ old = nullptr;
    Canvas() {
        old = SelectObject(dc, bmp);
        RECT all{0, 0, 50, 50};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return gdi::DcPixels(dc)->Get(x, y); }
};

TEST(MarkButton, RaisedAndSunkenFrames) {
    const RECT r{0, 0, 40, 40};
    Canvas raised, sunken;
    ptattr::DrawButtonFrame(raised.dc, r, true);
    ptattr::DrawButtonFrame(sunken.dc, r, false);
    EXPECT_EQ(raised.At(0, 20), RGB(0, 0, 0));  // the black outline
    EXPECT_EQ(raised.At(1, 20), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(raised.At(39 - 1, 20), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(sunken.At(1, 20), RGB(0, 0, 0));
    EXPECT_EQ(sunken.At(39 - 1, 20), RGB(0, 0, 0));
    EXPECT_EQ(raised.At(3, 20), GetSysColor(COLOR_BTNFACE));  // the two face rings
    EXPECT_EQ(raised.At(4, 20), GetSysColor(COLOR_BTNFACE));
}

TEST(MarkButton, WholeItemWithFocus) {
    karvo_testing::TempHostRoot root;
    Canvas c;
    DRAWITEMSTRUCT item{};
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = ODS_FOCUS;
    item.hDC = c.dc;
    item.rcItem = RECT{0, 0, 40, 40};
    ptattr::DrawMarkButton(item, nullptr, 31);
    EXPECT_EQ(c.At(6, 20), RGB(0, 0, 0));         // the face's black outline, inset by 6
    EXPECT_EQ(c.At(8, 8), RGB(255, 255, 255));    // the white face
    EXPECT_NE(c.At(20, 20), RGB(255, 255, 255));  // the mark at its centre
    // The dotted focus frame 4 pixels in runs over the face rings: some of
    // its dots are black.
    int black = 0;
    for (int y = 4; y <= 36; ++y) black += c.At(4, y) == RGB(0, 0, 0);
    EXPECT_GT(black, 0);
}

TEST(Ranges, ColourAndLayer) {
    EXPECT_EQ(ptattr::ClampColor(0), 0);
    EXPECT_EQ(ptattr::ClampColor(31), 31);
    EXPECT_EQ(ptattr::ClampColor(32), 1);
    EXPECT_EQ(ptattr::ClampColor(255), 1);
    EXPECT_EQ(ptattr::ClampLayer(0), 1);
    EXPECT_EQ(ptattr::ClampLayer(16), 16);
    EXPECT_EQ(ptattr::ClampLayer(17), 1);
}

}  // namespace
