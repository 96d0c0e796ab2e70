// Module DXFIPARA, tables: the line types, layers, text styles and pens that
// map the DXF file's names and colours onto the draft's line kinds, layer
// numbers, fonts and pens, loaded from the input conditions and the TABLES
// section; a layer an entity names that the table does not list is made on
// its first use. Layers are known by their whole names. Full tables drop
// further entries and log it once.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

#include "dbcstext/dbcstext.h"
#include "drfcnv/newdrfmk.h"
#include "drfcnv/str_srv.h"
#include "dxfin.h"

namespace {

struct tables_state {
    std::vector<lno_dat> LNO_DAT;
    std::vector<lay_dat> LAY_DAT;
    lay_dat LAY0_DAT;
    std::vector<fon_dat> FON_DAT;
    jkn_pen PEN_DAT[256] = {};
    dim_mode_rec DIM_DAT;
    int16_t HAT_DAT = 1;
    int8_t PRM_DAT[JKN_PRM_MAX] = {};
    int16_t CUR_LAY = 0, CUR_PEN = 1, CUR_FONT = 0;
    bool BYBLOCK_ON = false;
    std::string BYBLOCK_LAY, BYBLOCK_LKD;
    int16_t BYBLOCK_PEN = 0;
    // The draft layer numbers the input conditions give to a DXF layer name:
    // no other layer takes one, so a name met late still finds its layer.
    std::array<bool, 1000> RESERVED{};
    // Held numbers given to another layer once all others were used.
    std::array<bool, 1000> LENT{};
    // The number the conditions hold for layer "0" (0: none). It is never
    // lent: every DXF file has a layer 0, listed or drawn on, however late.
    int16_t ZERO_HELD = 0;
    // The names of layers left without a draft layer (too many layers), each
    // counted once.
    std::set<std::string, std::less<>> LEFT_OUT;
};
tables_state TB;

constexpr std::string_view kLayersOver = "more than 999 layers: the rest lie on other layers";
constexpr std::string_view kNamesCut = "layer names are cut to the draft's 16 bytes, kept apart";
constexpr std::string_view kNamesMet = "layer names that meet a name the conditions give take a tail";
constexpr std::string_view kAuxiliaryLayer = "HOJOSO";

// Counts the changes of the layer and line-type tables: a name looked up is
// kept with the count it was looked up at, and holds while no change came.
uint64_t TABLES_CHANGED = 0;

int16_t LKNDSTYLEID(const std::string& nam) {
    for (size_t i = 0; i < TB.LNO_DAT.size(); ++i)
        if (TB.LNO_DAT[i].lnam == nam) return static_cast<int16_t>(i + 1);
    return 0;
}

int16_t FONTSTYLEID(const std::string& nam) {
    for (size_t i = 0; i < TB.FON_DAT.size(); ++i)
        if (TB.FON_DAT[i].fonnam == nam) return static_cast<int16_t>(i + 1);
    return 0;
}

int16_t LAYNO_GET(const std::string& laynam) {
    // Entities name the same few layers over and over.
    static struct {
        uint64_t at = UINT64_MAX;
        std::string name;
        int16_t layno = -1;
    } last;
    if (last.at == TABLES_CHANGED && last.name == laynam) return last.layno;
    int16_t layno = -1;
    for (const auto& e : TB.LAY_DAT)
        if (e.Gasou == laynam) {
            layno = e.layno;
            break;
        }
    last.at = TABLES_CHANGED;
    last.name = laynam;
    last.layno = layno;
    return layno;
}

// The smallest draft layer number that no layer uses and the conditions do
// not hold for a name; when there is none, the smallest one the conditions
// hold for a name other than "0" that no layer uses (a layer whose name
// comes later then lies on it, which is told); -1 when there is none.
int16_t NEXTLAYNOGET() {
    std::array<bool, 1000> used{};
    for (const auto& e : TB.LAY_DAT)
        if (e.layno >= 1 && e.layno <= 999) used[static_cast<size_t>(e.layno)] = true;
    for (int16_t n = 1; n <= 999; ++n)
        if (!used[static_cast<size_t>(n)] && !TB.RESERVED[static_cast<size_t>(n)]) return n;
    for (int16_t n = 1; n <= 999; ++n) {
        if (used[static_cast<size_t>(n)] || n == TB.ZERO_HELD) continue;
        TB.LENT[static_cast<size_t>(n)] = true;
        return n;
    }
    return -1;
}

// A layer that gets no draft layer of its own: its entities lie on the
// current layer (or, for a name the conditions number, on the layer its
// number was given to). Counted once for each name (past a bound on the
// names kept, once for each time it is met).
void LayerLeftOut(std::string_view name) {
    constexpr size_t kNamesKept = 100000;
    if (TB.LEFT_OUT.size() < kNamesKept) {
        if (!TB.LEFT_OUT.emplace(name).second) return;
    } else if (TB.LEFT_OUT.count(name) != 0) {
        return;
    }
    DXFIN_CAP_REACHED(kLayersOver);
}

// DXF layer names are one in either case: single-byte letters compare in
// either case, a double-byte character (whose second byte may be a letter)
// only as it is.
bool SameLayerName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size();) {
        const size_t n = strsrv::CharLen(a, i);
        if (n == 2) {
            if (a.compare(i, 2, b, i, 2) != 0) return false;
        } else if (std::toupper(static_cast<unsigned char>(a[i])) !=
                   std::toupper(static_cast<unsigned char>(b[i]))) {
            return false;
        }
        i += n;
    }
    return true;
}

