// The question every note's real-estate number editor asks before it opens:
// the stored numbers that the merge carried to none of the current records
// (their parcel or building renamed or gone), which the save would drop.
// Only the question; loading, merging, editing and saving stay the notes'.
#pragma once

#include "buildingdb/estatefile.h"

namespace owl {
class TWindow;
}

// Lists in one box (caption "不動産番号の編集", OK/Cancel, Cancel the default)
// each stored number that no merged record carries, with its stored name: at
// most 20 lines, then how many more. `item` names what a record stands for
// in the box's text ("画地", "専有建物", "主たる建物"). True when there is
// nothing to drop or OK was pressed; false when the command should end with
// the stored numbers untouched.
bool AcceptLostRealEstateNumbers(owl::TWindow* owner, const char* item, const FUDOREC* stored,
                                 int storedCount, const FUDOREC* records, int count);
