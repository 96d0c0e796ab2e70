// TProfile over the Windows profile functions: one INI engine for every route.
// No parsing of its own: the platform's profile calls do all the work.
#include "owl/profile.h"

#include <cstdio>
#include <vector>

#include "win/winapi.h"

namespace owl {

TProfile::TProfile(const char* section, const char* filename)
    : section_(section ? section : ""), file_(filename ? filename : "WIN.INI") {}

int TProfile::GetInt(const char* key, int defaultInt) {
    return static_cast<int>(GetPrivateProfileInt(section_.c_str(), key, defaultInt, file_.c_str()));
}

bool TProfile::GetString(const char* key, char* buff, unsigned buffSize, const char* defaultString) {
    if (!buff || buffSize == 0) return false;
    GetPrivateProfileString(section_.c_str(), key, defaultString ? defaultString : "", buff, buffSize, file_.c_str());
    return true;
}

std::string TProfile::GetString(const char* key, const char* defaultString) {
    // Grows the buffer until the value fits (Windows returns size-1 when cut).
    for (DWORD size = 256; size <= (1u << 20); size *= 4) {
        std::vector<char> buf(size);
        const DWORD n = GetPrivateProfileString(section_.c_str(), key, defaultString ? defaultString : "", buf.data(),
                                                size, file_.c_str());
        if (n < size - 1) return std::string(buf.data(), n);
    }
    return {};
}

bool TProfile::WriteInt(const char* key, int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", value);
    return WriteString(key, buf);
}

bool TProfile::WriteString(const char* key, const char* value) {
    return WritePrivateProfileString(section_.c_str(), key, value, file_.c_str()) != FALSE;
}

}  // namespace owl
