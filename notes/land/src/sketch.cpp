// The land sketch pane (tab "簡易図"): its tool items and pictures, the mode
// switch, the data-communication pop-up, the picks that open a part or parcel
// group in the host, and the land note's steps that make and fill it.
#include "landnote/sketch.h"

#include <vector>

#include "binderdata.h"
#include "hostenv/hostenv.h"
#include "landnote/tochinote.h"
#include "landnote/toolcells.h"
#include "owl/framewin.h"
#include "owl/module.h"
#include "partmenus.h"


namespace {

// Both ids are private window messages that reach this pane through the response table. A part
// pick goes to EvPickPart and a group pick goes to EvPickGroup.
constexpr UINT kPickPart = 1126;
constexpr UINT kPickGroup = 1127;
// These ids are the sketch's own three items: coordinates, communication and mode. All three sit
// at the end of kItems, and V_ExecCmd handles them before it hands the id on to TKannizu.
constexpr int kCoordInput = 1000;
constexpr int kComm = 1001;
constexpr int kMode = 1002;
// When the coordinates item is run, the pane posts this id to the note as a WM_COMMAND.
constexpr int kHostCoordInput = 1200;
// The communication pop-up's two entries. The pop-up is owned by the note, so their WM_COMMAND
// reaches RunToolCommand, where 1252 is handled as 1207 and 1253 as 1209.
constexpr int kCommOutput = 1252;
constexpr int kSimaOutput = 1253;
// The mode item shows one of these two texts. SetupWindow sets the first one, and V_CmdEnable
// keeps it in step afterwards through NameMode().
constexpr const char* kNumberModeText = "現在の座標入力モード：Ｎｏ";
constexpr const char* kNameModeText = "現在の座標入力モード：名称";

// The tool items in their order; ids below 1000 are the sketch's own.
constexpr int kItems[] = {1,  109, 110, 2,  3,  4,   5,   100, 101, 102, 103, 104,  105,  106,
                          22, 23,  13,  15, 21, 107, 108, 17,  18,  20,  111, 1000, 1001, 1002};

// 16 x 16 pictures of the land items: a frame in the item's colour around
// a simple mark (a cross for the coordinates, arrows for the communication,
// "No" bars and a name line for the two modes).
gdi::Dib Picture(int kind) {
    // Each picture starts as a grey 16 x 16 raster.
    gdi::Raster r(16, 16, RGB(192, 192, 192));
    // Kind 0 is blue and kind 1 is green; every other kind is dark red, so both mode pictures
    // share one colour.
    const COLORREF ink = kind == 0 ? RGB(0, 0, 160) : kind == 1 ? RGB(0, 120, 0) : RGB(128, 0, 0);
    for (int i = 1; i < 15; ++i) {
        r.Set(i, 1, ink);
        r.Set(i, 14, ink);
        r.Set(1, i, ink);
        r.Set(14, i, ink);
    }
    switch (kind) {
        case 0:  // Zahyou: a cross hair
            // A ten-pixel line through 8 in each direction, from 3 to 12, forms the cross.
            for (int i = 3; i < 13; ++i) {
                r.Set(i, 8, ink);
                r.Set(8, i, ink);
            }
            break;
        case 1:  // Gaibu: two arrows
            for (int i = 3; i < 13; ++i) {
                r.Set(i, 5, ink);
                r.Set(i, 10, ink);
            }
            r.Set(11, 4, ink), r.Set(11, 6, ink), r.Set(4, 9, ink), r.Set(4, 11, ink);
            break;
        case 2:  // NoMode: "N" and "o"
            for (int i = 4; i < 12; ++i) {
                r.Set(3, i, ink);
                r.Set(7, i, ink);
                // As i runs from 4 to 11, (i - 4) / 2 steps from 0 to 3, so the diagonal runs from
                // 3 to 6 and joins the two uprights of the "N".
                r.Set(3 + (i - 4) / 2, i, ink);
            }
            for (int i = 9; i < 13; ++i) r.Set(i, 8, ink), r.Set(i, 11, ink);
            r.Set(9, 9, ink), r.Set(9, 10, ink), r.Set(12, 9, ink), r.Set(12, 10, ink);
            break;
        default:  // NameMode: lines of text
            for (int i = 3; i < 13; ++i) {
                r.Set(i, 5, ink);
                r.Set(i, 8, ink);
                // The third line stops at 8, so it is shorter than the two above it.
                if (i < 9) r.Set(i, 11, ink);
            }
            break;
    }
    return gdi::DibFromRaster(r, 24);
}

// The four names here must match the names SetupWindow passes to AddBitmap through LandModule(),
// which is registered under the same module name.
const owl::TResources kResources("landnote", [](owl::TResources& res) {
    res.Bitmap("Zahyou", Picture(0))
        .Bitmap("Gaibu", Picture(1))
        .Bitmap("NoMode", Picture(2))
        .Bitmap("NameMode", Picture(3));
});

}  // namespace

