// The entries of one INI section as key and value, as the profile functions
// list them (file order, values as stored), read whole however long the
// section is. Entries without '=' are left out; a missing file or section
// gives none.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win/profile.h"

namespace drawing_ini {

inline std::vector<std::pair<std::string, std::string>> SectionEntries(const std::string& file,
                                                                       std::string_view section) {
    win::Profile profile;
    profile.Load(win::ProfilePath(file));
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& entry : profile.Entries(section)) {
        const size_t eq = entry.find('=');
        if (eq != std::string::npos) out.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    }
    return out;
}

}  // namespace drawing_ini
