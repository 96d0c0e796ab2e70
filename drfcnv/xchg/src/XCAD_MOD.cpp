// Module XCAD_MOD: typed values from the draft's mode-information block, with
// their scaling, limits and defaults. Reads and writes only through
// GET_MODE_INF/PUT_MODE_INF; a block that cannot be read gives zeros.
#include <algorithm>
#include <cstring>

#include "draftdb/draftdb.h"
#include "drfcnv/xcad_mod.h"

namespace {

int16_t I16(DBCB& cb, int32_t offset) {
    int16_t v = 0;
    GET_MODE_INF(cb, offset, &v, 2);
    return v;
}

uint8_t U8(DBCB& cb, int32_t offset) {
    uint8_t v = 0;
    GET_MODE_INF(cb, offset, &v, 1);
    return v;
}

// Takes the same byte as signed, so 0xFF reads as -1.
int8_t I8(DBCB& cb, int32_t offset) { return static_cast<int8_t>(U8(cb, offset)); }

double Real(DBCB& cb, int32_t offset) {
    double v = 0;
    GET_MODE_INF(cb, offset, &v, 8);
    return v;
}

// An angle whose eight bytes are all zero or all blanks was never set.
bool AngleUnset(DBCB& cb, int32_t offset) {
    // Tests the raw bytes rather than the double, so a stored angle of 0.0 also counts as unset.
    unsigned char b[8] = {};
    GET_MODE_INF(cb, offset, b, 8);
    return std::all_of(b, b + 8, [](unsigned char c) { return c == 0; }) ||
           std::all_of(b, b + 8, [](unsigned char c) { return c == ' '; });
}

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A front or back text block: flag byte, length, 20 characters. A stored
// length outside 0..20 is taken as 20 or 0 so the text never leaves its block.
void DimText(DBCB& cb, int32_t offset, bool& flg, std::string& text) {
    unsigned char b[22] = {};
    GET_MODE_INF(cb, offset, b, 22);
    // The length byte is signed: a stored 25 becomes 20, and a byte of 128 or more is negative and
    // becomes 0. The flag is set only when the flag byte is 1 and the text is not empty.
    int len = std::clamp<int>(static_cast<int8_t>(b[1]), 0, 20);
    flg = b[0] == 1 && len > 0;
    text.assign(reinterpret_cast<const char*>(b + 2), static_cast<size_t>(len));
}

// Only these four pen counts are accepted; the getter and the setter both use 10 for any other
// value.
bool ValidPenCount(int32_t n) { return n == 10 || n == 16 || n == 32 || n == 256; }

}  // namespace

void XCAD_GETARROWANGLE(DBCB& cb, double& angle) {
    angle = AngleUnset(cb, 896) ? XCAD_DEFAULT_ARROW_ANGLE : Real(cb, 896);
}

void XCAD_GETARROWSIZE(DBCB& cb, int32_t index, double& size, double& angle) {
    // The count byte is capped at 18 so reads stay within the size words (1540..1574) and angles
    // (1580..1716). Sizes are in hundredths: 300 gives 3.0. An index outside 0..count-1, including
    // any index when count is 0, gives 3.0 and the default angle.
    int32_t count = std::min<int32_t>(U8(cb, 1538), 18);
    if (index >= 0 && index <= count - 1) {
        size = I16(cb, 1540 + 2 * index) / 100.0;
        angle = Real(cb, 1580 + 8 * index);
    } else {
        size = 3.0;
        angle = XCAD_DEFAULT_ARROW_ANGLE;
    }
}

void XCAD_GETMODELAYER(DBCB& cb, int32_t& layer) { layer = I16(cb, 512); }

void XCAD_GETCURLAYER(DBCB& cb, int32_t& layer) {
    // A nonzero word at offset 4 forces layer 0; otherwise the mode layer is used.
    if (I16(cb, 4) != 0) {
        layer = 0;
    } else {
        XCAD_GETMODELAYER(cb, layer);
    }
}

void XCAD_GETCURPEN(DBCB& cb, int32_t& pen) { pen = I16(cb, 544); }
void XCAD_GETCURFONT(DBCB& cb, int32_t& font) { font = I16(cb, 640); }
bool XCAD_ISEXFONT(DBCB& cb) { return I16(cb, 688) == 1; }
void XCAD_GETCUREXFONT(DBCB& cb, int32_t& font) { font = I16(cb, 690); }

