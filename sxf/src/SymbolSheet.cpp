// The symbol sheet reader: two record files per sheet, searched by number
// with a binary search over the index file and a one-entry cache.
#include "sxf/SymbolSheet.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "win/files.h"

namespace {

// Each index record is two 16-bit fields: the symbol number and the data-file position of its
// header record.
constexpr long kIndexRecordSize = 4;
constexpr long kDataRecordSize = static_cast<long>(kSymbolRecordSize);

// Filled by ReadIndex from the raw bytes in the machine's byte order.
struct IndexRecord {
    int16_t number = 0;
    int16_t header = 0;
};

// The state of one sheet kind for the whole run.
struct SheetFiles {
    // Used when Open gets an empty base or one starting with '*'.
    const char* default_name;
    FILE* index = nullptr;
    FILE* data = nullptr;
    // -1 when the file holds no whole record.
    int32_t last_index = -1;  // last record position of each file
    int32_t last_data = -1;
    // Equals last_index + 1 when no entry has a positive number, which makes Search return false
    // at once.
    int32_t first_valid = 0;  // first index position with a number above 0
    // The one-entry cache keeps the index record and position of the last symbol Find read. Search
    // answers a repeated number from it without any file reads.
    bool cached = false;
    int32_t cache_position = 0;
    IndexRecord cache_record;
    // Counts index reads since the last Open, failed ones included. The opening scan is not
    // counted.
    int32_t index_reads = 0;

    void Close() {
        if (index) std::fclose(index);
        if (data) std::fclose(data);
        index = data = nullptr;
    }
};

// One shared state per sheet kind, so opening a sheet again closes and replaces the previous one
// of that kind.
SheetFiles g_symbols{"SYMBSEAT"};
SheetFiles g_line_symbols{"LSYMSEAT"};

// The size of a file in bytes (0 when it cannot be told).
long FileSize(FILE* f) {
    // Leaves the file positioned at its end. ReadRecordAt seeks before every read, so later reads
    // are unaffected.
    if (!f || std::fseek(f, 0, SEEK_END) != 0) return 0;
    long n = std::ftell(f);
    return n < 0 ? 0 : n;
}

// Reads exactly one record at `position`; false on a short or failed read.
bool ReadRecordAt(FILE* f, int32_t position, long size, void* out) {
    if (!f || position < 0) return false;
    if (std::fseek(f, static_cast<long>(position) * size, SEEK_SET) != 0) return false;
    return std::fread(out, 1, static_cast<size_t>(size), f) == static_cast<size_t>(size);
}

bool ReadIndex(SheetFiles& s, int32_t position, IndexRecord& out) {
    unsigned char b[kIndexRecordSize];
    ++s.index_reads;
    // Positions past the last whole record fail without touching the file.
    if (position > s.last_index || !ReadRecordAt(s.index, position, kIndexRecordSize, b)) return false;
    std::memcpy(&out.number, b, 2);
    std::memcpy(&out.header, b + 2, 2);
    return true;
}

// Needs both the .idx and the .dat file. Mode 2 opens them for update and any other mode
// read-only. On any failure nothing stays open, and the previous sheet of this kind is already
// closed.
bool Open(SheetFiles& s, SymbolSheet& cursor, const std::string& base, int mode) {
    s.Close();
    s.last_index = s.last_data = -1;
    s.cached = false;
    s.index_reads = 0;
    std::string name = base.empty() || base[0] == '*' ? std::string(s.default_name) : base;
    const char* how = mode == 2 ? "r+b" : "rb";
    FILE* index = win::OpenFile(name + ".idx", how);
    FILE* data = index ? win::OpenFile(name + ".dat", how) : nullptr;
    if (!index || !data) {
        if (index) std::fclose(index);
        return false;
    }
    // Trailing bytes short of a whole record are not counted.
    long index_records = FileSize(index) / kIndexRecordSize;
    long data_records = FileSize(data) / kDataRecordSize;
    // Positions are 16-bit in the files: a larger file cannot be addressed.
    if (index_records > kSymbolSheetMaxRecords || data_records > kSymbolSheetMaxRecords) {
        std::fclose(index);
        std::fclose(data);
        return false;
    }
    s.index = index;
    s.data = data;
    s.last_index = static_cast<int32_t>(index_records) - 1;
    s.last_data = static_cast<int32_t>(data_records) - 1;
    // The cursor goes onto the first symbol: free entries at the start are passed.
    cursor = SymbolSheet{};
    s.first_valid = s.last_index + 1;
    IndexRecord r;
    // Scans from the start for the first positive number and points the cursor at it, with
    // next_record holding that entry's header position.
    for (int32_t i = 0; i <= s.last_index; ++i) {
        if (!ReadIndex(s, i, r)) break;
        if (r.number > 0) {
            s.first_valid = i;
            cursor.index_position = i;
            cursor.number = r.number;
            cursor.next_record = r.header;
            break;
        }
    }
    // If no positive number was found and the number is still -1, the position goes one past the
    // last index record.
    if (cursor.number == -1) cursor.index_position = s.last_index + 1;
    // Zeroed so that the scan's reads are not counted.
    s.index_reads = 0;
    return true;
}

// The binary search; true with the position and record of `number`.
bool Search(SheetFiles& s, int16_t number, int32_t& position, IndexRecord& found) {
    // Assumes index numbers rise with position from first_valid on. Numbers below 1 and a sheet
    // with no valid entry fail at once.
    if (!s.index || s.first_valid > s.last_index || number < 1) return false;
    if (s.cached && s.cache_record.number == number) {
        position = s.cache_position;
        found = s.cache_record;
        return true;
    }
    int32_t low = s.first_valid, high = s.last_index;
    IndexRecord lr, hr;
    if (!ReadIndex(s, low, lr) || !ReadIndex(s, high, hr)) return false;
    // Numbers outside the range of the first and last valid entries are rejected after just two
    // reads.
    if (lr.number > number || number > hr.number) return false;
    // lr always holds the record at low, and the loop narrows to the first position whose number
    // is not below the target.
    while (low < high) {
        int32_t middle = (low + high) / 2;
        IndexRecord mr;
        if (!ReadIndex(s, middle, mr)) return false;
        if (number > mr.number) {
            low = middle + 1;
            if (!ReadIndex(s, low, lr)) return false;
        } else {
            high = middle;
            hr = mr;
        }
    }
    // Worked: with numbers 2, 5, 7, 9 at positions 1 to 4, searching for 7 reads middle 2 (number
    // 5), so low becomes 3 (number 7). Middle 3 then holds 7, so high becomes 3, the loop ends at
    // position 3, and the number matches.
    if (lr.number != number) return false;
    position = low;
    found = lr;
    return true;
}

bool Find(SheetFiles& s, SymbolSheet& cursor, int16_t number, SymbolHeader& header) {
    int32_t position = 0;
    IndexRecord r;
    if (!Search(s, number, position, r)) return false;
    // A header position outside the data file is a broken entry.
    if (r.header < 0 || r.header > s.last_data) return false;
    unsigned char b[kDataRecordSize];
    // The cache is set only after the header record is read, so a failed read leaves the earlier
    // cache in place.
    if (!ReadRecordAt(s.data, r.header, kDataRecordSize, b)) return false;
    s.cached = true;
    s.cache_position = position;
    s.cache_record = r;
    // Byte 0 gives the name length, capped at the 16 name bytes that follow. The two floats sit at
    // bytes 17 and 21, and the 16-bit count at byte 25.
    size_t length = std::min<size_t>(b[0], 16);
    header.name.assign(reinterpret_cast<const char*>(b + 1), length);
    float v1 = 0, v2 = 0;
    int16_t count = 0;
    std::memcpy(&v1, b + 17, 4);
    std::memcpy(&v2, b + 21, 4);
    std::memcpy(&count, b + 25, 2);
    header.value1 = v1;
    header.value2 = v2;
    // Never more primitives than the records that follow the header.
    int32_t left = s.last_data - r.header;
    header.count = static_cast<int16_t>(std::clamp<int32_t>(count, 0, left));
    cursor.index_position = position;
    cursor.number = r.number;
    // The cursor moves to the record after the header, ready for Next to hand out header.count
    // records.
    cursor.next_record = r.header + 1;
    cursor.records_left = header.count;
    return true;
}

bool Next(SheetFiles& s, SymbolSheet& cursor, unsigned char (&record)[kSymbolRecordSize]) {
    // Fails on a cursor whose number is -1, as the Close functions leave it, or one with no
    // records left.
    if (cursor.number == -1 || cursor.records_left <= 0) return false;
    unsigned char b[kDataRecordSize];
    if (!ReadRecordAt(s.data, cursor.next_record, kDataRecordSize, b)) {
        // A failed read ends the symbol, so later calls stop without reading again.
        cursor.records_left = 0;
        return false;
    }
    std::memcpy(record, b, sizeof b);
    ++cursor.next_record;
    --cursor.records_left;
    return true;
}

}  // namespace

