// The main dialog driven by the scripted user: a whole session (choose a
// folder, show the management information, check, repair, save) and a second
// one the same day, with the saved logs byte for byte; the button states,
// the Enter key, the close question and the layout on resize.
#include "mainwin.h"

#include <gtest/gtest.h>

#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "netlock/netlock.h"
#include "recstore/recstore.h"
#include "repair_kinds.h"
#include "session_fixture.h"
#include "win/sjis.h"
#include "win/winapi.h"

using bindfix_testing::Files;
using bindfix_testing::ReadAll;
using owl::Press;

namespace {

// The cabinet is built at kPath with its management files under subdata; a save on the fixed
// clock's day writes the backup and logs to the dated folder kLogs beside it.
const std::string kPath = "C:\\KDATA\\CAB", kData = "C:\\KDATA\\CAB\\subdata",
                  kLogs = "C:\\KDATA\\CAB\\Repair\\20260304";
// Saved logs end each line with CR LF, so this rule carries "\r\n", while the in-memory blocks
// checked in repair_log_test use "\n".
const std::string kRule = std::string(69, '-') + "\r\n";

// Builds a block heading from the rule, the title (which ends in " ["), the date, the time and
// "]", then the rule again. For example, Head("◆ 管理データのチェック [", "05:06:07") gives the rule, "◆
// 管理データのチェック [2026/03/04 05:06:07]" and the rule. The date is fixed here, so it matches only the
// day the clock override sets.
std::string Head(const std::string& title, const std::string& time) {
    return kRule + title + "2026/03/04 " + time + "]\r\n" + kRule;
}

// The header row of the check list as LOG.TXT holds it: a leading ">" and each of the eight cells
// quoted and followed by a comma.
const std::string kErrorHeaders =
    ">\"ﾁｪｯｸ内容\",\"ﾁｪｯｸ対象\",\"ｴﾗｰの内容\",\"受託番号(受付日)\",\"ﾊﾞｲﾝﾀﾞｰ名\",\"実ﾃﾞｨﾚｸﾄﾘ\",\"作成日\","
    "\"Ver\",\r\n";

// The check and repair blocks of an unmanaged cabinet folder B_000nn.
std::string UnmanagedBlocks(unsigned n, const std::string& time, const std::string& slot) {
    // n is written unpadded after "B_000" and "000", so the folder and number read B_00010 and
    // 00010 only for two-digit n; the tests pass 10 and 11.
    const std::string num = std::to_string(n);
    // One check row for the unmanaged folder, then two repair rows (register the number, then
    // place it in the cabinet slot), which is why the results read 1 error and 2 repaired.
    return Head("◆ 管理データのチェック [", time) + kErrorHeaders +
           ">\"実体ﾊﾞｲﾝﾀﾞｰの存在\",\"管理番号：[無]\",\"システムで管理されていないバインダー\",\"\",\"測量" +
           num + "\",\"C:\\KDATA\\CAB\\B_000" + num + "\",\"2026/01/02\",\"Ver.5.00\",\r\n" +
           "    結果：1個のエラーがあります。\r\n\r\n" + Head("◆ 管理データの修復 [", time) +
           ">\"修復対象\",\"修復内容\",\r\n" + ">\"管理番号：[000" + num + "] \"測量" + num +
           "\"\",\"管理番号[" + num + "]に追加登録\",\r\n" + ">\"管理番号：[000" + num + "] \"測量" + num +
           "\"\",\"追加登録した管理番号[" + num + "]をｷｬﾋﾞﾈｯﾄ[" + slot + "]に登録\",\r\n" +
           "    結果：2個のエラーを修復しました。\r\n\r\n";
}

class MainWinTest : public ::testing::Test {
protected:
    // Each test starts with an empty script of answers, a fixed clock and a running app whose
    // start-up has created the main dialog.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        // With the clock fixed, saves go to the dated folder 20260304 and log headings read
        // 05:06:07.
        win::SetClockOverride(win::MakeTime(2026, 3, 4, 5, 6, 7));
        app = std::make_unique<TMainApp>();
        app->InitInstance();
        ASSERT_NE(MainDialog(), nullptr);
    }
    void TearDown() override {
        // TermInstance runs before the queue is drained, because closing the dialog is what leaves
        // the quit message behind.
        app->TermInstance(0);
        // A closed dialog leaves the end of the program in the queue.
        MSG m;
        // Removes quit messages until none remain, so none is left waiting when the next test's
        // app starts.
        while (::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        // The app is destroyed only after TermInstance, and the clock and script are reset after
        // that.
        app.reset();
        win::SetClockOverride(std::nullopt);
        owl::ScriptedUser().Reset();
    }
    // Dereferences MainDialog without a check; the tests rely on SetUp's assertion that it exists.
    TMainWin& Dlg() { return *MainDialog(); }
    bool Enabled(int id) { return Dlg().ChildWithId(id)->IsWindowEnabled(); }
    std::string Text(int id) { return Dlg().ChildWithId(id)->GetText(); }
    // The user's steps in the main dialog.
    void Act(std::vector<owl::DialogStep> steps) {
        // The steps are queued for "MainDlg", and OnDialog then runs them against the live dialog.
        // So every press has happened when Act returns, and any folder or message box answers must
        // be queued before the call.
        owl::ScriptedUser().AnswerDialog("MainDlg", std::move(steps));
        owl::ScriptedUser().OnDialog(Dlg());
    }
    std::vector<std::string> Boxes() {
        // Every box recorded since SetUp, in the order shown, as "caption|text", so the
        // expectations list all the boxes of a test.
        std::vector<std::string> out;
        for (const auto& b : owl::ScriptedUser().MessageBoxes()) out.push_back(b.caption + "|" + b.text);
        return out;
    }

    karvo_testing::TempHostRoot root;
    std::unique_ptr<TMainApp> app;
};

TEST_F(MainWinTest, SessionSavesBackupAndLogsAndASecondSaveTheSameDayAppends) {
    ASSERT_TRUE(bindfix_testing::BuildCabinet(kPath));
    // The management files before any repair; the first save must back them up unchanged as
    // 管理ﾃﾞｰﾀ.001.
    const auto original = Files(kData);
    // Start-up found no data of the host's own: nothing loaded, nothing said.
    EXPECT_EQ(Dlg().Data(), nullptr);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());

