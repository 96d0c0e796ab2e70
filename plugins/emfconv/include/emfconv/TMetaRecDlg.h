// The record viewer of EmfConv: the lister TEnhMetaRecordEx, which turns each
// record into a row of the viewer's list (number, record name or object, the
// handle table) or only plays it for the preview, its name tables, and the
// conversion of an old-style metafile picture into an enhanced metafile.
#pragma once
#include <cstdint>
#include <string>

#include "emfconv/TEnhMetaRecord.h"
#include "owl/control.h"
#include "owl/dialog.h"
#include "win/types.h"
#include "win/user.h"

// Name of an enhanced-metafile record type, padded to 27 characters;
// "TypeError" outside 1..101.
std::string EmfRecordName(DWORD type);
// Name of a GDI object type (1..13), or "Error".
const char* GdiObjectKindName(DWORD kind);
// Name of a stock object by its index (bit 0x80000000 ignored), or "Error".
const char* StockObjectName(DWORD index);

class TEnhMetaRecordEx : public TEnhMetaRecord {
public:
    TEnhMetaRecordEx(HENHMETAFILE emf, owl::TListWindow* list) : TEnhMetaRecord(emf), list(list) {}

    int PlayRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles) override;
    void OnMoveTo(const POINTL* p) override;

    uint8_t drawOnly = 0;
    owl::TListWindow* list;
    uint32_t recordNumber = 0;
    uint32_t lastRecord = 0xFFFFFFFFu;

private:
    void HandleSlots(int row, int column, const HANDLETABLE* table, int handles);
    // Deletes a table object as the lister does; appends the remarks to text.
    void DeleteTableObject(HDC dc, HANDLETABLE* table, DWORD index, std::string& text);
};

class I_ListWindow;

// The preview: plays the lister's records onto a white client area.
class TViewMeta : public owl::TStatic {
public:
    TViewMeta(owl::TWindow* parent, int id, TEnhMetaRecordEx* lister);
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    TEnhMetaRecordEx* lister;  // not owned
};

// The record viewer dialog ("MetaRecDlg"): list 101 with 13 columns and the
// preview 102.
class TMetaRecDlg : public owl::TDialog {
public:
    TMetaRecDlg(owl::TWindow* parent, HENHMETAFILE emf);
    ~TMetaRecDlg() override;
    void SetupWindow() override;
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    LRESULT EvNotify(UINT id, NMHDR& info) override;

    I_ListWindow* list;
    TEnhMetaRecordEx* lister;
    TViewMeta* view;

private:
    bool filled_ = false;
};

// An enhanced metafile made by replaying an old-style metafile picture (a
// METAFILEPICT handle); null when it cannot be read.
HENHMETAFILE EnhOfMetaFilePict(HANDLE pict);
