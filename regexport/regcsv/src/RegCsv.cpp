// The registration CSV writer: the life of the temporary file "~Darur*.tmp"
// (creation under a name of its own, header rows, deletion rule) and the
// hand-off to the file cipher at Save_End. The record members that fill the file are in RegCsvRecords.cpp;
// the message box is ShowZmdMessage (zmd_message.cpp).
#include "RegCsv.h"

#include <atomic>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "fieldwriter/csvclass.h"
#include "regcsv_internal.h"
#include "win/runtime.h"
#include "win/winapi.h"

namespace {

// Every run writes its own "~Darur<process>-<run>.tmp": two runs at once (two
// hosts of one user, or a run inside another) never share or delete each
// other's file. Only the cipher reads it, and it gets the path.
constexpr const char* kTempStem = "~Darur";
constexpr int kTempAttempts = 100;
std::atomic<unsigned> g_run_counter{0};
constexpr const char* kKeepSwitch = "c:\\zmdundel.ini";
constexpr const char* kCipherLibrary = "sealer";
constexpr const char* kCipherExport = "ZMPROC_FILECIPHER";
// Paths are handed on to the cipher in buffers of this size (with the final NUL).
constexpr size_t kMaxPath = 260;

constexpr const char* kLandCases[] = {"土地表題", "地積更正", "地積変更", "土地表示変更、更正",
                                      "分筆",     "分合筆",   "図面訂正", "その他（土地）"};
constexpr const char* kBuildingCases[] = {"建物表題", "建物表示変更", "建物表示更正",    "建物分割",
                                          "建物合併", "建物合体",     "図面訂正、変更", "その他（建物）"};
constexpr const char* kDividedCases[] = {"区分表題", "区分合体", "その他（区分）"};

using CipherFn = int (*)(const char*, const char*);

// The process id in a run's temporary name "~Darur<process>-<run>.tmp";
// false for any other name.
bool ProcessOfTemporary(std::string_view name, unsigned& process) {
    const std::string_view stem = kTempStem, ext = ".tmp";
    if (name.size() <= stem.size() + ext.size() || name.substr(0, stem.size()) != stem ||
        name.substr(name.size() - ext.size()) != ext)
        return false;
    const std::string_view middle = name.substr(stem.size(), name.size() - stem.size() - ext.size());
    const size_t dash = middle.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size()) return false;
    const char* end = middle.data() + dash;
    const auto hex = std::from_chars(middle.data(), end, process, 16);
    if (hex.ec != std::errc() || hex.ptr != end) return false;
    for (const char c : middle.substr(dash + 1))
        if (c < '0' || c > '9') return false;
    return true;
}

// A run killed before it ended leaves its CSV, with the applicants' data,
// in the temporary folder: the files of processes that no longer run are
// removed by the deletion rule (a read-only file stays, and every file while
// the keep switch exists). A file of a running process is that run's.
void RemoveStaleTemporaries() {
    if (GetFileAttributes(kKeepSwitch) != INVALID_FILE_ATTRIBUTES) return;
    char folder[MAX_PATH * 4] = {};
    const DWORD n = GetTempPath(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder) return;
    const std::string pattern = std::string(folder, n) + kTempStem + "*.tmp";
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    const DWORD self = GetCurrentProcessId();
    do {
        unsigned process = 0;
        if (!ProcessOfTemporary(found.cFileName, process) || process == self ||
            win::ProcessRunning(static_cast<int>(process)) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
            continue;
        DeleteFile((std::string(folder, n) + found.cFileName).c_str());
    } while (FindNextFile(find, &found));
    FindClose(find);
}

}  // namespace

RegCsv::RegCsv(const char* output_path) {
    try {
        output_path_ = output_path != nullptr ? output_path : "";
        RemoveStaleTemporaries();
    } catch (...) {
        // A constructor of an exported class must not throw; Save_Start then fails.
        temp_path_.clear();
    }
}

RegCsv::~RegCsv() {
    // A run abandoned before Save_End still holds the writer: close it first so
    // that the file with the applicants' data can be deleted.
    CloseWriter();
    DeleteTemporary();
}

const char* RegCsv::CaseName(unsigned char kind, unsigned char case_index) {
    switch (kind) {
        case kLand:
            return case_index < std::size(kLandCases) ? kLandCases[case_index] : nullptr;
        case kBuilding:
            return case_index < std::size(kBuildingCases) ? kBuildingCases[case_index] : nullptr;
        case kDividedBuilding:
            return case_index < std::size(kDividedCases) ? kDividedCases[case_index] : nullptr;
        default:
            return nullptr;
    }
}

