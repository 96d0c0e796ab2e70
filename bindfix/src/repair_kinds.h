// The two kinds of repair data: an external-storage cabinet (TRepairOutCabinet,
// numbers in Binder.DFF, folders B_nnnnn) and an installation's main data
// (TRepairMainData, numbers in the binder bank, network checks for the host's
// own data). Loading through LoadRepairData opens the CLB tree as well.
#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "netlock/netlock.h"
#include "recstore/recstore.h"
#include "repair.h"

// A record of Binder.DFF: the 32-bit value a number is registered with.
constexpr unsigned short kNumberRecordSize = sizeof(uint32_t);

class TRepairOutCabinet : public TRepair {
public:
    TRepairOutCabinet();
    ~TRepairOutCabinet() override;

    void ShowInfo(TRepairListView& list) override;
    bool Check(TRepairListView& list) override;
    bool Repair(TRepairListView& list) override;
    bool GetBinderDir(unsigned number, std::string& out) override;
    std::string RepairNetwork(TRepairListView* parent) override;
    bool SetDataPath(const std::string& path) override;

    unsigned short AllocateNumber();
    void FreeNumber(unsigned short number);
    bool WriteManagementFile();

    DB_RFAF managementFile;

private:
    bool InUse(unsigned n) const;
    std::vector<unsigned> Numbers() const;
    unsigned FolderNumber(const std::string& folder);
    unsigned RegisterFolderNumber(const std::string& folder);
    void CheckManagedBinders(TRepairListView& list, int mode);
    void CheckBinderFolders(TRepairListView& list);
    void ReregisterFolders(TRepairListView& list);
};

class TRepairMainData : public TRepair {
public:
    TRepairMainData();
    ~TRepairMainData() override;

    void ShowInfo(TRepairListView& list) override;
    bool Check(TRepairListView& list) override;
    bool Repair(TRepairListView& list) override;
    bool GetBinderDir(unsigned number, std::string& out) override;
    std::string RepairNetwork(TRepairListView* parent) override;
    bool SetDataPath(const std::string& path) override;

    void ReopenBank();
    bool ReleaseNetworkEntry(unsigned number);
    bool RemoveBinder(unsigned number);
    unsigned short RegisterFolder(const std::string& folder);

    TLanChecker lanChecker;
    uint8_t live = 0;
    TBinderBank* bank = nullptr;

private:
    std::vector<unsigned> Numbers() const;
    bool IsNumber(unsigned n) const;
    // Each binder folder's first management number, keyed by the folder's
    // win::PathKey; a pass builds it once and looks every folder up in it.
    using FolderIndex = std::unordered_map<std::string, unsigned>;
    FolderIndex FolderNumbers();
    static unsigned FolderNumber(const FolderIndex& index, const std::string& folder);
    void CheckManagementFiles(TRepairListView& list, int mode);
    void CheckManagedBinders(TRepairListView& list, int mode);
    void CheckBinderFolders(TRepairListView& list);
    void CheckPathCrossLinks(TRepairListView& list, int mode);
    void CheckNetwork(TRepairListView& list, int mode);
    void ReregisterFolders(TRepairListView& list);
};

// Sets the path of a data object and opens a fresh CLB tree on its working
// copy; false when the path holds no data of the object's kind.
bool LoadRepairData(TRepair* data, const std::string& path);

// Shared by both kinds: the CLB cross-link pass (mode 0 checks, mode 1
// repairs); `main` selects main data's row texts and writing rules.
void CheckClbCrossLinks(TRepair& data, TRepairListView& list, const std::vector<unsigned>& numbers, int mode,
                        bool main);
// The second part of the managed-binder pass: CLB slots whose folder is
// missing or whose binder has another name (mode 0 checks, mode 3 repairs).
void CheckClbEntries(TRepair& data, TRepairListView& list, int mode, bool main);
// The management list: rows of the managed numbers, then slots of the tree
// that hold no managed number.
void ShowInfoRows(TRepair& data, TRepairListView& list, const std::vector<unsigned>& numbers,
                  const std::function<bool(unsigned)>& managed, const std::function<int(unsigned)>& locks,
                  bool main);
// Places the binder of `folder` under number n: names from its items 4, 5
// and 1 (item 1 cut to 36 bytes and `suffix` added when there is a suffix),
// a slot from FindRepairSlot (with `retry`, again without the cabinet name,
// then without the rack name too), the records written there. The slot, or
// zeros when there is none; the records hold the names used.
TCLB PlaceBinder(TRepair& data, const std::string& folder, unsigned n, INFO_C& ci, INFO_L& li, INFO_B& bi,
                 const std::string& suffix, bool retry);
// The host's own main-data folder (XS_GETPATH id 30) read whole; empty when
// the host has none.
std::string HostMainDataFolder();
std::string RuleLine();
std::string LogTimeStamp();
