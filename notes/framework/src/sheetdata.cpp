// The sheet-data defaults and the framework's five sources. The sources read
// the open binder through the host's data object and the binder libraries,
// the document lists through doclist and the template lists through
// formtemplates; they hold no binder data of their own.
#include "notefw/sheetdata.h"

#include <string>

#include "binderdata.h"
#include "buildingdb/estatefile.h"
#include "doclist.h"
#include "formtemplates.h"
#include "hostenv/hostenv.h"
#include "notefw/atoms.h"
#include "notefw/launch.h"
#include "partmenus.h"
#include "textcut.h"
#include "win/winapi.h"

namespace {

// What the binder libraries write into an unsized buffer at most, terminator included.
constexpr int kOutsideText = 128;

// Each call makes a temporary host data object and returns the binder it reports.
TBCooNs* OpenBinder() { return XS_KarvoData().GetBCooNs(); }

// A name of the host INI's [FileName] section, read whole (never cut).
std::string FileNameSetting(const char* key, const char* def) {
    // Reserves 4096 bytes and resizes to the count the call returns, which leaves out the
    // terminator, so no trailing zero bytes remain in the string.
    std::string buf(4096, '\0');
    const DWORD n =
        XGETPRIVATEPROFILESTRING("FileName", key, def, buf.data(), static_cast<DWORD>(buf.size()));
    buf.resize(n);
    return buf;
}

// "%s (%s) [%s]": the part's name, its program's name and its date.
void PartTitle(XParts& parts, DWORD part, char* out, int size) {
    // out is emptied first, so part 0 leaves an empty title. Example: name A, program B and date D
    // give A (B) [D].
    CopyCut(out, size, "");
    if (part == 0) return;
    char name[kOutsideText] = "", program[kOutsideText] = "", date[kOutsideText] = "";
    parts.GetPartName(part, name);
    parts.GetProgramName(part, program);
    parts.GetDateString(part, date);
    CopyCut(out, size, std::string(name) + " (" + program + ") [" + date + "]");
}

void LastBinderError(char* out, int size) { CopyCut(out, size, WINS32GETLASTERRSTRING()); }

// The program is selected before the part, and Goto(5) runs only after both selections are in
// place.
void OpenPart(DWORD part, int program) {
    XS_KarvoData host;
    host.SetSelProgramNo(program);
    host.SetSelPart(&part, 1);
    host.Goto(5);
}

}  // namespace

// Rows 30 down to 1: the first row with a non-empty cell decides; at least 1.
short LastFilledRow(TSheetData& source) {
    char text[SHEETDATA_TEXTSIZE];
    // Example: a sheet whose last text is in row 4 gives 5. Row 0 is never examined.
    for (int row = 30; row >= 1; --row)
        for (int col = 0; col < source.GetColCount(); ++col) {
            // Reset before each read, so a source that writes nothing counts as an empty cell and
            // does not repeat the previous text.
            text[0] = '\0';
            CELL cell{static_cast<int16_t>(row), static_cast<int16_t>(col)};
            source.GetCellText(&cell, text, sizeof text);
            if (text[0]) return static_cast<short>(row + 1);
        }
    return 1;
}

// ---- TSheetData defaults ------------------------------------------------------------

void TSheetData::GetColSpan(int col, short span[2]) {
    // By default each column spans only itself.
    span[0] = static_cast<short>(col);
    span[1] = static_cast<short>(col);
}
bool TSheetData::CanDelete() { return false; }
bool TSheetData::DeleteHook(owl::TWindow*, int*) { return false; }
bool TSheetData::ConfirmEach() { return true; }
int TSheetData::GetItemId(const CELL*) { return 0; }
// The default refuses deletion and leaves an empty error text.
bool TSheetData::DeleteItem(int, char* errorText, int size) {
    CopyCut(errorText, size, "");
    return false;
}
void TSheetData::GetItemTitle(int, char* out, int size) { CopyCut(out, size, ""); }
const char* TSheetData::GetTitle() { return nullptr; }
void TSheetData::BeginDelete() {}
bool TSheetData::EndDelete(bool) { return true; }

// ---- atoms ---------------------------------------------------------------------------

void DeleteAtomOnce(const char* name) {
    // GlobalDeleteAtom lowers the atom's reference count by one. An atom added several times stays
    // until each reference is removed.
    if (ATOM atom = GlobalFindAtom(name)) GlobalDeleteAtom(atom);
}

