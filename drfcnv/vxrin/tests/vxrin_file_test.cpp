// How the VXR reader reads its file: through the platform file layer in large
// blocks, every line whole however the blocks fall, and a read that fails
// fails the conversion (1500, logged) instead of leaving a partial draft.
#include "drfcnv/file_srv.h"
#include "drfcnv/xdrfcnv.h"
#include "vxrin_fixture.h"

namespace {

// The converter log ("" before anything was logged in this process).
std::string Log() {
    std::string bytes;
    win::ReadWholeFile(LOG_FILE_NAME(), bytes);
    return bytes;
}

// Lines of many lengths, several megabytes of them: line i is a line from
// (i, 0) to (i, 1), its numbers padded with zeros to lengths that keep
// changing, and every 97th line ends with LF alone.
std::string ManyLines(int count) {
    std::string text = "VER,1.03\r\n";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        const std::string x = std::string(static_cast<size_t>(i % 13), '0') + n + "." +
                              std::string(static_cast<size_t>(i % 7), '0');
        text += "LINE," + x + ",0," + x + ",1" + (i % 97 == 0 ? "\n" : "\r\n");
    }
    return text;
}

TEST_F(VxrInDraft, EveryLineOfALargeFileIsReadWhole) {
    const int count = 150000;  // about 5 MB
    const std::string text = ManyLines(count);
    ASSERT_GT(text.size(), 4u << 20);
    ASSERT_EQ(ReadBytes(text), 0);
    const auto records = Records();
    ASSERT_EQ(records.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto line = records[static_cast<size_t>(i)].As<line_rec>();
        ASSERT_EQ(+line.xs, i) << i;
        ASSERT_EQ(+line.ye, 1) << i;
    }
}

TEST_F(VxrInDraft, AFailedReadOfTheFileFailsTheConversion) {
    const std::string text = ManyLines(60000);  // about 2 MB: each pass reads it in several blocks
    win::FaultPlan counting;
    counting.scope = "C:\\IN.VXR";
    win::SetFaultPlan(counting);
    ASSERT_EQ(ReadBytes(text), 0);
    const int reads = win::ReadsSoFar();
    win::ClearFaultPlan();
    ASSERT_GE(reads, 6);  // the pre-read, the colour pass and the record pass
    for (int n = 0; n < reads; ++n) {
        SCOPED_TRACE("read " + std::to_string(n) + " of " + std::to_string(reads));
        Fresh();
        root_.WriteFile("drives/c/IN.VXR", text);
        const size_t logged = Log().size();
        win::FaultPlan plan = counting;
        plan.fail_read_after = n;
        win::SetFaultPlan(plan);
        int32_t rtn = 0;
        VXRINCONVERTMAIN(cb_, "C:\\IN.VXR", rtn);
        win::ClearFaultPlan();
        EXPECT_EQ(rtn, XDRFCNV::ERROR_SRC_WORKFILE_COPY_DENIED);
        EXPECT_NE(Log().substr(logged).find("CODE,Q915,1500\r\n"), std::string::npos);
    }
}

