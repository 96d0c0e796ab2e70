// Benchmark of font names in the VXR reader: a file of N pairs of a FONTEX
// record naming a new font and a text in it (70,000 unless a count is
// given, 2.9 MB) is read into a new draft; prints the time of the reading,
// the time per thousand names, the result code and how many texts carry the
// font their file named. It measures; it checks nothing.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "draftdb/draftdb.h"
#include "drfcnv/convmods.h"
#include "karvo_testing/bench_clock.h"
#include "karvo_testing/host_root.h"
#include "vxr_bench.h"

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int names = argc > 1 ? std::atoi(argv[1]) : 70000;
    karvo_testing::TempHostRoot root;
    if (!vxr_bench::Prepare(root)) return 1;
    std::string text = "VER,1.03\r\n";
    char line[96];
    for (int i = 0; i < names; ++i) {
        std::snprintf(line, sizeof line, "FONTEX,Font%06d\r\nMOJI,0,0,1,0,\"t%d\"\r\n", i, i);
        text += line;
    }
    root.WriteFile("drives/c/BENCH/FONTS.VXR", text);
    DBCB cb{};
    if (DB_OPEN_LONG_LENGTH(cb, "C:\\BENCH\\FONTS.DRF", 0) != 0) {
        std::fprintf(stderr, "cannot create the draft\n");
        return 1;
    }
    const vxr_bench::Run run = vxr_bench::Measure([&] {
        int32_t code = 0;
        VXRINCONVERTMAIN(cb, "C:\\BENCH\\FONTS.VXR", code);
        return code;
    });
    // The texts whose font is the one their FONTEX named (a font number
    // outside the draft's table, or another font's name, is not).
    int texts = 0, named = 0;
    DB_HEAD(cb);
    int32_t id = 0;
    for (int16_t st = DB_RTN(cb, id); st != 1; DB_SKP(cb), st = DB_RTN(cb, id)) {
        Symbol_rec r{};
        DB_GET(cb, &r, sizeof r);
        if (r.pkd != PKD_STRING) continue;
        int16_t pen = 0, font = 0;
        double height = 0;
        GET_ATT_SYMB(cb, r.said, pen, font, height);
        int16_t hankaku = 0, err = 1;
        std::string name1, name2;
        DB_GETQOBFONTINFOMATION(cb, font, hankaku, name1, name2, err);
        std::snprintf(line, sizeof line, "Font%06d", texts);
        ++texts;
        if (err == 0 && name2 == line) ++named;
    }
    DB_CLOSE(cb);
    std::printf(
        "DraftXchg VXR reader: %d font names (%.1f MB) read in %.2f s = %.3f s per thousand (rtn %d)\n",
        names, static_cast<double>(text.size()) / 1e6, run.seconds, run.seconds * 1000.0 / names, run.rtn);
    std::printf("  processor time: %.2f s user, %.2f s kernel\n", run.user, run.system);
    std::printf("  texts %d, of which %d carry the font their file named\n", texts, named);
    return 0;
}
