// Device contexts and GDI objects: handle tables, DC state with save/restore,
// the call record, coordinate mapping, and rasterising into the DC's pixels.
// Only the GUI thread draws; the tables are not locked.
#include "gdi/dc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>

#include "gdi/text.h"
#include "postscript.h"
#include "win/files.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winspool.h"

namespace gdi {

namespace {

// One GDI object of any kind; only the members that match `type` mean anything. DeleteObject
// refuses while `selected` is above zero, so an object cannot vanish from under a DC that holds
// it.
struct Object {
    DWORD type = 0;  // OBJ_PEN ...
    bool stock = false;
    int selected = 0;  // DCs that have it selected
    LOGPEN pen{};
    LOGBRUSH brush{};
    LOGFONT font{};
    std::shared_ptr<Raster> pixels;  // bitmaps
    // Only the depth reported back (GetObject, DibFromBitmap); the raster itself keeps full
    // colours whatever this says.
    int bits = 24;                   // bitmap depth as created
    std::vector<RGBQUAD> colors;     // bitmap colour table as created from a DIB
    std::vector<PALETTEENTRY> palette;
};

// Everything SaveDC copies and RestoreDC brings back: the selected objects, colours, modes, the
// mapping and the clip. Every handle held here is counted in its Object's `selected`.
struct State {
    HGDIOBJ pen = nullptr, brush = nullptr, font = nullptr, bitmap = nullptr, palette = nullptr;
    COLORREF text = RGB(0, 0, 0), bk = RGB(255, 255, 255);
    int bk_mode = OPAQUE, rop2 = R2_COPYPEN, map_mode = MM_TEXT;
    UINT align = TA_LEFT | TA_TOP;
    int graphics_mode = GM_COMPATIBLE;
    XFORM xform{1, 0, 0, 1, 0, 0};
    POINT pos{0, 0}, win_org{0, 0}, vp_org{0, 0};
    // Both extents start at 1x1, so switching to a scaled mode without setting them maps one unit
    // to one pixel.
    SIZE win_ext{1, 1}, vp_ext{1, 1};
    // Where a metafile's picture is placed while it plays into a bounds
    // rectangle: the last step from page space to the device (identity
    // otherwise). The picture's own mapping records act before it.
    XFORM place{1, 0, 0, 1, 0, 0};
    bool has_clip = false;
    // Kept in device pixels without the DC's origin; ClipRect adds the origin when drawing.
    // Without has_clip, only the target's bounds limit drawing.
    RECT clip{0, 0, 0, 0};  // device pixels relative to the DC's origin
};

// A device context. `kind` picks the pixels it draws into (Target), and a null target makes it
// record only. Each drawing call is appended to `calls`, and to the caller's `log` and `sink` when
// they are set (RecordCall).
struct Dc {
    DcKind kind = DcKind::Screen;
    // Screen and window DCs draw into this shared raster, limited to the `size` rectangle at
    // `origin`; other kinds ignore it.
    Raster* surface = nullptr;
    POINT origin{0, 0};
    SIZE size{0, 0};
    CallLog* log = nullptr;
    CallLog calls;
    CallSink sink;
    State st;
    // SaveDC stack: save level n is saved[n-1].
    std::vector<State> saved;
    std::unique_ptr<Raster> page;  // printer: the page being drawn
    // A copy of each page taken at EndPage; AbortDoc clears them.
    std::vector<Raster> pages;
    bool in_doc = false;
    SIZE page_px{0, 0};              // printer: its page in device pixels
    std::unique_ptr<PsDocument> ps;  // printer with an output file: its PostScript
    std::filesystem::path ps_path;
};

// The handle tables. A handle is its map key cast to a pointer. Objects and DCs are numbered from
// separate starting points, each stepping by 8, and ids are never reused because the counters only
// grow.
struct Tables {
    std::map<uintptr_t, Object> objects;
    std::map<uintptr_t, std::unique_ptr<Dc>> dcs;
    uintptr_t next_object = 0x4000;
    uintptr_t next_dc = 0x800000;
    // Indexed by stock object number; slot 9 holds the 1x1 bitmap of a new memory DC, which
    // GetStockObject never hands out.
    HGDIOBJ stock[18] = {};
    // Page size for printer DCs made from now on, in device pixels. At 96 pixels an inch this is
    // about 210 by 297 mm.
    SIZE printer_page{794, 1123};
    Tables();
    HGDIOBJ Add(Object o) {
        const uintptr_t id = next_object;
        next_object += 8;
        objects.emplace(id, std::move(o));
        return reinterpret_cast<HGDIOBJ>(id);
    }
};

// Built on first use; building it also makes the stock objects.
Tables& T() {
    static Tables t;
    return t;
}

// Null for a handle never made or already deleted, so every caller tests before use.
Object* Obj(HGDIOBJ h) {
    auto& m = T().objects;
    auto it = m.find(reinterpret_cast<uintptr_t>(h));
    return it == m.end() ? nullptr : &it->second;
}

Dc* D(HDC h) {
    auto& m = T().dcs;
    auto it = m.find(reinterpret_cast<uintptr_t>(h));
    return it == m.end() ? nullptr : it->second.get();
}

// The colour is masked to 24 bits so that a COLORREF's top byte never reaches drawing.
Object MakePen(int style, int width, COLORREF c) {
    Object o;
    o.type = OBJ_PEN;
    o.pen = LOGPEN{static_cast<UINT>(style), POINT{width, 0}, c & 0xFFFFFF};
    return o;
}
Object MakeBrush(UINT style, COLORREF c, uintptr_t hatch = 0) {
    Object o;
    o.type = OBJ_BRUSH;
    o.brush = LOGBRUSH{style, c & 0xFFFFFF, hatch};
    return o;
}
// The LOGFONT starts zeroed and at most LF_FACESIZE-1 bytes are copied, so the face always ends in
// a terminator.
Object MakeFont(int height, const char* face) {
    Object o;
    o.type = OBJ_FONT;
    o.font.lfHeight = height;
    o.font.lfWeight = FW_NORMAL;
    o.font.lfCharSet = SHIFTJIS_CHARSET;
    std::strncpy(o.font.lfFaceName, face, LF_FACESIZE - 1);
    return o;
}
// The pixels start black; `bits` only records the requested depth.
Object MakeBitmap(int w, int h, int bits) {
    Object o;
    o.type = OBJ_BITMAP;
    o.pixels = std::make_shared<Raster>(w, h, RGB(0, 0, 0));
    o.bits = bits;
    return o;
}

// Marking each of these stock makes DeleteObject refuse them and keeps LiveObjectCount from
// counting them.
Tables::Tables() {
    auto stock_of = [&](int i, Object o) {
        o.stock = true;
        stock[i] = Add(std::move(o));
    };
    stock_of(WHITE_BRUSH, MakeBrush(BS_SOLID, RGB(255, 255, 255)));
    stock_of(LTGRAY_BRUSH, MakeBrush(BS_SOLID, RGB(192, 192, 192)));
    stock_of(GRAY_BRUSH, MakeBrush(BS_SOLID, RGB(128, 128, 128)));
    stock_of(DKGRAY_BRUSH, MakeBrush(BS_SOLID, RGB(64, 64, 64)));
    stock_of(BLACK_BRUSH, MakeBrush(BS_SOLID, RGB(0, 0, 0)));
    stock_of(NULL_BRUSH, MakeBrush(BS_NULL, 0));
    stock_of(WHITE_PEN, MakePen(PS_SOLID, 1, RGB(255, 255, 255)));
    stock_of(BLACK_PEN, MakePen(PS_SOLID, 1, RGB(0, 0, 0)));
    stock_of(NULL_PEN, MakePen(PS_NULL, 1, 0));
    // Every stock font is the "System" face at height 16, except DEFAULT_GUI_FONT at 12.
    for (int i : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT, SYSTEM_FIXED_FONT,
                  DEFAULT_GUI_FONT})
        stock_of(i, MakeFont(i == DEFAULT_GUI_FONT ? 12 : 16, "System"));
    Object pal;
    pal.type = OBJ_PAL;
    // The 16 entries of the default palette, in index order.
    const BYTE base[16][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
                              {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
                              {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    for (auto& c : base) pal.palette.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    stock_of(DEFAULT_PALETTE, std::move(pal));
    Object bmp = MakeBitmap(1, 1, 1);
    stock_of(9, std::move(bmp));  // the 1x1 monochrome bitmap of a new memory DC (no stock index of its own)
}

// The external log and the sink receive copies; the DC's own list takes the moved value last.
void RecordCall(Dc& d, Call c) {
    if (d.log) d.log->push_back(c);
    if (d.sink) d.sink(c);
    d.calls.push_back(std::move(c));
}

void RecordArgs(Dc& d, const char* name, std::vector<long long> args, std::string_view text = {}) {
    RecordCall(d, Call{name, std::move(args), std::string(text), {}});
}

void Record(Dc& d, const char* name, std::initializer_list<long long> args, std::string_view text = {}) {
    RecordArgs(d, name, std::vector<long long>(args), text);
}

long long H(const void* p) { return static_cast<long long>(reinterpret_cast<uintptr_t>(p)); }

// A memory DC draws into its selected bitmap, a printer into its current page, and the others into
// the shared surface. Null means the DC only records.
Raster* Target(Dc& d) {
    switch (d.kind) {
    case DcKind::Memory: {
        Object* o = Obj(d.st.bitmap);
        return o && o->pixels ? o->pixels.get() : nullptr;
    }
    case DcKind::Printer:
        return d.page.get();
    default:
        return d.surface;
    }
}

// In surface pixels. A screen or window DC covers its own rectangle of a raster it shares; other
// kinds cover their whole raster from (0,0).
RECT Bounds(Dc& d) {
    Raster* r = Target(d);
    if (!r) return RECT{0, 0, 0, 0};
    if (d.kind == DcKind::Window || d.kind == DcKind::Screen)
        return RECT{d.origin.x, d.origin.y, d.origin.x + d.size.cx, d.origin.y + d.size.cy};
    return RECT{0, 0, r->width(), r->height()};
}

// The clip is stored without the DC's origin, so the origin is added before intersecting. With
// origin (100,50) and clip (0,0,10,10) the result is (100,50,110,60) inside the bounds. An empty
// intersection is collapsed to zero width or height rather than left inverted.
RECT ClipRect(Dc& d) {
    RECT b = Bounds(d);
    if (d.st.has_clip) {
        b.left = std::max<LONG>(b.left, d.st.clip.left + d.origin.x);
        b.top = std::max<LONG>(b.top, d.st.clip.top + d.origin.y);
        b.right = std::min<LONG>(b.right, d.st.clip.right + d.origin.x);
        b.bottom = std::min<LONG>(b.bottom, d.st.clip.bottom + d.origin.y);
    }
    if (b.right < b.left) b.right = b.left;
    if (b.bottom < b.top) b.bottom = b.top;
    return b;
}

// Only these two modes use the extents; every other mapping mode maps one unit to one pixel here.
bool Scaled(const State& s) { return s.map_mode == MM_ISOTROPIC || s.map_mode == MM_ANISOTROPIC; }

// Device coordinates are kept within +-(2^30 - 1): far outside any picture,
// clear of overflow when origins and sizes are added, and the difference or
// the sum of any two (a box's width, its centre) still fits an int.
constexpr long long kDevLimit = (1LL << 30) - 1;
// Every device coordinate passes through here, so the later sums of origins and sizes stay within
// an int.
LONG Clamp(long long v) { return static_cast<LONG>(std::clamp<long long>(v, -kDevLimit, kDevLimit)); }

bool IsIdentity(const XFORM& m) {
    return m.eM11 == 1 && m.eM12 == 0 && m.eM21 == 0 && m.eM22 == 1 && m.eDx == 0 && m.eDy == 0;
}
// The world transform is in force only in the advanced graphics mode.
bool Transformed(const State& s) { return s.graphics_mode == GM_ADVANCED && !IsIdentity(s.xform); }
bool Placed(const State& s) { return !IsIdentity(s.place); }
// A transform that turns or shears: upright boxes stop being upright.
bool Skewed(const State& s) {
    // The placement counts in either graphics mode; the world transform counts only in the
    // advanced mode (Transformed).
    return (Transformed(s) && (s.xform.eM12 != 0 || s.xform.eM21 != 0)) || s.place.eM12 != 0 ||
           s.place.eM21 != 0;
}

// NaN becomes 0; other values are clamped first and then rounded half away from zero.
LONG ClampReal(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<LONG>(std::lround(std::clamp(v, -double(kDevLimit), double(kDevLimit))));
}

// Logical to device coordinates through the world transform and the
// placement (in real numbers, so that scaled figures keep their fractions
// until the end). Outside the advanced mode the world transform is identity.
POINT TransformedToDc(const State& s, double x, double y) {
    // The steps run in a fixed order: world transform, minus the window origin, scale by viewport
    // over window extent, plus the viewport origin, then the placement. In MM_ANISOTROPIC with
    // window origin (10,0), window extent 100 and viewport extent 200, x = 60 gives
    // (60-10)*200/100 = 100.
    const XFORM& m = s.xform;
    double dx = x * m.eM11 + y * m.eM21 + m.eDx - s.win_org.x;
    double dy = x * m.eM12 + y * m.eM22 + m.eDy - s.win_org.y;
    // A zero window extent skips the scaling rather than divide by zero.
    if (Scaled(s) && s.win_ext.cx != 0 && s.win_ext.cy != 0) {
        dx = dx * s.vp_ext.cx / s.win_ext.cx;
        dy = dy * s.vp_ext.cy / s.win_ext.cy;
    }
    dx += s.vp_org.x;
    dy += s.vp_org.y;
    const XFORM& p = s.place;
    return POINT{ClampReal(dx * p.eM11 + dy * p.eM21 + p.eDx), ClampReal(dx * p.eM12 + dy * p.eM22 + p.eDy)};
}

// Logical to device coordinates relative to the DC's origin.
POINT LogicalToDc(const State& s, long long x, long long y) {
    // The integer path is used when neither transform is in force. Its division truncates toward
    // zero: dx = 5 with viewport extent 1 over window extent 2 gives 2. The result is relative to
    // the DC's origin; Dev adds the origin.
    if (Transformed(s) || Placed(s)) return TransformedToDc(s, static_cast<double>(x), static_cast<double>(y));
    long long dx = x - s.win_org.x, dy = y - s.win_org.y;
    if (Scaled(s) && s.win_ext.cx != 0 && s.win_ext.cy != 0) {
        // The differences and the products are in 64 bits, so an int extent times a clamped
        // coordinate cannot overflow.
        dx = dx * s.vp_ext.cx / s.win_ext.cx;
        dy = dy * s.vp_ext.cy / s.win_ext.cy;
    }
    return POINT{Clamp(dx + s.vp_org.x), Clamp(dy + s.vp_org.y)};
}

// Logical point to absolute pixels in the target raster: LogicalToDc plus the DC's origin, clamped
// again.
POINT Dev(Dc& d, long long x, long long y) {
    POINT p = LogicalToDc(d.st, x, y);
    return POINT{Clamp(static_cast<long long>(p.x) + d.origin.x), Clamp(static_cast<long long>(p.y) + d.origin.y)};
}

// A logical point with fractions (points of curves) in device pixels.
POINT DevReal(Dc& d, double x, double y) {
    // With no transform in force, the point is rounded to whole logical units first and then
    // mapped by the integer path.
    const POINT p = Transformed(d.st) || Placed(d.st) ? TransformedToDc(d.st, x, y)
                                                      : LogicalToDc(d.st, ClampReal(x), ClampReal(y));
    return POINT{Clamp(static_cast<long long>(p.x) + d.origin.x), Clamp(static_cast<long long>(p.y) + d.origin.y)};
}

// Normalised so that left <= right and top <= bottom, even when a negative extent flips an axis.
RECT DevRect(Dc& d, int l, int t, int r, int b) {
    const POINT a = Dev(d, l, t), c = Dev(d, r, b);
    return RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
}

const LOGPEN* Pen(Dc& d) {
    Object* o = Obj(d.st.pen);
    return o ? &o->pen : nullptr;
}
const LOGBRUSH* Brush(Dc& d) {
    Object* o = Obj(d.st.brush);
    return o ? &o->brush : nullptr;
}
// Falls back to the stock system font when the selected handle is not found.
const LOGFONT& Font(Dc& d) {
    Object* o = Obj(d.st.font);
    return o ? o->font : Obj(T().stock[SYSTEM_FONT])->font;
}
bool PenVisible(Dc& d) {
    const LOGPEN* p = Pen(d);
    return p && p->lopnStyle != PS_NULL;
}
bool BrushVisible(Dc& d) {
    const LOGBRUSH* b = Brush(d);
    return b && b->lbStyle != BS_NULL;
}

// Draws with the pen's colour, width and style. `closed` adds the segment from the last point back
// to the first; fewer than two points, or a null pen, draws nothing.
void Outline(Dc& d, Painter& p, const std::vector<POINT>& pts, bool closed) {
    if (!PenVisible(d) || pts.size() < 2) return;
    const LOGPEN* pen = Pen(d);
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        p.Line(pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y, pen->lopnColor, pen->lopnWidth.x,
               static_cast<int>(pen->lopnStyle));
    if (closed)
        p.Line(pts.back().x, pts.back().y, pts[0].x, pts[0].y, pen->lopnColor, pen->lopnWidth.x,
               static_cast<int>(pen->lopnStyle));
}

// A new DC starts with the stock black pen, white brush, system font and default palette, and a
// memory DC also gets the 1x1 bitmap. Each of these is counted as selected, which DeleteDC undoes.
HDC AddDc(std::unique_ptr<Dc> dc) {
    Tables& t = T();
    dc->st.pen = t.stock[BLACK_PEN];
    dc->st.brush = t.stock[WHITE_BRUSH];
    dc->st.font = t.stock[SYSTEM_FONT];
    dc->st.palette = t.stock[DEFAULT_PALETTE];
    if (dc->kind == DcKind::Memory) dc->st.bitmap = t.stock[9];
    for (HGDIOBJ h : {dc->st.pen, dc->st.brush, dc->st.font, dc->st.palette, dc->st.bitmap})
        if (Object* o = Obj(h)) ++o->selected;
    const uintptr_t id = t.next_dc;
    t.next_dc += 8;
    t.dcs.emplace(id, std::move(dc));
    return reinterpret_cast<HDC>(id);
}

// Works bitwise on the whole COLORREF, so a negation sets the top byte; Blit masks the result to
// 24 bits. Any other rop acts as SRCCOPY.
COLORREF Ternary(DWORD rop, COLORREF s, COLORREF d, COLORREF pat) {
    switch (rop) {
    case SRCCOPY: return s;
    case SRCPAINT: return s | d;
    case SRCAND: return s & d;
    case SRCINVERT: return s ^ d;
    case SRCERASE: return s & ~d;
    case NOTSRCCOPY: return ~s;
    case NOTSRCERASE: return ~(s | d);
    case MERGEPAINT: return ~s | d;
    case PATCOPY: return pat;
    case PATINVERT: return pat ^ d;
    case DSTINVERT: return ~d;
    case BLACKNESS: return 0;
    case WHITENESS: return 0xFFFFFF;
    default: return s;
    }
}

// For these operations Blit never calls the source, and neither StretchBlt nor PatBlt needs a
// source DC.
bool UsesSource(DWORD rop) {
    return rop != PATCOPY && rop != PATINVERT && rop != DSTINVERT && rop != BLACKNESS && rop != WHITENESS;
}

// Copies a source picture (a function of source pixel coordinates) into the
// destination rectangle with a raster operation, scaling by nearest pixel.
template <typename Src>
void Blit(Dc& d, int x, int y, int w, int h, int sw, int sh, DWORD rop, Src src) {
    // A negative w or h is taken by its absolute value; the area still starts at (x,y). Source
    // pixel = xx*sw/aw, so with aw = 4 and sw = 2, destination columns 0-3 read source columns 0,
    // 0, 1, 1.
    Raster* r = Target(d);
    if (!r || w == 0 || h == 0) return;
    Painter p(*r, ClipRect(d));
    const POINT o = Dev(d, x, y);
    // The pattern is the brush colour, or white with a null brush.
    const COLORREF pat = BrushVisible(d) ? Brush(d)->lbColor : RGB(255, 255, 255);
    const int aw = std::abs(w), ah = std::abs(h);
    // Only destination pixels inside the clip are visited.
    const RECT& cl = p.clip();
    // Turns the clip's edges into offsets from the blit origin, held within [0, extent], so the
    // loops never leave the clip.
    auto span = [](long long lo, long long hi, long long origin, int extent, int& from, int& to) {
        from = static_cast<int>(std::clamp<long long>(lo - origin, 0, extent));
        to = static_cast<int>(std::clamp<long long>(hi - origin, 0, extent));
    };
    int y_from, y_to, x_from, x_to;
    span(cl.top, cl.bottom, o.y, ah, y_from, y_to);
    span(cl.left, cl.right, o.x, aw, x_from, x_to);
    for (int yy = y_from; yy < y_to; ++yy) {
        for (int xx = x_from; xx < x_to; ++xx) {
            const int dx = o.x + xx, dy = o.y + yy;
            const COLORREF dst = r->Get(dx, dy);
            // A destination pixel outside the raster, or a source pixel outside its picture, is
            // skipped rather than drawn.
            if (dst == CLR_INVALID) continue;
            COLORREF s = 0;
            if (UsesSource(rop)) {
                s = src(static_cast<int>(static_cast<long long>(xx) * sw / aw),
                        static_cast<int>(static_cast<long long>(yy) * sh / ah));
                if (s == CLR_INVALID) continue;
            }
            p.PlotCopy(dx, dy, Ternary(rop, s, dst, pat) & 0xFFFFFF);
        }
    }
}

// A DIB described by a BITMAPINFO and its bits, after the same checks as a file.
bool DibFromInfo(const BITMAPINFO* info, const void* bits, Dib& out) {
    // CheckBitmapInfo returns the number of colour-table entries, or a negative value when the
    // header is refused. `bits` must hold stride * height bytes.
    if (!info || !bits) return false;
    const int ncolors = CheckBitmapInfo(info->bmiHeader);
    if (ncolors < 0) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    std::vector<RGBQUAD> palette(info->bmiColors, info->bmiColors + ncolors);
    if (!out.Create(h.biWidth, height, h.biBitCount, palette)) return false;
    const size_t stride = out.stride();
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int row = 0; row < height; ++row) {
        // Rows are copied in stored order for a bottom-up DIB. For a top-down one (negative
        // height), row 0 of `out` comes from the last source row.
        const int from = h.biHeight < 0 ? height - 1 - row : row;
        std::memcpy(out.data.data() + stride * row, src + stride * from, stride);
    }
    return true;
}

}  // namespace

// Produces name(args,reals,"text"). For example TextOut at (1,2) with "hi" gives
// TextOut(1,2,"hi"). Reals use to_chars' shortest form. The three text calls always carry their
// quoted text, even when it is empty.
std::string Call::ToString() const {
    std::string s = name + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) s += ",";
        s += std::to_string(args[i]);
    }
    for (size_t i = 0; i < reals.size(); ++i) {
        if (i || !args.empty()) s += ",";
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, reals[i]);
        s.append(buf, r.ptr);
    }
    if (!text.empty() || name == "TextOut" || name == "ExtTextOut" || name == "DrawText") {
        if (!args.empty()) s += ",";
        s += "\"" + text + "\"";
    }
    return s + ")";
}

