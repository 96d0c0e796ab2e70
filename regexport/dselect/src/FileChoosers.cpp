// The .zmd and .ini file choosers on the host's I_OpenFile: the key of the
// host INI gives the starting file and folder, and takes the chosen path only
// when the user confirms. The dialog itself is the host's (scripted here).
// A chosen path the host INI refuses, or one too long for the dialog's
// buffer, is said and answered as a cancel: the writers read the path from
// the key, and would write the previous file.
#include "FileChoosers.h"

#include <cstring>
#include <memory>
#include <string>

#include "DSelect.h"
#include "hostenv/hostenv.h"
#include "owl/window.h"
#include "panelbase.h"
#include "win/user.h"

namespace {

void CopyDir(char (&out)[260], const char* dir) {
    out[0] = '\0';
    if (dir && std::strlen(dir) < sizeof out) std::strcpy(out, dir);
}

// The common road: read the key, start in its folder, store on OK. A stored
// path too long for the dialog's buffer is not cut (a cut path names another
// file, which OK would store): the dialog then starts with no name.
int Choose(owl::TWindow* parent, bool save, bool zmd, const char* section, const char* key, const char* def) {
    char path[260] = {};
    const std::string stored = dselect::ReadHostValue(section, key, def);
    if (stored.size() < sizeof path) std::memcpy(path, stored.c_str(), stored.size() + 1);
    char folder[260] = {};
    if (path[0]) I_GETONLYPATH(folder, path);
    std::unique_ptr<I_OpenFile> chooser;
    if (zmd)
        chooser = std::make_unique<TOpenZMDFile>(folder);
    else
        chooser = std::make_unique<TOpenINIFile>(folder);
    const int ok = save ? chooser->GetSaveName(parent, path, sizeof path)
                        : chooser->GetOpenName(parent, path, sizeof path);
    chooser.reset();
    const HWND owner = parent ? parent->GetHandle() : nullptr;
    if (!ok) {
        // The dialog refuses a path too long for its buffer (it is never
        // cut): the user pressed OK, so the command says why it ends.
        if (::CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
            DLGX_MESSAGEBOX(
                owner,
                "選択したファイルのフルパスが長すぎます。\n\n259バイト以内のフルパスを指定してください。",
                "ファイルの選択", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (!XWRITEPRIVATEPROFILESTRING(section, key, path)) {
        const std::string text = std::string("選択したファイル名を保存できませんでした。\n\n") + path +
                                 "\n\n設定ファイルに書き込めないため処理を中止します。";
        DLGX_MESSAGEBOX(owner, text.c_str(), "ファイルの選択", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    return ok;
}

}  // namespace

TOpenZMDFile::TOpenZMDFile(const char* initDir) { CopyDir(initDir_, initDir); }
const char* TOpenZMDFile::Filter() {
    static const char filter[] = "Brenvik-Legalﾌｧｲﾙ (*.zmd)\0*.zmd\0すべてのﾌｧｲﾙ (*.*)\0*.*\0";
    return filter;
}
const char* TOpenZMDFile::DefExt() { return "zmd"; }
const char* TOpenZMDFile::InitDir() { return initDir_; }

TOpenINIFile::TOpenINIFile(const char* initDir) { CopyDir(initDir_, initDir); }
const char* TOpenINIFile::Filter() {
    static const char filter[] = "作成基本ﾌｧｲﾙ (*.ini)\0*.ini\0すべてのﾌｧｲﾙ (*.*)\0*.*\0";
    return filter;
}
const char* TOpenINIFile::DefExt() { return "ini"; }
const char* TOpenINIFile::InitDir() { return initDir_; }

int GetZmdOpenName(owl::TWindow* parent, char caseKind) {
    return Choose(parent, false, true, "LEGALFILE", dselect::LegalFileKey(caseKind), "C:\\ToukiDat.zmd");
}
int GetZmdSaveName(owl::TWindow* parent, char caseKind) {
    return Choose(parent, true, true, "LEGALFILE", dselect::LegalFileKey(caseKind), "");
}
int GetIniOpenName(owl::TWindow* parent) {
    return Choose(parent, false, false, "FUCYO", "FPATH", "C:\\import.ini");
}
int GetIniSaveName(owl::TWindow* parent) { return Choose(parent, true, false, "FUCYO", "FPATH", ""); }
