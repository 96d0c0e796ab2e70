// The real-estate number editor: shows the records (full name and number)
// for editing; non-zero when the user confirmed them.
#pragma once
#include "buildingdb/estatefile.h"

namespace owl {
class TWindow;
}

int FUDOMNG_DLGOPEN(int kind, const char* title, int count, FUDOREC* records, owl::TWindow* window);
