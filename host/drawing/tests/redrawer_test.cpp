// Tests of the painter's passes and the redrawer: a block or an element is
// painted onto the window that shows the page, through the page-to-device
// mapping; erasing paints it white again, highlighted elements are magenta.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "drawing/elempaint.h"
#include "drawing/pagedevice.h"
#include "drawing/zumen.h"
#include "gdi/dc.h"
#include "owl/window.h"
#include "win/gdi.h"

namespace {

// The window that shows the page (a top-level window of its own here).
class TPageWin : public owl::TWindow {
public:
    // Created in the constructor and destroyed in the destructor, so each test draws onto a live
    // popup window of 1700 by 1200.
    TPageWin() : owl::TWindow(nullptr, "page") {
        Attr.Style = WS_POPUP;
        Attr.W = 1700;
        Attr.H = 1200;
        Create();
    }
    ~TPageWin() override { Destroy(0); }
};

// Each test gets a fresh drawing with one block holding a line and a circle, whose element numbers
// DEMELMNO builds from the block and the index each append returns.
class Redrawer : public ::testing::Test {
protected:
    void SetUp() override {
        z = ZUMEN::Make();
        block = dem().AppendBlk(1);
        line = DEMELMNO(block, dem().Append(block, LN(10, 10, 110, 60)));
        circle = DEMELMNO(block, dem().AppendCrcl(block, CRCL(PT(60, 35), 20)));
    }
    DEM& dem() { return *z->GetDEM(); }
    DEMDRW& drw() { return *z->GetDEMDRW(); }
    XPSW& page() { return *z->GetXPSW(); }
    // Joins the text of every recorded call, one per line, so a test can search for a call by
    // substring and print them all on failure.
    std::string Calls(const owl::TWindow& w) {
        std::string all;
        for (const gdi::Call& c : w.DrawnCalls()) all += c.ToString() + "\n";
        return all;
    }
    // The box of the first ellipse drawn, corners in order, or "" when none.
    static std::string EllipseBox(const owl::TWindow& w) {
        // Taking the min and max of the corners makes the box compare equal in whichever corner
        // order the ellipse was drawn.
        for (const gdi::Call& c : w.DrawnCalls())
            if (c.name == "Ellipse" && c.args.size() == 4)
                return std::to_string(std::min(c.args[0], c.args[2])) + "," +
                       std::to_string(std::min(c.args[1], c.args[3])) + "," +
                       std::to_string(std::max(c.args[0], c.args[2])) + "," +
                       std::to_string(std::max(c.args[1], c.args[3]));
        return "";
    }
    std::unique_ptr<ZUMEN> z;
    uint16_t block = 0;
    uint32_t line = 0, circle = 0;
};

TEST_F(Redrawer, PaintsBlocksAndElementsOntoThePagesWindow) {
    TPageWin win;
    page().SetParent(&win);
    // paper (10,10)-(110,60) at 4 pixels a millimetre, y down from 297 mm
    const PT a = PageToDevice(page()).Apply(PT(10, 10)), b = PageToDevice(page()).Apply(PT(110, 60));
    // The text is left open after y, so the match holds whatever the recorded MoveToEx text
    // carries after the point.
    const std::string move = "MoveToEx(" + std::to_string(int(a.x)) + "," + std::to_string(int(a.y));
    const std::string to = "LineTo(" + std::to_string(int(b.x)) + "," + std::to_string(int(b.y)) + ")";
    // The circle's centre (60,35) at 4 pixels a millimetre gives x 240 and y (297-35)*4 = 1048;
    // the radius 20 becomes 80, so the box runs 160..320 by 968..1128.
    const std::string ellipse = "160,968,320,1128";  // centre (240,1048), radius 80

    // Modes 0 and 2 must both paint the same line and ellipse, and each pass must leave neither
    // painting nor erasing switched on.
    for (int mode : {0, 2}) {
        win.ClearDrawnCalls();
        EXPECT_EQ(_DRAWBLK(page(), dem(), drw(), block, mode), 1);
        const std::string calls = Calls(win);
        EXPECT_NE(calls.find(move), std::string::npos) << calls;
        EXPECT_NE(calls.find(to), std::string::npos) << calls;
        EXPECT_EQ(EllipseBox(win), ellipse) << calls;
        EXPECT_FALSE(drw().Painting());  // the pass is over
        EXPECT_FALSE(drw().Erasing());
    }
    win.ClearDrawnCalls();
    EXPECT_EQ(_DRAWELM(page(), dem(), drw(), circle, 0), 1);
    const std::string one = Calls(win);
    EXPECT_EQ(EllipseBox(win), ellipse);
    EXPECT_EQ(one.find("LineTo"), std::string::npos);

    // Redrawn logs each draw that found its target: the two block passes, mode 0 then 2, then the
    // circle, so entry 1 has mode 2 and entry 2 names the circle.
    ASSERT_EQ(drw().Redrawn().size(), 3u);
    EXPECT_EQ(drw().Redrawn()[1].mode, 2);
    EXPECT_EQ(drw().Redrawn()[2].element, circle);
    // nothing of that number: nothing drawn, nothing logged
    win.ClearDrawnCalls();
    EXPECT_EQ(_DRAWBLK(page(), dem(), drw(), 77, 0), 0);
    EXPECT_EQ(_DRAWELM(page(), dem(), drw(), DEMELMNO(block, 9), 0), 0);
    EXPECT_TRUE(win.DrawnCalls().empty());
    EXPECT_EQ(drw().Redrawn().size(), 3u);
    page().SetParent(nullptr);
}

TEST_F(Redrawer, APageWithoutAWindowShowsNothing) {
    // With no parent window the draws still report 1 and are logged, though nothing is painted.
    EXPECT_EQ(_DRAWBLK(page(), dem(), drw(), block, 0), 1);
    EXPECT_EQ(_DRAWELM(page(), dem(), drw(), line, 2), 1);
    EXPECT_EQ(drw().Redrawn().size(), 2u);
    EXPECT_FALSE(drw().Painting());
}

TEST_F(Redrawer, ARedrawInsideAPassGivesThePassBack) {
    TPageWin win;
    page().SetParent(&win);
    HDC mem = CreateCompatibleDC(nullptr);
    MTRX shift(1, 0, 0, 1, 5, 5);
    drw().SetDrawRect(RECTX(0, 0, 200, 200));
    // The shift moves every point by (5,5), so the line's start (10,10) comes out as
    // MoveToEx(15,15) on the memory DC.
    drw().BeginPaint(MTRX(), shift, mem);
    _DRAWELM(page(), dem(), drw(), line, 2);
    EXPECT_TRUE(drw().Painting());
    EXPECT_FALSE(drw().Erasing());
    // Only the calls of the following DrawElm are checked, not those made while the pass was
    // opened.
    gdi::ClearRecordedCalls(mem);
    drw().DrawElm(line);
    bool at_shift = false;
    for (const gdi::Call& c : gdi::RecordedCalls(mem)) at_shift |= c.ToString() == "MoveToEx(15,15)";
    EXPECT_TRUE(at_shift);
    drw().EndPaint();
    DeleteDC(mem);
    page().SetParent(nullptr);
}

// Pixels: drawn black, highlighted magenta, erased white again.
TEST_F(Redrawer, ErasingTakesThePaintingDownAgain) {
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(mem, 200, 100);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 200, 100};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const gdi::Raster white = *gdi::DcPixels(mem);
    // Erasing is switched off after each pass, so the next pass paints unless it asks to erase.
    auto pass = [&](bool erase) {
        drw().SetDrawRect(RECTX(0, 0, 200, 100));
        drw().BeginPaint(MTRX(), MTRX(), mem);
        drw().SetErase(erase);
        drw().DrawElm(line);
        drw().EndPaint();
        drw().SetErase(false);
    };
    pass(false);
    // With identity matrices page units are pixels, and (60,35) is the middle of the line from
    // (10,10) to (110,60).
    EXPECT_EQ(gdi::DcPixels(mem)->Get(60, 35), RGB(0, 0, 0));  // the middle of the line
    dem().Elm(line)->chosen = true;
    pass(false);
    EXPECT_EQ(gdi::DcPixels(mem)->Get(60, 35), RGB(255, 0, 255));
    pass(true);
    // Erasing must bring the whole bitmap back to the white snapshot, leaving no trace of the
    // black or magenta passes.
    EXPECT_TRUE(*gdi::DcPixels(mem) == white);
    // The old bitmap goes back into the DC first, so bmp is no longer selected when it is deleted.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

}  // namespace
