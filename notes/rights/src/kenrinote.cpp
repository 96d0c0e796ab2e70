// The rights note window: the heading, the five sources, the tab strip from
// the binder's program blocks, the five sheets and the attribute pane, the
// tab changes, opening the cursor item, the jump to the host's selected part,
// the cursor part and the marked parts handed to the host.
#include "rightsnote/kenrinote.h"

#include <cstdio>
#include <initializer_list>
#include <vector>

#include "binderdata.h"
#include "hostenv/hostenv.h"
#include "jobinfo.h"
#include "notefw/launch.h"
#include "notefw/notedraw.h"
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


const owl::TResources kResources("rightsnote", [](owl::TResources& r) { r.Menu(RightsNoteMenu()); });

owl::TModule& RightsModule() {
    static owl::TModule module("rightsnote", false, false);
    return module;
}

}  // namespace

KenriNote::KenriNote(owl::TWindow* parent) : TNote(parent, 5, &RightsModule()) {
    char attr[40] = {};
    TBinderAttrData().GetString(1, attr, sizeof attr);
    char heading[HeadingSize];
    std::snprintf(heading, sizeof heading, "権利ノート:%s", attr);
    SetStatusText(heading);
    Sheet = nullptr;
    Programs = new rightsnote::TSheetData_StdProgram;
    Parts = new rightsnote::TSheetData_PartData;
    Registry = new rightsnote::TSheetData_ToukiboData;
    Files = new rightsnote::TSheetData_Flman;
    ProgramLists = new rightsnote::TSheetData_Olvik;
}

KenriNote::~KenriNote() {
    delete Programs;
    delete Parts;
    delete Registry;
    delete Files;
    delete ProgramLists;
}

void KenriNote::SetupWindow() {
    TNote::SetupWindow();
    JumpToSelectedPart();
}

void KenriNote::CleanupWindow() { TNote::CleanupWindow(); }

HMENU KenriNote::LoadNoteMenu(bool) {
    HMENU menu = RightsModule().LoadMenu("RIGHTSNOTE");
    if (!menu) return nullptr;
    ShowAutoSaveMark(menu);
    return menu;
}

bool KenriNote::GetIniFileName(char path[260]) { return NoteIniFileName(path, "RIGHTSNOTE.INI"); }

void KenriNote::BuildMenuTabs(TMenuControl* strip) {
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    XMENUSETUPTBL(bd);
    strip->Clear();
    auto add = [&](const char* name, int layout, int width, int kind, int menu) {
        TMenuTab tab;
        tab.SetText(name, layout, width, RIGHTSTAB_COLOUR);
        tab.SetTarget(kind, menu);
        strip->Add(tab);
    };
    auto brk = [&] {
        TMenuTab tab;
        tab.SetBreak();
        strip->Add(tab);
    };
    add("現場属性", TMenuTab::NewRow, TMenuTab::Wide, MENUTAB_DEFAULT_KIND, MENU_ATTRIBUTES);
    brk();
    const XMenuProgram blocks(bd, 0);
    for (int i = 0; i < blocks.GetBlkCnt(); ++i) {
        add(blocks.GetBlkTitle(i), TMenuTab::NewRow, TMenuTab::Normal, RIGHTSTAB_PROGRAMS, i);
        add("既存", TMenuTab::Beside, TMenuTab::Narrow,
            i == RIGHTS_REGISTRY_BLOCK ? RIGHTSTAB_REGISTRY : RIGHTSTAB_PARTS, i);
    }
    brk();
    add("総合既存", TMenuTab::Beside, TMenuTab::Wide, RIGHTSTAB_PARTS, MENU_ALLPARTS);
    brk();
    brk();
    add("申請書既存", TMenuTab::Beside, TMenuTab::Normal, RIGHTSTAB_FILES, MENU_APPLICATIONS);
    add("定型文書", TMenuTab::NewRow, TMenuTab::Normal, RIGHTSTAB_PROGRAMLIST, MENU_STANDARDDOCS);
    add("既存", TMenuTab::Beside, TMenuTab::Narrow, RIGHTSTAB_FILES, MENU_STANDARDDOCS);
}

