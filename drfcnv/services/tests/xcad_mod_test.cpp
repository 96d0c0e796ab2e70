// Tests of the mode-block getters on crafted blocks: defaults for unset
// angles and out-of-range arrow indexes, scaling, the dimension mode record
// with its text blocks (a stored length beyond 20 is clamped), pen counts.
#include <gtest/gtest.h>

#include <cstring>

#include "draftdb/draftdb.h"
#include "drfcnv/xcad_mod.h"
#include "karvo_testing/host_root.h"

namespace {

// Returns a copy of its argument, so each EXPECT below compares a temporary value rather than
// binding a reference directly to a field of the mode record.
template <typename T>
T V(T v) {
    return v;
}

class XcadTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    DBCB cb{};
    // Each test gets a new draft of length 32000 under its own temporary host root, so every block
    // starts unset; TearDown closes it.
    void SetUp() override { ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, "C:\\MODE.DRF", 32000), 0); }
    void TearDown() override { DB_CLOSE(cb); }
    template <typename T>
    void Put(int32_t offset, T v) {
        ASSERT_TRUE(PUT_MODE_INF(cb, offset, &v, sizeof v));
    }
    void PutBytes(int32_t offset, const std::string& bytes) {
        ASSERT_TRUE(PUT_MODE_INF(cb, offset, bytes.data(), static_cast<int32_t>(bytes.size())));
    }
};

// Both an unset angle and eight blanks at offset 896 yield the default 0.26179938779914946; only a
// stored nonzero double, here 0.5, comes back as written.
TEST_F(XcadTest, ArrowAngleDefaultsWhenZeroOrBlank) {
    double a = 0;
    XCAD_GETARROWANGLE(cb, a);
    EXPECT_EQ(a, 0.26179938779914946);
    PutBytes(896, std::string(8, ' '));
    XCAD_GETARROWANGLE(cb, a);
    EXPECT_EQ(a, 0.26179938779914946);
    Put(896, 0.5);
    XCAD_GETARROWANGLE(cb, a);
    EXPECT_EQ(a, 0.5);
}

// The count byte is 200, but only indexes 0 to 17 read stored data: size is the int16 divided by
// 100 (117 at index 17 gives 1.17) and angle the stored double (0.1 * 17); indexes 18, 19 and -1
// give size 3.0 with the default angle.
TEST_F(XcadTest, ArrowSizesWithCountCappedAt18) {
    Put<uint8_t>(1538, 200);
    for (int i = 0; i < 20; ++i) {
        Put<int16_t>(1540 + 2 * i, static_cast<int16_t>(100 + i));
        Put(1580 + 8 * i, 0.1 * i);
    }
    struct Case {
        int32_t index;
        double size, angle;
    };
    const Case cases[] = {{0, 1.0, 0.0}, {17, 1.17, 1.7000000000000002}, {18, 3.0, 0.26179938779914946},
                          {19, 3.0, 0.26179938779914946}, {-1, 3.0, 0.26179938779914946}};
    for (const auto& c : cases) {
        double s, a;
        XCAD_GETARROWSIZE(cb, c.index, s, a);
        EXPECT_DOUBLE_EQ(s, c.size) << c.index;
        EXPECT_DOUBLE_EQ(a, c.angle) << c.index;
    }
}

// Layer 7 at 512 is the current layer until the int16 at offset 4 is 1; then XCAD_GETCURLAYER
// gives 0 while XCAD_GETMODELAYER still gives 7.
TEST_F(XcadTest, LayersPensFontsAndPitches) {
    Put<int16_t>(512, 7);
    Put<int16_t>(544, 3);
    Put<int16_t>(640, 101);
    Put<int16_t>(688, 1);
    Put<int16_t>(690, 102);
    Put<int16_t>(580, 70);
    Put<int16_t>(582, 15);
    Put<int16_t>(584, 20);
    int32_t v = 0;
    XCAD_GETCURLAYER(cb, v);
    EXPECT_EQ(v, 7);
    Put<int16_t>(4, 1);
    XCAD_GETCURLAYER(cb, v);
    EXPECT_EQ(v, 0);
    XCAD_GETMODELAYER(cb, v);
    EXPECT_EQ(v, 7);
    XCAD_GETCURPEN(cb, v);
    EXPECT_EQ(v, 3);
    XCAD_GETCURFONT(cb, v);
    EXPECT_EQ(v, 101);
    EXPECT_TRUE(XCAD_ISEXFONT(cb));
    XCAD_GETCUREXFONT(cb, v);
    EXPECT_EQ(v, 102);
    double p1, p2, p3;
    // Pitch index 3 reads the int16s at 580 and 584 divided by ten (70 gives 7.0, 20 gives 2.0);
    // index 9 gives all three as zero.
    XCAD_GETLINEPITCH(cb, 3, p1, p2, p3);
    EXPECT_DOUBLE_EQ(p1, 7.0);
    EXPECT_DOUBLE_EQ(p3, 2.0);
    XCAD_GETLINEPITCH(cb, 9, p1, p2, p3);
    EXPECT_EQ(p1 + p2 + p3, 0);
}

