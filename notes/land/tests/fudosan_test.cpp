// Tests of the real-estate report survey-data output: the detail texts and
// exchange INIs of scripted dialog runs compared with golden files (and read
// by iconv and Python's configparser), the grouping by radial parts, the
// overwrite question, and the refused or failing writes that keep the dialog
// open.
#include "landnote/fudosan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "binderdata.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "owl/dialog.h"
#include "owl/framewin.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;
using owl::Do;
using owl::Focus;
using owl::Press;
using owl::Select;
using owl::SelectItems;
using owl::SetText;

constexpr const char* kBinder = "C:\\BINDERS\\FUDOSAN";
constexpr const char* kIni = "C:\\OUT\\report.ini";
constexpr const char* kTxt = "C:\\OUT\\report.txt";

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A golden file is UTF-8 with "\n" line ends and lines starting with "# "
// saying how it was made; the output is CP932 with "\r\n". A golden that
// does not end with a line break stands for an output that does not either.
std::string Golden(const std::string& name) {
    const std::string text = ReadBytes(fs::path(KARVO_TEST_DIR) / "tests" / "golden" / name);
    std::string out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("# ", 0) == 0) continue;
        out += line + (in.eof() ? "" : "\r\n");
    }
    return sjis::FromUtf8(out);
}

void WriteGolden(const std::string& name, const std::string& cp932, const char* how) {
    std::string text = sjis::ToUtf8(cp932);
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    std::ofstream out(fs::path(KARVO_TEST_DIR) / "tests" / "golden" / name, std::ios::binary);
    out << "# " << how << " (fudosan_test, KARVO_WRITE_GOLDEN=1), checked by hand.\n" << text;
}

// Runs a program and gives its exit code and output.
int RunTool(std::vector<std::string> argv, const fs::path& out, std::string* output) {
    win::ProgramRun run;
    run.argv = std::move(argv);
    run.stdout_file = out;
    const int code = win::RunProgram(run);
    if (output) *output = ReadBytes(out);
    return code;
}

class FudosanTest : public ::testing::Test {
protected:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        hostenv::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        OpenBinder();
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 800;
        frame_->Attr.H = 600;
        app_->SetMainWindow(frame_);
        ASSERT_TRUE(frame_->Create());
        fs::create_directories(win::MapPath("C:\\OUT"));
    }
    void TearDown() override {
        for (const char* p : {kIni, kTxt}) {
            std::error_code ec;
            fs::permissions(win::MapPath(p), fs::perms::owner_write, fs::perm_options::add, ec);
        }
        app_.reset();
        binder::CloseOpenBinder();
    }

    // Points K1, K2 (reference points), T1 and T2 (instrument and backsight
    // of the radial part), P1-P7 (sighted by it), one without a name, U1
    // (sighted by no radial part) and N1 (without coordinates). Parcels 1
    // (P1-P4) and 2 (P3-P7) share P3 and P4; parcel 3 has U1, P1 and N1;
    // parcel 4 has no parcel part and is not offered.
    void OpenBinder() {
        binder::Fixture f;
        f.Program(1, "一筆地").Program(6, "観測・放射");
        f.Point(1, "K1", 1000.0, 2000.0).Point(2, "K2", 1010.25, 2005.5);
        f.Point(3, "T1", 950.0, 1950.0).Point(4, "T2", 960.125, 1940.0);
        for (int i = 1; i <= 7; ++i) f.Point(10 + i, "P" + std::to_string(i), 900.0 + i, 1900.0 + i / 8.0);
        f.Point(20, "", 12.3456, 65.4321).Point(30, "U1", 800.0, 1800.0).PointWithoutXY(40, "N1");
        auto h = [&f](int no) { return f.PointHandle(no); };
        f.Part(6, "放射0");  // a radial part without records
        const DWORD radial = f.Part(6, "放射1");
        f.RadialRecords(radial, h(3), h(4), {h(11), h(12), h(13), h(14), h(15), h(16), h(17)});
        const char* names[] = {"見本町1番", "見本町2番", "見本町3番", "見本町4番"};
        for (int g = 1; g <= 4; ++g) {
            f.Group(g, names[g - 1], static_cast<DWORD>(100 + g));
            if (g != 4) f.GroupPart(g, 1, f.Part(1, std::to_string(g) + "番"));
        }
        f.ParcelPoints(1, {h(11), h(12), h(13), h(14)});
        f.ParcelPoints(2, {h(13), h(14), h(15), h(16), h(17)});
        f.ParcelPoints(3, {h(30), h(11), h(40)});
        ASSERT_TRUE(f.Write(kBinder));
        bd_ = binder::OpenHostBinder(kBinder);
        ASSERT_NE(bd_, nullptr);
    }

    // The reference-point chooser answering the item `index`, and the
    // parcel chooser the same.
    static void Chooser(int index) {
        owl::ScriptedUser().AnswerDialog("OUTDLGT_LITE", {Select(108, index), Press(1)});
    }

    void CheckReaders(const fs::path& txt, const fs::path& ini) {
        std::string output;
        EXPECT_EQ(RunTool({"/usr/bin/iconv", "-f", "CP932", "-t", "UTF-8", txt.string()},
                          root_.path() / "iconv.out", &output),
                  0);
        EXPECT_EQ(output, sjis::ToUtf8(ReadBytes(txt)));
        if (!fs::exists("/usr/bin/python3")) return;
        EXPECT_EQ(RunTool({"/usr/bin/python3", "-c",
                           "import configparser,sys\n"
                           "c=configparser.ConfigParser(interpolation=None)\n"
                           "c.optionxform=str\n"
                           "c.read(sys.argv[1],encoding='cp932')\n"
                           "for s in c.sections():\n"
                           "  for k,v in c[s].items(): print(s+'|'+k+'|'+v)\n",
                           ini.string()},
                          root_.path() / "py.out", &output),
                  0);
        output = sjis::FromUtf8(output);
        EXPECT_NE(output.find("交換情報|詳細データ|report.txt\n"), std::string::npos) << output;
        EXPECT_NE(output.find("素図情報|素図フォルダ|\n"), std::string::npos) << output;
    }

    karvo_testing::TempHostRoot root_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TBCooNs* bd_ = nullptr;
};

}  // namespace

