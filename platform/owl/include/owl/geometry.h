// Small value types of the GUI class library: points, sizes, rectangles and
// colours, layered on the Windows structures so they pass to the API as is.
#pragma once
#include "win/gdi.h"
#include "win/types.h"

namespace owl {

struct TPoint : POINT {
    TPoint() : POINT{0, 0} {}
    TPoint(int x_, int y_) : POINT{x_, y_} {}
    TPoint(const POINT& p) : POINT(p) {}
    bool operator==(const TPoint& o) const { return x == o.x && y == o.y; }
};

struct TSize : SIZE {
    TSize() : SIZE{0, 0} {}
    TSize(int w, int h) : SIZE{w, h} {}
    TSize(const SIZE& s) : SIZE(s) {}
    bool operator==(const TSize& o) const { return cx == o.cx && cy == o.cy; }
};

struct TRect : RECT {
    TRect() : RECT{0, 0, 0, 0} {}
    TRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    TRect(const RECT& r) : RECT(r) {}
    // The extent is added to the origin, so right and bottom lie one past the last pixel: origin
    // (10,20) with size (30,5) gives 10,20,40,25.
    TRect(const TPoint& origin, const TSize& extent)
        : RECT{origin.x, origin.y, origin.x + extent.cx, origin.y + extent.cy} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    TSize Size() const { return TSize(Width(), Height()); }
    TPoint TopLeft() const { return TPoint(left, top); }
    // True for a zero-sized or inverted rectangle, where Width or Height is zero or negative.
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Half-open test: with 10,20,40,25, the point (39,24) is inside but (40,24) is not.
    bool Contains(const TPoint& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // Each side moves, so the width grows by 2*dx; a negative dx or dy shrinks the rectangle and
    // can make it empty.
    TRect& Inflate(int dx, int dy) {
        left -= dx; top -= dy; right += dx; bottom += dy;
        return *this;
    }
    TRect& Offset(int dx, int dy) {
        left += dx; top += dy; right += dx; bottom += dy;
        return *this;
    }
    // Offsets a copy and leaves this rectangle unchanged.
    TRect OffsetBy(int dx, int dy) const { return TRect(*this).Offset(dx, dy); }
    bool operator==(const TRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

class TColor {
public:
    TColor() : value_(0) {}
    TColor(COLORREF c) : value_(c) {}
    // Each component is cast to BYTE, so values outside 0..255 wrap rather than clamp: 256 becomes
    // 0.
    TColor(int r, int g, int b) : value_(RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b))) {}
    operator COLORREF() const { return value_; }
    int Red() const { return GetRValue(value_); }
    int Green() const { return GetGValue(value_); }
    int Blue() const { return GetBValue(value_); }
    static const TColor Black, White, LtGray, Gray, LtRed, LtGreen, LtBlue, LtYellow, SysWindow, SysWindowText,
        Sys3dFace;

private:
    COLORREF value_;
};

}  // namespace owl
