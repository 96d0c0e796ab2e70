// The line reader: line ends, the 255-byte and 32-field limits, quoted fields,
// the empty line that ends a file, and hostile bytes; and the result codes and
// messages of VXR102READFILE.
#include <array>
#include <cstring>
#include <random>

#include "reader_test_util.h"
#include "win/sjis.h"

namespace {

using vxrtest::ReaderTest;
using vxrtest::Vxr;

struct Read {
    std::string line;
    size_t fields;
    int code;
};

// Reads every line of `bytes` through the reader base.
std::vector<Read> ReadAll(std::string bytes) {
    VxrRead102Base base;
    base.Clear_Error();
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    EXPECT_EQ(base.readinit(f), 1);
    std::vector<Read> out;
    while (base.GetParam()) out.push_back({base.Line(), base.FieldCount(), base.KeyCode()});
    base.readfinish();
    return out;
}

TEST(LineReader, LineEndsAndTheEmptyLine) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"LINE,1\r\nEND\r\n", {"LINE,1", "END"}},
        {"LINE,1\nEND", {"LINE,1", "END"}},             // LF only; last line without LF
        {"A\r\r\nB\r\n", {"A\r", "B"}},                 // only one CR is dropped
        {"A\r\n\r\nB\r\n", {"A"}},                      // an empty line ends the read
        {"A\r\n\rB\r\n", {"A", "\rB"}},                 // a CR not before LF stays
        {"A\r\n\r\nB", {"A"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<Read> got = ReadAll(c.bytes);
        ASSERT_EQ(got.size(), c.lines.size()) << c.bytes;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].line, c.lines[i]);
    }
    // A lone CR line ends the read too.
    EXPECT_EQ(ReadAll("A\r\n\r\nB\r\n").size(), 1u);
    EXPECT_EQ(ReadAll("A\n\r\nB\n").size(), 1u);
}

TEST(LineReader, LimitsOfLinesAndFields) {
    std::string full = "MOJI,\"" + std::string(248, 'x') + "\"";  // 255 bytes
    ASSERT_EQ(full.size(), 255u);
    std::string over = "LINE," + std::string(395, '7');       // 400 bytes
    std::string kanji = "MOJI," + std::string(248, 'x') + "あい";  // a character across byte 255
    std::string many = "SOU";
    for (int i = 0; i < 40; ++i) many += ",3";
    std::vector<Read> got = ReadAll(full + "\r\n" + over + "\r\n" + kanji + "\r\n" + many + "\r\nEND\r\n");
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].line, full);
    EXPECT_EQ(got[1].line.size(), 255u);
    EXPECT_EQ(got[1].code, 101);
    EXPECT_EQ(got[2].line, "MOJI," + std::string(248, 'x') + "あ");  // cut before the split character
    EXPECT_EQ(got[3].fields, 32u);
    EXPECT_EQ(got[3].code, 11);
    EXPECT_EQ(got[4].code, 4);  // the reader stays in step after long lines
}

TEST(LineReader, FieldsAndKeywords) {
    std::string bytes = Vxr({"MOJI,1,2,3,4,\"a,b\"", "SETS,x\"ab\"y", "PLINE,0,0,1,1", "PPCIRC,1,2", "ZUMENKIND,x"});
    VxrRead102Base base;
    base.Clear_Error();
    FILE* f = fmemopen(bytes.data(), bytes.size(), "rb");
    ASSERT_EQ(base.readinit(f), 1);
    ASSERT_EQ(base.GetParam(), 1);
    EXPECT_EQ(base.FieldCount(), 6);
    EXPECT_STREQ(base.Field(5), "a,b");
    EXPECT_STREQ(base.Field(6), "");   // past the count
    EXPECT_STREQ(base.Field(99), "");  // past the buffers
    ASSERT_EQ(base.GetParam(), 1);
    EXPECT_STREQ(base.Field(1), "ab");
    ASSERT_EQ(base.GetParam(), 1);
    EXPECT_EQ(base.KeyCode(), 10101);
    ASSERT_EQ(base.GetParam(), 1);
    EXPECT_EQ(base.KeyCode(), 20103);
    ASSERT_EQ(base.GetParam(), 1);
    EXPECT_EQ(base.KeyCode(), -1);
    EXPECT_EQ(base.GetParam(), 0);
}

