// The editor stand-in: "FUDOMNG_DLGOPEN" is recorded with the kind, the
// title, the count and each record as "group:name:number"; it answers the
// scripted result (1, confirmed, by default) and changes nothing.
#include "estatedlg.h"

#include <string>
#include <vector>

#include "hostenv/control.h"

int FUDOMNG_DLGOPEN(int kind, const char* title, int count, FUDOREC* records, owl::TWindow*) {
    std::vector<std::string> args = {std::to_string(kind), title ? title : "", std::to_string(count)};
    for (int i = 0; records && i < count; ++i)
        args.push_back(std::to_string(records[i].group) + ":" + records[i].name + ":" + records[i].number);
    hostenv::RecordCall("FUDOMNG_DLGOPEN", std::move(args));
    return hostenv::ScriptedResult("FUDOMNG_DLGOPEN", 1);
}
