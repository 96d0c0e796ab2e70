// Loading and saving the VXR read conditions in host folder 13. Table entries
// equal to their defaults are not written, so the store stays small.
#include "drawing/transferopts.h"

#include <charconv>

#include <cstdlib>
#include <functional>
#include <string_view>

#include "hostenv/hostenv.h"
#include "inisection.h"
#include "win/winapi.h"

namespace {

constexpr const char* kSection = "VXRJKN_READ";
constexpr const char* kWriteSection = "VXRJKN_WRITE";

// The whole string must be a base-10 integer: "12" passes, while "12x" and "" fail.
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
    // The key must be longer than the prefix, and letters compare without case, so "sln4" gives
    // Sln and 4, while "Sln" alone fails.
    if (key.size() <= prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if ((key[i] | 0x20) != (prefix[i] | 0x20)) return false;
    return ParseInt(key.substr(prefix.size()), n);
}

struct Table {
    const char* prefix;
    int32_t* data;
    size_t size;
    // first is the key number of data[0]: with first 1, Pen1 fills data[0], and with first 0,
    // Font0 does.
    long first;
};

// Calls `other` for each key=value of the section that is no table entry, and
// fills the tables from the rest.
void LoadSection(const char* section, const std::string& file, Table* tables, size_t ntables,
                 const std::function<void(std::string_view, std::string_view)>& other) {
    for (const auto& [key_text, value_text] : drawing_ini::SectionEntries(file, section)) {
        const std::string_view key = key_text, value = value_text;
        long k = 0, v = 0;
        bool table = false;
        // A key with a table prefix counts as a table entry only when its value is an integer. An
        // out-of-range index is then dropped and is not passed to other either.
        if (ParseInt(value, v)) {
            for (size_t i = 0; i < ntables; ++i) {
                const Table& t = tables[i];
                if (!SplitKey(key, t.prefix, k)) continue;
                table = true;
                long idx = k - t.first;
                if (idx >= 0 && static_cast<size_t>(idx) < t.size) t.data[idx] = static_cast<int32_t>(v);
            }
        }
        if (!table) other(key, value);
    }
}

std::string TablePairs(const Table* tables, size_t ntables) {
    std::string pairs;
    for (size_t t = 0; t < ntables; ++t) {
        // An entry is written only when it differs from its default. For example, pen[2] = 7 gives
        // "Pen3=7" followed by a NUL.
        const long def_offset = tables[t].first;  // entry i defaults to i + first
        for (size_t i = 0; i < tables[t].size; ++i) {
            if (tables[t].data[i] == static_cast<long>(i) + def_offset) continue;
            pairs += std::string(tables[t].prefix) + std::to_string(static_cast<long>(i) + tables[t].first) + "=" +
                     std::to_string(tables[t].data[i]);
            // Each pair ends in a NUL; the caller adds the final NUL that closes the list for
            // WritePrivateProfileSection.
            pairs += '\0';
        }
    }
    return pairs;
}

}  // namespace

VXRJKN_WRITE::VXRJKN_WRITE() {
    // Defaults are identity maps: entry i is i + 1 for pen, mark, symb and sln, and i for font.
    // These are exactly the values TablePairs skips, and they stay in place when no store file is
    // found.
    for (size_t i = 0; i < kTableSize; ++i) pen[i] = mark[i] = symb[i] = sln[i] = static_cast<int32_t>(i + 1);
    for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<int32_t>(i);
    std::string file = VXRJKN_READ::StoreFile();
    if (file.empty()) return;
    Table tables[] = {{"Pen", pen.data(), pen.size(), 1},    {"Mark", mark.data(), mark.size(), 1},
                      {"Symb", symb.data(), symb.size(), 1}, {"Sln", sln.data(), sln.size(), 1},
                      {"Font", font.data(), font.size(), 0}};
    LoadSection(kWriteSection, file, tables, 5, [this](std::string_view key, std::string_view value) {
        long v = 0;
        const bool num = ParseInt(value, v);
        // Path and RotAngle accept any value. The other keys need an integer, and unknown keys are
        // ignored. from_chars leaves rot_angle unchanged on a value it cannot parse.
        if (key == "Path") path = std::string(value);
        else if (key == "RotAngle") std::from_chars(value.data(), value.data() + value.size(), rot_angle);
        else if (!num) return;
        else if (key == "Clip") clip = v != 0;
        else if (key == "RotOffset") rot_offset = v != 0;
        else if (key == "PenByWidth") pen_by_width = v != 0;
        else if (key == "MarkAsFigure") mark_as_figure = v != 0;
        else if (key == "SymbAsFigure") symb_as_figure = v != 0;
        else if (key == "SlnAsGroup") sln_as_group = v != 0;
        else if (key == "MarkSize0") mark_size0 = v != 0;
    });
}