// The number and draft name the input conditions give a DXF layer. Their
// file holds a name in 32 bytes, so a longer name meets the entry of its
// first 32 bytes; two names alike in those bytes then share its layer,
// which is told. A layer they do not list named HOJOSO, the name the DXF
// writer gives the draft's auxiliary layer 0, goes back to layer 0.
void ConditionsLayer(lay_dat& e) {
    std::string key;
    NAME_SET(e.Gasou, 32, key);
    DXFINJOKENWORKFIND(key, e.layno, e.laynam);
    if (e.layno < 0 && SameLayerName(e.Gasou, kAuxiliaryLayer)) {
        e.layno = 0;
        e.laynam.clear();
    }
    e.given = e.layno >= 0;
    if (e.given && e.layno <= 999 && TB.LENT[static_cast<size_t>(e.layno)]) LayerLeftOut(e.Gasou);
    if (!e.given || key.size() == e.Gasou.size()) return;
    JOKENSTRUPCASE(key);
    for (const auto& t : TB.LAY_DAT) {
        if (t.layno != e.layno || t.Gasou.size() <= 32 || SameLayerName(t.Gasou, e.Gasou)) continue;
        std::string other;
        NAME_SET(t.Gasou, 32, other);
        JOKENSTRUPCASE(other);
        if (other == key) {
            DXFIN_CAP_REACHED("layer names alike in their first 32 bytes share one layer");
            return;
        }
    }
}

std::string UpperName(std::string_view s) {
    std::string n;
    NAME_SET(s, 16, n);
    UPCASE(n);
    return n;
}

