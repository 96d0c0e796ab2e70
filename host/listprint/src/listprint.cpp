// The list printer: asks its owner for the list and places the texts by the
// print layout's columns (one column a text; a layout-less list prints one
// column of full width).
#include "listprint.h"

#include <string>

#include "hostenv/control.h"

namespace {
constexpr int kTextSize = 128;  // a printed cell's text, terminator included
}

TSheetPrinter::TSheetPrinter(ExecCalc* calc) : Calc(calc) {}
TSheetPrinter::~TSheetPrinter() = default;

bool TSheetPrinter::PrintsHeading() { return true; }
bool TSheetPrinter::PrintsFooter() { return false; }
bool TSheetPrinter::RepeatsTitle() { return false; }
bool TSheetPrinter::DrawsRules() { return true; }

void TSheetPrinter::Setup() {
    hostenv::RecordCall("TSheetPrinter::Setup", {GetChainName0(), GetChainName1()});
}

bool TSheetPrinter::Compute(CalcOutput& out) {
    char text[kTextSize] = "";
    GetTitle(text, sizeof text);
    out.title = text;
    Dsprgs* layout = GetLayout();
    const int columns = layout && layout->ColumnCount() > 0 ? layout->ColumnCount() : 1;
    out.rowHeight = layout && layout->RowHeight > 0 ? layout->RowHeight : 16;
    const int records = GetRecordCount();
    for (int row = 0; row < records; ++row) {
        std::vector<CalcCell> cells;
        for (int col = 0; col < columns; ++col) {
            text[0] = '\0';
            GetText(row, col, text, sizeof text);
            if (!text[0]) continue;
            CalcCell c;
            c.left = layout ? layout->ColumnLeft(col) : 0;
            c.width = layout ? layout->ColumnWidth(col) : 0;
            c.text = text;
            cells.push_back(std::move(c));
        }
        out.rows.push_back(std::move(cells));
    }
    return true;
}
