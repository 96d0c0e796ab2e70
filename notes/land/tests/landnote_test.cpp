// Tests of the land note: the module entry and the data-version item, the
// half-width atom rule, the menu tabs by host type and binder menus, the tab
// colours, the tab changes, the menus, the new-binder attribute dialog and the
// jump to the part the host has selected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "binder/model.h"
#include "bindervault.h"
#include "computeprefs.h"
#include "gridlayout.h"
#include "helpctx.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/menus.h"
#include "landnote/heiban.h"
#include "landnote/tochinote.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "owl/scripted_user.h"
#include "partmenus.h"
#include "siblings/siblings.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

// The binder folder that OpenBinder writes from a fixture and opens as the host binder; TearDown
// closes it with binder::CloseOpenBinder, and tests that reopen it close it first.
constexpr const char* kBinder = "C:\\BINDERS\\LAND";

// Exposes what the note shows.
class TTestNote : public TochiNote {
public:
    using TochiNote::TochiNote;
    // PartCount as the note last set it for the selected tab; the tab-change test expects 6 for
    // the parcel sheet, 1 or 4 for the parts sheet and 0 for the panes.
    int Count() const { return PartCount; }
    // Dereferences MenuControl with no check, so it is only usable on a note made by OpenNote; the
    // tests read kinds, menu indexes, stored cells and Selected through it.
    TMenuControl& Strip() { return *MenuControl; }
    // The sheet the note has on display; null while a pane such as the attribute or memo pane is
    // shown instead.
    TBSheet* Shown() const { return Sheet; }
};

// Knobs for OpenBinder; the defaults give a binder with coordinate menu 6, data version 1,
// condition set 1 marked as set and no attribute 126.
struct BinderShape {
    // When false, menu 6 is not written, and the 座標・外部 tab is the only one that drops out of the
    // strip.
    bool coordMenu = true;
    // Stored as DWORD item 210; the version test reads 0 and 1 back as 1 after the check and
    // leaves a refused 2 as it was.
    DWORD version = 1;
    // Passed to ConditionSet(1, ...); false marks the binder as new for the attribute dialog and
    // the saved input mode, unless Binder.jpr is present.
    bool conditionsSet = true;
    // Written as attribute 126 only when non-empty; a filled value keeps the new-binder attribute
    // dialog from opening.
    std::string attr126;
};

