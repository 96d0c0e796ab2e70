// PtAttr's settings dialog and choice dialog. SetAttrDlg works on a copy whose
// plot-mark number is the mark list's code (number + 15); OK and Cancel both
// hand the copy back, and the number is restored when the dialog goes. Labels
// and the font index change the module's values at once.
#include "ptattr/SetAttrDlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "markpicker/markpicker.h"
#include "owl/module.h"
#include "ptattr/attrcommon.h"
#include "win/user.h"

namespace {

// The same unit scaling as PtAttr2's dialogs: 275 across becomes 412 and 187 down becomes 303.
int Dx(int du) { return du * 3 / 2; }
int Dy(int du) { return du * 13 / 8; }

owl::TControlTemplate Ctl(owl::TCtlKind kind, int id, const char* text, int x, int y, int w, int h,
                          DWORD style = 0) {
    return {kind, id, text, Dx(x), Dy(y), Dx(w), Dy(h), style, 0, ""};
}

// The template names "SetAttrDlg" and "SelectFuncDlg" are the ones the two dialog constructors
// pass to TDialogX.
const owl::TResources kResources("PtAttr", [](owl::TResources& r) {
    using K = owl::TCtlKind;
    owl::TDialogTemplate set;
    set.name = "SetAttrDlg";
    set.caption = "座標属性描画";
    set.w = Dx(275);
    set.h = Dy(187);
    // Check boxes 100 to 105 match NoSw, NameSw, XSw, YSw, ZSw and PmkSw in that order. Label
    // edits 200 to 202 are the X, Y and Z switch IDs plus 98. Radio buttons 300 and 301 are 299 +
    // BAFlag, and 400 to 407 give HKFlag.
    set.controls = {
        Ctl(K::CheckBox, 100, "座標番号を配置", 8, 6, 80, 10),
        Ctl(K::CheckBox, 101, "座標名称を配置", 8, 20, 80, 10),
        Ctl(K::CheckBox, 102, "X 座標値を配置", 8, 34, 80, 10),
        Ctl(K::CheckBox, 103, "Y 座標値を配置", 8, 48, 80, 10),
        Ctl(K::CheckBox, 104, "Z 座標値を配置", 8, 62, 80, 10),
        Ctl(K::CheckBox, 108, "文字付", 96, 6, 40, 10),
        Ctl(K::Edit, 200, "", 96, 33, 40, 12),
        Ctl(K::Edit, 201, "", 96, 47, 40, 12),
        Ctl(K::Edit, 202, "", 96, 61, 40, 12),
        Ctl(K::GroupBox, 203, "文字付の位置", 144, 2, 124, 28),
        Ctl(K::RadioButton, 300, "座標値の前", 150, 14, 55, 10, WS_GROUP),
        Ctl(K::RadioButton, 301, "座標値の後", 208, 14, 55, 10),
        Ctl(K::Static, -1, "表示桁  小数第    位", 8, 80, 100, 10),
        Ctl(K::Edit, 130, "", 62, 78, 14, 12),
        Ctl(K::Static, -1, "文字の高さ(mm)", 8, 96, 60, 10),
        Ctl(K::Edit, 106, "", 72, 94, 30, 12),
        Ctl(K::Static, -1, "フォント", 8, 112, 40, 10),
        Ctl(K::ComboBox, 112, "", 52, 110, 90, 80),
        Ctl(K::ComboBox, 110, "", 8, 130, 60, 100),
        Ctl(K::Static, 111, "", 76, 130, 22, 16, WS_BORDER),
        Ctl(K::CheckBox, 105, "ﾌﾟﾛｯﾄﾏｰｸ配置", 150, 40, 80, 10),
        Ctl(K::Static, -1, "大きさ(mm)", 150, 56, 45, 10),
        Ctl(K::Edit, 107, "", 198, 54, 30, 12),
        Ctl(K::OwnerDrawButton, 109, "", 196, 88, 26, 26),
        Ctl(K::RadioButton, 400, "rm", 226, 96, 24, 10, WS_GROUP),
        Ctl(K::RadioButton, 401, "rd", 226, 116, 24, 10),
        Ctl(K::RadioButton, 402, "md", 197, 116, 24, 10),
        Ctl(K::RadioButton, 403, "ld", 168, 116, 24, 10),
        Ctl(K::RadioButton, 404, "lm", 168, 96, 24, 10),
        Ctl(K::RadioButton, 405, "lu", 168, 76, 24, 10),
        Ctl(K::RadioButton, 406, "mu", 197, 76, 24, 10),
        Ctl(K::RadioButton, 407, "ru", 226, 76, 24, 10),
        Ctl(K::DefButton, IDOK, "&Ok", 70, 164, 50, 16),
        Ctl(K::Button, IDCANCEL, "&Cancel", 140, 164, 50, 16),
    };
    r.Dialog(set);

    owl::TDialogTemplate select;
    select.name = "SelectFuncDlg";
    select.caption = "座標点送信処理";
    select.w = Dx(106);
    select.h = Dy(93);
    // Choice buttons 120 to 122 give choices 1 to 3 as ID minus 119.
    select.controls = {
        Ctl(K::Button, 120, "", 18, 6, 70, 16),
        Ctl(K::Button, 121, "", 18, 26, 70, 16),
        Ctl(K::Button, 122, "", 18, 46, 70, 16),
        Ctl(K::Button, IDCANCEL, "&Cancel", 18, 70, 70, 16),
    };
    r.Dialog(select);
});

// Shared by every SetAttrDlg. The constructor resets it, showing the list sets it, and a chosen or
// dismissed mark clears it, so the list cannot be shown twice while open.
bool g_list_shown = false;

// The buffer holds size characters including the terminator, and a null window or a non-positive
// count gives an empty string.
std::string EditText(owl::TWindow* w, int size) {
    std::string buf(static_cast<size_t>(size), '\0');
    const int n = w ? w->GetWindowText(buf.data(), size) : 0;
    buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buf;
}

bool Checked(owl::TWindow* w) {
    auto* box = dynamic_cast<owl::TCheckBox*>(w);
    return box && box->IsChecked();
}

void SetChecked(owl::TWindow* w, bool on) {
    if (auto* box = dynamic_cast<owl::TCheckBox*>(w)) box->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
}

// Values below 0.2, or NaN, become 0.2 and values above 10 become 10: 0 gives 0.2 and 12.5 gives
// 10.
double Clamp(double v) {
    if (!(v >= 0.2)) return 0.2;
    return v > 10.0 ? 10.0 : v;
}

}  // namespace

