// Builds building databases for tests and samples: one-buildings, units and
// attached buildings with attributes and floors, site lands and real-estate
// numbers, written into a binder folder. SampleBuilding is the bundled sample.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "buildingdb/buildingdb.h"

namespace buildingdb {

struct FloorSpec {
    short ordinal;
    std::vector<double> exprs;
};

class Fixture {
public:
    // A one-building (kind byte 1); returns its record number.
    int OneBuilding(const std::string& name, const std::vector<std::string>& structure,
                    const std::vector<FloorSpec>& floors);
    // A unit of a one-building (kind 2, sub-kind 0); floors on the unit itself.
    int Unit(int oneBuilding, const std::string& houseNo, const std::string& name, const std::string& kind,
             const std::vector<std::string>& structure, const std::vector<FloorSpec>& floors);
    // An attached building of a unit (kind 2, sub-kind 1).
    int Annex(int unit, const std::string& kind, const std::vector<std::string>& structure,
              const std::vector<FloorSpec>& floors);
    // A unit type (kind 3) of the divided building.
    int UnitType(const std::string& name, const std::string& kind, const std::vector<std::string>& structure,
                 const std::vector<FloorSpec>& floors);
    // An ordinary building (kind 0): a main building (mainBuilding -1, sub-kind
    // 0) or an annex of one (sub-kind 1).
    int Building(int mainBuilding, const std::string& name, const std::string& kind,
                 const std::vector<std::string>& structure, const std::vector<FloorSpec>& floors);
    Fixture& Land(bool onSite, const std::string& address, int category, double area, int right);
    Fixture& EstateNumber(int record, const std::string& number);

    ZRDB& db() { return db_; }
    // Writes "zrdb.txt" and "estate.txt" into the binder folder (made when missing).
    bool Write(const std::string& binderFolder) const;

private:
    int Add(ZR_HOUSE h, const std::vector<std::string>& structure, const std::vector<FloorSpec>& floors);
    ZRDB db_;
    std::map<std::pair<int, int>, std::string> estate_;
};

// A one-building "メゾン中央" with floors B1, 1 and 2, two site lands (and one
// entry off the site), three units (the second with two attached buildings)
// and real-estate numbers for the units; after them two unit types and an
// ordinary building "北村邸" with an annex.
Fixture SampleBuilding();
// The sample building in a binder folder with the management attributes the
// registration output reads: registry office, location and three applicants.
bool WriteSampleBinder(const std::string& folder);

}  // namespace buildingdb