// A printer DC gets a blank page at the table's current page size.
HDC MakeDC(DcKind kind, Raster* surface, POINT origin, SIZE size, CallLog* log) {
    auto dc = std::make_unique<Dc>();
    dc->kind = kind;
    dc->surface = surface;
    dc->origin = origin;
    dc->size = size;
    dc->log = log;
    if (kind == DcKind::Printer) {
        dc->page_px = T().printer_page;
        dc->page = std::make_unique<Raster>(dc->page_px.cx, dc->page_px.cy);
    }
    return AddDc(std::move(dc));
}

// An unknown handle gets one shared empty log.
const CallLog& RecordedCalls(HDC h) {
    static const CallLog empty;
    Dc* d = D(h);
    return d ? d->calls : empty;
}
void ClearRecordedCalls(HDC h) {
    if (Dc* d = D(h)) d->calls.clear();
}
const Raster* DcPixels(HDC h) {
    Dc* d = D(h);
    return d ? Target(*d) : nullptr;
}
// Returns copies, so later drawing does not change them.
std::vector<Raster> PrinterPages(HDC h) {
    Dc* d = D(h);
    return d ? d->pages : std::vector<Raster>{};
}
// Sizes that are not positive or exceed 2^26 pixels are ignored. Only printer DCs made afterwards
// use the new size.
void SetPrinterPageSize(int width, int height) {
    if (width > 0 && height > 0 && static_cast<long long>(width) * height <= (1LL << 26))
        T().printer_page = SIZE{width, height};
}

