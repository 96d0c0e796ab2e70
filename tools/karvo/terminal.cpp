// Arguments and printed names in the code set of the locale (terminal.h).
#include "terminal.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "command.h"
#include "win/sjis.h"

namespace karvo {
namespace {

bool terminal_utf8 = false;

// Whether a code set's name is UTF-8 ("UTF-8", "utf8", "UTF_8").
bool IsUtf8Name(std::string_view name) {
    std::string folded;
    for (char c : name) {
        if (c == '-' || c == '_') continue;
        folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return folded == "utf8";
}

// The code set a locale's name gives: "ja_JP.UTF-8@x" gives "UTF-8".
std::string_view CodeSetOfName(std::string_view name) {
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) return {};
    name.remove_prefix(dot + 1);
    return name.substr(0, name.find('@'));
}

// The first character of well-formed UTF-8 at s[pos] (RFC 3629: no overlong
// form, no surrogate, nothing past U+10FFFF); its length in bytes, or 0 when
// the bytes there are no such character.
size_t DecodeOne(std::string_view s, size_t pos, char32_t& cp) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(pos);
    size_t n;
    char32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2, cp = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3, cp = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (pos + n > s.size()) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool IsWellFormedUtf8(std::string_view s) {
    char32_t cp;
    for (size_t i = 0, n; i < s.size(); i += n) {
        if ((n = DecodeOne(s, i, cp)) == 0) return false;
    }
    return true;
}

// Well-formed UTF-8 as CP932; false, with the first character CP932 lacks
// in `lacking`, when there is one.
bool Utf8ToCp932(std::string_view utf8, std::string& out, char32_t& lacking) {
    out.clear();
    char32_t cp;
    std::string bytes;
    for (size_t i = 0, n; i < utf8.size(); i += n) {
        n = DecodeOne(utf8, i, cp);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (sjis::FromCodePoint(cp, bytes)) {
            out += bytes;
        } else {
            lacking = cp;
            return false;
        }
    }
    return true;
}

bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Whether `typed`, read as a Linux path, names an entry of this machine only
// in its typed spelling: the path up to and including its first name beyond
// ASCII exists, and its CP932 spelling does not.
bool NamesOnlyAsTyped(const std::string& typed) {
    size_t first = 0;
    while (first < typed.size() && static_cast<unsigned char>(typed[first]) < 0x80) ++first;
    const std::string prefix = typed.substr(0, typed.find('/', first));
    if (!Exists(prefix)) return false;
    std::string cp932;
    char32_t lacking = 0;
    return !Utf8ToCp932(prefix, cp932, lacking) || !Exists(cp932);
}

std::string Utf8Of(char32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

}  // namespace

bool LocaleIsUtf8() {
    if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0))) {
        const bool utf8 = IsUtf8Name(nl_langinfo_l(CODESET, loc));
        freelocale(loc);
        return utf8;
    }
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return IsUtf8Name(CodeSetOfName(value));
    }
    return false;
}

void SetTerminalUtf8(bool utf8) { terminal_utf8 = utf8; }
bool TerminalUtf8() { return terminal_utf8; }

bool SystemArgument(const std::string& typed, bool utf8, std::string& text, char32_t& lacking) {
    text = typed;
    lacking = 0;
    bool beyond_ascii = false;
    for (char c : typed) beyond_ascii = beyond_ascii || static_cast<unsigned char>(c) >= 0x80;
    if (!utf8 || !beyond_ascii || !IsWellFormedUtf8(typed)) return true;
    // In UTF-8 a byte below 0x80 is always a character of its own.
    const bool windows_form = typed.find('\\') != std::string::npos || (typed.size() >= 2 && typed[1] == ':');
    if (!windows_form && NamesOnlyAsTyped(typed)) return true;
    std::string cp932;
    if (!Utf8ToCp932(typed, cp932, lacking)) return false;
    text = cp932;
    return true;
}

std::string RefusedArgumentMessage(const std::string& typed, char32_t lacking) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(lacking));
    return "karvo: cannot pass on the argument '" + typed +
           "': the system's code page CP932 (Shift-JIS) has no " + Utf8Of(lacking) + " (" + code +
           "); nothing was done";
}

std::string TerminalName(std::string_view name) {
    if (!terminal_utf8) return std::string(name);
    // "/" is never a byte inside a character, in CP932 as in UTF-8: a Linux
    // path whose root folder is named in UTF-8 and whose names below a drive
    // are CP932 is shown piece by piece.
    std::string shown;
    for (size_t start = 0;;) {
        const size_t slash = name.find('/', start);
        const std::string_view piece =
            name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (IsWellFormedUtf8(piece))
            shown += piece;
        else
            shown += sjis::ToUtf8(piece);
        if (slash == std::string_view::npos) break;
        shown += '/';
        start = slash + 1;
    }
    return shown;
}

}  // namespace karvo
