// Module DXFIBUFF: reads the DXF file line by line (a trailing CR dropped, at
// most 255 bytes kept of a line, cut on a character boundary) and shows the
// progress; DXF_PAIR_READ applies the reader's group-pair rules for every
// reading loop; the block work files are read and written here too.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "drfcnv/file_srv.h"
#include "drfcnv/str_srv.h"
#include "drfcnv/xdrfcnv.h"
#include "dxfin.h"
#include "filesvc/filesvc.h"
#include "win/files.h"
#include "win/sjis.h"

namespace {

constexpr size_t CHUNK = 65536;

struct reader {
    win::File DXF_FP;
    bool DXF_OPN = false;
    bool DXF_EOF = false;
    std::string DXF_FILE;
    int64_t FSIZE = 0;
    int64_t READSIZE = 0;
    int16_t READRITU = 0;
    std::string buf;
    size_t pos = 0;
    bool at_end = false;

    // More bytes into the buffer; false at the end or on a read failure.
    bool Fill() {
        if (at_end) return false;
        buf.erase(0, pos);
        pos = 0;
        const size_t have = buf.size();
        buf.resize(have + CHUNK);
        size_t got = 0;
        const bool ok = DXF_FP.Read(buf.data() + have, CHUNK, got);
        buf.resize(have + (ok ? got : 0));
        if (!ok || got == 0) at_end = true;
        return ok && got > 0;
    }
    // One raw line without its LF; false when nothing is left.
    bool Line(std::string& out) {
        for (;;) {
            const size_t lf = buf.find('\n', pos);
            if (lf != std::string::npos) {
                out.assign(buf, pos, lf - pos);
                pos = lf + 1;
                return true;
            }
            if (!Fill()) break;
        }
        if (pos >= buf.size()) return false;
        out.assign(buf, pos, std::string::npos);
        pos = buf.size();
        return true;
    }
};

reader R;

void DISPLAYREADRITU() {
    if (R.FSIZE <= 0) return;
    const auto per = static_cast<int16_t>(std::clamp<int64_t>(
        std::llround(static_cast<double>(R.READSIZE) / static_cast<double>(R.FSIZE) * 100.0), 0, 100));
    if (per != R.READRITU) {
        R.READRITU = per;
        XCAD_PRCPERCENT(per);
    }
}

}  // namespace

void DXF_FILE_READ_START(const std::string& FNAM, int16_t& rtn) {
    R.DXF_FP.Close();
    R.DXF_OPN = false;
    R.DXF_EOF = false;
    R.buf.clear();
    R.pos = 0;
    R.at_end = false;
    // A file that exists but cannot be opened is as missing.
    if (!L_FSTAT(FNAM) || !R.DXF_FP.Open(FNAM, win::File::Mode::Read)) {
        rtn = -1;
        return;
    }
    R.FSIZE = FILESIZELONG(FNAM);
    R.DXF_FILE = FNAM;
    R.READSIZE = 0;
    R.READRITU = 0;
    rtn = 0;
    R.DXF_OPN = true;
    R.DXF_EOF = !R.Fill();
}

