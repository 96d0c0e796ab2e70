// The special-line maker: draws the selected entry as solid pieces between the
// given points, in one line block with the colour, width and layer it was given.
// The line's own symbols and pitches are not drawn.
#include "drawing/symbolline.h"

#include "drawing/elemstore.h"
#include "drawing/symbolbank.h"

MAKE_SLN::MAKE_SLN(DEM* dem, DEMDRW* drw, XPSW* psw, SDB* sdb)
    : dem_(dem), sdb_(sdb), fail_(!dem || !drw || !psw || !sdb) {}

bool MAKE_SLN::Find(int code, RECTX& extent) const {
    if (fail_) return false;
    auto it = sdb_->SlnTable().find(code);
    if (it == sdb_->SlnTable().end()) return false;
    extent = it->second;
    return true;
}

void MAKE_SLN::Select(int code, const RECTX&) { code_ = code; }

uint16_t MAKE_SLN::Create(const PT* pts, int n, int) {
    if (fail_ || code_ < 0 || !pts || n < 2) return 0;
    DEMATTR saved = dem_->Cur();
    dem_->Cur().color = color_;
    dem_->Cur().color2 = color_;
    dem_->Cur().width = width_;
    dem_->Cur().layer = layer_;
    dem_->Cur().lntype = 0;
    uint16_t blk = dem_->AppendBlk(0);
    if (blk != DEM_NO_BLOCK) {
        for (int i = 1; i < n; ++i) dem_->Append(blk, LN(pts[i - 1], pts[i]));
        // The block's special-line number, as the host keeps it in variable data.
        dem_->AppendData(blk, {101, 0, static_cast<uint8_t>(code_ & 0xFF), static_cast<uint8_t>(code_ >> 8)});
    }
    dem_->Cur() = saved;
    return blk == DEM_NO_BLOCK ? 0 : blk;
}
