// The in-memory element store: blocks, elements, matrices and the current
// attributes copied into each new element. Element numbers are positions in
// their block; deleted blocks and elements stay in place, marked.
#include "drawing/elemstore.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>

// Block numbers are 1-based: block n lives at blocks_[n-1], so the first block appended is number
// 1. The new block takes its matrix, page and group from the current attributes. Returns
// DEM_NO_BLOCK once block_limit_ blocks exist.
uint16_t DEM::AppendBlk(uint8_t kind) {
    if (blocks_.size() >= block_limit_) return DEM_NO_BLOCK;
    // The table grows with the drawing. Room for every 16-bit block number
    // at once (2.6 MB) would give each new drawing a fresh mapping of that
    // size, which a drawing of a few hundred blocks never needs, and under
    // AddressSanitizer the shadow of all of it is written at each allocation
    // and free.
    DEMBLOCK& b = blocks_.emplace_back();
    b.kind = kind;
    b.mtrx = cur_.mtrx;
    b.page = cur_.page;
    b.group = cur_.group;
    return static_cast<uint16_t>(blocks_.size());
}

// Number 0 and numbers past the end give null; a deleted block is still returned, and callers test
// its `deleted` flag.
const DEMBLOCK* DEM::Block(uint16_t blk) const {
    if (blk == 0 || blk > blocks_.size()) return nullptr;
    return &blocks_[blk - 1];
}

DEMBLOCK* DEM::Block(uint16_t blk) {
    if (blk == 0 || blk > blocks_.size()) return nullptr;
    return &blocks_[blk - 1];
}

// False for a missing or deleted block; otherwise checks that n more elements stay within
// block_element_limit_.
bool DEM::BlockHasRoom(uint16_t blk, size_t n) const {
    const DEMBLOCK* b = Block(blk);
    return b && !b->deleted && b->elems.size() + n <= block_element_limit_;
}

void DEM::SetBlkFlag(uint16_t blk, uint8_t flag) {
    if (DEMBLOCK* b = Block(blk)) b->flags |= flag;
}

void DEM::ResetBlkFlag(uint16_t blk, uint8_t flag) {
    if (DEMBLOCK* b = Block(blk)) b->flags &= static_cast<uint8_t>(~flag);
}

uint8_t DEM::GetBlkFlag(uint16_t blk) const {
    const DEMBLOCK* b = Block(blk);
    return b ? b->flags : 0;
}

// Only marks the block: its number and elements stay in place, so no later block number shifts.
// False when the block is missing or already deleted.
bool DEM::DelBlk(uint16_t blk) {
    DEMBLOCK* b = Block(blk);
    if (!b || b->deleted) return false;
    b->deleted = true;
    return true;
}

// Matrix numbers are 1-based and fit in a byte, so at most 255 matrices are held; 0 means the
// table is full. GetMtrx gives a default MTRX for 0 or an unknown number.
uint8_t DEM::AddMtrx(const MTRX& m) {
    if (mtrx_.size() >= 255) return 0;
    mtrx_.push_back(m);
    return static_cast<uint8_t>(mtrx_.size());
}

MTRX DEM::GetMtrx(uint8_t n) const {
    if (n == 0 || n > mtrx_.size()) return MTRX();
    return mtrx_[n - 1];
}

namespace {

// The memory of the elements of every store in the process: the blocks'
// slots, points past the two an element holds in itself, and the extra parts.
// Filling fresh memory a page at a time costs more than the reading that
// fills it (a read of a large file makes hundreds of megabytes of elements),
// so the pieces are cut from regions of 2 MB-aligned memory advised for huge
// pages, some five hundred times fewer pages. Pieces given back are kept for
// the next of their size (the small ones in a list threaded through the
// pieces themselves, one list a size); a piece larger than a quarter of a
// region is mapped on its own and unmapped when given back. Every piece is
// 16-byte aligned.
class ElmPool {
public:
    static ElmPool& Get() {
        static ElmPool* pool = new ElmPool;  // never destroyed: stores may outlive other statics
        return *pool;
    }

    // Sizes are rounded up to 16 bytes, so a request for 40 bytes takes 48 and uses list
    // small_[2]. In order: a plain allocation under the sanitizers; a mapping of its own above 4
    // MB (a quarter region); a kept piece of exactly that size; else the next bytes of the current
    // region.
    void* Take(size_t size) {
        const size_t bytes = Bytes(size);
        if (kPlain) return ::operator new(bytes);
        if (bytes > kRegionBytes / 4) return MapHuge(bytes);
        std::lock_guard<std::mutex> lock(mu_);
        if (bytes <= kSmallBytes) {
            void*& head = small_[bytes / 16 - 1];
            if (head) {
                void* p = head;
                head = *static_cast<void**>(p);
                return p;
            }
        } else if (auto kept = kept_.find(bytes); kept != kept_.end() && !kept->second.empty()) {
            void* p = kept->second.back();
            kept->second.pop_back();
            return p;
        }
        // When the current region has fewer than `bytes` left, a fresh 16 MB region is started and
        // what was left of the old one is not used again; regions are never unmapped.
        if (left_ < bytes) {
            next_ = static_cast<char*>(MapHuge(kRegionBytes));
            left_ = kRegionBytes;
        }
        void* p = next_;
        next_ += bytes;
        left_ -= bytes;
        return p;
    }

