// The land note's searches (a part by some text of its name, the next such
// part, a parcel by some text of its number, a standard document through the
// register search) and the copies of the binder's class tables to and from
// the standard binder.
#include "landnote/searches.h"

#include <cstring>
#include <string>
#include <vector>

#include "binderdata.h"
#include "hostenv/hostenv.h"
#include "landnote/tochinote.h"
#include "lotsearch.h"
#include "notefw/helpscope.h"
#include "owl/control.h"
#include "owl/module.h"
#include "partmenus.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

using owl::DlgUnitsX;
using owl::DlgUnitsY;
using K = owl::TCtlKind;

// Takes its position and size in dialog units and converts each through DlgUnitsX or DlgUnitsY.
// The remaining template fields are left at zero or empty.
owl::TControlTemplate Ctl(K kind, int id, const char* text, int x, int y, int w, int h, DWORD style = 0) {
    return {kind, id, text, DlgUnitsX(x), DlgUnitsY(y), DlgUnitsX(w), DlgUnitsY(h), style, 0, {}};
}

// Registers the two dialog templates the classes below load, also under the "landnote" module.
const owl::TResources kResources("landnote", [](owl::TResources& r) {
    owl::TDialogTemplate search;
    search.name = "SEARCHNAMEDLG";
    search.caption = "パートの検索";
    search.w = DlgUnitsX(180);
    search.h = DlgUnitsY(62);
    // The edit control 100 is the one TSearchNameDlg reads and writes. Buttons 1 and 2 carry the
    // standard IDOK and IDCANCEL values, so they end the dialog without handlers of their own.
    search.controls = {Ctl(K::Static, -1, "サーチする名前を入力して下さい。", 8, 7, 164, 10),
                       Ctl(K::Edit, 100, "", 8, 20, 164, 12, WS_TABSTOP | ES_AUTOHSCROLL),
                       Ctl(K::DefButton, 1, "OK", 36, 40, 50, 14, WS_TABSTOP),
                       Ctl(K::Button, 2, "ｷｬﾝｾﾙ", 94, 40, 50, 14, WS_TABSTOP)};
    r.Dialog(search);
    owl::TDialogTemplate kubun;
    kubun.name = "SELKUBUNDLG";
    kubun.caption = "標準バインダーへコピーするデータの選択";
    kubun.w = DlgUnitsX(214);
    kubun.h = DlgUnitsY(112);
    // Check boxes 100 to 102 match the `box` field of kClasses. Button 200 is the copy command,
    // and SetupWindow fills its text. Static 300 is the status line CmCopy rewrites.
    kubun.controls = {Ctl(K::GroupBox, -1, "コピーするパート", 7, 5, 90, 62),
                      Ctl(K::CheckBox, 100, "点区分", 15, 18, 75, 12, WS_TABSTOP),
                      Ctl(K::CheckBox, 101, "現況区分", 15, 33, 75, 12, WS_TABSTOP),
                      Ctl(K::CheckBox, 102, "精度区分", 15, 48, 75, 12, WS_TABSTOP),
                      Ctl(K::Button, 200, "", 104, 10, 103, 26, WS_TABSTOP | BS_MULTILINE),
                      Ctl(K::Button, 2, "&CANCEL", 104, 42, 103, 14, WS_TABSTOP),
                      Ctl(K::Static, 300, "", 7, 74, 200, 30)};
    r.Dialog(kubun);
});

// The class tables: check box, table number, program, menu and the text
// shown while it is copied.
struct ClassTable {
    int box, table, program, menu;
    const char* copying;
};
// Entry i goes with Parts[i] of TCopyKubunDlg and with check box 100+i. The first two classes live
// under the same menu 6.
constexpr ClassTable kClasses[3] = {{100, 123, 73, 6, "点区分をコピーしています。"},
                                    {101, 124, 74, 6, "現況区分をコピーしています。"},
                                    {102, 125, 76, 2, "精度区分をコピーしています。"}};

// Replaces only the first "%s" with `text` taken literally, so a '%' in the text is not read as a
// format. `format` must contain "%s`; otherwise find returns npos and replace throws
// std::out_of_range.
std::string WithText(const char* format, const std::string& text) {
    std::string s = format;
    s.replace(s.find("%s"), 2, text);
    return s;
}

