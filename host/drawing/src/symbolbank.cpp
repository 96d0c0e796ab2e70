// Symbol database look-ups and the division-block register. Symbol
// definitions themselves live in the element store, not here.
#include "drawing/symbolbank.h"

uint16_t SDB::BlkToMk(uint16_t blk) const {
    auto it = marks_.find(blk);
    return it == marks_.end() ? 0 : it->second;
}

int SDB::AddDivBlk(int, uint8_t mtrx_no, uint16_t page, uint16_t area, DEM*, int, int) {
    div_.push_back(SDBDIVBLK{mtrx_no, page, area});
    return 1;
}