    owl::ScriptedUser().AnswerFolderDialog(kPath);
    // Yes to the save question, so the save writes the backup and the logs as well as the data.
    owl::ScriptedUser().AnswerMessageBox(IDYES, "確認");
    Act({Press(IDC_CHOOSE), Press(IDC_SHOWINFO), Press(IDOK), Press(IDC_REPAIR), Press(IDC_SAVE)});

    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "確認|修復した管理データまたはログを保存しますか？\n\nログ保存先：\n" + kLogs});
    EXPECT_EQ(Files(kLogs + "\\管理ﾃﾞｰﾀ.001"), original);
    // After the save, the data folder matches the working copy, so the repair reached the real
    // data.
    EXPECT_EQ(Files(kData), Files(Dlg().Data()->workFolder));
    // Binder 10 is the unmanaged folder B_00010; the repair gives it number 10 and slot 01-01-04.
    const std::string log1 = UnmanagedBlocks(10, "05:06:07", "01-01-04");
    EXPECT_EQ(ReadAll(kLogs + "\\LOG.TXT"), log1);
    const std::string blist = ReadAll(kLogs + "\\BLIST.TXT");
    // rfind with start 0 only checks whether BLIST.TXT begins with the heading, the header row and
    // the first cells of number 00001, ignoring the rest.
    EXPECT_EQ(
        blist.rfind(Head("◆ 管理情報の表示 [", "05:06:07") +
                        ">\"管理番号\",\"C-L-B\",\"受託番号(受付日)\",\"ｷｬﾋﾞﾈｯﾄ名\",\"ﾗｯｸ名\",\"ﾊﾞｲﾝﾀﾞｰ名\","
                        "\"実ﾃﾞｨﾚｸﾄﾘ\",\"作成日\",\"更新日\",\"Ver\",\"ﾛｯｸ数\",\r\n>\"00001\",\"01-01-01\",",
                    0),
        0u);
    // The list was shown before the repair, so it still counts 3 managed binders against 4
    // folders.
    const std::string tail = "\r\n    結果：<管理バインダー数：3>  <実体バインダー数：4>\r\n\r\n";
    ASSERT_GE(blist.size(), tail.size());
    EXPECT_EQ(blist.substr(blist.size() - tail.size()), tail);
    // After a save, the unsaved flags are cleared and Save is disabled until something new is
    // logged or repaired.
    EXPECT_FALSE(Dlg().LogsWritten());
    EXPECT_FALSE(Dlg().Repaired());
    EXPECT_FALSE(Enabled(IDC_SAVE));
    EXPECT_EQ(Text(IDC_KIND), "管理バインダー数：3  実体バインダー数：4");

    // Later the same day another unmanaged binder turns up.
    win::SetClockOverride(win::MakeTime(2026, 3, 4, 9, 0, 0));
    ASSERT_TRUE(bindervault::WriteBinderFolder(kPath + "\\B_00011", "測量11", "本社", "棚A"));
    // The new folder's date is set to match the "2026/01/02" creation date that UnmanagedBlocks
    // expects.
    bindfix_testing::SetFolderDate(kPath + "\\B_00011", 2026, 1, 2);
    // The data as the first save left them; the second save must back them up as 管理ﾃﾞｰﾀ.002.
    const auto saved_once = Files(kData);
    owl::ScriptedUser().AnswerFolderDialog(kPath);
    owl::ScriptedUser().AnswerMessageBox(IDYES, "確認");
    // No Show Info this time, so BLIST.TXT must stay exactly as the first save wrote it.
    Act({Press(IDC_CHOOSE), Press(IDOK), Press(IDC_REPAIR), Press(IDC_SAVE)});

    EXPECT_EQ(Files(kLogs + "\\管理ﾃﾞｰﾀ.002"), saved_once);
    EXPECT_EQ(Files(kData), Files(Dlg().Data()->workFolder));
    // The new folder takes number 11 and the next slot, 01-01-05, and its blocks are appended
    // after the first session's.
    EXPECT_EQ(ReadAll(kLogs + "\\LOG.TXT"), log1 + UnmanagedBlocks(11, "09:00:00", "01-01-05"));
    EXPECT_EQ(ReadAll(kLogs + "\\BLIST.TXT"), blist);
    // Every queued answer was used, so the script matched the prompts the dialog actually showed.
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
}