void LtypePut(DBCB& cb) {
    std::string name;
    NAME_SET(LTYPE_NAME_GET(), 16, name);
    if (LKNDSTYLEID(name) > 0) return;
    if (TB.LNO_DAT.size() >= LNO_MAX) {
        DXFIN_CAP_REACHED("more than 999 line types: the rest is dropped");
        return;
    }
    const double SCALE = TRAN_SCALE_GET();
    lno_dat e;
    e.lnam = name;
    int16_t cnt = LTYPE_COUNT_GET();
    if (cnt % 2 != 0) --cnt;
    switch (cnt) {
        case 2:
            e.lno = 2;
            break;
        case 4:
            e.lno = 3;
            break;
        case 6:
            e.lno = 4;
            break;
        case 8:
            e.lno = 5;
            break;
        case 10:
            e.lno = 6;
            break;
        default:
            e.lno = 0;
            break;
    }
    double len[11] = {};
    for (int16_t i = 1; i <= 10; ++i) {
        if (i <= cnt) {
            len[i] = std::fabs(LTYPE_LENGTH_GET(i) * SCALE);
            if (len[i] < 0.00001) len[i] = 0.2;
        }
    }
    auto pitches = [&](int16_t kind) { XCAD_GETLINEPITCH(cb, kind, len[1], len[2], len[3]); };
    if (e.lno == 2) {
        e.segcnt = 2;
        if (len[1] - 0.5 < 0.00001 && len[2] - 0.5 < 0.00001) {
            e.lno = 1;
            e.segcnt = 0;
            len[1] = len[2] = 0;
        } else if (len[1] + len[2] < 0.1) {
            pitches(2);
        }
        e.segs[0] = len[1];
        e.segs[1] = len[2];
    } else if (e.lno >= 3 && e.lno <= 5) {
        if (len[1] + len[2] + len[3] < 0.1) pitches(e.lno);
        e.segcnt = static_cast<uint8_t>((e.lno - 1) * 2);
        e.segs[0] = len[1];
        e.segs[1] = len[2];
        e.segs[2] = len[3];
        e.segs[3] = len[2];
        if (e.lno >= 4) e.segs[4] = e.segs[2], e.segs[5] = e.segs[3];
        if (e.lno == 5) e.segs[6] = e.segs[2], e.segs[7] = e.segs[3];
    } else {
        e.segcnt = e.lno == 0 ? 0 : static_cast<uint8_t>(cnt);
        for (int i = 0; i < 10; ++i) e.segs[i] = len[i + 1];
    }
    for (int i = 0; i < e.segcnt; ++i) e.segs[i] = NORMALYZESEGS(e.segs[i]);
    TB.LNO_DAT.push_back(e);
    ++TABLES_CHANGED;
}

// The entry of the layer of that name, by the same name or else by the same
// name in other case; -1 for none.
int32_t LayerEntryOf(std::string_view name) {
    for (size_t i = 0; i < TB.LAY_DAT.size(); ++i)
        if (TB.LAY_DAT[i].Gasou == name) return static_cast<int32_t>(i);
    for (size_t i = 0; i < TB.LAY_DAT.size(); ++i)
        if (SameLayerName(TB.LAY_DAT[i].Gasou, name)) return static_cast<int32_t>(i);
    return -1;
}

// A layer an entity names that the LAYER table does not list (a file of
// entities only, a writer that never adds its layers to the table): made
// as the table's layers are made, its number and draft name from the
// conditions, else the smallest number free and not held by the conditions
// for another name; colour 7, a solid line, shown. Its draft name is chosen
// and its draft layer defined at the end of the conversion, when every name
// is known (LAYER_NAMES_SETTLE).
int16_t LayerMadeOnUse(std::string_view name) {
    if (TB.LEFT_OUT.count(name) != 0) return -1;
    lay_dat e;
    e.Gasou = name;
    ConditionsLayer(e);
    // A layer the conditions number takes no number from another: it finds
    // its place however full the table is.
    if (!e.given && TB.LAY_DAT.size() >= LAY_MAX) {
        LayerLeftOut(name);
        return -1;
    }
    e.lnam = "CONTINUOUS";
    e.Pen = 7;
    e.disp = 1;
    e.made = true;
    if (e.layno < 0) {
        e.layno = NEXTLAYNOGET();
        if (e.layno < 0) {
            LayerLeftOut(name);
            return -1;
        }
        e.laynam.clear();
    }
    TB.LAY_DAT.push_back(e);
    ++TABLES_CHANGED;
    return e.layno;
}

// The draft layer of a DXF layer name: the table's, else one made on its
// first use; an entity without a layer name has none (-1).
int16_t LayerOfName(const std::string& name) {
    const int16_t layno = LAYNO_GET(name);
    if (layno >= 0 || name.empty()) return layno;
    const int32_t at = LayerEntryOf(name);
    return at >= 0 ? TB.LAY_DAT[static_cast<size_t>(at)].layno : LayerMadeOnUse(name);
}

