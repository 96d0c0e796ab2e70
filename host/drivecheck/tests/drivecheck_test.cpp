// The drive service: drive letters, folders by kind (made when missing, moved
// by karvo.cfg), the private per-process work kinds and the variant flag.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "drivecheck/drivecheck.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;

TEST(DriveCheck, DriveLetters) {
    char letter = 0;
    DRIVETESTDRIVE(3, letter);
    EXPECT_EQ(letter, 'T');
    DRIVETESTDRIVE(11, letter);
    EXPECT_EQ(letter, ' ');
}

TEST(DriveCheck, FoldersByKindEndInASeparatorAndExist) {
    karvo_testing::TempHostRoot root;
    struct { int32_t kind; const char* folder; } cases[] = {
        {8, "C:\\KARVO\\DRFCNV\\"}, {44, "C:\\KARVO\\LOG\\"}, {72, "C:\\KARVO\\SYSTEM\\SEAT\\"},
        {200, "C:\\KARVO\\SYSTEM\\DRFCNV\\"}, {5, "C:\\KARVO\\DRFCNV\\KIND5\\"}};
    for (const auto& c : cases) {
        std::string folder;
        DRIVETESTDIRECTORY(c.kind, folder);
        EXPECT_EQ(folder, c.folder);
        EXPECT_TRUE(fs::is_directory(win::MapPath(folder))) << folder;
    }
    root.SetConfig("drivecheck", "44", "D:\\LOGS");
    std::string folder;
    DRIVETESTDIRECTORY(44, folder);
    EXPECT_EQ(folder, "D:\\LOGS\\");
    EXPECT_TRUE(fs::is_directory(root.path() / "drives" / "d" / "LOGS"));
    EXPECT_FALSE(SYSTEMISVORSAN());
    root.SetConfig("drivecheck", "vorsan", "1");
    EXPECT_TRUE(SYSTEMISVORSAN());
}

// A folder that cannot be made leaves its reason as the last error, for the
// caller that then fails to write into it; a folder that can leaves it alone.
TEST(DriveCheck, FolderThatCannotBeMadeLeavesItsReason) {
    karvo_testing::TempHostRoot root;
    std::string folder;
    SetLastError(ERROR_ACCESS_DENIED);
    DRIVETESTDIRECTORY(8, folder);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    fs::remove_all(win::MapPath("C:\\KARVO\\DRFCNV"));
    win::SetFaultPlan({.disk_full = true});
    SetLastError(ERROR_SUCCESS);
    DRIVETESTDIRECTORY(8, folder);
    win::ClearFaultPlan();
    EXPECT_EQ(folder, "C:\\KARVO\\DRFCNV\\");
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_FALSE(fs::exists(win::MapPath(folder)));
}

TEST(DriveCheck, WorkKindsArePrivateToTheProcess) {
    karvo_testing::TempHostRoot root;
    std::string one, three;
    DRIVETESTDIRECTORY(1, one);
    DRIVETESTDIRECTORY(3, three);
    EXPECT_EQ(one, three);
    const fs::path mine = win::MapPath(one);
    ASSERT_TRUE(fs::is_directory(mine));
    EXPECT_EQ(fs::status(mine).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::string child;
        DRIVETESTDIRECTORY(1, child);
        (void)::write(fds[1], child.data(), child.size());
        std::exit(0);  // runs the exit handlers, which remove the child's folder
    }
    char buf[4096];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    ASSERT_GT(n, 0);
    ::waitpid(pid, nullptr, 0);
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string child(buf, static_cast<size_t>(n));
    EXPECT_NE(child, one) << "a child process gets a folder of its own";
    EXPECT_FALSE(fs::exists(win::MapPath(child))) << "and it goes when the child exits";
    EXPECT_TRUE(fs::is_directory(mine)) << "the parent's folder stays";
    fs::remove_all(mine);
}

}  // namespace
