// The form-template lists REGSTEMP: a grid of template titles, two a row, read
// from an INI file of the registration INI folder (host folder 14): section
// [Templates], key "<row>,<col>" = the title. Only the titles are read here;
// the templates themselves are the document programs' business.
#pragma once
#include <map>
#include <string>
#include <utility>

class REGSTEMP {
public:
    // Reads the list file (Windows form); a missing or unreadable file gives an empty list.
    explicit REGSTEMP(const char* path);
    // The title of (row, col) cut to `size` bytes without splitting a
    // character; its length, or 0 (and an empty text) when the cell has none.
    int GetTitle(int row, int col, char* out, int size) const;

private:
    std::map<std::pair<int, int>, std::string> titles_;
};

namespace formtemplates {
// The two lists' default names: application programs, standard-document programs.
constexpr const char* kApplicationList = "RegsTemp.INI";
constexpr const char* kStandardList = "UserTemp.INI";
// Writes the default lists into a folder (Windows form) where they are
// missing; an existing list is left alone. False when one cannot be written.
bool WriteDefaults(const std::string& folder);
}  // namespace formtemplates

namespace owl {
class TWindow;
}

// The form-template list editor on a list file (Windows form): the user
// changes which templates the list offers. Recorded with the path; answers
// the result scripted for "CHGNOWFILE" (0 by default). A script
// "CHGNOWFILE:throw" of 1 makes it raise the invalid-module error, as an
// editor whose library went missing does.
int CHGNOWFILE(const char* path, owl::TWindow* window);
