// The drawing the stand-in library holds between open and close: tables in
// call order, composite curves and figures with their members, and the sheet.
// Both file forms are written from it at close: SFC (feature comments) and P21
// (entity instances).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sfc_format.h"

namespace sxflib {

// One feature of a group: its record, the figure it places (empty if none)
// and, for a fill, its outer and inner curves by call code (the record lacks them).
struct Member {
    SfcRecord rec;
    std::string places;
    std::vector<int> curves;
};

// An assembly and the features written into it since its call: a composite
// curve (kind -1, name = its call code), a composite figure (kinds 1..4) or
// the sheet (kind 0).
struct Group {
    int kind = 0;
    std::string name;
    SfcRecord rec;
    std::vector<Member> members;
};

struct Drawing {
    std::string file_name;  // without folder
    std::string stamp;      // Y-M-DTh:m:s
    std::string author, organization, application;
    std::vector<SfcRecord> tables;
    std::vector<Group> groups;  // curves first, then figures in definition order
    std::optional<Group> sheet;
};

// The header lines both forms share, for the mode word "feature_mode" or "AP202_mode".
std::string ExchangeHeader(const Drawing& d, const char* mode);

// The whole P21 file of a drawing; counts the records written by SFC keyword
// into `kinds` and the entity instances into `instances`.
std::string P21Text(const Drawing& d, std::map<std::string, int>* kinds, int* instances);

}  // namespace sxflib
