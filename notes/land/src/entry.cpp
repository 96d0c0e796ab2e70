// The module entry the host calls to open the land note: the note id, the
// binder's land data version (item 210) and the construction with the
// binder's conditions handed to the condition library. Nothing thrown inside
// crosses the export: a failure there means the note was not opened.
#include <cstdio>
#include <exception>

#include "notefw/launch.h"
#include "binderdata.h"
#include "bindervault.h"
#include "computeprefs.h"
#include "hostenv/hostenv.h"
#include "landnote/tochinote.h"
#include "panelbase.h"
#include "win/winapi.h"

namespace {

constexpr int kLandNote = 16;
constexpr DWORD kVersionItem = 210;
constexpr DWORD kVersionText = 3;
constexpr DWORD kReadableVersion = 1;

}  // namespace

bool CheckBinderVersion(owl::TWindow* parent) {
    // The binder folder read whole: a long folder is never opened cut.
    const std::string folder = HostFolder(XS_PATH_BINDER);
    TBinderObj binder;
    binder.Open(folder.c_str());
    bool accepted = true;
    const DWORD version = binder.GetDWord(kVersionItem);
    if (version == 0) {
        binder.PutDWord(kVersionItem, kReadableVersion);
    } else if (version > kReadableVersion) {
        char title[80] = {};
        XS_GETKARVOTITLE(title, sizeof title);
        char text[80] = {};
        binder.GetData(kVersionText, text, sizeof text);
        char message[160];
        std::snprintf(message, sizeof message, "ﾊﾞｰｼﾞｮﾝ[%s]\nのデータはロードできません。", text);
        DLGX_MESSAGEBOX(parent ? parent->GetHandle() : nullptr, message, title, 0x10);
        accepted = false;
    }
    binder.Close();
    return accepted;
}

TochiNote* CreateTochiNote(owl::TWindow* parent) {
    XS_KarvoData host;
    if (TBCooNs* bd = host.GetBCooNs()) SETJYOUKENPTR(bd->jyouken);
    return new TochiNote(parent);
}

extern "C" owl::TWindow* CREATEKARVOCHILD(int noteId, owl::TWindow* parent) {
    if (noteId != kLandNote) return nullptr;
    try {
        if (!CheckBinderVersion(parent)) return nullptr;
        return CreateTochiNote(parent);
    } catch (const std::exception&) {
        return nullptr;
    }
}
