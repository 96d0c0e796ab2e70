// The program-menu title editor: PM_FILES names the menu files of a note
// kind, PMF_CREATEEDITDLG edits them and answers 1 when a menu changed.
#pragma once
#include <string>

namespace owl {
class TWindow;
}

class PM_FILES {
public:
    PM_FILES(int kind, const char* prefix);
    int Kind() const { return kind_; }
    const std::string& Prefix() const { return prefix_; }

private:
    int kind_;
    std::string prefix_;
};

int PMF_CREATEEDITDLG(PM_FILES* files, owl::TWindow* window);
