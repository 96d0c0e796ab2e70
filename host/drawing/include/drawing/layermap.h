// The SXF mapping table SxfCadInfo as the VXR reader uses it: SXF layer, colour,
// width, line-type and font look-ups and the real-line-type switch. Its file is
// our own text format, one entry a line (CP932), '#' starting a comment:
//   LAYER,<index from 0>,<SXF layer name>     COLOR,<colour no>,<r>,<g>,<b>
//   WIDTH,<width no>,<millimetres>            LTYPE,<line type no>,<name>
//   FONT,<font no>,<name>                     LTYPEREAL,<0|1>
// and for the writers:
//   CLASS,<classification no>,<layer key>,<r>,<g>,<b>,<line type no>,<SXF layer name>
//   LAYERCOLOR,<index from 0>,<r>,<g>,<b>     LAYERLTYPE,<index from 0>,<line type no>
//   LTYPEPITCH,<line type no>,<pitch in 1/100 mm>,...   (up to 10 pitches)
//   LAYCOLORSW,<0|1>   LAYLTYPESW,<0|1>   IMAGESW,<0|1>
// Line-type names may be the combined SXF names; the writers translate them.
#pragma once
#include <cstdint>
#include <functional>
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
    // The layer whose name, in the form `form` gives it (as a file's writer
    // spells it), equals `name`; -1 when none does.
    int srch_lay_as(const char* name, const std::function<std::string(const std::string&)>& form) const;
    int srch_color(long rgb) const;  // r + 256 g + 65536 b
    int srch_width(double mm) const;
    // The colour and width tables in file order, for a reader that looks
    // past an exact match (the nearest entry).
    struct ColorEntry {
        int no;
        long rgb;  // r + 256 g + 65536 b
    };
    struct WidthEntry {
        int no;
        double mm;
    };
    const std::vector<ColorEntry>& ColorTable() const { return colors_; }
    const std::vector<WidthEntry>& WidthTable() const { return widths_; }
    int srch_ltype(const char* name) const;  // ASCII case ignored
    int srch_font(const char* name) const;
    bool get_ltypereal() const { return ltype_real_; }

    // ---- writer side ----
    // An SXF line type: its name, pitch count and pitches (1/100 mm).
    struct LineType {
        std::string name;
        uint8_t count = 0;
        uint16_t pitch[10] = {};
    };
    // SXF name of the mapping layer `index` (from 0, drawing layer - 1);
    // nullptr when the table has none.
    const char* LayerName(int index) const;
    // The classification layer of a classification number: its layer key
    // (below 10001); false when the table has none.
    bool ClassLayer(int classification, uint32_t* key) const;
    // SXF name of a classification layer by its key; nullptr when unknown.
    const char* ClassLayerName(uint32_t key) const;
    bool ClassColor(int classification, uint32_t* bgr) const;
    bool ClassLtype(int classification, LineType* out) const;
    // Colour 0x00BBGGRR of a colour number (black when unknown) and of a
    // mapping layer (white when unknown).
    uint32_t Color(int colour_no) const;
    uint32_t LayerColor(int index) const;
    // Width in 1/100 mm of a width number (0 when unknown).
    uint16_t Width(int width_no) const;
    // Line type of a line style and of a mapping layer; "def" with no pitches
    // when unknown.
    LineType Ltype(int style) const;
    LineType LayerLtype(int index) const;
    // Font name of a font number; empty when unknown.
    std::string FontName(int font) const;
    bool LayerColorSw() const { return lay_color_sw_; }
    bool LayerLtypeSw() const { return lay_ltype_sw_; }
    bool ImageSw() const { return image_sw_; }

    // Writes the default mapping files "CADOUT.DIZ" and "SXFOUT.DIZ" of the
    // writer and "CADIN.DIZ" of the reader into host folder 13 where they are
    // missing; false when one cannot be written.
    static bool EnsureDefaultFiles();
    // The text of the default writer mapping file.
    static std::string DefaultWriterText();

private:
    struct Named {
        int no;
        std::string name;
    };
    std::string path_;
    std::vector<Named> layers_, ltypes_, fonts_;
    std::vector<ColorEntry> colors_;
    std::vector<WidthEntry> widths_;
    bool ltype_real_ = false;
    struct ClassLay {
        int classification;
        uint32_t key;
        long rgb;
        int ltype;
        std::string name;
    };
    struct Pitches {
        int no;
        std::vector<uint16_t> pitch;
    };
    std::vector<ClassLay> classes_;
    std::vector<ColorEntry> layer_colors_;
    struct Number {
        int no;
        int value;
    };
    std::vector<Number> layer_ltypes_;  // mapping layer -> line-type number
    std::vector<Pitches> pitches_;
    bool lay_color_sw_ = false, lay_ltype_sw_ = false, image_sw_ = false;
    LineType LtypeByNo(int no) const;
};
