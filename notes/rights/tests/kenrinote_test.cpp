// Tests of the rights note on the rights sample binder: the module entry, the
// tab strip from the program blocks, the jump to the host's selected part,
// opening program, part and registry-book cells, deletions, the marked parts
// handed to the host (1040, 1051), the register refresh and the command
// table with the menu.
#include "rightsnote/kenrinote.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "binder/model.h"
#include "binderdata.h"
#include "bindervault.h"
#include "computeprefs.h"
#include "condset.h"
#include "doclist.h"
#include "gridlayout.h"
#include "helpctx.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/menus.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "owl/scripted_user.h"
#include "partmenus.h"
#include "rightsnote/menus.h"
#include "siblings/siblings.h"
#include "win/runtime.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

using Texts = std::vector<std::string>;
// The fixture writes the binder here, and OpenHostBinder opens it from the same path.
constexpr const char* kBinder = "C:\\BINDERS\\RIGHTS";

// Parts of the rights sample in creation order.
enum : DWORD { kLand1 = 1, kHouse1 = 2, kLand2 = 3, kTransfer = 4, kSurvey = 5, kFixedMortgage = 6 };

// Exposes the note's protected state to the tests. Cursor casts the shown sheet, so the tests
// check Shown() for null before they call it. Menu builds the note menu on first use.
class TTestNote : public KenriNote {
public:
    using KenriNote::KenriNote;
    TBSheet* Shown() const { return Sheet; }
    const char* Heading() const { return StatusText; }
    int Count() const { return PartCount; }
    HMENU Menu() {
        if (!NoteMenu) SetupMenu();
        return NoteMenu;
    }
    CELL Cursor() const { return static_cast<TMSheet*>(Sheet)->GetCell(); }
};

// Builds one comparable line, for example "XS_KarvoData::Goto 5".
std::string Line(const hostenv::Call& c) {
    std::string s = c.name;
    for (const std::string& a : c.args) s += " " + a;
    return s;
}

// The calls of these names, in order, as "NAME arg ...".
Texts CallsOf(const Texts& names) {
    // Keeps the recorded order of all calls whose names are in the list, so the tests can compare
    // order across several names.
    Texts out;
    for (const hostenv::Call& c : hostenv::Calls())
        for (const std::string& n : names)
            if (c.name == n) out.push_back(Line(c));
    return out;
}

class RightsNoteTest : public ::testing::Test {
protected:
    // Each test starts with a silent scripted user, a 1024×768 screen, a fresh host record and
    // help context, and the default grid layouts that the note's sheets read from the sheet
    // folder.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        win::SetScreenMetrics({1024, 768});
        hostenv::Reset();
        helpctx::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(gridlayout::WriteDefaultLayouts(hostenv::FolderPath(XS_PATH_SHEET)));
    }
    // The note is deleted before the application and the binder. The loops call TearDown
    // themselves, so note_ is set to null to keep the automatic TearDown from deleting it twice.
    void TearDown() override {
        delete note_;
        note_ = nullptr;
        app_.reset();
        binder::CloseOpenBinder();
        owl::ScriptedUser().SetEcho(true);
    }
    // The binder's condition block is set to conditions_, which the entry test expects
    // GETJYOUKENPTR to return.
    void OpenBinder(const binder::Fixture& f = binder::RightsSampleBinder()) {
        ASSERT_TRUE(f.Write(kBinder));
        TBCooNs* bd = binder::OpenHostBinder(kBinder);
        ASSERT_NE(bd, nullptr);
        bd->jyouken = &conditions_;
    }
    void MakeFrame() {
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 1000;
        frame_->Attr.H = 700;
        app_->SetMainWindow(frame_);
        ASSERT_TRUE(frame_->Create());
        // The host is told the frame's handle as its main window.
        hostenv::SetMainWindow(frame_->GetHandle());
    }
    void OpenNote(const binder::Fixture& f = binder::RightsSampleBinder()) {
        OpenBinder(f);
        MakeFrame();
        note_ = new TTestNote(frame_);
        ASSERT_TRUE(note_->Create());
        // The creation calls are cleared, so each test sees only its own calls.
        hostenv::ClearCalls();
    }
    // Shows a tab with the cursor on (row, col), marking `marked` rows of column 0.
    void Show(int kind, int menu, int row, int col, const std::vector<int>& marked = {}) {
        // Marks go on column 0 of each listed row. The calls are cleared afterwards, so the
        // marking and the tab change are not counted.
        note_->SelectTab(kind, menu, row, col);
        if (!marked.empty()) {
            auto* sheet = dynamic_cast<TMarkSheet*>(note_->Shown());
            ASSERT_NE(sheet, nullptr);
            for (int r : marked) sheet->ToggleMark(CELL{static_cast<int16_t>(r), 0});
        }
        hostenv::ClearCalls();
    }
    // SendMessage handles the command before it returns, except where a handler posts messages.
    void Run(unsigned id) { note_->SendMessage(WM_COMMAND, id, 0); }
    static std::string Cell(::TSheetData& s, int row, int col) {
        // The buffer starts as "x", so a GetCellText call that wrote nothing would show up as "x"
        // rather than "".
        char buf[SHEETDATA_TEXTSIZE] = "x";
        const CELL c{static_cast<int16_t>(row), static_cast<int16_t>(col)};
        s.GetCellText(&c, buf, sizeof buf);
        return buf;
    }

    // Declared first, so it is destroyed after every other member.
    karvo_testing::TempHostRoot root_;
    TJyouken conditions_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TTestNote* note_ = nullptr;
};

