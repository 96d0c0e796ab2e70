// Builds binders for tests and samples: programs, menus, parts, parcel groups,
// points, items and attributes, written to a folder in the binder's own
// files. SampleBinder is the bundled sample of `karvo binder new`.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "binder/model.h"

namespace binder {

class Fixture {
public:
    Fixture();

    // Version text (item 3) and a note's data-version item (210 land, 211-214).
    Fixture& Version(const std::string& text);
    Fixture& DataVersion(DWORD item, DWORD value);
    Fixture& Attr(int no, const std::string& text);
    Fixture& Program(int no, const std::string& name);
    // A program menu: its number, title and program cells (0 = empty cell).
    Fixture& Menu(int no, const std::string& title, const std::vector<int>& cells);
    // Adds a part and returns its handle (numbered from 1 in creation order).
    DWORD Part(int program, const std::string& name, const std::string& date = "2026/01/15",
               const std::string& full_name = "");
    Fixture& ReadOnly(DWORD part);
    // The part's full name (the name with its place).
    Fixture& FullName(DWORD part, const std::string& full_name);
    // An attribute item of a part (TGedNs), by (block, record, item).
    Fixture& PartItem(DWORD part, int block, int record, int item, const std::string& text);
    // A parcel group with its full name and address handle; slots are filled
    // with GroupPart (slot k usually holds the group's part of program k).
    Fixture& Group(int no, const std::string& full_name, DWORD addr = 0);
    Fixture& GroupPart(int group, int slot, DWORD part, DWORD tiban = 0);
    // The group's computed area (a decimal text, as the calculation stores it).
    Fixture& GroupArea(int group, const std::string& area);
    Fixture& Point(int no, const std::string& name, double x, double y, double z = 0);
    // A point that has no coordinates yet.
    Fixture& PointWithoutXY(int no, const std::string& name);
    // The handle of the point numbered `no` (0 when none): its index + 1.
    DWORD PointHandle(int no) const;
    // One member of the part records opened as TNKp(bd, a, b, ...).
    Fixture& Record(long a, long b, int table, int record, int item, DWORD value);
    // A radial part's records: instrument (0, 1, 1), backsight (0, 1, 2) and
    // the sighted points (1, r, 1) for r from 1, all point handles.
    Fixture& RadialRecords(DWORD part, DWORD instrument, DWORD backsight, const std::vector<DWORD>& sighted);
    // A parcel group's boundary points (1, r, 1), opened as TNKp(bd, group, 1, ...).
    Fixture& ParcelPoints(int group, const std::vector<DWORD>& points);
    Fixture& ConditionSet(int number, bool marked);
    // The data type (100: system data) and the system binder referred to.
    Fixture& DataType(int type, const std::string& system_folder = "");
    // A system name-and-code table (made empty when it has no rows) and a row
    // appended to it.
    Fixture& NameTable(int table);
    Fixture& NameRow(int table, DWORD code, const std::string& name, const std::string& remark = "");
    // A file of the binder folder outside the binder's own files (a
    // plane-table CAD file, say), written with the binder.
    Fixture& File(const std::string& name, const std::string& bytes);

    const Model& model() const { return model_; }
    // Writes the binder into a folder (Windows form), making it.
    bool Write(const std::string& folder) const;

private:
    Model model_;
    std::vector<std::pair<std::string, std::string>> files_;
};

// A land binder with the land note's program menus 0 to 14 (menu 6 holds the
// class-table programs 73 and 74 and leaves its tool cells empty), their
// programs, parts, three parcel groups with their register records (area and
// land category) and computed areas, a few points and the plane-table
// CAD file "自動退避1.HEI".
Fixture SampleBinder();

// A system binder (type 100) with three program blocks and a part of each
// program, the legal-bureau table 49 and the name tables 51, 52, 62, 63 and
// 64 in the old registration wording.
Fixture SystemSampleBinder();

// A rights binder: program blocks 30 権利調査 (programs 20, 21), 31 登記簿
// (the registry-book programs 4 to 6) and 32 権利登記 (the register programs
// 14 to 16); parts 1 to 6 (land 1, building 1, land 2, a transfer of
// ownership of program 14, a survey of program 20 and a read-only fixed
// mortgage of program 16) and three registry-book groups: 1 with land 1 and
// building 1 in slots 1 and 2, 2 with land 2, 3 without a name or parts.
Fixture RightsSampleBinder();

}  // namespace binder
