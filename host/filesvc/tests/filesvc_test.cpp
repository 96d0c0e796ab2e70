// The file service: drive state through the overrides, copies that replace
// their target only when complete, wildcard deletion, the search, folders and
// record files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "filesvc/filesvc.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

namespace fs = std::filesystem;

class FileSvc : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_.DriveC() / "D");
        Write("C:\\D\\A.WF", "aaa");
    }
    void TearDown() override {
        win::ClearDriveOverrides();
        win::ClearFaultPlan();
    }
    static void Write(const char* path, const std::string& bytes) { ASSERT_TRUE(win::WriteFileAtomic(path, bytes)); }
    static std::string Read(const char* path) {
        std::string s;
        win::ReadWholeFile(path, s);
        return s;
    }
    static std::vector<std::string> Names(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    karvo_testing::TempHostRoot root_;
};

TEST_F(FileSvc, DriveStateFollowsTheOverrides) {
    EXPECT_TRUE(L_DEVREADY("C:\\D\\A.WF"));
    EXPECT_FALSE(L_DEVPROTECT("C:\\D\\A.WF"));
    EXPECT_TRUE(L_FSTAT("C:\\D\\A.WF"));
    EXPECT_FALSE(L_FSTAT("C:\\D"));
    EXPECT_FALSE(L_FSTAT("C:\\D\\NONE"));
    win::SetDriveOverride("C:\\D", "free:77");
    EXPECT_EQ(L_DEV_USE_REST_UNIT("C:\\D\\NEW.DRF"), 77);
    win::SetDriveOverride("C:\\D", "protected");
    EXPECT_TRUE(L_DEVPROTECT("C:\\D\\A.WF"));
    win::SetDriveOverride("C:\\D", "notready");
    EXPECT_FALSE(L_DEVREADY("C:\\D\\A.WF"));
    EXPECT_FALSE(L_FSTAT("C:\\D\\A.WF")) << "a file on a drive that is not ready cannot be seen";
    EXPECT_EQ(L_DEV_USE_REST_UNIT("C:\\D\\A.WF"), 0);
}

TEST_F(FileSvc, CopyReplacesTheTargetOnlyWhenComplete) {
    // The copy, and the copy of a work file (left to the system's cache),
    // alike.
    using Copy = void (*)(std::string_view, std::string_view, int32_t&);
    for (const Copy copy : {Copy{FILECOPYLONG}, Copy{FILECOPYWORK}}) {
        SCOPED_TRACE(copy == FILECOPYLONG ? "FILECOPYLONG" : "FILECOPYWORK");
        int32_t rtn = -1;
        copy("C:\\D\\A.WF", "C:\\D\\B.WF", rtn);
        EXPECT_EQ(rtn, 0);
        EXPECT_EQ(Read("C:\\D\\B.WF"), "aaa");
        EXPECT_EQ(FILESIZELONG("C:\\D\\B.WF"), 3);
        EXPECT_EQ(FILESIZE("C:\\D\\NONE"), 0);

        Write("C:\\D\\B.WF", "old");
        win::FaultPlan full;
        full.disk_full = true;
        win::SetFaultPlan(full);
        copy("C:\\D\\A.WF", "C:\\D\\B.WF", rtn);
        win::ClearFaultPlan();
        EXPECT_EQ(rtn, filesvc::COPY_TARGET_UNWRITABLE);
        EXPECT_EQ(Read("C:\\D\\B.WF"), "old");
        EXPECT_EQ(Names(root_.DriveC() / "D"), (std::vector<std::string>{"A.WF", "B.WF"}))
            << "no temporary file left";

        struct {
            const char* from;
            const char* to;
            const char* override_value;
            int32_t expected;
        } cases[] = {
            {"C:\\D\\NONE", "C:\\D\\C.WF", nullptr, filesvc::COPY_SOURCE_MISSING},
            {"C:\\D", "C:\\D\\C.WF", nullptr, filesvc::COPY_SOURCE_MISSING},
            {"C:\\D\\A.WF", "C:\\NOFOLDER\\C.WF", nullptr, filesvc::COPY_TARGET_UNWRITABLE},
            {"C:\\D\\A.WF", "C:\\D\\C.WF", "protected", filesvc::COPY_TARGET_UNWRITABLE},
            {"C:\\D\\A.WF", "C:\\D\\C.WF", "notready", filesvc::COPY_SOURCE_MISSING},
        };
        for (const auto& c : cases) {
            win::ClearDriveOverrides();
            if (c.override_value) win::SetDriveOverride("C:\\D", c.override_value);
            copy(c.from, c.to, rtn);
            EXPECT_EQ(rtn, c.expected) << c.from << " -> " << c.to;
            EXPECT_EQ(FILECOPY(c.from, c.to), c.expected) << c.from << " -> " << c.to;
        }
        win::ClearDriveOverrides();
        EXPECT_FALSE(fs::exists(root_.DriveC() / "D" / "C.WF"));
    }
}

