// `karvo note` end to end on a copy of the sample binder: the land note opens
// (item 210 marked), tabs chosen by name are pictured, opening the
// plane-table row starts the plane-table CAD with the bare file name, the
// host's menu items reach the host frame, and bad options or ids are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "karvo_run.h"
#include "win/sjis.h"

namespace {

namespace fs = std::filesystem;

class KarvoNote : public KarvoRun {
protected:
    void SetUp() override { ASSERT_EQ(Run({"binder", "new", "C:\\BINDERS\\N"}), 0) << out_; }
    static std::string U(const std::string& cp932) { return sjis::ToUtf8(cp932); }
    bool Shows(const std::string& text) const { return out_.find(U(text)) != std::string::npos; }
    std::string Steps(const std::string& text) {
        const fs::path p = root_.path() / "work" / "steps.txt";
        std::ofstream(p, std::ios::binary) << U(text);
        return p.string();
    }
    static bool IsPng(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::string head(8, '\0');
        return in.read(head.data(), 8) && head == "\x89PNG\r\n\x1a\n";
    }
};

TEST_F(KarvoNote, LandNoteOpensShowsItsTabsAndStartsThePlaneTableCad) {
    // The sample's plane-table file, named in the binder's own code page.
    ASSERT_TRUE(fs::is_regular_file(root_.DriveC() / "BINDERS" / "N" / "自動退避1.HEI"));
    const fs::path parcels = root_.path() / "parcels.png", plane = root_.path() / "plane.png";
    const std::string steps =
        Steps("tab 画地/既存\npng " + U(parcels.string()) + "\ntab 数値平板CAD/既存\npng " +
              U(plane.string()) + "\ncursor 0 0\nopen\n");
    ASSERT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", steps}), 0) << out_;
    EXPECT_TRUE(Shows("TBinderObj::PutDWord 210 1")) << out_;
    EXPECT_TRUE(Shows("tab: 既存")) << out_;
    EXPECT_TRUE(IsPng(parcels));
    EXPECT_TRUE(IsPng(plane));
    EXPECT_TRUE(Shows("KESLO.EXE 自動退避1\n")) << out_;
    EXPECT_TRUE(Shows("XWRITEPRIVATEPROFILEINT MAKECALS HALF 0")) << out_;

    // Opened again: the item is 1 already and is not written.
    ASSERT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N"}), 0) << out_;
    EXPECT_FALSE(Shows("TBinderObj::PutDWord")) << out_;
}

TEST_F(KarvoNote, MemoStepsDrawStoreAndDropOnThePane) {
    const fs::path memo = root_.DriveC() / "BINDERS" / "N" / "tm001.bmp";
    const fs::path picture = root_.path() / "memo.png";
    const fs::path script = root_.path() / "script.txt";
    std::ofstream(script, std::ios::binary)
        << U("msgbox | answer=OK | text=メモの内容を保存しますか\n"
             "msgbox | answer=NO | text=変更結果を保存しますか\n");
    const std::string steps = Steps(
        "tab メモ\npanecommand 302\ndrag 40 60 200 160\nrclick 300 100\n"
        "click 2 10\npanecommand 1007\npng " +
        U(picture.string()) + "\n");
    ASSERT_EQ(
        Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", steps, "--script", script.string()}), 0)
        << out_;
    ASSERT_TRUE(fs::exists(memo)) << out_;
    EXPECT_TRUE(IsPng(picture));
    EXPECT_TRUE(Shows("message [メモファイル登録] メモの内容を保存しますか？ -> 1")) << out_;
    EXPECT_TRUE(Shows("変更結果を保存しますか? -> 7")) << out_;

    // A drop of the stored memo opens it; steps that need a pane fail without one.
    const std::string drop = Steps("tab メモ\ndrop C:\\BINDERS\\N\\tm001.bmp\n");
    EXPECT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", drop}), 0) << out_;
    for (const char* bad : {"tab 画地\nclick 1 1\n", "tab メモ\ndrag 1 2\n", "tab メモ\ndrop\n"}) {
        EXPECT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", Steps(bad)}), 1) << bad;
    }
}

// Marked parts go to the sketch with 1250; a click on the tool bar's mode item
// switches the binder's input mode and a click on a part's name opens it in
// the host.
TEST_F(KarvoNote, SketchStepsAddPartsSwitchTheModeAndPickAPart) {
    const fs::path picture = root_.path() / "sketch.png";
    const int modeX = 2 + 27 * 20 + 5;  // the 28th tool item
    const std::string steps = Steps("tab 総合既存\nmark 0 0\nmark 2 0\ncommand 1250\nclick " +
                                    std::to_string(modeX) + " 10\nclick 10 36\npng " + U(picture.string()) + "\n");
    ASSERT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", steps}), 0) << out_;
    EXPECT_TRUE(IsPng(picture));
    EXPECT_TRUE(Shows("picture of 簡易図")) << out_;
    EXPECT_TRUE(Shows("XS_KarvoData::Goto 5")) << out_;
}

// The sample scripts of the legal-table output: command 1330 for every case
// on the sample binder, each handing the land writer its hand-over file.
TEST_F(KarvoNote, LegalTableSampleScriptsRunEveryCase) {
    const fs::path samples = fs::path(KARVO_SOURCE_DIR) / "notes" / "land" / "samples";
    struct Case {
        int typ;
        const char* handed;  // a run of what the writer was handed, in order
    } const cases[] = {
        {0, "[LEGAL_TOUT_2] 0=1 1=2 OUTCNT=2 [LEGAL_TOUT_2_2] MENJ1=248.76 MENJ2=181.23"},
        {1, "SYOZ1= CHIB1= CHIM1= MENS1=251 MENJ1=248.76 SYOZ2= CHIB2= CHIM2= MENS2=180 MENJ2=181.23"},
        {2, "[LEGAL_TOUT_2] 0=2 OUTCNT=1 [LEGAL_TOUT_2_2] SYOZ1= CHIB1= CHIM1= MENS1=250.50"},
        {3, "[LEGAL_TOUT_2_2] SYOZ1=見本町旧一丁目 CHIB1=1番 CHIM1=宅地 MENS1= MENJ1=248.76"},
        {4, "MOTO0=3 MENS0=95.25 KYUCNT0=2 KYUC0-0=1 KYUM0-0=248.76 KYUF0-0=イ KYUC0-1=2 KYUM0-1=181.23 KYUF0-1=ロ"},
        {5, "ZANM0=-153 MOTO1=1 MENS1=250.50 KYUCNT1=1 KYUC1-0=2 KYUM1-0=181.23 KYUF1-0= [LEGAL_TOUT_3] GOUCNT=1 "
            "GOU0=3 MEN0=95.25 BUNCNT0=2 BUN0-0=1 BUN0-1=2 TMEN0=525.01 [LEGAL_TOUT_3_1] 0=1 1=2 GOUALL=2"},
        {6, "[LEGAL_TOUT_2] 0=2 OUTCNT=1 [LEGAL_TOUT_2_2] MENJ2=181.23\n"},
        {7, "[LEGAL_TOUT_2] 0=1 OUTCNT=1 [LEGAL_TOUT_2_2] MENJ1=248.76\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typ);
        const fs::path script = samples / ("legal-" + std::to_string(c.typ) + ".txt");
        ASSERT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", (samples / "steps-1330.txt").string(),
                       "--script", script.string()}),
                  0)
            << out_;
        EXPECT_EQ(out_.find("unscripted:"), std::string::npos) << out_;
        EXPECT_TRUE(Shows("LANDREGOUT " + std::to_string(c.typ) + " 2024/04/01 C:\\OUT\\LAND.ZMD ")) << out_;
        EXPECT_TRUE(Shows(c.handed)) << out_;
    }
}

