// Tests of the land command dispatcher: one table over the commands of the
// land menus with the outside calls each makes (in order, with their
// arguments) and the note's reactions (boxes, status texts, beeps, tabs and
// cells, atoms); the toggles, the real-estate number editor, and the atoms
// and help contexts after an outside call throws.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "binder/fixture.h"
#include "binder/model.h"
#include "binderdata.h"
#include "buildingdb/estatefile.h"
#include "computeprefs.h"
#include "condset.h"
#include "gridlayout.h"
#include "helpctx.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/host_root.h"
#include "landnote/tochinote.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "owl/scripted_user.h"
#include "partmenus.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

// Path the fixture writes its binder to and opens it from; the rounding test later builds a fresh
// TBCooNs from this same path to read back what command 1003 saved.
constexpr const char* kBinder = "C:\\BINDERS\\DISPATCH";

// Exists only to reach the note's menu handle, so the toggle tests can set and read the check
// marks of items 1004 and 1064 directly; the inherited constructors keep creation the same as for
// TochiNote.
class TDispatchNote : public TochiNote {
public:
    using TochiNote::TochiNote;
    HMENU Menu() const { return NoteMenu; }
};

// A recorded call as "NAME arg1 arg2 ...".
std::string Line(const hostenv::Call& c) {
    // For example, a call named X with arguments "a" and "b" gives "X a b", and a call with no
    // arguments gives just its name.
    std::string s = c.name;
    for (const std::string& a : c.args) s += " " + a;
    return s;
}

// Whether `call` matches a pattern "NAME a b ...": the name and each given
// argument are equal, "*" takes any argument, arguments past the pattern's
// are not looked at.
bool Matches(const hostenv::Call& call, const std::string& pattern) {
    // The pattern is split on whitespace: for example, "CB_CALCPART 0 0 2 0 * HANKAKU_SLEEP"
    // checks six arguments, accepts anything as the fifth, and ignores any seventh.
    std::istringstream in(pattern);
    std::string name;
    in >> name;
    // The name must match whole, so a pattern that is only a name accepts that call with any
    // arguments at all.
    if (call.name != name) return false;
    // i counts the pattern's arguments; a pattern asking for more arguments than the call has
    // fails here instead of indexing past args.
    size_t i = 0;
    for (std::string want; in >> want; ++i)
        if (i >= call.args.size() || (want != "*" && call.args[i] != want)) return false;
    return true;
}

// The calls in order as one text, for failure messages.
std::string Log() {
    std::string s;
    // Calls whose names start with XGET, XS_GET or XS_KarvoData::Get are left out, so a failure
    // lists what the command did rather than what it read; the third test keeps a call when rfind
    // is nonzero, which happens only when the name does not start with that prefix.
    for (const hostenv::Call& c : hostenv::Calls())
        if (c.name.rfind("XGET", 0) != 0 && c.name.rfind("XS_GET", 0) != 0 &&
            c.name.rfind("XS_KarvoData::Get", 0))
            s += "  " + Line(c) + "\n";
    return s;
}

