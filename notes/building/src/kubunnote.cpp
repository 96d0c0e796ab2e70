// The divided-building note window: the heading, the six sources, the tab
// strip with the menu-tab colours, the eight sheets and two panes, the tab
// changes, opening the cursor item, the rows handed to the host and the
// drawing and document runs with their codes.
#include "buildingnote/kubunnote.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "buildingdb/buildingdb.h"
#include "buildingnote/menus.h"
#include "buildingnote/shared.h"
#include "buildingops.h"
#include "doclist.h"
#include "helpctx.h"
#include "hostenv/hostenv.h"
#include "jobinfo.h"
#include "notefw/bridge.h"
#include "notefw/launch.h"
#include "notefw/notesetup.h"
#include "notefw/online.h"
#include "notefw/printsheet.h"
#include "notefw/settings.h"
#include "owl/module.h"
#include "panelbase.h"
#include "win/files.h"
#include "win/user.h"
#include "win/winapi.h"

using unitnote::MENU_APPLICATIONS;
using unitnote::MENU_ATTRIBUTES;
using unitnote::MENU_DRAWINGS;
using unitnote::MENU_MEMO;
using unitnote::MENU_ONEBUILDING;
using unitnote::MENU_REPRODUCED;
using unitnote::MENU_SITE;
using unitnote::MENU_STANDARDDOCS;
using unitnote::MENU_TYPES;
using unitnote::MENU_UNITS;

namespace {

// Command id of the management-information dialog. SetupWindow posts it for a new binder, and
// CmCommand handles it through the same constant.
constexpr int kAttrDialog = 1010;
// Command id that toggles automatic saving on the note menu.
constexpr int kAutoSave = 1004;

// Registers, under unitnote, the two menus BuildingNoteMenu builds with a first argument of false.
// The two differ only in the second argument.
const owl::TResources kResources("unitnote", [](owl::TResources& r) {
    r.Menu(BuildingNoteMenu(false, false)).Menu(BuildingNoteMenu(false, true));
});

// Function-local static module, built on the constructor's first call and then shared by every
// note of this kind.
owl::TModule& UnitModule() {
    static owl::TModule module("unitnote", false, false);
    return module;
}

// Colour codes given to the tab groups in BuildMenuTabs.
enum Colour { kBuilding = 27, kDrawing = 30, kPane = 32, kDocument = 33 };

using buildingnote::SourceOf;

// [PDF] ACTIVE = 1 for the length of a run: On() tells whether the host INI
// took it (a refusal is said); End() sets it back to 0 and says a refusal;
// an exception sets it back without a word.
class PdfActive {
public:
    // ACTIVE=1 is written at once. on_ is true only when SettingStored accepts that write, so a
    // refused start leaves nothing to undo.
    explicit PdfActive(owl::TWindow* note)
        : note_(note),
          on_(SettingStored(note, XWRITEPRIVATEPROFILEINT("PDF", "ACTIVE", 1) != FALSE, "PDF", "ACTIVE")) {}
    // Writes 0 only while the run is still marked on. After End() nothing more is written here;
    // without End(), as when a run throws, this is where the switch is reset.
    ~PdfActive() {
        if (on_) XWRITEPRIVATEPROFILEINT("PDF", "ACTIVE", 0);
    }
    // Copying is barred, so two objects can never both reset the same key.
    PdfActive(const PdfActive&) = delete;
    PdfActive& operator=(const PdfActive&) = delete;
    bool On() const { return on_; }
    // on_ is cleared before the write, so the destructor does not repeat a reset that was refused
    // here.
    void End() {
        on_ = false;
        SettingStored(note_, XWRITEPRIVATEPROFILEINT("PDF", "ACTIVE", 0) != FALSE, "PDF", "ACTIVE");
    }

private:
    owl::TWindow* note_;
    bool on_;
};

using buildingnote::Message;

}  // namespace

