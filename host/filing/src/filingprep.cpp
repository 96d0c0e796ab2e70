// Stand-in of the registration manager's online-application writer: records
// the call and, unless the scripted result is 0, writes a one-line output file.
#include "cmdcursor/cadinf.h"
#include "record.h"
#include "win/winapi.h"

namespace owl {
class TWindow;
}

extern "C" int RegsOnline(owl::TWindow* w, CADINF* cad, int partNo, const char* outFile, short value) {
    const int result = filing::Answer("RegsOnline", {"filingprep", filing::Ptr(w), cad ? cad->IniPath() : "(null)",
                                                     filing::Num(partNo), outFile ? outFile : "(null)",
                                                     filing::Num(value)},
                                      1);
    if (result && outFile) {
        HANDLE h = ::CreateFile(outFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            DWORD n = 0;
            ::WriteFile(h, "ONLINE\r\n", 8, &n, nullptr);
            ::CloseHandle(h);
        }
    }
    return result;
}
