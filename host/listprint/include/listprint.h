// The list printer TSheetPrinter: a calculation job that asks its owner for a
// title, a print layout, the number of records and the text of each (row,
// layout column), and lays them out as a printed list. The printing itself
// is the engine's (programrun).
#pragma once
#include "gridlayout.h"
#include "programrun.h"

class TSheetPrinter : public Calculate {
public:
    explicit TSheetPrinter(ExecCalc* calc);
    ~TSheetPrinter() override;

    // The printer's questions, in this order after the job's:
    virtual void GetTitle(char* buf, int size) = 0;
    virtual bool PrintsHeading();  // true
    virtual bool PrintsFooter();   // false
    virtual Dsprgs* GetLayout() = 0;
    virtual bool RepeatsTitle();  // false
    virtual void GetText(int row, int col, char* buf, int size) = 0;
    virtual bool DrawsRules();  // true
    virtual int GetRecordCount() = 0;

    void Setup() override;
    // The title and every record's texts, placed by the layout's columns.
    bool Compute(CalcOutput& out) override;

protected:
    ExecCalc* Calc;
};

class TBCooNs;
namespace owl {
class TWindow;
}

// Prints the input data of `count` parts; recorded with the count and the
// parts, answering the result scripted for "EXTPRINTPART" (1 by default).
int EXTPRINTPART(short count, const DWORD* parts, TBCooNs* bd, owl::TWindow* window);
