// The part-input printer stand-in.
#include <string>
#include <vector>

#include "hostenv/control.h"
#include "listprint.h"

// Records the count and then each part number in decimal; with null `parts` or a count of 0 or
// less, only the count is recorded.
int EXTPRINTPART(short count, const DWORD* parts, TBCooNs*, owl::TWindow*) {
    std::vector<std::string> args = {std::to_string(count)};
    for (int i = 0; parts && i < count; ++i) args.push_back(std::to_string(parts[i]));
    hostenv::RecordCall("EXTPRINTPART", std::move(args));
    return hostenv::ScriptedResult("EXTPRINTPART", 1);
}
