// The coordinate-attribute plug-in PtAttr: its settings record and their
// persistence ([PtAttr] in the host INI and EdPmkx.diz), the point list, the
// placement of number, name and X/Y/Z texts beside stored survey points, the
// highlight marks and the command's three modes. The dialogs are in
// SetAttrDlg.h. The module-wide state lives in one value (PtAttrModule).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/planegeom.h"

class CMDINF;
class DEM;
class DEMDRW;
class SHDB;
class XPSW;
class ZUMEN;
struct ZAHYOU_REC;

// The settings of the placement (in memory only; persisted field by field).
struct AttrSettings {
    int32_t NoSw = 1;
    int32_t NameSw = 1;
    int32_t XSw = 1;
    int32_t YSw = 1;
    int32_t ZSw = 1;
    int32_t PmkSw = 1;
    double StrSize = 2.0;
    double PmkSize = 2.0;
    uint16_t PmkCode = 16;  // plot-mark number = the mark list's code - 15
    uint8_t Color = 1;
    uint8_t Layer = 1;
    int32_t KETA = 3;
    char* XMonji = nullptr;  // the module's 10-byte label buffers
    char* YMonji = nullptr;
    char* ZMonji = nullptr;
    int32_t HKFlag = 0;
    int32_t MjFlag = 0;
    int32_t BAFlag = 1;
};

// The module-wide state of the plug-in.
struct PtAttrModule {
    AttrSettings settings;
    char XMonji[10] = {};
    char YMonji[10] = {};
    char ZMonji[10] = {};
    uint8_t font = 0;      // font index 0-7 (EdPmkx.diz)
    uint8_t reserved = 0;  // kept as read from EdPmkx.diz
};
PtAttrModule& PtAttrState();

// ---- settings -------------------------------------------------------------
constexpr size_t EDPMKX_SIZE = 43;
// The EdPmkx.diz path: the CAD data folder + "\EdPmkx.diz"; empty when the
// configured folder does not fit the host's path size.
std::string EdPmkxPath();
// The 43 bytes of EdPmkx.diz for a record and the module's font and reserved bytes.
std::string EdPmkxBytes(const AttrSettings& s, uint8_t font, uint8_t reserved);
void LoadAttrSettings(AttrSettings& s);
// Saves the file and the section; false at the first write that failed (a
// missing CAD data folder only skips the file).
bool SaveAttrSettings(AttrSettings& s);

// ---- point list -------------------------------------------------------------
// The numbers of the stored coordinates to annotate, at most 10000; further
// numbers are dropped.
struct ZAHYOU_TBL {
    static constexpr uint16_t kCapacity = 10000;
    explicit ZAHYOU_TBL(SHDB* db) : shdb(db) { numbers.reserve(kCapacity); }
    // False (nothing added) when the list is full.
    bool Append(uint16_t number);
    uint16_t Count() const { return static_cast<uint16_t>(numbers.size()); }
    SHDB* shdb;
    std::vector<uint16_t> numbers;
};

// ---- placement --------------------------------------------------------------
// Column width (half-width units) of the widest of the three labels.
unsigned LabelWidth();
unsigned LabelWidth(const char* x, const char* y, const char* z);
// Joins a label to a value text: side 1 label + padding + value, any other
// side value + label + padding.
void AttachLabel(int side, std::string& text, unsigned width, const char* label);
// Integer digits of the switched-on values (at 4 decimals; the sign counts;
// at least 1), 0 when no value is switched on.
int ValueDigits(const AttrSettings& s, double x, double y, double z);
// "%<w>.<K>f" with w = D for K 0, D + K + 1 otherwise.
std::string ValueFormat(int digits, int decimals);

// One text line of an annotation: its paper position and text.
struct AttrLine {
    PT paper;
    std::string text;
};
// The lines of one point's annotation, top down, from its paper position.
std::vector<AttrLine> LayoutAttributes(const AttrSettings& s, uint16_t number, const ZAHYOU_REC& rec,
                                       const PT& paper);

// Annotates the points of the list after the settings dialog; 0 when the list
// is empty or the dialog did not end with OK.
int PlaceAttributes(SHDB* db, DEM* dem, DEMDRW* drw, XPSW* page, ZAHYOU_TBL* list, AttrSettings* s);

// ---- highlight marks ----------------------------------------------------------
void ShowMarks(XPSW* page, ZAHYOU_TBL* list);
void EraseMarks(XPSW* page);
const ZAHYOU_TBL* CurrentMarks();

// ---- command ----------------------------------------------------------------
void PickOnePoint(CMDINF* inf);
void PickArea(CMDINF* inf);
void PickAll(CMDINF* inf);
// The whole command of function 0 (the choice dialog and the chosen mode).
void PtAttrCommand(CMDINF* inf);
