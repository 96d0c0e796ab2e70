// TRepairOutCabinet: the checks and repairs of an external-storage cabinet,
// plus the passes both kinds share (CLB entries, CLB cross-links, the
// management list). Binder folders are only read; all writes go to the copy.
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "repair_kinds.h"
#include "win/files.h"
#include "win/paths.h"

namespace {

// Builds the date as year, then month and day padded to two digits, separated by "/"; with_time
// appends hour, minute and second, each padded to two digits and separated by ":". The 64-byte
// buffer leaves room for the longest values these fields can print.
std::string DateOf(const SYSTEMTIME& t, bool with_time) {
    char buf[64];
    if (with_time)
        std::snprintf(buf, sizeof buf, "%hu/%02hu/%02hu %02hu:%02hu:%02hu", t.wYear, t.wMonth, t.wDay,
                      t.wHour, t.wMinute, t.wSecond);
    else
        std::snprintf(buf, sizeof buf, "%hu/%02hu/%02hu", t.wYear, t.wMonth, t.wDay);
    return buf;
}

}  // namespace

bool LoadRepairData(TRepair* data, const std::string& path) {
    // A null object or a path that SetDataPath rejects gives false before any tree is opened, so
    // OpenTree only runs on a path that loaded.
    if (!data || !data->SetDataPath(path)) return false;
    // OpenTree's own outcome is not looked at; once the path is accepted, the load counts as done.
    data->OpenTree();
    return true;
}

// ---- shared passes --------------------------------------------------------------

void CheckClbEntries(TRepair& data, TRepairListView& list, int mode, bool main) {
    // Each walked entry carries the slot and copies of its cabinet, rack and binder records. A
    // binder number of 0 marks a new, unnumbered binder, which has no folder to compare and is
    // skipped.
    for (const auto& w : WalkTree(data)) {
        unsigned m = w.binder.number;
        if (m == 0) continue;
        std::string folder;
        // When the number has no known folder, the path is emptied so that the following steps see
        // an empty path rather than a partial one.
        if (!data.GetBinderDir(m, folder)) folder.clear();
        list.ShowStatus(folder);
        const std::string tree_name = InfoName(w.binder.name, sizeof w.binder.name);
        if (IsBinderFolder(folder)) {
            // Item 1 of the folder's binder info, cut to 41 bytes, is the binder's own name. When
            // it matches the name in the tree, the slot agrees with the folder and nothing is
            // reported or changed.
            std::string own = BinderItem(folder, 1, 41);
            if (NameMatches(own, tree_name)) continue;
            // Only mode 0, which reports, and mode 3, which rewrites, act on a mismatch; any other
            // mode passes the slot by.
            if (mode == 0) {
                TErrorData row;
                row.kind = KindManaged;
                FillFromFolder(row, folder);
                SetNumberTarget(row, m);
                row.content = "\"" + tree_name + "\"は、実体バインダー名と異なる";
                data.AddErrorRow(list, row);
                data.errorCategories |= ErrClb | ErrClbEntry;
            } else if (mode == 3) {
                TRepairData row;
                SetRepairClbTarget(row, w.slot);
                row.content = "\"" + tree_name + "\"→\"" + own + "\"に変更";
                // A copy of the walked binder record gets the folder's name and is written back to
                // the same slot. The cabinet's info is then updated so that the changed name is
                // stored.
                INFO_B b = w.binder;
                SetInfoName(b.name, sizeof b.name, own);
                data.tree->SetInfo(w.slot, b);
                data.tree->UpdateInfoEx(w.slot.cabinet, 0);
                data.AddRepairRow(list, row);
            }
        } else if (mode == 0) {
            TErrorData row;
            row.kind = KindManaged;
            FillFromFolder(row, folder);
            SetNumberTarget(row, m);
            std::string where;
            // For main data with smallData set, the message leaves out the "cabinet/rack/" prefix.
            // Otherwise the text names the full place, for example "C/R/B" for cabinet C, rack R
            // and binder B.
            if (!(main && data.smallData))
                where = InfoName(w.cabinet.name, sizeof w.cabinet.name) + "/" +
                        InfoName(w.rack.name, sizeof w.rack.name) + "/";
            row.content = "\"" + where + tree_name + "\" に登録されているはずのバインダーが無い";
            data.AddErrorRow(list, row);
            data.errorCategories |= ErrClb | ErrClbEntry;
        } else if (mode == 3) {
            TRepairData row;
            SetRepairClbTarget(row, w.slot);
            row.content = "実体バインダーが無いので新規バインダーに変更";
            // Deleting the slot is what turns it into a new binder. The cabinet info is rewritten
            // only after a successful delete, and a failed delete still adds a row, with a failure
            // mark appended to its text.
            if (data.tree->Delete(w.slot))
                data.tree->UpdateInfoEx(w.slot.cabinet, 0);
            else
                row.content += "(失敗)";
            data.AddRepairRow(list, row);
        }
    }
}

