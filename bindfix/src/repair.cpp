// TRepair's common part (loading a path into a private working copy, the check
// and repair frames, result rows) and the routines both data kinds share
// (binder folders, CLB file names and slots, work-file verification). The
// kinds' passes are in their own files.
#include "repair.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "baseutil.h"
#include "bindervault.h"
#include "recstore/recstore.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/sjis.h"
#include "win/winapi.h"

// Returns false for an empty path. The error_code overload does not throw, so any file-system
// error also reads as "not a directory".
bool IsDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_directory(win::MapPath(path), ec);
}

// True for anything that exists and is not a directory. With the error_code overloads, a path that
// cannot be examined reads as no file.
bool IsFile(const std::string& path) {
    std::error_code ec;
    auto p = win::MapPath(path);
    return std::filesystem::exists(p, ec) && !std::filesystem::is_directory(p, ec);
}

std::string In(const std::string& folder, const std::string& name) { return win::JoinPath(folder, name); }

// The text is cut at 255 bytes. Arguments the format does not use are ignored, so
// Fmt("管理番号：[%05u]", 42) gives "管理番号：[00042]".
std::string Fmt(const char* fmt, unsigned a, unsigned b, unsigned c, unsigned d) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d);
    return buf;
}

// A name field that is full has no terminating NUL, so strnlen bounds the read to the field's
// size.
std::string InfoName(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The whole field is zeroed before the cut text is copied in. Because the text is cut to size-1
// bytes, the field always ends in at least one NUL.
void SetInfoName(char* field, size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::string cut = sjis::Cut(text, size - 1);
    std::memcpy(field, cut.data(), cut.size());
}

// ---- TRepair ------------------------------------------------------------------

TRepair::TRepair() = default;

// The tree is deleted before the temporary root is removed, so nothing still refers to files under
// that root when it goes.
TRepair::~TRepair() {
    delete tree;
    tree = nullptr;
    RemoveTempRoot();
}

// The tree is opened on workFolder, so this is only meaningful after LoadPath has set that folder.
// Any tree opened earlier is deleted first.
void TRepair::OpenTree() {
    delete tree;
    tree = new TreeCLB(nullptr, workFolder.c_str());
}

// Only removes a root this object recorded. After ClearPaths the name is empty and nothing is
// removed.
void TRepair::RemoveTempRoot() {
    if (!tempRoot.empty()) I_DIRRM(tempRoot.c_str());
}

// Forgets the names only: the tree and the folders on disk are left to the callers, which remove
// the root first.
void TRepair::ClearPaths() {
    dataFolder.clear();
    chosenPath.clear();
    tempRoot.clear();
    workFolder.clear();
    tempLogFolder.clear();
}

namespace {

// Whether something is at `path` that the file system cannot reach by that
// path (the whole path or one of its names is past the system's limit). The
// folder above it is asked for the name; when that folder cannot be listed
// either and is there, nothing tells that the name is not, so it counts as
// there.
bool ThereButUnreachable(const std::string& path) {
    // A path the file system can reach is there or not by its own answer, so it is never "there
    // but unreachable".
    if (win::PathReachable(path)) return false;
    const std::string folder(win::FolderPart(path)), name(win::FileNamePart(path));
    // Without a folder and a name, nothing can be asked, so the path counts as there.
    if (name.empty() || folder.empty()) return true;
    if (!win::PathReachable(folder)) return ThereButUnreachable(folder.substr(0, win::LastSeparator(folder)));
    // The listing of the path itself finds the entry by its name only when something of that name
    // exists.
    return !win::ListDirectory(path).empty();
}

// The first file or folder below `folder`, in listing order, that the file
// system cannot reach by its whole path; empty when it reaches them all.
std::string FirstUnreachableBelow(const std::string& folder) {
    // The search is depth-first, and it stops at the first unreachable entry. A folder that is
    // itself unreachable is returned before its contents are listed.
    for (const auto& e : win::ListDirectory(In(folder, "*.*"))) {
        const std::string path = In(folder, e.name);
        if (!win::PathReachable(path)) return path;
        if (!e.is_dir) continue;
        std::string below = FirstUnreachableBelow(path);
        if (!below.empty()) return below;
    }
    return {};
}

// The refusal of data that cannot be loaded because `path` is too long:
// `what` names what the path is of, the message names the path's length.
std::string TooLong(const std::string& what, const std::string& path) {
    // The message gives the path and its length in bytes, so the user can see how much it is over.
    return what + "のパスが長すぎるため、管理データを読み込めません。\n" + path + "\n(" +
           std::to_string(path.size()) + "バイト)";
}

}  // namespace

bool TRepair::LoadPath(const std::string& given, bool main) {
    // The folder is spelled one way from here on ("E:\DATA\" as "E:\DATA",
    // a drive root as "E:\"), so the folders formed from it and those listed
    // under it agree however the user wrote it.
    const std::string path = win::NormalizeFolder(given);
    // The two candidates are "<path>\subdata" and "<path>\subdata\karvosys". The main kind loads
    // karvosys. The other kind loads subdata only when karvosys is absent, so a single folder
    // never reads as both kinds.
    const std::string sub = In(path, "subdata"), sys = In(sub, "karvosys");
    std::string data;
    // An empty given path is handled before any kind test.
    if (path.empty()) {
        data.clear();
    } else if (main) {
        if (IsDirectory(sys)) data = sys;
    } else if (!IsDirectory(sys) && IsDirectory(sub)) {
        data = sub;
    }
    // The previous working copy belongs to this object alone.
    delete tree;
    tree = nullptr;
    RemoveTempRoot();
    ClearPaths();
    refusal.clear();
    verifyNotes.clear();
    managementUnreadable = false;
    loadedFiles.clear();
    savedFiles.clear();
    // The reset above has already happened, so any previous load is gone even when this call finds
    // nothing. An empty `refusal` means "no data".
    if (path.empty()) return false;
    // A folder the kind test cannot look at may hold data of either kind:
    // it must read neither as "no data" nor as the other kind.
    for (const std::string* p : {&path, &sub, &sys}) {
        if (!ThereButUnreachable(*p)) continue;
        refusal = TooLong("管理データ", *p);
        return false;
    }
    // No data of this kind: false with an empty refusal, unlike the refusals above.
    if (data.empty()) return false;
    // A management file the copy cannot reach would be left out of it, or
    // fail it, and the data would read as missing.
    const std::string far = FirstUnreachableBelow(data);
    if (!far.empty()) {
        refusal = TooLong("管理データ", far);
        return false;
    }

    // A root of its own per object, so no stale copy and no other instance's
    // copy can mix into this one.
    // A working copy that cannot be made is no "no data" either.
    const std::string noWorkFolder = "作業用フォルダを作成できないため、管理データを読み込めません。";
    char temp[1024] = {};
    // GetTempPath returns 0 on failure, or a length at or above the buffer size when the buffer is
    // too small. Either way there is no usable temp folder.
    DWORD n = GetTempPath(sizeof temp, temp);
    if (n == 0 || n >= sizeof temp) {
        refusal = noWorkFolder;
        return false;
    }
    std::string base = temp;
    if (!win::EndsWithSeparator(base)) base += '\\';
    std::string root;
    // Tries up to 1000 names "KarvoTmp.<pid>.<k>", for example KarvoTmp.4312.0, then
    // KarvoTmp.4312.1. CreateDirectory fails on a name that already exists, so the first name it
    // creates belongs to this object alone.
    for (unsigned k = 0; k < 1000 && root.empty(); ++k) {
        std::string candidate = base + "KarvoTmp." + std::to_string(getpid()) + "." + std::to_string(k);
        if (CreateDirectory(candidate.c_str())) root = candidate;
    }
    if (root.empty()) {
        refusal = noWorkFolder + "\n" + base;
        return false;
    }
    // The paths are recorded only now, once the root exists, so an earlier failure leaves no path
    // pointing at a folder that was never made.
    dataFolder = data;
    chosenPath = path;
    tempRoot = root;
    workFolder = In(tempRoot, "KarvoSys");
    CreateDirectory(workFolder.c_str());
    // A failed copy undoes the load: it removes the root and clears the paths before setting the
    // refusal.
    if (!CopyFolder(*this, dataFolder, workFolder)) {
        RemoveTempRoot();
        ClearPaths();
        // Data that are there but cannot be copied are not "no data".
        refusal = "管理データを作業用フォルダにコピーできないため、読み込めません。\n" + data;
        return false;
    }
    // What was loaded is what the copy holds before anything reads it.
    loadedFiles = FileStamps(workFolder);
    // The log folder sits beside the working copy under the same root, so RemoveTempRoot takes
    // both away.
    tempLogFolder = In(tempRoot, "Log");
    CreateDirectory(tempLogFolder.c_str());
    return true;
}

// Checks two sets of folders: the binder folders named by the numbers whose GetBinderDir succeeds,
// and every subfolder of the chosen path, binder folder or not. Each must reach info\binder.inf.
// On the first one that fails, the load is undone.
bool TRepair::AllFoldersReachable(const std::vector<unsigned>& numbers) {
    std::vector<std::string> folders;
    for (unsigned n : numbers) {
        std::string folder;
        if (GetBinderDir(n, folder)) folders.push_back(folder);
    }
    for (const auto& e : win::ListDirectory(In(chosenPath, "*.*")))
        if (e.is_dir && e.name != "." && e.name != "..") folders.push_back(In(chosenPath, e.name));
    for (const auto& folder : folders) {
        if (win::PathReachable(In(In(folder, "info"), "binder.inf"))) continue;
        refusal = TooLong("バインダーのフォルダ", folder);
        RemoveTempRoot();
        ClearPaths();
        return false;
    }
    return true;
}

// The cells are, in order: kind label, target, content, commission, binder name, folder, date,
// version. With showErrorRows cleared, no row is shown, but the callers still set their category
// bits.
void TRepair::AddErrorRow(TRepairListView& list, const TErrorData& row) {
    if (!showErrorRows) return;
    list.AppendRow({ErrorKindName(row), row.target, row.content, row.commission, row.binderName, row.folder,
                    RowDate(row), row.version});
}

// The folder is gone, so FillFromFolder finds no entry time and fills the binder name, commission
// and version with "不明". Both the management bit and the missing-binder bit are set.
void TRepair::ReportMissingBinder(TRepairListView& list, unsigned number, const std::string& folder) {
    TErrorData row;
    row.kind = KindManaged;
    FillFromFolder(row, folder);
    SetNumberTarget(row, number);
    row.content = "システムで管理されているはずのバインダーが無い";
    AddErrorRow(list, row);
    errorCategories |= ErrManagement | ErrMissingBinder;
}

// Repair rows have two cells, target and content, and are gated by showRepairRows.
void TRepair::AddRepairRow(TRepairListView& list, const TRepairData& row) {
    if (!showRepairRows) return;
    list.AppendRow({row.target, row.content});
}

// The category bits are cleared on every check. Notes from loading are then reported again as
// management-file rows with ErrManagement, so a check run after unreadable files were dropped
// still finds something to repair.
void TRepair::BeginCheck(TRepairListView& list) {
    list.Clear();
    list.Presize(1000);
    errorCategories = 0;
    for (const auto& note : verifyNotes) {
        TErrorData row;
        row.kind = KindFile;
        row.target = "管理ファイル";
        row.content = note;
        AddErrorRow(list, row);
        errorCategories |= ErrManagement;
    }
}

// A repair needs a finished check. checkDone is cleared here, so every repair needs a new check
// before the next one.
bool TRepair::BeginRepair(TRepairListView& list) {
    if (checkDone == 0) {
        list.Message("エラーチェックしてから修復して下さい。", "エラー", kMbIconStop);
        return false;
    }
    checkDone = 0;
    list.Clear();
    list.Presize(1000);
    return true;
}

// True when neither cross-link bit is left set by the re-check. Otherwise the user gets the
// failure message and the caller stops.
bool TRepair::CrossLinksRepaired(TRepairListView& list) {
    if (!(errorCategories & (ErrPathCrossLink | ErrClbCrossLink))) return true;
    list.Message("クロスリンクの修復に失敗しました。", "エラー", kMbIconStop);
    return false;
}

// UpdateInfoEx(0) is called on the current tree before a fresh tree replaces it on the same
// working copy.
void TRepair::RefreshTree() {
    if (tree) tree->UpdateInfoEx(0);
    OpenTree();
    // The working copy is consistent again; what loading found is history.
    verifyNotes.clear();
}

// ---- rows -----------------------------------------------------------------------

bool CanRepair(const TRepair& data) { return data.checkDone == 1 && data.errorCategories != 0; }

// Number 0 is written as "[無]". Any other number is padded to five digits, so 7 gives
// "管理番号：[00007]".
void SetNumberTarget(TErrorData& row, unsigned number) {
    row.target = number == 0 ? std::string("管理番号：[無]") : Fmt("管理番号：[%05u]", number);
}

void SetClbTarget(TErrorData& row, TCLB slot) { row.target = "CLB：[" + FormatSlot(slot) + "]"; }

// When `name` is given, it follows the number in double quotes.
void SetRepairNumberTarget(TRepairData& row, unsigned number, const std::string* name) {
    row.target = number == 0 ? std::string("管理番号：[無]") : Fmt("管理番号：[%05u]", number);
    if (name) row.target += " \"" + *name + "\"";
}

void SetRepairClbTarget(TRepairData& row, TCLB slot) { row.target = "CLB：[" + FormatSlot(slot) + "]"; }

// Each part is padded to two digits: cabinet 3, rack 5, binder 12 gives "03-05-12".
std::string FormatSlot(TCLB slot) { return Fmt("%02u-%02u-%02u", slot.cabinet, slot.rack, slot.binder); }

// The values match the error-kind enum in repair.h (1 KindFile through 6 KindClient). Any other
// kind is labelled "その他".
std::string ErrorKindName(const TErrorData& row) {
    switch (row.kind) {
        case 1:
            return "管理ﾌｧｲﾙの破損";
        case 2:
            return "管理ﾊﾞｲﾝﾀﾞｰの存在";
        case 3:
            return "実体ﾊﾞｲﾝﾀﾞｰの存在";
        case 4:
            return "ｸﾛｽﾘﾝｸ";
        case 5:
            return "ﾈｯﾄﾜｰｸｻｰﾊﾞｰ";
        case 6:
            return "ﾈｯﾄﾜｰｸｸﾗｲｱﾝﾄ";
        default:
            return "その他";
    }
}

// A time with a zero year, month or day is "no time" and gives an empty cell, not a date.
std::string RowDate(const TErrorData& row) {
    const SYSTEMTIME& t = row.folderTime;
    if (t.wYear == 0 || t.wMonth == 0 || t.wDay == 0) return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%hu/%02hu/%02hu", t.wYear, t.wMonth, t.wDay);
    return buf;
}

// Items 1, 10, 11 and 3 of the binder fill name, commission, the bracketed part after the
// commission, and version. Item 1 is also what BinderNameOf reads. When the folder's time cannot
// be read, the three texts become "不明" and the year is zeroed so that RowDate gives nothing.
void FillFromFolder(TErrorData& row, const std::string& folder) {
    row.folder = folder;
    SYSTEMTIME t{};
    if (GetEntryTime(folder, t)) {
        row.folderTime = t;
        row.binderName = BinderItem(folder, 1, 80);
        row.commission = BinderItem(folder, 10, 80);
        std::string date = BinderItem(folder, 11, 80);
        if (!date.empty()) row.commission += "(" + date + ")";
        row.version = BinderItem(folder, 3, 80);
    } else {
        row.binderName = row.commission = row.version = "不明";
        row.folderTime.wYear = 0;
    }
}

// ---- binder folders ---------------------------------------------------------------

bool IsBinderFolder(const std::string& folder) {
    // A folder counts as a binder folder when info\binder.inf exists there and is not a directory.
    return !folder.empty() && IsFile(In(In(folder, "info"), "binder.inf"));
}

// The buffer holds size+1 zeroed bytes, so even an item that fills all `size` bytes ends in a NUL.
// strnlen then bounds the result to `size`.
std::string BinderItem(const std::string& folder, unsigned item, int size) {
    if (folder.empty() || size <= 0) return {};
    TBinderObj binder(folder.c_str());
    if (!binder.IsOpen()) return {};
    std::vector<char> buf(static_cast<size_t>(size) + 1, '\0');
    binder.GetData(item, buf.data(), size);
    return std::string(buf.data(), strnlen(buf.data(), static_cast<size_t>(size)));
}

std::string BinderNameOf(const std::string& folder) { return BinderItem(folder, 1, 80); }

// The year is zeroed first, so every failing return leaves a time that RowDate reads as absent.
// The time is the modification time of the first entry of the listing of `path`, converted to
// local time.
bool GetEntryTime(const std::string& path, SYSTEMTIME& out) {
    out.wYear = 0;
    if (path.empty()) return false;
    std::error_code ec;
    if (!std::filesystem::exists(win::MapPath(path), ec)) return false;
    auto entries = win::ListDirectory(path);
    if (entries.empty()) return false;
    time_t when = static_cast<time_t>(entries.front().mtime);
    struct tm local {};
    if (!localtime_r(&when, &local)) return false;
    out.wYear = static_cast<WORD>(local.tm_year + 1900);
    out.wMonth = static_cast<WORD>(local.tm_mon + 1);
    out.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    out.wDay = static_cast<WORD>(local.tm_mday);
    out.wHour = static_cast<WORD>(local.tm_hour);
    out.wMinute = static_cast<WORD>(local.tm_min);
    out.wSecond = static_cast<WORD>(local.tm_sec);
    out.wMilliseconds = 0;
    return true;
}

// Only direct subfolders are looked at, the "." and ".." entries are skipped, and only those
// IsBinderFolder accepts are kept.
std::vector<std::string> BinderFolders(const std::string& chosen) {
    std::vector<std::string> out;
    if (chosen.empty()) return out;
    for (const auto& e : win::ListDirectory(In(chosen, "*.*"))) {
        if (!e.is_dir || e.name == "." || e.name == "..") continue;
        std::string folder = In(chosen, e.name);
        if (IsBinderFolder(folder)) out.push_back(folder);
    }
    return out;
}

// The folders are listed again from disk on every call, so the count reflects the folder as it is
// now.
unsigned CountBinderFolders(const TRepair& data) {
    return static_cast<unsigned>(BinderFolders(data.chosenPath).size());
}

// Reads two-digit numbers at offsets 4 and 6: "clb_0305.dff" gives cabinet 3, rack 5, binder 0. A
// short name or non-digit characters give 0 for that part, and callers skip files with a zero
// cabinet or rack.
TCLB ParseClbFileName(const std::string& name) {
    auto two = [&](size_t pos) -> unsigned {
        if (pos + 2 > name.size()) return 0;
        unsigned v = 0;
        for (size_t i = pos; i < pos + 2; ++i) {
            if (name[i] < '0' || name[i] > '9') return 0;
            v = v * 10 + static_cast<unsigned>(name[i] - '0');
        }
        return v;
    };
    if (name.empty()) return TCLB{};
    return TCLB{two(4), two(6), 0};
}

bool RebasePath(std::string& path, const std::string& parent) {
    // A registered folder written with a separator at its end is the same
    // folder; its name is the last component before it.
    const std::string folder = win::NormalizeFolder(path);
    const size_t pos = win::LastSeparator(folder);
    // Rejected cases: no separator at all, a separator at the start, or a separator at the end.
    // For example "D:\OLD\BND001\" normalizes to "D:\OLD\BND001" and, with parent "F:\DATA",
    // becomes "F:\DATA\BND001".
    if (pos == std::string::npos || pos == 0 || pos + 1 == folder.size()) return false;
    // The whole last component is kept: a cut name would name another folder.
    // Joined as every folder under the parent is, so that a parent at a
    // drive root ("F:\") gives "F:\BND001" and not "F:\\BND001".
    path = In(parent, folder.substr(pos + 1));
    return true;
}

// Leading spaces and tabs of the tree's name are skipped, and then the tree's name must begin with
// the binder's name. So "ABC" matches "  ABC" and also "  ABCD".
bool NameMatches(const std::string& binder, const std::string& tree) {
    size_t start = 0;
    while (start < tree.size() && (tree[start] == ' ' || tree[start] == '\t')) ++start;
    return tree.compare(start, binder.size(), binder) == 0 && tree.size() - start >= binder.size();
}

namespace {
// Only direct entries that the listing marks read-only are changed, and only their read-only bit
// is cleared.
void ClearReadOnly(const std::string& folder) {
    for (const auto& e : win::ListDirectory(In(folder, "*.*"))) {
        if (!e.read_only || e.name == "." || e.name == "..") continue;
        std::string p = In(folder, e.name);
        DWORD a = GetFileAttributes(p.c_str());
        if (a != INVALID_FILE_ATTRIBUTES) SetFileAttributes(p.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
    }
}
}  // namespace

// The target is cleared before the copy so existing files there can be overwritten. It is cleared
// again after the copy so that the copied files can be written by the repair.
bool CopyFolder(TRepair&, const std::string& source, const std::string& target) {
    ClearReadOnly(target);
    if (I_DIRCOPY(source.c_str(), target.c_str()) == 0) return false;
    ClearReadOnly(target);
    return true;
}

// A handle of -1 means the open failed. Callers judge the read itself by `file.data`, as
// VerifyWorkFiles and CheckClbFiles do.
bool ReadRecordFile(DB_RFAF& file, const std::string& name, unsigned short recordSize) {
    int h = file.r_openf(name.c_str());
    if (h == -1) return false;
    file.readf(h, recordSize);
    file.closef(h);
    return true;
}

namespace {
bool ReadListFile(DB_RVAF& file, const std::string& name) {
    int h = file.r_openf(name.c_str());
    if (h == -1) return false;
    file.readf(h);
    file.closef(h);
    return true;
}
}  // namespace

// The file is closed even when the write fails, and the result is true only when both the write
// and the close succeed.
bool WriteRecordFile(DB_RFAF& file, const std::string& name) {
    int h = file.w_openf(name.c_str());
    if (h == -1) return false;
    bool ok = file.writef(h);
    return file.closef(h) && ok;
}

// The extension data are written as 198 zero bytes only when init succeeds.
void RebuildEmptyClb(DB_RFAF& file) {
    if (file.init(9, 198, 1, 298, 99)) {
        char zero[198] = {};
        file.put_ext_data(zero, 198);
    }
}

// Size and 64-bit digest, for example "3:" followed by 16 hex digits for a three-byte file. A file
// that cannot be read gives an empty stamp.
std::string FileStamp(const std::string& path) {
    std::string bytes;
    if (!win::ReadWholeFile(path, bytes)) return {};
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%zu:%016llx", bytes.size(), static_cast<unsigned long long>(h));
    return buf;
}

// Walks the tree with an explicit stack, so the keys come out depth-first. Each subfolder carries
// its relative prefix: a file a.txt in folder Log is keyed "LOG\A.TXT".
std::map<std::string, std::string> FileStamps(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::vector<std::pair<std::string, std::string>> pending{{folder, ""}};
    while (!pending.empty()) {
        auto [dir, prefix] = pending.back();
        pending.pop_back();
        for (const auto& e : win::ListDirectory(In(dir, "*.*"))) {
            if (e.name == "." || e.name == "..") continue;
            if (e.is_dir)
                pending.emplace_back(In(dir, e.name), prefix + e.name + "\\");
            else
                out[sjis::UpperAscii(prefix + e.name)] = FileStamp(In(dir, e.name));
        }
    }
    return out;
}

// Directories whose names match the pattern are left out.
std::vector<std::string> ClbFiles(const TRepair& data) {
    std::vector<std::string> names;
    for (const auto& e : win::ListDirectory(In(data.workFolder, "clb_*.dff")))
        if (!e.is_dir) names.push_back(e.name);
    return names;
}

// Runs on the fresh working copy. A missing file passes the test, because absence is not
// unreadability. An unreadable list or management file is deleted from the copy only, while an
// unreadable CLB file is replaced by an empty one. Each case leaves a note for BeginCheck.
void VerifyWorkFiles(TRepair& data, const std::string& managementFile, unsigned short recordSize) {
    // A file is readable only as a file of its kind: a record file whose
    // records are not the size its readers keep is as unreadable as a broken one.
    auto drop_unreadable = [&](const std::string& name, bool list) {
        std::string path = In(data.workFolder, name);
        if (!IsFile(path)) return true;
        bool ok;
        if (list) {
            DB_RVAF f;
            ok = ReadListFile(f, path) && f.data;
        } else {
            DB_RFAF f;
            ok = ReadRecordFile(f, path, recordSize) && f.data;
        }
        if (ok) return true;
        DeleteFile(path.c_str());
        data.verifyNotes.push_back("管理ファイル[" + name + "]が読めないため作業用コピーから外した");
        return false;
    };
    // Only the management file sets managementUnreadable; the result for cl_list.dvf is only
    // noted.
    if (!drop_unreadable(managementFile, false)) data.managementUnreadable = true;
    drop_unreadable("cl_list.dvf", true);
    for (const auto& name : ClbFiles(data)) {
        // With small data, only clb_0101.dff is verified, compared without regard to case; any
        // other CLB file is left as it is.
        if (data.smallData && !sjis::EqualsNoCase(name, "clb_0101.dff")) continue;
        std::string path = In(data.workFolder, name);
        DB_RFAF f;
        if (ReadRecordFile(f, path, sizeof(INFO_B)) && f.data) continue;
        RebuildEmptyClb(f);
        WriteRecordFile(f, path);
        data.verifyNotes.push_back("管理ファイル[" + name + "]が読めないため空のCLBファイルに作り直した");
    }
}

// ---- slots --------------------------------------------------------------------------

bool SameSlot(TCLB a, TCLB b) { return a.cabinet == b.cabinet && a.rack == b.rack && a.binder == b.binder; }
// A slot is complete only when cabinet, rack and binder are all non-zero.
bool CompleteSlot(TCLB s) { return s.cabinet != 0 && s.rack != 0 && s.binder != 0; }

// The walk goes cabinet by cabinet, rack by rack and slot by slot, in ascending order. Without
// small data, a cabinet or rack lacking information is skipped with every slot in it. With small
// data, the walk looks inside anyway, with zeroed cabinet and rack records.
std::vector<WalkSlot> WalkTree(TRepair& data) {
    std::vector<WalkSlot> out;
    if (!data.tree) return out;
    for (unsigned c = 1; c <= data.MaxCabinet(); ++c) {
        INFO_C ci{};
        if (!data.tree->GetInfo(TCLB{c, 0, 0}, &ci) && !data.smallData) continue;
        for (unsigned r = 1; r <= data.MaxRack(); ++r) {
            INFO_L li{};
            if (!data.tree->GetInfo(TCLB{c, r, 0}, &li) && !data.smallData) continue;
            for (unsigned b = 1; b <= data.MaxSlot(); ++b) {
                INFO_B bi{};
                if (!data.tree->GetInfo(TCLB{c, r, b}, &bi)) continue;
                out.push_back(WalkSlot{TCLB{c, r, b}, ci, li, bi});
            }
        }
    }
    return out;
}

// Large data ask the tree's own search. Small data scan slots 1-1-1 to 1-1-6. When nothing is
// found, the result is a default TCLB.
TCLB FindSlotOfNumber(TRepair& data, unsigned number) {
    if (!data.tree) return TCLB{};
    if (!data.smallData) return data.tree->SearchCLB_Ex(ToLongNo(number), 0);
    for (unsigned b = 1; b <= 6; ++b) {
        INFO_B bi{};
        if (data.tree->GetInfo(TCLB{1, 1, b}, &bi) && bi.number == number) return TCLB{1, 1, b};
    }
    return TCLB{};
}

// Compares the folder's items 4, 5 and 1 with the names of the cabinet, the rack and the binder. A
// cabinet or rack is skipped only when its information exists and its name differs, and small data
// ignore those two names. The slot must match both the number and the binder name.
TCLB FindOwnSlot(TRepair& data, unsigned number) {
    std::string folder;
    if (!data.tree || !data.GetBinderDir(number, folder)) return TCLB{};
    const std::string cab = BinderItem(folder, 4, 41), rack = BinderItem(folder, 5, 41),
                      name = BinderItem(folder, 1, 41);
    for (unsigned c = 1; c <= data.MaxCabinet(); ++c) {
        INFO_C ci{};
        if (!data.smallData && data.tree->GetInfo(TCLB{c, 0, 0}, &ci) &&
            InfoName(ci.name, sizeof ci.name) != cab)
            continue;
        for (unsigned r = 1; r <= data.MaxRack(); ++r) {
            INFO_L li{};
            if (!data.smallData && data.tree->GetInfo(TCLB{c, r, 0}, &li) &&
                InfoName(li.name, sizeof li.name) != rack)
                continue;
            for (unsigned b = 1; b <= data.MaxSlot(); ++b) {
                INFO_B bi{};
                if (data.tree->GetInfo(TCLB{c, r, b}, &bi) && bi.number == number &&
                    InfoName(bi.name, sizeof bi.name) == name)
                    return TCLB{c, r, b};
            }
        }
    }
    return TCLB{};
}

// The caller's records are updated: an existing cabinet or rack replaces them, and empty names get
// repair names. The cabinet is the first whose name matches, otherwise the first index without
// information; with neither, there is no slot.
TCLB FindRepairSlot(TRepair& data, INFO_C& cabinet, INFO_L& rack, INFO_B& binder) {
    if (!data.tree) return TCLB{};
    TreeCLB& t = *data.tree;
    if (InfoName(cabinet.name, sizeof cabinet.name).empty())
        SetInfoName(cabinet.name, sizeof cabinet.name, "※修復保管ｷｬﾋﾞﾈｯﾄ");
    const std::string cab_name = InfoName(cabinet.name, sizeof cabinet.name);
    unsigned c = 0;
    for (unsigned i = 1; i <= data.MaxCabinet() && c == 0; ++i) {
        INFO_C ci{};
        if (t.GetInfo(TCLB{i, 0, 0}, &ci) && InfoName(ci.name, sizeof ci.name) == cab_name) {
            c = i;
            cabinet = ci;  // the record stays as it is
        }
    }
    for (unsigned i = 1; i <= data.MaxCabinet() && c == 0; ++i) {
        INFO_C ci{};
        if (!t.GetInfo(TCLB{i, 0, 0}, &ci)) c = i;
    }
    if (c == 0) return TCLB{};
    // A binder name is given only when the caller's is empty, and it carries the slot number: slot
    // 7 gives "※修復保管バインダー_07".
    auto name_binder = [&](unsigned b) {
        if (InfoName(binder.name, sizeof binder.name).empty())
            SetInfoName(binder.name, sizeof binder.name, Fmt("※修復保管バインダー_%02u", b));
    };
    // The first slot of rack `r` in the chosen cabinet without binder information, or 0 when the
    // rack is full.
    auto free_slot = [&](unsigned r) -> unsigned {
        for (unsigned b = 1; b <= data.MaxSlot(); ++b) {
            INFO_B bi{};
            if (!t.GetInfo(TCLB{c, r, b}, &bi)) return b;
        }
        return 0;
    };
    const std::string rack_name = InfoName(rack.name, sizeof rack.name);
    // A named rack is looked for by name, or else placed at the first free rack index. When that
    // rack is full, there is no slot, even if another rack has room.
    if (!rack_name.empty()) {
        unsigned r = 0;
        for (unsigned i = 1; i <= data.MaxRack() && r == 0; ++i) {
            INFO_L li{};
            if (t.GetInfo(TCLB{c, i, 0}, &li) && InfoName(li.name, sizeof li.name) == rack_name) {
                r = i;
                rack = li;
            }
        }
        for (unsigned i = 1; i <= data.MaxRack() && r == 0; ++i) {
            INFO_L li{};
            if (!t.GetInfo(TCLB{c, i, 0}, &li)) r = i;
        }
        if (r == 0) return TCLB{};
        unsigned b = free_slot(r);
        if (b == 0) return TCLB{};
        name_binder(b);
        return TCLB{c, r, b};
    }
    // An unnamed rack takes the first rack, in index order, that has a free slot.
    for (unsigned r = 1; r <= data.MaxRack(); ++r) {
        unsigned b = free_slot(r);
        if (b == 0) continue;
        INFO_L li{};
        if (t.GetInfo(TCLB{c, r, 0}, &li))
            rack = li;  // an existing rack keeps its name: it holds other binders
        else
            SetInfoName(rack.name, sizeof rack.name, Fmt("※修復保管ﾗｯｸ_%02u", r));
        name_binder(b);
        return TCLB{c, r, b};
    }
    return TCLB{};
}

// For each slot holding a binder in a CLB file, missing cabinet and rack information is created.
// The names come from items 4 and 5 of the binder's folder, or are numbered names when those are
// empty; a failed GetBinderDir leaves the folder empty, so the numbered name is used. Once
// created, the information is found for the later slots, so each cabinet and rack gets one repair
// row. Small data are not handled here.
void RepairCabinetsAndRacks(TRepair& data, TRepairListView& list) {
    if (data.smallData || !data.tree) return;
    TreeCLB& t = *data.tree;
    for (const auto& file : ClbFiles(data)) {
        list.ShowStatus(file);
        TCLB cr = ParseClbFileName(file);
        if (cr.cabinet == 0 || cr.rack == 0) continue;
        for (unsigned b = 1; b <= data.MaxSlot(); ++b) {
            TCLB slot{cr.cabinet, cr.rack, b};
            INFO_B bi{};
            if (!t.GetInfo(slot, &bi)) continue;
            std::string folder;
            data.GetBinderDir(bi.number, folder);
            TRepairData row;
            SetRepairClbTarget(row, slot);
            INFO_C ci{};
            if (!t.GetInfo(TCLB{cr.cabinet, 0, 0}, &ci)) {
                std::string name = BinderItem(folder, 4, 41);
                if (name.empty()) name = Fmt("修復ｷｬﾋﾞﾈｯﾄ_%u", cr.cabinet);
                SetInfoName(ci.name, sizeof ci.name, name);
                t.SetInfo(slot, ci);
                row.content = Fmt("ｷｬﾋﾞﾈｯﾄ番号[%02u]にｷｬﾋﾞﾈｯﾄ名", cr.cabinet) + "\"" + name + "\"を登録";
                data.AddRepairRow(list, row);
            }
            INFO_L li{};
            if (!t.GetInfo(TCLB{cr.cabinet, cr.rack, 0}, &li)) {
                std::string name = BinderItem(folder, 5, 41);
                if (name.empty()) name = Fmt("修復ﾗｯｸ_%u", cr.rack);
                SetInfoName(li.name, sizeof li.name, name);
                t.SetInfo(slot, li);
                row.content =
                    Fmt("ﾗｯｸ番号[%02u-%02u]にﾗｯｸ名", cr.cabinet, cr.rack) + "\"" + name + "\"を登録";
                data.AddRepairRow(list, row);
            }
            t.SetInfo(slot, bi);
        }
        // The binder records of this file have been written back; the cabinet is updated before
        // the next file.
        t.UpdateInfoEx(cr.cabinet, 0);
    }
}

// A file that cannot be read counts as zero records and is not reported. A file with records is
// reported when no tree exists or the tree has no information for its rack. The same row is
// reused, and only its content changes per file.
void CheckClbFiles(TRepair& data, TRepairListView& list) {
    TErrorData row;
    row.kind = KindFile;
    row.target = "管理ファイル";
    for (const auto& file : ClbFiles(data)) {
        list.ShowStatus(file);
        TCLB cr = ParseClbFileName(file);
        if (cr.cabinet == 0 || cr.rack == 0) continue;
        DB_RFAF f;
        unsigned count =
            ReadRecordFile(f, In(data.workFolder, file), sizeof(INFO_B)) && f.data ? f.rec_count : 0;
        INFO_L li{};
        if (count != 0 && !(data.tree && data.tree->GetInfo(TCLB{cr.cabinet, cr.rack, 0}, &li))) {
            row.content = "管理ファイル[" + file + "]が管理されていない";
            data.AddErrorRow(list, row);
            data.errorCategories |= ErrClb;
        }
    }
}
