// The real-estate report survey-data output (command 1332): the dialog of
// reference points, adjustment text and surveyed parcels, the point and
// parcel choosers, the grouping of the parcels' boundary points by radial
// parts, and the detail text and exchange INI it writes.
#include "landnote/fudosan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "binderdata.h"
#include "landnote/tochinote.h"
#include "owl/control.h"
#include "owl/module.h"
#include "pointindex.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/profile.h"
#include "win/winapi.h"

namespace {

// Title of every dialog and message box in this file, the choosers included.
const char* const kCaption = "不動産報告書観測情報出力";
// Shown both when a target file is read-only and when writing the files fails.
const char* const kCannotWrite = "出力先に指定したファイルへ出力が行えません";

using owl::DlgUnitsX;
using owl::DlgUnitsY;
using K = owl::TCtlKind;

// Converts the four geometry values from dialog units. Style and text limit default to 0, and the
// trailing member is left empty.
owl::TControlTemplate Ctl(K kind, int id, const char* text, int x, int y, int w, int h, DWORD style = 0,
                          int limit = 0) {
    return {kind, id, text, DlgUnitsX(x), DlgUnitsY(y), DlgUnitsX(w), DlgUnitsY(h), style, limit, {}};
}

// Registers the OUTDLG_FUDOSAN template under "landnote". Out_Fudosan_Dlg depends on its ids:
// 301/302/303 add, delete and list reference points; 106 shows the current point; 102–104 hold its
// supplementary fields; 105 is the adjustment text; 304/305/306 add, delete and list parcels.
const owl::TResources kResources("landnote", [](owl::TResources& r) {
    owl::TDialogTemplate t;
    t.name = "OUTDLG_FUDOSAN";
    t.caption = kCaption;
    t.w = DlgUnitsX(330);
    t.h = DlgUnitsY(209);
    // Style shared by the three supplementary edits. Their 256-character limit is also set with
    // EM_LIMITTEXT in SetupWindow.
    const DWORD edit = WS_TABSTOP | ES_AUTOHSCROLL;
    t.controls = {
        Ctl(K::GroupBox, -1, "", 5, 3, 160, 201),
        Ctl(K::Static, -1, "17:基本三角点等・恒久的地物（登記基準点・参照点）からの測量", 10, 11, 150, 20),
        Ctl(K::Button, 301, "追加", 10, 33, 45, 14, WS_TABSTOP),
        Ctl(K::Button, 302, "削除", 60, 33, 45, 14, WS_TABSTOP),
        Ctl(K::ListBox, 303, "", 10, 50, 150, 80, WS_VSCROLL | WS_TABSTOP | LBS_EXTENDEDSEL),
        Ctl(K::Static, -1, "基準点補足情報編集対象", 10, 134, 150, 10),
        Ctl(K::Edit, 106, "", 10, 145, 150, 12, ES_READONLY),
        Ctl(K::Static, -1, "点精度", 10, 162, 32, 10),
        Ctl(K::Edit, 102, "", 45, 160, 115, 12, edit, 256),
        Ctl(K::Static, -1, "現況杭", 10, 176, 32, 10),
        Ctl(K::Edit, 103, "", 45, 174, 115, 12, edit, 256),
        Ctl(K::Static, -1, "備考", 10, 190, 32, 10),
        Ctl(K::Edit, 104, "", 45, 188, 115, 12, edit, 256),
        Ctl(K::GroupBox, -1, "", 170, 3, 155, 68),
        Ctl(K::Static, -1, "18:筆界点測量 - 画地調整", 175, 11, 145, 10),
        Ctl(K::Edit, 105, "", 175, 23, 145, 44, WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 256),
        Ctl(K::GroupBox, -1, "", 170, 74, 155, 110),
        Ctl(K::Static, -1, "18:筆界点測量 - 細部測量", 175, 82, 145, 10),
        Ctl(K::Button, 304, "追加", 175, 94, 45, 14, WS_TABSTOP),
        Ctl(K::Button, 305, "削除", 225, 94, 45, 14, WS_TABSTOP),
        Ctl(K::ListBox, 306, "", 175, 111, 145, 69, WS_VSCROLL | WS_TABSTOP | LBS_EXTENDEDSEL),
        Ctl(K::DefButton, 1, "OK", 205, 189, 55, 14, WS_TABSTOP),
        Ctl(K::Button, 2, "ｷｬﾝｾﾙ", 267, 189, 55, 14, WS_TABSTOP),
    };
    r.Dialog(t);
});

// Reads a control's text by asking for its length first. A missing control or empty text gives "".
// The buffer holds one extra character for the terminator.
std::string ItemText(owl::TWindow& dialog, int id) {
    const HWND h = ::GetDlgItem(dialog.GetHandle(), id);
    const int n = h ? ::GetWindowTextLength(h) : 0;
    std::string text(static_cast<size_t>(n) + 1, '\0');
    if (n > 0) ::GetDlgItemText(dialog.GetHandle(), id, text.data(), n + 1);
    // Trims to the characters actually copied, because the length asked for first can be larger
    // than what GetDlgItemText writes.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Does nothing for an id with no control, so callers need not check.
void Enable(owl::TWindow& dialog, int id, bool on) {
    if (HWND h = ::GetDlgItem(dialog.GetHandle(), id)) ::EnableWindow(h, on ? TRUE : FALSE);
}

// Null when the id has no child or the child is not a list box; every caller checks before use.
owl::TListBox* ListOf(owl::TWindow& dialog, int id) {
    return dynamic_cast<owl::TListBox*>(dialog.ChildWithId(id));
}

// A missing file counts as not read-only, so a new target passes this check.
bool IsReadOnly(const std::string& path) {
    const DWORD a = ::GetFileAttributes(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) != 0;
}

bool Exists(const std::string& path) { return ::GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Windows names compare without regard to ASCII case.
bool SameName(const std::string& a, const std::string& b) {
    // Sizes are compared first so std::equal never reads past b. The cast to unsigned char keeps
    // bytes above 127 from reaching tolower as negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The chooser's OK: a current item, or "データを選択してください" and false.
int ChosenItem(owl::TDialog& dialog) {
    // Both choosers use the shared template, whose list is id 108. The result is the selected
    // index, or -1 after the warning box.
    owl::TListBox* list = ListOf(dialog, 108);
    const int at = list ? list->GetSelIndex() : -1;
    if (at < 0)
        DLGX_MESSAGEBOX(dialog.GetHandle(), "データを選択してください", kCaption,
                        MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
    return at;
}

}  // namespace

// ---- point texts ----

std::string FudosanListLine(TBCooNs* bd, DWORD point) {
    // Builds the line used in the chooser, in list 303 and in edit 106: the number right-aligned
    // in five columns, a colon, then the full name. For example, point number 12 named A gives "
    // 12:A". A point without a number shows 0.
    TZa za(bd);
    std::vector<char> name(4096);
    za.GetFullName(point, name.data(), static_cast<int>(name.size()));
    char number[32];
    std::snprintf(number, sizeof number, "%5lu:", za.HasNo(point) ? za.GetNo(point) : 0UL);
    return number + std::string(name.data());
}

// Gives the placeholder when the point has no name or the name cannot be read.
std::string FudosanPointName(TBCooNs* bd, DWORD point) {
    TZa za(bd);
    std::vector<char> name(4096);
    if (!za.HasName(point) || !za.GetName(point, name.data(), static_cast<int>(name.size())))
        return "<名称無>";
    return name.data();
}

// Name followed by the coordinates to three decimals in the order GetXY returns them, for example
// "P1(12.345,-6.000)".
std::string FudosanPointText(TBCooNs* bd, DWORD point) {
    double first = 0, second = 0;
    // A point without coordinates keeps its place with an empty text.
    if (!TZa(bd).GetXY(point, &first, &second)) return "";
    char xy[96];
    std::snprintf(xy, sizeof xy, "(%.3f,%.3f)", first, second);
    return FudosanPointName(bd, point) + xy;
}

// ---- grouping and the detail text ----

std::vector<DWORD> FudosanParcelPoints(TBCooNs* bd, const std::vector<long>& parcels) {
    // Collects the points of every record in each parcel's record set 1, in parcel order.
    // Duplicates are dropped, so a point shared by two parcels appears once, at its first
    // position. Records whose member cannot be read are skipped.
    std::vector<DWORD> pending;
    for (long parcel : parcels) {
        TNKp records(bd, parcel, 1, 1, 0, 0);
        const int n = records.Num_Record(1);
        for (int r = 1; r <= n; ++r) {
            DWORD point = 0;
            if (records.GetMember(1, r, 1, point) &&
                std::find(pending.begin(), pending.end(), point) == pending.end())
                pending.push_back(point);
        }
    }
    return pending;
}

// Takes pending by value and consumes it. The parts of the table from GetTblNo(6) (table 6 without
// a binder) are walked in table order, keeping only parts with program number 6. Each pending
// point found in a part's records moves into the result with that part's instrument and backsight,
// so a point is credited to the first such part listing it. Both loops stop once nothing is
// pending.
std::vector<FudosanSighted> GroupByRadialParts(TBCooNs* bd, std::vector<DWORD> pending) {
    std::vector<FudosanSighted> sighted;
    TUUDShe parts(bd);
    const int table = bd ? bd->GetTblNo(6) : 6;
    const int count = parts.NumPart_Tbl(table, 0);
    for (int i = 1; i <= count && !pending.empty(); ++i) {
        const DWORD part = parts.GetPartNo_Tbl(table, i, 0);
        if (parts.GetProNo(part) != 6) continue;
        TNKp records(bd, 6, static_cast<long>(part), 1, 0, 0);
        // Header record 0 holds the instrument point in member 1 and the backsight in member 2. A
        // read that fails leaves 0, which the detail text prints as unknown.
        DWORD instrument = 0, backsight = 0;
        records.GetMember(0, 1, 1, instrument);
        records.GetMember(0, 1, 2, backsight);
        const int n = records.Num_Record(1);
        for (int r = 1; r <= n && !pending.empty(); ++r) {
            DWORD point = 0;
            if (!records.GetMember(1, r, 1, point)) continue;
            // Scans backwards so erasing an entry does not skip the one after it.
            for (size_t j = pending.size(); j-- > 0;)
                if (pending[j] == point) {
                    sighted.push_back({point, instrument, backsight});
                    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(j));
                }
        }
    }
    // Points no radial part sights are kept, in their collected order, with a 0/0 pair.
    for (DWORD point : pending) sighted.push_back({point, 0, 0});
    return sighted;
}

// Writes the fixed header, then section 17 with one line per reference, then section 18 with the
// adjustment text and the detail. A reference line is the optional accuracy and a space, the point
// text, the optional stake after a space, and the remarks appended directly. Fields left empty add
// nothing.
std::string FudosanDetailText(TBCooNs* bd, const std::vector<FudosanReference>& references,
                              const std::string& adjustment, const std::vector<FudosanSighted>& sighted) {
    const char* const crlf = "\r\n";
    std::string t = "@I1A:土地,V2\r\n@I2A:\r\n@I3A:\r\n@I4A:\r\n@@@:17A\r\n@17A:";
    for (size_t i = 0; i < references.size(); ++i) {
        const FudosanReference& r = references[i];
        if (i > 0) t += crlf;
        if (r.accuracy) t += *r.accuracy + " ";
        t += FudosanPointText(bd, r.point);
        if (r.stake) t += " " + *r.stake;
        if (r.remarks) t += *r.remarks;
    }
    t += crlf;
    t += "@@@:18A\r\n@18A:" + adjustment + crlf + "@18A:";
    // Counts the points on the current detail line; a line holds at most three, comma-separated.
    int inLine = 0;
    for (size_t i = 0; i < sighted.size(); ++i) {
        const FudosanSighted& s = sighted[i];
        // A heading starts whenever the instrument/backsight pair differs from the previous entry.
        // Only consecutive entries share a heading, which matches the runs GroupByRadialParts
        // produces per part. Example: four points under one pair give the heading, a line with the
        // first three, then a line with the fourth.
        if (i == 0 || s.instrument != sighted[i - 1].instrument || s.backsight != sighted[i - 1].backsight) {
            // An unfinished line is closed before the next heading.
            if (inLine > 0) t += crlf;
            inLine = 0;
            t += "※器械点" + (s.instrument ? FudosanPointName(bd, s.instrument) : std::string("<不明>")) +
                 "---後視点" + (s.backsight ? FudosanPointName(bd, s.backsight) : std::string("<不明>")) +
                 "　〔放射〕" + crlf + "視準点" + crlf;
        }
        if (inLine > 0) t += ",";
        t += FudosanPointText(bd, s.point);
        if (++inLine == 3) {
            t += crlf;
            inLine = 0;
        }
    }
    // Closes the last partial line so the text always ends with CRLF.
    if (inLine > 0) t += crlf;
    return t;
}

// Replaces the file name's extension with .txt, or appends .txt when there is none. A dot inside
// the folder part is ignored, so "C:\a.b\out" gives "C:\a.b\out.txt" and "C:\x\r.ini" gives
// "C:\x\r.txt". A path already ending in .txt maps to itself.
std::string FudosanTextPath(const std::string& iniPath) {
    const size_t folder = win::FolderPart(iniPath).size();
    const size_t dot = iniPath.rfind('.');
    const bool hasExt = dot != std::string::npos && dot >= folder;
    return (hasExt ? iniPath.substr(0, dot) : iniPath) + ".txt";
}

// File name alone, which is what WriteFiles stores in the INI.
std::string FudosanTextName(const std::string& iniPath) {
    return std::string(win::FileNamePart(FudosanTextPath(iniPath)));
}

// ---- SelectPointDlg ----

DEFINE_RESPONSE_TABLE1(SelectPointDlg, TDialogX)
EV_COMMAND(IDOK, CmOk)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

SelectPointDlg::SelectPointDlg(owl::TWindow* parent, TBCooNs* bd)
    : TDialogX(parent, "OUTDLGT_LITE", &LandModule()), Bd(bd) {}

// OK stays disabled until a list selection exists. Item 111 gets the point prompt.
void SelectPointDlg::SetupWindow() {
    TDialogX::SetupWindow();
    Enable(*this, IDOK, false);
    SetWindowText(kCaption);
    ::SetDlgItemText(GetHandle(), 111, "測点を選択");
    SetItems();
}

// Lists every point from FindFirst/FindNext, stopping at 0, that passes CheckXY == 2. Item data
// holds the point id, so OK reads the id and never parses the text.
void SelectPointDlg::SetItems() {
    owl::TListBox* list = ListOf(*this, 108);
    if (!list) return;
    TZa za(Bd);
    for (DWORD p = za.FindFirst(); p != 0; p = za.FindNext(p)) {
        if (za.CheckXY(p) != 2) continue;
        const int at = list->AddString(FudosanListLine(Bd, p).c_str());
        list->SetItemData(at, static_cast<LPARAM>(p));
    }
}

// Keeps OK enabled only while something is selected, then hands the command on to the base dialog.
LRESULT SelectPointDlg::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    if (id == 108 && notifyCode == LBN_SELCHANGE) {
        owl::TListBox* list = ListOf(*this, 108);
        Enable(*this, IDOK, list && list->GetSelIndex() >= 0);
    }
    return TDialogX::EvCommand(id, hwndCtl, notifyCode);
}

void SelectPointDlg::CmOk() {
    const int at = ChosenItem(*this);
    if (at < 0) return;
    // ChosenItem has confirmed a list and a selection, so the list pointer is not null here.
    Result = static_cast<DWORD>(ListOf(*this, 108)->GetItemData(at));
    CloseWindow(IDOK);
}

void SelectPointDlg::CmCancel() { Destroy(IDCANCEL); }

// ---- SelectKakutiDlg ----

DEFINE_RESPONSE_TABLE1(SelectKakutiDlg, TDialogX)
EV_COMMAND(IDOK, CmOk)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

SelectKakutiDlg::SelectKakutiDlg(owl::TWindow* parent, TBCooNs* bd)
    : TDialogX(parent, "OUTDLGT_LITE", &LandModule()), Bd(bd) {}

void SelectKakutiDlg::SetupWindow() {
    TDialogX::SetupWindow();
    Enable(*this, IDOK, false);
    SetWindowText(kCaption);
    SetItems();
}

// Lists groups 1 to the bottom count that have a full name and a part of the kind computed from
// the binder's kind. Item data is the group number.
void SelectKakutiDlg::SetItems() {
    owl::TListBox* list = ListOf(*this, 108);
    if (!list || !Bd) return;
    TUGrpM groups(Bd);
    // The cast keeps only the low 16 bits of GetBtm.
    const int count = static_cast<uint16_t>(groups.GetBtm());
    char name[128];
    for (int g = 1; g <= count; ++g) {
        if (!groups.GetFullNm(g, name)) continue;
        if (!groups.GetPartNo_L(g, PRONO_KAKUTIATNCD(1, Bd->GetKind()))) continue;
        const int at = list->AddString(name);
        list->SetItemData(at, g);
    }
}

LRESULT SelectKakutiDlg::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    if (id == 108 && notifyCode == LBN_SELCHANGE) {
        owl::TListBox* list = ListOf(*this, 108);
        Enable(*this, IDOK, list && list->GetSelIndex() >= 0);
    }
    return TDialogX::EvCommand(id, hwndCtl, notifyCode);
}

void SelectKakutiDlg::CmOk() {
    const int at = ChosenItem(*this);
    if (at < 0) return;
    Result = static_cast<long>(ListOf(*this, 108)->GetItemData(at));
    CloseWindow(IDOK);
}

void SelectKakutiDlg::CmCancel() { Destroy(IDCANCEL); }

// Returns Result whatever Execute returned, so the caller's check on the value is what separates a
// choice from no choice.
DWORD ExecSelectPointDlg(owl::TWindow* parent, TBCooNs* bd) {
    SelectPointDlg dlg(parent, bd);
    dlg.Execute();
    return dlg.Result;
}

long ExecSelectKakutiDlg(owl::TWindow* parent, TBCooNs* bd) {
    SelectKakutiDlg dlg(parent, bd);
    dlg.Execute();
    return dlg.Result;
}

// ---- Out_Fudosan_Dlg ----

DEFINE_RESPONSE_TABLE1(Out_Fudosan_Dlg, TDialogX)
EV_COMMAND(301, CmAddPoint)
EV_COMMAND(302, CmDeletePoints)
EV_COMMAND(304, CmAddParcel)
EV_COMMAND(305, CmDeleteParcels)
EV_COMMAND(IDOK, CmOk)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

// TextPath and TextName are derived once from IniPath. A null iniPath becomes an empty path.
Out_Fudosan_Dlg::Out_Fudosan_Dlg(owl::TWindow* note, const char* iniPath, TBCooNs* bd)
    : TDialogX(note, "OUTDLG_FUDOSAN", &LandModule()),
      IniPath(iniPath ? iniPath : ""),
      TextPath(FudosanTextPath(IniPath)),
      TextName(FudosanTextName(IniPath)),
      Bd(bd) {}

// Show(-1) asks for no current reference, blanking the point fields; Enable then sets the controls
// to match the empty lists.
void Out_Fudosan_Dlg::SetupWindow() {
    TDialogX::SetupWindow();
    SetWindowText(kCaption);
    for (int id = 102; id <= 105; ++id) ::SendDlgItemMessage(GetHandle(), id, EM_LIMITTEXT, 256, 0);
    Show(-1);
    Enable();
}

// Returns early when k is already current, so a repeated selection change does not reload the
// fields over the user's typing. An index outside References_ blanks all four fields.
void Out_Fudosan_Dlg::Show(int k) {
    if (k == Current) return;
    Current = k;
    const FudosanReference* r = k >= 0 && static_cast<size_t>(k) < References_.size()
                                    ? &References_[static_cast<size_t>(k)]
                                    : nullptr;
    ::SetDlgItemText(GetHandle(), 106, r && r->point ? FudosanListLine(Bd, r->point).c_str() : "");
    ::SetDlgItemText(GetHandle(), 102, r && r->accuracy ? r->accuracy->c_str() : "");
    ::SetDlgItemText(GetHandle(), 103, r && r->stake ? r->stake->c_str() : "");
    ::SetDlgItemText(GetHandle(), 104, r && r->remarks ? r->remarks->c_str() : "");
}

// The supplementary edits are enabled only while a reference is current. Delete buttons follow the
// selection, and each list is disabled while empty.
void Out_Fudosan_Dlg::Enable() {
    const bool current = Current >= 0 && static_cast<size_t>(Current) < References_.size();
    // The scope operator reaches the namespace helper, which the member Enable hides.
    for (int id : {102, 103, 104}) ::Enable(*this, id, current);
    owl::TListBox* points = ListOf(*this, 303);
    owl::TListBox* parcels = ListOf(*this, 306);
    ::Enable(*this, 302, points && points->GetSelCount() > 0);
    ::Enable(*this, 305, parcels && parcels->GetSelCount() > 0);
    ::Enable(*this, 303, points && points->GetCount() > 0);
    ::Enable(*this, 306, parcels && parcels->GetCount() > 0);
}

// Stores an edit into the current reference when focus leaves it. Empty text becomes no value, so
// the detail text omits the field. Id 102 maps to accuracy, 103 to stake, and any other id to
// remarks.
void Out_Fudosan_Dlg::StoreEdit(int id) {
    if (Current < 0 || static_cast<size_t>(Current) >= References_.size()) return;
    FudosanReference& r = References_[static_cast<size_t>(Current)];
    const std::string text = ItemText(*this, id);
    std::optional<std::string> value;
    if (!text.empty()) value = text;
    (id == 102 ? r.accuracy : id == 103 ? r.stake : r.remarks) = value;
}

// A point already referenced, or no choice (0), adds nothing. The new reference is appended to
// both References_ and list 303, so list positions match vector positions, and then it becomes
// current.
void Out_Fudosan_Dlg::CmAddPoint() {
    const DWORD point = ExecSelectPointDlg(this, Bd);
    if (point != 0 && std::none_of(References_.begin(), References_.end(),
                                   [point](const FudosanReference& r) { return r.point == point; })) {
        References_.push_back({point, {}, {}, {}});
        if (owl::TListBox* list = ListOf(*this, 303)) list->AddString(FudosanListLine(Bd, point).c_str());
        Show(static_cast<int>(References_.size()) - 1);
    }
    Enable();
}

// Deletes from the highest selected index down so lower indexes stay valid in both the list and
// References_. Current is clamped to the new last index, so deleting every reference leaves -1 and
// blank fields. Example: with three references, current 2, and entries 1 and 2 deleted, k becomes
// 0.
void Out_Fudosan_Dlg::CmDeletePoints() {
    owl::TListBox* list = ListOf(*this, 303);
    if (!list) return;
    std::vector<int> selected = list->GetSelIndexes();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        list->DeleteString(*it);
        if (static_cast<size_t>(*it) < References_.size()) References_.erase(References_.begin() + *it);
    }
    int k = Current;
    if (k >= static_cast<int>(References_.size())) k = static_cast<int>(References_.size()) - 1;
    Current = -2;  // shown again, whatever it was
    Show(k);
    Enable();
}

