// Module DXFOJKN: the DXF output conditions. Writes the condition file
// "DXFOUT.XXX" (27,125 bytes) for the condition export, reads it back (or takes
// the defaults) at every conversion, completes the layer and font tables from
// the draft and answers the writers' getters. It writes no DXF text.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "dbcstext/dbcstext.h"
#include "draftdb/draftdb.h"
#include "draftdb/dxfcolours.h"
#include "drfcnv/file_srv.h"
#include "drfcnv/str_srv.h"
#include "drivecheck/drivecheck.h"
#include "dxfoprm.h"
#include "dxfout.h"
#include "filesvc/filesvc.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// Block offsets of the condition file.
constexpr size_t OFF_BASE = 17, OFF_LKND = 21, OFF_PCLR = 3523, OFF_LAYR = 4549, OFF_PRIM = 23551,
                 OFF_FONT = 23571;
constexpr size_t LKND_ENTRY = 35, LAYR_ENTRY = 19, FONT_ENTRY = 111;

// Options written by the condition writer and taken as defaults (kind: value).
constexpr int8_t DEFAULT_OUTPRM[PRIM_MAX] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 1, 0, 0, 2, 1, 1, 0, 1};

// Process-wide: true = generated layer names (until a condition call says
// otherwise).
bool LAYER_NAME_GENERATED = true;

// The condition record between ALLOC and FREE, and the module tables of one
// conversion.
dxfout_joken_rec* JOKEN = nullptr;
dxfout_joken_rec TABLES_;

// The draft of the conversion, for the colours of its pens and paints, and
// the DXF colour found for each pen and each paint so far.
struct pen_draft {
    bool set = false;
    DBCB cb{};
    std::map<int16_t, int16_t> colour, paint;
};
pen_draft PEN_DRAFT;

// The DXF colour of number n whose colour the draft holds as `rgb`: n itself
// when its palette colour is that colour, else the palette's nearest (a
// draft read from a VXR file holds colours by value, numbered in its own
// order: white is its pen 13, DXF colour 7; black, which the palette lacks,
// is 7 too).
int16_t DxfColourOfValue(int16_t n, const DB_RGBX& rgb) {
    uint8_t r = 0, g = 0, b = 0;
    if (draftdb::DxfColour(n, r, g, b) && r == rgb.R && g == rgb.G && b == rgb.B) return n;
    return static_cast<int16_t>(draftdb::NearestDxfColour(rgb.R, rgb.G, rgb.B));
}

// The DXF colour of a pen: a pen the draft has no colour entry for is DXF
// colour n (256, BYLAYER, its layer's); a pen whose colour the draft holds
// is the palette colour of that value; 0 for a pen without either.
int16_t DxfColourOfDraftPen(int16_t penno) {
    if (!PEN_DRAFT.set) return 0;
    auto [it, fresh] = PEN_DRAFT.colour.try_emplace(penno, int16_t{0});
    if (!fresh) return it->second;
    int16_t width = 0, number = 0;
    DB_RGBX rgb{};
    if (!DB_GET_PENINFO(PEN_DRAFT.cb, penno, width, number) || !DB_GET_COLORINFO(PEN_DRAFT.cb, number, rgb))
        return it->second = penno >= 1 && penno <= 256 ? penno : int16_t{0};
    return it->second = DxfColourOfValue(penno, rgb);
}

// The DXF colour of a paint (a fill's ink number): the palette colour of
// the value the draft's paint table holds for it; -1 when the table has no
// entry (the number is then the DXF colour itself).
int16_t DxfColourOfDraftPaint(int16_t inkno) {
    if (!PEN_DRAFT.set) return -1;
    auto [it, fresh] = PEN_DRAFT.paint.try_emplace(inkno, int16_t{-1});
    if (!fresh) return it->second;
    DB_RGBX rgb{};
    if (!DB_GET_FILLCLRINFO(PEN_DRAFT.cb, inkno, rgb)) return it->second;
    return it->second = DxfColourOfValue(inkno, rgb);
}