// The building notes on the building sample: the ordinary-building note
// pictured on its buildings sheet and its legal cell run to HouseReg; the
// divided-building note's batch drawing of two marked units starts DORNEK
// once with the batch code.
TEST_F(KarvoNote, BuildingNotesRunTheirScripts) {
    ASSERT_EQ(Run({"binder", "new", "--building", "C:\\BINDERS\\B"}), 0) << out_;
    const fs::path picture = root_.path() / "housenote.png";
    const fs::path script = root_.path() / "script.txt";
    std::ofstream(script, std::ios::binary) << "file | C:\\OUT\\H.ZMD\n"
                                            << "dialog | OUTDLGF_FIRST | select 101=2 | set 102=2026/04/01 | press 1\n"
                                            << "dialog | OUTDLGF_EDIT | items 108=0 | press 1\n";
    fs::create_directories(root_.DriveC() / "OUT");
    std::string steps = Steps("tab 普通建物/既存\n");
    ASSERT_EQ(Run({"--script", script.string(), "note", "17", "--binder", "C:\\BINDERS\\B", "--steps", steps,
                   "--png", picture.string()}),
              0)
        << out_;
    EXPECT_TRUE(Shows("tab: 既存")) << out_;
    EXPECT_TRUE(IsPng(picture));
    EXPECT_TRUE(Shows("TBinderObj::PutDWord 211 1")) << out_;

    steps = Steps("tab 普通建物\ncursor 3 0\nopen\n");
    ASSERT_EQ(Run({"--script", script.string(), "note", "17", "--binder", "C:\\BINDERS\\B", "--steps", steps}), 0)
        << out_;
    EXPECT_TRUE(Shows("HOUSEREGOUT db C:\\OUT\\H.ZMD 2 2026/04/01 ")) << out_;
    EXPECT_EQ(out_.find("unscripted:"), std::string::npos) << out_;
    EXPECT_TRUE(fs::is_regular_file(root_.DriveC() / "OUT" / "H.ZMD"));

    steps = Steps("tab 専有部分/既存\nmark 0 0\nmark 2 0\ncommand 1021\n");
    ASSERT_EQ(Run({"note", "18", "--binder", "C:\\BINDERS\\B", "--steps", steps}), 0) << out_;
    size_t runs = 0;
    for (size_t at = 0; (at = out_.find("DORNEK.EXE K", at)) != std::string::npos; ++at) ++runs;
    EXPECT_EQ(runs, 1u) << out_;
    EXPECT_TRUE(Shows("DORNEK.EXE K 13 2")) << out_;
}

