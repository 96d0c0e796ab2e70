// The binder's program menus and part lists as the notes show them:
// XMenuProgram (program cells of each menu), XParts (all parts), XMenuPart
// (parts per menu and parcel-group rows) and XCooWins (part operations),
// plus the menu-table functions. All are views on one TBCooNs.
#pragma once
#include <string>
#include <vector>

#include "binderdata.h"
#include "win/types.h"

namespace owl {
class TWindow;
}

// Prepares the menu table of a binder; the index functions answer from it.
extern "C" {
void XMENUSETUPTBL(TBCooNs* bd);
// Menu index of program menu number n; 0xFFFF when the binder has none.
WORD XMENUSEARCHINDEX(int n);
// Menu number of a menu index; -1 when none.
int XMENUGETNO(int index);
}

class XMenuProgram {
public:
    XMenuProgram(TBCooNs* bd, int menu);
    int GetBlkCnt() const;                     // number of program menus
    const char* GetBlkTitle(int index) const;  // "" when none
    // Program of cell `idx` of the menu at `index` (0 for an empty cell).
    int GetProgramNo(int index, int idx) const;
    // Name of that program; "" for an empty cell.
    const char* GetProgramName(int index, int idx) const;

private:
    TBCooNs* bd_;
};

// The binder's parts in creation order (mode 0), or the project list (mode 2,
// with SetPrjFlg(2)): the parts of program 2.
class XParts {
public:
    explicit XParts(TBCooNs* bd, int mode = 0);
    void SetPrjFlg(int flag);
    int GetCnt() const;
    DWORD GetPartNo(int row) const;  // 0 outside the list
    // Texts of a part; each returns FALSE (and an empty text) for an unknown part.
    BOOL GetPartFullNamePlus(DWORD part, char* out) const;
    BOOL GetPartName(DWORD part, char* out) const;
    BOOL GetProgramName(DWORD part, char* out) const;
    BOOL GetDateString(DWORD part, char* out) const;
    int GetProgramNo(DWORD part) const;  // 0 for an unknown part

private:
    std::vector<DWORD> Rows() const;
    TBCooNs* bd_;
    int flag_;
};

class XMenuPart {
public:
    explicit XMenuPart(TBCooNs* bd);
    ~XMenuPart();
    XMenuPart(const XMenuPart&) = delete;
    XMenuPart& operator=(const XMenuPart&) = delete;

    TBCooNs* bd;    // the binder data
    XParts* parts;  // its part list (owned)

    // Parts whose program lies in the menu at `index`, in creation order.
    int GetElmCnt(int index) const;
    DWORD GetPartNo(int index, int i) const;
    int GetProgramNo(int index, int i) const;

    // Parcel-group rows: SetBGrpRec loads one row per parcel group (in group
    // number order); the row functions answer from the loaded rows.
    void SetBGrpRec();
    int GetBGrpRecCnt() const;
    // Part in slot `entry` (0..6) of a row; 0 for none.
    DWORD GetBGrpPartNo(int row, int entry) const;
    BOOL GetBGrpFullNamePlus(int row, char* out) const;
    DWORD GetBGrpAddr(int row) const;

private:
    std::vector<DWORD> MenuParts(int index) const;
    std::vector<binder::Group> rows_;
};

class XCooWins {
public:
    explicit XCooWins(TBCooNs* bd) : bd_(bd) {}
    // The part of a program when one exists (the first), else 0.
    DWORD IsOpenProgram(int program) const;
    // Deletes a part (and its place in parcel groups); FALSE with the last
    // error text (WINS32GETLASTERRSTRING) when it is read-only or unknown.
    BOOL DelPart(DWORD part);
    int GetProgramNo(DWORD part) const;
    DWORD GetTibanNo(DWORD part) const;
    // Number of the menu holding a program; -1 when none.
    int GetMenuNo(int program) const;
    // Parts of the programs of menu number `menu`, in creation order.
    int MenuGetPartCnt(int menu) const;
    DWORD GetPartNoFromMenu(int menu, int i) const;
    // Full name of parcel group g; FALSE when it has none.
    BOOL GetTibanFullNamePlus(int group, char* out) const;
    // Of the parcel (land-number handle): an open boundary (its parcel part's
    // attribute item (9, 1, 1) is "open"), an arc parcel (its group holds a
    // part of the arc-parcel program 75).
    BOOL IsOpenKakuti(DWORD tiban) const;
    BOOL IsArcKakuti(DWORD tiban) const;
    // The binder's point input mode: TRUE when points are entered by number,
    // FALSE by name. SetInputMode takes 1 (number) or 0 (name); any other
    // value is name mode. Kept with the binder's survey data.
    BOOL IsInputModeNo() const;
    void SetInputMode(int mode);

private:
    TBCooNs* bd_;
};

// The binder tools' editing dialogs (note order, parcel order, projects).
// They show nothing here: each call is recorded and answers its scripted
// result (hostenv::ScriptResult with "XCW_TOOL::SortPart" ...; default 0).
class XCW_TOOL {
public:
    static int SortPart(owl::TWindow* window, DWORD part);
    static int SortChiban(owl::TWindow* window, DWORD part);
    static int EditPrj(owl::TWindow* window);
    static int CalcPrj(owl::TWindow* window, int a, int b);
};
