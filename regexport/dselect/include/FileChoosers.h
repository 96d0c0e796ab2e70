// The registration-data (.zmd) and exchange INI (.ini) file choosers: open or
// save dialogs that start from, and on OK store, the last file of their kind in
// the host INI. They return only whether the user confirmed a file.
#pragma once

#include "baseutil.h"

class TOpenZMDFile : public I_OpenFile {
public:
    explicit TOpenZMDFile(const char* initDir);
    const char* Filter() override;
    const char* DefExt() override;
    const char* InitDir() override;

private:
    char initDir_[260] = {};
};

class TOpenINIFile : public I_OpenFile {
public:
    explicit TOpenINIFile(const char* initDir);
    const char* Filter() override;
    const char* DefExt() override;
    const char* InitDir() override;

private:
    char initDir_[260] = {};
};

// Non-zero when the user confirmed a file, 0 on cancel. The case kind picks
// the [LEGALFILE] key: 1 "T", 2 "F", 3 "K", any other "C". A chosen path that
// the host INI refuses to store is shown in a message box and gives 0, so the
// caller stops as on cancel and the key keeps the previous path.
int GetZmdOpenName(owl::TWindow* parent, char caseKind);
int GetZmdSaveName(owl::TWindow* parent, char caseKind);
// [FUCYO] FPATH.
int GetIniOpenName(owl::TWindow* parent);
int GetIniSaveName(owl::TWindow* parent);