// ---- the entry ------------------------------------------------------------------

TEST_F(RightsNoteTest, OnlyNoteNineteenOpensAfterItsDataVersionWithTheConditionsHandedFirst) {
    // Notes 18 and 20 give null and hand no conditions. Note 19 creates a KenriNote and raises the
    // binder's dword 213 from 0 to 1.
    OpenBinder();
    MakeFrame();
    hostenv::ClearCalls();
    EXPECT_EQ(CREATEKARVOCHILD(18, frame_), nullptr);
    EXPECT_EQ(CREATEKARVOCHILD(20, frame_), nullptr);
    EXPECT_TRUE(hostenv::CallsNamed("SETJYOUKENPTR").empty());
    EXPECT_EQ(TBinderObj(kBinder).GetDWord(213), 0u);
    owl::TWindow* w = CREATEKARVOCHILD(19, frame_);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(dynamic_cast<KenriNote*>(w), nullptr);
    EXPECT_EQ(TBinderObj(kBinder).GetDWord(213), 1u);
    EXPECT_EQ(GETJYOUKENPTR(), &conditions_);
    // The condition block goes to the condition library before the note's
    // sources ask the host for the binder.
    const auto& calls = hostenv::Calls();
    // set starts at calls.size(), which means none was found, and records the first SETJYOUKENPTR.
    // lastBinder records the last binder query.
    size_t set = calls.size(), lastBinder = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == "SETJYOUKENPTR" && set == calls.size()) set = i;
        if (calls[i].name == "XS_KarvoData::GetBCooNs") lastBinder = i;
    }
    ASSERT_LT(set, calls.size());
    EXPECT_LT(set, lastBinder);
    EXPECT_EQ(calls[set].args, Texts{"set"});
    delete w;
}

TEST_F(RightsNoteTest, ANewerRightsDataVersionIsRefusedBeforeTheConditionsAreHanded) {
    // Dword 213 set to 2 makes creation fail without handing the conditions, and the stored value
    // stays 2.
    binder::Fixture f = binder::RightsSampleBinder();
    f.DataVersion(213, 2);
    OpenBinder(f);
    MakeFrame();
    hostenv::ClearCalls();
    EXPECT_EQ(CREATEKARVOCHILD(19, frame_), nullptr);
    EXPECT_TRUE(hostenv::CallsNamed("SETJYOUKENPTR").empty());
    EXPECT_EQ(TBinderObj(kBinder).GetDWord(213), 2u);
}

// ---- the strip --------------------------------------------------------------------

struct TabWant {
    const char* text;  // nullptr: a break
    int layout, width, kind, menu;
};

// A break is checked only by IsBreak. Every other tab must match name, layout, width, kind and
// menu, and have the colour RIGHTSTAB_COLOUR.
void ExpectStrip(const TMenuControl& strip, const std::vector<TabWant>& want) {
    ASSERT_EQ(strip.Count, static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const TMenuTab& t = strip.Tabs[i];
        if (!want[i].text) {
            EXPECT_TRUE(t.IsBreak());
            continue;
        }
        EXPECT_STREQ(t.Name, want[i].text);
        EXPECT_EQ(t.Layout, want[i].layout);
        EXPECT_EQ(t.WidthClass, want[i].width);
        EXPECT_EQ(t.Kind, want[i].kind);
        EXPECT_EQ(t.MenuIndex, want[i].menu);
        EXPECT_EQ(t.Color, RIGHTSTAB_COLOUR);
    }
}

// The sample has three blocks. Only block 1's twin carries kind 2, where the others carry 1, which
// matches the registry choice in BuildMenuTabs.
TEST_F(RightsNoteTest, TheStripHasATabPairPerProgramBlockAndTheSecondBlocksExistingTabIsTheRegistryBook) {
    OpenNote();
    EXPECT_STREQ(note_->Heading(), "権利ノート:見本町権利");
    ExpectStrip(note_->GetMenuControl(), {{"現場属性", 0, 2, 99, 1001},
                                          {nullptr},
                                          {"権利調査", 0, 1, 0, 0},
                                          {"既存", 1, 0, 1, 0},
                                          {"登記簿", 0, 1, 0, 1},
                                          {"既存", 1, 0, 2, 1},
                                          {"権利登記", 0, 1, 0, 2},
                                          {"既存", 1, 0, 1, 2},
                                          {nullptr},
                                          {"総合既存", 1, 2, 1, 1000},
                                          {nullptr},
                                          {nullptr},
                                          {"申請書既存", 1, 1, 4, 1002},
                                          {"定型文書", 0, 1, 5, 1003},
                                          {"既存", 1, 0, 4, 1003}});
}

