// Printing into a PDF through the distiller: its program found through the
// registry, its PostScript printer among the local printers, the printer's
// device mode with the paper asked for, a printer DC writing the PostScript
// file, and the hand-over: the distiller started, the job sent by WM_COPYDATA
// to its window, its answer awaited in a message loop of our own (which also
// watches the distiller's process), the log offered, the distiller closed.
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PdfOut.h"
#include "owl/foreign.h"
#include "owl/gdiobjects.h"
#include "owl/window.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/paths.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/user.h"
#include "win/version.h"
#include "win/winapi.h"
#include "win/winspool.h"

namespace {

constexpr size_t kMaxPath = 260;
constexpr const char* kDistillerKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroDist.exe";
constexpr const char* kAnswerClass = "AcrDst_DummyWndProcBC";
constexpr const char* kAnswerProp = "__AcrDst_DummyWndProc_PropBC";
constexpr const char* kTempPs = "KARVOTEMP.PS";
constexpr uint32_t kAnswerId = 0x64616C65;   // "elad"
constexpr uint32_t kRecordId = 0x44696E73;   // "sniD"
constexpr uint32_t kCommandId = 0x4C646D43;  // "CmdL"
constexpr int kNoAnswer = -99;
// A user's file of the log's name could not be set aside: no job was sent.
constexpr int kSetAsideFailed = -8;
// How long a job may take before the distiller counts as hung, and how long
// the distiller gets to start and to end (milliseconds).
constexpr long long kJobLimit = 10 * 60 * 1000;
constexpr long long kCloseLimit = 10 * 1000;

long long NowMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool Contains(const std::string& text, const char* word) {
    return sjis::Find(sjis::UpperAscii(text), sjis::UpperAscii(word)) != std::string::npos;
}

std::string WithExtension(const std::string& path, const char* ext) {
    size_t sep = std::string::npos;
    for (size_t i = 0; i < path.size(); i += sjis::CharLen(path, i))
        if (path[i] == '\\' || path[i] == '/') sep = i;
    const size_t dot = path.rfind('.');
    const bool hasExt =
        dot != std::string::npos && (sep == std::string::npos || dot > sep) && sjis::IsCharStart(path, dot);
    return (hasExt ? path.substr(0, dot) : path) + "." + ext;
}

// The state of one hand-over: the distiller's window and process, the answer.
struct Handover {
    HWND distiller = nullptr;
    int pid = -1;
};
Handover g_run;

LRESULT CALLBACK AnswerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CREATE:
            ::SetProp(h, kAnswerProp, reinterpret_cast<HANDLE>(static_cast<intptr_t>(kNoAnswer)));
            return 0;
        case WM_COPYDATA: {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            // An answer counts only from the window the job was sent to.
            if (!cds || cds->dwData != kAnswerId || cds->cbData < 4 || !cds->lpData ||
                reinterpret_cast<HWND>(wp) != g_run.distiller)
                return 0;
            int32_t value;
            std::memcpy(&value, cds->lpData, sizeof value);
            ::SetProp(h, kAnswerProp, reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)));
            ::PostMessage(h, WM_CLOSE, 0, 0);
            return 1;
        }
        case WM_DESTROY: {
            const auto value = static_cast<int>(reinterpret_cast<intptr_t>(::RemoveProp(h, kAnswerProp)));
            ::PostQuitMessage(value);
            return 0;
        }
        default:
            return ::DefWindowProc(h, msg, wp, lp);
    }
}

HWND MakeAnswerWindow() {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS | CS_BYTEALIGNCLIENT | CS_SAVEBITS;
        wc.lpfnWndProc = AnswerProc;
        wc.cbClsExtra = 4;
        wc.cbWndExtra = 4;
        wc.hIcon = ::LoadIcon(nullptr, IDI_APPLICATION);
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kAnswerClass;
        registered = ::RegisterClass(&wc) != 0;
    }
    HWND h = ::CreateWindow(kAnswerClass, "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, ::GetDesktopWindow(), nullptr, nullptr, nullptr);
    if (!h && registered) {
        ::UnregisterClass(kAnswerClass, nullptr);
        registered = false;
    }
    return h;
}

// The distiller's window: of the process this job started when it has one
// (another user's program of the same class may be running too).
HWND DistillerWindow() {
    if (g_run.pid >= 0)
        if (HWND own = owl::FindPublishedWindow("Distiller", g_run.pid)) return own;
    return ::FindWindow("Distiller", nullptr);
}

