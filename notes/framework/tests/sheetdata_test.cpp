// Tests of the framework's sheet sources on a fixture binder: columns, spans,
// row counts, cell texts, item ids, titles, deletions and opening items, the
// document lists' mode word and the atoms around a document open.
#include "notefw/sheetdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "binder/fixture.h"
#include "binder/model.h"
#include "binderdata.h"
#include "buildingdb/estatefile.h"
#include "doclist.h"
#include "formtemplates.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "owl/except.h"
#include "owl/scripted_user.h"
#include "owl/window.h"
#include "siblings/siblings.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

// The binder is written and opened here, and the tests read estate.txt and CadFile.LST from this
// folder.
constexpr const char* kBinder = "C:\\BINDERS\\SHEETS";

// Menus: 0 programs in row 0 only (rows 1-30 empty), 1 programs down to
// row 3 with an empty cell at (1, 0), 2 the document program.
binder::Fixture SheetBinder(DWORD parts[6]) {
    // Part returns each part's id, which lands in `parts` so the tests can match ids. Group's
    // third argument and GroupPart's fourth argument are the numbers seen in the parcel-open
    // selection (101) and as keys in estate.txt (1001, 1005).
    binder::Fixture f;
    f.Program(1, "一筆地")
        .Program(3, "分筆")
        .Program(6, "観測・放射")
        .Program(67, "申請書")
        .Program(75, "円弧画地");
    // Menu cells fill rows of two columns, so cell (row, col) is index row*2+col. In menu 1, (0,0)
    // is 6, (1,1) is 3, (3,1) is 75, and (2,0) is index 4, which is empty.
    f.Menu(0, "画地", {1, 3}).Menu(1, "計算", {6, 1, 0, 3, 0, 0, 0, 75}).Menu(2, "文書", {67});
    parts[0] = f.Part(1, "1番1", "2026/01/10", "見本町1番1");
    parts[1] = f.Part(3, "1番1分筆", "2026/01/11");
    parts[2] = f.Part(75, "3番円弧", "2026/01/12");
    parts[3] = f.Part(6, "放射1", "2026/01/13");
    parts[4] = f.Part(1, "5番", "2026/01/14");
    // A read-only part; every deletion of it fails with the "in use" message.
    f.ReadOnly(parts[4]);
    f.Group(1, "見本町1番1", 101)
        .GroupPart(1, 1, parts[0], 1001)
        .GroupPart(1, 3, parts[1])
        .GroupPart(1, 5, parts[2]);
    // A parcel with no full name; it holds only the read-only part.
    f.Group(2, "", 102).GroupPart(2, 1, parts[4], 1005);
    return f;
}

class SheetDataTest : public ::testing::Test {
protected:
    // The fixture binder is rewritten and reopened for every test, and the recorded calls are
    // cleared so only the test's own calls are seen.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(SheetBinder(parts_).Write(kBinder));
        ASSERT_NE(binder::OpenHostBinder(kBinder), nullptr);
        hostenv::ClearCalls();
    }
    void TearDown() override {
        // Clears the fault plan even when a test fails before clearing it itself.
        win::ClearFaultPlan();
        binder::CloseOpenBinder();
    }
    static std::string Text(TSheetData& s, int row, int col, int size = SHEETDATA_TEXTSIZE) {
        // The buffer is prefilled with 'x', so a cell that is never written comes back as a run of
        // x's rather than as "".
        std::string buf(static_cast<size_t>(size), 'x');
        CELL c{static_cast<int16_t>(row), static_cast<int16_t>(col)};
        s.GetCellText(&c, buf.data(), size);
        return buf.c_str();
    }
    static std::vector<short> Span(TSheetData& s, int col) {
        // Both halves start at -1, so a half that GetColSpan leaves unwritten shows.
        short span[2] = {-1, -1};
        s.GetColSpan(col, span);
        return {span[0], span[1]};
    }
    static CELL Cell(int row, int col) { return CELL{static_cast<int16_t>(row), static_cast<int16_t>(col)}; }
    // Lists which of the two global atoms exist now, each followed by a space; "" means neither
    // does.
    std::string Atoms() {
        std::string s;
        for (const char* name : {"HANKAKU_SLEEP", "RTMANFROMKARVO"})
            if (GlobalFindAtom(name)) s += std::string(name) + " ";
        return s;
    }

    karvo_testing::TempHostRoot root_;
    DWORD parts_[6] = {};
};

