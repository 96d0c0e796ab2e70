// The message of a setting the host INI or a profile file refused. It names
// the setting so the user can tell which choice did not stick; what follows
// (stopping, going on) is the caller's.
#include "notefw/settings.h"

#include <string>

#include "owl/window.h"
#include "panelbase.h"
#include "win/user.h"

bool SettingStored(owl::TWindow* owner, bool written, const char* section, const char* key,
                   const char* file) {
    if (written) return true;
    std::string text = "設定を保存できませんでした。\n\n";
    if (file && *file) text += std::string(file) + "\n";
    text += "[" + std::string(section ? section : "") + "]";
    if (key && *key) text += std::string(" ") + key;
    DLGX_MESSAGEBOX(owner ? owner->GetHandle() : nullptr, text.c_str(), "設定の保存",
                    MB_OK | MB_ICONEXCLAMATION);
    return false;
}
