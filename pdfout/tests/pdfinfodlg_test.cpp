// Tests of the PDF name settings dialog: what it shows, which controls each
// choice enables, the four input checks in order with the dialog staying open
// and nothing written, a settings file that cannot be written, the folder
// browser, and a picture of the dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PdfOut.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "notefw/online.h"
#include "owl/dialog.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;

// Reads a control's text through the dialog handle. The 1024-byte buffer starts empty, so an empty
// control reads as "", and longer text would be cut to fit.
std::string Text(owl::TDialog& d, int id) {
    char buf[1024] = "";
    ::GetDlgItemText(d.GetHandle(), id, buf, sizeof buf);
    return buf;
}

// IsWindowEnabled returns a BOOL, so any nonzero value counts as enabled.
bool Enabled(owl::TDialog& d, int id) { return ::IsWindowEnabled(d.GetDlgItem(id)) != FALSE; }

class PdfInfoDlgTest : public ::testing::Test {
protected:
    // Each test starts from a reset host and a reset scripted user with echo off. C:\BINDER is
    // made and opened as the binder, and the settings files of each kind are looked for there;
    // kind 3's is DPDF_K.INI.
    void SetUp() override {
        hostenv::Reset();
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        fs::create_directories(win::MapPath("C:\\BINDER"));
        hostenv::SetOpenBinder("C:\\BINDER", nullptr);
    }
    // Turns echo back on and closes the binder, so the next test starts from the state SetUp
    // expects.
    void TearDown() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(true);
        hostenv::SetOpenBinder("", nullptr);
    }
    // Reads one MAKENAME key from the kind's settings file. "(none)" comes back for a missing key,
    // so an absent key cannot pass as an empty value.
    std::string Setting(int kind, const char* key) {
        char buf[300] = "";
        ::GetPrivateProfileString("MAKENAME", key, "(none)", buf, sizeof buf, GetPdfIniPath(kind).c_str());
        return buf;
    }
    karvo_testing::TempHostRoot root_;
};

TEST_F(PdfInfoDlgTest, ShowsTheSettingsAndEnablesPerChoice) {
    // The kind-2 settings are written before the dialog opens, so its first step sees this header
    // and radio 103 selected.
    ASSERT_TRUE(::WritePrivateProfileString("MAKENAME", "HEAD", "$N$-$C$", GetPdfIniPath(2).c_str()));
    ASSERT_TRUE(::WritePrivateProfileString("MAKENAME", "CHEK", "1", GetPdfIniPath(2).c_str()));
    // For each radio, the controls that must be enabled and those that must be disabled once it is
    // checked. For example, with 102 the folder in 105 is usable, while 106 (saved as HOLD) and
    // its browse button 107 are not.
    struct Want {
        int radio;
        std::vector<int> on, off;
    } wants[] = {
        {104, {}, {101, 105, 106, 107, 108, 109, 110}},
        {103, {101, 106, 107, 108, 109, 110}, {105}},
        {102, {101, 105, 108, 109, 110}, {106, 107}},
    };
    std::vector<owl::DialogStep> steps;
    steps.push_back(owl::Do([](owl::TDialog& d) {
        EXPECT_EQ(Text(d, 101), "$N$-$C$");
        EXPECT_EQ(Text(d, 105), "C:\\KARVO\\ONLINE\\2\\");
        EXPECT_EQ(Text(d, 106), "C:\\");
        EXPECT_EQ(Text(d, 111), "");
        EXPECT_EQ(::IsDlgButtonChecked(d.GetHandle(), 103), static_cast<UINT>(BST_CHECKED));
        EXPECT_TRUE(Enabled(d, 106));
        EXPECT_FALSE(Enabled(d, 105));
    }));
    // The radios are checked in table order, so 102 stays selected for the button presses that
    // follow.
    for (const Want& w : wants) {
        steps.push_back(owl::Check(w.radio));
        steps.push_back(owl::Do([w](owl::TDialog& d) {
            for (int id : w.on) EXPECT_TRUE(Enabled(d, id)) << w.radio << " " << id;
            for (int id : w.off) EXPECT_FALSE(Enabled(d, id)) << w.radio << " " << id;
        }));
    }
    // Button 108 sets the header to "$N$" and button 110 puts back "$N$-$C$"; both are seen
    // through the text of 101.
    steps.push_back(owl::Press(108));
    steps.push_back(owl::Do([](owl::TDialog& d) { EXPECT_EQ(Text(d, 101), "$N$"); }));
    steps.push_back(owl::Press(110));
    steps.push_back(owl::Do([](owl::TDialog& d) {
        EXPECT_EQ(Text(d, 101), "$N$-$C$");
        // The picture is written under the build directory. A failed write fails the test with the
        // renderer's error text.
        const fs::path png = fs::path(KARVO_BUILD_DIR) / "pdfout" / "pdfinfo_dialog.png";
        std::string error;
        EXPECT_TRUE(owl::WriteWindowPng(d.GetHandle(), png.string(), &error)) << error;
    }));
    steps.push_back(owl::Press(IDCANCEL));
    // The steps are queued before PDFINFODLG opens the dialog. An empty Pending() afterwards shows
    // that every step ran.
    owl::ScriptedUser().AnswerDialog("PDFINFO", steps);
    EXPECT_EQ(PDFINFODLG(2, nullptr), 0);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    EXPECT_EQ(Setting(2, "CHEK"), "1");  // Cancel writes nothing
}

TEST_F(PdfInfoDlgTest, SignedOnlineFolderIsShownWithTheAdjustmentFolder) {
    // The kind-1 online folder exists and the host is scripted as online, so the dialog shows the
    // adjustment subfolder in 105 and a note in 111.
    ASSERT_EQ(CreateFolderTree("C:\\KARVO\\ONLINE\\1\\"), 1);
    hostenv::ScriptResult("FILING:OnlineApi_IsOnline", 1);
    owl::ScriptedUser().AnswerDialog("PDFINFO",
                                     {owl::Do([](owl::TDialog& d) {
                                          EXPECT_EQ(Text(d, 105), "C:\\KARVO\\ONLINE\\1\\補正用\\");
                                          EXPECT_EQ(Text(d, 111), "※ 申請フォルダは署名または申請済");
                                      }),
                                      owl::Press(IDCANCEL)});
    EXPECT_EQ(PDFINFODLG(1, nullptr), 0);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
}

TEST_F(PdfInfoDlgTest, TheFourChecksInOrderThenTheSettingsAreWritten) {
    // This step is reused after each rejected OK: the dialog must still be open and the kind-3
    // settings file must not exist.
    auto nothingWritten = owl::Do([](owl::TDialog& d) {
        EXPECT_FALSE(d.Ended());
        EXPECT_FALSE(fs::exists(win::MapPath("C:\\BINDER\\DPDF_K.INI")));
    });
    // Each group sets one wrong entry and presses OK: an empty header, a drive with no path, a
    // network path, then a folder with no trailing backslash. The last group fixes the folder and
    // selects 104 before the OK that closes the dialog.
    owl::ScriptedUser().AnswerDialog(
        "PDFINFO", {owl::Check(103), owl::SetText(101, ""), owl::Press(IDOK), nothingWritten,
                    owl::SetText(101, "$N$-$2C$"), owl::SetText(106, "C:"), owl::Press(IDOK), nothingWritten,
                    owl::SetText(106, "\\\\SRV\\PDF\\"), owl::Press(IDOK), nothingWritten,
                    owl::SetText(106, "C:\\PDF"), owl::Press(IDOK), nothingWritten,
                    owl::SetText(106, "C:\\PDF\\"), owl::Check(104), owl::Press(IDOK)});
    EXPECT_EQ(PDFINFODLG(3, nullptr), 1);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    const std::vector<std::string> texts = {
        "ファイル名称ヘッダが指定されていません。",
        "固定フォルダ出力先にはドライブも含めて入力してください。",
        "固定フォルダ出力先にはネットワークパスまたは相対パス指定できません。",
        "固定フォルダ出力先が正しくありません。\n文字列最後の\\を確認ください。",
    };
    // One message box per rejected OK, in the same order as the wrong entries.
    ASSERT_EQ(boxes.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(boxes[i].text, texts[i]);
        EXPECT_EQ(boxes[i].caption, "ダイレクトPDF設定");
        // Only the low four bits, the button set of the MessageBox flags, are compared, so icon
        // bits do not matter.
        EXPECT_EQ(boxes[i].flags & 0xF, static_cast<UINT>(MB_OK));
    }
    // Radio 104 is saved as CHEK=2. The header and folder typed earlier are saved with it, and
    // GETPDFINFO reports the saved choice.
    EXPECT_EQ(Setting(3, "CHEK"), "2");
    EXPECT_EQ(Setting(3, "HEAD"), "$N$-$2C$");
    EXPECT_EQ(Setting(3, "HOLD"), "C:\\PDF\\");
    EXPECT_EQ(GETPDFINFO(3), 2);
}

// OK when the settings file cannot be written (read only, or every write
// refused): a message, the dialog stays open and the old settings stay whole.
// When the one write goes through, all three keys are new and every other
// line of the file, the section's comment and entries too, is kept.
TEST_F(PdfInfoDlgTest, AFailedWriteIsToldAndKeepsTheOldSettingsWhole) {
    // The old file has CRLF lines, a comment inside MAKENAME, an extra NOTE key and a second
    // section. This lets the saved case compare the whole file.
    const std::string ini = GetPdfIniPath(3);
    const std::string old =
        "[MAKENAME]\r\n; "
        "事務所の雛形\r\nCHEK=1\r\nHEAD=$N$\r\nNOTE=残す\r\nHOLD=C:\\OLD\\\r\n[OTHER]\r\nA=1\r\n";
    const struct {
        const char* name;
        bool readOnly;
        // 0 refuses every write; 1 lets the first write through and refuses the second.
        int failWriteAfter;  // -1: no fault plan
        bool saved;
    } cases[] = {
        {"read-only file", true, -1, false},
        {"every write refused", false, 0, false},
        {"the second write refused", false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        const fs::path file = win::MapPath(ini);
        // A case may have left the file read-only, so owner write is added back before
        // WriteFileAtomic lays down the old content again.
        if (fs::exists(file)) fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
        ASSERT_TRUE(win::WriteFileAtomic(ini, old));
        // Read-only for everyone, so the save fails with no fault plan.
        if (c.readOnly)
            fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        bool open = false;
        owl::ScriptedUser().AnswerDialog("PDFINFO",
                                         {owl::Press(110), owl::Check(104), owl::Do([&](owl::TDialog&) {
                                              if (c.failWriteAfter >= 0)
                                                  win::SetFaultPlan({.fail_write_after = c.failWriteAfter});
                                          }),
                                          owl::Press(IDOK), owl::Do([&](owl::TDialog& d) {
                                              // The plan is cleared right after OK, so the test's
                                              // own reads of the file are not refused. A dialog
                                              // still open after OK is closed with Cancel, so
                                              // PDFINFODLG can return 0.
                                              win::ClearFaultPlan();
                                              open = !d.Ended();
                                              if (open) d.CloseWindow(IDCANCEL);
                                          })});
        EXPECT_EQ(PDFINFODLG(3, nullptr), c.saved ? 1 : 0);
        EXPECT_EQ(open, !c.saved);
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        if (c.saved) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(Setting(3, "CHEK"), "2");
            EXPECT_EQ(Setting(3, "HEAD"), "$N$-$C$");
            EXPECT_EQ(Setting(3, "NOTE"), "残す");
            char other[8] = "";
            ::GetPrivateProfileString("OTHER", "A", "", other, sizeof other, ini.c_str());
            EXPECT_STREQ(other, "1");
            std::string now;
            ASSERT_TRUE(win::ReadWholeFile(ini, now));
            // Byte-for-byte check: the comment line, NOTE, HOLD and the OTHER section keep their
            // places, and only CHEK and HEAD carry new values.
            EXPECT_EQ(
                now,
                "[MAKENAME]\r\n; 事務所の雛形\r\nCHEK=2\r\nHEAD=$N$-$C$\r\nNOTE=残す\r\nHOLD=C:\\OLD\\\r\n"
                "[OTHER]\r\nA=1\r\n");
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "ダイレクトPDF設定");
            // The message gives the full settings file path after a blank line.
            EXPECT_EQ(boxes[0].text, "設定を保存できませんでした。\n\n保存先：" + ini);
            std::string now;
            ASSERT_TRUE(win::ReadWholeFile(ini, now));
            // The file still matches the old content exactly, so the refused save left no partial
            // content.
            EXPECT_EQ(now, old);
        }
    }
    // Leaves the settings file writable once the cases are done.
    fs::permissions(win::MapPath(ini), fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(PdfInfoDlgTest, TheBrowsedFolderGetsItsSeparator) {
    fs::create_directories(win::MapPath("C:\\OUT"));
    // Two folder-dialog answers are queued. The first press of 107 picks C:\OUT; the second gets
    // "", as if the browser were cancelled.
    owl::ScriptedUser().AnswerFolderDialog("C:\\OUT");
    owl::ScriptedUser().AnswerFolderDialog("");
    owl::ScriptedUser().AnswerDialog(
        "PDFINFO",
        {owl::Check(103), owl::Press(107),
         owl::Do([](owl::TDialog& d) { EXPECT_EQ(Text(d, 106), "C:\\OUT\\"); }), owl::Press(107),
         owl::Do([](owl::TDialog& d) { EXPECT_EQ(Text(d, 106), "C:\\OUT\\"); }), owl::Press(IDOK)});
    EXPECT_EQ(PDFINFODLG(1, nullptr), 1);
    // Radio 103 is saved as CHEK=1 and the browsed folder as HOLD, so GETPDFNAME puts "A" in that
    // folder.
    EXPECT_EQ(Setting(1, "CHEK"), "1");
    EXPECT_EQ(Setting(1, "HOLD"), "C:\\OUT\\");
    char out[260];
    EXPECT_EQ(GETPDFNAME(out, "A", 1), 0);
    EXPECT_STREQ(out, "C:\\OUT\\A.PDF");
}

}  // namespace
