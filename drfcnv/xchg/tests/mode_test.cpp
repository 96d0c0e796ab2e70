// Mode-block getters on crafted blocks, and new drafts: the template file's
// bytes, the block stored in the draft, layer 1, and the frame polyline
// appended after whatever the draft holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "draftdb/draftdb.h"
#include "drfcnv/newdrfmk.h"
#include "drfcnv/xcad_mod.h"
#include "karvo_testing/host_root.h"
#include "test_support.h"
#include "win/files.h"

namespace {

namespace fs = std::filesystem;

class Mode : public ::testing::Test {
protected:
    // Each test opens a fresh draft on the temporary C drive and stops at once if the open does
    // not return 0.
    void SetUp() override {
        fs::create_directories(root_.DriveC() / "W");
        ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb_, "C:\\W\\T.DRF", 32000), 0);
    }
    void TearDown() override { DB_CLOSE(cb_); }

    // These write a 2-, 1- or 8-byte value at a byte offset of the mode block, and fail the test
    // if PUT_MODE_INF refuses it.
    void Put16(int32_t offset, int16_t v) { ASSERT_TRUE(PUT_MODE_INF(cb_, offset, &v, 2)); }
    void Put8(int32_t offset, uint8_t v) { ASSERT_TRUE(PUT_MODE_INF(cb_, offset, &v, 1)); }
    void PutReal(int32_t offset, double v) { ASSERT_TRUE(PUT_MODE_INF(cb_, offset, &v, 8)); }
    // Reads back the whole 2048-byte mode block.
    std::vector<uint8_t> Block() {
        std::vector<uint8_t> b(2048);
        EXPECT_TRUE(GET_MODE_INF(cb_, 0, b.data(), 2048));
        return b;
    }

    karvo_testing::TempHostRoot root_;
    DBCB cb_{};
};

// The arrow angle is the real at offset 896. Zero, as in a fresh block, and eight blanks both give
// the default; any other value is returned as stored.
TEST_F(Mode, ArrowAngleDefaultsWhenZeroOrBlank) {
    double a = 0;
    XCAD_GETARROWANGLE(cb_, a);
    EXPECT_EQ(a, XCAD_DEFAULT_ARROW_ANGLE);
    const char blanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    PUT_MODE_INF(cb_, 896, blanks, 8);
    XCAD_GETARROWANGLE(cb_, a);
    EXPECT_EQ(a, XCAD_DEFAULT_ARROW_ANGLE);
    PutReal(896, 0.5);
    XCAD_GETARROWANGLE(cb_, a);
    EXPECT_EQ(a, 0.5);
}

TEST_F(Mode, ArrowSizesObeyTheCountCappedAt18) {
    // A count byte of 200 is read as capped at 18. Sizes are int16 hundredths from 1540, so 100 +
    // i reads as 1.0 + 0.01i, and angles are reals from 1580. Indexes 18, 19 and -1 fall outside
    // and get size 3.0 and the default angle.
    Put8(1538, 200);
    for (int i = 0; i < 20; ++i) {
        Put16(1540 + 2 * i, static_cast<int16_t>(100 + i));
        PutReal(1580 + 8 * i, 0.01 * i);
    }
    struct { int32_t index; double size, angle; } cases[] = {
        {0, 1.0, 0.0}, {17, 1.17, 0.17}, {18, 3.0, XCAD_DEFAULT_ARROW_ANGLE},
        {19, 3.0, XCAD_DEFAULT_ARROW_ANGLE}, {-1, 3.0, XCAD_DEFAULT_ARROW_ANGLE}};
    for (const auto& c : cases) {
        double size = 0, angle = 0;
        XCAD_GETARROWSIZE(cb_, c.index, size, angle);
        EXPECT_DOUBLE_EQ(size, c.size) << c.index;
        EXPECT_DOUBLE_EQ(angle, c.angle) << c.index;
    }
    // With a count of 0, even index 0 is out of range and gets 3.0.
    Put8(1538, 0);
    double size = 0, angle = 0;
    XCAD_GETARROWSIZE(cb_, 0, size, angle);
    EXPECT_EQ(size, 3.0);
}

