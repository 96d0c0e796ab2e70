// Tests of the building legal-table dialogs, run by the scripted user: the
// case lists and what OK stores, the building lists of the case groups, the
// empty-database message, OK enabled only with a selection, the read-only
// hand-over, the detail edits stored on losing the focus (or at OK by the
// Enter key) with their enabling by the stored case, and the hand-over files
// byte for byte, also as Python's INI reader sees them.
#include "buildinglegal/legaldlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DSelect.h"
#include "buildingdb/fixture.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

using owl::Do;
using owl::Press;
using owl::Select;
using owl::SelectItems;
using owl::SetText;
using Texts = std::vector<std::string>;

// Read in binary mode so the \r\n line ends of the hand-over file are compared as written.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The items and item data of a list box or combo box of a dialog.
Texts ListTexts(HWND d, int id, bool combo) {
    Texts out;
    // combo picks the CB_ messages over the LB_ ones; each item is read into a zeroed 128-byte
    // buffer.
    const LRESULT n = ::SendDlgItemMessage(d, id, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char buf[128] = {};
        ::SendDlgItemMessage(d, id, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i),
                             reinterpret_cast<LPARAM>(buf));
        out.push_back(buf);
    }
    return out;
}
// For list boxes only, since it sends LB_GETCOUNT and LB_GETITEMDATA.
std::vector<int> ListData(HWND d, int id) {
    std::vector<int> out;
    const LRESULT n = ::SendDlgItemMessage(d, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
        out.push_back(
            static_cast<int>(::SendDlgItemMessage(d, id, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return out;
}
bool Enabled(HWND d, int id) { return ::IsWindowEnabled(::GetDlgItem(d, id)) != FALSE; }
// Reads through a zeroed 300-byte buffer, more than the 255 characters a detail edit takes.
std::string Text(HWND d, int id) {
    char buf[300] = {};
    ::GetDlgItemText(d, id, buf, sizeof buf);
    return buf;
}

class LegalDlgTest : public ::testing::Test {
protected:
    // Each test starts from a reset host and scripted user, with the scripted user's echo off.
    // TearDown resets both again and turns echo back on.
    void SetUp() override {
        hostenv::Reset();
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
    }
    void TearDown() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(true);
        hostenv::Reset();
    }
    // Reads the hand-over at the host path of dselect::HandOverPath, as mapped by win::MapPath.
    std::string HandOver() const { return Slurp(win::MapPath(dselect::HandOverPath())); }
    std::vector<owl::MessageBoxRecord> Boxes() const { return owl::ScriptedUser().MessageBoxes(); }

    // Each test gets its own temporary host root. db_ is the sample database whose three case
    // groups BuildingListsOfTheCaseGroups lists.
    karvo_testing::TempHostRoot root_;
    ZRDB db_ = buildingdb::SampleBuilding().db();
};

// Every run is cancelled, so Run gives false. An empty Pending shows that all the script's steps
// were used, so the lists were really read. Groups 3 and -1 give empty lists: -1 narrows to 255,
// and neither matches a case of Matches.
TEST_F(LegalDlgTest, BuildingListsOfTheCaseGroups) {
    const struct {
        int group;
        Texts names;
        std::vector<int> records;
    } cases[] = {
        {0, {"北村邸"}, {8}}, {1, {"メゾン中央"}, {0}}, {2, {"101", "201", "202"}, {1, 2, 5}}, {3, {}, {}},
        {-1, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        Texts names;
        std::vector<int> records;
        owl::ScriptedUser().AnswerDialog("OUTDLGK", {Do([&](owl::TDialog& d) {
                                                         names = ListTexts(d.GetHandle(), 108, false);
                                                         records = ListData(d.GetHandle(), 108);
                                                     }),
                                                     Press(IDCANCEL)});
        EXPECT_FALSE(RunSelOutDlgK(nullptr, &db_, c.group));
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(records, c.records);
        EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    }
}

// TYPK is set to 2 before every run, yet the first entry stays selected, so the stored case type
// is not used to preselect. In group 1, entry 1 stores its item data 2; groups 2 and 7 both get
// the single entry with code 1.
TEST_F(LegalDlgTest, DividedCaseListAndWhatOkStores) {
    const struct {
        int group;
        int select;  // -1: keep the first entry
        const char* day;
        Texts entries;
        const char* typk;
    } cases[] = {
        {1, -1, "2026/02/03", {"区分表題", "その他（区分）"}, "0"},
        {1, 1, "ABCDEF", {"区分表題", "その他（区分）"}, "2"},  // letters are stored unchanged
        {2, -1, "2026/12/01", {"区分合体"}, "1"},
        {7, -1, "", {"区分合体"}, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typk);
        ASSERT_TRUE(dselect::WriteDividedCaseType(2));  // never used to preselect
        Texts entries;
        std::string shownDay;
        std::vector<owl::DialogStep> steps{Do([&](owl::TDialog& d) {
            entries = ListTexts(d.GetHandle(), 101, true);
            shownDay = Text(d.GetHandle(), 102);
            EXPECT_STREQ(d.GetCaption(), "表+ 登記情報出力");
        })};
        if (c.select >= 0) steps.push_back(Select(101, c.select));
        steps.push_back(SetText(102, c.day));
        steps.push_back(Press(IDOK));
        owl::ScriptedUser().AnswerDialog("OUTDLGK_FIRST", steps);
        EXPECT_TRUE(RunOutDlgK_First(nullptr, &db_, c.group));
        EXPECT_EQ(entries, c.entries);
        const dselect::LegalCaseSettings s = dselect::ReadLegalCaseSettings();
        EXPECT_EQ(s.typk, c.typk);
        EXPECT_EQ(s.day, c.day);
        EXPECT_TRUE(owl::ScriptedUser().Unexpected().empty());
    }
    // The date shown at the start is the stored one; ten characters at most.
    std::string shown;
    // The date shown is the "" stored by the last loop case. The 14 characters set are cut to the
    // edit's ten, "2026/01/02".
    owl::ScriptedUser().AnswerDialog("OUTDLGK_FIRST",
                                     {Do([&](owl::TDialog& d) { shown = Text(d.GetHandle(), 102); }),
                                      SetText(102, "2026/01/022222"), Press(IDOK)});
    ASSERT_TRUE(RunOutDlgK_First(nullptr, &db_, 1));
    EXPECT_EQ(shown, "");
    EXPECT_EQ(dselect::ReadLegalCaseSettings().day, "2026/01/02");
}

// Cancel writes neither setting, so the values read back are those of the fresh host root, even
// though entry 1 was selected.
TEST_F(LegalDlgTest, CancelStoresNothing) {
    owl::ScriptedUser().AnswerDialog("OUTDLGK_FIRST", {Select(101, 1), Press(IDCANCEL)});
    EXPECT_FALSE(RunOutDlgK_First(nullptr, &db_, 1));
    EXPECT_EQ(dselect::ReadLegalCaseSettings().typk, "0");
    EXPECT_EQ(dselect::ReadLegalCaseSettings().day, "2007/01/01");
}

// An empty and a null database, each through all four runs, give one message per run: eight boxes,
// and no dialog is executed.
TEST_F(LegalDlgTest, AnEmptyDatabaseGivesTheMessageBeforeAnyDialog) {
    ZRDB empty;
    const std::function<bool(ZRDB*)> runs[] = {
        [](ZRDB* db) { return RunOutDlgK_First(nullptr, db, 1); },
        [](ZRDB* db) { return RunSelOutDlgK(nullptr, db, 2); },
        [](ZRDB* db) { return RunOutDlgF_First(nullptr, db); },
        [](ZRDB* db) { return RunSelOutDlgF_Edit(nullptr, db, 0); },
    };
    for (ZRDB* db : {&empty, static_cast<ZRDB*>(nullptr)})
        for (const auto& run : runs) EXPECT_FALSE(run(db));
    ASSERT_EQ(Boxes().size(), 8u);
    for (const auto& b : Boxes()) {
        EXPECT_EQ(b.text, "建物が存在しません");
        EXPECT_EQ(b.caption, "表+ 登記情報出力");
        EXPECT_EQ(b.flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
    }
    EXPECT_TRUE(hostenv::CallsNamed("TDialogX::Execute").empty());
}

TEST_F(LegalDlgTest, DividedChoiceOkOnlyWithASelection) {
    bool enabledAtStart = true, enabledAfter = false;
    // In group 2, entry 1 is "201", record 2, which both the hand-over bytes and ReadChosenRecord
    // give back.
    owl::ScriptedUser().AnswerDialog(
        "OUTDLGK",
        {Do([&](owl::TDialog& d) { enabledAtStart = Enabled(d.GetHandle(), IDOK); }), Select(108, 1),
         Do([&](owl::TDialog& d) { enabledAfter = Enabled(d.GetHandle(), IDOK); }), Press(IDOK)});
    ASSERT_TRUE(RunSelOutDlgK(nullptr, &db_, 2));
    EXPECT_FALSE(enabledAtStart);
    EXPECT_TRUE(enabledAfter);
    // The file holds the section, OUTCNT=0 and the chosen record under key 0, each line ending in
    // \r\n.
    EXPECT_EQ(HandOver(), "[LEGAL_TOUT_2]\r\nOUTCNT=0\r\n0=2\r\n");
    unsigned short rec = 0;
    ASSERT_TRUE(dselect::ReadChosenRecord(rec));
    EXPECT_EQ(rec, 2);

    // A database without records of the group: an empty list, OK stays off.
    buildingdb::Fixture units;
    // The one-building is retyped to ZR_KIND_UNITTYPE so that group 1 finds nothing. count starts
    // at 9 and enabled at true, so the checks fail unless the callback ran.
    const int one = units.OneBuilding("棟", {}, {});
    units.db().houses[static_cast<size_t>(one)].Type = ZR_KIND_UNITTYPE;
    units.Unit(-1, "1", "101", "居宅", {}, {});
    bool enabled = true;
    size_t count = 9;
    owl::ScriptedUser().AnswerDialog("OUTDLGK", {Do([&](owl::TDialog& d) {
                                                     enabled = Enabled(d.GetHandle(), IDOK);
                                                     count = ListTexts(d.GetHandle(), 108, false).size();
                                                 }),
                                                 Press(IDCANCEL)});
    EXPECT_FALSE(RunSelOutDlgK(nullptr, &units.db(), 1));
    EXPECT_FALSE(enabled);
    EXPECT_EQ(count, 0u);
}

// OK is sent as a command, bypassing the disabled button, so GetItems meets an empty selection.
// The scripted user is reset for each case, so each box count belongs to that case. No hand-over
// file exists afterwards.
TEST_F(LegalDlgTest, OkWithoutASelectionAsksForOneAndStaysOpen) {
    const struct {
        const char* templ;
        std::function<bool()> run;
    } cases[] = {
        {"OUTDLGK", [&] { return RunSelOutDlgK(nullptr, &db_, 2); }},
        {"OUTDLGF_EDIT", [&] { return RunSelOutDlgF_Edit(nullptr, &db_, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templ);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        bool stillOpen = false;
        owl::ScriptedUser().AnswerDialog(
            c.templ, {Do([](owl::TDialog& d) { d.SendMessage(WM_COMMAND, IDOK, 0); }),
                      Do([&](owl::TDialog& d) { stillOpen = !d.Ended(); }), Press(IDCANCEL)});
        EXPECT_FALSE(c.run());
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, "データを選択してください");
        EXPECT_EQ(Boxes()[0].caption, "表+ 登記情報出力");
        EXPECT_EQ(Boxes()[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL));
        EXPECT_FALSE(std::filesystem::exists(win::MapPath(dselect::HandOverPath())));
    }
}

TEST_F(LegalDlgTest, AReadOnlyHandOverIsRefusedAndKept) {
    // A hand-over holding record 99 is made read-only. Both dialogs keep it byte for byte, show
    // one message and stay open; the attribute is cleared at the end.
    ASSERT_TRUE(dselect::WriteDividedBuildingChoice(99));
    ASSERT_TRUE(SetFileAttributes(dselect::HandOverPath().c_str(), FILE_ATTRIBUTE_READONLY));
    const struct {
        const char* templ;
        std::function<bool()> run;
    } cases[] = {
        {"OUTDLGK", [&] { return RunSelOutDlgK(nullptr, &db_, 2); }},
        {"OUTDLGF_EDIT", [&] { return RunSelOutDlgF_Edit(nullptr, &db_, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templ);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        bool stillOpen = false;
        owl::ScriptedUser().AnswerDialog(
            c.templ, {Select(108, 0), Press(IDOK), Do([&](owl::TDialog& d) { stillOpen = !d.Ended(); }),
                      Press(IDCANCEL)});
        EXPECT_FALSE(c.run());
        EXPECT_TRUE(stillOpen);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, "中間ファイルに情報出力が行えません");
        EXPECT_EQ(Boxes()[0].caption, "表+ 登記情報出力");
        EXPECT_EQ(HandOver(), "[LEGAL_TOUT_2]\r\nOUTCNT=0\r\n0=99\r\n");
    }
    SetFileAttributes(dselect::HandOverPath().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// TYPF is written raw to the INI and read through StoredBuildingCase. OK writes the selected
// position, so a stored "0" with entry 5 selected becomes "5".
TEST_F(LegalDlgTest, BuildingCaseIsPreselectedFromTheStoredIndex) {
    const struct {
        const char* stored;
        int select;  // -1: keep
        const char* typf;
    } cases[] = {
        {"3", -1, "3"},
        {"7", -1, "7"},
        {"0", 5, "5"},
        // A stored value that is no case starts on the first one: OK never stores "-1".
        {"8", -1, "0"},
        {"-1", -1, "0"},
        {"abc", -1, "0"},
        {"", -1, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_NE(XWRITEPRIVATEPROFILESTRING("LEGAL_TOUT_1", "TYPF", c.stored), 0);
        Texts entries;
        std::vector<owl::DialogStep> steps{
            Do([&](owl::TDialog& d) { entries = ListTexts(d.GetHandle(), 101, true); })};
        if (c.select >= 0) steps.push_back(Select(101, c.select));
        steps.push_back(SetText(102, "R8/1/1"));
        steps.push_back(Press(IDOK));
        owl::ScriptedUser().AnswerDialog("OUTDLGF_FIRST", steps);
        ASSERT_TRUE(RunOutDlgF_First(nullptr, &db_));
        EXPECT_EQ(entries, (Texts{"建物表題", "建物表示変更", "建物表示更正", "建物分割", "建物合併",
                                  "建物合体", "図面訂正、変更", "その他（建物）"}));
        EXPECT_EQ(dselect::ReadLegalCaseSettings().typf, c.typf);
        EXPECT_EQ(dselect::ReadLegalCaseSettings().day, "R8/1/1");
    }
}

// The details' enabling follows the case stored by an earlier run of the
// case dialog, read again in each run of the selection dialog.
TEST_F(LegalDlgTest, DetailEditsFollowTheStoredCase) {
    // For each of the eight cases, item 0 of group 0 is 北村邸. Before any selection both edits are
    // off; after it, 102 is on for cases 3 to 5 and 103 for case 3 only.
    for (int typf = 0; typf < 8; ++typf) {
        SCOPED_TRACE(typf);
        owl::ScriptedUser().AnswerDialog("OUTDLGF_FIRST", {Select(101, typf), Press(IDOK)});
        ASSERT_TRUE(RunOutDlgF_First(nullptr, &db_));
        bool before102 = true, before103 = true, after102 = false, after103 = false;
        std::string shownBefore, shownAfter;
        owl::ScriptedUser().AnswerDialog("OUTDLGF_EDIT", {Do([&](owl::TDialog& d) {
                                                              before102 = Enabled(d.GetHandle(), 102);
                                                              before103 = Enabled(d.GetHandle(), 103);
                                                              shownBefore = Text(d.GetHandle(), 104);
                                                          }),
                                                          SelectItems(108, {0}), Do([&](owl::TDialog& d) {
                                                              after102 = Enabled(d.GetHandle(), 102);
                                                              after103 = Enabled(d.GetHandle(), 103);
                                                              shownAfter = Text(d.GetHandle(), 104);
                                                          }),
                                                          Press(IDCANCEL)});
        EXPECT_FALSE(RunSelOutDlgF_Edit(nullptr, &db_, 0));
        EXPECT_FALSE(before102);
        EXPECT_FALSE(before103);
        EXPECT_EQ(shownBefore, "建物未選択です");
        EXPECT_EQ(shownAfter, "北村邸");
        EXPECT_EQ(after102, typf >= 3 && typf <= 5);
        EXPECT_EQ(after103, typf == 3);
    }
}

class HandOverFiles : public LegalDlgTest {
protected:
    // Three ordinary buildings, which the bytes below show as records 0, 1 and 2. Case 3 is stored
    // so that both detail edits are enabled.
    void SetUp() override {
        LegalDlgTest::SetUp();
        houses_.Building(-1, "甲棟", "居宅", {}, {});
        houses_.Building(-1, "乙棟", "店舗", {}, {});
        houses_.Building(-1, "丙棟", "倉庫", {}, {});
        ASSERT_TRUE(dselect::WriteBuildingCaseType(3));
    }
    buildingdb::Fixture houses_;
};

// The number after CHIB and BUNK matches the building's record. A detail missing one value writes
// that value empty, as BUNK2 in the first case.
TEST_F(HandOverFiles, OrdinaryBuildingsWithTheirDetails) {
    const struct {
        const char* name;
        std::vector<owl::DialogStep> steps;
        const char* bytes;
    } cases[] = {
        // Details typed for 甲棟, then 乙棟 and 丙棟 chosen and 丙棟 given a land
        // number that OK stores first (the edit loses the focus to the button).
        {"details of an unselected building",
         {SelectItems(108, {0}), SetText(102, "12番"), SetText(103, "甲"), SelectItems(108, {1, 2}),
          SetText(102, "15番"), Press(IDOK)},
         "[LEGAL_TOUT_2]\r\nOUTCNT=2\r\n0=1\r\n1=2\r\nCHIB0=12番\r\nBUNK0=甲\r\nCHIB2=15番\r\nBUNK2=\r\n"},
        {"no details", {SelectItems(108, {1}), Press(IDOK)}, "[LEGAL_TOUT_2]\r\nOUTCNT=1\r\n0=1\r\n"},
        // Stored (the focus went to the other edit), then cleared: the record
        // stays with both values empty.
        {"emptied details",
         {SelectItems(108, {2}), SetText(102, "7番"), SetText(103, ""), SetText(102, ""),
          SelectItems(108, {0, 2}), Press(IDOK)},
         "[LEGAL_TOUT_2]\r\nOUTCNT=2\r\n0=0\r\n1=2\r\nCHIB2=\r\nBUNK2=\r\n"},
        // An empty edit of a building without a record makes none.
        {"empty edit, no record",
         {SelectItems(108, {0}), SetText(102, ""), SetText(103, ""), Press(IDOK)},
         "[LEGAL_TOUT_2]\r\nOUTCNT=1\r\n0=0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owl::ScriptedUser().AnswerDialog("OUTDLGF_EDIT", c.steps);
        ASSERT_TRUE(RunSelOutDlgF_Edit(nullptr, &houses_.db(), 0));
        EXPECT_TRUE(owl::ScriptedUser().Unexpected().empty());
        EXPECT_EQ(HandOver(), c.bytes);
    }
}

// OK by the Enter key: the dialog manager sends OK while the focus stays in
// the detail edit just typed into. What was typed there is written too.
TEST_F(HandOverFiles, OkByEnterKeepsTheDetailBeingTyped) {
    // typeAndEnter sets the text and sends OK in one step, so the edit never loses the focus and
    // only the focus check in GetItems stores the value. The other key of record 1 is written
    // empty.
    for (const int id : {102, 103}) {
        SCOPED_TRACE(id);
        auto typeAndEnter = Do([id](owl::TDialog& d) {
            ::SetDlgItemText(d.GetHandle(), id, id == 102 ? "12番" : "甲");
            ::SendMessage(d.GetHandle(), WM_COMMAND, IDOK, 0);
        });
        owl::ScriptedUser().AnswerDialog("OUTDLGF_EDIT",
                                         {SelectItems(108, {1}), owl::Focus(id), typeAndEnter});
        ASSERT_TRUE(RunSelOutDlgF_Edit(nullptr, &houses_.db(), 0));
        EXPECT_EQ(HandOver(), std::string("[LEGAL_TOUT_2]\r\nOUTCNT=1\r\n0=1\r\n") +
                                  (id == 102 ? "CHIB1=12番\r\nBUNK1=\r\n" : "CHIB1=\r\nBUNK1=甲\r\n"));
    }
}

// What a reader in another language sees: Python's INI reader on the
// hand-over files of both notes, in CP932.
TEST_F(HandOverFiles, PythonReadsTheHandOverFiles) {
    // Skipped without python3. configparser runs without interpolation and with optionxform=str so
    // keys keep their case; it reads CP932 and writes one section|key=value line per value.
    if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "python3 is not installed";
    const auto dump = [&]() {
        const auto out = win::MakeWorkFolder("legal") / "dump.txt";
        win::ProgramRun py;
        py.argv = {"/usr/bin/python3", "-c",
                   "import configparser,sys\n"
                   "c=configparser.ConfigParser(interpolation=None)\n"
                   "c.optionxform=str\n"
                   "c.read(sys.argv[1],encoding='cp932')\n"
                   "out=open(sys.argv[2],'w',encoding='utf-8',newline='')\n"
                   "for s in c.sections():\n"
                   "  for k,v in c[s].items(): out.write(s+'|'+k+'='+v+'\\n')\n",
                   win::MapPath(dselect::HandOverPath()).string(), out.string()};
        EXPECT_EQ(win::RunProgram(py), 0);
        return Slurp(out);
    };
    // 12番 is stored for record 0 when the list takes the focus, and ｲ for record 2 when OK does.
    owl::ScriptedUser().AnswerDialog("OUTDLGF_EDIT",
                                     {SelectItems(108, {0}), SetText(102, "12番"), SelectItems(108, {1, 2}),
                                      SetText(103, "ｲ"), Press(IDOK)});
    ASSERT_TRUE(RunSelOutDlgF_Edit(nullptr, &houses_.db(), 0));
    EXPECT_EQ(dump(), sjis::ToUtf8("LEGAL_TOUT_2|OUTCNT=2\nLEGAL_TOUT_2|0=1\nLEGAL_TOUT_2|1=2\n"
                                   "LEGAL_TOUT_2|CHIB0=12番\nLEGAL_TOUT_2|BUNK0=\n"
                                   "LEGAL_TOUT_2|CHIB2=\nLEGAL_TOUT_2|BUNK2=ｲ\n"));
    // The divided-building run writes the hand-over anew: record 5 only, with none of the earlier
    // detail lines.
    owl::ScriptedUser().AnswerDialog("OUTDLGK", {Select(108, 2), Press(IDOK)});
    ASSERT_TRUE(RunSelOutDlgK(nullptr, &db_, 2));
    EXPECT_EQ(dump(), "LEGAL_TOUT_2|OUTCNT=0\nLEGAL_TOUT_2|0=5\n");
}

}  // namespace
