// Module FILE_SRV: the converter's work directory (one private folder per
// process, made with mkdtemp on the temporary drive), numbered work files and
// the converter log DRFCNV.LOG. Paths are kept whole; nothing here shows
// anything to the user.
#include "drfcnv/file_srv.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "drfcnv/str_srv.h"
#include "drivecheck/drivecheck.h"
#include "filesvc/filesvc.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace fs = std::filesystem;

namespace {

std::string TEMPDIR;  // the work directory with a trailing separator; empty when none
std::string GLOGNAM;  // the log file, fixed by the first LOGOUTINIT
// The entries of the running conversion, kept here until LOGOUTEND puts them
// into the log in one step, so that conversions in other processes never mix
// or delete each other's entries.
std::string PENDING;
bool COLLECTING = false;

// Makes a fresh private work directory. The Windows form keeps the temporary
// drive ("T:\DCNVTEMPxxxxxx\"), as the host's other paths do.
void MakeWorkDirectory() {
    char letter = ' ';
    DRIVETESTDRIVE(3, letter);
    fs::path dir = win::MakeWorkFolder("DCNVTEMP");
    if (dir.empty()) {
        // Without a work directory every later file operation fails in its caller.
        TEMPDIR = (win::TempFolder() / "DCNVTEMP-unavailable").string() + "/";
        return;
    }
    std::string w = win::UnmapPath(dir);
    TEMPDIR = w + (sjis::Find(w, '\\') != std::string::npos ? "\\" : "/");
}

std::string WorkFileName(int counter) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08d", counter);
    return TEMPDIR + digits + ".WF";
}

// Creates the file only when it does not exist yet; true when this call made
// it. The directory is private, so the file takes the usual mode, which a
// result copied from it to the user's folder then keeps.
bool CreateExclusive(const std::string& name) {
    fs::path p = win::MapPath(name);
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

void COMMON_GET_WFNM(std::string& name) {
    if (TEMPDIR.empty()) MakeWorkDirectory();
    int counter = 0;
    name = WorkFileName(counter);
    while (counter < 99999999 && L_FSTAT(name)) {
        ++counter;
        name = WorkFileName(counter);
    }
    CreateExclusive(name);
}

void TEMPDIRECTORYGET(std::string& dir) {
    if (TEMPDIR.empty()) MakeWorkDirectory();
    dir = TEMPDIR;
}

void TEMPFILENAMEMAKE(std::string& name) {
    std::string own;
    own.reserve(name.size());
    for (char c : name) {
        if (c != ' ') own += c;
    }
    if (TEMPDIR.empty()) MakeWorkDirectory();
    name = TEMPDIR + own;
}

void DELWORKDIRECTORY() {
    if (TEMPDIR.empty()) return;  // this process has no work directory
    // The directory is this process's own (made with mkdtemp): everything in
    // it is a work file of the conversion, whatever its name (the "*.WF"
    // files, the DXF writer's section files and its "########.DXF"), and all
    // of it goes, also after a conversion that ended by an exception.
    std::string dir = TEMPDIR;
    while (win::EndsWithSeparator(dir)) dir.pop_back();
    if (dir.size() > 2) {
        std::error_code ec;
        fs::remove_all(win::MapPath(dir), ec);
    }
    TEMPDIR.clear();
}

int32_t WriteConditionFile(const std::string& name, std::string_view bytes) {
    std::string folder;
    SetLastError(ERROR_SUCCESS);
    DRIVETESTDIRECTORY(8, folder);
    const DWORD folder_error = GetLastError();
    if (win::WriteFileAtomic(folder + name, bytes)) return 0;
    const DWORD code = folder_error != ERROR_SUCCESS ? folder_error : GetLastError();
    return static_cast<int32_t>(code != ERROR_SUCCESS ? code : ERROR_WRITE_FAULT);
}

namespace {
// Fixes the log's name once per process.
void LogName() {
    if (!GLOGNAM.empty()) return;
    std::string folder;
    DRIVETESTDIRECTORY(44, folder);
    GLOGNAM = folder + "DRFCNV.LOG";
}
}  // namespace

void LOGOUTINIT() {
    LogName();
    if (L_FSTAT(GLOGNAM)) FILEDEL(GLOGNAM);
    PENDING.clear();
    COLLECTING = true;
}

void LOGOUTEND() {
    if (!COLLECTING) return;
    COLLECTING = false;
    std::string entries;
    entries.swap(PENDING);
    if (entries.empty()) {
        // A conversion without entries leaves no log, as one that started by
        // deleting it and wrote nothing.
        if (L_FSTAT(GLOGNAM)) FILEDEL(GLOGNAM);
        return;
    }
    if (!win::WriteFileAtomic(GLOGNAM, entries)) {
        // The log folder may have gone since the name was fixed: make it again.
        std::error_code ec;
        fs::create_directories(win::MapPath(GLOGNAM).parent_path(), ec);
        win::WriteFileAtomic(GLOGNAM, entries);  // log writes that fail are not reported
    }
}

const std::string& LOG_FILE_NAME() { return GLOGNAM; }

void DOUT(std::string_view text) {
    // The first line of a process names the log without emptying it: a log
    // kept from an earlier conversion (DEBUG.STD) stays, and the line follows it.
    LogName();
    std::string line;
    BAISTCUT(text, 80, line);
    line += "\r\n";
    if (COLLECTING) {
        PENDING += line;
        return;
    }
    // Outside a conversion a line goes straight to the end of the log.
    FILE* f = win::OpenFile(GLOGNAM, "ab");
    if (f == nullptr) {
        std::error_code ec;
        fs::create_directories(win::MapPath(GLOGNAM).parent_path(), ec);
        f = win::OpenFile(GLOGNAM, "ab");
    }
    if (f == nullptr) return;  // log writes that fail are not reported
    win::WriteBytes(f, line.data(), line.size());
    std::fclose(f);
}

void LOGOUT(int16_t code, std::string_view message) {
    SYSTEMTIME t = win::Now();
    std::string msg;
    BAISTCUT(message, 80, msg);
    char time_line[96];
    std::snprintf(time_line, sizeof time_line, "TIME,Q915,%u/%u/%u - %u:%u:%u.%u", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    DOUT("####,Q915,DXF/DWG converter error logfile");
    DOUT("CODE,Q915," + std::to_string(code));
    DOUT("MSGS,Q915," + msg);
    DOUT(time_line);
}
