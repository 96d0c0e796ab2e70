// The module entry the host calls to open the rights note: the note id, the
// binder's rights data version (item 213) and the construction with the
// binder's conditions handed to the condition library. Nothing thrown inside
// crosses the export: a failure there means the note was not opened.
#include "binderdata.h"
#include "computeprefs.h"
#include "hostenv/hostenv.h"
#include "notefw/launch.h"
#include "notefw/notesetup.h"
#include "rightsnote/kenrinote.h"

namespace {

constexpr int kRightsNote = 19;
constexpr DWORD kVersionItem = 213;

}  // namespace

KenriNote* CreateKenriNote(owl::TWindow* parent) {
    if (TBCooNs* bd = XS_KarvoData().GetBCooNs()) SETJYOUKENPTR(bd->jyouken);
    return new KenriNote(parent);
}

extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent) {
    return CreateNoteChild(noteId, kRightsNote, [&]() -> owl::TWindow* {
        if (!CheckBinderDataVersion(parent, kVersionItem)) return nullptr;
        return CreateKenriNote(parent);
    });
}
