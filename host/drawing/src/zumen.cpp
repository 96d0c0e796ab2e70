// Making a complete drawing, and the deterministic text dump of one. The dump
// is for tests and the terminal; nothing reads it back.
#include "drawing/zumen.h"

#include <cmath>
#include <cstdio>

// Builds an empty drawing from an element store, a page view and a drawer bound to that store.
// Type 2 gets an SHDB, and any other type (the tests use 1) gets an SDB, so only one of the two is
// ever made. DumpDrawing takes its DIVBLK lines from the SDB.
std::unique_ptr<ZUMEN> ZUMEN::Make(int type) {
    auto z = std::make_unique<ZUMEN>();
    z->dem = std::make_unique<DEM>();
    z->psw = std::make_unique<XPSW>();
    z->drw = std::make_unique<DEMDRW>();
    // The drawer is given a raw pointer to the store that this ZUMEN owns, so it points at the
    // same DEM for as long as the drawing holds it.
    z->drw->Bind(z->dem.get());
    if (type == 2)
        z->shdb = std::make_unique<SHDB>();
    else
        z->sdb = std::make_unique<SDB>();
    return z;
}

namespace {

// Six decimals, and never "-0.000000".
std::string Num(double v) {
    // NaN and both infinities all print as "nan", never as the "inf" or "-inf" that %f would give.
    if (!std::isfinite(v)) return "nan";
    char buf[64];
    // %.6f rounds to six decimals, so a value such as -0.0000001 prints as "-0.000000". The dump
    // test's circle centre at y -0.0000001 depends on the next line turning that into "0.000000".
    std::snprintf(buf, sizeof buf, "%.6f", v);
    std::string s = buf;
    // Catches every negative value that rounds to zero at six places, such as -0.0000004. A value
    // of -0.0000006 prints "-0.000001" and is left as it is.
    if (s == "-0.000000") s = "0.000000";
    return s;
}

// Writes a point as "(x,y)" with no space, each part through Num.
std::string Pt(const PT& p) { return "(" + Num(p.x) + "," + Num(p.y) + ")"; }

// Writes the six coefficients a to f in that order, separated by spaces.
std::string Mtrx(const MTRX& m) {
    return Num(m.a) + " " + Num(m.b) + " " + Num(m.c) + " " + Num(m.d) + " " + Num(m.e) + " " + Num(m.f);
}

// Element codes not listed here, such as arrows, filled rectangles and splines, print as "ELM".
// The numeric code= field in the head still tells them apart.
const char* CodeName(uint16_t code) {
    switch (code) {
        case ELM_POINT: return "POINT";
        case ELM_LINE: return "LINE";
        case ELM_ARC: return "ARC";
        case ELM_CIRCLE: return "CIRCLE";
        case ELM_FCIRCLE: return "FCIRCLE";
        case ELM_POLYLINE: return "POLYLINE";
        case ELM_POLYGON: return "POLYGON";
        case ELM_FPOLYGON: return "FPOLYGON";
        case ELM_STR: return "STR";
        case ELM_MEASSTR: return "MEASSTR";
        case ELM_REF: return "REF";
        case ELM_IMAGE: return "IMAGE";
        case ELM_VDATA: return "DATA";
        case ELM_CONTOUR: return "CONTOUR";
        default: return "ELM";
    }
}

// Writes one line for an element: a fixed head of its kind and attributes, every point in stored
// order, then the fields of its kind, ended by a newline.
void DumpElement(std::string& out, const DEMELM& e) {
    char head[160];
    std::snprintf(head, sizeof head, "  %s code=%u layer=%u color=%u color2=%u width=%u lntype=%u page=%u mtrx=%u",
                  CodeName(e.code), e.code, e.attr.layer, e.attr.color, e.attr.color2, e.attr.width, e.attr.lntype,
                  e.attr.page, e.attr.mtrx);
    out += head;
    for (const PT& p : e.pts) out += " " + Pt(p);
    // Only full and filled circles show a radius. An arc shows only its points.
    if (e.code == ELM_CIRCLE || e.code == ELM_FCIRCLE) out += " r=" + Num(e.r);
    if (e.code == ELM_REF) out += " ref=" + std::to_string(e.refcode) + " size=" + Num(e.size) + " ang=" + Num(e.Angle());
    if (e.code == ELM_STR) {
        out += " font=" + std::to_string(e.Str().Font()) + " ctrl=" + std::to_string(e.Str().Ctrl()) + " h=" +
               Num(e.Str().Hight()) + " w=" + Num(e.Str().Width()) + " sp=" + Num(e.Str().Space()) + " ang=" +
               Num(e.Str().Angle());
    }
    // Text is written as it is held, between double quotes, with no escaping.
    if (e.code == ELM_STR || e.code == ELM_MEASSTR) out += " \"" + e.Text() + "\"";
    if (e.code == ELM_IMAGE) {
        out += " name=" + std::string(e.Image().name) + " rect=" + Pt({e.Image().rect.x1, e.Image().rect.y1}) + "-" +
               Pt({e.Image().rect.x2, e.Image().rect.y2});
        char crop[96];
        std::snprintf(crop, sizeof crop, " crop=%u,%d,%d,%d,%d", e.Image().crop, e.Image().crop_l, e.Image().crop_t,
                      e.Image().crop_r, e.Image().crop_b);
        out += crop;
        // The crop fields are always written, but the clip fields only when clip is nonzero. The
        // clip list ends in a comma, and the angle follows it through Num.
        if (e.Image().clip != 0) {
            char clip[128];
            std::snprintf(clip, sizeof clip, " clip=%u,%d,%d,%d,%d,%d,", e.Image().clip, e.Image().clip_x, e.Image().clip_y,
                          e.Image().clip_w, e.Image().clip_h, e.Image().clip_r);
            out += clip + Num(e.Image().clip_ang);
        }
    }
    if (e.code == ELM_CONTOUR) {
        // A contour's height is read from the shared size field. It is followed by the four
        // direction values and the split count.
        out += std::string(" closed=") + (e.closed ? "1" : "0") + " height=" + Num(e.size) + " dirs=" + Num(e.Dirs()[0]) +
               "," + Num(e.Dirs()[1]) + "," + Num(e.Dirs()[2]) + "," + Num(e.Dirs()[3]) + " split=" + std::to_string(e.Split());
    }
    // Data elements show only their byte count, never the bytes.
    if (e.code == ELM_VDATA) out += " bytes=" + std::to_string(e.Data().size());
    out += "\n";
}

}  // namespace

