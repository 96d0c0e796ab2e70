// Tests of the section note: the binder check with the conversion offer, the
// half-width rule at construction and destruction, the pack tabs, the data
// commands and the tab they select, the atom around calculations and prints,
// the library's deletion (also when it refuses), the drawings opened in the
// section CAD and the menu resource as stored.
#include "sectnote/jodannote.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "binder/model.h"
#include "bindervault.h"
#include "doclist.h"
#include "gridlayout.h"
#include "helpctx.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "karvo_testing/menus.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "owl/scripted_user.h"
#include "profiledata.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;
// Every fixture write and every expected path is rooted at this binder.
constexpr const char* kBinder = "C:\\BINDERS\\JODAN";
constexpr const char* kSleep = "HANKAKU_SLEEP";
constexpr const char* kAction = "HANKAKU_ACTION";

// Exposes the note's protected part count, menu strip and shown sheet for the checks.
class TTestNote : public JodanNote {
public:
    using JodanNote::JodanNote;
    int Count() const { return PartCount; }
    TMenuControl& Strip() { return *MenuControl; }
    TBSheet* Shown() const { return Sheet; }
};

// Each argument starting with "0x" becomes "*", so handles compare without their values; for
// example, name "XJuodan::ProInput" with args {"0x10", "1"} gives "XJuodan::ProInput * 1".
std::string CallText(const hostenv::Call& c) {
    std::string s = c.name;
    for (const std::string& a : c.args) s += " " + (a.rfind("0x", 0) == 0 ? std::string("*") : a);
    return s;
}

// A global atom is reference-counted and one delete drops only one reference, so deletion repeats
// until the name is no longer found.
void DeleteAll(const char* atom) {
    while (ATOM a = GlobalFindAtom(atom)) GlobalDeleteAtom(a);
}

// References are counted by deleting them one at a time, then added back the same number of times,
// so the count is left as it was; two references give two deletions, a result of 2, and two
// re-adds.
int AtomCount(const char* atom) {
    int n = 0;
    std::vector<ATOM> taken;
    while (ATOM a = GlobalFindAtom(atom)) {
        taken.push_back(a);
        GlobalDeleteAtom(a);
        ++n;
    }
    for (size_t i = 0; i < taken.size(); ++i) GlobalAddAtom(atom);
    return n;
}

class SectionNoteTest : public ::testing::Test {
protected:
    // Order matters: state and atoms are reset first, then host folders, sheet layouts, the
    // binder, its section data and the two drawing lists (two longitudinal entries, one cross) are
    // written. The binder is opened last, and the call record is cleared so that setup calls never
    // count in a test.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        win::SetScreenMetrics({1024, 768});
        hostenv::Reset();
        helpctx::Reset();
        DeleteAll(kSleep);
        DeleteAll(kAction);
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(gridlayout::WriteDefaultLayouts(hostenv::FolderPath(XS_PATH_SHEET)));
        ASSERT_TRUE(binder::SampleBinder().Write(kBinder));
        ASSERT_TRUE(profiledata::WriteSectionData(kBinder, {}, Parts()));
        ASSERT_TRUE(
            doclist::WriteList(std::string(kBinder) + "\\JCADDATA", "JCadFile",
                               {{"縦断図1", "2026/05/01", "J1.JCD"}, {"縦断図2", "2026/05/02", "J2.JCD"}}));
        ASSERT_TRUE(doclist::WriteList(std::string(kBinder) + "\\OCADDATA", "OCadFile",
                                       {{"横断図1", "2026/05/03", "O1.OCD"}}));
        ASSERT_NE(binder::OpenHostBinder(kBinder), nullptr);
        hostenv::ClearCalls();
    }
    // The note is deleted first, while the frame, the application and the open binder still exist.
    void TearDown() override {
        delete note_;
        note_ = nullptr;
        app_.reset();
        binder::CloseOpenBinder();
        DeleteAll(kSleep);
        DeleteAll(kAction);
        owl::ScriptedUser().SetEcho(true);
    }
    // The first field is the pack: three parts in pack 1 and one in pack 2, which is why pack 1's
    // data tab expects a count of 3.
    static std::vector<XJuodan::Part> Parts() {
        return {{1, "測線A", "縦断観測(レベル)", "2026/04/01"},
                {1, "測線B", "縦断計算", "2026/04/02"},
                {1, "測線C", "縦断計算", "2026/04/03"},
                {2, "横断1", "横断観測(ＴＳ)", "2026/04/04"}};
    }
    void MakeFrame() {
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 1000;
        frame_->Attr.H = 700;
        app_->SetMainWindow(frame_);
        ASSERT_TRUE(frame_->Create());
    }
    void OpenNote() {
        MakeFrame();
        note_ = new TTestNote(frame_);
        ASSERT_TRUE(note_->Create());
    }
    // The buffer starts as "x", so a GetCellText that writes nothing shows up as "x" rather than
    // as an empty cell.
    std::string Cell(::TSheetData& s, int row, int col) {
        char buf[SHEETDATA_TEXTSIZE] = "x";
        const CELL c{static_cast<int16_t>(row), static_cast<int16_t>(col)};
        s.GetCellText(&c, buf, sizeof buf);
        return buf;
    }
    // "(missing)" tells an absent file apart from an empty one; the conversion request is expected
    // to exist and be empty.
    static std::string Read(const std::string& path) {
        std::string bytes;
        return win::ReadWholeFile(path, bytes) ? bytes : std::string("(missing)");
    }
    static bool Exists(const std::string& path) { return fs::exists(win::MapPath(path)); }
    // The default content "OLD" lets the marker case prove the marker was left as it was, not
    // rewritten.
    static void Touch(const std::string& path, const std::string& bytes = "OLD") {
        fs::create_directories(win::MapPath(path).parent_path());
        std::ofstream(win::MapPath(path), std::ios::binary) << bytes;
    }
    std::vector<hostenv::Call> DataCommands() { return hostenv::CallsNamed("XJuodan::DataCommand"); }

    karvo_testing::TempHostRoot root_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TTestNote* note_ = nullptr;
};

