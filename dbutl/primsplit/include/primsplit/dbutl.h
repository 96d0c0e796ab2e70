// The workers of module DBUTL that the walk and the insert explosion share:
// the long-text split and the leader breakdown. Both append their records at
// the end of the draft; deleting the original is the caller's business.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "draftdb/records.h"

// Writes text records of at most 80 bytes each for the text record rec
// carrying `text`, laid out along rec's baseline; no double-byte character is
// cut. False (nothing written) when the text attribute cannot be read.
bool LONG_STRING_SPLIT(DBCB& cb, const Symbol_rec& rec, std::string_view text);
// Replaces leader record n by its first segment with the arrow head and a
// polyline for the rest, or by a plain (transformed) copy without an arrow.
// Overrides above 0 replace the layer and the pen.
void PCLINE_BREAKDOWN(DBCB& cb, int32_t n, int32_t mode, int32_t layer_override, int32_t pen_override);

// Helpers of the split, exposed for their tests.
// Up to `max` bytes of text from the 1-based position `pos`, never ending on
// the first byte of a double-byte character; pos advances past the piece.
std::string STR_PIECE_TAKE(std::string_view text, int32_t& pos, int32_t max);
// Single-byte and double-byte character counts.
void STR_CHAR_COUNT(std::string_view text, int32_t& singles, int32_t& doubles);
// The point at `distance` from the start towards the end; the start itself
// when start and end coincide.
void LINE_POINT_AT(double sx, double sy, double ex, double ey, double distance, double& x, double& y);
