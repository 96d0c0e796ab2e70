// The save on a repaired working copy: each stop of the save gives its message
// and leaves the user's data as they were, a full disk at any write leaves the
// data or their backup complete, a save makes the data equal to the working
// copy (files the repair dropped included), and logs move as raw bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>

#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "repair_kinds.h"
#include "repair_log.h"
#include "session_fixture.h"
#include "win/sjis.h"
#include "win/winapi.h"

using bindfix_testing::Files;
using bindfix_testing::ReadAll;

namespace {

const std::string kPath = "C:\\KDATA\\CAB", kData = "C:\\KDATA\\CAB\\subdata",
                  kLogs = "C:\\KDATA\\CAB\\Repair\\20260304";

std::string Backup(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "\\管理ﾃﾞｰﾀ.%03d", n);
    return kLogs + name;
}

class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::SetClockOverride(win::MakeTime(2026, 3, 4, 5, 6, 7));
        ASSERT_TRUE(bindfix_testing::BuildCabinet(kPath));
        before = Files(kData);
        ASSERT_TRUE(LoadRepairData(&data, kPath));
        TRowRecorder rows;
        data.Check(rows);
        ASSERT_TRUE(data.Repair(rows));
        ASSERT_TRUE(repairlog::AppendLog(data.tempLogFolder + "\\LOG.TXT", "check and repair\n"));
        ASSERT_NE(Files(data.workFolder), before);
    }
    void TearDown() override {
        win::ClearFaultPlan();
        win::ClearDriveOverrides();
        win::SetClockOverride(std::nullopt);
    }
    // The messages of the save, as "caption|text".
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& b : ui.boxes) out.push_back(b.caption + "|" + b.text);
        return out;
    }

    karvo_testing::TempHostRoot root;
    TRepairOutCabinet data;
    TRowRecorder ui;
    std::map<std::string, std::string> before;
};

TEST_F(SaveTest, RepairedDataAreBackedUpAndReplacedByTheWorkingCopy) {
    // A management file the working copy no longer has (as after a broken
    // file was dropped from it) must not survive in the data.
    ASSERT_TRUE(win::WriteFileAtomic(kData + "\\stale.dff", "old"));
    before = Files(kData);
    TRepairOutCabinet fresh;
    ASSERT_TRUE(LoadRepairData(&fresh, kPath));
    TRowRecorder rows;
    fresh.Check(rows);
    ASSERT_TRUE(fresh.Repair(rows));
    ASSERT_TRUE(DeleteFile((fresh.workFolder + "\\stale.dff").c_str()));
    ASSERT_TRUE(repairlog::AppendLog(fresh.tempLogFolder + "\\LOG.TXT", "check and repair\n"));
    ASSERT_TRUE(repairsave::SaveAll(fresh, true, ui));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(Files(Backup(1)), before);
    EXPECT_EQ(Files(kData), Files(fresh.workFolder));
    EXPECT_EQ(Files(kData).count("stale.dff"), 0u);
    EXPECT_EQ(ReadAll(kLogs + "\\LOG.TXT"), "check and repair\r\n");
    EXPECT_FALSE(IsFile(fresh.tempLogFolder + "\\LOG.TXT"));
    EXPECT_TRUE(IsFile(kLogs + "\\BLIST.TXT"));
    EXPECT_FALSE(IsFile(kPath + "\\chktmp.$$$"));
}

// The host may add a file to the data after the repair tool loaded them: the
// save leaves it where it is and writes the rest.
TEST_F(SaveTest, AFileAddedAfterTheLoadIsStillThereAfterTheSave) {
    ASSERT_TRUE(win::WriteFileAtomic(kData + "\\clb_0201.dff", "the host's"));
    ASSERT_TRUE(CreateDirectory((kData + "\\NEW").c_str()));
    ASSERT_TRUE(win::WriteFileAtomic(kData + "\\NEW\\inner.txt", "also the host's"));
    ASSERT_TRUE(repairsave::SaveAll(data, true, ui));
    EXPECT_TRUE(ui.boxes.empty());
    auto expected = Files(data.workFolder);
    expected["clb_0201.dff"] = "the host's";
    expected["NEW\\inner.txt"] = "also the host's";
    EXPECT_EQ(Files(kData), expected);
}

