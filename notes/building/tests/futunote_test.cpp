// Tests of the ordinary-building note on the sample building: the module
// entry, the tab strip and sheets, the program cells, the single runs with
// their "F " command lines and codes, each menu command's outside calls (its
// own id table), the menus, the real-estate numbers of the main buildings and
// the legal cell through the dialogs to the outside writer HouseReg.
#include "buildingnote/futunote.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <tuple>

#include "DSelect.h"
#include "binder/model.h"
#include "bindervault.h"
#include "buildingdb/estatefile.h"
#include "buildingdb/fixture.h"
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

using Texts = std::vector<std::string>;
constexpr const char* kBinder = "C:\\BINDERS\\KITAMURA";

// Exposes FutuNote's protected part count, tab strip, shown sheet and menu to the tests. Menu()
// calls SetupMenu when NoteMenu is still null, so a test can read check marks before anything else
// has built the menu.
class TTestNote : public FutuNote {
public:
    using FutuNote::FutuNote;
    int Count() const { return PartCount; }
    TMenuControl& Strip() { return *MenuControl; }
    TBSheet* Shown() const { return Sheet; }
    HMENU Menu() {
        if (!NoteMenu) SetupMenu();
        return NoteMenu;
    }
};

// Flattens a recorded call into "name arg arg ...". Any argument that starts with "0x" becomes
// "*", so the expected tables can write "SETFUTUATTRDLG *" without a fixed value. The rfind(…, 0)
// == 0 form is a prefix test.
std::string CallText(const hostenv::Call& c) {
    std::string s = c.name;
    for (const std::string& a : c.args) s += " " + (a.rfind("0x", 0) == 0 ? std::string("*") : a);
    return s;
}

// Returns the argv of the program's last recorded run, without argv[0], or an empty list if it
// never ran. With a nonzero count and more than count+1 entries, only the first count arguments
// are kept. For example, TREZAN argv {exe, "F", "4", x} with count 2 gives {"F", "4"}. With
// exactly count+1 entries the whole tail is returned, which is the same list.
Texts RunArgs(const char* program, size_t count = 0) {
    const auto runs = siblings::Runs(program);
    if (runs.empty()) return {};
    const auto& argv = runs.back().argv;
    return Texts(argv.begin() + 1, count && argv.size() > count + 1 ? argv.begin() + 1 + count : argv.end());
}

// Before each test: a fresh scripted user with echo off, a fixed 1024x768 screen, a reset host and
// help context, host folders and default grid layouts, the sample binder with three one-row
// document lists, the binder opened, the database loaded and registered with the host, and the
// sibling programs installed.
class HouseNoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        win::SetScreenMetrics({1024, 768});
        hostenv::Reset();
        helpctx::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(gridlayout::WriteDefaultLayouts(hostenv::FolderPath(XS_PATH_SHEET)));
        ASSERT_TRUE(buildingdb::WriteSampleBinder(kBinder));
        // Each document list holds one row, which is why both FILES sheets report a part count of
        // 1 in the tab test.
        ASSERT_TRUE(doclist::WriteList(kBinder, "ZrCadFdt", {{"建物図面", "2026/02/01", "F1.DRW"}}));
        ASSERT_TRUE(doclist::WriteList(kBinder, "ZrLndFdt", {{"再現", "2026/02/02", "F2.DRW"}}));
        ASSERT_TRUE(doclist::WriteList(kBinder, "ZrRegsF", {{"表題登記", "2026/02/03", "F3.DOC"}}));
        ASSERT_NE(binder::OpenHostBinder(kBinder), nullptr);
        ASSERT_TRUE(db_.Load(kBinder));
        hostenv::SetBuildingDatabase(&db_);
        std::string error;
        ASSERT_TRUE(siblings::Install(&error)) << error;
        // Installing and loading may themselves leave runs and calls behind, so both logs are
        // emptied last and hold only what the test does.
        siblings::ClearRuns();
        hostenv::ClearCalls();
    }
    // Deletes the note before the application is reset. It then clears both database pointers so
    // neither module keeps &db_ once the fixture is gone, closes the binder and turns echo back
    // on.
    void TearDown() override {
        delete note_;
        note_ = nullptr;
        app_.reset();
        unitnote::SetBuildingDatabase(nullptr);
        hostenv::SetBuildingDatabase(nullptr);
        binder::CloseOpenBinder();
        owl::ScriptedUser().SetEcho(true);
    }
    // Builds a visible 1000x700 overlapped frame and makes it the application's main window; the
    // note is later created as its child.
    void MakeFrame() {
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 1000;
        frame_->Attr.H = 700;
        app_->SetMainWindow(frame_);
        ASSERT_TRUE(frame_->Create());
    }
    // Fetches the building database into unitnote before the note is constructed. The first test
    // shows that the module entry also leaves unitnote pointing at &db_.
    void OpenNote() {
        MakeFrame();
        unitnote::FetchBuildingDatabase();
        note_ = new TTestNote(frame_);
        ASSERT_TRUE(note_->Create());
    }
    // The buffer starts as "x", so an empty result shows that GetCellText really wrote an empty
    // string, as expected for row 2 of the program cells.
    std::string Cell(::TSheetData& s, int row, int col) {
        char buf[SHEETDATA_TEXTSIZE] = "x";
        const CELL c{static_cast<int16_t>(row), static_cast<int16_t>(col)};
        s.GetCellText(&c, buf, sizeof buf);
        return buf;
    }

    karvo_testing::TempHostRoot root_;
    ZRDB db_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TTestNote* note_ = nullptr;
};