// A unit (1164) or a main building (1163) renamed after its real-estate
// number was typed: the next edit names the number before the editor opens.
// No answer (the default) and Cancel leave estate.txt and the number file
// byte-identical and open no editor; OK drops the number, as the box says;
// OK with the number typed again keeps it, and the next edit says nothing.
TEST_F(KarvoNote, BuildingNotesNameTheNumbersARenameWouldDropBeforeTheEditor) {
    struct Note {
        const char* id;
        const char* command;
        const char* binder;
        const char* typed;  // the editor's steps that type the numbers
        const char* recordLine;
        const char* renamed;
        const char* numbersFile;
        const char* item;
        const char* told;                 // the box's line for the number
        const char* retype;               // the editor's steps that type it again
        const char* kept;                 // its line in estate.txt
        std::vector<const char*> others;  // lines of estate.txt no answer changes
    } const notes[] = {
        {"18",
         "1164",
         "U",
         "select 100=0 | set 101=4600000012345 | press 102 | select 100=1 | set 101=4600000012346 | "
         "press 102 | select 100=2 | set 101=4600000012347 | press 102",
         "H\t2\t2\t0\t0\t-1\t2\t201\n",
         "H\t2\t2\t0\t0\t-1\t2\t201号室\n",
         "FUDO2.DAT",
         "専有建物",
         "201：4600000012346",
         "select 100=1 | set 101=4600000012346 | press 102",
         "2\t2\t4600000012346\n",
         {"2\t1\t4600000012345\n", "2\t5\t4600000012347\n"}},
        {"17",
         "1163",
         "H",
         "select 100=0 | set 101=4600000088888 | press 102",
         "H\t8\t0\t0\t-1\t-1\t8\t北村邸\n",
         "H\t8\t0\t0\t-1\t-1\t8\t北村邸 母屋\n",
         "FUDO1.DAT",
         "主たる建物",
         "北村邸：4600000088888",
         "select 100=0 | set 101=4600000088888 | press 102",
         "1\t8\t4600000088888\n",
         {}},
    };
    const auto slurp = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const auto put = [](const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    };
    const fs::path script = root_.path() / "script.txt";
    for (const Note& note : notes) {
        SCOPED_TRACE(note.command);
        const std::string binder = std::string("C:\\BINDERS\\") + note.binder;
        const fs::path folder = root_.DriveC() / "BINDERS" / note.binder;
        ASSERT_EQ(Run({"binder", "new", "--building", binder}), 0) << out_;
        const std::string steps = Steps(std::string("command ") + note.command + "\n");
        const auto edit = [&](const std::string& answers) {
            put(script, U(answers));
            return Run({"--script", script.string(), "note", note.id, "--binder", binder, "--steps", steps});
        };
        ASSERT_EQ(edit(std::string("dialog | FUDOMNG | ") + note.typed + " | press 1\n"), 0) << out_;
        ASSERT_NE(slurp(folder / "estate.txt").find(note.kept), std::string::npos);
        // Renamed in the building database, as the user corrects a name.
        std::string db = slurp(folder / "zrdb.txt");
        const size_t at = db.find(note.recordLine);
        ASSERT_NE(at, std::string::npos);
        db.replace(at, std::strlen(note.recordLine), note.renamed);
        put(folder / "zrdb.txt", db);
        const std::string numbers = slurp(folder / "estate.txt"), records = slurp(folder / note.numbersFile);
        const std::string item = note.item;
        const std::string box = "message [不動産番号の編集] 保存されている次の不動産番号は、対応する" + item +
                                "が見つかりません。\nこのまま保存すると削除されます。\n\n" + note.told +
                                "\n\n" + item + "の名称を変更した場合は、次の画面でその" + item +
                                "に番号を入力し直してください。\n"
                                "続ける場合は[OK]、中止する場合は[ｷｬﾝｾﾙ]を押してください。 -> ";
        struct Answer {
            const char* what;
            std::string script;
            const char* button;  // as the box's line ends
            bool saved;
            bool kept;
        } const answers[] = {
            {"no answer: the default button", "", "2", false, true},
            {"cancel", "msgbox | answer=CANCEL | caption=不動産番号の編集\n", "2", false, true},
            {"OK, typed again",
             "msgbox | answer=OK | caption=不動産番号の編集\ndialog | FUDOMNG | " + std::string(note.retype) +
                 " | press 1\n",
             "1", true, true},
            {"OK", "msgbox | answer=OK | caption=不動産番号の編集\ndialog | FUDOMNG | press 1\n", "1", true,
             false},
        };
        for (const Answer& a : answers) {
            SCOPED_TRACE(a.what);
            put(folder / "estate.txt", numbers);
            put(folder / note.numbersFile, records);
            ASSERT_EQ(edit(a.script), 0) << out_;
            EXPECT_TRUE(Shows(box + a.button + "\n")) << out_;
            EXPECT_EQ(Shows("FUDOMNG_DLGOPEN"), a.saved) << out_;
            EXPECT_EQ(Shows("FUDOFILESAVE"), a.saved) << out_;
            const std::string after = slurp(folder / "estate.txt");
            if (!a.saved) {
                EXPECT_EQ(after, numbers);
                EXPECT_EQ(slurp(folder / note.numbersFile), records);
            }
            EXPECT_EQ(after.find(note.kept) != std::string::npos, a.kept) << U(after);
            for (const char* other : note.others) EXPECT_NE(after.find(other), std::string::npos) << U(after);
        }
        // Typed again, the number belongs to the new name: nothing more to say.
        put(folder / "estate.txt", numbers);
        put(folder / note.numbersFile, records);
        ASSERT_EQ(edit(std::string("msgbox | answer=OK | caption=不動産番号の編集\ndialog | FUDOMNG | ") +
                       note.retype + " | press 1\n"),
                  0)
            << out_;
        ASSERT_EQ(edit("dialog | FUDOMNG | press 1\n"), 0) << out_;
        EXPECT_FALSE(Shows("不動産番号の編集")) << out_;
        EXPECT_NE(slurp(folder / "estate.txt").find(note.kept), std::string::npos);
    }
}

