// PostScript of printed pages (see postscript.h). Numbers are written in the
// "C" form; texts are escaped so that any byte is safe inside a string.
#include "postscript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "gdi/raster.h"
#include "gdi/text.h"
#include "win/sjis.h"

namespace gdi {

namespace {

std::string Num(double v) {
    if (!std::isfinite(v)) v = 0;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, std::round(v * 1000) / 1000, std::chars_format::fixed, 3);
    std::string s(buf, r.ptr);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Only bytes below 0x80 count; any higher byte sends the text down the image path in Text.
bool SingleByteOnly(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Parentheses and backslash are escaped, and control bytes and bytes from 0x7F up become
// three-digit octal, so a tab becomes \011.
std::string PsString(std::string_view s) {
    std::string out = "(";
    for (unsigned char c : s) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + ")";
}

}  // namespace

PsDocument::PsDocument(double pageWidthPt, double pageHeightPt, SIZE pagePx)
    : wpt_(pageWidthPt), hpt_(pageHeightPt) {
    // Points per device pixel, with 0.75 when the pixel size is not positive. E.g. 595 pt over
    // 2480 pixels is about 0.24.
    sx_ = pagePx.cx > 0 ? wpt_ / pagePx.cx : 0.75;
    sy_ = pagePx.cy > 0 ? hpt_ / pagePx.cy : 0.75;
}

double PsDocument::X(double px) const { return px * sx_; }
// PostScript's y grows upward, so device y is flipped against the page height.
double PsDocument::Y(double px) const { return hpt_ - px * sy_; }

void PsDocument::Color(COLORREF c) {
    out_ += Num(GetRValue(c) / 255.0) + " " + Num(GetGValue(c) / 255.0) + " " + Num(GetBValue(c) / 255.0) +
            " setrgbcolor\n";
}

void PsDocument::StartPage() {
    // Starting a page closes any open one. Pages are numbered from 1, and save/restore keeps each
    // page's state out of the next.
    if (inPage_) EndPage();
    ++pages_;
    inPage_ = true;
    out_ += "%%Page: " + std::to_string(pages_) + " " + std::to_string(pages_) + "\n";
    out_ += "<< /PageSize [" + Num(wpt_) + " " + Num(hpt_) + "] >> setpagedevice\nsave\n";
}

void PsDocument::EndPage() {
    // A call with no page open writes nothing.
    if (!inPage_) return;
    out_ += "restore\nshowpage\n";
    inPage_ = false;
}

void PsDocument::Stroke(const std::vector<POINT>& pts, bool closed, COLORREF color, int widthPx) {
    // Fewer than two points or no open page draws nothing. The width is at least one device pixel,
    // scaled by the horizontal factor.
    if (pts.size() < 2 || !inPage_) return;
    Color(color);
    out_ += Num(std::max(widthPx, 1) * sx_) + " setlinewidth newpath " + Num(X(pts[0].x)) + " " +
            Num(Y(pts[0].y)) + " moveto\n";
    for (size_t i = 1; i < pts.size(); ++i) out_ += Num(X(pts[i].x)) + " " + Num(Y(pts[i].y)) + " lineto\n";
    out_ += closed ? "closepath stroke\n" : "stroke\n";
}

void PsDocument::Fill(const std::vector<POINT>& pts, COLORREF color) {
    if (pts.size() < 3 || !inPage_) return;
    Color(color);
    out_ += "newpath " + Num(X(pts[0].x)) + " " + Num(Y(pts[0].y)) + " moveto\n";
    for (size_t i = 1; i < pts.size(); ++i) out_ += Num(X(pts[i].x)) + " " + Num(Y(pts[i].y)) + " lineto\n";
    // eofill uses the even-odd rule, so self-crossing outlines leave holes.
    out_ += "closepath eofill\n";
}

void PsDocument::Ellipse(const RECT& b, bool fill, COLORREF fillColor, bool stroke, COLORREF strokeColor,
                         int widthPx) {
    if (!inPage_) return;
    const double cx = X((b.left + b.right) / 2.0), cy = Y((b.top + b.bottom) / 2.0);
    const double rx = std::abs(b.right - b.left) * sx_ / 2, ry = std::abs(b.bottom - b.top) * sy_ / 2;
    // The radii are in points; a box of zero width or height draws nothing.
    if (rx <= 0 || ry <= 0) return;
    const std::string path = "newpath gsave " + Num(cx) + " " + Num(cy) + " translate " + Num(rx) + " " +
                             Num(ry) + " scale 0 0 1 0 360 arc grestore\n";
    if (fill) {
        Color(fillColor);
        out_ += path + "fill\n";
    }
    if (stroke) {
        Color(strokeColor);
        out_ += Num(std::max(widthPx, 1) * sx_) + " setlinewidth " + path + "stroke\n";
    }
}

void PsDocument::Text(int x, int y, std::string_view s, const LOGFONT& f, COLORREF color) {
    if (s.empty() || !inPage_) return;
    const SIZE e = TextExtent(f, s);
    if (SingleByteOnly(s)) {
        const int ascent = TextAscent(f);
        // Single-byte text is set at the font's absolute height, at least 1 pixel, and starts at
        // the baseline, y plus the ascent.
        const double size = std::max<long>(std::abs(f.lfHeight), 1) * sy_;
        Color(color);
        out_ += "/Helvetica findfont " + Num(size) + " scalefont setfont " + Num(X(x)) + " " +
                Num(Y(y + ascent)) + " moveto " + PsString(s) + " show\n";
        return;
    }
    // Double-byte text: the glyphs as the DC renders them, as an image mask.
    if (e.cx <= 0 || e.cy <= 0 || e.cx > 8192 || e.cy > 8192) return;
    Raster r(e.cx, e.cy, RGB(255, 255, 255));
    Painter p(r, RECT{0, 0, e.cx, e.cy});
    DrawTextRun(p, 0, 0, s, f, RGB(0, 0, 0));
    // Mask rows hold 8 pixels per byte, most significant bit first, padded to whole bytes, so 13
    // pixels take 2 bytes.
    const int rowBytes = (e.cx + 7) / 8;
    std::string hex;
    static const char kHex[] = "0123456789ABCDEF";
    for (int yy = 0; yy < e.cy; ++yy) {
        for (int bx = 0; bx < rowBytes; ++bx) {
            unsigned v = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int xx = bx * 8 + bit;
                // Any non-white pixel of the rendered run counts as ink.
                const bool ink = xx < e.cx && r.Get(xx, yy) != RGB(255, 255, 255);
                if (ink) v |= 0x80u >> bit;
            }
            hex += kHex[v >> 4];
            hex += kHex[v & 15];
        }
        hex += '\n';
    }
    Color(color);
    // The unit square is placed with its lower-left at the cell's bottom. The matrix maps the
    // image's top row to the top, and `true` paints set bits in the current colour.
    out_ += "gsave " + Num(X(x)) + " " + Num(Y(y + e.cy)) + " translate " + Num(e.cx * sx_) + " " +
            Num(e.cy * sy_) + " scale\n" + std::to_string(e.cx) + " " + std::to_string(e.cy) + " true [" +
            std::to_string(e.cx) + " 0 0 -" + std::to_string(e.cy) + " 0 " + std::to_string(e.cy) + "] {<\n" +
            hex + ">} imagemask grestore\n";
}

std::string PsDocument::Finish() {
    EndPage();
    // The bounding box is the page size rounded up to whole points. The header is put in front
    // only now because the page count is known only here.
    std::string doc = "%!PS-Adobe-3.0\n%%Creator: karvo printer\n%%BoundingBox: 0 0 " +
                      std::to_string(static_cast<int>(std::ceil(wpt_))) + " " +
                      std::to_string(static_cast<int>(std::ceil(hpt_))) +
                      "\n%%Pages: " + std::to_string(pages_) + "\n%%EndComments\n";
    return doc + out_ + "%%EOF\n";
}

}  // namespace gdi
