// A test stand-in for the file cipher: answers the result code named by
// $REGCSV_STUB_RESULT (0 when unset), writes what it was given (both paths and
// the CSV bytes as it found them) to $REGCSV_STUB_LOG, and on 0 copies the CSV to
// the output path. Built twice: once without its export, for the missing-export case.
#include <cstdlib>
#include <fstream>
#include <string>

#include "win/files.h"

#ifndef REGCSV_STUB_NO_EXPORT
extern "C" int ZMPROC_FILECIPHER(const char* csv_path, const char* zmd_path) {
    std::string csv;
    const bool readable = win::ReadWholeFile(csv_path, csv);
    if (const char* log = std::getenv("REGCSV_STUB_LOG")) {
        std::ofstream out(log, std::ios::binary | std::ios::trunc);
        out << "csv=" << csv_path << "\nout=" << zmd_path << "\nreadable=" << readable << "\n" << csv;
    }
    const char* result = std::getenv("REGCSV_STUB_RESULT");
    const int code = result != nullptr ? std::atoi(result) : 0;
    if (code == 0 && !win::WriteFileAtomic(zmd_path, csv)) return 5;
    return code;
}
#else
extern "C" int ZMPROC_SOMETHING_ELSE() { return 0; }
#endif
