// Module VXROWRT: the field texts of coordinates, lines, arcs, circles and
// boundary elements, and the layer and angle lines.
#include <string>

#include "drfcnv/geom.h"
#include "vxrout.h"

std::string ZAHYOU_WRITE(double x, double y) { return LONGREAL_TO_STR(x) + "," + LONGREAL_TO_STR(y); }

std::string LINE_WRITE(double x1, double y1, double x2, double y2) {
    return ZAHYOU_WRITE(x1, y1) + "," + ZAHYOU_WRITE(x2, y2);
}

std::string ARCH_WRITE(double x1, double y1, double x2, double y2, double x3, double y3) {
    return ZAHYOU_WRITE(x1, y1) + "," + ZAHYOU_WRITE(x2, y2) + "," + ZAHYOU_WRITE(x3, y3);
}

std::string CIRCLE_WRITE(double x, double y, double r) {
    return ZAHYOU_WRITE(x, y) + "," + LONGREAL_TO_STR(r);
}

void LAY_NUMBER_WRITE(int32_t layer) { VXR_WRITE_LINE("SOU," + INT_TO_STR(layer), 80); }

void ANGLE_WRITE(double a, int16_t kind) {
    const char* key = kind == 7 ? "MOJIANG," : kind == 8 ? "CMOJIANG," : kind == 19 ? "SYMBANG," : nullptr;
    if (key != nullptr) VXR_WRITE_LINE(key + ANGLE_TO_STR(a), 80);
}

std::string FILL_WRITE(fill_dat b, std::string& label) {
    label.clear();
    switch (b.bound_kind) {
        case 3:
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
