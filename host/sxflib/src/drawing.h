// The drawing the stand-in library holds between open and close: tables in
// call order, composite curves and figures with their members, and the sheet,
// every record packed in one store. Both file forms are written from it at
// close, straight into the file: SFC (feature comments) and P21 (entity
// instances).
#pragma once
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sfc_format.h"

namespace sxflib {

// One feature of a group: its record, the figure it places (an index into
// Drawing::figures, -1 if none), whether it names curves (a fill), and
// whether it was left out at close.
struct Member {
    const char* rec = nullptr;
    int places = -1;
    bool fill = false;
    bool dropped = false;
};

// An assembly and the features written into it since its call: a composite
// curve (kind -1, with its call code), a composite figure (kinds 1..4, with
// its index among the figures) or the sheet (kind 0). Its members are
// Drawing::members[first, end): features go to the assembly called last.
struct Group {
    int kind = 0;
    int code = 0;
    int figure = -1;
    const char* rec = nullptr;
    size_t first = 0, end = 0;
    bool dropped = false;
};

// A defined composite figure: its name, kind and how often it was placed.
struct Figure {
    std::string name;
    int kind = 0;
    int placements = 0;
};

struct Drawing {
    std::string file_name;  // without folder
    std::string stamp;      // Y-M-DTh:m:s
    std::string author, organization, application;
    RecordStore store;
    std::vector<const char*> tables;
    // Grown by blocks: what was added stays where it is and is never copied.
    std::deque<Member> members;
    std::deque<Group> groups;  // curves and figures in call order
    std::vector<Figure> figures;
    std::optional<Group> sheet;
};

// The header lines both forms share, for the mode word "feature_mode" or "AP202_mode".
std::string ExchangeHeader(const Drawing& d, const char* mode);

// The whole P21 file of a drawing into `out`, curves before figures (so that
// the file's curve ordinals and assembly codes agree), groups left out at
// close passed over; counts the records written by SFC keyword into `kinds`
// and the entity instances into `instances`.
void WriteP21(const Drawing& d, Sink& out, std::map<std::string, int>* kinds, int* instances);

}  // namespace sxflib
