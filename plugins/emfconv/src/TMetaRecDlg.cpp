// The record viewer: a modal dialog with the list of a metafile's records
// (filled the first time the dialog paints) and a preview that plays the
// records up to the one with the focus in the list.
#include "emfconv/TMetaRecDlg.h"

#include "baseutil.h"
#include "emfconv/TEmfConv.h"
#include "owl/dialog.h"
#include "owl/module.h"
#include "win/user.h"

namespace {

// Scales dialog units with integer division, so Dx(449) is 673 and Dy(315) is 511.
int Dx(int du) { return du * 3 / 2; }
int Dy(int du) { return du * 13 / 8; }

// Ids 101 (list) and 102 (preview) here must match the ids used by the constructor and EvNotify.
const owl::TResources kResources("EmfConv", [](owl::TResources& r) {
    owl::TDialogTemplate t;
    t.name = "MetaRecDlg";
    t.caption = "メタファイルレコード";
    t.w = Dx(449);
    t.h = Dy(315);
    t.controls = {
        {owl::TCtlKind::ListView, 101, "", Dx(4), Dy(4), Dx(441), Dy(150), 0, 0, ""},
        {owl::TCtlKind::Static, 102, "", Dx(4), Dy(158), Dx(441), Dy(136), 0, 0, ""},
        {owl::TCtlKind::DefButton, IDOK, "OK", Dx(395), Dy(298), Dx(50), Dy(14), 0, 0, ""},
    };
    r.Dialog(t);
});

// The module is created on the first call and shared by the dialog and the list.
owl::TModule& EmfConvModule() {
    static owl::TModule module("EmfConv", false);
    return module;
}

}  // namespace

TViewMeta::TViewMeta(owl::TWindow* parent, int id, TEnhMetaRecordEx* lister)
    : owl::TStatic(parent, id), lister(lister) {}

// A white background is drawn first because the dialog invalidates the preview without erasing it.
// Resetting recordNumber lets lastRecord limit the preview to the focused row. The client
// rectangle is the bounds, so the picture is fitted to the preview.
void TViewMeta::Paint(owl::TDC& dc, bool, owl::TRect&) {
    const owl::TRect client = GetClientRect();
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const uint8_t saved = lister->drawOnly;
    lister->drawOnly = 1;
    lister->recordNumber = 0;
    lister->Enumerate(dc, &client);
    lister->drawOnly = saved;
}

TMetaRecDlg::TMetaRecDlg(owl::TWindow* parent, HENHMETAFILE emf)
    : owl::TDialog(parent, "MetaRecDlg", &EmfConvModule()) {
    // The list is created before the lister, which needs it.
    list = new I_ListWindow(this, 101, &EmfConvModule());
    lister = new TEnhMetaRecordEx(emf, list);
    view = new TViewMeta(this, 102, lister);
}

// Only the lister is deleted here.
TMetaRecDlg::~TMetaRecDlg() { delete lister; }

void TMetaRecDlg::SetupWindow() {
    owl::TDialog::SetupWindow();
    // Column 0 holds the record number, column 1 the name, and columns 2 to 11 the ten handle
    // slots that HandleSlots fills from column 2. Column 12 has zero width.
    list->InsertColumn(0, owl::TListWindColumn{"№", 50});
    list->InsertColumn(1, owl::TListWindColumn{"GDIﾌｧﾝｸ", 300});
    for (int i = 1; i <= 10; ++i)
        list->InsertColumn(1 + i, owl::TListWindColumn{"H" + std::to_string(i), 70});
    list->InsertColumn(12, owl::TListWindColumn{"", 0});
}

// The first paint fills the list: lastRecord set to all ones admits every record. Setting drawOnly
// afterwards keeps later walks from adding rows. The full Invalidate then repaints the dialog
// through TDialog::Paint.
void TMetaRecDlg::Paint(owl::TDC& dc, bool erase, owl::TRect& rect) {
    if (filled_) {
        owl::TDialog::Paint(dc, erase, rect);
        return;
    }
    filled_ = true;
    const uint32_t saved = lister->lastRecord;
    lister->lastRecord = 0xFFFFFFFFu;
    lister->recordNumber = 0;
    const owl::TRect client = GetClientRect();
    lister->Enumerate(dc, &client);
    lister->lastRecord = saved;
    lister->drawOnly = 1;
    Invalidate(true);
}

LRESULT TMetaRecDlg::EvNotify(UINT id, NMHDR& info) {
    if (id == 101 && info.code == LVN_ITEMCHANGED) {
        const int focused = list->GetNextItem(-1, LVNI_FOCUSED);
        // With no focused row, every record is previewed.
        lister->lastRecord = focused < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(focused);
        view->Invalidate(false);
        return 0;
    }
    return owl::TDialog::EvNotify(id, info);
}

void TEmfConv::LookDlg(HENHMETAFILE emf) {
    // With no metafile given, the one held in `current` is shown. If that is empty too, nothing
    // opens.
    if (!emf) emf = current;
    if (!emf) return;
    TMetaRecDlg dlg(page ? page->Parent() : nullptr, emf);
    dlg.Execute();
}
