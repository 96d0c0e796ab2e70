// The ordinary-building note window: the heading, the five sources, the tab
// strip, the five sheets and two panes, the tab changes, opening the cursor
// item, the single drawing and document runs and the 31 menu commands.
#include "buildingnote/futunote.h"

#include "buildingdb/buildingdb.h"
#include "buildingnote/menus.h"
#include "buildingnote/shared.h"
#include "buildingops.h"
#include "helpctx.h"
#include "hostenv/hostenv.h"
#include "jobinfo.h"
#include "notefw/bridge.h"
#include "notefw/helpscope.h"
#include "notefw/launch.h"
#include "notefw/notesetup.h"
#include "notefw/online.h"
#include "notefw/printsheet.h"
#include "owl/module.h"
#include "panelbase.h"
#include "win/user.h"
#include "win/winapi.h"

using housenote::MENU_APPLICATIONS;
using housenote::MENU_ATTRIBUTES;
using housenote::MENU_BUILDINGS;
using housenote::MENU_DRAWINGS;
using housenote::MENU_MEMO;
using housenote::MENU_REPRODUCED;
using housenote::MENU_SITE;
using housenote::MENU_STANDARDDOCS;

namespace {

// Command id of the management-information dialog. SetupWindow posts it for a binder without
// attribute text, and CmCommand handles it through the same constant.
constexpr int kAttrDialog = 1010;
// Command id that toggles automatic saving through ToggleAutoSave on the note menu.
constexpr int kAutoSave = 1004;

// Registers, under the module name housenote, the two menus BuildingNoteMenu builds with a first
// argument of true. The two differ only in the second argument.
const owl::TResources kResources("housenote", [](owl::TResources& r) {
    r.Menu(BuildingNoteMenu(true, false)).Menu(BuildingNoteMenu(true, true));
});

// The module is a function-local static. It is built on the first call, which is the constructor's
// base-class call, and is then shared by every note of this kind for the rest of the program.
owl::TModule& HouseModule() {
    static owl::TModule module("housenote", false, false);
    return module;
}

// Colour codes given to the tab groups in BuildMenuTabs: panes, building tabs, drawing tabs and
// document tabs.
enum Colour { kBuilding = 27, kDrawing = 30, kPane = 32, kDocument = 33 };

}  // namespace

// Every id listed here goes to the one CmCommand, which switches on the id. An id missing from
// this table never reaches CmCommand, so a new menu command needs both a row here and a case
// there.
DEFINE_RESPONSE_TABLE1(FutuNote, TNote)
EV_COMMAND_AND_ID(1001, CmCommand)
EV_COMMAND_AND_ID(1002, CmCommand)
EV_COMMAND_AND_ID(1003, CmCommand)
EV_COMMAND_AND_ID(1004, CmCommand)
EV_COMMAND_AND_ID(1010, CmCommand)
EV_COMMAND_AND_ID(1011, CmCommand)
EV_COMMAND_AND_ID(1012, CmCommand)
EV_COMMAND_AND_ID(1013, CmCommand)
EV_COMMAND_AND_ID(1020, CmCommand)
EV_COMMAND_AND_ID(1030, CmCommand)
EV_COMMAND_AND_ID(1040, CmCommand)
EV_COMMAND_AND_ID(1041, CmCommand)
EV_COMMAND_AND_ID(1050, CmCommand)
EV_COMMAND_AND_ID(1051, CmCommand)
EV_COMMAND_AND_ID(1052, CmCommand)
EV_COMMAND_AND_ID(1053, CmCommand)
EV_COMMAND_AND_ID(1054, CmCommand)
EV_COMMAND_AND_ID(1055, CmCommand)
EV_COMMAND_AND_ID(1056, CmCommand)
EV_COMMAND_AND_ID(1057, CmCommand)
EV_COMMAND_AND_ID(1058, CmCommand)
EV_COMMAND_AND_ID(1059, CmCommand)
EV_COMMAND_AND_ID(1100, CmCommand)
EV_COMMAND_AND_ID(1101, CmCommand)
EV_COMMAND_AND_ID(1102, CmCommand)
EV_COMMAND_AND_ID(1103, CmCommand)
EV_COMMAND_AND_ID(1160, CmCommand)
EV_COMMAND_AND_ID(1161, CmCommand)
EV_COMMAND_AND_ID(1162, CmCommand)
EV_COMMAND_AND_ID(1163, CmCommand)
EV_COMMAND_AND_ID(1164, CmCommand)
END_RESPONSE_TABLE;

