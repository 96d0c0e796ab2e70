// The sheet print: the question, the condition swap, the runner on the host's
// printer and the list job over the sheet. Scopes undo the help context and
// the condition swap on every way out.
#include "notefw/printsheet.h"

#include <cstring>
#include <string>

#include "binderdata.h"
#include "condset.h"
#include "helpctx.h"
#include "hostenv/hostenv.h"
#include "notefw/sheets.h"
#include "panelbase.h"
#include "textcut.h"
#include "win/user.h"

namespace {

// Pushes the help context on construction and pops it on destruction, so every return from
// PrintSheet after the push restores the previous context.
struct HelpScope {
    explicit HelpScope(int context) { WINSHELPPUSH(context); }
    ~HelpScope() { WINSHELPPOP(); }
};

// Default conditions in the binder's place while the scope lasts.
class ConditionSwap {
public:
    // Saves the binder's conditions pointer and points it at temp_, which this scope owns. The
    // destructor puts the saved pointer back, so the binder never keeps a pointer to temp_ after
    // the scope. A null binder makes both steps do nothing.
    explicit ConditionSwap(TBCooNs* binder) : binder_(binder), saved_(binder ? binder->jyouken : nullptr) {
        if (binder_) binder_->jyouken = &temp_;
    }
    ~ConditionSwap() {
        if (binder_) binder_->jyouken = saved_;
    }
    TJyouken* Conditions() { return &temp_; }

private:
    TBCooNs* binder_;
    TJyouken* saved_;
    TJyouken temp_;
};

}  // namespace

TSheetOut::TSheetOut(ExecCalc* calc, TPrintSheet* sheet) : TSheetPrinter(calc), Sheet(sheet) {}
TSheetOut::~TSheetOut() = default;

// Each chain name is 12 characters plus the terminator, so ChainName0 and ChainName1 need at least
// 13 bytes. Both are set before the base Setup runs.
void TSheetOut::Setup() {
    std::strcpy(ChainName0, "@bndmenu.ch0");
    std::strcpy(ChainName1, "@bndmenu.ch1");
    TSheetPrinter::Setup();
}

// A null title is copied as an empty one, cut to size.
void TSheetOut::GetTitle(char* buf, int size) {
    const char* title = Sheet->GetPrintTitle();
    CopyCut(buf, size, title ? title : "");
}

Dsprgs* TSheetOut::GetLayout() { return Sheet->GetPrintLayout(); }
void TSheetOut::GetText(int row, int col, char* buf, int size) { Sheet->GetPrintText(row, col, buf, size); }
int TSheetOut::GetRecordCount() { return Sheet->GetRowCount(); }

// A null sheet or a sheet without a title does nothing, and so does a cancelled question.
// Otherwise the conditions are swapped for defaults and a missing printer is reported, which ends
// the call. Then the calculation begins, runs the job, ends and prints. The swap and help scopes
// end only after printing.
void PrintSheet(TPrintSheet* sheet, owl::TWindow* parent) {
    const char* title = sheet ? sheet->GetPrintTitle() : nullptr;
    if (!title) return;
    HelpScope help(PRINTSHEET_HELPCONTEXT);
    const HWND owner = parent ? parent->GetHandle() : nullptr;
    const std::string question = std::string(title) + "を印刷しますか？";
    if (DLGX_MESSAGEBOX(owner, question.c_str(), "シートの印刷", MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    XS_KarvoData host;
    ConditionSwap conditions(host.GetBCooNs());
    // dynamic_cast gives null when no printer is set and when the printer is not a TPrinterX, and
    // both cases show the no-printer message.
    auto* printer = dynamic_cast<TPrinterX*>(host.GetPrinterA());
    if (!printer) {
        DLGX_MESSAGEBOX(owner, PRINTSHEET_NOPRINTER, "シートの印刷", MB_OK | MB_ICONSTOP);
        return;
    }
    ExecCalc calc(conditions.Conditions(), printer);
    calc.SetItemHan2Zen(false);
    calc.SetChDirNames("APP");
    TSheetOut job(&calc, sheet);
    job.Setup();
    calc.BeginCalc(parent);
    calc.Calc(&job, nullptr);
    calc.EndCalc();
    calc.Print(parent, title);
}
