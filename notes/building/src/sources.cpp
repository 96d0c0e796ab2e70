// The divided-building note's sources: the building lists over buildingops,
// the creation and legal-output cells, deletion of records (a unit's
// real-estate number only after the unit went), the document lists with the
// sibling-program runs and the collected deletion of marked files, and the
// document-program lists.
#include "buildingnote/sources.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "DSelect.h"
#include "FileChoosers.h"
#include "UnitReg.h"
#include "buildingdb/buildingdb.h"
#include "buildingdb/estatefile.h"
#include "buildinglegal/legaldlg.h"
#include "buildingops.h"
#include "doclist.h"
#include "formtemplates.h"
#include "helpctx.h"
#include "hostenv/hostenv.h"
#include "notefw/launch.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/user.h"

namespace unitnote {
namespace {

// This is the building database that every list, delete, open and create call here receives. It
// stays null until FetchBuildingDatabase or SetBuildingDatabase sets it.
ZRDB* g_db = nullptr;

constexpr int kDeleteHelp = 54279;
constexpr int kEditHelp = 51486;

// Record kinds of the building library in this note.
constexpr int kSiteLand = 2, kOneBuilding = 3, kUnitType = 4, kUnit = 5;

// The constructor pushes a help context and the destructor pops it, so the pop happens on every
// path out of the scope that holds it.
struct HelpScope {
    explicit HelpScope(int context) { WINSHELPPUSH(context); }
    ~HelpScope() { WINSHELPPOP(); }
};

// The list number of (type, kind); -1 for none.
int ListNumber(int type, int kind) {
    // Type 2 kinds 1 and 2 map to lists 0 and 1, and type 3 kinds 1 to 4 map to lists 2 to 5.
    // Example: (3, 4) gives 5, the unit list read by the part sheets. Any other pair gives -1,
    // which callers turn into no rows and empty text.
    if (type == 2 && (kind == 1 || kind == 2)) return kind - 1;
    if (type == 3 && kind >= 1 && kind <= 4) return kind + 1;
    return -1;
}

// The command line's arguments, split at blanks; a part in double quotes
// is one argument without its quotes.
std::vector<std::string> Arguments(const std::string& line) {
    // Example: K "a b" c gives K, a b and c. Runs of blanks are collapsed. A quote only toggles
    // quoting, so "" gives an empty argument and a"b c"d gives ab cd.
    std::vector<std::string> args;
    std::string cur;
    bool quoted = false, any = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) args.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) args.push_back(cur);
    return args;
}

// The name is read from the host's "FileName" section under key, with def when the key is absent.
std::string FileName(const char* key, const char* def) {
    return dselect::ReadHostValue("FileName", key, def);
}

}  // namespace

void Copy(const std::string& text, char* out, int size) {
    // A null buffer or a size of zero or less writes nothing. Otherwise sjis::Cut shortens the
    // text to size - 1 bytes, leaving room for the terminator that is copied with it.
    if (!out || size <= 0) return;
    const std::string cut = sjis::Cut(text, static_cast<size_t>(size - 1));
    std::memcpy(out, cut.c_str(), cut.size() + 1);
}

int PackedId(const CELL* cell, int rows) {
    // The column goes in the high 16 bits and the row in the low 16. Example: column 2, row 5
    // gives 0x00020005. A null cell or a row outside [0, rows) gives 0. The DeleteItem methods
    // take the row back with id & 0xFFFF.
    if (!cell || cell->row < 0 || cell->row >= rows) return 0;
    return static_cast<int>((static_cast<uint32_t>(static_cast<uint16_t>(cell->col)) << 16) |
                            static_cast<uint16_t>(cell->row));
}

// Opens a record of a five-column list: 0 and 1 the editor, 2 the
// calculation, 3 the position, 4 the attributes.
int OpenRecord(const CELL* cell, int kind, owl::TWindow* note) {
    // Columns 0 to 4 return 1 once the call has been made, whatever it did. Any other column
    // returns 0, meaning nothing was opened.
    switch (cell->col) {
        case 0:
        case 1:
            ZREDIT(cell->row, kind, g_db, note);
            return 1;
        case 2:
            ZRCALC(cell->row, kind, g_db, note);
            return 1;
        case 3:
            ZRSETPOS(cell->row, kind, g_db, note);
            return 1;
        case 4:
            ZRATTR(cell->row, kind, g_db, note);
            return 1;
        default:
            return 0;
    }
}

