// The exports of VxrFile, the VXR 1.01 library: VxrReadFile reads the file
// named by the read conditions (VXRJKN_READ) into the drawing; VxrError gives
// the library's error code (1: the work copy could not be made or opened).
#pragma once
#include "drawing/pageview.h"
#include "drawing/zumen.h"

// 0 when the work copy cannot be made or opened, or the user cancelled at the
// version prompt; otherwise the drawing's matrix number of the file, or 1.
extern "C" unsigned short VxrReadFile(ZUMEN* drawing, unsigned short type, PAPERSET* paper);
extern "C" unsigned short VxrError();
