// Benchmark: writes a drawing of one million figures (a quarter each of
// lines, arcs, circles and polylines) through VXR102WRITEFILE, reads the file back through
// VXR102READFILE, and prints elements per second for both and each against a
// plain `cp` of the same file, all in the same run.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawing/sample.h"
#include "hostenv/control.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/host_root.h"
#include "vxr/vxr102.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {
using karvo_bench::Now;

}  // namespace

int main(int argc, char** argv) {
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    karvo_testing::TempHostRoot root;
    hostenv::Reset();
    hostenv::EnsureHostFolders();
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

    double t = Now();
    const int wrc = VXR102WRITEFILE(z.get(), 1, rect, out, paper, nullptr, 2, nullptr);
    const double write_s = Now() - t;
    const std::string linux_path = win::MapPath(file).string();
    FILE* f = std::fopen(linux_path.c_str(), "rb");
    long bytes = 0;
    if (f) {
        std::fseek(f, 0, SEEK_END);
        bytes = std::ftell(f);
        std::fclose(f);
    }

    auto back = ZUMEN::Make(1);
    PAPERSET set{"A3"};
    t = Now();
    const int rrc = VXR102READFILE(back.get(), 1, &set, nullptr, 2, nullptr);
    const double read_s = Now() - t;

    const std::string copy = linux_path + ".copy";
    const std::string cmd = "cp '" + linux_path + "' '" + copy + "'";
    t = Now();
    const int cprc = std::system(cmd.c_str());
    const double cp_s = Now() - t;
    std::remove(copy.c_str());

    std::printf("vxr102_bench: %zu figures, file %ld bytes\n", count, bytes);
    std::printf("  write: result %d, %.2f s, %.0f elements/s, %.1f x the time of cp\n", wrc, write_s,
                static_cast<double>(count) / write_s, cp_s > 0 ? write_s / cp_s : 0.0);
    std::printf("  read:  result %d, %.2f s, %.0f elements/s (%zu elements made), %.1f x the time of cp\n",
                rrc, read_s, static_cast<double>(count) / read_s, back->GetDEM()->ElementCount(),
                cp_s > 0 ? read_s / cp_s : 0.0);
    std::printf("  cp:    result %d, %.3f s\n", cprc, cp_s);
    return wrc == 0 && rrc == 0 ? 0 : 1;
}
