// The reader export of Vxr102: one reader per call on the host's drawing, the
// imaging kit loaded for the run, and no exception past the boundary; and the
// half-width rule the reader's texts follow.
#include <cstring>
#include <new>

#include "vxr/vxr102.h"
#include "win/winapi.h"

extern "C" int VXR102READFILE(ZUMEN* drawing, unsigned short type, PAPERSET* paper, const char* image_folder,
                              int mode, char* message) {
    std::unique_ptr<VxrRead102> reader;
    try {
        reader = std::make_unique<VxrRead102>(drawing, type, paper, image_folder, mode);
    } catch (...) {
        return 11;
    }
    try {
        LoadImageKit();
        reader->Run();
        FreeImageKit();
        return reader->Get_Error(message);
    } catch (...) {
        FreeImageKit();
        // What was appended stays; the caller is told the run did not finish.
        if (message) std::strcpy(message, vxr::kMsgBasicInfo);
        return 1;
    }
}

bool VxrHankakuRule() { return GlobalFindAtom("HANKAKU_ACTION") != 0 && GlobalFindAtom("HANKAKU_SLEEP") == 0; }
