// Tests of the memo pane: the memo file per note kind, the blank image, the
// change check with the user's answers, the store and delete buttons, dropped
// files, new images and their limits, the six tools' pixels, the colour and
// line-width bars, and a stored memo read back by an independent decoder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gdi/dc.h"
#include "gdi/dib.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/python.h"
#include "notefw/attrmemo.h"
#include "notefw/delpartdlg.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/shellapi.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;

// Binder folder that SetUp writes to the PATH/Binder profile key. Every expected memo path starts
// with it, for example kind 1 gives kBinder + "\\tm001.bmp".
constexpr const char* kBinder = "C:\\BINDERS\\MEMO";
// Reference colours for pixel checks. The tests below expect pen index 0 to draw black, a new
// image to be white (brush index 1) and brush index 10 to fill red.
const owl::TColor kWhite(255, 255, 255), kBlack(0, 0, 0), kRed(255, 0, 0);

// Each test gets a reset scripted user, fresh host folders, the binder profile key and folder,
// default DIB settings, and an 800x600 main frame. A memo pane is made only when a test calls
// Open, and all the helpers act on that last pane.
class MemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing queued answers and recorded boxes keeps Boxes and Pending counts limited to
        // this test.
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        // Written before any pane opens, because MemoPath reads the binder from this key; the
        // first test rewrites it and sees the result change.
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("PATH", "Binder", kBinder));
        // MapPath turns the host path into a real folder; without the folder, storing would fail
        // with the disk message.
        fs::create_directories(win::MapPath(kBinder));
        // The new-image dialog updates these defaults, and the new-image test checks they stay at
        // 64x48, so another test's values must not carry over.
        MemoDibDefaults() = TDibDefaults{};
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 800;
        frame_->Attr.H = 600;
        app_->SetMainWindow(frame_);
        // The frame must exist before Open, which passes frame_ as the pane's parent.
        ASSERT_TRUE(frame_->Create());
    }
    void TearDown() override {
        app_.reset();
        owl::ScriptedUser().Reset();
    }
    // Defaults to note kind 1 on a 400x300 pane. The pane is kept in memo_ so Pixels, At, Drag and
    // Mouse reach it without being passed it.
    TAttrMemo& Open(int kind = 1, int w = 400, int h = 300) {
        memo_ = CreateAttrMemo(frame_, 0, 0, w, h, kind);
        EXPECT_NE(memo_, nullptr);
        EXPECT_TRUE(memo_->Create());
        return *memo_;
    }
    // Matches MemoPath(1) for the binder set in SetUp, as the first table row of the next test
    // shows.
    std::string MemoFile() const { return std::string(kBinder) + "\\tm001.bmp"; }
    bool MemoExists() const { return fs::exists(win::MapPath(MemoFile())); }

    // The working image as the pane holds it.
    gdi::Raster Pixels() { return gdi::DibFromBitmap(*memo_->State.Bitmap, 24).ToRaster(); }
    // Reads through the pane's memory DC, so it sees drawing that has not been stored.
    owl::TColor At(int x, int y) { return memo_->State.MemDC->GetPixel(x, y); }

    // Sends to the memo pane unless another window is given, such as the line bar or colour bar.
    // Button-down and move carry MK_LBUTTON and other messages carry no key flag. The point is
    // packed as two 16-bit words.
    void Mouse(UINT msg, int x, int y, owl::TWindow* w = nullptr) {
        (w ? w : memo_)
            ->SendMessage(msg, msg == WM_LBUTTONDOWN || msg == WM_MOUSEMOVE ? MK_LBUTTON : 0,
                          MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    // Selects the tool by command, presses, moves through the midpoint and then the end, and
    // releases. The key state is cleared before the button-up. For example, Drag(2, 20, 40, 120,
    // 90) passes (70, 65).
    void Drag(int tool, int x0, int y0, int x1, int y1) {
        memo_->SendMessage(WM_COMMAND, static_cast<WPARAM>(MEMO_TOOL_FIRST + tool));
        owl::ScriptedUser().SetKeyDown(VK_LBUTTON, true);
        Mouse(WM_LBUTTONDOWN, x0, y0);
        Mouse(WM_MOUSEMOVE, (x0 + x1) / 2, (y0 + y1) / 2);
        Mouse(WM_MOUSEMOVE, x1, y1);
        owl::ScriptedUser().SetKeyDown(VK_LBUTTON, false);
        Mouse(WM_LBUTTONUP, x1, y1);
    }
    // Queues the answer for the message box whose text is given.
    void Answer(int answer, const std::string& text) {
        owl::ScriptedUser().AnswerMessageBox(answer, {}, text);
    }
    // Counts recorded boxes that contain the text anywhere, so callers can compare counts before
    // and after a command.
    size_t Boxes(const std::string& text) const {
        size_t n = 0;
        for (const auto& b : owl::ScriptedUser().MessageBoxes())
            if (b.text.find(text) != std::string::npos) ++n;
        return n;
    }

    // Declared first, so it is destroyed after the application and its windows.
    karvo_testing::TempHostRoot root_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TAttrMemo* memo_ = nullptr;
};

// Kinds 1 and 8 share the tm name, 2 gives km and 4 gives fm.
TEST_F(MemoTest, MemoFileFollowsTheNoteKindAndALongFolderIsRefused) {
    const struct {
        int kind;
        const char* name;
    } rows[] = {{1, "\\tm001.bmp"}, {2, "\\km001.bmp"}, {4, "\\fm001.bmp"}, {8, "\\tm001.bmp"}};
    for (const auto& r : rows)
        EXPECT_EQ(TAttrMemo::MemoPath(r.kind), std::string(kBinder) + r.name) << r.kind;

    // 127 bytes fit the host's field; 128 do not and are never used cut.
    const std::string fits = "C:\\" + std::string(124, 'A'), longer = fits + "B";
    // "C:\\" plus 124 letters is 127 bytes. The full path, 137 bytes with "\\tm001.bmp", is still
    // accepted, so the limit applies to the folder alone.
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("PATH", "Binder", fits.c_str()));
    EXPECT_EQ(TAttrMemo::MemoPath(1), fits + "\\tm001.bmp");
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("PATH", "Binder", longer.c_str()));
    // The 128-byte folder gives an empty path rather than a truncated one.
    EXPECT_EQ(TAttrMemo::MemoPath(1), "");
    // The pane still opens, on a blank image, and storing refuses with the disk message.
    TAttrMemo& m = Open();
    // A pane with no memo file gets this untitled caption.
    EXPECT_EQ(m.Title, "(無題)");
    Answer(IDOK, "メモの内容を保存しますか？");
    m.SendMessage(WM_COMMAND, MEMO_STORE);
    // Exactly one disk-error box: the store is refused once the question is answered OK.
    EXPECT_EQ(Boxes("ﾋﾞｯﾄﾏｯﾌﾟ保存中にﾃﾞｨｽｸｴﾗｰが発生しました!"), 1u);
}