// The depth and colour table are kept so that DibFromBitmap can return the bitmap in the format it
// was made from.
HBITMAP BitmapFromDib(const Dib& dib) {
    if (dib.width <= 0 || dib.height <= 0) return nullptr;
    Object o;
    o.type = OBJ_BITMAP;
    o.pixels = std::make_shared<Raster>(dib.ToRaster());
    o.bits = dib.bits;
    o.colors = dib.colors;
    return static_cast<HBITMAP>(T().Add(std::move(o)));
}

// A 1-bit request for a bitmap without a colour table gets a black-then-white table.
Dib DibFromBitmap(HBITMAP bitmap, int bits) {
    Object* o = Obj(bitmap);
    if (!o || o->type != OBJ_BITMAP || !o->pixels) return Dib{};
    std::vector<RGBQUAD> palette = o->colors;
    if (bits < 24 && palette.empty() && bits == 1) palette = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    return DibFromRaster(*o->pixels, bits, palette);
}

const Raster* BitmapPixels(HBITMAP bitmap) {
    Object* o = Obj(bitmap);
    return o && o->type == OBJ_BITMAP ? o->pixels.get() : nullptr;
}

void SetCallSink(HDC dc, CallSink sink) {
    if (Dc* d = D(dc)) d->sink = std::move(sink);
}

const LOGFONT* FontOf(HFONT font) {
    Object* o = Obj(font);
    return o && o->type == OBJ_FONT ? &o->font : nullptr;
}

// Stock objects, the system colour brushes among them, are not counted.
int LiveObjectCount() {
    int n = 0;
    for (auto& [_, o] : T().objects) n += o.stock ? 0 : 1;
    return n;
}
int LiveDcCount() { return static_cast<int>(T().dcs.size()); }

}  // namespace gdi

using namespace gdi;

// ---- device contexts --------------------------------------------------------

namespace gdi {
bool PrinterRefusesDC(const char* name);
}

namespace {
// The paper of a device mode in tenths of a millimetre (width, length), or
// nothing when it names none; landscape turns it.
std::optional<std::pair<int, int>> Paper(const DEVMODE* dm) {
    // Both size fields must be marked and positive. dmOrientation 2 swaps them: A4 portrait, 2100
    // by 2970 tenths of a millimetre, becomes 2970 by 2100 in landscape.
    if (!dm || !(dm->dmFields & DM_PAPERWIDTH) || !(dm->dmFields & DM_PAPERLENGTH) || dm->dmPaperWidth <= 0 ||
        dm->dmPaperLength <= 0)
        return std::nullopt;
    int w = dm->dmPaperWidth, l = dm->dmPaperLength;
    if ((dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == 2) std::swap(w, l);
    return std::make_pair(w, l);
}
}  // namespace

// Only "DISPLAY" gives a screen DC; any other driver, or none, gives a printer DC. Only "WINSPOOL"
// reads the device mode and the output name.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devmode) {
    const bool display = driver && sjis::EqualsNoCase(driver, "DISPLAY");
    const bool spooler = driver && sjis::EqualsNoCase(driver, "WINSPOOL");
    // A printer of the spooler's table may be set to refuse its DC.
    if (spooler && gdi::PrinterRefusesDC(device)) return nullptr;
    HDC h = MakeDC(display ? DcKind::Screen : DcKind::Printer, nullptr, POINT{0, 0}, SIZE{0, 0});
    Dc& d = *D(h);
    Record(d, "CreateDC", {},
           std::string(driver ? driver : "") + "|" + (device ? device : "") + "|" + (output ? output : ""));
    if (spooler) {
        // The page at the DC's 96 pixels an inch from the paper of the device
        // mode; without one, the printer page size set for all printer DCs.
        double wpt = d.page_px.cx * 0.75, lpt = d.page_px.cy * 0.75;
        if (const auto paper = Paper(devmode)) {
            const auto [w, l] = *paper;
            // Tenths of a millimetre to 96-dpi pixels, rounded to nearest by the +127. 2100 gives
            // (201600+127)/254 = 794, and 2970 gives 1123. A size that rounds to 0 is raised to 1.
            d.page_px = SIZE{std::max(1, (w * 96 + 127) / 254), std::max(1, (l * 96 + 127) / 254)};
            d.page = std::make_unique<Raster>(d.page_px.cx, d.page_px.cy);
            wpt = w * 72.0 / 254.0;
            lpt = l * 72.0 / 254.0;
        }
        // PostScript is produced only for a non-empty output name. The name is mapped to a host
        // path; the file is written at EndDoc.
        if (output && *output) {
            d.ps = std::make_unique<PsDocument>(wpt, lpt, d.page_px);
            d.ps_path = win::MapPath(output);
        }
    }
    return h;
}

HDC CreateIC(LPCSTR driver, LPCSTR device, LPCSTR output, const DEVMODE* devmode) {
    return CreateDC(driver, device, output, devmode);
}

// Always a fresh memory DC; the given DC is not consulted.
HDC CreateCompatibleDC(HDC) { return MakeDC(DcKind::Memory, nullptr, POINT{0, 0}, SIZE{0, 0}); }

// Releases the selection counts so that the objects can then be deleted; the objects themselves
// are kept.
BOOL DeleteDC(HDC h) {
    Dc* d = D(h);
    if (!d) return FALSE;
    for (HGDIOBJ o : {d->st.pen, d->st.brush, d->st.font, d->st.palette, d->st.bitmap})
        if (Object* ob = Obj(o); ob && ob->selected > 0) --ob->selected;
    T().dcs.erase(reinterpret_cast<uintptr_t>(h));
    return TRUE;
}

// Returns the new depth, 1 for the first save.
int SaveDC(HDC h) {
    Dc* d = D(h);
    if (!d) return 0;
    d->saved.push_back(d->st);
    Record(*d, "SaveDC", {});
    return static_cast<int>(d->saved.size());
}

BOOL RestoreDC(HDC h, int saved) {
    Dc* d = D(h);
    if (!d) return FALSE;
    const int n = static_cast<int>(d->saved.size());
    // A negative number counts back from the newest save. With three saves, -1 is level 3 and -3
    // is level 1; 0, or anything past the stack, fails. The chosen level and every later one are
    // popped.
    const int level = saved < 0 ? n + 1 + saved : saved;
    if (level < 1 || level > n) return FALSE;
    Record(*d, "RestoreDC", {saved});
    // Keep the selection counts right: the restored state's objects are the ones selected now.
    for (HGDIOBJ o : {d->st.pen, d->st.brush, d->st.font, d->st.palette, d->st.bitmap})
        if (Object* ob = Obj(o); ob && ob->selected > 0) --ob->selected;
    d->st = d->saved[level - 1];
    d->saved.resize(level - 1);
    for (HGDIOBJ o : {d->st.pen, d->st.brush, d->st.font, d->st.palette, d->st.bitmap})
        if (Object* ob = Obj(o)) ++ob->selected;
    return TRUE;
}

// A printer DC reports its page size and any other DC the screen metrics, all at 96 pixels an
// inch.
int GetDeviceCaps(HDC h, int index) {
    Dc* d = D(h);
    if (!d) return 0;
    int w, hgt;
    if (d->kind == DcKind::Printer) {
        w = d->page_px.cx;
        hgt = d->page_px.cy;
    } else {
        const win::ScreenMetrics m = win::GetScreenMetrics();
        w = m.width;
        hgt = m.height;
    }
    switch (index) {
    case HORZRES: case PHYSICALWIDTH: return w;
    case VERTRES: case PHYSICALHEIGHT: return hgt;
    // Millimetres from pixels at 96 per inch, rounded by MulDiv: 794 pixels gives 210.
    case HORZSIZE: return MulDiv(w, 254, 960);
    case VERTSIZE: return MulDiv(hgt, 254, 960);
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case SIZEPALETTE: return 0;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    case TECHNOLOGY: return d->kind == DcKind::Printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case DRIVERVERSION: return 0x400;
    default: return 0;
    }
}

// Only a printer DC that is not already inside a document can start one.
int StartDoc(HDC h, const DOCINFO* info) {
    Dc* d = D(h);
    if (!d || d->kind != DcKind::Printer || d->in_doc) return 0;
    d->in_doc = true;
    Record(*d, "StartDoc", {}, info && info->lpszDocName ? info->lpszDocName : "");
    return 1;
}
// The DC kind is not checked, because only StartDoc sets in_doc and it accepts printers only.
int EndDoc(HDC h) {
    Dc* d = D(h);
    if (!d || !d->in_doc) return 0;
    d->in_doc = false;
    Record(*d, "EndDoc", {});
    if (d->ps) {
        // The printer's output file: the document's PostScript, whole or not at all.
        const std::string doc = d->ps->Finish();
        std::ofstream f(d->ps_path, std::ios::binary | std::ios::trunc);
        f.write(doc.data(), static_cast<std::streamsize>(doc.size()));
        f.close();
        // On a failed write the partial file is removed. The document is still over and its EndDoc
        // already recorded.
        if (!f) {
            std::error_code ec;
            std::filesystem::remove(d->ps_path, ec);
            return SP_ERROR;
        }
    }
    return 1;
}
// Discards the finished pages. EndDoc now returns 0, so no output file is written for this
// document.
int AbortDoc(HDC h) {
    Dc* d = D(h);
    if (!d || !d->in_doc) return 0;
    d->in_doc = false;
    d->pages.clear();
    Record(*d, "AbortDoc", {});
    return 1;
}
// Does not require StartDoc. It replaces the page with a blank one, dropping anything drawn since
// the last EndPage.
int StartPage(HDC h) {
    Dc* d = D(h);
    if (!d || d->kind != DcKind::Printer) return 0;
    d->page = std::make_unique<Raster>(d->page_px.cx, d->page_px.cy);
    if (d->ps) d->ps->StartPage();
    Record(*d, "StartPage", {});
    return 1;
}
int EndPage(HDC h) {
    Dc* d = D(h);
    // The page stays current after its copy is taken, so drawing before the next StartPage still
    // lands on it.
    if (!d || d->kind != DcKind::Printer || !d->page) return 0;
    d->pages.push_back(*d->page);
    if (d->ps) d->ps->EndPage();
    Record(*d, "EndPage", {});
    return 1;
}

// ---- objects ----------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
    // Slot 9 belongs to the memory DC's default bitmap and is refused here.
    if (index < 0 || index > DEFAULT_GUI_FONT || index == 9) return nullptr;
    return T().stock[index];
}

// Moves one selection count from the old object to the new one; reselecting the current object
// leaves its count unchanged. Palettes are refused here. Returns the old handle, which may be
// null.
HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
    Dc* d = D(h);
    Object* o = Obj(obj);
    if (!d || !o) return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (o->type) {
    case OBJ_PEN: slot = &d->st.pen; break;
    case OBJ_BRUSH: slot = &d->st.brush; break;
    case OBJ_FONT: slot = &d->st.font; break;
    case OBJ_BITMAP:
        if (d->kind != DcKind::Memory) return nullptr;
        // A non-stock bitmap already selected in another memory DC is refused, so that one
        // bitmap's pixels have one drawer.
        if (o->selected > 0 && d->st.bitmap != obj && !o->stock) return nullptr;  // one DC at a time
        slot = &d->st.bitmap;
        break;
    default: return nullptr;  // palettes go through SelectPalette
    }
    HGDIOBJ old = *slot;
    if (Object* prev = Obj(old); prev && prev->selected > 0) --prev->selected;
    *slot = obj;
    ++o->selected;
    Record(*d, "SelectObject", {H(obj), static_cast<long long>(o->type)});
    return old;
}

