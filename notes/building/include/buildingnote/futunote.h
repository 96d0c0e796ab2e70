// The ordinary-building note: FutuNote, the note window of the ordinary
// (non-condominium) building registration cases, the second configuration of
// the building note: one building list, site lands, drawing and document
// lists with single runs, 31 menu commands without enablers; and the module
// entry CREATEKARVOCHILD (note 17).
#pragma once

#include "buildingnote/housesources.h"
#include "notefw/attrmemo.h"
#include "notefw/attrwin.h"
#include "notefw/note.h"
#include "notefw/notedraw.h"
#include "notefw/sheets.h"

// Tab kinds of the ordinary-building note.
enum : int {
    HOUSETAB_PROGRAMS = 0,
    HOUSETAB_FILES = 4,
    HOUSETAB_PROGRAMLIST = 5,
    HOUSETAB_BUILDINGS = 6,
    HOUSETAB_SITE = 8,
};

class FutuNote : public TNote {
public:
    explicit FutuNote(owl::TWindow* parent);
    ~FutuNote() override;

    HMENU LoadNoteMenu(bool pen) override;
    void CreateSheets(TSheetInfo* layouts, TMenuControl* strip) override;
    void ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) override;
    bool GetIniFileName(char path[260]) override;
    void OpenItem() override;

    void BuildMenuTabs(TMenuControl* strip);
    // Single runs on the cursor cell: drawings (code 2 on the drawing list, 0
    // on the building list) and documents (4 on the application lists, 0 on
    // the building list).
    virtual void RunDrawingOutput();
    virtual void RunDocumentOutput();
    void PrintCurrentSheet();

    // Every menu command; afterwards the focus goes back to the current sheet.
    void CmCommand(WPARAM id);
    // Online application data of the cursor building (1161).
    void OnlineApplication();
    // The real-estate numbers of the main buildings (1163).
    int EditRealEstateNumbers();

    // Sources, made in this order and deleted in the same order.
    housenote::TSheetData_StdProgram* Programs;
    housenote::TSheetData_PartData* Parts;
    housenote::TSheetData_LandData* Lands;
    unitnote::TSheetData_Flman* Files;
    unitnote::TSheetData_Olvik* ProgramLists;

    TMenuSheet* ProgramSheet = nullptr;
    TMenuSheet* BuildingSheet = nullptr;
    TMenuSheet* SiteSheet = nullptr;
    TMarkSheet* FileSheet = nullptr;
    TMenuSheet* ProgramListSheet = nullptr;
    TAttrWin* AttrPane = nullptr;
    TAttrMemo* MemoPane = nullptr;

    COLORREF TabColours[MENUTAB_COLOURS];

protected:
    void SetupWindow() override;

private:
    TMSheet* CurrentSheet() const { return static_cast<TMSheet*>(Sheet); }
    // The cursor row of the current sheet when it lies below its row count; -1 otherwise.
    int CursorRow();

    DECLARE_RESPONSE_TABLE(FutuNote);
};

// The module's steps of the entry: the note made on the host's building database.
FutuNote* CreateFutuNote(owl::TWindow* parent);

extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent);
