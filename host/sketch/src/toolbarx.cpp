// The sketch's tool bar: items in one row, each ItemWidth wide, drawn with
// their bitmap (or their command id when they have none), grey when disabled.
#include "toolbarx.h"

#include <algorithm>

#include "owl/module.h"
#include "owl/picture.h"

DEFINE_RESPONSE_TABLE1(TToolBarX, owl::TWindow)
EV_WM_LBUTTONDOWN
END_RESPONSE_TABLE;

TToolBarX::TToolBarX(owl::TWindow* parent) : owl::TWindow(parent) {
    // The bar is a visible bordered child; its parent sets its position and size.
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_BORDER;
}

// The found bitmap is copied into the bar, and its index is its place in bitmaps_. A null module
// or name gives -1.
int TToolBarX::AddBitmap(owl::TModule* module, const char* name) {
    const gdi::Dib* dib = module && name ? module->FindBitmap(name) : nullptr;
    if (!dib) return -1;
    bitmaps_.push_back(*dib);
    return static_cast<int>(bitmaps_.size()) - 1;
}

void TToolBarX::AddItem(int id, int bitmap, const std::string& text) {
    // New items start enabled. Repainting happens only once the window exists.
    items_.push_back(Item{id, bitmap, text, true});
    if (IsWindow()) Invalidate(true);
}

// Returns the first item with the id, so repeated ids resolve to the earliest item.
int TToolBarX::CommandToIndex(int id) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].id == id) return static_cast<int>(i);
    return -1;
}

bool TToolBarX::GetItemRect(int index, owl::TRect& rect) const {
    if (index < 0 || index >= ItemCount()) return false;
    // Item i spans x 2 + 20i to 21 + 20i and y 2 to 26, so index 1 is 22,2 to 41,26. This leaves a
    // one-pixel gap between items.
    const int left = 2 + index * ItemWidth;
    rect = owl::TRect(left, 2, left + ItemWidth - 1, BarHeight - 2);
    return true;
}

// Points in the gaps, or past the last item, give -1.
int TToolBarX::IndexAt(const owl::TPoint& point) const {
    owl::TRect r;
    for (int i = 0; i < ItemCount(); ++i)
        if (GetItemRect(i, r) && r.Contains(point)) return i;
    return -1;
}

void TToolBarX::EvLButtonDown(UINT, const owl::TPoint& point) {
    const int index = IndexAt(point);
    // Disabled items, and a bar without a parent, ignore the click.
    if (index < 0 || !items_[static_cast<size_t>(index)].enabled || !Parent()) return;
    // The command id goes in the low word with notify code 0, and the bar's handle in lParam, so
    // the parent's EvCommand sees an ordinary control command.
    Parent()->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(items_[static_cast<size_t>(index)].id), 0),
                          reinterpret_cast<LPARAM>(GetHandle()));
}

void TToolBarX::Paint(owl::TDC& dc, bool, owl::TRect&) {
    owl::TBrush face(GetSysColor(COLOR_BTNFACE));
    dc.FillRect(GetClientRect(), face);
    owl::TBrush edge(GetSysColor(COLOR_BTNSHADOW));
    for (int i = 0; i < ItemCount(); ++i) {
        const Item& item = items_[static_cast<size_t>(i)];
        owl::TRect r;
        GetItemRect(i, r);
        dc.FrameRect(r, edge);
        // An out-of-range bitmap index falls back to drawing the command id.
        if (item.bitmap >= 0 && item.bitmap < BitmapCount()) {
            owl::DrawPictureCentred(dc, bitmaps_[static_cast<size_t>(item.bitmap)], r);
        } else {
            const std::string label = std::to_string(item.id);
            dc.SetBkMode(TRANSPARENT);
            // Grey text applies only to text items; bitmap items are greyed by the cross below.
            dc.SetTextColor(item.enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT));
            dc.DrawText(label.c_str(), static_cast<int>(label.size()), r,
                        DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        }
        if (!item.enabled) {
            // A disabled item is crossed out with the shadow colour.
            owl::TPen grey(GetSysColor(COLOR_BTNSHADOW));
            dc.SelectObject(grey);
            dc.MoveTo(r.left + 2, r.bottom - 3);
            dc.LineTo(r.right - 2, r.top + 2);
            dc.RestorePen();
        }
    }
}

// The enabler holds a reference into the bar's items, which stays valid only while no AddItem
// grows that vector.
TToolBarXEnabler::TToolBarXEnabler(TToolBarX& bar, int index)
    : owl::TCommandEnabler(static_cast<UINT>(bar.ItemAt(index).id), bar.GetHandle()),
      item_(bar.ItemAt(index)) {}

void TToolBarXEnabler::Enable(bool enable) {
    owl::TCommandEnabler::Enable(enable);
    item_.enabled = enable;
}

void TToolBarXEnabler::SetText(const char* text) {
    owl::TCommandEnabler::SetText(text);
    // A null text is stored as an empty string.
    item_.text = text ? text : "";
}

// Only the item changes here. CommandEnable repaints the bar after all items are asked.
void TToolBarXEnabler::SetBitmap(int bitmap) { item_.bitmap = bitmap; }