// The tool-cell sample: the SIMA import cell with the add-on answering 2,
// the real-estate report cell and a part search, as the demo step runs them.
TEST_F(KarvoNote, ToolCellSampleRunsTheImportTheReportAndASearch) {
    const fs::path samples = fs::path(KARVO_SOURCE_DIR) / "notes" / "land" / "samples";
    fs::create_directories(root_.DriveC() / "OUT");
    ASSERT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", (samples / "steps-tools.txt").string(),
                   "--script", (samples / "report.txt").string()}),
              0)
        << out_;
    EXPECT_EQ(out_.find("unscripted:"), std::string::npos) << out_;
    EXPECT_TRUE(Shows("ADDON:SIMACNVINPUT surveyxchg")) << out_;
    EXPECT_TRUE(Shows("XS_KarvoData::AutoSaveBinder")) << out_;
    EXPECT_TRUE(Shows("放射1を発見！")) << out_;
    std::ifstream in(root_.DriveC() / "OUT" / "report.txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("@17A:A級 K1(1000.000,2000.000) 金属標\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("※器械点K1---後視点K2　〔放射〕\r\n視準点\r\n"), std::string::npos);
    EXPECT_NE(text.find("P6(1016.000,2002.500)\r\nP7(1018.500,2003.750)\r\n"), std::string::npos) << text;
    std::ifstream ini(root_.DriveC() / "OUT" / "report.ini", std::ios::binary);
    const std::string exchange((std::istreambuf_iterator<char>(ini)), {});
    EXPECT_NE(exchange.find("詳細データ=report.txt"), std::string::npos) << exchange;
    // An answer step needs a name and a value.
    for (const char* bad : {"answer ADDON:CSVINPUT\n", "answer =2\n"})
        EXPECT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", Steps(bad)}), 1) << bad;
}