TEST_F(FudosanTest, ScriptedRunsWriteTheGoldenDetailTextsAndExchangeIni) {
    struct Case {
        const char* golden;
        const char* how;
        std::function<void()> script;
    } const cases[] = {
        {"fudosan-empty.txt", "No reference point and no parcel",
         [] { owl::ScriptedUser().AnswerDialog("OUTDLG_FUDOSAN", {Press(1)}); }},
        // K1 with all three texts; K2 with remarks only (they follow the
        // point text directly); T1 added and deleted again; an adjustment
        // text of two lines.
        {"fudosan-references.txt", "Reference points K1 (accuracy, stake, remarks) and K2 (remarks)",
         [] {
             owl::ScriptedUser().AnswerDialog(
                 "OUTDLG_FUDOSAN",
                 {Press(301), SetText(102, "A級"), SetText(103, "金属標"), SetText(104, "備考一"), Press(301),
                  SetText(104, "亡失"), Focus(105), Press(301), SelectItems(303, {2}), Press(302),
                  SetText(105, "画地調整あり\r\n二行目"), Press(1)});
             for (int index : {0, 1, 2}) Chooser(index);
         }},
        // Parcels 1 and 2: seven points of one radial part, P3 and P4 once.
        {"fudosan-parcels.txt", "Parcels 1 and 2",
         [] {
             owl::ScriptedUser().AnswerDialog("OUTDLG_FUDOSAN",
                                              {Press(304), Press(304), Press(304), Press(1)});
             for (int index : {0, 1, 0}) Chooser(index);  // parcel 1 twice: listed once
         }},
        // Parcel 3: P1 of the radial part, then U1 and N1 (no coordinates) unsighted.
        {"fudosan-unsighted.txt", "Parcel 3",
         [] {
             owl::ScriptedUser().AnswerDialog("OUTDLG_FUDOSAN", {Press(304), Press(1)});
             Chooser(2);
         }},
    };
    const bool write = std::getenv("KARVO_WRITE_GOLDEN") != nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        for (const char* p : {kIni, kTxt}) fs::remove(win::MapPath(p));
        owl::ScriptedUser().Reset();
        c.script();
        EXPECT_TRUE(ExecOutFudosanDlg(frame_, kIni, bd_));
        EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
        EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
        const std::string text = ReadBytes(win::MapPath(kTxt));
        const std::string ini = ReadBytes(win::MapPath(kIni));
        if (write) {
            WriteGolden(c.golden, text, c.how);
            WriteGolden("fudosan.ini", ini, "The exchange INI of every case");
        }
        EXPECT_EQ(text, Golden(c.golden));
        EXPECT_EQ(ini, Golden("fudosan.ini"));
        CheckReaders(win::MapPath(kTxt), win::MapPath(kIni));
    }
}

TEST_F(FudosanTest, TheMinimalFileIsExact) {
    owl::ScriptedUser().AnswerDialog("OUTDLG_FUDOSAN", {Press(1)});
    ASSERT_TRUE(ExecOutFudosanDlg(frame_, kIni, bd_));
    EXPECT_EQ(ReadBytes(win::MapPath(kTxt)),
              "@I1A:土地,V2\r\n@I2A:\r\n@I3A:\r\n@I4A:\r\n@@@:17A\r\n@17A:\r\n@@@:18A\r\n@18A:\r\n@18A:");
}

