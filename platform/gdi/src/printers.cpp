// The stand-in print spooler: printers from the host root's "printers.ini"
// (see win/winspool.h), their device modes through DocumentProperties, and
// GetVersionEx. Nothing here prints: printer DCs live in dc.cpp.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "win/hostroot.h"
#include "win/profile.h"
#include "win/sjis.h"
#include "win/winapi.h"
#include "win/winspool.h"

namespace {

// One printers.ini section: the name, driver and port, the DEVMODE values with their defaults, and
// `fail`, the upper-cased step names on which the calls report failure.
struct Printer {
    std::string name, driver, port;
    WORD specVersion = 0x401, driverVersion = 0x400, driverExtra = 0;
    short quality = 600;
    int extra876 = -1;
    std::string fail;
};

// Base 0, so "0x401" reads as 1025 and "010" as 8. Empty text or trailing characters such as "12a"
// give the fallback.
long Number(const std::string& text, long fallback) {
    if (text.empty()) return fallback;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    return end && *end == '\0' ? v : fallback;
}

// The file is read again on each call, giving one printer per section. No host root or no loadable
// file gives no printers.
std::vector<Printer> LoadPrinters() {
    std::vector<Printer> out;
    const auto root = win::HostRoot();
    if (root.empty()) return out;
    win::Profile p;
    if (!p.Load(root / "printers.ini")) return out;
    for (const std::string& s : p.Sections()) {
        Printer pr;
        pr.name = s;
        auto get = [&](const char* key) { return p.Get(s, key).value_or(""); };
        pr.driver = get("driver");
        pr.port = get("port");
        pr.specVersion = static_cast<WORD>(Number(get("specversion"), 0x401));
        pr.driverVersion = static_cast<WORD>(Number(get("driverversion"), 0x400));
        // The private bytes are kept within what a DEVMODE size field can say.
        pr.driverExtra = static_cast<WORD>(std::min<long>(Number(get("driverextra"), 0), 0x7FFF));
        pr.quality = static_cast<short>(Number(get("quality"), 600));
        pr.extra876 = static_cast<int>(Number(get("extra876"), -1));
        pr.fail = sjis::UpperAscii(get("fail"));
        out.push_back(pr);
    }
    return out;
}

// The name match ignores case, and the first match wins.
std::optional<Printer> FindPrinter(const std::string& name) {
    for (const Printer& p : LoadPrinters())
        if (sjis::EqualsNoCase(p.name, name)) return p;
    return std::nullopt;
}

struct OpenPrinterHandle {
    std::string name;
};
// Guards g_open, the handles OpenPrinter gave out that ClosePrinter has not yet deleted.
std::mutex g_mutex;
std::set<OpenPrinterHandle*> g_open;

OpenPrinterHandle* Handle(HANDLE h) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_open.find(static_cast<OpenPrinterHandle*>(h));
    return it == g_open.end() ? nullptr : *it;
}

// A substring test on the upper-cased list: fail=dc,size makes both "DC" and "SIZE" fail.
bool Fails(const Printer& p, const char* step) { return sjis::Find(p.fail, step) != std::string::npos; }

}  // namespace

namespace gdi {
// For CreateDC: whether the printer's table entry refuses a DC (fail=dc).
bool PrinterRefusesDC(const char* name) {
    // A null name or a printer not in the table never refuses.
    if (!name) return false;
    auto p = FindPrinter(name);
    return p && Fails(*p, "DC");
}
}  // namespace gdi