void StopBox(HWND owner, const std::string& text) {
    ::MessageBox(owner, text.c_str(), "Distiller", MB_OK | MB_ICONSTOP);
}

std::string Format(const char* format, const std::string& value) {
    std::vector<char> buf(std::strlen(format) + value.size() + 32);
    std::snprintf(buf.data(), buf.size(), format, value.c_str());
    return buf.data();
}

bool StartDistiller(bool show) {
    std::string path;
    if (!ReadDistillerPath(path)) {
        StopBox(nullptr, Format("Distillerパスの取得に失敗しました。\n\n[%s]", path));
        return false;
    }
    win::ProgramRun run{{win::MapPath(path).string()}};
    run.extra_env.push_back(std::string("KARVO_SHOW_WINDOW=") + (show ? "1" : "0"));
    const int pid = win::StartProgram(run);
    if (pid < 0) {
        StopBox(nullptr, Format("Distiller Processが起動できませんでした。\n\n[%s]", ""));
        return false;
    }
    g_run.pid = pid;
    // Ready for input once its first window exists (or it ended without one).
    const auto until = NowMs() + kCloseLimit;
    win::WaitProgramWhile(pid, [&] { return !owl::ProcessHasPublishedWindow(pid) && NowMs() < until; });
    return true;
}

// True when the distiller process has ended (and was waited for).
bool DistillerEnded() {
    if (g_run.pid < 0) return true;
    const int code = win::WaitProgramWhile(g_run.pid, [] { return false; });
    if (code == win::WaitEnded) return false;
    g_run.pid = -1;
    return true;
}

void CloseDistiller() {
    HWND w = DistillerWindow();
    if (w) ::PostMessage(w, WM_CLOSE, 0, 0);
    if (g_run.pid >= 0) {
        const auto until = NowMs() + kCloseLimit;
        const int code = win::WaitProgramWhile(g_run.pid, [&] { return NowMs() < until; });
        if (code != win::WaitEnded) g_run.pid = -1;
    }
}

void OfferLog(const std::string& log) {
    const char* text =
        "Acrobat Distiller "
        "が中断、あるいは失敗しました。ログファイルが作成されています。\nログファイルを開きますか？";
    if (::MessageBox(g_run.distiller, text, "Distiller", MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
    // The text viewer of the host's program folder, with the log as one argument.
    const auto viewer = win::FindProgram(win::ProgramFolder(), "NotePad.exe");
    if (viewer.empty() || win::RunProgram(win::ProgramRun{{viewer.string(), log}}) < 0)
        ::MessageBox(nullptr, "ログファイルのオープンに失敗しました", "NotePad",
                     MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
}

// A file of the log's name that is there before the job is the user's (a
// distiller writes its log over it): it waits under a unique name in its
// own folder while the job runs and gets its name back afterwards, so that
// what the job leaves there is the job's own log and only that is offered
// and removed.
struct KeptLog {
    std::string original;  // the user's file as the folder names it
    std::string aside;     // where it waits
};

// The user's files get their names back, the last set aside first; one never
// replaces a file of its name, and one that cannot go back is said with
// where it is.
void PutLogsBack(std::vector<KeptLog>& kept) {
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
        if (::MoveFileEx(it->aside.c_str(), it->original.c_str(), 0)) continue;
        const std::string text = "ログファイルを元の名前に戻せませんでした。\n\n元の名前：" + it->original +
                                 "\n現在の名前：" + it->aside;
        ::MessageBox(g_run.distiller, text.c_str(), "Distiller", MB_OK | MB_ICONEXCLAMATION);
    }
    kept.clear();
}

// Sets aside every file the log's name finds (on this file system names
// that differ in case only are different files, and each would be found in
// turn). False (everything back in place, the user told) when one cannot be.
bool SetLogsAside(const std::string& log, std::vector<KeptLog>& kept) {
    kept.clear();
    const std::string folder(win::FolderPart(log));
    for (DWORD attributes; (attributes = ::GetFileAttributes(log.c_str())) != INVALID_FILE_ATTRIBUTES;) {
        WIN32_FIND_DATA found{};
        const HANDLE find = ::FindFirstFile(log.c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) ::FindClose(find);
        const std::string original = find != INVALID_HANDLE_VALUE ? folder + found.cFileName : log;
        char aside[kMaxPath] = "";
        bool moved = false;
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) && kept.size() < 16 &&
            ::GetTempFileName(folder.c_str(), "~DL", 0, aside) != 0) {
            moved = ::MoveFileEx(log.c_str(), aside, MOVEFILE_REPLACE_EXISTING) != FALSE;
            if (!moved) ::DeleteFile(aside);
        }
        if (!moved) {
            PutLogsBack(kept);
            const std::string text =
                "ログファイルと同じ名前のファイルを退避できないため、PDFを作成しません。\n\n" + original;
            ::MessageBox(g_run.distiller, text.c_str(), "Distiller", MB_OK | MB_ICONSTOP);
            return false;
        }
        kept.push_back(KeptLog{original, aside});
    }
    return true;
}

}  // namespace

