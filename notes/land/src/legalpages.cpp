// The split (分筆) and merge (合筆) page dialogs of the land legal-table
// output and the chooser of the split parcels a merge takes. A page dialog
// keeps its pages while it runs; at OK it checks every page and writes its
// sections of the hand-over file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DSelect.h"
#include "binderdata.h"
#include "landnote/legalout.h"
#include "landnote/tochinote.h"
#include "owl/control.h"
#include "owl/module.h"
#include "planegeom.h"
#include "win/user.h"

namespace {

using owl::DlgUnitsX;
using owl::DlgUnitsY;
using K = owl::TCtlKind;

owl::TControlTemplate Ctl(K kind, int id, const char* text, int x, int y, int w, int h, DWORD style = 0,
                          int limit = 0) {
    // Same helper as in the case dialogs: positions and sizes are in dialog units, and limit is
    // the edit's text limit.
    return {kind, id, text, DlgUnitsX(x), DlgUnitsY(y), DlgUnitsX(w), DlgUnitsY(h), style, limit, {}};
}

owl::TDialogTemplate Template(const char* name, int w, int h, std::vector<owl::TControlTemplate> controls) {
    owl::TDialogTemplate t;
    t.name = name;
    t.caption = "zevu｢表｣データ出力";
    t.w = DlgUnitsX(w);
    t.h = DlgUnitsY(h);
    t.controls = std::move(controls);
    return t;
}

// The page bar and the first page fields both page dialogs share.
std::vector<owl::TControlTemplate> PageBar(const char* pickText) {
    // Ids used by the code: 111 shows the page title. 114, 115, 119 and 116 move back, add, delete
    // and move forward. 117 opens the chooser for the page's main parcel, which 102 names. 103
    // holds the register area.
    return {Ctl(K::Static, 111, "", 5, 5, 155, 10, SS_CENTER),
            Ctl(K::Button, 114, "<<　前へ", 5, 18, 36, 14, WS_TABSTOP),
            Ctl(K::Button, 115, "新規", 45, 18, 36, 14, WS_TABSTOP),
            Ctl(K::Button, 119, "削除", 85, 18, 36, 14, WS_TABSTOP),
            Ctl(K::Button, 116, "次へ　>>", 125, 18, 36, 14, WS_TABSTOP),
            Ctl(K::Button, 117, pickText, 5, 40, 40, 14, WS_TABSTOP),
            Ctl(K::Edit, 102, "", 50, 41, 110, 12, ES_READONLY),
            Ctl(K::Static, -1, "公簿面積", 5, 60, 40, 10),
            Ctl(K::Edit, 103, "", 50, 58, 60, 12, WS_TABSTOP | ES_RIGHT, 11)};
}

const owl::TResources kResources("landnote", [](owl::TResources& r) {
    // The split page adds the remainder controls (118 choose, 120 clear, 104 name, 105 remainder
    // code). It also adds list 108 of computed parcels with 112/113, and edit 106 for the division
    // code of the parcel named in 107.
    std::vector<owl::TControlTemplate> bun = PageBar("元地");
    for (owl::TControlTemplate c :
         {Ctl(K::Button, 118, "残地", 5, 76, 40, 14, WS_TABSTOP),
          Ctl(K::Button, 120, "ｸﾘｱ", 50, 76, 30, 14, WS_TABSTOP),
          Ctl(K::Edit, 104, "", 85, 77, 75, 12, ES_READONLY),
          Ctl(K::Static, -1, "残地分割符号", 5, 96, 60, 10),
          Ctl(K::Edit, 105, "", 70, 94, 60, 12, WS_TABSTOP, 255),
          Ctl(K::Static, -1, "求積地", 5, 114, 40, 10),
          Ctl(K::Button, 112, "追加", 70, 111, 40, 14, WS_TABSTOP),
          Ctl(K::Button, 113, "削除", 115, 111, 40, 14, WS_TABSTOP),
          Ctl(K::ListBox, 108, "", 5, 128, 155, 80, WS_VSCROLL | WS_TABSTOP | LBS_EXTENDEDSEL),
          Ctl(K::Static, -1, "求積地符号編集対象", 5, 214, 80, 10),
          Ctl(K::Edit, 107, "", 85, 212, 75, 12, ES_READONLY), Ctl(K::Static, -1, "分割符号", 5, 231, 60, 10),
          Ctl(K::Edit, 106, "", 85, 229, 60, 12, WS_TABSTOP, 255),
          Ctl(K::DefButton, 1, "OK", 30, 254, 50, 14, WS_TABSTOP),
          Ctl(K::Button, 2, "ｷｬﾝｾﾙ", 88, 254, 50, 14, WS_TABSTOP)})
        bun.push_back(c);
    r.Dialog(Template("OUTDLGT_BUN", 165, 275, bun));
    // The merge page adds only list 108 of merged split parcels, with 112/113.
    std::vector<owl::TControlTemplate> gou = PageBar("合筆先");
    for (owl::TControlTemplate c :
         {Ctl(K::Static, -1, "合筆する分筆地", 5, 78, 70, 10),
          Ctl(K::Button, 112, "追加", 80, 75, 38, 14, WS_TABSTOP),
          Ctl(K::Button, 113, "削除", 122, 75, 38, 14, WS_TABSTOP),
          Ctl(K::ListBox, 108, "", 5, 93, 155, 92, WS_VSCROLL | WS_TABSTOP | LBS_EXTENDEDSEL),
          Ctl(K::DefButton, 1, "OK", 30, 192, 50, 14, WS_TABSTOP),
          Ctl(K::Button, 2, "ｷｬﾝｾﾙ", 88, 192, 50, 14, WS_TABSTOP)})
        gou.push_back(c);
    r.Dialog(Template("OUTDLGT_GOU", 165, 212, gou));
});

std::string ItemText(owl::TWindow& dialog, int id) {
    const HWND h = ::GetDlgItem(dialog.GetHandle(), id);
    const int n = h ? ::GetWindowTextLength(h) : 0;
    // A missing control gives empty text. The result is cut at the first NUL, so it holds only
    // what was copied.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    if (n > 0) ::GetDlgItemText(dialog.GetHandle(), id, text.data(), n + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

void EnableItem(owl::TWindow& dialog, int id, bool on) {
    if (HWND h = ::GetDlgItem(dialog.GetHandle(), id)) ::EnableWindow(h, on ? TRUE : FALSE);
}

owl::TListBox* ListOf(owl::TWindow& dialog) { return dynamic_cast<owl::TListBox*>(dialog.ChildWithId(108)); }

// The parcel a chooser left in [LEGAL_TOUT_2] TMP; -1 when the group it
// names has no full name.
long ChosenParcel(TBCooNs* bd) {
    // An empty TMP reads as 0.
    const long parcel = std::strtol(dselect::ReadHandOver("LEGAL_TOUT_2", "TMP", "").c_str(), nullptr, 10);
    char name[128];
    if (!TUGrpM(bd).GetFullNm(static_cast<int>(parcel), name)) return -1;
    return parcel;
}

std::string FullName(TBCooNs* bd, long parcel) {
    char name[128] = {};
    // -1 stands for "no parcel" on a page and gives an empty name, as does a group without a full
    // name.
    if (parcel < 0 || !TUGrpM(bd).GetFullNm(static_cast<int>(parcel), name)) return {};
    return name;
}

// "分筆情報 (%d/%d)" and the like, with the page number from 1 and the count.
std::string PageTitle(const char* head, int page, int count) {
    // PageTitle("分筆情報", 2, 3) gives "分筆情報 (2/3)".
    return std::string(head) + " (" + std::to_string(page) + "/" + std::to_string(count) + ")";
}

bool AskDeletePage(owl::TWindow& dialog, const char* text) {
    // MB_DEFBUTTON2 makes No the default button, so pressing Enter keeps the page.
    return DLGX_MESSAGEBOX(dialog.GetHandle(), text, LegalCaption,
                           MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES;
}

void PageError(owl::TWindow& dialog, const char* head, int page, int count, const char* reason) {
    // The message reads: the page title, then の, then the reason.
    const std::string text = PageTitle(head, page, count) + " の " + reason;
    DLGX_MESSAGEBOX(dialog.GetHandle(), text.c_str(), LegalCaption, MB_OK | MB_ICONEXCLAMATION);
}

// A register area counts when it reads as at least 0.01.
bool HasRegisterArea(bool has, const std::string& area) { return has && __AtoD(area.c_str()) >= 0.01; }

}  // namespace

// ---- SelOutDlgT_Bun ----

DEFINE_RESPONSE_TABLE1(SelOutDlgT_Bun, TDialogX)
EV_COMMAND(114, CmPrev)
EV_COMMAND(115, CmNew)
EV_COMMAND(116, CmNext)
EV_COMMAND(117, CmSource)
EV_COMMAND(118, CmRemainder)
EV_COMMAND(112, CmAddParcel)
EV_COMMAND(113, CmRemoveParcels)
EV_COMMAND(119, CmDeletePage)
EV_COMMAND(120, CmClearRemainder)
EV_COMMAND(IDOK, CmOk)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

SelOutDlgT_Bun::SelOutDlgT_Bun(owl::TWindow* parent, TBCooNs* bd)
    : TDialogX(parent, "OUTDLGT_BUN", &LandModule()), Bd(bd) {
    // StartHandOver runs at construction, before any chooser this dialog opens writes its choice.
    dselect::StartHandOver();
}

void SelOutDlgT_Bun::SetupWindow() {
    TDialogX::SetupWindow();
    SetWindowText(LegalCaption);
    SetItems();
}

void SelOutDlgT_Bun::SetItems() {
    // Opens on page 0. While no page is stored, that is the blank page.
    Cur_ = 0;
    Sel_ = -1;
    ShowPage(true);
}

std::string SelOutDlgT_Bun::Name(long parcel) { return FullName(Bd, parcel); }

SelOutDlgT_Bun::Page& SelOutDlgT_Bun::CurrentPage() {
    // Cur_ runs from 0 to Pages_.size(). Cur_ equal to the size is a blank page that exists only
    // on screen. The first edit on it appends the page here and rewrites the title, e.g. "(3/2)"
    // becomes "(3/3)".
    if (Cur_ >= static_cast<int>(Pages_.size())) {
        Pages_.emplace_back();
        Cur_ = static_cast<int>(Pages_.size()) - 1;
        ::SetDlgItemText(GetHandle(), 111,
                         PageTitle("分筆情報", Cur_ + 1, static_cast<int>(Pages_.size())).c_str());
    }
    return Pages_[static_cast<size_t>(Cur_)];
}

void SelOutDlgT_Bun::ShowPage(bool title) {
    const int n = static_cast<int>(Pages_.size());
    if (title) ::SetDlgItemText(GetHandle(), 111, PageTitle("分筆情報", Cur_ + 1, n).c_str());
    // A null page is the blank page, and its fields show empty.
    const Page* page = Cur_ < n ? &Pages_[static_cast<size_t>(Cur_)] : nullptr;
    ::SetDlgItemText(GetHandle(), 102, page ? Name(page->source).c_str() : "");
    ::SetDlgItemText(GetHandle(), 104, page ? Name(page->remainder).c_str() : "");
    ::SetDlgItemText(GetHandle(), 103, page && page->hasArea ? page->area.c_str() : "");
    ::SetDlgItemText(GetHandle(), 105, page && page->hasRemainderCode ? page->remainderCode.c_str() : "");
    // Only a page change (title true) drops the parcel selection and rebuilds the list. With
    // false, only the fields of the same page are refreshed.
    if (title) {
        Sel_ = -1;
        FillList();
    }
    Enable();
}

void SelOutDlgT_Bun::FillList() {
    owl::TListBox* list = ListOf(*this);
    const int n = static_cast<int>(Pages_.size());
    const Page* page = Cur_ < n ? &Pages_[static_cast<size_t>(Cur_)] : nullptr;
    if (list) {
        // The list is rebuilt from the page's parcels in order, so list index j is parcels[j].
        // EvCommand and CmRemoveParcels both rely on this.
        list->ClearList();
        if (page)
            for (const Parcel& p : page->parcels) list->AddString(Name(p.parcel).c_str());
    }
    const bool edited = page && Sel_ >= 0 && Sel_ < static_cast<int>(page->parcels.size());
    const Parcel* p = edited ? &page->parcels[static_cast<size_t>(Sel_)] : nullptr;
    ::SetDlgItemText(GetHandle(), 106, p && p->hasCode ? p->code.c_str() : "");
    ::SetDlgItemText(GetHandle(), 107, p ? Name(p->parcel).c_str() : "");
    Enable();
}

void SelOutDlgT_Bun::Enable() {
    const int n = static_cast<int>(Pages_.size());
    const int k = Cur_ < n ? static_cast<int>(Pages_[static_cast<size_t>(Cur_)].parcels.size()) : 0;
    owl::TListBox* list = ListOf(*this);
    EnableItem(*this, 114, n > 0 && Cur_ > 0);
    // New, next and delete need a stored page, so the user can move at most one page past the last
    // stored page.
    EnableItem(*this, 115, Cur_ < n);
    EnableItem(*this, 116, Cur_ < n);
    EnableItem(*this, 119, Cur_ < n);
    EnableItem(*this, 113, list && list->GetSelCount() > 0);
    EnableItem(*this, 108, k > 0);
    EnableItem(*this, 106, k > 0 && Sel_ >= 0 && Sel_ < k);
    EnableItem(*this, 107, k > 0 && Sel_ >= 0 && Sel_ < k);
    // OK needs at least one stored page. A blank page at the end is never checked or written.
    EnableItem(*this, IDOK, n > 0);
}

void SelOutDlgT_Bun::CmPrev() {
    // Prev stops at page 0.
    if (Cur_ > 0) --Cur_;
    Sel_ = -1;
    ShowPage(true);
}

void SelOutDlgT_Bun::CmNew() {
    // New always jumps to the blank page at the end; it never inserts a page between stored ones.
    Cur_ = static_cast<int>(Pages_.size());
    Sel_ = -1;
    ShowPage(true);
}

void SelOutDlgT_Bun::CmNext() {
    // Next stops at the blank page after the last stored page.
    if (Cur_ < static_cast<int>(Pages_.size())) ++Cur_;
    Sel_ = -1;
    ShowPage(true);
}

void SelOutDlgT_Bun::CmSource() {
    // The source may be any group (partsOnly 0).
    if (!ExecSelOutDlgT_Simple(this, Bd, 0)) return;
    const long parcel = ChosenParcel(Bd);
    if (parcel < 0) return;
    ::SetDlgItemText(GetHandle(), 102, Name(parcel).c_str());
    // CurrentPage stores the blank page first when needed.
    Page& page = CurrentPage();
    page.source = parcel;
    std::string area;
    RegisterAreaText(Bd, parcel, area);
    // The register area replaces the typed area only when the source has one.
    if (!area.empty()) {
        page.hasArea = true;
        page.area = area;
    }
    ShowPage(false);
}

void SelOutDlgT_Bun::CmRemainder() {
    if (!ExecSelOutDlgT_Simple(this, Bd, 0)) return;
    const long parcel = ChosenParcel(Bd);
    if (parcel < 0) return;
    ::SetDlgItemText(GetHandle(), 104, Name(parcel).c_str());
    // Choosing a remainder also stores a blank page. The register area is left as it is.
    CurrentPage().remainder = parcel;
    ShowPage(false);
}

void SelOutDlgT_Bun::CmAddParcel() {
    // Computed parcels must have a register part (partsOnly 1).
    if (!ExecSelOutDlgT_Simple(this, Bd, 1)) return;
    const long parcel = ChosenParcel(Bd);
    if (parcel < 0) return;
    Page& page = CurrentPage();
    // A parcel already on the page is selected instead of being added twice.
    for (size_t j = 0; j < page.parcels.size(); ++j) {
        if (page.parcels[j].parcel != parcel) continue;
        Sel_ = static_cast<int>(j);
        FillList();
        return;
    }
    // A new parcel starts without a division code and becomes the selection.
    page.parcels.push_back(Parcel{parcel, false, {}});
    Sel_ = static_cast<int>(page.parcels.size()) - 1;
    FillList();
}

void SelOutDlgT_Bun::CmRemoveParcels() {
    owl::TListBox* list = ListOf(*this);
    if (!list || Cur_ >= static_cast<int>(Pages_.size())) return;
    Page& page = Pages_[static_cast<size_t>(Cur_)];
    std::vector<int> selected = list->GetSelIndexes();
    // Erasing from the highest index down keeps the lower indexes valid. With 1 and 3 selected, 3
    // is erased before 1.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        if (*it >= 0 && *it < static_cast<int>(page.parcels.size()))
            page.parcels.erase(page.parcels.begin() + *it);
    const int k = static_cast<int>(page.parcels.size());
    // Sel_ moves back to the new last parcel, or to -1 when none are left.
    if (Sel_ >= k) Sel_ = k - 1;
    FillList();
}

void SelOutDlgT_Bun::CmDeletePage() {
    if (!AskDeletePage(*this, "表示中の分筆情報を削除します。\n\nよろしいですか？")) return;
    // The page after the deleted one moves into Cur_. If the deleted page was the last, Cur_ now
    // shows the blank page.
    if (Cur_ < static_cast<int>(Pages_.size())) Pages_.erase(Pages_.begin() + Cur_);
    if (Cur_ > static_cast<int>(Pages_.size())) Cur_ = static_cast<int>(Pages_.size());
    Sel_ = -1;
    ShowPage(true);
}

void SelOutDlgT_Bun::CmClearRemainder() {
    if (Cur_ >= static_cast<int>(Pages_.size())) return;
    Page& page = Pages_[static_cast<size_t>(Cur_)];
    // -1 marks "no remainder", so CmOk writes no remainder for this page.
    page.remainder = -1;
    page.hasRemainderCode = false;
    page.remainderCode.clear();
    ::SetDlgItemText(GetHandle(), 104, "");
    ::SetDlgItemText(GetHandle(), 105, "");
    Enable();
}

LRESULT SelOutDlgT_Bun::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    if (id == 108 && notifyCode == LBN_SELCHANGE) {
        owl::TListBox* list = ListOf(*this);
        // The caret item of the list becomes Sel_, the parcel whose division code is edited.
        Sel_ = list && list->GetCount() ? list->GetCaretIndex() : -1;
        const int n = static_cast<int>(Pages_.size());
        const Page* page = Cur_ < n ? &Pages_[static_cast<size_t>(Cur_)] : nullptr;
        const bool edited = page && Sel_ >= 0 && Sel_ < static_cast<int>(page->parcels.size());
        const Parcel* p = edited ? &page->parcels[static_cast<size_t>(Sel_)] : nullptr;
        ::SetDlgItemText(GetHandle(), 106, p && p->hasCode ? p->code.c_str() : "");
        ::SetDlgItemText(GetHandle(), 107, p ? Name(p->parcel).c_str() : "");
        Enable();
    } else if ((id == 103 || id == 105 || id == 106) && notifyCode == EN_KILLFOCUS) {
        const std::string text = ItemText(*this, static_cast<int>(id));
        // Leaving one of these fields stores its text, even when empty. On the blank page, this
        // also creates the stored page.
        Page& page = CurrentPage();
        const bool has = !text.empty();
        if (id == 103) {
            page.hasArea = has;
            page.area = text;
        } else if (id == 105) {
            page.hasRemainderCode = has;
            page.remainderCode = text;
        } else if (Sel_ >= 0 && Sel_ < static_cast<int>(page.parcels.size())) {
            page.parcels[static_cast<size_t>(Sel_)].hasCode = has;
            page.parcels[static_cast<size_t>(Sel_)].code = text;
        }
        Enable();
    }
    return TDialogX::EvCommand(id, hwndCtl, notifyCode);
}

void SelOutDlgT_Bun::CmOk() {
    if (!dselect::CheckHandOverWritable(GetHandle())) return;
    const int n = static_cast<int>(Pages_.size());
    // Every page is checked before anything is written. The first page that fails is named with
    // its number and reason, and the dialog stays open.
    for (int i = 0; i < n; ++i) {
        const Page& page = Pages_[static_cast<size_t>(i)];
        // Checks run in this order: a source is chosen, the register area is at least 0.01, and
        // there is at least one computed parcel.
        const char* reason = page.source < 0 ? "元地が指定されていません"
                             : !HasRegisterArea(page.hasArea, page.area) ? "公簿面積が指定されていません"
                             : page.parcels.empty() ? "求積地が指定されていません"
                                                    : nullptr;
        if (reason) {
            PageError(*this, "分筆情報", i + 1, n, reason);
            return;
        }
    }
    std::vector<dselect::SplitPage> out;
    for (const Page& page : Pages_) {
        dselect::SplitPage s;
        s.source = page.source;
        s.registerArea = page.hasArea ? page.area : "";
        double sum = 0.0;
        for (const Parcel& p : page.parcels) {
            dselect::SplitPart part;
            part.parcel = p.parcel;
            // Each part's computed area text goes out with it, and its unrounded value is added to
            // sum.
            sum += ComputedArea(Bd, p.parcel, &part.area);
            part.divisionCode = p.hasCode ? p.code : "";
            s.parts.push_back(part);
        }
        if (page.remainder >= 0) {
            s.hasRemainder = true;
            s.remainder = page.remainder;
            s.remainderCode = page.hasRemainderCode ? page.remainderCode : "";
            // The remainder is the register area less the computed parcels'
            // unrounded areas, rounded once for the remainder's category.
            s.remainderArea =
                RoundedAreaText(Bd, CategoryCode(Bd, page.remainder), __AtoD(page.area.c_str()) - sum);
        }
        out.push_back(std::move(s));
    }
    // The dialog closes only when the split pages were written.
    if (HandOverWritten(*this, dselect::WriteSplitPages(out))) CloseWindow(IDOK);
}

void SelOutDlgT_Bun::CmCancel() { Destroy(IDCANCEL); }

// ---- SelOutDlgT_Gou ----

DEFINE_RESPONSE_TABLE1(SelOutDlgT_Gou, TDialogX)
EV_COMMAND(114, CmPrev)
EV_COMMAND(115, CmNew)
EV_COMMAND(116, CmNext)
EV_COMMAND(117, CmTarget)
EV_COMMAND(112, CmAddParcel)
EV_COMMAND(113, CmRemoveParcels)
EV_COMMAND(119, CmDeletePage)
EV_COMMAND(IDOK, CmOk)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

SelOutDlgT_Gou::SelOutDlgT_Gou(owl::TWindow* parent, TBCooNs* bd)
    : TDialogX(parent, "OUTDLGT_GOU", &LandModule()), Bd(bd) {}

void SelOutDlgT_Gou::SetupWindow() {
    TDialogX::SetupWindow();
    SetWindowText(LegalCaption);
    // Same Cur_ rule as the split dialog: Cur_ equal to the page count is a blank page, stored by
    // CurrentPage on its first edit.
    Cur_ = 0;
    ShowPage(true);
}

std::string SelOutDlgT_Gou::Name(long parcel) { return FullName(Bd, parcel); }

SelOutDlgT_Gou::Page& SelOutDlgT_Gou::CurrentPage() {
    if (Cur_ >= static_cast<int>(Pages_.size())) {
        Pages_.emplace_back();
        Cur_ = static_cast<int>(Pages_.size()) - 1;
        ::SetDlgItemText(GetHandle(), 111,
                         PageTitle("合筆情報", Cur_ + 1, static_cast<int>(Pages_.size())).c_str());
    }
    return Pages_[static_cast<size_t>(Cur_)];
}

void SelOutDlgT_Gou::ShowPage(bool title) {
    const int n = static_cast<int>(Pages_.size());
    if (title) ::SetDlgItemText(GetHandle(), 111, PageTitle("合筆情報", Cur_ + 1, n).c_str());
    const Page* page = Cur_ < n ? &Pages_[static_cast<size_t>(Cur_)] : nullptr;
    ::SetDlgItemText(GetHandle(), 102, page ? Name(page->target).c_str() : "");
    ::SetDlgItemText(GetHandle(), 103, page && page->hasArea ? page->area.c_str() : "");
    // The list is rebuilt only on a page change or an added parcel, so list index j stays
    // merged[j].
    if (title)
        if (owl::TListBox* list = ListOf(*this)) {
            list->ClearList();
            if (page)
                for (long p : page->merged) list->AddString(Name(p).c_str());
        }
    Enable();
}

void SelOutDlgT_Gou::Enable() {
    const int n = static_cast<int>(Pages_.size());
    owl::TListBox* list = ListOf(*this);
    EnableItem(*this, 114, n > 0 && Cur_ > 0);
    EnableItem(*this, 115, Cur_ < n);
    EnableItem(*this, 116, Cur_ < n);
    EnableItem(*this, 119, Cur_ < n);
    EnableItem(*this, 113, list && list->GetSelCount() > 0);
    // The list is enabled when it holds any item.
    EnableItem(*this, 108, list && list->GetCount() > 0);
    EnableItem(*this, IDOK, n > 0);
}

void SelOutDlgT_Gou::CmPrev() {
    if (Cur_ > 0) --Cur_;
    ShowPage(true);
}

void SelOutDlgT_Gou::CmNew() {
    Cur_ = static_cast<int>(Pages_.size());
    ShowPage(true);
}

void SelOutDlgT_Gou::CmNext() {
    if (Cur_ < static_cast<int>(Pages_.size())) ++Cur_;
    ShowPage(true);
}

void SelOutDlgT_Gou::CmTarget() {
    // The merge target may be any group (partsOnly 0).
    if (!ExecSelOutDlgT_Simple(this, Bd, 0)) return;
    const long parcel = ChosenParcel(Bd);
    if (parcel < 0) return;
    ::SetDlgItemText(GetHandle(), 102, Name(parcel).c_str());
    Page& page = CurrentPage();
    page.target = parcel;
    std::string area;
    RegisterAreaText(Bd, parcel, area);
    if (!area.empty()) {
        page.hasArea = true;
        page.area = area;
    }
    ShowPage(false);
}

void SelOutDlgT_Gou::CmAddParcel() {
    // Merged parcels come from the chooser of split parcels, not from the whole group list.
    if (!ExecSelOutDlgT_Gou_Sub(this, Bd)) return;
    const long parcel = ChosenParcel(Bd);
    if (parcel < 0) return;
    Page& page = CurrentPage();
    // A parcel already on the page is not added again; only the buttons are updated.
    for (long p : page.merged)
        if (p == parcel) {
            Enable();
            return;
        }
    page.merged.push_back(parcel);
    // ShowPage(true) rebuilds the list so that it holds the new parcel.
    ShowPage(true);
}

void SelOutDlgT_Gou::CmRemoveParcels() {
    owl::TListBox* list = ListOf(*this);
    if (!list || Cur_ >= static_cast<int>(Pages_.size())) return;
    Page& page = Pages_[static_cast<size_t>(Cur_)];
    std::vector<int> selected = list->GetSelIndexes();
    // Working from the highest index down, each step deletes from both the list control and
    // merged, which keeps the two aligned.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        list->DeleteString(*it);
        if (*it >= 0 && *it < static_cast<int>(page.merged.size()))
            page.merged.erase(page.merged.begin() + *it);
    }
    Enable();
}

