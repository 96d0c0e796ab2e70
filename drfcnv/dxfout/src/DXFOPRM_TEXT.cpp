// The DXF writer's TEXT entities (unit DXFOPRM): the justification chosen per
// font from the output conditions (a text that spans its natural length, or
// the length the host measures it by, is not spread), blank trimming with
// the end points moved, the width factor of the primitive fonts and caret
// escaping. Texts are Shift-JIS bytes and are walked character by character,
// so no test or cut falls inside a double-byte character.
#include <cmath>

#include "draftdb/draftdb.h"
#include "drfcnv/geom.h"
#include "drfcnv/str_srv.h"
#include "drivecheck/drivecheck.h"
#include "dxfoprm.h"
#include "dxfout.h"
#include "win/files.h"
#include "win/runtime.h"

namespace {

constexpr char kFullBlank[] = "\x81\x40";  // "　"

// Bytes of the character at i, by the converter's lead-byte set.
size_t CharLen(std::string_view s, size_t i) {
    return i + 1 < s.size() && STRSRV_ISSHIFTJIS_FIRSTCHAR(static_cast<uint8_t>(s[i])) ? 2 : 1;
}

// Start of the last character.
size_t LastCharStart(std::string_view s) {
    size_t last = 0;
    for (size_t i = 0; i < s.size(); i += CharLen(s, i)) last = i;
    return last;
}

// How a text's length is measured: by its draft font, or as the host
// measures a text, every character one height (times the width ratio) wide,
// or, under the host's half-width rule, single-byte characters half that.
enum class Measure { Font, Host, HostHalf };

double HostLength(Measure m, std::string_view text, double size, double ratio) {
    double len = 0;
    for (size_t i = 0; i < text.size(); i += CharLen(text, i))
        len += m == Measure::HostHalf && CharLen(text, i) == 1 ? 0.5 * size * ratio : size * ratio;
    return len;
}

// Removes the blanks at either end of the text, moving the end points in by
// their length as `length` measures it.
template <typename Length>
void TrimBlanks(double& xs, double& ys, double& xe, double& ye, std::string& Moji, Length length) {
    std::string front, back;
    size_t start = 0;
    while (start < Moji.size() && Moji[start] == ' ') ++start;
    while (Moji.compare(start, 2, kFullBlank) == 0) start += 2;
    front = Moji.substr(0, start);
    Moji.erase(0, start);
    // Trailing blanks, judged on whole characters: a 0x81 0x40 pair that is
    // the end of another character's bytes is not a blank.
    size_t end = Moji.size();
    while (end > 0 && Moji[end - 1] == ' ' && LastCharStart(std::string_view(Moji).substr(0, end)) == end - 1)
        --end;
    while (end >= 2) {
        const size_t last = LastCharStart(std::string_view(Moji).substr(0, end));
        if (last != end - 2 || Moji.compare(last, 2, kFullBlank) != 0) break;
        end = last;
    }
    back = Moji.substr(end);
    Moji.erase(end);
    if (!front.empty()) GM_LMDF(xe, ye, xs, ys, -length(front));
    if (!back.empty()) GM_LMDF(xs, ys, xe, ye, -length(back));
}

void TEXTPUTSUB(DBCB& cb, int16_t cmeth, int16_t layno, int16_t penno, double sx, double sy, double ex,
                double ey, double size, double ang, double Ritu, const std::string& Styl,
                std::string_view text, int16_t& RTN) {
    PKD_PUT(PKD_STRING, RTN);
    LAYNO_PUT(cb, layno, RTN);
    CLASSSEPPUT(PKD_STRING, RTN);
    PENNO_PUT(true, penno, RTN);
    COORD_PUT(10, 20, sx, sy, RTN);
    REAL_PUT(40, size, RTN);
    std::string escaped(text);
    OPENDWG_NO_AHO(DXFOBUFF_GETDWGFLAG(), escaped);
    // Code and text are two line writes: the text may use all 80 characters.
    std::string clean;
    DXF_FILE_WRITE("  1", RTN);
    DXF_FILE_WRITE(DXFVALUE(escaped, clean), RTN);
    REAL_PUT(50, RAD_TO_DEG(ang), RTN);
    switch (cmeth) {
        case TEXT_RIGHT:
            GRP6_PUT(72, 2, RTN);
            COORD_PUT(11, 21, ex, ey, RTN);
            break;
        case TEXT_CENTER:
            GRP6_PUT(72, 1, RTN);
            COORD_PUT(11, 21, (sx + ex) / 2, (sy + ey) / 2, RTN);
            break;
        case TEXT_LR:
            GRP6_PUT(72, 3, RTN);
            COORD_PUT(11, 21, ex, ey, RTN);
            break;
        case TEXT_FIT:
            GRP6_PUT(72, 5, RTN);
            COORD_PUT(11, 21, ex, ey, RTN);
            break;
        default:
            break;
    }
    REAL_PUT(41, Ritu, RTN);
    GRP_PUT(7, Styl, RTN);
    if (GCLASSSEPFLG) CLASSSEPPUT(PKD_STRING, RTN);
}

}  // namespace

bool KINTOUWARI(DBCB& cb, std::string_view text, int16_t font, double ang, double SIZ, double ratio,
                double sx, double sy, double ex, double ey, double tolerance) {
    const double natural = std::fabs(DB_GETSTRINGLENG(cb, font, ang, SIZ, ratio, text));
    return std::fabs(natural - std::hypot(ex - sx, ey - sy)) > tolerance;
}