// Stored int16s are scaled by ten on reading: 30 at 774 gives arrow size 3.0, 25 at 878 gives text
// height 2.5, 5 at 892 gives 0.5.
TEST_F(XcadTest, DimensionMode) {
    Put<uint8_t>(784, 1);
    Put<int16_t>(770, 3);
    Put<int16_t>(774, 30);
    Put<int16_t>(862, -9);
    // Each text block is a flag byte, a length byte and 20 characters; only the first length
    // characters are returned.
    PutBytes(816, std::string("\x01\x03" "ABC") + std::string(17, ' '));
    PutBytes(838, std::string("\x01\x00", 2) + std::string(20, 'x'));
    // The two 7-byte tolerance fields come back without their trailing blanks.
    PutBytes(864, std::string("\x01+0.1  \x01-0.2  ", 14));
    Put<int16_t>(878, 25);
    Put<int16_t>(892, 5);
    dim_mode_rec m{};
    XCAD_GETDIMMODE(cb, m);
    EXPECT_EQ(V(m.mode1.dimens_put), 1);
    EXPECT_EQ(V(m.mode1.dim_arrow.arw_kind), 3);
    EXPECT_DOUBLE_EQ(V(m.mode1.dim_arrow.arw_size), 3.0);
    EXPECT_EQ(V(m.mode1.cent.flg), 0);
    EXPECT_DOUBLE_EQ(V(m.mode1.cent.size), 0.9);
    EXPECT_EQ(V(m.mode1.dim_str.front_flg), 1);
    EXPECT_EQ(std::string(m.mode1.dim_str.front_str.text, m.mode1.dim_str.front_str.len), "ABC");
    EXPECT_EQ(V(m.mode1.dim_str.back_flg), 0);  // flag 1 with length 0
    EXPECT_EQ(V(m.mode1.dim_str.back_str.len), 0);
    EXPECT_EQ(std::string(m.mode1.error.plus_str.text, m.mode1.error.plus_str.len), "+0.1");
    EXPECT_EQ(std::string(m.mode1.error.mins_str.text, m.mode1.error.mins_str.len), "-0.2");
    EXPECT_DOUBLE_EQ(V(m.mode1.error.str_high), 2.5);
    EXPECT_DOUBLE_EQ(V(m.mode2.length_s2), 0.5);
    // A stored length beyond the block's 20 characters is clamped, never read past.
    PutBytes(816, std::string("\x01\x7F", 2) + std::string(20, 'y'));
    XCAD_GETDIMMODE(cb, m);
    EXPECT_EQ(V(m.mode1.dim_str.front_str.len), 20);
    EXPECT_EQ(std::string(m.mode1.dim_str.front_str.text, 20), std::string(20, 'y'));
    // With length byte 0xF0 the front flag reads as 0.
    PutBytes(816, std::string("\x01\xF0", 2));
    XCAD_GETDIMMODE(cb, m);
    EXPECT_EQ(V(m.mode1.dim_str.front_flg), 0);
}

// A fresh block reports 10 pens; setting 12 leaves that unchanged, while 256 is stored and read
// back.
TEST_F(XcadTest, PenCount) {
    int32_t n = 0;
    XCAD_GETPENCOUNT(cb, n);
    EXPECT_EQ(n, 10);
    XCAD_SETPENCOUNT(cb, 12);
    XCAD_GETPENCOUNT(cb, n);
    EXPECT_EQ(n, 10);
    XCAD_SETPENCOUNT(cb, 256);
    XCAD_GETPENCOUNT(cb, n);
    EXPECT_EQ(n, 256);
}

}  // namespace
