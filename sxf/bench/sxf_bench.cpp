// Benchmark of the SXF converter: the sample draft of `karvo draft sample OUT
// --records N` (100,000 records unless a count is given) converted to SFC and
// to P21 through both phases into the stand-in SXF library, with elements
// per second for each against the goal of 200,000. No SXF writer exists on
// Debian to compare with, so the same draft also goes through the draft
// converter's DXF writer in the same run, and the ratio of the rates is the
// yardstick (goal: at least 1). Each conversion's peak memory is printed
// against the larger of its two files (goal: at most 2 times). Each SXF
// conversion writes its report, as the host has it written, and the report's
// lines, size and digest are printed. It measures; it checks nothing.
//
//   sxf_bench [RECORDS] [sfc|p21|dxf|all]   (all unless named; one for perf)
//   sxf_bench bound   drafts of a few kilobytes that expand past the bound
//                     of a run's output (300 long clothoids; temporary parts
//                     8 deep, each placing the one below 10 times, under
//                     [CAD_DIFFSCALE] MODE=2; the same with definitions that
//                     write nothing): the seconds and memory each run takes
//                     to stop with its failure code, to SFC and to P21
//   KARVO_BENCH_RUNS=N      runs of each conversion (3); the median is printed
//   KARVO_BENCH_KEEP=DIR    keeps SAMPLE.SFC, SAMPLE.P21 and SAMPLE.DXF in DIR
//
// The draft converter adds records to the draft it converts, so every
// conversion starts from a copy of the sample draft as written, and the
// draft's digest is printed with the files'.
//
// The clock is fixed, so the files' digests (FNV-1a 64) are the same from
// run to run and from build to build of an unchanged writer.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "drfcnv/convmods.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/file_digest.h"
#include "karvo_testing/host_root.h"
#include "sxf/SxfConverter.h"
#include "win/files.h"
#include "win/runtime.h"

namespace {
using karvo_bench::CpuSeconds;
using karvo_bench::Now;

constexpr double kRateGoal = 200000;  // elements per second, to SFC and to P21
constexpr double kYardstickGoal = 1.0;  // SXF rate / DXF rate of the same draft
constexpr double kMemoryGoal = 2.0;     // peak memory / the larger file

const char* const kDraft = "C:\\BENCH\\SAMPLE.DRF";
const char* const kSample = "C:\\BENCH\\SAMPLE.ORG";  // the sample draft as written

// A figure of /proc/self/status ("VmRSS:", "VmHWM:") in bytes.
double StatusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + std::strlen(key), nullptr) * 1024.0;
    }
    return 0;
}

// ---- drafts that pass the bound of a run's output ----------------------------------------

DBCB g_cb{};
int16_t g_next_name = 1;

int32_t LastRecord() {
    DB_EOF(g_cb);
    int32_t n = 0;
    DB_RTN(g_cb, n);
    return n - 1;
}

int32_t Append(const shape_rec& r) {
    DB_EOF(g_cb);
    DB_WRITE_EX(g_cb, r);
    return LastRecord();
}

// Parts `depth` deep, each definition placing the one below 10 times, the
// lowest holding `leaf`; one placement of the top.
void NestedParts(const char* name, int depth, int32_t leaf) {
    std::vector<int32_t> members{leaf};
    for (int level = 0; level < depth; ++level) {
        const int16_t number = g_next_name++;
        DB_PUT_NAME_EX(g_cb, number, name);
        block_rec b{PKD_BLOCK, number, static_cast<int32_t>(members.size()), 0, 0, 1, 1};
        DB_EOF(g_cb);
        DB_PUT(g_cb, &b, sizeof b);
        DB_PUT(g_cb, members.data(), static_cast<int32_t>(4 * members.size()));
        const int32_t definition = LastRecord();
        members.clear();
        for (int k = 0; k < 10; ++k) {
            shape_rec r{};
            const bool top = level == depth - 1;
            r.insert.h = {static_cast<int16_t>(PKD_INSERT + (top ? 0 : PKD_MEMBER_OFFSET)), 1, 1, 1};
            r.insert.isDefClr = 1;
            r.insert.defid = definition;
            r.insert.X = k;
            r.insert.sclx = r.insert.scly = 1;
            members.push_back(Append(r));
            if (top) break;
        }
    }
}