// The note creates the five sources here and deletes them in the destructor; CreateSheets only
// hands pointers to them to the sheets. The program-list source names the same FRegsMenu list and
// ZrTempF.INI file that command 1058 edits.
FutuNote::FutuNote(owl::TWindow* parent) : TNote(parent, 2, &HouseModule()) {
    MenuTabColours(TabColours);
    SetBinderHeading("普通建物ノート:%s");
    Programs = new housenote::TSheetData_StdProgram;
    Parts = new housenote::TSheetData_PartData;
    Lands = new housenote::TSheetData_LandData;
    Files = new unitnote::TSheetData_Flman(housenote::HouseFlmanSetup());
    ProgramLists = new unitnote::TSheetData_Olvik(MENU_APPLICATIONS, "FRegsMenu", "ZrTempF.INI");
}

// Frees the five sources made in the constructor.
FutuNote::~FutuNote() {
    delete Programs;
    delete Parts;
    delete Lands;
    delete Files;
    delete ProgramLists;
}

// Base set-up runs first, so the window handle exists before anything is posted to it. Binder
// attribute 159 is read into a zeroed 40-byte buffer. An empty value marks a binder that has no
// management information yet. Posting rather than sending lets this set-up finish before the
// dialog opens.
void FutuNote::SetupWindow() {
    TNote::SetupWindow();
    char attr[40] = {};
    TBinderAttrData().GetString(159, attr, sizeof attr);
    // The management-information dialog of a new binder (command 1010).
    if (attr[0] == '\0') ::PostMessage(GetHandle(), WM_COMMAND, kAttrDialog, 0);
}

// Picks the pen or plain menu resource by name; both go through LoadMenuWithAutoSave.
HMENU FutuNote::LoadNoteMenu(bool pen) { return LoadMenuWithAutoSave(pen ? "HOUSENOTE_PEN" : "HOUSENOTE"); }

// The note's settings file is HOUSENOTE.INI, placed by NoteIniFileName into the 260-byte buffer.
bool FutuNote::GetIniFileName(char path[260]) { return NoteIniFileName(path, "HOUSENOTE.INI"); }

// The strip is cleared first, so calling this again rebuilds the tabs rather than adding to them.
// Each tab carries a kind, which ChangeSheet and OpenItem switch on, and a menu index, which picks
// the data within that kind. For example, the site pair is a MainTab of kind HOUSETAB_PROGRAMS and
// a TwinTab of kind HOUSETAB_SITE, both with MENU_SITE.
void FutuNote::BuildMenuTabs(TMenuControl* strip) {
    strip->Clear();
    AddMenuTabs(strip, TabColours,
                {
                    MainTab("現場属性", kPane, MENUTAB_DEFAULT_KIND, MENU_ATTRIBUTES),
                    TwinTab("メモ", kPane, MENUTAB_DEFAULT_KIND, MENU_MEMO),
                    TabBreak(),
                    MainTab("敷地", kBuilding, HOUSETAB_PROGRAMS, MENU_SITE),
                    TwinTab("既存", kBuilding, HOUSETAB_SITE, MENU_SITE),
                    MainTab("普通建物", kBuilding, HOUSETAB_PROGRAMS, MENU_BUILDINGS),
                    TwinTab("既存", kBuilding, HOUSETAB_BUILDINGS, MENU_BUILDINGS),
                    TabBreak(),
                    TabBreak(),
                    MainTab("成果図面", kDrawing, HOUSETAB_FILES, MENU_DRAWINGS),
                    MainTab("再現図面", kDrawing, HOUSETAB_FILES, MENU_REPRODUCED),
                    TabBreak(),
                    MainTab("申請書", kDocument, HOUSETAB_PROGRAMLIST, MENU_APPLICATIONS),
                    TwinTab("既存", kDocument, HOUSETAB_FILES, MENU_APPLICATIONS),
                    MainTab("定型文書", kDocument, HOUSETAB_PROGRAMLIST, MENU_STANDARDDOCS),
                    TwinTab("既存", kDocument, HOUSETAB_FILES, MENU_STANDARDDOCS),
                });
}

