// The state records: layer, pen, line kind, terminator, text, mark and symbol
// attributes and the extension records of version 1.03. File numbers are folded
// by arithmetic and looked up within their tables only.
#include <cmath>
#include <cstring>

#include "vxr/format.h"
#include "vxr/vxr102.h"

namespace {

// n reduced by `step` while above `step` (n > 0).
int64_t Fold(int64_t n, int64_t step) { return n > step ? (n - 1) % step + 1 : n; }

uint8_t ClampByte(int64_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The entry of the colour table nearest to `rgb` (r + 256 g + 65536 b) by
// the distance in red, green and blue; the first of equally near entries.
// Null when the table is empty.
const SxfCadInfo::ColorEntry* NearestColour(const std::vector<SxfCadInfo::ColorEntry>& table, long rgb) {
    const auto channel = [](long c, int shift) { return (c >> shift) & 0xFF; };
    const SxfCadInfo::ColorEntry* best = nullptr;
    long best_d = 0;
    for (const SxfCadInfo::ColorEntry& e : table) {
        long d = 0;
        for (int shift : {0, 8, 16}) {
            const long v = channel(e.rgb, shift) - channel(rgb, shift);
            d += v * v;
        }
        if (!best || d < best_d) best = &e, best_d = d;
    }
    return best;
}

// The entry of the width table nearest to `mm`; the first of equally near
// entries. Null when the table is empty.
const SxfCadInfo::WidthEntry* NearestWidth(const std::vector<SxfCadInfo::WidthEntry>& table, double mm) {
    const SxfCadInfo::WidthEntry* best = nullptr;
    for (const SxfCadInfo::WidthEntry& e : table)
        if (!best || std::fabs(e.mm - mm) < std::fabs(best->mm - mm)) best = &e;
    return best;
}

}  // namespace

int VxrRead102::ReadSou() {
    int64_t n = FieldL(1);
    if (n == 0) {
        skip_ = true;
        return 1;
    }
    skip_ = false;
    // A negative layer is no layer of the format; such figures go to layer 1.
    if (n < 0) n = 1;
    int64_t layer = -1;
    if (ext_mode_ && map_) {
        const char* name = LayNameGet(static_cast<int>(n > INT32_MAX ? INT32_MAX : n));
        if (name[0] != '\0') {
            int idx = map_->srch_lay(name);
            // A writer spells a name with a double quote, comma or line end
            // in it otherwise (the record would break); such a name finds
            // its layer in that spelling.
            if (idx < 0)
                idx = map_->srch_lay_as(name, [](const std::string& n) {
                    return vxr::PlainFieldName(n, std::string::npos);
                });
            if (idx >= 0) layer = static_cast<int64_t>(idx) + 1;
        }
    }
    if (layer < 0) {
        if (mode_ > 1 && aux_layer_)
            layer = n == 1 ? 17 : Fold(n - 1, 16);
        else
            layer = Fold(n, 16);
    }
    dem_->Cur().layer = ClampByte(layer);
    return 1;
}

int VxrRead102::ReadPen() {
    if (ext_mode_ && map_) return 1;
    int64_t n = FieldL(1);
    int64_t m = (n > 0 && n <= 0xFFFF) ? ChgrPenNo(static_cast<unsigned short>(n)) : 0;
    if (m <= 0) return 1;
    m = Fold(m, 32);
    dem_->Cur().color = static_cast<uint8_t>(m - 1);
    dem_->Cur().color2 = static_cast<uint8_t>(m - 1);
    m = Fold(m, 8);
    dem_->Cur().width = static_cast<uint8_t>(m - 1);
    return 1;
}

void VxrRead102::MakeLntypePat(int n, double p1, double p2, double p3) {
    auto two = [&](uint8_t t) {
        attr_.Set_lntype(t);
        if (p1 != 0 && p2 != 0) {
            attr_.Set_pit(t, 0, p1);
            attr_.Set_pit(t, 1, p2);
        }
    };
    auto three = [&](uint8_t t) {
        attr_.Set_lntype(t);
        if (p1 != 0 && p2 != 0 && p3 != 0) {
            attr_.Set_pit(t, 0, p1);
            attr_.Set_pit(t, 1, p2);
            attr_.Set_pit(t, 2, p3);
        }
    };
    switch (n) {
        case 1: two(1); break;
        case 2: two(2); break;
        case 3: three(4); break;
        case 4: three(6); break;
        default: attr_.Set_lntype(0); break;
    }
}

int VxrRead102::ReadSen() {
    int64_t n = FieldL(1);
    if (n < 0) {
        sln_ = true;
        attr_.Set_slnno(static_cast<int>(n < INT32_MIN ? INT32_MIN : n));
        return 1;
    }
    sln_ = false;
    if (ext_mode_) return 1;
    double p1 = FieldD(2), p2 = FieldD(3), p3 = FieldD(4);
    MakeLntypePat(n > 4 ? 5 : static_cast<int>(n), p1, p2, p3);
    auto same = [&](int type, int count) {
        const double p[3] = {p1, p2, p3};
        for (int i = 0; i < count; ++i)
            if (!F_ISZERO(p[i] - painter_pit_.Get(type, i))) return false;
        return true;
    };
    uint8_t lntype;
    if (n > 4) lntype = 1;
    else if (n == 2) lntype = same(3, 2) ? 3 : 2;
    else if (n == 3) lntype = same(5, 3) ? 5 : 4;
    else if (n == 4) lntype = same(7, 3) ? 7 : 6;
    else lntype = static_cast<uint8_t>(n);
    dem_->Cur().lntype = lntype;
    return 1;
}

int VxrRead102::ReadYkind() { attr_.Set_ykind(static_cast<uint16_t>(FieldL(1))); return 1; }
int VxrRead102::ReadYpos() { attr_.Set_ypos(static_cast<uint16_t>(FieldL(1))); return 1; }
int VxrRead102::ReadYsize() { attr_.Set_ysize(FieldD(1)); return 1; }
int VxrRead102::ReadMojiSize() { attr_.Set_mojisize(FieldD(1)); return 1; }
int VxrRead102::ReadMojiang() { attr_.Set_mojiangle(FieldD(1)); return 1; }
int VxrRead102::ReadCMojiSize() { attr_.Set_cmojisize(FieldD(1)); return 1; }
int VxrRead102::ReadCmojiang() { attr_.Set_cmojiangle(FieldD(1)); return 1; }
int VxrRead102::ReadPmk() { attr_.Set_pmk(static_cast<uint16_t>(FieldL(1))); return 1; }
int VxrRead102::ReadPmsize() { attr_.Set_pmsize(FieldD(1)); return 1; }
int VxrRead102::ReadSymbsize() { attr_.Set_symbsize(FieldD(1)); return 1; }
int VxrRead102::ReadSymbang() { attr_.Set_symbangle(FieldD(1)); return 1; }

int VxrRead102::ReadFont() {
    if (ext_mode_) return 1;
    int64_t n = FieldL(1);
    int64_t mapped = (n >= 0 && n <= 7 && cond_) ? cond_->font[static_cast<size_t>(n)] : 0;
    GENESTR& s = dem_->CurStr();
    if (mapped == 0)
        s.Font(static_cast<uint8_t>(s.Font() & 0xF0));
    else if (mapped >= 1 && mapped <= 7)
        s.Font(static_cast<uint8_t>((s.Font() & 0xF0) | mapped));
    return 1;
}

// A colour or width the mapping table lacks takes the table's nearest entry:
// the figures that follow never keep the colour or width of the figure
// before them. Each figure drawn so is counted (TakeElement).
int VxrRead102::ReadClrv() {
    if (!map_) return 1;
    long r = static_cast<uint8_t>(FieldL(1)), g = static_cast<uint8_t>(FieldL(2)), b = static_cast<uint8_t>(FieldL(3));
    const long rgb = r + 256 * g + 65536 * b;
    int no = map_->srch_color(rgb);
    colour_near_ = false;
    if (no < 0) {
        const SxfCadInfo::ColorEntry* e = NearestColour(map_->ColorTable(), rgb);
        if (!e) return 1;
        no = e->no;
        colour_near_ = true;
    }
    dem_->Cur().color = static_cast<uint8_t>(no);
    dem_->Cur().color2 = static_cast<uint8_t>(no);
    return 1;
}

int VxrRead102::ReadWidthv() {
    if (!map_) return 1;
    uint16_t w = static_cast<uint16_t>(FieldL(1));
    int no = map_->srch_width(w * 0.01);
    width_near_ = false;
    if (no < 0) {
        const SxfCadInfo::WidthEntry* e = NearestWidth(map_->WidthTable(), w * 0.01);
        if (!e) return 1;
        no = e->no;
        width_near_ = true;
    }
    dem_->Cur().width = static_cast<uint8_t>(no);
    return 1;
}

void VxrRead102::MakeLntypePatex(uint8_t type) {
    attr_.Set_ex_lntype(type);
    for (uint8_t i = 0; i < 10; ++i) attr_.Set_ex_pit(i, static_cast<uint16_t>(FieldL(3 + i)));
}

int VxrRead102::ReadSenex() {
    if (!map_) return 1;
    std::string name = Field(1);
    if (name.empty()) name = "continuous";
    name = vxr::CombinedLineTypeName(name);
    int no = map_->srch_ltype(name.c_str());
    MakeLntypePatex(static_cast<uint8_t>(FieldL(2)));
    if (no >= 0) dem_->Cur().lntype = static_cast<uint8_t>(no);
    return 1;
}

int VxrRead102::ReadFontex() {
    if (!map_) return 1;
    int no = map_->srch_font(Field(1));
    if (no >= 0) {
        GENESTR& s = dem_->CurStr();
        s.Font(static_cast<uint8_t>((s.Font() & 0xF0) | (no & 0x0F)));
    }
    return 1;
}

int VxrRead102::ReadMojisizehi() { attr_.Set_ex_mojiwidth(FieldD(1)); return 1; }

int VxrRead102::ReadFontflag() {
    const char* f = Field(1);
    if (std::strlen(f) != 6) return 1;
    attr_.Set_ex_fontbold(static_cast<uint8_t>(f[1] - '0'));
    attr_.Set_ex_fontitalic(static_cast<uint8_t>(f[3] - '0'));
    attr_.Set_ex_fontunder(static_cast<uint8_t>(f[5] - '0'));
    return 1;
}

int VxrRead102::ReadMojipnt() { attr_.Set_ex_fonpos(static_cast<uint8_t>(FieldL(1))); return 1; }

void VxrRead102::GetLNPat() {
    painter_pit_ = drw_ ? drw_->Pitches() : LNPAT_PITCH_TYPE();
}

void VxrRead102::LayNameAdd(int no, const char* name) { laynames_.push_back({no, name ? name : ""}); }

const char* VxrRead102::LayNameGet(int no) const {
    for (const LayName& l : laynames_)
        if (l.no == no) return l.name.c_str();
    return "";
}
