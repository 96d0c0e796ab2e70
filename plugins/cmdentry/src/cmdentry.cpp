// The entry protocol shared by the command plug-ins. The caption of a
// multi-command plug-in sticks: it is the last command run since loading, so a
// later unknown function number shows its message under that caption.
#include "cmdentry/cmdentry.h"

#include "panelbase.h"

namespace {

constexpr unsigned kStopIcon = 0x10;  // MB_ICONSTOP with the OK button

TPswMBWindow* Bar(XPSW* page) { return page ? page->MBWindow() : nullptr; }

}  // namespace

int CmdEntrySingle(CMDINF* inf, void (*command)(CMDINF*)) {
    if (!inf || !inf->zumen) return 1;
    if (XPSW* page = inf->zumen->GetXPSW()) page->PageLock(0);
    if (inf->fn != 0) return 1;
    try {
        if (command) command(inf);
    } catch (...) {
        // a command reports its own failures; nothing may cross the entry
    }
    return 1;
}

int TCmdDispatcher::Enter(CMDINF* inf, const CmdFunction* table, size_t count, void (*begin)(), void (*end)()) {
    if (!inf || !inf->zumen) return 1;
    refs_ = CmdRefs{inf, inf->zumen->GetXPSW(), inf->zumen->GetDEM(), inf->zumen->GetDEMDRW(), inf->cursor};
    try {
        if (refs_.dem && refs_.dem->link) refs_.dem->link->sw = 0;
        if (begin) begin();
        if (TPswMBWindow* bar = Bar(refs_.page)) bar->PushMsg();
        const CmdFunction* found = nullptr;
        for (size_t i = 0; i < count && !found; ++i)
            if (table[i].fn == inf->fn) found = &table[i];
        if (found) {
            caption_ = found->caption;
            if (found->run) found->run();
        } else {
            Message("有効なコマンドが選択されていません。", kStopIcon);
        }
    } catch (...) {
        // a command reports its own failures; the entry still closes the call
    }
    if (TPswMBWindow* bar = Bar(refs_.page)) bar->PopMsg();
    if (refs_.dem && refs_.dem->link) refs_.dem->link->sw = 0xFFFF;
    if (end) end();
    return 1;
}

int TCmdDispatcher::Message(const char* text, unsigned flags) {
    // The page window owns the box: the window that shows it, its parent
    // (the page window has no window handle of its own).
    owl::TWindow* owner = refs_.page ? refs_.page->Parent() : nullptr;
    return DLGX_MESSAGEBOX(owner ? owner->GetHandle() : nullptr, text, caption_.c_str(), flags);
}
