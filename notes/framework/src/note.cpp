// The note window base: construction and set-up in their fixed order, the tool
// bar and menu on the host frame (host items by capability), status texts and
// error messages, tab selection and the tab state in the note INI, and the
// strip's mouse and keyboard handling, and the note tab bar with its double
// click and the plot-queue mark.
#include "notefw/note.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "baseutil.h"
#include "drawprefs.h"
#include "helpctx.h"
#include "hostenv/hostenv.h"
#include "notefw/launch.h"
#include "notefw/notemenu.h"
#include "notefw/settings.h"
#include "owl/module.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// Id of the one-minute timer that SetupWindow starts only when the note tab bar exists; EvTimer
// ignores any other id, and CleanupWindow kills it.
constexpr UINT_PTR kPlotTimer = 1;
// Command id the response table sends to CmBaseCond, which checks it once more before acting.
constexpr int kBaseCond = 1009;

// Primary screen size in pixels; the tool bar's orientation and the menu form are both chosen from
// it.
int ScreenWidth() { return GetSystemMetrics(SM_CXSCREEN); }
int ScreenHeight() { return GetSystemMetrics(SM_CYSCREEN); }

// GlobalFindAtom gives 0 when no such atom exists, so nothing is deleted then; the constructor and
// destructor both call this, so the atom is gone when a note starts and when it ends.
void DeleteHalfWidthAtom() {
    if (ATOM atom = GlobalFindAtom("HANKAKU_ACTION")) GlobalDeleteAtom(atom);
}

}  // namespace

// Both sheets' NOTE_SHEETCHANGED notifications go to EvSheetChanged, but SHEET_MARKCHANGED is
// taken only from the mark sheet's id.
DEFINE_RESPONSE_TABLE1(TNote, owl::TWindow)
  EV_WM_ERASEBKGND
  EV_WM_SETFOCUS
  EV_WM_LBUTTONDOWN
  EV_WM_LBUTTONDBLCLK
  EV_WM_TIMER
  EV_COMMAND_AND_ID(kBaseCond, CmBaseCond)
  EV_WM_RBUTTONDOWN
  EV_WM_KEYDOWN
  EV_MESSAGE(NOTE_OPENITEM, EvOpenItem)
  EV_CHILD_NOTIFY(NOTE_MARKSHEET_ID, SHEET_MARKCHANGED, EvMarkChanged)
  EV_CHILD_NOTIFY(NOTE_MENUSHEET_ID, NOTE_SHEETCHANGED, EvSheetChanged)
  EV_CHILD_NOTIFY(NOTE_MARKSHEET_ID, NOTE_SHEETCHANGED, EvSheetChanged)
END_RESPONSE_TABLE

TNote::TNote(owl::TWindow* parent, int tabKey, owl::TModule* module)
    : owl::TWindow(parent, "バインダー", module), TabKey(static_cast<uint16_t>(tabKey)) {
    DeleteHalfWidthAtom();
    // The order matters: NoteDraw reads layout 0's sheet and cell sizes from SheetInfo, and the
    // menu strip is placed from NoteDraw's frame.
    SheetInfo = new TSheetInfo;
    NoteDraw = new TNoteDraw(SheetInfo);
    const owl::TRect frame = NoteDraw->GetFrameRect();
    int cell[2];
    SheetInfo->GetCellSize(0, cell);
    // The strip starts at the frame's right edge and is 10 cells of layout 0 wide, e.g.
    // frame.right 800 and cell width 16 give 800 to 960, over the frame's full height.
    MenuControl = new TMenuControl(owl::TRect(frame.right, frame.top, frame.right + 10 * cell[0], frame.bottom), cell);
    // The bar sits in the band just above the frame, inset 30 pixels at each side and cell height
    // + 4 tall; NoteDraw leaves room for it by shortening the frame when the same check is true.
    if (NoteTabBarWanted())
        SysControl = new TSysControl(owl::TRect(frame.left + 30, frame.top - cell[1] - 5, frame.right - 30, frame.top - 1),
                                     cell, 8);
    // Zero-filled, so a Paint before any SetStatusText draws an empty heading.
    StatusText = new char[HeadingSize]();
}

TNote::~TNote() {
    // CleanupWindow must run while this class is still whole.
    if (IsWindow()) Destroy();
    // SysControl is null when no tab bar was wanted; deleting null does nothing.
    delete[] StatusText;
    delete SysControl;
    delete MenuControl;
    delete SheetInfo;
    delete NoteDraw;
    DeleteHalfWidthAtom();
}

