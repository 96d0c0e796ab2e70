// A second process for the atom and mutex tests, driven by its arguments:
//   atom-add NAME | atom-find NAME | atom-delete NAME     (prints the atom, exit 0 when done)
//   atom-churn NAME COUNT      adds NAME COUNT times, then deletes it COUNT times
//   mutex-exists NAME          exit 1 when the named mutex exists, else 0
//   mutex-create NAME          exit 1 when it already existed, else 0 (handle closed at exit)
//   mutex-hold NAME READY STOP creates and holds it, makes file READY, exits when STOP exists
//   clock now                  prints the local time as YYYY/MM/DD HH:MM:SS
// Exit 2 on a failure of the call itself.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "win/winapi.h"

namespace {

int Atom(const std::string& op, const char* name) {
    ATOM a = 0;
    if (op == "atom-add") {
        a = GlobalAddAtom(name);
    } else if (op == "atom-find") {
        a = GlobalFindAtom(name);
        if (a == 0) return 1;
    } else {
        a = GlobalFindAtom(name);
        if (a == 0 || GlobalDeleteAtom(a) != 0) return 1;
    }
    std::printf("%04X\n", a);
    return a ? 0 : 2;
}

int Churn(const char* name, int count) {
    for (int i = 0; i < count; ++i) {
        if (GlobalAddAtom(name) == 0) return 2;
    }
    for (int i = 0; i < count; ++i) {
        ATOM a = GlobalFindAtom(name);
        if (a == 0 || GlobalDeleteAtom(a) != 0) return 2;
    }
    return 0;
}

int Hold(const char* name, const char* ready, const char* stop) {
    HANDLE h = CreateMutex(nullptr, TRUE, name);
    if (h == nullptr) return 2;
    std::ofstream(ready) << "ready\n";
    for (int i = 0; i < 60000 && access(stop, F_OK) != 0; ++i) usleep(1000);
    return 0;  // the handle dies with the process
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    std::string op = argv[1];
    if (op.rfind("atom-", 0) == 0 && op != "atom-churn") return Atom(op, argv[2]);
    if (op == "atom-churn" && argc == 4) return Churn(argv[2], std::atoi(argv[3]));
    if (op == "mutex-exists") {
        HANDLE h = OpenMutex(SYNCHRONIZE, FALSE, argv[2]);
        if (h == nullptr) return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : 2;
        CloseHandle(h);
        return 1;
    }
    if (op == "mutex-create") {
        HANDLE h = CreateMutex(nullptr, FALSE, argv[2]);
        if (h == nullptr) return 2;
        return GetLastError() == ERROR_ALREADY_EXISTS ? 1 : 0;
    }
    if (op == "mutex-hold" && argc == 5) return Hold(argv[2], argv[3], argv[4]);
    if (op == "clock") {
        SYSTEMTIME st{};
        GetLocalTime(&st);
        std::printf("%04d/%02d/%02d %02d:%02d:%02d\n", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                    st.wSecond);
        return 0;
    }
    return 2;
}
