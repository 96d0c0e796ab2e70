// Work files, the converter log and the progress lines: work-file numbering,
// clean-up of many work files, names built in the work directory, condition
// work files, the log entry's exact lines and the progress bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "drfcnv/file_srv.h"
#include "karvo_testing/host_root.h"
#include "test_support.h"
#include "win/files.h"
#include "win/runtime.h"

namespace {

namespace fs = std::filesystem;
using xchg_test::ReadBytes;
using xchg_test::WorkFoldersLeft;

class FileSrv : public ::testing::Test {
protected:
    // Removes the work directory and clears any clock override, so a fixed clock or leftover work
    // files never reach the next test.
    void TearDown() override {
        DELWORKDIRECTORY();
        win::SetClockOverride(std::nullopt);
    }
    karvo_testing::TempHostRoot root_;
};

// Returns the last n characters, or the whole string when it is shorter than n.
std::string Tail(const std::string& s, size_t n) { return s.size() < n ? s : s.substr(s.size() - n); }

// Numbers go to the lowest free slot, not a running counter: a and b get 0 and 1, and once a's
// file is deleted the next request gets 0 again.
TEST_F(FileSrv, WorkFilesTakeTheLowestFreeNumber) {
    std::string a, b, c;
    COMMON_GET_WFNM(a);
    COMMON_GET_WFNM(b);
    EXPECT_EQ(Tail(a, 12), "\\00000000.WF");
    EXPECT_EQ(Tail(b, 12), "\\00000001.WF");
    // MapPath turns the drive-letter name into the path on the host.
    EXPECT_TRUE(fs::is_regular_file(win::MapPath(a)));
    ASSERT_TRUE(fs::remove(win::MapPath(a)));
    COMMON_GET_WFNM(c);
    EXPECT_EQ(c, a);
    std::string dir;
    TEMPDIRECTORYGET(dir);
    // Every work file name starts with the work directory, and that directory ends in a backslash.
    EXPECT_EQ(a.substr(0, dir.size()), dir);
    EXPECT_EQ(dir.back(), '\\');
}

TEST_F(FileSrv, WorkDirectoryIsPrivateAndRemovedWithAllItsWorkFiles) {
    std::string name;
    // 120 requests take numbers 0 through 119, so the last name ends in 00000119.WF.
    for (int i = 0; i < 120; ++i) COMMON_GET_WFNM(name);
    EXPECT_EQ(Tail(name, 11), "00000119.WF");
    const fs::path dir = win::MapPath(name).parent_path();
    // The work directory grants no permissions to others.
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::others_all, fs::perms::none);
    ASSERT_EQ(WorkFoldersLeft().size(), 1u);
    DELWORKDIRECTORY();
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(WorkFoldersLeft().empty());

    // The directory is the process's own: files of other names in it (the DXF
    // writer's temporary DXF and section files) go with it.
    COMMON_GET_WFNM(name);
    // A file whose name is not a work-file number still sits in the same directory.
    const fs::path other = win::MapPath(name).parent_path() / "########.DXF";
    xchg_test::WriteBytes(other, "x");
    DELWORKDIRECTORY();
    EXPECT_FALSE(fs::exists(other));
    EXPECT_FALSE(fs::exists(other.parent_path()));
    EXPECT_TRUE(WorkFoldersLeft().empty());
}

TEST_F(FileSrv, TempFileNamesLoseTheBlanksOfTheGivenNameOnly) {
    std::string dir;
    TEMPDIRECTORYGET(dir);
    // Blanks inside and around the given name are dropped, while the directory prefix is left as
    // it is.
    std::string name = " A B .DXF ";
    TEMPFILENAMEMAKE(name);
    EXPECT_EQ(name, dir + "AB.DXF");
}

TEST_F(FileSrv, ConditionWorkFilesAreReservedInTheTemporaryFolder) {
    const fs::path temp = root_.path() / "cond";
    fs::create_directories(temp);
    ::setenv("TEMP", temp.c_str(), 1);
    std::string a, b;
    DIZ_GWFN(a);
    DIZ_GWFN(b);
    ::unsetenv("TEMP");
    EXPECT_EQ(a, (temp / "00000000.WF").string());
    EXPECT_EQ(b, (temp / "00000001.WF").string());
    EXPECT_TRUE(fs::exists(temp / "00000000.WF"));
}