// Fails for stock objects and for objects selected in any DC. Afterwards the handle is unknown to
// every lookup.
BOOL DeleteObject(HGDIOBJ obj) {
    Object* o = Obj(obj);
    if (!o || o->stock || o->selected > 0) return FALSE;
    T().objects.erase(reinterpret_cast<uintptr_t>(obj));
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ obj) {
    if (Object* o = Obj(obj)) return o->type;
    // An object handle is looked up first, then a DC handle.
    if (Dc* d = D(static_cast<HDC>(obj))) return d->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

// With a null `out` the size needed is returned; a buffer too small gets 0 and nothing copied.
int GetObject(HGDIOBJ obj, int size, void* out) {
    Object* o = Obj(obj);
    if (!o || size < 0) return 0;
    auto copy = [&](const void* src, int n) {
        if (!out) return n;
        if (size < n) return 0;
        std::memcpy(out, src, static_cast<size_t>(n));
        return n;
    };
    switch (o->type) {
    case OBJ_PEN: return copy(&o->pen, sizeof(LOGPEN));
    case OBJ_BRUSH: return copy(&o->brush, sizeof(LOGBRUSH));
    case OBJ_FONT: return copy(&o->font, sizeof(LOGFONT));
    case OBJ_BITMAP: {
        // Row bytes are padded to 16 bits: 10 pixels take 2 bytes at depth 1 and (240+15)/16*2 =
        // 30 bytes at depth 24.
        BITMAP b{0, o->pixels->width(), o->pixels->height(),
                 static_cast<LONG>(((o->pixels->width() * o->bits + 15) / 16) * 2), 1, static_cast<WORD>(o->bits),
                 nullptr};
        return copy(&b, sizeof(BITMAP));
    }
    case OBJ_PAL: {
        // A palette reports only its entry count, as a WORD.
        const WORD n = static_cast<WORD>(o->palette.size());
        return copy(&n, sizeof(WORD));
    }
    default: return 0;
    }
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
    Dc* d = D(h);
    if (!d) return nullptr;
    switch (type) {
    case OBJ_PEN: return d->st.pen;
    case OBJ_BRUSH: return d->st.brush;
    case OBJ_FONT: return d->st.font;
    case OBJ_BITMAP: return d->st.bitmap;
    case OBJ_PAL: return d->st.palette;
    default: return nullptr;
    }
}

HPEN CreatePen(int style, int width, COLORREF color) {
    // A style outside PS_SOLID..PS_INSIDEFRAME gives null, and a width below 1 becomes 1.
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
    return static_cast<HPEN>(T().Add(MakePen(style, std::max(width, 1), color)));
}
HPEN CreatePenIndirect(const LOGPEN* p) {
    return p ? CreatePen(static_cast<int>(p->lopnStyle), p->lopnWidth.x, p->lopnColor) : nullptr;
}
HBRUSH CreateSolidBrush(COLORREF color) { return static_cast<HBRUSH>(T().Add(MakeBrush(BS_SOLID, color))); }
HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    return static_cast<HBRUSH>(T().Add(MakeBrush(BS_HATCHED, color, static_cast<uintptr_t>(hatch))));
}
HBRUSH CreateBrushIndirect(const LOGBRUSH* b) {
    return b ? static_cast<HBRUSH>(T().Add(MakeBrush(b->lbStyle, b->lbColor, b->lbHatch))) : nullptr;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                 DWORD strikeout, DWORD charset, DWORD out_precision, DWORD clip_precision, DWORD quality,
                 DWORD pitch_and_family, LPCSTR face) {
    LOGFONT f{};
    f.lfHeight = height;
    f.lfWidth = width;
    f.lfEscapement = escapement;
    f.lfOrientation = orientation;
    f.lfWeight = weight;
    f.lfItalic = static_cast<BYTE>(italic);
    f.lfUnderline = static_cast<BYTE>(underline);
    f.lfStrikeOut = static_cast<BYTE>(strikeout);
    f.lfCharSet = static_cast<BYTE>(charset);
    f.lfOutPrecision = static_cast<BYTE>(out_precision);
    f.lfClipPrecision = static_cast<BYTE>(clip_precision);
    f.lfQuality = static_cast<BYTE>(quality);
    f.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
    // The face is cut at a character boundary so that no double-byte character is split, leaving
    // room for the terminator.
    if (face) std::memcpy(f.lfFaceName, face, sjis::CutPoint(face, LF_FACESIZE - 1));
    return CreateFontIndirect(&f);
}

HFONT CreateFontIndirect(const LOGFONT* f) {
    if (!f) return nullptr;
    Object o;
    o.type = OBJ_FONT;
    o.font = *f;
    // Forced so that an unterminated face from the caller still ends inside the array.
    o.font.lfFaceName[LF_FACESIZE - 1] = 0;
    return static_cast<HFONT>(T().Add(std::move(o)));
}

// Largest bitmap made (pixels): keeps a bad size from exhausting memory.
constexpr long long kMaxBitmapPixels = 1LL << 26;

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxBitmapPixels) return nullptr;
    // Always 24-bit, whatever the DC.
    return static_cast<HBITMAP>(T().Add(MakeBitmap(width, height, 24)));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxBitmapPixels || planes != 1)
        return nullptr;
    // Only depths 1, 24 and 32 are built, each stored at full colour in the raster.
    if (bpp != 1 && bpp != 24 && bpp != 32) return nullptr;
    Object o = MakeBitmap(width, height, static_cast<int>(bpp));
    if (bits) {
        // Device-dependent rows: top row first, each padded to 16 bits.
        const auto* p = static_cast<const uint8_t*>(bits);
        // With width 10, a 24-bit row is (240+15)/16*2 = 30 bytes and a 1-bit row 2 bytes. `bits`
        // must hold stride * height bytes.
        const size_t stride = ((static_cast<size_t>(width) * bpp + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            const uint8_t* row = p + stride * y;
            for (int x = 0; x < width; ++x) {
                COLORREF c;
                // A set bit is white, with the most significant bit leftmost. Wider pixels are
                // stored blue, green, red, and a 32-bit pixel's fourth byte is ignored.
                if (bpp == 1) c = ((row[x / 8] >> (7 - x % 8)) & 1) ? RGB(255, 255, 255) : RGB(0, 0, 0);
                else {
                    const uint8_t* px = row + x * (bpp / 8);
                    c = RGB(px[2], px[1], px[0]);
                }
                o.pixels->Set(x, y, c);
            }
        }
    }
    return static_cast<HBITMAP>(T().Add(std::move(o)));
}

HBITMAP CreateDIBitmap(HDC, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT) {
    if (!header) return nullptr;
    // With CBM_INIT the picture comes wholly from `info` and `bits`. Otherwise a blank 24-bit
    // bitmap of the header's size is made.
    if (init & CBM_INIT) {
        Dib dib;
        if (!DibFromInfo(info, bits, dib)) return nullptr;
        return BitmapFromDib(dib);
    }
    const int h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    return CreateCompatibleBitmap(nullptr, header->biWidth, h);
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
    Object* o = Obj(bitmap);
    if (!o || o->type != OBJ_BITMAP || !info || info->bmiHeader.biSize < 40) return 0;
    const Raster& r = *o->pixels;
    BITMAPINFOHEADER& h = info->bmiHeader;
    // A query: fills in the size as a bottom-up 24-bit image and returns its height. A
    // caller-chosen biBitCount other than 0 is kept, and a later call with bits then needs 24.
    if (!bits) {
        h.biWidth = r.width();
        h.biHeight = r.height();
        h.biPlanes = 1;
        if (h.biBitCount == 0) h.biBitCount = 24;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(Dib::Stride(r.width(), 24) * r.height());
        return r.height();
    }
    // Rows are written as 24-bit pixels; other depths are refused.
    if (h.biBitCount != 24 || h.biWidth != r.width() || h.biCompression != BI_RGB) return 0;
    const size_t stride = Dib::Stride(r.width(), 24);
    auto* out = static_cast<uint8_t*>(bits);
    UINT done = 0;
    for (UINT i = 0; i < lines; ++i) {
        // `start` counts from the bottom: row 0 is the raster's last row, and output line i holds
        // row start + i.
        const long long row = static_cast<long long>(start) + i;  // bottom-up row number
        if (row >= r.height()) break;
        const int y = r.height() - 1 - static_cast<int>(row);
        uint8_t* dst = out + stride * i;
        for (int x = 0; x < r.width(); ++x) {
            const COLORREF c = r.Get(x, y);
            dst[x * 3] = GetBValue(c);
            dst[x * 3 + 1] = GetGValue(c);
            dst[x * 3 + 2] = GetRValue(c);
        }
        ++done;
    }
    return static_cast<int>(done);
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT) {
    Object* o = Obj(bitmap);
    Dib dib;
    // Rows are paired by their number from the bottom of each picture. Copying stops at the
    // shorter picture and covers the narrower width; the count copied is returned.
    if (!o || o->type != OBJ_BITMAP || !DibFromInfo(info, bits, dib)) return 0;
    Raster& r = *o->pixels;
    int done = 0;
    for (UINT i = 0; i < lines; ++i) {
        const long long row = static_cast<long long>(start) + i;
        if (row >= dib.height || row >= r.height()) break;
        const int y = r.height() - 1 - static_cast<int>(row);
        const int sy = dib.height - 1 - static_cast<int>(row);
        for (int x = 0; x < std::min(r.width(), dib.width); ++x) r.Set(x, y, dib.Pixel(x, sy));
        ++done;
    }
    return done;
}

int SetDIBitsToDevice(HDC h, int x, int y, DWORD w, DWORD hgt, int sx, int sy, UINT, UINT lines, const void* bits,
                      const BITMAPINFO* info, UINT) {
    Dc* d = D(h);
    Dib dib;
    if (!d || !DibFromInfo(info, bits, dib)) return 0;
    Record(*d, "SetDIBitsToDevice", {x, y, static_cast<long long>(w), static_cast<long long>(hgt), sx, sy});
    // sy counts from the bottom of the DIB, as on Windows.
    const int top = dib.height - sy - static_cast<int>(hgt);
    Blit(*d, x, y, static_cast<int>(w), static_cast<int>(hgt), static_cast<int>(w), static_cast<int>(hgt), SRCCOPY,
         [&](int xx, int yy) { return dib.Pixel(sx + xx, top + yy); });
    // Reports at most the DIB's height, whatever was actually drawn.
    return static_cast<int>(std::min<UINT>(lines, static_cast<UINT>(dib.height)));
}

int StretchDIBits(HDC h, int x, int y, int w, int hgt, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT, DWORD rop) {
    Dc* d = D(h);
    Dib dib;
    // The source size must be positive; a negative destination size is handled by Blit.
    if (!d || !DibFromInfo(info, bits, dib) || sw <= 0 || sh <= 0) return 0;
    Record(*d, "StretchDIBits", {x, y, w, hgt, sx, sy, sw, sh, static_cast<long long>(rop)});
    const int top = dib.height - sy - sh;
    Blit(*d, x, y, w, hgt, sw, sh, rop, [&](int xx, int yy) { return dib.Pixel(sx + xx, top + yy); });
    return sh;
}

HPALETTE CreatePalette(const LOGPALETTE* p) {
    // Only version 0x300 with at least one entry is accepted.
    if (!p || p->palVersion != 0x300 || p->palNumEntries == 0) return nullptr;
    Object o;
    o.type = OBJ_PAL;
    o.palette.assign(p->palPalEntry, p->palPalEntry + p->palNumEntries);
    return static_cast<HPALETTE>(T().Add(std::move(o)));
}

HPALETTE CreateHalftonePalette(HDC) {
    Object o;
    o.type = OBJ_PAL;
    // A 6x6x6 colour cube in steps of 51 gives 216 entries.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                o.palette.push_back(PALETTEENTRY{static_cast<BYTE>(r * 51), static_cast<BYTE>(g * 51),
                                                 static_cast<BYTE>(b * 51), 0});
    // The remaining 40 entries are greys i*255/39 for i = 0..39, from 0 to 255.
    for (int i = 0; o.palette.size() < 256; ++i) {
        const BYTE v = static_cast<BYTE>(i * 255 / 39);
        o.palette.push_back(PALETTEENTRY{v, v, v, 0});
    }
    return static_cast<HPALETTE>(T().Add(std::move(o)));
}

// `background` is only recorded. The palette's selection count moves as in SelectObject.
HPALETTE SelectPalette(HDC h, HPALETTE palette, BOOL background) {
    Dc* d = D(h);
    Object* o = Obj(palette);
    if (!d || !o || o->type != OBJ_PAL) return nullptr;
    HGDIOBJ old = d->st.palette;
    if (Object* prev = Obj(old); prev && prev->selected > 0) --prev->selected;
    d->st.palette = palette;
    ++o->selected;
    Record(*d, "SelectPalette", {H(palette), background});
    return static_cast<HPALETTE>(old);
}

