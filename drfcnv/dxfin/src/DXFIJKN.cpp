// Module DXFIJKN: the DXF input conditions. DXFINJOKENWRITE stores the
// condition file "DXFIN.XXX" (folder kind 8) and keeps the caller's font;
// DXFINJOKENREAD puts the kept font into the draft's mode information, then
// loads the file (or builds the defaults from the draft) and writes the
// layer entries to a condition work file in the converter's private work
// folder. Counts and text lengths read from the file are clamped to their
// tables.
#include <algorithm>
#include <cstring>

#include "draftdb/draftdb.h"
#include "drfcnv/file_srv.h"
#include "drivecheck/drivecheck.h"
#include "dxfin.h"
#include "filesvc/filesvc.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

constexpr size_t LSTYL_LEN = 16, GASOU_LEN = 32, LAYNAM_LEN = 16, STYL_LEN = 32;
constexpr size_t LKND_ENTRY = 43, LAYER_ENTRY = 52, FONT_ENTRY = 117;

// Process-wide: the conditions loaded last, the kept font, the work file.
dxfin_joken_rec JOKEN;
bool LAYER_ALLOCATED = false;
jkn_head HEAD;
int16_t KEPT_FONT = 0;
std::string WORK_NAME;

constexpr const char* kConditionFile = "DXFIN.XXX";  // in the folder of kind 8

std::string ConditionFileName() {
    std::string dir;
    DRIVETESTDIRECTORY(8, dir);
    return dir + kConditionFile;
}

void PutI16(std::string& b, size_t at, int16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
int16_t GetI16(std::string_view b, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}
void PutF64(std::string& b, size_t at, double v) { std::memcpy(b.data() + at, &v, 8); }
double GetF64(std::string_view b, size_t at) {
    double v = 0;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}
// A string[n]: a length byte and n bytes; a longer text is cut on a character
// boundary (the tables never hold more than their field).
void PutStr(std::string& b, size_t at, std::string_view s, size_t n) {
    std::string cut;
    NAME_SET(s, static_cast<int16_t>(n), cut);
    b[at] = static_cast<char>(cut.size());
    std::memcpy(b.data() + at + 1, cut.data(), cut.size());
}
// The length byte is clamped to the field's capacity.
std::string GetStr(std::string_view b, size_t at, size_t n) {
    const size_t len = std::min<size_t>(static_cast<uint8_t>(b[at]), n);
    return std::string(b.substr(at + 1, len));
}

void DefaultOptions(int8_t (&prm)[JKN_PRM_MAX]) {
    for (int i = 0; i < _OTHER; ++i) prm[i] = 0;
    prm[_MLINE] = prm[_IMAGE] = prm[_DIMEN] = prm[_GROUP] = 1;
}

void Defaults(DBCB& cb, dxfin_joken_rec& r) {
    static const char* const STYLES[5] = {"CONTINUOUS", "DOT2", "DASHED2", "CENTER2", "PHANTOM2"};
    r.lknd.clear();
    for (int16_t i = 0; i < 5; ++i) {
        jkn_lknd e;
        e.Lstyl = STYLES[i];
        e.Lkind = i;
        if (i >= 2) XCAD_GETLINEPITCH(cb, i, e.l1, e.l2, e.l3);
        r.lknd.push_back(e);
    }
    for (int i = 0; i < 256; ++i) r.pen[i] = {static_cast<int16_t>(i + 1), static_cast<int16_t>(i + 1)};
    r.layer.assign(1, jkn_layer{"0", 1, ""});
    r.Pattern = 1;
    DefaultOptions(r.ChgPrm);
    int32_t font = 0;
    if (XCAD_ISEXFONT(cb)) {
        XCAD_GETCUREXFONT(cb, font);
    } else {
        XCAD_GETCURFONT(cb, font);
    }
    jkn_font f;
    f.Styl = "STANDARD";
    f.Han = "TXT";
    f.font = static_cast<int16_t>(font);
    r.font.assign(1, f);
}

}  // namespace

