// File and folder calls: sorted wildcard listings and FindFirstFile, the
// read-only attribute, create/delete/copy/move with their Windows errors,
// unique temporary names, drive state with overrides, and the fault plan.
#include "win/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "karvo_testing/host_root.h"
#include "win/winapi.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh TempHostRoot; the helpers reach its drive C folder directly on the host,
// so results can be checked without going through the calls under test.
class Files : public ::testing::Test {
protected:
    // The host path of a file of drive C, given relative to that drive with "/" separators.
    fs::path C(const std::string& rel) const { return root.DriveC() / rel; }
    std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The default content "data" is 4 bytes, which the size checks below rely on.
    void Make(const std::string& rel, const std::string& bytes = "data") {
        root.WriteFile("drives/c/" + rel, bytes);
    }
    // Names in the order ListDirectory gives them, so that the sorting is checked as well as the
    // filtering.
    std::vector<std::string> Names(const std::string& pattern) {
        std::vector<std::string> out;
        for (const auto& e : win::ListDirectory(pattern)) out.push_back(e.name);
        return out;
    }
    // Files left in a folder (to see that no temporary file was left behind).
    std::set<std::string> Entries(const fs::path& dir) {
        // A set, so the comparison ignores the listing order and only tells which names are
        // present.
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }

    karvo_testing::TempHostRoot root;
};

using List = std::vector<std::string>;

// The expected results show these rules: "*.*" also matches a name without a dot, "*." matches
// only names without one, '?' takes exactly one character and a double-byte character counts as
// one, '*' may match nothing, case is ignored, and an empty pattern matches nothing.
TEST(Wildcards, MatchWithWindowsRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "anything.txt", true},
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*.txt", "A.TXT", true},
        {"*.txt", "a.txt.bak", false},
        {"?.txt", "b.txt", true},
        {"?.txt", "ab.txt", false},
        {"?.txt", ".txt", false},
        {"plottemp.*", "PLOTTEMP", true},
        {"plottemp.*", "plottemp.001", true},
        {"*.HEI", "x.hei", true},
        {"*.", "README", true},
        {"*.", "a.txt", false},
        {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},
        {"?", "表", true},
        {"??", "表", false},
        {"ア*", "ヂ", false},
        {"*ソ", "ソ", true},
        {"exact.dat", "EXACT.DAT", true},
        {"", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
    }
}

TEST_F(Files, ListingsAreSortedWithoutCaseAndFiltered) {
    // "A.txt" sorts before "a2.txt" since '.' is below '2'.
    for (const char* f : {"b.TXT", "A.txt", "c.dat", "README", "Zeta.txt", "a2.txt"})
        Make(std::string("list/") + f);
    fs::create_directories(C("list/sub"));
    // The folder is named in upper case in the pattern and still found; the sub folder is listed
    // among the files, and "Zeta.txt" follows "sub" because case is ignored.
    EXPECT_EQ(Names("C:\\LIST\\*"), (List{"A.txt", "a2.txt", "b.TXT", "c.dat", "README", "sub", "Zeta.txt"}));
    EXPECT_EQ(Names("C:\\list\\*.*"),
              (List{"A.txt", "a2.txt", "b.TXT", "c.dat", "README", "sub", "Zeta.txt"}));
    EXPECT_EQ(Names("C:\\list\\*.TXT"), (List{"A.txt", "a2.txt", "b.TXT", "Zeta.txt"}));
    EXPECT_EQ(Names("C:\\list\\?.txt"), (List{"A.txt", "b.TXT"}));
    EXPECT_EQ(Names("C:\\list\\readme.*"), (List{"README"}));
    // A pattern with no match and a folder that does not exist both give an empty list rather than
    // an error.
    EXPECT_EQ(Names("C:\\list\\nothing*"), List{});
    EXPECT_EQ(Names("C:\\nofolder\\*"), List{});

    auto entries = win::ListDirectory("C:\\list\\s*");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].is_dir);
    entries = win::ListDirectory("C:\\list\\c.dat");
    ASSERT_EQ(entries.size(), 1u);
    // 4 is the length of Make's default content "data".
    EXPECT_EQ(entries[0].size, 4u);
    EXPECT_FALSE(entries[0].is_dir);

    // The current folder is set through the API, and the relative pattern below is resolved
    // against it.
    ASSERT_TRUE(SetCurrentDirectory("C:\\LIST"));
    EXPECT_EQ(Names("z*"), (List{"Zeta.txt"}));  // relative to the current folder
}