// The blank image takes the pane's 320x200 size rather than a fixed one.
TEST_F(MemoTest, MissingMemoGivesABlankWhiteSixteenColourImageOfThePaneSize) {
    TAttrMemo& m = Open(1, 320, 200);
    ASSERT_NE(m.State.Dib, nullptr);
    EXPECT_EQ(m.State.Width(), 320);
    EXPECT_EQ(m.State.Height(), 200);
    EXPECT_EQ(m.State.Dib->NumColors(), 16);
    EXPECT_EQ(m.Title, "(無題)");
    EXPECT_EQ(m.FileName, "");
    EXPECT_FALSE(m.State.Changed);
    const gdi::Raster r = Pixels();
    for (COLORREF c : r.pixels()) ASSERT_EQ(c, static_cast<COLORREF>(kWhite));
    // Pen is tool 0, width 2, pen index 0 (black) and brush index 1 (white), the same values
    // delete restores.
    EXPECT_EQ(m.CurrentToolNumber(), 0);
    EXPECT_EQ(m.State.LineWidth, 2);
    EXPECT_EQ(m.State.PenColor, 0);
    EXPECT_EQ(m.State.BrushColor, 1);
}

TEST_F(MemoTest, StoredMemoOpensWithItsTitleAndStoringKeepsTheChangedFlag) {
    {
        TAttrMemo& m = Open();
        // Tool 2 is the outline rectangle, so its edge passes through (20,40) while the inside
        // (70,60) stays white when read back.
        Drag(2, 20, 40, 120, 90);
        EXPECT_TRUE(m.State.Changed);
        // A cancelled store question leaves no file.
        Answer(IDCANCEL, "メモの内容を保存しますか？");
        m.SendMessage(WM_COMMAND, MEMO_STORE);
        EXPECT_FALSE(MemoExists());
        Answer(IDOK, "メモの内容を保存しますか？");
        m.SendMessage(WM_COMMAND, MEMO_STORE);
        EXPECT_TRUE(MemoExists());
        EXPECT_TRUE(m.State.Changed);  // closing still asks
        // Storing writes the memo file but does not set FileName.
        EXPECT_EQ(m.FileName, "");
        // Answering no lets CanClose go on without writing.
        Answer(IDNO, "変更結果を保存しますか?");
        EXPECT_TRUE(m.CanClose());
        m.Destroy();
        delete memo_;
    }
    TAttrMemo& again = Open();
    // A pane opened on an existing memo takes this title and points FileName at the memo file.
    EXPECT_EQ(again.Title, "簡易図メモ画像");
    EXPECT_EQ(again.FileName, MemoFile());
    EXPECT_EQ(At(20, 40), kBlack);
    EXPECT_EQ(At(70, 60), kWhite);
}

