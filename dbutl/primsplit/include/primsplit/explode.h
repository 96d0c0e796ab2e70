// The two explosion workers the record walk hands inserts and hatched areas
// to. They append their output records at the end of the draft; the walk
// deletes the original record afterwards. Overrides: -1 (or 0) means none.
#pragma once
#include <cstdint>

#include "draftdb/records.h"

// Writes every member of definition record defid again, transformed by the
// insert transforms currently open, with the layer and pen overrides applied.
void INSERT_BREAKDOWN(DBCB& cb, int32_t defid, int32_t mode, int32_t layer_override, int32_t pen_override);
// Turns hatched area record n into hatch lines and outlines (or a copy).
void FILL2_BREAKDOWN(DBCB& cb, int32_t n, int32_t mode, int32_t layer_override, int32_t pen_override);
