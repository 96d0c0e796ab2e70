// Path mapping: drives, root-relative and relative paths, case-insensitive
// matching of existing components, backslash trail bytes of Shift-JIS
// characters, the way back (UnmapPath), the current folder and the temporary
// path; the parts of a path (folder, file name, join) around those trail bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/paths.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace fs = std::filesystem;

namespace {

class Paths : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root.DriveC() / "KARVO" / "System" / "Caddata");
        root.WriteFile("drives/c/KARVO/System/Caddata/symcnb.sym", "x");
    }
    fs::path C(const std::string& rel) const { return root.DriveC() / rel; }

    karvo_testing::TempHostRoot root;
};

TEST(PathsLiterals, SourceTextBecomesShiftJis) {
    // The tests below rely on these characters having 0x5C trail bytes.
    EXPECT_EQ(std::string("ソ"), "\x83\x5C");
    EXPECT_EQ(std::string("表"), "\x95\x5C");
}

TEST_F(Paths, MapsDrivesAndMatchesExistingComponentsWithoutCase) {
    struct Case {
        const char* windows;
        const char* expected;  // relative to the root
    } cases[] = {
        {"C:\\KARVO\\SYSTEM\\CADDATA\\SYMCNB.SYM", "drives/c/KARVO/System/Caddata/symcnb.sym"},
        {"c:\\karvo\\system\\caddata\\symcnb.sym", "drives/c/KARVO/System/Caddata/symcnb.sym"},
        {"\\karvo\\system\\caddata\\symcnb.sym", "drives/c/KARVO/System/Caddata/symcnb.sym"},
        {"/KARVO/SYSTEM/Caddata", "drives/c/KARVO/System/Caddata"},
        {"C:/karvo/system/New/File.TXT", "drives/c/KARVO/System/New/File.TXT"},
        {"C:\\KARVO\\.\\SYSTEM\\..\\system\\", "drives/c/KARVO/System"},
        {"C:\\..\\..\\outside", "drives/c/outside"},
        {"C:\\\\KARVO\\\\\\System", "drives/c/KARVO/System"},
        {"C:", "drives/c"},
        {"C:\\", "drives/c"},
        {"d:\\Data\\A.TXT", "drives/d/Data/A.TXT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::MapPath(c.windows), root.path() / c.expected) << c.windows;
    }
}

TEST_F(Paths, ReachableIsWhatTheFileSystemCanNameNotAWindowsLimit) {
    const std::string folder200 = std::string(200, 'f');
    std::string deep = "C:";
    while (win::MapPath(deep).native().size() < 4200) deep += "\\" + folder200;
    struct Case {
        std::string windows;
        bool reachable;
    } const cases[] = {
        {"C:\\KARVO\\SYSTEM", true},
        {"C:\\" + std::string(255, 'n'), true},  // the longest name
        {"C:\\" + std::string(256, 'n'), false},
        {"C:\\" + std::string(150, 'a') + "\\" + std::string(150, 'b'), true},  // 305 bytes
        {deep, false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(win::PathReachable(c.windows), c.reachable) << c.windows.size();
}

TEST_F(Paths, ConfiguredDrivesMapWhereTheConfigSays) {
    root.SetConfig("drives", "E", "media/e");
    root.SetConfig("drives", "f", "/srv/f-drive");
    EXPECT_EQ(win::MapPath("E:\\X\\Y"), root.path() / "media/e/X/Y");
    EXPECT_EQ(win::MapPath("F:\\Z"), fs::path("/srv/f-drive/Z"));
}

TEST_F(Paths, ExactNameWinsThenTheFirstInByteOrder) {
    fs::create_directories(C("dup/ABC"));
    fs::create_directories(C("dup/abc"));
    EXPECT_EQ(win::MapPath("C:\\dup\\abc"), C("dup/abc"));
    EXPECT_EQ(win::MapPath("C:\\dup\\ABC"), C("dup/ABC"));
    EXPECT_EQ(win::MapPath("C:\\dup\\Abc"), C("dup/ABC"));
}

TEST_F(Paths, BackslashTrailBytesStayInsideTheirCharacters) {
    // "表" and "ソ" end in 0x5C; a byte-wise split would cut them in two.
    std::string folder = "表示";
    std::string file = "ソフト.TXT";
    fs::create_directories(C(folder));
    EXPECT_EQ(win::MapPath("C:\\" + folder + "\\" + file), C(folder) / file);
    EXPECT_EQ(win::MapPath("C:\\表\\ソ"), C("表") / "ソ");
    EXPECT_EQ(win::MapPath("C:\\ソ"), C("ソ"));
    EXPECT_EQ(win::UnmapPath(C(folder) / file), "C:\\" + folder + "\\" + file);
}

// Every character here ends in the byte 0x5C, a backslash; each stands at the
// start, in the middle and at the end of a folder name and of a file name.
TEST(PathParts, ASeparatorIsNeverTheSecondByteOfACharacter) {
    for (const char* ch : {"表", "ソ", "申", "能", "十", "予", "構"}) {
        ASSERT_EQ(std::string(ch).size(), 2u);
        ASSERT_EQ(std::string(ch)[1], '\\') << ch;
        const std::string c = ch;
        for (const std::string& folder : {c + "AB", "A" + c + "B", "AB" + c}) {
            for (const std::string& name : {c + "CD", "C" + c + "D", "CD" + c}) {
                const std::string dir = "C:\\" + folder;
                const std::string path = dir + "\\" + name + ".txt";
                SCOPED_TRACE(path);
                EXPECT_EQ(win::LastSeparator(path), dir.size());
                EXPECT_EQ(win::FolderPart(path), dir + "\\");
                EXPECT_EQ(win::FileNamePart(path), name + ".txt");
                EXPECT_FALSE(win::EndsWithSeparator(dir));
                EXPECT_TRUE(win::EndsWithSeparator(dir + "\\"));
                EXPECT_EQ(win::JoinPath(dir, name), dir + "\\" + name);
                EXPECT_EQ(win::JoinPath(dir + "\\", name), dir + "\\" + name);
                char drive[_MAX_DRIVE], folder_part[_MAX_DIR], file[_MAX_FNAME], ext[_MAX_EXT];
                _splitpath(path.c_str(), drive, folder_part, file, ext);
                EXPECT_EQ(std::string(folder_part), "\\" + folder + "\\");
                EXPECT_EQ(std::string(file), name);
                EXPECT_EQ(std::string(ext), ".txt");
            }
        }
    }
}

TEST(PathParts, DrivesSlashesAndPathsWithoutAFolder) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"", "", ""},         {"表", "", "表"},         {"C:表.txt", "C:", "表.txt"}, {"C:\\", "C:\\", ""},
        {"\\ソ", "\\", "ソ"}, {"A/申/B", "A/申/", "B"}, {"D:\\構\\", "D:\\構\\", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::FolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(win::FileNamePart(c.path), c.name) << c.path;
    }
    EXPECT_EQ(win::LastSeparator("表ソ"), std::string::npos);
    // The Windows form: a backslash at a character start, or a drive.
    EXPECT_TRUE(win::IsWindowsForm("C:"));
    EXPECT_TRUE(win::IsWindowsForm("a\\b"));
    EXPECT_TRUE(win::IsWindowsForm("\\ソ"));
    EXPECT_FALSE(win::IsWindowsForm("/tmp/表"));  // its 0x5C is a trail byte
    EXPECT_FALSE(win::IsWindowsForm("ソ.txt"));
    EXPECT_FALSE(win::IsWindowsForm(""));
    EXPECT_EQ(win::JoinPath("", "表"), "表");
    EXPECT_EQ(win::JoinPath("A/", "表"), "A/表");
}

std::string Utf8(char32_t cp) {
    std::string s;
    if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    s += static_cast<char>(0x80 | (cp & 0x3F));
    return s;
}

std::string U8(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

// Folders of this machine are named in UTF-8, and the last byte of many kana
// and kanji is a CP932 lead byte ("ト" is E3 83 88): the "/" after such a
// name cannot be its trail and stays a separator. Every kana and every
// kanji of the basic block whose UTF-8 form ends in a lead byte, alone and
// doubled, and the folders desktops name so.
TEST(PathParts, ASlashAfterAFolderNamedInUtf8IsASeparator) {
    std::vector<std::string> names = {U8(u8"ドキュメント"), U8(u8"ダウンロード"), U8(u8"デスクトップ"),
                                      U8(u8"測量"),         U8(u8"画像"),         U8(u8"出力"),
                                      U8(u8"申請"),         U8(u8"登記")};
    for (char32_t cp = 0x3041; cp <= 0x9FFF; ++cp) {
        if (cp > 0x30FF && cp < 0x4E00) continue;
        const std::string c = Utf8(cp);
        if (!sjis::IsLead(static_cast<unsigned char>(c.back()))) continue;
        names.push_back(c);
        names.push_back(c + c);
    }
    ASSERT_GT(names.size(), 10000u);
    std::vector<std::string> wrong;
    for (const std::string& name : names) {
        const std::string dir = "/home/u/" + name;
        const std::string path = dir + "/" + name + "/a.txt";
        const bool right =
            win::LastSeparator(path) == path.size() - 6 && win::FileNamePart(path) == "a.txt" &&
            win::FolderPart(path) == dir + "/" + name + "/" && sjis::Find(path, '/', 8) == dir.size() &&
            win::EndsWithSeparator(dir + "/") && win::NormalizeFolder(dir + "//") == dir &&
            win::JoinPath(dir + "/", "a") == dir + "/a";
        if (!right && wrong.size() < 8) wrong.push_back(name);
    }
    EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
}

// A folder chosen at a drive root ("E:\\", as a folder chooser returns it) or
// typed with a separator at its end is the same folder as without it; the
// root keeps its own separator, and a 0x5C trail byte is no separator.
TEST(PathParts, AFolderIsSpelledOneWayWhateverSeparatorsEndOrDoubleIt) {
    struct Case {
        const char* path;
        const char* normal;
    } cases[] = {
        {"E:\\", "E:\\"},
        {"E:\\\\", "E:\\"},
        {"E:/", "E:/"},
        {"E:", "E:"},
        {"E:\\DATA", "E:\\DATA"},
        {"E:\\DATA\\", "E:\\DATA"},
        {"E:\\\\DATA\\\\SUB\\\\", "E:\\DATA\\SUB"},
        {"E:/DATA//SUB/", "E:/DATA/SUB"},
        {"E:DATA\\", "E:DATA"},
        {"\\", "\\"},
        {"\\DATA\\", "\\DATA"},
        {"\\\\SERVER\\共有\\", "\\\\SERVER\\共有"},
        {"\\\\\\SERVER", "\\\\SERVER"},
        {"C:\\成果表\\", "C:\\成果表"},  // 表 ends in 0x5C: its own byte, then the separator
        {"C:\\成果表", "C:\\成果表"},
        {"C:\\ソ\\\\表", "C:\\ソ\\表"},
        {"/tmp//karvo/", "/tmp/karvo"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(win::NormalizeFolder(c.path), c.normal) << c.path;
}

// Paths compare as the file system compares them: single-byte letters
// without case, "/" as "\\", doubled and ending separators as one; double-byte
// characters byte for byte ("ヂ" 0x83 0x61 is not "ア" 0x83 0x41).
TEST(PathParts, PathsCompareAsTheFileSystemComparesThem) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"E:\\B_00001", "E:\\\\B_00001", true},
        {"F:\\BND001", "f:\\bnd001", true},
        {"C:\\TB\\BND001", "C:/TB//BND001/", true},
        {"C:\\TB\\", "c:\\tb", true},
        {"E:\\", "e:/", true},
        {"C:\\成果表", "C:\\成果表\\", true},
        {"C:\\ｿﾌﾄ表", "c:\\ｿﾌﾄ表", true},
        {"C:\\ヂ", "C:\\ア", false},
        {"C:\\表", "C:\\\x95", false},
        {"E:\\", "E:", false},  // the root, not the current folder of E:
        {"C:\\TB\\BND001", "C:\\TB\\BND0010", false},
        {"\\\\SERVER\\A", "\\SERVER\\A", false},  // a network name, not a folder on the drive
    };
    for (const Case& c : cases) {
        EXPECT_EQ(win::SamePath(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(win::SamePath(c.b, c.a), c.same) << c.b << " / " << c.a;
        EXPECT_EQ(win::PathKey(c.a) == win::PathKey(c.b), c.same) << c.a;
    }
    EXPECT_EQ(win::PathKey("e:/Data//表/"), "E:\\DATA\\表");
}

TEST_F(Paths, DoubleByteTrailBytesAreNotFoldedAsLetters) {
    // "ヂ" is 0x83 0x61 and "ア" 0x83 0x41: equal if the trail byte were case-folded.
    ASSERT_EQ(std::string("ヂ"), "\x83\x61");
    ASSERT_EQ(std::string("ア"), "\x83\x41");
    fs::create_directories(C("ヂ"));
    EXPECT_EQ(win::MapPath("C:\\ア"), C("ア"));
    EXPECT_EQ(win::MapPath("C:\\ヂ"), C("ヂ"));
}

TEST_F(Paths, RelativePathsFollowTheCurrentFolder) {
    ASSERT_TRUE(SetCurrentDirectory("c:\\karvo\\SYSTEM"));
    char buf[MAX_PATH];
    EXPECT_EQ(GetCurrentDirectory(sizeof buf, buf), std::string("C:\\karvo\\SYSTEM").size());
    EXPECT_STREQ(buf, "C:\\karvo\\SYSTEM");
    EXPECT_EQ(win::MapPath("caddata\\SYMCNB.SYM"), C("KARVO/System/Caddata/symcnb.sym"));
    EXPECT_EQ(win::MapPath("..\\new.txt"), C("KARVO/new.txt"));
    EXPECT_EQ(win::MapPath("C:caddata"), C("KARVO/System/Caddata"));
    EXPECT_EQ(win::MapPath("D:rel"), root.path() / "drives/d/rel");  // another drive: its root
    EXPECT_EQ(win::MapPath("\\top"), C("top"));                      // root of the current drive
}

TEST_F(Paths, CurrentFolderCallsFollowWindowsRules) {
    char small[4];
    std::string expected = "C:\\";
    EXPECT_EQ(GetCurrentDirectory(sizeof small, small), expected.size());
    SetCurrentDirectory("C:\\KARVO");
    EXPECT_EQ(GetCurrentDirectory(sizeof small, small), std::string("C:\\KARVO").size() + 1);  // size needed

    SetLastError(0);
    EXPECT_FALSE(SetCurrentDirectory("C:\\NoSuchFolder"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(SetCurrentDirectory("C:\\KARVO\\System\\Caddata\\symcnb.sym"));
    EXPECT_EQ(GetLastError(), 267u);  // ERROR_DIRECTORY
    char buf[MAX_PATH];
    GetCurrentDirectory(sizeof buf, buf);
    EXPECT_STREQ(buf, "C:\\KARVO");  // unchanged by the failures
}

TEST_F(Paths, LinuxPathsInOurOwnFoldersPassUnchanged) {
    fs::path inside = root.path() / "drives/c/karvo/anything";  // no case matching applied
    EXPECT_EQ(win::MapPath(inside.string()), inside);
    fs::path temp = win::TempFolder() / "x.tmp";
    EXPECT_EQ(win::MapPath(temp.string()), temp);
    EXPECT_EQ(win::MapPath("/tmp/made-before-the-root/x"), fs::path("/tmp/made-before-the-root/x"));
    // Any other absolute path is a root-relative Windows path on the current drive.
    EXPECT_EQ(win::MapPath("/usr/share/x"), C("usr/share/x"));
    EXPECT_EQ(win::MapPath("/tmp/../etc/x"), C("etc/x"));  // judged after "..", not before
}

// A folder of this machine outside the program's own folders is reached by
// its Linux paths once the user named it: the folder itself, or the folder a
// named file lies in or is to be made in. Other folders stay root-relative
// paths on the current drive; "/" and a folder that does not exist are never
// adopted. The processes the run starts inherit what was adopted.
TEST_F(Paths, FoldersTheUserNamedPassUnchanged) {
    karvo_testing::OutsideFolder outside;
    if (outside.path().empty()) GTEST_SKIP() << "no folder outside /tmp and $TMPDIR";
    const fs::path mine = outside.path() / "mine", other = outside.path() / "other";
    fs::create_directories(mine / "Sub");
    fs::create_directories(other);
    const auto on_c = [&](const fs::path& p) { return C(p.relative_path().string()); };
    EXPECT_EQ(win::MapPath((mine / "a.vxr").string()), on_c(mine / "a.vxr"));
    EXPECT_FALSE(win::AdoptFolder("/"));
    EXPECT_FALSE(win::AdoptFolderOf((outside.path() / "gone" / "a.vxr").string()));
    EXPECT_FALSE(win::AdoptFolderOf("C:\\VXR\\A.VXR"));
    EXPECT_TRUE(win::AdoptFolderOf((mine / "new.vxr").string()));  // a file still to be made
    EXPECT_EQ(win::MapPath((mine / "a.vxr").string()), mine / "a.vxr");
    EXPECT_EQ(win::MapPath((mine / "Sub" / "b.bmp").string()), mine / "Sub" / "b.bmp");
    EXPECT_EQ(win::MapPath((mine / ".." / "other" / "c").string()), on_c(other / "c"));  // judged after ".."
    EXPECT_EQ(win::MapPath((other / "c").string()), on_c(other / "c"));
    EXPECT_TRUE(win::AdoptFolderOf(other.string()));  // a folder named itself
    EXPECT_EQ(win::MapPath((other / "c").string()), other / "c");

    // The processes the run starts find them in their environment.
    const char* adopted = std::getenv("KARVO_USER_FOLDERS");
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(std::string(adopted), mine.string() + "\n" + other.string());
    win::ClearAdoptedFolders();
    EXPECT_EQ(std::getenv("KARVO_USER_FOLDERS"), nullptr);
    EXPECT_EQ(win::MapPath((other / "c").string()), on_c(other / "c"));
}

TEST_F(Paths, UnmapGivesTheWindowsFormBack) {
    EXPECT_EQ(win::UnmapPath(C("KARVO/System/Caddata/symcnb.sym")), "C:\\KARVO\\System\\Caddata\\symcnb.sym");
    EXPECT_EQ(win::UnmapPath(root.DriveC()), "C:\\");
    EXPECT_EQ(win::UnmapPath(root.path() / "drives/q/a"), "Q:\\a");
    EXPECT_EQ(win::UnmapPath("/opt/elsewhere/f"), "/opt/elsewhere/f");
    root.SetConfig("drives", "E", "media/e");
    EXPECT_EQ(win::UnmapPath(root.path() / "media/e/deep/f.txt"), "E:\\deep\\f.txt");
}

TEST_F(Paths, TempPathIsAPrivateFolderThatMapsBack) {
    char buf[MAX_PATH];
    DWORD n = GetTempPath(sizeof buf, buf);
    ASSERT_GT(n, 0u);
    ASSERT_LT(n, sizeof buf);
    std::string temp(buf, n);
    EXPECT_TRUE(temp.back() == '\\' || temp.back() == '/');
    EXPECT_EQ(win::MapPath(temp + "~DSelect.tmp"), win::TempFolder() / "~DSelect.tmp");

    fs::path folder = win::TempFolder();
    EXPECT_EQ(folder.filename(), "");  // ends with a separator
    struct stat st;
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Each test root has a temporary folder of its own.
    EXPECT_EQ(folder.string().rfind((root.path() / "tmp").string(), 0), 0u);

    char tiny[2];
    EXPECT_EQ(GetTempPath(sizeof tiny, tiny), n + 1);
}

TEST_F(Paths, WorkFoldersArePrivateAndDistinct) {
    fs::path a = win::MakeWorkFolder("DCNV");
    fs::path b = win::MakeWorkFolder("DCNV");
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(fs::is_directory(a));
    EXPECT_EQ(a.parent_path(), win::TempFolder().parent_path());
    EXPECT_EQ(a.filename().string().rfind("DCNV", 0), 0u);
    struct stat st;
    ASSERT_EQ(::stat(a.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A separator in the prefix cannot move the folder elsewhere.
    fs::path c = win::MakeWorkFolder("../x");
    EXPECT_EQ(c.parent_path(), win::TempFolder().parent_path());
}

}  // namespace
