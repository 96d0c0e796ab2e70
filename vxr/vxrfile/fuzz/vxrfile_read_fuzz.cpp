// Fuzz target of the VXR 1.01 reader: any bytes are read as the file the read
// conditions name, into drawings of types 1 and 8, plain and keeping line
// types. It must never crash, hang or read or write past a buffer.
#include <cstdint>
#include <string>

#include "drawing/transferopts.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "vxr/vxrfile.h"

namespace {

karvo_testing::TempHostRoot& Root() {
    static karvo_testing::TempHostRoot root;
    static const bool ready = [] {
        hostenv::EnsureHostFolders();
        owl::ScriptedUser().SetEcho(false);
        return true;
    }();
    (void)ready;
    return root;
}

void ReadOnce(const std::string& bytes, unsigned short type, bool keep) {
    Root().WriteFile("drives/c/DATA/F.VXR", bytes);
    VXRJKN_READ cond;
    cond.path = "C:\\DATA\\F.VXR";
    cond.keep_lntype = keep;
    cond.Save();
    auto z = ZUMEN::Make(type);
    z->GetSDB()->SlnTable()[0] = RECTX(0, 0, 1, 1);
    z->GetSDB()->Extents()[2] = SDBEXTENT{0, 0, 1000, 2000};  // symbol 3 from the database (entry 2)
    PAPERSET paper{"A4"};
    VxrReadFile(z.get(), type, &paper);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadOnce(bytes, 1, false);
    ReadOnce(bytes, 8, true);
    return 0;
}
