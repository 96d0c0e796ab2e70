// The stand-in register search: records its construction and its run, and
// answers what the test or sample scripted: the result of
// "RegSerch::Serch_Go" (0 when none) and the found cell's row and column
// ("RegSerch::Serch_Go:row", "RegSerch::Serch_Go:col").
#include "lotsearch.h"

#include <string>

#include "hostenv/control.h"
#include "sheet.h"

RegSerch::RegSerch(owl::TWindow* parent, int kind) : parent_(parent), kind_(kind) {
    hostenv::RecordCall("RegSerch", {std::to_string(kind)});
}

RegSerch::~RegSerch() { hostenv::RecordCall("~RegSerch", {}); }

int RegSerch::Serch_Go(CELL* cell) {
    const int result = hostenv::ScriptedResult("RegSerch::Serch_Go", 0);
    hostenv::RecordCall("RegSerch::Serch_Go", {std::to_string(kind_), parent_ ? "window" : "none"});
    if (result && cell) {
        cell->row = static_cast<int16_t>(hostenv::ScriptedResult("RegSerch::Serch_Go:row", 0));
        cell->col = static_cast<int16_t>(hostenv::ScriptedResult("RegSerch::Serch_Go:col", 0));
    }
    return result;
}
