// Tests of the divided-building note's sources over the sample building: the
// program cells and their labels past the row count, opening records per
// column, deletion (a unit's number only after the unit went, none for an
// annex), the building lists' columns, the document lists (every marked file
// deleted, a list in state 2 never re-read), the DORNEK and TREZAN runs with
// their prefixes and failures, and the legal cell from the file chooser to
// the registration data.
#include "buildingnote/sources.h"

#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DSelect.h"
#include "UnitReg.h"
#include "buildingdb/estatefile.h"
#include "buildingdb/fixture.h"
#include "doclist.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "siblings/siblings.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/user.h"

namespace {

using Texts = std::vector<std::string>;
// Binder path shared by every test; SetUp writes the sample binder here, and the number file
// estate.txt lives directly beneath it.
constexpr const char* kBinder = "C:\\BINDERS\\MAISON";

// Reads the whole file as raw bytes so that comparisons see exactly what was written; a file that
// cannot be opened yields an empty string.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Narrows both values to int16_t, which holds every row and column these tests use (rows go up to
// 599).
CELL Cell(int row, int col) { return CELL{static_cast<int16_t>(row), static_cast<int16_t>(col)}; }

// The buffer starts as "x", so an expected empty text proves GetCellText cleared the buffer rather
// than leaving it untouched.
std::string Text(::TSheetData& s, int row, int col) {
    char buf[SHEETDATA_TEXTSIZE] = "x";
    const CELL c = Cell(row, col);
    s.GetCellText(&c, buf, sizeof buf);
    return buf;
}

// The calls of the building library and the number file, as "NAME a,b,c".
Texts BuildingCalls() {
    Texts out;
    for (const auto& c : hostenv::Calls()) {
        // rfind at position 0 is a prefix test, so this keeps every call whose name starts with
        // "ZR", plus FUDODELETE, and drops other host calls such as WINSHELPPUSH.
        if (c.name.rfind("ZR", 0) != 0 && c.name != "FUDODELETE") continue;
        std::string line = c.name;
        // The first argument follows a space and the rest follow commas, so the name ZRNEW with
        // arguments {0,0,2,db} becomes "ZRNEW 0,0,2,db".
        for (size_t i = 0; i < c.args.size(); ++i) line += (i ? "," : " ") + c.args[i];
        out.push_back(line);
    }
    return out;
}

// Each test gets a freshly written sample binder, a loaded ZRDB and that database registered with
// the note, so every list reads the same sample building.
class SourcesTest : public ::testing::Test {
protected:
    // The host record and scripted user are reset first. The binder must be written before it is
    // opened and loaded, and the database is registered only after Load succeeds. A failed ASSERT
    // here stops the test before its body runs.
    void SetUp() override {
        hostenv::Reset();
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(buildingdb::WriteSampleBinder(kBinder));
        hostenv::SetOpenBinder(kBinder, nullptr);
        ASSERT_TRUE(db_.Load(kBinder));
        unitnote::SetBuildingDatabase(&db_);
    }
    // Undoes SetUp in reverse order, unregistering db_ before the fixture destroys it.
    void TearDown() override {
        unitnote::SetBuildingDatabase(nullptr);
        hostenv::SetOpenBinder("", nullptr);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(true);
        hostenv::Reset();
    }
    // MapPath turns the host-style binder path into a real path, so the number file can be read
    // directly.
    std::string Estate() const { return Slurp(win::MapPath(std::string(kBinder) + "\\estate.txt")); }