// ---- little-endian fields ----------------------------------------------------------
void PutI16(std::string& b, size_t off, int16_t v) {
    b[off] = static_cast<char>(v & 0xFF);
    b[off + 1] = static_cast<char>((v >> 8) & 0xFF);
}
int16_t GetI16(std::string_view b, size_t off) {
    return static_cast<int16_t>(static_cast<uint8_t>(b[off]) | (static_cast<uint8_t>(b[off + 1]) << 8));
}
// A string field: one length byte and `cap` bytes; a longer text is refused
// by the callers, so the cut here only guards the format.
void PutStr(std::string& b, size_t off, size_t cap, std::string_view s) {
    const size_t n = sjis::CutPoint(s, cap);
    b[off] = static_cast<char>(n);
    std::memcpy(&b[off + 1], s.data(), n);
}
std::string GetStr(std::string_view b, size_t off, size_t cap) {
    const size_t n = std::min<size_t>(static_cast<uint8_t>(b[off]), cap);
    return std::string(b.substr(off + 1, n));
}
int16_t Clamp(int16_t v, int cap) { return static_cast<int16_t>(std::clamp<int>(v, 0, cap)); }

constexpr const char* kConditionFile = "DXFOUT.XXX";  // in the folder of kind 8

std::string ConditionFileName() {
    std::string dir;
    DRIVETESTDIRECTORY(8, dir);
    return dir + kConditionFile;
}

// The maker fonts as condition entries (at most the 32 slots).
void FontsFromMaker(std::vector<jkn_font>& font, const std::string& styl, const std::string& han,
                    const std::string& zen, int8_t haiti, int8_t kinto) {
    font.clear();
    for (const auto& f : dbcstext::MakerFonts()) {
        if (font.size() >= static_cast<size_t>(FONT_MAX)) break;
        jkn_font e;
        e.font = f.number;
        e.Styl = styl;
        e.Han = han;
        e.Zen = zen;
        e.Haiti = haiti;
        e.Kinto = kinto;
        e.Ritu = 1.0;
        font.push_back(e);
    }
}

void DefaultLknd(std::vector<jkn_lknd>& lknd) {
    lknd.clear();
    for (int16_t i = 0; i < 5; ++i) lknd.push_back({i, ""});
}

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (size_t p = sjis::Find(s, from); p != std::string::npos; p = sjis::Find(s, from))
        s.replace(p, from.size(), to);
}

}  // namespace

// ---- the condition file's bytes ------------------------------------------------------
std::string DXFOUTJOKENBYTES(const dxfout_joken_rec& rec) {
    std::string b(DXFOUT_FILE_SIZE, '\0');
    PutI16(b, OFF_BASE, rec.Base.Version);
    PutI16(b, OFF_BASE + 2, rec.Base.Keta);
    const size_t nl = std::min<size_t>(rec.Lknd.size(), LKND_MAX);
    PutI16(b, OFF_LKND, static_cast<int16_t>(nl));
    for (size_t i = 0; i < nl; ++i) {
        const size_t o = OFF_LKND + 2 + i * LKND_ENTRY;
        PutI16(b, o, rec.Lknd[i].Lkind);
        PutStr(b, o + 2, LSTYL_LEN, rec.Lknd[i].Lstyl);
    }
    PutI16(b, OFF_PCLR, rec.Pcnt);
    for (size_t i = 0; i < PCLR_MAX; ++i) {
        PutI16(b, OFF_PCLR + 2 + i * 4, rec.Pclr[i].Pen);
        PutI16(b, OFF_PCLR + 4 + i * 4, rec.Pclr[i].Pnt);
    }
    const size_t ny = std::min<size_t>(rec.Layr.size(), LAYR_MAX);
    PutI16(b, OFF_LAYR, static_cast<int16_t>(ny));
    for (size_t i = 0; i < ny; ++i) {
        const size_t o = OFF_LAYR + 2 + i * LAYR_ENTRY;
        PutI16(b, o, rec.Layr[i].Lay);
        PutStr(b, o + 2, GASOU_LEN, rec.Layr[i].Gasou);
    }
    for (size_t i = 0; i < PRIM_MAX; ++i) b[OFF_PRIM + i] = static_cast<char>(rec.OutPrm[i]);
    const size_t nf = std::min<size_t>(rec.font.size(), FONT_MAX);
    PutI16(b, OFF_FONT, static_cast<int16_t>(nf));
    for (size_t i = 0; i < nf; ++i) {
        const size_t o = OFF_FONT + 2 + i * FONT_ENTRY;
        const jkn_font& f = rec.font[i];
        PutI16(b, o, f.font);
        PutStr(b, o + 2, STYL_LEN, f.Styl);
        PutStr(b, o + 35, STYL_LEN, f.Han);
        PutStr(b, o + 68, STYL_LEN, f.Zen);
        b[o + 101] = static_cast<char>(f.Haiti);
        b[o + 102] = static_cast<char>(f.Kinto);
        std::memcpy(&b[o + 103], &f.Ritu, 8);
    }
    return b;
}