void CheckClbCrossLinks(TRepair& data, TRepairListView& list, const std::vector<unsigned>& numbers, int mode,
                        bool main) {
    if (numbers.empty()) return;
    // One walk of the tree gives every number its slots in walking order; a
    // walk per number would make the pass grow with the square of the
    // binders. Deleting a slot of one number leaves the others' slots as
    // they were, so the lists hold through the repair.
    std::unordered_map<unsigned, std::vector<TCLB>> slots_of;
    // Keys are the low 16 bits of the binder number. Each list keeps walking order, so element 0
    // is always the first slot met for that number.
    for (const auto& w : WalkTree(data)) slots_of[w.binder.number & 0xFFFF].push_back(w.slot);
    for (unsigned n : numbers) {
        std::string folder;
        if (!data.GetBinderDir(n, folder)) folder.clear();
        list.ShowStatus(folder);
        const auto found = slots_of.find(n);
        // A number with no slot, or with exactly one, has no cross-link and is skipped.
        if (found == slots_of.end() || found->second.size() < 2) continue;
        const std::vector<TCLB>& slots = found->second;
        const TCLB first = slots[0];
        TCLB own{};
        // Starting at 2 lets the first slot be handled together with the second, then every
        // further slot on its own. For three slots, mode 0 adds rows for slots 1 and 2 at count 2,
        // then for slot 3.
        for (size_t count = 2; count <= slots.size(); ++count) {
            const TCLB slot = slots[count - 1];
            if (mode == 0) {
                // In check mode every slot of a cross-linked number gets its own row. Only the
                // first slot's row may show the number padded to five digits, and only when the
                // data is not main data.
                auto add = [&](TCLB at, bool five) {
                    TErrorData row;
                    row.kind = KindCross;
                    FillFromFolder(row, folder);
                    SetClbTarget(row, at);
                    row.content = Fmt(five ? "管理番号：[%05u]" : "管理番号：[%u]", n) +
                                  " の参照がクロスリンクしている";
                    data.AddErrorRow(list, row);
                    data.errorCategories |= ErrClb | ErrClbCrossLink;
                };
                if (count == 2) add(first, !main);
                add(slot, false);
            } else if (mode == 1) {
                // Removes one slot by deleting it, which makes it a new binder. The slot
                // FindOwnSlot chose as the number's own is passed over, so that one survives.
                // `write` decides whether the cabinet info is rewritten after a successful delete.
                auto remove = [&](TCLB at, const char* failed, bool write) {
                    if (SameSlot(at, own)) return;
                    TRepairData row;
                    SetRepairClbTarget(row, at);
                    row.content = "クロスリンクしていたため新規バインダーに変更";
                    if (data.tree->Delete(at)) {
                        if (write) data.tree->UpdateInfoEx(at.cabinet, 0);
                    } else {
                        row.content += failed;
                    }
                    data.AddRepairRow(list, row);
                };
                if (count == 2) {
                    // `own` stays zeroed until the second slot is reached. Because count 2 always
                    // comes first, the owner is known before the first slot is deleted.
                    own = FindOwnSlot(data, n);
                    remove(first, main ? "(失敗)" : "(失敗しました)", true);
                }
                // Later slots rewrite cabinet info only for main data. For a cabinet, only the
                // first slot's removal writes it.
                remove(slot, "(失敗)", main);
            }
        }
    }
}

