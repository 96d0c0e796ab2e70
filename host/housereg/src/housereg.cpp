// The HouseReg stand-in: reads the legal case settings and the hand-over
// file as the writer does, records them in the host call log and writes them
// as text to the chosen registration-data path.
#include "housereg.h"

#include <fstream>
#include <string>

#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "win/files.h"
#include "win/winapi.h"

namespace {

// The hand-over file "~DSelect.tmp" of the temporary folder as the dialogs
// left it; empty when there is none.
std::string HandOver() {
    char temp[MAX_PATH * 4] = {};
    const DWORD n = GetTempPath(sizeof temp, temp);
    std::string bytes;
    if (n > 0 && n < sizeof temp) win::ReadWholeFile(std::string(temp, n) + "~DSelect.tmp", bytes);
    return bytes;
}

}  // namespace

extern "C" int HOUSEREGOUT(ZRDB* db, owl::TWindow*) {
    const std::string path = hostenv::HostIniString("LEGALFILE", "F", "");
    const std::string type = hostenv::HostIniString("LEGAL_TOUT_1", "TYPF", "0");
    const std::string day = hostenv::HostIniString("LEGAL_TOUT_1", "DAY", "");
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
