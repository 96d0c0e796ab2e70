// The installation's symbol seats: the symbol seat ("SYMBSEAT.IDX" and
// "SYMBSEAT.DAT") and the line-symbol seat ("LSYMSEAT.IDX" and
// "LSYMSEAT.DAT"), read through the same operations under two prefixes, and
// a writer of seat files for new host roots and for tests.
//
// A seat holds, per symbol number, a name, two values (a symbol's base point;
// a line symbol's pattern width and height) and a list of simple primitives
// (point, line, arc through three points, circle) in the symbol's own
// coordinates. The index file has 4-byte records (int16 symbol number, 0 or
// negative for a deleted entry; int16 number of the symbol's header record in
// the data file), sorted by symbol number. The data file has 27-byte records:
// a header (name length, 16 name bytes, two 4-byte reals, int16 primitive
// count) followed by the symbol's primitive records. Little-endian; a partial
// record at the end of either file is ignored.
//
// The seat is never read in place: every open copies both files from the seat
// folder (drive kind 72, on the alternate drive of kind 11 when that is ready)
// into the seat work folder (kind 3, private to the process) and reads the
// copies. Each seat has one set of state: one open control block per seat at a
// time. Index entries that point to a negative or missing data record are
// ignored, as if absent.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#pragma pack(push, 1)
// The caller's seat control block.
struct SSCB {
    char ss_id[8];  // the seat name, padded with blanks
    int16_t sid;    // index record of the current symbol
    int16_t symno;  // current symbol number; -1 when there is none
    int32_t infad;  // the next data record to read
    int16_t count;  // primitives written through this block (writing only)
};
// A primitive record: kind 1 point (x, y), 2 line (start, end), 3 arc (start,
// a point on the arc, end), 4 circle (centre, radius in v[2]).
struct seat_prm_rec {
    int16_t kind;
    float v[6];
    uint8_t pad;
};
// A symbol's header record.
struct seat_head_rec {
    uint8_t namelen;
    char name[16];
    float x, y;
    int16_t count;
};
struct seat_idx_rec {
    int16_t symno;
    int16_t adres;
};
#pragma pack(pop)
static_assert(sizeof(SSCB) == 18 && sizeof(seat_prm_rec) == 27 && sizeof(seat_head_rec) == 27 &&
              sizeof(seat_idx_rec) == 4);

// The symbol seat. The name "********" or an empty name opens "SYMBSEAT";
// mode is 0 (read).
void SYMBSEAT_OPEN(SSCB& scb, std::string_view name, uint8_t mode);
// Finds a symbol and reads its header (name, the two values, the primitive
// count); scb then points at its first primitive. err is true (and scb and
// the outputs are untouched) when the seat does not hold it.
void SYMBSEAT_FIND(SSCB& scb, int16_t symno, std::string& name, double& x, double& y, int16_t& count,
                   bool& err);
// The next primitive of the symbol found (the caller reads exactly count);
// prim is untouched when there is no current symbol or no such record.
void SYMBSEAT_GETPRIM(SSCB& scb, seat_prm_rec& prim);
// Whether the seat holds symno (name := its name); a scan from the first symbol.
bool SYMBSEAT_GETNAME(SSCB& scb, int16_t symno, std::string& name);
void SYMBSEAT_CLOSE(SSCB& scb);

// The line-symbol seat: the same operations ("LSYMSEAT").
void LSYMSEAT_OPEN(SSCB& scb, std::string_view name, uint8_t mode);
void LSYMSEAT_FIND(SSCB& scb, int16_t symno, std::string& name, double& x, double& y, int16_t& count,
                   bool& err);
void LSYMSEAT_GETPRIM(SSCB& scb, seat_prm_rec& prim);
bool LSYMSEAT_GETNAME(SSCB& scb, int16_t symno, std::string& name);
void LSYMSEAT_CLOSE(SSCB& scb);

namespace seat {

// One symbol of a seat to write. A number of 0 or below is a deleted entry.
struct Entry {
    int16_t symno = 0;
    std::string name;  // CP932, at most 16 bytes
    float x = 0, y = 0;
    std::vector<seat_prm_rec> prims;
};

seat_prm_rec Point(float x, float y);
seat_prm_rec Line(float xs, float ys, float xe, float ye);
seat_prm_rec Arc(float xs, float ys, float xt, float yt, float xe, float ye);
seat_prm_rec Circle(float cx, float cy, float r);

// The bytes of the index and data files of a seat: the data records in the
// order given, the index sorted by symbol number (deleted entries first).
struct Files {
    std::string idx, dat;
};
Files MakeFiles(const std::vector<Entry>& entries);
// Writes "<folder><base>.IDX" and "<folder><base>.DAT" (folder a Windows-style
// path ending in a separator, base "SYMBSEAT" or "LSYMSEAT"), each replacing
// its file whole; false when either cannot be written.
bool WriteFiles(std::string_view folder, std::string_view base, const Files& files);

// The seats a new host root is given: a few survey symbols (12 among them)
// and line symbols (1 among them).
std::vector<Entry> DefaultSymbols();
std::vector<Entry> DefaultLineSymbols();
// Writes both default seats into the seat folder (kind 72) where a seat is
// missing; an existing seat is kept. False when one cannot be written.
bool WriteDefaultSeats();

}  // namespace seat
