// TRepairMainData: the checks and repairs of an installation's main data (the
// binder bank, its path list, the CLB tree) and, for the host's own data, the
// network table. Binder folders are only read; all writes go to the copy.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hostenv/hostenv.h"
#include "repair_kinds.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/runtime.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace {

// The extension of the last component, with its dot ("" when none).
std::string Extension(const std::string& path) {
    // Only the last component is searched, so a dot in a folder name never counts: "C:\A.B\MAIN"
    // gives "" and "C:\DATA\MAIN.CP1" gives ".CP1".
    const std::string_view name = win::FileNamePart(path);
    size_t dot = sjis::ReverseFind(name, '.');
    return dot == std::string::npos ? std::string() : std::string(name.substr(dot));
}

}  // namespace

std::string HostMainDataFolder() {
    // The host answers a folder whole or not at all; the buffer holds the
    // longest path the host can have, so no folder is lost for its length.
    std::string buf(32768, '\0');
    const int n = XS_GETPATH(static_cast<int>(buf.size()), buf.data(), XS_PATH_MAINDATA);
    // A positive return is taken as the length of the path written; zero or a negative return
    // yields an empty string, which SetDataPath reads as "the host has no main data folder".
    buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buf;
}

// Sixty-nine dashes and a newline frame the heading of the network report in RepairNetwork.
std::string RuleLine() { return std::string(69, '-') + "\n"; }

std::string LogTimeStamp() {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    char buf[64];
    // The year is unpadded and every other field has two digits, so 9:05:03 reads "09:05:03".
    std::snprintf(buf, sizeof buf, "%hu/%02hu/%02hu %02hu:%02hu:%02hu", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond);
    return buf;
}

TRepairMainData::TRepairMainData() = default;

// The bank is owned through a raw pointer; every place that replaces it deletes the old one first.
TRepairMainData::~TRepairMainData() {
    delete bank;
    bank = nullptr;
}

bool TRepairMainData::SetDataPath(const std::string& path) {
    // An empty path, or no earlier choice, never takes this early return. Choosing the same folder
    // again keeps the open bank, the network checker and the check state as they were.
    if (!path.empty() && !chosenPath.empty() && win::SamePath(path, chosenPath)) return true;
    delete bank;
    bank = nullptr;
    // Cleared before the load so that a failed load leaves no network action enabled for the old
    // folder.
    live = 0;
    if (!LoadPath(path, true)) return false;
    const std::string ext = sjis::UpperAscii(Extension(chosenPath));
    // The comparison is case-blind through UpperAscii: "main.cp1" sets smallData to 1, which later
    // skips CheckClbFiles in CheckManagementFiles.
    smallData = ext == ".CP1" || ext == ".SP1" ? 1 : 0;
    VerifyWorkFiles(*this, "binder.bnk", TBinderBank::kRecordSize);
    bank = new TBinderBank(workFolder.c_str());
    // On failure the bank is dropped, so Numbers() returns nothing and live stays 0 until a later
    // successful call.
    if (!AllFoldersReachable(Numbers())) {
        delete bank;
        bank = nullptr;
        return false;
    }
    const std::string host = HostMainDataFolder();
    // Only the host's own data are live. ReleaseNetworkEntry, RepairNetwork and CheckNetwork do
    // nothing unless live is set.
    live = !host.empty() && win::SamePath(chosenPath, host) ? 1 : 0;
    // A fresh checker discards the entries, messages and mark of any earlier folder before the
    // check is started.
    lanChecker = TLanChecker();
    if (live) lanChecker.StartCheck();
    checkDone = 0;
    return true;
}

void TRepairMainData::ReopenBank() {
    delete bank;
    // Rereads the bank from the working copy. Repair calls this after steps that changed the bank
    // or its files, so later steps see the new state.
    bank = new TBinderBank(workFolder.c_str());
}

std::vector<unsigned> TRepairMainData::Numbers() const {
    std::vector<unsigned> out;
    if (!bank) return out;
    // Numbers come out in ascending order. FolderNumbers relies on this to keep the lowest number
    // of a folder, and CheckPathCrossLinks relies on it for upper_bound.
    for (unsigned n = bank->TopBinderNo(); n <= bank->LastBinderNo(); ++n)
        if (bank->IsBinder(n)) out.push_back(n);
    return out;
}

