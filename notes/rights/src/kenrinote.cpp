// The rights note window: the heading, the five sources, the tab strip from
// the binder's program blocks, the five sheets and the attribute pane, the
// tab changes, opening the cursor item, the jump to the host's selected part,
// the cursor part and the marked parts handed to the host.
#include "rightsnote/kenrinote.h"

#include <vector>

#include "binderdata.h"
#include "hostenv/hostenv.h"
#include "jobinfo.h"
#include "notefw/launch.h"
#include "notefw/notedraw.h"
#include "notefw/notesetup.h"
#include "notefw/printsheet.h"
#include "owl/module.h"
#include "partmenus.h"
#include "rightsnote/menus.h"
#include "win/winapi.h"

using rightsnote::MENU_ALLPARTS;
using rightsnote::MENU_APPLICATIONS;
using rightsnote::MENU_ATTRIBUTES;
using rightsnote::MENU_STANDARDDOCS;

namespace {


// Registers, under the module name "rightsnote", a callback that adds the menu built by
// RightsNoteMenu(); LoadNoteMenu later loads that menu by its template name "RIGHTSNOTE".
const owl::TResources kResources("rightsnote", [](owl::TResources& r) { r.Menu(RightsNoteMenu()); });

// A function-local static, so it is built on the first call and lives until program exit; every
// note gets the address of this one module from its constructor.
owl::TModule& RightsModule() {
    static owl::TModule module("rightsnote", false, false);
    return module;
}

}  // namespace

// The five sources are allocated here and owned by the note until the destructor. The heading's %s
// is filled with the binder's name, which gives "権利ノート:見本町権利" for the test sample.
KenriNote::KenriNote(owl::TWindow* parent) : TNote(parent, 5, &RightsModule()) {
    SetBinderHeading("権利ノート:%s");
    Programs = new rightsnote::TSheetData_StdProgram;
    Parts = new rightsnote::TSheetData_PartData;
    Registry = new rightsnote::TSheetData_ToukiboData;
    Files = new rightsnote::TSheetData_Flman;
    ProgramLists = new rightsnote::TSheetData_Olvik;
}

// Frees the five sources the constructor allocated; nothing else in this class deletes them.
KenriNote::~KenriNote() {
    delete Programs;
    delete Parts;
    delete Registry;
    delete Files;
    delete ProgramLists;
}

// The jump selects a tab and a sheet, so it runs after the base set-up rather than before it.
void KenriNote::SetupWindow() {
    TNote::SetupWindow();
    JumpToSelectedPart();
}

void KenriNote::CleanupWindow() { TNote::CleanupWindow(); }

// The flag is ignored, so the same "RIGHTSNOTE" menu is loaded either way.
HMENU KenriNote::LoadNoteMenu(bool) { return LoadMenuWithAutoSave("RIGHTSNOTE"); }

// The buffer has room for 260 chars; the name written into it ends in RIGHTSNOTE.INI.
bool KenriNote::GetIniFileName(char path[260]) { return NoteIniFileName(path, "RIGHTSNOTE.INI"); }

// Rebuilds the strip from nothing. It adds the attribute tab and a break, then one pair of tabs
// per program block, then the fixed tail. A binder with three blocks gives 15 tabs, and one with
// no blocks gives 9.
void KenriNote::BuildMenuTabs(TMenuControl* strip) {
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    XMENUSETUPTBL(bd);
    strip->Clear();
    // Every tab is light grey: the rights note reads no tab colours.
    AddMenuTabs(strip, nullptr,
                {{"現場属性", TMenuTab::NewRow, TMenuTab::Wide, 0, MENUTAB_DEFAULT_KIND, MENU_ATTRIBUTES},
                 TabBreak()});
    const XMenuProgram blocks(bd, 0);
    // Block i gives a main tab that lists its programs and a twin "既存" tab that lists its parts.
    // Both carry menu index i. Only block RIGHTS_REGISTRY_BLOCK points its twin at the
    // registry-book sheet.
    for (int i = 0; i < blocks.GetBlkCnt(); ++i)
        AddMenuTabs(
            strip, nullptr,
            {MainTab(blocks.GetBlkTitle(i), 0, RIGHTSTAB_PROGRAMS, i),
             TwinTab("既存", 0, i == RIGHTS_REGISTRY_BLOCK ? RIGHTSTAB_REGISTRY : RIGHTSTAB_PARTS, i)});
    // The fixed tail holds the all-parts list (MENU_ALLPARTS), the applications list
    // (MENU_APPLICATIONS), and the standard-document program list with its twin document list,
    // both under MENU_STANDARDDOCS.
    AddMenuTabs(strip, nullptr,
                {
                    TabBreak(),
                    {"総合既存", TMenuTab::Beside, TMenuTab::Wide, 0, RIGHTSTAB_PARTS, MENU_ALLPARTS},
                    TabBreak(),
                    TabBreak(),
                    {"申請書既存", TMenuTab::Beside, TMenuTab::Normal, 0, RIGHTSTAB_FILES, MENU_APPLICATIONS},
                    MainTab("定型文書", 0, RIGHTSTAB_PROGRAMLIST, MENU_STANDARDDOCS),
                    TwinTab("既存", 0, RIGHTSTAB_FILES, MENU_STANDARDDOCS),
                });
}

