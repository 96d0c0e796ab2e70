// Fuzz target of the VXR line reader and record dispatcher: any bytes are read
// as a VXR file into a fresh drawing, plain and with a mapping (extension
// mode). It must never crash, hang or read past a buffer, and it keeps no
// figure with a number that is not finite.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "vxr/figure.h"
#include "vxr/readbound.h"
#include "vxr/vxr102.h"

namespace {

constexpr uint64_t kFuzzElements = 20000;
constexpr uint64_t kFuzzStoreBytes = uint64_t{16} << 20;

// One host root for the whole run, removed when the process exits.
karvo_testing::TempHostRoot& Root() {
    static karvo_testing::TempHostRoot root;
    static const bool ready = [] {
        hostenv::EnsureHostFolders();
        // A lower bound: an input that reaches it (fine dashes on many
        // lines) is read well within the target's time and memory.
        vxr::CapReadBound(kFuzzElements, kFuzzStoreBytes);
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
    const DEM& dem = *z->GetDEM();
    for (size_t i = 1; i <= dem.BlockCount(); ++i) {
        const DEMBLOCK* b = dem.Block(static_cast<uint16_t>(i));
        if (!b || b->deleted) continue;
        for (const DEMELM& e : b->elems)
            if (!e.deleted && !vxr::FiniteFigure(e, dem.GetMtrx(b->mtrx))) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Root();
    ReadOnce(data, size, 1, 2);
    ReadOnce(data, size, 8, 0);
    return 0;
}