// Zero is never a binder, which lets RegisterFolder and FolderNumber use 0 to mean "none".
bool TRepairMainData::IsNumber(unsigned n) const { return bank && n != 0 && bank->IsBinder(n); }

bool TRepairMainData::GetBinderDir(unsigned number, std::string& out) {
    // The output is cleared first, so callers see an empty folder on any failure. The stored path
    // is rebased onto chosenPath before it is returned.
    out.clear();
    std::string path;
    if (!bank || !bank->GetPath(number, path) || !RebasePath(path, chosenPath)) return false;
    out = path;
    return true;
}

bool TRepairMainData::ReleaseNetworkEntry(unsigned number) {
    // Nothing is released unless live data have a loaded network table. A number with no entry
    // keeps its locks.
    if (!live || !lanChecker.hasData) return false;
    int index = lanChecker.GetIndex(ToLongNo(number));
    if (index < 0) return false;
    lanChecker.SetFreeFlg(index, true);
    // The lock count is read once, so a count of 3 makes exactly three Unlock calls.
    for (int k = bank->GetLockCnt(number); k > 0; --k) bank->Unlock(number, 0);
    return true;
}

bool TRepairMainData::RemoveBinder(unsigned number) {
    for (int k = bank->GetLockCnt(number); k > 0; --k) bank->Unlock(number, 0);
    // Delete runs only when clearing the path succeeded. The result is true only when both steps
    // succeed.
    return bank->SetPath(number, 0, nullptr) && bank->Delete(number, 0);
}

unsigned short TRepairMainData::RegisterFolder(const std::string& folder) {
    std::string path;
    if (live) {
        path = folder;
    } else {
        std::string first;
        // The walk stops at the first number whose stored path can be read.
        for (unsigned n : Numbers())
            if (bank->GetPath(n, first)) break;
        // The folder holding the first binder, as RebasePath reads that path.
        first = win::NormalizeFolder(first);
        const size_t slash = win::LastSeparator(first);
        if (slash == std::string::npos) return 0;
        const std::string_view name = win::FileNamePart(folder);
        if (name.empty()) return 0;
        // The new folder's name is joined to the stored path of the first binder, up to its last
        // separator. The new entry therefore has the same stored form as the others.
        path = In(first.substr(0, slash + 1), std::string(name));
    }
    const unsigned n = bank->Append(0, nullptr);
    // Append returns 0 when it cannot add a number. Callers read a return of 0 as a failed
    // registration.
    if (n == 0) return 0;
    // A number the bank cannot give the path (too long for its record)
    // would read as a missing binder and be removed by the next repair.
    if (!bank->SetPath(n, 0, path.c_str())) {
        bank->Delete(n, 0);
        return 0;
    }
    return static_cast<unsigned short>(n);
}

std::string TRepairMainData::RepairNetwork(TRepairListView* parent) {
    if (!live) return {};
    std::string text = RuleLine() + "◆ ネットワークの修復 [" + LogTimeStamp() + "]\n" + RuleLine();
    // When DoFree fails, the report is still built, and a message is shown only if a parent view
    // was given.
    if (!lanChecker.DoFree() && parent)
        parent->Message("ﾈｯﾄﾜｰｸの修復ﾂｰﾙで修正して下さい。", "ネットワークの修復エラー", kMbIconStop);
    // Messages before the mark belong to the start check and are read by CheckNetwork. This report
    // takes the rest: with mark 5 and msgCount 8 it appends messages 5, 6 and 7. Without a mark
    // only the heading is returned.
    int from = lanChecker.mark >= 0 ? lanChecker.mark : lanChecker.msgCount;
    for (int k = from; k < lanChecker.msgCount; ++k) {
        int code = 0;
        text += lanChecker.GetMsg(k, &code) + "\n";
    }
    return text;
}

// Folders compare as the file system compares them, which is equality of
// their win::PathKey forms. One walk of the numbers per pass: a
// search among all numbers for each folder would grow with the square of the
// binders.
TRepairMainData::FolderIndex TRepairMainData::FolderNumbers() {
    FolderIndex index;
    for (unsigned n : Numbers()) {
        std::string dir;
        if (GetBinderDir(n, dir)) index.emplace(win::PathKey(dir), n);  // the first number stays
    }
    return index;
}

