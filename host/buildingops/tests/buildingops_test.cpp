// Tests of the building library stand-in: each list over the sample database
// in database order, the 40-byte columns, deletion with what belongs to the
// deleted record, the recorded editors, and the command lines.
#include "buildingops.h"

#include <gtest/gtest.h>

#include <functional>

#include <cstring>
#include <string>
#include <vector>

#include "buildingdb/fixture.h"
#include "doclist.h"
#include "hostenv/control.h"

namespace {

// Each test gets its own fixture object, so `db_` starts as a fresh copy of the sample building,
// and hostenv is reset on both sides so that no scripted result or recorded call carries over into
// another test.
class BuildingOpsTest : public ::testing::Test {
protected:
    void SetUp() override { hostenv::Reset(); }
    void TearDown() override { hostenv::Reset(); }

    // Column `col` of every row of a list.
    std::vector<std::string> Column(int listNo, int col) {
        // Reads every row the count reports into a ZRLIST_SIZE buffer and takes column `col` from
        // offset col * ZRLIST_COLUMN. The std::string constructor stops at the first NUL, so each
        // column must end with a NUL inside its own slot.
        std::vector<std::string> out;
        const int n = ZRLISTCNT(listNo, &db_);
        for (int row = 0; row < n; ++row) {
            char text[ZRLIST_SIZE];
            // EXPECT rather than ASSERT, so a row that cannot be read is reported while the
            // remaining rows are still collected.
            EXPECT_EQ(ZRLIST(text, row, listNo, &db_), 1);
            out.emplace_back(text + col * ZRLIST_COLUMN);
        }
        return out;
    }

    ZRDB db_ = buildingdb::SampleBuilding().db();
};

using Texts = std::vector<std::string>;

TEST_F(BuildingOpsTest, ListsFollowTheDatabaseOrderPerKind) {
    // Each case pairs a list number and a column with the texts every row should show. The rows
    // are given in database order, and an empty string stands for a column the record leaves
    // blank.
    const struct {
        int listNo;
        int col;
        Texts texts;
    } cases[] = {
        {ZRLIST_BUILDINGS, 0, {"北村邸", "物置"}},
        {ZRLIST_BUILDINGS, 1, {"主建物", "附属建物"}},
        {ZRLIST_BUILDINGS, 4, {"115.92", "6.62"}},
        {ZRLIST_HOUSE_LANDS, 0, {"北見市中央町三丁目5番", "北見市中央町三丁目7番", "北見市中央町三丁目6番"}},
        {ZRLIST_UNIT_LANDS, 2, {"敷地", "敷地外", "敷地"}},
        {ZRLIST_ONEBUILDINGS, 0, {"メゾン中央"}},
        {ZRLIST_ONEBUILDINGS, 3, {"455.85"}},
        {ZRLIST_UNITTYPES, 0, {"Aタイプ", "Bタイプ"}},
        {ZRLIST_UNITS, 0, {"101", "201", "物置", "車庫", "202"}},
        {ZRLIST_UNITS, 1, {"専有部分", "専有部分", "附属建物", "附属建物", "専有部分"}},
        {ZRLIST_UNITS, 2, {"中央町三丁目5番の101", "中央町三丁目5番の201", "", "", "中央町三丁目5番の202"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "list " << c.listNo << " column " << c.col);
        EXPECT_EQ(Column(c.listNo, c.col), c.texts);
    }
}

// A row past the end, a negative row, the unknown list numbers 6 and -1, row 3 of the three-row
// unit-land list, and a null database must each return 0.
TEST_F(BuildingOpsTest, RowsOutsideAListAndUnknownListsAreEmpty) {
    char text[ZRLIST_SIZE];
    const struct {
        int row, listNo;
        ZRDB* db;
    } cases[] = {{5, ZRLIST_UNITS, &db_}, {-1, ZRLIST_UNITS, &db_},     {0, 6, &db_},
                 {0, -1, &db_},           {3, ZRLIST_UNIT_LANDS, &db_}, {0, ZRLIST_UNITS, nullptr}};
    for (const auto& c : cases) {
        // Filling the buffer with 'x' first means the check below only passes if ZRLIST writes
        // zeros over all ZRLIST_SIZE bytes on failure.
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(ZRLIST(text, c.row, c.listNo, c.db), 0) << c.row << " " << c.listNo;
        EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, '\0'));
    }
    EXPECT_EQ(ZRLISTCNT(6, &db_), 0);
    EXPECT_EQ(ZRLISTCNT(ZRLIST_UNITS, nullptr), 0);
}

