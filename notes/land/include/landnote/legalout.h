// The land legal-table output: the case dialog, the parcel selection
// dialogs, the split and merge pages, the parcel queries they share and the
// chain of command 1330 that ends with the land registration-data writer.
// Every dialog writes the legal case settings and the hand-over file through
// the dselect helpers.
#pragma once
#include <string>
#include <vector>

#include "panelbase.h"

class TBCooNs;
namespace owl {
class TListBox;
class TComboBox;
}  // namespace owl

// ---- tables ----
constexpr int LandCaseCount = 8;
extern const char* const LandCaseNames[LandCaseCount];
constexpr int LandCategoryCount = 35;
extern const char* const LandCategoryNames[LandCategoryCount];
// List index of list 110 to the stored category code and back (-1 for a
// code of no entry, an index outside the list gives -1 too).
int CategoryCodeOfIndex(int index);
int CategoryIndexOfCode(int code);

// The drawing date: exactly ten characters, '/' at 4 and 7, year 1900-2100,
// month 1-12, day 1-31 (each read as a leading decimal number). Nothing else
// is checked: 2024/02/31 passes.
bool ValidateDrawDate(const char* text);

// ---- parcel queries ----
// The register area text of a parcel (公簿面積); empty, and false, when the
// parcel has no register part.
bool RegisterAreaText(TBCooNs* bd, long parcel, std::string& text);
// The land-category code of a parcel; 0 without a register part.
int CategoryCode(TBCooNs* bd, long parcel);
// The computed area, unrounded; 0 (and an empty text) when the parcel has no
// area. With `text` the area text formatted for the parcel's category.
double ComputedArea(TBCooNs* bd, long parcel, std::string* text = nullptr);
// The area rounded for a land category, and as the register writes it.
double RoundedArea(TBCooNs* bd, int categoryCode, double area);
std::string RoundedAreaText(TBCooNs* bd, int categoryCode, double area);

// ---- dialogs ----
// The caption every legal dialog shows and every message box uses.
extern const char* const LegalCaption;
// After the writes of an OK: true when they all went through; otherwise
// shows "中間ファイルに情報出力が行えません" (the dialog then stays open, so
// a refused or failed write is never reported as done).
bool HandOverWritten(owl::TWindow& dialog, bool ok);

class OutDlgT_First : public TDialogX {
public:
    explicit OutDlgT_First(owl::TWindow* parent);
    using TDialogX::SetItems;
    virtual void SetItems();
    virtual void GetItems();
    virtual void CmCancel();

protected:
    void SetupWindow() override;
    DECLARE_RESPONSE_TABLE(OutDlgT_First);
};

class SelOutDlgT_Base : public TDialogX {
public:
    SelOutDlgT_Base(owl::TWindow* parent, TBCooNs* bd, const char* templateName, bool single, bool partsOnly);
    using TDialogX::SetItems;
    virtual void SetItems();
    // Writes the selection; 1 on success, 0 (with the message) otherwise.
    virtual int GetItems();
    virtual void CmCancel();
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;

    // The parcel numbers of the selected items, in list order.
    std::vector<long> SelectedParcels();

protected:
    void SetupWindow() override;
    void SetCaption();
    owl::TListBox* List();

    TBCooNs* Bd;
    int Count = 0;
    bool PartsOnly;
    bool Single;
    std::string HandOverPath;
};

class SelOutDlgT_Simple : public SelOutDlgT_Base {
public:
    SelOutDlgT_Simple(owl::TWindow* parent, TBCooNs* bd, bool partsOnly);
    virtual void CmOk();

protected:
    void SetupWindow() override;
    DECLARE_RESPONSE_TABLE(SelOutDlgT_Simple);
};

class SelOutDlgT_1 : public SelOutDlgT_Base {
public:
    SelOutDlgT_1(owl::TWindow* parent, TBCooNs* bd);
    virtual void CmOk();

protected:
    void SetupWindow() override;
    DECLARE_RESPONSE_TABLE(SelOutDlgT_1);
};

class SelOutDlgT_2 : public SelOutDlgT_Base {
public:
    // One parcel's previous details; a field of none has its `has*` flag false.
    struct Record {
        long parcel = 0;
        bool hasLocation = false, hasNumber = false, hasArea = false;
        std::string location, number, area;
        int category = 0;
    };
    SelOutDlgT_2(owl::TWindow* parent, TBCooNs* bd, bool withArea);
    void SetItems() override;
    virtual void CmOk();
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;
    const std::vector<Record>& Records() const { return Records_; }

protected:
    void SetupWindow() override;
    DECLARE_RESPONSE_TABLE(SelOutDlgT_2);

private:
    Record* Find(long parcel);
    void ShowCurrent(int item);
    void StoreEdit(int id);
    void StoreCategory();
    long CurrentParcel() const;

