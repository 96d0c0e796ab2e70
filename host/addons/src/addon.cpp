// A stand-in add-on tool library: it has every export the notes' add-on
// bridge asks for, whichever add-on name it was installed under. Each call is
// recorded in the host record as "ADDON:<export>" with the module's name and
// the arguments as received; its result is the one scripted for
// "ADDON:<export>" (0 when none is). Loading and freeing are recorded too.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hostenv/control.h"

namespace owl {
class TWindow;
}
class TBCooNs;
using owl::TWindow;

namespace {

std::string ModuleName() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ModuleName), &info) || !info.dli_fname) return "?";
    // The file name without folder and extension: the name it was loaded by.
    // A Linux path: "/" (0x2F) is never a byte inside a CP932 character.
    const char* slash = std::strrchr(info.dli_fname, '/');
    std::string name = slash ? slash + 1 : info.dli_fname;
    return name.substr(0, name.rfind('.'));
}

std::string Ptr(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

std::string Num(long v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%ld", v);
    return buf;
}

int Answer(const char* name, std::vector<std::string> args) {
    const std::string key = std::string("ADDON:") + name;
    args.insert(args.begin(), ModuleName());
    hostenv::RecordCall(key, std::move(args));
    return hostenv::ScriptedResult(key, 0);
}

__attribute__((constructor)) void Loaded() { hostenv::RecordCall("ADDON:load", {ModuleName()}); }
__attribute__((destructor)) void Freed() { hostenv::RecordCall("ADDON:free", {ModuleName()}); }

}  // namespace

#define ADDON_DIALOG(NAME) \
    extern "C" void NAME(TWindow* w) { Answer(#NAME, {Ptr(w)}); }
#define ADDON_BINDER(NAME) \
    extern "C" int NAME(TBCooNs* bd, TWindow* w) { return Answer(#NAME, {Ptr(bd), Ptr(w)}); }
#define ADDON_BINDER_VOID(NAME) \
    extern "C" void NAME(TBCooNs* bd, TWindow* w) { Answer(#NAME, {Ptr(bd), Ptr(w)}); }

ADDON_DIALOG(SYSTEMLOCATIONDIALOG)
ADDON_DIALOG(SYSTEMCAPACITYDIALOG)
ADDON_DIALOG(SENKEIJKN_PROC)
ADDON_DIALOG(DORNEKPLOTERSET)
ADDON_DIALOG(OPENPELTAFILE)

ADDON_BINDER(SIMACNVINPUT)
ADDON_BINDER(SIMACNVOUTPUT)
ADDON_BINDER(CSVINPUT)
ADDON_BINDER(CSVOUTPUT)
ADDON_BINDER(CNVINPUT)
ADDON_BINDER(CNVOUTPUT)
ADDON_BINDER(NETGETSIMA)
ADDON_BINDER(CMDSVY)
ADDON_BINDER(EXTMULTICNVIN)
ADDON_BINDER(EXTMSCONVINFUNC)
ADDON_BINDER(EXTMSCONVOUTFUNC)
ADDON_BINDER(EXTNCRINFUNC)
ADDON_BINDER(QOBSIMACNVINPUT)
ADDON_BINDER(QOBSIMACNVOUTPUT)
ADDON_BINDER(MAINTENANCEBCOONS)
ADDON_BINDER(SIMAROADOUTPUT)

ADDON_BINDER_VOID(KJN_XY_IO)
ADDON_BINDER_VOID(KJN_SD_MNT)
ADDON_BINDER_VOID(KJN_XY_IO_CALS)
ADDON_BINDER_VOID(WORLDFILEINPUT)
ADDON_BINDER_VOID(WORLDFILEOUTPUT)
ADDON_BINDER_VOID(WORLDCNV_TKY2JGD)
ADDON_BINDER_VOID(WCCALC)
ADDON_BINDER_VOID(WCSEIDO)

extern "C" int EXTWINSTABLETPROC(int mode, TBCooNs* bd, TWindow* w) {
    return Answer("EXTWINSTABLETPROC", {Num(mode), Ptr(bd), Ptr(w)});
}

extern "C" int JNOTECADOPEN(const char* file, short mode, TWindow* w) {
    return Answer("JNOTECADOPEN", {file ? file : "(null)", Num(mode), Ptr(w)});
}

extern "C" int CMDKM4(TBCooNs* bd, short code, TWindow* w) { return Answer("CMDKM4", {Ptr(bd), Num(code), Ptr(w)}); }

extern "C" void JKNSET(int kind, TBCooNs* bd, TWindow* w) { Answer("JKNSET", {Num(kind), Ptr(bd), Ptr(w)}); }

extern "C" int REGSPROX(int flag, short col, short row, int mode, TWindow* w) {
    return Answer("REGSPROX", {Num(flag), Num(col), Num(row), Num(mode), Ptr(w)});
}

extern "C" void EXTCALCFORMATSELECTDLG(short program, TBCooNs* bd, TWindow* w) {
    Answer("EXTCALCFORMATSELECTDLG", {Num(program), Ptr(bd), Ptr(w)});
}

// The part list is shown by its entries, as many as the count says.
extern "C" signed char MAKEHOUTRAFROMKEISOKU(short kind, short count, const unsigned* parts, TBCooNs* bd,
                                             TWindow* w) {
    std::string list;
    for (int i = 0; parts && i < count; ++i) list += (i ? "," : "") + Num(static_cast<long>(parts[i]));
    return static_cast<signed char>(Answer("MAKEHOUTRAFROMKEISOKU", {Num(kind), Num(count), list, Ptr(bd), Ptr(w)}));
}

extern "C" int CHECK_SDBBLKLIMIT() { return Answer("CHECK_SDBBLKLIMIT", {}); }