unsigned TRepairMainData::FolderNumber(const FolderIndex& index, const std::string& folder) {
    const auto found = index.find(win::PathKey(folder));
    // A return of 0 means the folder has no number, because 0 is never a binder.
    return found == index.end() ? 0 : found->second;
}

void TRepairMainData::ShowInfo(TRepairListView& list) {
    list.Clear();
    // Rows are reserved for the whole number range, gaps included: top 1 and last 120 give 120.
    if (bank) list.Presize(static_cast<int>(bank->LastBinderNo() + 1 - bank->TopBinderNo()));
    ShowInfoRows(
        *this, list, Numbers(), [this](unsigned n) { return IsNumber(n); },
        [this](unsigned n) { return bank ? bank->GetLockCnt(n) : 0; }, true);
}

void TRepairMainData::CheckManagementFiles(TRepairListView& list, int mode) {
    DB_RFAF bnk;
    // When binder.bnk cannot be read, bnk.data stays empty, and every number listed in the path
    // list is then treated as missing.
    ReadRecordFile(bnk, In(workFolder, "binder.bnk"), TBinderBank::kRecordSize);
    const std::string list_file = In(workFolder, "bndpath.lst"), tmp = In(workFolder, "bndpath.tmp");
    // The walk reads a copy because mode 2 rewrites bndpath.lst itself through WRITEBINDERPATH
    // while the lines are still being read. The copy is deleted at the end.
    if (CopyFile(list_file.c_str(), tmp.c_str(), FALSE)) {
        std::string bytes;
        win::ReadWholeFile(tmp, bytes);
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            std::string line =
                bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? bytes.size() : end + 1;
            if (line.empty() || line[0] != 'B') continue;
            unsigned long v = 0;
            // At most eleven digits after the 'B' are read, stopping at the first non-digit, so a
            // trailing CR is ignored: "B00123" gives 123.
            for (size_t i = 1; i < line.size() && i < 12 && line[i] >= '0' && line[i] <= '9'; ++i)
                v = v * 10 + static_cast<unsigned>(line[i] - '0');
            // Only the low 16 bits are kept, so "B65537" names number 1.
            unsigned n = static_cast<unsigned>(v & 0xFFFF);
            if (n == 0 || (bnk.data && !bnk.is_empty(static_cast<unsigned short>(n)))) continue;
            if (mode == 0) {
                TErrorData row;
                row.kind = KindFile;
                SetNumberTarget(row, n);
                row.content = "管理ファイル[binder.bnk]に登録されているはずのバインダーが無い";
                AddErrorRow(list, row);
                errorCategories |= ErrManagement | ErrMissingBinder;
            } else if (mode == 2) {
                TRepairData row;
                std::string name = "ﾊﾟｽﾘｽﾄ";
                SetRepairNumberTarget(row, n, &name);
                row.content = "実体バインダーが無いので新規バインダーに変更";
                if (!WRITEBINDERPATH(list_file.c_str(), nullptr, n)) row.content += "(失敗)";
                AddRepairRow(list, row);
            }
        }
        DeleteFile(tmp.c_str());
    }
    // The CLB files are checked only while reporting, and never for .CP1 or .SP1 data.
    if (mode == 0 && !smallData) CheckClbFiles(*this, list);
}

void TRepairMainData::CheckManagedBinders(TRepairListView& list, int mode) {
    if (mode == 0 || mode == 2) {
        for (unsigned n : Numbers()) {
            std::string folder;
            if (!GetBinderDir(n, folder)) folder.clear();
            list.ShowStatus(folder);
            // Binders whose folder still exists need nothing here.
            if (IsBinderFolder(folder)) continue;
            if (mode == 0) {
                ReportMissingBinder(list, n, folder);
            } else {
                TRepairData row;
                SetRepairNumberTarget(row, n, nullptr);
                // The network entry is released before the number is removed. Its row is added
                // only when something was actually released.
                if (ReleaseNetworkEntry(n)) {
                    row.content = "ネットワーク接続を解除";
                    AddRepairRow(list, row);
                }
                row.content = "実体バインダーが無いので新規バインダーに変更";
                if (!RemoveBinder(n)) row.content += "(失敗)";
                AddRepairRow(list, row);
            }
        }
    }
    // Mode 3 goes straight to the CLB entries; modes 1 and 4 do nothing here.
    if (mode == 0 || mode == 3) CheckClbEntries(*this, list, mode, true);
}