    // root_ is declared before db_, so it is built first and destroyed last.
    karvo_testing::TempHostRoot root_;
    ZRDB db_;
};

// The labels reach past the row count: the one-building menu counts 1 row yet labels row 2, and
// units counts 2 rows yet labels row 3, so label lookup does not stop at GetRowCount.
TEST_F(SourcesTest, ProgramLabelsReachPastTheRowCount) {
    const struct {
        int menu, rows;
        Texts column0;  // rows 0 to 3
    } cases[] = {
        {unitnote::MENU_SITE, 1, {"敷地登録", "", "", ""}},
        {unitnote::MENU_ONEBUILDING, 1, {"一棟建物", "", "表+ 登記情報出力", ""}},
        {unitnote::MENU_TYPES, 1, {"専有タイプ", "", "", ""}},
        {unitnote::MENU_UNITS, 2, {"専有（主建物）", "専有（附属建物）", "", "表+ 登記情報出力"}},
        {unitnote::MENU_DRAWINGS, 0, {"", "", "", ""}},
    };
    // One object serves every case, with only MenuIndex switched between cases, so the count and
    // the labels must follow MenuIndex rather than the state the object was built with.
    unitnote::TSheetData_StdProgram s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        s.MenuIndex = static_cast<WORD>(c.menu);
        EXPECT_EQ(s.GetRowCount(), c.rows);
        Texts got;
        for (int row = 0; row < 4; ++row) got.push_back(Text(s, row, 0));
        EXPECT_EQ(got, c.column0);
        EXPECT_EQ(Text(s, 0, 1), "");
    }
}

// The ZRNEW arguments carry the row second and a per-menu value third. Row 2 of units, column 1,
// and site row 1 each return 0 and make no call.
TEST_F(SourcesTest, ProgramCellsCreateRecordsOfTheirKind) {
    const struct {
        int menu, row, col, result;
        Texts calls;
    } cases[] = {
        {unitnote::MENU_SITE, 0, 0, 1, {"ZRNEW 0,0,2,db"}},
        {unitnote::MENU_ONEBUILDING, 0, 0, 1, {"ZRNEW 0,0,3,db"}},
        {unitnote::MENU_TYPES, 0, 0, 1, {"ZRNEW 0,0,4,db"}},
        {unitnote::MENU_UNITS, 0, 0, 1, {"ZRNEW 0,0,5,db"}},
        {unitnote::MENU_UNITS, 1, 0, 1, {"ZRNEW 0,1,5,db"}},
        {unitnote::MENU_UNITS, 2, 0, 0, {}},
        {unitnote::MENU_UNITS, 0, 1, 0, {}},
        {unitnote::MENU_SITE, 1, 0, 0, {}},
    };
    unitnote::TSheetData_StdProgram s;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.menu << " " << c.row << "," << c.col);
        // Clears the recorded calls so that each case is compared against its own calls only.
        hostenv::ClearCalls();
        s.MenuIndex = static_cast<WORD>(c.menu);
        const CELL cell = Cell(c.row, c.col);
        EXPECT_EQ(s.OpenItem(&cell, nullptr), c.result);
        EXPECT_EQ(BuildingCalls(), c.calls);
    }
}

