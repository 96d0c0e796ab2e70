// Text of a Windows ANSI code page other than 932 read into Unicode, as the
// system's MultiByteToWideChar reads it: the single-byte pages 874 and 1250
// to 1258 from tables, the double-byte pages 936, 949 and 950 through the C
// library's converter. Code page 932 is the system's own (see sjis.h); no
// page is written here.
#pragma once
#include <string>
#include <string_view>

namespace codepage {

// Whether text of code page `cp` can be read here.
bool Readable(unsigned cp);

// The characters of `in`, text of code page `cp`, appended to `out`. A byte
// that is no character of the page (undefined, a lead byte without its
// trail byte) becomes U+FFFD. False, with nothing appended, for a page that
// cannot be read.
bool ToUnicode(unsigned cp, std::string_view in, std::u32string& out);

}  // namespace codepage
