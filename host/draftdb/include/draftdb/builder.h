// Sample drafts for tests, the host program and the benchmark: a draft with
// every primitive kind, its following elements, texts and extended data, and
// a text dump of any draft. Built only through the draft database's calls.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "draftdb/records.h"

namespace draftdb {

// The kinds the sample holds, in the order it writes them.
extern const int16_t kSampleKinds[];
extern const size_t kSampleKindCount;

// Fills an open, empty draft: header, mode block, leaf, layers, tables and
// `records` records (at least one of every kind; the list repeats to fill).
// Returns the number of records written.
int32_t BuildSample(DBCB& cb, int32_t records);
// Creates the draft file `path` holding the sample; 0 or a Result code.
int16_t WriteSample(std::string_view path, int32_t records);

// The sample followed by the cases the SXF converter treats specially: a
// line with line symbol 1, arcs through three points and by centre (both
// directions), full and partial ellipses, a three-point polyline noted as a
// small arc by an earlier SXF import, and a layer group whose x scale is
// twice its y scale holding a circle, an arc and two ellipses (one turned by
// 180 degrees). 0 or a Result code.
int16_t WriteSxfSample(std::string_view path);

// The name of a primitive kind ("line", "text", ...; kind taken mod 50).
const char* KindName(int16_t kind);
// Prints the draft's header, layers, attribute tables and records; returns
// 0 or the Result code of opening it.
int16_t Dump(std::string_view path, std::ostream& out);

}  // namespace draftdb
