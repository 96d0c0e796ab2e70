// The pattern-attribute table, read from host folder 13.
#include "drawing/attrmng.h"

#include "inisection.h"

#include <charconv>
#include <string>
#include <string_view>

#include "hostenv/hostenv.h"
#include "win/winapi.h"

namespace {

// Path of the table file: host folder 13 joined with "\ATTRMNG.INI" in Windows form, or empty when
// XS_GETPATH gives no folder.
std::string TableFile() {
    char buf[MAX_PATH] = {};
    if (XS_GETPATH(sizeof buf, buf, 13) <= 0) return {};
    return std::string(buf) + "\\ATTRMNG.INI";
}

// True only when the whole string is one integer: "12x" or " 12" fail, since from_chars skips no
// spaces and must use up every character.
bool ToInt(std::string_view s, int& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

AttrMng::AttrMng(const char*, const char*, int) {
    const std::string file = TableFile();
    if (file.empty()) return;
    // Each key of [PATTR] is an attribute and its value a classification; a pair where either side
    // does not parse is skipped.
    for (const auto& [key, value] : drawing_ini::SectionEntries(file, "PATTR")) {
        int a = 0, c = 0;
        if (ToInt(key, a) && ToInt(value, c)) table_[a] = c;
    }
}

// -1 when the attribute has no entry.
int AttrMng::D_GetPattrNo(int attr) const {
    auto it = table_.find(attr);
    return it == table_.end() ? -1 : it->second;
}

bool AttrMng::Store(int attr, int classification) {
    const std::string file = TableFile();
    if (file.empty()) return false;
    // Only the file is written: table_ keeps its values, so D_GetPattrNo sees the new pair only in
    // an AttrMng built afterwards.
    return WritePrivateProfileString("PATTR", std::to_string(attr).c_str(),
                                     std::to_string(classification).c_str(), file.c_str()) != FALSE;
}
