// The system note window: the heading, the two sources and sheets, the tab
// strip from the binder's program blocks, the jump to the part the host has
// selected, the tab changes, opening the cursor item, the marked parts handed
// to the host, the menus SYSNOTE and SYSNOTE_PEN, the 14 menu commands and
// the module entry (note 21, no data-version check: the system binder has
// no note data of its own).
#include "sysnote/systemnote.h"

#include <cstdio>
#include <vector>

#include "binderdata.h"
#include "helpctx.h"
#include "hostenv/hostenv.h"
#include "listprint.h"
#include "notefw/bridge.h"
#include "notefw/helpscope.h"
#include "notefw/launch.h"
#include "notefw/notemenu.h"
#include "notefw/notesetup.h"
#include "notefw/printsheet.h"
#include "owl/module.h"
#include "panelbase.h"
#include "partmenus.h"
#include "sysnote/maintenance.h"
#include "win/user.h"
#include "win/winapi.h"

using sysnote::SYSMENU_ALLPARTS;
using sysnote::SYSTAB_PARTS;
using sysnote::SYSTAB_PROGRAMS;

namespace {

// Command ids used by name. The other ids appear as plain numbers in the response table and in
// CmCommand.
constexpr int kAutoSave = 1004;
constexpr int kBureauImport = 1998;
// Tab colour indexes: kBlock for both tabs of every program block, kAllParts for the whole-binder
// tab.
enum Colour { kBlock = 27, kAllParts = 28 };

// The popups of both menus; the pen menu leaves out the bureau import and
// the accelerators of the popup titles.
const std::vector<NotePopup>& Popups() {
    // Built once on the first call and shared by both menu templates. Each id here must also be in
    // the response table to reach CmCommand.
    static const std::vector<NotePopup> popups = {
        NoteSystemPopup(HOSTCMD_SYSTEMNOTE),
        {"編集(&E)",
         "編集",
         {{1011, "ノートの編集(&B)..."},
          {1012, "パートの消去(&D)..."},
          {1999, "c登記の目的（土地登記） 調整(&C)..."},
          {kBureauImport, "法務局 調整(&H)..."}}},
        {"条件(&J)", "条件", {HostItem(HOSTCMD_PRINTERSETUP)}},
        {"印刷(&P)", "印刷", {{1090, "ﾊﾟｰﾄ入力ﾃﾞｰﾀの印刷(&O)..."}, {1091, "既存ﾊﾟｰﾄﾘｽﾄの印刷(&P)"}}},
        {"ﾍﾙﾌﾟ(&H)",
         "ﾍﾙﾌﾟ",
         {{1100, "ﾊﾞｲﾝﾀﾞｰについて(&B)..."},
          {1101, "ｼｽﾃﾑﾉｰﾄについて(&S)..."},
          {1102, "ｼｽﾃﾑﾉｰﾄでのﾒﾆｭｰﾊﾞｰ･ｺﾏﾝﾄﾞ(&C)..."},
          {1103, "バージョン 情報(&V)..."}}},
    };
    return popups;
}

owl::TMenuTemplate SystemNoteMenu(bool pen) {
    // The pen menu passes true and names kBureauImport to leave out. The template names must match
    // the ones LoadNoteMenu loads.
    return pen ? MakeNoteMenu("SYSNOTE_PEN", Popups(), true, {kBureauImport})
               : MakeNoteMenu("SYSNOTE", Popups(), false);
}

const owl::TResources kResources("sysnote", [](owl::TResources& r) {
    // Registers both menu templates under "sysnote", the same name SystemModule gives its module.
    r.Menu(SystemNoteMenu(false)).Menu(SystemNoteMenu(true));
});

owl::TModule& SystemModule() {
    // One static module, shared by every SystemNote.
    static owl::TModule module("sysnote", false, false);
    return module;
}

// Makes a fresh host access on each call. The result can be nullptr, which BuildMenuTabs and
// SystemData check.
TBCooNs* HostBinder() { return XS_KarvoData().GetBCooNs(); }

}  // namespace

// All 14 command ids route to CmCommand, which switches on the id.
DEFINE_RESPONSE_TABLE1(SystemNote, TNote)
EV_COMMAND_AND_ID(1001, CmCommand)
EV_COMMAND_AND_ID(1002, CmCommand)
EV_COMMAND_AND_ID(1003, CmCommand)
EV_COMMAND_AND_ID(1004, CmCommand)
EV_COMMAND_AND_ID(1011, CmCommand)
EV_COMMAND_AND_ID(1012, CmCommand)
EV_COMMAND_AND_ID(1090, CmCommand)
EV_COMMAND_AND_ID(1091, CmCommand)
EV_COMMAND_AND_ID(1100, CmCommand)
EV_COMMAND_AND_ID(1101, CmCommand)
EV_COMMAND_AND_ID(1102, CmCommand)
EV_COMMAND_AND_ID(1103, CmCommand)
EV_COMMAND_AND_ID(1998, CmCommand)
EV_COMMAND_AND_ID(1999, CmCommand)
END_RESPONSE_TABLE;