// Text is in CP932, where each kana takes two bytes, so a column may only be cut where a character
// ends.
TEST_F(BuildingOpsTest, ColumnsAreCutWithoutSplittingACharacter) {
    // The record at houses[1] is the one shown as row 0 of the unit list, as the first check below
    // relies on.
    ZR_HOUSE& unit = db_.houses[1];
    // 25 single-byte letters plus 6 kana of two bytes each give 37 bytes, which fit the column
    // whole.
    unit.Name = std::string(25, 'a') + "あいうえおか";                // 37 bytes: fits
    // One letter plus 20 kana give 1 + 40 = 41 bytes. Cutting after the 19th kana keeps 39 bytes,
    // and cutting after 40 bytes would leave no room for the terminator.
    unit.attr.houseNo = "aあいうえおかきくけこさしすせそたちつてと";  // 41 bytes
    char text[ZRLIST_SIZE];
    ASSERT_EQ(ZRLIST(text, 0, ZRLIST_UNITS, &db_), 1);
    EXPECT_EQ(std::string(text), unit.Name);
    EXPECT_EQ(std::string(text + 2 * ZRLIST_COLUMN), "aあいうえおかきくけこさしすせそたちつて");  // 39 bytes
    // Byte 39 of column 2 is the terminator, so the last whole character ends exactly at the
    // slot's 39th byte.
    EXPECT_EQ(text[2 * ZRLIST_COLUMN + 39], '\0');
}

// Each case lists a deletion kind, a row, the expected result, the unit names left afterwards, and
// the counts of one-buildings, unit types, buildings and unit lands. For example, kind 5 row 1
// deletes unit "201" and its two annexes, leaving "101" and "202". Kind 5 row 5 and kind 1 row 3
// fall past the end of their lists, and kind 6 is unknown, so each of these returns 0 and changes
// nothing.
TEST_F(BuildingOpsTest, DeletingARecordTakesWhatBelongsToIt) {
    const struct {
        int kind, row, result;
        Texts units;
        int oneBuildings, types, buildings, lands;
    } cases[] = {
        {5, 2, 1, {"101", "201", "車庫", "202"}, 1, 2, 2, 3},  // an annex alone
        {5, 1, 1, {"101", "202"}, 1, 2, 2, 3},                 // a unit with its two annexes
        {5, 5, 0, {"101", "201", "物置", "車庫", "202"}, 1, 2, 2, 3},
        {3, 0, 1, {}, 0, 2, 2, 3},  // the one-building with its units
        {4, 1, 1, {"101", "201", "物置", "車庫", "202"}, 1, 1, 2, 3},
        {0, 0, 1, {"101", "201", "物置", "車庫", "202"}, 1, 2, 0, 3},  // a main building with its annex
        {0, 1, 1, {"101", "201", "物置", "車庫", "202"}, 1, 2, 1, 3},
        {2, 1, 1, {"101", "201", "物置", "車庫", "202"}, 1, 2, 2, 2},
        {1, 3, 0, {"101", "201", "物置", "車庫", "202"}, 1, 2, 2, 3},
        {6, 0, 0, {"101", "201", "物置", "車庫", "202"}, 1, 2, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " row " << c.row);
        // Deletions change `db_`, so every case starts again from the sample.
        db_ = buildingdb::SampleBuilding().db();
        EXPECT_EQ(ZRDELETE(c.row, c.kind, &db_), c.result);
        EXPECT_EQ(Column(ZRLIST_UNITS, 0), c.units);
        EXPECT_EQ(ZRLISTCNT(ZRLIST_ONEBUILDINGS, &db_), c.oneBuildings);
        EXPECT_EQ(ZRLISTCNT(ZRLIST_UNITTYPES, &db_), c.types);
        EXPECT_EQ(ZRLISTCNT(ZRLIST_BUILDINGS, &db_), c.buildings);
        EXPECT_EQ(ZRLISTCNT(ZRLIST_UNIT_LANDS, &db_), c.lands);
    }
    // The list rows stay the kind-2 records in database order.
    db_ = buildingdb::SampleBuilding().db();
    // After unit row 0 is deleted, the unit list must match the remaining unit-type records in the
    // order the manager walks them.
    ASSERT_EQ(ZRDELETE(0, 5, &db_), 1);
    Texts kind2;
    ZR_HOUSE h;
    // Rewinding makes GetHouse start from the first record.
    db_.GetMan()->Rewind();
    while (db_.GetMan()->GetHouse(h))
        if (h.Type == ZR_KIND_UNIT) kind2.push_back(h.Name);
    EXPECT_EQ(Column(ZRLIST_UNITS, 0), kind2);
    // A null database is refused with 0.
    EXPECT_EQ(ZRDELETE(0, 5, nullptr), 0);
}

