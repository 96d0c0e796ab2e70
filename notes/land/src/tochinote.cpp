// The land note window: the half-width rule of the host setting, the heading,
// the six sources and sheets and the two panes, the tool-bar buttons, the
// menus, the tab changes, opening the cursor item, the parts under the cursor
// and the marked parts, the new-binder defaults and the jump to the part the
// host has selected.
#include "landnote/tochinote.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "binderdata.h"
#include "hostenv/hostenv.h"
#include "jobinfo.h"
#include "landnote/heiban.h"
#include "landnote/sketch.h"
#include "landnote/toolcells.h"
#include "notefw/atoms.h"
#include "notefw/launch.h"
#include "notefw/printsheet.h"
#include "owl/module.h"
#include "partmenus.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

// NewBinderDefaults runs this command to open the attribute dialog.
constexpr int kAttrDialog = 1010;

}  // namespace

// The module's own resources (menus and dialogs), registered under its name.
owl::TModule& LandModule() {
    // A function-local static is built on the first call and shared by the note, its sheets and
    // the sketch pane.
    static owl::TModule module("landnote", false, false);
    return module;
}


TochiNote::TochiNote(owl::TWindow* parent) : TNote(parent, 1, &LandModule()) {
    // The half-width atom is rebuilt from the profile value HALF, which the destructor writes
    // back.
    DeleteAtomOnce("HANKAKU_ACTION");
    if (XGETPRIVATEPROFILEINT("MAKECALS", "HALF", 0) != 0) GlobalAddAtom("HANKAKU_ACTION");
    Attr.Style |= WS_CLIPCHILDREN;
    SetBinderHeading("土地ノート:%s");

    // The note owns the six sources and deletes them in the destructor. The program source gets
    // the land tool cells, so its empty cells show and run the tools.
    Programs = new TSheetData_StdProgram;
    Programs->ToolCells = &LandToolCells();
    Parts = new TSheetData_PartData;
    Parcels = new TSheetData_KaData;
    Documents = new TSheetData_Flman;
    Applications = new TSheetData_Olvik;
    PlaneTable = new TSheetData_Heiban;
}

TochiNote::~TochiNote() {
    delete Programs;
    delete Parts;
    delete Parcels;
    delete Documents;
    delete Applications;
    delete PlaneTable;
    int half = 0;
    // The stored value is 1 only when the action atom exists and the sleep atom does not. A note
    // destroyed while a tool holds the sleep atom therefore stores 0.
    if (!GlobalFindAtom("HANKAKU_SLEEP") && GlobalFindAtom("HANKAKU_ACTION")) half = 1;
    // The next note starts from it; losing it loses only a preference.
    if (!XWRITEPRIVATEPROFILEINT("MAKECALS", "HALF", half)) PreferenceNotStored("MAKECALS", "HALF");
}

int TochiNote::GetGadgetId(int index) {
    // Indexes 0 and 4 give 0, indexes 1 to 3 give command ids, and every other index gives -1.
    switch (index) {
        case 0:
        case 4:
            return 0;
        case 1:
            return 1030;
        case 2:
            return 1251;
        case 3:
            return 1250;
        default:
            return -1;
    }
}

// The pen flag picks the pen variant of the menu.
HMENU TochiNote::LoadNoteMenu(bool pen) { return LoadMenuWithAutoSave(pen ? "LANDNOTE_PEN" : "LANDNOTE"); }

bool TochiNote::GetIniFileName(char path[260]) { return NoteIniFileName(path, "LANDNOTE.INI"); }

void TochiNote::CreateSheets(TSheetInfo* layouts, TMenuControl* strip) {
    // The tabs are built first. Parts and parcels get mark sheets, which SelectMarkedParts reads;
    // the other four get menu sheets. The second argument picks each sheet's layout.
    BuildMenuTabs(strip);
    ProgramSheet = CreateMenuSheet(layouts, 0, Programs);
    PartSheet = CreateMarkSheet(layouts, 1, Parts);
    ParcelSheet = CreateMarkSheet(layouts, 3, Parcels);
    DocumentSheet = CreateMenuSheet(layouts, 4, Documents);
    ApplicationSheet = CreateMenuSheet(layouts, 5, Applications);
    PlaneTableSheet = CreateMenuSheet(layouts, 10, PlaneTable);
    AttrPane = CreateAttrPane(1);
    MemoPane = CreateMemoPane(1);
}

