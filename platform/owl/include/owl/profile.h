// TProfile: one section of an INI file read and written through the Windows
// profile functions, so it agrees with every other reader of the same file.
#pragma once
#include <string>

namespace owl {

class TProfile {
public:
    // A null file names "WIN.INI" (in the current folder), as the library does.
    explicit TProfile(const char* section, const char* filename = nullptr);
    int GetInt(const char* key, int defaultInt = 0);
    bool GetString(const char* key, char* buff, unsigned buffSize, const char* defaultString = "");
    std::string GetString(const char* key, const char* defaultString = "");
    bool WriteInt(const char* key, int value);
    bool WriteString(const char* key, const char* value);

private:
    std::string section_, file_;
};

}  // namespace owl
