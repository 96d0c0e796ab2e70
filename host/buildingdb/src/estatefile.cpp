// The real-estate number file stand-in: "estate.txt" of the open binder folder,
// read whole at FUDOFINDSTART into a search object that FUDOFINDEND frees.
// Every read and write goes through the platform file layer (its fault plan).
// MKFOOTTIBANZS, the binder data's address rewriter, leaves addresses as given.
#include "buildingdb/estatefile.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>

#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// The numbers of one kind by record, read once at FUDOFINDSTART; later changes to the file do not
// reach an open search.
struct Search {
    std::map<int, std::string> numbers;
};

// Guards g_searches and g_next, which every search call shares.
std::mutex g_lock;
std::map<long, std::unique_ptr<Search>> g_searches;
// Handles start at 1 so that 0 stays the failure value.
long g_next = 1;

std::string EstatePath(const std::string& folder) { return win::JoinPath(folder, "estate.txt"); }

bool ParseInt(const std::string& s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

// Lines with fewer than two tabs or a kind or record that is not a whole int are skipped; the
// number is the rest of the line, and a later line for the same record replaces an earlier one. A
// readable file with no lines of the kind still gives a handle whose lookups find nothing.
extern "C" long FUDOFINDSTART(int kind) {
    char folder[1024] = {};
    if (XS_GETPATH(sizeof folder, folder, XS_PATH_BINDER) <= 0) return 0;
    std::string bytes;
    if (!win::ReadWholeFile(EstatePath(folder), bytes)) return 0;
    auto s = std::make_unique<Search>();
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        const size_t t1 = line.find('\t');
        const size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos) continue;
        int k = 0, rec = 0;
        if (!ParseInt(line.substr(0, t1), k) || !ParseInt(line.substr(t1 + 1, t2 - t1 - 1), rec)) continue;
        if (k == kind) s->numbers[rec] = line.substr(t2 + 1);
    }
    // The file is read and parsed without the lock; it is held only to take a handle and store the
    // search.
    std::lock_guard<std::mutex> g(g_lock);
    const long h = g_next++;
    g_searches[h] = std::move(s);
    return h;
}

// buf is emptied first, so every failing lookup leaves an empty text; the number is cut with
// sjis::Cut to 255 and copied with its terminating NUL.
extern "C" int FUDOFINDID(long handle, int record, char* buf) {
    if (!buf) return 0;
    buf[0] = '\0';
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_searches.find(handle);
    if (it == g_searches.end()) return 0;
    auto n = it->second->numbers.find(record);
    if (n == it->second->numbers.end()) return 0;
    const std::string text = sjis::Cut(n->second, 255);
    std::memcpy(buf, text.c_str(), text.size() + 1);
    return 1;
}

extern "C" void FUDOFINDEND(long handle) {
    std::lock_guard<std::mutex> g(g_lock);
    g_searches.erase(handle);
}

// A missing file is success. Each kept line is copied with its own line ending, so the rest of the
// file stays byte for byte; the record is compared as a DWORD with the handles, and the file is
// written only when a line was dropped.
extern "C" int FUDODELETE(int kind, const DWORD* handles, int count) {
    hostenv::RecordCall("FUDODELETE", {std::to_string(kind), std::to_string(count)});
    char folder[1024] = {};
    if (XS_GETPATH(sizeof folder, folder, XS_PATH_BINDER) <= 0) return 0;
    const std::string path = EstatePath(folder);
    if (!std::filesystem::exists(win::MapPath(path))) return 1;
    std::string bytes;
    if (!win::ReadWholeFile(path, bytes)) return 0;
    std::string kept;
    bool changed = false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        end = end == std::string::npos ? bytes.size() : end + 1;
        const std::string line = bytes.substr(pos, end - pos);
        pos = end;
        const size_t t1 = line.find('\t');
        const size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        int k = 0, rec = 0;
        bool drop = false;
        if (t2 != std::string::npos && ParseInt(line.substr(0, t1), k) &&
            ParseInt(line.substr(t1 + 1, t2 - t1 - 1), rec) && k == kind)
            for (int i = 0; handles && i < count; ++i) drop = drop || static_cast<DWORD>(rec) == handles[i];
        if (drop)
            changed = true;
        else
            kept += line;
    }
    if (!changed) return 1;
    return win::WriteFileAtomic(path, kept) ? 1 : 0;
}

extern "C" void MKFOOTTIBANZS(char*, int) {}

namespace estatefile {

// Every number is checked before the file is touched; with nothing to set or drop it returns true
// without looking for the binder folder. A missing file counts as empty.
bool UpdateNumbers(int kind, const std::map<int, std::string>& set, const std::vector<int>& drop) {
    for (const auto& [record, number] : set)
        if (number.empty() || number.find_first_of("\t\r\n") != std::string::npos) return false;
    if (set.empty() && drop.empty()) return true;
    char folder[1024] = {};
    if (XS_GETPATH(sizeof folder, folder, XS_PATH_BINDER) <= 0) return false;
    const std::string path = EstatePath(folder);
    std::string bytes;
    if (std::filesystem::exists(win::MapPath(path)) && !win::ReadWholeFile(path, bytes)) return false;
    // Lines of other kinds and records, and lines this reader does not
    // understand, are kept as they are; the records set are written at the end.
    std::string kept;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        end = end == std::string::npos ? bytes.size() : end + 1;
        std::string line = bytes.substr(pos, end - pos);
        pos = end;
        const size_t t1 = line.find('\t');
        const size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        int k = 0, rec = 0;
        if (t2 != std::string::npos && ParseInt(line.substr(0, t1), k) &&
            ParseInt(line.substr(t1 + 1, t2 - t1 - 1), rec) && k == kind &&
            (set.count(rec) || std::find(drop.begin(), drop.end(), rec) != drop.end()))
            continue;
        // A last line without a newline gets one, so the appended lines start on their own lines.
        if (!line.empty() && line.back() != '\n') line += '\n';
        kept += line;
    }
    // The numbers set go at the end in record order, replacing any earlier lines for those
    // records.
    for (const auto& [record, number] : set)
        kept += std::to_string(kind) + '\t' + std::to_string(record) + '\t' + number + '\n';
    return win::WriteFileAtomic(path, kept);
}

// The file is replaced whole, ordered by kind and then record; unlike UpdateNumbers an empty
// number is written, and the first bad number stops before anything is written.
bool Write(const std::string& binderFolder, const std::map<std::pair<int, int>, std::string>& numbers) {
    std::ostringstream o;
    for (const auto& [key, number] : numbers) {
        if (number.find_first_of("\t\r\n") != std::string::npos) return false;
        o << key.first << '\t' << key.second << '\t' << number << "\n";
    }
    return win::MakeFolders(binderFolder) && win::WriteFileAtomic(EstatePath(binderFolder), o.str());
}

}  // namespace estatefile
