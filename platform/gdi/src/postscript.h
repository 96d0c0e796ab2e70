// The PostScript a printer DC with an output file writes: one page per
// StartPage/EndPage, the page size of the DC's paper, device pixels mapped to
// points with y up. Lines, filled outlines, ellipses and text; text of
// single-byte characters is PostScript text (Helvetica), text with
// double-byte characters is drawn as an image mask of its rendered glyphs.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "win/gdi.h"

namespace gdi {

class PsDocument {
public:
    // `pageWidthPt`/`pageHeightPt`: the paper in points; `pagePx`: the DC's
    // page in device pixels.
    PsDocument(double pageWidthPt, double pageHeightPt, SIZE pagePx);
    void StartPage();
    void EndPage();
    void Stroke(const std::vector<POINT>& pts, bool closed, COLORREF color, int widthPx);
    void Fill(const std::vector<POINT>& pts, COLORREF color);
    void Ellipse(const RECT& box, bool fill, COLORREF fillColor, bool stroke, COLORREF strokeColor,
                 int widthPx);
    // Text with its cell's top-left at (x, y); `ascentPx` and `heightPx` of the font.
    void Text(int x, int y, std::string_view cp932, const LOGFONT& font, COLORREF color);
    // The whole document (header, pages, trailer).
    std::string Finish();
    int Pages() const { return pages_; }

private:
    double X(double px) const;
    double Y(double px) const;
    void Color(COLORREF c);
    std::string out_;
    double wpt_, hpt_;
    double sx_, sy_;
    int pages_ = 0;
    bool inPage_ = false;
};

}  // namespace gdi
