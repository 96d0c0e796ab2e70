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

// The existing parts of one program menu, or of the whole binder (1000): the
// framework's part source, a read-only part refused with
// "このパートは読取専用です。".
class TSheetData_PartData final : public ::TSheetData_PartData {
public:
    TSheetData_PartData() : ::TSheetData_PartData(SYSMENU_ALLPARTS, "このパートは読取専用です。") {}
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
