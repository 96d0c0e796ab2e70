// Tests of how the draft database keeps records in memory: records written in
// many pieces, extended data set, replaced and dropped on records that are
// rewritten and extended, drafts past the record table's first block, and
// extended data stored out of order by another writer, and large blocks
// given back and handed out again.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "draftdb/engine.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

constexpr const char* kPath = "C:\\STORE.DRF";

class StoreTest : public ::testing::Test {
protected:
    karvo_testing::TempHostRoot root;
    DBCB cb{};

    void Create() { ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, kPath, 32000), 0); }
    void Reopen() {
        ASSERT_EQ(DB_CLOSE(cb), 0);
        cb = DBCB{};
        ASSERT_EQ(DB_OPEN_LONG(cb, kPath), 0);
    }
    // The stored bytes of record n.
    std::string Bytes(int32_t n) {
        DBCB c = cb;
        DB_SEEK(c, n);
        int32_t rest = 0;
        DB_REST_RECORD(c, rest);
        std::string out(static_cast<size_t>(rest), '\0');
        DB_GET(c, out.data(), rest);
        return out;
    }
    std::string Ex(int32_t n, int16_t kind) {
        char buf[4096];
        int32_t got = DB_GET_PRIM_EXDATA(cb, n, kind, buf, sizeof buf);
        return std::string(buf, static_cast<size_t>(got));
    }
    void PutEx(int32_t n, int16_t kind, const std::string& v) {
        ASSERT_EQ(DB_PUT_PRIM_EXDATA(cb, n, kind, v.data(), static_cast<int32_t>(v.size())), 0);
    }
};

std::string Pattern(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) & 0xFF);
    return s;
}

TEST_F(StoreTest, RecordsWrittenInPiecesBetweenOtherRecordsAndExtendedData) {
    Create();
    for (int32_t n = 1; n <= 3; ++n) {
        DB_EOF(cb);
        DB_PUT(cb, "x", 1);
        DB_SKP(cb);
    }
    // Three cursors each write one record in many pieces, taking turns,
    // while the records also get extended data: no record can simply grow
    // where it lies.
    DBCB cur[3] = {cb, cb, cb};
    std::vector<std::string> want(3);
    for (int32_t n = 1; n <= 3; ++n) {
        point_rec p{PKD_Point, 1, 1, 0, double(n), 0};
        DB_SEEK(cur[n - 1], n);
        DB_PUT(cur[n - 1], &p, sizeof p);  // replaces the live record
        want[n - 1].assign(reinterpret_cast<const char*>(&p), sizeof p);
    }
    for (int round = 0; round < 2000; ++round) {
        for (int32_t n = 1; n <= 3; ++n) {
            std::string piece = Pattern(static_cast<size_t>(1 + (round * 7 + n) % 300), round + n);
            DB_PUT(cur[n - 1], piece.data(), static_cast<int32_t>(piece.size()));
            want[n - 1] += piece;
            if (round % 97 == 0) PutEx(n, EXPNTAG_EXNAME, Pattern(static_cast<size_t>(round % 200 + 1), n));
        }
    }
    for (auto& c : cur) DB_SKP(c);
    // One record grown a piece at a time to several megabytes.
    DB_EOF(cb);
    std::string big;
    for (int i = 0; i < 40000; ++i) {
        std::string piece = Pattern(static_cast<size_t>(100 + i % 50), i);
        DB_PUT(cb, piece.data(), static_cast<int32_t>(piece.size()));
        big += piece;
        if (i == 20000) {
            int32_t n = 0;
            DB_RTN(cb, n);
            PutEx(n, EXPNTAG_CNTNAME, "during");
        }
    }
    DB_SKP(cb);
    for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(Bytes(n), want[n - 1]) << n;
    EXPECT_EQ(Bytes(4), big);
    EXPECT_EQ(Ex(4, EXPNTAG_CNTNAME), "during");
    Reopen();
    for (int32_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(Bytes(n), want[n - 1]) << n;
        EXPECT_EQ(Ex(n, EXPNTAG_EXNAME), Pattern(size_t{1940 % 200 + 1}, n)) << n;
    }
    EXPECT_EQ(Bytes(4), big);
    EXPECT_EQ(Ex(4, EXPNTAG_CNTNAME), "during");
}