TEST_F(RightsNoteTest, ABinderWithoutProgramBlocksKeepsOnlyTheFixedTabs) {
    // This fixture has one program and no blocks, so only the fixed tabs are left, with the
    // attribute tab's break next to the tail's first break.
    binder::Fixture f;
    f.Program(4, "土地登記簿");
    OpenNote(f);
    ExpectStrip(note_->GetMenuControl(), {{"現場属性", 0, 2, 99, 1001},
                                          {nullptr},
                                          {nullptr},
                                          {"総合既存", 1, 2, 1, 1000},
                                          {nullptr},
                                          {nullptr},
                                          {"申請書既存", 1, 1, 4, 1002},
                                          {"定型文書", 0, 1, 5, 1003},
                                          {"既存", 1, 0, 4, 1003}});
}

// Each tab must show its own sheet and report its count. The attribute tab comes last, so the pane
// is still visible after the loop.
TEST_F(RightsNoteTest, TabsShowTheirSheetsAndTheRegistryBookCells) {
    OpenNote();
    TTestNote& n = *note_;
    const struct {
        int kind, menu;
        TBSheet* sheet;
        int count;
    } tabs[] = {
        {RIGHTSTAB_PARTS, 1000, n.PartSheet, 6},     {RIGHTSTAB_PARTS, 2, n.PartSheet, 2},
        {RIGHTSTAB_REGISTRY, 1, n.RegistrySheet, 3}, {RIGHTSTAB_FILES, 1002, n.FileSheet, 0},
        {RIGHTSTAB_PROGRAMS, 2, n.ProgramSheet, 0},  {RIGHTSTAB_PROGRAMLIST, 1003, n.ProgramListSheet, 0},
        {MENUTAB_DEFAULT_KIND, 1001, nullptr, 0},
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.menu);
        n.SelectTab(t.kind, t.menu, -1, -1);
        EXPECT_EQ(n.Shown(), t.sheet);
        EXPECT_EQ(n.Count(), t.count);
    }
    EXPECT_TRUE(n.AttrPane->IsWindowVisible());
    // Registry book: the name (or "..."), then a circle or a dash per slot.
    const Texts want = {"見本町一丁目1番",
                        "○ ",
                        "○ ",
                        "－ ",
                        "見本町一丁目2番",
                        "○ ",
                        "－ ",
                        "－ ",
                        "...",
                        "－ ",
                        "－ ",
                        "－ ",
                        "",
                        "",
                        "",
                        ""};
    Texts seen;
    // Four rows cover the three groups plus one row past them, which the bounds check leaves
    // empty.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) seen.push_back(Cell(*n.Registry, row, col));
    EXPECT_EQ(seen, want);
    n.Programs->MenuIndex = 2;
    EXPECT_EQ((Texts{Cell(*n.Programs, 0, 0), Cell(*n.Programs, 0, 1), Cell(*n.Programs, 1, 1)}),
              (Texts{"所有権移転", "抵当権設定", ""}));
    n.Parts->MenuIndex = 1000;
    // The date comes from the model, so the expected title does not depend on when the fixture was
    // written.
    const std::string date = XS_KarvoData().GetBCooNs()->model().FindPart(kHouse1)->date;
    ASSERT_FALSE(date.empty());
    EXPECT_EQ((Texts{Cell(*n.Parts, 1, 0), Cell(*n.Parts, 1, 1), Cell(*n.Parts, 1, 2)}),
              (Texts{"見本町一丁目1番の建物", "建物登記簿", date}));
    char title[SHEETDATA_TEXTSIZE];
    n.Parts->GetItemTitle(kHouse1, title, sizeof title);
    EXPECT_EQ(std::string(title), "1番の建物 (建物登記簿) [" + date + "]");
    EXPECT_STREQ(n.Parts->GetTitle(), "総合既存パートリスト");
    EXPECT_STREQ(n.Registry->GetTitle(), "登記簿パートリスト");
}

// ---- the jump to the host's selected part ----------------------------------------------

