// The online-application and PDF helpers: the host mutex test, loaders that
// bind the PDF helper library and the online-application libraries for one
// call, the state queries on an application folder, and the folder-tree maker
// and file-existence test they rest on.
#include "notefw/online.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cmdcursor/cadinf.h"
#include "hostenv/hostenv.h"
#include "notefw/launch.h"
#include "owl/window.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// A library loaded by name for the life of the object.
class Library {
public:
    // If LoadLibrary fails, h_ stays null. Get then yields null for every name, so callers can
    // test the function pointer alone.
    explicit Library(const char* name) : h_(::LoadLibrary(name)) {}
    ~Library() {
        if (h_) ::FreeLibrary(h_);
    }
    // Copying is deleted so each loaded handle is freed exactly once.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    bool Loaded() const { return h_ != nullptr; }
    template <typename Fn>
    Fn Get(const char* name) const {
        return h_ ? reinterpret_cast<Fn>(::GetProcAddress(h_, name)) : nullptr;
    }

private:
    HMODULE h_;
};

// Assumes out has room for 260 bytes and writes at most 259 characters plus the terminator. A null
// out is ignored.
void Copy260(char* out, const char* text) {
    if (out) std::snprintf(out, 260, "%s", text);
}

}  // namespace

// Returns 1 only when this call created the mutex. It returns 0 when creation fails or the name
// already exists. In the second case this handle is closed, so only the first holder keeps the
// mutex.
int CreateUniqueMutex(const char* name) {
    HANDLE h = ::CreateMutex(nullptr, FALSE, name);
    if (!h) return 0;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
        ::CloseHandle(h);
        return 0;
    }
    return 1;  // the handle stays open for the life of the process
}

int CheckHostMutex() { return CreateUniqueMutex("MUTEXXKARVO32"); }

// Returns 1 once the library loads, even when the dialog export is absent. It returns 0 only when
// the library does not load.
int ShowPdfInfoDlg(owl::TWindow* window, int kind) {
    Library pdf("PdfOut");
    if (!pdf.Loaded()) return 0;
    if (auto dlg = pdf.Get<void (*)(unsigned char, owl::TWindow*)>("PDFINFODLG"))
        dlg(static_cast<unsigned char>(kind), window);
    return 1;
}

// Returns 1 when the library or the info export is absent, and -1 when the info's low byte is 2.
// Otherwise it returns the name export's result, or 1 when that export is absent.
int GetPdfName(int kind, const char* documentName, char* outputPath) {
    Library pdf("PdfOut");
    auto info = pdf.Get<int (*)(unsigned char)>("GETPDFINFO");
    if (!info) return 1;
    if ((info(static_cast<unsigned char>(kind)) & 0xFF) == 2) return -1;  // asked every time
    auto name = pdf.Get<int (*)(char*, const char*, unsigned char)>("GETPDFNAME");
    return name ? name(outputPath, documentName, static_cast<unsigned char>(kind)) : 1;
}

int ShowOnlineInfoDlg(owl::TWindow* window) {
    Library setup("filingsetup");
    if (!setup.Loaded()) return 0;
    if (auto dlg = setup.Get<void (*)(owl::TWindow*)>("ONLINEINFODLG")) dlg(window);
    return 1;
}

void GetOnlinePath(int kind, char* outputPath) {
    Library setup("filingsetup");
    auto path = setup.Get<void (*)(char*, unsigned char)>("GETONLINEPATH");
    if (!path) {
        Copy260(outputPath, "C:\\");
        return;
    }
    path(outputPath, static_cast<unsigned char>(kind >= 1 && kind <= 3 ? kind : 0));
}

int ShowOnlineTypeDlg(owl::TWindow* window, int kind) {
    Library setup("filingsetup");
    if (!setup.Loaded()) return 0;
    if (auto dlg = setup.Get<void (*)(unsigned char, owl::TWindow*)>("ONLINETTYPDLG"))
        dlg(static_cast<unsigned char>(kind), window);
    return 1;
}

// A missing library or export yields 1.
int GetOnlineType(int kind) {
    Library setup("filingsetup");
    auto type = setup.Get<int (*)(unsigned char)>("GETONLINETTYP");
    return type ? type(static_cast<unsigned char>(kind)) : 1;
}

namespace {

// The five exports of the online-application program's API, all or none.
struct OnlineApi {
    // Each pointer is resolved from lib, which must outlive this object. Any export that is absent
    // leaves its pointer null and makes Complete false.
    explicit OnlineApi(const Library& lib)
        : init(lib.Get<void (*)()>("OnlineApi_CoInitialize")),
          uninit(lib.Get<void (*)()>("OnlineApi_CoUninitialize")),
          formChecker(lib.Get<int (*)(const char*, int)>("OnlineApi_IsFormChecker")),
          isSigned(lib.Get<int (*)(const char*)>("OnlineApi_IsSigned")),
          isOnline(lib.Get<int (*)(const char*)>("OnlineApi_IsOnline")) {}
    bool Complete() const { return init && uninit && formChecker && isSigned && isOnline; }
    void (*init)();
    void (*uninit)();
    int (*formChecker)(const char*, int);
    int (*isSigned)(const char*);
    int (*isOnline)(const char*);
};

}  // namespace

// Returns 2 when the folder tree cannot be made. Otherwise it returns 1 for a positive query
// result and -1 for 0. It returns 0 when state stays -3, which happens with an incomplete library
// or a nonzero form check. isOnline is asked only when isSigned gives 0. Example: isSigned 0 and
// then isOnline 5 give 1.
int GetOnlineApplyState(const char* folder) {
    if (!CreateFolderTree(folder)) return 2;
    int state = -3;
    {
        Library lib("WebFiler_Api");
        OnlineApi api(lib);
        if (api.Complete()) {
            api.init();
            if (api.formChecker(folder, 0) == 0) {
                state = api.isSigned(folder);
                if (state == 0) state = api.isOnline(folder);
            }
            api.uninit();
        }
    }
    return state > 0 ? 1 : state == 0 ? -1 : 0;
}

