// The exports of PrimSplit: the primitive breakdown that rewrites an open
// draft in place so that a writer of a simpler exchange format meets only
// simple primitives. The caller opens the draft on the DBCB and closes it.
#pragma once
#include <cstdint>

#include "draftdb/records.h"

// Breakdown mask bits: which complex record kinds the walk takes apart at the
// top level. Texts longer than 80 bytes are split whatever the mask holds.
namespace primsplit {
constexpr int32_t MASK_INSERT = 1;     // placed symbols (kind 25)
constexpr int32_t MASK_DIMENSION = 2;  // dimension lines, angular dimensions, dimension groups
constexpr int32_t MASK_LEADER = 4;     // leaders (kind 10)
constexpr int32_t MASK_FILL2 = 8;      // hatched areas (kind 29)
constexpr int32_t MASK_ALL = 15;
}  // namespace primsplit

extern "C" {
// Same as DB_PRM_BREAKDOWN_MASK with every mask bit set.
void DB_PRM_BREAKDOWN(DBCB* cb, int32_t mode);
// mode 1: for the VXR writer; mode 2: for the DXF writer (keeps filled arrow
// heads as arrowed lines). No result; a null control block does nothing.
void DB_PRM_BREAKDOWN_MASK(DBCB* cb, int32_t mode, int32_t mask);
}
