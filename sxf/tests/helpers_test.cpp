// Tests of the file helpers and the command-line grammar of sxfexport.
#include <gtest/gtest.h>

#include "karvo_testing/host_root.h"
#include "sxf/CommandLine.h"
#include "sxf/FileHelpers.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

TEST(FileHelpers, PathParts) {
    struct Case { const char* path; const char* dir; const char* ext; };
    const Case cases[] = {
        {"C:\\A\\B.SFC", "C:\\A", "SFC"},
        {"C:\\A.B\\C", "C:\\A.B", ""},  // the period is in a folder name
        {"/x/a.b/c", "/x/a.b", ""},
        {"name.", "", ""},              // nothing after the period
        {"name", "", ""},
        {"C:\\表\\x.p21", "C:\\表", "p21"},  // 表 ends in 0x5C, which is no separator
    };
    for (const Case& c : cases) {
        std::string dir, ext;
        DirectoryOf(c.path, dir);
        ExtensionOf(c.path, ext);
        EXPECT_EQ(dir, c.dir) << c.path;
        EXPECT_EQ(ext, c.ext) << c.path;
    }
}

TEST(FileHelpers, TrimRightAndBackslash) {
    struct Case { std::string in, out; };
    const Case cases[] = {{"ア ", "ア"}, {"   ", ""}, {"a　", "a　"}, {"ab", "ab"}, {"", ""}};
    for (const Case& c : cases) {
        std::string s = c.in;
        TrimRight(s);
        EXPECT_EQ(s, c.out);
    }
    std::string a = "C:\\X", b = "C:\\X\\", e, t = "C:\\表";
    AppendBackslash(a);
    AppendBackslash(b);
    AppendBackslash(e);
    AppendBackslash(t);
    EXPECT_EQ(a, "C:\\X\\");
    EXPECT_EQ(b, "C:\\X\\");
    EXPECT_EQ(e, "");
    EXPECT_EQ(t, "C:\\表\\");  // the trail byte 0x5C of 表 is not a separator
}

TEST(FileHelpers, ExistenceAndReadOnly) {
    karvo_testing::TempHostRoot root;
    root.WriteFile("drives/c/D/f.txt", "x");
    EXPECT_TRUE(FileExists("C:\\D\\F.TXT"));
    EXPECT_FALSE(FileExists("C:\\D"));
    EXPECT_TRUE(DirectoryExists("C:\\d"));
    EXPECT_FALSE(DirectoryExists("C:\\D\\f.txt"));
    EXPECT_FALSE(IsReadOnlyFile("C:\\D\\f.txt"));
    ASSERT_TRUE(SetFileAttributes("C:\\D\\f.txt", FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(IsReadOnlyFile("C:\\D\\f.txt"));
    EXPECT_FALSE(IsReadOnlyFile("C:\\D\\none.txt"));
}

TEST(CommandLineTest, Grammar) {
    karvo_testing::TempHostRoot root;
    ASSERT_TRUE(CreateDirectory("C:\\WORK"));
    ASSERT_TRUE(SetCurrentDirectory("C:\\WORK"));
    struct Case {
        std::vector<const char*> args;
        bool usable;
        int format;
    };
    const Case cases[] = {
        {{"s.drf", "d.sfc", "-FSFC"}, false, 1},                      // no -NT
        {{"s.drf", "d.sfc", "-fp21", "-nt"}, true, 2},                // case does not matter
        {{"s.drf", "d.sfc", "/FSFC", "/NT"}, true, 1},                // "/" options
        {{"s.drf", "d.sfc", "-F", "-FSFC", "-NT"}, false, 1},         // a two-character option
        {{"s.drf", "d.sfc", "-Qx", "-FSFC", "-NT"}, false, 1},        // an unknown option
        {{"s.drf", "d.sfc", "-FDXF", "-NT"}, false, 0},               // format not set
        {{"s.drf", "d.sfc", "-FSFC", "-FP21", "-NT"}, true, 2},       // the last -F wins
        {{"s.drf", "d.sfc", "-FSFC", "-NX", "-NT"}, true, 1},         // -NX neither sets nor spoils
        {{"s.drf", "d.sfc", "-F", "SFC", "-NT"}, false, 0},           // values are not separate arguments
        {{"s.drf", "d.sfc", "FSFC", "-NT"}, false, 0},                // no leading "-" or "/"
        {{"s.drf"}, false, 0},                                        // no destination
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"sxfexport"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        CommandLine cl;
        EXPECT_EQ(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), cl), c.usable) << c.args.size();
        EXPECT_EQ(cl.format, c.format);
    }
    CommandLine cl;
    const char* argv[] = {"sxfexport", "s.drf", "D:\\OUT\\d.sfc", "-PSET.INI", "-L\\R\\rep.ini", "-FSFC", "-NTX"};
    ASSERT_TRUE(ParseCommandLine(7, argv, cl));
    EXPECT_EQ(cl.source, "C:\\WORK\\s.drf");
    EXPECT_EQ(cl.destination, "D:\\OUT\\d.sfc");
    EXPECT_EQ(cl.settings, "C:\\WORK\\SET.INI");
    EXPECT_EQ(cl.report, "\\R\\rep.ini");
    EXPECT_EQ(cl.caption, "SXF書き出し");
}

