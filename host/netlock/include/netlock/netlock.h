// The network binder-use checker as the repair tool uses it: a table of the
// binders held over the network and the server's messages. There is no server
// here: the table and messages come from a script that tests (or the host
// program) set, and releases are applied back to that script.
#pragma once
#include <string>
#include <vector>

#include "win/types.h"

struct LONGNO__;

// What the network "server" holds: entries (binder number, client name) and
// the messages the next check produces, each with its code.
struct LanEntry {
    unsigned number = 0;
    std::string name;
};
struct LanMessage {
    std::string text;
    int code = 0;
};
struct LanScript {
    bool reachable = true;  // false: the checker gets no data
    std::vector<LanEntry> entries;
    std::vector<LanMessage> messages;  // produced by StartCheck
    bool free_fails = false;           // DoFree reports failure
};

class TLanChecker {
public:
    // Read directly by callers, in this order.
    WORD hasData = 0;
    int entryCount = 0;
    int msgCount = 0;
    int mark = -1;  // first message of the latest release; negative when none

    TLanChecker() = default;
    void StartCheck();
    std::string GetMsg(int k, int* code) const;
    bool IsErrMsgCode(int code) const;
    int GetIndex(const LONGNO__* number) const;
    unsigned GetBinderNo(int e) const;
    std::string GetName(int e) const;
    bool GetFreeFlg(int e) const;
    void SetFreeFlg(int e, bool flag);
    // Releases the marked entries on the server and adds its messages from the
    // mark on; false when the server refused.
    bool DoFree();

    // The server's state for the process (tests and the host program).
    static void SetScript(const LanScript& script);
    static const LanScript& Script();
    // Message codes from this one on are errors.
    static constexpr int kErrorCode = 100;

private:
    struct Entry {
        LanEntry entry;
        bool free = false;
    };
    std::vector<Entry> table_;
    std::vector<LanMessage> messages_;
};
