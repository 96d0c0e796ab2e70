// The VXR exchange format, fixed once for every reader and writer: limits of a
// line, the keyword table with its codes (search order included), the field
// splitting rule, locale-free number parsing and formatting, versions, the
// SXF line-type names and the reader's result texts. No file I/O here.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vxr {

// ---- lexical limits ---------------------------------------------------------
constexpr size_t kMaxLineBytes = 255;   // bytes of a line before its line end
constexpr size_t kMaxFields = 32;       // fields of a line
constexpr size_t kMaxFieldBytes = 127;  // bytes of a field
constexpr size_t kFieldBufBytes = kMaxFieldBytes + 1;

// ---- keyword codes ------------------------------------------------------------
enum Code : int {
    VXR_NONE = -1,
    VXR_ZUMEN = 1, VXR_LAY = 2, VXR_EOV = 3, VXR_END = 4,
    VXR_SOU = 11, VXR_PEN = 12, VXR_SEN = 13, VXR_YKIND = 14, VXR_YPOS = 15, VXR_YSIZE = 16, VXR_FONT = 17,
    VXR_MOJISIZE = 18, VXR_MOJIANG = 19, VXR_CMOJISIZE = 20, VXR_CMOJIANG = 21, VXR_PMK = 22, VXR_PMSIZE = 23,
    VXR_SYMBSIZE = 24, VXR_SYMBANG = 25, VXR_PCOL = 26, VXR_PPAT = 27,
    VXR_FILLS = 61, VXR_FILLE = 62, VXR_FILL_CIR = 63, VXR_FILL_LINE = 64, VXR_FILL_ARC = 65,
    VXR_LINE = 101, VXR_ARC = 102, VXR_CIR = 103, VXR_HIKI = 104, VXR_SUNPO = 105, VXR_ASUNPO = 106,
    VXR_POLYS = 107, VXR_POLYE = 108, VXR_CONTAS = 109, VXR_CONTAE = 110, VXR_CLOTH = 111, VXR_MOJI = 112,
    VXR_CMOJI = 113, VXR_MARK = 114, VXR_SYMB = 115, VXR_PCIR = 116, VXR_BIMG = 117, VXR_PIMG = 118,
    VXR_POINT = 119,
    VXR_VER = 1001, VXR_SYSTEM = 1002,
    VXR_CLRV = 1201, VXR_WIDTHV = 1202, VXR_SENEX = 1203, VXR_FONTEX = 1204, VXR_PPATEX = 1205,
    VXR_MOJISIZEHI = 1206, VXR_FONTFLAG = 1207, VXR_MOJIPNT = 1208, VXR_CONTAH = 1209,
    VXR_SETS = 1301, VXR_SETE = 1302, VXR_BPOINT = 1303, VXR_BPOLYS = 1304, VXR_BPOLYE = 1305,
    VXR_SYMBS = 1308, VXR_SYMBE = 1309, VXR_BRECT = 1310,
    VXR_PREFIX = 10000,  // added for "P" + keyword
    VXR_CIRC = 10116,    // "CIRC": a filled circle in a pattern
    VXR_PCIRC = 10103,   // "PCIRC": a circle in a pattern
};

struct Keyword {
    const char* word;
    int code;
};
// The 66 keywords in the order they are searched.
extern const Keyword kKeywords[66];

// The keyword's text for a code of the table, or nullptr.
const char* KeywordText(int code);

// ---- versions and names -------------------------------------------------------
constexpr double kVersionPlain = 1.01;
constexpr double kVersionExtension = 1.03;
// round(VER x 100): above 102 allows extension records; 200 and more is a
// version this generation does not read.
constexpr int kExtensionAbove = 102;
constexpr int kUnreadableFrom = 200;
int VersionCode(double ver);
constexpr const char* kSystemName = "KARVO/PRAVEN";

// The 15 standard SXF line types: English name and combined name.
struct LineTypeName {
    const char* english;
    const char* combined;
};
extern const LineTypeName kSxfLineTypes[15];
// The combined name of an English line-type name (ASCII case ignored), or the
// name unchanged when it is not one of the 15.
std::string CombinedLineTypeName(std::string_view name);
// The English name of a combined name (ASCII case ignored), or the name
// unchanged: what a writer puts into SENEX.
std::string EnglishLineTypeName(std::string_view name);

// ---- reading -------------------------------------------------------------------
// Splits a line (at most kMaxLineBytes meaningful bytes) into at most kMaxFields
// NUL-terminated fields of at most kMaxFieldBytes bytes, cut at a Shift-JIS
// character boundary; fields beyond kMaxFields are dropped. Quotes: an opening
// quote restarts the field, text after the closing quote up to the next comma
// is dropped, an unclosed quote runs to the end of the line. Returns the field
// count (at least 1).
size_t DivLine(std::string_view line, char (*fields)[kFieldBufBytes]);
// As DivLine, splitting the `n` bytes at `line` where they stand (`line` has
// room for n + 1 bytes): each field is ended by a NUL within them and
// `fields` points at the fields. For a reader that splits its own copy of
// each line.
size_t SplitInPlace(char* line, size_t n, const char** fields);

// For splitting eight bytes at a time: the high bit of each byte of `word`
// (bytes in memory order) that equals `c`. The lowest bit set is exact;
// bits above it may be set falsely.
inline uint64_t ByteHits(uint64_t word, unsigned char c) {
    constexpr uint64_t kEveryByte = 0x0101010101010101u;
    const uint64_t x = word ^ (kEveryByte * c);
    return (x - kEveryByte) & ~x & (kEveryByte << 7);
}