// A file that changed (or went) since the load is never written over or
// removed without a word: the save stops before the backup and leaves the
// data as they are now.
TEST_F(SaveTest, AFileChangedSinceTheLoadStopsTheSaveAndKeepsTheData) {
    const std::string dff = kData + "\\Binder.DFF", list = kData + "\\cl_list.dvf";
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string file;
    };
    const std::vector<Case> cases = {
        // A file the repair changed, changed by the host as well.
        {"changed and repaired", [&] { ASSERT_TRUE(win::WriteFileAtomic(dff, "the host's")); }, dff},
        // A file the repair left alone: writing the working copy would undo the host's change.
        {"changed, not repaired", [&] { ASSERT_TRUE(win::WriteFileAtomic(list, "the host's")); }, list},
        {"removed", [&] { ASSERT_TRUE(DeleteFile(dff.c_str())); }, dff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        for (const auto& [rel, bytes] : before) ASSERT_TRUE(win::WriteFileAtomic(kData + "\\" + rel, bytes));
        c.arrange();
        const auto now = Files(kData);
        EXPECT_FALSE(repairsave::SaveAll(data, true, ui));
        EXPECT_EQ(Messages(), std::vector<std::string>{
                                  "保存エラー|管理データが読み込み後に変更されています。\n" + c.file +
                                  "\n\n管理データは保存しませんでした。"
                                  "もう一度読み込んでから修復して下さい。"});
        EXPECT_EQ(Files(kData), now);
        EXPECT_FALSE(IsDirectory(Backup(1)));
        EXPECT_TRUE(IsFile(data.tempLogFolder + "\\LOG.TXT"));  // the logs stay to be saved later
    }
}

TEST_F(SaveTest, LogsOnlyWriteNoBackupAndLongLinesStayWhole) {
    const std::string line(5000, 'x');
    ASSERT_TRUE(repairlog::AppendLog(data.tempLogFolder + "\\LOG.TXT", line + "表\n"));
    ASSERT_TRUE(repairsave::SaveAll(data, false, ui));
    EXPECT_EQ(Files(kData), before);
    EXPECT_FALSE(IsDirectory(Backup(1)));
    EXPECT_EQ(ReadAll(kLogs + "\\LOG.TXT"), "check and repair\r\n" + line + "表\r\n");
}

// A saved LOG.TXT that is there but cannot be read (as a log the user may no
// longer read) is never replaced by the new blocks alone: the move stops and
// says so, both logs stay, and a later save appends to the earlier blocks.
TEST_F(SaveTest, ASavedLogThatCannotBeReadStopsTheMoveAndLosesNoBlock) {
    ASSERT_TRUE(repairsave::SaveAll(data, true, ui));
    const std::string saved = kLogs + "\\LOG.TXT", temp = data.tempLogFolder + "\\LOG.TXT";
    ASSERT_EQ(ReadAll(saved), "check and repair\r\n");
    ASSERT_TRUE(repairlog::AppendLog(temp, "second check\n"));

    win::FaultPlan unreadable;
    unreadable.fail_read_after = 0;
    unreadable.scope = saved;
    win::SetFaultPlan(unreadable);
    EXPECT_FALSE(repairsave::SaveAll(data, false, ui));
    win::ClearFaultPlan();
    EXPECT_EQ(Messages(), std::vector<std::string>{"エラー|ログの保存に失敗しました。"});
    EXPECT_EQ(ReadAll(saved), "check and repair\r\n");
    EXPECT_EQ(ReadAll(temp), "second check\r\n");

    ui.boxes.clear();
    ASSERT_TRUE(repairsave::SaveAll(data, false, ui));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(ReadAll(saved), "check and repair\r\nsecond check\r\n");
    EXPECT_FALSE(IsFile(temp));
}

