// The legal case settings ([LEGAL_TOUT_1] and [LEGALFILE] of the host INI) and
// the DSelect hand-over file "~DSelect.tmp" in the private temporary folder:
// one set of key names, formats and writers shared by the legal dialogs and the
// registration-data writers. It shows no dialog but the read-only refusal box.
#pragma once

#include <string>
#include <vector>

#include "win/types.h"

namespace dselect {

// ---- legal case settings (host INI) ----
struct LegalCaseSettings {
    std::string typ = "0";   // land case type 0-7, -1 for none
    std::string typk = "0";  // divided-building case 0-2
    std::string typf = "0";  // ordinary-building case type 0-7, -1 for none
    std::string day = "2007/01/01";
    std::string adr, nam, ttl, tnm;  // client fields
};
LegalCaseSettings ReadLegalCaseSettings();
// Each writes one key of [LEGAL_TOUT_1]; false when the host INI refused it.
bool WriteLandCaseType(int typ);
bool WriteDividedCaseType(int typk);
bool WriteBuildingCaseType(int typf);
bool WriteDrawingDate(const char* day);
bool WriteClient(const char* adr, const char* nam, const char* ttl, const char* tnm);

// The [LEGALFILE] key of a case kind: 1 "T", 2 "F", 3 "K", any other "C".
const char* LegalFileKey(int caseKind);
// The stored path, whole however long it is (a cut path names another file).
std::string ReadLegalFile(int caseKind, const char* def = "");
// A host INI value read whole, without a fixed buffer.
std::string ReadHostValue(const char* section, const char* key, const char* def);
bool WriteLegalFile(int caseKind, const char* path);

// ---- the hand-over file ----
// GetTempPath + "~DSelect.tmp" (Windows form).
std::string HandOverPath();
bool HandOverExists();
bool HandOverReadOnly();
// Deletes the file when it exists and is writable (a new hand-over starts);
// a read-only file is kept.
void StartHandOver();
// True when the file may be written; otherwise shows "中間ファイルに情報出力が
// 行えません" (caption "表+ 登記情報出力", exclamation, OK) and returns false.
bool CheckHandOverWritable(HWND owner);

std::string ReadHandOver(const char* section, const char* key, const char* def = "");

// Section [LEGAL_TOUT_2]: the divided-building choice (OUTCNT "0", then key "0").
bool WriteDividedBuildingChoice(unsigned short record);
// Land multi-selection: keys "0".."n-1" with the parcel numbers, then OUTCNT.
bool WriteLandSelection(const std::vector<long>& parcels);
// Ordinary building: OUTCNT, the keys "0".."n-1", then CHIB<rec>/BUNK<rec> for
// each building with a detail record.
struct BuildingDetail {
    unsigned short record;
    std::string landNumber;    // CHIB
    std::string divisionCode;  // BUNK
};
bool WriteBuildingSelection(const std::vector<unsigned short>& records,
                            const std::vector<BuildingDetail>& details);
// The scratch value TMP: the parcel chosen last in a single-parcel chooser.
bool WriteChosenParcel(long parcel);

// Section [LEGAL_TOUT_2_2]: SYOZ, CHIB, CHIM, MENS, MENJ of one parcel.
struct ParcelDetail {
    long parcel;
    std::string location, landNumber, category, area, computedArea;
};
bool WriteParcelDetail(const ParcelDetail& d);
bool WriteComputedArea(long parcel, const char* area);  // MENJ<p> alone

// Section [LEGAL_TOUT_2_3]: split pages; OUTCNT of [LEGAL_TOUT_2] is the page count.
struct SplitPart {
    long parcel;
    std::string area, divisionCode;
};
struct SplitPage {
    long source;
    std::string registerArea;
    bool hasRemainder = false;
    long remainder = 0;
    std::string remainderCode, remainderArea;
    std::vector<SplitPart> parts;
};
bool WriteSplitPages(const std::vector<SplitPage>& pages);

// Sections [LEGAL_TOUT_3] and [LEGAL_TOUT_3_1]: merge pages.
struct MergePage {
    long target;
    std::string registerArea, totalArea;
    std::vector<long> merged;
};
bool WriteMergePages(const std::vector<MergePage>& pages);

// The record chosen for the divided building ([LEGAL_TOUT_2] "0"); false when
// the file or the key is missing or not a decimal 16-bit number.
bool ReadChosenRecord(unsigned short& record);

}  // namespace dselect
