// Message boxes answered and recorded, their default buttons, and the
// scripted user's file format.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/user.h"

namespace {

using owl::ScriptedUser;

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedUser().Reset();
        ScriptedUser().SetEcho(false);
    }
};

TEST_F(MessageBoxTest, AnsweredByCaptionAndTextAndRecorded) {
    // The first answer needs caption 確認 and text containing 削除. The box saying 保存しますか does not
    // match it and takes the caption-only IDYES. The box saying 部品を削除しますか matches it and gets
    // IDNO.
    ScriptedUser().AnswerMessageBox(IDNO, "確認", "削除");
    ScriptedUser().AnswerMessageBox(IDYES, "確認");
    // The handle is only compared in the record. No window is made from it.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(MessageBox(owner, "保存しますか", "確認", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(MessageBox(nullptr, "部品を削除しますか", "確認", MB_YESNO), IDNO);
    const auto& boxes = ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "保存しますか");
    EXPECT_EQ(boxes[0].caption, "確認");
    // 36 is MB_YESNO (4) plus MB_ICONQUESTION (32).
    EXPECT_EQ(boxes[0].flags, 36u);
    EXPECT_EQ(boxes[0].answer, IDYES);
    EXPECT_TRUE(boxes[0].scripted);
    EXPECT_EQ(boxes[1].answer, IDNO);
    EXPECT_TRUE(ScriptedUser().Unexpected().empty());
}

TEST_F(MessageBoxTest, UnansweredBoxesTakeTheirDefaultButton) {
    struct Case { UINT flags; int want; };
    const Case cases[] = {
        {MB_OK | MB_ICONSTOP, IDOK},         // 16
        {MB_YESNO | MB_ICONQUESTION, IDYES}, // 36
        {0x21, IDOK},                        // OK/Cancel, question
        {0x121, IDCANCEL},                   // ... with the second button as default
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON3, IDNO},    // past the last button: the last one
    };
    // The default button is picked by MB_DEFBUTTONn. For example, 0x121 is MB_DEFBUTTON2 (0x100),
    // the question icon (0x20) and OK/Cancel (1), so the second button, Cancel, is chosen.
    for (const Case& c : cases) EXPECT_EQ(MessageBox(nullptr, "x", "y", c.flags), c.want) << c.flags;
    // Every unanswered box is noted once as unexpected.
    EXPECT_EQ(ScriptedUser().Unexpected().size(), std::size(cases));
    EXPECT_FALSE(ScriptedUser().MessageBoxes()[0].scripted);
}

TEST_F(MessageBoxTest, AnswerThatIsNotAButtonIsRefused) {
    // IDYES is not a button of an MB_OK box. The answer is refused and noted, and the default OK
    // is used.
    ScriptedUser().AnswerMessageBox(IDYES);
    EXPECT_EQ(MessageBox(nullptr, "終了", "情報", MB_OK), IDOK);
    ASSERT_EQ(ScriptedUser().Unexpected().size(), 1u);
    EXPECT_NE(ScriptedUser().Unexpected()[0].find("not a button"), std::string::npos);
}

