// The exports of VxrFile, the VXR 1.01 library: VxrReadFile reads the file
// named by the read conditions (VXRJKN_READ) into the drawing; VxrError gives
// the library's error code (1: the work copy could not be made or opened,
// or a continuation volume could not be created; 2: a read left figures
// out, since no block was left for them or the read reached its bound of
// elements (reading then stops), or drew a dashed figure solid since it
// would pass the cap of dash pieces, or figures of records this reader does
// not read were left out (records of later files such as DOWN, CLOTH, FILLS,
// BIMG, PIMG and POINT); the drawing keeps what was read and the log says
// so; after a write that was written, figures left out since a number of
// theirs is not finite, or symbol and plot-mark references left out since
// the drawing holds no definition for them; 3: END could not be written, or a figure's
// line would pass the line limit (a number too wide for the format; the log
// names the figure); 5: symbols inside symbols went deeper than the writer
// follows, as a symbol that refers to itself does); VxrWriteFile writes the
// drawing as a VXR 1.01 file named by the write conditions (VXRJKN_WRITE),
// continued in further volumes when the drive is full.
#pragma once
#include "drawing/pageview.h"
#include "drawing/zumen.h"

// 0 when the work copy cannot be made or opened, the user cancelled at the
// version prompt or figures were left out (error 2); otherwise the drawing's
// matrix number of the file, or 1.
extern "C" unsigned short VxrReadFile(ZUMEN* drawing, unsigned short type, PAPERSET* paper);
extern "C" unsigned short VxrError();

// 1 when the file (every volume) was written (error 2 when figures whose
// numbers are not finite, or references without a definition, were left
// out); 0 when the output could not be
// made, a line could not be written or the user cancelled a next volume. An
// existing file of the output path stays until the new one is complete.
extern "C" unsigned short VxrWriteFile(ZUMEN* drawing, unsigned short type, RECTX& outRect, MTRX& pageMatrix,
                                       MTRX& paperMatrix);

// A fixed byte budget per volume for the writes that follow, instead of the
// drive's free space less 1000 (tests, `karvo vxr write --budget`); a negative
// value returns to the drive's free space.
extern "C" void VxrSetByteBudget(long long bytes);
