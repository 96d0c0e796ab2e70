// Reading and writing the binder folder's files. Each file is lines of
// tab-separated fields after a header line; text fields are CP932 bytes with
// '%', tab, CR and LF (and other control bytes) written as %XX.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "binder/model.h"
#include "condset.h"
#include "win/files.h"
#include "win/paths.h"

namespace binder {
namespace {

// Must be the first line of every binder file; ReadLines rejects any other first line.
constexpr const char* kHeader = "KARVO-BINDER\t1";

// Bytes below 0x20, '%' and 0x7F become %XX in uppercase hex, and every other byte, CP932 lead
// bytes included, passes through. For example, "a<tab>b%" becomes "a%09b%25". No field then holds
// a tab or line break, which Split and ReadLines rely on.
std::string Escape(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == '%' || c == 0x7F) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool Unescape(const std::string& s, std::string& out) {
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // A '%' needs two following characters, and strtol must consume both. For example, "%41"
        // gives 'A' and a trailing "%4" fails.
        if (i + 2 >= s.size()) return false;
        char hex[3] = {s[i + 1], s[i + 2], 0};
        char* end = nullptr;
        long v = std::strtol(hex, &end, 16);
        if (end != hex + 2) return false;
        out += static_cast<char>(v);
        i += 2;
    }
    return true;
}

// Empty fields are kept: n tabs give n+1 fields, so "a<tab><tab>b" gives "a", "" and "b". There is
// always at least one field, so f[0] is always present for LoadSurvey.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields;
}

// The whole string must parse. For example, "12x" and "" both fail.
bool ToLong(const std::string& s, long long& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtoll(s.c_str(), &end, 10);
    return end && *end == '\0';
}

bool ToDouble(const std::string& s, double& v) {
    if (s.empty()) return false;
    std::istringstream in(s);
    // The classic locale fixes '.' as the decimal point whatever the user locale is. eof()
    // requires the whole string to be consumed, so "1.5 " fails.
    in.imbue(std::locale::classic());
    in >> v;
    return !in.fail() && in.eof();
}

std::string FromDouble(double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(17);
    out << v;
    return out.str();
}

std::string Join(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) line += '\t';
        line += fields[i];
    }
    return line + '\n';
}

std::string PathIn(const std::string& folder, const char* name) { return win::JoinPath(folder, name); }

// Reads the lines of a binder file. A missing file is an empty file; a file
// without our header is broken.
bool ReadLines(const std::string& path, std::vector<std::vector<std::string>>& rows, std::string* error) {
    rows.clear();
    std::string bytes;
    // A read failure on a file that does not exist counts as an empty file with no rows, not an
    // error.
    if (!win::ReadWholeFile(path, bytes)) {
        if (!std::filesystem::exists(win::MapPath(path))) return true;
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::istringstream in(bytes);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        // A trailing CR is stripped, so CRLF files load the same as LF files.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (first) {
            first = false;
            if (line != kHeader) {
                if (error) *error = path + " is not a binder file";
                return false;
            }
            continue;
        }
        // Blank lines are skipped and get no row index.
        if (line.empty()) continue;
        rows.push_back(Split(line));
    }
    // A file that exists but has no lines, not even the header, is broken, unlike a missing file.
    if (first) {
        if (error) *error = path + " is empty";
        return false;
    }
    return true;
}

bool WriteLines(const std::string& path, const std::string& body) {
    std::error_code ec;
    // Missing parent folders are created and errors there are ignored, leaving the write itself to
    // report failure.
    std::filesystem::create_directories(win::MapPath(path).parent_path(), ec);
    return win::WriteFileAtomic(path, std::string(kHeader) + "\n" + body);
}

bool Broken(std::string* error, const std::string& path, size_t line) {
    if (error) *error = path + ": broken line " + std::to_string(line + 2);
    return false;
}

}  // namespace

bool LoadItems(const std::string& folder, std::map<DWORD, Item>& items, std::string* error) {
    std::string path = PathIn(folder, kItemFile);
    std::vector<std::vector<std::string>> rows;
    if (!ReadLines(path, rows, error)) return false;
    items.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& f = rows[i];
        long long no = 0;
        // ITEM lines have four fields: the number (0..0xFFFFFFFF), D or S, and the value. A
        // repeated number keeps the later line.
        if (f.size() != 4 || f[0] != "ITEM" || !ToLong(f[1], no) || no < 0 || no > 0xFFFFFFFFLL)
            return Broken(error, path, i);
        Item item;
        if (f[2] == "D") {
            long long v = 0;
            // D values must also fit 0..0xFFFFFFFF. S values are escaped text.
            if (!ToLong(f[3], v) || v < 0 || v > 0xFFFFFFFFLL) return Broken(error, path, i);
            item.is_number = true;
            item.number = static_cast<DWORD>(v);
        } else if (f[2] == "S") {
            if (!Unescape(f[3], item.text)) return Broken(error, path, i);
        } else {
            return Broken(error, path, i);
        }
        items[static_cast<DWORD>(no)] = item;
    }
    return true;
}

