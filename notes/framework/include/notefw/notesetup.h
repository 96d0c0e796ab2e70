// What every note class does alike to set itself up: its tab strip from a
// table of tabs, and its module entry. The note window's own set-up helpers
// (heading, menu, sheets and panes, tab changes) are members of TNote.
#pragma once
#include <exception>
#include <initializer_list>

#include "notefw/menutab.h"
#include "notefw/notedraw.h"
#include "owl/window.h"

// One tab of a strip. A colour is a menu-tab colour id (27 to 33, read into a
// note's colour table), or 0 for the strip's light grey; a break has no text.
struct TMenuTabEntry {
    const char* text;
    int layout;  // TMenuTab::NewRow, Beside or Break
    int width;   // TMenuTab::Narrow, Normal or Wide
    int colour;
    int kind;
    int menu;
};

// A tab that starts a row, of normal width.
constexpr TMenuTabEntry MainTab(const char* text, int colour, int kind, int menu) {
    return {text, TMenuTab::NewRow, TMenuTab::Normal, colour, kind, menu};
}
// A narrow tab beside the one before (an "既存" twin).
constexpr TMenuTabEntry TwinTab(const char* text, int colour, int kind, int menu) {
    return {text, TMenuTab::Beside, TMenuTab::Narrow, colour, kind, menu};
}
constexpr TMenuTabEntry TabBreak() { return {nullptr, TMenuTab::Break, TMenuTab::Normal, 0, 0, 0}; }

// Appends tabs to a strip; `colours` is the note's colour table of the ids
// 27 to 33 (null: every tab light grey).
void AddMenuTabs(TMenuControl* strip, const COLORREF* colours, std::initializer_list<TMenuTabEntry> tabs);

// A note module's entry CREATEKARVOCHILD: only note `ownId` is made, by
// `make` (which may refuse with null); any error in making it gives no note.
template <typename Make>
owl::TWindow* CreateNoteChild(int noteId, int ownId, Make&& make) {
    if (noteId != ownId) return nullptr;
    try {
        return make();
    } catch (const std::exception&) {
        return nullptr;
    }
}
