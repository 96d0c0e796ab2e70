// Tests of the system note on the sample system binder: the module entry
// without a data-version check, the tab strip from the program blocks, the
// sheets of the tabs, the program and part cells with opening and deleting,
// the jump to the host's selected part, the marked parts handed to the host,
// the menus, each menu command's outside calls and the two maintenance
// commands reached through the menu.
#include "sysnote/systemnote.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "binder/model.h"
#include "binderdata.h"
#include "bindervault.h"
#include "gridlayout.h"
#include "helpctx.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/menus.h"
#include "notefw/launch.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "owl/scripted_user.h"
#include "partmenus.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

using Texts = std::vector<std::string>;
using sysnote::SYSTAB_PARTS;
using sysnote::SYSTAB_PROGRAMS;
constexpr const char* kBinder = "C:\\BINDERS\\SYSTEM";

class TTestNote : public SystemNote {
public:
    using SystemNote::SystemNote;
    int Count() const { return PartCount; }
    const char* Status() const { return StatusText; }
    TMenuControl& Strip() { return *MenuControl; }
    TBSheet* Shown() const { return Sheet; }
    HMENU Menu() {
        if (!NoteMenu) SetupMenu();
        return NoteMenu;
    }
};

std::string CallText(const hostenv::Call& c) {
    std::string s = c.name;
    for (const std::string& a : c.args) s += " " + (a.rfind("0x", 0) == 0 ? std::string("*") : a);
    return s;
}

Texts Names(const binder::NameTable& t) {
    Texts out;
    for (const auto& r : t) out.push_back(r.name);
    return out;
}

class SystemNoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        win::SetScreenMetrics({1024, 768});
        hostenv::Reset();
        helpctx::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(gridlayout::WriteDefaultLayouts(hostenv::FolderPath(XS_PATH_SHEET)));
    }
    void TearDown() override {
        delete note_;
        note_ = nullptr;
        app_.reset();
        binder::CloseOpenBinder();
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(true);
        hostenv::Reset();
    }
    void OpenBinder(const binder::Fixture& f = binder::SystemSampleBinder()) {
        ASSERT_TRUE(f.Write(kBinder));
        ASSERT_NE(binder::OpenHostBinder(kBinder), nullptr);
        hostenv::ClearCalls();
    }
    void MakeFrame() {
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 1000;
        frame_->Attr.H = 700;
        app_->SetMainWindow(frame_);
        ASSERT_TRUE(frame_->Create());
    }
    void OpenNote(const binder::Fixture& f = binder::SystemSampleBinder()) {
        OpenBinder(f);
        MakeFrame();
        note_ = new TTestNote(frame_);
        ASSERT_TRUE(note_->Create());
    }
    static std::string Cell(::TSheetData& s, int row, int col) {
        char buf[SHEETDATA_TEXTSIZE] = "x";
        const CELL c{static_cast<int16_t>(row), static_cast<int16_t>(col)};
        s.GetCellText(&c, buf, sizeof buf);
        return buf;
    }
    // The calls since the last clear whose names start with one of `names`.
    static Texts CallsOf(std::initializer_list<const char*> names) {
        Texts out;
        for (const auto& c : hostenv::Calls())
            for (const char* name : names)
                if (c.name.rfind(name, 0) == 0) out.push_back(CallText(c));
        return out;
    }
    // The date the sample gives a part.
    static std::string DateOf(DWORD part) {
        const binder::Fixture sample = binder::SystemSampleBinder();
        const binder::Part* p = sample.model().FindPart(part);
        return p ? p->date : std::string();
    }
    static Texts HostSelection() {
        XS_KarvoData host;
        Texts out;
        for (int i = 0; i < host.GetSelPartCnt(); ++i) out.push_back(std::to_string(host.GetSelPart(i)));
        return out;
    }

    karvo_testing::TempHostRoot root_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TTestNote* note_ = nullptr;
};

