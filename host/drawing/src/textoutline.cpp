// The text outline box.
#include "drawing/textoutline.h"

#include <cmath>

#include "win/sjis.h"

STRTYPE::STRTYPE(const std::string& text, const PT& base, double ratio, double height, double space,
                 double angle, double, uint8_t align, uint8_t vertical, int)
    : text_(text),
      base_(base),
      ratio_(ratio),
      height_(height),
      space_(space),
      angle_(angle),
      align_(align),
      vertical_(vertical) {}

double STRTYPE::Length() const {
    const size_t n = sjis::CharCount(text_);
    if (n == 0) return 0;
    return height_ * ratio_ * static_cast<double>(n) + space_ * height_ * static_cast<double>(n - 1);
}

int STRTYPE::Polygon(PT out[4], double margin) const {
    for (int i = 0; i < 4; ++i) out[i] = base_;
    if (text_.empty()) return 0;
    // The writing direction u (the clockwise angle turned into the
    // counter-clockwise frame) and the up direction v to its left.
    const double a = -angle_;
    const PT u(std::cos(a), std::sin(a)), v(-std::sin(a), std::cos(a));
    const double len = Length();
    const double h = align_ & 1 ? 0.5 : align_ & 2 ? 1.0 : 0.0;
    const double w = align_ & 4 ? 0.5 : align_ & 8 ? 1.0 : 0.0;
    PT c0, c1, c2, c3;
    if (vertical_ & 16) {
        // A column: along runs downwards (against v), across is one
        // character wide; corner 0 is the column's bottom left. A column
        // anchored at the bottom hangs from its base point, one anchored at
        // the top stands on it.
        const double width = height_ * ratio_;
        const PT down = v * -1.0;
        const PT top_left = base_ - u * (width * h) - down * (len * w);
        c3 = top_left;
        c0 = top_left + down * len;
        c1 = c0 + u * width;
        c2 = top_left + u * width;
    } else {
        c0 = base_ - u * (len * h) - v * (height_ * w);
        c1 = c0 + u * len;
        c2 = c1 + v * height_;
        c3 = c0 + v * height_;
    }
    if (margin != 0) {
        const PT du = (c1 - c0), dv = (c3 - c0);
        const double lu = F_LENGTH(c0, c1), lv = F_LENGTH(c0, c3);
        const PT eu = lu > 0 ? du * (margin / lu) : PT(0, 0), ev = lv > 0 ? dv * (margin / lv) : PT(0, 0);
        c0 = c0 - eu - ev;
        c1 = c1 + eu - ev;
        c2 = c2 + eu + ev;
        c3 = c3 - eu + ev;
    }
    out[0] = c0;
    out[1] = c1;
    out[2] = c2;
    out[3] = c3;
    return 4;
}
