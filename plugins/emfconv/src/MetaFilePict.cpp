// Old-style metafile pictures from the clipboard. Replaying them is not
// available in this build: a picture gives no metafile.
#include "emfconv/TMetaRecDlg.h"
#include "emfconv/TEmfConv.h"

HENHMETAFILE EnhOfMetaFilePict(HANDLE) { return nullptr; }

void TEmfConv::LookDlg(HENHMETAFILE) {}
