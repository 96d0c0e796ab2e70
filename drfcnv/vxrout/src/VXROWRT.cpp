// Module VXROWRT: the field texts of coordinates, lines, arcs, circles and
// boundary elements, and the layer and angle lines.
#include <string>

#include "drfcnv/geom.h"
#include "drfcnv/str_srv.h"
#include "vxrout.h"

// Builds the comma-separated field texts for coordinates, lines, arcs, circles and boundary
// elements, and writes the layer and angle lines. The appending writers nest: a line is two
// coordinate pairs, an arc is a line plus a third pair, and a circle is a pair plus a radius. The
// string-returning overloads wrap them in a fresh string. FILL_WRITE chooses the text and label
// from the element's kind, and writes a degenerate arc as a line.
void ZAHYOU_WRITE(std::string& out, double x, double y) {
    char text[ZAHYOU_CHARS_MAX];
    // ZAHYOU_CHARS fills the stack buffer and returns the end of its text, so the range from text
    // to that end is appended without any terminator.
    out.append(text, ZAHYOU_CHARS(text, x, y));
}

void LINE_WRITE(std::string& out, double x1, double y1, double x2, double y2) {
    ZAHYOU_WRITE(out, x1, y1);
    out += ',';
    ZAHYOU_WRITE(out, x2, y2);
}

void ARCH_WRITE(std::string& out, double x1, double y1, double x2, double y2, double x3, double y3) {
    LINE_WRITE(out, x1, y1, x2, y2);
    out += ',';
    ZAHYOU_WRITE(out, x3, y3);
}

void CIRCLE_WRITE(std::string& out, double x, double y, double r) {
    ZAHYOU_WRITE(out, x, y);
    out += ',';
    APPEND_LONGREAL(out, r);
}

std::string ZAHYOU_WRITE(double x, double y) {
    std::string s;
    ZAHYOU_WRITE(s, x, y);
    return s;
}

std::string LINE_WRITE(double x1, double y1, double x2, double y2) {
    std::string s;
    LINE_WRITE(s, x1, y1, x2, y2);
    return s;
}

std::string ARCH_WRITE(double x1, double y1, double x2, double y2, double x3, double y3) {
    std::string s;
    ARCH_WRITE(s, x1, y1, x2, y2, x3, y3);
    return s;
}

std::string CIRCLE_WRITE(double x, double y, double r) {
    std::string s;
    CIRCLE_WRITE(s, x, y, r);
    return s;
}

void LAY_NUMBER_WRITE(int32_t layer) {
    std::string& line = VXR_LINE_BEGIN();
    line += "SOU,";
    APPEND_INT(line, layer);
    // The layer line is limited to 80 bytes; a longer one is cut at a character start.
    VXR_LINE_END(80);
}

void ANGLE_WRITE(double a, int16_t kind) {
    // Any kind other than 7, 8 or 19 leaves key null, so no line is written.
    const char* key = kind == 7 ? "MOJIANG," : kind == 8 ? "CMOJIANG," : kind == 19 ? "SYMBANG," : nullptr;
    if (key != nullptr) VXR_WRITE_LINE(key + ANGLE_TO_STR(a), 80);
}

std::string FILL_WRITE(fill_dat b, std::string& label) {
    // Cleared first so that every empty return leaves label empty.
    label.clear();
    switch (b.bound_kind) {
        case 3:
            // A middle point equal to either end defines no arc. b is a copy, so rewriting it as
            // kind 2 changes nothing for the caller, and the recursion's case 2 still drops it
            // when start equals end.
            if ((SAME_VALUE(b.arc.axs, b.arc.axt) && SAME_VALUE(b.arc.ays, b.arc.ayt)) ||
                (SAME_VALUE(b.arc.axt, b.arc.axe) && SAME_VALUE(b.arc.ayt, b.arc.aye))) {
                // The arc is taken as the line from its start to its end.
                const double xs = b.arc.axs, ys = b.arc.ays, xe = b.arc.axe, ye = b.arc.aye;
                b.bound_kind = 2;
                b.line = {xs, ys, xe, ye};
                return FILL_WRITE(b, label);
            }
            label = "FILL_ARC";
            return ARCH_WRITE(b.arc.axs, b.arc.ays, b.arc.axt, b.arc.ayt, b.arc.axe, b.arc.aye);
        case 2:
            // A zero-length line, for example (1,1) to (1,1), gives an empty text with an empty
            // label.
            if (SAME_VALUE(b.line.lxs, b.line.lxe) && SAME_VALUE(b.line.lys, b.line.lye)) return "";
            label = "FILL_LINE";
            return LINE_WRITE(b.line.lxs, b.line.lys, b.line.lxe, b.line.lye);
        case 4:
            label = "FILL_CIR";
            return CIRCLE_WRITE(b.circle.cxc, b.circle.cyc, b.circle.cr);
        default:
            // An element of another kind is skipped.
            return "";
    }
}
