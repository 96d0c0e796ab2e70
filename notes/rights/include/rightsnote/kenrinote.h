// The rights note: KenriNote, the note window of the rights registration
// cases (権利登記) of the open binder: the binder's program blocks with their
// existing parts (the second block's as registry-book part groups), the whole
// binder's parts, the application and standard documents, the jump to the
// part the host has selected, the register commands of the binder register
// library and the module entry CREATEKARVOCHILD (note 19).
#pragma once
#include "notefw/attrwin.h"
#include "notefw/note.h"
#include "notefw/sheets.h"
#include "rightsnote/sources.h"

// Tab kinds of the rights note.
enum : int {
    RIGHTSTAB_PROGRAMS = 0,
    RIGHTSTAB_PARTS = 1,
    RIGHTSTAB_REGISTRY = 2,
    RIGHTSTAB_FILES = 4,
    RIGHTSTAB_PROGRAMLIST = 5,
};

// Every tab of the rights note has this colour (light grey).
constexpr COLORREF RIGHTSTAB_COLOUR = RGB(192, 192, 192);

// The program block whose existing tab shows the registry-book groups.
constexpr int RIGHTS_REGISTRY_BLOCK = 1;

class KenriNote : public TNote {
public:
    explicit KenriNote(owl::TWindow* parent);
    ~KenriNote() override;

    int GetGadgetCount() override { return 0; }
    int GetGadgetId(int) override { return -1; }
    HMENU LoadNoteMenu(bool pen) override;
    void CreateSheets(TSheetInfo* layouts, TMenuControl* strip) override;
    void ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) override;
    bool GetIniFileName(char path[260]) override;
    void OpenItem() override;

    // Fills the strip from the binder's program blocks.
    void BuildMenuTabs(TMenuControl* strip);
    // The part of the cursor cell: on the part tab its part, on the
    // registry-book tab the group part of the cell; otherwise 0.
    DWORD GetCurrentPartNo();
    // Hands the part numbers of the marked cells to the host's selection;
    // their number. None (also on other tabs) shows "マークして下さい。".
    int MarkToHostSelection();
    void PrintCurrentSheet();
    // Every menu command; afterwards the focus goes back to the current sheet.
    void CmCommand(WPARAM id);
    // After the registry book changed: the binder saved when the host saves
    // automatically, the registry-book tab shown at its last group, a beep.
    void RefreshRegister();

    // Sources, made in this order and deleted in the same order.
    rightsnote::TSheetData_StdProgram* Programs;
    rightsnote::TSheetData_PartData* Parts;
    rightsnote::TSheetData_ToukiboData* Registry;
    rightsnote::TSheetData_Flman* Files;
    rightsnote::TSheetData_Olvik* ProgramLists;

    TMenuSheet* ProgramSheet = nullptr;
    TMarkSheet* PartSheet = nullptr;
    TMarkSheet* RegistrySheet = nullptr;
    TMenuSheet* FileSheet = nullptr;
    TMenuSheet* ProgramListSheet = nullptr;
    TAttrWin* AttrPane = nullptr;

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

private:
    TMSheet* CurrentSheet() const { return static_cast<TMSheet*>(Sheet); }
    // Shows the tab of the host's first selected part and clears the selection.
    void JumpToSelectedPart();
    void PrintPartInput();
    void StoreInRegister();

    DECLARE_RESPONSE_TABLE(KenriNote);
};

// The module's steps of the entry: the binder's conditions handed to the
// condition library, then the note.
KenriNote* CreateKenriNote(owl::TWindow* parent);

extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent);