ZRDB* BuildingDatabase() { return g_db; }
// The database is taken from the host's data object.
void FetchBuildingDatabase() { g_db = XS_KarvoData().GetZrDb(); }
void SetBuildingDatabase(ZRDB* db) { g_db = db; }

int GetBuildingListCount(int type, int kind) {
    const int list = ListNumber(type, kind);
    // Pairs with no list give 0 without calling ZRLISTCNT.
    return list < 0 ? 0 : ZRLISTCNT(list, g_db);
}

void GetBuildingListText(int type, int kind, int row, int col, char* text, int size) {
    // The output is emptied first, so every early return leaves an empty string.
    Copy("", text, size);
    const int list = ListNumber(type, kind);
    if (list < 0 || col < 0 || col >= ZRLIST_COLUMNS) return;
    char buf[ZRLIST_SIZE] = {};
    // ZRLIST fills one row as ZRLIST_COLUMNS fields of ZRLIST_COLUMN bytes each. Column col starts
    // at col * ZRLIST_COLUMN, and strnlen keeps a field without a terminator inside its own bytes.
    ZRLIST(buf, row, list, g_db);
    Copy(std::string(buf + col * ZRLIST_COLUMN, ::strnlen(buf + col * ZRLIST_COLUMN, ZRLIST_COLUMN)), text,
         size);
}

// ---- program cells ----

short TSheetData_StdProgram::GetRowCount() {
    // These are the numbers of creation rows for each menu. Any other menu shows none.
    switch (MenuIndex) {
        case MENU_SITE:
        case MENU_ONEBUILDING:
        case MENU_TYPES:
            return 1;
        case MENU_UNITS:
            return 2;
        default:
            return 0;
    }
}

void TSheetData_StdProgram::GetCellText(const CELL* cell, char* out, int size) {
    static const struct {
        int menu, row;
        const char* text;
    } kCells[] = {{MENU_SITE, 0, "敷地登録"},
                  {MENU_ONEBUILDING, 0, "一棟建物"},
                  {MENU_ONEBUILDING, 2, "表+ 登記情報出力"},
                  {MENU_TYPES, 0, "専有タイプ"},
                  {MENU_UNITS, 0, "専有（主建物）"},
                  {MENU_UNITS, 1, "専有（附属建物）"},
                  {MENU_UNITS, 3, "表+ 登記情報出力"}};
    Copy("", out, size);
    // Text comes only from column 0. A (menu, row) pair that is not in the table stays empty.
    if (!cell || cell->col != 0) return;
    for (const auto& c : kCells)
        if (c.menu == MenuIndex && c.row == cell->row) Copy(c.text, out, size);
}

int RunLegalOutput(owl::TWindow* note, int group) {
    // The three steps run in order, and any one that fails ends with 0 before UNITREGOUT runs. The
    // callers pass group 1 from the one-building menu and group 2 from the unit menu.
    if (!GetZmdSaveName(note, 3)) return 0;
    if (!RunOutDlgK_First(note, g_db, group)) return 0;
    if (!RunSelOutDlgK(note, g_db, group)) return 0;
    return UNITREGOUT(g_db, note);
}

int TSheetData_StdProgram::OpenItem(const CELL* cell, owl::TWindow* note) {
    // Only column 0 acts. Creation rows call ZRNEW with the menu's record kind, so cell->col is 0
    // in each ZRNEW call.
    if (!cell || cell->col != 0) return 0;
    const int row = cell->row;
    switch (MenuIndex) {
        case MENU_SITE:
            return row == 0 ? ZRNEW(cell->col, row, kSiteLand, g_db, note) : 0;
        case MENU_ONEBUILDING:
            if (row == 0) return ZRNEW(cell->col, row, kOneBuilding, g_db, note);
            return row == 2 ? RunLegalOutput(note, 1) : 0;
        case MENU_TYPES:
            return row == 0 ? ZRNEW(cell->col, row, kUnitType, g_db, note) : 0;
        case MENU_UNITS:
            if (row == 0 || row == 1) return ZRNEW(cell->col, row, kUnit, g_db, note);
            return row == 3 ? RunLegalOutput(note, 2) : 0;
        default:
            return 0;
    }
}

// ---- unit types and units ----

namespace {
// Kinds 3 and 4 with type 3 select lists 4 and 5 in ListNumber. Kind 0 means the menu has no part
// list.
int PartListKind(WORD menu) { return menu == MENU_TYPES ? 3 : menu == MENU_UNITS ? 4 : 0; }
}  // namespace

