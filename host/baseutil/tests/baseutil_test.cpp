// Tests of the host utilities: folder part of a path (with 0x5C trail bytes),
// the file choosers answered by the scripted user with their flags and hooks,
// the folder scanner's order and mode, folder copy and removal, and the
// automatic message.
#include "baseutil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "win/files.h"

namespace {

namespace fs = std::filesystem;

class BaseUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        hostenv::Reset();
    }
    // Maps the Windows path into the test's host root and makes the parent folders first, because
    // the ofstream only creates the file.
    void Write(const std::string& windows_path, const std::string& bytes) {
        fs::path p = win::MapPath(windows_path);
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // Reads back through the same Windows-path layer the code under test uses, so both sides agree
    // on where the file is.
    std::string Read(const std::string& windows_path) {
        std::string bytes;
        win::ReadWholeFile(windows_path, bytes);
        return bytes;
    }
    karvo_testing::TempHostRoot root_;
};

TEST_F(BaseUtilTest, FolderPartOfAPath) {
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"D:\\Cases\\A.zmd", "D:\\Cases"},
        {"C:\\ToukiDat.zmd", "C:\\"},
        {"A.zmd", ""},
        {"\\A.zmd", "\\"},
        {"D:\\表\\A.zmd", "D:\\表"},
        {"D:\\Cases\\表.zmd", "D:\\Cases"},
        {"D:/x/y.ini", "D:/x"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The buffer starts as "junk" so a case that leaves it untouched fails, instead of passing
        // by luck on an empty buffer. The 表 cases check that a trail byte equal to a backslash is
        // not taken as a separator. A drive root keeps its backslash ("C:\\"), and a bare name
        // gives "".
        char out[260] = "junk";
        I_GETONLYPATH(out, c.path);
        EXPECT_STREQ(out, c.folder);
    }
    // A null path also clears the buffer, here with a small one.
    char out[8] = "junk";
    I_GETONLYPATH(out, nullptr);
    EXPECT_STREQ(out, "");
}

// A chooser as the notes derive them: its own filter, extension and folder.
class TZmdChooser : public I_OpenFile {
public:
    // The filter is pairs of NUL-separated strings. The literal's own terminator supplies the
    // closing double NUL.
    const char* Filter() override { return "Legal (*.zmd)\0*.zmd\0すべて (*.*)\0*.*\0"; }
    const char* DefExt() override { return "zmd"; }
    const char* InitDir() override { return "D:\\Cases"; }
};

TEST_F(BaseUtilTest, ChoosersAreAnsweredByTheScriptWithTheirFlagsAndHooks) {
    owl::ScriptedUser().AnswerFileDialog("D:\\Cases\\B.zmd");
    TZmdChooser chooser;
    char path[260] = "A.zmd";
    // A non-zero result means the script answered, and the answer replaces the buffer. The host
    // record holds the start name, InitDir, DefExt and the save flags as decimal text.
    EXPECT_NE(chooser.GetSaveName(nullptr, path, sizeof path), 0);
    EXPECT_STREQ(path, "D:\\Cases\\B.zmd");
    auto saves = hostenv::CallsNamed("I_OpenFile::GetSaveName");
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].args,
              (std::vector<std::string>{"A.zmd", "D:\\Cases", "zmd", std::to_string(0x8242E)}));

    // The base chooser's defaults: no start folder and the extension "*". An empty scripted answer
    // is a cancel and gives 0, and the open flags are recorded as the fourth argument.
    I_OpenFile plain;
    EXPECT_EQ(plain.OpenFlags(), 0x81C2Cu);
    EXPECT_EQ(plain.SaveFlags(), 0x8242Eu);
    EXPECT_EQ(plain.InitDir(), nullptr);
    EXPECT_STREQ(plain.DefExt(), "*");
    owl::ScriptedUser().AnswerFileDialog("");  // cancel
    char start[260] = "C:\\ToukiDat.zmd";
    EXPECT_EQ(plain.GetOpenName(nullptr, start, sizeof start), 0);
    EXPECT_EQ(hostenv::CallsNamed("I_OpenFile::GetOpenName").at(0).args.at(3), std::to_string(0x81C2C));
}

