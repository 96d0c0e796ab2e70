// The building library stand-in: the lists are views of the building
// database in database order (one list per kind byte, the site lands for
// the two site-land lists), the editors record their call, the deleter
// really deletes, and the command-line services append their arguments.
#include "buildingops.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "buildingdb/buildingdb.h"
#include "doclist.h"
#include "hostenv/control.h"
#include "win/sjis.h"

namespace {

// Both site-land lists read the same `db->lands`, so they show the same rows.
bool IsSiteLandList(int listNo) { return listNo == ZRLIST_HOUSE_LANDS || listNo == ZRLIST_UNIT_LANDS; }

// The kind byte of the records of a building list; -1 for the site-land
// lists and unknown lists.
int KindByteOfList(int listNo) {
    switch (listNo) {
        case ZRLIST_BUILDINGS:
            return ZR_KIND_BUILDING;
        case ZRLIST_ONEBUILDINGS:
            return ZR_KIND_ONEBUILDING;
        case ZRLIST_UNITTYPES:
            return ZR_KIND_UNITTYPE;
        case ZRLIST_UNITS:
            return ZR_KIND_UNIT;
        default:
            return -1;
    }
}

// Indexes into db->houses of a building list's rows.
std::vector<size_t> ListRecords(int listNo, const ZRDB* db) {
    std::vector<size_t> rows;
    const int kind = KindByteOfList(listNo);
    // A null database or a list that is not a building list gives no rows.
    if (!db || kind < 0) return rows;
    // Row r of a list is the r-th record of its kind byte in database order.
    for (size_t i = 0; i < db->houses.size(); ++i)
        if (db->houses[i].Type == kind) rows.push_back(i);
    return rows;
}

// Adds every expression value of every floor and formats the result with two decimals. For the
// sample one-building, 40.5 + 120.25 + 90.0 + 205.104 = 455.854, which gives "455.85".
std::string Area(const ZR_HOUSE& h) {
    double sum = 0;
    for (const ZR_FLOORDATA& f : h.floors)
        for (double v : f.exprs) sum += v;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", sum);
    return buf;
}

// Missing attributes give empty texts. Only list 5 reaches the default case, because `ZRLIST`
// returns before this for any list with no rows.
std::vector<std::string> RecordColumns(int listNo, const ZR_HOUSE& h) {
    const ZR_ATTR* a = h.GetAttr();
    const std::string kind = a ? a->kind : std::string();
    const std::string structure = a ? a->structure[0] : std::string();
    switch (listNo) {
        case ZRLIST_BUILDINGS:
            return {h.Name, h.SubType == 0 ? "主建物" : "附属建物", kind, structure, Area(h)};
        case ZRLIST_ONEBUILDINGS:
            return {h.Name, structure, a ? a->structure[2] : std::string(), Area(h), ""};
        case ZRLIST_UNITTYPES:
            return {h.Name, kind, structure, Area(h), ""};
        default:  // units
            return {h.Name, h.SubType == 0 ? "専有部分" : "附属建物", a ? a->houseNo : std::string(), kind,
                    Area(h)};
    }
}

std::vector<std::string> LandColumns(const ZrLndDat& l) {
    char area[64];
    std::snprintf(area, sizeof area, "%.2f", l.Chiseki());
    // The last two columns are empty.
    return {l.address, area, l.Attr() ? "敷地" : "敷地外", "", ""};
}

// Logs the call first, then answers the scripted result for `name`, or 1 when none is scripted.
int Recorded(const char* name, std::vector<std::string> args) {
    hostenv::RecordCall(name, std::move(args));
    return hostenv::ScriptedResult(name, 1);
}

int Editor(const char* name, int row, int kind, ZRDB* db) {
    return Recorded(name, {std::to_string(row), std::to_string(kind), db ? "db" : "null"});
}

// Appends `args` to the command line when it fits.
int Append(char* cmd, int size, const std::string& args) {
    // Refuses a null buffer or a non-positive size.
    if (!cmd || size <= 0) return 0;
    const size_t have = ::strnlen(cmd, static_cast<size_t>(size));
    // The buffer must already hold a NUL within `size`, and the result plus its NUL must fit. For
    // example, with size 8 and "K ", appending "5 3" needs 2+3+1=6 bytes and fits, while "12 345"
    // needs 9 and is refused.
    if (have == static_cast<size_t>(size) || have + args.size() + 1 > static_cast<size_t>(size)) return 0;
    std::memcpy(cmd + have, args.c_str(), args.size() + 1);
    return 1;
}

}  // namespace

