// Names holding characters whose second byte is 0x5C, the code of "\" (表, ソ,
// 申, 構 and the like), end to end through karvo: a binder made in a folder so
// named keeps its files inside it, its plane-table files are listed, opened
// and deleted under their whole names, binder management data under such
// folders check and repair without losing a healthy binder, sxfexport names
// its file whole in the SXF header, and a DXF file in such a folder converts
// to a draft and back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "bindervault/bindervault_mgmt.h"
#include "bindervault/mgmt_fixture.h"
#include "karvo_run.h"
#include "karvo_testing/python.h"
#include "win/files.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

class KarvoBackslashNames : public KarvoRun {
protected:
    // Literals here are CP932; the terminal output is UTF-8.
    static std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }
    bool Shows(const std::string& cp932) const { return out_.find(U(cp932)) != std::string::npos; }
    std::string WorkFile(const std::string& name, const std::string& utf8_text) {
        const fs::path p = root_.path() / "work" / name;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << utf8_text;
        return p.string();
    }
    static std::set<std::string> Entries(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// The binder stand-in writes inside 測量表; the land note lists 表示.HEI and
// 申請用.HEI whole, starts the plane-table CAD on each by its whole name, and
// deleting the row of 表示 deletes that file only (示.HEI stays).
TEST_F(KarvoBackslashNames, ABinderAndItsPlaneTableFilesKeepTheirWholeNames) {
    ASSERT_EQ(Run({"binder", "new", "C:\\BINDERS\\測量表"}), 0) << out_;
    const fs::path binder = root_.DriveC() / "BINDERS" / "測量表";
    EXPECT_TRUE(fs::is_regular_file(binder / "info" / "binder.inf"));
    EXPECT_EQ(Entries(root_.DriveC() / "BINDERS"), std::set<std::string>{"測量表"});
    ASSERT_EQ(Run({"binder", "show", "C:\\BINDERS\\測量表"}), 0) << out_;

    for (const char* name : {"表示.HEI", "示.HEI", "申請用.HEI"}) std::ofstream(binder / name) << "x";
    // Rows in name order: 示, 自動退避1 (the sample's), 申請用, 表示.
    std::string steps = "tab 数値平板CAD/既存\n";
    for (int row = 0; row < 4; ++row) steps += "cursor " + std::to_string(row) + " 0\nopen\n";
    ASSERT_EQ(
        Run({"note", "16", "--binder", "C:\\BINDERS\\測量表", "--steps", WorkFile("open.txt", U(steps))}), 0)
        << out_;
    for (const char* name : {"示", "自動退避1", "申請用", "表示"})
        EXPECT_TRUE(Shows(std::string("KESLO.EXE ") + name + "\n")) << name << "\n" << out_;

    const std::string script = WorkFile("yes.txt", "msgbox | answer=YES\n");
    const std::string del = WorkFile("delete.txt", U("tab 数値平板CAD/既存\ncursor 3 0\nkey 46\n"));
    ASSERT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\測量表", "--steps", del, "--script", script}), 0)
        << out_;
    EXPECT_TRUE(Shows("] 表示 [")) << out_;
    EXPECT_FALSE(fs::exists(binder / "表示.HEI"));
    for (const char* kept : {"示.HEI", "申請用.HEI", "自動退避1.HEI"})
        EXPECT_TRUE(fs::exists(binder / kept)) << kept;
}

// Main data under 測量表 with a healthy binder in 成果表 and an unmanaged one in
// ソフト表: the check finds only the unmanaged folder, the repair registers it
// and removes nothing, and the check after it is clean.
TEST_F(KarvoBackslashNames, ManagementDataAndBinderFoldersSoNamedCheckAndRepairWhole) {
    const std::string data = "C:\\BINDERS\\測量表";
    ASSERT_TRUE(bindervault::BuildTree(data, bindervault::DataKind::Main, bindervault::Fault::None));
    fs::rename(win::MapPath(data + "\\BND003"), win::MapPath(data) / "成果表");
    {
        TBinderBank bank(bindervault::ManagementFolder(data, bindervault::DataKind::Main).c_str());
        ASSERT_TRUE(bank.SetPath(3, 0, (data + "\\成果表").c_str()));
    }
    ASSERT_TRUE(bindervault::WriteBinderFolder(data + "\\ソフト表", "測量10", "本社", "棚A"));

    EXPECT_EQ(Run({"bindfix", "check", "--repair", data}), 0) << out_;
    EXPECT_TRUE(Shows(
        "check (categories 5):\n  実体ﾊﾞｲﾝﾀﾞｰの存在 | 管理番号：[無] | システムで管理されていないバインダー\n"
        "repair on the working copy done:\n"))
        << out_;
    EXPECT_TRUE(Shows("管理番号[4]に追加登録")) << out_;
    EXPECT_FALSE(Shows("新規バインダーに変更")) << out_;
    EXPECT_TRUE(Shows("check again:\n  異常なし\n")) << out_;
}

// The header's FILE_NAME holds the whole file name (表 is U+8868).
TEST_F(KarvoBackslashNames, SxfExportNamesItsFileWholeInTheHeader) {
    const std::string draft = (root_.path() / "work" / "s.drf").string();
    ASSERT_EQ(Run({"draft", "sample", draft}), 0) << out_;
    fs::create_directories(root_.path() / "work" / "表ソ");
    ASSERT_EQ(Run({"sxf", draft, "表ソ/A表B.p21", "-FP21", "-NT"}), 0) << out_;
    const std::string p21 = Read(root_.path() / "work" / "表ソ" / "A表B.p21");
    EXPECT_NE(p21.find("FILE_NAME('A\\X2\\8868\\X0\\B.p21'"), std::string::npos) << p21.substr(0, 400);
}

// A name typed in UTF-8: the header names the file as typed (出力 表 is
// U+51FA U+529B, a blank, U+8868), not its bytes read as CP932. A file of this
// machine keeps the name typed under either locale; below drive C, reached by
// a Linux path under a UTF-8 locale, the file has the system's name (CP932).
TEST_F(KarvoBackslashNames, SxfExportNamesAFileTypedInUtf8AsTyped) {
    const std::string draft = (root_.path() / "work" / "s.drf").string();
    ASSERT_EQ(Run({"draft", "sample", draft}), 0) << out_;
    const std::string name = reinterpret_cast<const char*>(u8"出力 表");
    const struct {
        const char* lang;
        std::string typed;
        fs::path file;
    } cases[] = {
        {"LANG=C", name, root_.path() / "work" / name},
        {"LANG=C.UTF-8", name, root_.path() / "work" / name},
        {"LANG=C.UTF-8", "../drives/c/" + name, root_.DriveC() / "出力 表"},
    };
    for (const auto& c : cases) {
        env_ = {"LC_ALL=", "LC_CTYPE=", c.lang};
        for (const char* format : {"P21", "SFC"}) {
            SCOPED_TRACE(std::string(c.lang) + " " + c.typed + " " + format);
            ASSERT_EQ(Run({"sxf", draft, c.typed + "." + format, std::string("-F") + format, "-NT"}), 0)
                << out_;
            const fs::path file = c.file.string() + "." + format;
            const std::string text = Read(file);
            EXPECT_NE(
                text.find("FILE_NAME('\\X2\\51FA529B\\X0\\ \\X2\\8868\\X0\\." + std::string(format) + "'"),
                std::string::npos)
                << text.substr(0, 400);
            fs::remove(file);
        }
    }
}

// `karvo sxf` run in a folder whose name ends in 表 or ソ (a drive folder, a
// folder of this machine named in CP932) or in a byte that is a CP932 lead
// byte (ドキュメント named in UTF-8): the source, the destination and the
// report named relative to it are inside it, nothing is made beside it.
TEST_F(KarvoBackslashNames, SxfRunInAFolderEndingInABackslashByteKeepsRelativeNamesInIt) {
    const struct {
        const char* lang;
        fs::path folder;
        bool typed_utf8;  // the names as the terminal types them
        bool disk_utf8;   // the names on disk
    } cases[] = {
        {"LANG=C.UTF-8", root_.DriveC() / "成果表", true, false},
        {"LANG=C", root_.DriveC() / "成果表", false, false},
        {"LANG=C", root_.path() / "lin" / "試験表ソ", false, false},
        {"LANG=C.UTF-8", root_.path() / "lin" / U("ドキュメント"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + U(c.folder.string()));
        fs::create_directories(c.folder);
        const auto typed = [&](const std::string& cp932) { return c.typed_utf8 ? U(cp932) : cp932; };
        const auto disk = [&](const std::string& cp932) {
            return c.folder / (c.disk_utf8 ? U(cp932) : cp932);
        };
        env_ = {"LC_ALL=", "LC_CTYPE=", c.lang};
        cwd_ = c.folder;
        ASSERT_EQ(Run({"draft", "sample", typed("図面表.drf")}), 0) << out_;
        ASSERT_TRUE(fs::is_regular_file(disk("図面表.drf")));
        const std::set<std::string> beside = Entries(c.folder.parent_path());
        ASSERT_EQ(Run({"sxf", typed("図面表.drf"), typed("出力表.SFC"), "-L" + typed("報告表.INI"), "-FSFC",
                       "-NT"}),
                  0)
            << out_ << err_;
        EXPECT_EQ(Read(disk("出力表.SFC")).rfind("ISO-10303-21;", 0), 0u);
        EXPECT_TRUE(fs::is_regular_file(disk("報告表.INI")));
        EXPECT_EQ(Entries(c.folder.parent_path()), beside);
    }
    cwd_.clear();
}

// 図表 ends in 表 and 申請 starts with 申: the DXF becomes a draft and the draft a
// DXF again, each beside the other in that folder.
TEST_F(KarvoBackslashNames, ADxfFileSoNamedConvertsToADraftAndBack) {
    const std::string draft = (root_.path() / "work" / "s.drf").string();
    ASSERT_EQ(Run({"draft", "sample", draft}), 0) << out_;
    fs::create_directories(root_.DriveC() / "図表");
    ASSERT_EQ(Run({"convert", "draft2dxf", draft, "C:\\図表\\申請.DXF"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "dxf2draft", "C:\\図表\\申請.DXF", "C:\\図表\\申請.DRF"}), 0) << out_;
    EXPECT_NE(out_.find("result 0 OK\n"), std::string::npos) << out_;
    ASSERT_EQ(Run({"convert", "draft2dxf", "C:\\図表\\申請.DRF", "C:\\図表\\申請構.DXF"}), 0) << out_;
    EXPECT_EQ(Entries(root_.DriveC() / "図表"),
              (std::set<std::string>{"申請.DXF", "申請.DRF", "申請構.DXF"}));
    // Debian's python3-ezdxf reads the DXF written back, lines and all.
    if (!karvo_testing::PythonHasModule("ezdxf")) GTEST_SKIP() << "python3-ezdxf is not installed";
    const fs::path copy = root_.path() / "back.dxf";
    fs::copy_file(root_.DriveC() / "図表" / "申請構.DXF", copy);
    const std::string cmd =
        "'" + karvo_testing::Python3() +
        "' -c 'import ezdxf, sys; lines = ezdxf.readfile(sys.argv[1]).modelspace().query(\"LINE\"); "
        "sys.exit(0 if len(lines) else 1)' '" +
        copy.string() + "'";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
