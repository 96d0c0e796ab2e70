// Builds binder management data trees for tests and samples: an installation's
// main data (normal or the small .CP1/.SP1 form) or an external cabinet, with
// three healthy binders and at most one seeded fault of the kinds a repair
// tool finds. It writes through the binder system's own classes.
#pragma once
#include <string>

namespace bindervault {

enum class DataKind { Main, Small, Cabinet };

enum class Fault {
    None,
    StalePathLine,         // main: a path-list line for number 9 without bank record
    MissingFolder,         // number 4 managed, its folder absent, no CLB slot
    NameDiffers,           // the slot of number 2 names another binder
    SlotFolderMissing,     // a slot (cabinet 1, rack 1, slot 5) holds number 7, which has no folder
    UnmanagedFolder,       // a binder folder (main "BND010", cabinet "B_00010") without number
    NoSlot,                // number 3 managed and present, its slot removed
    NoSlotWithCommission,  // as NoSlot, the binder carrying a commission number
    PathCrossLink,         // main: number 4 registered with binder 1's folder
    ClbCrossLink,          // number 1 also held by slots 4 and 5
    ClbFileUnmanaged,      // a CLB file (cabinet 2, rack 1) with a slot but no cabinet or rack record
    UnreadableManagement,  // binder.bnk / Binder.DFF broken
    Locked,                // main: number 1 holds one lock
};

// The healthy base: binders 1-3 named "測量1".."測量3" in cabinet "本社", rack
// "棚A", slots 1-3; folders "BND00n" (main) or "B_0000n" (cabinet) directly
// under `path`; management files in <path>\subdata\karvosys (main) or
// <path>\subdata (cabinet). `path` is a Windows-form folder; it is made.
// False when something could not be written.
bool BuildTree(const std::string& path, DataKind kind, Fault fault);

// The management folder of a tree built at `path`.
std::string ManagementFolder(const std::string& path, DataKind kind);

// A binder folder: info\binder.inf with items 1 name, 3 version, 4 cabinet,
// 5 rack, 10 commission, 11 reception date (empty texts are left out), and
// the binder's survey file.
bool WriteBinderFolder(const std::string& folder, const std::string& name, const std::string& cabinet,
                       const std::string& rack, const std::string& commission = "",
                       const std::string& reception = "");

}  // namespace bindervault