// Each test starts from a reset scripted user and host, a fixed screen, fresh host folders,
// default sheet layouts and no half-width atoms. TearDown deletes the note before resetting the
// application and closes the binder last.
class LandNoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Queued answers and recorded message boxes from an earlier test would otherwise be
        // consumed or counted here.
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        // A fixed 1024x768 screen keeps the frame and sheet sizes the same on every machine that
        // runs the tests.
        win::SetScreenMetrics({1024, 768});
        hostenv::Reset();
        helpctx::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        // Default layouts go into the sheet folder before any note is built, so the note's sheets
        // have layouts to read.
        ASSERT_TRUE(gridlayout::WriteDefaultLayouts(hostenv::FolderPath(XS_PATH_SHEET)));
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", 0));
        // Global atoms outlive a test and the process that added them, so leftovers from an
        // earlier run would skew the counts AtomRefs reports.
        DeleteAll("HANKAKU_ACTION");
        DeleteAll("HANKAKU_SLEEP");
    }
    void TearDown() override {
        // The note is a child of frame_, so it is deleted while the frame still exists, before
        // app_ is reset.
        delete note_;
        note_ = nullptr;
        app_.reset();
        binder::CloseOpenBinder();
        // The atoms are removed again so the next test, or the next run, starts without them.
        DeleteAll("HANKAKU_ACTION");
        DeleteAll("HANKAKU_SLEEP");
    }
    // GlobalDeleteAtom drops a single reference, so the loop repeats until GlobalFindAtom returns
    // 0 and no reference is left.
    static void DeleteAll(const char* atom) {
        while (ATOM a = GlobalFindAtom(atom)) GlobalDeleteAtom(a);
    }
    // Counts references by deleting the atom one reference at a time, then adds it back n times,
    // so the atom is left as it was found; two earlier adds give 2 and leave two references
    // behind.
    static int AtomRefs(const char* atom) {
        int n = 0;
        std::vector<ATOM> taken;
        while (ATOM a = GlobalFindAtom(atom)) {
            GlobalDeleteAtom(a);
            ++n;
        }
        // Puts back every reference removed above, so counting does not change what the note later
        // finds.
        for (int i = 0; i < n; ++i) GlobalAddAtom(atom);
        return n;
    }
    // Programs 1 (parcel), 6 (measurement) and 20 (without a menu); menus 0
    // 画地, 1 計測値, 2 多角測量, 10, 14 and optionally 6. Part P (program 1)
    // stands in parcel rows 2 and 5.
    void OpenBinder(const BinderShape& shape = {}) {
        binder::Fixture f;
        // Programs 73 and 2 back menus 6 and 2; program 20 is in no menu, and the host-selection
        // test uses a part of it for a program without a tab.
        f.Program(1, "一筆地")
            .Program(6, "観測・放射")
            .Program(20, "その他")
            .Program(73, "座標")
            .Program(2, "多角");
        // Menus 10 and 14 list no programs.
        f.Menu(0, "画地", {1})
            .Menu(1, "計測値", {6})
            .Menu(2, "多角測量", {2})
            .Menu(10, "J", {})
            .Menu(14, "K", {});
        if (shape.coordMenu) f.Menu(6, "座標・外部", {73});
        // Part ids come back from the fixture and are kept in members so tests can hand them to
        // SetSelPart.
        measure_ = f.Part(6, "放射1", "2026/01/13");
        part_ = f.Part(1, "1番1", "2026/01/10", "見本町1番1");
        other_ = f.Part(1, "2番", "2026/01/11");
        loose_ = f.Part(20, "その他1", "2026/01/12");
        // Six parcel groups, each with one program-1 part in slot 1: part_ in groups 3 and 6,
        // other_ in the rest, so the parcel sheet has 6 rows and part_'s last row is 5.
        for (int g = 1; g <= 6; ++g) {
            f.Group(g, "見本町" + std::to_string(g), static_cast<DWORD>(100 + g));
            f.GroupPart(g, 1, (g == 3 || g == 6) ? part_ : other_);
        }
        // This version string appears in the refusal box of the version test.
        f.Version("Ver9.0");
        f.DataVersion(210, shape.version);
        f.ConditionSet(1, shape.conditionsSet);
        f.Attr(1, "見本現場");
        if (!shape.attr126.empty()) f.Attr(126, shape.attr126);
        // The fixture is written to disk first, then opened as the host binder; both must succeed
        // before the test goes on.
        ASSERT_TRUE(f.Write(kBinder));
        ASSERT_NE(binder::OpenHostBinder(kBinder), nullptr);
        // Later assertions count host calls, so calls made while the binder was opened are dropped
        // here.
        hostenv::ClearCalls();
    }
    // Builds a visible 1000x700 main frame under a new application; the note and CREATEKARVOCHILD
    // both need it as their parent.
    void MakeFrame() {
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 1000;
        frame_->Attr.H = 700;
        app_->SetMainWindow(frame_);
        ASSERT_TRUE(frame_->Create());
    }
    // note_ is deleted by TearDown, or by a test that opens several notes, which deletes it and
    // sets it to null each time so TearDown does not delete it again.
    void OpenNote() {
        MakeFrame();
        note_ = new TTestNote(frame_);
        ASSERT_TRUE(note_->Create());
    }
    // Writes the host type to [Karvo] Type, then builds tabs with an unparented note into a
    // standalone 800x200 strip; returns the names in order and keeps the tabs in tabs_ for the
    // kind, layout and colour checks.
    std::vector<std::string> TabNames(int hostType) {
        XWRITEPRIVATEPROFILEINT("Karvo", "Type", hostType);
        const int cell[2] = {40, 20};
        TMenuControl strip(owl::TRect(0, 0, 800, 200), cell);
        TochiNote note(nullptr);
        note.BuildMenuTabs(&strip);
        std::vector<std::string> names;
        for (int i = 0; i < strip.Count; ++i) names.push_back(strip.Tabs[i].Name);
        // Replaces the tabs of any earlier call, so tabs_ always holds the last host type built.
        tabs_.assign(strip.Tabs, strip.Tabs + strip.Count);
        return names;
    }
    // Linear search for the first tab with this kind and menu index; -1 when none matches, so
    // callers must know the tab exists before they index with the result.
    int Tab(TTestNote& n, int kind, int menu) {
        for (int i = 0; i < n.Strip().Count; ++i)
            if (n.Strip().Tabs[i].Kind == kind && n.Strip().Tabs[i].MenuIndex == menu) return i;
        return -1;
    }

    // Declared first, so it is destroyed after every other member, once the note, application and
    // binder are gone.
    karvo_testing::TempHostRoot root_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TTestNote* note_ = nullptr;
    std::vector<TMenuTab> tabs_;
    // Filled by OpenBinder; they stay 0 in tests that never open a binder.
    DWORD part_ = 0, other_ = 0, loose_ = 0, measure_ = 0;
};

TEST_F(LandNoteTest, OnlyNoteSixteenOpensTheLandNote) {
    OpenBinder();
    MakeFrame();
    // Note kind 17 gives no window and no message box; only 16 builds the land note.
    EXPECT_EQ(CREATEKARVOCHILD(17, frame_), nullptr);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    owl::TWindow* w = CREATEKARVOCHILD(16, frame_);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(dynamic_cast<TochiNote*>(w), nullptr);
    // The binder's own condition block goes to the condition dialogs.
    const auto handed = hostenv::CallsNamed("SETJYOUKENPTR");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].args, std::vector<std::string>{"set"});
    EXPECT_EQ(GETJYOUKENPTR(), XS_KarvoData().GetBCooNs()->jyouken);
    // The window came from CREATEKARVOCHILD rather than OpenNote, so the test deletes it itself.
    delete w;
}