TEST_F(MessageBoxTest, RepeatedAndExhaustedExpectations) {
    ScriptedUser().AnswerMessageBox(IDCANCEL, {}, {}, 2);
    // The expectations are used in order: IDCANCEL serves twice, then the unlimited IDRETRY
    // answers everything after it.
    ScriptedUser().AnswerMessageBox(IDRETRY, {}, {}, 0);  // any number of times
    EXPECT_EQ(MessageBox(nullptr, "a", "c", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBox(nullptr, "a", "c", MB_RETRYCANCEL), IDCANCEL);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(MessageBox(nullptr, "a", "c", MB_RETRYCANCEL), IDRETRY);
    // An unlimited expectation does not count as pending.
    EXPECT_TRUE(ScriptedUser().Pending().empty());
}

TEST_F(MessageBoxTest, ScriptFileAnswersEveryKindOfInteraction) {
    karvo_testing::TempHostRoot root;
    // Script files are UTF-8, while the system's texts are CP932.
    const auto file = root.WriteFile("answers.txt",
                                     reinterpret_cast<const char*>(
                                         u8"# answers for one run\n"
                                         u8"msgbox | answer=NO | caption=ファイル確認 | times=2\n"
                                         u8"\n"
                                         u8"file | C:\\データ\\A.CSV\n"
                                         u8"file | cancel\n"
                                         u8"folder | C:\\OUT\n"
                                         u8"menu | 1004\n"
                                         u8"key | SHIFT=down\n"
                                         u8"dialog | OutDlgT_First | set 101=東京 | check 104 | items 103=0,2 | press 1\n"));
    std::string error;
    // On failure the error text explains why, and the test prints it.
    ASSERT_TRUE(ScriptedUser().LoadScript(file.string(), &error)) << error;
    EXPECT_EQ(MessageBox(nullptr, "上書きしますか", "ファイル確認", MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "上書きしますか", "ファイル確認", MB_YESNOCANCEL), IDNO);
    // The times=2 answer is used up, so this box falls back to its default first button, Yes.
    EXPECT_EQ(MessageBox(nullptr, "上書きしますか", "ファイル確認", MB_YESNOCANCEL), IDYES);  // used up

    char path[32] = {};
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_STREQ(path, "C:\\データ\\A.CSV");
    // The offset counts bytes in CP932: "C:\" is 3, データ is 6 and "\" is 1, so "A.CSV" starts at
    // byte 10.
    EXPECT_EQ(ofn.nFileOffset, 10);
    EXPECT_STREQ(path + ofn.nFileExtension, "CSV");
    EXPECT_FALSE(GetSaveFileName(&ofn));  // "cancel"
    // An error code of 0 after a false return means the user cancelled.
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    BROWSEINFO bi{};
    char display[MAX_PATH];
    bi.pszDisplayName = display;
    LPITEMIDLIST pidl = SHBrowseForFolder(&bi);
    ASSERT_NE(pidl, nullptr);
    char folder[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDList(pidl, folder));
    EXPECT_STREQ(folder, "C:\\OUT");
    // The display name receives only the last path component.
    EXPECT_STREQ(display, "OUT");
    CoTaskMemFree(pidl);
    // "key | SHIFT=down" holds Shift down, so the high bit is set. Ctrl was never scripted and
    // reads 0.
    EXPECT_NE(GetAsyncKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
    const auto pending = ScriptedUser().Pending();
    ASSERT_EQ(pending.size(), 2u);  // the menu and the dialog were not asked for
    EXPECT_EQ(pending[0], "menu");
    EXPECT_EQ(pending[1], "dialog OutDlgT_First");
}

// A folder of this machine the user picks in a folder dialog, or a file
// picked in a file dialog, is reached by its Linux path wherever it lies,
// also through the folder dialog the GUI layer's callers ask directly.
TEST_F(MessageBoxTest, WhatTheUserPicksIsReachedByItsLinuxPath) {
    karvo_testing::TempHostRoot root;
    karvo_testing::OutsideFolder outside;
    // The test needs a folder that is reachable only through a picked path, so it skips when none
    // exists.
    if (outside.path().empty()) GTEST_SKIP() << "no folder outside /tmp and $TMPDIR";
    const std::filesystem::path picked = outside.path() / "picked", saved = outside.path() / "saved";
    std::filesystem::create_directories(picked);
    std::filesystem::create_directories(saved);
    const std::filesystem::path in_picked = picked / "a.txt", in_saved = saved / "new.txt";
    // Before anything is picked, these paths map somewhere other than themselves.
    EXPECT_NE(win::MapPath(in_picked.string()), in_picked);
    EXPECT_NE(win::MapPath(in_saved.string()), in_saved);
    ScriptedUser().AnswerFolderDialog(picked.string());
    std::string folder;
    // The folder dialog is asked directly, the way the GUI layer's callers ask it.
    ASSERT_TRUE(ScriptedUser().OnFolderDialog(folder));
    // After the pick, files inside the picked folder are reached by their own Linux paths.
    EXPECT_EQ(win::MapPath(in_picked.string()), in_picked);
    ScriptedUser().AnswerFileDialog(in_saved.string());
    char path[MAX_PATH] = {};
    OPENFILENAME ofn{};
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ASSERT_TRUE(GetSaveFileName(&ofn));
    EXPECT_EQ(win::MapPath(in_saved.string()), in_saved);
}

TEST_F(MessageBoxTest, FileDialogRefusesAPathLongerThanTheBuffer) {
    // The answer is 31 bytes plus the terminator, which does not fit the 16-byte buffer. The
    // dialog fails and the buffer's old text stays.
    ScriptedUser().AnswerFileDialog("C:\\A_LONG_FOLDER_NAME\\FILE.TXT");
    char path[16] = "unchanged";
    OPENFILENAME ofn{};
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST_F(MessageBoxTest, FileAndFolderDialogsAreRecordedAsTheProgramOpenedThem) {
    ScriptedUser().AnswerFileDialog("C:\\OUT\\A.EMF");
    // An empty answer cancels the folder dialog, so SHBrowseForFolder returns null.
    ScriptedUser().AnswerFolderDialog("");
    char path[64] = "";
    OPENFILENAME ofn{};
    ofn.hwndOwner = reinterpret_cast<HWND>(0x1234);
    ofn.lpstrFile = path;
    ofn.nMaxFile = sizeof path;
    ofn.lpstrTitle = "保存先";
    ofn.lpstrInitialDir = "C:\\OUT";
    EXPECT_TRUE(GetSaveFileName(&ofn));
    BROWSEINFO bi{};
    bi.lpszTitle = "フォルダ";
    EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);  // cancelled
    const auto& seen = ScriptedUser().FileDialogs();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, owl::FileDialogRecord::Save);
    EXPECT_EQ(seen[0].owner, reinterpret_cast<HWND>(0x1234));
    EXPECT_EQ(seen[0].title, "保存先");
    EXPECT_EQ(seen[0].initial, "C:\\OUT");
    EXPECT_EQ(seen[1].kind, owl::FileDialogRecord::Folder);
    EXPECT_EQ(seen[1].owner, nullptr);
    EXPECT_EQ(seen[1].title, "フォルダ");
    EXPECT_EQ(seen[1].initial, "");
    // Reset also clears the dialog records.
    ScriptedUser().Reset();
    EXPECT_TRUE(ScriptedUser().FileDialogs().empty());
}

// With OFN_NOREADONLYRETURN a read-only file is refused with a message and
// the user chooses again; without the flag it is returned as chosen.
TEST_F(MessageBoxTest, FileDialogWithTheNoReadOnlyFlagRefusesAReadOnlyFileAndAsksAgain) {
    karvo_testing::TempHostRoot root;
    namespace fs = std::filesystem;
    fs::create_directories(root.DriveC() / "M");
    std::ofstream(root.DriveC() / "M" / "RO.BMP") << "x";
    std::ofstream(root.DriveC() / "M" / "RW.BMP") << "x";
    // All permission bits are removed, then owner-read alone is added back, so RO.BMP becomes
    // read-only.
    fs::permissions(root.DriveC() / "M" / "RO.BMP", fs::perms::all, fs::perm_options::remove);
    fs::permissions(root.DriveC() / "M" / "RO.BMP", fs::perms::owner_read, fs::perm_options::add);
    struct Row {
        const char* name;
        DWORD flags;
        std::vector<std::string> answers;
        bool ok;
        const char* chosen;
        size_t refusals;
    } const rows[] = {
        {"read-only, then none left", OFN_NOREADONLYRETURN, {"C:\\M\\RO.BMP"}, false, "", 1},
        {"read-only, then a writable one",
         OFN_NOREADONLYRETURN,
         {"C:\\M\\RO.BMP", "C:\\M\\RW.BMP"},
         true,
         "C:\\M\\RW.BMP",
         1},
        {"without the flag", OFN_FILEMUSTEXIST, {"C:\\M\\RO.BMP"}, true, "C:\\M\\RO.BMP", 0},
    };
    // Each row starts from a reset. Its answers are queued in order, and the unlimited IDOK
    // answers every refusal box. Row one refuses RO.BMP and has no answer left, so it fails. Row
    // two refuses RO.BMP and then accepts RW.BMP. Row three has no OFN_NOREADONLYRETURN and
    // returns RO.BMP.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedUser().Reset();
        for (const std::string& a : r.answers) ScriptedUser().AnswerFileDialog(a);
        ScriptedUser().AnswerMessageBox(IDOK, "ファイルを開く", "", 0);
        char path[MAX_PATH] = {};
        OPENFILENAME ofn{};
        ofn.lpstrFile = path;
        ofn.nMaxFile = sizeof path;
        ofn.Flags = r.flags;
        EXPECT_EQ(GetOpenFileName(&ofn) != FALSE, r.ok);
        if (r.ok) {
            EXPECT_STREQ(path, r.chosen);
        }
        const auto& boxes = ScriptedUser().MessageBoxes();
        // Each refusal shows one box, and without the flag none appear.
        ASSERT_EQ(boxes.size(), r.refusals);
        if (r.refusals) {
            EXPECT_EQ(boxes[0].text,
                      "C:\\M\\RO.BMP\nこのファイルは読み取り専用です。\n別の名前を使用してください。");
        }
    }
}

TEST_F(MessageBoxTest, BrokenScriptLinesAreRefusedWithTheirLineNumber) {
    struct Case { const char* text; const char* why; };
    const Case cases[] = {
        {"msgbox | caption=x", "line 1: msgbox needs answer="},
        {"\nmsgbox | answer=MAYBE", "line 2: bad answer: MAYBE"},
        {"msgbox | answer=OK | colour=red", "line 1: unknown field: colour"},
        {"dialog", "line 1: dialog needs a template name"},
        {"dialog | X | push 1", "line 1: bad dialog step: push 1"},
        {"dialog | X | select 3=two", "line 1: bad dialog step: select 3=two"},
        {"menu | open", "line 1: menu needs a command id"},
        {"print | maybe", "line 1: print needs ok or cancel"},
        {"key | SHIFT", "line 1: key needs NAME=down|up"},
        {"msgbox | answer=OK | times=-1", "line 1: bad times"},
        {"launch | rockets", "line 1: unknown interaction: launch"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ScriptedUser().LoadScriptText(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.why);
    }
    // A broken script adds nothing, even from its good lines.
    std::string error;
    // The good first line is not kept either, because loading is all or nothing.
    EXPECT_FALSE(ScriptedUser().LoadScriptText("msgbox | answer=NO\nbogus", &error));
    EXPECT_TRUE(ScriptedUser().Pending().empty());
    // A file that cannot be read fails to load.
    EXPECT_FALSE(ScriptedUser().LoadScript("/nonexistent/answers.txt", &error));
}

}  // namespace
