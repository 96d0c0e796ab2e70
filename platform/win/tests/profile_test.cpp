// Tests of the INI engine and the Windows profile functions: a table of the
// Windows behaviours reproduced (reads, lists, truncation, numbers), then the
// writes (in place, appends, deletes, refusals, read-only files, disk full).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "win/profile.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;
using karvo_testing::TempHostRoot;

// "a\0b\0\0": NUL-terminated names and the final NUL.
std::string List(std::initializer_list<std::string> names) {
    // Each name gets its own NUL from `n + '\0'`, and the extra NUL after the loop ends the list,
    // so an empty list gives a one-byte string holding a single NUL.
    std::string out;
    for (const auto& n : names) out += n + '\0';
    return out + '\0';
}

// Binary mode keeps CR LF pairs exactly as written, so the write tests compare real line ends; a
// file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture file of the read table, in the line ends a text editor leaves.
const std::string kSample =
    "; a comment before any section\n"
    "[Main]\n"
    "  Name = Value with blanks   \n"
    "Quoted=\"  spaced  \"\n"
    "Single='x'\n"
    "Half=\"abc\n"
    "Empty=\n"
    "NoEquals\n"
    ";Hidden=comment\n"
    "Num=42\n"
    "Neg=-5\n"
    "Plus=+7\n"
    "Lead=12abc\n"
    "Junk=abc\n"
    "Dup=first\n"
    "dup=second\n"
    "Eq=a=b\n"
    "[交換情報]\r\n"
    "キー=表示\r\n"
    "[main]\n"
    "Late=never\n"
    "[ Other ]\n"
    "a=1\n";

// Each test gets a fresh temporary root holding only the sample file, so writes or fault settings
// in one test cannot leak into another.
class ProfileTest : public ::testing::Test {
protected:
    TempHostRoot root;
    // Members initialise in declaration order, so `root` must stay above this line; `sample` calls
    // WriteFile on it.
    fs::path sample = root.WriteFile("drives/c/sample.ini", kSample);
    // The profile functions resolve this drive path to the "drives/c" folder that `sample` was
    // written into.
    const char* file = "C:\\sample.ini";
};

// Reads: what Windows returns for a value, with the return count.
TEST_F(ProfileTest, ReadTable) {
    // `size` is the nSize passed to the call and may be smaller than the real 64-byte buffer;
    // `ret` is the count returned, which never includes the terminating NUL.
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* def;
        DWORD size;
        std::string want;
        DWORD ret;
    };
    // Truncation examples: nSize 6 leaves room for 5 bytes, so "Value with blanks" becomes "Value"
    // and returns 5. With nSize 4, the two double-byte characters of "表示" (4 bytes) do not fit in
    // 3 bytes, so only "表" is kept, yet the return is still size-1, which is 3.
    const Case cases[] = {
        {"value trimmed of blanks", "Main", "Name", "d", 64, "Value with blanks", 17},
        {"names match case-insensitively", "MAIN", "name", "d", 64, "Value with blanks", 17},
        {"caller's names are trimmed", " Main ", " Name ", "d", 64, "Value with blanks", 17},
        {"surrounding double quotes removed", "Main", "Quoted", "d", 64, "  spaced  ", 10},
        {"surrounding single quotes removed", "Main", "Single", "d", 64, "x", 1},
        {"an unmatched quote stays", "Main", "Half", "d", 64, "\"abc", 4},
        {"empty value is not the default", "Main", "Empty", "d", 64, "", 0},
        {"a line without '=' has no value", "Main", "NoEquals", "d", 64, "d", 1},
        {"comment lines are not keys", "Main", ";Hidden", "d", 64, "d", 1},
        {"value runs to the line end", "Main", "Eq", "d", 64, "a=b", 3},
        {"first of duplicate keys", "Main", "DUP", "d", 64, "first", 5},
        {"first of duplicate sections", "main", "Late", "d", 64, "d", 1},
        {"section name trimmed inside brackets", "Other", "a", "d", 64, "1", 1},
        {"missing key gives the default", "Main", "Nope", "def", 64, "def", 3},
        {"default loses trailing blanks", "Main", "Nope", "def  ", 64, "def", 3},
        {"NULL default reads as empty", "Main", "Nope", nullptr, 64, "", 0},
        {"missing section gives the default", "Nope", "Name", "def", 64, "def", 3},
        {"Shift-JIS names compared as bytes", "交換情報", "キー", "d", 64, "表示", 4},
        {"truncated value returns size-1", "Main", "Name", "d", 6, "Value", 5},
        {"a cut never splits a character", "交換情報", "キー", "d", 4, "表", 3},
        {"truncated default returns size-1", "Main", "Nope", "default", 4, "def", 3},
    };
    for (const auto& c : cases) {
        char buf[64];
        // The 'X' fill makes a terminator written in the wrong place show up as stray X bytes in
        // the compared string.
        std::memset(buf, 'X', sizeof buf);
        DWORD ret = GetPrivateProfileString(c.section, c.key, c.def, buf, c.size, file);
        EXPECT_EQ(ret, c.ret) << c.what;
        EXPECT_EQ(std::string(buf), c.want) << c.what;
    }
}

