// The divided-building note window: the heading, the six sources, the tab
// strip with the menu-tab colours, the eight sheets and two panes, the tab
// changes, opening the cursor item, the rows handed to the host and the
// drawing and document runs with their codes.
#include "buildingnote/kubunnote.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include "doclist.h"
#include "hostenv/hostenv.h"
#include "jobinfo.h"
#include "notefw/launch.h"
#include "notefw/printsheet.h"
#include "owl/module.h"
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

constexpr int kAttrDialog = 1010;
constexpr int kAutoSave = 1004;

owl::TModule& UnitModule() {
    static owl::TModule module("unitnote", false, false);
    return module;
}

enum Colour { kBuilding = 27, kDrawing = 30, kPane = 32, kDocument = 33 };

TSheetData* SourceOf(TBSheet* sheet) {
    if (auto* m = dynamic_cast<TMenuSheet*>(sheet)) return m->GetSheetData();
    if (auto* m = dynamic_cast<TMarkSheet*>(sheet)) return m->GetSheetData();
    return nullptr;
}

}  // namespace

KubunNote::KubunNote(owl::TWindow* parent) : TNote(parent, 3, &UnitModule()) {
    MenuTabColours(TabColours);
    char attr[40] = {};
    TBinderAttrData().GetString(1, attr, sizeof attr);
    char heading[HeadingSize];
    std::snprintf(heading, sizeof heading, "区分建物ノート:%s", attr);
    SetStatusText(heading);
    Sheet = nullptr;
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

void KubunNote::SetupWindow() {
    TNote::SetupWindow();
    char attr[40] = {};
    TBinderAttrData().GetString(168, attr, sizeof attr);
    // The management-information dialog of a new binder (command 1010).
    if (attr[0] == '\0') ::PostMessage(GetHandle(), WM_COMMAND, kAttrDialog, 0);
}

HMENU KubunNote::LoadNoteMenu(bool pen) {
    HMENU menu = UnitModule().LoadMenu(pen ? "UNITNOTE_PEN" : "UNITNOTE");
    if (!menu) return nullptr;
    const bool autoSave = XGETPRIVATEPROFILEINT("Karvo", "AutoSaveBinder", 0) != 0;
    CheckMenuItem(menu, kAutoSave, MF_BYCOMMAND | (autoSave ? MF_CHECKED : MF_UNCHECKED));
    return menu;
}

bool KubunNote::GetIniFileName(char path[260]) {
    const std::string folder = HostFolder(XS_PATH_NOTEINI);
    if (folder.empty()) {
        path[0] = '\0';
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(win::MapPath(folder), ec);
    // A folder too long for the name leaves the tab state unread and unwritten, never cut.
    const int n = std::snprintf(path, MAX_PATH, "%s\\UNITNOTE.INI", folder.c_str());
    if (n < 0 || n >= MAX_PATH) {
        path[0] = '\0';
        return false;
    }
    return true;
}

void KubunNote::BuildMenuTabs(TMenuControl* strip) {
    strip->Clear();
    auto add = [&](const char* name, bool beside, int colour, int kind, int menu) {
        TMenuTab tab;
        tab.SetText(name, beside ? TMenuTab::Beside : TMenuTab::NewRow,
                    beside ? TMenuTab::Narrow : TMenuTab::Normal, TabColours[colour - MENUTAB_FIRST_COLOUR]);
        tab.SetTarget(kind, menu);
        strip->Add(tab);
    };
    auto brk = [&] {
        TMenuTab tab;
        tab.SetBreak();
        strip->Add(tab);
    };
    add("現場属性", false, kPane, MENUTAB_DEFAULT_KIND, MENU_ATTRIBUTES);
    add("メモ", true, kPane, MENUTAB_DEFAULT_KIND, MENU_MEMO);
    brk();
    add("敷地", false, kBuilding, UNITTAB_PROGRAMS, MENU_SITE);
    add("既存", true, kBuilding, UNITTAB_SITE, MENU_SITE);
    add("棟", false, kBuilding, UNITTAB_PROGRAMS, MENU_ONEBUILDING);
    add("既存", true, kBuilding, UNITTAB_ONEBUILDINGS, MENU_ONEBUILDING);
    add("タイプ", false, kBuilding, UNITTAB_PROGRAMS, MENU_TYPES);
    add("既存", true, kBuilding, UNITTAB_TYPES, MENU_TYPES);
    add("専有部分", false, kBuilding, UNITTAB_PROGRAMS, MENU_UNITS);
    add("既存", true, kBuilding, UNITTAB_UNITS, MENU_UNITS);
    brk();
    brk();
    add("成果図面", false, kDrawing, UNITTAB_RUNFILES, MENU_DRAWINGS);
    add("再現図面", false, kDrawing, UNITTAB_FILES, MENU_REPRODUCED);
    brk();
    add("申請書", false, kDocument, UNITTAB_PROGRAMLIST, MENU_APPLICATIONS);
    add("既存", true, kDocument, UNITTAB_RUNFILES, MENU_APPLICATIONS);
    add("定型文書", false, kDocument, UNITTAB_PROGRAMLIST, MENU_STANDARDDOCS);
    add("既存", true, kDocument, UNITTAB_FILES, MENU_STANDARDDOCS);
}

void KubunNote::CreateSheets(TSheetInfo* layouts, TMenuControl* strip) {
    BuildMenuTabs(strip);
    const owl::TRect r = NoteDraw->GetSheetRect();
    ProgramSheet = new TMenuSheet(this, r, layouts, 0, Programs);
    TypeSheet = new TMenuSheet(this, r, layouts, 6, Parts);
    SiteSheet = new TMenuSheet(this, r, layouts, 7, Lands);
    OneBuildingSheet = new TMenuSheet(this, r, layouts, 9, Towers);
    UnitSheet = new TMarkSheet(this, r, layouts, 11, Parts);
    StandardSheet = new TMarkSheet(this, r, layouts, 4, Files);
    ProgramListSheet = new TMenuSheet(this, r, layouts, 5, ProgramLists);
    FileSheet = new TMarkSheet(this, r, layouts, 12, Files);
    for (owl::TWindow* w :
         std::initializer_list<owl::TWindow*>{ProgramSheet, TypeSheet, SiteSheet, OneBuildingSheet, UnitSheet,
                                              StandardSheet, ProgramListSheet, FileSheet}) {
        w->Attr.Style &= ~WS_VISIBLE;
        w->Create();
    }
    AttrPane = new TAttrWin(this, r.left, r.top, r.right, r.bottom, 4);
    AttrPane->Attr.Style &= ~WS_VISIBLE;
    AttrPane->Attr.ExStyle |= WS_EX_STATICEDGE;
    AttrPane->Create();
    MemoPane = CreateAttrMemo(this, r.left, r.top, r.right, r.bottom, 4);
    if (MemoPane) {
        MemoPane->Attr.Style &= ~WS_VISIBLE;
        MemoPane->Attr.ExStyle |= WS_EX_STATICEDGE;
        MemoPane->Create();
    }
}

void KubunNote::ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) {
    if (Sheet) {
        Sheet->Show(SW_HIDE);
        CELL cell = CurrentSheet()->GetCell();
        int xy[2];
        SwapCell(xy, &cell);
        oldTab.SetCell(xy);
    } else {
        for (owl::TWindow* pane : std::initializer_list<owl::TWindow*>{AttrPane, MemoPane})
            if (pane && pane->IsWindowVisible()) pane->Show(SW_HIDE);
    }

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

    Sheet = sheet;
    if (sheet) {
        const int xy[2] = {newTab.X, newTab.Y};
        const uint32_t packed = PackCell(xy);
        CELL cell{static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
        CurrentSheet()->MoveCellTo(cell, false, true);
        if (sheet->IsWindowVisible()) {
            sheet->Invalidate(true);
        } else {
            sheet->Show(SW_SHOW);
            sheet->Invalidate(true);
            sheet->UpdateWindow();
        }
    } else if (owl::TWindow* pane = m == MENU_ATTRIBUTES ? static_cast<owl::TWindow*>(AttrPane)
                                    : m == MENU_MEMO     ? static_cast<owl::TWindow*>(MemoPane)
                                                         : nullptr) {
        if (pane->IsWindowVisible())
            pane->Invalidate(true);
        else
            pane->Show(SW_SHOW);
    }
    SetPartCount(count);
}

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

int KubunNote::CursorRow() {
    if (!Sheet) return -1;
    TSheetData* source = SourceOf(Sheet);
    const int row = CurrentSheet()->GetCell().row;
    return source && row >= 0 && row < source->GetRowCount() ? row : -1;
}

int KubunNote::MarkToHostSelection() {
    const int kind = GetSelTabKind();
    const int menu = GetSelTabMenu();
    std::vector<DWORD> rows;
    auto marked = [](TMarkSheet* sheet) {
        const int n = sheet->GetMarkCnt();
        std::vector<CELL> cells(static_cast<size_t>(n));
        if (n > 0) sheet->GetMarkCell(n, cells.data(), 3);
        return cells;
    };
    if (kind == UNITTAB_UNITS && menu == MENU_UNITS) {
        for (const CELL& c : marked(UnitSheet))
            if (rows.empty() || rows.back() != static_cast<DWORD>(c.row))
                rows.push_back(static_cast<DWORD>(c.row));
    } else if (kind == UNITTAB_RUNFILES && menu != MENU_STANDARDDOCS) {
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

void KubunNote::RunDrawingOutput(bool batch, bool plotter, bool negative) {
    if (!Sheet) return;
    const int kind = GetSelTabKind();
    const int menu = GetSelTabMenu();
    int code = 0;
    if ((kind == UNITTAB_FILES || kind == UNITTAB_RUNFILES) && menu == MENU_DRAWINGS) {
        if (batch) {
            if (MarkToHostSelection() == 0) return;
            code = plotter ? 203 : 103;
        } else if (CursorRow() >= 0) {
            code = 3;
        }
    } else if ((kind == UNITTAB_TYPES || kind == UNITTAB_UNITS) && menu == MENU_UNITS) {
        if (batch) {
            if (MarkToHostSelection() == 0) return;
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

KubunNote* CreateKubunNote(owl::TWindow* parent) { return new KubunNote(parent); }

extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent) {
    if (noteId != 18) return nullptr;
    try {
        if (!CheckBinderDataVersion(parent, 212)) return nullptr;
        unitnote::FetchBuildingDatabase();
        return CreateKubunNote(parent);
    } catch (const std::exception&) {
        return nullptr;
    }
}
