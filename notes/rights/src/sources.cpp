// The rights note's sources over the open binder (programs, parts and
// registry-book groups through the part-menu classes), the document lists
// (doclist) and the standard-document program list (formtemplates).
#include "rightsnote/sources.h"

#include <cstring>
#include <string>
#include <string_view>

#include "DSelect.h"
#include "binderdata.h"
#include "bindernumbers.h"
#include "doclist.h"
#include "formtemplates.h"
#include "hostenv/hostenv.h"
#include "notefw/launch.h"
#include "owl/window.h"
#include "partmenus.h"
#include "win/sjis.h"
#include "win/user.h"

namespace rightsnote {
namespace {

// What the binder libraries write into an unsized buffer at most, terminator included.
constexpr int kOutsideText = 128;

// Null output or a non-positive size writes nothing. Otherwise at most size-1 bytes are copied,
// cut where sjis::CutPoint places it, and a terminator is always written, so size 1 yields "".
void Copy(char* out, int size, std::string_view text) {
    if (!out || size <= 0) return;
    const size_t n = sjis::CutPoint(text, static_cast<size_t>(size - 1));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

TBCooNs* OpenBinder() { return XS_KarvoData().GetBCooNs(); }

// A name of the host INI's [FileName] section, read whole (never cut).
std::string FileNameSetting(const char* key, const char* def) {
    return dselect::ReadHostValue("FileName", key, def);
}

// "%s (%s) [%s]": the part's name, its program's name and its date.
void PartTitle(XParts& parts, DWORD part, char* out, int size) {
    // The output is emptied first, so part 0 leaves an empty title.
    Copy(out, size, "");
    if (part == 0) return;
    // The binder calls take no size, so each buffer gets the full kOutsideText bytes.
    char name[kOutsideText] = "", program[kOutsideText] = "", date[kOutsideText] = "";
    parts.GetPartName(part, name);
    parts.GetProgramName(part, program);
    parts.GetDateString(part, date);
    Copy(out, size, std::string(name) + " (" + program + ") [" + date + "]");
}

// Deletes a part; a refusal leaves the binder library's error text.
bool DeletePart(TBCooNs* bd, DWORD part, char* errorText, int size) {
    // On success the error text is left untouched. Only a refusal copies the library's last error
    // string.
    if (XCooWins(bd).DelPart(part)) return true;
    Copy(errorText, size, WINS32GETLASTERRSTRING());
    return false;
}

// The host opens a part in its program.
void OpenPart(DWORD part, int program) {
    // The order is program, then part, then Goto(5); the tests expect the host calls in exactly
    // this order.
    XS_KarvoData host;
    host.SetSelProgramNo(program);
    host.SetSelPart(&part, 1);
    host.Goto(5);
}

}  // namespace

// The path joins the host's REGSINI folder with the [FileName] URegsMenu value, which falls back
// to formtemplates::kStandardList.
std::string StandardProgramListPath() {
    return HostFolder(XS_PATH_REGSINI) + "\\" + FileNameSetting("URegsMenu", formtemplates::kStandardList);
}

// The focus is saved before the dialog and restored after it, whether or not the dialog ran. Only
// programs from FIRST_REGISTER_PROGRAM to LAST_REGISTER_PROGRAM inclusive open it; the test checks
// 14 and 19 in, 13 and 20 out. A false result tells the caller to fall back to the host.
bool OpenRegisterInput(owl::TWindow* note, TBCooNs* bd, int program, DWORD part) {
    const HWND focus = ::GetFocus();
    const bool handled = program >= FIRST_REGISTER_PROGRAM && program <= LAST_REGISTER_PROGRAM;
    if (handled) XBNDNRINPUTDLG(part, program, bd, note);
    ::SetFocus(focus);
    return handled;
}

// ---- TSheetData_StdProgram -------------------------------------------------------

TSheetData_StdProgram::TSheetData_StdProgram() : Menus(new XMenuProgram(OpenBinder(), 0)) {}
TSheetData_StdProgram::~TSheetData_StdProgram() { delete Menus; }

short TSheetData_StdProgram::GetRowCount() { return LastFilledRow(*this); }

// The block's programs run row by row. With c columns, cell (1, 2) asks for item c+2 of menu
// MenuIndex.
int TSheetData_StdProgram::GetProgramNo(const CELL* cell) {
    return Menus->GetProgramNo(MenuIndex, cell->row * GetColCount() + cell->col);
}

// A cell without a program keeps the empty text written first.
void TSheetData_StdProgram::GetCellText(const CELL* cell, char* out, int size) {
    Copy(out, size, "");
    if (GetProgramNo(cell) == 0) return;
    Copy(out, size, Menus->GetProgramName(MenuIndex, cell->row * GetColCount() + cell->col));
}

// An empty cell gives 0. A program with an open part sends the host to that part, for example
// program 14 with part 4 and Goto(5). A register program without a part opens its input dialog
// with part 0. Any other program selects the program with no part and calls Goto(4).
int TSheetData_StdProgram::OpenItem(const CELL* cell, owl::TWindow* note) {
    const int program = GetProgramNo(cell);
    if (program == 0) return 0;
    XS_KarvoData host;
    TBCooNs* bd = host.GetBCooNs();
    const DWORD part = XCooWins(bd).IsOpenProgram(program);
    if (part) {
        OpenPart(part, program);
        return 1;
    }
    if (OpenRegisterInput(note, bd, program, part)) return 1;
    host.SetSelProgramNo(program);
    host.SetSelPart(nullptr, 0);
    host.Goto(4);
    return 1;
}

// ---- TSheetData_PartData --------------------------------------------------------

int TSheetData_PartData::OpenItem(const CELL* cell, owl::TWindow* note) {
    // Register-program parts open the input dialog on the part; the sample's part 4 under program
    // 14 does this. Other parts go to the host through OpenPart, as part 5 under program 20 does.
    const DWORD part = GetPartNo(cell);
    if (!part) return 0;
    const int program = XCooWins(Parts->bd).GetProgramNo(part);
    if (!OpenRegisterInput(note, Parts->bd, program, part)) OpenPart(part, program);
    return 1;
}

// ---- TSheetData_ToukiboData -----------------------------------------------------

TSheetData_ToukiboData::TSheetData_ToukiboData() : Parts(new XMenuPart(OpenBinder())) { Parts->SetBGrpRec(); }
TSheetData_ToukiboData::~TSheetData_ToukiboData() { delete Parts; }

// Column 0 gives the pair {0, 1}, and any other column c gives {c+1, c+1}; for example, column 2
// gives {3, 3}.
void TSheetData_ToukiboData::GetColSpan(int col, short span[2]) {
    span[0] = static_cast<short>(col == 0 ? 0 : col + 1);
    span[1] = static_cast<short>(col == 0 ? 1 : col + 1);
}

short TSheetData_ToukiboData::GetRowCount() { return SheetRowCount(Parts->GetBGrpRecCnt()); }

// Rows outside the group records give 0. Column c reads slot c+1, so in the sample row 0 gives
// kLand1 at column 0 and kHouse1 at column 1.
DWORD TSheetData_ToukiboData::GetPartNo(const CELL* cell) {
    if (cell->row < 0 || cell->row >= GetRowCount()) return 0;
    return Parts->GetBGrpPartNo(cell->row, cell->col + 1);
}

bool TSheetData_ToukiboData::IsItemCell(const CELL* cell) { return GetPartNo(cell) != 0; }

int TSheetData_ToukiboData::GetItemId(const CELL* cell) { return static_cast<int>(GetPartNo(cell)); }

// Column 0 shows the group's name, or "..." when GetBGrpFullNamePlus fails. A column c above 0
// shows "○ " or "－ " for slot c. Rows past the last group stay empty.
void TSheetData_ToukiboData::GetCellText(const CELL* cell, char* out, int size) {
    Copy(out, size, "");
    if (cell->row < 0 || cell->row >= GetRowCount()) return;
    if (cell->col == 0) {
        char name[kOutsideText] = "";
        Copy(out, size, Parts->GetBGrpFullNamePlus(cell->row, name) ? name : "...");
        return;
    }
    Copy(out, size, Parts->GetBGrpPartNo(cell->row, cell->col) ? "○ " : "－ ");
}

// Id 0 counts as a success with an empty error text. The text is emptied first, so success through
// DeletePart also leaves "".
bool TSheetData_ToukiboData::DeleteItem(int id, char* errorText, int size) {
    Copy(errorText, size, "");
    if (id == 0) return true;
    return DeletePart(Parts->bd, static_cast<DWORD>(id), errorText, size);
}

void TSheetData_ToukiboData::GetItemTitle(int id, char* out, int size) {
    PartTitle(*Parts->parts, static_cast<DWORD>(id), out, size);
}

// A slot with a part opens that part in its program. An empty slot opens only for columns 0–2 of a
// named group. The host then gets program col+FIRST_REGISTRY_PROGRAM, the group's address as its
// item, and Goto(4); in the sample, row 1, column 2 gives program 6 and item 202.
int TSheetData_ToukiboData::OpenItem(const CELL* cell, owl::TWindow*) {
    if (cell->row < 0 || cell->row >= GetRowCount()) return 0;
    const DWORD part = Parts->GetBGrpPartNo(cell->row, cell->col + 1);
    if (part) {
        OpenPart(part, XCooWins(Parts->bd).GetProgramNo(part));
        return 1;
    }
    char name[kOutsideText] = "";
    if (cell->col > 2 || !Parts->GetBGrpFullNamePlus(cell->row, name)) return 0;
    XS_KarvoData host;
    host.SetSelProgramNo(cell->col + FIRST_REGISTRY_PROGRAM);
    host.SetSelItem(Parts->GetBGrpAddr(cell->row));
    host.Goto(4);
    return 1;
}

// Re-reads the group records; ChangeSheet and the jump call this before they read rows.
void TSheetData_ToukiboData::Refresh() { Parts->SetBGrpRec(); }

// ---- TSheetData_Flman -----------------------------------------------------------

TSheetData_Flman::TSheetData_Flman() {
    // Both document lists live in the binder folder. Their names come from [FileName] RRegsFile
    // and URegsFile, which default to "Right" and "UserRegs".
    const std::string folder = HostFolder(XS_PATH_BINDER);
    Applications = new FLMAN(folder.c_str(), FileNameSetting("RRegsFile", "Right").c_str(), 0);
    Standards = new FLMAN(folder.c_str(), FileNameSetting("URegsFile", "UserRegs").c_str(), 0);
}

TSheetData_Flman::~TSheetData_Flman() {
    delete Applications;
    delete Standards;
}

// Returns null for any menu other than the two list menus.
const char* TSheetData_Flman::GetTitle() {
    if (MenuIndex == MENU_APPLICATIONS) return "申請書既存パートリスト";
    if (MenuIndex == MENU_STANDARDDOCS) return "定型文書既存パートリスト";
    return nullptr;
}

// Any other menu value keeps the previous Current but still stores the index and reloads.
void TSheetData_Flman::SetMenuIndex(int menu) {
    if (menu == MENU_APPLICATIONS) Current = Applications;
    if (menu == MENU_STANDARDDOCS) Current = Standards;
    MenuIndex = static_cast<WORD>(menu);
    Reload(Current);
}

// The application list runs with mode 258 and the standard-document list with 274; the tests see
// these as OLVIK's first argument.
int TSheetData_Flman::OpenItem(const CELL* cell, owl::TWindow* note) {
    if (!Current) return 0;
    if (MenuIndex == MENU_APPLICATIONS) return RunOlvikProgram(note, 258, cell);
    if (MenuIndex == MENU_STANDARDDOCS) return RunOlvikProgram(note, 274, cell);
    return 0;
}

// A failed run reloads nothing and gives 0. After a run, mode 258 reloads Applications and every
// other mode reloads Standards, so both 274 and the program list's 18 re-read the standard
// documents.
int TSheetData_Flman::RunOlvikProgram(owl::TWindow* note, int mode, const CELL* cell) {
    if (!RunOlvik(note, mode, cell->row, cell->col, 0)) return 0;
    Reload(mode == 258 ? Applications : Standards);
    return 1;
}

// Both lists open with help id 51486; any other menu does nothing.
void TSheetData_Flman::EditList(owl::TWindow* note) {
    if (MenuIndex == MENU_APPLICATIONS)
        FLMAN::Edit(Applications, "申請書の編集", note, 51486);
    else if (MenuIndex == MENU_STANDARDDOCS)
        FLMAN::Edit(Standards, "定型文書の編集", note, 51486);
}

// ---- TSheetData_Olvik -----------------------------------------------------------

TSheetData_Olvik::TSheetData_Olvik() : Standards(new REGSTEMP(StandardProgramListPath().c_str())) {}

TSheetData_Olvik::~TSheetData_Olvik() { delete Standards; }

short TSheetData_Olvik::GetRowCount() { return LastFilledRow(*this); }

// With no Current the cell stays empty; GetTitle writes into the caller's buffer within size.
void TSheetData_Olvik::GetCellText(const CELL* cell, char* out, int size) {
    Copy(out, size, "");
    if (Current) Current->GetTitle(cell->row, cell->col, out, size);
}

const char* TSheetData_Olvik::GetTitle() {
    return MenuIndex == MENU_STANDARDDOCS ? "定型文書プログラムリスト" : nullptr;
}

// Only MENU_STANDARDDOCS sets Current, and unlike the Flman source nothing is reloaded here.
void TSheetData_Olvik::SetMenuIndex(int menu) {
    if (menu == MENU_STANDARDDOCS) Current = Standards;
    MenuIndex = static_cast<WORD>(menu);
}

}  // namespace rightsnote