TEST_F(FileSrv, ConditionWorkFilesFallBackToTheWinntDrive) {
    // TMP is saved here and restored after the call, because the test clears it.
    const char* saved_tmp = std::getenv("TMP");
    std::string keep = saved_tmp ? saved_tmp : "";
    ::unsetenv("TEMP");
    ::unsetenv("TMP");
    ::setenv("winnt", "D:\\WINNT", 1);
    std::string name;
    DIZ_GWFN(name);
    ::unsetenv("winnt");
    if (saved_tmp) ::setenv("TMP", keep.c_str(), 1);
    // With neither TEMP nor TMP set, the folder is TEMP on the drive of the winnt variable, so
    // D:\WINNT gives D:\TEMP.
    EXPECT_EQ(name, "D:\\TEMP\\00000000.WF");
    EXPECT_TRUE(fs::exists(win::MapPath(name)));
}

TEST_F(FileSrv, LogEntryHasFourTaggedLinesCutAt80) {
    // A fixed clock makes the TIME line exact; its fields are not zero-padded, giving 2026/3/4 -
    // 5:6:7.0.
    win::SetClockOverride(win::MakeTime(2026, 3, 4, 5, 6, 7));
    LOGOUTINIT();
    const std::string message(90, 'M');
    LOGOUT(1201, message);
    // The entries reach the log at the end of the conversion, in one step.
    EXPECT_FALSE(fs::exists(win::MapPath(LOG_FILE_NAME())));
    LOGOUTEND();
    // The 90-character message keeps only 70: "MSGS,Q915," is 10 characters, and 10 + 70 = 80.
    const std::string expected = "####,Q915,DXF/DWG converter error logfile\r\n"
                                 "CODE,Q915,1201\r\n"
                                 "MSGS,Q915," + std::string(70, 'M') + "\r\n"
                                 "TIME,Q915,2026/3/4 - 5:6:7.0\r\n";
    EXPECT_EQ(ReadBytes(win::MapPath(LOG_FILE_NAME())), expected);
    EXPECT_EQ(LOG_FILE_NAME().substr(LOG_FILE_NAME().size() - 11), "\\DRFCNV.LOG");

    // A line is never cut inside a double-byte character.
    LOGOUTINIT();
    // Seventy-nine 'a' plus a two-byte character would run to 81 bytes, so the cut falls before
    // the character and 79 remain.
    DOUT(std::string(79, 'a') + "図");
    LOGOUTEND();
    EXPECT_EQ(ReadBytes(win::MapPath(LOG_FILE_NAME())), std::string(79, 'a') + "\r\n");
    LOGOUTINIT();
    EXPECT_FALSE(fs::exists(win::MapPath(LOG_FILE_NAME())));
    LOGOUTEND();
    EXPECT_FALSE(fs::exists(win::MapPath(LOG_FILE_NAME())));  // no entries: no log
}

TEST_F(FileSrv, ProgressLinesOnStandardOutput) {
    ::testing::internal::CaptureStdout();
    // Before XCAD_PRCSTART a percentage prints nothing.
    XCAD_PRCPERCENT(50);  // off: nothing
    XCAD_PRCSTART("VXR変換初期処理中");
    // Each percentage comes after a carriage return, right-aligned in three columns ("  7",
    // "100"), and is followed by two fixed bytes.
    XCAD_PRCPERCENT(7);
    XCAD_PRCPERCENT(100);
    XCAD_PRCMSG("図形情報変換中");
    // The first XCAD_PRCEND ends the output with one newline. After that, XCAD_PRCMSG and
    // XCAD_PRCEND print nothing.
    XCAD_PRCEND();
    XCAD_PRCMSG("after");  // off again
    XCAD_PRCEND();
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string expected = std::string("\r") + "VXR変換初期処理中" + "\n" + "\r  7\x81\x93" + "\r100\x81\x93" +
                                 "\r" + "図形情報変換中" + "\n" + "\n";
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(XCAD_PRCCANCEL());
}

}  // namespace
