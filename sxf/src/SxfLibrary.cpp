// The SXF library binding. The library is opened with dlopen by the absolute
// path found in the module folder, never by a bare name, so nothing in the
// current folder or on the library search path is loaded in its place. Its
// work folder is private to the process (mkdtemp, mode 0700).
#include "sxf/SxfLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <vector>

#include "sxf/FileHelpers.h"
#include "win/files.h"
#include "win/hostroot.h"
#include "win/sjis.h"

namespace fs = std::filesystem;

namespace {

// Entry-point names: the SFC library's, or the P21 library's with "_AP202".
std::string EntryName(const char* base, int format) {
    // Example: with format 2, "SXFopen_part21" becomes "SXFopen_AP202" and "SXFread_table" becomes
    // "SXFread_table_AP202". Format 1 leaves every name unchanged.
    std::string name = base;
    if (format == 2) {
        if (name == "SXFopen_part21") name = "SXFopen";
        if (name == "SXFclose_part21") name = "SXFclose";
        name += "_AP202";
    }
    return name;
}

// A copy of a text for a char* parameter, cut at 256 bytes on a character boundary.
std::vector<char> TextArgument(const std::string& s) {
    // Cut on a character boundary, then padded with NULs up to kSxfTextSize, giving the callee a
    // writable buffer of fixed length.
    std::string cut = sjis::Cut(s, 256);
    std::vector<char> v(cut.begin(), cut.end());
    v.resize(kSxfTextSize, '\0');
    return v;
}

}  // namespace

int SxfFormatOfFile(const std::string& path) {
    std::string ext;
    ExtensionOf(path, ext);
    // Example: "plan.sfc" gives 1 and "plan.P21" gives 2. Any other extension gives 9, which Load
    // refuses with SXFLIB_BAD_FORMAT.
    if (sjis::EqualsNoCase(ext, "SFC")) return 1;
    if (sjis::EqualsNoCase(ext, "P21")) return 2;
    return 9;
}

SxfLibrary::~SxfLibrary() {
    // Leaves the work folder first, so the process's current folder is restored before the library
    // is unloaded.
    LeaveWorkDir();
    Unload();
}