// Writes one of the drafts: "clothoids", "parts" or "empty parts".
int WriteBoundDraft(const std::string& kind) {
    if (DB_OPEN_LONG_LENGTH(g_cb, kDraft, 0) != 0) return 1;
    SET_PFRAME(g_cb, 0, 0, 420, 297);
    DEF_LAYER_EX(g_cb, 1, "A", 1, 0, 0, lay_trans{0, 0, 1000, 1000, 0, 1, 1, 0, 0});
    DB_ADD_LWIDTHINFO(g_cb, 0.25f, 1);
    if (kind == "clothoids") {
        for (int i = 0; i < 300; ++i) {
            shape_rec r{};
            r.clothoid.h = {PKD_CLOTHOID, 1, 1, 1};
            r.clothoid.param = 1e6;
            r.clothoid.sy = i;
            r.clothoid.er = 1e6;
            r.clothoid.ex = 1e6, r.clothoid.ey = i + 1e5;
            Append(r);
        }
    } else {
        shape_rec leaf{};
        if (kind == "parts") {
            leaf.line.h = {static_cast<int16_t>(PKD_Line + PKD_MEMBER_OFFSET), 1, 1, 1};
            leaf.line.xe = 1;
        } else {
            leaf.string.h = {static_cast<int16_t>(PKD_STRING + PKD_MEMBER_OFFSET), 1, 1, 1};  // an empty text
            leaf.string.font = 5, leaf.string.size = 3, leaf.string.ratio = 1, leaf.string.ex = 10;
        }
        NestedParts(kind == "parts" ? "異縮尺部分図上仮部品" : "E", 8, Append(leaf));
    }
    const int16_t saved = DB_SAVE_LONG(g_cb);
    DB_CLOSE(g_cb);
    return saved;
}

// One run of the program's conversion (MODE 2) in a process of its own: the
// result, the seconds, the peak memory and whether a destination was left.
struct BoundRun {
    int result = -1;
    double seconds = 0, peak = 0;
    bool left = false;
};

BoundRun ConvertPastTheBound(const char* destination, int format) {
    BoundRun r;
    int fds[2];
    if (::pipe(fds) != 0) return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        BoundRun c;
        CommandLine cl;
        cl.source = kDraft;
        cl.destination = destination;
        cl.format = format;
        const double t0 = Now();
        c.result = RunConversion(cl, [](const CommandLine& line) {
            auto converter =
                std::make_unique<SxfConverter>(nullptr, line.source, line.destination, line.format, "", "");
            converter->MutableSettings().diff_scale_mode = 2;
            return converter;
        });
        c.seconds = Now() - t0;
        c.peak = StatusBytes("VmHWM:");
        c.left = std::filesystem::exists(win::MapPath(destination));
        ssize_t n = ::write(fds[1], &c, sizeof c);
        ::_exit(n == static_cast<ssize_t>(sizeof c) ? 0 : 1);
    }
    ::close(fds[1]);
    if (pid > 0) {
        BoundRun c;
        if (::read(fds[0], &c, sizeof c) == static_cast<ssize_t>(sizeof c)) r = c;
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(fds[0]);
    return r;
}

int BoundRuns() {
    karvo_testing::TempHostRoot root;
    std::filesystem::create_directories(root.DriveC() / "BENCH");
    for (const char* kind : {"clothoids", "parts", "empty parts"}) {
        if (WriteBoundDraft(kind) != 0) {
            std::fprintf(stderr, "cannot write the draft of %s\n", kind);
            return 1;
        }
        std::printf("%s: a draft of %.1f KB\n", kind,
                    static_cast<double>(std::filesystem::file_size(win::MapPath(kDraft))) / 1e3);
        for (int format : {1, 2}) {
            const BoundRun r =
                ConvertPastTheBound(format == 1 ? "C:\\BENCH\\B.SFC" : "C:\\BENCH\\B.P21", format);
            std::printf("  to %s: result %d after %.2f s, peak memory %.1f MB, %s\n",
                        format == 1 ? "SFC" : "P21", r.result, r.seconds, r.peak / 1e6,
                        r.left ? "a file LEFT" : "no file left");
        }
    }
    return 0;
}

// One run of a conversion: elapsed seconds of each phase, processor
// seconds, the peak memory and the result.
struct Run {
    double read = 0, write = 0, user = 0, system = 0;
    double base = 0, peak = 0;  // resident memory before the conversion, and its peak
    double read_peak = 0;       // the peak when the draft has been read
    double faults = 0;          // pages the conversion touched first (minor page faults)
    int result = 0;
    double Seconds() const { return read + write; }
};

// The report is written as the host asks for one (-L); the program removes an
// old report before it converts.
Run ConvertSxf(const char* destination, int format, const char* report) {
    Run r;
    std::error_code ec;
    std::filesystem::remove(win::MapPath(report), ec);
    double u0 = 0, s0 = 0, u1 = 0, s1 = 0;
    CpuSeconds(u0, s0);
    const double t0 = Now();
    {
        SxfConverter c(nullptr, kDraft, destination, format, "", report);
        r.result = c.ReadDraft();
        r.read = Now() - t0;
        r.read_peak = StatusBytes("VmHWM:");
        if (r.result == 0) r.result = c.WriteSxf();
    }
    r.write = Now() - t0 - r.read;
    CpuSeconds(u1, s1);
    r.user = u1 - u0, r.system = s1 - s0;
    return r;
}