// A line without quotes is split where it stands, one with quotes by
// vxr::DivLine: either way the fields are vxr::DivLine's, on lines of commas,
// quotes, digits and two-byte characters, fields around the 127-byte cut and
// more than 32 fields.
TEST(LineReader, FieldsAreTheFormatsFields) {
    std::mt19937 random(82);
    const std::string bytes = "0123456789.-, ,,\"AZ\x81\x82\xE0\x40\x9F";
    std::string file;
    std::vector<std::string> lines;
    for (int n = 0; n < 20000; ++n) {
        std::string line = "L";  // never empty, never a line end
        const size_t size = random() % 256;
        const bool quotes = random() % 4 == 0;
        const size_t run = random() % 8 == 0 ? 140 : 12;
        while (line.size() < size) {
            char c = bytes[random() % bytes.size()];
            if (c == '"' && !quotes) c = 'Q';
            if (c == ',' && random() % run != 0) c = '7';
            line += c;
        }
        if (random() % 16 == 0) line += std::string(random() % 60, ',');
        lines.push_back(line.substr(0, sjis::CutPoint(line, 255)));  // as GetLine keeps it
        file += line + "\r\n";
    }
    VxrRead102Base base;
    base.Clear_Error();
    FILE* f = fmemopen(file.data(), file.size(), "rb");
    ASSERT_EQ(base.readinit(f), 1);
    char fields[vxr::kMaxFields][vxr::kFieldBufBytes];
    for (const std::string& line : lines) {
        ASSERT_EQ(base.GetParam(), 1);
        const size_t count = vxr::DivLine(line, fields);
        ASSERT_EQ(base.FieldCount(), count) << line;
        for (size_t i = 0; i < count; ++i) ASSERT_STREQ(base.Field(i), fields[i]) << line << " field " << i;
        EXPECT_STREQ(base.Field(count), "");
    }
    base.readfinish();
}

TEST(LineReader, SavedPositionAndErrorState) {
    std::string bytes = Vxr({"A", "B", "C"});
    VxrRead102Base base;
    EXPECT_FALSE(base.IsOk());  // basic information missing until a drawing is accepted
    EXPECT_EQ(base.readinit(fmemopen(bytes.data(), bytes.size(), "rb")), 0);
    base.Clear_Error();
    ASSERT_EQ(base.readinit(fmemopen(bytes.data(), bytes.size(), "rb")), 1);
    ASSERT_EQ(base.GetParam(), 1);
    int64_t after_a = base.get_fp();
    ASSERT_EQ(base.GetParam(), 1);
    base.fp_backup(after_a);
    ASSERT_EQ(base.GetParam(), 1);
    EXPECT_STREQ(base.Line(), "B");
    base.fp_restore();
    ASSERT_EQ(base.GetParam(), 1);
    EXPECT_STREQ(base.Line(), "C");
    base.Set_Error(2);
    base.Set_Error(1);  // the first error wins
    EXPECT_EQ(base.Get_Error(nullptr), 2);
    base.readfinish();
}

// Lines of a file several times the reader's buffer, some of them past the
// line limit and some across the buffer's edges, read as the file holds them.
TEST(LineReader, LinesAcrossTheBufferEdges) {
    std::string bytes;
    std::vector<std::string> want;
    for (int i = 0; bytes.size() < 3 * VxrRead102Base::kWindowBytes + 1000; ++i) {
        const size_t len = 1 + static_cast<size_t>(i * 37) % 700;
        std::string line = "LINE," + std::string(len, static_cast<char>('0' + i % 10));
        bytes += line + (i % 3 ? "\r\n" : "\n");
        want.push_back(line.substr(0, 255));
    }
    std::vector<Read> got = ReadAll(bytes);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i].line, want[i]) << i;
}

