// PtAttr2's settings in [PtAttrII] and the texts of one picked place: integer
// digits, the common field, label padding and the block position. Labels are
// cut at whole characters; numbers of any size format without overrun.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hostenv/hostenv.h"
#include "ptattr/PtAttr2.h"
#include "ptattr/attrcommon.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

constexpr const char* kSection = "PtAttrII";
constexpr DWORD kValueSize = 20;

std::string Read(const char* key, const char* def) {
    char buf[kValueSize] = {};
    XGETPRIVATEPROFILESTRING(kSection, key, def, buf, kValueSize);
    return buf;
}

// Text that is not a number reads as 0, so a damaged key becomes 0 and not its default.
long ReadLong(const char* key, const char* def) { return std::atol(Read(key, def).c_str()); }

bool WriteLong(const char* key, long v) {
    return XWRITEPRIVATEPROFILESTRING(kSection, key, ptattr::DecimalText(v).c_str()) != FALSE;
}

// A non-finite size is saved as 2.0, the value ReadReal falls back to. _gcvt keeps 10 significant
// digits.
bool WriteReal(const char* key, double v) {
    char buf[64] = {};
    _gcvt(std::isfinite(v) ? v : 2.0, 10, buf);
    return XWRITEPRIVATEPROFILESTRING(kSection, key, buf) != FALSE;
}

// A missing key reads as "2.0". A text that atof turns into infinity or NaN also gives 2.0.
double ReadReal(const char* key) {
    const double v = std::atof(Read(key, "2.0").c_str());
    return std::isfinite(v) ? v : 2.0;
}

// The label is cut to at most 9 bytes at a whole character and stored with its NUL in the 10-byte
// field.
void ReadLabel(const char* key, const char* def, char* label) {
    char buf[64] = {};
    XGETPRIVATEPROFILESTRING(kSection, key, def, buf, sizeof buf);
    ptattr::StoreLabel(label, 10, buf);
}

// Returns the integer digits at 10 decimals, at least 1, plus 1 for a minus sign. For example,
// -0.25 gives 1 + 1 = 2 and 12345.6 gives 5.
int Digits(double v) {
    int dec = 0, sign = 0;
    ptattr::DecimalPosition(v, 10, dec, sign);
    if (dec < 1) dec = 1;
    return dec + (sign ? 1 : 0);
}

}  // namespace

void LoadPointInfoSettings(PointInfoSettings& s) {
    s.QSw = ReadLong("QSw", "0");
    s.PmkSw = ReadLong("PmkSw", "1");
    // PmkCode, Layer, Color and Font keep only the low 8 bits of what was read. Keta keeps the low
    // 16 bits.
    s.PmkCode = static_cast<uint8_t>(ReadLong("PmkCode", "1"));
    s.Layer = static_cast<uint8_t>(ReadLong("Layer", "1"));
    s.Color = static_cast<uint8_t>(ReadLong("Color", "1"));
    s.HKFlag = ReadLong("HKFlag", "0");
    s.MjFlag = ReadLong("MjFlag", "0");
    s.BAFlag = ReadLong("BAFlag", "1");
    s.Keta = static_cast<int16_t>(ReadLong("Keta", "3"));
    s.StrSize = ReadReal("StrSize");
    s.PmkSize = ReadReal("PmkSize");
    s.Font = static_cast<uint8_t>(ReadLong("Font", "0"));
    ReadLabel("XMonji", "X=", s.XMonji);
    ReadLabel("YMonji", "Y=", s.YMonji);
}

