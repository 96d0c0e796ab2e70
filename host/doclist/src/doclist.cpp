// The document lists: reading, checking and writing list files and the
// entry queries. The documents' own files are not touched here.
#include "doclist.h"

#include <cstring>
#include <filesystem>
#include <set>

#include "hostenv/control.h"

#include "win/files.h"
#include "win/paths.h"
#include "win/sjis.h"

namespace {

// Written by failing _ReadList, _WriteList and DeleteMlt calls and returned by LastError.
std::string g_last_error;

std::string Joined(const std::string& folder, const std::string& name) { return win::JoinPath(folder, name); }

// A file name that stays inside the list's folder.
bool PlainName(const std::string& name) {
    // "." and ".." would name the folder itself or its parent.
    if (name.empty() || name == "." || name == "..") return false;
    // The scan steps a whole character at a time, so a second byte equal to '\\' inside a
    // double-byte character is not taken for a separator. A ':' is refused as well as both
    // slashes.
    for (size_t i = 0; i < name.size(); i += sjis::CharLen(name, i))
        if (name[i] == '\\' || name[i] == '/' || name[i] == ':') return false;
    return true;
}

// The entries are cleared on every failure, so a failed parse never leaves part of a list; the
// fuzz target traps if one does.
bool Fail(std::vector<FLMAN::Entry>& out, std::string* error, const std::string& why) {
    out.clear();
    if (error) *error = why;
    return false;
}

int Copy(const std::string& text, char* out, int size) {
    if (!out || size <= 0) return 0;
    // One byte is kept for the zero, and the cut never splits a character. With size 5 and "ABC"
    // followed by a two-byte character, at most 4 bytes are allowed, so "ABC" is copied and 3
    // returned.
    const std::string cut = sjis::Cut(text, static_cast<size_t>(size - 1));
    std::memcpy(out, cut.c_str(), cut.size() + 1);
    return static_cast<int>(cut.size());
}

}  // namespace

namespace doclist {

bool Parse(std::string_view bytes, std::vector<FLMAN::Entry>& out, std::string* error) {
    out.clear();
    // A NUL anywhere refuses the whole file before any line is read.
    if (bytes.find('\0') != std::string_view::npos) return Fail(out, error, "NUL in the list");
    size_t pos = 0;
    int line = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view l = bytes.substr(pos, end - pos);
        pos = end + 1;
        // Blank lines are counted too, so a line number in an error matches the line in the file.
        ++line;
        // Lines ended by CR LF and by a bare LF are both accepted.
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        if (l.empty()) continue;
        const size_t t1 = l.find('\t');
        const size_t t2 = t1 == std::string_view::npos ? t1 : l.find('\t', t1 + 1);
        // There must be exactly two tabs. A tab inside a field makes a fourth field and refuses
        // the line: "T\tD\tF" gives t1 = 1 and t2 = 3.
        if (t2 == std::string_view::npos || l.find('\t', t2 + 1) != std::string_view::npos)
            return Fail(out, error, "line " + std::to_string(line) + ": not three fields");
        FLMAN::Entry e{std::string(l.substr(0, t1)), std::string(l.substr(t1 + 1, t2 - t1 - 1)),
                       std::string(l.substr(t2 + 1))};
        if (!PlainName(e.file))
            return Fail(out, error, "line " + std::to_string(line) + ": not a plain file name");
        // Checked before adding, so the 65536th entry fails.
        if (out.size() == kMaxEntries) return Fail(out, error, "more than 65535 entries");
        out.push_back(std::move(e));
    }
    return true;
}

std::string Format(const std::vector<FLMAN::Entry>& entries) {
    std::string text;
    // Fields are written as they are, without quoting.
    for (const FLMAN::Entry& e : entries) text += e.title + "\t" + e.date + "\t" + e.file + "\r\n";
    return text;
}

bool WriteList(const std::string& folder, const std::string& name, const std::vector<FLMAN::Entry>& entries) {
    std::error_code made;
    // The error code is not checked; a folder that cannot be made shows up as a failed write.
    std::filesystem::create_directories(win::MapPath(folder), made);
    return win::WriteFileAtomic(Joined(folder, name + ".LST"), Format(entries));
}

const std::string& LastError() { return g_last_error; }

}  // namespace doclist

// A null folder or name counts as empty. Nothing is read until _ReadList.
FLMAN::FLMAN(const char* folder, const char* name, int m)
    : mode(static_cast<WORD>(m)),
      folder_(folder ? folder : ""),
      path_(Joined(folder_, std::string(name ? name : "") + ".LST")) {}

