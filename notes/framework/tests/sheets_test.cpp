// Tests of the note's sheet windows over a recording source: what they answer
// the sheet library, the keys, both deletion runs with the scripted answers,
// the notification to the note, the focus, and the part-delete dialog.
#include "notefw/sheets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "gridlayout.h"
#include "helpctx.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "notefw/delpartdlg.h"
#include "notefw/note.h"
#include "owl/module.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

// A source of `rows` items (ids 1, 2, ...) in one column, recording what the
// sheets ask of a deletion.
class TItems : public TSheetData {
public:
    // Keeps the row count that bounds the item cells, the cell texts and the titles; the source
    // always reports two columns.
    explicit TItems(int rows) : rows_(rows) {}
    // Each call the sheets make into a deletion is recorded in order as "begin", "delete N", "end
    // true/false" or "hook"; the tests compare the whole list.
    std::vector<std::string> log;
    std::set<int> failing;              // ids whose deletion fails
    std::map<int, std::string> errors;  // error texts of failing ids
    // Ids whose title comes back empty; the tests show that the sheets then delete without asking.
    std::set<int> untitled;
    // Returned by ConfirmEach; when false, the mark sheet asks one plain question and deletes only
    // the cursor item, ignoring the marks.
    bool each = true;
    int hook = -1;  // -1: no hook; else the hook returns true and sets done to this
    bool endFails = false;  // the end of a run reports failure (a collected deletion refused)
    // Ids whose DeleteItem succeeded.
    std::set<int> deleted;

    short GetColCount() override { return 2; }
    short GetRowCount() override { return static_cast<short>(rows_); }
    // Only column 0 below the row count holds an item, so a column-1 cell, even a marked one, is
    // never deleted and a Delete key there does nothing.
    bool IsItemCell(const CELL* c) override { return c->row < rows_ && c->col == 0; }
    // Column 0 gives "item" and other columns "col", followed by row + 1, so row 2, column 1 reads
    // "col3"; rows past the count leave the buffer untouched.
    void GetCellText(const CELL* c, char* out, int size) override {
        if (c->row < rows_)
            std::snprintf(out, static_cast<size_t>(size), "%s%d", c->col ? "col" : "item", c->row + 1);
    }
    bool CanDelete() override { return true; }
    bool ConfirmEach() override { return each; }
    // With hook below 0 this answers false and the sheets run their own deletion; otherwise only
    // "hook" is logged and the hook's value becomes done, which decides whether the marks and the
    // note change.
    bool DeleteHook(owl::TWindow*, int* done) override {
        if (hook < 0) return false;
        log.push_back("hook");
        *done = hook;
        return true;
    }
    // Ids are row + 1, so row 0 holds id 1.
    int GetItemId(const CELL* c) override { return c->row + 1; }
    // A failing id copies its text from errors; map's operator[] yields an empty text for a
    // failing id without an entry, and the tests show the sheets then use their own
    // "このパートは削除できません。".
    bool DeleteItem(int id, char* error, int size) override {
        log.push_back("delete " + std::to_string(id));
        if (failing.count(id)) {
            std::snprintf(error, static_cast<size_t>(size), "%s", errors[id].c_str());
            return false;
        }
        deleted.insert(id);
        return true;
    }
    // Gives "パート" plus the id, or an empty title for ids in untitled.
    void GetItemTitle(int id, char* out, int size) override {
        std::snprintf(out, static_cast<size_t>(size), "%s",
                      untitled.count(id) ? "" : ("パート" + std::to_string(id)).c_str());
    }
    const char* GetTitle() override { return "テストリスト"; }
    void BeginDelete() override { log.push_back("begin"); }
    // Logs the flag the sheet passed but answers only from endFails, so a run whose deletions all
    // succeeded can still report failure at its end.
    bool EndDelete(bool ok) override {
        log.push_back(std::string("end ") + (ok ? "true" : "false"));
        return !endFails;
    }

private:
    int rows_;
};

