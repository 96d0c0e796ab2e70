// The drawing classes' out-of-line parts: handle ownership, bitmaps and DIBs
// from resources and files (TXGdi on failure), and the DC forms that release
// what they took.
#include "owl/gdiobjects.h"
#include "owl/picture.h"

#include <algorithm>
#include <cstring>

#include "gdi/dc.h"
#include "owl/module.h"

namespace owl {

// Named colours built from red, green and blue components; the three Sys entries are fixed values
// here rather than values read from system settings.
const TColor TColor::Black(0, 0, 0), TColor::White(255, 255, 255), TColor::LtGray(192, 192, 192),
    TColor::Gray(128, 128, 128), TColor::LtRed(255, 0, 0), TColor::LtGreen(0, 255, 0), TColor::LtBlue(0, 0, 255),
    TColor::LtYellow(255, 255, 0), TColor::SysWindow(255, 255, 255), TColor::SysWindowText(0, 0, 0),
    TColor::Sys3dFace(192, 192, 192);

// Every class built on this constructor throws TXGdi when its creation call returned a null
// handle, so a constructed object always holds a non-null handle.
TGdiObject::TGdiObject(HGDIOBJ h, bool owned) : handle_(h), owned_(owned) {
    if (!h) throw TXGdi("GDI object could not be created");
}

// Only owned handles are deleted; a wrapper made with owned false leaves the handle to whoever
// created it.
TGdiObject::~TGdiObject() {
    if (owned_ && handle_) ::DeleteObject(handle_);
}

// The struct is zeroed first, so if GetObject fails the caller gets an all-zero LOGFONT rather
// than stack garbage.
LOGFONT TFont::GetObject() const {
    LOGFONT lf{};
    ::GetObject(handle_, sizeof lf, &lf);
    return lf;
}

namespace {
// Turns the null HBITMAP that TModule::LoadBitmap returns for an unknown id into a TXGdi naming
// the resource key, for example "#12" or the upper-cased name.
HBITMAP LoadResourceBitmap(const TModule& module, const TResId& id) {
    HBITMAP b = module.LoadBitmap(id);
    if (!b) throw TXGdi("bitmap resource not found: " + id.Key());
    return b;
}
}  // namespace

TBitmap::TBitmap(const TModule& module, const TResId& id) : TGdiObject(LoadResourceBitmap(module, id), true) {}

// The DIB's pixels are converted by gdi::BitmapFromDib into a new owned bitmap; a null result
// makes the base constructor throw.
TBitmap::TBitmap(const TDib& dib) : TGdiObject(gdi::BitmapFromDib(dib.Data()), true) {}

// Both size queries go through GetObject on a zeroed BITMAP, so a failed query reads as 0.
int TBitmap::Width() const {
    BITMAP b{};
    ::GetObject(handle_, sizeof b, &b);
    return b.bmWidth;
}

int TBitmap::Height() const {
    BITMAP b{};
    ::GetObject(handle_, sizeof b, &b);
    return b.bmHeight;
}

TDib::TDib(int width, int height, int nColors) {
    // Maps a colour count to bits per pixel: 2 gives 1, 16 gives 4, 256 gives 8 and 0 gives 24.
    // Any other count, for example 100, gives -1 and throws before Create is called.
    const int bits = nColors == 2 ? 1 : nColors == 16 ? 4 : nColors == 256 ? 8 : nColors == 0 ? 24 : -1;
    if (bits < 0 || !dib_.Create(width, height, bits)) throw TXGdi("DIB could not be created");
}

TDib::TDib(const char* windowsPath) {
    std::string why;
    // A null path also throws; the message then carries an empty name followed by whatever reason
    // LoadBmpFile left in why.
    if (!windowsPath || !gdi::LoadBmpFile(windowsPath, dib_, &why))
        throw TXGdi(std::string("DIB could not be read: ") + (windowsPath ? windowsPath : "") + ": " + why);
}

TDib::TDib(const TModule& module, const TResId& id) {
    const gdi::Dib* d = module.FindBitmap(id);
    if (!d) throw TXGdi("bitmap resource not found: " + id.Key());
    // Copies the registered DIB, so SetColor on this object never changes the module's resource.
    dib_ = *d;
}

TDib::TDib(const TBitmap& bitmap, int bits) : dib_(gdi::DibFromBitmap(bitmap, bits)) {
    // DibFromBitmap reports failure with a zero width, which is turned into TXGdi here.
    if (dib_.width == 0) throw TXGdi("bitmap could not be converted");
}

TColor TDib::GetColor(int index) const {
    // Indexes outside the colour table, including every index of a DIB with no table, read as
    // CLR_INVALID instead of faulting.
    if (index < 0 || index >= NumColors()) return TColor(CLR_INVALID);
    const RGBQUAD q = dib_.colors[static_cast<size_t>(index)];
    return TColor(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

void TDib::SetColor(int index, TColor c) {
    if (index < 0 || index >= NumColors()) return;
    // RGBQUAD stores blue, green, red, reserved in that order, so the TColor channels are swapped
    // into place; out-of-range indexes are ignored.
    dib_.colors[static_cast<size_t>(index)] =
        RGBQUAD{static_cast<BYTE>(c.Blue()), static_cast<BYTE>(c.Green()), static_cast<BYTE>(c.Red()), 0};
}

TDC::~TDC() = default;

// Puts back the pen, brush, font and bitmap that were in the DC before this wrapper selected its
// own; each DC destructor below calls this before releasing or deleting the handle.
void TDC::RestoreObjects() {
    Restore(orig_pen_);
    Restore(orig_brush_);
    Restore(orig_font_);
    Restore(orig_bitmap_);
    if (orig_palette_) ::SelectPalette(handle_, static_cast<HPALETTE>(orig_palette_), false);
    // Cleared so that a second RestoreObjects does not select the old palette again.
    orig_palette_ = nullptr;
}

bool TDC::TextOut(int x, int y, const char* text, int len) {
    if (!text) return false;
    // A negative len means the text is NUL-terminated and strlen supplies the count.
    return ::TextOut(handle_, x, y, text, len < 0 ? static_cast<int>(std::strlen(text)) : len);
}

int TDC::DrawText(const char* text, int len, const TRect& r, UINT format) {
    RECT rr = r;
    return ::DrawText(handle_, text, len, &rr, format);
}

TSize TDC::GetTextExtent(const char* text, int len) const {
    SIZE s{0, 0};
    // A null text leaves the size at 0 by 0 instead of calling GetTextExtentPoint32.
    if (text) ::GetTextExtentPoint32(handle_, text, len < 0 ? static_cast<int>(std::strlen(text)) : len, &s);
    return TSize(s);
}

TClientDC::~TClientDC() {
    RestoreObjects();
    ::ReleaseDC(wnd_, handle_);
}

TWindowDC::~TWindowDC() {
    RestoreObjects();
    ::ReleaseDC(wnd_, handle_);
}

TPaintDC::TPaintDC(HWND wnd) : wnd_(wnd) {
    handle_ = ::BeginPaint(wnd, &Ps);
    if (!handle_) handle_ = ::GetDC(nullptr);  // a window gone meanwhile: draw nowhere
}

TPaintDC::~TPaintDC() {
    RestoreObjects();
    // Ps.hdc is set only when BeginPaint succeeded, and only then is EndPaint the matching
    // release.
    if (Ps.hdc) ::EndPaint(wnd_, &Ps);
    else ::DeleteDC(handle_);
}

TMemoryDC::~TMemoryDC() {
    RestoreObjects();
    ::DeleteDC(handle_);
}

TScreenDC::~TScreenDC() {
    RestoreObjects();
    ::DeleteDC(handle_);
}

TPrintDC::~TPrintDC() {
    RestoreObjects();
    ::DeleteDC(handle_);
}

int TPrintDC::StartDoc(const char* docName, const char* output) {
    DOCINFO di{sizeof(DOCINFO), docName, output, nullptr, 0};
    return ::StartDoc(handle_, &di);
}

// Centres the picture in box and copies at most the box size less 2 in each direction. Example:
// box 100 wide and picture 80 wide gives x = left + 10 and width 80; a picture 120 wide gives x =
// left - 10 and width 98.
void DrawPictureCentred(TDC& dc, const gdi::Dib& dib, const TRect& box) {
    HBITMAP b = gdi::BitmapFromDib(dib);
    TMemoryDC mem;
    HGDIOBJ old = ::SelectObject(mem, b);
    const int x = box.left + (box.Width() - dib.width) / 2, y = box.top + (box.Height() - dib.height) / 2;
    dc.BitBlt(x, y, std::min(dib.width, box.Width() - 2), std::min(dib.height, box.Height() - 2), mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteObject(b);
}

}  // namespace owl
