// The memo pane of a note: a small bitmap editor for the memo picture the
// binder keeps beside its data (tm001.bmp for the land note, km001.bmp and
// fm001.bmp for the building notes). Six tools draw into the pane's memory
// bitmap; a colour bar and a line-width bar along the top edge pick the
// colours (palette entries of the image) and the pen width; two buttons store
// and delete the memo file.
#pragma once
#include <memory>
#include <string>

#include "owl/control.h"
#include "owl/dialog.h"
#include "owl/gdiobjects.h"
#include "win/shellapi.h"

// The editing state the pane shares with its tools and bars.
struct TDibState {
    owl::TMemoryDC* MemDC = nullptr;  // holds the working bitmap
    owl::TPalette* Palette = nullptr;
    owl::TDib* Dib = nullptr;        // the image as loaded or made
    owl::TBitmap* Bitmap = nullptr;  // the working copy drawn on
    int LineWidth = 2;
    int BrushColor = 1;  // palette entry of the fill colour
    int PenColor = 0;    // palette entry of the line colour
    bool Changed = false;
    // The colour of an entry of the image's colour table (black outside it).
    owl::TColor Colour(int index) const;
    int Width() const { return Dib ? Dib->Width() : 0; }
    int Height() const { return Dib ? Dib->Height() : 0; }
};

// ---- drawing tools ----------------------------------------------------------

class TDrawTool {
public:
    explicit TDrawTool(const char* name) : Name(name) {}
    virtual ~TDrawTool();
    TDrawTool(const TDrawTool&) = delete;
    TDrawTool& operator=(const TDrawTool&) = delete;

    // A stroke: Begin at the button press, Move for each mouse move, End at
    // the release (the changed flag set, the stroke's area repainted).
    void Begin(owl::TWindow* window, const owl::TPoint& point, TDibState* state);
    void Move(const owl::TPoint& point);
    void End();
    bool InStroke() const { return Window != nullptr; }

    virtual void MouseDown(const owl::TPoint&) {}
    virtual void MouseMove(const owl::TPoint&) {}
    virtual void MouseUp() {}
    virtual bool UsesPenOnly() const { return false; }

    const char* Name;

protected:
    TDibState* State = nullptr;
    owl::TWindow* Window = nullptr;
    std::unique_ptr<owl::TPen> Pen;
    std::unique_ptr<owl::TBrush> Brush;
    std::unique_ptr<owl::TClientDC> ClientDC;
    owl::TPoint Last;
    owl::TRect Bounds;
};

class TPenTool : public TDrawTool {
public:
    TPenTool() : TDrawTool("Pen") {}
    void MouseDown(const owl::TPoint& point) override;
    void MouseMove(const owl::TPoint& point) override;
    void MouseUp() override;
    bool UsesPenOnly() const override { return true; }

private:
    std::unique_ptr<owl::TPalette> ScreenPalette;
};

class TFillTool : public TDrawTool {
public:
    TFillTool() : TDrawTool("Fill") {}
    void MouseDown(const owl::TPoint& point) override;
};

// Shapes dragged from a corner to the opposite one, shown inverted while the
// mouse moves and drawn into the image at the release.
class TBoxTool : public TDrawTool {
public:
    TBoxTool(const char* name, bool fill) : TDrawTool(name), Fill(fill) {}
    void MouseDown(const owl::TPoint& point) override;
    void MouseMove(const owl::TPoint& point) override;
    void MouseUp() override;
    virtual void DrawShape(owl::TDC&) {}

protected:
    // The box of the two corners, whichever way it was dragged.
    owl::TRect Box() const;
    bool Fill;
    owl::TPoint Start, Finish;
};

class TRectTool : public TBoxTool {
public:
    TRectTool(const char* name, bool fill) : TBoxTool(name, fill) {}
    void DrawShape(owl::TDC& dc) override;
};

class TEllipseTool : public TBoxTool {
public:
    TEllipseTool(const char* name, bool fill) : TBoxTool(name, fill) {}
    void DrawShape(owl::TDC& dc) override;
};

// ---- the bars ---------------------------------------------------------------

// The colour bar: the sixteen first palette entries and, at the right, the
// brush colour under the pen colour. Left click picks the pen colour, right
// click the brush colour.
class TPaletteWindow : public owl::TWindow {
public:
    static constexpr int Id = 102;
    TPaletteWindow(owl::TWindow* parent, TDibState* state, int paneWidth);
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    // The indicator area (right of the sixteen cells).
    owl::TRect IndicatorRect() const;
    int CellWidth = 0, CellHeight = 0;

    DECLARE_RESPONSE_TABLE(TPaletteWindow);

protected:
    void EvSize(UINT sizeType, const owl::TSize& size);
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvRButtonDown(UINT modKeys, const owl::TPoint& point);
    LRESULT Recolour(WPARAM, LPARAM);
    void SetupWindow() override;

private:
    void Pick(const owl::TPoint& point, int& colour);
    TDibState* State;
};