// A note with a menu sheet (tab kind 0) and a mark sheet (kind 1); each
// refresh (ChangeSheet) is counted.
class TSheetNote : public TNote {
public:
    // The fixed 900 by 640 size is set before Create so that the sheet rectangle is the same in
    // every test.
    TSheetNote(owl::TWindow* parent, owl::TModule* module) : TNote(parent, 1, module) {
        Attr.W = 900;
        Attr.H = 640;
    }
    TMenuSheet* menu = nullptr;
    TMarkSheet* marks = nullptr;
    int refreshes = 0;

    HMENU LoadNoteMenu(bool) override { return nullptr; }
    // Adds two tabs whose first target value (0 or 1) reaches ChangeSheet as Kind, and creates
    // both sheets over the same rectangle with WS_VISIBLE cleared, so that only the one
    // ChangeSheet shows is visible.
    void CreateSheets(TSheetInfo* layouts, TMenuControl* strip) override {
        TMenuTab tab;
        tab.SetText("menu", 0, TMenuTab::Normal, RGB(0xC0, 0xC0, 0xC0));
        tab.SetTarget(0, 0);
        strip->Add(tab);
        tab.SetText("marks", 0, TMenuTab::Normal, RGB(0xC0, 0xC0, 0xC0));
        tab.SetTarget(1, 0);
        strip->Add(tab);
        const owl::TRect r = NoteDraw->GetSheetRect();
        menu = new TMenuSheet(this, r, layouts, 1, nullptr);
        marks = new TMarkSheet(this, r, layouts, 1, nullptr);
        menu->Attr.Style &= ~WS_VISIBLE;
        marks->Attr.Style &= ~WS_VISIBLE;
        menu->Create();
        marks->Create();
    }
    // Each call is counted; the tests read the count as proof that a deletion notified the note.
    // Kind 1 selects the mark sheet, and any other kind the menu sheet.
    void ChangeSheet(TMenuTab& newTab, TMenuTab&) override {
        ++refreshes;
        if (Sheet) Sheet->Show(SW_HIDE);
        Sheet = newTab.Kind == 1 ? static_cast<TBSheet*>(marks) : static_cast<TBSheet*>(menu);
        Sheet->Show(SW_SHOW);
    }
    bool GetIniFileName(char[260]) override { return false; }
};

class SheetsTest : public ::testing::Test {
protected:
    // The scripted user, the screen size, the host folders, the default sheet layouts and the tab
    // colour setting are all prepared before any window is created.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        win::SetScreenMetrics({1024, 768});
        hostenv::Reset();
        helpctx::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(gridlayout::WriteDefaultLayouts(hostenv::FolderPath(XS_PATH_SHEET)));
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", 0));
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 1000;
        frame_->Attr.H = 700;
        app_->SetMainWindow(frame_);
        ASSERT_TRUE(frame_->Create());
        note_ = new TSheetNote(frame_, &module_);
        ASSERT_TRUE(note_->Create());
        // Set back to zero so that the tests count only the refreshes their own keys cause, not
        // any caused by creating the note.
        note_->refreshes = 0;
    }
    void TearDown() override {
        delete note_;
        app_.reset();
    }
    // Marks rows of column 0 (and any other cells) in this order.
    void Mark(const std::vector<CELL>& cells) {
        // ToggleMark flips a cell, so listing a cell twice would leave it unmarked.
        for (const CELL& c : cells) note_->marks->ToggleMark(c);
    }
    // lParam 1 is a repeat count of one.
    void Key(owl::TWindow* w, UINT vk) { w->SendMessage(WM_KEYDOWN, vk, 1); }
    // Each message box becomes "caption|text|flags" in the order shown; 36 is MB_YESNO (4) plus
    // MB_ICONQUESTION (32), and 16 is MB_ICONERROR.
    std::vector<std::string> Boxes() {
        std::vector<std::string> out;
        for (const auto& b : owl::ScriptedUser().MessageBoxes())
            out.push_back(b.caption + "|" + b.text + "|" + std::to_string(b.flags));
        return out;
    }
    static CELL Cell(int row, int col) { return CELL{static_cast<int16_t>(row), static_cast<int16_t>(col)}; }

    // Declared first, so the temporary host root is built before and destroyed after the module
    // and the application.
    karvo_testing::TempHostRoot root_;
    owl::TModule module_{"SheetNote", false};
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TSheetNote* note_ = nullptr;
};