// Each test starts with the call log, script results, help stack and handler errors emptied, a
// freshly written and opened binder, and a land note created inside a 1000x700 frame on a 1024x768
// screen.
class DispatchTest : public ::testing::Test {
protected:
    // The scripted user is reset and silenced before anything can raise a box. Atoms left from an
    // earlier run are deleted, so the later checks that no atom remains start from none.
    void SetUp() override {
        owl::ScriptedUser().Reset();
        owl::ScriptedUser().SetEcho(false);
        win::SetScreenMetrics({1024, 768});
        hostenv::Reset();
        helpctx::Reset();
        owl::ClearHandlerErrors();
        // A fatal assertion in SetUp makes gtest skip the test body, so a host without its
        // folders, layouts or profile values never reaches the commands.
        ASSERT_TRUE(hostenv::EnsureHostFolders());
        ASSERT_TRUE(gridlayout::WriteDefaultLayouts(hostenv::FolderPath(XS_PATH_SHEET)));
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("TabColors", "NoteTab", 0));
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "Type", 4));
        DeleteAll("HANKAKU_SLEEP");
        DeleteAll("RTMANFROMKARVO");
        OpenBinder();
        // The note gets the frame as its parent, so the frame is created first. The call log is
        // cleared last, so what SetUp wrote and opened never appears in a test's expectations.
        app_ = std::make_unique<owl::TApplication>("KARVO");
        frame_ = new owl::TDecoratedFrame(nullptr, "KARVO");
        frame_->Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame_->Attr.W = 1000;
        frame_->Attr.H = 700;
        app_->SetMainWindow(frame_);
        ASSERT_TRUE(frame_->Create());
        note_ = new TDispatchNote(frame_);
        ASSERT_TRUE(note_->Create());
        // From here on, the recorded calls belong only to the test body.
        hostenv::ClearCalls();
    }
    // The disk-full plan is cleared first, so no plan set by a test can reach the cleanup or the
    // next test. The note is deleted before the application is reset, and the binder is closed
    // after both.
    void TearDown() override {
        win::ClearFaultPlan();
        delete note_;
        app_.reset();
        binder::CloseOpenBinder();
        DeleteAll("HANKAKU_SLEEP");
        DeleteAll("RTMANFROMKARVO");
    }
    // Global atoms are reference counted, so an atom added several times needs as many deletes;
    // the loop repeats until GlobalFindAtom returns 0.
    static void DeleteAll(const char* atom) {
        while (ATOM a = GlobalFindAtom(atom)) GlobalDeleteAtom(a);
    }

    // Programs 1 (parcel), 2 (traverse), 6 (measurement), 67 (application),
    // 70 (other document) and 75 (arc parcel); menu 2 holds the five
    // traverse parts. Groups 1 and 2 are plain parcels, group 3 an arc one.
    void OpenBinder() {
        // The builder chains calls and writes everything at once in f.Write; the numbers returned
        // by Part are the part numbers the table's patterns spell out.
        binder::Fixture f;
        // Programs are identified by number, and the menus list them by these numbers.
        f.Program(1, "一筆地").Program(2, "多角").Program(6, "観測・放射").Program(67, "申請書");
        f.Program(70, "その他文書").Program(75, "円弧画地");
        // Menu 0 lists programs 1 and 75, and menu 2 lists program 2; the radial-traverse rows
        // expect to end on the parts tab of menu 2.
        f.Menu(0, "画地", {1, 75})
            .Menu(1, "計測値", {6})
            .Menu(2, "多角測量", {2})
            .Menu(8, "登記申請", {67, 70});
        // The table expects the parcel to be part 1, the measurement part 2 and the first traverse
        // part 3 (for example "Jisan2::Calc boundary 2 1 3"). Keep this order of Part calls, or
        // those rows stop matching.
        parcel_ = f.Part(1, "1番", "2026/01/10", "見本町1番");
        measure_ = f.Part(6, "放射1", "2026/01/11");
        for (int i = 0; i < 5; ++i)
            traverse_.push_back(f.Part(2, "多角" + std::to_string(i + 1), "2026/01/12"));
        application_ = f.Part(67, "申請書1", "2026/01/13");
        document_ = f.Part(70, "文書1", "2026/01/14");
        // The arc parcel is a program-1 part like the plain parcel; only its group, which also
        // holds the program-75 part, makes it an arc parcel for command 1042.
        arcParcel_ = f.Part(1, "3番", "2026/01/15", "見本町3番");
        // This part is used only as the second member of group 3 and needs no field.
        const DWORD arc = f.Part(75, "3番円弧", "2026/01/15");
        // Group 2 has a name but no parts. The real-estate tests index model().groups from 0, so
        // groups[0] is group 1 and groups[1] is group 2.
        f.Group(1, "見本町1番", 101).GroupPart(1, 1, parcel_, 1001);
        f.Group(2, "見本町2番", 102);
        f.Group(3, "見本町3番", 103).GroupPart(3, 1, arcParcel_, 1003).GroupPart(3, 6, arc);
        // The conditions start unset; the rounding test asserts this before it opens the dialog.
        f.ConditionSet(1, false);
        ASSERT_TRUE(f.Write(kBinder));
        // OpenHostBinder hands back the opened binder; its condition block is the one the later
        // tests reach through XS_KarvoData().GetBCooNs().
        TBCooNs* bd = binder::OpenHostBinder(kBinder);
        ASSERT_NE(bd, nullptr);
        // The note hands the binder's condition block to the condition
        // dialogs, as the module entry does.
        SETJYOUKENPTR(bd->jyouken);
    }

    // Shows every part and puts the cursor on `cursor`, marking `marked`.
    void OnParts(DWORD cursor, const std::vector<DWORD>& marked = {}) {
        // Row and column -1 show the tab with no cell chosen; if `cursor` is in no row, the tab
        // stays that way.
        note_->SelectTab(LANDTAB_PARTS, LANDMENU_ALLPARTS, -1, -1);
        TMarkSheet& sheet = *note_->PartSheet;
        // Each row's part number is read from column 0. When the cursor part is found, the tab is
        // selected again with that row as the cell.
        for (int row = 0; row < sheet.GetRowCount(); ++row) {
            CELL c{static_cast<int16_t>(row), 0};
            const DWORD part = note_->Parts->GetPartNo(&c);
            if (part == cursor) note_->SelectTab(LANDTAB_PARTS, LANDMENU_ALLPARTS, row, 0);
        }
        // ToggleMark flips a mark, so a part listed twice ends up unmarked. The table clears all
        // marks before each row's setup for this reason.
        for (DWORD want : marked)
            for (int row = 0; row < sheet.GetRowCount(); ++row) {
                CELL c{static_cast<int16_t>(row), 0};
                if (note_->Parts->GetPartNo(&c) == want) sheet.ToggleMark(c);
            }
        // The calls made while selecting and marking are dropped, so the expectations see only the
        // command's own calls.
        hostenv::ClearCalls();
    }

    // The command id travels in wParam with lParam 0, as a menu choice arrives, and SendMessage
    // returns only after the handler has finished.
    void Run(unsigned id) { note_->SendMessage(WM_COMMAND, id, 0); }

    // The stored switch of 1024 (menubnd.ini) or 1064 (the conditions file).
    static int StoredSwitch(unsigned id) {
        // Switch 1024 is read with the plain Windows profile call and default 0, so a missing
        // entry reads as off.
        if (id == 1024) {
            const std::string ini = hostenv::FolderPath(XS_PATH_MENUBND) + "\\menubnd.ini";
            return static_cast<int>(GetPrivateProfileInt("LANDNOTE", "IsNewOpenAttr", 0, ini.c_str()));
        }
        // Any other id reads Calc/SetCh from the binder's conditions file; atoi turns empty or
        // non-numeric text into 0, which also reads as off.
        char text[80] = {};
        TBCooNs* bd = XS_KarvoData().GetBCooNs();
        TSaveJyouken(bd->jyouken, bd->GetJyoukenNo()).LoadAdd("Calc", "SetCh", text, sizeof text);
        return std::atoi(text);
    }
    // The check mark the command's enabler gives.
    int EnablerCheck(unsigned id) {
        // The enabler lives on the stack, and the note's enable handler sets its check through the
        // pointer in lParam before SendMessage returns.
        owl::TCommandEnabler ce(id);
        note_->SendMessage(owl::WM_COMMAND_ENABLE, 0, reinterpret_cast<LPARAM>(&ce));
        return ce.GetCheck();
    }

    // As a member, the temporary host root is built before SetUp and destroyed after TearDown, so
    // it surrounds everything the fixture does; the no-library test repoints its module folders
    // through it.
    karvo_testing::TempHostRoot root_;
    std::unique_ptr<owl::TApplication> app_;
    owl::TDecoratedFrame* frame_ = nullptr;
    TDispatchNote* note_ = nullptr;
    // These stay 0 until OpenBinder stores the numbers the fixture returns.
    DWORD parcel_ = 0, measure_ = 0, application_ = 0, document_ = 0, arcParcel_ = 0;
    std::vector<DWORD> traverse_;
};

// Gives the rows access to the fixture's helpers.
class DispatchTableTest : public DispatchTest {
public:
    // The row lambdas receive the fixture as DispatchTableTest&, and the test class derived from
    // it cannot reach protected members through such a reference, so these public forwarders
    // expose OnParts and the part numbers.
    void Cursor(DWORD part, const std::vector<DWORD>& marked = {}) { OnParts(part, marked); }
    DWORD Parcel() const { return parcel_; }
    DWORD Measure() const { return measure_; }
    // There is no bounds check here; the valid indexes are 0 to 4, one for each traverse part
    // OpenBinder made.
    DWORD Traverse(int i) const { return traverse_[static_cast<size_t>(i)]; }
    DWORD Application() const { return application_; }
    DWORD Document() const { return document_; }
    DWORD ArcParcel() const { return arcParcel_; }
};

// The table initialises this positionally in the order calls, never, box, error, status, beeps,
// tabKind, tabMenu, row. Omitted trailing fields keep their defaults: no box, no error, status and
// tab not checked, and exactly zero beeps.
struct Expect {
    std::vector<std::string> calls;  // in this order (other calls may come between)
    std::vector<std::string> never;  // call names that must not come
    std::string box;                 // "caption|flags|text part" of the one box, "" none
    std::string error;               // the error text shown, "" none
    std::string status;              // the status text, "" not looked at
    // This is the exact number of beeps during the command, so each row without a count asserts
    // that there was no beep.
    int beeps = 0;
    // row is compared with the part sheet's current cell row.
    int tabKind = -1, tabMenu = -1, row = -1;  // the tab shown after, -1 not looked at
};

// A null setup runs the command from the program tab of menu 0 with no cursor part and no marks.
struct Row {
    const char* name;
    unsigned id;
    std::function<void(DispatchTableTest&)> setup;
    Expect expect;
};

}  // namespace

