// The land note's condition saver: beside the calculation conditions it keeps
// the binder's point input mode, so a new binder starts in the mode last saved
// with the default conditions.
#include <cstdio>
#include <cstdlib>

#include "binderdata.h"
#include "landnote/sketch.h"
#include "landnote/tochinote.h"
#include "notefw/settings.h"
#include "partmenus.h"

namespace {
constexpr const char* kItem = "Input";
constexpr const char* kKey = "IsNoMode";
constexpr int kTextSize = 80;
}  // namespace

TochiSaveDiz::TochiSaveDiz(TBCooNs* binder, TochiNote* note)
    : TSaveJyouken(binder ? binder->jyouken : nullptr, 0), binder_(binder), note_(note) {}

void TochiSaveDiz::SaveHook(unsigned flags) {
    if (!(flags & JK_ADD) || !binder_) return;
    char text[kTextSize];
    std::snprintf(text, sizeof text, "%d", XCooWins(binder_).IsInputModeNo() ? 1 : 0);
    // A load would otherwise bring back an input mode saved earlier.
    SettingStored(note_, SaveAdd(kItem, kKey, text), kItem, kKey, FilePath().c_str());
}

void TochiSaveDiz::LoadHook(unsigned flags) {
    if (!(flags & JK_ADD) || !binder_) return;
    char text[kTextSize];
    // A set saved without the item leaves the binder's mode as it is.
    if (!LoadAdd(kItem, kKey, text, sizeof text)) return;
    XCooWins(binder_).SetInputMode(std::atoi(text));
    // The sketch shows point numbers or names as the binder's mode says.
    if (!note_) return;
    note_->ShowSketch();
    if (note_->Sketch) note_->Sketch->SetZhyMode(XCooWins(binder_).IsInputModeNo() ? 0 : 1);
}