bool SaveItems(const std::string& folder, const std::map<DWORD, Item>& items) {
    std::string body;
    for (const auto& [no, item] : items)
        body += Join({"ITEM", std::to_string(no), item.is_number ? "D" : "S",
                      item.is_number ? std::to_string(item.number) : Escape(item.text)});
    return WriteLines(PathIn(folder, kItemFile), body);
}

bool LoadAttrs(const std::string& folder, std::map<int, std::string>& attrs, std::string* error) {
    std::string path = PathIn(folder, kAttrFile);
    std::vector<std::vector<std::string>> rows;
    if (!ReadLines(path, rows, error)) return false;
    attrs.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& f = rows[i];
        long long no = 0;
        std::string text;
        // ATTR numbers are not range-checked before the cast to int.
        if (f.size() != 3 || f[0] != "ATTR" || !ToLong(f[1], no) || !Unescape(f[2], text))
            return Broken(error, path, i);
        attrs[static_cast<int>(no)] = text;
    }
    return true;
}

bool SaveAttrs(const std::string& folder, const std::map<int, std::string>& attrs) {
    std::string body;
    for (const auto& [no, text] : attrs) body += Join({"ATTR", std::to_string(no), Escape(text)});
    return WriteLines(PathIn(folder, kAttrFile), body);
}