bool SetAttrDlg::ListShown() { return g_list_shown; }

DEFINE_RESPONSE_TABLE1(SetAttrDlg, TDialogX)
EV_COMMAND(IDOK, CmOk)
EV_COMMAND(IDCANCEL, CmCancel)
EV_WM_DRAWITEM
EV_MESSAGE(PMLIST_CHOSEN, EvMarkChosen)
EV_MESSAGE(PMLIST_DISMISSED, EvMarkDismissed)
END_RESPONSE_TABLE

SetAttrDlg::SetAttrDlg(owl::TWindow* parent, AttrSettings* settings, owl::TModule* module)
    : TDialogX(parent, "SetAttrDlg", module), caller_(settings) {
    if (settings) copy_ = *settings;
    // From here on the copy holds the list's code, so number 3 becomes 18; the destructor takes
    // the 15 off the caller's record again.
    copy_.PmkCode = static_cast<uint16_t>(copy_.PmkCode + 15);
    if (copy_.KETA < 0) copy_.KETA = 0;
    if (copy_.KETA > 4) copy_.KETA = 4;
    copy_.StrSize = Clamp(copy_.StrSize);
    copy_.PmkSize = Clamp(copy_.PmkSize);
    // The unsigned comparison sends negative values to 7 as well: -1 becomes 7, and so does 9.
    if (static_cast<uint32_t>(copy_.HKFlag) > 7) copy_.HKFlag = 7;
    copy_.Color = ptattr::ClampColor(copy_.Color);
    copy_.Layer = ptattr::ClampLayer(copy_.Layer);
    g_list_shown = false;
    // Only the combo boxes are kept as members; every other control is found later by ChildWithId.
    new owl::TEdit(this, 130, 2);
    new owl::TEdit(this, 106, 6);
    new owl::TEdit(this, 107, 6);
    for (int id : {200, 201, 202}) new owl::TEdit(this, id, 10);
    for (int id = 100; id <= 105; ++id) new owl::TCheckBox(this, id);
    new owl::TCheckBox(this, 108);
    for (int id : {300, 301}) new owl::TRadioButton(this, id);
    for (int id = 400; id <= 407; ++id) new owl::TRadioButton(this, id);
    new owl::TButton(this, 109);
    layers_ = new owl::TComboBox(this, 110);
    font_list_ = new owl::TComboBox(this, 112);
    for (int i = 0; i < 8; ++i) {
        fonts_[i] = new char[128];
        ptattr::GetFontName(i, fonts_[i]);
    }
}

