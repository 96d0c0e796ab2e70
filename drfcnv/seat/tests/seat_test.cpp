// The seat readers on seat files made by the seat writer: finds and the memo,
// deleted entries, partial records, the default name, the line-symbol twin,
// entries that point outside the data file, the status that keeps the work
// copies, and the default seats of a new root.
#include "drfcnv/seat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "drivecheck/drivecheck.h"
#include "filesvc/filesvc.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

using seat::Entry;

// Each test gets its own temporary host root, a seat folder the writers fill, and a work folder
// holding the open seat's work copies.
class Seat : public ::testing::Test {
protected:
    void SetUp() override {
        DRIVETESTDIRECTORY(72, seat_dir_);
        DRIVETESTDIRECTORY(3, work_dir_);
        // The seat folder is made on the host side so the writers below can place files there.
        std::filesystem::create_directories(win::MapPath(seat_dir_));
        // Work copies left by an earlier test are not this test's seat.
        for (const char* f : {"SYMBSEAT.IDX", "SYMBSEAT.DAT", "LSYMSEAT.IDX", "LSYMSEAT.DAT"})
            FILEDEL(work_dir_ + f);
    }
    // base picks the file pair, so this also writes the line-symbol seat as LSYMSEAT.
    void WriteSeat(const std::vector<Entry>& entries, const char* base = "SYMBSEAT") {
        ASSERT_TRUE(seat::WriteFiles(seat_dir_, base, seat::MakeFiles(entries)));
    }
    // Writes hand-altered index and data bytes as given, for files the seat writer would never
    // produce.
    void WriteRaw(const std::string& idx, const std::string& dat) {
        ASSERT_TRUE(win::WriteFileAtomic(seat_dir_ + "SYMBSEAT.IDX", idx));
        ASSERT_TRUE(win::WriteFileAtomic(seat_dir_ + "SYMBSEAT.DAT", dat));
    }
    // x is n and y is -n, and primitive i is a line whose third value is n and fourth i, so a test
    // can tell what a read returned.
    static Entry Sym(int16_t n, const char* name, int prims) {
        Entry e{n, name, static_cast<float>(n), -static_cast<float>(n), {}};
        for (int i = 0; i < prims; ++i)
            e.prims.push_back(seat::Line(0, 0, static_cast<float>(n), static_cast<float>(i)));
        return e;
    }
    karvo_testing::TempHostRoot root_;
    std::string seat_dir_, work_dir_;
};

// err starts true and count at -99 so a find that leaves its outputs untouched shows up in the
// checks.
struct Found {
    bool err = true;
    std::string name;
    double x = 0, y = 0;
    int16_t count = -99;
};

Found Find(SSCB& scb, int16_t n) {
    Found f;
    SYMBSEAT_FIND(scb, n, f.name, f.x, f.y, f.count, f.err);
    return f;
}