bool VXRJKN_WRITE::Save() const {
    std::string file = VXRJKN_READ::StoreFile();
    if (file.empty()) return false;
    char angle[64];
    *std::to_chars(angle, angle + sizeof angle - 1, rot_angle).ptr = '\0';
    std::string pairs;
    auto add = [&pairs](const char* key, const std::string& value) {
        pairs += std::string(key) + "=" + value;
        pairs += '\0';
    };
    add("Path", path);
    add("Clip", clip ? "1" : "0");
    add("RotOffset", rot_offset ? "1" : "0");
    add("RotAngle", angle);
    add("PenByWidth", pen_by_width ? "1" : "0");
    add("MarkAsFigure", mark_as_figure ? "1" : "0");
    add("SymbAsFigure", symb_as_figure ? "1" : "0");
    add("SlnAsGroup", sln_as_group ? "1" : "0");
    add("MarkSize0", mark_size0 ? "1" : "0");
    const Table tables[] = {{"Pen", const_cast<int32_t*>(pen.data()), pen.size(), 1},
                            {"Mark", const_cast<int32_t*>(mark.data()), mark.size(), 1},
                            {"Symb", const_cast<int32_t*>(symb.data()), symb.size(), 1},
                            {"Sln", const_cast<int32_t*>(sln.data()), sln.size(), 1},
                            {"Font", const_cast<int32_t*>(font.data()), font.size(), 0}};
    pairs += TablePairs(tables, 5);
    pairs += '\0';
    // WritePrivateProfileSection replaces the whole section, so a table entry set back to its
    // default disappears from the file.
    return WritePrivateProfileSection(kWriteSection, pairs.c_str(), file.c_str()) != FALSE;
}

std::string VXRJKN_READ::StoreFile() {
    char buf[MAX_PATH] = {};
    // When the folder path cannot be had, the empty result makes every load keep its defaults and
    // every Save return false.
    if (XS_GETPATH(sizeof buf, buf, 13) <= 0) return {};
    return std::string(buf) + "\\VXRJKN.INI";
}

VXRJKN_READ::VXRJKN_READ() {
    for (size_t i = 0; i < kTableSize; ++i) pen[i] = mark[i] = symb[i] = sln[i] = static_cast<int32_t>(i + 1);
    for (size_t i = 0; i < font.size(); ++i) font[i] = static_cast<int32_t>(i);
    std::string file = StoreFile();
    if (file.empty()) return;
    Table tables[] = {{"Pen", pen.data(), pen.size(), 1},    {"Mark", mark.data(), mark.size(), 1},
                      {"Symb", symb.data(), symb.size(), 1}, {"Sln", sln.data(), sln.size(), 1},
                      {"Font", font.data(), font.size(), 0}};
    // Unlike the write conditions, a non-integer KeepPaper or KeepLineType value reads as false.
    LoadSection(kSection, file, tables, 5, [this](std::string_view key, std::string_view value) {
        long v = 0;
        if (key == "Path") {
            path = std::string(value);
        } else if (key == "KeepPaper") {
            keep_paper = ParseInt(value, v) && v != 0;
        } else if (key == "KeepLineType") {
            keep_lntype = ParseInt(value, v) && v != 0;
        }
    });
}

bool VXRJKN_READ::Save() const {
    std::string file = StoreFile();
    if (file.empty()) return false;
    // Adding '\0' to a std::string appends a real NUL character, so the three pairs come out
    // NUL-separated.
    std::string pairs = "Path=" + path + '\0' + "KeepPaper=" + (keep_paper ? "1" : "0") + '\0' +
                        "KeepLineType=" + (keep_lntype ? "1" : "0") + '\0';
    // Works like TablePairs, with def_offset equal to first for every table here.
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