BOOL FLMAN::_ReadList() {
    entries_.clear();
    // Each read starts writable again, so a file that reads well after a broken read can be
    // written back.
    unreadable_ = false;
    std::string bytes;
    if (!std::filesystem::exists(win::MapPath(path_))) {
        Sync();
        return TRUE;
    }
    std::string why;
    if (!win::ReadWholeFile(path_, bytes) || !doclist::Parse(bytes, entries_, &why)) {
        g_last_error = path_ + ": " + (why.empty() ? "cannot be read" : why);
        entries_.clear();
        // Blocks _WriteList so that an empty list does not replace a file that could not be read.
        unreadable_ = true;
        Sync();
        return FALSE;
    }
    Sync();
    return TRUE;
}

BOOL FLMAN::_WriteList() {
    if (unreadable_) {
        g_last_error = path_ + ": not written, the file could not be read";
        return FALSE;
    }
    if (!win::WriteFileAtomic(path_, doclist::Format(entries_))) {
        g_last_error = path_ + ": cannot be written";
        return FALSE;
    }
    return TRUE;
}

int FLMAN::GetString(int row, int col, char* out, int size) const {
    // The text is emptied first, so every return of 0 leaves an empty text.
    if (out && size > 0) out[0] = '\0';
    if (row < 0 || static_cast<size_t>(row) >= entries_.size()) return 0;
    const Entry& e = entries_[static_cast<size_t>(row)];
    switch (col) {
        case 0:
            return Copy(e.title, out, size);
        case 1:
            return Copy(e.date, out, size);
        case 2:
            return Copy(e.file, out, size);
        default:
            return 0;
    }
}

// Changes the list in memory only; the file is not written here.
BOOL FLMAN::Delete(int id) {
    if (id < 0 || static_cast<size_t>(id) >= entries_.size()) return FALSE;
    entries_.erase(entries_.begin() + id);
    Sync();
    return TRUE;
}

BOOL FLMAN::DeleteMlt(FLMAN* list, int count, const int* ids) {
    // A count of 0 needs no ids.
    if (!list || count < 0 || (count > 0 && !ids)) return FALSE;
    std::set<int> rows;
    // Every id is checked before anything is removed, so a bad id leaves the list unchanged.
    for (int i = 0; i < count; ++i) {
        if (ids[i] < 0 || static_cast<size_t>(ids[i]) >= list->entries_.size()) {
            g_last_error = list->path_ + ": no row " + std::to_string(ids[i]) + " to delete";
            return FALSE;
        }
        // The set drops repeats and sorts the rows.
        rows.insert(ids[i]);
    }
    if (rows.empty()) return TRUE;
    std::vector<Entry> before = list->entries_;
    // Rows are removed from the highest down so the lower indices stay valid: ids {1, 3, 1} on 5
    // entries remove row 3, then row 1.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) list->entries_.erase(list->entries_.begin() + *it);
    list->Sync();
    if (list->_WriteList()) return TRUE;
    // A failed write restores the copy taken before the removal.
    list->entries_ = std::move(before);
    list->Sync();
    return FALSE;
}

int FLMAN::Edit(FLMAN* list, const char* caption, owl::TWindow*, int help) {
    hostenv::RecordCall("FLMAN::Edit", {list ? list->path_ : "", caption ? caption : "", std::to_string(help)});
    return hostenv::ScriptedResult("FLMAN::Edit", 0);
}

const char* FLMAN::GetTitle(int id) const {
    // The pointer stays valid only until that entry is removed or the list is re-read.
    return id >= 0 && static_cast<size_t>(id) < entries_.size()
               ? entries_[static_cast<size_t>(id)].title.c_str()
               : "";
}

const char* FLMAN::GetDate(int id) const {
    return id >= 0 && static_cast<size_t>(id) < entries_.size()
               ? entries_[static_cast<size_t>(id)].date.c_str()
               : "";
}

std::string FLMAN::GetFileName(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= entries_.size()) return {};
    // The entry's file name joined to the list's folder.
    return Joined(folder_, entries_[static_cast<size_t>(row)].file);
}

// The list grows in memory only, up to kMaxEntries.
bool FLMAN::Add(const Entry& e) {
    if (entries_.size() >= doclist::kMaxEntries) return false;
    entries_.push_back(e);
    Sync();
    return true;
}
