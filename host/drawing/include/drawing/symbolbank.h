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

struct SHDBSURVEY {
    uint16_t block = 0;
    uint16_t attr = 0;
    uint16_t classification = 0;
};

class SHDB : public SDB {
public:
    std::vector<SHDBSURVEY>& Survey() { return survey_; }
    // Plot-mark code per mark number (code = mark number + 15 by default).
    std::array<uint16_t, 256>& MarkCodes() { return mark_codes_; }
    SHDB() {
        for (size_t i = 0; i < mark_codes_.size(); ++i) mark_codes_[i] = static_cast<uint16_t>(i + 15);
    }

private:
    std::vector<SHDBSURVEY> survey_;
    std::array<uint16_t, 256> mark_codes_{};
};
