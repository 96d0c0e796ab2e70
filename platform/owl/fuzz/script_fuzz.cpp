// Fuzz target for the scripted user's script-file reader: any text must be
// either refused with a reason or taken whole, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <string>

#include "owl/scripted_user.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    owl::TScriptedUser& user = owl::ScriptedUser();
    user.Reset();
    user.SetEcho(false);
    std::string error;
    const bool ok = user.LoadScriptText(std::string(reinterpret_cast<const char*>(data), size), &error);
    if (!ok && error.empty()) __builtin_trap();
    if (!ok && !user.Pending().empty()) __builtin_trap();  // a refused script adds nothing
    return 0;
}
