// The helpers of the insert explosion and the hatched-area hand-off of module
// DBUTL (INSERT_BREAKDOWN and FILL2_BREAKDOWN themselves are declared in
// primsplit/explode.h). Records are read through copies of the control block
// and written at the end of the draft through the caller's.
#pragma once
#include <cstdint>

#include "draftdb/records.h"
#include "primsplit/votrans.h"

namespace primsplit {
// Nested inserts deeper than this (counting the walk's own insert) are left
// out, so a definition that inserts itself ends; it matches the transform
// stack's depth.
constexpr int kMaxInsertDepth = 16;
// The hatched-area worker takes at most this many further area numbers.
constexpr int kMaxFurtherAreas = 64;
// A definition's member list holds at most this many numbers.
constexpr int32_t kMaxMembers = 16384;
// Hatch data (extended data -6) of a hatched area.
constexpr int32_t kHatchDataSize = 141;
constexpr int16_t kPatternHatch = 300;
// Work units (definition members visited, area members copied and fed, hatch
// lines written) that the explosion of one top-level record may use. Nested
// and self-inserting definitions and areas stay within the depth limits but
// can still multiply their work at every level; past this the explosion
// writes nothing more and reports it spent.
constexpr int32_t kExplodeBudget = 50000;
// Units that all top-level explosions of one breakdown may use together.
constexpr int32_t kBreakdownBudget = 1000000;
}  // namespace primsplit

// ---- work budget of the explosions ---------------------------------------------
// Starts a breakdown: the whole primsplit::kBreakdownBudget is left.
void EXPLODE_BUDGET_START();
// Gives the next top-level record its budget (less when the breakdown's is
// nearly spent).
void EXPLODE_BUDGET_RESET();
// Takes one unit; false once the budget is spent.
bool EXPLODE_BUDGET_TAKE();
// True when an explosion since the last reset ran out of budget.
bool EXPLODE_BUDGET_SPENT();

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
// transform and dimension level around its definition. Left out when
// primsplit::kMaxInsertDepth explosions are already under way.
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
