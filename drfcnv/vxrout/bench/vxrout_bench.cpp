// Benchmark of the VXR writer: writes the sample draft of one million records
// (unless a count is given; every primitive kind, broken down first) as a VXR
// file, twice (the second time over the memory the first file freed), and
// prints records and bytes per second, the processor time split into user
// (breakdown, draft reading, curves, formatting) and kernel (files), the time
// against copying the file with cp in the same run (the machine's limit for
// writing it) and the peak memory against the larger of the draft file and
// the VXR file, each against its goal. It measures; it checks nothing.
// KARVO_BENCH_KEEP=PATH keeps a copy of the VXR file written.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "drfcnv/convmods.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/host_root.h"
#include "vxr_bench.h"
#include "win/files.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int32_t records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    karvo_testing::TempHostRoot root;
    if (!vxr_bench::Prepare(root)) return 1;
    const auto vxr = win::MapPath("C:\\BENCH\\BENCH.VXR");
    const auto drf = win::MapPath("C:\\BENCH\\BENCH.DRF");
    double draft = 0, bytes = 0;
    int32_t written = 0;
    vxr_bench::Run runs[2];
    for (auto& run : runs) {
        std::error_code ec;
        std::filesystem::remove(vxr, ec);
        std::filesystem::remove(drf, ec);
        DBCB cb{};
        if (DB_OPEN_LONG_LENGTH(cb, "C:\\BENCH\\BENCH.DRF", 0) != 0) {
            std::fprintf(stderr, "cannot create the draft\n");
            return 1;
        }
        const double t0 = karvo_bench::Now();
        written = draftdb::BuildSample(cb, records);
        // Saved, for the size of the draft file the conversion starts from.
        if (DB_SAVE_LONG(cb) != 0) {
            std::fprintf(stderr, "cannot save the draft\n");
            return 1;
        }
        draft = static_cast<double>(std::filesystem::file_size(drf, ec));
        std::printf("sample draft of %d records built and saved in %.2f s (%.1f MB)\n", written,
                    karvo_bench::Now() - t0, draft / 1e6);
        run = vxr_bench::Measure([&] {
            int32_t rtn = 0;
            VXROUTCONVERTMAIN(cb, "C:\\BENCH\\BENCH.VXR", rtn);
            return rtn;
        });
        DB_CLOSE(cb);
        bytes = static_cast<double>(std::filesystem::file_size(vxr, ec));
        std::printf("DraftXchg VXR writer: %d records in %.2f s = %.0f records/s, %.1f MB = %.1f MB/s (rtn %d)\n",
                    written, run.seconds, written / run.seconds, bytes / 1e6, bytes / 1e6 / run.seconds, run.rtn);
        std::printf("  processor time: %.2f s user (breakdown, draft reading, curves, formatting), %.2f s kernel "
                    "(files)\n",
                    run.user, run.system);
    }
    vxr_bench::PrintGoals("writer", runs[0], runs[1], vxr_bench::CopyOf(vxr), std::max(bytes, draft));
    vxr_bench::Keep(vxr);
    return runs[0].rtn == 0 && runs[1].rtn == 0 ? 0 : 1;
}