TEST_F(SaveTest, EachStopGivesItsMessageAndLeavesTheData) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
        bool backupThere;  // 管理ﾃﾞｰﾀ.001 exists afterwards
    };
    const std::vector<Case> cases = {
        {"write-protected", [] { win::SetDriveOverride("C:\\KDATA", "protected"); },
         "保存エラー|データを書き込むことができません。\nライトプロテクトされていないかチェックして下さい。",
         false},
        {"log folder is a file", [] { ASSERT_TRUE(win::WriteFileAtomic(kPath + "\\Repair", "")); },
         "エラー|" + kLogs + "\nのディレクトリが作成できません。", false},
        {"999 backups",
         [] {
             CreateDirectory((kPath + "\\Repair").c_str());
             CreateDirectory(kLogs.c_str());
             for (int n = 1; n <= 999; ++n) ASSERT_TRUE(CreateDirectory(Backup(n).c_str()));
         },
         "エラー|管理ﾃﾞｰﾀのﾊﾞｯｸｱｯﾌﾟ先がいっぱいです。", true},
        {"backup copy fails",
         [] {
             win::SetFaultPlan({0, false});
         },
         "エラー|管理データのﾊﾞｯｸｱｯﾌﾟに失敗しました。", true},
        {"full disk",
         [] {
             win::SetFaultPlan({-1, true});
         },
         "エラー|管理データのﾊﾞｯｸｱｯﾌﾟに失敗しました。", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        std::filesystem::remove_all(win::MapPath(kPath + "\\Repair"));
        c.arrange();
        EXPECT_FALSE(repairsave::SaveAll(data, true, ui));
        win::ClearFaultPlan();
        win::ClearDriveOverrides();
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(Files(kData), before);
        EXPECT_EQ(IsDirectory(Backup(1)), c.backupThere);
        EXPECT_TRUE(IsFile(data.tempLogFolder + "\\LOG.TXT"));  // the logs stay to be saved later
        EXPECT_FALSE(IsFile(kLogs + "\\LOG.TXT"));
    }
}

// A write that fails anywhere in the save (a full disk) stops it with the
// data as they were, or ends a complete save; the backup, once the data are
// touched, is complete.
TEST_F(SaveTest, AFailingWriteAtAnyPointLeavesTheOldDataOrACompleteSave) {
    const auto work = Files(data.workFolder);
    const std::string temp_log = ReadAll(data.tempLogFolder + "\\LOG.TXT");
    bool saved = false;
    std::set<std::string> seen;
    for (int n = 0; n < 100 && !saved; ++n) {
        SCOPED_TRACE(n);
        std::filesystem::remove_all(win::MapPath(kPath + "\\Repair"));
        ASSERT_TRUE(repairlog::AppendLog(data.tempLogFolder + "\\LOG.TXT", ""));
        ui.boxes.clear();
        win::SetFaultPlan({n, false});
        saved = repairsave::SaveAll(data, true, ui);
        win::ClearFaultPlan();
        if (saved) {
            EXPECT_TRUE(ui.boxes.empty());
            EXPECT_EQ(Files(kData), work);
            EXPECT_EQ(Files(Backup(1)), before);
            break;
        }
        ASSERT_EQ(ui.boxes.size(), 1u);
        const std::string shown = ui.boxes[0].text;
        seen.insert(shown);
        EXPECT_TRUE(shown == "管理データのﾊﾞｯｸｱｯﾌﾟに失敗しました。" ||
                    shown == "管理データの保存に失敗しました。" || shown == "ログの保存に失敗しました。")
            << sjis::ToUtf8(shown);
        if (shown == "ログの保存に失敗しました。") {
            // The data were saved; the logs stay for the next save.
            EXPECT_EQ(Files(kData), work);
            EXPECT_EQ(ReadAll(data.tempLogFolder + "\\LOG.TXT"), temp_log);
        } else {
            EXPECT_EQ(Files(kData), before);
        }
        if (shown == "管理データの保存に失敗しました。") {
            EXPECT_EQ(Files(Backup(1)), before);
        }
        // Put the data back as they were for the next round.
        for (const auto& [rel, bytes] : before) ASSERT_TRUE(win::WriteFileAtomic(kData + "\\" + rel, bytes));
    }
    EXPECT_TRUE(saved);
    // The writes of the backup, of the data and of the logs were all hit.
    EXPECT_EQ(seen.size(), 3u);
}