void LayerPut(bool pdm_prtout_flg) {
    const std::string p2 = GET_PARA_STR(2);
    if (LAYNO_GET(p2) >= 0) return;
    const bool zero = p2 == "0" && !pdm_prtout_flg;
    lay_dat e;
    e.Gasou = p2;
    ConditionsLayer(e);
    if (!zero && !e.given && TB.LAY_DAT.size() >= LAY_MAX) {
        LayerLeftOut(p2);
        return;
    }
    if (e.layno < 0) e.laynam.clear();
    NAME_SET(GET_PARA_STR(6), 16, e.lnam);
    // A layer that is off has the negative of its colour.
    const int16_t p62 = GET_PARA60_79(62);
    e.Pen = static_cast<int16_t>(p62 == INT16_MIN ? 0 : std::abs(p62));
    e.disp = (GET_PARA60_79(70) & 1) != 0 || p62 <= 0 ? NON_WORK_LAY : 1;
    if (zero) {
        TB.LAY0_DAT = e;
    } else {
        TB.LAY_DAT.push_back(e);
        ++TABLES_CHANGED;
    }
}

void StylePut() {
    const std::string p2 = GET_PARA_STR(2);
    const std::string p3 = GET_PARA_STR(3);
    const bool tate = TEXT_TATE();
    const bool isTateFnt = !p3.empty() && p3[0] == '@';
    const std::string name = UpperName(p2);
    if (const int16_t id = FONTSTYLEID(name); id > 0) {
        TB.FON_DAT[id - 1].tate = tate;
        TB.FON_DAT[id - 1].isTateFnt = isTateFnt;
        return;
    }
    if (TB.FON_DAT.size() >= FON_MAX) {
        DXFIN_CAP_REACHED("more than 100 text styles: the rest is dropped");
        return;
    }
    fon_dat f;
    f.fonnam = name;
    f.font = TB.CUR_FONT;
    f.tate = tate;
    f.isTateFnt = isTateFnt;
    TB.FON_DAT.push_back(f);
}

}  // namespace

void NAME_SET(std::string_view MOJ, int16_t len, std::string& nam) {
    // A name within both cuts is taken whole (every layer and line-type name
    // of a common drawing).
    if (MOJ.size() <= 80 && len >= 0 && MOJ.size() <= static_cast<size_t>(len)) {
        nam.assign(MOJ);
        return;
    }
    std::string moj;
    STRINGCOPY2(MOJ.substr(0, std::min<size_t>(MOJ.size(), 255)), 1, 80, moj);
    if (moj.size() > static_cast<size_t>(len)) {
        STRINGCOPY2(moj, 1, len, nam);
    } else {
        nam = moj;
    }
}

double NORMALYZESEGS(double pitch) { return std::clamp(std::fabs(pitch), 0.1, 100.0); }