SystemNote::SystemNote(owl::TWindow* parent) : TNote(parent, 6, &SystemModule()) {
    MenuTabColours(TabColours);
    SetStatusText("システムノート");
    // Both sources exist before the framework calls CreateSheets, which hands them to the sheets.
    Programs = new TSheetData_StdProgram;
    Parts = new sysnote::TSheetData_PartData;
}

SystemNote::~SystemNote() {
    delete Programs;
    delete Parts;
}

void SystemNote::SetupWindow() {
    // The base setup runs first, so the sheets and tabs exist before a part is shown.
    TNote::SetupWindow();
    // The part the host has selected is shown on its program block's part tab.
    XS_KarvoData host;
    // Only the first of the host's selected parts is shown.
    if (host.GetSelPartCnt() >= 1) ShowPartOfItsMenu(host.GetSelPart(0), SYSTAB_PARTS);
}

void SystemNote::CleanupWindow() { TNote::CleanupWindow(); }

HMENU SystemNote::LoadNoteMenu(bool pen) { return LoadMenuWithAutoSave(pen ? "SYSNOTE_PEN" : "SYSNOTE"); }

bool SystemNote::GetIniFileName(char path[260]) { return NoteIniFileName(path, "SYSNOTE.INI"); }

void SystemNote::BuildMenuTabs(TMenuControl* strip) {
    TBCooNs* bd = HostBinder();
    // The strip is rebuilt from empty on each call.
    XMENUSETUPTBL(bd);
    strip->Clear();
    if (bd) {
        XMenuProgram blocks(bd, 0);
        // Each block gives a program tab and a twin part tab, both carrying the block index as
        // their menu index.
        for (int i = 0; i < blocks.GetBlkCnt(); ++i)
            AddMenuTabs(strip, TabColours,
                        {MainTab(blocks.GetBlkTitle(i), kBlock, SYSTAB_PROGRAMS, i),
                         TwinTab("既存", kBlock, SYSTAB_PARTS, i)});
    }
    // The whole-binder tab comes after a break and is added even when there is no binder.
    AddMenuTabs(
        strip, TabColours,
        {TabBreak(),
         {"総合既存", TMenuTab::Beside, TMenuTab::Normal, kAllParts, SYSTAB_PARTS, SYSMENU_ALLPARTS}});
}

void SystemNote::CreateSheets(TSheetInfo* layouts, TMenuControl* strip) {
    BuildMenuTabs(strip);
    ProgramSheet = CreateMenuSheet(layouts, 0, Programs);
    PartSheet = CreateMarkSheet(layouts, 1, Parts);
}

void SystemNote::ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) {
    // The shown sheet stays visible when the new tab shows the same kind.
    LeaveSheet(oldTab, {}, newTab.Kind != oldTab.Kind);
    int count = 0;
    TMSheet* sheet = nullptr;
    switch (newTab.Kind) {
        case SYSTAB_PROGRAMS:
            Programs->MenuIndex = static_cast<WORD>(newTab.MenuIndex);
            ProgramSheet->SetSheetData(Programs);
            sheet = ProgramSheet;
            break;
        case SYSTAB_PARTS:
            // The tab's menu index picks which parts the source lists. The marks are reset so that
            // marks made on another menu are not handed on.
            Parts->MenuIndex = static_cast<WORD>(newTab.MenuIndex);
            PartSheet->SetSheetData(Parts);
            PartSheet->ResetMark();
            count = Parts->GetRowCount();
            sheet = PartSheet;
            break;
        default:
            break;
    }
    // Program tabs show a part count of 0.
    SetPartCount(count);
    ShowSheet(sheet, newTab);
    // An unknown kind leaves sheet null: ShowSheet gets nullptr and the focus stays where it was.
    if (sheet) sheet->SetFocus();
}

void SystemNote::OpenItem() {
    if (!Sheet) return;
    // The cursor cell of the current sheet goes to the source that matches the selected tab's
    // kind.
    CELL c = static_cast<TMSheet*>(Sheet)->GetCell();
    switch (GetSelTabKind()) {
        case SYSTAB_PROGRAMS:
            Programs->OpenItem(&c, this);
            break;
        case SYSTAB_PARTS:
            Parts->OpenItem(&c, this);
            break;
        default:
            break;
    }
}

