// Fuzz target of the primitive breakdown: any bytes that the draft database
// accepts as a draft file are opened as a draft and broken down in mode 1 and
// 2 with every mask bit, and in mode 1 with none. Nothing may crash, hang or
// grow without bound; the results themselves are checked by the unit tests.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "draftdb/draftdb.h"
#include "draftdb/engine.h"
#include "karvo_testing/host_root.h"
#include "primsplit/explode_workers.h"
#include "primsplit/primsplit.h"
#include "win/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static karvo_testing::TempHostRoot root;
    // A lower output limit than a real breakdown's, so that drafts which
    // multiply their records reach it within the run's time.
    EXPLODE_LIMITS_SET(100000, int64_t{16} << 20);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    draftdb::Draft probe;
    if (!draftdb::Deserialize(bytes, probe)) return 0;
    const struct {
        int32_t mode, mask;
    } runs[] = {{1, primsplit::MASK_ALL}, {2, primsplit::MASK_ALL}, {1, 0}};
    for (const auto& run : runs) {
        if (!win::WriteFileAtomic("C:\\FUZZ.DRF", bytes)) return 0;
        DBCB cb{};
        if (DB_OPEN_LONG(cb, "C:\\FUZZ.DRF") != 0) continue;
        DB_PRM_BREAKDOWN_MASK(&cb, run.mode, run.mask);
        // The broken-down draft is not written back: saving is not under test
        // and a large draft would only spend the time of the run.
        draftdb::DraftOf(cb)->dirty = false;
        DB_CLOSE(cb);
    }
    return 0;
}