TEST_F(SheetsTest, SheetsAnswerTheSheetLibraryFromTheirSourceAndLayout) {
    TMenuSheet& m = *note_->menu;
    TMarkSheet& k = *note_->marks;
    EXPECT_EQ(m.GetSheetId(), 998);
    EXPECT_EQ(k.GetSheetId(), 999);
    EXPECT_STREQ(m.GetClassName(), "TMSheet");
    EXPECT_STREQ(k.GetClassName(), "TNSheet");
    EXPECT_EQ(m.Attr.Style & (WS_BORDER | WS_VSCROLL), static_cast<DWORD>(WS_BORDER | WS_VSCROLL));
    EXPECT_EQ(m.GetColCount(), 1);  // no source
    short span[2];
    m.GetColSpan(3, span);
    EXPECT_EQ(span[1], 3);
    EXPECT_EQ(m.GetPrintTitle(), nullptr);
    char text[16] = "x";
    m.GetText(0, 0, text, sizeof text);
    EXPECT_STREQ(text, "");
    EXPECT_NE(m.GetLayout(), nullptr);
    EXPECT_NE(m.GetLayout(), m.GetPrintLayout());

    TItems three(3);
    m.SetSheetData(&three);
    // A source shorter than 24 rows does not shrink the sheet; one of 40 rows grows it to 40.
    EXPECT_EQ(m.GetRowMax(), 24);  // a source with 3 rows still shows 24
    EXPECT_EQ(m.GetColCount(), 2);
    m.GetText(2, 1, text, sizeof text);
    EXPECT_STREQ(text, "col3");
    // Only the low 16 bits of 0x10001 are taken as the row, so this reads row 1, column 0, which
    // is "item2".
    m.GetPrintText(0x10000 + 1, 0, text, sizeof text);  // row and column as 16-bit values
    EXPECT_STREQ(text, "item2");
    EXPECT_STREQ(m.GetPrintTitle(), "テストリスト");
    EXPECT_EQ(m.GetRowCount(), 3);
    TItems many(40);
    k.SetSheetData(&many);
    EXPECT_EQ(k.GetRowMax(), 40);
    m.SetSheetData(nullptr);
    EXPECT_EQ(m.GetRowMax(), 24);  // a null source keeps the rows
}

TEST_F(SheetsTest, HomeEndAndEscapeKeepTheColumnAndGiveTheFocusBack) {
    TMenuSheet& m = *note_->menu;
    // Row max 24 ensures that rows 5 and 7 exist before any source is set.
    m.ChangeRowMaxInto(24);
    m.MoveCellTo(Cell(5, 0), false, false);
    Key(&m, VK_END);  // without a source nothing happens
    EXPECT_EQ(m.GetCell().row, 5);
    TItems three(3), none(0);
    m.SetSheetData(&three);
    m.MoveCellTo(Cell(5, 1), false, false);
    // End moves to the source's last row (3 rows give row 2) and keeps the cursor column.
    Key(&m, VK_END);
    EXPECT_EQ(m.GetCell().row, 2);
    EXPECT_EQ(m.GetCell().col, 1);
    m.MoveCellTo(Cell(7, 1), false, false);
    Key(&m, VK_HOME);
    EXPECT_EQ(m.GetCell().row, 0);
    EXPECT_EQ(m.GetCell().col, 1);
    m.MoveCellTo(Cell(7, 1), false, false);
    m.SetSheetData(&none);
    // With an empty source, End lands on row 0, not on a negative row.
    Key(&m, VK_END);
    EXPECT_EQ(m.GetCell().row, 0);
    Key(&m, VK_DOWN);  // other keys are the sheet library's
    EXPECT_EQ(m.GetCell().row, 1);
    m.SetFocus();
    Key(&m, VK_ESCAPE);
    EXPECT_EQ(::GetFocus(), note_->GetHandle());
    TMarkSheet& k = *note_->marks;
    k.SetSheetData(&three);
    k.MoveCellTo(Cell(0, 1), false, false);
    Key(&k, VK_END);
    EXPECT_EQ(k.GetCell().row, 2);
    Key(&k, VK_SPACE);  // marks stay the sheet library's
    // Space marks the cursor cell, as the sheet library does.
    EXPECT_EQ(k.GetMarkCnt(), 1);
}

