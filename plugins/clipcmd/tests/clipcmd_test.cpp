// Tests of ClipCmd: the CLIPCMD.DIZ table and the switches taken from the
// message bar, the edit bar's sizes, image names from drawings, and scripted
// sessions of the five commands through CMDENTRY of the loaded module: copy,
// paste, convert back, the no-block case, undo left as found.
#include "clipcmd/ClipCmd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "drawing/pagedevice.h"
#include "emfconv/TMetaRecDlg.h"
#include "drawing/zumen.h"
#include "gdi/dc.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "owl/control.h"
#include "owl/dialog.h"
#include "owl/module.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "win/clipboard.h"
#include "win/emf.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

std::string Le(std::initializer_list<uint32_t> v) {
    std::string b;
    for (uint32_t x : v)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((x >> (8 * i)) & 0xFF));
    return b;
}

class ClipFiles : public ::testing::Test {
protected:
    void WriteDiz(const std::string& bytes) { ASSERT_TRUE(win::WriteFileAtomic(ClipCmdDizPath(), bytes)); }
    karvo_testing::TempHostRoot root;
};

TEST_F(ClipFiles, DizTable) {
    std::filesystem::create_directories(win::MapPath("\\KARVO\\SYSTEM\\CADDATA"));
    struct Case {
        const char* what;
        std::string bytes;  // "" = missing
        bool loads;
        uint16_t mode;
    } cases[] = {
        {"missing", "", false, 0x101},
        {"short", Le({0, 16}), false, 0x101},
        {"block mode 48", Le({1, 48, 256}), false, 0x101},
        {"A of 2", Le({2, 0, 256}), false, 0x101},
        {"valid", Le({0, 64, 0}), true, 64},
        {"valid, longer file", Le({1, 32, 256, 7}), true, 0x121},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(win::MapPath(ClipCmdDizPath()));
        if (!c.bytes.empty()) WriteDiz(c.bytes);
        ClipSearchSettings s;
        EXPECT_EQ(LoadClipSearchSettings(s), c.loads) << c.what;
        EXPECT_EQ(s.Mode(), c.mode) << c.what;
    }
    ClipSearchSettings s;
    s.A = 0;
    s.B = 32;
    s.C = 256;
    ASSERT_TRUE(SaveClipSearchSettings(s));
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile(ClipCmdDizPath(), bytes));
    EXPECT_EQ(bytes, Le({0, 32, 256}));
}

TEST(ClipSwitches, TakenOverFromTheMessageBar) {
    struct Case {
        uint16_t sw[4];
        int32_t a, b, c;
    } cases[] = {
        {{1, 0, 1, 0}, 1, 0, 256}, {{1, 1, 0, 1}, 1, 16, 0}, {{2, 2, 5, 0}, 1, 32, 256},
        {{0, 0, 0, 1}, 0, 64, 0},  {{0, 1, 0, 0}, 0, 16, 0},
    };
    for (const Case& c : cases) {
        ClipSearchSettings s;
        TakeOverSwitches(s, c.sw);
        EXPECT_EQ(s.A, c.a);
        EXPECT_EQ(s.B, c.b);
        EXPECT_EQ(s.C, c.c);
    }
}

// A window that keeps the private messages the edit bar sends the cursor's
// window (and, as the page's window, what is drawn on it).
class TRecordingWindow : public owl::TWindow {
public:
    TRecordingWindow() : owl::TWindow(nullptr, "recording") {
        Attr.Style = WS_POPUP;
        Create();
    }
    ~TRecordingWindow() override { Destroy(0); }
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
        if (msg == 0x804 || msg == 0x805) got.push_back(msg);
        return owl::TWindow::WindowProc(msg, wp, lp);
    }
    std::vector<unsigned> got;
};

class ClipEditBar : public ::testing::Test {
protected:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
    }
    // The bar over the message bar, as command 3 makes it.
    TEditBar* Open(GCSR& cursor) {
        auto* bar = new TEditBar(&mb, nullptr, &cursor, &size);
        EXPECT_TRUE(bar->Create());
        bar->Show(SW_SHOWDEFAULT);
        return bar;
    }
    owl::TEdit* Edit(TEditBar* bar, int id) { return dynamic_cast<owl::TEdit*>(bar->ChildWithId(id)); }
    TPswMBWindow mb;
    PT size{40, 20};
};