// A replacement that cannot take the place of a data entry (here a folder
// where the working copy has a file) stops the save after some files were
// replaced; when the restore from the backup cannot write either, the user is
// told where the complete backup is.
TEST_F(SaveTest, WhenTheRestoreFailsTooTheUserIsToldToCopyTheBackup) {
    ASSERT_TRUE(win::WriteFileAtomic(data.workFolder + "\\zz.dff", "new"));
    ASSERT_TRUE(CreateDirectory((kData + "\\zz.dff").c_str()));
    ASSERT_TRUE(win::WriteFileAtomic(kData + "\\zz.dff\\inner", "old"));
    before = Files(kData);
    // One write per small file: the backup's, then the changed files' into
    // the staging folder; the writes of the restore fail.
    int writes = 0;
    for (const auto& [rel, bytes] : before) writes += !bytes.empty();
    for (const auto& [rel, bytes] : Files(data.workFolder)) {
        auto old = before.find(rel);
        writes += !bytes.empty() && (old == before.end() || old->second != bytes);
    }
    win::SetFaultPlan({writes, false});
    EXPECT_FALSE(repairsave::SaveAll(data, true, ui));
    win::ClearFaultPlan();
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"エラー|管理データの保存に失敗しました。",
                                        "エラー|異常事態が発生！\n管理データを元にもどせませんでした。\n" +
                                            Backup(1) + "\nを\n" + kData +
                                            "\nに手動でコピーして下さい。\n\n念のためメモをとって下さい。"}));
    EXPECT_EQ(Files(Backup(1)), before);
    EXPECT_NE(Files(kData), before);
    EXPECT_FALSE(IsDirectory(kLogs + "\\~SAVE.TMP"));
}

TEST_F(SaveTest, TheLogFolderIsDatedByTheLocalDay) {
    win::SetClockOverride(win::MakeTime(2027, 11, 9, 23, 59, 59));
    EXPECT_EQ(repairsave::LogFolder("D:\\X"), "D:\\X\\Repair\\20271109");
    EXPECT_EQ(repairsave::LogFolder("D:\\"), "D:\\Repair\\20271109");
}

// A cabinet whose Binder.DFF declares 64-byte records (not the 4-byte
// records of a number) and that holds an unmanaged folder B_00010: the file is
// not read as a number file, the check says so, and the save writes a
// Binder.DFF that holds exactly the numbers the repair registered, with no
// byte of anything else.
// The network report of the host's own data reaches the saved LOG.TXT when
// the temporary log refuses it, and is shown when the saved log refuses it too.
TEST(SaveOfTheNetworkReport, IsNeverLostWithoutAWord) {
    struct Case {
        const char* what;
        bool saved_log_in_the_way;
    } const cases[] = {{"the temporary log refuses it", false}, {"both logs refuse it", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        karvo_testing::TempHostRoot root;
        win::SetClockOverride(win::MakeTime(2026, 3, 4, 5, 6, 7));
        ASSERT_TRUE(bindervault::BuildTree("C:\\LIVE", bindervault::DataKind::Main, bindervault::Fault::Locked));
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("XS_GETPATH", "30", "C:\\LIVE"));
        LanScript script;
        script.entries = {{2, "PC-02"}};
        TLanChecker::SetScript(script);
        TRepairMainData data;
        ASSERT_TRUE(LoadRepairData(&data, "C:\\LIVE"));
        TRowRecorder ui;
        data.Check(ui);
        ASSERT_TRUE(data.Repair(ui));
        ASSERT_TRUE(CreateDirectory((data.tempLogFolder + "\\LOG.TXT").c_str()));
        const std::string logs = "C:\\LIVE\\Repair\\20260304";
        if (c.saved_log_in_the_way) {
            ASSERT_TRUE(CreateDirectory("C:\\LIVE\\Repair"));
            ASSERT_TRUE(CreateDirectory(logs.c_str()));
            ASSERT_TRUE(CreateDirectory((logs + "\\LOG.TXT").c_str()));
        }
        ui.boxes.clear();
        EXPECT_EQ(repairsave::SaveAll(data, true, ui), !c.saved_log_in_the_way);
        if (c.saved_log_in_the_way) {
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].text.rfind("ログの保存に失敗しました。\n\n", 0), 0u);
            EXPECT_NE(ui.boxes[0].text.find("◆ ネットワークの修復 [2026/03/04 05:06:07]"), std::string::npos);
            EXPECT_NE(ui.boxes[0].text.find("B00002 (PC-02) の接続を解除しました"), std::string::npos);
        } else {
            EXPECT_TRUE(ui.boxes.empty());
            const std::string saved = ReadAll(logs + "\\LOG.TXT");
            EXPECT_NE(saved.find("◆ ネットワークの修復 [2026/03/04 05:06:07]\r\n"), std::string::npos);
            EXPECT_NE(saved.find("B00002 (PC-02) の接続を解除しました\r\n"), std::string::npos);
        }
        win::SetClockOverride(std::nullopt);
    }
}

