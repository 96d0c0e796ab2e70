// Dropped files: which windows accept them, the drops in flight and the
// user's drop played by the scripted user.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "win/hostroot.h"
#include "win/shellapi.h"

namespace {

struct Drop {
    std::vector<std::string> paths;
};

std::set<HWND>& Accepting() {
    static std::set<HWND> windows;
    return windows;
}

std::map<HDROP, std::unique_ptr<Drop>>& Drops() {
    static std::map<HDROP, std::unique_ptr<Drop>> drops;
    return drops;
}

Drop* Find(HDROP h) {
    auto it = Drops().find(h);
    return it == Drops().end() ? nullptr : it->second.get();
}

}  // namespace

void DragAcceptFiles(HWND h, BOOL accept) {
    if (accept)
        Accepting().insert(h);
    else
        Accepting().erase(h);
}

UINT DragQueryFile(HDROP drop, UINT index, LPSTR file, UINT size) {
    Drop* d = Find(drop);
    if (!d) return 0;
    if (index == 0xFFFFFFFFu) return static_cast<UINT>(d->paths.size());
    if (index >= d->paths.size()) return 0;
    const std::string& path = d->paths[index];
    if (!file) return static_cast<UINT>(path.size());
    if (size == 0 || path.size() >= size) {
        if (size) file[0] = '\0';
        return 0;
    }
    std::memcpy(file, path.c_str(), path.size() + 1);
    return static_cast<UINT>(path.size());
}

void DragFinish(HDROP drop) { Drops().erase(drop); }

namespace owl {

bool DropFiles(HWND target, const std::vector<std::string>& paths) {
    if (!::IsWindow(target) || !Accepting().count(target)) return false;
    // Files the user drops from a folder of this machine are reached by
    // their Linux paths, wherever the folder lies.
    for (const std::string& path : paths) win::AdoptFolderOf(path);
    auto d = std::make_unique<Drop>();
    d->paths = paths;
    HDROP h = reinterpret_cast<HDROP>(d.get());
    Drops()[h] = std::move(d);
    ::SendMessage(target, WM_DROPFILES, reinterpret_cast<WPARAM>(h), 0);
    return true;
}

int DropsOpen() { return static_cast<int>(Drops().size()); }

}  // namespace owl
