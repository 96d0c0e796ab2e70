// The repair model of the binder repair tool: the abstract data object TRepair
// (one loaded set of management data, its private working copy, its CLB tree
// and the error categories of the last check), the result rows, and the
// routines both data kinds share. Saving back and the logs are not here.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bindervault/bindervault_mgmt.h"
#include "win/types.h"

class DB_RFAF;

// Where the data object puts its rows: the dialog binds it to its list
// control; tests and the host program record the rows. AppendRow inserts a row
// at the end, selects it and scrolls it into view.
class TRepairListView {
public:
    virtual ~TRepairListView() = default;
    virtual void Clear() = 0;
    virtual void Presize(int rows) {}
    virtual int RowCount() const = 0;
    virtual void AppendRow(const std::vector<std::string>& cells) = 0;
    // The status line of the dialog.
    virtual void ShowStatus(const std::string& text) {}
    // A message box on the list's parent window; returns the button.
    virtual int Message(const std::string& text, const std::string& caption, unsigned flags) = 0;
};

// A list view that keeps what it was given (tests, the host program's output).
class TRowRecorder : public TRepairListView {
public:
    struct Box {
        std::string text, caption;
        unsigned flags = 0;
    };
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> statuses;
    std::vector<Box> boxes;
    int answer = 1;  // IDOK

    void Clear() override { rows.clear(); }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    void AppendRow(const std::vector<std::string>& cells) override { rows.push_back(cells); }
    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
    int Message(const std::string& text, const std::string& caption, unsigned flags) override {
        boxes.push_back({text, caption, flags});
        return answer;
    }
};

// Error category bits.
enum : uint32_t {
    ErrManagement = 0x001,
    ErrMissingBinder = 0x002,
    ErrUnmanagedFolder = 0x004,
    ErrPathCrossLink = 0x008,
    ErrClb = 0x010,
    ErrClbEntry = 0x020,
    ErrNoClbSlot = 0x040,
    ErrClbCrossLink = 0x080,
    ErrNetwork = 0x100,
};

struct tagErrorData {
    uint32_t kind = 0;
    std::string target;
    std::string content;
    std::string commission;
    std::string binderName;
    std::string folder;
    SYSTEMTIME folderTime{};
    std::string version;
};
struct TErrorData : tagErrorData {
    TErrorData() = default;
    ~TErrorData() = default;
};

struct tagRepairData {
    std::string target;
    std::string content;
};
struct TRepairData : tagRepairData {
    TRepairData() = default;
    ~TRepairData() = default;
};

class TRepair {
public:
    TRepair();
    virtual ~TRepair();
    TRepair(const TRepair&) = delete;
    TRepair& operator=(const TRepair&) = delete;

    virtual void ShowInfo(TRepairListView& list) = 0;
    virtual bool Check(TRepairListView& list) = 0;
    virtual bool Repair(TRepairListView& list) = 0;
    // The binder folder of a management number, never cut; false when the
    // data name none.
    virtual bool GetBinderDir(unsigned number, std::string& out) = 0;
    virtual std::string RepairNetwork(TRepairListView* parent) = 0;
    virtual bool SetDataPath(const std::string& path) = 0;

    // The fields the dialog and the save read.
    std::string dataFolder;
    std::string chosenPath;
    std::string tempRoot;
    std::string workFolder;
    std::string tempLogFolder;
    uint8_t smallData = 0;
    TreeCLB* tree = nullptr;
    uint32_t checkDone = 0;
    uint32_t errorCategories = 0;
    uint8_t showErrorRows = 1;
    uint8_t showRepairRows = 1;

    // Opens a fresh CLB tree on the working copy (after a load).
    void OpenTree();
    // The tree's size: cabinets, racks per cabinet, slots per rack.
    unsigned MaxCabinet() const { return smallData ? 1 : 32; }
    unsigned MaxRack() const { return smallData ? 1 : 12; }
    unsigned MaxSlot() const { return smallData ? 6 : 64; }

    // Why the last SetDataPath refused data it found (a folder the file system
    // cannot reach): the message the dialog shows in place of "no data";
    // empty when the path holds no data of the kind.
    std::string refusal;

    // Management files of the working copy that could not be read when it was
    // made: what happened to each, reported by every check until a repair.
    std::vector<std::string> verifyNotes;
    // The management file itself (Binder.DFF, binder.bnk) could not be read as
    // a file of its kind and was taken out of the working copy.
    bool managementUnreadable = false;
    // The files of the data folder as they were when the working copy was
    // made (relative name -> size and digest): the save compares against it
    // so that it removes only what the repair dropped and never writes over
    // a file that changed since.
    std::map<std::string, std::string> loadedFiles;
    // The same for the files the last save of this object wrote (empty before
    // a save): a file still as that save left it is this object's own too.
    std::map<std::string, std::string> savedFiles;

