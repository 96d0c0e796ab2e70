// The legal-table case dialog and the parcel selection dialogs of the land
// note, the land case and land-category tables, the parcel queries and the
// chain of command 1330.
#include "landnote/legalout.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DSelect.h"
#include "FileChoosers.h"
#include "binderdata.h"
#include "condset.h"
#include "hostenv/hostenv.h"
#include "landnote/tochinote.h"
#include "landreg.h"
#include "notefw/settings.h"
#include "owl/control.h"
#include "owl/module.h"
#include "parcelarea.h"
#include "win/user.h"

// Caption of every message box, and of each dialog that sets it in SetupWindow. The templates
// below carry a different caption.
const char* const LegalCaption = "表+ 登記情報出力";

// A name's index is the case type that OutDlgT_First stores. RunLegalTableOutput picks the dialog
// chain from that number.
const char* const LandCaseNames[LandCaseCount] = {"土地表題", "地積更正", "地積変更", "土地表示変更、更正",
                                                  "分筆",     "分合筆",   "図面訂正", "その他（土地）"};

// This is the order of the category combo box. A name's register code comes from
// CategoryCodeOfIndex, not from its position.
const char* const LandCategoryNames[LandCategoryCount] = {
    "変更無し", "宅地",       "鉱泉地", "田",       "畑",       "塩田",     "池沼",   "山林",   "牧場",
    "原野",     "墓地",       "境内地", "運河用地", "水道用地", "用悪水路", "ため池", "堤",     "井溝",
    "保安林",   "公衆用道路", "公園",   "雑種地",   "鉄道用地", "学校用地", "道路",   "道路敷", "国道",
    "県道",     "市道",       "区道",   "町道",     "村道",     "里道",     "水路",   "水路敷"};

// Maps indexes in four runs: 0–2 stay 0–2, 3–23 become 11–31, 24–32 become 50–58, and the rest add
// 27. For example, index 3 gives 11, index 24 gives 50 and index 33 gives 60. Codes between the
// runs (3–10, 32–49, 59) have no index. An index out of range gives -1.
int CategoryCodeOfIndex(int index) {
    if (index < 0 || index >= LandCategoryCount) return -1;
    if (index <= 2) return index;
    if (index <= 23) return index + 8;
    if (index <= 32) return index + 26;
    return index + 27;
}

// Linear inverse of CategoryCodeOfIndex. A code that no index produces, such as 5, gives -1.
int CategoryIndexOfCode(int code) {
    for (int i = 0; i < LandCategoryCount; ++i)
        if (CategoryCodeOfIndex(i) == code) return i;
    return -1;
}

namespace {

// A decimal number at the start of a text, as atoi reads it (leading blanks
// and a sign allowed, stops at the first non-digit), without overflow.
long LeadingNumber(const char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s)
        if (v < 100000000) v = v * 10 + (*s - '0');
    return negative ? -v : v;
}

}  // namespace