short TSheetData_PartData::GetRowCount() {
    const int kind = PartListKind(MenuIndex);
    return SheetRowCount(kind ? GetBuildingListCount(3, kind) : 0);
}

void TSheetData_PartData::GetCellText(const CELL* cell, char* out, int size) {
    const int kind = PartListKind(MenuIndex);
    if (!kind || !cell) return Copy("", out, size);
    GetBuildingListText(3, kind, cell->row, cell->col, out, size);
}

bool TSheetData_PartData::IsItemCell(const CELL* cell) {
    // A cell counts as an item when its list text, cut to ZRLIST_COLUMN - 1 bytes, is not empty.
    char text[ZRLIST_COLUMN] = {};
    GetCellText(cell, text, sizeof text);
    return text[0] != '\0';
}

int TSheetData_PartData::GetItemId(const CELL* cell) { return PackedId(cell, GetRowCount()); }

bool TSheetData_PartData::DeleteItem(int id, char* errorText, int size) {
    Copy("", errorText, size);
    // The id's column half is ignored, and only the row is used.
    const int row = id & 0xFFFF;
    if (MenuIndex != MENU_TYPES && MenuIndex != MENU_UNITS) return false;
    // A row past the end counts as success, with nothing deleted.
    if (row >= GetRowCount()) return true;
    HelpScope help(kDeleteHelp);
    if (MenuIndex == MENU_TYPES) {
        // Unit types are deleted without touching any real-estate number.
        ZRDELETE(row, kUnitType, g_db);
        return true;
    }
    // The row counts the records of kind byte 2 in database order.
    bool mainUnit = false;
    DWORD record = 0;
    // Without a database mainUnit stays false, so only ZRDELETE runs.
    if (g_db) {
        ZRMAN* man = g_db->GetMan();
        man->Rewind();
        ZR_HOUSE h;
        // n counts unit records only. The row-th one is the record whose number is taken before
        // ZRDELETE runs, and SubType 0 marks it as a main unit.
        for (int n = 0; man->GetHouse(h) && h.RecordNo() != ZR_END;) {
            if (h.Type != ZR_KIND_UNIT) continue;
            if (n++ == row) {
                mainUnit = h.SubType == 0;
                record = h.RecordNo();
                break;
            }
        }
    }
    // A number entry that stays behind its deleted unit is told.
    if (ZRDELETE(row, kUnit, g_db) && mainUnit && !FUDODELETE(2, &record, 1)) {
        // The unit is already deleted at this point. False reports only the number entry left
        // behind in file kind 2.
        Copy(kNumberNotDeleted, errorText, size);
        return false;
    }
    return true;
}

const char* TSheetData_PartData::GetTitle() {
    if (MenuIndex == MENU_TYPES) return "専有タイプのパートリスト";
    if (MenuIndex == MENU_UNITS) return "専有部分のパートリスト";
    return nullptr;
}

int TSheetData_PartData::OpenItem(const CELL* cell, owl::TWindow* note) {
    // Unit types and units both use the five-column layout, told apart by the record kind.
    if (!cell || (MenuIndex != MENU_TYPES && MenuIndex != MENU_UNITS)) return 0;
    return OpenRecord(cell, MenuIndex == MENU_TYPES ? kUnitType : kUnit, note);
}

// ---- site lands ----

short TSheetData_LandData::GetRowCount() { return SheetRowCount(GetBuildingListCount(3, 1)); }

void TSheetData_LandData::GetCellText(const CELL* cell, char* out, int size) {
    if (!cell) return Copy("", out, size);
    GetBuildingListText(3, 1, cell->row, cell->col, out, size);
}

bool TSheetData_LandData::IsItemCell(const CELL* cell) {
    char text[ZRLIST_COLUMN] = {};
    GetCellText(cell, text, sizeof text);
    return text[0] != '\0';
}

int TSheetData_LandData::GetItemId(const CELL* cell) { return PackedId(cell, GetRowCount()); }

bool TSheetData_LandData::DeleteItem(int id, char* errorText, int size) {
    Copy("", errorText, size);
    const int row = id & 0xFFFF;
    // A row past the end deletes nothing and still returns true.
    if (row < GetRowCount()) {
        HelpScope help(kDeleteHelp);
        ZRDELETE(row, kSiteLand, g_db);
    }
    return true;
}