// Every case opens row 1, which is the first ZR argument. Which ZR call is made depends on the
// column: for units, columns 0, 2, 3 and 4 give EDIT, CALC, SETPOS and ATTR, while column 5
// returns 0 with no call.
TEST_F(SourcesTest, ListsOpenTheirRecordsPerColumn) {
    unitnote::TSheetData_PartData types, units;
    types.MenuIndex = unitnote::MENU_TYPES;
    units.MenuIndex = unitnote::MENU_UNITS;
    unitnote::TSheetData_LandData lands;
    unitnote::TSheetData_TowData towers;
    const struct {
        const char* name;
        // The lambdas capture by reference, so repeated names in the table reuse the same list
        // object.
        std::function<int(const CELL*)> open;
        int col, result;
        const char* call;
    } cases[] = {
        {"types", [&](const CELL* c) { return types.OpenItem(c, nullptr); }, 1, 1, "ZREDIT 1,4,db"},
        {"units", [&](const CELL* c) { return units.OpenItem(c, nullptr); }, 0, 1, "ZREDIT 1,5,db"},
        {"units", [&](const CELL* c) { return units.OpenItem(c, nullptr); }, 2, 1, "ZRCALC 1,5,db"},
        {"units", [&](const CELL* c) { return units.OpenItem(c, nullptr); }, 3, 1, "ZRSETPOS 1,5,db"},
        {"units", [&](const CELL* c) { return units.OpenItem(c, nullptr); }, 4, 1, "ZRATTR 1,5,db"},
        {"units", [&](const CELL* c) { return units.OpenItem(c, nullptr); }, 5, 0, nullptr},
        {"lands", [&](const CELL* c) { return lands.OpenItem(c, nullptr); }, 0, 1, "ZREDIT 1,2,db"},
        {"lands", [&](const CELL* c) { return lands.OpenItem(c, nullptr); }, 1, 1, "ZRATTR 1,2,db"},
        {"lands", [&](const CELL* c) { return lands.OpenItem(c, nullptr); }, 2, 0, nullptr},
        {"towers", [&](const CELL* c) { return towers.OpenItem(c, nullptr); }, 1, 1, "ZREDIT 1,3,db"},
        {"towers", [&](const CELL* c) { return towers.OpenItem(c, nullptr); }, 2, 1, "ZRCALC 1,3,db"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " column " << c.col);
        hostenv::ClearCalls();
        const CELL cell = Cell(1, c.col);
        EXPECT_EQ(c.open(&cell), c.result);
        EXPECT_EQ(BuildingCalls(), c.call ? Texts{c.call} : Texts{});
    }
}

// The sample database holds 5 units, 1 tower and 3 lands; the texts checked are its entries.
TEST_F(SourcesTest, BuildingListsShowTheDatabase) {
    unitnote::TSheetData_PartData units;
    units.MenuIndex = unitnote::MENU_UNITS;
    unitnote::TSheetData_TowData towers;
    unitnote::TSheetData_LandData lands;
    EXPECT_EQ(units.GetRowCount(), 5);
    EXPECT_EQ(towers.GetRowCount(), 1);
    EXPECT_EQ(lands.GetRowCount(), 3);
    EXPECT_EQ(Text(units, 3, 0), "車庫");
    EXPECT_EQ(Text(units, 0, 2), "中央町三丁目5番の101");
    EXPECT_EQ(Text(towers, 0, 0), "メゾン中央");
    EXPECT_STREQ(units.GetTitle(), "専有部分のパートリスト");
    // Under the drawings menu the parts list reports no rows and a null title.
    units.MenuIndex = unitnote::MENU_DRAWINGS;
    EXPECT_EQ(units.GetRowCount(), 0);
    EXPECT_EQ(units.GetTitle(), nullptr);
    // A column of 5 or more, and a list that does not exist, read as empty.
    char text[SHEETDATA_TEXTSIZE] = "x";
    // (3,4) is the units list, as its row 0, column 2 text below shows. Columns 5, 40 and -1 read
    // empty there, and (3,5), (1,1) and (2,3) are lists with no entries.
    const struct {
        int type, kind, col;
    } empty[] = {{3, 4, 5}, {3, 4, 40}, {3, 4, -1}, {3, 5, 0}, {1, 1, 0}, {2, 3, 0}};
    for (const auto& e : empty) {
        unitnote::GetBuildingListText(e.type, e.kind, 0, e.col, text, sizeof text);
        EXPECT_STREQ(text, "") << e.type << " " << e.kind << " " << e.col;
        // For the nonexistent lists (the col==0 cases) the count must be 0; for the bad-column
        // cases it must be the units list's own count, so a bad column leaves the count alone.
        EXPECT_EQ(unitnote::GetBuildingListCount(e.type, e.kind),
                  e.col == 0 ? 0 : unitnote::GetBuildingListCount(3, 4));
    }
    unitnote::GetBuildingListText(2, 1, 1, 1, text, sizeof text);
    EXPECT_STREQ(text, "附属建物");
    // The size of 9 includes the terminator, leaving at most 8 bytes of text, and the cut falls on
    // a character boundary.
    unitnote::GetBuildingListText(3, 4, 0, 2, text, 9);  // cut without splitting a character
    EXPECT_STREQ(text, "中央町三");
    // Row 5 is one past the 5 units. Under the drawings menu its id is 0; after switching to
    // units, it is not an item cell.
    const CELL below = Cell(5, 0), inside = Cell(4, 3);
    EXPECT_EQ(units.GetItemId(&below), 0);
    units.MenuIndex = unitnote::MENU_UNITS;
    EXPECT_EQ(units.GetItemId(&inside), (3 << 16) | 4);
    EXPECT_FALSE(units.IsItemCell(&below));
}