TEST_F(MemoTest, ChangeCheckGoesOnOnlyWhenTheSaveHappenedOrTheAnswerWasNo) {
    struct Row {
        const char* name;
        int answer;        // to "変更結果を保存しますか?"
        std::string file;  // the image's file name ("" new image)
        bool dialogPath;   // the save-as dialog answers a good path (else cancel)
        bool goOn, changedAfter;
    };
    const std::string good = std::string(kBinder) + "\\A.BMP";
    const std::string bad = "C:\\NOWHERE\\DEEP\\A.BMP";  // folder missing: the write fails
    // Each row starts from a new 200x100 image given the row's file name, then makes it changed
    // with a pen stroke.
    const Row rows[] = {
        {"no", IDNO, "", false, true, true},
        {"cancel", IDCANCEL, "", false, false, true},
        {"yes, save-as cancelled", IDYES, "", false, false, true},
        {"yes, save-as done", IDYES, "", true, true, false},
        {"yes, write fails", IDYES, bad, false, false, true},
        {"yes, written", IDYES, good, false, true, false},
    };
    TAttrMemo& m = Open();
    // Before any change, CheckSave goes on and shows no box.
    EXPECT_TRUE(m.CheckSave());  // unchanged: nothing asked
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(m.NewDib(200, 100, 16));
        m.FileName = r.file;
        Drag(0, 10, 10, 60, 60);
        ASSERT_TRUE(m.State.Changed);
        Answer(r.answer, "変更結果を保存しますか?");
        // The save-as dialog appears only for yes on an image with no file name; an empty answer
        // cancels it.
        if (r.answer == IDYES && r.file.empty())
            owl::ScriptedUser().AnswerFileDialog(r.dialogPath ? good : "");
        EXPECT_EQ(m.CheckSave(), r.goOn);
        EXPECT_EQ(m.State.Changed, r.changedAfter);
        // Every queued answer must be used, so a box or dialog the pane failed to show would fail
        // here.
        EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
        if (r.dialogPath) {
            // The save-as took the chosen file and its title.
            EXPECT_EQ(m.FileName, good);
            EXPECT_EQ(m.Title, "A");
        }
    }
    // One disk error for the whole table, from the "write fails" row, whose folder does not exist.
    EXPECT_EQ(Boxes("ﾋﾞｯﾄﾏｯﾌﾟ保存中にﾃﾞｨｽｸｴﾗｰが発生しました!"), 1u);
}

// The frame's CanClose reaches the pane's change check. Tool 4 is the outline ellipse.
TEST_F(MemoTest, ClosingTheNoteWithAChangedImageAsksAndCancelKeepsIt) {
    TAttrMemo& m = Open();
    Drag(4, 30, 30, 90, 80);
    Answer(IDCANCEL, "変更結果を保存しますか?");
    // Cancel stops the close, and the pane and its changed flag stay.
    EXPECT_FALSE(frame_->CanClose());
    EXPECT_TRUE(m.IsWindow());
    EXPECT_TRUE(m.State.Changed);
    Answer(IDNO, "変更結果を保存しますか?");
    EXPECT_TRUE(frame_->CanClose());
}

