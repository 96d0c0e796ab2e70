// The lower half of the VXR reader: opening the file, reading it line by line
// within the format's limits, splitting fields, classifying the keyword, the
// error state and the saved file position. It knows no record's meaning.
#include <cstdio>
#include <cstring>

#include "vxr/vxr102.h"
#include "win/files.h"
#include "win/sjis.h"

VxrRead102Base::VxrRead102Base() { initmaster(); }

VxrRead102Base::~VxrRead102Base() {
    if (fp_) std::fclose(fp_);
}

int VxrRead102Base::initmaster() {
    error_ = 1;
    fp_ = nullptr;
    line_.reset();
    fields_.reset();
    nfield_ = 0;
    code_ = -1;
    return 1;
}

int VxrRead102Base::Get_Error(char* text) {
    if (text) {
        const char* msg = "";
        if (error_ == 0) msg = vxr::kMsgOk;
        if (error_ == 1) msg = vxr::kMsgBasicInfo;
        if (error_ == 2) msg = vxr::kMsgOpenFailed;
        if (error_ == 3) msg = vxr::kMsgTruncated;
        std::strcpy(text, msg);
    }
    return error_;
}

void VxrRead102Base::Set_Error(int code) {
    if (IsOk() || code == 0) error_ = code;
}

int VxrRead102Base::readinit(const char* path) {
    if (!IsOk()) return 0;
    path_ = path ? path : "";
    FILE* f = path_.empty() ? nullptr : win::OpenFile(path_, "rb");
    if (!f) {
        readfinish();
        Set_Error(2);
        return 0;
    }
    return readinit(f);
}

int VxrRead102Base::readinit(FILE* stream) {
    if (!IsOk()) return 0;
    std::string keep = path_;
    readfinish();
    path_ = keep;
    nfield_ = 0;
    line_ = std::make_unique<char[]>(vxr::kMaxLineBytes + 1);
    fields_ = std::make_unique<char[][vxr::kFieldBufBytes]>(vxr::kMaxFields);
    code_ = -1;
    initdefault();
    fp_ = stream;
    if (!fp_) {
        Set_Error(2);
        return 0;
    }
    return 1;
}

void VxrRead102Base::initdefault() {
    if (IsOk()) attr_.init();
}

int VxrRead102Base::readfinish() {
    if (fp_) std::fclose(fp_);
    fp_ = nullptr;
    line_.reset();
    fields_.reset();
    nfield_ = 0;
    return 0;
}

int64_t VxrRead102Base::InputBytes() {
    if (!fp_) return 0;
    const off_t at = ftello(fp_);
    if (at < 0 || fseeko(fp_, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(fp_);
    fseeko(fp_, at, SEEK_SET);
    return end > 0 ? static_cast<int64_t>(end) : 0;
}

int64_t VxrRead102Base::get_fp() { return fp_ ? static_cast<int64_t>(ftello(fp_)) : 0; }

void VxrRead102Base::fp_backup(int64_t pos) {
    saved_pos_ = get_fp();
    if (fp_) fseeko(fp_, static_cast<off_t>(pos), SEEK_SET);
}

bool VxrRead102Base::fp_seek(int64_t pos) {
    return fp_ && pos >= 0 && fseeko(fp_, static_cast<off_t>(pos), SEEK_SET) == 0;
}

void VxrRead102Base::fp_restore() {
    if (fp_) fseeko(fp_, static_cast<off_t>(saved_pos_), SEEK_SET);
}

int VxrRead102Base::GetLine() {
    if (!fp_ || !line_) return 0;
    // Up to one byte past the limit is kept, to tell a full line from a long one.
    char buf[vxr::kMaxLineBytes + 2];
    size_t kept = 0, total = 0;
    int ch;
    // The stream is this reader's alone: no lock per byte.
    while ((ch = getc_unlocked(fp_)) != EOF && ch != '\n') {
        if (kept < sizeof buf) buf[kept++] = static_cast<char>(ch);
        ++total;
    }
    if (total > 0 && total == kept && buf[kept - 1] == '\r') --kept;
    size_t n = kept > vxr::kMaxLineBytes ? sjis::CutPoint(std::string_view(buf, kept), vxr::kMaxLineBytes) : kept;
    std::memcpy(line_.get(), buf, n);
    line_[n] = '\0';
    return kept > 0 ? 1 : 0;
}

int VxrRead102Base::DivLine() {
    if (!line_ || !fields_) return 0;
    nfield_ = static_cast<uint16_t>(vxr::DivLine(std::string_view(line_.get()), fields_.get()));
    return 1;
}

const char* VxrRead102Base::Field(size_t i) const {
    if (!fields_ || i >= nfield_ || i >= vxr::kMaxFields) return "";
    return fields_[i];
}

int VxrRead102Base::GetParam() {
    if (!GetLine()) return 0;
    for (size_t i = 0; i < vxr::kMaxFields; ++i) fields_[i][0] = '\0';
    DivLine();
    code_ = SrchKeyword(Field(0));
    return 1;
}