Run ConvertDxf(const char* destination) {
    Run r;
    double u0 = 0, s0 = 0, u1 = 0, s1 = 0;
    CpuSeconds(u0, s0);
    const double t0 = Now();
    DBCB cb{};
    if (DB_OPEN_LONG(cb, kDraft) != 0) {
        r.result = -1;
        return r;
    }
    r.read = Now() - t0;
    r.read_peak = StatusBytes("VmHWM:");
    int32_t rtn = 0;
    DXFOUTCONVERTMAIN(cb, destination, false, 1, rtn);
    DB_CLOSE(cb);
    r.write = Now() - t0 - r.read;
    CpuSeconds(u1, s1);
    r.user = u1 - u0, r.system = s1 - s0;
    r.result = rtn;
    return r;
}

// Minor page faults of the process so far.
double PageFaults() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_minflt);
}

// Seconds the machine takes for one first write of a page of new memory, as
// a conversion's allocations get it (no huge-page advice): measured on 64 MB.
double SecondsPerFault() {
    const size_t bytes = size_t{64} << 20;
    const double t0 = Now();
    void* m = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return 0;
    auto* p = static_cast<volatile char*>(m);
    for (size_t i = 0; i < bytes; i += 4096) p[i] = 1;
    const double s = Now() - t0;
    ::munmap(m, bytes);
    return s / static_cast<double>(bytes / 4096);
}

// One conversion in a process of its own, so that its peak memory is its
// own and not what earlier conversions left to the allocator: the child
// starts with what this process holds (its resident memory at the start is
// printed as the base) and hands its figures back through a pipe.
Run InChild(const char* destination, int format, const char* report) {
    Run r;
    r.result = -1;
    int fds[2];
    if (::pipe(fds) != 0) return r;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const double base = StatusBytes("VmRSS:");
        const double faults = PageFaults();
        Run c = format ? ConvertSxf(destination, format, report) : ConvertDxf(destination);
        c.faults = PageFaults() - faults;
        c.base = base;
        c.peak = StatusBytes("VmHWM:");
        ssize_t n = ::write(fds[1], &c, sizeof c);
        ::_exit(n == static_cast<ssize_t>(sizeof c) ? 0 : 1);
    }
    ::close(fds[1]);
    if (pid > 0) {
        Run c;
        if (::read(fds[0], &c, sizeof c) == static_cast<ssize_t>(sizeof c)) r = c;
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(fds[0]);
    return r;
}

// The sample draft, written in a process of its own: the memory the draft
// database keeps for reuse stays there, so each conversion gets its memory
// new from the system, as the converter program does, and not as copies of
// pages this process holds.
int WriteSampleInChild(int32_t records) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(draftdb::WriteSample(kDraft, records) == 0 ? 0 : 1);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The run of median elapsed time.
Run Median(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.Seconds() < b.Seconds(); });
    return runs[runs.size() / 2];
}

struct Figures {
    bool done = false;
    Run run;
    double size = 0;  // bytes of the output file
    uint64_t digest = 0;
    double report_size = 0;  // bytes of the report (SXF only)
    size_t report_lines = 0;
    uint64_t report_digest = 0;
};