TEST_F(MemoTest, DeleteRemovesTheMemoAndStartsAWhiteImageWithTheFirstColours) {
    // Storing the blank image first gives delete a file to remove.
    TAttrMemo& m = Open();
    Answer(IDOK, "メモの内容を保存しますか？");
    m.SendMessage(WM_COMMAND, MEMO_STORE);
    ASSERT_TRUE(MemoExists());
    // Non-default colours, so the reset to 0 and 1 is visible.
    m.State.PenColor = 10;
    m.State.BrushColor = 12;
    // A cancelled delete question keeps the file.
    Answer(IDCANCEL, "メモの内容を削除しますか？");
    m.SendMessage(WM_COMMAND, MEMO_DELETE);
    EXPECT_TRUE(MemoExists());
    Answer(IDOK, "メモの内容を削除しますか？");
    m.SendMessage(WM_COMMAND, MEMO_DELETE);
    EXPECT_FALSE(MemoExists());
    EXPECT_EQ(m.State.PenColor, 0);
    EXPECT_EQ(m.State.BrushColor, 1);
    EXPECT_EQ(At(5, 5), kWhite);
    EXPECT_EQ(m.Title, "(無題)");
}

// A stored memo that cannot be removed (read-only) is told; the file and the
// pane keep the memo. A memo never stored deletes without a word.
TEST_F(MemoTest, AMemoThatCannotBeRemovedIsToldAndStays) {
    // The memo is not stored yet, so only the question box is shown.
    TAttrMemo& m = Open();
    Answer(IDOK, "メモの内容を削除しますか？");
    m.SendMessage(WM_COMMAND, MEMO_DELETE);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);  // the question only

    // Drawn before storing, so the black pixel at (20,40) later shows the pane kept the image.
    Drag(2, 20, 40, 120, 90);
    Answer(IDOK, "メモの内容を保存しますか？");
    m.SendMessage(WM_COMMAND, MEMO_STORE);
    ASSERT_TRUE(MemoExists());
    const std::filesystem::path file = win::MapPath(MemoFile());
    // Clearing every write bit makes the file read-only so its removal fails.
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    Answer(IDOK, "メモの内容を削除しますか？");
    m.SendMessage(WM_COMMAND, MEMO_DELETE);
    // The message, a blank line and then the memo path, shown once.
    EXPECT_EQ(Boxes("メモの内容を削除できませんでした。\n\n" + MemoFile()), 1u);
    EXPECT_TRUE(MemoExists());
    EXPECT_EQ(At(20, 40), kBlack);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
}

// By the names list, the cycle runs Pen 0, Fill 1, Rect 2, FillRect 3, Ellipse 4, FillEllipse 5.
TEST_F(MemoTest, RightClicksCycleTheToolsAndSixReturnToThePen) {
    TAttrMemo& m = Open();
    const char* names[] = {"Fill", "Rect", "FillRect", "Ellipse", "FillEllipse", "Pen"};
    for (int i = 0; i < 6; ++i) {
        Mouse(WM_RBUTTONDOWN, 50, 50);
        EXPECT_STREQ(m.Tool->Name, names[i]);
        // The tool's own cursor, 300 + its number.
        const HCURSOR shown = ::SetCursor(nullptr);
        ::SetCursor(shown);
        // After click i the tool is (i + 1) % 6. For example, i = 5 returns to the pen and cursor
        // 300.
        EXPECT_EQ(shown, ::LoadCursor(NoteFrameworkModule().GetHandle(), MAKEINTRESOURCE(300 + (i + 1) % 6)));
        EXPECT_NE(shown, nullptr);
    }
    EXPECT_EQ(m.CurrentToolNumber(), 0);
    // The tool commands choose a tool without moving the cycle.
    m.SendMessage(WM_COMMAND, 304);
    EXPECT_STREQ(m.Tool->Name, "Ellipse");
    Mouse(WM_RBUTTONDOWN, 50, 50);
    // After the six clicks the cycle stands at the pen, so this click gives Fill, not the tool
    // after Ellipse.
    EXPECT_STREQ(m.Tool->Name, "Fill");
    // Printing is not there: after the print dialog's OK a message says so;
    // a cancelled dialog and the set-up say nothing.
    owl::ScriptedUser().AnswerPrintDialog(false);
    m.SendMessage(WM_COMMAND, MEMO_PRINT);
    owl::ScriptedUser().AnswerPrintDialog(true);
    m.SendMessage(WM_COMMAND, MEMO_PRINTSETUP);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    owl::ScriptedUser().AnswerPrintDialog(true);
    m.SendMessage(WM_COMMAND, MEMO_PRINT);
    EXPECT_EQ(Boxes("ﾌｧｲﾙ｜印刷はｲﾝﾌﾟﾘﾒﾝﾄされていません..."), 1u);
    // The drawing-tool windows are not there: 601 and 602 answer as disabled.
    for (const int id : {601, 602}) {
        // The pane handles the enable query for both ids and reports them disabled.
        owl::TCommandEnabler ce(static_cast<UINT>(id));
        m.SendMessage(owl::WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&ce));
        EXPECT_TRUE(ce.GetHandled()) << id;
        EXPECT_FALSE(ce.IsEnabled()) << id;
    }
    // The width commands.
    for (const int id : {401, 403, 405, 407, 409, 411}) {
        m.SendMessage(WM_COMMAND, static_cast<WPARAM>(id));
        EXPECT_EQ(m.State.LineWidth, id - 400);
    }
}

