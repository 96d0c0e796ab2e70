// The real-estate number file stand-in ("estate.txt" of the open binder's
// folder: lines "kind<TAB>record<TAB>number"), searched as the registration
// writers do, and MKFOOTTIBANZS, the binder data's address rewriter.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "win/types.h"

extern "C" {
// A search over the records of a kind; 0 when the file has none.
long FUDOFINDSTART(int kind);
// Copies the number of a record into buf (256 bytes); 0 when it has none.
int FUDOFINDID(long handle, int record, char* buf);
// Ends a search; harmless for handle 0.
void FUDOFINDEND(long handle);
// Deletes the numbers of `count` records (land-number handles) of a kind;
// every other line of the file is kept as it is. 1 when done (also when
// none was there), 0 when the file could not be read or written back.
int FUDODELETE(int kind, const DWORD* handles, int count);
// Rewrites an address in place into its registry form. The stand-in keeps
// the text as it is.
void MKFOOTTIBANZS(char* address, int mode);
}

namespace estatefile {
// Writes the file of a binder folder (Windows form): numbers by (kind, record).
bool Write(const std::string& binderFolder, const std::map<std::pair<int, int>, std::string>& numbers);
// Sets the numbers of records of a kind in the open binder's file and removes
// those of `drop`; every other line is kept. False (nothing written) for an
// empty number or one holding a tab or line break, or when the file cannot be
// read or written.
bool UpdateNumbers(int kind, const std::map<int, std::string>& set, const std::vector<int>& drop);
}  // namespace estatefile

// ---- the real-estate number editor's record files ----
// One record of the editor: 60 bytes, laid out as stored.
#pragma pack(push, 1)
struct FUDOREC {
    int32_t group;    // parcel-group (or building) number
    char name[42];    // full name, NUL-terminated
    char number[14];  // real-estate number, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(FUDOREC) == 60, "the record layout is the file's");

extern "C" {
// The stored records of a kind ("FUDO<kind>.DAT" in the open binder's
// folder): their count, 0 when there is no file or it is broken.
int FUDOFILELOAD_CNT(int kind);
// Reads the records into `records`, which holds the count FUDOFILELOAD_CNT
// gave last for the kind; returns the count read. A file that changed size
// since that count reads nothing (0), so the buffer is never overrun.
int FUDOFILELOAD(FUDOREC* records, int kind);
// Removes the file of a kind through the file layer; 1 when it is gone (or
// was never there), 0 when it could not be removed (a read-only file ...).
int FUDOFILEDELETE(int kind);
// Carries the stored numbers over to the new records of the same parcel: a
// new record takes the number of the stored record with its group number
// and name; when there is none (groups renumbered), of the one stored record
// of its name, if no other new record carries that name. Names are cut to
// their field, so two parcels may share one: a shared name carries nothing.
void FUDOMARGE(int storedCount, const FUDOREC* stored, int count, FUDOREC* records);
// Writes the records of a kind whole (a temporary file, then a rename); 1 on
// success, 0 when nothing was written. The numbers saved are also the ones
// the registration writers find (FUDOFINDID) for the records' numbers: a
// record with a number sets it, one whose stored number was cleared loses it,
// and the numbers of records the save does not name stay.
int FUDOFILESAVE(int count, const FUDOREC* records, int kind);
}

namespace estatefile {
// The record file's reader: "FUDO" and a 32-bit little-endian count, then
// the records. False for a short, long or oversized file (more than
// kMaxRecords records), with nothing put in `out`.
constexpr uint32_t kMaxRecords = 100000;
bool ParseRecords(const std::string& bytes, std::vector<FUDOREC>& out);
std::string RecordFilePath(int kind);  // Windows form
}  // namespace estatefile
