// Tests of the land legal-table output: the chain of command 1330 from the
// output file through the case, parcel, split and merge dialogs to the land
// writer, run by scripted dialogs for every case type, with the hand-over
// file compared byte for byte with golden files and read back by Python's
// INI reader; the date check, the category table, the page checks and
// titles, and the refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DSelect.h"
#include "binder/fixture.h"
#include "binder/model.h"
#include "binderdata.h"
#include "condset.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "landnote/legalout.h"
#include "landreg.h"
#include "owl/control.h"
#include "owl/dialog.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "owl/render.h"
#include "owl/scripted_user.h"
#include "planegeom.h"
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

// The binder folder SetUp opens; NoParcelGroup replaces it with a binder of its own.
constexpr const char* kBinder = "C:\\BINDERS\\LEGAL";

// Literals of this source are CP932 already; file contents are converted.
std::string S(const std::string& utf8) { return sjis::FromUtf8(utf8); }

// Reads the whole file as bytes; a missing file gives an empty string.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The hand-over path as the host names it, mapped to the real file system.
fs::path HandOverFile() { return win::MapPath(dselect::HandOverPath()); }

// The golden files are UTF-8 with "\n" line ends; lines starting with "# "
// say how they were made. The hand-over file is CP932 with "\r\n".
std::string GoldenBytes(const std::string& name) {
    // Golden files sit under the tests folder of KARVO_TEST_DIR.
    std::ifstream in(fs::path(KARVO_TEST_DIR) / "tests" / "golden" / name, std::ios::binary);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("# ", 0) != 0) out += S(line) + "\r\n";
    return out;
}

// (section, key, value) of an INI text, in order.
std::vector<std::string> Entries(const std::string& cp932) {
    // Drops CR and blank lines, takes a section from "[...]" without its brackets, and splits
    // other lines at the first '='; "[LEGAL_TOUT_2]" then "TMP=2" give "LEGAL_TOUT_2\tTMP\t2".
    std::vector<std::string> out;
    std::istringstream in(cp932);
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (line[0] == '[') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const size_t eq = line.find('=');
        out.push_back(section + "\t" + line.substr(0, eq) + "\t" + line.substr(eq + 1));
    }
    return out;
}

// SetUp opens the nine-parcel binder before the frame and removes any hand-over file, so each test
// starts with none.
class LegalTest : public ::testing::Test {
public:
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        hostenv::Reset();
        landreg::Reset();
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        OpenBinder();
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 800;
        frame_->Attr.H = 600;
        app_->SetMainWindow(frame_);
        ASSERT_TRUE(frame_->Create());
        std::error_code ec;
        // The error_code form lets a missing file pass without an exception.
        fs::remove(HandOverFile(), ec);
    }
    void TearDown() override {
        // A test that failed midway could leave writes refused for the next one.
        win::ClearFaultPlan();
        std::error_code ec;
        // The read-only test strips write permission; it is restored so the file and its root can
        // be removed.
        fs::permissions(HandOverFile(), fs::perms::owner_write, fs::perm_options::add, ec);
        app_.reset();
        binder::CloseOpenBinder();
    }

    // Parcels 1 to 9: all but 4 have a parcel part (4 is never listed where
    // parcel parts are wanted); all but 9 have a register record with an
    // area and a category; 7 has no computed area; 6's register area is
    // 0.001.
    void OpenBinder() {
        struct G {
            const char *area, *category, *computed;
        } const groups[] = {{"150.25", "1", "150.123"},
                            {"300", "11", "299.876"},
                            {"120.5", "1", "60.30"},
                            {"80", "12", "79.999"},
                            {"45.67", "29", "45.5"},
                            {"0.001", "1", "1000.555"},
                            {"88", "1", ""},
                            {"500", "15", "250.25"},
                            {nullptr, nullptr, "12.345"}};
        // The binder has programs 1 (parcel) and 13 (register).
        binder::Fixture f;
        f.Program(1, "一筆地").Program(13, "登記簿");
        for (int g = 1; g <= 9; ++g) {
            const G& x = groups[g - 1];
            f.Group(g, "見本町" + std::to_string(g) + "番", static_cast<DWORD>(100 + g));
            // Each group gets a parcel part in slot 1, except group 4.
            if (g != 4) f.GroupPart(g, 1, f.Part(1, std::to_string(g) + "番", "2026/01/10"));
            if (x.area) {
                const DWORD reg = f.Part(13, std::to_string(g) + "番登記簿", "2026/01/10");
                // Register items (1,1,3) hold the area and (1,1,2) the category; the register part
                // goes into slot 5.
                f.PartItem(reg, 1, 1, 3, x.area).PartItem(reg, 1, 1, 2, x.category).GroupPart(g, 5, reg);
            }
            // Parcel 7's empty text writes no computed area.
            if (*x.computed) f.GroupArea(g, x.computed);
        }
        ASSERT_TRUE(f.Write(kBinder));
        bd_ = binder::OpenHostBinder(kBinder);
        ASSERT_NE(bd_, nullptr);
    }

    // Command 1330 with the output file and the case dialog answered.
    void Run(int typ, const std::string& day = "2024/02/29") {
        // The file dialog is answered first, then the case dialog: combo 101 takes the case, edit
        // 102 the date, button 1 is OK.
        owl::ScriptedUser().AnswerFileDialog("C:\\OUT\\LAND.ZMD");
        owl::ScriptedUser().AnswerDialog("OUTDLGT_FIRST", {Select(101, typ), SetText(102, day), Press(1)});
        // The default date, 2024/02/29, is a leap day, which the date check accepts.
        RunLegalTableOutput(frame_, bd_);
    }
    void Chooser(int index) {
        // Queues one single-choice answer; queued answers are used in order, one per chooser the
        // chain opens.
        owl::ScriptedUser().AnswerDialog("OUTDLGT_LITE", {Select(108, index), Press(1)});
    }
    static std::string Text(owl::TDialog& d, int id) {
        // The buffer holds the text and its terminator; c_str() cuts the string at the first NUL.
        const int n = ::GetWindowTextLength(::GetDlgItem(d.GetHandle(), id));
        std::string text(static_cast<size_t>(n) + 1, '\0');
        ::GetDlgItemText(d.GetHandle(), id, text.data(), n + 1);
        return text.c_str();
    }

    karvo_testing::TempHostRoot root_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TBCooNs* bd_ = nullptr;
};

