// Tests of the document lists: reading a list file, the queries, deletion and
// writing back, the mode word, and broken files refused without losing them.
#include "doclist.h"

#include <gtest/gtest.h>

#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

// The folder every test's list lives in; a list's file is this folder, a backslash, the list name
// and ".LST", as the read-backs of CadFile.LST and RegsFile.LST show.
constexpr const char* kFolder = "C:\\BINDERS\\DOC";

class DoclistTest : public ::testing::Test {
protected:
    // Each test gets its own temporary host root, so lists written under C: in one test are absent
    // in the next; the broken-file test writes into it through its drives/c path.
    karvo_testing::TempHostRoot root_;
};

TEST_F(DoclistTest, ReadsQueriesDeletesAndWritesBack) {
    ASSERT_TRUE(doclist::WriteList(
        kFolder, "CadFile",
        {{"配置図", "2026/01/10", "ZU0001.DRW"}, {"地積測量図", "2026/01/11", "ZU0002.DRW"}}));
    FLMAN list(kFolder, "CadFile", 0);
    EXPECT_EQ(list.cnt, 0);  // nothing is read at construction
    ASSERT_TRUE(list._ReadList());
    ASSERT_EQ(list.cnt, 2);
    char text[8];
    EXPECT_EQ(list.GetString(1, 0, text, sizeof text), 6);  // "地積測量図" cut at 7 bytes: 3 characters
    EXPECT_STREQ(text, "地積測");
    char date[11];
    EXPECT_EQ(list.GetString(0, 1, date, sizeof date), 10);
    EXPECT_STREQ(date, "2026/01/10");
    // Row 2 is past the two rows read and field 3 past the three fields: both give 0 and leave an
    // empty string.
    EXPECT_EQ(list.GetString(2, 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(list.GetString(0, 3, text, sizeof text), 0);
    EXPECT_STREQ(list.GetTitle(0), "配置図");
    EXPECT_STREQ(list.GetDate(5), "");
    // The file name is the folder joined to the third field; a row out of range gives an empty
    // string rather than failing.
    EXPECT_EQ(list.GetFileName(1), "C:\\BINDERS\\DOC\\ZU0002.DRW");
    EXPECT_EQ(list.GetFileName(2), "");

    EXPECT_FALSE(list.Delete(2));
    ASSERT_TRUE(list.Delete(0));
    EXPECT_EQ(list.cnt, 1);
    ASSERT_TRUE(list._WriteList());
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile("C:\\BINDERS\\DOC\\CadFile.LST", bytes));
    // Written back as tab-separated fields ending in CRLF, with the deleted first row gone.
    EXPECT_EQ(bytes, "地積測量図\t2026/01/11\tZU0002.DRW\r\n");
}

TEST_F(DoclistTest, BrokenFilesAreRefusedAndNeverOverwritten) {
    const struct {
        const char* bytes;
        const char* why;
    } cases[] = {
        {"only\ttwo\r\n", "not three fields"},
        {"a\tb\tc\td\r\n", "not three fields"},
        {"a\tb\t..\\SYSTEM\\KARVO.INI\r\n", "not a plain file name"},
        {"a\tb\tC:X.DRW\r\n", "not a plain file name"},
        {"a\tb\t\r\n", "not a plain file name"},
    };
    // Each case checks that a file refused on reading also refuses writing, so a list that failed
    // to load is never saved over the file as an empty list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        root_.WriteFile("drives/c/BINDERS/DOC/RegsFile.LST", c.bytes);
        FLMAN list(kFolder, "RegsFile", 0);
        EXPECT_FALSE(list._ReadList());
        EXPECT_EQ(list.cnt, 0);
        EXPECT_NE(doclist::LastError().find(c.why), std::string::npos) << doclist::LastError();
        EXPECT_FALSE(list._WriteList());
        std::string bytes;
        ASSERT_TRUE(win::ReadWholeFile("C:\\BINDERS\\DOC\\RegsFile.LST", bytes));
        EXPECT_EQ(bytes, c.bytes);
    }
    std::vector<FLMAN::Entry> entries;
    // The length of 6 keeps the embedded NUL byte, and a NUL in the text also makes Parse fail.
    EXPECT_FALSE(doclist::Parse(std::string_view("a\tb\tc\0", 6), entries));
}

