// The one formatter of the SFC form: argument encodings of a feature record
// (integers, lengths, 15-digit angles and ratios, strings, lists) and the
// header strings in exchange-structure form. Formatting only; no checks of
// ranges or codes live here.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace sxflib {

// A length or coordinate: six decimals.
std::string Length(double v);
// An angle or ratio: 15 digits in all (rounded to 15 significant digits; below
// 1 the leading zero counts and further decimals are cut); tiny values print as 0.
std::string Angle(double v);
// A header string: quotes and backslashes doubled, each run of non-ASCII
// characters (CP932 in) as one \X2\ run of UCS-2 hex digits.
std::string HeaderString(std::string_view cp932);
// True when a CP932 string holds a backslash (not a trail byte) followed by an
// apostrophe, the sequence that bounds SFC strings.
bool HasStringBound(std::string_view cp932);

// One argument as given: its kind (I integer, R length, A angle or ratio,
// S string, L length list, N integer list, H hatch pattern) and its values.
// The P21 writer reads records through these.
struct SfcArg {
    char kind = 'I';
    double num = 0;
    std::string str;
    std::vector<double> reals;
    std::vector<int> ints;
};

// One record "keyword(args)": every argument quoted as the form requires.
class SfcRecord {
public:
    SfcRecord() = default;
    explicit SfcRecord(std::string_view keyword);
    SfcRecord& Int(int v);
    SfcRecord& Len(double v);
    SfcRecord& Ang(double v);
    SfcRecord& Str(std::string_view cp932);
    SfcRecord& LenList(int n, const double* v);
    SfcRecord& IntList(int n, const int* v);
    // A hatch pattern: colour, line type, width, start point, spacing, angle.
    SfcRecord& Hatch(int colour, int type, int width, double x, double y, double spacing, double angle);
    std::string Text() const { return body_ + ")"; }
    const std::string& Keyword() const { return keyword_; }
    const std::vector<SfcArg>& Args() const { return args_; }
    // Accessors by position for the P21 writer (the caller knows the layout).
    int I(size_t i) const { return static_cast<int>(args_.at(i).num); }
    double D(size_t i) const { return args_.at(i).num; }
    const std::string& S(size_t i) const { return args_.at(i).str; }

private:
    SfcRecord& Add(std::string_view quoted, SfcArg arg);
    std::string keyword_;
    std::string body_;
    std::vector<SfcArg> args_;
};

}  // namespace sxflib
