// The search switches of the copy command and their file CLIPCMD.DIZ and the
// check of image names from drawings.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "clipcmd/ClipCmd.h"
#include "hostenv/hostenv.h"
#include "win/files.h"
#include "win/paths.h"

bool ClipSearchSettings::Valid() const {
    return (A == 0 || A == 1) && (B == 0 || B == 16 || B == 32 || B == 64) && (C == 0 || C == 256);
}

std::string ClipCmdDizPath() {
    // A value that fills the buffer may have been cut, and a cut folder is
    // another folder: the settings file is then not used at all.
    constexpr DWORD kSize = 260;
    char buf[kSize] = {};
    const DWORD n = XGETPRIVATEPROFILESTRING("Path", "CadData", "\\KARVO\\SYSTEM\\CADDATA", buf, kSize);
    if (n >= kSize - 1) return {};
    return std::string(buf, n) + "\\CLIPCMD.DIZ";
}

bool LoadClipSearchSettings(ClipSearchSettings& s) {
    const std::string path = ClipCmdDizPath();
    std::string bytes;
    if (path.empty() || !win::ReadWholeFile(path, bytes) || bytes.size() < 12) return false;
    ClipSearchSettings r;
    auto le = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
        return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                    uint32_t(p[3]) << 24);
    };
    r.A = le(0);
    r.B = le(4);
    r.C = le(8);
    if (!r.Valid()) return false;
    s = r;
    return true;
}

bool SaveClipSearchSettings(const ClipSearchSettings& s) {
    std::string bytes;
    for (int32_t v : {s.A, s.B, s.C})
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    const std::string path = ClipCmdDizPath();
    return !path.empty() && win::WriteFileAtomic(path, bytes);
}

void TakeOverSwitches(ClipSearchSettings& s, const uint16_t sw[4]) {
    s.A = sw[0] != 0 ? 1 : 0;
    s.B = sw[1] == 0 ? 0 : sw[1] == 1 ? 16 : 32;
    s.C = sw[2] != 0 ? 256 : 0;
    if (sw[0] == 0 && sw[3] == 1) s.B = 64;
}

bool IsBareImageName(const char* name) {
    if (!name || !*name) return false;
    const std::string n(name);
    return win::LastSeparator(n) == std::string::npos && n.find(':') == std::string::npos &&
           n.find("..") == std::string::npos;
}
