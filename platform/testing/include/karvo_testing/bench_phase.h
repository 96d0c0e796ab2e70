// One phase of a benchmark (a read, a write) measured on its own in a process
// that runs several: its elapsed time, and the memory it took at its peak
// over what the process held when it began. The kernel's high-water mark of
// the process (VmHWM) is reset at the start of the phase and read at its end.
// Header-only, as bench_clock.h.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "karvo_testing/bench_clock.h"

namespace karvo_bench {

// Kilobytes of a "Name:   N kB" line of /proc/self/status; -1 when missing.
inline double StatusKb(const char* name) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    double kb = -1;
    const size_t n = std::strlen(name);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, name, n) == 0 && line[n] == ':') kb = std::atof(line + n + 1);
    std::fclose(f);
    return kb;
}

class Phase {
public:
    // Resets the high-water mark to what the process holds now and starts
    // the clock.
    Phase() {
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", f);
            std::fclose(f);
        }
        held_ = StatusKb("VmRSS") * 1024.0;
        karvo_bench::CpuSeconds(user_, system_);
        cpu_ = user_ + system_;
        start_ = Now();
    }
    // Stops the clock and reads the high-water mark.
    void Stop() {
        seconds_ = Now() - start_;
        double user = 0, system = 0;
        karvo_bench::CpuSeconds(user, system);
        user_ = user - user_;
        system_ = system - system_;
        cpu_ = user + system - cpu_;
        peak_ = StatusKb("VmHWM") * 1024.0;
    }
    double Seconds() const { return seconds_; }
    // Processor seconds of the process during the phase: on a busy machine
    // they show the work better than the elapsed time.
    double CpuSeconds() const { return cpu_; }
    // The same in user space and in the kernel (on a virtual machine mostly
    // handing out new memory).
    double UserSeconds() const { return user_; }
    double SystemSeconds() const { return system_; }
    // Bytes the phase took at its peak beyond what the process held before.
    double PeakBytes() const { return peak_ > held_ ? peak_ - held_ : 0.0; }

private:
    double start_ = 0, seconds_ = 0, cpu_ = 0, user_ = 0, system_ = 0, held_ = 0, peak_ = 0;
};

// "12.3 x the copy (goal at most 10: met)"
inline void PrintAgainst(const char* what, double ratio, double goal) {
    std::printf("  %s %.1f (goal at most %.0f: %s)\n", what, ratio, goal, ratio <= goal ? "met" : "not met");
}

}  // namespace karvo_bench
