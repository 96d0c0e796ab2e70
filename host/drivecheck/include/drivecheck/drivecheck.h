// The host's drive service (drivecheck): the drive letter and the folder of
// each drive or folder kind the draft converter asks for, and the system
// variant query. Folders are Windows-style texts ending in a backslash; the
// service makes a folder that does not exist yet; when it cannot, the last
// error (GetLastError) holds why, and is left alone when it can. It does not
// test drives.
//
// Kinds and their folders (a host root's karvo.cfg may move any folder with
// [drivecheck] <kind>=<Windows-style folder>):
//   1, 3   a folder private to this process in the temporary folder, so that
//          conversions running side by side never share work files
//          (removed with everything in it when the process exits)
//   8      C:\KARVO\DRFCNV\           (condition files, MODEINF.BIN)
//   44     C:\KARVO\LOG\              (converter log)
//   72     C:\KARVO\SYSTEM\SEAT\      (symbol seats)
//   200    C:\KARVO\SYSTEM\DRFCNV\    (mode template)
//   other  C:\KARVO\DRFCNV\KIND<n>\ (n the kind)
// Drive kind 3 is "T" (the temporary folder's drive); kind 11 (no alternate
// drive) and every other kind answer a blank, unless karvo.cfg names a letter
// with [drivecheck] drive<kind>=<letter> (drive11=D: an alternate seat drive).
#pragma once
#include <cstdint>
#include <string>

void DRIVETESTDRIVE(int32_t kind, char& letter);
void DRIVETESTDIRECTORY(int32_t kind, std::string& folder);
// The system variant flag ([drivecheck] vorsan=1 in karvo.cfg; false by default).
bool SYSTEMISVORSAN();
