// The building legal-table dialogs: their templates, the building list of a
// case group, the case lists, the detail records of the ordinary buildings
// and the run functions with the empty-database check.
#include "buildinglegal/legaldlg.h"

#include <charconv>
#include <cstring>
#include <iterator>

#include "DSelect.h"
#include "buildingdb/buildingdb.h"
#include "owl/module.h"
#include "win/user.h"

namespace buildinglegal {

// Set as the title of each dialog here at setup and used as the caption of every message box,
// including the empty-database one shown before any dialog exists.
const char* const kCaption = "表+ 登記情報出力";

// A function-local static, built on the first call, which the first dialog constructor makes; its
// name is the one kResources registers the templates under.
owl::TModule& Module() {
    static owl::TModule module("BuildingLegal", false);
    return module;
}

}  // namespace buildinglegal

namespace {

using owl::DlgUnitsX;
using owl::DlgUnitsY;
using K = owl::TCtlKind;

// The caption of the templates; replaced at setup.
constexpr const char* kTemplateCaption = "zevu｢表｣データ出力";

// Positions and sizes are given in dialog units and converted by DlgUnitsX and DlgUnitsY. Where
// set, limit caps the text of an edit, as the 10 of the date edit and the 255 of the detail edits.
owl::TControlTemplate Ctl(K kind, int id, const char* text, int x, int y, int w, int h, DWORD style = 0,
                          int limit = 0) {
    return {kind, id, text, DlgUnitsX(x), DlgUnitsY(y), DlgUnitsX(w), DlgUnitsY(h), style, limit, {}};
}

// The caption set here is only the template's; each SetupWindow replaces it with kCaption.
owl::TDialogTemplate Template(const char* name, int w, int h, std::vector<owl::TControlTemplate> controls) {
    owl::TDialogTemplate t;
    t.name = name;
    t.caption = kTemplateCaption;
    t.w = DlgUnitsX(w);
    t.h = DlgUnitsY(h);
    t.controls = std::move(controls);
    return t;
}

// The case type and date: OUTDLGK_FIRST and OUTDLGF_FIRST share the layout.
owl::TDialogTemplate FirstTemplate(const char* name) {
    // Combo 101 is a drop-down list, so only its entries can be chosen; edit 102 takes at most ten
    // characters.
    return Template(name, 165, 89,
                    {Ctl(K::Static, -1, "事件タイプ", 7, 7, 80, 10),
                     Ctl(K::ComboBox, 101, "", 7, 18, 151, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
                     Ctl(K::Static, -1, "図面作成日付", 7, 36, 80, 10),
                     Ctl(K::Edit, 102, "", 7, 47, 60, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10),
                     Ctl(K::Static, -1, "※ (入力例) 2007/01/01", 72, 49, 90, 10),
                     Ctl(K::DefButton, IDOK, "OK", 56, 68, 48, 14, WS_TABSTOP),
                     Ctl(K::Button, IDCANCEL, "ｷｬﾝｾﾙ", 110, 68, 48, 14, WS_TABSTOP)});
}

// Registers the four templates under the module name "BuildingLegal"; OUTDLGK_FIRST and
// OUTDLGF_FIRST are one layout under two names.
const owl::TResources kResources("BuildingLegal", [](owl::TResources& r) {
    r.Dialog(FirstTemplate("OUTDLGK_FIRST"));
    r.Dialog(FirstTemplate("OUTDLGF_FIRST"));
    // LBS_NOTIFY makes the single-selection list send LBN_SELCHANGE, which SelOutDlgK::EvCommand
    // turns into the enabling of OK.
    r.Dialog(
        Template("OUTDLGK", 165, 122,
                 {Ctl(K::GroupBox, -1, "出力建物を選択", 7, 4, 151, 92),
                  Ctl(K::ListBox, 108, "", 14, 16, 137, 74, WS_VSCROLL | WS_BORDER | LBS_NOTIFY | WS_TABSTOP),
                  Ctl(K::DefButton, IDOK, "OK", 56, 101, 48, 14, WS_TABSTOP),
                  Ctl(K::Button, IDCANCEL, "ｷｬﾝｾﾙ", 110, 101, 48, 14, WS_TABSTOP)}));
    // LBS_EXTENDEDSEL allows several buildings at once, so the caret item, shown in read-only edit
    // 104, can differ from the selection; edits 102 and 103 belong to that caret item.
    r.Dialog(Template("OUTDLGF_EDIT", 165, 167,
                      {Ctl(K::GroupBox, -1, "出力建物を選択", 7, 4, 151, 80),
                       Ctl(K::ListBox, 108, "", 14, 16, 137, 62,
                           WS_VSCROLL | WS_BORDER | LBS_NOTIFY | LBS_EXTENDEDSEL | WS_TABSTOP),
                       Ctl(K::Static, -1, "付属情報入力対象", 7, 90, 70, 10),
                       Ctl(K::Edit, 104, "", 80, 88, 78, 12, WS_BORDER | ES_READONLY | ES_AUTOHSCROLL),
                       Ctl(K::Static, -1, "地番", 7, 106, 70, 10),
                       Ctl(K::Edit, 102, "", 80, 104, 78, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 255),
                       Ctl(K::Static, -1, "分割符号", 7, 122, 70, 10),
                       Ctl(K::Edit, 103, "", 80, 120, 78, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 255),
                       Ctl(K::DefButton, IDOK, "OK", 56, 146, 48, 14, WS_TABSTOP),
                       Ctl(K::Button, IDCANCEL, "ｷｬﾝｾﾙ", 110, 146, 48, 14, WS_TABSTOP)}));
});

// The ordinary-building cases, in the order of their stored index.
constexpr const char* kBuildingCases[] = {"建物表題", "建物表示変更", "建物表示更正",   "建物分割",
                                          "建物合併", "建物合体",     "図面訂正、変更", "その他（建物）"};
// Must equal the length of kBuildingCases: StoredBuildingCase accepts only indexes below it.
constexpr int kBuildingCaseCount = 8;

// The buffer has room for the terminator. After the copy it is cut at the first NUL, since
// GetWindowText can copy fewer characters than the length reported. A missing control gives an
// empty string.
std::string ItemText(HWND dialog, int id) {
    HWND h = ::GetDlgItem(dialog, id);
    const int n = h ? ::GetWindowTextLength(h) : 0;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    if (n > 0) ::GetWindowText(h, text.data(), n + 1);
    text.resize(static_cast<size_t>(n > 0 ? ::strnlen(text.c_str(), static_cast<size_t>(n)) : 0));
    return text;
}

LRESULT Send(HWND dialog, int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return ::SendDlgItemMessage(dialog, id, msg, wp, lp);
}

void Enable(HWND dialog, int id, bool on) { ::EnableWindow(::GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// The stored ordinary-building case, -1 when it is no index of the table.
int StoredBuildingCase() {
    // The whole TYPF value must parse as a decimal in range. "3" gives 3. "3x" stops before the
    // end, "" and "abc" fail to parse, and "-1" and "8" fall outside 0..7; each of these gives -1.
    const std::string typf = dselect::ReadLegalCaseSettings().typf;
    int v = -1;
    const auto r = std::from_chars(typf.data(), typf.data() + typf.size(), v);
    if (r.ec != std::errc() || r.ptr != typf.data() + typf.size() || v < 0 || v >= kBuildingCaseCount)
        return -1;
    return v;
}

// Group 1 takes one-buildings of any SubType; groups 0 and 2 take only SubType 0.
bool Matches(const ZR_HOUSE& h, int group) {
    switch (group) {
        case 0:
            return h.Type == ZR_KIND_BUILDING && h.SubType == 0;
        case 1:
            return h.Type == ZR_KIND_ONEBUILDING;
        case 2:
            return h.Type == ZR_KIND_UNIT && h.SubType == 0;
        default:
            return false;
    }
}

// A null database counts as empty. Every Run function calls this before building its dialog, so
// with no records neither a constructor nor Execute runs. The box's owner is the note's window, or
// none without a note.
bool HasRecords(owl::TWindow* note, ZRDB* db) {
    if (db && db->GetMan()->Count() > 0) return true;
    DLGX_MESSAGEBOX(note ? note->GetHandle() : nullptr, "建物が存在しません", buildinglegal::kCaption,
                    MB_OK | MB_ICONWARNING);
    return false;
}

// MB_TASKMODAL with the dialog as owner; the dialog stays open for a new selection.
void NoSelection(HWND dialog) {
    DLGX_MESSAGEBOX(dialog, "データを選択してください", buildinglegal::kCaption,
                    MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

}  // namespace

// The list is cleared first, so a repeated phase-1 fill does not duplicate items. The template has
// no LBS_SORT, so items keep database order. With the sample database, group 2 fills "101", "201",
// "202" with data 1, 2, 5.
void FillBuildingList(TDialogX& dialog, ZRDB* db, int group) {
    const HWND d = dialog.GetHandle();
    Send(d, 108, LB_RESETCONTENT);
    if (!db || db->GetMan()->Count() == 0) return;
    ZRMAN* man = db->GetMan();
    man->Rewind();
    ZR_HOUSE h;
    // Reading ends either when GetHouse fails or at the ZR_END record; records that do not match
    // are skipped.
    while (man->GetHouse(h) && h.RecordNo() != ZR_END) {
        if (!Matches(h, group)) continue;
        const LRESULT i = Send(d, 108, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(h.Name.c_str()));
        // LB_ADDSTRING gives a negative index on failure, and then no data is attached.
        if (i >= 0) Send(d, 108, LB_SETITEMDATA, static_cast<WPARAM>(i), h.RecordNo());
    }
}

// ---- OutDlgK_First ----

DEFINE_RESPONSE_TABLE1(OutDlgK_First, TDialogX)
EV_COMMAND(IDOK, GetItems)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

// The group is narrowed to unsigned char: -1 becomes 255, which here counts as "any other group".
OutDlgK_First::OutDlgK_First(owl::TWindow* note, int group)
    : TDialogX(note, "OutDlgK_First", &buildinglegal::Module()), group_(static_cast<unsigned char>(group)) {}

void OutDlgK_First::SetupWindow() {
    TDialogX::SetupWindow();  // SetItems(1)
    // Set after the base setup, so it replaces the template's caption.
    SetCaption(buildinglegal::kCaption);
}

// Only phase 1 fills the controls. The code to store sits in each entry's item data, so it need
// not equal the entry's position: in group 1 the second entry, その他（区分）, stores 2.
void OutDlgK_First::SetItems(int phase) {
    if (phase != 1) return;
    const HWND d = GetHandle();
    Send(d, 101, CB_RESETCONTENT);
    struct Entry {
        const char* name;
        int code;
    };
    static const Entry kGroup1[] = {{"区分表題", 0}, {"その他（区分）", 2}};
    static const Entry kOther[] = {{"区分合体", 1}};
    const Entry* first = group_ == 1 ? kGroup1 : kOther;
    const size_t n = group_ == 1 ? std::size(kGroup1) : std::size(kOther);
    for (size_t i = 0; i < n; ++i) {
        const LRESULT at = Send(d, 101, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(first[i].name));
        Send(d, 101, CB_SETITEMDATA, static_cast<WPARAM>(at), first[i].code);
    }
    // The first entry is selected whatever case type is stored; only the stored date is shown.
    Send(d, 101, CB_SETCURSEL, 0);
    ::SetDlgItemText(d, 102, dselect::ReadLegalCaseSettings().day.c_str());
}

// With no selection, the first entry's code is read. The case type is written before the date, and
// OK closes the dialog only after both writes.
void OutDlgK_First::GetItems() {
    const HWND d = GetHandle();
    const LRESULT sel = Send(d, 101, CB_GETCURSEL);
    const int code = static_cast<int>(Send(d, 101, CB_GETITEMDATA, static_cast<WPARAM>(sel < 0 ? 0 : sel)));
    // Settings that could not be stored end the output here, so that the
    // writer never runs on the previous case.
    if (!dselect::WriteDividedCaseType(code) || !dselect::WriteDrawingDate(ItemText(d, 102).c_str())) {
        CloseWindow(IDCANCEL);
        return;
    }
    CloseWindow(IDOK);
}

// ---- SelOutDlgK ----

DEFINE_RESPONSE_TABLE1(SelOutDlgK, TDialogX)
EV_COMMAND(IDOK, GetItems)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

SelOutDlgK::SelOutDlgK(owl::TWindow* note, ZRDB* db, int group)
    : TDialogX(note, "OUTDLGK", &buildinglegal::Module()),
      db_(db),
      group_(static_cast<unsigned char>(group)) {
    // The hand-over is started when the dialog is built, which Run does only after HasRecords
    // succeeded.
    dselect::StartHandOver();
}

void SelOutDlgK::SetupWindow() {
    TDialogX::SetupWindow();
    SetCaption(buildinglegal::kCaption);
    // OK starts disabled, since the list starts with no selection; EvCommand enables it.
    Enable(GetHandle(), IDOK, false);
}

void SelOutDlgK::SetItems(int phase) {
    if (phase == 1) FillBuildingList(*this, db_, group_);
}

// Only the selection change of list 108 is handled here. Every command then goes on to TDialogX,
// which dispatches IDOK and IDCANCEL through the response table.
LRESULT SelOutDlgK::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    if (id == 108 && notifyCode == LBN_SELCHANGE)
        Enable(GetHandle(), IDOK, Send(GetHandle(), 108, LB_GETCURSEL) >= 0);
    return TDialogX::EvCommand(id, hwndCtl, notifyCode);
}

// Each failure returns with the dialog open: an unwritable hand-over, no selection (reachable when
// OK arrives as a command while its button is disabled), or a failed write.
void SelOutDlgK::GetItems() {
    const HWND d = GetHandle();
    if (!dselect::CheckHandOverWritable(d)) return;
    const LRESULT sel = Send(d, 108, LB_GETCURSEL);
    if (sel < 0) {
        NoSelection(d);
        return;
    }
    // The item data is the record number set by FillBuildingList, narrowed to unsigned short.
    const auto record = static_cast<unsigned short>(Send(d, 108, LB_GETITEMDATA, static_cast<WPARAM>(sel)));
    if (!dselect::WriteDividedBuildingChoice(record)) {
        DLGX_MESSAGEBOX(d, "中間ファイルに情報出力が行えません", buildinglegal::kCaption,
                        MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CloseWindow(IDOK);
}

// ---- OutDlgF_First ----

DEFINE_RESPONSE_TABLE1(OutDlgF_First, TDialogX)
EV_COMMAND(IDOK, GetItems)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

OutDlgF_First::OutDlgF_First(owl::TWindow* note)
    : TDialogX(note, "OutDlgF_First", &buildinglegal::Module()) {}

void OutDlgF_First::SetupWindow() {
    TDialogX::SetupWindow();
    SetCaption(buildinglegal::kCaption);
}

// The entries carry no item data: an entry's position is the case index stored, in the order of
// kBuildingCases.
void OutDlgF_First::SetItems(int phase) {
    if (phase != 1) return;
    const HWND d = GetHandle();
    Send(d, 101, CB_RESETCONTENT);
    for (const char* name : kBuildingCases) Send(d, 101, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    // A stored value that is no case starts on the first one, so that OK
    // always stores a case.
    const int stored = StoredBuildingCase();
    Send(d, 101, CB_SETCURSEL, static_cast<WPARAM>(stored < 0 ? 0 : stored));
    ::SetDlgItemText(d, 102, dselect::ReadLegalCaseSettings().day.c_str());
}

// The combo position itself is written as the case index; a negative selection passes -1.
void OutDlgF_First::GetItems() {
    const HWND d = GetHandle();
    const int sel = static_cast<int>(Send(d, 101, CB_GETCURSEL));
    if (!dselect::WriteBuildingCaseType(sel < 0 ? -1 : sel) ||
        !dselect::WriteDrawingDate(ItemText(d, 102).c_str())) {
        CloseWindow(IDCANCEL);
        return;
    }
    CloseWindow(IDOK);
}

// ---- SelOutDlgF_Edit ----

DEFINE_RESPONSE_TABLE1(SelOutDlgF_Edit, TDialogX)
EV_COMMAND(IDOK, GetItems)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

SelOutDlgF_Edit::SelOutDlgF_Edit(owl::TWindow* note, ZRDB* db, int group)
    : TDialogX(note, "OUTDLGF_EDIT", &buildinglegal::Module()),
      db_(db),
      group_(static_cast<unsigned char>(group)) {
    dselect::StartHandOver();
}

void SelOutDlgF_Edit::SetupWindow() {
    TDialogX::SetupWindow();
    SetCaption(buildinglegal::kCaption);
    // current_ starts at -2, so this call is not skipped. Before any selection, edit 104 shows
    // "建物未選択です" and both detail edits are disabled and empty.
    ShowCurrent(-1);
    Enable(GetHandle(), IDOK, false);
}

void SelOutDlgF_Edit::SetItems(int phase) {
    if (phase == 1) FillBuildingList(*this, db_, group_);
}

// A linear search by record number. StoreEdit appends only when this finds nothing, so each record
// has at most one detail.
SelOutDlgF_Edit::Detail* SelOutDlgF_Edit::FindDetail(unsigned short record) {
    for (Detail& d : details_)
        if (d.record == record) return &d;
    return nullptr;
}

// Skipped when the item is already shown, so the edits' text is not reset by a selection change
// that keeps the caret.
void SelOutDlgF_Edit::ShowCurrent(int item) {
    if (item == current_) return;
    current_ = item;
    const HWND d = GetHandle();
    std::string text = "建物未選択です";
    const Detail* detail = nullptr;
    if (item >= 0) {
        // The text is read with room for the terminator and cut at the first NUL.
        const LRESULT n = Send(d, 108, LB_GETTEXTLEN, static_cast<WPARAM>(item));
        text.assign(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
        Send(d, 108, LB_GETTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
        text.resize(::strnlen(text.c_str(), text.size()));
        detail =
            FindDetail(static_cast<unsigned short>(Send(d, 108, LB_GETITEMDATA, static_cast<WPARAM>(item))));
    }
    ::SetDlgItemText(d, 104, text.c_str());
    // The stored case is read again on each change. Case 3 enables both edits, 4 and 5 only the
    // land number, and any other case, or no item, neither.
    const int typf = StoredBuildingCase();
    Enable(d, 102, item >= 0 && (typf == 3 || typf == 4 || typf == 5));
    Enable(d, 103, item >= 0 && typf == 3);
    ::SetDlgItemText(d, 102, detail && detail->landNumber ? detail->landNumber->c_str() : "");
    ::SetDlgItemText(d, 103, detail && detail->divisionCode ? detail->divisionCode->c_str() : "");
}

// Writes into the detail of the item last shown by ShowCurrent, not of the selection. An empty
// text for a building without a detail makes none. An emptied value becomes nullopt but its detail
// stays, so both values can end up empty.
void SelOutDlgF_Edit::StoreEdit(int id) {
    if (current_ < 0) return;
    const HWND d = GetHandle();
    const auto record =
        static_cast<unsigned short>(Send(d, 108, LB_GETITEMDATA, static_cast<WPARAM>(current_)));
    const std::string text = ItemText(d, id);
    Detail* detail = FindDetail(record);
    if (!detail) {
        if (text.empty()) return;
        details_.push_back(Detail{record, std::nullopt, std::nullopt});
        // push_back may move the elements, so the pointer is taken from back() afterwards.
        detail = &details_.back();
    }
    std::optional<std::string>& value = id == 102 ? detail->landNumber : detail->divisionCode;
    value = text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// Storing on EN_KILLFOCUS works because a click on the list takes the focus from the edit before
// the selection changes. The text therefore goes to the old current_ item before ShowCurrent moves
// to the new one.
LRESULT SelOutDlgF_Edit::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    const HWND d = GetHandle();
    if (id == 108 && notifyCode == LBN_SELCHANGE) {
        const LRESULT caret = Send(d, 108, LB_GETCARETINDEX);
        // A caret outside the list, such as -1, shows no building.
        ShowCurrent(caret >= 0 && caret < Send(d, 108, LB_GETCOUNT) ? static_cast<int>(caret) : -1);
        // OK follows the selection count, not the caret.
        Enable(d, IDOK, Send(d, 108, LB_GETSELCOUNT) > 0);
    } else if ((id == 102 || id == 103) && notifyCode == EN_KILLFOCUS) {
        StoreEdit(static_cast<int>(id));
    }
    return TDialogX::EvCommand(id, hwndCtl, notifyCode);
}

void SelOutDlgF_Edit::GetItems() {
    const HWND d = GetHandle();
    // OK by the Enter key leaves the focus in a detail edit, which then
    // never loses it: what was typed there is stored first.
    const HWND focus = ::GetFocus();
    for (const int id : {102, 103})
        if (focus && focus == ::GetDlgItem(d, id)) StoreEdit(id);
    // From here each failure returns with the dialog open, as in SelOutDlgK::GetItems.
    if (!dselect::CheckHandOverWritable(d)) return;
    const LRESULT n = Send(d, 108, LB_GETSELCOUNT);
    if (n <= 0) {
        NoSelection(d);
        return;
    }
    // LB_GETSELITEMS fills at most n indexes in ascending order and returns how many it filled; a
    // negative result leaves no items.
    std::vector<int> items(static_cast<size_t>(n));
    const LRESULT got =
        Send(d, 108, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(items.data()));
    items.resize(static_cast<size_t>(got > 0 ? got : 0));
    // Records follow list order, whatever order they were selected in.
    std::vector<unsigned short> records;
    for (int item : items)
        records.push_back(
            static_cast<unsigned short>(Send(d, 108, LB_GETITEMDATA, static_cast<WPARAM>(item))));
    // Every detail goes out in creation order, including those of buildings left unselected; an
    // absent value is written as an empty string.
    std::vector<dselect::BuildingDetail> details;
    for (const Detail& x : details_)
        details.push_back({x.record, x.landNumber.value_or(""), x.divisionCode.value_or("")});
    if (!dselect::WriteBuildingSelection(records, details)) {
        DLGX_MESSAGEBOX(d, "中間ファイルに情報出力が行えません", buildinglegal::kCaption,
                        MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CloseWindow(IDOK);
}

// ---- runs ----

bool RunOutDlgK_First(owl::TWindow* note, ZRDB* db, int group) {
    if (!HasRecords(note, db)) return false;
    // Execute gives IDOK only when GetItems wrote everything. A failed write in a First dialog
    // closes it with IDCANCEL, so that also gives false.
    OutDlgK_First dialog(note, group);
    return dialog.Execute() == IDOK;
}

bool RunSelOutDlgK(owl::TWindow* note, ZRDB* db, int group) {
    if (!HasRecords(note, db)) return false;
    SelOutDlgK dialog(note, db, group);
    return dialog.Execute() == IDOK;
}

bool RunOutDlgF_First(owl::TWindow* note, ZRDB* db) {
    if (!HasRecords(note, db)) return false;
    OutDlgF_First dialog(note);
    return dialog.Execute() == IDOK;
}

bool RunSelOutDlgF_Edit(owl::TWindow* note, ZRDB* db, int group) {
    if (!HasRecords(note, db)) return false;
    SelOutDlgF_Edit dialog(note, db, group);
    return dialog.Execute() == IDOK;
}