// Ids in the first block reach CmCommand. Only the ids also listed with EV_COMMAND_ENABLE get an
// enable handler, and CommandEnabled holds the tab rules for them.
DEFINE_RESPONSE_TABLE1(KubunNote, TNote)
EV_COMMAND_AND_ID(1001, CmCommand)
EV_COMMAND_AND_ID(1002, CmCommand)
EV_COMMAND_AND_ID(1003, CmCommand)
EV_COMMAND_AND_ID(1004, CmCommand)
EV_COMMAND_AND_ID(1010, CmCommand)
EV_COMMAND_AND_ID(1011, CmCommand)
EV_COMMAND_AND_ID(1012, CmCommand)
EV_COMMAND_AND_ID(1013, CmCommand)
EV_COMMAND_AND_ID(1020, CmCommand)
EV_COMMAND_AND_ID(1021, CmCommand)
EV_COMMAND_AND_ID(1022, CmCommand)
EV_COMMAND_AND_ID(1023, CmCommand)
EV_COMMAND_AND_ID(1024, CmCommand)
EV_COMMAND_AND_ID(1025, CmCommand)
EV_COMMAND_AND_ID(1030, CmCommand)
EV_COMMAND_AND_ID(1031, CmCommand)
EV_COMMAND_AND_ID(1032, CmCommand)
EV_COMMAND_AND_ID(1033, CmCommand)
EV_COMMAND_AND_ID(1034, CmCommand)
EV_COMMAND_AND_ID(1035, CmCommand)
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
EV_COMMAND_AND_ID(1165, CmCommand)
EV_COMMAND_AND_ID(1166, CmCommand)
EV_COMMAND_AND_ID(1167, CmCommand)
EV_COMMAND_AND_ID(1168, CmCommand)
EV_COMMAND_ENABLE(1011, CeCommand)
EV_COMMAND_ENABLE(1040, CeCommand)
EV_COMMAND_ENABLE(1012, CeCommand)
EV_COMMAND_ENABLE(1020, CeCommand)
EV_COMMAND_ENABLE(1030, CeCommand)
EV_COMMAND_ENABLE(1161, CeCommand)
EV_COMMAND_ENABLE(1021, CeCommand)
EV_COMMAND_ENABLE(1031, CeCommand)
EV_COMMAND_ENABLE(1033, CeCommand)
EV_COMMAND_ENABLE(1035, CeCommand)
EV_COMMAND_ENABLE(1013, CeCommand)
EV_COMMAND_ENABLE(1162, CeCommand)
EV_COMMAND_ENABLE(1022, CeCommand)
EV_COMMAND_ENABLE(1024, CeCommand)
EV_COMMAND_ENABLE(1165, CeCommand)
EV_COMMAND_ENABLE(1032, CeCommand)
EV_COMMAND_ENABLE(1166, CeCommand)
END_RESPONSE_TABLE;

// The six sources belong to the note and are deleted in the destructor. Parts feeds both the type
// and unit sheets, and Files feeds both file sheets. The menu index that ChangeSheet sets on each
// source therefore decides what either sheet shows.
KubunNote::KubunNote(owl::TWindow* parent) : TNote(parent, 3, &UnitModule()) {
    MenuTabColours(TabColours);
    SetBinderHeading("区分建物ノート:%s");
    Programs = new unitnote::TSheetData_StdProgram;
    Parts = new unitnote::TSheetData_PartData;
    Lands = new unitnote::TSheetData_LandData;
    Towers = new unitnote::TSheetData_TowData;
    Files = new unitnote::TSheetData_Flman;
    ProgramLists = new unitnote::TSheetData_Olvik;
}

KubunNote::~KubunNote() {
    delete Programs;
    delete Parts;
    delete Lands;
    delete Towers;
    delete Files;
    delete ProgramLists;
}

// Base set-up runs first so the handle exists. An empty binder attribute 168 marks a binder with
// no management information. The dialog is posted, so it opens only after this set-up returns.
void KubunNote::SetupWindow() {
    TNote::SetupWindow();
    char attr[40] = {};
    TBinderAttrData().GetString(168, attr, sizeof attr);
    // The management-information dialog of a new binder (command 1010).
    if (attr[0] == '\0') ::PostMessage(GetHandle(), WM_COMMAND, kAttrDialog, 0);
}

// Picks the pen or plain menu resource by name; both go through LoadMenuWithAutoSave.
HMENU KubunNote::LoadNoteMenu(bool pen) { return LoadMenuWithAutoSave(pen ? "UNITNOTE_PEN" : "UNITNOTE"); }

// The note's settings file is UNITNOTE.INI.
bool KubunNote::GetIniFileName(char path[260]) { return NoteIniFileName(path, "UNITNOTE.INI"); }