// The sample number file has two tab-separated lines. Deleting main unit row 0 calls FUDODELETE
// 2,1, which removes the line beginning "2\t1".
TEST_F(SourcesTest, AUnitsNumberGoesOnlyAfterTheUnit) {
    const std::string numbers = "2\t1\t4600000012345\n2\t5\t4600000012347\n";
    ASSERT_EQ(Estate(), numbers);
    const struct {
        const char* name;
        int row;
        bool refused;
        bool numbersLocked;  // the number file cannot be written
        Texts calls;
        std::string estate;
        int unitsLeft;
        const char* error;  // "" when the deletion succeeds
    } cases[] = {
        // Row 2 is an attached building: no number to delete.
        {"annex", 2, false, false, {"ZRDELETE 2,5,db"}, numbers, 4, ""},
        {"main unit", 0, false, false, {"ZRDELETE 0,5,db", "FUDODELETE 2,1"}, "2\t5\t4600000012347\n", 4, ""},
        // The unit stays: so does its number.
        {"refused", 0, true, false, {"ZRDELETE 0,5,db"}, numbers, 5, ""},
        {"past the end", 5, false, false, {}, numbers, 5, ""},
        // The unit went, its number could not: told.
        {"number stays",
         0,
         false,
         true,
         {"ZRDELETE 0,5,db", "FUDODELETE 2,1"},
         numbers,
         4,
         unitnote::kNumberNotDeleted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rewriting and reloading the sample for each case keeps deletions from accumulating.
        // hostenv::Reset drops the previous case's calls and scripts, so the binder is opened
        // again.
        ASSERT_TRUE(buildingdb::SampleBuilding().Write(kBinder));
        ASSERT_TRUE(db_.Load(kBinder));
        hostenv::Reset();
        hostenv::SetOpenBinder(kBinder, nullptr);
        // Scripting ZRDELETE to return 0 makes the library refuse. DeleteItem still returns true
        // with no error text, and the unit and its number both stay.
        if (c.refused) hostenv::ScriptResult("ZRDELETE", 0);
        const std::filesystem::path estate = win::MapPath(std::string(kBinder) + "\\estate.txt");
        // The locked case removes every write bit. The other cases add owner write back, so each
        // case starts from a writable number file. With the file locked, FUDODELETE is still
        // called, the file is unchanged, 4 units remain and kNumberNotDeleted is reported.
        constexpr auto kWrite = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                std::filesystem::perms::others_write;
        std::filesystem::permissions(
            estate, c.numbersLocked ? kWrite : std::filesystem::perms::owner_write,
            c.numbersLocked ? std::filesystem::perm_options::remove : std::filesystem::perm_options::add);
        unitnote::TSheetData_PartData units;
        units.MenuIndex = unitnote::MENU_UNITS;
        // Starts as "x" so that an expected empty error proves DeleteItem wrote the terminator.
        char error[SHEETDATA_QUESTIONSIZE] = "x";
        EXPECT_EQ(units.DeleteItem(c.row, error, sizeof error), c.error[0] == '\0');
        EXPECT_STREQ(error, c.error);
        EXPECT_EQ(BuildingCalls(), c.calls);
        EXPECT_EQ(Estate(), c.estate);
        EXPECT_EQ(units.GetRowCount(), c.unitsLeft);
        // Any case that reached the library wraps it in exactly one WINSHELPPUSH and one
        // WINSHELPPOP; the past-the-end case makes no call and is not checked.
        if (!c.calls.empty()) {
            EXPECT_EQ(hostenv::CallsNamed("WINSHELPPUSH").size(), 1u);
            EXPECT_EQ(hostenv::CallsNamed("WINSHELPPOP").size(), 1u);
        }
    }
}

// The first ZRDELETE argument is the row. Towers row 9 is past the end, so it makes no call yet
// returns true. None of these lists calls FUDODELETE.
TEST_F(SourcesTest, OtherListsDeleteTheirRecords) {
    unitnote::TSheetData_LandData lands;
    unitnote::TSheetData_TowData towers;
    unitnote::TSheetData_PartData types;
    types.MenuIndex = unitnote::MENU_TYPES;
    char error[SHEETDATA_QUESTIONSIZE];
    EXPECT_TRUE(lands.DeleteItem(1, error, sizeof error));
    EXPECT_TRUE(types.DeleteItem(0, error, sizeof error));
    EXPECT_TRUE(towers.DeleteItem(9, error, sizeof error));  // past the end: nothing
    EXPECT_TRUE(towers.DeleteItem(0, error, sizeof error));
    EXPECT_EQ(BuildingCalls(), (Texts{"ZRDELETE 1,2,db", "ZRDELETE 0,4,db", "ZRDELETE 0,3,db"}));
    EXPECT_EQ(lands.GetRowCount(), 2);
    EXPECT_EQ(types.GetRowCount(), 1);
    EXPECT_EQ(towers.GetRowCount(), 0);
}

// Installs the sibling programs and clears their record of runs, so each test sees only the runs
// it caused; an install failure streams its reason.
class FileListTest : public SourcesTest {
protected:
    void SetUp() override {
        SourcesTest::SetUp();
        std::string error;
        ASSERT_TRUE(siblings::Install(&error)) << error;
        siblings::ClearRuns();
    }
    // Builds n entries titled stem+i, all with one date, in files F<i>.DRW.
    static std::vector<FLMAN::Entry> Entries(int n, const char* stem) {
        std::vector<FLMAN::Entry> e;
        for (int i = 0; i < n; ++i)
            e.push_back({stem + std::to_string(i), "2026/01/01", "F" + std::to_string(i) + ".DRW"});
        return e;
    }
};

// Marks the first 600 of 700 entries and commits them. 100 rows remain, and a fresh read from disk
// starting at "図600" proves that exactly the marked files went and that the list file was
// rewritten.
TEST_F(FileListTest, EveryMarkedFileIsDeleted) {
    ASSERT_TRUE(doclist::WriteList(kBinder, "ZrCadKdt", Entries(700, "図")));
    unitnote::TSheetData_Flman files;
    files.SetMenuIndex(unitnote::MENU_DRAWINGS);
    ASSERT_EQ(files.GetRowCount(), 700);
    files.BeginDelete();
    char error[SHEETDATA_QUESTIONSIZE];
    for (int row = 0; row < 600; ++row) {
        const CELL c = Cell(row, 0);
        // Rows do not shift while deleting is in progress: if they did, marking rows 0 to 599 in
        // turn would skip entries and "図600" would not come first.
        ASSERT_TRUE(files.DeleteItem(files.GetItemId(&c), error, sizeof error));
    }
    EXPECT_TRUE(files.EndDelete(true));
    EXPECT_EQ(files.GetRowCount(), 100);
    // A separate FLMAN on the same list file checks what EndDelete wrote to disk, independent of
    // the object's own rows.
    FLMAN again(kBinder, "ZrCadKdt", 0);
    ASSERT_TRUE(again._ReadList());
    EXPECT_EQ(again.cnt, 100);
    EXPECT_STREQ(again.GetTitle(0), "図600");

    // Without the flag nothing goes; without a list the end reports failure.
    files.BeginDelete();
    // Id 0 is marked, but EndDelete(false) still returns true and keeps all 100 rows.
    ASSERT_TRUE(files.DeleteItem(0, error, sizeof error));
    EXPECT_TRUE(files.EndDelete(false));
    EXPECT_EQ(files.GetRowCount(), 100);
    // With no menu set there is no list, so EndDelete(true) fails and any item id reads as 0xFFFF.
    unitnote::TSheetData_Flman none;
    none.BeginDelete();
    EXPECT_FALSE(none.EndDelete(true));
    const CELL c = Cell(0, 0);
    EXPECT_EQ(none.GetItemId(&c), 0xFFFF);
}

// The reproduced list lives in the zrtpf subfolder and has a different list name; standard
// documents have no list file. Row 1 reads as "title [date]", and a missing row reads " []", as
// for the reproduced list's single entry.
TEST_F(FileListTest, ListsFollowTheMenuAndStateTwoIsNeverReRead) {
    ASSERT_TRUE(doclist::WriteList(kBinder, "ZrCadKdt", Entries(2, "成果")));
    ASSERT_TRUE(doclist::WriteList(std::string(kBinder) + "\\zrtpf", "ZrLndKdt", Entries(1, "再現")));
    ASSERT_TRUE(doclist::WriteList(kBinder, "ZrRegsK", Entries(3, "申請")));
    unitnote::TSheetData_Flman files;
    const struct {
        int menu, rows;
        const char* title;
        const char* item;
    } cases[] = {
        {unitnote::MENU_DRAWINGS, 2, "成果図面既存パートリスト", "成果1 [2026/01/01]"},
        {unitnote::MENU_REPRODUCED, 1, "再現図面既存パートリスト", " []"},
        {unitnote::MENU_APPLICATIONS, 3, "申請書既存パートリスト", "申請1 [2026/01/01]"},
        {unitnote::MENU_STANDARDDOCS, 0, "定型文書既存パートリスト", " []"},
        {unitnote::MENU_UNITS, 0, nullptr, " []"},  // keeps the list, no title
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menu);
        files.SetMenuIndex(c.menu);
        EXPECT_EQ(files.GetRowCount(), c.rows);
        if (c.title)
            EXPECT_STREQ(files.GetTitle(), c.title);
        else
            EXPECT_EQ(files.GetTitle(), nullptr);
        char title[SHEETDATA_TEXTSIZE];
        files.GetItemTitle(1, title, sizeof title);
        EXPECT_EQ(std::string(title), c.item);
    }
    // In mode 2 the drawings list keeps its 2 rows even after the file is rewritten with 5
    // entries; back in mode 0, selecting the menu re-reads the file and shows 5.
    files.Lists[0]->mode = 2;
    files.SetMenuIndex(unitnote::MENU_DRAWINGS);
    ASSERT_TRUE(doclist::WriteList(kBinder, "ZrCadKdt", Entries(5, "成果")));
    files.SetMenuIndex(unitnote::MENU_DRAWINGS);
    EXPECT_EQ(files.GetRowCount(), 2);
    files.Lists[0]->mode = 0;
    files.SetMenuIndex(unitnote::MENU_DRAWINGS);
    EXPECT_EQ(files.GetRowCount(), 5);
    EXPECT_EQ(Text(files, 4, 0), "成果4");
}

