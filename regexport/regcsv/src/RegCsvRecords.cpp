// The record members of RegCsv: each turns one record of a registration case
// into keyed rows "【group〈i〉・item】,value,," and keeps the three level indexes.
// Empty values leave no row; count rows appear only for counts above 0. The file
// itself (header, cipher hand-off, deletion) is RegCsv.cpp's.
#include <string>

#include "RegCsv.h"
#include "fieldwriter/csvclass.h"
#include "regcsv_internal.h"

namespace {

// Keys of the applicant rows, in the order of the arguments of Save_Set_Sinseinin;
// Save_Out_Sinseinin writes stored field f under entry f.
constexpr const char* kApplicantItems[] = {"住所", "住民票コード", "持分", "氏名", "代表者肩書", "代表者氏名"};
// Position of 氏名 in that order; Save_Set_Sinseinin compares this field to find an applicant who
// was named before.
constexpr size_t kNameField = 3;

// Absent and empty values are treated alike: neither is present, so neither leaves a row or fills
// an applicant field.
bool Present(const char* text) { return text != nullptr && *text != '\0'; }

// "name〈index〉"
std::string Indexed(const char* name, int index) { return std::string(name) + "〈" + std::to_string(index) + "〉"; }

// The start of a key down to a group: "【" + pieces joined and followed by "・".
std::string Prefix(std::initializer_list<std::string> pieces) {
    // Each piece is followed by "・", so the item name can be appended directly. Prefix({"土地〈2〉",
    // "分筆後〈1〉"}) gives "【土地〈2〉・分筆後〈1〉・", and Prefix({}) gives just "【" for top-level keys such as
    // the count rows.
    std::string prefix = "【";
    for (const std::string& piece : pieces) prefix += piece + "・";
    return prefix;
}

}  // namespace

// ---- row writing ------------------------------------------------------------

int RegCsv::WriteRow(const std::string& key, const char* value) {
    // An absent value counts as success without a row, so callers can pass every item and let this
    // check decide which ones reach the file.
    if (!Present(value)) return 1;
    return _WriteSub(key.c_str(), value, nullptr, nullptr);
}

// With prefix "【" and group "土地", a count of 3 gives the row 【土地〈数〉】,3,,. This writes even 0 or a
// negative count, so callers check the count first.
int RegCsv::WriteCount(const std::string& prefix, const char* group, int count) {
    const std::string value = std::to_string(count);
    return _WriteSub((prefix + group + "〈数〉】").c_str(), value.c_str(), nullptr, nullptr);
}

// Stops at the first row that fails and returns 0, leaving the earlier rows of the record already
// written.
int RegCsv::WriteItems(const std::string& prefix, const std::vector<Item>& items) {
    for (const Item& item : items) {
        if (!WriteRow(prefix + item.name + "】", item.value)) return 0;
    }
    return 1;
}

// The count row comes before the per-floor rows. With floor_count 2 and prefix "【建物〈1〉・", the keys
// are 【建物〈1〉・床面積〈数〉】, 【建物〈1〉・床面積〈1〉】 and 【建物〈1〉・床面積〈2〉】. A null list leaves only the count row.
int RegCsv::WriteFloorAreas(const std::string& prefix, int floor_count, const char* const* floor_areas) {
    if (floor_count <= 0) return 1;
    if (!WriteCount(prefix, "床面積", floor_count)) return 0;
    if (floor_areas == nullptr) return 1;
    // Floors are numbered from 1 while the list is read from index 0, so floor_areas must hold
    // floor_count entries.
    for (int k = 1; k <= floor_count; ++k) {
        if (!WriteRow(prefix + Indexed("床面積", k) + "】", floor_areas[k - 1])) return 0;
    }
    return 1;
}

// Resets the given level index so that the records that follow number from 〈1〉 again. A count of 0
// or less, or a writer that is not ready, returns 0 and leaves the level unchanged. With write_row
// false, only the reset happens, for groups whose keys carry no index.
int RegCsv::CountMember(int& level, const std::string& prefix, const char* group, int count, bool write_row) {
    if (!WriterReady() || count <= 0) return 0;
    level = 0;
    return write_row ? WriteCount(prefix, group, count) : 1;
}