// Tabs are built before any sheet is made. Only the file sheet is a mark sheet, which is why
// ChangeSheet resets marks on it alone.
void FutuNote::CreateSheets(TSheetInfo* layouts, TMenuControl* strip) {
    BuildMenuTabs(strip);
    ProgramSheet = CreateMenuSheet(layouts, 0, Programs);
    BuildingSheet = CreateMenuSheet(layouts, 6, Parts);
    SiteSheet = CreateMenuSheet(layouts, 8, Lands);
    FileSheet = CreateMarkSheet(layouts, 4, Files);
    ProgramListSheet = CreateMenuSheet(layouts, 5, ProgramLists);
    AttrPane = CreateAttrPane(2);
    MemoPane = CreateMemoPane(2);
}

// The old tab is left first, with both panes named, so LeaveSheet can deal with whichever one was
// showing. Pane tabs fall to the default branch and leave sheet null, so ShowSheet then receives
// only the pane.
void FutuNote::ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) {
    LeaveSheet(oldTab, {AttrPane, MemoPane});
    const int m = newTab.MenuIndex;
    // Only the file, building and site tabs set a count. Program, program-list and pane tabs
    // report 0 through SetPartCount.
    int count = 0;
    TBSheet* sheet = nullptr;
    switch (newTab.Kind) {
        case HOUSETAB_PROGRAMS:
            // The menu index is written into the program source before the sheet is attached,
            // because the program rows it returns depend on that index.
            Programs->MenuIndex = static_cast<WORD>(m);
            ProgramSheet->SetSheetData(Programs);
            sheet = ProgramSheet;
            break;
        case HOUSETAB_FILES:
            Files->SetMenuIndex(m);
            FileSheet->SetSheetData(Files);
            // Marks are cleared each time the file tab is entered, after SetMenuIndex has switched
            // the shared file source to this tab's menu.
            FileSheet->ResetMark();
            count = Files->GetRowCount();
            sheet = FileSheet;
            break;
        case HOUSETAB_PROGRAMLIST:
            ProgramLists->SetMenuIndex(m);
            ProgramListSheet->SetSheetData(ProgramLists);
            sheet = ProgramListSheet;
            break;
        case HOUSETAB_BUILDINGS:
            BuildingSheet->SetSheetData(Parts);
            sheet = BuildingSheet;
            count = Parts->GetRowCount();
            break;
        case HOUSETAB_SITE:
            SiteSheet->SetSheetData(Lands);
            sheet = SiteSheet;
            count = Lands->GetRowCount();
            break;
        default:
            break;
    }
    // The attributes pane shows for MENU_ATTRIBUTES, the memo pane for MENU_MEMO, and no pane for
    // any other menu.
    ShowSheet(sheet, newTab,
              m == MENU_ATTRIBUTES ? static_cast<owl::TWindow*>(AttrPane)
              : m == MENU_MEMO     ? static_cast<owl::TWindow*>(MemoPane)
                                   : nullptr);
    SetPartCount(count);
}