void SelOutDlgT_Gou::CmDeletePage() {
    if (!AskDeletePage(*this, "表示中の合筆情報を削除します。\n\nよろしいですか？")) return;
    if (Cur_ < static_cast<int>(Pages_.size())) Pages_.erase(Pages_.begin() + Cur_);
    if (Cur_ > static_cast<int>(Pages_.size())) Cur_ = static_cast<int>(Pages_.size());
    ShowPage(true);
}

LRESULT SelOutDlgT_Gou::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    // Leaving the area field stores its text. On the blank page, this also creates the stored
    // page.
    if (id == 103 && notifyCode == EN_KILLFOCUS) {
        const std::string text = ItemText(*this, 103);
        Page& page = CurrentPage();
        page.hasArea = !text.empty();
        page.area = text;
        Enable();
    } else if (id == 108 && notifyCode == LBN_SELCHANGE) {
        // A selection change only updates the remove button.
        Enable();
    }
    return TDialogX::EvCommand(id, hwndCtl, notifyCode);
}

void SelOutDlgT_Gou::CmOk() {
    if (!dselect::CheckHandOverWritable(GetHandle())) return;
    const int n = static_cast<int>(Pages_.size());
    // Every page is checked before anything is written, with the same reporting as the split
    // dialog.
    for (int i = 0; i < n; ++i) {
        const Page& page = Pages_[static_cast<size_t>(i)];
        const char* reason = page.target < 0 ? "合筆先が指定されていません"
                             : !HasRegisterArea(page.hasArea, page.area) ? "公簿面積が指定されていません"
                             : page.merged.empty() ? "合筆する分筆地が指定されていません"
                                                   : nullptr;
        if (reason) {
            PageError(*this, "合筆情報", i + 1, n, reason);
            return;
        }
    }
    std::vector<dselect::MergePage> out;
    for (const Page& page : Pages_) {
        dselect::MergePage m;
        m.target = page.target;
        m.registerArea = page.hasArea ? page.area : "";
        // The total adds each merged parcel's own rounded area to the register area.
        double total = page.hasArea ? __AtoD(page.area.c_str()) : 0.0;
        for (long p : page.merged) total += RoundedArea(Bd, CategoryCode(Bd, p), ComputedArea(Bd, p));
        // The sum is rounded once more, for the target's category.
        m.totalArea = RoundedAreaText(Bd, CategoryCode(Bd, page.target), total);
        m.merged = page.merged;
        out.push_back(std::move(m));
    }
    // The dialog closes only when the merge pages were written.
    if (HandOverWritten(*this, dselect::WriteMergePages(out))) CloseWindow(IDOK);
}