// The drawings tab and the existing-applications tab use UNITTAB_RUNFILES, the kind whose marks
// MarkToHostSelection hands to the host. The reproduced-drawings tab and the
// existing-standard-documents tab use UNITTAB_FILES. ChangeSheet, OpenItem and printing treat the
// two kinds alike.
void KubunNote::BuildMenuTabs(TMenuControl* strip) {
    strip->Clear();
    AddMenuTabs(strip, TabColours,
                {
                    MainTab("現場属性", kPane, MENUTAB_DEFAULT_KIND, MENU_ATTRIBUTES),
                    TwinTab("メモ", kPane, MENUTAB_DEFAULT_KIND, MENU_MEMO),
                    TabBreak(),
                    MainTab("敷地", kBuilding, UNITTAB_PROGRAMS, MENU_SITE),
                    TwinTab("既存", kBuilding, UNITTAB_SITE, MENU_SITE),
                    MainTab("棟", kBuilding, UNITTAB_PROGRAMS, MENU_ONEBUILDING),
                    TwinTab("既存", kBuilding, UNITTAB_ONEBUILDINGS, MENU_ONEBUILDING),
                    MainTab("タイプ", kBuilding, UNITTAB_PROGRAMS, MENU_TYPES),
                    TwinTab("既存", kBuilding, UNITTAB_TYPES, MENU_TYPES),
                    MainTab("専有部分", kBuilding, UNITTAB_PROGRAMS, MENU_UNITS),
                    TwinTab("既存", kBuilding, UNITTAB_UNITS, MENU_UNITS),
                    TabBreak(),
                    TabBreak(),
                    MainTab("成果図面", kDrawing, UNITTAB_RUNFILES, MENU_DRAWINGS),
                    MainTab("再現図面", kDrawing, UNITTAB_FILES, MENU_REPRODUCED),
                    TabBreak(),
                    MainTab("申請書", kDocument, UNITTAB_PROGRAMLIST, MENU_APPLICATIONS),
                    TwinTab("既存", kDocument, UNITTAB_RUNFILES, MENU_APPLICATIONS),
                    MainTab("定型文書", kDocument, UNITTAB_PROGRAMLIST, MENU_STANDARDDOCS),
                    TwinTab("既存", kDocument, UNITTAB_FILES, MENU_STANDARDDOCS),
                });
}

// Tabs come first. TypeSheet (a menu sheet) and UnitSheet (a mark sheet) both read Parts, and
// StandardSheet and FileSheet both read Files. Both panes are made with 4, where the
// ordinary-building note uses 2.
void KubunNote::CreateSheets(TSheetInfo* layouts, TMenuControl* strip) {
    BuildMenuTabs(strip);
    ProgramSheet = CreateMenuSheet(layouts, 0, Programs);
    TypeSheet = CreateMenuSheet(layouts, 6, Parts);
    SiteSheet = CreateMenuSheet(layouts, 7, Lands);
    OneBuildingSheet = CreateMenuSheet(layouts, 9, Towers);
    UnitSheet = CreateMarkSheet(layouts, 11, Parts);
    StandardSheet = CreateMarkSheet(layouts, 4, Files);
    ProgramListSheet = CreateMenuSheet(layouts, 5, ProgramLists);
    FileSheet = CreateMarkSheet(layouts, 12, Files);
    AttrPane = CreateAttrPane(4);
    MemoPane = CreateMemoPane(4);
}

