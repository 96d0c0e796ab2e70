// `karvo symbols` on a small sheet written in the test: the index with each
// symbol's header, one symbol's strokes, and the refusals; and `karvo draft
// sample OUT --sxf`, whose draft sxfexport converts.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "karvo_run.h"

namespace {

namespace fs = std::filesystem;

// Appends the raw bytes of v in the host's byte order, so the files below match only a reader that
// uses the same order and sizes.
template <typename T>
void Put(std::string& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

class KarvoSymbols : public KarvoRun {
protected:
    void SetUp() override {
        // Symbol 4 "dash" (pitch 10, width 2) with a line stroke; a free entry first.
        std::string idx, dat;
        // Four 16-bit values that the index listing counts as 2 records: a free entry of zeros,
        // then one for symbol 4.
        Put<int16_t>(idx, 0);
        Put<int16_t>(idx, 0);
        Put<int16_t>(idx, 4);
        Put<int16_t>(idx, 0);
        // The symbol's data: its number byte, then the name padded with spaces to 16 bytes.
        dat.push_back(4);
        dat += std::string("dash") + std::string(12, ' ');
        // These two floats are printed as "values 10.000 2.000".
        Put<float>(dat, 10);
        Put<float>(dat, 2);
        Put<int16_t>(dat, 1);
        Put<int16_t>(dat, 2);
        // The six stroke values, printed back unchanged after "1 line".
        for (float v : {0.f, 0.f, 6.f, 0.f, 0.f, 0.f}) Put<float>(dat, v);
        dat.push_back('\0');
        fs::create_directories(root_.path() / "work");
        // Streaming a std::string writes all its bytes, zero bytes included.
        std::ofstream(root_.path() / "work" / "Lsym.idx", std::ios::binary) << idx;
        std::ofstream(root_.path() / "work" / "Lsym.dat", std::ios::binary) << dat;
    }
};

TEST_F(KarvoSymbols, IndexAndOneSymbol) {
    ASSERT_EQ(Run({"symbols", "Lsym"}), 0) << out_;
    EXPECT_NE(out_.find("sheet Lsym: 2 index records\n  4 \"dash\" values 10.000 2.000, 1 strokes\n"),
              std::string::npos)
        << out_;
    ASSERT_EQ(Run({"symbols", "Lsym", "4"}), 0) << out_;
    EXPECT_EQ(out_,
              "4 \"dash\" values 10.000 2.000, 1 strokes\n  1 line 0.000 0.000 6.000 0.000 0.000 0.000\n");
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    // Exit 1 for a symbol or sheet that isn't there, and 2 for symbol 0, a non-number or a missing
    // sheet name.
    for (const Case& k :
         {Case{{"symbols", "Lsym", "5"}, 1}, Case{{"symbols", "none"}, 1}, Case{{"symbols", "Lsym", "0"}, 2},
          Case{{"symbols", "Lsym", "x"}, 2}, Case{{"symbols"}, 2}}) {
        // The argument count tells which case failed.
        EXPECT_EQ(Run(k.args), k.code) << k.args.size();
    }
}

TEST_F(KarvoSymbols, SxfSampleDraftConverts) {
    const fs::path draft = root_.path() / "work" / "cases.drf";
    ASSERT_EQ(Run({"draft", "sample", draft.string(), "--sxf"}), 0) << out_;
    ASSERT_EQ(Run({"sxf", draft.string(), (root_.path() / "work" / "cases.sfc").string(), "-FSFC", "-NT"}), 0)
        << out_;
    EXPECT_NE(out_.find("sxfexport: converted"), std::string::npos) << out_;
    // An extra argument after --sxf is refused with exit code 2.
    EXPECT_EQ(Run({"draft", "sample", draft.string(), "--sxf", "x"}), 2);
}

}  // namespace