DWORD SystemNote::GetCurrentPartNo() {
    // Gives 0 on a program tab or before the sheets exist. Command 1011 passes the result to
    // SortPart.
    if (GetSelTabKind() != SYSTAB_PARTS || !PartSheet) return 0;
    const CELL c = PartSheet->GetCell();
    return Parts->GetPartNo(&c);
}

int SystemNote::MarkToHostSelection() {
    if (GetSelTabKind() != SYSTAB_PARTS || !PartSheet) {
        ErrorMessage("既存パートを選択して下さい。");
        return 0;
    }
    const int n = PartSheet->GetMarkCnt();
    std::vector<CELL> cells(static_cast<size_t>(n));
    if (n > 0) PartSheet->GetMarkCell(n, cells.data(), 3);
    std::vector<DWORD> parts;
    for (const CELL& c : cells)
        if (const DWORD part = Parts->GetPartNo(&c)) parts.push_back(part);
    // The host's selection is replaced even when no part is marked.
    XS_KarvoData().SetSelPart(parts.data(), static_cast<int>(parts.size()));
    if (parts.empty()) ErrorMessage("マークして下さい。");
    return static_cast<int>(parts.size());
}

void SystemNote::PrintCurrentSheet() {
    TBSheet* sheet = nullptr;
    switch (GetSelTabKind()) {
        case SYSTAB_PROGRAMS:
            sheet = ProgramSheet;
            break;
        case SYSTAB_PARTS:
            sheet = PartSheet;
            break;
        default:
            return;
    }
    if (auto* printable = dynamic_cast<TPrintSheet*>(sheet)) PrintSheet(printable, this);
}

void SystemNote::PrintPartInput() {
    // The marks become the host's selection first. The print then reads those n parts back from
    // that selection.
    const int n = MarkToHostSelection();
    if (n <= 0) return;
    // Help context 51268 applies while the question is open.
    THelpScope help(51268);
    char text[160];
    // The 160-byte buffer holds the message with any int count.
    std::snprintf(text, sizeof text, "%d個のパートが選択されています。\nプリンタに出力しますか？", n);
    if (DLGX_MESSAGEBOX(GetHandle(), text, "ﾊﾟｰﾄ入力ﾃﾞｰﾀの印刷", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    XS_KarvoData host;
    std::vector<DWORD> parts;
    for (int i = 0; i < n; ++i) parts.push_back(host.GetSelPart(i));
    EXTPRINTPART(static_cast<short>(n), parts.data(), host.GetBCooNs(), this);
}

void SystemNote::CmCommand(WPARAM id) {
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
        case 1011: {
            THelpScope help(51240);
            // Sorts with the cursor's part (0 on a program tab), then redraws the sheet.
            XCW_TOOL::SortPart(this, GetCurrentPartNo());
            if (Sheet && Sheet->IsWindow()) Sheet->Invalidate(true);
            break;
        }
        case 1012:
            // Deletion goes through the sheet as a Delete key press. It is posted, so it runs
            // after this command returns.
            if (Sheet && Sheet->IsWindow()) ::PostMessage(Sheet->GetHandle(), WM_KEYDOWN, VK_DELETE, 0);
            break;
        case 1090:
            PrintPartInput();
            break;
        case 1091:
            PrintCurrentSheet();
            break;
        case 1100:
            WINSHELP(GetHandle(), 51228);
            break;
        case 1101:
            WINSHELP(GetHandle(), 59393);
            break;
        case 1102:
            WINSHELP(GetHandle(), 59424);
            break;
        case 1103:
            XS_KARVOVERSIONDLG(GetHandle(), 0);
            break;
        case kBureauImport:
            // SystemData can be nullptr; both Run functions then return without showing a dialog.
            sysnote::RunBureauImport(GetHandle(), sysnote::SystemData(HostBinder()));
            break;
        case 1999:
            sysnote::RunTermAdjustment(GetHandle(), sysnote::SystemData(HostBinder()));
            break;
        default:
            break;
    }
    // The focus goes back to the sheet after every command, unknown ids included.
    if (Sheet && Sheet->IsWindow()) Sheet->SetFocus();
}

SystemNote* CreateSystemNote(owl::TWindow* parent) { return new SystemNote(parent); }

extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent) {
    // Passes the requested note id and this module's number 21 to CreateNoteChild. The lambda
    // makes the window; parent is captured by reference.
    return CreateNoteChild(noteId, 21, [&]() -> owl::TWindow* { return CreateSystemNote(parent); });
}
