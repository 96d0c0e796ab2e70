// The exports of vxrlib, the oldest VXR library: VxrRead reads a file into
// the page window, element store and painter of a drawing; VxrWrite2 and
// VxrWrite write an element store as a VXR file of the oldest form; VxrError
// gives the library's error code (0 after a successful write; 1: the work
// copy could not be made or opened, or the output file or a continuation
// volume could not be created; 2: a read left figures out, since no block
// was left for them, the read reached its bound of elements (reading then
// stops), or figures this reader does not draw were left out (records of
// later files it does not read, such as DOWN, PCIR, CLOTH, FILLS, BPOINT,
// BPOLYS, BIMG and PIMG, symbols without a symbol code, plot marks without a
// plot-mark code, texts of height 0.1 or less, a polyline or contour the
// file ends inside); the drawing keeps what was read and the log says what
// was left out; or a write
// that was written left out figures whose numbers are not finite, or symbol
// references the drawing holds no definition for; 3: a
// header, figure or END line could not be written, a figure's line for a
// number too wide for the format among them (the log names the figure)).
#pragma once
#include "drawing/elempaint.h"
#include "drawing/elemstore.h"
#include "drawing/pageview.h"

// 0 when the work copy cannot be made or opened, or figures were left out
// (error 2); otherwise the drawing's matrix number of the file, or 1.
extern "C" unsigned char VxrRead(XPSW& page, DEM& store, DEMDRW& painter, char* path, int type,
                                 PAPERSET* paper);
extern "C" unsigned short VxrError();

// The caller's choice for a symbol reference: 0 expands the symbol into its
// elements, any other value writes a plot mark of that code.
using VxrFilter = unsigned char (*)(unsigned short symbol, void* user);

// Writes the elements of `dem` to `path` within `outRect` (clipped to it when
// `clip` is nonzero), the layers from `pageMatrix`, paper blocks mapped back
// by `paperMatrix`. `filter` may be null (every symbol expanded). 1 when the
// file was written; 0 otherwise, and an existing file of the path stays.
extern "C" unsigned char VxrWrite2(RECTX& outRect, MTRX& paperMatrix, MTRX& pageMatrix, DEM& dem,
                                   DEMDRW& painter, char* path, char* paperName, int clip, VxrFilter filter,
                                   void* user);
// VxrWrite2 over the page window's largest paper area with its matrix for
// both matrices, the window's page as the current page, never clipped.
extern "C" unsigned char VxrWrite(XPSW& page, DEM& dem, DEMDRW& painter, char* path, char* paperName,
                                  VxrFilter filter, void* user);

// A fixed byte budget per volume for the writes that follow, instead of the
// drive's free space less 1000 (tests, `karvo vxr write --budget`); a negative
// value returns to the drive's free space.
extern "C" void VxrSetByteBudget(long long bytes);
