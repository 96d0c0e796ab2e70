// The land registration-data writer: writes the land registration file from
// the legal case settings ([LEGAL_TOUT_1], [LEGALFILE] T of the host INI) and
// the hand-over file "~DSelect.tmp".
#pragma once
#include <string>
#include <vector>

namespace owl {
class TWindow;
}
class TBCooNs;

void LANDREGOUT(TBCooNs* bd, owl::TWindow* window);

namespace landreg {
// What one LANDREGOUT call was handed, as it stood at the call.
struct Handed {
    std::string handOver;  // the hand-over file's bytes ("" when missing)
    std::string typ, day;  // [LEGAL_TOUT_1] TYP and DAY
    std::string file;      // [LEGALFILE] T
};
const std::vector<Handed>& Calls();
void Reset();
}  // namespace landreg