// Only note 21 opens, and it never looks at or writes a note data version:
// a binder whose note version items would make every other note refuse opens.
TEST_F(SystemNoteTest, OnlyNoteTwentyOneOpensWithoutAVersionCheck) {
    binder::Fixture f = binder::SystemSampleBinder();
    for (DWORD item = 210; item <= 214; ++item) f.DataVersion(item, 7);
    OpenBinder(f);
    MakeFrame();
    for (int id : {16, 17, 18, 19, 20, 22}) EXPECT_EQ(CREATEKARVOCHILD(id, frame_), nullptr) << id;
    owl::TWindow* w = CREATEKARVOCHILD(21, frame_);
    ASSERT_NE(w, nullptr);
    auto* note = dynamic_cast<SystemNote*>(w);
    ASSERT_NE(note, nullptr);
    delete w;
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    binder::CloseOpenBinder();
    for (DWORD item = 210; item <= 214; ++item) EXPECT_EQ(TBinderObj(kBinder).GetDWord(item), 7u) << item;
}

// The strip: each program block's title and its "既存" in colour 27, a break,
// then "総合既存" in colour 28 over all parts; a binder without program blocks
// has the break and "総合既存" only.
TEST_F(SystemNoteTest, TabStripFromTheProgramBlocks) {
    struct Tab {
        std::string text;
        int layout, width, kind, menu, colour;
    };
    auto strip = [](TTestNote& n) {
        std::vector<Tab> out;
        for (int i = 0; i < n.Strip().Count; ++i) {
            const TMenuTab& t = n.Strip().Tabs[i];
            if (t.IsBreak()) {
                out.push_back({"|", t.Layout, 0, 0, 0, 0});
                continue;
            }
            const int colour = t.Color == n.TabColours[0] ? 27 : t.Color == n.TabColours[1] ? 28 : 0;
            out.push_back({t.Name, t.Layout, t.WidthClass, t.Kind, t.MenuIndex, colour});
        }
        return out;
    };
    auto same = [](const std::vector<Tab>& a, const std::vector<Tab>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].text != b[i].text ||
                (a[i].text != "|" &&
                 (a[i].layout != b[i].layout || a[i].width != b[i].width || a[i].kind != b[i].kind ||
                  a[i].menu != b[i].menu || a[i].colour != b[i].colour)))
                return false;
        return true;
    };
    OpenNote();
    ASSERT_NE(note_->TabColours[0], note_->TabColours[1]);
    EXPECT_STREQ(note_->Status(), "システムノート");
    const std::vector<Tab> sample = {
        {"名称・コード", 0, 1, 0, 0, 27},
        {"既存", 1, 0, 1, 0, 27},
        {"登記", 0, 1, 0, 1, 27},
        {"既存", 1, 0, 1, 1, 27},
        {"建物", 0, 1, 0, 2, 27},
        {"既存", 1, 0, 1, 2, 27},
        {"|", 2, 0, 0, 0, 0},
        {"総合既存", 1, 1, 1, 1000, 28},
    };
    EXPECT_TRUE(same(strip(*note_), sample));

    delete note_;
    note_ = nullptr;
    app_.reset();
    binder::CloseOpenBinder();
    binder::Fixture empty;
    empty.DataType(binder::kSystemDataType);
    OpenNote(empty);
    EXPECT_TRUE(same(strip(*note_), {{"|", 2, 0, 0, 0, 0}, {"総合既存", 1, 1, 1, 1000, 28}}));
    note_->SelectTab(SYSTAB_PARTS, 1000, -1, -1);
    EXPECT_EQ(note_->Shown(), note_->PartSheet);
    EXPECT_EQ(note_->Count(), 0);
}