void ShowInfoRows(TRepair& data, TRepairListView& list, const std::vector<unsigned>& numbers,
                  const std::function<bool(unsigned)>& managed, const std::function<int(unsigned)>& locks,
                  bool main) {
    // A zero slot part means the tree has no place for that level, so only the folder's own name
    // is shown, marked with "※". Equal names show the tree's name alone; different names show the
    // tree's name followed by the folder's in brackets.
    auto show = [](const std::string& own, const std::string& tree, unsigned no) {
        if (no == 0) return "※" + own;
        if (NameMatches(own, tree)) return tree;
        return tree + " (※" + own + ")";
    };
    for (unsigned n : numbers) {
        TCLB slot = FindSlotOfNumber(data, n);
        INFO_C ci{};
        INFO_L li{};
        INFO_B bi{};
        // Without a tree the three records stay zeroed, so the name cells below come out empty.
        if (data.tree) {
            data.tree->GetInfo(slot, &ci);
            data.tree->GetInfo(slot, &li);
            data.tree->GetInfo(slot, &bi);
        }
        // The eleven columns are: number, slot, folder item 10 with item 11 in brackets, the
        // cabinet, rack and binder names, the folder path, the folder's date, binder.inf's date
        // and time, folder item 3, and the lock count.
        std::vector<std::string> cells(11);
        cells[0] = Fmt("%05u", n);
        cells[1] = FormatSlot(slot);
        const std::string tc = InfoName(ci.name, sizeof ci.name), tl = InfoName(li.name, sizeof li.name),
                          tb = InfoName(bi.name, sizeof bi.name);
        std::string folder;
        bool has_dir = data.GetBinderDir(n, folder);
        if (!has_dir) folder.clear();
        cells[2] = BinderItem(folder, 10, 80);
        std::string date = BinderItem(folder, 11, 80);
        if (!date.empty()) cells[2] += "(" + date + ")";
        // Main data whose number has no folder shows the tree's names alone, since there are no
        // folder items to set beside them.
        if (main && !has_dir) {
            cells[3] = tc;
            cells[4] = tl;
            cells[5] = tb;
        } else {
            cells[3] = show(BinderItem(folder, 4, 80), tc, slot.cabinet);
            cells[4] = show(BinderItem(folder, 5, 80), tl, slot.rack);
            cells[5] = show(BinderItem(folder, 1, 80), tb, slot.binder);
        }
        cells[9] = BinderItem(folder, 3, 80);
        cells[6] = folder;
        SYSTEMTIME t{};
        if (GetEntryTime(folder, t)) cells[7] = DateOf(t, false);
        // For main data, binder.inf's time is looked up only when a folder path exists. A cabinet
        // always tries it.
        if ((!main || !folder.empty()) && GetEntryTime(In(In(folder, "info"), "binder.inf"), t))
            cells[8] = DateOf(t, true);
        // The lock column is filled only for main data with a folder and a nonzero count.
        if (main && has_dir && locks(n) != 0) cells[10] = Fmt("%u", static_cast<unsigned>(locks(n)));
        list.AppendRow(cells);
    }
    // The second part lists slots that no managed number covers. Number 0 shows as new, and an
    // unmanaged number is followed by " *"; these rows leave the folder columns empty.
    for (const auto& w : WalkTree(data)) {
        unsigned m = w.binder.number;
        if (m != 0 && managed(m)) continue;
        std::vector<std::string> cells(11);
        cells[0] = m == 0 ? std::string("新規") : Fmt("%05u *", m);
        cells[1] = FormatSlot(w.slot);
        cells[3] = InfoName(w.cabinet.name, sizeof w.cabinet.name);
        cells[4] = InfoName(w.rack.name, sizeof w.rack.name);
        cells[5] = InfoName(w.binder.name, sizeof w.binder.name);
        list.AppendRow(cells);
    }
}

// ---- TRepairOutCabinet ------------------------------------------------------------

TRepairOutCabinet::TRepairOutCabinet() = default;
TRepairOutCabinet::~TRepairOutCabinet() = default;

