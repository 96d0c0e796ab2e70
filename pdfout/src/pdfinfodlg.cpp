// The PDF name settings dialog PdfInfo_Dlg (resource "PDFINFO") and its export
// PDFINFODLG: the template, where the file goes (online folder, fixed folder,
// ask every time), the fixed folder with a folder browser. Nothing is written
// to the settings file until every check of the input has passed.
#include "PdfInfoDlg.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "PdfOut.h"
#include "notefw/online.h"
#include "owl/control.h"
#include "owl/module.h"
#include "panelbase.h"
#include "win/profile.h"
#include "win/sjis.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

// Caption of the dialog and of every message box it shows, both the input refusals and the save
// failure.
constexpr const char* kCaption = "ダイレクトPDF設定";
// Shown in static 111 only when PdfOnlineFolder reports that it added the adjustment subfolder to
// the online folder.
constexpr const char* kSignedNote = "※ 申請フォルダは署名または申請済";
// Text of the read-only edit 109; it describes the tokens MakePdfFileName replaces: $N$ for the
// document name and $C$ or $1C$..$4C$ for the running number.
constexpr const char* kHelp =
    "$N$ を記入すると図面名または文書名を挿入します\r\n$C$ を記入すると1からの空番を挿入します\r\n$C$ は "
    "$2C$ "
    "の様に桁指定でき、例では２桁固定になります\r\n桁指定は４桁まで可能で、省略時は最大４桁で表現します\r\n\r"
    "\n"
    "　　例）$N$-$2C$ ⇒ 作成される名称 地積測量図-01.PDF";

// Dialog units to pixels (the template's font gives about 3/2 across, 13/8 down).
int Dx(int du) { return du * 3 / 2; }
// Integer division truncates, so the dialog height Dy(198) is 2574/8 = 321 pixels and the width
// Dx(278) is 417.
int Dy(int du) { return du * 13 / 8; }

// Registers the "PDFINFO" template under the module name "PdfOut" at static initialisation, so it
// exists before any PdfInfo_Dlg asks OwnModule for it.
const owl::TResources kResources("PdfOut", [](owl::TResources& r) {
    using K = owl::TCtlKind;
    owl::TDialogTemplate t;
    t.name = "PDFINFO";
    t.caption = kCaption;
    t.w = Dx(278);
    t.h = Dy(198);
    // These ids are the ones SetupWindow, Choice, EnableControls and EvCommand use, so a changed
    // id must change there too. The text limits 256 and 260 of edits 101 and 106 match the TEdit
    // limits in the constructor. WS_GROUP on 102 starts the radio group 102–104.
    t.controls = {
        {K::GroupBox, -1, "作成ファイル名指定", Dx(7), Dy(5), Dx(264), Dy(100)},
        {K::Static, -1, "名称ヘッダ", Dx(14), Dy(19), Dx(40), Dy(8)},
        {K::Edit, 101, "", Dx(56), Dy(17), Dx(110), Dy(12), WS_TABSTOP | WS_BORDER, 256},
        {K::Button, 108, "初期値1", Dx(170), Dy(16), Dx(45), Dy(14), WS_TABSTOP},
        {K::Button, 110, "初期値2", Dx(219), Dy(16), Dx(45), Dy(14), WS_TABSTOP},
        {K::Edit, 109, kHelp, Dx(14), Dy(34), Dx(250), Dy(66), ES_READONLY | ES_MULTILINE | WS_BORDER},
        {K::GroupBox, -1, "登録先", Dx(7), Dy(108), Dx(264), Dy(64)},
        {K::RadioButton, 102, "オンライン申請フォルダ", Dx(14), Dy(119), Dx(90), Dy(10),
         WS_TABSTOP | WS_GROUP},
        {K::RadioButton, 103, "固定フォルダ", Dx(14), Dy(134), Dx(90), Dy(10)},
        {K::RadioButton, 104, "常に指示", Dx(14), Dy(158), Dx(90), Dy(10)},
        {K::Edit, 105, "", Dx(106), Dy(118), Dx(158), Dy(12), ES_READONLY | WS_BORDER},
        {K::Edit, 106, "", Dx(106), Dy(133), Dx(120), Dy(12), WS_TABSTOP | WS_BORDER, 260},
        {K::Button, 107, "参照...", Dx(229), Dy(132), Dx(35), Dy(14), WS_TABSTOP},
        {K::Static, 111, "", Dx(106), Dy(147), Dx(158), Dy(8)},
        {K::DefButton, IDOK, "OK", Dx(160), Dy(177), Dx(50), Dy(14), WS_TABSTOP},
        {K::Button, IDCANCEL, "ｷｬﾝｾﾙ", Dx(218), Dy(177), Dx(50), Dy(14), WS_TABSTOP},
    };
    r.Dialog(t);
});