namespace {

// Lines may come in any order, except that PITEM needs its PART, GAREA its GROUP and NTROW its
// NTABLE on an earlier line. Any unknown kind or malformed line fails the whole load.
bool LoadSurvey(const std::string& folder, Model& m, std::string* error) {
    std::string path = PathIn(folder, kSurveyFile);
    std::vector<std::vector<std::string>> rows;
    if (!ReadLines(path, rows, error)) return false;
    m.programs.clear();
    m.menus.clear();
    m.parts.clear();
    m.groups.clear();
    m.points.clear();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& f = rows[i];
        long long a = 0, b = 0, c = 0;
        const std::string& kind = f[0];
        // COND accepts 3, 4 or 6 fields; 5 is rejected.
        if (kind == "COND" && f.size() >= 3 && f.size() <= 6 && f.size() != 5 && ToLong(f[1], a) &&
            ToLong(f[2], b)) {
            m.condition_set = static_cast<int>(a);
            m.condition_marked = b != 0;
            // The input mode came later: a binder without it is in name mode.
            if (f.size() >= 4 && (!ToLong(f[3], c) || c < 0 || c > 1)) return Broken(error, path, i);
            m.input_mode = f.size() >= 4 ? static_cast<int>(c) : 0;
            // The area rounding came later still: a binder without it has the defaults.
            if (f.size() == 6) {
                // Both decimal counts must lie in 0..JCHISEKI::MaxDecimals.
                long long fine = 0, coarse = 0;
                if (!ToLong(f[4], fine) || !ToLong(f[5], coarse) || fine < 0 ||
                    fine > JCHISEKI::MaxDecimals || coarse < 0 || coarse > JCHISEKI::MaxDecimals)
                    return Broken(error, path, i);
                m.area_fine_decimals = static_cast<int>(fine);
                m.area_coarse_decimals = static_cast<int>(coarse);
            }
        } else if (kind == "PROGRAM" && f.size() == 3 && ToLong(f[1], a)) {
            Program p;
            p.no = static_cast<int>(a);
            if (!Unescape(f[2], p.name)) return Broken(error, path, i);
            m.programs.push_back(p);
        } else if (kind == "MENU" && f.size() >= 3 && ToLong(f[1], a)) {
            Menu menu;
            menu.no = static_cast<int>(a);
            if (!Unescape(f[2], menu.title)) return Broken(error, path, i);
            for (size_t k = 3; k < f.size(); ++k) {
                if (!ToLong(f[k], b)) return Broken(error, path, i);
                menu.cells.push_back(static_cast<int>(b));
            }
            m.menus.push_back(menu);
        } else if (kind == "PART" && f.size() == 8 && ToLong(f[1], a) && ToLong(f[2], b) && ToLong(f[6], c)) {
            Part p;
            p.handle = static_cast<DWORD>(a);
            p.program = static_cast<int>(b);
            p.tiban = static_cast<DWORD>(c);
            long long ro = 0;
            if (!Unescape(f[3], p.name) || !Unescape(f[4], p.full_name) || !Unescape(f[5], p.date) ||
                !ToLong(f[7], ro) || p.handle == 0)
                return Broken(error, path, i);
            p.read_only = ro != 0;
            m.parts.push_back(p);
        } else if (kind == "GROUP" && f.size() == 11 && ToLong(f[1], a) && ToLong(f[3], b) && a > 0) {
            Group g;
            g.no = static_cast<int>(a);
            g.addr = static_cast<DWORD>(b);
            if (!Unescape(f[2], g.full_name)) return Broken(error, path, i);
            for (int k = 0; k < 7; ++k) {
                if (!ToLong(f[4 + k], c)) return Broken(error, path, i);
                g.slots[k] = static_cast<DWORD>(c);
            }
            m.groups.push_back(g);
        } else if (kind == "GAREA" && f.size() == 3 && ToLong(f[1], a)) {
            Group* g = nullptr;
            // With repeated group numbers, the last group read gets the area.
            for (Group& x : m.groups)
                if (x.no == a) g = &x;
            if (!g || !Unescape(f[2], g->area)) return Broken(error, path, i);
        } else if (kind == "PITEM" && f.size() == 6 && ToLong(f[1], a)) {
            long long x = 0, y = 0, z = 0;
            std::string text;
            Part* part = m.FindPart(static_cast<DWORD>(a));
            if (!part || !ToLong(f[2], x) || !ToLong(f[3], y) || !ToLong(f[4], z) || !Unescape(f[5], text))
                return Broken(error, path, i);
            part->items[{static_cast<int>(x), static_cast<int>(y), static_cast<int>(z)}] = text;
        } else if (kind == "POINT" && (f.size() == 6 || f.size() == 7) && ToLong(f[1], a)) {
            Point p;
            p.no = static_cast<int>(a);
            if (!Unescape(f[2], p.name) || !ToDouble(f[3], p.x) || !ToDouble(f[4], p.y) ||
                !ToDouble(f[5], p.z))
                return Broken(error, path, i);
            // A point without coordinates has a seventh field "0".
            if (f.size() == 7 && (!ToLong(f[6], b) || b < 0 || b > 1)) return Broken(error, path, i);
            // Six fields mean the point has coordinates. A seventh field of 1 means the same, and
            // 0 means none; Save writes only the 0.
            p.has_xy = f.size() == 6 || b == 1;
            m.points.push_back(p);
        } else if (kind == "NKREC" && f.size() == 7) {
            // The fields are the record key {k0, k1}, the member key {k2, k3, k4} and the value,
            // which must fit 0..0xFFFFFFFF.
            long long k[6] = {};
            for (int j = 0; j < 6; ++j)
                if (!ToLong(f[static_cast<size_t>(j + 1)], k[j])) return Broken(error, path, i);
            if (k[5] < 0 || k[5] > 0xFFFFFFFFLL) return Broken(error, path, i);
            m.records[{static_cast<long>(k[0]), static_cast<long>(k[1])}]
                     [{static_cast<int>(k[2]), static_cast<int>(k[3]), static_cast<int>(k[4])}] =
                static_cast<DWORD>(k[5]);
        } else if (kind == "SYSDATA" && f.size() == 3 && ToLong(f[1], a) && a >= 0 && a <= 0xFFFF) {
            m.data_type = static_cast<int>(a);
            if (!Unescape(f[2], m.system_folder)) return Broken(error, path, i);
        } else if (kind == "NTABLE" && f.size() == 2 && ToLong(f[1], a) && a > 0 && a <= 0xFFFF) {
            // Creates the table empty if it is absent. A repeated NTABLE keeps the rows already
            // read.
            m.name_tables[static_cast<int>(a)];
        } else if (kind == "NTROW" && f.size() == 5 && ToLong(f[1], a) && a > 0 && a <= 0xFFFF &&
                   ToLong(f[2], b) && b >= 0 && b <= 0xFFFFFFFFLL &&
                   m.name_tables.count(static_cast<int>(a))) {
            // Rows follow their table's NTABLE line in row order.
            NameRow row;
            row.code = static_cast<DWORD>(b);
            if (!Unescape(f[3], row.name) || !Unescape(f[4], row.remark)) return Broken(error, path, i);
            m.name_tables[static_cast<int>(a)].push_back(row);
        } else {
            return Broken(error, path, i);
        }
    }
    // Groups come out in ascending number whatever the file order.
    std::sort(m.groups.begin(), m.groups.end(), [](const Group& x, const Group& y) { return x.no < y.no; });
    return true;
}

}  // namespace