// The pane tabs map to null, so PrintCurrentSheet prints nothing for them.
TBSheet* TochiNote::SheetOfKind(int kind) {
    switch (kind) {
        case LANDTAB_PROGRAMS:
            return ProgramSheet;
        case LANDTAB_PARTS:
            return PartSheet;
        case LANDTAB_PARCELS:
            return ParcelSheet;
        case LANDTAB_DOCUMENTS:
            return DocumentSheet;
        case LANDTAB_APPLICATIONS:
            return ApplicationSheet;
        case LANDTAB_PLANETABLE:
            return PlaneTableSheet;
        default:
            return nullptr;
    }
}

void TochiNote::ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) {
    // The old tab is left first, with the three panes passed along.
    LeaveSheet(oldTab, {Sketch, AttrPane, MemoPane});

    // On every change, each sheet is bound to its source again. Only the parts and parcels sheets
    // reset their marks, and parcels are re-read each time. Programs and applications leave the
    // part count at 0.
    const int m = newTab.MenuIndex;
    int count = 0;
    TBSheet* sheet = nullptr;
    switch (newTab.Kind) {
        case LANDTAB_PROGRAMS:
            Programs->MenuIndex = static_cast<WORD>(m);
            ProgramSheet->SetSheetData(Programs);
            sheet = ProgramSheet;
            break;
        case LANDTAB_PARTS:
            Parts->MenuIndex = static_cast<WORD>(m);
            PartSheet->SetSheetData(Parts);
            PartSheet->ResetMark();
            count = Parts->GetRowCount();
            sheet = PartSheet;
            break;
        case LANDTAB_PARCELS:
            Parcels->Refresh();
            ParcelSheet->SetSheetData(Parcels);
            ParcelSheet->ResetMark();
            count = Parcels->GetRowCount();
            sheet = ParcelSheet;
            break;
        case LANDTAB_DOCUMENTS:
            Documents->SetMenuIndex(m);
            DocumentSheet->SetSheetData(Documents);
            count = Documents->GetRowCount();
            sheet = DocumentSheet;
            break;
        case LANDTAB_APPLICATIONS:
            Applications->SetMenuIndex(m);
            ApplicationSheet->SetSheetData(Applications);
            sheet = ApplicationSheet;
            break;
        case LANDTAB_PLANETABLE:
            PlaneTableSheet->SetSheetData(PlaneTable);
            count = PlaneTable->GetRowCount();
            sheet = PlaneTableSheet;
            break;
        default:
            break;
    }

    // The sketch pane is made when first shown.
    owl::TWindow* pane = nullptr;
    // A pane is chosen only when the tab has no sheet, and the choice follows the menu index. Any
    // index other than the three pane menus shows neither a sheet nor a pane.
    if (!sheet)
        pane = m == LANDMENU_SKETCH       ? SketchPane()
               : m == LANDMENU_ATTRIBUTES ? static_cast<owl::TWindow*>(AttrPane)
               : m == LANDMENU_MEMO       ? static_cast<owl::TWindow*>(MemoPane)
                                          : nullptr;
    ShowSheet(sheet, newTab, pane, ShowOnly);
    SetPartCount(count);
    // The left-out plane-table files are reported every time this tab is entered.
    if (newTab.Kind == LANDTAB_PLANETABLE) TellLeftOutPlaneTableFiles();
}

