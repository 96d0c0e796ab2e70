// Pictures of windows: the frame, caption and menu bar of each window, then
// its client area (background, the control's own look, what Paint draws), then
// its children on top, each clipped to its parent's client area.
#include "owl/render.h"

#include <algorithm>

#include "gdi/dc.h"
#include "internal.h"
#include "owl/dialog.h"
#include "owl/control.h"
#include "owl/gdiobjects.h"
#include "win/sjis.h"

namespace owl {

namespace {

// Strips the 0x1E and 0x1F marks and every '&' that is not the trail byte of a double-byte
// Shift-JIS character, checked by looking at the byte before. Example: "&File" becomes "File".
std::string MenuLabel(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0x1E || c == 0x1F) continue;  // accelerator marks stored in the text
        if (c == '&' && (i == 0 || !sjis::IsLead(static_cast<unsigned char>(text[i - 1])))) continue;
        out.push_back(text[i]);
    }
    return out;
}

// Draws the frame, the caption and the menu bar into the window's own rectangle at at; a window
// with no non-client insets is left untouched.
void DrawNonClient(gdi::Raster& r, TWindow& w, TPoint at) {
    const TRect in = w.NonClientInsets();
    if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0) return;
    HDC h = gdi::MakeDC(gdi::DcKind::Window, &r, at, SIZE{w.Attr.W, w.Attr.H});
    TDC dc(h);
    const TRect all(0, 0, w.Attr.W, w.Attr.H);
    TBrush face(GetSysColor(COLOR_BTNFACE));
    dc.FillRect(all, face);
    TBrush edge(RGB(64, 64, 64));
    dc.FrameRect(all, edge);
    // The caption starts below the top border, using the left inset as the border width with at
    // least 1 pixel; without a caption the menu bar starts there.
    int y = std::max<int>(1, in.left);
    if ((w.Attr.Style & WS_CAPTION) == WS_CAPTION) {
        // An 18-pixel caption band; the menu bar then starts 1 pixel below it, at cap.bottom + 1.
        const TRect cap(in.left, y, w.Attr.W - in.right, y + 18);
        TBrush blue(GetSysColor(COLOR_ACTIVECAPTION));
        dc.FillRect(cap, blue);
        TFont font("ＭＳ ゴシック", -12, 0, 0, 0, FW_BOLD);
        dc.SelectObject(font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        const std::string t = w.GetText();
        dc.DrawText(t.c_str(), static_cast<int>(t.size()), TRect(cap.left + 4, cap.top, cap.right, cap.bottom),
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        dc.RestoreFont();
        y = cap.bottom + 1;
    }
    // Child windows never get a menu bar, even if GetMenu returns one for them.
    if (HMENU menu = ::GetMenu(w.GetHandle()); menu && !(w.Attr.Style & WS_CHILD)) {
        const TRect bar(in.left, y, w.Attr.W - in.right, y + 19);
        TBrush mb(GetSysColor(COLOR_MENU));
        dc.FillRect(bar, mb);
        TFont font("ＭＳ ゴシック", -12);
        dc.SelectObject(font);
        dc.SetBkMode(TRANSPARENT);
        int x = bar.left + 6;
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            char buf[256];
            ::GetMenuString(menu, static_cast<UINT>(i), buf, sizeof buf, MF_BYPOSITION);
            const std::string label = MenuLabel(buf);
            const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
            dc.SetTextColor((state & MF_GRAYED) ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0));
            const TSize ext = dc.GetTextExtent(label.c_str(), static_cast<int>(label.size()));
            dc.TextOut(x, bar.top + 3, label.c_str(), static_cast<int>(label.size()));
            // Items are laid out left to right from 6 pixels in, each advancing by its text width
            // plus 14 pixels; nothing wraps or clips them to the bar.
            x += ext.cx + 14;
        }
        dc.RestoreFont();
    }
    ::DeleteDC(h);
}

bool IsDialogLike(TWindow& w) {
    // Dialogs, controls and modal-frame windows get the button-face background, and other windows
    // the window colour.
    return dynamic_cast<TDialog*>(&w) || dynamic_cast<TControl*>(&w) || (w.Attr.Style & DS_MODALFRAME);
}