int TSheetData_LandData::OpenItem(const CELL* cell, owl::TWindow* note) {
    if (!cell) return 0;
    // The site-land list opens only the editor (column 0) and the attributes (column 1). Its other
    // columns return 0.
    if (cell->col == 0) {
        ZREDIT(cell->row, kSiteLand, g_db, note);
        return 1;
    }
    if (cell->col == 1) {
        ZRATTR(cell->row, kSiteLand, g_db, note);
        return 1;
    }
    return 0;
}

// ---- one-buildings ----

short TSheetData_TowData::GetRowCount() { return SheetRowCount(GetBuildingListCount(3, 2)); }

void TSheetData_TowData::GetCellText(const CELL* cell, char* out, int size) {
    if (!cell) return Copy("", out, size);
    GetBuildingListText(3, 2, cell->row, cell->col, out, size);
}

bool TSheetData_TowData::IsItemCell(const CELL* cell) {
    char text[ZRLIST_COLUMN] = {};
    GetCellText(cell, text, sizeof text);
    return text[0] != '\0';
}

int TSheetData_TowData::GetItemId(const CELL* cell) { return PackedId(cell, GetRowCount()); }

bool TSheetData_TowData::DeleteItem(int id, char* errorText, int size) {
    Copy("", errorText, size);
    const int row = id & 0xFFFF;
    if (row < GetRowCount()) {
        HelpScope help(kDeleteHelp);
        ZRDELETE(row, kOneBuilding, g_db);
    }
    return true;
}

int TSheetData_TowData::OpenItem(const CELL* cell, owl::TWindow* note) {
    // One-buildings use the five-column layout of OpenRecord.
    return cell ? OpenRecord(cell, kOneBuilding, note) : 0;
}

// ---- document lists ----

const FlmanSetup& DividedFlmanSetup() {
    // This is the divided-building setup of the four document lists, built once. Each key pair
    // gives the host value name that is read for a list's file, and its default.
    static const FlmanSetup setup = {MENU_DRAWINGS,
                                     {{"KCadFile", "ZrCadKdt"},
                                      {"KCadLndFile", "ZrLndKdt"},
                                      {"KRegsFile", "ZrRegsK"},
                                      {"URegsFile", "UserRegs"}},
                                     true,
                                     {3, 21, 5, 273},
                                     'K',
                                     true,
                                     true,
                                     4};
    return setup;
}

// Lists 0, 2 and 3 live in the binder folder. List 1 lives in the zrtpf subfolder when
// reproducedSubFolder is set, and in the binder folder otherwise.
TSheetData_Flman::TSheetData_Flman(const FlmanSetup& setup) : setup_(setup) {
    const std::string folder = HostFolder(XS_PATH_BINDER);
    std::string reproduced = folder;
    if (setup.reproducedSubFolder) {
        reproduced += "\\zrtpf";
        std::error_code ec;
        // The error_code overload does not throw. A folder that cannot be made is left for FLMAN
        // to meet.
        std::filesystem::create_directories(win::MapPath(reproduced), ec);
    }
    for (int i = 0; i < 4; ++i)
        Lists[i] = new FLMAN((i == 1 ? reproduced : folder).c_str(),
                             FileName(setup.keys[i][0], setup.keys[i][1]).c_str(), 0);
}

TSheetData_Flman::~TSheetData_Flman() {
    // The four lists are owned here and deleted with the sheet.
    for (FLMAN* list : Lists) delete list;
}

void TSheetData_Flman::Reload(FLMAN* list) {
    // A list in mode 2 is not reread.
    if (list && list->mode != 2) list->_ReadList();
}

int TSheetData_Flman::Slot(int menu) const {
    // Menus firstMenu to firstMenu + 3 map to slots 0 to 3, and any other menu gives -1. Example:
    // MENU_DRAWINGS + 2 gives slot 2, the application list.
    const int slot = menu - setup_.firstMenu;
    return slot >= 0 && slot < 4 ? slot : -1;
}

void TSheetData_Flman::SetMenuIndex(int menu) {
    // A menu outside the four keeps the previous Current. MenuIndex is still set, and that list is
    // reread.
    if (Slot(menu) >= 0) Current = Lists[Slot(menu)];
    MenuIndex = static_cast<WORD>(menu);
    Reload(Current);
}

