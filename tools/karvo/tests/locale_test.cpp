// karvo and the terminal's locale, end to end: under a UTF-8 locale a path
// typed in UTF-8 reaches the same files as its CP932 bytes do under the C
// locale, and the paths karvo prints are UTF-8 under either locale. Names hold 表 and ソ, whose second CP932
// byte is 0x5C. A character CP932 lacks is refused before anything is done. The system's names (below the
// drive folders) are CP932 on disk; every other folder of this machine keeps the names typed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bindervault/mgmt_fixture.h"
#include "karvo_run.h"
#include "karvo_testing/python.h"
#include "win/files.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

// Literals here are CP932; a terminal types them in UTF-8.
std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }
std::string U8(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

const std::vector<std::string> kUtf8Terminal = {"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"};
const std::vector<std::string> kCLocale = {"LC_ALL=", "LC_CTYPE=", "LANG=C"};

// How a path is typed, and how karvo shows it back: in UTF-8, whatever the
// locale.
struct Terminal {
    const char* name;
    std::vector<std::string> env;
    bool typed_utf8;
    std::string Typed(const std::string& cp932) const { return typed_utf8 ? U(cp932) : cp932; }
    std::string Shown(const std::string& cp932) const { return U(cp932); }
};
const Terminal kTerminals[] = {
    {"UTF-8 typed under LANG=C.UTF-8", kUtf8Terminal, true},
    {"CP932 bytes under LANG=C", kCLocale, false},
    {"CP932 bytes under LANG=C.UTF-8", kUtf8Terminal, false},
};

std::set<std::string> Entries(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KarvoLocale : public KarvoRun {
protected:
    fs::path Work() const { return root_.path() / "work"; }
    void CopySampleVxr(const fs::path& to) {
        fs::create_directories(to.parent_path());
        fs::copy_file(fs::path(KARVO_SOURCE_DIR) / "vxr" / "samples" / "sample.vxr", to);
    }
    // Runs dxf_colours.py (beside this test) with ARGS under python3-ezdxf;
    // its exit code, standard output in `out`.
    int DxfColours(const std::string& args, std::string& out) {
        const fs::path file = root_.path() / "python.txt";
        const std::string cmd = "'" + karvo_testing::Python3() + "' '" + KARVO_SOURCE_DIR +
                                "/tools/karvo/tests/dxf_colours.py' " + args + " > '" + file.string() + "'";
        const int status = std::system(cmd.c_str());
        out = Read(file);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
};

// Healthy main data under C:\測量 成果表\ソフト表 check clean from each
// terminal, and the header names the folder in the terminal's code.
TEST_F(KarvoLocale, BindfixCheckFindsTheDataTypedEitherWay) {
    const std::string data = "C:\\測量 成果表\\ソフト表";
    ASSERT_TRUE(bindervault::BuildTree(data, bindervault::DataKind::Main, bindervault::Fault::None));
    for (const Terminal& t : kTerminals) {
        SCOPED_TRACE(t.name);
        env_ = t.env;
        ASSERT_EQ(Run({"bindfix", "check", t.Typed(data)}), 0) << out_ << err_;
        EXPECT_EQ(out_.rfind("main data " + t.Shown(data) + ", working copy ", 0), 0u) << out_;
        EXPECT_NE(out_.find("check (categories 0):\n  " + U("異常なし") + "\n"), std::string::npos) << out_;
    }
}

// The registration data go to the one file C:\ZMD\申請 表\表参道ソレイユ.ZMD
// from each terminal; the line naming it is in the terminal's code.
TEST_F(KarvoLocale, UnitregoutWritesTheFileTypedEitherWay) {
    const std::string out = "C:\\ZMD\\申請 表\\表参道ソレイユ.ZMD";
    const fs::path file = root_.DriveC() / "ZMD" / "申請 表" / "表参道ソレイユ.ZMD";
    for (const Terminal& t : kTerminals) {
        SCOPED_TRACE(t.name);
        env_ = t.env;
        fs::remove(file);
        ASSERT_EQ(Run({"unitregout", "--binder", "C:\\BINDERS\\MAISON", "--sample", "--out", t.Typed(out)}),
                  0)
            << out_ << err_;
        EXPECT_NE(out_.find("  ZMD file: " + t.Shown(out) + " (" + t.Shown(file.string()) + ")\n"),
                  std::string::npos)
            << out_;
        EXPECT_TRUE(fs::is_regular_file(file));
        EXPECT_EQ(Entries(root_.DriveC() / "ZMD"), std::set<std::string>{"申請 表"});
        EXPECT_EQ(Entries(file.parent_path()), std::set<std::string>{"表参道ソレイユ.ZMD"});
    }
}

// A VXR file the system named in CP932 below drive C is read through a Linux
// path into the drive from each terminal, and the summary names it in the
// terminal's code.
TEST_F(KarvoLocale, VxrReadFindsTheFileTypedEitherWay) {
    const std::string name = "図面 表/ソ.VXR";
    CopySampleVxr(root_.DriveC() / name);
    const std::string path = "../drives/c/" + name;
    for (const Terminal& t : kTerminals) {
        SCOPED_TRACE(t.name);
        env_ = t.env;
        ASSERT_EQ(Run({"vxr", "read", t.Typed(path)}), 0) << out_ << err_;
        EXPECT_EQ(out_.rfind(t.Shown(path) + ": result 0 (", 0), 0u) << out_;
    }
    EXPECT_EQ(Entries(root_.DriveC() / "図面 表"), std::set<std::string>{"ソ.VXR"});
    EXPECT_EQ(Entries(Work()), (std::set<std::string>{"out.txt", "err.txt"}));
}

// A character CP932 lacks cannot reach the system: the run stops before
// anything is made and says which character it is.
TEST_F(KarvoLocale, ACharacterCp932LacksIsRefusedAndNothingIsDone) {
    env_ = kUtf8Terminal;
    const struct {
        std::vector<std::string> args;
        std::string refused, character, code;
        fs::path untouched;
    } cases[] = {
        {{"unitregout", "--binder", "C:\\BINDERS\\MAISON", "--sample", "--out", U8(u8"C:\\ZMD\\𠮷野 表.ZMD")},
         U8(u8"C:\\ZMD\\𠮷野 表.ZMD"),
         U8(u8"𠮷"),
         "U+20BB7",
         root_.DriveC() / "BINDERS"},
        {{"binder", "new", U8(u8"C:\\BINDERS\\ソ😀")},
         U8(u8"C:\\BINDERS\\ソ😀"),
         U8(u8"😀"),
         "U+1F600",
         root_.DriveC() / "BINDERS"},
        {{"vxr", "write", U8(u8"現場①₩.vxr")}, U8(u8"現場①₩.vxr"), U8(u8"₩"), "U+20A9", Work()},
        // CP932 bytes that are also well-formed UTF-8 are UTF-8 here: "ﾃｰ" reads
        // as U+00F0, which CP932 lacks (under LANG=C they pass as they are).
        {{"binder", "new", "C:\\BINDERS\\ﾃｰ"}, "C:\\BINDERS\\ﾃｰ", "ﾃｰ", "U+00F0", root_.DriveC() / "BINDERS"},
    };
    // What the run might have made, without the run's own output files.
    const auto made = [](const fs::path& folder) {
        std::set<std::string> names = Entries(folder);
        names.erase("out.txt"), names.erase("err.txt");
        return names;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused);
        const std::set<std::string> before = made(c.untouched);
        EXPECT_EQ(Run(c.args), 2);
        EXPECT_EQ(err_, "karvo: cannot pass on the argument '" + c.refused +
                            "': the system's code page CP932 (Shift-JIS) has no " + c.character + " (" +
                            c.code + "); nothing was done\n");
        EXPECT_EQ(out_, "");
        EXPECT_EQ(made(c.untouched), before);
        EXPECT_FALSE(fs::exists(root_.DriveC() / "ZMD"));
    }
}

// Which locale counts is the one the C library takes for characters:
// LC_ALL, else LC_CTYPE, else LANG; a locale this machine lacks counts by the
// code set its name gives. C, POSIX and no locale pass the bytes as typed.
TEST_F(KarvoLocale, TheLocaleOfCharactersDecides) {
    const struct {
        std::vector<std::string> env;
        bool converted;
    } cases[] = {
        {{"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"}, true},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=C.utf8"}, true},
        {{"LC_ALL=", "LC_CTYPE=C.UTF-8", "LANG=C"}, true},
        {{"LC_ALL=C.UTF-8", "LC_CTYPE=C", "LANG=C"}, true},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=xx_NOWHERE.UTF-8"}, true},
        {{"LC_ALL=C", "LC_CTYPE=C.UTF-8", "LANG=C.UTF-8"}, false},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=POSIX"}, false},
        {{"LC_ALL=", "LC_CTYPE=", "LANG="}, false},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=xx_NOWHERE.ISO-8859-1"}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string folder = "C:\\BINDERS\\" + std::to_string(++n);
        SCOPED_TRACE(c.env[0] + " " + c.env[1] + " " + c.env[2]);
        env_ = c.env;
        ASSERT_EQ(Run({"binder", "new", folder + "\\" + U("表")}), 0) << err_;
        EXPECT_EQ(Entries(root_.DriveC() / "BINDERS" / std::to_string(n)),
                  std::set<std::string>{c.converted ? "表" : U("表")});
    }
}

// Folders this machine named in UTF-8 (as a desktop names ~/ダウンロード) are
// found by the name the terminal shows: a file there is read, and a new one
// is written there under the name typed.
TEST_F(KarvoLocale, AFolderNamedInUtf8KeepsItsName) {
    env_ = kUtf8Terminal;
    const std::string folder = U("ダウンロード");
    CopySampleVxr(Work() / folder / U("表.VXR"));
    ASSERT_EQ(Run({"vxr", "read", folder + "/" + U("表.VXR")}), 0) << out_ << err_;
    EXPECT_EQ(out_.rfind(folder + "/" + U("表.VXR") + ": result 0 (", 0), 0u) << out_;
    ASSERT_EQ(Run({"vxr", "write", folder + "/" + U("新規 表.VXR")}), 0) << out_ << err_;
    EXPECT_EQ(Entries(Work() / folder), (std::set<std::string>{U("表.VXR"), U("新規 表.VXR")}));
    EXPECT_EQ(Read(Work() / folder / U("新規 表.VXR")).substr(0, 10), "VER,1.01\r\n");
}

// The host root is this machine's folder: given in UTF-8 it is made and used
// under that name, as $KARVO_ROOT would name it, and a path below one of its
// drives is shown whole in UTF-8, its root's part and its CP932 names alike.
TEST_F(KarvoLocale, AHostRootNamedInUtf8KeepsItsName) {
    env_ = kUtf8Terminal;
    const fs::path root = root_.path() / U("作業 表") / "root";
    ASSERT_EQ(Run({"--root", root.string(), "unitregout", "--binder", "C:\\BINDERS\\MAISON", "--sample",
                   "--out", U("C:\\ZMD\\表.ZMD")}),
              0)
        << out_ << err_;
    const fs::path file = root / "drives" / "c" / "ZMD" / "表.ZMD";
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_NE(out_.find("  ZMD file: " + U("C:\\ZMD\\表.ZMD") + " (" + root.string() + "/drives/c/ZMD/" +
                        U("表.ZMD") + ")\n"),
              std::string::npos)
        << out_;
}

// What a user makes with Linux paths named in Japanese in the folder karvo
// runs in: one file or folder a road, relative paths with "./" and bare.
struct Road {
    std::vector<std::string> args;  // as typed (CP932 literals, typed in UTF-8)
    std::string made;               // the name of what the road makes
    std::string said;               // what karvo prints about it
};
const Road kRoads[] = {
    {{"convert", "dxf2draft", "./現況図表.dxf", "./現況図表.drf"}, "現況図表.drf", "wrote ./現況図表.drf\n"},
    {{"convert", "draft2dxf", "./現況図表.drf", "戻り表ソ.dxf"}, "戻り表ソ.dxf", "wrote 戻り表ソ.dxf\n"},
    {{"vxr", "write", "./新規 表ソ.VXR"}, "新規 表ソ.VXR", "./新規 表ソ.VXR: written in mode 2: result 0 ("},
    {{"draft", "sample", "見本表.drf"}, "見本表.drf", "wrote 見本表.drf\n"},
    {{"note", "18", "--binder", "C:\\BINDERS\\B", "--png", "./単位表.png"},
     "単位表.png",
     "note picture: ./単位表.png\n"},
    {{"clip", "copy", "--out", "./切取表"}, "切取表", "written to ./切取表/clip.emf\n"},
};

// The roads under a UTF-8 terminal, from a DXF python3-ezdxf writes, in a
// folder of this machine and in a folder below drive C. The first keeps the
// names typed (UTF-8) on disk, the second holds the system's names (CP932),
// which the system finds by C:\ROADS\...; karvo prints the paths as typed
// in both, and ezdxf reads the DXF written back under its name on disk.
TEST_F(KarvoLocale, LinuxPathsAreSpelledOnDiskByTheWorldTheyLieIn) {
    if (!karvo_testing::PythonHasModule("ezdxf")) GTEST_SKIP() << "python3-ezdxf is not installed";
    env_ = kUtf8Terminal;
    ASSERT_EQ(Run({"binder", "new", "--building", "C:\\BINDERS\\B"}), 0) << out_ << err_;
    const struct {
        const char* place;
        fs::path folder;
        bool system;
    } places[] = {
        {"a folder of this machine", Work() / "roads", false},
        {"a folder below drive C", root_.DriveC() / "ROADS", true},
    };
    for (const auto& p : places) {
        SCOPED_TRACE(p.place);
        const auto on_disk = [&](const std::string& name) { return p.system ? name : U(name); };
        fs::create_directories(p.folder);
        cwd_ = p.folder;
        std::string said;
        ASSERT_EQ(DxfColours("make '" + (p.folder / on_disk("現況図表.dxf")).string() + "'", said), 0)
            << said;
        std::set<std::string> made = {on_disk("現況図表.dxf")};
        for (const Road& road : kRoads) {
            SCOPED_TRACE(road.made);
            std::vector<std::string> typed;
            for (const std::string& a : road.args) typed.push_back(U(a));
            ASSERT_EQ(Run(typed), 0) << out_ << err_;
            EXPECT_NE(out_.find(U(road.said)), std::string::npos) << out_;
            made.insert(on_disk(road.made));
        }
        EXPECT_EQ(Entries(p.folder), made);
        std::string colours;
        ASSERT_EQ(DxfColours("read '" + (p.folder / on_disk("戻り表ソ.dxf")).string() + "'", colours), 0)
            << colours;
        EXPECT_EQ(colours, "LINE 1\nLINE 3\nLINE 5\nLINE 7\nTEXT 4\n");
    }
    // The system's names are found by their Windows paths, typed in UTF-8 too.
    for (const Road& road : kRoads)
        EXPECT_TRUE(fs::exists(win::MapPath("C:\\ROADS\\" + road.made))) << road.made;
    cwd_.clear();
    ASSERT_EQ(Run({"convert", "dxf2draft", U("C:\\ROADS\\戻り表ソ.dxf"), U("C:\\ROADS\\再読込.drf")}), 0)
        << out_ << err_;
    EXPECT_TRUE(fs::is_regular_file(root_.DriveC() / "ROADS" / "再読込.drf"));
    ASSERT_EQ(Run({"emf", "show", U("C:\\ROADS\\切取表\\clip.emf")}), 0) << out_ << err_;
    EXPECT_EQ(out_.rfind(U("C:\\ROADS\\切取表\\clip.emf") + ": ", 0), 0u) << out_;
}

// A character CP932 lacks may stand in a new file's name of this machine;
// below a drive folder it is refused, and nothing is made.
TEST_F(KarvoLocale, ACharacterCp932LacksIsRefusedOnlyBelowADrive) {
    env_ = kUtf8Terminal;
    ASSERT_EQ(Run({"binder", "new", "--building", "C:\\BINDERS\\B"}), 0) << out_ << err_;
    const std::string png = U8(u8"./図😀.png");
    ASSERT_EQ(Run({"note", "18", "--binder", "C:\\BINDERS\\B", "--png", png}), 0) << out_ << err_;
    EXPECT_NE(out_.find("note picture: " + png + "\n"), std::string::npos) << out_;
    const fs::path written = Work() / U8(u8"図😀.png");
    EXPECT_EQ(Read(written).substr(1, 3), "PNG");
    const std::string below = root_.DriveC().string() + U8(u8"/現場😀.vxr");
    const std::string refused = "karvo: cannot pass on the argument '" + below +
                                "': the system's code page CP932 (Shift-JIS) has no " + U8(u8"😀") +
                                " (U+1F600); nothing was done\n";
    const std::set<std::string> before = Entries(root_.DriveC());
    EXPECT_EQ(Run({"vxr", "write", below}), 2);
    EXPECT_EQ(err_, refused);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(Entries(root_.DriveC()), before);
}

// A host root inside a folder named in UTF-8 (as ~/ドキュメント is): Linux
// paths into its drive reach the system's names there, whether they start at
// the root or inside the drive, and karvo prints them as typed.
TEST_F(KarvoLocale, LinuxPathsIntoTheDriveOfARootInAUtf8Folder) {
    env_ = kUtf8Terminal;
    const fs::path root = root_.path() / U("ドキュメント") / "karvo-root";
    const std::string drive = root.string() + "/drives/c/";
    const auto at_root = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--root", root.string()});
        return Run(args);
    };
    ASSERT_EQ(at_root({"unitregout", "--binder", "C:\\BINDERS\\MAISON", "--sample", "--out",
                       U("C:\\ZMD\\申請 表\\表ソ.ZMD")}),
              0)
        << out_ << err_;
    ASSERT_TRUE(fs::is_regular_file(root / "drives" / "c" / "ZMD" / "申請 表" / "表ソ.ZMD"));
    const std::string csv = U("交換変数,交換値,");
    ASSERT_EQ(at_root({"zmd", "show", drive + U("ZMD/申請 表/表ソ.ZMD")}), 0) << err_;
    EXPECT_EQ(out_.rfind(csv, 0), 0u) << out_;
    cwd_ = root / "drives" / "c" / "ZMD";
    ASSERT_EQ(at_root({"zmd", "show", U("申請 表/表ソ.ZMD")}), 0) << err_;
    EXPECT_EQ(out_.rfind(csv, 0), 0u) << out_;
    cwd_.clear();
    ASSERT_EQ(at_root({"binder", "new", U("C:\\BINDERS\\表示ソ")}), 0) << out_ << err_;
    ASSERT_EQ(at_root({"binder", "show", drive + U("BINDERS/表示ソ")}), 0) << err_;
    EXPECT_EQ(
        out_.rfind("binder " + U("C:\\BINDERS\\表示ソ") + " (" + drive + U("BINDERS/表示ソ") + ")\n", 0), 0u)
        << out_;
}

// An answer script that is not there is named as typed, the loader's reason
// too: the whole message is UTF-8.
TEST_F(KarvoLocale, AMissingScriptIsNamedAsTyped) {
    env_ = kUtf8Terminal;
    ASSERT_EQ(Run({"binder", "new", "--building", "C:\\BINDERS\\B"}), 0) << out_ << err_;
    const std::string script = U("./無い答え表.txt");
    const struct {
        std::vector<std::string> args;
        std::string said;
    } cases[] = {
        {{"--script", script, "hostenv"}, "karvo: script " + script + ": cannot read " + script + "\n"},
        {{"note", "18", "--binder", "C:\\BINDERS\\B", "--script", script},
         "karvo note: " + script + ": cannot read " + script + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(Run(c.args), 2);
        EXPECT_EQ(err_, c.said);
    }
}

// The system's names are shown as the names they are, also those whose
// CP932 bytes happen to be well-formed UTF-8 ("ﾃｽﾄ表" is, as "ýĕ\\").
TEST_F(KarvoLocale, SystemNamesAreShownAsTheNamesTheyAre) {
    env_ = kUtf8Terminal;
    for (const std::string name : {"ﾃｽﾄ表", "ﾐ表"}) {
        SCOPED_TRACE(U(name));
        ASSERT_EQ(Run({"binder", "new", U("C:\\BINDERS\\" + name)}), 0) << out_ << err_;
        EXPECT_EQ(out_, "sample binder written to " + U("C:\\BINDERS\\" + name) + " (" +
                            root_.DriveC().string() + "/BINDERS/" + U(name) + ")\n");
        EXPECT_TRUE(fs::is_directory(root_.DriveC() / "BINDERS" / name));
    }
}

// A path the command hands to the system as a Windows path (`emf record`):
// a relative one is the system's, taken from C:\, and gets its CP932 name
// there; a Linux path into the host root's own folders keeps the name typed.
TEST_F(KarvoLocale, AWindowsPathArgumentIsTheSystemsUnlessItIsALinuxPath) {
    env_ = kUtf8Terminal;
    const fs::path linux_file = Work() / U("記録 表.emf");
    const struct {
        std::string typed;
        fs::path file;
        std::string said;
    } cases[] = {
        {U("記録表.emf"), root_.DriveC() / "記録表.emf",
         U("記録表.emf") + " (" + root_.DriveC().string() + "/" + U("記録表.emf") + ")\n"},
        {linux_file.string(), linux_file, linux_file.string() + " (" + linux_file.string() + ")\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_EQ(Run({"emf", "record", c.typed}), 0) << out_ << err_;
        EXPECT_EQ(out_, "emf: recorded the sample drawing into " + c.said);
        EXPECT_EQ(Read(c.file).substr(40, 4), " EMF");
    }
}

// A Windows-form path names the file under the host root's drive folders in
// every command, also in those that open their files themselves: writers
// make it there and nothing in the folder karvo runs in, readers read it
// there, and the line naming it shows where it is on disk. A relative one
// is the system's, taken from C:\.
TEST_F(KarvoLocale, AWindowsFormPathNamesTheFileInTheDriveFolders) {
    ASSERT_EQ(Run({"binder", "new", "--building", "C:\\BINDERS\\U"}), 0) << out_ << err_;
    const fs::path folder = root_.DriveC() / "図面 表";
    for (const Terminal& t : kTerminals) {
        SCOPED_TRACE(t.name);
        env_ = t.env;
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "手順表.txt") << "tab " << U("専有部分/既存") << "\n";
        std::ofstream(folder / "答え表.txt") << "msgbox | answer=YES\n";
        const auto typed = [&](const std::string& name) { return t.Typed("C:\\図面 表\\" + name); };
        const auto shown = [&](const std::string& name) { return t.Shown((folder / name).string()); };
        const struct {
            std::vector<std::string> args;
            std::string said;  // a line, or the start of one, of what karvo prints
            const char* made;  // what the step makes in the folder, or nullptr
        } steps[] = {
            {{"vxr", "write", typed("図面表.VXR"), "--mode", "0"},
             shown("図面表.VXR") + ": written in mode 0: result 0 (",
             "図面表.VXR"},
            {{"vxr", "copy", typed("図面表.VXR"), typed("写しソ.VXR"), "--mode", "0"},
             shown("写しソ.VXR") + ": written in mode 0: result 0 (",
             "写しソ.VXR"},
            {{"vxr", "read", typed("写しソ.VXR"), "--mode", "0"}, shown("写しソ.VXR") + ": result ", nullptr},
            {{"draft", "sample", typed("見本表.DRF")}, "wrote " + shown("見本表.DRF") + "\n", "見本表.DRF"},
            {{"draft", "dump", typed("見本表.DRF")}, "draft " + shown("見本表.DRF") + "\n", nullptr},
            {{"draft", "dump", t.Typed("図面 表\\見本表.DRF")},
             "draft " + shown("見本表.DRF") + "\n",
             nullptr},
            {{"draft", "breakdown", typed("見本表.DRF")},
             shown("見本表.DRF") + " left as it was (worked on a copy)\n",
             nullptr},
            {{"ptattr", "all", "--out", typed("点表")}, "written to " + shown("点表") + "\n", "点表"},
            {{"note", "18", "--binder", "C:\\BINDERS\\U", "--steps", typed("手順表.txt"), "--png",
              typed("一覧表.png")},
             "note picture: " + shown("一覧表.png") + "\n",
             "一覧表.png"},
            {{"--script", typed("答え表.txt"), "hostenv"},
             "host INI C:\\KARVO\\SYSTEM\\KARVO.INI (",
             nullptr},
            {{"unitregout", "--binder", "C:\\BINDERS\\MAISON", "--sample", "--out", typed("登記表.ZMD")},
             "  ZMD file: " + t.Shown("C:\\図面 表\\登記表.ZMD") + " (" + shown("登記表.ZMD") + ")\n",
             "登記表.ZMD"},
            {{"zmd", "show", typed("登記表.ZMD")}, U("交換変数,交換値,"), nullptr},
            {{"clip", "copy", "--out", typed("切り取り")},
             "written to " + shown("切り取り/clip.emf") + "\n",
             "切り取り"},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.args[0] + " " + step.args[1]);
            ASSERT_EQ(Run(step.args), 0) << out_ << err_;
            EXPECT_NE(out_.find(step.said), std::string::npos) << out_;
            if (step.made) {
                EXPECT_TRUE(fs::exists(folder / step.made)) << step.made;
            }
        }
        EXPECT_GT(fs::file_size(folder / "一覧表.png"), 1000u);
        EXPECT_EQ(Read(folder / "写しソ.VXR").rfind("VER,1.03\r\n", 0), 0u);
        EXPECT_EQ(Entries(Work()), (std::set<std::string>{"out.txt", "err.txt"}));
    }
}

// A relative path to binder management data is taken from the folder karvo
// runs in, in a drive folder and outside the drives alike.
TEST_F(KarvoLocale, BindfixCheckTakesARelativePathFromTheCurrentFolder) {
    ASSERT_TRUE(
        bindervault::BuildTree("C:\\現場表\\管理表", bindervault::DataKind::Main, bindervault::Fault::None));
    for (const Terminal& t : kTerminals) {
        SCOPED_TRACE(t.name);
        env_ = t.env;
        cwd_ = root_.DriveC() / "現場表";
        ASSERT_EQ(Run({"bindfix", "check", t.Typed("./管理表")}), 0) << out_ << err_;
        EXPECT_EQ(out_.rfind("main data " + t.Shown("C:\\現場表\\管理表") + ", working copy ", 0), 0u)
            << out_;
        EXPECT_NE(out_.find("check (categories 0):\n  " + U("異常なし") + "\n"), std::string::npos) << out_;

        // Outside the drives the names on disk are those typed; they are
        // shown in UTF-8 all the same.
        cwd_ = Work() / t.Typed("現場");
        fs::remove_all(cwd_);
        fs::create_directories(cwd_);
        fs::copy(root_.DriveC() / "現場表" / "管理表", cwd_ / t.Typed("管理表"), fs::copy_options::recursive);
        ASSERT_EQ(Run({"bindfix", "check", t.Typed("管理表")}), 0) << out_ << err_;
        const std::string on_disk = (cwd_ / t.Typed("管理表")).string();
        EXPECT_EQ(out_.rfind("main data " + (t.typed_utf8 ? on_disk : U(on_disk)) + ", working copy ", 0), 0u)
            << out_;
        EXPECT_NE(out_.find("check (categories 0):\n  " + U("異常なし") + "\n"), std::string::npos) << out_;
    }
    cwd_.clear();
}

// In folders desktops name in UTF-8 (the last byte of ト, ド, 量, 像 and 力
// is a CP932 lead byte) `vxr write` in mode 0 names its images in the folder
// joined by its "/", a copy keeps them so, and a read finds them under
// their own names.
TEST_F(KarvoLocale, ImagesOfAFileInAFolderNamedInUtf8) {
    for (const Terminal& t : {kTerminals[0], kTerminals[1]}) {
        for (const char8_t* name : {u8"ドキュメント", u8"ダウンロード", u8"測量", u8"画像", u8"出力"}) {
            const fs::path folder = Work() / U8(name);
            SCOPED_TRACE(std::string(t.name) + " " + folder.string());
            env_ = t.env;
            fs::create_directories(folder);
            const std::string pimg = "\nPIMG," + folder.string() + "/SAMPLE.BMP,";
            cwd_ = folder;
            ASSERT_EQ(Run({"vxr", "write", "s.vxr", "--mode", "0"}), 0) << out_ << err_;
            EXPECT_NE(Read(folder / "s.vxr").find(pimg), std::string::npos) << Read(folder / "s.vxr");
            EXPECT_EQ(Read(folder / "s.vxr").find("/\\"), std::string::npos);
            ASSERT_EQ(Run({"vxr", "copy", "s.vxr", "c.vxr", "--mode", "0"}), 0) << out_ << err_;
            EXPECT_NE(Read(folder / "c.vxr").find(pimg), std::string::npos) << Read(folder / "c.vxr");
            ASSERT_EQ(Run({"vxr", "read", "c.vxr", "--mode", "0", "--dump"}), 0) << out_ << err_;
            size_t named = 0;
            for (size_t at = 0; (at = out_.find(" name=SAMPLE.BMP rect=", at)) != std::string::npos; ++at)
                ++named;
            EXPECT_EQ(named, 2u) << out_;
            cwd_.clear();
            ASSERT_EQ(Run({"vxr", "write", "./" + folder.filename().string() + "/t.vxr", "--mode", "0"}), 0)
                << out_ << err_;
            EXPECT_NE(Read(folder / "t.vxr").find(pimg), std::string::npos) << Read(folder / "t.vxr");
        }
    }
}

}  // namespace