// Takes its own copy, so forcing the terminators below leaves the caller's labels as they were.
bool SavePointInfoSettings(PointInfoSettings s) {
    s.XMonji[sizeof s.XMonji - 1] = '\0';
    s.YMonji[sizeof s.YMonji - 1] = '\0';
    // The first refused key ends the save: the rest would read back older values.
    return WriteLong("QSw", s.QSw) && WriteLong("PmkSw", s.PmkSw) && WriteLong("PmkCode", s.PmkCode) &&
           WriteLong("Layer", s.Layer) && WriteLong("Color", s.Color) && WriteLong("HKFlag", s.HKFlag) &&
           WriteLong("MjFlag", s.MjFlag) && WriteLong("BAFlag", s.BAFlag) && WriteReal("StrSize", s.StrSize) &&
           WriteReal("PmkSize", s.PmkSize) && WriteLong("Font", s.Font) && WriteLong("Keta", s.Keta) &&
           XWRITEPRIVATEPROFILESTRING(kSection, "XMonji", s.XMonji) &&
           XWRITEPRIVATEPROFILESTRING(kSection, "YMonji", s.YMonji);
}

int IntegerDigits(double x, double y) {
    const int dx = Digits(x), dy = Digits(y);
    return dx > dy ? dx : dy;
}

void FormatPointInfo(std::string& xtext, std::string& ytext, int width, const PointInfoSettings& s,
                     const PT& rounded) {
    const int K = s.Keta < 0 ? 0 : s.Keta;
    xtext = ptattr::FormatFixed(rounded.x, width, K);
    ytext = ptattr::FormatFixed(rounded.y, width, K);
    if (!s.MjFlag) return;
    // Both labels are cut at whole characters before padding, so they fit the 9 bytes CutLabel
    // keeps.
    std::string xl = ptattr::CutLabel(std::string_view(s.XMonji, sizeof s.XMonji));
    std::string yl = ptattr::CutLabel(std::string_view(s.YMonji, sizeof s.YMonji));
    if (ptattr::HalfWidthRule()) {
        // Under the rule the shorter label is padded, in bytes, up to the longer one: full-width
        // spaces while two or more bytes are missing, and one half-width space for a last odd
        // byte.
        std::string& shorter = xl.size() < yl.size() ? xl : yl;
        const size_t target = xl.size() < yl.size() ? yl.size() : xl.size();
        while (shorter.size() < target) shorter += target - shorter.size() > 1 ? "　" : " ";
    } else {
        // Without the rule the padding counts characters, one space per missing character.
        const size_t xc = sjis::CharCount(xl), yc = sjis::CharCount(yl);
        if (xc < yc) xl.append(yc - xc, ' ');
        if (yc < xc) yl.append(xc - yc, ' ');
    }
    // BAFlag 1 puts the labels in front of the values; any other value appends them.
    if (s.BAFlag == 1) {
        xtext = xl + xtext;
        ytext = yl + ytext;
    } else {
        xtext += xl;
        ytext += yl;
    }
}

// w is the text width in text heights. Cases 0 and 4 keep the height of p; the others move it
// below the place or above it by `lines` text heights. For example, HKFlag 3 with h = 2 and w =
// 6.5 moves p by -15 in x and -4 in y.
void PlacePointInfoText(const PointInfoSettings& s, PT& p, int lines, double w) {
    const double h = s.StrSize;
    switch (s.HKFlag) {
        case 0:
            p.x += h;
            break;
        case 1:
            p = {p.x + h, p.y - 2 * h};
            break;
        case 2:
            p = {p.x - h * w / 2, p.y - 2 * h};
            break;
        case 3:
            p = {p.x - (w + 1) * h, p.y - 2 * h};
            break;
        case 4:
            p.x -= (w + 1) * h;
            break;
        case 5:
            p = {p.x - (w + 1) * h, p.y + lines * h};
            break;
        case 6:
            p = {p.x - h * w / 2, p.y + lines * h};
            break;
        case 7:
            p = {p.x + h, p.y + lines * h};
            break;
        default:
            break;
    }
}

// Under the rule, 2 double-byte and 6 single-byte characters give 2 + 3 = 5 text heights. Without
// the rule every character counts one.
double PointInfoTextWidth(const std::string& text) {
    if (ptattr::HalfWidthRule()) {
        int dbl = 0, sgl = 0;
        ptattr::CountHalfWidth(text.c_str(), dbl, sgl);
        return dbl + 0.5 * sgl;
    }
    return static_cast<double>(sjis::CharCount(text));
}
