// The draft table, the cursor inside the DBCB, opening, saving and closing.
// The file format lives in file_format.cpp and the record forms in forms.cpp;
// the calls of the two faces are elsewhere.
#include "draftdb/engine.h"

#include <cstring>

#include "win/files.h"

namespace draftdb {
namespace {

constexpr uint32_t kCursorMagic = 0x42444B44;  // "DKDB"

}  // namespace

struct DraftTable {
    std::map<int16_t, std::unique_ptr<Draft>> drafts;
    uint32_t next_generation = 1;
};

// External linkage on purpose: when two modules each carry a copy of this
// library, the dynamic linker binds both to one table, so a draft opened by
// one is seen by the other.
DraftTable& table();
DraftTable& table() {
    static DraftTable t;
    return t;
}

int16_t AttrTable::Intern(const void* value, size_t size) {
    std::string key(static_cast<const char*>(value), size);
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
    if (values_.size() >= 32767) return 0;
    values_.push_back(key);
    auto id = static_cast<int16_t>(values_.size());
    index_.emplace(std::move(key), id);
    return id;
}

const std::string* AttrTable::Get(int16_t id) const {
    if (id < 1 || static_cast<size_t>(id) > values_.size()) return nullptr;
    return &values_[id - 1];
}

void AttrTable::Clear() {
    values_.clear();
    index_.clear();
}

Cursor& CursorOf(DBCB& cb) {
    return *reinterpret_cast<Cursor*>(cb.db_TCB.YOBI);
}

Draft* DraftOf(DBCB& cb) {
    Cursor& c = CursorOf(cb);
    if (c.magic != kCursorMagic) return nullptr;
    auto& drafts = table().drafts;
    auto it = drafts.find(cb.db_id);
    if (it == drafts.end() || it->second->generation != c.generation) return nullptr;
    return it->second.get();
}

namespace {

Result Install(DBCB& cb, std::unique_ptr<Draft> d) {
    auto& t = table();
    int16_t id = 1;
    while (t.drafts.count(id) && id < 32767) ++id;
    if (t.drafts.count(id)) return kTooMany;
    d->generation = t.next_generation++;
    std::memset(&cb, 0, sizeof cb);
    cb.db_id = id;
    Cursor& c = CursorOf(cb);
    c.magic = kCursorMagic;
    c.generation = d->generation;
    c.cur = 1;
    cb.prm_cb.ID = 1;
    cb.prm_cb.state = GET_PUT;
    t.drafts.emplace(id, std::move(d));
    return kOk;
}

}  // namespace

Result Open(DBCB& cb, std::string_view path, bool create) {
    auto d = std::make_unique<Draft>();
    d->path = std::string(path);
    if (create) {
        std::memset(d->mode.data(), 0, d->mode.size());
        if (!win::WriteFileAtomic(path, Serialize(*d))) return kWriteFailed;
    } else {
        std::string bytes;
        if (!win::ReadWholeFile(path, bytes)) return kNotFound;
        if (!Deserialize(bytes, *d)) return kBroken;
    }
    return Install(cb, std::move(d));
}

Result Save(DBCB& cb, bool force) {
    Draft* d = DraftOf(cb);
    if (!d) return kNotOpen;
    if (!force && !d->dirty) return kOk;
    if (!win::WriteFileAtomic(d->path, Serialize(*d))) return kWriteFailed;
    d->dirty = false;
    return kOk;
}

Result Close(DBCB& cb) {
    Draft* d = DraftOf(cb);
    if (!d) return kNotOpen;
    Result r = Save(cb, false);
    // A draft that cannot be written stays open, so the caller loses nothing.
    if (r != kOk) return r;
    table().drafts.erase(cb.db_id);
    CursorOf(cb).magic = 0;
    return kOk;
}

std::string FixedText(std::string_view s, size_t n) {
    std::string out;
    size_t i = 0;
    while (i < s.size() && s[i] != '\0') {
        auto c = static_cast<unsigned char>(s[i]);
        size_t len = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ? 2 : 1;
        if (out.size() + len > n || i + len > s.size()) break;
        out.append(s.substr(i, len));
        i += len;
    }
    out.resize(n, ' ');
    return out;
}

}  // namespace draftdb