// Program tabs show the program sheet (no part count), part tabs the part
// sheet with the marks cleared and the count of their rows; each tab keeps
// its cursor cell.
TEST_F(SystemNoteTest, TabsShowTheirSheetsAndKeepTheirCells) {
    OpenNote();
    TTestNote& n = *note_;
    const struct {
        int kind, menu;
        TBSheet* sheet;
        int count;
    } cases[] = {
        {SYSTAB_PARTS, 0, n.PartSheet, 2},       {SYSTAB_PROGRAMS, 1, n.ProgramSheet, 0},
        {SYSTAB_PARTS, 1000, n.PartSheet, 4},    {SYSTAB_PARTS, 2, n.PartSheet, 1},
        {SYSTAB_PROGRAMS, 0, n.ProgramSheet, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        n.SelectTab(c.kind, c.menu, -1, -1);
        EXPECT_EQ(n.Shown(), c.sheet);
        EXPECT_TRUE(c.sheet->IsWindowVisible());
        EXPECT_EQ(n.Count(), c.count);
        EXPECT_EQ(::GetFocus(), c.sheet->GetHandle());
    }
    // The other sheet is hidden.
    EXPECT_FALSE(n.PartSheet->IsWindowVisible());

    n.SelectTab(SYSTAB_PARTS, 1000, 2, 0);
    n.PartSheet->ToggleMark(CELL{1, 0});
    EXPECT_EQ(n.PartSheet->GetMarkCnt(), 1);
    n.SelectTab(SYSTAB_PARTS, 0, -1, -1);  // same kind: the sheet stays shown
    EXPECT_TRUE(n.PartSheet->IsWindowVisible());
    EXPECT_EQ(n.PartSheet->GetMarkCnt(), 0);
    n.SelectTab(SYSTAB_PARTS, 1000, -1, -1);
    EXPECT_EQ(n.PartSheet->GetCell().row, 2);
}

// The program cells name their programs; opening one selects the program and
// its part in the host (an empty cell does nothing). The part cells give
// name, program and date (the full name over all parts) and open the part.
TEST_F(SystemNoteTest, ProgramAndPartCellsAndOpening) {
    OpenNote();
    TTestNote& n = *note_;
    n.Programs->MenuIndex = 0;
    EXPECT_EQ((Texts{Cell(*n.Programs, 0, 0), Cell(*n.Programs, 0, 1), Cell(*n.Programs, 1, 0)}),
              (Texts{"名称コード表", "法務局コード表", ""}));
    n.Programs->MenuIndex = 1;
    EXPECT_EQ((Texts{Cell(*n.Programs, 0, 0), Cell(*n.Programs, 0, 1)}), (Texts{"登記目的コード表", ""}));

    n.Parts->MenuIndex = 0;
    EXPECT_EQ(n.Parts->GetRowCount(), 2);
    EXPECT_EQ((Texts{Cell(*n.Parts, 1, 0), Cell(*n.Parts, 1, 1), Cell(*n.Parts, 1, 2), Cell(*n.Parts, 2, 0)}),
              (Texts{"法務局", "法務局コード表", DateOf(2), ""}));
    EXPECT_STREQ(n.Parts->GetTitle(), "既存パートリスト");
    short span[2] = {};
    n.Parts->GetColSpan(0, span);
    EXPECT_EQ(span[0], 0);
    EXPECT_EQ(span[1], 2);
    n.Parts->MenuIndex = sysnote::SYSMENU_ALLPARTS;
    EXPECT_EQ(n.Parts->GetRowCount(), 4);
    EXPECT_STREQ(n.Parts->GetTitle(), "総合既存パートリスト");
    char title[SHEETDATA_TEXTSIZE];
    n.Parts->GetItemTitle(3, title, sizeof title);
    EXPECT_EQ(std::string(title), "土地登記目的 (登記目的コード表) [" + DateOf(3) + "]");

    const struct {
        int kind, menu, row, col;
        Texts calls;
    } cases[] = {
        {SYSTAB_PROGRAMS,
         0,
         0,
         1,
         {"XS_KarvoData::SetSelProgramNo 91", "XS_KarvoData::SetSelPart", "XS_KarvoData::Goto 5"}},
        {SYSTAB_PROGRAMS, 1, 0, 1, {}},
        {SYSTAB_PARTS,
         1000,
         3,
         0,
         {"XS_KarvoData::SetSelProgramNo 93", "XS_KarvoData::SetSelPart", "XS_KarvoData::Goto 5"}},
        {SYSTAB_PARTS, 2, 1, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.menu) + "/" + std::to_string(c.row));
        n.SelectTab(c.kind, c.menu, c.row, c.col);
        hostenv::ClearCalls();
        n.OpenItem();
        EXPECT_EQ(CallsOf({"XS_KarvoData::SetSel", "XS_KarvoData::Goto"}).size(), c.calls.size());
        Texts calls = CallsOf({"XS_KarvoData::SetSel", "XS_KarvoData::Goto"});
        for (size_t i = 0; i < std::min(calls.size(), c.calls.size()); ++i)
            EXPECT_EQ(calls[i].rfind(c.calls[i], 0), 0u) << calls[i];
    }
}