const char* RegCsv::CipherMessage(int result) {
    switch (result) {
        case -1:
            return "環境に問題があり、機能が動作しません";
        case 1:
            return "処理対象とするファイルが存在しません";
        case 2:
            return "処理対象ファイルがオープンできませんでした";
        case 3:
            return "処理対象ファイルの読み込みに失敗しました";
        case 4:
            return "アクセスできない等の問題で、ファイル出力に失敗しました";
        case 5:
            return "ファイル出力に失敗しました";
        case 6:
        case 7:
            return "処理対象ファイルがZMDファイルではありませんでした";
        default:
            return "予期しないエラーが発生しました";
    }
}

bool RegCsv::WriterReady() const { return writer_ != nullptr && writer_->IsOK(); }

int RegCsv::_WriteSub(const char* field1, const char* field2, const char* field3, const char* field4) {
    return regcsv::Guarded([&] {
        if (writer_ == nullptr) return 0;
        writer_->WriteFieldIni();
        for (const char* field : {field1, field2, field3, field4}) {
            if (!writer_->WriteField(field != nullptr ? field : "")) return 0;
        }
        return writer_->WriteStringEX() ? 1 : 0;
    });
}

int RegCsv::Save_Start(unsigned char kind, unsigned char case_index) {
    return regcsv::Guarded([&] {
        CloseWriter();
        kind_ = kind;
        case_index_ = case_index;
        level1_ = level2_ = level3_ = 0;
        // A file of an earlier start of this object is this object's to remove.
        DeleteTemporary();
        temp_path_.clear();
        // A cut path would write the personal data somewhere else: refuse instead.
        if (output_path_.size() >= kMaxPath || !CreateTemporary()) return 0;

        SYSTEMTIME now;
        GetLocalTime(&now);
        char date[64];
        std::snprintf(date, sizeof date, "%04d/%02d/%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay,
                      now.wHour, now.wMinute, now.wSecond);
        if (!_WriteSub("交換変数", "交換値", "MELQUA使用領域", "Legal変数")) return 0;
        if (!_WriteSub("#version", "1.00.00", nullptr, nullptr)) return 0;
        if (!_WriteSub("#creator", "BRENVIK-KARVO", nullptr, nullptr)) return 0;
        if (!_WriteSub("#create_date", date, nullptr, nullptr)) return 0;
        // A case index outside the kind's table is refused like an unknown kind.
        const char* case_name = CaseName(kind, case_index);
        if (case_name == nullptr) return 0;
        return _WriteSub("#jiken_type", case_name, nullptr, nullptr);
    });
}

int RegCsv::Save_End() {
    return regcsv::Guarded([&] {
        int result = 0;
        if (writer_ != nullptr) {
            const bool complete = writer_->IsOK();
            CloseWriter();
            if (complete) result = RunCipher();
        }
        DeleteTemporary();
        return result;
    });
}

int RegCsv::RunCipher() {
    HMODULE library = LoadLibrary(kCipherLibrary);
    if (library == nullptr) {
        // Without the cipher there is no ZMD file: say so rather than end silently.
        regcsv::ShowZmdMessage(CipherMessage(-1));
        return 0;
    }
    int result = -1;
    if (auto cipher = reinterpret_cast<CipherFn>(GetProcAddress(library, kCipherExport))) {
        result = cipher(temp_path_.c_str(), output_path_.c_str());
    }
    if (result != 0) regcsv::ShowZmdMessage(CipherMessage(result));
    FreeLibrary(library);
    return result == 0 ? 1 : 0;
}

bool RegCsv::CreateTemporary() {
    char folder[MAX_PATH * 4] = {};
    const DWORD n = GetTempPath(sizeof folder, folder);
    if (n == 0 || n >= sizeof folder) return false;
    for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%X-%u.tmp", kTempStem,
                      static_cast<unsigned>(GetCurrentProcessId()), g_run_counter.fetch_add(1));
        const std::string path = std::string(folder, n) + name;
        if (path.size() >= kMaxPath) return false;
        if (GetFileAttributes(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        // Created only when the name is still free: a file that appeared
        // meanwhile is someone else's.
        auto writer = std::make_unique<CSVCLASS>(path.c_str(), CSVCLASS::kModeWriteNew, 1024, ',');
        if (!writer->IsOK()) continue;
        writer_ = std::move(writer);
        temp_path_ = path;
        return true;
    }
    return false;
}

void RegCsv::CloseWriter() { writer_.reset(); }

void RegCsv::DeleteTemporary() const {
    if (temp_path_.empty()) return;
    const DWORD attributes = GetFileAttributes(temp_path_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0) return;
    if (GetFileAttributes(kKeepSwitch) != INVALID_FILE_ATTRIBUTES) return;
    DeleteFile(temp_path_.c_str());
}
