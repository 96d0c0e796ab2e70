// Recording metafiles: a record-only DC whose calls are turned, as they are
// made, into enhanced-metafile records (objects get handle-table slots on first
// selection), with the drawing's device bounds gathered for the header. Calls
// that have no record here (bit-block transfers, FillRect, DrawText) are left out.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gdi/dc.h"
#include "gdi/text.h"
#include "win/emf.h"
#include "win/files.h"
#include "win/sjis.h"

namespace {

using gdi::Call;

// Holds one recording DC's state: Take turns each call on the DC into records for writer_, and
// Finish puts the bounds and frame in place and returns the bytes. Objects get handle-table slots
// in the order they are first selected.
class Recorder {
public:
    // The writer starts with the empty bounds {0,0,-1,-1}; the real bounds and frame are set only
    // in Finish. `device` and `mm` are the reference device's size in pixels and in millimetres.
    Recorder(HDC dc, RECTL frame, bool has_frame, SIZEL device, SIZEL mm, std::string file)
        : dc_(dc), writer_({0, 0, -1, -1}, frame, device, mm), frame_(frame), has_frame_(has_frame),
          device_(device), mm_(mm), file_(std::move(file)) {}

    gdi::EmfWriter& writer() { return writer_; }
    const std::string& file() const { return file_; }
    void Take(const Call& c);
    std::string Finish();

private:
    long long Arg(const Call& c, size_t i) const { return i < c.args.size() ? c.args[i] : 0; }
    int32_t I(const Call& c, size_t i) const { return static_cast<int32_t>(Arg(c, i)); }
    RECTL Bounds(std::vector<POINT> logical);
    void Words(DWORD type, std::initializer_list<int32_t> words) { writer_.Record(type, words); }
    // A record whose payload starts with its device bounds, then `rest`.
    void Bounded(DWORD type, const RECTL& bounds, const std::string& rest);
    void Select(HGDIOBJ obj);
    void Points(const Call& c, DWORD type);
    void PolyPoly(const Call& c);
    void Box(const Call& c, DWORD type);
    void Text(const Call& c);
    void Transform(const Call& c, DWORD type);

