// The symbol sheets of the symbol folder: the symbol sheet ("Symbseat": the
// shapes of symbols) and the line-symbol sheet ("Lsymseat": the strokes of
// line symbols). A sheet is a pair of record files, "<base>.idx" with 4-byte
// records (int16 symbol number, int16 position of the symbol's header record
// in the data file; numbers of 0 or below are free entries; sorted by number)
// and "<base>.dat" with 27-byte records (a header: name length, 16 name
// bytes, two single-precision values, int16 count of the primitive records
// that follow; then the primitives, handed out raw). Little-endian.
//
// The index is never loaded: a search reads the two bound records and one per
// halving step, and a one-entry cache answers a repeated number without any
// read. One sheet of each kind is open at a time; the caller's SymbolSheet
// cursor tells which symbol is current and which record comes next.
//
// The sheets come from outside, so nothing read is trusted: a short or failed
// read of a header means the symbol is not found and one of a primitive ends
// the symbol; a count is bounded by the records left in the data file; an
// index entry pointing outside the data file is skipped; a file of 32,768
// records or more (beyond the 16-bit positions) is refused at open.
#pragma once
#include <cstdint>
#include <string>

// The caller's cursor on an open sheet.
struct SymbolSheet {
    int32_t index_position = 0;  // index record of the current symbol
    int16_t number = -1;         // current symbol number; -1 = none
    int32_t next_record = 0;     // next data record to hand out
    int32_t records_left = 0;    // primitives of the current symbol not handed out yet
};

// A symbol's header record.
struct SymbolHeader {
    std::string name;  // at most 16 bytes
    double value1 = 0, value2 = 0;
    int16_t count = 0;  // primitives that follow, bounded by the file
};

constexpr size_t kSymbolRecordSize = 27;
constexpr int32_t kSymbolSheetMaxRecords = 32767;

// Opens "<base>.idx" and "<base>.dat" (an empty base or one starting with '*'
// means "SYMBSEAT" or "LSYMSEAT" in the current folder). mode 0 opens the
// files read-only, 2 for reading and writing. False (and nothing open) when
// either file is missing or cannot be opened, or holds too many records.
// The cursor is put on the first symbol of the index.
bool OpenSymbolSheet(SymbolSheet& cursor, const std::string& base, int mode);
bool OpenLineSymbolSheet(SymbolSheet& cursor, const std::string& base, int mode);
void CloseSymbolSheet(SymbolSheet& cursor);
void CloseLineSymbolSheet(SymbolSheet& cursor);

// Looks a symbol number up; true when found, with its header read and the
// cursor on its first primitive. When not found, the cursor and `header` are
// left as they were.
bool FindSymbol(SymbolSheet& cursor, int16_t number, SymbolHeader& header);
bool FindLineSymbol(SymbolSheet& cursor, int16_t number, SymbolHeader& header);

// Copies the next primitive record of the current symbol into `record` and
// advances; false (record untouched) when there is no current symbol, its
// count is used up or the read fails (which ends the symbol).
bool NextSymbolRecord(SymbolSheet& cursor, unsigned char (&record)[kSymbolRecordSize]);
bool NextLineSymbolRecord(SymbolSheet& cursor, unsigned char (&record)[kSymbolRecordSize]);

// Index records read since the sheet was opened (for the tests of the search).
int32_t SymbolSheetIndexReads();
int32_t LineSymbolSheetIndexReads();
