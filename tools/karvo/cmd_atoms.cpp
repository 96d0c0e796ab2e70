// `karvo atom` and `karvo mutex`: the user's global atoms and named mutexes
// from the command line, as the host's sibling programs see them (for example
// whether HANKAKU_ACTION is set, or whether MUTEXXKARVO32 is held).
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "command.h"
#include "win/winapi.h"

namespace karvo {
namespace {

// An ATOM is 16 bits, so four hex digits and the terminator fit the buffer.
std::string Hex(ATOM a) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", a);
    return text;
}

// add prints the new atom. find and delete look the name up first, and a missing name exits 1 with
// a note on standard output rather than an error.
int RunAtom(Context& ctx, const std::vector<std::string>& args) {
    if (args.size() != 2 || (args[0] != "add" && args[0] != "find" && args[0] != "delete")) {
        ctx.err << "usage: karvo atom add|find|delete NAME\n";
        return 2;
    }
    const char* name = args[1].c_str();
    if (args[0] == "add") {
        ATOM a = GlobalAddAtom(name);
        if (a == 0) {
            ctx.err << "karvo atom: cannot add " << TerminalName(args[1]) << " (error " << GetLastError()
                    << ")\n";
            return 1;
        }
        ctx.out << Hex(a) << "\n";
        return 0;
    }
    ATOM a = GlobalFindAtom(name);
    if (a == 0) {
        ctx.out << TerminalName(args[1]) << ": no such atom\n";
        return 1;
    }
    // GlobalDeleteAtom returns 0 on success, so a non-zero result is a failed delete; either way
    // find and delete then print the atom that was found.
    if (args[0] == "delete" && GlobalDeleteAtom(a) != 0) {
        ctx.err << "karvo atom: cannot delete " << TerminalName(args[1]) << "\n";
        return 1;
    }
    ctx.out << Hex(a) << "\n";
    return 0;
}

// Opening with SYNCHRONIZE only probes whether the name exists, and the handle is closed at once
// so the probe itself does not keep the mutex alive.
int RunMutex(Context& ctx, const std::vector<std::string>& args) {
    if (args.size() != 1) {
        ctx.err << "usage: karvo mutex NAME\n";
        return 2;
    }
    HANDLE h = OpenMutex(SYNCHRONIZE, FALSE, args[0].c_str());
    if (h == nullptr) {
        ctx.out << TerminalName(args[0]) << ": not held by any process\n";
        return 1;
    }
    CloseHandle(h);
    ctx.out << TerminalName(args[0]) << ": held\n";
    return 0;
}

}  // namespace
}  // namespace karvo

KARVO_COMMAND("atom", "atom add|find|delete NAME",
              "add, find or delete (one reference of) a global atom of this user; exit 1 when it is missing",
              karvo::RunAtom)
KARVO_COMMAND("mutex", "mutex NAME", "tell whether a named mutex is held by some process (exit 0) or not (exit 1)",
              karvo::RunMutex)
