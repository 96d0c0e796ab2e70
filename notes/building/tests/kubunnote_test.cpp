// Tests of the divided-building note on the sample building: the module
// entry with the data-version item, the tab strip and its colours, the tab
// changes with the part count, opening cells per kind, the rows handed to
// the host, and the drawing and document runs with their codes and prefixes.
#include "buildingnote/kubunnote.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "notefw/online.h"

#include "DSelect.h"
#include "binder/model.h"
#include "bindervault.h"
#include "buildingdb/estatefile.h"
#include "buildingdb/fixture.h"
#include "buildingops.h"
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
#include "siblings/siblings.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
// Binder folder shared by every test. SetUp writes the sample binder and the drawing list here and
// opens it as the host binder. Later tests read estate.txt and the .LST files from under this
// path.
constexpr const char* kBinder = "C:\\BINDERS\\MAISON";

// Exposes protected KubunNote state so tests can assert on it: the part count, the tab strip, the
// sheet on show and the note's menu handle. It adds no behaviour apart from building the menu on
// first request.
class TTestNote : public KubunNote {
public:
    using KubunNote::KubunNote;
    int Count() const { return PartCount; }
    TMenuControl& Strip() { return *MenuControl; }
    TBSheet* Shown() const { return Sheet; }
    // Builds the menu through SetupMenu only while NoteMenu is null, so repeated calls return the
    // same handle. The auto-save test reads the check state of this handle.
    HMENU Menu() {
        if (!NoteMenu) SetupMenu();
        return NoteMenu;
    }
};

// Fixture for every note test. Each test gets a fresh temporary host root, a sample binder loaded
// into db_, installed sibling programs and empty call and run logs.
class KubunNoteTest : public ::testing::Test {
protected:
    // The order matters. Host folders must exist before the default grid layouts are written into
    // the sheet folder. The binder must exist before its drawing list is written. The binder is
    // opened before db_ loads it. Calls and runs are cleared last, so a test sees only what it
    // triggers itself.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        win::SetScreenMetrics({1024, 768});
        hostenv::Reset();
        helpctx::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(gridlayout::WriteDefaultLayouts(hostenv::FolderPath(XS_PATH_SHEET)));
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", 0));
        ASSERT_TRUE(buildingdb::WriteSampleBinder(kBinder));
        // The two drawing entries are what later tests count on: two rows on the drawing sheet, a
        // title in row 1 for the PDF name test, and two rows that must survive the failed
        // deletion.
        ASSERT_TRUE(doclist::WriteList(
            kBinder, "ZrCadKdt",
            {{"建物図面", "2026/02/01", "Z1.DRW"}, {"各階平面図", "2026/02/02", "Z2.DRW"}}));
        ASSERT_NE(binder::OpenHostBinder(kBinder), nullptr);
        ASSERT_TRUE(db_.Load(kBinder));
        hostenv::SetBuildingDatabase(&db_);
        std::string error;
        // Install reports its failure text through error, and the assertion prints it.
        ASSERT_TRUE(siblings::Install(&error)) << error;
        siblings::ClearRuns();
        hostenv::ClearCalls();
    }
    // The note is deleted before the application is reset. The database pointer is cleared from
    // both unitnote and hostenv, so neither keeps pointing at db_ once the fixture goes. Clearing
    // the scripted part count here means a test that scripts it cannot affect the next one.
    void TearDown() override {
        delete note_;
        note_ = nullptr;
        app_.reset();
        unitnote::SetBuildingDatabase(nullptr);
        hostenv::SetBuildingDatabase(nullptr);
        binder::CloseOpenBinder();
        hostenv::ScriptSelPartCount(std::nullopt);
        owl::ScriptedUser().SetEcho(true);
    }
    // Creates a new application and a visible 1000 by 700 decorated frame as its main window. The
    // frame is the parent that CREATEKARVOCHILD and the notes attach to.
    void MakeFrame() {
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 1000;
        frame_->Attr.H = 700;
        app_->SetMainWindow(frame_);
        ASSERT_TRUE(frame_->Create());
    }
    // FetchBuildingDatabase runs before the note is constructed, and the note is created as a
    // child of the frame. Tests that call this can use note_ and its sheets right away.
    void OpenNote() {
        MakeFrame();
        unitnote::FetchBuildingDatabase();
        note_ = new TTestNote(frame_);
        ASSERT_TRUE(note_->Create());
    }
    // Linear search of the live strip. Returns the index of the first tab whose kind and menu
    // index both match, or -1 if no tab matches.
    int Tab(int kind, int menu) {
        for (int i = 0; i < note_->Strip().Count; ++i)
            if (note_->Strip().Tabs[i].Kind == kind && note_->Strip().Tabs[i].MenuIndex == menu) return i;
        return -1;
    }
    // Returns the argv of the most recent DORNEK run without argv[0]. For example,
    // {"DORNEK.EXE","K","3","1"} becomes {"K","3","1"}. With no run it returns an empty list,
    // which the tables use to mean nothing ran.
    Texts DornekArgs() {
        const auto runs = siblings::Runs("DORNEK.EXE");
        return runs.empty() ? Texts{} : Texts(runs.back().argv.begin() + 1, runs.back().argv.end());
    }
    // Keeps only argv[1] and argv[2], the prefix and the code, so any further TREZAN arguments are
    // not compared. When a run exists it must have at least three argv entries.
    Texts TrezanArgs() {
        const auto runs = siblings::Runs("TREZAN.EXE");
        return runs.empty() ? Texts{} : Texts(runs.back().argv.begin() + 1, runs.back().argv.begin() + 3);
    }

    // root_ is declared first, so it is built before and destroyed after db_ and the windows that
    // use the host root.
    karvo_testing::TempHostRoot root_;
    ZRDB db_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TTestNote* note_ = nullptr;
};

// Child 17 is refused and leaves dword 212 of the binder at 0. Child 18 is a KubunNote, binds db_
// as the unit database and leaves 1 in dword 212. Once 2 is stored there, the next creation of
// child 18 fails with one message box.
TEST_F(KubunNoteTest, OnlyNoteEighteenOpensAndTheDataVersionIsChecked) {
    MakeFrame();
    EXPECT_EQ(CREATEKARVOCHILD(17, frame_), nullptr);
    EXPECT_EQ(TBinderObj(kBinder).GetDWord(212), 0u);  // untouched
    owl::TWindow* w = CREATEKARVOCHILD(18, frame_);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(dynamic_cast<KubunNote*>(w), nullptr);
    EXPECT_EQ(unitnote::BuildingDatabase(), &db_);
    delete w;
    // The dword is read through a new TBinderObj only after the host binder has been closed.
    binder::CloseOpenBinder();
    EXPECT_EQ(TBinderObj(kBinder).GetDWord(212), 1u);
    {
        // The scoped block destroys b before the host binder is opened again.
        TBinderObj b(kBinder);
        b.PutDWord(212, 2);
    }
    ASSERT_NE(binder::OpenHostBinder(kBinder), nullptr);
    EXPECT_EQ(CREATEKARVOCHILD(18, frame_), nullptr);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_NE(owl::ScriptedUser().MessageBoxes()[0].text.find("のデータはロードできません。"),
              std::string::npos);
}

