// The lower half of the VXR reader: opening the file, reading it line by line
// within the format's limits, splitting fields, classifying the keyword, the
// error state and the saved file position. It knows no record's meaning.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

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
    split_.reset();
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

// Any stream already open is closed by readfinish before this one is taken, so a second call
// replaces the first file. The path from the other overload is kept across that reset.
int VxrRead102Base::readinit(FILE* stream) {
    if (!IsOk()) return 0;
    std::string keep = path_;
    readfinish();
    path_ = keep;
    nfield_ = 0;
    // Up to one byte past the limit and the line's end.
    line_ = std::make_unique<char[]>(vxr::kMaxLineBytes + 2);
    split_ = std::make_unique<char[]>(vxr::kMaxLineBytes + 1);
    code_ = -1;
    initdefault();
    fp_ = stream;
    if (!fp_) {
        Set_Error(2);
        return 0;
    }
    // Reading starts where the stream stands.
    const off_t at = ftello(fp_);
    window_ = std::make_unique<char[]>(kWindowBytes);
    // If ftello fails (-1), the window starts at 0 and file_pos_ is -1, so the first Refill finds
    // 0 != -1 and seeks to offset 0 before reading.
    window_off_ = at > 0 ? static_cast<int64_t>(at) : 0;
    file_pos_ = at >= 0 ? window_off_ : -1;
    ResetWindow();
    return 1;
}

void VxrRead102Base::initdefault() {
    if (IsOk()) attr_.init();
}

int VxrRead102Base::readfinish() {
    if (fp_) std::fclose(fp_);
    fp_ = nullptr;
    line_.reset();
    split_.reset();
    nfield_ = 0;
    window_.reset();
    window_len_ = window_pos_ = 0;
    window_off_ = 0;
    file_pos_ = -1;
    pins_.clear();
    pinned_bytes_ = 0;
    pin_ = nullptr;
    return 0;
}

int64_t VxrRead102Base::InputBytes() {
    if (!fp_) return 0;
    // Run calls this after readinit and before reading. It leaves the stream at the end, so
    // file_pos_ must stop matching the window's end.
    file_pos_ = -1;  // the stream moves: the next fill seeks first
    if (fseeko(fp_, 0, SEEK_END) != 0) return 0;
    const off_t end = ftello(fp_);
    return end > 0 ? static_cast<int64_t>(end) : 0;
}

// The logical read position is counted from the kept range being read, or else from the buffer. It
// is not the stream's position, which may be elsewhere.
int64_t VxrRead102Base::get_fp() {
    if (!fp_) return 0;
    if (pin_) return pin_start_ + static_cast<int64_t>(pin_pos_);
    return window_off_ + static_cast<int64_t>(window_pos_);
}

// There is only one saved slot, so a second backup before fp_restore overwrites the first.
void VxrRead102Base::fp_backup(int64_t pos) {
    saved_pos_ = get_fp();
    fp_seek(pos);
}

void VxrRead102Base::ResetWindow() {
    window_len_ = 0;
    window_pos_ = 0;
    pin_ = nullptr;
}

bool VxrRead102Base::fp_seek(int64_t pos) {
    if (!fp_ || !window_ || pos < 0) return false;
    // A kept range that holds the position.
    auto kept = pins_.upper_bound(pos);
    if (kept != pins_.begin()) {
        --kept;
        if (pos < kept->first + static_cast<int64_t>(kept->second.size())) {
            pin_ = &kept->second;
            pin_start_ = kept->first;
            pin_pos_ = static_cast<size_t>(pos - kept->first);
            return true;
        }
    }
    pin_ = nullptr;
    // Within the bytes the buffer holds: no file call.
    if (pos >= window_off_ && pos <= window_off_ + static_cast<int64_t>(window_len_)) {
        window_pos_ = static_cast<size_t>(pos - window_off_);
        return true;
    }
    if (fseeko(fp_, static_cast<off_t>(pos), SEEK_SET) != 0) {
        file_pos_ = -1;
        return false;
    }
    file_pos_ = pos;
    // The window is emptied at pos, so the next Refill reads from pos, and file_pos_ already
    // matches it.
    window_off_ = pos;
    ResetWindow();
    return true;
}

void VxrRead102Base::fp_restore() { fp_seek(saved_pos_); }

// Reads the bytes that follow the current window. It seeks only when file_pos_ says the stream is
// elsewhere. It returns false at end of file or on a failed seek.
bool VxrRead102Base::Refill() {
    const int64_t next = window_off_ + static_cast<int64_t>(window_len_);
    if (file_pos_ != next) {
        if (fseeko(fp_, static_cast<off_t>(next), SEEK_SET) != 0) return false;
        file_pos_ = next;
    }
    const size_t got = std::fread(window_.get(), 1, kWindowBytes, fp_);
    file_pos_ += static_cast<int64_t>(got);
    window_off_ = next;
    window_len_ = got;
    window_pos_ = 0;
    return got > 0;
}