TEST_F(LandNoteTest, DataVersionItemIsMarkedAcceptedOrRefused) {
    struct Case {
        DWORD version;
        bool opens;
        DWORD after;
    } const cases[] = {{0, true, 1}, {1, true, 1}, {2, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        owl::ScriptedUser().Reset();
        // Each case writes its own binder, so the previous case's binder is closed first.
        binder::CloseOpenBinder();
        BinderShape shape;
        shape.version = c.version;
        OpenBinder(shape);
        EXPECT_EQ(CheckBinderVersion(nullptr), c.opens);
        // A separate binder object on kBinder reads item 210 as it was written to the folder.
        TBinderObj check(kBinder);
        EXPECT_EQ(check.GetDWord(210), c.after);
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        if (c.opens) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, "ﾊﾞｰｼﾞｮﾝ[Ver9.0]\nのデータはロードできません。");
            // 0x10 is MB_ICONSTOP with MB_OK.
            EXPECT_EQ(boxes[0].flags, 0x10u);
            // After a refused version, creating the land note also gives no window.
            EXPECT_EQ(CREATEKARVOCHILD(16, nullptr), nullptr);
        }
    }
}

TEST_F(LandNoteTest, HalfWidthSettingAddsTheAtomOnceAndIsWrittenBack) {
    OpenBinder();
    // The rule is on and one reference already exists, so the note must not add a second.
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("MAKECALS", "HALF", 1));
    GlobalAddAtom("HANKAKU_ACTION");
    {
        TochiNote note(nullptr);
        EXPECT_EQ(AtomRefs("HANKAKU_ACTION"), 1);
    }
    // Read after the note is destroyed: the rule is written back as it was, 1.
    EXPECT_EQ(XGETPRIVATEPROFILEINT("MAKECALS", "HALF", 9), 1u);
    {
        TochiNote note(nullptr);
        // The sleep atom appears while the note is alive, so the write-back in its destructor sees
        // it.
        GlobalAddAtom("HANKAKU_SLEEP");
    }
    EXPECT_EQ(XGETPRIVATEPROFILEINT("MAKECALS", "HALF", 9), 0u);  // sleeping: 0 although the rule is on
    DeleteAll("HANKAKU_SLEEP");
    // With the rule off, the note deletes the action atom a note left behind, so no reference
    // remains while it is alive.
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("MAKECALS", "HALF", 0));
    GlobalAddAtom("HANKAKU_ACTION");
    {
        TochiNote note(nullptr);
        EXPECT_EQ(AtomRefs("HANKAKU_ACTION"), 0);
    }
}

// The half-width rule is only a preference of the next note: a host INI that
// refuses it is said, and the note closes all the same.
TEST_F(LandNoteTest, AHalfWidthSettingTheHostIniRefusesIsSaid) {
    OpenBinder();
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("MAKECALS", "HALF", 1));
    {
        TochiNote note(nullptr);
        // Scripts the next XWRITEPRIVATEPROFILEINT, the write-back at destruction, to return 0.
        hostenv::ScriptResult("XWRITEPRIVATEPROFILEINT", 0);
    }
    // Cleared so the scripted failure cannot reach later writes.
    hostenv::ClearScriptResults();
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "設定を保存できませんでした。\n\n[MAKECALS] HALF");
    EXPECT_EQ(boxes[0].caption, "設定の保存");
}

TEST_F(LandNoteTest, TabListsFollowTheHostTypeAndTheBinderMenus) {
    OpenBinder();
    // Host type 4's twenty tabs; each menu tab is followed by its 既存 list of existing parts.
    const std::vector<std::string> typeA = {"簡易図",      "現場属性", "メモ", "条件設定", "座標・外部",
                                            "数値平板CAD", "既存",     "画地", "既存",     "計測値",
                                            "既存",        "多角測量", "既存", "総合既存", "測量製図CAD",
                                            "既存",        "申請書",   "既存", "定型文書", "既存"};
    EXPECT_EQ(TabNames(4), typeA);
    std::vector<std::string> typeB = typeA;
    // Type 3 inserts four tabs two places after 計測値, that is after its 既存 twin, at index 11.
    const auto measured = std::find(typeB.begin(), typeB.end(), "計測値") + 2;
    typeB.insert(measured, {"J-基準点", "既存", "基準点", "既存"});
    EXPECT_EQ(TabNames(3), typeB);
    // Kinds and shapes: 画地's twin is the parcel sheet; メモ sits beside 現場属性.
    EXPECT_EQ(tabs_[8].Kind, LANDTAB_PARCELS);
    EXPECT_EQ(tabs_[10].Kind, LANDTAB_PARTS);
    EXPECT_EQ(tabs_[6].Kind, LANDTAB_PLANETABLE);
    EXPECT_EQ(tabs_[2].Layout, TMenuTab::Beside);
    EXPECT_EQ(tabs_[2].WidthClass, TMenuTab::Narrow);
    EXPECT_EQ(tabs_[1].Layout, TMenuTab::NewRow);
    // The 画地 tab carries menu 0's search index.
    EXPECT_EQ(tabs_[7].MenuIndex, XMENUSEARCHINDEX(0));

    // The same binder without menu 6: only 座標・外部 leaves the list.
    binder::CloseOpenBinder();
    BinderShape shape;
    shape.coordMenu = false;
    OpenBinder(shape);
    std::vector<std::string> noCoord = typeA;
    noCoord.erase(std::find(noCoord.begin(), noCoord.end(), "座標・外部"));
    EXPECT_EQ(TabNames(4), noCoord);
}

