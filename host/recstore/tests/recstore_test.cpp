// Record files: what is written reads back the same, broken files read as
// failures without data, and append stops at its limit.
#include "recstore/recstore.h"

#include <gtest/gtest.h>

#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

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
    char rec[298] = {'A'};
    EXPECT_EQ(f.append(rec), 1);
    EXPECT_TRUE(f.put(5, rec));
    f.empty(1);
    EXPECT_EQ(f.rec_count, 1);
    EXPECT_EQ(f.max_rec, 5);
    ASSERT_TRUE(Write(f, "C:\\R.DFF"));

    DB_RFAF g;
    int h = g.r_openf("C:\\R.DFF");
    ASSERT_NE(h, -1);
    ASSERT_TRUE(g.readf(h));
    g.closef(h);
    EXPECT_EQ(g.rec_count, 1);
    EXPECT_EQ(g.max_rec, 5);
    EXPECT_TRUE(g.is_empty(1));
    EXPECT_FALSE(g.is_empty(5));
    EXPECT_EQ(g.get(5)[0], 'A');
    EXPECT_EQ(g.ext_data(), std::string(198, '\0'));
    EXPECT_EQ(g.rec_size(), 298);
}

TEST(RecStore, BrokenFilesReadWithoutData) {
    karvo_testing::TempHostRoot root;
    DB_RFAF good;
    good.init(1, 0, 1, 4, 0);
    uint32_t zero = 0;
    good.put(2, &zero);
    ASSERT_TRUE(Write(good, "C:\\G.DFF"));
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile("C:\\G.DFF", bytes));
    const std::string cases[] = {"", "garbage", bytes.substr(0, bytes.size() - 1), bytes + "x",
                                 std::string("KRVAF\x1A\0\0", 8) + bytes.substr(8)};
    for (const auto& c : cases) {
        ASSERT_TRUE(win::WriteFileAtomic("C:\\B.DFF", c));
        DB_RFAF f;
        int h = f.r_openf("C:\\B.DFF");
        ASSERT_NE(h, -1);
        EXPECT_FALSE(f.readf(h));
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
    EXPECT_EQ(f.append("abcd"), DB_RFAF::append_limit);  // no data yet
    f.init(1, 0, 1, 4, 0);
    unsigned short saved = DB_RFAF::append_limit;
    DB_RFAF::append_limit = 3;
    EXPECT_EQ(f.append("abcd"), 1);
    EXPECT_EQ(f.append("abcd"), 2);
    EXPECT_GE(f.append("abcd"), 3);
    DB_RFAF::append_limit = saved;
}

TEST(RecStore, ListRecordsRoundTrip) {
    karvo_testing::TempHostRoot root;
    DB_RVAF l;
    l.append("one");
    l.append(std::string("t\0o", 3));
    ASSERT_TRUE(Write(l, "C:\\L.DVF"));
    DB_RVAF m;
    int h = m.r_openf("C:\\L.DVF");
    ASSERT_TRUE(m.readf(h));
    m.closef(h);
    ASSERT_EQ(m.count(), 2u);
    EXPECT_EQ(m.get(1), std::string("t\0o", 3));
}

}  // namespace