// Whether `pattern` occurs in `text` starting at a character start (the
// empty pattern occurs in every text).
bool Contains(const std::string& text, const char* pattern) {
    return sjis::Find(text, pattern) != std::string::npos;
}

}  // namespace

// ---- TSearchNameDlg ----

TSearchNameDlg::TSearchNameDlg(owl::TWindow* parent, char* pattern, const char* caption)
    : owl::TDialog(parent, "SearchNameDlg", &LandModule()),
      Pattern(pattern),
      Caption(caption ? caption : "") {}

// The given caption overrides the template's caption only when it is non-empty. The pattern buffer
// is then pushed into the field, so the last search text shows again.
void TSearchNameDlg::SetupWindow() {
    owl::TDialog::SetupWindow();
    if (!Caption.empty()) SetWindowText(Caption.c_str());
    TransferData(owl::tdSetData);
}

// Does nothing without a pattern buffer or a window handle. Only tdSetData (buffer into field) and
// tdGetData (field into buffer) act; any other direction returns at once.
size_t TSearchNameDlg::TransferData(owl::TTransferDirection direction) {
    if (!Pattern || !GetHandle()) return 0;
    if (direction == owl::tdSetData) {
        ::SetDlgItemText(GetHandle(), 100, Pattern);
        return 0;
    }
    if (direction != owl::tdGetData) return 0;
    const HWND h = ::GetDlgItem(GetHandle(), 100);
    const int n = h ? ::GetWindowTextLength(h) : 0;
    // Sized to the field length plus a zero, so an empty field yields an empty string.
    std::vector<char> text(static_cast<size_t>(n) + 1, '\0');
    if (n > 0) ::GetDlgItemText(GetHandle(), 100, text.data(), n + 1);
    // The field holds 39 bytes and the terminator; a longer entry is cut at
    // a character boundary.
    const std::string cut = sjis::Cut(text.data(), TochiNote::PatternSize - 1);
    // Copies the terminator too, so Pattern must hold at least PatternSize bytes.
    std::memcpy(Pattern, cut.c_str(), cut.size() + 1);
    return 0;
}

// ---- the searches ----

void TochiNote::SearchBelowCursor(TMSheet* sheet, TSheetData* source, const char* pattern) {
    if (!sheet || !source) return;
    const int rows = source->GetRowCount();
    // A cell text is read whole into a sized buffer.
    std::vector<char> text(1024);
    for (int r = sheet->GetCell().row + 1; r < rows; ++r) {
        const CELL cell{static_cast<int16_t>(r), 0};
        // A failed read then leaves an empty text, which the next line skips.
        text[0] = '\0';
        source->GetCellText(&cell, text.data(), static_cast<int>(text.size()));
        // Empty cells never match, even with an empty pattern. An empty pattern therefore finds
        // the next non-empty row.
        if (text[0] == '\0' || !Contains(text.data(), pattern)) continue;
        sheet->MoveCellTo(cell, true, true);
        sheet->SetFocus();
        // The message quotes the whole cell text, not the pattern.
        SetMessage(WithText("%sを発見！", text.data()).c_str());
        return;
    }
    ErrorMessage(WithText("%sが見つかりません。", pattern).c_str());
}

// Works only on the parts tab. The dialog edits PartPattern in place, and the search runs only
// when the dialog ends with OK.
void TochiNote::CmSearchPart() {
    if (GetSelTabKind() != LANDTAB_PARTS) {
        ErrorMessage("既存シートに切り替えて下さい。");
        return;
    }
    if (TSearchNameDlg(this, PartPattern, "ﾊﾟｰﾄのｻｰﾁ").Execute() != IDOK) return;
    SearchBelowCursor(PartSheet, Parts, PartPattern);
}

// Reuses PartPattern without asking. Because the cursor sits on the previous hit, the search
// resumes below it.
void TochiNote::CmSearchNextPart() {
    if (GetSelTabKind() != LANDTAB_PARTS) {
        ErrorMessage("既存シートに切り替えて下さい。");
        return;
    }
    SearchBelowCursor(PartSheet, Parts, PartPattern);
}

// Keeps its own buffer, ParcelPattern, so part and parcel searches remember separate texts.
void TochiNote::CmSearchParcel() {
    if (GetSelTabKind() != LANDTAB_PARCELS) {
        ErrorMessage("画地既存シートに切り替えて下さい。");
        return;
    }
    if (TSearchNameDlg(this, ParcelPattern, "地番のｻｰﾁ").Execute() != IDOK) return;
    SearchBelowCursor(ParcelSheet, Parcels, ParcelPattern);
}

