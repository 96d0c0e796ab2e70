// `karvo vxr write` and `karvo vxr copy` end to end: the sample drawing goes
// through Vxr102's writer export into a file, which is read back and written
// again; a read tells what it left out; wrong arguments and missing files
// change nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "karvo_run.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class KarvoVxr : public KarvoRun {};

TEST_F(KarvoVxr, WriteAndCopyInEachMode) {
    for (const char* mode : {"0", "2"}) {
        SCOPED_TRACE(mode);
        const fs::path a = root_.path() / "a.vxr", b = root_.path() / "b.vxr";
        ASSERT_EQ(Run({"vxr", "write", a.string(), "--mode", mode, "--clip"}), 0);
        EXPECT_NE(out_.find("result 0"), std::string::npos);
        const std::string first = Slurp(a);
        EXPECT_EQ(first.substr(0, 10), std::string(mode[0] == '0' ? "VER,1.03" : "VER,1.01") + "\r\n");
        ASSERT_GE(first.size(), 5u);
        EXPECT_EQ(first.substr(first.size() - 5), "END\r\n");
        // Every element kind of the sample; in extension mode its image is
        // copied beside the file its PIMG record names.
        for (const char* key : {"\nMOJI,", "\nSYMB,", "\nCONTAS", "\nHIKI,", "\nSEN,-5"})
            EXPECT_NE(first.find(key), std::string::npos) << key;
        if (mode[0] == '0') {
            EXPECT_NE(first.find("\nPIMG,"), std::string::npos);
            EXPECT_TRUE(fs::exists(root_.path() / "SAMPLE.BMP"));
        }
        ASSERT_EQ(Run({"vxr", "copy", a.string(), b.string(), "--mode", mode}), 0);
        const std::string second = Slurp(b);
        EXPECT_EQ(second.substr(0, 10), first.substr(0, 10));
        EXPECT_EQ(second.substr(second.size() - 5), "END\r\n");
    }
}

// The version 1.03 sample with every record kind, its image found beside it
// after the user's Yes, reads to the checked-in dump, wherever the two files
// lie: in the tree, in a folder of this machine that the system takes as it
// is (the temporary folders) and on a drive of the host, the image named in
// another case than its record gives in each. The element and the binder's
// copy keep the record's name in its short form.
TEST_F(KarvoVxr, Sample103ReadsToItsGoldenDump) {
    const fs::path script = root_.path() / "yes.txt";
    std::ofstream(script) << "msgbox | answer=YES | caption=ファイル確認 | times=0\n";
    const fs::path samples = fs::path(KARVO_SOURCE_DIR) / "vxr" / "samples";
    const std::string golden =
        Slurp(fs::path(KARVO_SOURCE_DIR) / "tools" / "karvo" / "tests" / "golden" / "sample103_mode0.dump");
    ASSERT_FALSE(golden.empty());
    const fs::path binder = root_.DriveC() / "VXR" / "BINDER";
    for (const fs::path& folder : {samples, root_.path() / "here", root_.DriveC() / "DATA"}) {
        SCOPED_TRACE(folder.string());
        if (folder != samples) {
            fs::create_directories(folder);
            fs::copy_file(samples / "sample103.vxr", folder / "sample103.vxr");
            fs::copy_file(samples / "sample103.bmp", folder / "sample103.bmp");
        }
        fs::remove_all(binder);
        ASSERT_EQ(Run({"--script", script.string(), "vxr", "read", (folder / "sample103.vxr").string(),
                       "--dump", "--mode", "0"}),
                  0);
        EXPECT_NE(out_.find("result 0"), std::string::npos);
        const size_t drawing = out_.find("DRAWING\n");
        ASSERT_NE(drawing, std::string::npos);
        EXPECT_EQ(out_.substr(drawing), golden);
        // The image went into the binder folder under a name that fits the
        // element, the one the element holds.
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(binder))
            if (e.path().extension() == ".BMP" || e.path().extension() == ".bmp")
                names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"SAMPL~1.BMP"});
    }
}

