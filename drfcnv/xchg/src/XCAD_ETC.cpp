// Module XCAD_ETC: the progress lines of a conversion on standard output
// (title lines, a percentage rewritten in place, messages). Callers write only
// when the host asked for progress; there is no way to stop a conversion.
#include <cstdio>
#include <string>

#include "drfcnv/file_srv.h"
#include "drfcnv/str_srv.h"

namespace {

bool g_on = false;

void Put(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

std::string Cut80(std::string_view text) {
    std::string s;
    BAISTCUT(text, 80, s);
    return s;
}

}  // namespace

void XCAD_PRCSTART(std::string_view title) {
    Put("\r" + Cut80(title) + "\n");
    g_on = true;
}

void XCAD_PRCRESTART(std::string_view title) { XCAD_PRCSTART(title); }

void XCAD_PRCPERCENT(int32_t percent) {
    if (!g_on) return;
    char num[16];
    std::snprintf(num, sizeof num, "%3d", static_cast<int>(percent));
    Put(std::string("\r") + num + "％");
}

void XCAD_PRCMSG(std::string_view message) {
    if (g_on) Put("\r" + Cut80(message) + "\n");
}

void XCAD_PRCEND() {
    if (!g_on) return;
    Put("\n");
    g_on = false;
}

void XCAD_PRCCANCELRESET() {}

bool XCAD_PRCCANCEL() { return false; }