bool TRepairOutCabinet::SetDataPath(const std::string& path) {
    // Asking again for the path already chosen keeps the loaded state and succeeds without reading
    // anything.
    if (!path.empty() && !chosenPath.empty() && win::SamePath(path, chosenPath)) return true;
    if (!LoadPath(path, false)) return false;
    VerifyWorkFiles(*this, "Binder.DFF", kNumberRecordSize);
    // Binder.DFF is read from the working copy in workFolder. Both a failed read and a read that
    // yields no data lead to the empty file below.
    if (!ReadRecordFile(managementFile, In(workFolder, "Binder.DFF"), kNumberRecordSize) ||
        !managementFile.data) {
        // No usable number file: start an empty one, so that folders can be
        // registered again under their own numbers.
        managementFile.init(1, 0, 1, kNumberRecordSize, 0);
    }
    // checkDone is reset only after every managed number's folder could be reached; otherwise the
    // load fails.
    if (!AllFoldersReachable(Numbers())) return false;
    checkDone = 0;
    return true;
}

bool TRepairOutCabinet::GetBinderDir(unsigned number, std::string& out) {
    // The folder is always "B_" plus the number padded to five digits, so 42 gives "B_00042". The
    // result is always true, whether or not the folder exists.
    out = In(chosenPath, Fmt("B_%05u", number));
    return true;
}

std::string TRepairOutCabinet::RepairNetwork(TRepairListView*) { return {}; }

bool TRepairOutCabinet::InUse(unsigned n) const {
    // A number is in use when it lies between 1 and max_rec and its record is not empty. Number 0
    // is never in use.
    return n >= 1 && n <= managementFile.max_rec && !managementFile.is_empty(static_cast<unsigned short>(n));
}

std::vector<unsigned> TRepairOutCabinet::Numbers() const {
    std::vector<unsigned> out;
    // Every record from 1 to max_rec is scanned, so the list comes out in ascending order.
    for (unsigned n = 1; n <= managementFile.max_rec; ++n)
        if (InUse(n)) out.push_back(n);
    return out;
}

unsigned short TRepairOutCabinet::AllocateNumber() {
    uint32_t zero = 0;
    // Appends a record holding zero. An index at or above append_limit counts as failure and is
    // returned as 0.
    unsigned short n = managementFile.append(&zero, sizeof zero);
    return n >= DB_RFAF::append_limit ? 0 : n;
}

void TRepairOutCabinet::FreeNumber(unsigned short number) { managementFile.empty(number); }

bool TRepairOutCabinet::WriteManagementFile() {
    // The write goes to the working copy's Binder.DFF, never to the chosen folder.
    return WriteRecordFile(managementFile, In(workFolder, "Binder.DFF"));
}

namespace {

// The number a cabinet's folder name "B_nnnnn" carries; 0 for another name.
unsigned NumberOfFolderName(const std::string& folder) {
    const std::string_view name = win::FileNamePart(folder);
    // Only names of exactly seven characters, "B_" or "b_" followed by five digits, carry a
    // number. "B_00042" gives 42, while "B_0042" or "B_0004x" give 0; so does "B_00000".
    if (name.size() != 7 || (name[0] != 'B' && name[0] != 'b') || name[1] != '_') return 0;
    unsigned n = 0;
    for (size_t i = 2; i < 7; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        n = n * 10 + static_cast<unsigned>(name[i] - '0');
    }
    return n;
}

}  // namespace

// A cabinet names a binder's folder after its number, so the folder's name
// gives the only number whose folder it can be: looked up, not searched for
// among all numbers (a search per folder grows with the square of the
// binders).
unsigned TRepairOutCabinet::FolderNumber(const std::string& folder) {
    const unsigned n = NumberOfFolderName(folder);
    std::string dir;
    // The number must be in use, and the folder GetBinderDir derives for it must be this same
    // path. A folder of the right name somewhere else therefore gives 0.
    return InUse(n) && GetBinderDir(n, dir) && win::SamePath(dir, folder) ? n : 0;
}

// A folder can only be registered under the number its name carries, and only
// when that is free.
unsigned TRepairOutCabinet::RegisterFolderNumber(const std::string& folder) {
    const unsigned n = NumberOfFolderName(folder);
    // Refuses 0, numbers at or above append_limit and numbers already in use. Otherwise a zero
    // record is put at exactly that index.
    if (n == 0 || n >= DB_RFAF::append_limit || InUse(n)) return 0;
    uint32_t zero = 0;
    return managementFile.put(static_cast<unsigned short>(n), &zero, sizeof zero) ? n : 0;
}

