// The helpers of the insert explosion and the hatched-area hand-off of module
// DBUTL (INSERT_BREAKDOWN and FILL2_BREAKDOWN themselves are declared in
// primsplit/explode.h). Records are read through copies of the control block
// and written at the end of the draft through the caller's.
#pragma once
#include <cstdint>

#include "draftdb/records.h"
#include "primsplit/votrans.h"

namespace primsplit {
// Nested inserts deeper than this (counting the walk's own insert) cannot be
// exploded; it matches the transform stack's depth. A definition met again
// inside its own explosion (an insert of itself, directly or through others)
// cannot be exploded either.
constexpr int kMaxInsertDepth = 16;
// The hatched-area worker takes at most this many further area numbers.
constexpr int kMaxFurtherAreas = 64;
// Hatch data (extended data -6) of a hatched area.
constexpr int32_t kHatchDataSize = 141;
constexpr int16_t kPatternHatch = 300;
// Output limit of one breakdown. The draft is held in memory, so what runs
// out on a hostile draft (nested definitions that multiply their members at
// every level) is the room for the records the explosions append. Every
// record appended by the explosions of one breakdown counts, with its bytes:
// at most 4,000,000 records and 256 MiB. A surveyor's largest drawings
// explode to a few hundred thousand records (a definition of 16,000 lines
// inserted four times gives 64,000 lines, 2.5 MB, in about 0.3 s), so the
// limit is far above any real drawing while it bounds the draft's growth to
// well under a gigabyte of memory.
constexpr int32_t kOutputRecords = 4000000;
constexpr int64_t kOutputBytes = int64_t{256} << 20;
// Definition members, area members and hatch lines visited may exceed the
// records written (members of kinds that write nothing), by this factor.
constexpr int64_t kVisitsPerRecord = 16;
}  // namespace primsplit

// ---- output limit of the explosions ------------------------------------------
// An explosion that cannot complete (output limit reached, a definition that
// inserts itself, nesting beyond primsplit::kMaxInsertDepth) is refused: the
// walk deletes what it wrote so far and leaves the record whole, and the
// writer that meets the record then fails with its code.
//
// Starts a breakdown on the draft of `cb`: nothing appended yet.
void EXPLODE_BUDGET_START(DBCB& cb);
// Starts the explosion of the next top-level record.
void EXPLODE_BUDGET_RESET();
// Accounts one unit of work (a member visited, a hatch line about to be
// written) and everything appended to the draft since the last call; false
// once the breakdown's output limit is reached. Called between records only.
bool EXPLODE_BUDGET_TAKE(DBCB& cb);
// Marks the current top-level explosion as not completed.
void EXPLODE_REFUSE();
// True when the explosion since the last reset was refused.
bool EXPLODE_BUDGET_SPENT();
// The output limit in force (records, bytes); tests and fuzz targets lower it
// to reach it with small drafts. Zero or negative values restore the limits
// of primsplit::kOutputRecords and primsplit::kOutputBytes.
void EXPLODE_LIMITS_SET(int32_t records, int64_t bytes);

// ---- insert explosion --------------------------------------------------------
// Applies the layer and pen overrides (values above 0) to one record.
void PRM_ATT_OVERRIDE(DBCB& cb, prm_rec& rec, int32_t layer_override, int32_t pen_override);
// Transforms a text's attribute; under transform mode 2 turns arcs, circles and
// centre arcs into ellipse records (kind 0 for a degenerate arc).
void PRM_MODE2_CONVERT(DBCB& cb, prm_rec& rec);
// Writes an ellipse record as a transformed polyline; the new record's number.
int32_t ELLIPSE_TO_POLY(DBCB& cb, int32_t mode, const ellipse_rec& ellipse);
// The record's total length and kind; 0 for a deleted or missing record.
int32_t PRM_RECORD_LENGTH(DBCB& cb, int32_t n);
int16_t PRM_RECORD_KIND(DBCB& cb, int32_t n);
// Starts a new record at the end of the draft with these bytes (more follow
// with DB_PUT, CUT_SKP closes it); its number.
int32_t PRM_RECORD_APPEND(DBCB& cb, const void* bytes, int32_t length);
// Explodes an insert record met inside a definition (or, with both overrides
// -1, at the top): its own overrides where the current ones are -1, one more
// transform and dimension level around its definition. Refused (see
// EXPLODE_REFUSE) when primsplit::kMaxInsertDepth explosions are already under
// way or its definition is one of theirs.
void INSERT_NESTED_BREAKDOWN(DBCB& cb, const insert_rec& ins, int32_t mode, int32_t layer_override,
                             int32_t pen_override);
// Appends one item read by VO_TRANSPRMREPUNLNG to the record being written.
void PRM_BODY_PUT(DBCB& cb, int16_t kind, const VO_ITEM& item);

// ---- hatched-area hand-off ---------------------------------------------------
// Starts the divider for hatch data of kind 2 (line families) or 3 (symbol
// pattern); false otherwise.
bool HATCH_DIVIDE_START(DBCB& cb, double x0, double y0, const fill_dat& bound,
                        const uint8_t hatch[primsplit::kHatchDataSize]);
// Passes the members of one boundary area to the divider.
void HATCH_AREA_FEED(DBCB& cb, int32_t area);
// The next visible piece and its family (from 1); false when none remains.
bool HATCH_LINE_NEXT(DBCB& cb, int32_t& family, double& sx, double& sy, double& ex, double& ey);
void HATCH_DIVIDE_END(DBCB& cb);
// Writes a copy of a boundary area and its members; the copy's number, 0 when
// the area could not be read.
int32_t AREA_RECORD_COPY(DBCB& cb, int32_t mode, int32_t area);
