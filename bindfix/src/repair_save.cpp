// The save of the repair tool. Data are written back in two steps so that a
// full disk or a crash never leaves them half old and half new: the changed
// files are first written into a staging folder beside the backup, then
// renamed over the data. Questions and flags belong to the dialog.
#include "repair_save.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "baseutil.h"
#include "repair_log.h"
#include "win/files.h"
#include "win/sjis.h"
#include "win/winapi.h"

namespace repairsave {
namespace {

void CollectFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& out) {
    for (const auto& e : win::ListDirectory(In(folder, "*.*"))) {
        if (e.name == "." || e.name == "..") continue;
        if (e.is_dir)
            CollectFiles(In(folder, e.name), prefix + e.name + "\\", out);
        else
            out.push_back(prefix + e.name);
    }
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return sjis::EqualsNoCase(n, name); });
}

// Makes the folders of a relative file path below `root`.
void MakeParents(const std::string& root, const std::string& rel) {
    for (size_t pos = sjis::Find(rel, '\\'); pos != std::string::npos; pos = sjis::Find(rel, '\\', pos + 1))
        CreateDirectory(In(root, rel.substr(0, pos)).c_str());
}

void MakeWritable(const std::string& path) {
    DWORD a = GetFileAttributes(path.c_str());
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
        SetFileAttributes(path.c_str(), a & ~FILE_ATTRIBUTE_READONLY);
}

bool SameBytes(const std::string& a, const std::string& b) {
    std::string x, y;
    return win::ReadWholeFile(a, x) && win::ReadWholeFile(b, y) && x == y;
}

// A copy of every file of `source` into the new folder `target`.
bool CopyTree(const std::string& source, const std::string& target) {
    for (const auto& rel : TreeFiles(source)) {
        MakeParents(target, rel);
        if (!CopyFile(In(source, rel).c_str(), In(target, rel).c_str(), FALSE)) return false;
    }
    return true;
}

