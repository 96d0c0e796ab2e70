// The SFC formatter: numbers, strings, lists and header strings exactly as the
// SFC form spells them, the packed records and the buffered output. Range
// checks belong to the writer, not here.
#include "sfc_format.h"

#include <sys/mman.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "win/digits.h"
#include "win/files.h"
#include "win/sjis.h"

namespace sxflib {

namespace {

constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr uint64_t kPow10Int[] = {1ull,
                                  10ull,
                                  100ull,
                                  1000ull,
                                  10000ull,
                                  100000ull,
                                  1000000ull,
                                  10000000ull,
                                  100000000ull,
                                  1000000000ull,
                                  10000000000ull,
                                  100000000000ull,
                                  1000000000000ull,
                                  10000000000000ull,
                                  100000000000000ull,
                                  1000000000000000ull};

using win::kDigitPairs;

// Exactly `count` digits of n, zeros in front (32-bit steps where n fits).
template <typename T>
void PaddedDigits(char* out, T n, int count) {
    int i = count;
    while (i >= 2) {
        const size_t pair = static_cast<size_t>(n % 100) * 2;
        n /= 100;
        out[--i] = kDigitPairs[pair + 1];
        out[--i] = kDigitPairs[pair];
    }
    if (i == 1) out[0] = static_cast<char>('0' + n % 10);
}

void PaddedDigits(char* out, uint64_t n, int count) {
    if (n <= UINT32_MAX) {
        PaddedDigits<uint32_t>(out, static_cast<uint32_t>(n), count);
    } else {
        PaddedDigits<uint64_t>(out, n, count);
    }
}

// "%.*f" through the C++ library (which formats exactly as printf does in the
// C locale), the sign of a zero result dropped.
char* FixedByLibrary(char* out, double v, int decimals) {
    char* end = std::to_chars(out, out + kNumberChars, v, std::chars_format::fixed, decimals).ptr;
    if (*out == '-' && std::all_of(out + 1, end, [](char c) { return c == '0' || c == '.'; })) {
        std::memmove(out, out + 1, static_cast<size_t>(end - out - 1));
        --end;
    }
    return end;
}

}  // namespace

// The value scaled by 10^decimals and rounded to the nearest integer, ties to
// even, is what printf prints. While the scaled value stays below 2^51 the
// product v * 10^decimals and its exact remainder (fma) decide that integer
// exactly: halves are representable there, so only a product that lands on a
// half needs the remainder to tell which way the exact value lies.
char* FixedChars(char* out, double v, int decimals) {
    if (decimals < 1 || decimals > 15) return FixedByLibrary(out, v, decimals < 0 ? 0 : decimals);
    const double scale = kPow10[decimals];
    const double s = v * scale;
    if (!(std::fabs(s) < 0x1p51)) return FixedByLibrary(out, v, decimals);  // large, or not a number
    double r = std::nearbyint(s);
    if (std::fabs(s - r) == 0.5) {
        const double rest = std::fma(v, scale, -s);  // exact: v * scale == s + rest
        if (rest > 0) r = std::ceil(s);
        if (rest < 0) r = std::floor(s);
    }
    uint64_t n = static_cast<uint64_t>(std::fabs(r));
    if (r < 0) *out++ = '-';
    const uint64_t unit = kPow10Int[decimals];
    out = std::to_chars(out, out + 24, n / unit).ptr;
    *out++ = '.';
    PaddedDigits(out, n % unit, decimals);
    return out + decimals;
}

// Rounded to 15 significant digits ("%.14e", read back), then written with
// the decimals that leave 15 digits; below 1 with 15 decimals of which the
// last is cut.
char* AngleChars(char* out, double v) {
    if (std::fabs(v) <= 1e-14) v += 5e-15;
    char buf[kNumberChars];
    char* end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14).ptr;
    double r = 0;
    std::from_chars(buf, end, r);
    double a = std::fabs(r);
    if (a < 1) {
        end = std::to_chars(out, out + kNumberChars, r, std::chars_format::fixed, 15).ptr;
        return end - 1;  // the 15th decimal is cut, not rounded
    }
    int whole = static_cast<int>(std::floor(std::log10(a))) + 1;
    int decimals = whole >= 15 ? 0 : 15 - whole;
    end = std::to_chars(out, out + kNumberChars - 1, r, std::chars_format::fixed, decimals).ptr;
    if (decimals == 0) *end++ = '.';
    return end;
}