// The item-214 table: the version item, the marker and the old observation
// data decide the question, the files written and whether the note opens.
TEST_F(SectionNoteTest, BinderCheckTable) {
    // The marker and request file names are the ones the binder check reads and writes.
    const std::string marker = std::string(kBinder) + "\\JodanCnv.Cnv";
    const std::string request = std::string(kBinder) + "\\ConvStt.Go";
    const struct {
        const char* name;
        DWORD version;
        bool marker;
        const char* oldFile;  // null: no old data
        int answer;           // 0: no question expected
        bool accepted;
        const char* markerAfter;
        bool requestAfter;
        DWORD versionAfter;
    } cases[] = {
        {"new binder", 0, false, nullptr, 0, true, "H1310", false, 1},
        {"new binder with old data", 0, false, "Judan_lv.db", 0, true, "H1310", false, 1},
        {"marker present", 1, true, "Judan_lv.db", 0, true, "OLD", false, 1},
        {"no marker, no old data", 1, false, nullptr, 0, true, "H1310", false, 1},
        {"levelling data, OK", 1, false, "Judan_lv.db", IDOK, true, "H1310", true, 1},
        {"total-station data, OK", 1, false, "Judan_ts.db", IDOK, true, "H1310", true, 1},
        {"old data, Cancel", 1, false, "Judan_ts.db", IDCANCEL, false, "(missing)", false, 1},
        {"newer version", 2, false, nullptr, 0, false, "(missing)", false, 2},
    };
    MakeFrame();
    // Each case first removes the old data folder, the marker and the request, so no case sees
    // files left by the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(win::MapPath(std::string(kBinder) + "\\Jodan"));
        fs::remove(win::MapPath(marker));
        fs::remove(win::MapPath(request));
        ASSERT_TRUE(TBinderObj(kBinder).PutDWord(214, c.version));
        if (c.marker) Touch(marker);
        if (c.oldFile) Touch(std::string(kBinder) + "\\Jodan\\" + c.oldFile);
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        // An answer is scripted only where a question is expected; an unexpected box would then be
        // unanswered and show up in the count.
        if (c.answer) owl::ScriptedUser().AnswerMessageBox(c.answer);

        // For example, "levelling data, OK" has version 1, no marker and an old levelling file;
        // with OK it is accepted, the marker is written, an empty request file appears and the
        // version stays 1.
        EXPECT_EQ(CheckSectionBinder(frame_), c.accepted);
        EXPECT_EQ(Read(marker), c.markerAfter);
        EXPECT_EQ(Exists(request), c.requestAfter);
        if (c.requestAfter) {
            EXPECT_EQ(Read(request), "");
        }
        // The version item is never raised by the check: 0 stays 0, 1 stays 1, 2 stays 2.
        EXPECT_EQ(TBinderObj(kBinder).GetDWord(214), c.versionAfter);
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        if (c.answer) {
            ASSERT_EQ(boxes.size(), 1u);
            char title[80] = {};
            XS_GETKARVOTITLE(title, sizeof title);
            EXPECT_EQ(boxes[0].caption, title);
            EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION));
            EXPECT_EQ(boxes[0].text.rfind(
                          "選択されたバインダには旧バージョンの縦断観測データが含まれています。\n", 0),
                      0u);
            EXPECT_NE(boxes[0].text.find("を行ってください。\n"), std::string::npos);
        } else if (c.version > 1) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find("のデータはロードできません。"), std::string::npos);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