void TSheetData_Flman::GetColSpan(int, short span[2]) {
    span[0] = 0;
    span[1] = 1;
}

short TSheetData_Flman::GetRowCount() { return SheetRowCount(Current ? Current->cnt : 0); }

bool TSheetData_Flman::IsItemCell(const CELL* cell) {
    return Current && cell && cell->row >= 0 && cell->row < Current->cnt;
}

void TSheetData_Flman::GetCellText(const CELL* cell, char* out, int size) {
    Copy("", out, size);
    if (Current && cell && out && size > 0) Current->GetString(cell->row, cell->col, out, size);
}

// The item id is the row. With no current list it is 0xFFFF.
int TSheetData_Flman::GetItemId(const CELL* cell) { return Current ? (cell ? cell->row : 0) : 0xFFFF; }

bool TSheetData_Flman::DeleteItem(int id, char* errorText, int size) {
    Copy("", errorText, size);
    // Every marked file is collected, however many: the deletion at the end
    // takes them all, never only the first of them.
    ids_.push_back(id);
    return true;
}

void TSheetData_Flman::GetItemTitle(int id, char* out, int size) {
    if (!Current) return Copy("", out, size);
    // Example: a title T with date D shows as "T [D]".
    Copy(std::string(Current->GetTitle(id)) + " [" + Current->GetDate(id) + "]", out, size);
}

const char* TSheetData_Flman::GetTitle() {
    static const char* const kTitles[4] = {"成果図面既存パートリスト", "再現図面既存パートリスト",
                                           "申請書既存パートリスト", "定型文書既存パートリスト"};
    const int slot = Slot(MenuIndex);
    return slot >= 0 ? kTitles[slot] : nullptr;
}

// A deletion runs BeginDelete, then DeleteItem for each marked file, then EndDelete.
void TSheetData_Flman::BeginDelete() { ids_.clear(); }

bool TSheetData_Flman::EndDelete(bool ok) {
    // A cancelled deletion (ok false) deletes nothing and returns true whenever a list is current.
    // With no current list the result is false. The ids are cleared either way, so the next
    // deletion starts empty.
    const bool done =
        Current && (!ok || FLMAN::DeleteMlt(Current, static_cast<int>(ids_.size()), ids_.data()));
    ids_.clear();
    return done;
}

int TSheetData_Flman::OpenItem(const CELL* cell, owl::TWindow* note) {
    if (!Current) return 0;
    const int slot = Slot(MenuIndex);
    if (slot < 0) return 0;
    // The slot chooses both the program and its code from the setup's openCodes.
    const int code = setup_.openCodes[slot];
    switch (slot) {
        case 0:
            return RunDrawingProgram(note, code, cell);
        case 1:
            return RunLandDrawingProgram(note, code, cell);
        case 2:
            return RunRegistrationProgram(note, code, cell);
        default:
            return RunStandardDocumentProgram(note, code, cell);
    }
}

namespace {
// The command line's start: the note's letter and a blank; with the plot
// variant a negative code gives the letter, "P" and the code made positive,
// else only the code's low 8 bits are passed.
std::string Prefix(const FlmanSetup& setup, int& code) {
    // Example with letter 'K': with the plot variant, code -5 gives "KP " and 5. Without it, code
    // 0x105 gives "K " and 5.
    const std::string letter(1, setup.letter);
    if (!setup.plotVariant) {
        code &= 0xFF;
        return letter + " ";
    }
    if (code >= 0) return letter + " ";
    code = -code;
    return letter + "P ";
}
constexpr int kCommandLineSize = 1024;
}  // namespace

int TSheetData_Flman::RunDrawingProgram(owl::TWindow* note, int code, const CELL* cell) {
    char line[kCommandLineSize] = {};
    const std::string prefix = Prefix(setup_, code);
    std::memcpy(line, prefix.c_str(), prefix.size() + 1);
    // The buffer is handed over already holding the prefix, together with its full size.
    if (!EXECDORNEK_GETCOMMANDLINE(line, sizeof line, cell ? cell->row : 0, code, g_db, note)) {
        if (setup_.dornekFailureBox)
            ::MessageBox(note ? note->GetHandle() : nullptr, "ExecDornek_GetCommandLine==FALSE", nullptr,
                         MB_OK);
        return 0;
    }
    // After a successful run only list 0 is reread, so the changed drawing list shows.
    if (!RunDornek(note, Arguments(line))) return 0;
    Reload(Lists[0]);
    return 1;
}