// The old tab is left first, with both panes named. Pane tabs fall to the default branch and leave
// sheet null. Program and program-list tabs keep the count at 0.
void KubunNote::ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) {
    LeaveSheet(oldTab, {AttrPane, MemoPane});

    const int m = newTab.MenuIndex;
    int count = 0;
    TBSheet* sheet = nullptr;
    switch (newTab.Kind) {
        case UNITTAB_PROGRAMS:
            Programs->MenuIndex = static_cast<WORD>(m);
            ProgramSheet->SetSheetData(Programs);
            sheet = ProgramSheet;
            break;
        case UNITTAB_FILES:
        case UNITTAB_RUNFILES: {
            // The menu index is set on the shared file source before the sheet is attached, so the
            // row count taken below already reflects the new menu. The standard-documents menu
            // gets StandardSheet; every other file menu gets FileSheet. Marks are cleared on each
            // entry.
            Files->SetMenuIndex(m);
            TMarkSheet* files = m == MENU_STANDARDDOCS ? StandardSheet : FileSheet;
            files->SetSheetData(Files);
            files->ResetMark();
            count = Files->GetRowCount();
            sheet = files;
            break;
        }
        case UNITTAB_PROGRAMLIST:
            ProgramLists->SetMenuIndex(m);
            ProgramListSheet->SetSheetData(ProgramLists);
            sheet = ProgramListSheet;
            break;
        case UNITTAB_TYPES:
        case UNITTAB_UNITS:
            // Parts takes the menu index before the row count is read. The units menu shows the
            // mark sheet with its marks cleared; any other menu of these kinds shows the type
            // sheet.
            Parts->MenuIndex = static_cast<WORD>(m);
            if (m == MENU_UNITS) {
                UnitSheet->SetSheetData(Parts);
                UnitSheet->ResetMark();
                sheet = UnitSheet;
            } else {
                TypeSheet->SetSheetData(Parts);
                sheet = TypeSheet;
            }
            count = Parts->GetRowCount();
            break;
        case UNITTAB_SITE:
            SiteSheet->SetSheetData(Lands);
            sheet = SiteSheet;
            count = Lands->GetRowCount();
            break;
        case UNITTAB_ONEBUILDINGS:
            OneBuildingSheet->SetSheetData(Towers);
            sheet = OneBuildingSheet;
            count = Towers->GetRowCount();
            break;
        default:
            break;
    }

    // The attributes pane shows for MENU_ATTRIBUTES, the memo pane for MENU_MEMO, and no pane
    // otherwise.
    ShowSheet(sheet, newTab,
              m == MENU_ATTRIBUTES ? static_cast<owl::TWindow*>(AttrPane)
              : m == MENU_MEMO     ? static_cast<owl::TWindow*>(MemoPane)
                                   : nullptr);
    SetPartCount(count);
}

// Acts on the cursor cell. File sheets are redrawn only when the file source's OpenItem returns
// non-zero. The site and one-building tabs redraw their own sheets by name. Type and unit tabs
// redraw the current sheet.
void KubunNote::OpenItem() {
    if (!Sheet) return;
    CELL c = CurrentSheet()->GetCell();
    const int menu = GetSelTabMenu();
    switch (GetSelTabKind()) {
        case UNITTAB_PROGRAMS:
            Programs->OpenItem(&c, this);
            break;
        case UNITTAB_FILES:
        case UNITTAB_RUNFILES:
            if (Files->OpenItem(&c, this)) Sheet->Invalidate(true);
            break;
        case UNITTAB_PROGRAMLIST:
            if (menu == MENU_APPLICATIONS) {
                Files->RunRegistrationProgram(this, 3, &c);
            } else if (menu == MENU_STANDARDDOCS) {
                // For standard documents the program runs through RunOlvik. File list 3 is then
                // read again unless its mode is 2.
                RunOlvik(this, 17, c.row, c.col, 4);
                if (Files->Lists[3]->mode != 2) Files->Lists[3]->_ReadList();
            }
            break;
        case UNITTAB_TYPES:
        case UNITTAB_UNITS:
            Parts->OpenItem(&c, this);
            Sheet->Invalidate(true);
            break;
        case UNITTAB_SITE:
            Lands->OpenItem(&c, this);
            SiteSheet->Invalidate(true);
            break;
        case UNITTAB_ONEBUILDINGS:
            Towers->OpenItem(&c, this);
            OneBuildingSheet->Invalidate(true);
            break;
        default:
            break;
    }
}

// Returns the cursor row when it lies inside the current sheet's source, and -1 otherwise. For
// example, with 4 rows a cursor on row 4 gives -1.
int KubunNote::CursorRow() {
    if (!Sheet) return -1;
    TSheetData* source = SourceOf(Sheet);
    const int row = CurrentSheet()->GetCell().row;
    return source && row >= 0 && row < source->GetRowCount() ? row : -1;
}

