// The record files: reading and writing whole files through handles, the
// fixed-record and variable-record objects. Broken files (bad magic, sizes that
// do not add up) read as failures and leave the object without data.
#include "recstore/recstore.h"

#include <cstring>
#include <map>
#include <mutex>

#include "win/files.h"

// State shared by both file kinds. A fixed-record file uses params, ext and recs; a list uses only
// list.
struct DB_Master::Data {
    unsigned short params[5] = {0, 0, 1, 0, 0};  // version, ext size, first, record size, reserve
    std::string ext;
    std::vector<std::string> recs;  // index n-1; empty string = unused
    std::vector<std::string> list;  // DB_RVAF records
};

namespace {

// Signatures in the first eight bytes; each readf rejects a file of the other kind.
constexpr char kFixedMagic[8] = {'K', 'R', 'F', 'A', 'F', 0x1A, 0, 0};
constexpr char kListMagic[8] = {'K', 'R', 'V', 'A', 'F', 0x1A, 0, 0};

// A read handle holds the whole file from the moment it is opened. A write handle collects the
// bytes from writef until closef writes them.
struct Handle {
    std::string path;
    bool write = false;
    std::string bytes;
};

// One handle table is shared by all objects and threads. Ids start at 1 and are never reused, so
// -1 can mean failure.
std::mutex g_mutex;
std::map<int, Handle> g_handles;
int g_next = 1;

// Numbers are stored low byte first: 0x1234 becomes the bytes 0x34, 0x12.
void PutU16(std::string& s, unsigned v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void PutU32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// When too few bytes remain, this returns false and leaves pos unchanged, so readers stop at a
// truncated file.
bool GetU16(const std::string& s, size_t& pos, unsigned short& v) {
    if (pos + 2 > s.size()) return false;
    v = static_cast<unsigned short>(static_cast<unsigned char>(s[pos]) |
                                    (static_cast<unsigned char>(s[pos + 1]) << 8));
    pos += 2;
    return true;
}
bool GetU32(const std::string& s, size_t& pos, uint32_t& v) {
    if (pos + 4 > s.size()) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(s[pos + i])) << (8 * i);
    pos += 4;
    return true;
}

}  // namespace

// The limit is static, so changing it affects append and put on every DB_RFAF.
unsigned short DB_RFAF::append_limit = 65001;

DB_Master::~DB_Master() { delete data; }

// The whole file is read here, so a missing or unreadable file fails at open rather than at readf.
int DB_Master::r_openf(const char* file) {
    if (!file) return -1;
    Handle h;
    h.path = file;
    if (!win::ReadWholeFile(file, h.bytes)) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    int id = g_next++;
    g_handles[id] = std::move(h);
    return id;
}

// No bytes reach the disk before closef, so a handle that is never closed leaves the old file as
// it was.
int DB_Master::w_openf(const char* file) {
    if (!file) return -1;
    // The folder must exist and the file must be replaceable.
    auto mapped = win::MapPath(file);
    std::error_code ec;
    if (!std::filesystem::is_directory(mapped.parent_path(), ec)) return -1;
    if (std::filesystem::is_directory(mapped, ec)) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    int id = g_next++;
    g_handles[id] = Handle{file, true, {}};
    return id;
}

// The handle leaves the table before the write, so it is gone even when the write fails. The lock
// is not held during the write.
bool DB_Master::closef(int handle) {
    Handle h;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_handles.find(handle);
        if (it == g_handles.end()) return false;
        h = std::move(it->second);
        g_handles.erase(it);
    }
    // Closing a read handle always succeeds.
    if (!h.write) return true;
    return win::WriteFileAtomic(h.path, h.bytes);
}

std::string* DB_Master::ReadBuffer(int handle) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_handles.find(handle);
    if (it == g_handles.end() || it->second.write) return nullptr;
    // std::map does not move its elements, so this pointer stays usable after the lock is
    // released, but only until closef erases the handle.
    return &it->second.bytes;
}

// A second writef on the same handle replaces the bytes of the first rather than adding to them.
bool DB_Master::writef(int handle) {
    if (!data) return false;
    std::string bytes = Serialize();
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_handles.find(handle);
    if (it == g_handles.end() || !it->second.write) return false;
    it->second.bytes = std::move(bytes);
    return true;
}

