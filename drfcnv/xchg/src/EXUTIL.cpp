// Module EXUTIL: resets a line-type record to a solid line. Nothing else.
#include "drfcnv/newdrfmk.h"

void JISSEN_SET(ltype& lt) {
    lt.lno = 0;
    lt.segcnt = 0;
    for (float& s : lt.segs) s = 0.0f;
    lt.namNo = 0;
}
