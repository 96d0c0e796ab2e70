// Reading the SXF mapping file and its look-ups. Unknown or broken lines are
// skipped; a file that cannot be read fails Load.
#include "drawing/layermap.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "win/files.h"
#include "hostenv/hostenv.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// Returns at most max_fields fields, and the last one keeps any remaining commas. "A,B,C,D" with
// max 3 gives "A", "B" and "C,D". A line without commas gives one field.
std::vector<std::string> SplitCommas(std::string_view line, size_t max_fields) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (out.size() + 1 < max_fields) {
        size_t c = sjis::Find(line, ',', pos);
        if (c == std::string_view::npos) break;
        out.emplace_back(line.substr(pos, c - pos));
        pos = c + 1;
    }
    out.emplace_back(line.substr(pos));
    return out;
}

// Succeeds only if the whole string is a base-10 number, so "", "12x" and "1.5" fail.
bool ToInt(const std::string& s, long& v) {
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    return end != s.c_str() && *end == '\0';
}

// Red goes in the lowest byte and each component is masked to 8 bits. (255,128,0) gives 255 +
// 32768 = 33023, and 256 wraps to 0.
long Rgb(long r, long g, long b) { return (r & 0xFF) + 256 * (g & 0xFF) + 65536 * (b & 0xFF); }

}  // namespace

// A null path becomes empty, which makes Load fail.
SxfCadInfo::SxfCadInfo(DEMDRW*, const char* path, int) : path_(path ? path : "") {}

// Returns 1 only for an empty path or an unreadable file. Otherwise it returns 0, even if no line
// was recognised. The argument is not used.
int SxfCadInfo::Load(const char*) {
    std::string bytes;
    if (path_.empty() || !win::ReadWholeFile(path_, bytes)) return 1;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string_view line(bytes.data() + pos, end - pos);
        // Lines end at '\n' and a trailing '\r' is dropped, so both CRLF and LF files load.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        // The cap keeps commas inside the last field, so "LAYER,3,A,B" names layer 3 "A,B".
        size_t fields = 3;
        if (line.starts_with("COLOR,") || line.starts_with("LAYERCOLOR,")) fields = 5;
        if (line.starts_with("CLASS,")) fields = 8;
        if (line.starts_with("LTYPEPITCH,")) fields = 12;
        std::vector<std::string> f = SplitCommas(line, fields);
        long no = 0;
        if (f.size() >= 2 && (f[0] == "LTYPEREAL" || f[0] == "LAYCOLORSW" || f[0] == "LAYLTYPESW" || f[0] == "IMAGESW")) {
            // Only exactly "1" switches on. A later line overrides an earlier one.
            const bool on = f[1] == "1";
            (f[0] == "LTYPEREAL" ? ltype_real_ : f[0] == "LAYCOLORSW" ? lay_color_sw_
                                            : f[0] == "LAYLTYPESW" ? lay_ltype_sw_ : image_sw_) = on;
            continue;
        }
        // Every other record needs a number in its second field, else the line is skipped.
        if (f.size() < 3 || !ToInt(f[1], no)) continue;
        int n = static_cast<int>(no);
        // Repeated numbers are appended, not replaced. Most look-ups scan from the front, so the
        // first line wins.
        if (f[0] == "LAYER") layers_.push_back({n, f[2]});
        else if (f[0] == "LTYPE") ltypes_.push_back({n, f[2]});
        else if (f[0] == "FONT") fonts_.push_back({n, f[2]});
        else if (f[0] == "WIDTH") widths_.push_back({n, std::strtod(f[2].c_str(), nullptr)});
        else if ((f[0] == "COLOR" || f[0] == "LAYERCOLOR") && f.size() == 5) {
            long r, g, b;
            if (ToInt(f[2], r) && ToInt(f[3], g) && ToInt(f[4], b))
                (f[0] == "COLOR" ? colors_ : layer_colors_).push_back({n, Rgb(r, g, b)});
        } else if (f[0] == "LAYERLTYPE") {
            long t;
            if (ToInt(f[2], t)) layer_ltypes_.push_back({n, static_cast<int>(t)});
        } else if (f[0] == "CLASS" && f.size() == 8) {
            long key, r, g, b, t;
            // The key must be 0 to 10000, and all five numbers must parse.
            if (ToInt(f[2], key) && key >= 0 && key < 10001 && ToInt(f[3], r) && ToInt(f[4], g) && ToInt(f[5], b) &&
                ToInt(f[6], t))
                classes_.push_back({n, static_cast<uint32_t>(key), Rgb(r, g, b), static_cast<int>(t), f[7]});
        } else if (f[0] == "LTYPEPITCH") {
            Pitches p{n, {}};
            // Keeps at most 10 values in 0 to 65535. Bad values are skipped rather than ending the
            // list, and the record is stored even when empty.
            for (size_t i = 2; i < f.size() && p.pitch.size() < 10; ++i) {
                long v;
                if (ToInt(f[i], v) && v >= 0 && v <= 65535) p.pitch.push_back(static_cast<uint16_t>(v));
            }
            pitches_.push_back(std::move(p));
        }
    }
    return 0;
}