// The building number 〈i〉 belongs to the keys of 建物表題, 建物分割, 図面訂正、変更
// and その他（建物）; the other building cases name one building.
bool RegCsv::BuildingNumbered() const {
    return case_index_ == 0 || case_index_ == 3 || case_index_ == 6 || case_index_ == 7;
}

// 区分合体 names one unit; every other divided-building case numbers them.
bool RegCsv::UnitNumbered() const { return case_index_ != 1; }

// ---- land ---------------------------------------------------------------------

int RegCsv::Save_LandCount(int count) {
    // Resets level1_, which each Save_Land then advances before building its key.
    return regcsv::Guarded([&] { return CountMember(level1_, Prefix({}), "土地", count, true); });
}

int RegCsv::Save_Land(const char* estate_number, const char* location, const char* land_number,
                      const char* category, const char* area, const char* new_location,
                      const char* new_land_number, const char* new_category, const char* new_area) {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        // Because of the pre-increment, the first land after Save_LandCount reset level1_ to 0 is
        // 〈1〉.
        std::string prefix = Prefix({Indexed("土地", ++level1_)});
        // 分筆 and 分合筆 describe the land as it was before the split.
        if (case_index_ == 4 || case_index_ == 5) prefix += "分筆前・";
        // Each item becomes a row only when its value is present, so the 変更後 rows appear only when
        // the caller gives them.
        return WriteItems(prefix, {{"不動産番号", estate_number},
                                   {"所在", location},
                                   {"地番", land_number},
                                   {"地目", category},
                                   {"地積", area},
                                   {"変更後所在", new_location},
                                   {"変更後地番", new_land_number},
                                   {"変更後地目", new_category},
                                   {"変更後地積", new_area}});
    });
}

int RegCsv::Save_Land_SubCount(int count) {
    // Keyed under the land last written (level1_ is read, not advanced), so this must follow the
    // Save_Land it belongs to; it resets level2_ for that land's split parts.
    return regcsv::Guarded(
        [&] { return CountMember(level2_, Prefix({Indexed("土地", level1_)}), "分筆後", count, true); });
}

int RegCsv::Save_Land_Sub(const char* division_mark, const char* location, const char* land_number,
                          const char* category, const char* area) {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        // The split part goes under the current land, and level2_ numbers the parts within it.
        const std::string prefix = Prefix({Indexed("土地", level1_), Indexed("分筆後", ++level2_)});
        return WriteItems(prefix, {{"分割符号", division_mark},
                                   {"所在", location},
                                   {"地番", land_number},
                                   {"地目", category},
                                   {"地積", area}});
    });
}

int RegCsv::Save_Land_SubSubCount(int count) {
    // 合筆部分 numbers with level3_, the same index that 合筆地 uses; each of their count calls resets it
    // before its own records.
    return regcsv::Guarded(
        [&] { return CountMember(level3_, Prefix({Indexed("土地", level1_)}), "合筆部分", count, true); });
}

int RegCsv::Save_Land_SubSub(const char* division_mark, const char* area) {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        const std::string prefix = Prefix({Indexed("土地", level1_), Indexed("合筆部分", ++level3_)});
        return WriteItems(prefix, {{"分割符号", division_mark}, {"地積", area}});
    });
}

int RegCsv::Save_Land_SubSubSubCount(int count) {
    // 合筆地 is a top-level group whose key names no land.
    return regcsv::Guarded([&] { return CountMember(level3_, Prefix({}), "合筆地", count, true); });
}

int RegCsv::Save_Land_SubSubSub(const char* estate_number, const char* location, const char* land_number,
                                const char* category, const char* area, const char* new_area) {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        const std::string prefix = Prefix({Indexed("合筆地", ++level3_)});
        return WriteItems(prefix, {{"不動産番号", estate_number},
                                   {"所在", location},
                                   {"地番", land_number},
                                   {"地目", category},
                                   {"地積", area},
                                   {"変更後地積", new_area}});
    });
}

// ---- ordinary building ----------------------------------------------------------

int RegCsv::Save_FBuildCount(int count) {
    // For building cases that name one building, this resets level1_ but writes no count row.
    return regcsv::Guarded([&] { return CountMember(level1_, Prefix({}), "建物", count, BuildingNumbered()); });
}