TEST_F(ClipEditBar, EntriesChangeTheSizeWhenTheEditLosesTheFocus) {
    struct Case {
        int id;
        const char* text;
        double w, h;
        const char* scale;
    } cases[] = {
        {TEditBar::IDC_SCALE, "500", 4000, 2000, "100.00"}, {TEditBar::IDC_SCALE, "-2", 80, 40, "2.00"},
        {TEditBar::IDC_SCALE, "0", 0.4, 0.2, "0.01"},       {TEditBar::IDC_DX, "0", 1, 0.5, "0.03"},
        {TEditBar::IDC_DX, "-50", 50, 25, "1.25"},          {TEditBar::IDC_DY, "10", 20, 10, "0.50"},
    };
    for (const Case& c : cases) {
        size = PT(40, 20);
        GCSR cursor;
        TEditBar* bar = Open(cursor);
        EXPECT_EQ(bar->Text(TEditBar::IDC_SCALE), "1.00");
        EXPECT_EQ(bar->Text(TEditBar::IDC_DX), "40.00");
        EXPECT_EQ(bar->Text(TEditBar::IDC_DY), "20.00");
        ASSERT_TRUE(Edit(bar, c.id)->Type(c.text));
        EXPECT_DOUBLE_EQ(size.x, 40) << "typing alone changes nothing";
        ::SetFocus(mb.GetHandle());  // the user clicks elsewhere
        EXPECT_DOUBLE_EQ(size.x, c.w) << c.text;
        EXPECT_DOUBLE_EQ(size.y, c.h) << c.text;
        EXPECT_EQ(bar->Text(TEditBar::IDC_SCALE), c.scale) << c.text;
        bar->CloseWindow(0);
        delete bar;
    }
    // Only a cursor with a window is told, before and after the change.
    TRecordingWindow win;
    GCSR cursor;
    cursor.window = win.GetHandle();
    size = PT(40, 20);
    TEditBar* bar = Open(cursor);
    bar->TakeOver(TEditBar::IDC_SCALE, "2");
    EXPECT_EQ(win.got, (std::vector<unsigned>{0x805, 0x804}));
    // Closing clears the active flag first: the focus leaving the edit then
    // changes nothing.
    ASSERT_TRUE(Edit(bar, TEditBar::IDC_DX)->Type("7"));
    bar->CloseWindow(0);
    EXPECT_EQ(bar->active, 0);
    EXPECT_FALSE(bar->IsWindow());
    EXPECT_DOUBLE_EQ(size.x, 80);
    bar->TakeOver(TEditBar::IDC_SCALE, "3");
    EXPECT_DOUBLE_EQ(size.x, 80);
    delete bar;
    EXPECT_EQ(mb.NumChildren(), 0);
}

TEST_F(ClipEditBar, IsACaptionlessChildOverTheMessageBar) {
    GCSR cursor;
    TEditBar* bar = Open(cursor);
    char cls[32] = {};
    ::GetClassName(bar->GetHandle(), cls, sizeof cls);
    EXPECT_STREQ(cls, "CLIPCMD::EDITBAR");
    EXPECT_EQ(::GetParent(bar->GetHandle()), mb.GetHandle());
    EXPECT_EQ(bar->GetWindowRect().Width(), TPswMBWindow::kWidth);
    EXPECT_EQ(bar->GetClientRect(), mb.GetClientRect());
    EXPECT_EQ(::GetFocus(), bar->GetDlgItem(TEditBar::IDC_SCALE));
    // The selection of an edit that gets the focus covers its whole text.
    ::SetFocus(bar->GetDlgItem(TEditBar::IDC_DX));
    owl::PumpMessages();
    int s = -1, e = -1;
    Edit(bar, TEditBar::IDC_DX)->GetSelection(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 5);  // "40.00"
    // The background is erased in light grey.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(mem, 800, 40);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 800, 40};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_NE(::SendMessage(bar->GetHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(mem), 0), 0);
    EXPECT_EQ(gdi::DcPixels(mem)->Get(10, 10), RGB(192, 192, 192));
    EXPECT_EQ(gdi::DcPixels(mem)->Get(TPswMBWindow::kWidth + 5, 10), RGB(255, 255, 255));
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    // The picture of the message bar with the edit bar on it: white edits
    // on the grey face, each with the text it shows.
    const std::filesystem::path png =
        std::filesystem::path(KARVO_BUILD_DIR) / "plugins" / "clipcmd" / "editbar.png";
    std::string error;
    ASSERT_TRUE(owl::WriteWindowPng(mb.GetHandle(), png.string(), &error)) << error;
    const gdi::Raster pic = owl::RenderWindow(mb.GetHandle());
    for (int id : {TEditBar::IDC_SCALE, TEditBar::IDC_DX, TEditBar::IDC_DY}) {
        const owl::TWindow* edit = bar->ChildWithId(id);
        const int x = edit->Attr.X + edit->Attr.W - 3, y = edit->Attr.Y + edit->Attr.H / 2;
        EXPECT_EQ(pic.Get(x, y), RGB(255, 255, 255)) << id;
        int dark = 0;
        for (int px = edit->Attr.X; px < edit->Attr.X + edit->Attr.W; ++px)
            for (int py = edit->Attr.Y; py < edit->Attr.Y + edit->Attr.H; ++py)
                dark += GetGValue(pic.Get(px, py)) < 100;
        EXPECT_GT(dark, 10) << id;  // the number it shows
    }
    EXPECT_EQ(pic.Get(owl::DlgUnitsX(160), 10), RGB(192, 192, 192));  // between the groups
    bar->CloseWindow(0);
    delete bar;
}

