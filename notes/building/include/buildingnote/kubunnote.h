// The divided-building note: KubunNote, the note window of the condominium
// registration cases, with its tab strip, eight sheets over the module's six
// sources, the attribute and memo panes, the hand-over of marked rows to the
// host and the application-drawing and application-document runs; and the
// module entry CREATEKARVOCHILD (note 18).
#pragma once

#include "buildingnote/sources.h"
#include "notefw/attrmemo.h"
#include "notefw/attrwin.h"
#include "notefw/note.h"
#include "notefw/notedraw.h"
#include "notefw/sheets.h"

// Tab kinds of the divided-building note.
enum : int {
    UNITTAB_PROGRAMS = 0,
    UNITTAB_FILES = 4,        // file list without document runs
    UNITTAB_PROGRAMLIST = 5,  // application or standard-document programs
    UNITTAB_TYPES = 6,
    UNITTAB_SITE = 7,
    UNITTAB_ONEBUILDINGS = 9,
    UNITTAB_UNITS = 11,     // markable
    UNITTAB_RUNFILES = 12,  // file list with drawing or document runs
};

class KubunNote : public TNote {
public:
    explicit KubunNote(owl::TWindow* parent);
    ~KubunNote() override;

    HMENU LoadNoteMenu(bool pen) override;
    void CreateSheets(TSheetInfo* layouts, TMenuControl* strip) override;
    void ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) override;
    bool GetIniFileName(char path[260]) override;
    void OpenItem() override;

    // Fills the strip with the note's tabs and their colours.
    void BuildMenuTabs(TMenuControl* strip);
    // Hands the marked or current rows to the host's selection; the host's
    // selected-part count, 0 (host untouched) when there is no row.
    int MarkToHostSelection();
    // The rows to act on, in a new array the caller frees (delete[]): the
    // marked units' rows (a repeat of the row before dropped), the cursor
    // row when no unit is marked, else the cursor row of the current sheet
    // when it lies below the row count.
    int GetSelectedRows(int kind, int menu, TMarkSheet* unitSheet, TBSheet* current, short** rows);
    virtual void RunDrawingOutput(bool batch, bool plotter, bool negative);
    virtual void RunDocumentOutput(bool batch, bool listFlag, int code);
    void PrintCurrentSheet();

    // Every menu command of the note; afterwards the focus goes back to the
    // current sheet.
    void CmCommand(WPARAM id);
    // Whether a command that has an enabler fits the selected tab (true for
    // every other command).
    bool CommandEnabled(unsigned id);
    // Online application data (1161 and 1162) and the attachment adjustment.
    void OnlineApplication(unsigned id);
    void OnlineAdjustment();
    // Application drawings (1165) or documents (1166) as direct PDF.
    void DirectPdfOutput(unsigned id);
    // The real-estate numbers of the main units (command 1164); the editor's
    // result, 0 when nothing was edited.
    int EditRealEstateNumbers();

    // Sources, made in this order and deleted in the same order.
    unitnote::TSheetData_StdProgram* Programs;
    unitnote::TSheetData_PartData* Parts;
    unitnote::TSheetData_LandData* Lands;
    unitnote::TSheetData_TowData* Towers;
    unitnote::TSheetData_Flman* Files;
    unitnote::TSheetData_Olvik* ProgramLists;

    // Sheets and panes (children of the note).
    TMenuSheet* ProgramSheet = nullptr;
    TMenuSheet* TypeSheet = nullptr;
    TMenuSheet* SiteSheet = nullptr;
    TMenuSheet* OneBuildingSheet = nullptr;
    TMarkSheet* UnitSheet = nullptr;
    TMarkSheet* StandardSheet = nullptr;
    TMenuSheet* ProgramListSheet = nullptr;
    TMarkSheet* FileSheet = nullptr;
    TAttrWin* AttrPane = nullptr;
    TAttrMemo* MemoPane = nullptr;

    COLORREF TabColours[MENUTAB_COLOURS];

protected:
    void SetupWindow() override;

private:
    void CeCommand(owl::TCommandEnabler& ce) { ce.Enable(CommandEnabled(ce.GetId())); }

    TMSheet* CurrentSheet() const { return static_cast<TMSheet*>(Sheet); }
    // The cursor row of the current sheet when it lies below its row count; -1 otherwise.
    int CursorRow();

    DECLARE_RESPONSE_TABLE(KubunNote);
};

// The message texts of the direct PDF name results 1 to 5 ("%s" the name);
// nullptr for any other result.
const char* PdfNameMessage(int result);

// The module's steps of the entry: the building database taken from the host
// and the note made.
KubunNote* CreateKubunNote(owl::TWindow* parent);

extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent);
