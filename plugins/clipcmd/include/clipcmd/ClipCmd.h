// ClipCmd, the clipboard command plug-in: copy selected elements or an area to
// the clipboard as an enhanced metafile, paste the clipboard's metafile as an
// image element, convert such an image back into drawing elements and list its
// records. The pieces the commands share are declared here for the tests.
#pragma once
#include <cstdint>
#include <string>

#include "baseutil.h"
#include "cmdcursor/cmdinf.h"
#include "emfconv/TEmfConv.h"
#include "panelbase.h"

// The search switches of command 1, kept in CLIPCMD.DIZ as three
// little-endian 32-bit integers A, B, C (12 bytes).
struct ClipSearchSettings {
    int32_t A = 1;    // element switch: 0 or 1
    int32_t B = 0;    // block mode: 0, 16, 32 or 64
    int32_t C = 256;  // 0 or 256
    uint16_t Mode() const { return static_cast<uint16_t>(A | B | C); }
    bool Valid() const;
};
// The settings file: the CAD data folder ([Path] CadData) and "\CLIPCMD.DIZ";
// "" when the folder is too long to be read whole (the file is then not used).
std::string ClipCmdDizPath();
// False (s untouched) when the file is missing, short or holds an invalid set.
bool LoadClipSearchSettings(ClipSearchSettings& s);
bool SaveClipSearchSettings(const ClipSearchSettings& s);
// Takes over the four switch states the message bar shows.
void TakeOverSwitches(ClipSearchSettings& s, const uint16_t sw[4]);

// The metafile object of one call: paints the selection's entries, or the
// copy block, into the recording.
class TEmfConvEx : public TEmfConv {
public:
    TEmfConvEx(XPSW* page, DEMDRW* painter) : TEmfConv(page, painter) {}
    void MakePaint(owl::TDC& dc, const owl::TRect& rect, DEMDRW* painter) override;

    GCSR_SRCHTBL* selection = nullptr;
    uint16_t block = 0xFFFF;
};

// The paste edit bar (template "EditBar", window class "CLIPCMD::EDITBAR"):
// a captionless bar over the message bar with the edits scale (201), DX (202)
// and DY (203) of the picture being pasted. The caller's size (width, height
// in drawing units) changes as the user enters values; each entry is taken
// over when its edit loses the focus while the bar is active.
class TEditBar : public TDialogX {
public:
    enum { IDC_SCALE = 201, IDC_DX = 202, IDC_DY = 203 };
    TEditBar(owl::TWindow* parent, XPSW* page, GCSR* cursor, PT* size);
    ~TEditBar() override;
    const char* GetClassName() override { return "CLIPCMD::EDITBAR"; }
    // Clears the active flag, then closes the bar.
    void CloseWindow(int retVal = 0) override;
    LRESULT EvCommand(UINT id, HWND hwndCtl, UINT notifyCode) override;
    bool EvEraseBkgnd(HDC dc);
    // Takes over an entry as the bar does when the edit `id` loses the focus.
    void TakeOver(int id, const char* text);
    // The text an edit shows.
    std::string Text(int id) const;

    XPSW* page;
    GCSR* cursor;
    PT* size;
    PT start;
    int active = 1;

protected:
    // The dialog's set-up, the edits' key procedure, the bar over the message
    // bar's client area, 1.00 / width / height, the focus on the scale.
    void SetupWindow() override;
    // Gives the edits their own window procedure back.
    void CleanupWindow() override;

private:
    void ShowValues(double scale);
    void Tell(UINT msg);
    double scale_ = 1.0;
    DECLARE_RESPONSE_TABLE(TEditBar);
};

// The save-file chooser of the copy commands: metafile filter, extension
// "emf", the proposed name's folder as the starting folder.
class TSaveMetaFile : public I_OpenFile {
public:
    explicit TSaveMetaFile(const char* proposed);
    DWORD OpenFlags() override { return 0x81C2C; }
    DWORD SaveFlags() override { return 0x8242E; }
    const char* Filter() override;
    const char* DefExt() override { return "emf"; }
    const char* InitDir() override { return dir_.c_str(); }

private:
    std::string dir_;
};

// A name taken from a drawing for a file in the image folder: a bare name,
// no folder separators, drive colon or "..".
bool IsBareImageName(const char* name);

// What CMDENTRY of the module does: runs function 1-5; always 1.
int ClipCmdEntry(CMDINF* inf);