// Accepts only non-negative group numbers. A group already in the list, compared by item data, is
// not added twice. Its name is read again for the list text.
void Out_Fudosan_Dlg::CmAddParcel() {
    const long parcel = ExecSelectKakutiDlg(this, Bd);
    owl::TListBox* list = ListOf(*this, 306);
    if (parcel >= 0 && list) {
        bool listed = false;
        for (int i = 0; i < list->GetCount(); ++i) listed = listed || list->GetItemData(i) == parcel;
        if (!listed) {
            char name[128] = {};
            TUGrpM(Bd).GetFullNm(static_cast<int>(parcel), name);
            list->SetItemData(list->AddString(name), parcel);
        }
    }
    Enable();
}

void Out_Fudosan_Dlg::CmDeleteParcels() {
    if (owl::TListBox* list = ListOf(*this, 306)) {
        std::vector<int> selected = list->GetSelIndexes();
        // Reverse order keeps the remaining selected indexes valid while deleting.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) list->DeleteString(*it);
    }
    Enable();
}

LRESULT Out_Fudosan_Dlg::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    if (id == 303 && notifyCode == LBN_SELCHANGE) {
        // In this extended-selection list the caret item, not the selection, is the reference
        // shown. An empty list shows none.
        if (owl::TListBox* list = ListOf(*this, 303)) Show(list->GetCount() ? list->GetCaretIndex() : -1);
        Enable();
    } else if (id == 306 && notifyCode == LBN_SELCHANGE) {
        Enable();
    } else if ((id == 102 || id == 103 || id == 104) && notifyCode == EN_KILLFOCUS) {
        StoreEdit(static_cast<int>(id));
    }
    return TDialogX::EvCommand(id, hwndCtl, notifyCode);
}

