// The exports of vxrlib, the oldest VXR library: VxrRead reads a file into
// the page window, element store and painter of a drawing; VxrError gives the library's error code (1: the
// work copy could not be made or opened).
#pragma once
#include "drawing/elempaint.h"
#include "drawing/elemstore.h"
#include "drawing/pageview.h"

// 0 when the work copy cannot be made or opened; otherwise the drawing's
// matrix number of the file, or 1.
extern "C" unsigned char VxrRead(XPSW& page, DEM& store, DEMDRW& painter, char* path, int type,
                                 PAPERSET* paper);
extern "C" unsigned short VxrError();