TEST_F(RightsNoteTest, TheNoteOpensOnTheTabOfTheHostsSelectedPart) {
    // The host selection is set before Create, so the jump in SetupWindow sees it. A col of -1
    // means the column is not checked.
    const struct {
        const char* name;
        DWORD part;
        int kind, menu, row, col;
    } cases[] = {
        {"a registry-book building: its group's row, the slot's column", kHouse1, RIGHTSTAB_REGISTRY, 1, 0,
         1},
        {"a registry-book land of the second group", kLand2, RIGHTSTAB_REGISTRY, 1, 1, 0},
        {"a part of a menu program: its row of the block's parts", kFixedMortgage, RIGHTSTAB_PARTS, 2, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenBinder();
        MakeFrame();
        const DWORD part = c.part;
        XS_KarvoData().SetSelPart(&part, 1);
        note_ = new TTestNote(frame_);
        ASSERT_TRUE(note_->Create());
        EXPECT_EQ(note_->GetSelTabKind(), c.kind);
        EXPECT_EQ(note_->GetSelTabMenu(), c.menu);
        ASSERT_NE(note_->Shown(), nullptr);
        EXPECT_EQ(note_->Cursor().row, c.row);
        if (c.col >= 0) {
            EXPECT_EQ(note_->Cursor().col, c.col);
        }
        // The selection is expected to be empty after the jump in every case, including the
        // parts-tab case.
        EXPECT_TRUE(hostenv::CurrentSelection().parts.empty());
        // Each case tears down and reopens the binder, so the cases do not share a note.
        TearDown();
    }
}

TEST_F(RightsNoteTest, APartOfNoMenuLeavesTheSelectionAndTheFirstTab) {
    binder::Fixture f = binder::RightsSampleBinder();
    // The fixture adds this part outside every menu; the note must leave it in the host's
    // selection.
    const DWORD loose = f.Part(99, "その他");
    OpenBinder(f);
    MakeFrame();
    XS_KarvoData().SetSelPart(&loose, 1);
    note_ = new TTestNote(frame_);
    ASSERT_TRUE(note_->Create());
    EXPECT_EQ(hostenv::CurrentSelection().parts, std::vector<DWORD>{loose});
}

// ---- opening cells --------------------------------------------------------------------

TEST_F(RightsNoteTest, OpeningProgramPartAndRegistryBookCells) {
    // Each case lists the expected calls and the host's program and item afterwards; 0 means
    // nothing was selected.
    const struct {
        const char* name;
        int kind, menu, row, col;
        Texts calls;  // XBNDNRINPUTDLG, the host selection and Goto, in order
        int program;
        DWORD item;
    } cases[] = {
        {"a program with an open part goes to the part",
         RIGHTSTAB_PROGRAMS,
         2,
         0,
         0,
         {"XS_KarvoData::SetSelProgramNo 14", "XS_KarvoData::SetSelPart [4] 1", "XS_KarvoData::Goto 5"},
         14,
         0},
        {"register program 15 without a part opens its input dialog",
         RIGHTSTAB_PROGRAMS,
         2,
         0,
         1,
         {"XBNDNRINPUTDLG 0 15 bd note"},
         0,
         0},
        {"another program without a part goes to the program",
         RIGHTSTAB_PROGRAMS,
         0,
         0,
         1,
         {"XS_KarvoData::SetSelProgramNo 21", "XS_KarvoData::SetSelPart [] 0", "XS_KarvoData::Goto 4"},
         21,
         0},
        {"an empty program cell does nothing", RIGHTSTAB_PROGRAMS, 1, 1, 1, {}, 0, 0},
        {"a register part opens the input dialog on it",
         RIGHTSTAB_PARTS,
         2,
         0,
         0,
         {"XBNDNRINPUTDLG 4 14 bd note"},
         0,
         0},
        {"another part goes to the part",
         RIGHTSTAB_PARTS,
         1000,
         4,
         0,
         {"XS_KarvoData::SetSelProgramNo 20", "XS_KarvoData::SetSelPart [5] 1", "XS_KarvoData::Goto 5"},
         20,
         0},
        {"a registry-book cell with a part",
         RIGHTSTAB_REGISTRY,
         1,
         0,
         1,
         {"XS_KarvoData::SetSelProgramNo 5", "XS_KarvoData::SetSelPart [2] 1", "XS_KarvoData::Goto 5"},
         5,
         0},
        {"a named group's empty slot goes to its program with the group address",
         RIGHTSTAB_REGISTRY,
         1,
         1,
         2,
         {"XS_KarvoData::SetSelProgramNo 6", "XS_KarvoData::SetSelItem 202", "XS_KarvoData::Goto 4"},
         6,
         202},
        {"a group without a name does nothing", RIGHTSTAB_REGISTRY, 1, 2, 0, {}, 0, 0},
    };
    const Texts names = {"XBNDNRINPUTDLG", "XS_KarvoData::SetSelProgramNo", "XS_KarvoData::SetSelPart",
                         "XS_KarvoData::SetSelItem", "XS_KarvoData::Goto"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenNote();
        Show(c.kind, c.menu, c.row, c.col);
        // The shown sheet takes the focus first, so the test can check that OpenItem gives it
        // back.
        note_->Shown()->SetFocus();
        const HWND focus = ::GetFocus();
        note_->OpenItem();
        EXPECT_EQ(CallsOf(names), c.calls);
        EXPECT_EQ(hostenv::CurrentSelection().program, c.program);
        EXPECT_EQ(hostenv::CurrentSelection().item, c.item);
        // The register dialog leaves the focus elsewhere; the note takes it back.
        EXPECT_EQ(::GetFocus(), focus);
        // Each case tears down and restores the host folders before the next OpenNote.
        TearDown();
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
    }
}

TEST_F(RightsNoteTest, RegisterInputIsOnlyForProgramsFourteenToNineteenAndAlwaysRestoresTheFocus) {
    OpenNote();
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    // The programs sit on both sides of each bound, 13|14 and 19|20, so the inclusive range is
    // checked at both ends.
    for (int program : {13, 14, 19, 20}) {
        SCOPED_TRACE(program);
        note_->PartSheet->SetFocus();
        const HWND focus = ::GetFocus();
        hostenv::ClearCalls();
        EXPECT_EQ(rightsnote::OpenRegisterInput(note_, bd, program, 7), program >= 14 && program <= 19);
        EXPECT_EQ(hostenv::CallsNamed("XBNDNRINPUTDLG").size(), program >= 14 && program <= 19 ? 1u : 0u);
        EXPECT_EQ(::GetFocus(), focus);
    }
    // A registry-book column past the program slots opens nothing.
    const CELL far{0, 3};
    // Column 3 is past the three program slots, so OpenItem gives 0 even for a named group.
    EXPECT_EQ(note_->Registry->OpenItem(&far, note_), 0);
}

// ---- the document lists -----------------------------------------------------------

TEST_F(RightsNoteTest, RunningTheRegistrationProgramReReadsTheListOfTheRun) {
    OpenBinder();
    const std::string folder = hostenv::FolderPath(XS_PATH_BINDER);
    // The lists are written before the note exists, so each list starts with one entry when its
    // source reads it.
    ASSERT_TRUE(doclist::WriteList(folder, "Right", {{"所有権移転登記申請書", "", "R1.DOC"}}));
    ASSERT_TRUE(doclist::WriteList(folder, "UserRegs", {{"委任状", "", "U1.DOC"}}));
    MakeFrame();
    note_ = new TTestNote(frame_);
    ASSERT_TRUE(note_->Create());
    std::string error;
    ASSERT_TRUE(siblings::Install(&error)) << error;
    // The scripted hand-off result lets OLVIK run, so the runs are recorded.
    hostenv::ScriptResult("ADDON:REGSPROX", 1);  // the hand-off passes OLVIK on
    const struct {
        const char* name;
        int kind, menu;
        const char* list;
        Texts args;
        int rows;  // of the list of the run, re-read
    } cases[] = {
        {"an application document", RIGHTSTAB_FILES, 1002, "Right", {"258", "0", "0", "0"}, 2},
        {"a standard document", RIGHTSTAB_FILES, 1003, "UserRegs", {"274", "0", "0", "0"}, 2},
        {"a standard-document program", RIGHTSTAB_PROGRAMLIST, 1003, "UserRegs", {"18", "0", "0", "0"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.kind, c.menu, 0, 0);
        siblings::ClearRuns();
        // The program adds a document to the list file while it runs.
        FLMAN list(folder.c_str(), c.list, 0);
        ASSERT_TRUE(list._ReadList());
        std::vector<FLMAN::Entry> entries;
        // The list file is rewritten with one more entry than it had before the run. Only a
        // re-read after the run shows the extra row: 2 rows for each list, then 3 for the second
        // run on UserRegs.
        for (int i = 0; i < list.cnt; ++i) entries.push_back({list.GetTitle(i), "", "N.DOC"});
        entries.push_back({"新しい文書", "", "N.DOC"});
        ASSERT_TRUE(doclist::WriteList(folder, c.list, entries));
        note_->OpenItem();
        const auto runs = siblings::Runs("OLVIK.EXE");
        ASSERT_EQ(runs.size(), 1u);
        // The arguments after the program name are the mode, the row, the column and 0.
        EXPECT_EQ(Texts(runs[0].argv.begin() + 1, runs[0].argv.end()), c.args);
        // Selects which of the Files source's two lists the case re-reads.
        FLMAN* shown = std::string(c.list) == "Right" ? note_->Files->Applications : note_->Files->Standards;
        EXPECT_EQ(shown->cnt, c.rows);
    }
    // The last case left the standard-document menu shown, so both titles are the
    // standard-document ones.
    EXPECT_STREQ(note_->Files->GetTitle(), "定型文書既存パートリスト");
    EXPECT_STREQ(note_->ProgramLists->GetTitle(), "定型文書プログラムリスト");
}

// ---- deletions ----------------------------------------------------------------------

TEST_F(RightsNoteTest, AReadOnlyPartAndARefusedDeletionReportTheirTexts) {
    OpenNote();
    char error[SHEETDATA_QUESTIONSIZE];
    // Id 0 succeeds without a call. The read-only part is refused with the note's own text before
    // DelPart is called.
    EXPECT_TRUE(note_->Parts->DeleteItem(0, error, sizeof error));
    EXPECT_FALSE(note_->Parts->DeleteItem(kFixedMortgage, error, sizeof error));
    EXPECT_STREQ(error, "このパート読取専用です。");
    EXPECT_TRUE(hostenv::CallsNamed("XCooWins::DelPart").empty());

    // A scripted refusal makes both sources copy the library's last error text; the count shows
    // one DelPart call per refusal.
    hostenv::ScriptResult("XCooWins::DelPart", 0);
    EXPECT_FALSE(note_->Parts->DeleteItem(kTransfer, error, sizeof error));
    EXPECT_STREQ(error, WINS32GETLASTERRSTRING());
    EXPECT_STRNE(error, "");
    EXPECT_FALSE(note_->Registry->DeleteItem(kLand1, error, sizeof error));
    EXPECT_STREQ(error, WINS32GETLASTERRSTRING());
    EXPECT_EQ(hostenv::CallsNamed("XCooWins::DelPart").size(), 2u);

    hostenv::ClearScriptResults();
    // With the script cleared, the deletion goes through, the error text is emptied, and the part
    // no longer has a program.
    EXPECT_TRUE(note_->Registry->DeleteItem(kLand1, error, sizeof error));
    EXPECT_STREQ(error, "");
    EXPECT_EQ(XCooWins(XS_KarvoData().GetBCooNs()).GetProgramNo(kLand1), 0);
}

TEST_F(RightsNoteTest, CommandTwelvePostsTheDeleteKeyAndARefusedDeletionShowsTheLastErrorText) {
    OpenNote();
    // Row 3 of the all-parts list is kTransfer, which is part 4.
    Show(RIGHTSTAB_PARTS, 1000, 3, 0);
    hostenv::ScriptResult("XCooWins::DelPart", 0);
    owl::ScriptedUser().AnswerDialog("DELPARTDLG", {owl::Press(6)});
    // The command posts the key, so DelPart runs only when the pumped message reaches the sheet.
    Run(1012);
    // Posted: the sheet has not seen the key yet.
    EXPECT_TRUE(hostenv::CallsNamed("XCooWins::DelPart").empty());
    owl::PumpMessages();
    EXPECT_EQ(CallsOf({"XCooWins::DelPart"}), Texts{"XCooWins::DelPart 4"});
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text, WINS32GETLASTERRSTRING());
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].caption, "エラー");
}

