// The SFC formatter: numbers, strings, lists and header strings exactly as the
// SFC form spells them. Range checks belong to the writer, not here.
#include "sfc_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "win/sjis.h"

namespace sxflib {

std::string Length(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", v);
    if (std::string_view(buf) == "-0.000000") return "0.000000";
    return buf;
}

std::string Angle(double v) {
    if (std::fabs(v) <= 1e-14) v += 5e-15;
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.14e", v);  // 15 significant digits
    double r = std::strtod(buf, nullptr);
    double a = std::fabs(r);
    if (a < 1) {
        std::snprintf(buf, sizeof buf, "%.15f", r);
        std::string s(buf);
        s.pop_back();  // the 15th decimal is cut, not rounded
        return s;
    }
    int whole = static_cast<int>(std::floor(std::log10(a))) + 1;
    int decimals = whole >= 15 ? 0 : 15 - whole;
    std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
    std::string s(buf);
    if (decimals == 0) s += ".";
    return s;
}

namespace {

// UTF-8 text to UCS-2 code units (characters beyond the BMP become '?').
std::u16string Ucs2(std::string_view utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        out.push_back(cp > 0xFFFF ? u'?' : static_cast<char16_t>(cp));
        i += len;
    }
    return out;
}

}  // namespace

std::string HeaderString(std::string_view cp932) {
    std::u16string u = Ucs2(sjis::ToUtf8(cp932));
    std::string out;
    bool in_run = false;
    for (char16_t c : u) {
        if (c >= 0x20 && c < 0x7F) {
            if (in_run) out += "\\X0\\";
            in_run = false;
            if (c == '\'' || c == '\\') out += static_cast<char>(c);
            out += static_cast<char>(c);
            continue;
        }
        if (!in_run) out += "\\X2\\";
        in_run = true;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
        out += hex;
    }
    if (in_run) out += "\\X0\\";
    return out;
}

bool HasStringBound(std::string_view s) {
    for (size_t i = 0; i < s.size(); i += sjis::CharLen(s, i)) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\'') return true;
    }
    return false;
}

SfcRecord::SfcRecord(std::string_view keyword) : keyword_(keyword), body_(std::string(keyword) + "(") {}

SfcRecord& SfcRecord::Add(std::string_view quoted, SfcArg arg) {
    if (!args_.empty()) body_ += ',';
    body_ += quoted;
    args_.push_back(std::move(arg));
    return *this;
}

SfcRecord& SfcRecord::Int(int v) { return Add("'" + std::to_string(v) + "'", SfcArg{'I', double(v), {}, {}, {}}); }
SfcRecord& SfcRecord::Len(double v) { return Add("'" + Length(v) + "'", SfcArg{'R', v, {}, {}, {}}); }
SfcRecord& SfcRecord::Ang(double v) { return Add("'" + Angle(v) + "'", SfcArg{'A', v, {}, {}, {}}); }
SfcRecord& SfcRecord::Str(std::string_view s) {
    return Add("\\'" + std::string(s) + "\\'", SfcArg{'S', 0, std::string(s), {}, {}});
}

SfcRecord& SfcRecord::LenList(int n, const double* v) {
    std::string s = "'(";
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + Length(v[i]);
    return Add(s + ")'", SfcArg{'L', double(n), {}, std::vector<double>(v, v + n), {}});
}

SfcRecord& SfcRecord::IntList(int n, const int* v) {
    std::string s = "'(";
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return Add(s + ")'", SfcArg{'N', double(n), {}, {}, std::vector<int>(v, v + n)});
}

SfcRecord& SfcRecord::Hatch(int colour, int type, int width, double x, double y, double spacing, double angle) {
    std::string s = "'(" + std::to_string(colour) + "," + std::to_string(type) + "," + std::to_string(width) + "," +
                    Length(x) + "," + Length(y) + "," + Length(spacing) + "," + Angle(angle) + ")'";
    return Add(s, SfcArg{'H', 0, {}, {x, y, spacing, angle}, {colour, type, width}});
}

}  // namespace sxflib