TEST_F(DispatchTableTest, EveryMenuCommandMakesItsOutsideCallsAndReactions) {
    using T = DispatchTableTest;
    // This is the folder where the template rows for 1062 and 1063 expect CHGNOWFILE to open
    // RegsTemp.INI and UserTemp.INI.
    const std::string folder14 = hostenv::FolderPath(XS_PATH_REGSINI);
    // This turns a part number into the text used in call patterns, for example part(3) gives "3".
    auto part = [](DWORD p) { return std::to_string(p); };
    // Paired rows show how a script result picks the outcome. Maintenance with result 1 makes no
    // Goto call, while result 2 calls Goto 16. The menu editor with its default result makes no
    // Goto call, while result 1 shows the confirmation box and then calls Goto 16.
    const Row rows[] = {
        {"location", 1001, nullptr, {{"ADDON:SYSTEMLOCATIONDIALOG storageinfo"}}},
        {"capacity", 1002, nullptr, {{"ADDON:SYSTEMCAPACITYDIALOG storageinfo"}}},
        {"binder write", 1003, nullptr, {{"XS_KarvoData::SaveBinder 4"}}},
        {"maintenance repaints",
         1005,
         [](T&) { hostenv::ScriptResult("ADDON:MAINTENANCEBCOONS", 1); },
         {{"ADDON:MAINTENANCEBCOONS upkeep"}, {"XS_KarvoData::Goto"}}},
        {"maintenance restarts the note",
         1005,
         [](T&) { hostenv::ScriptResult("ADDON:MAINTENANCEBCOONS", 2); },
         {{"ADDON:MAINTENANCEBCOONS upkeep", "XS_KarvoData::Goto 16"}}},
        {"attribute dialog", 1010, nullptr, {{"SETTOCHIATTRDLG"}}},
        {"part sort under its help",
         1011,
         [](T& t) { t.Cursor(t.Parcel()); },
         {{"WINSHELPPUSH 51240", "XCW_TOOL::SortPart * " + part(1), "WINSHELPPOP"}}},
        {"parcel sort under its help",
         1023,
         [](T& t) { t.Cursor(t.Parcel()); },
         {{"WINSHELPPUSH 81133", "XCW_TOOL::SortChiban * " + part(1), "WINSHELPPOP"}}},
        {"menu titles unchanged", 1022, nullptr, {{"PMF_CREATEEDITDLG 3 NT"}, {"XS_KarvoData::Goto"}}},
        {"menu titles changed restart the note",
         1022,
         [](T&) { hostenv::ScriptResult("PMF_CREATEEDITDLG", 1); },
         {{"PMF_CREATEEDITDLG 3 NT", "XS_KarvoData::Goto 16"},
          {},
          "確認|64|プログラムメニューが変更されました。\n[OK]を押すとノートを再起動します。"}},
        {"calculation without marks",
         1030,
         [](T& t) { t.Cursor(t.Parcel()); },
         {{}, {"CB_CALCPART"}, "", "マークして下さい。"}},
        {"calculation under the atom",
         1030,
         [](T& t) { t.Cursor(t.Parcel(), {t.Parcel()}); },
         {{"CB_CALCPART 0 0 0 0 * HANKAKU_SLEEP"}}},
        {"preview",
         1032,
         [](T& t) { t.Cursor(t.Parcel(), {t.Parcel()}); },
         {{"CB_CALCPART 0 0 2 0 * HANKAKU_SLEEP"}}},
        {"print",
         1033,
         [](T& t) { t.Cursor(t.Parcel(), {t.Parcel()}); },
         {{"CB_CALCPART 0 0 1 0 * HANKAKU_SLEEP"}}},
        {"triangles of programs 1 and 2 in selection order",
         1040,
         [](T& t) {
             // The parcel, measurement and first traverse are marked, but only the program-1 and
             // program-2 parts reach the call, as a count of 2 followed by parts 1 and 3. The
             // command beeps once and ends on the parcels tab of menu 0.
             t.Cursor(t.Parcel(), {t.Parcel(), t.Measure(), t.Traverse(0)});
         },
         {{"Jisan2::Calc boundary 2 " + part(1) + " " + part(3)},
          {"Jisan2::ErrMsg"},
          "",
          "",
          "",
          1,
          LANDTAB_PARCELS,
          XMENUSEARCHINDEX(0)}},
        {"three-point triangles that fail",
         1041,
         [](T& t) {
             // With Calc scripted to return 0, ErrMsg follows the calculation, there is no beep,
             // and the note stays on the parts tab.
             t.Cursor(t.Parcel(), {t.Parcel()});
             hostenv::ScriptResult("Jisan2::Calc", 0);
         },
         {{"Jisan2::Calc 3point 1 " + part(1), "Jisan2::ErrMsg"}, {}, "", "", "", 0, LANDTAB_PARTS}},
        {"edited triangles go to view 11",
         1042,
         [](T& t) { t.Cursor(t.Parcel()); },
         {{"XS_KarvoData::SetSelPart [" + part(1) + "] 1", "XS_KarvoData::Goto 11"}}},
        {"edited triangles refuse an arc parcel",
         1042,
         [](T& t) { t.Cursor(t.ArcParcel()); },
         {{}, {"XS_KarvoData::Goto"}, "", "円弧画地の自動三斜編集はできません。"}},
        {"edited triangles want a boundary",
         1042,
         [](T& t) { t.Cursor(t.Measure()); },
         {{}, {"XS_KarvoData::Goto"}, "", "境界か３点を選択して下さい。"}},
        {"radial traverse",
         1043,
         [](T& t) {
             // The parcel and the measurement are both marked, but the call gets a count of 1 and
             // only part 2. Without a marked measurement (the row further down) the count is 0 and
             // an error is shown instead of a status.
             t.Cursor(t.Measure(), {t.Parcel(), t.Measure()});
             hostenv::ScriptResult("ADDON:MAKEHOUTRAFROMKEISOKU", 1);
         },
         {{"ADDON:MAKEHOUTRAFROMKEISOKU radialmake 13 1 " + part(2)},
          {},
          "",
          "",
          "放射トラバースパートが作成されました。",
          0,
          LANDTAB_PARTS,
          XMENUSEARCHINDEX(2),
          4}},
        {"3D radial traverse selects row 4",
         1044,
         [](T& t) {
             // The three-dimensional command ends the same way, on row 4 of the parts tab of menu
             // 2, with its own status text.
             t.Cursor(t.Measure(), {t.Measure()});
             hostenv::ScriptResult("ADDON:MAKEHOUTRAFROMKEISOKU", 1);
         },
         {{"ADDON:MAKEHOUTRAFROMKEISOKU radialmake 93 1 " + part(2)},
          {},
          "",
          "",
          "３次元放射トラバースパートが作成されました。",
          0,
          LANDTAB_PARTS,
          XMENUSEARCHINDEX(2),
          4}},
        {"radial traverse without measurements",
         1043,
         [](T& t) { t.Cursor(t.Parcel(), {t.Parcel()}); },
         {{"ADDON:MAKEHOUTRAFROMKEISOKU radialmake 13 0"}, {}, "", "計測値パートが選択されていません。"}},
        {"project edit", 1110, nullptr, {{"XCW_TOOL::EditPrj"}}},
        {"project calculation", 1111, nullptr, {{"XCW_TOOL::CalcPrj * 0 0"}}},
        {"coordinate rounding", 1050, nullptr, {{"SETCALCOMJKN set"}}},
        {"traverse conditions", 1051, nullptr, {{"SETCALPGNJKN set"}}},
        {"area conditions", 1052, nullptr, {{"SETCALAREAJKN set"}}},
        {"area rounding", 1060, nullptr, {{"JCHISEKI::SetDlg"}}},
        {"triangle conditions", 1053, nullptr, {{"SETCALSANJKN set"}}},
        {"alignment conditions", 1222, nullptr, {{"ADDON:SENKEIJKN_PROC alignprefs"}}},
        {"control-point conditions", 1227, nullptr, {{"KIJUNJYOUKEN set"}}},
        {"distance correction", 1228, nullptr, {{"SETCALKJNTNGJKN set"}}},
        {"print conditions", 1054, nullptr, {{"SETCALPRIJKN set"}}},
        {"automatic triangle conditions", 1055, nullptr, {{"JISANDLG set"}}},
        {"parcel signs", 1056, nullptr, {{"KAKUTIFUGODLG set"}}},
        {"initial conditions", 1057, nullptr, {{"INITJYOUKEN set"}}},
        {"saving conditions", 1058, nullptr, {{"TSaveJyouken::SaveDlg 0"}}},
        {"loading conditions", 1059, nullptr, {{"TSaveJyouken::LoadDlg 0"}}},
        {"calculation sheet format of the cursor part",
         1061,
         [](T& t) { t.Cursor(t.Measure()); },
         {{"ADDON:EXTCALCFORMATSELECTDLG layoutpick 6"}}},
        {"application templates under their help",
         1062,
         nullptr,
         {{"WINSHELPPUSH 80096", "CHGNOWFILE " + folder14 + "\\RegsTemp.INI", "WINSHELPPOP"}}},
        {"standard documents under their help",
         1063,
         nullptr,
         {{"WINSHELPPUSH 80097", "CHGNOWFILE " + folder14 + "\\UserTemp.INI", "WINSHELPPOP"}}},
        {"drawing over the block limit",
         1070,
         [](T& t) { t.Cursor(t.Parcel(), {t.Parcel()}); },
         {{"ADDON:CHECK_SDBBLKLIMIT blockquota"}}},
        {"drawing without marks",
         1070,
         [](T& t) { t.Cursor(t.Parcel()); },
         {{}, {"ADDON:CHECK_SDBBLKLIMIT"}, "", "マークして下さい。"}},
        {"document on program 70",
         1080,
         [](T& t) { t.Cursor(t.Document()); },
         {{}, {}, "", "登記申請書、民民立会、官民立会、登記簿閲覧書を選択して下さい。"}},
        {"application data outside an application",
         1121,
         [](T& t) { t.Cursor(t.Parcel()); },
         {{}, {"FILING:RegsOnline"}, "", "登記申請パートを選択して下さい。"}},
        {"application data over unapplied data, cancelled",
         1121,
         [](T& t) {
             // The scripted answer is for the box with this caption; cancelling it means that
             // neither the filing call nor the web filer runs.
             t.Cursor(t.Application());
             owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "申請情報作成");
         },
         {{},
          {"FILING:RegsOnline", "RunWebFiler"},
          "申請情報作成|289|出力先には未申請の申請情報があります。"}},
        {"attachments before any application data",
         1122,
         [](T&) { hostenv::ScriptResult("FILING:OnlineApi_IsFormChecker", 1); },
         {{}, {"RunWebFiler"}, "添付ファイル調整|16|申請情報作成が行われていません。"}},
        {"part input print, answered No",
         1090,
         [](T& t) {
             // With two parts marked, the box gives the count 2. Answering No skips the printing
             // call, but the help context is still pushed and popped.
             t.Cursor(t.Parcel(), {t.Parcel(), t.Measure()});
             owl::ScriptedUser().AnswerMessageBox(IDNO);
         },
         {{"WINSHELPPUSH 51268", "WINSHELPPOP"},
          {"EXTPRINTPART"},
          "ﾊﾟｰﾄ入力ﾃﾞｰﾀの印刷|36|2個のパートが選択されています。\nプリンタに出力しますか？"}},
        {"part input print, answered Yes",
         1090,
         [](T& t) {
             // Answering Yes prints both marked parts between the help push and pop; the empty
             // text part in the box string checks only the caption and the flags.
             t.Cursor(t.Parcel(), {t.Parcel(), t.Measure()});
             owl::ScriptedUser().AnswerMessageBox(IDYES);
         },
         {{"WINSHELPPUSH 51268", "EXTPRINTPART 2 " + part(1) + " " + part(2), "WINSHELPPOP"},
          {},
          "ﾊﾟｰﾄ入力ﾃﾞｰﾀの印刷|36|"}},
        {"binder help", 1100, nullptr, {{"WINSHELP * 51228"}}},
        {"land registration help", 1101, nullptr, {{"WINSHELP * 80465"}}},
        {"menu bar help", 1102, nullptr, {{"WINSHELP * 51230"}}},
        {"version", 1103, nullptr, {{"XS_KARVOVERSIONDLG"}}},
    };
    // Each row resets the script results, the scripted user and the help stack, and returns to the
    // program tab with no marks, so no row inherits another row's answers or cursor; the note
    // itself is not recreated.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " (" + std::to_string(r.id) + ")");
        hostenv::ClearScriptResults();
        owl::ScriptedUser().Reset();
        helpctx::Reset();
        note_->SelectTab(LANDTAB_PROGRAMS, XMENUSEARCHINDEX(0), -1, -1);
        note_->PartSheet->ResetMark();
        if (r.setup) r.setup(*this);
        hostenv::ClearCalls();
        // The beep count is taken after setup, so only the command's own beeps are compared.
        const int beeps = owl::ScriptedUser().Beeps();
        Run(r.id);

        // The patterns must match calls in order: at moves past each match, so the next pattern
        // can only match a later call. After a miss, at equals the call count, and every later
        // pattern is also reported missing.
        size_t at = 0;
        const auto& calls = hostenv::Calls();
        for (const std::string& want : r.expect.calls) {
            while (at < calls.size() && !Matches(calls[at], want)) ++at;
            EXPECT_LT(at, calls.size()) << "missing in order: " << want << "\n" << Log();
            if (at < calls.size()) ++at;
        }
        // Any listed name must not appear anywhere among the command's calls, whether before or
        // after the expected ones.
        for (const std::string& name : r.expect.never)
            EXPECT_TRUE(hostenv::CallsNamed(name).empty()) << name << "\n" << Log();
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        // With no box given but an error given, the error must be the only box. With neither
        // given, there must be no box at all.
        if (r.expect.box.empty() && !r.expect.error.empty()) {
            // An error message is a box of its own.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, r.expect.error);
        } else if (r.expect.box.empty()) {
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            const std::string& b = r.expect.box;
            // The box string is split at its first two bars, for example "確認|64|text": the caption
            // is 確認, the flags compare as the decimal text "64", and the box text need only
            // contain the rest, which may itself hold further bars.
            const size_t bar1 = b.find('|'), bar2 = b.find('|', bar1 + 1);
            EXPECT_EQ(boxes[0].caption, b.substr(0, bar1));
            EXPECT_EQ(std::to_string(boxes[0].flags), b.substr(bar1 + 1, bar2 - bar1 - 1));
            EXPECT_NE(boxes[0].text.find(b.substr(bar2 + 1)), std::string::npos) << boxes[0].text;
        }
        // An error row also needs the status to carry that text with its error flag at 1. Every
        // other row needs the error flag to be 0, and the status text is printed if it is not.
        if (!r.expect.error.empty()) {
            EXPECT_EQ(hostenv::Status().text, r.expect.error);
            EXPECT_EQ(hostenv::Status().error, 1);
        } else {
            EXPECT_EQ(hostenv::Status().error, 0) << hostenv::Status().text;
        }
        if (!r.expect.status.empty()) {
            EXPECT_EQ(hostenv::Status().text, r.expect.status);
        }
        EXPECT_EQ(owl::ScriptedUser().Beeps() - beeps, r.expect.beeps);
        // The tab kind, tab menu and cell row are compared only when the row gives a value of 0 or
        // more.
        if (r.expect.tabKind >= 0) {
            EXPECT_EQ(note_->GetSelTabKind(), r.expect.tabKind);
        }
        if (r.expect.tabMenu >= 0) {
            EXPECT_EQ(note_->GetSelTabMenu(), r.expect.tabMenu);
        }
        if (r.expect.row >= 0) {
            EXPECT_EQ(note_->PartSheet->GetCell().row, r.expect.row);
        }
        // Every command leaves the atoms and the help stack as it found them.
        EXPECT_EQ(GlobalFindAtom("HANKAKU_SLEEP"), 0);
        EXPECT_EQ(GlobalFindAtom("RTMANFROMKARVO"), 0);
        EXPECT_TRUE(helpctx::Stack().empty());
        EXPECT_EQ(helpctx::UnbalancedPops(), 0);
        // An empty list of handler errors shows that no command in the table let an exception
        // reach the window layer.
        EXPECT_TRUE(owl::HandlerErrors().empty());
    }
}