// Lists: NUL-separated names ending in an extra NUL; truncation returns size-2.
TEST_F(ProfileTest, ListTable) {
    // `section` and `size` select what is listed and how far it may be cut; `want` and `ret` hold
    // the expected bytes and count.
    struct Case {
        const char* what;
        const char* section;  // nullptr: section names
        DWORD size;
        std::string want;  // the bytes up to and including the final NUL
        DWORD ret;
    };
    // The second "[main]" is not listed again, and "[ Other ]" is trimmed. The list is 4+1 + 8+1 +
    // 5+1 = 20 bytes plus the final NUL, and the return of 20 leaves that final NUL out.
    const std::string sections = List({"Main", "交換情報", "Other"});
    // With nSize 8, "Main\0" plus the 2 bytes of "交" would need 9 bytes with the two closing NULs.
    // The one byte left over is padded with NUL rather than half a character, giving a return of 6
    // (size-2).
    const Case cases[] = {
        {"section names, each once", nullptr, 64, sections, 20},
        {"section names cut: two NULs, size-2", nullptr, 4, std::string("Ma\0\0", 4), 2},
        {"a cut name never splits a character", nullptr, 8, std::string("Main\0\0\0\0", 8), 6},
        {"keys of a section, comments left out", "Other", 64, std::string("a\0\0", 3), 2},
        {"keys of a missing section", "Nope", 64, std::string("\0\0", 2), 0},
    };
    for (const auto& c : cases) {
        char buf[64];
        std::memset(buf, 'X', sizeof buf);
        // A null key selects list mode, so the default "ignored" is never copied, not even for a
        // missing section.
        DWORD ret = GetPrivateProfileString(c.section, nullptr, "ignored", buf, c.size, file);
        EXPECT_EQ(ret, c.ret) << c.what;
        // Exactly want.size() bytes are compared, because the lists contain embedded NULs where a
        // C-string compare would stop.
        EXPECT_EQ(std::string(buf, c.want.size()), c.want) << c.what;
    }
    // The full key list of [Main] does not fit in 64 bytes, hence the larger buffer.
    char buf[256];
    DWORD n = GetPrivateProfileString("Main", nullptr, "", buf, sizeof buf, file);
    // "NoEquals" is listed even though it has no value, while ";Hidden" and the second "dup" are
    // not; duplicates are matched case-insensitively.
    const std::string keys =
        List({"Name", "Quoted", "Single", "Half", "Empty", "NoEquals", "Num", "Neg", "Plus", "Lead", "Junk", "Dup", "Eq"});
    // n + 1 takes in the final NUL, which the returned count leaves out.
    EXPECT_EQ(std::string(buf, n + 1), keys);
    // This reuses `buf` and must produce the same bytes as the null-section form above.
    n = GetPrivateProfileSectionNames(buf, sizeof buf, file);
    EXPECT_EQ(std::string(buf, n + 1), sections);
}