TEST_F(FileSvc, MoveReplacesTheTargetAndTakesTheSourceAway) {
    Write("C:\\D\\B.WF", "old");
    int32_t rtn = -1;
    FILEMOVELONG("C:\\D\\A.WF", "C:\\D\\B.WF", rtn);
    EXPECT_EQ(rtn, filesvc::COPY_OK);
    EXPECT_EQ(Read("C:\\D\\B.WF"), "aaa");
    EXPECT_EQ(Names(root_.DriveC() / "D"), (std::vector<std::string>{"B.WF"}));

    // A read-only target, a protected drive, a missing folder or source: the
    // move fails and leaves both files as they were.
    Write("C:\\D\\A.WF", "new");
    fs::permissions(root_.DriveC() / "D" / "B.WF", fs::perms::owner_write, fs::perm_options::remove);
    FILEMOVELONG("C:\\D\\A.WF", "C:\\D\\B.WF", rtn);
    EXPECT_EQ(rtn, filesvc::COPY_TARGET_UNWRITABLE);
    EXPECT_EQ(Read("C:\\D\\A.WF"), "new");
    EXPECT_EQ(Read("C:\\D\\B.WF"), "aaa");
    fs::permissions(root_.DriveC() / "D" / "B.WF", fs::perms::owner_write, fs::perm_options::add);

    struct { const char* from; const char* to; const char* override_value; int32_t expected; } cases[] = {
        {"C:\\D\\NONE", "C:\\D\\C.WF", nullptr, filesvc::COPY_SOURCE_MISSING},
        {"C:\\D\\A.WF", "C:\\NOFOLDER\\C.WF", nullptr, filesvc::COPY_TARGET_UNWRITABLE},
        {"C:\\D\\A.WF", "C:\\D\\C.WF", "protected", filesvc::COPY_TARGET_UNWRITABLE},
        {"C:\\D\\A.WF", "C:\\D\\C.WF", "notready", filesvc::COPY_SOURCE_MISSING},
    };
    for (const auto& c : cases) {
        win::ClearDriveOverrides();
        if (c.override_value) win::SetDriveOverride("C:\\D", c.override_value);
        FILEMOVELONG(c.from, c.to, rtn);
        EXPECT_EQ(rtn, c.expected) << c.from << " -> " << c.to;
    }
    win::ClearDriveOverrides();
    EXPECT_EQ(Names(root_.DriveC() / "D"), (std::vector<std::string>{"A.WF", "B.WF"}));

    int32_t same = -1;
    FILEMOVELONG("C:\\D\\A.WF", "C:\\D\\A.WF", same);
    EXPECT_EQ(same, filesvc::COPY_OK);
    EXPECT_EQ(Read("C:\\D\\A.WF"), "new") << "a move onto itself keeps the file";
}

TEST_F(FileSvc, DeleteWithWildcardsAndSearch) {
    Write("C:\\D\\B.WF", "b");
    Write("C:\\D\\KEEP.TXT", "k");
    fs::create_directories(root_.DriveC() / "D" / "SUB.WF");
    std::string name = "\\D\\*.WF";
    int32_t rtn = -1;
    FILESRCH('C', name, 1, rtn);
    EXPECT_EQ(rtn, 0);
    EXPECT_EQ(name, "A.WF");
    FILESRCH('C', name, 0, rtn);
    EXPECT_EQ(name, "B.WF");
    FILESRCH('C', name, 0, rtn);
    EXPECT_EQ(rtn, 1) << "folders are not returned";
    FILESRCH_END();

    EXPECT_TRUE(FILEDEL("C:\\D\\*.WF"));
    EXPECT_EQ(Names(root_.DriveC() / "D"), (std::vector<std::string>{"KEEP.TXT", "SUB.WF"}));
    EXPECT_TRUE(FILEDEL("C:\\D\\KEEP.TXT"));
    EXPECT_TRUE(FILEDEL("C:\\D\\NONE"));
}

TEST_F(FileSvc, FoldersAndRecordFiles) {
    int16_t rc = -1;
    MKDDIR("C:\\NEW\\DEEP", rc);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(fs::is_directory(root_.DriveC() / "NEW" / "DEEP"));
    DIRDEL("C:\\NEW", rc);
    EXPECT_EQ(rc, 1) << "not empty";
    DIRDEL("C:\\NEW\\DEEP", rc);
    EXPECT_EQ(rc, 0);

    const char rec[4] = {'w', 'x', 'y', 'z'};
    ASSERT_TRUE(filesvc::WriteRecord("C:\\D\\R.DAT", 4, 1, rec));
    EXPECT_EQ(Read("C:\\D\\R.DAT"), std::string(4, '\0') + "wxyz");
    char back[4] = {};
    ASSERT_TRUE(filesvc::ReadRecord("C:\\D\\R.DAT", 4, 1, back));
    EXPECT_EQ(std::string(back, 4), "wxyz");
    EXPECT_FALSE(filesvc::ReadRecord("C:\\D\\R.DAT", 4, 2, back));
    EXPECT_FALSE(filesvc::ReadRecord("C:\\D\\R.DAT", 3, 2, back)) << "a partial record is not read";
    EXPECT_FALSE(filesvc::ReadRecord("C:\\D\\NONE", 4, 0, back));
}

}  // namespace

namespace {

TEST(FileSvcText, LeadByteTestAndPositionAtCharacterStarts) {
    EXPECT_TRUE(G_IS2BYTELEFT(0x81));
    EXPECT_TRUE(G_IS2BYTELEFT(0xE0));
    EXPECT_FALSE(G_IS2BYTELEFT('A'));
    EXPECT_FALSE(G_IS2BYTELEFT(0xB1));  // half-width katakana
    struct Case {
        const char* needle;
        const char* text;
        int32_t pos;
    } cases[] = {
        {"AB", "ABCD", 1},
        {"CD", "ABCD", 3},
        {"X", "ABCD", 0},
        {"", "ABCD", 0},
        {"\\", "表\\", 3},  // the trail byte of 表 is 0x5C and must not match
        {"寸法", "寸法線", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(G_POS(c.needle, c.text), c.pos) << c.needle;
}

}  // namespace