// A function-local static, built on first use, so the dialog and both of its edits share one
// module object.
owl::TModule& OwnModule() {
    static owl::TModule module("PdfOut", false);
    return module;
}

// A null window gives an empty string. The buffer holds the text length plus the terminator, and
// it is then cut to the count GetWindowText returns, which drops the trailing zero.
std::string WindowText(owl::TWindow* w) {
    if (!w) return {};
    std::string text(static_cast<size_t>(w->GetWindowTextLength()) + 1, '\0');
    text.resize(static_cast<size_t>(w->GetWindowText(text.data(), static_cast<int>(text.size()))));
    return text;
}

// At most 255 characters, as the dialog reads its edits, without splitting a
// double-byte character.
std::string Field(owl::TWindow* w) { return sjis::Cut(WindowText(w), 255); }

// The last byte must start a character of its own. In Shift-JIS a double-byte character can have
// '\\' as its second byte, and that byte is not a separator.
bool EndsWithSeparator(const std::string& s) {
    return !s.empty() && s.back() == '\\' && sjis::IsCharStart(s, s.size() - 1);
}

// Writes the settings' three keys in one write of the settings file, so that
// a write that fails leaves the old settings whole; every other line of the
// file, comments included, is kept as it was.
bool WriteMakeName(const std::string& ini, const std::string& chek, const std::string& head,
                   const std::string& hold) {
    // A value the profile cannot store rejects the whole write before the file is read or touched.
    for (const std::string* value : {&chek, &head, &hold})
        if (!win::Profile::IsStorableText(*value)) return false;
    const std::filesystem::path file = win::ProfilePath(ini);
    win::Profile settings;
    DWORD error = 0;
    // A missing file is allowed and the three keys become its only content. Any other load error
    // stops the save, so an unreadable file is not replaced by one that holds only these keys.
    if (!settings.Load(file, &error) && error != ERROR_FILE_NOT_FOUND) return false;
    settings.Set("MAKENAME", "CHEK", chek);
    settings.Set("MAKENAME", "HEAD", head);
    settings.Set("MAKENAME", "HOLD", hold);
    return settings.Save(file);
}

}  // namespace

// Only IDOK goes through the response table. Every other command id reaches the EvCommand override
// below.
DEFINE_RESPONSE_TABLE1(PdfInfo_Dlg, TDialogX)
EV_COMMAND(IDOK, CmOk)
END_RESPONSE_TABLE

PdfInfo_Dlg::PdfInfo_Dlg(owl::TWindow* parent, int kind)
    : TDialogX(parent, "PDFINFO", &OwnModule()), kind_(static_cast<unsigned char>(kind)) {
    // The settings are read once, here; the controls get them later, in SetupWindow.
    iniPath_ = GetPdfIniPath(kind);
    const PdfSettings s = ReadPdfSettings(kind);
    template_ = s.head;
    fixedFolder_ = s.hold;
    choice_ = static_cast<unsigned char>(s.chek);
    templateEdit_ = new owl::TEdit(this, 101, 256, &OwnModule());
    folderEdit_ = new owl::TEdit(this, 106, 260, &OwnModule());
}

void PdfInfo_Dlg::SetupWindow() {
    TDialogX::SetupWindow();
    templateEdit_->SetText(template_.c_str());
    bool adjusted = false;
    const std::string online = PdfOnlineFolder(kind_, &adjusted);
    if (owl::TWindow* w = ChildWithId(105)) w->SetWindowText(online.c_str());
    if (owl::TWindow* w = ChildWithId(111)) w->SetWindowText(adjusted ? kSignedNote : "");
    folderEdit_->SetText(fixedFolder_.c_str());
    // choice_ 0, 1 or 2 selects radio 102, 103 or 104. Any larger stored value, for example 7, is
    // shown as 104, "always ask".
    const int radio = 102 + (choice_ <= 2 ? choice_ : 2);
    ::CheckDlgButton(GetHandle(), radio, BST_CHECKED);
    // Runs after the radio is checked, so that the enabled controls match the stored choice.
    EnableControls();
}

// When no radio is checked the result is 2, the same as "always ask".
int PdfInfo_Dlg::Choice() const {
    if (::IsDlgButtonChecked(GetHandle(), 102) == BST_CHECKED) return 0;
    if (::IsDlgButtonChecked(GetHandle(), 103) == BST_CHECKED) return 1;
    return 2;
}

