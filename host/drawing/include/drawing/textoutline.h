// The host's text outline STRTYPE: the box a text takes on the paper, from
// its text, base point, width ratio, height, character spacing, angle and
// alignment. The corners come in a fixed order: corner 0 to corner 1 is the
// line the text stands on (from its start to its end), corner 3 to corner 2
// the opposite line.
#pragma once
#include <cstdint>
#include <string>

#include "drawing/planegeom.h"

class STRTYPE {
public:
    // Alignment bits: 1 centred or 2 right-aligned on the base point (else
    // left), 4 middle or 8 top on it (else bottom). `vertical` 16 writes the
    // characters downwards in a column. The angle is measured clockwise, as
    // the host's text commands give it. `slant` and `mode` are kept for the
    // callers' sake; the box does not lean.
    STRTYPE(const std::string& text, const PT& base, double ratio, double height, double space, double angle,
            double slant, uint8_t align, uint8_t vertical, int mode);

    // The four corners, each moved outwards by `margin`; returns 4, or 0 for
    // an empty text (corners all at the base point).
    int Polygon(PT out[4], double margin) const;
    // Length of the text along its writing direction: every character takes
    // height x ratio, and the spacing x height lies between two characters.
    double Length() const;

private:
    std::string text_;
    PT base_;
    double ratio_, height_, space_, angle_;
    uint8_t align_, vertical_;
};
