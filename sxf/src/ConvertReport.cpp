// The report file writer, its key counters and the result texts.
#include "sxf/ConvertReport.h"

#include <unistd.h>

#include <string_view>
#include <system_error>

#include "win/files.h"
#include "win/profile.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// Blanks as the profile functions trim names and values (never trail bytes).
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// A section or key name as the profile functions match it: trimmed, ASCII
// letters in upper case, double-byte characters as they are.
std::string Folded(std::string_view name) { return sjis::UpperAscii(TrimBlanks(name)); }

}  // namespace

ConvertReport::~ConvertReport() { Flush(); }

void ConvertReport::Write(const std::string& section, const std::string& key, const std::string& value) {
    if (path_.empty()) return;
    std::string clean = value;
    for (char& c : clean) {
        if (c == '\r' || c == '\n' || c == '\0') c = ' ';  // CP932 trail bytes are never these
    }
    const bool first = mode_ == Mode::Unopened;
    if (first) {
        // The first line goes through the profile function, which makes the
        // file; a report that was there already stays with it.
        std::error_code ec;
        file_ = win::ProfilePath(path_);
        const bool existed =
            std::filesystem::symlink_status(file_, ec).type() != std::filesystem::file_type::not_found;
        const bool written =
            WritePrivateProfileString(section.c_str(), key.c_str(), clean.c_str(), path_.c_str());
        mode_ = !existed && written ? Mode::Own : Mode::Profile;
        if (mode_ == Mode::Profile) return;
    } else if (mode_ == Mode::Profile) {
        WritePrivateProfileString(section.c_str(), key.c_str(), clean.c_str(), path_.c_str());
        return;
    } else if (!win::Profile::IsStorableSection(section) || !win::Profile::IsStorableKey(key) ||
               !win::Profile::IsStorableText(clean)) {
        return;  // refused by the profile function too
    }

    // The same change to the copy kept here: a new section goes at the end,
    // a new key after its section's last line, a known key keeps its spelling.
    const std::string name(TrimBlanks(key));
    const std::string_view trimmed = TrimBlanks(clean);
    auto [at, added] = section_index_.try_emplace(Folded(section), sections_.size());
    if (added) {
        Section s;
        s.header = "[" + std::string(TrimBlanks(section)) + "]";
        sections_.push_back(std::move(s));
    }
    Section& s = sections_[at->second];
    const bool last_section = at->second + 1 == sections_.size();
    auto [line, new_key] = s.keys.try_emplace(Folded(name), s.starts.size());
    if (!new_key) {
        // The value runs from after the line's first '=' (the name holds
        // none) to its line end.
        const size_t i = line->second;
        const size_t begin = s.body.find('=', s.starts[i]) + 1;
        const size_t end = (i + 1 < s.starts.size() ? s.starts[i + 1] : s.body.size()) - 2;
        if (TrimBlanks(std::string_view(s.body).substr(begin, end - begin)) == trimmed) return;  // unchanged
        s.body.replace(begin, end - begin, clean);
        const size_t grown = clean.size() - (end - begin);  // wraps when it shrinks, and wraps back
        for (size_t j = i + 1; j < s.starts.size(); ++j) s.starts[j] += grown;
        stale_ = true;
        return;
    }
    s.starts.push_back(s.body.size());
    const size_t line_start = s.body.size();
    s.body += name;
    s.body += '=';
    s.body += clean;
    s.body += "\r\n";
    if (first) {
        size_ = Bytes().size();  // what the profile function wrote
        return;
    }
    if (stale_ || !last_section) {
        stale_ = true;
        return;
    }
    std::string bytes;
    if (added) bytes = s.header + "\r\n";
    bytes.append(s.body, line_start, std::string::npos);
    if (!Append(bytes)) stale_ = true;
}

bool ConvertReport::Append(const std::string& bytes) {
    if (!append_.IsOpen()) {
        // The file must still be the one this report wrote: one that went
        // away or changed size is made again whole by Flush.
        std::error_code ec;
        if (std::filesystem::file_size(file_, ec) != size_ || ec) return false;
        // The name the profile function was given maps to file_ unless it
        // names no folder (then file_ is in the Windows folder).
        if (!append_.Open(win::MapPath(path_) == file_ ? path_ : file_.string(), win::File::Mode::Append)) {
            return false;
        }
    }
    if (append_.Write(bytes)) {
        size_ += bytes.size();
        return true;
    }
    // No part of a line stays behind.
    append_.Close();
    if (truncate(file_.c_str(), static_cast<off_t>(size_)) != 0) size_ = static_cast<uintmax_t>(-1);
    return false;
}

std::string ConvertReport::Bytes() const {
    std::string out;
    for (const Section& s : sections_) {
        out += s.header;
        out += "\r\n";
        out += s.body;
    }
    return out;
}

void ConvertReport::Flush() noexcept {
    if (mode_ != Mode::Own || !stale_) return;
    try {
        // Through the profile engine's own save: a temporary file and a
        // rename, the file's permissions kept, a read-only file refused.
        // The open file is the one the rename replaces.
        if (append_.IsOpen()) append_.Close();
        const std::string bytes = Bytes();
        if (win::Profile(bytes).Save(file_)) {
            stale_ = false;
            size_ = bytes.size();
        }
    } catch (...) {
    }
}

int ReportCounters::Next(const std::string& family) { return ++counters_[family]; }

std::string ReportCounters::NextKey(const std::string& family) {
    return family + "_" + std::to_string(Next(family));
}

bool ReportCounters::FirstTime(const std::string& id) { return fired_.insert(id).second; }

const char* ResultText(int code) {
    switch (code) {
        case 2: return "変換元ファイルが見つかりません。";
        case 3: return "変換先ディレクトリが見つかりません。";
        case 4: return "変換先ファイルに読み取り専用属性がついています。";
        case 5: return "変換設定情報の読み込みに失敗しました。";
        case 10: return "ドラフトファイルのオープンに失敗しました。";
        case 11: return "用紙情報の取得に失敗しました。";
        case 12: return "層・層グループ情報の取得に失敗しました。";
        case 20: return "図形要素情報の取得に失敗しました。";
        case 21: return "背景ラスタ情報の取得時にエラーが発生しました。";
        case 23: return "集合図形の図形整理時にエラーが発生しました。";
        case 24: return "集合図形内要素の属性調整時にエラーが発生しました。";
        case 30: return "SXFファイルのオープン処理に失敗しました。";
        case 31: return "シンボル定義ファイルのオープンに失敗しました。";
        case 32: return "層情報の書き込み時にエラーが発生しました。";
        case 33: return "色情報の書き込み時にエラーが発生しました。";
        case 34: return "線幅情報の書き込み時にエラーが発生しました。";
        case 35: return "線種情報の書き込み時にエラーが発生しました。";
        case 36: return "フォント情報の書き込み時にエラーが発生しました。";
        case 40: return "複合曲線情報の書き込み時にエラーが発生しました。";
        case 41: return "複合図形情報の書き込み時にエラーが発生しました。";
        case 42: return "部分図情報の書き込み時にエラーが発生しました。";
        case 43: return "用紙情報の書き込み時にエラーが発生しました。";
        default: return "";
    }
}