// Only id 17 yields a window, and it is a FutuNote. The binder's DWord 211 reads 0 before creation
// and 1 after the note is deleted and the binder closed, so opening the note writes it.
TEST_F(HouseNoteTest, OnlyNoteSeventeenOpensWithItsDataVersion) {
    MakeFrame();
    EXPECT_EQ(CREATEKARVOCHILD(18, frame_), nullptr);
    EXPECT_EQ(TBinderObj(kBinder).GetDWord(211), 0u);
    owl::TWindow* w = CREATEKARVOCHILD(17, frame_);
    ASSERT_NE(w, nullptr);
    EXPECT_NE(dynamic_cast<FutuNote*>(w), nullptr);
    EXPECT_EQ(unitnote::BuildingDatabase(), &db_);
    delete w;
    binder::CloseOpenBinder();
    EXPECT_EQ(TBinderObj(kBinder).GetDWord(211), 1u);
}

TEST_F(HouseNoteTest, TabsShowTheirSheetsAndTheProgramCells) {
    OpenNote();
    TTestNote& n = *note_;
    // Expected tabs in strip order, each with its text, kind and menu index; break entries in the
    // strip are skipped, so twelve real tabs must match these twelve rows.
    const struct {
        const char* text;
        int kind, menu;
    } tabs[] = {{"現場属性", 99, 1000}, {"メモ", 99, 1008}, {"敷地", 0, 1001},     {"既存", 8, 1001},
                {"普通建物", 0, 1002},  {"既存", 6, 1002},  {"成果図面", 4, 1003}, {"再現図面", 4, 1004},
                {"申請書", 5, 1005},    {"既存", 4, 1005},  {"定型文書", 5, 1006}, {"既存", 4, 1006}};
    Texts seen;
    size_t next = 0;
    // next counts matched tabs. ASSERT_LT stops the test before the table is read past its end if
    // the strip has extra tabs, and the check after the loop catches a strip with too few.
    for (int i = 0; i < n.Strip().Count; ++i) {
        const TMenuTab& t = n.Strip().Tabs[i];
        if (t.Layout == TMenuTab::Break) continue;
        ASSERT_LT(next, std::size(tabs));
        EXPECT_STREQ(t.Name, tabs[next].text);
        EXPECT_EQ(t.Kind, tabs[next].kind) << i;
        EXPECT_EQ(t.MenuIndex, tabs[next].menu) << i;
        ++next;
    }
    EXPECT_EQ(next, std::size(tabs));
    // For each kind and menu, the sheet SelectTab must show and the part count it leaves. The
    // sample has two buildings, the site count follows the Lands rows, each file list has one row,
    // and the default kind shows no sheet with a count of 0.
    const struct {
        int kind, menu;
        TBSheet* sheet;
        int count;
    } sheets[] = {
        {HOUSETAB_BUILDINGS, 1002, n.BuildingSheet, 2},
        {HOUSETAB_SITE, 1001, n.SiteSheet, n.Lands->GetRowCount()},
        {HOUSETAB_FILES, 1003, n.FileSheet, 1},
        {HOUSETAB_FILES, 1004, n.FileSheet, 1},
        {HOUSETAB_PROGRAMLIST, 1005, n.ProgramListSheet, 0},
        {HOUSETAB_PROGRAMS, 1002, n.ProgramSheet, 0},
        {MENUTAB_DEFAULT_KIND, 1000, nullptr, 0},
    };
    for (const auto& c : sheets) {
        SCOPED_TRACE(c.menu);
        // Row and column -1 select the tab without choosing a cell.
        n.SelectTab(c.kind, c.menu, -1, -1);
        EXPECT_EQ(n.Shown(), c.sheet);
        EXPECT_EQ(n.Count(), c.count);
    }
    // The 普通建物 program cells, the legal cell in row 3 past the row count.
    n.Programs->MenuIndex = housenote::MENU_BUILDINGS;
    // The row count is 2, yet row 3 still answers with the legal cell text while row 2 is empty;
    // the legal cell sits outside the counted rows.
    EXPECT_EQ(n.Programs->GetRowCount(), 2);
    EXPECT_EQ((Texts{Cell(*n.Programs, 0, 0), Cell(*n.Programs, 1, 0), Cell(*n.Programs, 2, 0),
                     Cell(*n.Programs, 3, 0)}),
              (Texts{"主建物", "附属建物", "", "表+ 登記情報出力"}));
    n.Programs->MenuIndex = housenote::MENU_SITE;
    EXPECT_EQ(Cell(*n.Programs, 0, 0), "敷地登録");
    EXPECT_EQ(n.Parts->GetTitle(), std::string("普通建物既存パートリスト"));
    EXPECT_EQ(n.Lands->GetTitle(), std::string("普通建物の敷地リスト"));
}