// With 3, 7 and 12 at entries 0, 1 and 2, finding 7 sets sid 1 and infad 4; GETPRIM then reads
// record 4, 7's one line, whose third value is 7.
TEST_F(Seat, FindsByBinarySearchAndAnswersARepeatFromTheMemo) {
    // Data records: 3 at 0 (2 prims), 7 at 3 (1 prim), 12 at 5 (0 prims).
    WriteSeat({Sym(3, "A", 2), Sym(7, "SEVEN", 1), Sym(12, "境界杭", 0)});
    SSCB scb{};
    SYMBSEAT_OPEN(scb, "SYMBSEAT", 0);
    Found f = Find(scb, 7);
    ASSERT_FALSE(f.err);
    EXPECT_EQ(f.name, "SEVEN");
    EXPECT_EQ(f.x, 7.0);
    EXPECT_EQ(f.y, -7.0);
    EXPECT_EQ(f.count, 1);
    EXPECT_EQ(scb.symno, 7);
    EXPECT_EQ(scb.sid, 1);
    EXPECT_EQ(scb.infad, 4);  // one past its header record 3
    seat_prm_rec p{};
    SYMBSEAT_GETPRIM(scb, p);
    EXPECT_EQ(p.kind, 2);
    EXPECT_EQ(static_cast<float>(p.v[2]), 7.0f);
    // Each GETPRIM moves infad on by one record.
    EXPECT_EQ(scb.infad, 5);
    EXPECT_FALSE(Find(scb, 3).err);
    EXPECT_EQ(Find(scb, 12).name, "境界杭");
    // Absent numbers cover a gap, below the first, above the last, zero and a negative.
    for (int16_t absent : {5, 2, 13, 0, -3}) {
        const SSCB before = scb;
        Found g = Find(scb, absent);
        EXPECT_TRUE(g.err) << absent;
        EXPECT_EQ(g.count, -99) << "outputs untouched";
        EXPECT_EQ(std::memcmp(&before, &scb, sizeof scb), 0) << "control block untouched";
    }
    ASSERT_FALSE(Find(scb, 7).err);
    // The work copy's index is overwritten in place: a repeat of the last
    // symbol found is answered from the memo, any other is searched afresh.
    {
        FILE* f2 = win::OpenFile(work_dir_ + "SYMBSEAT.IDX", "r+b");
        ASSERT_NE(f2, nullptr);
        const char zeros[12] = {};
        // Twelve bytes cover the first three four-byte entries, so entry 3's number is gone.
        std::fwrite(zeros, 1, sizeof zeros, f2);
        std::fclose(f2);
    }
    EXPECT_FALSE(Find(scb, 7).err);
    EXPECT_TRUE(Find(scb, 3).err);
    SYMBSEAT_CLOSE(scb);
    EXPECT_EQ(filesvc::HoldDepth(), 0);
}

TEST_F(Seat, DeletedEntriesSortFirstAndRaiseTheLowerBound) {
    WriteSeat({Sym(5, "FIVE", 1), Sym(-4, "GONE", 1), Sym(9, "NINE", 0), Sym(0, "ZERO", 0)});
    SSCB scb{};
    SYMBSEAT_OPEN(scb, "********", 0);
    EXPECT_EQ(scb.sid, 2);  // the first entry with a positive number
    EXPECT_EQ(scb.symno, 5);
    EXPECT_FALSE(Find(scb, 5).err);
    EXPECT_EQ(Find(scb, 9).name, "NINE");
    // 4 is absent although -4 is stored: the deleted entry is not found by its magnitude.
    EXPECT_TRUE(Find(scb, 4).err);
    std::string name;
    EXPECT_TRUE(SYMBSEAT_GETNAME(scb, 9, name));
    EXPECT_EQ(name, "NINE");
    EXPECT_FALSE(SYMBSEAT_GETNAME(scb, 4, name));
    SYMBSEAT_CLOSE(scb);
}

TEST_F(Seat, PrimitivesPastTheCountReadTheNextHeader) {
    WriteSeat({Sym(3, "AB", 3), Sym(7, "CD", 0)});
    SSCB scb{};
    SYMBSEAT_OPEN(scb, "", 0);
    Found f = Find(scb, 3);
    ASSERT_EQ(f.count, 3);
    seat_prm_rec p{};
    for (int i = 0; i < 3; ++i) {
        SYMBSEAT_GETPRIM(scb, p);
        EXPECT_EQ(p.kind, 2);
        EXPECT_EQ(static_cast<float>(p.v[3]), static_cast<float>(i));
    }
    SYMBSEAT_GETPRIM(scb, p);  // the caller must stop at count: this is 7's header
    // The header's leading bytes land in kind, so reading past count reports nothing wrong.
    EXPECT_EQ(p.kind, 2 | ('C' << 8));
    SYMBSEAT_CLOSE(scb);
}

