// CSVCLASS: the host's CSV field writer. It writes one row at a time to a file:
// fields joined by a separator, a field quoted only when it holds the separator,
// a double quote, CR or LF, rows ended by CRLF. It does not read CSV.
#pragma once

#include <cstdio>
#include <string>

#include "win/types.h"

class CSVCLASS {
public:
    // The only mode the callers use: 1 = create (or truncate) the file for writing.
    // A new file is readable and writable by its owner only, and a symbolic link
    // at the path is not followed. `buffer_size` is the row buffer reserved up
    // front; longer rows still go out whole.
    static constexpr int kModeWrite = 1;
    // 2 = create a new file only: the file fails to open when the path exists,
    // so a writer that picks a free name owns the file it gets.
    static constexpr int kModeWriteNew = 2;

    CSVCLASS(const char* path, int mode, unsigned int buffer_size, char separator);
    virtual ~CSVCLASS();
    CSVCLASS(const CSVCLASS&) = delete;
    CSVCLASS& operator=(const CSVCLASS&) = delete;

    // Nonzero while the file is open and no write has failed.
    BOOL IsOK() const;
    // Begins a new row, dropping any fields not yet written out.
    BOOL WriteFieldIni();
    // Appends one field (nullptr is an empty field) to the row being built.
    BOOL WriteField(const char* text);
    // Writes the row and its CRLF to the file. A failed write (full disk, the
    // fault plan of the file layer) leaves the writer not OK.
    BOOL WriteStringEX();

private:
    FILE* file_ = nullptr;
    bool failed_ = false;
    char separator_;
    bool row_has_field_ = false;
    std::string row_;
};
