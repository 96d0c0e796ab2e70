// Fuzz target of the record-file readers: any bytes as a fixed-record file
// and as a list file; a read either fails without data or gives records that
// can be walked and written again. Writes only inside its own work folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "recstore/recstore.h"
#include "win/files.h"

namespace {
// The work folder of the run, removed when the process ends.
struct WorkFolder {
    std::filesystem::path folder = win::MakeWorkFolder("recfuzz");
    ~WorkFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static WorkFolder work;
    static const std::string file = (work.folder / "in.dff").string();
    if (!win::WriteFileAtomic(file, std::string(reinterpret_cast<const char*>(data), size))) return 0;
    // The record sizes of the management files: a number, a binder slot, a bank entry.
    const unsigned short rec_sizes[] = {4, 298, 512};
    for (unsigned short rec_size : rec_sizes) {
        DB_RFAF fixed;
        int h = fixed.r_openf(file.c_str());
        if (h == -1) break;
        if (fixed.readf(h, rec_size)) {
            if (fixed.rec_size() != rec_size) __builtin_trap();
            for (unsigned n = 1; n <= fixed.max_rec; ++n) fixed.get(static_cast<unsigned short>(n));
            fixed.empty(1);
        } else if (fixed.data || fixed.max_rec != 0) {
            __builtin_trap();
        }
        fixed.closef(h);
    }
    DB_RVAF list;
    int h = list.r_openf(file.c_str());
    if (h != -1) {
        if (list.readf(h))
            for (size_t i = 0; i < list.count(); ++i) list.get(i);
        list.closef(h);
    }
    return 0;
}