TEST_F(LandNoteTest, TabColoursComeFromTheColourLibraryOrTheBuiltInOnes) {
    OpenBinder();
    // Key 27 overrides 画地's colour, index 7 in the list, with "1,2,3".
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("TabColors", "27", "1,2,3"));
    TabNames(4);
    EXPECT_EQ(tabs_[7].Color, RGB(1, 2, 3));  // 画地
    EXPECT_EQ(hostenv::CallsNamed("GETNTCOLORHONE").size(), 7u);

    // With Colors 0 the library is closed once with handle 0 and the built-in colours apply.
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "Colors", 0));  // a zero handle
    hostenv::ClearCalls();
    TabNames(4);
    ASSERT_EQ(hostenv::CallsNamed("GETNTCOLORHEND").size(), 1u);
    EXPECT_EQ(hostenv::CallsNamed("GETNTCOLORHEND")[0].args.at(0), "0");
    // COLORREF keeps red in the low byte, so 0xFFB4B4 is RGB(180, 180, 255).
    EXPECT_EQ(tabs_[0].Color, 0xFFB4B4u);
    EXPECT_EQ(tabs_[3].Color, 0x8CFFFFu);
    EXPECT_EQ(tabs_[5].Color, 0x8C8CFFu);
    EXPECT_EQ(tabs_[7].Color, 0xFFFF8Cu);
    EXPECT_EQ(tabs_[13].Color, 0xFF8CFFu);
    EXPECT_EQ(tabs_[16].Color, 0x8CFF8Cu);
}

TEST_F(LandNoteTest, ChangingTabsShowsTheSheetOrPaneAndItsCount) {
    OpenBinder();
    // Host type 4 gives the tab list the indexes in this test rely on.
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "Type", 4));
    OpenNote();
    TTestNote& n = *note_;
    struct Case {
        int kind, menu;
        TBSheet* sheet;
        int count;
    } const cases[] = {
        {LANDTAB_PARCELS, XMENUSEARCHINDEX(0), n.ParcelSheet, 6},
        {LANDTAB_PARTS, XMENUSEARCHINDEX(1), n.PartSheet, 1},
        {LANDTAB_PARTS, LANDMENU_ALLPARTS, n.PartSheet, 4},
        {LANDTAB_PROGRAMS, XMENUSEARCHINDEX(0), n.ProgramSheet, 0},
        {LANDTAB_PLANETABLE, LANDMENU_PLANETABLE, n.PlaneTableSheet, 0},
        {MENUTAB_DEFAULT_KIND, LANDMENU_ATTRIBUTES, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.menu));
        // The last two arguments give the cell to show, row first; -1 asks for none.
        n.SelectTab(c.kind, c.menu, -1, -1);
        EXPECT_EQ(n.GetSelTabKind(), c.kind);
        EXPECT_EQ(n.Shown(), c.sheet);
        EXPECT_EQ(n.Count(), c.count);
        if (c.sheet) {
            EXPECT_TRUE(c.sheet->IsWindowVisible());
        }
    }
    // The last case selected the attribute pane, so it is the one left visible.
    EXPECT_TRUE(n.AttrPane->IsWindowVisible());

    // Leaving a pane stores no cell into its tab; leaving a sheet stores the cursor.
    const int pane = Tab(n, MENUTAB_DEFAULT_KIND, LANDMENU_ATTRIBUTES);
    // Zeroes the pane tab's stored cell, so any write on leaving the pane would show up.
    n.Strip().Tabs[pane].X = 0;
    n.Strip().Tabs[pane].Y = 0;
    // Row 4, column 0 on the parcel sheet puts its cursor on row 4.
    n.SelectTab(LANDTAB_PARCELS, XMENUSEARCHINDEX(0), 4, 0);
    EXPECT_FALSE(n.AttrPane->IsWindowVisible());
    EXPECT_EQ(n.Strip().Tabs[pane].Y, 0);
    EXPECT_EQ(n.ParcelSheet->GetCell().row, 4);
    n.SelectTab(LANDTAB_PROGRAMS, XMENUSEARCHINDEX(0), -1, -1);
    // Leaving the parcel sheet stored its cursor row, 4, in its tab's Y.
    EXPECT_EQ(n.Strip().Tabs[Tab(n, LANDTAB_PARCELS, XMENUSEARCHINDEX(0))].Y, 4);
    EXPECT_FALSE(n.ParcelSheet->IsWindowVisible());
}

