// The add-on tool bridge: one library loaded by name per call (the GUI class
// library's module object, which frees it when it goes), one export looked up
// and called, the default kept when the export is missing. Which operations
// swallow a library that will not load is fixed per operation.
#include "notefw/bridge.h"

#include <cstdint>

#include "owl/except.h"
#include "owl/module.h"

using owl::TWindow;

namespace {

// Loads `library`, calls `exportName` with `args` when the library loaded and
// has it, and frees the library; `fallback` otherwise. TXInvalidModule from
// the load passes to the caller.
template <typename R, typename... P>
R Bind(const char* library, const char* exportName, R fallback, P... args) {
    // The module object lives until the function returns, so the export is still loaded while it
    // runs; a load that throws leaves before `result` is ever set.
    owl::TModule module(library, true, true);
    // Starting from `fallback` means a handle value of 32 or below and an export that is not found
    // both return it unchanged.
    R result = fallback;
    if (reinterpret_cast<uintptr_t>(module.GetHandle()) > 32) {
        using Fn = R (*)(P...);
        // The function type is built from P..., which is deduced from this call's arguments. The
        // order and exact types at each call site, such as the short casts, therefore decide the
        // signature the export receives. The cast does not compare it with the export's own.
        if (auto fn = reinterpret_cast<Fn>(module.GetProcAddress(exportName))) result = fn(args...);
    }
    return result;
}

// Same as Bind for exports without a result: with no usable handle or no such export, nothing is
// called.
template <typename... P>
void BindVoid(const char* library, const char* exportName, P... args) {
    owl::TModule module(library, true, true);
    if (reinterpret_cast<uintptr_t>(module.GetHandle()) > 32) {
        using Fn = void (*)(P...);
        if (auto fn = reinterpret_cast<Fn>(module.GetProcAddress(exportName))) fn(args...);
    }
}

// Turns a TXInvalidModule thrown by the load into `fallback`, the same answer as a missing export.
// Other exceptions still pass to the caller.
template <typename R, typename... P>
R BindCatching(const char* library, const char* exportName, R fallback, P... args) {
    try {
        return Bind<R, P...>(library, exportName, fallback, args...);
    } catch (const owl::TXInvalidModule&) {
        return fallback;
    }
}

// The result-less form of BindCatching: a library that will not load is silently skipped.
template <typename... P>
void BindVoidCatching(const char* library, const char* exportName, P... args) {
    try {
        BindVoid<P...>(library, exportName, args...);
    } catch (const owl::TXInvalidModule&) {
    }
}

}  // namespace

// Both storage dialogs use the non-catching form, so a TXInvalidModule from the load reaches the
// caller.
void ExtSystemLocationDialog(TWindow* window) { BindVoid("storageinfo", "SYSTEMLOCATIONDIALOG", window); }

void ExtSystemCapacityDialog(TWindow* window) { BindVoid("storageinfo", "SYSTEMCAPACITYDIALOG", window); }

int ExtWinsTabletProc(TWindow* window, TBCooNs* bd, int mode) {
    // The export gets mode, bd, window, the reverse of this function's parameter order. The answer
    // is -1 when the library has no usable handle or no such export.
    return Bind("tabletlink", "EXTWINSTABLETPROC", -1, mode, bd, window);
}

int ExtSimaCnv(TWindow* window, TBCooNs* bd, int input) {
    // A nonzero `input` picks the input export and zero picks the output one; both come from the
    // same library.
    return Bind("surveyxchg", input ? "SIMACNVINPUT" : "SIMACNVOUTPUT", 0, bd, window);
}

int ExtCsvInput(TWindow* window, TBCooNs* bd) { return Bind("pointtable", "CSVINPUT", 0, bd, window); }

int ExtCsvOutput(TWindow* window, TBCooNs* bd) { return Bind("pointtable", "CSVOUTPUT", 0, bd, window); }

int ExtTextCnv(TWindow* window, TBCooNs* bd, int input) {
    return Bind("parceltext", input ? "CNVINPUT" : "CNVOUTPUT", 0, bd, window);
}

int ExtNetGetSima(TWindow* window, TBCooNs* bd) { return Bind("systemimport", "NETGETSIMA", 0, bd, window); }

int ExtCmdSvy(TWindow* window, TBCooNs* bd) { return Bind("instrumentlink", "CMDSVY", 0, bd, window); }

int ExtJNoteCadOpen(TWindow* window, int mode, const char* fileName) {
    // `mode` is narrowed to short, so for example 70000 reaches the export as 4464.
    return Bind("sectiondraw", "JNOTECADOPEN", 0, fileName, static_cast<short>(mode), window);
}

int ExtCmdKm4(TWindow* window, int code, TBCooNs* bd) {
    // As in ExtJNoteCadOpen, `code` is narrowed to short and the arguments go in reverse order.
    return Bind("collectorio", "CMDKM4", 0, bd, static_cast<short>(code), window);
}

