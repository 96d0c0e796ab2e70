// Benchmark of the DXF reader: ezdxf writes an R2000 drawing of 100,000
// entities (unless a count is given: lines, arcs, circles, polylines and
// inserts), the reader converts it into a new draft, and in the same run
// ezdxf.readfile (timed inside Python) and GDAL's "ogrinfo -al -so" read the
// same file. Prints entities per second, the reader's wall and CPU seconds,
// the ratios and the peak memory, each against its goal; it checks nothing.
// "dxfin_bench N file.dxf" reads a drawing made before (of N entities)
// instead of making one, and only with the reader ("dxfin_bench N file.dxf
// copy.drf" keeps a copy of the draft it wrote).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "draftdb/draftdb.h"
#include "drfcnv/convmods.h"
#include "drfcnv/file_srv.h"
#include "drivecheck/drivecheck.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "win/runtime.h"

#ifndef DXFIN_BENCH_HELPER
#error "DXFIN_BENCH_HELPER names the ezdxf helper script"
#endif

namespace {
double Clock(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}
double Now() { return Clock(CLOCK_MONOTONIC); }
double Cpu() { return Clock(CLOCK_PROCESS_CPUTIME_ID); }

// Runs a program with its output into `out`; its exit code.
int Run(const std::vector<std::string>& argv, const std::filesystem::path& out) {
    win::ProgramRun run;
    run.argv = argv;
    run.stdout_file = out;
    run.stderr_file = out.string() + ".err";
    return win::RunProgram(run);
}

// The goals: entities per second, times faster than ezdxf.readfile and
// than ogrinfo on the same file, and peak memory in times the larger of the
// DXF and the draft.
constexpr double kRateGoal = 1.5e6, kEzdxfGoal = 60, kOgrGoal = 15, kMemoryGoal = 2;

std::string FirstLine(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    return line;
}
}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int entities = argc > 1 ? std::atoi(argv[1]) : 100000;
    const char* python = "/usr/bin/python3";
    karvo_testing::TempHostRoot root;
    const auto bench = root.DriveC() / "BENCH";
    std::filesystem::create_directories(bench);
    std::string dir;
    DRIVETESTDIRECTORY(8, dir);
    std::filesystem::create_directories(win::MapPath(dir));
    TEMPDIRECTORYGET(dir);
    std::filesystem::create_directories(win::MapPath(dir));
    const auto dxf = bench / "BENCH.DXF";
    const bool given = argc > 2;
    double t0 = Now();
    int made = 0;
    if (given) {
        std::error_code copied;
        std::filesystem::copy_file(argv[2], dxf, copied);
        made = copied ? 1 : 0;
    } else {
        made = Run({python, DXFIN_BENCH_HELPER, "make", std::to_string(entities), dxf.string()},
                   bench / "make.out");
    }
    if (made == 77) {
        std::printf("python3-ezdxf is not installed: no drawing to read\n");
        return 0;
    }
    if (made != 0) {
        std::fprintf(stderr, "no drawing to read (%d)\n", made);
        return 1;
    }
    std::error_code ec;
    const double bytes = static_cast<double>(std::filesystem::file_size(dxf, ec));
    const int written = entities / 5 * 5;
    if (!given)
        std::printf("ezdxf wrote %d entities, %.1f MB, in %.2f s\n", written, bytes / 1e6, Now() - t0);

    DBCB cb{};
    if (DB_OPEN_LONG_LENGTH(cb, "C:\\BENCH\\BENCH.DRF", 0) != 0) {
        std::fprintf(stderr, "cannot create the draft\n");
        return 1;
    }
    SET_PSIZE(cb, 0, 0, 420, 297);
    SET_PFRAME(cb, 0, 0, 420, 297);
    lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
    DEF_LAYER(cb, 1, "LAYER001", 1, 0, t);
    int32_t rtn = -1;
    t0 = Now();
    const double c0 = Cpu();
    DXFINCONVERTMAIN(cb, "C:\\BENCH\\BENCH.DXF", false, false, 0, false, 1.0, false, rtn);
    const double ours = Now() - t0;
    const double cpu = Cpu() - c0;
    DB_EOF(cb);
    int32_t records = 0;
    DB_RTN(cb, records);
    DB_CLOSE(cb);
    const double peak = karvo_bench::PeakBytes();
    const double draft = static_cast<double>(std::filesystem::file_size(bench / "BENCH.DRF", ec));
    std::printf(
        "DraftXchg DXF reader: %d entities in %.3f s (CPU %.3f s) = %.0f entities/s, %.1f MB/s (rtn %d, %d "
        "records); goal %.1f million/s: %.2f of it\n",
        written, ours, cpu, written / ours, bytes / 1e6 / ours, rtn, records - 1, kRateGoal / 1e6,
        written / ours / kRateGoal);
    std::printf(
        "peak memory: %.1f MB = %.2f x the larger file (DXF %.1f MB, draft %.1f MB; goal at most %.1f x)\n",
        peak / 1e6, peak / std::max(bytes, draft), bytes / 1e6, draft / 1e6, kMemoryGoal);
    if (given) {
        // A third argument receives a copy of the draft, to compare builds by.
        if (argc > 3)
            std::filesystem::copy_file(bench / "BENCH.DRF", argv[3],
                                       std::filesystem::copy_options::overwrite_existing, ec);
        return rtn == 0 ? 0 : 1;
    }

    if (Run({python, DXFIN_BENCH_HELPER, "read", dxf.string()}, bench / "read.out") == 0) {
        const double ez = std::atof(FirstLine(bench / "read.out").c_str());
        std::printf("ezdxf.readfile: %.3f s = %.0f entities/s; ezdxf / reader: %.1f times (goal %.0f)\n", ez,
                    written / ez, ez / ours, kEzdxfGoal);
    } else {
        std::printf("ezdxf.readfile: failed, no ratio\n");
    }
    if (std::filesystem::exists("/usr/bin/ogrinfo")) {
        t0 = Now();
        const int r = Run({"/usr/bin/ogrinfo", "-al", "-so", dxf.string()}, bench / "ogr.out");
        const double ogr = Now() - t0;
        if (r == 0)
            std::printf(
                "ogrinfo -al -so: %.3f s = %.0f entities/s; ogrinfo / reader: %.1f times (goal %.0f)\n", ogr,
                written / ogr, ogr / ours, kOgrGoal);
        else
            std::printf("ogrinfo: failed (%d), no ratio\n", r);
    } else {
        std::printf("GDAL's ogrinfo is not installed: no ratio\n");
    }
    return rtn == 0 ? 0 : 1;
}