TEST_F(Mode, LayerPenFontAndPitches) {
    // Offsets used here: 512 is the layer, 544 the pen, 640 the font, 688 the extended-font flag
    // and 690 its number. The eleven int16 at 576 are pitches in tenths: kind 2 takes two, kinds 3
    // to 5 take three each, and kinds 1 and 6 read zeros.
    Put16(512, 7);
    Put16(544, -3);
    Put16(640, 12);
    Put16(688, 1);
    Put16(690, 101);
    for (int i = 0; i < 11; ++i) Put16(576 + 2 * i, static_cast<int16_t>(10 * (i + 1)));
    int32_t v = 0;
    XCAD_GETCURLAYER(cb_, v);
    EXPECT_EQ(v, 7);
    // A 1 at offset 4 makes the current layer read 0, while the mode layer still reads the 7 at
    // offset 512.
    Put16(4, 1);
    XCAD_GETCURLAYER(cb_, v);
    EXPECT_EQ(v, 0);
    XCAD_GETMODELAYER(cb_, v);
    EXPECT_EQ(v, 7);
    XCAD_GETCURPEN(cb_, v);
    EXPECT_EQ(v, -3);
    XCAD_GETCURFONT(cb_, v);
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(XCAD_ISEXFONT(cb_));
    XCAD_GETCUREXFONT(cb_, v);
    EXPECT_EQ(v, 101);
    struct { int32_t kind; double p1, p2, p3; } pitches[] = {
        {2, 1.0, 2.0, 0.0}, {3, 3.0, 4.0, 5.0}, {4, 6.0, 7.0, 8.0}, {5, 9.0, 10.0, 11.0}, {6, 0, 0, 0}, {1, 0, 0, 0}};
    for (const auto& c : pitches) {
        double p1 = -1, p2 = -1, p3 = -1;
        XCAD_GETLINEPITCH(cb_, c.kind, p1, p2, p3);
        EXPECT_DOUBLE_EQ(p1, c.p1) << c.kind;
        EXPECT_DOUBLE_EQ(p2, c.p2) << c.kind;
        EXPECT_DOUBLE_EQ(p3, c.p3) << c.kind;
    }
}

TEST_F(Mode, PenCountAcceptsOnlyItsFourValues) {
    // Only 10, 16, 32 and 256 are stored as given. Any other value is stored as 10, and the raw
    // int16 at 1536 shows the same value that is read back.
    struct { int32_t stored, read; } cases[] = {{10, 10}, {16, 16}, {32, 32}, {256, 256}, {12, 10}, {0, 10}};
    for (const auto& c : cases) {
        XCAD_SETPENCOUNT(cb_, c.stored);
        int32_t n = 0;
        XCAD_GETPENCOUNT(cb_, n);
        EXPECT_EQ(n, c.read) << c.stored;
        int16_t raw = 0;
        GET_MODE_INF(cb_, 1536, &raw, 2);
        EXPECT_EQ(raw, c.read);
    }
    // A stray 12 written straight into the block also reads as 10.
    Put16(1536, 12);
    int32_t n = 0;
    XCAD_GETPENCOUNT(cb_, n);
    EXPECT_EQ(n, 10);
}

