// The shared text and number helpers of PtAttr and PtAttr2. Every text is
// built in a string sized by what it holds, so huge or non-finite coordinates
// and long names never overrun a buffer.
#include "ptattr/attrcommon.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "cmdcursor/cmdinf.h"
#include "drawing/planegeom.h"
#include "hostenv/hostenv.h"
#include "panelbase.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace ptattr {

namespace {

// Folder reads use the host's full path size; a value that fills the buffer
// was cut by the profile call and is not a path to use.
constexpr DWORD kPathSize = 260;

}  // namespace

// The int is ignored and the void pointer is read as a C string; nothing is shown when there is no
// page or message bar.
void ShowPrompt(ZUMEN* zumen, int, void* text) {
    XPSW* page = zumen ? zumen->GetXPSW() : nullptr;
    TPswMBWindow* bar = page ? page->MBWindow() : nullptr;
    if (bar) bar->SetMsg(static_cast<const char*>(text));
}

void StopMessage(XPSW* page, const char* text, const char* caption) {
    owl::TWindow* owner = page ? page->Parent() : nullptr;
    // With no page or parent window, the box gets a null owner.
    DLGX_MESSAGEBOX(owner ? owner->GetHandle() : nullptr, text, caption, 0x10);
}

// The rule holds only while the HANKAKU_ACTION atom exists and HANKAKU_SLEEP does not.
bool HalfWidthRule() { return GlobalFindAtom("HANKAKU_ACTION") != 0 && GlobalFindAtom("HANKAKU_SLEEP") == 0; }

void CountHalfWidth(const char* text, int& dbl, int& sgl) {
    dbl = 0;
    sgl = 0;
    if (!text) return;
    const size_t len = std::strlen(text);
    // A lead byte counts one double-byte character and skips its trail byte, so a 0x5C trail is
    // not counted as a single; a lone lead byte at the end still counts one, and the loop then
    // stops because i passes len.
    for (size_t i = 0; i < len; ++i) {
        if (sjis::IsLead(static_cast<unsigned char>(text[i]))) {
            ++dbl;
            ++i;
        } else {
            ++sgl;
        }
    }
}

std::string CutLabel(std::string_view text, size_t max_bytes) {
    // Bytes after a NUL, such as leftovers in a fixed buffer, are not part of the label.
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    return sjis::Cut(text, max_bytes);
}

void StoreLabel(char* buf, size_t size, std::string_view text) {
    if (!buf || size == 0) return;
    // One byte is kept for the terminator: with size 10 at most 9 bytes remain, so "abＡＢＣＤ" is
    // stored as "abＡＢＣ".
    const std::string cut = CutLabel(text, size - 1);
    std::memcpy(buf, cut.data(), cut.size());
    buf[cut.size()] = '\0';
}

bool CadDataFolder(const char* def, std::string& folder) {
    char buf[kPathSize] = {};
    const DWORD n = XGETPRIVATEPROFILESTRING("Path", "CadData", def, buf, kPathSize);
    // A count of 259 or more means the value filled the buffer; the folder is cleared and false is
    // returned, so PlotMarkFile gives an empty name instead of a cut path.
    if (n >= kPathSize - 1) {
        folder.clear();
        return false;
    }
    folder.assign(buf, n);
    return true;
}

std::string PlotMarkFile() {
    std::string folder;
    if (!CadDataFolder("\\KARVO\\SYSTEM\\CADDATA", folder)) return std::string();
    return folder + "\\SDB.PMF";
}

void GetFontName(int index, char buf[128]) {
    static const char kDefault[] = "ＭＳ ゴシック";
    char folder[kPathSize] = {};
    const DWORD n = XGETPRIVATEPROFILESTRING("Path", "System", "\\KARVO\\SYSTEM", folder, kPathSize);
    // A cut System folder gives the default font name rather than a file name built from it.
    if (n >= kPathSize - 1) {
        std::snprintf(buf, 128, "%s", kDefault);
        return;
    }
    const std::string file = std::string(folder, n) + "\\FONTNAME.DIZ";
    char key[16];
    std::snprintf(key, sizeof key, "%d", index);
    char name[512] = {};
    // A missing key yields the default. A longer name is cut by StoreLabel to 127 bytes, so 200
    // 'f' characters give 127.
    GetPrivateProfileString("STR_NAMEID", key, kDefault, name, sizeof name, file.c_str());
    StoreLabel(buf, 128, name);
}

double RoundValue(double v, int digits) {
    // Beyond 2^52 a double holds no fraction, and scaling it could overflow.
    if (!std::isfinite(v) || std::fabs(v) >= 4503599627370496.0) return v;
    // A negative digit count is treated as 0.
    if (digits < 0) digits = 0;
    const double r = __Round(v, digits, 5);
    // If the rounding overflowed to a non-finite value, the input is returned unchanged.
    return std::isfinite(r) ? r : v;
}

std::string FormatFixed(double v, int width, int decimals) {
    if (width < 0) width = 0;
    if (decimals < 0) decimals = 0;
    if (!std::isfinite(v)) {
        // Non-finite values are padded on the left to the width, as printf pads: NaN at width 6
        // gives "   NaN", while INF at width 2 stays "INF".
        const char* fixed = std::isnan(v) ? "NaN" : (v < 0 ? "-INF" : "INF");
        std::string text(fixed);
        if (text.size() < static_cast<size_t>(width))
            text.insert(0, static_cast<size_t>(width) - text.size(), ' ');
        return text;
    }
    // The first call only measures. The string gets n + 1 bytes for the terminator snprintf writes
    // and is then shrunk to n, so 1e300 at width 305 gives exactly 305 characters with no fixed
    // buffer.
    const int n = std::snprintf(nullptr, 0, "%*.*f", width, decimals, v);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%*.*f", width, decimals, v);
    text.resize(static_cast<size_t>(n));
    return text;
}

void DecimalPosition(double v, int decimals, int& dec, int& sign) {
    dec = 0;
    sign = 0;
    // The digit string _fcvt returns is not used; only the decimal point position and the sign are
    // kept.
    _fcvt(v, decimals, &dec, &sign);
}

std::string DecimalText(long v) {
    char buf[32];
    // 32 bytes hold any long in decimal, sign included.
    std::snprintf(buf, sizeof buf, "%ld", v);
    return buf;
}

}  // namespace ptattr
