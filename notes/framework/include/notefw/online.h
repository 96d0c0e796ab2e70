// Helpers around online registration applications and PDF output: the host's
// named mutex, the PDF helper library and the online-application libraries
// loaded by name for each call, the two state queries on an application
// folder, the folder-tree maker and the file-existence test. Missing
// libraries and exports never raise here; each function has its answer.
#pragma once

namespace owl {
class TWindow;
}
struct ZRDB;

// 1 when the named mutex did not exist before (this process then keeps it),
// 0 when it did or could not be made.
int CreateUniqueMutex(const char* name);
// 1 when no running host holds the host's mutex "MUTEXXKARVO32".
int CheckHostMutex();

int ShowPdfInfoDlg(owl::TWindow* window, int kind);
// 0 name made into `outputPath` (260 bytes), 1 to 5 failures (1 also without
// the PDF library), -1 when the name is asked every time.
int GetPdfName(int kind, const char* documentName, char* outputPath);

int ShowOnlineInfoDlg(owl::TWindow* window);
// Fills `outputPath` (260 bytes); "C:\" without the library or its export.
void GetOnlinePath(int kind, char* outputPath);
int ShowOnlineTypeDlg(owl::TWindow* window, int kind);
int GetOnlineType(int kind);

// 1 when the file or folder exists, 0 for a null path or nothing there.
int FileExists(const char* path);
// Makes every missing folder of the path; 1 on success, 0 on a null path or
// a folder that cannot be made.
int CreateFolderTree(const char* folder);

// Online-application data of the registration manager and of the building
// registration program, written by the outside writers into the folder as
// "ONLINE_T.TMP" / "ONLINE_B.TMP" (a separator is added when the folder lacks
// one); the file's path goes to `outputFile` (260 bytes). 0 when the writer
// is missing or the path would not fit.
int RegsOnlineOlvik(owl::TWindow* window, int partNo, const char* folder, char* outputFile);
int RegsOnlineTrezan(owl::TWindow* window, ZRDB* db, int row, int col, int mode, int rowCount, const int* rows,
                     const char* folder, char* outputFile);

// 2 folder cannot be made, 1 signed or under online application, -1 unapplied
// data there, 0 cannot be told.
int GetOnlineApplyState(const char* folder);
// 0 nothing there or held by the form checker, 1 adjustable, -1 signed, under
// online application, failed or cannot be told.
int GetOnlineAdjustState(const char* folder);
