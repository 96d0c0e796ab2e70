// Work files, the converter log and the progress display of the draft
// converter (modules FILE_SRV, DIZ_GWFN and XCAD_ETC). The work directory is
// private to the process; names and paths are never cut. Process-wide state,
// one conversion at a time.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// ---- FILE_SRV ------------------------------------------------------------------
// A new, unused work-file name "<work directory>NNNNNNNN.WF" (lowest free
// number); the work directory is made when there is none; the file is created
// empty (exclusively) to reserve the name.
void COMMON_GET_WFNM(std::string& name);
// The work directory (ending in a separator), made when there is none.
void TEMPDIRECTORYGET(std::string& dir);
// name := work directory + name with every blank of the given name removed
// (the blanks of the directory part stay, so the file lands in that directory).
void TEMPFILENAMEMAKE(std::string& name);
// Deletes the work directory with everything in it (it is private to the
// process); the next request makes a new one.
void DELWORKDIRECTORY();
// Fixes the log name (folder kind 44 + "DRFCNV.LOG"), deletes the log and
// starts the entries of a conversion: they are kept privately until LOGOUTEND.
void LOGOUTINIT();
// Ends the conversion's entries: the log is replaced by them in one step (or
// deleted when there are none). Nothing happens when no conversion is open.
void LOGOUTEND();
// Adds one four-line entry (####, CODE, MSGS, TIME) to the log.
void LOGOUT(int16_t code, std::string_view message);
// Adds one line (cut to 80 bytes, never inside a character) to the log: to
// the conversion's entries while one is open, else to the end of the file.
void DOUT(std::string_view text);
// The log file's name ("" before the first LOGOUTINIT).
const std::string& LOG_FILE_NAME();

// ---- condition files ---------------------------------------------------------------
// Stores a condition file (name, e.g. "DXFOUT.XXX") in the folder of kind 8 in
// one step, so the old file stays when it fails. 0, or the file layer's code
// of the failure (a full disk 112, no access 5, ...); a condition folder that
// could not be made gives its own code, not that of the missing folder the
// write then meets.
int32_t WriteConditionFile(const std::string& name, std::string_view bytes);

// ---- DIZ_GWFN --------------------------------------------------------------------
// A free condition work-file name in the temporary folder ("TEMP", else "TMP",
// else the "winnt" drive's \TEMP, else the private temporary folder). The file
// is created empty and exclusively, so no other process gets the same name.
void DIZ_GWFN(std::string& name);

// ---- XCAD_ETC (progress lines on standard output) ------------------------------------
void XCAD_PRCSTART(std::string_view title);
void XCAD_PRCRESTART(std::string_view title);
void XCAD_PRCPERCENT(int32_t percent);
void XCAD_PRCMSG(std::string_view message);
void XCAD_PRCEND();
void XCAD_PRCCANCELRESET();
bool XCAD_PRCCANCEL();
