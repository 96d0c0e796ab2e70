// TNote: the window every note module shows in the host's frame. It owns the
// note frame, the menu-tab strip and its state in the note INI, places the
// note's tool bar and menu on the host frame, shows status texts, and calls
// the note class's seven note operations in a fixed order. What a tab shows,
// the sheets and panes themselves, belong to the note class.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>

#include "notefw/menutab.h"
#include "notefw/notedraw.h"
#include "notefw/sheetinfo.h"
#include "notefw/systab.h"
#include "owl/framewin.h"
#include "owl/window.h"
#include "sheet.h"

// Message the sheet library sends a sheet's parent to open the cursor cell.
constexpr UINT NOTE_OPENITEM = 0x590;
// Notification a note's sheet sends after it deleted items.
constexpr UINT NOTE_SHEETCHANGED = 0x40A;
// Child ids of a note's menu sheet and mark sheet.
constexpr int NOTE_MENUSHEET_ID = 998;
constexpr int NOTE_MARKSHEET_ID = 999;
// The note's help context.
constexpr int NOTE_HELPCONTEXT = 51228;

class TAttrMemo;
class TAttrWin;
class TMarkSheet;
class TMenuSheet;
class TSheetData;

class TNote : public owl::TWindow {
public:
    static constexpr int HeadingSize = 128;

    // Builds the frame, the strip and the layouts; calls nothing of the note class.
    TNote(owl::TWindow* parent, int tabKey, owl::TModule* module);
    ~TNote() override;

    bool CanClose() override;
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    const char* GetClassName() override;  // "TNote"

    // -- the note operations, in slot order
    virtual int GetGadgetCount();
    // A command id (its bitmap is the note module's bitmap of that number), 0
    // for a separator, -1 for nothing.
    virtual int GetGadgetId(int index);
    // The note's menu ("_PEN" variant when `pen`); null for none.
    virtual HMENU LoadNoteMenu(bool pen) = 0;
    virtual void CreateSheets(TSheetInfo* layouts, TMenuControl* strip) = 0;
    virtual void ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) = 0;
    // Fills the note INI's full path; false: the tab state is neither read nor written.
    virtual bool GetIniFileName(char path[260]) = 0;
    virtual void OpenItem();

    // -- status texts and messages
    // Copies at most 127 bytes (never half a character) into the heading and draws it.
    void SetStatusText(const char* text);
    void SetPartCount(int count);
    void SetMessage(const char* text);
    void ClearMessage();
    void ErrorMessage(const char* text);
    // A preference the host INI or a profile file refused (a setting nothing
    // waits for): the first refusal of each setting while the note is open is
    // shown (SettingStored), later ones of the same setting are not.
    void PreferenceNotStored(const char* section, const char* key, const char* file = nullptr);

    // -- tabs
    void GetSelTab(TMenuTab& out);
    int GetSelTabKind() { return MenuControl->Tabs[MenuControl->Selected].Kind; }
    uint16_t GetSelTabMenu() { return static_cast<uint16_t>(MenuControl->Tabs[MenuControl->Selected].MenuIndex); }
    // A note INI that refuses the state is said once (PreferenceNotStored).
    void SaveTabState();
    void LoadTabState();
    // Shows the first tab of this kind and menu index; a row or column >= 0
    // becomes the tab's cell first. No such tab: nothing happens.
    void SelectTab(int kind, int menuIndex, int row, int col);
    void SelectTabByMenu(int menuIndex, int row, int col);
    // The strip (read only) and the sheet shown now (null while a pane or nothing is shown).
    const TMenuControl& GetMenuControl() const { return *MenuControl; }
    TBSheet* GetShownSheet() const { return Sheet; }

    void SetupMenu();
    void DestroyMenu();

    // -- handlers
    bool EvEraseBkgnd(HDC dc);
    void EvSetFocus(HWND lost);
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvLButtonDblClk(UINT modKeys, const owl::TPoint& point);
    void EvTimer(UINT timerId);
    // Command 1009: the base CAD settings of the drawing-settings library.
    void CmBaseCond(WPARAM id);
    void EvRButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
    LRESULT EvOpenItem(WPARAM wp, LPARAM lp);
    void EvMarkChanged();
    void EvSheetChanged();
    // The host's items of the note menus (9000 to 9057) that the note class
    // does not handle go on to the host frame, which answers them.
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;

    DECLARE_RESPONSE_TABLE(TNote);

protected:
    void SetupWindow() override;
    void CleanupWindow() override;
    // The host's main frame, or null when the host has none.
    owl::TDecoratedFrame* HostFrame() const;

    // -- set-up helpers of the note classes (notesetup.cpp)
    // The heading: `format` with the binder's name (management attribute 1) for "%s".
    void SetBinderHeading(const char* format);
    // The module's menu resource `name` with the check mark of the automatic
    // binder save (1004); null when the module has no such menu.
    HMENU LoadMenuWithAutoSave(const char* name);
    // A sheet of layout `layout` over `source` at the sheet area, created hidden.
    TMenuSheet* CreateMenuSheet(TSheetInfo* layouts, int layout, TSheetData* source);
    TMarkSheet* CreateMarkSheet(TSheetInfo* layouts, int layout, TSheetData* source);
    // The attribute window and the memo editor of `noteKind` at the sheet
    // area, created hidden with a static edge (the memo editor null when it
    // cannot be made).
    TAttrWin* CreateAttrPane(int noteKind);
    TAttrMemo* CreateMemoPane(int noteKind);
    // A tab change's first half: the shown sheet's cursor kept in the old tab
    // and the sheet hidden (unless `hide` is false); without a shown sheet,
    // the visible panes hidden.
    void LeaveSheet(TMenuTab& oldTab, std::initializer_list<owl::TWindow*> panes = {}, bool hide = true);
    // Its second half: `sheet` becomes the shown sheet, at the new tab's
    // cursor: repainted when visible, else shown (and with ShowAndPaint
    // repainted and updated at once); without one `pane`, when given, is
    // repainted or shown.
    enum TShowSheet { ShowOnly, ShowAndPaint };
    void ShowSheet(TBSheet* sheet, const TMenuTab& newTab, owl::TWindow* pane = nullptr,
                   TShowSheet mode = ShowAndPaint);
    // The part shown on the parts tab of kind `partsKind` of its program's
    // menu, at its row, and the host's selection cleared; false when the
    // part is in no program menu.
    bool ShowPartOfItsMenu(DWORD part, int partsKind);

    TSysControl* SysControl = nullptr;  // owned; the note tab bar, null when the colour library declines
    TMenuControl* MenuControl;   // owned
    TNoteDraw* NoteDraw;         // owned
    char* StatusText;            // HeadingSize bytes, owned
    int PartCount = 0;
    uint16_t TabKey;
    TSheetInfo* SheetInfo;       // owned
    TBSheet* Sheet = nullptr;    // the shown sheet; null while a pane or nothing is shown
    HMENU NoteMenu = nullptr;
    owl::TControlBar* ControlBar = nullptr;

private:
    void AddToolBar(owl::TDecoratedFrame& frame);
    void AddNoteTabs();
    void PaintPlotter(owl::TDC& dc);
    // After the strip's selection moved from `oldIndex`: shows the new tab.
    void ShowMovedTab(int oldIndex);
    template <typename Match>
    void SelectFirst(Match match, int row, int col);
    std::set<std::string> ToldPreferences;  // "file|section|key" already shown
};
