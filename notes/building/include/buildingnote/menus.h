// The building notes' menu resources, registered by each note module.
#pragma once

#include "owl/module.h"

// "UNITNOTE"/"UNITNOTE_PEN" (house false) or "HOUSENOTE"/"HOUSENOTE_PEN".
owl::TMenuTemplate BuildingNoteMenu(bool house, bool pen);
