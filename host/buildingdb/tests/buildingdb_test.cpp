// Tests of the building database stand-in: the sample written and read back,
// database order and lookups, floors by ordinal, damaged files refused, and the
// real-estate number search of the open binder.
#include "buildingdb/buildingdb.h"

#include <gtest/gtest.h>

#include <fstream>

#include "buildingdb/estatefile.h"
#include "buildingdb/fixture.h"
#include "hostenv/control.h"
#include "karvo_testing/host_root.h"
#include "win/files.h"

namespace {

// Each test gets a fresh temporary host root. TearDown closes the open binder so a test that
// opened one leaves none behind.
class BuildingDbTest : public ::testing::Test {
protected:
    void TearDown() override { hostenv::SetOpenBinder("", nullptr); }
    karvo_testing::TempHostRoot root_;
    const std::string folder_ = "C:\\BINDERS\\B1";
};

// Writes the sample, loads it back, and checks counts, attributes, floor lookup, the record walk
// and land access against the values `SampleBuilding` put in.
TEST_F(BuildingDbTest, SampleRoundTripsThroughTheBinderFolder) {
    buildingdb::Fixture f = buildingdb::SampleBuilding();
    ASSERT_TRUE(f.Write(folder_));
    ZRDB db;
    ASSERT_TRUE(db.Load(folder_));
    ASSERT_EQ(db.houses.size(), f.db().houses.size());
    EXPECT_EQ(db.lands.Num(), 3);
    ZRMAN* man = db.GetMan();
    ZR_HOUSE h;
    ASSERT_TRUE(man->GetHouseAt(h, 0));
    EXPECT_EQ(h.GetAttr()->name, "メゾン中央");
    EXPECT_EQ(h.GetAttr()->structure[2], "地下1階付2階建");
    // `OrdToNo` maps a floor ordinal to its index in the floor list. -1 is the first floor, so 0;
    // 2 is the third, so 2; ordinal 3 is not present, so -1.
    EXPECT_EQ(h.OrdToNo(-1), 0);
    EXPECT_EQ(h.OrdToNo(2), 2);
    EXPECT_EQ(h.OrdToNo(3), -1);
    ZR_FLOOR fl;
    ASSERT_TRUE(h.GetFloorAt(fl, h.OrdToNo(1)));
    EXPECT_EQ(fl.GetExprsCount(), 2);
    ZR_EXPR e;
    ZR_CALC calc{};
    double sum = 0;
    while (fl.GetExprs(e)) sum += ZrCalcExprs(&db, e, calc);
    // The two expressions of floor ordinal 1, 120.25 and 90.0, add to 210.25.
    EXPECT_DOUBLE_EQ(sum, 210.25);
    int n = 0;
    // After `Rewind` the walk must yield numbers 0 to 9 in order. Once the walk is past the end,
    // `GetHouse` leaves `No` at -1.
    man->Rewind();
    while (man->GetHouse(h)) EXPECT_EQ(h.No, n++);
    EXPECT_EQ(h.No, -1);
    // Index 99 is past the ten sample records.
    EXPECT_FALSE(man->GetHouseAt(h, 99));
    ZrLndDat land;
    // Index 2 is the third land entered; index 3 is one past the last.
    ASSERT_TRUE(db.lands.GetDat(2, land));
    EXPECT_DOUBLE_EQ(land.Chiseki(), 33.333);
    EXPECT_FALSE(db.lands.GetDat(3, land));
}

// Overwrites the saved `zrdb.txt` with each text in turn; every one must make `Load` fail. The
// texts include an empty file, another header, a short line, a floor line with no building before
// it, an unknown line letter, record numbers outside 0..65534 or used twice, a carriage return,
// and an extra field.
TEST_F(BuildingDbTest, DamagedFilesAreRefused) {
    ASSERT_TRUE(buildingdb::SampleBuilding().Write(folder_));
    const auto path = win::MapPath(folder_ + "\\zrdb.txt");
    for (const char* bad :
         {"", "KARVO-ZRDB 2\n", "KARVO-ZRDB 1\nH\t0\t1\n", "KARVO-ZRDB 1\nF\t1\t2\n",
          "KARVO-ZRDB 1\nH\t0\t300\t0\t-1\t-1\t0\n", "KARVO-ZRDB 1\nH\t0\t1\t0\t-1\t-1\t0\nF\t0\t1\n",
          "KARVO-ZRDB 1\nL\t1\t1\tx\t0\tA\n", "KARVO-ZRDB 1\nQ\n",
          // record numbers are 16 bits below the end mark, each used once
          "KARVO-ZRDB 1\nH\t65535\t1\t0\t-1\t-1\t0\n", "KARVO-ZRDB 1\nH\t-1\t1\t0\t-1\t-1\t0\n",
          "KARVO-ZRDB 1\nH\t4294967296\t1\t0\t-1\t-1\t0\n",
          "KARVO-ZRDB 1\nH\t3\t1\t0\t-1\t-1\t3\tA\nH\t3\t2\t0\t-1\t-1\t3\tB\n",
          "KARVO-ZRDB 1\nH\t0\t1\t0\t-1\t-1\t0\tA\r\n", "KARVO-ZRDB 1\nH\t0\t1\t0\t-1\t-1\t0\tA\tB\n"}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bad;
        ZRDB db;
        EXPECT_FALSE(db.Load(folder_)) << bad;
    }
    ZRDB none;
    // A folder that holds no database also fails to load.
    EXPECT_FALSE(none.Load("C:\\BINDERS\\NONE"));
}

// A record's bytes are its type and subtype bytes followed by its name. 65534 is the largest
// accepted number, and once the walk is past the end `RecordNo` reads `ZR_END`.
TEST_F(BuildingDbTest, RecordBytesAndTheSixteenBitEndMark) {
    const struct {
        const char* line;
        unsigned short no;
        std::string bytes;
    } cases[] = {
        {"H\t0\t1\t0\t-1\t-1\t0\tメゾン中央", 0, std::string("\x01\x00", 2) + "メゾン中央"},
        {"H\t65534\t2\t1\t-1\t0\t0\t物置", 65534, std::string("\x02\x01", 2) + "物置"},
        {"H\t7\t0\t0\t-1\t-1\t7", 7, std::string("\x00\x00", 2)},  // the form without a name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ZRDB db;
        std::string why;
        ASSERT_TRUE(buildingdb::Parse(std::string("KARVO-ZRDB 1\n") + c.line + "\n", db.houses, db.lands, &why)) << why;
        ZR_HOUSE h;
        db.GetMan()->Rewind();
        ASSERT_TRUE(db.GetMan()->GetHouse(h));
        EXPECT_EQ(h.RecordNo(), c.no);
        EXPECT_EQ(h.Bytes(), c.bytes);
        EXPECT_FALSE(db.GetMan()->GetHouse(h));
        EXPECT_EQ(h.RecordNo(), ZR_END);
    }
    std::vector<ZR_HOUSE> hs;
    ZrLndDB ls;
    std::string why;
    EXPECT_FALSE(buildingdb::Parse("KARVO-ZRDB 1\nH\t3\t1\t0\t-1\t-1\t3\nH\t3\t1\t0\t-1\t-1\t3\n", hs, ls, &why));
    EXPECT_EQ(why, "line 3: record number used twice");
    std::string many = "KARVO-ZRDB 1\n";
    for (int i = 0; i <= ZrLndDB::kMax; ++i) many += "L\t1\t0\t1\t0\tA\n";
    EXPECT_FALSE(buildingdb::Parse(many, hs, ls, &why));
    EXPECT_EQ(why, "line 257: more than 255 site lands");
    EXPECT_TRUE(hs.empty());
    EXPECT_EQ(ls.Num(), 0);
}

// Lists each record as type/subtype and name in database order. The last record, the annex 物置, is
// owned by record 8, the main building.
TEST_F(BuildingDbTest, TheSampleHoldsEveryKindOfRecord) {
    buildingdb::Fixture sample = buildingdb::SampleBuilding();
    const ZRDB& db = sample.db();
    std::vector<std::string> records;
    for (const ZR_HOUSE& h : db.houses)
        records.push_back(std::to_string(h.Type) + "/" + std::to_string(h.SubType) + " " + h.Name);
    EXPECT_EQ(records, (std::vector<std::string>{"1/0 メゾン中央", "2/0 101", "2/0 201", "2/1 物置", "2/1 車庫",
                                                 "2/0 202", "3/0 Aタイプ", "3/0 Bタイプ", "0/0 北村邸",
                                                 "0/1 物置"}));
    EXPECT_EQ(db.houses[9].OwnerUnit, 8);
}

// A tab in a one-building name, or a line break in a unit name, makes `Write` refuse.
TEST_F(BuildingDbTest, TextsWithTabsOrBreaksAreNotWritten) {
    buildingdb::Fixture f;
    f.OneBuilding("a\tb", {}, {});
    EXPECT_FALSE(f.Write(folder_));
    buildingdb::Fixture g;
    g.Unit(-1, "1", "10\n1", "", {}, {});
    EXPECT_FALSE(g.Write(folder_));
}

// Searching needs an open binder: with none, the start handle is 0. Record 1 has a number; record
// 2 has none, which gives 0 and an empty buffer. A handle that has been ended finds nothing, and
// ending handle 0 is tolerated.
TEST_F(BuildingDbTest, EstateNumbersOfTheOpenBinder) {
    ASSERT_TRUE(buildingdb::SampleBuilding().Write(folder_));
    EXPECT_EQ(FUDOFINDSTART(2), 0);  // no binder open
    hostenv::SetOpenBinder(folder_, nullptr);
    const long h = FUDOFINDSTART(2);
    ASSERT_NE(h, 0);
    char buf[256] = "x";
    EXPECT_EQ(FUDOFINDID(h, 1, buf), 1);
    EXPECT_STREQ(buf, "4600000012345");
    EXPECT_EQ(FUDOFINDID(h, 2, buf), 0);
    EXPECT_STREQ(buf, "");
    FUDOFINDEND(h);
    EXPECT_EQ(FUDOFINDID(h, 1, buf), 0);
    FUDOFINDEND(0);
}

// `estate.txt` holds one line per number: kind, record, number. Deleting kind 0 record 1001 leaves
// kind 2 record 1001. A delete that finds nothing still answers 1, while a delete with no binder
// open answers 0.
TEST_F(BuildingDbTest, EstateNumbersAreDeletedByHandleAndKindOnly) {
    ASSERT_TRUE(estatefile::Write(folder_, {{{0, 1001}, "111"}, {{0, 1002}, "222"}, {{2, 1001}, "333"}}));
    hostenv::SetOpenBinder(folder_, nullptr);
    const DWORD one[] = {1001};
    EXPECT_EQ(FUDODELETE(0, one, 1), 1);
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile(folder_ + "\\estate.txt", bytes));
    EXPECT_EQ(bytes, "0\t1002\t222\n2\t1001\t333\n");
    EXPECT_EQ(FUDODELETE(0, one, 1), 1);  // nothing left to delete
    ASSERT_TRUE(win::ReadWholeFile(folder_ + "\\estate.txt", bytes));
    EXPECT_EQ(bytes, "0\t1002\t222\n2\t1001\t333\n");
    const DWORD unit[] = {1001};
    EXPECT_EQ(FUDODELETE(2, unit, 1), 1);  // a unit's number, as the building notes delete it
    ASSERT_TRUE(win::ReadWholeFile(folder_ + "\\estate.txt", bytes));
    EXPECT_EQ(bytes, "0\t1002\t222\n");
    hostenv::SetOpenBinder("", nullptr);
    EXPECT_EQ(FUDODELETE(0, one, 1), 0);
}

}  // namespace
