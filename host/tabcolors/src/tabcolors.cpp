// The colour library loaded by name: whether the note tab bar is wanted and the
// user's tab colours (ids 27-33 menu tabs, 43-49 note tabs), from the host INI
// section [TabColors]: NoteTab (0 = no bar), Colors (0 = no colour set: a zero
// handle) and one key per colour id, "r,g,b". Calls are recorded.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "hostenv/control.h"
#include "hostenv/hostenv.h"

namespace {

// The library's own colours for the ids it knows; any other id is white.
const std::map<int, COLORREF>& Defaults() {
    static const std::map<int, COLORREF> colours = {
        {27, RGB(255, 224, 192)}, {28, RGB(255, 255, 192)}, {29, RGB(224, 255, 192)},
        {30, RGB(192, 255, 224)}, {31, RGB(192, 224, 255)}, {32, RGB(224, 192, 255)},
        {33, RGB(255, 192, 224)}, {43, RGB(255, 208, 160)}, {44, RGB(160, 208, 255)},
        {45, RGB(160, 255, 208)}, {46, RGB(255, 160, 208)}, {47, RGB(208, 160, 255)},
        {48, RGB(208, 255, 160)}, {49, RGB(224, 224, 224)}};
    return colours;
}

// "r,g,b" with each part 0-255; false for anything else.
bool ParseColour(const char* text, COLORREF& out) {
    int r = 0, g = 0, b = 0;
    char extra = 0;
    if (std::sscanf(text, "%d , %d , %d %c", &r, &g, &b, &extra) != 3) return false;
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) return false;
    out = RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
    return true;
}

struct ColourSet {
    std::map<int, COLORREF> colours;
};

std::set<ColourSet*>& Live() {
    static std::set<ColourSet*> live;
    return live;
}

std::string Hex(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return p ? buf : "0";
}

}  // namespace

extern "C" {

int GETNTNOTETAB() {
    hostenv::RecordCall("GETNTNOTETAB", {});
    return XGETPRIVATEPROFILEINT("TabColors", "NoteTab", 1) != 0;
}

HANDLE GETNTCOLORHSTART() {
    hostenv::RecordCall("GETNTCOLORHSTART", {});
    if (XGETPRIVATEPROFILEINT("TabColors", "Colors", 1) == 0) return nullptr;
    auto* set = new ColourSet{Defaults()};
    for (auto& [id, colour] : set->colours) {
        char text[64] = {};
        XGETPRIVATEPROFILESTRING("TabColors", std::to_string(id).c_str(), "", text, sizeof text);
        COLORREF user = 0;
        if (text[0] && ParseColour(text, user)) colour = user;
    }
    Live().insert(set);
    return set;
}

COLORREF GETNTCOLORHONE(int id, HANDLE handle) {
    hostenv::RecordCall("GETNTCOLORHONE", {std::to_string(id), Hex(handle)});
    auto* set = static_cast<ColourSet*>(handle);
    if (!Live().count(set)) return RGB(255, 255, 255);
    auto it = set->colours.find(id);
    return it == set->colours.end() ? RGB(255, 255, 255) : it->second;
}

void GETNTCOLORHEND(HANDLE handle) {
    hostenv::RecordCall("GETNTCOLORHEND", {Hex(handle)});
    auto* set = static_cast<ColourSet*>(handle);
    if (Live().erase(set)) delete set;
}

}  // extern "C"
