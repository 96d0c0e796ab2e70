// The building database fixture: records numbered from 0 in creation order,
// each building's floors on itself, site lands in entry order, and the sample
// building of the host program and the tests.
#include "buildingdb/fixture.h"

#include "binder/fixture.h"
#include "buildingdb/estatefile.h"

namespace buildingdb {

// Builds a record from `h`, which is taken by value so the caller's copy is untouched. It appends
// the record to the database and returns its number. The other creators pass that number back in
// as a `OneBuilding` or `OwnerUnit` link.
int Fixture::Add(ZR_HOUSE h, const std::vector<std::string>& structure,
                 const std::vector<FloorSpec>& floors) {
    // The current count becomes the record number, so records are numbered 0, 1, 2… in creation
    // order. This holds only while nothing is removed from `db_.houses` between adds; for example,
    // the third add gets number 2.
    h.No = static_cast<int>(db_.houses.size());
    // Each record's floors are its own: `FloorRef` names the record itself.
    h.FloorRef = static_cast<short>(h.No);
    h.hasAttr = true;
    // At most three structure texts are copied. Extra texts are dropped, and a shorter list leaves
    // the remaining slots as the default record had them.
    for (size_t i = 0; i < 3 && i < structure.size(); ++i) h.attr.structure[i] = structure[i];
    // Floors keep the order given, which is the order the floor lookups by ordinal later search.
    for (const FloorSpec& f : floors) h.floors.push_back(ZR_FLOORDATA{f.ordinal, f.exprs});
    db_.houses.push_back(h);
    return h.No;
}

// A one-building carries its name both as the record name and as the attribute name.
int Fixture::OneBuilding(const std::string& name, const std::vector<std::string>& structure,
                         const std::vector<FloorSpec>& floors) {
    ZR_HOUSE h;
    h.Type = ZR_KIND_ONEBUILDING;
    h.Name = name;
    h.attr.name = name;
    return Add(h, structure, floors);
}

// `SubType` 0 marks the unit itself, as opposed to an annex. `oneBuilding` is the number of the
// parent record, and the unit's house number lives only in the attributes.
int Fixture::Unit(int oneBuilding, const std::string& houseNo, const std::string& name,
                  const std::string& kind, const std::vector<std::string>& structure,
                  const std::vector<FloorSpec>& floors) {
    ZR_HOUSE h;
    h.Type = ZR_KIND_UNIT;
    h.SubType = 0;
    h.Name = name;
    h.OneBuilding = static_cast<short>(oneBuilding);
    h.attr.houseNo = houseNo;
    h.attr.name = name;
    h.attr.kind = kind;
    return Add(h, structure, floors);
}

// An annex is a unit-kind record with `SubType` 1, owned by the unit numbered `unit`. Its record
// name is its kind text, as with the sample's 物置 and 車庫.
int Fixture::Annex(int unit, const std::string& kind, const std::vector<std::string>& structure,
                   const std::vector<FloorSpec>& floors) {
    ZR_HOUSE h;
    h.Type = ZR_KIND_UNIT;
    h.SubType = 1;
    h.Name = kind;
    h.OwnerUnit = static_cast<short>(unit);
    h.attr.kind = kind;
    return Add(h, structure, floors);
}

int Fixture::UnitType(const std::string& name, const std::string& kind,
                      const std::vector<std::string>& structure, const std::vector<FloorSpec>& floors) {
    ZR_HOUSE h;
    h.Type = ZR_KIND_UNITTYPE;
    h.Name = name;
    h.attr.name = name;
    h.attr.kind = kind;
    return Add(h, structure, floors);
}

// A negative `mainBuilding` makes a main building (`SubType` 0, `OwnerUnit` -1). Any other value
// makes an annex (`SubType` 1) owned by that record. In the sample, 物置 is created with
// `mainBuilding` 8 and so gets `OwnerUnit` 8.
int Fixture::Building(int mainBuilding, const std::string& name, const std::string& kind,
                      const std::vector<std::string>& structure, const std::vector<FloorSpec>& floors) {
    ZR_HOUSE h;
    h.Type = ZR_KIND_BUILDING;
    h.SubType = mainBuilding < 0 ? 0 : 1;
    h.OwnerUnit = static_cast<short>(mainBuilding);
    h.Name = name;
    h.attr.name = name;
    h.attr.kind = kind;
    return Add(h, structure, floors);
}

// Lands are appended in entry order and returned through `*this` so calls can be chained. `onSite`
// is stored as `attr` 1, and off-site as 0.
Fixture& Fixture::Land(bool onSite, const std::string& address, int category, double area, int right) {
    ZrLndDat l;
    l.attr = onSite ? 1 : 0;
    l.address = address;
    l.chimok = category;
    l.chiseki = area;
    l.right = right;
    db_.lands.entries.push_back(l);
    return *this;
}

// Stored under kind 2 with the record number; a second call for the same record replaces the
// number. Returns `*this` for chaining.
Fixture& Fixture::EstateNumber(int record, const std::string& number) {
    estate_[{2, record}] = number;
    return *this;
}

bool Fixture::Write(const std::string& binderFolder) const {
    // The number file is written only after the database saved. The tests show that a name holding
    // a tab or a line break makes the whole write fail.
    return db_.Save(binderFolder) && estatefile::Write(binderFolder, estate_);
}

// Record numbers follow the calls: one-building 0, units 1, 2 and 5, annexes 3 and 4 of unit 2,
// unit types 6 and 7, main building 8, and its annex 9. Together these hold every kind and
// subtype.
Fixture SampleBuilding() {
    Fixture f;
    // Floor ordinal -1 comes first in the list. Ordinal 1 has two expressions, 120.25 and 90.0,
    // which add to 210.25.
    const int one = f.OneBuilding("メゾン中央", {"鉄筋コンクリート造", "陸屋根", "地下1階付2階建"},
                                  {{-1, {40.5}}, {1, {120.25, 90.0}}, {2, {205.104}}});
    // Three lands; the second is off the site. The third, at index 2, has area 33.333.
    f.Land(true, "北見市中央町三丁目5番", 1, 412.66, 0)
        .Land(false, "北見市中央町三丁目7番", 3, 90.0, 0)
        .Land(true, "北見市中央町三丁目6番", 21, 33.333, 2);
    const int u1 = f.Unit(one, "中央町三丁目5番の101", "101", "居宅", {"鉄筋コンクリート造", "", "1階建"},
                          {{1, {72.45}}});
    const int u2 = f.Unit(one, "中央町三丁目5番の201", "201", "店舗", {"鉄筋コンクリート造", "", "2階建"},
                          {{1, {30.0}}, {2, {28.755}}});
    f.Annex(u2, "物置", {"鉄骨造", "", "1階建"}, {{1, {3.2}}});
    f.Annex(u2, "車庫", {"鉄骨造", "", "1階建"}, {{1, {15.004, 0.004}}});
    const int u3 = f.Unit(one, "中央町三丁目5番の202", "202", "居宅", {"鉄筋コンクリート造", "", "1階建"},
                          {{2, {60.0}}});
    // Only units 1 and 5 get real-estate numbers; unit 2 has none.
    f.EstateNumber(u1, "4600000012345").EstateNumber(u3, "4600000012347");
    f.UnitType("Aタイプ", "居宅", {"鉄筋コンクリート造", "", "1階建"}, {{1, {72.45}}});
    f.UnitType("Bタイプ", "店舗", {"鉄筋コンクリート造", "", "2階建"}, {{1, {30.0}}, {2, {28.755}}});
    const int house = f.Building(-1, "北村邸", "居宅", {"木造", "かわらぶき", "2階建"}, {{1, {66.24}}, {2, {49.68}}});
    f.Building(house, "物置", "物置", {"木造", "スレートぶき", "平家建"}, {{1, {6.62}}});
    return f;
}

// The binder attributes are written first, then the building database. The `&&` stops at the first
// write that fails.
bool WriteSampleBinder(const std::string& folder) {
    binder::Fixture b;
    b.Attr(14, "釧路地方法務局北見支局")
        .Attr(150, "北見市中央町三丁目5番地")
        .Attr(20, "中央開発株式会社/代表取締役/北村一郎")
        .Attr(23, "北見市中央町一丁目1番1号")
        .Attr(29, "10")
        .Attr(32, "3")
        .Attr(21, "北村花子")
        .Attr(24, "北見市中央町二丁目2番2号")
        .Attr(30, "5")
        .Attr(22, "西山商事／取締役／西山次郎／余り")
        .Attr(25, "北見市南町3番");
    return b.Write(folder) && SampleBuilding().Write(folder);
}

}  // namespace buildingdb