// ---- plain decimals -----------------------------------------------------------------
// A decimal of at most 15 digits is a whole number below 2^53 divided by an
// exact power of ten, so the quotient is the correctly rounded value, the
// one std::from_chars gives.
inline constexpr double kExactPow10[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// The unsigned plain decimal from p on: digits with at most one point among
// them ("12", "12.5", "12.", ".5"), ending at e or at the first byte that
// belongs to no such number, of at most 15 digits. Its end, v its correctly
// rounded value; nullptr (v untouched) when it holds no digit or more than
// 15. The digits are gathered into one whole number in one pass and divided
// once. Stopped: a byte that is neither a digit nor a point ends the text
// before e (a NUL, a stop byte after a buffer), so that the loops need not
// look for e, and e is not read.
template <bool Stopped = false>
inline const char* ReadPlainDecimal(const char* p, const char* const e, double& v) {
    const auto more = [e](const char* q) { return Stopped || q != e; };
    const auto digit = [](char c) { return static_cast<unsigned char>(c - '0'); };
    uint64_t n = 0;  // wraps past 19 digits, when it is of no use
    const char* const whole = p;
    while (more(p) && digit(*p) < 10) n = n * 10 + digit(*p++);
    size_t digits = static_cast<size_t>(p - whole), decimals = 0;
    if (more(p) && *p == '.') {
        const char* const fraction = ++p;
        while (more(p) && digit(*p) < 10) n = n * 10 + digit(*p++);
        decimals = static_cast<size_t>(p - fraction);
        digits += decimals;
    }
    if (digits == 0 || digits > 15) return nullptr;
    v = static_cast<double>(n) / kExactPow10[decimals];
    return p;
}

// A line type's pattern (dash, gap, ...): two, four or six lengths, held in
// place (a reader asks for it on every line it dashes).
class LinePattern {
public:
    LinePattern(std::initializer_list<double> v) : n_(v.size() < 6 ? v.size() : 6) {
        std::copy(v.begin(), v.begin() + n_, v_);
    }
    size_t size() const { return n_; }
    double& operator[](size_t i) { return v_[i]; }
    double operator[](size_t i) const { return v_[i]; }
    double* begin() { return v_; }
    double* end() { return v_ + n_; }
    const double* begin() const { return v_; }
    const double* end() const { return v_ + n_; }
    double back() const { return v_[n_ - 1]; }

private:
    double v_[6] = {};
    size_t n_;
};

// A pattern with a length that is not positive (a negative pitch of SEN, as
// only a damaged or hand-made file has) has no dashes to draw: the readers
// draw its figures solid.
inline bool NoDashes(const LinePattern& pat) {
    return std::any_of(pat.begin(), pat.end(), [](double v) { return !(v > 0); });
}

// Real and integer fields, independent of the locale. The longest prefix of
// the form [blanks][sign]digits[.digits] is read; anything else (empty, "abc",
// "inf", "0x10", "1e5" past its "1") gives what that prefix gives, or 0.
// Reals that do not fit a double give 0; integers saturate at +/-2^63.
double AtoD(const char* text);
int64_t AtoL(const char* text);

// Index of the first occurrence of pattern in text; -1 when absent, when the
// pattern is empty or longer than the text. Byte comparison.
int FindStr(const char* pattern, const char* text);

// ---- writing --------------------------------------------------------------------
// A real with a fixed number of decimals, "C" locale, no exponent ("%.5f").
// Non-finite values are written as 0.
std::string Fixed(double v, int decimals);
// Bytes FixedTo may write: the largest double with ten decimals.
constexpr size_t kFixedChars = 400;
// As Fixed (at most 10 decimals), written at `out`, which has room for
// kFixedChars bytes; returns the end of what was written. For a writer that
// builds its lines in a buffer of its own.
char* FixedTo(char* out, double v, int decimals);

// The full-width quotation mark a double quote inside a quoted field becomes.
constexpr const char* kFullWidthQuote = "\x81\x68";
// A text made fit for a quoted field: CR and LF dropped (a reader takes them
// as the line's end), a double quote turned into the full-width quotation
// mark (a reader takes it as the field's end), cut at a character boundary
// to at most `max_bytes`. `cut` tells whether it was cut, `quote` whether a
// double quote was turned.
std::string QuotedFieldText(std::string_view text, size_t max_bytes, bool* cut = nullptr,
                            bool* quote = nullptr);
// A name made fit for an unquoted field: CR, LF and commas dropped, a double
// quote turned into the full-width quotation mark (a reader takes it as the
// start of a quoted field, which runs to the line's end), cut at a character
// boundary to at most `max_bytes`. `cut` tells whether it was cut, `changed`
// whether a character was dropped or turned.
std::string PlainFieldName(std::string_view text, size_t max_bytes, bool* cut = nullptr,
                           bool* changed = nullptr);

// ---- the log -----------------------------------------------------------------------
// One entry in the log of the VXR libraries (standard error), a line of its
// own: what a reader left out at its bound, what a writer cut to fit a field.
void LogEntry(const std::string& text);

// ---- result texts of the readers -------------------------------------------------
constexpr const char* kMsgOk = "正常に処理しました。";
constexpr const char* kMsgBasicInfo = "処理に必要な基本情報が取得できませんでした。";
constexpr const char* kMsgOpenFailed = "ファイルオープンに失敗しました。";
constexpr const char* kMsgTruncated = "図形の一部を省略して読み込みました。";

}  // namespace vxr

// The keyword code of a record: exact match, else "P" + keyword (code +
// 10000), else -1.
int SrchKeyword(const char* word);
// As vxr::FindStr, under the name the readers use.
int FindStr(const char* pattern, const char* text);