// Records the tool-cell questions and runs of a note.
class TTools : public TToolCells {
public:
    std::vector<std::string> log;
    // Only tool cell 4 has a text. Every other cell is logged, declined, and leaves `out`
    // unwritten.
    bool GetText(int menu, int cell, char* out, int size) override {
        log.push_back("text " + std::to_string(menu) + "/" + std::to_string(cell));
        if (cell != 4) return false;
        std::snprintf(out, static_cast<size_t>(size), "%s", "座標入力");
        return true;
    }
    // A run succeeds only for cell 4; every attempt is logged.
    bool Run(owl::TWindow*, int menu, int cell) override {
        log.push_back("run " + std::to_string(menu) + "/" + std::to_string(cell));
        return cell == 4;
    }
};

TEST_F(SheetDataTest, CellsConvertToAndFromTheMenuTabForm) {
    const CELL c = Cell(7, 3);
    int xy[2];
    // SwapCell writes the column first and the row second.
    SwapCell(xy, &c);
    EXPECT_EQ(xy[0], 3);
    EXPECT_EQ(xy[1], 7);
    // PackCell puts xy[0] in the high half and xy[1] in the low half: 3<<16 | 7. Copied back into
    // a CELL on a little-endian host, the low half becomes the row.
    EXPECT_EQ(PackCell(xy), 0x00030007u);
    CELL back;
    const uint32_t packed = PackCell(xy);
    std::memcpy(&back, &packed, sizeof back);
    EXPECT_EQ(back.row, 7);
    EXPECT_EQ(back.col, 3);
}

TEST_F(SheetDataTest, ProgramMenusCountRowsOneToThirtyAndAskTheToolCellsForEmptyCells) {
    TSheetData_StdProgram s;
    EXPECT_EQ(s.GetColCount(), 2);
    EXPECT_EQ(Span(s, 1), (std::vector<short>{1, 1}));
    EXPECT_EQ(s.GetRowCount(), 1);  // menu 0: rows 1 to 30 empty, whatever row 0 holds
    EXPECT_EQ(Text(s, 0, 1), "分筆");
    s.MenuIndex = 1;
    // Menu 1's last program, 75, is at index 7, which is row 3, so the count is 4.
    EXPECT_EQ(s.GetRowCount(), 4);
    EXPECT_EQ(Text(s, 3, 1), "円弧画地");
    EXPECT_EQ(Text(s, 2, 0), "");  // an empty cell without tool cells
    CELL empty = Cell(2, 0);
    // An empty cell opens nothing while no tool cells are set.
    EXPECT_FALSE(s.OpenItem(&empty, nullptr));
    TTools tools;
    s.ToolCells = &tools;
    // Cell (2,0) is index 4, so the tool text fills it; cell (1,0) is index 2, which the tools
    // decline, so it stays empty.
    EXPECT_EQ(Text(s, 2, 0), "座標入力");
    EXPECT_EQ(Text(s, 1, 0), "");
    EXPECT_TRUE(s.OpenItem(&empty, nullptr));
    CELL other = Cell(1, 0);
    EXPECT_FALSE(s.OpenItem(&other, nullptr));
    // Both text questions come before both run attempts, each with menu 1 and the cell index.
    EXPECT_EQ(tools.log, (std::vector<std::string>{"text 1/4", "text 1/2", "run 1/4", "run 1/2"}));
    EXPECT_FALSE(s.IsItemCell(&other));
    EXPECT_EQ(s.GetTitle(), nullptr);
    // Neither the tool-cell run nor the failed open moves the host selection.
    EXPECT_TRUE(hostenv::CallsNamed("XS_KarvoData::Goto").empty());
}

