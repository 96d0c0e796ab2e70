// The building database stand-in: the handle ZRDB with its record manager
// ZRMAN, building records ZR_HOUSE with attributes and floors ZR_FLOOR, area
// expressions and ZrCalcExprs. Only what the registration output reads; the
// data lives in memory and in one text file "zrdb.txt" of the binder folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "buildingdb/siteland.h"

// One area expression of a floor; the stand-in keeps its value.
struct ZR_EXPR {
    double value = 0.0;
};
// The calculation record ZrCalcExprs works in (zero-filled by the caller).
struct ZR_CALC {
    int calls = 0;
};

// The attribute record of a building.
struct ZR_ATTR {
    std::string houseNo;  // house number
    std::string name;     // building name
    std::string kind;     // kind (種類)
    std::string structure[3];
};

class ZR_FLOOR {
public:
    int GetExprsCount() const { return static_cast<int>(exprs_.size()); }
    void RewindExprs() { cursor_ = 0; }
    // The next expression of the list; false past the last.
    bool GetExprs(ZR_EXPR& out);

    std::vector<ZR_EXPR> exprs_;

private:
    size_t cursor_ = 0;
};

struct ZR_FLOORDATA {
    short ordinal = 1;  // -10..-1 basements, 1..60 floors
    std::vector<double> exprs;
};

// Kind bytes of the building records.
enum : unsigned char {
    ZR_KIND_BUILDING = 0,      // ordinary building: sub-kind 0 main, 1 annex
    ZR_KIND_ONEBUILDING = 1,   // one-building of a divided building
    ZR_KIND_UNIT = 2,          // sub-kind 0 unit, 1 attached building
    ZR_KIND_UNITTYPE = 3,      // unit type
};
// Record number that ends an iteration (the record number as 16 bits).
constexpr unsigned short ZR_END = 0xFFFF;

// A building record as loaded by ZRMAN.
class ZR_HOUSE {
public:
    int No = -1;                // record number 0-0xFFFE; -1 past the last record
    unsigned char Type = 0;     // kind byte (ZR_KIND_...)
    unsigned char SubType = 0;  // 0 main (unit, building), 1 attached building
    std::string Name;           // the record's name text
    short OneBuilding = -1;     // the one-building a unit belongs to
    short OwnerUnit = -1;       // the unit an attached building belongs to
    short FloorRef = -1;        // the record whose floors count for this one
    bool hasAttr = false;
    ZR_ATTR attr;
    std::vector<ZR_FLOORDATA> floors;

    const ZR_ATTR* GetAttr() const { return hasAttr ? &attr : nullptr; }
    // The record number as 16 bits: ZR_END past the last record.
    unsigned short RecordNo() const { return No < 0 ? ZR_END : static_cast<unsigned short>(No); }
    // The record bytes: kind byte, sub-kind byte, then the name text.
    std::string Bytes() const;
    // The floor number of an ordinal, -1 when there is no such floor.
    short OrdToNo(short ordinal) const;
    bool GetFloorAt(ZR_FLOOR& floor, short no) const;
};

struct ZRDB;

class ZRMAN {
public:
    explicit ZRMAN(ZRDB* db) : db_(db) {}
    int Count() const;
    void Rewind() { cursor_ = 0; }
    // The next record in database order; its No is -1 after the last.
    bool GetHouse(ZR_HOUSE& out);
    // The record with this number; false (No -1) when there is none.
    bool GetHouseAt(ZR_HOUSE& out, int no) const;

private:
    ZRDB* db_;
    size_t cursor_ = 0;
};

struct ZRDB {
    ZRDB() = default;
    // A copy has its own record manager on its own records.
    ZRDB(const ZRDB& o) : houses(o.houses), lands(o.lands) {}
    ZRDB& operator=(const ZRDB& o) {
        houses = o.houses;
        lands = o.lands;
        man_.Rewind();
        return *this;
    }

    std::vector<ZR_HOUSE> houses;  // database order; record numbers are unique
    ZrLndDB lands;

    ZRMAN* GetMan() { return &man_; }
    ZrLndDB* GetLndDB() { return &lands; }

    // The file of a binder folder (Windows form).
    bool Load(const std::string& binderFolder);
    bool Save(const std::string& binderFolder) const;

private:
    ZRMAN man_{this};
};

namespace buildingdb {
// Reads the bytes of a database file; false with a reason for a damaged one
// (unknown line, bad number, record number outside 0-0xFFFE or used twice,
// a text with a carriage return, more site lands than ZrLndDB holds).
bool Parse(std::string_view bytes, std::vector<ZR_HOUSE>& houses, ZrLndDB& lands, std::string* error = nullptr);
// The file bytes of a database; false when a text holds a tab or a line break.
bool Format(const ZRDB& db, std::string& out);
}  // namespace buildingdb

// The value of an expression.
double ZrCalcExprs(ZRDB* db, const ZR_EXPR& expr, ZR_CALC& calc);
