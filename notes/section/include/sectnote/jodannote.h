// The section note: JodanNote, the note window of longitudinal and
// cross-section surveys (縦横断) over the calculation packs of the
// section-data library, with the two drawing lists, 22 menu commands and the
// numbered data commands; and the module entry CREATEKARVOCHILD (note 20)
// with its binder check, which offers to convert old section data.
#pragma once

#include "notefw/note.h"
#include "notefw/notedraw.h"
#include "notefw/sheets.h"
#include "sectnote/sources.h"

class XJuodan;

// Tab kinds of the section note.
enum : int {
    SECTTAB_PROGRAMS = 0,
    SECTTAB_DATA = 1,
    SECTTAB_DRAWINGS = 4,
};

class JodanNote : public TNote {
public:
    explicit JodanNote(owl::TWindow* parent);
    ~JodanNote() override;

    HMENU LoadNoteMenu(bool pen) override;
    void CreateSheets(TSheetInfo* layouts, TMenuControl* strip) override;
    void ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) override;
    bool GetIniFileName(char path[260]) override;
    void OpenItem() override;

    void BuildMenuTabs(TMenuControl* strip);
    // Runs data command `code`; after a non-zero result the data tab of the
    // selected pack is shown at the cursor part (120, 121) or at the last
    // part. Returns the command's result.
    int RunDataCommand(int code);
    void PrintCurrentSheet();
    // Every menu command; the status line is cleared first and the current
    // sheet gets the focus afterwards.
    void CmCommand(WPARAM id);

    XJuodan* Juodan;  // owned
    sectnote::TSheetData_StdProgram* Programs;
    sectnote::TSheetData_PartData* Parts;
    sectnote::TSheetData_Flman* Drawings;

    TMenuSheet* ProgramSheet = nullptr;
    TMarkSheet* DataSheet = nullptr;
    TMenuSheet* DrawingSheet = nullptr;

    COLORREF TabColours[MENUTAB_COLOURS];

private:
    DECLARE_RESPONSE_TABLE(JodanNote);
};

// The binder check of the entry on the open binder: data-version item 214
// with the marker file "JodanCnv.Cnv" and the conversion offer for old
// section data. True when the note may open.
bool CheckSectionBinder(owl::TWindow* parent);
JodanNote* CreateJodanNote(owl::TWindow* parent);

extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent);
