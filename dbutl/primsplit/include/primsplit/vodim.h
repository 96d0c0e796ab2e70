// Module VODIM of the primitive breakdown: dimension lines, angular and arc
// dimensions and dimension-group sets are registered per nesting level (the
// walk is level 1, each exploded insert opens one more) and exploded into
// lines, arcs and arrow heads when their level closes. Not thread-safe.
#pragma once
#include <cstdint>

#include "draftdb/records.h"

constexpr int kDimMaxLevels = 16;
constexpr int32_t kDimMaxDimensions = 65536;
constexpr int32_t kDimMaxSets = 16384;
constexpr int kDimMaxGroupMembers = 8;

// Opens a level with its layer and pen overrides (-1: none). Opening level 1
// empties the lists. A seventeenth opening is ignored, and so is its close.
void DIM_LEVEL_PUSH(DBCB& cb, int16_t layer_override, int16_t pen_override);
// Registers dimension record n at the current level; false with no open
// level or a full list (the record then stays as it is).
bool DIM_REGISTER(DBCB& cb, int32_t n);
// True for a dimension-group set: its name begins with "寸法線" and its
// message holds a length byte of 3 to 20 followed by "DIM".
bool DIM_SET_TEST(const set_rec& set);
// Registers set record n at the current level, if a level is open.
void DIM_SET_REGISTER(DBCB& cb, int32_t n);
// Explodes the current level's groups, then its remaining dimensions, and
// closes it. At level 1 the exploded dimension records are deleted.
void DIM_LEVEL_POP(DBCB& cb);
// The breakdown mode, passed on to the output module.
void DIM_MODE_SET(int32_t mode);
// The number of open levels (ignored openings not counted).
int DIM_LEVEL_DEPTH();
