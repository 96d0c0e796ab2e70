// vxrlib: the oldest VXR reader's export. One read at a time; the error code
// is the library's own and is never cleared by a read.
#include "vxr/vxrlib.h"

#include <cstdio>

#include "vxr/vxrold.h"
#include "win/files.h"

namespace {

unsigned short g_error = 0;

}  // namespace

extern "C" unsigned short VxrError() { return g_error; }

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
            g_error = 1;
            return 0;
        }
        const int rc = reader.Run(work);
        std::remove(win::MapPath(work).c_str());
        if (reader.Error() != 0) g_error = static_cast<unsigned short>(reader.Error());
        return static_cast<unsigned char>(rc);
    } catch (...) {
        if (!work.empty()) std::remove(win::MapPath(work).c_str());
        g_error = 1;
        return 0;
    }
}