void TRepairMainData::CheckBinderFolders(TRepairListView& list) {
    const FolderIndex numbers = FolderNumbers();
    for (const auto& folder : BinderFolders(chosenPath)) {
        list.ShowStatus(folder);
        unsigned n = FolderNumber(numbers, folder);
        TErrorData row;
        row.kind = KindFolder;
        if (n != 0) {
            // A numbered folder with a complete CLB slot is in order. Only numbered folders
            // without such a slot are reported, and only when they have no commission.
            if (CompleteSlot(FindSlotOfNumber(*this, n))) continue;
            FillFromFolder(row, folder);
            SetNumberTarget(row, n);
            row.content = "CLBで管理されていないバインダー";
            // A binder with a commission is managed by its commission.
            if (!row.commission.empty()) continue;
            AddErrorRow(list, row);
            errorCategories |= ErrClb | ErrNoClbSlot;
        } else {
            FillFromFolder(row, folder);
            SetNumberTarget(row, 0);
            row.content = "システムで管理されていないバインダー";
            AddErrorRow(list, row);
            errorCategories |= ErrManagement | ErrUnmanagedFolder;
        }
    }
}

void TRepairMainData::CheckPathCrossLinks(TRepairListView& list, int mode) {
    // The numbers of each folder in ascending order, from one walk: a number
    // is compared with the higher numbers of its own folder only, not with
    // every other number. The repair removes numbers as it goes; those are
    // skipped as they come, as the bank then says.
    const std::vector<unsigned> numbers = Numbers();
    std::unordered_map<std::string, std::vector<unsigned>> of_folder;
    for (unsigned n : numbers) {
        std::string dir;
        if (GetBinderDir(n, dir)) of_folder[win::PathKey(dir)].push_back(n);
    }
    for (unsigned i : numbers) {
        std::string folder_i;
        // Numbers removed earlier in this same walk fail IsNumber and are skipped.
        if (!IsNumber(i) || !GetBinderDir(i, folder_i)) continue;
        list.ShowStatus(folder_i);
        const std::vector<unsigned>& same = of_folder[win::PathKey(folder_i)];
        // With same = {3, 7, 9} and i = 7, only 9 is compared. A pair is therefore met once, and
        // the repair always removes the higher number, keeping the lowest.
        for (auto b = std::upper_bound(same.begin(), same.end(), i); b != same.end(); ++b) {
            unsigned j = *b;
            std::string folder_j;
            // The folder is read again and compared, because an earlier repair in this walk may
            // have removed j or cleared its path.
            if (!IsNumber(j) || !GetBinderDir(j, folder_j) || !win::SamePath(folder_i, folder_j)) continue;
            if (mode == 0) {
                TErrorData row;
                row.kind = KindCross;
                FillFromFolder(row, folder_i);
                SetNumberTarget(row, i);
                row.content = "管理番号：[" + Fmt("%u", j) + "]とクロスリンクしている";
                AddErrorRow(list, row);
                errorCategories |= ErrManagement | ErrPathCrossLink;
            } else if (mode == 1) {
                TRepairData row;
                std::string name = BinderNameOf(folder_j);
                SetRepairNumberTarget(row, j, &name);
                if (ReleaseNetworkEntry(j)) {
                    row.content = "ネットワーク接続を解除";
                    AddRepairRow(list, row);
                }
                row.content = "クロスリンクしていたため新規バインダーに変更";
                if (!RemoveBinder(j)) row.content += "(失敗)";
                AddRepairRow(list, row);
            }
        }
    }
}