// Draws `w` with its window origin at `at`, clipped to `clip` (raster pixels).
void RenderInto(gdi::Raster& r, TWindow& w, TPoint at, TRect clip) {
    DrawNonClient(r, w, at);
    const TRect in = w.NonClientInsets();
    const TRect client = w.GetClientRect();
    const TPoint origin(at.x + in.left, at.y + in.top);
    // The DC's origin is the top-left of the client area, so the raster clip rectangle is moved
    // into client coordinates before it is applied.
    HDC h = gdi::MakeDC(gdi::DcKind::Window, &r, origin, SIZE{client.Width(), client.Height()});
    ::IntersectClipRect(h, clip.left - origin.x, clip.top - origin.y, clip.right - origin.x, clip.bottom - origin.y);
    {
        TDC dc(h);
        TBrush bg(GetSysColor(IsDialogLike(w) ? COLOR_BTNFACE : COLOR_WINDOW));
        dc.FillRect(client, bg);
        // Selected before RenderLook and Paint, so text drawn without a font of its own uses this
        // 12-pixel Shift-JIS face.
        HFONT font = ::CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ ゴシック");
        HGDIOBJ old = ::SelectObject(h, font);
        // An exception from RenderLook or Paint is reported for the window and the rest of the
        // picture, including its children, is still drawn.
        try {
            w.RenderLook(dc);
            ::SaveDC(h);
            TRect rect = client;
            // SaveDC and RestoreDC around Paint undo any selections or modes it leaves, so the
            // font put back afterwards is the one selected above.
            w.Paint(dc, true, rect);
            ::RestoreDC(h, -1);
        } catch (const std::exception& e) {
            detail::ReportHandlerError(w.GetHandle(), e.what());
        }
        ::SelectObject(h, old);
        ::DeleteObject(font);
    }
    ::DeleteDC(h);
    // inner is the part of clip that overlaps this window's client area, in raster pixels;
    // children are clipped to it.
    const TRect inner(std::max<int>(clip.left, origin.x), std::max<int>(clip.top, origin.y),
                      std::min<int>(clip.right, origin.x + client.Width()),
                      std::min<int>(clip.bottom, origin.y + client.Height()));
    for (TWindow* c : w.Children()) {
        if (!c->GetHandle() || !(c->Attr.Style & WS_VISIBLE)) continue;
        if (!(c->Attr.Style & WS_CHILD)) continue;  // pop-ups are pictures of their own
        const TPoint cat(origin.x + c->Attr.X, origin.y + c->Attr.Y);
        // A child's clip is the overlap of inner with the child's own rectangle. Example: client
        // at x 10, width 100, and a child at X 90, width 40, gives a clip from 100 to 110.
        const TRect cclip(std::max<int>(inner.left, cat.x), std::max<int>(inner.top, cat.y),
                          std::min<int>(inner.right, cat.x + c->Attr.W), std::min<int>(inner.bottom, cat.y + c->Attr.H));
        if (cclip.IsEmpty()) continue;
        // Recursion draws each child's frame and client and then its own children, later children
        // in Children() order painting over earlier ones.
        RenderInto(r, *c, cat, cclip);
    }
}

}  // namespace

gdi::Raster RenderWindow(HWND window) {
    TWindow* w = GetWindowPtr(window);
    // An unknown window or one with no width or height gives an empty raster, which WriteWindowPng
    // reports as an error.
    if (!w || w->Attr.W <= 0 || w->Attr.H <= 0) return gdi::Raster();
    // Each side is capped at 8192 pixels, and anything outside the cap is clipped away.
    gdi::Raster r(std::min(w->Attr.W, 8192), std::min(w->Attr.H, 8192), GetSysColor(COLOR_BTNFACE));
    RenderInto(r, *w, TPoint(0, 0), TRect(0, 0, r.width(), r.height()));
    return r;
}

bool WriteWindowPng(HWND window, const std::string& linuxPath, std::string* error) {
    const gdi::Raster r = RenderWindow(window);
    if (r.empty()) {
        if (error) *error = "no such window, or it has no size";
        return false;
    }
    return gdi::WritePng(r, linuxPath, error);
}

}  // namespace owl