// The table lists the strip in order: text, layout, width class, colour group, kind and menu
// index. Entries whose layout equals TMenuTab::Break are checked for layout only.
TEST_F(KubunNoteTest, TabStripWithItsColours) {
    const struct {
        const char* text;
        int layout, width, colour, kind, menu;
    } expected[] = {
        {"現場属性", 0, 1, 32, 99, 1000},
        {"メモ", 1, 0, 32, 99, 1009},
        {"", 2, 1, 0, 99, 0},
        {"敷地", 0, 1, 27, 0, 1001},
        {"既存", 1, 0, 27, 7, 1001},
        {"棟", 0, 1, 27, 0, 1002},
        {"既存", 1, 0, 27, 9, 1002},
        {"タイプ", 0, 1, 27, 0, 1003},
        {"既存", 1, 0, 27, 6, 1003},
        {"専有部分", 0, 1, 27, 0, 1004},
        {"既存", 1, 0, 27, 11, 1004},
        {"", 2, 1, 0, 99, 0},
        {"", 2, 1, 0, 99, 0},
        {"成果図面", 0, 1, 30, 12, 1005},
        {"再現図面", 0, 1, 30, 4, 1006},
        {"", 2, 1, 0, 99, 0},
        {"申請書", 0, 1, 33, 5, 1007},
        {"既存", 1, 0, 33, 12, 1007},
        {"定型文書", 0, 1, 33, 5, 1008},
        {"既存", 1, 0, 33, 4, 1008},
    };
    // Indexed by colour group minus 27. Group 27 takes builtIn[0], 30 takes builtIn[3], 32 takes
    // builtIn[5] and 33 takes builtIn[6].
    const COLORREF builtIn[] = {0xFFFF8C, 0xFF8CFF, 0x8CFFFF, 0x8C8CFF, 0xFFFFFF, 0xFFB4B4, 0x8CFF8C};
    // The colour library's colours; with a zero handle (and without the
    // library) the built-in ones.
    const struct {
        bool zeroHandle, absent;
        COLORREF building;
    } libraries[] = {{false, false, RGB(1, 2, 3)}, {true, false, builtIn[0]}, {false, true, builtIn[0]}};
    // An empty folder used as both module folders, so the colour library cannot be found. The
    // config persists, which is why the absent case comes last in the array.
    const std::filesystem::path empty = root_.path() / "nolibraries";
    std::filesystem::create_directories(empty);
    for (const auto& l : libraries) {
        SCOPED_TRACE(::testing::Message() << l.zeroHandle << l.absent);
        if (l.absent) {
            root_.SetConfig("folders", "modules", empty.string());
            root_.SetConfig("folders", "testmodules", empty.string());
        }
        hostenv::ClearCalls();
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("TabColors", "27", "1,2,3"));
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "Colors", l.zeroHandle ? 0 : 1));
        const int cell[2] = {40, 20};
        // A standalone 800 by 200 strip with a 40 by 20 cell. The note has a null parent and is
        // never created; BuildMenuTabs only fills the strip.
        TMenuControl strip(owl::TRect(0, 0, 800, 200), cell);
        KubunNote note(nullptr);
        note.BuildMenuTabs(&strip);
        ASSERT_EQ(strip.Count, static_cast<int>(std::size(expected)));
        for (int i = 0; i < strip.Count; ++i) {
            const TMenuTab& t = strip.Tabs[i];
            const auto& e = expected[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(t.Layout, e.layout);
            if (e.layout == TMenuTab::Break) continue;
            EXPECT_STREQ(t.Name, e.text);
            EXPECT_EQ(t.WidthClass, e.width);
            EXPECT_EQ(t.Kind, e.kind);
            EXPECT_EQ(t.MenuIndex, e.menu);
            // Only group 27 is scripted in the INI. Other groups are compared with the built-in
            // colours only in the two fallback cases.
            if (e.colour == 27) {
                EXPECT_EQ(t.Color, l.building);
            } else if (l.zeroHandle || l.absent) {
                EXPECT_EQ(t.Color, builtIn[e.colour - 27]);
            }
        }
        // The colour library's start call is recorded in both the normal case and the zero-handle
        // case. It is absent only when the library cannot be found.
        EXPECT_EQ(hostenv::CallsNamed("GETNTCOLORHSTART").empty(), l.absent);
    }
}

// Each case selects a tab with row and column -1. It then checks the sheet on show, the part count
// taken from the sample binder, and that the attribute pane is visible exactly when no sheet is
// shown. The last case repeats the first to check the switch back from the pane.
TEST_F(KubunNoteTest, ChangingTabsShowsTheSheetAndItsPartCount) {
    OpenNote();
    TTestNote& n = *note_;
    const struct {
        int kind, menu;
        TBSheet* sheet;
        int count;
    } cases[] = {
        {UNITTAB_ONEBUILDINGS, 1002, n.OneBuildingSheet, 1},
        {UNITTAB_SITE, 1001, n.SiteSheet, 3},
        {UNITTAB_TYPES, 1003, n.TypeSheet, 2},
        {UNITTAB_UNITS, 1004, n.UnitSheet, 5},
        {UNITTAB_RUNFILES, 1005, n.FileSheet, 2},
        {UNITTAB_FILES, 1008, n.StandardSheet, 0},
        {UNITTAB_PROGRAMLIST, 1007, n.ProgramListSheet, 0},
        {UNITTAB_PROGRAMS, 1004, n.ProgramSheet, 0},
        {MENUTAB_DEFAULT_KIND, 1000, nullptr, 0},
        {UNITTAB_ONEBUILDINGS, 1002, n.OneBuildingSheet, 1},  // from the pane
    };
    // Cases run in order on one note, so each SelectTab switches away from the previous case's
    // tab.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.menu));
        n.SelectTab(c.kind, c.menu, -1, -1);
        EXPECT_EQ(n.Shown(), c.sheet);
        EXPECT_EQ(n.Count(), c.count);
        if (c.sheet) {
            EXPECT_TRUE(c.sheet->IsWindowVisible());
        }
        EXPECT_EQ(n.AttrPane->IsWindowVisible(), c.sheet == nullptr);
    }
}

// For each kind, the cell is selected first and the call log cleared. OpenItem must then make
// exactly one call of the named host function, with the row, column or count arguments listed.
TEST_F(KubunNoteTest, OpeningACellPerKind) {
    OpenNote();
    TTestNote& n = *note_;
    const struct {
        int kind, menu, row, col;
        const char* call;
        Texts args;
    } cases[] = {
        {UNITTAB_PROGRAMS, 1001, 0, 0, "ZRNEW", {"0", "0", "2", "db"}},
        {UNITTAB_PROGRAMS, 1004, 1, 0, "ZRNEW", {"0", "1", "5", "db"}},
        {UNITTAB_UNITS, 1004, 2, 2, "ZRCALC", {"2", "5", "db"}},
        {UNITTAB_TYPES, 1003, 1, 4, "ZRATTR", {"1", "4", "db"}},
        {UNITTAB_SITE, 1001, 2, 0, "ZREDIT", {"2", "2", "db"}},
        {UNITTAB_ONEBUILDINGS, 1002, 0, 3, "ZRSETPOS", {"0", "3", "db"}},
    };
    // SCOPED_TRACE names the expected call, so a failure shows which kind broke.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        n.SelectTab(c.kind, c.menu, c.row, c.col);
        hostenv::ClearCalls();
        n.OpenItem();
        const auto calls = hostenv::CallsNamed(c.call);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].args, c.args);
    }
    // The legal cells lie below the program tabs' row counts, still reachable.
    n.SelectTab(UNITTAB_PROGRAMS, 1002, 2, 0);
    // Row 2 stays selected on program tab 1002 after SelectTab, and row 3 on program tab 1004.
    EXPECT_EQ(n.ProgramSheet->GetCell().row, 2);
    n.SelectTab(UNITTAB_PROGRAMS, 1004, 3, 0);
    EXPECT_EQ(n.ProgramSheet->GetCell().row, 3);
    // 成果図面: DORNEK with code 3 on the cursor row.
    n.SelectTab(UNITTAB_RUNFILES, 1005, 1, 0);
    n.OpenItem();
    // Prefix "K", code 3, and the cursor row 1 as the last argument.
    EXPECT_EQ(DornekArgs(), (Texts{"K", "3", "1"}));
}

// The three marks fall in two distinct rows, 1 and 3. The host therefore gets marks {1,3}, and
// GetSelectedRows returns the rows once each, in ascending order.
TEST_F(KubunNoteTest, MarkedRowsGoToTheHost) {
    OpenNote();
    TTestNote& n = *note_;
    n.SelectTab(UNITTAB_UNITS, 1004, 0, 0);
    // Three marks in two rows, the two marks of row 1 one after the other.
    n.UnitSheet->ToggleMark(CELL{1, 0});
    n.UnitSheet->ToggleMark(CELL{1, 2});
    n.UnitSheet->ToggleMark(CELL{3, 1});
    // With the part count scripted as 2, MarkToHostSelection returns that count.
    hostenv::ScriptSelPartCount(2);
    EXPECT_EQ(n.MarkToHostSelection(), 2);
    EXPECT_EQ(hostenv::CurrentSelection().marks, (std::vector<DWORD>{1, 3}));
    // GetSelectedRows allocates the array with new[], and the caller releases it with delete[].
    short* rows = nullptr;
    EXPECT_EQ(n.GetSelectedRows(UNITTAB_UNITS, 1004, n.UnitSheet, n.Shown(), &rows), 2);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[1], 3);
    delete[] rows;
    // Without marks the rows to act on are the cursor row; the host gets none.
    n.UnitSheet->ResetMark();
    n.SelectTab(UNITTAB_ONEBUILDINGS, 1002, 0, 0);
    // After the marks are reset, the cursor is moved to row 4 through a tab change. Row 4 must
    // then be the single row returned.
    n.SelectTab(UNITTAB_UNITS, 1004, 4, 0);
    EXPECT_EQ(n.GetSelectedRows(UNITTAB_UNITS, 1004, n.UnitSheet, n.Shown(), &rows), 1);
    EXPECT_EQ(rows[0], 4);
    delete[] rows;
    // Without a scripted part count, MarkToHostSelection returns 0 and leaves the host marks
    // empty.
    hostenv::ScriptSelPartCount(std::nullopt);
    EXPECT_EQ(n.MarkToHostSelection(), 0);
    EXPECT_TRUE(hostenv::CurrentSelection().marks.empty());
    // Other tabs: the cursor row, nothing at or past the row count.
    n.SelectTab(UNITTAB_SITE, 1001, 2, 0);
    n.MarkToHostSelection();
    EXPECT_EQ(hostenv::CurrentSelection().marks, (std::vector<DWORD>{2}));
    // Row 5 on program tab 1001 gives a return of 0, and SetSelMark is never called.
    n.SelectTab(UNITTAB_PROGRAMS, 1001, 5, 0);
    hostenv::ClearCalls();
    EXPECT_EQ(n.MarkToHostSelection(), 0);
    EXPECT_TRUE(hostenv::CallsNamed("XS_KarvoData::SetSelMark").empty());
}

// The last argument is the cursor row, and an empty list means DORNEK did not run. On the drawing
// tab the code is 3, batch turns it into 103, and batch with plotter into 203. On units the code
// is 1, and 13 with batch. A negative run changes the prefix from "K" to "KP" but not the code.
TEST_F(KubunNoteTest, DrawingRunsChooseTheirCodes) {
    OpenNote();
    TTestNote& n = *note_;
    const struct {
        int kind, menu, row;
        bool batch, plotter, negative;
        Texts args;  // empty: nothing runs
    } cases[] = {
        {UNITTAB_RUNFILES, 1005, 1, false, false, false, {"K", "3", "1"}},
        {UNITTAB_RUNFILES, 1005, 1, true, false, false, {"K", "103", "1"}},
        {UNITTAB_RUNFILES, 1005, 0, true, true, false, {"K", "203", "0"}},
        {UNITTAB_RUNFILES, 1005, 0, true, false, true, {"KP", "103", "0"}},
        {UNITTAB_UNITS, 1004, 2, false, false, false, {"K", "1", "2"}},
        {UNITTAB_UNITS, 1004, 2, true, false, true, {"KP", "13", "2"}},
        {UNITTAB_ONEBUILDINGS, 1002, 0, false, false, false, {"K", "5", "0"}},
        {UNITTAB_SITE, 1001, 0, false, false, false, {}},
        {UNITTAB_UNITS, 1004, 7, false, false, false, {}},  // past the rows
    };
    // A part count of 1 lets the batch cases run.
    hostenv::ScriptSelPartCount(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.batch << c.plotter << c.negative);
        siblings::ClearRuns();
        n.SelectTab(c.kind, c.menu, c.row, 0);
        n.RunDrawingOutput(c.batch, c.plotter, c.negative);
        EXPECT_EQ(DornekArgs(), c.args);
    }
    // A batch on 成果図面 without marks: the host reports no part, nothing runs.
    hostenv::ScriptSelPartCount(std::nullopt);
    siblings::ClearRuns();
    n.SelectTab(UNITTAB_RUNFILES, 1005, 0, 0);
    n.RunDrawingOutput(true, false, false);
    EXPECT_TRUE(siblings::Runs("DORNEK.EXE").empty());
    EXPECT_TRUE(hostenv::CurrentSelection().marks.empty());
}

// The host takes the marked units as its selected parts: the batch drawing
// run of two marked units starts DORNEK once, with the batch code.
TEST_F(KubunNoteTest, TwoMarkedUnitsMakeOneBatchRun) {
    OpenNote();
    TTestNote& n = *note_;
    n.SelectTab(UNITTAB_UNITS, 1004, 0, 0);
    n.UnitSheet->ToggleMark(CELL{0, 0});
    n.UnitSheet->ToggleMark(CELL{2, 0});
    siblings::ClearRuns();
    ::SendMessage(n.GetHandle(), WM_COMMAND, 1021, 0);
    EXPECT_EQ(hostenv::CurrentSelection().parts, (std::vector<DWORD>{0, 2}));
    ASSERT_EQ(siblings::Runs("DORNEK.EXE").size(), 1u);
    EXPECT_EQ(DornekArgs(), (Texts{"K", "13", "0"}));
}

// Codes passed to TREZAN per tab. Units give 1, or 13 in batch and 14 in batch with listFlag. A
// code of 1 keeps the default number but switches the prefix to "KP". A code of 15 replaces the
// number. The one-building tab gives 7, the documents list gives 105 in batch, and types start
// nothing.
TEST_F(KubunNoteTest, DocumentRunsPassTheCodeRule) {
    OpenNote();
    TTestNote& n = *note_;
    const struct {
        int kind, menu;
        bool batch, listFlag;
        int code;
        Texts args;
    } cases[] = {
        {UNITTAB_UNITS, 1004, false, false, -1, {"K", "1"}},
        {UNITTAB_UNITS, 1004, false, false, 1, {"KP", "1"}},
        {UNITTAB_UNITS, 1004, true, false, -1, {"K", "13"}},
        {UNITTAB_UNITS, 1004, true, true, -1, {"K", "14"}},
        {UNITTAB_UNITS, 1004, true, false, 15, {"K", "15"}},
        {UNITTAB_ONEBUILDINGS, 1002, false, false, -1, {"K", "7"}},
        {UNITTAB_RUNFILES, 1007, true, false, 1, {"KP", "105"}},
        {UNITTAB_TYPES, 1003, false, false, -1, {}},
    };
    hostenv::ScriptSelPartCount(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.batch << " " << c.code);
        siblings::ClearRuns();
        n.SelectTab(c.kind, c.menu, 0, 0);
        n.RunDocumentOutput(c.batch, c.listFlag, c.code);
        EXPECT_EQ(TrezanArgs(), c.args);
    }
}

}  // namespace

namespace {

// A call as "name arg arg"; window and object addresses as "*".
std::string CallText(const hostenv::Call& c) {
    // Arguments beginning with "0x" are replaced by "*", so window and object addresses compare
    // equal from run to run.
    std::string s = c.name;
    for (const std::string& a : c.args) s += " " + (a.rfind("0x", 0) == 0 ? std::string("*") : a);
    return s;
}

}  // namespace

namespace {

// A note whose batch runs record the [PDF] values they see and can fail.
class TPdfNote : public TTestNote {
public:
    using TTestNote::TTestNote;
    // [PDF] ACTIVE is recorded before any throw, with -9 when the key is unset, so Seen shows the
    // value even for a failed run. During then runs inside the run, before the real output.
    void RunDrawingOutput(bool batch, bool plotter, bool negative) override {
        Seen.push_back(XGETPRIVATEPROFILEINT("PDF", "ACTIVE", -9));
        if (Throw) throw std::runtime_error("run failed");
        if (During) During();
        TTestNote::RunDrawingOutput(batch, plotter, negative);
    }
    // Same recording, throw and hook as the drawing run, ahead of the real document run.
    void RunDocumentOutput(bool batch, bool listFlag, int code) override {
        Seen.push_back(XGETPRIVATEPROFILEINT("PDF", "ACTIVE", -9));
        if (Throw) throw std::runtime_error("run failed");
        if (During) During();
        TTestNote::RunDocumentOutput(batch, listFlag, code);
    }
    std::vector<int> Seen;
    bool Throw = false;
    std::function<void()> During;  // runs inside the output run
};

// Sends the command-enable message that a frame would send. Returns -1 when no enabler in the note
// handles the id, otherwise 1 or 0. In the digit strings, -1 becomes '/', so an unhandled id never
// matches the expected digit.
int Enabled(TTestNote& n, UINT id) {
    owl::TCommandEnabler ce(id);
    ::SendMessage(n.GetHandle(), owl::WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&ce));
    if (!ce.GetHandled()) return -1;  // no enabler in the table
    return ce.IsEnabled() ? 1 : 0;
}

// Each string has one digit per id, in the order of ids. For units, "11011111111100000" means 1012
// and the last five ids are disabled and the rest are enabled.
TEST_F(KubunNoteTest, EnablersFollowTheSelectedTab) {
    OpenNote();
    TTestNote& n = *note_;
    const UINT ids[] = {1011, 1040, 1012, 1020, 1030, 1161, 1021, 1031, 1033,
                        1035, 1013, 1162, 1022, 1024, 1165, 1032, 1166};
    const struct {
        int kind, menu;
        const char* enabled;  // one digit per id above
    } cases[] = {
        {UNITTAB_PROGRAMS, 1001, "00000000000000000"},
        {UNITTAB_SITE, 1001, "11000000000000000"},
        {UNITTAB_ONEBUILDINGS, 1002, "11011100000000000"},
        {UNITTAB_TYPES, 1003, "11000000000000000"},
        {UNITTAB_UNITS, 1004, "11011111111100000"},
        {UNITTAB_RUNFILES, 1005, "11110000000011100"},
        {UNITTAB_FILES, 1006, "11100000000000000"},
        {UNITTAB_PROGRAMLIST, 1007, "11100000000000000"},
        {UNITTAB_RUNFILES, 1007, "11101100000000011"},
        {UNITTAB_FILES, 1008, "11100000000000000"},
        {MENUTAB_DEFAULT_KIND, 1000, "00000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << "/" << c.menu);
        // Every case selects row 0, column 0 of its tab.
        n.SelectTab(c.kind, c.menu, 0, 0);
        std::string got;
        for (UINT id : ids) got += static_cast<char>('0' + Enabled(n, id));
        EXPECT_EQ(got, c.enabled);
    }
    // Commands without an enabler are left to the frame.
    for (UINT id : {1001u, 1003u, 1041u, 1164u, 1167u}) EXPECT_EQ(Enabled(n, id), -1) << id;
}

// The units tab is selected once, and all commands run on it in table order. The frame takes the
// focus before each command, so the last check proves that the command hands the focus back to the
// sheet on show.
TEST_F(KubunNoteTest, EachCommandMakesItsOutsideCalls) {
    OpenNote();
    TTestNote& n = *note_;
    n.SelectTab(UNITTAB_UNITS, 1004, 0, 0);
    const struct {
        int id;
        Texts calls;  // the recorded calls of these names, in order
    } cases[] = {
        {1001, {"ADDON:SYSTEMLOCATIONDIALOG storageinfo *"}},
        {1002, {"ADDON:SYSTEMCAPACITYDIALOG storageinfo *"}},
        {1003, {"XS_KarvoData::SaveBinder 4"}},
        {1010, {"SETKUBUNATTRDLG *"}},
        {1013, {"WINSHELPPUSH 81399", "ZRSORT 5 db", "WINSHELPPOP"}},
        {1025, {"ADDON:DORNEKPLOTERSET plotsetup *"}},
        {1100, {"WINSHELP * 51228"}},
        {1101, {"WINSHELP * 54273"}},
        {1102, {"WINSHELP * 54275"}},
        {1103, {"XS_KARVOVERSIONDLG * 0"}},
        {1160, {"FILING:ONLINEINFODLG *"}},
        {1167, {"TDialogX::Execute PDFINFO"}},
        {1168, {"FILING:ONLINETTYPDLG 3 *"}},
        {1023, {"ZRPRINTERJKN 0"}},
        {1034, {"ZRPRINTERJKN 1"}},
        {1041, {"ZRPRINTOUT db 2 0 0"}},
        {1050, {"ZRCALCJKN db"}},
        {1051, {"ZRTITLEJKN 1 db"}},
        {1052, {"ZRZTITLEJKN 1 db"}},
        {1053, {"ZRPLACEJKN 1 db"}},
        {1054, {"ZRTATEMONOJKN 1 db"}},
        {1055, {"ZRHEIMENJKN 1 db"}},
        {1056, {"ZRQSEKIJKN db"}},
        {1057, {"ZRLNDJKN 1 db"}},
        {1058, {"WINSHELPPUSH 80589", "CHGNOWFILE " + hostenv::FolderPath(XS_PATH_REGSINI) + "\\ZrTempK.INI",
                "WINSHELPPOP"}},
        {1059, {"WINSHELPPUSH 80097", "CHGNOWFILE " + hostenv::FolderPath(XS_PATH_REGSINI) + "\\UserTemp.INI",
                "WINSHELPPOP"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        hostenv::ClearCalls();
        frame_->SetFocus();
        ::SendMessage(n.GetHandle(), WM_COMMAND, static_cast<WPARAM>(c.id), 0);
        // The expected calls appear in this order among everything recorded.
        size_t next = 0;
        for (const auto& call : hostenv::Calls())
            if (next < c.calls.size() && CallText(call) == c.calls[next]) ++next;
        EXPECT_EQ(next, c.calls.size()) << (next < c.calls.size() ? c.calls[next] : "");
        EXPECT_EQ(::GetFocus(), n.Shown()->GetHandle());  // back to the current sheet
    }
}

// The items of each popup, the host's among them: the ledger, the cabinets,
// the plotter, the other notes and the end in the system popup, the edit
// trio and the printer set-up. The pen menu holds the same items under titles
// without accelerators (but the online application's).
TEST_F(KubunNoteTest, MenusHoldTheNoteAndHostItemsPerPopup) {
    // A separate module named "unitnote" loads the two menu templates. The frame is made first, as
    // for the notes.
    MakeFrame();
    owl::TModule module("unitnote", false, false);
    const karvo_testing::MenuPopups full = {
        {"ｼｽﾃﾑ(&S)",
         {1001, 1002, 1003, 1004, 9002, 9000, 9018, 9019, 9057, 9004, 9005, 9007, 9008, 9003, 9021}},
        {"編集(&E)", {1010, 1164, 1011, 1013, 1012, 9050, 9051, 9052}},
        {"申請図(&Z)", {1020, 1021, 1022, 1165, 1024, 1023, 1025, 1167}},
        {"申請書(&T)", {1030, 1035, 1031, 1032, 1166, 1034, 1167, 1033}},
        {"ｵﾝﾗｲﾝ申請(&O)", {1160, 1168, 1161, 1162, 1163}},
        {"ﾘｽﾄ印刷(&P)", {1040, 1041, 9054}},
        {"設定(&J)", {1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057, 1058, 1059}},
        {"ﾍﾙﾌﾟ(&H)", {1100, 1101, 1102, 1103}},
    };
    // PopupIds gives each popup's title and command ids. Both templates must hold every listed id,
    // in order.
    EXPECT_EQ(karvo_testing::PopupIds(module.FindMenu("UNITNOTE")), full);
    // The pen menu keeps the full menu's ids and replaces only the popup titles.
    karvo_testing::MenuPopups pen = full;
    const char* penTitles[] = {"ｼｽﾃﾑ",          "編集",    "申請図", "申請書",
                               "ｵﾝﾗｲﾝ申請(&O)", "ﾘｽﾄ印刷", "設定",   "ﾍﾙﾌﾟ"};
    for (size_t i = 0; i < pen.size(); ++i) pen[i].first = penTitles[i];
    EXPECT_EQ(karvo_testing::PopupIds(module.FindMenu("UNITNOTE_PEN")), pen);
    const owl::TMenuTemplate* menu = module.FindMenu("UNITNOTE");
    ASSERT_NE(menu, nullptr);
    // These indices go into the raw template items, and check the text of individual entries in
    // the system popup and the list-print popup.
    EXPECT_EQ(menu->items[0].popup[4].text, "受託台帳へ(&D)");
    EXPECT_EQ(menu->items[0].popup[14].text, "ｼｽﾃﾑ終了(&X)");
    EXPECT_EQ(menu->items[5].popup[2].text, "ﾌﾟﾘﾝﾀの設定(&R)...");
}

// The real-estate numbers of the main units: records from the database, the
// stored numbers merged in, a number set by the user in the editor, saved,
// and written by the legal-table output as the unit's 不動産番号.
TEST_F(KubunNoteTest, RealEstateNumbersAreEditedSavedAndWritten) {
    // units holds "No:Name:" for each main unit, meaning a unit record with SubType 0, in database
    // order. The sample binder has three.
    OpenNote();
    TTestNote& n = *note_;
    n.SelectTab(UNITTAB_UNITS, 1004, 0, 0);
    Texts units;  // "record:name:" of the main units in database order
    for (const ZR_HOUSE& h : db_.houses)
        if (h.Type == ZR_KIND_UNIT && h.SubType == 0) units.push_back(std::to_string(h.No) + ":" + h.Name + ":");
    ASSERT_EQ(units.size(), 3u);
    // Scripts the FUDOMNG dialog, clears the log and sends command 1164. It requires every
    // scripted step to be used, then returns only the calls whose names begin with "FUDO", in
    // CallText form.
    auto command = [&](std::vector<owl::DialogStep> steps) {
        owl::ScriptedUser().AnswerDialog("FUDOMNG", std::move(steps));
        hostenv::ClearCalls();
        ::SendMessage(n.GetHandle(), WM_COMMAND, 1164, 0);
        EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
        Texts calls;
        for (const auto& c : hostenv::Calls())
            if (c.name.rfind("FUDO", 0) == 0) calls.push_back(CallText(c));
        return calls;
    };
    // The second unit gets a number; nothing was stored before.
    Texts calls = command({owl::Select(100, 1), owl::SetText(101, "4600000099992"), owl::Press(102), owl::Press(IDOK)});
    Texts expected = {"FUDOFILELOAD_CNT 2 0", "FUDOMARGE 0 3", "FUDOMNG_DLGOPEN 0 家屋番号 3 " + units[0] + " " +
                                                                  units[1] + " " + units[2],
                      "FUDOFILESAVE 2 3"};
    EXPECT_EQ(calls, expected);
    // The saved file now holds three records: the second with the typed number and the first with
    // an empty number.
    ASSERT_EQ(FUDOFILELOAD_CNT(2), 3);
    std::vector<FUDOREC> stored(3);
    ASSERT_EQ(FUDOFILELOAD(stored.data(), 2), 3);
    EXPECT_STREQ(stored[1].number, "4600000099992");
    EXPECT_STREQ(stored[0].number, "");

    // The next edit starts from the stored numbers; Cancel saves nothing.
    calls = command({owl::Press(IDCANCEL)});
    expected = {"FUDOFILELOAD_CNT 2 3", "FUDOFILELOAD 2 3", "FUDOMARGE 3 3",
                "FUDOMNG_DLGOPEN 0 家屋番号 3 " + units[0] + " " + units[1] + "4600000099992 " + units[2]};
    EXPECT_EQ(calls, expected);

    // The one-building's registration data carry the number set in the editor
    // and the numbers the binder had.
    std::filesystem::create_directories(win::MapPath("C:\\OUT"));
    owl::ScriptedUser().AnswerFileDialog("C:\\OUT\\numbers.zmd");
    owl::ScriptedUser().AnswerDialog("OUTDLGK_FIRST", {owl::SetText(102, "2026/03/01"), owl::Press(IDOK)});
    owl::ScriptedUser().AnswerDialog("OUTDLGK", {owl::Select(108, 0), owl::Press(IDOK)});
    // Opening row 2 on program tab 1002 runs the output that writes numbers.zmd. It must hold the
    // typed number and 4600000012345.
    n.SelectTab(UNITTAB_PROGRAMS, 1002, 2, 0);
    n.OpenItem();
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    std::string zmd;
    ASSERT_TRUE(win::ReadWholeFile("C:\\OUT\\numbers.zmd", zmd));
    EXPECT_NE(zmd.find("不動産番号】,4600000099992"), std::string::npos);
    EXPECT_NE(zmd.find("不動産番号】,4600000012345"), std::string::npos);
}

// A number file that cannot be written: the confirmed edits are said lost
// and both stored files stay; one that cannot be removed is said too.
TEST_F(KubunNoteTest, RealEstateNumbersThatCannotBeSavedOrRemovedAreSaid) {
    OpenNote();
    TTestNote& n = *note_;
    // One stored record is saved first, so both the record file and estate.txt exist before the
    // edit.
    const FUDOREC old{1, "101", "4600000012345"};  // unit 101, carried to its record
    ASSERT_EQ(FUDOFILESAVE(1, &old, 2), 1);
    const std::filesystem::path records = win::MapPath(estatefile::RecordFilePath(2));
    // Write permission is removed for everyone, so saving the record file fails.
    std::filesystem::permissions(records,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    std::string recordsBefore, numbersBefore;
    ASSERT_TRUE(win::ReadWholeFile(estatefile::RecordFilePath(2), recordsBefore));
    ASSERT_TRUE(win::ReadWholeFile("C:\\BINDERS\\MAISON\\estate.txt", numbersBefore));
    owl::ScriptedUser().AnswerDialog("FUDOMNG", {owl::Select(100, 1), owl::SetText(101, "4600000099992"),
                                                 owl::Press(102), owl::Press(IDOK)});
    ::SendMessage(n.GetHandle(), WM_COMMAND, 1164, 0);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    std::string after;
    ASSERT_TRUE(win::ReadWholeFile(estatefile::RecordFilePath(2), after));
    // Both files must be byte for byte as before the confirmed edit.
    EXPECT_EQ(after, recordsBefore);
    ASSERT_TRUE(win::ReadWholeFile("C:\\BINDERS\\MAISON\\estate.txt", after));
    EXPECT_EQ(after, numbersBefore);
    Texts boxes;
    for (const auto& b : owl::ScriptedUser().MessageBoxes()) boxes.push_back(b.caption + ": " + b.text);
    EXPECT_EQ(
        boxes,
        Texts{"不動産番号の編集: 不動産番号を保存できませんでした。\n編集した内容は保存されていません。"});

    // With the main units gone, the next edit finds none. The scripted user was not reset, so the
    // list keeps the earlier box, then the no-unit box, then the box saying the stored numbers
    // could not be removed. The record file remains.
    std::erase_if(db_.houses, [](const ZR_HOUSE& h) { return h.Type == ZR_KIND_UNIT && h.SubType == 0; });
    EXPECT_EQ(n.EditRealEstateNumbers(), 0);
    boxes.clear();
    for (const auto& b : owl::ScriptedUser().MessageBoxes()) boxes.push_back(b.text);
    EXPECT_EQ(boxes, (Texts{"不動産番号を保存できませんでした。\n編集した内容は保存されていません。",
                            "専有建物が存在しません", "保存されている不動産番号を削除できませんでした。"}));
    EXPECT_TRUE(std::filesystem::exists(records));
}

TEST_F(KubunNoteTest, WithoutMainUnitsTheNumberFileGoes) {
    OpenNote();
    TTestNote& n = *note_;
    n.SelectTab(UNITTAB_UNITS, 1004, 0, 0);
    // A stored record is saved first, so there is a record file for the edit to remove.
    const FUDOREC old{7, "中央町三丁目5番の101", "4600000012345"};
    ASSERT_EQ(FUDOFILESAVE(1, &old, 2), 1);
    // Only the attached buildings are left.
    std::erase_if(db_.houses, [](const ZR_HOUSE& h) { return h.Type == ZR_KIND_UNIT && h.SubType == 0; });
    hostenv::ClearCalls();
    // With no main unit left, the edit returns 0 after one box. FUDOFILEDELETE is called once, the
    // record file is gone, and the editor never opens.
    EXPECT_EQ(n.EditRealEstateNumbers(), 0);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text, "専有建物が存在しません");
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].caption, "不動産番号の編集");
    EXPECT_EQ(hostenv::CallsNamed("FUDOFILEDELETE").size(), 1u);
    EXPECT_TRUE(hostenv::CallsNamed("FUDOMNG_DLGOPEN").empty());
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(estatefile::RecordFilePath(2))));
}