TEST_F(FudosanTest, GroupingByRadialPartsKeepsRecordOrderAndAppendsTheUnsighted) {
    auto h = [this](int no) {
        for (size_t i = 0; i < bd_->model().points.size(); ++i)
            if (bd_->model().points[i].no == no) return static_cast<DWORD>(i + 1);
        return DWORD{0};
    };
    const std::vector<DWORD> pending = FudosanParcelPoints(bd_, {3, 2, 1});
    EXPECT_EQ(pending, (std::vector<DWORD>{h(30), h(11), h(40), h(13), h(14), h(15), h(16), h(17), h(12)}));
    const std::vector<FudosanSighted> sighted = GroupByRadialParts(bd_, pending);
    ASSERT_EQ(sighted.size(), 9u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(sighted[static_cast<size_t>(i)].point, h(11 + i));
        EXPECT_EQ(sighted[static_cast<size_t>(i)].instrument, h(3));
        EXPECT_EQ(sighted[static_cast<size_t>(i)].backsight, h(4));
    }
    EXPECT_EQ(sighted[7].point, h(30));
    EXPECT_EQ(sighted[7].instrument, 0u);
    EXPECT_EQ(sighted[8].point, h(40));
    EXPECT_TRUE(GroupByRadialParts(bd_, {}).empty());
    // Point texts: the unnamed point, the point without coordinates.
    EXPECT_EQ(FudosanPointText(bd_, h(20)), "<名称無>(12.346,65.432)");
    EXPECT_EQ(FudosanPointText(bd_, h(40)), "");
    EXPECT_EQ(FudosanListLine(bd_, h(11)), "   11:P1");
}

TEST_F(FudosanTest, TextNameAndPathFollowTheIni) {
    EXPECT_EQ(FudosanTextPath("C:\\OUT\\report.ini"), "C:\\OUT\\report.txt");
    EXPECT_EQ(FudosanTextName("C:\\OUT\\report.ini"), "report.txt");
    EXPECT_EQ(FudosanTextPath("C:\\A.B\\report"), "C:\\A.B\\report.txt");
    EXPECT_EQ(FudosanTextName("C:\\A.B\\x.y.ini"), "x.y.txt");
    // "ソ", "表", "申" and "十" end in the byte 0x5C: the names stay whole.
    EXPECT_EQ(FudosanTextPath("C:\\OUT\\ソ表\\表.ini"), "C:\\OUT\\ソ表\\表.txt");
    EXPECT_EQ(FudosanTextName("C:\\OUT\\ソ表\\表.ini"), "表.txt");
    EXPECT_EQ(FudosanTextName("C:\\OUT\\申.B\\十"), "十.txt");
}

TEST_F(FudosanTest, AnExistingTextIsAskedAboutAndCancelWritesNothing) {
    std::ofstream(win::MapPath(kTxt), std::ios::binary) << "old";
    owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "名前を付けて保存");
    EXPECT_FALSE(ExecOutFudosanDlg(frame_, kIni, bd_));
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "本コマンドは、出力指定したファイルと同名別拡張子（.txt）のファイルを同時作成します。\n\n"
              "指定の出力先に report.txt は既に存在します。\n上書きしますか？");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
    EXPECT_EQ(ReadBytes(win::MapPath(kTxt)), "old");
    EXPECT_FALSE(fs::exists(win::MapPath(kIni)));

    // OK: the dialog runs and overwrites it; other content of the INI stays.
    owl::ScriptedUser().Reset();
    std::ofstream(win::MapPath(kIni), std::ios::binary)
        << "[他]\r\nキー=値\r\n[交換情報]\r\n詳細データ=old.txt\r\n";
    owl::ScriptedUser().AnswerMessageBox(IDOK, "名前を付けて保存");
    owl::ScriptedUser().AnswerDialog("OUTDLG_FUDOSAN", {Press(1)});
    EXPECT_TRUE(ExecOutFudosanDlg(frame_, kIni, bd_));
    EXPECT_EQ(ReadBytes(win::MapPath(kTxt)).substr(0, 5), "@I1A:");
    char value[64] = {};
    GetPrivateProfileString("他", "キー", "", value, sizeof value, kIni);
    EXPECT_STREQ(value, "値");
    GetPrivateProfileString("交換情報", "詳細データ", "", value, sizeof value, kIni);
    EXPECT_STREQ(value, "report.txt");
}