// A plane-table file whose name does not fit the list (eleven kanji, as job
// names often are) is named in one box when the note shows the list, once
// per refresh: again after the CAD ran and the list was read anew. The file
// itself stays as it was.
TEST_F(LandNoteTest, PlaneTableFilesLeftOutOfTheListAreNamedOncePerRefresh) {
    OpenBinder();
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "Type", 4));
    // 境界確定測量 takes 12 bytes, the underscore 1, 北区 4, the digit 1 and 丁目 4: 22 bytes, two over the
    // list's limit of 20.
    const std::string longName = "境界確定測量_北区1丁目.HEI";  // 22 bytes before the extension
    const std::string folder = std::string(kBinder) + "\\";
    // The other two names take 18 and 8 bytes, so they fit and the list shows 2.
    for (const std::string& name :
         {longName, std::string("現況測量2024年12月.HEI"), std::string("分筆測量.HEI")}) {
        FILE* f = win::OpenFile(folder + name, "wb");
        ASSERT_NE(f, nullptr) << name;
        std::fputs("HEI plane-table work\n", f);
        std::fclose(f);
    }
    const std::filesystem::path file = win::MapPath(folder + longName);
    // The write time is kept to show the note neither renames nor rewrites the long-named file.
    const auto time = std::filesystem::last_write_time(file);
    OpenNote();
    TTestNote& n = *note_;
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    // No box at creation: the note reads the list only when its tab is shown.
    ASSERT_TRUE(boxes.empty());  // the list is not shown yet
    const std::string told =
        "次の数値平板ファイルは名前が長すぎるため、一覧に表示していません"
        "（ファイルはそのまま残っています）。\n"
        "一覧に表示するには、拡張子を除く名前を20バイト（全角10文字）以内にしてください。\n\n" +
        longName;

    n.SelectTab(LANDTAB_PLANETABLE, LANDMENU_PLANETABLE, -1, -1);
    EXPECT_EQ(n.Count(), 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, told);
    EXPECT_EQ(boxes[0].caption, "数値平板既存リスト");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    // Shown again without a refresh: nothing new to say.
    n.SelectTab(LANDTAB_PARCELS, XMENUSEARCHINDEX(0), -1, -1);
    n.SelectTab(LANDTAB_PLANETABLE, LANDMENU_PLANETABLE, 0, 0);
    EXPECT_EQ(boxes.size(), 1u);

    // The CAD ran on the first row and the list was read anew.
    std::string error;
    // The helper programs are installed so OpenItem can start the CAD on the selected first row.
    ASSERT_TRUE(siblings::Install(&error)) << error;
    siblings::ClearRuns();
    // The host main window is set only for the run and cleared after it.
    hostenv::SetMainWindow(frame_->GetHandle());
    n.OpenItem();
    hostenv::SetMainWindow(nullptr);
    EXPECT_EQ(siblings::Runs("KESLO.EXE").size(), 1u);
    // The list is read anew after the CAD ran, so the long name is said a second time.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, told);

    // Content and write time are unchanged after two refreshes and a CAD run.
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "HEI plane-table work\n");
    EXPECT_EQ(std::filesystem::last_write_time(file), time);
}

TEST_F(LandNoteTest, MenusCarryTheLandCommandsAndThePenMenuHasNoDocumentSearch) {
    OpenBinder();
    // AutoSaveBinder 1 shows as the checked item 1004.
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 1));
    TochiNote note(nullptr);
    // Looks one level deep, in every popup of the bar, for an item with this command id.
    auto find = [](HMENU menu, UINT id) {
        for (int p = 0; p < GetMenuItemCount(menu); ++p) {
            HMENU sub = GetSubMenu(menu, p);
            for (int i = 0; sub && i < GetMenuItemCount(sub); ++i)
                if (GetMenuItemID(sub, i) == id) return true;
        }
        return false;
    };
    // The caller owns both menus and destroys them at the end.
    HMENU normal = note.LoadNoteMenu(false);
    HMENU pen = note.LoadNoteMenu(true);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(pen, nullptr);
    // Eleven popups on the bar of the normal menu.
    EXPECT_EQ(GetMenuItemCount(normal), 11);
    EXPECT_TRUE(find(normal, 1106));
    // 1106 is the only item among these that the pen menu lacks.
    EXPECT_FALSE(find(pen, 1106));
    for (UINT id : {1001u, 1010u, 1030u, 1044u, 1111u, 1064u, 1070u, 1080u, 1122u, 1091u, 1103u})
        EXPECT_TRUE(find(pen, id)) << id;
    EXPECT_TRUE(GetMenuState(normal, 1004, MF_BYCOMMAND) & MF_CHECKED);
    DestroyMenu(normal);
    DestroyMenu(pen);
}