void TRepairOutCabinet::ShowInfo(TRepairListView& list) {
    list.Clear();
    // The list is presized by rec_count. A cabinet has no locks, so the lock callback always gives
    // 0, and `main` is false.
    list.Presize(managementFile.rec_count);
    ShowInfoRows(
        *this, list, Numbers(), [this](unsigned n) { return InUse(n); }, [](unsigned) { return 0; }, false);
}

void TRepairOutCabinet::CheckManagedBinders(TRepairListView& list, int mode) {
    // Mode 0 reports numbers whose folder is missing and mode 2 frees them. Mode 3 skips this part
    // and goes straight to the CLB entries; mode 0 runs both parts.
    if (mode == 0 || mode == 2) {
        // Numbers() returns a copy, so freeing a number inside the loop does not disturb the
        // iteration.
        for (unsigned n : Numbers()) {
            std::string folder;
            GetBinderDir(n, folder);
            list.ShowStatus(folder);
            if (IsBinderFolder(folder)) continue;
            if (mode == 0) {
                ReportMissingBinder(list, n, folder);
            } else {
                FreeNumber(static_cast<unsigned short>(n));
                TRepairData row;
                SetRepairNumberTarget(row, n, nullptr);
                row.content = "実体バインダーが無いので新規バインダーに変更";
                AddRepairRow(list, row);
            }
        }
    }
    if (mode == 0 || mode == 3) CheckClbEntries(*this, list, mode, false);
}

void TRepairOutCabinet::CheckBinderFolders(TRepairListView& list) {
    for (const auto& folder : BinderFolders(chosenPath)) {
        list.ShowStatus(folder);
        unsigned n = FolderNumber(folder);
        // A folder is consistent when its name gives an in-use number that has a complete slot. A
        // known number without a complete slot is a CLB error; a folder with no number is
        // unmanaged.
        if (n != 0 && CompleteSlot(FindSlotOfNumber(*this, n))) continue;
        TErrorData row;
        row.kind = KindFolder;
        FillFromFolder(row, folder);
        SetNumberTarget(row, 0);
        if (n != 0) {
            row.content = "CLBで管理されていないバインダー";
            errorCategories |= ErrClb | ErrNoClbSlot;
        } else {
            row.content = "システムで管理されていないバインダー";
            errorCategories |= ErrManagement | ErrUnmanagedFolder;
        }
        AddErrorRow(list, row);
    }
}

// Finds a slot for a binder of `folder` and writes the three records there.
// Returns the slot (zeros when none); `binder` holds the name used.
TCLB PlaceBinder(TRepair& data, const std::string& folder, unsigned n, INFO_C& ci, INFO_L& li, INFO_B& bi,
                 const std::string& suffix, bool retry) {
    // The cabinet and rack names come from folder items 4 and 5, cut to 41 bytes. With a suffix,
    // item 1 is cut to 36 bytes so that the name and suffix are built together.
    SetInfoName(ci.name, sizeof ci.name, BinderItem(folder, 4, 41));
    SetInfoName(li.name, sizeof li.name, BinderItem(folder, 5, 41));
    std::string name = BinderItem(folder, 1, suffix.empty() ? 41 : 36);
    SetInfoName(bi.name, sizeof bi.name, suffix.empty() ? name : name + suffix);
    TCLB slot = FindRepairSlot(data, ci, li, bi);
    // With retry, a failed search is repeated with the cabinet name blanked, then with the rack
    // name blanked as well. The blanked names stay in ci and li for the caller.
    if (!CompleteSlot(slot) && retry) {
        std::memset(ci.name, 0, sizeof ci.name);
        slot = FindRepairSlot(data, ci, li, bi);
        if (!CompleteSlot(slot)) {
            std::memset(li.name, 0, sizeof li.name);
            slot = FindRepairSlot(data, ci, li, bi);
        }
    }
    // Without a slot nothing is written, and zeros are returned.
    if (!CompleteSlot(slot)) return TCLB{};
    bi.number = n;
    // With smallData only the binder record is written; the cabinet and rack records are left as
    // they are.
    if (!data.smallData) {
        data.tree->SetInfo(slot, ci);
        data.tree->SetInfo(slot, li);
    }
    data.tree->SetInfo(slot, bi);
    data.tree->UpdateInfoEx(slot.cabinet, 0);
    return slot;
}