TEST(LegalTables, DrawingDateCheck) {
    struct Case {
        const char* text;
        bool ok;
    } const cases[] = {{"2024/02/29", true},  {"2024/02/31", true},
                       {"2100/12/31", true},  {"1900/01/01", true},
                       {"1899/01/01", false}, {"2101/01/01", false},
                       {"2024/1/5", false},   {"2024/13/01", false},
                       {"2024/00/10", false}, {"2024/01/32", false},
                       {"2024-01-05", false}, {"2024/01/05 ", false},
                       {" 2024/1/05", false}, {"", false}};
    // Only shape and range are checked: four-digit years 1900 to 2100, two-digit months 01 to 12
    // and days 01 to 31, no spaces or other separators, so 2024/02/31 passes.
    for (const Case& c : cases) EXPECT_EQ(ValidateDrawDate(c.text), c.ok) << c.text;
    // A null date is refused like an empty one.
    EXPECT_FALSE(ValidateDrawDate(nullptr));
}

TEST(LegalTables, CategoryIndexesMapToCodesAndBack) {
    struct Case {
        int index, code;
        const char* name;
    } const cases[] = {{0, 0, "変更無し"}, {1, 1, "宅地"},       {2, 2, "鉱泉地"},
                       {3, 11, "田"},      {23, 31, "学校用地"}, {24, 50, "道路"},
                       {32, 58, "里道"},   {33, 60, "水路"},     {34, 61, "水路敷"}};
    for (const Case& c : cases) {
        // Index and code map both ways; index 0, 変更無し, has code 0.
        EXPECT_EQ(CategoryCodeOfIndex(c.index), c.code);
        EXPECT_EQ(CategoryIndexOfCode(c.code), c.index);
        EXPECT_STREQ(LandCategoryNames[c.index], c.name);
    }
    // Codes 3 to 10, 32 to 49, 59 and 62 have no index, and index 35 lies past the table.
    for (int code : {3, 10, 32, 49, 59, 62}) EXPECT_EQ(CategoryIndexOfCode(code), -1) << code;
    EXPECT_EQ(CategoryCodeOfIndex(35), -1);
}

TEST(LegalTables, UserNumbersReadAsPlainDecimals) {
    struct Case {
        const char* text;
        double value;
    } const cases[] = {{"150.25", 150.25}, {"  -3.5", -3.5}, {"１２３．５", 123.5},
                       {"0.001", 0.001},   {"12abc", 12},    {"abc", 0},
                       {"1e5", 1},         {"", 0}};
    // Full-width digits read like ASCII; reading stops at the first other character, so "12abc"
    // gives 12 and "1e5" gives 1; empty or null text gives 0.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(__AtoD(c.text), c.value) << c.text;
    EXPECT_DOUBLE_EQ(__AtoD(nullptr), 0);
}

