// The host's symbol databases: SDB (per symbol 0-255 its definition block and
// extent in thousandths, plot marks, special-line entries, division blocks) and
// the type-2 database SHDB, which also serves as an SDB. In memory only.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "drawing/planegeom.h"

class DEM;

struct SDBEXTENT {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // thousandths
};

struct SDBDIVBLK {
    uint8_t mtrx_no = 0;
    uint16_t page = 0;
    uint16_t area = 0;
};

class SDB {
public:
    virtual ~SDB() = default;
    std::array<SDBEXTENT, 256>& Extents() { return ext_; }
    const std::array<SDBEXTENT, 256>& Extents() const { return ext_; }
    std::array<uint16_t, 256>& DefBlocks() { return defblk_; }
    // Plot-mark number of a definition block (0 = none).
    uint16_t BlkToMk(uint16_t blk) const;
    void SetMk(uint16_t blk, uint16_t mark) { marks_[blk] = mark; }
    const std::string& NameFile() const { return name_file_; }
    void NameFile(const std::string& n) { name_file_ = n; }

    // Registers a division block of a page area; returns 1.
    int AddDivBlk(int kind, uint8_t mtrx_no, uint16_t page, uint16_t area, DEM* dem, int a, int b);
    const std::vector<SDBDIVBLK>& DivBlocks() const { return div_; }

    // Special lines known to the special-line maker: code -> extent (mm).
    std::map<int, RECTX>& SlnTable() { return sln_; }
    const std::map<int, RECTX>& SlnTable() const { return sln_; }

private:
    std::array<SDBEXTENT, 256> ext_{};
    std::array<uint16_t, 256> defblk_{};
    std::map<uint16_t, uint16_t> marks_;
    std::string name_file_ = "SDB.SLN";
    std::vector<SDBDIVBLK> div_;
    std::map<int, RECTX> sln_;
};

// A stored survey coordinate as the coordinate manager hands it out: X, Y, Z
// and the point name (at most 19 bytes, NUL-terminated).
struct ZAHYOU_REC {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    char name[20] = {};
};

// The survey database's coordinate manager: point numbers 0 to 63999, each
// holding a stored coordinate or nothing.
class ZAHYOU_MNG {
public:
    static constexpr uint16_t kNumbers = 64000;
    static constexpr uint16_t kNone = 0xFFFF;
    // Nonzero when the number holds a stored coordinate (then copied to rec).
    int Get(uint16_t number, ZAHYOU_REC* rec) const;
    // The nearest stored coordinate within `distance` (coordinate units) of p,
    // the lowest number on a tie; kNone when there is none.
    uint16_t Srch(const PT& p, double distance) const;
    // Stores a coordinate; the name is cut to 19 bytes at a whole character.
    // False for a number outside 0-63999.
    bool Set(uint16_t number, double x, double y, double z, const std::string& name);
    void Clear() { points_.clear(); }
    size_t Count() const { return points_.size(); }

private:
    std::map<uint16_t, ZAHYOU_REC> points_;
};

struct SHDBSURVEY {
    uint16_t block = 0;
    uint16_t attr = 0;
    uint16_t classification = 0;
};

class SHDB : public SDB {
public:
    std::vector<SHDBSURVEY>& Survey() { return survey_; }
    // The coordinate manager of the stored survey points.
    ZAHYOU_MNG& Zahyou() { return zahyou_; }
    const ZAHYOU_MNG& Zahyou() const { return zahyou_; }
    // Plot-mark code per mark number (code = mark number + 15 by default).
    std::array<uint16_t, 256>& MarkCodes() { return mark_codes_; }
    SHDB() {
        for (size_t i = 0; i < mark_codes_.size(); ++i) mark_codes_[i] = static_cast<uint16_t>(i + 15);
    }

private:
    std::vector<SHDBSURVEY> survey_;
    ZAHYOU_MNG zahyou_;
    std::array<uint16_t, 256> mark_codes_{};
};