TEST_F(SheetsTest, MenuSheetDeletesTheCursorItemAfterItsQuestion) {
    TMenuSheet& m = *note_->menu;
    TItems items(4);
    items.failing = {2, 3};
    items.errors = {{2, "使用中です。"}};
    items.untitled = {4};
    m.SetSheetData(&items);
    struct Case {
        int row, col;
        int answer;  // 0: no question expected
        std::vector<std::string> log;
        std::vector<std::string> boxes;
        int refreshes;
    } cases[] = {
        {0, 1, 0, {}, {}, 0},  // not an item cell: nothing
        {0, 0, IDNO, {}, {"削除の確認|パート1を削除しますか？|36"}, 0},
        {0, 0, IDYES, {"begin", "delete 1", "end true"}, {"削除の確認|パート1を削除しますか？|36"}, 1},
        {1,
         0,
         IDYES,
         {"begin", "delete 2", "end false"},
         {"削除の確認|パート2を削除しますか？|36", "エラー|使用中です。|16"},
         0},
        {2,
         0,
         IDYES,
         {"begin", "delete 3", "end false"},
         {"削除の確認|パート3を削除しますか？|36", "エラー|このパートは削除できません。|16"},
         0},
        {3, 0, 0, {"begin", "delete 4", "end true"}, {}, 1},  // an empty title deletes without a question
    };
    // Each case starts afresh: the scripted answers, the log and the refresh count are cleared,
    // the note takes the focus, and then the cursor moves and Delete is pressed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        // An answer of 0 scripts nothing, since no question is expected in that case.
        if (c.answer) owl::ScriptedUser().AnswerMessageBox(c.answer, "削除の確認");
        items.log.clear();
        note_->refreshes = 0;
        note_->SetFocus();
        m.MoveCellTo(Cell(c.row, c.col), false, false);
        Key(&m, VK_DELETE);
        EXPECT_EQ(items.log, c.log);
        EXPECT_EQ(Boxes(), c.boxes);
        EXPECT_EQ(note_->refreshes, c.refreshes);
        // After a Delete on an item cell the focus is on the sheet, while a non-item cell leaves
        // it on the note that was focused before.
        EXPECT_EQ(::GetFocus(), c.col == 1 ? note_->GetHandle() : m.GetHandle());
    }
}