const char* TNote::GetClassName() { return "TNote"; }

// With these defaults AddToolBar inserts only the host-capability buttons and the end button, and
// an open-item request does nothing.
int TNote::GetGadgetCount() { return 0; }
int TNote::GetGadgetId(int) { return 0; }
void TNote::OpenItem() {}

// Null when there is no current application or its main window is not a decorated frame; the tool
// bar, menu and host-command forwarding are then skipped.
owl::TDecoratedFrame* TNote::HostFrame() const {
    owl::TApplication* app = owl::TApplication::Current();
    return app ? dynamic_cast<owl::TDecoratedFrame*>(app->GetMainWindow()) : nullptr;
}

void TNote::AddToolBar(owl::TDecoratedFrame& frame) {
    // Small screens, under 500 high or under 700 wide, get a horizontal bar along the top; all
    // others get a vertical bar at the left.
    const bool small = ScreenHeight() < 500 || ScreenWidth() < 700;
    ControlBar = new owl::TControlBar(&frame, small ? owl::TGadgetWindow::Horizontal : owl::TGadgetWindow::Vertical,
                                      new owl::TGadgetWindowFont(10, false), GetModule());
    // The gadget's id is passed both as its resource id and as its command id.
    auto button = [&](int id) { ControlBar->Insert(*new owl::TButtonGadget(id, id, owl::TButtonGadget::Command)); };
    if (XS_ISJTSYSTEM()) button(HOSTCMD_COMMISSIONLEDGER);
    if (XS_ISCLB()) button(HOSTCMD_THUMBNAILCABINET);
    if (XS_ISCABINET()) button(HOSTCMD_CABINET);
    if (XS_ISLUCK()) button(HOSTCMD_RACK);
    const int count = GetGadgetCount();
    for (int i = 0; i < count; ++i) {
        const int id = GetGadgetId(i);
        // From GetGadgetId, 0 inserts a separator, -1 inserts nothing, and any other value inserts
        // a command button; the end-system button always comes last.
        if (id == 0)
            ControlBar->Insert(*new owl::TSeparatorGadget);
        else if (id != -1)
            button(id);
    }
    button(HOSTCMD_ENDSYSTEM);
    frame.Insert(*ControlBar, small ? owl::TDecoratedFrame::Top : owl::TDecoratedFrame::Left);
}

// Steps run in this order: the base creates the window, the sheets fill the strip before Layout
// gives the tabs their rectangles, and LoadTabState after that may replace the selection, row
// count and cells.
void TNote::SetupWindow() {
    owl::TWindow::SetupWindow();
    owl::TDecoratedFrame* frame = HostFrame();
    if (frame) AddToolBar(*frame);
    CreateSheets(SheetInfo, MenuControl);
    MenuControl->Layout();
    SetupMenu();
    LoadTabState();
    TMenuTab shown = MenuControl->Tabs[MenuControl->Selected];
    TMenuTab none;
    // The selected tab is shown against an empty tab, and the copy is written back so any cursor
    // cell ChangeSheet stores in it is kept.
    ChangeSheet(shown, none);
    MenuControl->Tabs[MenuControl->Selected] = shown;
    if (Sheet) Sheet->SetFocus();
    if (SysControl) {
        AddNoteTabs();
        SysControl->SetCurrent(TabKey);
        // 60000 ms, so the plot-queue mark is repainted once a minute.
        SetTimer(kPlotTimer, 60000);
    }
    // Pushed here and popped in CleanupWindow, so each note window holds one entry while it
    // exists.
    WINSHELPPUSH(NOTE_HELPCONTEXT);
}

void TNote::AddNoteTabs() {
    COLORREF c[NOTETAB_COLOURS];
    NoteTabColours(c);
    // Ids 43 to 49: current fill and text, other fill and text, plotter empty, pending, text.
    struct Tab {
        const char* name;
        int key, command, kind;
    } const tabs[] = {{"土地", 1, 9004, TSysTab::NoteTab},     {"縦横断", 4, 9008, TSysTab::NoteTab},
                      {"普通建物", 2, 9005, TSysTab::NoteTab}, {"区分建物", 3, 9006, TSysTab::NoteTab},
                      {"", -1, -1, TSysTab::Gap},              {"システム", 6, 9003, TSysTab::NoteTab},
                      {"", -1, -1, TSysTab::Gap}};
    // The tab keys match the tabKey a note is built with, which SetupWindow passes to SetCurrent;
    // gaps carry command -1, which the double-click handler ignores.
    for (const Tab& t : tabs) {
        TSysTab tab;
        tab.SetTab(t.name, t.command, c[0], c[2], c[1], c[3], t.kind, t.key);
        SysControl->Add(tab);
    }
    TSysTab plotter;
    // Command 0 marks the plotter tab: a double click on it raises or starts the plotter control
    // instead of posting a command.
    plotter.SetTab("プロッタ", 0, c[5], c[4], c[6], c[6], TSysTab::PlotterTab, 0);
    SysControl->Add(plotter);
}

