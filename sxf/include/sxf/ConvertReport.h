// The conversion report: an INI file named by -L that the host reads after the
// run. ConvertReport writes one line at a time, to the bytes the platform's
// profile function would leave; ReportCounters numbers the message keys per
// family and keeps the once-only rules. The texts of the messages live with
// the code that raises them.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "win/files.h"

class ConvertReport {
public:
    explicit ConvertReport(std::string path) : path_(std::move(path)) {}
    // Brings the file up to date.
    ~ConvertReport();
    ConvertReport(const ConvertReport&) = delete;
    ConvertReport& operator=(const ConvertReport&) = delete;

    // One line; nothing happens without a report path. CR, LF and NUL inside
    // a value become blanks, so that no value can add lines to the file.
    //
    // A run writes a line per pasted raster or left-out part, tens of
    // thousands in a large draft, and the profile function reads, edits and
    // replaces the whole file for each. A report this run started (no file
    // at its first line) is therefore kept here as well: a line that lands at
    // the file's end is appended to it at once; a line inside the file (a
    // section written before another one, a key given a new value) leaves
    // the file as it was until Flush rewrites it whole. A file that was
    // there before the first line goes through the profile function line by
    // line. Either way the file ends byte for byte as the profile function
    // would leave it.
    void Write(const std::string& section, const std::string& key, const std::string& value);
    // Rewrites the file when a line inside it is not yet there. A failure is
    // ignored, as a failing line is; the next Flush tries again.
    void Flush() noexcept;
    const std::string& path() const { return path_; }

private:
    struct Section {
        std::string header;                            // "[name]"
        std::string body;                              // its "key=value" lines, each ended CR LF
        std::vector<size_t> starts;                    // where each line starts in body
        std::unordered_map<std::string, size_t> keys;  // key folded as the profile matches it -> line
    };
    enum class Mode : uint8_t { Unopened, Own, Profile };

    void Start();
    bool Append(const std::string& bytes);
    std::string Bytes() const;

    std::string path_;
    Mode mode_ = Mode::Unopened;
    std::filesystem::path file_;  // the Linux path of an own report
    std::vector<Section> sections_;
    std::unordered_map<std::string, size_t> section_index_;
    bool stale_ = false;  // the file lacks a change inside it
    uintmax_t size_ = 0;  // bytes of the own report on disk
    win::File append_;    // the own report, open for appending
};

class ReportCounters {
public:
    // The next key of a family: "LAYER" gives "LAYER_1", "LAYER_2", ...
    std::string NextKey(const std::string& family);
    // The next number of a family without a prefix ("1", "2", ... for LIBRARY).
    int Next(const std::string& family);
    // True the first time a once-only message id is raised, false after.
    bool FirstTime(const std::string& id);

private:
    std::map<std::string, int> counters_;
    std::set<std::string> fired_;
};

// The [ERROR] MESSAGE text of a result code; empty for codes without a text.
const char* ResultText(int code);
