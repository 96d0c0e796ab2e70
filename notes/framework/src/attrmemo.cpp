// The memo pane: loading, making, drawing on and storing the memo picture of
// the binder, the change check before an image is dropped, the dropped files
// and the new-image dialog.
#include "notefw/attrmemo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "gdi/dib.h"
#include "hostenv/hostenv.h"
#include "notefw/delpartdlg.h"
#include "owl/module.h"
#include "win/commdlg.h"
#include "win/files.h"
#include "win/paths.h"
#include "win/user.h"
#include "win/winapi.h"

namespace {

// The control id the pane is created with in the constructor.
constexpr int kPaneId = 101;
constexpr int kBinderFieldSize = 128;  // the host's [PATH] Binder field
// Largest width or height NewDib accepts; together with MemoMaxPixels it bounds an image before
// any allocation is tried, so 8192 x 8192 passes only if MemoMaxPixels allows 67,108,864 pixels.
constexpr int kMaxSide = 8192;
// Title given to the binder's memo picture when SetupWindow loads it.
constexpr const char* kMemoTitle = "簡易図メモ画像";
// Title of an image made by NewDib, which has no file name yet.
constexpr const char* kUntitled = "(無題)";
constexpr const char* kFilter = "ﾋﾞｯﾄﾏｯﾌﾟﾌｧｲﾙ (*.BMP)|*.bmp|";

// The colours of a new image's first sixteen entries.
constexpr BYTE kColours[16][3] = {
    {0, 0, 0},     {255, 255, 255}, {127, 127, 127}, {192, 192, 192}, {127, 0, 0}, {0, 127, 0},
    {127, 127, 0}, {0, 0, 127},     {127, 0, 127},   {0, 127, 127},   {255, 0, 0}, {0, 255, 0},
    {255, 255, 0}, {0, 0, 255},     {255, 0, 255},   {0, 255, 255},
};

// The dialog template of the new-image settings and the tools' cursors.
const owl::TResources kResources("NoteFw", [](owl::TResources& r) {
    // The template is registered under the name the TDibAttrDialog constructor asks for, so the
    // two names must stay the same.
    owl::TDialogTemplate t;
    t.name = "IDD_DIBATTR";
    t.caption = "新規画像";
    t.w = owl::DlgUnitsX(160);
    t.h = owl::DlgUnitsY(96);
    // Edits 102 and 103 hold the width and height and radio buttons 104 to 106 the colour count;
    // SetupWindow, CmOk and the dialog's response table use these same ids.
    t.controls = {
        {owl::TCtlKind::Static, -1, "幅", owl::DlgUnitsX(8), owl::DlgUnitsY(10), owl::DlgUnitsX(30),
         owl::DlgUnitsY(10)},
        {owl::TCtlKind::Edit, 102, "", owl::DlgUnitsX(40), owl::DlgUnitsY(8), owl::DlgUnitsX(40),
         owl::DlgUnitsY(12), WS_TABSTOP},
        {owl::TCtlKind::Static, -1, "高さ", owl::DlgUnitsX(8), owl::DlgUnitsY(26), owl::DlgUnitsX(30),
         owl::DlgUnitsY(10)},
        {owl::TCtlKind::Edit, 103, "", owl::DlgUnitsX(40), owl::DlgUnitsY(24), owl::DlgUnitsX(40),
         owl::DlgUnitsY(12), WS_TABSTOP},
        {owl::TCtlKind::GroupBox, -1, "色数", owl::DlgUnitsX(90), owl::DlgUnitsY(4), owl::DlgUnitsX(62),
         owl::DlgUnitsY(52)},
        {owl::TCtlKind::RadioButton, 104, "2 色", owl::DlgUnitsX(96), owl::DlgUnitsY(16), owl::DlgUnitsX(50),
         owl::DlgUnitsY(10), WS_TABSTOP | WS_GROUP},
        {owl::TCtlKind::RadioButton, 105, "16 色", owl::DlgUnitsX(96), owl::DlgUnitsY(28), owl::DlgUnitsX(50),
         owl::DlgUnitsY(10)},
        {owl::TCtlKind::RadioButton, 106, "256 色", owl::DlgUnitsX(96), owl::DlgUnitsY(40),
         owl::DlgUnitsX(50), owl::DlgUnitsY(10)},
        {owl::TCtlKind::DefButton, IDOK, "OK", owl::DlgUnitsX(30), owl::DlgUnitsY(70), owl::DlgUnitsX(44),
         owl::DlgUnitsY(16), WS_TABSTOP},
        {owl::TCtlKind::Button, IDCANCEL, "ｷｬﾝｾﾙ", owl::DlgUnitsX(86), owl::DlgUnitsY(70), owl::DlgUnitsX(44),
         owl::DlgUnitsY(16), WS_TABSTOP},
    };
    r.Dialog(t);
    // One cursor per tool, in the order of Tools; ShowToolCursor loads MEMO_TOOL_FIRST plus the
    // tool's index, so this range and the constructor's order must agree.
    for (int id = MEMO_TOOL_FIRST; id < MEMO_TOOL_FIRST + TAttrMemo::ToolCount; ++id) r.Cursor(id);
});

// Caption for the pane's message boxes; empty when there is no current application.
std::string AppName() {
    owl::TApplication* app = owl::TApplication::Current();
    return app ? app->GetName() : std::string();
}

// The name without folder and extension.
std::string FileTitle(const std::string& path) {
    std::string name(win::FileNamePart(path));
    // The last dot is taken, so "memo.v1.bmp" gives "memo.v1", and a name without a dot comes back
    // whole.
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Runs the open or save dialog; returns true with `path` set only when the user confirmed and a
// non-empty name came back, and leaves `path` untouched on cancel.
bool FileDialog(HWND owner, bool save, std::string& path) {
    // Zero-filled, so the dialog starts with no file name.
    std::vector<char> file(32768, '\0');
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrDefExt = "BMP";
    // Saving asks before overwriting an existing file; opening needs an existing folder and file.
    ofn.Flags = save ? (OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY)
                     : (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOREADONLYRETURN);
    if (!(save ? ::GetSaveFileName(&ofn) : ::GetOpenFileName(&ofn))) return false;
    path = file.data();
    return !path.empty();
}

}  // namespace

// Created on first call and shared by every pane: the constructor sets its size from the pane,
// CmNew edits it through the dialog, and SetupWindow and CmDelete build blank images from it.
TDibDefaults& MemoDibDefaults() {
    static TDibDefaults defaults;
    return defaults;
}

// ---- the new-image dialog ---------------------------------------------------

DEFINE_RESPONSE_TABLE1(TDibAttrDialog, owl::TDialog)
EV_COMMAND(IDOK, CmOk)
EV_COMMAND(104, Cm2)
EV_COMMAND(105, Cm16)
EV_COMMAND(106, Cm256)
END_RESPONSE_TABLE;

// Keeps references to the caller's ints and writes the chosen values back into them, so they must
// outlive Execute; CmNew passes the shared defaults directly.
TDibAttrDialog::TDibAttrDialog(owl::TWindow* parent, int& width, int& height, int& colors)
    : owl::TDialog(parent, "IDD_DIBATTR", &NoteFrameworkModule()),
      Width(width),
      Height(height),
      Colors(colors) {}

// Any Colors other than 2 or 16 checks the 256 button.
void TDibAttrDialog::SetupWindow() {
    owl::TDialog::SetupWindow();
    ::SetDlgItemInt(GetHandle(), 102, static_cast<UINT>(Width), TRUE);
    ::SetDlgItemInt(GetHandle(), 103, static_cast<UINT>(Height), TRUE);
    ::CheckRadioButton(GetHandle(), 104, 106, Colors == 2 ? 104 : Colors == 16 ? 105 : 106);
}

// Both boxes are read as signed numbers; a blank or non-numeric box reads as 0, which NewDib then
// refuses.
void TDibAttrDialog::CmOk() {
    BOOL ok = FALSE;
    Width = static_cast<int>(::GetDlgItemInt(GetHandle(), 102, &ok, TRUE));
    Height = static_cast<int>(::GetDlgItemInt(GetHandle(), 103, &ok, TRUE));
    owl::TDialog::CmOk();
}

// ---- the pane ---------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TAttrMemo, owl::TControl)
EV_WM_LBUTTONDOWN
EV_WM_RBUTTONDOWN
EV_WM_MOUSEMOVE
EV_WM_LBUTTONUP
KARVO_EV_(WM_DROPFILES, 0, 0, self_->EvDropFiles(reinterpret_cast<HDROP>(wp_)); return 0;)
EV_COMMAND_AND_ID(300, CmTool)
EV_COMMAND_AND_ID(301, CmTool)
EV_COMMAND_AND_ID(302, CmTool)
EV_COMMAND_AND_ID(303, CmTool)
EV_COMMAND_AND_ID(304, CmTool)
EV_COMMAND_AND_ID(305, CmTool)
EV_COMMAND_AND_ID(401, CmWidth)
EV_COMMAND_AND_ID(403, CmWidth)
EV_COMMAND_AND_ID(405, CmWidth)
EV_COMMAND_AND_ID(407, CmWidth)
EV_COMMAND_AND_ID(409, CmWidth)
EV_COMMAND_AND_ID(411, CmWidth)
EV_COMMAND(MEMO_NEW, CmNew)
EV_COMMAND(MEMO_OPEN, CmOpen)
EV_COMMAND(MEMO_SAVE, CmSave)
EV_COMMAND(MEMO_SAVEAS, CmSaveAs)
EV_COMMAND(MEMO_PRINT, CmPrint)
EV_COMMAND(MEMO_PRINTSETUP, CmPrintSetup)
EV_COMMAND_ENABLE(601, CeDisabled)
EV_COMMAND_ENABLE(602, CeDisabled)
KARVO_EV_(WM_COMMAND, 601, 0, return 0;)
KARVO_EV_(WM_COMMAND, 602, 0, return 0;)
EV_COMMAND(MEMO_STORE, CmStore)
EV_COMMAND(MEMO_DELETE, CmDelete)
END_RESPONSE_TABLE;

TAttrMemo::TAttrMemo(owl::TWindow* parent, int left, int top, int right, int bottom, int noteKind)
    : owl::TControl(parent, kPaneId, "", left, top, right - left, bottom - top), NoteKind(noteKind) {
    // CmTool indexes Tools by command id minus MEMO_TOOL_FIRST, so this order fixes which command
    // picks which tool.
    Tools[0] = std::make_unique<TPenTool>();
    Tools[1] = std::make_unique<TFillTool>();
    Tools[2] = std::make_unique<TRectTool>("Rect", false);
    Tools[3] = std::make_unique<TRectTool>("FillRect", true);
    Tools[4] = std::make_unique<TEllipseTool>("Ellipse", false);
    Tools[5] = std::make_unique<TEllipseTool>("FillEllipse", true);
    Tool = Tools[0].get();
    // The pane's size becomes the shared default image size, so a pane from (0,0) to (640,400)
    // makes blank images of 640 x 400.
    const int w = right - left, h = bottom - top;
    MemoDibDefaults().Width = w;
    MemoDibDefaults().Height = h;
    // The line and colour bars get the pane's State, so a width or colour picked there is what the
    // tools draw with.
    LineBar = new TLineBar(this, &State);
    ColourBar = new TPaletteWindow(this, &State, w);
    // Both buttons sit on the top edge at the right: one from 100 to 50 pixels from the right, the
    // other from 50 to 1.
    StoreButton = new owl::TButton(this, MEMO_STORE, "保存", w - 100, 0, 50, 32);
    DeleteButton = new owl::TButton(this, MEMO_DELETE, "削除", w - 50, 0, 49, 32);
}

TAttrMemo::~TAttrMemo() {
    // State's pointer is cleared first so nothing reaches the memory DC through State while the
    // pane is torn down; RestoreObjects deselects the palette and bitmap SetDib put into it.
    State.MemDC = nullptr;
    if (memDC_) memDC_->RestoreObjects();
}

// Returns null instead of throwing when construction raises a std::exception, so callers must
// check the result.
TAttrMemo* CreateAttrMemo(owl::TWindow* note, int left, int top, int right, int bottom, int noteKind) {
    try {
        return new TAttrMemo(note, left, top, right, bottom, noteKind);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The memo picture's path: the [PATH] Binder value from the host profile plus a file chosen by
// note kind; empty when the value does not fit.
std::string TAttrMemo::MemoPath(int noteKind) {
    // Read with room to spare, so a folder longer than the host keeps is
    // refused instead of used cut.
    std::vector<char> folder(kBinderFieldSize * 4, '\0');
    const DWORD n = XGETPRIVATEPROFILESTRING("PATH", "Binder", "C:\\KARVO\\MainData.SP1\\1L1B1.CDF",
                                             folder.data(), static_cast<DWORD>(folder.size()));
    // A value of 127 characters passes; 128 or more gives an empty path, which callers treat as
    // having no memo file.
    if (n >= kBinderFieldSize) return {};
    // Kinds 2 and 4 have their own files; every other kind uses the third.
    const char* name = noteKind == 2 ? "\\km001.bmp" : noteKind == 4 ? "\\fm001.bmp" : "\\tm001.bmp";
    return std::string(folder.data()) + name;
}

void TAttrMemo::SetupWindow() {
    owl::TControl::SetupWindow();
    const std::string path = MemoPath(NoteKind);
    // A missing path and an unreadable file both fall back to a blank image of the default size.
    if (path.empty() || !OpenDib(path, kMemoTitle)) {
        const TDibDefaults& d = MemoDibDefaults();
        NewDib(d.Width, d.Height, d.Colors);
    }
    ::DragAcceptFiles(GetHandle(), TRUE);
    ShowToolCursor();
    SetFocus();
}

void TAttrMemo::ShowToolCursor() {
    ::SetCursor(::LoadCursor(NoteFrameworkModule().GetHandle(),
                             MAKEINTRESOURCE(MEMO_TOOL_FIRST + CurrentToolNumber())));
}

// Finds the current tool's index by pointer; 0 if Tool is not among Tools.
int TAttrMemo::CurrentToolNumber() const {
    for (int i = 0; i < ToolCount; ++i)
        if (Tools[i].get() == Tool) return i;
    return 0;
}

// Builds the palette, bitmap and memory DC for the new image first and only then swaps them into
// the members, so a throw while building leaves the old image in place.
void TAttrMemo::SetDib(std::unique_ptr<owl::TDib> dib, const std::string& file, const std::string& title) {
    // The image's palette: its colour table.
    std::unique_ptr<owl::TPalette> palette;
    // An image without a colour table reports 0 colours and gets the halftone palette below.
    const int n = dib->NumColors();
    if (n > 0) {
        std::vector<BYTE> block(sizeof(LOGPALETTE) + static_cast<size_t>(n) * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
        // 0x300 is the version value Windows requires in a LOGPALETTE.
        lp->palVersion = 0x300;
        lp->palNumEntries = static_cast<WORD>(n);
        for (int i = 0; i < n; ++i) {
            const owl::TColor c = dib->GetColor(i);
            lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(c.Red()), static_cast<BYTE>(c.Green()),
                                              static_cast<BYTE>(c.Blue()), 0};
        }
        // When GDI refuses the palette, the halftone palette below is used instead.
        try {
            palette = std::make_unique<owl::TPalette>(lp);
        } catch (const owl::TXGdi&) {
            palette.reset();
        }
    }
    if (!palette) palette = std::make_unique<owl::TPalette>(::CreateHalftonePalette(nullptr), true);

    auto mem = std::make_unique<owl::TMemoryDC>();
    auto bitmap = std::make_unique<owl::TBitmap>(*dib);
    ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // The palette is selected and realized before the bitmap so the bitmap's colours map through
    // it.
    mem->SelectObject(*palette);
    mem->RealizePalette();
    mem->SelectObject(*bitmap);
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));

    // The old DC gives back its objects before it is replaced, so the old palette and bitmap are
    // not left selected in it.
    if (memDC_) memDC_->RestoreObjects();
    memDC_ = std::move(mem);
    palette_ = std::move(palette);
    dib_ = std::move(dib);
    bitmap_ = std::move(bitmap);
    // State holds raw pointers into these members; they stay valid until the next SetDib or the
    // pane's destruction.
    State.MemDC = memDC_.get();
    State.Palette = palette_.get();
    State.Dib = dib_.get();
    State.Bitmap = bitmap_.get();
    FileName = file;
    Title = title;
    // A freshly loaded or made image counts as unchanged, so CheckSave will not ask about it.
    State.Changed = false;
    if (ColourBar && ColourBar->IsWindow()) ColourBar->Invalidate(true);
    if (IsWindow()) Invalidate(true);
}

// On failure returns false and keeps the current image; on success the path becomes FileName.
bool TAttrMemo::OpenDib(const std::string& path, const std::string& title) {
    std::unique_ptr<owl::TDib> dib;
    try {
        dib = std::make_unique<owl::TDib>(path.c_str());
    } catch (const owl::TXGdi&) {
        return false;
    }
    SetDib(std::move(dib), path, title);
    return true;
}

bool TAttrMemo::NewDib(int width, int height, int colors) {
    std::unique_ptr<owl::TDib> dib;
    // The size is checked before allocation: 0 x 100 or 9000 x 10 fails; any colour count other
    // than 2 or 16 becomes 256.
    const bool sizeOk = width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
                        static_cast<long long>(width) * height <= MemoMaxPixels;
    try {
        // Throwing into the same handler gives a bad size the same message and false result as a
        // failed allocation.
        if (!sizeOk) throw owl::TXGdi("image size out of range");
        dib = std::make_unique<owl::TDib>(width, height, colors == 2 ? 2 : colors == 16 ? 16 : 256);
    } catch (const owl::TXGdi&) {
        ::MessageBox(GetHandle(), "DIB を作成できませんでした", AppName().c_str(), MB_OK);
        return false;
    }
    // A 2-colour image takes only the first two of kColours; a 256-colour one takes all 16 and its
    // other 240 entries are set to black.
    const int entries = std::min(dib->NumColors(), 16);
    for (int i = 0; i < entries; ++i)
        dib->SetColor(i, owl::TColor(kColours[i][0], kColours[i][1], kColours[i][2]));
    for (int i = entries; i < dib->NumColors(); ++i) dib->SetColor(i, owl::TColor(0, 0, 0));
    // The empty file name makes a later Save go through SaveAs.
    SetDib(std::move(dib), "", kUntitled);
    // The blank image is painted in the memory DC with State's brush colour; drawing goes into the
    // bitmap, not into dib_, until WriteDib copies it back.
    owl::TBrush fill(State.Colour(State.BrushColor));
    memDC_->FillRect(owl::TRect(0, 0, width, height), fill);
    return true;
}

bool TAttrMemo::WriteDib(const std::string& path) {
    bool ok = false;
    if (!path.empty() && dib_) {
        gdi::Dib out = dib_->Data();
        if (bitmap_) {
            // The image again from the working bitmap, in the image's own colours.
            const gdi::Dib drawn = gdi::DibFromBitmap(*bitmap_, 24);
            gdi::Dib rebuilt = gdi::DibFromRaster(drawn.ToRaster(), out.bits, out.colors);
            rebuilt.x_ppm = out.x_ppm;
            rebuilt.y_ppm = out.y_ppm;
            out = std::move(rebuilt);
            *dib_ = owl::TDib(out);
        }
        ok = gdi::SaveBmpFile(path, out);
    }
    // Any failure, an empty path included, is reported here, so callers need not report it again.
    if (!ok) ::MessageBox(GetHandle(), "ﾋﾞｯﾄﾏｯﾌﾟ保存中にﾃﾞｨｽｸｴﾗｰが発生しました!", AppName().c_str(), MB_OK);
    return ok;
}

bool TAttrMemo::Save() {
    // Nothing is written for an unchanged image; one without a file name goes through the save
    // dialog.
    if (!State.Changed) return true;
    if (FileName.empty()) return SaveAs();
    if (!WriteDib(FileName)) return false;
    State.Changed = false;
    return true;
}

bool TAttrMemo::SaveAs() {
    std::string path;
    if (!FileDialog(GetHandle(), true, path)) return false;
    if (!WriteDib(path)) return false;
    // FileName, Title and the changed flag change only after a successful write, so a cancel or
    // failed write keeps the old name.
    FileName = path;
    State.Changed = false;
    Title = FileTitle(path);
    return true;
}

// True means the caller may drop the image: it is unchanged, the user answered No, or the save
// succeeded; Cancel gives false.
bool TAttrMemo::CheckSave() {
    if (!State.Changed) return true;
    char text[1024];
    const int n = std::snprintf(
        text, sizeof text, "%s\nこの画像は変更されています\n\n変更結果を保存しますか?", FileName.c_str());
    // When the file name makes the text too long for the 1024-byte buffer, the message is built as
    // a string instead, so it is never shown cut.
    std::string message = n >= 0 && static_cast<size_t>(n) < sizeof text
                              ? std::string(text)
                              : FileName + "\nこの画像は変更されています\n\n変更結果を保存しますか?";
    const int answer =
        ::MessageBox(GetHandle(), message.c_str(), AppName().c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL) return false;
    if (answer == IDNO) return true;
    // Go on only when the save happened: a failed write or a cancelled
    // save-as keeps the changed image.
    return Save();
}

// Closing is refused when the user cancels or the save fails.
bool TAttrMemo::CanClose() { return CheckSave() && owl::TControl::CanClose(); }

void TAttrMemo::Paint(owl::TDC& dc, bool, owl::TRect&) {
    if (palette_) {
        dc.SelectObject(*palette_);
        dc.RealizePalette();
    }
    // The image is copied at its own size to the top left; the client area right of and below it
    // is painted black, so a 300 x 200 image in a 400 x 300 pane gets black (300,0)-(400,300) and
    // (0,200)-(300,300).
    const int w = State.Width(), h = State.Height();
    if (memDC_) dc.BitBlt(0, 0, w, h, *memDC_, 0, 0, SRCCOPY);
    const owl::TRect client = GetClientRect();
    owl::TBrush black(owl::TColor(0, 0, 0));
    if (client.right > w) dc.FillRect(owl::TRect(w, 0, client.right, client.bottom), black);
    if (client.bottom > h)
        dc.FillRect(owl::TRect(0, h, std::min<int>(w, client.right), client.bottom), black);
    // Gives back the palette selected above.
    dc.RestoreObjects();
}

void TAttrMemo::EvLButtonDown(UINT, const owl::TPoint& point) {
    // Drawing stops a second Begin while a stroke is open; without an image nothing is drawn.
    if (Drawing || !memDC_) return;
    Drawing = true;
    Tool->Begin(this, point, &State);
}

void TAttrMemo::EvRButtonDown(UINT, const owl::TPoint&) {
    if (Drawing) return;
    // Right-click steps ToolIndex through the six tools and wraps; it moves on from ToolIndex,
    // which CmTool does not set.
    ToolIndex = (ToolIndex + 1) % ToolCount;
    Tool = Tools[ToolIndex].get();
    ShowToolCursor();
}

void TAttrMemo::EvMouseMove(UINT, const owl::TPoint& point) {
    if (!Drawing) {
        // The high bit means the left button is down now, so a drag that was pressed outside the
        // pane starts a stroke here.
        if (!(::GetAsyncKeyState(VK_LBUTTON) & 0x8000) || !memDC_) return;
        Drawing = true;
        Tool->Begin(this, point, &State);
    }
    Tool->Move(point);
}

void TAttrMemo::EvLButtonUp(UINT, const owl::TPoint& point) {
    if (!Drawing) return;
    // The release point is sent before End so the stroke reaches it.
    Tool->Move(point);
    Tool->End();
    Drawing = false;
}

void TAttrMemo::EvDropFiles(HDROP drop) {
    // 0xFFFFFFFF asks for the number of dropped files; only a single file is taken and the current
    // image is kept unless CheckSave lets it go.
    if (::DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0) == 1 && CheckSave()) {
        // The length comes without the terminator, so the buffer gets n+1 and the copy must return
        // exactly n characters.
        const UINT n = ::DragQueryFile(drop, 0, nullptr, 0);
        std::string path(n + 1, '\0');
        if (::DragQueryFile(drop, 0, path.data(), n + 1) == n) {
            path.resize(n);
            OpenDib(path, FileTitle(path));
        }
    }
    ::DragFinish(drop);
}