// Returns 0 for a null or empty folder, a folder that does not exist, or a nonzero form check.
// Otherwise it returns 1 when the last query gives 0 and -1 for any other value. A missing or
// incomplete library also gives -1, because state stays -1 and answered stays true.
int GetOnlineAdjustState(const char* folder) {
    std::string trimmed = folder ? folder : "";
    if (trimmed.empty()) return 0;
    // IsCharStart makes sure the last byte begins a character, so a backslash that is the trail
    // byte of a double-byte character is kept.
    if (sjis::IsCharStart(trimmed, trimmed.size() - 1) && trimmed.back() == '\\') trimmed.pop_back();
    if (!FileExists(trimmed.c_str())) return 0;
    int state = -1;
    bool answered = true;
    {
        Library lib("WebFiler_Api");
        OnlineApi api(lib);
        if (api.Complete()) {
            api.init();
            if (api.formChecker(trimmed.c_str(), 0) != 0) {
                answered = false;
            } else {
                state = api.isSigned(folder);
                if (state == 0) state = api.isOnline(folder);
            }
            api.uninit();
        }
    }
    if (!answered) return 0;
    return state == 0 ? 1 : -1;
}

// FindFirstFile matches files and folders alike, so either one counts as existing.
int FileExists(const char* path) {
    if (!path) return 0;
    WIN32_FIND_DATA data;
    HANDLE find = ::FindFirstFile(path, &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    ::FindClose(find);
    return 1;
}

// Makes each missing prefix in turn, shortest first. For C:\a\b it tests and, if needed, creates
// C:\a and then C:\a\b. It returns 0 on the first CreateDirectory failure, and the upper folders
// made before it remain. An empty folder returns 1 with nothing made.
int CreateFolderTree(const char* folder) {
    if (!folder) return 0;
    // The folder without one trailing separator; the walk stops at every
    // separator that is a character of its own (not the trail byte of a
    // double-byte character) and at the end.
    std::string path = folder;
    if (!path.empty() && sjis::IsCharStart(path, path.size() - 1) && path.back() == '\\') path.pop_back();
    // Starting after a drive prefix keeps C: itself from being tested or created. The lead-byte
    // check stops a double-byte first character from being read as a drive letter.
    const size_t drive =
        path.size() >= 2 && path[1] == ':' && !sjis::IsLead(static_cast<unsigned char>(path[0])) ? 2 : 0;
    for (size_t i = drive; i <= path.size();) {
        const bool end = i == path.size();
        const bool separator = !end && path[i] == '\\';
        if ((end || separator) && i != drive) {
            const std::string part = path.substr(0, i);
            if (!FileExists(part.c_str()) && !::CreateDirectory(part.c_str(), nullptr)) return 0;
        }
        if (end) break;
        // Stepping by character length keeps the walk from stopping at a backslash byte inside a
        // double-byte character.
        i += sjis::CharLen(path, i);
    }
    return 1;
}

namespace {

// The work file of an application folder: the folder, a separator when it
// lacks one, and the file name. False (nothing made) when it would not fit.
bool WorkFile(const char* folder, const char* name, char* out) {
    std::string path = folder ? folder : "";
    if (!path.empty() && !(sjis::IsCharStart(path, path.size() - 1) && path.back() == '\\')) path += '\\';
    path += name;
    // A path longer than 259 characters is refused, and out is left untouched then.
    if (!out || path.size() >= 260) return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

// Joins the host's registration-INI folder and the name with one backslash, whatever the folder
// ends with.
std::string RegistrationIni(const char* name) { return HostFolder(XS_PATH_REGSINI) + "\\" + name; }

}  // namespace

// The library is loaded before the work file is built. A path that does not fit returns 0 without
// calling RegsOnline, and a missing export also gives 0. On success outputFile holds the work-file
// path passed to the export.
int RegsOnlineOlvik(owl::TWindow* window, int partNo, const char* folder, char* outputFile) {
    Library prep("filingprep");
    const std::string ini = RegistrationIni("Olvik.Ini");
    CADINF cad(window ? window->GetHandle() : nullptr, ini.c_str());
    if (!WorkFile(folder, "ONLINE_T.TMP", outputFile)) return 0;
    auto regs = prep.Get<int (*)(owl::TWindow*, CADINF*, int, const char*, short)>("RegsOnline");
    // The last value means nothing to this caller: 0.
    return regs ? regs(window, &cad, partNo, outputFile, 0) : 0;
}

// Same sequence as RegsOnlineOlvik, but with another library, INI and work file. row, col, mode
// and rowCount are narrowed to short for the export.
int RegsOnlineTrezan(owl::TWindow* window, ZRDB* db, int row, int col, int mode, int rowCount,
                     const int* rows, const char* folder, char* outputFile) {
    Library prep("filingprep2");
    const std::string ini = RegistrationIni("TREZAN.INI");
    CADINF cad(window ? window->GetHandle() : nullptr, ini.c_str());
    if (!WorkFile(folder, "ONLINE_B.TMP", outputFile)) return 0;
    auto regs =
        prep.Get<int (*)(owl::TWindow*, CADINF*, ZRDB*, short, short, short, short, const int*, const char*)>(
            "RegsOnline");
    return regs ? regs(window, &cad, db, static_cast<short>(row), static_cast<short>(col),
                       static_cast<short>(mode), static_cast<short>(rowCount), rows, outputFile)
                : 0;
}
