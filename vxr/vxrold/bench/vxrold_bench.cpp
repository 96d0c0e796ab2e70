// Benchmark: writes a drawing of 600,000 figures through VXR102WRITEFILE in
// mode 2, reads the file through the 1.01 reader VxrReadFile and the oldest
// reader VxrRead, and prints elements per second and each read's time against
// a plain `cp` of the same file and the goal (at most 10 times), and the
// memory each read took at its peak against the file (goal: at most 2 times).
// Both reads must store every figure: past most of the 16-bit block numbers,
// figures share blocks; 600,000 figures stay within the read's bound of 256
// MiB of the element store.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawing/sample.h"
#include "drawing/transferopts.h"
#include "hostenv/control.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/bench_phase.h"
#include "karvo_testing/host_root.h"
#include "owl/scripted_user.h"
#include "vxr/vxr102.h"
#include "vxr/vxrfile.h"
#include "vxr/vxrlib.h"
#include "win/files.h"
#include "win/winapi.h"

using karvo_bench::Now;

namespace {

constexpr double kGoalCopies = 10;
constexpr double kGoalMemory = 2;

void PrintRead(const karvo_bench::Phase& read, double cp_s, double file_bytes) {
    if (cp_s > 0) karvo_bench::PrintAgainst("read / cp:", read.Seconds() / cp_s, kGoalCopies);
    std::printf("  processor time of the read: %.2f s (%.2f s user, %.2f s kernel)\n", read.CpuSeconds(),
                read.UserSeconds(), read.SystemSeconds());
    std::printf("  peak memory of the read: %.1f MB,", read.PeakBytes() / 1e6);
    karvo_bench::PrintAgainst("times the file:", read.PeakBytes() / file_bytes, kGoalMemory);
}

}  // namespace

int main(int argc, char** argv) {
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 600000;
    karvo_testing::TempHostRoot root;
    hostenv::Reset();
    hostenv::EnsureHostFolders();
    owl::ScriptedUser().SetEcho(false);
    CreateDirectory("C:\\OUT");
    const char* file = "C:\\OUT\\BENCH.VXR";
    VXRJKN_WRITE wcond;
    wcond.path = file;
    VXRJKN_READ rcond;
    rcond.path = file;
    if (!wcond.Save() || !rcond.Save()) {
        std::printf("cannot store the conditions\n");
        return 1;
    }
    auto z = ZUMEN::Make(1);
    BuildBulkDrawing(*z, count);
    RECTX rect(0, 0, 420, 297);
    MTRX out, paper;
    const int wrc = VXR102WRITEFILE(z.get(), 1, rect, out, paper, nullptr, 2, nullptr);
    const std::string linux_path = win::MapPath(file).string();
    long bytes = 0;
    if (FILE* f = std::fopen(linux_path.c_str(), "rb")) {
        std::fseek(f, 0, SEEK_END);
        bytes = std::ftell(f);
        std::fclose(f);
    }

    const std::string cmd = "cp '" + linux_path + "' '" + linux_path + ".copy'";
    double t = Now();
    const int cprc = std::system(cmd.c_str());
    const double cp_s = Now() - t;
    std::remove((linux_path + ".copy").c_str());

    PAPERSET set{"A3"};
    auto a = ZUMEN::Make(1);
    karvo_bench::Phase r101;
    const int rc101 = VxrReadFile(a.get(), 1, &set);
    r101.Stop();
    const double s101 = r101.Seconds();

    auto b = ZUMEN::Make(1);
    std::string path = file;
    karvo_bench::Phase rold;
    const int rcold = VxrRead(*b->GetXPSW(), *b->GetDEM(), *b->GetDEMDRW(), path.data(), 1, &set);
    rold.Stop();
    const double sold = rold.Seconds();

    std::printf(
        "vxrold_bench: %zu figures written by VXR102WRITEFILE in mode 2 (result %d), file %ld bytes\n", count,
        wrc, bytes);
    std::printf(
        "  VxrReadFile: result %d, %.2f s, %.0f figures/s (%zu elements stored), %.1f x the time of cp\n",
        rc101, s101, static_cast<double>(count) / s101, a->GetDEM()->ElementCount(),
        cp_s > 0 ? s101 / cp_s : 0.0);
    PrintRead(r101, cp_s, static_cast<double>(bytes));
    std::printf(
        "  VxrRead:     result %d, %.2f s, %.0f figures/s (%zu elements stored), %.1f x the time of cp\n",
        rcold, sold, static_cast<double>(count) / sold, b->GetDEM()->ElementCount(),
        cp_s > 0 ? sold / cp_s : 0.0);
    PrintRead(rold, cp_s, static_cast<double>(bytes));
    std::printf("  cp:          result %d, %.3f s\n", cprc, cp_s);
    return wrc == 0 && rc101 != 0 && rcold != 0 ? 0 : 1;
}