// Main data whose bank holds records of another size: the check's row goes to
// the saved LOG.TXT, the repair is refused and the save writes only the logs.
TEST_F(MainWinTest, AnUnreadableBankIsLoggedAndTheDataAreLeftAlone) {
    const std::string path = "C:\\KDATA\\MAIN", data = path + "\\subdata\\karvosys",
                      logs = path + "\\Repair\\20260304";
    ASSERT_TRUE(bindervault::BuildTree(path, bindervault::DataKind::Main, bindervault::Fault::None));
    {
        // Replaces binder.bnk with a file of three zero-filled 256-byte records.
        DB_RFAF bank;
        ASSERT_TRUE(bank.init(1, 0, 1, 256, 0));
        char rec[256] = {};
        for (unsigned short n = 1; n <= 3; ++n) ASSERT_TRUE(bank.put(n, rec, sizeof rec));
        ASSERT_TRUE(WriteRecordFile(bank, data + "\\binder.bnk"));
    }
    const auto original = Files(data);
    owl::ScriptedUser().AnswerFolderDialog(path);
    // The OK answers the error box shown when the repair is refused; Yes then answers the save
    // question.
    owl::ScriptedUser().AnswerMessageBox(IDOK, "エラー");
    owl::ScriptedUser().AnswerMessageBox(IDYES, "確認");
    Act({Press(IDC_CHOOSE), Press(IDOK), Press(IDC_REPAIR), Press(IDC_SAVE)});

    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "エラー|管理ファイル[binder.bnk]が読めないため修復できません。\n"
                           "管理データをバックアップから元に戻して下さい。",
                           "確認|修復した管理データまたはログを保存しますか？\n\nログ保存先：\n" + logs}));
    EXPECT_EQ(Text(IDC_STATUS), "結果：中止しました。");
    // The check drops the unreadable file from the working copy and reports it as the first row of
    // the first block in LOG.TXT.
    const std::string row =
        ">\"管理ﾌｧｲﾙの破損\",\"管理ファイル\",\"管理ファイル[binder.bnk]"
        "が読めないため作業用コピーから外した\",";
    const std::string log = ReadAll(logs + "\\LOG.TXT");
    EXPECT_EQ(log.find(Head("◆ 管理データのチェック [", "05:06:07") + kErrorHeaders + row), 0u);
    EXPECT_EQ(Files(data), original);
    // No backup folder is created, because the save writes only the logs.
    EXPECT_FALSE(IsDirectory(logs + "\\管理ﾃﾞｰﾀ.001"));
}

