// What both building notes do alike: the document-template list edited in
// the template library, and the real-estate numbers of the main buildings
// (or units) edited in the number editor and stored.
#pragma once

#include <vector>

namespace owl {
class TWindow;
}
class TBSheet;
class TSheetData;

namespace buildingnote {

// The template list named by host INI [FileName] `key` (default `def`) in
// host folder 14, edited by CHGNOWFILE inside help context `help`.
void EditFormList(owl::TWindow* note, const char* key, const char* def, int help);

// The source behind a menu or mark sheet; null for another window.
::TSheetData* SourceOf(TBSheet* sheet);

// A message box over `owner` with `format` ("%s" replaced by `arg`).
void Message(owl::TWindow* owner, const char* format, const char* arg, const char* caption, unsigned flags);

// Online application data into the online folder of `folderKind` (3 divided,
// 2 ordinary buildings), by the folder's apply state: state 2 and a signed or
// online folder say so and stop, state -1 asks before overwriting; then the
// data writer for the cursor cell with `mode` and `rows`, and the online
// program when it wrote.
void OnlineApplicationData(owl::TWindow* note, int folderKind, int row, int col, int mode,
                           std::vector<int> rows);
// The attachment adjustment of the online folder of `folderKind`, by its
// adjustment state: 0 (no data made yet) and below 0 (signed or online) say
// so, else the online program starts on the folder without a work file.
void OnlineAttachmentAdjustment(owl::TWindow* note, int folderKind);

// The real-estate numbers of number-file kind `fileKind`: one record for each
// record of the building database with kind byte `recordKind` and sub-kind 0,
// the stored numbers merged in, edited (title "家屋番号") and saved when the
// editor confirms; the editor's result. Before the editor, the stored numbers
// the save would drop (their building renamed or gone) are named in one box,
// whose records are called `item`; Cancel there ends with 0 and both stored
// files untouched. A save that fails is said and gives 0, the stored numbers
// kept. Without such records the message `noneText` is shown, the stored file
// of the kind deleted (a failure said) and 0 returned.
int EditRealEstateNumbers(owl::TWindow* note, int fileKind, unsigned char recordKind, const char* item,
                          const char* noneText);

}  // namespace buildingnote
