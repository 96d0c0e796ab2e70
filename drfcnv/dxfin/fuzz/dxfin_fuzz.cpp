// Fuzz target of the DXF reader: any bytes are read as a DXF file into a new,
// empty draft through the reader's main flow, once in paper coordinates with
// automatic paper and scale and once in layer coordinates with pen suffixes,
// in the process's own temporary host root. Nothing may crash, hang or grow
// without bound; the draft is not checked. The limits of one conversion are
// lowered (flattened blocks 1 MiB and 10,000 entities, the draft 10,000
// records and 1 MiB, the entities inserts visit 40,000), so that an input
// reaches them within an iteration.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "draftdb/draftdb.h"
#include "draftdb/engine.h"
#include "drfcnv/convmods.h"
#include "drfcnv/file_srv.h"
#include "dxfin.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static karvo_testing::TempHostRoot root;
    static const bool limited = [] {
        dxfin_limits l;
        l.block_bytes = int64_t{1} << 20;
        l.block_bytes_per_byte = 0;
        l.block_entities = 10000;
        l.draft_records = 10000;
        l.draft_bytes = int64_t{1} << 20;
        l.insert_visits = 40000;
        DXFIN_LIMITS_SET(l);
        return true;
    }();
    (void)limited;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!win::WriteFileAtomic("C:\\FUZZ.DXF", bytes)) return 0;
    const struct {
        bool auto_size, auto_scale, pdmflg;
        int16_t coord_mode;
    } runs[] = {{true, true, false, 0}, {false, true, true, 1}};
    for (const auto& run : runs) {
        std::filesystem::remove(root.DriveC() / "FUZZ.DRF");
        DBCB cb{};
        if (DB_OPEN_LONG_LENGTH(cb, "C:\\FUZZ.DRF", 32000) != 0) continue;
        SET_PSIZE(cb, 0, 0, 1189, 841);
        SET_PFRAME(cb, 0, 0, 1189, 841);
        int32_t rtn = 0;
        DXFINCONVERTMAIN(cb, "C:\\FUZZ.DXF", false, run.auto_size, run.coord_mode, run.auto_scale, 1.0,
                         run.pdmflg, rtn);
        draftdb::DraftOf(cb)->dirty = false;
        DB_CLOSE(cb);
        DELWORKDIRECTORY();
    }
    return 0;
}
