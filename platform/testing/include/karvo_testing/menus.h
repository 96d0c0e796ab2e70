// A menu resource as its popups' titles and item ids, so that a test can
// compare a note's menus with a table. Header only: the tests that use it
// link the GUI layer themselves.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "owl/module.h"

namespace karvo_testing {

using MenuPopups = std::vector<std::pair<std::string, std::vector<int>>>;

// Each popup's title with the ids of its items in order (separators left
// out); empty for a missing menu.
inline MenuPopups PopupIds(const owl::TMenuTemplate* menu) {
    MenuPopups out;
    if (!menu) return out;
    for (const owl::TMenuItemTemplate& popup : menu->items) {
        out.emplace_back(popup.text, std::vector<int>{});
        for (const owl::TMenuItemTemplate& item : popup.popup)
            if (item.id != 0) out.back().second.push_back(item.id);
    }
    return out;
}

}  // namespace karvo_testing
