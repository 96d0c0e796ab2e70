// Version information from a program's ".version" side file (see
// win/version.h). The block: "KVI1", its total size, then entries of a 16-bit
// key length, the key, a 32-bit value length and the value. Every length is
// checked against the block before it is used.
#include "win/version.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "win/files.h"
#include "win/profile.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// Every block starts with these four bytes, and VerQueryValue refuses any other start. kHeader
// covers the magic and the 32-bit total size that follows it. kMaxBlock is 1 << 20 = 1048576
// bytes: string entries that would grow the block past it are skipped, and a block claiming a
// larger total is refused.
constexpr char kMagic[4] = {'K', 'V', 'I', '1'};
constexpr size_t kHeader = 8;
constexpr size_t kMaxBlock = 1 << 20;

// Little-endian, low byte first: 0x0A0B0C0D is pushed as 0D 0C 0B 0A.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The top byte is widened to uint32_t before the 24-bit shift, so a byte of 0x80 or more does not
// shift into the sign bit of an int.
uint32_t Get32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The key length is stored in 16 bits and the value length in 32 bits; string entries are only
// written when the name passes the 0xFFFF check in VersionBlockFromText.
void Entry(std::vector<uint8_t>& b, const std::string& key, const std::vector<uint8_t>& value) {
    b.push_back(static_cast<uint8_t>(key.size()));
    b.push_back(static_cast<uint8_t>(key.size() >> 8));
    b.insert(b.end(), key.begin(), key.end());
    Put32(b, static_cast<uint32_t>(value.size()));
    b.insert(b.end(), value.begin(), value.end());
}

// Accepts exactly four hex digits of either case, so "0411" gives 0x0411; any other length or
// character returns false and leaves out unchanged.
bool Hex4(std::string_view s, uint16_t& out) {
    if (s.size() != 4) return false;
    uint16_t v = 0;
    for (char c : s) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return false;
        v = static_cast<uint16_t>((v << 4) | d);
    }
    out = v;
    return true;
}

std::string Side(LPCSTR path) { return path ? std::string(path) + ".version" : std::string(); }

// Returns an empty vector when the path is null or empty, when the side file cannot be opened, or
// when its text yields no entry; callers treat empty as "no version information".
std::vector<uint8_t> BlockOf(LPCSTR path) {
    if (!path || !*path) return {};
    std::ifstream f(win::MapPath(Side(path)), std::ios::binary);
    if (!f) return {};
    std::ostringstream text;
    text << f.rdbuf();
    return win::VersionBlockFromText(text.str());
}

}  // namespace

namespace win {

std::vector<uint8_t> VersionBlockFromText(std::string_view text) {
    const win::Profile p(text);
    std::vector<uint8_t> b(kMagic, kMagic + 4);
    // The total size is written as 0 here and patched once every entry has been appended.
    Put32(b, 0);
    bool any = false;
    if (auto tr = p.Get("VarFileInfo", "Translation")) {
        std::vector<uint8_t> pairs;
        std::istringstream words(*tr);
        std::string w;
        // Reading stops at the first word that is not four hex digits; each word is stored low
        // byte first.
        while (words >> w) {
            uint16_t v;
            if (!Hex4(w, v)) break;
            pairs.push_back(static_cast<uint8_t>(v));
            pairs.push_back(static_cast<uint8_t>(v >> 8));
        }
        // A translation is a pair of 16-bit words, four bytes. An odd trailing word is dropped:
        // three words give 6 bytes, cut to 4. Fewer than two words add no entry.
        if (pairs.size() >= 4) {
            pairs.resize(pairs.size() / 4 * 4);
            Entry(b, "\\VARFILEINFO\\TRANSLATION", pairs);
            any = true;
        }
    }
    for (const std::string& section : p.Sections()) {
        const std::string upper = sjis::UpperAscii(section);
        // Only sections named "StringFileInfo\" plus eight characters are used (15 + 8 = 23
        // bytes), such as "StringFileInfo\041104B0", in any case.
        if (upper.rfind("STRINGFILEINFO\\", 0) != 0 || upper.size() != 23) continue;
        for (const std::string& key : p.Keys(section)) {
            // Stored names are upper-cased with a leading backslash, and VerQueryValue upper-cases
            // its query, so lookups ignore ASCII case. Each value gets a terminating NUL.
            const std::string name = "\\" + upper + "\\" + sjis::UpperAscii(key);
            const std::string value = p.Get(section, key).value_or("");
            // An entry that would push the block past kMaxBlock is skipped, but later, smaller
            // entries are still tried.
            if (name.size() > 0xFFFF || b.size() + name.size() + value.size() + 8 > kMaxBlock) continue;
            std::vector<uint8_t> v(value.begin(), value.end());
            v.push_back(0);
            Entry(b, name, v);
            any = true;
        }
    }
    // With no entry at all the result is empty, which GetFileVersionInfoSize reports as 0 with
    // ERROR_FILE_NOT_FOUND.
    if (!any) return {};
    const uint32_t size = static_cast<uint32_t>(b.size());
    for (int i = 0; i < 4; ++i) b[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    return b;
}

}  // namespace win

// The side file is read and the block rebuilt on each call, so GetFileVersionInfo rebuilds it and
// checks the caller's size again rather than relying on this result.
DWORD GetFileVersionInfoSize(LPCSTR path, DWORD* handle) {
    if (handle) *handle = 0;
    const auto b = BlockOf(path);
    if (b.empty()) ::SetLastError(ERROR_FILE_NOT_FOUND);
    return static_cast<DWORD>(b.size());
}

// A null data pointer or a missing block returns FALSE without setting a last error.
BOOL GetFileVersionInfo(LPCSTR path, DWORD, DWORD size, void* data) {
    const auto b = BlockOf(path);
    if (b.empty() || !data) return FALSE;
    if (size < b.size()) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(data, b.data(), b.size());
    return TRUE;
}

// The block's own size field marks its extent. On success, buffer points into the caller's block
// rather than a copy, valid as long as that block is.
BOOL VerQueryValue(const void* block, LPCSTR subBlock, void** buffer, UINT* length) {
    if (!block || !subBlock || !buffer || !length) return FALSE;
    const auto* p = static_cast<const uint8_t*>(block);
    if (std::memcmp(p, kMagic, 4) != 0) return FALSE;
    const uint32_t total = Get32(p + 4);
    if (total < kHeader || total > kMaxBlock) return FALSE;
    const std::string want = sjis::UpperAscii(subBlock);
    size_t at = kHeader;
    // Entries are walked in order and the first exact match wins; a trailing single byte too short
    // for a key length ends the walk with FALSE.
    while (at + 2 <= total) {
        const size_t keyLen = p[at] | (p[at + 1] << 8);
        if (at + 2 + keyLen + 4 > total) return FALSE;
        const std::string key(reinterpret_cast<const char*>(p + at + 2), keyLen);
        const uint32_t valLen = Get32(p + at + 2 + keyLen);
        const size_t val = at + 2 + keyLen + 4;
        // Checked as a subtraction so a huge valLen cannot overflow val + valLen.
        if (valLen > total - val) return FALSE;
        if (key == want) {
            *buffer = const_cast<uint8_t*>(p + val);
            *length = valLen;
            return TRUE;
        }
        at = val + valLen;
    }
    return FALSE;
}