// Deleting: part 0 is no work, a read-only part is refused with the note's
// own text, an unknown part with the binder library's text, another goes.
TEST_F(SystemNoteTest, DeletingPartsAndTheReadOnlyText) {
    binder::Fixture f = binder::SystemSampleBinder();
    f.ReadOnly(2);
    OpenNote(f);
    TTestNote& n = *note_;
    char error[SHEETDATA_QUESTIONSIZE];
    EXPECT_TRUE(n.Parts->DeleteItem(0, error, sizeof error));
    EXPECT_STREQ(error, "");
    EXPECT_FALSE(n.Parts->DeleteItem(2, error, sizeof error));
    EXPECT_STREQ(error, "このパートは読取専用です。");
    EXPECT_FALSE(n.Parts->DeleteItem(99, error, sizeof error));
    EXPECT_STRNE(error, "");
    EXPECT_STREQ(error, WINS32GETLASTERRSTRING());
    EXPECT_TRUE(n.Parts->DeleteItem(3, error, sizeof error));
    n.Parts->MenuIndex = sysnote::SYSMENU_ALLPARTS;
    EXPECT_EQ(n.Parts->GetRowCount(), 3);
    // A cut buffer never splits the text's double-byte characters.
    char small[6];
    EXPECT_FALSE(n.Parts->DeleteItem(2, small, sizeof small));
    EXPECT_STREQ(small, "この");
}

// The host's selected part is shown on its block's part tab at its row, and
// the host selection is cleared.
TEST_F(SystemNoteTest, OpensOnTheHostsSelectedPart) {
    OpenBinder();
    DWORD part = 3;  // 土地登記目的, block 登記
    XS_KarvoData().SetSelPart(&part, 1);
    MakeFrame();
    note_ = new TTestNote(frame_);
    ASSERT_TRUE(note_->Create());
    EXPECT_EQ(note_->GetSelTabKind(), SYSTAB_PARTS);
    EXPECT_EQ(note_->GetSelTabMenu(), 1);
    EXPECT_EQ(note_->PartSheet->GetCell().row, 0);
    EXPECT_EQ(note_->GetCurrentPartNo(), 3u);
    EXPECT_EQ(XS_KarvoData().GetSelPartCnt(), 0);
}

// Marked parts go to the host only from a part tab; a program tab and a part
// tab without marks give their errors and 0.
TEST_F(SystemNoteTest, MarkToHostSelection) {
    OpenNote();
    TTestNote& n = *note_;
    auto errors = [] {
        Texts out;
        for (const auto& c : hostenv::CallsNamed("I_AUTOMSG")) out.push_back(c.args.at(1));
        return out;
    };
    n.SelectTab(SYSTAB_PROGRAMS, 0, -1, -1);
    hostenv::ClearCalls();
    EXPECT_EQ(n.MarkToHostSelection(), 0);
    EXPECT_EQ(errors(), Texts{"既存パートを選択して下さい。"});
    EXPECT_EQ(n.GetCurrentPartNo(), 0u);

    n.SelectTab(SYSTAB_PARTS, 1000, -1, -1);
    hostenv::ClearCalls();
    EXPECT_EQ(n.MarkToHostSelection(), 0);
    EXPECT_EQ(errors(), Texts{"マークして下さい。"});

    n.PartSheet->ToggleMark(CELL{3, 0});
    n.PartSheet->ToggleMark(CELL{1, 0});
    hostenv::ClearCalls();
    EXPECT_EQ(n.MarkToHostSelection(), 2);
    EXPECT_TRUE(errors().empty());
    Texts selected = HostSelection();
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (Texts{"2", "4"}));
}

