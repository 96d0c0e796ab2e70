// The add-on tool bridge: each operation loads one add-on library by name
// (from the module folder), calls one export and frees the library before it
// returns, so nothing of an add-on outlives the call. A missing export gives
// the operation's default. Thirteen operations (ExtCheckSdbBlkLimit and those
// declared after it) also turn a library that will not load
// (owl::TXInvalidModule) into their default; the others let it pass.
#pragma once
#include <cstdint>

namespace owl {
class TWindow;
}
class TBCooNs;

void ExtSystemLocationDialog(owl::TWindow* window);
void ExtSystemCapacityDialog(owl::TWindow* window);
int ExtWinsTabletProc(owl::TWindow* window, TBCooNs* bd, int mode);
int ExtSimaCnv(owl::TWindow* window, TBCooNs* bd, int input);
int ExtCsvInput(owl::TWindow* window, TBCooNs* bd);
int ExtCsvOutput(owl::TWindow* window, TBCooNs* bd);
int ExtTextCnv(owl::TWindow* window, TBCooNs* bd, int input);
int ExtNetGetSima(owl::TWindow* window, TBCooNs* bd);
int ExtCmdSvy(owl::TWindow* window, TBCooNs* bd);
int ExtJNoteCadOpen(owl::TWindow* window, int mode, const char* fileName);
int ExtCmdKm4(owl::TWindow* window, int code, TBCooNs* bd);
int ExtMultiCnvIn(owl::TWindow* window, TBCooNs* bd);
int ExtMsConvIn(owl::TWindow* window, TBCooNs* bd);
int ExtMsConvOut(owl::TWindow* window, TBCooNs* bd);
int ExtNcrIn(owl::TWindow* window, TBCooNs* bd);
int ExtQobSimaCnvInput(owl::TWindow* window, TBCooNs* bd);
int ExtQobSimaCnvOutput(owl::TWindow* window, TBCooNs* bd);
int ExtMaintenance(owl::TWindow* window, TBCooNs* bd);
void ExtDizSet(owl::TWindow* window, TBCooNs* bd, int kind);
int ExtRegsProx(owl::TWindow* window, int mode, int row, int col, int flag);
void ExtCalcFormatSelectDlg(owl::TWindow* window, TBCooNs* bd, int programNo);
void ExtSenkeiDiz(owl::TWindow* window);
// The export's signed 8-bit result, widened with its sign.
int ExtMakeHouTraFromKeisoku(owl::TWindow* window, TBCooNs* bd, const uint32_t* parts, int count, int kind);

// -- these catch a library that will not load
int ExtCheckSdbBlkLimit();
void ExtKjnXyIo(owl::TWindow* window, TBCooNs* bd);
void ExtKjnSdMnt(owl::TWindow* window, TBCooNs* bd);
int ExtSimaRoadOutput(owl::TWindow* window, TBCooNs* bd);
void ExtDornekPlotterSet(owl::TWindow* window);
void ExtOpenPeltaFile(owl::TWindow* window);
void ExtKjnXyIoW(owl::TWindow* window, TBCooNs* bd);
void ExtKjnXyIoCals(owl::TWindow* window, TBCooNs* bd);
void ExtWorldFileInput(owl::TWindow* window, TBCooNs* bd);
void ExtWorldFileOutput(owl::TWindow* window, TBCooNs* bd);
void ExtWorldCnvTky2Jgd(owl::TWindow* window, TBCooNs* bd);
void ExtWcCalc(owl::TWindow* window, TBCooNs* bd);
void ExtWcSeido(owl::TWindow* window, TBCooNs* bd);