void TAttrMemo::CmTool(WPARAM id) {
    // The response table routes only ids 300 to 305 here.
    Tool = Tools[static_cast<int>(id) - MEMO_TOOL_FIRST].get();
    ShowToolCursor();
}

// The odd ids 401 to 411 give line widths 1, 3, 5, 7, 9 and 11.
void TAttrMemo::CmWidth(WPARAM id) { State.LineWidth = static_cast<int>(id) - 400; }

void TAttrMemo::CmNew() {
    if (!CheckSave()) return;
    TDibDefaults& d = MemoDibDefaults();
    const TDibDefaults before = d;
    // The dialog edits the shared defaults in place; anything but OK leaves the image as it is.
    if (TDibAttrDialog(this, d.Width, d.Height, d.Colors).Execute() != IDOK) return;
    // Sizes the image cannot have are not kept as the defaults.
    if (!NewDib(d.Width, d.Height, d.Colors)) d = before;
}

void TAttrMemo::CmOpen() {
    if (!CheckSave()) return;
    std::string path;
    if (FileDialog(GetHandle(), false, path)) OpenDib(path, FileTitle(path));
}

void TAttrMemo::CmPrint() {
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = GetHandle();
    pd.Flags = PD_RETURNDC;
    // A confirmed print dialog only shows a message; nothing is printed.
    if (::PrintDlg(&pd))
        ::MessageBox(GetHandle(), "ﾌｧｲﾙ｜印刷はｲﾝﾌﾟﾘﾒﾝﾄされていません...", AppName().c_str(), MB_OK);
}