TEST_F(SheetsTest, ALongTitleIsCutSoThatTheQuestionFitsWithoutSplittingACharacter) {
    class TLong : public TItems {
    public:
        TLong() : TItems(1) {}
        // The title repeats 画地 past 600 bytes and is cut by the buffer size, so that, as the
        // comment notes, its last byte is a lead byte.
        void GetItemTitle(int, char* out, int size) override {
            std::string t;
            while (t.size() < 600) t += "画地";
            std::snprintf(out, static_cast<size_t>(size), "%s",
                          t.c_str());  // 511 bytes: a lead byte at the end
        }
    } items;
    note_->menu->SetSheetData(&items);
    owl::ScriptedUser().AnswerMessageBox(IDNO, "削除の確認");
    Key(note_->menu, VK_DELETE);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    const std::string q = owl::ScriptedUser().MessageBoxes()[0].text;
    const std::string tail = SHEET_QUESTION_ONE;
    EXPECT_LE(q.size(), static_cast<size_t>(SHEETDATA_QUESTIONSIZE - 1));
    ASSERT_GT(q.size(), tail.size());
    EXPECT_EQ(q.substr(q.size() - tail.size()), tail);
    // 494 bytes are 247 two-byte characters; the title alternates 画 and 地, so the 247th character
    // is 画 and the last four bytes before the tail read 地画.
    EXPECT_EQ(q.size(), 494 + tail.size());  // 247 whole characters of the title
    EXPECT_EQ(q.substr(q.size() - tail.size() - 4, 4), "地画");
}

TEST_F(SheetsTest, MarkSheetAsksPerItemAndDeleteAllStopsTheQuestionsNotTheFailures) {
    TMarkSheet& k = *note_->marks;
    TItems items(8);
    // After すべて消去 every different failure is still told once.
    items.failing = {4, 5, 6};
    items.errors = {{4, "不動産番号を削除できませんでした。"}, {5, "不動産番号を削除できませんでした。"}};
    k.SetSheetData(&items);
    // Ids 1, 3, 4, 5 and 6 are items; the marked cell at row 1, column 1 is not, so id 2 is never
    // asked about.
    Mark({Cell(0, 0), Cell(1, 1), Cell(2, 0), Cell(3, 0), Cell(4, 0), Cell(5, 0)});  // (1,1) holds no item
    std::vector<std::string> titles;
    // Reads control 200 of each part-delete dialog, which holds the item title shown.
    auto title = owl::Do([&](owl::TDialog& d) {
        char buf[64] = {};
        ::GetDlgItemText(d.GetHandle(), 200, buf, sizeof buf);
        titles.push_back(buf);
    });
    // Answers are consumed in order: Yes (6) for パート1, then 101 (すべて消去) for パート3, after which 4, 5
    // and 6 are deleted without dialogs.
    owl::ScriptedUser().AnswerDialog("DELPARTDLG", {title, owl::Press(6)});
    owl::ScriptedUser().AnswerDialog("DELPARTDLG", {title, owl::Press(101)});
    k.SetFocus();
    Key(&k, VK_DELETE);
    EXPECT_EQ(titles, (std::vector<std::string>{"パート1", "パート3"}));
    EXPECT_EQ(items.log, (std::vector<std::string>{"begin", "delete 1", "delete 3", "delete 4", "delete 5",
                                                   "delete 6", "end true"}));
    // Ids 4 and 5 fail with the same text, which is shown once; id 6 fails with no text and gets
    // the default message.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"エラー|不動産番号を削除できませんでした。|16",
                                                 "エラー|このパートは削除できません。|16"}));
    // No scripted answer is left over, so exactly two dialogs appeared.
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    EXPECT_EQ(k.GetMarkCnt(), 0);
    EXPECT_EQ(note_->refreshes, 1);
    EXPECT_EQ(::GetFocus(), k.GetHandle());
    // The help context the dialog pushed (51402) has been popped, leaving only the note's.
    EXPECT_TRUE(helpctx::Stack() == std::vector<int>{NOTE_HELPCONTEXT});
    EXPECT_EQ(helpctx::UnbalancedPops(), 0);
    const auto pushes = hostenv::CallsNamed("WINSHELPPUSH");
    ASSERT_FALSE(pushes.empty());
    EXPECT_EQ(pushes.back().args, std::vector<std::string>{"51402"});
}