// Opening cells and the single runs: the outside call or the sibling program
// with its "F " command line and code.
TEST_F(HouseNoteTest, OpeningCellsAndRunsPassTheirCodes) {
    OpenNote();
    TTestNote& n = *note_;
    // One row per action: command 0 opens the selected cell through OpenItem, any other value goes
    // to CmCommand. A program with ".EXE" is a sibling run checked by its argv. Any other name is
    // an outside call that must be recorded exactly once with these arguments. An empty args list
    // expects no run at all.
    const struct {
        int kind, menu, row, col;
        int command;  // 0: open the cell
        const char* program;
        Texts args;
    } cases[] = {
        {HOUSETAB_PROGRAMS, 1001, 0, 0, 0, "ZRNEW", {"0", "0", "1", "db"}},
        {HOUSETAB_PROGRAMS, 1002, 1, 0, 0, "ZRNEW", {"0", "1", "0", "db"}},
        {HOUSETAB_BUILDINGS, 1002, 1, 3, 0, "ZRSETPOS", {"1", "0", "db"}},
        {HOUSETAB_BUILDINGS, 1002, 0, 1, 0, "ZREDIT", {"0", "0", "db"}},
        {HOUSETAB_SITE, 1001, 0, 0, 0, "ZREDIT", {"0", "1", "db"}},
        {HOUSETAB_SITE, 1001, 0, 3, 0, "ZREDIT", {"0", "1", "db"}},  // any column
        {HOUSETAB_FILES, 1003, 0, 0, 0, "DORNEK.EXE", {"F", "2", "0"}},
        {HOUSETAB_FILES, 1004, 0, 0, 0, "VUMPA.EXE", {"20", "0"}},
        {HOUSETAB_FILES, 1005, 0, 0, 0, "TREZAN.EXE", {"F", "4"}},
        {HOUSETAB_FILES, 1003, 0, 0, 1020, "DORNEK.EXE", {"F", "2", "0"}},
        {HOUSETAB_BUILDINGS, 1002, 1, 0, 1020, "DORNEK.EXE", {"F", "0", "1"}},
        {HOUSETAB_FILES, 1005, 0, 0, 1030, "TREZAN.EXE", {"F", "4"}},
        {HOUSETAB_PROGRAMLIST, 1005, 0, 0, 0, "TREZAN.EXE", {"F", "2"}},
        {HOUSETAB_BUILDINGS, 1002, 0, 0, 1030, "TREZAN.EXE", {"F", "0"}},
        {HOUSETAB_PROGRAMLIST, 1006, 0, 0, 0, "OLVIK.EXE", {"17", "0", "0", "2"}},
        {HOUSETAB_FILES, 1006, 0, 0, 0, "OLVIK.EXE", {"273", "0", "0", "2"}},
        {HOUSETAB_SITE, 1001, 0, 0, 1020, "DORNEK.EXE", {}},       // no run on other tabs
        {HOUSETAB_BUILDINGS, 1002, 5, 0, 1020, "DORNEK.EXE", {}},  // past the rows
    };
    hostenv::ScriptResult("ADDON:REGSPROX", 1);  // the hand-off passes OLVIK on
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.kind << "/" << c.menu << " " << c.command << " " << c.program);
        n.SelectTab(c.kind, c.menu, c.row, c.col);
        // Logs are cleared after SelectTab, so only the action itself is checked, not anything
        // selecting the tab caused.
        hostenv::ClearCalls();
        siblings::ClearRuns();
        if (c.command)
            n.CmCommand(static_cast<WPARAM>(c.command));
        else
            n.OpenItem();
        if (std::string(c.program).find(".EXE") != std::string::npos) {
            // TREZAN is compared on its first two arguments only; the other programs on their full
            // argument list.
            EXPECT_EQ(RunArgs(c.program, std::string(c.program) == "TREZAN.EXE" ? 2 : 0), c.args);
        } else {
            const auto calls = hostenv::CallsNamed(c.program);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].args, c.args);
        }
    }
}