// The result is UINT, so negative values and defaults come back as their two's complement; text
// that does not start with a digit reads 0, and only an empty value or a missing key falls back to
// the default.
TEST_F(ProfileTest, IntTable) {
    struct Case {
        const char* key;
        INT def;
        UINT want;
    };
    const Case cases[] = {
        {"Num", 9, 42},
        {"Neg", 9, static_cast<UINT>(-5)},  // two's complement, as Windows NT returns it
        {"Plus", 9, 7},
        {"Lead", 9, 12},                  // a leading decimal
        {"Junk", 9, 0},                   // no digits: 0, not the default
        {"Empty", 9, 9},                  // empty value: the default
        {"Nope", -3, static_cast<UINT>(-3)},
        {"Quoted", 9, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GetPrivateProfileInt("Main", c.key, c.def, file), c.want) << c.key;
    // A missing file falls back to the default, 5.
    EXPECT_EQ(GetPrivateProfileInt("Main", "Num", 5, "C:\\missing.ini"), 5u);
}

TEST_F(ProfileTest, SectionReturnsKeyValueLines) {
    char buf[64];
    DWORD n = GetPrivateProfileSection("Other", buf, sizeof buf, file);
    EXPECT_EQ(std::string(buf, n + 1), List({"a=1"}));
    n = GetPrivateProfileSection("交換情報", buf, sizeof buf, file);
    EXPECT_EQ(std::string(buf, n + 1), List({"キー=表示"}));
    // Too small: cut, two NULs, size-2.
    n = GetPrivateProfileSection("Main", buf, 8, file);
    EXPECT_EQ(n, 6u);
    // The entry comes back as "Name=Value with blanks", trimmed around '=', and is cut mid-value
    // to 6 bytes before the two NULs.
    EXPECT_EQ(std::string(buf, 8), std::string("Name=V\0\0", 8));
}

TEST_F(ProfileTest, MissingFileGivesDefaultsAndEmptyLists) {
    char buf[16];
    // The default is copied and the return is 3, but the missing file is still reported through
    // GetLastError.
    EXPECT_EQ(GetPrivateProfileString("S", "K", "def", buf, sizeof buf, "C:\\nothing\\x.ini"), 3u);
    EXPECT_STREQ(buf, "def");
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    std::memset(buf, 'X', sizeof buf);
    // Both names null requests section names. For a missing file that is an empty list of two NULs
    // and a return of 0; the default is not used.
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "def", buf, sizeof buf, "C:\\x.ini"), 0u);
    EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));
}

// ---- writes -----------------------------------------------------------------

struct WriteCase {
    // `what` labels each case in failure messages.
    const char* what;
    std::string before;  // "" with exists=false: no file
    bool exists;
    const char* section;
    const char* key;
    const char* value;
    // `after` holds the exact bytes expected on disk after the call.
    std::string after;
};