// Every case type from scripted dialogs: the hand-over file equals its golden
// file byte for byte, the writer was handed exactly that file, and Python's
// INI reader (CP932, no interpolation) reads it to the same keys and values.
TEST_F(LegalTest, EveryCaseTypeWritesItsGoldenHandOverFile) {
    struct Case {
        int typ;
        const char* golden;
        std::function<void(LegalTest&)> script;
    };
    const Case cases[] = {
        // Parcels 2, 5 and 9 (list items 1, 3 and 7).
        {0, "legal-typ0.ini",
         [](LegalTest&) {
             owl::ScriptedUser().AnswerDialog("OUTDLGT", {SelectItems(108, {1, 3, 7}), Press(1)});
         }},
        // Register areas of every parcel that has one, listed or not; 2's typed anew.
        {1, "legal-typ1.ini",
         [](LegalTest&) {
             owl::ScriptedUser().AnswerDialog("OUTDLGT_EDIT",
                                              {SelectItems(108, {1}), SetText(104, "301"), Press(1)});
         }},
        {2, "legal-typ2.ini",
         [](LegalTest&) {
             owl::ScriptedUser().AnswerDialog("OUTDLGT_EDIT", {SelectItems(108, {0}), Press(1)});
         }},
        // 3 gets 宅地; 1's empty edits make no record; 2 gets its details and
        // 宅地 then 変更無し (an empty CHIM); 3 is not selected in the end.
        {3, "legal-typ3.ini",
         [](LegalTest&) {
             owl::ScriptedUser().AnswerDialog(
                 "OUTDLGT_EDIT",
                 {SelectItems(108, {2}), Select(110, 1), SelectItems(108, {0}), Focus(102), Focus(103),
                  Focus(104), SelectItems(108, {1}), SetText(102, "見本町旧"), SetText(103, "2番の1"),
                  Select(110, 1), Select(110, 0), SetText(104, "299"), SelectItems(108, {0, 1}), Press(1)});
         }},
        // Page 1: 1 split into 2 and 5 with the remainder 3 (negative);
        // page 2: 8 into 9, no remainder.
        {4, "legal-typ4.ini",
         [](LegalTest& t) {
             owl::ScriptedUser().AnswerDialog(
                 "OUTDLGT_BUN",
                 {Press(117), Press(118), SetText(105, "イ"), Press(112), SetText(106, "ロ"), Press(112),
                  SetText(106, "ハ"), Press(115), Press(117), Press(112), Press(1)});
             // Choosers come in the order the split dialog opens them: source, remainder, then its
             // split parcels.
             for (int index : {0, 2, 1, 3, 7, 7}) t.Chooser(index);
         }},
        // Split 1 into 7 and 8, 2 into 9; merge 7 and 8 into 2, 9 into 3.
        {5, "legal-typ5.ini",
         [](LegalTest& t) {
             owl::ScriptedUser().AnswerDialog("OUTDLGT_BUN", {Press(117), Press(112), Press(112), Press(115),
                                                              Press(117), Press(112), Press(1)});
             for (int index : {0, 5, 6, 1, 7}) t.Chooser(index);
             owl::ScriptedUser().AnswerDialog("OUTDLGT_GOU", {Press(117), Press(112), Press(112), Press(115),
                                                              Press(117), Press(112), Press(1)});
             t.Chooser(1);
             t.Chooser(0);  // merge chooser: 7
             t.Chooser(1);  // 8
             t.Chooser(2);  // target 3
             t.Chooser(2);  // 9
         }},
        // Parcel 7 has no computed area: an empty MENJ.
        {6, "legal-typ6.ini",
         [](LegalTest&) {
             owl::ScriptedUser().AnswerDialog("OUTDLGT", {SelectItems(108, {5}), Press(1)});
         }},
        {7, "legal-typ7.ini",
         [](LegalTest&) {
             owl::ScriptedUser().AnswerDialog("OUTDLGT", {SelectItems(108, {0}), Press(1)});
         }},
    };
    // The Python read-back runs only where /usr/bin/python3 exists; the byte comparison runs
    // everywhere.
    const bool python = fs::exists("/usr/bin/python3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        std::error_code ec;
        // File, writer log and scripted user are reset per case so no case sees another's output.
        fs::remove(HandOverFile(), ec);
        landreg::Reset();
        owl::ScriptedUser().Reset();
        c.script(*this);
        Run(c.typ);
        // Shows the first unexpected dialog or box when there is one.
        EXPECT_TRUE(owl::ScriptedUser().Unexpected().empty())
            << (owl::ScriptedUser().Unexpected().empty() ? "" : owl::ScriptedUser().Unexpected()[0]);
        // An empty queue means each queued answer was used by a dialog.
        EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
        EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
        const std::string bytes = ReadBytes(HandOverFile());
        // With KARVO_WRITE_GOLDEN set, the golden file is rewritten in UTF-8 without CR and with a
        // "# " header line that GoldenBytes skips; the comparison below then passes against it.
        if (std::getenv("KARVO_WRITE_GOLDEN")) {
            std::ofstream out(fs::path(KARVO_TEST_DIR) / "tests" / "golden" / c.golden, std::ios::binary);
            std::string text = sjis::ToUtf8(bytes);
            for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
            out << "# The hand-over file of case " << c.typ
                << " as legal_test's scripted dialogs make it (KARVO_WRITE_GOLDEN=1), checked by hand.\n"
                << text;
        }
        EXPECT_EQ(bytes, GoldenBytes(c.golden));
        // The writer ran once with exactly the file's bytes, the case, the date and the chosen
        // output file.
        ASSERT_EQ(landreg::Calls().size(), 1u);
        EXPECT_EQ(landreg::Calls()[0].handOver, bytes);
        EXPECT_EQ(landreg::Calls()[0].typ, std::to_string(c.typ));
        EXPECT_EQ(landreg::Calls()[0].day, "2024/02/29");
        EXPECT_EQ(landreg::Calls()[0].file, "C:\\OUT\\LAND.ZMD");
        if (!python) continue;
        const fs::path out = root_.path() / "py.txt";
        win::ProgramRun py;
        // configparser with optionxform=str keeps the keys' case, and interpolation=None reads '%'
        // as text; each entry is written as section, key and value separated by tabs.
        py.argv = {"/usr/bin/python3", "-c",
                   "import configparser,sys\n"
                   "c=configparser.ConfigParser(interpolation=None)\n"
                   "c.optionxform=str\n"
                   "c.read(sys.argv[1],encoding='cp932')\n"
                   "o=open(sys.argv[2],'w',encoding='utf-8',newline='\\n')\n"
                   "for s in c.sections():\n"
                   "  for k,v in c[s].items(): o.write(s+'\\t'+k+'\\t'+v+'\\n')\n",
                   HandOverFile().string(), out.string()};
        ASSERT_EQ(win::RunProgram(py), 0);
        std::vector<std::string> read;
        std::istringstream lines(ReadBytes(out));
        // The UTF-8 lines are turned back into CP932 to compare with Entries of the golden bytes.
        for (std::string line; std::getline(lines, line);) read.push_back(S(line));
        EXPECT_EQ(read, Entries(GoldenBytes(c.golden)));
    }
}

