// VXRIATTR: attribute ids of the primitives the VXR reader writes, from the
// current attributes. A refusal means the figure record is not written.
#include "draftdb/draftdb.h"
#include "vxrin.h"

// Refused for a pen of zero or below; otherwise the point attribute takes only the pen.
bool POINT_ATT_SET(DBCB& cb, int16_t& aid) {
    if (CUR.CUR_PEN <= 0) return false;
    aid = ATT_PNT(cb, CUR.CUR_PEN);
    return true;
}

// Kinds 0 to 6 use the dash segments kept for that kind in CUR_HASEN and succeed only for a
// positive id; with tokusyu, kinds -9999 to -1 get a plain line attribute whatever id comes back;
// any other kind is refused.
bool LINE_ATT_SET(DBCB& cb, bool tokusyu, int16_t& aid) {
    if (CUR.CUR_SEN >= 0 && CUR.CUR_SEN <= 6) {
        const vxri_hasen& h = CUR.CUR_HASEN[CUR.CUR_SEN];
        aid = ATT_LINE_DETAIL(cb, CUR.CUR_PEN, CUR.CUR_SEN, h.segcnt, h.segs, CUR.CUR_SENNAM);
        return aid > 0;
    }
    if (tokusyu && CUR.CUR_SEN >= -9999 && CUR.CUR_SEN <= -1) {
        aid = ATT_LINE(cb, CUR.CUR_PEN, CUR.CUR_SEN, 0.0, 0.0, 0.0);
        return true;
    }
    return false;
}

// Refused for a size of 0.00001 or less or a position outside 0 to 3.
bool ARROW_ATT_SET(DBCB& cb, int16_t& aid) {
    if (CUR.CUR_YSIZ <= 0.00001 || CUR.CUR_YPOS < 0 || CUR.CUR_YPOS > 3) return false;
    aid = ATT_ARROW(cb, CUR.CUR_YKIND, CUR.CUR_YPOS, CUR.CUR_YSIZ);
    return true;
}

// PKD_STRING takes CFONT_SIZ and PKD_CSTRING takes CMOJI_SIZ, with slant 0.26179938779914946 when
// italic; PKD_USymbol needs a size above 0.00001; other kinds are refused.
bool SYMB_ATT_SET(DBCB& cb, int16_t kind, int16_t& aid) {
    if (kind == PKD_STRING || kind == PKD_CSTRING) {
        const double size = kind == PKD_STRING ? CUR.CFONT_SIZ : CUR.CMOJI_SIZ;
        const double slant = CUR.CUR_ITALIC ? 0.26179938779914946 : 0.0;
        aid =
            ATT_SYMB_DETAIL(cb, CUR.CUR_PEN, CUR.CUR_FONT, size, CUR.CUR_RATIO, slant, CUR.CUR_MOJIPNT, 0.0);
        return true;
    }
    if (kind == PKD_USymbol && CUR.CSYMB_SIZ > 0.00001) {
        aid = ATT_SYMB(cb, CUR.CUR_PEN, -1, CUR.CSYMB_SIZ);  // symbols carry font -1
        return true;
    }
    return false;
}

// Needs a size above 0.00001, a positive pen and a plot kind from 1 to 15.
bool MARK_ATT_SET(DBCB& cb, int16_t& aid) {
    if (CUR.CPM_SIZ <= 0.00001 || CUR.CUR_PEN <= 0 || CUR.CUR_PLOT < 1 || CUR.CUR_PLOT > 15) return false;
    aid = ATT_MARK(cb, CUR.CUR_PEN, CUR.CUR_PLOT, CUR.CPM_SIZ);
    return true;
}

bool FACE_ATT_SET(DBCB& cb, int16_t& aid) {
    if (CUR.CUR_PEN <= 0) return false;
    aid = ATT_FACE(cb, CUR.CUR_PEN, 0);
    return true;
}

// In extended mode CUR_CLR is overwritten from CUR_PCLNO and CUR_PCOL before the check, so the
// change stays even when the fill is refused.
bool FILL_ATT_SET(DBCB& cb, int16_t& aid) {
    if (VXRI_EXTENDED()) CUR.CUR_CLR = CLRNO_TO_PCOLNO(cb, CUR.CUR_PCLNO, CUR.CUR_PCOL);
    if (CUR.CUR_CLR < 0 || CUR.CUR_PAT <= 0) return false;
    aid = ATT_FACE(cb, CUR.CUR_CLR, CUR.CUR_PAT);
    return true;
}