int TSheetData_Flman::RunRegistrationProgram(owl::TWindow* note, int code, const CELL* cell) {
    char line[kCommandLineSize] = {};
    const std::string prefix = Prefix(setup_, code);
    std::memcpy(line, prefix.c_str(), prefix.size() + 1);
    // The registration command line also gets list 2 and the cell's column and row. A null cell
    // passes 0 for both.
    if (!EXECTREZAN_GETCOMMANDLINE(line, sizeof line, Lists[2], cell ? cell->col : 0, cell ? cell->row : 0,
                                   code, g_db, note))
        return 0;
    if (!RunTrezan(note, Arguments(line))) return 0;
    Reload(Lists[2]);
    return 1;
}

int TSheetData_Flman::RunLandDrawingProgram(owl::TWindow* note, int code, const CELL* cell) {
    // The land-drawing program gets the code and the row as two arguments. A null cell passes row
    // 0.
    if (!RunVumpa(note, {std::to_string(code), std::to_string(cell ? cell->row : 0)})) return 0;
    Reload(Lists[1]);
    return 1;
}

int TSheetData_Flman::RunStandardDocumentProgram(owl::TWindow* note, int mode, const CELL* cell) {
    // The setup's olvikFlag goes to every standard-document run.
    if (!RunOlvik(note, mode, cell ? cell->row : 0, cell ? cell->col : 0, setup_.olvikFlag)) return 0;
    Reload(Lists[3]);
    return 1;
}

void TSheetData_Flman::EditList(owl::TWindow* note) {
    // Slot 1 has no caption, so the reproduced-drawing list is not edited here. The same help
    // context is both pushed and passed to FLMAN::Edit.
    static const char* const kCaptions[4] = {"成果図面の編集", nullptr, "申請書の編集", "定型文書の編集"};
    const int slot = Slot(MenuIndex);
    const char* caption = slot >= 0 ? kCaptions[slot] : nullptr;
    if (!Current || !caption) return;
    HelpScope help(kEditHelp);
    FLMAN::Edit(Current, caption, note, kEditHelp);
}

// ---- document-program lists ----

TSheetData_Olvik::TSheetData_Olvik(int firstMenu, const char* applicationKey, const char* applicationDefault)
    : firstMenu_(firstMenu) {
    const std::string folder = HostFolder(XS_PATH_REGSINI);
    // The application list's file comes from the given key. The standard list always uses
    // "URegsMenu" with the default "UserTemp.INI".
    Applications = new REGSTEMP((folder + "\\" + FileName(applicationKey, applicationDefault)).c_str());
    Standards = new REGSTEMP((folder + "\\" + FileName("URegsMenu", "UserTemp.INI")).c_str());
}

TSheetData_Olvik::~TSheetData_Olvik() {
    // Both template lists are owned here.
    delete Applications;
    delete Standards;
}

void TSheetData_Olvik::SetMenuIndex(int menu) {
    // Only firstMenu and firstMenu + 1 change Current. Any other menu keeps the previous list.
    if (menu == firstMenu_) Current = Applications;
    if (menu == firstMenu_ + 1) Current = Standards;
    MenuIndex = static_cast<WORD>(menu);
}

void TSheetData_Olvik::GetCellText(const CELL* cell, char* out, int size) {
    Copy("", out, size);
    if (Current && cell && out && size > 0) Current->GetTitle(cell->row, cell->col, out, size);
}

const char* TSheetData_Olvik::GetTitle() {
    if (MenuIndex == firstMenu_) return "申請書プログラムリスト";
    if (MenuIndex == firstMenu_ + 1) return "定型文書プログラムリスト";
    return nullptr;
}

void MakeNumberRecord(unsigned recordNo, const char* name, unsigned char record[NUMBER_RECORD_SIZE]) {
    std::memset(record, 0, NUMBER_RECORD_SIZE);
    // The record number is stored least significant byte first. Example: 0x01020304 is stored as
    // the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i) record[i] = static_cast<unsigned char>(recordNo >> (8 * i));
    // The name field ends where the number begins: a longer name is cut at a
    // character boundary so that neither the terminator nor the number is
    // overwritten and no half character is left.
    const std::string cut = sjis::Cut(name ? name : "", NUMBER_RECORD_NAME_MAX);
    std::memcpy(record + NUMBER_RECORD_NAME, cut.data(), cut.size());
}

}  // namespace unitnote
