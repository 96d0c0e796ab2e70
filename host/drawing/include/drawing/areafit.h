// The area fit: the matrix that maps a drawing rectangle (y up) onto a device
// or metafile rectangle (y down), corner (x1, y2) onto corner (x1, y1).
#pragma once
#include "drawing/planegeom.h"

void GetMtrxArea2Area(const RECTX& from, const RECTX& to, MTRX* out);