TEST_F(SheetDataTest, OpeningAProgramOpensItsPartOrTheProgram) {
    TSheetData_StdProgram s;
    s.MenuIndex = 1;
    // When the program has a part, the open selects that part with view 5; when it has none, the
    // program alone is selected with view 4.
    struct Case {
        CELL cell;
        int program;
        std::vector<DWORD> selection;
        int view;
    } cases[] = {
        {Cell(0, 0), 6, {parts_[3]}, 5},  // the program has a part: it is opened
        {Cell(3, 1), 75, {parts_[2]}, 5},
        {Cell(1, 1), 3, {parts_[1]}, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.GetProgramNo(&c.cell), c.program);
        EXPECT_TRUE(s.OpenItem(&c.cell, nullptr));
        EXPECT_EQ(hostenv::CurrentSelection().program, c.program);
        EXPECT_EQ(hostenv::CurrentSelection().parts, c.selection);
        EXPECT_EQ(hostenv::CurrentSelection().last_view, c.view);
    }
    // Reopens on a binder whose only program has no part.
    binder::CloseOpenBinder();
    binder::Fixture f;
    f.Program(3, "分筆").Menu(0, "画地", {3});
    ASSERT_TRUE(f.Write("C:\\BINDERS\\EMPTY"));
    ASSERT_NE(binder::OpenHostBinder("C:\\BINDERS\\EMPTY"), nullptr);
    TSheetData_StdProgram none;
    CELL first = Cell(0, 0);
    EXPECT_TRUE(none.OpenItem(&first, nullptr));  // no part of the program yet: the program is opened
    EXPECT_EQ(hostenv::CurrentSelection().program, 3);
    EXPECT_TRUE(hostenv::CurrentSelection().parts.empty());
    EXPECT_EQ(hostenv::CurrentSelection().last_view, 4);
}

TEST_F(SheetDataTest, PartListsOfAMenuAndOfTheWholeBinder) {
    TSheetData_PartData s;
    EXPECT_EQ(s.GetColCount(), 1);
    // The one layout column spans sheet columns 0 to 2: name, program and date.
    EXPECT_EQ(Span(s, 0), (std::vector<short>{0, 2}));
    EXPECT_TRUE(s.CanDelete());
    EXPECT_TRUE(s.ConfirmEach());
    s.MenuIndex = 0;  // programs 1 and 3
    // Parts 0, 1 and 4 belong to programs 1 and 3; part 4 is also program 1.
    EXPECT_EQ(s.GetRowCount(), 3);
    EXPECT_STREQ(s.GetTitle(), "既存パートリスト");
    EXPECT_EQ(Text(s, 0, 0), "1番1");
    EXPECT_EQ(Text(s, 0, 1), "一筆地");
    EXPECT_EQ(Text(s, 1, 2), "2026/01/11");
    // Row 3 is past the three parts, so the cell comes back empty.
    EXPECT_EQ(Text(s, 3, 0), "");
    EXPECT_EQ(Text(s, 0, 0, 3), "1");  // cut without splitting a character
    CELL c = Cell(1, 0), past = Cell(3, 0);
    EXPECT_EQ(s.GetItemId(&c), static_cast<int>(parts_[1]));
    EXPECT_TRUE(s.IsItemCell(&c));
    EXPECT_FALSE(s.IsItemCell(&past));
    char title[SHEETDATA_QUESTIONSIZE];
    s.GetItemTitle(s.GetItemId(&c), title, sizeof title);
    // The title reads name, then program in parentheses, then date in brackets.
    EXPECT_STREQ(title, "1番1分筆 (分筆) [2026/01/11]");
    // An id of 0 matches no part, and the title is empty.
    s.GetItemTitle(0, title, sizeof title);
    EXPECT_STREQ(title, "");

    s.MenuIndex = SHEETMENU_ALLPARTS;
    // All five parts, whatever their menu.
    EXPECT_EQ(s.GetRowCount(), 5);
    EXPECT_STREQ(s.GetTitle(), "総合既存パートリスト");
    EXPECT_EQ(Text(s, 0, 0), "見本町1番1");  // the full name
    EXPECT_EQ(Text(s, 3, 1), "観測・放射");
    CELL open = Cell(3, 0);
    EXPECT_TRUE(s.OpenItem(&open, nullptr));
    EXPECT_EQ(hostenv::CurrentSelection().program, 6);
    EXPECT_EQ(hostenv::CurrentSelection().parts, std::vector<DWORD>{parts_[3]});
    EXPECT_EQ(hostenv::CurrentSelection().last_view, 5);
    CELL none = Cell(9, 0);
    // Row 9 is past the list, so the open fails.
    EXPECT_FALSE(s.OpenItem(&none, nullptr));
}