// ---- marked parts: 1040 and 1051 -------------------------------------------------------

TEST_F(RightsNoteTest, WithoutMarksPrintingAndStoringAskForMarks) {
    OpenNote();
    for (unsigned id : {1040u, 1051u}) {
        for (int kind : {RIGHTSTAB_PARTS, RIGHTSTAB_PROGRAMS}) {
            SCOPED_TRACE(std::to_string(id) + " " + std::to_string(kind));
            // The programs tab has no marks at all. The user is reset on each pass, so the box
            // count is per command.
            Show(kind, kind == RIGHTSTAB_PARTS ? 1000 : 0, 0, 0);
            owl::ScriptedUser().Reset();
            owl::ScriptedUser().SetEcho(false);
            Run(id);
            EXPECT_EQ(hostenv::Status().text, "マークして下さい。");
            EXPECT_EQ(hostenv::Status().error, 1);
            // Only the error box of the note.
            ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
            EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].caption, "エラー");
            EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text, "マークして下さい。");
            // Neither printing nor storing may start without marked parts.
            EXPECT_TRUE(CallsOf({"EXTPRINTPART", "XBNDNRSETPART"}).empty());
        }
    }
}

// The marked rows become part lists in the calls. Rows 1 and 3 of all parts give "EXTPRINTPART 2 2
// 4", and registry rows 0 and 1 give "XBNDNRSETPART 2 1 3". A stored count of 1 then gives the
// status "2個中1個". When the user answers No, printing still pushes and pops its help id, and
// storing makes no call.
TEST_F(RightsNoteTest, MarkedPartsArePrintedAndStoredAfterTheirQuestions) {
    const struct {
        const char* name;
        unsigned id;
        int kind, menu;
        std::vector<int> marked;
        int answer, stored;
        Texts calls;
        const char* caption;
        const char* question;
        const char* status;  // "" not looked at
    } cases[] = {
        {"print two parts",
         1040,
         RIGHTSTAB_PARTS,
         1000,
         {1, 3},
         IDYES,
         0,
         {"WINSHELPPUSH 51268", "EXTPRINTPART 2 2 4", "WINSHELPPOP"},
         "ﾊﾟｰﾄ入力ﾃﾞｰﾀの印刷",
         "2個のパートが選択されています。\nプリンタに出力しますか？",
         ""},
        {"print answered No",
         1040,
         RIGHTSTAB_PARTS,
         1000,
         {1},
         IDNO,
         0,
         {"WINSHELPPUSH 51268", "WINSHELPPOP"},
         "ﾊﾟｰﾄ入力ﾃﾞｰﾀの印刷",
         "1個のパートが選択されています。\nプリンタに出力しますか？",
         ""},
        {"store registry-book parts, one of two stored",
         1051,
         RIGHTSTAB_REGISTRY,
         1,
         {0, 1},
         IDYES,
         1,
         {"XBNDNRSETPART 2 1 3 bd"},
         "選択パートの登記簿ﾃﾞｰﾀﾍﾞｰｽへの保管",
         "2個のパートが選択されています。\n登録しますか？",
         "2個中1個のパートを登録しました。"},
        {"a group without a part in the slot is dropped",
         1051,
         RIGHTSTAB_REGISTRY,
         1,
         {0, 2},
         IDYES,
         1,
         {"XBNDNRSETPART 1 1 bd"},
         "選択パートの登記簿ﾃﾞｰﾀﾍﾞｰｽへの保管",
         "1個のパートが選択されています。\n登録しますか？",
         "1個中1個のパートを登録しました。"},
        {"store answered No",
         1051,
         RIGHTSTAB_PARTS,
         1000,
         {0},
         IDNO,
         1,
         {},
         "選択パートの登記簿ﾃﾞｰﾀﾍﾞｰｽへの保管",
         "1個のパートが選択されています。\n登録しますか？",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenNote();
        Show(c.kind, c.menu, 0, 0, c.marked);
        hostenv::ScriptResult("XBNDNRSETPART", c.stored);
        owl::ScriptedUser().AnswerMessageBox(c.answer);
        Run(c.id);
        EXPECT_EQ(CallsOf({"WINSHELPPUSH", "WINSHELPPOP", "EXTPRINTPART", "XBNDNRSETPART"}), c.calls);
        ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
        EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].caption, c.caption);
        EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text, c.question);
        EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
        // An empty status means the case does not check the status line.
        if (*c.status) {
            EXPECT_EQ(hostenv::Status().text, c.status);
            EXPECT_EQ(hostenv::Status().error, 1);
        }
        // The scripted user is reset too, so each case's message box is counted alone.
        TearDown();
        hostenv::Reset();
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        ASSERT_TRUE(hostenv::EnsureHostFolders());
    }
}