bool ReadDistillerPath(std::string& path) {
    path.clear();
    HKEY key = nullptr;
    if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, kDistillerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char buf[kMaxPath] = "";
    DWORD size = sizeof buf, type = 0;
    const LONG r = ::RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(buf), &size);
    ::RegCloseKey(key);
    // A value longer than its 260 bytes is an error, never a cut path.
    if (r != ERROR_SUCCESS || type != REG_SZ) return false;
    path.assign(buf, strnlen(buf, sizeof buf));
    return !path.empty() && ::GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

int DistillerMajorVersion() {
    std::string path;
    if (!ReadDistillerPath(path) && path.empty()) return -1;
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSize(path.c_str(), &handle);
    if (size == 0) return 0;
    std::vector<unsigned char> block(size);
    if (!::GetFileVersionInfo(path.c_str(), handle, size, block.data())) return 0;
    void* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValue(block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) return 0;
    WORD pair[2];
    std::memcpy(pair, value, sizeof pair);
    char sub[64];
    std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%08X\\FileVersion",
                  (static_cast<unsigned>(pair[0]) << 16) | pair[1]);
    if (!::VerQueryValue(block.data(), sub, &value, &length) || length == 0) return 0;
    const std::string text(static_cast<const char*>(value), strnlen(static_cast<const char*>(value), length));
    const std::string lead = text.substr(0, text.find_first_of(".,"));
    return std::atoi(lead.c_str());
}

bool FindDistillerPrinter(std::string& printer) {
    printer.clear();
    DWORD needed = 0, count = 0;
    ::EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0) return false;
    std::vector<BYTE> buf(needed);
    if (!::EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, buf.data(), needed, &needed, &count)) return false;
    const auto* infos = reinterpret_cast<const PRINTER_INFO_2*>(buf.data());
    struct Pass {
        bool byDriver;
        const char* word;
    } passes[] = {{false, "Adobe"}, {true, "Adobe"}, {false, "Distiller"}, {true, "Distiller"}};
    for (const Pass& pass : passes)
        for (DWORD i = 0; i < count; ++i) {
            const std::string name = infos[i].pPrinterName ? infos[i].pPrinterName : "";
            const std::string driver = infos[i].pDriverName ? infos[i].pDriverName : "";
            const std::string port = infos[i].pPortName ? infos[i].pPortName : "";
            if (Contains(pass.byDriver ? driver : name, pass.word) && Contains(port, "\\*.pdf")) {
                printer = name;
                return true;
            }
        }
    return false;
}

bool SetDistillerPaper(const std::string& printer, DEVMODE* dm, unsigned short length, unsigned short width) {
    if (!dm) return false;
    dm->dmFields |= DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    dm->dmPaperSize = DMPAPER_USER;
    dm->dmPaperWidth = static_cast<short>(width);
    dm->dmPaperLength = static_cast<short>(length);
    HANDLE h = nullptr;
    if (::OpenPrinter(const_cast<char*>(printer.c_str()), &h, nullptr)) {
        ::DocumentProperties(nullptr, h, const_cast<char*>(printer.c_str()), dm, dm,
                             DM_IN_BUFFER | DM_OUT_BUFFER);
        ::ClosePrinter(h);
    }
    HDC dc = ::CreateDC("WINSPOOL", printer.c_str(), nullptr, dm);
    if (!dc) return false;
    const int w = ::GetDeviceCaps(dc, HORZSIZE), v = ::GetDeviceCaps(dc, VERTSIZE);
    ::DeleteDC(dc);
    return std::abs(static_cast<int>(width) - w * 10) <= 100 ||
           std::abs(static_cast<int>(length) - v * 10) <= 100;
}