// The items of each popup of both menus, the host's among them: the system
// popup's (every other note offered), and the printer set-up, the only item
// of the conditions popup. The pen menu leaves out the bureau import and the
// accelerators of the popup titles.
TEST_F(SystemNoteTest, MenusHoldTheNoteAndHostItemsPerPopup) {
    MakeFrame();
    owl::TModule module("sysnote", false, false);
    const karvo_testing::MenuPopups full = {
        {"ｼｽﾃﾑ(&S)",
         {1001, 1002, 1003, 1004, 9002, 9000, 9018, 9019, 9057, 9004, 9005, 9006, 9007, 9008, 9021}},
        {"編集(&E)", {1011, 1012, 1999, 1998}},
        {"条件(&J)", {9054}},
        {"印刷(&P)", {1090, 1091}},
        {"ﾍﾙﾌﾟ(&H)", {1100, 1101, 1102, 1103}},
    };
    EXPECT_EQ(karvo_testing::PopupIds(module.FindMenu("SYSNOTE")), full);
    const karvo_testing::MenuPopups pen = {
        {"ｼｽﾃﾑ", full[0].second}, {"編集", {1011, 1012, 1999}}, {"条件", {9054}},
        {"印刷", {1090, 1091}},   {"ﾍﾙﾌﾟ", full[4].second},
    };
    EXPECT_EQ(karvo_testing::PopupIds(module.FindMenu("SYSNOTE_PEN")), pen);
    const owl::TMenuTemplate* menu = module.FindMenu("SYSNOTE");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->items[1].popup[2].text, "c登記の目的（土地登記） 調整(&C)...");
    EXPECT_EQ(menu->items[1].popup[3].text, "法務局 調整(&H)...");
    EXPECT_EQ(menu->items[2].popup[0].text, "ﾌﾟﾘﾝﾀの設定(&R)...");
}

// The menu's check mark of 1004 follows the host setting, both when loaded
// and when 1004 turns it over; the tab state goes to SYSNOTE.INI of the
// note-settings folder.
TEST_F(SystemNoteTest, AutoSaveMarkAndTheNoteIni) {
    OpenBinder();
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 1));
    MakeFrame();
    note_ = new TTestNote(frame_);
    ASSERT_TRUE(note_->Create());
    ASSERT_NE(note_->Menu(), nullptr);
    EXPECT_TRUE(GetMenuState(note_->Menu(), 1004, MF_BYCOMMAND) & MF_CHECKED);
    for (bool on : {false, true}) {
        note_->CmCommand(1004);
        EXPECT_EQ(XGETPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 9), on ? 1 : 0);
        EXPECT_EQ((GetMenuState(note_->Menu(), 1004, MF_BYCOMMAND) & MF_CHECKED) != 0, on);
    }
    char path[260] = {};
    ASSERT_TRUE(note_->GetIniFileName(path));
    EXPECT_EQ(std::string(path), HostFolder(XS_PATH_NOTEINI) + "\\SYSNOTE.INI");
    note_->SelectTab(SYSTAB_PARTS, 1000, 2, 0);
    note_->SaveTabState();
    EXPECT_TRUE(std::filesystem::is_regular_file(win::MapPath(path)));
}