namespace {

int16_t SARCHLAYERNOTBLNO(int16_t layno) {
    for (size_t i = 0; i < TB.LAY_DAT.size(); ++i)
        if (TB.LAY_DAT[i].layno == layno) return static_cast<int16_t>(i + 1);
    return 0;
}

void LTYPE_FIND(const std::string& lnam, ltype& lt) {
    std::string key;
    NAME_SET(lnam, 16, key);
    for (const auto& e : TB.LNO_DAT) {
        if (e.lnam != key) continue;
        lt = ltype{};
        lt.lno = e.lno;
        lt.segcnt = std::min<uint8_t>(e.segcnt, 10);
        for (int i = 0; i < lt.segcnt; ++i) lt.segs[i] = static_cast<float>(e.segs[i]);
        lt.namNo = 0;
        return;
    }
    JISSEN_SET(lt);
}

// Entities name the same few line types over and over. The line type found
// is set whole (so is the solid line of an unknown name).
void LTYPE_GET(const std::string& lnam, ltype& lt) {
    static struct {
        uint64_t at = UINT64_MAX;
        std::string name;
        ltype lt{};
    } last;
    if (last.at != TABLES_CHANGED || last.name != lnam) {
        LTYPE_FIND(lnam, last.lt);
        last.at = TABLES_CHANGED;
        last.name = lnam;
    }
    lt = last.lt;
}

// The layer and pen found last outside a block expansion, by what they were
// found from: entities name the same layer and colour over and over. A
// change of the tables, pens or current layer and pen counts in
// TABLES_CHANGED.
struct last_laypen {
    uint64_t at = UINT64_MAX;
    bool paint = false;
    int16_t p62 = 0;
    std::string p8;
    int16_t Lay = 0, Pen = 0;
};
last_laypen LAST_LAYPEN;

// The line type found last outside a block expansion, by what it was found
// from.
struct last_lkind {
    uint64_t at = UINT64_MAX;
    bool line = false;
    int16_t layno = 0;
    std::string p6;
    ltype lt{};
};
last_lkind LAST_LKIND;

}  // namespace

void LAYPEN_GET(bool paint, int16_t& Lay, int16_t& Pen) {
    const std::string& p8 = GET_PARA_STR(8);
    const int16_t p62 = GET_PARA60_79(62);
    last_laypen& last = LAST_LAYPEN;
    const bool kept = !TB.BYBLOCK_ON;
    if (kept && last.at == TABLES_CHANGED && last.paint == paint && last.p62 == p62 && last.p8 == p8) {
        Lay = last.Lay;
        Pen = last.Pen;
        return;
    }
    if (TB.BYBLOCK_ON && (p8 == "BYBLOCK" || p8 == "0" || p8.empty())) {
        Lay = LayerOfName(TB.BYBLOCK_LAY);
    } else {
        Lay = LayerOfName(p8);
    }
    // A colour by layer, 256 as much as none, takes the layer's colour.
    int16_t colour = TB.BYBLOCK_ON && p62 == 0 ? TB.BYBLOCK_PEN : p62;
    if (colour == 0 || colour == 256) {
        const int16_t at = SARCHLAYERNOTBLNO(Lay);
        if (at > 0) colour = TB.LAY_DAT[at - 1].Pen;
    }
    colour = static_cast<int16_t>(colour & 255);
    if (colour == 0) colour = 256;
    Pen = paint ? TB.PEN_DAT[colour - 1].Pnt : TB.PEN_DAT[colour - 1].Pen;
    if (Lay < 0 || Lay > 999) Lay = TB.CUR_LAY;
    if (Pen < 1 || Pen > 9999) Pen = TB.CUR_PEN;
    if (kept) last = {TABLES_CHANGED, paint, p62, p8, Lay, Pen};
}

void LKIND_GET(int16_t pkd, int16_t layno, ltype& lt) {
    const std::string& p6 = GET_PARA_STR(6);
    last_lkind& last = LAST_LKIND;
    const bool kept = !TB.BYBLOCK_ON;
    const bool line = pkd == PKD_Line;
    if (kept && last.at == TABLES_CHANGED && last.line == line && last.layno == layno && last.p6 == p6) {
        lt = last.lt;
        return;
    }
    // The name is looked at where it is held, without a copy.
    const std::string* name = TB.BYBLOCK_ON && (p6 == "BYBLOCK" || p6.empty()) ? &TB.BYBLOCK_LKD : &p6;
    if (name->empty()) {
        const int16_t at = SARCHLAYERNOTBLNO(layno);
        if (at > 0) name = &TB.LAY_DAT[at - 1].lnam;
    }
    LTYPE_GET(*name, lt);
    if (lt.lno < 0 && !line) JISSEN_SET(lt);
    if (kept) last = {TABLES_CHANGED, line, layno, p6, lt};
}