TEST_F(StoreTest, ExtendedDataSurvivesRewritesOfRecordsReadFromTheFile) {
    Create();
    for (int32_t n = 1; n <= 3; ++n) {
        DB_EOF(cb);
        line_rec l{PKD_Line, 1, 1, 0, 0, 0, double(n), 1};
        DB_PUT(cb, &l, sizeof l);
        DB_SKP(cb);
    }
    PutEx(1, EXPNTAG_SXFDATA, "sxf");
    PutEx(1, EXPNTAG_EXLAYNO, "lay");
    PutEx(2, EXPNTAG_EXNAME, "name");
    Reopen();
    // Record 1 (read from the file) rewritten and extended; its extended
    // data is kept, grows, shrinks and is dropped entry by entry.
    DB_SEEK(cb, 1);
    point_rec p{PKD_Point, 2, 1, 0, 5, 6};
    DB_PUT(cb, &p, sizeof p);
    DB_PUT(cb, "tail", 4);
    DB_SKP(cb);
    std::string want(reinterpret_cast<const char*>(&p), sizeof p);
    want += "tail";
    EXPECT_EQ(Bytes(1), want);
    EXPECT_EQ(Ex(1, EXPNTAG_SXFDATA), "sxf");
    EXPECT_EQ(Ex(1, EXPNTAG_EXLAYNO), "lay");
    PutEx(1, EXPNTAG_SXFDATA, std::string(300, 's'));
    PutEx(1, EXPNTAG_EXLAYNO, "L");
    EXPECT_EQ(Bytes(1), want);
    EXPECT_EQ(DB_PUT_PRIM_EXDATA(cb, 2, EXPNTAG_EXNAME, nullptr, 0), 0);
    EXPECT_EQ(Ex(2, EXPNTAG_EXNAME), "");
    // Record 3 (no extended data) gets some in place in the file's bytes.
    PutEx(3, EXPNTAG_DIMLPNT, "d");
    Reopen();
    EXPECT_EQ(Bytes(1), want);
    EXPECT_EQ(Ex(1, EXPNTAG_SXFDATA), std::string(300, 's'));
    EXPECT_EQ(Ex(1, EXPNTAG_EXLAYNO), "L");
    EXPECT_EQ(Ex(2, EXPNTAG_EXNAME), "");
    EXPECT_EQ(Ex(3, EXPNTAG_DIMLPNT), "d");
    line_rec l3{};
    std::string b3 = Bytes(3);
    ASSERT_EQ(b3.size(), sizeof l3);
    std::memcpy(&l3, b3.data(), sizeof l3);
    EXPECT_EQ(l3.xe, 3.0);
}

TEST_F(StoreTest, DraftLargerThanTheFirstBlockOfTheRecordTable) {
    Create();
    const int32_t count = 140000;  // the first block holds 131072 records
    ASSERT_EQ(draftdb::BuildSample(cb, count), count);
    std::string last = Bytes(count);
    Reopen();
    int32_t n = 0;
    DB_EOF(cb);
    DB_RTN(cb, n);
    EXPECT_EQ(n, count + 1);
    EXPECT_EQ(Bytes(count), last);
    EXPECT_EQ(Ex(1, EXPNTAG_EXLAYNO).size(), 4u);  // the sample's first point
}

TEST(DraftStore, ExtendedDataOutOfOrderInAFileIsReadInOrderWithTheLastOfAKind) {
    // A RECS section written by hand: one record, entries -1, -5, -1.
    std::string recs;
    auto pod = [&recs](const auto& v) { recs.append(reinterpret_cast<const char*>(&v), sizeof v); };
    auto entry = [&](int16_t kind, const std::string& v) {
        pod(kind);
        pod(static_cast<uint32_t>(v.size()));
        recs += v;
    };
    point_rec p{PKD_Point, 1, 1, 0, 1, 2};
    pod(uint32_t{1});
    recs += '\0';
    recs += '\0';
    pod(static_cast<uint32_t>(sizeof p));
    pod(p);
    pod(uint16_t{3});
    entry(-1, "first");
    entry(-5, "sxf");
    entry(-1, "second");

    draftdb::Draft base;
    std::string file = draftdb::Serialize(base);
    // Replace the empty RECS section at the end with the hand-made one.
    size_t at = file.rfind("RECS");
    ASSERT_NE(at, std::string::npos);
    file.resize(at + 4);
    uint32_t len = static_cast<uint32_t>(recs.size());
    file.append(reinterpret_cast<const char*>(&len), 4);
    file += recs;

    draftdb::Draft d;
    ASSERT_TRUE(draftdb::Deserialize(file, d));
    auto ex = draftdb::ExdataOf(d, 0);
    ASSERT_EQ(ex.size(), 2u);
    EXPECT_EQ(ex[0].first, -5);
    EXPECT_EQ(ex[0].second, "sxf");
    EXPECT_EQ(ex[1].first, -1);
    EXPECT_EQ(ex[1].second, "second");
    EXPECT_EQ(d.records[0].bytes(), std::string_view(reinterpret_cast<const char*>(&p), sizeof p));
    // Written back in order.
    draftdb::Draft again;
    ASSERT_TRUE(draftdb::Deserialize(draftdb::Serialize(d), again));
    EXPECT_EQ(draftdb::ExdataOf(again, 0), ex);
}

