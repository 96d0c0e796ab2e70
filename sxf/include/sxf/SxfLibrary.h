// The binding to the published SXF common library: finds "common_lib" (SFC) or
// "common_lib_AP202" (P21) in the installation's module folder (or its SXFLIB
// subfolder), loads it by that absolute path inside a private per-process work
// folder where the library writes its log, resolves the eleven entry points,
// and forwards open, close and the three write calls. It writes no SXF itself.
#pragma once
#include <filesystem>
#include <string>

#include "sxflib/sxf_records.h"

// Result codes of the binding.
enum : int {
    SXFLIB_ALREADY_LOADED = 800001,
    SXFLIB_BAD_FORMAT = 800002,
    SXFLIB_NOT_FOUND = 800003,
    SXFLIB_LOAD_FAILED = 800004,
    SXFLIB_ENTRY_MISSING = 800005,
    SXFLIB_OPEN_EXCEPTION = 800006,
    SXFLIB_NOT_LOADED = 800007,
};
inline bool IsBindingCode(int code) { return code >= SXFLIB_ALREADY_LOADED && code <= SXFLIB_NOT_LOADED; }

// 1 for "SFC", 2 for "P21" (any case), 9 for anything else.
int SxfFormatOfFile(const std::string& path);

class SxfLibrary {
public:
    explicit SxfLibrary(int version = 2) : version_(version) {}
    ~SxfLibrary();
    SxfLibrary(const SxfLibrary&) = delete;
    SxfLibrary& operator=(const SxfLibrary&) = delete;

    int Open(const std::string& file, int mode, double tolerance, double angle_tolerance, double division, int level,
             int format, const std::string& author, const std::string& organization, const std::string& application,
             const std::string& fourth);
    int Close();
    // SXFLIB_NOT_LOADED when no library is loaded, else the library's result.
    int WriteTable(int table_type, void* record);
    int WriteAssemblyName(int assembly_type, void* record);
    int WriteNextFeature(const char* feature_name, void* record);

    // The work folder followed by "out.log" (SFC) or "outAP202.log" (P21);
    // empty when there is no work folder or the format is neither.
    std::string GetLogPath() const;
    const std::filesystem::path& WorkFolder() const { return work_; }
    // Forgets the work folder once its owner removed it.
    void ForgetWorkFolder() { work_.clear(); }
    bool loaded() const { return handle_ != nullptr; }
    int format() const { return format_; }

    // The library file for a format: empty when none exists.
    static std::filesystem::path FindLibrary(int format);

private:
    int Load(int format);
    void Unload();
    bool EnterWorkDir();
    void LeaveWorkDir();

    int version_;
    void* handle_ = nullptr;
    int format_ = 9;
    std::filesystem::path work_;
    std::filesystem::path saved_folder_;

    // The eleven entry points; all null while no library is loaded.
    struct Entries {
        SxfOpenFn open = nullptr;
        SxfCloseFn close = nullptr;
        SxfReadTableFn read_table = nullptr;
        SxfReadAssemblyNameFn read_assembly_name = nullptr;
        SxfReadNextFeatureFn read_next_feature = nullptr;
        SxfWriteTableFn write_table = nullptr;
        SxfWriteAssemblyNameFn write_assembly_name = nullptr;
        SxfWriteNextFeatureFn write_next_feature = nullptr;
        SxfPopMsgFn pop_msg = nullptr;
        SxfDeleteAssemblyFn delete_assembly = nullptr;
        SxfDeleteFeatureFn delete_feature = nullptr;
        bool Complete() const;
    };
    Entries entries_;
};