void FONT_GET(std::string_view nam, int16_t& font, double& hscl, double& ascl, bool& tate, bool& isTateFnt) {
    const std::string key = UpperName(nam.empty() ? std::string_view("STANDARD") : nam);
    if (const int16_t id = FONTSTYLEID(key); id > 0) {
        const auto& f = TB.FON_DAT[id - 1];
        font = f.font;
        hscl = f.HScl;
        ascl = f.AScl;
        tate = f.tate;
        isTateFnt = f.isTateFnt;
        return;
    }
    font = TB.CUR_FONT;
    hscl = ascl = 1.0;
    tate = isTateFnt = false;
}

void INS_DIM_LAYINF_SET() {
    TB.BYBLOCK_LAY = GET_PARA_STR(8);
    TB.BYBLOCK_PEN = GET_PARA60_79(62);
    NAME_SET(GET_PARA_STR(6), 80, TB.BYBLOCK_LKD);
    TB.BYBLOCK_ON = true;
}

void INS_DIM_LAYINF_CLEAR() {
    TB.BYBLOCK_LAY.clear();
    TB.BYBLOCK_LKD.clear();
    TB.BYBLOCK_PEN = 0;
    TB.BYBLOCK_ON = false;
}

void TABLES_BUFF_INIT() {
    ++TABLES_CHANGED;
    TB.LNO_DAT.clear();
    TB.LAY_DAT.clear();
    TB.LAY0_DAT = lay_dat{};
    TB.FON_DAT.clear();
    TB.LEFT_OUT.clear();
}

void DXFINJOKENSET(DBCB& cb) {
    DXFINJOKENREAD(cb);
    int32_t v = 0;
    XCAD_GETCURLAYER(cb, v);
    TB.CUR_LAY = static_cast<int16_t>(v);
    XCAD_GETCURPEN(cb, v);
    TB.CUR_PEN = static_cast<int16_t>(v);
    if (XCAD_ISEXFONT(cb)) {
        XCAD_GETCUREXFONT(cb, v);
    } else {
        XCAD_GETCURFONT(cb, v);
    }
    TB.CUR_FONT = static_cast<int16_t>(v);
    std::vector<jkn_lknd> lknd;
    GETDXFINJOKENLKND(lknd);
    for (const auto& k : lknd) {
        if (TB.LNO_DAT.size() >= LNO_MAX) break;
        if (k.Lkind == 9) continue;
        lno_dat e;
        NAME_SET(k.Lstyl, 16, e.lnam);
        e.lno = k.Lkind;
        switch (k.Lkind) {
            case 2:
                e.segcnt = 2;
                break;
            case 3:
                e.segcnt = 4;
                break;
            case 4:
                e.segcnt = 6;
                break;
            case 5:
                e.segcnt = 8;
                break;
            default:
                e.segcnt = 0;
                break;
        }
        if (k.Lkind >= 2 && k.Lkind <= 5) {
            e.segs[0] = NORMALYZESEGS(k.l1);
            e.segs[1] = NORMALYZESEGS(k.l2);
            for (int pair = 1; pair < e.segcnt / 2; ++pair) {
                e.segs[pair * 2] = NORMALYZESEGS(k.l3);
                e.segs[pair * 2 + 1] = NORMALYZESEGS(k.l2);
            }
        }
        TB.LNO_DAT.push_back(e);
        ++TABLES_CHANGED;
    }
    TB.RESERVED.fill(false);
    TB.LENT.fill(false);
    TB.ZERO_HELD = 0;
    jkn_layer held;
    for (int16_t i = 1; i <= GETDXFINJOKENLAYERCOUNT(); ++i) {
        GETDXFINJOKENLAYER(held, i);
        if (held.layno < 1 || held.layno > 999) continue;
        TB.RESERVED[static_cast<size_t>(held.layno)] = true;
        // The first entry of a name is the one the reader takes.
        if (held.Gasou == "0" && TB.ZERO_HELD == 0) TB.ZERO_HELD = held.layno;
    }
    GETDXFINJOKENPEN(TB.PEN_DAT);
    XCAD_GETDIMMODE(cb, TB.DIM_DAT);
    TB.DIM_DAT.mode1.dim_arrow.str_flg = true;
    GETDXFINJOKENHATCH(TB.HAT_DAT);
    GETDXFINJOKENPRM(TB.PRM_DAT);
    std::vector<jkn_font> fonts;
    GETDXFINJOKENFONT(fonts);
    for (const auto& f : fonts) {
        if (TB.FON_DAT.size() >= FON_MAX) break;
        fon_dat e;
        e.fonnam = UpperName(f.Styl);
        e.font = f.font;
        e.HScl = f.HScl;
        e.AScl = f.AScl;
        TB.FON_DAT.push_back(e);
    }
    // The pens and the current layer and pen are new: what was looked up
    // before no longer holds.
    ++TABLES_CHANGED;
    DXFINJOKENFINISH();
}