std::string Length(double v) {
    char buf[kNumberChars];
    return std::string(buf, FixedChars(buf, v, 6));
}

std::string Angle(double v) {
    char buf[kNumberChars];
    return std::string(buf, AngleChars(buf, v));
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

bool PlainHeaderString(std::string_view cp932) {
    return std::all_of(cp932.begin(), cp932.end(),
                       [](char c) { return c >= 0x20 && c < 0x7F && c != '\'' && c != '\\'; });
}

bool IsUtf8Text(std::string_view s) {
    bool wide = false;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        char32_t cp = 0, least = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, cp = c & 0x1F, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, cp = c & 0x0F, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (i + static_cast<size_t>(len) > s.size()) return false;
        for (int k = 1; k < len; ++k) {
            const unsigned char t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        wide = true;
        i += static_cast<size_t>(len);
    }
    return wide;
}

namespace {

std::string HeaderStringOfUtf8(std::string_view utf8) {
    std::u16string u = Ucs2(utf8);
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
        static constexpr char kHex[] = "0123456789ABCDEF";
        const char hex[4] = {kHex[(c >> 12) & 0xF], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
        out.append(hex, sizeof hex);
    }
    if (in_run) out += "\\X0\\";
    return out;
}

}  // namespace

std::string HeaderString(std::string_view cp932) {
    if (PlainHeaderString(cp932)) return std::string(cp932);
    return HeaderStringOfUtf8(sjis::ToUtf8(cp932));
}

std::string HeaderFileName(std::string_view name) {
    if (PlainHeaderString(name)) return std::string(name);
    return IsUtf8Text(name) ? HeaderStringOfUtf8(name) : HeaderString(name);
}

bool HasStringBound(std::string_view s) {
    for (size_t i = 0; i < s.size(); i += sjis::CharLen(s, i)) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\'') return true;
    }
    return false;
}

// ---- records -------------------------------------------------------------------

std::string_view KeywordText(Keyword k) {
    static constexpr std::string_view kTexts[kKeywords] = {
        "layer_feature",
        "pre_defined_colour_feature",
        "user_defined_colour_feature",
        "pre_defined_font_feature",
        "user_defined_font_feature",
        "width_feature",
        "text_font_feature",
        "point_marker_feature",
        "line_feature",
        "polyline_feature",
        "circle_feature",
        "arc_feature",
        "ellipse_feature",
        "ellipse_arc_feature",
        "text_string_feature",
        "spline_feature",
        "sfig_org_feature",
        "sfig_locate_feature",
        "composite_curve_org_feature",
        "drawing_sheet_feature",
        "linear_dim_feature",
        "angular_dim_feature",
        "radius_dim_feature",
        "diameter_dim_feature",
        "label_feature",
        "balloon_feature",
        "fill_area_style_colour_feature",
        "fill_area_style_hatching_feature",
        "fill_area_style_tiles_feature",
    };
    const auto i = static_cast<size_t>(k);
    return i < static_cast<size_t>(kKeywords) ? kTexts[i] : std::string_view();
}

// Layout: the keyword, the argument count, then per argument its kind and
// its values (I: int32; R, A: double; S: uint16 length and the bytes; L, N, C:
// uint32 count and the doubles or int32s; H: three int32s, four doubles).
// Codes and whole numbers from -128 to 127, which most integers and many
// angles and ratios are, take one byte under the kinds b (I), r (R) and a (A).
SfcRecord::SfcRecord(Keyword keyword) {
    bytes_.reserve(64);
    bytes_.push_back(static_cast<char>(keyword));
    bytes_.push_back(0);
}

SfcRecord& SfcRecord::Begin(char kind) {
    bytes_[1] = static_cast<char>(static_cast<unsigned char>(bytes_[1]) + 1);
    bytes_.push_back(kind);
    return *this;
}

namespace {
// The value as one signed byte, when that holds it exactly (not -0).
bool SmallWhole(double v, signed char& out) {
    if (!(v >= -128 && v <= 127)) return false;
    out = static_cast<signed char>(v);
    return out == v && !(v == 0 && std::signbit(v));
}
}  // namespace