// Refuses when the text name cannot be stored in the INI. The existing INI is loaded; a missing
// file is accepted, but any other load error aborts. The detail-file key is set, and the four
// image and sketch keys are emptied.
bool Out_Fudosan_Dlg::WriteFiles(const std::string& text) {
    // The exchange INI keeps its other content: the keys are set in what it
    // holds now (a missing file is a new one).
    struct Key {
        const char *section, *key, *value;
    } const keys[] = {{"交換情報", "詳細データ", TextName.c_str()},
                      {"交換情報", "画像データ", ""},
                      {"交換情報", "素図データ", ""},
                      {"画像情報", "画像フォルダ", ""},
                      {"素図情報", "素図フォルダ", ""}};
    if (!win::Profile::IsStorableText(TextName)) return false;
    const std::filesystem::path iniFile = win::ProfilePath(IniPath);
    win::Profile ini;
    DWORD error = 0;
    if (!ini.Load(iniFile, &error) && error != ERROR_FILE_NOT_FOUND) return false;
    for (const Key& k : keys) ini.Set(k.section, k.key, k.value);
    const std::string iniBytes = ini.Bytes();
    // Both files are written whole beside their targets before either takes
    // the place of the previous report, so a write that fails leaves the
    // previous text and INI as they were.
    win::AtomicFileWriter textOut(TextPath);
    win::AtomicFileWriter iniOut(iniFile.string());
    // Short-circuit order: both writes must succeed before any commit. The text is committed
    // before the INI.
    return textOut.Write(text.data(), text.size()) && iniOut.Write(iniBytes.data(), iniBytes.size()) &&
           textOut.Commit() && iniOut.Commit();
}

