// The land note: TochiNote, the note window of the land (土地) data of the open
// binder, and the module entry CREATEKARVOCHILD the host calls to open it.
// The window shows the land menu tabs, six sheets over their sources (program
// menus, existing parts, parcels, drawings and documents, application
// programs, plane-table files) and the attribute and memo panes.
#pragma once
#include <cstdint>
#include <vector>

#include "condset.h"
#include "notefw/attrmemo.h"
#include "notefw/attrwin.h"
#include "notefw/note.h"
#include "notefw/notedraw.h"
#include "notefw/sheetdata.h"
#include "notefw/sheets.h"
#include "win/types.h"

class TSheetData_Heiban;
class TBinderKannizu;
namespace owl {
class TModule;
}

// The land note module's resources (menus and dialog templates).
owl::TModule& LandModule();

// Tab kinds of the land note.
enum : int {
    LANDTAB_PROGRAMS = 0,
    LANDTAB_PARTS = 1,
    LANDTAB_PARCELS = 3,
    LANDTAB_DOCUMENTS = 4,
    LANDTAB_APPLICATIONS = 5,
    LANDTAB_PLANETABLE = 10,
};

// Fixed menu indices of the land tabs.
enum : int {
    LANDMENU_SKETCH = 1000,
    LANDMENU_ATTRIBUTES = 1001,
    LANDMENU_PLANETABLE = 1002,
    LANDMENU_ALLPARTS = 1003,
    LANDMENU_SURVEYCAD = 1004,
    LANDMENU_CONDITIONS = 1007,
    LANDMENU_MEMO = 1008,
};

// The land menu tabs' colour ids 27 to 33 (MenuTabColours).
constexpr int LANDTAB_FIRST_COLOUR = MENUTAB_FIRST_COLOUR;
constexpr int LANDTAB_COLOURS = MENUTAB_COLOURS;

class TochiNote : public TNote {
public:
    static constexpr int PatternSize = 40;

    explicit TochiNote(owl::TWindow* parent);
    ~TochiNote() override;

    int GetGadgetCount() override { return 5; }
    int GetGadgetId(int index) override;
    HMENU LoadNoteMenu(bool pen) override;
    void CreateSheets(TSheetInfo* layouts, TMenuControl* strip) override;
    void ChangeSheet(TMenuTab& newTab, TMenuTab& oldTab) override;
    bool GetIniFileName(char path[260]) override;
    void OpenItem() override;

    // Fills the strip with the land tabs (sets A or B by the host type).
    void BuildMenuTabs(TMenuControl* strip);
    // Makes the sketch pane on first use (hidden); nothing when it exists.
    void ShowSketch();
    // Commands 1250 (add) and 1251 (replace): the selected parts go to the
    // sketch, whose tab is then shown.
    void SketchParts(bool replace);
    // Command 1111's last step: the project parts join the sketch's overall
    // drawing when the sketch exists.
    void SketchProjectParts();
    // The parts of the sketch's display conditions when the sketch is shown
    // (appended to parts); their number.
    int SketchPartsInto(std::vector<DWORD>& parts);
    // The sketch pane, made when missing.
    owl::TWindow* SketchPane();
    // After a tool command changed the binder's data: the sketch (made when
    // missing) refreshes from data type 0 and its tab is shown.
    void RefreshSketch();
    uint16_t GetCursorProgramNo();
    DWORD GetCursorPartNo();
    // Hands the marked parts to the host's selection; 0 shows "マークして下さい。".
    int SelectMarkedParts(bool fromSketch);
    void PrintCurrentSheet();
    // The land command dispatcher: every menu and tool command of the land
    // response table. When the command is done, the shown sheet takes the focus.
    void CmCommand(WPARAM id);
    // Command 1123: builds the real-estate number records of the parcel
    // groups, carries the stored numbers over, says which stored numbers
    // the save would drop (the user may stop there) and runs the editor; the
    // editor's result (0 without parcel groups or when stopped).
    int EditRealEstateNumbers();
    // Check marks of 1064 (settings asked at calculation output) and 1024
    // (attribute entry on a new binder).
    void CeAskCalcSettings(owl::TCommandEnabler& ce);
    void CeNewBinderAttr(owl::TCommandEnabler& ce);
    // The searches of the edit menu (1013, 1014, 1105, 1106).
    void CmSearchPart();
    void CmSearchNextPart();
    void CmSearchParcel();
    void CmSearchDocument();
    // Shows the parcel tab at its last parcel group.
    void ShowParcels();

    // Sources, in the order they are made and deleted.
    TSheetData_StdProgram* Programs = nullptr;
    TSheetData_PartData* Parts = nullptr;
    TSheetData_KaData* Parcels = nullptr;
    TSheetData_Flman* Documents = nullptr;
    TSheetData_Olvik* Applications = nullptr;
    TSheetData_Heiban* PlaneTable = nullptr;

    // Sheets and panes (children of the note).
    TMenuSheet* ProgramSheet = nullptr;
    TMarkSheet* PartSheet = nullptr;
    TMarkSheet* ParcelSheet = nullptr;
    TMenuSheet* DocumentSheet = nullptr;
    TMenuSheet* ApplicationSheet = nullptr;
    TMenuSheet* PlaneTableSheet = nullptr;
    TAttrWin* AttrPane = nullptr;
    TAttrMemo* MemoPane = nullptr;
    TBinderKannizu* Sketch = nullptr;  // made on first use

    char PartPattern[PatternSize] = {};
    char ParcelPattern[PatternSize] = {};

    DECLARE_RESPONSE_TABLE(TochiNote);

protected:
    void SetupWindow() override;

private:
    void RunCommand(unsigned id);
    void CalcSelected(int mode);
    void AutoTriangles(bool threePoint);
    void AutoTrianglesWithEditing();
    void RadialTraverse(int kind);
    void CreateDocument();
    void MakeApplicationData();
    void AdjustAttachments();
    void PrintPartInput();
    void EditFormList(const char* key, const char* def, int helpContext);
    void ToggleAskCalcSettings();
    int Box(const char* text, const char* caption, unsigned flags);
    // The plane-table files the list's last refresh left out (names too long
    // for it), named in one box the first time the note shows or refreshes
    // the list after that refresh.
    void TellLeftOutPlaneTableFiles();
    void LegalTableOutput();
    // The tool commands 1200-1332 (toolcells.cpp); false for another id.
    bool RunToolCommand(unsigned id);
    void RealEstateReport();
    // Steps 3 and 4 of the part and parcel searches (searches.cpp).
    void SearchBelowCursor(TMSheet* sheet, TSheetData* source, const char* pattern);
    TBSheet* SheetOfKind(int kind);
    void NewBinderDefaults();
    void JumpToSelectedPart();
};

class TBCooNs;

// The saver of the binder's calculation conditions with the land note's own
// item: the binder's point input mode, stored as "Input" / "IsNoMode" beside
// condition set 0. Both hooks act only for the added items (JK_ADD).
class TochiSaveDiz : public TSaveJyouken {
public:
    TochiSaveDiz(TBCooNs* binder, TochiNote* note);
    void SaveHook(unsigned flags) override;
    void LoadHook(unsigned flags) override;

private:
    TBCooNs* binder_;
    TochiNote* note_;
};

// The module's own steps of the entry: the data-version check of item 210
// (0 becomes 1, above 1 refuses with the binder's version text) and the
// construction with the binder's conditions handed to the condition library.
bool CheckBinderVersion(owl::TWindow* parent);
TochiNote* CreateTochiNote(owl::TWindow* parent);

extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent);