TEST_F(MainWinTest, ButtonStatesFollowTheSession) {
    ASSERT_TRUE(bindfix_testing::BuildCabinet(kPath));
    EXPECT_FALSE(Enabled(IDC_REPAIR));
    EXPECT_FALSE(Enabled(IDC_SAVE));
    // Without data every command says so and changes nothing.
    Act({Press(IDC_SHOWINFO), Press(IDOK), Press(IDC_SAVE)});
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"エラー|データがみつかりません。",
                                                 "エラー|データがみつかりません。"}));
    EXPECT_FALSE(Enabled(IDC_SAVE));

    // One command with the expected enabled state of Repair and Save afterwards; a null status
    // skips the status text check.
    struct Step {
        int command;
        bool repair, save;
        const char* status;
    };
    owl::ScriptedUser().AnswerFolderDialog(kPath);
    // Show Info enables Save because it writes a log. A check with one error enables Repair, the
    // repair disables it again, and the final check finds nothing.
    const Step steps[] = {
        {IDC_CHOOSE, false, false, ""},
        {IDC_SHOWINFO, false, true, nullptr},
        {IDOK, true, true, "結果：1個のエラーがあります。"},
        {IDC_REPAIR, false, true, "結果：2個を修復しました。 もう一度、異常がないかチェックして下さい。"},
        {IDOK, false, true, "結果：異常なし"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.command);
        Act({Press(s.command)});
        EXPECT_EQ(Enabled(IDC_REPAIR), s.repair);
        EXPECT_EQ(Enabled(IDC_SAVE), s.save);
        EXPECT_TRUE(Enabled(IDOK));
        EXPECT_TRUE(Enabled(IDC_SHOWINFO));
        if (s.status) {
            EXPECT_EQ(Text(IDC_STATUS), s.status);
        }
        // The repair list has two columns (target, action); the check and info results show eight.
        EXPECT_EQ(Dlg().ResultList().GetColumnCount(), s.command == IDC_REPAIR ? 2 : 8);
        if (s.command != IDC_REPAIR) continue;
        // A second repair without a new check is refused by the data.
        owl::ScriptedUser().AnswerMessageBox(IDOK, "エラー");
        // Sent directly rather than scripted: the dialog still asks the data to repair, and the
        // data refuse because no check has run since the last repair.
        Dlg().SendMessage(WM_COMMAND, IDC_REPAIR, 0);
        EXPECT_EQ(Boxes().back(), "エラー|エラーチェックしてから修復して下さい。");
        EXPECT_EQ(Text(IDC_STATUS), "結果：中止しました。");
        EXPECT_FALSE(Enabled(IDC_REPAIR));
    }
    EXPECT_EQ(Dlg().ResultLayout(), 0);
    EXPECT_TRUE(Dlg().Repaired());
    EXPECT_TRUE(Dlg().LogsWritten());
    EXPECT_TRUE(Dlg().Repaired());
}