void DXFOUTJOKENFROMBYTES(std::string_view b, dxfout_joken_rec& rec) {
    rec = dxfout_joken_rec{};
    if (b.size() != static_cast<size_t>(DXFOUT_FILE_SIZE)) return;
    rec.Base.Version = GetI16(b, OFF_BASE);
    // Only the three versions the writer knows; anything else is version 12,
    // so the header and the entities never disagree.
    if (rec.Base.Version != 12 && rec.Base.Version != 13 && rec.Base.Version != 14) rec.Base.Version = 12;
    rec.Base.Keta = GetI16(b, OFF_BASE + 2);
    const int16_t nl = Clamp(GetI16(b, OFF_LKND), LKND_MAX);
    for (int16_t i = 0; i < nl; ++i) {
        const size_t o = OFF_LKND + 2 + i * LKND_ENTRY;
        rec.Lknd.push_back({GetI16(b, o), GetStr(b, o + 2, LSTYL_LEN)});
    }
    rec.Pcnt = GetI16(b, OFF_PCLR);
    for (size_t i = 0; i < PCLR_MAX; ++i) {
        rec.Pclr[i].Pen = GetI16(b, OFF_PCLR + 2 + i * 4);
        rec.Pclr[i].Pnt = GetI16(b, OFF_PCLR + 4 + i * 4);
    }
    const int16_t ny = Clamp(GetI16(b, OFF_LAYR), LAYR_MAX);
    for (int16_t i = 0; i < ny; ++i) {
        const size_t o = OFF_LAYR + 2 + i * LAYR_ENTRY;
        rec.Layr.push_back({GetI16(b, o), GetStr(b, o + 2, GASOU_LEN)});
    }
    for (size_t i = 0; i < PRIM_MAX; ++i) rec.OutPrm[i] = static_cast<int8_t>(b[OFF_PRIM + i]);
    const int16_t nf = Clamp(GetI16(b, OFF_FONT), FONT_MAX);
    for (int16_t i = 0; i < nf; ++i) {
        const size_t o = OFF_FONT + 2 + i * FONT_ENTRY;
        jkn_font f;
        f.font = GetI16(b, o);
        f.Styl = GetStr(b, o + 2, STYL_LEN);
        f.Han = GetStr(b, o + 35, STYL_LEN);
        f.Zen = GetStr(b, o + 68, STYL_LEN);
        f.Haiti = static_cast<int8_t>(b[o + 101]);
        f.Kinto = static_cast<int8_t>(b[o + 102]);
        std::memcpy(&f.Ritu, &b[o + 103], 8);
        rec.font.push_back(f);
    }
}

// ---- the condition record -------------------------------------------------------------
void DXFOUTJOKENALLOC() {
    if (JOKEN == nullptr) JOKEN = new dxfout_joken_rec;
}
void DXFOUTJOKENFREE() {
    delete JOKEN;
    JOKEN = nullptr;
}
void DXFOUTJOKENFINISH() { DXFOUTJOKENFREE(); }

std::string JOKENFONTNAMEGET(int16_t Font, int16_t BFont) {
    if (Font >= 2 && Font <= 5) BFont = 0;
    switch (Font * 10 + BFont) {
        case 1:
            return "TXT_EXTFONT";
        case 10:
            return "MONOTXT_BIGFONT";
        case 11:
            return "MONOTXT_EXTFONT";
        case 20:
            return "MS明朝";
        case 30:
            return "MSP明朝";
        case 40:
            return "MSｺﾞｼｯｸ";
        case 50:
            return "MSPｺﾞｼｯｸ";
        default:
            return "TXT_BIGFONT";
    }
}

