// The building library: the lists of the building database (five columns of
// 40 bytes a row), the record editors and creators, the deleter, and the
// command-line services of the sibling programs DORNEK (drawings) and TREZAN
// (documents). The editors are outside dialogs: here they record their call
// in the host call log and give the scripted result (hostenv::ScriptResult
// with the function's name; 1 when none is scripted).
#pragma once

#include "win/types.h"

struct ZRDB;
class FLMAN;
namespace owl {
class TWindow;
}

// Lists of ZRLIST and ZRLISTCNT.
enum {
    ZRLIST_BUILDINGS = 0,     // ordinary buildings (kind byte 0), main and annexes
    ZRLIST_HOUSE_LANDS = 1,   // site lands of an ordinary building
    ZRLIST_UNIT_LANDS = 2,    // site lands of a divided building
    ZRLIST_ONEBUILDINGS = 3,  // one-buildings (kind byte 1)
    ZRLIST_UNITTYPES = 4,     // unit types (kind byte 3)
    ZRLIST_UNITS = 5,         // units and their attached buildings (kind byte 2)
};
// Size of a list row: five columns of ZRLIST_COLUMN bytes.
constexpr int ZRLIST_COLUMN = 40;
constexpr int ZRLIST_COLUMNS = 5;
constexpr int ZRLIST_SIZE = ZRLIST_COLUMN * ZRLIST_COLUMNS;

extern "C" {
// Fills `text` (ZRLIST_SIZE bytes) with the row's five columns, each a text
// cut to 39 bytes without splitting a character and ended by NUL at
// column x 40. 1 when the row exists; 0 (all columns empty) otherwise.
int ZRLIST(char* text, int row, int listNo, ZRDB* db);
// Rows of a list, in database order; 0 for an unknown list or no database.
int ZRLISTCNT(int listNo, ZRDB* db);

// Record kinds of the editors and the deleter: 0 ordinary building, 1 its
// site land, 2 site land of a divided building, 3 one-building, 4 unit
// type, 5 unit. Each refers to the list of the same number.
int ZRNEW(int col, int row, int kind, ZRDB* db, owl::TWindow* note);
int ZREDIT(int row, int kind, ZRDB* db, owl::TWindow* note);
int ZRCALC(int row, int kind, ZRDB* db, owl::TWindow* note);
int ZRSETPOS(int row, int kind, ZRDB* db, owl::TWindow* note);
int ZRATTR(int row, int kind, ZRDB* db, owl::TWindow* note);
// Deletes the row-th record of the kind's list from the database, with the
// records that belong to it (the units of a one-building, the attached
// buildings of a unit or a main building). 1 when it deleted, 0 when the
// row does not exist or the deletion was refused (scripted result 0).
int ZRDELETE(int row, int kind, ZRDB* db);

// Appends the DORNEK arguments "<code> <row>" to the command line `cmd`
// (a buffer of `size` bytes that holds the prefix, "K " or "KP "). 0, with
// the command line unchanged, without a database, when the result would not
// fit, or when refused (scripted result 0).
int EXECDORNEK_GETCOMMANDLINE(char* cmd, int size, int row, int code, ZRDB* db, owl::TWindow* note);
// Appends the TREZAN arguments "<code> <row> <col>" and, with a document
// list, its list file in double quotes. Results as for DORNEK.
int EXECTREZAN_GETCOMMANDLINE(char* cmd, int size, FLMAN* list, int col, int row, int code, ZRDB* db,
                              owl::TWindow* note);
// The condition, sort and printer dialogs of the building library: outside
// dialogs that record their call and give the scripted result (1 when none
// is scripted). `which` selects the divided (1) or ordinary (0) settings,
// `kind` of the sort the record kind whose order is changed, `doc` of the
// printer settings the drawings (0) or the documents (1).
int ZRSORT(int kind, ZRDB* db, owl::TWindow* note);
int ZRPRINTERJKN(int doc, owl::TWindow* note);
int ZRCALCJKN(ZRDB* db, owl::TWindow* note);
int ZRTITLEJKN(int which, ZRDB* db, owl::TWindow* note);
int ZRZTITLEJKN(int which, ZRDB* db, owl::TWindow* note);
int ZRPLACEJKN(int which, ZRDB* db, owl::TWindow* note);
int ZRTATEMONOJKN(int which, ZRDB* db, owl::TWindow* note);
int ZRHEIMENJKN(int which, ZRDB* db, owl::TWindow* note);
int ZRQSEKIJKN(ZRDB* db, owl::TWindow* note);
int ZRLNDJKN(int which, ZRDB* db, owl::TWindow* note);
// The building-information print of the building printing library: records
// the call (database, what, from, to) and gives the scripted result.
int ZRPRINTOUT(ZRDB* db, int what, int from, int to, owl::TWindow* note);
}