// Makes the files of `target` equal to those of `source`: files that differ
// are written into `stage` first (every byte written lands there), then
// renamed over the target's; of the files the source does not have, only
// those named in `removable` are removed. Folders are left in place. False at
// the first step that fails; up to the renames the target is unchanged.
bool MirrorFiles(const std::string& source, const std::string& target, const std::string& stage,
                 const std::vector<std::string>& removable) {
    const std::vector<std::string> files = TreeFiles(source);
    std::vector<std::string> changed;
    for (const auto& rel : files)
        if (!SameBytes(In(source, rel), In(target, rel))) changed.push_back(rel);
    I_DIRRM(stage.c_str());
    if (!changed.empty() && !CreateDirectory(stage.c_str())) return false;
    for (const auto& rel : changed) {
        MakeParents(stage, rel);
        if (!CopyFile(In(source, rel).c_str(), In(stage, rel).c_str(), FALSE)) {
            I_DIRRM(stage.c_str());
            return false;
        }
    }
    for (const auto& rel : changed) {
        const std::string to = In(target, rel);
        MakeParents(target, rel);
        MakeWritable(to);
        if (!MoveFileEx(In(stage, rel).c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
    }
    I_DIRRM(stage.c_str());
    for (const auto& rel : TreeFiles(target)) {
        if (Contains(files, rel) || !Contains(removable, rel)) continue;
        const std::string path = In(target, rel);
        MakeWritable(path);
        if (!DeleteFile(path.c_str())) return false;
    }
    return true;
}

std::string StampOf(const std::map<std::string, std::string>& stamps, const std::string& rel) {
    auto it = stamps.find(sjis::UpperAscii(rel));
    return it == stamps.end() ? std::string() : it->second;
}

// What writing the working copy over the data folder would do, checked against
// what the data folder held at the load (or after this object's last save).
// A file is the object's own when it is still as the load or that save left
// it: only such files are written or removed. A file the working copy
// dropped is removed; a file that appeared since and that the working copy
// does not have stays. `conflict` names the first file that changed since
// and that the save would overwrite or remove.
struct SavePlan {
    std::vector<std::string> removable;
    std::string conflict;
};

SavePlan PlanSave(const TRepair& data) {
    SavePlan plan;
    const auto work = FileStamps(data.workFolder);
    const auto now = FileStamps(data.dataFolder);
    auto own = [&](const std::string& key, const std::string& stamp) {
        auto loaded = data.loadedFiles.find(key);
        if (stamp == (loaded == data.loadedFiles.end() ? std::string() : loaded->second)) return true;
        if (data.savedFiles.empty()) return false;
        auto saved = data.savedFiles.find(key);
        return stamp == (saved == data.savedFiles.end() ? std::string() : saved->second);
    };
    auto known = [&](const std::string& key) {
        return data.loadedFiles.count(key) != 0 || data.savedFiles.count(key) != 0;
    };
    for (const auto& rel : TreeFiles(data.workFolder)) {
        const std::string key = sjis::UpperAscii(rel);
        const std::string current = StampOf(now, rel);
        if (current == work.at(key) || own(key, current)) continue;
        plan.conflict = rel;
        return plan;
    }
    for (const auto& rel : TreeFiles(data.dataFolder)) {
        const std::string key = sjis::UpperAscii(rel);
        if (work.count(key) || !known(key)) continue;
        if (!own(key, now.at(key))) {
            plan.conflict = rel;
            return plan;
        }
        plan.removable.push_back(rel);
    }
    return plan;
}

constexpr unsigned kStop = kMbIconStop;

// Backs the data up, writes the working copy over them and restores them from
// the backup when that fails.
bool SaveData(TRepair& data, const std::string& logs, TRepairListView& ui) {
    const SavePlan plan = PlanSave(data);
    if (!plan.conflict.empty()) {
        ui.Message("管理データが読み込み後に変更されています。\n" + In(data.dataFolder, plan.conflict) +
                       "\n\n管理データは保存しませんでした。もう一度読み込んでから修復して下さい。",
                   "保存エラー", kStop);
        return false;
    }
    std::string backup;
    for (unsigned n = 1; n <= 999 && backup.empty(); ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "管理ﾃﾞｰﾀ.%03u", n);
        if (CreateDirectory(In(logs, name).c_str())) backup = In(logs, name);
    }
    if (backup.empty()) {
        ui.Message("管理ﾃﾞｰﾀのﾊﾞｯｸｱｯﾌﾟ先がいっぱいです。", "エラー", kStop);
        return false;
    }
    if (!CopyTree(data.dataFolder, backup)) {
        ui.Message("管理データのﾊﾞｯｸｱｯﾌﾟに失敗しました。", "エラー", kStop);
        return false;
    }
    const std::string stage = In(logs, "~SAVE.TMP");
    if (MirrorFiles(data.workFolder, data.dataFolder, stage, plan.removable)) {
        data.savedFiles = FileStamps(data.workFolder);
        return true;
    }
    ui.Message("管理データの保存に失敗しました。", "エラー", kStop);
    // The restore removes only what the failed write may have added.
    std::vector<std::string> added;
    for (const auto& rel : TreeFiles(data.workFolder))
        if (!IsFile(In(backup, rel))) added.push_back(rel);
    if (!MirrorFiles(backup, data.dataFolder, stage, added)) {
        I_DIRRM(stage.c_str());
        ui.Message("異常事態が発生！\n管理データを元にもどせませんでした。\n" + backup + "\nを\n" +
                       data.dataFolder + "\nに手動でコピーして下さい。" + "\n\n念のためメモをとって下さい。",
                   "エラー", kStop);
    }
    return false;
}

// The bytes of a saved log; true and none when there is no saved log yet.
bool ReadSavedLog(const std::string& saved, std::string& out) {
    out.clear();
    win::File f;
    if (!f.Open(saved, win::File::Mode::Read)) return GetLastError() == ERROR_FILE_NOT_FOUND;
    char buf[1 << 16];
    size_t got = 0;
    do {
        if (!f.Read(buf, sizeof buf, got)) return false;
        out.append(buf, got);
    } while (got > 0);
    return true;
}

// Appends a temporary log, then `extra` (a text with "\n" breaks), to the
// saved one as raw bytes, in one replacing write, and removes the temporary
// log. The saved log is made even when there is nothing to add; on failure
// both files stay as they were. A saved log that is there but cannot be read
// stops the move: replaced by the new blocks alone it would lose its earlier
// ones.
bool MoveLog(const TRepair& data, const std::string& logs, const char* name, const std::string& extra = {}) {
    const std::string temp = In(data.tempLogFolder, name), saved = In(logs, name);
    std::string old_bytes, new_bytes;
    if (!ReadSavedLog(saved, old_bytes)) return false;
    if (IsFile(temp) && !win::ReadWholeFile(temp, new_bytes)) return false;
    if (!win::WriteFileAtomic(saved, old_bytes + new_bytes + repairlog::CrLf(extra))) return false;
    if (IsFile(temp)) DeleteFile(temp.c_str());
    return true;
}

bool WriteTest(const std::string& chosen) {
    if (win::QueryDrive(chosen).write_protected) return false;
    const std::string probe = In(chosen, "chktmp.$$$");
    HANDLE h =
        CreateFile(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    DeleteFile(probe.c_str());
    return true;
}

}  // namespace

std::vector<std::string> TreeFiles(const std::string& folder) {
    std::vector<std::string> out;
    CollectFiles(folder, "", out);
    return out;
}

std::string LogFolder(const std::string& chosenPath) {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    char date[32];
    std::snprintf(date, sizeof date, "%hu%02hu%02hu", t.wYear, t.wMonth, t.wDay);
    return In(In(chosenPath, "Repair"), date);
}

bool SaveAll(TRepair& data, bool repaired, TRepairListView& ui) {
    if (data.chosenPath.empty() || !WriteTest(data.chosenPath)) {
        ui.Message("データを書き込むことができません。\nライトプロテクトされていないかチェックして下さい。",
                   "保存エラー", kStop);
        return false;
    }
    CreateDirectory(In(data.chosenPath, "Repair").c_str());
    const std::string logs = LogFolder(data.chosenPath);
    CreateDirectory(logs.c_str());
    if (!IsDirectory(logs)) {
        ui.Message(logs + "\nのディレクトリが作成できません。", "エラー", kStop);
        return false;
    }
    if (repaired && !SaveData(data, logs, ui)) return false;
    // The report goes to the temporary log first, so a failed move keeps it;
    // when the temporary log refuses it, the move takes it along, and when
    // that fails too the message shows it: the release it tells of is done.
    const std::string report = data.RepairNetwork(&ui);
    std::string pending;
    if (!report.empty() && !repairlog::AppendLog(In(data.tempLogFolder, "LOG.TXT"), report)) pending = report;
    if (!MoveLog(data, logs, "BLIST.TXT") || !MoveLog(data, logs, "LOG.TXT", pending)) {
        ui.Message("ログの保存に失敗しました。" + (pending.empty() ? std::string() : "\n\n" + pending), "エラー",
                   kStop);
        return false;
    }
    return true;
}

}  // namespace repairsave
