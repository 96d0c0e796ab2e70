// Module HATCHPAT: the pattern layer over the host's hatch-line generator. It
// builds the generator's family entries or symbol record from the divider's
// records and hands out the generator's lines; it does no clipping.
#include <cstring>

#include "hatchgen/hatchgen.h"
#include "primsplit/hatchdiv.h"

namespace {
int32_t g_handle = 0;
}

void hatch_pattern_set_detail(const OSG_PATTERN& pattern, const OSG_LINEATT& lineatt,
                              const OSG_BOUND& bound) {
    if (g_handle != 0) hatch_pattern_end_detail();
    const double reals[3] = {bound.v[0], bound.v[1], bound.v[2]};  // out of the packed record
    g_handle = CreateHatch(reals);
    if (g_handle == 0) return;
    if (pattern.kind == 2) {
        HATCH_LINE_ENTRY entries[4] = {};
        const int count = pattern.count < 0 ? 0 : (pattern.count > 4 ? 4 : pattern.count);
        for (int i = 0; i < count; ++i) {
            const OSG_LINEATT_ENTRY& la = lineatt.entry[i];
            entries[i].lno = la.ltype;
            entries[i].segcnt = static_cast<uint8_t>(la.segcnt & 0xFF);
            std::memcpy(entries[i].segs, la.segs, sizeof entries[i].segs);
            entries[i].pen = la.pen;
            entries[i].one = 1;
            for (int k = 0; k < 4; ++k) entries[i].v[k] = pattern.family[i][k];
        }
        SetHatchLinePat(g_handle, count, entries);
    } else {
        HATCH_SYMB_REC rec{};
        rec.count = pattern.count;
        rec.x0 = pattern.symb.x0;
        rec.y0 = pattern.symb.y0;
        std::memcpy(rec.data, pattern.symb.data, sizeof rec.data);
        SetHatchSymbPat(g_handle, pattern.count, &rec);
    }
}

bool rep_hatch_line_detail(int32_t& family, double& x1, double& y1, double& x2, double& y2) {
    HATCH_LINE_ENTRY entry{};
    int32_t index = 0;
    if (RepHatchBreakLine(g_handle, index, entry) != 0) return false;
    family = index;
    x1 = entry.v[0];
    y1 = entry.v[1];
    x2 = entry.v[2];
    y2 = entry.v[3];
    return true;
}

void hatch_pattern_end_detail() {
    if (g_handle != 0) DisposeHatch(g_handle);
    g_handle = 0;
}
