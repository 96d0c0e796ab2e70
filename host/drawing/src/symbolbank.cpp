// Symbol database look-ups and the division-block register. Symbol
// definitions themselves live in the element store, not here.
#include "drawing/symbolbank.h"

// Returns the mark number SetMk stored for the block, or 0 when there is none, so 0 also means "no
// mark".
uint16_t SDB::BlkToMk(uint16_t blk) const {
    auto it = marks_.find(blk);
    return it == marks_.end() ? 0 : it->second;
}

// Only mtrx_no, page and area are kept. A duplicate entry is appended again, and the result is
// always 1.
int SDB::AddDivBlk(int, uint8_t mtrx_no, uint16_t page, uint16_t area, DEM*, int, int) {
    div_.push_back(SDBDIVBLK{mtrx_no, page, area});
    return 1;
}

namespace {

// Shift JIS lead-byte ranges: a byte here starts a two-byte character.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

int ZAHYOU_MNG::Get(uint16_t number, ZAHYOU_REC* rec) const {
    const auto it = points_.find(number);
    if (it == points_.end()) return 0;
    // rec may be null to test only whether the number exists.
    if (rec) *rec = it->second;
    return 1;
}

// Returns the nearest point within distance, with the bound inclusive, or kNone. On a tie the
// first point met in iteration order wins, because a later one must be strictly closer.
uint16_t ZAHYOU_MNG::Srch(const PT& p, double distance) const {
    uint16_t best = kNone;
    double best_d = distance;
    for (const auto& [n, r] : points_) {
        const double d = F_LENGTH(p, PT(r.x, r.y));
        if (d <= best_d && (best == kNone || d < best_d)) {
            best = n;
            best_d = d;
        }
    }
    return best;
}

bool ZAHYOU_MNG::Set(uint16_t number, double x, double y, double z, const std::string& name) {
    // Numbers from kNumbers upward are rejected. A valid number replaces any record already stored
    // under it.
    if (number >= kNumbers) return false;
    ZAHYOU_REC rec;
    rec.x = x;
    rec.y = y;
    rec.z = z;
    size_t n = 0;
    // Copies the name up to an embedded NUL, cut at whole characters so that it fits rec.name with
    // its terminator. A lead byte whose trail byte would not fit, or is missing, is dropped.
    while (n < name.size() && name[n] != '\0') {
        const size_t len = IsLeadByte(static_cast<unsigned char>(name[n])) ? 2 : 1;
        if (n + len > sizeof rec.name - 1 || n + len > name.size()) break;
        n += len;
    }
    name.copy(rec.name, n);
    rec.name[n] = '\0';
    points_[number] = rec;
    return true;
}