// With "always ask" the template, its presets and the help are disabled. The online folder field
// is enabled only for choice 0, and the fixed folder and its browse button only for choice 1.
void PdfInfo_Dlg::EnableControls() {
    const int choice = Choice();
    auto enable = [&](int id, bool on) {
        if (HWND h = GetDlgItem(id)) ::EnableWindow(h, on);
    };
    for (int id : {101, 108, 109, 110}) enable(id, choice != 2);
    enable(105, choice == 0);
    enable(106, choice == 1);
    enable(107, choice == 1);
}

void PdfInfo_Dlg::BrowseFolder() {
    // The stand-in shell has no item lists of special folders, so the
    // browser is rooted at the top (the drives) by a null root.
    char display[MAX_PATH] = "";
    BROWSEINFO bi{};
    bi.hwndOwner = GetHandle();
    bi.pidlRoot = nullptr;
    bi.pszDisplayName = display;
    bi.lpszTitle = "フォルダを選択して下さい";
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_STATUSTEXT;
    LPITEMIDLIST item = ::SHBrowseForFolder(&bi);
    // A cancelled browser returns null, and the fixed folder stays unchanged.
    if (!item) return;
    char path[MAX_PATH] = "";
    // An item without a file-system path, or with an empty one, is ignored. The item is freed
    // either way.
    if (::SHGetPathFromIDList(item, path) && path[0]) {
        fixedFolder_ = path;
        // The separator is added here because SaveSettings refuses a folder that does not end in
        // '\\'.
        if (!EndsWithSeparator(fixedFolder_)) fixedFolder_ += '\\';
        folderEdit_->SetText(fixedFolder_.c_str());
    }
    ::CoTaskMemFree(item);
}

// Returns false so that callers can write `return Refuse(...)` from a bool check.
bool PdfInfo_Dlg::Refuse(const char* text) {
    DLGX_MESSAGEBOX(GetHandle(), text, kCaption, MB_OK);
    return false;
}

bool PdfInfo_Dlg::SaveSettings() {
    const int choice = Choice();
    const std::string head = Field(templateEdit_);
    const std::string hold = Field(folderEdit_);
    if (head.empty()) return Refuse("ファイル名称ヘッダが指定されていません。");
    // A length of at least 3 makes hold[1] and hold[2] safe to read below. "C:" stops here, while
    // "D:\\PDF\\" passes every check and "D:\\PDF" fails only the separator check.
    if (hold.size() <= 2) return Refuse("固定フォルダ出力先にはドライブも含めて入力してください。");
    if (hold[1] != ':' || hold[2] != '\\')
        return Refuse("固定フォルダ出力先にはネットワークパスまたは相対パス指定できません。");
    if (!EndsWithSeparator(hold))
        return Refuse("固定フォルダ出力先が正しくありません。\n文字列最後の\\を確認ください。");
    // The members are updated only after the write succeeds, so a failed save leaves the dialog as
    // it was loaded.
    if (!WriteMakeName(iniPath_, std::to_string(choice), head, hold)) {
        const std::string text = "設定を保存できませんでした。\n\n保存先：" + iniPath_;
        DLGX_MESSAGEBOX(GetHandle(), text.c_str(), kCaption, MB_OK | MB_ICONSTOP);
        return false;
    }
    choice_ = static_cast<unsigned char>(choice);
    template_ = head;
    fixedFolder_ = hold;
    return true;
}

// saved_ is set only after the settings were written. The base CmOk, which closes the dialog, is
// not reached on any refusal.
void PdfInfo_Dlg::CmOk() {
    if (!SaveSettings()) return;
    saved_ = true;
    TDialogX::CmOk();
}

// Each id is still passed on to the base handler after it is handled here.
LRESULT PdfInfo_Dlg::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    switch (id) {
        case 102:
        case 103:
        case 104:
            EnableControls();
            break;
        case 107:
            BrowseFolder();
            break;
        case 108:
            // The presets only replace the edit text; nothing is saved until OK.
            templateEdit_->SetText("$N$");
            break;
        case 110:
            templateEdit_->SetText("$N$-$C$");
            break;
        default:
            break;
    }
    return TDialogX::EvCommand(id, hwndCtl, notifyCode);
}

// Returns 1 only when OK closed the dialog after a successful save. Cancel, a refusal followed by
// cancel, and any exception all give 0, and no exception crosses the C boundary.
extern "C" int PDFINFODLG(unsigned char kind, owl::TWindow* parent) {
    try {
        PdfInfo_Dlg dlg(parent, kind);
        const int result = dlg.Execute();
        return result == IDOK && dlg.Saved() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