// The strip is built first. PartSheet and RegistrySheet are mark sheets, whose marked rows
// MarkToHostSelection reads. The other three are plain menu sheets.
void KenriNote::CreateSheets(TSheetInfo* layouts, TMenuControl* strip) {
    BuildMenuTabs(strip);
    ProgramSheet = CreateMenuSheet(layouts, 0, Programs);
    PartSheet = CreateMarkSheet(layouts, 1, Parts);
    RegistrySheet = CreateMarkSheet(layouts, 2, Registry);
    FileSheet = CreateMenuSheet(layouts, 4, Files);
    ProgramListSheet = CreateMenuSheet(layouts, 5, ProgramLists);
    AttrPane = CreateAttrPane(8);
}

// Rebinds one shared source to one shared sheet per tab kind. Part, registry and file tabs report
// their row count through SetPartCount; the other tabs report 0. The attribute tab has the default
// kind, so it shows no sheet and only the attribute pane.
void KenriNote::ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) {
    LeaveSheet(oldTab, {AttrPane});

    const int m = newTab.MenuIndex;
    int count = 0;
    TBSheet* sheet = nullptr;
    switch (newTab.Kind) {
        case RIGHTSTAB_PROGRAMS:
            Programs->MenuIndex = static_cast<WORD>(m);
            ProgramSheet->SetSheetData(Programs);
            sheet = ProgramSheet;
            break;
        case RIGHTSTAB_PARTS:
            Parts->MenuIndex = static_cast<WORD>(m);
            PartSheet->SetSheetData(Parts);
            // One PartSheet serves every block's part list, so marks left from the previous list
            // are cleared.
            PartSheet->ResetMark();
            count = Parts->GetRowCount();
            sheet = PartSheet;
            break;
        case RIGHTSTAB_REGISTRY:
            // The registry groups are re-read on each visit, whereas the program and part sources
            // only switch their menu index.
            Registry->Refresh();
            RegistrySheet->SetSheetData(Registry);
            RegistrySheet->ResetMark();
            count = Registry->GetRowCount();
            sheet = RegistrySheet;
            break;
        case RIGHTSTAB_FILES:
            Files->SetMenuIndex(m);
            FileSheet->SetSheetData(Files);
            count = Files->GetRowCount();
            sheet = FileSheet;
            break;
        case RIGHTSTAB_PROGRAMLIST:
            ProgramLists->SetMenuIndex(m);
            ProgramListSheet->SetSheetData(ProgramLists);
            sheet = ProgramListSheet;
            break;
        default:
            break;
    }
    // The attribute pane is passed only for the attribute tab's menu index; every other tab hides
    // it.
    ShowSheet(sheet, newTab, m == MENU_ATTRIBUTES ? AttrPane : nullptr, ShowOnly);
    SetPartCount(count);
}

// Does nothing while no sheet is shown. Otherwise the cursor cell goes to the source of the
// selected tab's kind.
void KenriNote::OpenItem() {
    if (!Sheet) return;
    CELL c = CurrentSheet()->GetCell();
    switch (GetSelTabKind()) {
        case RIGHTSTAB_PROGRAMS:
            Programs->OpenItem(&c, this);
            break;
        case RIGHTSTAB_PARTS:
            Parts->OpenItem(&c, this);
            break;
        case RIGHTSTAB_REGISTRY:
            Registry->OpenItem(&c, this);
            break;
        case RIGHTSTAB_FILES:
            // A successful open reloads the document list, so the sheet is repainted.
            if (Files->OpenItem(&c, this)) Sheet->Invalidate(true);
            break;
        case RIGHTSTAB_PROGRAMLIST:
            // The program list runs through the Files source with mode 18. RunOlvikProgram then
            // re-reads the standard-document list, because any mode other than 258 reloads
            // Standards.
            if (GetSelTabMenu() == MENU_STANDARDDOCS) Files->RunOlvikProgram(this, 18, &c);
            break;
        default:
            break;
    }
}