// The remainder of a split (case 4) and the merged totals (case 5) are
// rounded as the binder's conditions say, as the rounding dialog left them.
TEST_F(LegalTest, TheBindersAreaRoundingReachesTheSplitAndMergeAreas) {
    // Replays the case 4 and case 5 scripts of the golden test and returns the hand-over text, or
    // empty when the writer did not run.
    auto handed = [&](int typ) {
        std::error_code ec;
        fs::remove(HandOverFile(), ec);
        landreg::Reset();
        if (typ == 4) {
            owl::ScriptedUser().AnswerDialog(
                "OUTDLGT_BUN",
                {Press(117), Press(118), SetText(105, "イ"), Press(112), SetText(106, "ロ"), Press(112),
                 SetText(106, "ハ"), Press(115), Press(117), Press(112), Press(1)});
            for (int index : {0, 2, 1, 3, 7, 7}) Chooser(index);
        } else {
            owl::ScriptedUser().AnswerDialog("OUTDLGT_BUN", {Press(117), Press(112), Press(112), Press(115),
                                                             Press(117), Press(112), Press(1)});
            for (int index : {0, 5, 6, 1, 7}) Chooser(index);
            owl::ScriptedUser().AnswerDialog("OUTDLGT_GOU", {Press(117), Press(112), Press(112), Press(115),
                                                             Press(117), Press(112), Press(1)});
            for (int index : {1, 0, 1, 2, 2}) Chooser(index);
        }
        Run(typ);
        EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
        return landreg::Calls().empty() ? std::string() : landreg::Calls()[0].handOver;
    };
    ASSERT_NE(bd_->jyouken, nullptr);
    // The rounding dialog is answered with 1 in fields 101 and 102, and SetDlg stores it in the
    // binder's conditions.
    owl::ScriptedUser().AnswerDialog("JCHISEKI", {SetText(101, "1"), SetText(102, "1"), Press(1)});
    ASSERT_TRUE(bd_->jyouken->chiseki.SetDlg(frame_));
    struct Row {
        int typ;
        const char *key, *value;
    } const rows[] = {
        // 宅地: one decimal where the default keeps two (-195.12).
        {4, "ZANM0=", "-195.1"},
        // 田: 300 and 8's 250.25 cut to one decimal, where the default cuts to
        // whole m² (550).
        {5, "TMEN0=", "550.2"},
        // 宅地: 120.5 and 9's 12.345 (no category) cut to 12.3 (default 132.50).
        {5, "TMEN1=", "132.8"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        const std::string bytes = handed(r.typ);
        // The key is searched after a CRLF so it matches only at the start of a line, never as the
        // tail of a longer key.
        const size_t at = bytes.find(std::string("\r\n") + r.key);
        ASSERT_NE(at, std::string::npos) << bytes;
        // For "ZANM0=" the value starts after CRLF (2) and the six key characters, and runs to the
        // next CRLF.
        const size_t from = at + 2 + std::strlen(r.key);
        EXPECT_EQ(bytes.substr(from, bytes.find("\r\n", from) - from), r.value);
    }
}

TEST_F(LegalTest, DateIsCheckedAfterTheCaseIsStoredAndRefusedDatesKeepTheDialogOpen) {
    std::vector<std::string> shown;
    owl::ScriptedUser().AnswerFileDialog("C:\\OUT\\LAND.ZMD");
    // The first OK has a malformed date, the second one out of range, and the third, 2024/02/31,
    // passes the check.
    owl::ScriptedUser().AnswerDialog(
        "OUTDLGT_FIRST", {Select(101, 3), SetText(102, "2024/1/5"), Press(1),
                          Do([&](owl::TDialog&) { shown.push_back(dselect::ReadLegalCaseSettings().typ); }),
                          SetText(102, "1899/01/01"), Press(1),
                          Do([&](owl::TDialog&) { shown.push_back(dselect::ReadLegalCaseSettings().day); }),
                          SetText(102, "2024/02/31"), Press(1)});
    owl::ScriptedUser().AnswerDialog("OUTDLGT_EDIT", {Press(2)});
    RunLegalTableOutput(frame_, bd_);
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    // One box for each of the two refused dates.
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto& b : boxes) {
        EXPECT_EQ(b.text, "図面作成日付の入力値が xxxx/xx/xx 形式になっていません");
        EXPECT_EQ(b.caption, "表+ 登記情報出力");
        EXPECT_EQ(b.flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    }
    const std::vector<std::string> expected = {"3", "2007/01/01"};
    // The case was stored at the first OK; the date still held its earlier value.
    EXPECT_EQ(shown, expected);  // the case stored at the first OK, the date not yet
    EXPECT_EQ(dselect::ReadLegalCaseSettings().day, "2024/02/31");
    // The parcel dialog was cancelled, so the writer never ran.
    EXPECT_TRUE(landreg::Calls().empty());  // the parcel dialog was cancelled
}

TEST_F(LegalTest, CaseDialogShowsTheStoredCaseAndAnOutOfRangeCaseRunsTheSimpleSelection) {
    struct Case {
        const char* stored;
        int shown;
        const char* dialog;
    } const cases[] = {
        {"6", 6, "OUTDLGT"}, {"-1", -1, "OUTDLGT"}, {"9", -1, "OUTDLGT"}, {"2", 2, "OUTDLGT_EDIT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        owl::ScriptedUser().Reset();
        hostenv::ClearCalls();
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("LEGAL_TOUT_1", "TYP", c.stored));
        int shown = -2;
        owl::ScriptedUser().AnswerFileDialog("C:\\OUT\\LAND.ZMD");
        // Reads the combo's selection, then cancels with button 2.
        owl::ScriptedUser().AnswerDialog("OUTDLGT_FIRST", {Do([&](owl::TDialog& d) {
                                                               shown = static_cast<int>(::SendDlgItemMessage(
                                                                   d.GetHandle(), 101, CB_GETCURSEL, 0, 0));
                                                           }),
                                                           Press(2)});
        RunLegalTableOutput(frame_, bd_);
        EXPECT_EQ(shown, c.shown);
        // OK with the stored value kept as it is runs that case's selection.
        owl::ScriptedUser().Reset();
        hostenv::ClearCalls();
        ASSERT_TRUE(XWRITEPRIVATEPROFILESTRING("LEGAL_TOUT_1", "TYP", c.stored));
        owl::ScriptedUser().AnswerFileDialog("C:\\OUT\\LAND.ZMD");
        owl::ScriptedUser().AnswerDialog("OUTDLGT_FIRST", {Press(1)});
        owl::ScriptedUser().AnswerDialog(c.dialog, {Press(2)});
        RunLegalTableOutput(frame_, bd_);
        EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
        const auto runs = hostenv::CallsNamed("TDialogX::Execute");
        // Two dialog runs: the case dialog, then the selection that the stored case chose.
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[1].args.at(0), c.dialog);
    }
}

