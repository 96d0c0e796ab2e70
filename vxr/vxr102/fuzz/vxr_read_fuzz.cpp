// Fuzz target of the VXR line reader and record dispatcher: any bytes are read
// as a VXR file into a fresh drawing, plain and with a mapping (extension
// mode). It must never crash, hang or read past a buffer.
#include <cstdint>
#include <cstdio>
#include <string>

#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "vxr/vxr102.h"

namespace {

// One host root for the whole run, removed when the process exits.
karvo_testing::TempHostRoot& Root() {
    static karvo_testing::TempHostRoot root;
    static const bool ready = [] {
        hostenv::EnsureHostFolders();
        root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/CADIN.DIZ",
                       "LAYER,0,A\r\nCOLOR,1,255,0,0\r\nWIDTH,2,0.35\r\nLTYPE,3,破線 <dashed>\r\nFONT,4,F\r\nLTYPEREAL,1\r\n");
        return true;
    }();
    (void)ready;
    return root;
}

void ReadOnce(const uint8_t* data, size_t size, unsigned short type, int mode) {
    auto z = ZUMEN::Make(type);
    z->GetSDB()->SlnTable()[0] = RECTX(0, 0, 1, 1);
    z->GetSDB()->Extents()[2] = SDBEXTENT{0, 0, 1000, 2000};  // symbol 3 from the database (entry 2)
    PAPERSET paper{"A4"};
    std::string bytes(reinterpret_cast<const char*>(data), size);
    FILE* f = bytes.empty() ? fmemopen(nullptr, 1, "w+b") : fmemopen(bytes.data(), bytes.size(), "rb");
    if (!f) return;
    VxrRead102 reader(z.get(), type, &paper, nullptr, mode);
    reader.Run(f);
    char msg[64];
    reader.Get_Error(msg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Root();
    ReadOnce(data, size, 1, 2);
    ReadOnce(data, size, 8, 0);
    return 0;
}