SetAttrDlg::~SetAttrDlg() {
    Destroy();
    // The caller's record holds the plot-mark number again; a dialog that
    // never handed its copy back leaves the record as it was.
    if (caller_ && handed_back_) caller_->PmkCode = static_cast<uint16_t>(caller_->PmkCode - 15);
    if (list_) {
        list_->Destroy();
        delete list_;
        list_ = nullptr;
    }
    for (char*& f : fonts_) {
        delete[] f;
        f = nullptr;
    }
}

void SetAttrDlg::ShowItem(int id, bool show) {
    if (owl::TWindow* w = ChildWithId(id)) w->Show(show ? SW_SHOW : SW_HIDE);
}

void SetAttrDlg::ShowLabelControls() {
    const bool on = copy_.MjFlag != 0;
    ShowItem(200, on && copy_.XSw);
    ShowItem(201, on && copy_.YSw);
    ShowItem(202, on && copy_.ZSw);
    for (int id : {300, 301, 203}) ShowItem(id, on);
}

void SetAttrDlg::ShowSize(int id, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%4.1f", v);
    if (owl::TWindow* w = ChildWithId(id)) w->SetWindowText(buf);
}

void SetAttrDlg::ShowKeta() {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%1d", static_cast<int>(copy_.KETA));
    if (owl::TWindow* w = ChildWithId(130)) w->SetWindowText(buf);
}

void SetAttrDlg::SetupWindow() {
    TDialogX::SetupWindow();
    // Moves the dialog to its parent's top-left corner while keeping its own size.
    if (owl::TWindow* p = Parent()) {
        const owl::TRect pr = p->GetWindowRect();
        const owl::TRect me = GetWindowRect();
        MoveWindow(pr.left, pr.top, me.Width(), me.Height());
    }
    const int height = GetWindowRect().Height();
    // The list's position depends on whether the screen is at least 500 pixels high, and its last
    // size argument is one tenth of the dialog's height.
    const bool tall = GetSystemMetrics(SM_CYSCREEN) >= 500;
    const std::string file = ptattr::PlotMarkFile();
    list_ = new TPlotMarkList(this, file.c_str(), tall ? 61 : 53, tall ? 55 : 57, 6, 6,
                              static_cast<uint16_t>(height / 10), static_cast<uint8_t>(copy_.PmkCode));

    // With no coordinate switched on, the label option is turned off before the controls are
    // shown.
    if (!copy_.XSw && !copy_.YSw && !copy_.ZSw) copy_.MjFlag = 0;
    ShowLabelControls();
    const int32_t sw[6] = {copy_.NoSw, copy_.NameSw, copy_.XSw, copy_.YSw, copy_.ZSw, copy_.PmkSw};
    for (int i = 0; i < 6; ++i) SetChecked(ChildWithId(100 + i), sw[i] != 0);
    // The constructor has kept HKFlag within 0..7, so one position is always checked here.
    SetChecked(ChildWithId(400 + copy_.HKFlag), true);
    SetChecked(ChildWithId(108), copy_.MjFlag != 0);
    if (copy_.BAFlag == 1 || copy_.BAFlag == 2) SetChecked(ChildWithId(299 + copy_.BAFlag), true);

    ShowKeta();
    ShowSize(106, copy_.StrSize);
    ShowSize(107, copy_.PmkSize);
    const char* labels[3] = {copy_.XMonji, copy_.YMonji, copy_.ZMonji};
    for (int i = 0; i < 3; ++i)
        if (owl::TWindow* w = ChildWithId(200 + i)) w->SetWindowText(labels[i] ? labels[i] : "");

    static const char* const kLayers[16] = {"レイヤ１",   "レイヤ２",   "レイヤ３",   "レイヤ４",
                                            "レイヤ５",   "レイヤ６",   "レイヤ７",   "レイヤ８",
                                            "レイヤ９",   "レイヤ１０", "レイヤ１１", "レイヤ１２",
                                            "レイヤ１３", "レイヤ１４", "レイヤ１５", "レイヤ１６"};
    for (int i = 0; i < 16; ++i) layers_->AddString(kLayers[i]);
    layers_->SetSelIndex(copy_.Layer - 1);
    for (int i = 0; i < 8; ++i) font_list_->AddString(fonts_[i]);
    // The font selection comes from the module state rather than from the copy.
    font_list_->SetSelIndex(PtAttrState().font);

    if (owl::TWindow* frame = ChildWithId(111)) {
        const owl::TRect f(frame->Attr.X, frame->Attr.Y, frame->Attr.X + frame->Attr.W,
                           frame->Attr.Y + frame->Attr.H);
        // The color window writes through the address of copy_.Color; its rectangle lies 2 pixels
        // inside the frame's top-left and 3 inside its bottom-right.
        colwin_ = new ptattr::COLWIN(this, &copy_.Color, 32,
                                     owl::TRect(f.left + 2, f.top + 2, f.right - 3, f.bottom - 3));
        colwin_->Create();
    }
}