// Both menus popup by popup: the land commands, the host's items of the
// system popup (the other notes' switches, not the land note's own) and the
// CAD basic settings at the end of the conditions.
TEST_F(LandNoteTest, MenusHoldTheLandAndHostItemsPerPopup) {
    // Menus come from the module's templates, so this test needs no binder, frame or note.
    owl::TModule module("landnote", false, false);
    // Every popup's title and item ids in order; the 9000s in the system popup are the host's
    // items.
    const karvo_testing::MenuPopups full = {
        {"ｼｽﾃﾑ(&S)",
         {1001, 1002, 1003, 1004, 1005, 9002, 9000, 9018, 9019, 9057, 9005, 9006, 9007, 9008, 9003, 9021}},
        {"編集(&E)", {1010, 1024, 1011, 1023, 1123, 1012, 1013, 1014, 1105, 1106, 1016, 1017, 1022}},
        {"計算(&C)", {1030, 1032, 1033, 1251, 1250}},
        {"自動生成(&A)", {1040, 1041, 1042, 1043, 1044}},
        {"ﾊﾟｰﾄ(&R)", {1110, 1111}},
        {"条件(&J)",
         {1050, 1051, 1052, 1060, 1053, 1222, 1227, 1228, 1054, 1055, 1056, 1057, 1058, 1059, 1061, 1062,
          1063, 1064, 1009}},
        {"図面(&Z)", {1070}},
        {"文書(&B)", {1080}},
        {"ｵﾝﾗｲﾝ申請(&O)", {1120, 1124, 1121, 1122}},
        {"印刷(&P)", {1090, 1091}},
        {"ﾍﾙﾌﾟ(&H)", {1100, 1101, 1102, 1103}},
    };
    EXPECT_EQ(karvo_testing::PopupIds(module.FindMenu("LANDNOTE")), full);
    // Pen titles drop the (&X) mnemonic, except the online-filing popup, which keeps its title.
    karvo_testing::MenuPopups pen = full;
    const char* penTitles[] = {"ｼｽﾃﾑ", "編集", "計算",          "自動生成", "ﾊﾟｰﾄ", "条件",
                               "図面", "文書", "ｵﾝﾗｲﾝ申請(&O)", "印刷",     "ﾍﾙﾌﾟ"};
    ASSERT_EQ(pen.size(), std::size(penTitles));
    for (size_t i = 0; i < pen.size(); ++i) pen[i].first = penTitles[i];
    // The pen edit popup lacks only 1106.
    std::erase(pen[1].second, 1106);
    EXPECT_EQ(karvo_testing::PopupIds(module.FindMenu("LANDNOTE_PEN")), pen);
    const owl::TMenuTemplate* menu = module.FindMenu("LANDNOTE");
    ASSERT_NE(menu, nullptr);
    // Positions 5 and 15 of the system popup and the last item of the conditions popup.
    EXPECT_EQ(menu->items[0].popup[5].text, "受託台帳へ(&D)");
    EXPECT_EQ(menu->items[0].popup[15].text, "ｼｽﾃﾑ終了(&X)");
    EXPECT_EQ(menu->items[5].popup.back().text, "CAD基本設定(&X)...");
}