TEST_F(DispatchTest, AutoSavePressedTwiceComesBackToItsFirstState) {
    // For each starting value, the stored setting and the menu mark are first made to agree; two
    // presses must then flip both and flip them back.
    for (const int first : {0, 1}) {
        SCOPED_TRACE(first);
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", first));
        CheckMenuItem(note_->Menu(), 1004, MF_BYCOMMAND | (first ? MF_CHECKED : MF_UNCHECKED));
        for (const int expected : {1 - first, first}) {
            Run(1004);
            // Default 9 matches neither 0 nor 1, so a missing entry fails the comparison instead
            // of passing as 0.
            EXPECT_EQ(XGETPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 9), static_cast<UINT>(expected));
            EXPECT_EQ((GetMenuState(note_->Menu(), 1004, MF_BYCOMMAND) & MF_CHECKED) != 0, expected == 1);
        }
    }
}

// The host saves the binder by the setting, not by the mark: a setting the
// host INI refuses leaves both as they were and is said.
TEST_F(DispatchTest, AnAutoSaveSettingTheHostIniRefusesKeepsTheMarkAndIsSaid) {
    for (const int first : {0, 1}) {
        SCOPED_TRACE(first);
        owl::ScriptedUser().Reset();
        hostenv::ClearScriptResults();
        ASSERT_TRUE(XWRITEPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", first));
        CheckMenuItem(note_->Menu(), 1004, MF_BYCOMMAND | (first ? MF_CHECKED : MF_UNCHECKED));
        // The refusal is scripted only after the setup write at 504, which must still succeed; it
        // is cleared again right after the command, before the checks.
        hostenv::ScriptResult("XWRITEPRIVATEPROFILEINT", 0);
        Run(1004);
        hostenv::ClearScriptResults();
        // Both the setting and the mark keep the starting value, and the one box names the section
        // and key that could not be written.
        EXPECT_EQ(XGETPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 9), static_cast<UINT>(first));
        EXPECT_EQ((GetMenuState(note_->Menu(), 1004, MF_BYCOMMAND) & MF_CHECKED) != 0, first == 1);
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "設定を保存できませんでした。\n\n[Karvo] AutoSaveBinder");
        EXPECT_EQ(boxes[0].caption, "設定の保存");
    }
}

