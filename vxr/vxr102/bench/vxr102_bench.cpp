// Benchmark: writes a drawing of 600,000 figures (a seventh each of lines,
// arcs, circles, polylines, texts, symbol references and contour lines)
// through VXR102WRITEFILE, reads the file back through VXR102READFILE, and
// prints elements per second for both and each against a plain `cp` of the
// same file, all in the same run. Then reads a file of every record kind the
// reader turns into elements (symbols replayed and nested, contours, filled
// areas with arc edges, leaders, dimensions, texts, marks): the figure section
// of the version 1.03 sample without its images, repeated to one million
// elements. Each read prints its time against the goal (at most 10 times the
// copy) and the memory it took at its peak against the file (at most 2
// times). The drawing of 600,000 figures reads as some 1.2 million elements,
// what the read's bound of 256 MiB of the element store holds whole.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawing/sample.h"
#include "hostenv/control.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/bench_phase.h"
#include "karvo_testing/host_root.h"
#include "vxr/vxr102.h"
#include "win/files.h"
#include "win/winapi.h"

extern const unsigned char kSample103[];
extern const size_t kSample103Size;

namespace {
using karvo_bench::Now;

constexpr double kGoalCopies = 10;  // a read at most this many times the copy
constexpr double kGoalMemory = 2;   // its peak memory at most this many times the file

void PrintRead(const karvo_bench::Phase& read, double cp_s, double file_bytes) {
    if (cp_s > 0) karvo_bench::PrintAgainst("read / cp:", read.Seconds() / cp_s, kGoalCopies);
    std::printf("  processor time of the read: %.2f s (%.2f s user, %.2f s kernel)\n", read.CpuSeconds(),
                read.UserSeconds(), read.SystemSeconds());
    std::printf("  peak memory of the read: %.1f MB,", read.PeakBytes() / 1e6);
    karvo_bench::PrintAgainst("times the file:", read.PeakBytes() / file_bytes, kGoalMemory);
}

// Seconds a `cp` of the Linux file takes.
double CopySeconds(const std::string& linux_path) {
    const std::string copy = linux_path + ".copy";
    const std::string cmd = "cp '" + linux_path + "' '" + copy + "'";
    const double t = Now();
    const int rc = std::system(cmd.c_str());
    const double s = Now() - t;
    std::remove(copy.c_str());
    return rc == 0 ? s : 0.0;
}

// The sample's header and symbol definitions once, then its figure section
// (from the first SOU to the first PIMG) until `elements` are made.
int EveryRecordKind(size_t elements) {
    const std::string sample(reinterpret_cast<const char*>(kSample103), kSample103Size);
    const size_t figures = sample.find("SOU,");
    const size_t images = sample.find("PIMG,");
    if (figures == std::string::npos || images == std::string::npos) return 1;
    const std::string head = sample.substr(0, figures), body = sample.substr(figures, images - figures);
    const char* file = "C:\\OUT\\EVERY.VXR";
    VXRJKN_READ rcond;
    rcond.path = file;
    if (!rcond.Save()) return 1;
    // One pass over the body makes 36 elements.
    const size_t per_body = 36;
    std::string bytes = head;
    bytes.reserve(head.size() + body.size() * (elements / per_body + 1) + 8);
    for (size_t made = 0; made < elements; made += per_body) bytes += body;
    bytes += "END\r\n";
    if (!win::WriteFileAtomic(file, bytes)) return 1;
    auto z = ZUMEN::Make(1);
    PAPERSET set{"A3"};
    karvo_bench::Phase read;
    const int rc = VXR102READFILE(z.get(), 1, &set, nullptr, 0, nullptr);
    read.Stop();
    const double read_s = read.Seconds();
    const double cp_s = CopySeconds(win::MapPath(file).string());
    const size_t made = z->GetDEM()->ElementCount();
    size_t records = 0;
    for (char c : bytes) records += c == '\n';
    // The element store numbers its blocks in 16 bits; past that many blocks
    // the figures join the last block of their kind, so every element is
    // stored and the read succeeds.
    std::printf("vxr102_bench: every record kind, file %zu bytes, %zu records, %zu elements, mode 0\n", bytes.size(),
                records, elements);
    std::printf("  read:  result %d, %.2f s, %.0f elements/s, %.0f records/s (%zu elements stored), %.1f x the time of cp\n",
                rc, read_s, static_cast<double>(elements) / read_s, static_cast<double>(records) / read_s, made,
                cp_s > 0 ? read_s / cp_s : 0.0);
    std::printf("  cp:    %.3f s\n", cp_s);
    PrintRead(read, cp_s, static_cast<double>(bytes.size()));
    return rc == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 600000;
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
    karvo_bench::Phase read;
    const int rrc = VXR102READFILE(back.get(), 1, &set, nullptr, 2, nullptr);
    read.Stop();
    const double read_s = read.Seconds();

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
    PrintRead(read, cp_s, static_cast<double>(bytes));
    const int every = EveryRecordKind(argc > 1 ? count : 1000000);
    // Every figure read back is stored (a figure left out would make the
    // result 3): texts and replayed symbols take a block each until the
    // store's block numbers run out, then share the last block of their kind.
    return wrc == 0 && rrc == 0 && every == 0 ? 0 : 1;
}
