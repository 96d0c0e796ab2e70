// Arguments and printed names in the code set of the locale (terminal.h).
#include "terminal.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "command.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/paths.h"
#include "win/sjis.h"

namespace karvo {
namespace {

namespace fs = std::filesystem;

bool terminal_utf8 = false;
std::vector<TypedArgument> typed_arguments;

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

// Whether `path` is `folder` or lies below it, name by name.
bool Inside(const fs::path& path, const fs::path& folder) {
    const auto [p, f] = std::mismatch(path.begin(), path.end(), folder.begin(), folder.end());
    return f == folder.end();
}

// The folders of the host root's drives A: to Z:, each also in its real
// spelling where a symbolic link leads to it, since the current folder is
// always known by its real spelling.
std::vector<fs::path> DriveFolders() {
    std::vector<fs::path> folders;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        fs::path folder = win::MapPath(std::string(1, letter) + ":\\").lexically_normal();
        if (!folder.has_filename()) folder = folder.parent_path();
        if (folder.empty()) continue;
        folders.push_back(folder);
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(folder, ec);
        if (!ec && real != folder) folders.push_back(real);
    }
    return folders;
}

// Whether the names in `folder` (absolute) are the system's: it is a drive
// folder or lies below one, as spelled or as it really is.
bool InDriveFolder(const fs::path& folder, const std::vector<fs::path>& drives) {
    for (const fs::path& drive : drives)
        if (Inside(folder, drive)) return true;
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(folder, ec);
    if (ec || real == folder) return false;
    for (const fs::path& drive : drives)
        if (Inside(real, drive)) return true;
    return false;
}

// Respells the names of a Linux path one by one: `respell(name, system,
// out)` gives the spelling of a name, told whether the name lies in a drive
// folder (`system`); false from it ends the walk with false. The separators
// stay as they are; "." and ".." are followed by their spelling. A relative
// path starts at `from`, else at the current folder. "/" is
// never a byte inside a character, in CP932 as in UTF-8. `disk_given` tells
// whether the names given are those on disk (else the respelled ones are).
template <class Respell>
bool RespellLinuxPath(std::string_view path, const fs::path& from, bool disk_given, Respell respell,
                      std::string& out) {
    const std::vector<fs::path> drives = DriveFolders();
    std::error_code ec;
    fs::path folder = !path.empty() && path[0] == '/' ? fs::path("/")
                      : from.empty()                  ? fs::current_path(ec)
                                                      : fs::absolute(from, ec);
    folder = folder.lexically_normal();
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    out.clear();
    for (size_t i = 0; i < path.size();) {
        if (path[i] == '/') {
            out += '/';
            ++i;
            continue;
        }
        const size_t end = std::min(path.find('/', i), path.size());
        const std::string_view name = path.substr(i, end - i);
        i = end;
        if (name == "." || name == "..") {
            out += name;
            if (name == "..") folder = folder.parent_path();
            continue;
        }
        std::string spelled;
        if (!respell(name, InDriveFolder(folder, drives), spelled)) return false;
        out += spelled;
        folder /= disk_given ? fs::path(std::string(name)) : fs::path(spelled);
    }
    return true;
}

// The path on disk for a Linux path as typed: its names in a drive folder
// in CP932 when the path was typed in UTF-8, every other name as typed.
// False, with the first character CP932 lacks in `lacking`, when a name in a
// drive folder holds one.
bool DiskSpelling(const std::string& typed, std::string& disk, char32_t& lacking) {
    const bool utf8 = IsWellFormedUtf8(typed);
    return RespellLinuxPath(
        typed, {}, false,
        [&](std::string_view name, bool system, std::string& out) {
            if (!system || !utf8) {
                out = name;
                return true;
            }
            return Utf8ToCp932(name, out, lacking);
        },
        disk);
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
    std::string cp932;
    if (Utf8ToCp932(typed, cp932, lacking)) {
        text = cp932;
        return true;
    }
    // In UTF-8 a byte below 0x80 is always a character of its own. A name,
    // or a path that may be a name, goes to the system and must be CP932.
    const bool windows_form = typed.find('\\') != std::string::npos || (typed.size() >= 2 && typed[1] == ':');
    if (windows_form || typed.find('/') == std::string::npos) return false;
    std::string disk;
    char32_t below = 0;
    if (!DiskSpelling(typed, disk, below)) {
        lacking = below;
        return false;
    }
    lacking = 0;
    return true;
}

void SetTypedArguments(std::vector<TypedArgument> arguments) { typed_arguments = std::move(arguments); }

std::string RefusedArgumentMessage(const std::string& typed, char32_t lacking) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(lacking));
    return "karvo: cannot pass on the argument '" + typed +
           "': the system's code page CP932 (Shift-JIS) has no " + Utf8Of(lacking) + " (" + code +
           "); nothing was done";
}

