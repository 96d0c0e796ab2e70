// Printing a sheet as a list: PrintSheet asks the user, runs the print job
// TSheetOut (a list printer over the sheet's print layout, title and texts)
// with the host's calculation runner on the host's printer, with default
// calculation conditions in place of the binder's for the length of the run.
#pragma once
#include "listprint.h"

class TPrintSheet;
namespace owl {
class TWindow;
}

// The help context of a sheet print.
constexpr int PRINTSHEET_HELPCONTEXT = 54281;
// Shown when the host's printer is not one the runner can print on.
constexpr const char* PRINTSHEET_NOPRINTER = "このプリンタでは印刷できません。";

class TSheetOut : public TSheetPrinter {
public:
    TSheetOut(ExecCalc* calc, TPrintSheet* sheet);
    ~TSheetOut() override;

    const char* GetChainName0() override { return ChainName0; }
    const char* GetChainName1() override { return ChainName1; }
    bool UsesPrinter() override { return true; }
    bool PrintsList() override { return true; }
    bool WritesFile() override { return false; }
    // The chain names "@bndmenu.ch0" and "@bndmenu.ch1", then the printer's set-up.
    void Setup() override;

    void GetTitle(char* buf, int size) override;
    bool PrintsHeading() override { return true; }
    bool PrintsFooter() override { return false; }
    Dsprgs* GetLayout() override;
    bool RepeatsTitle() override { return false; }
    void GetText(int row, int col, char* buf, int size) override;
    bool DrawsRules() override { return true; }
    int GetRecordCount() override;

    char ChainName0[13] = "";
    char ChainName1[13] = "";
    TPrintSheet* Sheet;  // not owned
};

// Prints one sheet after the question "<title>を印刷しますか？". A sheet
// without a title is not printed. The binder's conditions and the help
// context are as before when it returns, also when the run throws.
void PrintSheet(TPrintSheet* sheet, owl::TWindow* parent);