// Relative names join the current folder after its last character: a folder
// whose name ends in 表, ソ or 申 (second byte 0x5C) is no folder ending in a
// separator. Drive folders join with "\", folders of this machine outside the
// drives (named in CP932 or in UTF-8, "ト" ending in a lead byte) with "/".
TEST(CommandLineTest, RelativeNamesJoinTheCurrentFolderWhateverItsLastCharacter) {
    karvo_testing::TempHostRoot root;
    const std::string outside = (root.path() / "lin").string();
    struct Case {
        std::string folder;  // the current folder, as GetCurrentDirectory gives it
        std::string joined;  // the folder as names join it
    };
    const Case cases[] = {
        {"C:\\成果表", "C:\\成果表\\"},
        {"C:\\試験表ソ", "C:\\試験表ソ\\"},
        {"C:\\申", "C:\\申\\"},
        {"C:\\", "C:\\"},
        {outside + "/成果表", outside + "/成果表/"},
        {outside + "/申", outside + "/申/"},
        {outside + "/" + reinterpret_cast<const char*>(u8"ドキュメント"),
         outside + "/" + reinterpret_cast<const char*>(u8"ドキュメント") + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::error_code ec;
        std::filesystem::create_directories(win::MapPath(c.folder), ec);
        ASSERT_TRUE(SetCurrentDirectory(c.folder.c_str()));
        char buf[4096];
        ASSERT_EQ(std::string(buf, GetCurrentDirectory(sizeof buf, buf)), c.folder);
        const char* argv[] = {"sxfexport", "s.drf", "出力.SFC", "-P設定.INI", "-LREP1.INI", "-FSFC", "-NT"};
        CommandLine cl;
        ASSERT_TRUE(ParseCommandLine(7, argv, cl));
        EXPECT_EQ(cl.source, c.joined + "s.drf");
        EXPECT_EQ(cl.destination, c.joined + "出力.SFC");
        EXPECT_EQ(cl.settings, c.joined + "設定.INI");
        EXPECT_EQ(cl.report, c.joined + "REP1.INI");
    }
}

TEST(CommandLineTest, FilesMustBeDistinct) {
    karvo_testing::TempHostRoot root;
    root.WriteFile("drives/c/s.drf", "x");
    struct Case { const char* src; const char* dst; const char* set; const char* rep; bool distinct; };
    const Case cases[] = {
        {"C:\\s.drf", "C:\\d.sfc", "C:\\s.ini", "C:\\r.ini", true},
        {"C:\\s.drf", "C:\\S.DRF", "", "", false},      // the destination is the source
        {"C:\\s.drf", "C:\\d.sfc", "", "c:\\s.drf", false},  // the report is the source
        {"C:\\s.drf", "C:\\d.sfc", "C:\\s.ini", "C:\\s.ini", false},
        {"C:\\s.drf", "C:\\d.sfc", "", "C:\\d.sfc", false},
    };
    for (const Case& c : cases) {
        CommandLine cl;
        cl.source = c.src, cl.destination = c.dst, cl.settings = c.set, cl.report = c.rep;
        EXPECT_EQ(NamesDistinctFiles(cl), c.distinct) << c.dst << " " << c.rep;
    }
}

}  // namespace