TEST_F(Mode, DimensionModeFromTheTemplateAndCraftedTexts) {
    std::vector<uint8_t> t(2048);
    // The template block is stored whole, and the parsed dimension mode must show its values.
    NEWDRFMK_TEMPLATE(t.data());
    ASSERT_TRUE(PUT_MODE_INF(cb_, 0, t.data(), 2048));
    dim_mode_rec m;
    XCAD_GETDIMMODE(cb_, m);
    EXPECT_TRUE(m.mode1.dimens_put);
    EXPECT_EQ(m.mode1.dim_arrow.arw_kind, 3);
    EXPECT_DOUBLE_EQ(m.mode1.dim_arrow.arw_size, 3.0);
    EXPECT_EQ(m.mode1.len_unit.unit, 1);
    EXPECT_EQ(m.mode1.ang_unit.unit, 3);
    EXPECT_TRUE(m.mode1.dim_zero);
    EXPECT_TRUE(m.mode1.assist.flg);
    EXPECT_DOUBLE_EQ(m.mode1.tick.size, 1.8);
    EXPECT_TRUE(m.mode1.cent.flg);
    EXPECT_DOUBLE_EQ(m.mode1.cent.size, 0.9);
    EXPECT_FALSE(m.mode1.dim_str.front_flg);
    EXPECT_EQ(m.mode1.error.plus_str, "");
    EXPECT_DOUBLE_EQ(m.mode2.length_l4, 6.0);
    EXPECT_DOUBLE_EQ(m.mode2.length_s2, 0.5);

    // The sign at 862 is the centre-mark flag and the magnitude is its size in tenths, so -9 reads
    // as off with size 0.9, and 0 below reads as off with size 0.0.
    Put16(862, -9);
    // A zero length clears the flag even though the flag byte is 1, and the text is empty.
    const uint8_t front[22] = {1, 0, 'A', 'B'};  // flag 1, length 0
    PUT_MODE_INF(cb_, 816, front, 22);
    // Flag 1 with length 3 takes "mmx" and ignores the rest.
    const uint8_t back[22] = {1, 3, 'm', 'm', 'x', 'y'};
    PUT_MODE_INF(cb_, 838, back, 22);
    // Layout: a plus flag, six plus characters, a minus flag, six minus characters, then an int16
    // height in tenths (25 gives 2.5). Trailing blanks are trimmed, and the minus text is kept
    // even though its flag is 0.
    const uint8_t err[16] = {1, '+', '0', '.', '1', ' ', ' ', 0, '-', '0', ' ', ' ', ' ', ' ', 25, 0};
    PUT_MODE_INF(cb_, 864, err, 16);
    XCAD_GETDIMMODE(cb_, m);
    EXPECT_FALSE(m.mode1.cent.flg);
    EXPECT_DOUBLE_EQ(m.mode1.cent.size, 0.9);
    EXPECT_FALSE(m.mode1.dim_str.front_flg);
    EXPECT_EQ(m.mode1.dim_str.front_str, "");
    EXPECT_TRUE(m.mode1.dim_str.back_flg);
    EXPECT_EQ(m.mode1.dim_str.back_str, "mmx");
    EXPECT_TRUE(m.mode1.error.plus_flg);
    EXPECT_EQ(m.mode1.error.plus_str, "+0.1");
    EXPECT_FALSE(m.mode1.error.mins_flg);
    EXPECT_EQ(m.mode1.error.mins_str, "-0");
    EXPECT_DOUBLE_EQ(m.mode1.error.str_high, 2.5);

    // Stored lengths beyond the 20-character block stay inside it.
    const uint8_t wild[22] = {1, 120, 'a', 'b'};
    PUT_MODE_INF(cb_, 816, wild, 22);
    Put16(862, 0);
    XCAD_GETDIMMODE(cb_, m);
    EXPECT_EQ(m.mode1.dim_str.front_str.size(), 20u);
    EXPECT_FALSE(m.mode1.cent.flg);
    EXPECT_EQ(m.mode1.cent.size, 0.0);
}