TEST_F(Seat, DefaultNameAndTheLineSymbolTwin) {
    WriteSeat({Sym(1, "SYMB", 0)});
    WriteSeat({Sym(1, "LINE", 2)}, "LSYMSEAT");
    // The all-asterisk name, the empty one and a lone asterisk each open the seat named by the
    // entry points themselves.
    for (const char* name : {"********", "", "*"}) {
        SSCB scb{};
        std::string got;
        SYMBSEAT_OPEN(scb, name, 0);
        EXPECT_EQ(std::string(scb.ss_id, 8), "SYMBSEAT");
        EXPECT_TRUE(SYMBSEAT_GETNAME(scb, 1, got));
        EXPECT_EQ(got, "SYMB");
        SYMBSEAT_CLOSE(scb);
        LSYMSEAT_OPEN(scb, name, 0);
        EXPECT_EQ(std::string(scb.ss_id, 8), "LSYMSEAT");
        EXPECT_TRUE(LSYMSEAT_GETNAME(scb, 1, got));
        EXPECT_EQ(got, "LINE");
        LSYMSEAT_CLOSE(scb);
    }
    // Both seats open at once keep their own state.
    SSCB s{}, l{};
    SYMBSEAT_OPEN(s, "SYMBSEAT", 0);
    LSYMSEAT_OPEN(l, "LSYMSEAT", 0);
    Found f;
    // The line-symbol entry 1 has two primitives and the symbol one none, so the counts show
    // separate files.
    LSYMSEAT_FIND(l, 1, f.name, f.x, f.y, f.count, f.err);
    EXPECT_EQ(f.count, 2);
    EXPECT_EQ(Find(s, 1).count, 0);
    SYMBSEAT_CLOSE(s);
    LSYMSEAT_CLOSE(l);
}

TEST_F(Seat, PartialRecordsAtTheEndAreIgnored) {
    std::string idx = seat::MakeFiles({Sym(2, "X", 0), Sym(6, "Y", 0)}).idx;
    std::string dat = seat::MakeFiles({Sym(2, "X", 0), Sym(6, "Y", 0)}).dat;
    // Two index entries take 8 bytes and two headers 54, so an entry is 4 bytes and a data record
    // 27.
    ASSERT_EQ(idx.size(), 8u);
    ASSERT_EQ(dat.size(), 54u);
    idx += std::string("\x09\x00", 2);  // 10 bytes: the partial third entry (9) is not read
    // 26 extra bytes are one short of a 27-byte record, making record 2 partial.
    WriteRaw(idx, dat + std::string(26, '\x01'));
    SSCB scb{};
    SYMBSEAT_OPEN(scb, "SYMBSEAT", 0);
    EXPECT_FALSE(Find(scb, 6).err);
    EXPECT_TRUE(Find(scb, 9).err);
    // 6's header is record 1, so infad now names record 2, the partial one.
    Found f = Find(scb, 6);
    seat_prm_rec p{};
    p.kind = 77;
    SYMBSEAT_GETPRIM(scb, p);  // record 2 is only 26 bytes: not read
    EXPECT_EQ(p.kind, 77);
    SYMBSEAT_CLOSE(scb);
}

TEST_F(Seat, EntriesPointingOutsideTheDataFileAreIgnored) {
    seat::Files files = seat::MakeFiles({Sym(2, "X", 0), Sym(4, "Y", 0), Sym(8, "Z", 0)});
    // Entry 4 points to record -5, entry 8 to record 300 (the file has 3).
    const int16_t bad[2] = {-5, 300};
    // An entry's record number sits as a 16-bit value at byte 2 of its four, so these patch the
    // second and third entries.
    std::memcpy(&files.idx[4 + 2], &bad[0], 2);
    std::memcpy(&files.idx[8 + 2], &bad[1], 2);
    WriteRaw(files.idx, files.dat);
    SSCB scb{};
    SYMBSEAT_OPEN(scb, "SYMBSEAT", 0);
    EXPECT_FALSE(Find(scb, 2).err);
    // A record number below zero or past the last data record makes the entry unusable.
    EXPECT_TRUE(Find(scb, 4).err);
    EXPECT_TRUE(Find(scb, 8).err);
    std::string name;
    EXPECT_FALSE(SYMBSEAT_GETNAME(scb, 8, name));
    EXPECT_TRUE(SYMBSEAT_GETNAME(scb, 2, name));
    SYMBSEAT_CLOSE(scb);
}

