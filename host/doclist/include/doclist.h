// The document-list library FLMAN: one list of documents of the binder (the
// drawings, the application documents, the standard documents), each entry a
// title, a date and the document's file name in the binder folder. The list
// file "<name>.LST" in the folder is a text of our own format, one entry a
// line: title TAB date TAB file name, in Shift-JIS, lines ended by CR LF.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace owl {
class TWindow;
}

class FLMAN {
public:
    // A list of `folder` (Windows form) named `name`; nothing is read yet.
    FLMAN(const char* folder, const char* name, int mode);

    WORD cnt = 0;   // number of entries
    WORD mode = 0;  // 2: the list is kept as it is and never re-read from its file

    // Reads the list file; a missing file gives an empty list. A broken file
    // gives FALSE, an empty list and a list that refuses to be written back,
    // so that the file is not replaced by what could not be read.
    BOOL _ReadList();
    // Writes the list back (through a temporary file); FALSE when it cannot.
    BOOL _WriteList();

    // Text of (row, col): 0 the title, 1 the date, 2 the file name, cut to
    // `size` bytes without splitting a character. Returns its length; 0 (and
    // an empty text) for a row or column outside the list.
    int GetString(int row, int col, char* out, int size) const;
    // Removes an entry; FALSE for an id outside the list.
    BOOL Delete(int id);
    // Removes the entries of `count` rows (`ids`, in any order, repeats
    // counted once) at once and writes the list back. FALSE, with the list
    // as it was, for a missing list, a row outside it, or a failed write.
    static BOOL DeleteMlt(FLMAN* list, int count, const int* ids);
    // The list editor (an outside dialog): records the call in the host call
    // log ("FLMAN::Edit": list file, caption, help context) and gives the
    // scripted result (0, nothing changed, when none is scripted).
    static int Edit(FLMAN* list, const char* caption, owl::TWindow* note, int help);
    // "" for an id outside the list.
    const char* GetTitle(int id) const;
    const char* GetDate(int id) const;
    // The path of the entry's file (folder\file); empty for a row outside the list.
    std::string GetFileName(int row) const;
    // The list file's path (Windows form).
    const std::string& Path() const { return path_; }

    struct Entry {
        std::string title, date, file;
    };
    // Adds an entry in memory (for our layers: fixtures and the sample); false
    // when the list is full.
    bool Add(const Entry& e);

private:
    void Sync() { cnt = static_cast<WORD>(entries_.size()); }
    std::string folder_;
    std::string path_;
    std::vector<Entry> entries_;
    bool unreadable_ = false;
};

namespace doclist {
// The most entries a list holds (its count is 16 bits).
constexpr size_t kMaxEntries = 65535;
// Reads list-file bytes; false with a reason for a broken file (a line
// without its three fields, a NUL, a file name that is no plain name in the
// folder, more than kMaxEntries entries).
bool Parse(std::string_view bytes, std::vector<FLMAN::Entry>& out, std::string* error = nullptr);
std::string Format(const std::vector<FLMAN::Entry>& entries);
// Writes a list file into a folder (Windows form), making the folder.
bool WriteList(const std::string& folder, const std::string& name, const std::vector<FLMAN::Entry>& entries);
// Why the last _ReadList or _WriteList of this process failed ("" when none did).
const std::string& LastError();
}  // namespace doclist
