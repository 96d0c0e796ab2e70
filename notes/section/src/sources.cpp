// The section note's sources: the pack's programs and data parts over the
// section-data library, and the two drawing lists opened in the section CAD.
#include "sectnote/sources.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "buildingnote/sources.h"
#include "doclist.h"
#include "hostenv/hostenv.h"
#include "notefw/bridge.h"
#include "notefw/launch.h"
#include "profiledata.h"
#include "win/files.h"

namespace sectnote {

using unitnote::Copy;

namespace {

// A list file name of host INI [FileName], read whole.
std::string ListName(const char* key, const char* def) {
    // The buffer is filled by the profile read and then cut to the length that read returns, so
    // the name carries none of the buffer's trailing zero bytes; the default is used when the key
    // is absent.
    std::string buf(4096, '\0');
    const DWORD n =
        XGETPRIVATEPROFILESTRING("FileName", key, def, buf.data(), static_cast<DWORD>(buf.size()));
    buf.resize(n);
    return buf;
}

// The binder's drawing folder `name`, made when missing.
std::string DrawingFolder(const char* name) {
    // The folder path is the host's binder folder joined by a backslash, for example the binder
    // folder plus "\JCADDATA".
    const std::string folder = HostFolder(XS_PATH_BINDER) + "\\" + name;
    std::error_code ec;
    // Creation goes through the mapped path and reports failure only in ec, so it never throws;
    // the unmapped host path is returned either way, whether or not the folder now exists.
    std::filesystem::create_directories(win::MapPath(folder), ec);
    return folder;
}

}  // namespace

// ---- programs ----

short TSheetData_StdProgram::GetRowCount() { return SheetRowCount(Juodan->ProRowCnt()); }

// A null cell gives an empty text; Copy bounds the write to size.
void TSheetData_StdProgram::GetCellText(const CELL* cell, char* out, int size) {
    Copy(cell ? Juodan->ProName(cell->row, cell->col) : "", out, size);
}

// Without a cell nothing is opened and 0 is returned; otherwise the library's own program input
// gives the result.
int TSheetData_StdProgram::OpenItem(const CELL* cell, owl::TWindow* note) {
    return cell ? Juodan->ProInput(note, cell->row, cell->col) : 0;
}

// ---- data parts ----

void TSheetData_PartData::GetColSpan(int, short span[2]) {
    // Columns 0 to 2 form one span, the same three columns GetCellText fills.
    span[0] = 0;
    span[1] = 2;
}

// Rows follow the library's part count for the current pack, passed through SheetRowCount.
short TSheetData_PartData::GetRowCount() { return SheetRowCount(Juodan->DataCnt()); }

bool TSheetData_PartData::IsItemCell(const CELL* cell) {
    // Only the row is checked: any column of a row whose part name is non-empty counts as an item.
    return cell && Juodan->DataName(cell->row)[0] != '\0';
}

void TSheetData_PartData::GetCellText(const CELL* cell, char* out, int size) {
    // Columns map to part name, program name and date; any other column, or a null cell, yields an
    // empty text.
    const char* text = "";
    if (cell) {
        switch (cell->col) {
            case 0:
                text = Juodan->DataName(cell->row);
                break;
            case 1:
                text = Juodan->DataProName(cell->row);
                break;
            case 2:
                text = Juodan->DataDate(cell->row);
                break;
            default:
                break;
        }
    }
    Copy(text, out, size);
}

bool TSheetData_PartData::DeleteHook(owl::TWindow* note, int* done) {
    // A deletion the library refused (result 0) is not reported as done, so
    // that the sheet keeps showing the part.
    const int result = Juodan->DataCommand(note, 120);
    // done may be null; the method returns true whatever the library answered, so only *done
    // carries the outcome.
    if (done) *done = result != 0 ? 1 : 0;
    return true;
}

const char* TSheetData_PartData::GetTitle() { return "縦横断既存パートリスト"; }

int TSheetData_PartData::OpenItem(const CELL* cell, owl::TWindow* note) {
    // A null cell opens nothing; otherwise the library's data input for that row decides the
    // result.
    return cell ? Juodan->DataInput(note, cell->row) : 0;
}

// ---- drawing lists ----

TSheetData_Flman::TSheetData_Flman() {
    // Each folder is created before its list is built. The temporary strings live until the end of
    // the statement, so their c_str pointers stay valid throughout the FLMAN constructor.
    Longitudinal = new FLMAN(DrawingFolder("JCADDATA").c_str(), ListName("JCadFile", "JCadFile").c_str(), 0);
    Cross = new FLMAN(DrawingFolder("OCADDATA").c_str(), ListName("OCadFile", "OCadFile").c_str(), 0);
}

TSheetData_Flman::~TSheetData_Flman() {
    // Both lists are owned here; Current only ever points at one of them and is never deleted on
    // its own.
    delete Longitudinal;
    delete Cross;
}

void TSheetData_Flman::SetMenuIndex(int menu) {
    MenuIndex = menu;
    // For example, MENU_CROSS selects Cross; any other menu leaves Current null, and that is what
    // gets reloaded.
    Current = menu == MENU_LONGITUDINAL ? Longitudinal : menu == MENU_CROSS ? Cross : nullptr;
    Reload(Current);
}

const char* TSheetData_Flman::GetTitle() {
    // Menus other than the two drawing menus have no title and yield nullptr.
    if (MenuIndex == MENU_LONGITUDINAL) return "縦断既存図面リスト";
    if (MenuIndex == MENU_CROSS) return "横断既存図面リスト";
    return nullptr;
}

int TSheetData_Flman::OpenItem(const CELL* cell, owl::TWindow* note) {
    // Opening needs a current list, a cell, and one of the two drawing menus.
    if (!Current || !cell || (MenuIndex != MENU_LONGITUDINAL && MenuIndex != MENU_CROSS)) return 0;
    const std::string file = Current->GetFileName(cell->row);
    // A row with no file name in the list opens nothing.
    if (file.empty()) return 0;
    // The CAD mode is 0 for the longitudinal list and 1 for the cross list; when the open fails, 0
    // is returned and the list is not reloaded.
    if (!ExtJNoteCadOpen(note, MenuIndex == MENU_LONGITUDINAL ? 0 : 1, file.c_str())) return 0;
    // Reloading after the CAD returns makes the sheet show the list file as it now stands.
    Reload(Current);
    return 1;
}

}  // namespace sectnote
