// Writing seat files: the bytes of a seat from a list of symbols, and the
// default seats of a new host root.
#include <algorithm>
#include <cstring>

#include "drfcnv/seat.h"
#include "drivecheck/drivecheck.h"
#include "filesvc/filesvc.h"
#include "win/files.h"

namespace seat {

namespace {

// Copies at most six values into the record, and any slots left over stay zero. For example,
// Circle passes three values, so v[3] to v[5] are 0. Values past the sixth are dropped.
seat_prm_rec Prim(int16_t kind, std::initializer_list<float> v) {
    seat_prm_rec p{};
    p.kind = kind;
    float values[6] = {};
    std::copy(v.begin(), v.begin() + std::min<size_t>(v.size(), 6), values);
    std::memcpy(p.v, values, sizeof values);  // the record is packed
    return p;
}

// Appends the record's raw in-memory bytes. Because the records are packed, each one adds exactly
// sizeof rec bytes (27 for data records, 4 for index records) with no padding.
template <typename T>
void Append(std::string& out, const T& rec) {
    out.append(reinterpret_cast<const char*>(&rec), sizeof rec);
}

}  // namespace

seat_prm_rec Point(float x, float y) { return Prim(1, {x, y}); }
seat_prm_rec Line(float xs, float ys, float xe, float ye) { return Prim(2, {xs, ys, xe, ye}); }
seat_prm_rec Arc(float xs, float ys, float xt, float yt, float xe, float ye) {
    return Prim(3, {xs, ys, xt, yt, xe, ye});
}
seat_prm_rec Circle(float cx, float cy, float r) { return Prim(4, {cx, cy, r}); }

// record counts 27-byte data records, and each entry uses one header plus its primitives. Example:
// entries with 4 and 3 primitives get headers at records 0 and 5, and the file holds 9 records.
Files MakeFiles(const std::vector<Entry>& entries) {
    Files f;
    std::vector<seat_idx_rec> index;
    int32_t record = 0;
    for (const Entry& e : entries) {
        index.push_back({e.symno, static_cast<int16_t>(record)});
        seat_head_rec h{};
        // Names longer than the 16-byte field are cut to 16 bytes; namelen tells the reader how
        // many bytes are used.
        h.namelen = static_cast<uint8_t>(std::min<size_t>(e.name.size(), sizeof h.name));
        std::memcpy(h.name, e.name.data(), h.namelen);
        h.x = e.x;
        h.y = e.y;
        h.count = static_cast<int16_t>(e.prims.size());
        Append(f.dat, h);
        for (const seat_prm_rec& p : e.prims) Append(f.dat, p);
        record += 1 + static_cast<int32_t>(e.prims.size());
    }
    // Deleted entries (number 0 or below) share key 0 and sort first, keeping their given order
    // because the comparator never orders two of them. Used entries follow in ascending number,
    // and duplicates keep their input order. Find's binary search depends on this order.
    std::stable_sort(index.begin(), index.end(), [](const seat_idx_rec& a, const seat_idx_rec& b) {
        const int ka = a.symno <= 0 ? 0 : 1, kb = b.symno <= 0 ? 0 : 1;
        return ka != kb ? ka < kb : (ka == 1 && a.symno < b.symno);
    });
    for (const seat_idx_rec& r : index) Append(f.idx, r);
    return f;
}

// The data file is written first. If it fails, && skips the index, so no new index points into a
// data file that was not written.
bool WriteFiles(std::string_view folder, std::string_view base, const Files& files) {
    const std::string stem = std::string(folder) + std::string(base);
    return win::WriteFileAtomic(stem + ".DAT", files.dat) && win::WriteFileAtomic(stem + ".IDX", files.idx);
}

std::vector<Entry> DefaultSymbols() {
    return {
        {3,
         "三角点",
         0,
         0,
         {Circle(0, 0, 1.5f), Line(-1.5f, 0, 1.5f, 0), Line(0, -1.5f, 0, 1.5f), Point(0, 0)}},
        {7, "水準点", 0, 0, {Line(-1, -1, 1, -1), Line(1, -1, 0, 1), Line(0, 1, -1, -1)}},
        {12,
         "境界杭",
         0,
         0,
         {Circle(0, 0, 1), Arc(1, 0, 0, 1, -0.6f, -0.8f), Line(-1, 0, 1, 0), Point(0, 0)}},
    };
}

std::vector<Entry> DefaultLineSymbols() {
    return {
        {1, "柵", 5, 1, {Line(1, 0, 4, 0), Line(2.5f, 0, 2.5f, 1), Point(3, 0)}},
        {2, "生垣", 3, 1, {Arc(0, 0, 1.5f, 1, 3, 0), Circle(1.5f, 0, 0.5f)}},
    };
}

// A seat is skipped only when both of its files exist; if only one exists, both are rewritten.
// WriteFiles runs before "&& ok", so a failure on the first seat still lets the second one be
// written.
bool WriteDefaultSeats() {
    std::string folder;
    DRIVETESTDIRECTORY(72, folder);
    bool ok = true;
    const struct {
        const char* base;
        std::vector<Entry> entries;
    } seats[] = {{"SYMBSEAT", DefaultSymbols()}, {"LSYMSEAT", DefaultLineSymbols()}};
    for (const auto& s : seats) {
        const std::string stem = folder + s.base;
        if (L_FSTAT(stem + ".IDX") && L_FSTAT(stem + ".DAT")) continue;
        ok = WriteFiles(folder, s.base, MakeFiles(s.entries)) && ok;
    }
    return ok;
}

}  // namespace seat