TEST_F(DoclistTest, AMissingFileIsAnEmptyListAndTheCountLimitIsKept) {
    FLMAN list(kFolder, "UserRegs", 0);
    EXPECT_TRUE(list._ReadList());
    EXPECT_EQ(list.cnt, 0);

    std::string many;
    // Each line is 10 bytes, and there are kMaxEntries + 1 of them, one over the limit.
    for (size_t i = 0; i <= doclist::kMaxEntries; ++i) many += "t\td\tF.DOC\n";
    std::vector<FLMAN::Entry> entries;
    std::string why;
    EXPECT_FALSE(doclist::Parse(many, entries, &why));
    // The message names the limit, so kMaxEntries is 65535; a refused Parse leaves entries empty.
    EXPECT_EQ(why, "more than 65535 entries");
    EXPECT_TRUE(entries.empty());
    // Dropping the last 10-byte line leaves exactly kMaxEntries lines, which Parse accepts even
    // though they end in a bare "\n".
    many.resize(many.size() - 10);
    EXPECT_TRUE(doclist::Parse(many, entries));
    EXPECT_EQ(entries.size(), doclist::kMaxEntries);
}

TEST_F(DoclistTest, DeleteMltRemovesEveryGivenRowAtOnce) {
    std::vector<FLMAN::Entry> entries;
    for (int i = 0; i < 700; ++i) entries.push_back({"T" + std::to_string(i), "2026/01/01", "F" + std::to_string(i)});
    ASSERT_TRUE(doclist::WriteList(kFolder, "ZrCadKdt", entries));
    FLMAN list(kFolder, "ZrCadKdt", 0);
    ASSERT_TRUE(list._ReadList());
    std::vector<int> ids;
    for (int i = 599; i >= 0; --i) ids.push_back(i);  // 600 rows, last first
    ids.push_back(5);                                 // a repeat counts once
    // Row numbers refer to the list before deleting, so the descending order and the repeated 5
    // still remove rows 0 to 599: 700 - 600 = 100 remain, the first being T600.
    ASSERT_TRUE(FLMAN::DeleteMlt(&list, static_cast<int>(ids.size()), ids.data()));
    EXPECT_EQ(list.cnt, 100);
    EXPECT_STREQ(list.GetTitle(0), "T600");
    // A fresh list read from the file shows DeleteMlt also wrote the list back.
    FLMAN again(kFolder, "ZrCadKdt", 0);
    ASSERT_TRUE(again._ReadList());
    EXPECT_EQ(again.cnt, 100);
    EXPECT_STREQ(again.GetTitle(99), "T699");
}

TEST_F(DoclistTest, DeleteMltRefusesWithoutTouchingTheList) {
    ASSERT_TRUE(doclist::WriteList(kFolder, "ZrRegsK", {{"a", "d", "A.DOC"}, {"b", "d", "B.DOC"}}));
    FLMAN list(kFolder, "ZrRegsK", 0);
    ASSERT_TRUE(list._ReadList());
    const int outside[] = {0, 2};
    const int negative[] = {-1};
    // One bad number refuses the whole call, so row 0 is kept too, as the count of 2 below shows.
    EXPECT_FALSE(FLMAN::DeleteMlt(&list, 2, outside));
    EXPECT_NE(doclist::LastError().find("no row 2"), std::string::npos);
    EXPECT_FALSE(FLMAN::DeleteMlt(&list, 1, negative));
    EXPECT_FALSE(FLMAN::DeleteMlt(nullptr, 1, outside));
    EXPECT_FALSE(FLMAN::DeleteMlt(&list, 1, nullptr));
    EXPECT_TRUE(FLMAN::DeleteMlt(&list, 0, nullptr));  // nothing to delete
    EXPECT_EQ(list.cnt, 2);

    win::FaultPlan plan;
    plan.disk_full = true;
    // With writes failing as on a full disk, even a valid delete fails, and both the rows in
    // memory and the file keep their old contents.
    win::SetFaultPlan(plan);
    EXPECT_FALSE(FLMAN::DeleteMlt(&list, 1, outside));
    win::ClearFaultPlan();
    EXPECT_EQ(list.cnt, 2);
    EXPECT_STREQ(list.GetTitle(0), "a");
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile("C:\\BINDERS\\DOC\\ZrRegsK.LST", bytes));
    EXPECT_EQ(bytes, "a\td\tA.DOC\r\nb\td\tB.DOC\r\n");
}

TEST_F(DoclistTest, EditRecordsTheCallAndGivesTheScriptedResult) {
    hostenv::Reset();
    FLMAN list(kFolder, "ZrCadKdt", 0);
    // Edit is recorded rather than run: hostenv keeps the list's file path, the title and the
    // number as decimal text, and answers 0 until a result is scripted.
    EXPECT_EQ(FLMAN::Edit(&list, "成果図面の編集", nullptr, 51486), 0);
    hostenv::ScriptResult("FLMAN::Edit", 1);
    EXPECT_EQ(FLMAN::Edit(&list, "申請書の編集", nullptr, 51486), 1);
    const auto calls = hostenv::CallsNamed("FLMAN::Edit");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"C:\\BINDERS\\DOC\\ZrCadKdt.LST", "成果図面の編集", "51486"}));
    EXPECT_EQ(calls[1].args[1], "申請書の編集");
    // Cleared again so the recorded calls and scripted result do not reach other tests.
    hostenv::Reset();
}

}  // namespace
