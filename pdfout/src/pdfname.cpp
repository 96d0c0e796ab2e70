// PDF name settings per document kind (DPDF_<kind>.INI in the binder) and the
// name maker: the document name and a running number put into the template,
// characters not allowed in a file name replaced, the first number whose file
// does not exist yet. Nothing here is cut: a name that does not fit is refused.
#include <cstdio>
#include <cstring>
#include <string>

#include "PdfOut.h"
#include "hostenv/hostenv.h"
#include "notefw/launch.h"
#include "notefw/online.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

constexpr size_t kMaxPath = 260;
constexpr const char* kSection = "MAKENAME";
constexpr const char* kAdjustFolder = "補正用\\";

char KindLetter(int kind) {
    switch (kind & 0xFF) {
        case 1:
            return 'T';
        case 2:
            return 'F';
        case 3:
            return 'K';
        default:
            return 'x';
    }
}

// A profile string read whole, however long.
std::string ReadProfile(const char* key, const char* def, const std::string& file) {
    std::string buf(4096, '\0');
    for (;;) {
        const DWORD n = ::GetPrivateProfileString(kSection, key, def, buf.data(),
                                                  static_cast<DWORD>(buf.size()), file.c_str());
        if (n + 1 < buf.size()) {
            buf.resize(n);
            return buf;
        }
        buf.resize(buf.size() * 2);
    }
}

bool IsTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// A double-byte code a name may hold at all (before the forbidden ones).
bool AllowedDouble(unsigned code) {
    const unsigned char trail = code & 0xFF;
    if (code >= 0x813F && code <= 0x853E) return true;
    if ((code >= 0x889F && code <= 0x9872) || (code >= 0x989F && code <= 0x9FFC) ||
        (code >= 0xE040 && code <= 0xEA9E))
        return IsTrail(trail);
    return false;
}

bool ForbiddenDouble(unsigned code) {
    for (unsigned c : {0x815Cu, 0x8160u, 0x8161u, 0x817Cu, 0x8191u, 0x8192u, 0x81CAu, 0x8140u})
        if (code == c) return true;
    return false;
}

bool ForbiddenSingle(unsigned char c) {
    return c != 0 && std::strchr("\"#&'()=^~\\|`:;*+,<>/? ", c) != nullptr;
}

// Walks the text character by character; `visit(pos, len, ok)` gets each
// character's position, its length (1, or 2 for a double-byte one) and
// whether a name may hold it. A lead byte at the very end is a character of
// its own that is not allowed; nothing past the text is read.
template <typename Visit>
void WalkName(const std::string& text, Visit visit) {
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (sjis::IsLead(c)) {
            if (i + 1 >= text.size()) {
                visit(i, 1, false);
                return;
            }
            const unsigned code = (c << 8) | static_cast<unsigned char>(text[i + 1]);
            visit(i, 2, AllowedDouble(code) && !ForbiddenDouble(code));
            i += 2;
        } else {
            visit(i, 1, !ForbiddenSingle(c));
            ++i;
        }
    }
}

std::string Number(int value, int width, bool zeros) {
    char buf[16];
    if (zeros)
        std::snprintf(buf, sizeof buf, "%0*d", width, value);
    else
        std::snprintf(buf, sizeof buf, "%d", value);
    return buf;
}

bool Exists(const std::string& path) { return ::GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Copies `text` into a caller's 260-byte buffer when it fits; a text that
// does not fit leaves the buffer empty rather than cut.
void Deliver(char* out, const std::string& text) {
    if (!out) return;
    if (text.size() < kMaxPath)
        std::memcpy(out, text.c_str(), text.size() + 1);
    else
        out[0] = '\0';
}

}  // namespace

int SanitizePdfName(std::string& text) {
    if (text.empty()) return 0;
    WalkName(text, [&](size_t pos, size_t len, bool ok) {
        if (!ok) text.replace(pos, len, len, '@');
    });
    return 1;
}

int IsValidPdfName(const std::string& text) {
    bool valid = true;
    WalkName(text, [&](size_t, size_t, bool ok) { valid = valid && ok; });
    return valid ? 1 : 0;
}