// Builds the row list for the host selection and returns the host's selected-part count; callers
// stop when it is 0. With no mark and no valid cursor it returns 0 without touching the host.
int KubunNote::MarkToHostSelection() {
    const int kind = GetSelTabKind();
    const int menu = GetSelTabMenu();
    std::vector<DWORD> rows;
    // Reads every mark of a sheet; GetMarkCell is called only when the count is positive.
    auto marked = [](TMarkSheet* sheet) {
        const int n = sheet->GetMarkCnt();
        std::vector<CELL> cells(static_cast<size_t>(n));
        if (n > 0) sheet->GetMarkCell(n, cells.data(), 3);
        return cells;
    };
    // Units menu on the units tab: marked rows with consecutive repeats merged. For example, cells
    // on rows 2, 2 and 5 give rows 2 and 5. An empty mark set hands an empty list to the host
    // rather than the cursor row.
    if (kind == UNITTAB_UNITS && menu == MENU_UNITS) {
        for (const CELL& c : marked(UnitSheet))
            if (rows.empty() || rows.back() != static_cast<DWORD>(c.row))
                rows.push_back(static_cast<DWORD>(c.row));
    } else if (kind == UNITTAB_RUNFILES && menu != MENU_STANDARDDOCS) {
        // On run-file tabs other than standard documents, every marked cell is passed with no
        // merging.
        for (const CELL& c : marked(FileSheet)) rows.push_back(static_cast<DWORD>(c.row));
    } else {
        const int row = CursorRow();
        if (row < 0) return 0;
        rows.push_back(static_cast<DWORD>(row));
    }
    XS_KarvoData host;
    host.SetSelMark(rows.data(), static_cast<int>(rows.size()));
    return host.GetSelPartCnt();
}

// Sets *rows to a new array that the caller frees with delete[], and returns its length. *rows
// stays null when it returns 0. The array has one extra zeroed slot after the rows. The units tab
// with marks gives the marked rows with adjacent repeats merged. Any other case gives the current
// sheet's cursor row when it lies in range.
int KubunNote::GetSelectedRows(int kind, int menu, TMarkSheet* unitSheet, TBSheet* current, short** rows) {
    *rows = nullptr;
    std::vector<short> out;
    if (kind == UNITTAB_UNITS && menu == MENU_UNITS && unitSheet && unitSheet->GetMarkCnt() > 0) {
        const int n = unitSheet->GetMarkCnt();
        std::vector<CELL> cells(static_cast<size_t>(n));
        unitSheet->GetMarkCell(n, cells.data(), 3);
        for (const CELL& c : cells)
            if (out.empty() || out.back() != c.row) out.push_back(c.row);
    } else if (current) {
        // Without a mark the cursor row is the one to act on, as the deletion does.
        TSheetData* source = SourceOf(current);
        const int row = static_cast<TMSheet*>(current)->GetCell().row;
        if (source && row >= 0 && row < source->GetRowCount()) out.push_back(static_cast<short>(row));
    }
    if (out.empty()) return 0;
    *rows = new short[out.size() + 1]();
    std::copy(out.begin(), out.end(), *rows);
    return static_cast<int>(out.size());
}

// Chooses a drawing code by tab, and runs only when the code is non-zero. Batch runs need a
// non-empty host selection; single runs need a valid cursor row. The negative flag flips the sign,
// so the direct-PDF run on drawings passes -103.
void KubunNote::RunDrawingOutput(bool batch, bool plotter, bool negative) {
    if (!Sheet) return;
    const int kind = GetSelTabKind();
    const int menu = GetSelTabMenu();
    int code = 0;
    if ((kind == UNITTAB_FILES || kind == UNITTAB_RUNFILES) && menu == MENU_DRAWINGS) {
        if (batch) {
            if (MarkToHostSelection() == 0) return;
            // Drawings file tab: 103 for a batch, 203 for a plotter batch, 3 for the cursor item.
            code = plotter ? 203 : 103;
        } else if (CursorRow() >= 0) {
            code = 3;
        }
    } else if ((kind == UNITTAB_TYPES || kind == UNITTAB_UNITS) && menu == MENU_UNITS) {
        if (batch) {
            if (MarkToHostSelection() == 0) return;
            // Units menu: 13 for a batch, 1 for the cursor item. The one-building tab below uses
            // 5.
            code = 13;
        } else if (CursorRow() >= 0) {
            code = 1;
        }
    } else if (kind == UNITTAB_ONEBUILDINGS && CursorRow() >= 0) {
        code = 5;
    }
    if (!code) return;
    CELL c = CurrentSheet()->GetCell();
    Files->RunDrawingProgram(this, negative ? -code : code, &c);
}

