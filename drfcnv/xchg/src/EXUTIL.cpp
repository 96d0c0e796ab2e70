// Module EXUTIL: resets a line-type record to a solid line. Nothing else.
#include <cstring>

#include "drfcnv/newdrfmk.h"

void JISSEN_SET(ltype& lt) {
    lt.lno = 0;
    lt.segcnt = 0;
    std::memset(lt.segs, 0, sizeof lt.segs);  // packed record: no references into it
    lt.namNo = 0;
}
