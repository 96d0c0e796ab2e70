// The host's special-line maker MAKE_SLN: looks an entry up in the symbol
// database's special-line table and draws the line along given points as one
// block of solid line pieces. A simple stand-in: no line symbols are placed.
#pragma once
#include <cstdint>

#include "drawing/planegeom.h"

class DEM;
class DEMDRW;
class XPSW;
class SDB;

class MAKE_SLN {
public:
    MAKE_SLN(DEM* dem, DEMDRW* drw, XPSW* psw, SDB* sdb);
    // True when the maker cannot work (a part is missing).
    bool IsFail() const { return fail_; }
    // The entry of `code` and its extent; false when there is none.
    bool Find(int code, RECTX& extent) const;
    void Select(int code, const RECTX& extent);
    void SetColor(uint8_t c) { color_ = c; }
    void SetWidth(uint8_t w) { width_ = w; }
    void SetLayer(uint8_t l) { layer_ = l; }
    // Draws the selected line through `n` points; returns the block or 0.
    uint16_t Create(const PT* pts, int n, int flags);

private:
    DEM* dem_;
    SDB* sdb_;
    bool fail_;
    int code_ = -1;
    uint8_t color_ = 0, width_ = 0, layer_ = 1;
};