TEST_F(ClipEditBar, EnterAndTabMoveTheFocusAndSystemKeysStop) {
    GCSR cursor;
    TEditBar* bar = Open(cursor);
    const HWND scale = bar->GetDlgItem(TEditBar::IDC_SCALE), dx = bar->GetDlgItem(TEditBar::IDC_DX),
               dy = bar->GetDlgItem(TEditBar::IDC_DY);
    struct Step {
        HWND from;
        UINT msg;
        WPARAM key;
        bool shift;
        HWND to;
    } steps[] = {
        {scale, WM_KEYDOWN, VK_RETURN, false, dx}, {dx, WM_KEYDOWN, VK_TAB, false, dy},
        {dy, WM_KEYDOWN, VK_TAB, false, scale},    {scale, WM_KEYDOWN, VK_TAB, true, dy},
        {dy, WM_KEYDOWN, VK_RETURN, true, dx},     {dx, WM_SYSKEYDOWN, VK_RETURN, false, dx},
        {dx, WM_KEYDOWN, 'A', false, dx},
    };
    for (const Step& s : steps) {
        ::SetFocus(s.from);
        owl::ScriptedUser().SetKeyDown(VK_SHIFT, s.shift);
        ::SendMessage(s.from, s.msg, s.key, 0);
        EXPECT_EQ(::GetFocus(), s.to) << s.msg << " " << s.key << " shift " << s.shift;
    }
    owl::ScriptedUser().SetKeyDown(VK_SHIFT, false);
    // With no other control to go to, the focus goes to the message bar.
    ::EnableWindow(dx, FALSE);
    ::EnableWindow(dy, FALSE);
    ::SetFocus(scale);
    ::SendMessage(scale, WM_KEYDOWN, VK_TAB, 0);
    EXPECT_EQ(::GetFocus(), mb.GetHandle());
    bar->CloseWindow(0);
    delete bar;
}

TEST(ClipSaveMetaFile, AnswersTheChoosersQuestions) {
    karvo_testing::TempHostRoot root;
    TSaveMetaFile with("C:\\DATA\\OUT\\a.emf"), without("a.emf"), none("");
    EXPECT_EQ(with.OpenFlags(), 0x81C2Cu);
    EXPECT_EQ(with.SaveFlags(), 0x8242Eu);
    EXPECT_STREQ(with.DefExt(), "emf");
    EXPECT_STREQ(with.InitDir(), "C:\\DATA\\OUT");
    EXPECT_STREQ(without.InitDir(), "");
    EXPECT_STREQ(none.InitDir(), "");
    const char* f = with.Filter();
    std::vector<std::string> fields;
    for (const char* p = f; *p; p += std::strlen(p) + 1) fields.push_back(p);
    EXPECT_EQ(fields,
              (std::vector<std::string>{"拡張Windowsﾒﾀﾌｧｲﾙ (*.emf)", "*.emf", "すべてのﾌｧｲﾙ (*.*)", "*.*"}));
    // The base chooser's own answers, for comparison.
    I_OpenFile base;
    EXPECT_STREQ(base.DefExt(), "*");
}

TEST(ClipImageNames, OnlyBareNames) {
    EXPECT_TRUE(IsBareImageName("EMF1A2B.TMP"));
    for (const char* bad : {"", "..\\x.emf", "a\\b.emf", "a/b.emf", "C:x.emf", "x..emf"})
        EXPECT_FALSE(IsBareImageName(bad)) << bad;
}

// ---- sessions through the loaded module ------------------------------------

using Entry = int (*)(CMDINF*);