// Copies the bytes [start, end) into memory so that later seeks into them need no file read. A
// range is refused if it is over kMaxPinBytes, would pass kPinBudget, has a start already kept, or
// overlaps a kept range.
void VxrRead102Base::PinRange(int64_t start, int64_t end) {
    if (!fp_ || !window_ || start < 0 || end <= start) return;
    const auto bytes = static_cast<uint64_t>(end - start);
    if (bytes > kMaxPinBytes || pinned_bytes_ + bytes > kPinBudget || pins_.count(start)) return;
    // Ranges never overlap one kept before.
    auto next = pins_.lower_bound(start);
    if (next != pins_.end() && next->first < end) return;
    if (next != pins_.begin() && std::prev(next)->first + static_cast<int64_t>(std::prev(next)->second.size()) > start)
        return;
    std::string kept(static_cast<size_t>(bytes), '\0');
    if (start >= window_off_ && end <= window_off_ + static_cast<int64_t>(window_len_)) {
        std::memcpy(kept.data(), window_.get() + (start - window_off_), kept.size());
    } else {
        // Reading the range from the file moves the stream, so the next Refill must seek.
        file_pos_ = -1;
        if (fseeko(fp_, static_cast<off_t>(start), SEEK_SET) != 0) return;
        if (std::fread(kept.data(), 1, kept.size(), fp_) != kept.size()) return;
    }
    pinned_bytes_ += kept.size();
    // The position is taken before the range is added. fp_seek then moves reading into memory if
    // that position falls inside the new range.
    const int64_t at = get_fp();
    pins_.emplace(start, std::move(kept));
    // The position stays; it may now lie in the range kept.
    fp_seek(at);
}

// Reads up to '\n' across refills and kept ranges. total counts every byte, while only kKeep bytes
// are copied. The result is 1 only when some byte other than a final carriage return was kept.
int VxrRead102Base::GetLine() {
    if (!fp_ || !line_ || !window_) return 0;
    // Up to one byte past the limit is kept, to tell a full line from a long one.
    char* const buf = line_.get();
    constexpr size_t kKeep = vxr::kMaxLineBytes + 1;
    size_t kept = 0, total = 0;
    for (;;) {
        const char* data;
        size_t avail;
        if (pin_) {
            if (pin_pos_ >= pin_->size()) {
                // The kept range is read: the line goes on in the file.
                if (!fp_seek(pin_start_ + static_cast<int64_t>(pin_->size()))) break;
                continue;
            }
            data = pin_->data() + pin_pos_;
            avail = pin_->size() - pin_pos_;
        } else {
            if (window_pos_ >= window_len_ && !Refill()) break;
            data = window_.get() + window_pos_;
            avail = window_len_ - window_pos_;
        }
        const char* lf = static_cast<const char*>(std::memchr(data, '\n', avail));
        const size_t n = lf ? static_cast<size_t>(lf - data) : avail;
        if (kept < kKeep) {
            const size_t take = std::min(n, kKeep - kept);
            std::memcpy(buf + kept, data, take);
            kept += take;
        }
        total += n;
        const size_t used = n + (lf ? 1 : 0);
        if (pin_)
            pin_pos_ += used;
        else
            window_pos_ += used;
        if (lf) break;
    }
    // The '\r' is dropped only when nothing was cut, because only then does kept - 1 hold the
    // line's last byte.
    if (total > 0 && total == kept && buf[kept - 1] == '\r') --kept;
    // A line of exactly kMaxLineBytes stays whole. One byte longer is cut at or before the limit
    // by sjis::CutPoint, so no double-byte character is split.
    const size_t n = kept > vxr::kMaxLineBytes ? sjis::CutPoint(std::string_view(buf, kept), vxr::kMaxLineBytes) : kept;
    buf[n] = '\0';
    return kept > 0 ? 1 : 0;
}

int VxrRead102Base::DivLine() {
    if (!line_ || !split_) return 0;
    const char* const line = line_.get();
    // GetLine has already cut the line to the limit, so this bound only guards the copy into
    // split_.
    const size_t n = std::min(std::strlen(line), vxr::kMaxLineBytes);
    std::memcpy(split_.get(), line, n);
    nfield_ = static_cast<uint16_t>(vxr::SplitInPlace(split_.get(), n, field_at_));
    return 1;
}

int VxrRead102Base::GetParam() {
    if (!GetLine()) return 0;
    // Field() gives "" past the fields DivLine filled.
    DivLine();
    // Every later record handler works from the code_ classified here from the first field.
    code_ = SrchKeyword(Field(0));
    return 1;
}