TEST(SaveOfAForeignRecordSize, SavedNumberFileHoldsOnlyWhatTheRepairWrote) {
    karvo_testing::TempHostRoot root;
    win::SetClockOverride(win::MakeTime(2026, 3, 4, 5, 6, 7));
    const std::string path = "C:\\KDATA\\WIDE", dff = path + "\\subdata\\Binder.DFF";
    ASSERT_TRUE(bindfix_testing::BuildCabinet(path));
    {
        DB_RFAF wide;
        ASSERT_TRUE(wide.init(1, 0, 1, 64, 0));
        char rec[64];
        std::memset(rec, 'P', sizeof rec);
        for (unsigned short n = 1; n <= 3; ++n) ASSERT_TRUE(wide.put(n, rec, sizeof rec));
        ASSERT_TRUE(WriteRecordFile(wide, dff));
    }
    const std::string original = ReadAll(dff);

    TRepairOutCabinet data;
    ASSERT_TRUE(LoadRepairData(&data, path));
    TRowRecorder rows;
    data.Check(rows);
    ASSERT_FALSE(rows.rows.empty());
    EXPECT_EQ(rows.rows[0][0], "管理ﾌｧｲﾙの破損");
    EXPECT_EQ(rows.rows[0][1], "管理ファイル");
    EXPECT_EQ(rows.rows[0][2], "管理ファイル[Binder.DFF]が読めないため作業用コピーから外した");
    ASSERT_TRUE(data.Repair(rows));
    TRowRecorder ui;
    ASSERT_TRUE(repairsave::SaveAll(data, true, ui));
    EXPECT_TRUE(ui.boxes.empty());

    // The number file of our record-file format, written out by hand: header,
    // five values (version 1, no extension, first 1, record size 4, reserve 0),
    // highest number 10, then records 1-10: a used byte and four zero bytes;
    // numbers 1-3 and 10 (the folders' own numbers) in use.
    std::string expected("KRFAF\x1A\0\0", 8);
    for (unsigned v : {1u, 0u, 1u, 4u, 0u, 10u}) {
        expected += static_cast<char>(v & 0xFF);
        expected += static_cast<char>(v >> 8);
    }
    for (unsigned n = 1; n <= 10; ++n) {
        expected += static_cast<char>(n <= 3 || n == 10 ? 1 : 0);
        expected += std::string(4, '\0');
    }
    EXPECT_EQ(ReadAll(dff), expected);
    EXPECT_EQ(ReadAll(repairsave::LogFolder(path) + "\\管理ﾃﾞｰﾀ.001\\Binder.DFF"), original);
    data.Check(rows);
    EXPECT_TRUE(rows.rows.empty());
    win::SetClockOverride(std::nullopt);
}

}  // namespace