// With focus in the path field, IDOK moves focus forward, or back while Shift is held; only with
// focus on the Check button does IDOK run the check.
TEST_F(MainWinTest, EnterMovesAlongTheControlsAndChecksOnTheCheckButton) {
    HWND edit = Dlg().ChildWithId(IDC_PATH)->GetHandle(), choose = Dlg().ChildWithId(IDC_CHOOSE)->GetHandle();
    ::SetFocus(edit);
    Dlg().SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(::GetFocus(), choose);
    // The scripted Shift state is what the dialog reads when deciding the direction.
    owl::ScriptedUser().SetKeyDown(VK_SHIFT, true);
    Dlg().SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(::GetFocus(), edit);
    owl::ScriptedUser().SetKeyDown(VK_SHIFT, false);
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    ::SetFocus(Dlg().ChildWithId(IDOK)->GetHandle());
    Dlg().SendMessage(WM_COMMAND, IDOK, 0);  // the check runs: no data here
    EXPECT_EQ(Boxes(), std::vector<std::string>{"エラー|データがみつかりません。"});
}

TEST_F(MainWinTest, ClosingWithUnsavedLogsAsksAndCancelKeepsTheDialog) {
    ASSERT_TRUE(bindfix_testing::BuildCabinet(kPath));
    owl::ScriptedUser().AnswerFolderDialog(kPath);
    Act({Press(IDC_CHOOSE), Press(IDC_SHOWINFO)});
    // The working copy lives in tempRoot while data are loaded; the test follows it until the app
    // is destroyed.
    const std::string temp = Dlg().Data()->tempRoot;
    EXPECT_TRUE(IsDirectory(temp));

    // Each Cancel answers one close question: the first from CanClose, the second from the
    // IDCANCEL command. Both leave the dialog open, hence two boxes.
    owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "確認");
    EXPECT_FALSE(Dlg().CanClose());
    owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "確認");
    Dlg().SendMessage(WM_COMMAND, IDCANCEL, 0);
    ASSERT_NE(MainDialog(), nullptr);
    EXPECT_TRUE(Dlg().GetHandle() != nullptr);
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 2u);
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].flags,
              static_cast<UINT>(MB_YESNOCANCEL | MB_ICONQUESTION));

    // No closes without saving, so no Repair folder appears beside the data.
    owl::ScriptedUser().AnswerMessageBox(IDNO, "確認");
    Dlg().SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Dlg().GetHandle(), nullptr);
    EXPECT_FALSE(IsDirectory(kPath + "\\Repair"));  // No: nothing saved
    app->TermInstance(0);
    app.reset();  // the dialog goes, and its working copy with it
    EXPECT_FALSE(IsDirectory(temp));
    // A fresh app is needed because TearDown calls TermInstance on app.
    app = std::make_unique<TMainApp>();
}

TEST_F(MainWinTest, ResizingKeepsTheStatusLineAtTheBottomAndTheResultsAboveIt) {
    // For 800x600, for example, the status line is 788 wide with its bottom 4 pixels above the
    // window's bottom. The result list ends 6 pixels above the status line, and the management
    // list keeps 138 pixels of height.
    for (auto [w, h] : {std::pair{800, 600}, std::pair{1200, 900}, std::pair{600, 500}}) {
        SCOPED_TRACE(w);
        Dlg().MoveWindow(0, 0, w, h, true);
        const owl::TRect status = Dlg().ChildWithId(IDC_STATUS)->GetWindowRect();
        const owl::TRect results = Dlg().ResultList().GetWindowRect();
        const owl::TRect management = Dlg().ManagementList().GetWindowRect();
        const owl::TRect kind = Dlg().ChildWithId(IDC_KIND)->GetWindowRect();
        const owl::TRect client = Dlg().GetWindowRect();
        // The offsets are measured from the window rectangle, so the dialog's frame counts toward
        // the 6 and 4 pixels.
        const int left = status.left - client.left, top = status.top - client.top;
        EXPECT_EQ(left, 6);
        EXPECT_EQ(top + status.Height() + 4, h);
        EXPECT_EQ(status.Width(), w - 12);
        EXPECT_EQ(results.Width(), w - 12);
        EXPECT_EQ(results.bottom - client.top, top - 6);
        EXPECT_EQ(management.Width(), w - 12);
        EXPECT_EQ(management.Height(), 138);
        EXPECT_EQ(kind.right - client.left, w - 8);
    }
}

