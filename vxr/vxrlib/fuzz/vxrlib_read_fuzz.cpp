// Fuzz target of the oldest VXR reader: any bytes are read into the page, store and painter of
// a drawing of types 0 and 5. It must never crash, hang or read or write past
// a buffer.
#include <cstdint>
#include <string>

#include "drawing/paperplace.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "vxr/readbound.h"
#include "vxr/vxrlib.h"

namespace {

constexpr uint64_t kFuzzElements = 20000;
constexpr uint64_t kFuzzStoreBytes = uint64_t{16} << 20;

karvo_testing::TempHostRoot& Root() {
    static karvo_testing::TempHostRoot root;
    static const bool ready = [] {
        hostenv::EnsureHostFolders();
        // A lower bound: an input that reaches it (fine dashes on many
        // lines) is read well within the target's time and memory.
        vxr::CapReadBound(kFuzzElements, kFuzzStoreBytes);
        owl::ScriptedUser().SetEcho(false);
        root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/symcnb.sym", "[SYMCODE]\r\n1=5\r\n2=300\r\n3=0\r\n");
        root.WriteFile("drives/c/KARVO/SYSTEM/CADDATA/SDB.SYM", "[0:4]\nIMAGE:0,0,0,0\n");
        return true;
    }();
    (void)ready;
    return root;
}

void ReadOnce(const std::string& bytes, int type) {
    Root().WriteFile("drives/c/DATA/F.VXR", bytes);
    XPSW psw;
    DEM dem;
    DEMDRW drw;
    PAPERSET paper{"A4"};
    PAPERPLACE place;
    place.scale = 500;
    place.rotation = 30;
    SetPaperPlace(&paper, place);
    char path[] = "C:\\DATA\\F.VXR";
    VxrRead(psw, dem, drw, path, type, &paper);
    ClearPaperPlace(&paper);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadOnce(bytes, 0);
    ReadOnce(bytes, 5);
    return 0;
}
