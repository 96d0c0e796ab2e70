// Record files: what is written reads back the same, broken files read as
// failures without data, and append stops at its limit.
#include "recstore/recstore.h"

#include <gtest/gtest.h>

#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

// Opens for writing, writes, and closes the handle even when writef failed. It is true only when
// the open, the write and the close all succeed.
bool Write(DB_Master& f, const char* path) {
    int h = f.w_openf(path);
    if (h == -1) return false;
    bool ok = f.writef(h);
    return f.closef(h) && ok;
}

TEST(RecStore, FixedRecordsRoundTrip) {
    karvo_testing::TempHostRoot root;
    DB_RFAF f;
    EXPECT_FALSE(f.data);
    ASSERT_TRUE(f.init(9, 198, 1, 298, 99));
    // Only the first byte is 'A' and the other 297 are zero, so get(5)[0] is what shows the record
    // came back.
    char rec[298] = {'A'};
    EXPECT_EQ(f.append(rec, sizeof rec), 1);
    EXPECT_TRUE(f.put(5, rec, sizeof rec));
    // After one append and a put at 5, emptying record 1 leaves rec_count at 1, while max_rec
    // stays at the highest record put, 5.
    f.empty(1);
    EXPECT_EQ(f.rec_count, 1);
    EXPECT_EQ(f.max_rec, 5);
    ASSERT_TRUE(Write(f, "C:\\R.DFF"));

    DB_RFAF g;
    int h = g.r_openf("C:\\R.DFF");
    ASSERT_NE(h, -1);
    ASSERT_TRUE(g.readf(h, 298));
    g.closef(h);
    EXPECT_EQ(g.rec_count, 1);
    EXPECT_EQ(g.max_rec, 5);
    EXPECT_TRUE(g.is_empty(1));
    EXPECT_FALSE(g.is_empty(5));
    EXPECT_EQ(g.get(5)[0], 'A');
    // The test expects 198 zero bytes, the same count as init's second argument.
    EXPECT_EQ(g.ext_data(), std::string(198, '\0'));
    EXPECT_EQ(g.rec_size(), 298);
}

TEST(RecStore, BrokenFilesReadWithoutData) {
    karvo_testing::TempHostRoot root;
    DB_RFAF good;
    good.init(1, 0, 1, 4, 0);
    uint32_t zero = 0;
    good.put(2, &zero, sizeof zero);
    ASSERT_TRUE(Write(good, "C:\\G.DFF"));
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile("C:\\G.DFF", bytes));
    // Five broken forms of a valid file: empty, plain text, the valid bytes one short, one byte
    // too many, and the valid bytes with their first eight bytes replaced.
    const std::string cases[] = {"", "garbage", bytes.substr(0, bytes.size() - 1), bytes + "x",
                                 std::string("KRVAF\x1A\0\0", 8) + bytes.substr(8)};
    for (const auto& c : cases) {
        ASSERT_TRUE(win::WriteFileAtomic("C:\\B.DFF", c));
        DB_RFAF f;
        int h = f.r_openf("C:\\B.DFF");
        ASSERT_NE(h, -1);
        // The record size 4 matches the file, so only the damage can make each read fail.
        EXPECT_FALSE(f.readf(h, 4));
        f.closef(h);
        EXPECT_FALSE(f.data);
        EXPECT_EQ(f.max_rec, 0);
    }
    DB_RFAF missing;
    EXPECT_EQ(missing.r_openf("C:\\NONE.DFF"), -1);
    EXPECT_EQ(missing.w_openf("C:\\NOFOLDER\\X.DFF"), -1);
}

TEST(RecStore, AppendStopsAtItsLimit) {
    DB_RFAF f;
    // Before init, append fails, and its failure result is append_limit itself, which is why
    // callers compare with >= rather than ==.
    EXPECT_EQ(f.append("abcd", 4), DB_RFAF::append_limit);  // no data yet
    f.init(1, 0, 1, 4, 0);
    // append_limit is static and shared by every DB_RFAF, so it is saved here and put back for the
    // tests that follow.
    unsigned short saved = DB_RFAF::append_limit;
    DB_RFAF::append_limit = 3;
    EXPECT_EQ(f.append("abcd", 4), 1);
    EXPECT_EQ(f.append("abcd", 4), 2);
    // With the limit lowered to 3, the third result is only required to be at or above 3, the
    // range that append's failure results fall in.
    EXPECT_GE(f.append("abcd", 4), 3);
    DB_RFAF::append_limit = saved;
}

// The record size a file declares must be the size of the caller's record: a
// file of 64-byte records read by a caller of 4-byte records is unreadable, and
// a record of another size is never put, so no byte past the caller's record is
// copied into the file.
TEST(RecStore, RecordSizeMustMatchTheCallers) {
    karvo_testing::TempHostRoot root;
    DB_RFAF wide;
    ASSERT_TRUE(wide.init(1, 0, 1, 64, 0));
    char rec64[64] = {'W'};
    ASSERT_TRUE(wide.put(3, rec64, sizeof rec64));
    ASSERT_TRUE(Write(wide, "C:\\W.DFF"));

    struct Case {
        unsigned short callers_size;
        bool readable;
    } const cases[] = {{4, false}, {63, false}, {65, false}, {512, false}, {64, true}};
    for (const Case& c : cases) {
        DB_RFAF f;
        int h = f.r_openf("C:\\W.DFF");
        ASSERT_NE(h, -1);
        EXPECT_EQ(f.readf(h, c.callers_size), c.readable) << c.callers_size;
        f.closef(h);
        EXPECT_EQ(f.data != nullptr, c.readable) << c.callers_size;
        EXPECT_EQ(f.max_rec, c.readable ? 3 : 0) << c.callers_size;
    }

    uint32_t small = 0;
    const unsigned short before = wide.max_rec;
    EXPECT_GE(wide.append(&small, sizeof small), DB_RFAF::append_limit);
    EXPECT_FALSE(wide.put(10, &small, sizeof small));
    // A 63-byte put is refused even though rec64 holds 64 bytes, because the size passed must
    // equal the file's record size.
    EXPECT_FALSE(wide.put(1, rec64, 63));
    EXPECT_EQ(wide.max_rec, before);
    EXPECT_TRUE(wide.is_empty(10));
    EXPECT_TRUE(wide.is_empty(1));
}

TEST(RecStore, ListRecordsRoundTrip) {
    karvo_testing::TempHostRoot root;
    DB_RVAF l;
    l.append("one");
    // Three bytes with a NUL in the middle, so a record must keep its length and not be cut at the
    // NUL.
    l.append(std::string("t\0o", 3));
    ASSERT_TRUE(Write(l, "C:\\L.DVF"));
    DB_RVAF m;
    int h = m.r_openf("C:\\L.DVF");
    ASSERT_TRUE(m.readf(h));
    m.closef(h);
    ASSERT_EQ(m.count(), 2u);
    // get(1) is the second string appended, so DB_RVAF numbers its records from 0.
    EXPECT_EQ(m.get(1), std::string("t\0o", 3));
}

}  // namespace
