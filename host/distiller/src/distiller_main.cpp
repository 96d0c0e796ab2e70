// The stand-in distiller: a window of class "Distiller" that other processes
// find and send jobs to by WM_COPYDATA (record and command-line forms). Each
// job's PostScript is turned into a PDF by ghostscript's pdfwrite device,
// started from an argument vector (never a shell); a failed job leaves the
// converter's messages in a .LOG beside the PDF. The result goes back to the
// sender's window as "elad" (0 done, -1 failed). WM_CLOSE ends the program.
//
// Test switches (environment KARVO_DISTILLER_MODE): "nowindow" ends at once
// without a window; "die" ends on the first job without answering;
// "answer=N" answers N without converting; "foreign" first answers 0 from a
// second window of its own, then converts as usual.
// KARVO_DISTILLER_GS names the converter (default: gs on the PATH).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "distiller/job.h"
#include "owl/foreign.h"
#include "owl/window.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/runtime.h"
#include "win/user.h"

namespace fs = std::filesystem;

namespace {

struct Pending {
    HWND answerTo;
    distiller::Job job;
};

std::deque<Pending> g_jobs;
HWND g_window = nullptr;

std::string Mode() {
    const char* m = std::getenv("KARVO_DISTILLER_MODE");
    return m ? m : "";
}

std::string Converter() {
    if (const char* gs = std::getenv("KARVO_DISTILLER_GS"); gs && *gs) return gs;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path candidate = fs::path(dir) / "gs";
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return "gs";
}

// The path with its extension replaced (a dot in a folder name is no extension).
std::string WithExtension(const std::string& path, const std::string& ext) {
    const size_t folder = win::FolderPart(path).size();
    const size_t dot = path.rfind('.');
    const std::string stem = dot != std::string::npos && dot >= folder ? path.substr(0, dot) : path;
    return stem + "." + ext;
}

// Copies a finished PDF over the job's target through a temporary file in
// the target's folder and a rename: a failed copy keeps the previous PDF.
bool PlaceResult(const fs::path& made, const std::string& pdf) {
    std::ifstream in(made, std::ios::binary);
    win::AtomicFileWriter out(pdf);
    if (!in || !out.ok()) return false;
    std::vector<char> chunk(1 << 16);
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto n = static_cast<size_t>(in.gcount());
        if (n > 0 && !out.Write(chunk.data(), n)) return false;
    }
    return in.eof() && out.Commit();
}

// Runs the converter; 0 when the PDF was written, -1 (with the .LOG) when not.
// The converter reads and writes names of its own in a private work folder:
// it takes file names as UTF-8 and drops the bytes of a Shift-JIS name that
// are not, so it would write "地積測量図-01.PDF" under another name.
int Convert(const distiller::Job& job) {
    const std::string pdf = job.pdf.empty() ? WithExtension(job.ps, "pdf") : job.pdf;
    const fs::path psFile = win::MapPath(job.ps);
    const fs::path logFile = win::MapPath(WithExtension(pdf, "LOG"));
    std::error_code ec;
    const fs::path work = win::MakeWorkFolder("karvo-distiller-");
    const fs::path messages = work / "messages.txt";
    int code = -1;
    if (!work.empty() && !psFile.empty() && fs::is_regular_file(psFile, ec)) {
        const fs::path input = work / "job.ps", made = work / "job.pdf";
        fs::create_symlink(fs::absolute(psFile, ec), input, ec);
        if (!ec) {
            // "%" in an output name is a page-number pattern to the converter: doubled, it stays a "%".
            std::string out;
            for (char c : made.string()) out += c == '%' ? std::string("%%") : std::string(1, c);
            win::ProgramRun run{{Converter(), "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=pdfwrite",
                                 "-sOutputFile=" + out, "-f", input.string()}};
            run.stdout_file = messages;
            run.stderr_file = messages;
            const int exit = win::RunProgram(run);
            if (exit == 0 && fs::is_regular_file(made, ec) && fs::file_size(made, ec) > 0)
                code = PlaceResult(made, pdf) ? 0 : -1;
        }
    }
    if (code != 0) {
        std::ofstream log(logFile, std::ios::binary | std::ios::trunc);
        log << "%%[ Error: the PostScript file could not be distilled ]%%\n";
        log << "PostScript: " << job.ps << "\nPDF: " << pdf << "\n";
        std::ifstream in(messages, std::ios::binary);
        if (in) log << in.rdbuf();
    }
    if (!work.empty()) fs::remove_all(work, ec);
    return code;
}

void Answer(HWND from, HWND to, int result) {
    int32_t value = result;
    COPYDATASTRUCT cds{distiller::kAnswer, sizeof value, &value};
    ::SendMessage(to, WM_COPYDATA, reinterpret_cast<WPARAM>(from), reinterpret_cast<LPARAM>(&cds));
}

LRESULT CALLBACK DistillerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COPYDATA: {
            const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            if (!cds) return 0;
            auto job = distiller::DecodeJob(static_cast<uint32_t>(cds->dwData), cds->lpData, cds->cbData);
            if (!job) return 0;
            // Taken now, done after the sender got this answer.
            g_jobs.push_back(Pending{reinterpret_cast<HWND>(wp), *job});
            return 1;
        }
        case WM_CLOSE:
            ::DestroyWindow(h);
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            return ::DefWindowProc(h, msg, wp, lp);
    }
}

LRESULT CALLBACK OtherProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return ::DefWindowProc(h, msg, wp, lp); }

void RunJob(const Pending& p) {
    const std::string mode = Mode();
    if (mode == "die") std::_Exit(3);
    if (mode.rfind("answer=", 0) == 0) {
        Answer(g_window, p.answerTo, std::atoi(mode.c_str() + 7));
        return;
    }
    if (mode == "foreign") {
        HWND other =
            ::CreateWindow("DistillerOther", "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        Answer(other, p.answerTo, 0);
        ::DestroyWindow(other);
        Answer(g_window, p.answerTo, 7);
        return;
    }
    Answer(g_window, p.answerTo, Convert(p.job));
}

}  // namespace

int main() {
    if (Mode() == "nowindow") return 0;
    WNDCLASS wc{};
    wc.lpfnWndProc = DistillerProc;
    wc.lpszClassName = "Distiller";
    WNDCLASS other{};
    other.lpfnWndProc = OtherProc;
    other.lpszClassName = "DistillerOther";
    if (!::RegisterClass(&wc) || !::RegisterClass(&other)) return 2;
    const char* show = std::getenv("KARVO_SHOW_WINDOW");
    const DWORD visible = show && std::string(show) == "0" ? 0 : WS_VISIBLE;
    g_window = ::CreateWindow("Distiller", "Acrobat Distiller", WS_OVERLAPPEDWINDOW | visible, 0, 0, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    if (!g_window || !owl::PublishWindow(g_window)) return 2;
    for (;;) {
        MSG m;
        owl::PumpMessages();  // also frees the windows destroyed meanwhile
        if (::PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
            owl::UnpublishWindow(g_window);
            owl::PumpMessages();
            return 0;
        }
        while (!g_jobs.empty()) {
            const Pending p = g_jobs.front();
            g_jobs.pop_front();
            RunJob(p);
        }
        owl::ServeForeignMessages(200);
        // Nobody left to send jobs: a distiller started by a host that ended goes too.
        if (::getppid() == 1) return 0;
    }
}