TEST_F(LegalTest, SplitPageTitlesChecksAndDeletion) {
    std::vector<std::string> titles;
    // Reads the page title from control 111.
    auto title = [&](owl::TDialog& d) { titles.push_back(Text(d, 111)); };
    std::vector<bool> okEnabled;
    auto ok = [&](owl::TDialog& d) {
        okEnabled.push_back(::IsWindowEnabled(::GetDlgItem(d.GetHandle(), 1)) != 0);
    };
    // A fresh dialog, a source (page 1 of 1), parcel 6's register area of
    // 0.001 refused, then three pages and the last one deleted.
    owl::ScriptedUser().AnswerDialog(
        "OUTDLGT_BUN",
        {Do(title), Do(ok), Press(117), Do(title), Do(ok), Press(112), Press(1), SetText(103, "0.01"),
         Press(115), Press(117), Press(115), Press(117), Do(title), Press(119), Do(title), Press(2)});
    for (int index : {5, 0, 1, 2}) Chooser(index);
    // Answers Yes to the confirmation that deletes the shown page.
    owl::ScriptedUser().AnswerMessageBox(IDYES, "表+ 登記情報出力", "表示中の分筆情報を削除します。");
    EXPECT_FALSE(ExecSelOutDlgT_Bun(frame_, bd_));
    // Titles read current page over page count: 1/0 when empty, 1/1 after the first page, 3/3
    // after three, and 3/2 after the shown page was deleted.
    const std::vector<std::string> expectedTitles = {"分筆情報 (1/0)", "分筆情報 (1/1)", "分筆情報 (3/3)",
                                                     "分筆情報 (3/2)"};
    EXPECT_EQ(titles, expectedTitles);
    // OK is disabled with no page and enabled once one exists.
    EXPECT_EQ(okEnabled, (std::vector<bool>{false, true}));
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // The 0.001 register area of parcel 6 is refused as unspecified; 0.01 is then typed into 103.
    EXPECT_EQ(boxes[0].text, "分筆情報 (1/1) の 公簿面積が指定されていません");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(boxes[1].flags, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION));
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
}

