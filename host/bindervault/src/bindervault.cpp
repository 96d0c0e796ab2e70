// The CLB tree, the binder bank and the binder path list on our record files.
// A file that cannot be read opens as empty; writes replace whole files. The
// binder object (items of a binder folder) is not here.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bindervault/bindervault_mgmt.h"
#include "recstore/recstore.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/sjis.h"

// Stays false unless a test sets it; Delete checks it before looking at any slot.
bool TreeCLB::fail_deletes = false;

namespace {

std::string Join(const std::string& folder, const std::string& name) { return win::JoinPath(folder, name); }

// Cabinet 3, rack 12 gives "clb_0312.dff"; the %100 keeps two digits each, so cabinet 103 would
// share that name.
std::string ClbName(unsigned c, unsigned r) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "clb_%02u%02u.dff", c % 100, r % 100);
    return buf;
}

// Reads two decimal digits at pos, e.g. "clb_0312.dff" gives 3 at 4 and 12 at 6; false, with v
// untouched, when fewer than two characters remain or either is not a digit.
bool Digits2(const std::string& s, size_t pos, unsigned& v) {
    if (pos + 2 > s.size() || s[pos] < '0' || s[pos] > '9' || s[pos + 1] < '0' || s[pos + 1] > '9')
        return false;
    v = static_cast<unsigned>((s[pos] - '0') * 10 + (s[pos + 1] - '0'));
    return true;
}

// Bytes go lowest first, so 7 becomes 07 00 00 00; GetU32 reads that order back and needs four
// bytes from pos.
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t GetU32(const std::string& s, size_t pos) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(s[pos + i])) << (8 * i);
    return v;
}

// The handle is closed even after a failed read; false when the open or the read fails.
bool ReadFixed(DB_RFAF& f, const std::string& path, unsigned short rec_size) {
    int h = f.r_openf(path.c_str());
    if (h == -1) return false;
    bool ok = f.readf(h, rec_size);
    f.closef(h);
    return ok;
}
// The handle is closed even after a failed write; true only when both the write and the close
// succeed.
bool WriteFixed(DB_RFAF& f, const std::string& path) {
    int h = f.w_openf(path.c_str());
    if (h == -1) return false;
    bool ok = f.writef(h);
    return f.closef(h) && ok;
}

// The lines of the binder path list, kept as read.
std::vector<std::string> ReadLines(const std::string& file, bool& ok) {
    // Splits on LF and drops one trailing CR per line; a last line without LF is kept, and a file
    // ending in LF adds no empty line because the loop stops when start reaches the end. On a
    // failed read the list is empty and ok is false.
    std::vector<std::string> lines;
    std::string bytes;
    ok = win::ReadWholeFile(file, bytes);
    size_t start = 0;
    while (ok && start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The number of a binder line "B<digits>...", 0 for any other line.
unsigned LineNumber(const std::string& line) {
    // "B00003=X" gives 3; at most eleven digits are read and the value keeps its low 16 bits, so
    // "B65539" also gives 3, while "B=" or "; head" give 0.
    if (line.empty() || line[0] != 'B') return 0;
    unsigned long v = 0;
    size_t i = 1;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && i < 12; ++i)
        v = v * 10 + static_cast<unsigned>(line[i] - '0');
    return i == 1 ? 0 : static_cast<unsigned>(v & 0xFFFF);
}

}  // namespace

// ---- TreeCLB ------------------------------------------------------------------