// Pitches are stored in tenths, so 20 gives 2.0. Kind 2 has two pitches, kinds 3 to 5 have three
// at 580, 586 or 592, and every other kind gives zeros.
void XCAD_GETLINEPITCH(DBCB& cb, int32_t kind, double& p1, double& p2, double& p3) {
    p1 = p2 = p3 = 0;
    switch (kind) {
        case 2:
            p1 = I16(cb, 576) / 10.0;
            p2 = I16(cb, 578) / 10.0;
            break;
        case 3:
        case 4:
        case 5: {
            int32_t base = 580 + (kind - 3) * 6;
            p1 = I16(cb, base) / 10.0;
            p2 = I16(cb, base + 2) / 10.0;
            p3 = I16(cb, base + 4) / 10.0;
            break;
        }
        default: break;
    }
}

void XCAD_GETDIMMODE(DBCB& cb, dim_mode_rec& mode) {
    dim_mode1_rec& m = mode.mode1;
    m.dimens_put = U8(cb, 784) == 1;
    m.dim_arrow.dim_kind = I16(cb, 768);
    m.dim_arrow.arw_kind = I16(cb, 770);
    m.dim_arrow.arw_size = I16(cb, 774) / 10.0;
    m.dim_arrow.str_size = I16(cb, 776) / 10.0;
    m.dim_arrow.str_flg = U8(cb, 778) == 1;
    m.direc = U8(cb, 785) == 1;
    // Read as signed bytes, so a stored 0xFF gives -1.
    m.write_way = I8(cb, 780);
    m.len_unit.flg = U8(cb, 786) == 1;
    m.len_unit.unit = I8(cb, 788);
    m.len_unit.large = U8(cb, 787) == 1;
    m.len_unit.figre = I8(cb, 789);
    m.round = Real(cb, 796);
    m.ang_unit.flg = U8(cb, 790) == 1;
    m.ang_unit.unit = I8(cb, 791);
    m.ang_unit.figre = I8(cb, 792);
    m.dim_zero = U8(cb, 794) == 1;
    DimText(cb, 816, m.dim_str.front_flg, m.dim_str.front_str);
    DimText(cb, 838, m.dim_str.back_flg, m.dim_str.back_str);
    m.tick.flg = U8(cb, 804) == 1;
    // The size word starts at the odd offset 805 and takes bytes 805 and 806.
    m.tick.size = I16(cb, 805) / 10.0;
    // The sign of the word is the flag: -15 gives flag off and size 1.5; 0 gives flag off and size
    // 0.
    int16_t cent = I16(cb, 862);
    m.cent.flg = cent > 0;
    m.cent.size = (cent < 0 ? -cent : cent) / 10.0;
    m.assist.flg = U8(cb, 779) == 1;
    m.assist.size = Real(cb, 808);
    // Sixteen bytes: plus flag, 6 characters, minus flag, 6 characters, then the text height in
    // tenths at byte 14. Trailing blanks are removed from the texts.
    unsigned char e[16] = {};
    GET_MODE_INF(cb, 864, e, 16);
    m.error.plus_flg = e[0] != 0;
    m.error.plus_str = TrimRight(std::string(reinterpret_cast<const char*>(e + 1), 6));
    m.error.mins_flg = e[7] != 0;
    m.error.mins_str = TrimRight(std::string(reinterpret_cast<const char*>(e + 8), 6));
    int16_t high = 0;
    std::memcpy(&high, e + 14, 2);
    m.error.str_high = high / 10.0;
    dim_mode2_rec& l = mode.mode2;
    double* lengths[] = {&l.length_l1, &l.length_l2, &l.length_l3, &l.length_l4,
                         &l.length_l5, &l.length_s1, &l.length_s2};
    // Seven lengths in tenths from offsets 880 to 892, in the order of the fields.
    for (int i = 0; i < 7; ++i) *lengths[i] = I16(cb, 880 + 2 * i) / 10.0;
}

void XCAD_GETPENCOUNT(DBCB& cb, int32_t& count) {
    int32_t n = I16(cb, 1536);
    // A stored count that is not valid gives 10, but the block is not rewritten.
    count = ValidPenCount(n) ? n : 10;
}

void XCAD_SETPENCOUNT(DBCB& cb, int32_t count) {
    // A count that is not valid is stored as 10, so the block never holds an invalid count from
    // this call.
    int16_t v = static_cast<int16_t>(ValidPenCount(count) ? count : 10);
    PUT_MODE_INF(cb, 1536, &v, 2);
}
