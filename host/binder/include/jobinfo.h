// Binder management attributes (TBinderAttrData) and the per-note attribute
// dialogs. The attributes live in the binder folder; the dialogs are recorded
// and answer a scripted result, they show nothing.
#pragma once
#include <map>
#include <string>

#include "win/types.h"

namespace owl {
class TWindow;
}

class TBinderAttrData {
public:
    // The open binder's attributes (host folder 31).
    TBinderAttrData();
    explicit TBinderAttrData(const char* folder);

    // Copies attribute `no` into buf (cut without splitting a character, always
    // terminated) and returns its length; an attribute not set gives "".
    int GetString(int no, char* buf, int size);
    // Sets an attribute in memory; Save writes them to the binder folder.
    void SetString(int no, const char* text);
    BOOL Save();

private:
    std::string folder_;
    std::map<int, std::string> attrs_;
};

extern "C" {
// The attribute dialogs of the land, divided-building, ordinary-building and
// rights notes: non-zero when the user changed the attributes. Recorded with
// their window; the result is scripted (hostenv::ScriptResult with the name).
int SETTOCHIATTRDLG(owl::TWindow* window);
int SETKUBUNATTRDLG(owl::TWindow* window);
int SETFUTUATTRDLG(owl::TWindow* window);
int SETKENRIATTRDLG(owl::TWindow* window);
// Takes management attributes over from a note's database (16: the section
// data); recorded with the kind, answers the result scripted for
// "SETATTRDATAFROMDATABASE" (1 by default).
int SETATTRDATAFROMDATABASE(int kind);
}