// The entry: only note 20; the accepted conversion is carried out by the
// section-data library when the note makes it.
TEST_F(SectionNoteTest, EntryOpensNoteTwentyAndTheLibraryConverts) {
    MakeFrame();
    // Note number 19 creates nothing; the version item still reads 0 from the sample binder.
    EXPECT_EQ(CREATEKARVOCHILD(19, frame_), nullptr);
    EXPECT_EQ(TBinderObj(kBinder).GetDWord(214), 0u);
    ASSERT_TRUE(TBinderObj(kBinder).PutDWord(214, 1));
    Touch(std::string(kBinder) + "\\Jodan\\Judan_lv.db");
    owl::ScriptedUser().AnswerMessageBox(IDCANCEL);
    // Cancel on the question makes no note and never constructs the section-data library.
    EXPECT_EQ(CREATEKARVOCHILD(20, frame_), nullptr);
    EXPECT_TRUE(hostenv::CallsNamed("XJuodan::XJuodan").empty());
    owl::ScriptedUser().AnswerMessageBox(IDOK);
    owl::TWindow* w = CREATEKARVOCHILD(20, frame_);
    ASSERT_NE(w, nullptr);
    auto* note = dynamic_cast<JodanNote*>(w);
    ASSERT_NE(note, nullptr);
    // Accepting leads to exactly one conversion call, with argument "1".
    ASSERT_EQ(hostenv::CallsNamed("XJuodan::Convert").size(), 1u);
    EXPECT_EQ(hostenv::CallsNamed("XJuodan::Convert")[0].args, Texts{"1"});
    // The request file does not outlast the library's conversion.
    EXPECT_FALSE(Exists(std::string(kBinder) + "\\ConvStt.Go"));
    note->Juodan->SetPackId(1, 1);
    // After conversion, pack 1 holds its three parts plus the converted one, found at row 3.
    EXPECT_EQ(note->Juodan->DataCnt(), 4);
    EXPECT_STREQ(note->Juodan->DataName(3), "縦断観測(レベル)");
    delete w;
    // The marker is read only after the note is deleted.
    EXPECT_EQ(Read(std::string(kBinder) + "\\JodanCnv.Cnv"), "H1310");
}

// HANKAKU_ACTION follows [MAKECALS] HALF at construction (one earlier
// reference deleted first); HALF is written from both atoms at destruction.
TEST_F(SectionNoteTest, HalfWidthAtomAndSetting) {
    MakeFrame();
    // Every HALF and earlier-reference combination is tried; a nonzero HALF always leaves exactly
    // one reference and zero leaves none, so the earlier reference never adds to the count.
    for (int half : {0, 1, 5}) {
        for (int earlier : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "HALF " << half << " earlier " << earlier);
            DeleteAll(kAction);
            if (earlier) GlobalAddAtom(kAction);
            ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("MAKECALS", "HALF", half));
            auto* note = new JodanNote(frame_);
            EXPECT_EQ(AtomCount(kAction), half ? 1 : 0);
            delete note;
        }
    }
    const struct {
        bool sleep, action;
        int half;
    } closing[] = {{false, false, 0}, {false, true, 1}, {true, false, 0}, {true, true, 0}};
    for (const auto& c : closing) {
        SCOPED_TRACE(::testing::Message() << "sleep " << c.sleep << " action " << c.action);
        // Presetting HALF to 7 shows the destructor really rewrites the setting.
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("MAKECALS", "HALF", 7));
        auto* note = new JodanNote(frame_);
        // The atoms are cleared after construction, so destruction sees only the ones this case
        // adds.
        DeleteAll(kAction);
        DeleteAll(kSleep);
        if (c.action) GlobalAddAtom(kAction);
        if (c.sleep) GlobalAddAtom(kSleep);
        delete note;
        EXPECT_EQ(static_cast<int>(XGETPRIVATEPROFILEINT("MAKECALS", "HALF", -1)), c.half);
    }
}