// The colour pass looks only at the lines that start with the letters of its
// records: a colour line counts wherever the blocks of the read fall in it
// (across the end of the first, or starting right at it, with blanks in
// front), and the same letters inside another line never count.
TEST_F(VxrInDraft, ColourLinesCountWhereverTheBlocksOfTheReadFall) {
    constexpr size_t kBlock = size_t{1} << 20;  // the reader's block
    // Fills text with records up to byte `at` (at least 40 bytes on).
    auto pad_to = [](std::string& text, size_t at) {
        while (text.size() + 60 < at) text += "LINE,1.50000,2.50000,3.50000,4.50000\r\n";
        const size_t rest = at - text.size() - 2;  // the pad line without its CR LF
        text += "LINE,0,0,0," + std::string(rest - 11, '0') + "\r\n";
    };
    const std::string decoy = "MOJI,0,0,1,0,\"CLRV,9,9,9 WIDTHV,900\"";
    const struct {
        const char* line;
        long offset;  // of the line's start from the end of the first block
    } cases[] = {
        {"CLRV,11,12,13", -5},    {"CLRV,11,12,13", -1},   {"CLRV,11,12,13", 0},
        {"CLRV,11,12,13", 1},     {"   CLRV,11,12,13", -2}, {"   CLRV,11,12,13", -3},
        {"   CLRV,11,12,13", -4}, {nullptr, 0},
    };
    for (const auto& c : cases) {
        std::string text = "VER,1.03\r\n" + decoy + "\r\n";
        if (c.line != nullptr) {
            pad_to(text, static_cast<size_t>(static_cast<long>(kBlock) + c.offset));
            text += std::string(c.line) + "\r\n";
        } else {
            // The decoy's "CLRV" right at the end of the block, the real line after it.
            pad_to(text, kBlock - decoy.find("CLRV"));
            text += decoy + "\r\nCLRV,11,12,13\r\n";
        }
        for (int i = 0; i < 20; ++i) text += "LINE,1,2,3,4\r\n" + decoy + "\r\n";
        SCOPED_TRACE(std::string(c.line != nullptr ? c.line : "decoy") + " at " + std::to_string(c.offset));
        Fresh();
        ASSERT_EQ(ReadBytes(text), 0);
        // The sixteen standard colours, then the one of the file.
        EXPECT_EQ(EXCLRCNT, 32);
        DB_RGBX colour{};
        ASSERT_TRUE(DB_GET_COLORINFO(cb_, 17, colour));
        EXPECT_EQ(colour.R, 11);
        EXPECT_EQ(colour.B, 13);
        for (int16_t n = 1; n <= 32; ++n) {
            if (DB_GET_COLORINFO(cb_, n, colour)) {
                EXPECT_FALSE(colour.R == 9 && colour.G == 9) << n;
            }
        }
    }
}

// The points of a block of several megabytes, every one in order however the
// blocks of the read fall: lines of plain pairs (looked at in the buffer)
// mixed with LF-only ends, blanks around the line or the comma.
TEST_F(VxrInDraft, EveryPointOfALargeBlockIsReadWhole) {
    const int count = 150000;  // about 3 MB
    std::string text = "VER,1.03\r\nBPOLYS\r\n";
    for (int i = 0; i < count; ++i) {
        const std::string x = std::string(static_cast<size_t>(i % 5), '0') + std::to_string(i) + ".25";
        const std::string y = "-" + std::to_string(i);
        const std::string line = i % 11 == 0   ? x + "," + y + " "
                                 : i % 13 == 0 ? " " + x + "," + y
                                 : i % 17 == 0 ? x + " , " + y
                                               : x + "," + y;
        text += line + (i % 7 == 0 ? "\n" : "\r\n");
    }
    text += "BPOLYE\r\n";
    ASSERT_GT(text.size(), 2u << 20);
    ASSERT_EQ(ReadBytes(text), 0);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].bytes.size(), 10u + 16u * count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(records[0].At<double>(10 + 16 * static_cast<size_t>(i)), i + 0.25) << i;
        ASSERT_EQ(records[0].At<double>(18 + 16 * static_cast<size_t>(i)), -i) << i;
    }
}

// Pair lines of 20 to 39 bytes, blanks about the pair, blank lines as long,
// CR LF and LF ends, in a block of more than one block of the read: the
// lines the pair reader walks in the buffer end where it stops, and the
// bytes left past the end of the shorter last read (line ends among them)
// are not read as a line.
TEST_F(VxrInDraft, PairLinesOfEveryLengthAreReadWhole) {
    const int count = 60000;  // about 1.8 MB
    std::string text = "VER,1.03\r\nBPOLYS\r\n";
    for (int i = 0; i < count; ++i) {
        const std::string pair = std::to_string(i) + ".5,-" + std::to_string(i % 1000);
        const size_t length = 20 + static_cast<size_t>(i % 20);  // bytes before the LF
        std::string line = pair;
        if (line.size() + 1 < length) {
            const size_t blanks = length - 1 - line.size();
            line = std::string(blanks / 2, ' ') + line + std::string(blanks - blanks / 2, ' ');
        }
        text += line + (i % 3 == 0 ? "\n" : "\r\n");
        if (i % 101 == 0) text += std::string(length, ' ') + "\r\n";
    }
    text += "BPOLYE\r\n";
    ASSERT_GT(text.size(), 1u << 20);
    ASSERT_EQ(ReadBytes(text), 0);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].bytes.size(), 10u + 16u * count);
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(records[0].At<double>(10 + 16 * static_cast<size_t>(i)), i + 0.5) << i;
        ASSERT_EQ(records[0].At<double>(18 + 16 * static_cast<size_t>(i)), -(i % 1000)) << i;
    }
}

}  // namespace