// A unit renamed and a unit removed since their numbers were stored: one box
// names both, in stored order, and not the number that is carried over.
// Cancelled, the command ends before the editor with both files as they were.
TEST_F(KubunNoteTest, NumbersOfRenamedOrRemovedUnitsAreNamedInOneBoxBeforeTheEditor) {
    OpenNote();
    TTestNote& n = *note_;
    // Unit 1 keeps its name, so 101's number is carried over silently. Unit 2 is renamed to 201号室
    // and unit 5 is removed, so both of their stored numbers are listed.
    const FUDOREC stored[] = {
        {1, "101", "4600000012345"}, {2, "201", "4600000012346"}, {5, "202", "4600000012347"}};
    ASSERT_EQ(FUDOFILESAVE(3, stored, 2), 1);
    std::string records, numbers;
    ASSERT_TRUE(win::ReadWholeFile(estatefile::RecordFilePath(2), records));
    ASSERT_TRUE(win::ReadWholeFile(std::string(kBinder) + "\\estate.txt", numbers));
    for (ZR_HOUSE& h : db_.houses)
        if (h.No == 2) h.Name = "201号室";
    std::erase_if(db_.houses, [](const ZR_HOUSE& h) { return h.No == 5; });
    hostenv::ClearCalls();
    // Cancel on the warning box returns 0 before the editor opens and before anything is saved.
    owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "不動産番号の編集");
    EXPECT_EQ(n.EditRealEstateNumbers(), 0);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "保存されている次の不動産番号は、対応する専有建物が見つかりません。\n"
              "このまま保存すると削除されます。\n\n"
              "201：4600000012346\n"
              "202：4600000012347\n\n"
              "専有建物の名称を変更した場合は、次の画面でその専有建物に番号を入力し直してください。\n"
              "続ける場合は[OK]、中止する場合は[ｷｬﾝｾﾙ]を押してください。");
    // OK and Cancel buttons, an exclamation icon, and Cancel as the default button.
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
    EXPECT_TRUE(hostenv::CallsNamed("FUDOMNG_DLGOPEN").empty());
    EXPECT_TRUE(hostenv::CallsNamed("FUDOFILESAVE").empty());
    std::string after;
    ASSERT_TRUE(win::ReadWholeFile(estatefile::RecordFilePath(2), after));
    EXPECT_EQ(after, records);
    ASSERT_TRUE(win::ReadWholeFile(std::string(kBinder) + "\\estate.txt", after));
    EXPECT_EQ(after, numbers);
}

// The same number typed for two units is carried once per unit that still
// holds it: after one of them is renamed, the box names the renamed unit's
// copy, though the other unit keeps the number.
TEST_F(KubunNoteTest, ANumberTypedForTwoUnitsIsNamedWhenOneOfThemIsRenamed) {
    OpenNote();
    TTestNote& n = *note_;
    // Both records hold the same number. Unit 5 stays, so only the copy stored under unit 2, which
    // is renamed, is listed.
    const FUDOREC stored[] = {{2, "201", "4600000012346"}, {5, "202", "4600000012346"}};
    ASSERT_EQ(FUDOFILESAVE(2, stored, 2), 1);
    for (ZR_HOUSE& h : db_.houses)
        if (h.No == 2) h.Name = "201号室";
    owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "不動産番号の編集");
    EXPECT_EQ(n.EditRealEstateNumbers(), 0);
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The surrounding blank lines mean 201's line is the only entry in the list.
    EXPECT_NE(boxes[0].text.find("\n\n201：4600000012346\n\n"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.find("202："), std::string::npos) << boxes[0].text;
    EXPECT_TRUE(hostenv::CallsNamed("FUDOMNG_DLGOPEN").empty());
}

}  // namespace

namespace {

// The trailing backslash matters: messages must contain this text, and the work folder must equal
// it exactly.
constexpr const char* kOnlineFolder = "C:\\KARVO\\ONLINE\\3\\";

// Scripts the online state queries of the application folder: `apply` is
// GetOnlineApplyState's answer (-1, 0, 1), 'adjust' GetOnlineAdjustState's.
void ScriptFolderState(int formChecker, int isSigned, int isOnline) {
    // The three host queries answer with these scripted values. Each test case scripts all three
    // anew.
    hostenv::ScriptResult("FILING:OnlineApi_IsFormChecker", formChecker);
    hostenv::ScriptResult("FILING:OnlineApi_IsSigned", isSigned);
    hostenv::ScriptResult("FILING:OnlineApi_IsOnline", isOnline);
}

// The mode, row count and rows of the recorded online writer calls.
Texts OnlineWrites() {
    // Formats arguments 6, 7 and 8 of each RegsOnline call as "mode count [rows]". For example,
    // mode 15 with rows 1 and 3 gives "15 2 [1,3]". Each call must carry at least nine arguments.
    Texts out;
    for (const auto& c : hostenv::CallsNamed("FILING:RegsOnline"))
        out.push_back(c.args[6] + " " + c.args[7] + " [" + c.args[8] + "]");
    return out;
}

// With the signed flag at -5 the data is written without a box. At 0 an OK/Cancel question comes
// first, and only OK writes. At 1 a refusal box appears and nothing is written. Mode 1 on units
// writes no rows. Mode 15 writes the marks, or the cursor row when nothing is marked.
TEST_F(KubunNoteTest, OnlineApplicationDataByApplyState) {
    OpenNote();
    TTestNote& n = *note_;
    const struct {
        int id, kind, menu, row;
        std::vector<int> marks;
        int formChecker, isSigned, isOnline;  // the folder's state
        int answer;                            // to the overwrite question
        Texts writes;                          // mode, count, rows
        const char* box;                       // text the message holds, "" none
    } cases[] = {
        {1161, UNITTAB_UNITS, 1004, 2, {}, 0, -5, 0, 0, {"1 0 []"}, ""},                         // state 0
        {1161, UNITTAB_UNITS, 1004, 2, {}, 0, 0, 0, IDOK, {"1 0 []"}, "未申請の申請情報"},       // -1, OK
        {1161, UNITTAB_UNITS, 1004, 2, {}, 0, 0, 0, IDCANCEL, {}, "未申請の申請情報"},           // -1, Cancel
        {1161, UNITTAB_UNITS, 1004, 2, {}, 0, 1, 0, 0, {}, "既にオンライン申請中または署名済み"},  // 1
        {1162, UNITTAB_UNITS, 1004, 2, {1, 3}, 0, -5, 0, 0, {"15 2 [1,3]"}, ""},
        {1162, UNITTAB_UNITS, 1004, 2, {}, 0, -5, 0, 0, {"15 1 [2]"}, ""},  // the cursor row
        {1161, UNITTAB_ONEBUILDINGS, 1002, 0, {}, 0, -5, 0, 0, {"7 0 []"}, ""},
        {1161, UNITTAB_RUNFILES, 1007, 0, {}, 0, -5, 0, 0, {}, ""},  // enabled, nothing to do
        {1161, UNITTAB_UNITS, 1004, 9, {}, 0, -5, 0, 0, {}, ""},     // past the rows
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " " << c.kind << " " << c.isSigned << " " << c.answer);
        hostenv::ClearCalls();
        // The user is reset on every case, so each case sees only its own message boxes.
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        ScriptFolderState(c.formChecker, c.isSigned, c.isOnline);
        if (c.answer) owl::ScriptedUser().AnswerMessageBox(c.answer, "申請情報作成");
        // A program tab is selected first, so every case arrives through a tab change.
        n.SelectTab(UNITTAB_PROGRAMS, 1001, 0, 0);
        n.SelectTab(c.kind, c.menu, c.row, 0);
        for (int r : c.marks) n.UnitSheet->ToggleMark(CELL{static_cast<int16_t>(r), 0});
        n.CmCommand(static_cast<WPARAM>(c.id));
        // The marks are cleared after the command, so the next case starts unmarked.
        n.UnitSheet->ResetMark();
        EXPECT_EQ(OnlineWrites(), c.writes);
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        if (c.box[0]) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "申請情報作成");
            EXPECT_NE(boxes[0].text.find(c.box), std::string::npos);
            EXPECT_NE(boxes[0].text.find(kOnlineFolder), std::string::npos);
            if (c.answer) {
                EXPECT_EQ(boxes[0].flags & (MB_OKCANCEL | MB_DEFBUTTON2), UINT(MB_OKCANCEL | MB_DEFBUTTON2));
            }
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(KubunNoteTest, OnlineApplicationStopsWhenTheFolderCannotBeMade) {
    // A file named ONLINE stands where the folder must be created, so creating the online folder
    // fails.
    root_.WriteFile("drives/c/KARVO/ONLINE", "x");
    OpenNote();
    TTestNote& n = *note_;
    n.SelectTab(UNITTAB_UNITS, 1004, 1, 0);
    n.CmCommand(1161);
    EXPECT_TRUE(OnlineWrites().empty());
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_NE(owl::ScriptedUser().MessageBoxes()[0].text.find("出力先フォルダが作成できませんでした"), std::string::npos);
}

TEST_F(KubunNoteTest, AttachmentAdjustmentByState) {
    OpenNote();
    TTestNote& n = *note_;
    const std::string ini = hostenv::FolderPath(XS_PATH_PROGRAM) + "\\WEBFILER\\WORK.INI";
    const struct {
        int formChecker, isSigned, isOnline;
        const char* box;  // "" : the online program starts
    } cases[] = {
        {1, 1, 1, "申請情報作成が行われていません"},         // state 0
        {0, 1, 0, "既にオンライン申請中または署名済みです"},  // below 0
        {0, 0, 0, ""},                                        // 1
    };
    // The folder exists before the cases, so only the scripted state decides the outcome.
    CreateFolderTree(kOnlineFolder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        ::WritePrivateProfileString("Startup", "WorkFolder", "none", ini.c_str());
        ScriptFolderState(c.formChecker, c.isSigned, c.isOnline);
        n.CmCommand(1163);
        char folder[MAX_PATH] = {}, file[MAX_PATH] = {};
        ::GetPrivateProfileString("Startup", "WorkFolder", "", folder, sizeof folder, ini.c_str());
        ::GetPrivateProfileString("Startup", "WorkFile", "?", file, sizeof file, ini.c_str());
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        if (c.box[0]) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "添付ファイル調整");
            EXPECT_NE(boxes[0].text.find(c.box), std::string::npos);
            EXPECT_STREQ(folder, "none");
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_STREQ(folder, kOnlineFolder);
            EXPECT_STREQ(file, "");
        }
    }
}