// Large blocks given back are handed out again: whole, as the head of a
// larger one, or as several moved together. Each case gives back blocks of
// the first sizes, then takes blocks of the second sizes at once; every
// block taken must be writable over its whole length and apart from the
// others (a distinct byte in each, checked after all are written).
struct PoolCase {
    const char* name;
    std::vector<size_t> given_back;
    std::vector<size_t> taken;
};

void PrintTo(const PoolCase& c, std::ostream* os) { *os << c.name; }

class BlockReuse : public ::testing::TestWithParam<PoolCase> {};

TEST_P(BlockReuse, BlocksTakenAreWholeAndApart) {
    constexpr size_t MB = size_t{1} << 20;
    const PoolCase& c = GetParam();
    std::vector<void*> back;
    for (size_t n : c.given_back) {
        back.push_back(draftdb::BigAlloc(n * MB));
        std::memset(back.back(), 0x5A, n * MB);
    }
    for (size_t k = 0; k < back.size(); ++k) draftdb::BigFree(back[k], c.given_back[k] * MB);
    std::vector<char*> taken;
    for (size_t k = 0; k < c.taken.size(); ++k) {
        taken.push_back(static_cast<char*>(draftdb::BigAlloc(c.taken[k] * MB)));
        std::memset(taken.back(), static_cast<int>(k + 1), c.taken[k] * MB);
    }
    for (size_t k = 0; k < taken.size(); ++k) {
        const size_t size = c.taken[k] * MB;
        size_t wrong = 0;
        for (size_t i = 0; i < size; i += 4096) wrong += taken[k][i] != static_cast<char>(k + 1);
        wrong += taken[k][size - 1] != static_cast<char>(k + 1);
        EXPECT_EQ(wrong, 0u) << "block " << k;
    }
    for (size_t k = 0; k < taken.size(); ++k) draftdb::BigFree(taken[k], c.taken[k] * MB);
}

INSTANTIATE_TEST_SUITE_P(Pool, BlockReuse,
                         ::testing::Values(PoolCase{"SameSize", {4}, {4}},
                                           PoolCase{"HeadOfALargerOne", {16}, {2, 6, 8}},
                                           PoolCase{"SeveralMovedTogether", {2, 4, 2, 8}, {14}},
                                           PoolCase{"PartlyKeptPartlyNew", {2, 2}, {12, 2}},
                                           PoolCase{"OddSizesRoundedToWholePages", {3, 5}, {7, 1}},
                                           PoolCase{"MoreThanIsKept", {200, 100}, {300}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreTest, DraftOpenedAfterALargerOneClosedReadsAsWritten) {
    // The second draft is built in the blocks the first gave back.
    ASSERT_EQ(draftdb::WriteSample("C:\\FIRST.DRF", 60000), 0);
    Create();
    ASSERT_EQ(draftdb::BuildSample(cb, 30000), 30000);
    ASSERT_EQ(DB_CLOSE(cb), 0);
    cb = DBCB{};
    std::ostringstream before;
    ASSERT_EQ(draftdb::Dump(kPath, before), 0);
    DBCB big{};
    ASSERT_EQ(DB_OPEN_LONG(big, "C:\\FIRST.DRF"), 0);
    ASSERT_EQ(DB_CLOSE(big), 0);
    std::ostringstream after;
    ASSERT_EQ(draftdb::Dump(kPath, after), 0);
    EXPECT_EQ(after.str(), before.str());
    EXPECT_GT(before.str().size(), 30000u);
}

TEST_F(StoreTest, RoomReservedChangesNothingWrittenOrSaved) {
    // The same records without and with room reserved: before anything is
    // written, past the first block's doubling steps, beyond a whole block,
    // more than the system gives, and between records; the files must be the
    // same bytes.
    const auto make = [](bool reserve, int32_t records, int64_t bytes) {
        DBCB w{};
        EXPECT_EQ(DB_OPEN_LONG_LENGTH(w, "C:\\ROOM.DRF", 32000), 0);
        if (reserve) DB_RESERVE(w, records, bytes);
        EXPECT_EQ(draftdb::BuildSample(w, 1000), 1000);
        if (reserve) DB_RESERVE(w, records, bytes);  // while the draft holds records
        EXPECT_EQ(draftdb::BuildSample(w, 2000), 2000);
        EXPECT_EQ(DB_CLOSE(w), 0);
        std::string out;
        EXPECT_TRUE(win::ReadWholeFile("C:\\ROOM.DRF", out));
        return out;
    };
    const std::string plain = make(false, 0, 0);
    ASSERT_GT(plain.size(), 3000u);
    const struct {
        int32_t records;
        int64_t bytes;
    } cases[] = {{100, 1000}, {3000, int64_t{4} << 20}, {200000, 64}, {0, 0}, {-5, -5}, {10, INT64_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        EXPECT_EQ(make(true, c.records, c.bytes), plain);
    }
}

}  // namespace