// Acts on the cursor cell of the current sheet. Nothing happens without a sheet or on a tab kind
// not listed. Building and site sheets are always redrawn after their source's OpenItem; the file
// sheet is redrawn only when its OpenItem returns non-zero.
void FutuNote::OpenItem() {
    if (!Sheet) return;
    CELL c = CurrentSheet()->GetCell();
    const int menu = GetSelTabMenu();
    switch (GetSelTabKind()) {
        case HOUSETAB_PROGRAMS:
            Programs->OpenItem(&c, this);
            break;
        case HOUSETAB_FILES:
            if (Files->OpenItem(&c, this)) Sheet->Invalidate(true);
            break;
        case HOUSETAB_PROGRAMLIST:
            // On the program-list tab the menu decides the run: the applications list starts a
            // registration program and the standard-document list a standard-document program. Any
            // other menu does nothing.
            if (menu == MENU_APPLICATIONS)
                Files->RunRegistrationProgram(this, 2, &c);
            else if (menu == MENU_STANDARDDOCS)
                Files->RunStandardDocumentProgram(this, 17, &c);
            break;
        case HOUSETAB_BUILDINGS:
            Parts->OpenItem(&c, this);
            Sheet->Invalidate(true);
            break;
        case HOUSETAB_SITE:
            Lands->OpenItem(&c, this);
            Sheet->Invalidate(true);
            break;
        default:
            break;
    }
}

// Returns the cursor row only when it lies inside the current sheet's source, and -1 otherwise.
// For example, with 3 rows a cursor on row 3 gives -1. Callers use it as the check that a real row
// is under the cursor.
int FutuNote::CursorRow() {
    if (!Sheet) return -1;
    ::TSheetData* source = buildingnote::SourceOf(Sheet);
    const int row = CurrentSheet()->GetCell().row;
    return source && row >= 0 && row < source->GetRowCount() ? row : -1;
}

// Uses code 2 on the drawings file tab and code 0 on the buildings tab. Any other tab, or a cursor
// outside the rows, starts nothing. The code and the cursor cell go to the file source's drawing
// runner.
void FutuNote::RunDrawingOutput() {
    if (CursorRow() < 0) return;
    const int kind = GetSelTabKind();
    int code = -1;
    if (kind == HOUSETAB_FILES && GetSelTabMenu() == MENU_DRAWINGS) code = 2;
    if (kind == HOUSETAB_BUILDINGS) code = 0;
    if (code < 0) return;
    CELL c = CurrentSheet()->GetCell();
    Files->RunDrawingProgram(this, code, &c);
}

// Uses code 4 for the applications menu on either the file tab or the program-list tab, and code 0
// on the buildings tab. The run goes through the registration runner with the cursor cell.
void FutuNote::RunDocumentOutput() {
    if (CursorRow() < 0) return;
    const int kind = GetSelTabKind();
    int code = -1;
    if ((kind == HOUSETAB_FILES || kind == HOUSETAB_PROGRAMLIST) && GetSelTabMenu() == MENU_APPLICATIONS)
        code = 4;
    if (kind == HOUSETAB_BUILDINGS) code = 0;
    if (code < 0) return;
    CELL c = CurrentSheet()->GetCell();
    Files->RunRegistrationProgram(this, code, &c);
}

// Only the five sheet kinds print, and only when the shown sheet is a TPrintSheet. Pane tabs and
// sheets that are not printable are passed over without a message.
void FutuNote::PrintCurrentSheet() {
    switch (GetSelTabKind()) {
        case HOUSETAB_PROGRAMS:
        case HOUSETAB_FILES:
        case HOUSETAB_PROGRAMLIST:
        case HOUSETAB_BUILDINGS:
        case HOUSETAB_SITE:
            if (auto* printable = dynamic_cast<TPrintSheet*>(Sheet)) PrintSheet(printable, this);
            break;
        default:
            break;
    }
}