TEST_F(SheetDataTest, PartDeletionGivesTheBinderErrorWhenItFails) {
    TSheetData_PartData s;
    s.MenuIndex = SHEETMENU_ALLPARTS;
    char error[SHEETDATA_QUESTIONSIZE] = "x";
    // Id 0 counts as success and clears the error buffer.
    EXPECT_TRUE(s.DeleteItem(0, error, sizeof error));
    EXPECT_STREQ(error, "");
    // The read-only part stays, the binder's message is copied out, and the row count remains 5.
    EXPECT_FALSE(s.DeleteItem(static_cast<int>(parts_[4]), error, sizeof error));
    EXPECT_STREQ(error, "パートは使用中のため削除できません。");
    EXPECT_EQ(s.GetRowCount(), 5);
    // A plain part is removed, and the list then shows four rows.
    EXPECT_TRUE(s.DeleteItem(static_cast<int>(parts_[3]), error, sizeof error));
    EXPECT_STREQ(error, "");
    EXPECT_EQ(s.GetRowCount(), 4);
}

TEST_F(SheetDataTest, ParcelListShowsEachParcelsPartsAndNames) {
    TSheetData_KaData s;
    EXPECT_EQ(s.GetColCount(), 6);
    EXPECT_EQ(Span(s, 0), (std::vector<short>{0, 1}));
    EXPECT_EQ(Span(s, 4), (std::vector<short>{5, 5}));
    // One row per parcel: group 1 and the nameless group 2.
    EXPECT_EQ(s.GetRowCount(), 2);
    EXPECT_STREQ(s.GetTitle(), "画地パートリスト");
    const std::vector<std::string> row0 = {"見本町1番1", "○ ", "－ ", "○ ", "－ ", "円弧", "－ "};
    for (int col = 0; col < 7; ++col) EXPECT_EQ(Text(s, 0, col), row0[static_cast<size_t>(col)]) << col;
    EXPECT_EQ(Text(s, 1, 0), "...");  // a parcel without a full name
    // Row 2 is past both parcels, so every cell of it is empty.
    EXPECT_EQ(Text(s, 2, 0), "");
    EXPECT_EQ(Text(s, 2, 3), "");
    CELL name = Cell(0, 0), split = Cell(0, 2), none = Cell(0, 1), past = Cell(2, 0);
    EXPECT_TRUE(s.IsItemCell(&name));  // the name column holds slot 1
    EXPECT_EQ(s.GetItemId(&name), static_cast<int>(parts_[0]));
    EXPECT_EQ(s.GetItemId(&split), static_cast<int>(parts_[1]));
    EXPECT_FALSE(s.IsItemCell(&none));
    EXPECT_FALSE(s.IsItemCell(&past));
    EXPECT_EQ(s.GetPartNo(&split), 0u);  // the column read as a layout column: slot 2
    char title[SHEETDATA_QUESTIONSIZE];
    s.GetItemTitle(s.GetItemId(&split), title, sizeof title);
    EXPECT_STREQ(title, "1番1分筆 (分筆) [2026/01/11]");
}

