// Saving a repair session: write test, dated log folder Repair\YYYYMMDD,
// numbered backup 管理ﾃﾞｰﾀ.NNN, the working copy written over the data with a
// restore on failure, and the temporary logs moved beside the backup. The
// dialog's flags and buttons are not here: the caller clears them on success.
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