// A filled area of more points than a polyline holds reads whole, with
// nothing to report; a figure kept whole over the dash cap is reported, and
// the read says figures were cut short (result 3).
TEST_F(KarvoVxr, ReadReportsWhatItLeftOut) {
    const fs::path file = root_.path() / "fill.vxr";
    {
        std::ofstream out(file, std::ios::binary);
        out << "VER,1.03\r\nFILLS\r\nFILL_CIR,0,0,1\r\n";
        for (int i = 0; i < 4004; ++i) out << "FILL_LINE," << i << ",0," << i + 1 << ",1\r\n";
        out << "FILLE\r\nEND\r\n";
    }
    ASSERT_EQ(Run({"vxr", "read", file.string(), "--mode", "0"}), 0);
    EXPECT_NE(out_.find("result 0"), std::string::npos);
    EXPECT_EQ(out_.find("left out"), std::string::npos) << out_;
    const fs::path fine = root_.path() / "fine.vxr";
    std::ofstream(fine, std::ios::binary) << "SEN,1,0.000001,0.000001\r\nLINE,0,0,1000,0\r\nEND\r\n";
    EXPECT_EQ(Run({"vxr", "read", fine.string()}), 1);
    EXPECT_NE(out_.find("result 3"), std::string::npos) << out_;
    EXPECT_NE(
        out_.find("left out: 0 points of filled areas past the read's bound, 0 symbol references, 0 images, "
                  "1 figures cut short"),
        std::string::npos)
        << out_;
}

// A symbol placed at a scale that takes its figure past the range of
// numbers: the read leaves that figure out and tells how many (result 3),
// and keeps the line after it; a copy, whose read was not whole, writes
// nothing.
TEST_F(KarvoVxr, ReadLeavesOutFiguresPastTheRangeOfNumbers) {
    const fs::path file = root_.path() / "huge.vxr", copy = root_.path() / "copy.vxr";
    const std::string e100 = "1" + std::string(100, '0');
    const std::string e120 = "1" + std::string(120, '0');
    std::ofstream(file, std::ios::binary)
        << "VER,1.01\r\nZUMEN,,0,0,400,280\r\nLAY,1,L1,0,0,0,1000,1000,0,0\r\n"
        << "SYMBS,5,\"s\"\r\nBPOINT,0,0\r\nBRECT,1,0." << std::string(99, '0') << "1\r\nPLINE,0,0," << e120
        << ",0\r\nSYMBE\r\nSYMBSIZE," << e100 << "\r\nSYMB,5,0,0\r\nLINE,1,1,2,2\r\nEND\r\n";
    EXPECT_EQ(Run({"vxr", "read", file.string(), "--dump"}), 1) << out_;
    EXPECT_NE(out_.find("result 3"), std::string::npos) << out_;
    EXPECT_NE(
        out_.find(
            "vxr: left out: 0 points of filled areas past the read's bound, 0 symbol references, 0 "
            "images, 0 figures cut short, 1 figures whose numbers are not finite, 0 figures of records this "
            "reader does not read\n"),
        std::string::npos)
        << out_;
    EXPECT_NE(out_.find(", 1 elements, "), std::string::npos) << out_;
    EXPECT_NE(out_.find(" code=10 "), std::string::npos) << out_;
    EXPECT_EQ(out_.find("inf"), std::string::npos) << out_;
    EXPECT_EQ(Run({"vxr", "copy", file.string(), copy.string()}), 1) << out_;
    EXPECT_FALSE(fs::exists(copy));
}

