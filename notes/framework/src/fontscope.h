// A font made from a description and selected into a DC for the life of the
// object; the DC's previous font comes back and the font is deleted on leaving.
// Internal to the note framework.
#pragma once
#include "owl/gdiobjects.h"

class TFontScope {
public:
    TFontScope(owl::TDC& dc, const LOGFONT& lf) : dc_(dc), font_(CreateFontIndirect(&lf)) {
        if (font_) old_ = SelectObject(dc_, font_);
    }
    ~TFontScope() {
        if (!font_) return;
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }
    TFontScope(const TFontScope&) = delete;
    TFontScope& operator=(const TFontScope&) = delete;

private:
    owl::TDC& dc_;
    HFONT font_;
    HGDIOBJ old_ = nullptr;
};