bool ApplyDistillerDriverFix(DEVMODE* dm, bool nt, int version) {
    if (!dm || !nt || version != 5) return false;
    if (dm->dmSpecVersion != 0x400 || dm->dmDriverVersion < 0x500 || dm->dmDriverExtra != 1260) return false;
    auto* bytes = reinterpret_cast<BYTE*>(dm);
    if (dm->dmSize + dm->dmDriverExtra <= 876 || bytes[876] != 1) return false;
    bytes[876] = 0;
    return true;
}

bool MakeDistillerJob(int version, const std::string& ps, const std::string& pdf, uint32_t& id,
                      std::vector<unsigned char>& data) {
    data.clear();
    if (version < 4) {
        id = kRecordId;
        data.assign(524, 0);
        const std::string qps = "\"" + ps + "\"";
        const std::string qpdf = pdf.empty() ? std::string() : "\"" + pdf + "\"";
        // Each quoted path with its terminating zero must fit its 260 bytes.
        if (qps.size() >= kMaxPath || qpdf.size() >= kMaxPath) return false;
        std::memcpy(data.data() + 4, qps.data(), qps.size());
        std::memcpy(data.data() + 264, qpdf.data(), qpdf.size());
        return true;
    }
    id = kCommandId;
    std::string cmd = " /Q";
    if (!pdf.empty()) cmd += " /O \"" + pdf + "\"";
    cmd += " \"" + ps + "\"";
    data.assign(cmd.begin(), cmd.end());
    data.push_back(0);
    return true;
}

int SendDistillerJob(const std::string& ps, const std::string& pdf, int& answer) {
    answer = kNoAnswer;
    const std::string log = WithExtension(pdf.empty() ? ps : pdf, "LOG");
    std::vector<KeptLog> kept;
    uint32_t id = 0;
    std::vector<unsigned char> data;
    int code = 0;
    g_run.distiller = DistillerWindow();
    if (!MakeDistillerJob(DistillerMajorVersion(), ps, pdf, id, data)) {
        code = -7;
    } else if (!g_run.distiller) {
        code = -5;
    } else if (!SetLogsAside(log, kept)) {
        return kSetAsideFailed;  // told already: the job is not handed over
    } else if (HWND answerWindow = MakeAnswerWindow(); !answerWindow) {
        code = -6;
    } else {
        COPYDATASTRUCT cds{id, static_cast<DWORD>(data.size()), data.data()};
        ::SendMessage(g_run.distiller, WM_COPYDATA, reinterpret_cast<WPARAM>(answerWindow),
                      reinterpret_cast<LPARAM>(&cds));
        // Our own loop until the answer window quits it; it also gives up when
        // the distiller ends or takes longer than any job should.
        const auto until = NowMs() + kJobLimit;
        bool quit = false;
        for (;;) {
            MSG m;
            while (!quit && ::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                if (m.message == WM_QUIT) {
                    answer = static_cast<int>(m.wParam);
                    quit = true;
                    break;
                }
                ::TranslateMessage(&m);
                ::DispatchMessage(&m);
            }
            if (quit) break;
            owl::ServeForeignMessages(50);
            if ((DistillerEnded() || NowMs() >= until) && ::IsWindow(answerWindow)) {
                ::PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // an answer already queued goes first
                if (::IsWindow(answerWindow) && answer == kNoAnswer) ::DestroyWindow(answerWindow);
            }
        }
        owl::PumpMessages();  // the answer window's object goes with the messages still due
    }
    if (code < 0) {
        PutLogsBack(kept);
        char text[128];
        std::snprintf(text, sizeof text, "Acrobat Distillerへの登録に失敗しました。(ｴﾗｰ[%d])", code);
        ::MessageBox(g_run.distiller, text, "Distiller", MB_OK | MB_ICONSTOP);
        return code;
    }
    // With the user's file aside, a log there now is this job's.
    if (::GetFileAttributes(log.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (answer != 0) OfferLog(log);
        ::DeleteFile(log.c_str());
    }
    PutLogsBack(kept);
    return 0;
}

extern "C" {

char* TEMPPS_GETFILENAME(char* buffer) {
    if (!buffer) return buffer;
    std::string folder(32768, '\0');
    const DWORD n = ::GetTempPath(static_cast<DWORD>(folder.size()), folder.data());
    folder.resize(n < folder.size() ? n : 0);
    std::string path = folder + kTempPs;
    if (folder.empty() || path.size() >= kMaxPath) path = kTempPs;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return buffer;
}

int TEMPPS_DELETE() {
    char path[kMaxPath];
    TEMPPS_GETFILENAME(path);
    const DWORD attrs = ::GetFileAttributes(path);
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_READONLY)) return -1;
    return ::DeleteFile(path) ? 0 : -1;
}

