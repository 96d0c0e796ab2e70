// Saving a repair session back: the write test on the chosen path, the dated
// log folder <path>\Repair\YYYYMMDD, the numbered backup 管理ﾃﾞｰﾀ.NNN, the
// repaired working copy written over the data with the restore on failure,
// and the temporary logs moved into the log folder. The dialog's flags and
// buttons are not here: the caller clears them when SaveAll succeeds.
#pragma once
#include <string>

#include "repair.h"

namespace repairsave {

// <chosen path>\Repair\<local date as YYYYMMDD>: where a save today puts its logs.
std::string LogFolder(const std::string& chosenPath);

// The save after the user agreed. `repaired` says whether the working copy is
// to be written back (after a backup); the logs are moved in any case. Every
// stop is told to the user through `ui`; true when everything was saved.
bool SaveAll(TRepair& data, bool repaired, TRepairListView& ui);

// The files of a folder tree, relative to it ("SUB\NAME"), in listing order;
// folders themselves are not listed.
std::vector<std::string> TreeFiles(const std::string& folder);

}  // namespace repairsave