// Each command's outside calls, in order; afterwards the focus is back on the
// current sheet.
TEST_F(SystemNoteTest, EachCommandMakesItsOutsideCalls) {
    OpenNote();
    TTestNote& n = *note_;
    n.SelectTab(SYSTAB_PARTS, 1000, 1, 0);
    n.PartSheet->ToggleMark(CELL{0, 0});
    n.PartSheet->ToggleMark(CELL{2, 0});
    owl::ScriptedUser().AnswerMessageBox(IDYES, "ﾊﾟｰﾄ入力ﾃﾞｰﾀの印刷");
    owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "シートの印刷");
    const struct {
        int id;
        Texts calls;
    } cases[] = {
        {1001, {"ADDON:SYSTEMLOCATIONDIALOG storageinfo *"}},
        {1002, {"ADDON:SYSTEMCAPACITYDIALOG storageinfo *"}},
        {1003, {"XS_KarvoData::SaveBinder 4"}},
        {1004, {"XWRITEPRIVATEPROFILEINT Karvo AutoSaveBinder 1"}},
        {1011, {"WINSHELPPUSH 51240", "XCW_TOOL::SortPart * 2", "WINSHELPPOP"}},
        {1090, {"XS_KarvoData::SetSelPart", "WINSHELPPUSH 51268", "EXTPRINTPART 2 1 3", "WINSHELPPOP"}},
        {1091, {"WINSHELPPUSH", "WINSHELPPOP"}},
        {1100, {"WINSHELP * 51228"}},
        {1101, {"WINSHELP * 59393"}},
        {1102, {"WINSHELP * 59424"}},
        {1103, {"XS_KARVOVERSIONDLG * 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        hostenv::ClearCalls();
        frame_->SetFocus();
        ::SendMessage(n.GetHandle(), WM_COMMAND, static_cast<WPARAM>(c.id), 0);
        size_t next = 0;
        for (const auto& call : hostenv::Calls())
            if (next < c.calls.size() && CallText(call).rfind(c.calls[next], 0) == 0) ++next;
        EXPECT_EQ(next, c.calls.size()) << (next < c.calls.size() ? c.calls[next] : "");
        EXPECT_EQ(::GetFocus(), n.PartSheet->GetHandle());
    }
    // The two questions asked: the part print with its count, the sheet print.
    Texts texts;
    for (const auto& b : owl::ScriptedUser().MessageBoxes()) texts.push_back(b.text);
    EXPECT_EQ(texts, (Texts{"2個のパートが選択されています。\nプリンタに出力しますか？",
                            "総合既存パートリストを印刷しますか？"}));
}

// 1090 without marks says so and prints nothing; 1012 deletes the cursor
// part through the sheet's deletion after the part-delete question.
TEST_F(SystemNoteTest, PrintWithoutMarksAndDeleteThroughTheSheet) {
    OpenNote();
    TTestNote& n = *note_;
    n.SelectTab(SYSTAB_PARTS, 1000, 3, 0);
    hostenv::ClearCalls();
    ::SendMessage(n.GetHandle(), WM_COMMAND, 1090, 0);
    EXPECT_TRUE(hostenv::CallsNamed("EXTPRINTPART").empty());
    ASSERT_EQ(hostenv::CallsNamed("I_AUTOMSG").size(), 1u);
    EXPECT_EQ(hostenv::CallsNamed("I_AUTOMSG")[0].args.at(1), "マークして下さい。");

    owl::ScriptedUser().AnswerDialog("DELPARTDLG", {owl::Press(6)});
    hostenv::ClearCalls();
    ::SendMessage(n.GetHandle(), WM_COMMAND, 1012, 0);
    owl::PumpMessages();
    EXPECT_EQ(CallsOf({"XCooWins::DelPart"}), Texts{"XCooWins::DelPart 4"});
    EXPECT_EQ(n.Parts->GetRowCount(), 3);
}

// 1999 through the menu: Yes runs the whole forward adjustment on the system
// tables and stores them; with Shift held the question is the reverse one.
TEST_F(SystemNoteTest, TermAdjustmentThroughTheMenu) {
    OpenNote();
    owl::ScriptedUser().AnswerMessageBox(IDYES, "c登記の目的（土地登記） 調整");
    ::SendMessage(note_->GetHandle(), WM_COMMAND, 1999, 0);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].flags & MB_TYPEMASK,
              static_cast<unsigned>(MB_YESNOCANCEL));
    TBCooNs saved(kBinder);
    const auto& t = saved.model().name_tables;
    EXPECT_EQ(Names(t.at(51)), (Texts{"土地表題登記", "地目変更登記", "分筆登記"}));
    EXPECT_EQ(Names(t.at(52)), (Texts{"申請書の写し", "調査報告書", "登録済証", "地積測量図", "登記識別情報",
                                      "本人確認情報", "職印証明書"}));
    EXPECT_EQ(Names(t.at(62)), (Texts{"居宅", "店舗", "発電所"}));
    EXPECT_EQ(Names(t.at(63)), (Texts{"木造", "れんが造"}));
    EXPECT_EQ(Names(t.at(64)), (Texts{"かわらぶき", "スレートぶき", "亜鉛メッキ鋼板ぶき"}));

    owl::ScriptedUser().Reset();
    owl::ScriptedUser().SetEcho(false);
    owl::ScriptedUser().SetKeyDown(VK_SHIFT, true);
    owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "c登記の目的（土地登記） 調整");
    ::SendMessage(note_->GetHandle(), WM_COMMAND, 1999, 0);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text.rfind("(注意)　Shiftキーが押されていたため", 0), 0u);
    EXPECT_EQ(Names(TBCooNs(kBinder).model().name_tables.at(51))[0], "土地表題登記");
}

