// __AtoD: the user's number, ASCII or full-width (CP932 0x82 0x4F..0x58 for
// the digits, 0x81 0x44 for the point, 0x81 0x7C for the minus sign).
#include "planegeom.h"

#include <cstdlib>
#include <string>

double __AtoD(const char* text) {
    if (!text) return 0.0;
    std::string ascii;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p == ' ' || *p == '\t') ++p;
    while (*p) {
        if (*p < 0x80) {
            ascii += static_cast<char>(*p++);
            continue;
        }
        if (!p[1]) break;
        if (p[0] == 0x82 && p[1] >= 0x4F && p[1] <= 0x58)
            ascii += static_cast<char>('0' + (p[1] - 0x4F));
        else if (p[0] == 0x81 && p[1] == 0x44)
            ascii += '.';
        else if (p[0] == 0x81 && p[1] == 0x7C)
            ascii += '-';
        else if (p[0] == 0x81 && p[1] == 0x7B)
            ascii += '+';
        else
            break;
        p += 2;
    }
    // Only a plain decimal is taken: no exponent, no hexadecimal, no "inf".
    size_t n = 0;
    if (n < ascii.size() && (ascii[n] == '+' || ascii[n] == '-')) ++n;
    bool digits = false, point = false;
    for (; n < ascii.size(); ++n) {
        if (ascii[n] >= '0' && ascii[n] <= '9')
            digits = true;
        else if (ascii[n] == '.' && !point)
            point = true;
        else
            break;
    }
    if (!digits) return 0.0;
    return std::strtod(ascii.substr(0, n).c_str(), nullptr);
}