// Chooses the run by tab. The code parameter -1 keeps the run, 1 negates it, and any other value
// replaces it, but only once some run was chosen. For example, command 1035 on the units menu
// chooses 13 and passes 15. Direct PDF on the applications batch turns 105 into -105.
void KubunNote::RunDocumentOutput(bool batch, bool listFlag, int code) {
    if (!Sheet) return;
    const int kind = GetSelTabKind();
    const int menu = GetSelTabMenu();
    int run = 0;
    if ((kind == UNITTAB_FILES || kind == UNITTAB_RUNFILES) && menu == MENU_APPLICATIONS) {
        if (batch) {
            if (MarkToHostSelection() == 0) return;
            run = 105;
        } else if (CursorRow() >= 0) {
            run = 5;
        }
    } else if (kind == UNITTAB_PROGRAMLIST && menu == MENU_APPLICATIONS) {
        if (CursorRow() >= 0) run = 3;
    } else if ((kind == UNITTAB_TYPES || kind == UNITTAB_UNITS) && menu == MENU_UNITS) {
        if (batch) {
            if (MarkToHostSelection() == 0) return;
            // With the list flag (command 1033) a units batch uses 14 instead of 13.
            run = listFlag ? 14 : 13;
        } else if (CursorRow() >= 0) {
            run = 1;
        }
    } else if (kind == UNITTAB_ONEBUILDINGS && CursorRow() >= 0) {
        run = 7;
    }
    if (!run) return;
    const int passed = code == 1 ? -run : code == -1 ? run : code;
    CELL c = CurrentSheet()->GetCell();
    Files->RunRegistrationProgram(this, passed, &c);
}

// Prints only when the tab is a sheet kind and the shown sheet is a TPrintSheet. Pane tabs are
// passed over.
void KubunNote::PrintCurrentSheet() {
    switch (GetSelTabKind()) {
        case UNITTAB_PROGRAMS:
        case UNITTAB_FILES:
        case UNITTAB_PROGRAMLIST:
        case UNITTAB_TYPES:
        case UNITTAB_SITE:
        case UNITTAB_ONEBUILDINGS:
        case UNITTAB_UNITS:
        case UNITTAB_RUNFILES:
            if (auto* printable = dynamic_cast<TPrintSheet*>(Sheet)) PrintSheet(printable, this);
            break;
        default:
            break;
    }
}

// Enablement follows the current tab. Delete and print are on for every sheet kind but off on
// program and pane tabs. The unit-only commands need the units menu on the type or unit tabs.
// Plotter and drawing PDF need a drawings file tab, and document PDF an applications file tab. Any
// id not listed is enabled.
bool KubunNote::CommandEnabled(unsigned id) {
    const int kind = GetSelTabKind();
    const int menu = GetSelTabMenu();
    const bool fileRuns = kind == UNITTAB_FILES || kind == UNITTAB_RUNFILES;
    const bool units = (kind == UNITTAB_TYPES || kind == UNITTAB_UNITS) && menu == MENU_UNITS;
    switch (id) {
        case 1011:
        case 1040:
            return fileRuns || kind == UNITTAB_PROGRAMLIST || kind == UNITTAB_TYPES || kind == UNITTAB_SITE ||
                   kind == UNITTAB_ONEBUILDINGS || kind == UNITTAB_UNITS;
        case 1012:
            return fileRuns || kind == UNITTAB_PROGRAMLIST;
        case 1020:
            return (fileRuns && menu == MENU_DRAWINGS) || units || kind == UNITTAB_ONEBUILDINGS;
        case 1030:
        case 1161:
            return (fileRuns && menu == MENU_APPLICATIONS) || units || kind == UNITTAB_ONEBUILDINGS;
        case 1021:
        case 1031:
        case 1033:
        case 1035:
        case 1013:
        case 1162:
            return units;
        case 1022:
        case 1024:
        case 1165:
            return fileRuns && menu == MENU_DRAWINGS;
        case 1032:
        case 1166:
            return fileRuns && menu == MENU_APPLICATIONS;
        default:
            return true;
    }
}

