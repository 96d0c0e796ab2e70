// The set-up every note class does alike: the heading with the binder's
// name, the menu with the automatic-save mark, the hidden sheets and panes at
// the sheet area, the two halves of a tab change, the jump to a part of a
// program menu, and the tab strip from a table.
#include "notefw/notesetup.h"

#include <cstdio>

#include "hostenv/hostenv.h"
#include "jobinfo.h"
#include "notefw/attrmemo.h"
#include "notefw/attrwin.h"
#include "notefw/launch.h"
#include "notefw/note.h"
#include "notefw/sheets.h"
#include "owl/module.h"
#include "partmenus.h"
#include "win/user.h"

namespace {

// Hidden until a tab shows it.
template <typename Window>
Window* CreatedHidden(Window* w, bool edge = false) {
    // Clearing WS_VISIBLE before Create keeps the window from appearing over the sheet area until
    // ShowSheet shows it.
    w->Attr.Style &= ~WS_VISIBLE;
    if (edge) w->Attr.ExStyle |= WS_EX_STATICEDGE;
    w->Create();
    return w;
}

}  // namespace

// Reads binder attribute 1 into a 40-byte buffer that starts zeroed, so a failed read leaves an
// empty name. That name is format's one string argument, and snprintf cuts the heading to
// HeadingSize.
void TNote::SetBinderHeading(const char* format) {
    char attr[40] = {};
    TBinderAttrData().GetString(1, attr, sizeof attr);
    char heading[HeadingSize];
    std::snprintf(heading, sizeof heading, format, attr);
    SetStatusText(heading);
}

// A menu the module cannot load comes back as null, and no mark is set on it.
HMENU TNote::LoadMenuWithAutoSave(const char* name) {
    HMENU menu = GetModule()->LoadMenu(name);
    if (menu) ShowAutoSaveMark(menu);
    return menu;
}

// Each creator places its window over the note's sheet rectangle and returns it created but
// hidden.
TMenuSheet* TNote::CreateMenuSheet(TSheetInfo* layouts, int layout, TSheetData* source) {
    return CreatedHidden(new TMenuSheet(this, NoteDraw->GetSheetRect(), layouts, layout, source));
}

TMarkSheet* TNote::CreateMarkSheet(TSheetInfo* layouts, int layout, TSheetData* source) {
    return CreatedHidden(new TMarkSheet(this, NoteDraw->GetSheetRect(), layouts, layout, source));
}

// Panes get the static edge that sheets do not. The rectangle's four sides are passed as separate
// numbers.
TAttrWin* TNote::CreateAttrPane(int noteKind) {
    const owl::TRect r = NoteDraw->GetSheetRect();
    return CreatedHidden(new TAttrWin(this, r.left, r.top, r.right, r.bottom, noteKind), true);
}

TAttrMemo* TNote::CreateMemoPane(int noteKind) {
    const owl::TRect r = NoteDraw->GetSheetRect();
    TAttrMemo* memo = CreateAttrMemo(this, r.left, r.top, r.right, r.bottom, noteKind);
    // CreateAttrMemo may give null, which is returned without calling Create.
    return memo ? CreatedHidden(memo, true) : nullptr;
}

// With a sheet current, only its cell position is saved into oldTab, after hiding the sheet when
// hide is set, and the panes are not touched. With no sheet, each non-null visible pane is hidden.
// Sheet must really be a TMSheet, because the static_cast does no check. SwapCell turns the CELL
// into the two ints that SetCell takes.
void TNote::LeaveSheet(TMenuTab& oldTab, std::initializer_list<owl::TWindow*> panes, bool hide) {
    if (Sheet) {
        if (hide) Sheet->Show(SW_HIDE);
        CELL cell = static_cast<TMSheet*>(Sheet)->GetCell();
        int xy[2];
        SwapCell(xy, &cell);
        oldTab.SetCell(xy);
        return;
    }
    for (owl::TWindow* pane : panes)
        if (pane && pane->IsWindowVisible()) pane->Show(SW_HIDE);
}

// Sheet is assigned first, so a null sheet clears it. Then either the sheet is moved to the tab's
// stored cell and shown, or the pane is shown. A window that is already visible is only repainted.
void TNote::ShowSheet(TBSheet* sheet, const TMenuTab& newTab, owl::TWindow* pane, TShowSheet mode) {
    Sheet = sheet;
    if (sheet) {
        const int xy[2] = {newTab.X, newTab.Y};
        const uint32_t packed = PackCell(xy);
        // PackCell's result is split back into 16-bit halves: the low half goes to the CELL's
        // first member and the high half to its second.
        CELL cell{static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
        static_cast<TMSheet*>(sheet)->MoveCellTo(cell, false, true);
        if (sheet->IsWindowVisible()) {
            sheet->Invalidate(true);
        } else {
            sheet->Show(SW_SHOW);
            // Only a newly shown sheet in ShowAndPaint mode is painted at once through
            // UpdateWindow.
            if (mode == ShowAndPaint) {
                sheet->Invalidate(true);
                sheet->UpdateWindow();
            }
        }
    } else if (pane) {
        if (pane->IsWindowVisible())
            pane->Invalidate(true);
        else
            pane->Show(SW_SHOW);
    }
}

// Finds the part's program, that program's menu, and the part's position in that menu, then
// selects that tab. It returns false when the program is 0, the menu is negative or the part is
// not in the menu, and nothing is selected then.
bool TNote::ShowPartOfItsMenu(DWORD part, int partsKind) {
    XS_KarvoData host;
    XCooWins wins(host.GetBCooNs());
    const int program = wins.GetProgramNo(part);
    if (program == 0) return false;
    const int menu = wins.GetMenuNo(program);
    if (menu < 0) return false;
    const int n = wins.MenuGetPartCnt(menu);
    for (int i = 0; i < n; ++i) {
        if (wins.GetPartNoFromMenu(menu, i) != part) continue;
        SelectTab(partsKind, XMENUSEARCHINDEX(menu), i, -1);
        // The host's part selection is cleared only after a successful jump.
        host.SetSelPart(nullptr, 0);
        return true;
    }
    return false;
}

// Each entry adds one tab, in order. A Break entry adds a break with no text or target. A colour
// is looked up in colours at entry.colour minus MENUTAB_FIRST_COLOUR. A null table or a zero
// colour keeps the tab's default colour.
void AddMenuTabs(TMenuControl* strip, const COLORREF* colours, std::initializer_list<TMenuTabEntry> tabs) {
    for (const TMenuTabEntry& entry : tabs) {
        TMenuTab tab;
        if (entry.layout == TMenuTab::Break) {
            tab.SetBreak();
        } else {
            const COLORREF grey = tab.Color;
            tab.SetText(entry.text, entry.layout, entry.width,
                        colours && entry.colour ? colours[entry.colour - MENUTAB_FIRST_COLOUR] : grey);
            tab.SetTarget(entry.kind, entry.menu);
        }
        strip->Add(tab);
    }
}