int32_t DXFOUTJOKENWRITE(DXFOUTJOKEN& joken) {
    DXFOUTJOKENALLOC();
    dxfout_joken_rec& r = *JOKEN;
    r = dxfout_joken_rec{};
    r.Base.Version = joken.Version;
    r.Base.Keta = 6;
    DefaultLknd(r.Lknd);
    r.Pcnt = -1;
    for (int i = 0; i < PCLR_MAX; ++i) r.Pclr[i] = {static_cast<int16_t>(i + 1), static_cast<int16_t>(i + 1)};
    r.Layr.clear();
    LAYER_NAME_GENERATED = joken.LayKind == 0;
    std::memcpy(r.OutPrm, DEFAULT_OUTPRM, sizeof r.OutPrm);
    FontsFromMaker(r.font, JOKENFONTNAMEGET(joken.Font, joken.BFont), "", "", joken.Haiti, joken.Kinto);
    const std::string bytes = DXFOUTJOKENBYTES(r);
    DXFOUTJOKENFREE();
    return WriteConditionFile(kConditionFile, bytes);
}

bool DXFOUTLAYERNAMEGENERATED() { return LAYER_NAME_GENERATED; }

namespace {

// The name by which a reader tells layers apart: readers drop blanks and
// tabs from names and do not tell cases apart.
std::string LayerKey(std::string_view name) {
    std::string key;
    for (size_t i = 0; i < name.size(); i += sjis::CharLen(name, i))
        if (name[i] != ' ' && name[i] != '\t') key.append(name.substr(i, sjis::CharLen(name, i)));
    return sjis::UpperAscii(key);
}

// `name`, or, when a reader would take it for a name whose key is in `used`,
// the name with "_2", "_3", ... added, cut on a character boundary to make
// room; the key of the name given joins `used`.
std::string DistinctLayerName(const std::string& name, std::set<std::string>& used) {
    if (used.insert(LayerKey(name)).second) return name;
    for (int n = 2;; ++n) {
        const std::string suffix = "_" + std::to_string(n);
        std::string made = sjis::Cut(name, GASOU_LEN - suffix.size()) + suffix;
        if (used.insert(LayerKey(made)).second) return made;
    }
}

// Two draft layers never share one DXF name, which a reader would take for
// one layer. Names the draft gives keep theirs first (the first of two alike
// keeps it), then the names generated for layers without one, so a name
// carried through a round trip stays as it is. The one draft layer a reader
// reads as "0" is the file's layer 0 and is written under that name. A draft
// layer named DEFPOINTS keeps that name: it is the layer the dimension
// blocks' definition points lie on, as CAD programs keep it, and a draft read
// from such a program's file gives it back so.
void UniqueLayerNames(std::vector<jkn_layr>& layr, const std::vector<bool>& own) {
    std::set<std::string> used;
    for (const bool first : {true, false})
        for (size_t i = 0; i < layr.size(); ++i) {
            if (own[i] != first) continue;
            std::string& name = layr[i].Gasou;
            if (LayerKey(name) == "0" && !used.contains("0")) name = "0";
            name = DistinctLayerName(name, used);
        }
}

// The draft layer that the stored DXF input conditions ("DXFIN.XXX", in the
// same folder) give the DXF layer "0": the first entry of that name in their
// layer table; layer 1, as the reader's defaults give it, when none are
// stored; -1 when the stored table does not list "0" (the reader then names
// the layer "0" itself).
int16_t InputConditionsLayerOfZero() {
    // The input condition file: its size, and its layer block of a count and
    // entries of 52 bytes (a name of 32 bytes, the layer number, a draft name).
    constexpr int32_t kInSize = 61576;
    constexpr size_t kInLayers = 5343, kInEntry = 52, kInEntries = 1000;
    std::string dir;
    DRIVETESTDIRECTORY(8, dir);
    const std::string name = dir + "DXFIN.XXX";
    std::string b;
    if (!L_FSTAT(name) || FILESIZELONG(name) != kInSize || !win::ReadWholeFile(name, b) ||
        b.size() != static_cast<size_t>(kInSize))
        return 1;
    const size_t count = static_cast<size_t>(Clamp(GetI16(b, kInLayers), kInEntries));
    for (size_t i = 0; i < count; ++i) {
        const size_t o = kInLayers + 2 + i * kInEntry;
        if (GetStr(b, o, GASOU_LEN) == "0") return GetI16(b, o + 33);
    }
    return -1;
}

}  // namespace