// Notable cases: section "a" finds "[A]" and the new key goes after x=1 but before the blank line.
// Deleting "A" removes "[a]" as well. A final line with no line end gets CRLF. A delete that finds
// nothing leaves even a missing final CRLF untouched.
TEST(ProfileWrite, WriteTable) {
    const WriteCase cases[] = {
        {"creates the file and the section", "", false, "S", "k", "v", "[S]\r\nk=v\r\n"},
        {"replaces a value in place", "[S]\r\nk=old\r\nz=1\r\n", true, "S", "K", "new", "[S]\r\nk=new\r\nz=1\r\n"},
        {"appends a key after the section's last key", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", true, "a", "n", "v",
         "[A]\r\nx=1\r\nn=v\r\n\r\n[B]\r\ny=2\r\n"},
        {"appends a section at the end", "[A]\r\nx=1\r\n", true, "B", "y", "2", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n"},
        {"writes an empty value as key=", "[A]\r\n", true, "A", "e", "", "[A]\r\ne=\r\n"},
        {"NULL key deletes the section", "[A]\r\nx=1\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n", true, "A", nullptr, nullptr,
         "[B]\r\ny=2\r\n"},
        {"NULL value deletes the key", "[A]\r\nx=1\r\ny=2\r\n", true, "A", "X", nullptr, "[A]\r\ny=2\r\n"},
        {"keeps comments and blank lines", "; c\r\n[A]\r\n; note\r\nx=1\r\n\r\n", true, "A", "x", "2",
         "; c\r\n[A]\r\n; note\r\nx=2\r\n\r\n"},
        {"rewrites LF line ends as CRLF", "[A]\nx=1\ny=2", true, "A", "x", "3", "[A]\r\nx=3\r\ny=2\r\n"},
        {"passes Shift-JIS bytes through", "", false, "交換情報", "表示", "ソ\\表 ", "[交換情報]\r\n表示=ソ\\表 \r\n"},
        {"deleting what is missing changes nothing", "[A]\r\nx=1", true, "B", nullptr, nullptr, "[A]\r\nx=1"},
    };
    for (const auto& c : cases) {
        // A new root for each case, so no case sees the file left by the one before.
        TempHostRoot root;
        // The file is written as lower-case "w.ini" while the call names "W.INI", so the lookup
        // must ignore case.
        if (c.exists) root.WriteFile("drives/c/w.ini", c.before);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "C:\\W.INI")) << c.what;
        // An existing file keeps its name's case; a new one gets the case given.
        EXPECT_EQ(ReadAll(root.DriveC() / (c.exists ? "w.ini" : "W.INI")), c.after) << c.what;
    }
}

// Deletes return TRUE on a missing file, but neither a section delete nor a key delete may create
// it.
TEST(ProfileWrite, DeletingFromAMissingFileCreatesNothing) {
    TempHostRoot root;
    EXPECT_TRUE(WritePrivateProfileString("A", nullptr, nullptr, "C:\\none.ini"));
    EXPECT_TRUE(WritePrivateProfileString("A", "k", nullptr, "C:\\none.ini"));
    EXPECT_FALSE(fs::exists(root.DriveC() / "none.ini"));
}

TEST(ProfileWrite, RefusesTextsThatWouldChangeTheFileStructure) {
    TempHostRoot root;
    const std::string before = "[A]\r\nx=1\r\n";
    fs::path f = root.WriteFile("drives/c/r.ini", before);
    struct Case { const char* section; const char* key; const char* value; };
    // Each text would add a line, a section header, a comment or an '=' inside a key. The text may
    // also be a null section, or end in a Shift-JIS lead byte (0x83) with no trail byte.
    const Case cases[] = {
        {"A", "x", "1\r\n[Evil]\r\ny=2"}, {"A", "x", "1\n"},  {"A", "x", "1\r"},    {"A\nB", "x", "1"},
        {"A", "x\ny", "1"},               {"A", "[Evil]", "1"}, {"A", ";x", "1"},    {"A", "k=v", "1"},
        {"A]x", "k", "1"},                {nullptr, "x", "1"},  {"A", "k\x83", "1"}, {"A\x83", "k", "1"},
    };
    for (const auto& c : cases) {
        // The error is cleared first so a code left over from an earlier case cannot satisfy the
        // check.
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, "C:\\r.ini")) << (c.key ? c.key : "");
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // A section write is refused as a whole when any one entry, here "[Evil]=2", is invalid; the
    // file check below covers every refused call.
    EXPECT_FALSE(WritePrivateProfileSection("A", "x=1\0[Evil]=2\0", "C:\\r.ini"));
    EXPECT_EQ(ReadAll(f), before);
}

