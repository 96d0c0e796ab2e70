// The host environment as the system code calls it: the host's folders by id,
// the profile functions on the host INI, title, main window, product type, the
// capability queries, the version dialog and the host data object XS_KarvoData.
// The host program and tests drive and inspect it through hostenv/control.h.
#pragma once
#include <cstdint>

#include "win/types.h"

class TBCooNs;  // the open binder's survey data (binder stand-in)
struct ZRDB;    // the open binder's building database (building database stand-in)
namespace owl {
class TPrinter;  // the host's printer object (GUI class library)
}

// Host folder ids of XS_GETPATH.
enum : int {
    XS_PATH_PLOTTEMP = 0,   // plot temporary folder (plot queue "plottmp\plottemp.*")
    XS_PATH_PROGRAM = 1,    // program folder: sibling programs
    XS_PATH_SHEET = 10,     // sheet layouts and support data
    XS_PATH_CADSYS = 13,    // CAD system folder: exchange conditions, name tables
    XS_PATH_REGSINI = 14,   // registration INI folder
    XS_PATH_MAINDATA = 30,  // main data: binder management data of the installation
    XS_PATH_BINDER = 31,    // the open binder's folder
    XS_PATH_NOTEINI = 36,   // note INI folder
    XS_PATH_MENUBND = 37,   // folder of "menubnd.ini"
};

extern "C" {

// Fills buf with the folder of `id`, without a trailing backslash, and returns
// its length. An unknown id, or a path that does not fit in `size` bytes with
// its terminating NUL, leaves buf empty and returns 0 (a path is never cut).
int XS_GETPATH(int size, char* buf, int id);

// The profile functions on the host INI (Windows profile semantics).
DWORD XGETPRIVATEPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size);
UINT XGETPRIVATEPROFILEINT(LPCSTR section, LPCSTR key, INT def);
BOOL XWRITEPRIVATEPROFILESTRING(LPCSTR section, LPCSTR key, LPCSTR value);
BOOL XWRITEPRIVATEPROFILEINT(LPCSTR section, LPCSTR key, INT value);

// The host's title (a message caption), cut without splitting a character.
int XS_GETKARVOTITLE(char* buf, int size);
HWND XS_GETKARVOWINDOW();
int XS_GETKARVOTYPE();

// Capability queries: non-zero when the host offers the commission ledger,
// the thumbnail cabinet, the cabinet, the rack.
int XS_ISJTSYSTEM();
int XS_ISCLB();
int XS_ISCABINET();
int XS_ISLUCK();

// The host's version dialog; returns the dialog's result.
int XS_KARVOVERSIONDLG(HWND owner, int mode);

}  // extern "C"

// The host data object. Construct it empty where needed: every instance speaks
// for the one open binder and the host's one selection.
class XS_KarvoData {
public:
    XS_KarvoData();
    ~XS_KarvoData();

    TBCooNs* GetBCooNs();
    ZRDB* GetZrDb();
    owl::TPrinter* GetPrinterA();

    int GetSelPartCnt();
    DWORD GetSelPart(int index);  // 0 outside the selection
    // Replace the part selection or the marks; (nullptr, 0) clears. The
    // marks handed over are the host's selected parts from then on (the
    // marked rows of a note are what its sibling program works on).
    void SetSelPart(const DWORD* parts, int count);
    void SetSelMark(const DWORD* marks, int count);
    void SetSelProgramNo(int program);
    // The host's selected item of the selected program (a registry-book
    // group's address, for one): what the program opens on.
    void SetSelItem(DWORD item);

    // Opens a host view (4 the selected program, 5 the selected part, ...).
    int Goto(int view);
    // Writes the open binder back; AutoSaveBinder only when the host INI
    // [Karvo] AutoSaveBinder is non-zero.
    int SaveBinder(int mode);
    int AutoSaveBinder();
    // The host's status line; error 1 marks an error.
    void SetMsg(const char* text, int error);
};