// The host's items of a note menu reach the host frame, which says what it
// does: a switch to another note is not served, the end of the system closes
// the note and ends the run before the next step.
TEST_F(KarvoNote, HostMenuItemsReachTheHostFrame) {
    ASSERT_EQ(Run({"binder", "new", "--building", "C:\\BINDERS\\B"}), 0) << out_;
    const fs::path picture = root_.path() / "ended.png";
    const std::string steps = Steps("command 9005\ncommand 9050\ncommand 9021\ntab 専有部分/既存\n");
    ASSERT_EQ(Run({"note", "18", "--binder", "C:\\BINDERS\\B", "--steps", steps, "--png", picture.string()}),
              0)
        << out_;
    EXPECT_TRUE(
        Shows("host frame: 9005 普通建物ノートへ(&F): not served: this host opens one note a run "
              "(karvo note 17)\n"))
        << out_;
    EXPECT_TRUE(Shows("host frame: 9050 切り取り(&T): not served by this host\n")) << out_;
    EXPECT_TRUE(Shows("host frame: 9021 ｼｽﾃﾑ終了(&X): the note is closed and the run ends\n")) << out_;
    EXPECT_FALSE(Shows("> tab 専有部分/既存")) << out_;
    EXPECT_FALSE(fs::exists(picture));
}