// For DORNEK a negative code adds "P" to the prefix and passes the absolute value: 3 gives
// "K","3", while -13 gives "KP","13". TREZAN also receives "0" and the path of ZrRegsK.LST under
// the binder. VUMPA receives just the code and "1".
TEST_F(FileListTest, SiblingRunsCarryPrefixAndCode) {
    ASSERT_TRUE(doclist::WriteList(kBinder, "ZrCadKdt", Entries(2, "成果")));
    unitnote::TSheetData_Flman files;
    files.SetMenuIndex(unitnote::MENU_DRAWINGS);
    const CELL cell = Cell(1, 0);
    const struct {
        int code;
        Texts args;
    } drawings[] = {{3, {"K", "3", "1"}}, {-13, {"KP", "13", "1"}}, {203, {"K", "203", "1"}}};
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.code);
        siblings::ClearRuns();
        EXPECT_EQ(files.RunDrawingProgram(nullptr, d.code, &cell), 1);
        const auto runs = siblings::Runs("DORNEK.EXE");
        ASSERT_EQ(runs.size(), 1u);
        // argv[0] is skipped, so only the arguments are compared.
        EXPECT_EQ(Texts(runs[0].argv.begin() + 1, runs[0].argv.end()), d.args);
    }
    siblings::ClearRuns();
    EXPECT_EQ(files.RunRegistrationProgram(nullptr, -105, &cell), 1);
    auto runs = siblings::Runs("TREZAN.EXE");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(Texts(runs[0].argv.begin() + 1, runs[0].argv.end()),
              (Texts{"KP", "105", "1", "0", std::string(kBinder) + "\\ZrRegsK.LST"}));
    EXPECT_EQ(files.RunLandDrawingProgram(nullptr, 21, &cell), 1);
    runs = siblings::Runs("VUMPA.EXE");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(Texts(runs[0].argv.begin() + 1, runs[0].argv.end()), (Texts{"21", "1"}));
}

