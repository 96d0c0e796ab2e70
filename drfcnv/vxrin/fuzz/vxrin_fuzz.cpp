// Fuzz target of the VXR reader: the input is a VXR file, read into an empty
// new draft through all three passes (definitions, colours and widths,
// records). Nothing may crash, hang or read outside its buffers; what the
// draft receives is not checked. The bound of one read is lowered so that a
// file that unfolds its own symbol over and over ends at it within the run's
// time and memory (the target's memory limit is in CMakeLists.txt).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "draftdb/draftdb.h"
#include "drfcnv/convmods.h"
#include "karvo_testing/host_root.h"
#include "vxrin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static karvo_testing::TempHostRoot root;
    static const bool made =
        std::filesystem::create_directories(root.DriveC() / "KARVO" / "SYSTEM" / "SEAT") || true;
    (void)made;
    VXRIN_LIMITS_SET(2000, int64_t{1} << 20);
    root.WriteFile("drives/c/IN.VXR", std::string(reinterpret_cast<const char*>(data), size));
    std::filesystem::remove(root.DriveC() / "F.DRF");
    DBCB cb{};
    if (DB_OPEN_LONG_LENGTH(cb, "C:\\F.DRF", 32000) != 0) return 0;
    int32_t rtn = 0;
    VXRINCONVERTMAIN(cb, "C:\\IN.VXR", rtn);
    DB_CLOSE(cb);
    return 0;
}
