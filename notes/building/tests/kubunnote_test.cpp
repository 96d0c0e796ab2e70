// Tests of the divided-building note on the sample building: the module
// entry with the data-version item, the tab strip and its colours, the tab
// changes with the part count, opening cells per kind, the rows handed to
// the host, and the drawing and document runs with their codes and prefixes.
#include "buildingnote/kubunnote.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "binder/model.h"
#include "bindervault.h"
#include "buildingdb/fixture.h"
#include "doclist.h"
#include "gridlayout.h"
#include "helpctx.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "owl/scripted_user.h"
#include "siblings/siblings.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

using Texts = std::vector<std::string>;
constexpr const char* kBinder = "C:\\BINDERS\\MAISON";

class TTestNote : public KubunNote {
public:
    using KubunNote::KubunNote;
    int Count() const { return PartCount; }
    TMenuControl& Strip() { return *MenuControl; }
    TBSheet* Shown() const { return Sheet; }
};

class KubunNoteTest : public ::testing::Test {
protected:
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
        ASSERT_TRUE(doclist::WriteList(
            kBinder, "ZrCadKdt",
            {{"建物図面", "2026/02/01", "Z1.DRW"}, {"各階平面図", "2026/02/02", "Z2.DRW"}}));
        ASSERT_NE(binder::OpenHostBinder(kBinder), nullptr);
        ASSERT_TRUE(db_.Load(kBinder));
        hostenv::SetBuildingDatabase(&db_);
        std::string error;
        ASSERT_TRUE(siblings::Install(&error)) << error;
        siblings::ClearRuns();
        hostenv::ClearCalls();
    }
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
    void MakeFrame() {
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 1000;
        frame_->Attr.H = 700;
        app_->SetMainWindow(frame_);
        ASSERT_TRUE(frame_->Create());
    }
    void OpenNote() {
        MakeFrame();
        unitnote::FetchBuildingDatabase();
        note_ = new TTestNote(frame_);
        ASSERT_TRUE(note_->Create());
    }
    int Tab(int kind, int menu) {
        for (int i = 0; i < note_->Strip().Count; ++i)
            if (note_->Strip().Tabs[i].Kind == kind && note_->Strip().Tabs[i].MenuIndex == menu) return i;
        return -1;
    }
    Texts DornekArgs() {
        const auto runs = siblings::Runs("DORNEK.EXE");
        return runs.empty() ? Texts{} : Texts(runs.back().argv.begin() + 1, runs.back().argv.end());
    }
    Texts TrezanArgs() {
        const auto runs = siblings::Runs("TREZAN.EXE");
        return runs.empty() ? Texts{} : Texts(runs.back().argv.begin() + 1, runs.back().argv.begin() + 3);
    }

    karvo_testing::TempHostRoot root_;
    ZRDB db_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TTestNote* note_ = nullptr;
};

TEST_F(KubunNoteTest, OnlyNoteEighteenOpensAndTheDataVersionIsChecked) {
    MakeFrame();
    EXPECT_EQ(CREATEKARVOCHILD(17, frame_), nullptr);
    EXPECT_EQ(TBinderObj(kBinder).GetDWord(212), 0u);  // untouched
    owl::TWindow* w = CREATEKARVOCHILD(18, frame_);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(dynamic_cast<KubunNote*>(w), nullptr);
    EXPECT_EQ(unitnote::BuildingDatabase(), &db_);
    delete w;
    binder::CloseOpenBinder();
    EXPECT_EQ(TBinderObj(kBinder).GetDWord(212), 1u);
    {
        TBinderObj b(kBinder);
        b.PutDWord(212, 2);
    }
    ASSERT_NE(binder::OpenHostBinder(kBinder), nullptr);
    EXPECT_EQ(CREATEKARVOCHILD(18, frame_), nullptr);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_NE(owl::ScriptedUser().MessageBoxes()[0].text.find("のデータはロードできません。"),
              std::string::npos);
}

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
    const COLORREF builtIn[] = {0xFFFF8C, 0xFF8CFF, 0x8CFFFF, 0x8C8CFF, 0xFFFFFF, 0xFFB4B4, 0x8CFF8C};
    // The colour library's colours; with a zero handle (and without the
    // library) the built-in ones.
    const struct {
        bool zeroHandle, absent;
        COLORREF building;
    } libraries[] = {{false, false, RGB(1, 2, 3)}, {true, false, builtIn[0]}, {false, true, builtIn[0]}};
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
            if (e.colour == 27) {
                EXPECT_EQ(t.Color, l.building);
            } else if (l.zeroHandle || l.absent) {
                EXPECT_EQ(t.Color, builtIn[e.colour - 27]);
            }
        }
        EXPECT_EQ(hostenv::CallsNamed("GETNTCOLORHSTART").empty(), l.absent);
    }
}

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
    EXPECT_EQ(n.ProgramSheet->GetCell().row, 2);
    n.SelectTab(UNITTAB_PROGRAMS, 1004, 3, 0);
    EXPECT_EQ(n.ProgramSheet->GetCell().row, 3);
    // 成果図面: DORNEK with code 3 on the cursor row.
    n.SelectTab(UNITTAB_RUNFILES, 1005, 1, 0);
    n.OpenItem();
    EXPECT_EQ(DornekArgs(), (Texts{"K", "3", "1"}));
}

TEST_F(KubunNoteTest, MarkedRowsGoToTheHost) {
    OpenNote();
    TTestNote& n = *note_;
    n.SelectTab(UNITTAB_UNITS, 1004, 0, 0);
    // Three marks in two rows, the two marks of row 1 one after the other.
    n.UnitSheet->ToggleMark(CELL{1, 0});
    n.UnitSheet->ToggleMark(CELL{1, 2});
    n.UnitSheet->ToggleMark(CELL{3, 1});
    hostenv::ScriptSelPartCount(2);
    EXPECT_EQ(n.MarkToHostSelection(), 2);
    EXPECT_EQ(hostenv::CurrentSelection().marks, (std::vector<DWORD>{1, 3}));
    short* rows = nullptr;
    EXPECT_EQ(n.GetSelectedRows(UNITTAB_UNITS, 1004, n.UnitSheet, n.Shown(), &rows), 2);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[0], 1);
    EXPECT_EQ(rows[1], 3);
    delete[] rows;
    // Without marks the rows to act on are the cursor row; the host gets none.
    n.UnitSheet->ResetMark();
    n.SelectTab(UNITTAB_ONEBUILDINGS, 1002, 0, 0);
    n.SelectTab(UNITTAB_UNITS, 1004, 4, 0);
    EXPECT_EQ(n.GetSelectedRows(UNITTAB_UNITS, 1004, n.UnitSheet, n.Shown(), &rows), 1);
    EXPECT_EQ(rows[0], 4);
    delete[] rows;
    hostenv::ScriptSelPartCount(std::nullopt);
    EXPECT_EQ(n.MarkToHostSelection(), 0);
    EXPECT_TRUE(hostenv::CurrentSelection().marks.empty());
    // Other tabs: the cursor row, nothing at or past the row count.
    n.SelectTab(UNITTAB_SITE, 1001, 2, 0);
    n.MarkToHostSelection();
    EXPECT_EQ(hostenv::CurrentSelection().marks, (std::vector<DWORD>{2}));
    n.SelectTab(UNITTAB_PROGRAMS, 1001, 5, 0);
    hostenv::ClearCalls();
    EXPECT_EQ(n.MarkToHostSelection(), 0);
    EXPECT_TRUE(hostenv::CallsNamed("XS_KarvoData::SetSelMark").empty());
}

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