// A range kept in memory reads as the file: after a seek into it, from its
// middle, across its end into the file, and a range too large to keep is
// read from the file.
TEST(LineReader, KeptRangesReadAsTheFile) {
    std::string bytes;
    const std::string pad = "," + std::string(30, 'x');
    for (int i = 0; i < 40000; ++i) bytes += "L" + std::to_string(i) + pad + "\r\n";
    VxrRead102Base base;
    base.Clear_Error();
    ASSERT_EQ(base.readinit(fmemopen(bytes.data(), bytes.size(), "rb")), 1);
    std::vector<int64_t> at;  // the position before each line
    for (int i = 0; i < 40000; ++i) {
        at.push_back(base.get_fp());
        ASSERT_EQ(base.GetParam(), 1);
    }
    base.PinRange(at[10], at[20]);
    base.PinRange(at[15], at[30]);  // overlaps the one kept: not kept
    ASSERT_GT(at[39999] - at[100], static_cast<int64_t>(VxrRead102Base::kMaxPinBytes));
    base.PinRange(at[100], at[39999]);  // past the size kept: read from the file
    auto from = [&](int line, int count) {
        EXPECT_TRUE(base.fp_seek(at[static_cast<size_t>(line)]));
        for (int i = line; i < line + count; ++i) {
            EXPECT_EQ(base.get_fp(), at[static_cast<size_t>(i)]);
            ASSERT_EQ(base.GetParam(), 1);
            EXPECT_EQ(std::string(base.Line()), "L" + std::to_string(i) + pad);
        }
    };
    from(10, 15);
    from(14, 20);
    from(100, 50);
    from(39990, 10);
    EXPECT_EQ(base.GetParam(), 0);
    from(5, 30);
    base.readfinish();
}

TEST_F(ReaderTest, ResultCodesAndMessages) {
    const std::string ok = Vxr({"VER,1.01", "LINE,0,0,1,1", "END"});
    char msg[64];

    EXPECT_EQ(ReadExport(ok, 1, 2, msg), 0);
    EXPECT_STREQ(msg, "正常に処理しました。");
    EXPECT_EQ(z->GetDEM()->ElementCount(), 1u);

    EXPECT_EQ(ReadExport(ok, 1, 2, nullptr), 0);  // a null message buffer works

    Store(ok);
    EXPECT_EQ(VXR102READFILE(z.get(), 1, nullptr, nullptr, 2, msg), 1);
    EXPECT_STREQ(msg, "処理に必要な基本情報が取得できませんでした。");
    EXPECT_EQ(VXR102READFILE(nullptr, 1, &paper, nullptr, 2, msg), 1);

    auto no_sdb = ZUMEN::Make(1);
    no_sdb->sdb.reset();
    EXPECT_EQ(VXR102READFILE(no_sdb.get(), 1, &paper, nullptr, 2, msg), 1);
    EXPECT_EQ(VXR102READFILE(no_sdb.get(), 4, &paper, nullptr, 2, msg), 0);  // type 4 needs none
    EXPECT_EQ(VXR102READFILE(no_sdb.get(), 2, &paper, nullptr, 2, msg), 1);  // type 2 needs the SHDB
    auto no_psw = ZUMEN::Make(1);
    no_psw->psw.reset();
    EXPECT_EQ(VXR102READFILE(no_psw.get(), 1, &paper, nullptr, 2, msg), 1);

    VXRJKN_READ cond;
    cond.path = "C:\\DATA\\MISSING.VXR";
    ASSERT_TRUE(cond.Save());
    EXPECT_EQ(VXR102READFILE(z.get(), 1, &paper, nullptr, 2, msg), 2);
    EXPECT_STREQ(msg, "ファイルオープンに失敗しました。");
}

TEST_F(ReaderTest, VersionTwoIsAFailureAndReadsNothing) {
    char msg[64];
    for (const char* ver : {"VER,2.00", "VER,2.50", "VER,1.995"}) {
        z = ZUMEN::Make(1);
        EXPECT_EQ(ReadExport(Vxr({ver, "LINE,0,0,1,1", "END"}), 1, 2, msg), 2) << ver;
        EXPECT_STREQ(msg, "ファイルオープンに失敗しました。");
        EXPECT_EQ(z->GetDEM()->ElementCount(), 0u);
    }
}

TEST_F(ReaderTest, StopRecordsAndBlankLines) {
    EXPECT_EQ(ReadExport(Vxr({"LINE,0,0,1,1", "END", "LINE,0,0,2,2"})), 0);
    EXPECT_EQ(z->GetDEM()->ElementCount(), 1u);
    z = ZUMEN::Make(1);
    EXPECT_EQ(ReadExport(Vxr({"LINE,0,0,1,1", "EOV,X.T01", "LINE,0,0,2,2"})), 0);
    EXPECT_EQ(z->GetDEM()->ElementCount(), 1u);
    z = ZUMEN::Make(1);
    EXPECT_EQ(ReadExport(Vxr({"LINE,0,0,1,1", "", "LINE,0,0,2,2"})), 0);
    EXPECT_EQ(z->GetDEM()->ElementCount(), 1u);
}

