// Reading the conversion settings file and finding the symbol folder. Values
// are read through the platform's profile functions; numbers are converted
// with the C library in the "C" locale; an empty value keeps the default.
#include "sxf/ConvertSettings.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "sxf/FileHelpers.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// Values are read into 256 bytes, so a longer value comes back cut, and Read then drops any half
// character left at its end.
constexpr DWORD kValueSize = 256;
constexpr size_t kKeyListSize = 1024;
constexpr size_t kMaxKeyListSize = size_t{1} << 26;

// The empty default makes a missing key and an empty value look alike, which is why every reader
// below keeps its default when the result is empty.
std::string Read(const std::string& file, const char* section, const char* key) {
    char buf[kValueSize] = {};
    DWORD n = GetPrivateProfileString(section, key, "", buf, kValueSize, file.c_str());
    std::string v(buf, n);
    return sjis::Cut(v, v.size());  // a cut value never ends in half a character
}

void Text(const std::string& file, const char* section, const char* key, std::string& out) {
    std::string v = Read(file, section, key);
    if (!v.empty()) out = v;
}
// strtod takes the leading number and ignores what follows it; a value with no leading number
// gives 0.
void Real(const std::string& file, const char* section, const char* key, double& out) {
    std::string v = Read(file, section, key);
    if (!v.empty()) out = std::strtod(v.c_str(), nullptr);
}
void Integer(const std::string& file, const char* section, const char* key, int& out) {
    std::string v = Read(file, section, key);
    if (!v.empty()) out = std::atoi(v.c_str());
}
void Switch(const std::string& file, const char* section, const char* key, bool& out) {
    std::string v = Read(file, section, key);
    if (!v.empty()) out = std::atoi(v.c_str()) != 0;
}

// Sorts the numbered keys from other keys in the same section, such as EASY_MODE in CAD_LINE; a
// sign or any other character makes the key fail.
bool AllDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The key names of a section as the profile function lists them, read whole:
// the list is asked for again in a larger buffer while it comes back cut
// (which the function tells by filling the buffer but for its two NULs).
std::vector<std::string> Keys(const std::string& file, const char* section) {
    std::vector<char> buf(kKeyListSize, '\0');
    DWORD n = 0;
    for (;;) {
        n = GetPrivateProfileString(section, nullptr, "", buf.data(), static_cast<DWORD>(buf.size()),
                                    file.c_str());
        // A 1024-byte buffer holding 1022 characters or more is taken as cut, and the list is
        // asked for again in 2048 bytes; doubling reaches the 64 MiB bound after 16 retries.
        if (n + 2 < buf.size()) break;
        // No settings file holds a key list this long: the settings cannot be read.
        if (buf.size() >= kMaxKeyListSize) throw std::length_error("key list");
        buf.assign(buf.size() * 2, '\0');
    }
    std::vector<std::string> keys;
    // The list is a run of names, each ended by a NUL and the whole closed by an empty name; n
    // bounds the walk in case that final NUL is missing.
    for (size_t i = 0; i < n && buf[i] != '\0';) {
        std::string key(buf.data() + i);
        i += key.size() + 1;
        keys.push_back(key);
    }
    return keys;
}

void ReadLineMappings(const std::string& file, ConvertSettings& s) {
    for (const std::string& key : Keys(file, "CAD_LINE")) {
        if (!AllDigits(key)) continue;
        LineTypeMapping m;
        m.number = static_cast<int32_t>(std::atol(key.c_str()));
        // Mapped names are cut to 259 bytes on a character boundary.
        m.name = sjis::Cut(Read(file, "CAD_LINE", key.c_str()), 259);
        s.line_types.push_back(m);
    }
}

void ReadFontMappings(const std::string& file, ConvertSettings& s) {
    for (const std::string& key : Keys(file, "CAD_FONT")) {
        if (!AllDigits(key)) continue;
        std::string face = Read(file, "CAD_FONT", key.c_str());
        // An empty face is skipped, so a mapping already held for that font number stays as it is.
        if (face.empty()) continue;
        face = sjis::Cut(face, kFaceNameSize);
        int16_t font = static_cast<int16_t>(std::atoi(key.c_str()));
        bool found = false;
        for (FontMapping& m : s.fonts) {
            if (m.font == font) {
                m.face = face;
                found = true;
                break;
            }
        }
        // A font not yet mapped is put at the front, so new fonts end up ahead of those already
        // held, in the reverse of their order in the file.
        if (!found) s.fonts.insert(s.fonts.begin(), FontMapping{font, face, false});
    }
}

}  // namespace

