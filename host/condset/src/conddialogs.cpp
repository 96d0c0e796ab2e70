// The condition dialogs of the condition library and the area rounding. The
// dialogs are recorded in the host record and answer the result scripted for
// their name (0, Cancel, by default).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "condset.h"
#include "hostenv/control.h"

namespace {
int Dialog(const char* name, std::vector<std::string> args = {}) {
    hostenv::RecordCall(name, std::move(args));
    return hostenv::ScriptedResult(name, 0);
}
}  // namespace

bool JCHISEKI::SetDlg(owl::TWindow*) { return Dialog("JCHISEKI::SetDlg") != 0; }

int JCHISEKI::DecimalsFor(int categoryCode, double area) const {
    if (categoryCode == 1 || categoryCode == 2 || std::fabs(area) < 10.0) return FineDecimals;
    return CoarseDecimals;
}

double JCHISEKI::Round(int categoryCode, double area) const {
    const double scale = std::pow(10.0, DecimalsFor(categoryCode, area));
    // A small allowance keeps 0.29 (stored as 0.28999...) at 0.29.
    return std::trunc(area * scale + (area < 0 ? -1e-6 : 1e-6)) / scale;
}

void JCHISEKI::RoundString(char* text, int categoryCode, double area) const {
    if (!text) return;
    const int decimals = DecimalsFor(categoryCode, area);
    double v = Round(categoryCode, area);
    if (v == 0.0) v = 0.0;  // no "-0"
    std::snprintf(text, 32, "%.*f", decimals, v);
}

int INITJYOUKEN(TJyouken* conditions, owl::TWindow*) {
    const int r = Dialog("INITJYOUKEN", {conditions ? "set" : "null"});
    if (r && conditions) {
        const int number = conditions->number;
        *conditions = TJyouken();
        conditions->number = number;
    }
    return r;
}

int TSaveJyouken::SaveDlg(owl::TWindow*) {
    const int r = Dialog("TSaveJyouken::SaveDlg", {std::to_string(setNo_)});
    if (r) Save();
    return r ? 1 : 0;
}

int TSaveJyouken::LoadDlg(owl::TWindow*) {
    const int r = Dialog("TSaveJyouken::LoadDlg", {std::to_string(setNo_)});
    if (r) Load();
    return r ? 1 : 0;
}
