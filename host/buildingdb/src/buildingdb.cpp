// The building database stand-in: records, floors and expressions in memory,
// read from and written to "zrdb.txt" of a binder folder (one record a line,
// tab-separated fields, numbers in the "C" form). Texts holding a tab or a line
// break are refused on writing; a damaged file is refused on reading.
#include "buildingdb/buildingdb.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "win/files.h"
#include "win/paths.h"
#include "win/winapi.h"

namespace {

// The first line of every database file; Parse compares the whole first line against it, so any
// extra byte there, a trailing carriage return included, makes the file "not a building database".
constexpr const char* kMagic = "KARVO-ZRDB 1";

// to_chars without a format gives the shortest text that reads back to the same double,
// independent of the locale, so ParseDouble recovers exactly the value Format wrote.
std::string Num(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Accepts only when the whole text is the number: "", " 5", "+5" and "12x" fail, and a value that
// does not fit a long fails with result_out_of_range.
bool ParseInt(const std::string& s, long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseDouble(const std::string& s, double& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Tabs separate fields and line breaks separate records, so a text holding one would be split
// differently when read back.
bool Clean(const std::string& s) { return s.find_first_of("\t\r\n") == std::string::npos; }

// Always gives at least one field, so f[0] is safe in Parse; empty fields are kept, e.g. "a\t\tb"
// gives {"a", "", "b"} and a trailing tab gives an empty last field.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> f;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        f.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return f;
}

std::string FilePath(const std::string& folder) { return win::JoinPath(folder, "zrdb.txt"); }

}  // namespace

// Yields each expression once, in order; after the last it keeps returning false until
// RewindExprs.
bool ZR_FLOOR::GetExprs(ZR_EXPR& out) {
    if (cursor_ >= exprs_.size()) return false;
    out = exprs_[cursor_++];
    return true;
}

// The floor number is the index into floors, found by a linear search, so the first match wins;
// with ordinals -1, 1, 2, ordinal 1 gives 1 and ordinal 3 gives -1.
short ZR_HOUSE::OrdToNo(short ordinal) const {
    for (size_t i = 0; i < floors.size(); ++i)
        if (floors[i].ordinal == ordinal) return static_cast<short>(i);
    return -1;
}

// The floor is emptied and rewound before the range check, so a failed call leaves no expressions
// from an earlier floor.
bool ZR_HOUSE::GetFloorAt(ZR_FLOOR& floor, short no) const {
    floor.exprs_.clear();
    floor.RewindExprs();
    if (no < 0 || static_cast<size_t>(no) >= floors.size()) return false;
    for (double v : floors[no].exprs) floor.exprs_.push_back(ZR_EXPR{v});
    return true;
}

int ZRMAN::Count() const { return static_cast<int>(db_->houses.size()); }

// Past the end, out is reset to a default record, so its No is -1 and RecordNo gives ZR_END; the
// cursor stays at the end until Rewind.
bool ZRMAN::GetHouse(ZR_HOUSE& out) {
    if (cursor_ >= db_->houses.size()) {
        out = ZR_HOUSE{};
        return false;
    }
    out = db_->houses[cursor_++];
    return true;
}

// Linear search by record number; Parse keeps numbers unique, so at most one record matches.
bool ZRMAN::GetHouseAt(ZR_HOUSE& out, int no) const {
    for (const ZR_HOUSE& h : db_->houses)
        if (h.No == no) {
            out = h;
            return true;
        }
    out = ZR_HOUSE{};
    return false;
}

bool ZrLndDB::GetDat(int i, ZrLndDat& out) const {
    if (i < 0 || i >= Num()) return false;
    out = entries[i];
    return true;
}

// The database is not used: the value is the one stored in the expression, and each call is
// counted in calc.
double ZrCalcExprs(ZRDB*, const ZR_EXPR& expr, ZR_CALC& calc) {
    ++calc.calls;
    return expr.value;
}

// A kind byte of 0 puts a NUL at the front; std::string keeps it, so the result is not a C string.
std::string ZR_HOUSE::Bytes() const {
    std::string b;
    b += static_cast<char>(Type);
    b += static_cast<char>(SubType);
    return b + Name;
}

namespace buildingdb {

// Each record's A and F lines follow its H line, because Parse attaches them to the last H read;
// site lands come after all records. out is set only at the end, so a refused text leaves it
// unchanged.
bool Format(const ZRDB& db, std::string& out) {
    std::ostringstream o;
    o << kMagic << "\n";
    for (const ZR_HOUSE& h : db.houses) {
        if (!Clean(h.Name)) return false;
        // The bytes are widened to int so they are written as numbers, not as characters.
        o << "H\t" << h.No << '\t' << int(h.Type) << '\t' << int(h.SubType) << '\t' << h.OneBuilding << '\t'
          << h.OwnerUnit << '\t' << h.FloorRef << '\t' << h.Name << "\n";
        if (h.hasAttr) {
            const ZR_ATTR& a = h.attr;
            for (const std::string* s :
                 {&a.houseNo, &a.name, &a.kind, &a.structure[0], &a.structure[1], &a.structure[2]})
                if (!Clean(*s)) return false;
            o << "A\t" << a.houseNo << '\t' << a.name << '\t' << a.kind << '\t' << a.structure[0] << '\t'
              << a.structure[1] << '\t' << a.structure[2] << "\n";
        }
        for (const ZR_FLOORDATA& f : h.floors) {
            o << "F\t" << f.ordinal;
            for (double v : f.exprs) o << '\t' << Num(v);
            o << "\n";
        }
    }
    for (const ZrLndDat& l : db.lands.entries) {
        if (!Clean(l.address)) return false;
        o << "L\t" << l.attr << '\t' << l.chimok << '\t' << Num(l.chiseki) << '\t' << l.right << '\t'
          << l.address << "\n";
    }
    out = o.str();
    return true;
}

// The outputs are cleared first and filled only on success, so a damaged file always leaves them
// empty.
bool Parse(std::string_view bytes, std::vector<ZR_HOUSE>& houses, ZrLndDB& lands, std::string* error) {
    houses.clear();
    lands.entries.clear();
    std::vector<ZR_HOUSE> hs;
    ZrLndDB ls;
    std::set<long> numbers;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        // A last line without a newline is still read; a final newline ends the loop without
        // adding an empty line.
        if (end == std::string_view::npos) end = bytes.size();
        std::string line(bytes.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        if (lineNo == 1) {
            if (line != kMagic) return fail("not a building database");
            continue;
        }
        if (line.empty()) continue;
        if (line.find('\r') != std::string::npos) return fail("carriage return in a line");
        const std::vector<std::string> f = Split(line);
        // Format always writes 8 fields (an empty name leaves a trailing tab); 7 fields are also
        // accepted and read as an empty name.
        if (f[0] == "H" && (f.size() == 7 || f.size() == 8)) {
            long v[6];
            for (int i = 0; i < 6; ++i)
                if (!ParseInt(f[i + 1], v[i])) return fail("bad number");
            // ZR_END marks the end of an iteration, so 0xFFFF can never be a stored record number.
            if (v[0] < 0 || v[0] >= ZR_END) return fail("record number outside 0-65534");
            if (!numbers.insert(v[0]).second) return fail("record number used twice");
            // The ranges match unsigned char and short, so the casts below cannot change a value.
            if (v[1] < 0 || v[1] > 255 || v[2] < 0 || v[2] > 255 || v[3] < -32768 || v[3] > 32767 ||
                v[4] < -32768 || v[4] > 32767 || v[5] < -32768 || v[5] > 32767)
                return fail("value out of range");
            ZR_HOUSE h;
            h.No = static_cast<int>(v[0]);
            h.Type = static_cast<unsigned char>(v[1]);
            h.SubType = static_cast<unsigned char>(v[2]);
            h.OneBuilding = static_cast<short>(v[3]);
            h.OwnerUnit = static_cast<short>(v[4]);
            h.FloorRef = static_cast<short>(v[5]);
            if (f.size() == 8) h.Name = f[7];
            hs.push_back(h);
        } else if (f[0] == "A" && f.size() == 7 && !hs.empty()) {
            ZR_ATTR& a = hs.back().attr;
            hs.back().hasAttr = true;
            a.houseNo = f[1];
            a.name = f[2];
            a.kind = f[3];
            for (int i = 0; i < 3; ++i) a.structure[i] = f[4 + i];
        } else if (f[0] == "F" && f.size() >= 2 && !hs.empty()) {
            long ord;
            // Ordinals -10 to -1 are basements and 1 to 60 floors; 0 is not a floor.
            if (!ParseInt(f[1], ord) || ord < -10 || ord > 60 || ord == 0) return fail("bad floor ordinal");
            ZR_FLOORDATA fl;
            fl.ordinal = static_cast<short>(ord);
            for (size_t i = 2; i < f.size(); ++i) {
                double v;
                if (!ParseDouble(f[i], v)) return fail("bad expression value");
                fl.exprs.push_back(v);
            }
            hs.back().floors.push_back(fl);
        } else if (f[0] == "L" && f.size() == 6) {
            ZrLndDat l;
            long a, c, r;
            if (!ParseInt(f[1], a) || !ParseInt(f[2], c) || !ParseDouble(f[3], l.chiseki) ||
                !ParseInt(f[4], r))
                return fail("bad site-land value");
            // long may be wider than int, so the values are checked before the casts.
            if (a < INT_MIN || a > INT_MAX || c < INT_MIN || c > INT_MAX || r < INT_MIN || r > INT_MAX)
                return fail("site-land value out of range");
            if (ls.Num() >= ZrLndDB::kMax) return fail("more than 255 site lands");
            l.attr = static_cast<int>(a);
            l.chimok = static_cast<int>(c);
            l.right = static_cast<int>(r);
            l.address = f[5];
            ls.entries.push_back(l);
        } else {
            return fail("unknown line");
        }
    }
    // Only an empty input reaches here with no line read; a file holding just the first line is a
    // valid empty database.
    if (lineNo == 0) return fail("empty file");
    houses = std::move(hs);
    lands = std::move(ls);
    return true;
}

}  // namespace buildingdb

// Format runs first so a refused text writes nothing; a failure to make the folder is ignored here
// and shows up as a failed write.
bool ZRDB::Save(const std::string& binderFolder) const {
    std::string bytes;
    if (!buildingdb::Format(*this, bytes)) return false;
    std::error_code made;
    std::filesystem::create_directories(win::MapPath(binderFolder), made);
    return win::WriteFileAtomic(FilePath(binderFolder), bytes);
}

// On a read or parse failure the database keeps its records; on success the record manager starts
// again from the first record.
bool ZRDB::Load(const std::string& binderFolder) {
    std::string bytes;
    if (!win::ReadWholeFile(FilePath(binderFolder), bytes)) return false;
    std::vector<ZR_HOUSE> hs;
    ZrLndDB ls;
    if (!buildingdb::Parse(bytes, hs, ls)) return false;
    houses = std::move(hs);
    lands = std::move(ls);
    GetMan()->Rewind();
    return true;
}