TEST_F(LegalTest, SplitPagesEditTheirParcelsAndTheRemainder) {
    SelOutDlgT_Bun* seen = nullptr;
    std::vector<std::string> edited;
    owl::ScriptedUser().AnswerDialog(
        "OUTDLGT_BUN",
        {Press(117), Press(118), SetText(105, "イ"), Press(112), Press(112), Press(112),
         Do([&](owl::TDialog& d) {
             seen = dynamic_cast<SelOutDlgT_Bun*>(&d);
             edited.push_back(Text(d, 107));
         }),
         SelectItems(108, {0}), Press(113), Press(120),
         Do([&](owl::TDialog& d) { edited.push_back(Text(d, 104)); }), Do([&](owl::TDialog& d) {
             auto& dialog = dynamic_cast<SelOutDlgT_Bun&>(d);
             ASSERT_EQ(dialog.Pages().size(), 1u);
             const auto& page = dialog.Pages()[0];
             EXPECT_EQ(page.remainder, -1);
             EXPECT_FALSE(page.hasRemainderCode);
             // Parcel 2 was added twice and kept once, then removed, leaving only parcel 5 on the
             // page.
             ASSERT_EQ(page.parcels.size(), 1u);  // 2 was added twice and kept once, then removed
             EXPECT_EQ(page.parcels[0].parcel, 5);
             EXPECT_EQ(dialog.Sel(), 0);
         }),
         Press(2)});
    // Source 1, remainder 3, computed 2, 5 and 2 again (the edited one).
    for (int index : {0, 2, 1, 3, 1}) Chooser(index);
    EXPECT_FALSE(ExecSelOutDlgT_Bun(frame_, bd_));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(edited, (std::vector<std::string>{"見本町2番", ""}));
    // Cancelled: only the choosers' last choice is in the file, no page.
    EXPECT_EQ(dselect::ReadHandOver("LEGAL_TOUT_2", "TMP"), "2");
    EXPECT_EQ(dselect::ReadHandOver("LEGAL_TOUT_2_3", "MOTO0", "none"), "none");
    EXPECT_EQ(dselect::ReadHandOver("LEGAL_TOUT_2", "OUTCNT", "none"), "none");
}

TEST_F(LegalTest, MergeChooserListsTheComputedParcelsOfEverySplitPageWithRepeats) {
    // Two pages are written beforehand: 1 split into 7 and 8, and 2 into 7.
    ASSERT_TRUE(dselect::WriteSplitPages({{1, "150.25", false, 0, "", "", {{7, "", ""}, {8, "", ""}}},
                                          {2, "300", false, 0, "", "", {{7, "", ""}}}}));
    std::vector<std::string> items;
    owl::ScriptedUser().AnswerDialog("OUTDLGT_LITE",
                                     {Do([&](owl::TDialog& d) {
                                          auto* list = dynamic_cast<owl::TListBox*>(d.ChildWithId(108));
                                          for (int i = 0; list && i < list->GetCount(); ++i)
                                              items.push_back(list->GetItemText(i));
                                      }),
                                      Select(108, 1), Press(1)});
    EXPECT_TRUE(ExecSelOutDlgT_Gou_Sub(frame_, bd_));
    // Parcels are listed page by page with repeats kept, so 7 appears twice; index 1 picks 8.
    EXPECT_EQ(items, (std::vector<std::string>{"見本町7番", "見本町8番", "見本町7番"}));
    EXPECT_EQ(dselect::ReadHandOver("LEGAL_TOUT_2", "TMP"), "8");
}

TEST_F(LegalTest, CancelledSplitOfACaseFiveRunsNoMergeAndNoWriter) {
    // The split is cancelled, so neither the merge dialog nor any writer may run.
    owl::ScriptedUser().AnswerDialog("OUTDLGT_BUN", {Press(2)});
    Run(5);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    for (const auto& run : hostenv::CallsNamed("TDialogX::Execute")) EXPECT_NE(run.args.at(0), "OUTDLGT_GOU");
    EXPECT_TRUE(landreg::Calls().empty());
    EXPECT_TRUE(hostenv::CallsNamed("LANDREGOUT").empty());
}