bool DB_Master::put_ext_data(const void* bytes, unsigned short size) {
    if (!data || !bytes) return false;
    data->ext.assign(static_cast<const char*>(bytes), size);
    // The declared extension size follows the new bytes, so Serialize writes exactly these bytes.
    data->params[1] = size;
    return true;
}

std::string DB_Master::ext_data() const { return data ? data->ext : std::string(); }

// ---- DB_RFAF ------------------------------------------------------------------

bool DB_RFAF::readf(int handle, unsigned short rec_size) {
    // The old data is dropped first, so any failure below leaves the object without data and with
    // zeroed counters.
    delete data;
    data = nullptr;
    rec_count = max_rec = 0;
    std::string* in = ReadBuffer(handle);
    if (!in) return false;
    const std::string& s = *in;
    if (s.size() < 8 || std::memcmp(s.data(), kFixedMagic, 8) != 0) return false;
    auto d = std::make_unique<Data>();
    size_t pos = 8;
    // The header holds the five parameters and then the count of stored records, all 16-bit.
    for (auto& p : d->params)
        if (!GetU16(s, pos, p)) return false;
    unsigned short highest = 0;
    if (!GetU16(s, pos, highest)) return false;
    const size_t ext = d->params[1], size = d->params[3];
    // The size must match exactly: a 20-byte header, the extension, then a flag byte plus record
    // bytes for each record. With record size 4, no extension and 3 records, the file is 20+3*5=35
    // bytes.
    if (size == 0 || size != rec_size || s.size() != pos + ext + static_cast<size_t>(highest) * (1 + size))
        return false;
    d->ext = s.substr(pos, ext);
    pos += ext;
    for (unsigned n = 1; n <= highest; ++n) {
        char used = s[pos];
        // A flag other than 0 or 1 makes the whole file broken.
        if (used != 0 && used != 1) return false;
        d->recs.push_back(used ? s.substr(pos + 1, size) : std::string());
        pos += 1 + size;
    }
    // Only a file read to its end is adopted; on the earlier returns the unique_ptr frees the
    // partial data.
    data = d.release();
    Recount();
    return true;
}

bool DB_RFAF::init(unsigned short version, unsigned short ext_size, unsigned short first,
                   unsigned short rec_size, unsigned short reserve) {
    // A zero record size is refused, and the old data is kept.
    if (rec_size == 0) return false;
    delete data;
    data = new Data;
    data->params[0] = version;
    data->params[1] = ext_size;
    data->params[2] = first;
    data->params[3] = rec_size;
    data->params[4] = reserve;
    data->ext.assign(ext_size, '\0');
    Recount();
    return true;
}

bool DB_RFAF::is_empty(unsigned short n) const {
    // Without data, number 0 and numbers past the end all count as empty, so get returns an empty
    // string for them.
    if (!data || n == 0 || n > data->recs.size()) return true;
    return data->recs[n - 1].empty();
}

void DB_RFAF::empty(unsigned short n) {
    if (is_empty(n)) return;
    data->recs[n - 1].clear();
    Recount();
}

unsigned short DB_RFAF::append(const void* record, size_t size) {
    if (!data || !record) return append_limit;
    // The number comes after the highest one in use, and gaps are not filled: with records 1 and 3
    // in use, append gives 4.
    unsigned n = max_rec + 1u;
    if (n >= append_limit || !put(static_cast<unsigned short>(n), record, size)) return append_limit;
    return static_cast<unsigned short>(n);
}

bool DB_RFAF::put(unsigned short n, const void* record, size_t size) {
    // Exactly the file's record size is accepted and copied.
    if (!data || !record || n == 0 || n >= append_limit || size != data->params[3]) return false;
    // Growing the file adds unused slots up to n.
    if (data->recs.size() < n) data->recs.resize(n);
    data->recs[n - 1].assign(static_cast<const char*>(record), data->params[3]);
    Recount();
    return true;
}

std::string DB_RFAF::get(unsigned short n) const { return is_empty(n) ? std::string() : data->recs[n - 1]; }

unsigned short DB_RFAF::rec_size() const { return data ? data->params[3] : 0; }

