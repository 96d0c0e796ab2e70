// The host environment's exported calls: folders by id, the host INI profile
// functions, title, window, type, capabilities and the version dialog. Each call
// is recorded with its arguments as passed; XS_KarvoData is in karvo_data.cpp.
#include "hostenv/hostenv.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "hostenv/control.h"
#include "state.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

using hostenv::detail::Num;
using hostenv::detail::Ptr;
using hostenv::detail::Record;
using hostenv::detail::ResultOr;
using hostenv::detail::Text;

namespace {

// Copies the value with its NUL only when it fits whole. A 13-byte path needs a size of at least
// 14; with a size of 5 the buffer is set to "" and 0 is returned, so a caller never sees a cut
// path. A null buffer or a non-positive size returns 0 without writing anything.
int CopyOut(const std::string& value, char* buf, int size) {
    if (!buf || size <= 0) return 0;
    if (value.size() + 1 > static_cast<size_t>(size)) {
        buf[0] = '\0';
        return 0;
    }
    std::memcpy(buf, value.c_str(), value.size() + 1);
    return static_cast<int>(value.size());
}

// The host INI's folder is the host's: make it when the root is still bare.
BOOL WriteHostIni(LPCSTR section, LPCSTR key, LPCSTR value) {
    // The result of creating the folder is ignored. Whether the write succeeded comes from
    // WritePrivateProfileString alone.
    std::error_code ec;
    std::filesystem::create_directories(win::MapPath(hostenv::HostIniPath()).parent_path(), ec);
    return WritePrivateProfileString(section, key, value, hostenv::HostIniPath().c_str());
}

// Reads from section [Karvo] of the host INI. The cast turns the unsigned profile result into the
// int that the callers return.
int HostInt(const char* key, int def) {
    return static_cast<int>(GetPrivateProfileInt("Karvo", key, def, hostenv::HostIniPath().c_str()));
}

// A capability switch of the host INI ([Karvo], on unless 0), recorded.
int Capability(const char* call, const char* key) {
    // Recorded before the read. A missing key counts as on through the default 1, and any non-zero
    // value becomes 1.
    Record(call, {});
    return HostInt(key, 1) != 0;
}

}  // namespace

extern "C" {

int XS_GETPATH(int size, char* buf, int id) {
    // The arguments are logged as passed, the buffer as its address, before any check. Calls with
    // a null buffer or an unknown id therefore appear in the log too.
    Record("XS_GETPATH", {Num(size), Ptr(buf), Num(id)});
    return CopyOut(hostenv::FolderPath(id), buf, size);
}

DWORD XGETPRIVATEPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size) {
    Record("XGETPRIVATEPROFILESTRING", {Text(section), Text(key), Text(def), Ptr(buf), Num(size)});
    return GetPrivateProfileString(section, key, def, buf, size, hostenv::HostIniPath().c_str());
}

UINT XGETPRIVATEPROFILEINT(LPCSTR section, LPCSTR key, INT def) {
    Record("XGETPRIVATEPROFILEINT", {Text(section), Text(key), Num(def)});
    return GetPrivateProfileInt(section, key, def, hostenv::HostIniPath().c_str());
}

BOOL XWRITEPRIVATEPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR value) {
    Record("XWRITEPRIVATEPROFILESTRING", {Text(section), Text(key), Text(value)});
    // A scripted 0 refuses before the INI is touched. With no script, the fallback 1 lets the
    // write through, and so does any other scripted non-zero value.
    if (!ResultOr("XWRITEPRIVATEPROFILESTRING", 1)) return FALSE;
    return WriteHostIni(section, key, value);
}

BOOL XWRITEPRIVATEPROFILEINT(LPCSTR section, LPCSTR key, INT value) {
    Record("XWRITEPRIVATEPROFILEINT", {Text(section), Text(key), Num(value)});
    if (!ResultOr("XWRITEPRIVATEPROFILEINT", 1)) return FALSE;
    // The integer is stored as decimal text, so XGETPRIVATEPROFILEINT and plain profile reads see
    // the same value.
    std::string text = std::to_string(value);
    return WriteHostIni(section, key, text.c_str());
}

int XS_GETKARVOTITLE(char* buf, int size) {
    Record("XS_GETKARVOTITLE", {Ptr(buf), Num(size)});
    // The call is logged first; a null buffer or a non-positive size then returns 0 without
    // reading the INI.
    if (!buf || size <= 0) return 0;
    char title[256] = {};
    GetPrivateProfileString("Karvo", "Title", "KARVO", title, sizeof title, hostenv::HostIniPath().c_str());
    // size-1 leaves room for the NUL, and the cut keeps only whole characters. For example, a
    // 6-byte buffer and a title of two-byte characters gives 4 bytes, not 5.
    std::string cut = sjis::Cut(title, static_cast<size_t>(size - 1));
    std::memcpy(buf, cut.c_str(), cut.size() + 1);
    return static_cast<int>(cut.size());
}

HWND XS_GETKARVOWINDOW() {
    Record("XS_GETKARVOWINDOW", {});
    return hostenv::detail::S().main_window;
}

int XS_GETKARVOTYPE() {
    Record("XS_GETKARVOTYPE", {});
    // Returns 1 when [Karvo] Type is missing.
    return HostInt("Type", 1);
}

int XS_ISJTSYSTEM() { return Capability("XS_ISJTSYSTEM", "JtSystem"); }
int XS_ISCLB() { return Capability("XS_ISCLB", "Clb"); }
int XS_ISCABINET() { return Capability("XS_ISCABINET", "Cabinet"); }
int XS_ISLUCK() { return Capability("XS_ISLUCK", "Luck"); }

int XS_KARVOVERSIONDLG(HWND owner, int mode) {
    Record("XS_KARVOVERSIONDLG", {Ptr(owner), Num(mode)});
    // Returns the scripted result, else 1. No dialog is shown.
    return ResultOr("XS_KARVOVERSIONDLG", 1);
}

}  // extern "C"

// Each attempt goes through the recorded XGETPRIVATEPROFILESTRING, so every retry appears in the
// call log.
std::string hostenv::HostIniString(const char* section, const char* key, const char* def) {
    // A value that fills the buffer may have been cut: read again larger.
    for (DWORD size = 256;; size *= 2) {
        std::string buf(size, '\0');
        const DWORD n = XGETPRIVATEPROFILESTRING(section, key, def, buf.data(), size);
        // Under profile rules a cut value returns size-1, so n+1 < size proves the value fitted. A
        // 1500-byte value is read at 256, 512 and 1024, then accepted at 2048.
        if (n + 1 < size) return buf.substr(0, n);
    }
}
