// The element index orders, the fixed mappings, the pattern file and the
// unique-name lists.
#include "sxf/SxfTables.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "win/files.h"
#include "win/sjis.h"

// ---- element index ---------------------------------------------------------------------

namespace {
// Requests of this size or more take the aligned path in RunArrayAlloc; smaller ones go to the
// ordinary operator new.
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kSmallPage = 4096;
}  // namespace

void* RunArrayAlloc(size_t bytes) {
    if (bytes < kHugePage) return ::operator new(bytes);
    // A tail that nearly fills a huge page gets a whole one.
    const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    // Worked: 3.6 MiB rounds up to 4 MiB, and the 0.4 MiB gap is within the 0.5 MiB allowed, so 4
    // MiB is taken. A 2.5 MiB request would leave a 1.5 MiB gap, so it is rounded only to the next
    // 4096-byte multiple.
    const size_t size = whole - bytes <= kHugePage / 4 ? whole : (bytes + kSmallPage - 1) / kSmallPage * kSmallPage;
    void* p = std::aligned_alloc(kHugePage, size);
    if (!p) throw std::bad_alloc();
    // Advice only: where the system has no huge pages to give, small ones serve.
    ::madvise(p, size / kHugePage * kHugePage, MADV_HUGEPAGE);
    return p;
}

// The caller must pass the same byte count given to RunArrayAlloc, since that count alone decides
// whether the block goes back through operator delete or free.
void RunArrayFree(void* p, size_t bytes) noexcept {
    if (bytes < kHugePage)
        ::operator delete(p);
    else
        std::free(p);
}

