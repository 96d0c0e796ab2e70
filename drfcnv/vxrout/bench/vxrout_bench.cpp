// Benchmark of the VXR writer: writes the sample draft of one million records
// (unless a count is given; every primitive kind, broken down first) as a VXR
// file and prints records and bytes per second, then copies the file with cp
// in the same run and prints the time against that copy (the machine's limit
// for writing the file). It measures; it checks nothing.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "drfcnv/convmods.h"
#include "drfcnv/seat.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "win/runtime.h"

namespace {
using karvo_bench::CpuSeconds;
using karvo_bench::Now;
}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int32_t records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    karvo_testing::TempHostRoot root;
    std::filesystem::create_directories(root.DriveC() / "BENCH");
    std::filesystem::create_directories(root.DriveC() / "KARVO" / "SYSTEM" / "SEAT");
    if (!seat::WriteDefaultSeats()) {
        std::fprintf(stderr, "cannot write the symbol seats\n");
        return 1;
    }
    DBCB cb{};
    if (DB_OPEN_LONG_LENGTH(cb, "C:\\BENCH\\BENCH.DRF", 0) != 0) {
        std::fprintf(stderr, "cannot create the draft\n");
        return 1;
    }
    double t0 = Now();
    const int32_t written = draftdb::BuildSample(cb, records);
    std::printf("sample draft of %d records built in %.2f s\n", written, Now() - t0);

    int32_t rtn = 0;
    const double cpu0 = CpuSeconds();
    t0 = Now();
    VXROUTCONVERTMAIN(cb, "C:\\BENCH\\BENCH.VXR", rtn);
    const double ours = Now() - t0;
    const double cpu = CpuSeconds() - cpu0;
    DB_CLOSE(cb);
    const auto vxr = win::MapPath("C:\\BENCH\\BENCH.VXR");
    std::error_code ec;
    const auto bytes = static_cast<double>(std::filesystem::file_size(vxr, ec));
    std::printf(
        "DraftXchg VXR writer: %d records in %.2f s = %.0f records/s, %.1f MB = %.1f MB/s (rtn %d, "
        "processor %.2f s)\n",
        written, ours, written / ours, bytes / 1e6, bytes / 1e6 / ours, rtn, cpu);

    // The same file copied by cp, in this run, on the same drive.
    win::ProgramRun run;
    run.argv = {"/bin/cp", vxr.string(), (vxr.parent_path() / "COPY.VXR").string()};
    t0 = Now();
    const int cp = win::RunProgram(run);
    const double copy = Now() - t0;
    if (cp != 0) {
        std::printf("cp: failed (%d), no ratio\n", cp);
    } else {
        std::printf("cp of the VXR file: %.3f s = %.1f MB/s; writer / cp: %.1f times\n", copy,
                    bytes / 1e6 / copy, ours / copy);
    }
    return rtn == 0 ? 0 : 1;
}