// The line-width bar: the widths 1, 2, 3, 4, 5, 7, 9 and 12 as black bars, the
// current one marked above and below.
class TLineBar : public owl::TWindow {
public:
    static constexpr int Widths[8] = {1, 2, 3, 4, 5, 7, 9, 12};
    TLineBar(owl::TWindow* parent, TDibState* state);
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    // The width a click at x picks; 0 for none.
    static int WidthAt(int x);

    DECLARE_RESPONSE_TABLE(TLineBar);

protected:
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);

private:
    TDibState* State;
};

// ---- the new-image dialog ---------------------------------------------------

// The sizes and colour count of a new image (kept for the whole process).
struct TDibDefaults {
    int Width = 640;
    int Height = 480;
    int Colors = 16;
};
TDibDefaults& MemoDibDefaults();

class TDibAttrDialog : public owl::TDialog {
public:
    TDibAttrDialog(owl::TWindow* parent, int& width, int& height, int& colors);
    DECLARE_RESPONSE_TABLE(TDibAttrDialog);

protected:
    void SetupWindow() override;
    void CmOk();
    void Cm2() { Colors = 2; }
    void Cm16() { Colors = 16; }
    void Cm256() { Colors = 256; }

private:
    int& Width;
    int& Height;
    int& Colors;
};

// ---- the pane ---------------------------------------------------------------

enum : int {
    MEMO_NEW = 24331,
    MEMO_OPEN = 24332,
    MEMO_SAVE = 24333,
    MEMO_SAVEAS = 24334,
    MEMO_PRINT = 24337,
    MEMO_PRINTSETUP = 24338,
    MEMO_STORE = 1007,   // button "保存"
    MEMO_DELETE = 1008,  // button "削除"
    MEMO_TOOL_FIRST = 300,
};

// New images: 1 to 8192 pixels a side and at most this many pixels.
constexpr long long MemoMaxPixels = 16LL * 1024 * 1024;

class TAttrMemo : public owl::TControl {
public:
    static constexpr int ToolCount = 6;

    TAttrMemo(owl::TWindow* parent, int left, int top, int right, int bottom, int noteKind);
    ~TAttrMemo() override;

    bool CanClose() override;
    void Paint(owl::TDC& dc, bool erase, owl::TRect& rect) override;
    const char* GetClassName() override { return "TAttrMemo"; }

    // The memo file of the note kind in the host's binder folder ([PATH]
    // Binder); empty when the folder does not fit its 128 bytes.
    static std::string MemoPath(int noteKind);

    bool OpenDib(const std::string& path, const std::string& title);
    // False (with a message, the old image kept) for a size out of range.
    bool NewDib(int width, int height, int colors);
    bool WriteDib(const std::string& path);
    // May the pane drop its image? Asks when it is changed; false when the
    // user cancels or the asked-for save did not happen.
    bool CheckSave();
    bool Save();    // command 24333
    bool SaveAs();  // command 24334
    // The number of the current tool (0 pen ... 5 filled ellipse).
    int CurrentToolNumber() const;

    TDibState State;
    std::unique_ptr<TDrawTool> Tools[ToolCount];
    TDrawTool* Tool = nullptr;
    int ToolIndex = 0;
    bool Drawing = false;
    TLineBar* LineBar = nullptr;
    TPaletteWindow* ColourBar = nullptr;
    owl::TButton* StoreButton = nullptr;
    owl::TButton* DeleteButton = nullptr;
    int NoteKind;
    std::string FileName;
    std::string Title;

    DECLARE_RESPONSE_TABLE(TAttrMemo);

protected:
    void SetupWindow() override;
    void EvLButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvRButtonDown(UINT modKeys, const owl::TPoint& point);
    void EvMouseMove(UINT modKeys, const owl::TPoint& point);
    void EvLButtonUp(UINT modKeys, const owl::TPoint& point);
    void EvDropFiles(HDROP drop);
    void CmTool(WPARAM id);
    void CmWidth(WPARAM id);
    void CmNew();
    void CmOpen();
    void CmSave() { Save(); }
    void CmSaveAs() { SaveAs(); }
    void CmPrint();
    void CmPrintSetup();
    void CeDisabled(owl::TCommandEnabler& ce) { ce.Enable(false); }
    void CmStore();
    void CmDelete();

private:
    void SetDib(std::unique_ptr<owl::TDib> dib, const std::string& file, const std::string& title);
    void ShowToolCursor();
    std::unique_ptr<owl::TMemoryDC> memDC_;
    std::unique_ptr<owl::TPalette> palette_;
    std::unique_ptr<owl::TDib> dib_;
    std::unique_ptr<owl::TBitmap> bitmap_;
};

// Makes the memo pane of a note (not yet created); null when it cannot be made.
TAttrMemo* CreateAttrMemo(owl::TWindow* note, int left, int top, int right, int bottom, int noteKind);