std::string DXFINJOKENBYTES(const dxfin_joken_rec& rec) {
    std::string b(DXFIN_FILE_SIZE, '\0');
    const size_t nl = std::min<size_t>(rec.lknd.size(), JKN_LKND_MAX);
    PutI16(b, JKN_LKND_OFS, static_cast<int16_t>(nl));
    for (size_t i = 0; i < nl; ++i) {
        const size_t at = JKN_LKND_OFS + 2 + i * LKND_ENTRY;
        const auto& e = rec.lknd[i];
        PutStr(b, at, e.Lstyl, LSTYL_LEN);
        PutI16(b, at + 17, e.Lkind);
        PutF64(b, at + 19, e.l1);
        PutF64(b, at + 27, e.l2);
        PutF64(b, at + 35, e.l3);
    }
    for (size_t i = 0; i < 256; ++i) {
        PutI16(b, JKN_PEN_OFS + i * 4, rec.pen[i].Pen);
        PutI16(b, JKN_PEN_OFS + i * 4 + 2, rec.pen[i].Pnt);
    }
    const size_t ny = std::min<size_t>(rec.layer.size(), JKN_LAYER_MAX);
    PutI16(b, JKN_LAYER_OFS, static_cast<int16_t>(ny));
    for (size_t i = 0; i < ny; ++i) {
        const size_t at = JKN_LAYER_OFS + 2 + i * LAYER_ENTRY;
        PutStr(b, at, rec.layer[i].Gasou, GASOU_LEN);
        PutI16(b, at + 33, rec.layer[i].layno);
        PutStr(b, at + 35, rec.layer[i].laynam, LAYNAM_LEN);
    }
    PutI16(b, JKN_HATCH_OFS, rec.Pattern);
    for (int i = 0; i < JKN_PRM_MAX; ++i) b[JKN_PRM_OFS + i] = static_cast<char>(rec.ChgPrm[i]);
    const size_t nf = std::min<size_t>(rec.font.size(), JKN_FONT_MAX);
    PutI16(b, JKN_FONT_OFS, static_cast<int16_t>(nf));
    for (size_t i = 0; i < nf; ++i) {
        const size_t at = JKN_FONT_OFS + 2 + i * FONT_ENTRY;
        const auto& f = rec.font[i];
        PutStr(b, at, f.Styl, STYL_LEN);
        PutStr(b, at + 33, f.Han, STYL_LEN);
        PutStr(b, at + 66, f.Zen, STYL_LEN);
        PutF64(b, at + 99, f.HScl);
        PutF64(b, at + 107, f.AScl);
        PutI16(b, at + 115, f.font);
    }
    return b;
}

void DXFINJOKENFROMBYTES(std::string_view b, dxfin_joken_rec& r) {
    r = dxfin_joken_rec{};
    if (b.size() != static_cast<size_t>(DXFIN_FILE_SIZE)) return;
    const int nl = std::clamp<int>(GetI16(b, JKN_LKND_OFS), 0, JKN_LKND_MAX);
    for (int i = 0; i < nl; ++i) {
        const size_t at = JKN_LKND_OFS + 2 + static_cast<size_t>(i) * LKND_ENTRY;
        r.lknd.push_back({GetStr(b, at, LSTYL_LEN), GetI16(b, at + 17), GetF64(b, at + 19),
                          GetF64(b, at + 27), GetF64(b, at + 35)});
    }
    for (size_t i = 0; i < 256; ++i)
        r.pen[i] = {GetI16(b, JKN_PEN_OFS + i * 4), GetI16(b, JKN_PEN_OFS + i * 4 + 2)};
    const int ny = std::clamp<int>(GetI16(b, JKN_LAYER_OFS), 0, JKN_LAYER_MAX);
    for (int i = 0; i < ny; ++i) {
        const size_t at = JKN_LAYER_OFS + 2 + static_cast<size_t>(i) * LAYER_ENTRY;
        r.layer.push_back({GetStr(b, at, GASOU_LEN), GetI16(b, at + 33), GetStr(b, at + 35, LAYNAM_LEN)});
    }
    r.Pattern = GetI16(b, JKN_HATCH_OFS);
    for (int i = 0; i < JKN_PRM_MAX; ++i) r.ChgPrm[i] = static_cast<int8_t>(b[JKN_PRM_OFS + i]);
    const int nf = std::clamp<int>(GetI16(b, JKN_FONT_OFS), 0, JKN_FONT_MAX);
    for (int i = 0; i < nf; ++i) {
        const size_t at = JKN_FONT_OFS + 2 + static_cast<size_t>(i) * FONT_ENTRY;
        jkn_font f;
        f.Styl = GetStr(b, at, STYL_LEN);
        f.Han = GetStr(b, at + 33, STYL_LEN);
        f.Zen = GetStr(b, at + 66, STYL_LEN);
        f.HScl = GetF64(b, at + 99);
        f.AScl = GetF64(b, at + 107);
        f.font = GetI16(b, at + 115);
        r.font.push_back(f);
    }
}

