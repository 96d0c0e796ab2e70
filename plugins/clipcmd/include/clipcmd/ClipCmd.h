// ClipCmd, the clipboard command plug-in: copy selected elements or an area to
// the clipboard as an enhanced metafile, paste the clipboard's metafile as an
// image element, convert such an image back into drawing elements and list its
// records. The pieces the commands share are declared here for the tests.
#pragma once
#include <cstdint>
#include <string>

#include "cmdcursor/cmdinf.h"
#include "emfconv/TEmfConv.h"

// The search switches of command 1, kept in CLIPCMD.DIZ as three
// little-endian 32-bit integers A, B, C (12 bytes).
struct ClipSearchSettings {
    int32_t A = 1;    // element switch: 0 or 1
    int32_t B = 0;    // block mode: 0, 16, 32 or 64
    int32_t C = 256;  // 0 or 256
    uint16_t Mode() const { return static_cast<uint16_t>(A | B | C); }
    bool Valid() const;
};
// The settings file: the CAD data folder ([Path] CadData) and "\CLIPCMD.DIZ".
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

// The paste edit bar's model: scale, DX and DY of the pasted picture. The
// caller's size (width, height in drawing units) changes as the user enters
// values; each entry is taken over when its edit loses the focus.
class TEditBar {
public:
    enum { IDC_SCALE = 201, IDC_DX = 202, IDC_DY = 203 };
    TEditBar(XPSW* page, GCSR* cursor, PT* size) : page(page), cursor(cursor), size(size) {}
    // Starting size = the current size; the edits show 1.00, width, height.
    void SetupWindow();
    // The text of an edit as the user left it (EN_KILLFOCUS).
    void KillFocus(int id, const char* text);
    const std::string& Text(int id) const { return text_[id - IDC_SCALE]; }
    void CloseWindow() { active = 0; }

    XPSW* page;
    GCSR* cursor;
    PT* size;
    PT start;
    int active = 1;

private:
    void Show(double scale);
    double scale_ = 1.0;
    std::string text_[3];
};

// A name taken from a drawing for a file in the image folder: a bare name,
// no folder separators, drive colon or "..".
bool IsBareImageName(const char* name);

// What CMDENTRY of the module does: runs function 1-5; always 1.
int ClipCmdEntry(CMDINF* inf);