void TNote::PaintPlotter(owl::TDC& dc) { SysControl->PaintPlotter(dc, PlotQueuePending()); }

void TNote::CleanupWindow() {
    WINSHELPPOP();
    // The tooltip is cleared before the bar is deleted, and the pointer is nulled so a second
    // cleanup does not delete it again.
    if (ControlBar) {
        ControlBar->SetTooltip(nullptr);
        delete ControlBar;
        ControlBar = nullptr;
    }
    KillTimer(kPlotTimer);
    owl::TWindow::CleanupWindow();
}

bool TNote::CanClose() {
    // A pane holding unsaved work (the memo image) may keep the note open;
    // otherwise the note always closes.
    if (!owl::TWindow::CanClose()) return false;
    // The tab state is saved while the menu and sheets still exist.
    SaveTabState();
    DestroyMenu();
    return true;
}

void TNote::SetupMenu() {
    // Runs once per note: a menu that fails to load leaves NoteMenu null, so a later call tries
    // again.
    if (NoteMenu) return;
    // The pen form uses different limits from the tool bar: under 1000 wide or under 700 high.
    const bool pen = ScreenWidth() < 1000 || ScreenHeight() < 700;
    HMENU menu = LoadNoteMenu(pen);
    if (!menu) return;
    // Items for host capabilities that are absent are removed by command id, whatever submenu
    // holds them.
    if (!XS_ISLUCK()) ::DeleteMenu(menu, HOSTCMD_RACK, MF_BYCOMMAND);
    if (!XS_ISCABINET()) {
        ::DeleteMenu(menu, HOSTCMD_CABINET, MF_BYCOMMAND);
        ::DeleteMenu(menu, HOSTCMD_THUMBNAILCABINET, MF_BYCOMMAND);
    }
    if (!XS_ISJTSYSTEM()) ::DeleteMenu(menu, HOSTCMD_COMMISSIONLEDGER, MF_BYCOMMAND);
    NoteMenu = menu;
    if (owl::TDecoratedFrame* frame = HostFrame()) frame->SetMenu(menu);
}

void TNote::DestroyMenu() {
    if (NoteMenu) ::DestroyMenu(NoteMenu);
}

// ---- status texts ---------------------------------------------------------------------

void TNote::SetStatusText(const char* text) {
    const std::string_view s = text ? text : "";
    // Cut at the point sjis::CutPoint gives for HeadingSize - 1 bytes, leaving room for the
    // terminator.
    const size_t n = sjis::CutPoint(s, HeadingSize - 1);
    std::memcpy(StatusText, s.data(), n);
    StatusText[n] = '\0';
    // The text is kept even before the window exists, so the next Paint shows it.
    if (!IsWindow()) return;
    owl::TClientDC dc(*this);
    NoteDraw->DrawStatus(dc, StatusText);
}

void TNote::SetPartCount(int count) {
    PartCount = count;
    // As with the status text, the count is stored first and drawn at once only if the window
    // exists.
    if (!IsWindow()) return;
    owl::TClientDC dc(*this);
    NoteDraw->DrawPartCount(dc, PartCount);
}

// Ordinary messages go out at level 0; ErrorMessage uses level 1.
void TNote::SetMessage(const char* text) { XS_KarvoData().SetMsg(text ? text : "", 0); }

void TNote::ClearMessage() { XS_KarvoData().SetMsg("", 0); }

void TNote::ErrorMessage(const char* text) {
    if (!text) text = "";
    // 25 pixels per byte, but never under 500: a 30-byte text gives 750, a 10-byte text gives 500.
    const int width = std::max(25 * static_cast<int>(std::strlen(text)), 500);
    I_AUTOMSG(width, text, "エラー");
    XS_KarvoData().SetMsg(text, 1);
}

// ---- tabs -----------------------------------------------------------------------------

void TNote::GetSelTab(TMenuTab& out) { out = MenuControl->Tabs[MenuControl->Selected]; }

