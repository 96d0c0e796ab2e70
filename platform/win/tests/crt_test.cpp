// Tests of the C run-time helpers: digit conversions as the Microsoft CRT
// gives them (cases from its documented examples, rounding as printf does),
// DBCS-aware path splitting and joining, compares and integer formatting.
#include <gtest/gtest.h>

#include <string>

#include "win/winapi.h"

namespace {

struct CvtCase {
    double value;
    int count;
    std::string digits;
    int dec;
    int sign;
};

TEST(Crt, Fcvt) {
    const CvtCase cases[] = {
        {3.1415926535, 7, "31415927", 1, 0},  // the documented example
        {-3.1415, 2, "314", 1, 1},
        {-12.345, 4, "123450", 2, 1},
        {0.0012, 4, "12", -2, 0},             // leading zeros are dropped, dec goes negative
        {0.00096, 4, "10", -2, 0},            // rounding moves the point
        {9.996, 2, "1000", 2, 0},             // ... and adds a digit in front
        {1234.5678, 0, "1235", 4, 0},
        {1234.5, -2, "12", 4, 0},             // a negative count rounds left of the point
        {96.0, -1, "10", 3, 0},
        {0.0, 3, "000", 0, 0},
        {1e20, 2, "10000000000000000000000", 21, 0},
        // Halves round as printf does (to even on the exact binary value);
        // older Microsoft CRTs rounded 2.5 up.
        {2.5, 0, "2", 1, 0},
        {0.125, 2, "12", 0, 0},
    };
    for (const auto& c : cases) {
        int dec = 99, sign = 99;
        std::string got = _fcvt(c.value, c.count, &dec, &sign);
        EXPECT_EQ(got, c.digits) << c.value << " " << c.count;
        EXPECT_EQ(dec, c.dec) << c.value << " " << c.count;
        EXPECT_EQ(sign, c.sign) << c.value;
    }
}

TEST(Crt, Ecvt) {
    const CvtCase cases[] = {
        {3.1415926535, 10, "3141592654", 1, 0},  // the documented example
        {0.000123, 3, "123", -3, 0},
        {99.96, 3, "100", 3, 0},
        {-5.0, 2, "50", 1, 1},
        {0.0, 4, "0000", 0, 0},
    };
    for (const auto& c : cases) {
        int dec = 99, sign = 99;
        std::string got = _ecvt(c.value, c.count, &dec, &sign);
        EXPECT_EQ(got, c.digits) << c.value;
        EXPECT_EQ(dec, c.dec) << c.value;
        EXPECT_EQ(sign, c.sign) << c.value;
    }
}

// _gcvt: fixed form while the exponent is between -1 and digits-1, else the
// exponent form; trailing zeros go but the point stays ("3.", "1.e+020").
// The exponent has three digits because the Microsoft CRT writes three, and
// peers that read the INI values written with _gcvt expect that form; glibc's
// printf would write two.
TEST(Crt, Gcvt) {
    struct Case { double value; int digits; const char* want; };
    const Case cases[] = {
        // The documented example series with 12 digits.
        {-1234567890.123, 12, "-1234567890.12"},
        {-12345678901.23, 12, "-12345678901.2"},
        {-123456789012.3, 12, "-123456789012."},
        {-1234567890123.0, 12, "-1.23456789012e+012"},
        {-12.3456789012, 12, "-12.3456789012"},
        {-1.23456789012, 12, "-1.23456789012"},
        {-0.123456789012, 12, "-0.123456789012"},
        {-0.0123456789012, 12, "-1.23456789012e-002"},
        // More of the same rules.
        {3.0, 10, "3."},
        {1e20, 10, "1.e+020"},
        {0.0, 10, "0."},
        {0.5, 10, "0.5"},
        {2.5, 10, "2.5"},
        {1.5e-5, 10, "1.5e-005"},
        {123456.0, 5, "1.2346e+005"},
        {1e300, 3, "1.e+300"},
        {12.0, 2, "12."},
    };
    for (const auto& c : cases) {
        char buf[64];
        EXPECT_STREQ(_gcvt(c.value, c.digits, buf), c.want) << c.value;
    }
}

TEST(Crt, SplitPathKeepsBackslashTrailBytes) {
    struct Case { const char* path; const char* drive; const char* dir; const char* name; const char* ext; int flags; };
    const Case cases[] = {
        {"C:\\dir\\sub\\file.txt", "C:", "\\dir\\sub\\", "file", ".txt", DRIVE | DIRECTORY | FILENAME | EXTENSION},
        {"ソ\\表.dat", "", "ソ\\", "表", ".dat", DIRECTORY | FILENAME | EXTENSION},
        {"C:\\表", "C:", "\\", "表", "", DRIVE | DIRECTORY | FILENAME},
        {"C:ソ", "C:", "", "ソ", "", DRIVE | FILENAME},
        {"file", "", "", "file", "", FILENAME},
        {"a.b.c", "", "", "a.b", ".c", FILENAME | EXTENSION},
        {"dir/x.y", "", "dir/", "x", ".y", DIRECTORY | FILENAME | EXTENSION},
        {"\\\\srv\\share\\f", "", "\\\\srv\\share\\", "f", "", DIRECTORY | FILENAME},
        {".profile", "", "", "", ".profile", EXTENSION},
        {"d.x\\name", "", "d.x\\", "name", "", DIRECTORY | FILENAME},
        {"*.txt", "", "", "*", ".txt", WILDCARDS | FILENAME | EXTENSION},
        {"", "", "", "", "", 0},
    };
    for (const auto& c : cases) {
        char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, name, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
        char d2[MAXDRIVE], dir2[MAXDIR], n2[MAXFILE], e2[MAXEXT];
        EXPECT_EQ(_fnsplit(c.path, d2, dir2, n2, e2), c.flags) << c.path;
        EXPECT_STREQ(dir2, c.dir) << c.path;
        EXPECT_STREQ(e2, c.ext) << c.path;
    }
    // Parts not wanted may be NULL.
    char name[_MAX_FNAME];
    _splitpath("C:\\a\\b.c", nullptr, nullptr, name, nullptr);
    EXPECT_STREQ(name, "b");
}

TEST(Crt, MakePath) {
    struct Case { const char* drive; const char* dir; const char* name; const char* ext; const char* want; };
    const Case cases[] = {
        {"C", "\\dir", "file", "txt", "C:\\dir\\file.txt"},
        {"C:", "\\dir\\", "f", ".e", "C:\\dir\\f.e"},
        {"", "\\ソ", "f", "", "\\ソ\\f"},  // 5C is the trail of "ソ", not a separator
        {nullptr, "d/", "f", nullptr, "d/f"},
        {nullptr, nullptr, "f", "x", "f.x"},
    };
    for (const auto& c : cases) {
        char out[_MAX_PATH];
        _makepath(out, c.drive, c.dir, c.name, c.ext);
        EXPECT_STREQ(out, c.want);
    }
    // A path that would not fit is not cut to another name: it comes back empty.
    std::string longdir(300, 'd');
    char out[_MAX_PATH];
    _makepath(out, "C", longdir.c_str(), "f", "x");
    EXPECT_STREQ(out, "");
}

TEST(Crt, CaseInsensitiveCompares) {
    EXPECT_EQ(_stricmp("abc", "ABC"), 0);
    EXPECT_LT(_stricmp("a", "B"), 0);
    EXPECT_GT(_stricmp("abcd", "ABC"), 0);
    EXPECT_LT(_stricmp("_", "a"), 0);  // folded to lower case, as Microsoft does
    EXPECT_EQ(_strnicmp("abcX", "ABCy", 3), 0);
    EXPECT_NE(_strnicmp("abcX", "ABCy", 4), 0);

    char s[] = "abcソxyz\x83\x61";
    EXPECT_STREQ(_strupr(s), "ABCソXYZ\x83\x61");  // the trail 'a' of 83 61 stays
    EXPECT_STREQ(_strlwr(s), "abcソxyz\x83\x61");
}

TEST(Crt, IntegerToText) {
    char buf[80];
    EXPECT_STREQ(_itoa(-15, buf, 10), "-15");
    EXPECT_STREQ(_itoa(-1, buf, 16), "ffffffff");
    EXPECT_STREQ(_itoa(255, buf, 2), "11111111");
    EXPECT_STREQ(_itoa(0, buf, 10), "0");
    EXPECT_STREQ(_itoa(-2147483647 - 1, buf, 10), "-2147483648");
    EXPECT_STREQ(_itoa(5, buf, 37), "");
    EXPECT_STREQ(_ltoa(-1L, buf, 16), "ffffffff");
    EXPECT_STREQ(_ltoa(1L << 40, buf, 16), "10000000000");
    EXPECT_STREQ(_ltoa(35L, buf, 36), "z");
}

}  // namespace
