// IK6FILE, the imaging kit's file module: IKFileType tells a caller the type,
// pixel sizes and resolutions of an image file. The kit's other file entries
// (loading, saving, dialogs, transfers) are not needed by the system and are
// not provided.
#include <cstring>

#include "imagekit/ikfileinfo.h"
#include "imagekit/reader.h"

#ifndef IK6FILE_OMIT_FILETYPE
// Fills the 20-byte record and nothing beyond it, only when the file was
// read; `flags` is reserved (callers pass 0).
extern "C" int IKFileType(const char* path, int flags, IKFILEINFO* info) {
    if (path == nullptr || info == nullptr) return 0;
    try {
        IKFILEINFO read;
        if (!imagekit::ReadImageInfo(path, read)) return 0;
        std::memcpy(info, &read, sizeof read);
        return 1;
    } catch (...) {
        return 0;
    }
}
#endif
