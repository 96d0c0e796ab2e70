// The online-application and PDF helpers: the host mutex test, loaders that
// bind the PDF helper library and the online-application libraries for one
// call, the state queries on an application folder, and the folder-tree maker
// and file-existence test they rest on.
#include "notefw/online.h"

#include <string>

#include "win/sjis.h"
#include "win/winapi.h"

int FileExists(const char* path) {
    if (!path) return 0;
    WIN32_FIND_DATA data;
    HANDLE find = ::FindFirstFile(path, &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    ::FindClose(find);
    return 1;
}

int CreateFolderTree(const char* folder) {
    if (!folder) return 0;
    // The folder without one trailing separator; the walk stops at every
    // separator that is a character of its own (not the trail byte of a
    // double-byte character) and at the end.
    std::string path = folder;
    if (!path.empty() && sjis::IsCharStart(path, path.size() - 1) && path.back() == '\\') path.pop_back();
    const size_t drive = path.size() >= 2 && path[1] == ':' && !sjis::IsLead(static_cast<unsigned char>(path[0])) ? 2 : 0;
    for (size_t i = drive; i <= path.size();) {
        const bool end = i == path.size();
        const bool separator = !end && path[i] == '\\';
        if ((end || separator) && i != drive) {
            const std::string part = path.substr(0, i);
            if (!FileExists(part.c_str()) && !::CreateDirectory(part.c_str(), nullptr)) return 0;
        }
        if (end) break;
        i += sjis::CharLen(path, i);
    }
    return 1;
}