void TochiNote::TellLeftOutPlaneTableFiles() {
    if (!PlaneTable) return;
    // Taking the names empties the list, so the same names are not reported twice.
    const std::vector<std::string> names = PlaneTable->List->TakeLeftOut();
    if (names.empty()) return;
    constexpr size_t kListed = 20;
    std::string text =
        "次の数値平板ファイルは名前が長すぎるため、一覧に表示していません"
        "（ファイルはそのまま残っています）。\n"
        "一覧に表示するには、拡張子を除く名前を20バイト（全角10文字）以内にしてください。\n\n";
    // At most 20 names are listed. With 23 names, for example, 20 lines are followed by "ほか3件".
    for (size_t i = 0; i < names.size() && i < kListed; ++i) text += names[i] + "\n";
    if (names.size() > kListed) text += "ほか" + std::to_string(names.size() - kListed) + "件\n";
    // The text always ends with "\n" at this point, so only that last line break is removed.
    text.pop_back();
    Box(text.c_str(), "数値平板既存リスト", MB_OK | MB_ICONEXCLAMATION);
}

void TochiNote::OpenItem() {
    // Programs, parts and parcels read their own sheet's cursor. The other three use the current
    // Sheet and do nothing when there is none.
    switch (GetSelTabKind()) {
        case LANDTAB_PROGRAMS: {
            CELL c = ProgramSheet->GetCell();
            Programs->OpenItem(&c, this);
            break;
        }
        case LANDTAB_PARTS: {
            CELL c = PartSheet->GetCell();
            Parts->OpenItem(&c, this);
            break;
        }
        case LANDTAB_PARCELS: {
            CELL c = ParcelSheet->GetCell();
            Parcels->OpenCell(&c, this);
            break;
        }
        case LANDTAB_DOCUMENTS: {
            if (!Sheet) break;
            CELL c = static_cast<TMSheet*>(Sheet)->GetCell();
            if (Documents->OpenItem(&c, this)) Sheet->Invalidate(true);
            break;
        }
        case LANDTAB_APPLICATIONS: {
            if (!Sheet) break;
            CELL c = static_cast<TMSheet*>(Sheet)->GetCell();
            // Both atoms are held only while the tool runs and are released at the end of this
            // case.
            TAtomScope sleep("HANKAKU_SLEEP");
            TAtomScope manager("RTMANFROMKARVO");
            const int m = GetSelTabMenu();
            // The current menu picks the mode passed to ExecOlvik: 0 for applications and 16 for
            // standard documents. Any other menu runs nothing.
            if (m == SHEETMENU_APPLICATIONS)
                Documents->ExecOlvik(this, 0, &c);
            else if (m == SHEETMENU_STANDARDDOCS)
                Documents->ExecOlvik(this, 16, &c);
            break;
        }
        case LANDTAB_PLANETABLE: {
            if (!Sheet) break;
            CELL c = static_cast<TMSheet*>(Sheet)->GetCell();
            if (PlaneTable->OpenItem(&c, this)) {
                Sheet->Invalidate(true);
                TellLeftOutPlaneTableFiles();
            }
            break;
        }
        default:
            break;
    }
}

// Outside the programs tab this gives 0. The program number is cut to 16 bits.
uint16_t TochiNote::GetCursorProgramNo() {
    if (GetSelTabKind() != LANDTAB_PROGRAMS) return 0;
    CELL c = ProgramSheet->GetCell();
    return static_cast<uint16_t>(Programs->GetProgramNo(&c));
}

DWORD TochiNote::GetCursorPartNo() {
    // Only the parts and parcels tabs have a part under the cursor; every other tab gives 0.
    switch (GetSelTabKind()) {
        case LANDTAB_PARTS: {
            CELL c = PartSheet->GetCell();
            return Parts->GetPartNo(&c);
        }
        case LANDTAB_PARCELS: {
            CELL c = ParcelSheet->GetCell();
            return Parcels->GetPartNo(&c);
        }
        default:
            return 0;
    }
}