void JOKENLAYERTABLESET(DBCB& cb, std::vector<jkn_layr>& layr) {
    layr.clear();
    // With the draft's names, the layer a DXF layer "0" is read into, when the
    // draft gives it no name, is written as "0" again, so a drawing read from
    // DXF and written back keeps its layers.
    const int16_t zero = LAYER_NAME_GENERATED ? int16_t{-1} : InputConditionsLayerOfZero();
    std::vector<bool> own;  // the name is the draft's own, not generated
    auto name_of = [&](int16_t layno) {
        std::string generated;
        if (layno == 0) {
            generated = "HOJOSO";
        } else {
            MAKELAYERGASOUNAME(layno, generated);
        }
        own.push_back(false);
        if (LAYER_NAME_GENERATED) return generated;
        std::string name;
        int16_t group = 0, kei = 0, rtn = 1;
        lay_trans t{};
        REP_LAYER(cb, layno, name, group, kei, t, rtn);
        if (rtn != 0) return generated;
        // The draft keeps names padded with blanks in their 16-byte field.
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
        // A CR or LF would end the name's line in the file: a blank instead.
        std::string clean;
        name = sjis::Cut(DXFVALUE(name, clean), GASOU_LEN);
        // A name of blanks and tabs alone is read as no name at all.
        if (LayerKey(name).empty()) {
            if (layno != zero) return generated;
            name = "0";
        }
        own.back() = true;
        return name;
    };
    layr.push_back({0, name_of(0)});
    int16_t max = 0;
    MAX_LAYER(cb, max);
    // The table holds 1,000 layers: 0 to 999.
    for (int16_t n = 1; n <= max && layr.size() < static_cast<size_t>(LAYR_MAX); ++n) {
        std::string name;
        int16_t group = 0, kei = 0, rtn = 1;
        lay_trans t{};
        REP_LAYER(cb, n, name, group, kei, t, rtn);
        if (rtn == 0) layr.push_back({n, name_of(n)});
    }
    UniqueLayerNames(layr, own);
}

void DXFOUTJOKENREAD(DBCB& cb) {
    DXFOUTJOKENALLOC();
    dxfout_joken_rec& r = *JOKEN;
    const std::string name = ConditionFileName();
    std::string bytes;
    if (L_FSTAT(name) && FILESIZELONG(name) == DXFOUT_FILE_SIZE && win::ReadWholeFile(name, bytes) &&
        bytes.size() == static_cast<size_t>(DXFOUT_FILE_SIZE)) {
        DXFOUTJOKENFROMBYTES(bytes, r);
        int8_t& dim = r.OutPrm[11 - 1];
        if (dim != 0 && dim != 1) dim = 0;
        r.OutPrm[12 - 1] = dim;
    } else {
        r = dxfout_joken_rec{};
        r.Base = {12, 6};
        DefaultLknd(r.Lknd);
        r.Pcnt = 0;
        for (int i = 0; i < PCLR_MAX; ++i)
            r.Pclr[i] = {static_cast<int16_t>(i + 1), static_cast<int16_t>(i + 1)};
        std::memcpy(r.OutPrm, DEFAULT_OUTPRM, sizeof r.OutPrm);
        FontsFromMaker(r.font, "STANDARD", "TXT", "BIGFONT", 0, 5);
    }
    JOKENLAYERTABLESET(cb, r.Layr);
    if (r.Pcnt < 0) {
        int16_t word = 0;
        GET_MODE_INF(cb, 1536, &word, 2);
        r.Pcnt = word == 10 ? 0 : word == 16 ? 1 : word == 32 ? 2 : 3;
    }
}

