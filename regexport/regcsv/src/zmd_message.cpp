// The message box of the ZMD hand-off. Until the GUI layer's MessageBox is
// linked here, the message is written to standard error the way an unscripted
// message box reports itself; nothing else of RegCsv shows messages.
#include <cstdio>
#include <string>

#include "regcsv_internal.h"
#include "win/sjis.h"

namespace regcsv {

void ShowZmdMessage(const char* text) {
    const std::string caption = sjis::ToUtf8("ZMD出力");
    const std::string body = sjis::ToUtf8(text != nullptr ? text : "");
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), body.c_str());
}

}  // namespace regcsv
