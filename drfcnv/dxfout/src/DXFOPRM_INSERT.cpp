// The DXF writer's INSERT entities (unit DXFOPRM): a composite text refers to
// the block of TEXT entities made for it as it is written, a plot mark to its
// "QOB-PLOTMK" block and a user symbol to its "QOB-SYMBOL" block (both
// defined when the file is assembled).
#include "drfcnv/geom.h"
#include "dxfoprm.h"
#include "dxfout.h"

namespace {

// Layer, marker, colour and the solid line type of mark and symbol INSERTs.
void InsertHead(DBCB& cb, int16_t pkd, const shape_head& h, int16_t& RTN) {
    PKD_PUT(pkd, RTN);
    LAYNO_PUT(cb, h.layno, RTN);
    CLASSSEPPUT(pkd, RTN);
    PENNO_PUT(true, h.penno, RTN);
    LNO_PUT(ltype{}, RTN);
}

}  // namespace

void PKD_CSTRING_PUT(DBCB& cb, const shape_cstring& rec, std::string_view text, int16_t& RTN) {
    shape_cstring r = rec;
    if (ENTITY_MODE()) {
        double x = r.X, y = r.y, size = r.size, ang = r.ang;
        COORD_TRANS(cb, r.h.layno, x, y);
        LENGTH_TRANS(cb, r.h.layno, size);
        ANGLE_TRANS(cb, r.h.layno, ang);
        r.X = x, r.y = y, r.size = size, r.ang = ang;
    }
    // Here the colour comes before the line type and the marker after it.
    PKD_PUT(PKD_CSTRING, RTN);
    LAYNO_PUT(cb, r.h.layno, RTN);
    PENNO_PUT(true, r.h.penno, RTN);
    LNO_PUT(ltype{}, RTN);
    CLASSSEPPUT(PKD_CSTRING, RTN);
    std::string name;
    CSTRING_BLOCK_PUT(cb, r, text, name);
    GRP_PUT(2, name, RTN);
    COORD_PUT(10, 20, r.X, r.y, RTN);
    // Size and angle are inside the block.
    REAL_PUT(41, 1.0, RTN);
    REAL_PUT(42, 1.0, RTN);
    REAL_PUT(50, 0.0, RTN);
}

void PKD_MARK_PUT(DBCB& cb, const shape_mark& rec, int16_t& RTN) {
    double x = rec.X, y = rec.y, size = rec.size, rot = 0.0;
    if (ENTITY_MODE()) {
        COORD_TRANS(cb, rec.h.layno, x, y);
        LENGTH_TRANS(cb, rec.h.layno, size);
        ANGLE_TRANS(cb, rec.h.layno, rot);
    }
    InsertHead(cb, PKD_MARK, rec.h, RTN);
    BLOCK_PUT(PLOTMK_KIND, rec.mkno, RTN);
    COORD_PUT(10, 20, x, y, RTN);
    REAL_PUT(41, size, RTN);
    REAL_PUT(42, size, RTN);
    REAL_PUT(50, RAD_TO_DEG(rot), RTN);
}

void PKD_USYMB_PUT(DBCB& cb, const shape_usymbol& rec, int16_t& RTN) {
    double x = rec.X, y = rec.y, size = rec.size, ang = rec.ang;
    if (ENTITY_MODE()) {
        COORD_TRANS(cb, rec.h.layno, x, y);
        LENGTH_TRANS(cb, rec.h.layno, size);
        ANGLE_TRANS(cb, rec.h.layno, ang);
    }
    InsertHead(cb, PKD_USymbol, rec.h, RTN);
    BLOCK_PUT(SYMBOL_KIND, rec.symno, RTN);
    COORD_PUT(10, 20, x, y, RTN);
    REAL_PUT(41, size, RTN);
    REAL_PUT(42, size, RTN);
    REAL_PUT(50, RAD_TO_DEG(ang), RTN);
}
