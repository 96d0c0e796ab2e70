// The real-estate number editor's record files: "FUDO<kind>.DAT" in the open
// binder's folder, the magic "FUDO", a little-endian 32-bit count and the
// 60-byte records. Every size read from the file is checked against the
// file's length before anything is copied. Reads, writes and the deletion go
// through the platform file layer, so its fault plan reaches them.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "buildingdb/estatefile.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "win/files.h"
#include "win/winapi.h"

namespace estatefile {
namespace {

std::map<int, int>& LastCounts() {
    static std::map<int, int> counts;
    return counts;
}

bool ReadRecords(int kind, std::vector<FUDOREC>& out) {
    std::string bytes;
    return win::ReadWholeFile(RecordFilePath(kind), bytes) && ParseRecords(bytes, out);
}

}  // namespace

std::string RecordFilePath(int kind) {
    return hostenv::FolderPath(XS_PATH_BINDER) + "\\FUDO" + std::to_string(kind) + ".DAT";
}

bool ParseRecords(const std::string& bytes, std::vector<FUDOREC>& out) {
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "FUDO", 4) != 0) return false;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const uint32_t count = b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<uint32_t>(b[7]) << 24);
    if (count > kMaxRecords || bytes.size() != 8 + static_cast<size_t>(count) * sizeof(FUDOREC)) return false;
    std::vector<FUDOREC> records(count);
    if (count) std::memcpy(records.data(), bytes.data() + 8, count * sizeof(FUDOREC));
    for (FUDOREC& r : records) {  // the texts are always terminated inside their fields
        r.name[sizeof r.name - 1] = '\0';
        r.number[sizeof r.number - 1] = '\0';
    }
    out = std::move(records);
    return true;
}

}  // namespace estatefile

int FUDOFILELOAD_CNT(int kind) {
    std::vector<FUDOREC> records;
    const int n = estatefile::ReadRecords(kind, records) ? static_cast<int>(records.size()) : 0;
    estatefile::LastCounts()[kind] = n;
    hostenv::RecordCall("FUDOFILELOAD_CNT", {std::to_string(kind), std::to_string(n)});
    return n;
}

int FUDOFILELOAD(FUDOREC* records, int kind) {
    std::vector<FUDOREC> read;
    const auto last = estatefile::LastCounts().find(kind);
    int n = 0;
    if (records && last != estatefile::LastCounts().end() && estatefile::ReadRecords(kind, read) &&
        static_cast<int>(read.size()) == last->second) {
        n = static_cast<int>(read.size());
        if (n) std::memcpy(records, read.data(), read.size() * sizeof(FUDOREC));
    }
    hostenv::RecordCall("FUDOFILELOAD", {std::to_string(kind), std::to_string(n)});
    return n;
}

int FUDOFILEDELETE(int kind) {
    const std::string path = estatefile::RecordFilePath(kind);
    const bool gone = ::DeleteFile(path.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND ||
                      ::GetLastError() == ERROR_PATH_NOT_FOUND;
    hostenv::RecordCall("FUDOFILEDELETE", {std::to_string(kind)});
    return gone ? 1 : 0;
}

void FUDOMARGE(int storedCount, const FUDOREC* stored, int count, FUDOREC* records) {
    hostenv::RecordCall("FUDOMARGE", {std::to_string(storedCount), std::to_string(count)});
    if (!stored || !records || storedCount <= 0 || count <= 0) return;
    const auto sameName = [](const FUDOREC& a, const FUDOREC& b) {
        return std::strncmp(a.name, b.name, sizeof a.name) == 0;
    };
    // How many records of a list carry a name: a name cut to its field may
    // stand for several parcels, and then it names none of them.
    const auto named = [&](const FUDOREC* list, int n, const FUDOREC& r) {
        return std::count_if(list, list + n, [&](const FUDOREC& o) { return sameName(o, r); });
    };
    const auto take = [](FUDOREC& to, const FUDOREC& from) {
        std::memcpy(to.number, from.number, sizeof to.number);
        to.number[sizeof to.number - 1] = '\0';
    };
    for (int i = 0; i < count; ++i) {
        FUDOREC& r = records[i];
        if (r.name[0] == '\0') continue;
        // The stored record of the same parcel: the same group number under
        // the same name; failing that (groups renumbered), the one stored
        // record of a name that only this new record carries.
        const FUDOREC* from = std::find_if(stored, stored + storedCount, [&](const FUDOREC& s) {
            return s.group == r.group && sameName(s, r);
        });
        if (from == stored + storedCount && named(records, count, r) == 1 &&
            named(stored, storedCount, r) == 1)
            from =
                std::find_if(stored, stored + storedCount, [&](const FUDOREC& s) { return sameName(s, r); });
        if (from != stored + storedCount) take(r, *from);
    }
}

int FUDOFILESAVE(int count, const FUDOREC* records, int kind) {
    hostenv::RecordCall("FUDOFILESAVE", {std::to_string(kind), std::to_string(count)});
    if (count < 0 || static_cast<uint32_t>(count) > estatefile::kMaxRecords || (count && !records)) return 0;
    // The numbers for the writers: set where the record has one, removed
    // where the stored record of the same number had one and it was cleared.
    std::map<int, std::string> set;
    std::vector<int> drop;
    {
        std::vector<FUDOREC> before;
        estatefile::ReadRecords(kind, before);
        for (int i = 0; i < count; ++i) {
            const FUDOREC& r = records[i];
            const std::string number(r.number, ::strnlen(r.number, sizeof r.number));
            if (!number.empty()) {
                set[r.group] = number;
                continue;
            }
            for (const FUDOREC& b : before)
                if (b.group == r.group && b.number[0] != '\0') drop.push_back(r.group);
        }
    }
    // The record file is made whole beside its target before the numbers
    // change, so a record file that cannot be written leaves both files as
    // they were.
    std::string bytes = "FUDO";
    const uint32_t n = static_cast<uint32_t>(count);
    for (int s = 0; s < 32; s += 8) bytes += static_cast<char>((n >> s) & 0xFF);
    bytes.append(reinterpret_cast<const char*>(records), n * sizeof(FUDOREC));
    win::AtomicFileWriter file(estatefile::RecordFilePath(kind));
    if (!file.Write(bytes.data(), bytes.size())) return 0;
    if (!estatefile::UpdateNumbers(kind, set, drop)) return 0;
    return file.Commit() ? 1 : 0;
}
