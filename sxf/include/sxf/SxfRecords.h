// Record initialisers and checks of the SXF converter: every table, assembly
// and feature record starts from its defaults, and before it is written its
// texts are checked for user-defined characters (Shift-JIS 0xF040 to 0xF9FC),
// which stop the conversion. The dimension, label and balloon checks first
// fill the library's placeholders into the parts that are absent.
#pragma once
#include <stdexcept>
#include <string>

#include "sxflib/sxf_records.h"

// Thrown for a user-defined character: the whole text and the character.
class E_UseGaiji : public std::runtime_error {
public:
    E_UseGaiji(std::string text, std::string character)
        : std::runtime_error("user-defined character"),
          text_(std::move(text)),
          character_(std::move(character)) {}
    const std::string& text() const { return text_; }
    const std::string& character() const { return character_; }

private:
    std::string text_, character_;
};

// The process-wide switch of the check (on at program start).
void SetGaijiCheck(bool on);
bool GaijiCheck();

// Accepts an empty text; throws E_UseGaiji for a user-defined character while
// the switch is on; a lead byte left alone before the end of the field is
// removed in every case (the field is NUL-terminated within `size`).
void ThrowIfGaiji(char* text, size_t size);
template <size_t N>
void CheckGaijiText(char (&text)[N]) {
    ThrowIfGaiji(text, N);
}

void InitLayerRecord(SxfLayerRecord& r);
void InitPredefColourRecord(SxfPredefColourRecord& r);
void InitUserColourRecord(SxfUserColourRecord& r);
void InitPredefLineTypeRecord(SxfPredefLineTypeRecord& r);
void InitUserLineTypeRecord(SxfUserLineTypeRecord& r);
void InitLineWidthRecord(SxfLineWidthRecord& r);
void InitTextFontRecord(SxfTextFontRecord& r);
void InitSheetRecord(SxfSheetRecord& r);
void InitPointMarkerRecord(SxfPointMarkerFeature& r);
void InitLineRecord(SxfLineFeature& r);
void InitPolylineRecord(SxfPolylineFeature& r);
void InitCircleRecord(SxfCircleFeature& r);
void InitArcRecord(SxfArcFeature& r);
void InitEllipseRecord(SxfEllipseFeature& r);
void InitEllipseArcRecord(SxfEllipseArcFeature& r);
void InitTextRecord(SxfTextFeature& r);
// Clears the codes, the flag and the count; the point lists stay as they are.
void InitSplineRecord(SxfSplineFeature& r);
void InitSfigOrgRecord(SxfFigureRecord& r);
void InitSfigLocateRecord(SxfFigureLocateFeature& r);
void InitLinearDimRecord(SxfLinearDimFeature& r);
void InitAngularDimRecord(SxfAngularDimFeature& r);
void InitRadiusDimRecord(SxfRadiusDimFeature& r);
void InitDiameterDimRecord(SxfDiameterDimFeature& r);
void InitLabelRecord(SxfLabelFeature& r);
void InitBalloonRecord(SxfBalloonFeature& r);
void InitCompositeCurveRecord(SxfCompositeCurveFeature& r);
void InitFillColourRecord(SxfCompositeCurveFeature& r);
void InitFillHatchRecord(SxfFillHatchFeature& r);
void InitFillTilesRecord(SxfFillTilesFeature& r);

// Checks: each returns 1 or throws E_UseGaiji.
int CheckNoText(const void*);
int CheckLayerRecord(SxfLayerRecord& r);
int CheckPredefColourRecord(SxfPredefColourRecord& r);
int CheckPredefLineTypeRecord(SxfPredefLineTypeRecord& r);
int CheckUserLineTypeRecord(SxfUserLineTypeRecord& r);
int CheckTextFontRecord(SxfTextFontRecord& r);
int CheckSheetRecord(SxfSheetRecord& r);
int CheckSfigOrgRecord(SxfFigureRecord& r);
int CheckSfigLocateRecord(SxfFigureLocateFeature& r);
int CheckTextRecord(SxfTextFeature& r);
int CheckLinearDimRecord(SxfLinearDimFeature& r);
int CheckAngularDimRecord(SxfAngularDimFeature& r);
int CheckRadiusDimRecord(SxfRadiusDimFeature& r);
int CheckDiameterDimRecord(SxfDiameterDimFeature& r);
int CheckLabelRecord(SxfLabelFeature& r);
int CheckBalloonRecord(SxfBalloonFeature& r);
int CheckFillHatchRecord(SxfFillHatchFeature& r);
int CheckFillTilesRecord(SxfFillTilesFeature& r);
