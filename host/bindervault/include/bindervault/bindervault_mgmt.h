// The binder system's management side as the repair tool uses it: the CLB tree
// (cabinets, racks, binder slots) of a management folder, the binder bank
// (binder.bnk with its path list bndpath.lst) and WRITEBINDERPATH. The binder
// object itself (TBinderObj, a binder folder's items) is the binder stand-in's.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "win/types.h"

// A management number travels as a handle whose value is the number itself.
struct LONGNO__;
inline const LONGNO__* ToLongNo(unsigned number) {
    return reinterpret_cast<const LONGNO__*>(static_cast<uintptr_t>(number));
}
inline unsigned FromLongNo(const LONGNO__* no) {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(no));
}

struct TCLB {
    uint32_t cabinet = 0;
    uint32_t rack = 0;
    uint32_t binder = 0;
};

#pragma pack(push, 1)
struct INFO_C {  // cabinet information
    char name[41];
    char reserved[12];
};
struct INFO_L {  // rack information
    char name[41];
    char reserved[8];
};
struct INFO_B {  // binder information of a slot
    uint32_t number;
    char name[81];
    char reserved[213];
};
#pragma pack(pop)
static_assert(sizeof(INFO_C) == 53 && sizeof(INFO_L) == 49 && sizeof(INFO_B) == 298);

class TBinderBank;

// The CLB tree of the management files in one folder: cabinet and rack
// information from cl_list.dvf, binder slots from clb_CCRR.dff. Changes stay
// in memory until UpdateInfoEx writes them.
class TreeCLB {
public:
    TreeCLB(TBinderBank* bank, const char* folder);
    ~TreeCLB();
    TreeCLB(const TreeCLB&) = delete;
    TreeCLB& operator=(const TreeCLB&) = delete;

    int GetInfo(TCLB slot, INFO_C* info);
    int GetInfo(TCLB slot, INFO_L* info);
    int GetInfo(TCLB slot, INFO_B* info);
    void SetInfo(TCLB slot, INFO_C& info);
    void SetInfo(TCLB slot, INFO_L& info);
    void SetInfo(TCLB slot, INFO_B& info);
    // Removes the binder information of a slot; 0 when there was none.
    int Delete(TCLB slot);
    // Writes one cabinet's changes (and the cabinet and rack list); 0 on failure.
    int UpdateInfoEx(unsigned cabinet, int flags);
    // Writes every change; 0 on failure.
    int UpdateInfoEx(int flags);
    // The first slot (cabinet, rack, slot order) whose binder holds the number.
    TCLB SearchCLB_Ex(const LONGNO__* number, int flags);

    // Test hook: every Delete fails while set.
    static bool fail_deletes;

private:
    using Rack = std::pair<unsigned, unsigned>;
    struct ClbFile {
        std::map<unsigned, INFO_B> slots;
        std::string ext;
        bool exists = false;
    };
    bool WriteList();
    bool WriteCabinet(unsigned cabinet);

    std::string folder_;
    std::map<unsigned, INFO_C> cabinets_;
    std::map<Rack, INFO_L> racks_;
    std::map<Rack, ClbFile> files_;
    std::set<unsigned> dirty_;
    bool list_dirty_ = false;
};

// The binder bank of a management folder: which numbers are binders, their
// registered folder paths and their lock counts. Every change is written at
// once to binder.bnk and mirrored in bndpath.lst.
class TBinderBank {
public:
    explicit TBinderBank(const char* folder);
    ~TBinderBank();
    TBinderBank(const TBinderBank&) = delete;
    TBinderBank& operator=(const TBinderBank&) = delete;

    unsigned TopBinderNo();
    unsigned LastBinderNo();
    int IsBinder(unsigned number);
    // The registered path; 0 when the number is no binder or has no path.
    int GetPath(unsigned number, std::string& out);
    // Copies into out (size bytes); 0 when it does not fit.
    int GetPath(unsigned number, char* out, size_t size);
    int SetPath(unsigned number, int flags, const char* path);
    unsigned Append(int flags, const char* path);
    int Delete(unsigned number, int flags);
    int GetLockCnt(unsigned number);
    int Unlock(unsigned number, int flags);
    // Adds a lock (the host does this when a binder is opened over the network).
    int Lock(unsigned number);

    // The record size of binder.bnk and the longest path it holds.
    static constexpr unsigned short kRecordSize = 512;
    static constexpr size_t kMaxPath = kRecordSize - 9;

private:
    struct Entry {
        uint32_t locks = 0;
        std::string path;
    };
    bool Save();
    std::string folder_;
    std::map<unsigned, Entry> entries_;
};

// Writes (or, with a null path, removes) the entry of a number in the binder
// path list; false when the list cannot be written.
extern "C" BOOL WRITEBINDERPATH(const char* list_file, const char* path, unsigned number);