class ClipSession : public ::testing::Test {
protected:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        std::filesystem::create_directories(win::MapPath("\\KARVO\\SYSTEM\\CADDATA"));
        std::filesystem::create_directories(win::MapPath("C:\\IMAGES"));
        z = ZUMEN::Make();
        z->GetXPSW()->SetMBWindow(&bar);
        dem().ImageDir() = "C:\\IMAGES";
        dem().Cur().page = 1;
        dem().SetGroupRange(0, 99, 100, 50);  // group numbers fit in a byte
        src = dem().AppendBlk(1);
        dem().Append(src, LN(10, 10, 110, 60));
        dem().AppendCrcl(src, CRCL(PT(60, 35), 20));
        cursor.zumen = z.get();
        inf.zumen = z.get();
        inf.cursor = &cursor;
        inf.settings = &settings;
        HMODULE m = LoadLibrary("ClipCmd");
        entry = m ? reinterpret_cast<Entry>(GetProcAddress(m, "CMDENTRY")) : nullptr;
        ASSERT_NE(entry, nullptr);
        OpenClipboard(nullptr);
        EmptyClipboard();
        CloseClipboard();
    }
    void TearDown() override {
        OpenClipboard(nullptr);  // what a test left there is freed with it
        EmptyClipboard();
        CloseClipboard();
        for (const std::string& u : owl::ScriptedUser().Unexpected()) ADD_FAILURE() << u;
    }
    DEM& dem() { return *z->GetDEM(); }
    int Run(uint16_t fn) {
        inf.fn = fn;
        return entry(&inf);
    }
    std::string LastMessage() {
        const auto& b = owl::ScriptedUser().MessageBoxes();
        return b.empty() ? std::string() : b.back().text;
    }
    uint16_t LastBlock() const { return static_cast<uint16_t>(z->GetDEM()->BlockCount()); }
    // Copies the source block through command 1 (no file).
    void Copy() {
        cursor.ScriptPick({{2, src, DEM_WHOLE_BLOCK}});
        owl::ScriptedUser().AnswerMessageBox(1, {}, "選択されたデータをコピーしますか？");
        owl::ScriptedUser().AnswerMessageBox(2, {}, "同時にファイル保管も行いますか？");
        EXPECT_EQ(Run(1), 1);
    }
    uint32_t PasteAt(const PT& p) {
        cursor.ScriptPoint(p);
        EXPECT_EQ(Run(3), 1);
        return DEMELMNO(LastBlock(), 0);
    }

    karvo_testing::TempHostRoot root;
    std::unique_ptr<ZUMEN> z;
    TPswMBWindow bar;
    GCSR cursor;
    CMDINF inf;
    CMDSETTINGS settings;
    Entry entry = nullptr;
    uint16_t src = 0;
};

TEST_F(ClipSession, UnknownFunctionsAndTheStickyCaption) {
    owl::ScriptedUser().AnswerMessageBox(1, {}, "有効なコマンド");
    Run(0);
    EXPECT_EQ(LastMessage(), "有効なコマンドが選択されていません。");
    cursor.ScriptBox(RECTX(500, 500, 600, 600));  // empty area, then cancel
    owl::ScriptedUser().AnswerMessageBox(1, {}, "有効なデータがありません");
    Run(2);
    owl::ScriptedUser().AnswerMessageBox(1, {}, "有効なコマンド");
    Run(6);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes().back().caption, "[クリップボード]コピー(領域指定)");
}

TEST_F(ClipSession, CopySelectionPutsTheMetafileOnTheClipboardAndLeavesUndoAsFound) {
    std::filesystem::remove(win::MapPath(ClipCmdDizPath()));
    ASSERT_TRUE(dem().UndoOn());
    const size_t blocks = dem().BlockCount();
    Copy();
    EXPECT_TRUE(dem().UndoOn());
    EXPECT_EQ(cursor.SearchModes(), (std::vector<unsigned short>{0x101}));
    // the temporary frame block is gone, the source untouched and unlit
    const DEMBLOCK* frame = dem().Block(static_cast<uint16_t>(blocks + 1));
    EXPECT_TRUE(frame->deleted);
    ASSERT_EQ(frame->elems.size(), 1u);
    EXPECT_EQ(frame->elems[0].code, ELM_RECT);
    EXPECT_FALSE(frame->elems[0].undo_recorded);  // the frame was made with undo off
    EXPECT_FALSE(dem().Block(src)->elems[0].chosen);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    CloseClipboard();
    // the switches file was made with what the bar shows
    ClipSearchSettings s;
    EXPECT_TRUE(LoadClipSearchSettings(s));
    EXPECT_EQ(s.Mode(), 0x101);
    char fname[16] = "x";
    XGETPRIVATEPROFILESTRING("LOCALMETA", "FNAME", "", fname, sizeof fname);
    EXPECT_STREQ(fname, "");
}

TEST_F(ClipSession, CancelReselectsAndAnInvalidDizSearchesWithTheDefaults) {
    ASSERT_TRUE(win::WriteFileAtomic(ClipCmdDizPath(), Le({1, 48, 256})));
    dem().UndoSwitch(0);  // undo was off before: it stays off
    cursor.ScriptPick({{2, src, DEM_WHOLE_BLOCK}});
    owl::ScriptedUser().AnswerMessageBox(2, {}, "選択されたデータをコピーしますか？");
    const uint16_t sw[4] = {0, 0, 0, 1};
    cursor.ScriptSwitches(sw);
    Run(1);  // cancel, then the second selection is cancelled
    EXPECT_EQ(cursor.SearchModes(), (std::vector<unsigned short>{0x101, 64}));
    EXPECT_FALSE(dem().UndoOn());
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile(ClipCmdDizPath(), bytes));
    EXPECT_EQ(bytes, Le({0, 64, 0}));
}

