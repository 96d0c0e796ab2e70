// Benchmark of the SXF converter: the sample draft of `karvo draft sample OUT
// --records N` (100,000 records unless a count is given) converted to SFC and
// to P21 through both phases into the stand-in SXF library, with elements
// per second for each. No SXF writer exists on Debian to compare with, so
// the same draft also goes through the draft converter's DXF writer and the
// ratio is printed as a yardstick. It measures; it checks nothing.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "drfcnv/convmods.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/host_root.h"
#include "sxf/SxfConverter.h"
#include "win/files.h"

namespace {
using karvo_bench::Now;

// One conversion through both phases; its seconds, or a negative value.
double ConvertSeconds(const char* source, const char* destination, int format, int& result) {
    const double t0 = Now();
    SxfConverter c(nullptr, source, destination, format, "", "");
    result = c.ReadDraft();
    if (result == 0) result = c.WriteSxf();
    return Now() - t0;
}
}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int32_t records = argc > 1 ? std::atoi(argv[1]) : 100000;
    karvo_testing::TempHostRoot root;
    std::filesystem::create_directories(root.DriveC() / "BENCH");
    double t0 = Now();
    if (draftdb::WriteSample("C:\\BENCH\\SAMPLE.DRF", records) != 0) {
        std::fprintf(stderr, "cannot write the sample draft\n");
        return 1;
    }
    std::printf("sample draft of %d records written in %.2f s\n", records, Now() - t0);

    double sfc = 0;
    for (int format : {1, 2}) {
        const char* out = format == 1 ? "C:\\BENCH\\SAMPLE.SFC" : "C:\\BENCH\\SAMPLE.P21";
        int result = 0;
        const double s = ConvertSeconds("C:\\BENCH\\SAMPLE.DRF", out, format, result);
        if (format == 1) sfc = s;
        const auto size = std::filesystem::file_size(win::MapPath(out));
        std::printf("sxfexport to %s: %d elements in %.2f s = %.0f elements/s (result %d, %.1f MB)\n",
                    format == 1 ? "SFC" : "P21", records, s, records / s, result, size / 1e6);
    }

    DBCB cb{};
    if (DB_OPEN_LONG(cb, "C:\\BENCH\\SAMPLE.DRF") != 0) {
        std::fprintf(stderr, "cannot open the sample draft\n");
        return 1;
    }
    DXFOUTJOKEN j{14, 0, 0, 0, 0, 0};
    if (DXFOUTJOKENWRITE(j) != 0) {
        std::fprintf(stderr, "cannot write the DXF output conditions\n");
        return 1;
    }
    int32_t rtn = 0;
    t0 = Now();
    DXFOUTCONVERTMAIN(cb, "C:\\BENCH\\SAMPLE.DXF", false, 1, rtn);
    const double dxf = Now() - t0;
    DB_CLOSE(cb);
    std::printf("draft converter to DXF: %d elements in %.2f s = %.0f elements/s (rtn %d)\n", records, dxf,
                records / dxf, rtn);
    std::printf("yardstick (SFC elements/s / DXF elements/s): %.2f\n", dxf / sfc);
    return 0;
}