// A list longer than a sheet's 16-bit row count is held at its most rows,
// never wrapped to a negative count.
TEST_F(SheetDataTest, AListLongerThanASheetShowsIsHeldAtItsMostRows) {
    // Counts below zero give 0, and anything above 32767 is held at 32767, so -1 gives 0, 32768
    // gives 32767, and 1<<40 gives 32767.
    const struct {
        long long count;
        short rows;
    } counts[] = {{-1, 0},        {0, 0},         {32766, 32766},    {32767, 32767},
                  {32768, 32767}, {65535, 32767}, {1LL << 40, 32767}};
    for (const auto& c : counts) EXPECT_EQ(SheetRowCount(c.count), c.rows) << c.count;
    auto& groups = XS_KarvoData().GetBCooNs()->model().groups;
    // 33000 copies of the first parcel push the list past the 16-bit limit, and the last row shown
    // is still readable.
    groups.resize(33000, groups.front());
    TSheetData_KaData s;
    EXPECT_EQ(s.GetRowCount(), SHEETDATA_MAXROWS);
    EXPECT_EQ(Text(s, SHEETDATA_MAXROWS - 1, 0), "見本町1番1");
}

TEST_F(SheetDataTest, OpeningAParcelCellOpensItsPartOrTheParcel) {
    TSheetData_KaData s;
    CELL split = Cell(0, 2), empty = Cell(0, 1), nameless = Cell(1, 1);
    // A cell holding a part opens that part with view 5.
    EXPECT_TRUE(s.OpenCell(&split, nullptr));
    EXPECT_EQ(hostenv::CurrentSelection().program, 3);
    EXPECT_EQ(hostenv::CurrentSelection().parts, std::vector<DWORD>{parts_[1]});
    EXPECT_EQ(hostenv::CurrentSelection().last_view, 5);
    EXPECT_TRUE(s.OpenCell(&empty, nullptr));  // no part: the parcel's address with program col + 1
    EXPECT_EQ(hostenv::CurrentSelection().program, 2);
    EXPECT_EQ(hostenv::CurrentSelection().parts, std::vector<DWORD>{101});
    EXPECT_EQ(hostenv::CurrentSelection().last_view, 4);
    // Clearing here lets the check below see only the calls of the nameless open.
    hostenv::ClearCalls();
    EXPECT_FALSE(s.OpenCell(&nameless, nullptr));  // no part and no name
    EXPECT_TRUE(hostenv::CallsNamed("XS_KarvoData::Goto").empty());
}

TEST_F(SheetDataTest, AParcelDeletionRemovesItsEstateNumberOnlyOnSuccess) {
    // Estate numbers keyed by the parcels' numbers 1001 and 1005.
    ASSERT_TRUE(estatefile::Write(kBinder, {{{0, 1001}, "111"}, {{0, 1005}, "555"}}));
    TSheetData_KaData s;
    char error[SHEETDATA_QUESTIONSIZE];
    // The read-only part fails before the estate file is touched, so both lines remain.
    EXPECT_FALSE(s.DeleteItem(static_cast<int>(parts_[4]), error, sizeof error));  // read-only
    EXPECT_STREQ(error, "パートは使用中のため削除できません。");
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile(std::string(kBinder) + "\\estate.txt", bytes));
    EXPECT_EQ(bytes, "0\t1001\t111\n0\t1005\t555\n");
    // Deleting part 0 removes the line keyed 1001, which is group 1's number for it.
    EXPECT_TRUE(s.DeleteItem(static_cast<int>(parts_[0]), error, sizeof error));
    ASSERT_TRUE(win::ReadWholeFile(std::string(kBinder) + "\\estate.txt", bytes));
    EXPECT_EQ(bytes, "0\t1005\t555\n");
    // After a refresh, the slot part 0 left behind shows "－ " instead of "○ ".
    s.Refresh();
    EXPECT_EQ(Text(s, 0, 1), "－ ");
}