// Exact, case-sensitive match on the first layer line. Returns -1 for null or an unknown name.
int SxfCadInfo::srch_lay(const char* name) const {
    if (!name) return -1;
    for (const Named& l : layers_)
        if (l.name == name) return l.no;
    return -1;
}

// The form function is applied to each stored name, not to name, before comparing.
int SxfCadInfo::srch_lay_as(const char* name, const std::function<std::string(const std::string&)>& form) const {
    if (!name || !form) return -1;
    for (const Named& l : layers_)
        if (form(l.name) == name) return l.no;
    return -1;
}

int SxfCadInfo::srch_color(long rgb) const {
    for (const ColorEntry& c : colors_)
        if (c.rgb == rgb) return c.no;
    return -1;
}

// Matches within 0.005 mm, so 0.354 finds 0.35 but 0.356 does not.
int SxfCadInfo::srch_width(double mm) const {
    for (const WidthEntry& w : widths_)
        if (std::fabs(w.mm - mm) < 0.005) return w.no;
    return -1;
}

// Unlike layers and fonts, line-type names compare without case.
int SxfCadInfo::srch_ltype(const char* name) const {
    if (!name) return -1;
    for (const Named& l : ltypes_)
        if (sjis::EqualsNoCase(l.name, name)) return l.no;
    return -1;
}

int SxfCadInfo::srch_font(const char* name) const {
    if (!name) return -1;
    for (const Named& f : fonts_)
        if (f.name == name) return f.no;
    return -1;
}

const char* SxfCadInfo::LayerName(int index) const {
    for (const Named& l : layers_)
        if (l.no == index) return l.name.c_str();
    return nullptr;
}

// Uses the first CLASS line with that classification. On false the output is left untouched.
bool SxfCadInfo::ClassLayer(int classification, uint32_t* key) const {
    for (const ClassLay& c : classes_)
        if (c.classification == classification) {
            if (key) *key = c.key;
            return true;
        }
    return false;
}

const char* SxfCadInfo::ClassLayerName(uint32_t key) const {
    for (const ClassLay& c : classes_)
        if (c.key == key) return c.name.c_str();
    return nullptr;
}

bool SxfCadInfo::ClassColor(int classification, uint32_t* bgr) const {
    for (const ClassLay& c : classes_)
        if (c.classification == classification) {
            // The value is in the Rgb layout, with red in the low byte.
            if (bgr) *bgr = static_cast<uint32_t>(c.rgb);
            return true;
        }
    return false;
}

bool SxfCadInfo::ClassLtype(int classification, LineType* out) const {
    for (const ClassLay& c : classes_)
        if (c.classification == classification) {
            if (out) *out = LtypeByNo(c.ltype);
            return true;
        }
    return false;
}

uint32_t SxfCadInfo::Color(int colour_no) const {
    for (const auto& c : colors_)
        if (c.no == colour_no) return static_cast<uint32_t>(c.rgb);
    // A missing colour gives 0, while LayerColor falls back to 0xFFFFFF.
    return 0;
}

uint32_t SxfCadInfo::LayerColor(int index) const {
    for (const auto& c : layer_colors_)
        if (c.no == index) return static_cast<uint32_t>(c.rgb);
    return 0xFFFFFF;
}

uint16_t SxfCadInfo::Width(int width_no) const {
    for (const WidthEntry& w : widths_)
        if (w.no == width_no) {
            // Millimetres times 100, rounded and clamped: 0.35 gives 35 and 1.4 gives 140. A
            // missing number gives 0.
            const double h = std::round(w.mm * 100);
            return h < 0 ? 0 : h > 65535 ? 65535 : static_cast<uint16_t>(h);
        }
    return 0;
}

// The name defaults to "def". Neither loop stops early, so the last matching LTYPE and LTYPEPITCH
// lines win.
SxfCadInfo::LineType SxfCadInfo::LtypeByNo(int no) const {
    LineType t;
    t.name = "def";
    for (const Named& l : ltypes_)
        if (l.no == no) t.name = l.name;
    for (const Pitches& p : pitches_)
        if (p.no == no) {
            t.count = static_cast<uint8_t>(p.pitch.size());
            for (size_t i = 0; i < p.pitch.size(); ++i) t.pitch[i] = p.pitch[i];
        }
    return t;
}

