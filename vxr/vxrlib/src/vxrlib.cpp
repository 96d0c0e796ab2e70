// vxrlib: the oldest VXR reader's export. One read or write at a time; the
// error code is the library's own, shared by reader and writer, and is never
// cleared by a read.
#include "vxr/vxrlib.h"

#include <cstdio>

#include "vxr/vxrold.h"
#include "vxrlib_internal.h"
#include "win/files.h"

namespace vxrlibwrite {

unsigned short& ErrorCode() {
    static unsigned short error = 0;
    return error;
}

}  // namespace vxrlibwrite

using vxrlibwrite::ErrorCode;

extern "C" unsigned short VxrError() { return ErrorCode(); }

extern "C" unsigned char VxrRead(XPSW& page, DEM& store, DEMDRW& painter, char* path, int type,
                                 PAPERSET* paper) {
    std::string work;
    try {
        vxrold::Reader::Target target;
        target.dem = &store;
        target.psw = &page;
        target.drw = &painter;
        target.type = type;
        target.paper = paper;
        vxrold::Reader reader(vxrold::Generation::Oldest, target);
        if (!vxrold::CopyToWorkFile(path ? path : "", work)) {
            ErrorCode() = 1;
            return 0;
        }
        const int rc = reader.Run(work);
        std::remove(win::MapPath(work).c_str());
        if (reader.Error() != 0) ErrorCode() = static_cast<unsigned short>(reader.Error());
        return static_cast<unsigned char>(rc);
    } catch (...) {
        if (!work.empty()) std::remove(win::MapPath(work).c_str());
        ErrorCode() = 1;
        return 0;
    }
}