// The menu set on the host frame leaves out the host items this host cannot
// serve, as every note's does; 1009 from it opens the CAD basic settings.
TEST_F(LandNoteTest, TheFrameMenuLeavesOutTheHostItemsTheHostCannotServe) {
    OpenBinder();
    const struct {
        const char* off;  // host INI [Karvo] switch set to 0, or null
        std::vector<int> system;
    } cases[] = {
        {nullptr,
         {1001, 1002, 1003, 1004, 1005, 9002, 9000, 9018, 9019, 9057, 9005, 9006, 9007, 9008, 9003, 9021}},
        {"Cabinet", {1001, 1002, 1003, 1004, 1005, 9002, 9019, 9057, 9005, 9006, 9007, 9008, 9003, 9021}},
        {"Luck", {1001, 1002, 1003, 1004, 1005, 9002, 9000, 9018, 9057, 9005, 9006, 9007, 9008, 9003, 9021}},
        {"JtSystem",
         {1001, 1002, 1003, 1004, 1005, 9000, 9018, 9019, 9057, 9005, 9006, 9007, 9008, 9003, 9021}},
    };
    // Against the all-served list: Cabinet off removes 9000 and 9018, Luck off removes 9019,
    // JtSystem off removes 9002; 1001 to 1005 stay in every case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.off ? c.off : "all served");
        // All three switches are written in every case, so a 0 from an earlier case cannot carry
        // over.
        for (const char* key : {"JtSystem", "Cabinet", "Luck"})
            ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", key, c.off && std::string(c.off) == key ? 0 : 1));
        OpenNote();
        const HMENU menu = frame_->GetMenu();
        ASSERT_NE(menu, nullptr);
        std::vector<int> system;
        const HMENU first = GetSubMenu(menu, 0);
        for (int i = 0; first && i < GetMenuItemCount(first); ++i)
            system.push_back(static_cast<int>(GetMenuItemID(first, i)));
        EXPECT_EQ(system, c.system);
        // The conditions popup is at index 5 and its last item is 1009.
        EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 5), GetMenuItemCount(GetSubMenu(menu, 5)) - 1), 1009u);
        hostenv::ClearCalls();
        note_->SendMessage(WM_COMMAND, 1009, 0);
        // 1009 runs MC_DIZ once.
        EXPECT_EQ(hostenv::CallsNamed("MC_DIZ").size(), 1u);
        // Note and application are freed per case so the next OpenNote builds a new frame and
        // menu.
        delete note_;
        note_ = nullptr;
        app_.reset();
    }
}

TEST_F(LandNoteTest, NewBinderOpensTheAttributeDialogOnceUnlessTheAttributeIsFilled) {
    for (const std::string attr : {"", "記入済み"}) {
        SCOPED_TRACE(attr);
        binder::CloseOpenBinder();
        BinderShape shape;
        // Unset conditions make the binder new, which the attribute dialog needs.
        shape.conditionsSet = false;
        shape.attr126 = attr;
        OpenBinder(shape);
        // The new-binder switch lives in menubnd.ini in the MENUBND folder, not in the host INI.
        ASSERT_TRUE(
            WritePrivateProfileString("LANDNOTE", "IsNewOpenAttr", "1",
                                      (hostenv::FolderPath(XS_PATH_MENUBND) + "\\menubnd.ini").c_str()));
        OpenNote();
        // The dialog opens once for an empty attribute 126 and not at all for a filled one.
        EXPECT_EQ(hostenv::CallsNamed("SETTOCHIATTRDLG").size(), attr.empty() ? 1u : 0u);
        delete note_;
        note_ = nullptr;
        app_.reset();
    }
}

TEST_F(LandNoteTest, HostSelectionOpensTheLastParcelRowOrKeepsTheSavedTab) {
    OpenBinder();
    // part_ stands in groups 3 and 6, and the note opens the parcel sheet on the later row, 5.
    XS_KarvoData().SetSelPart(&part_, 1);
    OpenNote();
    EXPECT_EQ(note_->GetSelTabKind(), LANDTAB_PARCELS);
    EXPECT_EQ(note_->ParcelSheet->GetCell().row, 5);
    // The note takes the selection, leaving a count of 0.
    EXPECT_EQ(XS_KarvoData().GetSelPartCnt(), 0);
    const int saved = note_->Strip().Selected;
    // CanClose writes the tab state that the next note restores.
    ASSERT_TRUE(note_->CanClose());  // keeps the tab state in the note INI
    delete note_;
    note_ = nullptr;
    app_.reset();

    // A program with no menu has no tab, so the note keeps the saved tab and leaves the selection
    // in place.
    XS_KarvoData().SetSelPart(&loose_, 1);  // a program without a menu
    OpenNote();
    EXPECT_EQ(note_->Strip().Selected, saved);
    EXPECT_EQ(XS_KarvoData().GetSelPartCnt(), 1);
    delete note_;
    note_ = nullptr;
    app_.reset();

    // A measurement part opens its menu's list of existing parts, menu 1.
    XS_KarvoData().SetSelPart(&measure_, 1);  // the measurement opens its menu's existing parts
    OpenNote();
    EXPECT_EQ(note_->GetSelTabKind(), LANDTAB_PARTS);
    EXPECT_EQ(note_->GetSelTabMenu(), XMENUSEARCHINDEX(1));
}