TEST_F(RightsNoteTest, TheCurrentPartIsTheCursorPartOrTheGroupPartOfTheCell) {
    OpenNote();
    const struct {
        int kind, menu, row, col;
        DWORD part;
    } cases[] = {{RIGHTSTAB_PARTS, 1000, 3, 0, kTransfer},
                 {RIGHTSTAB_REGISTRY, 1, 0, 1, kHouse1},
                 {RIGHTSTAB_REGISTRY, 1, 1, 1, 0},
                 {RIGHTSTAB_PROGRAMS, 2, 0, 0, 0}};
    // The cursor part comes from the part list's row, or from the slot after the registry column.
    // A registry slot without a part, or a programs tab, gives 0.
    for (const auto& c : cases) {
        Show(c.kind, c.menu, c.row, c.col);
        EXPECT_EQ(note_->GetCurrentPartNo(), c.part) << c.kind << " " << c.row;
    }
    Show(RIGHTSTAB_REGISTRY, 1, 0, 1);
    Run(1030);
    // The cursor part kHouse1, which is 2, appears as the second argument; the command test sees 0
    // on the files tab.
    EXPECT_EQ(CallsOf({"XBNDNREXECREGS"}), Texts{"XBNDNREXECREGS 0 2 bd note"});
}

// ---- the register refresh ----------------------------------------------------------