class Collect : public I_FileList {
public:
    using I_FileList::I_FileList;
    // Filled by AddFile in the order the scanner reports paths.
    std::vector<std::string> paths;
    void AddFile(const char* path) override { paths.push_back(path); }
};

TEST_F(BaseUtilTest, FileListReportsMatchingNamesInOrderByMode) {
    Write("C:\\B\\b.hei", "2");
    Write("C:\\B\\A.HEI", "1");
    Write("C:\\B\\x.txt", "3");
    fs::create_directories(win::MapPath("C:\\B\\DIR.HEI"));
    // Mode 2 reports only files, so the folder DIR.HEI is skipped. The pattern matches b.hei, so
    // case is ignored. Mode 0 also counts the folder (3), accepts a trailing backslash, and a
    // missing folder gives 0.
    Collect files("C:\\B", 2, "*.HEI");
    EXPECT_EQ(files.Run(), 2);
    EXPECT_EQ(files.paths, (std::vector<std::string>{"C:\\B\\A.HEI", "C:\\B\\b.hei"}));
    Collect all("C:\\B\\", 0, "*.HEI");
    EXPECT_EQ(all.Run(), 3);
    Collect none("C:\\NOFOLDER", 2, "*.HEI");
    EXPECT_EQ(none.Run(), 0);
}

TEST_F(BaseUtilTest, FolderCopyMergesAndRemoveDeletesTheTree) {
    Write("C:\\SRC\\a.txt", "new");
    Write("C:\\SRC\\sub\\b.txt", "b");
    Write("C:\\DST\\a.txt", "old");
    Write("C:\\DST\\only.txt", "kept");
    // The copy merges: a same-named file is overwritten, subfolders are copied and files only in
    // the target stay. It gives 1 on success and 0 for a missing or empty source.
    EXPECT_EQ(I_DIRCOPY("C:\\SRC", "C:\\DST"), 1);
    EXPECT_EQ(Read("C:\\DST\\a.txt"), "new");
    EXPECT_EQ(Read("C:\\DST\\sub\\b.txt"), "b");
    EXPECT_EQ(Read("C:\\DST\\only.txt"), "kept");
    EXPECT_EQ(I_DIRCOPY("C:\\MISSING", "C:\\DST"), 0);
    EXPECT_EQ(I_DIRCOPY("", "C:\\DST"), 0);

    // Removal takes the whole target tree and leaves the source alone.
    EXPECT_EQ(I_DIRRM("C:\\DST"), 1);
    EXPECT_FALSE(fs::exists(win::MapPath("C:\\DST")));
    EXPECT_TRUE(fs::exists(win::MapPath("C:\\SRC\\a.txt")));
    EXPECT_EQ(I_DIRRM(""), 0);
    EXPECT_EQ(I_DIRRM(nullptr), 0);
}

TEST_F(BaseUtilTest, FolderSizeCountsEveryFileOfTheTree) {
    EXPECT_EQ(I_DIRSIZE("C:\\SIZE"), 0u);  // missing
    fs::create_directories(win::MapPath("C:\\SIZE\\empty"));
    EXPECT_EQ(I_DIRSIZE("C:\\SIZE"), 0u);  // folders only
    Write("C:\\SIZE\\a.db", "12345");
    Write("C:\\SIZE\\sub\\b.db", "678");
    // Only file bytes count, across subfolders: 5 + 3 = 8.
    EXPECT_EQ(I_DIRSIZE("C:\\SIZE"), 8u);
    EXPECT_EQ(I_DIRSIZE(""), 0u);
    EXPECT_EQ(I_DIRSIZE(nullptr), 0u);
}

TEST_F(BaseUtilTest, AutoMessageIsShownAndRecorded) {
    // With no scripted answer the message still returns IDOK. The host record keeps its first
    // argument as the text "500".
    EXPECT_EQ(I_AUTOMSG(500, "マークして下さい。", "エラー"), IDOK);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].caption, "エラー");
    EXPECT_EQ(hostenv::CallsNamed("I_AUTOMSG").at(0).args.at(0), "500");
}

}  // namespace