void TRepairOutCabinet::ReregisterFolders(TRepairListView& list) {
    for (const auto& folder : BinderFolders(chosenPath)) {
        list.ShowStatus(folder);
        unsigned n = FolderNumber(folder);
        INFO_C ci{};
        INFO_L li{};
        INFO_B bi{};
        if (n != 0) {
            // A known number that already has a complete slot needs nothing.
            if (CompleteSlot(FindSlotOfNumber(*this, n))) continue;
            // A known number without a slot is placed under its own number, with no suffix and no
            // retry.
            TCLB slot = PlaceBinder(*this, folder, n, ci, li, bi, "", false);
            TRepairData row;
            std::string name = InfoName(bi.name, sizeof bi.name);
            SetRepairNumberTarget(row, n, &name);
            row.content = CompleteSlot(slot)
                              ? Fmt("ｷｬﾋﾞﾈｯﾄ[%02u-%02u-%02u]に登録", slot.cabinet, slot.rack, slot.binder)
                              : std::string("ｷｬﾋﾞﾈｯﾄ登録に失敗");
            AddRepairRow(list, row);
            continue;
        }
        // A folder with no number is registered under the number its name carries. That fails when
        // the name carries none or the number is taken.
        n = RegisterFolderNumber(folder);
        TRepairData row;
        std::string name = BinderItem(folder, 1, 80);
        SetRepairNumberTarget(row, n, &name);
        if (n == 0) {
            row.content = "管理番号の登録に失敗";
            AddRepairRow(list, row);
            continue;
        }
        row.content = Fmt("管理番号[%hu]に追加登録", n);
        AddRepairRow(list, row);
        // The number a folder's name carries may still have its slot.
        TCLB slot = FindSlotOfNumber(*this, n);
        if (!CompleteSlot(slot)) slot = PlaceBinder(*this, folder, n, ci, li, bi, "", false);
        row.content = CompleteSlot(slot) ? Fmt("追加登録した管理番号[%hu]をｷｬﾋﾞﾈｯﾄ[%02u-%02u-%02u]に登録", n,
                                               slot.cabinet, slot.rack, slot.binder)
                                         : Fmt("追加登録した管理番号[%hu]のｷｬﾋﾞﾈｯﾄ登録に失敗", n);
        AddRepairRow(list, row);
    }
}

bool TRepairOutCabinet::Check(TRepairListView& list) {
    // The passes run in this order and OR their findings into errorCategories. Repair chooses its
    // steps from those bits, and checkDone marks a finished check.
    BeginCheck(list);
    CheckClbFiles(*this, list);
    CheckManagedBinders(list, 0);
    CheckBinderFolders(list);
    CheckClbCrossLinks(*this, list, Numbers(), 0, false);
    checkDone = 1;
    return true;
}

bool TRepairOutCabinet::Repair(TRepairListView& list) {
    if (!BeginRepair(list)) return false;
    // Cross-links are handled first. Mode 1 deletes the extra slots, then the bits are cleared and
    // mode 0 runs again, so any cross-link still present sets its bit anew. CrossLinksRepaired
    // decides from that whether the repair goes on.
    if (errorCategories & (ErrPathCrossLink | ErrClbCrossLink)) {
        CheckClbCrossLinks(*this, list, Numbers(), 1, false);
        errorCategories &= ~(ErrPathCrossLink | ErrClbCrossLink);
        CheckClbCrossLinks(*this, list, Numbers(), 0, false);
        if (!CrossLinksRepaired(list)) return false;
    }
    // Numbers whose folder is missing are freed, and Binder.DFF is written at once.
    if ((errorCategories & ErrManagement) && (errorCategories & ErrMissingBinder)) {
        CheckManagedBinders(list, 2);
        WriteManagementFile();
    }
    // With CLB errors, stale slots are cleared and cabinets and racks repaired before the folders
    // are registered again. With only unmanaged folders, registering them is enough.
    if (errorCategories & ErrClb) {
        CheckManagedBinders(list, 3);
        RepairCabinetsAndRacks(*this, list);
        ReregisterFolders(list);
    } else if (errorCategories & ErrUnmanagedFolder) {
        ReregisterFolders(list);
    }
    // Binder.DFF is written once more and the tree is refreshed, so the list reflects the repair.
    WriteManagementFile();
    RefreshTree();
    return true;
}
