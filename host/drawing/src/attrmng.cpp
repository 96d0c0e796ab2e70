// The pattern-attribute table, read from host folder 13.
#include "drawing/attrmng.h"

#include <charconv>
#include <string>
#include <string_view>

#include "hostenv/hostenv.h"
#include "win/winapi.h"

namespace {

std::string TableFile() {
    char buf[MAX_PATH] = {};
    if (XS_GETPATH(sizeof buf, buf, 13) <= 0) return {};
    return std::string(buf) + "\\ATTRMNG.INI";
}

bool ToInt(std::string_view s, int& v) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

AttrMng::AttrMng(const char*, const char*, int) {
    const std::string file = TableFile();
    if (file.empty()) return;
    std::string buf(1 << 16, '\0');
    DWORD n = GetPrivateProfileSection("PATTR", buf.data(), static_cast<DWORD>(buf.size()), file.c_str());
    buf.resize(n);
    size_t pos = 0;
    while (pos < buf.size()) {
        size_t end = buf.find('\0', pos);
        if (end == std::string::npos) end = buf.size();
        std::string_view entry(buf.data() + pos, end - pos);
        pos = end + 1;
        size_t eq = entry.find('=');
        int a = 0, c = 0;
        if (eq != std::string_view::npos && ToInt(entry.substr(0, eq), a) && ToInt(entry.substr(eq + 1), c))
            table_[a] = c;
    }
}

int AttrMng::D_GetPattrNo(int attr) const {
    auto it = table_.find(attr);
    return it == table_.end() ? -1 : it->second;
}

bool AttrMng::Store(int attr, int classification) {
    const std::string file = TableFile();
    if (file.empty()) return false;
    return WritePrivateProfileString("PATTR", std::to_string(attr).c_str(),
                                     std::to_string(classification).c_str(), file.c_str()) != FALSE;
}