std::string TerminalName(std::string_view name) { return sjis::ToUtf8(name); }

std::string TerminalPath(std::string_view path, const fs::path& from) {
    if (win::IsWindowsForm(path)) return sjis::ToUtf8(path);
    std::string shown;
    RespellLinuxPath(
        path, from, true,
        [](std::string_view name, bool system, std::string& out) {
            // A name of this machine is shown as it is when it is UTF-8; one
            // that is not (CP932 bytes given under the C locale) is the
            // system's spelling and converted like the system's names.
            out = system || !IsWellFormedUtf8(name) ? sjis::ToUtf8(name) : std::string(name);
            return true;
        },
        shown);
    return shown;
}

std::string TerminalMessage(std::string_view message, std::string_view path) {
    if (path.empty()) return std::string(message);
    const std::string shown_path = TerminalPath(path);
    std::string shown;
    size_t from = 0;
    for (size_t at; (at = sjis::Find(message, path, from)) != std::string_view::npos;
         from = at + path.size()) {
        shown += message.substr(from, at - from);
        shown += shown_path;
    }
    shown += message.substr(from);
    return shown;
}

std::string TerminalError(const std::exception& e) {
    std::string text = e.what();
    if (const auto* fe = dynamic_cast<const fs::filesystem_error*>(&e)) {
        for (const fs::path& p : {fe->path1(), fe->path2()}) text = TerminalMessage(text, p.native());
    }
    return text;
}

namespace {

// The path on disk for a path argument, as PathArgument gives it.
std::string DiskPathArgument(const std::string& arg, size_t skip) {
    if (!terminal_utf8 || skip > arg.size()) return arg;
    const auto it = std::find_if(typed_arguments.begin(), typed_arguments.end(),
                                 [&](const TypedArgument& a) { return a.system == arg; });
    if (it == typed_arguments.end() || it->typed.size() < skip) return arg;
    if (win::IsWindowsForm(std::string_view(arg).substr(skip))) return arg;
    std::string disk;
    char32_t lacking = 0;
    if (!DiskSpelling(it->typed.substr(skip), disk, lacking)) throw RefusedArgument(it->typed, lacking);
    return arg.substr(0, skip) + disk;
}

}  // namespace

std::string PathArgument(const std::string& arg, size_t skip) {
    const std::string path = DiskPathArgument(arg, skip);
    // The folder the user named is one the system may reach by its Linux
    // path, wherever it lies, as it reaches the temporary folders.
    if (skip <= path.size()) win::AdoptFolderOf(std::string_view(path).substr(skip));
    return path;
}

std::string LinuxPathArgument(const std::string& arg, size_t skip) {
    const std::string path = PathArgument(arg, skip);
    if (skip > path.size()) return path;
    const std::string_view rest = std::string_view(path).substr(skip);
    if (rest.empty() || !win::IsWindowsForm(rest)) return path;
    return path.substr(0, skip) + win::MapPath(rest).string();
}

std::string SystemPathArgument(const std::string& arg) {
    if (arg.empty() || arg[0] != '/' || win::IsWindowsForm(arg)) return arg;
    const std::string disk = PathArgument(arg);
    return win::MapPath(disk) == fs::path(disk).lexically_normal() ? disk : arg;
}

}  // namespace karvo
