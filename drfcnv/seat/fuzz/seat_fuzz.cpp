// Fuzz target of the seat readers: the input's first two bytes give the
// length of the index file, the rest after it is the data file. Every symbol
// number that the index names (and a few it does not) is found, its primitives
// read up to its count, its name looked up, in both seats. Nothing may crash
// or read outside its buffers; the answers are not checked.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "drfcnv/seat.h"
#include "drivecheck/drivecheck.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

void Walk(void (*open)(SSCB&, std::string_view, uint8_t),
          void (*find)(SSCB&, int16_t, std::string&, double&, double&, int16_t&, bool&),
          void (*prim)(SSCB&, seat_prm_rec&), bool (*name)(SSCB&, int16_t, std::string&),
          void (*close)(SSCB&), const std::string& idx) {
    SSCB scb{};
    open(scb, "********", 0);
    for (size_t i = 0; i + 4 <= idx.size() && i < 4 * 64; i += 4) {
        int16_t n = 0;
        std::memcpy(&n, &idx[i], 2);
        for (int16_t probe : {n, static_cast<int16_t>(n + 1)}) {
            std::string nm;
            double x = 0, y = 0;
            int16_t count = 0;
            bool err = true;
            find(scb, probe, nm, x, y, count, err);
            for (int16_t k = 0; !err && k < count && k < 64; ++k) {
                seat_prm_rec p{};
                prim(scb, p);
            }
        }
        std::string nm;
        name(scb, n, nm);
    }
    close(scb);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static karvo_testing::TempHostRoot root;
    static std::string seat_dir = [] {
        std::string d;
        DRIVETESTDIRECTORY(72, d);
        return d;
    }();
    static const bool made = std::filesystem::create_directories(win::MapPath(seat_dir)) || true;
    (void)made;
    if (size < 2) return 0;
    const size_t idx_len = std::min<size_t>(size - 2, static_cast<size_t>(data[0] | (data[1] << 8)));
    const std::string idx(reinterpret_cast<const char*>(data) + 2, idx_len);
    const std::string dat(reinterpret_cast<const char*>(data) + 2 + idx_len, size - 2 - idx_len);
    for (const char* base : {"SYMBSEAT", "LSYMSEAT"}) {
        seat::Files f{idx, dat};
        if (!seat::WriteFiles(seat_dir, base, f)) return 0;
    }
    Walk(SYMBSEAT_OPEN, SYMBSEAT_FIND, SYMBSEAT_GETPRIM, SYMBSEAT_GETNAME, SYMBSEAT_CLOSE, idx);
    Walk(LSYMSEAT_OPEN, LSYMSEAT_FIND, LSYMSEAT_GETPRIM, LSYMSEAT_GETNAME, LSYMSEAT_CLOSE, idx);
    return 0;
}
