// Named mutexes: existence while a handle is held (in this process and across
// processes, including a holder that is killed), ERROR_ALREADY_EXISTS,
// ownership and release, names that are not file names.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "helpers/test_programs.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;
using karvo_test_programs::ProgramPath;
using karvo_test_programs::RunHelper;
using karvo_test_programs::RuntimeRoot;

// Error code that a failed ReleaseMutex leaves when the calling thread does not own the mutex; it
// is checked once the owned count has been used up.
constexpr DWORD kErrorNotOwner = 288;

// Each test gets its own RuntimeRoot, and Peer hands its path to the helper program so that both
// processes work in the same root.
class Mutexes : public ::testing::Test {
protected:
    // Probes by opening and at once closing, so the probe never keeps the mutex alive itself. When
    // the open fails, CloseHandle is skipped, so GetLastError still holds the error from
    // OpenMutex.
    bool Exists(const char* name) {
        HANDLE h = OpenMutex(SYNCHRONIZE, FALSE, name);
        if (h != nullptr) CloseHandle(h);
        return h != nullptr;
    }
    // Runs the peer program to its end and returns its exit code; the tests read 0 as no and 1 as
    // yes (not found or created, versus found or already existing).
    int Peer(const std::string& op, const std::string& name) {
        return RunHelper(root.path(), "karvo_test_peer", {op, name}).code;
    }
    RuntimeRoot root;
};