void TochiNote::CmSearchDocument() {
    CELL cell{0, 0};
    int found;
    {
        // The block ends the RegSerch object before the document is opened below.
        RegSerch search(this, 3);
        found = search.Serch_Go(&cell);
    }
    if (!found) return;
    // Whatever column the search reported, the document is opened from column 0 of the found row.
    cell.col = 0;
    Documents->ExecOlvik(this, 272, &cell);
}

// ---- class copies ----

TCopyKubunDlg::TCopyKubunDlg(owl::TWindow* parent, TBCooNs* bd, bool toStandard)
    : TDialogX(parent, "SelKubunDlg", &LandModule()), Bd(bd), ToStandard(toStandard) {
    // For each class, takes the part number of the first element in its menu whose program number
    // matches. Parts[i] stays as it started when the menu is absent, no element matches, or `bd`
    // is null. The loop relies on Parts starting at zero.
    XMenuPart menus(bd);
    for (int i = 0; i < 3; ++i) {
        const WORD index = XMENUSEARCHINDEX(kClasses[i].menu);
        if (index == 0xFFFF || !bd) continue;
        const int n = menus.GetElmCnt(index);
        for (int k = 0; k < n && Parts[i] == 0; ++k)
            if (menus.GetProgramNo(index, k) == kClasses[i].program) Parts[i] = menus.GetPartNo(index, k);
    }
}

void TCopyKubunDlg::SetupWindow() {
    TDialogX::SetupWindow();
    SetWindowText(ToStandard ? "標準バインダーへコピーするデータの選択"
                             : "標準バインダーからコピーするデータの選択");
    for (int i = 0; i < 3; ++i) {
        // When copying to the standard binder, a class is offered only if its part was found. When
        // copying from it, every class starts checked and enabled.
        const bool on = !ToStandard || Parts[i] != 0;
        ::CheckDlgButton(GetHandle(), kClasses[i].box, on ? BST_CHECKED : BST_UNCHECKED);
        if (HWND h = ::GetDlgItem(GetHandle(), kClasses[i].box)) ::EnableWindow(h, on ? TRUE : FALSE);
    }
    ::SetDlgItemText(GetHandle(), 200,
                     ToStandard ? "マークしたデータを    \n標準バインダーへコピー"
                                : "マークしたデータを    \n標準バインダーからコピー");
    ::SetDlgItemText(GetHandle(), 300, "コピーするデータにチェックマークをつけて下さい。");
}

// Shows the wait cursor while each checked class is copied in table order, writing its status text
// first. Copying from the standard binder takes a still-missing part number from the class's
// table. Ending with 1 is what the two wrappers below count as success.
void TCopyKubunDlg::CmCopy() {
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    for (int i = 0; i < 3; ++i) {
        if (::IsDlgButtonChecked(GetHandle(), kClasses[i].box) != BST_CHECKED) continue;
        if (ToStandard) {
            ::SetDlgItemText(GetHandle(), 300, kClasses[i].copying);
            KPCPYTOSTDBINDER(Parts[i], Bd);
        } else {
            if (Parts[i] == 0) Parts[i] = TCooNTb(Bd, kClasses[i].table).GetPartNo();
            ::SetDlgItemText(GetHandle(), 300, kClasses[i].copying);
            KPCPYFROMSTDBINDER(Parts[i], Bd);
        }
    }
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    CloseWindow(1);
}

// Ends with IDCANCEL, so Execute does not return 1 and the wrappers report false.
void TCopyKubunDlg::CmCancel() { Destroy(IDCANCEL); }

DEFINE_RESPONSE_TABLE1(TCopyKubunDlg, TDialogX)
EV_COMMAND(200, CmCopy)
EV_COMMAND(IDCANCEL, CmCancel)
END_RESPONSE_TABLE;

// The help scope stays alive for as long as the dialog runs. Returns true only when the copy
// button closed it.
bool CopyClassesToStandardBinder(owl::TWindow* window, TBCooNs* bd) {
    THelpScope help(51463);
    return TCopyKubunDlg(window, bd, true).Execute() == 1;
}

bool CopyClassesFromStandardBinder(owl::TWindow* window, TBCooNs* bd) {
    THelpScope help(51465);
    return TCopyKubunDlg(window, bd, false).Execute() == 1;
}
