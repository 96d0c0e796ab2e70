// Benchmark: writes a sample draft of one million records (every kind in
// turn) through the draft database, saves it, reopens it and reads every
// record back as a shape with its following bytes; prints records per second.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

// <chrono> cannot be compiled to CP932 literals, so the monotonic clock is read directly.
double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
double Seconds(double since) { return Now() - since; }

}  // namespace

int main(int argc, char** argv) {
    const int32_t records = argc > 1 ? std::atoi(argv[1]) : 1000000;
    karvo_testing::TempHostRoot root;
    const char* path = "C:\\BENCH.DRF";

    auto t0 = Now();
    DBCB cb{};
    if (DB_OPEN_LONG_LENGTH(cb, path, 32000) != 0) return 1;
    int32_t written = draftdb::BuildSample(cb, records);
    double build = Seconds(t0);
    auto t1 = Now();
    if (DB_CLOSE(cb) != 0) return 1;
    double save = Seconds(t1);

    auto t2 = Now();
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
    DB_CLOSE(cb);
    std::string file;
    win::ReadWholeFile(path, file);

    std::printf("draft of %d records, file %.1f MB\n", written, file.size() / 1e6);
    std::printf("write: %.2f s building + %.2f s saving = %.0f records/s\n", build, save, written / (build + save));
    std::printf("read:  %.2f s opening + %.2f s walking %d records = %.0f records/s\n", open, walk, read,
                read / (open + walk));
    return read == written ? 0 : 1;
}