// Recount runs after every change. Used only after readf or put, emptying record 3 of records 1
// and 3 leaves max_rec at 1 and rec_count at 1.
void DB_RFAF::Recount() {
    rec_count = max_rec = 0;
    if (!data) return;
    // Trailing unused records are dropped so that the highest number is in use.
    while (!data->recs.empty() && data->recs.back().empty()) data->recs.pop_back();
    for (size_t i = 0; i < data->recs.size(); ++i)
        if (!data->recs[i].empty()) ++rec_count;
    max_rec = static_cast<unsigned short>(data->recs.size());
}

std::string DB_RFAF::Serialize() const {
    std::string s(kFixedMagic, 8);
    for (auto p : data->params) PutU16(s, p);
    // The count stored is taken after the trailing unused records were dropped.
    PutU16(s, static_cast<unsigned>(data->recs.size()));
    std::string ext = data->ext;
    // The extension is padded or cut to its declared size.
    ext.resize(data->params[1], '\0');
    s += ext;
    for (const auto& r : data->recs) {
        s += static_cast<char>(r.empty() ? 0 : 1);
        // An unused slot is written as a zero flag followed by zero bytes, so that readf's size
        // check holds.
        s += r.empty() ? std::string(data->params[3], '\0') : r;
    }
    return s;
}

// ---- DB_RVAF ------------------------------------------------------------------

bool DB_RVAF::readf(int handle) {
    delete data;
    data = nullptr;
    std::string* in = ReadBuffer(handle);
    if (!in) return false;
    const std::string& s = *in;
    // Twelve bytes cover the signature and the count, so the unchecked GetU32 below cannot run
    // short.
    if (s.size() < 12 || std::memcmp(s.data(), kListMagic, 8) != 0) return false;
    size_t pos = 8;
    uint32_t count = 0;
    GetU32(s, pos, count);
    auto d = std::make_unique<Data>();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t len = 0;
        // Writing the check as len > size - pos avoids overflow, so a huge length fails instead of
        // reading past the end.
        if (!GetU32(s, pos, len) || len > s.size() - pos) return false;
        d->list.push_back(s.substr(pos, len));
        pos += len;
    }
    // Bytes left after the last record make the file broken.
    if (pos != s.size()) return false;
    data = d.release();
    return true;
}

void DB_RVAF::init() {
    delete data;
    data = new Data;
}

size_t DB_RVAF::count() const { return data ? data->list.size() : 0; }
std::string DB_RVAF::get(size_t i) const {
    return data && i < data->list.size() ? data->list[i] : std::string();
}
void DB_RVAF::append(const std::string& record) {
    // Appending to an object without data starts a new list.
    if (!data) init();
    data->list.push_back(record);
}
void DB_RVAF::clear() {
    // Without data nothing happens. With data the list is emptied but kept, so writef still writes
    // an empty list.
    if (data) data->list.clear();
}

std::string DB_RVAF::Serialize() const {
    std::string s(kListMagic, 8);
    PutU32(s, static_cast<uint32_t>(data->list.size()));
    for (const auto& r : data->list) {
        PutU32(s, static_cast<uint32_t>(r.size()));
        s += r;
    }
    return s;
}

// ---- DB_RFAV -------------------------------------------------------------------------

DB_RFAV::DB_RFAV(unsigned short, unsigned short, unsigned short, unsigned short rec_size, unsigned short reserve)
    : rec_size_(rec_size), reserve_(reserve) {}

// Only the records are dropped; the record size set at construction stays.
void DB_RFAV::init() { records_.clear(); }

unsigned DB_RFAV::append(const void* record, size_t size) {
    // At most 65000 records are kept; the next append fails with kFailure.
    if (!record || size != rec_size_ || records_.size() >= 65000) return kFailure;
    records_.emplace_back(static_cast<const char*>(record), size);
    return static_cast<unsigned>(records_.size());
}

unsigned DB_RFAV::read(unsigned n, void* out, size_t size) const {
    // The buffer must hold at least the record size; exactly rec_size bytes are copied.
    if (n == 0 || n > records_.size() || !out || size < rec_size_) return kFailure;
    std::memcpy(out, records_[n - 1].data(), rec_size_);
    return n;
}

unsigned DB_RFAV::remove(unsigned n) {
    if (n == 0 || n > records_.size()) return kFailure;
    // Later records move down one number: removing number 2 of 3 makes the old number 3 become
    // number 2.
    records_.erase(records_.begin() + static_cast<long>(n - 1));
    return n;
}