void KenriNote::CreateSheets(TSheetInfo* layouts, TMenuControl* strip) {
    BuildMenuTabs(strip);
    const owl::TRect r = NoteDraw->GetSheetRect();
    ProgramSheet = new TMenuSheet(this, r, layouts, 0, Programs);
    PartSheet = new TMarkSheet(this, r, layouts, 1, Parts);
    RegistrySheet = new TMarkSheet(this, r, layouts, 2, Registry);
    FileSheet = new TMenuSheet(this, r, layouts, 4, Files);
    ProgramListSheet = new TMenuSheet(this, r, layouts, 5, ProgramLists);
    for (owl::TWindow* w : std::initializer_list<owl::TWindow*>{ProgramSheet, PartSheet, RegistrySheet,
                                                                FileSheet, ProgramListSheet}) {
        w->Attr.Style &= ~WS_VISIBLE;
        w->Create();
    }
    AttrPane = new TAttrWin(this, r.left, r.top, r.right, r.bottom, 8);
    AttrPane->Attr.Style &= ~WS_VISIBLE;
    AttrPane->Attr.ExStyle |= WS_EX_STATICEDGE;
    AttrPane->Create();
}

void KenriNote::ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) {
    if (Sheet) {
        Sheet->Show(SW_HIDE);
        CELL cell = CurrentSheet()->GetCell();
        int xy[2];
        SwapCell(xy, &cell);
        oldTab.SetCell(xy);
    } else if (AttrPane && AttrPane->IsWindowVisible()) {
        AttrPane->Show(SW_HIDE);
    }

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
            PartSheet->ResetMark();
            count = Parts->GetRowCount();
            sheet = PartSheet;
            break;
        case RIGHTSTAB_REGISTRY:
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

    Sheet = sheet;
    if (sheet) {
        const int xy[2] = {newTab.X, newTab.Y};
        const uint32_t packed = PackCell(xy);
        CELL cell{static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
        static_cast<TMSheet*>(sheet)->MoveCellTo(cell, false, true);
        if (sheet->IsWindowVisible())
            sheet->Invalidate(true);
        else
            sheet->Show(SW_SHOW);
    } else if (m == MENU_ATTRIBUTES && AttrPane) {
        if (AttrPane->IsWindowVisible())
            AttrPane->Invalidate(true);
        else
            AttrPane->Show(SW_SHOW);
    }
    SetPartCount(count);
}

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
            if (Files->OpenItem(&c, this)) Sheet->Invalidate(true);
            break;
        case RIGHTSTAB_PROGRAMLIST:
            if (GetSelTabMenu() == MENU_STANDARDDOCS) Files->RunOlvikProgram(this, 18, &c);
            break;
        default:
            break;
    }
}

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

int KenriNote::MarkToHostSelection() {
    std::vector<DWORD> parts;
    const int kind = GetSelTabKind();
    if (kind == RIGHTSTAB_PARTS || kind == RIGHTSTAB_REGISTRY) {
        TMarkSheet* sheet = kind == RIGHTSTAB_PARTS ? PartSheet : RegistrySheet;
        const int n = sheet->GetMarkCnt();
        std::vector<CELL> cells(static_cast<size_t>(n > 0 ? n : 0));
        if (n > 0) sheet->GetMarkCell(n, cells.data(), 3);
        for (const CELL& c : cells) {
            const DWORD part = kind == RIGHTSTAB_PARTS ? Parts->GetPartNo(&c) : Registry->GetPartNo(&c);
            if (part) parts.push_back(part);
        }
        XS_KarvoData().SetSelPart(parts.data(), static_cast<int>(parts.size()));
    }
    if (parts.empty()) ErrorMessage("マークして下さい。");
    return static_cast<int>(parts.size());
}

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
    if (program == 0) return;
    const int menu = wins.GetMenuNo(program);
    if (menu < 0) return;
    const int n = wins.MenuGetPartCnt(menu);
    for (int i = 0; i < n; ++i) {
        if (wins.GetPartNoFromMenu(menu, i) != part) continue;
        SelectTab(RIGHTSTAB_PARTS, XMENUSEARCHINDEX(menu), i, -1);
        host.SetSelPart(nullptr, 0);
        return;
    }
}
