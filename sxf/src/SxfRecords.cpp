// Record initialisers, placeholders and the user-defined-character check.
#include "sxf/SxfRecords.h"

#include <cstring>

#include "win/sjis.h"

namespace {

// Process-wide switch read by ThrowIfGaiji and set by SetGaijiCheck; on by default, and shared by
// every converter in the process.
bool g_gaiji_check = true;

// Zeroes every byte of r, fit only for records of plain data.
template <typename R>
void Clear(R& r) {
    std::memset(&r, 0, sizeof r);
}

void ArrowDefaults(SxfArrow& a) {
    a.code = 1;
    a.scale = 1.0;
}

void TextDefaults(SxfDimText& t) {
    t.b_pnt = 1;
    t.direction = 1;
}

// The library's placeholder values for an absent part.
void PlaceholderLine(SxfProjectionLine& l) {
    // A flag of 0 marks the line absent; a present line keeps its values, and an absent one gets
    // 1.0 in all six coordinates.
    if (l.flag != 0) return;
    l.base_x = l.base_y = l.start_x = l.start_y = l.end_x = l.end_y = 1.0;
}

// An arrow is absent when its second code (the direction) is 0.
void PlaceholderArrow(SxfArrow& a) {
    if (a.direction != 0) return;
    a.code = 1;
    a.x = a.y = 1.0;
    a.scale = 1.0;
}

void PlaceholderText(SxfDimText& t) {
    // An absent text also loses its string, so the text check that follows in each Check function
    // sees an empty string.
    if (t.flag != 0) return;
    t.font = 1;
    std::memset(t.str, 0, sizeof t.str);
    t.text_x = t.text_y = t.height = t.width = t.spc = t.angle = t.slant = 1.0;
    t.b_pnt = 1;
    t.direction = 1;
}

}  // namespace

void SetGaijiCheck(bool on) { g_gaiji_check = on; }
bool GaijiCheck() { return g_gaiji_check; }

// Terminates text inside its size before scanning: with no NUL in the buffer the last byte is
// overwritten, so size 8 gives n = 7 and text[7] = 0. A size of 0 leaves the buffer untouched.
void ThrowIfGaiji(char* text, size_t size) {
    if (size == 0) return;
    const void* nul = std::memchr(text, '\0', size);
    size_t n = nul ? static_cast<const char*>(nul) - text : size - 1;
    text[n] = '\0';
    for (size_t i = 0; i < n; ++i) {
        auto lead = static_cast<unsigned char>(text[i]);
        if (!sjis::IsLead(lead)) continue;
        if (i + 1 >= n) {  // a lead byte without its second byte
            // The stray lead is cut off whether or not the check is on.
            text[i] = '\0';
            return;
        }
        // The pair forms one code, lead 0xF0 and trail 0x40 giving 0xF040; codes from F040 to F9FC
        // throw with the whole text and the two bytes while the check is on.
        unsigned code = lead * 256u + static_cast<unsigned char>(text[i + 1]);
        if (g_gaiji_check && code >= 0xF040 && code <= 0xF9FC) {
            throw E_UseGaiji(std::string(text, n), std::string(text + i, 2));
        }
        // Steps over the trail byte so it is never taken for a lead.
        ++i;
    }
}

