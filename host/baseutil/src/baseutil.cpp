// The host's utility functions and classes on the platform layer and the GUI
// class library. The choosers use the common file dialogs (scripted user); the
// folder functions go through the file layer's path mapping.
#include "baseutil.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "hostenv/control.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/sjis.h"
#include "win/user.h"

namespace fs = std::filesystem;

extern "C" {

// A null text or caption is recorded as "(null)" but shown as an empty string.
int I_AUTOMSG(int width, const char* text, const char* caption) {
    hostenv::RecordCall("I_AUTOMSG",
                        {std::to_string(width), text ? text : "(null)", caption ? caption : "(null)"});
    return ::MessageBox(nullptr, text ? text : "", caption ? caption : "", MB_OK);
}

void I_GETONLYPATH(char* out, const char* path) {
    if (!out) return;
    out[0] = '\0';
    if (!path) return;
    std::string p = path;
    size_t cut = std::string::npos;
    // Steps a whole character at a time, so a trail byte equal to a backslash is never taken for a
    // separator; both '\\' and '/' count, and the last one found wins.
    for (size_t i = 0; i < p.size(); i += sjis::CharLen(p, i))
        if (p[i] == '\\' || p[i] == '/') cut = i;
    if (cut == std::string::npos) return;
    // A file in a drive's root keeps the root's backslash.
    size_t keep = (cut == 2 && p[1] == ':') || cut == 0 ? cut + 1 : cut;
    std::memcpy(out, p.data(), keep);
    out[keep] = '\0';
}

int I_DIRCOPY(const char* source, const char* target) {
    hostenv::RecordCall("I_DIRCOPY", {source ? source : "(null)", target ? target : "(null)"});
    // The call is recorded even when null or empty arguments make it return 0 before the file
    // system is touched.
    if (!source || !target || !*source || !*target) return 0;
    fs::path from = win::MapPath(source);
    fs::path to = win::MapPath(target);
    std::error_code ec;
    if (!fs::is_directory(from, ec)) return 0;
    fs::create_directories(to, ec);
    if (ec) return 0;
    // overwrite_existing replaces target files that have the same names; other files already in
    // the target stay.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    return ec ? 0 : 1;
}

int I_DIRRM(const char* folder) {
    hostenv::RecordCall("I_DIRRM", {folder ? folder : "(null)"});
    if (!folder || !*folder) return 0;
    std::error_code ec;
    // A path that is missing leaves ec clear, so removing it still reports 1.
    fs::remove_all(win::MapPath(folder), ec);
    return ec ? 0 : 1;
}

DWORD I_DIRSIZE(const char* folder) {
    hostenv::RecordCall("I_DIRSIZE", {folder ? folder : "(null)"});
    if (!folder || !*folder) return 0;
    std::error_code ec;
    uintmax_t total = 0;
    // An error opening or advancing the iterator, such as a missing folder, ends the loop and
    // returns what was counted so far.
    for (fs::recursive_directory_iterator it(win::MapPath(folder), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code fileError;
        // A file whose type or size cannot be read adds nothing, and the scan goes on.
        if (!it->is_regular_file(fileError)) continue;
        const uintmax_t size = it->file_size(fileError);
        if (!fileError) total += size;
        // Returns as soon as the running total reaches 0xFFFFFFFF, so larger trees are not walked
        // to the end.
        if (total >= 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
    return static_cast<DWORD>(total);
}

}  // extern "C"

// ---- I_OpenFile -------------------------------------------------------------------

DWORD I_OpenFile::OpenFlags() {
    return OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | 0x400 /* extension different */ |
           OFN_ENABLEHOOK | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
}

DWORD I_OpenFile::SaveFlags() {
    return OFN_EXPLORER | 0x2000 /* create prompt */ | 0x400 /* extension different */ | OFN_ENABLEHOOK |
           OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
}

// The string literal adds a NUL after the last explicit one, which gives the filter its closing
// empty entry.
const char* I_OpenFile::Filter() { return "テキストファイル (*.txt)\0*.txt\0すべてのファイル (*.*)\0*.*\0"; }
const char* I_OpenFile::DefExt() { return "*"; }
const char* I_OpenFile::InitDir() { return nullptr; }

int I_OpenFile::GetOpenName(owl::TWindow* parent, char* path, int size) {
    return Run(false, parent, path, size);
}
int I_OpenFile::GetSaveName(owl::TWindow* parent, char* path, int size) {
    return Run(true, parent, path, size);
}

int I_OpenFile::Run(bool save, owl::TWindow* parent, char* path, int size) {
    // A null path or a size of zero or less returns 0 at once, with no record and no dialog.
    if (!path || size <= 0) return 0;
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = parent ? parent->GetHandle() : nullptr;
    ofn.lpstrFilter = Filter();
    ofn.lpstrFile = path;
    ofn.nMaxFile = static_cast<DWORD>(size);
    ofn.lpstrInitialDir = InitDir();
    ofn.Flags = save ? SaveFlags() : OpenFlags();
    ofn.lpstrDefExt = DefExt();
    const char* dir = ofn.lpstrInitialDir;
    // Recorded before the dialog runs: the starting name, the initial folder, the default
    // extension and the flags in decimal.
    hostenv::RecordCall(save ? "I_OpenFile::GetSaveName" : "I_OpenFile::GetOpenName",
                        {path, dir ? dir : "(null)", ofn.lpstrDefExt ? ofn.lpstrDefExt : "(null)",
                         std::to_string(ofn.Flags)});
    // Any non-zero answer from the dialog becomes 1.
    return (save ? ::GetSaveFileName(&ofn) : ::GetOpenFileName(&ofn)) ? 1 : 0;
}

// ---- I_FileList ---------------------------------------------------------------------

I_FileList::I_FileList(const char* folder, int mode, const char* mask)
    : folder_(folder ? folder : ""), mode_(mode), mask_(mask ? mask : "*.*") {}

int I_FileList::Run() {
    // An empty folder reports nothing and does not scan.
    if (folder_.empty()) return 0;
    std::string base = folder_;
    // A separator is added only when missing, so "C:\dir" and "C:\dir\" scan alike and report the
    // same paths.
    if (!win::EndsWithSeparator(base)) base += '\\';
    int reported = 0;
    for (const win::DirEntry& e : win::ListDirectory(base + mask_)) {
        if (e.name == "." || e.name == "..") continue;
        // Mode 2 skips folders and mode 1 skips files; every other mode skips neither.
        if ((mode_ == 2 && e.is_dir) || (mode_ == 1 && !e.is_dir)) continue;
        AddFile((base + e.name).c_str());
        ++reported;
    }
    return reported;
}

// ---- I_ListWindow -------------------------------------------------------------------

I_ListWindow::I_ListWindow(owl::TWindow* parent, int id, owl::TModule* module)
    : owl::TListWindow(parent, id, module) {}

void I_ListWindow::RedrawFocusedItem() {
    // The whole control is invalidated, not only the focused row, and only when some row has the
    // focus.
    if (GetNextItem(-1, LVNI_FOCUSED) >= 0) Invalidate(false);
}
