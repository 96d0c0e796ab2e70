// The system note: SystemNote, the note window of the system binder, with its
// two sources (the program blocks of the binder's program menu and the
// existing parts), the tab strip, the hand-over of marked parts to the host,
// the 14 menu commands (among them the registration-term adjustment and the
// legal-bureau import) and the module entry CREATEKARVOCHILD (note 21).
#pragma once

#include "notefw/note.h"
#include "notefw/notedraw.h"
#include "notefw/sheetdata.h"
#include "notefw/sheets.h"

class XMenuPart;

namespace sysnote {

// Tab kinds: a program block, existing parts.
enum : int { SYSTAB_PROGRAMS = 0, SYSTAB_PARTS = 1 };
// Menu index of the existing parts of the whole binder.
constexpr int SYSMENU_ALLPARTS = 1000;

// The existing parts of one program menu, or of the whole binder (1000): one
// sheet column over the layout columns 0 (name), 1 (program) and 2 (date).
class TSheetData_PartData final : public ::TSheetData {
public:
    TSheetData_PartData();
    ~TSheetData_PartData();
    TSheetData_PartData(const TSheetData_PartData&) = delete;
    TSheetData_PartData& operator=(const TSheetData_PartData&) = delete;

    short GetColCount() override { return 1; }
    void GetColSpan(int col, short span[2]) override;
    short GetRowCount() override;
    bool IsItemCell(const CELL* cell) override { return GetPartNo(cell) != 0; }
    void GetCellText(const CELL* cell, char* out, int size) override;
    bool CanDelete() override { return true; }
    int GetItemId(const CELL* cell) override { return static_cast<int>(GetPartNo(cell)); }
    // A read-only part is refused with "このパートは読取専用です。", a failing
    // deletion with the binder library's last error text.
    bool DeleteItem(int id, char* errorText, int size) override;
    void GetItemTitle(int id, char* out, int size) override;
    const char* GetTitle() override;

    DWORD GetPartNo(const CELL* cell);
    // Selects the part and its program in the host and moves the host to the
    // part (5); false without a part.
    bool OpenItem(const CELL* cell, owl::TWindow* note);

    XMenuPart* Parts;  // owned
    WORD MenuIndex = 0;
};

}  // namespace sysnote

class SystemNote : public TNote {
public:
    explicit SystemNote(owl::TWindow* parent);
    ~SystemNote() override;

    HMENU LoadNoteMenu(bool pen) override;
    void CreateSheets(TSheetInfo* layouts, TMenuControl* strip) override;
    void ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) override;
    bool GetIniFileName(char path[260]) override;
    void OpenItem() override;

    // The tab strip from the binder's program blocks, then "総合既存".
    void BuildMenuTabs(TMenuControl* strip);
    // The part of the part sheet's cursor cell on a part tab, else 0.
    DWORD GetCurrentPartNo();
    // Hands the marked parts of the part sheet to the host; their count.
    int MarkToHostSelection();
    void PrintCurrentSheet();
    // Every menu command; afterwards the focus goes back to the current sheet.
    void CmCommand(WPARAM id);

    // Sources, made in this order and deleted in the same order.
    TSheetData_StdProgram* Programs;
    sysnote::TSheetData_PartData* Parts;

    TMenuSheet* ProgramSheet = nullptr;
    TMarkSheet* PartSheet = nullptr;
    COLORREF TabColours[MENUTAB_COLOURS];

protected:
    void SetupWindow() override;
    void CleanupWindow() override;

private:
    // The marked parts' print (1090): the question, then the part printer.
    void PrintPartInput();

    DECLARE_RESPONSE_TABLE(SystemNote);
};

SystemNote* CreateSystemNote(owl::TWindow* parent);

extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent);
