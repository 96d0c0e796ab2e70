// PtAttr's settings: the record, its load from EdPmkx.diz and the [PtAttr]
// section of the host INI, and its save. A missing, short or broken file and
// a broken section leave the defaults for what could not be read.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "hostenv/hostenv.h"
#include "ptattr/PtAttr.h"
#include "ptattr/attrcommon.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

constexpr const char* kSection = "PtAttr";
constexpr DWORD kValueSize = 20;

long ReadLong(const char* key, const char* def) {
    char buf[kValueSize] = {};
    XGETPRIVATEPROFILESTRING(kSection, key, def, buf, kValueSize);
    return std::atol(buf);
}

void ReadLabel(const char* key, char* label) {
    char buf[64] = {};
    XGETPRIVATEPROFILESTRING(kSection, key, "", buf, sizeof buf);
    ptattr::StoreLabel(label, 10, buf);
}

bool WriteLong(const char* key, long v) {
    return XWRITEPRIVATEPROFILESTRING(kSection, key, ptattr::DecimalText(v).c_str()) != FALSE;
}

double GetDouble(const std::string& bytes, size_t at) {
    double v;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

void PutDouble(std::string& bytes, size_t at, double v) { std::memcpy(bytes.data() + at, &v, sizeof v); }

// A size read from the file is taken only when it is a usable number.
void TakeSize(double& field, double v) {
    if (std::isfinite(v)) field = v;
}

double Finite(double v) { return std::isfinite(v) ? v : 2.0; }

}  // namespace

PtAttrModule& PtAttrState() {
    static PtAttrModule state;
    return state;
}

bool ZAHYOU_TBL::Append(uint16_t number) {
    if (numbers.size() >= kCapacity) return false;
    numbers.push_back(number);
    return true;
}

std::string EdPmkxPath() {
    std::string folder;
    if (!ptattr::CadDataFolder("\\Karvo\\System\\CadData", folder)) return std::string();
    return folder + "\\EdPmkx.diz";
}

std::string EdPmkxBytes(const AttrSettings& s, uint8_t font, uint8_t reserved) {
    std::string bytes(EDPMKX_SIZE, '\0');
    PutDouble(bytes, 0, 0.0);
    PutDouble(bytes, 8, 0.0);
    bytes[16] = static_cast<char>(static_cast<uint8_t>(s.PmkCode + 15));
    PutDouble(bytes, 17, Finite(s.PmkSize));
    PutDouble(bytes, 25, 0.0);
    bytes[33] = static_cast<char>(font);
    bytes[34] = static_cast<char>(reserved);
    PutDouble(bytes, 35, Finite(s.StrSize));
    return bytes;
}

void LoadAttrSettings(AttrSettings& s) {
    PtAttrModule& m = PtAttrState();
    m.font = 0;
    s.StrSize = 2.0;
    s.PmkSize = 2.0;
    s.PmkCode = 16;

    const std::string path = EdPmkxPath();
    std::string bytes;
    if (!path.empty() && win::ReadWholeFile(path, bytes)) {
        if (bytes.size() >= 33) {
            s.PmkCode = static_cast<uint16_t>(static_cast<uint8_t>(bytes[16]) - 15);
            TakeSize(s.PmkSize, GetDouble(bytes, 17));
            if (bytes.size() >= 34) {
                m.font = static_cast<uint8_t>(bytes[33]);
                if (bytes.size() >= 35) {
                    m.reserved = static_cast<uint8_t>(bytes[34]);
                    if (bytes.size() >= 43) TakeSize(s.StrSize, GetDouble(bytes, 35));
                }
            }
        }
    }

    s.NoSw = ReadLong("NoSw", "1");
    s.NameSw = ReadLong("NameSw", "1");
    s.XSw = ReadLong("XSw", "1");
    s.YSw = ReadLong("YSw", "1");
    s.ZSw = ReadLong("ZSw", "1");
    s.PmkSw = ReadLong("PmkSw", "1");
    s.Layer = static_cast<uint8_t>(ReadLong("Layer", "1"));
    s.Color = static_cast<uint8_t>(ReadLong("Color", "1"));
    s.HKFlag = ReadLong("HKFlag", "0");
    s.MjFlag = ReadLong("MjFlag", "0");
    s.BAFlag = ReadLong("BAFlag", "1");
    ReadLabel("XMonji", m.XMonji);
    ReadLabel("YMonji", m.YMonji);
    ReadLabel("ZMonji", m.ZMonji);
    s.KETA = ReadLong("KETA", "3");
}

bool SaveAttrSettings(AttrSettings& s) {
    const PtAttrModule& m = PtAttrState();
    if (s.PmkCode == 0 || s.PmkCode > 240) s.PmkCode = 1;

    const std::string path = EdPmkxPath();
    if (!path.empty()) {
        // The file is replaced through a temporary file, so a failed write
        // keeps the previous settings file whole.
        if (!win::WriteFileAtomic(path, EdPmkxBytes(s, m.font, m.reserved))) {
            std::error_code ec;
            const bool folder = std::filesystem::is_directory(win::MapPath(path).parent_path(), ec);
            if (folder) return false;  // a failed write ends the save before the INI keys
        }
    }

    // The first refused key ends the save: the rest would read back older values.
    return WriteLong("NoSw", s.NoSw) && WriteLong("NameSw", s.NameSw) && WriteLong("XSw", s.XSw) &&
           WriteLong("YSw", s.YSw) && WriteLong("ZSw", s.ZSw) && WriteLong("PmkSw", s.PmkSw) &&
           WriteLong("Layer", s.Layer) && WriteLong("Color", s.Color) && WriteLong("HKFlag", s.HKFlag) &&
           WriteLong("MjFlag", s.MjFlag) && WriteLong("BAFlag", s.BAFlag) &&
           XWRITEPRIVATEPROFILESTRING(kSection, "XMonji", s.XMonji ? s.XMonji : "") &&
           XWRITEPRIVATEPROFILESTRING(kSection, "YMonji", s.YMonji ? s.YMonji : "") &&
           XWRITEPRIVATEPROFILESTRING(kSection, "ZMonji", s.ZMonji ? s.ZMonji : "") && WriteLong("KETA", s.KETA);
}