// The template bytes as the template table lists them, checked one value at a
// time against the built block.
TEST_F(Mode, TemplateHoldsTheListedValues) {
    std::vector<uint8_t> t(2048);
    NEWDRFMK_TEMPLATE(t.data());
    // Values are copied out with memcpy because some offsets, such as 805, are odd.
    auto i16 = [&](int at) { int16_t v; std::memcpy(&v, &t[at], 2); return v; };
    auto real = [&](int at) { double v; std::memcpy(&v, &t[at], 8); return v; };
    EXPECT_EQ(i16(8), 1);
    EXPECT_EQ(i16(576), 20);
    EXPECT_EQ(i16(590), 20);
    EXPECT_EQ(i16(626), 15);
    EXPECT_EQ(i16(722), 40);
    EXPECT_EQ(i16(805), 18);
    EXPECT_EQ(i16(862), 9);
    EXPECT_EQ(i16(888), 80);
    EXPECT_EQ(real(896), 0.261799);
    EXPECT_EQ(t[929], 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&t[930]), 2), "×");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&t[818]), 20), std::string(20, ' '));
    // Two 18-byte runs of 0xFF, at 1024 to 1041 and at 1088 to 1105, with byte 1042 set to 0 after
    // the first run.
    for (int at = 1024; at <= 1041; ++at) EXPECT_EQ(t[at], 0xFF) << at;
    for (int at = 1088; at <= 1105; ++at) EXPECT_EQ(t[at], 0xFF) << at;
    EXPECT_EQ(t[1042], 0);
    EXPECT_EQ(t[1185], 1);
    EXPECT_EQ(t[1536], 0);
}

TEST_F(Mode, NewDraftMakesTheTemplateAndDiffersOnlyInTheArrowTables) {
    std::string file;
    NEWDRFMK_TEMPLATE_NAME(file);
    // No template file exists beforehand. NEW_ZUMEN_SETTING creates it holding exactly the built
    // template bytes.
    ASSERT_FALSE(fs::exists(win::MapPath(file)));
    NEW_ZUMEN_SETTING(cb_, 841.0, 1189.0);
    const std::string stored = xchg_test::ReadBytes(win::MapPath(file));
    std::vector<uint8_t> t(2048);
    NEWDRFMK_TEMPLATE(t.data());
    ASSERT_EQ(stored, std::string(t.begin(), t.end()));
    std::vector<uint8_t> b = Block();
    // The draft's block equals the template except at 1042 to 1055, which are filled with 0xFF.
    for (int at = 0; at < 2048; ++at) {
        if (at >= 1042 && at <= 1055) {
            EXPECT_EQ(b[at], 0xFF) << at;
        } else {
            EXPECT_EQ(b[at], t[at]) << at;
        }
    }
    std::string name;
    GET_PNAME(cb_, name);
    // A new draft gets a 16-blank name, version 250 and one leaf, and layer 1 has SXF 1000 and SYR
    // 1.
    EXPECT_EQ(name, std::string(16, ' '));
    EXPECT_EQ(GET_VERSION(cb_), 250);
    int16_t leaf = 0;
    DB_ZUBAN_GET(cb_, leaf);
    EXPECT_EQ(leaf, 1);
    int16_t group = -1, kei = -1, rtn = -1;
    lay_trans tr{};
    REP_LAYER(cb_, 1, name, group, kei, tr, rtn);
    EXPECT_EQ(rtn, 0);
    EXPECT_EQ(tr.SXF, 1000.0);
    EXPECT_EQ(tr.SYR, 1.0);
}