extern "C" int ZRLIST(char* text, int row, int listNo, ZRDB* db) {
    if (!text) return 0;
    // The whole row is cleared first, so unused columns and a row that is not found read empty.
    // Cutting each column to 39 bytes leaves the cleared 40th byte as its NUL.
    std::memset(text, 0, ZRLIST_SIZE);
    std::vector<std::string> cols;
    // With a null database this branch is skipped, and `ListRecords` in the else branch gives no
    // rows, so `db` is never read.
    if (db && IsSiteLandList(listNo)) {
        ZrLndDat l;
        if (!db->lands.GetDat(row, l)) return 0;
        cols = LandColumns(l);
    } else {
        const std::vector<size_t> rows = ListRecords(listNo, db);
        if (row < 0 || static_cast<size_t>(row) >= rows.size()) return 0;
        cols = RecordColumns(listNo, db->houses[rows[static_cast<size_t>(row)]]);
    }
    // Lists with fewer than five texts leave the remaining columns empty.
    for (int c = 0; c < ZRLIST_COLUMNS && c < static_cast<int>(cols.size()); ++c) {
        const std::string cut = sjis::Cut(cols[static_cast<size_t>(c)], ZRLIST_COLUMN - 1);
        std::memcpy(text + c * ZRLIST_COLUMN, cut.data(), cut.size());
    }
    return 1;
}

extern "C" int ZRLISTCNT(int listNo, ZRDB* db) {
    if (!db) return 0;
    if (IsSiteLandList(listNo)) return db->lands.Num();
    return static_cast<int>(ListRecords(listNo, db).size());
}

extern "C" int ZRNEW(int col, int row, int kind, ZRDB* db, owl::TWindow*) {
    return Recorded("ZRNEW",
                    {std::to_string(col), std::to_string(row), std::to_string(kind), db ? "db" : "null"});
}
extern "C" int ZREDIT(int row, int kind, ZRDB* db, owl::TWindow*) { return Editor("ZREDIT", row, kind, db); }
extern "C" int ZRCALC(int row, int kind, ZRDB* db, owl::TWindow*) { return Editor("ZRCALC", row, kind, db); }
extern "C" int ZRSETPOS(int row, int kind, ZRDB* db, owl::TWindow*) {
    return Editor("ZRSETPOS", row, kind, db);
}
extern "C" int ZRATTR(int row, int kind, ZRDB* db, owl::TWindow*) { return Editor("ZRATTR", row, kind, db); }

extern "C" int ZRDELETE(int row, int kind, ZRDB* db) {
    // The call is logged before any check, so refused or failed deletions are still recorded.
    hostenv::RecordCall("ZRDELETE", {std::to_string(row), std::to_string(kind), db ? "db" : "null"});
    if (!db || hostenv::ScriptedResult("ZRDELETE", 1) == 0) return 0;
    if (IsSiteLandList(kind)) {
        if (row < 0 || row >= db->lands.Num()) return 0;
        // Erasing shifts the later lands down one row.
        db->lands.entries.erase(db->lands.entries.begin() + row);
        return 1;
    }
    const std::vector<size_t> rows = ListRecords(kind, db);
    if (row < 0 || static_cast<size_t>(row) >= rows.size()) return 0;
    // The record and, repeatedly, every record that belongs to one deleted.
    std::set<int> gone{db->houses[rows[static_cast<size_t>(row)]].No};
    // Passes repeat until one adds nothing, so dependents of dependents are caught whatever their
    // order. For example, deleting unit 2 of the sample takes annexes 3 and 4 through their
    // `OwnerUnit` 2.
    for (bool grew = true; grew;) {
        grew = false;
        for (const ZR_HOUSE& h : db->houses)
            if (!gone.count(h.No) && (gone.count(h.OneBuilding) || gone.count(h.OwnerUnit)))
                grew = gone.insert(h.No).second || grew;
    }
    std::vector<ZR_HOUSE> kept;
    for (ZR_HOUSE& h : db->houses) {
        if (gone.count(h.No)) continue;
        // A kept record whose floors were on a deleted record is pointed back at its own floors.
        if (gone.count(h.FloorRef)) h.FloorRef = static_cast<short>(h.No);
        kept.push_back(std::move(h));
    }
    db->houses = std::move(kept);
    // Rewinding makes the next walk through the manager start over on the new list.
    db->GetMan()->Rewind();
    return 1;
}