// Both command-line builders are scripted to fail. Both runs return 0 and neither program starts,
// but only DORNEK's failure shows a message box.
TEST_F(FileListTest, ADornekFailureSaysSoATrezanFailureIsSilent) {
    unitnote::TSheetData_Flman files;
    files.SetMenuIndex(unitnote::MENU_DRAWINGS);
    const CELL cell = Cell(0, 0);
    hostenv::ScriptResult("EXECDORNEK_GETCOMMANDLINE", 0);
    hostenv::ScriptResult("EXECTREZAN_GETCOMMANDLINE", 0);
    EXPECT_EQ(files.RunDrawingProgram(nullptr, 1, &cell), 0);
    EXPECT_EQ(files.RunRegistrationProgram(nullptr, 1, &cell), 0);
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ExecDornek_GetCommandLine==FALSE");
    // Masking with 0xF keeps just the button bits of the box flags.
    EXPECT_EQ(boxes[0].flags & 0xF, static_cast<UINT>(MB_OK));
    EXPECT_TRUE(siblings::Runs("DORNEK.EXE").empty());
    EXPECT_TRUE(siblings::Runs("TREZAN.EXE").empty());
}

// Four menus are selected but only three FLMAN::Edit calls are made, because the
// reproduced-drawings menu opens no editor; the captions follow the remaining menus in order.
TEST_F(FileListTest, EditListAsksTheListEditorWithItsCaption) {
    unitnote::TSheetData_Flman files;
    for (int menu : {unitnote::MENU_DRAWINGS, unitnote::MENU_REPRODUCED, unitnote::MENU_APPLICATIONS,
                     unitnote::MENU_STANDARDDOCS}) {
        files.SetMenuIndex(menu);
        files.EditList(nullptr);
    }
    const auto calls = hostenv::CallsNamed("FLMAN::Edit");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args[1], "成果図面の編集");
    EXPECT_EQ(calls[1].args[1], "申請書の編集");
    EXPECT_EQ(calls[2].args[1], "定型文書の編集");
    EXPECT_EQ(calls[2].args[2], "51486");
}

