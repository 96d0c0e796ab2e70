// Modules and resources: lookups by name and number, failures as the library
// reports them (TXInvalidModule, TXGdi), strings and cursors, the profile
// class over the INI engine, and screen metrics that tests set.
#include <gtest/gtest.h>

#include "karvo_testing/host_root.h"
#include "owl/framewin.h"
#include "owl/gdiobjects.h"
#include "owl/module.h"
#include "owl/profile.h"
#include "win/runtime.h"

namespace {

using namespace owl;

// The DIB is 3 by 2 at 1 bit per pixel, so it has two palette entries, and pixel (1,0) uses index
// 1.
gdi::Dib TwoColour() {
    gdi::Dib d;
    d.Create(3, 2, 1);
    d.SetIndex(1, 0, 1);
    return d;
}

// Everything here is registered under "ModTest". Only a module of that name sees it.
const TResources kResources("ModTest", [](TResources& r) {
    r.Bitmap(9000, TwoColour()).Bitmap("NoMode", TwoColour());
    r.String(7, "テキスト七");
    r.Cursor(300);
    r.Menu({"SYSNOTE_PEN", {{"ペン", 1998}}});
});

TEST(Module, ResourcesAreFoundByNameOrNumberIgnoringCase) {
    // "modtest.DLL" matches "ModTest" despite the case and the extension.
    TModule m("modtest.DLL", false);
    EXPECT_NE(m.FindBitmap(9000), nullptr);
    EXPECT_NE(m.FindBitmap("nomode"), nullptr);
    EXPECT_NE(m.FindBitmap(MAKEINTRESOURCE(9000)), nullptr);
    EXPECT_EQ(m.FindBitmap(9001), nullptr);
    EXPECT_NE(m.FindMenu("SysNote_Pen"), nullptr);
    char buf[8];
    // The buffer has 8 bytes, so 7 are usable. The fourth double-byte character would end at byte
    // 8, so only 3 characters (6 bytes) are copied.
    EXPECT_EQ(::LoadString(m.GetHandle(), 7, buf, sizeof buf), 6);  // cut at a character boundary
    EXPECT_STREQ(buf, "テキス");
    // A missing string id gives an empty string.
    EXPECT_EQ(m.LoadString(8), "");
    EXPECT_NE(::LoadCursor(m.GetHandle(), MAKEINTRESOURCE(300)), nullptr);
    EXPECT_EQ(::LoadCursor(m.GetHandle(), MAKEINTRESOURCE(301)), nullptr);
    TModule other("OtherModule", false);
    EXPECT_EQ(other.FindBitmap(9000), nullptr);  // resources belong to their module
}

TEST(Module, FailuresThrowTheLibrarysExceptions) {
    karvo_testing::TempHostRoot root;
    EXPECT_THROW(TModule("NoSuchModule.dll"), TXInvalidModule);
    // With these extra arguments, the same missing module does not throw.
    EXPECT_NO_THROW(TModule("NoSuchModule.dll", true, false));
    TModule m("ModTest", false);
    EXPECT_THROW(TBitmap(m, 1), TXGdi);
    EXPECT_THROW(TDib(m, "missing"), TXGdi);
    // A missing menu throws TXOwl, not TXGdi.
    EXPECT_THROW(TMenu(m, "NOMENU"), TXOwl);
    EXPECT_THROW(TDib("C:\\NO\\SUCH.BMP"), TXGdi);
    TBitmap b(m, "NoMode");
    EXPECT_EQ(b.Width(), 3);
    TDib dib(m, 9000);
    EXPECT_EQ(dib.NumColors(), 2);
    // Index 1 of the two-colour DIB is white.
    EXPECT_EQ(dib.GetPixelColor(1, 0), TColor(255, 255, 255));
}

TEST(Module, DibFileRoundTripThroughTheFileLayer) {
    karvo_testing::TempHostRoot root;
    TDib dib(4, 4, 16);
    dib.SetColor(3, TColor(10, 20, 30));
    dib.SetPixel(2, 2, 3);
    // The file is read back through a lowercase path. Sixteen colours give 4 bits per pixel.
    ASSERT_TRUE(dib.WriteFile("C:\\PIC.BMP"));
    TDib back("c:\\pic.bmp");
    EXPECT_EQ(back.BitsPixel(), 4);
    EXPECT_EQ(back.GetPixelColor(2, 2), TColor(10, 20, 30));
}

TEST(Module, ProfileReadsAndWritesTheIniEngine) {
    karvo_testing::TempHostRoot root;
    TProfile p("LANDNOTE", "C:\\LANDNOTE.INI");
    EXPECT_EQ(p.GetInt("Width", 640), 640);
    ASSERT_TRUE(p.WriteInt("Width", 800));
    ASSERT_TRUE(p.WriteString("名前", "測量"));
    TProfile again("LANDNOTE", "C:\\LANDNOTE.INI");
    EXPECT_EQ(again.GetInt("Width"), 800);
    EXPECT_EQ(again.GetString("名前"), "測量");
    char buf[3];
    // A 3-byte buffer holds one double-byte character and the terminator, so the string read back
    // is 2 bytes.
    ASSERT_TRUE(again.GetString("名前", buf, sizeof buf));
    EXPECT_EQ(std::string(buf).size(), 2u);
}

TEST(Module, ScreenMetricsComeFromTheSettableScreen) {
    // The metrics are saved here and restored at the end so other tests see the screen they
    // expect.
    const win::ScreenMetrics saved = win::GetScreenMetrics();
    win::SetScreenMetrics({800, 600});
    EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(::GetSystemMetrics(SM_CYSCREEN), 600);
    HDC dc = ::GetDC(nullptr);
    EXPECT_EQ(::GetDeviceCaps(dc, HORZRES), 800);
    ::ReleaseDC(nullptr, dc);
    win::SetScreenMetrics({1280, 1024});
    EXPECT_EQ(::GetSystemMetrics(SM_CXSCREEN), 1280);
    win::SetScreenMetrics(saved);
}

}  // namespace