TEST(ProfileWrite, ReadOnlyFileAndMissingFolderFail) {
    TempHostRoot root;
    fs::path f = root.WriteFile("drives/c/ro.ini", "[A]\r\nx=1\r\n");
    // All write bits are removed.
    fs::permissions(f, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", "C:\\ro.ini"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Deleting a section is refused on the read-only file just as a value change is.
    EXPECT_FALSE(WritePrivateProfileString("A", nullptr, nullptr, "C:\\ro.ini"));
    EXPECT_EQ(ReadAll(f), "[A]\r\nx=1\r\n");
    // Windows does not rewrite a file for a value it already holds.
    EXPECT_TRUE(WritePrivateProfileString("A", "x", "1", "C:\\ro.ini"));

    // The folder "no\such" does not exist, which gives ERROR_PATH_NOT_FOUND rather than
    // ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", "C:\\no\\such\\dir.ini"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(ProfileWrite, DiskFullLosesNothing) {
    TempHostRoot root;
    fs::path f = root.WriteFile("drives/c/full.ini", "[A]\r\nx=1\r\n");
    win::FaultPlan plan;
    plan.disk_full = true;
    // The fault plan is set process-wide. EXPECT rather than ASSERT on the lines below means a
    // failed check cannot return before ClearFaultPlan runs.
    win::SetFaultPlan(plan);
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", "C:\\full.ini"));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    win::ClearFaultPlan();
    // The failed write must leave the old bytes in place.
    EXPECT_EQ(ReadAll(f), "[A]\r\nx=1\r\n");
    // No temporary file is left next to it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root.DriveC()), fs::directory_iterator()), 1);
}

TEST(ProfileWrite, KeepsPermissionsAndReplacesASymlinkInsteadOfWritingThroughIt) {
    TempHostRoot root;
    fs::path f = root.WriteFile("drives/c/p.ini", "[A]\r\n");
    // 0600 permissions, checked again after the rewrite.
    fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "1", "C:\\p.ini"));
    // Masking with perms::all drops the non-permission bits from the comparison.
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    fs::path outside = root.WriteFile("elsewhere.txt", "keep");
    // "link.ini" starts as a symlink to a file outside drive C.
    fs::create_symlink(outside, root.DriveC() / "link.ini");
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "1", "C:\\link.ini"));
    // The target's text is unchanged, and link.ini is now a regular file.
    EXPECT_EQ(ReadAll(outside), "keep");
    EXPECT_FALSE(fs::is_symlink(root.DriveC() / "link.ini"));
}

TEST(ProfileWrite, SectionWritesReplaceAndDelete) {
    TempHostRoot root;
    fs::path f = root.WriteFile("drives/c/s.ini", "[A]\r\nx=1\r\n; c\r\n\r\n[B]\r\ny=2\r\n");
    // The literal's implicit trailing NUL supplies the second NUL that ends the entry list.
    ASSERT_TRUE(WritePrivateProfileSection("a", "p=1\0q=2\0", "C:\\s.ini"));
    // The whole body of [A] is replaced, "; c" comment included, while the blank line before [B]
    // stays and the header keeps its "[A]" case.
    EXPECT_EQ(ReadAll(f), "[A]\r\np=1\r\nq=2\r\n\r\n[B]\r\ny=2\r\n");
    ASSERT_TRUE(WritePrivateProfileSection("C", "z=3\0", "C:\\s.ini"));
    ASSERT_TRUE(WritePrivateProfileSection("B", nullptr, "C:\\s.ini"));
    // "[C]" was appended at the end, and the null entry list removed [B].
    EXPECT_EQ(ReadAll(f), "[A]\r\np=1\r\nq=2\r\n\r\n[C]\r\nz=3\r\n");
}

TEST(ProfileWrite, BareFileNamesLiveInTheWindowsFolder) {
    TempHostRoot root;
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", "NOTE.INI"));
    // A bare name resolves under "WINDOWS" in the root, and the new file takes the case it was
    // given.
    EXPECT_EQ(ReadAll(root.path() / "WINDOWS" / "NOTE.INI"), "[S]\r\nk=v\r\n");
    char buf[8];
    // "note.ini" finds "NOTE.INI"; a return of 1 is the length of "v".
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", buf, sizeof buf, "note.ini"), 1u);
    EXPECT_STREQ(buf, "v");
    // The mixed-case name resolves to the same path.
    EXPECT_EQ(win::ProfilePath("Note.Ini"), root.path() / "WINDOWS" / "NOTE.INI");
}