// One existing reference is removed before the add. An atom that held one reference is therefore
// held at one while the scope lasts, and the destructor removes it.
TAtomScope::TAtomScope(const char* name) : name_(name) {
    DeleteAtomOnce(name_);
    GlobalAddAtom(name_);
}

TAtomScope::~TAtomScope() { DeleteAtomOnce(name_); }

// ---- TSheetData_StdProgram -------------------------------------------------------

TSheetData_StdProgram::TSheetData_StdProgram() : Menus(new XMenuProgram(OpenBinder(), 0)) {}
TSheetData_StdProgram::~TSheetData_StdProgram() { delete Menus; }

short TSheetData_StdProgram::GetRowCount() { return LastFilledRow(*this); }

// The slot is row times the column count plus the column. With 2 columns, row 3 column 1 is slot
// 7.
int TSheetData_StdProgram::GetProgramNo(const CELL* cell) {
    return Menus->GetProgramNo(static_cast<int16_t>(MenuIndex), cell->row * GetColCount() + cell->col);
}

void TSheetData_StdProgram::GetCellText(const CELL* cell, char* out, int size) {
    CopyCut(out, size, "");
    const int index = cell->row * 2 + cell->col;
    // A program number whose low 16 bits are zero marks a tool cell. Its text comes from ToolCells
    // when set and otherwise stays empty.
    if ((GetProgramNo(cell) & 0xFFFF) == 0) {
        if (ToolCells) ToolCells->GetText(MenuIndex, index, out, size);
        return;
    }
    CopyCut(out, size, Menus->GetProgramName(static_cast<int16_t>(MenuIndex), index));
}

// Tool cells run through ToolCells. For any other cell the program is selected; if the binder has
// a part open for it, that part is selected and Goto(5) runs, otherwise the part selection is
// cleared and Goto(4) runs. A program cell always returns true.
bool TSheetData_StdProgram::OpenItem(const CELL* cell, owl::TWindow* note) {
    int program = GetProgramNo(cell);
    if ((program & 0xFFFF) == 0)
        return ToolCells ? ToolCells->Run(note, MenuIndex, cell->row * 2 + cell->col) : false;
    XS_KarvoData host;
    DWORD part = XCooWins(host.GetBCooNs()).IsOpenProgram(program);
    host.SetSelProgramNo(program);
    if (part) {
        host.SetSelPart(&part, 1);
        host.Goto(5);
    } else {
        host.SetSelPart(nullptr, 0);
        host.Goto(4);
    }
    return true;
}

// ---- TSheetData_PartData --------------------------------------------------------

TSheetData_PartData::TSheetData_PartData(WORD allPartsMenu, const char* readOnlyText)
    : Parts(new XMenuPart(OpenBinder())), AllPartsMenu(allPartsMenu), ReadOnlyText(readOnlyText) {}
TSheetData_PartData::~TSheetData_PartData() { delete Parts; }

// Every column reports the same span, 0 to 2.
void TSheetData_PartData::GetColSpan(int, short span[2]) {
    span[0] = 0;
    span[1] = 2;
}

short TSheetData_PartData::GetRowCount() {
    // The all-parts menu counts every part of the binder, and any other menu counts its own
    // elements. SheetRowCount turns that count into rows.
    return SheetRowCount(MenuIndex == AllPartsMenu ? Parts->parts->GetCnt() : Parts->GetElmCnt(MenuIndex));
}

DWORD TSheetData_PartData::GetPartNo(const CELL* cell) {
    // A null cell or a negative row yields part 0, which the callers here treat as no item.
    if (!cell || cell->row < 0) return 0;
    return MenuIndex == AllPartsMenu ? Parts->parts->GetPartNo(cell->row)
                                           : Parts->GetPartNo(MenuIndex, cell->row);
}

void TSheetData_PartData::GetCellText(const CELL* cell, char* out, int size) {
    CopyCut(out, size, "");
    const DWORD part = GetPartNo(cell);
    if (!part) return;
    char text[kOutsideText] = "";
    // Column 0 gives the full name in the all-parts menu and the short name in other menus. Column
    // 1 gives the program name and column 2 the date. Other columns stay empty.
    switch (cell->col) {
        case 0:
            if (MenuIndex == AllPartsMenu)
                Parts->parts->GetPartFullNamePlus(part, text);
            else
                Parts->parts->GetPartName(part, text);
            break;
        case 1:
            Parts->parts->GetProgramName(part, text);
            break;
        case 2:
            Parts->parts->GetDateString(part, text);
            break;
        default:
            return;
    }
    CopyCut(out, size, text);
}