TEST_F(LegalTest, AReadOnlyHandOverFileStopsEveryWriterAndStaysUnchanged) {
    // The text the read-only file holds; each writer must leave it byte for byte.
    const std::string before = "[LEGAL_TOUT_2]\r\nTMP=4\r\n";
    struct Case {
        const char* name;
        std::function<void(LegalTest&)> script;
        std::function<bool(LegalTest&)> run;
    } const cases[] = {
        {"selection",
         [](LegalTest&) {
             owl::ScriptedUser().AnswerDialog("OUTDLGT", {SelectItems(108, {0}), Press(1), Press(2)});
         },
         [](LegalTest& t) { return ExecSelOutDlgT_1(t.frame_, t.bd_); }},
        {"details",
         [](LegalTest&) {
             owl::ScriptedUser().AnswerDialog("OUTDLGT_EDIT", {SelectItems(108, {0}), Press(1), Press(2)});
         },
         [](LegalTest& t) { return ExecSelOutDlgT_2(t.frame_, t.bd_, 1); }},
        {"single chooser",
         [](LegalTest&) {
             owl::ScriptedUser().AnswerDialog("OUTDLGT_LITE", {Select(108, 0), Press(1), Press(2)});
         },
         [](LegalTest& t) { return ExecSelOutDlgT_Simple(t.frame_, t.bd_, 0); }},
        {"split",
         [](LegalTest&) {
             owl::ScriptedUser().AnswerDialog("OUTDLGT_BUN",
                                              {SetText(103, "5"), Focus(102), Press(1), Press(2)});
         },
         [](LegalTest& t) { return ExecSelOutDlgT_Bun(t.frame_, t.bd_); }},
        {"merge",
         [](LegalTest&) {
             owl::ScriptedUser().AnswerDialog("OUTDLGT_GOU",
                                              {SetText(103, "5"), Focus(102), Press(1), Press(2)});
         },
         [](LegalTest& t) { return ExecSelOutDlgT_Gou(t.frame_, t.bd_); }},
        {"merge chooser",
         [](LegalTest&) {
             owl::ScriptedUser().AnswerDialog("OUTDLGT_LITE", {Press(1), Press(2)});
         },
         [](LegalTest& t) { return ExecSelOutDlgT_Gou_Sub(t.frame_, t.bd_); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        owl::ScriptedUser().Reset();
        std::error_code ec;
        // Write permission comes back first so the file can be rewritten for this case.
        fs::permissions(HandOverFile(), fs::perms::owner_write, fs::perm_options::add, ec);
        { std::ofstream(HandOverFile(), std::ios::binary | std::ios::trunc) << before; }
        fs::permissions(HandOverFile(),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        // Each script presses OK, which the refusal keeps open, then Cancel to leave.
        c.script(*this);
        EXPECT_FALSE(c.run(*this));
        EXPECT_EQ(ReadBytes(HandOverFile()), before);
        bool refused = false;
        for (const auto& b : owl::ScriptedUser().MessageBoxes())
            refused = refused || b.text == "中間ファイルに情報出力が行えません";
        // Each writer shows the refusal box at least once.
        EXPECT_TRUE(refused);
    }
}

// A value the INI file cannot hold (a line break) is refused by the writer:
// the dialog says so and stays open instead of closing as if it were done.
TEST_F(LegalTest, ARefusedWriteKeepsTheDialogOpen) {
    // The line break in the edit cannot be stored in an INI value.
    owl::ScriptedUser().AnswerDialog("OUTDLGT_EDIT",
                                     {SelectItems(108, {0}), SetText(102, "見本町\r\n[X]"), Press(1),
                                      Do([](owl::TDialog& d) { EXPECT_FALSE(d.Ended()); }), Press(2)});
    EXPECT_FALSE(ExecSelOutDlgT_2(frame_, bd_, 0));
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "中間ファイルに情報出力が行えません");
    // The injected "[X]" never became a section of the hand-over file.
    EXPECT_EQ(dselect::ReadHandOver("X", "0", "none"), "none");
}

// The case and the date are read back from the host INI by the chain and the
// writer: a refused write of either is said, the dialog stays open, and
// nothing runs on the previous case's settings.
TEST_F(LegalTest, ACaseOrDateTheHostIniRefusesKeepsTheCaseDialogOpen) {
    for (const char* refused : {"TYP", "DAY"}) {
        SCOPED_TRACE(refused);
        owl::ScriptedUser().Reset();
        landreg::Reset();
        // The previous case 0 and date 2024/04/01 must survive a refused write.
        ASSERT_TRUE(dselect::WriteLandCaseType(0));
        ASSERT_TRUE(dselect::WriteDrawingDate("2024/04/01"));
        bool open = false;
        owl::ScriptedUser().AnswerFileDialog("C:\\OUT\\LAND.ZMD");
        owl::ScriptedUser().AnswerDialog(
            "OUTDLGT_FIRST", {Select(101, 6), SetText(102, "2025/12/24"),
                              // From here on the file layer refuses writes: the first (TYP)
                              // or the second (DAY).
                              Do([refused](owl::TDialog&) {
                                  win::FaultPlan plan;
                                  // 0 refuses the first write, TYP; 1 lets it through and refuses
                                  // the second, DAY.
                                  plan.fail_write_after = std::string(refused) == "TYP" ? 0 : 1;
                                  win::SetFaultPlan(plan);
                              }),
                              Press(1), Do([&](owl::TDialog& d) { open = !d.Ended(); }), Press(2)});
        RunLegalTableOutput(frame_, bd_);
        win::ClearFaultPlan();
        EXPECT_TRUE(open);
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, std::string("設定を保存できませんでした。\n\n[LEGAL_TOUT_1] ") + refused);
        EXPECT_TRUE(landreg::Calls().empty());
        for (const auto& run : hostenv::CallsNamed("TDialogX::Execute"))
            EXPECT_EQ(run.args.at(0), "OUTDLGT_FIRST");
        EXPECT_EQ(dselect::ReadLegalCaseSettings().day, "2024/04/01");
        // The date stays 2024/04/01 both times, but TYP becomes 6 when only DAY is refused.
        EXPECT_EQ(dselect::ReadLegalCaseSettings().typ, std::string(refused) == "TYP" ? "0" : "6");
    }
}

// A binder with a parcel program and no parcel groups.
TEST_F(LegalTest, NoParcelGroupStopsEverySelectionBeforeItsDialog) {
    binder::CloseOpenBinder();
    binder::Fixture f;
    f.Program(1, "一筆地");
    ASSERT_TRUE(f.Write("C:\\BINDERS\\NOGROUPS"));
    bd_ = binder::OpenHostBinder("C:\\BINDERS\\NOGROUPS");
    ASSERT_NE(bd_, nullptr);
    const std::function<bool()> entries[] = {[&] { return ExecSelOutDlgT_1(frame_, bd_); },
                                             [&] { return ExecSelOutDlgT_2(frame_, bd_, 0); },
                                             [&] { return ExecSelOutDlgT_Simple(frame_, bd_, 0); },
                                             [&] { return ExecSelOutDlgT_Bun(frame_, bd_); },
                                             [&] { return ExecSelOutDlgT_Gou(frame_, bd_); },
                                             [&] { return ExecSelOutDlgT_Gou_Sub(frame_, bd_); }};
    for (const auto& entry : entries) {
        owl::ScriptedUser().Reset();
        hostenv::ClearCalls();
        // Each entry says 画地が存在しません once and returns false before opening any dialog.
        EXPECT_FALSE(entry());
        ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
        EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].text, "画地が存在しません");
        EXPECT_EQ(owl::ScriptedUser().MessageBoxes()[0].flags, static_cast<UINT>(MB_OK | MB_ICONWARNING));
        EXPECT_TRUE(hostenv::CallsNamed("TDialogX::Execute").empty());
    }
}

