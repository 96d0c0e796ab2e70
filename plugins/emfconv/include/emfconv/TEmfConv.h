// TEmfConv: records a part of a drawing as an enhanced metafile (what is drawn
// is up to MakePaint of a subclass), moves it through the clipboard and an
// optional file, and shows a metafile's records in the record viewer. The
// constructor, destructor and default MakePaint are inline, so a module that
// derives from it compiles them into itself; the four members are exported.
#pragma once
#include "drawing/elempaint.h"
#include "drawing/pageview.h"
#include "owl/gdiobjects.h"
#include "owl/window.h"
#include "win/emf.h"
#include "win/user.h"

#define EMFCONV_CLASS_EXPORT __attribute__((visibility("default")))

class EMFCONV_CLASS_EXPORT TEmfConv {
public:
    TEmfConv(XPSW* page, DEMDRW* painter) : page(page), painter(painter), current(nullptr) {}
    virtual ~TEmfConv() {
        if (current) DeleteEnhMetaFile(current);
    }
    TEmfConv(const TEmfConv&) = delete;
    TEmfConv& operator=(const TEmfConv&) = delete;

    // Paints what is to be recorded onto dc within rect (metafile units).
    virtual void MakePaint(owl::TDC&, const owl::TRect&, DEMDRW*) {
        MessageBox(page && page->Parent() ? page->Parent()->GetHandle() : nullptr,
                   "MakePaintが再定義されていない", nullptr, 0);
    }

    // The area (drawing coordinates) as a new metafile at 5 units per
    // drawing unit, kept as `current`; null when none could be made.
    HENHMETAFILE MakeData(owl::TDC& dc, const RECTX& area);
    // MakeData, then the clipboard (and the [LOCALMETA] FNAME file when set).
    bool ToClipboard(owl::TDC& dc, const RECTX& area);
    // The clipboard's metafile (the first of CF_ENHMETAFILE and
    // CF_METAFILEPICT it lists) as `current`; null when it has none.
    HENHMETAFILE FromClipboard();
    // The record viewer of `emf`, or of `current` when emf is null.
    void LookDlg(HENHMETAFILE emf);

    XPSW* page;            // not owned
    DEMDRW* painter;       // not owned
    HENHMETAFILE current;  // owned
};

// The description every metafile EmfConv makes carries.
inline constexpr char kEmfConvDescription[] = "NARV32\0CLIPCMD\0";
