// Benchmark of the DXF reader's blocks: a chain of N blocks (25,000 unless a
// count is given), each inserting the next and the last holding a LINE, read once
// with the blocks defined leaves first and once top first (the order that
// makes the reader resolve every block again after the section); and a
// block of 20,000 zero-length LINEs inserted 20,000 times, which draws
// nothing and must end at the limit of what INSERTs visit. Prints the wall
// and CPU seconds, the result and the lines drawn of each; it checks nothing.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "draftdb/draftdb.h"
#include "drfcnv/convmods.h"
#include "drfcnv/file_srv.h"
#include "drivecheck/drivecheck.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {
double Clock(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9;
}

// A group pair as writers put it: the code right-aligned in three columns.
void Pair(std::string& out, int code, const std::string& value) {
    char c[8];
    std::snprintf(c, sizeof c, "%3d", code);
    out += c;
    out += "\r\n";
    out += value;
    out += "\r\n";
}

void Line(std::string& out, double xs, double ys, double xe, double ye) {
    Pair(out, 0, "LINE");
    Pair(out, 8, "0");
    Pair(out, 10, std::to_string(xs));
    Pair(out, 20, std::to_string(ys));
    Pair(out, 11, std::to_string(xe));
    Pair(out, 21, std::to_string(ye));
}

void Insert(std::string& out, const std::string& name, double x, double y) {
    Pair(out, 0, "INSERT");
    Pair(out, 8, "0");
    Pair(out, 2, name);
    Pair(out, 10, std::to_string(x));
    Pair(out, 20, std::to_string(y));
}

void BlockHead(std::string& out, const std::string& name) {
    Pair(out, 0, "BLOCK");
    Pair(out, 8, "0");
    Pair(out, 2, name);
    Pair(out, 70, "0");
    Pair(out, 10, "0");
    Pair(out, 20, "0");
}

// Block C0 holds a LINE; block Ci an INSERT of C(i-1) one unit along; the
// drawing inserts the last, so it is one line. Top first defines C(n-1)
// first.
std::string Chain(int n, bool top_first) {
    std::string out;
    Pair(out, 0, "SECTION");
    Pair(out, 2, "BLOCKS");
    for (int k = 0; k < n; ++k) {
        const int i = top_first ? n - 1 - k : k;
        BlockHead(out, "C" + std::to_string(i));
        if (i == 0) Line(out, 0, 0, 0, 1);
        if (i > 0) Insert(out, "C" + std::to_string(i - 1), 1, 0);
        Pair(out, 0, "ENDBLK");
    }
    Pair(out, 0, "ENDSEC");
    Pair(out, 0, "SECTION");
    Pair(out, 2, "ENTITIES");
    Insert(out, "C" + std::to_string(n - 1), 0, 0);
    Pair(out, 0, "ENDSEC");
    Pair(out, 0, "EOF");
    return out;
}

// A block of `lines` zero-length LINEs inserted `inserts` times.
std::string NothingDrawn(int lines, int inserts) {
    std::string out;
    Pair(out, 0, "SECTION");
    Pair(out, 2, "BLOCKS");
    BlockHead(out, "Z");
    for (int i = 0; i < lines; ++i) Line(out, i, 0, i, 0);
    Pair(out, 0, "ENDBLK");
    Pair(out, 0, "ENDSEC");
    Pair(out, 0, "SECTION");
    Pair(out, 2, "ENTITIES");
    for (int i = 0; i < inserts; ++i) Insert(out, "Z", i, 0);
    Pair(out, 0, "ENDSEC");
    Pair(out, 0, "EOF");
    return out;
}

// Reads the file into a new draft; prints its figures.
void Read(const char* what, const std::string& bytes, const std::filesystem::path& folder) {
    std::ofstream(folder / "BENCH.DXF", std::ios::binary) << bytes;
    std::error_code ec;
    std::filesystem::remove(folder / "BENCH.DRF", ec);
    DBCB cb{};
    if (DB_OPEN_LONG_LENGTH(cb, "C:\\BENCH\\BENCH.DRF", 0) != 0) {
        std::fprintf(stderr, "cannot create the draft\n");
        std::exit(1);
    }
    SET_PSIZE(cb, 0, 0, 420, 297);
    SET_PFRAME(cb, 0, 0, 420, 297);
    lay_trans t{0, 0, 1000, 1000, 0, 1, 1, 0, 0};
    DEF_LAYER(cb, 1, "LAYER001", 1, 0, t);
    int32_t rtn = -1;
    const double t0 = Clock(CLOCK_MONOTONIC), c0 = Clock(CLOCK_PROCESS_CPUTIME_ID);
    DXFINCONVERTMAIN(cb, "C:\\BENCH\\BENCH.DXF", false, false, 0, false, 1.0, false, rtn);
    const double wall = Clock(CLOCK_MONOTONIC) - t0, cpu = Clock(CLOCK_PROCESS_CPUTIME_ID) - c0;
    DB_EOF(cb);
    int32_t end = 1;
    DB_RTN(cb, end);
    DB_CLOSE(cb);
    std::printf("%s (%.1f MB): %.2f s wall, %.2f s CPU, rtn %d, %d records\n", what,
                static_cast<double>(bytes.size()) / 1e6, wall, cpu, rtn, end - 1);
}
}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int blocks = argc > 1 ? std::atoi(argv[1]) : 25000;
    karvo_testing::TempHostRoot root;
    const auto folder = root.DriveC() / "BENCH";
    std::filesystem::create_directories(folder);
    std::string dir;
    DRIVETESTDIRECTORY(8, dir);
    std::filesystem::create_directories(win::MapPath(dir));
    TEMPDIRECTORYGET(dir);
    std::filesystem::create_directories(win::MapPath(dir));
    const std::string n = std::to_string(blocks);
    Read(("chain of " + n + " blocks, leaves first").c_str(), Chain(blocks, false), folder);
    Read(("chain of " + n + " blocks, top first").c_str(), Chain(blocks, true), folder);
    Read("20,000 inserts of 20,000 zero-length lines", NothingDrawn(20000, 20000), folder);
    return 0;
}
