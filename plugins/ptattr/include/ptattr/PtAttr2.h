// The point-information plug-in PtAttr2: its settings ([PtAttrII] in the host
// INI), the texts and positions of the X and Y lines of a picked place, the
// drawing of one place and the command's picking loop. The dialogs are in
// PtAttr2Dlg.h.
#pragma once
#include <cstdint>
#include <string>

#include "drawing/planegeom.h"

class CMDINF;
class DEM;
class DEMDRW;
class SHDB;
class XPSW;

struct PointInfoSettings {
    int32_t QSw = 0;
    int32_t PmkSw = 1;
    double StrSize = 2.0;
    double PmkSize = 2.0;
    uint8_t PmkCode = 1;
    uint8_t Font = 0;
    uint8_t Color = 1;
    uint8_t Layer = 1;
    int16_t Keta = 3;
    char XMonji[10] = "X=";
    char YMonji[10] = "Y=";
    int32_t HKFlag = 0;
    int32_t MjFlag = 0;
    int32_t BAFlag = 1;
};

void LoadPointInfoSettings(PointInfoSettings& s);
// False at the first key the host INI refused.
bool SavePointInfoSettings(PointInfoSettings s);

// The larger integer digit count of two values (at 10 decimals; at least 1,
// plus 1 for the sign).
int IntegerDigits(double x, double y);
// The X and Y texts in a field of `width` with Keta decimals, with the labels
// padded to a common width and joined when MjFlag is set.
void FormatPointInfo(std::string& xtext, std::string& ytext, int width, const PointInfoSettings& s,
                     const PT& rounded);
// Moves the layout point by HKFlag for `lines` lines of text width `w`.
void PlacePointInfoText(const PointInfoSettings& s, PT& p, int lines, double w);
// Text width of a line in text heights (half-width characters count half
// under the half-width rule).
double PointInfoTextWidth(const std::string& text);

// Draws one place as a block of kind 152; returns 1.
int DrawPointInfo(SHDB* db, DEM* dem, DEMDRW* drw, XPSW* page, PointInfoSettings s, const PT& rounded,
                  const PT& exact);
// The conditions dialog: 1 when it ended with OK (the settings are then saved).
int PointInfoCommand(CMDINF* inf, PointInfoSettings& s);
void PointInfoLoop(CMDINF* inf, PointInfoSettings s);
void PtAttr2Command(CMDINF* inf);