TEST_F(ClipSession, CopyPasteConvertRoundTrip) {
    // command 2 copies the area; the file copy goes where the user says
    cursor.ScriptBox(RECTX(0, 0, 120, 70));
    owl::ScriptedUser().AnswerMessageBox(1, {}, "指定された領域をコピーしますか？");
    owl::ScriptedUser().AnswerMessageBox(1, {}, "同時にファイル保管も行いますか？");
    owl::ScriptedUser().AnswerFileDialog("C:\\IMAGES\\copy.emf");
    Run(2);
    EXPECT_TRUE(dem().UndoOn());
    const std::filesystem::path file = win::MapPath("C:\\IMAGES\\copy.emf");
    ASSERT_TRUE(std::filesystem::exists(file));
    if (std::system("command -v printemf >/dev/null 2>&1") == 0) {
        const std::string cmd = "printemf '" + file.string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // command 3 pastes it centred on (300, 200): one block of kind 7, one undo step
    const size_t steps = dem().UndoSteps();
    settings.attr[0] = 5;
    const uint32_t image = PasteAt(PT(300, 200));
    EXPECT_EQ(dem().UndoSteps(), steps + 1);
    const DEMBLOCK* blk = dem().Block(LastBlock());
    ASSERT_NE(blk, nullptr);
    EXPECT_EQ(blk->kind, 7);
    EXPECT_EQ(blk->flags & 0x80, 0x80);
    ASSERT_EQ(blk->elems.size(), 1u);
    const DEMELM& img = blk->elems[0];
    EXPECT_EQ(img.code, ELM_IMAGE);
    EXPECT_EQ(img.Image().flag, 0x80);
    EXPECT_EQ(img.attr.layer, 5);
    EXPECT_TRUE(img.undo_recorded);
    EXPECT_TRUE(std::filesystem::exists(win::MapPath(std::string("C:\\IMAGES\\") + img.Image().name)));
    // the copied area's size comes back (the area was widened by 0.01)
    EXPECT_NEAR(img.Image().rect.Width(), 120.02, 0.05);
    EXPECT_NEAR(img.Image().rect.Height(), 70.02, 0.05);
    EXPECT_NEAR(img.Image().rect.x1 + img.Image().rect.Width() / 2, 300, 1e-9);

    // command 5 shows its records
    bool viewer = false;
    owl::ScriptedUser().AnswerDialog("MetaRecDlg",
                                     {owl::Do([&](owl::TDialog&) { viewer = true; }), owl::Press(IDOK)});
    cursor.ScriptPick({{1, LastBlock(), image}});
    Run(5);
    EXPECT_TRUE(viewer);

    // command 4 converts it back and, on yes, deletes the image
    cursor.ScriptPick({{1, LastBlock(), image}});
    owl::ScriptedUser().AnswerMessageBox(6, {}, "元データを削除しますか？");
    Run(4);
    EXPECT_EQ(dem().Elm(image), nullptr);
    const DEMBLOCK* conv = dem().Block(LastBlock());
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(conv->kind, 16);
    // the line (10,10)-(110,60) of the area centred on (60,35) now lies around (300,200)
    const DEMELM* line = nullptr;
    const DEMELM* circle = nullptr;
    for (const DEMELM& e : conv->elems) {
        if (e.code == ELM_POLYLINE || e.code == ELM_LINE) line = &e;
        if (e.code == ELM_CIRCLE || e.code == ELM_FCIRCLE) circle = &e;
    }
    ASSERT_NE(line, nullptr);
    ASSERT_NE(circle, nullptr);
    const double tol = 0.5;  // one metafile unit is 0.2 drawing units
    EXPECT_NEAR(line->pts.front().x, 250, tol);
    EXPECT_NEAR(line->pts.front().y, 175, tol);
    EXPECT_NEAR(line->pts.back().x, 350, tol);
    EXPECT_NEAR(line->pts.back().y, 225, tol);
    EXPECT_NEAR(circle->pts[0].x, 300, tol);
    EXPECT_NEAR(circle->pts[0].y, 200, tol);
    EXPECT_NEAR(circle->r, 20, tol);
}

// A block numbers no more elements than its element numbers reach: what the
// area copy leaves out of the system groups and of the extension groups
// together is told before the user is asked to copy, and the copy then goes
// on with what the block holds.
TEST_F(ClipSession, AnAreaCopyTellsWhatTheBlockHasNoRoomFor) {
    dem().Cur().group = 100;  // an extension group
    const uint16_t ext = dem().AppendBlk(1);
    for (double x : {20.0, 40.0, 60.0}) dem().Append(ext, LN(x, 20, x, 50));
    dem().SetBlockElementLimit(1);
    cursor.ScriptBox(RECTX(0, 0, 120, 70));
    owl::ScriptedUser().AnswerMessageBox(1, {}, "入りきらない");
    owl::ScriptedUser().AnswerMessageBox(1, {}, "指定された領域をコピーしますか？");
    owl::ScriptedUser().AnswerMessageBox(2, {}, "同時にファイル保管も行いますか？");
    EXPECT_EQ(Run(2), 1);
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "指定された領域の要素が1つのブロックに入りきらないため、4個の要素はコピーされません。");
    EXPECT_EQ(boxes[0].caption, "[クリップボード]コピー(領域指定)");
    EXPECT_EQ(boxes[1].text, "指定された領域をコピーしますか？");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    CloseClipboard();
}