namespace {

// The layer entries into the condition work file made for this run (empty,
// by COMMON_GET_WFNM). The file lives only in the converter's private work
// folder and only for this run: its bytes are left to the system's cache,
// not forced to disk. A write that fails leaves the file empty, as it was made.
bool WriteWorkRecords(const std::string& name, std::string_view records) {
    win::File out;
    if (!out.Open(name, win::File::Mode::Create)) return false;
    const bool written = out.Write(records);
    if (out.Close() && written) return true;
    win::File emptied;
    if (emptied.Open(name, win::File::Mode::Create)) emptied.Close();
    return false;
}

// The kept font into the draft's mode information: fonts 0 to 2 as the
// current font, the others as the current font of the second selection.
void PutKeptFont(DBCB& cb) {
    const int16_t zero = 0, one = 1;
    if (KEPT_FONT >= 0 && KEPT_FONT <= 2) {
        PUT_MODE_INF(cb, 688, &zero, 2);
        PUT_MODE_INF(cb, 640, &KEPT_FONT, 2);
    } else {
        PUT_MODE_INF(cb, 688, &one, 2);
        PUT_MODE_INF(cb, 690, &KEPT_FONT, 2);
    }
}

}  // namespace

void DXFINJOKENALLOC() { LAYER_ALLOCATED = true; }

void DXFINJOKENFREE() {
    if (!LAYER_ALLOCATED) return;
    JOKEN.layer.clear();
    JOKEN.layer.shrink_to_fit();
    LAYER_ALLOCATED = false;
}

void DXFINJOKENFINISH() { DXFINJOKENFREE(); }

int32_t DXFINJOKENWRITE(DXFINJOKEN& joken) {
    DXFINJOKENALLOC();
    JOKEN.lknd.clear();
    for (int i = 0; i < 256; ++i) JOKEN.pen[i] = {static_cast<int16_t>(i + 1), static_cast<int16_t>(i + 1)};
    JOKEN.layer.clear();
    JOKEN.Pattern = 1;
    DefaultOptions(JOKEN.ChgPrm);
    JOKEN.font.clear();
    const std::string bytes = DXFINJOKENBYTES(JOKEN);
    KEPT_FONT = joken.Font;
    DXFINJOKENFREE();
    // A condition file that could not be stored is reported with the file
    // layer's code (a full disk 112, no access 5, ...).
    return WriteConditionFile(kConditionFile, bytes);
}