// 0x113 reaches the DORNEK command line as "19", the low byte 0x13. After
// EXECDORNEK_GETCOMMANDLINE is scripted to return 0, the run returns 0, shows no message box and
// starts no DORNEK.
TEST_F(HouseNoteTest, CommandLinesCarryTheLowByteAndAFailureIsSilent) {
    OpenNote();
    TTestNote& n = *note_;
    n.Files->SetMenuIndex(housenote::MENU_DRAWINGS);
    const CELL cell{0, 0};
    siblings::ClearRuns();
    EXPECT_EQ(n.Files->RunDrawingProgram(nullptr, 0x113, &cell), 1);
    EXPECT_EQ(RunArgs("DORNEK.EXE"), (Texts{"F", "19", "0"}));
    hostenv::ScriptResult("EXECDORNEK_GETCOMMANDLINE", 0);
    siblings::ClearRuns();
    EXPECT_EQ(n.Files->RunDrawingProgram(nullptr, 2, &cell), 0);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    EXPECT_TRUE(siblings::Runs("DORNEK.EXE").empty());
}

// The note's own id table: each command's recorded outside calls, in order.
TEST_F(HouseNoteTest, EachCommandMakesItsOutsideCalls) {
    OpenNote();
    TTestNote& n = *note_;
    n.SelectTab(HOUSETAB_BUILDINGS, 1002, 0, 0);
    // Expected CHGNOWFILE arguments are built from the host's REGSINI folder plus the file name,
    // so they match whatever folder the temporary host root uses.
    const std::string forms = hostenv::FolderPath(XS_PATH_REGSINI) + "\\";
    const struct {
        int id;
        Texts calls;
    } cases[] = {
        {1001, {"ADDON:SYSTEMLOCATIONDIALOG storageinfo *"}},
        {1002, {"ADDON:SYSTEMCAPACITYDIALOG storageinfo *"}},
        {1003, {"XS_KarvoData::SaveBinder 4"}},
        {1010, {"SETFUTUATTRDLG *"}},
        {1013, {"WINSHELPPUSH 81399", "ZRSORT 0 db", "WINSHELPPOP"}},
        {1041, {"ZRPRINTOUT db 1 0 0"}},
        {1050, {"ZRCALCJKN db"}},
        {1051, {"ZRTITLEJKN 0 db"}},
        {1052, {"ZRZTITLEJKN 0 db"}},
        {1053, {"ZRPLACEJKN 0 db"}},
        {1054, {"ZRTATEMONOJKN 0 db"}},
        {1055, {"ZRHEIMENJKN 0 db"}},
        {1056, {"ZRQSEKIJKN db"}},
        {1057, {"ZRLNDJKN 0 db"}},
        {1058, {"WINSHELPPUSH 80589", "CHGNOWFILE " + forms + "ZrTempF.INI", "WINSHELPPOP"}},
        {1059, {"WINSHELPPUSH 80097", "CHGNOWFILE " + forms + "UserTemp.INI", "WINSHELPPOP"}},
        {1100, {"WINSHELP * 51228"}},
        {1101, {"WINSHELP * 54273"}},
        {1102, {"WINSHELP * 54275"}},
        {1103, {"XS_KARVOVERSIONDLG * 0"}},
        {1160, {"FILING:ONLINEINFODLG *"}},
        {1163, {"FUDOFILELOAD_CNT 1 0", "FUDOMARGE 0 1", "FUDOMNG_DLGOPEN 0 家屋番号 1", "FUDOFILESAVE 1 1"}},
        {1164, {"FILING:ONLINETTYPDLG 2 *"}},
    };
    // Scripted so that the real-estate number dialog in command 1163 reports success and its save
    // call follows.
    hostenv::ScriptResult("FUDOMNG_DLGOPEN", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        hostenv::ClearCalls();
        // Focus is moved to the frame before each command, so the check below shows that every
        // command hands focus back to the shown sheet.
        frame_->SetFocus();
        ::SendMessage(n.GetHandle(), WM_COMMAND, static_cast<WPARAM>(c.id), 0);
        size_t next = 0;
        // Expected calls are matched as ordered prefixes of the recorded calls, with other calls
        // allowed in between. For 1013, "WINSHELPPUSH 81399", then "ZRSORT 0 db", then
        // "WINSHELPPOP" must appear in that order.
        for (const auto& call : hostenv::Calls())
            if (next < c.calls.size() && CallText(call).rfind(c.calls[next], 0) == 0) ++next;
        // On failure the message names the first expected call that was never matched.
        EXPECT_EQ(next, c.calls.size()) << (next < c.calls.size() ? c.calls[next] : "");
        EXPECT_EQ(::GetFocus(), n.Shown()->GetHandle());
    }
    // The divided note's commands do not exist here.
    for (int id : {1021, 1022, 1024, 1025, 1031, 1035, 1165, 1166, 1167, 1168}) {
        hostenv::ClearCalls();
        siblings::ClearRuns();
        ::SendMessage(n.GetHandle(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        EXPECT_TRUE(hostenv::CallsNamed("ZRPRINTERJKN").empty()) << id;
        EXPECT_TRUE(siblings::Runs("DORNEK.EXE").empty()) << id;
        EXPECT_TRUE(hostenv::CallsNamed("FILING:ONLINETTYPDLG").empty()) << id;
    }
}

// The items of each popup of both menus: the note's commands and the host's
// items (the ledger, the cabinets, the plotter, the other notes, the end; the
// edit trio; the printer set-up). The pen menu leaves out the sort.
TEST_F(HouseNoteTest, MenusHoldTheNoteAndHostItemsPerPopup) {
    MakeFrame();
    // Loads the menus from the "housenote" resource module. Expected popups are compared as title
    // plus the list of item ids.
    owl::TModule module("housenote", false, false);
    auto popups = [&](const char* name) { return karvo_testing::PopupIds(module.FindMenu(name)); };
    const karvo_testing::MenuPopups full = {
        {"ｼｽﾃﾑ(&S)",
         {1001, 1002, 1003, 1004, 9002, 9000, 9018, 9019, 9057, 9004, 9006, 9007, 9008, 9003, 9021}},
        {"編集(&E)", {1010, 1163, 1011, 1013, 1012, 9050, 9051, 9052}},
        {"申請図(&Z)", {1020}},
        {"申請書(&T)", {1030}},
        {"ｵﾝﾗｲﾝ申請(&O)", {1160, 1164, 1161, 1162}},
        {"ﾘｽﾄ印刷(&P)", {1040, 1041, 9054}},
        {"設定(&J)", {1050, 1051, 1052, 1053, 1054, 1055, 1056, 1057, 1058, 1059}},
        {"ﾍﾙﾌﾟ(&H)", {1100, 1101, 1102, 1103}},
    };
    EXPECT_EQ(popups("HOUSENOTE"), full);
    // The pen menu matches the full one except for the popup titles, which drop their accelerators
    // apart from the online popup, and the edit popup, which lacks the sort command 1013.
    karvo_testing::MenuPopups pen = full;
    const char* penTitles[] = {"ｼｽﾃﾑ",          "編集",    "申請図", "申請書",
                               "ｵﾝﾗｲﾝ申請(&O)", "ﾘｽﾄ印刷", "設定",   "ﾍﾙﾌﾟ"};
    for (size_t i = 0; i < pen.size(); ++i) pen[i].first = penTitles[i];
    std::erase(pen[1].second, 1013);
    EXPECT_EQ(popups("HOUSENOTE_PEN"), pen);
    EXPECT_EQ(module.FindMenu("HOUSENOTE")->items[1].popup[1].text, "不動産番号の編集(&E)...");
    EXPECT_EQ(module.FindMenu("HOUSENOTE")->items[0].popup[10].text, "区分建物ノートへ(&K)");
}

TEST_F(HouseNoteTest, RealEstateNumbersOfTheMainBuildings) {
    OpenNote();
    TTestNote& n = *note_;
    int main = -1;
    // Keeps the number of the last building with SubType 0, since the loop overwrites main on each
    // match.
    for (const ZR_HOUSE& h : db_.houses)
        if (h.Type == ZR_KIND_BUILDING && h.SubType == 0) main = h.No;
    ASSERT_GE(main, 0);
    // The scripted FUDOMNG dialog types a number into control 101, presses 102 and then OK.
    // Afterwards the kind-1 number file must hold exactly one record, grouped under that main
    // building.
    owl::ScriptedUser().AnswerDialog("FUDOMNG",
                                     {owl::SetText(101, "0100000000001"), owl::Press(102), owl::Press(IDOK)});
    EXPECT_EQ(n.EditRealEstateNumbers(), 1);
    ASSERT_EQ(FUDOFILELOAD_CNT(1), 1);
    FUDOREC stored{};
    ASSERT_EQ(FUDOFILELOAD(&stored, 1), 1);
    EXPECT_EQ(stored.group, main);
    EXPECT_STREQ(stored.number, "0100000000001");

    // Without main buildings: the message, the kind-1 file deleted.
    std::erase_if(db_.houses, [](const ZR_HOUSE& h) { return h.Type == ZR_KIND_BUILDING; });
    hostenv::ClearCalls();
    EXPECT_EQ(n.EditRealEstateNumbers(), 0);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text, "主たる建物が存在しません");
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].caption, "不動産番号の編集");
    ASSERT_EQ(hostenv::CallsNamed("FUDOFILEDELETE").size(), 1u);
    EXPECT_EQ(hostenv::CallsNamed("FUDOFILEDELETE")[0].args, Texts{"1"});
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(estatefile::RecordFilePath(1))));
}