void TNote::SaveTabState() {
    char path[260] = {};
    if (!GetIniFileName(path)) return;
    // Terminated at the last byte in case GetIniFileName filled the whole buffer.
    path[sizeof path - 1] = '\0';
    // Showing the selected tab again against a default tab leaves the shown
    // sheet's cursor cell in the default tab.
    TMenuTab shown = MenuControl->Tabs[MenuControl->Selected];
    TMenuTab cursor;
    ChangeSheet(shown, cursor);
    shown.X = cursor.X;
    shown.Y = cursor.Y;
    MenuControl->Tabs[MenuControl->Selected] = shown;
    // A failed write is reported through PreferenceNotStored, which reports a given file and
    // section once.
    if (!MenuControl->SaveState(path)) PreferenceNotStored("TMenuControl", nullptr, path);
}

void TNote::PreferenceNotStored(const char* section, const char* key, const char* file) {
    // The file, section and key form one key, so repeated saves to an INI that cannot be written
    // report only the first failure for this note.
    const std::string told =
        std::string(file ? file : "") + "|" + (section ? section : "") + "|" + (key ? key : "");
    if (ToldPreferences.insert(told).second) SettingStored(this, false, section, key, file);
}

void TNote::LoadTabState() {
    char path[260] = {};
    if (!GetIniFileName(path)) return;
    path[sizeof path - 1] = '\0';
    // LoadState ignores the whole file when its tab count differs from the strip's.
    MenuControl->LoadState(path);
}

template <typename Match>
void TNote::SelectFirst(Match match, int row, int col) {
    // Only the first tab that matches is used; with no match, nothing changes.
    TMenuTab* tabs = MenuControl->Tabs;
    int i = 0;
    while (i < MenuControl->Count && !match(tabs[i])) ++i;
    if (i == MenuControl->Count) return;
    TMenuTab target = tabs[i];
    // A negative row or column keeps the cell stored in the tab.
    if (row >= 0) target.Y = row;
    if (col >= 0) target.X = col;
    tabs[i] = target;
    const int j = MenuControl->Selected;
    TMenuTab old = tabs[j];
    {
        // The client DC is released before ChangeSheet runs.
        owl::TClientDC dc(*this);
        MenuControl->Select(dc, i);
    }
    ClearMessage();
    // ChangeSheet may write into both copies, and both are written back to their slots.
    ChangeSheet(target, old);
    tabs[i] = target;
    tabs[j] = old;
    if (Sheet && Sheet->IsWindow()) Sheet->SetFocus();
}

void TNote::SelectTab(int kind, int menuIndex, int row, int col) {
    SelectFirst([&](const TMenuTab& t) { return t.Kind == kind && t.MenuIndex == menuIndex; }, row, col);
}

void TNote::SelectTabByMenu(int menuIndex, int row, int col) {
    // Only the low 16 bits are compared, as signed values, so menuIndex 65535 matches a stored -1.
    SelectFirst([&](const TMenuTab& t) { return static_cast<int16_t>(t.MenuIndex) == static_cast<int16_t>(menuIndex); },
                row, col);
}

void TNote::ShowMovedTab(int oldIndex) {
    const int newIndex = MenuControl->Selected;
    // Nothing happens when the hit test or arrow key left the selection where it was.
    if (newIndex == oldIndex) return;
    TMenuTab shown = MenuControl->Tabs[newIndex];
    TMenuTab old = MenuControl->Tabs[oldIndex];
    ClearMessage();
    ChangeSheet(shown, old);
    MenuControl->Tabs[newIndex] = shown;
    MenuControl->Tabs[oldIndex] = old;
}

// ---- painting and handlers ------------------------------------------------------------

void TNote::Paint(owl::TDC& dc, bool, owl::TRect& rect) {
    // EvEraseBkgnd skips the background erase, so the update rectangle is filled here first, then
    // the frame, heading, count, strip and tab bar are drawn over it.
    dc.FillRect(rect, *NoteDraw->Brush(0));
    NoteDraw->DrawFrame(dc);
    NoteDraw->DrawStatus(dc, StatusText);
    NoteDraw->DrawPartCount(dc, PartCount);
    MenuControl->Paint(dc);
    if (SysControl) {
        SysControl->Paint(dc);
        PaintPlotter(dc);
    }
}