// Maps nothing; it reports the entry count of the selected palette.
UINT RealizePalette(HDC h) {
    Dc* d = D(h);
    if (!d) return 0;
    Object* o = Obj(d->st.palette);
    Record(*d, "RealizePalette", {});
    return o ? static_cast<UINT>(o->palette.size()) : 0;
}

// A null `out` returns the whole entry count; otherwise at most `count` entries from `start`, and
// the number copied is returned.
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* out) {
    Object* o = Obj(palette);
    if (!o || o->type != OBJ_PAL) return 0;
    if (!out) return static_cast<UINT>(o->palette.size());
    UINT n = 0;
    for (UINT i = start; i < o->palette.size() && n < count; ++i) out[n++] = o->palette[i];
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    Object* o = Obj(palette);
    if (!o || o->type != OBJ_PAL) return CLR_INVALID;
    std::vector<RGBQUAD> q;
    // Reordered into RGBQUAD's blue-green-red layout for NearestColor.
    for (auto& e : o->palette) q.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
    return static_cast<UINT>(NearestColor(q, color));
}

// ---- state ------------------------------------------------------------------

#define KARVO_DC_SETTER(fn, type, field, getter)                                        \
    type fn(HDC h, type v) {                                                            \
        Dc* d = D(h);                                                                   \
        if (!d) return static_cast<type>(0);                                            \
        type old = static_cast<type>(d->st.field);                                      \
        d->st.field = v;                                                                \
        Record(*d, #fn, {static_cast<long long>(v)});                                   \
        return old;                                                                     \
    }                                                                                   \
    type getter(HDC h) {                                                                \
        Dc* d = D(h);                                                                   \
        return d ? static_cast<type>(d->st.field) : static_cast<type>(0);               \
    }
// Each line makes a setter that stores its value unchecked, records it and returns the old one,
// plus a getter; both give 0 for an unknown DC. SetMapMode accepts any value, but only the
// isotropic and anisotropic modes scale.
KARVO_DC_SETTER(SetTextColor, COLORREF, text, GetTextColor)
KARVO_DC_SETTER(SetBkColor, COLORREF, bk, GetBkColor)
KARVO_DC_SETTER(SetBkMode, int, bk_mode, GetBkMode)
KARVO_DC_SETTER(SetROP2, int, rop2, GetROP2)
KARVO_DC_SETTER(SetTextAlign, UINT, align, GetTextAlign)
KARVO_DC_SETTER(SetMapMode, int, map_mode, GetMapMode)
#undef KARVO_DC_SETTER

namespace {
// The old value is written out before the change; there is no check on the values.
template <typename V>
BOOL SetPair(HDC h, const char* name, V State::*field, int x, int y, V* old) {
    Dc* d = D(h);
    if (!d) return FALSE;
    if (old) *old = d->st.*field;
    (d->st.*field) = V{x, y};
    Record(*d, name, {x, y});
    return TRUE;
}
}  // namespace

BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* old) { return SetPair(h, "SetWindowOrgEx", &State::win_org, x, y, old); }
// A zero window extent turns the extents' scaling off in LogicalToDc rather than dividing by it.
BOOL SetWindowExtEx(HDC h, int x, int y, SIZE* old) { return SetPair(h, "SetWindowExtEx", &State::win_ext, x, y, old); }
BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* old) {
    return SetPair(h, "SetViewportOrgEx", &State::vp_org, x, y, old);
}
BOOL SetViewportExtEx(HDC h, int x, int y, SIZE* old) {
    return SetPair(h, "SetViewportExtEx", &State::vp_ext, x, y, old);
}

// Returns the old mode, or 0 on failure. Going back to GM_COMPATIBLE is refused while the world
// transform is not identity, so reset it first with MWT_IDENTITY.
int SetGraphicsMode(HDC h, int mode) {
    Dc* d = D(h);
    if (!d || (mode != GM_COMPATIBLE && mode != GM_ADVANCED)) return 0;
    if (mode == GM_COMPATIBLE && !IsIdentity(d->st.xform)) return 0;
    const int old = d->st.graphics_mode;
    d->st.graphics_mode = mode;
    Record(*d, "SetGraphicsMode", {mode});
    return old;
}

int GetGraphicsMode(HDC h) {
    Dc* d = D(h);
    return d ? d->st.graphics_mode : 0;
}

namespace {
bool Finite(const XFORM& m) {
    return std::isfinite(m.eM11) && std::isfinite(m.eM12) && std::isfinite(m.eM21) && std::isfinite(m.eM22) &&
           std::isfinite(m.eDx) && std::isfinite(m.eDy);
}
// The transform that applies a first, then b.
XFORM Combine(const XFORM& a, const XFORM& b) {
    // Point p maps to p*a*b. With a a shift by (5,0) and b a scale of 2, (1,0) goes to (6,0) and
    // then (12,0); the combined eM11 = 2 and eDx = 5*2 = 10 give 1*2 + 10 = 12.
    return XFORM{a.eM11 * b.eM11 + a.eM12 * b.eM21,        a.eM11 * b.eM12 + a.eM12 * b.eM22,
                 a.eM21 * b.eM11 + a.eM22 * b.eM21,        a.eM21 * b.eM12 + a.eM22 * b.eM22,
                 a.eDx * b.eM11 + a.eDy * b.eM21 + b.eDx, a.eDx * b.eM12 + a.eDy * b.eM22 + b.eDy};
}
// The order in which the coefficients appear among a recorded call's reals.
std::vector<double> Coefficients(const XFORM& m) { return {m.eM11, m.eM12, m.eM21, m.eM22, m.eDx, m.eDy}; }
}  // namespace

BOOL SetWorldTransform(HDC h, const XFORM* xform) {
    Dc* d = D(h);
    // Accepted only in the advanced mode and only with finite coefficients.
    if (!d || !xform || d->st.graphics_mode != GM_ADVANCED || !Finite(*xform)) return FALSE;
    d->st.xform = *xform;
    RecordCall(*d, Call{"SetWorldTransform", {}, {}, Coefficients(*xform)});
    return TRUE;
}

BOOL ModifyWorldTransform(HDC h, const XFORM* xform, DWORD mode) {
    Dc* d = D(h);
    if (!d || d->st.graphics_mode != GM_ADVANCED) return FALSE;
    const XFORM identity{1, 0, 0, 1, 0, 0};
    if (mode != MWT_IDENTITY && (!xform || !Finite(*xform))) return FALSE;
    XFORM next;
    switch (mode) {
    case MWT_IDENTITY: next = identity; break;
    // Left multiply applies the given transform before the current one, right multiply after it.
    case MWT_LEFTMULTIPLY: next = Combine(*xform, d->st.xform); break;
    case MWT_RIGHTMULTIPLY: next = Combine(d->st.xform, *xform); break;
    default: return FALSE;
    }
    // A product of finite values may still overflow to infinity, and such a result is refused.
    if (!Finite(next)) return FALSE;
    d->st.xform = next;
    RecordCall(*d, Call{"ModifyWorldTransform", {static_cast<long long>(mode)}, {},
                        Coefficients(mode == MWT_IDENTITY ? identity : *xform)});
    return TRUE;
}

BOOL GetWorldTransform(HDC h, XFORM* xform) {
    Dc* d = D(h);
    if (!d || !xform) return FALSE;
    *xform = d->st.xform;
    return TRUE;
}

namespace gdi {

// Folds the DC's present mapping into one transform, then puts `to_logical` before it and any
// earlier placement after it. A picture's coordinates so land where the DC would have drawn them,
// and a nested picture lands inside the outer one. The mapping state is then reset here and not
// saved.
bool BeginPicturePlacement(HDC h, const XFORM& to_logical) {
    Dc* d = D(h);
    if (!d || !Finite(to_logical)) return false;
    State& s = d->st;
    // The DC's own mapping as one transform: world, window to viewport,
    // and a placement already in force (a picture inside a picture).
    XFORM page = s.graphics_mode == GM_ADVANCED ? s.xform : XFORM{1, 0, 0, 1, 0, 0};
    // XFORM holds floats, so origins and ratios are rounded to float precision here.
    page = Combine(page, XFORM{1, 0, 0, 1, static_cast<float>(-s.win_org.x), static_cast<float>(-s.win_org.y)});
    if (Scaled(s) && s.win_ext.cx != 0 && s.win_ext.cy != 0)
        page = Combine(page, XFORM{static_cast<float>(static_cast<double>(s.vp_ext.cx) / s.win_ext.cx), 0, 0,
                                   static_cast<float>(static_cast<double>(s.vp_ext.cy) / s.win_ext.cy), 0, 0});
    page = Combine(page, XFORM{1, 0, 0, 1, static_cast<float>(s.vp_org.x), static_cast<float>(s.vp_org.y)});
    const XFORM place = Combine(Combine(to_logical, page), s.place);
    if (!Finite(place)) return false;
    s.place = place;
    // The picture starts from the default mapping; its records set their own.
    s.graphics_mode = GM_COMPATIBLE;
    s.xform = XFORM{1, 0, 0, 1, 0, 0};
    s.map_mode = MM_TEXT;
    s.win_org = s.vp_org = POINT{0, 0};
    s.win_ext = s.vp_ext = SIZE{1, 1};
    return true;
}

}  // namespace gdi

// The result is relative to the DC's origin, as the clip is stored; Dev adds the origin for
// drawing.
BOOL LPtoDP(HDC h, POINT* pts, int count) {
    Dc* d = D(h);
    if (!d || !pts || count < 0) return FALSE;
    for (int i = 0; i < count; ++i) pts[i] = LogicalToDc(d->st, pts[i].x, pts[i].y);
    return TRUE;
}

// Undoes the mapping steps in reverse order: placement, viewport origin, extents, window origin,
// world transform. A placement or world transform with a zero or non-finite determinant fails.
BOOL DPtoLP(HDC h, POINT* pts, int count) {
    Dc* d = D(h);
    if (!d || !pts || count < 0) return FALSE;
    const State& s = d->st;
    if (Transformed(s) || Placed(s)) {
        const XFORM& m = s.xform;
        const XFORM& p = s.place;
        const double det = static_cast<double>(m.eM11) * m.eM22 - static_cast<double>(m.eM12) * m.eM21;
        const double pdet = static_cast<double>(p.eM11) * p.eM22 - static_cast<double>(p.eM12) * p.eM21;
        if (det == 0 || !std::isfinite(det) || pdet == 0 || !std::isfinite(pdet)) return FALSE;
        for (int i = 0; i < count; ++i) {
            const double px = pts[i].x - p.eDx, py = pts[i].y - p.eDy;
            double x = (px * p.eM22 - py * p.eM21) / pdet - s.vp_org.x;
            double y = (py * p.eM11 - px * p.eM12) / pdet - s.vp_org.y;
            // Here the viewport extent is the divisor, so a zero viewport extent skips the
            // scaling.
            if (Scaled(s) && s.vp_ext.cx != 0 && s.vp_ext.cy != 0) {
                x = x * s.win_ext.cx / s.vp_ext.cx;
                y = y * s.win_ext.cy / s.vp_ext.cy;
            }
            x += s.win_org.x - m.eDx;
            y += s.win_org.y - m.eDy;
            pts[i] = POINT{ClampReal((x * m.eM22 - y * m.eM21) / det), ClampReal((y * m.eM11 - x * m.eM12) / det)};
        }
        return TRUE;
    }
    for (int i = 0; i < count; ++i) {
        // The integer path truncates toward zero like LogicalToDc, so a round trip can move a
        // point when the extents don't divide evenly.
        long long x = pts[i].x - s.vp_org.x, y = pts[i].y - s.vp_org.y;
        if (Scaled(s) && s.vp_ext.cx != 0 && s.vp_ext.cy != 0) {
            x = x * s.win_ext.cx / s.vp_ext.cx;
            y = y * s.win_ext.cy / s.vp_ext.cy;
        }
        pts[i] = POINT{static_cast<LONG>(x + s.win_org.x), static_cast<LONG>(y + s.win_org.y)};
    }
    return TRUE;
}

