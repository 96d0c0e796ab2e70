// The header reader behind the kit's IKFileType: recognises TIFF, PNG, JPEG and
// BMP files by their first bytes and reads their type, pixel sizes and
// resolutions. It never decodes pixels and never writes to the terminal.
#pragma once
#include "imagekit/ikfileinfo.h"

namespace imagekit {

// Reads the header of the image file `path` (a Windows or Linux path, through
// the platform's path mapping). Only a regular file is opened. True with
// `info` filled when the file is a readable image of a known kind; false with
// `info` untouched otherwise (missing, unknown, truncated, corrupt, or sizes
// and resolutions beyond the record's fields).
bool ReadImageInfo(const char* path, IKFILEINFO& info);

// The same on an open file descriptor of a regular file (not closed here).
bool ReadImageInfoFd(int fd, IKFILEINFO& info);

}  // namespace imagekit
