// The module entry the host calls to open the land note: the note id, the
// binder's land data version (item 210) and the construction with the
// binder's conditions handed to the condition library. Nothing thrown inside
// crosses the export: a failure there means the note was not opened.
#include "binderdata.h"
#include "bindervault.h"
#include "computeprefs.h"
#include "hostenv/hostenv.h"
#include "landnote/tochinote.h"
#include "notefw/launch.h"
#include "notefw/notesetup.h"
#include "panelbase.h"
#include "win/winapi.h"

namespace {

constexpr int kLandNote = 16;
constexpr DWORD kVersionItem = 210;

}  // namespace

bool CheckBinderVersion(owl::TWindow* parent) { return CheckBinderDataVersion(parent, kVersionItem); }

TochiNote* CreateTochiNote(owl::TWindow* parent) {
    XS_KarvoData host;
    if (TBCooNs* bd = host.GetBCooNs()) SETJYOUKENPTR(bd->jyouken);
    return new TochiNote(parent);
}

extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent) {
    return CreateNoteChild(noteId, kLandNote, [&]() -> owl::TWindow* {
        if (!CheckBinderVersion(parent)) return nullptr;
        return CreateTochiNote(parent);
    });
}