bool OpenSymbolSheet(SymbolSheet& cursor, const std::string& base, int mode) {
    return Open(g_symbols, cursor, base, mode);
}
bool OpenLineSymbolSheet(SymbolSheet& cursor, const std::string& base, int mode) {
    return Open(g_line_symbols, cursor, base, mode);
}
// Closes the files and marks the cursor so that Next refuses it. Search also fails while the index
// file is closed.
void CloseSymbolSheet(SymbolSheet& cursor) {
    g_symbols.Close();
    cursor.number = -1;
}
void CloseLineSymbolSheet(SymbolSheet& cursor) {
    g_line_symbols.Close();
    cursor.number = -1;
}
bool FindSymbol(SymbolSheet& cursor, int16_t number, SymbolHeader& header) {
    return Find(g_symbols, cursor, number, header);
}
bool FindLineSymbol(SymbolSheet& cursor, int16_t number, SymbolHeader& header) {
    return Find(g_line_symbols, cursor, number, header);
}
bool NextSymbolRecord(SymbolSheet& cursor, unsigned char (&record)[kSymbolRecordSize]) {
    return Next(g_symbols, cursor, record);
}
bool NextLineSymbolRecord(SymbolSheet& cursor, unsigned char (&record)[kSymbolRecordSize]) {
    return Next(g_line_symbols, cursor, record);
}
// Reports the index reads made since the last open, showing how many index records the searches
// have touched.
int32_t SymbolSheetIndexReads() { return g_symbols.index_reads; }
int32_t LineSymbolSheetIndexReads() { return g_line_symbols.index_reads; }