// A read-only target, an INI that is its own text, and an INI that cannot be
// written: a message, nothing reported as done, and the dialog stays open
// (it is cancelled in the end).
// A refused or failing write keeps the dialog open and leaves the previous
// report whole: the INI and its detail text as they were (or absent).
TEST_F(FudosanTest, RefusedAndFailingWritesKeepTheDialogOpen) {
    const char* const cannot = "出力先に指定したファイルへ出力が行えません";
    const auto previousReport = [] {
        std::ofstream(win::MapPath(kIni), std::ios::binary) << "[交換情報]\r\n詳細データ=report.txt\r\n";
        std::ofstream(win::MapPath(kTxt), std::ios::binary) << "@I1A:土地,V2\r\n";
        owl::ScriptedUser().AnswerMessageBox(IDOK, "名前を付けて保存");
    };
    struct Case {
        const char* name;
        const char* ini;
        std::function<void()> prepare;
        bool dialog;  // the dialog is run
        const char* message;
        win::FaultPlan plan;
    } const cases[] = {
        {"read-only INI",
         kIni,
         [] {
             std::ofstream(win::MapPath(kIni), std::ios::binary) << "[x]\r\ny=1\r\n";
             fs::permissions(win::MapPath(kIni), fs::perms::owner_write, fs::perm_options::remove);
         },
         true,
         cannot,
         {}},
        {"read-only text",
         kIni,
         [] {
             std::ofstream(win::MapPath(kTxt), std::ios::binary) << "old";
             fs::permissions(win::MapPath(kTxt), fs::perms::owner_write, fs::perm_options::remove);
             owl::ScriptedUser().AnswerMessageBox(IDOK, "名前を付けて保存");
         },
         true,
         cannot,
         {}},
        {"INI named .txt",
         "C:\\OUT\\report.TXT",
         [] {},
         false,
         "出力先のファイルが詳細データのファイル（.txt）と同じです。",
         {}},
        {"INI that is a folder",
         "C:\\OUT\\folder.ini",
         [] { fs::create_directories(win::MapPath("C:\\OUT\\folder.ini")); },
         true,
         cannot,
         {}},
        {"rewrite on a full disk", kIni, previousReport, true, cannot, {.disk_full = true}},
        {"rewrite whose INI fails", kIni, previousReport, true, cannot, {.fail_write_after = 1}},
    };
    // What a path holds: its bytes, or that it is absent or a folder.
    const auto state = [](const std::string& path) {
        const fs::path p = win::MapPath(path);
        return fs::is_directory(p) ? std::string("folder")
               : fs::exists(p)     ? ReadBytes(p)
                                   : std::string("absent");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owl::ScriptedUser().Reset();
        c.prepare();
        const std::string txt = FudosanTextPath(c.ini);
        const std::string iniBefore = state(c.ini), txtBefore = state(txt);
        bool stayedOpen = false;
        if (c.dialog)
            owl::ScriptedUser().AnswerDialog(
                "OUTDLG_FUDOSAN",
                {Press(1), Do([&](owl::TDialog& d) { stayedOpen = !d.Ended(); }), Press(2)});
        win::SetFaultPlan(c.plan);
        EXPECT_FALSE(ExecOutFudosanDlg(frame_, c.ini, bd_));
        win::ClearFaultPlan();
        EXPECT_EQ(stayedOpen, c.dialog);
        EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
        bool shown = false;
        for (const owl::MessageBoxRecord& b : owl::ScriptedUser().MessageBoxes())
            if (b.text.find(c.message) == 0) shown = b.caption == "不動産報告書観測情報出力";
        EXPECT_TRUE(shown);
        EXPECT_EQ(state(c.ini), iniBefore);
        EXPECT_EQ(state(txt), txtBefore);
        for (const char* p : {kIni, kTxt}) {
            std::error_code ec;
            fs::permissions(win::MapPath(p), fs::perms::owner_write, fs::perm_options::add, ec);
            fs::remove(win::MapPath(p), ec);
        }
    }
}

TEST_F(FudosanTest, TheFilledDialogAsAPicture) {
    const fs::path png = root_.path() / "fudosan.png";
    std::string error;
    owl::ScriptedUser().AnswerDialog(
        "OUTDLG_FUDOSAN", {Press(301), SetText(102, "A級"), SetText(103, "金属標"), SetText(104, "備考一"),
                           Press(301), SetText(105, "画地調整あり"), Press(304), Press(304),
                           SelectItems(303, {0}), Do([&](owl::TDialog& d) {
                               EXPECT_TRUE(owl::WriteWindowPng(d.GetHandle(), png.string(), &error)) << error;
                           }),
                           Press(2)});
    for (int index : {0, 1, 0, 1}) Chooser(index);
    EXPECT_FALSE(ExecOutFudosanDlg(frame_, kIni, bd_));
    EXPECT_EQ(ReadBytes(png).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    if (const char* keep = std::getenv("KARVO_PNG_DIR"))
        fs::copy_file(png, fs::path(keep) / "fudosan.png", fs::copy_options::overwrite_existing);
}