TEST_F(ClipSession, TheViewerPreviewShowsTheWholeCopiedPicture) {
    // The sample `karvo clip look` copies: two lines, a triangle and a
    // circle, copied by command 2 over (0, 0)-(120, 80), pasted and shown.
    dem().DelBlk(src);
    const uint16_t b = dem().AppendBlk(1);
    dem().Append(b, LN(10, 10, 110, 10));
    dem().Append(b, LN(110, 10, 110, 70));
    POLY tri;
    for (const PT& q : {PT(20, 20), PT(60, 20), PT(40, 50)}) tri.Add(q);
    dem().AppendPolygon(b, tri);
    dem().AppendCrcl(b, CRCL(PT(85, 45), 15));
    cursor.ScriptBox(RECTX(0, 0, 120, 80));
    owl::ScriptedUser().AnswerMessageBox(1, {}, "指定された領域をコピーしますか？");
    owl::ScriptedUser().AnswerMessageBox(2, {}, "同時にファイル保管も行いますか？");
    Run(2);
    ENHMETAHEADER h{};
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto copied = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(GetEnhMetaFileHeader(copied, sizeof h, &h), sizeof h);
    CloseClipboard();
    const uint32_t image = PasteAt(PT(300, 200));
    TRecordingWindow shows;
    shows.Show(SW_SHOW);
    z->GetXPSW()->SetParent(&shows);
    gdi::Raster view;
    owl::TWindow* owner = nullptr;
    owl::ScriptedUser().AnswerDialog("MetaRecDlg", {owl::Do([&](owl::TDialog& d) {
                                                        owner = d.Parent();
                                                        owl::RenderWindow(d.GetHandle());  // fills the list
                                                        view = owl::RenderWindow(
                                                            static_cast<TMetaRecDlg&>(d).view->GetHandle());
                                                    }),
                                                    owl::Press(IDOK)});
    cursor.ScriptPick({{1, LastBlock(), image}});
    Run(5);
    z->GetXPSW()->SetParent(nullptr);
    EXPECT_EQ(owner, &shows);  // the viewer belongs to the window that shows the page
    ASSERT_FALSE(view.empty());
    // Where a drawing point must land, worked out from the copy's rules and
    // the header alone: the area widened by 0.01 is recorded at 5 units a
    // drawing unit with y turned over; a unit is a pixel of the reference
    // device, whose size in 0.01 mm its header gives; the frame (0.01 mm)
    // fills the preview's client area.
    const double W = view.width(), H = view.height();
    const double ux = h.szlMillimeters.cx * 100.0 / h.szlDevice.cx, uy = h.szlMillimeters.cy * 100.0 / h.szlDevice.cy;
    auto at_x = [&](double x) { return 5 * (x + 0.01) * ux * W / (h.rclFrame.right - h.rclFrame.left); };
    auto at_y = [&](double y) { return 5 * (80.01 - y) * uy * H / (h.rclFrame.bottom - h.rclFrame.top); };
    LONG left = view.width(), right = -1, top = view.height(), bottom = -1;
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            if (view.Get(x, y) == RGB(0, 0, 0)) {
                left = std::min<LONG>(left, x);
                right = std::max<LONG>(right, x);
                top = std::min<LONG>(top, y);
                bottom = std::max<LONG>(bottom, y);
            }
    // The outermost strokes: the bottom line from x 10 to 110 at y 10, the
    // right line up to y 70. All of them inside, none cut at an edge.
    EXPECT_NEAR(left, at_x(10), 1.0);
    EXPECT_NEAR(right, at_x(110), 1.0);
    EXPECT_NEAR(top, at_y(70), 1.0);
    EXPECT_NEAR(bottom, at_y(10), 1.0);
    EXPECT_GT(left, 0);
    EXPECT_GT(top, 0);
    EXPECT_LT(right, view.width() - 1);
    EXPECT_LT(bottom, view.height() - 1);
    const int mid = static_cast<int>(std::lround(at_x(60)));
    const int base = static_cast<int>(std::lround(at_y(10)));
    EXPECT_TRUE(view.Get(mid, base) == RGB(0, 0, 0) || view.Get(mid, base - 1) == RGB(0, 0, 0) ||
                view.Get(mid, base + 1) == RGB(0, 0, 0));
}

TEST_F(ClipSession, AFileCopyThatCannotBeWrittenIsToldAndTheClipboardKept) {
    TRecordingWindow shows;
    z->GetXPSW()->SetParent(&shows);
    cursor.ScriptBox(RECTX(0, 0, 120, 70));
    owl::ScriptedUser().AnswerMessageBox(1, {}, "指定された領域をコピーしますか？");
    owl::ScriptedUser().AnswerMessageBox(1, {}, "同時にファイル保管も行いますか？");
    owl::ScriptedUser().AnswerFileDialog("C:\\NOFOLDER\\copy.emf");
    owl::ScriptedUser().AnswerMessageBox(1, {}, "保管できませんでした");
    Run(2);
    // the chooser and every message belong to the window that shows the page
    ASSERT_EQ(owl::ScriptedUser().FileDialogs().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().FileDialogs()[0].owner, shows.GetHandle());
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    for (const auto& b : boxes) EXPECT_EQ(b.owner, shows.GetHandle()) << b.text;
    EXPECT_NE(boxes.back().text.find("C:\\NOFOLDER\\copy.emf"), std::string::npos);
    EXPECT_NE(boxes.back().text.find("保管できませんでした"), std::string::npos);
    for (const auto& b : boxes) EXPECT_NE(b.text, "失敗しました。");
    EXPECT_FALSE(std::filesystem::exists(win::MapPath("C:\\NOFOLDER\\copy.emf")));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    CloseClipboard();
    z->GetXPSW()->SetParent(nullptr);
}

TEST_F(ClipSession, AFileNameTheSettingsRefuseStopsTheCopy) {
    // An older name stays in the settings; the copy must not go there.
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("LOCALMETA", "FNAME", "C:\\IMAGES\\old.emf"));
    hostenv::ScriptResult("XWRITEPRIVATEPROFILESTRING", 0);
    cursor.ScriptPick({{2, src, DEM_WHOLE_BLOCK}});
    owl::ScriptedUser().AnswerMessageBox(1, {}, "選択されたデータをコピーしますか？");
    owl::ScriptedUser().AnswerMessageBox(1, {}, "同時にファイル保管も行いますか？");
    owl::ScriptedUser().AnswerFileDialog("C:\\IMAGES\\new.emf");
    owl::ScriptedUser().AnswerMessageBox(1, {}, {}, 0);
    Run(1);
    hostenv::ClearScriptResults();
    std::vector<std::string> texts;
    for (const auto& b : owl::ScriptedUser().MessageBoxes()) texts.push_back(b.text);
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[2], "保管するファイル名を設定に書き込めないため、コピーを中止しました。");
    EXPECT_NE(texts[3].find("ファイル保管の設定を消せませんでした。"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(win::MapPath("C:\\IMAGES\\old.emf")));
    EXPECT_FALSE(std::filesystem::exists(win::MapPath("C:\\IMAGES\\new.emf")));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    CloseClipboard();
}

TEST_F(ClipSession, ATooLongCadDataFolderIsNeitherCutNorUsed) {
    // 300 bytes in two folders; what a 257-byte read keeps names a folder too.
    const std::string folder = "C:\\" + std::string(150, 'a') + "\\" + std::string(146, 'b');
    ASSERT_EQ(folder.size(), 300u);
    const std::string cut = folder.substr(0, 256);
    std::filesystem::create_directories(win::MapPath(folder));
    std::filesystem::create_directories(win::MapPath(cut));
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("Path", "CadData", folder.c_str()));
    EXPECT_EQ(ClipCmdDizPath(), "");
    Copy();
    EXPECT_EQ(cursor.SearchModes(), (std::vector<unsigned short>{0x101}));  // the defaults
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(cut + "\\CLIPCMD.DIZ")));
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(folder + "\\CLIPCMD.DIZ")));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    CloseClipboard();
}

TEST_F(ClipSession, ConversionWithoutABlockKeepsTheImage) {
    dem().UndoSwitch(0);
    const uint16_t b = dem().AppendBlk(7);
    GDBIMAGE img;
    std::strcpy(img.name, "NONE.EMF");  // no such file
    img.flag = 0x80;
    img.rect = RECTX(0, 0, 10, 10);
    const uint32_t e = DEMELMNO(b, dem().Append(b, img));
    dem().UndoSwitch(1);
    const size_t blocks = dem().BlockCount();
    cursor.ScriptPick({{1, b, e}});
    owl::ScriptedUser().AnswerMessageBox(1, {}, "失敗しました。");
    Run(4);
    EXPECT_NE(dem().Elm(e), nullptr);
    EXPECT_EQ(dem().BlockCount(), blocks);
    for (const auto& m : owl::ScriptedUser().MessageBoxes()) EXPECT_NE(m.text, "元データを削除しますか？");
}

TEST_F(ClipSession, ImageNamesWithAFolderEndSilentlyAndOtherImagesCannotBePicked) {
    const uint16_t b = dem().AppendBlk(7);
    GDBIMAGE bad;
    std::strcpy(bad.name, "..\\X.EMF");
    bad.flag = 0x80;
    const uint32_t e1 = DEMELMNO(b, dem().Append(b, bad));
    GDBIMAGE plain;
    std::strcpy(plain.name, "P.BMP");
    const uint32_t e2 = DEMELMNO(b, dem().Append(b, plain));
    const size_t blocks = dem().BlockCount();
    cursor.ScriptPick({{1, b, e1}});
    Run(4);
    cursor.ScriptPick({{1, b, e2}});  // refused by the filter; then cancelled
    Run(5);
    EXPECT_EQ(dem().BlockCount(), blocks);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
}

TEST_F(ClipSession, ThePastePreviewIsDrawnWithNotXorAndTakenDownAgain) {
    Copy();
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(mem, 1700, 1200);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 1700, 1200};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const gdi::Raster before = *gdi::DcPixels(mem);
    cursor.drawDC = mem;
    PasteAt(PT(200, 150));
    int outlines = 0;
    for (const gdi::Call& c : gdi::RecordedCalls(mem)) outlines += c.name == "Polyline" && c.args.size() >= 1;
    EXPECT_EQ(outlines, 2);
    bool notxor = false;
    for (const gdi::Call& c : gdi::RecordedCalls(mem))
        notxor |= c.name == "SetROP2" && !c.args.empty() && c.args.back() == R2_NOTXORPEN;
    EXPECT_TRUE(notxor);
    EXPECT_TRUE(*gdi::DcPixels(mem) == before);  // drawn twice: gone again
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

TEST_F(ClipSession, TheEditBarSizesThePastedPicture) {
    Copy();  // the source block: 100 x 50 (widened by 0.01 on every side)
    TRecordingWindow shows;
    z->GetXPSW()->SetParent(&shows);
    owl::ScriptedUser().AnswerDialog("EditBar",
                                     {owl::SetText(TEditBar::IDC_SCALE, "2"), owl::Focus(TEditBar::IDC_DX)});
    const uint32_t image = PasteAt(PT(300, 200));
    const DEMELM* img = dem().Elm(image);
    ASSERT_NE(img, nullptr);
    EXPECT_NEAR(img->Image().rect.Width(), 200.04, 0.1);
    EXPECT_NEAR(img->Image().rect.Height(), 100.04, 0.1);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    EXPECT_EQ(bar.NumChildren(), 0);  // the edit bar is gone again
    // the new image is drawn on the window that shows the page: its frame
    const MTRX m = PageToDevice(*z->GetXPSW());
    const PT corner = m.Apply(PT(img->Image().rect.x1, img->Image().rect.y1));
    bool frame = false;
    for (const gdi::Call& c : shows.DrawnCalls())
        frame |= c.name == "Polygon" && c.args.size() >= 2 && c.args[0] == std::lround(corner.x) &&
                 c.args[1] == std::lround(corner.y);
    EXPECT_TRUE(frame);
    z->GetXPSW()->SetParent(nullptr);
}

// The frame comes from the clipboard: its extent, the difference of two 32-bit
// values, may not fit 32 bits. The pasted picture has the size the frame asks
// for, the same per frame unit for a small frame and for the widest one.
TEST_F(ClipSession, TheWidestFrameOnTheClipboardPastesAtItsFullSize) {
    struct Case {
        const char* name;
        RECTL frame;
    };
    const std::vector<Case> cases = {
        {"small frame", {0, 0, 1000, 500}},
        {"widest frame", {-2147483647, -2147483647, 2147483647, 2147483647}},
    };
    std::vector<PT> per_unit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = gdi::EmfWriter({0, 0, 100, 50}, c.frame, {1000, 1000}, {100, 100})
                                      .Record(EMR_ELLIPSE, {0, 0, 100, 50})
                                      .Finish();
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(CF_ENHMETAFILE, SetEnhMetaFileBits(static_cast<UINT>(bytes.size()),
                                                            reinterpret_cast<const BYTE*>(bytes.data())));
        CloseClipboard();
        const DEMELM* img = dem().Elm(PasteAt(PT(200, 150)));
        ASSERT_NE(img, nullptr);
        const RECTX& r = img->Image().rect;
        EXPECT_GT(r.x2, r.x1);
        EXPECT_GT(r.y2, r.y1);
        EXPECT_NEAR((r.x1 + r.x2) / 2, 200, 1e-6 * r.Width());
        per_unit.push_back(PT(r.Width() / (static_cast<double>(c.frame.right) - c.frame.left),
                              r.Height() / (static_cast<double>(c.frame.bottom) - c.frame.top)));
    }
    ASSERT_EQ(per_unit.size(), 2u);
    EXPECT_NEAR(per_unit[1].x / per_unit[0].x, 1, 1e-9);
    EXPECT_NEAR(per_unit[1].y / per_unit[0].y, 1, 1e-9);
}

TEST_F(ClipSession, PasteWithoutAMetafileFails) {
    owl::ScriptedUser().AnswerMessageBox(1, {}, "失敗しました。");
    const size_t blocks = dem().BlockCount();
    Run(3);
    EXPECT_EQ(LastMessage(), "失敗しました。");
    EXPECT_EQ(dem().BlockCount(), blocks);
}

}  // namespace