// For each starting value, the first 1004 flips [Karvo] AutoSaveBinder and the second flips it
// back. Starting at 0, for example, it goes to 1 and then to 0. The menu check mark must match
// each value.
TEST_F(KubunNoteTest, AutoSaveTwiceLeavesSettingAndMark) {
    OpenNote();
    TTestNote& n = *note_;
    // The menu is built before the toggles, so its check state can be read.
    ASSERT_NE(n.Menu(), nullptr);
    for (int start : {0, 1}) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", start));
        for (int step = 1; step <= 2; ++step) {
            ::SendMessage(n.GetHandle(), WM_COMMAND, 1004, 0);
            const int want = step == 1 ? !start : start;
            EXPECT_EQ(XGETPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", -1), want);
            EXPECT_EQ((::GetMenuState(n.Menu(), 1004, MF_BYCOMMAND) & MF_CHECKED) != 0, want == 1);
        }
    }
}

}  // namespace

namespace {

// Runs the note with the scripted PDF helper and a part count of 1.
class KubunPdfTest : public KubunNoteTest {
protected:
    void SetUp() override {
        KubunNoteTest::SetUp();
        // The shipped modules, with the PDF helper replaced by one whose
        // name results are scripted.
        const fs::path mods = root_.path() / "mods";
        fs::create_directories(mods);
        for (const auto& e : fs::directory_iterator(karvo_testing::BuildModuleDir()))
            if (e.path().filename() != "PdfOut.so") fs::create_symlink(e.path(), mods / e.path().filename());
        fs::copy_file(karvo_testing::BuildTestModuleDir() / "pdfout_scripted.so", mods / "PdfOut.so");
        root_.SetConfig("folders", "modules", mods.string());
        MakeFrame();
        unitnote::FetchBuildingDatabase();
        pdf_ = new TPdfNote(frame_);
        // note_ is set as well, so the base TearDown deletes this note.
        note_ = pdf_;
        ASSERT_TRUE(pdf_->Create());
        hostenv::ScriptSelPartCount(1);
    }
    // Reads a [PDF] key and returns "unset" when it is missing. The tests also write "unset"
    // themselves, so a missing key and an untouched key read the same.
    std::string Ini(const char* key) {
        char v[MAX_PATH] = {};
        XGETPRIVATEPROFILESTRING("PDF", key, "unset", v, sizeof v);
        return v;
    }
    TPdfNote* pdf_ = nullptr;
};

// The scripted name result decides the outcome. 0 stores the helper's path in [PDF] PATH and runs.
// -1 stores an empty path and still runs. Results 1 to 5 leave PATH untouched, start nothing and
// show one stop box that quotes the name.
TEST_F(KubunPdfTest, DirectPdfByNameResult) {
    const struct {
        int id, menu, result;
        const char* path;  // [PDF] PATH after the command
        Texts run;         // DORNEK or TREZAN arguments; empty: no run
        const char* box;   // text the message holds; "" none
    } cases[] = {
        {1165, 1005, 0, "C:\\PDF\\OUT.PDF", {"KP", "103", "1"}, ""},
        {1165, 1005, -1, "", {"KP", "103", "1"}, ""},
        {1166, 1007, 0, "C:\\PDF\\OUT.PDF", {"KP", "105"}, ""},
        {1166, 1007, -1, "", {"KP", "105"}, ""},
        {1165, 1005, 1, "unset", {}, "名称が正しくありません。\n\n指定名：C:\\PDF\\OUT.PDF\n\n第一水準"},
        {1165, 1005, 2, "unset", {}, "カウントアップできず"},
        {1165, 1005, 3, "unset", {}, "保管先フォルダを作成できませんでした。\n\n指定名：C:\\PDF\\OUT.PDF"},
        {1166, 1007, 4, "unset", {}, "ファイル名が構成できませんでした。\n\n指定名：C:\\PDF\\OUT.PDF"},
        {1166, 1007, 5, "unset", {}, "フルパスが長すぎます。\n\n指定名：C:\\PDF\\OUT.PDF"},
    };
    // The application list gives the tab with menu 1007 a row to run on.
    ASSERT_TRUE(doclist::WriteList(kBinder, "ZrRegsK", {{"申請書", "2026/02/03", "R1.REG"}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " " << c.result);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        siblings::ClearRuns();
        pdf_->Seen.clear();
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("PDF", "PATH", "unset"));
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("PDF", "ACTIVE", "unset"));
        hostenv::ScriptResult("PDFTEST:GETPDFNAME", c.result);
        pdf_->SelectTab(UNITTAB_RUNFILES, c.menu, 1, 0);
        pdf_->CmCommand(static_cast<WPARAM>(c.id));
        EXPECT_EQ(Ini("PATH"), c.path);
        if (c.run.empty()) {
            EXPECT_TRUE(pdf_->Seen.empty());
            EXPECT_EQ(Ini("ACTIVE"), "unset");  // only set around a run
            EXPECT_TRUE(siblings::Runs("DORNEK.EXE").empty());
            EXPECT_TRUE(siblings::Runs("TREZAN.EXE").empty());
        } else {
            // ACTIVE read 1 inside the run and is 0 afterwards.
            EXPECT_EQ(pdf_->Seen, (std::vector<int>{1}));
            EXPECT_EQ(Ini("ACTIVE"), "0");
            EXPECT_EQ(c.id == 1165 ? DornekArgs() : TrezanArgs(), c.run);
        }
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        if (c.box[0]) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "ダイレクトPDF出力");
            EXPECT_NE(boxes[0].text.find(c.box), std::string::npos) << boxes[0].text;
            EXPECT_EQ(boxes[0].flags & MB_ICONSTOP, UINT(MB_ICONSTOP));
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST_F(KubunPdfTest, TheDocumentNameIsTheFirstMarkedTitle) {
    // The first command has no mark, so the helper is asked for an empty name. After row 1 is
    // marked, it is asked for that row's title from the drawing list. The kind is 3 both times.
    pdf_->SelectTab(UNITTAB_RUNFILES, 1005, 0, 0);
    pdf_->CmCommand(1165);
    pdf_->FileSheet->ToggleMark(CELL{1, 0});
    pdf_->CmCommand(1165);
    const auto asked = hostenv::CallsNamed("PDFTEST:GETPDFNAME");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].args, (Texts{"", "3"}));
    EXPECT_EQ(asked[1].args, (Texts{"各階平面図", "3"}));
}