TEST_F(RightsNoteTest, AChangedRegistryBookIsShownAtItsLastGroupWithABeep) {
    binder::Fixture none = binder::RightsSampleBinder();
    const struct {
        const char* name;
        unsigned id;
        const char* call;
        bool noGroups;
        int row;
    } cases[] = {
        {"search dialog, three groups", 1050, "XBNDNRLISTDLG", false, 2},
        {"search dialog, no groups", 1050, "XBNDNRLISTDLG", true, 0},
        {"copy from the land and building notes", 1052, "XBNDNRCOPYFROMANOTHER", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenNote();
        Show(RIGHTSTAB_PROGRAMS, 0, 0, 0);
        // The groups are cleared in the model before the command, so the refresh has no rows and
        // the cursor lands on row 0.
        if (c.noGroups) XS_KarvoData().GetBCooNs()->model().groups.clear();
        const int beeps = owl::ScriptedUser().Beeps();
        // Unchanged: nothing follows.
        Run(c.id);
        EXPECT_EQ(note_->GetSelTabKind(), RIGHTSTAB_PROGRAMS);
        EXPECT_EQ(owl::ScriptedUser().Beeps(), beeps);
        hostenv::ScriptResult(c.call, 1);
        Run(c.id);
        // Both runs call the dialog, but only the changed run auto-saves, selects the registry tab
        // on its last group and beeps once.
        EXPECT_EQ(CallsOf({c.call, "XS_KarvoData::AutoSaveBinder"}),
                  (Texts{std::string(c.call) + " bd note", std::string(c.call) + " bd note",
                         "XS_KarvoData::AutoSaveBinder"}));
        EXPECT_EQ(note_->GetSelTabKind(), RIGHTSTAB_REGISTRY);
        EXPECT_EQ(note_->GetSelTabMenu(), 1);
        EXPECT_EQ(note_->Cursor().row, c.row);
        EXPECT_EQ(note_->Cursor().col, 0);
        EXPECT_EQ(owl::ScriptedUser().Beeps(), beeps + 1);
        TearDown();
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
    }
}

// ---- the commands and the menu ------------------------------------------------------

TEST_F(RightsNoteTest, EachCommandMakesItsCall) {
    OpenNote();
    // The 1024 command's CHGNOWFILE argument is expected to be this file in the REGSINI folder.
    const std::string list = hostenv::FolderPath(XS_PATH_REGSINI) + "\\UserTemp.INI";
    const struct {
        unsigned id;
        Texts calls;  // each a prefix of a recorded call line, in order
    } cases[] = {
        {1003, {"XS_KarvoData::SaveBinder 4"}},
        {1004, {"XWRITEPRIVATEPROFILEINT Karvo AutoSaveBinder 1"}},
        {1010, {"SETKENRIATTRDLG"}},
        {1011, {"WINSHELPPUSH 51240", "XCW_TOOL::SortPart", "WINSHELPPOP"}},
        {1013, {"FLMAN::Edit"}},
        {1020, {"SETCALPRIJKN"}},
        {1024, {"WINSHELPPUSH 80097", "CHGNOWFILE " + list, "WINSHELPPOP"}},
        {1030, {"XBNDNREXECREGS 0 0 bd note"}},
        {1041, {"WINSHELPPUSH 54281", "WINSHELPPOP"}},
        {1050, {"XBNDNRLISTDLG bd note"}},
        {1052, {"XBNDNRCOPYFROMANOTHER bd note"}},
        {1053, {"XBNDNRBACKUP note"}},
        {1054, {"XBNDNRRESTORE note"}},
        {1100, {"WINSHELP"}},
        {1101, {"WINSHELP"}},
        {1102, {"WINSHELP"}},
        {1103, {"XS_KARVOVERSIONDLG"}},
    };
    const Texts watched = {"XS_KarvoData::SaveBinder",
                           "XWRITEPRIVATEPROFILEINT",
                           "SETKENRIATTRDLG",
                           "WINSHELPPUSH",
                           "WINSHELPPOP",
                           "XCW_TOOL::SortPart",
                           "FLMAN::Edit",
                           "SETCALPRIJKN",
                           "CHGNOWFILE",
                           "XBNDNREXECREGS",
                           "XBNDNRLISTDLG",
                           "XBNDNRCOPYFROMANOTHER",
                           "XBNDNRBACKUP",
                           "XBNDNRRESTORE",
                           "WINSHELP",
                           "XS_KARVOVERSIONDLG"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Every command runs on the applications list. This fixes which list 1013 edits.
        Show(RIGHTSTAB_FILES, 1002, 0, 0);
        Run(c.id);
        const Texts seen = CallsOf(watched);
        // The count must match exactly, and each expected text needs only to be a prefix of the
        // recorded line.
        ASSERT_EQ(seen.size(), c.calls.size()) << (seen.empty() ? "" : seen[0]);
        // rfind with position 0 matches only at the start, so this is a prefix test.
        for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].rfind(c.calls[i], 0), 0u) << seen[i];
    }
    // The list editor of the shown list.
    hostenv::ClearCalls();
    Run(1013);
    const auto edits = hostenv::CallsNamed("FLMAN::Edit");
    ASSERT_EQ(edits.size(), 1u);
    // The first argument is dropped. The rest must be the applications list's caption and help id.
    EXPECT_EQ(Texts(edits[0].args.begin() + 1, edits[0].args.end()), (Texts{"申請書の編集", "51486"}));
    // The help ids of the help commands.
    Texts helps;
    for (unsigned id : {1100u, 1101u, 1102u}) {
        hostenv::ClearCalls();
        Run(id);
        for (const auto& c : hostenv::CallsNamed("WINSHELP")) helps.push_back(c.args.back());
    }
    // The last argument of each help call is its help id, in command order.
    EXPECT_EQ(helps, (Texts{"51228", "58368", "58370"}));
}