// The number file refusing the deletion: the part is gone, its number entry
// stays, and the deletion is not reported as done.
TEST_F(SheetDataTest, AParcelDeletionWhoseNumberCannotBeRemovedSaysSo) {
    ASSERT_TRUE(estatefile::Write(kBinder, {{{0, 1001}, "111"}, {{0, 1005}, "555"}}));
    TSheetData_KaData s;
    char error[SHEETDATA_QUESTIONSIZE];
    win::FaultPlan plan;
    plan.disk_full = true;
    // The disk-full fault lasts only for the deletion; it is cleared before the estate file is
    // read back.
    win::SetFaultPlan(plan);
    EXPECT_FALSE(s.DeleteItem(static_cast<int>(parts_[0]), error, sizeof error));
    win::ClearFaultPlan();
    EXPECT_STREQ(error, "パートは削除しましたが、不動産番号を削除できませんでした。");
    // The part is gone from the model even though the deletion is reported as failed.
    EXPECT_EQ(XS_KarvoData().GetBCooNs()->model().FindPart(parts_[0]), nullptr);
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile(std::string(kBinder) + "\\estate.txt", bytes));
    EXPECT_EQ(bytes, "0\t1001\t111\n0\t1005\t555\n");
}

class FlmanTest : public SheetDataTest {
protected:
    void SetUp() override {
        SheetDataTest::SetUp();
        // A drawing list with two entries and an application list with one. The host INI's
        // FileName/TRegsFile entry names REGS as the application list.
        ASSERT_TRUE(doclist::WriteList(
            kBinder, "CadFile",
            {{"配置図", "2026/01/10", "ZU0001.DRW"}, {"地積測量図", "2026/01/11", "ZU0002.DRW"}}));
        ASSERT_TRUE(doclist::WriteList(kBinder, "REGS", {{"分筆登記申請書", "2026/02/01", "RG0001.REG"}}));
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("FileName", "TRegsFile", "REGS"));
    }
};

TEST_F(FlmanTest, ListsAreChosenByMenuIndexAndTheModeWordTwoIsNeverReRead) {
    TSheetData_Flman s;
    CELL first = Cell(0, 0);
    // Before any SetMenuIndex there is no list: the id is 0xFFFF, there are no rows and no title,
    // a deletion succeeds with nothing to do, and nothing opens.
    EXPECT_EQ(s.GetItemId(&first), 0xFFFF);  // no list yet
    EXPECT_EQ(s.GetRowCount(), 0);
    EXPECT_FALSE(s.IsItemCell(&first));
    EXPECT_EQ(Text(s, 0, 0), "");
    EXPECT_EQ(s.GetTitle(), nullptr);
    char error[SHEETDATA_QUESTIONSIZE];
    EXPECT_TRUE(s.DeleteItem(0, error, sizeof error));
    EXPECT_FALSE(s.OpenItem(&first, nullptr));

    s.SetMenuIndex(SHEETMENU_DRAWINGS);
    EXPECT_EQ(Span(s, 0), (std::vector<short>{0, 1}));
    EXPECT_STREQ(s.GetTitle(), "製図既存パートリスト");
    EXPECT_EQ(s.GetRowCount(), 2);
    EXPECT_EQ(Text(s, 1, 0), "地積測量図");
    EXPECT_EQ(Text(s, 1, 1), "2026/01/11");
    CELL second = Cell(1, 0);
    // The item id is the row's position in the list.
    EXPECT_EQ(s.GetItemId(&second), 1);
    char title[SHEETDATA_QUESTIONSIZE];
    s.GetItemTitle(1, title, sizeof title);
    EXPECT_STREQ(title, "地積測量図 [2026/01/11]");
    s.SetMenuIndex(SHEETMENU_APPLICATIONS);  // from the host INI's TRegsFile
    EXPECT_STREQ(s.GetTitle(), "申請書既存パートリスト");
    EXPECT_EQ(Text(s, 0, 0), "分筆登記申請書");
    s.SetMenuIndex(7);  // another index keeps the list
    EXPECT_EQ(s.GetRowCount(), 1);
    EXPECT_EQ(s.GetTitle(), nullptr);

    s.SetMenuIndex(SHEETMENU_DRAWINGS);
    // With mode 2 the list is not read again, so the emptied file still shows two rows; back at
    // mode 0 the reread finds none.
    s.Drawings->mode = 2;
    ASSERT_TRUE(doclist::WriteList(kBinder, "CadFile", {}));
    s.SetMenuIndex(SHEETMENU_DRAWINGS);
    EXPECT_EQ(s.GetRowCount(), 2);
    s.Drawings->mode = 0;
    s.SetMenuIndex(SHEETMENU_DRAWINGS);
    EXPECT_EQ(s.GetRowCount(), 0);
}