// The same for the new-binder attribute switch (menubnd.ini) and the
// calculation-sheet switch (the conditions file): value and mark stay.
TEST_F(DispatchTest, ToggleSettingsTheirFilesRefuseKeepValueAndMarkAndAreSaid) {
    const std::string menubnd = hostenv::FolderPath(XS_PATH_MENUBND) + "\\menubnd.ini";
    // file and setting together make the tail of the expected box text: the path, a line break,
    // then "[section] key".
    struct Case {
        unsigned id;
        std::string file;
        const char* setting;
    } const cases[] = {
        {1024, menubnd, "[LANDNOTE] IsNewOpenAttr"},
        {1064, TSaveJyouken::FilePath(), "[Calc] SetCh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        owl::ScriptedUser().Reset();
        // SetUp leaves both switches reading 0, so the first press turns the switch on and the
        // assertion confirms it before the write is refused.
        Run(c.id);  // on
        ASSERT_EQ(StoredSwitch(c.id), 1);
        win::FaultPlan plan;
        plan.disk_full = true;
        // Under the disk-full plan, the second press's write fails; the plan is cleared right
        // after the command, so the checks below read files normally.
        win::SetFaultPlan(plan);
        Run(c.id);
        win::ClearFaultPlan();
        EXPECT_EQ(StoredSwitch(c.id), 1);
        EXPECT_EQ(EnablerCheck(c.id), 1);
        // The menu mark is checked directly only for 1064; for 1024 the enabler's check stands for
        // it.
        if (c.id == 1064) {
            EXPECT_TRUE(GetMenuState(note_->Menu(), 1064, MF_BYCOMMAND) & MF_CHECKED);
        }
        const auto& boxes = owl::ScriptedUser().MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // For example, for 1024 the text is the fixed sentence, a blank line, the menubnd.ini
        // path, a line break, and "[LANDNOTE] IsNewOpenAttr".
        EXPECT_EQ(boxes[0].text, "設定を保存できませんでした。\n\n" + c.file + "\n" + c.setting);
    }
}

TEST_F(DispatchTest, TogglesOfTheNewBinderAttributeAndTheCalculationSettingsFollowTheirEnablers) {
    for (const unsigned id : {1024u, 1064u}) {
        SCOPED_TRACE(id);
        // Starting from off, three presses give on, off, on, and each time the stored value and
        // the enabler's check must agree; both switches end on, which is why 1064's item is
        // checked after the loop.
        for (const int expected : {1, 0, 1}) {
            Run(id);
            EXPECT_EQ(StoredSwitch(id), expected);
            EXPECT_EQ(EnablerCheck(id), expected);
        }
    }
    EXPECT_TRUE(GetMenuState(note_->Menu(), 1064, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(DispatchTest, ConditionsAreMarkedSetByTheLoadDialogEvenCancelledAndByTheRoundingDialogOnlyOnOk) {
    struct Case {
        unsigned id;
        int answer;
        bool set;
    } const cases[] = {{1059, 0, true}, {1059, 1, true}, {1060, 0, false}, {1060, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.answer));
        TBCooNs* bd = XS_KarvoData().GetBCooNs();
        // The mark is cleared before each case, so a case sees only the effect of its own command.
        bd->SetJyoukenSet(FALSE);
        hostenv::ScriptResult(c.id == 1059 ? "TSaveJyouken::LoadDlg" : "JCHISEKI::SetDlg", c.answer);
        Run(c.id);
        EXPECT_EQ(bd->IsJyoukenSet() != 0, c.set);
    }
}

// The area rounding answered in 1060's dialog is the binder's: marked set,
// handed to the condition dialogs, and written with the binder (1003).
TEST_F(DispatchTest, TheRoundingDialogChangesTheBindersConditionsAndTheBinderKeepsThem) {
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    ASSERT_NE(bd->jyouken, nullptr);
    // This is the block that OpenBinder handed over with SETJYOUKENPTR, so the dialog edits the
    // binder's own conditions.
    EXPECT_EQ(GETJYOUKENPTR(), bd->jyouken);
    ASSERT_FALSE(bd->IsJyoukenSet());
    // Control 101 gets 1, control 102 gets 3, and then OK is pressed; an empty Pending list
    // afterwards shows that every scripted step was used.
    owl::ScriptedUser().AnswerDialog("JCHISEKI",
                                     {owl::SetText(101, "1"), owl::SetText(102, "3"), owl::Press(IDOK)});
    Run(1060);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    EXPECT_TRUE(bd->IsJyoukenSet());
    EXPECT_EQ(bd->jyouken->chiseki.FineDecimals, 1);
    EXPECT_EQ(bd->jyouken->chiseki.CoarseDecimals, 3);
    // The binder is written and then read again from kBinder into a new object, so the rounding
    // and the set mark are checked as stored, not as held in memory.
    Run(1003);
    TBCooNs reread(kBinder);
    EXPECT_TRUE(reread.IsJyoukenSet());
    EXPECT_EQ(reread.jyouken->chiseki.FineDecimals, 1);
    EXPECT_EQ(reread.jyouken->chiseki.CoarseDecimals, 3);

    // Cancelled, the rule and the mark stay as they were.
    bd->SetJyoukenSet(FALSE);
    owl::ScriptedUser().AnswerDialog("JCHISEKI", {owl::SetText(101, "4"), owl::Press(IDCANCEL)});
    Run(1060);
    EXPECT_FALSE(bd->IsJyoukenSet());
    EXPECT_EQ(bd->jyouken->chiseki.FineDecimals, 1);
}

// 1058 stores the conditions with the input mode, 1059 brings a changed
// rounding back with them, and 1057 resets it to the defaults.
TEST_F(DispatchTest, SavedConditionsComeBackWithTheirRoundingAndAResetClearsIt) {
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    XCooWins wins(bd);
    JCHISEKI& rule = bd->jyouken->chiseki;
    // The rounding 3/1 and input mode 1 are what 1058 saves. They are then overwritten with zeros,
    // so 1059 can only bring them back from the saved conditions.
    rule.FineDecimals = 3;
    rule.CoarseDecimals = 1;
    wins.SetInputMode(1);
    hostenv::ScriptResult("TSaveJyouken::SaveDlg", 1);
    Run(1058);
    rule.FineDecimals = 0;
    rule.CoarseDecimals = 0;
    wins.SetInputMode(0);
    hostenv::ScriptResult("TSaveJyouken::LoadDlg", 1);
    Run(1059);
    EXPECT_EQ(rule.FineDecimals, 3);
    EXPECT_EQ(rule.CoarseDecimals, 1);
    EXPECT_TRUE(wins.IsInputModeNo());
    EXPECT_TRUE(bd->IsJyoukenSet());
    // With the reset dialog scripted to 1, 1057 sets the rounding to 2 and 0 and leaves the
    // conditions marked set; none of the three commands shows a box.
    hostenv::ScriptResult("INITJYOUKEN", 1);
    Run(1057);
    EXPECT_EQ(rule.FineDecimals, 2);
    EXPECT_EQ(rule.CoarseDecimals, 0);
    EXPECT_TRUE(bd->IsJyoukenSet());
    EXPECT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
}

TEST_F(DispatchTest, DeleteCommandPostsTheDeleteKeyToTheShownSheet) {
    // The cursor on the parcel shows the parts sheet, which is the sheet that must receive the
    // key.
    OnParts(parcel_);
    Run(1012);
    MSG msg{};
    // Only a posted message sits in the queue, so finding WM_KEYDOWN in the sheet's queue shows
    // the key was posted to that sheet; PM_REMOVE takes it out.
    ASSERT_TRUE(PeekMessage(&msg, note_->PartSheet->GetHandle(), WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_DELETE));
}

TEST_F(DispatchTest, RealEstateNumbersWithoutGroupsDeleteTheStoredFile) {
    // The fixture's binder is replaced by one with program 1 and no groups, while a number file
    // for group 1 is already stored.
    binder::CloseOpenBinder();
    binder::Fixture f;
    f.Program(1, "一筆地");
    ASSERT_TRUE(f.Write("C:\\BINDERS\\EMPTY"));
    ASSERT_NE(binder::OpenHostBinder("C:\\BINDERS\\EMPTY"), nullptr);
    FUDOREC old{};
    old.group = 1;
    std::strcpy(old.name, "見本町1番");
    // FUDOFILESAVE takes a record count, the records and 0, and returns 1 when the save succeeds.
    ASSERT_EQ(FUDOFILESAVE(1, &old, 0), 1);
    hostenv::ClearCalls();
    EXPECT_EQ(note_->EditRealEstateNumbers(), 0);
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "画地が存在しません");
    EXPECT_EQ(boxes[0].caption, "不動産番号の編集");
    EXPECT_EQ(boxes[0].flags, 0x10u);
    // With no groups, the editor is never opened, and the stored number file is deleted.
    EXPECT_FALSE(std::filesystem::exists(win::MapPath(estatefile::RecordFilePath(0))));
    EXPECT_TRUE(hostenv::CallsNamed("FUDOMNG_DLGOPEN").empty());

    // A stored file that cannot be removed is said, and stays.
    ASSERT_EQ(FUDOFILESAVE(1, &old, 0), 1);
    const std::filesystem::path file = win::MapPath(estatefile::RecordFilePath(0));
    // Taking away every write permission keeps the second call from removing the file.
    std::filesystem::permissions(file,
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    EXPECT_EQ(note_->EditRealEstateNumbers(), 0);
    // boxes refers to the scripted user's list, which is not reset between the calls: box 0 comes
    // from the first call, and the second call adds two boxes, the last of which reports the
    // failed delete.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, "保存されている不動産番号を削除できませんでした。");
    EXPECT_EQ(boxes[2].caption, "不動産番号の編集");
    EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(DispatchTest, RealEstateNumbersCarryStoredNumbersOverAndCutLongNamesAtACharacter) {
    // The stored file knows 見本町3番 (now group 3) and a parcel that is gone.
    FUDOREC stored[2] = {};
    // The record is matched by name, not group: 見本町3番 is stored under group 7, but its number
    // reaches group 3, whose name it is.
    stored[0].group = 7;
    std::strcpy(stored[0].name, "見本町3番");
    std::strcpy(stored[0].number, "1234567890123");
    stored[1].group = 2;
    std::strcpy(stored[1].name, "消えた地番");
    std::strcpy(stored[1].number, "9999999999999");
    ASSERT_EQ(FUDOFILESAVE(2, stored, 0), 1);
    // Group 2's name is 41 bytes of ASCII and one double-byte character: the
    // 42-byte field (41 bytes and the terminator) cannot hold the character.
    const std::string longName = std::string(40, 'A') + "番地";
    XS_KarvoData().GetBCooNs()->model().groups[1].full_name = longName;
    hostenv::ClearCalls();
    // The gone parcel's number is said before the editor opens; OK goes on.
    owl::ScriptedUser().AnswerMessageBox(IDOK, "不動産番号の編集");
    EXPECT_EQ(note_->EditRealEstateNumbers(), 1);
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("\n消えた地番：9999999999999\n"), std::string::npos);
    const auto dialogs = hostenv::CallsNamed("FUDOMNG_DLGOPEN");
    ASSERT_EQ(dialogs.size(), 1u);
    // The arguments are 0, a label, the group count 3, and one "group:name:number" entry per
    // group. Group 1 has no stored number, and group 2's stored record was the vanished parcel, so
    // it gets none either.
    const std::vector<std::string> expected = {
        "0", "地番", "3", "1:見本町1番:", "2:" + std::string(40, 'A') + ":", "3:見本町3番:1234567890123"};
    EXPECT_EQ(dialogs[0].args, expected);
    EXPECT_EQ(hostenv::CallsNamed("FUDOMARGE").size(), 1u);
    // Confirmed: the edited records are the stored file now.
    ASSERT_EQ(FUDOFILELOAD_CNT(0), 3);
    std::vector<FUDOREC> back(3);
    ASSERT_EQ(FUDOFILELOAD(back.data(), 0), 3);
    EXPECT_STREQ(back[2].number, "1234567890123");
    EXPECT_EQ(back[1].group, 2);

    // Cancelled: nothing is saved.
    hostenv::ScriptResult("FUDOMNG_DLGOPEN", 0);
    hostenv::ClearCalls();
    EXPECT_EQ(note_->EditRealEstateNumbers(), 0);
    EXPECT_TRUE(hostenv::CallsNamed("FUDOFILESAVE").empty());
}

// A parcel renamed in the binder (same group) no longer matches its stored
// number: before the editor opens, one box names each number the save would
// drop with its stored parcel name. Cancel (also the default) stops with
// both number files as they were; OK with the number typed again for the
// renamed parcel keeps it; OK without drops it, as the box said.
TEST_F(DispatchTest, StoredNumbersTheSaveWouldDropAreSaidFirstAndMayBeKept) {
    // This is a reference into the open binder's model, so renaming a group here is what the next
    // EditRealEstateNumbers call sees.
    auto& groups = XS_KarvoData().GetBCooNs()->model().groups;
    groups[0].full_name = "見本町一丁目1番1";
    groups[1].full_name = "見本町一丁目2番";
    // Row 0 gets 1234567890123 and row 1 gets 2222222222222, each entered by pressing control 102,
    // before OK. With no stored file yet, no box comes first.
    owl::ScriptedUser().AnswerDialog(
        "FUDOMNG",
        {owl::Select(100, 0), owl::SetText(101, "1234567890123"), owl::Press(102), owl::Select(100, 1),
         owl::SetText(101, "2222222222222"), owl::Press(102), owl::Press(IDOK)});
    ASSERT_EQ(note_->EditRealEstateNumbers(), 1);
    ASSERT_TRUE(owl::ScriptedUser().MessageBoxes().empty());
    // estate.txt in the binder folder and the record file are the two number files, compared whole
    // against the snapshot taken after the first save.
    const std::string estate = win::JoinPath(hostenv::FolderPath(XS_PATH_BINDER), "estate.txt");
    const std::string records = estatefile::RecordFilePath(0);
    const auto contents = [&] {
        std::string a, b;
        EXPECT_TRUE(win::ReadWholeFile(estate, a));
        EXPECT_TRUE(win::ReadWholeFile(records, b));
        return std::make_pair(a, b);
    };
    // Each lookup opens its own search and closes it; a group without a number gives "".
    const auto numberOfGroup = [](int group) {
        const long search = FUDOFINDSTART(0);
        char number[256] = {};
        const int found = FUDOFINDID(search, group, number);
        FUDOFINDEND(search);
        return found ? std::string(number) : std::string();
    };
    ASSERT_EQ(numberOfGroup(1), "1234567890123");
    const auto stored = contents();

    // The stored record still carries the old name 見本町一丁目1番1, so it no longer matches group 1 and
    // would be dropped.
    groups[0].full_name = "見本町一丁目1番10";  // corrected in the binder
    const std::string told =
        "保存されている次の不動産番号は、対応する画地が見つかりません。\n"
        "このまま保存すると削除されます。\n\n"
        "見本町一丁目1番1：1234567890123\n\n"
        "画地の名称を変更した場合は、次の画面でその画地に番号を入力し直してください。\n"
        "続ける場合は[OK]、中止する場合は[ｷｬﾝｾﾙ]を押してください。";
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    struct Case {
        const char* what;
        std::function<void()> answer;
        int result;
        const char* kept;  // group 1's number afterwards
    } const cases[] = {
        {"no answer: the default button stops", [] {}, 0, "1234567890123"},
        {"cancel", [] { owl::ScriptedUser().AnswerMessageBox(IDCANCEL, "不動産番号の編集"); }, 0,
         "1234567890123"},
        {"OK, typed again",
         [] {
             owl::ScriptedUser().AnswerMessageBox(IDOK, "不動産番号の編集");
             owl::ScriptedUser().AnswerDialog(
                 "FUDOMNG", {owl::Select(100, 0), owl::SetText(101, "1234567890123"), owl::Press(102),
                             owl::Press(IDOK)});
         },
         1, "1234567890123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset empties the scripted user's box list, so each case sees exactly its own box.
        owl::ScriptedUser().Reset();
        hostenv::ClearCalls();
        c.answer();
        EXPECT_EQ(note_->EditRealEstateNumbers(), c.result);
        EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, told);
        EXPECT_EQ(boxes[0].caption, "不動産番号の編集");
        EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
        // The editor opens only when the user goes on; when the call stops, no save call is made
        // and both files are unchanged byte for byte.
        EXPECT_EQ(hostenv::CallsNamed("FUDOMNG_DLGOPEN").size(), c.result ? 1u : 0u);
        if (!c.result) {
            EXPECT_TRUE(hostenv::CallsNamed("FUDOFILESAVE").empty());
            EXPECT_EQ(contents(), stored);
        }
        EXPECT_EQ(numberOfGroup(1), c.kept);
        // Group 2's number is untouched in every case, because its name still matches its stored
        // record.
        EXPECT_EQ(numberOfGroup(2), "2222222222222");
    }
    // Typed again, the number matches the new name: nothing more to say.
    owl::ScriptedUser().Reset();
    // The number was typed again under the new name, so nothing is dropped and no box comes;
    // pressing OK alone saves.
    owl::ScriptedUser().AnswerDialog("FUDOMNG", {owl::Press(IDOK)});
    EXPECT_EQ(note_->EditRealEstateNumbers(), 1);
    EXPECT_TRUE(boxes.empty());

    // Renamed once more and confirmed without typing: the number goes, as said.
    groups[0].full_name = "見本町一丁目1番11";
    owl::ScriptedUser().Reset();
    owl::ScriptedUser().AnswerMessageBox(IDOK, "不動産番号の編集");
    owl::ScriptedUser().AnswerDialog("FUDOMNG", {owl::Press(IDOK)});
    EXPECT_EQ(note_->EditRealEstateNumbers(), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("\n見本町一丁目1番10：1234567890123\n"), std::string::npos);
    EXPECT_EQ(numberOfGroup(1), "");
    EXPECT_EQ(numberOfGroup(2), "2222222222222");
}

// More numbers than one box lists: the first twenty, and how many more.
TEST_F(DispatchTest, ManyDroppedNumbersAreCountedPastTheListed) {
    // 25 records for groups 100 to 124 whose names match no group, so all of them would be
    // dropped. The numbers are zero-padded to 13 digits, for example record 20 has 0000000000020.
    std::vector<FUDOREC> gone(25);
    for (int i = 0; i < 25; ++i) {
        gone[static_cast<size_t>(i)].group = 100 + i;
        std::snprintf(gone[static_cast<size_t>(i)].name, sizeof gone[0].name, "旧地番%d", i + 1);
        std::snprintf(gone[static_cast<size_t>(i)].number, sizeof gone[0].number, "%013d", i + 1);
    }
    ASSERT_EQ(FUDOFILESAVE(25, gone.data(), 0), 1);
    std::string before;
    ASSERT_TRUE(win::ReadWholeFile(estatefile::RecordFilePath(0), before));
    // The box lists the first 20 records and then counts the other 25 - 20 = 5. With no answer
    // scripted, the default button stops the call, and the file stays as it was.
    EXPECT_EQ(note_->EditRealEstateNumbers(), 0);
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("旧地番20：0000000000020\nほか5件\n"), std::string::npos);
    EXPECT_EQ(boxes[0].text.find("旧地番21"), std::string::npos);
    std::string after;
    ASSERT_TRUE(win::ReadWholeFile(estatefile::RecordFilePath(0), after));
    EXPECT_EQ(after, before);
}

// Two parcels whose names agree in the 41 bytes the record keeps: the number
// typed for the first, confirmed once more unchanged, stays with the first.
TEST_F(DispatchTest, ANumberTypedForOneOfTwoParcelsOfTheSameCutNameStaysWithIt) {
    auto& groups = XS_KarvoData().GetBCooNs()->model().groups;
    // The two names agree up to the part the record keeps and differ only in their last character.
    groups[0].full_name = "北海道見本郡見本町大字見本字見本沢一丁目1234番5";
    groups[1].full_name = "北海道見本郡見本町大字見本字見本沢一丁目1234番6";
    owl::ScriptedUser().AnswerDialog("FUDOMNG", {owl::Select(100, 0), owl::SetText(101, "1111111111111"),
                                                 owl::Press(102), owl::Press(IDOK)});
    // A number is typed only for row 0 and saved. The second run presses OK without changes, and
    // the number must still belong to group 1, not move to group 2.
    EXPECT_EQ(note_->EditRealEstateNumbers(), 1);
    owl::ScriptedUser().AnswerDialog("FUDOMNG", {owl::Press(IDOK)});
    EXPECT_EQ(note_->EditRealEstateNumbers(), 1);
    EXPECT_TRUE(owl::ScriptedUser().Pending().empty());
    // One record per group of the binder's three groups; group 2's record has an empty number, and
    // a lookup for group 2 finds nothing.
    ASSERT_EQ(FUDOFILELOAD_CNT(0), 3);
    std::vector<FUDOREC> stored(3);
    ASSERT_EQ(FUDOFILELOAD(stored.data(), 0), 3);
    EXPECT_STREQ(stored[0].number, "1111111111111");
    EXPECT_STREQ(stored[1].number, "");
    const long search = FUDOFINDSTART(0);
    char number[256] = {};
    EXPECT_EQ(FUDOFINDID(search, 1, number), 1);
    EXPECT_EQ(FUDOFINDID(search, 2, number), 0);
    FUDOFINDEND(search);
}

// Confirmed edits the number file refuses: said, and the stored records stay.
TEST_F(DispatchTest, RealEstateNumbersThatCannotBeSavedAreSaidAndTheStoredOnesStay) {
    FUDOREC stored{};
    stored.group = 1;
    std::strcpy(stored.name, "見本町1番");
    std::strcpy(stored.number, "1111111111111");
    ASSERT_EQ(FUDOFILESAVE(1, &stored, 0), 1);
    std::string before;
    ASSERT_TRUE(win::ReadWholeFile(estatefile::RecordFilePath(0), before));
    // The disk-full plan is set only around command 1123 and cleared before the file is read back.
    win::FaultPlan plan;
    plan.disk_full = true;
    hostenv::ClearCalls();
    win::SetFaultPlan(plan);
    Run(1123);
    win::ClearFaultPlan();
    // Exactly one save is tried; the file keeps its earlier bytes, and one box says that the edits
    // were not saved.
    EXPECT_EQ(hostenv::CallsNamed("FUDOFILESAVE").size(), 1u);
    std::string after;
    ASSERT_TRUE(win::ReadWholeFile(estatefile::RecordFilePath(0), after));
    EXPECT_EQ(after, before);
    const auto& boxes = owl::ScriptedUser().MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "不動産番号を保存できませんでした。\n編集した内容は保存されていません。");
    EXPECT_EQ(boxes[0].caption, "不動産番号の編集");
}

TEST_F(DispatchTest, AThrowingOutsideCallLeavesNoAtomAndNoHelpContextAndStopsAtTheWindowLayer) {
    struct Case {
        unsigned id;
        const char* script;
        const char* module;
        bool marks;
    } const cases[] = {{1030, "CB_CALCPART:throw", "partrunner", true},
                       {1062, "CHGNOWFILE:throw", "formtemplates", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        hostenv::ClearScriptResults();
        helpctx::Reset();
        owl::ClearHandlerErrors();
        owl::ScriptedUser().Reset();
        note_->PartSheet->ResetMark();
        // Command 1030 reaches the runner only with a mark, so the parcel is marked under the
        // cursor.
        if (c.marks) OnParts(parcel_, {parcel_});
        hostenv::ScriptResult(c.script, 1);
        Run(c.id);
        // Exactly one error was caught at the window layer, so the exception left the command
        // handler.
        ASSERT_EQ(owl::HandlerErrors().size(), 1u);
        EXPECT_NE(owl::HandlerErrors()[0].find(c.module), std::string::npos);
        EXPECT_EQ(GlobalFindAtom("HANKAKU_SLEEP"), 0);
        EXPECT_TRUE(helpctx::Stack().empty());
        EXPECT_EQ(helpctx::UnbalancedPops(), 0);
        if (c.id == 1030) {
            // The atom was held while the runner ran, and is gone though it threw.
            const auto runs = hostenv::CallsNamed("CB_CALCPART");
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0].args.back(), "HANKAKU_SLEEP");
        } else {
            // The help context was pushed once and popped once around the call that threw.
            EXPECT_EQ(hostenv::CallsNamed("WINSHELPPUSH").size(), 1u);
            EXPECT_EQ(hostenv::CallsNamed("WINSHELPPOP").size(), 1u);
        }
    }
}