bool DXF_FILE_READ(std::string& data) {
    if (!R.DXF_OPN || R.DXF_EOF) return false;
    // Read into the caller's string: its storage serves line after line.
    std::string& line = data;
    if (!R.Line(line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    R.READSIZE += static_cast<int64_t>(line.size()) + 2;
    if (line.size() > DXF_LINE_MAX) line.resize(sjis::CutPoint(line, DXF_LINE_MAX));
    if (PROCESSDISPLAY()) DISPLAYREADRITU();
    return true;
}

void DXF_FILE_READ_END(int16_t&) {
    if (R.DXF_OPN) R.DXF_FP.Close();
    R.DXF_OPN = false;
    R.buf.clear();
    R.buf.shrink_to_fit();
}

bool DXF_PAIR_READ(dxf_pair& pair) {
    for (;;) {
        if (!DXF_FILE_READ(pair.code)) return false;
        LONGSTRINGSPACEDEL(pair.code);
        if (pair.code >= "0" && pair.code <= "999") break;
    }
    if (!DXF_FILE_READ(pair.value)) return false;
    if (pair.code != "1") LONGSTRINGSPACEDEL(pair.value);
    pair.no = VALINT(pair.code);
    return true;
}

int64_t DXF_READSIZE() { return R.READSIZE; }
int64_t DXF_FSIZE() { return R.FSIZE; }
int16_t DXF_READRITU() { return R.READRITU; }

bool DXF_PAIR_READ_RAW(dxf_pair& pair, std::string& code_line, std::string& value_line) {
    for (;;) {
        if (!DXF_FILE_READ(code_line)) return false;
        pair.code = code_line;
        LONGSTRINGSPACEDEL(pair.code);
        if (pair.code >= "0" && pair.code <= "999") break;
    }
    if (!DXF_FILE_READ(value_line)) return false;
    pair.value = value_line;
    if (pair.code != "1") LONGSTRINGSPACEDEL(pair.value);
    pair.no = VALINT(pair.code);
    return true;
}

// ---- block work files ----------------------------------------------------------------

namespace {

int64_t BLOCK_WRITTEN = 0;

// The work directory mapped once: a conversion makes thousands of block
// files in it, and mapping every name alone would scan the directory each
// time. Work-file names are the reader's own upper-case names.
std::string NativePath(const std::string& windows_path) {
    static std::string dir, mapped;
    const size_t cut = windows_path.find_last_of('\\');
    if (cut == std::string::npos) return win::MapPath(windows_path).string();
    const std::string d = windows_path.substr(0, cut);
    if (d != dir) {
        mapped = win::MapPath(d).string();
        dir = d;
    }
    return mapped + "/" + windows_path.substr(cut + 1);
}

}  // namespace

void BLOCK_BUDGET_INIT() { BLOCK_WRITTEN = 0; }
int64_t BLOCK_FILES_WRITTEN() { return BLOCK_WRITTEN; }
int64_t BLOCK_FILES_BUDGET() {
    constexpr int64_t CEILING = int64_t{2} * 1024 * 1024 * 1024;
    return std::min<int64_t>(CEILING, std::max<int64_t>(R.FSIZE, 1) * 50);
}

namespace {

// Work files kept in memory, by native path, and their total size.
struct kept_files {
    std::unordered_map<std::string, std::shared_ptr<const std::string>> by_path;
    int64_t bytes = 0;
};
kept_files KEPT;

// The whole of an open file, or false when it is larger than `room` or cannot be read.
bool ReadAll(std::FILE* f, int64_t room, std::string& out) {
    if (std::fseek(f, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(f);
    if (size < 0 || size > room || std::fseek(f, 0, SEEK_SET) != 0) return false;
    out.resize(static_cast<size_t>(size));
    if (std::fread(out.data(), 1, out.size(), f) != out.size()) return false;
    // A file that grew meanwhile is read as a stream.
    return std::fgetc(f) == EOF;
}

}  // namespace

void BLOCK_FILE_FORGET(const std::string& path) {
    const auto it = KEPT.by_path.find(NativePath(path));
    if (it == KEPT.by_path.end()) return;
    KEPT.bytes -= static_cast<int64_t>(it->second->size());
    KEPT.by_path.erase(it);
}

void BLOCK_FILES_FORGET() {
    KEPT.by_path.clear();
    KEPT.bytes = 0;
}

bool block_file_in::Open(const std::string& path, bool keep) {
    Close();
    pos_ = 0;
    at_end_ = false;
    const std::string native = NativePath(path);
    if (keep) {
        const auto it = KEPT.by_path.find(native);
        if (it != KEPT.by_path.end()) {
            kept_ = it->second;
            src_ = kept_.get();
            at_end_ = true;
            return true;
        }
    }
    f_ = std::fopen(native.c_str(), "rb");
    if (!f_) return false;
    if (keep) {
        auto whole = std::make_shared<std::string>();
        if (ReadAll(f_, BLOCK_KEEP_MAX - KEPT.bytes, *whole)) {
            std::fclose(f_);
            f_ = nullptr;
            KEPT.bytes += static_cast<int64_t>(whole->size());
            KEPT.by_path.emplace(native, whole);
            kept_ = std::move(whole);
            src_ = kept_.get();
            at_end_ = true;
            return true;
        }
        // Too large to keep (or unreadable as a whole): read as a stream.
        std::rewind(f_);
    }
    return true;
}

bool block_file_in::Line(std::string& out) {
    for (;;) {
        const std::string& b = *src_;
        const size_t lf = b.find('\n', pos_);
        if (lf != std::string::npos) {
            out.assign(b, pos_, lf - pos_);
            pos_ = lf + 1;
            break;
        }
        if (!at_end_) {
            buf_.erase(0, pos_);
            pos_ = 0;
            const size_t have = buf_.size();
            buf_.resize(have + CHUNK);
            const size_t got = f_ ? std::fread(buf_.data() + have, 1, CHUNK, f_) : 0;
            buf_.resize(have + got);
            if (got == 0) at_end_ = true;
            continue;
        }
        if (pos_ >= b.size()) return false;
        out.assign(b, pos_, std::string::npos);
        pos_ = b.size();
        break;
    }
    if (!out.empty() && out.back() == '\r') out.pop_back();
    if (out.size() > DXF_LINE_MAX) out.resize(sjis::CutPoint(out, DXF_LINE_MAX));
    return true;
}

bool block_file_in::Pair(dxf_pair& p, std::string* code_line, std::string* value_line) {
    std::string c, v;
    for (;;) {
        if (!Line(c)) return false;
        p.code = c;
        LONGSTRINGSPACEDEL(p.code);
        if (p.code >= "0" && p.code <= "999") break;
    }
    if (!Line(v)) return false;
    p.value = v;
    if (p.code != "1") LONGSTRINGSPACEDEL(p.value);
    p.no = VALINT(p.code);
    if (code_line) *code_line = std::move(c);
    if (value_line) *value_line = std::move(v);
    return true;
}

void block_file_in::Close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    buf_.clear();
    kept_.reset();
    src_ = &buf_;
}

bool block_file_out::Open(const std::string& path) {
    Close();
    BLOCK_FILE_FORGET(path);
    buf_.clear();
    f_ = std::fopen(NativePath(path).c_str(), "wb");
    ok_ = f_ != nullptr;
    return ok_;
}

void block_file_out::Line(std::string_view text) {
    if (!f_) return;
    buf_.append(text);
    buf_.append("\r\n");
    BLOCK_WRITTEN += static_cast<int64_t>(text.size()) + 2;
    if (buf_.size() >= CHUNK) {
        if (!win::WriteBytes(f_, buf_.data(), buf_.size())) ok_ = false;
        buf_.clear();
    }
}

bool block_file_out::Close() {
    if (!f_) return ok_;
    if (!buf_.empty() && !win::WriteBytes(f_, buf_.data(), buf_.size())) ok_ = false;
    buf_.clear();
    if (std::fclose(f_) != 0) ok_ = false;
    f_ = nullptr;
    return ok_;
}