LRESULT SetAttrDlg::EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) {
    if (hwndCtl) {
        // The X, Y and Z switches are flipped in the copy and the check box is set to match. The
        // matching label edit is ID + 98, so 103 shows or hides 201.
        if (id >= 102 && id <= 104 && notifyCode == BN_CLICKED) {
            int32_t& sw = id == 102 ? copy_.XSw : (id == 103 ? copy_.YSw : copy_.ZSw);
            sw = sw ? 0 : 1;
            SetChecked(ChildWithId(static_cast<int>(id)), sw != 0);
            ShowItem(static_cast<int>(id) + 98, sw && copy_.MjFlag);
        } else if (id == 108 && notifyCode == BN_CLICKED) {
            copy_.MjFlag = copy_.MjFlag ? 0 : 1;
            SetChecked(ChildWithId(108), copy_.MjFlag != 0);
            ShowLabelControls();
        } else if ((id == 300 || id == 301) && notifyCode == BN_CLICKED) {
            // The label position is taken on the click, whereas JokenDlg reads it only on OK.
            copy_.BAFlag = id == 300 ? 1 : 2;
        } else if ((id == 106 || id == 107) && notifyCode == EN_KILLFOCUS) {
            double& field = id == 106 ? copy_.StrSize : copy_.PmkSize;
            // Reads with a 21-character buffer though the edits hold 6; an out-of-range entry
            // shows the kept value again.
            const double v = std::atof(EditText(ChildWithId(static_cast<int>(id)), 21).c_str());
            if (v >= 0.2 && v <= 10.0) field = v;
            ShowSize(static_cast<int>(id), field);
        } else if (id == 130 && notifyCode == EN_KILLFOCUS) {
            // An empty entry reads as 0 and sets KETA to 0.
            const long v = std::atol(EditText(ChildWithId(130), 21).c_str());
            if (v >= 0 && v <= 4) copy_.KETA = static_cast<int32_t>(v);
            ShowKeta();
        } else if (id >= 200 && id <= 202 && notifyCode == EN_KILLFOCUS) {
            // Labels go straight into the module's state when an edit loses the focus, so Cancel
            // does not undo them.
            PtAttrModule& m = PtAttrState();
            char* buf = id == 200 ? m.XMonji : (id == 201 ? m.YMonji : m.ZMonji);
            ptattr::StoreLabel(buf, sizeof m.XMonji, EditText(ChildWithId(static_cast<int>(id)), 64));
        } else if (id == 110 && notifyCode == CBN_SELCHANGE) {
            // Layer is stored 1-based in the copy as soon as the selection changes.
            if (layers_->GetSelIndex() >= 0) copy_.Layer = static_cast<uint8_t>(layers_->GetSelIndex() + 1);
        } else if (id == 112 && notifyCode == CBN_SELCHANGE) {
            // The font index also goes to the module's state at once, not into the copy.
            if (font_list_->GetSelIndex() >= 0)
                PtAttrState().font = static_cast<uint8_t>(font_list_->GetSelIndex());
        } else if (id == 109 && notifyCode == BN_CLICKED) {
            // The mark list is shown only while the flag says it is not already shown.
            if (!g_list_shown && list_) {
                list_->ShowWindow(1);
                g_list_shown = true;
            }
        }
    }
    return TDialogX::EvCommand(id, hwndCtl, notifyCode);
}

void SetAttrDlg::EvDrawItem(UINT ctrlId, DRAWITEMSTRUCT& draw) {
    // Only the mark button is drawn as a mark, from the code the copy holds.
    if (ctrlId == 109) ptattr::DrawMarkButton(draw, list_, static_cast<uint8_t>(copy_.PmkCode));
    owl::TWindow::EvDrawItem(ctrlId, draw);
}