// Command 1163 on a number file that cannot be written says so and keeps it.
TEST_F(HouseNoteTest, RealEstateNumbersThatCannotBeSavedAreSaid) {
    OpenNote();
    const FUDOREC none{};
    // Saves one empty record so the kind-1 file exists before its write permission is removed.
    ASSERT_EQ(FUDOFILESAVE(1, &none, 1), 1);
    const std::filesystem::path records = win::MapPath(estatefile::RecordFilePath(1));
    std::filesystem::permissions(records,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    std::string before, after;
    ASSERT_TRUE(win::ReadWholeFile(estatefile::RecordFilePath(1), before));
    owl::ScriptedUser().AnswerDialog("FUDOMNG",
                                     {owl::SetText(101, "0100000000001"), owl::Press(102), owl::Press(IDOK)});
    ::SendMessage(note_->GetHandle(), WM_COMMAND, 1163, 0);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text,
              "不動産番号を保存できませんでした。\n編集した内容は保存されていません。");
    ASSERT_TRUE(win::ReadWholeFile(estatefile::RecordFilePath(1), after));
    // The file's bytes must be unchanged after the failed save, and the loop below checks that no
    // building's number can be found in it.
    EXPECT_EQ(after, before);
    const long search = FUDOFINDSTART(1);
    char number[256] = {};
    for (const ZR_HOUSE& h : db_.houses) EXPECT_EQ(FUDOFINDID(search, h.No, number), 0) << h.No;
    FUDOFINDEND(search);
}