int TochiNote::SelectMarkedParts(bool fromSketch) {
    std::vector<DWORD> parts;
    const int kind = GetSelTabKind();
    // On these tabs the host selection is always replaced, and an empty list clears it. Marked
    // rows whose part number is 0 are dropped.
    if (kind == LANDTAB_PARTS || kind == LANDTAB_PARCELS) {
        TMarkSheet* sheet = kind == LANDTAB_PARTS ? PartSheet : ParcelSheet;
        const int n = sheet->GetMarkCnt();
        std::vector<CELL> cells(static_cast<size_t>(n));
        if (n > 0) sheet->GetMarkCell(n, cells.data(), 3);
        for (const CELL& c : cells) {
            const DWORD part = kind == LANDTAB_PARTS ? Parts->GetPartNo(&c) : Parcels->GetPartNo(&c);
            if (part) parts.push_back(part);
        }
        XS_KarvoData().SetSelPart(parts.data(), static_cast<int>(parts.size()));
    } else if (fromSketch && SketchPartsInto(parts) > 0) {
        XS_KarvoData().SetSelPart(parts.data(), static_cast<int>(parts.size()));
    }
    // When no part is found, the "mark them" error is shown and 0 is returned.
    if (parts.empty()) ErrorMessage("マークして下さい。");
    return static_cast<int>(parts.size());
}

void TochiNote::PrintCurrentSheet() {
    TBSheet* sheet = SheetOfKind(GetSelTabKind());
    // Only a sheet that is a TPrintSheet is printed.
    if (auto* printable = dynamic_cast<TPrintSheet*>(sheet)) PrintSheet(printable, this);
}

void TochiNote::SetupWindow() {
    // The defaults are applied before the jump, and both run only after the base has set up the
    // note.
    TNote::SetupWindow();
    NewBinderDefaults();
    JumpToSelectedPart();
}

void TochiNote::NewBinderDefaults() {
    XS_KarvoData host;
    TBCooNs* bd = host.GetBCooNs();
    // The defaults apply only to a binder whose conditions are not yet set.
    if (!bd || bd->IsJyoukenSet()) return;
    // Host folders read whole: a long folder is never used cut.
    const std::string folder = HostFolder(XS_PATH_BINDER), menubnd = HostFolder(XS_PATH_MENUBND);
    if (folder.empty() || menubnd.empty()) return;
    std::error_code ec;
    // An existing Binder.jpr marks the binder as not new. A failed check leaves ec set and counts
    // as not existing.
    if (std::filesystem::exists(win::MapPath(folder + "\\Binder.jpr"), ec)) return;
    // The saved default conditions, with the binder's input mode.
    TochiSaveDiz(bd, this).Load();
    const std::string ini = menubnd + "\\menubnd.ini";
    // The attribute dialog opens only when IsNewOpenAttr in menubnd.ini is not 0 and attribute 126
    // is empty.
    if (GetPrivateProfileInt("LANDNOTE", "IsNewOpenAttr", 0, ini.c_str()) == 0) return;
    // The buffer is only tested for emptiness.
    char attr[40] = {};
    TBinderAttrData().GetString(126, attr, sizeof attr);
    if (attr[0] == '\0') CmCommand(kAttrDialog);
}

void TochiNote::JumpToSelectedPart() {
    XS_KarvoData host;
    // Only the first part of the host selection is used.
    if (host.GetSelPartCnt() < 1) return;
    const DWORD part = host.GetSelPart(0);
    TBCooNs* bd = host.GetBCooNs();
    XCooWins wins(bd);
    const int program = wins.GetProgramNo(part);
    // For programs 1 to 5 and 75, the part is looked for among the parcel groups, in entries 0 to
    // 5 of each row. The break ends only the entry loop, so later rows are still searched and the
    // last matching row is the one left selected.
    if ((program >= 1 && program <= 5) || program == 75) {
        Parcels->Refresh();
        XMenuPart& groups = *Parcels->Parts;
        const int rows = groups.GetBGrpRecCnt();
        for (int row = 0; row < rows; ++row) {
            for (int entry = 0; entry <= 5; ++entry) {
                if (groups.GetBGrpPartNo(row, entry) != part) continue;
                SelectTab(LANDTAB_PARCELS, XMENUSEARCHINDEX(0), row, entry - 1);
                // The host selection is cleared once the parcel row is shown.
                host.SetSelPart(nullptr, 0);
                break;
            }
        }
        return;
    }
    // Every other part is shown in its menu on the parts tab.
    ShowPartOfItsMenu(part, LANDTAB_PARTS);
}