// Pictures of the four main dialogs as a scripted run fills them.
TEST_F(LegalTest, ScriptedRunsPictureTheFilledDialogs) {
    const fs::path dir = root_.path() / "png";
    fs::create_directories(dir);
    auto png = [&](const char* name) {
        // The name is captured by value for each picture; dir lives until the end of the test.
        return Do([&, name](owl::TDialog& d) {
            std::string error;
            EXPECT_TRUE(owl::WriteWindowPng(d.GetHandle(), (dir / name).string(), &error)) << error;
        });
    };
    owl::ScriptedUser().AnswerFileDialog("C:\\OUT\\LAND.ZMD");
    owl::ScriptedUser().AnswerDialog(
        "OUTDLGT_FIRST", {Select(101, 3), SetText(102, "2024/04/01"), png("first.png"), Press(1)});
    owl::ScriptedUser().AnswerDialog("OUTDLGT_EDIT", {SelectItems(108, {1}), SetText(102, "見本町旧"),
                                                      Select(110, 1), png("edit.png"), Press(1)});
    RunLegalTableOutput(frame_, bd_);
    owl::ScriptedUser().AnswerDialog("OUTDLGT_BUN", {Press(117), Press(112), png("bun.png"), Press(2)});
    Chooser(0);
    Chooser(1);
    ExecSelOutDlgT_Bun(frame_, bd_);
    owl::ScriptedUser().AnswerDialog("OUTDLGT_GOU", {Press(117), png("gou.png"), Press(2)});
    Chooser(2);
    ExecSelOutDlgT_Gou(frame_, bd_);
    for (const char* name : {"first.png", "edit.png", "bun.png", "gou.png"}) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadBytes(dir / name);
        // More than 24 bytes covers the 8-byte signature, the 4-byte chunk length and the IHDR
        // type.
        ASSERT_GT(bytes.size(), 24u);
        EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // Bytes 12 to 15 are the type of the first chunk, which PNG requires to be IHDR.
        EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    }
}

}  // namespace
