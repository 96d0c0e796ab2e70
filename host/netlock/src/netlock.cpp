// The scripted network checker: StartCheck copies the script's table and
// messages, DoFree removes the released entries from the script and reports
// each release as a message. Nothing goes over a network.
#include "netlock/netlock.h"

#include <cstdint>
#include <cstdio>

namespace {
// One script serves every checker in the process: SetScript replaces it, StartCheck copies from it
// and DoFree erases entries from it.
LanScript& Server() {
    static LanScript script;
    return script;
}
}  // namespace

void TLanChecker::SetScript(const LanScript& script) { Server() = script; }
const LanScript& TLanChecker::Script() { return Server(); }

// Clears the previous check first, so a checker shows only the script as it stands now; an
// unreachable script leaves hasData 0, no entries and one error-coded message.
void TLanChecker::StartCheck() {
    table_.clear();
    messages_.clear();
    hasData = 0;
    entryCount = msgCount = 0;
    mark = -1;
    const LanScript& s = Server();
    if (!s.reachable) {
        messages_.push_back({"ネットワークサーバーに接続できません", kErrorCode});
        msgCount = 1;
        return;
    }
    for (const auto& e : s.entries) table_.push_back({e, false});
    messages_ = s.messages;
    hasData = 1;
    entryCount = static_cast<int>(table_.size());
    msgCount = static_cast<int>(messages_.size());
}

std::string TLanChecker::GetMsg(int k, int* code) const {
    if (k < 0 || k >= static_cast<int>(messages_.size())) {
        if (code) *code = 0;
        return {};
    }
    if (code) *code = messages_[static_cast<size_t>(k)].code;
    return messages_[static_cast<size_t>(k)].text;
}

bool TLanChecker::IsErrMsgCode(int code) const { return code >= kErrorCode; }

// The pointer's own value is the binder number sought, cut to unsigned: (const LONGNO__*)42 finds
// the first entry numbered 42; -1 when none.
int TLanChecker::GetIndex(const LONGNO__* number) const {
    unsigned n = static_cast<unsigned>(reinterpret_cast<uintptr_t>(number));
    for (size_t i = 0; i < table_.size(); ++i)
        if (table_[i].entry.number == n) return static_cast<int>(i);
    return -1;
}

unsigned TLanChecker::GetBinderNo(int e) const {
    return e >= 0 && e < static_cast<int>(table_.size()) ? table_[static_cast<size_t>(e)].entry.number : 0;
}

std::string TLanChecker::GetName(int e) const {
    return e >= 0 && e < static_cast<int>(table_.size()) ? table_[static_cast<size_t>(e)].entry.name
                                                         : std::string();
}

bool TLanChecker::GetFreeFlg(int e) const {
    return e >= 0 && e < static_cast<int>(table_.size()) && table_[static_cast<size_t>(e)].free;
}

void TLanChecker::SetFreeFlg(int e, bool flag) {
    if (e >= 0 && e < static_cast<int>(table_.size())) table_[static_cast<size_t>(e)].free = flag;
}

// mark is the message count before this release adds any, so messages mark to msgCount - 1 are
// this release's; it fails with one error message when the script says so or the last check got no
// data.
bool TLanChecker::DoFree() {
    mark = static_cast<int>(messages_.size());
    LanScript& s = Server();
    if (s.free_fails || !hasData) {
        messages_.push_back({"ネットワーク接続の解除に失敗しました", kErrorCode});
        msgCount = static_cast<int>(messages_.size());
        return false;
    }
    for (const auto& t : table_) {
        if (!t.free) continue;
        // Erases from the script only the first entry with the same number and name; the checker's
        // own table and entryCount stay unchanged.
        for (auto it = s.entries.begin(); it != s.entries.end(); ++it) {
            if (it->number == t.entry.number && it->name == t.entry.name) {
                s.entries.erase(it);
                break;
            }
        }
        // Each marked entry gets a message even if the script no longer held it; the number is
        // padded to five digits, so 42 shows as B00042.
        char buf[160];
        std::snprintf(buf, sizeof buf, "B%05u (%s) の接続を解除しました", t.entry.number,
                      t.entry.name.c_str());
        messages_.push_back({buf, 0});
    }
    msgCount = static_cast<int>(messages_.size());
    return true;
}