TEST_F(BuildingOpsTest, ARefusedDeletionKeepsTheDatabase) {
    // Scripting 0 makes the library refuse. The call is still recorded, with the integers as
    // decimal text and the non-null database as "db", but nothing is deleted.
    hostenv::ScriptResult("ZRDELETE", 0);
    EXPECT_EQ(ZRDELETE(0, 5, &db_), 0);
    EXPECT_EQ(ZRLISTCNT(ZRLIST_UNITS, &db_), 5);
    ASSERT_EQ(hostenv::CallsNamed("ZRDELETE").size(), 1u);
    EXPECT_EQ(hostenv::CallsNamed("ZRDELETE")[0].args, (Texts{"0", "5", "db"}));
}

// Without a script an editor returns 1, and ZRCALC's scripted 0 is passed back. Each call records
// its integers, then "db" or "null" for the database, and the trailing pointer argument is not
// recorded.
TEST_F(BuildingOpsTest, EditorsRecordTheirCallAndGiveTheScriptedResult) {
    EXPECT_EQ(ZRNEW(0, 1, 5, &db_, nullptr), 1);
    EXPECT_EQ(ZREDIT(2, 4, &db_, nullptr), 1);
    hostenv::ScriptResult("ZRCALC", 0);
    EXPECT_EQ(ZRCALC(3, 3, &db_, nullptr), 0);
    EXPECT_EQ(ZRSETPOS(4, 5, nullptr, nullptr), 1);
    EXPECT_EQ(ZRATTR(0, 2, &db_, nullptr), 1);
    const struct {
        const char* name;
        Texts args;
    } expected[] = {{"ZRNEW", {"0", "1", "5", "db"}},
                    {"ZREDIT", {"2", "4", "db"}},
                    {"ZRCALC", {"3", "3", "db"}},
                    {"ZRSETPOS", {"4", "5", "null"}},
                    {"ZRATTR", {"0", "2", "db"}}};
    const auto& calls = hostenv::Calls();
    // Calls() holds every call since SetUp's reset, so exactly these five calls are present, in
    // call order.
    ASSERT_EQ(calls.size(), std::size(expected));
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].name, expected[i].name);
        EXPECT_EQ(calls[i].args, expected[i].args);
    }
    EXPECT_EQ(ZRLISTCNT(ZRLIST_UNITS, &db_), 5);  // the editors change nothing here
}

// Each dialog is called three times. When unscripted (-1) it returns 1, and the scripted values 0
// and 3 are returned as given.
TEST_F(BuildingOpsTest, SettingDialogsRecordTheirCallAndGiveTheScriptedResult) {
    const struct {
        const char* name;
        std::function<int()> call;
        Texts args;
    } cases[] = {
        {"ZRSORT", [&] { return ZRSORT(5, &db_, nullptr); }, {"5", "db"}},
        {"ZRPRINTERJKN", [&] { return ZRPRINTERJKN(1, nullptr); }, {"1"}},
        {"ZRCALCJKN", [&] { return ZRCALCJKN(nullptr, nullptr); }, {"null"}},
        {"ZRTITLEJKN", [&] { return ZRTITLEJKN(1, &db_, nullptr); }, {"1", "db"}},
        {"ZRZTITLEJKN", [&] { return ZRZTITLEJKN(0, &db_, nullptr); }, {"0", "db"}},
        {"ZRPLACEJKN", [&] { return ZRPLACEJKN(1, &db_, nullptr); }, {"1", "db"}},
        {"ZRTATEMONOJKN", [&] { return ZRTATEMONOJKN(1, &db_, nullptr); }, {"1", "db"}},
        {"ZRHEIMENJKN", [&] { return ZRHEIMENJKN(1, &db_, nullptr); }, {"1", "db"}},
        {"ZRQSEKIJKN", [&] { return ZRQSEKIJKN(&db_, nullptr); }, {"db"}},
        {"ZRLNDJKN", [&] { return ZRLNDJKN(1, &db_, nullptr); }, {"1", "db"}},
        {"ZRPRINTOUT", [&] { return ZRPRINTOUT(&db_, 2, 0, 0, nullptr); }, {"db", "2", "0", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int scripted : {-1, 0, 3}) {
            // Clearing first means exactly one recorded call, the one just made, is checked for
            // each scripted value.
            hostenv::ClearCalls();
            if (scripted >= 0) hostenv::ScriptResult(c.name, scripted);
            EXPECT_EQ(c.call(), scripted >= 0 ? scripted : 1);
            const auto calls = hostenv::CallsNamed(c.name);
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].args, c.args);
        }
    }
    EXPECT_EQ(ZRLISTCNT(ZRLIST_UNITS, &db_), 5);  // the dialogs change nothing here
}

