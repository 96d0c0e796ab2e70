// PtAttr2's dialogs. JokenDlg edits a copy of the settings and hands it back
// only on OK; the size and digit entries are checked against their ranges when
// an edit loses the focus and again on OK, where an out-of-range entry keeps
// the previous value. KakuninDlg answers 6 (draw) or 7 (skip).
#include "ptattr/PtAttr2Dlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmdcursor/cmdinf.h"
#include "markpicker/markpicker.h"
#include "owl/module.h"
#include "ptattr/attrcommon.h"

namespace {

// Scales dialog units with integer division, 3/2 across and 13/8 down: the Joken width 267 becomes
// 400 and the height 162 becomes 263.
int Dx(int du) { return du * 3 / 2; }
int Dy(int du) { return du * 13 / 8; }

// Builds one control template with a scaled position and size, the given style and the given text
// limit.
owl::TControlTemplate Ctl(owl::TCtlKind kind, int id, const char* text, int x, int y, int w, int h,
                          DWORD style = 0, int limit = 0) {
    return {kind, id, text, Dx(x), Dy(y), Dx(w), Dy(h), style, limit, ""};
}

// The template names "Joken" and "Kakunin" are the names JokenDlg and KakuninDlg pass to TDialogX.
const owl::TResources kResources("PtAttr2", [](owl::TResources& r) {
    using K = owl::TCtlKind;
    owl::TDialogTemplate joken;
    joken.name = "Joken";
    joken.caption = "作画条件設定";
    joken.w = Dx(267);
    joken.h = Dy(162);
    // Radio buttons 504 and 505 map to BAFlag 1 and 2 as 503 + BAFlag. Radio buttons 600 to 607
    // surround the mark button 402, and the index of the checked one becomes HKFlag.
    joken.controls = {
        Ctl(K::CheckBox, 404, "作画確認", 8, 6, 60, 10),
        Ctl(K::CheckBox, 405, "文字付", 8, 20, 40, 10),
        Ctl(K::Edit, 406, "", 52, 19, 40, 12),
        Ctl(K::Edit, 407, "", 96, 19, 40, 12),
        Ctl(K::GroupBox, 503, "文字付の位置", 140, 2, 120, 28),
        Ctl(K::RadioButton, 504, "座標値の前", 146, 14, 55, 10, WS_GROUP),
        Ctl(K::RadioButton, 505, "座標値の後", 204, 14, 52, 10),
        Ctl(K::Static, -1, "表示桁  小数第    位", 8, 38, 100, 10),
        Ctl(K::Edit, 304, "", 62, 36, 14, 12),
        Ctl(K::Static, -1, "文字の高さ(mm)", 8, 54, 60, 10),
        Ctl(K::Edit, 300, "", 72, 52, 30, 12),
        Ctl(K::Static, -1, "フォント", 8, 70, 40, 10),
        Ctl(K::ComboBox, 303, "", 52, 68, 90, 80),
        Ctl(K::Static, -1, "レイヤ", 8, 86, 40, 10),
        Ctl(K::ComboBox, 301, "", 52, 84, 60, 100),
        Ctl(K::Static, 302, "", 120, 84, 22, 16, WS_BORDER),
        Ctl(K::CheckBox, 400, "ﾌﾟﾛｯﾄﾏｰｸ配置", 150, 38, 80, 10),
        Ctl(K::Static, -1, "大きさ(mm)", 150, 54, 45, 10),
        Ctl(K::Edit, 401, "", 198, 52, 30, 12),
        Ctl(K::OwnerDrawButton, 402, "", 196, 80, 26, 26),
        Ctl(K::RadioButton, 600, "rm", 226, 88, 24, 10, WS_GROUP),
        Ctl(K::RadioButton, 601, "rd", 226, 108, 24, 10),
        Ctl(K::RadioButton, 602, "md", 197, 108, 24, 10),
        Ctl(K::RadioButton, 603, "ld", 168, 108, 24, 10),
        Ctl(K::RadioButton, 604, "lm", 168, 88, 24, 10),
        Ctl(K::RadioButton, 605, "lu", 168, 68, 24, 10),
        Ctl(K::RadioButton, 606, "mu", 197, 68, 24, 10),
        Ctl(K::RadioButton, 607, "ru", 226, 68, 24, 10),
        Ctl(K::DefButton, IDOK, "&Ok", 60, 140, 45, 16),
        Ctl(K::Button, IDCANCEL, "&Cancel", 112, 140, 45, 16),
        Ctl(K::Button, 9, "&HELP", 164, 140, 45, 16),
    };
    r.Dialog(joken);

    owl::TDialogTemplate kakunin;
    kakunin.name = "Kakunin";
    kakunin.caption = "作画の確認";
    kakunin.w = Dx(115);
    kakunin.h = Dy(85);
    // The Yes and No buttons carry IDs 6 and 7, which the dialog ends with and PointInfoLoop
    // compares against 6.
    kakunin.controls = {
        Ctl(K::Static, -1, "この点情報を作画しますか。", 8, 8, 100, 10),
        Ctl(K::Static, -1, "X:", 10, 26, 12, 10),
        Ctl(K::Static, 700, "", 24, 26, 80, 10),
        Ctl(K::Static, -1, "Y:", 10, 40, 12, 10),
        Ctl(K::Static, 701, "", 24, 40, 80, 10),
        Ctl(K::DefButton, 6, "&Yes", 10, 62, 45, 16),
        Ctl(K::Button, 7, "&No", 60, 62, 45, 16),
    };
    r.Dialog(kakunin);
});

// Pushed by the JokenDlg constructor and popped by its destructor.
constexpr long kHelpContext = 0x13B78;

std::string OneDecimal(double v) { return ptattr::FormatFixed(v, 0, 1); }

// The buffer holds size characters including the terminator, so size 2 reads at most one digit. A
// null window or a non-positive count gives an empty string.
std::string EditText(owl::TWindow* w, int size) {
    std::string buf(static_cast<size_t>(size), '\0');
    const int n = w ? w->GetWindowText(buf.data(), size) : 0;
    buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buf;
}

// The range is inclusive at both ends. A NaN from atof fails both comparisons and counts as out of
// range.
bool InSizeRange(double v) { return v >= 0.2 && v <= 10.0; }

// False for a null window or a child that is not a TCheckBox. In OWL a TRadioButton derives from
// TCheckBox, so radio buttons are read and set here too.
bool Checked(owl::TWindow* w) {
    auto* box = dynamic_cast<owl::TCheckBox*>(w);
    return box && box->IsChecked();
}

void SetChecked(owl::TWindow* w, bool on) {
    if (auto* box = dynamic_cast<owl::TCheckBox*>(w)) box->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

// Created on first call and shared by both dialogs from then on.
owl::TModule& PtAttr2Module() {
    static owl::TModule module("PtAttr2", false);
    return module;
}

// ---- JokenDlg ----

DEFINE_RESPONSE_TABLE1(JokenDlg, TDialogX)
EV_COMMAND(IDOK, CmOk)
EV_COMMAND(IDCANCEL, CmCancel)
EV_COMMAND(9, CmHelp)
EV_WM_DRAWITEM
EV_MESSAGE(PMLIST_CHOSEN, EvMarkChosen)
EV_MESSAGE(PMLIST_DISMISSED, EvMarkDismissed)
END_RESPONSE_TABLE

JokenDlg::JokenDlg(owl::TWindow* parent, PointInfoSettings* settings, CMDINF* inf)
    : TDialogX(parent, "Joken", &PtAttr2Module()), caller_(settings), inf_(inf) {
    // Without settings the copy keeps its defaults. Only digits, text size, color and layer are
    // brought into range here; a NaN size fails the >= test and becomes 0.2.
    if (settings) copy_ = *settings;
    if (copy_.Keta < 0) copy_.Keta = 0;
    if (copy_.Keta > 4) copy_.Keta = 4;
    if (!(copy_.StrSize >= 0.2)) copy_.StrSize = 0.2;
    if (copy_.StrSize > 10.0) copy_.StrSize = 10.0;
    copy_.Color = ptattr::ClampColor(copy_.Color);
    copy_.Layer = ptattr::ClampLayer(copy_.Layer);
    // The edits get text limits of 2, 6, 6, 10 and 10. The check boxes, radio buttons and mark
    // button keep no pointers and are found later by ChildWithId.
    keta_ = new owl::TEdit(this, 304, 2);
    size_ = new owl::TEdit(this, 300, 6);
    mark_size_ = new owl::TEdit(this, 401, 6);
    xlabel_ = new owl::TEdit(this, 406, 10);
    ylabel_ = new owl::TEdit(this, 407, 10);
    layers_ = new owl::TComboBox(this, 301);
    font_list_ = new owl::TComboBox(this, 303);
    for (int id : {404, 405, 400}) new owl::TCheckBox(this, id);
    for (int id : {504, 505}) new owl::TRadioButton(this, id);
    for (int id = 600; id <= 607; ++id) new owl::TRadioButton(this, id);
    new owl::TButton(this, 402);
    if (inf_) inf_->HelpPush(kHelpContext, nullptr);
    // Eight font names, each in a 128-byte buffer that the destructor frees.
    for (int i = 0; i < 8; ++i) {
        fonts_[i] = new char[128];
        ptattr::GetFontName(i, fonts_[i]);
    }
}

JokenDlg::~JokenDlg() {
    // The window is destroyed before the mark list, help and font buffers are released.
    Destroy();
    DeleteList();
    if (inf_) inf_->HelpPop();
    for (char*& f : fonts_) {
        delete[] f;
        f = nullptr;
    }
}

void JokenDlg::DeleteList() {
    // Can be called more than once. Clearing usable_ makes the mark button do nothing once the
    // list is gone.
    if (!list_) return;
    list_->Destroy();
    delete list_;
    list_ = nullptr;
    usable_ = false;
}

void JokenDlg::ShowLabels(bool show) {
    // The label edits, both position radio buttons and their group box are shown or hidden
    // together.
    for (int id : {406, 407, 504, 505, 503})
        if (owl::TWindow* w = ChildWithId(id)) w->Show(show ? SW_SHOW : SW_HIDE);
}

void JokenDlg::ShowSize(int id, double v) {
    if (owl::TWindow* w = ChildWithId(id)) w->SetWindowText(OneDecimal(v).c_str());
}

void JokenDlg::ShowKeta() {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%1d", static_cast<int>(copy_.Keta));
    keta_->SetWindowText(buf);
}

void JokenDlg::SetupWindow() {
    TDialogX::SetupWindow();
    const std::string file = ptattr::PlotMarkFile();
    // The list is opened at the mark code, number + 15, and is hidden at once when it loaded.
    list_ = new TPlotMarkList(this, file.c_str(), 0, 0, 6, 6, 2, static_cast<uint8_t>(copy_.PmkCode + 15));
    usable_ = list_->IsOK() != 0;
    if (usable_) list_->ShowWindow(0);

    SetChecked(ChildWithId(404), copy_.QSw != 0);
    SetChecked(ChildWithId(400), copy_.PmkSw != 0);
    SetChecked(ChildWithId(405), copy_.MjFlag != 0);
    // A BAFlag other than 1 or 2 leaves both radio buttons unchecked, and CmOk then keeps that
    // BAFlag.
    if (copy_.BAFlag == 1 || copy_.BAFlag == 2) SetChecked(ChildWithId(503 + copy_.BAFlag), true);
    xlabel_->SetWindowText(copy_.XMonji);
    ylabel_->SetWindowText(copy_.YMonji);
    if (!copy_.MjFlag) ShowLabels(false);

    static const char* const kLayers[16] = {"レイヤ１",   "レイヤ２",   "レイヤ３",   "レイヤ４",
                                            "レイヤ５",   "レイヤ６",   "レイヤ７",   "レイヤ８",
                                            "レイヤ９",   "レイヤ１０", "レイヤ１１", "レイヤ１２",
                                            "レイヤ１３", "レイヤ１４", "レイヤ１５", "レイヤ１６"};
    for (int i = 0; i < 16; ++i) layers_->InsertString(kLayers[i], i);
    // Layer is 1-based and the list index 0-based; ClampLayer in the constructor keeps the
    // selection in range.
    layers_->SetSelIndex(copy_.Layer - 1);
    for (int i = 0; i < 8; ++i) font_list_->InsertString(fonts_[i], i);
    font_list_->SetSelIndex(copy_.Font);

    ShowSize(300, copy_.StrSize);
    ShowSize(401, copy_.PmkSize);
    ShowKeta();
    // An HKFlag outside 0..7 leaves every position unchecked, so CmOk keeps the old value.
    if (copy_.HKFlag >= 0 && copy_.HKFlag <= 7) SetChecked(ChildWithId(600 + copy_.HKFlag), true);

    if (owl::TWindow* frame = ChildWithId(302)) {
        // Over the frame, 2 pixels inside each edge, one pixel less again.
        const owl::TRect f(frame->Attr.X, frame->Attr.Y, frame->Attr.X + frame->Attr.W,
                           frame->Attr.Y + frame->Attr.H);
        const owl::TRect r(f.left + 2, f.top + 2, f.right - 2 - 1, f.bottom - 2 - 1);
        // The color window is given the address of copy_.Color, so whatever it stores reaches the
        // caller only through CmOk's copy.
        colwin_ = new ptattr::COLWIN(this, &copy_.Color, 32, r);
        colwin_->Create();
    }
}

LRESULT JokenDlg::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    if (hwndCtl) {
        if ((id == 300 || id == 401 || id == 304) && notifyCode == EN_SETFOCUS) {
            // Posted rather than sent, so the whole text is selected after the edit has finished
            // taking the focus.
            if (owl::TWindow* w = ChildWithId(static_cast<int>(id))) w->PostMessage(EM_SETSEL, 0, 0x7FFF0000);
        } else if ((id == 300 || id == 401) && notifyCode == EN_KILLFOCUS) {
            // An out-of-range entry puts the kept value back: typing 12 over a size of 2.5 shows
            // 2.5 again.
            double& field = id == 300 ? copy_.StrSize : copy_.PmkSize;
            const double v = std::atof(EditText(ChildWithId(static_cast<int>(id)), 6).c_str());
            if (InSizeRange(v)) field = v;
            ShowSize(static_cast<int>(id), field);
        } else if (id == 304 && notifyCode == EN_KILLFOCUS) {
            // Here an empty entry reads as 0 and sets Keta to 0, whereas CmOk ignores an empty
            // entry.
            const long v = std::atol(EditText(keta_, 2).c_str());
            if (v >= 0 && v <= 4) copy_.Keta = static_cast<int16_t>(v);
            ShowKeta();
        } else if (id == 402 && notifyCode == BN_CLICKED) {
            // The list is shown only when it was created and loaded.
            if (usable_ && list_) list_->ShowWindow(1);
        } else if (id == 405 && notifyCode == BN_CLICKED) {
            // MjFlag is updated at once so the label controls appear or vanish with the check box.
            copy_.MjFlag = Checked(ChildWithId(405)) ? 1 : 0;
            ShowLabels(copy_.MjFlag != 0);
        }
    }
    // Every command is passed on, so the response table's OK, Cancel and Help handlers still run.
    return TDialogX::EvCommand(id, hwndCtl, notifyCode);
}

void JokenDlg::EvDrawItem(UINT ctrlId, DRAWITEMSTRUCT& draw) {
    // Every owner-drawn item is drawn as the mark button; only 402 is owner-drawn in the template.
    ptattr::DrawMarkButton(draw, list_, static_cast<uint8_t>(copy_.PmkCode + 15));
    owl::TWindow::EvDrawItem(ctrlId, draw);
}

LRESULT JokenDlg::EvMarkChosen(WPARAM, LPARAM) {
    if (list_) {
        list_->ShowWindow(0);
        uint8_t code = 0;
        list_->GetPlotMarkCode(&code);
        // The list code goes back to a number by subtracting 15 in eight bits, so code 10 becomes
        // 251.
        copy_.PmkCode = static_cast<uint8_t>(code - 15);
    }
    if (owl::TWindow* b = ChildWithId(402)) b->Invalidate(false);
    return 0;
}

LRESULT JokenDlg::EvMarkDismissed(WPARAM, LPARAM) {
    if (list_) list_->ShowWindow(0);
    return 0;
}

void JokenDlg::CmOk() {
    copy_.QSw = Checked(ChildWithId(404)) ? 1 : 0;
    copy_.MjFlag = Checked(ChildWithId(405)) ? 1 : 0;
    copy_.PmkSw = Checked(ChildWithId(400)) ? 1 : 0;
    // The entries as they stand, under the same ranges as when an edit loses
    // the focus: an entry out of range keeps the previous value.
    const double size = std::atof(EditText(size_, 10).c_str());
    if (InSizeRange(size)) copy_.StrSize = size;
    const double mark = std::atof(EditText(mark_size_, 10).c_str());
    if (InSizeRange(mark)) copy_.PmkSize = mark;
    const std::string keta = EditText(keta_, 10);
    const long k = std::atol(keta.c_str());
    // An empty digit entry, or one outside 0..4, keeps the previous Keta.
    if (!keta.empty() && k >= 0 && k <= 4) copy_.Keta = static_cast<int16_t>(k);
    // With neither radio button checked, BAFlag stays as it was.
    if (Checked(ChildWithId(504))) copy_.BAFlag = 1;
    if (Checked(ChildWithId(505))) copy_.BAFlag = 2;
    // An empty label edit keeps the previous label.
    const std::string xl = EditText(xlabel_, 64), yl = EditText(ylabel_, 64);
    if (!xl.empty()) ptattr::StoreLabel(copy_.XMonji, sizeof copy_.XMonji, xl);
    if (!yl.empty()) ptattr::StoreLabel(copy_.YMonji, sizeof copy_.YMonji, yl);
    // The first checked position wins; with none checked, HKFlag is unchanged.
    for (int i = 0; i < 8; ++i)
        if (Checked(ChildWithId(600 + i))) {
            copy_.HKFlag = i;
            break;
        }
    // Layer goes back to 1-based, and a combo box with no selection keeps the old value.
    if (layers_->GetSelIndex() >= 0) copy_.Layer = static_cast<uint8_t>(layers_->GetSelIndex() + 1);
    if (font_list_->GetSelIndex() >= 0) copy_.Font = static_cast<uint8_t>(font_list_->GetSelIndex());
    // Only OK writes to the caller's record; CmCancel leaves it untouched.
    if (caller_) *caller_ = copy_;
    // The mark list is removed before the dialog window goes.
    DeleteList();
    Destroy(IDOK);
}

void JokenDlg::CmCancel() {
    DeleteList();
    Destroy(IDCANCEL);
}

void JokenDlg::CmHelp() {
    if (inf_) inf_->HelpOpen();
}

// ---- KakuninDlg ----

DEFINE_RESPONSE_TABLE1(KakuninDlg, TDialogX)
EV_COMMAND(6, CmYes)
EV_COMMAND(7, CmNo)
END_RESPONSE_TABLE

KakuninDlg::KakuninDlg(owl::TWindow* parent, const PT& rounded, PointInfoSettings settings)
    : TDialogX(parent, "Kakunin", &PtAttr2Module()), point_(rounded), settings_(settings) {}

void KakuninDlg::SetupWindow() {
    TDialogX::SetupWindow();
    // The confirmation shows the rounded point with Keta decimals, a negative Keta counting as
    // zero.
    const int k = settings_.Keta < 0 ? 0 : settings_.Keta;
    if (owl::TWindow* w = ChildWithId(700)) w->SetWindowText(ptattr::FormatFixed(point_.x, 0, k).c_str());
    if (owl::TWindow* w = ChildWithId(701)) w->SetWindowText(ptattr::FormatFixed(point_.y, 0, k).c_str());
    // The focus goes to Yes, so Enter draws the point.
    if (owl::TWindow* w = ChildWithId(6)) w->SetFocus();
}

// These IDs become Execute's result.
void KakuninDlg::CmYes() { Destroy(6); }
void KakuninDlg::CmNo() { Destroy(7); }