TEST_F(Seat, NoSeatFindsNothingAndAStatusOfOneHundredKeepsTheWorkCopies) {
    SSCB scb{};
    SYMBSEAT_OPEN(scb, "SYMBSEAT", 0);
    // With no seat files the open leaves symno at -1 and lookups fail.
    EXPECT_EQ(scb.symno, -1);
    EXPECT_TRUE(Find(scb, 1).err);
    std::string name;
    EXPECT_FALSE(SYMBSEAT_GETNAME(scb, 1, name));
    SYMBSEAT_CLOSE(scb);
    WriteSeat({Sym(1, "OLD", 0)});
    SYMBSEAT_OPEN(scb, "SYMBSEAT", 0);
    // This open makes work copies from the seat holding OLD.
    SYMBSEAT_CLOSE(scb);
    WriteSeat({Sym(1, "NEW", 0)});
    root_.SetConfig("filesvc", "status", "150");
    // Under status 150 the work copies from OLD are kept though the seat now holds NEW; under 300
    // they are made again.
    SYMBSEAT_OPEN(scb, "SYMBSEAT", 0);
    EXPECT_EQ(Find(scb, 1).name, "OLD");
    SYMBSEAT_CLOSE(scb);
    root_.SetConfig("filesvc", "status", "300");
    SYMBSEAT_OPEN(scb, "SYMBSEAT", 0);
    EXPECT_EQ(Find(scb, 1).name, "NEW");
    SYMBSEAT_CLOSE(scb);
}

TEST_F(Seat, DefaultSeatsHoldTheSampleSymbolsAndAreKeptOnceWritten) {
    ASSERT_TRUE(seat::WriteDefaultSeats());
    SSCB scb{};
    SYMBSEAT_OPEN(scb, "SYMBSEAT", 0);
    // The sample symbol seat holds symbol 12 with four primitives, and the sample line-symbol seat
    // symbol 1 at x 5.
    Found f = Find(scb, 12);
    EXPECT_FALSE(f.err);
    EXPECT_EQ(f.count, 4);
    SYMBSEAT_CLOSE(scb);
    LSYMSEAT_OPEN(scb, "********", 0);
    LSYMSEAT_FIND(scb, 1, f.name, f.x, f.y, f.count, f.err);
    EXPECT_FALSE(f.err);
    EXPECT_EQ(f.x, 5.0);
    LSYMSEAT_CLOSE(scb);
    WriteSeat({Sym(1, "MINE", 0)});
    // A second call leaves the user's seat as written, so 12 is no longer found.
    ASSERT_TRUE(seat::WriteDefaultSeats());
    SYMBSEAT_OPEN(scb, "SYMBSEAT", 0);
    EXPECT_TRUE(Find(scb, 12).err) << "an existing seat is the user's";
    SYMBSEAT_CLOSE(scb);
}

}  // namespace

namespace {

TEST_F(Seat, AnAlternateDriveThatIsReadyHoldsTheSeat) {
    WriteSeat({Sym(1, "ON C", 0)});
    std::filesystem::create_directories(root_.path() / "drives" / "d");
    // Drive D maps to a host folder, and the same seat path on it holds a seat that reads ON D.
    root_.SetConfig("drives", "D", (root_.path() / "drives" / "d").string());
    std::string on_d = seat_dir_;
    on_d[0] = 'D';
    std::filesystem::create_directories(win::MapPath(on_d));
    ASSERT_TRUE(seat::WriteFiles(on_d, "SYMBSEAT", seat::MakeFiles({Sym(1, "ON D", 0)})));
    auto name_found = [&] {
        SSCB scb{};
        Found f;
        SYMBSEAT_OPEN(scb, "SYMBSEAT", 0);
        SYMBSEAT_FIND(scb, 1, f.name, f.x, f.y, f.count, f.err);
        SYMBSEAT_CLOSE(scb);
        return f.name;
    };
    EXPECT_EQ(name_found(), "ON C");  // no alternate drive
    // Once drivecheck's drive11 names D, the ready drive D supplies the seat.
    root_.SetConfig("drivecheck", "drive11", "D");
    EXPECT_EQ(name_found(), "ON D");
    win::SetDriveOverride("D:\\", "notready");  // configured but not ready: the seat folder's own drive
    EXPECT_EQ(name_found(), "ON C");
    win::ClearDriveOverrides();
}

}  // namespace