    HDC dc_;
    gdi::EmfWriter writer_;
    // Used only when has_frame_ is set; otherwise Finish derives the frame from bounds_.
    RECTL frame_;
    bool has_frame_;
    SIZEL device_, mm_;
    std::string file_;
    std::map<HGDIOBJ, DWORD> slots_;  // object -> handle-table index (handles are never reused)
    // The next handle-table slot to hand out; slots start at 1 and grow by one for each new
    // object.
    DWORD next_slot_ = 1;
    // Set by the first successful Bounds call; until then bounds_ holds the empty rectangle and is
    // not unioned.
    bool drawn_ = false;
    RECTL bounds_{0, 0, -1, -1};
};

// Recorders keyed by their recording DC. The map owns each one from CreateEnhMetaFile until
// CloseEnhMetaFile takes it out.
std::map<HDC, std::unique_ptr<Recorder>>& Recorders() {
    static std::map<HDC, std::unique_ptr<Recorder>> m;
    return m;
}

template <class T>
std::string Bytes(const T& v) {
    // The object's raw bytes in memory order, used to lay out record payloads.
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// Device bounds (inclusive) of logical points as the recording DC maps them,
// and the whole drawing's bounds grown by them.
RECTL Recorder::Bounds(std::vector<POINT> pts) {
    // An empty list or a failed mapping gives the empty rectangle and leaves bounds_ and drawn_
    // untouched.
    if (pts.empty() || !LPtoDP(dc_, pts.data(), static_cast<int>(pts.size()))) return RECTL{0, 0, -1, -1};
    RECTL b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (const POINT& p : pts) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    // The first bounds replace the initial {0,0,-1,-1} rather than join it, which would pull left
    // and top to 0. E.g. a first point at device (10,20) gives {10,20,10,20}; a later (5,30) grows
    // it to {5,20,10,30}.
    if (!drawn_) bounds_ = b;
    bounds_ = RECTL{std::min(bounds_.left, b.left), std::min(bounds_.top, b.top), std::max(bounds_.right, b.right),
                    std::max(bounds_.bottom, b.bottom)};
    drawn_ = true;
    return b;
}

void Recorder::Bounded(DWORD type, const RECTL& bounds, const std::string& rest) {
    std::string b = Bytes(bounds) + rest;
    writer_.Record(type, b.data(), b.size());
}

void Recorder::Select(HGDIOBJ obj) {
    // Stock objects are matched first. They get a stock-flagged select record and never a creation
    // record or a slot.
    for (int i = WHITE_BRUSH; i <= DEFAULT_GUI_FONT; ++i) {
        if (i != 9 && GetStockObject(i) == obj) {
            Words(EMR_SELECTOBJECT, {static_cast<int32_t>(ENHMETA_STOCK_OBJECT | static_cast<DWORD>(i))});
            return;
        }
    }
    auto it = slots_.find(obj);
    // On an object's first selection its creation record is written into the next slot, and the
    // slot is remembered so later selections only select it.
    if (it == slots_.end()) {
        const DWORD slot = next_slot_;
        switch (GetObjectType(obj)) {
        case OBJ_PEN: {
            LOGPEN p{};
            GetObject(obj, sizeof p, &p);
            // The pen width is recorded from its x; the y word is written as 0.
            Words(EMR_CREATEPEN, {static_cast<int32_t>(slot), static_cast<int32_t>(p.lopnStyle), p.lopnWidth.x, 0,
                                  static_cast<int32_t>(p.lopnColor)});
            break;
        }
        case OBJ_BRUSH: {
            LOGBRUSH b{};
            GetObject(obj, sizeof b, &b);
            Words(EMR_CREATEBRUSHINDIRECT, {static_cast<int32_t>(slot), static_cast<int32_t>(b.lbStyle),
                                            static_cast<int32_t>(b.lbColor), static_cast<int32_t>(b.lbHatch)});
            break;
        }
        case OBJ_FONT: {
            LOGFONT f{};
            GetObject(obj, sizeof f, &f);
            writer_.Font(slot, f);
            break;
        }
        default: return;  // bitmaps and palettes have no selection record here
        }
        it = slots_.emplace(obj, slot).first;
        ++next_slot_;
        // The handle count handed to the writer is next_slot_, clamped to 0xFFFF before the 16-bit
        // cast; after the first object takes slot 1 it is 2.
        writer_.Handles(static_cast<WORD>(std::min<DWORD>(next_slot_, 0xFFFF)));
    }
    Words(EMR_SELECTOBJECT, {static_cast<int32_t>(it->second)});
}

// Points as stored: 16-bit when every coordinate fits (the record then takes
// its 16-bit form, as metafile writers do), else 32-bit.
bool Small(const std::vector<POINT>& pts) {
    // E.g. (100, -200) fits, while a single point at (40000, 5) makes the whole list use 32-bit
    // points.
    return std::all_of(pts.begin(), pts.end(), [](const POINT& p) {
        return p.x >= INT16_MIN && p.x <= INT16_MAX && p.y >= INT16_MIN && p.y <= INT16_MAX;
    });
}
// Each point is written as two int16 values or as a full POINT, with no padding between points.
std::string PointBytes(const std::vector<POINT>& pts, bool small) {
    std::string out;
    for (const POINT& p : pts)
        out += small ? Bytes(POINTS{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)}) : Bytes(p);
    return out;
}

// Polyline and Polygon: the call's arguments are the points' x and y in turn.
void Recorder::Points(const Call& c, DWORD type) {
    std::vector<POINT> pts;
    // A trailing odd argument without its y is dropped.
    for (size_t i = 0; i + 1 < c.args.size(); i += 2) pts.push_back(POINT{I(c, i), I(c, i + 1)});
    const bool small = Small(pts);
    // Only polylines and polygons come here, so anything that is not a polyline becomes the 16-bit
    // polygon.
    if (small) type = type == EMR_POLYLINE ? EMR_POLYLINE16 : EMR_POLYGON16;
    // Payload: device bounds, point count, then the points.
    Bounded(type, Bounds(pts), Bytes(static_cast<DWORD>(pts.size())) + PointBytes(pts, small));
}

// PolyPolyline: the count of lists, each list's count, then the points.
void Recorder::PolyPoly(const Call& c) {
    const size_t polys = static_cast<size_t>(Arg(c, 0));
    // No lists, or fewer arguments than the per-list counts need, records nothing.
    if (polys == 0 || polys + 1 > c.args.size()) return;
    std::vector<POINT> pts;
    // E.g. args {2, 2, 3, x0, y0, …} mean two lists of 2 and 3 points, with the points read from
    // index 3 on.
    for (size_t i = polys + 1; i + 1 < c.args.size(); i += 2) pts.push_back(POINT{I(c, i), I(c, i + 1)});
    // After the bounds the payload holds the list count, the total point count, each list's count
    // and then the points.
    std::string rest = Bytes(static_cast<DWORD>(polys)) + Bytes(static_cast<DWORD>(pts.size()));
    for (size_t i = 1; i <= polys; ++i) rest += Bytes(static_cast<DWORD>(Arg(c, i)));
    const bool small = Small(pts);
    Bounded(small ? EMR_POLYPOLYLINE16 : EMR_POLYPOLYLINE, Bounds(pts), rest + PointBytes(pts, small));
}

// Rectangle and Ellipse (a box), Arc, Chord and Pie (a box and two points).
void Recorder::Box(const Call& c, DWORD type) {
    const RECTL box{I(c, 0), I(c, 1), I(c, 2), I(c, 3)};
    // The bounds grow by the box's four corners; the arc's two radial points add nothing to them.
    Bounds({{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}});
    std::string b = Bytes(box);
    if (type == EMR_ARC || type == EMR_CHORD || type == EMR_PIE)
        b += Bytes(POINTL{I(c, 4), I(c, 5)}) + Bytes(POINTL{I(c, 6), I(c, 7)});
    // These records carry no device-bounds prefix, so Record is called directly and not through
    // Bounded.
    writer_.Record(type, b.data(), b.size());
}

// TextOut and ExtTextOut: EXTTEXTOUTW with the UTF-16 text and each character's advance.
void Recorder::Text(const Call& c) {
    // ExtTextOut's third argument is its options, and its fourth to seventh arguments are its
    // rectangle.
    const bool ext = c.name == "ExtTextOut";
    const std::u16string wide = gdi::Utf16OfCp932(c.text);
    std::vector<int32_t> dx;
    // One advance for each CP932 character of one or two bytes, measured on the recording DC with
    // its selected font.
    for (size_t i = 0; i < c.text.size();) {
        const size_t len = sjis::CharLen(c.text, i);
        SIZE e{};
        GetTextExtentPoint32(dc_, c.text.data() + i, static_cast<int>(len), &e);
        dx.push_back(e.cx);
        i += len;
    }
    // There must be one advance per UTF-16 unit: extra units repeat the last advance, and a
    // shorter count drops the tail.
    dx.resize(wide.size(), dx.empty() ? 0 : dx.back());
    SIZE extent{};
    GetTextExtentPoint32(dc_, c.text.data(), static_cast<int>(c.text.size()), &extent);
    const UINT align = GetTextAlign(dc_);
    POINT ref{I(c, 0), I(c, 1)};
    // With TA_UPDATECP the DC's current position, not the call's coordinates, anchors the bounds.
    if (align & TA_UPDATECP) GetCurrentPositionEx(dc_, &ref);
    LONG left = ref.x, top = ref.y;
    // TA_CENTER contains the TA_RIGHT bit, so it is tested as a whole first. E.g. text 90 pixels
    // wide centred at x=100 starts at 55.
    if ((align & TA_CENTER) == TA_CENTER) left -= extent.cx / 2;
    else if (align & TA_RIGHT) left -= extent.cx;
    // TA_BASELINE likewise contains TA_BOTTOM's bit. For baseline text the top lies one ascent
    // above the reference y.
    if ((align & TA_BASELINE) == TA_BASELINE) {
        TEXTMETRIC tm{};
        GetTextMetrics(dc_, &tm);
        top -= tm.tmAscent;
    } else if (align & TA_BOTTOM) {
        top -= extent.cy;
    }
    const RECTL bounds = wide.empty() ? RECTL{0, 0, -1, -1}
                                      : Bounds({{left, top}, {left + extent.cx, top + extent.cy}});

    EMREXTTEXTOUTW r{};
    r.emr = EMR{EMR_EXTTEXTOUTW, 0};
    r.rclBounds = bounds;
    r.iGraphicsMode = static_cast<DWORD>(GetGraphicsMode(dc_));
    // In compatible graphics mode the scales are 0.01 mm per device pixel: 320 mm over 1280 pixels
    // gives 25.
    if (r.iGraphicsMode == GM_COMPATIBLE && device_.cx > 0 && device_.cy > 0) {
        r.exScale = static_cast<float>(mm_.cx * 100.0 / device_.cx);
        r.eyScale = static_cast<float>(mm_.cy * 100.0 / device_.cy);
    }
    EMRTEXT& t = r.emrtext;
    t.ptlReference = POINTL{I(c, 0), I(c, 1)};
    t.nChars = static_cast<DWORD>(wide.size());
    t.fOptions = ext ? static_cast<DWORD>(Arg(c, 2)) : 0;
    if (ext && c.args.size() >= 7) t.rcl = RECTL{I(c, 3), I(c, 4), I(c, 5), I(c, 6)};
    std::string chars(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    // The UTF-16 bytes are padded to a 4-byte boundary so the advances that follow stay aligned.
    // Three characters give 6 bytes plus 2 of padding.
    chars.append((4 - chars.size() % 4) % 4, '\0');
    // Offsets count from the start of the record, so the string begins right after the whole
    // fixed-size structure.
    t.offString = sizeof r;
    t.offDx = static_cast<DWORD>(sizeof r + chars.size());
    // The first 8 bytes, the EMR type-and-size header, are left out of the payload because Record
    // is given the type on its own.
    std::string b = Bytes(r).substr(8) + chars;
    for (int32_t v : dx) b += Bytes(v);
    writer_.Record(EMR_EXTTEXTOUTW, b.data(), b.size());
}

// The six coefficients travel as the call's real arguments.
void Recorder::Transform(const Call& c, DWORD type) {
    // Fewer than six real arguments record nothing.
    if (c.reals.size() < 6) return;
    const XFORM x{static_cast<float>(c.reals[0]), static_cast<float>(c.reals[1]), static_cast<float>(c.reals[2]),
                  static_cast<float>(c.reals[3]), static_cast<float>(c.reals[4]), static_cast<float>(c.reals[5])};
    std::string b = Bytes(x);
    // ModifyWorldTransform also records its mode, taken from the first integer argument.
    if (type == EMR_MODIFYWORLDTRANSFORM) b += Bytes(static_cast<DWORD>(Arg(c, 0)));
    writer_.Record(type, b.data(), b.size());
}

void Recorder::Take(const Call& c) {
    static const std::map<std::string, DWORD> kOneValue = {
        {"SetMapMode", EMR_SETMAPMODE},   {"SetTextAlign", EMR_SETTEXTALIGN}, {"SetBkMode", EMR_SETBKMODE},
        {"SetROP2", EMR_SETROP2},         {"SetTextColor", EMR_SETTEXTCOLOR}, {"SetBkColor", EMR_SETBKCOLOR},
        {"RestoreDC", EMR_RESTOREDC}};
    static const std::map<std::string, DWORD> kPair = {
        {"SetWindowOrgEx", EMR_SETWINDOWORGEX}, {"SetWindowExtEx", EMR_SETWINDOWEXTEX},
        {"SetViewportOrgEx", EMR_SETVIEWPORTORGEX}, {"SetViewportExtEx", EMR_SETVIEWPORTEXTEX},
        {"MoveToEx", EMR_MOVETOEX}};
    static const std::map<std::string, DWORD> kBox = {{"Rectangle", EMR_RECTANGLE}, {"Ellipse", EMR_ELLIPSE},
                                                      {"Arc", EMR_ARC},             {"Chord", EMR_CHORD},
                                                      {"Pie", EMR_PIE}};
    // Setters of one value, coordinate pairs and box shapes are looked up by name, and every other
    // name is matched below. A call matching no name is not recorded.
    if (auto it = kOneValue.find(c.name); it != kOneValue.end()) {
        Words(it->second, {I(c, 0)});
    } else if (auto p = kPair.find(c.name); p != kPair.end()) {
        Words(p->second, {I(c, 0), I(c, 1)});
    } else if (auto b = kBox.find(c.name); b != kBox.end()) {
        Box(c, b->second);
    } else if (c.name == "SelectObject") {
        Select(reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(Arg(c, 0))));
    } else if (c.name == "SaveDC") {
        writer_.Record(EMR_SAVEDC, nullptr, 0);
    } else if (c.name == "LineTo") {
        POINT from{};
        GetCurrentPositionEx(dc_, &from);  // still the start: the call is handed over before it moves
        Bounds({from, POINT{I(c, 0), I(c, 1)}});
        Words(EMR_LINETO, {I(c, 0), I(c, 1)});
    } else if (c.name == "Polyline") {
        Points(c, EMR_POLYLINE);
    } else if (c.name == "Polygon") {
        Points(c, EMR_POLYGON);
    } else if (c.name == "PolyPolyline") {
        PolyPoly(c);
    } else if (c.name == "TextOut" || c.name == "ExtTextOut") {
        Text(c);
    } else if (c.name == "SetWorldTransform") {
        Transform(c, EMR_SETWORLDTRANSFORM);
    } else if (c.name == "ModifyWorldTransform") {
        Transform(c, EMR_MODIFYWORLDTRANSFORM);
    } else if (c.name == "IntersectClipRect" || c.name == "ExcludeClipRect") {
        Words(c.name == "IntersectClipRect" ? EMR_INTERSECTCLIPRECT : EMR_EXCLUDECLIPRECT,
              {I(c, 0), I(c, 1), I(c, 2), I(c, 3)});
    } else if (c.name == "SelectClipRgn") {
        Words(EMR_EXTSELECTCLIPRGN, {0, static_cast<int32_t>(RGN_COPY)});  // the clip removed
    } else if (c.name == "SetPixel") {
        // A single pixel grows the bounds by a one-point rectangle.
        Bounds({POINT{I(c, 0), I(c, 1)}});
        Words(EMR_SETPIXELV, {I(c, 0), I(c, 1), I(c, 2)});
    }
}

std::string Recorder::Finish() {
    RECTL frame = frame_;
    if (!has_frame_) {
        // The frame follows the drawing: device pixels to 0.01 mm of the reference device.
        auto to_mm = [](LONG v, LONG mm, LONG px) {
            // A nonpositive pixel count returns the value unchanged. E.g. right = 1279 with 320 mm
            // over 1280 pixels gives 1279 × 25 = 31975.
            return px > 0 ? static_cast<LONG>(std::lround(static_cast<double>(v) * mm * 100 / px)) : v;
        };
        frame = drawn_ ? RECTL{to_mm(bounds_.left, mm_.cx, device_.cx), to_mm(bounds_.top, mm_.cy, device_.cy),
                               to_mm(bounds_.right, mm_.cx, device_.cx), to_mm(bounds_.bottom, mm_.cy, device_.cy)}
                       : RECTL{0, 0, -1, -1};
    }
    // If nothing was drawn, both the bounds and any derived frame stay the empty rectangle.
    writer_.Bounds(drawn_ ? bounds_ : RECTL{0, 0, -1, -1}, frame);
    return writer_.Finish();
}

// The description: texts up to an empty one (two NULs in a row), NULs kept.
std::u16string DescriptionOf(LPCSTR d) {
    std::u16string out;
    // A null or empty description gives an empty string, not a lone terminator.
    if (!d || !*d) return out;
    // E.g. "App", NUL, "Pic", NUL, NUL becomes the same sequence in UTF-16: each text is converted
    // from CP932 and keeps its NUL, then the closing NUL is added.
    while (*d) {
        const size_t n = std::strlen(d);
        out += gdi::Utf16OfCp932(std::string_view(d, n));
        out += u'\0';
        d += n + 1;
    }
    out += u'\0';
    return out;
}

}  // namespace

