// Old-style (Windows 3.x) metafiles by their Windows names: handles made from
// bytes, record enumeration and playing a subset of records (mapping, window,
// lines, polylines, polygons, rectangles, ellipses, text alignment) on a DC.
// Every size and count is checked against the record and the file before use;
// a record that does not fit ends the walk.
#pragma once
#include "win/emf.h"

struct HMETAFILE__;
using HMETAFILE = HMETAFILE__*;

// The clipboard's old-style picture: mapping mode, extents and the metafile.
struct METAFILEPICT {
    LONG mm;
    LONG xExt, yExt;
    HMETAFILE hMF;
};

// One record: size in 16-bit words (the header's 3 words included), the
// function, then its parameters.
struct METARECORD {
    DWORD rdSize;
    WORD rdFunction;
    WORD rdParm[1];
};

enum : WORD {
    META_EOF = 0x0000,
    META_SETMAPMODE = 0x0103,
    META_SETTEXTALIGN = 0x012E,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_EXTTEXTOUT = 0x0A32,
};

using MFENUMPROC = int (*)(HDC, HANDLETABLE*, const METARECORD*, int, LPARAM);

// A metafile from its bytes (the 18-byte header first); null when the header
// is malformed.
HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
BOOL DeleteMetaFile(HMETAFILE mf);
// Walks the records in order; the record handed to proc always lies wholly
// inside the file. Stops at META_EOF, at a record whose size is below 3 words
// or past the end, and when proc returns 0 (result FALSE).
BOOL EnumMetaFile(HDC dc, HMETAFILE mf, MFENUMPROC proc, LPARAM data);
// Plays one record of the subset; records it does not know, or whose counts
// do not fit their size, do nothing (FALSE).
BOOL PlayMetaFileRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, UINT handles);
