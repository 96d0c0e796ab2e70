// The building database stand-in: records, floors and expressions in memory,
// read from and written to "zrdb.txt" of a binder folder (one record a line,
// tab-separated fields, numbers in the "C" form). Texts holding a tab or a line
// break are refused on writing; a damaged file is refused on reading.
#include "buildingdb/buildingdb.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "win/files.h"
#include "win/winapi.h"

namespace {

constexpr const char* kMagic = "KARVO-ZRDB 1";

std::string Num(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

bool ParseInt(const std::string& s, long& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseDouble(const std::string& s, double& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool Clean(const std::string& s) { return s.find_first_of("\t\r\n") == std::string::npos; }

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

std::string FilePath(const std::string& folder) {
    std::string p = folder;
    if (!p.empty() && p.back() != '\\') p += '\\';
    return p + "zrdb.txt";
}

}  // namespace

bool ZR_FLOOR::GetExprs(ZR_EXPR& out) {
    if (cursor_ >= exprs_.size()) return false;
    out = exprs_[cursor_++];
    return true;
}

short ZR_HOUSE::OrdToNo(short ordinal) const {
    for (size_t i = 0; i < floors.size(); ++i)
        if (floors[i].ordinal == ordinal) return static_cast<short>(i);
    return -1;
}

bool ZR_HOUSE::GetFloorAt(ZR_FLOOR& floor, short no) const {
    floor.exprs_.clear();
    floor.RewindExprs();
    if (no < 0 || static_cast<size_t>(no) >= floors.size()) return false;
    for (double v : floors[no].exprs) floor.exprs_.push_back(ZR_EXPR{v});
    return true;
}

int ZRMAN::Count() const { return static_cast<int>(db_->houses.size()); }

bool ZRMAN::GetHouse(ZR_HOUSE& out) {
    if (cursor_ >= db_->houses.size()) {
        out = ZR_HOUSE{};
        return false;
    }
    out = db_->houses[cursor_++];
    return true;
}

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

double ZrCalcExprs(ZRDB*, const ZR_EXPR& expr, ZR_CALC& calc) {
    ++calc.calls;
    return expr.value;
}

bool ZRDB::Save(const std::string& binderFolder) const {
    std::ostringstream o;
    o << kMagic << "\n";
    for (const ZR_HOUSE& h : houses) {
        o << "H\t" << h.No << '\t' << int(h.Type) << '\t' << int(h.SubType) << '\t' << h.OneBuilding << '\t'
          << h.OwnerUnit << '\t' << h.FloorRef << "\n";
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
    for (const ZrLndDat& l : lands.entries) {
        if (!Clean(l.address)) return false;
        o << "L\t" << l.attr << '\t' << l.chimok << '\t' << Num(l.chiseki) << '\t' << l.right << '\t'
          << l.address << "\n";
    }
    std::error_code made;
    std::filesystem::create_directories(win::MapPath(binderFolder), made);
    const auto path = win::MapPath(FilePath(binderFolder));
    const auto tmp = path.string() + ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << o.str();
        if (!out.flush()) return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

bool ZRDB::Load(const std::string& binderFolder) {
    std::ifstream in(win::MapPath(FilePath(binderFolder)), std::ios::binary);
    if (!in) return false;
    std::string line;
    if (!std::getline(in, line) || line != kMagic) return false;
    std::vector<ZR_HOUSE> hs;
    ZrLndDB ls;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::vector<std::string> f = Split(line);
        if (f[0] == "H" && f.size() == 7) {
            long v[6];
            for (int i = 0; i < 6; ++i)
                if (!ParseInt(f[i + 1], v[i])) return false;
            if (v[1] < 0 || v[1] > 255 || v[2] < 0 || v[2] > 255 || v[3] < -32768 || v[3] > 32767 ||
                v[4] < -32768 || v[4] > 32767 || v[5] < -32768 || v[5] > 32767)
                return false;
            ZR_HOUSE h;
            h.No = static_cast<int>(v[0]);
            h.Type = static_cast<unsigned char>(v[1]);
            h.SubType = static_cast<unsigned char>(v[2]);
            h.OneBuilding = static_cast<short>(v[3]);
            h.OwnerUnit = static_cast<short>(v[4]);
            h.FloorRef = static_cast<short>(v[5]);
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
            if (!ParseInt(f[1], ord) || ord < -10 || ord > 60 || ord == 0) return false;
            ZR_FLOORDATA fl;
            fl.ordinal = static_cast<short>(ord);
            for (size_t i = 2; i < f.size(); ++i) {
                double v;
                if (!ParseDouble(f[i], v)) return false;
                fl.exprs.push_back(v);
            }
            hs.back().floors.push_back(fl);
        } else if (f[0] == "L" && f.size() == 6) {
            ZrLndDat l;
            long a, c, r;
            if (!ParseInt(f[1], a) || !ParseInt(f[2], c) || !ParseDouble(f[3], l.chiseki) ||
                !ParseInt(f[4], r))
                return false;
            if (ls.Num() >= ZrLndDB::kMax) return false;
            l.attr = static_cast<int>(a);
            l.chimok = static_cast<int>(c);
            l.right = static_cast<int>(r);
            l.address = f[5];
            ls.entries.push_back(l);
        } else {
            return false;
        }
    }
    houses = std::move(hs);
    lands = std::move(ls);
    GetMan()->Rewind();
    return true;
}