// The legal cell of the 棟 tab: the chooser, the two dialogs and the writer,
// whose registration data equal what the writer makes alone for the same
// building and case.
TEST_F(SourcesTest, TheLegalCellWritesTheChosenBuildingsRegistrationData) {
    // The clock is pinned for the whole test and released at its end.
    win::SetClockOverride(win::MakeTime(2026, 3, 7, 9, 5, 3));
    std::filesystem::create_directories(win::MapPath("C:\\OUT"));
    // Answers are queued in the order the cell asks: the file chooser, the first dialog (a date in
    // control 102, then OK), and the second dialog (item 0 in control 108, then OK). An empty
    // Pending() proves every answer was used.
    owl::ScriptedUser().AnswerFileDialog("C:\\OUT\\cell.zmd");
    owl::ScriptedUser().AnswerDialog("OUTDLGK_FIRST", {owl::SetText(102, "2026/03/01"), owl::Press(IDOK)});
    owl::ScriptedUser().AnswerDialog("OUTDLGK", {owl::Select(108, 0), owl::Press(IDOK)});
    unitnote::TSheetData_StdProgram programs;
    programs.MenuIndex = unitnote::MENU_ONEBUILDING;
    const CELL legal = Cell(2, 0);
    EXPECT_EQ(programs.OpenItem(&legal, nullptr), 1);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    // The chosen path is stored as legal file 3. WriteLegalFile then points it at alone.zmd, so
    // UNITREGOUT called directly writes there.
    EXPECT_EQ(dselect::ReadLegalFile(3), "C:\\OUT\\cell.zmd");
    const std::string byCell = Slurp(win::MapPath("C:\\OUT\\cell.zmd"));
    ASSERT_GT(byCell.size(), 20u);

    ASSERT_TRUE(dselect::WriteLegalFile(3, "C:\\OUT\\alone.zmd"));
    EXPECT_EQ(UNITREGOUT(&db_, nullptr), 1);
    const std::string alone = Slurp(win::MapPath("C:\\OUT\\alone.zmd"));
    // The first 20 bytes are left out; from the 21st byte on, both outputs must match.
    EXPECT_EQ(byCell.substr(20), alone.substr(20));
    EXPECT_NE(byCell.find("【一棟建物・建物名称】,メゾン中央"), std::string::npos);

    // A cancelled step ends the output before the writer.
    std::filesystem::remove(win::MapPath("C:\\OUT\\cell.zmd"));
    owl::ScriptedUser().AnswerFileDialog("C:\\OUT\\cell.zmd");
    owl::ScriptedUser().AnswerDialog("OUTDLGK_FIRST", {owl::Press(IDCANCEL)});
    EXPECT_EQ(programs.OpenItem(&legal, nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(win::MapPath("C:\\OUT\\cell.zmd")));
    owl::ScriptedUser().AnswerFileDialog("");
    EXPECT_EQ(programs.OpenItem(&legal, nullptr), 0);
    // At least 3 dialog executions are counted across the three cell runs.
    EXPECT_TRUE(hostenv::CallsNamed("TDialogX::Execute").size() >= 3u);
    win::SetClockOverride(std::nullopt);
}

}  // namespace

