// The id translation buffer (module PIDBUFF: a sparse map from source ids
// 1..2,795,520 to target ids, memory taken per block of 1365 ids) and the
// preset colour tables (module NEARRGB). Ids outside the range are refused,
// never folded onto other ids. Process-wide state, one conversion at a time.
#pragma once
#include <cstdint>

constexpr int32_t TBL_MAX = 2048;
constexpr int32_t ONE_MAX = 1365;
constexpr int32_t NOT_FOUND = -1;
constexpr int32_t PIDBUFF_ID_MAX = TBL_MAX * ONE_MAX;  // 2,795,520

void IB_OPN();
void IB_CLS();
// table := (s - 1) div 1365 + 1, entry := (s - 1) mod 1365 + 1; both 0 for an
// id outside 1..2,795,520.
void IB_CLC(int32_t s, int16_t& table, int16_t& entry);
// Stores t for s; false (nothing stored) for an id outside the range.
bool IB_DEF(int32_t s, int32_t t);
// The target id of s, or -1.
void IP_REP(int32_t s, int32_t& t);
// Smallest and largest source id defined since IB_OPN (-1 when none), and the
// number of blocks allocated.
int32_t IB_MIN();
int32_t IB_MAX();
int32_t IB_BLOCKS();

struct RGBX {
    uint8_t R, G, B, X;
};
bool PAINTRGB_TO_PRERGB(RGBX& c);
bool PRERGB_TO_PAINTRGB(RGBX& c);
// The preset colour 1..16 (X = 0); other numbers give black.
void GET_PRERGB(int16_t n, RGBX& c);
