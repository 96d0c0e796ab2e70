// The host's text and line styles: the text defaults GENESTR and MEASSTR, the
// text decoration and arrow settings, and the dash pitch table LNPAT_PITCH_TYPE.
// Plain values with accessor pairs in the host's names; bytes are kept as given
// (callers differ in how they read the font and control bits).
#pragma once
#include <cstdint>

#include "drawing/planegeom.h"

// What both text defaults carry: font bits, control bits, angle and the
// decoration code.
class TEXTATTR {
public:
    uint8_t Font() const { return font_; }
    void Font(uint8_t v) { font_ = v; }
    uint8_t Ctrl() const { return ctrl_; }
    void Ctrl(uint8_t v) { ctrl_ = v; }
    double Angle() const { return angle_; }
    void Angle(double v) { angle_ = v; }
    uint8_t DCode() const { return dcode_; }
    void DCode(uint8_t v) { dcode_ = v; }
    // The leader (decoration 0x08): its terminator flags as for arrow ends,
    // with 0x10 = drawn from the text's other end, and its target point.
    uint8_t LArrow() const { return larrow_; }
    void LArrow(uint8_t v) { larrow_ = v; }
    const PT& LTarget() const { return ltarget_; }
    void LTarget(const PT& p) { ltarget_ = p; }
    // Position codes of the anchor: horizontal 0 left, 1 centre, 2 right;
    // vertical 0 bottom, 4 middle, 8 top (the low 4 control bits).
    uint8_t HPos() const { return static_cast<uint8_t>(ctrl_ & 0x03); }
    uint8_t VPos() const { return static_cast<uint8_t>(ctrl_ & 0x0C); }

private:
    uint8_t font_ = 0;
    uint8_t ctrl_ = 0;
    double angle_ = 0.0;
    uint8_t dcode_ = 0;
    uint8_t larrow_ = 0;
    PT ltarget_;
};

// General text: font bits (low 4 the font, 0x10/0x30 italic by caller), control
// bits (low 4 the anchor, 0x10 vertical, 0x40/0x80 flags), width ratio, height,
// spacing, angle and decoration code.
class GENESTR : public TEXTATTR {
public:
    double Width() const { return width_; }
    void Width(double v) { width_ = v; }
    double Hight() const { return height_; }
    void Hight(double v) { height_ = v; }
    double Space() const { return space_; }
    void Space(double v) { space_ = v; }
    // Italic: font bit 0x10.
    bool Italic() const { return (Font() & 0x10) != 0; }

private:
    double width_ = 1.0;
    double height_ = 2.5;
    double space_ = 0.0;
};

// Measurement (coordinate) text: size besides the common attributes.
class MEASSTR : public TEXTATTR {
public:
    double Size() const { return size_; }
    void Size(double v) { size_ = v; }
    bool Italic() const { return italic_; }
    void Italic(bool v) { italic_ = v; }

private:
    double size_ = 2.5;
    bool italic_ = false;
};

// Text decoration distances of the painter.
struct STRDECOTYPE {
    double underline = 0.5;
    double ext_left = 0.5, ext_right = 0.5;
    double margin_l = 0.5, margin_r = 0.5, margin_b = 0.5, margin_t = 0.5;
    double circle = 1.2;
};

// Arrow (terminator) settings of the painter.
struct ARROWTYPE {
    double radius = 0.5;
    double first_size = 2.0;
};

// Dash pitches of the line types 1 to 7: types 1-3 use two pitches, types 4-7
// three. Type 0 (solid) has none and reads 0.
class LNPAT_PITCH_TYPE {
public:
    LNPAT_PITCH_TYPE();
    // 0 for a type outside 1-7 or an index outside 0-2.
    double Get(int type, int index) const;
    void Set(int type, int index, double v);
    // 2 for types 1-3, 3 for types 4-7, else 0.
    static int Count(int type);

private:
    double pit_[8][3] = {};
};
