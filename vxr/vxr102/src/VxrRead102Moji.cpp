// Texts ("MOJI" between two points, "CMOJI" centred on a point) with the
// half-width rule, and plot marks ("MARK") from the symbol database or drawn
// from their shapes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vxr/text.h"
#include "vxr/vxr102.h"

namespace {

// Control bits of a text anchor 1-9 (1 lower left ... 9 upper right).
uint8_t AnchorBits(unsigned n) {
    static const uint8_t kHorizontal[3] = {2, 0, 1};  // n mod 3: right, left, centre
    const uint8_t v = n > 6 ? 8 : n > 3 ? 4 : 0;
    return static_cast<uint8_t>(kHorizontal[n % 3] | v);
}

// Anchor and writing-direction bits replaced, the other control bits kept.
uint8_t WithAnchor(uint8_t ctrl, uint8_t anchor, uint8_t direction) {
    return static_cast<uint8_t>((ctrl & ~0x3F) | (anchor & 0x0F) | (direction & 0x30));
}

}  // namespace

PT VxrRead102::MojiBasePt(bool vertical, const PT& p1, const PT& p2, uint8_t anchor, double height,
                          double width) {
    const int horiz = anchor & 0x03;  // 0 left, 1 centre, 2 right
    const int vert = anchor & 0x0C;   // 0 bottom, 4 middle, 8 top
    PT a, b;
    if (!vertical) {
        double k = 1;
        if (horiz == 0) {
            a = p2;
            b = p1;
            k = -1;
        } else if (horiz == 1) {
            a = p1;
            b = LN(p1, p2).GetCenterPt();
        } else {
            a = p1;
            b = p2;
        }
        // The reference line of a text anchored in the middle or at the top
        // lies above its anchor (on the text's top line, or one height above
        // it): the point lies half a height or a height below it, on the side
        // away from the text.
        const LN ab(a, b);
        if (vert == 4) return ab.GetPtByDst(ab.Length(), -k * height / 2);
        if (vert == 8) return ab.GetPtByDst(ab.Length(), -k * height);
        return b;
    }
    if (horiz == 0) {
        a = p1;
        b = p2;
    } else {
        const double side = horiz == 1 ? width / 2 : width;
        const LN back(p2, p1), ahead(p1, p2);
        a = back.GetPtByDst(back.Length(), -side);
        b = ahead.GetPtByDst(ahead.Length(), side);
    }
    if (vert == 4) return LN(a, b).GetCenterPt();
    if (vert == 8) return a;
    return b;
}

int VxrRead102::ReadMoji() {
    const double h = attr_.Get_mojisize();
    if (!(h >= 0.1)) return 1;
    GENESTR& str = dem_->CurStr();
    const double w = ext_mode_ ? attr_.Get_ex_mojiwidth() : 1.0;
    str.Width(w);
    const bool italic = ext_mode_ && attr_.Get_ex_fontitalic() != 0;
    str.Font(static_cast<uint8_t>((str.Font() & ~0x30) | (italic ? 0x10 : 0)));
    const double hs = SymLen(h);
    str.Hight(hs);
    str.DCode(0);

    const PT p1 = SymPt({FieldD(1), FieldD(2)}), p2 = SymPt({FieldD(3), FieldD(4)});
    char text[vxr::kFieldBufBytes];
    const char* field = Field(5);
    const size_t field_bytes = std::min(std::strlen(field), sizeof text - 1);
    std::memcpy(text, field, field_bytes);
    text[field_bytes] = '\0';
    ChgMojiGaiji(text, vxr::kMaxFieldBytes);

    double a = LN(p1, p2).GetAng();
    // MOJIANG only marks vertical text: the value that rounds to 1.571 (only
    // an angle within a thousandth of it can).
    bool vertical = false;
    if (std::fabs(attr_.Get_mojiangle() - 1.571) < 1e-3) {
        char rounded[64];
        std::snprintf(rounded, sizeof rounded, "%.3f", attr_.Get_mojiangle());
        vertical = std::strtod(rounded, nullptr) == 1.571;
    }
    // Any other angle but 0 is what the writer gives a rotated text (the
    // full turn less its angle): the text comes back rotated, so that it
    // writes the same angle again. Its direction comes from the points; when
    // the angle agrees with them it is taken exactly (the points carry five
    // decimals only).
    const bool rotated = !vertical && attr_.Get_mojiangle() != 0;
    uint8_t anchor = 0;
    if (vertical) {
        a += attr_.Get_mojiangle();
        anchor = 8;
    } else if (rotated) {
        double exact = 2 * F_PI - attr_.Get_mojiangle();
        // A full turn written with ten decimals stands for no angle at all.
        if (exact < 0) exact = exact > -1e-9 ? 0 : F_C_ANGLE(exact);
        if (std::fabs(std::remainder(exact - a, 2 * F_PI)) < 1e-3) a = exact;
    }
    int wide = 0, narrow = 0;
    CountZenHan(text, &wide, &narrow);
    const int n = wide + narrow;
    double space = 0;
    if (n >= 2 && hs > 0) {
        const double len = F_LENGTH(p1, p2);
        double m = hs * w * n;
        if (!vertical && hankaku_) m = hs * w * wide + 0.5 * hs * w * narrow;
        space = std::fmax(len - m, 0.0) / (n - 1) / hs;
    }
    str.Space(space);
    str.Angle(F_C_ANGLE(a));
    PT base = p1;
    if (ext_mode_) {
        anchor = AnchorBits(attr_.Get_ex_fonpos());
        base = MojiBasePt(vertical, p1, p2, anchor, hs, hs * w);
    }
    str.Ctrl(WithAnchor(str.Ctrl(), anchor, vertical ? 0x10 : rotated ? 0x20 : 0));
    if (str.Hight() > 0.1 && TakeElement()) {
        const int blk = AppendStrBlk();
        if (blk >= 0) dem_->AppendStr(static_cast<uint16_t>(blk), rmtrx_.Apply(base), text);
    }
    return 1;
}