// Closing the note takes the management attributes over from the section
// data only when the binder's "Jodan" folder holds something.
TEST_F(SectionNoteTest, AttributesTakenOverOnlyWithSectionData) {
    MakeFrame();
    for (bool data : {true, false}) {
        SCOPED_TRACE(data);
        // The first pass keeps the data folder from setup; the second removes it.
        if (!data) fs::remove_all(win::MapPath(std::string(kBinder) + "\\Jodan"));
        hostenv::ClearCalls();
        // The note is created and destroyed at once, since only closing is checked here.
        delete new JodanNote(frame_);
        const auto calls = hostenv::CallsNamed("SETATTRDATAFROMDATABASE");
        ASSERT_EQ(calls.size(), data ? 1u : 0u);
        if (data) {
            // The take-over is asked for with the single argument "16".
            EXPECT_EQ(calls[0].args, Texts{"16"});
        }
    }
}

TEST_F(SectionNoteTest, TabsPerPackAndTheTwoDrawingTabs) {
    OpenNote();
    TTestNote& n = *note_;
    const TMenuControl& strip = n.Strip();
    const struct {
        const char* text;
        int kind, menu, layout;
        bool breakTab;
    } want[] = {
        {"縦断観測", 0, 1, TMenuTab::NewRow, false},
        {"既存", 1, 1, TMenuTab::Beside, false},
        {"横断観測", 0, 2, TMenuTab::NewRow, false},
        {"既存", 1, 2, TMenuTab::Beside, false},
        {"縦横断計画", 0, 3, TMenuTab::NewRow, false},
        {"既存", 1, 3, TMenuTab::Beside, false},
        {"", 0, 0, TMenuTab::Break, true},
        {"", 0, 0, TMenuTab::Break, true},
        {"縦断成果図面", 4, 1000, TMenuTab::NewRow, false},
        {"横断成果図面", 4, 1001, TMenuTab::NewRow, false},
    };
    // The strip holds ten tabs: for each of three packs a program tab on a new row with its
    // existing-data tab beside it, then two breaks, then the two drawing tabs with menus 1000 and
    // 1001.
    ASSERT_EQ(strip.Count, static_cast<int>(std::size(want)));
    for (int i = 0; i < strip.Count; ++i) {
        SCOPED_TRACE(i);
        const TMenuTab& t = strip.Tabs[i];
        EXPECT_EQ(t.IsBreak(), want[i].breakTab);
        if (want[i].breakTab) continue;
        EXPECT_STREQ(t.Name, want[i].text);
        EXPECT_EQ(t.Kind, want[i].kind);
        EXPECT_EQ(t.MenuIndex, want[i].menu);
        EXPECT_EQ(t.Layout, want[i].layout);
        // Drawing tabs use colour slot 30 and all others slot 27, both offset by
        // MENUTAB_FIRST_COLOUR into the note's table.
        EXPECT_EQ(t.Color, n.TabColours[(want[i].kind == 4 ? 30 : 27) - MENUTAB_FIRST_COLOUR]);
    }
    // Each tab shows its sheet with the pack's rows.
    n.SelectTab(SECTTAB_PROGRAMS, 2, 0, 0);
    EXPECT_EQ(n.Shown(), n.ProgramSheet);
    EXPECT_EQ(Cell(*n.Programs, 0, 0), "横断観測(レベル)");
    EXPECT_EQ(Cell(*n.Programs, 1, 1), "横断図作成");
    // A program tab reports a part count of 0.
    EXPECT_EQ(n.Count(), 0);
    n.SelectTab(SECTTAB_DATA, 1, 0, 0);
    EXPECT_EQ(n.Shown(), n.DataSheet);
    EXPECT_EQ(n.Count(), 3);
    EXPECT_EQ(Cell(*n.Parts, 1, 0), "測線B");
    EXPECT_EQ(Cell(*n.Parts, 1, 1), "縦断計算");
    EXPECT_EQ(Cell(*n.Parts, 1, 2), "2026/04/02");
    EXPECT_STREQ(n.Parts->GetTitle(), "縦横断既存パートリスト");
    // Selecting the data tab also hands the data sheet to the library as its list window.
    EXPECT_EQ(n.Juodan->DataListWnd, n.DataSheet);
    n.SelectTab(SECTTAB_DRAWINGS, 1001, 0, 0);
    EXPECT_EQ(n.Shown(), n.DrawingSheet);
    EXPECT_EQ(n.Count(), 1);
    EXPECT_EQ(Cell(*n.Drawings, 0, 0), "横断図1");
    EXPECT_STREQ(n.Drawings->GetTitle(), "横断既存図面リスト");
    char title[SHEETDATA_QUESTIONSIZE];
    n.Drawings->GetItemTitle(0, title, sizeof title);
    // An item title is the drawing name followed by its date in square brackets.
    EXPECT_STREQ(title, "横断図1 [2026/05/03]");
}

