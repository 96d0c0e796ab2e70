// VxrFile: the VXR 1.01 reader's export. One read at a time; the error code
// is the library's own and is never cleared by a read.
#include "vxr/vxrfile.h"

#include <cstdio>

#include "vxr/vxrold.h"
#include "vxrwrite101.h"
#include "win/files.h"

namespace {

void RemoveWorkCopy(const std::string& work) {
    if (!work.empty()) std::remove(win::MapPath(work).c_str());
}

}  // namespace

extern "C" unsigned short VxrError() { return vxrfile101::S().error; }

extern "C" unsigned short VxrReadFile(ZUMEN* drawing, unsigned short type, PAPERSET* paper) {
    if (!drawing || !drawing->GetDEM()) {
        vxrfile101::S().error = 1;
        return 0;
    }
    std::string work;
    try {
        vxrold::Reader::Target target;
        target.dem = drawing->GetDEM();
        target.psw = drawing->GetXPSW();
        target.drw = drawing->GetDEMDRW();
        target.sdb = drawing->GetSDB();
        target.type = type;
        target.paper = paper;
        vxrold::Reader reader(vxrold::Generation::V101, target);
        // A copy that cannot be made reads nothing (never a copy left by another run).
        if (!vxrold::CopyToWorkFile(reader.cond.path, work)) {
            vxrfile101::S().error = 1;
            return 0;
        }
        const int rc = reader.Run(work);
        RemoveWorkCopy(work);
        if (reader.Error() != 0) vxrfile101::S().error = static_cast<unsigned short>(reader.Error());
        return static_cast<unsigned short>(rc);
    } catch (...) {
        RemoveWorkCopy(work);
        vxrfile101::S().error = 1;
        return 0;
    }
}
