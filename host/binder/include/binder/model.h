// The binder stand-in's own data: one binder folder held as plain text files
// of our format (items, management attributes, survey data), loaded into and
// saved from this in-memory model. The host libraries' classes (TBinderObj,
// TBCooNs, XMenuPart, ...) are views on it; this header is for our layers only.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win/types.h"

class TBCooNs;

namespace binder {

// File names inside a binder folder.
inline constexpr const char* kItemFile = "info\\binder.inf";  // numbered items
inline constexpr const char* kAttrFile = "info\\attr.inf";    // management attributes
inline constexpr const char* kSurveyFile = "survey.dat";      // programs, parts, groups, points

// A numbered binder item: a 32-bit number or a text.
struct Item {
    bool is_number = false;
    DWORD number = 0;
    std::string text;
};

struct Program {
    int no = 0;
    std::string name;  // CP932
};

// A program menu: its number, title and cells (program numbers, 0 = an empty
// cell), two cells per sheet row.
struct Menu {
    int no = 0;
    std::string title;
    std::vector<int> cells;
};

struct Part {
    DWORD handle = 0;
    int program = 0;
    std::string name;
    std::string full_name;
    std::string date;  // "YYYY/MM/DD"
    DWORD tiban = 0;   // land-number handle (0 none)
    bool read_only = false;
    // Attribute items of the part by (block, record, item): texts, read as
    // numbers where a number is asked for.
    std::map<std::array<int, 3>, std::string> items;
};

// A parcel group: number (from 1), full name, address handle and its part
// slots 0..6 (slot k holds the group's part of program k; 0 = none).
struct Group {
    int no = 0;
    std::string full_name;
    DWORD addr = 0;
    DWORD slots[7] = {};
    std::string area;  // computed area in m² as a decimal text; "" never computed
};

struct Point {
    int no = 0;
    std::string name;
    double x = 0, y = 0, z = 0;
    bool has_xy = true;  // false: the point has no coordinates yet
};

// The record lists of the outside part records (TNKp), keyed by the two
// numbers they are opened with (a parcel group and 1, or program 6 and a
// radial part); members by (table, record, item).
using RecordKey = std::array<long, 2>;
using RecordMembers = std::map<std::array<int, 3>, DWORD>;

// A row of a system name-and-code table (TCooNTb on the system data): its
// code, its name (column 2) and its remark (column 3). Rows count from 1.
struct NameRow {
    DWORD code = 0;
    std::string name;    // CP932
    std::string remark;  // CP932
};
using NameTable = std::vector<NameRow>;

// The data type of a binder's survey data: system data holds the system
// name-and-code tables; another binder may refer to a system binder's folder.
inline constexpr int kSystemDataType = 100;

struct Model {
    std::map<DWORD, Item> items;
    std::map<int, std::string> attrs;
    std::vector<Program> programs;
    std::vector<Menu> menus;
    std::vector<Part> parts;    // in creation order
    std::vector<Group> groups;  // in group-number order
    std::vector<Point> points;  // a point's handle is its index + 1
    std::map<RecordKey, RecordMembers> records;
    int condition_set = 0;  // the condition-set number of the binder
    // The binder's calculation conditions as stored: the "set" mark and the
    // area rounding's decimals (small land and 宅地/鉱泉地, other land).
    bool condition_marked = false;
    int area_fine_decimals = 2;  // 0 to JCHISEKI::MaxDecimals
    int area_coarse_decimals = 0;
    int input_mode = 0;                    // 1: points are entered by number, 0: by name
    int data_type = 0;                     // kSystemDataType for system data
    std::string system_folder;             // the system binder this binder refers to ("" none)
    std::map<int, NameTable> name_tables;  // by table number; a missing table cannot be opened

    const Program* FindProgram(int no) const;
    const Part* FindPart(DWORD handle) const;
    Part* FindPart(DWORD handle);
    const Group* FindGroup(int no) const;
    const Menu* MenuOfProgram(int program) const;
    DWORD NextHandle() const;
};

// Loads the binder files of `folder` (Windows form). A missing file gives the
// empty part of the model; a broken file gives false with a message in `error`.
bool Load(const std::string& folder, Model& model, std::string* error = nullptr);
// Writes the three files, each through a temporary file and a rename, so a
// file is replaced whole or not at all; false when a write fails.
bool Save(const std::string& folder, const Model& model);
// Only the items, or only the attributes (TBinderObj, TBinderAttrData).
bool LoadItems(const std::string& folder, std::map<DWORD, Item>& items, std::string* error = nullptr);
bool SaveItems(const std::string& folder, const std::map<DWORD, Item>& items);
bool LoadAttrs(const std::string& folder, std::map<int, std::string>& attrs, std::string* error = nullptr);
bool SaveAttrs(const std::string& folder, const std::map<int, std::string>& attrs);

// Opens the binder of `folder` as the host's open binder: its survey data
// becomes XS_KarvoData::GetBCooNs, the folder becomes host folder 31, and the
// host's SaveBinder writes it back. Returns the survey data (owned by the
// binder layer until CloseOpenBinder), or nullptr when the folder holds no
// readable binder.
TBCooNs* OpenHostBinder(const std::string& folder, std::string* error = nullptr);
void CloseOpenBinder();

// The text the last failing binder operation left (WINS32GETLASTERRSTRING).
void SetLastErrorText(const std::string& text);

}  // namespace binder
