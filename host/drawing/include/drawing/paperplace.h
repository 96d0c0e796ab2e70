// Where the host's paper lies in the drawing, beside the paper choice
// PAPERSET that the host passes to the oldest exchange reader: the paper's
// origin, its rotation in degrees and its scale (0 = none). The host (or a
// test) sets it for the PAPERSET object it passes; a paper without a setting
// lies at the origin, unturned and unscaled.
#pragma once
#include "drawing/pageview.h"

struct PAPERPLACE {
    double org_x = 0.0, org_y = 0.0;
    double rotation = 0.0;
    double scale = 0.0;
};

void SetPaperPlace(const PAPERSET* paper, const PAPERPLACE& place);
// Forgets the setting of that paper object.
void ClearPaperPlace(const PAPERSET* paper);
PAPERPLACE GetPaperPlace(const PAPERSET* paper);