void STR_SPACE_EDIT(DBCB& cb, int16_t font, double ang, double SIZ, double ratio, double& xs, double& ys,
                    double& xe, double& ye, std::string& Moji) {
    TrimBlanks(xs, ys, xe, ye, Moji,
               [&](std::string_view blanks) { return DB_GETSTRINGLENG(cb, font, ang, SIZ, ratio, blanks); });
}

bool OLDDWGCONVERTER() {
    std::string folder;
    DRIVETESTDIRECTORY(44, folder);
    const auto linux_folder = win::MapPath(folder);
    return win::FindProgram(linux_folder, "DWGSHIFTEX.EXE").empty() &&
           !win::FindProgram(linux_folder, "DWGSHIFT.EXE").empty();
}

void OPENDWG_NO_AHO(bool dwgflag, std::string& ioText) {
    if (ioText.find('^') == std::string::npos) {
        if (ioText.size() > 80) ioText.erase(LastCharStart(std::string_view(ioText).substr(0, 81)));
        return;
    }
    const bool older = dwgflag && OLDDWGCONVERTER();
    std::string out;
    out.reserve(ioText.size() * 2);
    for (size_t i = 0; i < ioText.size();) {
        const size_t n = CharLen(ioText, i);
        std::string_view unit(ioText.data() + i, n);
        const bool blank = unit.back() == '^' && (n == 1 || older);
        // A character and the blank it needs go in whole or not at all.
        if (out.size() + n + (blank ? 1 : 0) > 80) break;
        out.append(unit);
        if (blank) out.push_back(' ');
        i += n;
    }
    ioText = std::move(out);
}

void PKD_STRING_PUT(DBCB& cb, const shape_string& rec, std::string_view text, int16_t& RTN) {
    std::string Styl, Han, Zen;
    int8_t Haiti = 0, Kinto = 0;
    double Ritu = 1.0;
    GETFONTSTYLE(rec.font, Styl, Han, Zen, Haiti, Kinto, Ritu);
    double sx = rec.sx, sy = rec.sy, ex = rec.ex, ey = rec.ey, size = rec.size;
    if (ENTITY_MODE()) {
        COORD_TRANS(cb, rec.h.layno, sx, sy);
        COORD_TRANS(cb, rec.h.layno, ex, ey);
        LENGTH_TRANS(cb, rec.h.layno, size);
    }
    UPCASE(Han);
    double factor = Ritu;
    if (Han == "TXT" || Han == "MONOTXT") {
        factor = Ritu * rec.ratio * 0.835;
    } else if (Han == "ISOCP") {
        factor = Ritu * rec.ratio * 0.785;
    }
    double ang = 0;
    GM_LANG(sx, sy, ex, ey, ang);
    // Into [0, 2pi] in one step, whatever the record holds (a huge angle
    // would take forever by whole turns); for ordinary angles the result is
    // the same as taking whole turns off.
    double dir = std::isfinite(rec.dir) ? rec.dir : 0.0;
    if (dir > drfcnv::kTwoPi) {
        dir = std::fmod(dir, drfcnv::kTwoPi);
        if (dir == 0) dir = drfcnv::kTwoPi;
    }
    if (dir < 0) {
        dir = std::fmod(dir, drfcnv::kTwoPi);
        dir = dir < 0 ? dir + drfcnv::kTwoPi : 0.0;  // whole turns back give 0
    }
    // The test is made on the converted points: the tolerance, in the
    // draft's units, is converted with them.
    double tolerance = kSpreadTolerance;
    if (ENTITY_MODE()) LENGTH_TRANS(cb, rec.h.layno, tolerance);
    bool spread = KINTOUWARI(cb, text, rec.font, dir, size, rec.ratio, sx, sy, ex, ey, tolerance);
    // A text the host wrote spans its length as the host measures it, which
    // need not be its draft font's: a VXR file's MOJI of single-byte
    // characters in a font that draws them half wide spans twice its natural
    // length. Spanning either of the host's lengths, it is written whole too.
    Measure measure = Measure::Font;
    if (spread) {
        const double span = std::hypot(ex - sx, ey - sy);
        for (Measure m : {Measure::Host, Measure::HostHalf}) {
            if (std::fabs(HostLength(m, text, size, rec.ratio) - span) <= tolerance) {
                measure = m;
                spread = false;
                break;
            }
        }
    }
    const int16_t method = std::fabs(dir) > 1e-5 || spread ? Kinto : Haiti;
    if (method == TEXT_DIV) {
        double wang = 0;
        DB_STRINGARRANGEINIT(cb, rec.font, dir, size, rec.ratio, text, sx, sy, ex, ey, wang);
        bool full = false;
        std::string ch;
        double h = 0, w = 0, x = 0, y = 0;
        while (DB_STRINGARRANGERTN(cb, full, ch, h, w, x, y))
            TEXTPUTSUB(cb, TEXT_LEFT, rec.h.layno, rec.h.penno, x, y, x, y, size, wang, factor, Styl, ch,
                       RTN);
        return;
    }
    std::string moji(text);
    if (!spread && measure == Measure::Font)
        STR_SPACE_EDIT(cb, rec.font, dir, size, rec.ratio, sx, sy, ex, ey, moji);
    if (!spread && measure != Measure::Font)
        TrimBlanks(sx, sy, ex, ey, moji,
                   [&](std::string_view blanks) { return HostLength(measure, blanks, size, rec.ratio); });
    TEXTPUTSUB(cb, method, rec.h.layno, rec.h.penno, sx, sy, ex, ey, size, ang, factor, Styl, moji, RTN);
}
