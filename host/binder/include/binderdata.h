// Binder survey data: TBCooNs (parts, programs, parcel groups, points and the
// calculation conditions of one binder) and the parcel-group managers TUGrpM and
// TBGrpM on it, plus the binder library's last error text.
// Menus, part lists and part operations are in partmenus.h.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "binder/model.h"
#include "win/types.h"

class TJyouken;  // the calculation conditions (condition library)

struct TBPoint {
    int no;
    char name[64];
    double x, y, z;
};

class TBCooNs {
public:
    // Loads the binder of a folder (Windows form). IsValid tells whether it
    // could be read.
    explicit TBCooNs(const char* folder);
    ~TBCooNs();
    TBCooNs(const TBCooNs&) = delete;
    TBCooNs& operator=(const TBCooNs&) = delete;

    bool IsValid() const { return valid_; }
    const char* GetFolder() const { return folder_.c_str(); }

    // The calculation-condition block: the binder owns one, read with the
    // binder and written by Save, and `jyouken` points at it (a caller may
    // point it at another block for a while, as a print does). The "set"
    // mark is the owned block's; the condition-set number the binder's.
    TJyouken* jyouken = nullptr;
    BOOL IsJyoukenSet() const;
    void SetJyoukenSet(BOOL set);
    WORD GetJyoukenNo() const { return static_cast<WORD>(model_.condition_set); }

    // The data kind the program tables are read for (0: land survey data).
    int GetKind() const { return 0; }

    // Number of parts.
    long NumPart_L() const { return static_cast<long>(model_.parts.size()); }
    // Table number of a program table (the program number itself here).
    int GetTblNo(int table) const { return table; }
    // A part that must not be deleted or changed.
    BOOL IsReadOnly(DWORD part) const;

    // Points of the survey data.
    int NumPoint() const { return static_cast<int>(model_.points.size()); }
    BOOL GetPoint(int index, TBPoint* out) const;  // 0-based
    int FindPoint(int no) const;                   // index, -1 when none

    // Writes the binder back to its folder; FALSE when it cannot be written.
    BOOL Save();

    // The data type (100: the system data with the system name-and-code
    // tables) and, for another binder, the system data it refers to (loaded
    // on first use and owned by this object; nullptr when it refers to none
    // or the system binder cannot be read).
    int GetType() const { return model_.data_type; }
    TBCooNs* GetSysData();

    // Our layers' view of the data (fixtures, the host program, the menus).
    binder::Model& model() { return model_; }
    const binder::Model& model() const { return model_; }

private:
    bool valid_ = false;
    std::string folder_;
    binder::Model model_;
    std::unique_ptr<TBCooNs> sysdata_;
    std::unique_ptr<TJyouken> conditions_;
};

// Parcel groups of a binder: GetBtm the highest group number, SortCnt the
// number of groups; groups are numbered from 1.
class TUGrpM {
public:
    explicit TUGrpM(TBCooNs* bd) : bd_(bd) {}
    WORD GetBtm() const;
    int SortCnt() const;
    // The group's full name into text; 0 when the group has none.
    int GetFullNm(int group, char* text) const;
    // The part of a program among the group's slots; 0 for none.
    DWORD GetPartNo_L(int group, int program) const;
    // The group whose full name is `name`; 0 when none.
    int GetNo(const char* name) const;

private:
    TBCooNs* bd_;
};

class TBGrpM {
public:
    explicit TBGrpM(TBCooNs* bd) : bd_(bd) {}
    WORD GetBtm() const { return TUGrpM(bd_).GetBtm(); }

private:
    TBCooNs* bd_;
};

// The attribute items of one part (a parcel-attribute part, for one):
// TGedNs(bd, 0, part); items are addressed by (block, record, item).
class TGedNs {
public:
    TGedNs(TBCooNs* bd, int kind, DWORD part);
    // The item's text into text (at most 127 bytes and a NUL); FALSE and ""
    // when the part or the item does not exist.
    BOOL GetStr(char* text, int block, int record, int item) const;
    // The item as a number; 0 when it does not exist or is not a number.
    long GetData(int block, int record, int item) const;

private:
    const binder::Part* part_;
};

