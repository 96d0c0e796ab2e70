// The tables of the SXF converter: the element index with its four writing
// orders, the registries of layers, layer groups, colours, line widths, fonts
// and line types with their SXF codes, the pattern file, the unique-name
// lists, and the fixed mappings (predefined colours, widths, line types and
// arrows).
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "elements/Geometry.h"

// Whether records of a kind (type modulo 50) carry line attributes: a layer,
// a colour, a line type and a width.
bool HasLineAttributes(int16_t kind);

// ---- element index ----------------------------------------------------------------
// Memory of the run-long arrays, such as the element index's: a large block
// starts on a huge-page boundary and its whole huge pages are advised for
// huge pages, so that filling it takes a few page faults instead of one per
// small page (its tail, and blocks under a huge page, take small pages).
void* RunArrayAlloc(size_t bytes);
void RunArrayFree(void* p, size_t bytes) noexcept;

template <typename T>
struct RunArrayAllocator {
    using value_type = T;
    RunArrayAllocator() = default;
    template <typename U>
    RunArrayAllocator(const RunArrayAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return static_cast<T*>(RunArrayAlloc(n * sizeof(T))); }
    void deallocate(T* p, size_t n) noexcept { RunArrayFree(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const RunArrayAllocator<U>&) const noexcept {
        return true;
    }
};

// The members of a set or the curves of a fill, in order. Few records have
// any, so they are held apart and an entry keeps one pointer for them.
class ChildList {
public:
    using value_type = int32_t;
    using iterator = int32_t*;
    using const_iterator = const int32_t*;
    ChildList() = default;
    ChildList(const ChildList& o) { *this = o; }
    ChildList(ChildList&&) noexcept = default;
    ChildList& operator=(const ChildList& o) {
        if (this != &o) *this = o.ToVector();
        return *this;
    }
    ChildList& operator=(ChildList&&) noexcept = default;
    ChildList& operator=(std::vector<int32_t> v) {
        if (v.empty())
            v_.reset();
        else
            v_ = std::make_unique<std::vector<int32_t>>(std::move(v));
        return *this;
    }
    size_t size() const { return v_ ? v_->size() : 0; }
    bool empty() const { return size() == 0; }
    iterator begin() { return v_ ? v_->data() : nullptr; }
    iterator end() { return begin() + size(); }
    const_iterator begin() const { return v_ ? v_->data() : nullptr; }
    const_iterator end() const { return begin() + size(); }
    int32_t front() const { return *begin(); }
    int32_t operator[](size_t i) const { return begin()[i]; }
    void push_back(int32_t c) { Vec().push_back(c); }
    template <typename It>
    void insert(const_iterator at, It first, It last) {
        const auto offset = at - begin();
        Vec().insert(Vec().begin() + offset, first, last);
    }
    iterator erase(iterator first, iterator last) {
        if (first == last) return first;
        const auto offset = first - begin();
        Vec().erase(Vec().begin() + offset, Vec().begin() + (last - begin()));
        return begin() + offset;
    }
    void clear() { v_.reset(); }
    std::vector<int32_t> ToVector() const { return std::vector<int32_t>(begin(), end()); }
    bool operator==(const std::vector<int32_t>& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }

private:
    std::vector<int32_t>& Vec() {
        if (!v_) v_ = std::make_unique<std::vector<int32_t>>();
        return *v_;
    }
    std::unique_ptr<std::vector<int32_t>> v_;
};

struct ElementIndexEntry {
    int32_t id = 0;        // record number; 0 for records that were skipped
    int32_t parts_id = 0;  // parts record whose definition holds this record
    int32_t layer = 0;
    int32_t group = 0;  // layer group; 0 the sheet (kept at 32 bits)
    int32_t parent = 0;
    int32_t enclosing_parts = 0;
    int16_t kind = 0;  // type modulo 50; 0 for rasters that are not written
    int16_t set_kind = 0;
    ChildList children;
};

// One entry per record of the draft, in record-number order, and a writing
// order over them. The definition names the writing gives a few records are
// kept beside the entries, which stay small: a run holds one per record.
class ElementIndex {
public:
    void Reserve(int32_t n);
    // The entry of a record number; nullptr outside 1..Count().
    ElementIndexEntry* Entry(int32_t record);
    const ElementIndexEntry* Entry(int32_t record) const;
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
    // The entry at a position of the current order.
    ElementIndexEntry& At(int32_t position) { return entries_[order_[position] & 0xFFFFFFFFu]; }
    // 1 set rank, 2 fill areas first, 3 composite kinds, 4 layer group;
    // ties by record number. The same order twice sorts once; any other
    // number is only recorded.
    void Sort(int order);
    int CurrentOrder() const { return current_; }
    void Clear();
    // The definition name given to a record (empty when none).
    const std::string& LocName(int32_t record) const;
    void SetLocName(int32_t record, const std::string& name);

private:
    std::vector<ElementIndexEntry, RunArrayAllocator<ElementIndexEntry>> entries_;
    // Positions of the current order: each an entry's index in the low 32
    // bits, above them its sort key.
    std::vector<uint64_t, RunArrayAllocator<uint64_t>> order_;
    std::unordered_map<int32_t, std::string> loc_names_;
    int current_ = 0;
    int sorted_ = 0;  // the order order_ holds (0: record order)
};

// ---- registries ------------------------------------------------------------------------
struct LayerEntry {
    sxfgeom::TRNS system;
    int32_t number = 0;
    std::string name, comment;
    int32_t group = 0;
    int code = 0;
    int16_t colour = 0, by_layer = 0, display = 1;
    bool used = false, written = false;
};

struct LayerGroupEntry {
    sxfgeom::TRNS system;
    int32_t number = 0;
    std::string name;
    int kind = 1;  // sub-figure kind, 1 or 2
    bool defined = false;
};

struct ColourEntry {
    int red = 0, green = 0, blue = 0;
    int code = 0;
    int32_t key = 0;     // pen, negative paint number, or 0 for colours by number
    int16_t number = 0;  // colour number
    bool used = false, user = false;
};

struct WidthEntry {
    double width = 0;
    int code = 0;
    int32_t pen_key = 0;  // pen, or -1, -2, ... for widths registered by value
    int16_t index = 0;
    bool used = false, user = false;
    bool stand_in = false;  // the draft gives the pen no width: 0.13 mm stands in
};

struct FontEntry {
    int32_t font = 0;
    std::string face;
    int code = 0;
    bool used = false;
};

struct LineTypeEntry {
    int code = 0;
    std::string name;
    int32_t count = 0, number = 0;
    float pitch[10] = {};
    bool used = false;
};

// ---- fixed mappings ---------------------------------------------------------------------
// The predefined colour code (1..16) of an RGB, 0 when none; its name.
int PredefinedColourCode(int red, int green, int blue);
const char* PaletteName(int code);
bool IsPredefinedWidth(double width);
// The thinnest predefined width (millimetres), which stands in for widths
// that cannot be written.
constexpr double kThinnestWidth = 0.13;
extern const char* const kPredefinedLineTypeNames[15];
// Index 0..14 of a predefined line type the entry matches (count, number and
// pitches in hundredths).
bool MatchPredefinedLineType(const LineTypeEntry& e, int& index, std::string& name);
// Kind 1..15 of a [CAD_LINE] name (Japanese or SXF), 0 when none.
int LineTypeKind(const std::string& name);
// The predefined index used for an unnamed number in the simplified mode.
int EasyModeIndex(int32_t number);
void MapArrowType(int& code, double& size, uint8_t& replaced, double draft_size, int16_t draft_arrow);
std::string GetArrowName(int code);

// ---- pattern file ------------------------------------------------------------------------
struct PatternEntry {
    int16_t number = 0;
    unsigned char record[25] = {};
    int Kind() const { return record[0]; }
    double LineWidth() const;  // bytes 9..16; 0 when not finite
};

class PatternTable {
public:
    // Records of 25 bytes until a short read; a missing file gives no entries.
    void Load(const std::string& path);
    bool Get(int n, PatternEntry& out) const;
    size_t size() const { return entries_.size(); }

private:
    std::vector<PatternEntry> entries_;
};

// ---- unique names --------------------------------------------------------------------------
// Names given out in this run, compared by bytes.
class NameList {
public:
    // The base itself when unused, else base + "001", "002", ...
    std::string MakeUnique(const std::string& base);
    // Always base + the first free "%03d" number.
    std::string MakeNumbered(const std::string& base);
    bool Contains(const std::string& name) const { return names_.count(name) != 0; }
    // Gives a name back: MakeUnique hands it out again as a base; its
    // number, if it has one, is not given out again.
    void Release(const std::string& name) { names_.erase(name); }

private:
    std::unordered_set<std::string> names_;
    // Per base, the number below which every numbered name is taken or was
    // given back, so the first free number only grows.
    std::unordered_map<std::string, long> next_;
};