// The legal cell: the file chooser, the case dialog, the building dialog and
// the outside writer, which saw the output path, the case, the date and the
// hand-over the dialogs wrote.
TEST_F(HouseNoteTest, TheLegalCellEndsInTheOutsideWriter) {
    OpenNote();
    TTestNote& n = *note_;
    std::filesystem::create_directories(win::MapPath("C:\\OUT"));
    // Scripts the answers in the order the legal cell asks for them: the output file, then the
    // first dialog (item 1 in 101 and the date in 102), then the edit dialog with entry 0 selected
    // in 108.
    owl::ScriptedUser().AnswerFileDialog("C:\\OUT\\house.zmd");
    owl::ScriptedUser().AnswerDialog(
        "OUTDLGF_FIRST", {owl::Select(101, 1), owl::SetText(102, "2026/04/01"), owl::Press(IDOK)});
    owl::ScriptedUser().AnswerDialog("OUTDLGF_EDIT", {owl::SelectItems(108, {0}), owl::Press(IDOK)});
    // Row 3, column 0 of the buildings program list is the legal cell shown in the tab test.
    n.SelectTab(HOUSETAB_PROGRAMS, 1002, 3, 0);
    hostenv::ClearCalls();
    n.OpenItem();
    // An empty Pending list shows that every scripted answer was used, so each dialog was actually
    // shown.
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    const auto calls = hostenv::CallsNamed("HOUSEREGOUT");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], "db");
    EXPECT_EQ(calls[0].args[1], "C:\\OUT\\house.zmd");
    EXPECT_EQ(calls[0].args[2], "1");
    EXPECT_EQ(calls[0].args[3], "2026/04/01");
    // The fifth argument, the hand-over the dialogs wrote, must be non-empty and also appear in
    // the written file, next to "TYPF=1".
    EXPECT_FALSE(calls[0].args[4].empty());
    std::string written;
    ASSERT_TRUE(win::ReadWholeFile("C:\\OUT\\house.zmd", written));
    EXPECT_NE(written.find("TYPF=1"), std::string::npos);
    EXPECT_NE(written.find(calls[0].args[4]), std::string::npos);

    // A cancelled dialog stops before the writer.
    owl::ScriptedUser().AnswerFileDialog("C:\\OUT\\house.zmd");
    owl::ScriptedUser().AnswerDialog("OUTDLGF_FIRST", {owl::Press(IDCANCEL)});
    hostenv::ClearCalls();
    EXPECT_EQ(housenote::RunLegalOutput(&n), 0);
    EXPECT_TRUE(hostenv::CallsNamed("HOUSEREGOUT").empty());
}

