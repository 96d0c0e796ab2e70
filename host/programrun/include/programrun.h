// The calculation-and-print engine of the host: a job (Calculate) is run by
// ExecCalc on a set of calculation conditions and printed on a TPrinterX.
// The engine here runs a job's computation into a page description (title
// and rows of positioned texts) and prints it onto printer pages; the pages
// stay with the printer object for looking at.
#pragma once
#include <string>
#include <vector>

#include "gdi/raster.h"
#include "owl/printer.h"

namespace owl {
class TWindow;
}
class TJyouken;

// The printer class of the engine; a host printer of another class cannot print its jobs.
class TPrinterX : public owl::TPrinter {
public:
    explicit TPrinterX(std::string device = "KARVO Printer");
    // Every page printed on this printer so far.
    std::vector<gdi::Raster> Pages;
};

// What a job computed for printing: a title and rows of texts, each at a
// left edge with a width, rows of one height.
struct CalcCell {
    int left = 0, width = 0;
    std::string text;
};
struct CalcOutput {
    std::string title;
    int rowHeight = 16;
    std::vector<std::vector<CalcCell>> rows;
};

// A calculation job. The engine asks it through the operations below, in
// this order; a job answers the questions that concern it.
class Calculate {
public:
    virtual ~Calculate();
    virtual const char* GetChainName0() = 0;  // 1: the first and the second chain file
    virtual const char* GetChainName1() = 0;  // 2
    virtual bool KeepsPoints();               // 3: false
    virtual bool KeepsParts();                // 4: false
    virtual bool UsesPrinter();               // 5: false
    virtual bool AsksConditions();            // 6: false
    virtual bool WritesPoints();              // 7: false
    virtual bool WritesParts();               // 8: false
    virtual bool ShowsProgress();             // 9: false
    virtual bool PrintsList();                // 10: false
    virtual bool PrintsDrawing();             // 11: false
    virtual bool PrintsSummary();             // 12: false
    virtual bool AsksPages();                 // 13: false
    virtual bool WritesFile();                // 14: true
    virtual bool AppendsFile();               // 15: false
    virtual bool UsesChain();                 // 16: true
    virtual bool HalfWidthItems();            // 17: false
    virtual bool SortsRows();                 // 18: false
    virtual void Setup();                     // 19: prepares the job before the run
    // The job's computation; false when it has nothing to print.
    virtual bool Compute(CalcOutput& out);
};

class ExecCalc {
public:
    // Runs jobs with these conditions on this printer (neither owned).
    ExecCalc(TJyouken* conditions, TPrinterX* printer);
    ~ExecCalc();
    void SetItemHan2Zen(bool on);
    void SetChDirNames(const char* names);
    int BeginCalc(owl::TWindow* parent);
    // Runs the job; `outInfo` is the caller's output description (unused here).
    int Calc(Calculate* job, void* outInfo);
    int EndCalc();
    // Prints what the last job computed under `title`, one page after the other.
    // 0 when nothing was computed, there is no printer, or the printer cannot print.
    int Print(owl::TWindow* parent, const char* title);

    TJyouken* Conditions() const { return conditions_; }

private:
    TJyouken* conditions_;
    TPrinterX* printer_;
    bool han2zen_ = true;
    std::string chdir_;
    bool computed_ = false;
    CalcOutput output_;
};
