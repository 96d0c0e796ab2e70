// The system note's two maintenance commands on the system data's name and
// code tables: the adjustment of registration terms to the revised wording
// (command 1999) and the import of the legal-bureau list that online
// applications use (command 1998), with the bureau-list reader and parser.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

class TBCooNs;

namespace sysnote {

// Tables of the system data the commands touch.
inline constexpr int kBureauTable = 49;      // legal bureaus: code and name
inline constexpr int kPurposeTable = 51;     // registration purposes (land)
inline constexpr int kAttachmentTable = 52;  // attached documents (land)
inline constexpr int kUseTable = 62;         // building uses
inline constexpr int kStructureTable = 63;   // building structures
inline constexpr int kRoofTable = 64;        // roofs
// Bureau codes of online applications start here.
inline constexpr WORD kFirstOnlineCode = 100;
// A bureau name keeps at most this many bytes (cut at a character boundary).
inline constexpr size_t kBureauNameBytes = 127;
// A list line of more bytes than this (without its line end) is skipped whole.
inline constexpr size_t kBureauLineBytes = 1023;

struct BureauEntry {
    WORD code = 0;
    std::string name;  // CP932
};

// The tables' owner: the binder data itself when it is system data (type
// 100), else the system data it refers to; nullptr without either.
TBCooNs* SystemData(TBCooNs* bd);

// Renames the registration terms (forward: old to new; reverse: new to old)
// and appends the missing rows; purposeOnly stops after the purpose table.
// A table the system data lacks is skipped.
void AdjustRegistrationTerms(TBCooNs* sys, bool purposeOnly, bool forward);

// Parses a bureau list: the first line is a header; a line needs six comma
// separated fields, field 2 a code of 1 to 4 characters worth 100 or more,
// field 4 a non-empty name. The entries are appended and sorted by code.
// True when the list then holds an entry.
bool ParseLegalBureauText(std::vector<BureauEntry>& list, std::string_view text);
// The same on a file (Windows path); false when it cannot be read.
bool ParseLegalBureauCsv(std::vector<BureauEntry>& list, const std::string& path);

// Reads the bureau list: 1 from the support software's list, 2 from the
// local fallback list (host folder 10 "homukyo9.csv"), 0 when nothing was read.
int ReadLegalBureauList(std::vector<BureauEntry>& list);

// 1 when no row of the bureau table has a code of 100 or more, else 0.
int HasNoHighBureauCodes(TBCooNs* sys);

// Imports the bureau list into the bureau table: rows of a listed code are
// renamed, the other entries appended in code order. Returns the list's
// source (1 or 2), or 0 when nothing was read or there are no tables.
int ImportLegalBureauList(TBCooNs* sys);

// The commands' dialog sequences (owner: the note's window). The term
// adjustment runs in reverse while the Shift key is held down.
void RunTermAdjustment(HWND owner, TBCooNs* sys);
void RunBureauImport(HWND owner, TBCooNs* sys);

}  // namespace sysnote