void TABLE_BUFF_PUT(DBCB& cb, bool pdm_prtout_flg, table_kind table) {
    switch (table) {
        case ltype_TABLE:
            LtypePut(cb);
            break;
        case layer_TABLE:
            LayerPut(pdm_prtout_flg);
            break;
        case Style_TABLE:
            StylePut();
            break;
        default:
            break;
    }
}

void GASOU0ARINOSYORI() {
    ++TABLES_CHANGED;
    // Layer "0" always finds its place, last: a full table does not push it
    // out (the layers it comes after are the ones left over).
    if (!TB.LAY0_DAT.Gasou.empty()) {
        TB.LAY_DAT.push_back(TB.LAY0_DAT);
        TB.LAY0_DAT = lay_dat{};
    }
    // The draft names the conditions give are taken first, then the names of
    // the layers whose names fit the draft's field. A whole name that meets a
    // name the conditions give, and a cut name that meets any name before it,
    // gets a tail of its own, so two DXF layers never become one downstream.
    auto trimmed = [](const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
    std::set<std::string, std::less<>> given, taken;
    for (const auto& e : TB.LAY_DAT)
        if (e.layno >= 0) given.insert(trimmed(e.laynam));
    taken = given;
    for (const auto& e : TB.LAY_DAT)
        if (e.layno < 0 && e.Gasou.size() <= 16 && given.count(e.Gasou) == 0) taken.insert(e.Gasou);
    auto kept_apart = [&taken](lay_dat& e) {
        for (int k = 2; taken.count(e.laynam) != 0 && k <= LAY_MAX + 1; ++k)
            e.laynam = LAYER_NAME_TAIL(e.Gasou, 16, k);
        taken.insert(e.laynam);
    };
    std::vector<lay_dat*> cut;
    for (auto& e : TB.LAY_DAT) {
        if (e.layno >= 0) continue;
        e.layno = NEXTLAYNOGET();
        if (e.layno < 0) {
            LayerLeftOut(e.Gasou);
            continue;
        }
        NAME_SET(e.Gasou, 16, e.laynam);
        if (e.laynam.size() != e.Gasou.size()) {
            cut.push_back(&e);
        } else if (given.count(e.laynam) != 0) {
            DXFIN_CAP_REACHED(kNamesMet);
            kept_apart(e);
        }
    }
    for (lay_dat* e : cut) {
        e->cut = true;
        DXFIN_CAP_REACHED(kNamesCut);
        kept_apart(*e);
    }
}

void LAYER_NAMES_SETTLE(std::vector<int16_t>& renamed) {
    renamed.clear();
    if (std::none_of(TB.LAY_DAT.begin(), TB.LAY_DAT.end(), [](const lay_dat& e) { return e.made; })) return;
    auto trimmed = [](const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
    auto numbered = [](const lay_dat& e) { return e.layno >= 0; };
    // The names the conditions give and the whole names of the table's
    // layers stand as they are.
    std::set<std::string, std::less<>> taken;
    for (const auto& e : TB.LAY_DAT)
        if (numbered(e) && (e.given || (!e.made && !e.cut))) taken.insert(trimmed(e.laynam));
    auto kept_apart = [&](const std::string& whole, std::string name) {
        for (int k = 2; taken.count(name) != 0 && k <= LAY_MAX + 1; ++k) name = LAYER_NAME_TAIL(whole, 16, k);
        taken.insert(name);
        return name;
    };
    // Then the whole names of the layers made (one that meets a name the
    // conditions give yields), then every cut name in table order.
    for (auto& e : TB.LAY_DAT) {
        if (!numbered(e) || !e.made || e.given || e.Gasou.size() > 16) continue;
        e.laynam = kept_apart(e.Gasou, e.Gasou);
        e.cut = e.laynam != e.Gasou;
        if (e.cut) DXFIN_CAP_REACHED(kNamesMet);
    }
    for (size_t i = 0; i < TB.LAY_DAT.size(); ++i) {
        lay_dat& e = TB.LAY_DAT[i];
        if (!numbered(e) || e.given || e.Gasou.size() <= 16) continue;
        std::string cut;
        NAME_SET(e.Gasou, 16, cut);
        const std::string name = kept_apart(e.Gasou, cut);
        if (e.made) {
            e.cut = true;
            DXFIN_CAP_REACHED(kNamesCut);
        } else if (name != e.laynam) {
            renamed.push_back(static_cast<int16_t>(i + 1));
        }
        e.laynam = name;
    }
}

std::string LAYER_NAME_TAIL(std::string_view name, int16_t room, int k) {
    const std::string tail = "_" + std::to_string(k);
    std::string head;
    NAME_SET(name, static_cast<int16_t>(room - static_cast<int16_t>(tail.size())), head);
    return head + tail;
}

bool GET_BUFF_LAYER_MADE(int16_t cnt) {
    return cnt >= 1 && static_cast<size_t>(cnt) <= TB.LAY_DAT.size() && TB.LAY_DAT[cnt - 1].made;
}

bool GET_BUFF_LAYER_CUT(int16_t cnt) {
    return cnt >= 1 && static_cast<size_t>(cnt) <= TB.LAY_DAT.size() && TB.LAY_DAT[cnt - 1].cut;
}

int16_t GET_BUFF_LAYER_COUNT() { return static_cast<int16_t>(TB.LAY_DAT.size()); }

bool AUXILIARY_LAYER_NAME(std::string_view name) { return SameLayerName(name, kAuxiliaryLayer); }

void GET_BUFF_LAYER(int16_t cnt, int16_t& layno, std::string& LayNm, int16_t& disp) {
    if (cnt < 1 || static_cast<size_t>(cnt) > TB.LAY_DAT.size()) {
        layno = -1;
        LayNm.clear();
        disp = 0;
        return;
    }
    const auto& e = TB.LAY_DAT[cnt - 1];
    layno = e.layno;
    LayNm = e.laynam;
    disp = e.disp;
}

void GET_BUFF_BYLAYER(int16_t cnt, int16_t& Pen) {
    Pen = cnt >= 1 && static_cast<size_t>(cnt) <= TB.LAY_DAT.size() ? TB.LAY_DAT[cnt - 1].Pen : int16_t{1};
}

void GETDIMENSIONDXFINJOKEN(dim_mode_rec& dimmode) { dimmode = TB.DIM_DAT; }

int8_t GETENTITIEDXFINJOKEN(int8_t kind) { return kind >= 0 && kind < JKN_PRM_MAX ? TB.PRM_DAT[kind] : 0; }

const std::vector<lno_dat>& LNO_TABLE() { return TB.LNO_DAT; }
const std::vector<lay_dat>& LAY_TABLE() { return TB.LAY_DAT; }
const std::vector<fon_dat>& FON_TABLE() { return TB.FON_DAT; }
int16_t CUR_FONT_GET() { return TB.CUR_FONT; }

int16_t PEN_TABLE(int16_t colour, bool paint) {
    const int c = (colour & 255) == 0 ? 256 : (colour & 255);
    return paint ? TB.PEN_DAT[c - 1].Pnt : TB.PEN_DAT[c - 1].Pen;
}