void GETDXFOUTJOKENBASE(jkn_base& base) { base = JOKEN ? JOKEN->Base : jkn_base{}; }
void GETDXFOUTJOKENLKND(std::vector<jkn_lknd>& lknd) { lknd = JOKEN ? JOKEN->Lknd : std::vector<jkn_lknd>{}; }
void GETDXFOUTJOKENPCLR(int16_t& pcnt, jkn_pclr (&pclr)[PCLR_MAX]) {
    if (JOKEN == nullptr) return;
    pcnt = JOKEN->Pcnt;
    std::copy(std::begin(JOKEN->Pclr), std::end(JOKEN->Pclr), pclr);
}
void GETDXFOUTJOKENLAYR(std::vector<jkn_layr>& layr) { layr = JOKEN ? JOKEN->Layr : std::vector<jkn_layr>{}; }
void GETDXFOUTJOKENPRIM(int8_t (&prim)[PRIM_MAX]) {
    if (JOKEN != nullptr) std::memcpy(prim, JOKEN->OutPrm, sizeof prim);
}
void GETDXFOUTJOKENFONT(std::vector<jkn_font>& font) { font = JOKEN ? JOKEN->font : std::vector<jkn_font>{}; }

bool DXFLTYPE_PAIRS(std::vector<std::pair<std::string, std::string>>& pairs) {
    pairs.clear();
    std::string dir;
    DRIVETESTDIRECTORY(8, dir);
    std::vector<std::string> lines;
    if (!DXFOUT_READLINES(dir + "DXFLTYPE.TXT", lines)) return false;
    for (size_t i = 0; i < lines.size();) {
        std::string code = lines[i];
        SPACE_DEL(code);
        if (code < "0" || code > "999") {
            ++i;
            continue;
        }
        if (i + 1 >= lines.size()) break;
        pairs.emplace_back(lines[i], lines[i + 1]);
        i += 2;
    }
    return true;
}

void DXFLTYPE_NAME(std::string& name) {
    name = sjis::Cut(name, LSTYL_LEN);
    UPCASE(name);
}

void DXFOUTJOKENSET(DBCB& cb) {
    DXFOUTJOKENREAD(cb);
    TABLES_ = dxfout_joken_rec{};
    PEN_DRAFT = pen_draft{true, cb, {}, {}};
    GETDXFOUTJOKENBASE(TABLES_.Base);
    GETDXFOUTJOKENLKND(TABLES_.Lknd);
    GETDXFOUTJOKENPCLR(TABLES_.Pcnt, TABLES_.Pclr);
    GETDXFOUTJOKENPRIM(TABLES_.OutPrm);
    GETDXFOUTJOKENLAYR(TABLES_.Layr);
    GETDXFOUTJOKENFONT(TABLES_.font);
    DXFOUTJOKENFINISH();

    // The line-type names the user defines.
    std::vector<std::string> names;
    std::vector<std::pair<std::string, std::string>> pairs;
    DXFLTYPE_PAIRS(pairs);
    for (const auto& [code_line, value] : pairs) {
        if (names.size() >= 100) break;
        std::string code = code_line;
        SPACE_DEL(code);
        if (code != "2") continue;
        std::string v = value;
        DXFLTYPE_NAME(v);
        names.push_back(v);
    }
    auto known = [&](std::string n) {
        UPCASE(n);
        return !n.empty() && std::find(names.begin(), names.end(), n) != names.end();
    };
    std::erase_if(TABLES_.Lknd, [&](const jkn_lknd& k) { return !known(k.Lstyl); });
    if (!known("CONTINUOUS")) {
        ltype_dat e;
        e.ltype_name = "CONTINUOUS";
        LTYPE_BUFF_SEED(e);
    }
    for (auto& f : TABLES_.font) REPSTYLENAME(f.Styl);
}

const dxfout_joken_rec& DXFOUTJOKENTABLES() { return TABLES_; }

// ---- getters ------------------------------------------------------------------------------
int16_t GETDXFVERSION() { return TABLES_.Base.Version; }
int16_t GETDXFREALKETA() { return TABLES_.Base.Keta; }

int16_t GETENTITIEDXFOUTJOKEN(int16_t pkd) { return pkd == 11 || pkd == 12 ? TABLES_.OutPrm[pkd - 1] : 0; }

bool LINEKINDJOKENOK(int16_t lno) {
    for (const auto& k : TABLES_.Lknd)
        if (k.Lkind == lno) return !k.Lstyl.empty();
    return false;
}

bool ISTRUETYPEFONTFILE(std::string_view FNAM) {
    const size_t dot = FNAM.rfind('.');
    if (dot == std::string_view::npos) return false;
    std::string ext(FNAM.substr(dot + 1));
    UPCASE(ext);
    return ext == "TTF" || ext == "TTC";
}