int VxrRead102::ReadCMoji() {
    const PT p = SymPt({FieldD(1), FieldD(2)});
    const char* text = Field(3);
    int wide = 0, narrow = 0;
    CountZenHan(text, &wide, &narrow);
    const double n = hankaku_ ? wide + 0.5 * narrow : wide + narrow;
    // No characters, nothing to divide the width among: nothing is stored.
    if (!(n > 0)) return 1;
    GENESTR& str = dem_->CurStr();
    str.Hight(SymLen(attr_.Get_cmojisize() / n));
    str.DCode(1);
    str.Ctrl(static_cast<uint8_t>((str.Ctrl() & ~0x0F) | 5));
    str.Angle(F_C_ANGLE(attr_.Get_cmojiangle()));
    if (str.Hight() > 0.1 && TakeElement()) {
        const int blk = AppendStrBlk();
        if (blk >= 0) dem_->AppendStr(static_cast<uint16_t>(blk), rmtrx_.Apply(p), text);
    }
    return 1;
}

void VxrRead102::DrawMark(DEM* dem, const MTRX& mx, uint16_t blk, unsigned mark, double size, const PT& p) {
    if (size == 0 || !std::isfinite(size)) return;
    const unsigned n = (mark == 0 || mark > 15) ? 1 : mark;
    const double s = size, r = s / 2, x = p.x, y = p.y;
    auto line = [&](const PT& a, const PT& b) { dem->Append(blk, LN(mx.Apply(a), mx.Apply(b))); };
    auto circle = [&](double radius) { dem->AppendCrcl(blk, CRCL(mx.Apply(p), radius * mx.D())); };
    auto poly = [&](std::initializer_list<PT> pts) {
        POLY pl(pts.size());
        for (const PT& q : pts) pl.Add(mx.Apply(q));
        dem->AppendPolyline(blk, pl);
    };
    auto dot = [&] { circle(0.025); };
    auto hbar = [&] { line({x - r, y}, {x + r, y}); };
    auto vbar = [&] { line({x, y + r}, {x, y - r}); };
    auto square = [&] {
        poly({{x - r, y + r}, {x - r, y - r}, {x + r, y - r}, {x + r, y + r}, {x - r, y + r}});
    };
    auto diamond = [&] { poly({{x, y + r}, {x - r, y}, {x, y - r}, {x + r, y}, {x, y + r}}); };
    const double t = s / std::sqrt(3.0);
    switch (n) {
        case 1:
            dot();
            break;
        case 2:
            circle(r);
            break;
        case 3:
            circle(r);
            dot();
            break;
        case 4:
            circle(r);
            hbar();
            break;
        case 5:
            circle(r);
            vbar();
            break;
        case 6:
            circle(r);
            hbar();
            vbar();
            break;
        case 7:
            circle(r);
            circle(r / 2);
            dot();
            break;
        case 8:
            poly({{x, y + 2 * s / 3}, {x - t, y - s / 3}, {x + t, y - s / 3}, {x, y + 2 * s / 3}});
            dot();
            break;
        case 9:
            poly({{x, y - 2 * s / 3}, {x - t, y + s / 3}, {x + t, y + s / 3}, {x, y - 2 * s / 3}});
            dot();
            break;
        case 10:
            square();
            dot();
            break;
        case 11:
            square();
            hbar();
            vbar();
            break;
        case 12:
            square();
            line({x - r, y + r}, {x + r, y - r});
            line({x - r, y - r}, {x + r, y + r});
            break;
        case 13:
            diamond();
            dot();
            break;
        case 14:
            diamond();
            hbar();
            vbar();
            break;
        default:
            hbar();
            vbar();
            break;
    }
}

int VxrRead102::ReadMark() {
    const uint16_t pmk = attr_.Get_pmk();
    if (pmk == 0) return 1;
    const int m = ChgrPltNo(pmk);
    const PT p = SymPt({FieldD(1), FieldD(2)});
    const double size = SymLen(attr_.Get_pmsize());
    if (m == 0 && size == 0) return 1;
    if (!TakeElement()) return 1;
    dem_->Cur().mtrx = mtrx_no_;
    // A drawn mark puts up to three figures into its block.
    const int made = NewBlk(1, 3);
    if (made < 0) {
        ++truncated_;
        return 1;
    }
    const auto blk = static_cast<uint16_t>(made);
    if (m != 0)
        dem_->Append(blk, static_cast<uint16_t>(m - 1), rmtrx_.Apply(p), size, 0);
    else
        DrawMark(dem_, rmtrx_, blk, pmk, size, p);
    return 1;
}