TEST_F(MemoTest, OneDroppedBitmapOpensTwoDoNothingAndEveryDropIsFinished) {
    TAttrMemo& m = Open();
    gdi::Dib red;
    // A 30x20 all-red image, so a successful drop changes the width from the pane's 400 to 30.
    ASSERT_TRUE(red.Create(30, 20, 24));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) red.SetIndex(x, y, kRed);
    const std::string file = std::string(kBinder) + "\\赤い画像.bmp";
    ASSERT_TRUE(gdi::SaveBmpFile(file, red));
    const std::string junk = std::string(kBinder) + "\\JUNK.BMP";
    // Starts with "BM" but is no bitmap, so the drop is ignored.
    std::ofstream(win::MapPath(junk), std::ios::binary) << "BMnot really";

    // Two files are delivered but opened not at all; the width stays 400.
    EXPECT_TRUE(owl::DropFiles(m.GetHandle(), {file, file}));
    EXPECT_EQ(m.State.Width(), 400);
    EXPECT_TRUE(owl::DropFiles(m.GetHandle(), {junk}));  // not a bitmap: ignored
    EXPECT_EQ(m.State.Width(), 400);
    EXPECT_TRUE(owl::DropFiles(m.GetHandle(), {file}));
    EXPECT_EQ(m.State.Width(), 30);
    // The title is the file name without its folder or extension.
    EXPECT_EQ(m.Title, "赤い画像");
    EXPECT_EQ(At(3, 3), kRed);
    // Every drop handle, including the ignored ones, has been finished.
    EXPECT_EQ(owl::DropsOpen(), 0);
    // A window that never accepted files gets no drop.
    EXPECT_FALSE(owl::DropFiles(frame_->GetHandle(), {file}));
}

TEST_F(MemoTest, OpenAndSaveAsGoThroughTheFileDialogs) {
    TAttrMemo& m = Open();
    const std::string stored = std::string(kBinder) + "\\STORED.BMP";
    // Queued before Drag, which shows no dialog, so MEMO_SAVEAS consumes it.
    owl::ScriptedUser().AnswerFileDialog(stored);
    Drag(2, 10, 40, 60, 80);
    m.SendMessage(WM_COMMAND, MEMO_SAVEAS);
    ASSERT_TRUE(fs::exists(win::MapPath(stored)));
    EXPECT_EQ(m.FileName, stored);
    EXPECT_EQ(m.Title, "STORED");
    // Save-as clears the changed flag, unlike the store button.
    EXPECT_FALSE(m.State.Changed);

    // A new 50x40 image, so the width shows whether an open replaced it.
    ASSERT_TRUE(m.NewDib(50, 40, 16));
    const std::string junk = std::string(kBinder) + "\\JUNK.BMP";
    std::ofstream(win::MapPath(junk), std::ios::binary) << "BM";
    const struct {
        const char* name;
        std::string answer;  // the open dialog's path ("" cancel)
        int width;           // the image's width afterwards
    } rows[] = {{"cancelled", "", 50}, {"not a bitmap", junk, 50}, {"the stored memo", stored, 400}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        owl::ScriptedUser().AnswerFileDialog(r.answer);
        m.SendMessage(WM_COMMAND, MEMO_OPEN);
        EXPECT_EQ(m.State.Width(), r.width);
    }
    // The corner of the rectangle drawn before save-as.
    EXPECT_EQ(At(10, 40), kBlack);
    // Save with the file name writes in place, and only a changed image.
    m.State.LineWidth = 1;
    Drag(0, 100, 100, 150, 100);
    m.SendMessage(WM_COMMAND, MEMO_SAVE);
    EXPECT_FALSE(m.State.Changed);
    gdi::Dib back;
    ASSERT_TRUE(gdi::LoadBmpFile(stored, back));
    EXPECT_EQ(back.Pixel(120, 100), static_cast<COLORREF>(kBlack));
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
}

