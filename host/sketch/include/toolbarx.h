// TOOLBAR: the sketch's tool bar TToolBarX, a row of picture buttons along the
// top of its parent. Each item carries a command id, the index of one of the
// bar's bitmaps (-1: none) and a text; a click sends the command to the
// parent. The parent sets each item's state through TToolBarXEnabler.
#pragma once
#include <string>
#include <vector>

#include "gdi/dib.h"
#include "owl/window.h"

namespace owl {
class TModule;
}

class TToolBarX : public owl::TWindow {
public:
    static constexpr int ItemWidth = 20;
    static constexpr int BarHeight = 28;

    struct Item {
        int id = 0;
        int bitmap = -1;
        std::string text;
        bool enabled = true;
    };

    explicit TToolBarX(owl::TWindow* parent);

    // Adds the named bitmap resource of a module to the bar's pictures and
    // returns its index; -1 when the module has no such bitmap.
    int AddBitmap(owl::TModule* module, const char* name);
    int BitmapCount() const { return static_cast<int>(bitmaps_.size()); }
    void AddItem(int id, int bitmap, const std::string& text);
    int ItemCount() const { return static_cast<int>(items_.size()); }
    Item& ItemAt(int index) { return items_[static_cast<size_t>(index)]; }
    const Item& ItemAt(int index) const { return items_[static_cast<size_t>(index)]; }
    // The index of a command's item; -1 when the bar has none.
    int CommandToIndex(int id) const;
    // The item's rectangle in the bar's client coordinates; false outside.
    bool GetItemRect(int index, owl::TRect& rect) const;
    // The index of the item under a point; -1 for none.
    int IndexAt(const owl::TPoint& point) const;

    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;

    DECLARE_RESPONSE_TABLE(TToolBarX);

protected:
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);

private:
    std::vector<gdi::Dib> bitmaps_;
    std::vector<Item> items_;
};

// The state a command-enable query gives one item of the bar.
class TToolBarXEnabler : public owl::TCommandEnabler {
public:
    TToolBarXEnabler(TToolBarX& bar, int index);
    void Enable(bool enable = true) override;
    void SetText(const char* text) override;
    void SetBitmap(int bitmap);

private:
    TToolBarX::Item& item_;
};