// On success, the code and then the row are appended after the prefix with a space between them.
// "K 203 2" is 7 characters, so with its NUL it needs a size of 8, and size 7 fails and leaves the
// buffer untouched.
TEST_F(BuildingOpsTest, DornekCommandLines) {
    const struct {
        const char* prefix;
        int size, row, code;
        bool withDb;
        int scripted;  // the library's scripted result
        int result;
        const char* line;
    } cases[] = {
        {"K ", 64, 0, 3, true, 1, 1, "K 3 0"},
        {"KP ", 64, 4, 13, true, 1, 1, "KP 13 4"},
        {"K ", 64, 2, 203, true, 1, 1, "K 203 2"},
        {"K ", 8, 2, 203, true, 1, 1, "K 203 2"},  // exactly fits with its NUL
        {"K ", 7, 2, 203, true, 1, 0, "K "},       // one byte short: unchanged
        {"K ", 64, 1, 1, false, 1, 0, "K "},       // no database
        {"K ", 64, 1, 1, true, 0, 0, "K "},        // refused by the library
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case starts from a reset, so an earlier scripted refusal cannot apply and exactly
        // one call is recorded.
        hostenv::Reset();
        if (!c.scripted) hostenv::ScriptResult("EXECDORNEK_GETCOMMANDLINE", 0);
        // The bytes after the prefix stay 'x', so the prefix's own NUL is the only terminator and
        // the STREQ below shows whether anything was written.
        std::vector<char> cmd(static_cast<size_t>(c.size), 'x');
        std::strcpy(cmd.data(), c.prefix);
        EXPECT_EQ(
            EXECDORNEK_GETCOMMANDLINE(cmd.data(), c.size, c.row, c.code, c.withDb ? &db_ : nullptr, nullptr),
            c.result);
        EXPECT_STREQ(cmd.data(), c.line);
        ASSERT_EQ(hostenv::CallsNamed("EXECDORNEK_GETCOMMANDLINE").size(), 1u);
    }
}

// The arguments (list, 1, 2, 5) produce "K 5 2 1" in reverse order, followed by the list's folder
// and name joined with a backslash, given ".LST", and quoted. A null list produces no path.
TEST_F(BuildingOpsTest, TrezanCommandLines) {
    FLMAN list("C:\\BINDERS\\B1", "ZrRegsK", 0);
    char cmd[128] = "K ";
    ASSERT_EQ(EXECTREZAN_GETCOMMANDLINE(cmd, sizeof cmd, &list, 1, 2, 5, &db_, nullptr), 1);
    EXPECT_STREQ(cmd, "K 5 2 1 \"C:\\BINDERS\\B1\\ZrRegsK.LST\"");
    std::strcpy(cmd, "KP ");
    ASSERT_EQ(EXECTREZAN_GETCOMMANDLINE(cmd, sizeof cmd, nullptr, 0, 3, 14, &db_, nullptr), 1);
    EXPECT_STREQ(cmd, "KP 14 3 0");
    std::strcpy(cmd, "K ");
    // A scripted refusal returns 0 and leaves "K " as it was.
    hostenv::ScriptResult("EXECTREZAN_GETCOMMANDLINE", 0);
    EXPECT_EQ(EXECTREZAN_GETCOMMANDLINE(cmd, sizeof cmd, &list, 0, 0, 3, &db_, nullptr), 0);
    EXPECT_STREQ(cmd, "K ");
    // 12 bytes cannot hold the quoted path. The reset clears the refusal scripted above, so the 0
    // comes from the size alone.
    char small[12] = "K ";
    hostenv::Reset();
    EXPECT_EQ(EXECTREZAN_GETCOMMANDLINE(small, sizeof small, &list, 0, 0, 3, &db_, nullptr), 0);
    EXPECT_STREQ(small, "K ");
}

}  // namespace