// A source that deletes at the end of the run and cannot: both sheets show
// their deletion error box, the mark sheet also after すべて消去; the menu
// sheet then leaves the note as it was.
TEST_F(SheetsTest, AFailedEndOfTheRunShowsTheDeletionErrorBox) {
    TItems items(4);
    items.endFails = true;
    TMarkSheet& k = *note_->marks;
    k.SetSheetData(&items);
    // Ids 1 and 3 are marked; 101 deletes both without a second dialog.
    Mark({Cell(0, 0), Cell(2, 0)});
    owl::ScriptedUser().AnswerDialog("DELPARTDLG", {owl::Press(101)});
    k.SetFocus();
    Key(&k, VK_DELETE);
    EXPECT_EQ(items.log, (std::vector<std::string>{"begin", "delete 1", "delete 3", "end true"}));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"エラー|このパートは削除できません。|16"});
    // The mark sheet still notifies the note once after the failed end.
    EXPECT_EQ(note_->refreshes, 1);

    owl::ScriptedUser().Reset();
    owl::ScriptedUser().SetEcho(false);
    items.log.clear();
    note_->refreshes = 0;
    TMenuSheet& m = *note_->menu;
    m.SetSheetData(&items);
    m.MoveCellTo(Cell(1, 0), false, false);
    owl::ScriptedUser().AnswerMessageBox(IDYES, "削除の確認");
    Key(&m, VK_DELETE);
    EXPECT_EQ(items.log, (std::vector<std::string>{"begin", "delete 2", "end true"}));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"削除の確認|パート2を削除しますか？|36",
                                                 "エラー|このパートは削除できません。|16"}));
    // The menu sheet does not notify the note when the end of the run fails.
    EXPECT_EQ(note_->refreshes, 0);
}

TEST_F(SheetsTest, NoKeepsAnItemCancelEndsTheRunAndTheNoteStillRefreshes) {
    TMarkSheet& k = *note_->marks;
    TItems items(8);
    items.failing = {1};
    k.SetSheetData(&items);
    // Ids 1 to 5 are marked, and the scripted answers are in call order: Yes for 1, OK for the
    // error box that follows its failed deletion, No for 2, Yes for 3, and Cancel (2) at 4, so 5
    // is never asked about.
    Mark({Cell(0, 0), Cell(1, 0), Cell(2, 0), Cell(3, 0), Cell(4, 0)});
    owl::ScriptedUser().AnswerDialog("DELPARTDLG", {owl::Press(6)});
    owl::ScriptedUser().AnswerMessageBox(IDOK, "エラー");
    owl::ScriptedUser().AnswerDialog("DELPARTDLG", {owl::Press(7)});
    owl::ScriptedUser().AnswerDialog("DELPARTDLG", {owl::Press(6)});
    owl::ScriptedUser().AnswerDialog("DELPARTDLG", {owl::Press(2)});
    Key(&k, VK_DELETE);
    EXPECT_EQ(items.log, (std::vector<std::string>{"begin", "delete 1", "delete 3", "end true"}));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"エラー|このパートは削除できません。|16"});
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    // Cancel still clears every mark, and the note is refreshed once.
    EXPECT_EQ(k.GetMarkCnt(), 0);
    EXPECT_EQ(note_->refreshes, 1);
}

