// Benchmark of the VXR reader: the sample draft of one million records
// (unless a count is given) is written as a VXR file by the converter's
// writer, then read into a new draft, twice (the second time after the first
// draft was saved and closed); prints records and bytes per second of the
// reading, the processor time split into user (parsing, draft writing) and
// kernel (files, new memory), the time against copying the file with cp in
// the same run and the peak memory against the larger of the VXR file and the
// draft file it makes, each against its goal. It measures; it checks nothing.
// KARVO_BENCH_KEEP=PATH keeps a copy of the draft file read back.

#include <malloc.h>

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
    DBCB cb{};
    if (DB_OPEN_LONG_LENGTH(cb, "C:\\BENCH\\BENCH.DRF", 0) != 0) {
        std::fprintf(stderr, "cannot create the draft\n");
        return 1;
    }
    const double t0 = karvo_bench::Now();
    const int32_t written = draftdb::BuildSample(cb, records);
    int32_t rtn = 0;
    VXROUTCONVERTMAIN(cb, "C:\\BENCH\\BENCH.VXR", rtn);
    DB_CLOSE(cb);
    std::printf("sample draft of %d records written as VXR in %.2f s (rtn %d)\n", written, karvo_bench::Now() - t0,
                rtn);
    const auto vxr = win::MapPath("C:\\BENCH\\BENCH.VXR");
    const auto back = win::MapPath("C:\\BENCH\\BACK.DRF");
    std::error_code ec;
    const auto bytes = static_cast<double>(std::filesystem::file_size(vxr, ec));
    double draft = 0;
    vxr_bench::Run runs[2];
    for (auto& run : runs) {
        // Each reading starts from what a process holds with no draft open.
        malloc_trim(0);
        std::filesystem::remove(back, ec);
        DBCB into{};
        if (DB_OPEN_LONG_LENGTH(into, "C:\\BENCH\\BACK.DRF", 0) != 0) {
            std::fprintf(stderr, "cannot create the draft read back\n");
            return 1;
        }
        run = vxr_bench::Measure([&] {
            int32_t code = 0;
            VXRINCONVERTMAIN(into, "C:\\BENCH\\BENCH.VXR", code);
            return code;
        });
        int32_t end = 0;
        DB_EOF(into);
        DB_RTN(into, end);
        DB_CLOSE(into);
        draft = static_cast<double>(std::filesystem::file_size(back, ec));
        std::printf(
            "DraftXchg VXR reader: %d records in %.2f s = %.0f records/s, %.1f MB = %.1f MB/s (rtn %d; %d records "
            "read, draft file %.1f MB)\n",
            written, run.seconds, written / run.seconds, bytes / 1e6, bytes / 1e6 / run.seconds, run.rtn, end - 1,
            draft / 1e6);
        std::printf("  processor time: %.2f s user (parsing, draft writing), %.2f s kernel (files, new memory)\n",
                    run.user, run.system);
    }
    vxr_bench::PrintGoals("reader", runs[0], runs[1], vxr_bench::CopyOf(vxr), std::max(bytes, draft));
    vxr_bench::Keep(back);
    return runs[0].rtn == 0 && runs[1].rtn == 0 ? 0 : 1;
}