// Id 0 counts as deleted. A read-only part is refused with ReadOnlyText only when that text and
// the binder are both set; otherwise the deletion goes ahead. A failed DelPart reports the
// binder's last error.
bool TSheetData_PartData::DeleteItem(int id, char* errorText, int size) {
    CopyCut(errorText, size, "");
    if (id == 0) return true;
    const DWORD part = static_cast<DWORD>(id);
    if (ReadOnlyText && Parts->bd && Parts->bd->IsReadOnly(part)) {
        CopyCut(errorText, size, ReadOnlyText);
        return false;
    }
    if (XCooWins(Parts->bd).DelPart(part)) return true;
    LastBinderError(errorText, size);
    return false;
}

void TSheetData_PartData::GetItemTitle(int id, char* out, int size) {
    PartTitle(*Parts->parts, static_cast<DWORD>(id), out, size);
}

const char* TSheetData_PartData::GetTitle() {
    return MenuIndex == AllPartsMenu ? "総合既存パートリスト" : "既存パートリスト";
}

bool TSheetData_PartData::OpenItem(const CELL* cell, owl::TWindow*) {
    const DWORD part = GetPartNo(cell);
    if (!part) return false;
    OpenPart(part, XCooWins(Parts->bd).GetProgramNo(part));
    return true;
}

// ---- TSheetData_KaData ----------------------------------------------------------

TSheetData_KaData::TSheetData_KaData() : Parts(new XMenuPart(OpenBinder())) { Parts->SetBGrpRec(); }
TSheetData_KaData::~TSheetData_KaData() { delete Parts; }

// Column 0 spans 0 to 1, and any other column c spans only c+1, so column 2 spans 3.
void TSheetData_KaData::GetColSpan(int col, short span[2]) {
    span[0] = static_cast<short>(col == 0 ? 0 : col + 1);
    span[1] = static_cast<short>(col == 0 ? 1 : col + 1);
}

short TSheetData_KaData::GetRowCount() { return SheetRowCount(Parts->GetBGrpRecCnt()); }

// Item cells are checked one group column to the right, so cell column 0 reads group column 1.
// Rows at or past the row count are never items.
bool TSheetData_KaData::IsItemCell(const CELL* cell) {
    if (cell->row >= GetRowCount()) return false;
    return Parts->GetBGrpPartNo(cell->row, cell->col + 1) != 0;
}

int TSheetData_KaData::GetItemId(const CELL* cell) {
    return static_cast<int>(Parts->GetBGrpPartNo(cell->row, cell->col + 1));
}

// Uses the cell's own column, while IsItemCell, GetItemId and OpenCell add 1 to it.
DWORD TSheetData_KaData::GetPartNo(const CELL* cell) { return Parts->GetBGrpPartNo(cell->row, cell->col); }

// Column 0 shows the group's full name, or ... when none is found. Other columns show one mark
// when no part is there and another for a part, with a third text when that part's program is 75.
void TSheetData_KaData::GetCellText(const CELL* cell, char* out, int size) {
    CopyCut(out, size, "");
    if (cell->row < 0 || cell->row >= GetRowCount()) return;
    if (cell->col == 0) {
        char name[kOutsideText] = "";
        CopyCut(out, size, Parts->GetBGrpFullNamePlus(cell->row, name) ? name : "...");
        return;
    }
    const DWORD part = GetPartNo(cell);
    if (!part)
        CopyCut(out, size, "－ ");
    else
        CopyCut(out, size, Parts->parts->GetProgramNo(part) == 75 ? "円弧" : "○ ");
}