TEST_F(FlmanTest, DeletionWritesTheListBackAndAFailureIsNoSuccess) {
    TSheetData_Flman s;
    s.SetMenuIndex(SHEETMENU_DRAWINGS);
    char error[SHEETDATA_QUESTIONSIZE] = "x";
    // Id 5 is past the list, so the deletion fails with an empty error.
    EXPECT_FALSE(s.DeleteItem(5, error, sizeof error));
    EXPECT_STREQ(error, "");
    // The file is rewritten with the remaining entry as tab-separated fields and a CRLF line end.
    EXPECT_TRUE(s.DeleteItem(0, error, sizeof error));
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile(std::string(kBinder) + "\\CadFile.LST", bytes));
    EXPECT_EQ(bytes, "地積測量図\t2026/01/11\tZU0002.DRW\r\n");

    const std::filesystem::path file = win::MapPath(std::string(kBinder) + "\\CadFile.LST");
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);  // a read-only list file
    // The rewrite fails, the message comes back, and the list stays at the one row the file still
    // holds.
    EXPECT_FALSE(s.DeleteItem(0, error, sizeof error));
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_STREQ(error, "リストファイルに書き込めません。");
    EXPECT_EQ(s.GetRowCount(), 1);  // shown as the file still has it
    EXPECT_EQ(Text(s, 0, 0), "地積測量図");
}

TEST_F(FlmanTest, ADocumentOpenLeavesNoAtomWhateverTheProxyDoes) {
    TSheetData_Flman s;
    s.SetMenuIndex(SHEETMENU_APPLICATIONS);
    CELL first = Cell(0, 0);
    ASSERT_EQ(Atoms(), "");
    // The proxy is called once; its 0 answer starts nothing, yet the open still returns true.
    EXPECT_TRUE(s.OpenItem(&first, nullptr));  // the proxy answers 0: nothing is started
    EXPECT_EQ(Atoms(), "");
    const auto proxy = hostenv::CallsNamed("ADDON:REGSPROX");
    ASSERT_EQ(proxy.size(), 1u);

    std::filesystem::create_directories(root_.path() / "none");
    root_.SetConfig("folders", "modules", (root_.path() / "none").string());
    root_.SetConfig("folders", "testmodules", (root_.path() / "none").string());
    // With no module folders the open throws, and the atoms must still be gone after the
    // exception.
    s.SetMenuIndex(SHEETMENU_STANDARDDOCS);
    EXPECT_THROW(s.OpenItem(&first, nullptr), owl::TXInvalidModule);
    EXPECT_EQ(Atoms(), "");
}

