// The imaging kit's file information record, as IKFileType fills it: one
// declaration for the kit, its loader and every caller. The layout is fixed
// (little-endian, 20 bytes): callers read the fields at their byte offsets.
#pragma once
#include <cstddef>
#include <cstdint>

struct IKFILEINFO {
    uint16_t bits = 0;   // bits per sample x samples per pixel (1 = bilevel)
    int32_t xdpi = 0;    // horizontal resolution in dots per inch (0 = not recorded)
    int32_t ydpi = 0;    // vertical resolution in dots per inch (0 = not recorded)
    int32_t width = 0;   // pixels
    int32_t height = 0;  // pixels
};

static_assert(offsetof(IKFILEINFO, bits) == 0);
static_assert(offsetof(IKFILEINFO, xdpi) == 4);
static_assert(offsetof(IKFILEINFO, ydpi) == 8);
static_assert(offsetof(IKFILEINFO, width) == 12);
static_assert(offsetof(IKFILEINFO, height) == 16);
static_assert(sizeof(IKFILEINFO) == 20);

// IKFileType (file name, flags (0), record): nonzero when the kit recognised
// the file and filled the record; on failure the record is left as it was.
using IKFileTypeFn = int (*)(const char* path, int flags, IKFILEINFO* info);
