// Benchmark of the earlier generations' VXR writers: builds a drawing of one
// million elements (unless a count is given; lines, circles, arcs, polylines,
// filled polygons, dashed lines on several layers and pens) and writes it
// through VxrWriteFile of VxrFile and VxrWrite2 of vxrlib, printing elements
// per second for each, then copies each file with cp in the same run and
// prints the time against that copy and the goal (at most 10 times), and the
// memory each write took at its peak against the file (goal: at most 2
// times). It measures; it checks nothing.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "drawing/transferopts.h"
#include "drawing/zumen.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/bench_phase.h"
#include "karvo_testing/host_root.h"
#include "vxr/vxrfile.h"
#include "vxr/vxrlib.h"
#include "win/files.h"
#include "win/runtime.h"

namespace {

using karvo_bench::Now;

constexpr size_t kPerBlock = 10000;

void Build(ZUMEN& z, long count) {
    DEM& dem = *z.GetDEM();
    dem.Cur().page = 1;
    uint16_t blk = DEM_NO_BLOCK;
    for (long i = 0; i < count; ++i) {
        if (i % static_cast<long>(kPerBlock) == 0) blk = dem.AppendBlk(0);
        const double x = static_cast<double>(i % 1000) * 0.4, y = static_cast<double>((i / 1000) % 700) * 0.4;
        dem.Cur().layer = static_cast<uint8_t>(1 + i % 16);
        dem.Cur().color = static_cast<uint8_t>(i % 8);
        dem.Cur().lntype = static_cast<uint8_t>(i % 10 == 0 ? 2 : 0);
        switch (i % 5) {
            case 0:
            case 1:
                dem.Append(blk, LN(x, y, x + 0.3, y + 0.2));
                break;
            case 2:
                dem.AppendCrcl(blk, CRCL(PT(x, y), 0.15));
                break;
            case 3:
                dem.AppendArc(blk, ARC3(PT(x, y), PT(x + 0.1, y + 0.1), PT(x + 0.2, y)));
                break;
            default: {
                POLY p;
                for (PT q : {PT(x, y), PT(x + 0.1, y), PT(x + 0.1, y + 0.1), PT(x, y + 0.1)}) p.Add(q);
                if (i % 10 == 4)
                    dem.AppendPolyline(blk, p);
                else
                    dem.AppendFPolygon(blk, p);
            }
        }
    }
}

constexpr double kGoalCopies = 10;
constexpr double kGoalMemory = 2;

void Report(const char* what, long count, const karvo_bench::Phase& write, const std::filesystem::path& file) {
    const double seconds = write.Seconds();
    std::error_code ec;
    const double bytes = static_cast<double>(std::filesystem::file_size(file, ec));
    std::printf("%s: %ld elements in %.2f s = %.0f elements/s, %.1f MB = %.1f MB/s\n", what, count, seconds,
                static_cast<double>(count) / seconds, bytes / 1e6, bytes / 1e6 / seconds);
    win::ProgramRun run;
    run.argv = {"/bin/cp", file.string(), (file.parent_path() / "COPY.VXR").string()};
    const double t0 = Now();
    const int cp = win::RunProgram(run);
    const double copy = Now() - t0;
    if (cp != 0)
        std::printf("  cp: failed (%d), no ratio\n", cp);
    else
        std::printf("  cp of the file: %.3f s = %.1f MB/s\n", copy, bytes / 1e6 / copy);
    if (cp == 0) karvo_bench::PrintAgainst("writer / cp:", seconds / copy, kGoalCopies);
    std::printf("  processor time of the write: %.2f s\n", write.CpuSeconds());
    std::printf("  peak memory of the write: %.1f MB,", write.PeakBytes() / 1e6);
    karvo_bench::PrintAgainst("times the file:", bytes > 0 ? write.PeakBytes() / bytes : 0.0, kGoalMemory);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const long count = argc > 1 ? std::atol(argv[1]) : 1000000;
    karvo_testing::TempHostRoot root;
    hostenv::Reset();
    if (!hostenv::EnsureHostFolders()) {
        std::fprintf(stderr, "cannot make the host folders\n");
        return 1;
    }
    std::filesystem::create_directories(root.DriveC() / "BENCH");
    auto z = ZUMEN::Make(1);
    double t0 = Now();
    Build(*z, count);
    std::printf("drawing of %zu elements built in %.2f s\n", z->GetDEM()->ElementCount(), Now() - t0);

    RECTX rect(0, 0, 420, 297);
    MTRX page, paper;
    VXRJKN_WRITE cond;
    cond.path = "C:\\BENCH\\FILE.VXR";
    cond.clip = true;
    if (!cond.Save()) {
        std::fprintf(stderr, "cannot store the write conditions\n");
        return 1;
    }
    karvo_bench::Phase w1;
    const int rc1 = VxrWriteFile(z.get(), 1, rect, page, paper);
    w1.Stop();
    Report("VxrWriteFile (VxrFile, clipped)", count, w1, win::MapPath("C:\\BENCH\\FILE.VXR"));

    // Every page and layer, as the host's setting KESLO=2 asks.
    XWRITEPRIVATEPROFILESTRING("VXR", "KESLO", "2");
    char path[] = "C:\\BENCH\\LIB.VXR";
    char name[] = "A3";
    karvo_bench::Phase w2;
    const int rc2 =
        VxrWrite2(rect, paper, page, *z->GetDEM(), *z->GetDEMDRW(), path, name, 1, nullptr, nullptr);
    w2.Stop();
    Report("VxrWrite2 (vxrlib, clipped)", count, w2, win::MapPath(path));
    if (rc1 != 1 || rc2 != 1) std::printf("results: VxrWriteFile %d, VxrWrite2 %d\n", rc1, rc2);
    return rc1 == 1 && rc2 == 1 ? 0 : 1;
}