// Only the part and registry tabs have a cursor part; any other tab gives 0. On the registry
// sheet, cursor column c reads group slot c+1.
DWORD KenriNote::GetCurrentPartNo() {
    switch (GetSelTabKind()) {
        case RIGHTSTAB_PARTS: {
            CELL c = PartSheet->GetCell();
            return Parts->GetPartNo(&c);
        }
        case RIGHTSTAB_REGISTRY: {
            CELL c = RegistrySheet->GetCell();
            return Registry->GetPartNo(&c);
        }
        default:
            return 0;
    }
}

// Collects the part numbers of the marked cells and hands them to the host, even when there are
// none. It returns how many were handed. Cells without a part are dropped. For example, marking
// registry rows 0 and 2 of the sample hands only part 1, because row 2's slot is empty.
int KenriNote::MarkToHostSelection() {
    std::vector<DWORD> parts;
    const int kind = GetSelTabKind();
    if (kind == RIGHTSTAB_PARTS || kind == RIGHTSTAB_REGISTRY) {
        TMarkSheet* sheet = kind == RIGHTSTAB_PARTS ? PartSheet : RegistrySheet;
        const int n = sheet->GetMarkCnt();
        // A non-positive mark count leaves the vector empty, and GetMarkCell is not called.
        std::vector<CELL> cells(static_cast<size_t>(n > 0 ? n : 0));
        if (n > 0) sheet->GetMarkCell(n, cells.data(), 3);
        for (const CELL& c : cells) {
            const DWORD part = kind == RIGHTSTAB_PARTS ? Parts->GetPartNo(&c) : Registry->GetPartNo(&c);
            if (part) parts.push_back(part);
        }
        XS_KarvoData().SetSelPart(parts.data(), static_cast<int>(parts.size()));
    }
    // The message also appears on tabs without marks, because parts stays empty there.
    if (parts.empty()) ErrorMessage("マークして下さい。");
    return static_cast<int>(parts.size());
}

// Prints only on the five sheet tabs, and only when the shown sheet is a TPrintSheet; the
// attribute tab prints nothing.
void KenriNote::PrintCurrentSheet() {
    switch (GetSelTabKind()) {
        case RIGHTSTAB_PROGRAMS:
        case RIGHTSTAB_PARTS:
        case RIGHTSTAB_REGISTRY:
        case RIGHTSTAB_FILES:
        case RIGHTSTAB_PROGRAMLIST:
            if (auto* printable = dynamic_cast<TPrintSheet*>(Sheet)) PrintSheet(printable, this);
            break;
        default:
            break;
    }
}

// Looks at the host's first selected part. If its program is one of the three registry programs
// starting at FIRST_REGISTRY_PROGRAM, it searches the re-read groups, slots 0 to 5, for that part.
// A hit selects the registry tab at the group's row and at column slot-1, since sheet column c
// shows slot c+1, and then clears the host's selection. Any other part goes to ShowPartOfItsMenu.
void KenriNote::JumpToSelectedPart() {
    XS_KarvoData host;
    if (host.GetSelPartCnt() < 1) return;
    const DWORD part = host.GetSelPart(0);
    XCooWins wins(host.GetBCooNs());
    const int program = wins.GetProgramNo(part);
    if (program >= rightsnote::FIRST_REGISTRY_PROGRAM && program <= rightsnote::FIRST_REGISTRY_PROGRAM + 2) {
        Registry->Refresh();
        XMenuPart& groups = *Registry->Parts;
        const int rows = Registry->GetRowCount();
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col <= 5; ++col) {
                if (groups.GetBGrpPartNo(row, col) != part) continue;
                SelectTab(RIGHTSTAB_REGISTRY, RIGHTS_REGISTRY_BLOCK, row, col - 1);
                host.SetSelPart(nullptr, 0);
                break;
            }
        }
        return;
    }
    ShowPartOfItsMenu(part, RIGHTSTAB_PARTS);
}