// Each read-only target gets its own message box, so both may be named.
void Out_Fudosan_Dlg::CmOk() {
    // A read-only target is named, and nothing is written then: the text
    // alone, without the INI naming it, would be no report.
    bool readOnly = false;
    for (const std::string* path : {&IniPath, &TextPath})
        if (IsReadOnly(*path)) {
            DLGX_MESSAGEBOX(GetHandle(), kCannotWrite, kCaption, MB_OK | MB_ICONEXCLAMATION);
            readOnly = true;
        }
    if (readOnly) return;
    std::vector<long> parcels;
    if (owl::TListBox* list = ListOf(*this, 306))
        for (int i = 0; i < list->GetCount(); ++i) parcels.push_back(static_cast<long>(list->GetItemData(i)));
    std::vector<DWORD> pending = FudosanParcelPoints(Bd, parcels);
    std::vector<FudosanSighted> sighted;
    // Without any parcel points, the part walk is skipped and the detail section stays empty.
    if (!pending.empty()) sighted = GroupByRadialParts(Bd, std::move(pending));
    const std::string text = FudosanDetailText(Bd, References_, ItemText(*this, 105), sighted);
    // On failure the dialog stays open, so the user can retry or cancel.
    if (!WriteFiles(text)) {
        DLGX_MESSAGEBOX(GetHandle(), kCannotWrite, kCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CloseWindow(IDOK);
}

void Out_Fudosan_Dlg::CmCancel() { Destroy(IDCANCEL); }

// Returns true only when the dialog closed with OK, which CmOk does only after both files were
// written.
bool ExecOutFudosanDlg(owl::TWindow* note, const char* iniPath, TBCooNs* bd) {
    const std::string ini = iniPath ? iniPath : "";
    const HWND owner = note ? note->GetHandle() : nullptr;
    // An INI named *.txt would be its own detail text: the INI writes would
    // spoil the text.
    if (ini.empty() || SameName(ini, FudosanTextPath(ini))) {
        DLGX_MESSAGEBOX(owner,
                        "出力先のファイルが詳細データのファイル（.txt）と同じです。\n"
                        "拡張子が .txt 以外のファイルを指定して下さい。",
                        kCaption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (Exists(FudosanTextPath(ini))) {
        std::string text =
            "本コマンドは、出力指定したファイルと同名別拡張子（."
            "txt）のファイルを同時作成します。\n\n指定の出力"
            "先に %s は既に存在します。\n上書きしますか？";
        // The literal always contains %s, so find succeeds here.
        text.replace(text.find("%s"), 2, FudosanTextName(ini));
        if (DLGX_MESSAGEBOX(owner, text.c_str(), "名前を付けて保存", MB_OKCANCEL | MB_ICONEXCLAMATION) !=
            IDOK)
            return false;
    }
    // The dialog is a temporary run modally, and its result decides the return value.
    return Out_Fudosan_Dlg(note, ini.c_str(), bd).Execute() == IDOK;
}