HDC CreateEnhMetaFile(HDC ref, LPCSTR file, const RECT* frame, LPCSTR description) {
    // Without a reference DC, a display DC is opened only to read the device size and is deleted
    // right after.
    HDC screen = ref ? nullptr : CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    HDC caps = ref ? ref : screen;
    const SIZEL device{GetDeviceCaps(caps, HORZRES), GetDeviceCaps(caps, VERTRES)};
    const SIZEL mm{GetDeviceCaps(caps, HORZSIZE), GetDeviceCaps(caps, VERTSIZE)};
    if (screen) DeleteDC(screen);
    // A device that reports no pixel size gives no recording DC.
    if (device.cx <= 0 || device.cy <= 0) return nullptr;
    // The recording DC is a screen-kind DC of the reference device's pixel size. The coordinate
    // mapping in Bounds and the text measuring in Text run against it.
    HDC dc = gdi::MakeDC(gdi::DcKind::Screen, nullptr, POINT{0, 0}, SIZE{device.cx, device.cy});
    auto rec = std::make_unique<Recorder>(dc, frame ? *frame : RECTL{0, 0, -1, -1}, frame != nullptr, device, mm,
                                          file ? std::string(file) : std::string());
    rec->writer().Description(DescriptionOf(description));
    Recorder* r = rec.get();
    Recorders()[dc] = std::move(rec);
    // From here on, each call made on the DC goes to this recorder's Take. The raw pointer stays
    // valid while the map owns the recorder.
    gdi::SetCallSink(dc, [r](const Call& c) { r->Take(c); });
    return dc;
}

HENHMETAFILE CloseEnhMetaFile(HDC dc) {
    auto it = Recorders().find(dc);
    if (it == Recorders().end()) return nullptr;
    // The recorder is taken out of the map and its sink is cleared before the DC is deleted, so no
    // further call reaches it while Finish builds the bytes.
    std::unique_ptr<Recorder> rec = std::move(it->second);
    Recorders().erase(it);
    gdi::SetCallSink(dc, nullptr);
    DeleteDC(dc);
    const std::string bytes = rec->Finish();
    // With a file name, a failed write gives no handle; on success the same bytes also back the
    // returned handle.
    if (!rec->file().empty() && !win::WriteFileAtomic(rec->file(), bytes)) return nullptr;
    return SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
}
