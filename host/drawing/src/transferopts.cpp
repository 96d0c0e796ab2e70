// Loading and saving the VXR read conditions in host folder 13. Table entries
// equal to their defaults are not written, so the store stays small.
#include "drawing/transferopts.h"

#include <cstdlib>
#include <string_view>

#include "hostenv/hostenv.h"
#include "win/winapi.h"

namespace {

constexpr const char* kSection = "VXRJKN_READ";

bool ParseInt(std::string_view s, long& out) {
    if (s.empty()) return false;
    std::string t(s);
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    if (end == t.c_str() || *end != '\0') return false;
    out = v;
    return true;
}

// "Pen12" -> (prefix "Pen", 12).
bool SplitKey(std::string_view key, std::string_view prefix, long& n) {
    if (key.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if ((key[i] | 0x20) != (prefix[i] | 0x20)) return false;
    return ParseInt(key.substr(prefix.size()), n);
}

}  // namespace

std::string VXRJKN_READ::StoreFile() {
    char buf[MAX_PATH] = {};
    if (XS_GETPATH(sizeof buf, buf, 13) <= 0) return {};
    return std::string(buf) + "\\VXRJKN.INI";
}

VXRJKN_READ::VXRJKN_READ() {
    for (size_t i = 0; i < kTableSize; ++i) pen[i] = mark[i] = symb[i] = sln[i] = static_cast<int32_t>(i + 1);
    for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<int32_t>(i);
    std::string file = StoreFile();
    if (file.empty()) return;
    std::string buf(1 << 16, '\0');
    DWORD n = GetPrivateProfileSection(kSection, buf.data(), static_cast<DWORD>(buf.size()), file.c_str());
    buf.resize(n);
    size_t pos = 0;
    while (pos < buf.size()) {
        size_t end = buf.find('\0', pos);
        if (end == std::string::npos) end = buf.size();
        std::string_view entry(buf.data() + pos, end - pos);
        pos = end + 1;
        size_t eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = entry.substr(0, eq), value = entry.substr(eq + 1);
        long k = 0, v = 0;
        if (key == "Path") {
            path = std::string(value);
        } else if (key == "KeepPaper") {
            keep_paper = ParseInt(value, v) && v != 0;
        } else if (ParseInt(value, v)) {
            struct Table {
                const char* prefix;
                int32_t* data;
                size_t size;
                long first;
            } tables[] = {{"Pen", pen.data(), pen.size(), 1},    {"Mark", mark.data(), mark.size(), 1},
                          {"Symb", symb.data(), symb.size(), 1}, {"Sln", sln.data(), sln.size(), 1},
                          {"Font", font.data(), font.size(), 0}};
            for (const Table& t : tables) {
                if (!SplitKey(key, t.prefix, k)) continue;
                long idx = k - t.first;
                if (idx >= 0 && static_cast<size_t>(idx) < t.size) t.data[idx] = static_cast<int32_t>(v);
            }
        }
    }
}

bool VXRJKN_READ::Save() const {
    std::string file = StoreFile();
    if (file.empty()) return false;
    std::string pairs = "Path=" + path + '\0' + "KeepPaper=" + (keep_paper ? "1" : "0") + '\0';
    auto add = [&pairs](const char* prefix, const int32_t* data, size_t size, long first, long def_offset) {
        for (size_t i = 0; i < size; ++i) {
            if (data[i] == static_cast<long>(i) + def_offset) continue;
            pairs += std::string(prefix) + std::to_string(static_cast<long>(i) + first) + "=" + std::to_string(data[i]);
            pairs += '\0';
        }
    };
    add("Pen", pen.data(), pen.size(), 1, 1);
    add("Mark", mark.data(), mark.size(), 1, 1);
    add("Symb", symb.data(), symb.size(), 1, 1);
    add("Sln", sln.data(), sln.size(), 1, 1);
    add("Font", font.data(), font.size(), 0, 0);
    pairs += '\0';
    return WritePrivateProfileSection(kSection, pairs.c_str(), file.c_str()) != FALSE;
}
