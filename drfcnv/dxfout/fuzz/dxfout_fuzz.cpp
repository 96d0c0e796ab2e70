// Fuzz target of the DXF writer: any bytes that the draft database accepts as
// a draft file are opened as a draft and written as DXF in versions 12 and 14
// through the writer's main flow, in the process's own temporary host root.
// Nothing may crash, hang or grow without bound; the output is not checked.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "draftdb/draftdb.h"
#include "draftdb/engine.h"
#include "drfcnv/convmods.h"
#include "drfcnv/file_srv.h"
#include "dxfoprm.h"
#include "karvo_testing/host_root.h"
#include "primsplit/explode_workers.h"
#include "win/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static karvo_testing::TempHostRoot root;
    static const bool ready = std::filesystem::create_directories(root.DriveC() / "OUT") || true;
    (void)ready;
    // A lower output limit than a real conversion's, so that drafts which
    // multiply their records reach it within the run's time.
    EXPLODE_LIMITS_SET(100000, int64_t{16} << 20);
    CLOTHOID_POINT_LIMIT_SET(10000);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    draftdb::Draft probe;
    if (!draftdb::Deserialize(bytes, probe)) return 0;
    const struct { int16_t version, coord_mode; } runs[] = {{12, 0}, {14, 1}};
    for (const auto& run : runs) {
        if (!win::WriteFileAtomic("C:\\FUZZ.DRF", bytes)) return 0;
        DBCB cb{};
        if (DB_OPEN_LONG(cb, "C:\\FUZZ.DRF") != 0) continue;
        DXFOUTJOKEN j{run.version, 0, 0, 0, 0, 0};
        DXFOUTJOKENWRITE(j);
        int32_t rtn = 0;
        DXFOUTCONVERTMAIN(cb, "C:\\OUT\\FUZZ.DXF", false, run.coord_mode, rtn);
        // The broken-down draft is not written back: saving is not under test
        // and a large draft would only spend the time of the run.
        draftdb::DraftOf(cb)->dirty = false;
        DB_CLOSE(cb);
        DELWORKDIRECTORY();
    }
    return 0;
}
