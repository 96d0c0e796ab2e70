// File-system helpers of the SXF conversion core over the platform's file
// calls. Separators are found at character starts only, so a 0x5C trail byte
// never splits a path. Nothing here creates or deletes files.
#include "sxf/FileHelpers.h"

#include <cstdio>

#include "win/hostroot.h"
#include "win/paths.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Position of the last separator at a character start, or npos.
size_t LastSeparator(const std::string& path) {
    size_t last = std::string::npos;
    for (size_t i = 0; i < path.size(); i += sjis::CharLen(path, i)) {
        if (IsSeparator(path[i])) last = i;
    }
    return last;
}

bool HasDrive(const std::string& p) {
    return p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

}  // namespace

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    DWORD a = GetFileAttributes(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& path) {
    if (path.empty()) return false;
    DWORD a = GetFileAttributes(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void DirectoryOf(const std::string& path, std::string& out) {
    size_t sep = LastSeparator(path);
    out = sep == std::string::npos ? std::string() : path.substr(0, sep);
}

void ExtensionOf(const std::string& path, std::string& out) {
    out.clear();
    size_t sep = LastSeparator(path);
    size_t dot = std::string::npos;
    for (size_t i = sep == std::string::npos ? 0 : sep + 1; i < path.size(); i += sjis::CharLen(path, i)) {
        if (path[i] == '.') dot = i;
    }
    if (dot != std::string::npos && dot + 1 < path.size()) out = path.substr(dot + 1);
}

bool MakeFullPath(std::string& path) {
    if (path.empty()) return true;
    if (path.find('\0') != std::string::npos) return false;
    bool rooted = IsSeparator(path[0]) || (HasDrive(path) && path.size() > 2 && IsSeparator(path[2]));
    if (rooted) return true;
    if (HasDrive(path)) return false;  // "C:name" (relative to a drive's own folder) is not supported
    char buf[4096];
    DWORD n = GetCurrentDirectory(sizeof buf, buf);
    if (n == 0 || n >= sizeof buf) return false;
    const std::string cwd(buf, n);
    // The current folder is "X:\..." or, outside every drive, a Linux folder;
    // the name joins it in the folder's own form. Whether the folder ends in
    // a separator already is judged by its last character, not by its last
    // byte ("C:\成果表" ends in 0x5C, the second byte of "表").
    if (HasDrive(cwd))
        path = win::JoinPath(cwd, path);
    else
        path = cwd + (win::EndsWithSeparator(cwd) ? "" : "/") + path;
    return true;
}

bool IsReadOnlyFile(const std::string& path) {
    if (!FileExists(path)) return false;
    return (GetFileAttributes(path.c_str()) & FILE_ATTRIBUTE_READONLY) != 0;
}

void AppendBackslash(std::string& path) {
    if (path.empty()) return;
    size_t last = 0;
    for (size_t i = 0; i < path.size(); i += sjis::CharLen(path, i)) last = i;
    if (!(IsSeparator(path[last]) && sjis::CharLen(path, last) == 1)) path += '\\';
}

void TrimRight(std::string& text) {
    size_t keep = 0;
    for (size_t i = 0; i < text.size();) {
        size_t n = sjis::CharLen(text, i);
        if (!(n == 1 && text[i] == ' ')) keep = i + n;
        i += n;
    }
    text.resize(keep);
}

std::string ProgramDirectory() {
    std::string dir = win::ProgramFolder().string();
    AppendBackslash(dir);
    return dir;
}

std::string FormatTextV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string FormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = FormatTextV(format, args);
    va_end(args);
    return s;
}