double Rate(int32_t records, const Run& r) { return records / r.Seconds(); }

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc > 1 && std::string(argv[1]) == "bound") return BoundRuns();
    const int32_t records = argc > 1 ? std::atoi(argv[1]) : 100000;
    const std::string only = argc > 2 ? argv[2] : "all";
    const char* runs_env = std::getenv("KARVO_BENCH_RUNS");
    const int runs = std::max(1, runs_env ? std::atoi(runs_env) : 3);
    karvo_testing::TempHostRoot root;
    std::filesystem::create_directories(root.DriveC() / "BENCH");
    win::SetClockOverride(win::MakeTime(2024, 4, 1, 9, 30, 0));
    double t0 = Now();
    if (WriteSampleInChild(records) != 0) {
        std::fprintf(stderr, "cannot write the sample draft\n");
        return 1;
    }
    const double draft_size = static_cast<double>(std::filesystem::file_size(win::MapPath(kDraft)));
    std::filesystem::copy_file(win::MapPath(kDraft), win::MapPath(kSample));
    std::printf(
        "sample draft of %d records (%.1f MB, digest %016llx) written in %.2f s; %d runs of each "
        "conversion, medians\n",
        records, draft_size / 1e6,
        static_cast<unsigned long long>(karvo_bench::FileDigest(win::MapPath(kDraft))), Now() - t0, runs);
    DXFOUTJOKEN conditions{14, 0, 0, 0, 0, 0};
    if (DXFOUTJOKENWRITE(conditions) != 0) {
        std::fprintf(stderr, "cannot write the DXF output conditions\n");
        return 1;
    }

    struct Job {
        const char* name;
        const char* file;
        int format;          // 1 SFC, 2 P21, 0 DXF
        const char* report;  // SXF only
        std::vector<Run> runs;
        Figures figures;
    };
    Job jobs[] = {{"SFC", "C:\\BENCH\\SAMPLE.SFC", 1, "C:\\BENCH\\SFC.INI", {}, {}},
                  {"P21", "C:\\BENCH\\SAMPLE.P21", 2, "C:\\BENCH\\P21.INI", {}, {}},
                  {"DXF", "C:\\BENCH\\SAMPLE.DXF", 0, nullptr, {}, {}}};
    // The conversions take turns, so that a change in the machine's load
    // falls on all of them alike.
    for (int i = 0; i < runs; ++i) {
        for (Job& j : jobs) {
            std::string lower = j.name;
            for (char& c : lower)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (only != "all" && only != lower) continue;
            std::filesystem::copy_file(win::MapPath(kSample), win::MapPath(kDraft),
                                       std::filesystem::copy_options::overwrite_existing);
            j.runs.push_back(InChild(j.file, j.format, j.report));
            j.figures.done = true;
            j.figures.run = Median(j.runs);
        }
    }
    for (Job& j : jobs) {
        if (!j.figures.done) continue;
        const auto path = win::MapPath(j.file);
        j.figures.size = static_cast<double>(std::filesystem::file_size(path));
        j.figures.digest = karvo_bench::FileDigest(path);
        if (j.report) {
            const auto report = win::MapPath(j.report);
            std::ifstream in(report, std::ios::binary);
            std::string line;
            while (std::getline(in, line)) ++j.figures.report_lines;
            std::error_code ec;
            j.figures.report_size = static_cast<double>(std::filesystem::file_size(report, ec));
            j.figures.report_digest = karvo_bench::FileDigest(report);
        }
        if (const char* keep = std::getenv("KARVO_BENCH_KEEP"); keep && *keep) {
            std::filesystem::create_directories(keep);
            std::filesystem::copy_file(path, std::filesystem::path(keep) / path.filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }

    // Measured after the conversions, in this process, so that no memory a
    // conversion freed is at hand.
    const double fault_seconds = SecondsPerFault();
    const Figures& dxf = jobs[2].figures;
    for (const Job& j : jobs) {
        if (!j.figures.done) continue;
        const Run& r = j.figures.run;
        const double rate = Rate(records, r);
        const double larger = std::max(draft_size, j.figures.size);
        std::printf("%s %s: %d elements in %.3f s (reading %.3f s, writing %.3f s) = %.0f elements/s "
                    "(result %d, %.1f MB, digest %016llx)\n",
                    j.format ? "sxfexport to" : "draft converter to", j.name, records, r.Seconds(), r.read,
                    r.write, rate, r.result, j.figures.size / 1e6,
                    static_cast<unsigned long long>(j.figures.digest));
        if (j.report) {
            std::printf("  report: %zu lines, %.1f KB, digest %016llx\n", j.figures.report_lines,
                        j.figures.report_size / 1e3,
                        static_cast<unsigned long long>(j.figures.report_digest));
        }
        std::printf("  processor: %.3f s user, %.3f s kernel = %.0f elements per processor second\n", r.user,
                    r.system, records / (r.user + r.system));
        std::printf(
            "  new memory: %.0f pages touched first, %.3f s at the %.1f us this machine takes for each "
            "(%.0f%% of the elapsed time)\n",
            r.faults, r.faults * fault_seconds, fault_seconds * 1e6,
            100 * r.faults * fault_seconds / r.Seconds());
        if (j.format) {
            std::printf("  %.2f x the goal of %.0f elements/s: %s\n", rate / kRateGoal, kRateGoal,
                        rate >= kRateGoal ? "met" : "NOT met");
            if (dxf.done) {
                const double yardstick = rate / Rate(records, dxf.run);
                std::printf("  yardstick (%s elements/s / DXF elements/s, same run): %.2f (goal at least %.1f): %s\n",
                            j.name, yardstick, kYardstickGoal, yardstick >= kYardstickGoal ? "met" : "NOT met");
            }
        }
        std::printf(
            "  peak memory %.1f MB (%.1f MB before it, %.1f MB when the draft was read) = %.2f x the larger "
            "file (%.1f MB; goal at most %.1f x): %s\n",
            r.peak / 1e6, r.base / 1e6, r.read_peak / 1e6, r.peak / larger, larger / 1e6, kMemoryGoal,
            r.peak <= kMemoryGoal * larger ? "met" : "NOT met");
    }
    return 0;
}
