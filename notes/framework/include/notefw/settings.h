// Settings a note writes into the host INI or a profile file of its own. A
// refused write the user caused is shown, never passed over as success: where
// a later step or a started program reads the value back, the caller stops
// after the message; where only a preference is lost, the note says so once
// (TNote::PreferenceNotStored).
#pragma once

namespace owl {
class TWindow;
}

// Returns `written`. When it is false, first shows "設定を保存できませんでした。"
// with the setting (the file, unless it is the host INI, then "[section] key";
// caption "設定の保存", exclamation icon, OK) owned by `owner`.
bool SettingStored(owl::TWindow* owner, bool written, const char* section, const char* key,
                   const char* file = nullptr);