namespace {
// The DC's drawing surface in its own device pixels.
RECT Extent(HDC h, Dc& d) {
    // A memory or printer DC gives its raster's size. A screen or window DC gives its own size, or
    // the screen's when that size is unset.
    if (Raster* r = Target(d); r && d.kind != DcKind::Window && d.kind != DcKind::Screen)
        return RECT{0, 0, r->width(), r->height()};
    return RECT{0, 0, d.size.cx > 0 ? d.size.cx : GetDeviceCaps(h, HORZRES),
                d.size.cy > 0 ? d.size.cy : GetDeviceCaps(h, VERTRES)};
}

// Only NULLREGION or SIMPLEREGION; an empty clip rectangle is NULLREGION.
int ClipResult(Dc& d) {
    if (!d.st.has_clip) return SIMPLEREGION;
    return (d.st.clip.right <= d.st.clip.left || d.st.clip.bottom <= d.st.clip.top) ? NULLREGION : SIMPLEREGION;
}
}  // namespace

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
    Dc* d = D(h);
    if (!d) return ERROR;
    // Converted without the DC's origin, matching how the clip is stored. An empty or inverted
    // result is kept, and ClipRect collapses it when drawing.
    const POINT a = LogicalToDc(d->st, l, t), c = LogicalToDc(d->st, r, b);
    RECT n{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    if (d->st.has_clip) {
        n.left = std::max(n.left, d->st.clip.left);
        n.top = std::max(n.top, d->st.clip.top);
        n.right = std::min(n.right, d->st.clip.right);
        n.bottom = std::min(n.bottom, d->st.clip.bottom);
    }
    d->st.clip = n;
    d->st.has_clip = true;
    Record(*d, "IntersectClipRect", {l, t, r, b});
    return ClipResult(*d);
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
    Dc* d = D(h);
    if (!d) return ERROR;
    // Only rectangular clips are kept: an exclusion that cuts off a whole
    // side trims the clip; any other is recorded and leaves the clip as it is.
    Record(*d, "ExcludeClipRect", {l, t, r, b});
    if (!d->st.has_clip) {
        // The first exclusion starts from the whole drawing surface.
        d->st.clip = Extent(h, *d);
        d->st.has_clip = true;
    }
    RECT& c = d->st.clip;
    const POINT a = LogicalToDc(d->st, l, t), z = LogicalToDc(d->st, r, b);
    const RECT x{std::min(a.x, z.x), std::min(a.y, z.y), std::max(a.x, z.x), std::max(a.y, z.y)};
    // With clip (0,0,100,100), excluding (0,0,100,30) spans the width from the top, so top becomes
    // 30. Excluding (40,40,60,60) cuts no whole side and changes nothing.
    if (x.left <= c.left && x.right >= c.right) {
        if (x.top <= c.top && x.bottom > c.top) c.top = std::min(x.bottom, c.bottom);
        else if (x.bottom >= c.bottom && x.top < c.bottom) c.bottom = std::max(x.top, c.top);
    } else if (x.top <= c.top && x.bottom >= c.bottom) {
        if (x.left <= c.left && x.right > c.left) c.left = std::min(x.right, c.right);
        else if (x.right >= c.right && x.left < c.right) c.right = std::max(x.left, c.left);
    }
    return ClipResult(*d);
}

int SelectClipRgn(HDC h, void* region) {
    Dc* d = D(h);
    // Only a null region is taken, and it removes the clip; any real region gives ERROR.
    if (!d || region) return ERROR;
    d->st.has_clip = false;
    Record(*d, "SelectClipRgn", {0});
    return SIMPLEREGION;
}

int GetClipBox(HDC h, RECT* rect) {
    Dc* d = D(h);
    if (!d || !rect) return ERROR;
    *rect = d->st.has_clip ? d->st.clip : Extent(h, *d);
    POINT pts[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
    DPtoLP(h, pts, 2);
    *rect = RECT{pts[0].x, pts[0].y, pts[1].x, pts[1].y};
    return ClipResult(*d);
}

BOOL RectVisible(HDC h, const RECT* rect) {
    RECT box;
    if (!rect || GetClipBox(h, &box) == ERROR) return FALSE;
    // Half-open edges: a rectangle that only touches the box's right or bottom edge does not
    // count.
    return rect->left < box.right && rect->right > box.left && rect->top < box.bottom && rect->bottom > box.top;
}

BOOL PtVisible(HDC h, int x, int y) {
    RECT box;
    if (GetClipBox(h, &box) == ERROR) return FALSE;
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
}

// ---- drawing ----------------------------------------------------------------

BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
    // Only moves the current position; nothing is drawn.
    Dc* d = D(h);
    if (!d) return FALSE;
    if (old) *old = d->st.pos;
    d->st.pos = POINT{x, y};
    Record(*d, "MoveToEx", {x, y});
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, POINT* pos) {
    Dc* d = D(h);
    if (!d || !pos) return FALSE;
    *pos = d->st.pos;
    return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
    Dc* d = D(h);
    if (!d) return FALSE;
    Record(*d, "LineTo", {x, y});
    // The same device points go to both the PostScript page and the pixels. The position moves to
    // the end point even when nothing can be drawn.
    if (d->ps && PenVisible(*d))
        d->ps->Stroke({Dev(*d, d->st.pos.x, d->st.pos.y), Dev(*d, x, y)}, false, Pen(*d)->lopnColor,
                      Pen(*d)->lopnWidth.x);
    if (Raster* r = Target(*d)) {
        Painter p(*r, ClipRect(*d), d->st.rop2);
        Outline(*d, p, {Dev(*d, d->st.pos.x, d->st.pos.y), Dev(*d, x, y)}, false);
    }
    d->st.pos = POINT{x, y};
    return TRUE;
}

namespace {
// Logical points to absolute device pixels, in order.
std::vector<POINT> DevPoints(Dc& d, const POINT* pts, int count) {
    std::vector<POINT> dv;
    for (int i = 0; i < count; ++i) dv.push_back(Dev(d, pts[i].x, pts[i].y));
    return dv;
}
// The recorded form: x and y of each point in turn.
std::vector<long long> Flatten(const POINT* pts, int count) {
    std::vector<long long> v;
    for (int i = 0; i < count; ++i) {
        v.push_back(pts[i].x);
        v.push_back(pts[i].y);
    }
    return v;
}
}  // namespace

BOOL Polyline(HDC h, const POINT* pts, int count) {
    Dc* d = D(h);
    // At least two points are needed; otherwise nothing is recorded or drawn.
    if (!d || !pts || count < 2) return FALSE;
    RecordArgs(*d, "Polyline", Flatten(pts, count));
    if (d->ps && PenVisible(*d))
        d->ps->Stroke(DevPoints(*d, pts, count), false, Pen(*d)->lopnColor, Pen(*d)->lopnWidth.x);
    if (Raster* r = Target(*d)) {
        Painter p(*r, ClipRect(*d), d->st.rop2);
        std::vector<POINT> dv;
        for (int i = 0; i < count; ++i) dv.push_back(Dev(*d, pts[i].x, pts[i].y));
        Outline(*d, p, dv, false);
    }
    return TRUE;
}

BOOL Polygon(HDC h, const POINT* pts, int count) {
    Dc* d = D(h);
    // Two points are accepted. The fill comes first and the outline is drawn over it, in both
    // outputs.
    if (!d || !pts || count < 2) return FALSE;
    RecordArgs(*d, "Polygon", Flatten(pts, count));
    if (d->ps) {
        const std::vector<POINT> dv = DevPoints(*d, pts, count);
        if (BrushVisible(*d)) d->ps->Fill(dv, Brush(*d)->lbColor);
        if (PenVisible(*d)) d->ps->Stroke(dv, true, Pen(*d)->lopnColor, Pen(*d)->lopnWidth.x);
    }
    if (Raster* r = Target(*d)) {
        std::vector<POINT> dv;
        for (int i = 0; i < count; ++i) dv.push_back(Dev(*d, pts[i].x, pts[i].y));
        Painter p(*r, ClipRect(*d), d->st.rop2);
        if (BrushVisible(*d)) p.PolygonFill(dv, Brush(*d)->lbColor);
        Outline(*d, p, dv, true);
    }
    return TRUE;
}

namespace {

using RealPoint = std::pair<double, double>;

// Draws a figure given in logical points: where the world transform turns or
// shears an upright box, and for chords, the shape is drawn as its outline
// polygon (filled with the brush when `fill`).
void Figure(Dc& d, const std::vector<RealPoint>& lp, bool closed, bool fill) {
    // Takes real logical points so that curve points keep their fractions through the transform.
    // The PostScript page and the pixels get the same device polygon.
    std::vector<POINT> dv;
    for (const RealPoint& q : lp) dv.push_back(DevReal(d, q.first, q.second));
    if (d.ps) {
        if (fill && BrushVisible(d)) d.ps->Fill(dv, Brush(d)->lbColor);
        if (PenVisible(d)) d.ps->Stroke(dv, closed, Pen(d)->lopnColor, Pen(d)->lopnWidth.x);
    }
    Raster* r = Target(d);
    if (!r) return;
    Painter p(*r, ClipRect(d), d.st.rop2);
    if (fill && BrushVisible(d)) p.PolygonFill(dv, Brush(d)->lbColor);
    Outline(d, p, dv, closed);
}

// Points of the ellipse in a box from the radial through (x1,y1) turning
// counter-clockwise (as seen with y down) to the radial through (x2,y2); the
// whole ellipse when the two radials coincide.
std::vector<RealPoint> EllipseArc(int l, int t, int r, int b, double x1, double y1, double x2, double y2) {
    // Points are taken relative to the centre and divided by the radii, so a radial through a
    // point off the ellipse still picks the right angle. A box with zero width or height gives
    // only its centre.
    const double cx = (l + static_cast<double>(r)) / 2, cy = (t + static_cast<double>(b)) / 2;
    const double rx = std::abs(r - static_cast<double>(l)) / 2, ry = std::abs(b - static_cast<double>(t)) / 2;
    if (rx == 0 || ry == 0) return {{cx, cy}};
    const double a1 = std::atan2(-(y1 - cy) / ry, (x1 - cx) / rx);
    const double a2 = std::atan2(-(y2 - cy) / ry, (x2 - cx) / rx);
    constexpr double kTurn = 6.283185307179586;
    double sweep = a2 - a1;
    // When the end angle is not past the start, a full turn is added, so equal radials sweep the
    // whole ellipse.
    if (sweep <= 1e-12) sweep += kTurn;
    // 96 steps a full turn, at least 2: a quarter sweep takes 24 steps, so 25 points.
    const int steps = std::max(2, static_cast<int>(std::ceil(96 * sweep / kTurn)));
    std::vector<RealPoint> out;
    for (int i = 0; i <= steps; ++i) {
        const double a = a1 + sweep * i / steps;
        out.emplace_back(cx + rx * std::cos(a), cy - ry * std::sin(a));
    }
    return out;
}

}  // namespace

BOOL Rectangle(HDC h, int l, int t, int r, int b) {
    Dc* d = D(h);
    if (!d) return FALSE;
    Record(*d, "Rectangle", {l, t, r, b});
    // Under a turning or shearing transform the box is no longer upright and is drawn as a
    // four-point polygon.
    if (Skewed(d->st)) {
        Figure(*d, {{l, t}, {r, t}, {r, b}, {l, b}}, true, true);
        return TRUE;
    }
    if (d->ps) {
        const RECT dr = DevRect(*d, l, t, r, b);
        const std::vector<POINT> dv = {
            {dr.left, dr.top}, {dr.right, dr.top}, {dr.right, dr.bottom}, {dr.left, dr.bottom}};
        if (BrushVisible(*d)) d->ps->Fill(dv, Brush(*d)->lbColor);
        if (PenVisible(*d)) d->ps->Stroke(dv, true, Pen(*d)->lopnColor, Pen(*d)->lopnWidth.x);
    }
    if (Raster* ras = Target(*d)) {
        const RECT dr = DevRect(*d, l, t, r, b);
        Painter p(*ras, ClipRect(*d), d->st.rop2);
        const bool pen = PenVisible(*d);
        // The outline takes the outer ring; the brush fills what lies inside it.
        const RECT inner = pen ? RECT{dr.left + 1, dr.top + 1, dr.right - 1, dr.bottom - 1} : dr;
        if (BrushVisible(*d)) p.FillRect(inner, Brush(*d)->lbColor, true);
        if (pen && dr.right - dr.left >= 1 && dr.bottom - dr.top >= 1) {
            const COLORREF c = Pen(*d)->lopnColor;
            const RECT& cl = p.clip();
            // Loops stay inside the clip, however large the rectangle.
            for (LONG x = std::max(dr.left, cl.left); x < std::min(dr.right, cl.right); ++x) {
                p.Plot(x, dr.top, c);
                // The tests keep a box one pixel high or wide from plotting the same line twice.
                if (dr.bottom - 1 > dr.top) p.Plot(x, dr.bottom - 1, c);
            }
            for (LONG y = std::max(dr.top + 1, cl.top); y < std::min(dr.bottom - 1, cl.bottom); ++y) {
                p.Plot(dr.left, y, c);
                if (dr.right - 1 > dr.left) p.Plot(dr.right - 1, y, c);
            }
        }
    }
    return TRUE;
}