// The database pointer is fetched once, for the commands that take it. After any command, even an
// unknown id, focus returns to the sheet if its window still exists.
void FutuNote::CmCommand(WPARAM id) {
    ZRDB* db = unitnote::BuildingDatabase();
    switch (id) {
        case 1001:
            ExtSystemLocationDialog(this);
            break;
        case 1002:
            ExtSystemCapacityDialog(this);
            break;
        case 1003:
            XS_KarvoData().SaveBinder(4);
            break;
        case kAutoSave:
            ToggleAutoSave(NoteMenu);
            break;
        case kAttrDialog:
            if (SETFUTUATTRDLG(this) && AttrPane) AttrPane->Refresh();
            break;
        case 1011:
            // Deletion goes to the sheet as a Delete key press, so it follows the same path as the
            // key typed on the sheet.
            if (Sheet) ::SendMessage(Sheet->GetHandle(), WM_KEYDOWN, VK_DELETE, 0);
            break;
        case 1012:
            // The sheet is redrawn after the list edit so its rows match the edited list.
            Files->EditList(this);
            if (Sheet) Sheet->Invalidate(true);
            break;
        case 1013: {
            // The help scope lives inside these braces, so help context 81399 is in force only
            // while the sort runs. The sheet is redrawn only when ZRSORT returns non-zero.
            THelpScope help(81399);
            if (ZRSORT(0, db, this) && Sheet) Sheet->Invalidate(true);
            break;
        }
        case 1020:
            RunDrawingOutput();
            break;
        case 1030:
            RunDocumentOutput();
            break;
        case 1040:
            PrintCurrentSheet();
            break;
        case 1041:
            ZRPRINTOUT(db, 1, 0, 0, this);
            break;
        case 1050:
            ZRCALCJKN(db, this);
            break;
        case 1051:
            ZRTITLEJKN(0, db, this);
            break;
        case 1052:
            ZRZTITLEJKN(0, db, this);
            break;
        case 1053:
            ZRPLACEJKN(0, db, this);
            break;
        case 1054:
            ZRTATEMONOJKN(0, db, this);
            break;
        case 1055:
            ZRHEIMENJKN(0, db, this);
            break;
        case 1056:
            ZRQSEKIJKN(db, this);
            break;
        case 1057:
            ZRLNDJKN(0, db, this);
            break;
        case 1058:
            // Each form-list edit passes a section name, an INI file and a help context. This one
            // edits the same FRegsMenu list that the program-list source reads.
            buildingnote::EditFormList(this, "FRegsMenu", "ZrTempF.INI", 80589);
            break;
        case 1059:
            buildingnote::EditFormList(this, "URegsMenu", "UserTemp.INI", 80097);
            break;
        case 1100:
            // Commands 1100 to 1102 open help for the note window at three different context
            // numbers.
            WINSHELP(GetHandle(), 51228);
            break;
        case 1101:
            WINSHELP(GetHandle(), 54273);
            break;
        case 1102:
            WINSHELP(GetHandle(), 54275);
            break;
        case 1103:
            XS_KARVOVERSIONDLG(GetHandle(), 0);
            break;
        case 1160:
            ShowOnlineInfoDlg(this);
            break;
        case 1161:
            OnlineApplication();
            break;
        case 1162:
            buildingnote::OnlineAttachmentAdjustment(this, 2);
            break;
        case 1163:
            EditRealEstateNumbers();
            break;
        case 1164:
            ShowOnlineTypeDlg(this, 2);
            break;
        default:
            break;
    }
    // Focus goes back to the sheet after every command, including ids not handled above.
    if (Sheet && Sheet->IsWindow()) Sheet->SetFocus();
}

// Sends data only from the buildings tab with a valid cursor row. It passes mode 0 with an empty
// row list, together with the cursor's row and column.
void FutuNote::OnlineApplication() {
    if (CursorRow() < 0 || GetSelTabKind() != HOUSETAB_BUILDINGS) return;
    const CELL c = CurrentSheet()->GetCell();
    buildingnote::OnlineApplicationData(this, 2, c.row, c.col, 0, {});
}

// Passes the building kind and the two texts that EditRealEstateNumbers takes with it.
int FutuNote::EditRealEstateNumbers() {
    return buildingnote::EditRealEstateNumbers(this, 1, ZR_KIND_BUILDING, "主たる建物",
                                               "主たる建物が存在しません");
}

// Creates the note on the heap; nothing in this file keeps the pointer.
FutuNote* CreateFutuNote(owl::TWindow* parent) { return new FutuNote(parent); }

// Exported with C linkage under a fixed name. If the binder data fails the version check with 211,
// no window is made. Otherwise the building database is fetched before the note is constructed.
extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent) {
    return CreateNoteChild(noteId, 17, [&]() -> owl::TWindow* {
        if (!CheckBinderDataVersion(parent, 211)) return nullptr;
        unitnote::FetchBuildingDatabase();
        return CreateFutuNote(parent);
    });
}
