// The message box of the ZMD hand-off: no owner window, caption "ZMD出力", an
// OK button only. Nothing else of RegCsv shows messages; the answer (always OK)
// is not used.
#include "regcsv_internal.h"
#include "win/user.h"

namespace regcsv {

void ShowZmdMessage(const char* text) { MessageBox(nullptr, text != nullptr ? text : "", "ZMD出力", MB_OK); }

}  // namespace regcsv