bool Load(const std::string& folder, Model& model, std::string* error) {
    // Loads into a fresh model and moves it in only on success, so a failed load leaves the
    // caller's model unchanged.
    Model m;
    if (!LoadItems(folder, m.items, error) || !LoadAttrs(folder, m.attrs, error) ||
        !LoadSurvey(folder, m, error))
        return false;
    model = std::move(m);
    return true;
}

bool Save(const std::string& folder, const Model& m) {
    // COND is always written with all six fields.
    std::string body = Join({"COND", std::to_string(m.condition_set), m.condition_marked ? "1" : "0",
                             std::to_string(m.input_mode), std::to_string(m.area_fine_decimals),
                             std::to_string(m.area_coarse_decimals)});
    for (const Program& p : m.programs) body += Join({"PROGRAM", std::to_string(p.no), Escape(p.name)});
    for (const Menu& menu : m.menus) {
        std::vector<std::string> f = {"MENU", std::to_string(menu.no), Escape(menu.title)};
        for (int cell : menu.cells) f.push_back(std::to_string(cell));
        body += Join(f);
    }
    for (const Part& p : m.parts) {
        body += Join({"PART", std::to_string(p.handle), std::to_string(p.program), Escape(p.name),
                      Escape(p.full_name), Escape(p.date), std::to_string(p.tiban), p.read_only ? "1" : "0"});
        // Each PART's PITEM lines follow it directly, so a later load finds the part.
        for (const auto& [key, text] : p.items)
            body += Join({"PITEM", std::to_string(p.handle), std::to_string(key[0]), std::to_string(key[1]),
                          std::to_string(key[2]), Escape(text)});
    }
    for (const Group& g : m.groups) {
        std::vector<std::string> f = {"GROUP", std::to_string(g.no), Escape(g.full_name),
                                      std::to_string(g.addr)};
        for (DWORD s : g.slots) f.push_back(std::to_string(s));
        body += Join(f);
        if (!g.area.empty()) body += Join({"GAREA", std::to_string(g.no), Escape(g.area)});
    }
    for (const Point& p : m.points) {
        std::vector<std::string> f = {"POINT",         std::to_string(p.no), Escape(p.name),
                                      FromDouble(p.x), FromDouble(p.y),      FromDouble(p.z)};
        if (!p.has_xy) f.push_back("0");
        body += Join(f);
    }
    for (const auto& [key, members] : m.records)
        for (const auto& [at, value] : members)
            body += Join({"NKREC", std::to_string(key[0]), std::to_string(key[1]), std::to_string(at[0]),
                          std::to_string(at[1]), std::to_string(at[2]), std::to_string(value)});
    // SYSDATA is written only when it differs from the defaults.
    if (m.data_type != 0 || !m.system_folder.empty())
        body += Join({"SYSDATA", std::to_string(m.data_type), Escape(m.system_folder)});
    for (const auto& [no, rows] : m.name_tables) {
        body += Join({"NTABLE", std::to_string(no)});
        for (const NameRow& r : rows)
            body +=
                Join({"NTROW", std::to_string(no), std::to_string(r.code), Escape(r.name), Escape(r.remark)});
    }
    // Writes items, then attrs, then survey, stopping at the first failure; files written before
    // it stay written.
    return SaveItems(folder, m.items) && SaveAttrs(folder, m.attrs) &&
           WriteLines(PathIn(folder, kSurveyFile), body);
}

const Program* Model::FindProgram(int no) const {
    for (const Program& p : programs)
        if (p.no == no) return &p;
    return nullptr;
}

const Part* Model::FindPart(DWORD handle) const {
    // Handle 0 never matches.
    for (const Part& p : parts)
        if (p.handle == handle && handle != 0) return &p;
    return nullptr;
}

Part* Model::FindPart(DWORD handle) {
    return const_cast<Part*>(static_cast<const Model*>(this)->FindPart(handle));
}

const Group* Model::FindGroup(int no) const {
    for (const Group& g : groups)
        if (g.no == no) return &g;
    return nullptr;
}

// Program 0 gives null. Otherwise the first menu listing the program wins.
const Menu* Model::MenuOfProgram(int program) const {
    if (program == 0) return nullptr;
    for (const Menu& m : menus)
        for (int cell : m.cells)
            if (cell == program) return &m;
    return nullptr;
}

// One more than the highest handle, or 1 when there are no parts. For example, handles 2 and 7
// give 8.
DWORD Model::NextHandle() const {
    DWORD next = 1;
    for (const Part& p : parts) next = std::max(next, p.handle + 1);
    return next;
}

}  // namespace binder
