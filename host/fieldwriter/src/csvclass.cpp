// The CSV field writer: builds a row in memory and writes it whole, through the
// file layer's WriteBytes so that the fault plan can make a row fail. Fields are
// scanned character by character, so a Shift-JIS trail byte is never taken for
// the separator, and a field's broken last character (a lead byte alone) is
// left out. Reading CSV is not part of this writer.
#include "fieldwriter/csvclass.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "win/files.h"
#include "win/sjis.h"

namespace {

bool NeedsQuotes(std::string_view field, char separator) {
    for (size_t i = 0; i < field.size(); i += sjis::CharLen(field, i)) {
        char c = field[i];
        if (sjis::CharLen(field, i) == 1 && (c == separator || c == '"' || c == '\r' || c == '\n')) {
            return true;
        }
    }
    return false;
}

// A field without a last lead byte that has no trail byte: a Shift-JIS
// reader would take the separator or line end after it for its trail, and
// readers would disagree on the row's fields.
std::string_view WithoutLoneLead(std::string_view field) {
    if (sjis::EndsInLoneLead(field)) field.remove_suffix(1);
    return field;
}

void AppendQuoted(std::string& row, std::string_view field) {
    row += '"';
    for (size_t i = 0; i < field.size();) {
        size_t n = sjis::CharLen(field, i);
        if (n == 1 && field[i] == '"') row += '"';
        row.append(field.substr(i, n));
        i += n;
    }
    row += '"';
}

}  // namespace

CSVCLASS::CSVCLASS(const char* path, int mode, unsigned int buffer_size, char separator) : separator_(separator) {
    if (path == nullptr || *path == '\0' || (mode != kModeWrite && mode != kModeWriteNew)) return;
    const std::filesystem::path target = win::MapPath(path);
    const int create = mode == kModeWriteNew ? O_CREAT | O_EXCL : O_CREAT | O_TRUNC;
    int fd = ::open(target.c_str(), O_WRONLY | create | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        return;
    }
    row_.reserve(buffer_size);
}

CSVCLASS::~CSVCLASS() {
    if (file_ != nullptr) std::fclose(file_);
}

BOOL CSVCLASS::IsOK() const { return file_ != nullptr && !failed_; }

BOOL CSVCLASS::WriteFieldIni() {
    row_.clear();
    row_has_field_ = false;
    return IsOK();
}

BOOL CSVCLASS::WriteField(const char* text) {
    if (!IsOK()) return FALSE;
    if (row_has_field_) row_ += separator_;
    row_has_field_ = true;
    const std::string_view field =
        WithoutLoneLead(text != nullptr ? std::string_view(text) : std::string_view());
    if (NeedsQuotes(field, separator_)) {
        AppendQuoted(row_, field);
    } else {
        row_.append(field);
    }
    return TRUE;
}

BOOL CSVCLASS::WriteStringEX() {
    if (!IsOK()) return FALSE;
    row_ += "\r\n";
    bool ok = win::WriteBytes(file_, row_.data(), row_.size()) && std::fflush(file_) == 0;
    row_.clear();
    row_has_field_ = false;
    if (!ok) failed_ = true;
    return ok ? TRUE : FALSE;
}