TEST_F(LandNoteTest, ConditionSaverKeepsTheInputModeBesideTheConditions) {
    OpenBinder();
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    ASSERT_NE(bd, nullptr);
    // The window helper sets and reads the input mode on this binder.
    XCooWins wins(bd);
    struct Row {
        const char* name;
        int saved;  // mode when saved; -1: nothing saved
        unsigned saveFlags, loadFlags;
        int before, after;  // the binder's mode before and after the load
    };
    // The mode comes back only when both the save and the load use JK_ALL; JK_CALC on either side,
    // or no file, leaves the mode as it was before.
    const Row rows[] = {
        {"number mode comes back", 1, JK_ALL, JK_ALL, 0, 1},
        {"name mode comes back", 0, JK_ALL, JK_ALL, 1, 0},
        {"load without the added items", 1, JK_ALL, JK_CALC, 0, 0},
        {"saved without the added items", 1, JK_CALC, JK_ALL, 0, 0},
        {"nothing saved", -1, 0, JK_ALL, 1, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The saved file is removed per row, so no row reads the previous row's save.
        std::filesystem::remove(win::MapPath(TSaveJyouken::FilePath()));
        if (r.saved >= 0) {
            wins.SetInputMode(r.saved);
            ASSERT_TRUE(TochiSaveDiz(bd, nullptr).Save(r.saveFlags));
        }
        wins.SetInputMode(r.before);
        TochiSaveDiz(bd, nullptr).Load(r.loadFlags);
        // IsInputModeNo true counts as mode 1.
        EXPECT_EQ(wins.IsInputModeNo() ? 1 : 0, r.after);
    }
    // A plain Save() stores the mode as "1" under [Input] IsNoMode.
    char text[8];
    wins.SetInputMode(1);
    ASSERT_TRUE(TochiSaveDiz(bd, nullptr).Save());
    ASSERT_TRUE(TSaveJyouken(nullptr, 0).LoadAdd("Input", "IsNoMode", text, sizeof text));
    EXPECT_STREQ(text, "1");
}

TEST_F(LandNoteTest, NewBinderTakesTheSavedInputModeAtSetup) {
    for (const bool conditionsSet : {false, true}) {
        SCOPED_TRACE(conditionsSet);
        binder::CloseOpenBinder();
        // Removed so only the save made below can be loaded.
        std::filesystem::remove(win::MapPath(TSaveJyouken::FilePath()));
        BinderShape shape;
        shape.conditionsSet = conditionsSet;
        OpenBinder(shape);
        TBCooNs* bd = XS_KarvoData().GetBCooNs();
        // Mode 1 is saved as the default, then the binder set to 0, so a load shows as a change to
        // 1.
        XCooWins(bd).SetInputMode(1);
        ASSERT_TRUE(TochiSaveDiz(bd, nullptr).Save());
        XCooWins(bd).SetInputMode(0);
        hostenv::ClearCalls();
        OpenNote();
        // Only a new binder (conditions not set, no Binder.jpr) loads the defaults.
        EXPECT_EQ(hostenv::CallsNamed("TSaveJyouken::Load").size(), conditionsSet ? 0u : 1u);
        EXPECT_EQ(XCooWins(bd).IsInputModeNo() ? 1 : 0, conditionsSet ? 0 : 1);
        delete note_;
        note_ = nullptr;
        app_.reset();
    }
    // A binder with its project file is not new.
    binder::CloseOpenBinder();
    BinderShape shape;
    shape.conditionsSet = false;
    OpenBinder(shape);
    // An existing Binder.jpr makes the binder not new, so the saved defaults are not loaded.
    std::ofstream(win::MapPath(std::string(kBinder) + "\\Binder.jpr")) << "x";
    OpenNote();
    EXPECT_TRUE(hostenv::CallsNamed("TSaveJyouken::Load").empty());
}

TEST_F(LandNoteTest, MemoTabShowsTheBindersMemoPaneAndAChangedMemoHoldsTheClose) {
    OpenBinder();
    OpenNote();
    TTestNote& n = *note_;
    ASSERT_NE(n.MemoPane, nullptr);
    EXPECT_FALSE(n.MemoPane->IsWindowVisible());
    // Memo index 1 maps to tm001.bmp in the binder folder.
    EXPECT_EQ(TAttrMemo::MemoPath(1), std::string(kBinder) + "\\tm001.bmp");
    // Selecting the memo pane from the attribute pane hides the attribute pane.
    n.SelectTab(MENUTAB_DEFAULT_KIND, LANDMENU_ATTRIBUTES, -1, -1);
    n.SelectTab(MENUTAB_DEFAULT_KIND, LANDMENU_MEMO, -1, -1);
    EXPECT_TRUE(n.MemoPane->IsWindowVisible());
    EXPECT_FALSE(n.AttrPane->IsWindowVisible());
    EXPECT_EQ(n.Shown(), nullptr);
    EXPECT_EQ(n.Count(), 0);

    // A changed memo makes CanClose ask; Cancel keeps the note open and No lets it close.
    n.MemoPane->State.Changed = true;
    owl::ScriptedUser().AnswerMessageBox(IDCANCEL, {}, "変更結果を保存しますか?");
    EXPECT_FALSE(n.CanClose());
    owl::ScriptedUser().AnswerMessageBox(IDNO, {}, "変更結果を保存しますか?");
    EXPECT_TRUE(n.CanClose());

    // Leaving the memo for a sheet hides its pane.
    n.SelectTab(LANDTAB_PROGRAMS, XMENUSEARCHINDEX(0), -1, -1);
    EXPECT_FALSE(n.MemoPane->IsWindowVisible());
}

}  // namespace