void SETSTROKEFONTSTYLE(std::string& Styl, std::string& Han, std::string& Zen) {
    // Looked up in the tables of this conversion, never kept across them.
    for (const auto& f : TABLES_.font) {
        if (f.Styl == "STANDARD") {
            Styl = f.Styl;
            Han = f.Han;
            Zen = f.Zen;
            return;
        }
    }
    Styl = "STANDARD";
    Han.clear();
    Zen.clear();
}

void GETFONTSTYLE(int16_t fontno, std::string& Styl, std::string& Han, std::string& Zen, int8_t& Haiti,
                  int8_t& Kinto, double& Ritu) {
    const auto& t = TABLES_.font;
    if (t.empty()) {
        Styl.clear();
        Han.clear();
        Zen.clear();
        Haiti = 0;
        Kinto = 0;
        Ritu = 1.0;
        return;
    }
    auto it = std::find_if(t.begin(), t.end(), [&](const jkn_font& f) { return f.font == fontno; });
    const jkn_font& f = it == t.end() ? t.front() : *it;
    Styl = f.Styl;
    Han = f.Han;
    Zen = f.Zen;
    Haiti = f.Haiti;
    Kinto = f.Kinto;
    Ritu = f.Ritu;
    if (GETDXFVERSION() == 12 && (ISTRUETYPEFONTFILE(Han) || ISTRUETYPEFONTFILE(Zen)))
        SETSTROKEFONTSTYLE(Styl, Han, Zen);
}

void GETLAYERGASOUNAME(int16_t layno, std::string& Gasou) {
    std::vector<jkn_layr>& layr = TABLES_.Layr;
    for (const auto& l : layr) {
        if (l.Lay == layno) {
            Gasou = l.Gasou;
            return;
        }
    }
    std::string generated;
    if (layno > 0) {
        MAKELAYERGASOUNAME(layno, generated);
    } else {
        generated = "HOJOSO";
    }
    // A layer the table lacks takes its generated name made apart from every
    // name given so far, and keeps it for the rest of the conversion.
    std::set<std::string> used;
    for (const auto& l : layr) used.insert(LayerKey(l.Gasou));
    Gasou = DistinctLayerName(generated, used);
    layr.push_back({layno, Gasou});
}

int16_t GETPENCOLORNO(bool PenMd, int16_t penno) {
    if (PenMd) {
        const int16_t pcnt = TABLES_.Pcnt;
        const int32_t penmax = pcnt == 0 ? 10 : pcnt == 1 ? 16 : pcnt == 2 ? 32 : 256;
        int32_t p = penno % penmax;
        if (p == 0) p = penmax;
        const int16_t configured =
            p >= 1 && p <= PCLR_MAX ? TABLES_.Pclr[p - 1].Pen : static_cast<int16_t>(p);
        // Under the standard pen table (pen p as DXF colour p) a pen is
        // written as the DXF colour of its colour entry, or as its number
        // when it has none; a table of the user's own maps it as it says.
        if (configured == p)
            if (const int16_t c = DxfColourOfDraftPen(penno); c != 0) return c;
        return configured;
    }
    const int16_t configured = penno >= 1 && penno <= PCLR_MAX ? TABLES_.Pclr[penno - 1].Pnt : penno;
    // Likewise a paint: the DXF colour of the value the draft's paint table
    // holds for it (a draft read from a VXR file numbers its paints in the
    // order the file's colours come), else its number.
    if (configured == penno)
        if (const int16_t c = DxfColourOfDraftPaint(penno); c > 0) return c;
    return configured;
}

void REPSTYLENAME(std::string& Style) {
    ReplaceAll(Style, "ｺﾞｼｯｸ", "ゴシック");
    ReplaceAll(Style, "ﾎﾟｯﾌﾟ", "ポップ");
    ReplaceAll(Style, "@", "a");
    for (size_t i = 0; i < Style.size();) {
        const unsigned char c = static_cast<unsigned char>(Style[i]);
        if (sjis::IsLead(c) && i + 1 < Style.size()) {
            i += 2;
            continue;
        }
        if (c == ' ' || c == 0xDE || c == 0xDF) Style[i] = '_';
        ++i;
    }
}