// Four threads each write 10 distinct keys into one section of one file. If two read-modify-write
// cycles interleaved, a key would be lost and the count below would fall under 40.
TEST(ProfileWrite, ThreadsDoNotLoseEachOthersChanges) {
    TempHostRoot root;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value, so each thread keeps its own prefix.
        threads.emplace_back([t] {
            for (int k = 0; k < 10; ++k) {
                std::string key = "T" + std::to_string(t) + "K" + std::to_string(k);
                WritePrivateProfileString("S", key.c_str(), "1", "C:\\shared.ini");
            }
        });
    }
    for (auto& th : threads) th.join();
    // The result is read through the engine directly, using the host path.
    win::Profile p;
    ASSERT_TRUE(p.Load(root.DriveC() / "shared.ini"));
    EXPECT_EQ(p.Keys("S").size(), 40u);
}

// 40 sections of 100 keys each.
TEST(ProfileEngine, LargeFilesKeepOrderAndLookups) {
    win::Profile p;
    for (int s = 0; s < 40; ++s) {
        for (int k = 0; k < 100; ++k) p.Set("S" + std::to_string(s), "K" + std::to_string(k), std::to_string(s * k));
    }
    // 40 × 101 = 4040: each section is one header line plus 100 key lines, so Set adds no blank
    // lines between sections.
    EXPECT_EQ(p.LineCount(), 40u * 101u);
    win::Profile back(p.Bytes());
    // The copy built from Bytes() still finds "s39"/"k99" case-insensitively, and its value is 39
    // × 99 = 3861.
    EXPECT_EQ(back.Get("s39", "k99"), std::optional<std::string>("3861"));
    EXPECT_EQ(back.Keys("S7").size(), 100u);
    EXPECT_EQ(back.Sections().size(), 40u);
    // S1/K1 already holds 1 × 1 = "1", so Set reports no change.
    EXPECT_FALSE(back.Set("S1", "K1", "1"));
}

TEST(ProfileEngine, LoadAndSaveReportWindowsErrors) {
    TempHostRoot root;
    win::Profile p;
    DWORD err = 0;
    EXPECT_FALSE(p.Load(root.DriveC() / "missing.ini", &err));
    EXPECT_EQ(err, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(p.Load(root.DriveC() / "no" / "missing.ini", &err));
    EXPECT_EQ(err, ERROR_PATH_NOT_FOUND);
    // Loading a folder reports ERROR_ACCESS_DENIED, not a not-found code.
    EXPECT_FALSE(p.Load(root.DriveC(), &err));  // a folder
    EXPECT_EQ(err, ERROR_ACCESS_DENIED);

    p.Set("A", "k", "v");
    EXPECT_FALSE(p.Save(root.DriveC() / "no" / "x.ini", &err));
    EXPECT_EQ(err, ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(p.Save(root.DriveC() / "x.ini", &err));
    win::Profile back;
    ASSERT_TRUE(back.Load(root.DriveC() / "x.ini", &err));
    // Entries matches "a" to "[A]" and returns key=value lines.
    EXPECT_EQ(back.Entries("a"), std::vector<std::string>{"k=v"});
    // The second delete of the same key finds nothing and returns false.
    EXPECT_TRUE(back.DeleteKey("A", "K"));
    EXPECT_FALSE(back.DeleteKey("A", "K"));
    // The section header stays after its last key is deleted, until DeleteSection removes it and
    // leaves no bytes.
    EXPECT_TRUE(back.HasSection("a"));
    EXPECT_TRUE(back.DeleteSection("A"));
    EXPECT_EQ(back.Bytes(), "");
}

}  // namespace