int RegCsv::Save_FBuild(const char* estate_number, const char* location, const char* house_number,
                        const char* land_number, const char* division_mark, const char* kind,
                        const char* structure, int floor_count, const char* const* floor_areas) {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        ++level1_;
        // level1_ still advances in the unnumbered cases, but the key is then just "【建物・".
        const std::string prefix = Prefix({BuildingNumbered() ? Indexed("建物", level1_) : "建物"});
        // 分割符号 belongs to 建物分割 only; 地番 to 建物分割, 建物合併 and 建物合体.
        const bool division = case_index_ == 3;
        const bool land = case_index_ == 3 || case_index_ == 4 || case_index_ == 5;
        // Items that do not apply to the case are passed as nullptr, so WriteRow drops them
        // whatever the caller gave.
        if (!WriteItems(prefix, {{"不動産番号", estate_number},
                                 {"所在", location},
                                 {"分割符号", division ? division_mark : nullptr},
                                 {"地番", land ? land_number : nullptr},
                                 {"家屋番号", house_number},
                                 {"種類", kind},
                                 {"構造", structure}})) {
            return 0;
        }
        return WriteFloorAreas(prefix, floor_count, floor_areas);
    });
}

int RegCsv::Save_FBuild_SubCount(int count) {
    return regcsv::Guarded([&] {
        // The key is chosen as in Save_FBuild, so the annex count goes under the building last
        // written and resets level2_.
        const std::string building = BuildingNumbered() ? Indexed("建物", level1_) : "建物";
        return CountMember(level2_, Prefix({building}), "附属", count, true);
    });
}

int RegCsv::Save_FBuild_Sub(const char* mark, const char* kind, const char* structure, int floor_count,
                            const char* const* floor_areas) {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        const std::string building = BuildingNumbered() ? Indexed("建物", level1_) : "建物";
        // level2_ numbers the annexes within the current building.
        const std::string prefix = Prefix({building, Indexed("附属", ++level2_)});
        if (!WriteItems(prefix, {{"符号", mark}, {"種類", kind}, {"構造", structure}})) return 0;
        return WriteFloorAreas(prefix, floor_count, floor_areas);
    });
}

// ---- divided building -----------------------------------------------------------

int RegCsv::Save_KBuild_T(const char* location, const char* building_name, const char* structure,
                          int floor_count, const char* const* floor_areas) {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        // The whole building is one group with no index, and no level is kept for it.
        const std::string prefix = Prefix({"一棟建物"});
        if (!WriteItems(prefix, {{"所在", location}, {"建物名称", building_name}, {"構造", structure}})) return 0;
        return WriteFloorAreas(prefix, floor_count, floor_areas);
    });
}

int RegCsv::Save_KBuild_SCount(int count) {
    // Sites number with level1_ and units with level2_, so the two numberings do not disturb each
    // other.
    return regcsv::Guarded([&] { return CountMember(level1_, Prefix({}), "敷地", count, true); });
}

int RegCsv::Save_KBuild_S(const char* location_and_number, const char* category, const char* area,
                          const char* site_right_kind) {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        const std::string prefix = Prefix({Indexed("敷地", ++level1_)});
        return WriteItems(prefix, {{"所在地番", location_and_number},
                                   {"地目", category},
                                   {"地積", area},
                                   {"敷地権種類", site_right_kind}});
    });
}

int RegCsv::Save_KBuild_KCount(int count) {
    // For 区分合体 this resets level2_ without a count row.
    return regcsv::Guarded([&] { return CountMember(level2_, Prefix({}), "区分建物", count, UnitNumbered()); });
}

int RegCsv::Save_KBuild_K(const char* estate_number, const char* house_number, const char* building_name,
                          const char* kind, const char* structure, int floor_count,
                          const char* const* floor_areas, const char* site_right_share) {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        ++level2_;
        // Example: in 区分表題 (index 0) the second unit gets "【区分建物〈2〉・"; in 区分合体 (index 1) every
        // unit gets "【区分建物・".
        const std::string prefix = Prefix({UnitNumbered() ? Indexed("区分建物", level2_) : "区分建物"});
        if (!WriteItems(prefix, {{"不動産番号", estate_number},
                                 {"家屋番号", house_number},
                                 {"建物名称", building_name},
                                 {"種類", kind},
                                 {"構造", structure}})) {
            return 0;
        }
        if (!WriteFloorAreas(prefix, floor_count, floor_areas)) return 0;
        // The site-right share row follows the floor areas; an absent share leaves no row.
        return WriteRow(prefix + "敷地権割合】", site_right_share);
    });
}