void TNote::EvLButtonDblClk(UINT, const owl::TPoint& point) {
    // A bar without a current tab, key -1, takes no double clicks.
    if (!SysControl || SysControl->GetCurrentKey() == -1) return;
    const int own = SysControl->GetCurrentKey();
    int hit;
    {
        owl::TClientDC dc(*this);
        hit = SysControl->HitTest(dc, point);
    }
    // A double click on the note's own tab does nothing.
    if (hit == own) return;
    const int command = SysControl->GetCommand(hit);
    if (command == -1) return;
    if (command != 0) {
        // The host opens that note; the clicked tab stays current meanwhile.
        ::PostMessage(::GetParent(GetHandle()), WM_COMMAND, static_cast<WPARAM>(command), 0);
        return;
    }
    // An existing plotter-control window, found by class and title, is maximised and raised;
    // otherwise a new one is started.
    if (HWND plotter = ::FindWindow("PlotCadMain", "ﾌﾟﾛｯﾀ出力制御")) {
        ::ShowWindow(plotter, SW_SHOWMAXIMIZED);
        ::SetWindowPos(plotter, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else {
        StartPlotControl();
    }
    // The hit test made the clicked tab current, so the note's own tab is made current again.
    SysControl->SetCurrent(own);
}

void TNote::CmBaseCond(WPARAM id) {
    if (id == kBaseCond) MC_DIZ(this);
}

void TNote::EvTimer(UINT timerId) {
    // The timer only runs when the bar exists, but the check also covers stray timer messages.
    if (timerId != kPlotTimer || !SysControl) return;
    // Plotter-control programs started from the bar are collected once they end.
    CollectPlotControls();
    owl::TClientDC dc(*this);
    PaintPlotter(dc);
}

// Returning true reports the background as erased; Paint fills it instead.
bool TNote::EvEraseBkgnd(HDC) { return true; }

void TNote::EvSetFocus(HWND) {}

void TNote::EvRButtonDown(UINT, const owl::TPoint&) {}

// The hit test may select a new tab and repaint the strip; ShowMovedTab then shows its sheet.
void TNote::EvLButtonDown(UINT, const owl::TPoint& point) {
    const int old = MenuControl->Selected;
    {
        owl::TClientDC dc(*this);
        MenuControl->HitTest(dc, point);
    }
    ShowMovedTab(old);
}

void TNote::EvKeyDown(UINT key, UINT, UINT) {
    // Enter hands the focus back to the sheet without moving the selection.
    if (key == VK_RETURN) {
        if (Sheet) Sheet->SetFocus();
        return;
    }
    // Each arrow key picks one of the strip's move methods, and all four then share the same
    // repaint and sheet change; any other key is ignored.
    int (TMenuControl::*move)(owl::TDC&) = nullptr;
    switch (key) {
        case VK_LEFT: move = &TMenuControl::MoveLeft; break;
        case VK_UP: move = &TMenuControl::MoveUp; break;
        case VK_RIGHT: move = &TMenuControl::MoveRight; break;
        case VK_DOWN: move = &TMenuControl::MoveDown; break;
        default: return;
    }
    const int old = MenuControl->Selected;
    {
        owl::TClientDC dc(*this);
        (MenuControl->*move)(dc);
    }
    ShowMovedTab(old);
}

LRESULT TNote::EvOpenItem(WPARAM, LPARAM lp) {
    // Only a request whose low word of lParam is 0 opens the item.
    if (LOWORD(static_cast<uintptr_t>(lp)) == 0) OpenItem();
    return 0;
}

void TNote::EvMarkChanged() {
    // Only a sheet of type TNSheet can report marks; for any other sheet the message stays as it
    // is.
    auto* marks = dynamic_cast<TNSheet*>(Sheet);
    if (!marks) return;
    const int n = marks->GetMarkCnt();
    // No marks clears the message instead of showing a zero count.
    if (n == 0) {
        ClearMessage();
        return;
    }
    char text[80];
    std::snprintf(text, sizeof text, "マーク数 [%d]", n);
    SetMessage(text);
}

LRESULT TNote::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    // The note window stands between the menu and the host frame: the host's
    // own items reach the frame as the frame's own commands, the note's
    // handle marking where they came from.
    if (notifyCode == 0 && static_cast<int>(id) >= HOSTCMD_FIRST && static_cast<int>(id) <= HOSTCMD_LAST)
        if (owl::TDecoratedFrame* frame = HostFrame())
            return frame->SendMessage(WM_COMMAND, id, reinterpret_cast<LPARAM>(GetHandle()));
    return owl::TWindow::EvCommand(id, hwndCtl, notifyCode);
}

void TNote::EvSheetChanged() {
    // SaveTabState stores the cursor of the sheet being left; the selected tab is then shown again
    // against an empty tab, and this copy is not written back.
    SaveTabState();
    TMenuTab shown = MenuControl->Tabs[MenuControl->Selected];
    TMenuTab none;
    ChangeSheet(shown, none);
}