// The started programs read [PDF] PATH and ACTIVE back: a write the host INI
// refuses is said, and before the run it stops the command.
TEST_F(KubunPdfTest, RefusedPdfSettingsAreSaidAndStopTheRunBeforeItStarts) {
    const struct {
        const char* name;
        // Scripting a host write function to 0 makes it refuse the write. A refused PATH or ACTIVE
        // write before the run stops the command with no run. A write refused once the run has
        // started leaves ACTIVE at 1, though the run took place.
        const char* refusedBefore;  // a host INI write refused from the start
        bool refusedInRun;          // integer writes refused once the run started
        bool runs;
        const char* setting;  // named in the message
        const char* active;   // [PDF] ACTIVE afterwards
    } cases[] = {
        {"path", "XWRITEPRIVATEPROFILESTRING", false, false, "[PDF] PATH", "unset"},
        {"switch on", "XWRITEPRIVATEPROFILEINT", false, false, "[PDF] ACTIVE", "unset"},
        {"switch off", nullptr, true, true, "[PDF] ACTIVE", "1"},
    };
    pdf_->SelectTab(UNITTAB_RUNFILES, 1005, 1, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        // Results are cleared before each case and again after the command, so a refusal never
        // affects the Ini reads or the next case.
        hostenv::ClearScriptResults();
        siblings::ClearRuns();
        pdf_->Seen.clear();
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("PDF", "ACTIVE", "unset"));
        hostenv::ScriptResult("PDFTEST:GETPDFNAME", 0);
        if (c.refusedBefore) hostenv::ScriptResult(c.refusedBefore, 0);
        // The hook runs inside the output run. It refuses integer writes only from that point on,
        // so switching ACTIVE on still succeeds.
        pdf_->During = [&] {
            if (c.refusedInRun) hostenv::ScriptResult("XWRITEPRIVATEPROFILEINT", 0);
        };
        pdf_->CmCommand(1165);
        hostenv::ClearScriptResults();
        EXPECT_EQ(pdf_->Seen.size(), c.runs ? 1u : 0u);
        EXPECT_EQ(siblings::Runs("DORNEK.EXE").size(), c.runs ? 1u : 0u);
        EXPECT_EQ(Ini("ACTIVE"), c.active);
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "設定の保存");
        EXPECT_EQ(boxes[0].text, std::string("設定を保存できませんでした。\n\n") + c.setting);
    }
}

// The override throws after recording ACTIVE. DirectPdfOutput lets the exception out for both
// commands, yet ACTIVE reads 0 afterwards, having been 1 during the run.
TEST_F(KubunPdfTest, ActiveIsResetWhenTheRunThrows) {
    pdf_->SelectTab(UNITTAB_RUNFILES, 1005, 0, 0);
    pdf_->Throw = true;
    for (int id : {1165, 1166}) {
        SCOPED_TRACE(id);
        pdf_->Seen.clear();
        EXPECT_THROW(pdf_->DirectPdfOutput(static_cast<unsigned>(id)), std::runtime_error);
        EXPECT_EQ(pdf_->Seen, (std::vector<int>{1}));
        EXPECT_EQ(Ini("ACTIVE"), "0");
    }
}

}  // namespace
namespace {
// Each command runs with the cursor on row 1 of its tab. It passes when some recorded call, in
// CallText form, begins with the given text.
TEST_F(KubunNoteTest, SheetCommandsActOnTheCurrentSheet) {
    OpenNote();
    TTestNote& n = *note_;
    const struct {
        int id, kind, menu;
        const char* call;  // a recorded call that starts so
    } cases[] = {
        {1011, UNITTAB_UNITS, 1004, "ZRDELETE 1 5 db"},  // the cursor unit deleted through its source
        {1012, UNITTAB_RUNFILES, 1005, "FLMAN::Edit C:\\BINDERS\\MAISON\\ZrCadKdt.LST"},  // the current list
        {1040, UNITTAB_UNITS, 1004, "XS_KarvoData::GetPrinterA"},  // the sheet print
    };
    // The unit count is taken before the loop. The delete command must remove one unit from the
    // database.
    const int units = ZRLISTCNT(ZRLIST_UNITS, &db_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        n.SelectTab(c.kind, c.menu, 1, 0);
        hostenv::ClearCalls();
        ::SendMessage(n.GetHandle(), WM_COMMAND, static_cast<WPARAM>(c.id), 0);
        bool seen = false;
        // rfind with position 0 checks for a prefix.
        for (const auto& call : hostenv::Calls()) seen = seen || CallText(call).rfind(c.call, 0) == 0;
        EXPECT_TRUE(seen);
    }
    EXPECT_LT(ZRLISTCNT(ZRLIST_UNITS, &db_), units);  // the unit is gone
}
}  // namespace

namespace {
// Two marked drawings deleted with すべて消去 from a list file that cannot be
// written: the sheet's deletion error box says so and the list stays whole.
TEST_F(KubunNoteTest, AFailedDeletionOfMarkedFilesIsShownAndKeepsTheList) {
    OpenNote();
    TTestNote& n = *note_;
    // The list file is made read-only for everyone, so removing its entries fails.
    const fs::path list = win::MapPath(std::string(kBinder) + "\\ZrCadKdt.LST");
    std::string before;
    ASSERT_TRUE(win::ReadWholeFile(list.string(), before));
    fs::permissions(list, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    n.SelectTab(UNITTAB_RUNFILES, unitnote::MENU_DRAWINGS, 0, 0);
    auto* sheet = dynamic_cast<TMarkSheet*>(n.Shown());
    ASSERT_NE(sheet, nullptr);
    // Both drawing rows are marked, and the delete dialog is answered with button 101.
    sheet->ToggleMark(CELL{0, 0});
    sheet->ToggleMark(CELL{1, 0});
    owl::ScriptedUser().AnswerDialog("DELPARTDLG", {owl::Press(101)});
    ::SendMessage(sheet->GetHandle(), WM_KEYDOWN, VK_DELETE, 0);
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "エラー");
    EXPECT_EQ(boxes[0].text, "このパートは削除できません。");
    std::string after;
    ASSERT_TRUE(win::ReadWholeFile(list.string(), after));
    // The list file and the two sheet rows must be unchanged.
    EXPECT_EQ(after, before);
    EXPECT_EQ(n.Files->GetRowCount(), 2);
    // Write permission is given back to the owner after the checks. This line is reached only when
    // every assertion above has passed.
    fs::permissions(list, fs::perms::owner_write, fs::perm_options::add);
}
}  // namespace
