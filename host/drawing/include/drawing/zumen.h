// One host drawing ZUMEN: its element store, page window, painter and symbol
// database (SDB, or the type-2 SHDB which then also serves as the SDB). Each
// part may be absent, as callers must cope with that.
#pragma once
#include <memory>
#include <string>

#include "drawing/elemstore.h"
#include "drawing/elempaint.h"
#include "drawing/pageview.h"
#include "drawing/symbolbank.h"

class ZUMEN {
public:
    // A drawing with every part; type 2 gets an SHDB, other types an SDB.
    static std::unique_ptr<ZUMEN> Make(int type = 1);

    DEM* GetDEM() const { return dem.get(); }
    XPSW* GetXPSW() const { return psw.get(); }
    DEMDRW* GetDEMDRW() const { return drw.get(); }
    SDB* GetSDB() const { return shdb ? shdb.get() : sdb.get(); }
    SHDB* GetSHDB() const { return shdb.get(); }

    std::unique_ptr<DEM> dem;
    std::unique_ptr<XPSW> psw;
    std::unique_ptr<DEMDRW> drw;
    std::unique_ptr<SDB> sdb;
    std::unique_ptr<SHDB> shdb;
};

// A deterministic text dump of a drawing: paper, matrices, page areas and
// division blocks, then every live block with its elements; numbers with six
// decimals, text as CP932 bytes. Used by tests and by `karvo vxr read --dump`.
std::string DumpDrawing(const ZUMEN& z);
