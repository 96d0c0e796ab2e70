// `karvo vxr read --lib`: the bundled sample read through the earlier
// generations' readers, and a library name the command does not know;
// `karvo vxr write --lib` and `karvo vxr copy --lib` through their writers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "karvo_run.h"

namespace {

class KarvoVxrEarlier : public KarvoRun {};

bool ReadFile(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    bytes = all.str();
    return static_cast<bool>(in);
}

// The oldest reader has no filled circles: the sample's PCIR is counted in
// its log and the read answers 0 with error 2, keeping every other figure.
TEST_F(KarvoVxrEarlier, SampleReadsThroughBothLibraries) {
    const std::string sample = std::string(KARVO_SOURCE_DIR) + "/vxr/samples/sample.vxr";
    for (const char* lib : {"VxrFile", "vxrlib"}) {
        SCOPED_TRACE(lib);
        const bool oldest = std::string(lib) == "vxrlib";
        ASSERT_EQ(Run({"vxr", "read", sample, "--lib", lib, "--type", "1"}), oldest ? 1 : 0);
        EXPECT_NE(out_.find(std::string("(") + lib +
                            (oldest ? "): result 0 (VxrError 2)" : "): result 1 (VxrError 0)")),
                  std::string::npos)
            << out_;
        EXPECT_EQ(out_.find(" 0 elements"), std::string::npos) << out_;
        std::string log;
        ASSERT_TRUE(ReadFile(root_.path() / "work" / "err.txt", log));
        const std::string left =
            "VxrRead: 1 figures of records this reader does not read are left out (1 PCIR) (error 2)\n";
        EXPECT_EQ(log.find(oldest ? left : "Vxr"), oldest ? log.size() - left.size() : std::string::npos)
            << log;
    }
    EXPECT_EQ(Run({"vxr", "read", sample, "--lib", "VXR9"}), 2);
}

TEST_F(KarvoVxrEarlier, SampleWritesThroughVxrFileInVolumesAndReadsBack) {
    const std::string out = "draw.vxr";  // in the work folder the program runs in
    ASSERT_EQ(Run({"vxr", "write", out, "--lib", "VxrFile"}), 0);
    EXPECT_NE(out_.find("written through VxrFile: result 1 (VxrError 0)"), std::string::npos) << out_;
    ASSERT_EQ(Run({"vxr", "read", out, "--lib", "VxrFile", "--type", "1"}), 0);
    EXPECT_EQ(out_.find(" 0 elements"), std::string::npos) << out_;
    // A budget of 2000 bytes: further volumes beside OUT, the first ending with EOV.
    ASSERT_EQ(Run({"vxr", "write", out, "--lib", "VxrFile", "--budget", "2000"}), 0);
    EXPECT_TRUE(std::filesystem::exists(root_.path() / "work" / "draw.T01"));
    EXPECT_EQ(Run({"vxr", "write", out, "--budget", "2000"}), 2);  // only VxrFile takes a budget
}

TEST_F(KarvoVxrEarlier, SampleWritesThroughVxrLibAndCopiesThroughBothLibraries) {
    ASSERT_EQ(Run({"vxr", "write", "old.vxr", "--lib", "vxrlib"}), 0);
    EXPECT_NE(out_.find("written through vxrlib: result 1 (VxrError 0)"), std::string::npos) << out_;
    ASSERT_EQ(Run({"vxr", "read", "old.vxr", "--lib", "vxrlib", "--type", "1"}), 0);
    EXPECT_EQ(out_.find(" 0 elements"), std::string::npos) << out_;
    ASSERT_EQ(Run({"vxr", "write", "old.vxr", "--lib", "vxrlib", "--budget", "2000"}), 0);
    EXPECT_TRUE(std::filesystem::exists(root_.path() / "work" / "old.T01"));
    ASSERT_EQ(Run({"vxr", "write", "old.vxr", "--lib", "vxrlib"}), 0);
    EXPECT_EQ(Run({"vxr", "write", "old.vxr", "--lib", "vxrlib", "--clip"}), 2);  // VxrWrite never clips
    const std::string sample = std::string(KARVO_SOURCE_DIR) + "/vxr/samples/sample.vxr";
    for (const char* lib : {"vxrlib", "VxrFile"}) {
        SCOPED_TRACE(lib);
        const std::string in = std::string(lib) == "vxrlib" ? "old.vxr" : "new.vxr";
        if (in == "new.vxr") {
            ASSERT_EQ(Run({"vxr", "write", in, "--lib", "VxrFile"}), 0);
        }
        ASSERT_EQ(Run({"vxr", "copy", in, "copy1.vxr", "--lib", lib}), 0);
        EXPECT_NE(out_.find("result 1 (VxrError 0)"), std::string::npos) << out_;
        // A copy of the copy is the same file, its layer frame included: the
        // page the reader set up from it is the page the writer writes.
        ASSERT_EQ(Run({"vxr", "copy", "copy1.vxr", "copy2.vxr", "--lib", lib}), 0);
        std::string a, b;
        ASSERT_TRUE(ReadFile(root_.path() / "work" / "copy1.vxr", a));
        ASSERT_TRUE(ReadFile(root_.path() / "work" / "copy2.vxr", b));
        EXPECT_NE(a.find("\r\nLINE,"), std::string::npos);
        EXPECT_NE(a.find("\r\nCIR,"), std::string::npos);
        // VxrFile's copy keeps the placed symbols' patterns.
        if (std::string(lib) == "VxrFile") {
            EXPECT_NE(a.find("\r\nSYMBS,"), std::string::npos);
            EXPECT_NE(a.find("\r\nSYMB,1,"), std::string::npos);
        }
        EXPECT_EQ(a, b);
    }
    EXPECT_EQ(Run({"vxr", "copy", sample, "x.vxr", "--lib", "VXR9"}), 2);
}

// A contour of 150 points, as the draft converter writes it (one CONTAS
// block), reads through both earlier readers into the same pieces of at most
// 60 points that share their end points: every point of the file arrives.
TEST_F(KarvoVxrEarlier, ALongContourTheConverterWroteArrivesWholeThroughBothReaders) {
    std::filesystem::create_directories(root_.path() / "work");
    std::ofstream in(root_.path() / "work" / "cont.vxr", std::ios::binary);
    in << "VER,1.03\r\nZUMEN,,0,0,1189,841\r\nLAY,1,L1,0,0,0,1000,1000,0,0\r\nSOU,1\r\n"
          "SETS,0,\"等高線\"\r\nCONTAH,125.50\r\nCONTAS\r\n";
    for (int i = 1; i <= 150; ++i) in << i << "," << i % 7 << ",0,1,1\r\n";
    in << "CONTAE\r\nSETE\r\nEND\r\n";
    in.close();
    ASSERT_EQ(Run({"convert", "vxr2draft", "cont.vxr", "cont.drf"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2vxr", "cont.drf", "conv.vxr"}), 0) << out_;
    std::string written;
    ASSERT_TRUE(ReadFile(root_.path() / "work" / "conv.vxr", written));
    const size_t from = written.find("\r\nCONTAS\r\n"), to = written.find("\r\nCONTAE\r\n");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    size_t lines = 0;
    for (size_t at = written.find("\r\n", from + 2); at < to; at = written.find("\r\n", at + 2)) ++lines;
    ASSERT_EQ(lines, 150u);  // one block of 150 coordinate lines
    std::string contours[2];
    for (int k = 0; k < 2; ++k) {
        const char* lib = k == 0 ? "VxrFile" : "vxrlib";
        SCOPED_TRACE(lib);
        ASSERT_EQ(Run({"vxr", "read", "conv.vxr", "--lib", lib, "--type", "1", "--dump"}), 0) << out_;
        EXPECT_NE(out_.find("result 1 (VxrError 0)"), std::string::npos) << out_;
        std::istringstream dump(out_);
        std::string line;
        size_t pieces = 0, points = 0;
        while (std::getline(dump, line)) {
            if (line.rfind("  CONTOUR ", 0) != 0) continue;
            ++pieces;
            for (char c : line) points += c == '(';
            contours[k] += line.substr(line.find(" ("), line.find(" closed=") - line.find(" (")) + "\n";
        }
        EXPECT_EQ(pieces, 3u);
        EXPECT_EQ(points, 150u + pieces - 1);  // the pieces share their end points
    }
    EXPECT_EQ(contours[1], contours[0]);
}

// The sample draft written by the converter (VXR 1.03) and read through the
// oldest reader: every figure of a record it reads arrives, and the figures
// of the records it does not read, and a symbol without a symbol code, are
// counted in its log and fail the read (error 2) instead of being dropped
// with success.
TEST_F(KarvoVxrEarlier, TheConvertersSampleThroughTheOldestReaderTellsWhatItLeftOut) {
    ASSERT_EQ(Run({"draft", "sample", "s.drf"}), 0) << out_;
    ASSERT_EQ(Run({"convert", "draft2vxr", "s.drf", "s.vxr"}), 0) << out_;
    std::string written;
    ASSERT_TRUE(ReadFile(root_.path() / "work" / "s.vxr", written));
    // The records of the file by their keyword, outside coordinate blocks.
    std::map<std::string, size_t> records;
    {
        std::istringstream lines(written);
        std::string line;
        while (std::getline(lines, line)) {
            const std::string key = line.substr(0, line.find_first_of(",\r"));
            if (!key.empty() && (key[0] < '0' || key[0] > '9') && key[0] != '-') ++records[key];
        }
    }
    const char* unread[] = {"DOWN", "PCIR", "CLOTH", "FILLS", "BPOINT", "BPOLYS", "BIMG", "PIMG"};
    size_t left = 0;
    std::string which;
    for (const char* key : unread) {
        size_t n = records[key];
        if (std::string(key) == "BPOINT") n -= records["SYMBS"];  // the base points of the definitions
        if (n == 0) continue;
        left += n;
        which += (which.empty() ? "" : ", ") + std::to_string(n) + " " + key;
    }
    ASSERT_GT(left, 0u);
    ASSERT_GT(records["SYMB"], 0u);
    // Each figure record this reader reads makes one element (the sample's
    // polylines and contours are short enough to stay whole).
    size_t drawn = 0;
    for (const char* key : {"LINE", "ARC", "CIR", "POLYS", "CONTAS", "MOJI", "CMOJI", "MARK"})
        drawn += records[key];
    ASSERT_EQ(Run({"vxr", "read", "s.vxr", "--lib", "vxrlib", "--type", "1"}), 1) << out_;
    EXPECT_NE(out_.find("(vxrlib): result 0 (VxrError 2), "), std::string::npos) << out_;
    EXPECT_NE(out_.find(", " + std::to_string(drawn) + " elements, "), std::string::npos) << out_;
    std::string log;
    ASSERT_TRUE(ReadFile(root_.path() / "work" / "err.txt", log));
    EXPECT_EQ(log, "VxrRead: " + std::to_string(left) +
                       " figures of records this reader does not read are left out (" + which + "); " +
                       std::to_string(records["SYMB"]) +
                       " symbols whose number has no symbol code are left out (error 2)\n");
}

}  // namespace