TEST_F(HouseNoteTest, OnlineDataOnlyForTheBuildingList) {
    OpenNote();
    TTestNote& n = *note_;
    // With these scripted states, command 1161 calls FILING:RegsOnline once on the buildings tab
    // and never on the site tab. The seventh and eighth arguments it gets are "0 0".
    hostenv::ScriptResult("FILING:OnlineApi_IsFormChecker", 0);
    hostenv::ScriptResult("FILING:OnlineApi_IsSigned", -5);  // apply state 0
    hostenv::ScriptResult("FILING:OnlineApi_IsOnline", 0);
    for (const auto& [kind, menu, writes] :
         {std::tuple{HOUSETAB_SITE, 1001, 0}, std::tuple{HOUSETAB_BUILDINGS, 1002, 1}}) {
        n.SelectTab(kind, menu, 0, 0);
        hostenv::ClearCalls();
        n.CmCommand(1161);
        const auto calls = hostenv::CallsNamed("FILING:RegsOnline");
        ASSERT_EQ(calls.size(), static_cast<size_t>(writes));
        if (writes) {
            EXPECT_EQ(calls[0].args[6] + " " + calls[0].args[7], "0 0");
        }
    }
}

TEST_F(HouseNoteTest, AttachmentsUseTheOrdinaryFolderAndAutoSaveTogglesBack) {
    OpenNote();
    TTestNote& n = *note_;
    n.SelectTab(HOUSETAB_BUILDINGS, 1002, 0, 0);
    hostenv::ScriptResult("FILING:OnlineApi_IsFormChecker", 1);  // adjustment state 0
    hostenv::ScriptResult("FILING:OnlineApi_IsSigned", 1);
    hostenv::ScriptResult("FILING:OnlineApi_IsOnline", 1);
    // Command 1162 shows one message box captioned for the attachment adjustment, whose text names
    // the "ONLINE\2\" folder.
    n.CmCommand(1162);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].caption, "添付ファイル調整");
    EXPECT_NE(owl::ScriptedUser().MessageBoxes()[0].text.find("ONLINE\\2\\"), std::string::npos);

    // The setting starts at 1, so the first 1004 turns it off and the second turns it back on.
    ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 1));
    // The menu is built before the loop so GetMenuState has a menu to read.
    ASSERT_NE(n.Menu(), nullptr);
    for (int step = 1; step <= 2; ++step) {
        n.CmCommand(1004);
        const bool on = step == 2;
        // The default 9 cannot be mistaken for a stored 0 or 1, so a missing key fails the check.
        EXPECT_EQ(XGETPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 9), on ? 1 : 0);
        EXPECT_EQ((GetMenuState(n.Menu(), 1004, MF_BYCOMMAND) & MF_CHECKED) != 0, on);
    }
}