BOOL EnumPrinters(DWORD flags, LPSTR, DWORD level, LPBYTE buffer, DWORD size, DWORD* needed,
                  DWORD* returned) {
    if (needed) *needed = 0;
    if (returned) *returned = 0;
    // Only level 2 for local printers is answered.
    if (level != 2 || !(flags & PRINTER_ENUM_LOCAL)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<Printer> printers = LoadPrinters();
    // The buffer holds the PRINTER_INFO_2 array and then each printer's three NUL-terminated
    // strings. A printer "P" with driver "D" on port "LPT1" needs the struct plus 9 bytes.
    size_t total = printers.size() * sizeof(PRINTER_INFO_2);
    for (const Printer& p : printers) total += p.name.size() + p.driver.size() + p.port.size() + 3;
    // The size is reported before the buffer check, so a first call without a buffer learns how
    // much to pass.
    if (needed) *needed = static_cast<DWORD>(total);
    if (!buffer || size < total) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Zeroing leaves every field not filled below at null or 0.
    std::memset(buffer, 0, total);
    auto* infos = reinterpret_cast<PRINTER_INFO_2*>(buffer);
    // The strings start right after the array, so each name, driver and port pointer points into
    // the caller's buffer.
    char* text = reinterpret_cast<char*>(buffer + printers.size() * sizeof(PRINTER_INFO_2));
    auto put = [&](const std::string& s) {
        char* at = text;
        std::memcpy(text, s.c_str(), s.size() + 1);
        text += s.size() + 1;
        return at;
    };
    for (size_t i = 0; i < printers.size(); ++i) {
        infos[i].pPrinterName = put(printers[i].name);
        infos[i].pDriverName = put(printers[i].driver);
        infos[i].pPortName = put(printers[i].port);
    }
    if (returned) *returned = static_cast<DWORD>(printers.size());
    return TRUE;
}

BOOL OpenPrinter(LPSTR name, HANDLE* printer, void*) {
    if (!printer) return FALSE;
    *printer = nullptr;
    if (!name || !FindPrinter(name)) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The handle is a heap object held in g_open until ClosePrinter deletes it.
    auto* h = new OpenPrinterHandle{name};
    std::lock_guard<std::mutex> lock(g_mutex);
    g_open.insert(h);
    *printer = h;
    return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_open.find(static_cast<OpenPrinterHandle*>(printer));
    // An unknown or already-closed handle fails without deleting anything.
    if (it == g_open.end()) return FALSE;
    delete *it;
    g_open.erase(it);
    return TRUE;
}

LONG DocumentProperties(HWND, HANDLE printer, LPSTR, DEVMODE* out, DEVMODE* in, DWORD mode) {
    OpenPrinterHandle* h = Handle(printer);
    if (!h) return -1;
    // The printer is looked up again by name, so the table is read afresh on every call.
    const auto p = FindPrinter(h->name);
    if (!p) return -1;
    const LONG total = static_cast<LONG>(sizeof(DEVMODE)) + p->driverExtra;
    // Mode 0 asks only for the block size: the DEVMODE plus the driver's private bytes.
    if (mode == 0) return Fails(*p, "SIZE") ? -1 : total;
    if (!(mode & DM_OUT_BUFFER) || !out) return -1;
    if ((mode & DM_IN_BUFFER) && in) {
        if (Fails(*p, "MERGE")) return -1;
        // The caller's block must be this driver's: its sizes say how much is there.
        if (in->dmSize != sizeof(DEVMODE) || in->dmDriverExtra != p->driverExtra) return -1;
        // A user-defined paper size needs both the length and width fields set and positive.
        if ((in->dmFields & DM_PAPERSIZE) && in->dmPaperSize == DMPAPER_USER &&
            (!(in->dmFields & DM_PAPERLENGTH) || !(in->dmFields & DM_PAPERWIDTH) || in->dmPaperLength <= 0 ||
             in->dmPaperWidth <= 0))
            return -1;
        // Merging copies the caller's whole block, private bytes included; memmove allows the
        // blocks to overlap.
        if (out != in) std::memmove(out, in, static_cast<size_t>(total));
        return 1;
    }
    if (Fails(*p, "OUT")) return -1;
    // The defaults are A4 portrait, one copy, 100% scale and monochrome, with a paper of 2970 by
    // 2100 in DEVMODE's tenths of a millimetre. The name is cut short so its terminating zero
    // remains.
    std::memset(out, 0, static_cast<size_t>(total));
    std::memcpy(out->dmDeviceName, p->name.c_str(), std::min<size_t>(p->name.size(), CCHDEVICENAME - 1));
    out->dmSpecVersion = p->specVersion;
    out->dmDriverVersion = p->driverVersion;
    out->dmSize = sizeof(DEVMODE);
    out->dmDriverExtra = p->driverExtra;
    out->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY | DM_COLOR;
    out->dmOrientation = 1;
    out->dmPaperSize = DMPAPER_A4;
    out->dmPaperLength = 2970;
    out->dmPaperWidth = 2100;
    out->dmScale = 100;
    out->dmCopies = 1;
    out->dmPrintQuality = p->quality;
    out->dmColor = DMCOLOR_MONOCHROME;
    // The byte at offset 876 is written only when the configured value is nonnegative and the
    // block reaches past that offset.
    if (p->extra876 >= 0 && total > 876) reinterpret_cast<BYTE*>(out)[876] = static_cast<BYTE>(p->extra876);
    return 1;
}

BOOL GetVersionEx(OSVERSIONINFO* info) {
    if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFO)) return FALSE;
    // Only platform=windows, in any case, picks 4.10 build 2222; a missing or other setting gives
    // 5.1 build 2600.
    const bool nt = !sjis::EqualsNoCase(win::HostConfig("system", "platform").value_or("nt"), "windows");
    info->dwMajorVersion = nt ? 5 : 4;
    info->dwMinorVersion = nt ? 1 : 10;
    info->dwBuildNumber = nt ? 2600 : 2222;
    info->dwPlatformId = nt ? VER_PLATFORM_WIN32_NT : VER_PLATFORM_WIN32_WINDOWS;
    info->szCSDVersion[0] = '\0';
    return TRUE;
}