// Only WM_SHOWWINDOW and the two pick messages are handled here; every other message takes
// TKannizu's handling.
DEFINE_RESPONSE_TABLE1(TBinderKannizu, TKannizu)
EV_MESSAGE(WM_SHOWWINDOW, EvShowWindow)
EV_MESSAGE(kPickPart, EvPickPart)
EV_MESSAGE(kPickGroup, EvPickGroup)
END_RESPONSE_TABLE;

// Passing LandModule() lets the base and the tool bar find the module's own bitmaps.
TBinderKannizu::TBinderKannizu(owl::TWindow* note, const owl::TRect& rect)
    : TKannizu(note, 0, "簡易図", rect.left, rect.top, rect.Width(), rect.Height(), &LandModule()) {
    // WS_CLIPSIBLINGS keeps the pane from drawing over sibling windows of the note that overlap
    // it.
    Attr.Style |= WS_CLIPSIBLINGS;
}

// The base runs first so that GetToolBar() has a bar. Both mode pictures are added once up front,
// so V_CmdEnable can switch between the two indexes without adding bitmaps.
void TBinderKannizu::SetupWindow() {
    TKannizu::SetupWindow();
    TToolBarX& bar = *GetToolBar();
    NoModeBitmap = bar.AddBitmap(&LandModule(), "NoMode");
    NameModeBitmap = bar.AddBitmap(&LandModule(), "NameMode");
    // The host's input mode is read once here. Ids below 1000 are added with picture -1 and no
    // text, and the three own items are given their pictures and names.
    const bool numbers = XCooWins(GetBCooNs()).IsInputModeNo() != FALSE;
    for (int id : kItems) {
        switch (id) {
            case kCoordInput:
                AddCmdItem({id, bar.AddBitmap(&LandModule(), "Zahyou"), "座標"});
                break;
            case kComm:
                AddCmdItem({id, bar.AddBitmap(&LandModule(), "Gaibu"), "ﾃﾞｰﾀｺﾐｭﾆｹｰｼｮﾝ"});
                break;
            case kMode:
                AddCmdItem(
                    {id, numbers ? NoModeBitmap : NameModeBitmap, numbers ? kNumberModeText : kNameModeText});
                break;
            default:
                AddCmdItem({id, -1, nullptr});
                break;
        }
    }
    // Pane mode 0 goes with number mode and pane mode 1 with name mode. V_ExecCmd keeps the same
    // pairing.
    SetZhyMode(numbers ? 0 : 1);
    // Passing false redraws the view and keeps the current data type.
    Refresh(false);
}

void TBinderKannizu::V_CmdEnable(TToolBarXEnabler& ce) {
    // Every item except the mode item keeps the base's enabling. The mode item is enabled only
    // while GetState() is 0.
    if (ce.GetId() != static_cast<UINT>(kMode)) {
        TKannizu::V_CmdEnable(ce);
        return;
    }
    ce.SetText(NameMode() ? kNameModeText : kNumberModeText);
    ce.SetBitmap(NameMode() ? NameModeBitmap : NoModeBitmap);
    ce.Enable(GetState() == 0);
}