BOOL Ellipse(HDC h, int l, int t, int r, int b) {
    Dc* d = D(h);
    if (!d) return FALSE;
    Record(*d, "Ellipse", {l, t, r, b});
    if (Skewed(d->st)) {
        const double mid = (static_cast<double>(t) + b) / 2.0;  // t + b may pass an int
        // Both radials at the right-hand middle point give the full ellipse.
        Figure(*d, EllipseArc(l, t, r, b, r, mid, r, mid), true, true);
        return TRUE;
    }
    if (d->ps)
        d->ps->Ellipse(DevRect(*d, l, t, r, b), BrushVisible(*d), BrushVisible(*d) ? Brush(*d)->lbColor : 0,
                       PenVisible(*d), PenVisible(*d) ? Pen(*d)->lopnColor : 0,
                       PenVisible(*d) ? Pen(*d)->lopnWidth.x : 1);
    if (Raster* ras = Target(*d)) {
        const RECT dr = DevRect(*d, l, t, r, b);
        Painter p(*ras, ClipRect(*d), d->st.rop2);
        if (BrushVisible(*d)) p.EllipseFill(dr, Brush(*d)->lbColor);
        if (PenVisible(*d)) p.EllipseOutline(dr, Pen(*d)->lopnColor);
        else if (BrushVisible(*d)) p.EllipseOutline(dr, Brush(*d)->lbColor);
    }
    return TRUE;
}

BOOL Arc(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    Dc* d = D(h);
    if (!d) return FALSE;
    Record(*d, "Arc", {l, t, r, b, x1, y1, x2, y2});
    // Left open and unfilled; without a turning transform only the pen is used, and a null pen
    // draws nothing.
    if (Skewed(d->st)) {
        Figure(*d, EllipseArc(l, t, r, b, x1, y1, x2, y2), false, false);
        return TRUE;
    }
    if (Raster* ras = Target(*d); ras && PenVisible(*d)) {
        Painter p(*ras, ClipRect(*d), d->st.rop2);
        p.ArcOutline(DevRect(*d, l, t, r, b), Dev(*d, x1, y1), Dev(*d, x2, y2), Pen(*d)->lopnColor);
    }
    return TRUE;
}

BOOL Pie(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    Dc* d = D(h);
    if (!d) return FALSE;
    Record(*d, "Pie", {l, t, r, b, x1, y1, x2, y2});
    if (Skewed(d->st)) {
        std::vector<RealPoint> pts = EllipseArc(l, t, r, b, x1, y1, x2, y2);
        // The centre is put first so that the closed outline runs from the centre along the arc
        // and back.
        pts.insert(pts.begin(), RealPoint{(l + static_cast<double>(r)) / 2, (t + static_cast<double>(b)) / 2});
        Figure(*d, pts, true, true);
        return TRUE;
    }
    if (Raster* ras = Target(*d)) {
        Painter p(*ras, ClipRect(*d), d->st.rop2);
        const RECT dr = DevRect(*d, l, t, r, b);
        if (BrushVisible(*d)) p.PieFill(dr, Dev(*d, x1, y1), Dev(*d, x2, y2), Brush(*d)->lbColor);
        if (PenVisible(*d)) p.ArcOutline(dr, Dev(*d, x1, y1), Dev(*d, x2, y2), Pen(*d)->lopnColor);
    }
    return TRUE;
}

BOOL Chord(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    Dc* d = D(h);
    if (!d) return FALSE;
    Record(*d, "Chord", {l, t, r, b, x1, y1, x2, y2});
    // Always drawn as a polygon; closing it draws the chord.
    Figure(*d, EllipseArc(l, t, r, b, x1, y1, x2, y2), true, true);
    return TRUE;
}

BOOL PolyPolyline(HDC h, const POINT* pts, const DWORD* counts, DWORD polys) {
    Dc* d = D(h);
    if (!d || !pts || !counts || polys == 0) return FALSE;
    std::vector<long long> args{static_cast<long long>(polys)};
    size_t total = 0;
    for (DWORD i = 0; i < polys; ++i) {
        // A polyline under two points fails the whole call before anything is recorded.
        if (counts[i] < 2) return FALSE;
        args.push_back(counts[i]);
        total += counts[i];
    }
    // The record holds the number of polylines, each count, then every point's x and y.
    const std::vector<long long> flat = Flatten(pts, static_cast<int>(total));
    args.insert(args.end(), flat.begin(), flat.end());
    RecordArgs(*d, "PolyPolyline", std::move(args));
    if (Raster* r = Target(*d)) {
        Painter p(*r, ClipRect(*d), d->st.rop2);
        size_t at = 0;
        for (DWORD i = 0; i < polys; ++i) {
            std::vector<POINT> dv;
            for (DWORD k = 0; k < counts[i]; ++k, ++at) dv.push_back(Dev(*d, pts[at].x, pts[at].y));
            Outline(*d, p, dv, false);
        }
    }
    return TRUE;
}

namespace {
COLORREF BrushColor(HBRUSH brush, bool* ok) {
    // A system colour index + 1 stands for that colour's brush, as on Windows.
    const uintptr_t v = reinterpret_cast<uintptr_t>(brush);
    // A value 1..31 is a system colour index plus one, e.g. COLOR_WINDOW + 1, and is always
    // usable.
    if (v >= 1 && v <= 31) {
        *ok = true;
        return GetSysColor(static_cast<int>(v - 1));
    }
    Object* o = Obj(brush);
    *ok = o && o->type == OBJ_BRUSH && o->brush.lbStyle != BS_NULL;
    return o ? o->brush.lbColor : 0;
}
}  // namespace

int FillRect(HDC h, const RECT* rect, HBRUSH brush) {
    Dc* d = D(h);
    if (!d || !rect) return 0;
    Record(*d, "FillRect", {rect->left, rect->top, rect->right, rect->bottom, H(brush)});
    bool ok = false;
    const COLORREF c = BrushColor(brush, &ok);
    if (d->ps && ok) {
        const RECT dr = DevRect(*d, rect->left, rect->top, rect->right, rect->bottom);
        d->ps->Fill({{dr.left, dr.top}, {dr.right, dr.top}, {dr.right, dr.bottom}, {dr.left, dr.bottom}}, c);
    }
    if (Raster* r = Target(*d); r && ok) {
        Painter p(*r, ClipRect(*d));
        p.FillRect(DevRect(*d, rect->left, rect->top, rect->right, rect->bottom), c, false);
    }
    // Returns 1 even when nothing could be drawn.
    return 1;
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush) {
    Dc* d = D(h);
    if (!d || !rect) return 0;
    Record(*d, "FrameRect", {rect->left, rect->top, rect->right, rect->bottom, H(brush)});
    bool ok = false;
    const COLORREF c = BrushColor(brush, &ok);
    if (Raster* r = Target(*d); r && ok) {
        Painter p(*r, ClipRect(*d));
        const RECT dr = DevRect(*d, rect->left, rect->top, rect->right, rect->bottom);
        // Top and bottom strips span the full width; the side strips run between them, so no
        // corner is painted twice.
        p.FillRect(RECT{dr.left, dr.top, dr.right, dr.top + 1}, c, false);
        p.FillRect(RECT{dr.left, dr.bottom - 1, dr.right, dr.bottom}, c, false);
        p.FillRect(RECT{dr.left, dr.top + 1, dr.left + 1, dr.bottom - 1}, c, false);
        p.FillRect(RECT{dr.right - 1, dr.top + 1, dr.right, dr.bottom - 1}, c, false);
    }
    return 1;
}

BOOL InvertRect(HDC h, const RECT* rect) {
    Dc* d = D(h);
    if (!d || !rect) return FALSE;
    Record(*d, "InvertRect", {rect->left, rect->top, rect->right, rect->bottom});
    if (Raster* r = Target(*d)) {
        // Painted with R2_NOT, so the colour passed is not used.
        Painter p(*r, ClipRect(*d), R2_NOT);
        p.FillRect(DevRect(*d, rect->left, rect->top, rect->right, rect->bottom), 0, true);
    }
    return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) {
    Dc* d = D(h);
    if (!d) return CLR_INVALID;
    Record(*d, "SetPixel", {x, y, static_cast<long long>(color)});
    Raster* r = Target(*d);
    // With no target the colour is reported as set.
    if (!r) return color & 0xFFFFFF;
    const POINT p = Dev(*d, x, y);
    const RECT c = ClipRect(*d);
    // A point outside the clip is not set and gives CLR_INVALID.
    if (p.x < c.left || p.x >= c.right || p.y < c.top || p.y >= c.bottom) return CLR_INVALID;
    r->Set(p.x, p.y, color);
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC h, int x, int y) {
    Dc* d = D(h);
    if (!d) return CLR_INVALID;
    Raster* r = Target(*d);
    if (!r) return CLR_INVALID;
    const POINT p = Dev(*d, x, y);
    const RECT c = ClipRect(*d);
    if (p.x < c.left || p.x >= c.right || p.y < c.top || p.y >= c.bottom) return CLR_INVALID;
    return r->Get(p.x, p.y);
}

BOOL ExtFloodFill(HDC h, int x, int y, COLORREF color, UINT type) {
    Dc* d = D(h);
    if (!d) return FALSE;
    Record(*d, "ExtFloodFill", {x, y, static_cast<long long>(color), type});
    Raster* r = Target(*d);
    // Fills with the current brush; a null brush or no target gives FALSE.
    if (!r || !BrushVisible(*d)) return FALSE;
    Painter p(*r, ClipRect(*d));
    const POINT dp = Dev(*d, x, y);
    return p.FloodFill(dp.x, dp.y, color, type, Brush(*d)->lbColor) ? TRUE : FALSE;
}

BOOL FloodFill(HDC h, int x, int y, COLORREF border) { return ExtFloodFill(h, x, y, border, FLOODFILLBORDER); }

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
    return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
    Dc* d = D(dst);
    if (!d) return FALSE;
    Dc* s = D(src);
    // A source DC is needed only when the operation reads it.
    if (UsesSource(rop) && !s) return FALSE;
    // Recorded as BitBlt when the sizes match and as StretchBlt otherwise.
    Record(*d, sw == w && sh == h ? "BitBlt" : "StretchBlt",
           {x, y, w, h, H(src), sx, sy, sw, sh, static_cast<long long>(rop)});
    if (!UsesSource(rop)) {
        // Pattern and destination operations read no source pixels.
        Blit(*d, x, y, w, h, 1, 1, rop, [](int, int) { return COLORREF{0}; });
        return TRUE;
    }
    Raster* sr = Target(*s);
    if (!sr) return TRUE;  // a recording-only source has no pixels to copy
    // Snapshot the source so a copy within one bitmap reads unchanged pixels.
    const Raster copy = *sr;
    const POINT so = Dev(*s, sx, sy);
    Blit(*d, x, y, w, h, std::abs(sw), std::abs(sh), rop,
         [&](int xx, int yy) { return copy.Get(so.x + xx, so.y + yy); });
    return TRUE;
}

BOOL PatBlt(HDC h, int x, int y, int w, int hgt, DWORD rop) {
    Dc* d = D(h);
    // Refuses every operation that reads a source.
    if (!d || UsesSource(rop)) return FALSE;
    Record(*d, "PatBlt", {x, y, w, hgt, static_cast<long long>(rop)});
    Blit(*d, x, y, w, hgt, 1, 1, rop, [](int, int) { return COLORREF{0}; });
    return TRUE;
}

// ---- text -------------------------------------------------------------------

namespace {

// A null text gives an empty view; a negative length means the text runs to its terminator.
std::string_view Span(LPCSTR text, long long length) {
    if (!text) return {};
    if (length < 0) return std::string_view(text);
    return std::string_view(text, static_cast<size_t>(length));
}

// Draws one line with its cell's top-left at device point (x, y).
void DrawLine(Dc& d, Painter& p, int x, int y, std::string_view s) {
    // In OPAQUE mode the text's extent is first filled with the background colour.
    const LOGFONT& f = Font(d);
    if (d.st.bk_mode == OPAQUE) {
        const SIZE e = TextExtent(f, s);
        p.FillRect(RECT{x, y, x + e.cx, y + e.cy}, d.st.bk, false);
    }
    DrawTextRun(p, x, y, s, f, d.st.text);
}

}  // namespace

