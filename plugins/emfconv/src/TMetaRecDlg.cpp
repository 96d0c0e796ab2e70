// The record viewer's dialog. Not available in this build: LookDlg shows nothing.
#include "emfconv/TEmfConv.h"
#include "emfconv/TMetaRecDlg.h"

void TEmfConv::LookDlg(HENHMETAFILE) {}