void InitLayerRecord(SxfLayerRecord& r) { Clear(r); }
void InitPredefColourRecord(SxfPredefColourRecord& r) { Clear(r); }
void InitUserColourRecord(SxfUserColourRecord& r) { Clear(r); }
void InitPredefLineTypeRecord(SxfPredefLineTypeRecord& r) { Clear(r); }
void InitUserLineTypeRecord(SxfUserLineTypeRecord& r) { Clear(r); }
void InitLineWidthRecord(SxfLineWidthRecord& r) { Clear(r); }
void InitTextFontRecord(SxfTextFontRecord& r) { Clear(r); }
void InitSheetRecord(SxfSheetRecord& r) { Clear(r); }
void InitPointMarkerRecord(SxfPointMarkerFeature& r) {
    Clear(r);
    r.marker_code = 1;
}
void InitLineRecord(SxfLineFeature& r) { Clear(r); }
void InitPolylineRecord(SxfPolylineFeature& r) { Clear(r); }
void InitCircleRecord(SxfCircleFeature& r) { Clear(r); }
void InitArcRecord(SxfArcFeature& r) { Clear(r); }
void InitEllipseRecord(SxfEllipseFeature& r) { Clear(r); }
void InitEllipseArcRecord(SxfEllipseArcFeature& r) { Clear(r); }
void InitTextRecord(SxfTextFeature& r) {
    Clear(r);
    r.b_pnt = 1;
    r.direction = 1;
}
// Unlike the others this does not clear the record: only these attribute fields and number are
// zeroed, and the remaining members keep what they held.
void InitSplineRecord(SxfSplineFeature& r) {
    r.layer = r.color = r.type = r.line_width = 0;
    r.open_close = 0;
    r.number = 0;
}
// The flag defaults to 1; BeginDeferredFigure sets its own flag afterwards.
void InitSfigOrgRecord(SxfFigureRecord& r) {
    Clear(r);
    r.flag = 1;
}
void InitSfigLocateRecord(SxfFigureLocateFeature& r) { Clear(r); }
void InitLinearDimRecord(SxfLinearDimFeature& r) {
    // After the clear, arrows default to code 1 and scale 1.0, and the text to base point and
    // direction 1.
    Clear(r);
    ArrowDefaults(r.arr1);
    ArrowDefaults(r.arr2);
    TextDefaults(r.text);
}
void InitAngularDimRecord(SxfAngularDimFeature& r) {
    Clear(r);
    ArrowDefaults(r.arr1);
    ArrowDefaults(r.arr2);
    TextDefaults(r.text);
}
void InitRadiusDimRecord(SxfRadiusDimFeature& r) {
    Clear(r);
    ArrowDefaults(r.arr);
    TextDefaults(r.text);
}
void InitDiameterDimRecord(SxfDiameterDimFeature& r) {
    Clear(r);
    ArrowDefaults(r.arr1);
    ArrowDefaults(r.arr2);
    TextDefaults(r.text);
}
void InitLabelRecord(SxfLabelFeature& r) {
    Clear(r);
    r.arr_code = 1;
    r.arr_r = 1.0;
    TextDefaults(r.text);
}
void InitBalloonRecord(SxfBalloonFeature& r) {
    Clear(r);
    r.arr_code = 1;
    r.arr_r = 1.0;
    TextDefaults(r.text);
}
void InitCompositeCurveRecord(SxfCompositeCurveFeature& r) { Clear(r); }
void InitFillColourRecord(SxfCompositeCurveFeature& r) { Clear(r); }
void InitFillHatchRecord(SxfFillHatchFeature& r) {
    // The line-width codes are left as the caller set them.
    int widths[4];
    // Saved before Clear and restored after it, the four codes survive while every other member is
    // zeroed.
    std::memcpy(widths, r.hatch_line_width, sizeof widths);
    Clear(r);
    std::memcpy(r.hatch_line_width, widths, sizeof widths);
}
void InitFillTilesRecord(SxfFillTilesFeature& r) { Clear(r); }

// Each Check function returns 1 whenever it returns; CheckGaijiText's own result is dropped by the
// comma expression.
int CheckNoText(const void*) { return 1; }
int CheckLayerRecord(SxfLayerRecord& r) { return CheckGaijiText(r.name), 1; }
int CheckPredefColourRecord(SxfPredefColourRecord& r) { return CheckGaijiText(r.name), 1; }
int CheckPredefLineTypeRecord(SxfPredefLineTypeRecord& r) { return CheckGaijiText(r.name), 1; }
int CheckUserLineTypeRecord(SxfUserLineTypeRecord& r) { return CheckGaijiText(r.name), 1; }
int CheckTextFontRecord(SxfTextFontRecord& r) { return CheckGaijiText(r.name), 1; }
int CheckSheetRecord(SxfSheetRecord& r) { return CheckGaijiText(r.name), 1; }
int CheckSfigOrgRecord(SxfFigureRecord& r) { return CheckGaijiText(r.name), 1; }
int CheckSfigLocateRecord(SxfFigureLocateFeature& r) { return CheckGaijiText(r.name), 1; }
int CheckTextRecord(SxfTextFeature& r) { return CheckGaijiText(r.str), 1; }
int CheckLinearDimRecord(SxfLinearDimFeature& r) {
    // Placeholders are filled before the text check, so it sees the emptied string of an absent
    // text.
    PlaceholderLine(r.ho1);
    PlaceholderLine(r.ho2);
    PlaceholderArrow(r.arr1);
    PlaceholderArrow(r.arr2);
    PlaceholderText(r.text);
    return CheckGaijiText(r.text.str), 1;
}
int CheckAngularDimRecord(SxfAngularDimFeature& r) {
    PlaceholderLine(r.ho1);
    PlaceholderLine(r.ho2);
    PlaceholderArrow(r.arr1);
    PlaceholderArrow(r.arr2);
    PlaceholderText(r.text);
    return CheckGaijiText(r.text.str), 1;
}
int CheckRadiusDimRecord(SxfRadiusDimFeature& r) {
    PlaceholderArrow(r.arr);
    PlaceholderText(r.text);
    return CheckGaijiText(r.text.str), 1;
}
int CheckDiameterDimRecord(SxfDiameterDimFeature& r) {
    PlaceholderArrow(r.arr1);
    PlaceholderArrow(r.arr2);
    PlaceholderText(r.text);
    return CheckGaijiText(r.text.str), 1;
}
int CheckLabelRecord(SxfLabelFeature& r) {
    PlaceholderText(r.text);
    return CheckGaijiText(r.text.str), 1;
}
int CheckBalloonRecord(SxfBalloonFeature& r) {
    PlaceholderText(r.text);
    return CheckGaijiText(r.text.str), 1;
}
int CheckFillHatchRecord(SxfFillHatchFeature&) { return 1; }
int CheckFillTilesRecord(SxfFillTilesFeature& r) { return CheckGaijiText(r.name), 1; }