// A main building's number goes only after the building itself; an annex has none.
TEST_F(HouseNoteTest, DeletingABuildingTakesItsNumberAfterIt) {
    OpenNote();
    TTestNote& n = *note_;
    // Deletes one part row and keeps only the delete calls and the help push and pop, in order.
    // DeleteItem must report success each time.
    auto deletions = [&](int row) {
        hostenv::ClearCalls();
        char error[64];
        EXPECT_TRUE(n.Parts->DeleteItem(row, error, sizeof error));
        Texts out;
        for (const auto& c : hostenv::Calls())
            if (c.name == "ZRDELETE" || c.name == "FUDODELETE" || c.name.rfind("WINSHELP", 0) == 0)
                out.push_back(CallText(c));
        return out;
    };
    // ZRDELETE scripted to return 0 gives no FUDODELETE. With 1, row 1 (the annex) still gives
    // none, while row 0 adds "FUDODELETE 1 1" after ZRDELETE and before the help pop.
    hostenv::ScriptResult("ZRDELETE", 0);
    EXPECT_EQ(deletions(0), (Texts{"WINSHELPPUSH 54279", "ZRDELETE 0 0 db", "WINSHELPPOP"}));
    hostenv::ScriptResult("ZRDELETE", 1);
    EXPECT_EQ(deletions(1), (Texts{"WINSHELPPUSH 54279", "ZRDELETE 1 0 db", "WINSHELPPOP"}));  // the annex
    EXPECT_EQ(deletions(0),
              (Texts{"WINSHELPPUSH 54279", "ZRDELETE 0 0 db", "FUDODELETE 1 1", "WINSHELPPOP"}));
}

// The building went, its number entry could not go: told.
TEST_F(HouseNoteTest, ABuildingWhoseNumberCannotGoIsTold) {
    OpenNote();
    TTestNote& n = *note_;
    int record = -1;
    // Takes the first building's number and writes a kind-1 number entry for it. The estate file
    // is then made read-only so removing the entry must fail.
    for (const ZR_HOUSE& h : unitnote::BuildingDatabase()->houses)
        if (record < 0 && h.Type == ZR_KIND_BUILDING) record = h.No;
    ASSERT_GE(record, 0);
    ASSERT_TRUE(estatefile::Write(kBinder, {{{1, record}, "0100000000001"}}));
    std::filesystem::permissions(win::MapPath(std::string(kBinder) + "\\estate.txt"),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    char error[SHEETDATA_QUESTIONSIZE] = "";
    // DeleteItem returns false and fills the error buffer with unitnote::kNumberNotDeleted.
    EXPECT_FALSE(n.Parts->DeleteItem(0, error, sizeof error));
    EXPECT_STREQ(error, unitnote::kNumberNotDeleted);
}

}  // namespace