TEST_F(Mutexes, ExistsExactlyWhileAHandleIsOpen) {
    EXPECT_FALSE(Exists("MUTEXXKARVO32"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The first creator of a name gets ERROR_SUCCESS; any later CreateMutex of the same name only
    // opens it and reports ERROR_ALREADY_EXISTS.
    HANDLE first = CreateMutex(nullptr, FALSE, "MUTEXXKARVO32");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateMutex(nullptr, FALSE, "MUTEXXKARVO32");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // The mutex outlives its creator's handle, because the second handle is still open.
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(Exists("MUTEXXKARVO32"));
    EXPECT_TRUE(CloseHandle(second));
    // With the last handle closed the name is free again, so the next CreateMutex is a fresh
    // creation.
    EXPECT_FALSE(Exists("MUTEXXKARVO32"));
    HANDLE again = CreateMutex(nullptr, FALSE, "MUTEXXKARVO32");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);
}

// A handle closed after the runtime folder moved removes its lock file from
// the folder it was opened in, and leaves the new folder alone.
TEST_F(Mutexes, ClosingAfterTheRuntimeFolderMovedCleansTheFolderOfTheOpening) {
    // Captured before KARVO_RUNTIME_DIR is changed, so it names the folder the mutex is opened in.
    const fs::path first = win::RuntimeFolder() / "mutex";
    HANDLE h = CreateMutex(nullptr, FALSE, "MOVEDKARVO");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(fs::exists(first / "m-MOVEDKARVO"));
    ::setenv("KARVO_RUNTIME_DIR", (root.path() / "moved").c_str(), 1);
    // Lookups now go to the new folder, while the handle still belongs to the first one.
    EXPECT_FALSE(Exists("MOVEDKARVO"));  // the new folder has no such mutex
    EXPECT_TRUE(CloseHandle(h));
    // The close removed the lock file from the first folder, although the environment now points
    // elsewhere.
    EXPECT_FALSE(fs::exists(first / "m-MOVEDKARVO"));
}

TEST_F(Mutexes, NamesAreCaseSensitiveAndSessionPrefixesNameTheSameMutex) {
    HANDLE h = CreateMutex(nullptr, FALSE, "KarvoMutex");
    ASSERT_NE(h, nullptr);
    // Differs from the created name only in case, so it is a different mutex.
    EXPECT_FALSE(Exists("KARVOMUTEX"));
    EXPECT_TRUE(Exists("Global\\KarvoMutex"));
    EXPECT_TRUE(Exists("Local\\KarvoMutex"));
    CloseHandle(h);
}

TEST_F(Mutexes, NamesThatAreNoFileNamesStayInsideTheRuntimeFolder) {
    // Covers parent steps, both separators, a bare dot, Shift-JIS characters whose trail byte is
    // 0x5C, and a space.
    const char* names[] = {"../../escape", "a/b\\c", ".", "表ソ\\名前", "with space"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        HANDLE h = CreateMutex(nullptr, FALSE, name);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        EXPECT_TRUE(Exists(name));
        CloseHandle(h);
        EXPECT_FALSE(Exists(name));
    }
    // The "../../escape" name must not have made a file beside the runtime folder.
    EXPECT_FALSE(fs::exists(win::RuntimeFolder() / ".." / "escape"));
    // A 300-character name is refused with a null handle.
    HANDLE long_name = CreateMutex(nullptr, FALSE, std::string(300, 'm').c_str());
    EXPECT_EQ(long_name, nullptr);
}

TEST_F(Mutexes, OnlyTheOwnerReleasesAndOnlyAsOftenAsOwned) {
    HANDLE owned = CreateMutex(nullptr, TRUE, "KARVO_OWNED");
    ASSERT_NE(owned, nullptr);
    // Another thread is not the owner.
    BOOL other_thread = TRUE;
    // Runs on another thread, which does not own the mutex, so the release fails.
    std::thread([&] { other_thread = ReleaseMutex(owned); }).join();
    EXPECT_FALSE(other_thread);
    // Created owned once, so exactly one release succeeds; a second one fails with kErrorNotOwner.
    EXPECT_TRUE(ReleaseMutex(owned));
    EXPECT_FALSE(ReleaseMutex(owned));
    EXPECT_EQ(GetLastError(), kErrorNotOwner);

    // Asking for ownership of an existing mutex does not take it.
    HANDLE opened = CreateMutex(nullptr, TRUE, "KARVO_OWNED");
    // The existing mutex is only opened; ownership is not taken, so the release fails.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(ReleaseMutex(opened));
    CloseHandle(opened);
    CloseHandle(owned);

    // Unnamed mutexes never share state: unnamed2 is a separate, unowned mutex, and releasing it
    // fails.
    HANDLE unnamed = CreateMutex(nullptr, TRUE, nullptr);
    HANDLE unnamed2 = CreateMutex(nullptr, FALSE, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_TRUE(ReleaseMutex(unnamed));
    EXPECT_FALSE(ReleaseMutex(unnamed2));
    CloseHandle(unnamed);
    CloseHandle(unnamed2);

    // A null handle is rejected with ERROR_INVALID_HANDLE, and a null name cannot be opened.
    EXPECT_FALSE(ReleaseMutex(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(OpenMutex(SYNCHRONIZE, FALSE, nullptr), nullptr);
}

TEST_F(Mutexes, AnotherProcessSeesAMutexWhileThisOneHoldsIt) {
    EXPECT_EQ(Peer("mutex-exists", "KARVO_X"), 0);
    HANDLE h = CreateMutex(nullptr, FALSE, "KARVO_X");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Peer("mutex-exists", "KARVO_X"), 1);
    // The peer's CreateMutex only opens the mutex held here, so it exits with 1.
    EXPECT_EQ(Peer("mutex-create", "KARVO_X"), 1);  // ERROR_ALREADY_EXISTS over there
    CloseHandle(h);
    EXPECT_EQ(Peer("mutex-exists", "KARVO_X"), 0);
    EXPECT_EQ(Peer("mutex-create", "KARVO_X"), 0);
}

// Starts a peer that creates and holds NAME; returns its pid once it holds it.
int StartHolder(const fs::path& scratch, const std::string& name) {
    // The peer creates this file once it holds the mutex; the ".stop" file tells it to let go.
    fs::path ready = scratch / (name + ".ready");
    win::ProgramRun run;
    run.argv = {ProgramPath("karvo_test_peer").string(), "mutex-hold", name, ready.string(),
                (scratch / (name + ".stop")).string()};
    int pid = win::StartProgram(run);
    // Bounded: the peer itself gives up after a minute.
    for (int i = 0; pid > 0 && i < 30000 && !fs::exists(ready); ++i) usleep(1000);
    // A peer that started but never signalled readiness also yields -1.
    return fs::exists(ready) ? pid : -1;
}

TEST_F(Mutexes, ThisProcessSeesAMutexWhileAnotherHoldsIt) {
    int pid = StartHolder(root.path(), "KARVO_HELD");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Exists("KARVO_HELD"));
    HANDLE h = CreateMutex(nullptr, TRUE, "KARVO_HELD");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(ReleaseMutex(h));  // owned by the other process
    CloseHandle(h);
    // Creating the stop file makes the peer release the mutex and exit with 0.
    std::ofstream(root.path() / "KARVO_HELD.stop") << "stop\n";
    EXPECT_EQ(win::WaitProgram(pid), 0);
    EXPECT_FALSE(Exists("KARVO_HELD"));
}

TEST_F(Mutexes, AKilledHolderLeavesNoMutexBehind) {
    int pid = StartHolder(root.path(), "KARVO_KILLED");
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(Exists("KARVO_KILLED"));
    ::kill(pid, SIGKILL);
    // A killed program comes back as 128 plus the signal, 137 for SIGKILL.
    EXPECT_EQ(win::WaitProgram(pid), 128 + SIGKILL);
    // Even without an orderly close, the dead holder's mutex is gone.
    EXPECT_FALSE(Exists("KARVO_KILLED"));
}

}  // namespace