void TRepairMainData::CheckNetwork(TRepairListView& list, int mode) {
    if (!live) return;
    if (mode == 0) {
        // Without a mark every message counts. Only messages with an error code become rows.
        int upto = lanChecker.mark >= 0 ? lanChecker.mark : lanChecker.msgCount;
        for (int k = 0; k < upto; ++k) {
            int code = 0;
            std::string text = lanChecker.GetMsg(k, &code);
            if (!lanChecker.IsErrMsgCode(code)) continue;
            TErrorData row;
            row.kind = KindServer;
            row.target = "接続処理";
            row.content = text;
            AddErrorRow(list, row);
        }
    }
    for (unsigned n : Numbers()) {
        // Only locked numbers that have no network entry are handled in this loop.
        if (bank->GetLockCnt(n) <= 0 || lanChecker.GetIndex(ToLongNo(n)) >= 0) continue;
        std::string folder;
        if (!GetBinderDir(n, folder)) folder.clear();
        if (mode == 0) {
            TErrorData row;
            row.kind = KindClient;
            FillFromFolder(row, folder);
            SetNumberTarget(row, n);
            row.content = "ロックされているのにネットワーク管理されていない";
            AddErrorRow(list, row);
            errorCategories |= ErrNetwork;
        } else if (mode == 4) {
            for (int k = bank->GetLockCnt(n); k > 0; --k) bank->Unlock(n, 0);
            TRepairData row;
            std::string name = BinderNameOf(folder);
            SetRepairNumberTarget(row, n, &name);
            row.content = "ロック解除";
            AddRepairRow(list, row);
        }
    }
    for (int e = 0; e < lanChecker.entryCount; ++e) {
        if (lanChecker.GetFreeFlg(e)) continue;
        unsigned m = lanChecker.GetBinderNo(e);
        // An entry in use whose binder exists and is locked is consistent.
        if (IsNumber(m) && bank->GetLockCnt(m) > 0) continue;
        if (IsNumber(m)) {
            std::string folder;
            if (!GetBinderDir(m, folder)) folder.clear();
            if (mode == 0) {
                TErrorData row;
                row.kind = KindClient;
                FillFromFolder(row, folder);
                SetNumberTarget(row, m);
                row.content = "ネットワーク管理されているのにロックされていない";
                AddErrorRow(list, row);
                errorCategories |= ErrNetwork;
            } else if (mode == 4) {
                lanChecker.SetFreeFlg(e, true);
                TRepairData row;
                std::string name = BinderNameOf(folder);
                SetRepairNumberTarget(row, m, &name);
                row.content = "ネットワーク解除(" + lanChecker.GetName(e) + ")";
                AddRepairRow(list, row);
            }
        } else if (mode == 0) {
            TErrorData row;
            row.kind = KindClient;
            SetNumberTarget(row, m);
            row.binderName = "ﾈｯﾄﾜｰｸﾊﾞｲﾝﾀﾞｰ \"" + lanChecker.GetName(e) + "\"";
            row.content = "ネットワーク管理されているのにバインダーが無い";
            AddErrorRow(list, row);
            errorCategories |= ErrNetwork;
        } else if (mode == 4) {
            lanChecker.SetFreeFlg(e, true);
            TRepairData row;
            SetRepairNumberTarget(row, m, nullptr);
            row.content = "ネットワーク解除(" + lanChecker.GetName(e) + ")";
            AddRepairRow(list, row);
        }
    }
}