TreeCLB::TreeCLB(TBinderBank*, const char* folder) : folder_(folder ? folder : "") {
    // Each list record is a 4-byte cabinet, a 4-byte rack, then the info: 61 bytes with rack 0 is
    // a cabinet, 57 bytes is a rack, any other size is skipped. A list that is missing or fails to
    // read leaves both maps empty.
    DB_RVAF list;
    std::string list_path = Join(folder_, "cl_list.dvf");
    int h = list.r_openf(list_path.c_str());
    if (h != -1) {
        if (list.readf(h)) {
            for (size_t i = 0; i < list.count(); ++i) {
                std::string rec = list.get(i);
                if (rec.size() == 8 + sizeof(INFO_C) && GetU32(rec, 4) == 0) {
                    INFO_C c;
                    std::memcpy(&c, rec.data() + 8, sizeof c);
                    cabinets_[GetU32(rec, 0)] = c;
                } else if (rec.size() == 8 + sizeof(INFO_L)) {
                    INFO_L l;
                    std::memcpy(&l, rec.data() + 8, sizeof l);
                    racks_[{GetU32(rec, 0), GetU32(rec, 4)}] = l;
                }
            }
        }
        list.closef(h);
    }
    // Only twelve-character names with two-digit, nonzero cabinet and rack count. A file that
    // fails to read still gets an entry, marked existing and without slots, so the next write of
    // its cabinet replaces it.
    for (const auto& e : win::ListDirectory(Join(folder_, "clb_*.dff"))) {
        unsigned c = 0, r = 0;
        if (e.is_dir || e.name.size() != 12 || !Digits2(e.name, 4, c) || !Digits2(e.name, 6, r) || c == 0 ||
            r == 0)
            continue;
        DB_RFAF f;
        ClbFile& file = files_[{c, r}];
        file.exists = true;
        if (!ReadFixed(f, Join(folder_, e.name), sizeof(INFO_B))) continue;
        file.ext = f.ext_data();
        // Slot numbers are the record numbers from 1; empty records are no slots.
        for (unsigned b = 1; b <= f.max_rec; ++b) {
            if (f.is_empty(static_cast<unsigned short>(b))) continue;
            INFO_B info;
            std::memcpy(&info, f.get(static_cast<unsigned short>(b)).data(), sizeof info);
            file.slots[b] = info;
        }
    }
}

TreeCLB::~TreeCLB() = default;

// Only slot.cabinet is used; 0 when the cabinet is unknown or info is null.
int TreeCLB::GetInfo(TCLB slot, INFO_C* info) {
    auto it = cabinets_.find(slot.cabinet);
    if (it == cabinets_.end() || !info) return 0;
    *info = it->second;
    return 1;
}

int TreeCLB::GetInfo(TCLB slot, INFO_L* info) {
    auto it = racks_.find({slot.cabinet, slot.rack});
    if (it == racks_.end() || !info) return 0;
    *info = it->second;
    return 1;
}

// Needs both the CLB file of cabinet and rack and the slot in it; 0 otherwise.
int TreeCLB::GetInfo(TCLB slot, INFO_B* info) {
    auto it = files_.find({slot.cabinet, slot.rack});
    if (it == files_.end() || !info) return 0;
    auto s = it->second.slots.find(slot.binder);
    if (s == it->second.slots.end()) return 0;
    *info = s->second;
    return 1;
}

// Cabinet and rack changes only mark the list for writing; nothing reaches disk before
// UpdateInfoEx.
void TreeCLB::SetInfo(TCLB slot, INFO_C& info) {
    cabinets_[slot.cabinet] = info;
    list_dirty_ = true;
}

void TreeCLB::SetInfo(TCLB slot, INFO_L& info) {
    racks_[{slot.cabinet, slot.rack}] = info;
    list_dirty_ = true;
}

// Creates the CLB file entry when it is new and marks its whole cabinet for writing.
void TreeCLB::SetInfo(TCLB slot, INFO_B& info) {
    files_[{slot.cabinet, slot.rack}].slots[slot.binder] = info;
    dirty_.insert(slot.cabinet);
}

// 0 while fail_deletes is set, or when file or slot is absent; a removal marks the cabinet for
// writing.
int TreeCLB::Delete(TCLB slot) {
    if (fail_deletes) return 0;
    auto it = files_.find({slot.cabinet, slot.rack});
    if (it == files_.end() || it->second.slots.erase(slot.binder) == 0) return 0;
    dirty_.insert(slot.cabinet);
    return 1;
}

// Rebuilds cl_list.dvf from scratch, cabinets first with rack 0, then racks; the dirty mark is
// cleared only after write and close succeed.
bool TreeCLB::WriteList() {
    DB_RVAF list;
    list.init();
    for (const auto& [c, info] : cabinets_) {
        std::string rec;
        PutU32(rec, c);
        PutU32(rec, 0);
        rec.append(reinterpret_cast<const char*>(&info), sizeof info);
        list.append(rec);
    }
    for (const auto& [cr, info] : racks_) {
        std::string rec;
        PutU32(rec, cr.first);
        PutU32(rec, cr.second);
        rec.append(reinterpret_cast<const char*>(&info), sizeof info);
        list.append(rec);
    }
    int h = list.w_openf(Join(folder_, "cl_list.dvf").c_str());
    if (h == -1) return false;
    bool ok = list.writef(h);
    if (!list.closef(h) || !ok) return false;
    list_dirty_ = false;
    return true;
}