// Character spacing (the last argument) is ignored.
BOOL ExtTextOut(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT*) {
    Dc* d = D(h);
    if (!d) return FALSE;
    const std::string_view s = Span(text, length);
    if (rect)
        Record(*d, "ExtTextOut", {x, y, options, rect->left, rect->top, rect->right, rect->bottom}, s);
    else
        Record(*d, "ExtTextOut", {x, y, options}, s);
    const LOGFONT& f = Font(*d);
    const SIZE e = TextExtent(f, s);
    // The reference point moved by the text's extent, in 64 bits: a point and
    // an extent from a file may together leave the int range.
    long long lx = x, ly = y;
    if (d->st.align & TA_UPDATECP) {
        lx = d->st.pos.x;
        ly = d->st.pos.y;
    }
    // TA_CENTER covers both horizontal bits, so the mask yields left, right or centre. Text 40
    // wide centred at x = 100 starts at 80.
    const UINT halign = d->st.align & TA_CENTER;
    if (halign == TA_CENTER)
        lx -= e.cx / 2;
    else if (halign == TA_RIGHT)
        lx -= e.cx;
    // TA_BASELINE includes TA_BOTTOM's bit, so it must be tested first.
    if ((d->st.align & TA_BASELINE) == TA_BASELINE)
        ly -= TextAscent(f);
    else if (d->st.align & TA_BOTTOM)
        ly -= e.cy;
    // Only x advances, by the text's width; y stays.
    if (d->st.align & TA_UPDATECP)
        d->st.pos.x = static_cast<LONG>(
            std::clamp<long long>(static_cast<long long>(d->st.pos.x) + e.cx, INT32_MIN, INT32_MAX));
    if (d->ps) {
        const POINT dp = Dev(*d, lx, ly);
        d->ps->Text(dp.x, dp.y, s, f, d->st.text);
    }
    Raster* r = Target(*d);
    if (!r) return TRUE;
    RECT clip = ClipRect(*d);
    if (rect) {
        const RECT dr = DevRect(*d, rect->left, rect->top, rect->right, rect->bottom);
        // The opaque fill and the clipping both use the given rectangle, mapped to device pixels.
        if (options & ETO_OPAQUE) {
            Painter bg(*r, clip);
            bg.FillRect(dr, d->st.bk, false);
        }
        if (options & ETO_CLIPPED) clip = RECT{std::max(clip.left, dr.left), std::max(clip.top, dr.top),
                                               std::min(clip.right, dr.right), std::min(clip.bottom, dr.bottom)};
    }
    Painter p(*r, clip);
    const POINT dp = Dev(*d, lx, ly);
    DrawLine(*d, p, dp.x, dp.y, s);
    return TRUE;
}

BOOL TextOut(HDC h, int x, int y, LPCSTR text, int length) {
    Dc* d = D(h);
    if (!d || length < 0) return FALSE;
    const std::string_view s = Span(text, length);
    // Recorded under its own name; the drawing is ExtTextOut's.
    Record(*d, "TextOut", {x, y}, s);
    // ExtTextOut's own record is kept out of the log, the sink and `calls`, so that only TextOut
    // appears.
    CallLog* log = d->log;
    CallSink sink = std::move(d->sink);
    d->log = nullptr;
    d->sink = nullptr;
    const size_t before = d->calls.size();
    ExtTextOut(h, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
    d->calls.resize(before);
    d->log = log;
    d->sink = std::move(sink);
    return TRUE;
}

namespace {

// Splits text into the lines DrawText shows: at line breaks unless single-line,
// and at word (or, for double-byte text, character) boundaries with DT_WORDBREAK.
std::vector<std::string> LayoutLines(std::string_view s, UINT format, const LOGFONT& f, int width) {
    // Empty text gives one empty line. A trailing break gives an empty last line, and "\r\n"
    // counts as one break.
    std::vector<std::string> lines;
    std::string cur;
    auto flush = [&]() {
        lines.push_back(cur);
        cur.clear();
    };
    for (size_t i = 0; i < s.size();) {
        const size_t len = sjis::CharLen(s, i);
        const std::string_view ch = s.substr(i, len);
        i += len;
        if (!(format & DT_SINGLELINE) && (ch == "\n" || ch == "\r")) {
            if (ch == "\r" && i < s.size() && s[i] == '\n') ++i;
            flush();
            continue;
        }
        // A line breaks when adding this character would make it wider than the rectangle. A line
        // never breaks before its first character, however wide that is.
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && !cur.empty() &&
            TextExtent(f, cur + std::string(ch)).cx > width) {
            // Break at the last blank when the line has one; else before this character.
            const size_t blank = sjis::ReverseFind(cur, ' ');
            // The blank at the break is dropped and the text after it starts the next line. A
            // blank at position 0 is not used, and a blank that overflows is dropped with the line
            // flushed.
            if (ch != " " && blank != std::string::npos && blank > 0) {
                std::string rest = cur.substr(blank + 1);
                cur.resize(blank);
                flush();
                cur = rest;
            } else {
                flush();
                if (ch == " ") continue;
            }
        }
        cur += ch;
    }
    flush();
    return lines;
}

std::string StripPrefixes(std::string_view s) {
    // A single '&' is removed and "&&" becomes "&"; a trailing '&' is removed too.
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const size_t len = sjis::CharLen(s, i);
        if (s[i] == '&') {
            ++i;
            if (i < s.size() && s[i] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out.append(s.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace

int DrawText(HDC h, LPCSTR text, int length, RECT* rect, UINT format) {
    Dc* d = D(h);
    if (!d || !rect || !text) return 0;
    // A negative length means the text runs to its terminator.
    const std::string_view raw = Span(text, length < 0 ? -1 : length);
    const std::string s = (format & DT_NOPREFIX) ? std::string(raw) : StripPrefixes(raw);
    const LOGFONT& f = Font(*d);
    const int line_h = CellHeight(f);
    // The rectangle's width is the wrap width.
    const std::vector<std::string> lines = LayoutLines(s, format, f, rect->right - rect->left);
    const int total_h = line_h * static_cast<int>(lines.size());
    // Measures only: sets the right and bottom edges to fit the widest line and every line, and
    // neither records nor draws.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (auto& l : lines) widest = std::max<int>(widest, TextExtent(f, l).cx);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total_h;
        return total_h;
    }
    Record(*d, "DrawText", {rect->left, rect->top, rect->right, rect->bottom, format}, raw);
    Raster* r = Target(*d);
    if (!r) return total_h;
    RECT clip = ClipRect(*d);
    const RECT dr = DevRect(*d, rect->left, rect->top, rect->right, rect->bottom);
    if (!(format & DT_NOCLIP))
        clip = RECT{std::max(clip.left, dr.left), std::max(clip.top, dr.top), std::min(clip.right, dr.right),
                    std::min(clip.bottom, dr.bottom)};
    Painter p(*r, clip);
    int y = dr.top;
    // Vertical centring and bottom alignment apply only to single-line text.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) y = dr.top + (dr.bottom - dr.top - line_h) / 2;
        else if (format & DT_BOTTOM) y = dr.bottom - line_h;
    }
    for (auto& l : lines) {
        const int w = TextExtent(f, l).cx;
        int x = dr.left;
        if (format & DT_CENTER) x = dr.left + (dr.right - dr.left - w) / 2;
        else if (format & DT_RIGHT) x = dr.right - w;
        DrawLine(*d, p, x, y, l);
        y += line_h;
    }
    // Returns the height of every line, drawn or not.
    return total_h;
}

BOOL GetTextExtentPoint32(HDC h, LPCSTR text, int length, SIZE* size) {
    Dc* d = D(h);
    if (!d || !size || length < 0) return FALSE;
    *size = TextExtent(Font(*d), Span(text, length));
    return TRUE;
}

BOOL GetTextExtentPoint(HDC h, LPCSTR text, int length, SIZE* size) {
    return GetTextExtentPoint32(h, text, length, size);
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* tm) {
    Dc* d = D(h);
    if (!d || !tm) return FALSE;
    const LOGFONT& f = Font(*d);
    *tm = TEXTMETRIC{};
    tm->tmHeight = CellHeight(f);
    tm->tmAscent = TextAscent(f);
    tm->tmDescent = tm->tmHeight - tm->tmAscent;
    tm->tmAveCharWidth = CellWidth(f);
    // Twice the average width, the widest cell a double-byte character takes.
    tm->tmMaxCharWidth = 2 * CellWidth(f);
    tm->tmWeight = f.lfWeight ? f.lfWeight : FW_NORMAL;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFC;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmItalic = f.lfItalic;
    tm->tmUnderlined = f.lfUnderline;
    tm->tmStruckOut = f.lfStrikeOut;
    tm->tmPitchAndFamily = f.lfPitchAndFamily;
    tm->tmCharSet = f.lfCharSet;
    return TRUE;
}

int GetTextFace(HDC h, int size, LPSTR face) {
    Dc* d = D(h);
    if (!d || size <= 0 || !face) return 0;
    // The face is measured within LF_FACESIZE, so an unterminated face stays in bounds.
    const std::string_view name(Font(*d).lfFaceName, strnlen(Font(*d).lfFaceName, LF_FACESIZE));
    // Cut at a character boundary to fit size - 1 bytes: size 5 copies at most 4 bytes. The count
    // returned excludes the terminator.
    const size_t n = sjis::CutPoint(name, static_cast<size_t>(size - 1));
    std::memcpy(face, name.data(), n);
    face[n] = 0;
    return static_cast<int>(n);
}

// ---- helpers ----------------------------------------------------------------

int MulDiv(int number, int numerator, int denominator) {
    // A zero denominator or a result outside an int gives -1.
    if (denominator == 0) return -1;
    const long long p = static_cast<long long>(number) * numerator;
    // Rounded half away from zero, as Windows does.
    long long q = (p >= 0) == (denominator > 0) ? (std::llabs(p) + std::llabs(denominator) / 2) / std::llabs(denominator)
                                                : -((std::llabs(p) + std::llabs(denominator) / 2) / std::llabs(denominator));
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<int>(q);
}

DWORD GetSysColor(int index) {
    switch (index) {
    case COLOR_WINDOW: case COLOR_HIGHLIGHTTEXT: case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT: case COLOR_BTNTEXT: case COLOR_WINDOWFRAME: case COLOR_CAPTIONTEXT: return RGB(0, 0, 0);
    case COLOR_BTNFACE: case COLOR_MENU: case COLOR_SCROLLBAR: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: case COLOR_GRAYTEXT: case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT: case COLOR_ACTIVECAPTION: return RGB(0, 0, 128);
    case COLOR_BACKGROUND: return RGB(0, 128, 128);
    // Every index not listed gets light grey.
    default: return RGB(192, 192, 192);
    }
}

HBRUSH GetSysColorBrush(int index) {
    static std::map<int, HBRUSH> brushes;
    auto it = brushes.find(index);
    // One brush per index is cached. It is made again only if its handle no longer resolves, which
    // DeleteObject cannot cause because the brush is stock.
    if (it != brushes.end() && Obj(it->second)) return it->second;
    Object o = MakeBrush(BS_SOLID, GetSysColor(index));
    o.stock = true;  // never deleted, like Windows' system colour brushes
    HBRUSH b = static_cast<HBRUSH>(T().Add(std::move(o)));
    brushes[index] = b;
    return b;
}

BOOL SetRect(RECT* r, int l, int t, int rr, int b) {
    if (!r) return FALSE;
    *r = RECT{l, t, rr, b};
    return TRUE;
}
BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(RECT* dst, const RECT* src) {
    if (!dst || !src) return FALSE;
    *dst = *src;
    return TRUE;
}
BOOL InflateRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
// A null rectangle counts as empty.
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
BOOL PtInRect(const RECT* r, POINT p) {
    // Half-open: the right and bottom edges lie outside.
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    // With no overlap, `dst` is set empty and FALSE returned.
    if (IsRectEmpty(&r)) {
        SetRectEmpty(dst);
        return FALSE;
    }
    *dst = r;
    return TRUE;
}
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
    if (!dst || !a || !b) return FALSE;
    // An empty input is ignored. Returns whether the union is non-empty.
    if (IsRectEmpty(a)) *dst = *b;
    else if (IsRectEmpty(b)) *dst = *a;
    else
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    return !IsRectEmpty(dst);
}
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