    // The caller must pass the size it took, because the rounded size picks the list, or the
    // length to unmap. A null pointer is ignored.
    void Give(void* p, size_t size) {
        if (!p) return;
        const size_t bytes = Bytes(size);
        if (kPlain) {
            ::operator delete(p);
            return;
        }
        if (bytes > kRegionBytes / 4) {
            ::munmap(p, RoundUp(bytes));
            return;
        }
        std::lock_guard<std::mutex> lock(mu_);
        // A small piece keeps the old list head in its own first bytes; every piece is at least 16
        // bytes, so a pointer fits.
        if (bytes <= kSmallBytes) {
            void*& head = small_[bytes / 16 - 1];
            *static_cast<void**>(p) = head;
            head = p;
            return;
        }
        // Pieces between 64 KB and 4 MB are kept in one vector per exact rounded size.
        kept_[bytes].push_back(p);
    }

private:
    // Under the sanitizers every piece is a plain allocation of its own, so
    // that they check its bounds and find what it points to.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr bool kPlain = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
    static constexpr bool kPlain = true;
#else
    static constexpr bool kPlain = false;
#endif
#else
    static constexpr bool kPlain = false;
#endif
    static constexpr size_t kHugePage = size_t{2} << 20;
    static constexpr size_t kRegionBytes = size_t{16} << 20;
    // Pieces up to this size are kept in the lists of small_.
    static constexpr size_t kSmallBytes = size_t{64} << 10;
    // A request of 0 still takes 16 bytes, so every piece has an address of its own; 17 rounds to
    // 32.
    static size_t Bytes(size_t size) { return size == 0 ? 16 : (size + 15) & ~size_t{15}; }
    // Rounds up to a whole 2 MB huge page: 3 MB becomes 4 MB.
    static size_t RoundUp(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

    // `bytes` (rounded up to huge pages) of fresh memory on a huge-page
    // boundary, advised for huge pages.
    static void* MapHuge(size_t bytes) {
        // One huge page more than wanted is mapped, so that a 2 MB boundary with `want` bytes
        // after it lies inside the mapping; the head before the boundary and the tail after it are
        // unmapped. Example: a mapping at 0x201000 gives from = 0x400000, unmaps 0x1FF000 bytes in
        // front and 0x1000 bytes behind.
        const size_t want = RoundUp(bytes);
        void* p = ::mmap(nullptr, want + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        const uintptr_t at = reinterpret_cast<uintptr_t>(p);
        const uintptr_t from = (at + kHugePage - 1) & ~(kHugePage - 1);
        if (from > at) ::munmap(p, from - at);
        const uintptr_t end = at + want + kHugePage;
        if (end > from + want) ::munmap(reinterpret_cast<void*>(from + want), end - (from + want));
        ::madvise(reinterpret_cast<void*>(from), want, MADV_HUGEPAGE);  // advice only
        return reinterpret_cast<void*>(from);
    }

    std::mutex mu_;
    // The list for n bytes is at index n / 16 - 1: 16 bytes at 0, 64 KB at 4095.
    void* small_[kSmallBytes / 16] = {};  // the first kept piece of 16, 32, ... bytes
    std::map<size_t, std::vector<void*>> kept_;
    char* next_ = nullptr;
    size_t left_ = 0;
};

// Raw memory only: the caller constructs the DEMELMs in it with placement new and destroys them
// before giving the run back with the same n.
DEMELM* TakeSlots(size_t n) { return static_cast<DEMELM*>(ElmPool::Get().Take(n * sizeof(DEMELM))); }
void GiveSlots(DEMELM* run, size_t n) { ElmPool::Get().Give(run, n * sizeof(DEMELM)); }

// The extra parts of the kinds that have one.
struct TextPart {
    std::string text;
    GENESTR str;
};
struct MeasPart {
    std::string text;
    MEASSTR meas;
};
struct ContourPart {
    double dirs[4] = {};
    int split = 0;
};
struct AnglePart {
    double angle = 0.0;
};

// When the part's constructor throws, its piece goes back to the pool before the exception passes
// on.
template <typename T, typename... A>
T* NewPart(A&&... a) {
    void* p = ElmPool::Get().Take(sizeof(T));
    try {
        return new (p) T(std::forward<A>(a)...);
    } catch (...) {
        ElmPool::Get().Give(p, sizeof(T));
        throw;
    }
}
// Destroys the part, then gives back sizeof(T) bytes, the size NewPart took.
template <typename T>
void DeletePart(void* p) {
    static_cast<T*>(p)->~T();
    ElmPool::Get().Give(p, sizeof(T));
}

}  // namespace

// ---- elements ---------------------------------------------------------------------------

void ElmPoints::reserve(size_t n) {
    // Only grows. The points are copied into a new pool piece before Free() lets go of the old
    // storage; the size is saved before Free() and set again after, so the copied points stay
    // counted.
    if (n <= cap_) return;
    // Sizes are held in 32 bits: past them, as a vector past its own maximum.
    if (n > UINT32_MAX) throw std::length_error("ElmPoints: too many points");
    PT* heap = static_cast<PT*>(ElmPool::Get().Take(n * sizeof(PT)));
    std::copy(begin(), end(), heap);
    const uint32_t size = size_;
    Free();
    store_.heap = heap;
    cap_ = static_cast<uint32_t>(n);
    size_ = size;
}

// The Rare part is held through a unique_ptr, so it is copied into a new one by hand; dirs is a
// plain array copied with std::copy.
DEMELMX::DEMELMX(const DEMELMX& o)
    : text(o.text),
      str(o.str),
      meas(o.meas),
      split(o.split),
      angle(o.angle),
      rare(o.rare ? std::make_unique<Rare>(*o.rare) : nullptr) {
    std::copy(std::begin(o.dirs), std::end(o.dirs), dirs);
}

DEMELMX& DEMELMX::operator=(const DEMELMX& o) {
    if (this != &o) *this = DEMELMX(o);
    return *this;
}

void ElmPoints::FreeHeap(PT* heap, size_t cap) { ElmPool::Get().Give(heap, cap * sizeof(PT)); }

DEMELMXREF::DEMELMXREF(const DEMELMXREF& o) { *this = o; }

// The copy is made before Free(), so a copy that throws leaves this element's part as it was. The
// part's address and its kind are packed together into v_: pool pieces are 16-byte aligned, which
// leaves the low bits of the address free for the kind.
DEMELMXREF& DEMELMXREF::operator=(const DEMELMXREF& o) {
    if (this == &o) return *this;
    void* p = nullptr;
    switch (o.kind()) {
    case kText: p = NewPart<TextPart>(*static_cast<const TextPart*>(o.get())); break;
    case kMeas: p = NewPart<MeasPart>(*static_cast<const MeasPart*>(o.get())); break;
    case kContour: p = NewPart<ContourPart>(*static_cast<const ContourPart*>(o.get())); break;
    case kAngle: p = NewPart<AnglePart>(*static_cast<const AnglePart*>(o.get())); break;
    case kAll: p = NewPart<DEMELMX>(*static_cast<const DEMELMX*>(o.get())); break;
    case kNone: break;
    }
    Free();
    v_ = reinterpret_cast<uintptr_t>(p) | o.kind();
    return *this;
}

// The new, default-constructed part is made first and the old one freed after; with kNone only the
// old part is freed and null is returned.
void* DEMELMXREF::Make(Kind kind) {
    void* p = nullptr;
    switch (kind) {
    case kText: p = NewPart<TextPart>(); break;
    case kMeas: p = NewPart<MeasPart>(); break;
    case kContour: p = NewPart<ContourPart>(); break;
    case kAngle: p = NewPart<AnglePart>(); break;
    case kAll: p = NewPart<DEMELMX>(); break;
    case kNone: break;
    }
    Free();
    v_ = reinterpret_cast<uintptr_t>(p) | kind;
    return p;
}

void DEMELMXREF::Free() {
    switch (kind()) {
    case kText: DeletePart<TextPart>(get()); break;
    case kMeas: DeletePart<MeasPart>(get()); break;
    case kContour: DeletePart<ContourPart>(get()); break;
    case kAngle: DeletePart<AnglePart>(get()); break;
    case kAll: DeletePart<DEMELMX>(get()); break;
    case kNone: break;
    }
    v_ = 0;
}

// x_ is copied through DEMELMXREF's assignment, which gives this element a copy of the part of its
// own, so two elements never share one.
DEMELM& DEMELM::operator=(const DEMELM& o) {
    if (this == &o) return *this;
    code = o.code;
    refcode = o.refcode;
    attr = o.attr;
    deleted = o.deleted;
    undo_deleted = o.undo_deleted;
    displayable = o.displayable;
    closed = o.closed;
    chosen = o.chosen;
    undo_recorded = o.undo_recorded;
    pts = o.pts;
    r = o.r;  // and the size, which shares its place
    x_ = o.x_;
    return *this;
}

// What an element without a part reads; a function-local static, so the references returned from
// it stay valid.
const DEMELMX& DEMELM::Defaults() {
    static const DEMELMX none;
    return none;
}

namespace {
template <typename T>
T* PartOf(const DEMELMXREF& x) {
    return static_cast<T*>(x.get());
}
}  // namespace

// Each reader takes the field from whichever part the element holds, its small part or the
// combined DEMELMX, and otherwise the shared defaults, so reading never allocates.
const std::string& DEMELM::Text() const {
    switch (x_.kind()) {
    case DEMELMXREF::kText: return PartOf<TextPart>(x_)->text;
    case DEMELMXREF::kMeas: return PartOf<MeasPart>(x_)->text;
    case DEMELMXREF::kAll: return PartOf<DEMELMX>(x_)->text;
    default: return Defaults().text;
    }
}

const GENESTR& DEMELM::Str() const {
    switch (x_.kind()) {
    case DEMELMXREF::kText: return PartOf<TextPart>(x_)->str;
    case DEMELMXREF::kAll: return PartOf<DEMELMX>(x_)->str;
    default: return Defaults().str;
    }
}

const MEASSTR& DEMELM::Meas() const {
    switch (x_.kind()) {
    case DEMELMXREF::kMeas: return PartOf<MeasPart>(x_)->meas;
    case DEMELMXREF::kAll: return PartOf<DEMELMX>(x_)->meas;
    default: return Defaults().meas;
    }
}

const double* DEMELM::Dirs() const {
    switch (x_.kind()) {
    case DEMELMXREF::kContour: return PartOf<ContourPart>(x_)->dirs;
    case DEMELMXREF::kAll: return PartOf<DEMELMX>(x_)->dirs;
    default: return Defaults().dirs;
    }
}

int DEMELM::Split() const {
    switch (x_.kind()) {
    case DEMELMXREF::kContour: return PartOf<ContourPart>(x_)->split;
    case DEMELMXREF::kAll: return PartOf<DEMELMX>(x_)->split;
    default: return 0;
    }
}

double DEMELM::Angle() const {
    switch (x_.kind()) {
    case DEMELMXREF::kAngle: return PartOf<AnglePart>(x_)->angle;
    case DEMELMXREF::kAll: return PartOf<DEMELMX>(x_)->angle;
    default: return 0.0;
    }
}

// With an angle part or the combined part the value is written in place; otherwise a part is made
// only for a nonzero angle: an AnglePart on an element holding nothing, the combined part when it
// holds another one. A text element given an angle of 30 thus has its TextPart merged into a
// DEMELMX.
void DEMELM::SetAngle(double v) {
    switch (x_.kind()) {
    case DEMELMXREF::kAngle: PartOf<AnglePart>(x_)->angle = v; return;
    case DEMELMXREF::kAll: PartOf<DEMELMX>(x_)->angle = v; return;
    default: break;
    }
    // An angle of 0 (not -0, which writers print as it is) is what every
    // element without one reads.
    if (std::bit_cast<uint64_t>(v) == 0) return;
    if (x_.kind() == DEMELMXREF::kNone)
        static_cast<AnglePart*>(x_.Make(DEMELMXREF::kAngle))->angle = v;
    else
        All().angle = v;
}

// A shared empty Rare when the element has none, so reading allocates nothing.
const DEMELMX::Rare& DEMELM::RareOr() const {
    static const DEMELMX::Rare none;
    if (x_.kind() == DEMELMXREF::kAll && PartOf<DEMELMX>(x_)->rare) return *PartOf<DEMELMX>(x_)->rare;
    return none;
}

// Every part in one, with what the element held so far.
DEMELMX& DEMELM::All() {
    // The old part is moved into `held` first, because Make frees whatever x_ holds; its fields
    // are then moved or copied into the new combined part.
    if (x_.kind() == DEMELMXREF::kAll) return *PartOf<DEMELMX>(x_);
    DEMELMXREF held(std::move(x_));
    DEMELMX& all = *static_cast<DEMELMX*>(x_.Make(DEMELMXREF::kAll));
    switch (held.kind()) {
    case DEMELMXREF::kText:
        all.text = std::move(PartOf<TextPart>(held)->text);
        all.str = PartOf<TextPart>(held)->str;
        break;
    case DEMELMXREF::kMeas:
        all.text = std::move(PartOf<MeasPart>(held)->text);
        all.meas = PartOf<MeasPart>(held)->meas;
        break;
    case DEMELMXREF::kContour:
        std::copy(std::begin(PartOf<ContourPart>(held)->dirs), std::end(PartOf<ContourPart>(held)->dirs), all.dirs);
        all.split = PartOf<ContourPart>(held)->split;
        break;
    case DEMELMXREF::kAngle: all.angle = PartOf<AnglePart>(held)->angle; break;
    default: break;
    }
    return all;
}

// An element without a part gets a TextPart; a contour or angle part forces the combined part.
// AppendVStr calls this and then EditMeas, so its element ends up with the combined part: the
// TextPart made here is merged when EditMeas finds kText.
std::string& DEMELM::EditText() {
    switch (x_.kind()) {
    case DEMELMXREF::kNone: return static_cast<TextPart*>(x_.Make(DEMELMXREF::kText))->text;
    case DEMELMXREF::kText: return PartOf<TextPart>(x_)->text;
    case DEMELMXREF::kMeas: return PartOf<MeasPart>(x_)->text;
    default: return All().text;
    }
}

GENESTR& DEMELM::EditStr() {
    switch (x_.kind()) {
    case DEMELMXREF::kNone: return static_cast<TextPart*>(x_.Make(DEMELMXREF::kText))->str;
    case DEMELMXREF::kText: return PartOf<TextPart>(x_)->str;
    default: return All().str;
    }
}

MEASSTR& DEMELM::EditMeas() {
    switch (x_.kind()) {
    case DEMELMXREF::kNone: return static_cast<MeasPart*>(x_.Make(DEMELMXREF::kMeas))->meas;
    case DEMELMXREF::kMeas: return PartOf<MeasPart>(x_)->meas;
    default: return All().meas;
    }
}

double* DEMELM::EditDirs() {
    switch (x_.kind()) {
    case DEMELMXREF::kNone: return static_cast<ContourPart*>(x_.Make(DEMELMXREF::kContour))->dirs;
    case DEMELMXREF::kContour: return PartOf<ContourPart>(x_)->dirs;
    default: return All().dirs;
    }
}

// EditDirs first makes sure a part with a split field exists (a ContourPart on an element holding
// nothing); the value then goes to whichever part is held.
void DEMELM::SetSplit(int n) {
    EditDirs();
    if (x_.kind() == DEMELMXREF::kContour)
        PartOf<ContourPart>(x_)->split = n;
    else
        All().split = n;
}

// Always moves the element to the combined part; Rare itself is allocated on first use.
DEMELMX::Rare& DEMELM::Rare() {
    DEMELMX& x = All();
    if (!x.rare) x.rare = std::make_unique<DEMELMX::Rare>();
    return *x.rare;
}

// Bytes held outside the element: the points' heap storage, the part and the capacity of its text,
// and the Rare part with its data capacity.
uint64_t DEMELM::HeldBytes() const {
    uint64_t n = pts.HeapBytes();
    switch (x_.kind()) {
    case DEMELMXREF::kText: n += sizeof(TextPart) + PartOf<TextPart>(x_)->text.capacity(); break;
    case DEMELMXREF::kMeas: n += sizeof(MeasPart) + PartOf<MeasPart>(x_)->text.capacity(); break;
    case DEMELMXREF::kContour: n += sizeof(ContourPart); break;
    case DEMELMXREF::kAngle: n += sizeof(AnglePart); break;
    case DEMELMXREF::kAll: {
        const DEMELMX& x = *PartOf<DEMELMX>(x_);
        n += sizeof(DEMELMX) + x.text.capacity();
        if (x.rare) n += sizeof(DEMELMX::Rare) + x.rare->data.capacity();
        break;
    }
    case DEMELMXREF::kNone: break;
    }
    return n;
}

// ---- the store ---------------------------------------------------------------------------

DEMELM* DEMELMS::Slot() {
    // Gives the uninitialised slot for element size_; the caller constructs the element in it. The
    // first kFirst elements live in one small run that grows by copying; past them, run k = Run(i)
    // of RunSize(k) slots is allocated when element i is the first to need it.
    const size_t i = size_;
    if (i < kFirst) {
        if (i == first_cap_) {
            // One more at a time up to 8, then 12 and 16: a block of five
            // figures (a symbol drawn in lines) takes five slots, one of ten
            // twelve. The runs given back serve the next small blocks.
            const size_t cap = i < 8 ? i + 1 : i + 4;
            // Capacities run 1, 2, ... 8, then 12 and 16: at i == 8 the run grows to 12, at i ==
            // 12 to 16.
            DEMELM* next = TakeSlots(cap);
            // Each element is moved into the new run and destroyed in the old one before the old
            // run's memory goes back.
            for (size_t j = 0; j < i; ++j) {
                new (next + j) DEMELM(std::move(first_[j]));
                first_[j].~DEMELM();
            }
            GiveSlots(first_, first_cap_);
            first_ = next;
            first_cap_ = static_cast<uint8_t>(cap);
        }
        return first_ + i;
    }
    // Past the element numbers of 32 bits, as a vector past its own maximum.
    if (i >= UINT32_MAX) throw std::length_error("DEMELMS: too many elements");
    const size_t k = Run(i);
    // Runs are numbered from 1, as Release gives back runs 1 to runs_n_. The table of run pointers
    // is reallocated only when RunTable(k) is larger than the present one, and entries 0 to
    // runs_n_ are copied over.
    if (k > runs_n_) {
        if (!runs_ || RunTable(k) > RunTable(runs_n_)) {
            DEMELM** table = new DEMELM*[RunTable(k)]();
            if (runs_) std::copy(runs_, runs_ + runs_n_ + 1, table);
            delete[] runs_;
            runs_ = table;
        }
        runs_[k] = TakeSlots(RunSize(k));
        runs_n_ = static_cast<uint32_t>(k);
    }
    return runs_[k] + (i - RunStart(k));
}

// Destroys the elements from the last to the first and keeps every slot for reuse.
void DEMELMS::clear() {
    for (size_t i = size_; i > 0; --i) (*this)[i - 1].~DEMELM();
    size_ = 0;
}

// Like clear, but also gives every run back to the pool and leaves the store empty with no slots.
void DEMELMS::Release() {
    clear();
    GiveSlots(first_, first_cap_);
    for (size_t k = 1; k <= runs_n_; ++k) GiveSlots(runs_[k], RunSize(k));
    delete[] runs_;
    first_ = nullptr;
    runs_ = nullptr;
    first_cap_ = 0;
    runs_n_ = 0;
}

// Reuses this store's slots and copies the elements one by one.
DEMELMS& DEMELMS::operator=(const DEMELMS& o) {
    if (this == &o) return *this;
    clear();
    for (const DEMELM& e : o) push_back(e);
    return *this;
}

// Returns the element's index within the block, not the element number that DEMELMNO forms from
// block and index; DEM_NO_ELEMENT for a missing block or a full one.
uint32_t DEM::Push(uint16_t blk, DEMELM&& e) {
    DEMBLOCK* b = Block(blk);
    if (!b) return DEM_NO_ELEMENT;
    // An element's number keeps 16 bits of its index: past them two
    // elements would share a number, and a deletion by number would hit
    // the other one.
    if (b->elems.size() >= block_element_limit_) return DEM_NO_ELEMENT;
    // The element always takes the current attributes and undo switch, whatever was set in e
    // before.
    e.attr = cur_;
    e.undo_recorded = undo_on_;
    // Measured before the move, since the move empties e.
    const uint64_t held = e.HeldBytes();
    // The slots the block takes as it grows, used or not (a block of 513
    // elements holds 1,024), and what the element holds.
    const size_t slots = b->elems.capacity();
    b->elems.push_back(std::move(e));
    ++appended_;
    // At the 513th push into a block of 512 slots the capacity doubles, so 512 × sizeof(DEMELM) is
    // counted at once.
    appended_bytes_ += (b->elems.capacity() - slots) * sizeof(DEMELM) + held;
    return static_cast<uint32_t>(b->elems.size() - 1);
}

namespace {

DEMELM MakeElm(uint16_t code, std::initializer_list<PT> pts, double r = 0.0) {
    DEMELM e;
    e.code = code;
    e.pts = pts;
    e.r = r;
    return e;
}

DEMELM MakeElm(uint16_t code, const std::vector<PT>& pts) {
    DEMELM e;
    e.code = code;
    e.pts = pts;
    return e;
}

}  // namespace

uint32_t DEM::Append(uint16_t blk, const LN& ln) {
    return Push(blk, MakeElm(ELM_LINE, {ln.p1, ln.p2}));
}

uint32_t DEM::AppendArc(uint16_t blk, const ARC3& arc) {
    return Push(blk, MakeElm(ELM_ARC, {arc.s, arc.m, arc.e}));
}

uint32_t DEM::AppendCrcl(uint16_t blk, const CRCL& c) {
    return Push(blk, MakeElm(ELM_CIRCLE, {c.c}, c.r));
}

uint32_t DEM::AppendFCrcl(uint16_t blk, const CRCL& c) {
    return Push(blk, MakeElm(ELM_FCIRCLE, {c.c}, c.r));
}

uint32_t DEM::AppendPolyline(uint16_t blk, const POLY& p) {
    return Push(blk, MakeElm(ELM_POLYLINE, p.Points()));
}

uint32_t DEM::AppendPolygon(uint16_t blk, const POLY& p) {
    return Push(blk, MakeElm(ELM_POLYGON, p.Points()));
}

uint32_t DEM::AppendFPolygon(uint16_t blk, const POLY& p) {
    return Push(blk, MakeElm(ELM_FPOLYGON, p.Points()));
}

uint32_t DEM::AppendPoint(uint16_t blk, const PT& p) {
    return Push(blk, MakeElm(ELM_POINT, {p}));
}

uint32_t DEM::AppendArrow(uint16_t blk, const LN& ln, uint8_t flag_start, uint8_t flag_end) {
    DEMELM e = MakeElm(ELM_ARROW, {ln.p1, ln.p2});
    e.flag1 = flag_start;
    e.flag2 = flag_end;
    return Push(blk, std::move(e));
}

// A rectangle is kept as its base edge (x1,y1)-(x2,y1) and its height y2 - y1; RectangCorners
// rebuilds the other two corners from these.
uint32_t DEM::AppendRect(uint16_t blk, const RECTX& r, bool filled) {
    DEMELM e = MakeElm(filled ? ELM_FRECT : ELM_RECT, {PT(r.x1, r.y1), PT(r.x2, r.y1)});
    e.size = r.y2 - r.y1;
    return Push(blk, std::move(e));
}

// False unless the element holds exactly two points. The far corners are the base points moved by
// `size` along the normal to the base, so a negative size puts them on the other side of the base.
bool RectangCorners(const DEMELM& e, PT out[4]) {
    if (e.pts.size() != 2) return false;
    const LN base(e.pts[0], e.pts[1]);
    const double a = base.GetAng() + F_PI / 2;
    const PT n(std::cos(a) * e.size, std::sin(a) * e.size);
    out[0] = e.pts[0];
    out[1] = e.pts[1];
    out[2] = e.pts[1] + n;
    out[3] = e.pts[0] + n;
    return true;
}

uint32_t DEM::AppendSpline(uint16_t blk, const std::vector<PT>& ctrl, bool closed) {
    DEMELM e = MakeElm(ELM_SPLINE, ctrl);
    e.closed = closed;
    return Push(blk, std::move(e));
}

// The store's current text defaults str_ are copied into the element; changing str_ later does not
// touch elements already appended.
uint32_t DEM::AppendStr(uint16_t blk, const PT& base, const std::string& text) {
    DEMELM e = MakeElm(ELM_STR, {base});
    e.EditText() = text;
    e.EditStr() = str_;
    return Push(blk, std::move(e));
}

uint32_t DEM::AppendVStr(uint16_t blk, const PT& base, const std::string& text) {
    DEMELM e = MakeElm(ELM_MEASSTR, {base});
    e.EditText() = text;
    e.EditMeas() = meas_;
    return Push(blk, std::move(e));
}

// An angle of 0 adds no part, as SetAngle keeps none for it.
uint32_t DEM::Append(uint16_t blk, uint16_t code, const PT& p, double size, double angle) {
    DEMELM e = MakeElm(ELM_REF, {p});
    e.refcode = code;
    e.size = size;
    e.SetAngle(angle);
    return Push(blk, std::move(e));
}

uint32_t DEM::Append(uint16_t blk, const GDBIMAGE& image) {
    DEMELM e;
    e.code = ELM_IMAGE;
    GDBIMAGE& img = e.EditImage();
    img = image;
    // The last byte of the name is set to NUL, so the name ends inside its array even when the
    // given name fills it.
    img.name[sizeof img.name - 1] = '\0';
    return Push(blk, std::move(e));
}

// The four directions go to dirs[0..3] as sdir, sdir2, pdir, edir and the height to size;
// ElmContour reads them back in the same places.
uint32_t DEM::Append(uint16_t blk, const CONTLINE& line) {
    DEMELM e;
    e.code = ELM_CONTOUR;
    e.pts = line.Points();
    e.closed = line.closed;
    e.size = line.height;
    double* dirs = e.EditDirs();
    dirs[0] = line.sdir;
    dirs[1] = line.sdir2;
    dirs[2] = line.pdir;
    dirs[3] = line.edir;
    e.SetSplit(line.Split());
    return Push(blk, std::move(e));
}

CONTLINE ElmContour(const DEMELM& e) {
    CONTLINE c(e.pts.size() + 2);
    for (const PT& p : e.pts) c.Add(p);
    c.closed = e.closed;
    c.height = e.size;
    const double* dirs = e.Dirs();
    c.sdir = dirs[0];
    c.sdir2 = dirs[1];
    c.pdir = dirs[2];
    c.edir = dirs[3];
    return c;
}

uint32_t DEM::Append(uint16_t blk, const TRoute& route) {
    DEMELM e;
    e.code = ELM_ROUTE;
    e.EditRoute() = route;
    return Push(blk, std::move(e));
}

uint32_t DEM::AppendData(uint16_t blk, const std::vector<uint8_t>& data) {
    DEMELM e;
    e.code = ELM_VDATA;
    e.EditData() = data;
    return Push(blk, std::move(e));
}

// elm is the index within the block, not an element number. Only marks the element, so later
// indices do not shift; the block itself is not tested for deletion.
bool DEM::DelElm(uint16_t blk, uint32_t elm) {
    DEMBLOCK* b = Block(blk);
    if (!b || elm >= b->elems.size() || b->elems[elm].deleted) return false;
    b->elems[elm].deleted = true;
    return true;
}

// Counts only live elements of live blocks.
size_t DEM::ElementCount() const {
    size_t n = 0;
    for (const DEMBLOCK& b : blocks_) {
        if (b.deleted) continue;
        for (const DEMELM& e : b.elems) n += e.deleted ? 0 : 1;
    }
    return n;
}

// The raw number of elements in the block, deleted ones included.
size_t DEMBLK::Count() const {
    const DEMBLOCK* b = dem_.Block(blk_);
    return b ? b->elems.size() : 0;
}

// Returns deleted elements too; callers test their `deleted` flag.
const DEMELM* DEMBLK::GetElm(size_t i) const {
    const DEMBLOCK* b = dem_.Block(blk_);
    if (!b || i >= b->elems.size()) return nullptr;
    return &b->elems[i];
}

// The group's live blocks in ascending block number.
DEMGRP::DEMGRP(const DEM& dem, uint16_t group) {
    for (size_t i = 1; i <= dem.BlockCount(); ++i) {
        const DEMBLOCK* b = dem.Block(static_cast<uint16_t>(i));
        if (b && !b->deleted && b->group == group) blocks_.push_back(static_cast<uint16_t>(i));
    }
}

void DEM::SetGroupRange(uint16_t first_sys, uint16_t last_sys, uint16_t first_ext, uint16_t ext_count) {
    first_sys_ = first_sys;
    last_sys_ = last_sys;
    first_ext_ = first_ext;
    ext_count_ = ext_count;
}

// 1 (shown) unless the group is in the hidden list.
uint8_t DEM::GrpDispSw(uint16_t group) const {
    return std::find(hidden_groups_.begin(), hidden_groups_.end(), group) == hidden_groups_.end() ? 1 : 0;
}

// A 0 adds the group to the hidden list once; any other value removes it.
void DEM::SetGrpDispSw(uint16_t group, uint8_t sw) {
    auto it = std::find(hidden_groups_.begin(), hidden_groups_.end(), group);
    if (sw == 0 && it == hidden_groups_.end()) hidden_groups_.push_back(group);
    if (sw != 0 && it != hidden_groups_.end()) hidden_groups_.erase(it);
}

// The element number holds the block and the index in it; null when either is missing or deleted.
const DEMELM* DEM::Elm(uint32_t element) const {
    const DEMBLOCK* b = Block(DEMELM_BLOCK(element));
    const uint32_t i = DEMELM_INDEX(element);
    if (!b || b->deleted || i >= b->elems.size() || b->elems[i].deleted) return nullptr;
    return &b->elems[i];
}

DEMELM* DEM::Elm(uint32_t element) {
    return const_cast<DEMELM*>(static_cast<const DEM*>(this)->Elm(element));
}

// Sets the cursor to the element without checking it, so Current() is null when the element is
// missing or deleted.
DEMBLK DEMBLK::OfElm(DEM& dem, uint32_t element) {
    DEMBLK blk(dem, DEMELM_BLOCK(element));
    blk.pos_ = static_cast<long>(DEMELM_INDEX(element));
    return blk;
}

const DEMELM* DEMBLK::Current() const {
    const DEMBLOCK* b = dem_.Block(blk_);
    if (!b || pos_ < 0 || static_cast<size_t>(pos_) >= b->elems.size()) return nullptr;
    const DEMELM& e = b->elems[static_cast<size_t>(pos_)];
    return e.deleted ? nullptr : &e;
}

// Moves the cursor to the next live element after pos_. At the end pos_ is left at the element
// count, so further calls keep returning 0.
int DEMBLK::GetElm() {
    const DEMBLOCK* b = dem_.Block(blk_);
    if (!b) return 0;
    while (static_cast<size_t>(pos_ + 1) < b->elems.size()) {
        ++pos_;
        if (!b->elems[static_cast<size_t>(pos_)].deleted) return 1;
    }
    pos_ = static_cast<long>(b->elems.size());
    return 0;
}

// DEM_NO_ELEMENT unless the cursor stands on a live element.
uint32_t DEMBLK::ElmNo() const { return Current() ? DEMELMNO(blk_, static_cast<uint32_t>(pos_)) : DEM_NO_ELEMENT; }

// Needs the writable store rw_; 0 without it or when the block is full. On success the cursor
// moves to the new element, which takes the current attributes in Push.
int DEMBLK::AppendRectang(const RECTANG& r) {
    if (!rw_) return 0;
    DEMELM e;
    e.code = ELM_RECT;
    e.pts = {r.p1, r.p2};
    e.size = r.h;
    const uint32_t n = rw_->Push(blk_, std::move(e));
    if (n == DEM_NO_ELEMENT) return 0;
    pos_ = static_cast<long>(n);
    return 1;
}

void DEMBLK::ElmChooseSw(int on) {
    if (!rw_ || !Current()) return;
    rw_->Block(blk_)->elems[static_cast<size_t>(pos_)].chosen = on != 0;
}

// out may be null to test only whether the cursor stands on an image element.
int DEMBLK::Get(GDBIMAGE* out) const {
    const DEMELM* e = Current();
    if (!e || e->code != ELM_IMAGE) return 0;
    if (out) *out = e->Image();
    return 1;
}

// One definition block per reference number: a second call for the same number replaces the first.
void DEM::SetReferee(uint16_t ref, uint16_t def) {
    for (auto& r : referees_)
        if (r.first == ref) {
            r.second = def;
            return;
        }
    referees_.emplace_back(ref, def);
}

// DEM_NO_BLOCK when the reference number has no definition.
uint16_t DEM::GetReferee(uint16_t ref) const {
    for (const auto& r : referees_)
        if (r.first == ref) return r.second;
    return DEM_NO_BLOCK;
}

// The new block is marked as a referee and registered as the definition of `ref`; DEM_NO_BLOCK
// when no block can be appended.
uint16_t DEM::AppendDefBlk(uint16_t ref) {
    const uint16_t blk = AppendBlk(152);
    if (blk == DEM_NO_BLOCK) return blk;
    Block(blk)->referee = true;
    SetReferee(ref, blk);
    return blk;
}