int ExtMultiCnvIn(TWindow* window, TBCooNs* bd) { return Bind("formatconv", "EXTMULTICNVIN", 0, bd, window); }

int ExtMsConvIn(TWindow* window, TBCooNs* bd) { return Bind("formatconv", "EXTMSCONVINFUNC", 0, bd, window); }

int ExtMsConvOut(TWindow* window, TBCooNs* bd) { return Bind("formatconv", "EXTMSCONVOUTFUNC", 0, bd, window); }

int ExtNcrIn(TWindow* window, TBCooNs* bd) { return Bind("formatconv", "EXTNCRINFUNC", 0, bd, window); }

int ExtQobSimaCnvInput(TWindow* window, TBCooNs* bd) {
    return Bind("nativexchg", "QOBSIMACNVINPUT", 0, bd, window);
}

int ExtQobSimaCnvOutput(TWindow* window, TBCooNs* bd) {
    return Bind("nativexchg", "QOBSIMACNVOUTPUT", 0, bd, window);
}

int ExtMaintenance(TWindow* window, TBCooNs* bd) { return Bind("upkeep", "MAINTENANCEBCOONS", 0, bd, window); }

void ExtDizSet(TWindow* window, TBCooNs* bd, int kind) { BindVoid("presetdlg", "JKNSET", kind, bd, window); }

int ExtRegsProx(TWindow* window, int mode, int row, int col, int flag) {
    // The export gets flag as int, then col and row narrowed to short, then mode and window.
    // RunOlvik calls this with flag 0 and starts its program only when the answer is nonzero, so
    // the fallback 0 means it is treated as handled.
    return Bind("filinghandoff", "REGSPROX", 0, flag, static_cast<short>(col), static_cast<short>(row), mode, window);
}

void ExtCalcFormatSelectDlg(TWindow* window, TBCooNs* bd, int programNo) {
    BindVoid("layoutpick", "EXTCALCFORMATSELECTDLG", static_cast<short>(programNo), bd, window);
}

void ExtSenkeiDiz(TWindow* window) { BindVoid("alignprefs", "SENKEIJKN_PROC", window); }

int ExtMakeHouTraFromKeisoku(TWindow* window, TBCooNs* bd, const uint32_t* parts, int count, int kind) {
    // The export's result type is signed char, so the fallback is cast to match. A result of -1
    // stays -1 in the int returned.
    const signed char result = Bind("radialmake", "MAKEHOUTRAFROMKEISOKU", static_cast<signed char>(0),
                                    static_cast<short>(kind), static_cast<short>(count), parts, bd, window);
    return result;
}

// Takes no arguments; the answer is 1 when the library will not load or lacks the export.
int ExtCheckSdbBlkLimit() { return BindCatching("blockquota", "CHECK_SDBBLKLIMIT", 1); }

// From here on, every operation uses a catching form, so a library that will not load does
// nothing.
void ExtKjnXyIo(TWindow* window, TBCooNs* bd) { BindVoidCatching("resultfiles", "KJN_XY_IO", bd, window); }

void ExtKjnSdMnt(TWindow* window, TBCooNs* bd) { BindVoidCatching("fieldbookdb", "KJN_SD_MNT", bd, window); }

int ExtSimaRoadOutput(TWindow* window, TBCooNs* bd) {
    return BindCatching("roadexport", "SIMAROADOUTPUT", 0, bd, window);
}

void ExtDornekPlotterSet(TWindow* window) { BindVoidCatching("plotsetup", "DORNEKPLOTERSET", window); }

void ExtOpenPeltaFile(TWindow* window) { BindVoidCatching("heightmodel", "OPENPELTAFILE", window); }

// Same export name as ExtKjnXyIo, but looked up in a different library.
void ExtKjnXyIoW(TWindow* window, TBCooNs* bd) { BindVoidCatching("resultfiles2", "KJN_XY_IO", bd, window); }

void ExtKjnXyIoCals(TWindow* window, TBCooNs* bd) {
    BindVoidCatching("resultfiles2", "KJN_XY_IO_CALS", bd, window);
}

void ExtWorldFileInput(TWindow* window, TBCooNs* bd) { BindVoidCatching("datumbatch", "WORLDFILEINPUT", bd, window); }

void ExtWorldFileOutput(TWindow* window, TBCooNs* bd) {
    BindVoidCatching("datumbatch", "WORLDFILEOUTPUT", bd, window);
}

void ExtWorldCnvTky2Jgd(TWindow* window, TBCooNs* bd) {
    BindVoidCatching("datumshift", "WORLDCNV_TKY2JGD", bd, window);
}

void ExtWcCalc(TWindow* window, TBCooNs* bd) { BindVoidCatching("shiftreport", "WCCALC", bd, window); }

// Each world-conversion operation loads and frees its library on every call; nothing stays loaded
// between calls.
void ExtWcSeido(TWindow* window, TBCooNs* bd) { BindVoidCatching("shiftaccuracy", "WCSEIDO", bd, window); }