// The area rounding answered in 1060's dialog reaches the legal output: the
// split remainder and the merged total of case 5 are cut to one decimal.
TEST_F(KarvoNote, TheRoundingDialogOf1060ChangesTheRoundedFiguresHandedToTheWriter) {
    const fs::path samples = fs::path(KARVO_SOURCE_DIR) / "notes" / "land" / "samples";
    const fs::path picture = root_.path() / "jchiseki.png";
    const fs::path script = root_.path() / "script.txt";
    {
        std::ifstream in(samples / "legal-5.txt", std::ios::binary);
        std::ofstream out(script, std::ios::binary);
        out << "dialog | JCHISEKI | set 101=1 | set 102=1 | png " << picture.string() << " | press 1\n"
            << in.rdbuf();
    }
    const std::string steps = Steps("command 1060\ncommand 1330\n");
    ASSERT_EQ(
        Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", steps, "--script", script.string()}), 0)
        << out_;
    EXPECT_EQ(out_.find("unscripted:"), std::string::npos) << out_;
    EXPECT_TRUE(IsPng(picture));
    EXPECT_TRUE(Shows("SETJYOUKENPTR set")) << out_;
    EXPECT_TRUE(Shows("JCHISEKI::SetDlg 2 0")) << out_;
    // The defaults give ZANM0=-153 and TMEN0=525.01 (see the sample runs).
    EXPECT_TRUE(Shows("ZANM0=-153.5 ")) << out_;
    EXPECT_TRUE(Shows("TMEN0=525.1 ")) << out_;
}

// A sketch click inside the drawn outline of parcel 1's part (points 1, 2
// and 3) picks its parcel group: the host opens that part.
TEST_F(KarvoNote, AClickInsideAParcelOutlineOpensItsPart) {
    const std::string steps = Steps("tab 総合既存\nmark 0 0\ncommand 1251\nclickpoints 1 2 3\n");
    ASSERT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", steps}), 0) << out_;
    const size_t program = out_.find("XS_KarvoData::SetSelProgramNo 1\n");
    ASSERT_NE(program, std::string::npos) << out_;
    const size_t jump = out_.find("XS_KarvoData::Goto 5\n", program);
    EXPECT_NE(jump, std::string::npos) << out_;
    // The step needs the sketch and points it draws.
    for (const char* bad :
         {"tab 画地\nclickpoints 1\n", "tab 総合既存\nmark 0 0\ncommand 1251\nclickpoints 99\n",
          "tab 総合既存\nmark 0 0\ncommand 1251\nclickpoints\n"})
        EXPECT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", Steps(bad)}), 1) << bad;
}

// The host INI refusing the chosen output file: 1330 hands the land writer
// nothing, 1332 writes over none of the previous report's files; both say so.
TEST_F(KarvoNote, AnOutputFileTheHostIniRefusesIsSaidAndNothingIsWritten) {
    const fs::path samples = fs::path(KARVO_SOURCE_DIR) / "notes" / "land" / "samples";
    fs::create_directories(root_.DriveC() / "OUT");
    ASSERT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps",
                   (samples / "steps-tools.txt").string(), "--script", (samples / "report.txt").string()}),
              0)
        << out_;
    std::ifstream in(root_.DriveC() / "OUT" / "report.txt", std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(before.empty());
    const fs::path script = root_.path() / "refused.txt";
    std::ofstream(script, std::ios::binary) << "file | C:\\OUT\\CASE2.ZMD\nfile | C:\\OUT\\new.ini\n";
    const std::string steps = Steps("answer XWRITEPRIVATEPROFILESTRING=0\ncommand 1330\ncommand 1332\n");
    ASSERT_EQ(
        Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", steps, "--script", script.string()}), 0)
        << out_;
    EXPECT_FALSE(Shows("LANDREGOUT")) << out_;
    EXPECT_FALSE(Shows("OUTDLGT_FIRST")) << out_;
    EXPECT_TRUE(
        Shows("message [ファイルの選択] 選択したファイル名を保存できませんでした。\n\nC:\\OUT\\CASE2.ZMD"))
        << out_;
    EXPECT_TRUE(
        Shows("message [ファイルの選択] 選択したファイル名を保存できませんでした。\n\nC:\\OUT\\new.ini"))
        << out_;
    std::ifstream again(root_.DriveC() / "OUT" / "report.txt", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);
    EXPECT_FALSE(fs::exists(root_.DriveC() / "OUT" / "new.ini"));
    EXPECT_FALSE(fs::exists(root_.DriveC() / "OUT" / "new.txt"));
}

TEST_F(KarvoNote, BadOptionsAndOtherIdsAreRefused) {
    EXPECT_EQ(Run({"note", "16"}), 2);
    EXPECT_EQ(Run({"note", "x", "--binder", "C:\\BINDERS\\N"}), 2);
    EXPECT_EQ(Run({"note", "99", "--binder", "C:\\BINDERS\\N"}), 2);
    const std::string steps = Steps("tab どこにもない\n");
    EXPECT_EQ(Run({"note", "16", "--binder", "C:\\BINDERS\\N", "--steps", steps}), 1);
}

}  // namespace