SfcRecord& SfcRecord::Int(int v) {
    if (v >= -128 && v <= 127) {
        const auto b = static_cast<signed char>(v);
        Begin('b').Put(&b, 1);
    } else {
        Begin('I').Put(&v, sizeof v);
    }
    return *this;
}
SfcRecord& SfcRecord::Len(double v) {
    signed char b;
    if (SmallWhole(v, b))
        Begin('r').Put(&b, 1);
    else
        Begin('R').Put(&v, sizeof v);
    return *this;
}
SfcRecord& SfcRecord::Ang(double v) {
    signed char b;
    if (SmallWhole(v, b))
        Begin('a').Put(&b, 1);
    else
        Begin('A').Put(&v, sizeof v);
    return *this;
}
SfcRecord& SfcRecord::Str(std::string_view s) {
    const auto n = static_cast<uint16_t>(std::min<size_t>(s.size(), UINT16_MAX));
    Begin('S').Put(&n, sizeof n);
    Put(s.data(), n);
    return *this;
}
SfcRecord& SfcRecord::LenList(int n, const double* v) {
    const auto count = static_cast<uint32_t>(n > 0 ? n : 0);
    Begin('L').Put(&count, sizeof count);
    Put(v, count * sizeof(double));
    return *this;
}
SfcRecord& SfcRecord::IntList(int n, const int* v) {
    const auto count = static_cast<uint32_t>(n > 0 ? n : 0);
    Begin('N').Put(&count, sizeof count);
    Put(v, count * sizeof(int));
    return *this;
}
SfcRecord& SfcRecord::Hatch(int colour, int type, int width, double x, double y, double spacing, double angle) {
    const int ints[3] = {colour, type, width};
    const double reals[4] = {x, y, spacing, angle};
    Begin('H').Put(ints, sizeof ints);
    Put(reals, sizeof reals);
    return *this;
}
SfcRecord& SfcRecord::Curves(const std::vector<int>& codes) {
    const auto count = static_cast<uint32_t>(codes.size());
    Begin('C').Put(&count, sizeof count);
    Put(codes.data(), count * sizeof(int));
    return *this;
}

namespace {
// Blocks are whole huge pages on a huge-page boundary, advised for huge
// pages: filling one then takes one page fault instead of 512 (where the
// system has none to give, small pages serve).
constexpr size_t kBlockSize = size_t{2} << 20;
}  // namespace

void RecordStore::FreeBlock::operator()(char* p) const noexcept { std::free(p); }

const char* RecordStore::Add(const SfcRecord& r) {
    const std::string_view b = r.Bytes();
    if (size_ - used_ < b.size()) {
        const size_t size = (std::max(kBlockSize, b.size()) + kBlockSize - 1) / kBlockSize * kBlockSize;
        auto* block = static_cast<char*>(std::aligned_alloc(kBlockSize, size));
        if (!block) throw std::bad_alloc();
        ::madvise(block, size, MADV_HUGEPAGE);
        blocks_.emplace_back(block);
        size_ = size;
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, b.data(), b.size());
    used_ += b.size();
    return at;
}

void RecordStore::Clear() {
    blocks_.clear();
    used_ = size_ = 0;
}