// A missing file is not an error: it returns 0 and every default is kept. s.format must already be
// set, because only format 1 reads GAIJI_CHK. EASY_MODE is read first because the line mappings
// are read only when it is on. Any exception, such as an overlong key list, gives 5.
int ReadSettingsFile(const std::string& path, ConvertSettings& s) {
    if (!FileExists(path)) return 0;
    try {
        Text(path, "CADTOSXF", "AUTHOR", s.author);
        Text(path, "CADTOSXF", "ORGANIZATION", s.organization);
        Text(path, "CADTOSXF", "APPLICATION", s.application);
        Real(path, "CADTOSXF", "TORELANCE", s.tolerance);
        Real(path, "CADTOSXF", "ANGTORELANCE", s.angle_tolerance);
        Real(path, "SXFTOCAD", "DEVIDE", s.division);
        Switch(path, "CAD_LINE", "EASY_MODE", s.easy_mode);
        if (s.easy_mode) ReadLineMappings(path, s);
        ReadFontMappings(path, s);
        Switch(path, "CAD_PRMSET", "CADSETOUT", s.set_out);
        Switch(path, "CAD_RASTER", "RASTER_COPY", s.raster_copy);
        Integer(path, "CAD_RASTER", "COPY_MODE", s.copy_mode);
        Text(path, "CAD_RASTER", "RASTER_LAYER", s.raster_layer);
        Integer(path, "CAD_DIFFSCALE", "MODE", s.diff_scale_mode);
        Switch(path, "CAD_DIMENSION", "ARRANGE_DIR", s.arrange_dir);
        Switch(path, "CAD_BACKNOTE", "MODE", s.back_note);
        Integer(path, "CAD_CONVERT", "CONTA_CVT", s.curve_mode);
        if (s.format == 1) Switch(path, "CAD_CONVERT", "GAIJI_CHK", s.gaiji_check);
        Integer(path, "CAD_LAYER", "ZAHYOKEI", s.zahyokei);
        Switch(path, "CAD_DIMENSION", "ERRHOJO_TOLINE", s.errhojo_toline);
        Switch(path, "CAD_LAYER", "USE_ZEROTRANS", s.use_zero_trans);
        Switch(path, "CAD_DEBUG", "DEBUG_PUT", s.debug);
    } catch (...) {
        return 5;
    }
    return 0;
}

// Returns -1 only when DRAWLINK.INI is missing from the program folder. A file that is present
// gives 0 even when the key is absent, leaving out empty.
int ReadDrawLinkIni(const std::string& key, std::string& out) {
    out.clear();
    std::string ini = ProgramDirectory() + "DRAWLINK.INI";
    if (!FileExists(ini)) return -1;
    // The whole value is used: a folder cut short would name another folder.
    char buf[4096] = {};
    DWORD n = GetPrivateProfileString("DrawLink", key.c_str(), "", buf, sizeof buf, ini.c_str());
    out.assign(buf, n);
    return 0;
}

// The current user's key is tried before the machine's. The result is true once either key opens,
// even when the value is missing or is not a string, in which case out stays empty.
bool ReadSettingsRegistry(const std::string& subkey, const std::string& value_name, std::string& out) {
    out.clear();
    std::string key = "SOFTWARE\\QOB\\" + subkey;
    HKEY h = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &h) != 0 &&
        RegOpenKeyEx(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &h) != 0) {
        return false;
    }
    char buf[4096] = {};
    // One byte is held back so the buffer stays NUL-terminated, and the length is taken only up to
    // the first NUL, because size counts the stored terminator.
    DWORD size = sizeof buf - 1;
    DWORD type = 0;
    if (RegQueryValueEx(h, value_name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size) == 0 &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        out.assign(buf, std::min<size_t>(size, std::char_traits<char>::length(buf)));
    }
    RegCloseKey(h);
    return true;
}

// When the INI file exists it alone decides, so an empty value there gives false without the
// registry being consulted.
bool GetSymbolDirectory(const std::string& value_name, std::string& out) {
    out.clear();
    if (ReadDrawLinkIni(value_name, out) == 0) return !out.empty();
    return ReadSettingsRegistry("QOBFONT", value_name, out) && !out.empty();
}

namespace {
// The sheet name is appended with no separator, so the folder value must end with one.
bool InSymbolFolder(const char* name, std::string& out) {
    if (!GetSymbolDirectory("QOB_SYMBOL_D", out)) return false;
    out += name;
    return true;
}
}  // namespace

bool GetSymbolSheetName(std::string& out) { return InSymbolFolder("Symbseat", out); }
bool GetLineSymbolSheetName(std::string& out) { return InSymbolFolder("Lsymseat", out); }
bool GetPatternFilePath(std::string& out) { return InSymbolFolder("PPATTERN.FIL", out); }
