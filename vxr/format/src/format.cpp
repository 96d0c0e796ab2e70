// The VXR keyword table, the field splitter, number parsing and formatting,
// the SXF line-type names and the log line shared by every VXR reader and
// writer. It reads and writes no files.
#include "vxr/format.h"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "win/digits.h"
#include "win/sjis.h"

namespace vxr {

const Keyword kKeywords[66] = {
    {"ZUMEN", VXR_ZUMEN}, {"LAY", VXR_LAY}, {"EOV", VXR_EOV}, {"END", VXR_END},
    {"LINE", VXR_LINE}, {"ARC", VXR_ARC}, {"CIR", VXR_CIR}, {"HIKI", VXR_HIKI}, {"SUNPO", VXR_SUNPO},
    {"ASUNPO", VXR_ASUNPO}, {"POLYS", VXR_POLYS}, {"POLYE", VXR_POLYE}, {"CONTAS", VXR_CONTAS},
    {"CONTAE", VXR_CONTAE}, {"CLOTH", VXR_CLOTH}, {"MOJI", VXR_MOJI}, {"CMOJI", VXR_CMOJI}, {"MARK", VXR_MARK},
    {"SYMB", VXR_SYMB}, {"PCIR", VXR_PCIR}, {"BIMG", VXR_BIMG}, {"PIMG", VXR_PIMG}, {"POINT", VXR_POINT},
    {"SOU", VXR_SOU}, {"PEN", VXR_PEN}, {"SEN", VXR_SEN}, {"YKIND", VXR_YKIND}, {"YPOS", VXR_YPOS},
    {"YSIZE", VXR_YSIZE}, {"FONT", VXR_FONT}, {"MOJISIZE", VXR_MOJISIZE}, {"MOJIANG", VXR_MOJIANG},
    {"CMOJISIZE", VXR_CMOJISIZE}, {"CMOJIANG", VXR_CMOJIANG}, {"PMK", VXR_PMK}, {"PMSIZE", VXR_PMSIZE},
    {"SYMBSIZE", VXR_SYMBSIZE}, {"SYMBANG", VXR_SYMBANG}, {"PCOL", VXR_PCOL}, {"PPAT", VXR_PPAT},
    {"SETS", VXR_SETS}, {"SETE", VXR_SETE}, {"BPOINT", VXR_BPOINT}, {"BPOLYS", VXR_BPOLYS},
    {"BPOLYE", VXR_BPOLYE}, {"SYMBS", VXR_SYMBS}, {"SYMBE", VXR_SYMBE}, {"BRECT", VXR_BRECT},
    {"VER", VXR_VER}, {"SYSTEM", VXR_SYSTEM},
    {"CIRC", VXR_CIRC}, {"PCIRC", VXR_PCIRC},
    {"CLRV", VXR_CLRV}, {"WIDTHV", VXR_WIDTHV}, {"SENEX", VXR_SENEX}, {"FONTEX", VXR_FONTEX},
    {"PPATEX", VXR_PPATEX}, {"MOJISIZEHI", VXR_MOJISIZEHI}, {"FONTFLAG", VXR_FONTFLAG},
    {"MOJIPNT", VXR_MOJIPNT}, {"CONTAH", VXR_CONTAH},
    {"FILLS", VXR_FILLS}, {"FILLE", VXR_FILLE}, {"FILL_CIR", VXR_FILL_CIR}, {"FILL_LINE", VXR_FILL_LINE},
    {"FILL_ARC", VXR_FILL_ARC},
};

const char* KeywordText(int code) {
    for (const Keyword& k : kKeywords)
        if (k.code == code) return k.word;
    return nullptr;
}

int VersionCode(double ver) {
    if (!std::isfinite(ver) || std::fabs(ver) > 1e7) return ver > 0 ? kUnreadableFrom : 0;
    return static_cast<int>(std::round(ver * 100));
}

const LineTypeName kSxfLineTypes[15] = {
    {"continuous", "実線 <continuous>"},
    {"dashed", "破線 <dashed>"},
    {"dashed spaced", "跳び破線 <dashed spaced>"},
    {"long dashed dotted", "一点長鎖線 <long dashed dotted>"},
    {"long dashed double-dotted", "二点長鎖線 <long dashed double-dotted>"},
    {"long dashed triplicate-dotted", "三点長鎖線 <long dashed triplicate-dotted>"},
    {"dotted", "点線 <dotted>"},
    {"chain", "一点鎖線 <chain>"},
    {"chain double dash", "二点鎖線 <chain double dash>"},
    {"dashed dotted", "一点短鎖線 <dashed dotted>"},
    {"double-dashed dotted", "一点二短鎖線 <double-dashed dotted>"},
    {"dashed double-dotted", "二点短鎖線 <dashed double-dotted>"},
    {"double-dashed double-dotted", "二点二短鎖線 <double-dashed double-dotted>"},
    {"dashed triplicate-dotted", "三点短鎖線 <dashed triplicate-dotted>"},
    {"double-dashed triplicate-dotted", "三点二短鎖線 <double-dashed triplicate-dotted>"},
};

std::string CombinedLineTypeName(std::string_view name) {
    for (const LineTypeName& t : kSxfLineTypes)
        if (sjis::EqualsNoCase(name, t.english)) return t.combined;
    return std::string(name);
}

std::string EnglishLineTypeName(std::string_view name) {
    for (const LineTypeName& t : kSxfLineTypes)
        if (sjis::EqualsNoCase(name, t.combined)) return t.english;
    return std::string(name);
}

size_t SplitInPlace(char* line, size_t n, const char** fields) {
    if (n > kMaxLineBytes) n = kMaxLineBytes;
    line[n] = '\0';
    size_t count = 0, start = 0;
    // The field from `start`, `len` bytes of it kept, cut at a character
    // boundary and ended where it stands.
    auto finish = [&](size_t len) {
        if (count < kMaxFields) {
            if (len > kMaxFieldBytes) len = sjis::CutPoint(std::string_view(line + start, len), kMaxFieldBytes);
            line[start + len] = '\0';
            fields[count] = line + start;
        }
        ++count;
    };
    if (!std::memchr(line, '"', n)) {
        // Without quotes (most lines) the fields are the pieces between commas.
        for (;;) {
            const void* comma = std::memchr(line + start, ',', n - start);
            const size_t end = comma ? static_cast<size_t>(static_cast<const char*>(comma) - line) : n;
            finish(end - start);
            if (!comma || count == kMaxFields) return count;
            start = end + 1;
        }
    }
    // With quotes a field's text moves towards its start as quotes drop out;
    // it never passes the byte being read, so the line is read as it was.
    size_t out = 0;
    bool quoted = false, closed = false;
    for (size_t i = 0; i < n; ++i) {
        const char ch = line[i];
        if (ch == '"' && !quoted) {
            out = start;
            quoted = true;
        } else if (ch == '"') {
            quoted = false;
            closed = true;
        } else if (ch == ',' && !quoted) {
            finish(out - start);
            start = out = i + 1;
            closed = false;
        } else if (!closed) {
            line[out++] = ch;
        }
    }
    finish(out - start);
    return count < kMaxFields ? count : kMaxFields;
}

size_t DivLine(std::string_view line, char (*fields)[kFieldBufBytes]) {
    if (line.size() > kMaxLineBytes) line = line.substr(0, kMaxLineBytes);
    char work[kMaxLineBytes + 1];
    std::memcpy(work, line.data(), line.size());
    const char* at[kMaxFields];
    const size_t count = SplitInPlace(work, line.size(), at);
    for (size_t i = 0; i < count; ++i) std::memcpy(fields[i], at[i], std::strlen(at[i]) + 1);
    return count;
}

namespace {

// Length of the plain decimal prefix [sign]digits[.digits] at s, 0 when none.
size_t NumberPrefix(const char* s, bool allow_point) {
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    size_t digits = 0;
    while (s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (allow_point && s[i] == '.') {
        ++i;
        while (s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    return digits ? i : 0;
}

}  // namespace

double AtoD(const char* text) {
    if (!text) return 0.0;
    while (*text == ' ' || *text == '\t') ++text;
    {
        const char* p = text;
        const bool neg = *p == '-';
        if (*p == '+' || *p == '-') ++p;
        // The text's NUL ends it.
        double v = 0.0;
        if (ReadPlainDecimal<true>(p, nullptr, v)) return neg ? -v : v;
    }
    size_t n = NumberPrefix(text, true);
    if (n == 0) return 0.0;
    const char* first = text + (*text == '+' ? 1 : 0);
    double v = 0.0;
    auto r = std::from_chars(first, text + n, v, std::chars_format::fixed);
    if (r.ec != std::errc() || !std::isfinite(v)) return 0.0;
    return v;
}

int64_t AtoL(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t') ++text;
    size_t n = NumberPrefix(text, false);
    if (n == 0) return 0;
    bool neg = *text == '-';
    const char* first = text + ((*text == '+' || *text == '-') ? 1 : 0);
    uint64_t v = 0;
    auto r = std::from_chars(first, text + n, v);
    constexpr uint64_t kMax = static_cast<uint64_t>(INT64_MAX);
    if (r.ec != std::errc() || v > kMax) return neg ? INT64_MIN : INT64_MAX;
    return neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

int FindStr(const char* pattern, const char* text) {
    if (!pattern || !text) return -1;
    size_t pl = std::strlen(pattern), tl = std::strlen(text);
    if (pl == 0 || pl > tl) return -1;
    const char* hit = std::strstr(text, pattern);
    return hit ? static_cast<int>(hit - text) : -1;
}

namespace {

constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
using win::kDigitPairs;

// The value scaled to `decimals` places, rounded, when that rounding is sure
// to be the rounding of the exact value: the scaled value is below 2^40, so
// the product's error is below 2^-13, and its fraction is not that near a
// half. Otherwise false, and the caller takes the exact path.
bool ScaledExactly(double v, int decimals, uint64_t& units) {
    if (decimals < 0 || decimals > 10) return false;
    const double t = std::fabs(v) * kPow10[decimals];
    if (!(t < 1099511627776.0)) return false;
    // t is not negative: the conversion is its floor.
    const uint64_t whole = static_cast<uint64_t>(t);
    const double frac = t - static_cast<double>(whole);
    if (std::fabs(frac - 0.5) < 1e-3) return false;
    units = whole + (frac > 0.5 ? 1 : 0);
    return true;
}

// FixedTo of the other decimals, and of the values of five decimals that are
// not scaled exactly: out of line, so that the common case needs no frame.
[[gnu::noinline]] char* FixedOther(char* out, double v, int decimals) {
    uint64_t units = 0;
    if (!std::isfinite(v)) v = 0.0;
    if (ScaledExactly(v, decimals, units)) {
        // The digits from the last one backwards, the decimals, the point,
        // then the whole part (at least one digit), into a scratch buffer:
        // below 2^40 with at most ten decimals that is at most 15 bytes,
        // moved to `out` as one block of 16 (`out` has room for far more).
        char digits[48] = {};
        char* const end = digits + 32;
        char* p = end;
        int i = 0;
        for (; i + 2 <= decimals; i += 2) {
            p -= 2;
            std::memcpy(p, kDigitPairs + units % 100 * 2, 2);
            units /= 100;
        }
        if (i < decimals) {
            *--p = static_cast<char>('0' + units % 10);
            units /= 10;
        }
        if (decimals > 0) *--p = '.';
        while (units >= 100) {
            p -= 2;
            std::memcpy(p, kDigitPairs + units % 100 * 2, 2);
            units /= 100;
        }
        if (units >= 10) {
            p -= 2;
            std::memcpy(p, kDigitPairs + units * 2, 2);
        } else {
            *--p = static_cast<char>('0' + units);
        }
        if (std::signbit(v)) *--p = '-';
        std::memcpy(out, p, 16);
        return out + (end - p);
    }
    auto r = std::to_chars(out, out + kFixedChars, v, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) {
        *out = '0';
        return out + 1;
    }
    return r.ptr;
}

}  // namespace

char* FixedTo(char* out, double v, int decimals) {
    // The common case by integers: the same text as the exact conversion
    // (a negative value, a negative zero too, keeps its sign). A value that
    // is not finite is never scaled exactly.
    uint64_t units = 0;
    if (decimals == 5 && ScaledExactly(v, 5, units)) {
        // Five decimals (most numbers of a VXR file), written forwards: the
        // whole part (below 2^40 / 10^5, so 32 bits) four digits at a time,
        // then the point and the five decimals.
        const auto whole = static_cast<uint32_t>(units / 100000);
        const auto f = static_cast<uint32_t>(units - uint64_t{whole} * 100000);
        char* p = out;
        *p = '-';
        p += std::signbit(v);
        p = win::WholeDigits(p, whole);
        p[0] = '.';
        p[1] = static_cast<char>('0' + f / 10000);
        std::memcpy(p + 2, &win::kDigitQuads[f % 10000], 4);
        return p + 6;
    }
    return FixedOther(out, v, decimals);
}

std::string Fixed(double v, int decimals) {
    char buf[kFixedChars];
    return std::string(buf, FixedTo(buf, v, decimals));
}

std::string QuotedFieldText(std::string_view text, size_t max_bytes, bool* cut, bool* quote) {
    std::string out;
    if (cut) *cut = false;
    if (quote) *quote = false;
    for (size_t i = 0; i < text.size();) {
        const size_t l = sjis::CharLen(text, i);
        const std::string_view ch = text.substr(i, l);
        i += l;
        if (ch == "\r" || ch == "\n") continue;
        const bool mark = ch == "\"";
        const std::string_view put = mark ? std::string_view(kFullWidthQuote, 2) : ch;
        if (out.size() + put.size() > max_bytes) {
            if (cut) *cut = true;
            break;
        }
        if (mark && quote) *quote = true;
        out.append(put);
    }
    return out;
}

std::string PlainFieldName(std::string_view text, size_t max_bytes, bool* cut, bool* changed) {
    std::string out;
    if (cut) *cut = false;
    if (changed) *changed = false;
    for (size_t i = 0; i < text.size();) {
        const size_t l = sjis::CharLen(text, i);
        const std::string_view ch = text.substr(i, l);
        i += l;
        if (ch == "\r" || ch == "\n" || ch == ",") {
            if (changed) *changed = true;
            continue;
        }
        const bool mark = ch == "\"";
        const std::string_view put = mark ? std::string_view(kFullWidthQuote, 2) : ch;
        if (out.size() + put.size() > max_bytes) {
            if (cut) *cut = true;
            break;
        }
        if (mark && changed) *changed = true;
        out.append(put);
    }
    return out;
}

void LogEntry(const std::string& text) {
    std::fputs((text + "\n").c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace vxr

int SrchKeyword(const char* word) {
    if (!word) return vxr::VXR_NONE;
    // Every keyword begins with a capital letter: a coordinate line (most
    // lines of a file) is told at its first byte, and only the keywords that
    // share the first byte and the length are compared.
    constexpr size_t kLongest = 10;  // the longest keyword
    struct ByLetter {
        // The keywords of each first letter and length, in table order: a
        // word is compared only with those of its own letter and length.
        struct Word {
            const char* text;
            int code;
        };
        std::vector<Word> words[26][kLongest + 1];
        ByLetter() {
            for (const vxr::Keyword& k : vxr::kKeywords) {
                const size_t n = std::strlen(k.word);
                if (n > kLongest) std::abort();  // the table outgrew kLongest
                words[k.word[0] - 'A'][n].push_back({k.word, k.code});
            }
        }
    };
    static const ByLetter table;
    auto find = [](const char* w) {
        if (w[0] < 'A' || w[0] > 'Z') return static_cast<int>(vxr::VXR_NONE);
        const size_t n = strnlen(w, kLongest + 1);
        if (n > kLongest) return static_cast<int>(vxr::VXR_NONE);
        for (const ByLetter::Word& k : table.words[w[0] - 'A'][n])
            if (std::memcmp(k.text, w, n) == 0) return k.code;
        return static_cast<int>(vxr::VXR_NONE);
    };
    if (word[0] < 'A' || word[0] > 'Z') return vxr::VXR_NONE;
    const int code = find(word);
    if (code != vxr::VXR_NONE || word[0] != 'P') return code;
    const int prefixed = find(word + 1);
    return prefixed == vxr::VXR_NONE ? prefixed : prefixed + vxr::VXR_PREFIX;
}

int FindStr(const char* pattern, const char* text) { return vxr::FindStr(pattern, text); }
