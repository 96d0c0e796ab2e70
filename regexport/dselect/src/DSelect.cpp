// The legal case settings and the DSelect hand-over file: paths, key names,
// number formats and key order as the legal dialogs and writers share them.
// Writes go through the Windows profile functions, which refuse CR and LF.
#include "DSelect.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hostenv/hostenv.h"
#include "panelbase.h"
#include "win/winapi.h"

namespace dselect {
namespace {

// Section of the host INI that holds TYP, TYPK, TYPF, DAY and the client fields ADR, NAM, TTL and
// TNM; every settings read and write below uses it.
constexpr const char* kSettings = "LEGAL_TOUT_1";
// Section of the hand-over file for the selection writers; ReadChosenRecord reads its key "0"
// back, and WriteSplitPages puts its page count here as OUTCNT.
constexpr const char* kSelection = "LEGAL_TOUT_2";

// Reads into a fixed 256-byte buffer, so the result holds at most 255 bytes; when the key is
// absent, the default comes back instead.
std::string HostGet(const char* section, const char* key, const char* def) {
    char buf[256] = {};
    XGETPRIVATEPROFILESTRING(section, key, def, buf, sizeof buf);
    return buf;
}

// Turns the host's BOOL into bool so that callers can chain writes with && and stop at the first
// refusal, as WriteClient does.
bool HostPut(const char* section, const char* key, const std::string& value) {
    return XWRITEPRIVATEPROFILESTRING(section, key, value.c_str()) != FALSE;
}

// Plain decimal text with a leading minus for negatives: -1 becomes "-1", the "none" value of TYP
// and TYPF.
std::string Num(long v) { return std::to_string(v); }

// Writes the pairs in order; false at the first refused write.
struct Writer {
    // The path is computed once, when the Writer is built, so every Put of one writer call goes to
    // the same file.
    std::string path = HandOverPath();
    // Latches false: once a write is refused, later Puts are skipped, so the call keeps the keys
    // written before the refusal and reports false.
    bool ok = true;
    void Put(const char* section, const std::string& key, const std::string& value) {
        // Writes go straight to the hand-over file, not through the host INI. A new key is added
        // after the existing ones, so each writer's call order sets the key order in the file,
        // which the tests check byte by byte.
        if (ok) ok = WritePrivateProfileString(section, key.c_str(), value.c_str(), path.c_str()) != FALSE;
    }
};

}  // namespace

// Each key's default equals the struct's own initial value, so a missing key and an unread field
// agree: a fresh host INI gives typ "0" and day "2007/01/01".
LegalCaseSettings ReadLegalCaseSettings() {
    LegalCaseSettings s;
    s.typ = HostGet(kSettings, "TYP", "0");
    s.typk = HostGet(kSettings, "TYPK", "0");
    s.typf = HostGet(kSettings, "TYPF", "0");
    s.day = HostGet(kSettings, "DAY", "2007/01/01");
    s.adr = HostGet(kSettings, "ADR", "");
    s.nam = HostGet(kSettings, "NAM", "");
    s.ttl = HostGet(kSettings, "TTL", "");
    s.tnm = HostGet(kSettings, "TNM", "");
    return s;
}

// The number is stored as decimal text; WriteLandCaseType(-1) stores "-1", and
// ReadLegalCaseSettings then returns typ "-1".
bool WriteLandCaseType(int typ) { return HostPut(kSettings, "TYP", Num(typ)); }
bool WriteDividedCaseType(int typk) { return HostPut(kSettings, "TYPK", Num(typk)); }
bool WriteBuildingCaseType(int typf) { return HostPut(kSettings, "TYPF", Num(typf)); }
// A null day is stored as an empty value; building a std::string from a null pointer is undefined
// behaviour.
bool WriteDrawingDate(const char* day) { return HostPut(kSettings, "DAY", day ? day : ""); }
// The four keys are written in order, and && stops at the first refusal: if NAM is refused, ADR
// may already hold the new value while TTL and TNM keep the old ones.
bool WriteClient(const char* adr, const char* nam, const char* ttl, const char* tnm) {
    return HostPut(kSettings, "ADR", adr ? adr : "") && HostPut(kSettings, "NAM", nam ? nam : "") &&
           HostPut(kSettings, "TTL", ttl ? ttl : "") && HostPut(kSettings, "TNM", tnm ? tnm : "");
}

// Every kind outside 1-3, including 0 and negative numbers, shares key "C". The file choosers pass
// a char, which is converted to int here.
const char* LegalFileKey(int caseKind) {
    switch (caseKind) {
        case 1:
            return "T";
        case 2:
            return "F";
        case 3:
            return "K";
        default:
            return "C";
    }
}

std::string ReadHostValue(const char* section, const char* key, const char* def) {
    // The profile function cuts a value to the buffer (size - 1 bytes): a
    // value that fills the buffer may have been cut, so read again larger.
    for (DWORD size = 512;; size *= 2) {
        // A string of size zero bytes gives a writable buffer through data(); the result is
        // rebuilt from n, which drops the unused zeros.
        std::string buf(size, '\0');
        const DWORD n = XGETPRIVATEPROFILESTRING(section, key, def ? def : "", buf.data(), size);
        // Example: a 600-byte value read at size 512 returns n = 511, so n + 1 == size and the
        // loop reads again at 1024; there n = 600 < 1023, and the value comes back whole. At the
        // 16 MiB cap, whatever fits is returned.
        if (n + 1 < size || size >= (1u << 24))
            return std::string(buf.c_str(), std::min<size_t>(n, size - 1));
    }
}

// The path is read whole, so the file choosers can tell a path that is too long for the dialog
// from one that fits.
std::string ReadLegalFile(int caseKind, const char* def) {
    return ReadHostValue("LEGALFILE", LegalFileKey(caseKind), def);
}

bool WriteLegalFile(int caseKind, const char* path) {
    return HostPut("LEGALFILE", LegalFileKey(caseKind), path ? path : "");
}

// The temporary folder ends in a backslash, so the name is added straight on. When GetTempPath
// fails (0) or needs a bigger buffer (n >= 1024), the result is empty.
std::string HandOverPath() {
    char buf[1024] = {};
    const DWORD n = GetTempPath(sizeof buf, buf);
    if (n == 0 || n >= sizeof buf) return {};
    return std::string(buf) + "~DSelect.tmp";
}

// Any attributes count as existing; only INVALID_FILE_ATTRIBUTES, such as for a missing file,
// gives false.
bool HandOverExists() { return GetFileAttributes(HandOverPath().c_str()) != INVALID_FILE_ATTRIBUTES; }

// A missing file is not read-only, so CheckHandOverWritable passes before the first hand-over is
// written.
bool HandOverReadOnly() {
    const DWORD a = GetFileAttributes(HandOverPath().c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
}

// Profile writes only add or replace keys, so the old file is deleted first to drop keys left by
// an earlier hand-over. A read-only file stays, and CheckHandOverWritable reports it.
void StartHandOver() {
    if (HandOverExists() && !HandOverReadOnly()) DeleteFile(HandOverPath().c_str());
}

// Only the read-only attribute is checked; a missing file passes.
bool CheckHandOverWritable(HWND owner) {
    if (!HandOverReadOnly()) return true;
    DLGX_MESSAGEBOX(owner, "中間ファイルに情報出力が行えません", "表+ 登記情報出力",
                    MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Returns the default when the file or the key is missing; a value comes back as at most 255
// bytes.
std::string ReadHandOver(const char* section, const char* key, const char* def) {
    char buf[256] = {};
    GetPrivateProfileString(section, key, def ? def : "", buf, sizeof buf, HandOverPath().c_str());
    return buf;
}

// OUTCNT "0" is written first, then the record under key "0", which ReadChosenRecord reads back.
bool WriteDividedBuildingChoice(unsigned short record) {
    Writer w;
    w.Put(kSelection, "OUTCNT", "0");
    w.Put(kSelection, "0", std::to_string(record));
    return w.ok;
}

// Keys come first and the count last: {2, 5, 9} gives 0=2, 1=5, 2=9, OUTCNT=3. An empty list
// writes only OUTCNT=0.
bool WriteLandSelection(const std::vector<long>& parcels) {
    Writer w;
    for (size_t i = 0; i < parcels.size(); ++i) w.Put(kSelection, std::to_string(i), Num(parcels[i]));
    w.Put(kSelection, "OUTCNT", Num(static_cast<long>(parcels.size())));
    return w.ok;
}

// Unlike the land selection, the count comes first. Details are keyed by record number, not by
// list position, and each one is written even when its record is not in records.
bool WriteBuildingSelection(const std::vector<unsigned short>& records,
                            const std::vector<BuildingDetail>& details) {
    Writer w;
    w.Put(kSelection, "OUTCNT", Num(static_cast<long>(records.size())));
    for (size_t i = 0; i < records.size(); ++i)
        w.Put(kSelection, std::to_string(i), std::to_string(records[i]));
    for (const BuildingDetail& d : details) {
        w.Put(kSelection, "CHIB" + std::to_string(d.record), d.landNumber);
        w.Put(kSelection, "BUNK" + std::to_string(d.record), d.divisionCode);
    }
    return w.ok;
}

// Only TMP changes; the selection keys in the same section stay as they are.
bool WriteChosenParcel(long parcel) {
    Writer w;
    w.Put(kSelection, "TMP", Num(parcel));
    return w.ok;
}

// All five keys end in the parcel number: parcel 12 gives SYOZ12 through MENJ12. Empty strings are
// written as "key=".
bool WriteParcelDetail(const ParcelDetail& d) {
    Writer w;
    const std::string p = Num(d.parcel);
    w.Put("LEGAL_TOUT_2_2", "SYOZ" + p, d.location);
    w.Put("LEGAL_TOUT_2_2", "CHIB" + p, d.landNumber);
    w.Put("LEGAL_TOUT_2_2", "CHIM" + p, d.category);
    w.Put("LEGAL_TOUT_2_2", "MENS" + p, d.area);
    w.Put("LEGAL_TOUT_2_2", "MENJ" + p, d.computedArea);
    return w.ok;
}

// Only MENJ changes; the other four keys of the parcel stay as they are.
bool WriteComputedArea(long parcel, const char* area) {
    Writer w;
    w.Put("LEGAL_TOUT_2_2", "MENJ" + Num(parcel), area ? area : "");
    return w.ok;
}

// The page count goes to [LEGAL_TOUT_2] OUTCNT first. Each page is keyed by its position: ZANC and
// ZANF come before the parts and ZANM after them, and a page without a remainder writes none of
// the three.
bool WriteSplitPages(const std::vector<SplitPage>& pages) {
    Writer w;
    const char* s = "LEGAL_TOUT_2_3";
    w.Put(kSelection, "OUTCNT", Num(static_cast<long>(pages.size())));
    for (size_t i = 0; i < pages.size(); ++i) {
        const SplitPage& pg = pages[i];
        const std::string n = std::to_string(i);
        w.Put(s, "MOTO" + n, Num(pg.source));
        w.Put(s, "MENS" + n, pg.registerArea);
        if (pg.hasRemainder) {
            w.Put(s, "ZANC" + n, Num(pg.remainder));
            w.Put(s, "ZANF" + n, pg.remainderCode);
        }
        w.Put(s, "KYUCNT" + n, Num(static_cast<long>(pg.parts.size())));
        for (size_t j = 0; j < pg.parts.size(); ++j) {
            // Parts are keyed page-part: part 1 of page 1 gives "1-1".
            const std::string ij = n + "-" + std::to_string(j);
            w.Put(s, "KYUC" + ij, Num(pg.parts[j].parcel));
            w.Put(s, "KYUM" + ij, pg.parts[j].area);
            w.Put(s, "KYUF" + ij, pg.parts[j].divisionCode);
        }
        if (pg.hasRemainder) w.Put(s, "ZANM" + n, pg.remainderArea);
    }
    return w.ok;
}

// Every merged parcel from all pages is also collected in page order into [LEGAL_TOUT_3_1]: pages
// {7, 8} and {9} give 0=7, 1=8, 2=9, GOUALL=3. Duplicates are kept.
bool WriteMergePages(const std::vector<MergePage>& pages) {
    Writer w;
    w.Put("LEGAL_TOUT_3", "GOUCNT", std::to_string(pages.size()));
    std::vector<long> all;
    for (size_t i = 0; i < pages.size(); ++i) {
        const MergePage& pg = pages[i];
        const std::string n = std::to_string(i);
        w.Put("LEGAL_TOUT_3", "GOU" + n, Num(pg.target));
        w.Put("LEGAL_TOUT_3", "MEN" + n, pg.registerArea);
        w.Put("LEGAL_TOUT_3", "BUNCNT" + n, std::to_string(pg.merged.size()));
        for (size_t j = 0; j < pg.merged.size(); ++j) {
            w.Put("LEGAL_TOUT_3", "BUN" + n + "-" + std::to_string(j), Num(pg.merged[j]));
            all.push_back(pg.merged[j]);
        }
        w.Put("LEGAL_TOUT_3", "TMEN" + n, pg.totalArea);
    }
    for (size_t k = 0; k < all.size(); ++k) w.Put("LEGAL_TOUT_3_1", std::to_string(k), Num(all[k]));
    w.Put("LEGAL_TOUT_3_1", "GOUALL", std::to_string(all.size()));
    return w.ok;
}

// The digit and length checks refuse what strtoul would quietly accept: "-1" (which it wraps) and
// "12x" (where it stops at x). Five digits cannot overflow, so "65536" passes the digit check and
// is refused by the range check. On false, record is left as it was.
bool ReadChosenRecord(unsigned short& record) {
    const std::string text = ReadHandOver(kSelection, "0", "");
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const unsigned long v = std::strtoul(text.c_str(), nullptr, 10);
    if (v > 0xFFFF) return false;
    record = static_cast<unsigned short>(v);
    return true;
}

}  // namespace dselect
