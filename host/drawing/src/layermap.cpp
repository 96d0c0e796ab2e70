// Reading the SXF mapping file and its look-ups. Unknown or broken lines are
// skipped; a file that cannot be read fails Load.
#include "drawing/layermap.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "win/files.h"
#include "win/sjis.h"

namespace {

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

bool ToInt(const std::string& s, long& v) {
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    return end != s.c_str() && *end == '\0';
}

}  // namespace

SxfCadInfo::SxfCadInfo(DEMDRW*, const char* path, int) : path_(path ? path : "") {}

int SxfCadInfo::Load(const char*) {
    std::string bytes;
    if (path_.empty() || !win::ReadWholeFile(path_, bytes)) return 1;
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        std::string_view line(bytes.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f = SplitCommas(line, line.starts_with("COLOR,") ? 5 : 3);
        long no = 0;
        if (f[0] == "LTYPEREAL" && f.size() >= 2) {
            ltype_real_ = f[1] == "1";
            continue;
        }
        if (f.size() < 3 || !ToInt(f[1], no)) continue;
        int n = static_cast<int>(no);
        if (f[0] == "LAYER") layers_.push_back({n, f[2]});
        else if (f[0] == "LTYPE") ltypes_.push_back({n, f[2]});
        else if (f[0] == "FONT") fonts_.push_back({n, f[2]});
        else if (f[0] == "WIDTH") widths_.push_back({n, std::strtod(f[2].c_str(), nullptr)});
        else if (f[0] == "COLOR" && f.size() == 5) {
            long r, g, b;
            if (ToInt(f[2], r) && ToInt(f[3], g) && ToInt(f[4], b)) colors_.push_back({n, r + 256 * g + 65536 * b});
        }
    }
    return 0;
}

int SxfCadInfo::srch_lay(const char* name) const {
    if (!name) return -1;
    for (const Named& l : layers_)
        if (l.name == name) return l.no;
    return -1;
}

int SxfCadInfo::srch_color(long rgb) const {
    for (const Color& c : colors_)
        if (c.rgb == rgb) return c.no;
    return -1;
}

int SxfCadInfo::srch_width(double mm) const {
    for (const Width& w : widths_)
        if (std::fabs(w.mm - mm) < 0.005) return w.no;
    return -1;
}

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