// A folder within the system's path limit may hold entries whose whole path
// is past it: the listing still shows them, so that a caller can tell "there,
// but out of reach" from "not there".
TEST_F(Files, EntriesWhoseWholePathIsPastTheLimitAreListed) {
    // Each step adds a 201-byte component (a separator and 200 'd's) as long as the mapped host
    // path stays below 3900 bytes.
    std::string deep = "C:";
    while (win::MapPath(deep).native().size() + 201 < 3900) deep += "\\" + std::string(200, 'd');
    // The last component fills the remainder: 3900 minus the current length, minus 1 for its
    // separator, makes the mapped path exactly 3900 bytes.
    deep += "\\" + std::string(3900 - win::MapPath(deep).native().size() - 1, 'e');
    ASSERT_EQ(win::MapPath(deep).native().size(), 3900u);
    fs::create_directories(win::MapPath(deep));
    const std::string folder(240, 'F'), file(240, 'g');
    // The entries are made relative to an open folder descriptor with mkdirat and openat, because
    // their whole path, 3900 + 1 + 240 = 4141 bytes, is longer than Linux's 4096-byte path limit
    // allows the path-based calls.
    const int dir = ::open(win::MapPath(deep).c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    ASSERT_EQ(::mkdirat(dir, folder.c_str(), 0755), 0);
    const int f = ::openat(dir, file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(f, 0);
    ASSERT_EQ(::write(f, "abc", 3), 3);
    ::close(f);
    struct stat st;
    // stat by the whole path fails, which confirms the entries below can only be listed and not
    // reached by path.
    ASSERT_NE(::stat((win::MapPath(deep) / folder).c_str(), &st), 0);  // past the limit by its whole path

    const auto entries = win::ListDirectory(deep + "\\*");
    // The folder of 'F's sorts before the file of 'g's because case is ignored and f comes before
    // g.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, folder);
    EXPECT_TRUE(entries[0].is_dir);
    EXPECT_EQ(entries[1].name, file);
    EXPECT_FALSE(entries[1].is_dir);
    EXPECT_EQ(entries[1].size, 3u);
    // The listing shows the folder while PathReachable reports it as beyond reach: this is the
    // "there, but out of reach" case.
    EXPECT_FALSE(win::PathReachable(deep + "\\" + folder));

    ::unlinkat(dir, folder.c_str(), AT_REMOVEDIR);
    ::unlinkat(dir, file.c_str(), 0);
    ::close(dir);
}

TEST_F(Files, FindFirstFileWalksTheSortedListing) {
    Make("find/b.hei", "12345");
    Make("find/A.HEI");
    fs::create_directories(C("find/dir.hei"));
    WIN32_FIND_DATA data;
    // The pattern also matches the folder "dir.hei"; entries come in the same case-insensitive
    // order as ListDirectory gives.
    HANDLE h = FindFirstFile("C:\\find\\*.HEI", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "A.HEI");
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    ASSERT_TRUE(FindNextFile(h, &data));
    EXPECT_STREQ(data.cFileName, "b.hei");
    // 5 is the length of "12345" written to b.hei.
    EXPECT_EQ(data.nFileSizeLow, 5u);
    ASSERT_TRUE(FindNextFile(h, &data));
    EXPECT_STREQ(data.cFileName, "dir.hei");
    EXPECT_NE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // Past the last entry, FindNextFile fails with ERROR_NO_MORE_FILES, not with a generic error.
    EXPECT_FALSE(FindNextFile(h, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(h));
    // A find handle closed once is gone from the table, so the second FindClose fails with
    // ERROR_INVALID_HANDLE.
    EXPECT_FALSE(FindClose(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    // No match in an existing folder gives ERROR_FILE_NOT_FOUND, while a missing folder gives
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(FindFirstFile("C:\\find\\*.none", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFile("C:\\missing\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    h = FindFirstFile("C:\\find\\a.hei", &data);  // an exact name finds the file whatever its case
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "A.HEI");
    EXPECT_TRUE(CloseHandle(h));  // a find handle also closes through CloseHandle
}

// A folder of this machine named in UTF-8 whose last byte is a CP932 lead
// byte ("ト" ends in 0x88, "量" in 0x8F): the listing of a Linux pattern in it
// splits at the "/" after that byte and finds what the folder holds.
TEST_F(Files, ListingsInAFolderNamedInUtf8) {
    for (const char8_t* folder : {u8"ドキュメント", u8"ダウンロード", u8"測量", u8"出力"}) {
        // A plain host path under the root, not a drive-letter path, so the pattern is taken as a
        // Linux path.
        const fs::path dir = root.path() / reinterpret_cast<const char*>(folder);
        fs::create_directories(dir);
        std::ofstream(dir / "a.txt") << "x";
        std::ofstream(dir / "b.dat") << "y";
        SCOPED_TRACE(dir.string());
        EXPECT_EQ(Names((dir / "*.TXT").string()), List{"a.txt"});
        WIN32_FIND_DATA data;
        HANDLE h = FindFirstFile((dir / "*").string().c_str(), &data);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_STREQ(data.cFileName, "a.txt");
        ASSERT_TRUE(FindNextFile(h, &data));
        EXPECT_STREQ(data.cFileName, "b.dat");
        EXPECT_FALSE(FindNextFile(h, &data));
        EXPECT_TRUE(FindClose(h));
    }
}

TEST_F(Files, ReadOnlyAttributeProtectsTheFile) {
    Make("ro.txt", "original");
    const char* path = "C:\\RO.TXT";
    // A plain file with no attribute set reports FILE_ATTRIBUTE_NORMAL.
    EXPECT_EQ(GetFileAttributes(path), FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(SetFileAttributes(path, FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributes(path), FILE_ATTRIBUTE_READONLY);
    struct stat st;
    ASSERT_EQ(::stat(C("ro.txt").c_str(), &st), 0);
    // The read-only attribute is kept on the host file as the absence of every write bit.
    EXPECT_EQ(st.st_mode & 0222, 0u);

    // Every way of writing is refused, although tests run as root.
    EXPECT_FALSE(DeleteFile(path));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(CreateFile(path, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // CREATE_ALWAYS is refused even with read access only, since it would truncate the file.
    EXPECT_EQ(CreateFile(path, GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    // The stdio route reports the refusal through errno rather than the last error.
    EXPECT_EQ(win::OpenFile(path, "wb"), nullptr);
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(win::WriteFileAtomic(path, "new"));
    Make("other.txt", "other");
    EXPECT_FALSE(CopyFile("C:\\other.txt", path, FALSE));
    EXPECT_FALSE(MoveFileEx("C:\\other.txt", path, MOVEFILE_REPLACE_EXISTING));
    // The content is still the original after every refused attempt.
    EXPECT_EQ(Read(C("ro.txt")), "original");

    FILE* f = win::OpenFile(path, "rt");  // reading is fine
    ASSERT_NE(f, nullptr);
    std::fclose(f);

    ASSERT_TRUE(SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributes(path), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFile(path));
    // After the delete, a missing file gives ERROR_FILE_NOT_FOUND and a missing folder on the way
    // gives ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetFileAttributes(path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributes("C:\\nodir\\x"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // The drive root reports only the folder attribute.
    EXPECT_EQ(GetFileAttributes("C:\\"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(Files, FoldersAreCreatedAndRemovedWithWindowsErrors) {
    EXPECT_TRUE(CreateDirectory("C:\\NewDir"));
    EXPECT_TRUE(fs::is_directory(C("NewDir")));
    // The same name in another case counts as the same folder, so this second create fails with
    // ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CreateDirectory("c:\\newdir"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectory("C:\\no\\such\\parent"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    Make("NewDir/f.txt");
    // A folder that still holds a file is not removed.
    EXPECT_FALSE(RemoveDirectory("C:\\NEWDIR"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_FALSE(DeleteFile("C:\\NEWDIR"));  // a folder is not a file
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFile("C:\\NEWDIR\\F.TXT"));
    EXPECT_FALSE(DeleteFile("C:\\NEWDIR\\F.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectory("C:\\NEWDIR"));
    // Removing a folder that is no longer there fails with ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(RemoveDirectory("C:\\NEWDIR"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(Files, CopyAndMoveFollowWindowsRules) {
    Make("src.txt", "source");
    Make("dst.txt", "old");
    // With fail-if-exists set, the copy is refused with ERROR_FILE_EXISTS and the target keeps its
    // old content.
    EXPECT_FALSE(CopyFile("C:\\SRC.TXT", "C:\\DST.TXT", TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Read(C("dst.txt")), "old");
    EXPECT_TRUE(CopyFile("C:\\SRC.TXT", "C:\\DST.TXT", FALSE));
    EXPECT_EQ(Read(C("dst.txt")), "source");  // replaced under its own name
    EXPECT_FALSE(CopyFile("C:\\missing.txt", "C:\\x.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(CopyFile("C:\\SRC.TXT", "C:\\nodir\\x.txt", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // MoveFile without the replace flag reports ERROR_ALREADY_EXISTS, unlike CopyFile, which
    // reports ERROR_FILE_EXISTS.
    EXPECT_FALSE(MoveFile("C:\\SRC.TXT", "C:\\DST.TXT"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    Make("src.txt", "moved");
    EXPECT_TRUE(MoveFileEx("C:\\SRC.TXT", "C:\\DST.TXT", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(Read(C("dst.txt")), "moved");
    EXPECT_FALSE(fs::exists(C("src.txt")));

    EXPECT_TRUE(MoveFile("C:\\dst.txt", "C:\\Dst.TXT"));  // a change of case renames
    // Drive C holds only the renamed file: the name in its old case is not left beside it, and
    // src.txt was moved away earlier.
    EXPECT_EQ(Entries(root.DriveC()), (std::set<std::string>{"Dst.TXT"}));
    EXPECT_EQ(Entries(root.DriveC()).count("Dst.TXT"), 1u);
    EXPECT_EQ(Read(C("Dst.TXT")), "moved");
}

TEST_F(Files, TemporaryNamesAreUniqueAndCreated) {
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPath(sizeof temp, temp), 0u);
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        char name[MAX_PATH];
        // Unique value 0 lets the call pick the number and create the file; only the first three
        // characters of the prefix are kept, as the check on "~DS" below shows.
        UINT value = GetTempFileName(temp, "~DSelect", 0, name);
        ASSERT_NE(value, 0u);
        std::string s = name;
        EXPECT_EQ(s.rfind(std::string(temp) + "~DS", 0), 0u) << s;
        EXPECT_EQ(s.substr(s.size() - 4), ".TMP");
        EXPECT_TRUE(fs::is_regular_file(win::MapPath(s))) << s;
        names.insert(s);
    }
    // 50 calls gave 50 different names.
    EXPECT_EQ(names.size(), 50u);

    char name[MAX_PATH];
    // A given unique value is returned as it is and written as four upper-case hex digits after
    // the prefix.
    EXPECT_EQ(GetTempFileName("C:\\", "ab", 0x1A2B, name), 0x1A2Bu);
    EXPECT_STREQ(name, "C:\\ab1A2B.TMP");
    EXPECT_FALSE(fs::exists(C("ab1A2B.TMP")));  // a given number only makes the name
    // A folder that does not exist gives 0 instead of a name.
    EXPECT_EQ(GetTempFileName("C:\\NoSuchDir", "x", 0, name), 0u);
    EXPECT_EQ(GetTempFileName("C:\\", "表示", 1, name), 1u);  // the prefix is not cut inside a character
    // Only "表" is kept of the prefix, because "示" would not fit whole in three bytes; the value 1
    // is zero-padded to four hex digits.
    EXPECT_STREQ(name, "C:\\表0001.TMP");
}

TEST_F(Files, DriveOverridesFromConfigAndTests) {
    fs::create_directories(C("KARVO/DATA/DEEP"));
    fs::create_directories(C("NR"));
    win::DriveState plain = win::QueryDrive("C:\\KARVO\\DATA\\file.drf");
    EXPECT_TRUE(plain.ready);
    EXPECT_FALSE(plain.write_protected);
    EXPECT_GT(plain.free_kb, 0u);

    // A path whose folder does not exist reports the drive as not ready.
    EXPECT_FALSE(win::QueryDrive("C:\\no\\such\\folder\\file").ready);

    root.SetConfig("override", "C:\\NR", "notready");
    // The key is written in lower case and still applies to C:\KARVO, so override keys are
    // compared without case.
    root.SetConfig("override", "c:\\karvo", "protected, free:5000");
    root.SetConfig("override", "C:\\KARVO\\DATA\\DEEP", "free:10");
    EXPECT_FALSE(win::QueryDrive("C:\\NR\\x.drf").ready);
    // A drive that is not ready reports no free space at all.
    EXPECT_EQ(win::QueryDrive("C:\\NR\\x.drf").free_kb, 0u);
    win::DriveState karvo = win::QueryDrive("C:\\KARVO\\DATA\\file.drf");
    EXPECT_TRUE(karvo.ready);
    EXPECT_TRUE(karvo.write_protected);
    EXPECT_EQ(karvo.free_kb, 5000u);
    EXPECT_EQ(win::QueryDrive("C:\\KARVO\\DATA\\DEEP").free_kb, 10u);  // the longest prefix wins
    // The more specific override replaces the broader one outright: DEEP gets its own free space
    // and loses the protection of C:\KARVO.
    EXPECT_FALSE(win::QueryDrive("C:\\KARVO\\DATA\\DEEP").write_protected);

    win::SetDriveOverride("C:\\KARVO", "free:1234");  // the test's own setting wins over karvo.cfg
    EXPECT_EQ(win::QueryDrive("C:\\KARVO\\DATA\\file.drf").free_kb, 1234u);
    ULONGLONG free_bytes = 0, total = 0, total_free = 0;
    ASSERT_TRUE(GetDiskFreeSpaceEx("C:\\KARVO\\", &free_bytes, &total, &total_free));
    // 1234 KB is 1234 * 1024 = 1263616 bytes.
    EXPECT_EQ(free_bytes, 1234u * 1024u);
    EXPECT_GE(total, free_bytes);
    DWORD spc = 0, bps = 0, free_clusters = 0, clusters = 0;
    ASSERT_TRUE(GetDiskFreeSpace("C:\\KARVO\\", &spc, &bps, &free_clusters, &clusters));
    // The cluster figures multiply out to the same 1263616 free bytes.
    EXPECT_EQ(static_cast<ULONGLONG>(spc) * bps * free_clusters, 1234u * 1024u);

    // A not-ready drive fails the query with ERROR_NOT_READY.
    EXPECT_FALSE(GetDiskFreeSpaceEx("C:\\NR\\", &free_bytes, &total, &total_free));
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);

    win::ClearDriveOverrides();
    // Clearing the test's overrides brings the karvo.cfg value of 5000 back.
    EXPECT_EQ(win::QueryDrive("C:\\KARVO\\DATA\\file.drf").free_kb, 5000u);
}

TEST_F(Files, FaultPlanFailsTheNthWrite) {
    FILE* f = win::OpenFile("C:\\out.bin", "wb");
    ASSERT_NE(f, nullptr);
    // Two writes are allowed; the third and every one after it fail.
    win::SetFaultPlan({.fail_write_after = 2, .disk_full = false});
    EXPECT_TRUE(win::WriteBytes(f, "ab", 2));
    EXPECT_TRUE(win::WriteBytes(f, "cd", 2));
    errno = 0;
    EXPECT_FALSE(win::WriteBytes(f, "ef", 2));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_FALSE(win::WriteBytes(f, "gh", 2));  // and every later one
    // Only writes that succeeded are counted.
    EXPECT_EQ(win::WritesSoFar(), 2);
    std::fclose(f);
    EXPECT_EQ(Read(C("out.bin")), "abcd");

    // Setting a new plan starts the count again, so the first write below passes even though two
    // writes came before it.
    win::SetFaultPlan({.fail_write_after = 1, .disk_full = false});
    HANDLE h = CreateFile("C:\\out2.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 99;
    EXPECT_TRUE(WriteFile(h, "12", 2, &written, nullptr));
    EXPECT_EQ(written, 2u);
    // The write counts as a full disk on this path even with disk_full false; the written count is
    // set to 0.
    EXPECT_FALSE(WriteFile(h, "34", 2, &written, nullptr));
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    CloseHandle(h);

    // Clearing the plan resets the count, and writes are still counted with no plan set, as the
    // value 1 at the end shows.
    win::ClearFaultPlan();
    EXPECT_EQ(win::WritesSoFar(), 0);
    f = win::OpenFile("C:\\out.bin", "ab");
    EXPECT_TRUE(win::WriteBytes(f, "ef", 2));
    std::fclose(f);
    EXPECT_EQ(win::WritesSoFar(), 1);
}

TEST_F(Files, FileReportsEachStepThroughTheLastError) {
    fs::create_directories(C("f"));
    using Mode = win::File::Mode;
    struct Case {
        const char* path;
        Mode mode;
        DWORD error;
    } refused[] = {
        {"C:\\f\\missing.bin", Mode::Read, ERROR_FILE_NOT_FOUND},
        {"C:\\nofolder\\a.bin", Mode::Create, ERROR_PATH_NOT_FOUND},
        {"C:\\f\\ro.bin", Mode::Append, ERROR_ACCESS_DENIED},
        {"C:\\f\\ro.bin", Mode::Create, ERROR_ACCESS_DENIED},
    };
    Make("f/ro.bin", "keep");
    ::chmod(C("f/ro.bin").c_str(), 0444);
    for (const auto& c : refused) {
        win::File f;
        // Cleared first so each case proves that Open itself set the error.
        SetLastError(0);
        EXPECT_FALSE(f.Open(c.path, c.mode)) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        EXPECT_FALSE(f.IsOpen());
    }
    EXPECT_EQ(Read(C("f/ro.bin")), "keep");

    win::File f;
    ASSERT_TRUE(f.Open("C:\\F\\Out.bin", Mode::Create));
    EXPECT_TRUE(f.Write("abc"));
    EXPECT_TRUE(f.Flush());
    EXPECT_TRUE(f.Close());
    ASSERT_TRUE(f.Open("C:\\f\\out.bin", Mode::Append));  // matched case-insensitively
    EXPECT_TRUE(f.Write("de"));
    EXPECT_TRUE(f.Close());
    ASSERT_TRUE(f.Open("C:\\f\\out.bin", Mode::Read));
    std::string got;
    char buf[2];
    // A 2-byte buffer reads "ab", "cd" and "e"; the read that returns 0 bytes ends the loop.
    for (size_t n = 0; f.Read(buf, sizeof buf, n) && n > 0;) got.append(buf, n);
    EXPECT_EQ(got, "abcde");
    EXPECT_TRUE(f.Close());
    // A closed file refuses every step.
    size_t n = 0;
    EXPECT_FALSE(f.Write("x"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(f.Read(buf, 1, n));
    EXPECT_FALSE(f.Flush());
    EXPECT_FALSE(f.Close());
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Files, FaultPlanFailsReadsAndClosesOfFiles) {
    fs::create_directories(C("work"));
    fs::create_directories(C("other"));
    Make("work/in.bin", "0123456789");
    using Mode = win::File::Mode;
    char buf[4];
    size_t n = 0;

    // The second read and every later one fail with a read fault.
    win::SetFaultPlan({.fail_read_after = 1});
    win::File in;
    ASSERT_TRUE(in.Open("C:\\work\\in.bin", Mode::Read));
    EXPECT_TRUE(in.Read(buf, sizeof buf, n));
    EXPECT_EQ(n, 4u);
    EXPECT_FALSE(in.Read(buf, sizeof buf, n));
    EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);
    EXPECT_FALSE(in.Read(buf, sizeof buf, n));
    // Only the first read, the one that succeeded, is counted.
    EXPECT_EQ(win::ReadsSoFar(), 1);
    EXPECT_TRUE(in.Close());

    // A failing close reports a full disk; the file is closed all the same,
    // with what was written before.
    win::SetFaultPlan({.fail_close_after = 1});
    win::File out;
    ASSERT_TRUE(out.Open("C:\\work\\a.bin", Mode::Create));
    EXPECT_TRUE(out.Write("a"));
    EXPECT_TRUE(out.Close());
    ASSERT_TRUE(out.Open("C:\\work\\b.bin", Mode::Create));
    EXPECT_TRUE(out.Write("b"));
    // The second close fails with ERROR_DISK_FULL, yet the file is closed and its byte is on disk.
    EXPECT_FALSE(out.Close());
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(win::ClosesSoFar(), 1);
    EXPECT_EQ(Read(C("work/b.bin")), "b");

    // A plan with a scope fails only the files under it.
    win::SetFaultPlan({.disk_full = true, .scope = "C:\\WORK"});
    ASSERT_TRUE(out.Open("C:\\work\\c.bin", Mode::Create));
    EXPECT_FALSE(out.Write("c"));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_TRUE(out.Close());
    ASSERT_TRUE(out.Open("C:\\other\\c.bin", Mode::Create));
    EXPECT_TRUE(out.Write("c"));
    EXPECT_TRUE(out.Close());
    FILE* f = win::OpenFile("C:\\work\\d.bin", "wb");
    EXPECT_TRUE(win::WriteBytes(f, "d", 1));  // a writer without a path is outside every scope
    std::fclose(f);
    // The failed write and every write outside C:\WORK are left out of the count.
    EXPECT_EQ(win::WritesSoFar(), 0);  // only what lies under the scope counts
    win::ClearFaultPlan();
}

TEST_F(Files, MakeFoldersMakesWhatIsMissingOrSaysWhy) {
    // A trailing backslash is accepted and every missing level is made.
    EXPECT_TRUE(win::MakeFolders("C:\\new\\deeper\\deepest\\"));
    EXPECT_TRUE(fs::is_directory(C("new/deeper/deepest")));
    EXPECT_TRUE(win::MakeFolders("C:\\NEW\\DEEPER"));  // there already, in another case

    Make("blocker", "a file");
    // A file standing where a folder is needed gives ERROR_PATH_NOT_FOUND and the file is left
    // untouched.
    EXPECT_FALSE(win::MakeFolders("C:\\blocker\\sub"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Read(C("blocker")), "a file");

    // On a full disk a folder that has to be made fails as a full disk; one
    // that is there already is no write.
    win::SetFaultPlan({.disk_full = true});
    errno = 0;
    EXPECT_FALSE(win::MakeFolders("C:\\new\\other"));
    // On a full disk the failure shows in both errno (ENOSPC) and the last error
    // (ERROR_DISK_FULL).
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_FALSE(fs::exists(C("new/other")));
    EXPECT_TRUE(win::MakeFolders("C:\\new\\deeper"));
    win::ClearFaultPlan();
}

TEST_F(Files, DiskFullLosesNothing) {
    Make("keep/user.dat", "precious");
    Make("keep/src.dat", "replacement");
    std::set<std::string> before = Entries(C("keep"));
    win::SetFaultPlan({.fail_write_after = -1, .disk_full = true});
    // With disk_full set the drive reports no free space.
    EXPECT_EQ(win::QueryDrive("C:\\keep").free_kb, 0u);

    errno = 0;
    EXPECT_FALSE(win::WriteFileAtomic("C:\\KEEP\\USER.DAT", "new contents"));
    EXPECT_EQ(errno, ENOSPC);
    // The copy fails with ERROR_DISK_FULL and the old target stays as it was.
    EXPECT_FALSE(CopyFile("C:\\keep\\src.dat", "C:\\keep\\user.dat", FALSE));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(Read(C("keep/user.dat")), "precious");
    EXPECT_EQ(Entries(C("keep")), before);  // no temporary file left behind

    win::ClearFaultPlan();
    EXPECT_TRUE(win::WriteFileAtomic("C:\\KEEP\\USER.DAT", "new contents"));
    EXPECT_EQ(Read(C("keep/user.dat")), "new contents");
    // The successful atomic write also leaves no extra file in the folder.
    EXPECT_EQ(Entries(C("keep")), before);
}

TEST_F(Files, WholeFileHelpers) {
    // The bytes include NUL, CR LF, and a lead byte followed by 0x5C, so the round trip must be
    // binary and exact.
    std::string bytes("a\0b\r\n\x95\x5C", 7);
    ASSERT_TRUE(win::WriteFileAtomic("C:\\whole.bin", bytes));
    std::string back;
    ASSERT_TRUE(win::ReadWholeFile("c:\\WHOLE.BIN", back));
    EXPECT_EQ(back, bytes);
    EXPECT_FALSE(win::ReadWholeFile("C:\\missing.bin", back));
    // A folder cannot be read as a whole file.
    EXPECT_FALSE(win::ReadWholeFile("C:\\", back));  // a folder
    EXPECT_FALSE(win::WriteFileAtomic("C:\\nodir\\f.bin", "x"));

    ::chmod(C("whole.bin").c_str(), 0640);
    ASSERT_TRUE(win::WriteFileAtomic("C:\\whole.bin", "second"));
    struct stat st;
    ASSERT_EQ(::stat(C("whole.bin").c_str(), &st), 0);
    // The atomic replace keeps the 0640 permissions of the file it replaces.
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // a replaced file keeps its permissions
}

TEST_F(Files, AtomicWriterInPieces) {
    Make("keep/user.dat", "precious");
    std::set<std::string> before = Entries(C("keep"));
    // Dropped uncommitted: the old file stays and no temporary file is left.
    {
        // Dropped at the end of the block without Commit.
        win::AtomicFileWriter w("C:\\KEEP\\USER.DAT");
        ASSERT_TRUE(w.ok());
        EXPECT_TRUE(w.Write("half", 4));
    }
    EXPECT_EQ(Read(C("keep/user.dat")), "precious");
    EXPECT_EQ(Entries(C("keep")), before);
    // Many pieces count as one write for the fault plan; a full disk fails
    // the first piece and keeps the old file.
    win::ClearFaultPlan();
    {
        win::AtomicFileWriter w("C:\\KEEP\\USER.DAT");
        // 3 << 20 is 3145728 bytes, a piece far larger than the others.
        std::string big(3 << 20, 'x');
        for (const char* piece : {"new ", "contents "}) EXPECT_TRUE(w.Write(piece, std::strlen(piece)));
        EXPECT_TRUE(w.Write(big.data(), big.size()));
        EXPECT_TRUE(w.Commit());
        // After Commit the writer no longer counts as open.
        EXPECT_FALSE(w.ok());
    }
    // The three pieces and the commit count as a single write.
    EXPECT_EQ(win::WritesSoFar(), 1);
    EXPECT_EQ(Read(C("keep/user.dat")), "new contents " + std::string(3 << 20, 'x'));
    EXPECT_EQ(Entries(C("keep")), before);
    win::SetFaultPlan({.fail_write_after = -1, .disk_full = true});
    {
        win::AtomicFileWriter w("C:\\KEEP\\USER.DAT");
        errno = 0;
        // Under a full disk the very first piece fails, the writer stops being ok, and Commit then
        // fails too.
        EXPECT_FALSE(w.Write("lost", 4));
        EXPECT_EQ(errno, ENOSPC);
        EXPECT_FALSE(w.ok());
        EXPECT_FALSE(w.Commit());
    }
    win::ClearFaultPlan();
    // The file still holds what the earlier commit wrote.
    EXPECT_EQ(Read(C("keep/user.dat")).substr(0, 13), "new contents ");
    EXPECT_EQ(Entries(C("keep")), before);
    // Where the target cannot be written, the writer does not open.
    EXPECT_FALSE(win::AtomicFileWriter("C:\\nodir\\f.bin").ok());
    // A target that is a folder is refused like a target in a missing folder.
    EXPECT_FALSE(win::AtomicFileWriter("C:\\keep").ok());
}

TEST_F(Files, ReadWholeFileOfEverySize) {
    // Sizes around the read sizes the reader uses, and an empty file.
    for (size_t n : {size_t{0}, size_t{1}, size_t{4095}, size_t{4096}, size_t{65537}, size_t{(1 << 20) + 3}}) {
        std::string bytes(n, '\0');
        // i * 7 + 1 wraps at 256, giving content that changes from byte to byte, so a misplaced
        // block would show.
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
        ASSERT_TRUE(win::WriteFileAtomic("C:\\size.bin", bytes));
        // Starts non-empty, so the checks prove the content is replaced rather than appended, down
        // to an empty result for the empty file.
        std::string back = "old";
        ASSERT_TRUE(win::ReadWholeFile("C:\\size.bin", back));
        EXPECT_EQ(back, bytes) << n;
    }
}

// A program started by a test takes its fault plan from $KARVO_FAULT_PLAN. The
// child side runs only when this test binary is started again by the parent.
TEST(FaultPlanEnvironment, ChildSide) {
    // Without this variable the test is a no-op; the parent sets it, so that only the spawned copy
    // runs the checks.
    if (!std::getenv("KARVO_FAULT_PLAN_CHILD"))
        GTEST_SKIP() << "runs only as the child of ReachesChildProcesses";
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    // The plan "fail_write_after=1" read from the environment lets the first write pass and fails
    // the second with ENOSPC.
    EXPECT_TRUE(win::WriteBytes(f, "a", 1));
    EXPECT_FALSE(win::WriteBytes(f, "b", 1));
    EXPECT_EQ(errno, ENOSPC);
    std::fclose(f);
}

TEST(FaultPlanEnvironment, ReachesChildProcesses) {
    // The path of this very test binary, so that it can be started again as the child.
    std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=FaultPlanEnvironment.ChildSide";
    char* argv[] = {self.data(), filter.data(), nullptr};
    std::vector<std::string> env_strings;
    // The parent's whole environment is copied and the two variables are added on top of it.
    for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
    env_strings.emplace_back("KARVO_FAULT_PLAN=fail_write_after=1");
    env_strings.emplace_back("KARVO_FAULT_PLAN_CHILD=1");
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // The filter makes the child run ChildSide alone.
    ASSERT_EQ(::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    // Exit status 0 means every expectation in the child held, since gtest exits with a non-zero
    // status when any of them fails.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