// Opening a cell: the pack's program input, the data part's input, the
// drawing in the section CAD (mode 0 longitudinal, 1 cross-section).
TEST_F(SectionNoteTest, OpeningCellsAndDrawings) {
    OpenNote();
    TTestNote& n = *note_;
    const std::string j = std::string(kBinder) + "\\JCADDATA\\";
    const std::string o = std::string(kBinder) + "\\OCADDATA\\";
    const struct {
        int kind, menu, row, col;
        std::string call;
    } cases[] = {
        {SECTTAB_PROGRAMS, 1, 1, 0, "XJuodan::ProInput * 1 1 0 縦断計算"},
        {SECTTAB_DATA, 1, 2, 0, "XJuodan::DataInput * 1 2 測線C"},
        {SECTTAB_DRAWINGS, 1000, 1, 0, "ADDON:JNOTECADOPEN sectiondraw " + j + "J2.JCD 0"},
        {SECTTAB_DRAWINGS, 1001, 0, 0, "ADDON:JNOTECADOPEN sectiondraw " + o + "O1.OCD 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // SelectTab also places the cursor on the case's row and column, which is the cell
        // OpenItem uses.
        n.SelectTab(c.kind, c.menu, c.row, c.col);
        hostenv::ClearCalls();
        n.OpenItem();
        bool found = false;
        // Matching is by prefix, because the recorded text may carry more after the expected part.
        for (const auto& call : hostenv::Calls()) found = found || CallText(call).rfind(c.call, 0) == 0;
        EXPECT_TRUE(found);
    }
    // A row below the list opens nothing.
    n.SelectTab(SECTTAB_DRAWINGS, 1001, 0, 0);
    // Row 5 lies past the single cross entry.
    const CELL below{5, 0};
    hostenv::ClearCalls();
    EXPECT_EQ(n.Drawings->OpenItem(&below, &n), 0);
    EXPECT_TRUE(hostenv::CallsNamed("ADDON:JNOTECADOPEN").empty());
    // Another menu leaves no list.
    n.Drawings->SetMenuIndex(1);
    EXPECT_EQ(n.Drawings->GetRowCount(), 0);
    EXPECT_EQ(n.Drawings->GetItemId(&below), 0xFFFF);
}

// A data command re-selects the pack's data tab: at the cursor part for 121,
// at the last part otherwise; a result of 0 leaves the tab as it was.
TEST_F(SectionNoteTest, DataCommandSelectsTheDataTabRow) {
    OpenNote();
    TTestNote& n = *note_;
    const struct {
        // For example, command 1012 sends code 122 and, with result 1, lands on pack 1's data tab
        // at row 2, the last of rows 0 to 2; command 1010 sends 121 and keeps the cursor row 1 set
        // by SelectTab.
        int kind, command, result, row;  // row -1: the tab stays
        int code;
    } cases[] = {
        {SECTTAB_DATA, 1012, 1, 2, 122},      // the last of three parts
        {SECTTAB_DATA, 1010, 1, 1, 121},      // the cursor part
        {SECTTAB_PROGRAMS, 1013, 1, 2, 123},  // from the program tab to the data tab
        {SECTTAB_PROGRAMS, 1031, 0, -1, 160}, {SECTTAB_DATA, 1012, 0, -1, 122},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        n.SelectTab(c.kind, 1, 1, 0);
        hostenv::ScriptResult("XJuodan::DataCommand", c.result);
        hostenv::ClearCalls();
        ::SendMessage(n.GetHandle(), WM_COMMAND, static_cast<WPARAM>(c.command), 0);
        ASSERT_EQ(DataCommands().size(), 1u);
        // The second recorded argument is the library command code.
        EXPECT_EQ(DataCommands()[0].args[1], std::to_string(c.code));
        if (c.row < 0) {
            EXPECT_EQ(n.GetSelTabKind(), c.kind);
            if (c.kind == SECTTAB_DATA) {
                // On a failed command the data sheet keeps the cursor row that SelectTab gave it.
                EXPECT_EQ(n.DataSheet->GetCell().row, 1);
            }
        } else {
            EXPECT_EQ(n.GetSelTabKind(), SECTTAB_DATA);
            EXPECT_EQ(n.GetSelTabMenu(), 1);
            EXPECT_EQ(n.DataSheet->GetCell().row, c.row);
        }
        // Calling RunDataCommand directly returns the scripted library result as it is.
        EXPECT_EQ(n.RunDataCommand(c.code), c.result);
    }
    // Without parts the last-row rule gives row 0.
    n.SelectTab(SECTTAB_DATA, 3, 0, 0);
    hostenv::ScriptResult("XJuodan::DataCommand", 1);
    EXPECT_EQ(n.RunDataCommand(122), 1);
    EXPECT_EQ(n.GetSelTabMenu(), 3);
    EXPECT_EQ(n.DataSheet->GetCell().row, 0);
}

// The calculations and prints hold HANKAKU_SLEEP while they run (an earlier
// one is replaced) and it is gone afterwards, whatever the result; on a
// program tab they run nothing.
TEST_F(SectionNoteTest, CalculationsHoldTheSleepAtom) {
    OpenNote();
    TTestNote& n = *note_;
    const struct { int command, code; } cases[] = {{1020, 141}, {1021, 142}, {1022, 143}, {1050, 200}};
    for (const auto& c : cases) {
        for (int kind : {SECTTAB_PROGRAMS, SECTTAB_DATA}) {
            for (int result : {1, 0}) {
                SCOPED_TRACE(::testing::Message() << c.command << " kind " << kind << " result " << result);
                n.SelectTab(kind, 1, 0, 0);
                // The atom is added before each command, and after every command it must be gone,
                // even on a program tab where nothing runs.
                GlobalAddAtom(kSleep);  // left behind by an earlier program
                hostenv::ScriptResult("XJuodan::DataCommand", result);
                hostenv::ClearCalls();
                ::SendMessage(n.GetHandle(), WM_COMMAND, static_cast<WPARAM>(c.command), 0);
                EXPECT_EQ(GlobalFindAtom(kSleep), 0);
                const auto calls = DataCommands();
                if (kind == SECTTAB_PROGRAMS) {
                    EXPECT_TRUE(calls.empty());
                } else {
                    ASSERT_EQ(calls.size(), 1u);
                    EXPECT_EQ(calls[0].args[1], std::to_string(c.code));
                    // The library's call is expected to record "sleep" as its fourth argument.
                    EXPECT_EQ(calls[0].args[3], "sleep");
                }
            }
        }
    }
    // The print of the existing list holds it too and clears its status text.
    n.SelectTab(SECTTAB_DATA, 1, 0, 0);
    hostenv::ClearCalls();
    // The print dialog is answered with false before the print command is sent.
    owl::ScriptedUser().AnswerPrintDialog(false);
    ::SendMessage(n.GetHandle(), WM_COMMAND, 1051, 0);
    EXPECT_EQ(GlobalFindAtom(kSleep), 0);
    Texts messages;
    for (const auto& call : hostenv::CallsNamed("XS_KarvoData::SetMsg")) messages.push_back(call.args.at(0));
    // The status text is cleared, set to the printing message, and cleared again.
    EXPECT_EQ(messages, (Texts{"", "既存シートを印刷中...", ""}));
    EXPECT_EQ(hostenv::Status().text, "");
}

// The Delete key on the data sheet is the library's deletion of the cursor
// part; a refused deletion is not reported as done: the marks stay and the
// part count is not touched.
TEST_F(SectionNoteTest, DeletionIsTheLibrarysAndARefusalIsNotDone) {
    OpenNote();
    TTestNote& n = *note_;
    // The cursor is on row 1 of pack 1, with a mark on row 0.
    n.SelectTab(SECTTAB_DATA, 1, 1, 0);
    n.DataSheet->ToggleMark(CELL{0, 0});
    // Only the deletion code 120 is scripted to fail.
    hostenv::ScriptResult("XJuodan::DataCommand 120", 0);
    ::SendMessage(n.GetHandle(), WM_COMMAND, 1011, 0);
    owl::PumpMessages();
    ASSERT_EQ(DataCommands().size(), 1u);
    EXPECT_EQ(DataCommands()[0].args[1], "120");
    // After the refusal, the part count, the mark and the note's own count all stay as they were.
    EXPECT_EQ(n.Juodan->DataCnt(), 3);
    EXPECT_EQ(n.DataSheet->GetMarkCnt(), 1);
    EXPECT_EQ(n.Count(), 3);

    // With the script cleared the deletion succeeds: row 1 now shows the part that was row 2, and
    // the marks are gone.
    hostenv::ClearScriptResults();
    hostenv::ClearCalls();
    ::SendMessage(n.GetHandle(), WM_COMMAND, 1011, 0);
    owl::PumpMessages();
    ASSERT_EQ(DataCommands().size(), 1u);
    EXPECT_EQ(n.Juodan->DataCnt(), 2);
    EXPECT_EQ(Cell(*n.Parts, 1, 0), "測線C");
    EXPECT_EQ(n.DataSheet->GetMarkCnt(), 0);
    EXPECT_EQ(n.Count(), 2);
    // The deletion is in the binder's section data.
    XJuodan again;
    again.SetPackId(1, 1);
    EXPECT_EQ(again.DataCnt(), 2);

    // On a drawing tab the key deletes the cursor drawing's entry at once,
    // after the question; the list file keeps the rest.
    n.SelectTab(SECTTAB_DRAWINGS, 1000, 0, 0);
    owl::ScriptedUser().AnswerMessageBox(IDYES);
    ::SendMessage(n.GetHandle(), WM_COMMAND, 1011, 0);
    owl::PumpMessages();
    ASSERT_EQ(owl::ScriptedUser().MessageBoxes().size(), 1u);
    // The question names row 0's entry by its title and date.
    EXPECT_NE(owl::ScriptedUser().MessageBoxes()[0].text.find("縦断図1 [2026/05/01]"), std::string::npos);
    EXPECT_EQ(n.Drawings->GetRowCount(), 1);
    // Reading the list file afresh shows that only the remaining entry was written back.
    FLMAN list((std::string(kBinder) + "\\JCADDATA").c_str(), "JCadFile", 0);
    ASSERT_TRUE(list._ReadList());
    ASSERT_EQ(list.cnt, 1);
    EXPECT_STREQ(list.GetTitle(0), "縦断図2");
}

// The note's id table: each command's outside calls, on a data tab.
TEST_F(SectionNoteTest, EachCommandMakesItsOutsideCalls) {
    OpenNote();
    TTestNote& n = *note_;
    const struct {
        int id;
        Texts calls;
    } cases[] = {
        {1001, {"ADDON:SYSTEMLOCATIONDIALOG storageinfo *"}},
        {1002, {"XJuodan::DataCommand * 100"}},
        {1010, {"XJuodan::DataCommand * 121"}},
        {1012, {"XJuodan::DataCommand * 122"}},
        {1013, {"XJuodan::DataCommand * 123"}},
        {1020, {"XJuodan::DataCommand * 141"}},
        {1021, {"XJuodan::DataCommand * 142"}},
        {1022, {"XJuodan::DataCommand * 143"}},
        {1030, {"XJuodan::DataCommand * 163"}},
        {1031, {"XJuodan::DataCommand * 160"}},
        {1032, {"XJuodan::DataCommand * 161"}},
        {1033, {"XJuodan::DataCommand * 162"}},
        {1034, {"XJuodan::DataCommand * 164"}},
        {1035, {"XJuodan::DataCommand * 165"}},
        {1040, {"XJuodan::DataCommand * 180"}},
        {1050, {"XJuodan::DataCommand * 200"}},
        {1100, {"WINSHELP * 51228"}},
        {1101, {"WINSHELP * 76823"}},
        {1102, {"WINSHELP * 76825"}},
        {1103, {"XS_KARVOVERSIONDLG * 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        n.SelectTab(SECTTAB_DATA, 2, 0, 0);
        // A previous message is set so that the empty status check shows each command clears it.
        n.SetMessage("前のメッセージ");
        hostenv::ClearCalls();
        // Focus is moved to the frame first; after each command it must be on the shown sheet.
        frame_->SetFocus();
        ::SendMessage(n.GetHandle(), WM_COMMAND, static_cast<WPARAM>(c.id), 0);
        // Expected calls must appear in order, but other calls may come between them.
        size_t next = 0;
        for (const auto& call : hostenv::Calls())
            if (next < c.calls.size() && CallText(call).rfind(c.calls[next], 0) == 0) ++next;
        EXPECT_EQ(next, c.calls.size()) << (next < c.calls.size() ? c.calls[next] : "");
        // Library commands make exactly one data command; help, location and version commands make
        // none.
        EXPECT_EQ(DataCommands().size(), c.calls[0].rfind("XJuodan", 0) == 0 ? 1u : 0u);
        EXPECT_EQ(::GetFocus(), n.Shown()->GetHandle());
        EXPECT_EQ(hostenv::Status().text, "");
    }
    // The data-tab commands do nothing on a program or drawing tab.
    for (int kind : {SECTTAB_PROGRAMS, SECTTAB_DRAWINGS}) {
        // Each id is a data-tab command; here it is sent with a program or drawing tab selected.
        for (int id : {1010, 1012, 1040}) {
            n.SelectTab(kind, kind == SECTTAB_DRAWINGS ? 1000 : 2, 0, 0);
            hostenv::ClearCalls();
            ::SendMessage(n.GetHandle(), WM_COMMAND, static_cast<WPARAM>(id), 0);
            EXPECT_TRUE(DataCommands().empty()) << kind << " " << id;
        }
    }
    // The file commands of other notes do not exist here.
    for (int id : {1003, 1004, 1041}) {
        hostenv::ClearCalls();
        ::SendMessage(n.GetHandle(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        EXPECT_TRUE(hostenv::CallsNamed("XS_KarvoData::SaveBinder").empty()) << id;
        EXPECT_TRUE(DataCommands().empty()) << id;
    }
}

// "SECTNOTE" keeps its accelerator marks 0x1E/0x1F as stored bytes; each
// popup's items, the host's among them (the system popup's, every other note
// offered, and the printer set-up after the print conditions).
TEST_F(SectionNoteTest, MenuIsUsedAsStored) {
    OpenNote();
    owl::TModule module("sectnote", false, false);
    const owl::TMenuTemplate* menu = module.FindMenu("SECTNOTE");
    ASSERT_NE(menu, nullptr);
    // Builds a title followed by the letter enclosed in the two stored marks and in parentheses.
    auto marked = [](const char* title, char letter) {
        return std::string(title) + "(\x1e" + letter + "\x1f)";
    };
    const karvo_testing::MenuPopups popups = {
        {marked("ｼｽﾃﾑ", 'S'), {1001, 1002, 9002, 9000, 9018, 9019, 9057, 9004, 9005, 9006, 9007, 9003, 9021}},
        {marked("編集", 'E'), {1010, 1011, 1012, 1013}},
        {marked("計算", 'C'), {1020, 1021, 1022}},
        {marked("条件", 'J'), {1030, 1031, 1032, 1033, 9054, 1034, 1035, 1009}},
        {marked("図面", 'Z'), {1040}},
        {marked("印刷", 'P'), {1050, 1051}},
        {marked("ﾍﾙﾌﾟ", 'H'), {1100, 1101, 1102, 1103}},
    };
    EXPECT_EQ(karvo_testing::PopupIds(menu), popups);
    EXPECT_EQ(menu->items[0].popup[0].text, std::string("ﾛｹｰｼｮﾝ(") + '\x1e' + "I" + '\x1f' + ")...");
    // This item uses an ampersand accelerator rather than the stored marks.
    EXPECT_EQ(menu->items[2].popup[0].text, "計算のみ(&C)");
    // The loaded menu keeps the stored marks in its item text, and the calculation item starts
    // unchecked.
    HMENU loaded = note_->LoadNoteMenu(true);
    ASSERT_NE(loaded, nullptr);
    char text[128] = {};
    GetMenuString(loaded, 1051, text, sizeof text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text), std::string("既存ﾊﾟｰﾄﾘｽﾄの印刷(") + '\x1e' + "P" + '\x1f' + ")");
    EXPECT_EQ(GetMenuState(loaded, 1020, MF_BYCOMMAND) & MF_CHECKED, 0u);
    DestroyMenu(loaded);
    char ini[260] = {};
    ASSERT_TRUE(note_->GetIniFileName(ini));
    // The note's settings file is SECTNOTE.INI in the host's note INI folder.
    EXPECT_EQ(std::string(ini), hostenv::FolderPath(XS_PATH_NOTEINI) + "\\SECTNOTE.INI");
}

}  // namespace