TEST_F(SheetsTest, WithoutConfirmEachOnlyTheCursorItemIsDeletedAfterAPlainQuestion) {
    TMarkSheet& k = *note_->marks;
    TItems items(5);
    items.each = false;
    items.untitled = {4};
    k.SetSheetData(&items);
    Mark({Cell(0, 0), Cell(1, 0)});
    // The marks on rows 0 and 1 are ignored; only the cursor item, id 3, is deleted.
    k.MoveCellTo(Cell(2, 0), false, false);
    owl::ScriptedUser().AnswerMessageBox(IDYES, "データの削除");
    Key(&k, VK_DELETE);
    EXPECT_EQ(items.log, (std::vector<std::string>{"begin", "delete 3", "end true"}));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"データの削除|パート3を削除します。よろしいですか？|36"});
    // The marks are cleared even though their items were kept.
    EXPECT_EQ(k.GetMarkCnt(), 0);

    items.log.clear();
    owl::ScriptedUser().Reset();
    k.MoveCellTo(Cell(3, 0), false, false);  // an empty title: no question
    Key(&k, VK_DELETE);
    EXPECT_EQ(items.log, (std::vector<std::string>{"begin", "delete 4", "end true"}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(SheetsTest, ADeleteHookDecidesWhetherTheMarksAndTheNoteChange) {
    TMarkSheet& k = *note_->marks;
    TItems items(5);
    k.SetSheetData(&items);
    Mark({Cell(0, 0), Cell(1, 0)});
    items.hook = 0;
    // A done value of 0 logs only "hook", with no begin, delete or end, and leaves the two marks,
    // the note and the focus as they were.
    Key(&k, VK_DELETE);
    EXPECT_EQ(items.log, std::vector<std::string>{"hook"});
    EXPECT_EQ(k.GetMarkCnt(), 2);
    EXPECT_EQ(note_->refreshes, 0);
    EXPECT_EQ(::GetFocus(), k.GetHandle());
    items.hook = 1;
    // A done value of 1 clears the marks and refreshes the note without any deletion calls.
    Key(&k, VK_DELETE);
    EXPECT_EQ(k.GetMarkCnt(), 0);
    EXPECT_EQ(note_->refreshes, 1);
    EXPECT_EQ(items.log, (std::vector<std::string>{"hook", "hook"}));
}

TEST_F(SheetsTest, ThePartDeleteDialogGivesItsButtonsAndTheFocusBack) {
    const std::filesystem::path png =
        std::filesystem::path(KARVO_BUILD_DIR) / "notes/framework/delpart_dialog.png";
    // Removed first, so the existence check at the end proves that this run wrote the picture.
    std::filesystem::remove(png);
    struct Case {
        int button, result;
    } cases[] = {{6, 6}, {101, 1}, {7, 7}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        std::string shown;
        // While the dialog is open, this checks its caption, the title in control 200 and that its
        // help context 51402 is on top of the stack.
        std::vector<owl::DialogStep> steps = {owl::Do([&](owl::TDialog& d) {
            char buf[64] = {};
            ::GetDlgItemText(d.GetHandle(), 200, buf, sizeof buf);
            shown = buf;
            ::GetWindowText(d.GetHandle(), buf, sizeof buf);
            EXPECT_STREQ(buf, "パートの消去");
            EXPECT_EQ(helpctx::Stack().back(), 51402);
        })};
        if (c.button == 101) {
            std::string error;
            steps.push_back(owl::Do([&](owl::TDialog& d) {
                ASSERT_TRUE(owl::WriteWindowPng(d.GetHandle(), png.string(), &error));
            }));
        }
        steps.push_back(owl::Press(c.button));
        owl::ScriptedUser().AnswerDialog("DELPARTDLG", steps);
        note_->marks->SetFocus();
        EXPECT_EQ(ExecDelPartDlg(note_, "見本町1番1 (一筆地) [2026/01/10]"), c.result);
        EXPECT_EQ(shown, "見本町1番1 (一筆地) [2026/01/10]");
        // The focus returns to the window that held it before the dialog, and the help stack
        // returns to the note's context alone.
        EXPECT_EQ(::GetFocus(), note_->marks->GetHandle());
        EXPECT_EQ(helpctx::Stack(), std::vector<int>{NOTE_HELPCONTEXT});
    }
    EXPECT_TRUE(std::filesystem::exists(png));
    owl::ScriptedUser().AnswerDialog("DELPARTDLG", {owl::Press(6)});
    EXPECT_EQ(ExecDelPartDlg(note_, ""), 6);  // an empty title works as usual
}

}  // namespace