bool TSheetData_KaData::DeleteItem(int id, char* errorText, int size) {
    CopyCut(errorText, size, "");
    if (id == 0) return true;
    XCooWins wins(Parts->bd);
    // The land number is read while the part still exists, before DelPart removes it.
    const DWORD tiban = wins.GetTibanNo(static_cast<DWORD>(id));
    if (!wins.DelPart(static_cast<DWORD>(id))) {
        LastBinderError(errorText, size);
        return false;
    }
    // The part is gone. Its number entry, left behind, would be found for a
    // later parcel of the same land number: a refused deletion is told.
    if (!FUDODELETE(0, &tiban, 1)) {
        CopyCut(errorText, size, "パートは削除しましたが、不動産番号を削除できませんでした。");
        return false;
    }
    return true;
}

void TSheetData_KaData::GetItemTitle(int id, char* out, int size) {
    PartTitle(*Parts->parts, static_cast<DWORD>(id), out, size);
}

const char* TSheetData_KaData::GetTitle() { return "画地パートリスト"; }

// A cell with a part opens that part. A cell without one, in a group whose name is found, selects
// program col+1 with the group's address as the part and runs Goto(4). A group with no name
// returns false.
bool TSheetData_KaData::OpenCell(const CELL* cell, owl::TWindow*) {
    const DWORD part = Parts->GetBGrpPartNo(cell->row, cell->col + 1);
    if (part) {
        OpenPart(part, XCooWins(Parts->bd).GetProgramNo(part));
        return true;
    }
    char name[kOutsideText] = "";
    if (!Parts->GetBGrpFullNamePlus(cell->row, name)) return false;
    DWORD address = Parts->GetBGrpAddr(cell->row);
    XS_KarvoData host;
    host.SetSelProgramNo(cell->col + 1);
    host.SetSelPart(&address, 1);
    host.Goto(4);
    return true;
}

// Rereads the group records, so later counts and texts follow the binder.
void TSheetData_KaData::Refresh() { Parts->SetBGrpRec(); }

// ---- TSheetData_Flman -----------------------------------------------------------

TSheetData_Flman::TSheetData_Flman() {
    // All three lists share the binder folder. Each file name comes from the host INI, or from its
    // default when the key is absent.
    const std::string folder = HostFolder(XS_PATH_BINDER);
    Drawings = new FLMAN(folder.c_str(), FileNameSetting("TCadFile", "CadFile").c_str(), 0);
    Applications = new FLMAN(folder.c_str(), FileNameSetting("TRegsFile", "RegsFile").c_str(), 0);
    Standards = new FLMAN(folder.c_str(), FileNameSetting("URegsFile", "UserRegs").c_str(), 0);
}

TSheetData_Flman::~TSheetData_Flman() {
    delete Drawings;
    delete Applications;
    delete Standards;
}

void TSheetData_FileList::Reload(FLMAN* list) {
    // A null list or a list whose mode is 2 is not reread.
    if (list && list->mode != 2) list->_ReadList();
}

void TSheetData_FileList::GetColSpan(int, short span[2]) {
    span[0] = 0;
    span[1] = 1;
}

// With no list selected, the count passed to SheetRowCount is 0.
short TSheetData_FileList::GetRowCount() { return SheetRowCount(Current ? Current->cnt : 0); }

bool TSheetData_FileList::IsItemCell(const CELL* cell) {
    return Current && cell && cell->row >= 0 && cell->row < Current->cnt;
}

void TSheetData_FileList::GetCellText(const CELL* cell, char* out, int size) {
    CopyCut(out, size, "");
    if (Current && cell) Current->GetString(cell->row, cell->col, out, size);
}

// With no list selected, 0xFFFF is returned whatever the cell. With a list, the row is the id, and
// a null cell gives 0.
int TSheetData_FileList::GetItemId(const CELL* cell) { return Current ? (cell ? cell->row : 0) : 0xFFFF; }

// No list selected counts as deleted. A refused Delete returns false with an empty error text. A
// failed write rereads the list and reports the error.
bool TSheetData_FileList::DeleteItem(int id, char* errorText, int size) {
    CopyCut(errorText, size, "");
    if (!Current) return true;
    if (!Current->Delete(id)) return false;
    if (Current->_WriteList()) return true;
    // The list file keeps the entry: show the list as the file has it.
    Reload(Current);
    CopyCut(errorText, size, "リストファイルに書き込めません。");
    return false;
}

void TSheetData_FileList::GetItemTitle(int id, char* out, int size) {
    CopyCut(out, size, "");
    if (Current) CopyCut(out, size, std::string(Current->GetTitle(id)) + " [" + Current->GetDate(id) + "]");
}

