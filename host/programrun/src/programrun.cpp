// The calculation-and-print engine: a run computes the job's page description
// and prints it onto printer pages (title, a rule, the rows; a new page when
// one is full). Every step is recorded in the host call log.
#include "programrun.h"

#include <string>

#include "gdi/dc.h"
#include "hostenv/control.h"
#include "win/gdi.h"

namespace {

// Margin in device units on every edge of a page.
constexpr int kMargin = 48;
// Space kept for the title above the rule under it.
constexpr int kTitleHeight = 28;

// A negative height asks GDI for the character height rather than the cell height. Every font of
// the engine uses the Shift JIS character set and the same face.
HFONT Font(int height, int weight) {
    return CreateFont(-height, 0, 0, 0, weight, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, "ＭＳ 明朝");
}

}  // namespace

TPrinterX::TPrinterX(std::string device) : owl::TPrinter(std::move(device)) {}

Calculate::~Calculate() = default;
bool Calculate::KeepsPoints() { return false; }
bool Calculate::KeepsParts() { return false; }
bool Calculate::UsesPrinter() { return false; }
bool Calculate::AsksConditions() { return false; }
bool Calculate::WritesPoints() { return false; }
bool Calculate::WritesParts() { return false; }
bool Calculate::ShowsProgress() { return false; }
bool Calculate::PrintsList() { return false; }
bool Calculate::PrintsDrawing() { return false; }
bool Calculate::PrintsSummary() { return false; }
bool Calculate::AsksPages() { return false; }
bool Calculate::WritesFile() { return true; }
bool Calculate::AppendsFile() { return false; }
bool Calculate::UsesChain() { return true; }
bool Calculate::HalfWidthItems() { return false; }
bool Calculate::SortsRows() { return false; }
void Calculate::Setup() {}
bool Calculate::Compute(CalcOutput&) { return false; }

ExecCalc::ExecCalc(TJyouken* conditions, TPrinterX* printer) : conditions_(conditions), printer_(printer) {
    // The device name is logged, or "(null)" when there is no printer; without a printer, Print
    // returns 0.
    hostenv::RecordCall("ExecCalc::ExecCalc", {printer ? printer->GetDevice() : "(null)"});
}

ExecCalc::~ExecCalc() = default;

void ExecCalc::SetItemHan2Zen(bool on) {
    han2zen_ = on;
    hostenv::RecordCall("ExecCalc::SetItemHan2Zen", {on ? "1" : "0"});
}

void ExecCalc::SetChDirNames(const char* names) {
    chdir_ = names ? names : "";
    hostenv::RecordCall("ExecCalc::SetChDirNames", {chdir_});
}

int ExecCalc::BeginCalc(owl::TWindow*) {
    hostenv::RecordCall("ExecCalc::BeginCalc", {});
    // Each run starts with no output, so a Print after a run whose job computed nothing prints
    // nothing.
    computed_ = false;
    output_ = CalcOutput{};
    return 1;
}

int ExecCalc::Calc(Calculate* job, void*) {
    hostenv::RecordCall("ExecCalc::Calc",
                        {job ? job->GetChainName0() : "(null)", job ? job->GetChainName1() : ""});
    if (!job) return 0;
    CalcOutput out;
    // When Compute returns false, output_ keeps whatever it held before, but computed_ stays false
    // and Print refuses it.
    computed_ = job->Compute(out);
    if (computed_) output_ = std::move(out);
    return computed_ ? 1 : 0;
}

int ExecCalc::EndCalc() {
    hostenv::RecordCall("ExecCalc::EndCalc", {});
    return 1;
}

int ExecCalc::Print(owl::TWindow*, const char* title) {
    hostenv::RecordCall("ExecCalc::Print", {title ? title : "(null)"});
    if (!computed_ || !printer_) return 0;
    HDC dc = CreateDC("WINSPOOL", printer_->GetDevice().c_str(), nullptr, nullptr);
    if (!dc) return 0;
    DOCINFO info{sizeof(DOCINFO), title, nullptr, nullptr, 0};
    StartDoc(dc, &info);
    const int width = GetDeviceCaps(dc, HORZRES);
    const int height = GetDeviceCaps(dc, VERTRES);
    // Row heights of 4 or less fall back to 16.
    const int rowHeight = output_.rowHeight > 4 ? output_.rowHeight : 16;
    // Font heights are three quarters of the line height: the title height of 28 gives 21, and a
    // row height of 16 gives 12.
    HFONT titleFont = Font(kTitleHeight * 3 / 4, FW_BOLD);
    HFONT textFont = Font(rowHeight * 3 / 4, FW_NORMAL);
    SetBkMode(dc, TRANSPARENT);
    size_t row = 0;
    // A do-while prints at least one page, with title and rule, even when there are no rows. Each
    // pass fills one page, and row carries over to the next.
    do {
        StartPage(dc);
        SelectObject(dc, titleFont);
        // The job's own title wins; the caller's title is used only when the job gave none.
        const std::string heading = output_.title.empty() && title ? title : output_.title;
        TextOut(dc, kMargin, kMargin, heading.c_str(), static_cast<int>(heading.size()));
        int y = kMargin + kTitleHeight;
        MoveToEx(dc, kMargin, y, nullptr);
        LineTo(dc, width - kMargin, y);
        y += rowHeight / 2;
        SelectObject(dc, textFont);
        // A row is placed only if it ends above the bottom margin. With a page height of 1000 and
        // rows of 16, the first row starts at 48+28+8=84, and rows fit while y+16<=952, so 54 rows
        // go on the first page.
        for (; row < output_.rows.size() && y + rowHeight <= height - kMargin; ++row, y += rowHeight) {
            for (const CalcCell& c : output_.rows[row])
                TextOut(dc, kMargin + c.left, y + rowHeight / 8, c.text.c_str(),
                        static_cast<int>(c.text.size()));
            // A rule along the last unit of each row separates it from the next.
            MoveToEx(dc, kMargin, y + rowHeight - 1, nullptr);
            LineTo(dc, width - kMargin, y + rowHeight - 1);
        }
        EndPage(dc);
    } while (row < output_.rows.size());
    EndDoc(dc);
    // Pages are taken from the DC after EndDoc and appended, so Pages keeps growing across prints
    // on the same printer.
    for (gdi::Raster& page : gdi::PrinterPages(dc)) printer_->Pages.push_back(std::move(page));
    // The fonts are deselected before they are deleted.
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(titleFont);
    DeleteObject(textFont);
    DeleteDC(dc);
    return 1;
}
