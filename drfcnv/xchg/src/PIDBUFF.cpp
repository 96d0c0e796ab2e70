// Module PIDBUFF: the sparse id map of the VXR writer. Blocks of 1365 entries
// are allocated on first use, all -1; ids outside 1..2,795,520 are refused so
// that no id is ever taken for another.
#include <array>
#include <memory>

#include "drfcnv/pidbuff.h"

namespace {

// One slot per table of ONE_MAX ids, left null until IB_DEF first stores into that table.
std::array<std::unique_ptr<int32_t[]>, TBL_MAX> CNV_BUF;
// Smallest and largest id stored since IB_OPN, -1 while none; IB_CLS frees the tables but leaves
// these two as they are.
int32_t CNV_MIN = -1;
int32_t CNV_MAX = -1;

bool InRange(int32_t s) { return s >= 1 && s <= PIDBUFF_ID_MAX; }

}  // namespace

void IB_OPN() {
    for (auto& slot : CNV_BUF) slot.reset();
    CNV_MIN = -1;
    CNV_MAX = -1;
}

void IB_CLS() {
    for (int32_t i = TBL_MAX - 1; i >= 0; --i) CNV_BUF[static_cast<size_t>(i)].reset();
}

// Splits a 1-based id into a 1-based table and entry; with ONE_MAX 1365, s = 1366 gives table 2,
// entry 1. An id out of range gives table 0, which every caller treats as refused.
void IB_CLC(int32_t s, int16_t& table, int16_t& entry) {
    if (!InRange(s)) {
        table = 0;
        entry = 0;
        return;
    }
    table = static_cast<int16_t>((s - 1) / ONE_MAX + 1);
    entry = static_cast<int16_t>((s - 1) % ONE_MAX + 1);
}

// A new table is filled with NOT_FOUND so that its unset entries read as absent; storing the same
// id again overwrites it. False only for an id out of range.
bool IB_DEF(int32_t s, int32_t t) {
    int16_t table = 0, entry = 0;
    IB_CLC(s, table, entry);
    if (table == 0) return false;
    auto& block = CNV_BUF[static_cast<size_t>(table - 1)];
    if (!block) {
        block = std::make_unique<int32_t[]>(ONE_MAX);
        for (int32_t i = 0; i < ONE_MAX; ++i) block[static_cast<size_t>(i)] = NOT_FOUND;
    }
    block[static_cast<size_t>(entry - 1)] = t;
    if (CNV_MIN == -1 || s < CNV_MIN) CNV_MIN = s;
    if (CNV_MAX == -1 || s > CNV_MAX) CNV_MAX = s;
    return true;
}

// t stays NOT_FOUND for an id out of range or one whose table was never allocated.
void IP_REP(int32_t s, int32_t& t) {
    t = NOT_FOUND;
    int16_t table = 0, entry = 0;
    IB_CLC(s, table, entry);
    if (table == 0) return;
    const auto& block = CNV_BUF[static_cast<size_t>(table - 1)];
    if (block) t = block[static_cast<size_t>(entry - 1)];
}

int32_t IB_MIN() { return CNV_MIN; }
int32_t IB_MAX() { return CNV_MAX; }

// Counts the tables that are allocated at present.
int32_t IB_BLOCKS() {
    int32_t n = 0;
    for (const auto& slot : CNV_BUF) n += slot ? 1 : 0;
    return n;
}