fs::path SxfLibrary::FindLibrary(int format) {
    // Any format other than 1 looks for the AP202 file. The module folder is tried before its
    // SXFLIB subfolder, and the first regular file wins.
    const std::string base = format == 1 ? "common_lib" : "common_lib_AP202";
    const fs::path folder = win::ModuleFolder();
    if (folder.empty()) return {};
    for (const fs::path& candidate : {folder / (base + ".so"), folder / "SXFLIB" / (base + ".so")}) {
        std::error_code ec;
        // The error_code form makes a candidate that cannot be checked count as absent instead of
        // throwing.
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

bool SxfLibrary::EnterWorkDir() {
    // The folder is made once and reused by later loads. An empty result means it could not be
    // made.
    if (work_.empty()) {
        work_ = win::MakeWorkFolder("k_sxf");
        if (work_.empty()) return false;
    }
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    if (ec || ::chdir(work_.c_str()) != 0) return false;
    // Saved only after chdir succeeds, so LeaveWorkDir does nothing after a failed enter.
    saved_folder_ = current;
    return true;
}

void SxfLibrary::LeaveWorkDir() {
    if (saved_folder_.empty()) return;
    if (::chdir(saved_folder_.c_str()) != 0) {
        // The folder went away meanwhile; stay where we are.
    }
    // Cleared even when chdir fails, so a second LeaveWorkDir call does nothing.
    saved_folder_.clear();
}

int SxfLibrary::Load(int format) {
    // Checks run in order: already loaded, format, library file, work folder. On success the work
    // folder stays current until Open leaves it.
    if (handle_) return SXFLIB_ALREADY_LOADED;
    if (format != 1 && format != 2) return SXFLIB_BAD_FORMAT;
    fs::path file = FindLibrary(format);
    if (file.empty()) return SXFLIB_NOT_FOUND;
    if (!EnterWorkDir()) return SXFLIB_LOAD_FAILED;
    // RTLD_NOW resolves every symbol at load, so missing dependencies fail here instead of at the
    // first call. RTLD_LOCAL keeps the library's symbols out of the global scope.
    handle_ = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        LeaveWorkDir();
        return SXFLIB_LOAD_FAILED;
    }
    auto find = [&](const char* base) { return ::dlsym(handle_, EntryName(base, format).c_str()); };
    Entries& e = entries_;
    e.open = reinterpret_cast<SxfOpenFn>(find("SXFopen_part21"));
    e.close = reinterpret_cast<SxfCloseFn>(find("SXFclose_part21"));
    e.read_table = reinterpret_cast<SxfReadTableFn>(find("SXFread_table"));
    e.read_assembly_name = reinterpret_cast<SxfReadAssemblyNameFn>(find("SXFread_assembly_name"));
    e.read_next_feature = reinterpret_cast<SxfReadNextFeatureFn>(find("SXFread_next_feature"));
    e.write_table = reinterpret_cast<SxfWriteTableFn>(find("SXFwrite_table"));
    e.write_assembly_name = reinterpret_cast<SxfWriteAssemblyNameFn>(find("SXFwrite_assembly_name"));
    e.write_next_feature = reinterpret_cast<SxfWriteNextFeatureFn>(find("SXFwrite_next_feature"));
    e.pop_msg = reinterpret_cast<SxfPopMsgFn>(find("SXFPopMsg"));
    e.delete_assembly = reinterpret_cast<SxfDeleteAssemblyFn>(find("SXFdelete_assembly"));
    e.delete_feature = reinterpret_cast<SxfDeleteFeatureFn>(find("SXFdelete_feature"));
    // All eleven entry points are required. If any one is missing, the library is unloaded.
    if (!e.Complete()) {
        LeaveWorkDir();
        Unload();
        return SXFLIB_ENTRY_MISSING;
    }
    // Set only on a complete load, and GetLogPath depends on it.
    format_ = format;
    return 0;
}

bool SxfLibrary::Entries::Complete() const {
    return open && close && read_table && read_assembly_name && read_next_feature && write_table &&
           write_assembly_name && write_next_feature && pop_msg && delete_assembly && delete_feature;
}

void SxfLibrary::Unload() {
    if (handle_) ::dlclose(handle_);
    handle_ = nullptr;
    // format_ and work_ are kept, so GetLogPath still finds the log after Close. CloseSxf relies
    // on this when it copies the log after closing.
    entries_ = Entries{};
}

int SxfLibrary::Open(const std::string& file, int mode, double tolerance, double angle_tolerance, double division,
                     int level, int format, const std::string& author, const std::string& organization,
                     const std::string& application, const std::string& fourth) {
    // Format 0 means the format is taken from the destination's extension.
    if (format == 0) format = SxfFormatOfFile(file);
    if (int r = Load(format); r != 0) return r;
    // The library takes a non-const char*, so the path is copied into a NUL-terminated buffer.
    std::vector<char> path(file.begin(), file.end());
    path.push_back('\0');
    std::vector<char> a = TextArgument(author), o = TextArgument(organization), p = TextArgument(application),
                      f = TextArgument(fourth);
    int result;
    try {
        result = entries_.open(path.data(), mode, tolerance, angle_tolerance, division, level, format, a.data(), o.data(),
                       p.data(), f.data());
    } catch (...) {
        result = SXFLIB_OPEN_EXCEPTION;
    }
    // The current folder is restored whatever the open returned.
    LeaveWorkDir();
    // A failed open unloads the library, so a later Close returns SXFLIB_NOT_LOADED. The work
    // folder is kept so the log can still be read.
    if (result == SXFLIB_OPEN_EXCEPTION || result < 0) Unload();
    return result;
}

int SxfLibrary::Close() {
    if (!handle_) return SXFLIB_NOT_LOADED;
    int result = entries_.close();
    // The library is unloaded even when its close fails, so no entry can be called afterwards.
    Unload();
    return result;
}

int SxfLibrary::WriteTable(int table_type, void* record) {
    // Each write call returns SXFLIB_NOT_LOADED when nothing is loaded, instead of calling an
    // empty entry.
    if (!handle_) return SXFLIB_NOT_LOADED;
    return entries_.write_table(table_type, record);
}

int SxfLibrary::WriteAssemblyName(int assembly_type, void* record) {
    if (!handle_) return SXFLIB_NOT_LOADED;
    return entries_.write_assembly_name(assembly_type, record);
}

int SxfLibrary::WriteNextFeature(const char* feature_name, void* record) {
    if (!handle_) return SXFLIB_NOT_LOADED;
    // A null name is passed as an empty string. The copy gives the library a writable buffer.
    std::string name = feature_name ? feature_name : "";
    return entries_.write_next_feature(name.data(), record);
}

std::string SxfLibrary::GetLogPath() const {
    // The log's file name depends on the loaded format. There is no path without a work folder.
    if (work_.empty()) return {};
    if (format_ == 1) return (work_ / "out.log").string();
    if (format_ == 2) return (work_ / "outAP202.log").string();
    return {};
}
