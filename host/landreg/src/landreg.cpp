// The writer stand-in: a copy of the hand-over file and of the keys it would
// read, kept per call and recorded in the host record as "LANDREGOUT" (TYP,
// DAY, the output path, then the hand-over file's lines).
#include "landreg.h"

#include <sstream>

#include "hostenv/control.h"
#include "win/files.h"
#include "win/winapi.h"

namespace landreg {
namespace {
std::vector<Handed>& Store() {
    static std::vector<Handed> calls;
    return calls;
}
}  // namespace
const std::vector<Handed>& Calls() { return Store(); }
void Reset() { Store().clear(); }
}  // namespace landreg

void LANDREGOUT(TBCooNs*, owl::TWindow*) {
    landreg::Handed h;
    h.typ = hostenv::HostIniString("LEGAL_TOUT_1", "TYP", "0");
    h.day = hostenv::HostIniString("LEGAL_TOUT_1", "DAY", "2007/01/01");
    h.file = hostenv::HostIniString("LEGALFILE", "T", "");
    // The hand-over file "~DSelect.tmp" of the temporary folder, as the
    // legal-table dialogs left it.
    char temp[MAX_PATH * 4] = {};
    const DWORD n = GetTempPath(sizeof temp, temp);
    if (n > 0 && n < sizeof temp) win::ReadWholeFile(std::string(temp, n) + "~DSelect.tmp", h.handOver);
    std::vector<std::string> args = {h.typ, h.day, h.file};
    std::istringstream lines(h.handOver);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        args.push_back(line);
    }
    hostenv::RecordCall("LANDREGOUT", std::move(args));
    landreg::Store().push_back(std::move(h));
}
