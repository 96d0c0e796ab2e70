// The building database stand-in: the handle ZRDB with its record manager
// ZRMAN, building records ZR_HOUSE with attributes and floors ZR_FLOOR, area
// expressions and ZrCalcExprs. Only what the registration output reads; the
// data lives in memory and in one text file "zrdb.txt" of the binder folder.
#pragma once

#include <string>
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

// A building record as loaded by ZRMAN.
class ZR_HOUSE {
public:
    int No = -1;                // record number; -1 past the last record
    unsigned char Type = 0;     // kind byte: 2 for units and attached buildings
    unsigned char SubType = 0;  // 0 unit, 1 attached building
    short OneBuilding = -1;     // the one-building a unit belongs to
    short OwnerUnit = -1;       // the unit an attached building belongs to
    short FloorRef = -1;        // the record whose floors count for this one
    bool hasAttr = false;
    ZR_ATTR attr;
    std::vector<ZR_FLOORDATA> floors;

    const ZR_ATTR* GetAttr() const { return hasAttr ? &attr : nullptr; }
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

// The value of an expression.
double ZrCalcExprs(ZRDB* db, const ZR_EXPR& expr, ZR_CALC& calc);