namespace {

template <typename T>
T Load(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Bytes of an argument after its kind byte.
size_t ArgSize(const char* a) {
    switch (*a) {
        case 'b':
        case 'r':
        case 'a':
            return 1;
        case 'I':
            return 4;
        case 'R':
        case 'A':
            return 8;
        case 'S':
            return 2 + Load<uint16_t>(a + 1);
        case 'L':
            return 4 + 8 * size_t{Load<uint32_t>(a + 1)};
        case 'N':
        case 'C':
            return 4 + 4 * size_t{Load<uint32_t>(a + 1)};
        case 'H':
            return 12 + 32;
        default:
            return 0;
    }
}

}  // namespace

RecordView::RecordView(const char* record)
    : keyword_(static_cast<Keyword>(record[0])), count_(static_cast<unsigned char>(record[1])) {
    const char* p = record + 2;
    for (size_t i = 0; i < count_; ++i) {
        at_[i] = p;
        p += 1 + ArgSize(p);
    }
}

int RecordView::I(size_t i) const {
    switch (i < count_ ? at_[i][0] : '\0') {
        case 'b':
        case 'r':
        case 'a':
            return static_cast<signed char>(at_[i][1]);
        case 'I':
            return Load<int>(at_[i] + 1);
        case 'R':
        case 'A':
            return static_cast<int>(Load<double>(at_[i] + 1));
        default:
            return 0;
    }
}

double RecordView::D(size_t i) const {
    switch (i < count_ ? at_[i][0] : '\0') {
        case 'b':
        case 'r':
        case 'a':
            return static_cast<signed char>(at_[i][1]);
        case 'I':
            return Load<int>(at_[i] + 1);
        case 'R':
        case 'A':
            return Load<double>(at_[i] + 1);
        default:
            return 0;
    }
}

std::string_view RecordView::S(size_t i) const {
    if (Kind(i) != 'S') return {};
    return std::string_view(at_[i] + 3, Load<uint16_t>(at_[i] + 1));
}

size_t RecordView::ListSize(size_t i) const {
    const char k = Kind(i);
    return k == 'L' || k == 'N' || k == 'C' ? Load<uint32_t>(at_[i] + 1) : 0;
}

double RecordView::Real(size_t i, size_t k) const {
    return k < ListSize(i) && Kind(i) == 'L' ? Load<double>(at_[i] + 5 + 8 * k) : 0;
}

int RecordView::Integer(size_t i, size_t k) const {
    return k < ListSize(i) && Kind(i) != 'L' ? Load<int>(at_[i] + 5 + 4 * k) : 0;
}

HatchArg RecordView::Hatch(size_t i) const {
    HatchArg h;
    if (Kind(i) != 'H') return h;
    const char* p = at_[i] + 1;
    h.colour = Load<int>(p), h.type = Load<int>(p + 4), h.width = Load<int>(p + 8);
    h.x = Load<double>(p + 12), h.y = Load<double>(p + 20), h.spacing = Load<double>(p + 28);
    h.angle = Load<double>(p + 36);
    return h;
}

std::vector<int> RecordView::Curves() const {
    std::vector<int> out;
    for (size_t i = 0; i < count_; ++i) {
        if (Kind(i) != 'C') continue;
        for (size_t k = 0; k < ListSize(i); ++k) out.push_back(Integer(i, k));
    }
    return out;
}

// ---- output --------------------------------------------------------------------------

namespace {
// Writes of a quarter of a megabyte: few enough calls, and little memory at
// close, when the whole drawing is held as well.
constexpr size_t kSinkSize = size_t{1} << 18;
}  // namespace

Sink::Sink(win::File& file) : file_(file), buf_(new char[kSinkSize]), size_(kSinkSize) {}

Sink::~Sink() { delete[] buf_; }

void Sink::Drain(size_t need) {
    if (ok_ && used_ > 0) ok_ = file_.Write(buf_, used_);
    used_ = 0;
    if (need > size_) {  // one long list: a buffer that holds it
        delete[] buf_;
        buf_ = new char[need];
        size_ = need;
    }
}

void Sink::Int(long long v) {
    char* p = Space(24);
    Commit(std::to_chars(p, p + 24, v).ptr);
}

bool Sink::Finish() {
    Drain(0);
    return ok_;
}

void PutSfcBody(Sink& out, const RecordView& r) {
    out.Put(KeywordText(r.GetKeyword()));
    out.Put('(');
    bool first = true;
    for (size_t i = 0; i < r.Count(); ++i) {
        const char kind = r.Kind(i);
        if (kind == 'C') continue;
        if (!first) out.Put(',');
        first = false;
        switch (kind) {
            case 'I':
                out.Put('\'');
                out.Int(r.I(i));
                out.Put('\'');
                break;
            case 'R':
                out.Put('\'');
                out.Fixed(r.D(i), 6);
                out.Put('\'');
                break;
            case 'A':
                out.Put('\'');
                out.Angle(r.D(i));
                out.Put('\'');
                break;
            case 'S':
                out.Put("\\'");
                out.Put(r.S(i));
                out.Put("\\'");
                break;
            case 'L':
            case 'N':
                out.Put("'(");
                for (size_t k = 0; k < r.ListSize(i); ++k) {
                    if (k) out.Put(',');
                    if (kind == 'L') {
                        out.Fixed(r.Real(i, k), 6);
                    } else {
                        out.Int(r.Integer(i, k));
                    }
                }
                out.Put(")'");
                break;
            case 'H': {
                const HatchArg h = r.Hatch(i);
                out.Put("'(");
                out.Int(h.colour);
                out.Put(',');
                out.Int(h.type);
                out.Put(',');
                out.Int(h.width);
                out.Put(',');
                out.Fixed(h.x, 6);
                out.Put(',');
                out.Fixed(h.y, 6);
                out.Put(',');
                out.Fixed(h.spacing, 6);
                out.Put(',');
                out.Angle(h.angle);
                out.Put(")'");
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace sxflib