// A bridge operation that passes the load error on (maintenance, without its
// add-on library): the command stops there, nothing after it runs, and the
// window layer takes the error.
TEST_F(DispatchTest, ABridgeOperationWithoutItsLibraryStopsTheCommandAtTheWindowLayer) {
    // Both module folders point to an empty directory, so the maintenance add-on cannot be loaded.
    const std::filesystem::path none = root_.path() / "no-modules";
    std::filesystem::create_directories(none);
    root_.SetConfig("folders", "modules", none.string());
    root_.SetConfig("folders", "testmodules", none.string());
    // In the table, result 2 leads to Goto 16; here no Goto call is made, because the command
    // stops at the load error.
    hostenv::ScriptResult("ADDON:MAINTENANCEBCOONS", 2);
    // The help stack is recorded before the command, so the comparison afterwards shows that the
    // command left it exactly as it was.
    const std::vector<int> help = helpctx::Stack();
    Run(1005);
    ASSERT_EQ(owl::HandlerErrors().size(), 1u);
    // The window layer's error text names the operation that could not load.
    EXPECT_NE(owl::HandlerErrors()[0].find("upkeep"), std::string::npos);
    EXPECT_TRUE(hostenv::CallsNamed("XS_KarvoData::Goto").empty());
    EXPECT_EQ(helpctx::Stack(), help);
}
