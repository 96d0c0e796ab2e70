// karvo and the terminal's locale, end to end: under a UTF-8 locale a path
// typed in UTF-8 reaches the same files as its CP932 bytes do under the C
// locale, and the paths karvo prints are UTF-8 there and the bytes as they
// are under C. Names hold 表 and ソ, whose second CP932 byte is 0x5C. A
// character CP932 lacks is refused before anything is done; folders of this
// machine named in UTF-8 (the desktop's, the host root's) keep their names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bindervault/mgmt_fixture.h"
#include "karvo_run.h"
#include "win/files.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

// Literals here are CP932; a terminal types them in UTF-8.
std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }
std::string U8(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

const std::vector<std::string> kUtf8Terminal = {"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"};
const std::vector<std::string> kCLocale = {"LC_ALL=", "LC_CTYPE=", "LANG=C"};

// How a path is typed and how karvo shows it back.
struct Terminal {
    const char* name;
    std::vector<std::string> env;
    bool typed_utf8;
    bool shown_utf8;
    std::string Typed(const std::string& cp932) const { return typed_utf8 ? U(cp932) : cp932; }
    std::string Shown(const std::string& cp932) const { return shown_utf8 ? U(cp932) : cp932; }
};
const Terminal kTerminals[] = {
    {"UTF-8 typed under LANG=C.UTF-8", kUtf8Terminal, true, true},
    {"CP932 bytes under LANG=C", kCLocale, false, false},
    {"CP932 bytes under LANG=C.UTF-8", kUtf8Terminal, false, true},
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

// A VXR file the system named in CP932 is read from each terminal, and the
// summary names it in the terminal's code.
TEST_F(KarvoLocale, VxrReadFindsTheFileTypedEitherWay) {
    const std::string name = "図面 表/ソ.VXR";
    CopySampleVxr(Work() / name);
    for (const Terminal& t : kTerminals) {
        SCOPED_TRACE(t.name);
        env_ = t.env;
        ASSERT_EQ(Run({"vxr", "read", t.Typed(name)}), 0) << out_ << err_;
        EXPECT_EQ(out_.rfind(t.Shown(name) + ": result 0 (", 0), 0u) << out_;
    }
    EXPECT_EQ(Entries(Work()), (std::set<std::string>{"図面 表", "out.txt", "err.txt"}));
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

}  // namespace