// Sizes the index to n default entries, or none when n is zero or negative. The order is laid out
// as the identity, so record i+1 sits at position i. Names and both order marks are dropped, so
// the next Sort with an order from 1 to 4 does its work.
void ElementIndex::Reserve(int32_t n) {
    entries_.clear();
    entries_.resize(n > 0 ? static_cast<size_t>(n) : 0);
    order_.resize(entries_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    loc_names_.clear();
    current_ = sorted_ = 0;
}

// Unlike Reserve, this leaves no entries at all.
void ElementIndex::Clear() {
    entries_.clear();
    order_.clear();
    loc_names_.clear();
    current_ = sorted_ = 0;
}

// Records without a name, out-of-range ones included, get a shared empty string that lives for the
// whole program, so the returned reference stays valid.
const std::string& ElementIndex::LocName(int32_t record) const {
    static const std::string kNone;
    auto it = loc_names_.find(record);
    return it == loc_names_.end() ? kNone : it->second;
}

// Names are kept only for records 1 to Count(). An empty name removes the record from the map
// instead of being stored.
void ElementIndex::SetLocName(int32_t record, const std::string& name) {
    if (!Entry(record)) return;
    if (name.empty())
        loc_names_.erase(record);
    else
        loc_names_[record] = name;
}

// Records are 1-based: record 1 is entries_[0], and 0, negatives and numbers past Count() give
// null.
ElementIndexEntry* ElementIndex::Entry(int32_t record) {
    if (record < 1 || record > Count()) return nullptr;
    return &entries_[static_cast<size_t>(record) - 1];
}

const ElementIndexEntry* ElementIndex::Entry(int32_t record) const {
    if (record < 1 || record > Count()) return nullptr;
    return &entries_[static_cast<size_t>(record) - 1];
}

namespace {

// Rank used by order 1: entries of kind 13 get 1 to 5 by set_kind, and any other kind or set_kind
// falls to 9, after all ranked ones.
int SetRank(const ElementIndexEntry& e) {
    if (e.kind != 13) return 9;
    switch (e.set_kind) {
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
            return 1;
        case 10:
            return 2;
        case 9:
            return 3;
        case 2:
            return 4;
        case 1:
            return 5;
        default:
            return 9;
    }
}

// Rank used by order 3: the six listed kinds take 1 to 6 in the listed sequence, and all others
// take 9.
int KindRank(const ElementIndexEntry& e) {
    switch (e.kind) {
        case 13:
            return 1;
        case 19:
            return 2;
        case 9:
            return 3;
        case 8:
            return 4;
        case 20:
            return 5;
        case 25:
            return 6;
        default:
            return 9;
    }
}

}  // namespace

// Fills order_ with packed values, the key in the high 32 bits and the entry index in the low 32,
// in ascending order. current_ records the last order asked for, and sorted_ the last one actually
// laid out.
void ElementIndex::Sort(int order) {
    if (order == current_) return;
    current_ = order;
    // Orders outside 1 to 4 are remembered in current_ but leave order_ as it was.
    if (order < 1 || order > 4) return;
    auto key = [order](const ElementIndexEntry& e) -> int64_t {
        switch (order) {
            case 1:
                return SetRank(e);
            case 2:
                // Order 2 puts kinds 16 and 29 first (key 0) and everything else after them (key
                // 1).
                return (e.kind == 16 || e.kind == 29) ? 0 : 1;
            case 3:
                return KindRank(e);
            default:
                return e.group;
        }
    };
    // Ties go in record-number order, the entries' own order: each entry's
    // key (a 32-bit value) and position make one number to sort by.
    auto packed = [&](size_t i) {
        // Subtracting INT32_MIN shifts keys so that unsigned order matches signed order. Key -1
        // becomes 0x7FFFFFFF and key 0 becomes 0x80000000, so negative groups still sort first.
        const auto k = static_cast<uint32_t>(static_cast<int64_t>(key(entries_[i])) - INT32_MIN);
        return (uint64_t{k} << 32) | i;
    };
    // The order asked for again while the entries keep their keys (the sheet
    // asks for the layer-group order after the sub-figures): it stands.
    if (order == sorted_ && std::all_of(order_.begin(), order_.end(),
                                        [&](uint64_t p) { return packed(p & 0xFFFFFFFFu) == p; }))
        return;
    sorted_ = order;
    // Group keys can be any 32-bit value, so order 4 needs a full comparison sort. The index in
    // the low bits already breaks ties.
    if (order == 4) {
        for (size_t i = 0; i < entries_.size(); ++i) order_[i] = packed(i);
        std::sort(order_.begin(), order_.end());
        return;
    }
    // The other orders' keys are ranks 0 to 9: each entry goes straight to
    // its place, after the entries of lower ranks and those of its rank
    // before it.
    constexpr int kRanks = 10;
    // start[r+1] first counts the entries of rank r. The prefix sums then turn start[r] into the
    // first slot of rank r.
    size_t start[kRanks + 1] = {};
    for (const ElementIndexEntry& e : entries_) ++start[key(e) + 1];
    for (int r = 0; r < kRanks; ++r) start[r + 1] += start[r];
    // Worked: ranks 5, 1, 5 for entries 0, 1, 2 give start[1]=0 and start[5]=1 after the sums.
    // Entry 1 goes to slot 0, and entries 0 and 2 go to slots 1 and 2, keeping record order within
    // rank 5.
    for (size_t i = 0; i < entries_.size(); ++i) order_[start[key(entries_[i])]++] = packed(i);
}

// ---- fixed mappings ----------------------------------------------------------------------

namespace {

// Each colour carries two RGB rows, and a colour matches if either row matches.
struct PaletteRow {
    const char* name;
    int rgb[2][3];
};
constexpr PaletteRow kPalette[16] = {
    {"black", {{0, 0, 0}, {0, 0, 0}}},
    {"red", {{255, 0, 0}, {255, 0, 0}}},
    {"green", {{0, 255, 0}, {0, 255, 0}}},
    {"blue", {{0, 0, 255}, {0, 0, 255}}},
    {"yellow", {{255, 255, 0}, {255, 255, 0}}},
    {"magenta", {{255, 0, 255}, {255, 0, 255}}},
    {"cyan", {{0, 255, 255}, {0, 255, 255}}},
    {"white", {{255, 255, 255}, {255, 255, 255}}},
    {"deeppink", {{192, 0, 128}, {168, 0, 115}}},
    {"brown", {{192, 128, 64}, {205, 137, 0}}},
    {"orange", {{255, 128, 0}, {255, 115, 0}}},
    {"lightgreen", {{128, 192, 128}, {137, 205, 137}}},
    {"lightblue", {{0, 128, 255}, {0, 115, 255}}},
    {"lavender", {{128, 64, 255}, {115, 0, 255}}},
    {"lightgray", {{192, 192, 192}, {204, 204, 204}}},
    {"darkgray", {{128, 128, 128}, {127, 127, 127}}},
};

constexpr double kWidths[9] = {0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1, 1.4, 2};

struct LinePattern {
    int count;
    double pitch[10];
};
// Row i holds the pitch count and pitch values of predefined line type i. Row 0 is continuous and
// has no pitches.
constexpr LinePattern kLinePatterns[15] = {
    {0, {}},
    {2, {6, 1.5}},
    {2, {6, 6}},
    {4, {12, 1.5, 0.25, 1.5}},
    {6, {12, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {8, {12, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {2, {0.25, 1.5}},
    {4, {12, 1.5, 3.5, 1.5}},
    {6, {12, 1.5, 3.5, 1.5, 3.5, 1.5}},
    {4, {6, 1.5, 0.25, 1.5}},
    {6, {6, 1.5, 6, 1.5, 0.25, 1.5}},
    {6, {6, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {8, {6, 1.5, 6, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {8, {6, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
    {10, {6, 1.5, 6, 1.5, 0.25, 1.5, 0.25, 1.5, 0.25, 1.5}},
};

// Kept in the same index order as kPredefinedLineTypeNames, so LineTypeKind can accept a name from
// either list.
constexpr const char* kJapaneseLineTypeNames[15] = {
    "実線",    "破線",      "跳び破線",   "1点長鎖線", "2点長鎖線",  "3点長鎖線", "点線",       "1点鎖線",
    "2点鎖線", "1点短鎖線", "1点2短鎖線", "2点短鎖線", "2点2短鎖線", "3点短鎖線", "3点2短鎖線",
};

}  // namespace

const char* const kPredefinedLineTypeNames[15] = {"continuous",
                                                  "dashed",
                                                  "dashed spaced",
                                                  "long dashed dotted",
                                                  "long dashed double-dotted",
                                                  "long dashed triplicate-dotted",
                                                  "dotted",
                                                  "chain",
                                                  "chain double dash",
                                                  "dashed dotted",
                                                  "double-dashed dotted",
                                                  "dashed double-dotted",
                                                  "double-dashed double-dotted",
                                                  "dashed triplicate-dotted",
                                                  "double-dashed triplicate-dotted"};

// Scans the 16 colours in table order and returns the 1-based code of the first one with an RGB
// row equal to the triple, or 0 if none matches. For example, (168, 0, 115) matches the second row
// of "deeppink", giving code 9.
int PredefinedColourCode(int red, int green, int blue) {
    for (int i = 0; i < 16; ++i) {
        for (const auto& rgb : kPalette[i].rgb) {
            if (rgb[0] == red && rgb[1] == green && rgb[2] == blue) return i + 1;
        }
    }
    return 0;
}

// Codes outside 1 to 16 give an empty string rather than null.
const char* PaletteName(int code) { return code >= 1 && code <= 16 ? kPalette[code - 1].name : ""; }

// A width counts as predefined when it is within 1e-7 of one of the nine table widths, so values
// that differ only by rounding still match.
bool IsPredefinedWidth(double width) {
    for (double w : kWidths) {
        if (std::fabs(w - width) <= 0.0000001) return true;
    }
    return false;
}

// index is 0-based into the name table. A pattern with no pitches is taken as continuous for
// number 0 and dotted for number 1. Otherwise rows 1 to 14 are tried in order, and the first with
// the same count and RoundedEqual pitches wins. On failure, index and name are left untouched.
bool MatchPredefinedLineType(const LineTypeEntry& e, int& index, std::string& name) {
    if (e.count == 0 && (e.number == 0 || e.number == 1)) {
        index = e.number == 0 ? 0 : 6;
        name = kPredefinedLineTypeNames[index];
        return true;
    }
    for (int i = 1; i < 15; ++i) {
        const LinePattern& p = kLinePatterns[i];
        if (p.count != e.count) continue;
        bool same = true;
        // Only the first p.count pitches are compared, so anything past the count in e.pitch is
        // ignored.
        for (int k = 0; k < p.count && same; ++k) same = sxfgeom::RoundedEqual(e.pitch[k], p.pitch[k]);
        if (same) {
            index = i;
            name = kPredefinedLineTypeNames[i];
            return true;
        }
    }
    return false;
}

// Returns 1 to 15, one more than the table index, for either the Japanese or the English name, and
// 0 when neither matches. The comparison is exact.
int LineTypeKind(const std::string& name) {
    for (int i = 0; i < 15; ++i) {
        if (name == kJapaneseLineTypeNames[i] || name == kPredefinedLineTypeNames[i]) return i + 1;
    }
    return 0;
}

// Maps a numbered line type to a 0-based index into kPredefinedLineTypeNames. Every number outside
// 0 to 5, negatives included, lands on the last entry.
int EasyModeIndex(int32_t number) {
    switch (number) {
        case 0:
            return 0;  // continuous
        case 1:
            return 6;  // dotted
        case 2:
            return 1;  // dashed
        case 3:
            return 9;  // dashed dotted
        case 4:
            return 8;  // chain double dash
        case 5:
            return 13;  // dashed triplicate-dotted
        default:
            return 14;  // double-dashed triplicate-dotted
    }
}

// Gives the arrow code, the size as s times the row's factor, and a flag for whether the arrow was
// replaced. For example, arrow 2 with s = 10 gives code 3, size 4 and replaced 0.
void MapArrowType(int& code, double& size, uint8_t& replaced, double s, int16_t arrow) {
    constexpr double kSmall = 0.13333333333333333, kMid = 0.2857142857142857, kLarge = 0.4;
    struct Row {
        int code;
        double factor;
        bool replaced;
    };
    static constexpr Row kRows[18] = {
        {0, 0, false},      {10, kMid, true},   {3, kLarge, false}, {9, kSmall, false}, {11, kSmall, false},
        {9, kSmall, true},  {11, kSmall, true}, {11, kSmall, true}, {11, kSmall, true}, {3, kLarge, true},
        {1, kSmall, false}, {2, kLarge, false}, {4, kLarge, false}, {5, kLarge, false}, {6, kSmall, false},
        {7, kLarge, false}, {8, kMid, false},   {10, kMid, false},
    };
    replaced = 0;
    // Arrows outside 0 to 17 are treated like row 5: code 9, the small factor, and flagged as
    // replaced.
    Row r = arrow >= 0 && arrow <= 17 ? kRows[arrow] : Row{9, kSmall, true};
    code = r.code;
    size = s * r.factor;
    replaced = r.replaced ? 1 : 0;
}

// Covers the codes MapArrowType gives: 1 to 11 name an arrow, and 0 or anything else gives an
// empty string.
std::string GetArrowName(int code) {
    static constexpr const char* kNames[11] = {
        "blanked arrow", "blanked box",  "blanked dot",   "dimension origin",
        "filled box",    "filled arrow", "filled dot",    "integral symbol",
        "open arrow",    "slash",        "unfilled arrow"};
    return code >= 1 && code <= 11 ? kNames[code - 1] : "";
}

// ---- pattern file ----------------------------------------------------------------------------

double PatternEntry::LineWidth() const {
    // The width sits as an 8-byte double at byte 9 of the raw record, where it may not be aligned,
    // so it is copied out. NaN or infinite bytes read as 0.
    double w = 0;
    std::memcpy(&w, record + 9, sizeof w);
    return std::isfinite(w) ? w : 0;
}

// Reads fixed-size records one after another and numbers them 1, 2, 3 in file order. The table is
// emptied first, so an empty path or an unopenable file leaves it empty. A trailing piece smaller
// than one record is dropped.
void PatternTable::Load(const std::string& path) {
    entries_.clear();
    if (path.empty()) return;
    std::ifstream in(win::MapPath(path), std::ios::binary);
    if (!in) return;
    PatternEntry e;
    while (in.read(reinterpret_cast<char*>(e.record), sizeof e.record) && in.gcount() == sizeof e.record) {
        // Stops at INT16_MAX entries so that every number from 1 to 32767 fits the int16_t field.
        if (entries_.size() >= INT16_MAX) break;  // numbers are 16-bit
        e.number = static_cast<int16_t>(entries_.size() + 1);
        entries_.push_back(e);
    }
}

// n is 1-based. Outside 1 to the table size, out gets a default entry carrying n as its number,
// and false is returned.
bool PatternTable::Get(int n, PatternEntry& out) const {
    if (n < 1 || static_cast<size_t>(n) > entries_.size()) {
        out = PatternEntry{};
        out.number = static_cast<int16_t>(n);
        return false;
    }
    out = entries_[static_cast<size_t>(n) - 1];
    return true;
}

// ---- unique names ------------------------------------------------------------------------------

namespace {
// Names go into 256-byte fields: the base is cut (on a character boundary)
// before a suffix is added, so the name given out is the name written.
constexpr size_t kNameBytes = 256;
}  // namespace

// A fresh name is returned as is after its base is cut to 256 bytes. A taken name goes to
// MakeNumbered with the uncut base, so the suffix counter is keyed by the full base.
std::string NameList::MakeUnique(const std::string& base) {
    std::string b = sjis::Cut(base, kNameBytes);
    if (!names_.count(b)) {
        names_.insert(b);
        return b;
    }
    return MakeNumbered(base);
}

std::string NameList::MakeNumbered(const std::string& base) {
    // next_ keeps, per base, the suffix after the last one handed out, so a later clash starts
    // there rather than at 1. A new base starts at 0, which is raised to 1.
    long& next = next_[base];
    std::string cut;  // the base cut for suffixes of cut_for digits
    size_t cut_for = 0;
    for (long n = std::max(next, 1L);; ++n) {
        char suffix[24];
        // %03ld pads to at least three digits: 1 becomes "001" and 1000 becomes "1000". That extra
        // digit makes the base get cut again, to 252 bytes.
        std::snprintf(suffix, sizeof suffix, "%03ld", n);
        const size_t digits = std::strlen(suffix);
        if (digits != cut_for) {
            cut = sjis::Cut(base, kNameBytes - digits);
            cut_for = digits;
        }
        // Worked: with "wall" and "wall001" both taken, n=1 fails, n=2 gives "wall002", and next
        // becomes 3.
        std::string name = cut + suffix;
        // Names from MakeUnique and MakeNumbered share names_, so the loop keeps going past
        // suffixed names already in use.
        if (names_.insert(name).second) {
            next = n + 1;
            return name;
        }
    }
}

// Kinds whose records carry a layer, colour, line type and width.
bool HasLineAttributes(int16_t k) {
    switch (k) {
        case 2:
        case 3:
        case 4:
        case 6:
        case 10:
        case 11:
        case 12:
        case 16:
        case 17:
        case 18:
        case 26:
        case 27:
        case 29:
        case 30:
        case 31:
            return true;
        default:
            return false;
    }
}