DEVMODE* DISTILLER_CREATEDEVMODE() {
    std::string path, printer;
    if (!ReadDistillerPath(path) || !FindDistillerPrinter(printer)) return nullptr;
    HANDLE h = nullptr;
    if (!::OpenPrinter(printer.data(), &h, nullptr)) return nullptr;
    DEVMODE* dm = nullptr;
    const LONG size = ::DocumentProperties(nullptr, h, printer.data(), nullptr, nullptr, 0);
    if (size >= static_cast<LONG>(sizeof(DEVMODE))) {
        dm = static_cast<DEVMODE*>(std::calloc(1, static_cast<size_t>(size)));
        if (dm && ::DocumentProperties(nullptr, h, printer.data(), dm, nullptr, DM_OUT_BUFFER) < 0) {
            std::free(dm);
            dm = nullptr;
        }
    }
    if (dm) {
        dm->dmFields |= DM_PRINTQUALITY | DM_COLOR;
        if (dm->dmPrintQuality < 600) dm->dmPrintQuality = 600;  // also the negative quality codes
        dm->dmColor = DMCOLOR_COLOR;
        if (::DocumentProperties(nullptr, h, printer.data(), dm, dm, DM_IN_BUFFER | DM_OUT_BUFFER) < 0) {
            std::free(dm);
            dm = nullptr;
        }
    }
    ::ClosePrinter(h);
    return dm;
}

void DISTILLER_DELETEDEVMODE(DEVMODE* devMode) { std::free(devMode); }

int DISTILLER_START(const char* psPath, unsigned short length, unsigned short width, DEVMODE** devMode,
                    owl::TPrintDC** dc) {
    try {
        if (devMode) *devMode = nullptr;
        if (dc) *dc = nullptr;
        std::string path, printer;
        if (!ReadDistillerPath(path)) return 2;
        char temp[kMaxPath];
        std::string ps = psPath ? psPath : "";
        if (!psPath) {
            TEMPPS_DELETE();
            ps = TEMPPS_GETFILENAME(temp);
        }
        if (!FindDistillerPrinter(printer)) return 2;
        DEVMODE* dm = DISTILLER_CREATEDEVMODE();
        if (!dm) return 1;
        if (devMode) *devMode = dm;
        SetDistillerPaper(printer, dm, length, width);  // goes on whatever the check says
        OSVERSIONINFO os{};
        os.dwOSVersionInfoSize = sizeof os;
        const bool nt = ::GetVersionEx(&os) && os.dwPlatformId == VER_PLATFORM_WIN32_NT;
        ApplyDistillerDriverFix(dm, nt, DistillerMajorVersion());
        auto* printDc = new owl::TPrintDC("WINSPOOL", printer.c_str(), ps.c_str(), dm);
        if (!printDc->GetHDC()) {
            delete printDc;
            return 3;
        }
        if (dc)
            *dc = printDc;
        else
            delete printDc;
        return 0;
    } catch (...) {
        return 4;
    }
}

int DISTILLER_END(int run, int show, const char* pdfPath, const char* psPath, DEVMODE* devMode,
                  owl::TPrintDC* dc) {
    char temp[kMaxPath];
    const std::string ps = psPath ? psPath : TEMPPS_GETFILENAME(temp);
    const std::string pdf = pdfPath ? pdfPath : "";
    DISTILLER_DELETEDEVMODE(devMode);
    if (run == 0) {
        delete dc;
        TEMPPS_DELETE();
        return 1;
    }
    try {
        g_run = Handover{};
        if (!StartDistiller(show != 0)) {
            TEMPPS_DELETE();
            delete dc;
            return 2;
        }
        int answer = kNoAnswer;
        const int code = SendDistillerJob(ps, pdf, answer);
        CloseDistiller();
        TEMPPS_DELETE();
        delete dc;
        g_run = Handover{};
        // A hand-over that failed, no answer and a foreign answer are all failures.
        if (code < 0) return 4;
        return answer == 0 ? 0 : answer == -1 ? 3 : 4;
    } catch (...) {
        TEMPPS_DELETE();
        delete dc;
        return 4;
    }
}

}  // extern "C"