// A symbol whose number nothing defines, and an image found nowhere, are
// told by every library and mode: Vxr102 counts them on its "left out" line
// (an image it does not read in plain reading, and a symbol, with result 3),
// the earlier libraries in their log (error 2).
TEST_F(KarvoVxr, ReadTellsSymbolsOfNoDefinitionAndImagesFoundNowhere) {
    const std::string head =
        "VER,1.03\r\nZUMEN,A3,0,0,420,297\r\nLAY,1,L01,0,0,0,1000,1000,0,0\r\nSOU,1\r\nPEN,1\r\nLINE,0,0,1,"
        "0\r\n";
    const std::string symbols = head + "SYMBSIZE,3\r\nSYMB,1,50,50\r\nSYMB,7,60,50\r\nEND\r\n";
    const std::string image = head + "PIMG," + (root_.path() / "nowhere" / "GONE.BMP").string() +
                              ",0,0,0,0,0,0,1.00,1.00,0.0,-1,0,0,0,0,0.0\r\nEND\r\n";
    auto left_out = [](const char* symbols_images, const char* unread) {
        return std::string("vxr: left out: 0 points of filled areas past the read's bound, ") +
               symbols_images + ", 0 figures cut short, 0 figures whose numbers are not finite, " + unread +
               "\n";
    };
    const struct Case {
        const char* what;
        const std::string* file;
        std::vector<std::string> options;
        int exit;
        std::string told;  // on standard output (Vxr102) or in the log
    } cases[] = {
        {"symbols, Vxr102 mode 0",
         &symbols,
         {"--mode", "0"},
         1,
         left_out("2 symbol references, 0 images", "0 figures of records this reader does not read")},
        {"symbols, Vxr102 mode 2",
         &symbols,
         {"--mode", "2"},
         1,
         left_out("2 symbol references, 0 images", "0 figures of records this reader does not read")},
        {"symbols, VxrFile",
         &symbols,
         {"--lib", "VxrFile", "--type", "1"},
         1,
         "VxrReadFile: 2 symbols whose number neither the symbol database nor the file defines are left out "
         "(error 2)\n"},
        {"symbols, vxrlib",
         &symbols,
         {"--lib", "vxrlib", "--type", "1"},
         1,
         "VxrRead: 2 symbols whose number has no symbol code are left out (error 2)\n"},
        {"image, Vxr102 mode 0",
         &image,
         {"--mode", "0"},
         0,
         left_out("0 symbol references, 1 images", "0 figures of records this reader does not read")},
        {"image, Vxr102 mode 2",
         &image,
         {"--mode", "2"},
         1,
         left_out("0 symbol references, 0 images",
                  "1 figures of records this reader does not read (1 PIMG)")},
        {"image, VxrFile",
         &image,
         {"--lib", "VxrFile", "--type", "1"},
         1,
         "VxrReadFile: 1 figures of records this reader does not read are left out (1 PIMG) (error 2)\n"},
        {"image, vxrlib",
         &image,
         {"--lib", "vxrlib", "--type", "1"},
         1,
         "VxrRead: 1 figures of records this reader does not read are left out (1 PIMG) (error 2)\n"},
    };
    const fs::path file = root_.path() / "in.vxr";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(file, std::ios::binary) << *c.file;
        std::vector<std::string> args = {"vxr", "read", file.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        EXPECT_EQ(Run(args), c.exit) << out_ << err_;
        EXPECT_NE((out_ + err_).find(c.told), std::string::npos) << out_ << err_;
        // The line is read all the same.
        EXPECT_NE(out_.find(", 1 elements, "), std::string::npos) << out_;
    }
}

// A write through an earlier library that fails (its folder is missing)
// says that OUT is not written, with the library's result, and exits 1.
TEST_F(KarvoVxr, AFailedWriteThroughAnEarlierLibraryIsNotToldAsWritten) {
    const fs::path out = root_.path() / "missing" / "x.vxr";
    for (const char* library : {"VxrFile", "vxrlib"}) {
        SCOPED_TRACE(library);
        EXPECT_EQ(Run({"vxr", "write", out.string(), "--lib", library}), 1) << out_ << err_;
        EXPECT_NE(out_.find(out.string() + ": not written: the write through " + library +
                            " gave result 0 (VxrError "),
                  std::string::npos)
            << out_;
        EXPECT_EQ(out_.find(": written "), std::string::npos) << out_;
        EXPECT_FALSE(fs::exists(out.parent_path()));
    }
}

// A write through Vxr102 whose file, made in the work folder, cannot be put
// at OUT (its folder is missing) says that OUT is not written and why, with
// no result of the writer that reads as success, and exits 1.
TEST_F(KarvoVxr, AWriteThatCannotBePutAtItsPlaceIsNotToldAsNormal) {
    const fs::path out = root_.path() / "missing" / "x.vxr";
    EXPECT_EQ(Run({"vxr", "write", out.string(), "--mode", "2"}), 1) << out_ << err_;
    const size_t told = out_.find(out.string() + ": not written: the file the write in mode 2 made (");
    ASSERT_NE(told, std::string::npos) << out_;
    const std::string line = out_.substr(told, out_.find('\n', told) - told);
    const std::string tail = " records) cannot be put there";
    ASSERT_GT(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    EXPECT_EQ(out_.find("result 0"), std::string::npos) << out_;
    EXPECT_EQ(out_.find(": written "), std::string::npos) << out_;
    EXPECT_NE(err_.find("karvo vxr: cannot write " + out.string() + "\n"), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(out.parent_path()));
}

TEST_F(KarvoVxr, BadArgumentsAndMissingInput) {
    const fs::path out = root_.path() / "never.vxr";
    EXPECT_EQ(Run({"vxr", "write"}), 2);
    EXPECT_EQ(Run({"vxr", "write", out.string(), "--mode", "x"}), 2);
    EXPECT_EQ(Run({"vxr", "copy", out.string()}), 2);
    EXPECT_EQ(Run({"vxr", "copy", (root_.path() / "missing.vxr").string(), out.string()}), 1);
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace
