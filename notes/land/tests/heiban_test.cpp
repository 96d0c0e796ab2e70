// Tests of the plane-table file list: names and times of automatic-save
// files, dates, item titles, deleting rows (also a file that stays), names
// too long for the list, and opening a row in the plane-table CAD.
#include "landnote/heiban.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "owl/window.h"
#include "siblings/siblings.h"
#include "win/files.h"
#include "win/sjis.h"

namespace {

// Folder whose .HEI files are listed. HeibanList is given it directly, while TSheetData_Heiban
// reaches it through the open binder set by hostenv::SetOpenBinder.
constexpr const char* kFolder = "C:\\BINDERS\\HEI";

class HeibanTest : public ::testing::Test {
protected:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        std::filesystem::create_directories(win::MapPath(kFolder));
    }
    // A file of the folder modified at the given local time.
    std::string Make(const std::string& name, int y, int mo, int d, int h, int mi, int s) {
        // The Windows-style path is opened through win::OpenFile, and the same path is returned
        // for later mapping.
        const std::string path = std::string(kFolder) + "\\" + name;
        FILE* f = win::OpenFile(path, "wb");
        EXPECT_NE(f, nullptr);
        if (f) std::fclose(f);
        struct tm t = {};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        // tm_isdst = -1 lets mktime decide whether daylight saving applies. The stamp then reads
        // back as the given wall time, so 9:05:07 shows as 09時05分07秒.
        t.tm_isdst = -1;
        struct utimbuf times;
        // Access and modification times both get the same value.
        times.actime = times.modtime = std::mktime(&t);
        // utime is a POSIX call, so it needs the host path from win::MapPath rather than the
        // Windows-style one.
        EXPECT_EQ(::utime(win::MapPath(path).c_str(), &times), 0);
        return path;
    }
    static std::string Cell(TSheetData& s, int row, int col) {
        // The buffer starts as "x" so that an empty result, as column 2 expects, proves
        // GetCellText wrote an empty string and did not leave the buffer alone.
        char text[64] = "x";
        // CELL is built as row then column, both narrowed to int16_t.
        CELL c{static_cast<int16_t>(row), static_cast<int16_t>(col)};
        s.GetCellText(&c, text, sizeof text);
        return text;
    }
    karvo_testing::TempHostRoot root_;
};

TEST_F(HeibanTest, AutomaticSaveFilesShowTheirTimeAndTitlesTheirDate) {
    Make("自動退避1.HEI", 2026, 5, 1, 9, 5, 7);
    Make("測量A.HEI", 2004, 3, 9, 12, 0, 0);
    // Only .HEI files count, so this .TXT file keeps the count at 2.
    Make("other.TXT", 2004, 3, 9, 12, 0, 0);
    HeibanList list(kFolder);
    list.Refresh();
    ASSERT_EQ(list.GetCount(), 2);
    char shown[64], date[64], name[64];
    list.GetShownName(0, shown, sizeof shown);
    list.GetName(0, name, sizeof name);
    EXPECT_STREQ(shown, "自動退避1 [09時05分07秒]");
    EXPECT_STREQ(name, "自動退避1");
    list.GetShownName(1, shown, sizeof shown);
    list.GetDate(1, date, sizeof date);
    EXPECT_STREQ(shown, "測量A");
    EXPECT_STREQ(date, "2004/03/09");
    // Index 2 is past the two records and gives an empty string rather than failing.
    list.GetShownName(2, shown, sizeof shown);  // no such record
    EXPECT_STREQ(shown, "");
}

TEST_F(HeibanTest, SheetSourceAnswersRowsTitlesAndDeletes) {
    Make("A1.HEI", 2004, 3, 9, 1, 2, 3);
    Make("測量A.HEI", 2004, 3, 9, 12, 0, 0);
    // The sheet source lists the files of the open binder's folder, so kFolder is registered here
    // before the source is built.
    hostenv::SetOpenBinder(kFolder, nullptr);
    TSheetData_Heiban source;
    EXPECT_EQ(source.GetColCount(), 1);
    short span[2];
    source.GetColSpan(0, span);
    EXPECT_EQ(span[0], 0);
    EXPECT_EQ(span[1], 1);
    ASSERT_EQ(source.GetRowCount(), 2);
    EXPECT_EQ(Cell(source, 1, 0), "測量A");
    // Column 1 answers the date even though GetColCount reports one column; column 2 answers
    // nothing.
    EXPECT_EQ(Cell(source, 1, 1), "2004/03/09");
    EXPECT_EQ(Cell(source, 1, 2), "");
    char title[80];
    source.GetItemTitle(1, title, sizeof title);
    EXPECT_STREQ(title, "測量A [2004/03/09]");
    EXPECT_STREQ(source.GetTitle(), "数値平板既存リスト");
    // Both cells are in column 0 of the second and third rows. With two files only the second row
    // holds an item.
    CELL row2{1, 0}, row3{2, 0};
    EXPECT_TRUE(source.IsItemCell(&row2));
    EXPECT_FALSE(source.IsItemCell(&row3));

    char error[80] = {};
    EXPECT_TRUE(source.DeleteItem(1, error, sizeof error));
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(std::string(kFolder) + "\\測量A.HEI")));
    EXPECT_EQ(source.GetRowCount(), 1);
    // Row 5 is out of range, so the delete fails and the count stays 1.
    EXPECT_FALSE(source.DeleteItem(5, error, sizeof error));  // no such row
    EXPECT_EQ(source.GetRowCount(), 1);
}

TEST_F(HeibanTest, AFileTheFileLayerKeepsKeepsItsRow) {
    Make("KEEP.HEI", 2004, 3, 9, 1, 2, 3);
    HeibanList list(kFolder);
    list.Refresh();
    // A folder of that name cannot be deleted as a file: the "file" stays.
    const std::filesystem::path file = win::MapPath(std::string(kFolder) + "\\KEEP.HEI");
    std::filesystem::remove(file);
    // Replacing the file with a same-named folder makes the file delete fail while the path still
    // exists.
    std::filesystem::create_directories(file);
    EXPECT_FALSE(list.DeleteFile(0));
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(HeibanTest, NamesTooLongForTheRecordAreLeftOutNeverCut) {
    Make("ABCDEFGHIJKLMNOPQRST.HEI", 2004, 3, 9, 1, 2, 3);   // 20 bytes: fits
    Make("ABCDEFGHIJKLMNOPQRSTU.HEI", 2004, 3, 9, 1, 2, 3);  // 21 bytes: does not
    HeibanList list(kFolder);
    list.Refresh();
    ASSERT_EQ(list.GetCount(), 1);
    char name[64];
    list.GetName(0, name, sizeof name);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQRST");
    // What was left out is kept for the note to tell, once per refresh.
    EXPECT_EQ(list.TakeLeftOut(), std::vector<std::string>{"ABCDEFGHIJKLMNOPQRSTU.HEI"});
    // Taking the names empties the store; only the next Refresh fills it again.
    EXPECT_TRUE(list.TakeLeftOut().empty());
    list.Refresh();
    EXPECT_EQ(list.TakeLeftOut(), std::vector<std::string>{"ABCDEFGHIJKLMNOPQRSTU.HEI"});
    EXPECT_TRUE(std::filesystem::exists(win::MapPath(std::string(kFolder) + "\\ABCDEFGHIJKLMNOPQRSTU.HEI")));
}

TEST_F(HeibanTest, OpeningPassesTheBareNameToTheCadAndAnEmptyRowStartsNothing) {
    Make("測量A.HEI", 2004, 3, 9, 12, 0, 0);
    hostenv::SetOpenBinder(kFolder, nullptr);
    TSheetData_Heiban source;
    std::string error;
    // Install lets sibling launches be recorded. ClearRuns drops earlier records, so Runs below
    // shows only this test's launches.
    ASSERT_TRUE(siblings::Install(&error)) << error;
    siblings::ClearRuns();
    owl::TWindow host(nullptr, "KARVO");
    ASSERT_TRUE(host.Create());
    // The host window becomes the main window for the launch. It is cleared at the end so no later
    // test keeps the handle of this destroyed local window.
    hostenv::SetMainWindow(host.GetHandle());
    // Row 3 is past the single file, so opening it fails and starts no program.
    CELL empty{3, 0};
    EXPECT_FALSE(source.OpenItem(&empty, &host));
    EXPECT_TRUE(siblings::Runs("KESLO.EXE").empty());
    CELL first{0, 0};
    EXPECT_TRUE(source.OpenItem(&first, &host));
    const auto runs = siblings::Runs("KESLO.EXE");
    ASSERT_EQ(runs.size(), 1u);
    // The CAD runs from the program folder and gets the bare name, without folder or .HEI.
    EXPECT_EQ(runs[0].argv,
              (std::vector<std::string>{hostenv::FolderPath(XS_PATH_PROGRAM) + "\\KESLO.EXE", "測量A"}));
    hostenv::SetMainWindow(nullptr);
}

}  // namespace