// Writes every CLB file of the cabinet, changed or not, skipping only one that has no slots and
// was never on disk. The first failure returns at once and leaves the cabinet marked dirty.
bool TreeCLB::WriteCabinet(unsigned cabinet) {
    for (auto& [cr, file] : files_) {
        if (cr.first != cabinet) continue;
        // A file with no slots left stays as an empty CLB file once it exists.
        if (file.slots.empty() && !file.exists) continue;
        DB_RFAF f;
        f.init(9, 198, 1, sizeof(INFO_B), 99);
        std::string ext = file.ext;
        // The extra data is zero-padded or cut to 198 bytes, so a new file gets zeros and a read
        // one keeps its own bytes.
        ext.resize(198, '\0');
        f.put_ext_data(ext.data(), 198);
        for (const auto& [b, info] : file.slots)
            if (!f.put(static_cast<unsigned short>(b), &info, sizeof info)) return false;
        if (!WriteFixed(f, Join(folder_, ClbName(cr.first, cr.second)))) return false;
        file.exists = true;
    }
    dirty_.erase(cabinet);
    return true;
}

// The list goes first when changed, then only this cabinet; other changed cabinets stay pending.
// flags is unused.
int TreeCLB::UpdateInfoEx(unsigned cabinet, int) {
    if (list_dirty_ && !WriteList()) return 0;
    return WriteCabinet(cabinet) ? 1 : 0;
}

int TreeCLB::UpdateInfoEx(int) {
    if (list_dirty_ && !WriteList()) return 0;
    // Loops over a copy because WriteCabinet erases from dirty_; it stops at the first cabinet
    // that fails.
    std::set<unsigned> dirty = dirty_;
    for (unsigned c : dirty)
        if (!WriteCabinet(c)) return 0;
    return 1;
}

// Searches in map order, cabinet, then rack, then slot, all ascending; an all-zero TCLB means no
// slot holds the number.
TCLB TreeCLB::SearchCLB_Ex(const LONGNO__* number, int) {
    unsigned n = FromLongNo(number);
    for (const auto& [cr, file] : files_)
        for (const auto& [b, info] : file.slots)
            if (info.number == n) return TCLB{cr.first, cr.second, b};
    return TCLB{};
}

// ---- TBinderBank ----------------------------------------------------------------

TBinderBank::TBinderBank(const char* folder) : folder_(folder ? folder : "") {
    // Record n of binder.bnk is binder n: the lock count in bytes 0-3 and the path from byte 8 up
    // to its first NUL, at most kMaxPath characters. An unreadable file gives an empty bank.
    DB_RFAF f;
    if (!ReadFixed(f, Join(folder_, "binder.bnk"), kRecordSize)) return;
    for (unsigned n = 1; n <= f.max_rec; ++n) {
        if (f.is_empty(static_cast<unsigned short>(n))) continue;
        std::string rec = f.get(static_cast<unsigned short>(n));
        Entry e;
        e.locks = GetU32(rec, 0);
        const char* p = rec.data() + 8;
        e.path.assign(p, strnlen(p, kMaxPath));
        entries_[n] = e;
    }
}

TBinderBank::~TBinderBank() = default;

// An empty bank gives 1 here but 0 from LastBinderNo, so Append starts numbering at 1.
unsigned TBinderBank::TopBinderNo() { return entries_.empty() ? 1 : entries_.begin()->first; }
unsigned TBinderBank::LastBinderNo() { return entries_.empty() ? 0 : entries_.rbegin()->first; }
int TBinderBank::IsBinder(unsigned number) { return entries_.count(number) ? 1 : 0; }

int TBinderBank::GetPath(unsigned number, std::string& out) {
    auto it = entries_.find(number);
    if (it == entries_.end() || it->second.path.empty()) return 0;
    out = it->second.path;
    return 1;
}