void TRepairMainData::ReregisterFolders(TRepairListView& list) {
    FolderIndex numbers = FolderNumbers();
    for (const auto& folder : BinderFolders(chosenPath)) {
        list.ShowStatus(folder);
        unsigned n = FolderNumber(numbers, folder);
        std::string own = BinderItem(folder, 1, 80);
        // Each placement gets fresh zeroed INFO structures. Existing numbers are placed with a
        // retry and new numbers without one.
        auto place = [&](unsigned number, bool retry) {
            INFO_C ci{};
            INFO_L li{};
            INFO_B bi{};
            return PlaceBinder(*this, folder, number, ci, li, bi, " 修復", retry);
        };
        if (n != 0) {
            // This applies the same rules as CheckBinderFolders: a complete slot means the folder
            // is left alone.
            if (CompleteSlot(FindSlotOfNumber(*this, n))) continue;
            // The folder is also left alone when item 1 is empty and items 10 and 11 are not both
            // empty.
            if (BinderItem(folder, 1, 41).empty() &&
                !(BinderItem(folder, 10, 80).empty() && BinderItem(folder, 11, 80).empty()))
                continue;
            TCLB slot = place(n, true);
            TRepairData row;
            SetRepairNumberTarget(row, n, &own);
            row.content = CompleteSlot(slot)
                              ? Fmt("ｷｬﾋﾞﾈｯﾄ[%02u-%02u-%02u]に登録", slot.cabinet, slot.rack, slot.binder)
                              : std::string("ｷｬﾋﾞﾈｯﾄ登録に失敗");
            AddRepairRow(list, row);
            continue;
        }
        TRepairData row;
        SetRepairNumberTarget(row, 0, &own);
        n = RegisterFolder(folder);
        if (n == 0) {
            // Outside live data, a failure usually comes from a path list this tool cannot read,
            // so the message says so.
            row.content = live ? "管理番号の登録に失敗(深刻なエラー)"
                               : "管理番号の登録に失敗(他システムのデータでパスリストが認識できない)";
            AddRepairRow(list, row);
            continue;
        }
        // A later folder of the same name but for case is this number's.
        std::string dir;
        if (GetBinderDir(n, dir)) numbers.emplace(win::PathKey(dir), n);
        row.content = Fmt("管理番号[%hu]に追加登録", n);
        AddRepairRow(list, row);
        TCLB slot = place(n, false);
        row.content = CompleteSlot(slot) ? Fmt("追加登録した管理番号[%hu]をｷｬﾋﾞﾈｯﾄ[%02u-%02u-%02u]に登録", n,
                                               slot.cabinet, slot.rack, slot.binder)
                                         : Fmt("追加登録した管理番号[%hu]のｷｬﾋﾞﾈｯﾄ登録に失敗", n);
        AddRepairRow(list, row);
    }
}

bool TRepairMainData::Check(TRepairListView& list) {
    // Each step adds bits to errorCategories. Repair later picks its steps from those bits, so it
    // needs a completed check.
    BeginCheck(list);
    CheckManagementFiles(list, 0);
    CheckManagedBinders(list, 0);
    CheckBinderFolders(list);
    CheckPathCrossLinks(list, 0);
    CheckClbCrossLinks(*this, list, Numbers(), 0, true);
    CheckNetwork(list, 0);
    checkDone = 1;
    return true;
}

bool TRepairMainData::Repair(TRepairListView& list) {
    if (!BeginRepair(list)) return false;
    // Every step judges binders by the bank's numbers and paths. Without a
    // readable bank each of them would remove or renumber good binders.
    if (managementUnreadable) {
        list.Message(
            "管理ファイル[binder.bnk]が読めないため修復できません。\n"
            "管理データをバックアップから元に戻して下さい。",
            "エラー", kMbIconStop);
        return false;
    }
    // Cross links are removed first because every later step looks binders up by folder, and a
    // cross link would give a folder two numbers.
    if (errorCategories & (ErrPathCrossLink | ErrClbCrossLink)) {
        if (errorCategories & ErrPathCrossLink) CheckPathCrossLinks(list, 1);
        if (errorCategories & ErrClbCrossLink) CheckClbCrossLinks(*this, list, Numbers(), 1, true);
        ReopenBank();
        // The bits are cleared before the recheck, so they come back only for cross links that
        // remain. CrossLinksRepaired then decides whether the repair goes on.
        errorCategories &= ~(ErrPathCrossLink | ErrClbCrossLink);
        CheckPathCrossLinks(list, 0);
        CheckClbCrossLinks(*this, list, Numbers(), 0, true);
        if (!CrossLinksRepaired(list)) return false;
    }
    // Missing binders are repaired only when both bits were set by CheckManagementFiles or
    // CheckManagedBinders.
    if ((errorCategories & ErrManagement) && (errorCategories & ErrMissingBinder)) {
        CheckManagementFiles(list, 2);
        CheckManagedBinders(list, 2);
        ReopenBank();
    }
    // A CLB error takes the CLB entries, the cabinets and the re-registration. Unmanaged folders
    // alone need only the re-registration.
    if (errorCategories & ErrClb) {
        CheckManagedBinders(list, 3);
        RepairCabinetsAndRacks(*this, list);
        ReregisterFolders(list);
    } else if (errorCategories & ErrUnmanagedFolder) {
        ReregisterFolders(list);
    }
    if (errorCategories & ErrNetwork) CheckNetwork(list, 4);
    // The bank is reopened and the tree refreshed, so the view shows the repaired working copy.
    ReopenBank();
    RefreshTree();
    return true;
}
