// The draft file's bytes do not change with the engine's inner working: a
// sample draft edited in every way a caller can (replacing, extending,
// deleting records, setting and dropping extended data) is written to the
// same bytes as before, and a draft read and saved unchanged is written to
// exactly the bytes it was read from.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "draftdb/builder.h"
#include "draftdb/draftdb.h"
#include "draftdb/engine.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

constexpr const char* kPath = "C:\\STABLE.DRF";

uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// The sample of `records` records, then edits through the calls.
void BuildEdited(DBCB& cb, int32_t records) {
    ASSERT_EQ(DB_OPEN_LONG_LENGTH(cb, kPath, 32000), 0);
    draftdb::BuildSample(cb, records);
    // A live record replaced in place by a longer one, written in pieces.
    DB_SEEK(cb, 2);
    line_rec l{PKD_Line, 1, 1, 1, 0, 0, 5, 5};
    DB_PUT(cb, &l, sizeof l);
    coord_rec extra[3] = {{1, 2}, {3, 4}, {5, 6}};
    for (const auto& p : extra) DB_PUT(cb, &p, sizeof p);
    DB_SKP(cb);
    // A text rewritten with another text.
    shape_rec s{};
    DB_SEEK(cb, 7);
    DB_READ_EX(cb, s);
    DB_SEEK(cb, 7);
    DB_WRITE_EX(cb, s);
    DB_STR_WRITE(cb, "ABC");
    DB_STR_WRITE(cb, "DEFG");
    DB_SKP(cb);
    // Deleted records, and a record appended on a deleted one.
    ASSERT_EQ(DB_IDDEL(cb, 3), 0);
    ASSERT_EQ(DB_IDDEL(cb, 4), 0);
    DB_SEEK(cb, 4);
    point_rec p{PKD_Point, 2, 1, 1, 7, 8};
    DB_PUT(cb, &p, sizeof p);
    DB_SKP(cb);
    // Extended data added out of order, replaced and dropped.
    int32_t layer = 1300;
    ASSERT_EQ(DB_PUT_PRIM_EXDATA(cb, 5, EXPNTAG_SXFDATA, "SXF", 3), 0);
    ASSERT_EQ(DB_PUT_PRIM_EXDATA(cb, 5, EXPNTAG_EXLAYNO, &layer, sizeof layer), 0);
    ASSERT_EQ(DB_PUT_PRIM_EXDATA(cb, 5, EXPNTAG_CNTNAME, "C1", 2), 0);
    ASSERT_EQ(DB_PUT_PRIM_EXDATA(cb, 5, EXPNTAG_SXFDATA, "SXF-2", 5), 0);
    ASSERT_EQ(DB_PUT_PRIM_EXDATA(cb, 1, EXPNTAG_EXLAYNO, nullptr, 0), 0);
    ASSERT_EQ(DB_PUT_PRIM_EXDATA(cb, 2, EXPNTAG_DIMLPNT, "", 0), 0);
}

// Golden: size and FNV-1a 64 of the file, made by this test on the engine
// that stored each record as its own string (before the byte store).
struct Golden {
    int32_t records;
    size_t size;
    uint64_t hash;
};

TEST(DraftFileBytes, EditedSampleIsWrittenToTheSameBytes) {
    const Golden cases[] = {
        {40, 11296, 7998311305777729005ull},
        {3000, 229887, 1992241244235535222ull},
    };
    for (const auto& g : cases) {
        karvo_testing::TempHostRoot root;
        DBCB cb{};
        BuildEdited(cb, g.records);
        ASSERT_EQ(DB_CLOSE(cb), 0);
        std::string bytes;
        ASSERT_TRUE(win::ReadWholeFile(kPath, bytes));
        EXPECT_EQ(bytes.size(), g.size) << g.records;
        EXPECT_EQ(Fnv1a(bytes), g.hash) << g.records;
    }
}

TEST(DraftFileBytes, ADraftSavedUnchangedKeepsItsBytes) {
    karvo_testing::TempHostRoot root;
    DBCB cb{};
    BuildEdited(cb, 200);
    ASSERT_EQ(DB_CLOSE(cb), 0);
    std::string first;
    ASSERT_TRUE(win::ReadWholeFile(kPath, first));
    // Opened, walked and read in every form, then saved by force.
    ASSERT_EQ(DB_OPEN_LONG(cb, kPath), 0);
    DB_HEAD(cb);
    int32_t n = 0;
    for (int16_t st = DB_RTN(cb, n); st != draftdb::kEnd; DB_SKP(cb), st = DB_RTN(cb, n)) {
        shape_rec r{};
        DB_READ_EX(cb, r);
        DB_READ_EX2(cb, r);
        char buf[64];
        DB_GET_PRIM_EXDATA(cb, n, EXPNTAG_EXLAYNO, buf, sizeof buf);
    }
    std::string name;
    ASSERT_EQ(DB_SAVE_LONG(cb, &name), 0);
    ASSERT_EQ(DB_CLOSE(cb), 0);
    std::string second;
    ASSERT_TRUE(win::ReadWholeFile(kPath, second));
    EXPECT_EQ(second, first);
    // The same through the in-memory reader and writer.
    draftdb::Draft d;
    ASSERT_TRUE(draftdb::Deserialize(first, d));
    EXPECT_EQ(draftdb::Serialize(d), first);
}

TEST(DraftFileBytes, SeedDraftsOfTheConvertersAreSavedToTheirOwnBytes) {
    // Drafts made by other builds of the writer, kept as fuzz seeds.
    namespace fs = std::filesystem;
    int seen = 0;
    for (const char* dir : {"host/draftdb/fuzz/corpus", "drfcnv/dxfout/fuzz/drafts", "dbutl/primsplit/fuzz/corpus"}) {
        fs::path folder = fs::path(KARVO_SOURCE_DIR) / dir;
        if (!fs::is_directory(folder)) continue;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() != ".drf") continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            draftdb::Draft d;
            if (!draftdb::Deserialize(bytes, d)) continue;
            EXPECT_EQ(draftdb::Serialize(d), bytes) << e.path();
            ++seen;
        }
    }
    EXPECT_GT(seen, 0);
}

}  // namespace
