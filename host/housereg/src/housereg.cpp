// The HouseReg stand-in: reads the legal case settings and the hand-over
// file as the writer does, records them in the host call log and writes them
// as text to the chosen registration-data path.
#include "housereg.h"

#include <fstream>
#include <iterator>
#include <string>

#include "DSelect.h"
#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

std::string HostValue(const char* section, const char* key, const char* fallback) {
    std::string value(1024, '\0');
    const DWORD n = XGETPRIVATEPROFILESTRING(section, key, fallback, value.data(), static_cast<DWORD>(value.size()));
    value.resize(n);
    return value;
}

// The hand-over file as the dialogs left it; empty when there is none.
std::string HandOver() {
    std::ifstream in(win::MapPath(dselect::HandOverPath()), std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

}  // namespace

extern "C" int HOUSEREGOUT(ZRDB* db, owl::TWindow*) {
    const std::string path = HostValue("LEGALFILE", "F", "");
    const std::string type = HostValue("LEGAL_TOUT_1", "TYPF", "0");
    const std::string day = HostValue("LEGAL_TOUT_1", "DAY", "");
    const std::string handOver = HandOver();
    hostenv::RecordCall("HOUSEREGOUT", {db ? "db" : "null", path, type, day, handOver});
    if (hostenv::ScriptedResult("HOUSEREGOUT", 1) == 0 || path.empty()) return 0;
    std::ofstream out(win::MapPath(path), std::ios::binary | std::ios::trunc);
    out << "[LEGALFILE]\r\nF=" << path << "\r\n[LEGAL_TOUT_1]\r\nTYPF=" << type << "\r\nDAY=" << day
        << "\r\n[DSelect]\r\n"
        << handOver;
    out.flush();
    return out ? 1 : 0;
}
