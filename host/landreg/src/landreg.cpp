// The writer stand-in: a copy of the hand-over file and of the keys it would
// read, kept per call and recorded in the host record as "LANDREGOUT" (TYP,
// DAY, the output path, then the hand-over file's lines).
#include "landreg.h"

#include <fstream>
#include <sstream>

#include "DSelect.h"
#include "hostenv/control.h"
#include "win/files.h"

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
    const dselect::LegalCaseSettings s = dselect::ReadLegalCaseSettings();
    h.typ = s.typ;
    h.day = s.day;
    h.file = dselect::ReadLegalFile(1);
    std::ifstream in(win::MapPath(dselect::HandOverPath()), std::ios::binary);
    if (in) {
        std::ostringstream bytes;
        bytes << in.rdbuf();
        h.handOver = bytes.str();
    }
    std::vector<std::string> args = {h.typ, h.day, h.file};
    std::istringstream lines(h.handOver);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        args.push_back(line);
    }
    hostenv::RecordCall("LANDREGOUT", std::move(args));
    landreg::Store().push_back(std::move(h));
}
