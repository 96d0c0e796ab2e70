// The GUI class library's drawing classes over win/gdi.h: TDC and its window,
// paint, memory, screen and printer forms, and the GDI objects TPen, TBrush,
// TFont, TBitmap, TPalette and TDib. Objects delete their handles; making one
// that fails throws TXGdi, as the library does.
#pragma once
#include <memory>
#include <string>

#include "gdi/dib.h"
#include "owl/except.h"
#include "owl/geometry.h"
#include "win/user.h"

namespace owl {

class TModule;
class TResId;

// Wraps one GDI handle; owned_ says whether the wrapper is responsible for deleting it, and
// copying is deleted so a handle never has two owners.
class TGdiObject {
public:
    virtual ~TGdiObject();
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    HGDIOBJ GetHandle() const { return handle_; }

protected:
    TGdiObject(HGDIOBJ h, bool owned);  // TXGdi when h is null
    HGDIOBJ handle_;
    bool owned_;
};

class TPen : public TGdiObject {
public:
    // A failed CreatePen returns null, which the base constructor turns into TXGdi, so a
    // constructed TPen always holds a usable handle.
    TPen(TColor color, int width = 1, int style = PS_SOLID) : TGdiObject(::CreatePen(style, width, color), true) {}
    // Wraps an existing pen; owned defaults to false, so the wrapper only borrows a handle the
    // caller keeps.
    explicit TPen(HPEN h, bool owned = false) : TGdiObject(h, owned) {}
    operator HPEN() const { return static_cast<HPEN>(handle_); }
};

class TBrush : public TGdiObject {
public:
    explicit TBrush(TColor color) : TGdiObject(::CreateSolidBrush(color), true) {}
    TBrush(TColor color, int hatch) : TGdiObject(::CreateHatchBrush(hatch, color), true) {}
    explicit TBrush(HBRUSH h, bool owned = false) : TGdiObject(h, owned) {}
    operator HBRUSH() const { return static_cast<HBRUSH>(handle_); }
};

class TFont : public TGdiObject {
public:
    // The arguments are reordered into CreateFont's order, so pitchAndFamily moves from seventh
    // place here to thirteenth there. A height of 0 lets the font mapper pick its default height.
    // The character set defaults to SHIFTJIS_CHARSET, not ANSI.
    TFont(const char* face = nullptr, int height = 0, int width = 0, int escapement = 0, int orientation = 0,
          int weight = FW_NORMAL, BYTE pitchAndFamily = DEFAULT_PITCH | FF_DONTCARE, BYTE italic = false,
          BYTE underline = false, BYTE strikeout = false, BYTE charSet = SHIFTJIS_CHARSET,
          BYTE outputPrecision = OUT_DEFAULT_PRECIS, BYTE clipPrecision = CLIP_DEFAULT_PRECIS,
          BYTE quality = DEFAULT_QUALITY)
        : TGdiObject(::CreateFont(height, width, escapement, orientation, weight, italic, underline, strikeout,
                                  charSet, outputPrecision, clipPrecision, quality, pitchAndFamily, face),
                     true) {}
    explicit TFont(const LOGFONT* lf) : TGdiObject(::CreateFontIndirect(lf), true) {}
    explicit TFont(HFONT h, bool owned = false) : TGdiObject(h, owned) {}
    operator HFONT() const { return static_cast<HFONT>(handle_); }
    LOGFONT GetObject() const;
};

class TPalette : public TGdiObject {
public:
    explicit TPalette(const LOGPALETTE* lp) : TGdiObject(::CreatePalette(lp), true) {}
    explicit TPalette(HPALETTE h, bool owned = false) : TGdiObject(h, owned) {}
    operator HPALETTE() const { return static_cast<HPALETTE>(handle_); }
    // GetPaletteEntries with a null buffer and zero count returns the palette's number of entries
    // rather than copying any.
    UINT GetNumEntries() const { return ::GetPaletteEntries(*this, 0, 0, nullptr); }
};

class TDib;

class TBitmap : public TGdiObject {
public:
    TBitmap(const TModule& module, const TResId& id);  // TXGdi when the resource is missing
    // With bits null the bitmap's contents are undefined until something is drawn into it.
    TBitmap(int width, int height, UINT planes = 1, UINT bitsPerPixel = 24, const void* bits = nullptr)
        : TGdiObject(::CreateBitmap(width, height, planes, bitsPerPixel, bits), true) {}
    TBitmap(HDC compatible, int width, int height)
        : TGdiObject(::CreateCompatibleBitmap(compatible, width, height), true) {}
    explicit TBitmap(const TDib& dib);
    explicit TBitmap(HBITMAP h, bool owned = false) : TGdiObject(h, owned) {}
    operator HBITMAP() const { return static_cast<HBITMAP>(handle_); }
    int Width() const;
    int Height() const;
};

// A device-independent bitmap of 2, 16 or 256 colours (or 24 bits) with its
// colour table, read from and written to BMP files.
class TDib {
public:
    TDib(int width, int height, int nColors = 256);  // nColors 2, 16, 256 or 0 for 24 bits
    explicit TDib(const char* windowsPath);           // reads a BMP; TXGdi when it cannot
    TDib(const TModule& module, const TResId& id);    // a bitmap resource; TXGdi when missing
    explicit TDib(const gdi::Dib& dib) : dib_(dib) {}
    explicit TDib(const TBitmap& bitmap, int bits = 24);
    int Width() const { return dib_.width; }
    int Height() const { return dib_.height; }
    int BitsPixel() const { return dib_.bits; }
    int NumColors() const { return static_cast<int>(dib_.colors.size()); }
    TColor GetColor(int index) const;
    void SetColor(int index, TColor color);
    TColor GetPixelColor(int x, int y) const { return dib_.Pixel(x, y); }
    // The value is passed unchanged to gdi::Dib::SetIndex, so the caller must match it to
    // BitsPixel. GetPixelColor, by contrast, always returns a colour.
    void SetPixel(int x, int y, uint32_t indexOrColor) { dib_.SetIndex(x, y, indexOrColor); }
    bool WriteFile(const char* windowsPath) const { return gdi::SaveBmpFile(windowsPath, dib_); }
    const gdi::Dib& Data() const { return dib_; }

private:
    gdi::Dib dib_;
};

// Remembers, per object kind, what the DC had selected before this wrapper's first selection, so
// drawing code can put it back before the DC is released.
class TDC {
public:
    explicit TDC(HDC h) : handle_(h) {}
    virtual ~TDC();
    TDC(const TDC&) = delete;
    TDC& operator=(const TDC&) = delete;
    HDC GetHDC() const { return handle_; }
    operator HDC() const { return handle_; }