    void AddErrorRow(TRepairListView& list, const TErrorData& row);
    void AddRepairRow(TRepairListView& list, const TRepairData& row);
    // The check's row for managed binder `number` whose folder is gone; both
    // data kinds report it the same way.
    void ReportMissingBinder(TRepairListView& list, unsigned number, const std::string& folder);

protected:
    // Steps 1 and 3-6 of loading; `main` selects the data kind's test. The
    // chosen path is kept in its win::NormalizeFolder form.
    bool LoadPath(const std::string& given, bool main);
    void ClearPaths();
    void RemoveTempRoot();
    // After loading: every binder folder the checks will look at (those the
    // numbers name, those under the chosen path) must be reachable, or "cannot
    // be reached" would read as "missing". Otherwise the load is undone and
    // `refusal` names the folder and its length; false.
    bool AllFoldersReachable(const std::vector<unsigned>& numbers);
    // Common frames of check and repair.
    void BeginCheck(TRepairListView& list);
    bool BeginRepair(TRepairListView& list);
    void RefreshTree();
    // After the cross-link step's re-check: false, with the message, when
    // cross-links remain.
    bool CrossLinksRepaired(TRepairListView& list);
};

// ---- shared routines --------------------------------------------------------
bool CanRepair(const TRepair& data);
void FillFromFolder(TErrorData& row, const std::string& folder);
void SetNumberTarget(TErrorData& row, unsigned number);
void SetClbTarget(TErrorData& row, TCLB slot);
void SetRepairNumberTarget(TRepairData& row, unsigned number, const std::string* name);
void SetRepairClbTarget(TRepairData& row, TCLB slot);
std::string ErrorKindName(const TErrorData& row);
std::string RowDate(const TErrorData& row);
std::string FormatSlot(TCLB slot);

// Paths in Windows form: `name` inside `folder`, and what a path names now.
std::string In(const std::string& folder, const std::string& name);
bool IsDirectory(const std::string& path);
bool IsFile(const std::string& path);

bool IsBinderFolder(const std::string& folder);
// A binder item as text (at most size-1 bytes); empty when absent.
std::string BinderItem(const std::string& folder, unsigned item, int size);
std::string BinderNameOf(const std::string& folder);
bool GetEntryTime(const std::string& path, SYSTEMTIME& out);
unsigned CountBinderFolders(const TRepair& data);
// The binder folders directly under the chosen path, in listing order.
std::vector<std::string> BinderFolders(const std::string& chosen);
TCLB ParseClbFileName(const std::string& name);
// The last component of a registered folder path, joined to `parent`; false,
// with the path unchanged, when the path has no name after a separator.
bool RebasePath(std::string& path, const std::string& parent);
bool NameMatches(const std::string& binder, const std::string& tree);
bool CopyFolder(TRepair& data, const std::string& source, const std::string& target);
// Reads a fixed-record file whose records are `recordSize` bytes (the
// caller's record); a file of another record size reads without data.
bool ReadRecordFile(DB_RFAF& file, const std::string& name, unsigned short recordSize);
bool WriteRecordFile(DB_RFAF& file, const std::string& name);
void RebuildEmptyClb(DB_RFAF& file);
// `recordSize` is the record size of the management file's kind.
void VerifyWorkFiles(TRepair& data, const std::string& managementFile, unsigned short recordSize);
// What a file holds now, for comparing with TRepair::loadedFiles: its size and
// a digest of its bytes; empty when it cannot be read.
std::string FileStamp(const std::string& path);
// The stamps of every file below a folder, keyed by the relative name in
// upper case ("SUB\NAME").
std::map<std::string, std::string> FileStamps(const std::string& folder);
TCLB FindSlotOfNumber(TRepair& data, unsigned number);
TCLB FindOwnSlot(TRepair& data, unsigned number);
TCLB FindRepairSlot(TRepair& data, INFO_C& cabinet, INFO_L& rack, INFO_B& binder);
void RepairCabinetsAndRacks(TRepair& data, TRepairListView& list);
bool SameSlot(TCLB a, TCLB b);
bool CompleteSlot(TCLB s);
// The CLB files of the working copy matching clb_*.dff, in listing order.
std::vector<std::string> ClbFiles(const TRepair& data);
// Reports a non-empty CLB file without rack information (the first check pass
// of both kinds); sets ErrClb for each.
void CheckClbFiles(TRepair& data, TRepairListView& list);
// Slots of the tree in walking order: cabinets and racks with information
// (small data: cabinet 1, rack 1 without), slots with binder information.
struct WalkSlot {
    TCLB slot;
    INFO_C cabinet;
    INFO_L rack;
    INFO_B binder;
};
std::vector<WalkSlot> WalkTree(TRepair& data);

// Small text helpers of the passes: a format with up to four unsigned
// numbers, a name field of an information record read and written without
// splitting a character.
std::string Fmt(const char* fmt, unsigned a, unsigned b = 0, unsigned c = 0, unsigned d = 0);
std::string InfoName(const char* field, size_t size);
void SetInfoName(char* field, size_t size, const std::string& text);

// Error kinds.
enum : uint32_t {
    KindFile = 1,
    KindManaged = 2,
    KindFolder = 3,
    KindCross = 4,
    KindServer = 5,
    KindClient = 6
};

// The stop icon of a message box.
constexpr unsigned kMbIconStop = 0x10;
