// The one formatter of the SFC form: argument encodings of a feature record
// (integers, lengths, 15-digit angles and ratios, strings, lists) and the
// header strings in exchange-structure form; the records the library holds
// until close, packed as given; and the buffered output both forms are
// written through. Formatting only; no checks of ranges or codes live here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace win {
class File;
}

namespace sxflib {

// Room the text of any one number needs (a double of 308 digits and its decimals).
constexpr size_t kNumberChars = 400;

// `v` with `decimals` (1 to 15) decimals as "%.*f" writes it in the C locale,
// except that a value that rounds to zero has no sign; the end of the text.
char* FixedChars(char* out, double v, int decimals);
// An angle or ratio: 15 digits in all (rounded to 15 significant digits; below
// 1 the leading zero counts and further decimals are cut); tiny values print as
// 0; the end of the text.
char* AngleChars(char* out, double v);

// A length or coordinate: six decimals.
std::string Length(double v);
// An angle or ratio as AngleChars writes it.
std::string Angle(double v);
// A header string: quotes and backslashes doubled, each run of non-ASCII
// characters (CP932 in) as one \X2\ run of UCS-2 hex digits.
std::string HeaderString(std::string_view cp932);
// Well-formed UTF-8 holding at least one character past ASCII: shortest
// forms only, no surrogates, nothing past U+10FFFF. A CP932 text is seldom
// that: its lead bytes 0x81-0x9F are continuation bytes in UTF-8, and the
// others would need one or two continuation bytes to follow in turn.
bool IsUtf8Text(std::string_view s);
// The header string of a file's name as the program was given it: a name in
// UTF-8 (typed in a terminal) is taken as UTF-8, any other as CP932.
std::string HeaderFileName(std::string_view name);
// True when HeaderString gives the string back as it is (printable ASCII
// without quote or backslash).
bool PlainHeaderString(std::string_view cp932);
// True when a CP932 string holds a backslash (not a trail byte) followed by an
// apostrophe, the sequence that bounds SFC strings.
bool HasStringBound(std::string_view cp932);

// ---- records -----------------------------------------------------------------

// The records the library writes, each with its SFC keyword.
enum class Keyword : uint8_t {
    Layer,
    PreDefinedColour,
    UserDefinedColour,
    PreDefinedFont,
    UserDefinedFont,
    Width,
    TextFont,
    PointMarker,
    Line,
    Polyline,
    Circle,
    Arc,
    Ellipse,
    EllipseArc,
    TextString,
    Spline,
    SfigOrg,
    SfigLocate,
    CompositeCurveOrg,
    DrawingSheet,
    LinearDim,
    AngularDim,
    RadiusDim,
    DiameterDim,
    Label,
    Balloon,
    FillColour,
    FillHatching,
    FillTiles,
};
constexpr int kKeywords = static_cast<int>(Keyword::FillTiles) + 1;
// "layer_feature", "line_feature", ...
std::string_view KeywordText(Keyword k);

// One hatch pattern: colour, line type, width, start point, spacing, angle.
struct HatchArg {
    int colour = 0, type = 0, width = 0;
    double x = 0, y = 0, spacing = 0, angle = 0;
};

// One record as given, packed: its keyword and its arguments, each with its
// kind (I integer, R length, A angle or ratio, S string, L length list, N
// integer list, H hatch pattern, C the curves a fill names, which is no SFC
// argument) and its values; whole numbers that fit one byte are kept in one.
// Made with the chained calls, kept in a RecordStore, read through a
// RecordView, whose Kind gives I, R or A for them as well.
class SfcRecord {
public:
    explicit SfcRecord(Keyword keyword);
    SfcRecord& Int(int v);
    SfcRecord& Len(double v);
    SfcRecord& Ang(double v);
    SfcRecord& Str(std::string_view cp932);
    SfcRecord& LenList(int n, const double* v);
    SfcRecord& IntList(int n, const int* v);
    SfcRecord& Hatch(int colour, int type, int width, double x, double y, double spacing, double angle);
    SfcRecord& Curves(const std::vector<int>& codes);
    Keyword GetKeyword() const { return static_cast<Keyword>(bytes_[0]); }
    std::string_view Bytes() const { return bytes_; }

private:
    SfcRecord& Begin(char kind);
    void Put(const void* v, size_t n) { bytes_.append(static_cast<const char*>(v), n); }
    std::string bytes_;
};

// The packed records of a run, in call order. A record stays where it was
// put (the store grows by blocks), so its address is its handle.
class RecordStore {
public:
    const char* Add(const SfcRecord& r);
    void Clear();

private:
    struct FreeBlock {
        void operator()(char* p) const noexcept;
    };
    std::vector<std::unique_ptr<char, FreeBlock>> blocks_;
    size_t used_ = 0, size_ = 0;
};

// A packed record's arguments by position, for the writers (which know the
// layouts); a position the record lacks reads as 0 or empty.
class RecordView {
public:
    explicit RecordView(const char* record);
    Keyword GetKeyword() const { return keyword_; }
    // The keyword of a packed record, without reading its arguments.
    static Keyword KeywordOf(const char* record) { return static_cast<Keyword>(record[0]); }
    size_t Count() const { return count_; }
    char Kind(size_t i) const {
        if (i >= count_) return '\0';
        switch (at_[i][0]) {
            case 'b':
                return 'I';
            case 'r':
                return 'R';
            case 'a':
                return 'A';
            default:
                return at_[i][0];
        }
    }
    int I(size_t i) const;
    double D(size_t i) const;
    std::string_view S(size_t i) const;
    // A list argument (L, N, C): its length and its values.
    size_t ListSize(size_t i) const;
    double Real(size_t i, size_t k) const;
    int Integer(size_t i, size_t k) const;
    HatchArg Hatch(size_t i) const;
    // The curves a fill names (empty for other records).
    std::vector<int> Curves() const;

private:
    Keyword keyword_;
    size_t count_ = 0;
    const char* at_[256];  // each argument's kind byte (the first count_ are set)
};

// The output of one file, buffered: large writes through the platform file
// layer. A failed write ends the writing but not the formatting, so that the
// writer can still count what it would have written.
class Sink {
public:
    explicit Sink(win::File& file);
    ~Sink();
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    // Room for n more bytes; Commit says where the text written there ends.
    char* Space(size_t n) {
        if (size_ - used_ < n) Drain(n);
        return buf_ + used_;
    }
    void Commit(const char* end) { used_ = static_cast<size_t>(end - buf_); }
    void Put(std::string_view s) {
        std::memcpy(Space(s.size()), s.data(), s.size());
        used_ += s.size();
    }
    void Put(char c) { *Space(1) = c, ++used_; }
    void Int(long long v);
    void Fixed(double v, int decimals) { Commit(FixedChars(Space(kNumberChars), v, decimals)); }
    void Angle(double v) { Commit(AngleChars(Space(kNumberChars), v)); }
    // Writes what is buffered; false when any write failed.
    bool Finish();

private:
    void Drain(size_t need);
    win::File& file_;
    char* buf_ = nullptr;
    size_t used_ = 0, size_ = 0;
    bool ok_ = true;
};

// A record's SFC text without its closing parenthesis: "keyword(args".
void PutSfcBody(Sink& out, const RecordView& r);

}  // namespace sxflib
