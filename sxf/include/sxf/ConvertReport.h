// The conversion report: an INI file named by -L that the host reads after the
// run. ConvertReport writes one line at a time through the platform's profile
// function; ReportCounters numbers the message keys per family and keeps the
// once-only rules. The texts of the messages live with the code that raises them.
#pragma once
#include <map>
#include <set>
#include <string>

class ConvertReport {
public:
    explicit ConvertReport(std::string path) : path_(std::move(path)) {}
    // One line; nothing happens without a report path. CR, LF and NUL inside
    // a value become blanks, so that no value can add lines to the file.
    void Write(const std::string& section, const std::string& key, const std::string& value) const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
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