extern "C" int EXECDORNEK_GETCOMMANDLINE(char* cmd, int size, int row, int code, ZRDB* db, owl::TWindow*) {
    // The incoming command line is read up to `size` bytes even without a NUL; a non-positive size
    // records it as empty.
    hostenv::RecordCall("EXECDORNEK_GETCOMMANDLINE",
                        {cmd ? std::string(cmd, ::strnlen(cmd, size > 0 ? size : 0)) : "",
                         std::to_string(row), std::to_string(code)});
    if (!db || hostenv::ScriptedResult("EXECDORNEK_GETCOMMANDLINE", 1) == 0) return 0;
    // For example, "K " with code 3 and row 7 becomes "K 3 7".
    return Append(cmd, size, std::to_string(code) + " " + std::to_string(row));
}

extern "C" int EXECTREZAN_GETCOMMANDLINE(char* cmd, int size, FLMAN* list, int col, int row, int code,
                                         ZRDB* db, owl::TWindow*) {
    hostenv::RecordCall(
        "EXECTREZAN_GETCOMMANDLINE",
        {cmd ? std::string(cmd, ::strnlen(cmd, size > 0 ? size : 0)) : "", list ? list->Path() : "",
         std::to_string(col), std::to_string(row), std::to_string(code)});
    if (!db || hostenv::ScriptedResult("EXECTREZAN_GETCOMMANDLINE", 1) == 0) return 0;
    std::string args = std::to_string(code) + " " + std::to_string(row) + " " + std::to_string(col);
    // The list path is quoted so a path with spaces stays one argument. For example, "KP ", code
    // 1, row 2, column 0 gives `KP 1 2 0 "<path>"`.
    if (list) args += " \"" + list->Path() + "\"";
    return Append(cmd, size, args);
}

namespace {

const char* DbArg(const ZRDB* db) { return db ? "db" : "null"; }

// Logs `which` and whether a database was given, then answers the scripted result.
int Setting(const char* name, int which, ZRDB* db) { return Recorded(name, {std::to_string(which), DbArg(db)}); }

}  // namespace

// The sort's kind is logged in the `which` position.
extern "C" int ZRSORT(int kind, ZRDB* db, owl::TWindow*) { return Setting("ZRSORT", kind, db); }
extern "C" int ZRPRINTERJKN(int doc, owl::TWindow*) { return Recorded("ZRPRINTERJKN", {std::to_string(doc)}); }
extern "C" int ZRCALCJKN(ZRDB* db, owl::TWindow*) { return Recorded("ZRCALCJKN", {DbArg(db)}); }
extern "C" int ZRTITLEJKN(int which, ZRDB* db, owl::TWindow*) { return Setting("ZRTITLEJKN", which, db); }
extern "C" int ZRZTITLEJKN(int which, ZRDB* db, owl::TWindow*) { return Setting("ZRZTITLEJKN", which, db); }
extern "C" int ZRPLACEJKN(int which, ZRDB* db, owl::TWindow*) { return Setting("ZRPLACEJKN", which, db); }
extern "C" int ZRTATEMONOJKN(int which, ZRDB* db, owl::TWindow*) { return Setting("ZRTATEMONOJKN", which, db); }
extern "C" int ZRHEIMENJKN(int which, ZRDB* db, owl::TWindow*) { return Setting("ZRHEIMENJKN", which, db); }
extern "C" int ZRQSEKIJKN(ZRDB* db, owl::TWindow*) { return Recorded("ZRQSEKIJKN", {DbArg(db)}); }
extern "C" int ZRLNDJKN(int which, ZRDB* db, owl::TWindow*) { return Setting("ZRLNDJKN", which, db); }
extern "C" int ZRPRINTOUT(ZRDB* db, int what, int from, int to, owl::TWindow*) {
    return Recorded("ZRPRINTOUT", {DbArg(db), std::to_string(what), std::to_string(from), std::to_string(to)});
}