const char* TSheetData_Flman::GetTitle() {
    switch (MenuIndex) {
        case SHEETMENU_DRAWINGS:
            return "製図既存パートリスト";
        case SHEETMENU_APPLICATIONS:
            return "申請書既存パートリスト";
        case SHEETMENU_STANDARDDOCS:
            return "定型文書既存パートリスト";
        default:
            return nullptr;
    }
}

// An index that matches none of the three keeps the previous Current, but MenuIndex is still set
// and the list is reread.
void TSheetData_Flman::SetMenuIndex(int index) {
    if (index == SHEETMENU_DRAWINGS) Current = Drawings;
    if (index == SHEETMENU_APPLICATIONS) Current = Applications;
    if (index == SHEETMENU_STANDARDDOCS) Current = Standards;
    MenuIndex = static_cast<WORD>(index);
    Reload(Current);
}

// The list is reread only after RunOlvik succeeds.
bool TSheetData_Flman::ExecOlvik(owl::TWindow* note, int mode, const CELL* cell) {
    if (!RunOlvik(note, mode, cell->row, cell->col, 1)) return false;
    Reload(Current);
    return true;
}

bool TSheetData_Flman::NewDrawing(owl::TWindow* note) {
    if (!RunZemto(note, nullptr)) return false;
    Reload(Drawings);
    return true;
}

// An empty file name for the row ends the call before the part selection is cleared.
bool TSheetData_Flman::OpenDrawing(owl::TWindow* note, const CELL* cell) {
    const std::string file = Drawings->GetFileName(cell->row);
    if (file.empty()) return false;
    XS_KarvoData().SetSelPart(nullptr, 0);
    if (!RunZemto(note, file.c_str())) return false;
    Reload(Drawings);
    return true;
}

// Drawings open through OpenDrawing. Applications and standard documents run ExecOlvik with a mode
// chosen by menu while both atoms exist. Any other menu gives false.
bool TSheetData_Flman::OpenItem(const CELL* cell, owl::TWindow* note) {
    if (!Current) return false;
    if (MenuIndex == SHEETMENU_DRAWINGS) return OpenDrawing(note, cell);
    if (MenuIndex != SHEETMENU_APPLICATIONS && MenuIndex != SHEETMENU_STANDARDDOCS) return false;
    // Both atoms go again on every way out, the registration manager's refusal
    // and a missing proxy library included (the scopes end in reverse order).
    TAtomScope sleep("HANKAKU_SLEEP");
    TAtomScope manager("RTMANFROMKARVO");
    return ExecOlvik(note, MenuIndex == SHEETMENU_APPLICATIONS ? 256 : 272, cell);
}

// ---- TSheetData_Olvik -----------------------------------------------------------

TSheetData_Olvik::TSheetData_Olvik() {
    // Each template list path is the registration-INI folder, a backslash, and the INI's file name
    // or the formtemplates default.
    const std::string folder = HostFolder(XS_PATH_REGSINI);
    Applications =
        new REGSTEMP((folder + "\\" + FileNameSetting("TRegsMenu", formtemplates::kApplicationList)).c_str());
    Standards =
        new REGSTEMP((folder + "\\" + FileNameSetting("URegsMenu", formtemplates::kStandardList)).c_str());
}

TSheetData_Olvik::~TSheetData_Olvik() {
    delete Applications;
    delete Standards;
}

short TSheetData_Olvik::GetRowCount() { return LastFilledRow(*this); }

void TSheetData_Olvik::GetCellText(const CELL* cell, char* out, int size) {
    // With no list selected, out is not written at all.
    if (!Current) return;
    Current->GetTitle(cell->row, cell->col, out, size);
}

const char* TSheetData_Olvik::GetTitle() {
    if (MenuIndex == SHEETMENU_APPLICATIONS) return "申請書プログラムリスト";
    if (MenuIndex == SHEETMENU_STANDARDDOCS) return "定型文書プログラムリスト";
    return nullptr;
}

// An index other than these two keeps the previous Current, and no reread follows.
void TSheetData_Olvik::SetMenuIndex(int index) {
    if (index == SHEETMENU_APPLICATIONS) Current = Applications;
    if (index == SHEETMENU_STANDARDDOCS) Current = Standards;
    MenuIndex = static_cast<WORD>(index);
}
