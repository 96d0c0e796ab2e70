// The texts of the repair tool's logs: block heads, the text form of a list
// and the management-list, check and repair blocks, and appending a block to a
// log file with CR LF line breaks. Moving the logs on a save is not here.
#pragma once
#include <string>
#include <vector>

namespace repairlog {

using Rows = std::vector<std::vector<std::string>>;

// A rule line, the title, the time stamp and "]", a rule line ("\n" breaks).
std::string BlockHead(const std::string& title);
// ">" and the quoted headers, then one ">" line per row of quoted cells (each
// cut to 511 bytes without splitting a character); every field ends in '",'.
std::string ListText(const std::vector<std::string>& headers, const Rows& rows);
// The blocks of the management-list display, a check and a repair ("" for a
// repair that listed nothing).
std::string InfoBlock(const std::vector<std::string>& headers, const Rows& rows, unsigned binder_folders);
std::string CheckBlock(const std::vector<std::string>& headers, const Rows& rows);
std::string RepairBlock(const std::vector<std::string>& headers, const Rows& rows);
// A text with every "\n" as CR LF, as the logs hold it.
std::string CrLf(const std::string& text);
// Appends a text to a log file (made when missing), every "\n" written as CR
// LF; false when the file cannot be written.
bool AppendLog(const std::string& file, const std::string& text);

}  // namespace repairlog