// Main data at the root of drive F, chosen as the folder chooser returns a
// root ("F:\\"): the management list names each binder's folder once
// spelled, the check finds nothing, the repair stays disabled, and the save
// writes the logs beside the data and leaves the data as they were.
TEST_F(MainWinTest, DataChosenAtADriveRootCheckCleanAndTheSaveKeepsThem) {
    ASSERT_TRUE(bindervault::BuildTree("F:", bindervault::DataKind::Main, bindervault::Fault::None));
    const std::string data = "F:\\subdata\\karvosys", logs = "F:\\Repair\\20260304";
    const auto original = Files(data);
    owl::ScriptedUser().AnswerFolderDialog("F:\\");
    owl::ScriptedUser().AnswerMessageBox(IDYES, "確認");
    Act({Press(IDC_CHOOSE), Press(IDC_SHOWINFO), Press(IDOK), Press(IDC_SAVE)});

    ASSERT_NE(Dlg().Data(), nullptr);
    // The path field shows the root exactly as the chooser returned it.
    EXPECT_EQ(Text(IDC_PATH), "F:\\");
    EXPECT_EQ(Text(IDC_STATUS), "結果：異常なし");
    EXPECT_FALSE(Enabled(IDC_REPAIR));
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "確認|修復した管理データまたはログを保存しますか？\n\nログ保存先：\n" + logs});
    EXPECT_EQ(Files(data), original);
    EXPECT_NE(ReadAll(logs + "\\LOG.TXT").find("    結果：異常なし\r\n"), std::string::npos);
    const std::string blist = ReadAll(logs + "\\BLIST.TXT");
    for (const char* folder : {"\"F:\\BND001\"", "\"F:\\BND002\"", "\"F:\\BND003\""})
        EXPECT_NE(blist.find(folder), std::string::npos) << folder;
    // No binder folder is written with a doubled separator after the drive.
    EXPECT_EQ(blist.find("F:\\\\"), std::string::npos);
    EXPECT_NE(blist.find("<管理バインダー数：3>  <実体バインダー数：3>"), std::string::npos);
}

TEST_F(MainWinTest, AFolderWithoutDataIsRefusedAndAMissingFolderIsAskedAgain) {
    // Two answers are queued: the missing folder brings an error box captioned with the path and
    // the chooser opens again, while the empty folder loads no data.
    ASSERT_TRUE(CreateDirectory("C:\\EMPTY"));
    owl::ScriptedUser().AnswerFolderDialog("C:\\NOWHERE");
    owl::ScriptedUser().AnswerFolderDialog("C:\\EMPTY");
    Act({Press(IDC_CHOOSE)});
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"エラー！ ディレクトリを指定して下さい|C:\\NOWHERE",
                                                 "エラー|データがみつかりません。"}));
    EXPECT_EQ(Text(IDC_PATH), "C:\\EMPTY");
    EXPECT_EQ(Text(IDC_KIND), "管理データが保存されているデータパスを選択して下さい。");
    EXPECT_EQ(Dlg().Data(), nullptr);
}