int MakePdfFileName(const std::string& folder, const std::string& nameTemplate,
                    const std::string& documentName, std::string& output) {
    output.clear();
    if (!CreateFolderTree(folder.c_str())) {
        output = folder;
        return 3;
    }
    // The document name in place of the first "$N$" (else "$n$").
    std::string name = nameTemplate;
    size_t at = sjis::Find(name, "$N$");
    if (at == std::string::npos) at = sjis::Find(name, "$n$");
    if (at != std::string::npos) name = name.substr(0, at) + documentName + name.substr(at + 3);

    // The counter: only the first "C$" (else "c$") is looked at.
    size_t p = sjis::Find(name, "C$");
    if (p == std::string::npos) p = sjis::Find(name, "c$");
    size_t tokenAt = 0, tokenLen = 0;
    int width = 0;
    bool zeros = false;
    if (p != std::string::npos && p >= 1) {
        if (name[p - 1] == '$') {
            tokenAt = p - 1, tokenLen = 3, width = 4;
        } else if (p >= 2 && name[p - 2] == '$' && name[p - 1] >= '1' && name[p - 1] <= '4') {
            tokenAt = p - 2, tokenLen = 4, width = name[p - 1] - '0', zeros = true;
        }
    }

    if (width == 0) {
        if (name.empty()) {
            output = ".PDF";
            return 4;
        }
        SanitizePdfName(name);
        name += ".PDF";
        output = name;
        if (!IsValidPdfName(name)) return 1;
        if (name.size() + folder.size() >= kMaxPath) return 5;
        output = folder + name;
        return 0;
    }

    std::string prefix = name.substr(0, tokenAt), suffix = name.substr(tokenAt + tokenLen);
    SanitizePdfName(prefix);
    SanitizePdfName(suffix);
    int limit = 1;
    for (int i = 0; i < width; ++i) limit *= 10;
    for (int number = 1; number < limit; ++number) {
        const std::string bare = prefix + Number(number, width, zeros) + suffix + ".PDF";
        const std::string full = folder + bare;
        if (number == 1) {
            if (!IsValidPdfName(bare)) {
                output = bare;
                return 1;
            }
            if (full.size() >= kMaxPath) {
                output = bare;
                return 5;
            }
        }
        // A number is free only when no file of that name exists: a
        // read-only file is taken too, since the print could not replace it.
        if (!Exists(full)) {
            output = full;
            return 0;
        }
    }
    return 2;
}

std::string GetPdfIniPath(int kind) {
    return HostFolder(XS_PATH_BINDER) + "\\DPDF_" + KindLetter(kind) + ".INI";
}

PdfSettings ReadPdfSettings(int kind) {
    const std::string ini = GetPdfIniPath(kind);
    PdfSettings s;
    s.head = ReadProfile("HEAD", "$N$", ini);
    s.hold = ReadProfile("HOLD", "C:\\", ini);
    s.chek = static_cast<int>(::GetPrivateProfileInt(kSection, "CHEK", 0, ini.c_str()));
    return s;
}

// The online-application folder of a kind, with the adjustment subfolder
// when the application there is signed or under online application.
std::string PdfOnlineFolder(int kind, bool* adjusted) {
    std::string folder(kMaxPath, '\0');
    GetOnlinePath(kind & 0xFF, folder.data());
    folder.resize(std::strlen(folder.c_str()));
    const bool adjust = GetOnlineAdjustState(folder.c_str()) < 0;
    if (adjusted) *adjusted = adjust;
    if (adjust) folder += kAdjustFolder;
    return folder;
}

extern "C" int GETPDFINFO(unsigned char kind) {
    try {
        return ReadPdfSettings(kind).chek;
    } catch (...) {
        return 0;
    }
}

extern "C" int GETPDFNAME(char* outputPath, const char* documentName, unsigned char kind) {
    try {
        if (outputPath) outputPath[0] = '\0';
        const PdfSettings s = ReadPdfSettings(kind);
        if ((s.chek & 0xFF) == 2) return -1;
        const std::string folder = (s.chek & 0xFF) == 0 ? PdfOnlineFolder(kind, nullptr) : s.hold;
        std::string output;
        const int code = MakePdfFileName(folder, s.head, documentName ? documentName : "", output);
        Deliver(outputPath, output);
        return code;
    } catch (...) {
        return 1;
    }
}
