// Helpers shared by the save and dialog tests: the files of a folder with
// their bytes, a seeded cabinet tree with fixed folder times, and the fixed
// clock of a session.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "bindervault/mgmt_fixture.h"
#include "repair_save.h"
#include "win/files.h"
#include "win/runtime.h"

namespace bindfix_testing {

// Every file below a Windows-form folder ("SUB\NAME") with its bytes.
inline std::map<std::string, std::string> Files(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& rel : repairsave::TreeFiles(folder)) win::ReadWholeFile(folder + "\\" + rel, out[rel]);
    return out;
}

inline std::string ReadAll(const std::string& path) {
    std::string bytes;
    win::ReadWholeFile(path, bytes);
    return bytes;
}

// A folder's time, so the date column of the rows is known (noon UTC: the
// same day in every time zone the tests run in).
inline void SetFolderDate(const std::string& folder, int year, int month, int day) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    const struct timespec times[2] = {{timegm(&t), 0}, {timegm(&t), 0}};
    utimensat(AT_FDCWD, win::MapPath(folder).c_str(), times, 0);
}

// A cabinet at `path` holding an unmanaged binder folder B_00010, all binder
// folders dated 2026-01-02.
inline bool BuildCabinet(const std::string& path) {
    if (!bindervault::BuildTree(path, bindervault::DataKind::Cabinet, bindervault::Fault::UnmanagedFolder))
        return false;
    for (const char* name : {"B_00001", "B_00002", "B_00003", "B_00010"})
        SetFolderDate(path + "\\" + name, 2026, 1, 2);
    return true;
}

}  // namespace bindfix_testing