TEST_F(Mode, TemplateFileIsReadNotRewrittenAndLayerOneIsKept) {
    std::string file;
    NEWDRFMK_TEMPLATE_NAME(file);
    std::vector<uint8_t> t(2048);
    NEWDRFMK_TEMPLATE(t.data());
    // An existing template file, with layer and leaf set to 7 and a pen count of 16, is the source
    // of the block.
    int16_t seven = 7;
    std::memcpy(&t[512], &seven, 2);
    std::memcpy(&t[514], &seven, 2);
    t[1536] = 16;
    xchg_test::WriteBytes(win::MapPath(file), std::string(t.begin(), t.end()));
    const lay_trans mine{1, 2, 500, 500, 0, 1, 1, 0, 0};
    DEF_LAYER(cb_, 1, "MINE            ", 3, 0, mine);
    NEW_ZUMEN_SETTING(cb_, 297.0, 420.0);
    std::vector<uint8_t> b = Block();
    int16_t layer, leaf;
    std::memcpy(&layer, &b[512], 2);
    std::memcpy(&leaf, &b[514], 2);
    // The layer and leaf at 512 and 514 are forced to 1, while the rest comes from the file, which
    // is left byte for byte as written.
    EXPECT_EQ(layer, 1);
    EXPECT_EQ(leaf, 1);
    EXPECT_EQ(b[1536], 16);
    EXPECT_EQ(xchg_test::ReadBytes(win::MapPath(file)), std::string(t.begin(), t.end()));
    std::string name;
    int16_t group = 0, kei = 0, rtn = -1;
    lay_trans tr{};
    // A layer 1 defined before the call keeps its group 3 and SXF 500.
    REP_LAYER(cb_, 1, name, group, kei, tr, rtn);
    EXPECT_EQ(group, 3);
    EXPECT_EQ(tr.SXF, 500.0);
}

TEST_F(Mode, FramePolylineIsAppendedAfterExistingRecords) {
    NEW_ZUMEN_SETTING(cb_, 841.0, 1189.0);
    line_rec line{PKD_Line, 1, 1, ATT_LINE(cb_, 2, 0), 1, 2, 3, 4};
    DB_EOF(cb_);
    DB_PUT(cb_, &line, sizeof line);
    DB_SKP(cb_);
    ZUWAKUPOLYLINEPUT(cb_, 841.0, 1189.0);

    DB_HEAD(cb_);
    line_rec first{};
    DB_GET(cb_, &first, sizeof first);
    EXPECT_EQ(first.pkd, PKD_Line) << "the first record is kept";
    // The frame is record 2, after the existing line. It is read as a polyline head followed by
    // five coordinate pairs.
    DB_SEEK(cb_, 2);
    int32_t n = 0;
    ASSERT_EQ(DB_RTN(cb_, n), 0);
    int32_t rest = 0;
    DB_REST_RECORD(cb_, rest);
    EXPECT_EQ(rest, 90);
    poly_rec head{};
    coord_rec pts[5]{};
    DB_GET(cb_, &head, sizeof head);
    DB_GET(cb_, pts, sizeof pts);
    EXPECT_EQ(head.pkd, PKD_POLY);
    EXPECT_EQ(head.layer, 0);
    EXPECT_EQ(head.vfno, 1);
    int16_t pen = 0, kind = -1;
    double v1, v2, v3;
    GET_ATT_LINE(cb_, head.laid, pen, kind, v1, v2, v3);
    EXPECT_EQ(pen, 1);
    EXPECT_EQ(kind, 0);
    // A closed rectangle starts and ends at (0, 841): the second argument, 1189, is the X extent,
    // and the first, 841, is the Y extent.
    const double want[5][2] = {{0, 841}, {0, 0}, {1189, 0}, {1189, 841}, {0, 841}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pts[i].X, want[i][0]) << i;
        EXPECT_EQ(pts[i].y, want[i][1]) << i;
    }
}

TEST(ExUtil, JissenSetMakesASolidLine) {
    // JISSEN_SET zeroes the number, the segment count, the name number and all ten segments,
    // whatever they held.
    ltype lt{-3, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 12};
    JISSEN_SET(lt);
    EXPECT_EQ(lt.lno, 0);
    EXPECT_EQ(lt.segcnt, 0);
    EXPECT_EQ(int{lt.namNo}, 0);  // a copy: the packed field may be misaligned
    float segs[10];
    std::memcpy(segs, lt.segs, sizeof segs);
    for (float s : segs) EXPECT_EQ(s, 0.0f);
}

}  // namespace