// The open command refuses read-only files: the dialog says so and asks
// again; with nothing more chosen the image and its title stay.
TEST_F(MemoTest, TheOpenCommandRefusesAReadOnlyBitmap) {
    // Save-as creates the file first, and it is then marked read-only.
    TAttrMemo& m = Open();
    const std::string locked = std::string(kBinder) + "\\LOCKED.BMP";
    owl::ScriptedUser().AnswerFileDialog(locked);
    m.SendMessage(WM_COMMAND, MEMO_SAVEAS);
    ASSERT_TRUE(fs::exists(win::MapPath(locked)));
    ASSERT_TRUE(SetFileAttributes(locked.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(m.NewDib(50, 40, 16));
    // The dialog picks the locked file, the box is answered OK, and no further file is queued.
    owl::ScriptedUser().AnswerFileDialog(locked);
    Answer(IDOK, "読み取り専用");
    m.SendMessage(WM_COMMAND, MEMO_OPEN);
    EXPECT_EQ(m.State.Width(), 50);
    EXPECT_EQ(m.Title, "(無題)");
    EXPECT_EQ(m.FileName, "");
    // The path, a line break and then the read-only message.
    EXPECT_EQ(Boxes(locked + "\nこのファイルは読み取り専用です。"), 1u);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
}

TEST_F(MemoTest, NewImagesTakeTheirColourTablesAndRefuseSizesOutOfRange) {
    TAttrMemo& m = Open();
    const struct {
        const char* radio;
        int colours;
    } depths[] = {{"256", 256}, {"2", 2}};
    for (const auto& d : depths) {
        SCOPED_TRACE(d.colours);
        // The test maps 104 to 2 colours and 106 to 256. Fields 102 and 103 take the width and
        // height.
        const int radio = d.colours == 2 ? 104 : 106;
        owl::ScriptedUser().AnswerDialog("IDD_DIBATTR", {owl::SetText(102, "64"), owl::SetText(103, "48"),
                                                         owl::Check(radio), owl::Press(IDOK)});
        m.SendMessage(WM_COMMAND, MEMO_NEW);
        ASSERT_EQ(m.State.Dib->NumColors(), d.colours);
        EXPECT_EQ(m.State.Width(), 64);
        EXPECT_EQ(m.State.Height(), 48);
        EXPECT_EQ(m.State.Dib->GetColor(0), kBlack);
        EXPECT_EQ(m.State.Dib->GetColor(1), kWhite);
        if (d.colours == 256) {
            EXPECT_EQ(m.State.Dib->GetColor(10), kRed);
            EXPECT_EQ(m.State.Dib->GetColor(15), owl::TColor(0, 255, 255));
            // Beyond index 15 the 256-colour table is black.
            for (int i = 16; i < 256; ++i) EXPECT_EQ(m.State.Dib->GetColor(i), kBlack) << i;
        }
        EXPECT_EQ(At(10, 10), kWhite);
    }
    const struct {
        const char* w;
        const char* h;
    } bad[] = {{"0", "48"}, {"-1", "48"}, {"100000", "48"}, {"64", "0"}, {"8192", "8192"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(std::string(b.w) + "x" + b.h);
        owl::ScriptedUser().AnswerDialog("IDD_DIBATTR",
                                         {owl::SetText(102, b.w), owl::SetText(103, b.h), owl::Press(IDOK)});
        // Counting before and after shows each bad size adds exactly one box.
        const size_t before = Boxes("DIB を作成できませんでした");
        m.SendMessage(WM_COMMAND, MEMO_NEW);
        EXPECT_EQ(Boxes("DIB を作成できませんでした"), before + 1);
        // The previous 64x48 image and the stored defaults stay.
        EXPECT_EQ(m.State.Width(), 64);  // the old image stays
        EXPECT_EQ(MemoDibDefaults().Width, 64);
        EXPECT_EQ(MemoDibDefaults().Height, 48);
    }
    // The largest side within the pixel cap is made.
    EXPECT_TRUE(m.NewDib(8192, 2, 2));
    EXPECT_TRUE(m.NewDib(1, 1, 16));
}

TEST_F(MemoTest, RectangleIsTheSameWhicheverWayItIsDragged) {
    Open();
    for (const int tool : {2, 3, 4, 5}) {
        SCOPED_TRACE(tool);
        // A new image is white (the brush colour then); shapes fill in red.
        memo_->State.BrushColor = 1;
        ASSERT_TRUE(memo_->NewDib(300, 200, 16));
        memo_->State.BrushColor = 10;
        Drag(tool, 40, 50, 160, 130);
        const gdi::Raster forward = Pixels();
        memo_->State.BrushColor = 1;
        ASSERT_TRUE(memo_->NewDib(300, 200, 16));
        memo_->State.BrushColor = 10;
        Drag(tool, 160, 130, 40, 50);
        // The whole raster matches, so the start and end corners are normalised.
        EXPECT_TRUE(Pixels() == forward);
        // Outline in the pen colour; filled tools fill with the brush colour.
        if (tool == 2 || tool == 3) {
            // (40,90) lies on the left edge; only the rectangle tools 2 and 3 are checked there.
            EXPECT_EQ(At(40, 90), kBlack);
        }
        // The centre is red only for the filled tools 3 and 5.
        EXPECT_EQ(At(100, 90), tool == 3 || tool == 5 ? kRed : kWhite);
        EXPECT_EQ(At(20, 20), kWhite);
    }
}

TEST_F(MemoTest, PenStrokeStaysOnTheImage) {
    TAttrMemo& m = Open();
    ASSERT_TRUE(m.NewDib(100, 80, 16));
    m.State.LineWidth = 1;
    // The stroke runs to x = 300 on a 100-wide image. It is drawn up to column 99, and the image
    // keeps its size.
    Drag(0, 10, 40, 300, 40);  // leaves the image on the right
    EXPECT_EQ(m.State.Width(), 100);
    EXPECT_EQ(At(10, 40), kBlack);
    EXPECT_EQ(At(99, 40), kBlack);
    // A one-pixel width leaves the row below white.
    EXPECT_EQ(At(50, 41), kWhite);
    EXPECT_TRUE(m.State.Changed);
}

TEST_F(MemoTest, FillChangesTheSurfaceUnlessItIsAlreadyTheFillColour) {
    TAttrMemo& m = Open();
    ASSERT_TRUE(m.NewDib(120, 90, 16));
    Drag(2, 20, 20, 80, 60);
    const gdi::Raster before = Pixels();
    // Cleared so the white-on-white fill can be checked as changing nothing.
    m.State.Changed = false;
    m.State.BrushColor = 1;  // white on white
    Drag(1, 5, 5, 5, 5);
    EXPECT_TRUE(Pixels() == before);
    m.State.BrushColor = 10;
    // The red fill stays inside the black outline drawn at (20,20) to (80,60).
    Drag(1, 50, 40, 50, 40);  // inside the rectangle
    EXPECT_EQ(At(50, 40), kRed);
    EXPECT_EQ(At(5, 5), kWhite);
    EXPECT_EQ(At(20, 40), kBlack);
}

TEST_F(MemoTest, LineBarAcceptsClicksFromXTwoAndColourBarPicksOnlyItsCells) {
    TAttrMemo& m = Open();
    const struct {
        int x, width;
    } rows[] = {{0, 0},  {1, 0},  {2, 1},  {6, 1},   {7, 2},  {12, 2},
                {13, 3}, {47, 7}, {48, 9}, {76, 12}, {77, 0}, {99, 0}};
    for (const auto& r : rows) EXPECT_EQ(TLineBar::WidthAt(r.x), r.width) << r.x;
    m.State.LineWidth = 2;
    // Clicks where WidthAt gives 0 leave the width at 2.
    Mouse(WM_LBUTTONDOWN, 0, 10, m.LineBar);
    Mouse(WM_LBUTTONDOWN, 1, 10, m.LineBar);
    EXPECT_EQ(m.State.LineWidth, 2);
    Mouse(WM_LBUTTONDOWN, 2, 10, m.LineBar);
    EXPECT_EQ(m.State.LineWidth, 1);

    TPaletteWindow& bar = *m.ColourBar;
    ASSERT_GT(bar.CellWidth, 0);
    // Cell n starts at CellWidth * n; + 1 lands inside cell 10 for the pen and cell 3 for the
    // brush.
    Mouse(WM_LBUTTONDOWN, bar.CellWidth * 10 + 1, 5, &bar);
    EXPECT_EQ(m.State.PenColor, 10);
    Mouse(WM_RBUTTONDOWN, bar.CellWidth * 3 + 1, 5, &bar);
    EXPECT_EQ(m.State.BrushColor, 3);
    const owl::TRect ind = bar.IndicatorRect();
    // Clicks on the indicator change neither colour.
    Mouse(WM_LBUTTONDOWN, ind.left + 5, 5, &bar);
    Mouse(WM_RBUTTONDOWN, ind.left + 5, 5, &bar);
    EXPECT_EQ(m.State.PenColor, 10);
    EXPECT_EQ(m.State.BrushColor, 3);
}

// ---- an independent reader --------------------------------------------------


bool HavePillow() { return karvo_testing::PythonHasModule("PIL.Image"); }

TEST_F(MemoTest, PillowReadsTheStoredMemoWithItsSizeDepthPaletteAndPixels) {
    // Needs python3 with PIL.Image; otherwise the test is skipped, not failed.
    if (!HavePillow()) GTEST_SKIP() << "python3-pil not installed";
    TAttrMemo& m = Open(1, 90, 70);
    m.State.BrushColor = 13;
    // A filled rectangle from (10,10) to (50,40) with brush 13, then a stroke along y = 60.
    Drag(3, 10, 10, 50, 40);
    Drag(0, 5, 60, 80, 60);
    Answer(IDOK, "メモの内容を保存しますか？");
    m.SendMessage(WM_COMMAND, MEMO_STORE);
    ASSERT_TRUE(MemoExists());
    gdi::Dib ours;
    ASSERT_TRUE(gdi::LoadBmpFile(MemoFile(), ours));
    // 16 colours are stored at 4 bits per pixel, which the decoding below relies on.
    ASSERT_EQ(ours.bits, 4);

    const fs::path out = root_.path() / "pil.txt";
    win::ProgramRun run;
    // The script writes the mode and size, the first 48 palette values (16 RGB entries), and then
    // each row's indices.
    run.argv = {karvo_testing::Python3(), "-c",
                "import sys\n"
                "from PIL import Image\n"
                "im = Image.open(sys.argv[1])\n"
                "pal = im.getpalette()[:48]\n"
                "w, h = im.size\n"
                "lines = ['%s %d %d' % (im.mode, w, h), ','.join(map(str, pal))]\n"
                "lines += [' '.join(str(im.getpixel((x, y))) for x in range(w)) for y in range(h)]\n"
                "open(sys.argv[2], 'w').write('\\n'.join(lines) + '\\n')\n",
                win::MapPath(MemoFile()).string(), out.string()};
    ASSERT_EQ(win::RunProgram(run), 0);
    // "P" is the palette mode for 4-bit input.
    std::string expect = "P 90 70\n";
    for (int i = 0; i < 16; ++i) {
        const RGBQUAD q = ours.colors[static_cast<size_t>(i)];
        expect += (i ? "," : "") + std::to_string(q.rgbRed) + "," + std::to_string(q.rgbGreen) + "," +
                  std::to_string(q.rgbBlue);
    }
    expect += "\n";
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 90; ++x) {
            // Rows are stored bottom-up, so row y is at 69 - y. Even x is in the high nibble and
            // odd x in the low, for example x = 5 is byte 2, low nibble.
            const size_t row = static_cast<size_t>(69 - y) * ours.stride();
            const uint8_t byte = ours.data[row + static_cast<size_t>(x / 2)];
            expect += (x ? " " : "") + std::to_string(x % 2 ? byte & 0x0F : byte >> 4);
        }
        expect += "\n";
    }
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), expect);
    // And the indices are the drawn colours: blue fill, black outline and stroke.
    EXPECT_EQ(ours.Pixel(30, 25), static_cast<COLORREF>(owl::TColor(0, 0, 255)));
    EXPECT_EQ(ours.Pixel(10, 25), static_cast<COLORREF>(kBlack));
    EXPECT_EQ(ours.Pixel(40, 60), static_cast<COLORREF>(kBlack));
    EXPECT_EQ(ours.Pixel(85, 5), static_cast<COLORREF>(kWhite));
}

}  // namespace
