// Pictures of windows: a dialog with Japanese texts and its controls, and a
// window's own Paint, rendered to pixels and written as a PNG file.
// Set KARVO_KEEP_PNG=<folder> to keep the picture for looking at it.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "gdi/text.h"
#include "karvo_testing/host_root.h"
#include "owl/control.h"
#include "owl/dialog.h"
#include "owl/gdiobjects.h"
#include "owl/render.h"
#include "owl/scripted_user.h"

namespace {

using namespace owl;

const TResources kResources("RenderTest", [](TResources& r) {
    r.Dialog({"SEARCHNAMEDLG",
              "名称検索",
              300,
              170,
              {
                  {TCtlKind::Static, 200, "検索する名称を入力して下さい", 10, 10, 280, 18},
                  {TCtlKind::Static, 201, "", 10, 30, 100, 18},
                  {TCtlKind::Edit, 100, "東京都千代田区", 10, 32, 200, 22},
                  {TCtlKind::CheckBox, 101, "前方一致", 10, 62, 120, 20},
                  {TCtlKind::ListBox, 102, "", 150, 62, 140, 60},
                  {TCtlKind::DefButton, IDOK, "検索", 110, 132, 80, 26},
                  {TCtlKind::Button, IDCANCEL, "閉じる", 200, 132, 90, 26},
              }});
});

bool Dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 110; }

// Dark pixels inside a rectangle of the picture.
int Ink(const gdi::Raster& r, int l, int t, int rr, int b) {
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < rr; ++x) n += Dark(r.Get(x, y));
    return n;
}

class TSketch : public TWindow {
public:
    TSketch(TWindow* parent) : TWindow(parent) {
        Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER;
        Attr.X = 160;
        Attr.Y = 5;
        Attr.W = 60;
        Attr.H = 40;
    }
    void Paint(TDC& dc, bool, TRect&) override {
        TBrush red(RGB(255, 0, 0));
        dc.FillRect(TRect(10, 10, 30, 30), red);
    }
};

TEST(Render, DialogPictureShowsControlsTextsAndPaint) {
    karvo_testing::TempHostRoot root;
    ScriptedUser().Reset();
    ScriptedUser().SetEcho(false);
    TModule module("RenderTest", false);
    TDialog dlg(nullptr, "SearchNameDlg", &module);
    auto* list = new TListBox(&dlg, 102);
    new TSketch(&dlg);
    ASSERT_TRUE(dlg.Create());
    dlg.Show(SW_SHOW);
    list->AddString("一番");
    list->AddString("二番");
    list->SetSelIndex(1);
    static_cast<TCheckBox*>(dlg.ChildWithId(101))->Check();

    const gdi::Raster pic = RenderWindow(dlg.GetHandle());
    const TRect in = dlg.NonClientInsets();
    ASSERT_EQ(pic.width(), 300 + in.left + in.right);
    ASSERT_EQ(pic.height(), 170 + in.top + in.bottom);
    const int ox = in.left, oy = in.top;
    // The caption bar, with the title drawn on it.
    EXPECT_EQ(pic.Get(pic.width() - 10, 8), GetSysColor(COLOR_ACTIVECAPTION));
    int title_ink = 0;
    for (int y = 4; y < 20; ++y)
        for (int x = 5; x < 80; ++x) title_ink += pic.Get(x, y) != GetSysColor(COLOR_ACTIVECAPTION);
    EXPECT_GT(title_ink, 20);
    // Texts are drawn as glyphs; an empty static stays blank.
    EXPECT_GT(Ink(pic, ox + 10, oy + 10, ox + 290, oy + 28), 100);
    EXPECT_EQ(Ink(pic, ox + 10, oy + 30, ox + 110, oy + 31), 0);
    EXPECT_EQ(pic.Get(ox + 205, oy + 45), RGB(255, 255, 255));  // the edit's white field
    EXPECT_GT(Ink(pic, ox + 12, oy + 34, ox + 208, oy + 52), 80);  // the edit's text
    // The selected list item is highlighted.
    int highlight = 0;
    for (int y = oy + 62; y < oy + 122; ++y) highlight += pic.Get(ox + 200, y) == GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_GT(highlight, 10);
    // The window's own Paint: a red square inside its frame.
    EXPECT_EQ(pic.Get(ox + 160 + 1 + 20, oy + 5 + 1 + 20), RGB(255, 0, 0));

    const auto png = root.path() / "searchname.png";
    std::string error;
    ASSERT_TRUE(WriteWindowPng(dlg.GetHandle(), png.string(), &error)) << error;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, png.c_str()));
    EXPECT_EQ(img.width, static_cast<png_uint_32>(pic.width()));
    png_image_free(&img);
    if (const char* keep = std::getenv("KARVO_KEEP_PNG"))
        std::filesystem::copy_file(png, std::filesystem::path(keep) / "searchname.png",
                                   std::filesystem::copy_options::overwrite_existing);
    EXPECT_FALSE(WriteWindowPng(nullptr, png.string(), &error));
}

TEST(Render, JapaneseFontIsUsed) {
    LOGFONT lf{};
    std::strcpy(lf.lfFaceName, "ＭＳ ゴシック");
    if (gdi::FontFileFor(lf).find("ipa") == std::string::npos)
        GTEST_SKIP() << "no IPA font installed (fonts-ipafont-gothic)";
    // Two different Japanese texts of the same length give different pictures.
    TWindow w(nullptr, "");
    w.Attr.Style = WS_VISIBLE;
    w.Attr.W = 120;
    w.Attr.H = 30;
    auto* s = new TStatic(&w, 1, "土地", 0, 0, 120, 30);
    ASSERT_TRUE(w.Create());
    const gdi::Raster a = RenderWindow(w.GetHandle());
    s->SetText("建物");
    const gdi::Raster b = RenderWindow(w.GetHandle());
    EXPECT_NE(a, b);
    EXPECT_GT(Ink(a, 0, 0, 30, 20), 15);
}

}  // namespace
