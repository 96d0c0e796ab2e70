// Shift-JIS (CP932) helpers: character boundaries, cuts, searches at character
// starts, widths, ASCII-only case folding and iconv conversion to and from
// UTF-8 for diagnostics. A lead byte pairs only with a byte that can be a
// trail byte; any other byte after it (ASCII below 0x40 such as "/", 0x7F,
// or a byte above 0xFC) starts a character of its own, so a separator after
// a broken or foreign (UTF-8) name is still a separator.
#include "win/sjis.h"

#include <iconv.h>

#include <cerrno>

namespace sjis {

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

size_t CharLen(std::string_view s, size_t pos) {
    if (pos + 1 < s.size() && IsLead(static_cast<unsigned char>(s[pos])) &&
        IsTrail(static_cast<unsigned char>(s[pos + 1])))
        return 2;
    return 1;
}

bool IsCharStart(std::string_view s, size_t pos) {
    if (pos >= s.size()) return pos == s.size();
    size_t i = 0;
    while (i < pos) i += CharLen(s, i);
    return i == pos;
}

bool EndsInLoneLead(std::string_view s) {
    return !s.empty() && IsLead(static_cast<unsigned char>(s.back())) && IsCharStart(s, s.size() - 1);
}

size_t CutPoint(std::string_view s, size_t max_bytes) {
    if (max_bytes >= s.size()) return s.size();
    size_t i = 0;
    while (i < max_bytes) {
        size_t n = CharLen(s, i);
        if (i + n > max_bytes) break;
        i += n;
    }
    return i;
}

std::string Cut(std::string_view s, size_t max_bytes) { return std::string(s.substr(0, CutPoint(s, max_bytes))); }

size_t Find(std::string_view s, char c, size_t from) {
    for (size_t i = 0; i < s.size(); i += CharLen(s, i)) {
        if (i >= from && s[i] == c) return i;
    }
    return std::string_view::npos;
}

size_t ReverseFind(std::string_view s, char c) {
    size_t found = std::string_view::npos;
    for (size_t i = 0; i < s.size(); i += CharLen(s, i)) {
        if (s[i] == c) found = i;
    }
    return found;
}

size_t Find(std::string_view s, std::string_view needle, size_t from) {
    if (needle.empty()) return from <= s.size() && IsCharStart(s, from) ? from : std::string_view::npos;
    for (size_t i = 0; i + needle.size() <= s.size(); i += CharLen(s, i)) {
        if (i >= from && s.compare(i, needle.size(), needle) == 0) return i;
    }
    return std::string_view::npos;
}

size_t HalfWidthCount(std::string_view s) {
    size_t width = 0;
    for (size_t i = 0; i < s.size();) {
        size_t n = CharLen(s, i);
        width += n;  // a double-byte character is two half-width units
        i += n;
    }
    return width;
}

size_t CharCount(std::string_view s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); i += CharLen(s, i)) ++count;
    return count;
}

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size();) {
        size_t n = CharLen(out, i);
        if (n == 1 && out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
        i += n;
    }
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size();) {
        size_t n = CharLen(a, i);
        if (n != CharLen(b, i)) return false;
        if (n == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
        } else {
            char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 'a' + 'A') : a[i];
            char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 'a' + 'A') : b[i];
            if (x != y) return false;
        }
        i += n;
    }
    return true;
}

namespace {

// One iconv conversion; bytes it cannot convert become '?' and are skipped
// (a whole double-byte character when the input is CP932).
std::string Convert(const char* to, const char* from, std::string_view in, bool from_cp932) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    char buf[256];
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<size_t>(dst - buf));
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a broken or cut character): skip it.
        size_t skip = 1;
        if (from_cp932) {
            skip = CharLen(std::string_view(src, left), 0);
        } else {
            // A lead byte and the continuation bytes that follow it.
            unsigned char c = static_cast<unsigned char>(*src);
            size_t want = c >= 0xF8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            while (skip < want && skip < left && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
        }
        out.push_back('?');
        src += skip;
        left -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string ToUtf8(std::string_view cp932) { return Convert("UTF-8", "CP932", cp932, true); }
std::string FromUtf8(std::string_view utf8) { return Convert("CP932", "UTF-8", utf8, false); }

bool FromCodePoint(char32_t cp, std::string& out) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x80) {
        out.assign(1, static_cast<char>(cp));
        return true;
    }
    iconv_t cd = iconv_open("CP932", "UTF-32LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    char in[4] = {static_cast<char>(cp & 0xFF), static_cast<char>((cp >> 8) & 0xFF),
                  static_cast<char>((cp >> 16) & 0xFF), 0};
    char buf[8];
    char* src = in;
    char* dst = buf;
    size_t left = sizeof in, room = sizeof buf;
    const size_t r = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    const auto n = static_cast<size_t>(dst - buf);
    if (r == static_cast<size_t>(-1) || left != 0 || n == 0 || n > 2) return false;
    // A single byte stands only for the half-width katakana; an ASCII byte
    // for a character beyond ASCII is a substitute, not the character.
    if (n == 1 && static_cast<unsigned char>(buf[0]) < 0x80) return false;
    out.assign(buf, n);
    return true;
}

}  // namespace sjis
