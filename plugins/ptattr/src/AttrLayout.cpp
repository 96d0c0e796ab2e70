// Where and how PtAttr writes one point's annotation: the label width and
// padding, the common value field, the number of lines and the position of
// the text block around the point. Pure text and geometry; no drawing.
#include <algorithm>
#include <cstring>

#include "drawing/symbolbank.h"
#include "ptattr/PtAttr.h"
#include "ptattr/attrcommon.h"
#include "win/sjis.h"

namespace {

// Returns a label's width in half-width columns. Under the half-width rule each double-byte
// character counts 2 and each single-byte character counts 1; without the rule every character
// counts 2. For example, "X=" gives 2 under the rule and 4 without it, and a null label gives 0.
unsigned OneLabelWidth(const char* label) {
    if (!label) return 0;
    if (ptattr::HalfWidthRule()) {
        int dbl = 0, sgl = 0;
        ptattr::CountHalfWidth(label, dbl, sgl);
        return static_cast<unsigned>(2 * dbl + sgl);
    }
    return static_cast<unsigned>(2 * sjis::CharCount(label));
}

// The name field need not end in a NUL, so strnlen stops at the field size and no read runs past
// the record.
std::string NameOf(const ZAHYOU_REC& rec) {
    return std::string(rec.name, strnlen(rec.name, sizeof rec.name));
}

}  // namespace

// Returns the widest of the three labels, so the labels of one block can be padded to a common
// column.
unsigned LabelWidth(const char* x, const char* y, const char* z) {
    return std::max({OneLabelWidth(x), OneLabelWidth(y), OneLabelWidth(z)});
}

unsigned LabelWidth() {
    const PtAttrModule& m = PtAttrState();
    return LabelWidth(m.XMonji, m.YMonji, m.ZMonji);
}

void AttachLabel(int side, std::string& text, unsigned width, const char* label) {
    std::string work = label ? label : "";
    std::string pad;
    // Under the rule the byte length stands for the columns. While two or more columns are
    // missing, a full-width space is added; a single half-width space fills the last odd column.
    // For example, width 5 with "X=" adds a full-width space and then a half-width space.
    if (ptattr::HalfWidthRule()) {
        long long len = static_cast<long long>(work.size());
        while (static_cast<long long>(width) > len) {
            if (static_cast<long long>(width) - len > 1) {
                pad += "　";
                len += 2;
            } else {
                pad += " ";
                len += 1;
            }
        }
    } else {
        // Without the rule a half-width space is drawn as wide as a
        // full-width character, so one space fills two columns.
        const long long c = 2 * static_cast<long long>(sjis::CharCount(work));
        // Adds one space per two missing columns, rounded up. For example, width 6 with "X=" (c =
        // 4) adds one space.
        for (long long i = 0; static_cast<long long>(width) - c > i; i += 2) pad += " ";
    }
    if (side == 1)
        text = work + pad + text;
    else
        text = text + work + pad;
}

// Returns the integer digits of the widest switched-on value at 4 decimals, with the sign counted.
// For example, -123.4 gives 3 + 1 = 4. When every switch is off the result is 0, and otherwise it
// is at least 1 (0.5 gives 1).
int ValueDigits(const AttrSettings& s, double x, double y, double z) {
    if (!s.XSw && !s.YSw && !s.ZSw) return 0;
    int best = -1;
    const int sw[3] = {s.XSw, s.YSw, s.ZSw};
    const double v[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
        if (!sw[i]) continue;
        int dec = 0, sign = 0;
        ptattr::DecimalPosition(v[i], 4, dec, sign);
        best = std::max(best, dec + (sign ? 1 : 0));
    }
    return best < 1 ? 1 : best;
}

// With digits 4 and decimals 3 this gives "%8.3f"; with decimals 0 the field has no room for a
// point, so it gives "%4.0f".
std::string ValueFormat(int digits, int decimals) {
    const int width = decimals == 0 ? digits : digits + decimals + 1;
    return "%" + ptattr::DecimalText(width) + "." + ptattr::DecimalText(decimals) + "f";
}

std::vector<AttrLine> LayoutAttributes(const AttrSettings& s, uint16_t number, const ZAHYOU_REC& rec,
                                       const PT& paper) {
    const double h = s.StrSize;
    // A negative KETA counts as 0 decimals. The values are rounded before their digits are
    // counted, so the field fits the printed text.
    const int K = s.KETA < 0 ? 0 : s.KETA;
    const std::string name = NameOf(rec);
    const unsigned W = s.MjFlag ? LabelWidth(s.XMonji, s.YMonji, s.ZMonji) : 0;
    const double X = ptattr::RoundValue(rec.x, K);
    const double Y = ptattr::RoundValue(rec.y, K);
    const double Z = ptattr::RoundValue(rec.z, K);

    int n = 0;
    if (s.NoSw) ++n;
    if (s.NameSw && !name.empty()) ++n;
    if (s.XSw) ++n;
    if (s.YSw) ++n;
    if (s.ZSw) ++n;
    const int D = ValueDigits(s, X, Y, Z);
    auto width = [&] {
        // Gives the block width in text heights: half the label columns, plus 2, plus the digits.
        // Under the rule the digits count half. For example, W = 2, K = 3, D = 4 gives 6.5 under
        // the rule and 10 without it.
        return ptattr::HalfWidthRule() ? W * 0.5 + 2.0 + (K + D) * 0.5 : W * 0.5 + 2.0 + K + D;
    };

    PT p = paper;
    switch (s.HKFlag) {
        case 0:
            // n / 2 is integer division: 3 lines raise the start by one text height, less 1.0.
            p = {p.x + h, p.y + (n / 2) * h - 1.0};
            break;
        case 1:
            p = {p.x + h, p.y - 2 * h};
            break;
        case 2:
            p = {p.x - width() * h / 2, p.y - 2 * h};
            break;
        case 3:
            p = {p.x - width() * h, p.y - 2 * h};
            break;
        case 4:
            p = {p.x - width() * h, p.y + (n / 2) * h - 1.0};
            break;
        case 5:
            p = {p.x - width() * h, p.y + n * h};
            break;
        case 6:
            p = {p.x - width() * h / 2, p.y + n * h};
            break;
        case 7:
            p = {p.x + h, p.y + n * h};
            break;
        default:
            break;
    }

    std::vector<AttrLine> lines;
    auto emit = [&](std::string text) {
        lines.push_back({p, std::move(text)});
        // Each line starts one text height below the one before it, so the block grows downward
        // from the corner chosen above.
        p.y -= h;
    };
    if (s.NoSw) emit(ptattr::DecimalText(number));
    if (s.NameSw && !name.empty()) emit(name);
    const int field = K == 0 ? D : D + K + 1;
    const double values[3] = {X, Y, Z};
    const int sw[3] = {s.XSw, s.YSw, s.ZSw};
    const char* labels[3] = {s.XMonji, s.YMonji, s.ZMonji};
    for (int i = 0; i < 3; ++i) {
        if (!sw[i]) continue;
        std::string text = ptattr::FormatFixed(values[i], field, K);
        // BAFlag 1 puts the label before the value; any other value puts it after.
        if (s.MjFlag) AttachLabel(s.BAFlag, text, W, labels[i]);
        emit(std::move(text));
    }
    return lines;
}
