// Clocks and resource figures for the benchmarks: elapsed seconds, the
// process's processor seconds and peak memory, and the time the machine takes
// to hand out new memory (on a virtual machine that is often the cost of a
// large in-memory job, not the job's own work). Header-only, so a benchmark
// needs nothing but this include.
#pragma once
#include <sys/mman.h>
#include <sys/resource.h>
#include <time.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace karvo_bench {

// Monotonic seconds (<chrono> holds a literal the programs' CP932 text
// encoding cannot take, so the clock is read directly).
inline double Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Processor seconds of the process so far, in user space and in the kernel:
// on a busy machine they show the work done better than the elapsed time.
inline void CpuSeconds(double& user, double& system) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    user = static_cast<double>(u.ru_utime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec) / 1e6;
    system = static_cast<double>(u.ru_stime.tv_sec) + static_cast<double>(u.ru_stime.tv_usec) / 1e6;
}

inline double CpuSeconds() {
    double user = 0, system = 0;
    CpuSeconds(user, system);
    return user + system;
}

// Peak resident memory of the process so far, in bytes.
inline double PeakBytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) * 1024.0;
}

// Starts the peak of PeakSinceReset again from what the process holds now,
// so that one step of a benchmark is measured alone; false when the system
// does not allow it (it needs Linux 4.0 or later).
inline bool ResetPeak() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (f == nullptr) return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

// Peak resident memory of the process since the last ResetPeak (since its
// start without one), in bytes; negative when it cannot be read.
inline double PeakSinceReset() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return -1;
    char line[256];
    double kb = -1;
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtod(line + 6, nullptr);
    std::fclose(f);
    return kb < 0 ? -1 : kb * 1024.0;
}

// Seconds to map `bytes` of new memory (advised for huge pages, as the draft
// database maps its large blocks) and write every page of it once: the
// machine's floor for any job that fills that much memory; negative when
// the memory cannot be had.
inline double NewMemorySeconds(size_t bytes) {
    const double t0 = Now();
    void* m = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return -1;
    ::madvise(m, bytes, MADV_HUGEPAGE);
    auto* p = static_cast<volatile char*>(m);
    for (size_t i = 0; i < bytes; i += 4096) p[i] = 1;
    const double s = Now() - t0;
    ::munmap(m, bytes);
    return s;
}

}  // namespace karvo_bench