// The copy needs room for the terminator: a 7-character path needs size 8 or more.
int TBinderBank::GetPath(unsigned number, char* out, size_t size) {
    std::string path;
    if (!out || !GetPath(number, path) || path.size() >= size) return 0;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

// The number must already be a binder; paths over kMaxPath (512 - 9 = 503 bytes) are refused,
// never cut. A null or empty path stores an empty path and removes the number's list line. If
// either write fails, the entry in memory gets its old value back.
int TBinderBank::SetPath(unsigned number, int, const char* path) {
    auto it = entries_.find(number);
    if (it == entries_.end()) return 0;
    std::string p = path ? path : "";
    if (p.size() > kMaxPath) return 0;  // never cut a path
    Entry old = it->second;
    it->second.path = p;
    if (!Save() ||
        !WRITEBINDERPATH(Join(folder_, "bndpath.lst").c_str(), path && *path ? path : nullptr, number)) {
        it->second = old;
        return 0;
    }
    return 1;
}

// The new number is one above the highest, so gaps left by Delete are never reused; at
// DB_RFAF::append_limit it gives 0. The record is saved with an empty path before any path is set.
unsigned TBinderBank::Append(int, const char* path) {
    unsigned n = LastBinderNo() + 1;
    if (n >= DB_RFAF::append_limit) return 0;
    entries_[n] = Entry{};
    if (!Save()) {
        entries_.erase(n);
        return 0;
    }
    if (path && *path && !SetPath(n, 0, path)) return n;
    return n;
}

// On a failed save the entry is put back; the list line is removed only after binder.bnk has been
// written.
int TBinderBank::Delete(unsigned number, int) {
    auto it = entries_.find(number);
    if (it == entries_.end()) return 0;
    Entry old = it->second;
    entries_.erase(it);
    if (!Save()) {
        entries_[number] = old;
        return 0;
    }
    WRITEBINDERPATH(Join(folder_, "bndpath.lst").c_str(), nullptr, number);
    return 1;
}

int TBinderBank::GetLockCnt(unsigned number) {
    auto it = entries_.find(number);
    return it == entries_.end() ? 0 : static_cast<int>(it->second.locks);
}

// Fails when the count is already 0, so it never goes below zero; a failed save undoes the
// decrement.
int TBinderBank::Unlock(unsigned number, int) {
    auto it = entries_.find(number);
    if (it == entries_.end() || it->second.locks == 0) return 0;
    --it->second.locks;
    if (Save()) return 1;
    ++it->second.locks;
    return 0;
}

int TBinderBank::Lock(unsigned number) {
    auto it = entries_.find(number);
    if (it == entries_.end()) return 0;
    ++it->second.locks;
    if (Save()) return 1;
    --it->second.locks;
    return 0;
}

// Rewrites the whole binder.bnk: each record is the lock count, four zero bytes and the path,
// NUL-padded to 512. A failed put stops before the file is touched.
bool TBinderBank::Save() {
    DB_RFAF f;
    f.init(1, 0, 1, kRecordSize, 0);
    for (const auto& [n, e] : entries_) {
        std::string rec;
        PutU32(rec, e.locks);
        PutU32(rec, 0);
        rec += e.path;
        rec.resize(kRecordSize, '\0');
        if (!f.put(static_cast<unsigned short>(n), rec.data(), rec.size())) return false;
    }
    return WriteFixed(f, Join(folder_, "binder.bnk"));
}

// ---- WRITEBINDERPATH --------------------------------------------------------------

extern "C" BOOL WRITEBINDERPATH(const char* list_file, const char* path, unsigned number) {
    // A list that does not exist counts as empty; one that exists but cannot be read gives FALSE.
    // Lines match on the low 16 bits of the number: each matching line is dropped, and with a path
    // the first is replaced in place, else a new line goes at the end. Every other line is kept
    // and rewritten with CRLF, e.g. "; head", B00003=X, B00004=Y with (null, 3) then ("Z", 9)
    // gives "; head", B00004=Y, B00009=Z.
    if (!list_file) return FALSE;
    bool ok = false;
    std::vector<std::string> lines = ReadLines(list_file, ok);
    if (!ok && std::filesystem::exists(win::MapPath(list_file))) return FALSE;
    std::string body;
    bool written = false;
    char head[16];
    // Number 9 gives "B00009=".
    std::snprintf(head, sizeof head, "B%05u=", number & 0xFFFF);
    for (const auto& line : lines) {
        if (LineNumber(line) == (number & 0xFFFF)) {
            if (path && !written) body += head + std::string(path) + "\r\n";
            written = true;
            continue;
        }
        body += line + "\r\n";
    }
    if (path && !written) body += head + std::string(path) + "\r\n";
    return win::WriteFileAtomic(list_file, body) ? TRUE : FALSE;
}