// Figures of records this reader has no element for (the draft converter's
// points, clothoids, POINT, background images, and images in plain reading)
// are left out, counted by keyword and told: result 3, the log and
// VXR102LASTREAD; the figures around them are read. Figures after SOU,0 are
// not to be read and count for nothing.
TEST_F(ReaderTest, RecordsThisReaderDoesNotReadAreCountedAndTold) {
    const std::string pimg = "PIMG,C:\\DATA\\IMG.BMP,0,0,0,0,0,0,1.00,1.00,0.0,-1,0,0,0,0,0.0";
    struct Case {
        const char* what;
        std::vector<std::string> records;
        int mode;
        std::array<size_t, VxrRead102::kUnreadKinds> unread;  // DOWN, CLOTH, POINT, BIMG, PIMG
        const char* told;
    } cases[] = {
        {"points", {"DOWN,1,2", "DOWN,3,4"}, 2, {2, 0, 0, 0, 0}, "(2 DOWN)"},
        {"points in extension mode", {"VER,1.03", "DOWN,1,2"}, 0, {1, 0, 0, 0, 0}, "(1 DOWN)"},
        {"a clothoid, a POINT and a background image",
         {"CLOTH,1,2,3,4,5,6,7,8,9,10,11,12,13", "POINT,1,2", "BIMG,B.BMP,0,0,1,0,0,0"},
         0,
         {0, 1, 1, 1, 0},
         "(1 CLOTH, 1 POINT, 1 BIMG)"},
        {"an image of a plain file", {"VER,1.01", pimg}, 0, {0, 0, 0, 0, 1}, "(1 PIMG)"},
        {"an image in plain reading", {"VER,1.03", pimg}, 2, {0, 0, 0, 0, 1}, "(1 PIMG)"},
        {"points not to be read", {"SOU,0", "DOWN,1,2", "CLOTH,1", "SOU,1"}, 2, {0, 0, 0, 0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z = ZUMEN::Make(1);
        std::vector<std::string> lines = c.records;
        lines.push_back("LINE,0,0,1,1");
        testing::internal::CaptureStderr();
        char msg[64] = {};
        const int rc = ReadExport(Vxr(lines), 1, c.mode, msg);
        const std::string log = testing::internal::GetCapturedStderr();
        VXR102READCOUNTS counts;
        VXR102LASTREAD(&counts);
        size_t total = 0;
        for (size_t k = 0; k < VxrRead102::kUnreadKinds; ++k) {
            EXPECT_EQ(counts.unread[k], c.unread[k]) << VxrRead102::kUnreadWords[k];
            total += c.unread[k];
        }
        EXPECT_EQ(rc, c.told ? 3 : 0);
        EXPECT_STREQ(msg, c.told ? vxr::kMsgTruncated : vxr::kMsgOk);
        EXPECT_EQ(log, c.told ? "VXR102READFILE: " + std::to_string(total) +
                                    " figures of records this reader does not read are left out " + c.told +
                                    " (result 3)\n"
                              : "");
        // The line after them is read all the same.
        ASSERT_EQ(z->GetDEM()->ElementCount(), 1u);
        EXPECT_EQ(z->GetDEM()->Block(1)->elems[0].code, ELM_LINE);
    }
}

TEST_F(ReaderTest, HostileBytesNeverCrash) {
    std::string binary;
    for (int i = 0; i < 2048; ++i) binary += static_cast<char>((i * 131 + 7) & 0xFF);
    const std::string cases[] = {
        binary,
        Vxr({"LINE," + std::string(300, '9') + ",1,2,3"}),
        Vxr({"LINE,1e999,-1e999,nan,inf"}),
        Vxr({"SOU,2147483647", "LINE,0,0,1,1"}),
        Vxr({"SOU,-3", "PEN,99999", "PEN,-5", "SEN,-2147483649", "LINE,0,0,1,1"}),
        Vxr({"SETS,\"unclosed", "LINE,0,0,1,1"}),
        Vxr({"POLYS", "1,2", "3", ",,,", "POLYE"}),
        "ZUMEN",
    };
    for (const std::string& c : cases) {
        z = ZUMEN::Make(1);
        int rc = ReadExport(c);
        EXPECT_TRUE(rc == 0 || rc == 2);
    }
}

}  // namespace