TEST_F(MainWinTest, StartUpLoadsTheHostsOwnDataFromALongFolderAndTheChooserStartsThere) {
    // "C:\" is 3 bytes, 150 H, "\" and 146 J: 300 bytes in all.
    const std::string path = "C:\\" + std::string(150, 'H') + "\\" + std::string(146, 'J');
    ASSERT_EQ(path.size(), 300u);
    ASSERT_TRUE(bindervault::BuildTree(path, bindervault::DataKind::Main, bindervault::Fault::None));
    // Registering the path as the host's data folder makes start-up load it, and the empty LAN
    // script lets its network checks run.
    ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("XS_GETPATH", "30", path.c_str()));
    TLanChecker::SetScript(LanScript{});
    // Restarting the app makes InitInstance read the registered path.
    app->TermInstance(0);
    app = std::make_unique<TMainApp>();
    app->InitInstance();
    ASSERT_NE(Dlg().Data(), nullptr);
    EXPECT_EQ(Text(IDC_PATH), path);
    EXPECT_EQ(dynamic_cast<TRepairMainData&>(*Dlg().Data()).live, 1);
    // An empty answer cancels the chooser; the loaded data stay loaded.
    owl::ScriptedUser().AnswerFolderDialog("");  // the user cancels
    Act({Press(IDC_CHOOSE)});
    ASSERT_EQ(owl::ScriptedUser().FileDialogs().size(), 1u);
    const owl::FileDialogRecord& chooser = owl::ScriptedUser().FileDialogs()[0];
    EXPECT_EQ(chooser.kind, owl::FileDialogRecord::Folder);
    EXPECT_EQ(chooser.title, "ディレクトリ選択");
    EXPECT_EQ(chooser.initial, path);
    EXPECT_EQ(chooser.owner, Dlg().GetHandle());
    EXPECT_NE(Dlg().Data(), nullptr);  // still loaded
}

TEST_F(MainWinTest, DataThatCannotBeLoadedWholeAreRefusedWithTheReason) {
    ASSERT_TRUE(bindervault::BuildTree("C:\\M", bindervault::DataKind::Main, bindervault::Fault::None));
    // "C:\M\" is 5 bytes plus 300, giving the 305 bytes the error message reports.
    const std::string far = "C:\\M\\" + std::string(300, 'n');
    {
        TBinderBank bank(bindervault::ManagementFolder("C:\\M", bindervault::DataKind::Main).c_str());
        ASSERT_TRUE(bank.SetPath(2, 0, far.c_str()));
    }
    owl::ScriptedUser().AnswerFolderDialog("C:\\M");
    Act({Press(IDC_CHOOSE)});
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "エラー|バインダーのフォルダのパスが長すぎるため、管理データを読み込めません。\n" + far +
                           "\n(305バイト)"}));
    EXPECT_EQ(Dlg().Data(), nullptr);
    EXPECT_EQ(Text(IDC_KIND), "管理データが保存されているデータパスを選択して下さい。");
}

TEST_F(MainWinTest, ALogBlockThatCannotBeWrittenIsToldAndNotCountedAsWritten) {
    ASSERT_TRUE(bindfix_testing::BuildCabinet(kPath));
    owl::ScriptedUser().AnswerFolderDialog(kPath);
    Act({Press(IDC_CHOOSE)});
    ASSERT_NE(Dlg().Data(), nullptr);
    // Something in the way of the temporary BLIST.TXT.
    const std::string blist = Dlg().Data()->tempLogFolder + "\\BLIST.TXT";
    // A directory with the log's name makes writing the temporary BLIST.TXT fail.
    ASSERT_TRUE(CreateDirectory(blist.c_str()));
    owl::ScriptedUser().AnswerMessageBox(IDOK, "エラー");
    Act({Press(IDC_SHOWINFO)});
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"エラー|ログに書き込めませんでした。\n" + blist}));
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes().back().owner, Dlg().GetHandle());
    EXPECT_FALSE(Dlg().LogsWritten());
    // A check's block does go to LOG.TXT.
    Act({Press(IDOK)});
    EXPECT_TRUE(Dlg().LogsWritten());
    EXPECT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
}

}  // namespace
