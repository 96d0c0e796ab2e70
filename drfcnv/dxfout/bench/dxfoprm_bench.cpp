// Benchmark of the DXF writer: converts a draft of lines, arcs and polylines
// (one million records unless a count is given) to an AC1014 DXF file and
// prints entities per second; then has python3-ezdxf write the same entities
// and prints its rate and the ratio, and the time against copying the output
// file (the machine's limit for writing it). It measures; it checks nothing.
// KARVO_BENCH_NO_EZDXF=1 leaves ezdxf out (for profiling the writer alone);
// KARVO_BENCH_KEEP=PATH keeps a copy of the DXF written.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "draftdb/draftdb.h"
#include "drfcnv/convmods.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/file_digest.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"
#include "win/runtime.h"

namespace {
using karvo_bench::CpuSeconds;
using karvo_bench::Now;
// Record i: a line, a three-point arc or a three-point polyline in turn.
void Build(DBCB& cb, int32_t records) {
    for (int32_t i = 0; i < records; ++i) {
        double o = (i % 1000) * 0.5, row = (i / 1000) * 3.0;
        shape_rec r{};
        DB_EOF(cb);
        switch (i % 3) {
            case 0:
                r.line = {{PKD_Line, 1, 0, 1}, {}, o, row, o + 10, row + 2};
                DB_WRITE_EX(cb, r);
                break;
            case 1:
                r.arc = {{PKD_Arch, 1, 0, 2}, {}, o + 1, row, o, row + 1, o - 1, row};
                DB_WRITE_EX(cb, r);
                break;
            default: {
                r.poly = {{PKD_POLY, 1, 0, 3}, {}, 0, 0};
                DB_WRITE_EX(cb, r);
                coord_rec p[3] = {{o, row}, {o + 5, row + 1}, {o + 10, row}};
                DB_PUT(cb, p, sizeof p);
                break;
            }
        }
        DB_SKP(cb);
    }
}

// The same entities written by ezdxf; its own seconds for building and
// saving the document (without starting Python), or a negative value; cpu
// gets its processor seconds.
double EzdxfSeconds(int32_t records, const std::filesystem::path& folder, double& cpu) {
    const std::filesystem::path script = folder / "ezdxf_bench.py", out = folder / "ezdxf_bench.txt";
    std::ofstream(script) << "import sys, time\n"
                             "import ezdxf\n"
                             "n = int(sys.argv[1])\n"
                             "t0 = time.perf_counter()\n"
                             "c0 = time.process_time()\n"
                             "doc = ezdxf.new('R2000')\n"
                             "doc.layers.add('LAYER001')\n"
                             "msp = doc.modelspace()\n"
                             "a = {'layer': 'LAYER001'}\n"
                             "for i in range(n):\n"
                             "    o = (i % 1000) * 0.5\n"
                             "    row = (i // 1000) * 3.0\n"
                             "    k = i % 3\n"
                             "    if k == 0:\n"
                             "        msp.add_line((o, row), (o + 10, row + 2), dxfattribs=a)\n"
                             "    elif k == 1:\n"
                             "        msp.add_arc((o, row), 1.0, 0.0, 180.0, dxfattribs=a)\n"
                             "    else:\n"
                             "        msp.add_lwpolyline([(o, row), (o + 5, row + 1), (o + 10, row)], dxfattribs=a)\n"
                             "doc.saveas(sys.argv[2])\n"
                             "print(time.perf_counter() - t0, time.process_time() - c0)\n";
    win::ProgramRun run;
    run.argv = {"/usr/bin/python3", script.string(), std::to_string(records), (folder / "ezdxf.dxf").string()};
    run.stdout_file = out;
    run.stderr_file = folder / "ezdxf_bench.err";
    if (win::RunProgram(run) != 0) return -1;
    std::ifstream in(out);
    double s = -1;
    in >> s >> cpu;
    return s;
}
}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int32_t records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    karvo_testing::TempHostRoot root;
    std::filesystem::create_directories(root.DriveC() / "BENCH");
    DBCB cb{};
    if (DB_OPEN_LONG_LENGTH(cb, "C:\\BENCH\\BENCH.DRF", 0) != 0) {
        std::fprintf(stderr, "cannot create the draft\n");
        return 1;
    }
    SET_PSIZE(cb, 0, 0, 841, 594);
    SET_PFRAME(cb, 10, 10, 831, 584);
    DEF_LAYER(cb, 1, "BENCH", 0, 0, lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0});
    double t0 = Now();
    Build(cb, records);
    std::printf("draft of %d records built in %.2f s\n", records, (Now() - t0));

    DXFOUTJOKEN j{14, 0, 0, 0, 0, 0};
    if (DXFOUTJOKENWRITE(j) != 0) {
        std::fprintf(stderr, "cannot write the output conditions\n");
        return 1;
    }
    int32_t rtn = 0;
    double user0 = 0, system0 = 0, user1 = 0, system1 = 0;
    CpuSeconds(user0, system0);
    t0 = Now();
    DXFOUTCONVERTMAIN(cb, "C:\\BENCH\\BENCH.DXF", false, 1, rtn);
    double ours = (Now() - t0);
    CpuSeconds(user1, system1);
    auto size = std::filesystem::file_size(win::MapPath("C:\\BENCH\\BENCH.DXF"));
    std::printf("DraftXchg DXF writer: %d entities in %.2f s = %.0f entities/s (rtn %d, %.1f MB)\n", records, ours,
                records / ours, rtn, size / 1e6);
    std::printf("  processor time: %.2f s user (writer, draft reading, breakdown), %.2f s kernel (files)\n",
                user1 - user0, system1 - system0);
    // On a busy machine the elapsed time includes waiting for a processor.
    std::printf("  %.0f entities per processor second\n", records / ((user1 - user0) + (system1 - system0)));
    DB_CLOSE(cb);

    // The physical limit: a copy of the same file on the same drive.
    const auto dxf = win::MapPath("C:\\BENCH\\BENCH.DXF");
    const double copy_cpu0 = CpuSeconds();
    t0 = Now();
    std::filesystem::copy_file(dxf, dxf.parent_path() / "COPY.DXF", std::filesystem::copy_options::overwrite_existing);
    double copy = (Now() - t0);
    const double copy_cpu = CpuSeconds() - copy_cpu0;
    const double our_cpu = (user1 - user0) + (system1 - system0);
    std::printf("copy of the output file: %.3f s; writer / copy: %.1f times\n", copy, ours / copy);
    // The same ratio in processor time, which waiting for a processor or the
    // drive on a busy machine does not swell.
    if (copy_cpu > 0) {
        std::printf("  copy: %.3f s processor; writer / copy in processor time: %.1f times\n", copy_cpu,
                    our_cpu / copy_cpu);
        // Where the writer's time goes, in copies of the output: the kernel's
        // share writes the ENTITIES section file and then copies it into the
        // DXF (two copies at the least); the rest formats and reads the draft.
        std::printf("  of which files (kernel) %.1f copies, formatting and draft reading (user) %.1f copies\n",
                    (system1 - system0) / copy_cpu, (user1 - user0) / copy_cpu);
    }
    std::printf("goals: 1,500,000 entities/s (%s), 60 times ezdxf, within 5 times the copy (%s)\n",
                records / ours >= 1.5e6 ? "met" : "not met", ours / copy <= 5 ? "met" : "not met");
    // A digest of the output, so runs of two builds can be compared byte for byte.
    std::printf("output digest (FNV-1a 64): %016llx\n",
                static_cast<unsigned long long>(karvo_bench::FileDigest(dxf)));
    // KARVO_BENCH_KEEP=PATH keeps a copy of the output for a look at its text.
    if (const char* keep = std::getenv("KARVO_BENCH_KEEP"))
        std::filesystem::copy_file(dxf, keep, std::filesystem::copy_options::overwrite_existing);

    if (std::getenv("KARVO_BENCH_NO_EZDXF")) return rtn == 0 ? 0 : 1;
    double their_cpu = -1;
    double theirs = EzdxfSeconds(records, root.path(), their_cpu);
    if (theirs <= 0) {
        std::printf("ezdxf: not available (python3-ezdxf), no ratio\n");
        return rtn == 0 ? 0 : 1;
    }
    std::printf("ezdxf %s: %d entities in %.2f s = %.0f entities/s\n", "(python3)", records, theirs,
                records / theirs);
    std::printf("ratio (ours / ezdxf, entities per second): %.2f (goal 60: %s)\n", theirs / ours,
                theirs / ours >= 60 ? "met" : "not met");
    // On a busy machine wall time measures the others too; processor time
    // gives the ratio of the work itself.
    if (their_cpu > 0 && our_cpu > 0)
        std::printf("ratio of processor time (ezdxf %.2f s / ours %.2f s): %.2f\n", their_cpu, our_cpu,
                    their_cpu / our_cpu);
    return rtn == 0 ? 0 : 1;
}