namespace {

// The number is stored little-endian in bytes 0 to 3, so 0x01020304 puts 0x04 first and 0x01
// fourth. The name follows from byte 4, capped at 41 bytes, and never splits a two-byte character:
// 40 'A's plus 号 would need bytes 40 and 41, so only the 'A's stay, while 39 'A's plus 号 fits
// exactly.
TEST(NumberRecord, TheNameIsCutWholeBeforeTheNumber) {
    const std::string a40(40, 'A');
    const struct {
        std::string name, stored;
    } cases[] = {
        {"101号室", "101号室"},
        {std::string(41, 'B'), std::string(41, 'B')},
        {std::string(50, 'C'), std::string(41, 'C')},
        {a40 + "号", a40},           // the double-byte character at 40-41 would not fit whole
        {a40.substr(1) + "号", a40.substr(1) + "号"},  // ends exactly at 41 bytes
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned char rec[unitnote::NUMBER_RECORD_SIZE];
        // Filling with 0xEE makes any byte the record left unwritten fail the zero check below.
        std::memset(rec, 0xEE, sizeof rec);
        unitnote::MakeNumberRecord(0x01020304u, c.name.c_str(), rec);
        EXPECT_EQ(rec[0], 0x04);
        EXPECT_EQ(rec[3], 0x01);
        // Reading as a C string needs a terminator after the stored name; the zero check on the
        // rest of the record supplies that proof.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + 4)), c.stored);
        for (int i = 4 + static_cast<int>(c.stored.size()); i < unitnote::NUMBER_RECORD_SIZE; ++i)
            EXPECT_EQ(rec[i], 0) << i;
    }
}

}  // namespace
