// The condition dialogs of the condition library and the area rounding. The
// dialogs are recorded in the host record and answer the result scripted for
// their name (0, Cancel, by default); the rounding dialog runs with the
// scripted user when no result is scripted for it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "condset.h"
#include "hostenv/control.h"
#include "owl/dialog.h"
#include "owl/module.h"
#include "win/user.h"

namespace {

// Control ids of the two edits in the "JCHISEKI" template; SetupWindow, CanClose and Read reach
// the edits by them, and the tests' scripted steps set texts by the same numbers.
constexpr int kFine = 101, kCoarse = 102;
// Default handed to ScriptedResult so that SetDlg can tell "nothing scripted" apart from a
// scripted 0, which means Cancel.
constexpr int kNoScript = -0x7ffe;

// Records the call with its arguments and answers the scripted result, or 0 when none is scripted.
int Dialog(const char* name, std::vector<std::string> args = {}) {
    hostenv::RecordCall(name, std::move(args));
    return hostenv::ScriptedResult(name, 0);
}

// Registers the "JCHISEKI" template under the resource name "condset", which Module() also
// carries; TRoundingDialog loads the template through that module by its name.
const owl::TResources kResources("condset", [](owl::TResources& r) {
    owl::TDialogTemplate t;
    t.name = "JCHISEKI";
    t.caption = "地積丸め条件";
    t.w = 330;
    t.h = 150;
    t.controls = {
        {owl::TCtlKind::Static, -1, "宅地・鉱泉地・10㎡未満の小数桁数", 10, 14, 230, 20},
        {owl::TCtlKind::Edit, kFine, "", 250, 12, 60, 22, WS_TABSTOP, 1},
        {owl::TCtlKind::Static, -1, "その他の地目（10㎡以上）の小数桁数", 10, 50, 230, 20},
        {owl::TCtlKind::Edit, kCoarse, "", 250, 48, 60, 22, WS_TABSTOP, 1},
        {owl::TCtlKind::DefButton, IDOK, "OK", 140, 108, 80, 26, WS_TABSTOP},
        {owl::TCtlKind::Button, IDCANCEL, "ｷｬﾝｾﾙ", 230, 108, 80, 26, WS_TABSTOP},
    };
    r.Dialog(t);
});

// Built on first use and then shared, so every dialog of this library loads from one module.
owl::TModule& Module() {
    static owl::TModule module("condset", false);
    return module;
}

// The decimals of the rounding rule; OK is refused (with a message) until
// both edits hold a count the rule takes.
class TRoundingDialog : public owl::TDialog {
public:
    // Starts from the rule's counts, so the edits show the current decimals and a Cancel leaves
    // fine and coarse untouched.
    TRoundingDialog(owl::TWindow* parent, const JCHISEKI& rule)
        : owl::TDialog(parent, "JCHISEKI", &Module()), fine(rule.FineDecimals), coarse(rule.CoarseDecimals) {}
    // Overwritten only by a CanClose that accepts both edits; SetDlg copies them back only when
    // Execute gives IDOK.
    int fine, coarse;

protected:
    // The base SetupWindow runs first so the edit controls exist before their texts are set.
    void SetupWindow() override {
        owl::TDialog::SetupWindow();
        ::SetDlgItemText(GetHandle(), kFine, std::to_string(fine).c_str());
        ::SetDlgItemText(GetHandle(), kCoarse, std::to_string(coarse).c_str());
    }
    // Example: fine edit "7" makes Read fail because 7 is above MaxDecimals (4), so the message
    // names the range 0 to 4 and false keeps the dialog open.
    bool CanClose() override {
        int f = 0, c = 0;
        if (!Read(kFine, f) || !Read(kCoarse, c)) {
            char text[96];
            std::snprintf(text, sizeof text, "小数桁数は 0 から %d の数字で入力してください",
                          JCHISEKI::MaxDecimals);
            ::MessageBox(GetHandle(), text, "地積丸め条件", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        // Stored only after both reads succeed, so a pair with one valid count never reaches the
        // members.
        fine = f;
        coarse = c;
        return owl::TDialog::CanClose();
    }

private:
    // Parses a whole decimal count: "3" gives 3; "" fails as empty, "3x" fails because end stops
    // at 'x', "-1" fails as negative, "7" fails as above the limit.
    bool Read(int id, int& out) const {
        char text[16] = {};
        ::GetDlgItemText(GetHandle(), id, text, sizeof text);
        char* end = nullptr;
        const long v = std::strtol(text, &end, 10);
        if (!text[0] || *end || v < 0 || v > JCHISEKI::MaxDecimals) return false;
        out = static_cast<int>(v);
        return true;
    }
};

}  // namespace

// The recorded arguments are the counts before the dialog. A scripted result answers true when
// nonzero and leaves both counts as they are.
bool JCHISEKI::SetDlg(owl::TWindow* window) {
    hostenv::RecordCall("JCHISEKI::SetDlg", {std::to_string(FineDecimals), std::to_string(CoarseDecimals)});
    if (const int scripted = hostenv::ScriptedResult("JCHISEKI::SetDlg", kNoScript); scripted != kNoScript)
        return scripted != 0;
    TRoundingDialog dialog(window, *this);
    // Any answer other than IDOK, Cancel included, leaves the rule unchanged and gives false.
    if (dialog.Execute() != IDOK) return false;
    FineDecimals = dialog.fine;
    CoarseDecimals = dialog.coarse;
    return true;
}

// Example: code 11 with 9.876 is under 10, so FineDecimals applies; code 11 with 299.876 gets
// CoarseDecimals; codes 1 and 2 get FineDecimals at any size. fabs lets a small negative area
// count as small.
int JCHISEKI::DecimalsFor(int categoryCode, double area) const {
    if (categoryCode == 1 || categoryCode == 2 || std::fabs(area) < 10.0) return FineDecimals;
    return CoarseDecimals;
}

// Example: 150.128 at 2 decimals gives scale 100, then 15012.8 + 1e-6 cut to 15012, giving 150.12;
// -153.515 at 0 decimals gives -153.515 - 1e-6 cut toward zero to -153.
double JCHISEKI::Round(int categoryCode, double area) const {
    const double scale = std::pow(10.0, DecimalsFor(categoryCode, area));
    // A small allowance keeps 0.29 (stored as 0.28999...) at 0.29.
    return std::trunc(area * scale + (area < 0 ? -1e-6 : 1e-6)) / scale;
}

// A null text is left alone. The decimals come from the same DecimalsFor call Round makes, so the
// printed digits match the cut value.
void JCHISEKI::RoundString(char* text, int categoryCode, double area) const {
    if (!text) return;
    const int decimals = DecimalsFor(categoryCode, area);
    double v = Round(categoryCode, area);
    // Example: code 1 with -0.001 rounds to -0.0, which compares equal to 0.0; assigning a
    // positive zero makes "%.2f" print "0.00".
    if (v == 0.0) v = 0.0;  // no "-0"
    std::snprintf(text, 32, "%.*f", decimals, v);
}

// The block is reset only when the dialog answers nonzero and a block was given; the window is not
// used.
int INITJYOUKEN(TJyouken* conditions, owl::TWindow*) {
    const int r = Dialog("INITJYOUKEN", {conditions ? "set" : "null"});
    if (r && conditions) {
        const int number = conditions->number;
        const bool set = conditions->set;
        *conditions = TJyouken();
        conditions->number = number;
        conditions->set = set;
    }
    return r;
}

// Cancel (0) saves nothing. Save uses JK_ALL; when it fails SaveHook has not run, and the message
// box takes the window's handle, or none without a window.
int TSaveJyouken::SaveDlg(owl::TWindow* window) {
    const int r = Dialog("TSaveJyouken::SaveDlg", {std::to_string(setNo_)});
    if (!r) return 0;
    if (!Save()) {
        ::MessageBox(window ? window->GetHandle() : nullptr, "条件を保存できませんでした。", "条件の保存",
                     MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    return 1;
}

int TSaveJyouken::LoadDlg(owl::TWindow*) {
    const int r = Dialog("TSaveJyouken::LoadDlg", {std::to_string(setNo_)});
    // The answer depends only on the scripted result; the block changes only when Load finds the
    // set.
    if (r) Load();
    return r ? 1 : 0;
}