// Every id, including the three own ones, is passed on to TKannizu::V_ExecCmd after the pane has
// handled it.
void TBinderKannizu::V_ExecCmd(int id) {
    switch (id) {
        case kCoordInput:
            if (owl::TWindow* note = Parent())
                note->PostMessage(WM_COMMAND, MAKEWPARAM(kHostCoordInput, 0), 0);
            break;
        case kComm:
            ShowCommPopup();
            break;
        case kMode:
            // The mode toggles. In name mode, for example, the pane goes to mode 0 and the host to
            // input mode 1. Pane mode 0 always pairs with host mode 1 and pane mode 1 with host
            // mode 0.
            if (NameMode()) {
                SetZhyMode(0);
                XCooWins(GetBCooNs()).SetInputMode(1);
            } else {
                SetZhyMode(1);
                XCooWins(GetBCooNs()).SetInputMode(0);
            }
            break;
        default:
            break;
    }
    TKannizu::V_ExecCmd(id);
}

// The entry texts come from the names of tools 1207 and 1209, so they read the same as the
// matching program-menu cells.
void TBinderKannizu::FillCommPopup(owl::TMenu& menu) {
    menu.AppendMenu(MF_STRING, kCommOutput, GetToolCommandName(1207));
    menu.AppendMenu(MF_STRING, kSimaOutput, GetToolCommandName(1209));
}

// The pop-up opens at the bottom-left corner of the communication item. That point is converted
// from the bar's client coordinates to screen coordinates. The owner is the note when there is
// one, and otherwise the pane itself.
void TBinderKannizu::ShowCommPopup() {
    owl::TPopupMenu menu;
    FillCommPopup(menu);
    TToolBarX& bar = *GetToolBar();
    owl::TRect r;
    bar.GetItemRect(bar.CommandToIndex(kComm), r);
    POINT at{r.left, r.bottom};
    ::ClientToScreen(bar.GetHandle(), &at);
    owl::TWindow* note = Parent();
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0,
                        note ? note->GetHandle() : GetHandle());
}

void TBinderKannizu::Refresh(bool resetDataType) {
    // With true, the data type goes back to 0 before the view is redrawn.
    if (resetDataType) SetDataType(0);
    UpdateView();
}

// Adding stops at the first part the conditions refuse, and the parts added before it stay. The
// view is refreshed only when the last attempt succeeded, so a count of 0 or any refusal leaves
// the view as it was.
void TBinderKannizu::AddParts(const DWORD* parts, unsigned count) {
    bool added = false;
    for (unsigned i = 0; i < count; ++i) {
        added = GetDispDiz().AddPart(parts[i]) != FALSE;
        if (!added) break;
    }
    if (added) Refresh(true);
}

// The three condition lists are cleared before the new parts go in. Refresh always runs, so a
// count of 0 shows an empty sketch.
void TBinderKannizu::ReplaceParts(const DWORD* parts, unsigned count) {
    TKnzDispDiz& conditions = GetDispDiz();
    conditions.ClearTenmei();
    conditions.ClearTiban();
    conditions.ClearPart();
    for (unsigned i = 0; i < count; ++i)
        if (!conditions.AddPart(parts[i])) break;
    Refresh(true);
}

LRESULT TBinderKannizu::EvShowWindow(WPARAM show, LPARAM) {
    // When the pane is hidden, it ends the running command and hides every info window that is
    // visible.
    if (!show) {
        ExitCmd();
        for (int i = 0; i < InfoWindowCount; ++i)
            if (owl::TWindow* w = GetInfoWnd(i, false); w && w->IsWindowVisible()) w->Show(SW_HIDE);
    }
    return DefaultProcessing();
}

// The part handle arrives in wparam. A handle of 0, or a part for which the host finds no program
// (0), is ignored. Otherwise the part becomes the host's only selection, under its program, and
// the host goes to 5.
LRESULT TBinderKannizu::EvPickPart(WPARAM part, LPARAM) {
    ExitCmd();
    const DWORD handle = static_cast<DWORD>(part);
    if (handle == 0) return 0;
    const int program = XCooWins(GetBCooNs()).GetProgramNo(handle);
    if (program == 0) return 0;
    XS_KarvoData host;
    host.SetSelProgramNo(program);
    host.SetSelPart(&handle, 1);
    host.Goto(5);
    return 0;
}