LRESULT SetAttrDlg::EvMarkChosen(WPARAM, LPARAM) {
    if (list_) {
        list_->ShowWindow(0);
        uint8_t code = 0;
        list_->GetPlotMarkCode(&code);
        // The code is stored as the list gives it; the destructor turns it back into a number.
        copy_.PmkCode = code;
    }
    if (owl::TWindow* b = ChildWithId(109)) b->Invalidate(false);
    g_list_shown = false;
    return 0;
}

LRESULT SetAttrDlg::EvMarkDismissed(WPARAM, LPARAM) {
    if (list_) list_->ShowWindow(0);
    g_list_shown = false;
    return 0;
}

void SetAttrDlg::CmOk() {
    int32_t* sw[6] = {&copy_.NoSw, &copy_.NameSw, &copy_.XSw, &copy_.YSw, &copy_.ZSw, &copy_.PmkSw};
    // The six switches are read again from their check boxes, which EvCommand has kept in step
    // with the copy.
    for (int i = 0; i < 6; ++i) *sw[i] = Checked(ChildWithId(100 + i)) ? 1 : 0;
    // The first checked position wins; with none checked, HKFlag is unchanged.
    for (int i = 0; i < 8; ++i)
        if (Checked(ChildWithId(400 + i))) {
            copy_.HKFlag = i;
            break;
        }
    if (caller_) {
        *caller_ = copy_;
        // Marks the caller's record as holding a list code, for the destructor to convert back.
        handed_back_ = true;
    }
    Destroy(IDOK);
}

void SetAttrDlg::CmCancel() {
    // Cancel hands back the same copy as OK; only Execute's result, and so RunSetAttrDlg's return,
    // differs.
    if (caller_) {
        *caller_ = copy_;
        handed_back_ = true;
    }
    Destroy(IDCANCEL);
}

// ---- SelectFuncDlg ----

DEFINE_RESPONSE_TABLE1(SelectFuncDlg, TDialogX)
EV_COMMAND_AND_ID(120, CmChoice)
EV_COMMAND_AND_ID(121, CmChoice)
EV_COMMAND_AND_ID(122, CmChoice)
END_RESPONSE_TABLE

SelectFuncDlg::SelectFuncDlg(owl::TWindow* parent, const char* caption, int count, char** labels,
                             uint16_t* choice, owl::TModule* module)
    : TDialogX(parent, "SelectFuncDlg", module),
      caption_(caption),
      count_(count),
      labels_(labels),
      choice_(choice) {}

void SelectFuncDlg::SetupWindow() {
    TDialogX::SetupWindow();
    SetCaption(caption_ ? caption_ : "");
    // At most three buttons are used. A button past count, or with no label, is hidden.
    for (int i = 0; i < 3; ++i) {
        owl::TWindow* b = ChildWithId(120 + i);
        if (!b) continue;
        if (i < count_ && labels_ && labels_[i]) {
            b->SetWindowText(labels_[i]);
            b->Show(SW_SHOW);
        } else {
            b->Show(SW_HIDE);
        }
    }
}

void SelectFuncDlg::CmChoice(UINT id) {
    // Button 120 gives 1, 121 gives 2 and 122 gives 3.
    if (choice_) *choice_ = static_cast<uint16_t>(id - 119);
    Destroy(IDOK);
}

// Loads a module for each call. The dialog is scoped so its destructor converts PmkCode back
// before the result is returned, and the function returns 1 only for IDOK.
int RunSetAttrDlg(owl::TWindow* parent, AttrSettings* s) {
    owl::TModule module("Ptattr.dll", false);
    int result;
    {
        SetAttrDlg dialog(parent, s, &module);
        result = dialog.Execute();
    }
    return result == IDOK ? 1 : 0;
}

int RunSelectFuncDlg(owl::TWindow* parent, const char* caption, int count, char** labels, uint16_t* choice) {
    owl::TModule module("Ptattr.dll", false);
    // Only the three choice buttons write a choice; a dialog that ends with
    // OK any other way is taken as cancelled.
    uint16_t picked = 0;
    int result;
    {
        SelectFuncDlg dialog(parent, caption, count, labels, &picked, &module);
        result = dialog.Execute();
    }
    // Cancel ends with IDCANCEL, so 0 is returned and *choice is left untouched.
    if (result != IDOK || picked < 1 || picked > 3) return 0;
    if (choice) *choice = picked;
    return 1;
}