void TAttrMemo::CmPrintSetup() {
    PRINTDLG pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = GetHandle();
    pd.Flags = PD_PRINTSETUP;
    ::PrintDlg(&pd);
}

void TAttrMemo::CmStore() {
    if (::MessageBox(GetHandle(), "メモの内容を保存しますか？", "メモファイル登録",
                     MB_OKCANCEL | MB_TASKMODAL) != IDOK)
        return;
    // The memo file is written; the image still counts as changed.
    const std::string path = MemoPath(NoteKind);
    // WriteDib reports a failed write itself.
    WriteDib(path);
}

void TAttrMemo::CmDelete() {
    if (::MessageBox(GetHandle(), "メモの内容を削除しますか？", "メモファイル登録",
                     MB_OKCANCEL | MB_TASKMODAL) != IDOK)
        return;
    // A memo that cannot be removed stays, in the binder and on the pane, and
    // the user is told; a memo never stored is nothing to remove.
    const std::string path = MemoPath(NoteKind);
    // A file or folder that is already gone counts as removed; any other failure, or an empty
    // path, keeps the image and is reported.
    if (path.empty() || (!::DeleteFile(path.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND &&
                         ::GetLastError() != ERROR_PATH_NOT_FOUND)) {
        const std::string text = "メモの内容を削除できませんでした。\n\n" + path;
        ::MessageBox(GetHandle(), text.c_str(), "メモファイル登録", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The colour indexes are reset before the blank image is filled, so it is filled with index 1.
    State.BrushColor = 1;
    State.PenColor = 0;
    const TDibDefaults& d = MemoDibDefaults();
    // The blank image replaces the pane's and counts as unchanged, so it needs no saving.
    NewDib(d.Width, d.Height, d.Colors);
    ShowToolCursor();
    SetFocus();
}