SxfCadInfo::LineType SxfCadInfo::Ltype(int style) const { return LtypeByNo(style); }

// The layer's LAYERLTYPE number is resolved through LtypeByNo. A layer without one gets a "def"
// type with no pitch.
SxfCadInfo::LineType SxfCadInfo::LayerLtype(int index) const {
    for (const Number& l : layer_ltypes_)
        if (l.no == index) return LtypeByNo(l.value);
    LineType t;
    t.name = "def";
    return t;
}

std::string SxfCadInfo::FontName(int font) const {
    for (const Named& f : fonts_)
        if (f.no == font) return f.name;
    return {};
}

// Builds text in the format Load reads: the switches, 17 layers, 16 colours, 9 widths, 8 line
// types, pitches for types 1 to 5 and two fonts, with CRLF line ends.
std::string SxfCadInfo::DefaultWriterText() {
    std::string t =
        "# SXF mapping of the VXR writer: layers, colours, widths, line types, fonts\r\n"
        "LAYCOLORSW,0\r\nLAYLTYPESW,0\r\nIMAGESW,1\r\n";
    for (int i = 0; i < 17; ++i) {
        char line[64];
        // i = 0 gives "LAYER,0,L01", so layer numbers 0 to 16 get names L01 to L17.
        std::snprintf(line, sizeof line, "LAYER,%d,L%02d\r\n", i, i + 1);
        t += line;
    }
    // The SXF predefined colours for the host's colour numbers 0-15.
    static const int kColors[16][3] = {{0, 0, 0},       {255, 0, 0},     {0, 255, 0},     {0, 0, 255},
                                       {255, 255, 0},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
                                       {192, 0, 128},   {0, 128, 255},   {255, 128, 0},   {128, 64, 0},
                                       {128, 128, 128}, {192, 192, 192}, {0, 128, 0},     {0, 0, 128}};
    for (int i = 0; i < 16; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "COLOR,%d,%d,%d,%d\r\n", i, kColors[i][0], kColors[i][1], kColors[i][2]);
        t += line;
    }
    static const char* kWidths[] = {"0.13", "0.18", "0.25", "0.35", "0.5", "0.7", "1.0", "1.4", "2.0"};
    for (int i = 0; i < 9; ++i) t += "WIDTH," + std::to_string(i) + "," + kWidths[i] + "\r\n";
    // Line styles 0-7 of the painter.
    static const char* kLtypes[8] = {"実線 <continuous>", "破線 <dashed>", "跳び破線 <dashed spaced>",
                                     "点線 <dotted>",     "一点鎖線 <chain>", "二点鎖線 <chain double dash>",
                                     "一点長鎖線 <long dashed dotted>", "二点長鎖線 <long dashed double-dotted>"};
    for (int i = 0; i < 8; ++i) t += "LTYPE," + std::to_string(i) + "," + kLtypes[i] + "\r\n";
    // Types 0, 6 and 7 get no pitch line, so LtypeByNo leaves them without pitches.
    t += "LTYPEPITCH,1,300,100\r\nLTYPEPITCH,2,600,200\r\nLTYPEPITCH,3,100,100\r\n"
         "LTYPEPITCH,4,700,150,200,150\r\nLTYPEPITCH,5,1000,150,200,150,200,150\r\n";
    t += "FONT,0,ＭＳ ゴシック\r\nFONT,1,ＭＳ 明朝\r\n";
    return t;
}

// Writes only files that do not exist yet, leaving existing ones untouched. Returns false if the
// folder lookup fails or any write fails, but still tries the remaining files.
bool SxfCadInfo::EnsureDefaultFiles() {
    char folder[MAX_PATH] = {};
    if (XS_GETPATH(sizeof folder, folder, 13) <= 0) return false;
    bool ok = true;
    for (const char* name : {"CADOUT.DIZ", "SXFOUT.DIZ", "CADIN.DIZ"}) {
        const std::string path = std::string(folder) + "\\" + name;
        if (GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        // The reader's file: the same tables, and line types dashed as drawn.
        const bool reader = std::string(name) == "CADIN.DIZ";
        // The reader file differs only by the added LTYPEREAL,1 line.
        if (!win::WriteFileAtomic(path, DefaultWriterText() + (reader ? "LTYPEREAL,1\r\n" : ""))) ok = false;
    }
    return ok;
}
