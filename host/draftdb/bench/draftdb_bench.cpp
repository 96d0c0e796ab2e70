// Benchmark: writes a sample draft of one million records (every kind in
// turn) through the draft database, saves it, reopens it and reads every
// record back as a shape with its following bytes; prints records per second
// and the peak memory of the process, each against its goal, and the time of
// a plain copy of the draft file for comparison.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

using karvo_bench::Now;
using karvo_bench::PeakBytes;

double Seconds(double since) { return Now() - since; }
double Cpu() { return karvo_bench::CpuSeconds(); }

// Goals: records per second writing (building and saving) and reading
// (opening and walking); peak memory at most this many times the file.
constexpr double kWriteGoal = 3e6;
constexpr double kReadGoal = 5e6;
constexpr double kMemoryGoal = 2.0;

// Copies a file as cp does; gives the bytes copied.
uint64_t CopyFile(const char* from, const char* to) {
    FILE* in = win::OpenFile(from, "rb");
    if (!in) return 0;
    win::AtomicFileWriter out(to);
    static char buf[1 << 20];
    uint64_t total = 0;
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0; total += n) out.Write(buf, n);
    std::fclose(in);
    return out.Commit() ? total : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int32_t records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    karvo_testing::TempHostRoot root;
    const char* path = "C:\\BENCH.DRF";

    auto t0 = Now();
    double c0 = Cpu();
    DBCB cb{};
    if (DB_OPEN_LONG_LENGTH(cb, path, 32000) != 0) return 1;
    int32_t written = draftdb::BuildSample(cb, records);
    double build = Seconds(t0);
    auto t1 = Now();
    if (DB_CLOSE(cb) != 0) return 1;
    double save = Seconds(t1);
    double write_cpu = Cpu() - c0;
    double write_peak = PeakBytes();

    auto t2 = Now();
    double c2 = Cpu();
    if (DB_OPEN_LONG(cb, path) != 0) return 1;
    double open = Seconds(t2);
    auto t3 = Now();
    int32_t n = 0, read = 0;
    uint64_t bytes = 0;
    char rest_buf[4096];
    DB_HEAD(cb);
    for (int16_t st = DB_RTN(cb, n); st != 1; DB_SKP(cb), st = DB_RTN(cb, n)) {
        shape_rec r{};
        DB_READ_EX(cb, r);
        int32_t rest = 0;
        DB_REST_RECORD(cb, rest);
        if (rest > 0 && rest <= static_cast<int32_t>(sizeof rest_buf)) DB_GET(cb, rest_buf, rest);
        bytes += static_cast<uint64_t>(rest);
        ++read;
    }
    double walk = Seconds(t3);
    double read_cpu = Cpu() - c2;
    DB_CLOSE(cb);
    double peak = PeakBytes();

    // The physical reference: the draft file copied through a 1 MB buffer to
    // a new file written the way a save writes it (a temporary file, flushed
    // to disk and renamed).
    auto t4 = Now();
    uint64_t copied = CopyFile(path, "C:\\BENCH-COPY.DRF");
    double copy = Seconds(t4);

    double size = static_cast<double>(copied);
    double write_rate = written / (build + save), read_rate = read / (open + walk);
    std::printf("draft of %d records, file %.1f MB\n", written, size / 1e6);
    std::printf("write: %.3f s building + %.3f s saving = %.0f records/s (%.2f x the goal of %.0f; %.3f s processor)\n",
                build, save, write_rate, write_rate / kWriteGoal, kWriteGoal, write_cpu);
    std::printf("read:  %.3f s opening + %.3f s walking %d records = %.0f records/s (%.2f x the goal of %.0f; %.3f s processor)\n",
                open, walk, read, read_rate, read_rate / kReadGoal, kReadGoal, read_cpu);
    std::printf("peak memory: %.1f MB after writing, %.1f MB in all = %.2f x the file (goal at most %.1f x)\n",
                write_peak / 1e6, peak / 1e6, peak / size, kMemoryGoal);
    std::printf("copying the file: %.3f s; saving takes %.1f x, opening %.1f x a copy\n", copy, save / copy,
                open / copy);
    // The machine's floor for a job that fills this much new memory: on a
    // virtual machine the first write of each page can cost more than the
    // work done with it. Measured last, so no freed memory of the run is at hand.
    const double fresh = karvo_bench::NewMemorySeconds(static_cast<size_t>(write_peak));
    if (fresh > 0)
        std::printf("new memory: %.1f MB written once in %.3f s (%.0f MB/s); building takes %.1f x that\n",
                    write_peak / 1e6, fresh, write_peak / 1e6 / fresh, build / fresh);
    return read == written ? 0 : 1;
}