// The commands work on the system data the binder refers to when it is not
// system data itself; a binder with neither asks nothing and changes nothing.
TEST_F(SystemNoteTest, CommandsUseTheReferredSystemDataOrDoNothing) {
    constexpr const char* kSys = "C:\\BINDERS\\SYSDATA";
    ASSERT_TRUE(binder::SystemSampleBinder().Write(kSys));
    binder::Fixture referring;
    referring.Program(90, "名称コード表").Menu(0, "名称・コード", {90, 0}).DataType(0, kSys);
    OpenNote(referring);
    owl::ScriptedUser().AnswerMessageBox(IDNO, "c登記の目的（土地登記） 調整");
    ::SendMessage(note_->GetHandle(), WM_COMMAND, 1999, 0);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    {
        TBCooNs sys(kSys);
        EXPECT_EQ(Names(sys.model().name_tables.at(51))[0], "土地表題登記");
        EXPECT_EQ(Names(sys.model().name_tables.at(52))[0], "申請書副本");  // purpose only
    }
    EXPECT_TRUE(TBCooNs(kBinder).model().name_tables.empty());

    delete note_;
    note_ = nullptr;
    app_.reset();
    binder::CloseOpenBinder();
    owl::ScriptedUser().Reset();
    owl::ScriptedUser().SetEcho(false);
    binder::Fixture alone;
    alone.Program(90, "名称コード表").Menu(0, "名称・コード", {90, 0});
    OpenNote(alone);
    for (int id : {1999, 1998}) ::SendMessage(note_->GetHandle(), WM_COMMAND, static_cast<WPARAM>(id), 0);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    EXPECT_TRUE(hostenv::CallsNamed("TBCooNs::Save").empty());
}

// 1998 through the menu: after the question the local list is imported (the
// support software is not installed): the listed code renames its row, the
// others are appended in code order, and the note says where they came from.
TEST_F(SystemNoteTest, BureauImportThroughTheMenu) {
    OpenNote();
    const std::string list = HostFolder(XS_PATH_SHEET) + "\\homukyo9.csv";
    {
        std::ofstream out(win::MapPath(list), std::ios::binary);
        out << "番号,コード,区分,名称,住所,電話\r\n"
            << "1,120,a,大阪法務局,x,y\r\n"
            << "2,105,a,札幌法務局,x,y\r\n"
            << "3,99,a,古い局,x,y\r\n";
    }
    owl::ScriptedUser().AnswerMessageBox(IDYES, "法務局 調整");
    ::SendMessage(note_->GetHandle(), WM_COMMAND, 1998, 0);
    Texts texts;
    for (const auto& b : owl::ScriptedUser().MessageBoxes()) texts.push_back(b.text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].rfind("「法務局」に全国の法務局情報", 0), 0u);
    EXPECT_EQ(texts[1].rfind("法務省提供の「申請書作成支援ソフト」からの取得は行えなかった為", 0), 0u);
    TBCooNs saved(kBinder);
    const binder::NameTable& t49 = saved.model().name_tables.at(49);
    Texts rows;
    for (const auto& r : t49) rows.push_back(std::to_string(r.code) + " " + r.name);
    EXPECT_EQ(rows, (Texts{"1 東京法務局", "2 横浜地方法務局", "105 札幌法務局", "120 大阪法務局"}));

    // A second run asks the second question (codes of 100 or more exist); No ends it.
    owl::ScriptedUser().Reset();
    owl::ScriptedUser().SetEcho(false);
    owl::ScriptedUser().AnswerMessageBox(IDYES, "法務局 調整", "「法務局」に全国");
    owl::ScriptedUser().AnswerMessageBox(IDNO, "法務局 調整", "「法務局」で既に100以降");
    ::SendMessage(note_->GetHandle(), WM_COMMAND, 1998, 0);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes().size(), 2u);
}

}  // namespace