// The database is fetched once, for the commands that take it. Focus returns to a live sheet after
// every command.
void KubunNote::CmCommand(WPARAM id) {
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
            if (SETKUBUNATTRDLG(this) && AttrPane) AttrPane->Refresh();
            break;
        case 1011:
            // Deletion goes to the sheet as a Delete key press, so it takes the same path as the
            // key typed on the sheet.
            if (Sheet) ::SendMessage(Sheet->GetHandle(), WM_KEYDOWN, VK_DELETE, 0);
            break;
        case 1012:
            Files->EditList(this);
            if (Sheet) Sheet->Invalidate(true);
            break;
        case 1013:
            // The push and pop bracket the sort, so help context 81399 applies only while it runs.
            // The pop comes after the sort whatever ZRSORT returns.
            WINSHELPPUSH(81399);
            if (ZRSORT(5, db, this) && Sheet) Sheet->Invalidate(true);
            WINSHELPPOP();
            break;
        case 1020:
            // Command 1020 runs the cursor item. Commands 1021 and 1022 run the marked batch, and
            // 1024 runs the same batch for the plotter.
            RunDrawingOutput(false, false, false);
            break;
        case 1021:
        case 1022:
            RunDrawingOutput(true, false, false);
            break;
        case 1023:
            ZRPRINTERJKN(0, this);
            break;
        case 1024:
            RunDrawingOutput(true, true, false);
            break;
        case 1025:
            ExtDornekPlotterSet(this);
            break;
        case 1030:
            // Command 1030 runs the cursor item. Commands 1031 and 1032 run a batch, 1033 a listed
            // batch, and 1035 passes code 15 in place of the chosen run.
            RunDocumentOutput(false, false, -1);
            break;
        case 1031:
        case 1032:
            RunDocumentOutput(true, false, -1);
            break;
        case 1033:
            RunDocumentOutput(true, true, -1);
            break;
        case 1034:
            ZRPRINTERJKN(1, this);
            break;
        case 1035:
            RunDocumentOutput(true, false, 15);
            break;
        case 1040:
            PrintCurrentSheet();
            break;
        case 1041:
            ZRPRINTOUT(db, 2, 0, 0, this);
            break;
        case 1050:
            ZRCALCJKN(db, this);
            break;
        case 1051:
            ZRTITLEJKN(1, db, this);
            break;
        case 1052:
            ZRZTITLEJKN(1, db, this);
            break;
        case 1053:
            ZRPLACEJKN(1, db, this);
            break;
        case 1054:
            ZRTATEMONOJKN(1, db, this);
            break;
        case 1055:
            ZRHEIMENJKN(1, db, this);
            break;
        case 1056:
            ZRQSEKIJKN(db, this);
            break;
        case 1057:
            ZRLNDJKN(1, db, this);
            break;
        case 1058:
            buildingnote::EditFormList(this, "KRegsMenu", "ZrTempK.INI", 80589);
            break;
        case 1059:
            buildingnote::EditFormList(this, "URegsMenu", "UserTemp.INI", 80097);
            break;
        case 1100:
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
        case 1162:
            // The id picks the mode inside OnlineApplication.
            OnlineApplication(static_cast<unsigned>(id));
            break;
        case 1163:
            OnlineAdjustment();
            break;
        case 1164:
            EditRealEstateNumbers();
            break;
        case 1165:
        case 1166:
            DirectPdfOutput(static_cast<unsigned>(id));
            break;
        case 1167:
            ShowPdfInfoDlg(this, 3);
            break;
        case 1168:
            ShowOnlineTypeDlg(this, 3);
            break;
        default:
            break;
    }
    if (Sheet && Sheet->IsWindow()) Sheet->SetFocus();
}

// Needs a valid cursor row even when marks are used. The one-building tab sends mode 7. The units
// menu sends mode 1 for command 1161, or mode 15 with the selected rows for command 1162. Other
// tabs send nothing.
void KubunNote::OnlineApplication(unsigned id) {
    const int row = CursorRow();
    if (row < 0) return;
    const int kind = GetSelTabKind();
    const int menu = GetSelTabMenu();
    int mode = 0;
    std::vector<int> rows;
    if (kind == UNITTAB_ONEBUILDINGS) {
        mode = 7;
    } else if ((kind == UNITTAB_TYPES || kind == UNITTAB_UNITS) && menu == MENU_UNITS) {
        if (id == 1162) {
            short* marked = nullptr;
            // The array from GetSelectedRows is copied into rows and freed at once. An empty
            // result stops the command.
            const int n = GetSelectedRows(kind, menu, UnitSheet, Sheet, &marked);
            rows.assign(marked, marked + n);
            delete[] marked;
            if (rows.empty()) return;
            mode = 15;
        } else {
            mode = 1;
        }
    } else {
        return;
    }
    const CELL c = CurrentSheet()->GetCell();
    buildingnote::OnlineApplicationData(this, 3, c.row, c.col, mode, std::move(rows));
}

