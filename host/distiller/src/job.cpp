// Job records of the distiller: decoding what a sender wrote (every length
// checked, nothing read past the data) and encoding them for senders.
#include "distiller/job.h"

#include <cstring>
#include <string_view>

namespace distiller {

namespace {

std::string Unquote(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return std::string(s);
}

// The text of a zero-terminated field, or nullopt when the zero is missing.
std::optional<std::string> Field(const unsigned char* p, size_t size) {
    const void* zero = std::memchr(p, 0, size);
    if (!zero) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(p), static_cast<const unsigned char*>(zero) - p);
}

// The next word of a command line: a quoted text (quotes removed) or a run
// of non-blanks. False at the end or at a quote that is never closed.
bool NextWord(std::string_view& s, std::string& word, bool& quoted) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    s.remove_prefix(i);
    if (s.empty()) return false;
    if (s[0] == '"') {
        const size_t close = s.find('"', 1);
        if (close == std::string_view::npos) return false;
        word = std::string(s.substr(1, close - 1));
        quoted = true;
        s.remove_prefix(close + 1);
        return true;
    }
    const size_t end = s.find(' ');
    word = std::string(s.substr(0, end));
    quoted = false;
    s.remove_prefix(end == std::string_view::npos ? s.size() : end);
    return true;
}

}  // namespace

std::optional<Job> DecodeJob(uint32_t id, const void* data, size_t size) {
    if (!data) return std::nullopt;
    const auto* p = static_cast<const unsigned char*>(data);
    Job job;
    if (id == kRecordJob) {
        if (size != kRecordSize) return std::nullopt;
        auto ps = Field(p + 4, kPathField);
        auto pdf = Field(p + 4 + kPathField, kPathField);
        if (!ps || !pdf) return std::nullopt;
        job.ps = Unquote(*ps);
        job.pdf = Unquote(*pdf);
    } else if (id == kCommandJob) {
        auto text = Field(p, size);
        if (!text) return std::nullopt;
        std::string_view s = *text;
        std::string word;
        bool quoted = false;
        while (NextWord(s, word, quoted)) {
            if (!quoted && (word == "/Q" || word == "/q")) continue;
            if (!quoted && (word == "/O" || word == "/o" || word == "/J" || word == "/j")) {
                std::string value;
                if (!NextWord(s, value, quoted)) return std::nullopt;
                (word == "/O" || word == "/o" ? job.pdf : job.options) = value;
                continue;
            }
            job.ps = word;
        }
        if (!s.empty()) return std::nullopt;  // an unclosed quote
    } else {
        return std::nullopt;
    }
    if (job.ps.empty()) return std::nullopt;
    return job;
}

bool EncodeRecord(const std::string& ps, const std::string& pdf, unsigned char out[kRecordSize]) {
    std::memset(out, 0, kRecordSize);
    const std::string qps = "\"" + ps + "\"";
    const std::string qpdf = pdf.empty() ? std::string() : "\"" + pdf + "\"";
    if (qps.size() >= kPathField || qpdf.size() >= kPathField) return false;
    std::memcpy(out + 4, qps.data(), qps.size());
    std::memcpy(out + 4 + kPathField, qpdf.data(), qpdf.size());
    return true;
}

std::string EncodeCommandLine(const std::string& ps, const std::string& pdf, const std::string& options) {
    std::string cmd = " /Q";
    if (!pdf.empty()) cmd += " /O \"" + pdf + "\"";
    if (!options.empty()) cmd += " /J \"" + options + "\"";
    return cmd + " \"" + ps + "\"";
}

}  // namespace distiller
