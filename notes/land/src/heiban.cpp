// The plane-table file list: one record per *.HEI file of the binder folder,
// in the order the folder scan reports them.
#include "landnote/heiban.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

#include "hostenv/hostenv.h"
#include "notefw/launch.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// Each record is three fixed fields laid end to end: the file name at offset 0, the shown name at
// NameSize, and the date at NameSize + ShownSize. AddFile and Field both reach the fields through
// these two offsets.
constexpr int kShownOffset = HeibanList::NameSize;
constexpr int kDateOffset = HeibanList::NameSize + HeibanList::ShownSize;

// Formats into a field; false when the text does not fit (the field stays as it was).
template <typename... Args>
bool Put(char* field, int width, const char* format, Args... args) {
    char text[64];  // wider than every field
    const int n = std::snprintf(text, sizeof text, format, args...);
    // snprintf returns the full length it wanted even when it had to cut the text, so n >= width
    // rejects both a text too long for the field and one cut inside the 64 bytes. A field needs
    // room for n characters plus the terminator: a 9-byte name fits a width of 10 but not a width
    // of 9.
    if (n < 0 || n >= width) return false;
    // The n + 1 bytes include the terminator. The copy happens only after the check, so a refused
    // text leaves the field as it was.
    std::memcpy(field, text, static_cast<size_t>(n) + 1);
    return true;
}

}  // namespace

HeibanList::HeibanList(const char* folder)
    : I_FileList(folder, 2, "*.HEI"), folder_(folder ? folder : ""), records_(9, 0, 10, RecordSize, 1000) {}

void HeibanList::Refresh() {
    // Both the rows and the left-out names are cleared before Run, so nothing from an earlier scan
    // is kept.
    records_.init();
    leftOut_.clear();
    Run();
}

// Hands over the collected names and leaves the list empty, so each name is reported once per
// refresh.
std::vector<std::string> HeibanList::TakeLeftOut() { return std::exchange(leftOut_, {}); }