void DXFINJOKENREAD(DBCB& cb) {
    DXFINJOKENALLOC();
    // The kept font goes in first: the defaults give style STANDARD the
    // draft's current font, which is then the kept one, as every style the
    // conditions do not name takes it. Read before it, STANDARD would keep
    // the font the new draft starts with, and a file without a STYLE table
    // would never take the kept font.
    PutKeptFont(cb);
    const std::string name = ConditionFileName();
    std::string bytes;
    if (L_FSTAT(name) && FILESIZELONG(name) == DXFIN_FILE_SIZE && win::ReadWholeFile(name, bytes) &&
        bytes.size() == static_cast<size_t>(DXFIN_FILE_SIZE)) {
        DXFINJOKENFROMBYTES(bytes, JOKEN);
    } else {
        Defaults(cb, JOKEN);
    }
    HEAD = jkn_head{0, 1.0};
    // One condition work file per conversion: the one of an earlier TABLES
    // section goes first.
    DXFINJOKENWORKDELETE();
    COMMON_GET_WFNM(WORK_NAME);
    std::string records(JOKEN.layer.size() * LAYER_ENTRY, '\0');
    for (size_t i = 0; i < JOKEN.layer.size(); ++i) {
        PutStr(records, i * LAYER_ENTRY, JOKEN.layer[i].Gasou, GASOU_LEN);
        PutI16(records, i * LAYER_ENTRY + 33, JOKEN.layer[i].layno);
        PutStr(records, i * LAYER_ENTRY + 35, JOKEN.layer[i].laynam, LAYNAM_LEN);
    }
    if (!WriteWorkRecords(WORK_NAME, records)) DOUT("DXF: the condition work file could not be written");
}

void GETDXFINJOKENLKND(std::vector<jkn_lknd>& lknd) { lknd = JOKEN.lknd; }
void GETDXFINJOKENPEN(jkn_pen (&pen)[256]) { std::copy(std::begin(JOKEN.pen), std::end(JOKEN.pen), pen); }
int16_t GETDXFINJOKENLAYERCOUNT() { return static_cast<int16_t>(JOKEN.layer.size()); }
void GETDXFINJOKENLAYER(jkn_layer& entry, int16_t index) {
    if (index >= 1 && static_cast<size_t>(index) <= JOKEN.layer.size()) entry = JOKEN.layer[index - 1];
}
void GETDXFINJOKENHATCH(int16_t& Pattern) { Pattern = JOKEN.Pattern; }
void GETDXFINJOKENPRM(int8_t (&prm)[JKN_PRM_MAX]) {
    std::copy(std::begin(JOKEN.ChgPrm), std::end(JOKEN.ChgPrm), prm);
}
void GETDXFINJOKENHEAD(jkn_head& head) { head = HEAD; }
void GETDXFINJOKENFONT(std::vector<jkn_font>& font) { font = JOKEN.font; }

void JOKENSTRUPCASE(std::string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<uint8_t>(s[i]);
        if (c >= 'a' && c <= 'z') {
            s[i] = static_cast<char>(c - 'a' + 'A');
        } else if ((c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFD)) {
            ++i;  // the trail byte stays
        }
    }
}

void DXFINJOKENWORKFIND(std::string_view name, int16_t& layno, std::string& laynam) {
    layno = -1;
    if (name.empty() || WORK_NAME.empty()) return;
    std::string records;
    if (!win::ReadWholeFile(WORK_NAME, records)) return;
    std::string key(name);
    JOKENSTRUPCASE(key);
    for (size_t at = 0; at + LAYER_ENTRY <= records.size(); at += LAYER_ENTRY) {
        std::string gasou = GetStr(records, at, GASOU_LEN);
        JOKENSTRUPCASE(gasou);
        if (gasou == key) {
            layno = GetI16(records, at + 33);
            laynam = GetStr(records, at + 35, LAYNAM_LEN);
            return;
        }
    }
}

const std::string& DXFINJOKENWORKNAME() { return WORK_NAME; }

void DXFINJOKENWORKDELETE() {
    if (!WORK_NAME.empty()) FILEDEL(WORK_NAME);
    WORK_NAME.clear();
}

int16_t DXFINJOKENKEPTFONT() { return KEPT_FONT; }
