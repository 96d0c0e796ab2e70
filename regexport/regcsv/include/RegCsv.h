// RegCsv: writes one registration case as a keyed CSV file "~Darur*.tmp" of its
// own in the private temporary folder and, at Save_End, hands it to the file cipher
// ("sealer", ZMPROC_FILECIPHER), which makes the ZMD file. It does not read CSV
// or ZMD files. Texts are Shift-JIS and zero-terminated; nullptr is an absent text.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CSVCLASS;

class RegCsv {
public:
    // Case kinds of Save_Start.
    static constexpr unsigned char kLand = 0;
    static constexpr unsigned char kBuilding = 1;
    static constexpr unsigned char kDividedBuilding = 2;

    // Also removes the temporary files that runs of processes that no longer
    // run left behind (by the deletion rule of Save_End).
    explicit RegCsv(const char* output_path);
    ~RegCsv();
    RegCsv(const RegCsv&) = delete;
    RegCsv& operator=(const RegCsv&) = delete;

    // Opens the CSV on the temporary path and writes the five header rows.
    // 0 when the file cannot be opened or written, or when the kind or the case
    // index is outside its table (the first four rows are then written).
    int Save_Start(unsigned char kind, unsigned char case_index);
    // Closes the CSV, seals a complete one into the output path and deletes the
    // temporary file (unless the keep switch "c:\zmdundel.ini" exists). 1 when
    // the ZMD file was written; 0 otherwise (a cipher that is missing or fails
    // is reported in a message box "ZMD出力").
    int Save_End();
    // Whether a writer is open (between Save_Start and Save_End).
    bool HasWriter() const { return writer_ != nullptr; }
    // One row of four fields (absent fields empty). Needs a writer.
    int _WriteSub(const char* field1, const char* field2, const char* field3, const char* field4);

    // ---- land (kind 0) ----
    int Save_LandCount(int count);
    int Save_Land(const char* estate_number, const char* location, const char* land_number, const char* category,
                  const char* area, const char* new_location, const char* new_land_number,
                  const char* new_category, const char* new_area);
    int Save_Land_SubCount(int count);
    int Save_Land_Sub(const char* division_mark, const char* location, const char* land_number,
                      const char* category, const char* area);
    int Save_Land_SubSubCount(int count);
    int Save_Land_SubSub(const char* division_mark, const char* area);
    int Save_Land_SubSubSubCount(int count);
    int Save_Land_SubSubSub(const char* estate_number, const char* location, const char* land_number,
                            const char* category, const char* area, const char* new_area);

    // ---- ordinary building (kind 1) ----
    // A floor-area list is `floor_count` texts (entries may be nullptr or empty).
    int Save_FBuildCount(int count);
    int Save_FBuild(const char* estate_number, const char* location, const char* house_number,
                    const char* land_number, const char* division_mark, const char* kind, const char* structure,
                    int floor_count, const char* const* floor_areas);
    int Save_FBuild_SubCount(int count);
    int Save_FBuild_Sub(const char* mark, const char* kind, const char* structure, int floor_count,
                        const char* const* floor_areas);

    // ---- divided building (kind 2) ----
    int Save_KBuild_T(const char* location, const char* building_name, const char* structure, int floor_count,
                      const char* const* floor_areas);
    int Save_KBuild_SCount(int count);
    int Save_KBuild_S(const char* location_and_number, const char* category, const char* area,
                      const char* site_right_kind);
    int Save_KBuild_KCount(int count);
    int Save_KBuild_K(const char* estate_number, const char* house_number, const char* building_name,
                      const char* kind, const char* structure, int floor_count, const char* const* floor_areas,
                      const char* site_right_share);
    int Save_KBuild_K_SubCount(int count);
    int Save_KBuild_K_Sub(const char* mark, const char* kind, const char* structure, int floor_count,
                          const char* const* floor_areas, const char* site_right_share);

    // ---- every kind ----
    // Collects an applicant; one with the same (non-empty) name as an earlier
    // one fills that one's absent fields instead.
    int Save_Set_Sinseinin(const char* address, const char* resident_code, const char* share, const char* name,
                           const char* representative_title, const char* representative_name);
    int Save_Out_Sinseinin();
    int Save_Toukisyo(const char* registry_office);
    int Save_Day(const char* drawing_date);
    int Save_Client(const char* address, const char* name, const char* representative_title,
                    const char* representative_name);

    // The case-name table entry ("#jiken_type"), or nullptr outside the tables.
    static const char* CaseName(unsigned char kind, unsigned char case_index);
    // The message shown for a cipher result (-1: the cipher or its export is missing).
    static const char* CipherMessage(int result);
    // The temporary CSV path this object writes; empty until Save_Start made it.
    const std::string& TemporaryPath() const { return temp_path_; }

private:
    struct Applicant;
    struct Item;

    bool WriterReady() const;
    int WriteRow(const std::string& key, const char* value);
    int WriteCount(const std::string& prefix, const char* group, int count);
    int WriteItems(const std::string& prefix, const std::vector<Item>& items);
    int WriteFloorAreas(const std::string& prefix, int floor_count, const char* const* floor_areas);
    int CountMember(int& level, const std::string& prefix, const char* group, int count, bool write_row);
    int RunCipher();
    void CloseWriter();
    void DeleteTemporary() const;
    // Creates the run's temporary file under a free name and opens the writer on it.
    bool CreateTemporary();
    bool BuildingNumbered() const;
    bool UnitNumbered() const;

    std::string output_path_;
    std::string temp_path_;
    unsigned char kind_ = 0;
    int level1_ = 0;
    int level2_ = 0;
    int level3_ = 0;
    std::vector<std::unique_ptr<Applicant>> applicants_;
    unsigned char case_index_ = 0;
    std::unique_ptr<CSVCLASS> writer_;
};
