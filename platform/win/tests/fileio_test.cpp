// Handle-based file I/O: CreateFile dispositions and their errors, reads and
// writes, 64-bit positions, sizes and times, and CloseHandle dispatching to
// every kind of handle in the table.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "../src/handles.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "win/winapi.h"

namespace fs = std::filesystem;

namespace {

class FileIo : public ::testing::Test {
protected:
    // Opens with FILE_SHARE_READ and no security attributes, flags or template, so only the access
    // and the disposition change from one call to the next.
    HANDLE Open(const char* path, DWORD access, DWORD disposition) {
        return CreateFile(path, access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
    }
    karvo_testing::TempHostRoot root;
};

TEST_F(FileIo, WriteThenReadBack) {
    HANDLE h = Open("C:\\io.bin", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "hello, world", 12, &n, nullptr));
    EXPECT_EQ(n, 12u);
    EXPECT_TRUE(FlushFileBuffers(h));
    EXPECT_TRUE(CloseHandle(h));

    // Opened again under another case of the same name: the mapping to the host file ignores case.
    h = Open("c:\\IO.BIN", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Seeded with 7 so that the check below proves GetFileSize writes the high part, which is 0
    // for a 12-byte file.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(h, &high), 12u);
    EXPECT_EQ(high, 0u);
    char buf[32] = {};
    ASSERT_TRUE(ReadFile(h, buf, 5, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "hello");
    // 5 bytes back from the end of the 12-byte file gives 12 - 5 = 7, the offset where "world"
    // starts.
    EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 7u);
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(std::string(buf, n), "world");
    ASSERT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));  // at the end: success, nothing read
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(SetFilePointer(h, 2, nullptr, FILE_BEGIN), 2u);
    EXPECT_EQ(SetFilePointer(h, 3, nullptr, FILE_CURRENT), 5u);
    EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), 0xFFFFFFFFu);  // before the start
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(WriteFile(h, "x", 1, &n, nullptr));  // opened for reading only
    EXPECT_TRUE(CloseHandle(h));
    // A second close of the same handle fails, because the first close took it out of the table.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileIo, DispositionsAndTheirErrors) {
    root.WriteFile("drives/c/exists.txt", "old");
    // Each case is a disposition, whether a handle comes back, and the last error after the call;
    // OPEN_ALWAYS and CREATE_ALWAYS on an existing file both succeed and still report
    // ERROR_ALREADY_EXISTS.
    struct Case {
        const char* path;
        DWORD disposition;
        bool opens;
        DWORD error;
    } cases[] = {
        {"C:\\exists.txt", CREATE_NEW, false, ERROR_FILE_EXISTS},
        {"C:\\new1.txt", CREATE_NEW, true, ERROR_SUCCESS},
        {"C:\\exists.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {"C:\\new2.txt", OPEN_ALWAYS, true, ERROR_SUCCESS},
        {"C:\\missing.txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"C:\\nodir\\missing.txt", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
        {"C:\\nodir\\new.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
        {"C:\\", OPEN_EXISTING, false, ERROR_ACCESS_DENIED},
        {"C:\\exists.txt", 99, false, ERROR_INVALID_PARAMETER},
        {"C:\\exists.txt", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS},
    };
    for (const Case& c : cases) {
        // Seeded with a value that no call sets, so every case proves the open wrote the last
        // error itself, ERROR_SUCCESS included.
        SetLastError(12345);
        HANDLE h = Open(c.path, GENERIC_READ | GENERIC_WRITE, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.path << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.disposition;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    EXPECT_EQ(fs::file_size(root.DriveC() / "exists.txt"), 0u);  // CREATE_ALWAYS truncated it
}

TEST_F(FileIo, PositionsBeyondFourGigabytesUseTheHighPart) {
    HANDLE h = Open("C:\\big.bin", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // A high part of 1 and a low part of 16 ask for 1 * 2^32 + 16 = 4294967312; the call returns
    // the low part and leaves the high part in high.
    LONG high = 1;
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);  // 4 GiB + 16
    EXPECT_EQ(high, 1);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "z", 1, &n, nullptr));  // a sparse file, no real space used
    DWORD size_high = 0;
    // One byte written at 4294967312 makes the size 4294967313, which is a low part of 17 and a
    // high part of 1.
    EXPECT_EQ(GetFileSize(h, &size_high), 17u);
    EXPECT_EQ(size_high, 1u);
    // Without a high part the position must fit 32 bits.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_END), 0xFFFFFFFFu);
    // The end now lies at 4294967313, which does not fit a DWORD, so a move with no high part
    // fails with 0xFFFFFFFF and ERROR_INVALID_PARAMETER.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CloseHandle(h);
}

TEST_F(FileIo, FileTimeIsTheModificationTime) {
    fs::path file = root.WriteFile("drives/c/t.txt", "x");
    // The access time and the modification time differ, so the value read back shows which of the
    // two GetFileTime reports as the last write.
    struct timespec times[2] = {{1000000000, 0}, {1262304000, 500000000}};  // mtime 2010-01-01 00:00:00.5 UTC
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    HANDLE h = Open("C:\\t.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME written{};
    ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
    uint64_t ticks = (static_cast<uint64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
    // 1262304000.5 s after 1970, plus the 11644473600 s between 1601 and 1970, is 12906777600.5 s;
    // times 10^7 this gives 129067776005000000.
    EXPECT_EQ(ticks, 129067776005000000ull);  // 100 ns units since 1601
    CloseHandle(h);
}

TEST_F(FileIo, WrongKindsOfHandlesAreRefused) {
    root.WriteFile("drives/c/f/a.txt", "a");
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile("C:\\f\\*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    char buf[4];
    // Seeded with 9 so that the check below proves a refused read sets the count to 0.
    DWORD n = 9;
    EXPECT_FALSE(ReadFile(find, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(n, 0u);
    // A null handle and INVALID_HANDLE_VALUE are refused in the same way as a handle of the wrong
    // kind.
    EXPECT_FALSE(ReadFile(nullptr, buf, sizeof buf, &n, nullptr));
    EXPECT_FALSE(WriteFile(INVALID_HANDLE_VALUE, "x", 1, &n, nullptr));
    HANDLE file = Open("C:\\f\\a.txt", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A file handle is refused by the find calls, just as the find handle was refused by ReadFile.
    EXPECT_FALSE(FindNextFile(file, &data));
    EXPECT_FALSE(FindClose(file));  // FindClose closes finds only
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_TRUE(FindClose(find));
}

TEST(HandleTable, CloseHandleRunsTheCloseOfAnyKind) {
    // Static so that Probe, a local class, can reach it; it counts destructions, which is how the
    // test sees CloseHandle release each object.
    static int closed = 0;
    // An object of kind Mutex that only records its own destruction, so CloseHandle has to free it
    // through the Object base without knowing its type.
    struct Probe : win::handles::Object {
        Probe() : Object(win::handles::Kind::Mutex) {}
        ~Probe() override { ++closed; }
    };
    HANDLE a = win::handles::Register(std::make_unique<Probe>());
    HANDLE b = win::handles::Register(std::make_unique<Probe>());
    EXPECT_NE(a, b);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(a, INVALID_HANDLE_VALUE);
    EXPECT_NE(win::handles::Lookup(a, win::handles::Kind::Mutex), nullptr);
    // Lookup checks the kind as well: the same handle asked for as a File gives null.
    EXPECT_EQ(win::handles::Lookup(a, win::handles::Kind::File), nullptr);
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_EQ(closed, 1);
    // Once closed, the handle no longer resolves to any object.
    EXPECT_EQ(win::handles::Lookup(a, win::handles::Kind::Mutex), nullptr);
    EXPECT_TRUE(CloseHandle(b));
    EXPECT_EQ(closed, 2);
    HANDLE c = win::handles::Register(std::make_unique<Probe>());
    EXPECT_NE(c, a);  // handles are not reused
    EXPECT_TRUE(CloseHandle(c));
}

}  // namespace
