// The draft table, the cursor inside the DBCB, opening, saving and closing.
// The file format lives in file_format.cpp and the record forms in forms.cpp;
// the calls of the two faces are elsewhere.
#include "draftdb/engine.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "win/files.h"

namespace draftdb {
namespace {

constexpr uint32_t kCursorMagic = 0x42444B44;  // "DKDB"

}  // namespace

// Open drafts by id (slot 0 unused); a closed draft leaves an empty slot.
struct DraftTable {
    std::vector<std::unique_ptr<Draft>> drafts;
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

namespace {

// The table, looked up once: every call of the database looks at it.
DraftTable* g_table = nullptr;

DraftTable& Table() { return g_table ? *g_table : *(g_table = &table()); }

}  // namespace

int16_t AttrTable::Intern(const void* value, size_t size) {
    std::string_view key(static_cast<const char*>(value), size);
    for (int16_t id : recent_)
        if (id > 0 && values_[id - 1] == key) return id;
    int16_t id;
    if (auto it = index_.find(key); it != index_.end()) {
        id = it->second;
    } else {
        if (values_.size() >= 32767) return 0;
        values_.emplace_back(key);
        id = static_cast<int16_t>(values_.size());
        index_.emplace(values_.back(), id);
    }
    recent_[next_recent_++ % recent_.size()] = id;
    return id;
}

int16_t AttrTable::InternKeyed(std::string_view key, const void* value, size_t size) {
    const int16_t id = Intern(value, size);
    keyed_.assign(key);
    keyed_id_ = id;
    return id;
}

const std::string* AttrTable::Get(int16_t id) const {
    if (id < 1 || static_cast<size_t>(id) > values_.size()) return nullptr;
    return &values_[id - 1];
}

void AttrTable::Clear() {
    values_.clear();
    index_.clear();
    recent_.fill(0);
    keyed_.clear();
    keyed_id_ = 0;
}

namespace {

constexpr size_t kHugePage = 2 << 20;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

// Large blocks given back are kept for the next ones, up to kKeepBytes in
// all: memory the process has written once is much cheaper to fill again
// than new memory (a new page is cleared by the system first, and on a
// virtual machine backed by the host on its first write), so a draft opened
// after another was closed fills the pages the closed one used. Blocks start
// on a huge-page boundary and are whole huge pages; one handed out is the
// head of a kept block or, when no kept block is large enough, kept blocks
// moved together (the system moves their page tables, not their bytes)
// over a new mapping, whose pages not covered stay new.
struct BlockPool {
    std::mutex lock;
    std::vector<std::pair<char*, size_t>> blocks;
    size_t bytes = 0;
};

// External linkage on purpose, as the draft table's: copies of this library
// in two modules share one pool.
BlockPool& block_pool();
BlockPool& block_pool() {
    // Never destroyed: drafts closed by static destructors still give back.
    static BlockPool* pool = new BlockPool;
    return *pool;
}

namespace {

constexpr size_t kKeepBytes = size_t{256} << 20;

// A new mapping of `size` bytes (whole huge pages) on a huge-page boundary.
char* NewBlock(size_t size) {
    // Mapped with a huge page of slack, then trimmed to a huge-page boundary.
    void* m = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) throw std::bad_alloc();
    auto at = reinterpret_cast<uintptr_t>(m);
    uintptr_t start = RoundUp(at, kHugePage);
    uintptr_t end = start + size;
    if (start > at) ::munmap(m, start - at);
    if (end < at + size + kHugePage) ::munmap(reinterpret_cast<void*>(end), at + size + kHugePage - end);
    // Advice only: where huge pages are not to be had, small ones serve.
    ::madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
    return reinterpret_cast<char*>(start);
}

// The first `size` bytes of kept block k leave the pool; the rest stays.
char* TakeHead(BlockPool& pool, size_t k, size_t size) {
    auto& [p, n] = pool.blocks[k];
    char* head = p;
    pool.bytes -= size;
    if (n == size) {
        pool.blocks.erase(pool.blocks.begin() + static_cast<std::ptrdiff_t>(k));
    } else {
        p += size;
        n -= size;
    }
    return head;
}

}  // namespace

void* BigAlloc(size_t n) {
    const size_t size = RoundUp(n, kHugePage);
    BlockPool& pool = block_pool();
    std::lock_guard<std::mutex> hold(pool.lock);
    if (pool.bytes == 0) return NewBlock(size);
    // The smallest kept block that holds the whole request.
    size_t best = pool.blocks.size();
    for (size_t k = 0; k < pool.blocks.size(); ++k)
        if (pool.blocks[k].second >= size &&
            (best == pool.blocks.size() || pool.blocks[k].second < pool.blocks[best].second))
            best = k;
    if (best < pool.blocks.size()) return TakeHead(pool, best, size);
    // None does: kept blocks are moved, in turn, over a new mapping.
    char* start = NewBlock(size);
    size_t at = 0;
    while (at < size && !pool.blocks.empty()) {
        const size_t k = pool.blocks.size() - 1;
        const size_t take = std::min(pool.blocks[k].second, size - at);
        void* moved = ::mremap(pool.blocks[k].first, take, take, MREMAP_MAYMOVE | MREMAP_FIXED, start + at);
        if (moved == MAP_FAILED) break;  // the rest of the block stays new memory
        TakeHead(pool, k, take);
        at += take;
    }
    return start;
}

void BigFree(void* p, size_t n) noexcept {
    if (!p) return;
    const size_t size = RoundUp(n, kHugePage);
    BlockPool& pool = block_pool();
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        if (pool.bytes + size <= kKeepBytes) {
            try {
                pool.blocks.emplace_back(static_cast<char*>(p), size);
                pool.bytes += size;
                return;
            } catch (...) {
                // No room to note it: the block goes back to the system.
            }
        }
    }
    ::munmap(p, size);
}

void* BlockAlloc(size_t n) { return n < kBigBlock ? ::operator new(n) : BigAlloc(n); }

void BlockFree(void* p, size_t n) noexcept {
    if (n < kBigBlock) ::operator delete(p);
    else BigFree(p, n);
}

ByteStore::Chunk ByteStore::Get(size_t n) { return {static_cast<char*>(BlockAlloc(n)), n}; }

void ByteStore::Put(Chunk c) noexcept {
    if (c.p) BlockFree(c.p, c.size);
}

RecordTable::~RecordTable() { clear(); }

void RecordTable::clear() {
    for (size_t b = 0; b < blocks_.size(); ++b)
        BlockFree(blocks_[b], (b == 0 ? first_capacity_ : kBlock) * sizeof(Record));
    blocks_.clear();
    size_ = 0;
    first_capacity_ = 0;
}

Record& RecordTable::emplace_back() {
    size_t i = size_;
    if (i < kBlock && i == first_capacity_) {
        // The first block doubles (from 64 records) until it holds a whole
        // block, so a small draft takes little memory.
        GrowFirst(first_capacity_ ? first_capacity_ * 2 : 64);
    } else if (i >= kBlock && (i & kMask) == 0) {
        blocks_.reserve(blocks_.size() + 1);
        blocks_.push_back(static_cast<Record*>(BlockAlloc(kBlock * sizeof(Record))));
    }
    ++size_;
    return *new (&(*this)[i]) Record{};
}

void RecordTable::GrowFirst(size_t cap) {
    auto* grown = static_cast<Record*>(BlockAlloc(cap * sizeof(Record)));
    if (first_capacity_) {
        std::memcpy(static_cast<void*>(grown), blocks_[0], size_ * sizeof(Record));
        BlockFree(blocks_[0], first_capacity_ * sizeof(Record));
        blocks_[0] = grown;
    } else {
        blocks_.push_back(grown);
    }
    first_capacity_ = cap;
}

void RecordTable::reserve(size_t n) {
    n = std::min(n, kBlock);
    if (n <= first_capacity_) return;
    // A power of two, as the doubling steps give, so the first block still
    // ends up holding exactly a whole block.
    size_t cap = 64;
    while (cap < n) cap *= 2;
    GrowFirst(cap);
}

void RecordTable::resize(size_t n) {
    while (size_ < n) emplace_back();
}

ByteStore::~ByteStore() {
    Put(file_block_);
    for (const auto& c : chunks_) Put(c);
}

std::string_view ByteStore::Adopt(std::string&& file) {
    file_ = std::move(file);
    return file_;
}

char* ByteStore::FileRoom(size_t n) {
    Put(file_block_);
    file_block_ = {nullptr, 0};
    file_block_ = Get(std::max<size_t>(n, 1));
    return file_block_.p;
}

std::string_view ByteStore::FileRead(size_t n) { return {file_block_.p, std::min(n, file_block_.size)}; }

void ByteStore::NewChunk(size_t at_least) {
    // Chunks grow from 64 KB to 8 MB, so a small draft stays small and a
    // large one needs few; a larger block gets a chunk of its own.
    chunk_size_ = chunk_size_ ? std::min<size_t>(chunk_size_ * 2, 8 << 20) : 64 << 10;
    size_t size = std::max(chunk_size_, at_least);
    chunks_.reserve(chunks_.size() + 1);
    chunks_.push_back(Get(size));
    next_ = chunks_.back().p;
    left_ = size;
}

char* ByteStore::Alloc(size_t n) {
    if (n > left_) NewChunk(n);
    last_ = next_;
    next_ += n;
    left_ -= n;
    return last_;
}

void ByteStore::Reserve(size_t n) {
    if (n > left_) NewChunk(n);
}

bool ByteStore::ExtendLast(const char* p, size_t size, size_t n) {
    if (!p || p != last_ || p + size != next_ || n > left_) return false;
    next_ += n;
    left_ -= n;
    return true;
}

namespace {

constexpr size_t kExEntryHead = sizeof(int16_t) + sizeof(uint32_t);

template <typename F>
void EachExdata(const char* ex, F f) {
    // The form was checked when it was read or built.
    uint16_t count = 0;
    std::memcpy(&count, ex, 2);
    size_t at = 2;
    for (uint16_t k = 0; k < count; ++k) {
        int16_t kind = 0;
        uint32_t len = 0;
        std::memcpy(&kind, ex + at, 2);
        std::memcpy(&len, ex + at + 2, 4);
        if (!f(kind, std::string_view(ex + at + kExEntryHead, len))) return;
        at += kExEntryHead + len;
    }
}

}  // namespace

size_t ExdataFormSize(const char* ex) {
    size_t size = 2;
    EachExdata(ex, [&size](int16_t, std::string_view v) {
        size += kExEntryHead + v.size();
        return true;
    });
    return size;
}

namespace {

// Makes room for n more bytes after the `have` bytes of a record's block
// (its bytes and extended data): in the block's own room, in place at the
// end of the store, or by moving the block. A block placed first or small
// takes just its size; a larger one that moves takes twice its size, kept as
// the record's room.
void Grow(Draft& d, Record& r, size_t have, size_t n) {
    if (r.room && have + n <= (size_t{1} << r.room)) return;
    if (d.store.ExtendLast(r.data, have, n)) return;
    size_t need = have + n;
    uint8_t room = 0;
    size_t size = need;
    if (have > 0 && need > 256) {
        while ((size_t{1} << room) < 2 * need) ++room;
        size = size_t{1} << room;
    }
    char* q = d.store.Alloc(size);
    if (have) std::memcpy(q, r.data, have);
    r.data = q;
    r.room = room;
}

}  // namespace

bool AppendBytes(Draft& d, Record& r, const void* src, size_t n) {
    if (n == 0) return true;
    // The file counts a record's bytes in 32 bits.
    if (n > UINT32_MAX - r.size) return false;
    size_t ex = ExdataSize(r);
    Grow(d, r, r.size + ex, n);
    if (ex) std::memmove(r.data + r.size + n, r.data + r.size, ex);
    std::memcpy(r.data + r.size, src, n);
    r.size += static_cast<uint32_t>(n);
    return true;
}

void ClearBytes(Record& r) {
    // The old bytes stay in the store, unused; extended data keeps its place.
    r.data = r.has_exdata ? r.data + r.size : nullptr;
    r.size = 0;
    r.room = 0;
}

std::vector<std::pair<int16_t, std::string_view>> ExdataOf(const Draft& d, size_t i) {
    std::vector<std::pair<int16_t, std::string_view>> out;
    const Record& r = d.records[i];
    if (!r.has_exdata) return out;
    EachExdata(r.data + r.size, [&out](int16_t kind, std::string_view v) {
        out.emplace_back(kind, v);
        return true;
    });
    return out;
}

bool FindExdata(const Draft& d, size_t i, int16_t kind, std::string_view& value) {
    const Record& r = d.records[i];
    if (!r.has_exdata) return false;
    bool found = false;
    EachExdata(r.data + r.size, [&](int16_t k, std::string_view v) {
        if (k != kind) return true;
        value = v;
        found = true;
        return false;
    });
    return found;
}

bool SetExdata(Draft& d, size_t i, const std::vector<std::pair<int16_t, std::string_view>>& entries) {
    if (entries.size() > UINT16_MAX) return false;
    Record& r = d.records[i];
    if (entries.empty()) {
        r.has_exdata = false;
        return true;
    }
    size_t size = 2;
    for (const auto& [k, v] : entries) size += kExEntryHead + v.size();
    if (size > UINT32_MAX) return false;
    // The entries may lie in the record's old extended data, so the new form
    // is made apart and then placed after the bytes.
    char small[512];
    std::unique_ptr<char[]> large;
    char* form = size <= sizeof small ? small : (large = std::make_unique_for_overwrite<char[]>(size)).get();
    auto count = static_cast<uint16_t>(entries.size());
    std::memcpy(form, &count, 2);
    size_t at = 2;
    for (const auto& [k, v] : entries) {
        auto len = static_cast<uint32_t>(v.size());
        std::memcpy(form + at, &k, 2);
        std::memcpy(form + at + 2, &len, 4);
        if (len) std::memcpy(form + at + kExEntryHead, v.data(), len);
        at += kExEntryHead + len;
    }
    size_t old = ExdataSize(r);
    if (size > old) Grow(d, r, r.size + old, size - old);
    std::memcpy(r.data + r.size, form, size);
    r.has_exdata = true;
    return true;
}

bool PutExdata(Draft& d, size_t i, int16_t kind, std::string_view value) {
    auto entries = ExdataOf(d, i);
    auto it = std::lower_bound(entries.begin(), entries.end(), kind,
                               [](const auto& e, int16_t k) { return e.first < k; });
    bool there = it != entries.end() && it->first == kind;
    if (value.empty()) {
        if (!there) return true;
        entries.erase(it);
    } else if (there) {
        it->second = value;
    } else {
        entries.insert(it, {kind, value});
    }
    return SetExdata(d, i, entries);
}

Draft* DraftOf(DBCB& cb) {
    Cursor& c = CursorOf(cb);
    if (c.magic != kCursorMagic) return nullptr;
    auto& drafts = Table().drafts;
    if (cb.db_id < 1 || static_cast<size_t>(cb.db_id) >= drafts.size()) return nullptr;
    Draft* d = drafts[cb.db_id].get();
    return d && d->generation == c.generation ? d : nullptr;
}

namespace {

Result Install(DBCB& cb, std::unique_ptr<Draft> d) {
    auto& t = table();
    auto taken = [&t](int16_t id) { return static_cast<size_t>(id) < t.drafts.size() && t.drafts[id]; };
    int16_t id = 1;
    while (taken(id) && id < 32767) ++id;
    if (taken(id)) return kTooMany;
    if (t.drafts.size() <= static_cast<size_t>(id)) t.drafts.resize(id + 1);
    d->generation = t.next_generation++;
    std::memset(&cb, 0, sizeof cb);
    cb.db_id = id;
    Cursor& c = CursorOf(cb);
    c.magic = kCursorMagic;
    c.generation = d->generation;
    c.cur = 1;
    cb.prm_cb.ID = 1;
    cb.prm_cb.state = GET_PUT;
    t.drafts[id] = std::move(d);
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
        if (Result r = ReadDraft(path, *d); r != kOk) return r;
    }
    return Install(cb, std::move(d));
}

Result Save(DBCB& cb, bool force) {
    Draft* d = DraftOf(cb);
    if (!d) return kNotOpen;
    if (!force && !d->dirty) return kOk;
    if (!WriteDraftFile(*d, d->path)) return kWriteFailed;
    d->dirty = false;
    return kOk;
}

Result Close(DBCB& cb) {
    Draft* d = DraftOf(cb);
    if (!d) return kNotOpen;
    Result r = Save(cb, false);
    // A draft that cannot be written stays open, so the caller loses nothing.
    if (r != kOk) return r;
    table().drafts[cb.db_id].reset();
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