bool ValidateDrawDate(const char* text) {
    // The shape is checked first: exactly 10 bytes, with '/' at positions 4 and 7, as in
    // 2007/01/01.
    if (!text || std::strlen(text) != 10 || text[4] != '/' || text[7] != '/') return false;
    const long y = LeadingNumber(text), m = LeadingNumber(text + 5), d = LeadingNumber(text + 8);
    // "2007/01/01" reads as 2007, 1 and 1. Only the ranges are checked: year 1900–2100, month
    // 1–12, day 1–31.
    return y >= 1900 && y <= 2100 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

// ---- parcel queries ----

namespace {
// 0 stands both for a null binder and for a group with no such part. Every caller below treats 0
// as "no register data".
DWORD RegisterPart(TBCooNs* bd, long parcel) {
    if (!bd) return 0;
    return TUGrpM(bd).GetPartNo_L(static_cast<int>(parcel), PRONO_KAKUTIATNCD(5, bd->GetKind()));
}

const JCHISEKI& Rounding(TBCooNs* bd) {
    static const JCHISEKI defaults;
    // With no binder, or no conditions, the default-constructed JCHISEKI is used. It is static, so
    // the returned reference stays valid after the call.
    return bd && bd->jyouken ? bd->jyouken->chiseki : defaults;
}
}  // namespace

bool RegisterAreaText(TBCooNs* bd, long parcel, std::string& text) {
    // text is cleared first, so a false return always leaves it empty. A true return can also
    // leave it empty when the field holds no text; callers check this with empty().
    text.clear();
    const DWORD part = RegisterPart(bd, parcel);
    if (!part) return false;
    char buf[128] = {};
    TGedNs(bd, 0, part).GetStr(buf, 1, 1, 3);
    text = buf;
    return true;
}

int CategoryCode(TBCooNs* bd, long parcel) {
    const DWORD part = RegisterPart(bd, parcel);
    // 0 when the parcel has no register part. CategoryIndexOfCode maps 0 to index 0.
    return part ? static_cast<int>(TGedNs(bd, 0, part).GetData(1, 1, 2)) : 0;
}

double ComputedArea(TBCooNs* bd, long parcel, std::string* text) {
    if (text) text->clear();
    TMen_Nt area(bd, static_cast<int>(parcel), 0);
    // A TMen_Nt in state 1 gives area 0 and leaves text empty. text may be null when only the
    // number is wanted.
    if (area.state == 1) return 0.0;
    const double value = ZM_Men_Nt(&area);
    if (text) {
        char buf[64] = {};
        // The area text is formatted with the parcel's own register category code.
        area.ZM_TiSekiStr(CategoryCode(bd, parcel), buf);
        *text = buf;
    }
    return value;
}

double RoundedArea(TBCooNs* bd, int categoryCode, double area) {
    // Both rounding helpers use the binder's area rounding for the given category code, or the
    // static default.
    return Rounding(bd).Round(categoryCode, area);
}

std::string RoundedAreaText(TBCooNs* bd, int categoryCode, double area) {
    char buf[64] = {};
    Rounding(bd).RoundString(buf, categoryCode, area);
    return buf;
}

// ---- templates ----

namespace {

using owl::DlgUnitsX;
using owl::DlgUnitsY;

owl::TControlTemplate Ctl(owl::TCtlKind kind, int id, const char* text, int x, int y, int w, int h,
                          DWORD style = 0, int limit = 0) {
    // Positions and sizes are given in dialog units and converted here. limit is the edit's text
    // limit, e.g. 10 for the drawing date, which matches ValidateDrawDate's ten bytes.
    return {kind, id, text, DlgUnitsX(x), DlgUnitsY(y), DlgUnitsX(w), DlgUnitsY(h), style, limit, {}};
}

owl::TDialogTemplate Template(const char* name, int w, int h, std::vector<owl::TControlTemplate> controls) {
    owl::TDialogTemplate t;
    t.name = name;
    t.caption = "zevu｢表｣データ出力";
    t.w = DlgUnitsX(w);
    // Every template shares this caption. The dialogs in this file set LegalCaption over it.
    t.h = DlgUnitsY(h);
    t.controls = std::move(controls);
    return t;
}

using K = owl::TCtlKind;

const owl::TResources kResources("landnote", [](owl::TResources& r) {
    // The code finds controls by these ids: 101 is the case combo and 102 the date edit of the
    // first dialog; 108 is the parcel list of every selection dialog.
    r.Dialog(Template("OUTDLGT_FIRST", 165, 89,
                      {Ctl(K::Static, -1, "事件タイプ", 7, 7, 70, 10),
                       Ctl(K::ComboBox, 101, "", 7, 18, 150, 120, CBS_DROPDOWNLIST | WS_TABSTOP),
                       Ctl(K::Static, -1, "図面作成日付", 7, 36, 70, 10),
                       Ctl(K::Edit, 102, "", 7, 47, 60, 12, WS_TABSTOP, 10),
                       Ctl(K::Static, -1, "※ (入力例) 2007/01/01", 72, 49, 90, 10),
                       Ctl(K::DefButton, 1, "OK", 30, 68, 50, 14, WS_TABSTOP),
                       Ctl(K::Button, 2, "ｷｬﾝｾﾙ", 88, 68, 50, 14, WS_TABSTOP)}));
    // OUTDLGT_LITE differs from OUTDLGT in two ways: it allows one selection only (no
    // LBS_EXTENDEDSEL), and its group box has a different id and text.
    for (const bool lite : {false, true})
        r.Dialog(Template(
            lite ? "OUTDLGT_LITE" : "OUTDLGT", 117, 119,
            {Ctl(K::GroupBox, lite ? 111 : -1, lite ? "画地を選択" : "出力画地を選択", 5, 3, 107, 92),
             Ctl(K::ListBox, 108, "", 11, 14, 95, 76, WS_VSCROLL | WS_TABSTOP | (lite ? 0 : LBS_EXTENDEDSEL)),
             Ctl(K::DefButton, 1, "OK", 5, 100, 50, 14, WS_TABSTOP),
             Ctl(K::Button, 2, "ｷｬﾝｾﾙ", 62, 100, 50, 14, WS_TABSTOP)}));
    // In OUTDLGT_EDIT, 105 is read-only and names the parcel whose details edits 102, 103 and 104
    // and combo 110 hold.
    r.Dialog(Template(
        "OUTDLGT_EDIT", 165, 190,
        {Ctl(K::GroupBox, -1, "出力画地を選択", 5, 3, 155, 72),
         Ctl(K::ListBox, 108, "", 11, 14, 143, 56, WS_VSCROLL | WS_TABSTOP | LBS_EXTENDEDSEL),
         Ctl(K::Static, -1, "付属情報入力対象", 5, 81, 70, 10),
         Ctl(K::Edit, 105, "", 78, 79, 82, 12, ES_READONLY), Ctl(K::Static, -1, "前の所在", 5, 98, 50, 10),
         Ctl(K::Edit, 102, "", 60, 96, 100, 12, WS_TABSTOP | ES_AUTOHSCROLL, 255),
         Ctl(K::Static, -1, "前の地番", 5, 115, 50, 10),
         Ctl(K::Edit, 103, "", 60, 113, 100, 12, WS_TABSTOP | ES_AUTOHSCROLL, 255),
         Ctl(K::Static, -1, "前の地目", 5, 132, 50, 10),
         Ctl(K::ComboBox, 110, "", 60, 130, 100, 120, CBS_DROPDOWNLIST | WS_TABSTOP),
         Ctl(K::Static, -1, "前の面積", 5, 149, 50, 10),
         Ctl(K::Edit, 104, "", 60, 147, 60, 12, WS_TABSTOP | ES_RIGHT, 11),
         Ctl(K::DefButton, 1, "OK", 30, 170, 50, 14, WS_TABSTOP),
         Ctl(K::Button, 2, "ｷｬﾝｾﾙ", 88, 170, 50, 14, WS_TABSTOP)}));
});

std::string ItemText(owl::TWindow& dialog, int id) {
    const HWND h = ::GetDlgItem(dialog.GetHandle(), id);
    const int n = h ? ::GetWindowTextLength(h) : 0;
    // A missing control gives empty text. The buffer has room for the reported length plus a
    // terminator, and is then cut at the first NUL so it holds only what was copied.
    std::string text(static_cast<size_t>(n) + 1, '\0');
    if (n > 0) ::GetDlgItemText(dialog.GetHandle(), id, text.data(), n + 1);
    text.resize(std::strlen(text.c_str()));
    return text;
}

void Enable(owl::TWindow& dialog, int id, bool on) {
    if (HWND h = ::GetDlgItem(dialog.GetHandle(), id)) ::EnableWindow(h, on ? TRUE : FALSE);
}

// "画地が存在しません" when the binder has no parcel group; false then.
bool HasParcelGroups(owl::TWindow* note, TBCooNs* bd) {
    // Only the low 16 bits of GetBtm are compared with zero.
    if (bd && static_cast<uint16_t>(TUGrpM(bd).GetBtm()) != 0) return true;
    DLGX_MESSAGEBOX(note ? note->GetHandle() : nullptr, "画地が存在しません", LegalCaption,
                    MB_OK | MB_ICONWARNING);
    return false;
}

}  // namespace

bool HandOverWritten(owl::TWindow& dialog, bool ok) {
    // A failed hand-over write is reported here. ok is passed through, so callers close their
    // dialog only on success.
    if (!ok)
        DLGX_MESSAGEBOX(dialog.GetHandle(), "中間ファイルに情報出力が行えません", LegalCaption,
                        MB_OK | MB_ICONEXCLAMATION);
    return ok;
}

// ---- OutDlgT_First ----

DEFINE_RESPONSE_TABLE1(OutDlgT_First, TDialogX)
EV_COMMAND(IDOK, GetItems)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

OutDlgT_First::OutDlgT_First(owl::TWindow* parent) : TDialogX(parent, "OUTDLGT_FIRST", &LandModule()) {}

void OutDlgT_First::SetupWindow() {
    TDialogX::SetupWindow();
    SetWindowText(LegalCaption);
    SetItems();
}

void OutDlgT_First::SetItems() {
    auto* list = dynamic_cast<owl::TComboBox*>(ChildWithId(101));
    if (!list) return;
    list->ClearList();
    for (const char* name : LandCaseNames) list->AddString(name);
    const dselect::LegalCaseSettings s = dselect::ReadLegalCaseSettings();
    const long typ = std::strtol(s.typ.c_str(), nullptr, 10);
    // Text that is not a number reads as 0 and selects 土地表題. A stored type outside
    // 0..LandCaseCount-1 leaves the combo with no selection.
    list->SetSelIndex(typ >= 0 && typ < LandCaseCount ? static_cast<int>(typ) : -1);
    ::SetDlgItemText(GetHandle(), 102, s.day.c_str());
}

void OutDlgT_First::GetItems() {
    auto* list = dynamic_cast<owl::TComboBox*>(ChildWithId(101));
    // The case is stored first, also when the date is refused. The chain and
    // the writer read both back from the host INI: a refused write is said
    // and the dialog stays open, so nothing runs on the previous case.
    if (!SettingStored(this, dselect::WriteLandCaseType(list ? list->GetSelIndex() : -1), "LEGAL_TOUT_1",
                       "TYP"))
        return;
    // The date is read only after the case was stored. A refused date leaves the stored case in
    // place and the dialog open.
    const std::string day = ItemText(*this, 102);
    if (!ValidateDrawDate(day.c_str())) {
        DLGX_MESSAGEBOX(GetHandle(), "図面作成日付の入力値が xxxx/xx/xx 形式になっていません", LegalCaption,
                        MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The dialog closes only after both the case and the date are stored.
    if (SettingStored(this, dselect::WriteDrawingDate(day.c_str()), "LEGAL_TOUT_1", "DAY")) CloseWindow(IDOK);
}

void OutDlgT_First::CmCancel() { Destroy(IDCANCEL); }

// ---- SelOutDlgT_Base ----

SelOutDlgT_Base::SelOutDlgT_Base(owl::TWindow* parent, TBCooNs* bd, const char* templateName, bool single,
                                 bool partsOnly)
    : TDialogX(parent, single ? "OUTDLGT_LITE" : templateName, &LandModule()),
      Bd(bd),
      PartsOnly(partsOnly),
      Single(single),
      HandOverPath(dselect::HandOverPath()) {
    // Only multi-selection dialogs call StartHandOver. The single chooser is opened from inside
    // the page dialogs, and SelOutDlgT_Bun calls StartHandOver in its own constructor.
    if (!single) dselect::StartHandOver();
}

void SelOutDlgT_Base::SetupWindow() {
    TDialogX::SetupWindow();
    // OK stays disabled until EvCommand sees a selection.
    Enable(*this, IDOK, false);
}

void SelOutDlgT_Base::SetCaption() { SetWindowText(LegalCaption); }

owl::TListBox* SelOutDlgT_Base::List() { return dynamic_cast<owl::TListBox*>(ChildWithId(108)); }

void SelOutDlgT_Base::SetItems() {
    owl::TListBox* list = List();
    if (!list) return;
    TUGrpM groups(Bd);
    // Count keeps the number of groups; SelOutDlgT_2::SetItems walks the same range again.
    Count = groups.GetBtm();
    char name[128];
    for (int g = 1; g <= Count; ++g) {
        if (!groups.GetFullNm(g, name)) continue;
        if (PartsOnly && !groups.GetPartNo_L(g, PRONO_KAKUTIATNCD(1, Bd->GetKind()))) continue;
        const int at = list->AddString(name);
        // Groups are numbered from 1. Groups without a full name, and with PartsOnly groups
        // without the part, are skipped. A list position therefore need not equal a group number,
        // which is why the item data holds the group.
        list->SetItemData(at, g);
    }
}

LRESULT SelOutDlgT_Base::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    if (id == 108 && notifyCode == LBN_SELCHANGE) {
        owl::TListBox* list = List();
        // Single mode needs a selected index; multi mode needs a selection count above zero.
        const bool any = list && (Single ? list->GetSelIndex() >= 0 : list->GetSelCount() > 0);
        Enable(*this, IDOK, any);
    }
    return TDialogX::EvCommand(id, hwndCtl, notifyCode);
}

std::vector<long> SelOutDlgT_Base::SelectedParcels() {
    std::vector<long> parcels;
    if (owl::TListBox* list = List())
        for (int i : list->GetSelIndexes()) parcels.push_back(static_cast<long>(list->GetItemData(i)));
    return parcels;
}

int SelOutDlgT_Base::GetItems() {
    // Nothing is written unless the hand-over file is writable. The result 1 means the selection
    // was stored, and 0 that the dialog should stay open.
    if (!dselect::CheckHandOverWritable(GetHandle())) return 0;
    owl::TListBox* list = List();
    if (Single) {
        const int at = list ? list->GetSelIndex() : -1;
        if (at < 0) {
            DLGX_MESSAGEBOX(GetHandle(), "データを選択してください", LegalCaption,
                            MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
            return 0;
        }
        // After the chooser ends with IDOK, the page dialogs read this choice back through
        // ChosenParcel.
        return HandOverWritten(*this, dselect::WriteChosenParcel(static_cast<long>(list->GetItemData(at))))
                   ? 1
                   : 0;
    }
    const std::vector<long> parcels = SelectedParcels();
    if (parcels.empty()) {
        DLGX_MESSAGEBOX(GetHandle(), "データを選択してください", LegalCaption,
                        MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return 0;
    }
    return HandOverWritten(*this, dselect::WriteLandSelection(parcels)) ? 1 : 0;
}

void SelOutDlgT_Base::CmCancel() { Destroy(IDCANCEL); }

// ---- SelOutDlgT_Simple ----

DEFINE_RESPONSE_TABLE1(SelOutDlgT_Simple, TDialogX)
EV_COMMAND(IDOK, CmOk)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

SelOutDlgT_Simple::SelOutDlgT_Simple(owl::TWindow* parent, TBCooNs* bd, bool partsOnly)
    : SelOutDlgT_Base(parent, bd, "OUTDLGT_LITE", true, partsOnly) {}

void SelOutDlgT_Simple::SetupWindow() {
    SelOutDlgT_Base::SetupWindow();
    SetCaption();
    SetItems();
}

void SelOutDlgT_Simple::CmOk() {
    // The chooser closes only when GetItems stored the choice.
    if (GetItems()) CloseWindow(IDOK);
}

// ---- SelOutDlgT_1 ----

DEFINE_RESPONSE_TABLE1(SelOutDlgT_1, TDialogX)
EV_COMMAND(IDOK, CmOk)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

SelOutDlgT_1::SelOutDlgT_1(owl::TWindow* parent, TBCooNs* bd)
    : SelOutDlgT_Base(parent, bd, "OUTDLGT", false, true) {}

void SelOutDlgT_1::SetupWindow() {
    SelOutDlgT_Base::SetupWindow();
    SetCaption();
    SetItems();
}

void SelOutDlgT_1::CmOk() {
    // GetItems writes the selection first. Then each selected parcel's computed area text is
    // written.
    if (!GetItems()) return;
    bool ok = true;
    for (long p : SelectedParcels()) {
        std::string text;
        ComputedArea(Bd, p, &text);
        // Once a write fails, ok stays false and && skips every later write.
        ok = ok && dselect::WriteComputedArea(p, text.c_str());
    }
    if (HandOverWritten(*this, ok)) CloseWindow(IDOK);
}

// ---- SelOutDlgT_2 ----

DEFINE_RESPONSE_TABLE1(SelOutDlgT_2, TDialogX)
EV_COMMAND(IDOK, CmOk)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

SelOutDlgT_2::SelOutDlgT_2(owl::TWindow* parent, TBCooNs* bd, bool withArea)
    : SelOutDlgT_Base(parent, bd, "OUTDLGT_EDIT", false, true), WithArea(withArea) {}

void SelOutDlgT_2::SetupWindow() {
    SelOutDlgT_Base::SetupWindow();
    SetCaption();
    SetItems();
    ShowCurrent(-1);
}

void SelOutDlgT_2::SetItems() {
    // The parcel list is filled as in the base class. The category combo then gets every name and
    // starts at index 0.
    SelOutDlgT_Base::SetItems();
    if (auto* list = dynamic_cast<owl::TComboBox*>(ChildWithId(110))) {
        list->ClearList();
        for (const char* name : LandCategoryNames) list->AddString(name);
        list->SetSelIndex(0);
    }
    if (!WithArea) return;
    // With WithArea, every group that has register area text gets a record holding it before any
    // edit. This includes groups left out of the list.
    for (int g = 1; g <= Count; ++g) {
        std::string area;
        RegisterAreaText(Bd, g, area);
        if (area.empty()) continue;
        Record r;
        r.parcel = g;
        r.hasArea = true;
        r.area = area;
        Records_.push_back(r);
    }
}

SelOutDlgT_2::Record* SelOutDlgT_2::Find(long parcel) {
    // Linear search by group number. The result is null when neither an edit nor the preload made
    // a record.
    for (Record& r : Records_)
        if (r.parcel == parcel) return &r;
    return nullptr;
}

long SelOutDlgT_2::CurrentParcel() const {
    auto* list = dynamic_cast<owl::TListBox*>(ChildWithId(108));
    // 0 means no current parcel, since groups are numbered from 1.
    if (!list || Current < 0 || Current >= list->GetCount()) return 0;
    return static_cast<long>(list->GetItemData(Current));
}

void SelOutDlgT_2::ShowCurrent(int item) {
    // Returning when the item is unchanged keeps the fields as typed.
    if (item == Current) return;
    Current = item;
    auto* list = List();
    const bool has = item >= 0 && list && item < list->GetCount();
    ::SetDlgItemText(GetHandle(), 105, has ? list->GetItemText(item).c_str() : "画地未選択です");
    // With WithArea only the area can be edited; location, number and category stay disabled.
    Enable(*this, 102, has && !WithArea);
    Enable(*this, 103, has && !WithArea);
    Enable(*this, 110, has && !WithArea);
    Enable(*this, 104, has);
    const Record* r = has ? Find(CurrentParcel()) : nullptr;
    ::SetDlgItemText(GetHandle(), 102, r && r->hasLocation ? r->location.c_str() : "");
    ::SetDlgItemText(GetHandle(), 103, r && r->hasNumber ? r->number.c_str() : "");
    ::SetDlgItemText(GetHandle(), 104, r && r->hasArea ? r->area.c_str() : "");
    if (auto* cat = dynamic_cast<owl::TComboBox*>(ChildWithId(110))) {
        const int index = r ? CategoryIndexOfCode(r->category) : 0;
        // Without a record the category falls back to index 0. A stored code that has no index
        // also shows index 0.
        cat->SetSelIndex(index < 0 ? 0 : index);
    }
}

void SelOutDlgT_2::StoreEdit(int id) {
    const long parcel = CurrentParcel();
    if (parcel == 0) return;
    const std::string text = ItemText(*this, id);
    Record* r = Find(parcel);
    if (!r) {
        // An empty field creates no record. On an existing record, an empty field clears the
        // has-flag.
        if (text.empty()) return;
        Record fresh;
        fresh.parcel = parcel;
        Records_.push_back(fresh);
        r = &Records_.back();
    }
    const bool has = !text.empty();
    switch (id) {
        case 102:
            r->hasLocation = has;
            r->location = text;
            break;
        case 103:
            r->hasNumber = has;
            r->number = text;
            break;
        case 104:
            r->hasArea = has;
            r->area = text;
            break;
        default:
            break;
    }
}

void SelOutDlgT_2::StoreCategory() {
    const long parcel = CurrentParcel();
    auto* cat = dynamic_cast<owl::TComboBox*>(ChildWithId(110));
    if (parcel == 0 || !cat) return;
    // A combo with no selection gives -1 from CategoryCodeOfIndex, which is stored as 0.
    const int code = CategoryCodeOfIndex(cat->GetSelIndex());
    Record* r = Find(parcel);
    // Unlike StoreEdit, a category change always creates a record, even for index 0.
    if (!r) {
        Record fresh;
        fresh.parcel = parcel;
        Records_.push_back(fresh);
        r = &Records_.back();
    }
    r->category = code < 0 ? 0 : code;
}

LRESULT SelOutDlgT_2::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    if (id == 108 && notifyCode == LBN_SELCHANGE) {
        // In the extended-selection list, the caret item becomes the item whose details are shown,
        // not necessarily a selected one.
        if (owl::TListBox* list = List()) ShowCurrent(list->GetCount() ? list->GetCaretIndex() : -1);
    } else if ((id == 102 || id == 103 || id == 104) && notifyCode == EN_KILLFOCUS) {
        // A field is stored when it loses focus, under CurrentParcel as it is at that moment.
        StoreEdit(static_cast<int>(id));
    } else if (id == 110 && notifyCode == CBN_SELCHANGE) {
        StoreCategory();
    }
    // The base handler still runs, so OK follows the selection.
    return SelOutDlgT_Base::EvCommand(id, hwndCtl, notifyCode);
}

void SelOutDlgT_2::CmOk() {
    // GetItems writes the selection first. After that, every record goes out as a detail, whether
    // or not its parcel is selected.
    if (!GetItems()) return;
    bool ok = true;
    for (const Record& r : Records_) {
        dselect::ParcelDetail d;
        d.parcel = r.parcel;
        d.location = r.hasLocation ? r.location : "";
        d.landNumber = r.hasNumber ? r.number : "";
        const int index = r.category ? CategoryIndexOfCode(r.category) : -1;
        // Index 0 (変更無し) and codes without an index both give an empty category. For example, code
        // 11 gives index 3, 田.
        d.category = index > 0 ? LandCategoryNames[index] : "";
        d.area = r.hasArea ? r.area : "";
        ComputedArea(Bd, r.parcel, &d.computedArea);
        ok = ok && dselect::WriteParcelDetail(d);
    }
    if (HandOverWritten(*this, ok)) CloseWindow(IDOK);
}

// ---- entry functions and the chain ----

bool ExecOutDlgT_First(owl::TWindow* note) { return OutDlgT_First(note).Execute() == IDOK; }

bool ExecSelOutDlgT_1(owl::TWindow* note, TBCooNs* bd) {
    // Each entry function warns and returns false when the binder has no parcel groups. It returns
    // true only when its dialog ends with IDOK.
    if (!HasParcelGroups(note, bd)) return false;
    return SelOutDlgT_1(note, bd).Execute() == IDOK;
}

bool ExecSelOutDlgT_2(owl::TWindow* note, TBCooNs* bd, int withArea) {
    if (!HasParcelGroups(note, bd)) return false;
    return SelOutDlgT_2(note, bd, withArea != 0).Execute() == IDOK;
}

bool ExecSelOutDlgT_Simple(owl::TWindow* note, TBCooNs* bd, int partsOnly) {
    if (!HasParcelGroups(note, bd)) return false;
    return SelOutDlgT_Simple(note, bd, partsOnly != 0).Execute() == IDOK;
}

bool ExecSelOutDlgT_Bun(owl::TWindow* note, TBCooNs* bd) {
    if (!HasParcelGroups(note, bd)) return false;
    return SelOutDlgT_Bun(note, bd).Execute() == IDOK;
}

bool ExecSelOutDlgT_Gou(owl::TWindow* note, TBCooNs* bd) {
    if (!HasParcelGroups(note, bd)) return false;
    return SelOutDlgT_Gou(note, bd).Execute() == IDOK;
}

bool ExecSelOutDlgT_Gou_Sub(owl::TWindow* parent, TBCooNs* bd) {
    if (!HasParcelGroups(parent, bd)) return false;
    return SelOutDlgT_Gou_Sub(parent, bd).Execute() == IDOK;
}

void RunLegalTableOutput(owl::TWindow* note, TBCooNs* bd) {
    // Nothing runs unless GetZmdSaveName succeeds and the case dialog ends with OK.
    if (!GetZmdSaveName(note, 1)) return;
    if (!ExecOutDlgT_First(note)) return;
    // The case is read back from the settings that the first dialog has just stored.
    const long typ = std::strtol(dselect::ReadLegalCaseSettings().typ.c_str(), nullptr, 10);
    bool go = false;
    // Cases 1 and 2 take the detail dialog with preloaded register areas, and 3 takes it without
    // them. Case 4 takes the split pages. Case 5 takes the split pages, then the merge pages only
    // if the split pages end with OK. 0, 6, 7 and any other value take the plain selection with
    // computed areas.
    switch (typ) {
        case 1:
        case 2:
            go = ExecSelOutDlgT_2(note, bd, 1);
            break;
        case 3:
            go = ExecSelOutDlgT_2(note, bd, 0);
            break;
        case 4:
            go = ExecSelOutDlgT_Bun(note, bd);
            break;
        case 5:
            go = ExecSelOutDlgT_Bun(note, bd) && ExecSelOutDlgT_Gou(note, bd);
            break;
        default:
            go = ExecSelOutDlgT_1(note, bd);
            break;
    }
    // The register output runs only when every dialog of the chosen chain ended with OK.
    if (go) LANDREGOUT(bd, note);
}

// Runs the chain on the current binder's coordinate data.
void TochiNote::LegalTableOutput() { RunLegalTableOutput(this, XS_KarvoData().GetBCooNs()); }