void KubunNote::OnlineAdjustment() { buildingnote::OnlineAttachmentAdjustment(this, 3); }

// Messages for GetPdfName results 1 to 5; texts 1, 3, 4 and 5 contain a %s. Any other result gives
// null, and no message is shown.
const char* PdfNameMessage(int result) {
    switch (result) {
        case 1:
            return "作成PDFファイルの名称が正しくありません。\n\n指定名：%s\n\n第一水準、第二水準以外の文字、全半角スペース、または次の文字を含むファイルは作成できません。\n　半角文字　\"#&'()=^~\\|`:;*+,<>/?\n　全角文字　―～∥－￠￡￢";
        case 2:
            return "作成PDFファイルの名称がカウントアップできず正しくありません。";
        case 3:
            return "作成PDFファイルの保管先フォルダを作成できませんでした。\n\n指定名：%s\n\n設定を確認ください。";
        case 4:
            return "作成PDFファイルのファイル名が構成できませんでした。\n\n指定名：%s\n\n設定を確認ください。";
        case 5:
            return "作成PDFファイルのファイルフルパスが長すぎます。\n\n指定名：%s\n\n設定を確認ください。";
        default:
            return nullptr;
    }
}

// Command 1165 outputs drawings and 1166 documents.
void KubunNote::DirectPdfOutput(unsigned id) {
    const bool drawings = id == 1165;
    // The title of the first marked file of the list is the document's name.
    std::string name;
    {
        // The list name comes from the FileName section of the host INI, key KCadFile or
        // KRegsFile, with ZrCadKdt or ZrRegsK as the default. The buffer is cut to the length the
        // call returns.
        std::string listName(1024, '\0');
        listName.resize(XGETPRIVATEPROFILESTRING("FileName", drawings ? "KCadFile" : "KRegsFile",
                                                 drawings ? "ZrCadKdt" : "ZrRegsK", listName.data(),
                                                 static_cast<DWORD>(listName.size())));
        FLMAN list(HostFolder(XS_PATH_BINDER).c_str(), listName.c_str(), 0);
        list._ReadList();
        // The first marked row of FileSheet gives the title. Without a mark the name stays empty.
        if (FileSheet && FileSheet->GetMarkCnt() > 0) {
            CELL first{};
            FileSheet->GetMarkCell(1, &first, 3);
            if (const char* title = list.GetTitle(first.row)) name = title;
        }
    }
    char out[MAX_PATH] = {};
    const int result = GetPdfName(3, name.c_str(), out);
    // Result 0 stores out as PATH, and -1 stores an empty PATH. Any other result goes to the
    // message below.
    if (result == -1 || result == 0) {
        // The programs started read the path and the switch back: a refused
        // write stops the command before a program starts on old values.
        if (!SettingStored(this, XWRITEPRIVATEPROFILESTRING("PDF", "PATH", result == 0 ? out : "") != FALSE,
                           "PDF", "PATH"))
            return;
        // ACTIVE stays 1 only while this object is on. If the write was refused, no run starts.
        PdfActive active(this);
        if (!active.On()) return;
        if (drawings)
            RunDrawingOutput(true, false, true);
        else
            RunDocumentOutput(true, false, 1);
        // End() reports a refused reset, and the destructor then writes nothing more.
        active.End();
        return;
    }
    // The message is shown with out as its text argument, under the direct-PDF title, with a stop
    // icon.
    if (const char* text = PdfNameMessage(result)) Message(this, text, out, "ダイレクトPDF出力", MB_OK | MB_ICONSTOP);
}

// Passes the unit kind and its two texts to the shared editor.
int KubunNote::EditRealEstateNumbers() {
    return buildingnote::EditRealEstateNumbers(this, 2, ZR_KIND_UNIT, "専有建物", "専有建物が存在しません");
}

// Creates the note on the heap; nothing in this file keeps the pointer.
KubunNote* CreateKubunNote(owl::TWindow* parent) { return new KubunNote(parent); }

// Exported with C linkage. If the binder data fails the version check with 212, no window is made.
// The building database is fetched before the note is constructed.
extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent) {
    return CreateNoteChild(noteId, 18, [&]() -> owl::TWindow* {
        if (!CheckBinderDataVersion(parent, 212)) return nullptr;
        unitnote::FetchBuildingDatabase();
        return CreateKubunNote(parent);
    });
}