void SelOutDlgT_Gou::CmCancel() { Destroy(IDCANCEL); }

// ---- SelOutDlgT_Gou_Sub ----

DEFINE_RESPONSE_TABLE1(SelOutDlgT_Gou_Sub, TDialogX)
EV_COMMAND(IDOK, GetItems)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

SelOutDlgT_Gou_Sub::SelOutDlgT_Gou_Sub(owl::TWindow* parent, TBCooNs* bd)
    : TDialogX(parent, "OUTDLGT_LITE", &LandModule()), Bd(bd) {}

void SelOutDlgT_Gou_Sub::SetupWindow() {
    TDialogX::SetupWindow();
    SetWindowText(LegalCaption);
    SetItems();
}

void SelOutDlgT_Gou_Sub::SetItems() {
    owl::TListBox* list = ListOf(*this);
    if (!list) return;
    // A missing OUTCNT reads as "0", so no pages are read.
    const long pages = std::strtol(dselect::ReadHandOver("LEGAL_TOUT_2", "OUTCNT", "0").c_str(), nullptr, 10);
    // The split dialog writes every page's count and every parcel: a key
    // that is missing ends the reading (a count in a damaged file is never
    // walked through key by key).
    for (long i = 0; i < pages; ++i) {
        const std::string n = std::to_string(i);
        // Keys carry the page number, e.g. KYUCNT0 for page 0's count and KYUC0-0, KYUC0-1 for its
        // parcels.
        const std::string countText = dselect::ReadHandOver("LEGAL_TOUT_2_3", ("KYUCNT" + n).c_str(), "");
        if (countText.empty()) break;
        const long count = std::strtol(countText.c_str(), nullptr, 10);
        for (long j = 0; j < count; ++j) {
            const std::string parcelText =
                dselect::ReadHandOver("LEGAL_TOUT_2_3", ("KYUC" + n + "-" + std::to_string(j)).c_str(), "");
            if (parcelText.empty()) break;
            const std::string name = FullName(Bd, std::strtol(parcelText.c_str(), nullptr, 10));
            // Groups without a full name are not listed.
            if (!name.empty()) list->AddString(name.c_str());
        }
    }
}

void SelOutDlgT_Gou_Sub::GetItems() {
    if (!dselect::CheckHandOverWritable(GetHandle())) return;
    owl::TListBox* list = ListOf(*this);
    const int at = list ? list->GetSelIndex() : -1;
    if (at < 0) {
        DLGX_MESSAGEBOX(GetHandle(), "データを選択してください", LegalCaption,
                        MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return;
    }
    std::string name = list->GetItemText(at);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const int parcel = TUGrpM(Bd).GetNo(name.c_str());
    // When the name gives group 0, the dialog stays open with no message.
    if (parcel == 0) return;
    // The choice goes to the hand-over file for ChosenParcel, and the chooser closes only when the
    // write succeeded.
    if (HandOverWritten(*this, dselect::WriteChosenParcel(parcel))) CloseWindow(IDOK);
}

void SelOutDlgT_Gou_Sub::CmCancel() { Destroy(IDCANCEL); }