    // Keep saves only the first displaced object. Select pen A (displacing the stock pen, which is
    // saved), then pen B (displacing A, not saved); RestorePen puts back the stock pen, not A.
    void SelectObject(const TPen& p) { Keep(::SelectObject(handle_, p.GetHandle()), orig_pen_); }
    void SelectObject(const TBrush& b) { Keep(::SelectObject(handle_, b.GetHandle()), orig_brush_); }
    void SelectObject(const TFont& f) { Keep(::SelectObject(handle_, f.GetHandle()), orig_font_); }
    void SelectObject(const TBitmap& b) { Keep(::SelectObject(handle_, b.GetHandle()), orig_bitmap_); }
    void SelectObject(const TPalette& p, bool background = false) {
        // SelectPalette returns the previous HPALETTE, which goes into the same kind of slot as
        // the other objects.
        Keep(::SelectPalette(handle_, p, background), orig_palette_);
    }
    // This bypasses Keep, so nothing is recorded. If it runs before any SelectObject of that kind,
    // the stock object becomes the "original" that a later SelectObject saves and Restore brings
    // back.
    void SelectStockObject(int index) { ::SelectObject(handle_, ::GetStockObject(index)); }
    // Puts back the objects the DC had before this wrapper selected any.
    void RestoreObjects();
    // Each Restore clears its slot, so a second call does nothing and the next SelectObject
    // records a fresh original. Bitmap and palette slots have no single restore here.
    void RestorePen() { Restore(orig_pen_); }
    void RestoreBrush() { Restore(orig_brush_); }
    void RestoreFont() { Restore(orig_font_); }
    UINT RealizePalette() { return ::RealizePalette(handle_); }
    int SaveDC() { return ::SaveDC(handle_); }
    // The default of -1 restores the most recently saved state, as Win32's RestoreDC defines it.
    bool RestoreDC(int saved = -1) { return ::RestoreDC(handle_, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(handle_, index); }

    TColor SetTextColor(TColor c) { return ::SetTextColor(handle_, c); }
    TColor SetBkColor(TColor c) { return ::SetBkColor(handle_, c); }
    int SetBkMode(int mode) { return ::SetBkMode(handle_, mode); }
    int SetROP2(int mode) { return ::SetROP2(handle_, mode); }
    UINT SetTextAlign(UINT flags) { return ::SetTextAlign(handle_, flags); }
    int SetMapMode(int mode) { return ::SetMapMode(handle_, mode); }
    // Returns the resulting clip region type (for example NULLREGION when nothing remains
    // visible).
    int IntersectClipRect(const TRect& r) { return ::IntersectClipRect(handle_, r.left, r.top, r.right, r.bottom); }
    bool RectVisible(const TRect& r) const { return ::RectVisible(handle_, &r); }
    int GetClipBox(TRect& r) const { return ::GetClipBox(handle_, &r); }

    bool MoveTo(int x, int y) { return ::MoveToEx(handle_, x, y, nullptr); }
    bool MoveTo(const TPoint& p) { return MoveTo(p.x, p.y); }
    bool LineTo(int x, int y) { return ::LineTo(handle_, x, y); }
    bool LineTo(const TPoint& p) { return LineTo(p.x, p.y); }
    bool Rectangle(int l, int t, int r, int b) { return ::Rectangle(handle_, l, t, r, b); }
    bool Rectangle(const TRect& r) { return Rectangle(r.left, r.top, r.right, r.bottom); }
    bool Ellipse(int l, int t, int r, int b) { return ::Ellipse(handle_, l, t, r, b); }
    bool Ellipse(const TRect& r) { return Ellipse(r.left, r.top, r.right, r.bottom); }
    bool Arc(const TRect& r, const TPoint& start, const TPoint& end) {
        return ::Arc(handle_, r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y);
    }
    bool Pie(const TRect& r, const TPoint& start, const TPoint& end) {
        return ::Pie(handle_, r.left, r.top, r.right, r.bottom, start.x, start.y, end.x, end.y);
    }
    bool Polygon(const TPoint* pts, int count) { return ::Polygon(handle_, pts, count); }
    bool Polyline(const TPoint* pts, int count) { return ::Polyline(handle_, pts, count); }
    bool FillRect(const TRect& r, const TBrush& b) { return ::FillRect(handle_, &r, b); }
    bool FrameRect(const TRect& r, const TBrush& b) { return ::FrameRect(handle_, &r, b); }
    bool InvertRect(const TRect& r) { return ::InvertRect(handle_, &r); }
    TColor GetPixel(int x, int y) const { return ::GetPixel(handle_, x, y); }
    TColor SetPixel(int x, int y, TColor c) { return ::SetPixel(handle_, x, y, c); }
    bool ExtFloodFill(const TPoint& p, TColor c, UINT type) { return ::ExtFloodFill(handle_, p.x, p.y, c, type); }
    // Width and height come from dst; srcPt is only the top-left corner in src, so the copied area
    // is dst-sized.
    bool BitBlt(const TRect& dst, const TDC& src, const TPoint& srcPt, DWORD rop = SRCCOPY) {
        return ::BitBlt(handle_, dst.left, dst.top, dst.Width(), dst.Height(), src, srcPt.x, srcPt.y, rop);
    }
    bool BitBlt(int x, int y, int w, int h, const TDC& src, int sx, int sy, DWORD rop = SRCCOPY) {
        return ::BitBlt(handle_, x, y, w, h, src, sx, sy, rop);
    }
    // PATCOPY paints r with the currently selected brush, so select a brush first.
    bool PatBlt(const TRect& r, DWORD rop = PATCOPY) {
        return ::PatBlt(handle_, r.left, r.top, r.Width(), r.Height(), rop);
    }
    bool TextOut(int x, int y, const char* text, int len = -1);
    bool TextOut(const TPoint& p, const char* text, int len = -1) { return TextOut(p.x, p.y, text, len); }
    int DrawText(const char* text, int len, const TRect& r, UINT format);
    TSize GetTextExtent(const char* text, int len) const;
    bool GetTextMetrics(TEXTMETRIC& tm) const { return ::GetTextMetrics(handle_, &tm); }

protected:
    // For derived classes that obtain their handle after construction; handle_ stays null until
    // they set it.
    TDC() = default;
    HDC handle_ = nullptr;

private:
    // Only an empty slot is filled, which is what preserves the oldest object across repeated
    // selections.
    void Keep(HGDIOBJ old, HGDIOBJ& slot) {
        if (!slot) slot = old;
    }
    // Selecting the saved object back into the DC also deselects whatever wrapper object is
    // current, so that object may then be deleted.
    void Restore(HGDIOBJ& slot) {
        if (slot) ::SelectObject(handle_, slot);
        slot = nullptr;
    }
    // Null means nothing has been displaced yet for that kind of object.
    HGDIOBJ orig_pen_ = nullptr, orig_brush_ = nullptr, orig_font_ = nullptr, orig_bitmap_ = nullptr,
            orig_palette_ = nullptr;
};

// A DC from GetDC must be released with the same window, so wnd_ is kept for the destructor.
class TClientDC : public TDC {
public:
    explicit TClientDC(HWND wnd) : TDC(::GetDC(wnd)), wnd_(wnd) {}
    ~TClientDC() override;

private:
    HWND wnd_;
};

// Covers the whole window, including the non-client area, unlike TClientDC.
class TWindowDC : public TDC {
public:
    explicit TWindowDC(HWND wnd) : TDC(::GetWindowDC(wnd)), wnd_(wnd) {}
    ~TWindowDC() override;

private:
    HWND wnd_;
};

// Ps is zeroed at declaration; it is PAINTSTRUCT, the record BeginPaint fills, whose rcPaint gives
// the area that needs repainting.
class TPaintDC : public TDC {
public:
    explicit TPaintDC(HWND wnd);
    ~TPaintDC() override;
    PAINTSTRUCT Ps{};

private:
    HWND wnd_;
};

class TMemoryDC : public TDC {
public:
    // A DC compatible with the screen. A new memory DC starts with a 1×1 monochrome bitmap, so a
    // TBitmap must be selected before drawing gives useful output.
    TMemoryDC() : TDC(::CreateCompatibleDC(nullptr)) {}
    explicit TMemoryDC(const TDC& dc) : TDC(::CreateCompatibleDC(dc)) {}
    ~TMemoryDC() override;
};

class TScreenDC : public TDC {
public:
    // A DC for the entire display, not tied to any window.
    TScreenDC() : TDC(::CreateDC("DISPLAY", nullptr, nullptr, nullptr)) {}
    ~TScreenDC() override;
};

class TPrintDC : public TDC {
public:
    TPrintDC(const char* driver, const char* device, const char* output, const DEVMODE* devmode)
        : TDC(::CreateDC(driver, device, output, devmode)) {}
    ~TPrintDC() override;
    // Win32 requires StartDoc first, then StartPage/EndPage pairs for each page, and EndDoc last.
    int StartDoc(const char* docName, const char* output = nullptr);
    int EndDoc() { return ::EndDoc(handle_); }
    int StartPage() { return ::StartPage(handle_); }
    int EndPage() { return ::EndPage(handle_); }
};

}  // namespace owl
