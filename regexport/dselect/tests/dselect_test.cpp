// Tests of the hand-over file writers (exact file bytes and key order), the
// read-only refusal, the legal case settings with their defaults, and the file
// choosers' keys, starting points and cancel.
#include "DSelect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "FileChoosers.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

// The file is read in binary so that CR LF pairs compare exactly; a missing file gives an empty
// string.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class DSelectTest : public ::testing::Test {
protected:
    // Resets the scripted answers and recorded boxes and clears recorded calls, so each test sees
    // only its own dialogs and chooser calls.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        hostenv::ClearCalls();
    }
    void TearDown() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(true);
    }
    // The hand-over file's bytes as they are on disk, found through win::MapPath from its
    // Windows-form path.
    std::string HandOver() const { return Slurp(win::MapPath(dselect::HandOverPath())); }
    karvo_testing::TempHostRoot root_;
};

// Also expects the temporary folder to give access to its owner only.
TEST_F(DSelectTest, HandOverLivesInThePrivateTemporaryFolder) {
    char temp[512] = {};
    GetTempPath(sizeof temp, temp);
    EXPECT_EQ(dselect::HandOverPath(), std::string(temp) + "~DSelect.tmp");
    const auto folder = win::MapPath(temp);
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

// A round trip: the record written under key "0" comes back through ReadChosenRecord.
TEST_F(DSelectTest, DividedBuildingChoiceIsOutcntZeroThenKeyZero) {
    ASSERT_TRUE(dselect::WriteDividedBuildingChoice(7));
    EXPECT_EQ(HandOver(), "[LEGAL_TOUT_2]\r\nOUTCNT=0\r\n0=7\r\n");
    unsigned short rec = 0;
    ASSERT_TRUE(dselect::ReadChosenRecord(rec));
    EXPECT_EQ(rec, 7);
}

TEST_F(DSelectTest, LandSelectionKeysInListOrderThenCount) {
    ASSERT_TRUE(dselect::WriteLandSelection({2, 5, 9}));
    EXPECT_EQ(HandOver(), "[LEGAL_TOUT_2]\r\n0=2\r\n1=5\r\n2=9\r\nOUTCNT=3\r\n");
}

// Record 5 has a detail but is not selected, and its detail is still written; empty values show as
// "BUNK3=".
TEST_F(DSelectTest, BuildingSelectionCountFirstThenDetails) {
    ASSERT_TRUE(dselect::WriteBuildingSelection({3, 12}, {{3, "12番", ""}, {5, "", "甲"}}));
    EXPECT_EQ(HandOver(),
              "[LEGAL_TOUT_2]\r\nOUTCNT=2\r\n0=3\r\n1=12\r\nCHIB3=12番\r\nBUNK3=\r\nCHIB5=\r\nBUNK5=甲\r\n");
}

TEST_F(DSelectTest, ParcelDetailFiveKeysInOrderWithEmptyCategory) {
    ASSERT_TRUE(dselect::WriteParcelDetail({12, "甲町", "3番", "", "100.5", "101.23"}));
    EXPECT_EQ(
        HandOver(),
        "[LEGAL_TOUT_2_2]\r\nSYOZ12=甲町\r\nCHIB12=3番\r\nCHIM12=\r\nMENS12=100.5\r\nMENJ12=101.23\r\n");
}

// OUTCNT goes in first, so [LEGAL_TOUT_2] comes before the page section. Page 0 has a remainder
// (ZANC/ZANF before its parts, ZANM after them), and page 1 has none.
TEST_F(DSelectTest, SplitPagesWithAndWithoutRemainder) {
    dselect::SplitPage p0{4, "200", true, 8, "ロ", "80.00", {{10, "120.00", "イ"}}};
    dselect::SplitPage p1{5, "50", false, 0, "", "", {{11, "25.00", ""}, {12, "25.00", ""}}};
    ASSERT_TRUE(dselect::WriteSplitPages({p0, p1}));
    EXPECT_EQ(HandOver(),
              "[LEGAL_TOUT_2]\r\nOUTCNT=2\r\n"
              "[LEGAL_TOUT_2_3]\r\nMOTO0=4\r\nMENS0=200\r\nZANC0=8\r\nZANF0=ロ\r\nKYUCNT0=1\r\n"
              "KYUC0-0=10\r\nKYUM0-0=120.00\r\nKYUF0-0=イ\r\nZANM0=80.00\r\n"
              "MOTO1=5\r\nMENS1=50\r\nKYUCNT1=2\r\nKYUC1-0=11\r\nKYUM1-0=25.00\r\nKYUF1-0=\r\n"
              "KYUC1-1=12\r\nKYUM1-1=25.00\r\nKYUF1-1=\r\n");
}

// Each merge page's parcels appear both under its own BUN keys and, in order, in the
// [LEGAL_TOUT_3_1] list.
TEST_F(DSelectTest, MergePagesListEveryMergedParcel) {
    ASSERT_TRUE(dselect::WriteMergePages({{3, "10", "30.00", {7, 8}}, {4, "", "5.00", {9}}}));
    EXPECT_EQ(HandOver(),
              "[LEGAL_TOUT_3]\r\nGOUCNT=2\r\nGOU0=3\r\nMEN0=10\r\nBUNCNT0=2\r\nBUN0-0=7\r\nBUN0-1=8\r\nTMEN0="
              "30.00\r\n"
              "GOU1=4\r\nMEN1=\r\nBUNCNT1=1\r\nBUN1-0=9\r\nTMEN1=5.00\r\n"
              "[LEGAL_TOUT_3_1]\r\n0=7\r\n1=8\r\n2=9\r\nGOUALL=3\r\n");
}

// SYOZ1 is the first key and is refused, so the Writer skips the rest: the injected section never
// appears. The refused date leaves TYPK at its default.
TEST_F(DSelectTest, ValuesWithLineBreaksAreRefused) {
    EXPECT_FALSE(dselect::WriteParcelDetail({1, "甲\r\n[LEGAL_TOUT_2]", "", "", "", ""}));
    EXPECT_EQ(dselect::ReadHandOver("LEGAL_TOUT_2", "OUTCNT", "none"), "none");
    EXPECT_FALSE(dselect::WriteDrawingDate("2024/01/01\nTYPK=2"));
    EXPECT_EQ(dselect::ReadLegalCaseSettings().typk, "0");
}

// StartHandOver keeps the read-only file and CheckHandOverWritable shows exactly one box while the
// bytes stay the same. Once the attribute is cleared, the same calls pass and the file is deleted.
TEST_F(DSelectTest, ReadOnlyFileIsRefusedWithMessageAndKept) {
    ASSERT_TRUE(dselect::WriteDividedBuildingChoice(3));
    const std::string before = HandOver();
    ASSERT_TRUE(SetFileAttributes(dselect::HandOverPath().c_str(), FILE_ATTRIBUTE_READONLY));
    dselect::StartHandOver();
    EXPECT_TRUE(dselect::HandOverExists());
    EXPECT_FALSE(dselect::CheckHandOverWritable(nullptr));
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    const owl::MessageBoxRecord& box = owl::ScriptedUser().MessageBoxes()[0];
    EXPECT_EQ(box.text, "中間ファイルに情報出力が行えません");
    EXPECT_EQ(box.caption, "表+ 登記情報出力");
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(HandOver(), before);
    SetFileAttributes(dselect::HandOverPath().c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(dselect::CheckHandOverWritable(nullptr));
    dselect::StartHandOver();
    EXPECT_FALSE(dselect::HandOverExists());
}

// rec stays 99 through every failure. "-1" would wrap in strtoul, and "65536" has five digits but
// is out of range.
TEST_F(DSelectTest, ChosenRecordMissingOrMalformedIsReported) {
    unsigned short rec = 99;
    EXPECT_FALSE(dselect::ReadChosenRecord(rec));  // no file
    for (const char* bad : {"", "abc", "-1", "65536", "12x"}) {
        WritePrivateProfileString("LEGAL_TOUT_2", "0", bad, dselect::HandOverPath().c_str());
        EXPECT_FALSE(dselect::ReadChosenRecord(rec)) << bad;
    }
    EXPECT_EQ(rec, 99);
}

// On a fresh host INI the defaults come back; -1 and the text values then round-trip through the
// settings keys.
TEST_F(DSelectTest, SettingsDefaultsAndWrites) {
    dselect::LegalCaseSettings s = dselect::ReadLegalCaseSettings();
    EXPECT_EQ(s.typ, "0");
    EXPECT_EQ(s.typk, "0");
    EXPECT_EQ(s.day, "2007/01/01");
    EXPECT_EQ(s.adr, "");
    ASSERT_TRUE(dselect::WriteLandCaseType(-1));
    ASSERT_TRUE(dselect::WriteDividedCaseType(2));
    ASSERT_TRUE(dselect::WriteDrawingDate("2024/1/5"));
    ASSERT_TRUE(dselect::WriteClient("甲市", "乙", "代表", "丙"));
    s = dselect::ReadLegalCaseSettings();
    EXPECT_EQ(s.typ, "-1");
    EXPECT_EQ(s.typk, "2");
    EXPECT_EQ(s.day, "2024/1/5");
    EXPECT_EQ(s.nam, "乙");
    EXPECT_EQ(s.tnm, "丙");
}

// Both 0 and 4 fall to the default key "C".
TEST_F(DSelectTest, LegalFileKeysPerCaseKind) {
    const std::vector<std::pair<int, const char*>> cases = {{1, "T"}, {2, "F"}, {3, "K"}, {0, "C"}, {4, "C"}};
    for (const auto& [kind, key] : cases) EXPECT_STREQ(dselect::LegalFileKey(kind), key) << kind;
}

// The last recorded chooser call: starting path, initial folder, extension, flags.
hostenv::Call LastChooser(const char* name) {
    const auto calls = hostenv::CallsNamed(name);
    return calls.empty() ? hostenv::Call{} : calls.back();
}

// Argument order as recorded: starting path, starting folder, extension, then the flags as decimal
// text.
void ExpectChooser(const char* name, const char* path, const char* folder, const char* ext, unsigned flags) {
    const hostenv::Call c = LastChooser(name);
    ASSERT_EQ(c.args.size(), 4u);
    EXPECT_EQ(c.args[0], path);
    EXPECT_EQ(c.args[1], folder);
    EXPECT_EQ(c.args[2], ext);
    EXPECT_EQ(c.args[3], std::to_string(flags));
}

// With the key empty, the first save starts with no path or folder, and OK stores the path under
// "T". The second call starts from that path in D:\Cases; its cancel leaves "T" as it is, and "K"
// is never touched.
TEST_F(DSelectTest, SaveChooserStartsEmptyThenFromTheStoredPath) {
    owl::ScriptedUser().AnswerFileDialog("D:\\Cases\\A.zmd");
    EXPECT_NE(GetZmdSaveName(nullptr, 1), 0);
    ExpectChooser("I_OpenFile::GetSaveName", "", "", "zmd", 0x8242E);
    EXPECT_EQ(dselect::ReadLegalFile(1), "D:\\Cases\\A.zmd");

    owl::ScriptedUser().AnswerFileDialog("");  // cancel keeps the key
    EXPECT_EQ(GetZmdSaveName(nullptr, 1), 0);
    ExpectChooser("I_OpenFile::GetSaveName", "D:\\Cases\\A.zmd", "D:\\Cases", "zmd", 0x8242E);
    EXPECT_EQ(dselect::ReadLegalFile(1), "D:\\Cases\\A.zmd");
    EXPECT_EQ(dselect::ReadLegalFile(3), "");  // the divided building keeps its own key
}

// A stored path longer than the dialog's 260-byte buffer is read whole and
// never cut: the chooser starts without a name (a cut one would be stored on
// OK as the path of another file), and cancel keeps the stored path as it is.
TEST_F(DSelectTest, StoredPathTooLongForTheDialogIsNotCut) {
    const std::string long_path = "C:\\登記\\" + std::string(255, 'z') + ".zmd";
    // The byte length is pinned at 267, above the dialog's 260-byte buffer.
    ASSERT_EQ(long_path.size(), 267u);
    ASSERT_TRUE(dselect::WriteLegalFile(1, long_path.c_str()));
    EXPECT_EQ(dselect::ReadLegalFile(1), long_path);
    owl::ScriptedUser().AnswerFileDialog("");
    EXPECT_EQ(GetZmdSaveName(nullptr, 1), 0);
    ExpectChooser("I_OpenFile::GetSaveName", "", "", "zmd", 0x8242E);
    EXPECT_EQ(dselect::ReadLegalFile(1), long_path);
    // A value of exactly the dialog's size less one still starts the dialog.
    const std::string fits = "C:\\" + std::string(255, 'y');
    ASSERT_TRUE(dselect::WriteLegalFile(1, fits.c_str()));
    owl::ScriptedUser().AnswerFileDialog("");
    EXPECT_EQ(GetZmdOpenName(nullptr, 1), 0);
    // The 258-byte value plus its terminator fits the 260-byte buffer, so it starts the dialog
    // whole, in folder C:\.
    ExpectChooser("I_OpenFile::GetOpenName", fits.c_str(), "C:\\", "zmd", 0x81C2C);
}

// Kind 4 uses key "C" and its open default; the cancel writes nothing, so "unset" comes back. Then
// the ini open stores C:\x\b.ini, and the ini save starts in C:\x.
TEST_F(DSelectTest, OpenChoosersStartFromTheirDefaults) {
    owl::ScriptedUser().AnswerFileDialog("");
    EXPECT_EQ(GetZmdOpenName(nullptr, 4), 0);
    ExpectChooser("I_OpenFile::GetOpenName", "C:\\ToukiDat.zmd", "C:\\", "zmd", 0x81C2C);
    char buf[32] = {};
    XGETPRIVATEPROFILESTRING("LEGALFILE", "C", "unset", buf, sizeof buf);
    EXPECT_STREQ(buf, "unset");

    owl::ScriptedUser().AnswerFileDialog("C:\\x\\b.ini");
    EXPECT_NE(GetIniOpenName(nullptr), 0);
    ExpectChooser("I_OpenFile::GetOpenName", "C:\\import.ini", "C:\\", "ini", 0x81C2C);
    XGETPRIVATEPROFILESTRING("FUCYO", "FPATH", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "C:\\x\\b.ini");
    owl::ScriptedUser().AnswerFileDialog("C:\\y.ini");
    EXPECT_NE(GetIniSaveName(nullptr), 0);
    EXPECT_EQ(LastChooser("I_OpenFile::GetSaveName").args[1], "C:\\x");
}

// The writers read the chosen path back from the key: a path the host INI
// refuses must not pass as chosen, or they would write the previous file.
TEST_F(DSelectTest, AChosenPathTheHostIniRefusesIsShownAndAnsweredAsCancel) {
    // One row for each public chooser, each with the section and key it stores to.
    struct Row {
        const char* name;
        std::function<int()> choose;
        const char *section, *key;
    } const rows[] = {
        {"zmd save", [] { return GetZmdSaveName(nullptr, 1); }, "LEGALFILE", "T"},
        {"zmd open", [] { return GetZmdOpenName(nullptr, 3); }, "LEGALFILE", "K"},
        {"ini save", [] { return GetIniSaveName(nullptr); }, "FUCYO", "FPATH"},
        {"ini open", [] { return GetIniOpenName(nullptr); }, "FUCYO", "FPATH"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        owl::ScriptedUser().Reset();
        hostenv::ClearScriptResults();
        // The old path is set before each row so that the check afterwards can tell the refused
        // new path from the old one.
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING(r.section, r.key, "C:\\OUT\\OLD.DAT"));
        owl::ScriptedUser().AnswerFileDialog("C:\\OUT\\NEW.DAT");
        owl::ScriptedUser().AnswerMessageBox(IDOK, "ファイルの選択");
        // Scripts the host INI write to return 0, so the chooser's store of the confirmed path is
        // refused.
        hostenv::ScriptResult("XWRITEPRIVATEPROFILESTRING", 0);
        EXPECT_EQ(r.choose(), 0);
        hostenv::ClearScriptResults();
        EXPECT_EQ(dselect::ReadHostValue(r.section, r.key, ""), "C:\\OUT\\OLD.DAT");
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text,
                  "選択したファイル名を保存できませんでした。\n\nC:\\OUT\\NEW.DAT\n\n"
                  "設定ファイルに書き込めないため処理を中止します。");
        EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_TRUE(owl::ScriptedUser().Unexpected().empty());
    }
}

// A chosen path longer than the dialog's 259 bytes is refused by the dialog
// and said; a cancel says nothing; 259 bytes are taken.
TEST_F(DSelectTest, AChosenPathTooLongIsSaidAndACancelIsNot) {
    // head has 7 bytes: the first row is 7 + 249 + 4 = 260 bytes, one more than the dialog takes,
    // and the third row is 259 bytes, which is accepted.
    const std::string head = "C:\\OUT\\";
    const struct {
        std::string path;  // the dialog's answer ("" cancels)
        int result;
        bool told;
    } rows[] = {
        {head + std::string(260 - head.size() - 4, 'A') + ".ZMD", 0, true},
        {"", 0, false},
        {head + std::string(259 - head.size() - 4, 'A') + ".ZMD", 1, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.path.size());
        owl::ScriptedUser().Reset();
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("LEGALFILE", "T", "C:\\OUT\\OLD.ZMD"));
        owl::ScriptedUser().AnswerFileDialog(r.path);
        owl::ScriptedUser().AnswerMessageBox(IDOK, "ファイルの選択");
        EXPECT_EQ(GetZmdSaveName(nullptr, 1), r.result);
        // The key holds the new path only when the chooser returned non-zero; otherwise the old
        // one stays.
        EXPECT_EQ(dselect::ReadHostValue("LEGALFILE", "T", ""), r.result ? r.path : "C:\\OUT\\OLD.ZMD");
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), r.told ? 1u : 0u);
        if (r.told) {
            EXPECT_EQ(
                boxes[0].text,
                "選択したファイルのフルパスが長すぎます。\n\n259バイト以内のフルパスを指定してください。");
        }
    }
}

// Walks the filter by strlen + 1. The final empty string is the double NUL that ends the list.
TEST_F(DSelectTest, FiltersAreNulSeparatedPairs) {
    TOpenZMDFile zmd("");
    const char* f = zmd.Filter();
    EXPECT_STREQ(f, "Brenvik-Legalﾌｧｲﾙ (*.zmd)");
    f += std::strlen(f) + 1;
    EXPECT_STREQ(f, "*.zmd");
    f += std::strlen(f) + 1;
    EXPECT_STREQ(f, "すべてのﾌｧｲﾙ (*.*)");
    f += std::strlen(f) + 1;
    EXPECT_STREQ(f, "*.*");
    f += std::strlen(f) + 1;
    EXPECT_EQ(*f, '\0');
    TOpenINIFile ini("C:\\d");
    EXPECT_STREQ(ini.Filter(), "作成基本ﾌｧｲﾙ (*.ini)");
    EXPECT_STREQ(ini.InitDir(), "C:\\d");
}

}  // namespace