// The binder's parts of a program table (table = TBCooNs::GetTblNo(program)),
// numbered from 1 in creation order.
class TUUDShe {
public:
    explicit TUUDShe(TBCooNs* bd) : bd_(bd) {}
    int NumPart_Tbl(int table, int kind) const;
    DWORD GetPartNo_Tbl(int table, int index, int kind) const;  // 0 outside
    int GetProNo(DWORD part) const;                             // 0 for an unknown part

private:
    TBCooNs* bd_;
};

// The record list of a part (TNKp(bd, a, b, c, d, e)): a parcel group's
// boundary points as (bd, group, 1, 1, 0, 0), a radial part's instrument,
// backsight and sighted points as (bd, 6, part, 1, 0, 0). Members are
// addressed by (table, record, item) and hold point handles.
class TCooNTb;

class TNKp {
public:
    TNKp(TBCooNs* bd, long a, long b, int c, int d, int e);
    // The record store of a system name-and-code table: record n holds the
    // code (member 1) and the text id of the name (member 2, from the table's
    // TUMoji); Put writes the staged records to the table's rows, a record
    // one past the last row appending a row.
    explicit TNKp(TCooNTb* table);
    void PutMember(int record, int member, DWORD value);
    BOOL Put();
    // The highest record number of a table (0 when it has none).
    int Num_Record(int table) const;
    // The member into value; false (value 0) when there is none.
    bool GetMember(int table, int record, int item, DWORD& value) const;

private:
    const binder::RecordMembers* members_ = nullptr;
    TCooNTb* table_ = nullptr;
    std::map<int, std::array<DWORD, 2>> staged_;  // record -> code, text id
};

// A class table of the binder (123 point classes, 124 current-state classes,
// 125 accuracy classes): constructing it makes the table's part (programs
// 73, 74 and 76) when the binder has none, and GetPartNo gives that part.
//
// On the system data (TBCooNs::GetType() 100) the other table numbers open
// the system name-and-code tables (49 legal bureaus, 51 registration
// purposes, ...): rows from 1, column 2 the name, column 3 the remark, the
// code beside them. IsOpen is false for a table the system data lacks; every
// call on such a table fails or answers 0.
class TCooNTb {
public:
    TCooNTb(TBCooNs* bd, int table);
    DWORD GetPartNo() const { return part_; }

    BOOL IsOpen() const { return rows_ != nullptr; }
    // The number of rows.
    int GetMax() const;
    // The first row whose column holds `name` exactly; 0 when none.
    int GetRowNm(const char* name, int column) const;
    // Writes `text` into a row's column (2 or 3). Row 0 addresses the row
    // this object appended last (FALSE when it appended none).
    BOOL PutNm(const char* text, int row, int column);
    // Appends a row with `name` in the column; FALSE when it cannot.
    BOOL AppendNm(const char* name, int column);
    // The code of a row (the column is not used by the code); 0 outside.
    DWORD GetCdNm(int row, int column) const;

private:
    friend class TNKp;
    friend class TUMoji;
    DWORD part_ = 0;
    int table_ = 0;
    binder::NameTable* rows_ = nullptr;
    int appended_ = 0;                // row of the last AppendNm
    std::vector<std::string> texts_;  // the text store of TUMoji (id = index + 1)
};

// The text store of a system name-and-code table: Append keeps a copy of a
// name and gives its text id (from 1; 0 when the table is not open).
class TUMoji {
public:
    explicit TUMoji(TCooNTb* table) : table_(table) {}
    DWORD Append(const char* name);

private:
    TCooNTb* table_;
};

// The program of a parcel-attribute code for a data kind: code 1 the parcel
// (一筆地, program 1), 2 to 4 the survey, split and merge parcels (programs 2
// to 4), 5 the register record (登記簿, program 13) whose items (1, 1, 2)
// and (1, 1, 3) hold the land-category code and the register area, 6 the arc
// parcel (program 75); 0 for any other code.
int PRONO_KAKUTIATNCD(int code, int kind);

extern "C" {
// The text of the binder library's last failure ("" when none).
const char* WINS32GETLASTERRSTRING();
// Copies a class part's table to the standard binder (the binder folder
// "STDBINDER" in the host's main data folder), replacing the table of the
// same program there; or fills the class part from the standard binder's
// table of its program. Non-zero on success; a failure leaves its text for
// WINS32GETLASTERRSTRING and is recorded in the host record.
int KPCPYTOSTDBINDER(DWORD part, TBCooNs* bd);
int KPCPYFROMSTDBINDER(DWORD part, TBCooNs* bd);
}