TEST_F(FlmanTest, ADrawingOpensInTheDrawingProgramAndItsListIsReadAgain) {
    std::string error;
    ASSERT_TRUE(siblings::Install(&error)) << error;
    siblings::ClearRuns();
    TSheetData_Flman s;
    s.SetMenuIndex(SHEETMENU_DRAWINGS);
    DWORD part = parts_[0];
    // A part is selected beforehand so the test can show that opening a drawing clears the
    // selection.
    XS_KarvoData().SetSelPart(&part, 1);
    // The drawing program adds a drawing while it runs.
    ASSERT_TRUE(doclist::WriteList(kBinder, "CadFile",
                                   {{"配置図", "2026/01/10", "ZU0001.DRW"},
                                    {"地積測量図", "2026/01/11", "ZU0002.DRW"},
                                    {"求積図", "2026/01/12", "ZU0003.DRW"}}));
    CELL second = Cell(1, 0), past = Cell(5, 0);
    EXPECT_TRUE(s.OpenItem(&second, nullptr));
    const auto runs = siblings::Runs("ZEMTO.EXE");
    ASSERT_EQ(runs.size(), 1u);
    // The drawing program gets the full drawing path and "/s". Afterwards the list is read again,
    // which picks up the entry added while the program ran.
    EXPECT_EQ(runs[0].argv, (std::vector<std::string>{hostenv::FolderPath(XS_PATH_PROGRAM) + "\\ZEMTO.EXE",
                                                      std::string(kBinder) + "\\ZU0002.DRW", "/s"}));
    EXPECT_TRUE(hostenv::CurrentSelection().parts.empty());
    EXPECT_EQ(s.GetRowCount(), 3);
    // A row past the list runs nothing and returns false.
    EXPECT_FALSE(s.OpenDrawing(nullptr, &past));  // no such row: nothing runs
    EXPECT_EQ(siblings::Runs("ZEMTO.EXE").size(), 1u);
    // A new drawing starts the program again, with "/s" as its last argument.
    EXPECT_TRUE(s.NewDrawing(nullptr));
    ASSERT_EQ(siblings::Runs("ZEMTO.EXE").size(), 2u);
    EXPECT_EQ(siblings::Runs("ZEMTO.EXE")[1].argv.back(), "/s");
}

TEST_F(SheetDataTest, TemplateListsFromTheRegistrationFolder) {
    // The default template lists are written into the registration folder before the sheet reads
    // them.
    ASSERT_TRUE(formtemplates::WriteDefaults(hostenv::FolderPath(XS_PATH_REGSINI)));
    TSheetData_Olvik s;
    EXPECT_EQ(s.GetColCount(), 2);
    EXPECT_EQ(s.GetTitle(), nullptr);
    char buf[16] = "untouched";
    CELL first = Cell(0, 0);
    s.GetCellText(&first, buf, sizeof buf);  // without a list the buffer stays as the caller made it
    EXPECT_STREQ(buf, "untouched");
    s.SetMenuIndex(SHEETMENU_APPLICATIONS);
    EXPECT_STREQ(s.GetTitle(), "申請書プログラムリスト");
    // The application templates give three rows, and the standard documents give two.
    EXPECT_EQ(s.GetRowCount(), 3);
    EXPECT_EQ(Text(s, 2, 1), "建物滅失登記申請書");
    s.SetMenuIndex(SHEETMENU_STANDARDDOCS);
    EXPECT_STREQ(s.GetTitle(), "定型文書プログラムリスト");
    EXPECT_EQ(s.GetRowCount(), 2);
    EXPECT_EQ(Text(s, 1, 1), "境界確認書");
    EXPECT_EQ(Text(s, 2, 0), "");
    // Template lists allow no deletion and hold no item cells.
    EXPECT_FALSE(s.CanDelete());
    EXPECT_FALSE(s.IsItemCell(&first));
}

}  // namespace
