// The condition block's default values and the condition-set saver over the
// library's own conditions file: one section "SET<n>" per set with the
// block's values, and one section "SET<n>.<item>" per added item.
#include "condset.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "hostenv/control.h"
#include "hostenv/hostenv.h"
#include "win/files.h"
#include "win/profile.h"

TJyouken::TJyouken() = default;
TJyouken::~TJyouken() = default;

namespace {

// Example: set 5 gives "SET5" and AddSection(0, "Input") gives "SET0.Input", so added items of
// different sets never share a section, and none shares one with a set's block values.
std::string SetSection(int setNo) { return "SET" + std::to_string(setNo); }

std::string AddSection(int setNo, const char* item) { return SetSection(setNo) + "." + item; }

// A missing file reads as an empty profile so that the first Save creates it; any other load error
// fails Save and SaveAdd before they write, so a file that could not be read is never overwritten.
bool ReadFile(win::Profile& profile) {
    DWORD error = 0;
    if (profile.Load(win::MapPath(TSaveJyouken::FilePath()), &error)) return true;
    return error == ERROR_FILE_NOT_FOUND;  // no file yet: nothing stored
}

// The whole profile is written back: each save reads the entire file, changes it and writes all of
// it.
bool WriteFile(const win::Profile& profile) { return profile.Save(win::MapPath(TSaveJyouken::FilePath())); }

// A stored count of decimals: a whole number the rounding takes, else not used.
bool Decimals(const std::string& text, int& out) {
    // The same test as the dialog's Read: "3" gives 3, while "", "3x", "-1" and "9" are refused
    // and leave out unchanged.
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < 0 || v > JCHISEKI::MaxDecimals) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

TSaveJyouken::TSaveJyouken(TJyouken* conditions, int setNo) : conditions_(conditions), setNo_(setNo) {}
TSaveJyouken::~TSaveJyouken() = default;
void TSaveJyouken::SaveHook(unsigned) {}
void TSaveJyouken::LoadHook(unsigned) {}

// MapPath converts this Windows-form path when ReadFile, WriteFile, Load and LoadAdd open the
// file.
std::string TSaveJyouken::FilePath() { return hostenv::FolderPath(XS_PATH_MAINDATA) + "\\JYOUKEN.INI"; }

bool TSaveJyouken::Save(unsigned flags) {
    // Recorded before the file is touched, so a failed save still shows in the record.
    hostenv::RecordCall("TSaveJyouken::Save", {std::to_string(setNo_), std::to_string(flags)});
    win::Profile profile;
    if (!ReadFile(profile)) return false;
    const std::string section = SetSection(setNo_);
    // Written even with no block or without JK_CALC, so the section exists for Load's HasSection
    // check.
    profile.Set(section, "Stored", "1");
    if (conditions_ && (flags & JK_CALC)) {
        profile.Set(section, "Set", conditions_->set ? "1" : "0");
        profile.Set(section, "Number", std::to_string(conditions_->number));
        profile.Set(section, "AreaFine", std::to_string(conditions_->chiseki.FineDecimals));
        profile.Set(section, "AreaCoarse", std::to_string(conditions_->chiseki.CoarseDecimals));
    }
    // The hook runs only after the file is written, so SaveAdd calls made from a derived hook read
    // a file that already holds this set's section.
    if (!WriteFile(profile)) return false;
    SaveHook(flags);
    return true;
}

bool TSaveJyouken::Load(unsigned flags) {
    hostenv::RecordCall("TSaveJyouken::Load", {std::to_string(setNo_), std::to_string(flags)});
    win::Profile profile;
    DWORD error = 0;
    // Unlike ReadFile, a missing file is a failure here: nothing was stored, so nothing loads.
    if (!profile.Load(win::MapPath(FilePath()), &error)) return false;
    const std::string section = SetSection(setNo_);
    // Another set's section does not answer: with only "SET0" stored, a saver of set 5 returns
    // false here.
    if (!profile.HasSection(section)) return false;
    if (conditions_ && (flags & JK_CALC)) {
        // Each key is applied only when present; Set is true only for exactly "1", and a Number
        // that is not numeric reads as 0 through atoi.
        if (auto v = profile.Get(section, "Set")) conditions_->set = *v == "1";
        if (auto v = profile.Get(section, "Number")) conditions_->number = std::atoi(v->c_str());
        // A set stored before the rounding was kept leaves the block's rounding.
        int decimals = 0;
        // Decimals writes the shared variable only on success, so each count is checked on its own
        // and a refused one keeps the block's value.
        if (auto v = profile.Get(section, "AreaFine"); v && Decimals(*v, decimals))
            conditions_->chiseki.FineDecimals = decimals;
        if (auto v = profile.Get(section, "AreaCoarse"); v && Decimals(*v, decimals))
            conditions_->chiseki.CoarseDecimals = decimals;
    }
    // Runs with a null block or without JK_CALC too, so a derived loader reads its items whenever
    // the set's section exists.
    LoadHook(flags);
    return true;
}

// Null arguments, then a section, key or text the profile cannot hold, are refused before the file
// is read, so a refused item leaves the file as it was.
bool TSaveJyouken::SaveAdd(const char* item, const char* key, const char* text) {
    if (!item || !key || !text) return false;
    const std::string section = AddSection(setNo_, item);
    if (!win::Profile::IsStorableSection(section) || !win::Profile::IsStorableKey(key) ||
        !win::Profile::IsStorableText(text))
        return false;
    win::Profile profile;
    if (!ReadFile(profile)) return false;
    profile.Set(section, key, text);
    return WriteFile(profile);
}

bool TSaveJyouken::LoadAdd(const char* item, const char* key, char* text, int size) {
    // The text is emptied first whenever the buffer is usable, so every later false leaves an
    // empty string.
    if (!text || size <= 0) return false;
    text[0] = '\0';
    if (!item || !key) return false;
    win::Profile profile;
    // Any load failure, a missing file included, gives false with the emptied text.
    if (!profile.Load(win::MapPath(FilePath()))) return false;
    const auto value = profile.Get(AddSection(setNo_, item), key);
    // Room is needed for the terminator: a 9-character value needs size 10, and size 9 is refused
    // instead of cut.
    if (!value || value->size() >= static_cast<size_t>(size)) return false;
    // Copies size() + 1 bytes, the terminator included.
    std::memcpy(text, value->c_str(), value->size() + 1);
    return true;
}
