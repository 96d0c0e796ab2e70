// The SXF mapping table SxfCadInfo as the VXR reader uses it: SXF layer, colour,
// width, line-type and font look-ups and the real-line-type switch. Its file is
// our own text format, one entry a line (CP932), '#' starting a comment:
//   LAYER,<index from 0>,<SXF layer name>     COLOR,<colour no>,<r>,<g>,<b>
//   WIDTH,<width no>,<millimetres>            LTYPE,<line type no>,<name>
//   FONT,<font no>,<name>                     LTYPEREAL,<0|1>
#pragma once
#include <string>
#include <vector>

class DEMDRW;

class SxfCadInfo {
public:
    // `dir` 0 for writing, 1 for reading; the file is read by Load.
    SxfCadInfo(DEMDRW* painter, const char* path, int dir);
    // 0 when the file was read; 1 when it cannot be read. `name` is unused.
    int Load(const char* name);

    // Each returns the entry's number, or -1 when nothing matches.
    int srch_lay(const char* name) const;
    int srch_color(long rgb) const;  // r + 256 g + 65536 b
    int srch_width(double mm) const;
    int srch_ltype(const char* name) const;  // ASCII case ignored
    int srch_font(const char* name) const;
    bool get_ltypereal() const { return ltype_real_; }

private:
    struct Named {
        int no;
        std::string name;
    };
    struct Color {
        int no;
        long rgb;
    };
    struct Width {
        int no;
        double mm;
    };
    std::string path_;
    std::vector<Named> layers_, ltypes_, fonts_;
    std::vector<Color> colors_;
    std::vector<Width> widths_;
    bool ltype_real_ = false;
};
