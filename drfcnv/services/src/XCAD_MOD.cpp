// Module XCAD_MOD: typed values read from a draft's mode block through the
// draft database, with the block's scaling (tenths, hundredths), limits and
// defaults; and the pen-count setter. No state of its own.
#include "drfcnv/xcad_mod.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "draftdb/draftdb.h"

namespace {

// The fallback angle used by both arrow getters, whether the stored angle is unset or the arrow
// index is out of range.
constexpr double kDefaultArrowAngle = 0.26179938779914946;  // 15 degrees

using Block = std::array<uint8_t, MAXDATA>;

// The block is value-initialised before GET_MODE_INF fills it, so any byte the read leaves
// untouched reads as zero; every getter below rereads the whole block, and nothing is cached
// between calls.
Block Read(DBCB& cb) {
    Block b{};
    GET_MODE_INF(cb, 0, b.data(), MAXDATA);
    return b;
}

template <typename T>
T At(const Block& b, size_t offset) {
    T v{};
    // memcpy reads a value at any offset, including odd ones such as 805, in host byte order;
    // offset plus the size must stay within MAXDATA.
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

int16_t I16(const Block& b, size_t offset) { return At<int16_t>(b, offset); }
int8_t I8(const Block& b, size_t offset) { return At<int8_t>(b, offset); }
// Only a byte of exactly 1 counts as set: a 2 or 0xFF reads as false.
bool IsOne(const Block& b, size_t offset) { return b[offset] == 1; }

// A real whose 8 bytes are all zero or all blanks counts as unset.
bool Unset(const Block& b, size_t offset) {
    bool zero = true, blank = true;
    for (size_t i = 0; i < 8; ++i) {
        zero = zero && b[offset + i] == 0;
        blank = blank && b[offset + i] == ' ';
    }
    // Both flags start true and any other byte clears them, so a mix of zero and blank bytes
    // counts as a set value.
    return zero || blank;
}

void SetText(pstr80& p, const uint8_t* src, size_t n) {
    p = pstr80{};
    // The length is capped at the capacity of p.text, and p is cleared first so no old text
    // survives.
    p.len = static_cast<uint8_t>(std::min<size_t>(n, sizeof p.text));
    std::memcpy(p.text, src, p.len);
}

// Front and back text blocks: flag byte, length, 20 characters.
void DimText(const Block& b, size_t offset, uint8_t& flag, pstr80& text) {
    // The length byte is signed, so 0x80 and above read as negative and clamp to 0; a length of 25
    // becomes 20.
    int len = std::clamp<int>(I8(b, offset + 1), 0, 20);
    // The flag is 1 only when the flag byte is exactly 1 and the text is not empty.
    flag = (b[offset] == 1 && len > 0) ? 1 : 0;
    SetText(text, b.data() + offset + 2, static_cast<size_t>(len));
}

// Six characters with trailing blanks removed.
void ShortText(const Block& b, size_t offset, pstr80& text) {
    // For "AB    " this gives n = 2; six blanks give an empty text.
    size_t n = 6;
    while (n > 0 && b[offset + n - 1] == ' ') --n;
    SetText(text, b.data() + offset, n);
}

}  // namespace

void XCAD_GETARROWANGLE(DBCB& cb, double& angle) {
    Block b = Read(cb);
    angle = Unset(b, 896) ? kDefaultArrowAngle : At<double>(b, 896);
}

void XCAD_GETARROWSIZE(DBCB& cb, int32_t index, double& size, double& angle) {
    Block b = Read(cb);
    // The count is capped at 18, matching 18 sizes at 1540..1575 and 18 doubles at 1580..1723; a
    // count of 0 sends every index to the defaults.
    int count = std::min<int>(b[1538], 18);
    if (index >= 0 && index <= count - 1) {
        // Sizes are held in hundredths: 250 reads as 2.5.
        size = I16(b, 1540 + 2 * static_cast<size_t>(index)) / 100.0;
        angle = At<double>(b, 1580 + 8 * static_cast<size_t>(index));
    } else {
        size = 3.0;
        angle = kDefaultArrowAngle;
    }
}

void XCAD_GETMODELAYER(DBCB& cb, int32_t& layer) { layer = I16(Read(cb), 512); }

void XCAD_GETCURLAYER(DBCB& cb, int32_t& layer) {
    Block b = Read(cb);
    // A nonzero word at offset 4 forces layer 0; otherwise this is the mode layer from offset 512.
    layer = I16(b, 4) != 0 ? 0 : I16(b, 512);
}

void XCAD_GETCURPEN(DBCB& cb, int32_t& pen) { pen = I16(Read(cb), 544); }
void XCAD_GETCURFONT(DBCB& cb, int32_t& font) { font = I16(Read(cb), 640); }
bool XCAD_ISEXFONT(DBCB& cb) { return I16(Read(cb), 688) == 1; }
void XCAD_GETCUREXFONT(DBCB& cb, int32_t& font) { font = I16(Read(cb), 690); }

void XCAD_GETLINEPITCH(DBCB& cb, int32_t kind, double& p1, double& p2, double& p3) {
    Block b = Read(cb);
    // Zeroing first means kinds outside 2..5 return all zeros, and kind 2 leaves p3 at 0.
    p1 = p2 = p3 = 0;
    switch (kind) {
    // Pitches are held in tenths, each as consecutive int16 values from offset 576: 25 reads as
    // 2.5.
    case 2: p1 = I16(b, 576) / 10.0, p2 = I16(b, 578) / 10.0; break;
    case 3: p1 = I16(b, 580) / 10.0, p2 = I16(b, 582) / 10.0, p3 = I16(b, 584) / 10.0; break;
    case 4: p1 = I16(b, 586) / 10.0, p2 = I16(b, 588) / 10.0, p3 = I16(b, 590) / 10.0; break;
    case 5: p1 = I16(b, 592) / 10.0, p2 = I16(b, 594) / 10.0, p3 = I16(b, 596) / 10.0; break;
    default: break;
    }
}

void XCAD_GETDIMMODE(DBCB& cb, dim_mode_rec& mode) {
    Block b = Read(cb);
    mode = dim_mode_rec{};
    dim_mode1_rec& m = mode.mode1;
    m.dimens_put = IsOne(b, 784);
    m.dim_arrow = {I16(b, 768), I16(b, 770), I16(b, 774) / 10.0, I16(b, 776) / 10.0, IsOne(b, 778)};
    m.direc = IsOne(b, 785);
    m.write_way = I8(b, 780);
    m.len_unit = {IsOne(b, 786), I8(b, 788), IsOne(b, 787), I8(b, 789)};
    m.round = At<double>(b, 796);
    m.ang_unit = {IsOne(b, 790), I8(b, 791), I8(b, 792)};
    m.dim_zero = IsOne(b, 794);
    DimText(b, 816, m.dim_str.front_flg, m.dim_str.front_str);
    DimText(b, 838, m.dim_str.back_flg, m.dim_str.back_str);
    m.tick = {IsOne(b, 804), I16(b, 805) / 10.0};
    int16_t cent = I16(b, 862);
    // The sign carries the flag and the magnitude the size: -15 gives flag 0 and 1.5, 15 gives
    // flag 1 and 1.5, and 0 gives 0 and 0.
    m.cent = {static_cast<uint8_t>(cent > 0), std::abs(cent) / 10.0};
    m.assist = {IsOne(b, 779), At<double>(b, 808)};
    // These flags take any nonzero byte, unlike IsOne, which needs exactly 1.
    m.error.plus_flg = b[864] != 0;
    ShortText(b, 865, m.error.plus_str);
    m.error.mins_flg = b[871] != 0;
    ShortText(b, 872, m.error.mins_str);
    m.error.str_high = I16(b, 878) / 10.0;
    mode.mode2 = {I16(b, 880) / 10.0, I16(b, 882) / 10.0, I16(b, 884) / 10.0, I16(b, 886) / 10.0,
                  I16(b, 888) / 10.0, I16(b, 890) / 10.0, I16(b, 892) / 10.0};
}

void XCAD_GETPENCOUNT(DBCB& cb, int32_t& count) {
    int16_t v = I16(Read(cb), 1536);
    // Only 10, 16, 32 and 256 are accepted; anything else, including the 0 of an unfilled block,
    // reads as 10.
    count = (v == 10 || v == 16 || v == 32 || v == 256) ? v : 10;
}

void XCAD_SETPENCOUNT(DBCB& cb, int32_t count) {
    // The setter applies the same rule, so the stored value is always one the getter accepts; only
    // the two bytes at 1536 are written.
    int16_t v = (count == 10 || count == 16 || count == 32 || count == 256) ? static_cast<int16_t>(count) : 10;
    PUT_MODE_INF(cb, 1536, &v, sizeof v);
}