// The items of each popup, the host's among them: the system popup's (every
// other note offered), the edit trio and the printer set-up among the
// conditions.
TEST_F(RightsNoteTest, TheMenuHoldsTheNoteAndHostItemsPerPopup) {
    MakeFrame();
    // A module with the note's name finds the menu that kResources registered as "RIGHTSNOTE", and
    // each popup's ids are compared in order.
    owl::TModule module("rightsnote", false, false);
    const karvo_testing::MenuPopups popups = {
        {"ｼｽﾃﾑ(&S)",
         {1001, 1002, 1003, 1004, 9002, 9000, 9018, 9019, 9057, 9004, 9005, 9006, 9008, 9003, 9021}},
        {"編集(&E)", {1010, 1011, 1012, 1013, 9050, 9051, 9052}},
        {"条件(&J)", {1020, 9054, 1024}},
        {"申請書作成(&D)", {1030}},
        {"印刷(&P)", {1040, 1041}},
        {"登記簿(&T)", {1050, 1051, 1052, 1053, 1054}},
        {"ﾍﾙﾌﾟ(&H)", {1100, 1101, 1102, 1103}},
    };
    EXPECT_EQ(karvo_testing::PopupIds(module.FindMenu("RIGHTSNOTE")), popups);
}

TEST_F(RightsNoteTest, TheMenuCarriesTheTwentyTwoCommandsAndTheAutoSaveCheck) {
    // The auto-save setting is written before the note opens, so item 1004 must show as checked.
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 1));
    OpenNote();
    const std::vector<int> ids = {1001, 1002, 1003, 1004, 1010, 1011, 1012, 1013, 1020, 1024, 1030,
                                  1040, 1041, 1050, 1051, 1052, 1053, 1054, 1100, 1101, 1102, 1103};
    EXPECT_EQ(RightsNoteCommands(), ids);
    HMENU menu = note_->Menu();
    ASSERT_NE(menu, nullptr);
    // GetMenuState returns 0xFFFFFFFF for an id that is not in the menu, so every one of the 22
    // commands must be found.
    for (int id : ids) EXPECT_NE(GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND), 0xFFFFFFFFu) << id;
    EXPECT_NE(GetMenuState(menu, 1004, MF_BYCOMMAND) & MF_CHECKED, 0u);
    // The pen flag is ignored: the same menu.
    EXPECT_NE(note_->LoadNoteMenu(true), nullptr);
}

}  // namespace