int RegCsv::Save_KBuild_K_SubCount(int count) {
    return regcsv::Guarded([&] {
        const std::string unit = UnitNumbered() ? Indexed("区分建物", level2_) : "区分建物";
        // Keyed under the unit last written; it resets level3_ for that unit's annexes.
        return CountMember(level3_, Prefix({unit}), "附属", count, true);
    });
}

int RegCsv::Save_KBuild_K_Sub(const char* mark, const char* kind, const char* structure, int floor_count,
                              const char* const* floor_areas, const char* site_right_share) {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        const std::string unit = UnitNumbered() ? Indexed("区分建物", level2_) : "区分建物";
        // level3_ numbers the annexes within the current unit.
        const std::string prefix = Prefix({unit, Indexed("附属", ++level3_)});
        if (!WriteItems(prefix, {{"符号", mark}, {"種類", kind}, {"構造", structure}})) return 0;
        if (!WriteFloorAreas(prefix, floor_count, floor_areas)) return 0;
        return WriteRow(prefix + "敷地権割合】", site_right_share);
    });
}

// ---- every kind ---------------------------------------------------------------------

int RegCsv::Save_Set_Sinseinin(const char* address, const char* resident_code, const char* share,
                               const char* name, const char* representative_title,
                               const char* representative_name) {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        // The arguments are in the order of kApplicantItems, so index f maps each argument to the
        // stored field of the same position.
        const char* given[] = {address, resident_code, share, name, representative_title, representative_name};
        // An absent or empty name never merges: each such call adds a new applicant.
        if (Present(name)) {
            for (auto& applicant : applicants_) {
                // The stored name is compared with the given text by content; the first applicant
                // with the same name is the one that gets filled.
                if (applicant->fields[kNameField] != name) continue;
                // The same person named again only fills what is still missing.
                for (size_t f = 0; f < applicant->fields.size(); ++f) {
                    // Fields already set keep their value. If the first call gave only the address
                    // and a second call with the same name gives a share "1/2" and another
                    // address, the share is added and the other address is dropped.
                    if (applicant->fields[f].empty() && Present(given[f])) applicant->fields[f] = given[f];
                }
                // A merged call adds no applicant, so the count row and the numbering stay as they
                // were.
                return 1;
            }
        }
        auto applicant = std::make_unique<Applicant>();
        for (size_t f = 0; f < applicant->fields.size(); ++f) {
            if (Present(given[f])) applicant->fields[f] = given[f];
        }
        applicants_.push_back(std::move(applicant));
        return 1;
    });
}

int RegCsv::Save_Out_Sinseinin() {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        // With no applicants collected, nothing is written, not even a count row.
        if (applicants_.empty()) return 1;
        if (!WriteCount(Prefix({}), "申請人", static_cast<int>(applicants_.size()))) return 0;
        for (size_t i = 0; i < applicants_.size(); ++i) {
            // Applicants are numbered from 1 in the order of their first call; a later merge keeps
            // that place.
            const std::string prefix = Prefix({Indexed("申請人", static_cast<int>(i + 1))});
            const auto& fields = applicants_[i]->fields;
            for (size_t f = 0; f < fields.size(); ++f) {
                // Fields left empty give an empty text, which WriteRow treats as absent, so they
                // leave no row.
                if (!WriteRow(prefix + kApplicantItems[f] + "】", fields[f].c_str())) return 0;
            }
        }
        return 1;
    });
}

int RegCsv::Save_Toukisyo(const char* registry_office) {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        // A top-level key with no group or index; an absent office writes nothing and still
        // returns 1.
        return WriteRow("【管轄登記所】", registry_office);
    });
}

int RegCsv::Save_Day(const char* drawing_date) {
    return regcsv::Guarded([&] {
        if (!WriterReady()) return 0;
        return WriteRow("【図面作成日付】", drawing_date);
    });
}

// Writes nothing and returns 1, whether or not a writer is open.
int RegCsv::Save_Client(const char* address, const char* name, const char* representative_title,
                        const char* representative_name) {
    // The client's data is not part of the registration CSV.
    return 1;
}