// The group arrives in wparam and the program in the low word of lparam. If the group has a part
// number, it opens like EvPickPart with Goto(5). If not, the group number itself is set as the
// selected part and the host goes to 4.
LRESULT TBinderKannizu::EvPickGroup(WPARAM group, LPARAM lp) {
    ExitCmd();
    const int g = static_cast<int>(group);
    const int program = LOWORD(lp);
    if (g == 0 || program == 0) return 0;
    const DWORD part = TUGrpM(GetBCooNs()).GetPartNo_L(g, program);
    XS_KarvoData host;
    host.SetSelProgramNo(program);
    if (part) {
        host.SetSelPart(&part, 1);
        host.Goto(5);
    } else {
        const DWORD handle = static_cast<DWORD>(g);
        host.SetSelPart(&handle, 1);
        host.Goto(4);
    }
    return 0;
}

// ---- the note's sketch steps -------------------------------------------------

void TochiNote::ShowSketch() {
    // The pane takes the sheet rectangle, which the note has once it is made.
    if (Sketch || !NoteDraw || !IsWindow()) return;
    // Made at most once, because of the Sketch check. The pane covers the sheet rectangle.
    auto* sketch = new TBinderKannizu(this, NoteDraw->GetSheetRect());
    // The pane is created hidden. It becomes visible only when ChangeSheet passes it to ShowSheet.
    sketch->Attr.Style &= ~WS_VISIBLE;
    sketch->Attr.ExStyle |= WS_EX_STATICEDGE;
    sketch->Create();
    Sketch = sketch;
}

// The pane is made on demand. The result is null while the note has no NoteDraw or no window.
owl::TWindow* TochiNote::SketchPane() {
    ShowSketch();
    return Sketch;
}

// The pane is reset to data type 0, redrawn, and its tab is brought to the front.
void TochiNote::RefreshSketch() {
    ShowSketch();
    if (!Sketch) return;
    Sketch->Refresh(true);
    SelectTabByMenu(LANDMENU_SKETCH, 0, 0);
}

void TochiNote::SketchParts(bool replace) {
    // SelectMarkedParts stores the marked parts as the host selection and has already shown the
    // error when there are none. The parts are then read back from the host one index at a time.
    const int n = SelectMarkedParts(false);
    if (n <= 0) return;
    XS_KarvoData host;
    std::vector<DWORD> parts;
    for (int i = 0; i < n; ++i) parts.push_back(host.GetSelPart(i));
    ShowSketch();
    if (!Sketch) return;
    if (replace)
        Sketch->ReplaceParts(parts.data(), static_cast<unsigned>(parts.size()));
    else
        Sketch->AddParts(parts.data(), static_cast<unsigned>(parts.size()));
    SelectTabByMenu(LANDMENU_SKETCH, 0, 0);
}

// This never creates the pane; with no sketch pane it does nothing. Project parts numbered 0 are
// skipped.
void TochiNote::SketchProjectParts() {
    if (!Sketch) return;
    TBCooNs* bd = XS_KarvoData().GetBCooNs();
    XParts project(bd, 2);
    project.SetPrjFlg(2);
    for (int i = 0; i < project.GetCnt(); ++i)
        if (const DWORD part = project.GetPartNo(i)) Sketch->AddZentaizu(part);
    Sketch->SetDataType(0);
    Sketch->UpdateView();
}

// Part indexes in the conditions start at 1. Parts are appended to what the vector already holds,
// and the returned size counts those earlier entries too. A pane that is missing or hidden gives 0
// and leaves the vector unchanged.
int TochiNote::SketchPartsInto(std::vector<DWORD>& parts) {
    if (!Sketch || !Sketch->IsWindowVisible()) return 0;
    TKnzDispDiz& conditions = Sketch->GetDispDiz();
    for (int i = 1; i <= conditions.GetPartCnt(); ++i)
        if (const DWORD part = conditions.GetPartNo(i)) parts.push_back(part);
    return static_cast<int>(parts.size());
}