// Builds the dump in a fixed order: paper, page and areas when there is a page view, then DIVBLK
// lines from the SDB, then the store's matrices and live blocks. Everything comes from the drawing
// in table order, so two equal drawings give equal text.
std::string DumpDrawing(const ZUMEN& z) {
    std::string out = "DRAWING\n";
    if (const XPSW* psw = z.GetXPSW()) {
        RECTX r = psw->GetPAreaMax();
        out += "PAPER " + psw->PaperName() + " " + Pt({r.x1, r.y1}) + "-" + Pt({r.x2, r.y2}) + "\n";
        out += "PAGE " + std::to_string(psw->Page());
        if (psw->HasPageMtrx()) out += " MTRX " + Mtrx(psw->PageMtrx());
        out += "\n";
        // Areas are printed numbered from 1, although they are indexed from 0.
        for (size_t i = 0; i < psw->Areas().size(); ++i) {
            const XPSWAREA& a = psw->Areas()[i];
            out += "AREA " + std::to_string(i + 1) + " page=" + std::to_string(a.page) +
                   " mtrx=" + std::to_string(a.mtrx_no) + " points=" + std::to_string(a.poly.size()) + "\n";
        }
    }
    if (const SDB* sdb = z.GetSDB()) {
        for (const SDBDIVBLK& d : sdb->DivBlocks())
            out += "DIVBLK mtrx=" + std::to_string(d.mtrx_no) + " page=" + std::to_string(d.page) +
                   " area=" + std::to_string(d.area) + "\n";
    }
    const DEM* dem = z.GetDEM();
    // Without a store the dump ends after the paper and DIVBLK lines.
    if (!dem) return out;
    // Matrix numbers run from 1 to MtrxCount. The store holds at most 255 matrices, so the uint8_t
    // cast keeps each number.
    for (size_t m = 1; m <= dem->MtrxCount(); ++m)
        out += "MTRX " + std::to_string(m) + " " + Mtrx(dem->GetMtrx(static_cast<uint8_t>(m))) + "\n";
    for (size_t i = 1; i <= dem->BlockCount(); ++i) {
        const DEMBLOCK* b = dem->Block(static_cast<uint16_t>(i));
        // Missing and deleted blocks are skipped, but i keeps counting, so the printed block
        // numbers show the gaps.
        if (!b || b->deleted) continue;
        char head[128];
        // elements= counts every slot, deleted ones included, while only live elements get a line
        // below. The count can therefore exceed the element lines that follow.
        std::snprintf(head, sizeof head, "BLOCK %zu kind=%u flags=%u mtrx=%u page=%u group=%u elements=%zu\n", i,
                      b->kind, b->flags, b->mtrx, b->page, b->group, b->elems.size());
        out += head;
        for (const DEMELM& e : b->elems)
            if (!e.deleted) DumpElement(out, e);
    }
    return out;
}