void HeibanList::AddFile(const char* path) {
    const std::string p = path ? path : "";
    std::string name(win::FileNamePart(p));
    // Only the last extension is dropped: "A.B.HEI" keeps "A.B". A file named ".HEI" leaves an
    // empty name and is skipped.
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    if (name.empty()) return;

    struct tm t = {};
    struct stat st = {};
    // When stat fails, t stays zeroed. The date field then reads 1900/01/00 and the shown time
    // reads 00時00分00秒.
    if (::stat(win::MapPath(p).c_str(), &st) == 0) {
        const time_t when = st.st_mtime;
        localtime_r(&when, &t);
    }
    char record[RecordSize] = {};
    bool fits = Put(record, NameSize, "%s", name.c_str());
    // A name containing 自動退避 gets the file's hour, minute and second after it in the shown name.
    // Every other name is shown as it is.
    if (sjis::Find(name, "自動退避") != std::string::npos)
        fits = fits && Put(record + kShownOffset, ShownSize, "%s [%02d時%02d分%02d秒]", name.c_str(),
                           t.tm_hour, t.tm_min, t.tm_sec);
    else
        fits = fits && Put(record + kShownOffset, ShownSize, "%s", name.c_str());
    fits = fits &&
           Put(record + kDateOffset, DateSize, "%d/%02d/%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    // If any one field does not fit, the whole file is left out of the list. Its file name is kept
    // for TakeLeftOut and a line goes to stderr.
    if (!fits) {
        std::fprintf(stderr, "landnote: %s left out of the plane-table list, its name does not fit\n",
                     p.c_str());
        leftOut_.emplace_back(win::FileNamePart(p));
        return;
    }
    records_.append(record, sizeof record);
}

bool HeibanList::Field(int row, int offset, int width, char* out, int size) const {
    if (!out || size <= 0) return false;
    out[0] = '\0';
    char record[RecordSize];
    // Rows count from 0, but the record store is addressed from 1. A read result above 65000 is
    // treated as failure, with out left empty.
    if (row < 0 || records_.read(static_cast<unsigned>(row) + 1, record, sizeof record) > 65000) return false;
    // strnlen stops at width, so at most width bytes are taken even when a field has no
    // terminator. out needs len + 1 bytes; when it is smaller, false is returned with out still
    // empty.
    const size_t len = strnlen(record + offset, static_cast<size_t>(width));
    if (len >= static_cast<size_t>(size)) return false;
    std::memcpy(out, record + offset, len);
    out[len] = '\0';
    return true;
}

// The getters ignore Field's result. A failed read leaves out as an empty string, which callers
// such as OpenItem check.
void HeibanList::GetName(int row, char* out, int size) const { Field(row, 0, NameSize, out, size); }
void HeibanList::GetShownName(int row, char* out, int size) const {
    Field(row, kShownOffset, ShownSize, out, size);
}
void HeibanList::GetDate(int row, char* out, int size) const { Field(row, kDateOffset, DateSize, out, size); }

bool HeibanList::DeleteFile(int row) {
    char name[NameSize];
    if (!Field(row, 0, NameSize, name, sizeof name)) return false;
    const std::string file = folder_ + "\\" + name + ".HEI";
    ::DeleteFile(file.c_str());
    // Success is judged by whether the file still exists, not by the delete call's result. A file
    // that was already gone therefore loses its row as well.
    if (GetFileAttributes(file.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;  // still there: keep its row
    // The row is removed with the same 1-based address that Field reads.
    return records_.remove(static_cast<unsigned>(row) + 1) <= 65000;
}

// ---- TSheetData_Heiban -----------------------------------------------------------------

TSheetData_Heiban::TSheetData_Heiban() {
    // The list of the binder folder's *.HEI files is filled at once. It is owned here and deleted
    // in the destructor.
    List = new HeibanList(HostFolder(XS_PATH_BINDER).c_str());
    List->Refresh();
}

TSheetData_Heiban::~TSheetData_Heiban() { delete List; }

void TSheetData_Heiban::GetColSpan(int, short span[2]) {
    span[0] = 0;
    span[1] = 1;
}

short TSheetData_Heiban::GetRowCount() { return SheetRowCount(List->GetCount()); }

void TSheetData_Heiban::GetCellText(const CELL* cell, char* out, int size) {
    if (!out || size <= 0) return;
    out[0] = '\0';
    // Column 0 shows the shown name and column 1 the date. Any other column stays empty.
    if (cell->col == 0)
        List->GetShownName(cell->row, out, size);
    else if (cell->col == 1)
        List->GetDate(cell->row, out, size);
}

bool TSheetData_Heiban::DeleteItem(int id, char*, int) { return List->DeleteFile(id); }

void TSheetData_Heiban::GetItemTitle(int id, char* out, int size) {
    // The buffers have the field sizes. Put only stored texts shorter than their width, so each
    // field fits with its terminator. The title reads "shown [date]".
    char shown[HeibanList::ShownSize], date[HeibanList::DateSize];
    List->GetShownName(id, shown, sizeof shown);
    List->GetDate(id, date, sizeof date);
    std::snprintf(out, static_cast<size_t>(size), "%s [%s]", shown, date);
}

const char* TSheetData_Heiban::GetTitle() { return "数値平板既存リスト"; }

bool TSheetData_Heiban::OpenItem(const CELL* cell, owl::TWindow* note) {
    char name[HeibanList::NameSize];
    List->GetName(cell->row, name, sizeof name);
    // An empty name means the row could not be read, so nothing is launched.
    if (name[0] == '\0') return false;
    if (!RunKeslo(note, name)) return false;
    // The list is refreshed only after RunKeslo succeeds, so files it wrote appear as rows.
    List->Refresh();
    return true;
}

bool TSheetData_Heiban::NewFile(owl::TWindow* note) {
    // A new file is made through the same launch as OpenItem, with no name; the list is refreshed
    // only on success.
    if (!RunKeslo(note, nullptr)) return false;
    List->Refresh();
    return true;
}
