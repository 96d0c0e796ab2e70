// The host's file service (filesvc) as the draft converter calls it: drive
// readiness, protection and free space (through the platform's drive state and
// its test overrides), file existence and size, copies that replace their
// target only when complete, deletion with wildcards, folders, a file search
// and fixed-size record files. Paths are Windows-style CP932 texts and are
// never cut. One thread at a time (the search state is process-wide).
#pragma once
#include <cstdio>
#include <cstdint>
#include <string>
#include <string_view>

// Result codes of the copy and record services (0 is success).
namespace filesvc {
enum CopyResult : int32_t {
    COPY_OK = 0,
    COPY_SOURCE_MISSING = 2,  // the source does not exist or is a folder
    COPY_SOURCE_UNREADABLE = 3,
    COPY_TARGET_UNWRITABLE = 4,  // the target's folder cannot take the copy (also a full disk)
};
}  // namespace filesvc

// ---- drive state -------------------------------------------------------------------
bool L_DEVREADY(std::string_view path);
bool L_DEVPROTECT(std::string_view path);
// Free space of the path's drive in kilobytes (0 when not ready).
int64_t L_DEV_USE_REST_UNIT(std::string_view path);

// ---- files -------------------------------------------------------------------------------
// True when the path names an existing file (not a folder) on a ready drive.
bool L_FSTAT(std::string_view path);
// Size in bytes; 0 for a missing file.
int64_t FILESIZELONG(std::string_view path);
int32_t FILESIZE(std::string_view path);  // capped at INT32_MAX
// Copies a file, replacing the destination. The copy goes to a temporary file
// beside the destination and is renamed over it only when complete, so a
// failed copy leaves the destination as it was. A source on a drive that is
// not ready counts as missing; a target on a drive that is not ready or is
// write-protected is not written. rtn := a filesvc::CopyResult.
void FILECOPYLONG(std::string_view from, std::string_view to, int32_t& rtn);
// FILECOPYLONG's copy (same checks and results) into a work file that lives
// only for the run that makes it: the copy is not forced to disk.
void FILECOPYWORK(std::string_view from, std::string_view to, int32_t& rtn);
int32_t FILECOPY(std::string_view from, std::string_view to);
// Moves a file onto the destination, replacing it: a rename where both are on
// one file system, else a copy as FILECOPYLONG makes it and the source
// deleted. The destination is replaced only whole; on failure it is as it was
// and the source stays. Same checks and results as FILECOPYLONG.
void FILEMOVELONG(std::string_view from, std::string_view to, int32_t& rtn);
// Deletes a file; "*" and "?" in the last component delete every matching file
// of that folder. True when nothing matching is left.
bool FILEDEL(std::string_view path);

// ---- folders --------------------------------------------------------------------------
// rtn := 0 when the folder exists afterwards, 1 otherwise.
void MKDDIR(std::string_view folder, int16_t& rtn);
// Removes an empty folder; rtn := 0 on success, 1 otherwise.
void DIRDEL(std::string_view folder, int16_t& rtn);

// Search: mode 1 starts a search for the pattern in `name` (on `drive` when it
// is a letter; drive 0 or blank takes the pattern as it is), mode 0 continues
// it. name := the next matching file name (no folder); rtn := 0 while a file
// was found, 1 at the end. Folders are not returned.
void FILESRCH(char drive, std::string& name, int16_t mode, int32_t& rtn);
void FILESRCH_END();

// ---- texts ---------------------------------------------------------------------------------
// True when the byte is the first byte of a Shift-JIS double-byte character.
bool G_IS2BYTELEFT(uint8_t c);
// 1-based position of the first occurrence of needle in text that starts at a
// character start (a trail byte never matches); 0 when absent or when needle
// is empty.
int32_t G_POS(std::string_view needle, std::string_view text);

// ---- record files -------------------------------------------------------------------
// Fixed-size records numbered from 0. Reading fails (false) when the record is
// not wholly present; writing extends the file (through a replacing write).
namespace filesvc {
bool ReadRecord(std::string_view path, int32_t size, int32_t n, void* buf);
bool WriteRecord(std::string_view path, int32_t size, int32_t n, const void* buf);
}  // namespace filesvc

// ---- seat services: shared copies, the system status, record files --------------------
// A copy that other readers may share while it is made (the same replacing
// copy as FILECOPYLONG); rtn := a filesvc::CopyResult.
void FILECOPYSHARING(std::string_view from, std::string_view to, int32_t& rtn);
// The system status: the host root's [filesvc] status= value, 300 by default
// (a status whose hundreds are 0 or 1 tells the seats to use the work copies
// already made instead of copying the seat again).
int32_t GEOSYSTEMSTATUS();
// True when the drive (a letter) can be read.
bool DEVREADY(char drive);

// Record files: fixed-size records numbered from 0, read or read-write. Each
// call is bracketed by FDHOLD and FDFREE (the file table is held meanwhile).
// Results are 0 on success, 1 on failure; a read of a record that is not
// wholly present fails and leaves the buffer untouched.
void FDHOLD();
void FDFREE();
namespace filesvc {
struct RecordFile {
    FILE* f = nullptr;
    int32_t size = 0;  // bytes per record
    int32_t at = 0;    // the record the next read or write takes
};
// The holds open now (FDHOLD without its FDFREE); 0 between calls.
int32_t HoldDepth();
}  // namespace filesvc
int32_t RECOPEN(filesvc::RecordFile& rf, std::string_view path, int32_t size);    // read
int32_t RECOPENRW(filesvc::RecordFile& rf, std::string_view path, int32_t size);  // read and write
int32_t RECSEEK(filesvc::RecordFile& rf, int32_t n);
int32_t RECREAD(filesvc::RecordFile& rf, void* buf);
int32_t RECWRITE(filesvc::RecordFile& rf, const void* buf);
int32_t RECCLOSE(filesvc::RecordFile& rf);
