// The jobs the distiller takes by WM_COPYDATA: the 524-byte record ("sniD":
// a zero, then the quoted PostScript and PDF paths in 260-byte fields) and
// the command line ("CmdL": " /Q [/O "pdf"] [/J "options"] "ps""), and the
// answer it sends back ("elad" and a 32-bit result).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace distiller {

constexpr uint32_t kRecordJob = 0x44696E73;   // "sniD"
constexpr uint32_t kCommandJob = 0x4C646D43;  // "CmdL"
constexpr uint32_t kAnswer = 0x64616C65;      // "elad"
constexpr size_t kRecordSize = 524;
constexpr size_t kPathField = 260;

struct Job {
    std::string ps;       // the PostScript file
    std::string pdf;      // the PDF file; empty: the PostScript name with ".pdf"
    std::string options;  // job options (not used by this distiller)
};

// The job of a message, or nullopt when the data is not a well-formed job
// (wrong size, a field without its terminating zero, no PostScript path).
std::optional<Job> DecodeJob(uint32_t id, const void* data, size_t size);

// The record and the command line for a job (what a sender puts in the
// message); false when a quoted path does not fit its 260-byte field.
bool EncodeRecord(const std::string& ps, const std::string& pdf, unsigned char out[kRecordSize]);
std::string EncodeCommandLine(const std::string& ps, const std::string& pdf, const std::string& options);

}  // namespace distiller