    bool WithArea;
    int Current = -2;  // the list item shown, -1 none, -2 not shown yet
    std::vector<Record> Records_;
};

// ---- split and merge pages ----
class SelOutDlgT_Bun : public TDialogX {
public:
    struct Parcel {
        long parcel;
        bool hasCode = false;
        std::string code;
    };
    struct Page {
        long source = -1;
        bool hasArea = false;
        std::string area;
        long remainder = -1;
        bool hasRemainderCode = false;
        std::string remainderCode;
        std::vector<Parcel> parcels;
    };
    SelOutDlgT_Bun(owl::TWindow* parent, TBCooNs* bd);
    using TDialogX::SetItems;
    virtual void SetItems();
    virtual void CmPrev();
    virtual void CmNew();
    virtual void CmNext();
    virtual void CmSource();
    virtual void CmRemainder();
    virtual void CmAddParcel();
    virtual void CmRemoveParcels();
    virtual void CmDeletePage();
    virtual void CmClearRemainder();
    virtual void CmOk();
    virtual void CmCancel();
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;

    const std::vector<Page>& Pages() const { return Pages_; }
    int Cur() const { return Cur_; }
    int Sel() const { return Sel_; }

protected:
    void SetupWindow() override;
    DECLARE_RESPONSE_TABLE(SelOutDlgT_Bun);

private:
    Page& CurrentPage();
    void ShowPage(bool title);
    void FillList();
    void Enable();
    std::string Name(long parcel);

    TBCooNs* Bd;
    std::vector<Page> Pages_;
    int Cur_ = 0;
    int Sel_ = -1;
};

class SelOutDlgT_Gou : public TDialogX {
public:
    struct Page {
        long target = -1;
        bool hasArea = false;
        std::string area;
        std::vector<long> merged;
    };
    SelOutDlgT_Gou(owl::TWindow* parent, TBCooNs* bd);
    virtual void CmPrev();
    virtual void CmNew();
    virtual void CmNext();
    virtual void CmTarget();
    virtual void CmAddParcel();
    virtual void CmRemoveParcels();
    virtual void CmDeletePage();
    virtual void CmOk();
    virtual void CmCancel();
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;

    const std::vector<Page>& Pages() const { return Pages_; }
    int Cur() const { return Cur_; }

protected:
    void SetupWindow() override;
    DECLARE_RESPONSE_TABLE(SelOutDlgT_Gou);

private:
    Page& CurrentPage();
    void ShowPage(bool title);
    void Enable();
    std::string Name(long parcel);

    TBCooNs* Bd;
    std::vector<Page> Pages_;
    int Cur_ = 0;
};

class SelOutDlgT_Gou_Sub : public TDialogX {
public:
    SelOutDlgT_Gou_Sub(owl::TWindow* parent, TBCooNs* bd);
    using TDialogX::SetItems;
    virtual void SetItems();
    virtual void GetItems();
    virtual void CmCancel();

protected:
    void SetupWindow() override;
    DECLARE_RESPONSE_TABLE(SelOutDlgT_Gou_Sub);

private:
    TBCooNs* Bd;
};

// ---- entry functions: true only when the dialog ended with OK ----
bool ExecOutDlgT_First(owl::TWindow* note);
bool ExecSelOutDlgT_1(owl::TWindow* note, TBCooNs* bd);
bool ExecSelOutDlgT_2(owl::TWindow* note, TBCooNs* bd, int withArea);
bool ExecSelOutDlgT_Simple(owl::TWindow* note, TBCooNs* bd, int partsOnly);
bool ExecSelOutDlgT_Bun(owl::TWindow* note, TBCooNs* bd);
bool ExecSelOutDlgT_Gou(owl::TWindow* note, TBCooNs* bd);
bool ExecSelOutDlgT_Gou_Sub(owl::TWindow* parent, TBCooNs* bd);

// Command 1330: the output file, the case dialog, the selection step of the
// case and the land writer, each step only after the one before went on.
void RunLegalTableOutput(owl::TWindow* note, TBCooNs* bd);
