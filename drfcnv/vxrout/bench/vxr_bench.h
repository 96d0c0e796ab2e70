// What the benchmarks of the converter's VXR writer and reader share: the
// host root they run in, the copy of the VXR file they measure against, the
// lines that set their figures against the goals, and the copy of the
// output kept on request.
#pragma once
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "drfcnv/seat.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/host_root.h"
#include "win/runtime.h"

namespace vxr_bench {

// Goals: a conversion within this many times the copy of its VXR file, and
// its peak memory within this many times its larger file.
constexpr double kCopyGoal = 4.0;
constexpr double kMemoryGoal = 2.0;

// The bench folder C:\BENCH and the default symbol seats in the root.
inline bool Prepare(karvo_testing::TempHostRoot& root) {
    std::filesystem::create_directories(root.DriveC() / "BENCH");
    std::filesystem::create_directories(root.DriveC() / "KARVO" / "SYSTEM" / "SEAT");
    if (seat::WriteDefaultSeats()) return true;
    std::fprintf(stderr, "cannot write the symbol seats\n");
    return false;
}

// Processor seconds of the programs this process started and waited for.
inline double ChildCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One run of a conversion: elapsed seconds, processor seconds in user space
// and in the kernel, its peak memory (bytes) and its result code.
struct Run {
    double seconds = 0, user = 0, system = 0, peak = -1;
    int32_t rtn = -1;
};
template <typename Conversion>
Run Measure(Conversion&& conversion) {
    Run r;
    double user0 = 0, system0 = 0, user1 = 0, system1 = 0;
    karvo_bench::ResetPeak();
    karvo_bench::CpuSeconds(user0, system0);
    const double t0 = karvo_bench::Now();
    r.rtn = conversion();
    r.seconds = karvo_bench::Now() - t0;
    karvo_bench::CpuSeconds(user1, system1);
    r.peak = karvo_bench::PeakSinceReset();
    r.user = user1 - user0;
    r.system = system1 - system0;
    return r;
}

// The copy of a file by cp, in the kernel: the first copy, whose file fills
// memory the file system did not hold before (as a conversion's first output
// does; on a virtual machine that can be most of the cost), and the median of
// three more, each made over the copy just removed (as the second run of a
// conversion writes over the memory its first output freed). Elapsed and
// processor seconds; negative when cp failed.
struct Copy {
    double first = -1, seconds = -1, cpu = -1;
};
inline Copy CopyOf(const std::filesystem::path& file) {
    const std::filesystem::path to = file.parent_path() / "COPY.VXR";
    Copy c;
    std::vector<double> wall, cpu;
    for (int i = 0; i < 4; ++i) {
        win::ProgramRun run;
        run.argv = {"/bin/cp", file.string(), to.string()};
        const double c0 = ChildCpuSeconds(), t0 = karvo_bench::Now();
        const bool ok = win::RunProgram(run) == 0;
        const double seconds = karvo_bench::Now() - t0;
        std::error_code ec;
        std::filesystem::remove(to, ec);
        if (!ok) return {};
        if (i == 0) {
            c.first = seconds;
            continue;
        }
        wall.push_back(seconds);
        cpu.push_back(ChildCpuSeconds() - c0);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    c.seconds = wall[1];
    c.cpu = cpu[1];
    return c;
}

// The figures of both runs of a conversion against the copy and the goals:
// the first run against the first copy, the second run against the later
// copies, elapsed and in processor time (which waiting for a processor on a
// busy machine does not swell); the goal is judged on the second run, whose
// figures depend least on what memory the machine has at hand. Peak memory
// against the larger of the conversion's two files.
inline void PrintGoals(const char* what, const Run& first, const Run& second, const Copy& copy,
                       double larger_file) {
    if (copy.seconds <= 0) {
        std::printf("cp: failed, no ratio\n");
    } else {
        std::printf("cp of the VXR file: %.3f s to new memory; %.3f s (%.3f s processor) over a removed copy "
                    "(median of 3)\n",
                    copy.first, copy.seconds, copy.cpu);
        std::printf("%s, first run / first copy: %.1f times\n", what, first.seconds / copy.first);
        const double ratio = second.seconds / copy.seconds;
        std::printf("%s, second run / copy: %.1f times elapsed, %.1f times in processor time (goal at most %.0f times: "
                    "%s)\n",
                    what, ratio, copy.cpu > 0 ? (second.user + second.system) / copy.cpu : 0.0, kCopyGoal,
                    ratio <= kCopyGoal ? "met" : "not met");
    }
    const double peak = std::max(first.peak, second.peak);
    if (peak > 0 && larger_file > 0) {
        std::printf("peak memory of a run: %.1f MB = %.2f times its larger file of %.1f MB (goal at most %.0f "
                    "times: %s)\n",
                    peak / 1e6, peak / larger_file, larger_file / 1e6, kMemoryGoal,
                    peak / larger_file <= kMemoryGoal ? "met" : "not met");
    } else {
        std::printf("peak memory of a run: not measured\n");
    }
}

// KARVO_BENCH_KEEP=PATH keeps a copy of a benchmark's output (for a look
// at it, or to compare the outputs of two builds).
inline void Keep(const std::filesystem::path& file) {
    if (const char* keep = std::getenv("KARVO_BENCH_KEEP")) {
        std::error_code ec;
        std::filesystem::copy_file(file, keep, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) std::printf("cannot keep the output as %s\n", keep);
    }
}

}  // namespace vxr_bench
